/*
 * Passes requests from other modules on to the main window, its palettes, drawing tabs, ribbon and
 * notifications. The methods look up the service, frame or document they need at call time and
 * keep no pointer to it, so they can be called before the window exists or after it has gone. What
 * is missing turns into a quiet no-op or a neutral answer such as false, null, an empty string or
 * -1. Tab requests go through FindDrawingTabBar and dock area requests through FirstPaletteOfArea.
 * The only state kept is the palette generation answer.
 */
#include "KrNARDEKQTGateImpl.h"
#include "KrRibbonStyle.h"
#include "KrActiveDocument.h"
#include "KrApplication.h"
#include "KrAutoUpdate.h"
#include "KrCommandToken.h"
#include "KrDockWidgetImpl.h"
#include "KrDocumentManager.h"
#include "KrDrawingTabBar.h"
#include "KrMainFrame.h"
#include "KrNotifications.h"
#include "KrOldPaletteWidget.h"
#include "KrNetworkAccess.h"
#include "KrProfileManager.h"
#include "OdDbEntities.h"
#include "KrServices.h"
#include "KrStartupSwitches.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "KrUIItems.h"
#include "KrUserIO.h"
#include "KrUtils.h"
#include "KrVariableSources.h"
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDockWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QStyle>
#include <QTabBar>

namespace {
// Null while there are no system services or they have no UI yet; callers test for both with one
// check.
CKrUI* gateUI()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetUI() : nullptr;
}

// The main window's frame, as the system services know it (the
// application's while they know none).
CKrMainFrame* gateMainFrame()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr)
        return frame;
    CKrApplication* app = GetKrApplication();
    return app ? app->GetMainFrame() : nullptr;
}

// Also null when the frame's widget is not a QMainWindow, so callers need no cast of their own.
QMainWindow* gateMainWindow()
{
    CKrMainFrame* frame = gateMainFrame();
    return frame ? qobject_cast<QMainWindow*>(frame->GetWidget()) : nullptr;
}

// The order of these two definitions matters: statics of one source file are initialised from top
// to bottom, so the gate is constructed before its address is registered.
CKrNARDEKQTGateImpl g_krGate;
const bool g_krGateRegistered = (SetKrNARDEKQTGate(&g_krGate), true);
} // namespace

// Callers get a reference to the static object and must not delete it.
CKrNARDEKQTGateImpl& KrNARDEKQTGateInstance()
{
    (void)g_krGateRegistered;
    return g_krGate;
}

// False tells the caller that nothing was created because the UI or the main window is missing.
bool CKrNARDEKQTGateImpl::CreateToolBars()
{
    CKrUI* ui = gateUI();
    QMainWindow* window = gateMainWindow();
    if (!ui || !window)
        return false;
    ui->CreateToolBars(window);
    return true;
}

QWidget* CKrNARDEKQTGateImpl::GetPropertiesWindow() const
{
    CKrMainFrame* frame = gateMainFrame();
    return frame ? frame->GetPropertiesWindow() : nullptr;
}

bool CKrNARDEKQTGateImpl::IsNewPaletteGeneration()
{
    // A null pointer means "not asked yet", which a plain bool could not express. With DEBUGMODE2
    // at 0 the answer is true, with bit 0x4000000 set it is false; changing the variable after the
    // first call has no effect.
    if (!m_newPaletteGeneration)
        m_newPaletteGeneration = std::make_unique<bool>((KrReadVariableNumber("DEBUGMODE2") & 0x4000000) == 0);
    return *m_newPaletteGeneration;
}

CKrString CKrNARDEKQTGateImpl::GetStartupUrl() const
{
    CKrApplication* app = GetKrApplication();
    return app ? app->GetStartupSwitches().GetUrl() : CKrString();
}

CKrString CKrNARDEKQTGateImpl::GetStartupBimUrl() const
{
    CKrApplication* app = GetKrApplication();
    return app ? app->GetStartupSwitches().GetBimUrl() : CKrString();
}

// A null widget or one of another class is ignored, since qobject_cast gives null for both.
// EnableDockAreaAutohideButton depends on this when its area has no palette.
void CKrNARDEKQTGateImpl::EnablePaletteAutohideButton(QWidget* widget, bool enable)
{
    if (auto* palette = qobject_cast<NewCKrPaletteWidget*>(widget))
        palette->SetAutohideButtonEnabled(enable);
}

bool CKrNARDEKQTGateImpl::IsPaletteAutohidden(QWidget* widget) const
{
    auto* palette = qobject_cast<NewCKrPaletteWidget*>(widget);
    return palette && palette->IsAutohideOn();
}

