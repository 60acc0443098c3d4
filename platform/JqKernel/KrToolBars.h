#pragma once
// The kernel's faces of the main window's toolbars: the registry of live
// classic toolbars, one live toolbar, the tool matrix (the dock that shows
// toolbars as collapsible rows), and the layout's record of a toolbar's
// place. The main window implements them and hands them out through its
// frame (CKrMainFrame::GetToolBars, GetMatrixToolbar); the customization
// model reaches them only through these faces.
#include "KrString.h"
#include <QList>

class CKrUIToolbarItem;
class QToolBar;
class QWidget;

// The place of a toolbar in the main window's layout: the record a toolbar
// without a saved place gets from its toolbar item.
struct ToolBarData
{
    bool valid = false;
    bool visible = false;
    // A dock area (Qt::ToolBarArea's values: 1 left, 2 right, 4 top, 8
    // bottom) while not floating.
    int dockArea = 0;
    int dockRow = -1;
    int dockColumn = -1;
    bool floating = true;
    int x = 0;
    int y = 0;
};

// A live classic toolbar, built for one toolbar item.
class CKrToolBar
{
public:
    virtual ~CKrToolBar() = default;
    // The toolbar item it was built for.
    virtual CKrUIToolbarItem* GetItem() const = 0;
    // Takes the toolbar's widget out of the main window, clears and deletes
    // it later, and unchecks the toggle action; the item forgets its live
    // objects on the way. `flag` false: the toolbar moves into the matrix.
    virtual void DestroyWidget(bool flag) = 0;
    // Whether a widget of the main window belongs to the toolbar now.
    virtual bool HasWidget() const = 0;
    // The widget may be dragged (nothing without widget).
    virtual void SetMovable(bool movable) = 0;
    // The checkable entry of the toolbars menu that shows the toolbar.
    virtual void SetToggleChecked(bool checked) = 0;
    // Places the widget: code 0 floats it with its top-left corner at (x, y)
    // (one that floats already stays where it is); 1 left, 2 right, 3 top,
    // 4 bottom dock it in that area of the main window. Nothing without
    // widget.
    virtual void DockAt(int /*code*/, int /*x*/, int /*y*/) {}
    // The widget of the main window, null without one.
    virtual QToolBar* GetWidget() const { return nullptr; }
    // Whether the widget floats, and its dock area in the main window
    // (Qt::ToolBarArea's values; 0 without widget).
    virtual bool IsFloating() const { return false; }
    virtual int GetArea() const { return 0; }
};

// The main window's registry of live toolbars.
class CKrToolBars
{
public:
    virtual ~CKrToolBars() = default;
    // The live toolbar whose item's object name equals the name ignoring
    // case, else null.
    virtual CKrToolBar* FindToolBar(const CKrString& objectName) const = 0;
    // The live toolbar of the item, made (and registered) when it has none
    // yet; null where toolbars cannot be made.
    virtual CKrToolBar* CreateToolBar(CKrUIToolbarItem* /*item*/) { return nullptr; }
    // Whether the item's live toolbar is shown; false without one.
    virtual bool IsToolBarVisible(const CKrUIToolbarItem* item) const = 0;
    // Shows or hides the item's toolbar, building it on first use.
    virtual void SetToolBarVisible(CKrUIToolbarItem* item, bool visible) = 0;
    // Takes the live toolbar out of the main window and forgets it.
    virtual void RemoveToolBar(CKrToolBar* toolBar) = 0;
    // The widgets of the live toolbars that the main window holds now, in
    // registration order.
    virtual QList<QToolBar*> GetToolBarWidgets() const { return {}; }
    // Records the places of the main window's toolbars into the document
    // layout; with `updateWorkspace`, the current workspace's toolbar list
    // then holds the toolbars the layout shows and no other.
    virtual void SaveToolBarsToLayout(bool /*updateWorkspace*/) {}
    // What the layout records ask of the registry (kind: the layout's, 1
    // document, 0 no document). Applies the layout's toolbar records: mode
    // 16 only hides the shown toolbars the layout does not show, 0 hides
    // those, then shows and places the ones it shows.
    virtual void ApplyLayoutToolBars(int /*kind*/, int /*mode*/) {}
    // Records the toolbars into the layout of the kind, from the live
    // toolbars (source 0) or from the workspace's toolbar definitions (1).
    virtual void RecordToolBarLayout(int /*kind*/, int /*source*/, bool /*reset*/) {}
    // The place of the live toolbar whose definition has the name (ignoring
    // case); false, leaving the record, without one.
    virtual bool GetToolBarState(const CKrString& /*name*/, ToolBarData& /*record*/) const { return false; }
    // LOCKUI changed: every live toolbar takes the locks it sets.
    virtual void ApplyLock() {}
    // Shows or hides the live toolbars together, each as SetToolBarVisible
    // does for its item (`flags`: the registry's own, 0 none).
    virtual void SetToolBarsVisible(const QList<CKrToolBar*>& toolBars, bool visible, int /*flags*/)
    {
        for (CKrToolBar* toolBar : toolBars)
            if (toolBar && toolBar->GetItem())
                SetToolBarVisible(toolBar->GetItem(), visible);
    }
};

// The tool matrix.
class CKrMatrixToolbar
{
public:
    virtual ~CKrMatrixToolbar() = default;
    // Takes the row of the toolbar item of the UID out.
    virtual void RemoveToolBar(const CKrString& uid) = 0;
    // The position of the toolbar's row (UIDs compared exactly), or -1.
    virtual int IndexOfToolBar(const CKrString& uid) const = 0;
    // Whether the main window shows the tool matrix.
    virtual bool IsShown() const = 0;
    // The matrix's window (one of the windows that take shortcut keys).
    virtual QWidget* GetWidget() const = 0;
    // Fills the row of the toolbar item of the UID again from its item (at
    // the toolbar icon size now in force); false when it has no row.
    virtual bool SyncToolBar(const CKrString& /*uid*/) { return false; }
    // Lays the rows out again (after their sizes changed).
    virtual void LayoutRows() {}
    // Whether the matrix shows its small view (rows without headers).
    virtual bool IsSmallView() const { return false; }
    // Expands (shows its buttons) or collapses the row of the toolbar item
    // of the UID; false when the matrix has no such row.
    virtual bool SetToolBarExpanded(const CKrString& /*uid*/, bool /*expanded*/) { return false; }
    // Where the matrix stands: -2 it has no parent widget, -1 it is not
    // shown, 0 it floats or stands in no dock, else the main window's dock
    // area of its dock (Qt::DockWidgetArea's values: 1 left, 2 right, 4 top,
    // 8 bottom).
    virtual int GetDockArea() const { return -2; }
    // Places the matrix's dock: a negative position hides it; 0 floats it,
    // 1 docks it left, 2 right; any other position shows it where it was.
    // False, changing nothing, when the matrix has no parent widget.
    virtual bool PlaceDock(int /*position*/) { return false; }
};

// The main window's toolbar registry / tool matrix; null without main
// window.
CKrToolBars* krToolBars();
CKrMatrixToolbar* krMatrixToolbar();
