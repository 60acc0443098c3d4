#pragma once
// Dockable items: the toolkit-neutral way for modules to put windows of
// their own into docks of the main window. A control bar hosts one native
// window in a dock; a palette set is a dock holding tabs of palettes; a
// palette is one tab, a web view or a native window. The host registers
// the creator that makes them; CKrDockableItems hands them out.
#include "KrString.h"
#include <QSize>
#include <QtGlobal>

class QWidget;

// A native window's id (WId).
using KrNativeWindowId = quintptr;

class CKrDockableItem
{
public:
    // Takes the item's dock out of the main window and deletes it with the
    // content.
    virtual ~CKrDockableItem() = default;
    virtual CKrString GetName() const = 0;
    // The name; the content widget takes it as object name.
    virtual void SetName(CKrString name) = 0;
    virtual KrNativeWindowId GetWindowHandle() const = 0;
    virtual QWidget* GetDockWidget() const = 0;
    virtual QWidget* GetContentWidget() const = 0;
    // 0 floating or without a dock; else the dock area (1 left, 2 right, 4
    // top, 8 bottom).
    virtual int GetDockArea() const = 0;
    // The dock's record takes the area (0: floating).
    virtual void Dock(int area) = 0;
    // With width and height (neither -1) also the size, to be applied.
    virtual void Dock(int area, int width, int height) = 0;
    // The saved place of the dock from the document layout, for this dock
    // alone; false without a floating or docked record.
    virtual bool RestoreLayout() = 0;
    virtual void SetAllowedAreas(int areas) = 0;
    virtual void SetAllowedAreas(int area, int areas) = 0;
    virtual bool IsFloating() const = 0;
    virtual void Float() = 0;
    virtual void SetFloatingGeometry(int x, int y, int width, int height) = 0;
    // The content's area right of the title strip.
    virtual void GetClientRect(int& left, int& top, int& width, int& height) const = 0;
    virtual int GetTitleBarWidth() const = 0;
};

class CKrControlBar : public CKrDockableItem
{
public:
    // Hosts the native window in a new dock of that name; false when no
    // dock was made (or the window cannot be hosted here).
    virtual bool Create(const CKrString& title, const CKrString& dockName, KrNativeWindowId window, int area,
                        int allowedAreas, int minWidth, int minHeight, int maxWidth, int maxHeight, int width,
                        int height) = 0;
    virtual bool Create(const CKrString& name, KrNativeWindowId window, int area, int allowedAreas, int minWidth,
                        int minHeight, int maxWidth, int maxHeight, int width, int height) = 0;
};

class CKrPaletteSet;

class CKrPalette
{
public:
    virtual ~CKrPalette() = default;
    // A web view page; false when no web view can be made.
    virtual bool CreateWebPalette(const CKrString& name, const CKrString& page) = 0;
    // A native window; the set (when given) parents the host.
    virtual bool CreateHostedPalette(const CKrString& name, KrNativeWindowId window, int unused1, int unused2,
                                     CKrPaletteSet* set) = 0;
    virtual QWidget* GetContentWidget() const = 0;
    // The tab of the palette in its set follows.
    virtual void SetName(const CKrString& name) = 0;
    virtual CKrString GetName() const = 0;
};

class CKrPaletteSetListener
{
public:
    virtual ~CKrPaletteSetListener() = default;
    virtual void OnHidden(bool hidden) = 0;
    virtual void OnActivePaletteChanged(CKrPalette* previous, CKrPalette* current) = 0;
    virtual void OnTabClicked(int index) = 0;
};

class CKrPaletteSet : public CKrDockableItem
{
public:
    virtual bool Create(const CKrString& name, int area, int allowedAreas, int width, int height) = 0;
    virtual void AddPalette(CKrPalette* palette) = 0;
    virtual void RemovePalette(CKrPalette* palette) = 0;
    virtual void InsertPalette(int index, CKrPalette* palette) = 0;
    virtual size_t GetPaletteCount() const = 0;
    // Throws std::out_of_range ("invalid vector subscript") for a bad index.
    virtual CKrPalette* GetPalette(int index) const = 0;
    virtual int IndexOfPalette(CKrPalette* palette) const = 0;
    virtual CKrPalette* GetActivePalette() const = 0;
    virtual void SetActivePalette(CKrPalette* palette) = 0;
    virtual void SetMinimumSize(const QSize& size) = 0;
    virtual QSize GetMinimumSize() const = 0;
    virtual QSize GetMaximumSize() const = 0;
    virtual bool IsCollapsed() const = 0;
    virtual void SetCollapsed(bool collapse, bool showDelayed) = 0;
    virtual bool IsAutohideOn() const = 0;
    virtual void SetAutohide(bool on) = 0;
    // Percent of opacity of the whole dock (kept until Create when given
    // before).
    virtual void SetOpacity(int percent) = 0;
    virtual double GetOpacity() const = 0;
    virtual int GetTabBarWidth() const = 0;
    virtual void AddListener(CKrPaletteSetListener* listener) = 0;
    virtual void RemoveListener(CKrPaletteSetListener* listener) = 0;
};

// What the host registers to make the items.
class CKrDockableItemCreator
{
public:
    virtual ~CKrDockableItemCreator() = default;
    virtual CKrControlBar* CreateControlBar() = 0;
    virtual CKrPaletteSet* CreatePaletteSet() = 0;
    virtual CKrPalette* CreatePalette() = 0;
};

class CKrDockableItems
{
public:
    // The creator (not owned); null: none.
    static void SetCreator(CKrDockableItemCreator* creator);
    static CKrDockableItemCreator* GetCreator();
    // New items (owned by the caller), null without creator.
    static CKrControlBar* CreateControlBar();
    static CKrPaletteSet* CreatePaletteSet();
    static CKrPalette* CreatePalette();
};
