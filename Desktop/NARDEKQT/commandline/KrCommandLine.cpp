/*
 * Edits the line on which a command window shows its prompt and takes input. The window's active
 * prompt state holds the parts of the line, and RefreshPromptLine lays them out as prompt,
 * committed text, input and tail, with m_inputStart and m_inputEnd marking the input. Typing
 * changes the document first, and GetInputText reads the span back into the state when its cache
 * is stale. A key passes the event filter, where the autocomplete list may take it, and then
 * keyPressEvent, where the input point manager, table editor, key tips and tooltip come before the
 * line. Entered text leaves through the window's SubmitInput.
 */
#include "KrCommandLine.h"
#include "KrActiveDocument.h"
#include "KrAutocomplete.h"
#include "KrCIPCommandsOrigin.h"
#include "KrCommandLineScriptHandler.h"
#include "KrCommandNameList.h"
#include "KrCommandWindow.h"
#include "KrCommandToken.h"
#include "KrCommandsHistory.h"
#include "KrColorText.h"
#include "KrDynamicInputTracker.h"
#include "KrHostAppServices.h"
#include "KrInputPointManager.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrTableEditor.h"
#include "KrUI.h"
#include "KrUtils.h"
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDockWidget>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QListView>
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

// Any gap on the way to the setting, be it no services, no profile or no history preferences,
// counts as allowed; only a setting that is found and off stops the history.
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

// The sixth option of the autocomplete preferences (AutoCorrect): on
// without preferences.
bool lineAutocompleteSelectionFollows()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return true;
    try {
        CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
        CKrPreferencesAutocomplete* autocomplete = profile ? profile->GetPreferences().GetAutocomplete() : nullptr;
        return !autocomplete || autocomplete->GetAutoCorrect();
    } catch (const std::exception&) {
        return true;
    }
}

// The ribbon shows its key tips now. Only the ribbon user interface has
// them: it is on while the resources have the ribbon feature and DEBUGMODE
// lacks 0x40000000 (the switch to the classic menus).
bool lineKeyTipsShown()
{
    constexpr qint32 kClassicMenus = 0x40000000;
    if (!KrResourcesOrDefault().featureRibbonUI() || (KrReadVariableNumber("DEBUGMODE") & kClassicMenus))
        return false;
    CKrSystemServices* services = GetKrSystemServices();
    CKrUI* ui = services ? services->GetUI() : nullptr;
    QWidget* widget = ui ? ui->GetRibbonBar() : nullptr;
    CKrRibbonUI* ribbonUI = GetKrRibbonUI();
    CKrRibbonBar* ribbon = widget && ribbonUI ? ribbonUI->AsRibbonBar(widget) : nullptr;
    return ribbon && ribbon->IsKeyTipsShowing();
}

CKrAutocompleteContainer* lineContainer()
{
    CKrAutocompleteHandler* handler = CKrAutocompleteHandler::instance();
    return handler ? handler->getContainer() : nullptr;
}

// An autocomplete entry's name: its text up to the first blank.
QString lineEntryName(const QModelIndex& index) { return index.data().toString().section(QLatin1Char(' '), 0, 0); }

QString lineValueText(const OdResBufPtr& value, const CKrCommandsHistory& history)
{
    if (!value)
        return QString();
    // A remembered colour reads as the colour prompt takes it: ByLayer,
    // ByBlock, a palette index, or a true colour's "red,green,blue".
    if (history.GetActiveList() == CKrCommandsHistory::kColors && value->restype() == kRtLong) {
        // The top byte tells a true colour, which is unpacked whole. Otherwise 256 is ByLayer, 0
        // is ByBlock, and another number, such as 7, is the palette index itself.
        const OdInt32 stored = value->getInt32();
        OdCmEntityColor color;
        if ((OdUInt32(stored) >> 24) == OdUInt32(OdCmEntityColor::kByColor))
            color.serializeIn(OdUInt32(stored));
        else if (stored == 256)
            color = OdCmEntityColor::byMethod(OdCmEntityColor::kByLayer);
        else if (stored == 0)
            color = OdCmEntityColor::byMethod(OdCmEntityColor::kByBlock);
        else
            color = OdCmEntityColor::byACI(OdInt16(stored));
        const QString text = KrColorToText(color);
        if (!text.isEmpty())
            return text;
    }
    return KrShownValueText(*value);
}

