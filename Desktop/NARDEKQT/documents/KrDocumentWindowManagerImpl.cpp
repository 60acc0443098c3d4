/*
 * Places each drawing window either in the MDI workspace or in a frame of its own, and keeps the
 * record of which frame is active. In top-level mode the event filter sits on each frame: it turns
 * window activation into the subWindowActivated signal, close requests into a close of the drawing
 * window, and some keys into commands or main-window input. The active frame changes only through
 * ActivateDocumentWindow and RemoveDocumentWindow, so a listener to the signal has to call the
 * former for a switch to last. Frame size and position pass through the m_last members to the
 * profile and back.
 */
#include "KrDocumentWindowManagerImpl.h"
#include "KrCommandToken.h"
#include "KrDocumentWindowImpl.h"
#include "KrDocumentsSupport.h"
#include "KrSettings.h"
#include "KrUI.h"
#include "KrWorkspaceImpl.h"
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QScreen>
#include <cstdlib>

namespace {
const char* const kWindowGroup = "window";

// Null without system services, without a current profile or when the profile manager throws
// OdError; loading and saving then do nothing.
CKrSettings* windowSettings()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return nullptr;
    try {
        CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
        return profile ? &profile->GetSettings() : nullptr;
    } catch (const OdError&) {
        return nullptr;
    }
}

bool quiescentDocument(CKrDocument* document)
{
    CKrCommandContext* context = document ? document->GetCommandContext() : nullptr;
    return context && context->IsQuiescent();
}
} // namespace

CKrDocumentWindowManager* CKrDocumentWindowManagerImpl::Create(QMainWindow* mainWindow, bool topLevelMode)
{
    return new CKrDocumentWindowManagerImpl(mainWindow, topLevelMode);
}

CKrDocumentWindowManagerImpl::CKrDocumentWindowManagerImpl(QMainWindow* mainWindow, bool topLevelMode)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_topLevelMode(topLevelMode)
{
    // In top-level mode m_workspace stays null, and the other methods test for that.
    if (!m_topLevelMode) {
        m_workspace = new CKrWorkspaceImpl(mainWindow);
        mainWindow->setCentralWidget(m_workspace);
        connect(m_workspace, &QMdiArea::subWindowActivated, this,
                &CKrDocumentWindowManagerImpl::OnSubWindowActivated);
    }
}

CKrDocumentWindowManagerImpl::~CKrDocumentWindowManagerImpl()
{
    // Nothing is deleted here: the workspace and the frames are children of the main window, which
    // destroys them.
    m_workspace = nullptr;
    m_frames.clear();
    m_history.clear();
}

QList<QWidget*> CKrDocumentWindowManagerImpl::GetTopLevelWindows() const
{
    QList<QWidget*> windows;
    for (QMainWindow* frame : m_frames)
        windows << frame;
    return windows;
}

QMdiArea* CKrDocumentWindowManagerImpl::GetWorkspaceArea() const
{
    return m_workspace;
}

void CKrDocumentWindowManagerImpl::SetFullScreen(bool on)
{
    if (m_workspace)
        m_workspace->SetFullScreen(on);
}

QWidget* CKrDocumentWindowManagerImpl::GetDrawingTabControl() const
{
    return m_workspace ? m_workspace->GetDrawingTabCtrl() : nullptr;
}

