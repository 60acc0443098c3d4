// The selection sets the C interface hands out: registered under names of
// their own, freed by use count, let go with the document; a client's pick
// set is found by its name only while it is registered.
#include "KrAPIFunctionTable.h"
#include "KrAPIRecords.h"
#include "KrCApiTestSupport.h"
#include "KrDocumentManagerStub.h"
#include "KrDatabase.h"
#include "KrDocumentStub.h"
#include "KrSelectionUserIO.h"
#include "KrUserIOStub.h"
#include "KrHvtSelectionSets.h"
#include "KrHvtWrapper.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdDbHostAppServices.h"
#include <cstddef>
#include <doctest/doctest.h>

namespace {
// A document that owns its pickfirst set as a member, so a case can change the set directly and
// see what the wrapper makes of it. The getter is const but has to return a set that can be
// changed, hence the cast.
struct PickfirstDocument : CKrDocumentStub
{
    CHvtPickSet pickfirst;
    CKrSelectionSet* GetSelectionSet() const override { return const_cast<CHvtPickSet*>(&pickfirst); }
};

// System services whose manager a case fills by setting manager.document. Until then there is no
// active document, which the cases use for their failure checks.
struct PickfirstServices : CKrSystemServicesStub
{
    CKrDocumentManagerStub manager;
    CKrDocumentManager& GetDocumentManager() override { return manager; }
};

// A pick set that counts its living instances in a counter of the case, so ownership can be
// checked from outside: the counter drops at the moment the registry really deletes a set.
struct CountedSet : CHvtPickSet
{
    // The optional vector also records the order of deletion. Both the counter and the vector
    // belong to the case and must still exist when a set is destroyed.
    explicit CountedSet(int& alive, std::vector<const CountedSet*>* deleted = nullptr)
        : m_alive(alive), m_deleted(deleted)
    {
        ++m_alive;
    }
    // The address is stored for comparison; the object behind it is gone once the destructor ends,
    // so it must not be dereferenced.
    ~CountedSet() override
    {
        --m_alive;
        if (m_deleted)
            m_deleted->push_back(this);
    }
    // A reference to the case's counter. The cases declare the counter before the registry, so it
    // outlives the sets that the registry deletes in its own destructor.
    int& m_alive;
    std::vector<const CountedSet*>* m_deleted;
};

// The true argument makes the database create an id for a handle it does not know. No object
// stands behind it, which is enough for sets that just hold and compare ids.
OdDbObjectId anId(OdDbDatabase* database, OdUInt64 handle)
{
    return database->getOdDbObjectId(OdDbHandle(handle), true);
}

// Serves by its address: RecordingHook stores the callback, and its dispatch does not call it.
int hookClient(int, const double*, const double*)
{
    return 5100;
}

// Keeps the callback and mode it is given, so a case can see what the function table passes on. A
// null callback counts as no hook.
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

// Follows three sets through the registry: adding, lookup by name and by position, refused names,
// then release one by one until the registry is empty.
TEST_CASE("the C interface's selection sets: names, use counts, order and release")
{
    int alive = 0;
    CHvtSelectionSets registry;
    // The raw pointers are kept because ownership passes to the registry through the unique_ptr
    // below. After a release they serve as addresses to compare.
    CountedSet* first = new CountedSet(alive);
    CountedSet* second = new CountedSet(alive);
    CountedSet* third = new CountedSet(alive);
    CHECK(registry.Add(std::unique_ptr<CKrSelectionSet>(first)) == 5100);
    CHECK(registry.Add(std::unique_ptr<CKrSelectionSet>(second)) == 5100);
    CHECK(registry.Add(std::unique_ptr<CKrSelectionSet>(third)) == 5100);
    CHECK(registry.Add(std::unique_ptr<CKrSelectionSet>()) == -5001);
    const OdAdsName one = registry.GetName(first), two = registry.GetName(second);
    // A first word other than 0 keeps a registered name apart from an empty one.
    CHECK(one.id[0] != 0);
    CHECK_FALSE(one == two);
    CHECK(registry.Find(one) == first);
    // This lookup is given no registry, yet it finds the set: registered names can be resolved
    // from outside the registry too.
    CHECK(KrFindAPIPickSet(two) == second);
    CHECK(registry.GetAt(0) == first);
    CHECK(registry.GetAt(1) == second);
    CHECK(registry.GetAt(3) == nullptr);
    // A name it never gave, no name, and a name with a second word.
    OdAdsName unknown;
    // A number well away from the three names given out.
    unknown.id[0] = two.id[0] + 1000;
    OdAdsName none;
    // The first word is that of a registered set, so it is the second word alone that must make
    // the lookup fail.
    OdAdsName widened = one;
    widened.id[1] = 1;
    for (const OdAdsName& name : {unknown, none, widened}) {
        CHECK(registry.Find(name) == nullptr);
        CHECK(registry.ReleaseByName(name) == -5001);
        CHECK(registry.AddRefByName(name) == -5001);
    }

    // Registered once: one release frees it; the later entries move up.
    CHECK(registry.ReleaseByName(one) == 5100);
    CHECK(alive == 2);
    CHECK(registry.Find(one) == nullptr);
    CHECK(registry.GetAt(0) == second);
    CHECK(registry.GetAt(1) == third);
    CHECK(registry.GetAt(2) == nullptr);
    // The set is already deleted, so the registry has to answer from the address alone and must
    // not read through the pointer.
    CHECK(registry.Release(first) == -5001);
    // The registry names its sets to the kernel's lookups.
    std::int64_t words[2] = {0, 0};
    // Name and pointer lead to each other for a registered set, while the released first set no
    // longer has a name.
    CHECK(CKrAPI::GetSSName(words, third) == 5100);
    CHECK(CKrAPI::GetSSPtr(words) == third);
    CHECK(CKrAPI::GetSSName(words, first) == -5001);
    CHECK(registry.Release(second) == 5100);
    CHECK(registry.Release(third) == 5100);
    CHECK(alive == 0);
    CHECK(registry.GetCount() == 0);
}

// Runs one set through four combinations of holders and checks that it survives up to, but not
// including, the last release.
TEST_CASE("the C interface's selection sets: every holder's release counts, the last one frees the set")
{
    // Each Add and AddRefByName holds the set once: a second holder's set
    // survives the first holder's release.
    enum Extra
    {
        None,
        AddAgain,
        AddRef,
        AddAgainAndAddRef,
    };
    // The number of releases is one for the first Add plus one for each extra hold: adding again
    // and AddRefByName together give 1 + 1 + 1 = 3.
    const struct
    {
        Extra extra;
        int releasesToFree;
    } rows[] = {{None, 1}, {AddAgain, 2}, {AddRef, 2}, {AddAgainAndAddRef, 3}};
    for (const auto& row : rows) {
        CAPTURE(row.extra);
        int alive = 0;
        CHvtSelectionSets registry;
        auto* set = new CountedSet(alive);
        REQUIRE(registry.Add(std::unique_ptr<CKrSelectionSet>(set)) == 5100);
        const OdAdsName name = registry.GetName(set);
        // The second Add takes the raw pointer, since the registry already owns the set. Another
        // unique_ptr on the same set would make a second owner.
        if (row.extra == AddAgain || row.extra == AddAgainAndAddRef)
            CHECK(registry.Add(set) == 5100);
        if (row.extra == AddRef || row.extra == AddAgainAndAddRef)
            CHECK(registry.AddRefByName(name) == 5100);
        // Runs one time fewer than the releases needed: not at all for a single holder, twice for
        // three. The set must stay alive and resolvable throughout.
        for (int release = 1; release < row.releasesToFree; ++release) {
            CHECK(registry.ReleaseByName(name) == 5100);
            CHECK(registry.Find(name) == set);
            CHECK(alive == 1);
        }
        // The last holder's release deletes the set and drops its name, so one release more is
        // refused.
        CHECK(registry.ReleaseByName(name) == 5100);
        CHECK(alive == 0);
        CHECK(registry.Find(name) == nullptr);
        CHECK(registry.ReleaseByName(name) == -5001);
    }
}

TEST_CASE("the C interface's selection sets: a registry that goes lets go of its sets and names")
{
    int alive = 0;

    // A registry that goes lets go of its sets and its names.
    OdAdsName gone;
    {
        CHvtSelectionSets other;
        auto set = std::make_unique<CountedSet>(alive);
        // Taken before the move, because set is empty afterwards.
        CKrSelectionSet* raw = set.get();
        other.Add(std::move(set));
        gone = other.GetName(raw);
        CHECK(KrFindAPIPickSet(gone) == raw);
    }
    CHECK(alive == 0);
    // The registry itself no longer exists here. Its destructor must have withdrawn it from the
    // lookup, or this call would reach a destroyed object.
    CHECK(KrFindAPIPickSet(gone) == nullptr);
}

// The setup runs again for each subcase, so each one starts with an empty registry and a counter
// of 0.
TEST_CASE("the C interface's selection sets: release deferred during a command, removal from every set")
{
    // Declared before the database so that it is destroyed after it; the database relies on its
    // host services.
    OdStaticRxObject<OdDbHostAppServices> host;
    OdDbDatabasePtr database = host.createDatabase();
    const OdDbObjectId a = anId(database.get(), 0x2A), b = anId(database.get(), 0x2B);
    int alive = 0;
    CHvtSelectionSets registry;
    // Fills a counted set with the ids, registers it and returns its address. The registry owns
    // the set, so the pointer is good until the set is really deleted.
    auto make = [&](std::vector<OdDbObjectId> ids) {
        auto set = std::make_unique<CountedSet>(alive);
        for (const OdDbObjectId& id : ids)
            set->Append(id);
        CKrSelectionSet* raw = set.get();
        registry.Add(std::move(set));
        return raw;
    };

    SUBCASE("a set released in the scope stops resolving at once and goes at its end")
    {
        CKrSelectionSet* first = make({a});
        CKrSelectionSet* second = make({b});
        // Read while the set is still registered; after the release the registry would no longer
        // know it.
        const OdAdsName name = registry.GetName(first);
        {
            // While the scope lives, a release takes the set out of the lookup but parks the
            // object instead of deleting it. A command can thus go on using a set it has just
            // released.
            CHvtDeferredReleaseScope command(registry);
            CHECK(registry.ReleaseByName(name) == 5100);
            CHECK(registry.Find(name) == nullptr);
            // Still there for the command that released it.
            CHECK(alive == 2);
            CHECK(first->Contains(a));
            {
                // An inner scope's end deletes what the outer one parked.
                CHvtDeferredReleaseScope inner(registry);
            }
            // The inner scope has deleted first although the outer one is still open, so a pointer
            // to a released set must not be used past the end of a nested scope.
            CHECK(alive == 1);
            // Still deferred in the outer scope.
            CHECK(registry.IsReleaseDeferred());
            // The outer scope still defers, so second is parked and the count stays at 1. It drops
            // to 0 when the outer scope ends.
            CHECK(registry.Release(second) == 5100);
            CHECK(alive == 1);
        }
        CHECK(alive == 0);
        CHECK_FALSE(registry.IsReleaseDeferred());
    }
    SUBCASE("letting every set go in the scope parks them emptied; they go at its end in parking order")
    {
        std::vector<const CountedSet*> deleted;
        std::vector<const CountedSet*> sets;
        // The three sets share one deletion list, and their addresses are kept by index to name
        // the expected order.
        for (int i = 0; i < 3; ++i) {
            auto set = std::make_unique<CountedSet>(alive, &deleted);
            set->Append(a);
            sets.push_back(set.get());
            registry.Add(std::move(set));
        }
        {
            CHvtDeferredReleaseScope command(registry);
            // The cast is needed because the addresses are kept as const, to match the deletion
            // list.
            CHECK(registry.Release(const_cast<CountedSet*>(sets[1])) == 5100);
            // Parks the two sets that are still registered. The registry is empty at once, while
            // the three objects live on until the scope ends.
            registry.ReleaseAll();
            CHECK(registry.GetCount() == 0);
            CHECK(alive == 3);
            CHECK(sets[0]->GetCount() == 0);
            CHECK(deleted.empty());
        }
        CHECK(alive == 0);
        // sets[1] was released first, then ReleaseAll parked 0 and 2 in registry order, which
        // gives 1, 0, 2.
        CHECK(deleted == std::vector<const CountedSet*>({sets[1], sets[0], sets[2]}));
    }
    SUBCASE("an entity leaves every set that holds it, whatever order the sets have")
    {
        // With an empty registry the answer is success. The failure further down needs registered
        // sets of which none holds the entity.
        CHECK(registry.RemoveEntityFromAll(a) == 5100); // no set registered
        // The first set does not hold a and the next two do, so the removal may stop neither at a
        // set without it nor at the first set with it.
        CKrSelectionSet* withB = make({b});
        CKrSelectionSet* withAB = make({a, b});
        CKrSelectionSet* withA = make({a});
        CHECK(registry.RemoveEntityFromAll(a) == 5100);
        CHECK_FALSE(withAB->Contains(a));
        CHECK_FALSE(withA->Contains(a));
        CHECK(withB->Contains(b));
        CHECK(withAB->Contains(b));
        // Held by none of them, or no object at all.
        CHECK(registry.RemoveEntityFromAll(a) == -5001);
        CHECK(registry.RemoveEntityFromAll(OdDbObjectId()) == -5001);
    }
}

// Follows the pickfirst copy from the failing calls through a change of the original to the moment
// when the wrapper lets go of its document.
TEST_CASE("the C interface hands out a copy of the pickfirst set and lets its sets go with the document")
{
    OdStaticRxObject<OdDbHostAppServices> host;
    OdDbDatabasePtr database = host.createDatabase();
    PickfirstServices services;
    // The services are global while the replacement is a local, so the old pointer has to be put
    // back before the case ends.
    CKrSystemServices* previous = GetKrSystemServices();
    SetKrSystemServices(&services);
    auto document = std::make_shared<PickfirstDocument>();
    CHvtWrapper wrapper;
    OdAdsName name;
    // A value other than 0, so that the comparison below shows a failing call clears the name.
    name.id[0] = 99;
    // No active document, then an empty pickfirst set: no name.
    CHECK(wrapper.GetPickfirstSet(name) == -5003);
    CHECK(name == OdAdsName());
    services.manager.document = document;
    CHECK(wrapper.GetPickfirstSet(name) == -5003);

    const OdDbObjectId a = anId(database.get(), 0x2A), b = anId(database.get(), 0x2B);
    // Added against the order of the handles, so a copy that sorted its members would be noticed.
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

    // Giving the wrapper a document keeps the registered copy; taking the document away releases
    // it, and the name stops resolving.
    wrapper.SetDocument(document.get());
    CHECK(KrFindAPIPickSet(name) == copy);
    wrapper.SetDocument(nullptr);
    CHECK(KrFindAPIPickSet(name) == nullptr);
    SetKrSystemServices(previous);
}

// Checks the hook entries of the table in three states: without a hook object, with one but no
// active drawing, and with both.
TEST_CASE("the function table lists the mouse hook after the older entries")
{
    const KrAPIFunctionTable* table = KrAPIGetFunctionTable();
    // The older entries keep their places: the hook's come after them.
    CHECK(offsetof(KrAPIFunctionTable, setMouseHook) > offsetof(KrAPIFunctionTable, freeString));
    CHECK(table->version == 1);
    REQUIRE(bool(table->setMouseHook));
    REQUIRE(bool(table->clearMouseHook));
    REQUIRE(bool(table->getMouseHookMode));

    // The hook object is global as well. The one in place is put aside, because the local hook
    // below must not stay registered after the case.
    CKrMouseHookFace* const programs = GetKrMouseHookFace();
    SetKrMouseHookFace(nullptr);
    // With no hook object there is nothing to receive the callback, so the entry reports failure.
    CHECK(table->setMouseHook(&hookClient, 1) == -5001);
    RecordingHook hook;
    SetKrMouseHookFace(&hook);
    CHECK(table->setMouseHook(&hookClient, 5) == 5100);
    // The extra parentheses hand doctest a plain bool, so it does not take the comparison apart
    // and try to print function pointers.
    CHECK((hook.callback == &hookClient));
    CHECK(hook.mode == 5);

    // The mode needs an active drawing.
    PickfirstServices services;
    CKrSystemServices* previous = GetKrSystemServices();
    SetKrSystemServices(&services);
    CHECK(table->getMouseHookMode() == -5001);
    // A drawing with its own wrapper, since the mode entry needs an active document with both a
    // database and a wrapper behind it.
    struct Drawing : CKrDocumentStub
    {
        OdDbDatabasePtr database;
        CHvtWrapper api;
        OdDbDatabasePtr GetDatabase() const override { return database; }
        CHvtWrapper* GetHvtWrapper() const override { return const_cast<CHvtWrapper*>(&api); }
    };
    auto drawing = std::make_shared<Drawing>();
    OdStaticRxObject<OdDbHostAppServices> host;
    drawing->database = host.createDatabase();
    // The wrapper learns its document before the drawing becomes the active one.
    drawing->api.SetDocument(drawing.get());
    services.manager.document = drawing;
    // The 5 was set before there was an active drawing: the mode is kept by the hook object, and
    // the drawing is just a condition for reading it.
    CHECK(table->getMouseHookMode() == 5);

    // Clearing leaves a null callback and mode 0 in the hook, and it works through the same hook
    // object.
    CHECK(table->clearMouseHook() == 5100);
    CHECK_FALSE(hook.HasMouseHook());
    CHECK(hook.mode == 0);
    SetKrSystemServices(previous);
    SetKrMouseHookFace(programs);
}

namespace {
// A set that keeps how its selections are told to behave.
struct FlagSet : CHvtPickSet
{
    // The flags start as false, so a true value in a case shows that a setter was called.
    bool highlight = false, removeMode = false, duplicates = false, subentities = false;
    // How each member came in (by member index).
    std::vector<CKrMemberSelection> selections;
    void SetHighlightEnabled(bool on) override { highlight = on; }
    void SetRemoveMode(bool on) override { removeMode = on; }
    void AllowDuplicates(bool on) override { duplicates = on; }
    void SetSubentitySelection(bool on) override { subentities = on; }
    // An index outside the members fails. A member without an entry in selections gets a default
    // one, so a case fills in the entries it cares about.
    bool GetMemberSelection(int index, CKrMemberSelection& selection) const override
    {
        if (index < 0 || index >= GetCount())
            return false;
        selection = index < int(selections.size()) ? selections[size_t(index)] : CKrMemberSelection();
        return true;
    }
};

// The selection of the user-input service as the C interface calls it:
// what it was asked, and the entities it "selects" into the set.
class SSGetUserIO : public CKrUserIOStub, public CKrSelectionUserIO
{
public:
    // Notes what SSGet passed on, then plays the user: it adds the entities of select that pass
    // the filter and returns the prepared answer.
    int DoSSGet(int mode, CKrSelectionSet* set, int optionFlags, const CKrString& prompt, const CKrString& removePrompt,
                const CKrSelectionFilter* filter, std::vector<OdGePoint3d>* points, bool single, int removeFlags,
                const CKrTrackerList*) override
    {
        ++calls;
        // A filter object may be there and still hold no condition, so both the pointer and its
        // own truth value are tested.
        seenFilter = filter && *filter;
        seenMode = mode;
        seenOptions = optionFlags;
        seenPrompt = prompt;
        seenRemovePrompt = removePrompt;
        seenPoints = points ? *points : std::vector<OdGePoint3d>();
        seenSingle = single;
        seenRemoveFlags = removeFlags;
        // The highlight is read here, in the middle of the selection, because it is off again once
        // the set is handed out. Remove mode is switched on so that a case can tell whether SSGet
        // resets it.
        if (auto* flags = dynamic_cast<FlagSet*>(set)) {
            shownWhileSelecting = flags->highlight;
            // The user's selection leaves the set in remove mode.
            flags->removeMode = true;
        }
        // seenFilter is tested first, so a missing filter is not dereferenced and lets the
        // entities through.
        for (const OdDbObjectId& id : select)
            if (!seenFilter || (*filter)(id))
                set->Append(id);
        // Returned whatever was added, so a case can combine a cancel with a set that already has
        // members.
        return answer;
    }
    // The picks: the set gets `select`, the point becomes `pickPoint`.
    int DoEntsel(const CKrString& prompt, CKrSelectionSet* set, const CKrSelectionFilter*, OdGePoint3d& point,
                 bool& returned, int optionFlags, int removeFlags, const CKrTrackerList*) override
    {
        ++calls;
        seenPrompt = prompt;
        seenOptions = optionFlags;
        seenRemoveFlags = removeFlags;
        for (const OdDbObjectId& id : select)
            set->Append(id);
        point = pickPoint;
        returned = true;
        return answer;
    }
    // Answers with failure, so a pick that took this way instead of DoEntsel would not pass its
    // case.
    int DoEntselKeepPickfirst(const CKrString&, CKrSelectionSet*, const CKrSelectionFilter*, OdGePoint3d&, bool&,
                              int, int, const CKrTrackerList*) override
    {
        return -5001;
    }
    // point goes both ways, so the incoming value is stored before pickPoint overwrites it. The
    // translation by (3, 4, 0) gives the returned matrix two different numbers to recognise.
    int DoNentsel(const CKrString& prompt, CKrSelectionSet* set, const CKrSelectionFilter*, OdGePoint3d& point,
                  int pointGiven, OdGeMatrix3d& transform, std::vector<OdDbObjectId>& containers, int, int,
                  const CKrTrackerList*) override
    {
        ++calls;
        seenPrompt = prompt;
        seenPoints = {point};
        seenSingle = pointGiven != 0;
        for (const OdDbObjectId& id : select)
            set->Append(id);
        point = pickPoint;
        transform = OdGeMatrix3d::translation(OdGeVector3d(3, 4, 0));
        containers = chain;
        return answer;
    }
    // Keeps the address of the set and selects nothing, which lets the case check that a set's
    // name was resolved to the registered object. The cursor type is noted in seenMode.
    int DragGen(const CKrString& prompt, CKrSelectionSet* set, KrDragGenCallback, int cursorType,
                OdGePoint3d& point, const CKrTrackerList*) override
    {
        ++calls;
        seenPrompt = prompt;
        seenMode = cursorType;
        dragged = set;
        point = pickPoint;
        return answer;
    }
    // Keeps both keyword lists for the case to compare. The using line below brings back the base
    // class's other overloads, which this override would hide.
    void InitGet(std::uint32_t, const std::vector<CKrString>& g, const std::vector<CKrString>& l) override
    {
        globals = g;
        locals = l;
    }
    using CKrUserIOStub::InitGet;
    // The message itself, so that the case sees which prompt was chosen.
    CKrString FormatPrompt(const CKrString& message) override { return message; }

