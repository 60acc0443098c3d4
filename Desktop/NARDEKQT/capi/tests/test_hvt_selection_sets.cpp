// The selection sets the C interface hands out: registered under names of
// their own, freed by use count, let go with the document; a client's pick
// set is found by its name only while it is registered.
#include "KrAPIFunctionTable.h"
#include "KrDocumentManagerStub.h"
#include "KrDocumentStub.h"
#include "KrHvtSelectionSets.h"
#include "KrHvtWrapper.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include <cstddef>
#include <doctest/doctest.h>

namespace {
struct PickfirstDocument : CKrDocumentStub
{
    CHvtPickSet pickfirst;
    CKrSelectionSet* GetSelectionSet() const override { return const_cast<CHvtPickSet*>(&pickfirst); }
};

struct PickfirstServices : CKrSystemServicesStub
{
    CKrDocumentManagerStub manager;
    CKrDocumentManager& GetDocumentManager() override { return manager; }
};

struct CountedSet : CHvtPickSet
{
    explicit CountedSet(int& alive) : m_alive(alive) { ++m_alive; }
    ~CountedSet() override { --m_alive; }
    int& m_alive;
};

OdDbObjectId anId(OdDbDatabase* database, OdUInt64 handle)
{
    return database->getOdDbObjectId(OdDbHandle(handle), true);
}

int hookClient(int, const double*, const double*)
{
    return 5100;
}

struct RecordingHook : CKrMouseHookFace
{
    void SetMouseHook(KrMouseHookCallback c, int m) override
    {
        callback = c;
        mode = m;
    }
    bool HasMouseHook() const override { return callback != nullptr; }
    int GetMouseHookMode() const override { return mode; }
    int DispatchMouseEvent(int, const OdGePoint3d&, const OdGePoint3d&) override { return 5100; }
    KrMouseHookCallback callback = nullptr;
    int mode = 0;
};
} // namespace

TEST_CASE("the C interface's selection sets: names, use counts, order and release")
{
    int alive = 0;
    CHvtSelectionSets registry;
    CountedSet* first = new CountedSet(alive);
    CountedSet* second = new CountedSet(alive);
    CHECK(registry.Add(std::unique_ptr<CKrSelectionSet>(first)) == 5100);
    CHECK(registry.Add(std::unique_ptr<CKrSelectionSet>(second)) == 5100);
    CHECK(registry.Add(std::unique_ptr<CKrSelectionSet>()) == -5001);
    const OdAdsName one = registry.GetName(first), two = registry.GetName(second);
    CHECK(one.id[0] != 0);
    CHECK_FALSE(one == two);
    CHECK(registry.Find(one) == first);
    CHECK(KrFindAPIPickSet(two) == second);
    CHECK(registry.GetAt(0) == first);
    CHECK(registry.GetAt(1) == second);
    CHECK(registry.GetAt(2) == nullptr);
    // A name it never gave, no name, and a name with a second word.
    OdAdsName unknown;
    unknown.id[0] = two.id[0] + 1000;
    OdAdsName none;
    OdAdsName widened = one;
    widened.id[1] = 1;
    for (const OdAdsName& name : {unknown, none, widened}) {
        CHECK(registry.Find(name) == nullptr);
        CHECK(registry.ReleaseByName(name) == -5001);
        CHECK(registry.AddRefByName(name) == -5001);
    }

    // Registered once: one release frees it; the later entries move up.
    CHECK(registry.ReleaseByName(one) == 5100);
    CHECK(alive == 1);
    CHECK(registry.Find(one) == nullptr);
    CHECK(registry.GetAt(0) == second);
    CHECK(registry.Release(first) == -5001);
    // Counted up to 2: the first release counts down, the second frees.
    CHECK(registry.AddRefByName(two) == 5100);
    CHECK(registry.Add(second) == 5100);
    CHECK(registry.Release(second) == 5100);
    CHECK(registry.Find(two) == second);
    CHECK(registry.Release(second) == 5100);
    CHECK(alive == 0);
    CHECK(registry.GetCount() == 0);

    // A registry that goes lets go of its sets and its names.
    OdAdsName gone;
    {
        CHvtSelectionSets other;
        auto set = std::make_unique<CountedSet>(alive);
        CKrSelectionSet* raw = set.get();
        other.Add(std::move(set));
        gone = other.GetName(raw);
        CHECK(KrFindAPIPickSet(gone) == raw);
    }
    CHECK(alive == 0);
    CHECK(KrFindAPIPickSet(gone) == nullptr);
}

