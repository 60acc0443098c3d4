// The main window's events: drawings handed over by a second start or
// posted by other parts, the information box, the resize floor, closing,
// typed keys for the command line, and files dropped on the window.
#include "KrApplication.h"
#include "KrApplicationPeers.h"
#include "KrDesignResource.h"
#include "KrDocumentManagerLookup.h"
#include "KrCommandExpression.h"
#include "KrCommandLine.h"
#include "KrCommandWindow.h"
#include "KrCustomEvent.h"
#include "KrDelayedUIResetter.h"
#include "KrDocumentManager.h"
#include "KrEditor.h"
#include "KrEventHelperInfo.h"
#include "KrHostAppServices.h"
#include "KrActiveDocument.h"
#include "KrInterfaces.h"
#include "KrMainWindowImpl.h"
#include "KrVariableSources.h"
#include "KrMainWindowLayout.h"
#include "KrToolBarsImpl.h"
#include "KrLogger.h"
#include "KrMessageBox.h"
#include "KrOpenFilesEvent.h"
#include "KrProtocolHandler.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrStartupSwitches.h"
#include "KrStatusBar.h"
#include "KrTableEditor.h"
#include "KrSwitchesParser.h"
#include "KrSystemServices.h"
#include "KrTestUtils.h"
#include "KrUI.h"
#include "KrUIItems.h"
#include "KrUtils.h"
#include "KrRenderDeviceGL.h"
#include "KrWinPower.h"
#include "OdEditor.h"
#include "OdError.h"
#include "OdFileKind.h"
#include "OdRxDynamicLinker.h"
#include <QApplication>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <QStatusTipEvent>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {
// The key event being handed to the command line (it must not come back).
QKeyEvent* g_mwForwardedKey = nullptr;

QString mwSuffix(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// The legacy drawing format's extension without its dot, when enabled.
QString mwLegacySuffix()
{
    CKrResources* resources = GetKrResources();
    if (!resources || !resources->legacyFormatEnabled())
        return QString();
    return QString(resources->legacyFormatExtension()).mid(1).toLower();
}

// Files that run code when they are opened.
bool mwIsCodeFile(const QString& path)
{
    const QString suffix = mwSuffix(path);
    return suffix == QLatin1String("lsp") || suffix == QLatin1String("scr") || suffix == QLatin1String("mcr");
}

// Drawings, templates, standards and sheet sets: what may be opened for a
// second start.
bool mwIsDrawingFile(const QString& path)
{
    static const char* const kinds[] = {"dwg", "dxf", "dwt", "dws", "dst"};
    const QString suffix = mwSuffix(path);
    if (suffix.isEmpty())
        return false;
    for (const char* kind : kinds)
        if (suffix == QLatin1String(kind))
            return true;
    return suffix == mwLegacySuffix();
}

CKrDocumentManager* mwDocuments()
{
    return KrFindDocumentManager();
}

void mwOpenDocument(const QString& path)
{
    CKrDocumentManager* documents = mwDocuments();
    if (!documents)
        return;
    CKrOpenDocumentRequest request;
    request.flags = CKrOpenDocumentRequest::kOpen;
    request.documentNumber = -1;
    documents->OpenDocument(CKrString(path), nullptr, request, OdString());
}

// Ends the running command: the cancel code and the end marker.
void mwCancelCommand()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    OdResBufPtr cancel = OdResBuf::newRb(kRtCancel);
    cancel->setNext(OdResBuf::newRb(kRtNone));
    const CKrExpressionParserData data;
    services->SendCommandArgs(&data, cancel);
}

// A table edited in place in the active document ends first ("^C^C").
void mwEndTableEditing()
{
    CKrTableEditorManager* tables = GetKrTableEditorManager();
    CKrSystemServices* services = GetKrSystemServices();
    CKrDocument* active = ACTIVE_DOCUMENT();
    if (!tables || !services || !active || !tables->IsInTableEdit(active))
        return;
    OdResBufPtr cancel = OdResBuf::newRb(kRtCancel);
    cancel->setNext(OdResBuf::newRb(kRtCancel))->setNext(OdResBuf::newRb(kRtNone));
    const CKrExpressionParserData data;
    services->SendCommandArgs(&data, cancel);
}

