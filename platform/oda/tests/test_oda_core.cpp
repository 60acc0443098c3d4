/*
 * Checks the run-time class registry, checked smart-pointer casts, result-buffer chains and the
 * mapping of DXF group codes to value types. The first two cases share one small registered class.
 * Registration outlasts a test case, so both leave the class unregistered at their end.
 */
#include "OdResBuf.h"
#include <doctest/doctest.h>

namespace {
class KrTestShape : public OdRxObject
{
    KR_RX_DECLARE_MEMBERS(KrTestShape)
};
KR_RX_DEFINE_MEMBERS(KrTestShape, OdRxObject, OdString("KRTEST"))
} // namespace

TEST_CASE("run-time class registration reports duplicates and missing classes")
{
    KrTestShape::rxInit();
    CHECK(odrxFindClass(OdString("KrTestShape")) == KrTestShape::desc());
    try {
        // The refused second call leaves the first registration in place, so the rxUninit below
        // succeeds once and the one after it fails.
        KrTestShape::rxInit();
        FAIL("second rxInit must throw");
    } catch (const OdError& e) {
        CHECK(e.code() == 315);
    }
    KrTestShape::rxUninit();
    CHECK(odrxFindClass(OdString("KrTestShape")) == nullptr);
    try {
        KrTestShape::rxUninit();
        FAIL("rxUninit of an unregistered class must throw");
    } catch (const OdError& e) {
        CHECK(e.code() == 255);
    }
}

TEST_CASE("checked smart-pointer casts throw for another class")
{
    KrTestShape::rxInit();
    OdRxObjectPtr plain = OdRxObjectImpl<OdRxObject>::createObject();
    CHECK_THROWS_AS(OdSmartPtr<KrTestShape>::checked(plain.get()), OdError_NotThatKindOfClass);
    OdRxObjectPtr shape = OdRxObjectImpl<KrTestShape>::createObject();
    CHECK(OdSmartPtr<KrTestShape>::checked(shape.get()).get() != nullptr);
    // The cast's temporary smart pointer has given its reference back, which leaves shape as the
    // only owner.
    CHECK(shape->numRefs() == 1);
    KrTestShape::rxUninit();
}

TEST_CASE("result-buffer chains keep type, value and order")
{
    OdResBufPtr head = OdResBuf::newRb(kRtString, "abc");
    // setNext returns the buffer it has just linked, so the second call hangs kRtNone behind the
    // short: "abc", 7, none.
    head->setNext(OdResBuf::newRb(kRtShort, OdInt16(7)))->setNext(OdResBuf::newRb(kRtNone));
    CHECK(head->chainLength() == 3);
    CHECK(head->getString() == "abc");
    CHECK(head->next()->getInt32() == 7);
    CHECK(head->last()->restype() == kRtNone);
    OdResBufPtr copy = head->copyChain();
    // Written after copyChain, so a copy that shared its buffers with the original would now read
    // "changed".
    head->setString(OdString("changed"));
    CHECK(copy->getString() == "abc");
    CHECK(copy->next()->restype() == kRtShort);
}

TEST_CASE("group-code classes")
{
    struct Row { int code; OdDxfCode::Type type; };
    // 5000 and -5001 lie next to or mirror the mapped code 5001, yet both must give Unknown.
    const Row rows[] = {
        {1, OdDxfCode::String},       {5005, OdDxfCode::String},   {1000, OdDxfCode::String},
        {290, OdDxfCode::Bool},       {280, OdDxfCode::Integer8},  {70, OdDxfCode::Integer16},
        {5003, OdDxfCode::Integer16}, {90, OdDxfCode::Integer32},  {5010, OdDxfCode::Integer32},
        {40, OdDxfCode::Double},      {5001, OdDxfCode::Double},   {50, OdDxfCode::Angle},
        {10, OdDxfCode::Point},       {5009, OdDxfCode::Point},    {310, OdDxfCode::BinaryChunk},
        {160, OdDxfCode::Integer64},  {330, OdDxfCode::SoftPointerId}, {5, OdDxfCode::Handle},
        {5006, OdDxfCode::Name},      {-5001, OdDxfCode::Unknown}, {5000, OdDxfCode::Unknown},
    };
    for (const Row& r : rows) {
        CAPTURE(r.code);
        CHECK(OdDxfCode::_getType(r.code) == r.type);
    }
}
