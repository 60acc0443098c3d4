#pragma once
// The main window: it registers itself with the application object, takes
// command lines handed over by second instances and opens their drawings.
#include "KrMainFrame.h"
#include <memory>
#include <mutex>
#include "KrVariableSources.h"
#include "QtnRibbonBar.h"
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QSize>

class QWindow;
class QMimeData;
class QMutex;

class CKrDelayedUIResetter;
class CKrCustomImageTransformHelper;
class CKrCustomPropertiesWidgetManager;
class CKrStatusBarImpl;
class CKrDockWidgetImpl;
class CKrToolBarsImpl;
class CKrMatrixToolbarImpl;
namespace KrWin {
class CKrPowerEvents;
}
class CKrOptionToolBar;

class CKrMainWindowImpl : public Qtitan::RibbonMainWindow, public CKrMainFrame
{
    Q_OBJECT
public:
    explicit CKrMainWindowImpl(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CKrMainWindowImpl() override;

    QWidget* GetWidget() override { return this; }
    CKrStatusBar* GetStatusBar() override;
    QMdiArea* GetMdiArea() const override { return m_mdiArea; }
    // The window is ready: the drawing frames' last place comes back.
    void SetUIReady() override;
    bool IsUIReady() const override { return m_uiReady; }
    void SetBusy(bool busy) override { m_busy = busy; }
    bool IsBusy() const override { return m_busy; }
    const QStringList& GetDrawingsToOpen() const override { return m_drawingsToOpen; }
    CKrCommandWindow* GetCommandWindow() const override { return m_commandWindow; }
    QDockWidget* GetCommandWindowDock() const override;
    // The command window takes the display preferences again.
    void ApplyCommandWindowDisplaySettings() override;
    void HandleMessage(const QString& message, bool& result) override { handleMessage(message, result); }
    void SetStatusBarToggle(const QString& name, bool checked) override;
    bool IsStatusBarToggleChecked(const QString& name) const override;
    // The status bar's toggle slot of that button (what a click does).
    void SwitchDrawingAid(const QString& name, bool on) override;
    QString GetWindowTitle() const override { return windowTitle(); }
    CKrDocumentWindowManager* GetDocumentWindowManager() const override { return m_windowManager; }
    CKrToolBars* GetToolBars() const override;
    CKrMatrixToolbar* GetMatrixToolbar() const override;
    // The options toolbar shows the options of the prompt now waiting.
    void UpdateOptionsToolbar() override;
    // The options toolbar and its dock: the "OptionToolBar" dock, or the
    // floating "OptionsWidget" window (options toolbar mode 1; no dock
    // interface then). The tool matrix's "MatrixToolbarWindow" dock, null
    // without a matrix.
    CKrOptionToolBar* GetOptionToolBar() const;
    QWidget* GetOptionsDock() const { return m_optionsDock; }
    QWidget* GetOptionsWindow() const { return m_optionsWindow; }
    QWidget* GetToolMatrixDock() const { return m_matrixDock; }
    // Shows and raises the tool matrix's dock, or hides it; nothing without
    // a matrix.
    void ShowToolMatrix(bool show) override;

    // The named docks.
    QWidget* CreateDockWidget(QWidget* content, Qt::DockWidgetArea area, Qt::DockWidgetAreas allowedAreas,
                              const CKrString& title, const CKrString& name, int minimumWidth, int minimumHeight,
                              int maximumWidth, int maximumHeight, int initialWidth, int initialHeight,
                              bool visible, bool defaultVisible, bool persistent, const CKrString& iconFile,
                              const CKrString& description) override;
    bool RemoveDockWidget(QWidget* dock) override;
    // The docks of the kind this run uses among the window's descendants,
    // in Qt's recursive child order; built anew at every call.
    QList<CKrDockWidget*> GetDockWidgets() const;
    // The dock interface of a widget that is such a dock, else null.
    CKrDockWidgetImpl* GetDockWidgetOf(QWidget* widget) const;
    // The first dock that hosts the widget, else null.
    CKrDockWidgetImpl* FindDockWidgetByContent(QWidget* content) const;
    bool IsTopLevelWindowsMode() const;

public slots:
    void handleMessage(const QString& message, bool& result);
    // A drawing window became the active one of the area or of the frames:
    // its document becomes the active document.
    void OnActiveDocumentChanged(QWidget* window);
    // The entries of the window's context menu: the toolbars command, the
    // customization command (after two cancels), the two toolbar locks of
    // LOCKUI (only when a menu action invokes them) and the switch of the
    // user interface style for the next start.
    void OnToolBars();
    void OnCustomize();
    void OnLockDockingToolbar();
    void OnLockFloatingToolbar();
    void OnSwitchUserInterfaceStyle();
    // The application became active or inactive: the editor is told.
    void onApplicationStateChanged(Qt::ApplicationState state);
    // Gives this window the keyboard when no window of the program has it.
    void ReclaimKeyboard();
    // Floating docks that show but are not on the screen are shown again,
    // at most attempts times, kFloatingDockCheckMs apart.
    void ShowUnmappedFloatingDocks(int attempts);

public:
    // The window's context menu: its docks with check marks, one submenu of
    // toolbars per customization group, the toolbar locks and the toolbar
    // and customization entries; null while no drawing is open.
    QMenu* createPopupMenu() override;

signals:
    void needToShow();
    // The system goes to sleep (suspendOS) or woke up (resumeOS).
    void suspendOS();
    void resumeOS();

public:
    // Opens the drawings waiting in the pending list, one after another,
    // unless an open is in progress already.
    void OpenPendingFiles();
    // The ribbon's quick access bar keeps 100 pixels of the title area free
    // (of the ribbon's width while maximized or full screen, else of the new
    // size, less the application button and three caption buttons).
    void UpdateQuickAccessBarGeometry(const QSize& newSize) override;
    // The object name of a toolbar made at run time: the group's id (empty
    // without group), "_" and the item's UID.
    static CKrString GetToolBarObjectName(CKrUIGroup* group, CKrUIToolbarItem* item);
    // The last step of a reset of the user interface: the default
    // workspace again, the command window cleared.
    void ResetToDefaultWorkspace();
    // The system's sleep and wake-up as the window hears them (they
    // become suspendOS and resumeOS).
    KrWin::CKrPowerEvents* GetPowerEvents() const { return m_powerEvents; }
    // What a second start asks for a reset goes to this object.
    CKrDelayedUIResetter* GetDelayedUIResetter() const { return m_uiResetter.get(); }
    // The floor of the window's size while it is resized (640 x 480 at
    // the screen's scale).
    static QSize MinimumSizeFloor();

public:
    // The system preference TopLevelMode of the current profile (off
    // without one); read when the window is built and by the layout record.
    static bool TopLevelModePreference();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The window's own events (KrMainWindowEvents.cpp).
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // What the system variables and the customization read of the window,
    // registered while the window lives.
    class State : public CKrMainWindowState
    {
    public:
        explicit State(CKrMainWindowImpl* window) : m_window(window) {}
        QList<CKrDockWidget*> GetDockWidgets() const override { return m_window->GetDockWidgets(); }
        QObject* GetPropertiesWindow() const override { return m_window->m_propertiesWindow; }
        QObject* GetCommandWindow() const override;
        // The ribbon bar's system menu bar and quick access bar.
        bool HasRibbonMenuBarControls() const override;
        void SetSystemMenuBarVisible(bool visible) override;
        void SetMenuBarActionText(const QString& text) override;

    private:
        CKrMainWindowImpl* m_window;
    };

    // Event 1278: the drawings of the list, or the pending list while the
    // window is blocked or opening.
    void OpenDrawingList(const QStringList& paths);
    // Event 1293: the message in a box unless the program runs without one.
    void ShowInformation(const QString& message);
    bool IsAcceptableDrop(const QMimeData* mime) const;
    // Handles the window's own event types; false for the others.
    bool HandleWindowEvent(QEvent* event);
    // Pending drawings wait while a command runs; its end lets them open.
    void WatchCommandsForPendingFiles(bool watch);
    // Shows the docks that were asked to show before the window could show
    // them.
    void ShowWaitingDocks();

    QMdiArea* m_mdiArea = nullptr;
    CKrDocumentWindowManager* m_windowManager = nullptr; // a child of the window
    QWidget* m_commandDock = nullptr;
    CKrCommandWindow* m_commandWindow = nullptr;
    bool m_tearingDown = false;
    // The live classic toolbars; made with the window, gone before it.
    std::unique_ptr<CKrToolBarsImpl> m_toolBars;
    // The tool matrix; a child of the window.
    QPointer<CKrMatrixToolbarImpl> m_matrix;
    // Made by the constructor (KrMainWindowToolDocks.cpp): the options
    // toolbar in its dock or floating window, and the tool matrix's dock.
    void CreateOptionsAndMatrixDocks();
    QPointer<CKrOptionToolBar> m_optionToolBar;
    QPointer<QWidget> m_optionsDock;
    QPointer<QWidget> m_optionsWindow;
    QPointer<QWidget> m_matrixDock;
    QStringList m_drawingsToOpen;
    bool m_uiReady = false;
    bool m_busy = false;
    State m_state{this};
    // The window registered before this one (a window made while another
    // lives gives the registration back when it goes).
    CKrMainWindowState* m_previousState = nullptr;
    // The program's main frame before this window took the seat: it gets
    // the seat back when this window goes, if it still lives.
    QPointer<QObject> m_previousFrame;
    QList<QPointer<QWidget>> m_docksToShow;
    // A modal window of another window is open (WindowBlocked).
    bool m_windowBlocked = false;
    // The window that had the keyboard last (see ReclaimKeyboard).
    QPointer<QWindow> m_keyboardWindow;
    static constexpr int kFloatingDockCheckMs = 700;
    // The re-entrancy guard of the pending opens.
    bool m_openingPendingFiles = false;
    // The window's own minimum while the resize floor holds; 0 otherwise.
    int m_savedMinimumWidth = 0;
    int m_savedMinimumHeight = 0;
    bool m_adjustingMinimumSize = false;
    std::unique_ptr<CKrDelayedUIResetter> m_uiResetter;
    KrWin::CKrPowerEvents* m_powerEvents = nullptr;
    // Takes the print's GL context for an update request; false, with a
    // retry scheduled, while a paint runs or a print holds it.
    bool LockForUpdate(std::unique_lock<QMutex>& guard);
    bool m_updateRetryPending = false;
    // Hears the application's state and the system's power events.
    void ConnectSystemEvents();
    class PendingFilesWatcher;
    // Deletes where the watcher's class is known (KrMainWindowEvents.cpp).
    struct PendingFilesWatcherDeleter
    {
        void operator()(PendingFilesWatcher* watcher) const;
    };
    std::unique_ptr<PendingFilesWatcher, PendingFilesWatcherDeleter> m_pendingFilesWatcher;

public:
    // The frame's command window, properties and handle operations
    // (KrMainWindowFrame.cpp).
    QWidget* GetMenuBar() const override;
    quintptr GetWindowHandle() override;
    quintptr GetCommandLineHandle() override;
    quintptr GetWorkspaceHandle() override;
    quintptr GetCommandHistoryHandle() override;
    QWidget* GetCommandLine() const override;
    CKrString GetCommandLineText() const override;
    void PostTextToCommandLine(const CKrString& text) override;
    void ShowPropertiesWindow(bool show) override;
    void ShowCommandWindow(bool show) override;
    bool IsCommandLineFocused() const override;
    CKrString GetCommandWindowLineText() const override;
    bool IsSecondCommandWindowFocused() const override;
    void ClearCommandHistory() override;
    void ShowSecondCommandWindow(bool show) override;
    void SetWindowTitle(const QString& title) override { setWindowTitle(title); }
    QWidget* GetPropertiesWindow() const override;
    // The properties dock ("PropertyWindow").
    QWidget* GetPropertiesDock() const { return m_propertiesDock; }
    // The ribbon bar; null in the classic mode.
    QWidget* GetRibbonBar() const { return m_ribbonBar; }
    // Whether this run shows the ribbon: the resources offer it and bit
    // 0x40000000 of DEBUGMODE is clear.
    static bool IsRibbonUIOn();
    // Ctrl+9: shows the command window when it is closed, else closes it
    // (through the dock's close handling).
    void ToggleCommandWindow();

private:
    // Made by the constructor (KrMainWindowFrame.cpp): the style value, the
    // ribbon or classic menu bar, the properties window and its dock, the
    // command window's shortcut.
    void ApplyUserInterfaceStyle();
    void CreateMenuAndRibbonBars();
    void CreatePropertiesDock();
    void CreateCommandWindowShortcut();
    void RecordUserInterfaceStyle();
    QPointer<QWidget> m_propertiesWindow;
    QPointer<QWidget> m_propertiesDock;
    QPointer<QWidget> m_menuBar;
    QPointer<QWidget> m_ribbonBar;

public:
    // The command window's state, the active drawing's scroll bars and the
    // docks around UI objects (KrMainWindowUIDocks.cpp).
    int GetCommandWindowState(KrCommandWindowState& state) const override;
    QWidget* GetHorizontalScrollBar() const override;
    QWidget* GetVerticalScrollBar() const override;
    CKrUIDockWidget* CreateUIDockWidget(CKrUIObject* object, Qt::DockWidgetArea area,
                                        Qt::DockWidgetAreas allowedAreas, const CKrString& title,
                                        const CKrString& name, int minimumWidth, int minimumHeight, int maximumWidth,
                                        int maximumHeight, int initialWidth, int initialHeight, bool visible,
                                        bool defaultVisible, bool persistent, const CKrString& iconFile,
                                        const CKrString& description) override;
    void RemoveUIDockWidget(CKrUIObject* object) override;
    // The status bar: in the window, or (top-level mode) in the command
    // window's tool window.
    CKrStatusBarImpl* GetStatusBarImpl() const;

private:
    // Made by the constructor (KrMainWindowUIDocks.cpp): the status bar in
    // its place, the managers of the properties window's custom widgets and
    // of the current image transform (registered while the window lives).
    void CreateStatusBar();
    void RegisterCustomServices();
    void UnregisterCustomServices();
    QPointer<CKrStatusBarImpl> m_statusBar;
    std::unique_ptr<CKrCustomPropertiesWidgetManager> m_customPropertiesWidgets;
    std::unique_ptr<CKrCustomImageTransformHelper> m_imageTransformHelper;
    CKrCustomPropertiesWidgetManager* m_previousPropertiesWidgets = nullptr;
    CKrCustomImageTransformHelper* m_previousImageTransformHelper = nullptr;
public:
    // The clean-screen switch's flag (KrMainWindowFullScreenFlag.cpp).
    bool IsProcessingFullScreen() const override { return m_processingFullScreen; }
    void SetProcessingFullScreen(bool processing) override;
public slots:
    // Clears the flag (the switch's timer calls it).
    void EndProcessingFullScreen();

private:
    bool m_processingFullScreen = false;
};

// The classic menu bar: while the ribbon is on, a paint of a rectangle
// outside the bar paints nothing.
class CKrMenuBarImpl : public QMenuBar
{
    Q_OBJECT
public:
    explicit CKrMenuBarImpl(QWidget* parent) : QMenuBar(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};
