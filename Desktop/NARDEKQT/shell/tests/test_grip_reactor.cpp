#include "KrGripUpdateReactorImpl.h"
#include "KrReactorTestSupport.h"
#include <doctest/doctest.h>

namespace {
class TestGripReactor : public CKrGripUpdateReactorImpl
{
public:
    FakeReactorDocuments documents;

protected:
    CKrReactorDocuments& Documents() override { return documents; }
};
} // namespace

TEST_CASE("a command that used the pick-first set clears it at the top level; every command ends its remove mode")
{
    OdStaticRxObject<TestGripReactor> reactor;
    FakeReactorDocument active, owner;
    reactor.documents.active = &active;
    FakeCommandContext ctx;
    reactor.documents.contexts << std::make_pair(static_cast<OdEdCommandContext*>(&ctx), &owner);

    struct Case
    {
        const char* name;
        OdInt32 flags;
        int tokens;
        bool lisp;
        bool kernelFlag;
        bool lispRegistered;
        bool cleared;
    };
    const Case cases[] = {
        {"pick-first command at the top level", 0x2, 1, false, true, false, true},
        {"inside another command", 0x2, 2, false, true, false, false},
        {"inside a LISP expression", 0x2, 2, true, true, false, true},
        {"a command defined by LISP", 0x2, 1, false, true, true, false},
        {"without the pick-first flag", 0, 1, false, true, false, false},
        {"keeps the pick-first set", 0x2 | 0x4000000, 1, false, true, false, false},
        {"token without the kernel's flag", 0x2, 1, false, false, false, false},
    };
    for (const Case& c : cases) {
        INFO(c.name);
        owner.calls.clear();
        owner.tokens = c.tokens;
        owner.lisp = c.lisp;
        owner.top = {};
        owner.top.present = true;
        owner.top.kernelFlag = c.kernelFlag;
        owner.top.lispRegistered = c.lispRegistered;
        FakeCommand cmd("CMD", c.flags);
        reactor.commandEnded(&cmd, &ctx);
        const QStringList expected = c.cleared ? QStringList({"clear", "remove mode off"})
                                               : QStringList({"remove mode off"});
        CHECK(owner.calls == expected);
        CHECK(active.calls.isEmpty());
    }

    // Without a context the active document; without a selection set nothing.
    FakeCommand cmd("CMD", 0);
    reactor.commandEnded(&cmd, nullptr);
    CHECK(active.calls == QStringList({"remove mode off"}));
    active.calls.clear();
    active.hasSelection = false;
    reactor.commandEnded(&cmd, nullptr);
    CHECK(active.calls.isEmpty());
    reactor.documents.active = nullptr;
    reactor.commandEnded(&cmd, nullptr); // no document: nothing happens
}