// Returned by reference, so that SetWidgetAtFunction assigns the very object lineWidgetUnderMouse
// reads. As a local static it is built at first use.
CKrCommandLine::WidgetAtFunction& lineWidgetAt()
{
    static CKrCommandLine::WidgetAtFunction function;
    return function;
}

QWidget* lineWidgetUnderMouse()
{
    const QPoint position = QCursor::pos();
    return lineWidgetAt() ? lineWidgetAt()(position) : QApplication::widgetAt(position);
}

// Either pointer may be null, which gives false. The test for equality is needed because
// isAncestorOf does not count a widget as its own ancestor.
bool lineWidgetWithin(const QWidget* widget, const QWidget* area)
{
    return widget && area && (widget == area || area->isAncestorOf(widget));
}

bool lineDynamicInputOn()
{
    // A negative value counts as off just as 0 does: 3 gives true, -3 false.
    return KrReadVariableNumber("DYNMODE") > 0;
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
    // With the document's own margin at 0, the height GetContentHeight returns is that of the text
    // alone.
    setViewportMargins(margin, 0, margin, 0);
    // The command base's autocomplete list offers the names Tab completes.
    CKrAutocompleteHandler* handler = CKrAutocompleteHandler::create();
    // The names are loaded when the list first asks for them, not while the line is being built.
    handler->SetEntrySource([] {
        CKrCommandNameList& names = CKrCommandNameList::Instance();
        if (!names.IsLoaded())
            names.Load();
        return names.GetNames();
    });
    connect(this, &QTextEdit::textChanged, this, &CKrCommandLine::onCommandLineTextChanged);
    // The line filters its own events, so eventFilter sees a key before event() and keyPressEvent
    // do. The autocomplete list depends on that lead.
    installEventFilter(this);
}

CKrCommandLine::~CKrCommandLine()
{
    // The line must leave the list while the handler still exists, since destroy comes next. A
    // container attached to another widget is left alone.
    if (CKrAutocompleteContainer* container = lineContainer())
        if (container->GetAttachedWidget() == this)
            container->popWidgetFromAutocomplete(nullptr, this);
    CKrAutocompleteHandler::destroy();
    // The second window's line shares the main line's text, which stays.
    // Letting it go changes this line's text while its window is already
    // being destroyed: no autocompletion for that change.
    if (m_secondWindowLine) {
        disconnect(this, &QTextEdit::textChanged, this, &CKrCommandLine::onCommandLineTextChanged);
        setDocument(nullptr);
    }
}

// The state belongs to the window and can be null, so callers check it each time instead of
// keeping it.
CKrPromptState* CKrCommandLine::ActiveState() const
{
    return m_window->GetActivePromptState();
}

// Reads the input back from the document only after an edit has made the cache stale; until then
// the state's own text counts. Reading back also drops a pending completion, since that belonged
// to the text before the edit.
CKrString CKrCommandLine::GetInputText()
{
    CKrPromptState* state = ActiveState();
    if (!state)
        return CKrString();
    if (!m_inputCacheValid) {
        state->input.clear();
        state->completion.clear();
        QTextCursor cursor(document());
        // Qt counts one closing paragraph mark, so the last valid cursor position is the count
        // less one: a text of 13 characters has a count of 14 and ends at 13. Start is held to
        // end, so a stale span becomes empty instead of running backwards.
        const int end = std::min(m_inputEnd, document()->characterCount() - 1);
        const int start = std::min(m_inputStart, end);
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        QString text = cursor.selectedText();
        // selectedText gives paragraph breaks as U+2029, while the rest of this code looks for a
        // plain line feed.
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        state->input = CKrString(text);
        m_inputCacheValid = true;
    }
    return state->ShownInput();
}

// Credits the whole growth or loss of the document to the input: if the count goes from 14 to 15,
// an end of 13 becomes 14. That is right only for edits inside the input, so code that changes the
// text before m_inputStart must set these members itself.
void CKrCommandLine::UpdateInputSpan()
{
    m_inputCacheValid = false;
    const int count = document()->characterCount();
    m_inputEnd += count - m_lastCharacterCount;
    m_lastCharacterCount = count;
}