    // Success by default; a case sets another value to play a cancel, a keyword or a miss.
    int answer = 5100;
    // select is what the user "picks"; chain is the list of containers that a nested pick reports.
    std::vector<OdDbObjectId> select, chain;
    OdGePoint3d pickPoint;
    const CKrSelectionSet* dragged = nullptr;
    int calls = 0, seenMode = 0, seenOptions = 0, seenRemoveFlags = 0;
    bool seenSingle = false, seenFilter = false, shownWhileSelecting = false;
    CKrString seenPrompt, seenRemovePrompt;
    std::vector<OdGePoint3d> seenPoints;
    std::vector<CKrString> globals, locals;
};

// Ties the pieces together for the wrapper: database, user input and new sets come from here, so
// what SSGet does can be read back from io and made.
struct SSGetDocument : CKrDocumentStub
{
    OdDbDatabasePtr database;
    SSGetUserIO io;
    CHvtWrapper* api = nullptr;
    CHvtWrapper* GetHvtWrapper() const override { return api; }
    OdDbDatabasePtr GetDatabase() const override { return database; }
    CKrUserIO* GetUserIO() const override { return const_cast<SSGetUserIO*>(&io); }
    // The caller takes over the new set. made keeps addresses without owning them, and an entry
    // dangles once its set has been deleted.
    CKrSelectionSet* NewSelectionSet() override
    {
        auto* set = new FlagSet;
        made.push_back(set);
        return set;
    }
    // Every set made (the ones not handed out are gone).
    std::vector<FlagSet*> made;
    // The cast is unchecked, so database must be the ApiDatabase that SSGetWorld creates.
    int Errno() const { return static_cast<KrCApiTest::ApiDatabase*>(database.get())->errorNumber; }
};

// Turns the two raw words of a record or a table call into a name that can be compared with nameOf
// and looked up in the registry.
OdAdsName krName(const std::int64_t words[2])
{
    OdAdsName name;
    name.id[0] = words[0];
    name.id[1] = words[1];
    return name;
}

// A complete drawing with two lines for the SSGet cases. api is declared after document and is
// therefore destroyed first, while the document it points to still exists.
struct SSGetWorld
{
    SSGetDocument document;
    CHvtWrapper api;
    OdDbObjectId a, b;
    SSGetWorld()
    {
        // The document and the wrapper point at each other, so an SSGetWorld has to stay where it
        // was built.
        document.api = &api;
        api.SetDocument(&document);
        document.database = OdRxObjectImpl<KrCApiTest::ApiDatabase>::createObject();
        document.database->initialize(OdDb::kEnglish);
        OdDbObjectPtr space;
        REQUIRE(document.database->getModelSpaceId().openObject(space, OdDb::kForWrite) == eOk);
        // Real lines in model space, so that the ids have handles, a filter can test their type,
        // and they count as being in the current space.
        for (OdDbObjectId* id : {&a, &b}) {
            auto line = OdRxObjectImpl<OdDbLine>::createObject();
            *id = static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(line.get());
        }
    }
    // {0, the handle}.
    OdAdsName nameOf(const OdDbObjectId& id) const
    {
        OdAdsName name;
        name.id[1] = OdInt64(OdUInt64(id.getHandle()));
        return name;
    }
};
} // namespace

// Runs SSGet once for a row of mode text and arguments, and compares what reaches the user-input
// stub. The same call must also hand out a registered set.
TEST_CASE("the C interface's SSGet: the mode text gives the selection's mode, points, flags and options")
{
    const double lo[3] = {0, 0, 0}, hi[3] = {10, 5, 0};
    const double p0[3] = {0, 0, 0}, p1[3] = {10, 0, 0}, p2[3] = {5, 8, 0}, p3[3] = {1, 1, 0};
    hvt_resbufW* three = KrAPIBuildList(5009, p0, 5009, p1, 5009, p2, 0);
    // The second record is text, not a point, so the points end after the first one and the "_F"
    // row expects a single interactive pass.
    hvt_resbufW* broken = KrAPIBuildList(5009, p3, 5005, L"x", 0);
    const char16_t* texts[2] = {u"Pick yours", u"Drop yours"};
    // The two arguments are untyped, because the mode text decides whether they are points, a list
    // of points or prompts.
    struct Row
    {
        const char16_t* mode;
        const void* first;
        const void* second;
        int modeValue;
        std::size_t points;
        bool single;
        int removeFlags;
        int options;
    };
    // The options start at 0x7F1FF, and the text changes them: "-C" clears 0x84, giving 0x7F17B.
    // In the low nine bits "-#" leaves 0x0F5 and "+#" leaves 0x10A, which together make 0x1FF. The
    // mode can carry additions too: ":E" gives 1 + 1024 = 1025 and ":N" gives 1 + 0x200. A window
    // with one corner passes no points and asks once, hence 0 points and single.
    const Row rows[] = {
        {nullptr, nullptr, nullptr, 1, 0, false, 0, 0x7F1FF},
        {u":S", nullptr, nullptr, 1, 0, true, 0, 0x381FF},
        {u"_+A", nullptr, nullptr, 1, 0, false, 0, 0x53008},
        {u"-#", nullptr, nullptr, 1, 0, false, 0, 0x770F5},
        {u"+#", nullptr, nullptr, 1, 0, false, 0, 0x5B10A},
        {u"_W", lo, hi, 9, 2, false, 0, 0x7F1FF},
        {u"_W", lo, nullptr, 9, 0, true, 0, 0x7F1FF},
        {u"_C", lo, hi, 3, 2, false, 0, 0x7F1FF},
        {u"_B", lo, hi, 12, 2, false, 0, 0x7F1FF},
        {u"_CP", three, nullptr, 5, 3, false, 0, 0x7F1FF},
        {u"_WP", three, nullptr, 10, 3, false, 0, 0x7F1FF},
        {u"_F", broken, nullptr, 6, 1, true, 0, 0x7F1FF},
        {u"_CL", nullptr, nullptr, 4, 0, false, 0, 0x7F1FF},
        {u"_I", nullptr, nullptr, 2, 0, false, 0, 0x7F1FF},
        {u"_L", nullptr, nullptr, 7, 0, false, 0, 0x7F1FF},
        {u":L", nullptr, nullptr, 1, 0, false, 1, 0x7F1FF},
        {u"_P", nullptr, nullptr, 8, 0, false, 0, 0x7F1FF},
        {u"_X", nullptr, nullptr, 11, 0, false, 0, 0x7F1FF},
        {u"_A", nullptr, nullptr, 11, 0, false, 4, 0x7F1FF},
        // "-C" takes crossing out of the options; it is no crossing mode.
        {u"-C", nullptr, nullptr, 1, 0, false, 0, 0x7F17B},
        {u":E", lo, nullptr, 1025, 1, false, 0, 0x7F1FF},
        {nullptr, lo, nullptr, 14, 1, false, 0, 0x7F1FF},
        {u":N", nullptr, nullptr, 0x201, 0, false, 0, 0x7F1FF},
        // The prompts of ":$" are no points: the window asks the user.
        {u"_W:$", texts, nullptr, 9, 0, true, 0, 0x7F1FF},
    };
    for (const Row& row : rows) {
        CAPTURE(QString::fromUtf16(row.mode ? row.mode : u"(none)").toStdString());
        // A new world for the row, so nothing recorded by an earlier row can satisfy a check.
        SSGetWorld w;
        // One entity has to be selected, since an empty selection would be answered with -5001.
        w.document.io.select = {w.a};
        OdAdsName name;
        CHECK(w.api.SSGet(row.mode, row.first, row.second, nullptr, name) == 5100);
        CHECK(w.document.io.seenMode == row.modeValue);
        CHECK(w.document.io.seenPoints.size() == row.points);
        CHECK(w.document.io.seenSingle == row.single);
        CHECK(w.document.io.seenRemoveFlags == row.removeFlags);
        CHECK(w.document.io.seenOptions == row.options);
        // The row with prompts is recognised by its pointer. Its first argument must reach the
        // prompt and must not be counted as a point.
        const bool customPrompts = row.first == texts;
        CHECK(QString(w.document.io.seenPrompt) ==
              (customPrompts ? QStringLiteral("Pick yours") : QStringLiteral("Specify entities")));
        // The corners keep their order, so the last point is hi.
        if (row.points == 2)
            CHECK(w.document.io.seenPoints.back() == OdGePoint3d(10, 5, 0));
        CKrSelectionSet* handed = w.api.GetSelectionSets()->Find(name);
        REQUIRE(handed);
        CHECK(handed->GetCount() == 1);
    }
    // Released after the loop, because the rows hold these pointers.
    KrAPIReleaseW(three);
    KrAPIReleaseW(broken);
}

TEST_CASE("the C interface's SSGet: keywords, what is handed out, and the sets' own operations")
{
    SUBCASE(":K registers the caller's keywords: local words, then the global ones after \" _\"")
    {
        SSGetWorld w;
        w.document.io.select = {w.a};
        OdAdsName name;
        // The text is split at " _": "Ja,Nein" gives the local words and "_Yes No" the global
        // ones. The underscore stays on the first global word, and commas separate as spaces do.
        CHECK(w.api.SSGet(u":K", nullptr, u"Ja,Nein _Yes No", nullptr, name) == 5100);
        CHECK(w.document.io.globals == std::vector<CKrString>{CKrString("_Yes"), CKrString("No")});
        CHECK(w.document.io.locals == std::vector<CKrString>{CKrString("Ja"), CKrString("Nein")});
        // Without " _" the same two words serve as both local and global keywords.
        CHECK(w.api.SSGet(u":K", nullptr, u"Top Bottom", nullptr, name) == 5100);
        CHECK(w.document.io.globals == w.document.io.locals);
        CHECK(w.document.io.globals.size() == 2);
    }
    SUBCASE("a cancel, a keyword and an empty selection hand out no set")
    {
        struct Row
        {
            int answer;
            bool selects;
            int expected;
        };
        // In the first row an entity was selected before the cancel, and the cancel still wins. A
        // success with nothing selected turns into -5001, and so does the answer 5000.
        for (const Row& row : {Row{-5002, true, -5002}, Row{-5005, false, -5005}, Row{5100, false, -5001},
                               Row{5000, false, -5001}}) {
            SSGetWorld w;
            w.document.io.answer = row.answer;
            if (row.selects)
                w.document.io.select = {w.a};
            OdAdsName name;
            name.id[0] = 7;
            CHECK(w.api.SSGet(nullptr, nullptr, nullptr, nullptr, name) == row.expected);
            CHECK(name == OdAdsName());
            // The set made for the selection was not registered, so a failed call leaves nothing
            // for the client to release.
            CHECK(w.api.GetSelectionSets()->GetCount() == 0);
        }
    }
    SUBCASE("\"X\" with a filter list takes the entities that pass it, without a prompt")
    {
        SSGetWorld w;
        w.document.io.select = {w.a, w.b};
        // Two filters on the entity type: both lines pass the first and neither passes the second.
        // The stub calls the filter it was given, so the counts test the real conversion of the
        // list.
        hvt_resbufW* lines = KrAPIBuildList(5020, L"LINE", 0);
        hvt_resbufW* circles = KrAPIBuildList(5020, L"CIRCLE", 0);
        OdAdsName name;
        CHECK(w.api.SSGet(u"_X", nullptr, nullptr, lines, name) == 5100);
        CHECK(w.document.io.seenMode == 11);
        CHECK(w.document.io.seenFilter);
        REQUIRE(w.api.GetSelectionSets()->Find(name));
        CHECK(w.api.GetSelectionSets()->Find(name)->GetCount() == 2);
        // Nothing passes: no set is handed out.
        OdAdsName none;
        CHECK(w.api.SSGet(u"X", nullptr, nullptr, circles, none) == -5001);
        CHECK(none == OdAdsName());
        KrAPIReleaseW(lines);
        KrAPIReleaseW(circles);
    }
    SUBCASE("members by name: length, entity, membership, removal from one set and from all")
    {
        SSGetWorld w;
        w.document.io.select = {w.a, w.b};
        OdAdsName set;
        REQUIRE(w.api.SSGet(u"_X", nullptr, nullptr, nullptr, set) == 5100);
        std::int32_t length = -1;
        CHECK(w.api.GetSelectionSetLength(set, length) == 5100);
        CHECK(length == 2);
        OdAdsName entity;
        CHECK(w.api.GetSelectionSetEntity(set, 1, entity) == 5100);
        CHECK(entity == w.nameOf(w.b));
        // The set has indices 0 and 1, so these two values lie just outside at either end.
        for (std::int32_t index : {2, -1}) {
            CHECK(w.api.GetSelectionSetEntity(set, index, entity) == -5001);
            CHECK(w.document.Errno() == 137);
        }
        CHECK(w.api.IsSelectionSetMember(w.nameOf(w.a), set) == 5100);
        // The success has reset the number: it was 137 from the bad index before.
        CHECK(w.document.Errno() == 0);
        CHECK(w.api.RemoveFromSelectionSet(w.nameOf(w.a), set) == 5100);
        CHECK(w.api.IsSelectionSetMember(w.nameOf(w.a), set) == -5001);
        CHECK(w.document.Errno() == 2);

        // A second set made by adding; then b leaves both.
        OdAdsName second;
        const OdAdsName bName = w.nameOf(w.b);
        // A null set name asks for a new set, and the result arrives in second.
        CHECK(w.api.AddToSelectionSet(&bName, nullptr, second, false) == 5100);
        CHECK_FALSE(second == set);
        // set lost a earlier and second held b alone, so both are empty now. They stay registered
        // and still answer with length 0.
        CHECK(w.api.RemoveEntityFromSelectionSets(bName) == 5100);
        CHECK(w.api.GetSelectionSetLength(set, length) == 5100);
        CHECK(length == 0);
        CHECK(w.api.GetSelectionSetLength(second, length) == 5100);
        CHECK(length == 0);
        // The sets are still there, but none holds b any more, which counts as a failure here.
        CHECK(w.api.RemoveEntityFromSelectionSets(bName) == -5001);
        CHECK(w.document.Errno() == 2);

        // Released: the name answers nothing any more.
        CHECK(w.api.ReleaseSelectionSet(set) == 5100);
        CHECK(w.api.GetSelectionSetLength(set, length) == -5001);
        CHECK(w.document.Errno() == 2);
        // The name was used up by the first release, so a second one is refused.
        CHECK(w.api.ReleaseSelectionSet(set) == -5001);
    }
    SUBCASE("adding: no entity makes an empty registered set; only the current space with the flag")
    {
        SSGetWorld w;
        OdAdsName made;
        CHECK(w.api.AddToSelectionSet(nullptr, nullptr, made, false) == 5100);
        std::int32_t length = -1;
        CHECK(w.api.GetSelectionSetLength(made, length) == 5100);
        CHECK(length == 0);
        const OdAdsName aName = w.nameOf(w.a);
        // The same variable is input and output: the set is found by the name and the name comes
        // back in place. The flag lets a in because it lies in model space.
        CHECK(w.api.AddToSelectionSet(&aName, &made, made, true) == 5100);
        CHECK(w.api.IsSelectionSetMember(aName, made) == 5100);
        // An entity of a block definition is not in the current space.
        auto record = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
        record->setName(OdString("PART"));
        OdDbObjectPtr table;
        REQUIRE(w.document.database->getBlockTableId().openObject(table, OdDb::kForWrite) == eOk);
        // The block record goes into the table before the line is appended, so that the line
        // belongs to the database and has a handle to make a name from.
        const OdDbObjectId block = static_cast<OdDbSymbolTable*>(table.get())->add(record.get());
        OdDbObjectPtr part;
        REQUIRE(block.openObject(part, OdDb::kForWrite) == eOk);
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        const OdAdsName inBlock = w.nameOf(static_cast<OdDbBlockTableRecord*>(part.get())->appendEntity(line.get()));
        CHECK(w.api.AddToSelectionSet(&inBlock, &made, made, true) == -5001);
        // The same entity is accepted without the flag, so the refusal above came from its space
        // and not from its name.
        CHECK(w.api.AddToSelectionSet(&inBlock, &made, made, false) == 5100);
        // Not an entity name, or a set that is not registered.
        OdAdsName widened = aName;
        // An entity name has 0 in its first word. A 1 there makes it invalid although the handle
        // in the second word exists.
        widened.id[0] = 1;
        CHECK(w.api.AddToSelectionSet(&widened, &made, made, false) == -5001);
        CHECK(w.document.Errno() == 2);
        OdAdsName unknown;
        unknown.id[0] = 99999;
        OdAdsName out;
        CHECK(w.api.AddToSelectionSet(&aName, &unknown, out, false) == -5001);
        CHECK(out == OdAdsName());
    }
}

// Makes the same call through SSGetA and SSGet, each in a world of its own, and expects the same
// mode, points and single flag from both.
TEST_CASE("the C interface's SSGet: the narrow form reads its arguments as the wide form does")
{
    const double point[3] = {1, 2, 0}, origin[3] = {0, 0, 0}, corner[3] = {10, 5, 0};
    // Wide texts for both forms: the narrow form narrows the mode text, while the prompts behind
    // ":$" stay wide.
    const wchar_t* texts[2] = {L"Pick yours", L"Drop yours"};
    // The rows name the kind of the first argument rather than the pointer, because the narrow and
    // the wide call need lists of different record types.
    enum First
    {
        kNone,
        kPoint,
        kOrigin,
        kList,
        kBrokenList,
        kPrompts
    };
    struct Row
    {
        const char* mode;
        First first;
        int modeValue;
        std::size_t points;
        bool single;
    };
    // The second argument is corner in each row, yet it counts for the window alone: "W" passes 2
    // points, while an empty mode with a point passes 1. The list rows mix types 5009 and 5002,
    // and both are read as points.
    const Row rows[] = {
        // "-F" only takes the fence out of the options: the point is one
        // point, never a list.
        {"-F", kPoint, 14, 1, false},
        {"-F", kOrigin, 14, 1, false},
        {"F", kList, 6, 2, false},
        {"_F", kList, 6, 2, false},
        {"CP", kList, 5, 2, false},
        {"WP", kList, 10, 2, false},
        // A list with a record that is no point: the points before it, then
        // one interactive pass.
        {"F", kBrokenList, 6, 1, true},
        // With ":$" the first argument holds the prompts, whatever the mode.
        {"F:$", kPrompts, 6, 0, true},
        {"_CP:$", kPrompts, 5, 0, true},
        {"W", kPoint, 9, 2, false},
        {"", kPoint, 14, 1, false},
        {"X", kNone, 11, 0, false},
    };
    for (const Row& row : rows) {
        CAPTURE(row.mode);
        CAPTURE(int(row.first));
        SSGetWorld narrow, wide;
        narrow.document.io.select = {narrow.a};
        wide.document.io.select = {wide.a};
        // Just the two list kinds build something; for the other rows both pointers stay null, and
        // the releases at the end of the loop are called with null.
        hvt_resbufA* narrowList = row.first == kList ? narrow.api.BuildListA(5009, origin, 5002, corner, 0)
                                  : row.first == kBrokenList ? narrow.api.BuildListA(5009, point, 1, "x", 0)
                                                             : nullptr;
        hvt_resbufW* wideList = row.first == kList ? KrAPIBuildList(5009, origin, 5002, corner, 0)
                                : row.first == kBrokenList ? KrAPIBuildList(5009, point, 1, L"x", 0)
                                                           : nullptr;
        // Gives the pointer for the row's kind. The list comes in as a parameter, since it is the
        // one argument that differs between the two calls.
        const auto firstOf = [&](const void* list) -> const void* {
            switch (row.first) {
            case kPoint: return point;
            case kOrigin: return origin;
            case kList:
            case kBrokenList: return list;
            case kPrompts: return texts;
            default: return nullptr;
            }
        };
        // Kept in a variable so that the text behind c_str() lives until the call is done.
        const std::wstring wideMode = QString::fromLatin1(row.mode).toStdWString();
        hvt_name narrowName = {0, 0}, wideName = {0, 0};
        const int narrowResult = narrow.api.SSGetA(row.mode, firstOf(narrowList), corner, nullptr, narrowName);
        const int wideResult = wide.api.SSGet(wideMode.c_str(), firstOf(wideList), corner, nullptr, wideName);
        CHECK(narrowResult == 5100);
        CHECK(wideResult == narrowResult);
        for (const SSGetUserIO* io : {&narrow.document.io, &wide.document.io}) {
            CHECK(io->seenMode == row.modeValue);
            CHECK(io->seenPoints.size() == row.points);
            CHECK(io->seenSingle == row.single);
        }
        // Compares the coordinates as well, since equal counts alone would not show a point that
        // was misread.
        CHECK(narrow.document.io.seenPoints == wide.document.io.seenPoints);
        if (row.first == kPoint && row.points == 1)
            CHECK(narrow.document.io.seenPoints.front() == OdGePoint3d(1, 2, 0));
        if (row.first == kPrompts)
            CHECK(QString(narrow.document.io.seenPrompt) == QStringLiteral("Pick yours"));
        narrow.api.ReleaseResBufChainA(narrowList);
        KrAPIReleaseW(wideList);
    }
}

TEST_CASE("the C interface's SSGet: the set shows what is selected while the selection runs, and how each member came")
{
    SUBCASE("shown while selecting; handed out unshown and out of remove mode; duplicates and sub-entities when asked")
    {
        struct Row
        {
            const char16_t* mode;
            bool duplicates, subentities;
        };
        // ":D" and ":U" count in the interactive mode only.
        for (const Row& row : {Row{nullptr, false, false}, Row{u":D", true, false}, Row{u":U:D", true, true},
                               Row{u"_X:D:U", false, false}}) {
            CAPTURE(QString::fromUtf16(row.mode ? row.mode : u"(none)").toStdString());
            SSGetWorld w;
            w.document.io.select = {w.a};
            OdAdsName name;
            REQUIRE(w.api.SSGet(row.mode, nullptr, nullptr, nullptr, name) == 5100);
            CHECK(w.document.io.shownWhileSelecting);
            // The registry returns the base type. The document makes FlagSets, so the cast reaches
            // the recorded flags and also proves that the set came from the document.
            auto* handed = dynamic_cast<FlagSet*>(w.api.GetSelectionSets()->Find(name));
            REQUIRE(handed);
            CHECK_FALSE(handed->highlight);
            // The stub switched remove mode on during the selection, so false means that SSGet
            // switched it off again.
            CHECK_FALSE(handed->removeMode);
            CHECK(handed->duplicates == row.duplicates);
            CHECK(handed->subentities == row.subentities);
        }
    }
    SUBCASE("how a member came in: the method, the member and the selection's points")
    {
        SSGetWorld w;
        w.document.io.select = {w.a, w.b};
        OdAdsName name;
        REQUIRE(w.api.SSGet(u"_X", nullptr, nullptr, nullptr, name) == 5100);
        auto* set = dynamic_cast<FlagSet*>(w.api.GetSelectionSets()->Find(name));
        REQUIRE(set);
        CKrMemberSelection window;
        window.method = CKrMemberSelection::kWindow;
        window.points = {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 3, 0)};
        // Member 0 gets a default entry and member 1 a window with two corners, so the two calls
        // below cover an answer with points and one without.
        set->selections = {CKrMemberSelection(), window};
        const hvt_name set2 = {name.id[0], name.id[1]};

        hvt_resbufW* info = nullptr;
        REQUIRE(w.api.GetSelectionSetEntityInfoW(&info, set2, 1) == 5100);
        std::vector<int> types;
        for (const hvt_resbufW* r = info; r; r = r->rbnext)
            types.push_back(r->restype);
        // The method comes first, then the member's name, then one 5009 record for a point: two
        // corners make four records.
        CHECK(types == std::vector<int>{5003, 5006, 5009, 5009});
        CHECK(info->resval.rint == 2);
        CHECK(info->rbnext->resval.rlname[1] == w.nameOf(w.b).id[1]);
        // Three steps from the head lead to the fourth record, the second corner, whose x is 4.
        CHECK(info->rbnext->rbnext->rbnext->resval.rpoint[0] == 4.0);
        KrAPIReleaseW(info);
        // Taken otherwise: method 0 and no points; the narrow twin alike.
        hvt_resbufA* narrow = nullptr;
        // For member 0 the list ends after the method and the name.
        REQUIRE(w.api.GetSelectionSetEntityInfoA(&narrow, set2, 0) == 5100);
        REQUIRE(narrow);
        const int narrowMethod = narrow->resval.rint;
        CHECK(narrowMethod == 0);
        REQUIRE(static_cast<hvt_resbufA*>(narrow->rbnext) != nullptr);
        CHECK(static_cast<hvt_resbufA*>(narrow->rbnext->rbnext) == nullptr);
        w.api.ReleaseResBufChainA(narrow);

        // No member at the index, a set that is not registered.
        CHECK(w.api.GetSelectionSetEntityInfoW(&info, set2, 2) == -5001);
        CHECK(info == nullptr);
        CHECK(w.document.Errno() == 137);
        const hvt_name unknown = {777, 0};
        CHECK(w.api.GetSelectionSetEntityInfoW(&info, unknown, 0) == -5001);
        CHECK(w.document.Errno() == 2);
    }
}