// Sets the mode and then moves the palette to match: collapsed when autohide goes on, expanded
// when it goes off. SwitchPaletteGroupAutohide changes the mode without this last step.
void CKrNARDEKQTGateImpl::SetPaletteAutohide(QWidget* widget, bool on)
{
    if (auto* palette = qobject_cast<NewCKrPaletteWidget*>(widget)) {
        palette->SetAutohide(on);
        if (on)
            palette->Collapse();
        else
            palette->Expand();
    }
}

// The dock area methods act on this one palette, not on all palettes of the area. The search
// covers nested children too, and null comes back when the area holds only floating, hidden or
// other docks.
NewCKrPaletteWidget* CKrNARDEKQTGateImpl::FirstPaletteOfArea(Qt::DockWidgetArea area)
{
    QMainWindow* window = gateMainWindow();
    if (!window)
        return nullptr;
    for (QDockWidget* dock : window->findChildren<QDockWidget*>()) {
        if (window->dockWidgetArea(dock) != area || dock->isFloating() || !dock->isVisible())
            continue;
        if (auto* palette = qobject_cast<NewCKrPaletteWidget*>(dock))
            return palette;
    }
    return nullptr;
}

void CKrNARDEKQTGateImpl::EnableDockAreaAutohideButton(Qt::DockWidgetArea area, bool enable)
{
    EnablePaletteAutohideButton(FirstPaletteOfArea(area), enable);
}

bool CKrNARDEKQTGateImpl::IsDockAreaAutohidden(Qt::DockWidgetArea area) const
{
    return IsPaletteAutohidden(FirstPaletteOfArea(area));
}

void CKrNARDEKQTGateImpl::SetDockAreaAutohide(Qt::DockWidgetArea area, bool on)
{
    SetPaletteAutohide(FirstPaletteOfArea(area), on);
}

void CKrNARDEKQTGateImpl::RefreshRibbonStyle()
{
    auto* style = qobject_cast<CKrRibbonStyle*>(QApplication::style());
    // Under any other application style the whole refresh is skipped, including the ribbon, the UI
    // update and the command window.
    if (!style)
        return;
    style->SetTheme(CKrRibbonStyle::CurrentTheme());
    // Made only when missing: an existing one keeps its theme.
    if (CKrRibbonUI* ribbonUI = GetKrRibbonUI()) {
        ribbonUI->InitRibbonButtonStyle();
        ribbonUI->InitRibbonLargeIconMenuStyle();
    }
    if (CKrUI* ui = gateUI())
        ui->PostUpdate(0);
    if (CKrMainFrame* frame = gateMainFrame()) {
        frame->ApplyCommandWindowDisplaySettings();
        // The event is queued and handled after this method returns. Qt takes ownership of it and
        // deletes it, so it must come from the heap. The number lies in the range Qt leaves to
        // applications, 1000 to 65535.
        if (QWidget* widget = frame->GetWidget())
            QCoreApplication::postEvent(widget, new QEvent(static_cast<QEvent::Type>(1513)));
    }
}

CKrDrawingTabBar* CKrNARDEKQTGateImpl::FindDrawingTabBar() const
{
    // IsUISuppressed is virtual and false in this class, so this exit is taken only where a
    // derived class overrides it.
    if (IsUISuppressed())
        return nullptr;
    CKrMainFrame* frame = gateMainFrame();
    QMdiArea* area = frame ? frame->GetMdiArea() : nullptr;
    if (!area || KrReadVariableNumber("FILETABSTATE") == 0)
        return nullptr;
    for (QTabBar* bar : area->findChildren<QTabBar*>()) {
        // The area can hold other tab bars; the first one of the drawing tab type wins.
        if (auto* tabs = dynamic_cast<CKrDrawingTabBar*>(bar))
            return tabs;
    }
    return nullptr;
}

// The window title is renewed for the active document only, but the tab texts for all documents,
// even when none is active.
void CKrNARDEKQTGateImpl::UpdateActiveDocumentTitles()
{
    if (CKrDocument* document = ACTIVE_DOCUMENT()) {
        if (CKrDocumentWindow* window = document->GetDocumentWindow())
            window->UpdateTitle();
    }
    if (CKrDrawingTabBar* tabs = FindDrawingTabBar())
        tabs->UpdateAllTabTexts();
}

void CKrNARDEKQTGateImpl::UpdateDocumentTabIcon(CKrDocument* document)
{
    if (!document)
        return;
    if (CKrDrawingTabBar* tabs = FindDrawingTabBar())
        tabs->UpdateTabIcon(document);
}

