/*
 * Drives a CKrCommandWindow through prints, key events and document changes, and checks what ends
 * up in the document's history, on the prompt line and among the posts recorded by the services.
 * The cases build their windows on the stack over the document and services of WinFixture. The
 * document's busy flag steers much of the outcome: while it is set, no "Command: " prompt is
 * expected, so cases set it before they make the window and print. Events are mostly sent
 * synchronously, so a result can be checked on the next statement. The services pointer, the
 * clipboard, the usage counts and the show count outlive a window, so cases restore them, set them
 * afresh or compare with a value read beforehand.
 */
#include "KrAutoUpdate.h"
#include "KrCIPCommandsOrigin.h"
#include "KrCommandLineTables.h"
#include "KrCommandWindowTestSupport.h"
#include "KrOutputWindow.h"
#include "KrUserIOStub.h"
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QSettings>
#include <QTextBlock>
#include <QUrl>
#include <doctest/doctest.h>

using namespace KrCommandWindowTest;

namespace {
// One PutString call of a table row; html becomes its third argument, which decides whether the
// text is read as markup.
struct WinPrint
{
    const char* text;
    bool html = false;
};

// Sends the key press straight to the widget, whatever has the focus. sendEvent returns after the
// handler has run, so the event may live on the stack and callers can check the effect at once.
// Text stays empty for keys that type nothing.
void winKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &press);
}
} // namespace

TEST_CASE_FIXTURE(WinFixture, "printed text becomes history lines and the prompt line")
{
    struct Row
    {
        const char* name;
        bool busy;
        std::vector<WinPrint> prints;
        const char* typed; // typed and committed before the last print
        const char* history;
        const char* prompt;
    };
    // An idle window starts on "Command: ". So "\nhello\n" first ends that prompt, which becomes
    // the history line "Command:" without its trailing blank, and then adds "hello". Without the
    // leading line feed, "hello" joins the prompt as "Command: hello". Busy rows start on an empty
    // prompt line, so their history holds just what was printed or typed.
    const Row rows[] = {
        {"runs of line feeds end one line", true, {{"a\n\n\nb\n"}}, nullptr, "a\nb", ""},
        {"a carriage return starts the line over", true, {{"text1\rtext2"}}, nullptr, "", "text2"},
        {"the typed answer joins its prompt's line", true, {{"\nSpecify point: "}, {"\n"}}, "10,10",
         "Specify point: 10,10", ""},
        {"a message while idle is followed by the idle prompt", false, {{"\nhello\n"}}, nullptr, "Command:\nhello",
         "Command: "},
        {"a message without a line feed ends with the next idle prompt", false, {{"hello"}}, nullptr,
         "Command: hello", "Command: "},
        {"printed markup is shown as written", true, {{"<b>x</b> &amp; y\n"}}, nullptr, "<b>x</b> & y", ""},
        {"typed markup is shown as typed", true, {{"Name: "}, {"\n"}}, "<img src=x>", "Name: <img src=x>", ""},
        {"an encoded message stays as the characters", true, {{"&lt;Snap on&gt;\n"}}, nullptr, "<Snap on>", ""},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        // All rows share the fixture's document, so lines of the previous row would otherwise show
        // up in this row's history.
        document->history.clear();
        document->SetBusy(row.busy);
        // A new window for each row starts without prompt text or pending input from the row
        // before.
        CKrCommandWindow window;
        REQUIRE(window.GetDocument() == document.get());
        for (size_t i = 0; i < row.prints.size(); ++i) {
            // The answer goes in just before the last print, as a user would answer a prompt
            // already on screen. In the "10,10" row, print 0 shows "Specify point: ", the answer
            // is committed, and print 1, a lone line feed, moves the joined line to the history.
            if (row.typed && i + 1 == row.prints.size()) {
                window.GetCommandLine()->SetInputText(CKrString(row.typed), true);
                window.CommitInput(document.get());
                // Committing does not finish the line: the text stays pending until later output
                // ends it.
                CHECK(window.HasPendingInput(document.get()));
            }
            window.PutString(CKrString(row.prints[i].text), document.get(), row.prints[i].html);
        }
        CHECK(History().toStdString() == std::string(row.history));
        CHECK(window.GetPromptLineText().toStdString() == std::string(row.prompt));
        // Never a blank history line.
        for (QTextBlock block = document->history.begin(); block.isValid(); block = block.next())
            CHECK_FALSE((document->history.blockCount() > 1 && block.text().trimmed().isEmpty()));
    }
    document->SetBusy(false);
}

