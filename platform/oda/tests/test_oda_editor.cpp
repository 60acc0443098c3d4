/*
 * Exercises the editor and command stack through reactors that write what they hear into string
 * lists, which the tests then compare with the expected order of events. Editor tests mostly build
 * their own editor; two put one in the registry through EditorSwap, which restores the earlier
 * one. Command tests share the stack that odedRegCmds returns, so StackFixture clears its two test
 * groups and its reactor on the way out. Commands run a stored function, and whether that returns,
 * cancels or throws decides which closing event is expected.
 */
#include "OdaKit.h"
#include <doctest/doctest.h>

namespace {
// One object takes part in three reactor interfaces, so a single registration can show which of
// them an event reached. The one-argument commandWillStart logs "editor start" and the
// two-argument one "stack start", which keeps the two routes apart in one list.
struct EditorLog : OdEditorReactor, OdEdLispEngineReactor, OdEdCommandStackReactor
{
    QStringList events;
    // When set, beginQuit throws OdEdCancel. The event is logged before the throw, so a vetoing
    // reactor still shows that it was asked.
    bool veto = false;
    void sysVarWillChange(OdDbDatabase*, const OdString& n) override { events << "will " + n; }
    void sysVarChanged(OdDbDatabase*, const OdString& n) override { events << "changed " + n; }
    void commandWillStart(const OdString& n) override { events << "editor start " + n; }
    void commandEnded(const OdString& n) override { events << "editor end " + n; }
    void beginQuit() override
    {
        events << "begin quit";
        if (veto)
            throw OdEdCancel();
    }
    void quitAborted() override { events << "quit aborted"; }
    void pickfirstModified() override { events << "pickfirst"; }
    void lispWillStart(OdEdCommandContext*, const OdString& line) override { events << "lisp " + line; }
    void commandWillStart(OdEdCommand* c, OdEdCommandContext*) override { events << "stack start " + c->globalName(); }
};

struct TestContext : OdEdCommandContext
{
    // Commands here run without a drawing, so a command body must not count on a database.
    OdRxObject* baseDatabase() override { return nullptr; }
};

struct TestCommand : OdEdCommand
{
    OdString group, global, local;
    std::function<void()> body;
    const OdString groupName() const override { return group; }
    const OdString globalName() const override { return global; }
    // Without a local name the command answers to its global one, so makeCommand callers may leave
    // the local name empty.
    const OdString localName() const override { return local.isEmpty() ? global : local; }
    void execute(OdEdCommandContext*) override
    {
        // An empty function counts as a command that succeeds; whatever the body throws passes
        // straight on to the stack.
        if (body)
            body();
    }
};

// Callers hand the raw pointer of the returned temporary to addCommand. The temporary dies at the
// end of that statement, so the command lives on through the reference the stack holds.
OdEdCommandPtr makeCommand(const char* group, const char* global, const char* local = "",
                           std::function<void()> body = {})
{
    auto cmd = OdRxObjectImpl<TestCommand>::createObject();
    cmd->group = OdString(group);
    cmd->global = OdString(global);
    cmd->local = OdString(local);
    cmd->body = std::move(body);
    return OdEdCommandPtr(cmd);
}

struct StackLog : OdEdCommandStackReactor
{
    // The group is logged for additions alone, because the tests add the same global name to two
    // groups and must tell those entries apart.
    QStringList events;
    void commandAdded(OdEdCommand* c) override { events << "added " + c->groupName() + "," + c->globalName(); }
    void commandWillBeRemoved(OdEdCommand* c) override { events << "removed " + c->globalName(); }
    void commandWillStart(OdEdCommand* c, OdEdCommandContext*) override { events << "start " + c->globalName(); }
    void commandEnded(OdEdCommand* c, OdEdCommandContext*) override { events << "end " + c->globalName(); }
    void commandCancelled(OdEdCommand* c, OdEdCommandContext*) override { events << "cancel " + c->globalName(); }
    void commandFailed(OdEdCommand* c, OdEdCommandContext*) override { events << "fail " + c->globalName(); }
};

// Puts a fresh editor in place for the test and gives the old one back.
struct EditorSwap
{
    OdEditorPtr previous;
    OdSmartPtr<OdEditorImpl> editor = OdRxObjectImpl<OdEditorImpl>::createObject();
    // odedSetEditor returns the editor it replaces. Keeping it in a smart pointer holds it until
    // the destructor registers it again, even if a test has overwritten the registry entry
    // meanwhile.
    EditorSwap() { previous = odedSetEditor(editor); }
    ~EditorSwap() { odedSetEditor(previous); }
};

struct StackFixture
{
    OdEdCommandStackPtr stack = odedRegCmds();
    OdStaticRxObject<StackLog> log;
    StackFixture() { stack->addReactor(&log); }
    ~StackFixture()
    {
        // The groups go first, while the log is still attached and alive. The reactor must be
        // taken off in this body because the log member is destroyed right after it, while the
        // stack may live on.
        stack->removeGroup(OdString("KRODA_TEST_A"));
        stack->removeGroup(OdString("KRODA_TEST_B"));
        stack->removeReactor(&log);
    }
};
} // namespace