TEST_CASE("the C interface hands out a copy of the pickfirst set and lets its sets go with the document")
{
    OdStaticRxObject<OdDbHostAppServices> host;
    OdDbDatabasePtr database = host.createDatabase();
    PickfirstServices services;
    CKrSystemServices* previous = GetKrSystemServices();
    SetKrSystemServices(&services);
    auto document = std::make_shared<PickfirstDocument>();
    CHvtWrapper wrapper(document.get());
    OdAdsName name;
    name.id[0] = 99;
    // No active document, then an empty pickfirst set: no name.
    CHECK(wrapper.GetPickfirstSet(name) == -5003);
    CHECK(name == OdAdsName());
    services.manager.document = document;
    CHECK(wrapper.GetPickfirstSet(name) == -5003);

    const OdDbObjectId a = anId(database.get(), 0x2A), b = anId(database.get(), 0x2B);
    document->pickfirst.Append(b);
    document->pickfirst.Append(a);
    REQUIRE(wrapper.GetPickfirstSet(name) == 5100);
    CKrSelectionSet* copy = KrFindAPIPickSet(name);
    REQUIRE(copy);
    CHECK(copy != &document->pickfirst);
    REQUIRE(copy->GetCount() == 2);
    CHECK(copy->GetAt(0) == b);
    CHECK(copy->GetAt(1) == a);
    // The copy stays what it was when the pickfirst set changes.
    document->pickfirst.Clear();
    CHECK(copy->GetCount() == 2);

    wrapper.SetDocument(document.get());
    CHECK(KrFindAPIPickSet(name) == copy);
    wrapper.SetDocument(nullptr);
    CHECK(KrFindAPIPickSet(name) == nullptr);
    SetKrSystemServices(previous);
}

TEST_CASE("the function table lists the mouse hook after the older entries")
{
    const KrAPIFunctionTable* table = KrAPIGetFunctionTable();
    // The older entries keep their places: the hook's come after them.
    CHECK(offsetof(KrAPIFunctionTable, setMouseHook) > offsetof(KrAPIFunctionTable, freeString));
    CHECK(table->version == 1);
    REQUIRE(bool(table->setMouseHook));
    REQUIRE(bool(table->clearMouseHook));
    REQUIRE(bool(table->getMouseHookMode));

    CKrMouseHookFace* const programs = GetKrMouseHookFace();
    SetKrMouseHookFace(nullptr);
    CHECK(table->setMouseHook(&hookClient, 1) == -5001);
    RecordingHook hook;
    SetKrMouseHookFace(&hook);
    CHECK(table->setMouseHook(&hookClient, 5) == 5100);
    CHECK((hook.callback == &hookClient));
    CHECK(hook.mode == 5);

    // The mode needs an active drawing.
    PickfirstServices services;
    CKrSystemServices* previous = GetKrSystemServices();
    SetKrSystemServices(&services);
    CHECK(table->getMouseHookMode() == -5001);
    struct Drawing : CKrDocumentStub
    {
        OdDbDatabasePtr database;
        OdDbDatabasePtr GetDatabase() const override { return database; }
    };
    auto drawing = std::make_shared<Drawing>();
    OdStaticRxObject<OdDbHostAppServices> host;
    drawing->database = host.createDatabase();
    services.manager.document = drawing;
    CHECK(table->getMouseHookMode() == 5);

    CHECK(table->clearMouseHook() == 5100);
    CHECK_FALSE(hook.HasMouseHook());
    CHECK(hook.mode == 0);
    SetKrSystemServices(previous);
    SetKrMouseHookFace(programs);
}
