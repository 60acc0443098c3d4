#include "KrCommandWindow.h"
#include "KrAutoUpdate.h"
#include "KrCommandLine.h"
#include "KrCIPCommandsOrigin.h"
#include "KrCommandLineScriptHandler.h"
#include "KrCommandLineTables.h"
#include "KrCommandToken.h"
#include "KrCustomEvent.h"
#include "KrDatabase.h"
#include "KrDebugSettings.h"
#include "KrExpressionParser.h"
#include "KrHostAppServices.h"
#include "KrLogger.h"
#include "KrMainFrame.h"
#include "KrOutputWindow.h"
#include "KrSaveHistory.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSession.h"
#include "KrSystemServices.h"
#include "KrTestUtils.h"
#include "KrUI.h"
#include "KrUIItems.h"
#include "KrUserIO.h"
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>
#include <QScrollBar>
#include <QSettings>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QThread>
#include "OdEdCommandStack.h"
#include <QTimer>
#include <exception>

class KrCommandWindowStackReactor : public OdEdCommandStackReactor
{
public:
    explicit KrCommandWindowStackReactor(CKrCommandWindow* window) : m_window(window) {}
    void addRef() override {}
    void release() override {}
    void commandEnded(OdEdCommand*, OdEdCommandContext*) override { later(); }
    void commandCancelled(OdEdCommand*, OdEdCommandContext*) override { later(); }
    void commandFailed(OdEdCommand*, OdEdCommandContext*) override { later(); }

private:
    // The command's token leaves the document after the event.
    void later()
    {
        QPointer<CKrCommandWindow> window(m_window);
        QTimer::singleShot(0, m_window, [window] {
            if (window)
                window->ShowIdlePrompt();
        });
    }
    CKrCommandWindow* m_window;
};

namespace {
QString windowTr(const char* text)
{
    return QCoreApplication::translate("CKrCommandWindow", text);
}


CKrHostAppServices* windowHost()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

CKrDocumentManager* windowDocuments()
{
    CKrSystemServices* services = GetKrSystemServices();
    try {
        return services ? &services->GetDocumentManager() : nullptr;
    } catch (const std::exception&) {
        return nullptr; // services without documents
    }
}

bool windowOnGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

bool windowClipboardHasPlainText()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText() && !data->text().isEmpty() && !data->hasUrls();
}

void removeTrailingSpaces(QString& text)
{
    int end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    text.truncate(end);
}

constexpr int kMaxLastPrompt = 32767;

// With the developer setting "commandtranscript", every finished line of the
// command window is appended as plain text to "transcript.txt" in the
// session folder, so that a test driving a running program can read what it
// printed. It holds only what the window shows (a secret entry is shown as a
// line end alone).
void windowTranscribe(const QString& html)
{
    if (!CKrDebugSettings::IsValueSet(CKrString(QStringLiteral("commandtranscript"))))
        return;
    CKrSession* session = krSession();
    const QString folder = session ? QString(session->GetSessionFolder()) : QString();
    if (folder.isEmpty())
        return;
    QFile file(QDir(folder).filePath(QStringLiteral("transcript.txt")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(QTextDocumentFragment::fromHtml(html).toPlainText().toUtf8() + '\n');
}

// While LOGFILEMODE is on, every finished line goes to the drawing's log
// file at once (as plain text), not only when the drawing closes.
void windowLog(CKrDocument* document, const QString& html)
{
    const CKrHostAppServices* host = windowHost();
    if (!host || host->getLOGFILEMODE() == 0)
        return;
    const OdDbDatabasePtr database = document->GetDatabase();
    const auto* drawing = dynamic_cast<const CKrDatabase*>(database.get());
    if (!drawing)
        return;
    AppendHistoryLog(document, QTextDocumentFragment::fromHtml(html).toPlainText(),
                     CKrString(QDir::toNativeSeparators(QString(drawing->getLOGFILENAME()))));
}
} // namespace

// --- HTML helpers ------------------------------------------------------------

QString KrCommandLinePreservingHtml(const QString& html)
{
    return QStringLiteral("<span style=\"white-space: pre-wrap;\">") + html + QStringLiteral("</span>");
}

// --- construction ------------------------------------------------------------

CKrCommandWindow::CKrCommandWindow(QWidget* parent, bool isSecond)
    : QWidget(parent), m_input(nullptr), m_output(nullptr), m_isSecond(isSecond)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CKrCommandWindow"));
    setWindowTitle(windowTr("Command Window"));
    resize(607, 335);
    setMinimumSize(320, 18);
    m_output = new CKrOutputWindow(this);
    m_output->setObjectName(QStringLiteral("output"));
    m_output->setAcceptRichText(false);
    m_output->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_output->setLineWrapMode(QTextEdit::WidgetWidth);
    m_output->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_output->setFocusPolicy(Qt::ClickFocus);
    m_output->setContextMenuPolicy(Qt::CustomContextMenu);
    m_output->setWordWrapMode(QTextOption::WordWrap);
    m_input = new CKrCommandLine(this, this);
    m_input->setObjectName(QStringLiteral("input"));
    m_input->setContextMenuPolicy(Qt::CustomContextMenu);
    m_output->SetCommandLine(m_input);
    // The history pane shows the current document's text: no own text yet.
    m_output->setDocument(nullptr);
    connect(m_output, &QWidget::customContextMenuRequested, this, &CKrCommandWindow::DisplayContextMenu);
    connect(m_input, &QWidget::customContextMenuRequested, this, &CKrCommandWindow::DisplayContextMenu);
    connect(m_input->document(), &QTextDocument::contentsChanged, this, &CKrCommandWindow::OnInputChanged);
    // A prompt wraps at the line's width: when a new width changes the
    // number of its lines, the line takes the height they need.
    connect(m_input->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { UpdateLayout(); });
    setAttribute(Qt::WA_QuitOnClose, false);
    ApplyDisplaySettings();
    setEnabled(false);
    if (m_isSecond) {
        setFocusProxy(m_input);
        if (CKrSystemServices* services = GetKrSystemServices())
            if (CKrUI* ui = services->GetUI())
                ui->CreateShortcuts(this); // every group's keys, and the fixed function keys
        return;
    }
    RegisterReactor(true);
    m_stackReactor = std::make_unique<KrCommandWindowStackReactor>(this);
    if (const OdEdCommandStackPtr stack = odedRegCmds())
        stack->addReactor(m_stackReactor.get());
    QSettings settings;
    m_secondGeometry = settings.value(kKrCommandWindowGroup + QLatin1Char('/') + kKrSecondCommandWindowKey).toByteArray();
    // Documents made before the window get their prompt lines now.
    if (CKrDocumentManager* documents = windowDocuments()) {
        for (int i = 0; i < documents->GetDocumentCount(); ++i)
            if (CKrDocument* document = documents->GetDocument(i); document && !GetPromptState(document)) {
                CKrPromptState state;
                state.outputDeferred = false;
                MainWindow()->m_states.insert(document, state);
                PutString(CKrString(), document); // its idle prompt
            }
        SetDocument(documents->GetActiveDocument());
    }
    // No drawing yet: the window's own prompt line takes commands.
    if (!m_document)
        ShowCurrent();
}

