// Conversion between the C interface's wide records and the kit's result
// buffers, and the chain edits used with entity data.
#include "KrCApiTestSupport.h"
#include "OdDbSymbolTables.h"
#include <doctest/doctest.h>
#include <vector>

using namespace KrCApiTest;

namespace krConversionCases {

// Flattens a chain to its codes in order, so that a case compares a whole chain in one check. A
// null chain gives an empty vector.
std::vector<int> codesOf(const hvt_resbufW* chain)
{
    std::vector<int> codes;
    for (; chain; chain = chain->rbnext)
        codes.push_back(chain->restype);
    return codes;
}

// The raw pointer stays good after next()'s temporary is gone, because a buffer in the chain holds
// its successor and the caller holds the first one.
std::vector<int> codesOf(const OdResBuf* chain)
{
    std::vector<int> codes;
    for (; chain; chain = chain->next().get())
        codes.push_back(chain->restype());
    return codes;
}

// A kit chain as entity data carries it: type, handle, layer, a point,
// then extended data of one application.
OdResBufPtr entityChain()
{
    // rb moves along the chain while first keeps the head. The returned head is what keeps the
    // whole chain alive.
    OdResBufPtr first = OdResBuf::newRb(0, "LINE");
    OdResBufPtr rb = first;
    rb = rb->setNext(OdResBuf::newRb(5, "1F"));
    rb = rb->setNext(OdResBuf::newRb(8, "0"));
    rb = rb->setNext(OdResBuf::newRb(10, OdGePoint3d(1, 2, 3)));
    rb = rb->setNext(OdResBuf::newRb(62, OdInt16(7)));
    rb = rb->setNext(OdResBuf::newRb(1001, "APP"));
    rb = rb->setNext(OdResBuf::newRb(1000, "text"));
    // The length is given, so the chunk has exactly two bytes and does not depend on a closing
    // zero.
    rb = rb->setNext(OdResBuf::newRb(1004, QByteArray("\x01\x02", 2)));
    return first;
}


// The cast is unchecked: the database must be able to open its layer table, or table is null here.
OdDbObjectId layerZero(OdDbDatabase* database)
{
    OdDbObjectPtr table = database->getLayerTableId().openObject();
    return static_cast<OdDbSymbolTable*>(table.get())->getAt(OdString("0"));
}

} // namespace krConversionCases

TEST_CASE("the kit's buffers become wide records by their code's class, extended data by the flags")
{
    using namespace krConversionCases;
    ApiDrawing drawing;
    const OdResBufPtr chain = entityChain();
    // Without extended data the result stops before code 1001, whatever the marker flag says. With
    // it, the marker flag puts one -3 record in front of 1001.
    const struct
    {
        int extendedData, markers;
        std::vector<int> codes;
    } cases[] = {
        {0, 0, {0, 5, 8, 10, 62}},
        {0, 1, {0, 5, 8, 10, 62}},
        {1, 0, {0, 5, 8, 10, 62, 1001, 1000, 1004}},
        {1, 1, {0, 5, 8, 10, 62, -3, 1001, 1000, 1004}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.extendedData);
        CAPTURE(c.markers);
        hvt_resbufW* out = nullptr;
        REQUIRE(drawing.api.OdResBufToHvt(chain.get(), &out, c.extendedData, c.markers) == 5100);
        CHECK(codesOf(out) == c.codes);
        // The steps rely on the order just checked: handle second, layer third, point fourth, and
        // the value 7 behind the point.
        const hvt_resbufW* handle = out->rbnext;
        CHECK(KrAPIRecordText(handle) == QString("1F"));
        const hvt_resbufW* point = handle->rbnext->rbnext;
        CHECK(point->resval.rpoint[2] == 3.0);
        CHECK(point->rbnext->resval.rint == 7);
        drawing.api.ReleaseResBufChainW(out);
    }
    // An extended-data marker already in the kit's chain ends the data too.
    OdResBufPtr marked = OdResBuf::newRb(0, "LINE");
    // setNext returns the buffer it has just linked, so the second call puts 1001 behind the -3.
    marked->setNext(OdResBuf::newRb(-3))->setNext(OdResBuf::newRb(1001, "APP"));
    hvt_resbufW* out = nullptr;
    REQUIRE(drawing.api.OdResBufToHvt(marked.get(), &out, 0, 1) == 5100);
    CHECK(codesOf(out) == std::vector<int>{0});
    drawing.api.ReleaseResBufChainW(out);
    CHECK(drawing.api.OdResBufToHvt(nullptr, &out, 1, 1) == -5001);
    CHECK(out == nullptr);
}

TEST_CASE("a conversion that cannot make a record hands out nothing rather than part of the data")
{
    using namespace krConversionCases;
    ApiDrawing drawing;
    MemoryWatch memory;
    const OdResBufPtr chain = entityChain();
    // The full result would have nine records besides their texts, so a limit of 6 strikes before
    // the chain is complete.
    memory.FailAfter(6);
    // Starts as something other than null, so that the null check below proves the failing call
    // wrote to it.
    hvt_resbufW* out = reinterpret_cast<hvt_resbufW*>(0x1);
    CHECK(drawing.api.OdResBufToHvt(chain.get(), &out, 1, 1) == -5000);
    CHECK(out == nullptr);
    // The records made before the failure have been freed as well.
    CHECK(memory.Live() == 0);
}

