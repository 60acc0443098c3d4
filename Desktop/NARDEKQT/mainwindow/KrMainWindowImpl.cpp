#include "KrActiveDocument.h"
#include "KrCommandList.h"
#include "KrMainWindowImpl.h"
#include "KrLayoutRenameControl.h"
#include "KrToolBarsImpl.h"
#include "KrToolBarsDialog.h"
#include "KrMatrixToolbarImpl.h"
#include "KrOpenFilesEvent.h"
#include "KrMainWindowModule.h"
#include "KrMainWindowSupport.h"
#include "KrHostAppServices.h"
#include "KrKernelFeatures.h"
#include "KrUIItems.h"
#include "KrVariableSources.h"
#include "KrApplication.h"
#include "KrCommandWindow.h"
#include "KrDelayedUIResetter.h"
#include "KrDockWidgetImpl.h"
#include "KrCommandExpression.h"
#include "KrDocumentManager.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "OdError.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrSwitchesParser.h"
#include "KrStatusBar.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "KrUtils.h"
#include "OdSysVarDict.h"
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <QCoreApplication>
#include <QAction>
#include <QDockWidget>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QEvent>
#include <QMdiArea>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolButton>


bool CKrMainWindowImpl::TopLevelModePreference()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return false;
    try {
        CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
        CKrPreferencesSystem* system = profile ? profile->GetPreferences().GetSystem() : nullptr;
        return system && system->GetTopLevelMode();
    } catch (const OdError&) {
        return false;
    }
}

void CKrMainWindowImpl::ApplyCommandWindowDisplaySettings()
{
    if (m_commandWindow)
        m_commandWindow->ApplyDisplaySettings();
}

CKrMainWindowImpl::CKrMainWindowImpl(QWidget* parent, Qt::WindowFlags flags) : Qtitan::RibbonMainWindow(parent, flags)
{
    setObjectName(QStringLiteral("MainWindow"));
    // The sheet tabs of the drawing windows rename layouts in place with the
    // main window's editor.
    CKrLayoutRenameControl::RegisterEditorFactory();
    // TOOLBARS lists the window's toolbars to tick on and off.
    KrRegisterToolBarsCommand();
    // The docks made below find their layout records through it.
    m_previousState = GetKrMainWindowState();
    SetKrMainWindowState(&m_state);
    ApplyUserInterfaceStyle();
    // The product name of the host application services, with no suffix yet.
    CKrSystemServices* titleServices = GetKrSystemServices();
    if (titleServices && titleServices->GetHostAppServices())
        SetTitleSuffix(QString());
    else if (CKrResources* resources = GetKrResources())
        setWindowTitle(resources->appProgramNamePretty());
    // The drawing windows' manager makes its workspace area the central
    // widget in MDI mode; without one (or in top-level mode) a bare area
    // stands there.
    m_windowManager = CreateKrDocumentWindowManager(this, TopLevelModePreference());
    m_mdiArea = m_windowManager ? m_windowManager->GetWorkspaceArea() : nullptr;
    if (auto* managerObject = dynamic_cast<QObject*>(m_windowManager))
        connect(managerObject, SIGNAL(subWindowActivated(QWidget*)), this, SLOT(OnActiveDocumentChanged(QWidget*)));
    if (!m_mdiArea) {
        m_mdiArea = new QMdiArea(this);
        m_mdiArea->setViewMode(QMdiArea::TabbedView);
        setCentralWidget(m_mdiArea);
    }
    m_toolBars = std::make_unique<CKrToolBarsImpl>(this);
    m_matrix = new CKrMatrixToolbarImpl(this);
    m_matrix->hide();
    m_commandWindow = new CKrCommandWindow(nullptr);
    CreateMenuAndRibbonBars();
    setDockNestingEnabled(false);
    setDockOptions(QMainWindow::ForceTabbedDocks);
    CreatePropertiesDock();
    RegisterCustomServices();
    // The command window's dock is made hidden: the workspace's records of
    // the docks, which the UI manager's layouts apply, place and show it.
    m_commandDock = CreateDockWidget(
        m_commandWindow, Qt::BottomDockWidgetArea, Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea,
        CKrString(QCoreApplication::translate("CKrMainWindowImpl", "Command Window")), CKrString("CommandWindow"),
        344, 18, -1, -1, -1, 120, false, false, false,
        CKrUtils::getIconPath(CKrString("command_prompt"), CKrString("command/"), CKrString(":/images"), 1),
        CKrString(QCoreApplication::translate("CKrMainWindowImpl", "Shows or hides the command line window")));
    CreateOptionsAndMatrixDocks();
    // The status bar with the drafting toggles, the read-out and progress.
    CreateStatusBar();
    resize(1024, 720);
    setAcceptDrops(true);
    setAnimated(false);
    if (layout())
        layout()->setSizeConstraint(QLayout::SetNoConstraint);
    setAttribute(Qt::WA_InputMethodEnabled);
    setTabPosition(Qt::LeftDockWidgetArea, QTabWidget::West);
    setTabPosition(Qt::RightDockWidgetArea, QTabWidget::East);
    CreateCommandWindowShortcut();
    RecordUserInterfaceStyle();
    m_uiResetter = std::make_unique<CKrDelayedUIResetter>();
    ConnectSystemEvents();
    WatchCommandsForPendingFiles(true);
    if (CKrApplication* app = GetKrApplication()) {
        m_previousFrame = dynamic_cast<QObject*>(app->GetMainFrame());
        app->SetMainFrame(this);
    }
}

