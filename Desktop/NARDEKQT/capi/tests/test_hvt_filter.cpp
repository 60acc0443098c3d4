// The C interface's selection filter: tests by group code and relation,
// grouped by AND, OR, XOR and NOT, over an entity's data list; and the
// filter as the selection's predicate on a drawing's entities.
#include "KrAPIRecords.h"
#include "KrCApiTestSupport.h"
#include "KrHvtSelectionFilter.h"
#include "KrHvtWrapper.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include <doctest/doctest.h>
#include <functional>

namespace krHvtFilterCases {

// Owns a list and releases the whole of it when the scope ends, also when a REQUIRE leaves the
// test early.
struct Chain
{
    explicit Chain(hvt_resbufW* list) : list(list) {}
    ~Chain() { KrAPIReleaseW(list); }
    // A copy would release the same list a second time, so copying and assigning are ruled out.
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
    hvt_resbufW* list;
};

const double kOrigin[3] = {0, 0, 0};
// Positive x and y with a negative z tell the relations apart: against the origin, ">,>,*" passes
// because z is not looked at, while a single ">" covers all three coordinates and fails on -5 > 0.
const double kUp[3] = {1, 2, -5};
// Here x alone decides: -1 > 0 fails, although y and z would both pass.
const double kLeft[3] = {-1, 2, 5};

} // namespace krHvtFilterCases

