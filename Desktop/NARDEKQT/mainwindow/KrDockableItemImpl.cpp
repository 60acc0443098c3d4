/*
 * Carries out the dock operations of control bars and palette sets, which know only their content
 * widget. The dock is looked up from that content on every call, so no pointer to it can go stale
 * between calls. Docking, floating and moving read the dock's record, change the copy and hand it
 * back through SetData. Without a matching dock, queries answer 0 or false and changes do nothing.
 */
#include "KrDockableItemImpl.h"
#include "KrDockWidgetImpl.h"
#include "KrMainWindowImpl.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include <QDockWidget>

CKrMainWindowImpl* KrDockableItemsMainWindow()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? dynamic_cast<CKrMainWindowImpl*>(services->GetMainFrame()) : nullptr;
}

CKrDockWidget* KrDockableItemsFindDock(QWidget* content)
{
    CKrMainWindowImpl* window = KrDockableItemsMainWindow();
    // Null content is turned away first, because it would otherwise match any dock that has no
    // content yet.
    if (!window || !content)
        return nullptr;
    for (CKrDockWidget* dock : window->GetDockWidgets())
        if (dock->GetContentWidget() == content)
            return dock;
    return nullptr;
}

namespace {
// Null also for a dock that is no QDockWidget, such as CKrDockWidgetMac, so callers skip the
// QDockWidget steps for those.
QDockWidget* dockableItemQDock(CKrDockWidget* dock)
{
    return dock ? qobject_cast<QDockWidget*>(dock->GetDockWidget()) : nullptr;
}
} // namespace

// The result is a Qt dock area as a number, for example 1 for left and 2 for right. 0 covers a
// floating dock, a missing one and one that is no QDockWidget.
int KrDockableItemArea(QWidget* content)
{
    CKrDockWidget* dock = KrDockableItemsFindDock(content);
    if (!dock || dock->GetData().floating)
        return 0;
    QDockWidget* widget = dockableItemQDock(dock);
    CKrMainWindowImpl* window = KrDockableItemsMainWindow();
    return widget && window ? int(window->dockWidgetArea(widget)) : 0;
}

void KrDockableItemDock(QWidget* content, int area, int width, int height, bool withSize)
{
    CKrDockWidget* dock = KrDockableItemsFindDock(content);
    if (!dock)
        return;
    DockWidgetData record = dock->GetData();
    // Area 0 means floating, so area 2 docks at the right with floating false, and area 0 floats
    // the dock.
    record.dockpos = area;
    record.floating = area == 0;
    dock->SetData(record);
    if (!withSize)
        return;
    // The record is read again so that whatever the first SetData changed in the dock is kept when
    // the size is applied.
    record = dock->GetData();
    // The size is taken only as a pair: 300 by -1 leaves both values as they were, though the
    // record is still applied and the signal still sent.
    if (width != -1 && height != -1) {
        record.w = width;
        record.h = height;
        record.pending = true;
    }
    dock->SetData(record);
    // Only the call with a size gets here and announces the area by hand.
    if (QDockWidget* widget = dockableItemQDock(dock))
        emit widget->dockLocationChanged(Qt::DockWidgetArea(area));
}

bool KrDockableItemRestoreLayout(QWidget* content)
{
    CKrDockWidget* dock = KrDockableItemsFindDock(content);
    CKrMainWindowImpl* window = KrDockableItemsMainWindow();
    CKrSystemServices* services = GetKrSystemServices();
    CKrUI* ui = services ? services->GetUI() : nullptr;
    if (!dock || !window || !ui)
        return false;
    CKrMainWindowLayout& layout = ui->GetMainWindowLayout(1);
    const DockWidgetData* record = layout.FindDockWidgetData(dock->GetName());
    // A record that neither floats nor names an area has no place to restore to. Floating with
    // dockpos 0 is enough, and so is an area without floating.
    if (!record || !(record->floating || record->dockpos != 0))
        return false;
    layout.Restore(window, 2, dock);
    return true;
}

void KrDockableItemSetAllowedAreas(QWidget* content, int areas, int emitArea)
{
    QDockWidget* widget = dockableItemQDock(KrDockableItemsFindDock(content));
    if (!widget)
        return;
    widget->setAllowedAreas(Qt::DockWidgetAreas(areas));
    // A negative area means no signal; 0 is a valid area value and is emitted.
    if (emitArea >= 0)
        emit widget->dockLocationChanged(Qt::DockWidgetArea(emitArea));
}

bool KrDockableItemIsFloating(QWidget* content)
{
    CKrDockWidget* dock = KrDockableItemsFindDock(content);
    return dock && dock->GetData().floating;
}

void KrDockableItemFloat(QWidget* content)
{
    CKrDockWidget* dock = KrDockableItemsFindDock(content);
    if (!dock)
        return;
    DockWidgetData record = dock->GetData();
    // A dock that already floats is left alone, so its record is not applied a second time.
    if (record.floating)
        return;
    record.floating = true;
    dock->SetData(record);
}

// Only the position and size are written. The floating flag stays as it was, so this does not by
// itself undock a dock.
void KrDockableItemSetFloatingGeometry(QWidget* content, int x, int y, int width, int height)
{
    CKrDockWidget* dock = KrDockableItemsFindDock(content);
    if (!dock)
        return;
    DockWidgetData record = dock->GetData();
    record.x = x;
    record.y = y;
    record.w = width;
    record.h = height;
    dock->SetData(record);
}

int KrDockableItemTitleBarWidth(QWidget* content)
{
    CKrDockWidget* dock = KrDockableItemsFindDock(content);
    QObject* widget = dock ? dock->GetDockWidget() : nullptr;
    // A new-generation palette takes width from its content only with a vertical title, so
    // otherwise the answer is 0. An old palette reports its own width.
    if (auto* palette = qobject_cast<NewCKrPaletteWidget*>(widget))
        return palette->Matches(NewPalVerticalTitle) ? palette->TitleStripWidth() : 0;
    if (auto* old = qobject_cast<OldCKrPaletteWidget*>(widget))
        return old->TitleBarWidth();
    return 0;
}

// Called from the item's destructor. The pointers are QPointers, so a widget that Qt has already
// deleted reads as null and is skipped.
void KrDockableItemRelease(QPointer<QWidget>& dockWidget, QPointer<QWidget>& content)
{
    if (dockWidget) {
        // The dock leaves the main window before its deletion is queued, so the window does not
        // keep a dock about to vanish. Without a main window it is still deleted.
        if (CKrMainWindowImpl* window = KrDockableItemsMainWindow())
            window->RemoveDockWidget(dockWidget);
        dockWidget->deleteLater();
    }
    dockWidget = nullptr;
    // Content that is a child of the dock may be queued as well: if the dock goes first and
    // deletes it, Qt drops the pending deletion with it.
    if (content)
        content->deleteLater();
    content = nullptr;
}