TEST_CASE_FIXTURE(WinFixture, "when a command ends, a message it left on the prompt line becomes a history line "
                              "of its own and the idle prompt follows; a typed line stays")
{
    const struct
    {
        const char* name;
        // Text after the last line feed stays on the prompt line, so "\nUndo LINE" leaves "Undo
        // LINE" there, while "\n" leaves nothing.
        const char* left;  // what the command printed last
        const char* typed; // typed at the idle prompt afterwards
        const char* history;
        const char* prompt;
    } rows[] = {
        {"a message without a final line feed", "\nRebuilding model.", nullptr, "Rebuilding model.", "Command: "},
        {"an undone command's name", "\nUndo LINE", nullptr, "Undo LINE", "Command: "},
        {"nothing left", "\n", nullptr, "", "Command: "},
    };
    for (const auto& row : rows) {
        CAPTURE(row.name);
        document->history.clear();
        document->SetBusy(true);
        CKrCommandWindow window;
        window.PutString(CKrString(row.left), document.get());
        // Busy has to end before the idle prompt is asked for, as at the real end of a command.
        document->SetBusy(false);
        window.ShowIdlePrompt();
        // The message left over has moved to the history as a line of its own; with nothing left
        // over, no blank line is added.
        CHECK(History().toStdString() == std::string(row.history));
        CHECK(window.GetPromptLineText().toStdString() == std::string(row.prompt));
        // The next command is typed on the idle prompt's own line.
        window.GetCommandLine()->SetInputText(CKrString("REDO"), true);
        // A second call now finds the idle prompt with typed text behind it. It must not treat
        // "Command: REDO" as a leftover message, or the user's typing would be pushed into the
        // history.
        window.ShowIdlePrompt();
        CHECK(window.GetPromptLineText().toStdString() == std::string(row.prompt) + "REDO");
    }
}

TEST_CASE_FIXTURE(WinFixture, "the idle prompt posted at a command's end leaves a drawing closed meanwhile alone")
{
    document->SetBusy(true);
    CKrCommandWindow window;
    window.PutString(CKrString("\nRebuilding model."), document.get());
    document->SetBusy(false);
    // The manager lets the drawing go without telling the window.
    const std::shared_ptr<WinDocument> closed = document;
    // The drawing itself stays alive through the shared pointers held here, so its history can
    // still be read. What changes is that the manager no longer knows it, while the window still
    // has it as its document.
    services.manager.document.reset();
    const QString before = closed->history.toPlainText();
    window.ShowIdlePrompt();
    CHECK(closed->history.toPlainText() == before);
    // With the drawing back in the manager the same call does change the history. This shows that
    // the first call did nothing because the drawing was gone, not because there was nothing to
    // move.
    services.manager.document = closed;
    window.ShowIdlePrompt();
    CHECK(closed->history.toPlainText() != before);
}

TEST_CASE_FIXTURE(WinFixture, "a drawing whose creation is cancelled gives way to the active drawing of the manager "
                              "that told, whatever manager the services hand out by then")
{
    CKrCommandWindow window;
    REQUIRE(window.GetDocument() == document.get());
    // Held here so that the drawing outlives its cancellation; the window is given a plain
    // pointer.
    const auto started = std::make_shared<WinDocument>();
    window.DocumentCreateStarted(started.get());
    REQUIRE(window.GetDocument() == started.get());

    // Meanwhile the services hand out another manager with a drawing of its
    // own (a case's world inside the running program).
    WinServices other;
    auto foreign = std::make_shared<WinDocument>();
    other.manager.document = foreign;
    // The swap spans just the cancel call. A window that asked the current services for the active
    // drawing at that moment would land on the foreign one.
    SetKrSystemServices(&other);
    window.DocumentCreateCanceled(started.get());
    // The fixture's services must be back before other goes out of scope, or the global pointer
    // would refer to a destroyed object.
    SetKrSystemServices(&services);
    CHECK(window.GetDocument() == document.get());
    // Compares the document objects, not their text: the output pane has to show the very history
    // that later prints are added to.
    CHECK(window.GetOutputWindow()->document() == document->GetCommandHistoryDocument());

    // The other drawing goes; the window goes on with its own.
    foreign.reset();
    document->SetBusy(true);
    window.PutString(CKrString("\nstill here\n"), document.get());
    document->SetBusy(false);
    CHECK(History().contains(QStringLiteral("still here")));
    CHECK(window.GetOutputWindow()->document() == document->GetCommandHistoryDocument());
}