TEST_CASE("the C interface's pickfirst answer as a list of one selection-set name")
{
    PickfirstServices services;
    CKrSystemServices* previous = GetKrSystemServices();
    SetKrSystemServices(&services);
    auto document = std::make_shared<PickfirstDocument>();
    services.manager.document = document;
    CHvtWrapper wrapper;
    // Both pointers start as something other than null, so the checks show that the failing call
    // cleared them.
    hvt_resbufW* gripped = reinterpret_cast<hvt_resbufW*>(1);
    hvt_resbufW* pickfirst = reinterpret_cast<hvt_resbufW*>(1);
    CHECK(wrapper.GetPickfirstSet(&gripped, &pickfirst) == -5003);
    CHECK(gripped == nullptr);
    CHECK(pickfirst == nullptr);
    OdStaticRxObject<OdDbHostAppServices> host;
    OdDbDatabasePtr database = host.createDatabase();
    document->pickfirst.Append(anId(database.get(), 0x2A));
    // Success fills pickfirst alone; gripped stays null, so a client has to check each pointer
    // before reading it.
    REQUIRE(wrapper.GetPickfirstSet(&gripped, &pickfirst) == 5100);
    CHECK(gripped == nullptr);
    REQUIRE(pickfirst);
    CHECK(pickfirst->restype == 5007);
    CHECK(pickfirst->rbnext == nullptr);
    // The record carries the set's name in two words. Put back into an OdAdsName, it leads to the
    // registered copy.
    OdAdsName name;
    name.id[0] = pickfirst->resval.rlname[0];
    name.id[1] = pickfirst->resval.rlname[1];
    const CKrSelectionSet* copy = KrFindAPIPickSet(name);
    REQUIRE(copy);
    CHECK(copy->GetCount() == 1);
    KrAPIReleaseW(pickfirst);
    SetKrSystemServices(previous);
}