CKrCommandWindow::~CKrCommandWindow()
{
    if (m_isSecond) {
        MirrorHistory(nullptr);
        if (m_mainWindow)
            m_mainWindow->m_secondGeometry = saveGeometry();
        return;
    }
    // The pane lets go of the texts the window owns before they go.
    if (m_idleHistory && m_output->document() == m_idleHistory.get())
        m_output->setDocument(nullptr);
    RegisterReactor(false);
    if (const OdEdCommandStackPtr stack = odedRegCmds())
        stack->removeReactor(m_stackReactor.get());
    if (m_secondWindow) {
        m_secondWindow->hide();
        m_secondGeometry = m_secondWindow->saveGeometry();
        delete m_secondWindow.data();
    }
    QSettings settings;
    settings.setValue(kKrCommandWindowGroup + QLatin1Char('/') + kKrSecondCommandWindowKey, m_secondGeometry);
}

void CKrCommandWindow::RegisterReactor(bool on)
{
    CKrDocumentManager* documents = windowDocuments();
    if (on) {
        if (documents) {
            documents->AddReactor(this);
            m_registeredWith = documents;
        }
    } else if (m_registeredWith) {
        // The manager it joined, whichever is current now; one that went
        // before the window has no list to leave.
        if (CKrDocumentManager::IsLive(m_registeredWith))
            m_registeredWith->RemoveReactor(this);
        m_registeredWith = nullptr;
    }
}

CKrCommandWindow* CKrCommandWindow::MainWindow() const
{
    return m_isSecond && m_mainWindow ? m_mainWindow.data() : const_cast<CKrCommandWindow*>(this);
}

// --- prompt states -----------------------------------------------------------

CKrPromptState* CKrCommandWindow::GetPromptState(CKrDocument* document) const
{
    auto& states = MainWindow()->m_states;
    const auto it = states.find(document);
    return document && it != states.end() ? &it.value() : nullptr;
}

CKrPromptState* CKrCommandWindow::GetActivePromptState() const
{
    return PromptStateFor(MainWindow()->m_document);
}

CKrPromptState* CKrCommandWindow::PromptStateFor(CKrDocument* document) const
{
    CKrCommandWindow* main = MainWindow();
    if (document)
        return GetPromptState(document);
    return main->m_document ? nullptr : &main->m_idleState;
}