QWidget* CKrDocumentWindowManagerImpl::AddDocumentWindow(QWidget* window)
{
    if (!window)
        return nullptr;
    QWidget* frame = nullptr;
    QRect area;
    if (m_topLevelMode) {
        auto* main = new QMainWindow(m_mainWindow);
        main->setCentralWidget(window);
        main->installEventFilter(this);
        // Qt then leaves this frame out when it decides whether the last window has closed and the
        // application should quit.
        main->setAttribute(Qt::WA_QuitOnClose, false);
        m_frames << main;
        if (CKrSystemServices* services = GetKrSystemServices())
            if (CKrUI* ui = services->GetUI())
                ui->CreateShortcuts(main);
        frame = main;
        if (QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
    } else {
        if (!m_workspace)
            return nullptr;
        frame = m_workspace->AddSubWindow(window);
        area = m_workspace->geometry();
    }
    const int width = area.width();
    const int height = area.height();
    int h = 2 * height / 3;
    // The window's margin to the area is 30 less across than down. An area of 1200 x 900 gives h =
    // 600 and w = 600 + 1200 - 900 + 30 = 930, so 270 stay free across and 300 down.
    int w = std::abs(h + width - height + 30);
    if (m_topLevelMode) {
        // The active frame's present size beats the remembered one, so a new frame matches what
        // the user sees now. While both values are still -1 the computed size stands.
        if (m_activeFrame) {
            m_lastWidth = m_activeFrame->width();
            m_lastHeight = m_activeFrame->height();
        }
        if (m_lastWidth >= 0 && m_lastHeight >= 0) {
            w = m_lastWidth;
            h = m_lastHeight;
        }
    }
    // Starts again at the corner before a window would reach the bottom edge. With height 900 and
    // h = 600 the offsets run from 0 to 240; at 270, 270 + 30 + 600 reaches 900 and the cascade
    // returns to 0.
    if (m_cascadeY + 30 + h >= height)
        m_cascadeX = m_cascadeY = 0;
    // The new frame is already in the list, so a size of 1 means it is the only one; it takes the
    // remembered position instead of the cascade's.
    if (m_topLevelMode && m_frames.size() == 1)
        frame->move(m_lastX, m_lastY);
    else
        frame->move(m_cascadeX, m_cascadeY);
    frame->resize(w, h);
    // No size is known from an active frame, an earlier one or the settings, so the frame starts
    // maximized.
    if (m_topLevelMode && (m_lastWidth < 0 || m_lastHeight < 0))
        frame->overrideWindowState(Qt::WindowMaximized);
    m_cascadeX += 30;
    m_cascadeY += 30;
    return frame;
}

void CKrDocumentWindowManagerImpl::RemoveDocumentWindow(QWidget* window)
{
    if (!window)
        return;
    if (!m_topLevelMode) {
        if (m_workspace)
            m_workspace->RemoveSubWindow(window);
        return;
    }
    auto* frame = qobject_cast<QMainWindow*>(window->parentWidget());
    // Taken out of the frame first, since deleting the frame would delete its children too. The
    // parent has to be read before this step.
    window->setParent(nullptr);
    if (!frame)
        return;
    m_frames.removeAll(frame);
    m_history.removeAll(frame);
    if (frame == m_activeFrame) {
        // Cleared before the next frame is activated, so that the filter sees that activation as a
        // switch, emits the signal and has no old frame to bring back.
        m_activeFrame = nullptr;
        if (!m_frames.isEmpty()) {
            // The end of the history is the frame activated most recently among those left.
            QMainWindow* next = m_history.isEmpty() ? m_frames.first() : m_history.last();
            next->activateWindow();
        }
    }
    // The last frame hands its geometry on to the next one opened and to SaveWindowSettings.
    if (m_frames.isEmpty()) {
        m_lastWidth = frame->width();
        m_lastHeight = frame->height();
        m_lastX = frame->x();
        m_lastY = frame->y();
    }
    // With the filter still in place and the frame still listed, close() would be caught and
    // passed to the central widget.
    frame->removeEventFilter(this);
    frame->close();
    frame->hide();
    frame->deleteLater();
}

void CKrDocumentWindowManagerImpl::ActivateDocumentWindow(QWidget* window)
{
    if (!window)
        return;
    if (!m_topLevelMode) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()); sub && m_workspace)
            m_workspace->setActiveSubWindow(sub);
        if (auto* drawing = qobject_cast<CKrDocumentWindowImpl*>(window))
            drawing->SetDeviceActive(true);
        return;
    }
    // A frame's drawing goes live as a sub-window's does (with a view that
    // the windows share, the view moves into this frame).
    if (auto* drawing = qobject_cast<CKrDocumentWindowImpl*>(window))
        drawing->SetDeviceActive(true);
    // Set before activateWindow(), so the filter finds the frame already active and lets its
    // WindowActivate event through.
    m_activeFrame = qobject_cast<QMainWindow*>(window->parentWidget());
    if (!m_activeFrame)
        return;
    m_activeFrame->activateWindow();
    m_lastWidth = m_activeFrame->width();
    m_lastHeight = m_activeFrame->height();
    // Moved to the end without a duplicate, which keeps the history in order of last use.
    m_history.removeAll(m_activeFrame);
    m_history << m_activeFrame;
}

QWidget* CKrDocumentWindowManagerImpl::GetActiveFrame() const
{
    if (m_topLevelMode)
        return m_activeFrame;
    return m_workspace ? m_workspace->activeSubWindow() : nullptr;
}

