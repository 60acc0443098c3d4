/*
 * Exercises name completion with Tab, the pasting of several lines and the second command window.
 * The name list is one object for the whole process, so a case that loads a temporary alias file
 * resets it before and after. The paste cases set PasteEngine as the global script engine, which
 * queues entries and never runs them. A case ends such a script by calling StopScripts, and the
 * state of the queue at that moment decides whether the waiting last line reaches the command
 * line. Events are processed before that line is looked for.
 */
#include "KrCommandLineScriptHandler.h"
#include "KrCommandNameList.h"
#include "KrCommandWindowTestSupport.h"
#include "KrOutputWindow.h"
#include "KrTestSupport.h"
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <doctest/doctest.h>

using namespace KrCommandWindowTest;

namespace {
// WriteOnly truncates, so a second call replaces the earlier alias file. The text is flushed when
// the local QFile is destroyed, so a reader that opens the file after the return sees all of it.
void completionWriteAliases(const QString& folder, const QByteArray& xml)
{
    QFile file(folder + QStringLiteral("/alias.xml"));
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write(xml);
}

// A script engine that queues the script lines it is given.
class PasteEngine : public CKrScriptEngine
{
public:
    bool RunScript(const CKrString&) override { return false; }
    void Reserved1() override {}
    void Reserved2() override {}
    bool RerunLastScript() override { return false; }
    bool IsScriptActive() const override { return active; }
    void SetScriptActive(bool on) override { active = on; }
    void StopScripts() override
    {
        // A handler may remove itself or another one while it is told, which would invalidate an
        // iteration over the member. The loop therefore walks a copy and skips whoever has left
        // the live list meanwhile.
        const std::vector<CKrScriptEngineReactor*> told = handlers;
        for (CKrScriptEngineReactor* handler : told)
            if (std::find(handlers.begin(), handlers.end(), handler) != handlers.end())
                handler->OnScriptsStopped();
        // Cleared only after the handlers were told, so that during OnScriptsStopped they can
        // still see whether lines were left over.
        queue.clear();
        active = false;
    }
    void AddHandler(CKrScriptEngineReactor* handler) override
    {
        // Removing first keeps a handler in the list once, however often it is added; otherwise
        // StopScripts could tell it twice.
        RemoveHandler(handler);
        handlers.push_back(handler);
    }
    void RemoveHandler(CKrScriptEngineReactor* handler) override
    {
        // Removing a handler that is not registered changes nothing.
        handlers.erase(std::remove(handlers.begin(), handlers.end(), handler), handlers.end());
    }
    bool RunScriptText(const CKrString& text) override
    {
        scripts << text;
        // The null entry stands for queued work. Only the count matters, and it stays until a case
        // clears the queue or StopScripts does.
        queue.append(nullptr);
        return true;
    }
    QList<std::shared_ptr<CKrCommandExpression>>& GetQueue() override { return queue; }
    int GetQueueCount() const override { return queue.size(); }

    bool active = false;
    std::vector<CKrScriptEngineReactor*> handlers;
    QStringList scripts;
    QList<std::shared_ptr<CKrCommandExpression>> queue;
};

// The global engine is swapped for the lifetime of one case. doctest runs the body again for each
// SUBCASE with a new fixture, so every subcase starts with an empty engine.
struct PasteFixture : WinFixture
{
    PasteFixture()
    {
        SetKrScriptEngine(&engine);
    }
    ~PasteFixture()
    {
        // The old engine goes back while this one is still alive, because the members are
        // destroyed after this body.
        SetKrScriptEngine(previousEngine);
    }
    // A member initializer runs before the constructor body, so this holds the engine that was set
    // before the fixture's own.
    CKrScriptEngine* previousEngine = GetKrScriptEngine();
    PasteEngine engine;
};
} // namespace

