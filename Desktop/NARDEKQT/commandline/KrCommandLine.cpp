#include "KrCommandLine.h"
#include "KrCommandLineScriptHandler.h"
#include "KrCommandNameList.h"
#include "KrCommandWindow.h"
#include "KrCommandToken.h"
#include "KrCommandsHistory.h"
#include "KrHostAppServices.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUtils.h"
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <exception>

namespace {
bool lineClipboardHasUrls()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasUrls();
}

bool lineInputHistoryAllowed()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return true;
    try {
        CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
        CKrPreferencesInputHistory* history = profile ? profile->GetPreferences().GetInputHistory() : nullptr;
        return !history || history->GetEnabled();
    } catch (const std::exception&) {
        return true; // no preferences: allowed
    }
}

QString lineValueText(const OdResBufPtr& value, CKrDocument* document)
{
    if (!value)
        return QString();
    (void)document;
    return KrShownValueText(*value);
}
} // namespace

CKrCommandLine::CKrCommandLine(CKrCommandWindow* window, QWidget* parent) : QTextEdit(parent), m_window(window)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUndoRedoEnabled(false);
    setAcceptRichText(false);
    document()->setUndoRedoEnabled(false);
    verticalScrollBar()->blockSignals(true);
    // The document's margin becomes the viewport's side margins.
    const int margin = int(document()->documentMargin());
    document()->setDocumentMargin(0);
    setViewportMargins(margin, 0, margin, 0);
    // TODO(input): the command base library's autocomplete list; the line
    // completes with Tab meanwhile.
}

CKrCommandLine::~CKrCommandLine()
{
    // The second window's line shares the main line's text, which stays.
    if (m_secondWindowLine)
        setDocument(nullptr);
}

CKrPromptState* CKrCommandLine::ActiveState() const
{
    return m_window->GetActivePromptState();
}

CKrString CKrCommandLine::GetInputText()
{
    CKrPromptState* state = ActiveState();
    if (!state)
        return CKrString();
    if (!m_inputCacheValid) {
        state->input.clear();
        state->completion.clear();
        QTextCursor cursor(document());
        const int end = std::min(m_inputEnd, document()->characterCount() - 1);
        const int start = std::min(m_inputStart, end);
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        QString text = cursor.selectedText();
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        state->input = CKrString(text);
        m_inputCacheValid = true;
    }
    return state->ShownInput();
}

void CKrCommandLine::UpdateInputSpan()
{
    m_inputCacheValid = false;
    const int count = document()->characterCount();
    m_inputEnd += count - m_lastCharacterCount;
    m_lastCharacterCount = count;
}

void CKrCommandLine::SetInputText(const CKrString& text, bool blockSignals)
{
    CKrPromptState* state = ActiveState();
    if (!state)
        return;
    state->input = text;
    const bool deferred = state->outputDeferred;
    state->outputDeferred = false;
    m_programmaticChange = true;
    RefreshPromptLine(blockSignals);
    m_programmaticChange = false;
    state->outputDeferred = deferred;
}

void CKrCommandLine::SetCompletion(const CKrString& text)
{
    if (CKrPromptState* state = ActiveState())
        state->completion = text;
}

void CKrCommandLine::RefreshPromptLine(bool blockSignals)
{
    CKrPromptState* state = ActiveState();
    if (!state)
        return;
    if (state->outputDeferred) {
        m_window->InvalidatePrompt();
        m_inputCacheValid = true;
        return;
    }
    QTextDocument* text = document();
    // The line is rebuilt whole before anyone is told of its new input.
    const bool wasBlocked = text->blockSignals(true);
    text->clear();
    if (!state->promptHtml.isEmpty())
        text->setHtml(KrCommandLinePreservingHtml(state->promptHtml));
    QTextCursor cursor(text);
    cursor.movePosition(QTextCursor::End);
    // Typed text is plain, whatever the prompt's last format.
    cursor.setCharFormat(QTextCharFormat());
    cursor.insertText(state->committed);
    m_inputStart = cursor.position();
    cursor.insertText(state->input);
    m_inputEnd = cursor.position();
    if (!state->tailHtml.isEmpty())
        cursor.insertHtml(KrCommandLinePreservingHtml(state->tailHtml));
    if (!m_secondWindowLine)
        if (CKrCommandWindow* second = m_window->GetSecondWindow())
            second->GetCommandLine()->SetInputStart(m_inputStart);
    m_inputCacheValid = true;
    m_lastCharacterCount = text->characterCount();
    QTextCursor shown(text);
    shown.setPosition(std::min(m_inputEnd, text->characterCount() - 1));
    setTextCursor(shown);
    setCurrentCharFormat(QTextCharFormat());
    ensureCursorVisible();
    text->blockSignals(wasBlocked);
    // Unblocked, the new input is handed on as typing is.
    if (!blockSignals && !wasBlocked && !state->input.isEmpty())
        m_window->OnInputChanged();
}