CKrString CKrCommandWindow::GetActiveLineText() const
{
    const CKrPromptState* state = GetActivePromptState();
    if (!state)
        return CKrString();
    const QString html = state->promptHtml + CKrString::EncodeHTML(state->committed) +
                         CKrString::EncodeHTML(state->ShownInput()) + state->tailHtml;
    // The markup's text as written, spaces kept (an HTML reading would fold
    // them): tags left out, character references read.
    QString plain;
    for (int i = 0; i < html.size(); ++i) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<')) {
            const int end = html.indexOf(QLatin1Char('>'), i);
            if (end < 0)
                break;
            i = end;
        } else if (c == QLatin1Char('&')) {
            const int end = html.indexOf(QLatin1Char(';'), i);
            if (end < 0) {
                plain += c;
                continue;
            }
            QString character = QTextDocumentFragment::fromHtml(html.mid(i, end - i + 1)).toPlainText();
            plain += character.replace(QChar(0xA0), QLatin1Char(' '));
            i = end;
        } else {
            plain += c;
        }
    }
    return CKrString(plain);
}

void CKrCommandWindow::CommitInput(CKrDocument* document)
{
    CKrPromptState* state = PromptStateFor(document);
    if (!state)
        return;
    CKrCommandLine::CommitPromptInput(*state);
    // What was typed is the line's committed text now: the next key types
    // after it, also when nothing is printed first (an answer that runs
    // nothing, "\").
    if (state == GetActivePromptState())
        MainWindow()->m_input->RefreshPromptLine(true);
}

bool CKrCommandWindow::HasPendingInput(CKrDocument* document) const
{
    const CKrPromptState* state = PromptStateFor(document);
    return state && (!state->input.isEmpty() || !state->committed.isEmpty());
}

// --- printing ----------------------------------------------------------------

void CKrCommandWindow::PutString(const CKrString& text, CKrDocument* document, bool html)
{
    if (m_isSecond) {
        if (m_mainWindow)
            m_mainWindow->PutString(text, document, html);
        return;
    }
    // Without a document the text is the window's own while it shows none
    // (the drawings are closed); else it has no place.
    if ((!document && m_document) || !CKrTestUtils::IsGUIEnabled())
        return;
    if (!windowOnGuiThread()) {
        // Printed from a worker: the GUI thread prints it, if the document
        // still has its prompt line then.
        QPointer<CKrCommandWindow> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, text, document, html] {
                if (self && self->GetPromptState(document))
                    self->PutString(text, document, html);
            },
            Qt::QueuedConnection);
        return;
    }
    // Once no command runs, a message is followed by the idle prompt.
    // Without a drawing a command runs while the command processing has a
    // token of no document in hand.
    bool idle = true;
    if (document) {
        const CKrCommandContext* context = document->GetCommandContext();
        idle = !context || context->IsEmpty();
    } else if (const CKrExpressionParser* parser = CKrExpressionParser::GetStaticExpressionParser()) {
        idle = parser->GetDocument() != nullptr;
    }
    Print(text, document, html, idle);
}

void CKrCommandWindow::Print(const CKrString& text, CKrDocument* document, bool html, bool idle)
{
    CKrPromptState* state = PromptStateFor(document);
    if (!state)
        return;
    bool wroteLine = false;
    // Plain text is shown as written: only the prompt formatters' own
    // markup reaches the HTML.
    ProcessText(html ? QString(text) : CKrString::EncodeHTML(text), document, *state, wroteLine);
    if (idle && (state->promptHtml.isEmpty() ||
                 (!text.isEmpty() && state->input.isEmpty() && state->committed.isEmpty()))) {
        ProcessText(QStringLiteral("\n%1: ").arg(CKrString::EncodeHTML(IdlePromptWord())), document, *state,
                    wroteLine);
    }
    if (document != m_document)
        return;
    m_input->RefreshPromptLine(false);
    // The options toolbar follows the prompt at once, also while the lines
    // wait for the window's next paint (the window shown defers them).
    if (CKrSystemServices* services = GetKrSystemServices())
        if (CKrMainFrame* frame = services->GetMainFrame())
            frame->UpdateOptionsToolbar();
    if (!state->outputDeferred) {
        const int before = m_inputHeight;
        UpdateLayout();
        if (before == m_inputHeight && !wroteLine)
            m_input->update();
        else
            update();
    }
}

void CKrCommandWindow::ShowIdlePrompt()
{
    if (m_isSecond) {
        if (m_mainWindow)
            m_mainWindow->ShowIdlePrompt();
        return;
    }
    // This runs after the command's event has been posted: the document may
    // have been closed meanwhile by a manager that did not tell this window.
    if (CKrDocumentManager* documents = windowDocuments();
        m_document && documents && !documents->IsOpenDocument(m_document))
        return;
    // A message the command left on the prompt line ("Rebuilding model.")
    // is finished there, so that what is typed next starts on the idle
    // prompt's line of its own. A line the user is typing on stays.
    // Without a drawing the command that was typed has ended.
    const CKrPromptState* state = PromptStateFor(m_document);
    const CKrCommandContext* context = m_document ? m_document->GetCommandContext() : nullptr;
    const bool idle = !context || context->IsEmpty();
    const QString idlePrompt = QStringLiteral("%1: ").arg(CKrString::EncodeHTML(IdlePromptWord()));
    const bool leftOver = state && state->input.isEmpty() && state->committed.isEmpty() &&
                          state->completion.isEmpty() &&
                          (!state->tailHtml.isEmpty() ||
                           (!state->promptHtml.isEmpty() && QString(state->promptHtml) != idlePrompt));
    // An empty text prints nothing; the idle prompt follows when no command runs.
    const CKrString text(idle && leftOver ? QStringLiteral("\n") : QString());
    if (m_document)
        PutString(text, m_document);
    else if (CKrTestUtils::IsGUIEnabled())
        Print(text, nullptr, false, true);
}