QList<CKrString> CKrNARDEKQTGateImpl::GetDockWidgetNames() const
{
    QList<CKrString> names;
    if (CKrMainWindowState* state = GetKrMainWindowState()) {
        // The names come in the order in which the window state lists its docks; without a window
        // state the list is empty.
        for (CKrDockWidget* dock : state->GetDockWidgets())
            names << dock->GetName();
    }
    return names;
}

void CKrNARDEKQTGateImpl::UpdateDocumentTabText(CKrDocument* document, const QString& text)
{
    if (CKrDrawingTabBar* tabs = FindDrawingTabBar())
        tabs->UpdateTabText(document, text);
}

// -1 stands for "no tab bar", for example while FILETABSTATE is 0.
int CKrNARDEKQTGateImpl::GetDocumentIdAtTab(int index) const
{
    CKrDrawingTabBar* tabs = FindDrawingTabBar();
    return tabs ? tabs->GetDocumentIdAt(index) : -1;
}

int CKrNARDEKQTGateImpl::GetTabIndexOfDocument(int id) const
{
    CKrDrawingTabBar* tabs = FindDrawingTabBar();
    return tabs ? tabs->GetTabIndexOf(id) : -1;
}

bool CKrNARDEKQTGateImpl::MoveDocumentTab(int from, int to)
{
    CKrDrawingTabBar* tabs = FindDrawingTabBar();
    QTabBar* bar = tabs ? tabs->GetTabBar() : nullptr;
    if (!bar)
        return false;
    const int count = bar->count();
    // Both positions must name existing tabs: with 3 tabs, 0 to 2 are accepted and 3 is refused.
    // An empty bar refuses everything. Equal positions pass and return true, though nothing moves.
    if (from < 0 || to < 0 || from >= count || to >= count)
        return false;
    bar->moveTab(from, to);
    return true;
}

void CKrNARDEKQTGateImpl::RefreshQuiescentState()
{
    CKrDocument* document = ACTIVE_DOCUMENT();
    CKrCommandContext* context = document ? document->GetCommandContext() : nullptr;
    CKrUserIO* userIO = document ? document->GetUserIO() : nullptr;
    // Only a quiescent document may go on: for a busy one, the calls below would announce the end
    // of a state it is not in.
    if (!context || !userIO || !context->IsQuiescent())
        return;
    // End goes before begin, so listeners see the state left and entered again, and the last thing
    // they hear matches the document's real state.
    userIO->FireEndQuiescentState();
    userIO->FireBeginQuiescentState();
}

bool CKrNARDEKQTGateImpl::IsEmbedding() const
{
    CKrApplication* app = GetKrApplication();
    return app && app->IsEmbedding();
}

bool CKrNARDEKQTGateImpl::IsHeadless() const
{
    CKrApplication* app = GetKrApplication();
    return app && app->GetStartupSwitches().IsHeadless();
}

// The title and the status bar are updated independently, so a document without a window still
// reaches the status bar.
void CKrNARDEKQTGateImpl::UpdateDocumentTitleAndStatusBar(CKrDocument* document)
{
    if (!document)
        return;
    if (CKrDocumentWindow* window = document->GetDocumentWindow())
        window->UpdateTitle();
    if (CKrMainFrame* frame = gateMainFrame())
        if (CKrStatusBar* statusBar = frame->GetStatusBar())
            statusBar->UpdateFromDocument(document);
}