TEST_CASE("editor reactors hear system variable events and may leave during one")
{
    auto editor = OdRxObjectImpl<OdEditorImpl>::createObject();
    OdStaticRxObject<EditorLog> first, second, third;
    struct Remover : OdEditorReactor
    {
        OdEditor* editor = nullptr;
        OdRxEventReactor* victim = nullptr;
        // Removes the entry being called and one further down the list, the two cases that can
        // upset a walk in progress.
        void sysVarWillChange(OdDbDatabase*, const OdString&) override
        {
            editor->removeReactor(this);
            editor->removeReactor(victim);
        }
    };
    OdStaticRxObject<Remover> remover;
    remover.editor = editor.get();
    remover.victim = &second;
    editor->addReactor(&first);
    editor->addReactor(&remover);
    editor->addReactor(&second);
    editor->addReactor(&first); // once only

    editor->fire_sysVarWillChange(nullptr, OdString("OSMODE"));
    // The list is first, remover, second. The first reactor was called before the removals and
    // hears the event once despite being added twice; the second was removed before its turn and
    // hears nothing.
    CHECK(first.events == QStringList{"will OSMODE"});
    CHECK(second.events.isEmpty());
    // Compacted after the walk; a reactor added now hears the next event.
    CHECK(editor->reactors().size() == 1);
    // Added after the walk has ended, so it misses "will OSMODE" and its log starts with the next
    // event.
    editor->addReactor(&third);
    editor->fire_sysVarChanged(nullptr, OdString("OSMODE"));
    CHECK(first.events.last() == "changed OSMODE");
    CHECK(third.events == QStringList{"changed OSMODE"});
    // The pickfirst notice reaches the editor reactors present.
    editor->fire_pickfirstModified();
    CHECK(first.events.last() == "pickfirst");
    CHECK(third.events == QStringList{"changed OSMODE", "pickfirst"});
}

TEST_CASE("a beginQuit veto aborts the quit for every reactor")
{
    auto editor = OdRxObjectImpl<OdEditorImpl>::createObject();
    OdStaticRxObject<EditorLog> keen, reluctant, late;
    editor->addReactor(&keen);
    editor->addReactor(&reluctant);
    editor->addReactor(&late);
    CHECK(editor->beginQuit());
    CHECK(late.events == QStringList{"begin quit"});

    reluctant.veto = true;
    CHECK_FALSE(editor->beginQuit());
    // Two "begin quit" entries come from the accepted and the vetoed call. The abort notice goes
    // back to a reactor that had already agreed.
    CHECK(keen.events == QStringList{"begin quit", "begin quit", "quit aborted"});
    CHECK(late.events == QStringList{"begin quit", "quit aborted"}); // not asked after the veto
    // The walk ended cleanly: removal works at once again.
    editor->removeReactor(&late);
    CHECK(editor->reactors().size() == 2);
}