TEST_CASE("Tab completes command, alias and variable names in turn")
{
    QTemporaryDir folder;
    completionWriteAliases(folder.path(), "<?xml version='1.0'?><aliases>"
                                          "<record alias='L' command='LINE'/><other alias='X'/>"
                                          "<record alias='C' command='CIRCLE'/></aliases>");
    // Only record elements count, so the alias X of the other element is left out. The reader
    // keeps the order of the file, L before C.
    CHECK(CKrCommandNameList::ReadAliasFile(folder.path() + QStringLiteral("/alias.xml")) ==
          QStringList({"L", "C"}));
    CHECK(CKrCommandNameList::ReadAliasFile(folder.path() + QStringLiteral("/none.xml")).isEmpty());
    // Now the aliases are in lower case, while the list is expected to hold them in upper case:
    // 'l' is found as "L".
    completionWriteAliases(folder.path(), "<aliases><record alias='l'/><record alias='c'/>"
                                          "<record alias='zqa'/><record alias='zqb'/><record alias='zqb'/></aliases>");

    CKrCommandNameList& names = CKrCommandNameList::Instance();
    names.Reset();
    names.Load(folder.path());
    const QStringList& all = names.GetNames();
    CHECK(all.contains(QStringLiteral("L")));
    CHECK(all.contains(QStringLiteral("C")));
    QStringList sorted = all;
    std::sort(sorted.begin(), sorted.end());
    CHECK(all == sorted);

    // One call of NextCompletion: the text on the line and the name expected for it. The "*"
    // stands for the first name of the whole list, which depends on what else the process has
    // registered.
    struct Step
    {
        const char* prefix;
        const char* offered;
    };
    // A name listed twice is offered twice; the cycle wraps; a prefix
    // without names gives nothing.
    const Step steps[] = {{"", ""},    {"ZQ", "ZQA"}, {"ZQA", "ZQB"}, {"ZQB", "ZQB"}, {"ZQB", "ZQA"},
                          {"", "*"},   {"ZQX", ""},   {"", ""}};
    // The steps share the cycle kept in the list, so their order matters. "ZQ" gives ZQA; ZQA
    // coming back as the prefix continues that cycle with ZQB, then the second ZQB, then ZQA
    // again. An empty prefix yields a name only in the sixth step, right after a completion was
    // offered.
    for (const Step& step : steps) {
        CAPTURE(step.prefix);
        const QString offered = names.NextCompletion(CKrString(step.prefix));
        if (QByteArray(step.offered) == "*")
            CHECK(offered == all.first()); // a fresh cycle over every name
        else
            CHECK(offered.toStdString() == std::string(step.offered));
    }
    names.Reset();
}

// The second Tab finds "QZONE" on the line, yet goes on through the names that begin with "qz" and
// offers QZTWO.
TEST_CASE_FIXTURE(WinFixture, "Tab in the command line replaces the input only with a completion")
{
    QTemporaryDir folder;
    completionWriteAliases(folder.path(), "<aliases><record alias='qzone'/><record alias='qztwo'/></aliases>");
    CKrCommandNameList::Instance().Reset();
    CKrCommandNameList::Instance().Load(folder.path());
    CKrCommandWindow window;
    CKrCommandLine* line = window.GetCommandLine();
    line->SetInputText(CKrString("qz"), false);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // sendEvent does not take ownership, so the same event object on the stack can be sent again.
    QCoreApplication::sendEvent(line, &tab);
    CHECK(line->GetInputText() == QStringLiteral("QZONE"));
    QCoreApplication::sendEvent(line, &tab);
    CHECK(line->GetInputText() == QStringLiteral("QZTWO"));
    // No name begins with "qqqq", so the completion is empty, and an empty completion must not
    // wipe out what was typed.
    line->SetInputText(CKrString("qqqq"), false);
    QCoreApplication::sendEvent(line, &tab);
    CHECK(line->GetInputText() == QStringLiteral("qqqq"));
    CKrCommandNameList::Instance().Reset();
}