// Code-bearing files run only from where the trusted-folder policy allows.
bool mwMayLoadCode(const QString& path)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrSecurity* security = services ? services->GetSecurity() : nullptr;
    return security && security->CanLoad(CKrString(path));
}

// needToShow reaches its receivers even while the window's signals are
// blocked.
void mwEmitUnblocked(CKrMainWindowImpl* window)
{
    const bool wasBlocked = window->blockSignals(false);
    emit window->needToShow();
    window->blockSignals(wasBlocked);
}
} // namespace

// Tells the window when a command ends, so that drawings handed over
// meanwhile open.
class CKrMainWindowImpl::PendingFilesWatcher : public OdEditorReactor
{
public:
    explicit PendingFilesWatcher(CKrMainWindowImpl* window) : m_window(window) {}
    void commandEnded(const OdString&) override { Post(); }
    void commandCancelled(const OdString&) override { Post(); }
    void commandFailed(const OdString&) override { Post(); }
    // Owned by the window; the editor's references do not own it.
    void addRef() override {}
    void release() override {}

private:
    void Post()
    {
        if (!m_window->m_drawingsToOpen.isEmpty())
            QCoreApplication::postEvent(m_window, new QEvent(QEvent::Type(kEvtOpenHandedOver)));
    }
    CKrMainWindowImpl* m_window;
};

void CKrMainWindowImpl::PendingFilesWatcherDeleter::operator()(PendingFilesWatcher* watcher) const
{
    delete watcher;
}

void CKrMainWindowImpl::WatchCommandsForPendingFiles(bool watch)
{
    OdEditorPtr editor = odedEditor();
    if (watch && !m_pendingFilesWatcher) {
        m_pendingFilesWatcher.reset(new PendingFilesWatcher(this));
        if (editor)
            editor->addReactor(m_pendingFilesWatcher.get());
    } else if (!watch && m_pendingFilesWatcher) {
        if (editor)
            editor->removeReactor(m_pendingFilesWatcher.get());
        m_pendingFilesWatcher.reset();
    }
}

QSize CKrMainWindowImpl::MinimumSizeFloor()
{
    static const QSize floor(CKrUtils::dpiScaled(640), CKrUtils::dpiScaled(480));
    return floor;
}

// ---------------------------------------------------------------------------
// The second start

void CKrMainWindowImpl::handleMessage(const QString& message, bool& result)
{
    result = false;
    // "arg0" "arg1" ...: the first and the last quote go, the rest splits
    // at quote-blank-quote. Blanks after the closing quote would stay on the
    // last argument and hide a switch given last.
    QString text = message;
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    const int first = text.indexOf(QLatin1Char('"'));
    if (first >= 0)
        text.remove(first, 1);
    const int last = text.lastIndexOf(QLatin1Char('"'));
    if (last >= 0)
        text.remove(last, 1);
    const std::unique_ptr<CKrStartupSwitches> switches = KrParseStartupSwitches(text.split(QStringLiteral("\" \"")));
    const QStringList named = switches->GetDrawingFiles();
    if (!named.isEmpty() && !named.first().isEmpty()) {
        // Another program's start may hand over drawings, never files that
        // run code or anything else.
        QStringList drawings;
        for (const QString& path : named)
            if (mwIsDrawingFile(path))
                drawings << path;
        if (drawings.isEmpty())
            return;
        if (!m_openingPendingFiles)
            mwCancelCommand();
        m_drawingsToOpen << drawings;
        QCoreApplication::postEvent(this, new QEvent(QEvent::Type(kEvtOpenHandedOver)));
        result = true;
        mwEmitUnblocked(this);
        return;
    }
    const auto handOverLink = [this, &result](CKrProtocolHandler* handler, const CKrString& url, int event) {
        if (!handler)
            return;
        mwCancelCommand();
        handler->Open(url);
        if (QCoreApplication* app = QCoreApplication::instance())
            QCoreApplication::postEvent(app, new CKrCustomEvent(event, ACTIVE_DOCUMENT()));
        result = true;
        mwEmitUnblocked(this);
    };
    if (!switches->GetUrl().isEmpty()) {
        handOverLink(GetKrCloudStorageProtocolHandler(), switches->GetUrl(), kEvtCloudRequest);
        return;
    }
    if (!switches->GetBimUrl().isEmpty()) {
        handOverLink(GetKrBIMProtocolHandler(), switches->GetBimUrl(), kEvtBimRequest);
        return;
    }
    if (message == QLatin1String("ResetAppUi") && m_uiResetter) {
        m_uiResetter->RequestReset(this);
        result = true;
    }
}