TEST_CASE("the registered editor is replaceable and LISP events reach LISP reactors")
{
    EditorSwap swap;
    CHECK(odedEditor().get() == swap.editor.get());
    CHECK(odrxEvent().get() == swap.editor.get());
    OdStaticRxObject<EditorLog> log;
    // Has no LISP interface. It sits in the same list so that the LISP event has to pass over a
    // reactor that cannot take it.
    struct PlainReactor : OdEditorReactor
    {
    };
    OdStaticRxObject<PlainReactor> plain;
    swap.editor->addReactor(&log);
    swap.editor->addReactor(&plain);
    TestContext ctx;
    odedEditor()->fire_lispWillStart(&ctx, OdString("(+ 1 2)"));
    CHECK(log.events == QStringList{"lisp (+ 1 2)"});

    // A foreign object under "OdEditor" is no editor.
    odrxSysRegistry()->putAt(OdString("OdEditor"), OdRxObjectImpl<OdRxObject>::createObject());
    // The lookup checks the type of the registered object and gives null for a wrong one. The
    // swap's destructor then puts the earlier editor back over the foreign object.
    CHECK_FALSE(odedEditor());
}

TEST_CASE("commands are grouped, looked up without letter case and unique per group")
{
    StackFixture f;
    f.stack->addCommand(makeCommand("KRODA_TEST_A", "KrOdaLine", "KrOdaLinie").get());
    f.stack->addCommand(makeCommand("KRODA_TEST_B", "KrOdaLine").get());
    f.stack->addCommand(makeCommand("KRODA_TEST_B", "KrOdaCircle").get());
    try {
        // Differs from the first command in letter case alone and is in the same group, so it
        // collides; the same name in KRODA_TEST_B was accepted above.
        f.stack->addCommand(makeCommand("KRODA_TEST_A", "KRODALINE").get());
        FAIL("a duplicate global name must throw");
    } catch (const OdError& e) {
        CHECK(e.code() == eDuplicateKey);
    }

    // With no flags given the lookup also considers local names; restricted to global names, the
    // same text finds nothing.
    OdEdCommandPtr byLocal = f.stack->lookupCmd(OdString("krodalinie"));
    REQUIRE(byLocal);
    CHECK(byLocal->groupName() == "KRODA_TEST_A");
    CHECK_FALSE(f.stack->lookupCmd(OdString("krodalinie"), OdEdCommandStack::kGlobalNames));
    // Both groups hold this global name, so the group argument decides which command comes back.
    CHECK(f.stack->lookupCmd(OdString("KRODALINE"), 3, OdString("KRODA_TEST_B"))->groupName() == "KRODA_TEST_B");
    CHECK(f.stack->commandsInGroup(OdString("KRODA_TEST_B")).size() == 2);

    CHECK(f.stack->removeCmd(OdString("KRODA_TEST_B"), OdString("krodacircle")));
    // The first removal matched in lower case and took the command out, so a second one reports
    // false. Removing a group twice behaves the same way.
    CHECK_FALSE(f.stack->removeCmd(OdString("KRODA_TEST_B"), OdString("KrOdaCircle")));
    CHECK(f.stack->removeGroup(OdString("KRODA_TEST_A")));
    CHECK_FALSE(f.stack->removeGroup(OdString("KRODA_TEST_A")));
    CHECK_FALSE(f.stack->lookupCmd(OdString("KrOdaLinie")));
    // The rejected duplicate leaves no "added" entry. The last "removed KrOdaLine" is group A's;
    // group B's command is still on the stack and goes with the fixture, after this check.
    CHECK(f.log.events
          == QStringList{"added KRODA_TEST_A,KrOdaLine", "added KRODA_TEST_B,KrOdaLine",
                         "added KRODA_TEST_B,KrOdaCircle", "removed KrOdaCircle", "removed KrOdaLine"});
}