void CKrCommandWindow::ProcessText(const QString& html, CKrDocument* document, CKrPromptState& state, bool& wroteLine)
{
    QString line;
    QChar previous;
    for (const QChar c : html) {
        if (c == QLatin1Char('\n')) {
            if (previous == QLatin1Char('\n'))
                continue; // a run of line feeds ends one line
            previous = c;
            QString history = state.promptHtml + CKrString::EncodeHTML(state.committed) +
                              CKrString::EncodeHTML(state.ShownInput()) + state.tailHtml + line;
            removeTrailingSpaces(history);
            if (!history.isEmpty()) {
                AppendHistoryLine(history, document, state);
                wroteLine = true;
                line.clear();
                state.ClearTexts();
            }
            state.carriageReturn = false;
            continue;
        }
        previous = c;
        if (c == QLatin1Char('\r')) {
            state.carriageReturn = true;
            continue;
        }
        if (state.carriageReturn) {
            line.clear();
            state.ClearTexts();
            state.carriageReturn = false;
        }
        line += c;
    }
    if (line.isEmpty())
        return;
    if (state.input.isEmpty() && state.committed.isEmpty())
        state.promptHtml += line;
    else
        state.tailHtml += line;
}

void CKrCommandWindow::AppendHistoryLine(const QString& line, CKrDocument* document, CKrPromptState& state)
{
    if (line.isEmpty() || (!document && m_document))
        return;
    // The session's history takes the documents' top-level command records,
    // not the lines shown here.
    windowTranscribe(line);
    if (document)
        windowLog(document, line);
    if (state.outputDeferred) {
        state.pendingLines.append(line);
        update();
        return;
    }
    if (document == m_document) {
        InsertHistoryLine(line, state);
        return;
    }
    if (!document)
        return;
    // A document that is not shown keeps the line in its own history.
    if (QTextDocument* history = document->GetCommandHistoryDocument()) {
        QTextCursor cursor(history);
        cursor.movePosition(QTextCursor::End);
        if (!history->isEmpty())
            cursor.insertBlock();
        cursor.insertHtml(KrCommandLinePreservingHtml(line));
    }
}

void CKrCommandWindow::SetLastPrompt(const QString& line)
{
    if (CKrHostAppServices* host = windowHost()) {
        // The variable reads as the user saw the line, without its markup.
        const QString plain = QTextDocumentFragment::fromHtml(line).toPlainText();
        try {
            host->setLASTPROMPT(OdString(plain.left(kMaxLastPrompt)));
        } catch (const std::exception&) {
            // A variable that refuses the value keeps its old one.
        }
    }
}

void CKrCommandWindow::InsertHistoryLine(const QString& line, CKrPromptState& state)
{
    if (!state.outputDeferred)
        SetLastPrompt(line);
    QTextDocument* history = m_history.data();
    if (!history)
        return;
    QTextCursor cursor(history);
    cursor.movePosition(QTextCursor::End);
    if (!history->isEmpty())
        cursor.insertBlock();
    cursor.insertHtml(KrCommandLinePreservingHtml(line));
    m_output->ensureCursorVisible();
    m_output->ScrollToEnd();
}

void CKrCommandWindow::FlushPendingLines()
{
    if (m_isSecond) {
        if (m_mainWindow)
            m_mainWindow->FlushPendingLines();
        return;
    }
    CKrPromptState* state = PromptStateFor(m_document);
    if (!state || state->pendingLines.isEmpty())
        return;
    const bool deferred = state->outputDeferred;
    state->outputDeferred = false;
    SetLastPrompt(state->pendingLines.last());
    if (QTextDocument* history = m_history.data()) {
        QStringList lines = state->pendingLines;
        const int most = history->maximumBlockCount();
        if (most > 0 && lines.size() > most)
            lines = lines.mid(lines.size() - most); // the rest would be trimmed at once
        QTextCursor cursor(history);
        cursor.beginEditBlock();
        cursor.movePosition(QTextCursor::End);
        for (const QString& line : lines) {
            if (line.isEmpty())
                continue;
            if (!history->isEmpty())
                cursor.insertBlock();
            cursor.insertHtml(KrCommandLinePreservingHtml(line));
        }
        cursor.endEditBlock();
    }
    m_output->ScrollToEnd();
    if (m_secondWindow)
        m_secondWindow->m_output->ScrollToEnd();
    state->pendingLines.clear();
    m_input->RefreshPromptLine(false);
    UpdateLayout();
    state->outputDeferred = deferred;
}