TEST_CASE_FIXTURE(WinFixture, "a prompt keeps its own markup and the input after it is plain")
{
    document->SetBusy(true);
    CKrCommandWindow window;
    // With true as the last argument the text is markup: the tags turn into formatting and &raquo;
    // becomes the single character U+00BB.
    window.PutString(CKrString("\n<b>Pick</b> a point &raquo; "), document.get(), true);
    CKrCommandLine* line = window.GetCommandLine();
    CHECK(window.GetPromptLineText() == QStringLiteral("Pick a point \u00bb "));
    QTextCursor cursor(line->document());
    // A cursor reports the format of the character before it, so position 1 reads the "P" of the
    // bold "Pick".
    cursor.setPosition(1);
    CHECK(cursor.charFormat().fontWeight() == QFont::Bold);
    line->SetInputText(CKrString("<i>1</i>"), true);
    CHECK(window.GetPromptLineText() == QStringLiteral("Pick a point \u00bb <i>1</i>"));
    // By the same rule the input's end reads the last typed character. It must not inherit the
    // prompt's bold, and the typed tags must remain as characters.
    cursor.setPosition(line->GetInputEnd());
    CHECK(cursor.charFormat().fontWeight() != QFont::Bold);
    CHECK(line->GetInputText() == QStringLiteral("<i>1</i>"));
    document->SetBusy(false);
}

TEST_CASE_FIXTURE(WinFixture, "a visible window shows a burst at the next paint, a hidden one at once")
{
    document->SetBusy(true);
    CKrCommandWindow window;
    // No paint would come for a hidden window, so the line has to reach the history without
    // waiting for one.
    window.PutString(CKrString("hidden\n"), document.get());
    CHECK(History() == QStringLiteral("hidden"));

    window.show();
    QString burst;
    for (int i = 0; i < 250; ++i)
        burst += QStringLiteral("line %1\n").arg(i);
    window.PutString(CKrString(burst), document.get());
    CHECK(History() == QStringLiteral("hidden")); // waits for the paint
    // The paint is delivered by hand, so the check does not depend on when the platform would
    // paint the window.
    QPaintEvent paint(window.rect());
    QCoreApplication::sendEvent(&window, &paint);
    // The history keeps its last 100 lines, the newest last.
    CHECK(document->history.blockCount() == 100);
    CHECK(History().endsWith(QStringLiteral("line 248\nline 249")));
    window.hide();
    document->SetBusy(false);
}

TEST_CASE_FIXTURE(WinFixture, "lines of another document go to its history; a document that goes takes its prompt line")
{
    CKrCommandWindow window;
    WinDocument other;
    // The window moves to a drawing as soon as its creation starts, and gives it a prompt line of
    // its own.
    window.DocumentCreateStarted(&other);
    CHECK(window.GetDocument() == &other);
    CHECK(window.GetPromptLineText() == QStringLiteral("Command: "));
    window.DocumentActivated(document.get());
    // The window shows the fixture's document at this point; the print has to follow its document
    // argument and not the document on display.
    window.PutString(CKrString("\nfor the other\n"), &other);
    CHECK(other.history.toPlainText() == QStringLiteral("Command:\nfor the other"));
    CHECK_FALSE(History().contains(QStringLiteral("other")));

    // Destroying a drawing that is not on display drops its prompt state and leaves the current
    // document and the enabled state as they were.
    window.DocumentDestroyed(&other, CKrString());
    CHECK(window.GetPromptState(&other) == nullptr);
    CHECK(window.GetDocument() == document.get());
    CHECK(window.isEnabled());
    window.PutString(CKrString("dropped\n"), &other); // no prompt line: nothing
    // Emptied before the cancel, so that the window finds no active drawing to fall back on. The
    // fixture's own pointer keeps the document valid for the next call.
    services.manager.document.reset();
    window.DocumentCreateCanceled(document.get());
    CHECK(window.GetDocument() == nullptr);
    // No drawing is left: the window's own line shows the idle prompt.
    CHECK(window.isEnabled());
    CHECK(window.GetPromptLineText() == QStringLiteral("Command: "));
}