TEST_CASE("command execution fires start and an end, cancel or failure")
{
    StackFixture f;
    EditorSwap swap;
    OdStaticRxObject<EditorLog> editorLog;
    swap.editor->addReactor(&editorLog);
    TestContext ctx;

    struct Case
    {
        const char* name;
        std::function<void()> body;
        const char* outcome;
    };
    const Case cases[] = {
        {"KrOdaOk", {}, "end"},
        {"KrOdaEsc", [] { throw OdEdCancel(); }, "cancel"},
        {"KrOdaBad", [] { throw OdError(eInvalidInput); }, "fail"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        f.stack->addCommand(makeCommand("KRODA_TEST_A", c.name, "", c.body).get());
        // Drops the "added" entry of the command just registered, so the list holds the events of
        // the execution alone.
        f.log.events.clear();
        // Run in lower case, yet the events below carry the name as registered. The other two
        // outcomes also reach the caller as exceptions, after the stack has reported them.
        if (QString(c.outcome) == "end")
            f.stack->executeCommand(OdString(c.name).toLower(), &ctx);
        else
            CHECK_THROWS_AS(f.stack->executeCommand(OdString(c.name), &ctx), OdError);
        CHECK(f.log.events == QStringList{QString("start ") + c.name, QString(c.outcome) + " " + c.name});
    }
    // The editor's reactor hears both faces; the end only for the command that ended.
    CHECK(editorLog.events.count("stack start KrOdaOk") == 1);
    CHECK(editorLog.events.contains("editor start KrOdaEsc"));
    CHECK(editorLog.events.filter("editor end").size() == 1);

    // An editor reactor also on the stack hears each event once.
    f.stack->addReactor(&editorLog);
    // The reactor is now registered with the editor and the stack, so a stack that notified both
    // lists blindly would log the start twice.
    editorLog.events.clear();
    f.stack->executeCommand(OdString("KrOdaOk"), &ctx);
    CHECK(editorLog.events.count("stack start KrOdaOk") == 1);
    f.stack->removeReactor(&editorLog);
}

TEST_CASE("unknown commands are offered to the reactors")
{
    StackFixture f;
    struct Provider : OdEdCommandStackReactor
    {
        OdEdCommandPtr answer;
        OdEdCommandPtr unknownCommand(const OdString& name, OdEdCommandContext*) override
        {
            // A null pointer means that this reactor does not know the name either.
            return name == "KRODAMAGIC" ? answer : OdEdCommandPtr();
        }
    };
    OdStaticRxObject<Provider> provider;
    bool ran = false;
    // Kept out of the stack on purpose, so the name can be resolved through the reactor alone.
    provider.answer = makeCommand("KRODA_TEST_A", "KrOdaMagic", "", [&] { ran = true; });
    f.stack->addReactor(&provider);
    TestContext ctx;
    CHECK(odedFireUnknownCommand(f.stack.get(), OdString("KRODAMAGIC"), &ctx).get() == provider.answer.get());
    f.stack->executeCommand(OdString("KRODAMAGIC"), &ctx);
    CHECK(ran);
    try {
        // The provider answers null for this name, so the execution ends in eKeyNotFound.
        f.stack->executeCommand(OdString("KRODANOTHING"), &ctx);
        FAIL("an unknown command must throw");
    } catch (const OdError& e) {
        CHECK(e.code() == eKeyNotFound);
    }
    // The provider is a local that dies before the fixture, so it must leave the stack while it
    // still exists.
    f.stack->removeReactor(&provider);
}

TEST_CASE("a command context keeps named data")
{
    TestContext ctx;
    auto data = OdRxObjectImpl<OdRxObject>::createObject();
    ctx.setArbitraryData(OdString("KrOdaKey"), data.get());
    CHECK(ctx.arbitraryData(OdString("KrOdaKey")).get() == data.get());
    ctx.setArbitraryData(OdString("KrOdaKey"), nullptr);
    CHECK_FALSE(ctx.arbitraryData(OdString("KrOdaKey")));
    // Setting null dropped the entry and its reference; the one left belongs to the local pointer.
    CHECK(data->numRefs() == 1);
}