void CKrCommandWindow::InvalidatePrompt()
{
    CKrCommandWindow* main = MainWindow();
    if (CKrPromptState* state = main->GetActivePromptState())
        state->promptRefreshed = false;
    main->update();
    if (main->m_secondWindow)
        main->m_secondWindow->update();
}

void CKrCommandWindow::UpdateLayout()
{
    const int height = std::min(m_input->GetContentHeight(), this->height());
    if (height != m_inputHeight) {
        m_inputHeight = height;
        m_input->setGeometry(0, this->height() - height, width(), height);
        m_output->setGeometry(0, 0, width(), this->height() - height);
        m_input->ensureCursorVisible();
    }
    if (!m_isSecond && m_secondWindow)
        m_secondWindow->UpdateLayout();
}

QString CKrCommandWindow::GetHistoryText() const
{
    return m_history ? m_history->toPlainText() : QString();
}

QString CKrCommandWindow::GetPromptLineText() const
{
    return m_input->toPlainText();
}

void CKrCommandWindow::ClearOutput()
{
    if (m_history)
        m_history->clear();
}

// --- documents -----------------------------------------------------------------

void CKrCommandWindow::SetDocument(CKrDocument* document)
{
    if (document == m_document)
        return;
    // The line left (a document's, or the window's own) shows what waits
    // now, and waits again while the window is visible.
    if (!m_isSecond)
        if (CKrPromptState* old = PromptStateFor(m_document)) {
            if (old->outputDeferred)
                FlushPendingLines();
            old->outputDeferred = isVisible();
        }
    m_document = document;
    if (m_secondWindow)
        m_secondWindow->SetDocument(document);
    ShowCurrent();
}

QTextDocument* CKrCommandWindow::IdleHistory()
{
    CKrCommandWindow* main = MainWindow();
    if (!main->m_idleHistory) {
        main->m_idleHistory = std::make_unique<QTextDocument>();
        main->m_idleHistory->setUndoRedoEnabled(false);
        // As many lines as a drawing's history keeps.
        int lines = 100;
        if (CKrSystemServices* services = GetKrSystemServices()) {
            try {
                CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
                if (CKrPreferencesSystem* system = profile ? profile->GetPreferences().GetSystem() : nullptr)
                    lines = std::clamp(int(system->GetOutputMaxLineCount()), 25, 4096);
            } catch (const std::exception&) {
                // No profiles: the default.
            }
        }
        main->m_idleHistory->setMaximumBlockCount(lines);
    }
    return main->m_idleHistory.get();
}

void CKrCommandWindow::ShowCurrent()
{
    QTextDocument* history = m_document ? m_document->GetCommandHistoryDocument() : IdleHistory();
    m_history = history;
    if (m_isSecond) {
        MirrorHistory(history);
    } else if (history) {
        history->setDefaultFont(font());
        m_output->setDocument(history);
        m_output->moveCursor(QTextCursor::End);
        m_output->ScrollToEnd();
    } else {
        m_output->setDocument(nullptr);
    }
    if (!m_isSecond) {
        if (!m_document) {
            // With no drawing open the window's own line shows the idle
            // prompt, where commands that need no drawing are typed.
            m_idleState.outputDeferred = isVisible();
            if (m_idleState.promptHtml.isEmpty() && m_idleState.input.isEmpty() && m_idleState.committed.isEmpty())
                Print(CKrString(), nullptr, false, true);
        }
        m_input->RefreshPromptLine(false);
    }
    m_inputHeight = -1;
    UpdateLayout();
    setEnabled(true);
}

void CKrCommandWindow::MirrorHistory(QTextDocument* history)
{
    QObject::disconnect(m_mirrorChange);
    QObject::disconnect(m_mirrorGone);
    if (m_mirror && m_output->document() == m_mirror.get())
        m_output->setDocument(nullptr);
    m_mirror.reset();
    if (!history)
        return;
    m_mirror.reset(history->clone());
    m_mirror->setUndoRedoEnabled(false);
    m_mirror->setDefaultFont(MainWindow()->font());
    m_output->setDocument(m_mirror.get());
    m_output->moveCursor(QTextCursor::End);
    QPointer<QTextDocument> source(history);
    // Each change of the history is made in the copy: the part it replaced
    // is taken out and the new part put in its place. A copy that does not
    // match any more is made again.
    m_mirrorChange = connect(history, &QTextDocument::contentsChange, this,
                             [this, source](int position, int removed, int added) {
                                 QTextDocument* mirror = m_mirror.get();
                                 if (!source || !mirror)
                                     return;
                                 const int before = mirror->characterCount();
                                 if (position + removed >= before ||
                                     before - removed + added != source->characterCount()) {
                                     MirrorHistory(source);
                                     return;
                                 }
                                 QTextCursor from(source);
                                 from.setPosition(position);
                                 from.setPosition(position + added, QTextCursor::KeepAnchor);
                                 QTextCursor to(mirror);
                                 to.setPosition(position);
                                 to.setPosition(position + removed, QTextCursor::KeepAnchor);
                                 to.insertFragment(from.selection());
                                 if (mirror->characterCount() != source->characterCount())
                                     MirrorHistory(source);
                                 else
                                     m_output->ScrollToEnd();
                             });
    m_mirrorGone = connect(history, &QObject::destroyed, this, [this] { MirrorHistory(nullptr); });
}

