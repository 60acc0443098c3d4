// A reactor's place in a document manager: it leaves the manager it joined,
// whichever services are current by then, and never one that is gone.
#include "KrDocumentManagerStub.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include <algorithm>
#include <memory>
#include <vector>
#include <doctest/doctest.h>

namespace {
struct ListingManager : CKrDocumentManagerStub
{
    std::vector<CKrDocumentManagerReactor*> reactors;
    void AddReactor(CKrDocumentManagerReactor* reactor) override { reactors.push_back(reactor); }
    void RemoveReactor(CKrDocumentManagerReactor* reactor) override
    {
        reactors.erase(std::remove(reactors.begin(), reactors.end(), reactor), reactors.end());
    }
    bool HasReactor(CKrDocumentManagerReactor* reactor) const override
    {
        return std::find(reactors.begin(), reactors.end(), reactor) != reactors.end();
    }
};

struct ManagerServices : CKrSystemServicesStub
{
    explicit ManagerServices(CKrDocumentManager& documents) : manager(documents) {}
    CKrDocumentManager& GetDocumentManager() override { return manager; }
    CKrDocumentManager& manager;
};

// The services current while the case runs, put back afterwards.
struct CurrentServices
{
    CKrSystemServices* previous = GetKrSystemServices();
    ~CurrentServices() { SetKrSystemServices(previous); }
};
} // namespace

TEST_CASE("a reactor leaves the document manager it joined, whichever services are current, and none that went")
{
    CurrentServices restore;
    ListingManager first, second;
    ManagerServices firstServices(first), secondServices(second);
    CKrDocumentManagerReactor reactor;

    SetKrSystemServices(&firstServices);
    {
        CKrDocumentManagerMembership membership(&reactor);
        REQUIRE(membership.JoinCurrent());
        CHECK(first.HasReactor(&reactor));
        // Other services become current: the reactor still leaves the first
        // manager, and the second never held it.
        SetKrSystemServices(&secondServices);
        membership.Leave();
        CHECK_FALSE(first.HasReactor(&reactor));
        CHECK(second.reactors.empty());
        // Joining again takes the current one; the membership's end leaves it.
        REQUIRE(membership.JoinCurrent());
        CHECK(membership.GetManager() == &second);
    }
    CHECK(second.reactors.empty());
    CHECK(first.reactors.empty());

    // A manager that went is not touched when the reactor leaves.
    auto gone = std::make_unique<ListingManager>();
    CKrDocumentManagerMembership membership(&reactor);
    membership.Join(gone.get());
    REQUIRE(CKrDocumentManager::IsLive(gone.get()));
    gone.reset();
    CHECK_FALSE(CKrDocumentManager::IsLive(membership.GetManager()));
    membership.Leave();
    CHECK(membership.GetManager() == nullptr);

    // Services without documents: nothing joined.
    CKrSystemServicesStub bare;
    SetKrSystemServices(&bare);
    CHECK_FALSE(membership.JoinCurrent());
    CHECK(membership.GetManager() == nullptr);
}
