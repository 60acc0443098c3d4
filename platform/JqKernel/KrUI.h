#pragma once
// The kernel's view of the UI manager (customization files, menus, toolbars
// and the ribbon) and of the ribbon builder with its ribbon bar. The
// application implements them.
#include "KrDocumentManager.h"
#include "KrInterfaces.h"
#include "KrString.h"
#include <QByteArray>
#include <QList>

class CKrSettings;
class QMainWindow;
class QToolBar;
class QWidget;

// One saved layout of the main window.
class CKrMainWindowLayout
{
public:
    enum Part
    {
        kGeometry = 4,
    };
    virtual ~CKrMainWindowLayout() = default;
    // Takes the layout of a workspace (the current one when none is named).
    virtual void LoadFromWorkspace(int flags, const CKrString& workspace = CKrString()) = 0;
    // Applies the parts of the record to the window (kGeometry: its
    // geometry, when the record has one).
    virtual void Restore(QMainWindow* window, int parts) const = 0;
    virtual void SetGeometry(const QByteArray& geometry) = 0;
    virtual const QByteArray& GetGeometry() const = 0;
};

// The UI manager; it also follows the documents as a document-manager
// reactor.
class CKrUI : public CKrDocumentManagerReactor
{
public:
    // True when the saved document layout holds no dock-widget records.
    virtual bool IsDocumentLayoutEmpty() const = 0;
    virtual void LoadInterface() = 0;
    virtual bool IsInterfaceLoaded() const = 0;
    // Builds the menus into the widget and the toolbars into the window.
    virtual void CreateMenu(QWidget* menuWidget) = 0;
    virtual void CreateToolBars(QMainWindow* window) = 0;
    // Writes every loaded group and workspace back (answers how many), and
    // deletes them.
    virtual int SaveXMLFile() = 0;
    virtual void ClearInterface() = 0;
    // The no-document state (1 while no drawing is open) and its flag.
    virtual void SetNoDocumentState(int state, int flag) = 0;
    virtual int GetNoDocumentState() const = 0;
    // Layout records: 0 classic, 1 ribbon style.
    virtual CKrMainWindowLayout& GetMainWindowLayout(int kind) = 0;
    // Toolbars that the manager built, which the interface lock disables.
    virtual void RegisterToolBar(QToolBar* toolBar) = 0;
    virtual QList<QToolBar*> GetToolBars() const = 0;
    // The ribbon bar and the classic menu bar it replaced (owned by the
    // manager while it has no parent).
    virtual void SetRibbonBar(QWidget* ribbonBar) = 0;
    virtual QWidget* GetRibbonBar() const = 0;
    virtual void SetClassicMenuBar(QWidget* menuBar) = 0;
    virtual QWidget* GetClassicMenuBar() const = 0;
    // Builds the ribbon again from the current workspace; nothing without a
    // ribbon.
    virtual void UpdateRibbon() {}
    // Rebuilds the toolbars of every workspace so that they take the current
    // icon size; nothing without a main window.
    virtual void RefreshToolBars() {}

    // What the profiles ask of the UI manager; nothing until it is built.
    // A deferred rebuild of the user interface (custom event 1516).
    virtual void PostUpdate(int /*what*/) {}
    // Records the main window, the toolbar settings and the toolbar layout
    // of the menu file into a profile's store / restores them from it.
    virtual void SaveState(CKrSettings* /*store*/) {}
    virtual void SaveToolBarSettings(CKrSettings* /*store*/) {}
    virtual void SaveToolBarLayout(CKrSettings* /*store*/, const CKrString& /*menuFile*/) {}
    virtual void LoadToolBarSettings(CKrSettings* /*store*/) {}
    virtual void LoadToolBarLayout(CKrSettings* /*store*/, const CKrString& /*menuFile*/) {}
    virtual void ResetToolBarState() {}
    virtual void SaveMatrixToolBarState(CKrSettings* /*store*/) {}
    virtual void SetFullScreen(bool /*on*/) {}
    // Whether a workspace of the name exists / the current one's name
    // (empty without one).
    virtual bool HasWorkspace(const CKrString& /*name*/) const { return false; }
    virtual CKrString GetCurrentWorkspaceName() const { return CKrString(); }
};

// The ribbon bar of the main window.
class CKrRibbonBar
{
public:
    virtual ~CKrRibbonBar() = default;
    virtual QWidget* GetWidget() = 0;
    virtual bool IsFrameThemeEnabled() const = 0;
    virtual void SetFrameThemeEnabled(bool on) = 0;
    virtual bool IsTitleBarVisible() const = 0;
    virtual void SetTitleBarVisible(bool visible) = 0;
    virtual bool IsKeyTipsEnabled() const = 0;
    virtual void SetKeyTipsEnabled(bool on) = 0;
    // The ribbon takes the place of the classic menus (true) or not.
    virtual void UpdateEnable(bool enable) = 0;
    virtual bool IsRibbonEnabled() const = 0;
    // The pages (tabs) of the ribbon; a ribbon without pages answers 0 and
    // ignores the selection.
    virtual int GetPageCount() const { return 0; }
    virtual int GetCurrentPageIndex() const { return 0; }
    virtual void SetCurrentPageIndex(int /*index*/) {}
    // Paints the ribbon again.
    virtual void Repaint() {}
};

// Builds the ribbon for the program and the maker's libraries.
class CKrRibbonUI
{
public:
    virtual ~CKrRibbonUI() = default;
    // A new ribbon bar, a child of the window; the window owns it.
    virtual CKrRibbonBar* CreateRibbonBar(QMainWindow* window) = 0;
    // The ribbon bar that a widget is, or null.
    virtual CKrRibbonBar* AsRibbonBar(QWidget* widget) const = 0;
    // The block editor's UI reactor: made once and registered with the kit's
    // editor and the document manager; unregistered and deleted.
    virtual void CreateBEditUIReactor() = 0;
    virtual void DestroyBEditUIReactor() = 0;
};
