#include "KrGripUpdateReactorImpl.h"
#include "KrDocumentManagerStub.h"
#include "KrReactorTestSupport.h"
#include "KrSystemServicesStub.h"
#include "KrTestSupport.h"
#include "KrViSelectionSet.h"
#include "OdDbHostAppServices.h"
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

// What a person reaches (a pick-first command at the top level, inside LISP,
// a command LISP defined, a command without the pick-first flag) runs in the
// program: tests/process/test_command_line.cpp. The rows here are the ones no
// typed, scripted or LISP input reaches (the click that selects, which keeps
// the set, is a screen case): no transparent command takes the
// pick-first set, and only the program's own commands run beneath a token that
// started none.
TEST_CASE("a pick-first command beneath another command, or beneath a token that started none, leaves the set; every "
          "command ends its remove mode")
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
        bool startedCommand;
        bool lispRegistered;
        bool cleared;
    };
    const Case cases[] = {
        {"inside another command", 0x2, 2, false, true, false, false},
        {"keeps the pick-first set", 0x2 | 0x4000000, 1, false, true, false, false},
        {"a command run beneath a token that started none", 0x2, 1, false, false, false, false},
    };
    for (const Case& c : cases) {
        INFO(c.name);
        owner.calls.clear();
        owner.tokens = c.tokens;
        owner.lisp = c.lisp;
        owner.top = {};
        owner.top.present = true;
        owner.top.startedCommand = c.startedCommand;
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

TEST_CASE("the documents of the document manager answer for their pick-first set" *
          KrRunnerOnly("it replaces the system services, which the running program's own documents use"))
{
    struct Document : CKrDocumentStub
    {
        CKrSelectionSetImplPrivate* set = nullptr;
        CKrSelectionSet* GetSelectionSet() const override { return set; }
    };
    struct Services : CKrSystemServicesStub
    {
        CKrDocumentManagerStub documents;
        CKrDocumentManager& GetDocumentManager() override { return documents; }
    } services;
    CKrSystemServices* previous = GetKrSystemServices();
    SetKrSystemServices(&services);
    auto document = std::make_shared<Document>();
    services.documents.document = document;
    OdStaticRxObject<OdDbHostAppServices> host;
    const OdDbDatabasePtr db = host.createDatabase();

    // Without a set: none, empty, and clearing or the remove mode do nothing.
    CKrReactorDocumentPtr active = GetKrReactorDocuments().GetActive();
    REQUIRE(bool(active));
    CHECK_FALSE(active->HasSelectionSet());
    CHECK(active->IsSelectionSetEmpty());
    active->ClearSelectionSet();
    active->SetSelectionSetRemoveMode(false);

    CKrSelectionSetImplPrivate set(document.get(), false, false);
    document->set = &set;
    set.SetIdArray({db->getModelSpaceId()});
    set.SetRemoveMode(true);
    CHECK(active->HasSelectionSet());
    CHECK_FALSE(active->IsSelectionSetEmpty());
    active->SetSelectionSetRemoveMode(false);
    CHECK_FALSE(set.IsRemoveMode());
    active->ClearSelectionSet();
    CHECK(set.GetCount() == 0);
    CHECK(active->IsSelectionSetEmpty());

    SetKrSystemServices(previous);
}