void CKrCommandWindow::DocumentCreateStarted(CKrDocument* document)
{
    CKrPromptState state;
    state.outputDeferred = isVisible();
    MainWindow()->m_states.insert(document, state);
    SetDocument(document);
    PutString(CKrString(), document); // its idle prompt
}

void CKrCommandWindow::DetachDocument(CKrDocument* document)
{
    if (m_document != document)
        return;
    // The history text goes with the document.
    if (m_isSecond)
        MirrorHistory(nullptr);
    else if (m_history && m_output->document() == m_history.data())
        m_output->setDocument(nullptr);
    m_history = nullptr;
    m_document = nullptr;
    if (m_secondWindow)
        m_secondWindow->DetachDocument(document);
    // Until another drawing is shown, the window's own line takes commands.
    ShowCurrent();
}

void CKrCommandWindow::DocumentToBeDestroyed(CKrDocument* document)
{
    DetachDocument(document);
}

void CKrCommandWindow::DocumentDestroyed(CKrDocument* document, const CKrString& /*fileName*/)
{
    DocumentCreateCanceled(document);
}

void CKrCommandWindow::DocumentCreateCanceled(CKrDocument* document)
{
    MainWindow()->m_states.remove(document);
    DetachDocument(document);
    // The manager that told the window, which need not be the one the
    // services hold at this moment.
    CKrDocumentManager* documents = m_registeredWith ? m_registeredWith : windowDocuments();
    SetDocument(documents && documents->GetDocumentCount() > 0 ? documents->GetActiveDocument() : nullptr);
}

void CKrCommandWindow::DocumentActivated(CKrDocument* document)
{
    SetDocument(document);
}

// --- widget events -------------------------------------------------------------

bool CKrCommandWindow::event(QEvent* event)
{
    return QWidget::event(event);
}

void CKrCommandWindow::paintEvent(QPaintEvent* event)
{
    CatchUpPromptLine();
    QWidget::paintEvent(event);
}

void CKrCommandWindow::CatchUpPromptLine()
{
    CKrCommandWindow* main = MainWindow();
    if (CKrPromptState* state = main->GetActivePromptState()) {
        if (!state->pendingLines.isEmpty() && state->outputDeferred) {
            main->FlushPendingLines();
        } else if (!state->promptRefreshed) {
            const bool deferred = state->outputDeferred;
            state->outputDeferred = false;
            main->m_input->RefreshPromptLine(false);
            main->UpdateLayout();
            state->outputDeferred = deferred;
        }
        state->promptRefreshed = true;
    }
}

void CKrCommandWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_inputHeight = -1;
    UpdateLayout();
}

void CKrCommandWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The second window's line shares the main line's text: shown, the text
    // is laid out at its width.
    if (m_isSecond)
        RelayoutInput();
    if (CKrPromptState* state = GetActivePromptState())
        state->outputDeferred = true;
    // The auto-update manager hears of each show.
    QCoreApplication::postEvent(GetKrAutoUpdateManager()->GetEventReceiver(), new CKrCustomEvent(kKrEvtCommandWindowShown));
}

void CKrCommandWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (CKrPromptState* state = GetActivePromptState()) {
        // Hidden, lines go to the history at once: what waits goes now.
        if (!state->pendingLines.isEmpty())
            MainWindow()->FlushPendingLines();
        state->outputDeferred = false;
    }
    if (m_isSecond && m_mainWindow) {
        m_mainWindow->m_secondGeometry = saveGeometry();
        // The shared line is laid out at the main line's width again.
        m_mainWindow->RelayoutInput();
    }
}

void CKrCommandWindow::RelayoutInput()
{
    m_input->setLineWrapColumnOrWidth(m_input->lineWrapColumnOrWidth());
    m_inputHeight = -1;
    UpdateLayout();
}

// --- second window ---------------------------------------------------------------