// ---------------------------------------------------------------------------
// The system's events

namespace {
// The program's editor, which tells its reactors of the main frame's
// events; null while the kit's own editor stands there.
// The pause before an update request that had to wait comes again.
constexpr int kUpdateRetryMs = 50;

CKrEditor* mwEditor()
{
    return dynamic_cast<CKrEditor*>(odedEditor().get());
}
} // namespace

void CKrMainWindowImpl::ConnectSystemEvents()
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, &CKrMainWindowImpl::onApplicationStateChanged);
        // Keys follow the user: when the window that had the keyboard
        // closed or hid (a dialog, a drawing's window) and no other window
        // of the program took it, this window takes it back. Without a
        // window manager nobody else would, and keys would go nowhere until
        // a click. A window left for another program's keeps its state.
        connect(app, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
            const QPointer<QWindow> previous = m_keyboardWindow;
            m_keyboardWindow = now;
            if (!now && (!previous || !previous->isVisible()))
                QTimer::singleShot(0, this, &CKrMainWindowImpl::ReclaimKeyboard);
        });
    }
    // The power broadcast: logind on the system bus.
    m_powerEvents = new KrWin::CKrPowerEvents(this);
    connect(m_powerEvents, &KrWin::CKrPowerEvents::suspending, this, &CKrMainWindowImpl::suspendOS);
    connect(m_powerEvents, &KrWin::CKrPowerEvents::resumed, this, &CKrMainWindowImpl::resumeOS);
    m_powerEvents->Listen(QDBusConnection::systemBus());
}

bool CKrMainWindowImpl::LockForUpdate(std::unique_lock<QMutex>& guard)
{
    // A render base that draws without the prints' GL context never waits.
    if (const CViReveroVaroGate* gate = GetViReveroVaroGate())
        if (gate->DrawsWithoutPrintContext())
            return true;
    if (!CKrEventHelperInfo::Get().IsPaintEvent()) {
        std::unique_lock<QMutex> lock(CKrGLPrintContext::m_angleMutex, std::try_to_lock);
        if (lock.owns_lock()) {
            guard = std::move(lock);
            return true;
        }
    }
    // Come back after a pause instead of spinning through the event queue
    // for the whole print; one retry at a time.
    if (!m_updateRetryPending) {
        m_updateRetryPending = true;
        QTimer::singleShot(kUpdateRetryMs, this, [this] {
            m_updateRetryPending = false;
            QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest));
        });
    }
    return false;
}

void CKrMainWindowImpl::ReclaimKeyboard()
{
    QWindow* focus = QGuiApplication::focusWindow();
    if (isVisible() && !isMinimized() && !m_windowBlocked && (!focus || focus == windowHandle()))
        activateWindow();
}

void CKrMainWindowImpl::onApplicationStateChanged(Qt::ApplicationState state)
{
    CKrEditor* editor = mwEditor();
    if (!editor)
        return;
    if (state == Qt::ApplicationActive)
        editor->fire_appActivated();
    else if (state == Qt::ApplicationInactive)
        editor->fire_appDeactivated();
}

void CKrMainWindowImpl::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (CKrEditor* editor = mwEditor())
        editor->fire_mainFrameMovedOrResized(this, true);
}

// ---------------------------------------------------------------------------
// The window's own event types