TEST_CASE("the selection filter: relations, value classes, defaults and groups decide what passes")
{
    using namespace krHvtFilterCases;
    // Group 5020 carries the entity type, and the final 0 ends the argument list. There is no
    // colour group 62, so tests on colour see the default 256. With "!=" and 1 that would pass if
    // the relation were applied, since 256 differs from 1, but the row expects a failure.
    const std::function<hvt_resbufW*()> layerAbc = [] { return KrAPIBuildList(5020, L"LINE", 8, L"abc", 0); };
    const std::function<hvt_resbufW*()> layerAbx = [] { return KrAPIBuildList(5020, L"LINE", 8, L"ABX", 0); };
    const std::function<hvt_resbufW*()> layerZero = [] { return KrAPIBuildList(5020, L"LINE", 8, L"0", 0); };
    // Has no layer group, so a filter on group 8 meets the default layer "0".
    const std::function<hvt_resbufW*()> text = [] { return KrAPIBuildList(5020, L"TEXT", 1, L"Hello", 0); };
    // The flags 3 and 2 differ in the lowest bit: 3 & 1 is 1 and passes, 2 & 1 is 0 and fails.
    // With "&=" the result replaces the value, so the plain test for 1 that follows compares 1
    // with 1; against the untouched 3 it would fail.
    const std::function<hvt_resbufW*()> odd = [] { return KrAPIBuildList(5020, L"POLYLINE", 70, 3, 0); };
    const std::function<hvt_resbufW*()> even = [] { return KrAPIBuildList(5020, L"POLYLINE", 70, 2, 0); };
    const std::function<hvt_resbufW*()> up = [] { return KrAPIBuildList(5020, L"LINE", 10, kUp, 0); };
    const std::function<hvt_resbufW*()> left = [] { return KrAPIBuildList(5020, L"LINE", 10, kLeft, 0); };
    // The extended data starts at -3, and 1001 names the application whose values follow. The
    // entity type stays LWPOLYLINE: it is the application name that makes the filter treat this
    // polyline as a CLOUD.
    const std::function<hvt_resbufW*()> cloud = [] {
        return KrAPIBuildList(5020, L"LWPOLYLINE", 8, L"0", -3, 1001, L"PE_CLOUD", 1000, L"x", 0);
    };
    const struct Row
    {
        const char* what;
        // Only a reference to the builder, as several rows share the same data. The builders are
        // declared before the rows and so stay alive through the loop.
        const std::function<hvt_resbufW*()>& data;
        std::function<hvt_resbufW*()> filter;
        bool passes;
        // Separate from the verdict: a well-formed filter that rejects the entity gives 0, while a
        // malformed one gives a code and also does not pass.
        int error;
    } rows[] = {
        {"layer pattern, lower-case layer", layerAbc, [] { return KrAPIBuildList(8, L"AB*", 0); }, true, 0},
        {"layer pattern, upper-case layer", layerAbx, [] { return KrAPIBuildList(8, L"AB*", 0); }, true, 0},
        {"layer pattern, other layer", layerZero, [] { return KrAPIBuildList(8, L"AB*", 0); }, false, 0},
        {"group 1 is case-sensitive", text, [] { return KrAPIBuildList(1, L"hello", 0); }, false, 0},
        {"group 1 matches its own case", text, [] { return KrAPIBuildList(1, L"Hello", 0); }, true, 0},
        {"no colour group passes 256", layerAbc, [] { return KrAPIBuildList(62, 256, 0); }, true, 0},
        {"no colour group fails 1", layerAbc, [] { return KrAPIBuildList(62, 1, 0); }, false, 0},
        {"no colour group: the relation is not consulted", layerAbc,
         [] { return KrAPIBuildList(-4, L"!=", 62, 1, 0); }, false, 0},
        {"no layer group passes layer 0", text, [] { return KrAPIBuildList(8, L"0", 0); }, true, 0},
        {"& passes an odd flag", odd, [] { return KrAPIBuildList(-4, L"&", 70, 1, 0); }, true, 0},
        {"& fails an even flag", even, [] { return KrAPIBuildList(-4, L"&", 70, 1, 0); }, false, 0},
        {"&= reduces the value for later tests", odd,
         [] { return KrAPIBuildList(-4, L"&=", 70, 1, 70, 1, 0); }, true, 0},
        {"composite relation, positive x and y", up,
         [] { return KrAPIBuildList(-4, L">,>,*", 10, kOrigin, 0); }, true, 0},
        {"composite relation, negative x", left,
         [] { return KrAPIBuildList(-4, L">,>,*", 10, kOrigin, 0); }, false, 0},
        {"> on every coordinate", up, [] { return KrAPIBuildList(-4, L">", 10, kOrigin, 0); }, false, 0},
        {"XOR of two true operands", layerAbc,
         [] { return KrAPIBuildList(-4, L"<XOR", 8, L"*", 5020, L"LINE", -4, L"XOR>", 0); }, false, 0},
        {"XOR with a nested group", layerAbc,
         [] {
             // Both operands are true, the layer test and the nested group with its LINE test, so
             // the exclusive or is false. The nested markers are in lower case and must be
             // recognised all the same.
             return KrAPIBuildList(-4, L"<XOR", 8, L"abc", -4, L"<or", 5020, L"LINE", -4, L"or>", -4, L"XOR>", 0);
         },
         false, 0},
        {"XOR with three operands", layerAbc,
         [] { return KrAPIBuildList(-4, L"<XOR", 8, L"*", 8, L"*", 8, L"*", -4, L"XOR>", 0); }, false, 61},
        {"NOT negates its operand", layerAbc,
         [] { return KrAPIBuildList(-4, L"<NOT", 8, L"x*", -4, L"NOT>", 0); }, true, 0},
        {"NOT with two operands", layerAbc,
         [] { return KrAPIBuildList(-4, L"<NOT", 8, L"x*", 8, L"y*", -4, L"NOT>", 0); }, false, 61},
        {"an unclosed <OR", layerAbc, [] { return KrAPIBuildList(-4, L"<OR", 8, L"abc", 0); }, false, 56},
        {"an opener as the last item", layerAbc, [] { return KrAPIBuildList(8, L"abc", -4, L"<AND", 0); }, false,
         58},
        {"a closer of another group", layerAbc,
         [] { return KrAPIBuildList(-4, L"<OR", 8, L"abc", -4, L"AND>", 0); }, false, 58},
        {"a group code out of range", layerAbc,
         [] {
             // The list is built with a text code, and the code is then overwritten, so that the
             // evaluator meets 1100 on an item that is otherwise an ordinary text item.
             hvt_resbufW* list = KrAPIBuildList(5005, L"x", 0);
             list->restype = 1100;
             return list;
         },
         false, 63},
        {"OR passes on one operand", layerAbc,
         [] { return KrAPIBuildList(-4, L"<OR", 8, L"q", 8, L"abc", -4, L"OR>", 0); }, true, 0},
        {"CLOUD passes a polyline with PE_CLOUD data", cloud, [] { return KrAPIBuildList(5020, L"CLOUD", 0); },
         true, 0},
        {"its own type no longer passes it", cloud, [] { return KrAPIBuildList(5020, L"LWPOLYLINE", 0); }, false,
         0},
        {"an application test", cloud, [] { return KrAPIBuildList(-3, 1001, L"pe_*", 0); }, true, 0},
        {"an application test without extended data", layerAbc, [] { return KrAPIBuildList(-3, 1001, L"*", 0); },
         false, 0},
    };
    for (const Row& row : rows) {
        CAPTURE(row.what);
        // Data and filter are built afresh for every row and released at the end of the pass, so a
        // relation that changes a value, such as "&=", cannot affect a later row.
        const Chain data(row.data());
        const Chain filter(row.filter());
        REQUIRE(data.list);
        REQUIRE(filter.list);
        // Starts as the opposite of what is expected, so an evaluation that never writes the
        // result is caught. This matters for the error rows too, where the result has to be set to
        // false.
        bool passes = !row.passes;
        CHECK(KrHvtEvaluateFilter(data.list, filter.list, passes) == row.error);
        CHECK(passes == row.passes);
    }

    // An error leaves nothing behind: the next evaluation works.
    const Chain data(layerAbc());
    const Chain broken(KrAPIBuildList(-4, L"<OR", 8, L"abc", 0));
    const Chain good(KrAPIBuildList(-4, L"<OR", 8, L"abc", -4, L"OR>", 0));
    bool passes = false;
    // The same data list is used for both evaluations, so the second would also reveal a change
    // that the failed one made to it.
    CHECK(KrHvtEvaluateFilter(data.list, broken.list, passes) == 56);
    CHECK(KrHvtEvaluateFilter(data.list, good.list, passes) == 0);
    CHECK(passes);
}