CKrMainWindowImpl::~CKrMainWindowImpl()
{
    m_tearingDown = true;
    KrUnregisterToolBarsCommand();
    WatchCommandsForPendingFiles(false);
    m_uiResetter.reset();
    UnregisterCustomServices();
    m_toolBars.reset();
    if (GetKrMainWindowState() == &m_state)
        SetKrMainWindowState(m_previousState);
    if (m_windowManager)
        m_windowManager->SaveWindowSettings();
    m_windowManager = nullptr;
    // A window made while another was the main frame (a second window, a
    // window of a test in the running program) gives the seat back: the
    // program's drawings, command line and docks keep their frame.
    if (CKrApplication* app = GetKrApplication())
        if (app->GetMainFrame() == this)
            app->SetMainFrame(m_previousFrame ? dynamic_cast<CKrMainFrame*>(m_previousFrame.data()) : nullptr);
}

CKrToolBars* CKrMainWindowImpl::GetToolBars() const { return m_toolBars.get(); }

CKrMatrixToolbar* CKrMainWindowImpl::GetMatrixToolbar() const { return m_matrix.data(); }

namespace {
// Sends the command list to the active document as if typed: the cancels
// asked for, the strings, then the long when one is given.
void mainWindowSend(int cancels, std::initializer_list<const char*> strings, const qint32* value = nullptr)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    QStringList texts;
    for (const char* text : strings)
        texts << QString::fromUtf8(text);
    services->SendCommandArgs(nullptr, KrCommandList(cancels, texts, value));
}
} // namespace

void CKrMainWindowImpl::OnToolBars() { mainWindowSend(0, {"_TOOLBARS"}); }

void CKrMainWindowImpl::OnCustomize() { mainWindowSend(2, {"_CUSTOMIZE"}); }

void CKrMainWindowImpl::OnLockDockingToolbar()
{
    if (!qobject_cast<QAction*>(sender()))
        return;
    const qint32 value = KrReadVariableNumber("LOCKUI") ^ 1;
    mainWindowSend(0, {"'_LOCKUI"}, &value);
}

void CKrMainWindowImpl::OnLockFloatingToolbar()
{
    if (!qobject_cast<QAction*>(sender()))
        return;
    const qint32 value = KrReadVariableNumber("LOCKUI") ^ 4;
    mainWindowSend(0, {"'_LOCKUI"}, &value);
}

void CKrMainWindowImpl::OnSwitchUserInterfaceStyle()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    if (!host)
        return;
    host->setCOLORTHEME(OdInt16(host->getCOLORTHEME() == 1 ? 0 : 1));
    QMessageBox box(QMessageBox::Warning, QString(host->product()),
                    QCoreApplication::translate("CKrMainWindowImpl",
                                                "The user interface style will be updated after the program is "
                                                "restarted."),
                    QMessageBox::Close, this);
    box.exec();
}

