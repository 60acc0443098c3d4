// The Wv API helper's object selection through the active document's input.
#include "KrSelectionSetStub.h"
#include "KrDocumentManagerStub.h"
#include "KrDocumentStub.h"
#include "KrKitHooksTestServices.h"
#include "KrSelectionSet.h"
#include "KrSelectionUserIO.h"
#include "KrUserIOStub.h"
#include "KrWvAPIHelperImpl.h"
#include "OdDbHostAppServices.h"
#include <algorithm>
#include <doctest/doctest.h>
#include <memory>
#include <optional>
#include <vector>

namespace {
// A set of plain ids, with the paper-space results a selection left.
class KrWvSelTestSet : public CKrSelectionSetStub
{
public:
    std::vector<const CKrSelectionSet*> GetPaperSpaceResults() const override { return paper; }

    // The pointers are borrowed: the tests store addresses of sets on their own stack, so each set
    // must stay alive as long as the helper may read this list. The order counts, since the helper
    // takes the first entry that holds objects.
    std::vector<const CKrSelectionSet*> paper;
};

// User input whose selection answers a fixed result and records its call.
class KrWvSelTestUserIO : public CKrUserIOStub, public CKrSelectionUserIO
{
public:
    // The selection set parameter is not touched here, so the ids found in the set after a call
    // were put there by the test or by the helper.
    int DoSSGet(int mode, CKrSelectionSet*, int optionFlags, const CKrString& prompt, const CKrString&,
                const CKrSelectionFilter*, std::vector<OdGePoint3d>* points, bool single, int removeFlags,
                const CKrTrackerList*) override
    {
        ++calls;
        seenMode = mode;
        seenOptions = optionFlags;
        seenPrompt = prompt;
        // Copies the point, so a check does not depend on the caller's vector after the call. A
        // null vector and an empty one both give nullopt, which also wipes the point left by an
        // earlier call.
        seenPoint = points && !points->empty() ? std::optional<OdGePoint3d>(points->front()) : std::nullopt;
        seenSingle = single;
        seenRemoveFlags = removeFlags;
        return answer;
    }
    // Records the module's two arguments, then selects as every service.
    int SelectObjects(const CKrString& prompt, CKrSelectionSet* set, void* arrayArgument, const OdGePoint3d* point,
                      bool pointPresent, const OdGeMatrix3d* matrix, std::vector<OdGePoint3d>* points,
                      std::uint32_t optionFlags, std::uint32_t removeFlags, void* lastArgument) override
    {
        seenArray = arrayArgument;
        seenLast = lastArgument;
        seenPresent = pointPresent;
        // Goes on to the real base implementation instead of answering here, so its translation of
        // point and flags into a selection mode is under test too; the outcome shows up in
        // DoSSGet.
        return CKrSelectionUserIO::SelectObjects(prompt, set, arrayArgument, point, pointPresent, matrix, points,
                                                 optionFlags, removeFlags, lastArgument);
    }
    int DoEntsel(const CKrString&, CKrSelectionSet*, const CKrSelectionFilter*, OdGePoint3d&, bool&, int, int,
                 const CKrTrackerList*) override
    {
        // This is the error value the tests expect for a failure. A selection that came this way
        // would not raise calls and would not give the configured answer.
        return -5001;
    }
    int DoEntselKeepPickfirst(const CKrString&, CKrSelectionSet*, const CKrSelectionFilter*, OdGePoint3d&, bool&,
                              int, int, const CKrTrackerList*) override
    {
        return -5001;
    }


    int answer = 5100;
    int calls = 0;
    // The starting values differ from what the first subcase expects (mode 0x401, options 0,
    // single false, remove flags 0x10), so its checks cannot pass on a field that DoSSGet did not
    // write.
    int seenMode = -1;
    int seenOptions = -1;
    CKrString seenPrompt;
    std::optional<OdGePoint3d> seenPoint;
    bool seenSingle = true;
    int seenRemoveFlags = -1;
    void* seenArray = nullptr;
    void* seenLast = nullptr;
    bool seenPresent = false;
};

class KrWvSelTestDocument : public CKrDocumentStub
{
public:
    CKrUserIO* GetUserIO() const override { return io; }
    // Borrowed, not owned. The tests set it back to null to stand for a document without user
    // input.
    CKrUserIO* io = nullptr;
};

class KrWvSelTestServices : public CKrSystemServicesStub
{
public:
    CKrDocumentManager& GetDocumentManager() override { return manager; }
    CKrDocumentManagerStub manager;
};

// Distinct live ids: the tables of a new drawing.
struct KrWvSelIds
{
    // Must stay declared before db: the database is created from it, and members are destroyed in
    // reverse order, so the database is released first.
    OdStaticRxObject<OdDbHostAppServices> kit;
    OdDbDatabasePtr db = kit.createDatabase();
    // The argument is just a label: the numbers listed each map to their own table, and the rest,
    // such as 9, fall to the view table. Labels with different tables give different ids, so
    // comparing lists checks both identity and order.
    OdDbObjectId operator()(int n) const
    {
        switch (n) {
        case 3: return db->getBlockTableId();
        case 4: return db->getLayerTableId();
        case 5: return db->getLinetypeTableId();
        case 8: return db->getTextStyleTableId();
        default: return db->getViewTableId();
        }
    }
};
} // namespace