bool CKrMainWindowImpl::HandleWindowEvent(QEvent* event)
{
    switch (int(event->type())) {
    case QEvent::WindowBlocked:
        m_windowBlocked = true;
        if (CKrEditor* editor = mwEditor())
            editor->fire_beginModalState();
        return false;
    case QEvent::WindowUnblocked:
        m_windowBlocked = false;
        if (CKrEditor* editor = mwEditor())
            editor->fire_endModalState();
        QCoreApplication::postEvent(this, new QEvent(QEvent::Type(kEvtOpenHandedOver)));
        // The dialog that blocked is gone: the keyboard comes back to this
        // window (without a window manager nobody else gives it back, and
        // keys would go nowhere until a click).
        QTimer::singleShot(0, this, [this] {
            QWidget* active = QApplication::activeWindow();
            if (!active || !active->isVisible() || active == this)
                ReclaimKeyboard();
        });
        return false;
    case QEvent::WindowStateChange:
        if (CKrEditor* editor = mwEditor())
            editor->fire_windowStateChanged(1, int(windowState()));
        return false;
    case QEvent::StatusTip:
        // A hovered action's help goes to the status text at the bar's
        // left; the drafting toggles beside it stay where they are (Qt's
        // own handling would show it as a message that hides them).
        if (m_statusBar)
            m_statusBar->SetText(CKrString(static_cast<QStatusTipEvent*>(event)->tip()), true);
        else
            event->ignore();
        return true;
    case CKrOpenFilesEvent::kType:
        if (auto* open = dynamic_cast<CKrOpenFilesEvent*>(event))
            OpenDrawingList(open->GetPaths());
        return true;
    case kEvtInformation:
        if (auto* custom = dynamic_cast<CKrCustomEvent*>(event)) {
            std::unique_ptr<QString> text(static_cast<QString*>(custom->GetPayload()));
            custom->SetPayload(nullptr);
            if (text)
                ShowInformation(*text);
        }
        return true;
    case kEvtOpenHandedOver: {
        CKrDocumentManager* documents = mwDocuments();
        CKrDocument* active = documents ? documents->GetActiveDocument() : nullptr;
        if (!active || !active->IsCommandActive())
            OpenPendingFiles();
        return true;
    }
    default:
        return false;
    }
}

void CKrMainWindowImpl::OpenDrawingList(const QStringList& paths)
{
    CKrSystemServices* services = GetKrSystemServices();
    for (const QString& path : paths) {
        if (m_windowBlocked || m_openingPendingFiles) {
            m_drawingsToOpen << path;
            continue;
        }
        if (!services)
            continue;
        // An empty path opens with no name: the drawing's initialisation
        // then asks which drawing to open.
        const QString found = path.isEmpty() ? path : QString(services->FindFile(CKrString(path)));
        if (found.isEmpty() && !path.isEmpty()) {
            // A named pipe, a device or a socket (a second start's argument,
            // a drop) is refused as what it is, and never read.
            const QString special = odNotRegularFileText(path);
            if (!special.isEmpty())
                KR_LOG("vc-system-logfile", "vc_system_logfile.log", "OpenDrawingList", 0x21, 1,
                       QStringLiteral("Drawing refused: %1").arg(special));
            services->ShowAlert(
                CKrString(special.isEmpty()
                              ? QCoreApplication::translate("CKrStartupSwitches", "Cannot find drawing %1.").arg(path)
                              : QCoreApplication::translate("CKrStartupSwitches", "Cannot open drawing %1.").arg(path) +
                                    QLatin1Char('\n') + special),
                CKrString(QCoreApplication::translate("CKrStartupSwitches", "Error")), 0);
            continue;
        }
        // Files that run code are opened from a user's drop only.
        if (mwIsCodeFile(found))
            continue;
        // A sheet set goes to the sheet-set manager while its module is
        // loaded (nothing opens without its interface).
        if (mwSuffix(found) == QLatin1String("dst") &&
            odrxDynamicLinker()->isModuleLoaded(OdString(QStringLiteral("KrSheetGroupManager")))) {
            if (CKrSheetSetInterface* sheetSets = GetKrSheetSetInterface())
                sheetSets->Open(CKrString(found), true);
            continue;
        }
        mwEndTableEditing();
        const bool wasOpening = m_openingPendingFiles;
        m_openingPendingFiles = true;
        try {
            mwOpenDocument(found);
        } catch (...) {
            m_openingPendingFiles = wasOpening;
            throw;
        }
        m_openingPendingFiles = wasOpening;
        if (!m_drawingsToOpen.isEmpty())
            QCoreApplication::postEvent(this, new QEvent(QEvent::Type(kEvtOpenHandedOver)));
    }
}