QMenu* CKrMainWindowImpl::createPopupMenu()
{
    CKrSystemServices* services = GetKrSystemServices();
    int documentCount = 0;
    if (services) {
        try {
            documentCount = services->GetDocumentManager().GetDocumentCount();
        } catch (const OdError&) {
            documentCount = 0;
        }
    }
    // The docks that the simplified interface offers.
    static const char* const kSimplifiedDocks[] = {
        "PropertyWindow",      "Legends",         "globalFeatureHighlighterWidget", "globalFeatureSelectorWidget",
        "GISLayerManager",     "globalLocatorWidget", "ArcGIS Portal",              "globalCommandOutputDeviceWidget"};
    const bool simplified = KrIsSimplifiedUI();
    // Docks without a window give no entry; the others by their titles in
    // character order.
    std::vector<std::pair<CKrDockWidget*, QDockWidget*>> docks;
    for (CKrDockWidget* dock : GetDockWidgets())
        if (auto* widget = qobject_cast<QDockWidget*>(dock->GetDockWidget()))
            docks.emplace_back(dock, widget);
    std::stable_sort(docks.begin(), docks.end(), [](const auto& a, const auto& b) {
        return a.second->windowTitle() < b.second->windowTitle();
    });
    auto* menu = new QMenu(this);
    bool anyDock = false;
    for (const auto& entry : docks) {
        CKrDockWidget* dock = entry.first;
        if (simplified) {
            const QString name = dock->GetName();
            if (std::none_of(std::begin(kSimplifiedDocks), std::end(kSimplifiedDocks), [&name](const char* offered) {
                    return name.compare(QLatin1String(offered), Qt::CaseInsensitive) == 0;
                }))
                continue;
        }
        if (documentCount == 0 && !dock->IsPersistent())
            continue;
        QAction* toggle = entry.second->toggleViewAction();
        {
            const QSignalBlocker blocker(toggle);
            toggle->setChecked(entry.second->isVisible());
            const QVariant closable = entry.second->property("EnabledCloseButton");
            if (closable.isValid() && !closable.isNull())
                toggle->setEnabled(closable.toBool());
        }
        menu->addAction(toggle);
        anyDock = true;
    }
    if (anyDock)
        menu->addSeparator();
    // No drawing: no menu at all (the dock entries alone would offer the
    // docks that the no-drawing state keeps anyway).
    if (documentCount == 0) {
        delete menu;
        return nullptr;
    }
    if (!simplified) {
        CKrUI* ui = services ? services->GetUI() : nullptr;
        std::unique_ptr<CKrUIIterator<CKrUIGroup>> groups(ui ? ui->GetGroups() : nullptr);
        for (; groups && !groups->IsDone(); groups->Next()) {
            CKrUIGroup* group = groups->Current();
            CKrUIToolbarItemCollection* toolBars = group ? group->GetToolbars() : nullptr;
            if (!toolBars || !m_toolBars)
                continue;
            // By display name; a later toolbar of the same name replaces
            // the earlier one.
            QMap<QString, QAction*> entries;
            for (unsigned i = 0; i < toolBars->GetCount(); ++i) {
                CKrUIToolbarItem* item = toolBars->GetAt(i);
                CKrToolBarImpl* toolBar = item ? m_toolBars->FindByItem(item) : nullptr;
                if (!toolBar || item->IsObsolete())
                    continue;
                // The macro toolbar: only where the edition has the macro
                // host and the host callback answers one.
                if (QString(item->GetUID()) == QLatin1String("ID_TbVSTA") &&
                    !(KrResourcesApiVsta() && services && services->InvokeHostCallback()))
                    continue;
                entries.insert(QString(item->GetName()), toolBar->GetToggleAction());
            }
            if (entries.isEmpty())
                continue;
            QMenu* submenu = menu->addMenu(QString(group->GetName()));
            for (QAction* toggle : qAsConst(entries))
                submenu->addAction(toggle);
        }
        menu->addSeparator();
        const qint32 lock = KrReadVariableNumber("LOCKUI");
        QMenu* lockMenu = menu->addMenu(tr("Lock Location"));
        QAction* floating = lockMenu->addAction(tr("Floating Toolbars"));
        floating->setCheckable(true);
        floating->setChecked(lock & 4);
        connect(floating, &QAction::triggered, this, &CKrMainWindowImpl::OnLockFloatingToolbar);
        QAction* docking = lockMenu->addAction(tr("Docking Toolbars"));
        docking->setCheckable(true);
        docking->setChecked(lock & 1);
        connect(docking, &QAction::triggered, this, &CKrMainWindowImpl::OnLockDockingToolbar);
        // No customization dialog is part of the program: the menu offers no
        // "Customize Interface..." that could only be answered as an
        // unknown command.
        connect(menu->addAction(tr("Toolbars...")), &QAction::triggered, this, &CKrMainWindowImpl::OnToolBars);
    }
    if (KrResourcesOrDefault().appDarkStyleSupported()) {
        menu->addSeparator();
        connect(menu->addAction(tr("Switch UI Style")), &QAction::triggered, this,
                &CKrMainWindowImpl::OnSwitchUserInterfaceStyle);
    }
    return menu;
}