void CKrCommandWindow::ShowSecondWindow(bool show)
{
    if (m_isSecond)
        return;
    if (!m_secondWindow && show) {
        m_secondWindow = new CKrCommandWindow(nullptr, true);
        m_secondWindow->m_mainWindow = this;
        m_secondWindow->m_input->SetSecondWindowLine(true);
        // Both lines show the same text.
        m_secondWindow->m_input->setDocument(m_input->document());
        m_secondWindow->setStyleSheet(styleSheet());
        m_secondWindow->setFont(font());
        m_secondWindow->m_document = m_document;
        m_secondWindow->ShowCurrent();
        m_secondWindow->m_output->moveCursor(QTextCursor::End);
        m_secondWindow->UpdateLayout();
    }
    if (!m_secondWindow)
        return;
    if (!show) {
        m_secondWindow->hide();
        return;
    }
    if (!m_secondGeometry.isEmpty() && m_secondWindow->isHidden())
        m_secondWindow->restoreGeometry(m_secondGeometry);
    if (m_secondWindow->windowState() & Qt::WindowMaximized)
        m_secondWindow->showMaximized();
    else
        m_secondWindow->showNormal();
    m_secondWindow->activateWindow();
    m_secondWindow->setEnabled(true);
    m_secondWindow->m_input->setEnabled(m_input->isEnabled());
    if (CKrTestUtils::IsGUIEnabled())
        m_secondWindow->setFocus(Qt::OtherFocusReason);
    m_secondWindow->m_output->ScrollToEnd();
}

QString CKrCommandWindow::IdlePromptWord()
{
    CKrHostAppServices* host = windowHost();
    const QString word = host ? QString(host->getCMDLNTEXT()) : QString();
    // An empty word before the colon reads as broken.
    return word.isEmpty() ? windowTr("Command") : word;
}

bool CKrCommandWindow::SecondWindowHasFocus() const
{
    const CKrCommandWindow* main = MainWindow();
    if (!main->m_secondWindow)
        return false;
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == main->m_secondWindow || main->m_secondWindow->isAncestorOf(focus));
}

int CKrCommandWindow::GetState(State& state) const
{
    state.visible = isVisible();
    state.secondVisible = m_secondWindow && m_secondWindow->isVisible();
    state.lines = m_output->VisibleLineCount();
    state.secondLines = m_secondWindow ? m_secondWindow->m_output->VisibleLineCount() : -1;
    return 5100;
}

// --- display settings --------------------------------------------------------------

void CKrCommandWindow::ApplyDisplaySettings()
{
    CKrPreferencesDisplay* display = nullptr;
    if (CKrSystemServices* services = GetKrSystemServices()) {
        try {
            CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
            display = profile ? profile->GetPreferences().GetDisplay() : nullptr;
        } catch (const std::exception&) {
            display = nullptr; // no profiles: Qt's own look
        }
    }
    if (!display)
        return;
    ApplyDisplaySettings(KrPreferenceColor(display->GetTextWinTextColor()),
                         KrPreferenceColor(display->GetTextWinBackgrndColor()), display->GetTextFont(),
                         int(display->GetTextFontSize()));
}

void CKrCommandWindow::ApplyDisplaySettings(const QColor& text, const QColor& background, const QString& family,
                                            int pointSize)
{
    QFont font(family, pointSize > 0 ? pointSize : 10);
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    font.setWeight(50);
    const QString sheet =
        QStringLiteral(
            "QWidget#output { color: %1; background-color: %2; } QWidget#input { color: %1; background-color: %2; }")
            .arg(text.name(), background.name());
    setStyleSheet(sheet);
    setFont(font);
    m_input->setFont(font);
    m_output->setFont(font);
    if (m_secondWindow) {
        m_secondWindow->setStyleSheet(sheet);
        m_secondWindow->setFont(font);
    }
}

// --- input -------------------------------------------------------------------------

bool CKrCommandWindow::KeepsBlanks(const CKrDocument* document)
{
    const CKrUserIO* io = document ? document->GetUserIO() : nullptr;
    return io && io->KeepsBlanks();
}

void CKrCommandWindow::SubmitInput(const CKrString& text)
{
    CKrCommandWindow* main = MainWindow();
    // Without a drawing the text goes to the application's command
    // processing, which runs the commands that need none.
    CKrDocument* document = main->m_document;
    CKrString* buffer = document ? document->GetInputBuffer() : nullptr;
    const QString combined = (buffer ? QString(*buffer) : QString()) + text;
    const CKrExpressionParser* parser = document ? document->GetCurrentExpressionParser() : nullptr;
    // A blank ends the typed word unless the waiting request keeps blanks:
    // then only the line end hands the line on.
    const bool blanksKept = (parser && parser->GetIgnoreWhiteSpace()) || KeepsBlanks(document);
    // A text request takes "(" as a character: its line ends at its Enter.
    const CKrUserIO* io = document ? document->GetUserIO() : nullptr;
    const CKrExpressionParser::Token token = CKrExpressionParser::ExtractToken(
        combined, blanksKept, parser && parser->GetIgnoreDoubleQuotes(), io && io->IgnoresLISP());
    if (!token.complete)
        return; // a LISP expression goes on over the next line
    if (buffer)
        buffer->clear();
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    CKrExpressionParserData data;
    data.SetCommandLineText(true);
    try {
        services->SendStringToExecute(document, &data, OdResBuf::newRb(kDxfText, OdString(combined)));
    } catch (const std::exception& error) {
        // A failing command must not leave the command line through Qt's event dispatch.
        KR_LOG("VELM", "velm.log", "CKrCommandWindow::SubmitInput", 0x21, 4,
               QStringLiteral("Command input failed: %1").arg(QString::fromLocal8Bit(error.what())));
    }
}