TEST_CASE("wide records become the kit's buffers, counted, without comments, refusing kinds it has no form for")
{
    using namespace krConversionCases;
    ApiDrawing drawing;
    const char bytes[] = {1, 2, 3};
    const double start[3] = {1, 2, 3};
    // Arguments are type and value pairs closed by 0; binary data under 310 takes its length
    // before the bytes. Type 5020 comes out as code 0.
    hvt_resbufW* chain = KrAPIBuildList(5020, L"LINE", 1000, L"comment", 8, L"0", 10, start, 70, 1, 310, 3, bytes, 0);
    REQUIRE(chain);
    chain->rbnext->restype = 999; // a comment
    REQUIRE(codesOf(chain) == std::vector<int>{0, 999, 8, 10, 70, 310});

    // The count goes by converted records: with 2, the skipped 999 does not use up a place, so 0
    // and 8 come out. Zero and a negative count take the whole chain. Binary data arrives under
    // 1004 instead of 310.
    const struct
    {
        int count;
        std::vector<int> codes;
    } cases[] = {
        {2, {0, 8}},
        {0, {0, 8, 10, 70, 1004}},
        {-1, {0, 8, 10, 70, 1004}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.count);
        OdResBuf* out = nullptr;
        REQUIRE(drawing.api.HvtToOdResBuf(chain, &out, c.count) == 5100);
        CHECK(codesOf(out) == c.codes);
        if (c.count <= 0)
            CHECK(out->next()->next()->next()->next()->getBinaryChunk() == QByteArray(bytes, 3));
        // The call hands out a raw pointer with a reference that the caller has to release.
        out->release();
    }

    // Holds a good result before the refused call, to show that a refusal leaves the caller's
    // pointer as it was.
    OdResBuf* kept = nullptr;
    REQUIRE(drawing.api.HvtToOdResBuf(chain, &kept, 1) == 5100);
    hvt_resbufW* refused = KrAPIBuildList(5020, L"LINE", 1000, L"x", 0);
    REQUIRE(refused);
    // A record of kind 5020 (the builder makes that code group 0).
    refused->rbnext->restype = 5020;
    OdResBuf* before = kept;
    CHECK(drawing.api.HvtToOdResBuf(refused, &kept, 0) == -5001);
    CHECK(kept == before);
    kept->release();
    // Its code back, so that the release frees the record's text.
    refused->rbnext->restype = 1000;
    KrAPIReleaseW(refused);
    KrAPIReleaseW(chain);
}

TEST_CASE("entity names travel both ways as the drawing's objects")
{
    using namespace krConversionCases;
    ApiDrawing drawing;
    const OdDbObjectId layer = layerZero(drawing.database.get());
    hvt_name name;
    REQUIRE(CKrAPI::GetADSName(name, layer) == 5100);
    // Built as a -1 record because that type makes the builder store a name; the code is then
    // changed to 330, a reference to an object.
    hvt_resbufW* chain = KrAPIBuildList(-1, name, 0);
    REQUIRE(chain);
    chain->restype = 330;
    OdResBuf* out = nullptr;
    REQUIRE(drawing.api.HvtToOdResBuf(chain, &out, 0) == 5100);
    REQUIRE(out);
    CHECK(OdUInt64(out->getName().id[1]) == OdUInt64(layer.getHandle()));
    hvt_resbufW* back = nullptr;
    // Attaching takes over the reference that the call handed out without adding another, so held
    // releases the buffer at the end.
    const OdResBufPtr held(out, kOdRxObjAttach);
    REQUIRE(drawing.api.OdResBufToHvt(out, &back, 1, 0) == 5100);
    CHECK(back->restype == 330);
    CHECK(back->resval.rlname[1] == name[1]);
    KrAPIReleaseW(back);
    KrAPIReleaseW(chain);
}

TEST_CASE("chain edits: a point in front, the type made a name, one record by code taken out")
{
    using namespace krConversionCases;
    ApiDrawing drawing;
    hvt_resbufW* chain = KrAPIBuildList(5020, L"LINE", 8, L"0", 62, 1, 0);
    REQUIRE(chain);
    // The chain goes in by address because the head changes: the new point becomes the first
    // record.
    REQUIRE(drawing.api.PrependPointResBuf(&chain, 10, 1, 2, 3) == 5100);
    CHECK(codesOf(chain) == std::vector<int>{10, 0, 8, 62});
    CHECK(chain->resval.rpoint[1] == 2.0);

    const hvt_name name = {0, 0x2A};
    REQUIRE(drawing.api.ReplaceTypeWithEntityName(chain, name) == 5100);
    CHECK(codesOf(chain) == std::vector<int>{10, -1, 8, 62});
    CHECK(chain->rbnext->resval.rlname[1] == 0x2A);
    // The first call turned the code 0 record into -1, so there is no type record left to replace.
    CHECK(drawing.api.ReplaceTypeWithEntityName(chain, name) == -5001);

    // Taking out the first record moves the head to the -1 record, while taking out 62 below cuts
    // the tail.
    REQUIRE(drawing.api.RemoveResBufByCode(&chain, 10) == 5100);
    CHECK(codesOf(chain) == std::vector<int>{-1, 8, 62});
    REQUIRE(drawing.api.RemoveResBufByCode(&chain, 62) == 5100);
    CHECK(codesOf(chain) == std::vector<int>{-1, 8});
    // A code the chain does not have is refused, and the chain stays as it was.
    CHECK(drawing.api.RemoveResBufByCode(&chain, 40) == -5001);
    CHECK(codesOf(chain) == std::vector<int>{-1, 8});
    KrAPIReleaseW(chain);
}
