/*
 * Splits keyboard input between the history pane and the command line. A key press enters event(),
 * which lets QTextEdit dispatch it to keyPressEvent; a key ignored there comes back unaccepted and
 * is handed to the command line. The accepted state of the event is therefore the signal between
 * the two methods. Without a command line set, such a key stays ignored.
 */
#include "KrOutputWindow.h"
#include "KrCommandLine.h"
#include "KrCommandWindow.h"
#include "KrTestUtils.h"
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>

CKrOutputWindow::CKrOutputWindow(QWidget* parent) : QTextEdit(parent)
{
    setUndoRedoEnabled(false);
    setTabStopDistance(20);
}

int CKrOutputWindow::VisibleLineCount() const
{
    const int spacing = fontMetrics().lineSpacing();
    // The division drops a partial line: height 100 with spacing 16 gives 6.
    return spacing > 0 ? height() / spacing : 0;
}

void CKrOutputWindow::ScrollToEnd()
{
    QScrollBar* bar = verticalScrollBar();
    if (bar && bar->isVisible())
        bar->setValue(bar->maximum());
}

namespace {
bool outputIsNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

bool outputClipboardHasPlainText()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText() && !data->text().isEmpty() && !data->hasUrls();
}
} // namespace

void CKrOutputWindow::keyPressEvent(QKeyEvent* event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    // Ctrl+V counts as typing, while other Ctrl combinations, such as Ctrl+C, and the navigation
    // keys stay with the pane.
    if ((!control || event->key() == Qt::Key_V) && !outputIsNavigationKey(event->key())) {
        // Typing goes to the command line, with the focus.
        if (m_commandLine && CKrTestUtils::IsGUIEnabled())
            m_commandLine->setFocus(Qt::OtherFocusReason);
        event->ignore();
        return;
    }
    QTextEdit::keyPressEvent(event);
    // QTextEdit may ignore a key it has no use for; accepting it here keeps event() from
    // forwarding it.
    event->accept();
}

bool CKrOutputWindow::event(QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::MouseFocusReason || reason == Qt::ActiveWindowFocusReason)
            KrDynamicInputFocusFromOutside(dynamic_cast<CKrCommandWindow*>(parentWidget()));
    }
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) ||
            (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_Insert)) {
            // Accepting a ShortcutOverride makes Qt deliver the combination as a key press instead
            // of triggering a matching shortcut.
            event->accept();
            return true;
        }
        if (key->matches(QKeySequence::Paste)) {
            if (outputClipboardHasPlainText()) {
                event->accept();
                return true;
            }
            // With no plain text, or with URLs on the clipboard, paste is left to the
            // application's shortcuts.
            event->ignore();
            return false;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const bool handled = QTextEdit::event(event);
        if (!event->isAccepted() && m_commandLine) {
            // What the pane leaves goes to the command line.
            event->accept();
            return m_commandLine->HandleForwardedKey(static_cast<QKeyEvent*>(event));
        }
        return handled;
    }
    return QTextEdit::event(event);
}

void CKrOutputWindow::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    // A new height changes the scroll range, so the end is sought after the base class has laid
    // out the text.
    ScrollToEnd();
}
