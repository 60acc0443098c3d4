/*
 * Checks that a CKrResBufVariant gives back the value it was made from, and that tryValue answers
 * only when the wanted type can hold that value. The template sends one value along two routes,
 * through a result buffer and through a filer on a memory stream, and the first case calls it for
 * one type after another. All these calls share one database, because an object id has a meaning
 * only within its database. The second case needs no database: it compares a table of conversions
 * and then tries the edges of the integer widths and of the 2D point.
 */
#include "KrResBufVariant.h"
#include "OdDbDatabase.h"
#include "OdStreamBuf.h"
#include <doctest/doctest.h>
#include <limits>

namespace {
// The value of T as it comes back from a result buffer and from a filer.
template <class T>
void checkRoundTrips(const T& value, OdDbDatabase* db, OdDxfCode::Type kind)
{
    const CKrResBufVariant variant(value);
    CHECK(T(variant) == value);
    const OdResBufPtr rb = variant.GetResBuf();
    // The group code picked for T decides how a reader takes the value, so its kind is checked as
    // well as the value.
    CHECK(OdDxfCode::_getType(rb->restype()) == kind);
    const CKrResBufVariant fromRb(rb.get(), db);
    CHECK(T(fromRb) == value);
    const std::optional<T> checked = fromRb.tryValue<T>();
    REQUIRE(checked.has_value());
    CHECK(*checked == value);

    OdSmartPtr<OdFlatMemStream> bytes = OdFlatMemStream::createNew();
    OdStaticRxObject<OdDbStreamFiler> writer(bytes.get(), db);
    REQUIRE(variant.Write(&writer));
    // Writer and reader share one stream, and writing leaves its position at the end. Without the
    // rewind the reader would find nothing to read.
    bytes->seek(0, OdDb::kSeekFromStart);
    OdStaticRxObject<OdDbStreamFiler> reader(bytes.get(), db);
    // It starts empty, so the type as well as the value has to come out of the stream.
    CKrResBufVariant back;
    REQUIRE(back.Read(&reader));
    CHECK(T(back) == value);
}
} // namespace

TEST_CASE("each value type of the variables comes back unchanged through a result buffer and a filer")
{
    OdDbDatabasePtr db = OdRxObjectImpl<OdDbDatabase>::createObject();
    // If the new database has no layout dictionary, an id is made for handle 0x2A instead. Only
    // the id travels, so no object needs to stand behind it.
    const OdDbObjectId id = db->getLayoutDictionaryId().isNull() ? db->getOdDbObjectId(OdDbHandle(0x2A), true)
                                                                 : db->getLayoutDictionaryId();
    REQUIRE_FALSE(id.isNull());
    OdTimeStamp stamp;
    stamp.setJulianFraction(2460000.5);
    checkRoundTrips(OdInt16(-32768), db.get(), OdDxfCode::Integer16);
    // The largest unsigned value shares the 16-bit kind with the signed type, where its bits read
    // as -1. It must still come back as 65535.
    checkRoundTrips(OdUInt16(65535), db.get(), OdDxfCode::Integer16);
    checkRoundTrips(true, db.get(), OdDxfCode::Bool);
    checkRoundTrips(OdInt8(-128), db.get(), OdDxfCode::Integer8);
    // Written as a difference because 2147483648 does not fit an int, so its negation would not be
    // an int either.
    checkRoundTrips(OdInt32(-2147483647 - 1), db.get(), OdDxfCode::Integer32);
    checkRoundTrips(OdUInt32(0xFFFFFFFBu), db.get(), OdDxfCode::Integer32);
    checkRoundTrips(OdDb::LineWeight(211), db.get(), OdDxfCode::Integer32);
    checkRoundTrips(OdDb::kProxyBoundingBox, db.get(), OdDxfCode::Integer32);
    checkRoundTrips(OdCodePageId(30), db.get(), OdDxfCode::Integer32);
    // This sum is not exactly 0.3. A route that shortened the number to a float or to a few digits
    // would change it.
    checkRoundTrips(0.1 + 0.2, db.get(), OdDxfCode::Double);
    checkRoundTrips(OdString(QStringLiteral("Ab\u00e9")), db.get(), OdDxfCode::String);
    checkRoundTrips(OdGePoint2d(1.5, -2.5), db.get(), OdDxfCode::Point);
    checkRoundTrips(OdGePoint3d(1, 2, 3), db.get(), OdDxfCode::Point);
    checkRoundTrips(OdGeVector3d(0, 0, 1), db.get(), OdDxfCode::Point);
    checkRoundTrips(id, db.get(), OdDxfCode::Name);
    checkRoundTrips(OdDbDate(stamp), db.get(), OdDxfCode::Double);
}