TEST_CASE("the selection filter on a drawing's entity: ERRNO of a bad filter, the caller's list left as given")
{
    using namespace krHvtFilterCases;
    KrCApiTest::ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    OdSmartPtr<OdDbLayerTableRecord> layer = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
    layer->setName(OdString("abc"));
    OdDbObjectPtr table;
    REQUIRE(db->getLayerTableId().openObject(table, OdDb::kForWrite) == eOk);
    static_cast<OdDbSymbolTable*>(table.get())->add(layer.get());
    OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
    line->setLayer(OdString("abc"));
    OdDbObjectPtr space;
    REQUIRE(db->getModelSpaceId().openObject(space, OdDb::kForWrite) == eOk);
    const OdDbObjectId id = static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(line.get());
    hvt_name name = {0, 0};
    REQUIRE(CKrAPI::GetADSName(name, id) == 5100);

    // No filter at all means that the entity passes.
    CHECK(drawing.api.TestSelectionFilter(name, nullptr));
    const Chain pattern(KrAPIBuildList(8, L"ab*", 0));
    CHECK(drawing.api.TestSelectionFilter(name, pattern.list));
    // The client's text stays as it gave it.
    CHECK(KrAPIRecordText(pattern.list) == QStringLiteral("ab*"));
    // A well-formed filter that does not match is not an error: the answer is false and ERRNO
    // stays 0, in contrast to the cases below.
    const Chain other(KrAPIBuildList(8, L"q*", 0));
    CHECK_FALSE(drawing.api.TestSelectionFilter(name, other.list));
    CHECK(drawing.Errno() == 0);

    // The evaluator's own code for an XOR without exactly two operands comes out as ERRNO 61,
    // since the boolean answer cannot tell a bad filter from a mismatch.
    const Chain xor3(KrAPIBuildList(-4, L"<XOR", 8, L"*", 8, L"*", 8, L"*", -4, L"XOR>", 0));
    CHECK_FALSE(drawing.api.TestSelectionFilter(name, xor3.list));
    CHECK(drawing.Errno() == 61);
    const hvt_name unknown = {0, 0x7FFFFF};
    // The filter has just passed a real entity, so the failure comes from the name, and ERRNO 2
    // says so.
    CHECK_FALSE(drawing.api.TestSelectionFilter(unknown, pattern.list));
    CHECK(drawing.Errno() == 2);

    // The selection's predicate keeps its own copy of the list.
    CKrSelectionFilter predicate;
    {
        // This list is released at the closing brace. The predicate is called only after that, so
        // one that had kept the pointer would read released memory.
        const Chain temporary(KrAPIBuildList(8, L"AB*", 0));
        predicate = drawing.api.MakeSelectionFilter(temporary.list);
    }
    REQUIRE(predicate);
    // The predicate takes an object id directly, where TestSelectionFilter takes a name.
    CHECK(predicate(id));
    // A null list gives an empty predicate that tests as false and not one that accepts
    // everything, so a caller has to tell this case from a null list given to TestSelectionFilter,
    // which passes.
    CHECK_FALSE(drawing.api.MakeSelectionFilter(nullptr));
}