void CKrNARDEKQTGateImpl::DisableRibbonItem(CKrUIItem* item, bool disable)
{
    // A null item and an item that is not part of the ribbon both give null here and are ignored.
    auto* ribbonItem = dynamic_cast<CKrUIRibbonItem*>(item);
    CKrUI* ui = gateUI();
    if (!ribbonItem || !ui)
        return;
    const bool enable = !disable;
    // The type tag picks the matching call, and the cast supplies the class it takes. Disabling a
    // tab, for instance, ends in EnableRibbonTab(tab, false). A new item type needs its own case,
    // or it falls into the default and stays as it is.
    switch (ribbonItem->GetType()) {
    case CKrUIRibbonItem::kTab:
        ui->EnableRibbonTab(dynamic_cast<CKrUIRibbonTab*>(item), enable);
        break;
    case CKrUIRibbonItem::kPanel:
        ui->EnableRibbonPanel(dynamic_cast<CKrUIRibbonPanel*>(item), enable);
        break;
    case CKrUIRibbonItem::kSplitButton:
        ui->EnableRibbonSplitButton(dynamic_cast<CKrUIRibbonSplitButton*>(item), enable);
        break;
    case CKrUIRibbonItem::kCommandButton:
        ui->EnableRibbonCommandButton(dynamic_cast<CKrUIRibbonCommandButton*>(item), enable);
        break;
    case CKrUIRibbonItem::kControl:
        ui->EnableRibbonControl(dynamic_cast<CKrUIRibbonControl*>(item), enable);
        break;
    case CKrUIRibbonItem::kGallery:
        ui->EnableRibbonGalleryControl(dynamic_cast<CKrUIRibbonGalleryControl*>(item), enable);
        break;
    case CKrUIRibbonItem::kRowPanel:
        ui->EnableRibbonRowPanel(dynamic_cast<CKrUIRibbonRowPanel*>(item), enable);
        break;
    case CKrUIRibbonItem::kButton:
        ui->EnableRibbonButton(dynamic_cast<CKrUIRibbonButton*>(item), enable);
        break;
    case CKrUIRibbonItem::kToggleButton:
        ui->EnableRibbonToggleButton(dynamic_cast<CKrUIRibbonToggleButton*>(item), enable);
        break;
    case CKrUIRibbonItem::kDataBoundDropDown:
        ui->EnableRibbonDataBoundDropDown(dynamic_cast<CKrUIRibbonDataBoundDropDown*>(item), enable);
        break;
    default: // rows, separators and anything else
        break;
    }
}

// Adds one notification per feed entry. The id stored with AppendUserData is what the next call
// compares against, so the same entry is not shown twice while its notification is listed.
void CKrNARDEKQTGateImpl::AddAppCastNotification(const QMap<QString, QVariant>& info)
{
    using namespace KrNotifications;
    CKrNotificationManager* manager = GetKrNotificationManager();
    if (!manager)
        return;
    const QString id = info.value(QStringLiteral("id")).toString();
    for (IKrNotification* shown : manager->GetNotifications()) {
        const QVariant shownId = shown->GetUserData(QStringLiteral("id"));
        // An id counts as equal whatever its case, so "News-7" matches "news-7". The validity test
        // skips notifications that carry no id, whose missing value would otherwise convert to an
        // empty string and could match.
        if (shownId.isValid() && shownId.toString().compare(id, Qt::CaseInsensitive) == 0)
            return;
    }
    auto* notification =
        new IKrNotification(QCoreApplication::translate("CKrDlgAppCast", "New update"),
                            info.value(QStringLiteral("title")).toString(), CKrUtils::GetIcon(191, 16, false),
                            static_cast<long>(QDateTime::currentDateTime().toSecsSinceEpoch()));
    // The title comes from the downloaded feed: its markup is shown, never
    // rendered.
    notification->SetTextFormat(Qt::PlainText);
    notification->AppendUserData(QStringLiteral("id"), id);
    // The id is captured by value because the action runs long after this method has returned.
    notification->AddAction(QCoreApplication::translate("CKrDlgAppCast", "See more"),
                            [id] { GetKrAutoUpdateManager()->ShowAppCastDialog(id); });
    manager->AddNotification(notification);
}

// Saves only when both the UI and the window exist; otherwise the layout stored earlier is left as
// it was.
void CKrNARDEKQTGateImpl::SaveDockLayout()
{
    CKrUI* ui = gateUI();
    QMainWindow* window = gateMainWindow();
    if (ui && window)
        ui->GetMainWindowLayout(1).Save(window, 2, true);
}

bool CKrNARDEKQTGateImpl::GetMenuBarState(CKrUIWorkspace* workspace) const
{
    return workspace && workspace->GetMenuBarState();
}

// Any non-zero state turns the menu bar on, so 1 and 2 have the same effect. The workspace passed
// in is returned, null included.
CKrUIWorkspace* CKrNARDEKQTGateImpl::SetMenuBarState(CKrUIWorkspace* workspace, int state)
{
    if (workspace)
        workspace->SetMenuBarState(state != 0);
    return workspace;
}

int CKrNARDEKQTGateImpl::EditNoteEntity(OdEdCommandContext* context, OdDbEntity* entity, int mode, int value,
                                        void* extra, void* unused, const CKrTrackerList* trackers, bool flag)
{
    CKrCommandContext* commands = context ? CKrCommandContext::cast(context) : nullptr;
    CKrUserIO* userIO = commands ? commands->userIO() : nullptr;
    // One error code covers a null context, a context of another class and a missing user IO; the
    // caller cannot tell them apart.
    if (!userIO)
        return -5001;
    return userIO->EditNote(OdDbEntityPtr(entity), mode, value, extra, unused, trackers, flag);
}