void CKrMainWindowImpl::OpenPendingFiles()
{
    if (m_openingPendingFiles)
        return;
    m_openingPendingFiles = true;
    struct Restore
    {
        bool& flag;
        ~Restore() { flag = false; }
    } restore{m_openingPendingFiles};
    CKrDocumentManager* documents = mwDocuments();
    while (!m_drawingsToOpen.isEmpty()) {
        const QString path = m_drawingsToOpen.takeFirst();
        if (!documents || path.isEmpty() || mwIsCodeFile(path))
            continue;
        // A drawing that is open already is shown, not read a second time.
        if (CKrDocument* open = documents->FindDocumentByPath(CKrString(path)))
            documents->ActivateDocument(open);
        else
            mwOpenDocument(path);
    }
}

void CKrMainWindowImpl::ShowInformation(const QString& message)
{
    CKrApplication* app = GetKrApplication();
    if (app && (app->IsEmbedding() || app->GetStartupSwitches().IsHeadless()))
        return;
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    const QString title = host ? QString(host->product()) : windowTitle();
    CKrMessageBox::information(this, title, message, QMessageBox::Ok);
}

// ---------------------------------------------------------------------------
// Qt's events

void CKrMainWindowImpl::closeEvent(QCloseEvent* event)
{
    // The window never closes by itself: the application's exit request
    // asks about the drawings first.
    event->ignore();
    if (CKrSystemServices* services = GetKrSystemServices())
        services->SetUserBreak(true);
    QCoreApplication::postEvent(this, new CKrCustomEvent(kEvtExit, ACTIVE_DOCUMENT()));
}

void CKrMainWindowImpl::changeEvent(QEvent* event)
{
    // Maximized or full screen switched on or off (not coming back from
    // the task bar): the shown toolbars take their places again in the
    // window's new frame.
    if (event->type() == QEvent::WindowStateChange && m_toolBars) {
        const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        const Qt::WindowStates changed = (before ^ windowState()) & (Qt::WindowMaximized | Qt::WindowFullScreen);
        if (!(before & Qt::WindowMinimized) && changed)
            m_toolBars->ReplaceWorkspaceToolBars();
    }
    // Every change (fonts, palettes, styles, language, enabled state)
    // reaches the base handling.
    QMainWindow::changeEvent(event);
}

void CKrMainWindowImpl::keyPressEvent(QKeyEvent* event)
{
    QMainWindow::keyPressEvent(event);
    const bool arrow = event->key() >= Qt::Key_Left && event->key() <= Qt::Key_Down;
    if (event->isAccepted() || (event->text().isEmpty() && !arrow))
        return;
    CKrCommandLine* line = m_commandWindow ? m_commandWindow->GetCommandLine() : nullptr;
    if (!line || !line->isEnabled())
        return;
    // With the ribbon off, a focused menu bar that underlines its
    // shortcuts keeps the key.
    auto* bar = qobject_cast<QMenuBar*>(menuWidget());
    if (KrReadVariableNumber("RIBBONSTATE") == 0 && bar && bar->hasFocus() &&
        style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, bar))
        return;
    if (CKrTestUtils::IsGUIEnabled())
        line->setFocus();
    if (g_mwForwardedKey == event)
        return;
    QKeyEvent* previous = g_mwForwardedKey;
    g_mwForwardedKey = event;
    try {
        QCoreApplication::sendEvent(line, event);
    } catch (const OdError&) {
        // A failure of the typed input's processing stays with it: it
        // cannot travel through Qt's event dispatch.
    }
    g_mwForwardedKey = previous;
}

void CKrMainWindowImpl::resizeEvent(QResizeEvent* event)
{
    const QSize floor = MinimumSizeFloor();
    const QSize size = event->size();
    if (!m_adjustingMinimumSize) {
        m_adjustingMinimumSize = true;
        if (size.width() < floor.width() || size.height() < floor.height()) {
            if (minimumSize() != floor) {
                m_savedMinimumWidth = minimumWidth();
                m_savedMinimumHeight = minimumHeight();
                setMinimumSize(floor);
            }
        } else if (size.width() > floor.width() && size.height() > floor.height() &&
                   (minimumWidth() != m_savedMinimumWidth || minimumHeight() != m_savedMinimumHeight)) {
            setMinimumSize(m_savedMinimumWidth, m_savedMinimumHeight);
            m_savedMinimumWidth = 0;
            m_savedMinimumHeight = 0;
            update();
        }
        m_adjustingMinimumSize = false;
    }
    QMainWindow::resizeEvent(event);
    UpdateQuickAccessBarGeometry(event->size());
    if (CKrEditor* editor = mwEditor())
        editor->fire_mainFrameMovedOrResized(this, false);
}