TEST_CASE_FIXTURE(PasteFixture, "pasting several lines runs them, and the last line waits")
{
    CKrCommandWindow window;
    // KrHandleMultiLinePaste is given only the text, so the window has to be reachable through the
    // services.
    services.frame.window = &window;

    SUBCASE("text with at most one line feed is pasted as it is")
    {
        // False tells the caller that the text was not taken over; one line feed at the end is not
        // enough to start a script.
        CHECK_FALSE(KrHandleMultiLinePaste(QStringLiteral("LINE")));
        CHECK_FALSE(KrHandleMultiLinePaste(QStringLiteral("LINE\n")));
        CHECK(engine.scripts.isEmpty());
    }
    SUBCASE("A is submitted, B runs as a script, C follows the script")
    {
        QApplication::clipboard()->setText(QStringLiteral("A\nB\nC"));
        window.OnPaste();
        REQUIRE(services.posts.size() == 1);
        CHECK(services.posts.first().text == QStringLiteral("A\n"));
        CHECK(engine.scripts == QStringList({"B\n"}));
        // RunScriptText of this engine does not touch the flag, so it is the paste that switched
        // it on.
        CHECK(engine.active);
        REQUIRE(CKrCommandLineScriptHandler::Current());
        CHECK(CKrCommandLineScriptHandler::Current()->GetTail() == QStringLiteral("C"));

        // The script's last line is taken: the engine lets go of its handlers.
        engine.queue.clear();
        // With the queue emptied first, the stop looks like a script that ran to its end, and the
        // tail may follow.
        engine.StopScripts();
        CHECK(CKrCommandLineScriptHandler::Current() == nullptr);
        CHECK(engine.handlers.empty());
        // The tail is looked for only after pending events have run, so an insertion that was
        // posted is seen as well.
        QCoreApplication::processEvents();
        CHECK(window.GetCommandLine()->GetInputText().endsWith(QStringLiteral("C")));
    }
    SUBCASE("a second paste while the first script runs drops the first tail")
    {
        CHECK(KrHandleMultiLinePaste(QStringLiteral("A\nB\nFIRSTTAIL")));
        CHECK(KrHandleMultiLinePaste(QStringLiteral("D\nE\nF")));
        // The second paste replaced the first one's handler instead of joining it, so the stop
        // below brings in one tail, F.
        CHECK(engine.handlers.size() == 1);
        engine.queue.clear();
        engine.StopScripts();
        QCoreApplication::processEvents();
        const QString shown = window.GetPromptLineText();
        CHECK_FALSE(shown.contains(QStringLiteral("FIRSTTAIL")));
        CHECK(shown.endsWith(QStringLiteral("F")));
    }
    SUBCASE("scripts cancelled while lines are queued leave the tail out")
    {
        CHECK(KrHandleMultiLinePaste(QStringLiteral("A\nB\nC")));
        // Unlike the cases above, the queue still has its entry here, so the stop counts as a
        // cancel and C is dropped.
        engine.StopScripts(); // B is still queued
        QCoreApplication::processEvents();
        CHECK_FALSE(window.GetPromptLineText().endsWith(QStringLiteral("C")));
    }
    // The services outlive the local window, so the pointer must not stay behind.
    services.frame.window = nullptr;
}

TEST_CASE_FIXTURE(WinFixture, "the second window shows the same history and keeps its place" * kKrRunnerOnly)
{
    // A geometry stored by an earlier run would otherwise decide the size of the second window.
    QSettings().remove(QStringLiteral("window/second_cmdwnd_geometry"));
    const QRect placed(40, 50, 500, 300);
    {
        // The windows live in this block only. Its end plays the part of closing the program,
        // after which the geometry has to be in the settings.
        CKrCommandWindow window;
        window.PutString(CKrString("\nfirst\n"), document.get());
        window.ShowSecondWindow(true);
        CKrCommandWindow* second = window.GetSecondWindow();
        REQUIRE(second);
        CHECK(second->IsSecondWindow());
        CHECK(services.ui.shortcutWindows == QList<QWidget*>({second}));
        // Its pane shows a copy of the history text, laid out at its own
        // width, that follows the history.
        CHECK(second->GetOutputWindow()->document() != &document->history);
        CHECK(second->GetOutputWindow()->toPlainText() == History());
        // The two command lines share one text document, unlike the panes, so input typed in
        // either window shows in both.
        CHECK(second->GetCommandLine()->document() == window.GetCommandLine()->document());
        // Its output goes to the main window.
        second->PutString(CKrString("second\n"), document.get());
        QPaintEvent paint(second->rect()); // shown: the lines wait for a paint
        QCoreApplication::sendEvent(second, &paint);
        CHECK(History().endsWith(QStringLiteral("second")));
        CHECK(second->GetOutputWindow()->toPlainText() == History());
        second->setGeometry(placed);
        window.ShowSecondWindow(false);
        CHECK_FALSE(second->isVisible());
        window.ShowSecondWindow(true);
        CHECK(second->isVisible());
        // Only the size is compared, here and below, since a window system may move a window.
        CHECK(second->geometry().size() == placed.size());
    }
    // After a restart the stored geometry comes back.
    CHECK_FALSE(QSettings().value(QStringLiteral("window/second_cmdwnd_geometry")).toByteArray().isEmpty());
    CKrCommandWindow again;
    again.ShowSecondWindow(true);
    REQUIRE(again.GetSecondWindow());
    CHECK(again.GetSecondWindow()->geometry().size() == placed.size());
}