void CKrNARDEKQTGateImpl::ResetLayoutFromWorkspace()
{
    if (CKrUI* ui = gateUI())
        ui->ResetLayoutFromWorkspace();
}

void CKrNARDEKQTGateImpl::SaveUIState()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrUI* ui = services ? services->GetUI() : nullptr;
    // A UI can only have come from existing services, so this check also covers the use of
    // services below.
    if (!ui)
        return;
    if (CKrSettings* store = services->GetProfileManager().GetCurrentProfileSettings())
        ui->SaveState(store);
}

void CKrNARDEKQTGateImpl::ApplyFileTabState()
{
    // The MDI area of the documents recomputes its margins itself.
    CKrMainFrame* frame = gateMainFrame();
    // The method is called by name, so this code needs no knowledge of the area's class. The
    // direct connection runs it before this call returns.
    if (QMdiArea* area = frame ? frame->GetMdiArea() : nullptr)
        QMetaObject::invokeMethod(area, "ApplyFileTabState", Qt::DirectConnection);
}

// Counterpart of EnablePaletteAutohideButton for the old palette class. Each of the two ignores
// the other's widgets, so a caller has to know which generation it holds.
void CKrNARDEKQTGateImpl::EnableOldPaletteAutohideButton(QWidget* widget, bool enable)
{
    if (auto* palette = qobject_cast<OldCKrPaletteWidget*>(widget))
        palette->SetAutohideButtonEnabled(enable);
}

bool CKrNARDEKQTGateImpl::IsOldPaletteAutohidden(QWidget* widget) const
{
    auto* palette = qobject_cast<OldCKrPaletteWidget*>(widget);
    return palette && palette->IsAutohideEnabled();
}

// Applies the setting to all old palettes in the dock area of the given widget, floating and
// hidden ones included, whereas SetDockAreaAutohide changes a single palette.
void CKrNARDEKQTGateImpl::SetOldPaletteAreaAutohide(QWidget* widget, bool on)
{
    // The dock the widget is, or sits in.
    QMainWindow* window = gateMainWindow();
    QDockWidget* dock = nullptr;
    // The walk starts at the widget itself and goes up through its parents, so a button deep
    // inside a palette finds the dock around it. It ends with null when no parent is a dock.
    for (QWidget* w = widget; w && !dock; w = w->parentWidget())
        dock = qobject_cast<QDockWidget*>(w);
    if (!window || !dock)
        return;
    const Qt::DockWidgetArea area = window->dockWidgetArea(dock);
    for (OldCKrPaletteWidget* palette : window->findChildren<OldCKrPaletteWidget*>()) {
        if (window->dockWidgetArea(palette) != area)
            continue;
        palette->SetAutohide(on);
        if (on)
            palette->Collapse();
        else
            palette->Expand();
    }
}

void CKrNARDEKQTGateImpl::DisableMenuItem(CKrUIMenuItem* item, bool disable)
{
    CKrUI* ui = gateUI();
    if (item && ui)
        ui->EnableMenuItem(item, !disable);
}

QNetworkAccessManager* CKrNARDEKQTGateImpl::GetQtNetworkAccessManager(CKrQtNetworkAccess* manager) const
{
    return manager ? manager->GetQtNetworkAccessManager() : nullptr;
}

// Switches autohide with the palette's own button disabled during the change and enabled
// afterwards. False means the widget is no new palette and nothing was done.
bool CKrNARDEKQTGateImpl::SwitchPaletteGroupAutohide(QWidget* widget, bool on)
{
    auto* palette = qobject_cast<NewCKrPaletteWidget*>(widget);
    if (!palette)
        return false;
    palette->SetAutohideButtonEnabled(false);
    // A palette that is open while autohide is on is collapsed before the mode is turned off. One
    // that is already collapsed goes straight to the mode change.
    if (!on && palette->IsAutohideOn() && !palette->IsCollapsed())
        palette->Collapse();
    palette->SetAutohide(on);
    palette->SetAutohideButtonEnabled(true);
    return true;
}

// Expanded here means opened out while autohide is on. A palette with autohide off gives false
// even when it is visible.
bool CKrNARDEKQTGateImpl::IsPaletteExpanded(QWidget* widget) const
{
    auto* palette = qobject_cast<NewCKrPaletteWidget*>(widget);
    return palette && palette->IsAutohideOn() && !palette->IsCollapsed();
}