int CKrDocumentWindowManagerImpl::NextDocumentId(bool forward) const
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return 0;
    CKrDocumentManager& manager = services->GetDocumentManager();
    QList<int> ids;
    for (int i = 0; i < manager.GetDocumentCount(); ++i)
        if (CKrDocument* document = manager.GetDocument(i))
            ids << document->GetDocumentId();
    CKrDocument* active = manager.GetActiveDocument();
    const int at = active ? ids.indexOf(active->GetDocumentId()) : -1;
    if (ids.isEmpty())
        return 0;
    // Both directions wrap round. With ids 4, 7, 9, forward from 9 takes index 3 % 3 = 0 and gives
    // 4, and backward from 4 gives 9. Without an active document forward gives 0 and backward the
    // last id.
    if (forward)
        return at < 0 ? 0 : ids.at((at + 1) % ids.size());
    return at <= 0 ? ids.last() : ids.at(at - 1);
}

void CKrDocumentWindowManagerImpl::LoadWindowSettings()
{
    CKrSettings* settings = m_topLevelMode ? windowSettings() : nullptr;
    if (!settings)
        return;
    const CKrString group(kWindowGroup);
    auto load = [&](const char* key, int& member) {
        // A missing key leaves the member as it was, so a first run keeps the size -1 that makes
        // AddDocumentWindow maximize.
        if (settings->ContainsKey(group, CKrString(key)))
            member = settings->GetValue<int>(group, CKrString(key));
    };
    load("last_document_width", m_lastWidth);
    load("last_document_height", m_lastHeight);
    load("last_document_x", m_lastX);
    load("last_document_y", m_lastY);
}

void CKrDocumentWindowManagerImpl::SaveWindowSettings()
{
    CKrSettings* settings = m_topLevelMode ? windowSettings() : nullptr;
    if (!settings)
        return;
    const CKrString group(kWindowGroup);
    settings->SetVariant(group, CKrString("last_document_width"), m_lastWidth);
    settings->SetVariant(group, CKrString("last_document_height"), m_lastHeight);
    settings->SetVariant(group, CKrString("last_document_x"), m_lastX);
    settings->SetVariant(group, CKrString("last_document_y"), m_lastY);
}

void CKrDocumentWindowManagerImpl::OnSubWindowActivated(QMdiSubWindow* window)
{
    // Qt sends null when no sub-window is active any more; that is not passed on.
    if (window)
        emit subWindowActivated(window->widget());
}

bool CKrDocumentWindowManagerImpl::eventFilter(QObject* object, QEvent* event)
{
    auto* frame = qobject_cast<QMainWindow*>(object);
    if (!frame || !m_frames.contains(frame))
        return QObject::eventFilter(object, event);
    const QEvent::Type type = event->type();
    CKrDocument* active = KrDocumentsActive();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (active && (key->modifiers() & Qt::ControlModifier)) {
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                // The key is swallowed even when a command is running or on release; only the
                // posting waits for a quiescent document.
                if (type == QEvent::KeyPress && quiescentDocument(active)) {
                    KrPostOptions options;
                    options.cancelFirst = true;
                    options.flag8 = true;
                    // Qt usually reports Shift+Tab as Key_Backtab, so either sign means backward.
                    const bool forward = !(key->modifiers() & Qt::ShiftModifier) && key->key() != Qt::Key_Backtab;
                    KrPostCommandStrings(active,
                                         {QStringLiteral("_SETACTIVEDOCUMENT"), QStringLiteral("_NU"),
                                          QString::number(NextDocumentId(forward))},
                                         options);
                }
                event->accept();
                return true;
            }
            if (key->key() == Qt::Key_F4) {
                if (type == QEvent::KeyPress && quiescentDocument(active)) {
                    KrPostOptions options;
                    options.cancelFirst = true;
                    KrPostCommandStrings(active, {QStringLiteral("_CLOSE")}, options);
                }
                event->accept();
                return true;
            }
        }
        // Typing in a frame goes to the main window. The event is sent synchronously, so a copy on
        // the stack is enough, and returning true keeps the frame from handling the key as well.
        if (type == QEvent::KeyPress &&
            (!key->text().isEmpty() || key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                           ushort(key->count()));
            QCoreApplication::sendEvent(m_mainWindow, &copy);
            return true;
        }
        return QObject::eventFilter(object, event);
    }
    if (type == QEvent::WindowActivate && frame != m_activeFrame) {
        emit subWindowActivated(frame->centralWidget());
        event->ignore();
        // If the signal's listener has activated the new frame, m_activeFrame is that frame by
        // now; otherwise this brings the former one back to the front.
        if (m_activeFrame)
            m_activeFrame->activateWindow();
        return true;
    }
    if (type == QEvent::Close) {
        // The frame itself refuses to close; only the drawing window is asked, and the frame goes
        // when RemoveDocumentWindow is called.
        if (QWidget* central = frame->centralWidget())
            central->close();
        event->ignore();
        return true;
    }
    return QObject::eventFilter(object, event);
}