// Puts a text on the line at once, even while output is deferred: the flag is lifted for the one
// refresh and then restored. m_programmaticChange keeps RefreshPromptLine from giving way to an
// open autocomplete list. Without an active state nothing happens.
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

// Only remembers the text. The line doesn't show it yet, but CommitPromptInput takes it in place
// of the typed input.
void CKrCommandLine::SetCompletion(const CKrString& text)
{
    if (CKrPromptState* state = ActiveState())
        state->completion = text;
}

// Rebuilds the document from the state and sets the input span anew. With the prompt "Command: ",
// nothing committed and the input LI, the span runs from 9 to 11. Unless blockSignals is set, a
// non-empty input is then reported to the window.
void CKrCommandLine::RefreshPromptLine(bool blockSignals)
{
    CKrPromptState* state = ActiveState();
    if (!state)
        return;
    // While the autocomplete list is up, the list keeps the line.
    if (!m_programmaticChange) {
        try {
            CKrAutocompleteContainer* container = lineContainer();
            if (container && IsServedBy(container) && container->isListVisible()) {
                state->input.clear();
                state->completion.clear();
                state->tailHtml.clear();
                return;
            }
        } catch (...) {
            CKrUtils::Lippincott();
        }
    }
    // The document keeps its old text for now. The cache is marked valid so that GetInputText
    // answers from the state and does not read that old text back over it.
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
    // Taken after the committed text and before the input, so neither the prompt nor what is
    // already committed can be edited as input.
    m_inputStart = cursor.position();
    cursor.insertText(state->input);
    m_inputEnd = cursor.position();
    if (!state->tailHtml.isEmpty())
        cursor.insertHtml(KrCommandLinePreservingHtml(state->tailHtml));
    // The second window's line works on the same text, so its start must move with this one. The
    // test for m_secondWindowLine keeps that line from passing the value on again.
    if (!m_secondWindowLine)
        if (CKrCommandWindow* second = m_window->GetSecondWindow())
            second->GetCommandLine()->SetInputStart(m_inputStart);
    m_inputCacheValid = true;
    // Counted after the tail is in, so that the next UpdateInputSpan sees only what was edited
    // since.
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

// Moves what was entered into the committed text and returns it. A completion is added to what is
// committed, whereas typed input replaces it. Only the state changes here; the document waits for
// the next refresh.
CKrString CKrCommandLine::CommitPromptInput(CKrPromptState& state)
{
    if (state.completion.isEmpty()) {
        state.committed = state.input;
    } else {
        state.committed += state.completion;
        state.completion.clear();
    }
    state.input.clear();
    // A pasted line keeps its line feed in the line's text: what was entered
    // ends before it.
    QString committed = state.committed;
    // Takes off all line feeds at the end, so "LINE\n\n" becomes LINE, but leaves those between
    // lines.
    while (committed.endsWith(QLatin1Char('\n')))
        committed.chop(1);
    state.committed = CKrString(committed);
    return state.committed;
}

void CKrCommandLine::InsertPlainText(const QString& text)
{
    QTextCursor cursor = textCursor();
    // A cursor in the prompt would put the text outside the input, so it goes to the input's end
    // first.
    if (cursor.position() < m_inputStart)
        cursor.setPosition(m_inputEnd);
    cursor.setCharFormat(QTextCharFormat());
    setTextCursor(cursor);
    // The text change submits what ends with a line feed.
    insertPlainText(text);
}

// keyPressEvent accepts the key on each of its ways out, so the sender gets true even for a key
// that changed nothing, such as PageUp.
bool CKrCommandLine::HandleForwardedKey(QKeyEvent* event)
{
    keyPressEvent(event);
    return event->isAccepted();
}

// Up asks the history for the previous value and Down for the next one. Without a tooltip the
// value goes into the line, and no value empties the line; with one, the tooltip shows it and the
// line stays as it is.
void CKrCommandLine::BrowseHistory(bool up, CKrDynamicInputTracker* tracker)
{
    CKrDocument* document = m_window->MainWindow()->GetDocument();
    CKrCommandsHistory* history = document ? document->GetCommandsHistory() : nullptr;
    if (!history || !lineInputHistoryAllowed())
        return;
    const OdResBufPtr value = up ? history->GetPreviousValue(true) : history->GetNextValue(true);
    // The view shows the browsed point's mark, or loses it.
    if (QWidget* view = document->FindViewWidget())
        view->update();
    const QString text = lineValueText(value, *history);
    if (!tracker) {
        // The true keeps the window from being told of a browsed value as if it had been typed.
        SetInputText(CKrString(text), true);
        return;
    }
    // The tooltip shows the remembered value as keyword input.
    if (value) {
        tracker->SetSwitchToKeywordInput(true, CKrString(text));
    } else if (!up && tracker->GetSwitchToKeywordInput()) {
        // Down found no further value while one was still shown, so the tooltip goes back to
        // following the pointer.
        tracker->SetSwitchToPointerInput(true);
        tracker->updateTracker();
    } else {
        tracker->showKeywordList();
    }
}

CKrDynamicInputTracker* CKrCommandLine::ShownDynamicInput() const
{
    CKrDocument* document = m_window->MainWindow()->GetDocument();
    if (!document || !lineDynamicInputOn())
        return nullptr;
    CKrDynamicInputTracker* tracker = CKrDynamicInputTracker::GetTracker(document);
    // A tooltip that is not on the screen takes no keys.
    return tracker && tracker->IsShown() ? tracker : nullptr;
}

// Decides whether the tooltip takes part in a key. Null leaves the key to the line. A tracker with
// done unset means the caller still has to offer it the key; with done set the tracker has used
// the key already, and the caller must not handle it again.
CKrDynamicInputTracker* CKrCommandLine::DynamicInputForKey(QKeyEvent* event, bool& done)
{
    done = false;
    CKrDynamicInputTracker* tracker = ShownDynamicInput();
    if (!tracker)
        return nullptr;
    CKrDocument* document = m_window->MainWindow()->GetDocument();
    QWidget* under = lineWidgetUnderMouse();
    QWidget* view = document ? document->FindViewWidget() : nullptr;
    const bool overView = lineWidgetWithin(under, view);
    const CKrCommandWindow* second = m_window->MainWindow()->GetSecondWindow();
    const bool overSecondLine = second && lineWidgetWithin(under, second->GetCommandLine());
    // This branch is for a pointer over the drawing, or a line that has no focus and whose second
    // window is not under the pointer either.
    if (!document || overView || (!hasFocus() && !overSecondLine)) {
        if (under && !overView && !tracker->isControlOpenedForEditing())
            return nullptr;
        // Input already begun in the line stays there, and so does input after the focus was put
        // into a floating command window.
        if (!GetInputText().isEmpty() || tracker->getFocusToCmdExternally())
            return nullptr;
        return tracker;
    }
    // From here on the user is at a command line, so the tooltip gets keys only while one of its
    // controls is open.
    if (!tracker->isControlOpenedForEditing() || overSecondLine)
        return nullptr;
    // Not sent to the open control: BrowseHistory needs these keys to put a remembered value into
    // the tooltip.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)
        return tracker;
    if (tracker->sendEvent(event)) {
        done = true;
        return tracker;
    }
    return nullptr;
}

// Marks that the user went to a command window which floats on its own. DynamicInputForKey then
// leaves keys to the line. A docked window does not set the mark.
void KrDynamicInputFocusFromOutside(const CKrCommandWindow* window)
{
    if (!window || !lineDynamicInputOn())
        return;
    CKrDocument* document = window->MainWindow()->GetDocument();
    CKrDynamicInputTracker* tracker = document ? CKrDynamicInputTracker::GetTracker(document) : nullptr;
    if (!tracker)
        return;
    const auto* dock = qobject_cast<const QDockWidget*>(window->parentWidget());
    if (window->isWindow() || (dock && dock->isFloating()))
        tracker->setFocusToCmdExternally(true);
}

// Replaces the lookup of the widget under the pointer; an empty function brings back
// QApplication::widgetAt.
void CKrCommandLine::SetWidgetAtFunction(WidgetAtFunction function)
{
    lineWidgetAt() = std::move(function);
}

void CKrCommandLine::inputMethodEvent(QInputMethodEvent* event)
{
    m_window->CatchUpPromptLine();
    // Composed text follows the same rule as keys: with the focus in this line it stays here, and
    // otherwise a tooltip on the screen may take it first.
    if (lineDynamicInputOn() && QApplication::focusWidget() != this)
        if (CKrDynamicInputTracker* tracker = ShownDynamicInput())
            if (tracker->inputMethodEvent(event)) {
                event->accept();
                return;
            }
    QTextEdit::inputMethodEvent(event);
}

// Although const, this passes the key to the input point manager's trackers, so it must be called
// once per key. Without a document nothing swallows the key.
bool CKrCommandLine::IsKeySwallowed(QKeyEvent* event) const
{
    CKrDocument* document = m_window->MainWindow()->GetDocument();
    if (!document)
        return false;
    if (CKrInputPointManager* points = document->GetInputPointManager()) {
        // Comes before the flag is read, so that the answer can take this very key into account.
        points->UpdateTrackers(event);
        if (points->GetSkipKeyboardInput())
            return true;
    }
    if (CKrTableEditorManager* tables = GetKrTableEditorManager())
        if (tables->IsInTableEdit(document))
            if (CKrTableEditor* editor = tables->GetActiveEditor())
                if (KrContentManager* content = editor->ContentManager())
                    if (content->GetSkipLastKeyboardInput())
                        return true;
    // Escape gets through even while key tips show, so it can still cancel.
    return event->key() != Qt::Key_Escape && lineKeyTipsShown();
}

// Gives the key to the first taker in a fixed order: those that may swallow it, an open tooltip
// control, then the cases below. A break in the switch means handled, even when nothing was done,
// because the key is accepted at the end.
void CKrCommandLine::keyPressEvent(QKeyEvent* event)
{
    // A prompt printed since the last paint is on the line before the key.
    m_window->CatchUpPromptLine();
    // The input point manager sees the key first; it, an in-place table
    // editor or the ribbon's key tips may swallow it.
    if (IsKeySwallowed(event)) {
        event->accept();
        return;
    }
    // The dynamic-input tooltip takes part while it is on the screen.
    bool dynamicDone = false;
    CKrDynamicInputTracker* tracker = DynamicInputForKey(event, dynamicDone);
    if (dynamicDone) {
        event->accept();
        return;
    }
    CKrDocument* document = m_window->MainWindow()->GetDocument();
    // Read before the tracker gets the key, so that it learns what the line held until now.
    const bool lineHasInput = tracker && !GetInputText().isEmpty();
    // Asking hands the key over, so each case may ask at most once.
    const auto trackerTakes = [&] { return tracker && tracker->processEvent(event, true, lineHasInput); };
    // Keys of the numeric pad carry a modifier of their own, which would make them fail the tests
    // for no modifier.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    QTextCursor cursor = textCursor();
    const int position = cursor.position();
    switch (event->key()) {
    case Qt::Key_Space:
        if (modifiers != Qt::NoModifier)
            break;
        if (tracker && tracker->isControlOpenedForEditing() && tracker->sendEvent(event))
            break;
        // A blank is typed into the line while there is input, or while the
        // request that waits keeps blanks in its answer; else it is Enter.
        if (!GetInputText().isEmpty() || (QApplication::mouseButtons() & Qt::LeftButton) ||
            CKrCommandWindow::KeepsBlanks(document))
            QTextEdit::keyPressEvent(event);
        else
            m_window->SubmitInput(CKrString(QStringLiteral("\n")));
        break;
    // Without effect in the line, but still accepted, so that they go no further. While the list
    // is up, eventFilter has already passed them to it.
    case Qt::Key_Backtab:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        break;
    case Qt::Key_Escape:
        // With no command running, the main tracker has told the cancel
        // already (the input point manager saw the key first).
        if (document)
            if (CKrSystemServices* services = GetKrSystemServices())
                services->SendCommandArgs(nullptr, OdResBuf::newRb(kRtCancel));
        if (tracker)
            activateWindow();
        break;
    case Qt::Key_Tab: {
        CKrCommandNameList& names = CKrCommandNameList::Instance();
        if (!names.IsLoaded())
            names.Load();
        // The typed text is put in upper case before the names are searched. When there is no
        // completion the line stays as it is.
        const CKrString completion = names.NextCompletion(CKrString(QString(GetInputText()).toUpper()));
        if (!completion.isEmpty())
            SetInputText(completion, false);
        break;
    }
    case Qt::Key_Backspace: {
        if (trackerTakes())
            break;
        // Deletes only within the input. A selection that reaches back into the prompt is left
        // whole, and at the very start of the input the code below may shorten the committed text
        // instead.
        if (position > m_inputStart || cursor.hasSelection()) {
            if (cursor.selectionStart() >= m_inputStart)
                QTextEdit::keyPressEvent(event);
            break;
        }
        CKrPromptState* state = ActiveState();
        CKrString* buffer = document ? document->GetInputBuffer() : nullptr;
        // Buffer and committed text lose the same character, so both must have one to lose.
        if (position == m_inputStart && state && buffer && !buffer->isEmpty() && !state->committed.isEmpty()) {
            // A macro's unfinished text is taken back one character at a time.
            state->committed.chop(1);
            buffer->chop(1);
            --m_inputStart;
            // This deletion lies before the input, so the usual bookkeeping would charge it to the
            // input. With signals blocked, start, end and count are moved by hand: a span from 12
            // to 15 becomes 11 to 14.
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
        if (tracker && tracker->isControlOpenedForEditing() && tracker->sendEvent(event))
            break;
        // The entered line counts for the usage data as typed.
        const QString text = QString(GetInputText()) + QLatin1Char('\n');
        GetCommandsOriginRecorder()->AddCommand(CKrCIPCommandsOriginRecorder::kCommandLine, CKrString(text));
        // An empty input is submitted as a lone line feed, the same as a blank on an empty line.
        m_window->SubmitInput(CKrString(text));
        break;
    }
    case Qt::Key_Home:
    case Qt::Key_End:
        // Home stops where the input starts and not at the start of the prompt. With Shift the
        // anchor stays and the selection grows.
        cursor.setPosition(event->key() == Qt::Key_Home ? m_inputStart : m_inputEnd,
                           (modifiers & Qt::ShiftModifier) ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        setTextCursor(cursor);
        break;
    case Qt::Key_Left:
        if (trackerTakes())
            break;
        if (position > m_inputStart)
            QTextEdit::keyPressEvent(event);
        break;
    case Qt::Key_Right:
        if (trackerTakes())
            break;
        // At the end of the input there is nowhere to go, but a selection can still be dropped.
        if (position < m_inputEnd || cursor.hasSelection())
            QTextEdit::keyPressEvent(event);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!(modifiers & Qt::ShiftModifier) && document)
            BrowseHistory(event->key() == Qt::Key_Up, tracker);
        break;
    case Qt::Key_A:
        // event() claims this key so that no shortcut gets it, and here it ends without selecting
        // the prompt.
        if (modifiers & Qt::ControlModifier)
            break;
        if (trackerTakes())
            break;
        QTextEdit::keyPressEvent(event);
        break;
    default:
        if (event == QKeySequence::Paste) {
            const QString text = QApplication::clipboard()->text();
            // Copied files or links are not pasted as text. When KrHandleMultiLinePaste returns
            // true it has dealt with the text, and the line must not insert it a second time.
            if (!text.isEmpty() && (lineClipboardHasUrls() || KrHandleMultiLinePaste(text)))
                break;
            if (trackerTakes())
                break;
            QTextEdit::keyPressEvent(event);
            break;
        }
        if (trackerTakes())
            break;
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

// Watches focus changes for the tooltip and the list, and settles which shortcuts belong to the
// line before Qt offers them to the rest of the application.
bool CKrCommandLine::event(QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::MouseFocusReason || reason == Qt::ActiveWindowFocusReason)
            KrDynamicInputFocusFromOutside(m_window);
    }
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        CKrAutocompleteContainer* container = lineContainer();
        // A click elsewhere or a popup closes the list, and the event goes no further. While the
        // list itself has the mouse, or the right button is down, the list stays and the event
        // takes its normal way.
        if ((reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason) && container &&
            container->isListVisible() && !container->GetMouseState() &&
            !(QApplication::mouseButtons() & Qt::RightButton)) {
            container->hideList();
            return true;
        }
    }
    // Accepting this event makes Qt send the key here as an ordinary key press instead of
    // triggering a shortcut; ignoring it leaves the shortcut free to run.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool selection = textCursor().hasSelection();
        bool take = false;
        // Stays true for each combination listed here, whether taken or not. The others are left
        // to QTextEdit's own choice.
        bool decided = true;
        if (modifiers == Qt::ControlModifier && key->key() == Qt::Key_A)
            take = true;
        else if (modifiers == Qt::ControlModifier && key->key() == Qt::Key_Z)
            // Undo of the typed text while there is some; with none the
            // key is the application's (the drawing's undo).
            take = !GetInputText().isEmpty();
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
    // Puts the bar in the middle of its range: for 0 to 20 that is 10.
    bar->setValue((bar->maximum() + bar->minimum()) / 2);
}

// Qt calls this for a paste and for dropped data. Formatting is left behind, and data without text
// is ignored.
void CKrCommandLine::insertFromMimeData(const QMimeData* source)
{
    // Pasted text arrives as plain text at the input.
    if (!source || !source->hasText())
        return;
    InsertPlainText(source->text());
}

// --- The autocomplete list ------------------------------------------------------------------------

QString CKrCommandLine::GetSearchText() const
{
    // The text is the whole shown line, so the idle prompt must come off: if its word is Command,
    // "Command: LI" gives LI. Another prompt's text stays in the search.
    QString text = toPlainText();
    text.remove(CKrCommandWindow::IdlePromptWord() + QStringLiteral(": "));
    return text;
}

// A list counts as this line's when it is attached to it, or when this is the second window's line
// and the list was made for that window.
bool CKrCommandLine::IsServedBy(const CKrAutocompleteContainer* container) const
{
    if (!container)
        return false;
    if (container->GetAttachedWidget() == this)
        return true;
    const CKrCommandWindow* second = m_window->MainWindow()->GetSecondWindow();
    return m_secondWindowLine && second && container->GetWindow() == second;
}

// Can run again for the same list. The unique connections keep a second run from calling each slot
// twice.
void CKrCommandLine::AttachToContainer(CKrAutocompleteContainer* container, QWidget* window)
{
    container->pushWidgetInAutocomplete(window, this);
    QListView* view = container->GetListView();
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CKrCommandLine::slot_handleSelectionChanged, Qt::UniqueConnection);
    connect(view, &QAbstractItemView::entered, this, &CKrCommandLine::slot_itemEntered, Qt::UniqueConnection);
    connect(view, &QAbstractItemView::pressed, this, &CKrCommandLine::slot_processSearchItem, Qt::UniqueConnection);
}