TEST_CASE("a checked conversion takes only values that the type holds as they are")
{
    struct Case
    {
        const char* what;
        std::optional<OdInt16> asShort;
        std::optional<bool> asBool;
        std::optional<double> asDouble;
        bool asString;
        CKrResBufVariant value;
    };
    // An empty optional means that the conversion is refused. Whole numbers convert to bool, so
    // 70000 is true although it is too big for a short, but a double does not, not even 7.0. A
    // bool gives a short but no double, and the text "7" is not parsed into a number.
    const Case cases[] = {
        {"short", OdInt16(7), true, 7.0, false, CKrResBufVariant(OdInt16(7))},
        {"bool", OdInt16(1), true, std::nullopt, false, CKrResBufVariant(true)},
        {"whole double", OdInt16(7), std::nullopt, 7.0, false, CKrResBufVariant(7.0)},
        {"fraction", std::nullopt, std::nullopt, 7.5, false, CKrResBufVariant(7.5)},
        {"too big", std::nullopt, true, 70000.0, false, CKrResBufVariant(OdInt32(70000))},
        {"text", std::nullopt, std::nullopt, std::nullopt, true, CKrResBufVariant(OdString("7"))},
        {"point", std::nullopt, std::nullopt, std::nullopt, false, CKrResBufVariant(OdGePoint3d(1, 2, 3))},
        {"empty", std::nullopt, std::nullopt, std::nullopt, false, CKrResBufVariant()},
    };
    for (const Case& c : cases) {
        CAPTURE(c.what);
        // Two empty optionals compare equal, so one check covers both a refusal and the exact
        // value.
        CHECK(c.value.tryValue<OdInt16>() == c.asShort);
        CHECK(c.value.tryValue<bool>() == c.asBool);
        CHECK(c.value.tryValue<double>() == c.asDouble);
        CHECK(c.value.tryValue<OdString>().has_value() == c.asString);
    }
    // Unsigned types take the bits of a signed value of their width, and
    // nothing wider.
    CHECK(CKrResBufVariant(OdInt32(-5)).tryValue<OdUInt32>() == 0xFFFFFFFBu);
    CHECK(CKrResBufVariant(OdInt16(-1)).tryValue<OdUInt16>() == OdUInt16(65535));
    // The low 16 bits of this value would read as 65535, but the source is wider than the target,
    // so it is refused.
    CHECK_FALSE(CKrResBufVariant(OdInt32(-1)).tryValue<OdUInt16>());
    // Cut to 8 bits, 300 would turn into 44.
    CHECK_FALSE(CKrResBufVariant(OdInt16(300)).tryValue<OdInt8>());
    // A 3D point stands for a 2D one only in the plane.
    CHECK(CKrResBufVariant(OdGePoint3d(1, 2, 0)).tryValue<OdGePoint2d>() == OdGePoint2d(1, 2));
    CHECK_FALSE(CKrResBufVariant(OdGePoint3d(1, 2, 3)).tryValue<OdGePoint2d>());

    // A 64-bit number from a buffer is not cut to 32 bits.
    const OdResBufPtr big = OdResBuf::newRb(kRtLong, OdInt64(5000000000ll));
    // Cut to 32 bits, 5000000000 would turn into 705032704, a believable but wrong number.
    CHECK_FALSE(CKrResBufVariant(big.get(), nullptr).tryValue<OdInt32>());
    CHECK_FALSE(CKrResBufVariant(big.get(), nullptr).tryValue<OdUInt32>());
    const OdResBufPtr unsignedMax = OdResBuf::newRb(kRtLong, OdInt64(0xFFFFFFFFll));
    // 4294967295 is the top of the unsigned range and above the signed maximum of 2147483647, so
    // just one of the two types takes it.
    CHECK(CKrResBufVariant(unsignedMax.get(), nullptr).tryValue<OdUInt32>() == 0xFFFFFFFFu);
    CHECK_FALSE(CKrResBufVariant(unsignedMax.get(), nullptr).tryValue<OdInt32>());
}