TEST_CASE_FIXTURE(WinFixture, "the window's names, size, style and context menu")
{
    CKrCommandWindow window;
    CHECK(window.objectName() == QStringLiteral("CKrCommandWindow"));
    CHECK(window.windowTitle() == QStringLiteral("Command Window"));
    CHECK(window.minimumSize() == QSize(320, 18));
    // The object names are more than labels: the style sheet checked below selects the two panes
    // by them.
    CHECK(window.GetCommandLine()->objectName() == QStringLiteral("input"));
    CHECK(window.GetOutputWindow()->objectName() == QStringLiteral("output"));

    // Stored colours have red in the lowest byte.
    CHECK(KrPreferenceColor(0x0000FF) == QColor(255, 0, 0));
    // Red comes from the low byte 0x30, green from the middle byte 0x20 and blue from the high
    // byte 0x10.
    CHECK(KrPreferenceColor(0x102030) == QColor(0x30, 0x20, 0x10));
    // The first colour is the text's, the second the background's; both panes get the same pair.
    window.ApplyDisplaySettings(QColor(255, 255, 255), QColor(0, 0, 128), QStringLiteral("Courier"), 12);
    CHECK(window.styleSheet() == QStringLiteral("QWidget#output { color: #ffffff; background-color: #000080; } "
                                                "QWidget#input { color: #ffffff; background-color: #000080; }"));
    CHECK(window.GetCommandLine()->font().family() == QStringLiteral("Courier"));
    CHECK(window.GetCommandLine()->font().pointSize() == 12);
    CHECK_FALSE(window.GetOutputWindow()->font().bold());

    // Opens the context menu and hands it back hidden. This relies on DisplayContextMenu returning
    // while the menu is still open and on the menu being a child of the window, where findChild
    // can find it.
    auto menuOf = [&] {
        window.DisplayContextMenu(QPoint(1, 1));
        QMenu* menu = window.findChild<QMenu*>();
        REQUIRE(menu);
        menu->hide();
        return menu;
    };
    QApplication::clipboard()->setText(QStringLiteral("LINE"));
    QMenu* menu = menuOf();
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    // No entries of the dialogs the program does not have.
    CHECK(texts == QStringList({"Copy", "Copy History", "Paste", "Paste into command"}));
    CHECK(menu->actions().at(2)->isEnabled());
    // The clipboard takes ownership of this object, so it is not deleted here. It carries text as
    // well as a URL: the text alone would enable Paste, as "LINE" did above, so it is the URL that
    // disables the entry.
    auto* urls = new QMimeData;
    urls->setText(QStringLiteral("file:///tmp/a.dxf"));
    urls->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.dxf"))});
    QApplication::clipboard()->setMimeData(urls);
    CHECK_FALSE(menuOf()->actions().at(2)->isEnabled());
}

