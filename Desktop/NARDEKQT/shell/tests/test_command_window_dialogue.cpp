/*
 * Checks how a command's prompts, answers and cancellation show in the command window's history
 * and prompt line. The table rows run the same PICKAPOINT command and answer its point prompt by
 * key events, by a script string sent while the prompt waits, or by one script line holding both
 * command and answer. Except for that last kind, the answer comes from a zero-delay timer set
 * before the command starts, because entering the command leads straight into the waiting prompt.
 * Rows share one window, so each compares only the history lines added after its own mark.
 */
#include "KrCommandLine.h"
#include "KrCommandWindow.h"
#include "KrHostAppServices.h"
#include "KrMainWindowImpl.h"
#include "KrRoutingTestSupport.h"
#include "KrShellTestSupport.h"
#include "KrUserIO.h"
#include <QKeyEvent>
#include <QTimer>

using namespace KrRoutingTest;

namespace {
// Types a line into the command line and presses Enter.
void dialogueEnter(CKrCommandWindow* window, const QString& text)
{
    window->GetCommandLine()->SetInputText(CKrString(text), false);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(window->GetCommandLine(), &enter);
}

void dialogueEscape(CKrCommandWindow* window)
{
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(window->GetCommandLine(), &escape);
}

// The history's lines after the mark.
QStringList dialogueLinesAfter(CKrCommandWindow* window, int mark)
{
    return window->GetHistoryText().split(QLatin1Char('\n')).mid(mark);
}

// Gives the index that the next history line will have. Splitting an empty string still yields one
// empty element, hence the separate 0; a history of "a\nb" gives 2.
int dialogueMark(CKrCommandWindow* window)
{
    return window->GetHistoryText().isEmpty() ? 0 : window->GetHistoryText().split(QLatin1Char('\n')).size();
}
} // namespace

TEST_CASE_FIXTURE(RoutingFixture, "the command window shows the dialogue as the user sees it")
{
    KR_REQUIRE_EVENT_LOOPS();
    CKrMainWindowImpl main;
    CKrCommandWindow* window = main.GetCommandWindow();
    REQUIRE(window);
    REQUIRE(window->GetDocument() == document);
    CHECK(window->GetPromptLineText() == QStringLiteral("Command: "));

    // A script's answer shows as the text it gave, as a typed one does.
    enum class Answer { Typed, Escape, Queued, ScriptLine };
    struct Row
    {
        const char* name;
        Answer answer;
        QStringList lines;
    };
    const Row rows[] = {
        {"typed", Answer::Typed, {"Command: PICKAPOINT", "Specify point: 10,10"}},
        {"queued by a script while asking", Answer::Queued, {"Command: PICKAPOINT", "Specify point: 10,10"}},
        {"a script line with command and answer", Answer::ScriptLine, {"Command: PICKAPOINT", "Specify point: 10,10"}},
        {"cancelled", Answer::Escape, {"Command: PICKAPOINT", "Specify point: *Cancel*"}},
    };
    // Filled by the timer while the point prompt is open and read after Drain(); cleared for each
    // row so that a timer that never fired cannot pass on the previous row's prompt.
    QString promptWhileAsking;
    AddCommand(QStringLiteral("PICKAPOINT"),
               [&](OdEdCommandContext*) { document->GetUserIO()->GetPoint(CKrString("\nSpecify point: ")); });
    for (const Row& row : rows) {
        CAPTURE(row.name);
        const int mark = dialogueMark(window);
        promptWhileAsking.clear();
        if (row.answer != Answer::ScriptLine) {
            // Must be set before PICKAPOINT is entered: it fires from the event loop that runs
            // while GetPoint waits. The captures by reference hold because the answer is given
            // before the iteration ends.
            QTimer::singleShot(0, [&] {
                promptWhileAsking = window->GetPromptLineText();
                if (row.answer == Answer::Typed) {
                    dialogueEnter(window, QStringLiteral("10,10"));
                } else if (row.answer == Answer::Queued) {
                    CKrExpressionParserData script;
                    // The space after the coordinates closes the answer; the expected history line
                    // shows "10,10" without it.
                    services().SendStringToExecute(document, &script, OdResBuf::newRb(kDxfText, OdString("10,10 ")));
                } else {
                    dialogueEscape(window);
                }
            });
        }
        if (row.answer == Answer::ScriptLine) {
            // The line answers the prompt itself: nothing waits for it.
            CKrExpressionParserData script;
            services().SendStringToExecute(document, &script, OdResBuf::newRb(kDxfText, OdString("PICKAPOINT 10,10 ")));
        } else {
            dialogueEnter(window, QStringLiteral("PICKAPOINT"));
        }
        Drain();
        if (row.answer != Answer::ScriptLine)
            CHECK(promptWhileAsking.toStdString() == std::string("Specify point: "));
        // Joining the lines with a bar compares count, order and text at once, and a failure
        // prints both sides whole.
        CHECK(dialogueLinesAfter(window, mark).join(QLatin1Char('|')).toStdString() == row.lines.join(QLatin1Char('|')).toStdString());
        // Once the command has ended, the idle prompt is the prompt line.
        CHECK(window->GetPromptLineText().toStdString() == std::string("Command: "));
    }

    // LASTPROMPT holds the last history line as it reads.
    CKrHostAppServices* host = services().GetHostAppServices();
    REQUIRE(host);
    // Depends on the cancelled row being the last in the table; a row added after it changes the
    // text expected here.
    CHECK(QString(host->getLASTPROMPT()).toStdString() == std::string("Specify point: *Cancel*"));

    // doctest runs the test case again for each subcase, so each one starts with a new main window
    // on which the whole table has already run.
    SUBCASE("Escape with no command running")
    {
        const int mark = dialogueMark(window);
        dialogueEscape(window);
        Drain();
        CHECK(dialogueLinesAfter(window, mark).join(QLatin1Char('|')).toStdString() == std::string("Command: *Cancel*"));
        CHECK(window->GetPromptLineText() == QStringLiteral("Command: "));
    }
    SUBCASE("CMDLNTEXT names the idle prompt")
    {
        // The variable holds only the name; the colon and space are added for display, so "Cmd"
        // shows as "Cmd: ". The prompt line is read after a message has been written.
        host->setCMDLNTEXT(OdString("Cmd"));
        services().WriteMessage(CKrString("note"));
        CHECK(window->GetPromptLineText() == QStringLiteral("Cmd: "));
        host->setCMDLNTEXT(OdString());
        services().WriteMessage(CKrString("note"));
        CHECK(window->GetPromptLineText() == QStringLiteral("Command: "));
    }
}