TEST_CASE("the C interface's picks: one entity, a nested entity with its containers, and the drag of a set")
{
    SUBCASE("one entity: its name and the point; the error numbers of a cancel, Enter and a miss")
    {
        struct Row
        {
            int answer;
            bool selects;
            int expected;
            int errnoAfter;
        };
        // An Enter (-5005) reaches the client as -5001, and just the error number 52 tells it from
        // a miss, which sets 7. The last row is a pick that succeeds without an entity: it fails
        // too but leaves the number at 0.
        for (const Row& row : {Row{5100, true, 5100, 0}, Row{-5002, false, -5002, 52}, Row{-5005, false, -5001, 52},
                               Row{-5001, false, -5001, 7}, Row{5100, false, -5001, 0}}) {
            CAPTURE(row.answer);
            SSGetWorld w;
            w.document.io.answer = row.answer;
            if (row.selects)
                w.document.io.select = {w.b};
            w.document.io.pickPoint = OdGePoint3d(4, 5, 0);
            OdAdsName name;
            double point[3] = {0, 0, 0};
            CHECK(w.api.PickEntity(nullptr, name, point) == row.expected);
            CHECK(QString(w.document.io.seenPrompt) == QStringLiteral("Specify entity"));
            CHECK(w.document.io.seenOptions == 2);
            CHECK(w.document.io.seenRemoveFlags == 32);
            CHECK(w.document.Errno() == row.errnoAfter);
            // Name and point are compared for a successful pick alone.
            if (row.expected == 5100) {
                CHECK(name == w.nameOf(w.b));
                CHECK(point[0] == 4);
                CHECK(point[1] == 5);
            }
        }
    }
    SUBCASE("a nested entity: containers innermost first, the matrix of the pick; an attribute has one fewer")
    {
        SSGetWorld w;
        w.document.io.select = {w.b};
        // The stub reports a before b, and the list for the client must have them the other way
        // round, b first.
        w.document.io.chain = {w.a, w.b};
        w.document.io.pickPoint = OdGePoint3d(7, 8, 0);
        OdAdsName name;
        double point[3] = {1, 2, 0};
        double matrix[4][4];
        hvt_resbufW* containers = nullptr;
        // The 1 says that point already holds a position, so (1, 2, 0) goes in. The same array
        // then returns the picked point (7, 8, 0).
        CHECK(w.api.PickNestedEntity(u"Which", name, point, 1, matrix, &containers) == 5100);
        CHECK(w.document.io.seenPoints.front() == OdGePoint3d(1, 2, 0));
        CHECK(w.document.io.seenSingle);
        CHECK(name == w.nameOf(w.b));
        CHECK(point[0] == 7);
        // The translation stands in the last column: 3 in row 0 and 4 in row 1, with the diagonal
        // left at 1.
        CHECK(matrix[0][3] == 3);
        CHECK(matrix[1][3] == 4);
        CHECK(matrix[2][2] == 1);
        REQUIRE(containers);
        CHECK(containers->restype == 5006);
        CHECK(krName(containers->resval.rlname) == w.nameOf(w.b));
        REQUIRE(containers->rbnext);
        CHECK(krName(containers->rbnext->resval.rlname) == w.nameOf(w.a));
        CHECK(containers->rbnext->rbnext == nullptr);
        KrAPIReleaseW(containers);

        // The picked entity an attribute of the reference a.
        OdDbObjectPtr reference;
        auto insert = OdRxObjectImpl<OdDbBlockReference>::createObject();
        OdDbObjectPtr space;
        REQUIRE(w.document.database->getModelSpaceId().openObject(space, OdDb::kForWrite) == eOk);
        const OdDbObjectId ref = static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(insert.get());
        const OdDbObjectId attribute = insert->appendAttribute(OdRxObjectImpl<OdDbAttribute>::createObject().get());
        w.document.io.select = {attribute};
        // The reference that owns the attribute is the whole chain. It is left out of the answer,
        // so the list is empty and comes back as null.
        w.document.io.chain = {ref};
        containers = nullptr;
        CHECK(w.api.PickNestedEntity(u"Which", name, point, 0, matrix, &containers) == 5100);
        CHECK(name == w.nameOf(attribute));
        CHECK(containers == nullptr);
        // No point: refused before any prompt.
        const int calls = w.document.io.calls;
        CHECK(w.api.PickNestedEntity(u"Which", name, nullptr, 0, matrix, &containers) == -5001);
        CHECK(w.document.io.calls == calls);
    }
    SUBCASE("the drag of a registered set, and the table's entries reach the active drawing's object")
    {
        PickfirstServices services;
        CKrSystemServices* previous = GetKrSystemServices();
        SetKrSystemServices(&services);
        const KrAPIFunctionTable* table = KrAPIGetFunctionTable();
        CHECK(offsetof(KrAPIFunctionTable, ssGet) > offsetof(KrAPIFunctionTable, getMouseHookMode));
        std::int64_t set[2] = {0, 0};
        // The table entry finds its wrapper through the active document, and there is none yet.
        CHECK(table->ssGet(u"_X", nullptr, nullptr, nullptr, set) == -5001); // no active drawing

        SSGetWorld w;
        // w lives on the stack, so the shared pointer gets a deleter that does nothing; the
        // default one would delete a local object.
        services.manager.document = std::shared_ptr<CKrDocument>(&w.document, [](CKrDocument*) {});
        w.document.io.select = {w.a, w.b};
        REQUIRE(table->ssGet(u"_X", nullptr, nullptr, nullptr, set) == 5100);
        std::int32_t length = 0;
        CHECK(table->ssLength(set, &length) == 5100);
        CHECK(length == 2);
        std::int64_t entity[2] = {0, 0};
        // Index 0 gives a, the first entity selected. The same two words then serve for the
        // membership test and the removal.
        CHECK(table->ssName(set, 0, entity) == 5100);
        CHECK(krName(entity) == w.nameOf(w.a));
        CHECK(table->ssMember(entity, set) == 5100);
        CHECK(table->ssDelete(entity, set) == 5100);
        CHECK(table->ssMember(entity, set) == -5001);

        w.document.io.pickPoint = OdGePoint3d(9, 9, 0);
        double point[3] = {0, 0, 0};
        CHECK(table->dragGen(set, u"Where", 2, nullptr, point) == 5100);
        // The drag received the registered object itself, not a copy.
        CHECK(w.document.io.dragged == w.api.GetSelectionSets()->Find(krName(set)));
        CHECK(w.document.io.seenMode == 2);
        CHECK(point[0] == 9);
        CHECK(table->ssFree(set) == 5100);
        // Freed by the call before, so the name no longer leads to a set and the drag is refused.
        CHECK(table->dragGen(set, u"Where", 2, nullptr, point) == -5001);
        // The manager must let go of the document before w ends, or it would keep a pointer to a
        // destroyed object.
        services.manager.document.reset();
        SetKrSystemServices(previous);
    }
}