void CKrMainWindowImpl::OnActiveDocumentChanged(QWidget* window)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services || !window || m_tearingDown)
        return;
    CKrDocumentManager& documents = services->GetDocumentManager();
    CKrDocument* active = documents.GetActiveDocument();
    if (active && active->GetDocumentWidget() == window)
        return;
    CKrDocument* shown = nullptr;
    for (int i = 0; i < documents.GetDocumentCount() && !shown; ++i)
        if (CKrDocument* document = documents.GetDocument(i); document && document->GetDocumentWidget() == window)
            shown = document;
    if (!shown)
        return;
    if (active && !active->GetDatabase().isNull() && !active->IsCommandActive()) {
        // Idle: the switch runs as a command, as the window list's does.
        const QString id = QString::asprintf("%i", int(quint16(shown->GetDocumentId())));
        CKrExpressionParserData data;
        data.SetDocumentSwitch(true);
        services->SendCommandArgs(
            &data, KrCommandList(2, {QStringLiteral("_SETACTIVEDOCUMENT"), QStringLiteral("_NU"), id}));
        return;
    }
    // A command runs (or nothing is active): the document manager switches.
    documents.ActivateDocumentByWindow(window);
}

void CKrMainWindowImpl::SetUIReady()
{
    if (!m_uiReady && m_windowManager)
        m_windowManager->LoadWindowSettings();
    m_uiReady = true;
    ShowWaitingDocks();
    if (m_toolBars)
        m_toolBars->ShowWaitingToolBars();
    QTimer::singleShot(kFloatingDockCheckMs, this, [this] { ShowUnmappedFloatingDocks(3); });
}

void CKrMainWindowImpl::ShowUnmappedFloatingDocks(int attempts)
{
    // A floating palette shown while the window manager still handles the
    // main window may be left unmapped by it: it is shown once more.
    bool again = false;
    for (CKrDockWidget* dock : GetDockWidgets()) {
        auto* widget = dock ? qobject_cast<QDockWidget*>(dock->GetDockWidget()) : nullptr;
        QWindow* handle = widget ? widget->windowHandle() : nullptr;
        if (!handle || !widget->isFloating() || !widget->isVisible() || handle->isExposed())
            continue;
        widget->hide();
        widget->show();
        again = true;
    }
    if (again && attempts > 1)
        QTimer::singleShot(kFloatingDockCheckMs, this, [this, attempts] { ShowUnmappedFloatingDocks(attempts - 1); });
}

void CKrMainWindowImpl::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    ShowWaitingDocks();
}

void CKrMainWindowImpl::ShowWaitingDocks()
{
    QList<QPointer<QWidget>> waiting;
    for (const QPointer<QWidget>& dock : m_docksToShow)
        if (dock) {
            dock->setVisible(true);
            if (!dock->isVisible())
                waiting << dock;
        }
    m_docksToShow = waiting;
}

void CKrMainWindowImpl::SetStatusBarToggle(const QString& name, bool checked)
{
    if (m_tearingDown)
        return;
    if (auto* bar = GetStatusBarImpl())
        bar->SetToggleChecked(name, checked);
}

void CKrMainWindowImpl::SwitchDrawingAid(const QString& name, bool on)
{
    if (m_tearingDown)
        return;
    if (auto* bar = GetStatusBarImpl())
        bar->RunToggle(name, on);
}

bool CKrMainWindowImpl::IsStatusBarToggleChecked(const QString& name) const
{
    auto* bar = GetStatusBarImpl();
    return bar && bar->IsToggleChecked(name);
}

CKrStatusBar* CKrMainWindowImpl::GetStatusBar()
{
    if (m_statusBar)
        return m_statusBar;
    return CKrStatusBarImpl::ForMainWindow(this);
}

bool CKrMainWindowImpl::event(QEvent* event)
{
    // An update waits while a paint runs or a print holds the GL context;
    // it is handled with the context held.
    std::unique_lock<QMutex> printGuard;
    if (event->type() == QEvent::UpdateRequest && !LockForUpdate(printGuard))
        return true;
    if (HandleWindowEvent(event))
        return true;
    if (int(event->type()) == CKrUI::kUpdateEvent) {
        // The UI manager's deferred rebuild of menus, ribbon and toolbars.
        if (CKrApplication* app = GetKrApplication())
            if (CKrUI* ui = app->GetSystemServices().GetUI())
                ui->DoUpdate();
        return true;
    }
    return QMainWindow::event(event);
}