// Brings the autocomplete list to the line being typed in and shows it the new text. Both lines
// hear of a change to their shared text, so each first checks whether the second window has the
// focus, and the wrong one returns.
void CKrCommandLine::onCommandLineTextChanged()
{
    CKrAutocompleteHandler* handler = CKrAutocompleteHandler::instance();
    if (!handler)
        return;
    CKrCommandWindow* main = m_window->MainWindow();
    CKrAutocompleteContainer* container = handler->getContainer();
    if (main->SecondWindowHasFocus()) {
        // Only the second window's line serves the list then.
        CKrCommandWindow* second = main->GetSecondWindow();
        if (!m_secondWindowLine || !second || !(second->isActiveWindow() || second->isWindow()))
            return;
        handler->SetSecondContainer(true);
        // A list made for the other window can't be moved here. It is removed and the pointer set
        // to null, so that the next test creates a new one.
        if (container && container->GetWindow() != second) {
            container->popWidgetFromAutocomplete(second, this);
            handler->removeAutocompleteContainer();
            container = nullptr;
        }
        if (!container)
            container = handler->createAutocompleteContainer(second);
        if (container->GetAttachedWidget() != this || container->isConnectionRemoved())
            AttachToContainer(container, second);
    } else {
        if (m_secondWindowLine)
            return;
        handler->SetSecondContainer(false);
        if (container && container->GetAttachedWidget() != this) {
            container->popWidgetFromAutocomplete(m_window, this);
            handler->removeAutocompleteContainer();
            container = nullptr;
        }
        if (!container)
            container = handler->createAutocompleteContainer(m_window);
        // A line that is not visible is not attached, though the list still gets the search text.
        if (isVisible() && (container->GetAttachedWidget() != this || container->isConnectionRemoved()))
            AttachToContainer(container, m_window);
    }
    container->displayList(GetSearchText(), true);
}