TEST_CASE("object selection: the active document's input selects; paper space fills in after a normal end only")
{
    KrWvSelTestServices services;
    // The scope is given the address of services, which is therefore declared before it and
    // outlives it.
    CKrTestServicesScope scope(&services);
    KrWvSelTestUserIO io;
    auto document = std::make_shared<KrWvSelTestDocument>();
    document->io = &io;
    // The manager shares ownership with the local variable, so a subcase can still change the
    // document, or drop it from the manager alone.
    services.manager.document = document;
    CKrWvAPIHelperImpl helper;
    const KrWvSelIds krWvSelId;

    KrWvSelTestSet set;
    CKrSelectionSet* setPointer = &set;
    int removeFlags = 0x10;

    SUBCASE("the prompt, the remove flags and the first point go to the selection; no point is passed as absent")
    {
        OdArray<OdGePoint3d> points;
        points.append(OdGePoint3d(1, 2, 3));
        points.append(OdGePoint3d(4, 5, 6));
        // DoSSGet adds nothing, so the set gets its object beforehand. With 5100 and a set that is
        // not empty, the object must come back as it was.
        set.ids = {krWvSelId(8)};
        int arrayArgument = 0, lastArgument = 0;
        CHECK(helper.SelectObjects(setPointer, CKrString("Pick"), &arrayArgument, points, &lastArgument,
                                   removeFlags) == 5100);
        CHECK(io.calls == 1);
        CHECK(io.seenPrompt == CKrString("Pick"));
        CHECK(io.seenRemoveFlags == 0x10);
        // The module's own arguments reach the service unchanged.
        CHECK(io.seenArray == &arrayArgument);
        CHECK(io.seenLast == &lastArgument);
        // A given point selects what lies under it (user mode, point-only).
        CHECK(io.seenPresent);
        // A given point adds 0x400 to mode 1, which makes 0x401; the second call below, with no
        // point, stays at 1.
        CHECK((io.seenMode == (1 | 0x400) && io.seenOptions == 0 && !io.seenSingle));
        REQUIRE(io.seenPoint.has_value());
        // Of the two points appended, (1,2,3) is the one that arrives; (4,5,6) is not used as the
        // pick point.
        CHECK(*io.seenPoint == OdGePoint3d(1, 2, 3));
        CHECK(set.ids == std::vector<OdDbObjectId>{krWvSelId(8)});

        // An empty point array passes a point flagged absent: the user selects.
        CHECK(helper.SelectObjects(setPointer, CKrString("Pick"), nullptr, {}, nullptr, removeFlags) == 5100);
        CHECK_FALSE(io.seenPresent);
        CHECK(io.seenMode == 1);
        CHECK_FALSE(io.seenPoint.has_value());
    }

    SUBCASE("nothing in model space: the first non-empty paper-space result, for a normal end only")
    {
        KrWvSelTestSet emptyPaper;
        KrWvSelTestSet firstPaper;
        firstPaper.ids = {krWvSelId(3), krWvSelId(4)};
        KrWvSelTestSet secondPaper;
        secondPaper.ids = {krWvSelId(5)};
        // The empty set comes first to show that it is skipped, and a second filled set follows to
        // show that results are not merged: ids 3 and 4 are expected, without 5.
        set.paper = {&emptyPaper, &firstPaper, &secondPaper};

        struct Row
        {
            int answer;
            int expected;
            std::vector<OdDbObjectId> ids;
        };
        const Row rows[] = {
            {5100, 5100, {krWvSelId(3), krWvSelId(4)}},
            {-5002, -5002, {}}, // a cancel stays a cancel
            {-5001, -5001, {}}, // so does an error
            {5000, 5000, {}},   // nothing selected stays nothing
        };
        for (const Row& row : rows) {
            CAPTURE(row.answer);
            // Without this the ids 3 and 4 copied in by the first row would still be there, and
            // the rows that expect an empty set would fail.
            set.ids.clear();
            io.answer = row.answer;
            CHECK(helper.SelectObjects(setPointer, CKrString(), nullptr, {}, nullptr, removeFlags) == row.expected);
            CHECK(set.ids == row.ids);
        }
    }

    SUBCASE("no paper-space result holds objects: the empty set and the answer stay")
    {
        KrWvSelTestSet emptyPaper;
        set.paper = {&emptyPaper};
        CHECK(helper.SelectObjects(setPointer, CKrString(), nullptr, {}, nullptr, removeFlags) == 5100);
        CHECK(set.ids.empty());
    }

    SUBCASE("without a document, user input or set nothing is selected and the answer is an error")
    {
        // The set is filled beforehand so that the last check can show that a refused call does
        // not clear it.
        set.ids = {krWvSelId(9)};
        CKrSelectionSet* none = nullptr;
        CHECK(helper.SelectObjects(none, CKrString(), nullptr, {}, nullptr, removeFlags) == -5001);
        // Each step takes away one more link of the chain from services to document to input. The
        // input goes first, while the manager still has its document.
        document->io = nullptr;
        CHECK(helper.SelectObjects(setPointer, CKrString(), nullptr, {}, nullptr, removeFlags) == -5001);
        services.manager.document.reset();
        CHECK(helper.SelectObjects(setPointer, CKrString(), nullptr, {}, nullptr, removeFlags) == -5001);
        // The refusals come before the selection: DoSSGet was not reached in any of the three
        // calls.
        CHECK(io.calls == 0);
        CHECK(set.ids == std::vector<OdDbObjectId>{krWvSelId(9)});
    }
}

TEST_CASE("object selection without system services answers an error")
{
    // A null services pointer is the step before a missing document: the helper must test it
    // before it asks for the document manager, and answers with the same -5001.
    CKrTestServicesScope scope(nullptr);
    CKrWvAPIHelperImpl helper;
    KrWvSelTestSet set;
    CKrSelectionSet* setPointer = &set;
    int removeFlags = 0;
    CHECK(helper.SelectObjects(setPointer, CKrString(), nullptr, {}, nullptr, removeFlags) == -5001);
}