int CKrCommandLine::GetContentHeight() const
{
    return int(document()->documentLayout()->documentSize().height());
}

CKrString CKrCommandLine::CommitPromptInput(CKrPromptState& state)
{
    if (state.completion.isEmpty()) {
        state.committed = state.input;
    } else {
        state.committed += state.completion;
        state.completion.clear();
    }
    state.input.clear();
    return state.committed;
}

void CKrCommandLine::InsertPlainText(const QString& text)
{
    QTextCursor cursor = textCursor();
    if (cursor.position() < m_inputStart)
        cursor.setPosition(m_inputEnd);
    cursor.setCharFormat(QTextCharFormat());
    setTextCursor(cursor);
    // The text change submits what ends with a line feed.
    insertPlainText(text);
}

bool CKrCommandLine::HandleForwardedKey(QKeyEvent* event)
{
    keyPressEvent(event);
    return event->isAccepted();
}

void CKrCommandLine::BrowseHistory(bool up)
{
    CKrDocument* document = m_window->MainWindow()->GetDocument();
    CKrCommandsHistory* history = document ? document->GetCommandsHistory() : nullptr;
    if (!history || !lineInputHistoryAllowed())
        return;
    const OdResBufPtr value = up ? history->GetPreviousValue(true) : history->GetNextValue(true);
    // TODO(input): with the dynamic-input tracker, the value switches it to
    // keyword input (or Down back to pointer input) in place of the line.
    SetInputText(CKrString(lineValueText(value, document)), true);
}