// ---------------------------------------------------------------------------
// The named docks

namespace {
// Every dock name keeps the index it got first for the whole run.
std::map<QString, int>& dockIndexMap()
{
    static std::map<QString, int> indices;
    return indices;
}

int dockMaximum(int limit, double factor)
{
    double maximum = limit < 0 ? double(QWIDGETSIZE_MAX) : double(limit);
    if (factor > 1.0)
        maximum *= factor;
    return int(std::min(maximum, double(QWIDGETSIZE_MAX)));
}
} // namespace

bool CKrMainWindowImpl::IsTopLevelWindowsMode() const
{
    return m_windowManager && m_windowManager->IsTopLevelMode();
}

CKrDockWidgetImpl* CKrMainWindowImpl::GetDockWidgetOf(QWidget* widget) const
{
    return KrDockWidgetOf(widget, IsTopLevelWindowsMode());
}

QList<CKrDockWidget*> CKrMainWindowImpl::GetDockWidgets() const
{
    QList<CKrDockWidget*> docks;
    for (QWidget* widget : findChildren<QWidget*>())
        if (CKrDockWidgetImpl* dock = GetDockWidgetOf(widget))
            docks << dock;
    return docks;
}

CKrDockWidgetImpl* CKrMainWindowImpl::FindDockWidgetByContent(QWidget* content) const
{
    for (CKrDockWidget* dock : GetDockWidgets())
        if (dock->GetContentWidget() == content)
            return static_cast<CKrDockWidgetImpl*>(dock);
    return nullptr;
}

QDockWidget* CKrMainWindowImpl::GetCommandWindowDock() const
{
    return qobject_cast<QDockWidget*>(m_commandDock);
}

QObject* CKrMainWindowImpl::State::GetCommandWindow() const
{
    return m_window->m_commandWindow;
}