// ---------------------------------------------------------------------------
// Drag and drop

namespace {
// What a drop on the window opens: drawings, standards, the legacy format,
// and scripts and LISP files.
bool mwIsDroppable(const QString& path)
{
    const QString suffix = mwSuffix(path);
    if (suffix.isEmpty())
        return false;
    static const char* const kinds[] = {"dwg", "dxf", "lsp", "scr", "mcr", "dws"};
    for (const char* kind : kinds)
        if (suffix == QLatin1String(kind))
            return true;
    return suffix == mwLegacySuffix();
}
} // namespace

bool CKrMainWindowImpl::IsAcceptableDrop(const QMimeData* mime) const
{
    CKrDocumentManager* documents = mwDocuments();
    CKrDocument* active = documents ? documents->GetActiveDocument() : nullptr;
    if (active && active->IsCommandActive())
        return false;
    if (!mime)
        return false;
    for (const QUrl& url : mime->urls()) {
        const QString path = url.toLocalFile();
        if (!path.isEmpty() && QFileInfo(path).isFile() && mwIsDroppable(path))
            return true;
    }
    return false;
}

void CKrMainWindowImpl::dragEnterEvent(QDragEnterEvent* event)
{
    CKrAPIHelper* helper = GetKrAPIHelper();
    if (CKrDragDropHandler* handler = helper ? helper->GetDragDropHandler() : nullptr) {
        handler->dragEnterEvent(event);
        return;
    }
    if (IsAcceptableDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CKrMainWindowImpl::dragMoveEvent(QDragMoveEvent* event)
{
    CKrAPIHelper* helper = GetKrAPIHelper();
    if (CKrDragDropHandler* handler = helper ? helper->GetDragDropHandler() : nullptr) {
        handler->dragMoveEvent(event);
        return;
    }
    if (IsAcceptableDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CKrMainWindowImpl::dragLeaveEvent(QDragLeaveEvent* event)
{
    CKrAPIHelper* helper = GetKrAPIHelper();
    if (CKrDragDropHandler* handler = helper ? helper->GetDragDropHandler() : nullptr) {
        handler->dragLeaveEvent(event);
        return;
    }
    event->accept();
}

void CKrMainWindowImpl::dropEvent(QDropEvent* event)
{
    CKrAPIHelper* helper = GetKrAPIHelper();
    if (CKrDragDropHandler* handler = helper ? helper->GetDragDropHandler() : nullptr) {
        handler->dropEvent(event);
        return;
    }
    const QMimeData* mime = event->mimeData();
    if (!mime)
        return;
    // Geometry dragged between drawings is the drawing window's business.
    if (mime->hasText() && mime->text().compare(QLatin1String("._DROPGEOMETRY"), Qt::CaseInsensitive) == 0) {
        event->ignore();
        return;
    }
    // A drop on a drawing window that shows a document is the drawing's.
    bool onDrawing = false;
    CKrDocumentManager* documents = mwDocuments();
    if (documents)
        for (QWidget* widget = childAt(event->pos()); widget && widget != this; widget = widget->parentWidget())
            for (int i = 0; i < documents->GetDocumentCount() && !onDrawing; ++i)
                if (CKrDocument* document = documents->GetDocument(i); document && document->GetDocumentWidget() == widget)
                    onDrawing = true;
    if (!onDrawing) {
        const bool designResourceData = HasDesignResourceData(mime);
        const bool designResourceFile = mime->hasFormat(QString::fromLatin1(kKrDesignResourceFileFormat));
        for (const QUrl& url : mime->urls()) {
            const QString path = url.toLocalFile();
            // Only what the drag offered is opened (a text file dropped
            // with a drawing stays out).
            if (path.isEmpty() || !mwIsDroppable(path))
                continue;
            // Design resource data opens only when it comes as a file.
            if (designResourceData && !designResourceFile)
                continue;
            if (mwIsCodeFile(path) && !mwMayLoadCode(path))
                continue;
            mwOpenDocument(path);
        }
    }
    event->acceptProposedAction();
}