// Carries the list's selection to the line. An entry that continues the typed text is written into
// the line, while one that matches in another way is only kept as the completion.
void CKrCommandLine::slot_handleSelectionChanged(const QItemSelection& selected, const QItemSelection&)
{
    CKrAutocompleteContainer* container = lineContainer();
    if (!container)
        return;
    const QModelIndexList indexes = selected.indexes();
    if (indexes.isEmpty()) {
        SetCompletion(CKrString());
        return;
    }
    // After Backspace or Delete nothing is filled in, or the characters just erased would come
    // straight back.
    if ((!lineAutocompleteSelectionFollows() && !container->GetSelectionFlag()) || m_erasing)
        return;
    const QString entry = lineEntryName(indexes.first());
    const QString search = container->GetSearchData();
    if (!entry.startsWith(search, Qt::CaseInsensitive)) {
        if (!container->GetSelectionFlag())
            SetCompletion(CKrString(entry));
        return;
    }
    SetCompletion(CKrString());
    // While the mouse is at work the entry is only highlighted; a press on it goes to
    // slot_processSearchItem.
    if (container->GetMouseState()) {
        m_window->activateWindow();
        return;
    }
    if (!IsServedBy(container))
        return;
    SetInputText(CKrString(entry), true);
    // The part the list added is selected, so that typing goes on over it.
    QTextCursor cursor = textCursor();
    const int last = document()->characterCount() - 1;
    // With the input starting at 9, LI typed and LINE chosen, NE from 11 to 13 is selected. Both
    // ends are held to the last valid position.
    cursor.setPosition(std::min(m_inputStart + int(search.size()), last));
    cursor.setPosition(std::min(m_inputStart + int(entry.size()), last), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

// Moving the mouse onto an entry ends the erasing state, so a selection can fill the line again.
void CKrCommandLine::slot_itemEntered(const QModelIndex& index)
{
    if (index.isValid())
        m_erasing = false;
}

// A left press on an entry enters it as if it had been typed and finished with Enter.
void CKrCommandLine::slot_processSearchItem(const QModelIndex& index)
{
    CKrAutocompleteContainer* container = lineContainer();
    if (!(QApplication::mouseButtons() & Qt::LeftButton) || !index.isValid() || !container ||
        !container->isListVisible())
        return;
    container->ResetMouseState();
    const QString entry = lineEntryName(index);
    SetInputText(CKrString(entry), m_secondWindowLine);
    container->hideList();
    // Comes after the list is hidden, so that refreshing the line on submission does not give way
    // to it.
    m_window->SubmitInput(CKrString(entry + QLatin1Char('\n')));
}

// Gives the autocomplete list its share of a key before keyPressEvent sees it. True means the list
// has used the key; otherwise it goes on to the line.
bool CKrCommandLine::eventFilter(QObject* watched, QEvent* event)
{
    CKrAutocompleteContainer* container = lineContainer();
    if (watched != this || event->type() != QEvent::KeyPress || !container || container->isConnectionRemoved())
        return QTextEdit::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Holds for one key only: cleared here and set again below when this key erases.
    m_erasing = false;
    container->ResetMouseState();
    const bool ends = key->key() == Qt::Key_Space || key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return ||
                      key->key() == Qt::Key_Enter;
    if (container->isListVisible()) {
        if (ends) {
            container->hideList();
            // Moving the cursor to the end drops the selected part the list had added. Otherwise a
            // blank after LI completed to LINE would replace the NE.
            QTextCursor cursor = textCursor();
            cursor.setPosition(std::min(m_inputEnd, document()->characterCount() - 1));
            setTextCursor(cursor);
        }
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // A line the list does not serve keeps these keys for itself.
            if (IsServedBy(container)) {
                container->ForwardKey(key->key());
                return true;
            }
            break;
        default:
            break;
        }
    }
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
        m_erasing = true;
    if (ends)
        container->removedAutoCompleteListNotification();
    return QTextEdit::eventFilter(watched, event);
}