void CKrCommandWindow::OnInputChanged()
{
    UpdateLayout();
    CKrCommandWindow* main = MainWindow();
    main->m_input->UpdateInputSpan();
    SubmitInput(main->m_input->GetInputText());
}

// --- context menu --------------------------------------------------------------------

void CKrCommandWindow::DisplayContextMenu(const QPoint& position)
{
    if (!m_menu)
        m_menu = new QMenu(this);
    m_menu->clear();
    auto add = [this](const QString& text, void (CKrCommandWindow::*slot)(), bool enabled) {
        QAction* action = m_menu->addAction(text, this, slot);
        action->setToolTip(text);
        action->setEnabled(enabled);
    };
    const bool inputFocus = m_input->hasFocus();
    const bool selection =
        inputFocus ? m_input->textCursor().hasSelection() : m_output->textCursor().hasSelection();
    add(windowTr("Copy"), &CKrCommandWindow::OnCopy, selection);
    add(windowTr("Copy History"), &CKrCommandWindow::OnCopyHistory,
        m_output->document() && !m_output->document()->isEmpty());
    add(windowTr("Paste"), &CKrCommandWindow::OnPaste, windowClipboardHasPlainText());
    add(windowTr("Paste into command"), &CKrCommandWindow::OnPasteToCmd, m_output->textCursor().hasSelection());
    // The options and drafting settings dialogs are not part of the
    // program: their entries are left out, as a control of a command the
    // program does not have is.
    auto* origin = qobject_cast<QWidget*>(sender());
    m_menu->popup((origin ? origin : this)->mapToGlobal(position));
}

void CKrCommandWindow::OnCopy()
{
    if (m_input->hasFocus())
        m_input->copy();
    else
        m_output->copy();
}

void CKrCommandWindow::OnCopyHistory()
{
    QApplication::clipboard()->setText(m_output->toPlainText());
}

void CKrCommandWindow::OnPaste()
{
    const QString text = QApplication::clipboard()->text();
    if (KrHandleMultiLinePaste(text))
        return;
    m_input->SetInputText(CKrString(QString(m_input->GetInputText()) + text), false);
}

void CKrCommandWindow::OnPasteToCmd()
{
    const QString selected = m_output->textCursor().selection().toPlainText();
    QApplication::clipboard()->setText(selected);
    m_input->SetInputText(CKrString(QString(m_input->GetInputText()) + selected), false);
}

// --- accelerators ----------------------------------------------------------------------

namespace {
template <class T>
T* windowSenderData(QObject* sender)
{
    auto* action = qobject_cast<QAction*>(sender);
    return action ? reinterpret_cast<T*>(quintptr(action->data().value<quint64>())) : nullptr;
}

void windowRunDefinition(CKrUIItemDefinition* definition)
{
    if (definition && definition->GetContext())
        definition->GetContext()->Execute(definition);
}
} // namespace

void CKrCommandWindow::OnAcceleratorAction()
{
    windowRunDefinition(windowSenderData<CKrUIItemDefinition>(sender()));
}

void CKrCommandWindow::OnAcceleratorCommandString(const QString& command)
{
    if (CKrSystemServices* services = GetKrSystemServices())
        services->ExecuteExpression(CKrString(command));
}

void CKrCommandWindow::OnAcceleratorMenuAction()
{
    CKrUIMenuItem* item = windowSenderData<CKrUIMenuItem>(sender());
    CKrUIItemDefinition* definition = item ? item->GetDefinition() : nullptr;
    if (!definition)
        return;
    const QString name = item->GetName();
    if (item->HasCheckMark() && name.size() >= 2) {
        const QLatin1String checked("!.");
        item->SetName(CKrString(name.startsWith(checked) ? name.mid(2) : checked + name));
    }
    // An entry of a menu counts for the usage data: from a menu of the menu
    // bar (kinds 0 and 1) or from a context menu. Taken before the command
    // runs, which may rebuild the menus.
    const CKrUIMenuItem* parent = item->GetParent();
    const int origin = parent && parent->GetType() < 2 ? CKrCIPCommandsOriginRecorder::kMenu
                                                       : CKrCIPCommandsOriginRecorder::kContextMenu;
    const CKrString command = definition->GetCommand();
    windowRunDefinition(definition);
    if (parent)
        GetCommandsOriginRecorder()->AddCommand(origin, command);
}