QWidget* CKrMainWindowImpl::CreateDockWidget(QWidget* content, Qt::DockWidgetArea area,
                                             Qt::DockWidgetAreas allowedAreas, const CKrString& title,
                                             const CKrString& name, int minimumWidth, int minimumHeight,
                                             int maximumWidth, int maximumHeight, int initialWidth,
                                             int initialHeight, bool visible, bool defaultVisible, bool persistent,
                                             const CKrString& iconFile, const CKrString& description)
{
    const QList<CKrDockWidget*> docks = GetDockWidgets();
    const QString key = name.toLower();
    for (CKrDockWidget* existing : docks)
        if (existing->GetName() == key) {
            auto* dock = static_cast<CKrDockWidgetImpl*>(existing);
            dock->SetContentWidget(content);
            dock->GetWidget()->setWindowTitle(title);
            if (auto* dockWidget = qobject_cast<QDockWidget*>(dock->GetDockWidget()))
                dockWidget->setAllowedAreas(allowedAreas);
            if (!iconFile.isEmpty()) {
                dock->SetIcon(QIcon(iconFile));
                dock->SetIconFileName(iconFile);
            }
            if (!description.isEmpty())
                dock->SetDescription(description);
            return dock->GetWidget();
        }
    if (!content)
        return nullptr;

    // The name's index of the run, or the number of docks; never one that
    // another dock carries.
    static std::mutex indexMutex;
    int index = 0;
    {
        std::lock_guard<std::mutex> lock(indexMutex);
        std::map<QString, int>& indices = dockIndexMap();
        const auto known = indices.find(name);
        index = known != indices.end() ? known->second : docks.size();
        const auto taken = [&docks](int candidate) {
            for (CKrDockWidget* other : docks) {
                bool ok = false;
                const int carried = other->GetDockWidget()->property("index").toInt(&ok);
                if (ok && carried == candidate)
                    return true;
            }
            return false;
        };
        while (taken(index))
            ++index;
        indices[name] = index;
    }

    CKrDockWidgetImpl* dock = nullptr;
    if (IsTopLevelWindowsMode()) {
        auto* window = new CKrDockWidgetMac(this);
        window->setWindowFlags(Qt::Tool);
        window->setWindowFlags(window->windowFlags() | Qt::CustomizeWindowHint);
        dock = window;
    } else if (KrIsNewPaletteGeneration()) {
        dock = new NewCKrDockWidgetWin(this);
    } else {
        dock = new OldCKrDockWidgetWin(this);
    }
    QWidget* widget = dock->GetWidget();
    dock->SetName(name);
    widget->hide();
    dock->SetDefaultVisible(defaultVisible);
    widget->setWindowTitle(title);
    if (!iconFile.isEmpty()) {
        dock->SetIcon(QIcon(iconFile));
        dock->SetIconFileName(iconFile);
    }
    if (!description.isEmpty())
        dock->SetDescription(description);
    dock->SetPersistent(persistent);
    content->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    dock->SetContentWidget(content);
    auto* dockWidget = qobject_cast<QDockWidget*>(widget);
    if (dockWidget)
        dockWidget->setAllowedAreas(allowedAreas);
    widget->setProperty("index", index);

    // Maxima follow the screen's scale; minima do not.
    const double factor = CKrUtils::dpiFactor();
    const int minWidth = std::max(minimumWidth, 0);
    const int minHeight = std::max(minimumHeight, 0);
    widget->setMinimumSize(minWidth, minHeight);
    widget->setMaximumSize(dockMaximum(maximumWidth, factor), dockMaximum(maximumHeight, factor));
    if (dockWidget)
        addDockWidget(area, dockWidget);

    // The document layout places the dock; without a record of it the dock
    // is shown as asked.
    CKrSystemServices* services = GetKrSystemServices();
    CKrUI* ui = services ? services->GetUI() : nullptr;
    CKrMainWindowLayout* layout = ui ? &ui->GetMainWindowLayout(1) : nullptr;
    if (layout)
        layout->Restore(this, CKrMainWindowLayout::kDockWidgets, dock);
    const DockWidgetData* record = layout ? layout->FindDockWidgetData(CKrString(key)) : nullptr;
    const bool recorded = record != nullptr;
    if (!recorded)
        widget->setVisible(visible);
    // A dock cannot show before the window does: one that is to be shown
    // waits and shows with the window (or when the UI becomes ready). The
    // UI manager's layouts applied later show docks of their own accord.
    const bool wanted = record ? record->visible || defaultVisible : visible;
    if (wanted && !widget->isVisible())
        m_docksToShow << widget;

    const int width = initialWidth == -1 ? minWidth : initialWidth;
    const int height = initialHeight == -1 ? minHeight : initialHeight;
    if (!qobject_cast<NewCKrDockWidgetWin*>(widget)) {
        widget->resize(width, height);
    } else if (!recorded && tabifiedDockWidgets(dockWidget).isEmpty()) {
        QPointer<QDockWidget> guarded(dockWidget);
        const auto applySize = [this, guarded, area, width, height] {
            QDockWidget* sized = guarded.data();
            if (!sized)
                return;
            auto* palette = qobject_cast<NewCKrPaletteWidget*>(sized);
            if (sized->isFloating())
                sized->resize(width, height);
            else if (palette && palette->IsContentInWrapper())
                palette->SetGroupWrapperSize(QSize(width, height));
            else if ((area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea) && height > 0)
                resizeDocks({sized}, {height}, Qt::Vertical); // a row across the window: its height counts
            else if (width > 0)
                resizeDocks({sized}, {width}, Qt::Horizontal);
        };
        applySize();
        // A hidden dock keeps no size of the window's dock area: one that a
        // module makes hidden, with a size of its own, once the window runs
        // (a palette set or control bar) takes it when it is first shown,
        // not the width of its title strip. The window's own docks take
        // their places from the layouts applied at start-up.
        if (IsUIReady() && !widget->isVisible() && (initialWidth > 0 || initialHeight > 0)) {
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = connect(dockWidget, &QDockWidget::visibilityChanged, this,
                                  [this, connection, guarded, applySize](bool) {
                                      if (!guarded || !guarded->isVisible())
                                          return;
                                      QObject::disconnect(*connection);
                                      // Once the dock is in the area's layout.
                                      QTimer::singleShot(0, this, applySize);
                                  });
        }
    }
    return widget;
}

bool CKrMainWindowImpl::RemoveDockWidget(QWidget* widget)
{
    CKrDockWidgetImpl* dock = GetDockWidgetOf(widget);
    if (!dock)
        return false;
    widget->hide();
    if (auto* content = qobject_cast<QWidget*>(dock->GetContentWidget()))
        content->setParent(nullptr);
    dock->SetContentWidget(nullptr);
    if (!IsTopLevelWindowsMode())
        if (auto* dockWidget = qobject_cast<QDockWidget*>(widget))
            removeDockWidget(dockWidget);
    widget->setParent(nullptr);
    return true;
}

std::unique_ptr<CKrMainFrame> CreateKrMainWindow()
{
    return std::make_unique<CKrMainWindowImpl>(nullptr, Qt::WindowFlags());
}