void CKrCommandLine::keyPressEvent(QKeyEvent* event)
{
    // TODO(input): the input point manager and the dynamic-input tracker see
    // the key first (UpdateTrackers, GetSkipKeyboardInput).
    CKrDocument* document = m_window->MainWindow()->GetDocument();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    QTextCursor cursor = textCursor();
    const int position = cursor.position();
    switch (event->key()) {
    case Qt::Key_Space:
        if (modifiers != Qt::NoModifier)
            break;
        if (!GetInputText().isEmpty() || (QApplication::mouseButtons() & Qt::LeftButton))
            QTextEdit::keyPressEvent(event);
        else
            m_window->SubmitInput(CKrString(QStringLiteral("\n")));
        break;
    case Qt::Key_Backtab:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        break;
    case Qt::Key_Escape:
        if (document)
            if (CKrSystemServices* services = GetKrSystemServices()) {
                const CKrCommandContext* context = document->GetCommandContext();
                // TODO(input): the main tracker's Escape step, which the input
                // point manager reaches first, replaces this: with no command
                // running, the cancel is told on the command line.
                if (!context || context->IsEmpty())
                    services->WriteToCommandLine(
                        CKrUtils::quoteString(
                            CKrString(QCoreApplication::translate("CKrMainTracker", "Cancel")), true),
                        nullptr);
                services->SendCommandArgs(nullptr, OdResBuf::newRb(kRtCancel));
            }
        break;
    case Qt::Key_Tab: {
        CKrCommandNameList& names = CKrCommandNameList::Instance();
        if (!names.IsLoaded())
            names.Load();
        const CKrString completion = names.NextCompletion(CKrString(QString(GetInputText()).toUpper()));
        if (!completion.isEmpty())
            SetInputText(completion, false);
        break;
    }
    case Qt::Key_Backspace: {
        if (position > m_inputStart || cursor.hasSelection()) {
            if (cursor.selectionStart() >= m_inputStart)
                QTextEdit::keyPressEvent(event);
            break;
        }
        CKrPromptState* state = ActiveState();
        CKrString* buffer = document ? document->GetInputBuffer() : nullptr;
        if (position == m_inputStart && state && buffer && !buffer->isEmpty() && !state->committed.isEmpty()) {
            // A macro's unfinished text is taken back one character at a time.
            state->committed.chop(1);
            buffer->chop(1);
            --m_inputStart;
            const bool blocked = this->document()->blockSignals(true);
            cursor.deletePreviousChar();
            this->document()->blockSignals(blocked);
            m_lastCharacterCount = this->document()->characterCount();
            --m_inputEnd;
        }
        break;
    }
    case Qt::Key_Enter:
    case Qt::Key_Return: {
        // TODO(actions): the typed line is recorded for the usage data (origin 0).
        const QString text = QString(GetInputText()) + QLatin1Char('\n');
        m_window->SubmitInput(CKrString(text));
        break;
    }
    case Qt::Key_Home:
    case Qt::Key_End:
        cursor.setPosition(event->key() == Qt::Key_Home ? m_inputStart : m_inputEnd,
                           (modifiers & Qt::ShiftModifier) ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        setTextCursor(cursor);
        break;
    case Qt::Key_Left:
        if (position > m_inputStart)
            QTextEdit::keyPressEvent(event);
        break;
    case Qt::Key_Right:
        if (position < m_inputEnd || cursor.hasSelection())
            QTextEdit::keyPressEvent(event);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!(modifiers & Qt::ShiftModifier) && document)
            BrowseHistory(event->key() == Qt::Key_Up);
        break;
    case Qt::Key_A:
        if (modifiers & Qt::ControlModifier)
            break;
        QTextEdit::keyPressEvent(event);
        break;
    default:
        if (event == QKeySequence::Paste) {
            const QString text = QApplication::clipboard()->text();
            if (!text.isEmpty() && (lineClipboardHasUrls() || KrHandleMultiLinePaste(text)))
                break;
            QTextEdit::keyPressEvent(event);
            break;
        }
        // Typing goes into the input span.
        if (!event->text().isEmpty() && event->text().at(0).isPrint() && position < m_inputStart) {
            cursor.setPosition(m_inputEnd);
            setTextCursor(cursor);
        }
        QTextEdit::keyPressEvent(event);
        break;
    }
    event->accept();
}

bool CKrCommandLine::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool selection = textCursor().hasSelection();
        bool take = false;
        bool decided = true;
        if (modifiers == Qt::ControlModifier && (key->key() == Qt::Key_A || key->key() == Qt::Key_Z))
            take = true;
        else if (modifiers == Qt::ControlModifier &&
                 (key->key() == Qt::Key_C || key->key() == Qt::Key_Insert || key->key() == Qt::Key_X))
            take = selection;
        else if (key->matches(QKeySequence::Paste) && modifiers == Qt::ControlModifier)
            take = !QApplication::clipboard()->text().isEmpty() && !lineClipboardHasUrls();
        else if (modifiers == Qt::ShiftModifier && (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Asterisk))
            take = true;
        else if (modifiers == Qt::ShiftModifier && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right))
            take = hasFocus();
        else if (key->key() == Qt::Key_Delete && modifiers == Qt::NoModifier)
            take = !GetInputText().isEmpty();
        else
            decided = false;
        if (decided) {
            if (take)
                event->accept();
            else
                event->ignore();
            return take;
        }
    }
    return QTextEdit::event(event);
}

void CKrCommandLine::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    QScrollBar* bar = verticalScrollBar();
    bar->setValue((bar->maximum() + bar->minimum()) / 2);
}

void CKrCommandLine::insertFromMimeData(const QMimeData* source)
{
    // Pasted text arrives as plain text at the input.
    if (!source || !source->hasText())
        return;
    InsertPlainText(source->text());
}