TEST_CASE_FIXTURE(WinFixture, "the command line's keys")
{
    // The case runs again from the top for each subcase, so every subcase starts with a fresh
    // window and an empty input.
    CKrCommandWindow window;
    CKrCommandLine* line = window.GetCommandLine();
    // Answers an empty string when nothing was posted, so a missing post fails the comparison
    // instead of reading from an empty list.
    auto lastPost = [&] { return services.posts.isEmpty() ? QString() : services.posts.last().text; };

    // How often a command was entered as typed, for the usage data.
    const auto typed = [](const char* name) {
        const auto commands = GetCommandsOriginRecorder()->Commands(CKrCIPCommandsOriginRecorder::kCommandLine);
        const auto it = commands.find(CKrString(name));
        return it == commands.end() ? 0 : it->second;
    };
    // The recorder is shared by the whole program and keeps its counts between runs, so the
    // subcases compare with these starting values and not with fixed numbers.
    const int typedLines = typed("LINE"), typedLi = typed("LI");

    SUBCASE("Space on an empty line submits an empty line; after text it is typed")
    {
        winKey(line, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        CHECK(lastPost() == QStringLiteral("\n"));
        line->SetInputText(CKrString("LI"), false);
        winKey(line, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        // "LI " is a complete token: the text change submitted it.
        CHECK(lastPost() == QStringLiteral("LI "));
        // Only a line entered with Enter counts as typed.
        CHECK(typed("LI") == typedLi);
    }
    SUBCASE("while the waiting request keeps blanks, each blank is typed, on an empty line too, and only Enter "
            "submits the line")
    {
        struct : CKrUserIOStub
        {
            // Mutable because the const getter below hands out a pointer through which the request
            // can be changed.
            mutable CKrInputContext request;
            CKrInputContext* GetCurrentInputContext() const override { return &request; }
        } io;
        io.request.blanksKept = true;
        document->io = &io;
        // Every character other than a blank is sent as Key_A with its own text, so the input
        // shows that the event's text is what gets typed, not the key code. The string has a
        // leading, an inner and a trailing blank, and none of them may submit.
        for (const QChar c : QStringLiteral(" Hi there "))
            winKey(line, c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_A, Qt::NoModifier, QString(c));
        CHECK(services.posts.isEmpty());
        winKey(line, Qt::Key_Return);
        CHECK(lastPost() == QStringLiteral(" Hi there \n"));
        // The stub ends with this block, so the document must let go of its address first.
        document->io = nullptr;
    }
    SUBCASE("Enter submits the input with its line feed")
    {
        line->SetInputText(CKrString("LINE"), false);
        CHECK(services.posts.isEmpty()); // no complete token yet
        winKey(line, Qt::Key_Return);
        CHECK(lastPost() == QStringLiteral("LINE\n"));
        CHECK(services.posts.last().document == document.get());
        // Counted once for the usage data, without its line feed.
        CHECK(typed("LINE") == typedLines + 1);
    }
    SUBCASE("a LISP expression waits for its closing parenthesis in the input buffer")
    {
        // Stands for the part of the expression entered earlier, with its parenthesis still open.
        document->buffer = CKrString("(setq a ");
        // Buffer and new text together, "(setq a 1", are still open, so nothing is posted. The
        // refused text is not added to the buffer either, which is why the next submit brings the
        // "1" again and the posted expression holds it once.
        window.SubmitInput(CKrString("1\n"));
        CHECK(services.posts.isEmpty());
        CHECK(document->buffer == QStringLiteral("(setq a "));
        window.SubmitInput(CKrString("1)\n"));
        CHECK(lastPost() == QStringLiteral("(setq a 1)\n"));
        CHECK(document->buffer.isEmpty());
    }
    SUBCASE("Escape posts a cancel to the active document")
    {
        winKey(line, Qt::Key_Escape);
        REQUIRE(services.posts.size() == 1);
        // A null document in the post stands for the active one.
        CHECK(services.posts.first().document == nullptr);
        CHECK(services.posts.first().type == kRtCancel);
    }
    SUBCASE("the cursor stays in the input span")
    {
        line->SetInputText(CKrString("abc"), true);
        const int start = line->GetInputStart();
        // The prompt takes 9 characters, so "abc" spans positions 9 to 12. Home and Left stop at
        // 9, End and Right at 12.
        CHECK(start == QStringLiteral("Command: ").size());
        winKey(line, Qt::Key_Home);
        CHECK(line->textCursor().position() == start);
        winKey(line, Qt::Key_Left);
        CHECK(line->textCursor().position() == start);
        // At position 9 there is nothing of the input before the cursor and no pending text, so
        // the prompt must stay whole.
        winKey(line, Qt::Key_Backspace);
        CHECK(window.GetPromptLineText() == QStringLiteral("Command: abc"));
        winKey(line, Qt::Key_End);
        CHECK(line->textCursor().position() == line->GetInputEnd());
        winKey(line, Qt::Key_Right);
        CHECK(line->textCursor().position() == line->GetInputEnd());
        winKey(line, Qt::Key_Backspace);
        CHECK(line->GetInputText() == QStringLiteral("ab"));
    }
    SUBCASE("Backspace at the input start takes back a macro's pending text")
    {
        CKrPromptState* state = window.GetPromptState(document.get());
        // Pending text is held twice, in the window's prompt state and in the document's input
        // buffer. Backspace has to shorten both, or the line shown and the text later submitted
        // would differ.
        state->committed = CKrString("LI");
        document->buffer = CKrString("LI");
        // The fields were set directly, so the line has to be rebuilt before it shows "LI".
        line->RefreshPromptLine(true);
        winKey(line, Qt::Key_Backspace);
        CHECK(state->committed == QStringLiteral("L"));
        CHECK(document->buffer == QStringLiteral("L"));
        CHECK(window.GetPromptLineText() == QStringLiteral("Command: L"));
    }
    SUBCASE("shortcut overrides")
    {
        struct Row
        {
            int key;
            Qt::KeyboardModifiers modifiers;
            const char* input;
            bool taken;
        };
        QApplication::clipboard()->setText(QStringLiteral("x"));
        // Accepting the override keeps the key for the line; leaving it ignored lets an
        // application shortcut have it. Undo and Delete are wanted only when there is input to act
        // on, Copy and Cut are left alone on an empty line, and Paste depends on the clipboard,
        // which holds "x" here.
        const Row rows[] = {
            {Qt::Key_A, Qt::ControlModifier, "", true},     {Qt::Key_Z, Qt::ControlModifier, "ab", true},
            {Qt::Key_Z, Qt::ControlModifier, "", false},
            {Qt::Key_C, Qt::ControlModifier, "", false},    {Qt::Key_X, Qt::ControlModifier, "", false},
            {Qt::Key_Delete, Qt::NoModifier, "", false},    {Qt::Key_Delete, Qt::NoModifier, "ab", true},
            {Qt::Key_V, Qt::ControlModifier, "", true},
        };
        for (const Row& row : rows) {
            CAPTURE(row.key);
            CAPTURE(row.input);
            line->SetInputText(CKrString(row.input), true);
            QKeyEvent override(QEvent::ShortcutOverride, row.key, row.modifiers);
            // Qt creates events as accepted, so without this a handler that did nothing would look
            // as if it had taken the key.
            override.ignore();
            QCoreApplication::sendEvent(line, &override);
            CHECK(override.isAccepted() == row.taken);
        }
        QApplication::clipboard()->clear();
        QKeyEvent paste(QEvent::ShortcutOverride, Qt::Key_V, Qt::ControlModifier);
        paste.ignore();
        QCoreApplication::sendEvent(line, &paste);
        CHECK_FALSE(paste.isAccepted()); // an empty clipboard: the application's
    }
    SUBCASE("Up and Down browse the remembered values")
    {
        // Values are added oldest first, so the first Up gives "second".
        document->commands.AddValue(CKrCommandsHistory::kCommandNames, OdResBuf::newRb(kRtString, OdString("first")));
        document->commands.AddValue(CKrCommandsHistory::kCommandNames, OdResBuf::newRb(kRtString, OdString("second")));
        const char* expected[] = {"second", "first", "first"}; // stays at the oldest
        for (const char* text : expected) {
            winKey(line, Qt::Key_Up);
            CHECK(line->GetInputText().toStdString() == std::string(text));
        }
        // The third Up did not move past the oldest value, so one Down is enough to get from
        // "first" back to "second".
        winKey(line, Qt::Key_Down);
        CHECK(line->GetInputText() == QStringLiteral("second"));
        winKey(line, Qt::Key_Down); // past the newest: nothing
        CHECK(line->GetInputText().isEmpty());
        winKey(line, Qt::Key_Up, Qt::ShiftModifier); // with Shift: not browsing
        CHECK(line->GetInputText().isEmpty());
    }
    SUBCASE("a letter typed in the output pane goes to the line")
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
        // The pane is the receiver, so the letter reaches the line only if the pane passes it on.
        QCoreApplication::sendEvent(window.GetOutputWindow(), &press);
        CHECK(line->GetInputText() == QStringLiteral("q"));
    }
}

TEST_CASE_FIXTURE(WinFixture, "each show of the window, and only a show, tells the auto-update manager")
{
    CKrAutoUpdateManager* manager = GetKrAutoUpdateManager();
    // The notice of a show arrives through the event queue. Without emptying it first, a show from
    // an earlier case could be counted after the starting value is read.
    QCoreApplication::processEvents(); // what earlier cases' windows posted arrives first
    const int before = manager->GetCommandWindowShows();
    CKrCommandWindow window;
    QCoreApplication::processEvents();
    CHECK(manager->GetCommandWindowShows() == before); // made, not shown
    window.show();
    QCoreApplication::processEvents();
    CHECK(manager->GetCommandWindowShows() == before + 1);
    // Showing a visible widget raises no show event, so together with the hide the count must stay
    // at one more than before.
    window.show(); // already shown: no new show
    window.hide();
    QCoreApplication::processEvents();
    CHECK(manager->GetCommandWindowShows() == before + 1);
    // After a hide the window is really shown again, which makes the second show that counts.
    window.show();
    QCoreApplication::processEvents();
    CHECK(manager->GetCommandWindowShows() == before + 2);
    window.hide();
}
