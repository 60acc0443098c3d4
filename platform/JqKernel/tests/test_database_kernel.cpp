// The kernel's parts of the drawing database: the checks of the variable
// table, the kit's kept getters and setters, dates in result-buffer
// variants, the private heap, the graphics model and the units formatter.
#include "KrDatabase.h"
#include "KrDatabaseVariables.h"
#include "KrGsModel.h"
#include "KrPrivateHeap.h"
#include "KrResBufVariant.h"
#include "KrUnitsFormatter.h"
#include "KrUtils.h"
#include <cmath>
#include "OdaKit.h"
#include <cstdint>
#include <doctest/doctest.h>

TEST_CASE("colour names that COMPARECOLORCLOUD accepts")
{
    struct Row
    {
        const char* text;
        bool accepted;
    };
    // A number is accepted from 0 to 256, with -1 and 257 refused just outside. The accepted names
    // show that letter case and surrounding blanks do not matter. An RGB text needs three
    // components of at most 255 each, so "RGB:256,0,0" fails on its range and "RGB:1,2" on its
    // count.
    for (const Row& row : {Row{"40", true}, Row{"0", true}, Row{"256", true}, Row{"257", false}, Row{"-1", false},
                           Row{"bylayer", true}, Row{" Red ", true}, Row{"purple", false}, Row{"RGB:255,0,10", true},
                           Row{"rgb: 1, 2, 3", true}, Row{"RGB:256,0,0", false}, Row{"RGB:1,2", false}, Row{"", false}}) {
        CAPTURE(row.text);
        CHECK(KrCheckColorNameText(OdString(row.text)) == row.accepted);
    }
}

TEST_CASE("the kit's kept getter and setter have one slot per quasi variable")
{
    // The two overloads, by id and by name, must lead to the same slot: this compares the
    // pointers, not what the slots hold.
    CHECK(KrSavedSdkSysVar(KrDbVarId_BACKZ) == KrSavedSdkSysVar(OdString("BACKZ")));
    CHECK(KrSavedSdkSysVar(KrDbVarId_STUDENTDRAWING));
    CHECK(KrSavedSdkSysVar(4533) == nullptr);           // an id of no variable
    CHECK(KrSavedSdkSysVar(KrDbVarId_CIRCLERAD) == nullptr); // a plain variable
    // The lookup by name is case-sensitive, so only the exact upper-case spelling finds the slot.
    CHECK(KrSavedSdkSysVar(OdString("backz")) == nullptr);
    int quasi = 0;
#define KR_TEST_COUNT(NAME, ID, ...) quasi += KrSavedSdkSysVar(ID) ? 1 : 0;
    // The list macro applies KR_TEST_COUNT to its entries, and an entry adds 1 only when its id
    // has a slot. An entry left without a slot therefore makes the sum fall short, and a change to
    // the number of quasi variables has to change the expected 70 too.
    KR_DATABASE_QUASI_VARIABLES(KR_TEST_COUNT)
#undef KR_TEST_COUNT
    CHECK(quasi == 70);
}

TEST_CASE("dates travel through result-buffer variants to the millisecond")
{
    // The second argument is milliseconds into the day, here 45.678 seconds. A value that is not a
    // whole second shows up any rounding on the way through the variant.
    const OdDbDate date(2460123, 45678);
    const CKrResBufVariant v(date);
    CHECK(v.holds<OdDbDate>());
    CHECK(v.value<OdDbDate>() == date);
    // The buffer holds the date as one floating-point number of days, so this comparison allows
    // for rounding, while the date taken from the variant must match exactly.
    CHECK(v.GetResBuf()->getDouble() == doctest::Approx(date.julianFraction()));

    auto bytes = OdFlatMemStream::createNew();
    OdStaticRxObject<OdDbStreamFiler> filer(bytes.get(), nullptr);
    REQUIRE(v.Write(&filer));
    // Writing leaves the filer's position behind the written data. Without going back to the
    // start, Read would begin where Write stopped.
    filer.seek(0, OdDb::kSeekFromStart);
    CKrResBufVariant back;
    REQUIRE(back.Read(&filer));
    CHECK(back == v);

    // A buffer of days converts to a date too.
    const OdResBufPtr days = OdResBuf::newRb(kRtReal, 2460000.5);
    // The whole part becomes the day and the fraction the time: 2460000.5 gives day 2460000 and
    // half of 86,400,000 milliseconds, which is 43,200,000. The buffer's kind is a plain real, so
    // the conversion happens when a date is asked for.
    CHECK(CKrResBufVariant(days.get(), nullptr).value<OdDbDate>() == OdDbDate(2460000, OdTimeStamp::kMsecPerDay / 2));
}

TEST_CASE("a variant made from a result buffer takes the buffer's kind")
{
    auto db = OdRxObjectImpl<OdDbDatabase>::createObject();
    const OdDbObjectId id = db->addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get());
    OdAdsName name;
    // The entity name carries only the object's handle as an integer. A database is needed to turn
    // that back into an id, which is why the same buffer gives a null id when the variant is made
    // without one.
    name.id[0] = OdInt64(OdUInt64(id.getHandle()));
    CHECK(CKrResBufVariant(OdResBuf::newRb(kRtEntName, name).get(), db.get()).value<OdDbObjectId>() == id);
    CHECK(CKrResBufVariant(OdResBuf::newRb(kRtEntName, name).get(), nullptr).value<OdDbObjectId>().isNull());
    CHECK(CKrResBufVariant(OdResBuf::newRb(kRtShort, OdInt16(7)).get(), nullptr).holds<OdInt16>());
    CHECK(CKrResBufVariant(OdResBuf::newRb(kRtString, OdString("x")).get(), nullptr).value<OdString>() == "x");
    // A 2D point can be read as a 3D one; the missing z becomes 0.
    CHECK(CKrResBufVariant(OdResBuf::newRb(kRtPoint2d, OdGePoint2d(1, 2)).get(), nullptr).value<OdGePoint3d>()
          == OdGePoint3d(1, 2, 0));
    CHECK(CKrResBufVariant(nullptr, nullptr).isEmpty());
}

namespace {
// Stands in for a system that cannot create a heap: it returns null for whatever it is asked.
KrWin::HANDLE failingHeap(unsigned, std::size_t, std::size_t)
{
    return nullptr;
}

// A kernel database of no class of the program's.
struct PlainKernelDatabase : CKrDatabase
{
};
} // namespace

TEST_CASE("the private heap: made or refused, aligned blocks, freed with the resource")
{
    // SetHeapMaker replaces a setting shared by all resources and returns the one it replaced. The
    // old maker has to be put back before the next resource is made, or the heaps further down
    // would fail to construct as well.
    const CKrPrivateHeapResource::HeapMaker previous = CKrPrivateHeapResource::SetHeapMaker(&failingHeap);
    CHECK_THROWS_AS(CKrPrivateHeapResource(), std::bad_alloc);
    CKrPrivateHeapResource::SetHeapMaker(previous);

    // The count is taken before the scope opens and compared after it closes, so blocks that other
    // code holds at that moment do not disturb the result.
    const std::size_t before = KrWin::HeapLiveBlocks();
    {
        CKrPrivateHeapResource heap, other;
        // The alignment is asked for separately from the size: 100 is no multiple of 64, yet the
        // address must be.
        void* p = heap.allocate(100, 64);
        CHECK(reinterpret_cast<std::uintptr_t>(p) % 64 == 0);
        CHECK(heap.BlockCount() == 1);
        // is_equal answers false even when a resource is compared with itself, so it cannot be
        // used to find out whether two references mean the same heap.
        CHECK_FALSE(heap.is_equal(heap));
        CHECK_FALSE(heap == other);
        // A request that cannot be met throws std::bad_alloc; callers get no null pointer to test
        // for.
        CHECK_THROWS_AS(heap.allocate(SIZE_MAX / 2, 16), std::bad_alloc);
        // Neither this block nor p is given back by hand. The end of the scope destroys both
        // heaps, and the live count must then be back at its earlier value.
        heap.allocate(8, 8); // left allocated: goes with the heap
    }
    CHECK(KrWin::HeapLiveBlocks() == before);
}

TEST_CASE("the graphics model keeps its data on its resource and lets go of a departing database")
{
    // The heap is declared before the model because locals are destroyed in reverse order: the
    // model's data lies in the heap, so the heap has to outlive the model.
    CKrPrivateHeapResource heap;
    auto db = OdRxObjectImpl<PlainKernelDatabase>::createObject();
    const OdDbObjectId id = db->addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get());
    CKrDatabase* owner = db.get();
    // CreateModel hands over a raw pointer that the caller owns, and the unique_ptr takes it at
    // once.
    std::unique_ptr<CKrGsModel> model(CreateModel(owner, &heap));
    model->Invalidate(id);
    // Invalidating the same id a second time adds nothing; the set still holds one entry.
    model->Invalidate(id);
    CHECK(model->GetInvalidated().size() == 1);
    // The one live block shows that the model took its data from the resource it was given, and
    // not from the general heap.
    CHECK(heap.BlockCount() == 1);
    model->OnDatabaseDeparting(nullptr); // not its database: nothing
    CHECK(model->GetDatabase() == owner);
    // When its own database departs, the model forgets the pointer and also frees its data at
    // once, without waiting for its destructor: the heap's block count falls from 1 to 0 while the
    // model still exists.
    model->OnDatabaseDeparting(owner);
    CHECK(model->GetDatabase() == nullptr);
    CHECK(heap.BlockCount() == 0);
    // A model without a database ignores invalidations, so ids of the departed drawing cannot
    // gather in it again.
    model->Invalidate(id);
    CHECK(model->GetInvalidated().empty());
    // A resource is required: a null one is refused with OdError, with no fallback to a default
    // resource.
    CHECK_THROWS_AS(CreateModel(owner, nullptr), OdError);
}

TEST_CASE("the units formatter uses the drawing's precision")
{
    CKrUnitsFormatter formatter;
    // With no database set, the formatter falls back to four decimals for distances and none for
    // angles.
    CHECK(formatter.FormatDistance(2.0 / 3) == "0.6667");
    // Angles are brought into one positive turn before they are written: -90 degrees plus 360
    // gives 270.
    CHECK(formatter.FormatAngle(-M_PI / 2) == "270");
    auto db = OdRxObjectImpl<PlainKernelDatabase>::createObject();
    db->initHeaderVar(OdString("LUPREC"), OdResBuf::newRb(70, OdInt16(2)).get());
    // The precision comes from the database once it is attached; LUPREC 2 turns 0.6667 into 0.67.
    formatter.SetKrDatabase(db.get());
    CHECK(formatter.FormatDistance(2.0 / 3) == "0.67");
}

TEST_CASE("the units formatter reads typed points, whole numbers and angles")
{
    // doctest runs the whole case again for each subcase, so each of them starts with a new
    // database. The coordinate system set under "points" and the base angle set under "angles" do
    // not reach the others.
    auto db = OdRxObjectImpl<PlainKernelDatabase>::createObject();
    const auto setPoint = [&](const char* name, const OdGePoint3d& p) {
        db->initHeaderVar(OdString(name), OdResBuf::newRb(10, p).get());
    };
    const auto setInt = [&](const char* name, int v) {
        db->initHeaderVar(OdString(name), OdResBuf::newRb(70, OdInt16(v)).get());
    };
    CKrUnitsFormatter formatter;
    formatter.SetKrDatabase(db.get());
    // This is the point that "@" counts from when the caller passes no base point. Its z of 1
    // makes it visible that the result also takes its height from there.
    setPoint("LASTPOINT", OdGePoint3d(1, 1, 1));

    SUBCASE("points")
    {
        const OdGePoint3d base(10, 10, 0);
        struct Row
        {
            const char* text;
            bool withBase;
            int code;
            OdGePoint3d point;
        };
        // A distance of 2 at 45 degrees moves by 2 * cos 45 = 2 * sin 45 = sqrt(2) along both
        // axes.
        const double r2 = std::sqrt(2.0);
        // A missing z counts as 0, or as no change after "@". With a base of (10, 10, 0), "@1,2"
        // gives (11, 12, 0), and "@" alone gives the base itself. Without a base, "@3<180" starts
        // at LASTPOINT (1, 1, 1) and goes 3 to the left, to (-2, 1, 1). One coordinate alone, four
        // coordinates, words, empty text and a polar distance without its angle are refused.
        const Row rows[] = {
            {"3,4", false, 5100, {3, 4, 0}},
            {" 1.5 , -2 , 3e1 ", false, 5100, {1.5, -2, 30}},
            {"@1,2", true, 5100, {11, 12, 0}},
            {"@1,2", false, 5100, {2, 3, 1}},       // from LASTPOINT
            {"@", true, 5100, {10, 10, 0}},
            {"5<90", false, 5100, {0, 5, 0}},
            {"@2<45", true, 5100, {10 + r2, 10 + r2, 0}},
            {"@3<180", false, 5100, {-2, 1, 1}},
            {"1", false, -5001, {}},
            {"1,2,3,4", false, -5001, {}},
            {"a,b", false, -5001, {}},
            {"", false, -5001, {}},
            {"5<", false, -5001, {}},
        };
        for (const Row& row : rows) {
            CAPTURE(row.text);
            // The point starts with values that no row expects, so the refused rows can show that
            // StringToPoint leaves its output untouched when it returns -5001.
            OdGePoint3d point(-7, -7, -7);
            CHECK(formatter.StringToPoint(point, OdString(row.text), nullptr, row.withBase ? &base : nullptr) == row.code);
            if (row.code == 5100)
                CHECK(point.distanceTo(row.point) < 1e-9);
            else
                CHECK(point.distanceTo(OdGePoint3d(-7, -7, -7)) == 0.0);
        }
        // A moved user coordinate system: typed points are its, the
        // answer is in world coordinates; "*" types world coordinates.
        setPoint("UCSORG", OdGePoint3d(100, 0, 0));
        // The x axis now runs along the world's y and the y axis along the world's negative x, a
        // quarter turn. Typed "1,2" becomes (100, 0) + 1 * (0, 1) + 2 * (-1, 0) = (98, 1) in the
        // world.
        setPoint("UCSXDIR", OdGePoint3d(0, 1, 0));
        setPoint("UCSYDIR", OdGePoint3d(-1, 0, 0));
        OdGePoint3d point;
        CHECK(formatter.StringToPoint(point, OdString("1,2"), nullptr, nullptr) == 5100);
        CHECK(point.distanceTo(OdGePoint3d(98, 1, 0)) < 1e-9);
        // PointToUCS is the inverse step: it takes the world point back to the coordinates that
        // were typed.
        CHECK(formatter.PointToUCS(point).distanceTo(OdGePoint3d(1, 2, 0)) < 1e-9);
        CHECK(formatter.StringToPoint(point, OdString("*1,2"), nullptr, nullptr) == 5100);
        CHECK(point.distanceTo(OdGePoint3d(1, 2, 0)) < 1e-9);
    }
    SUBCASE("whole numbers")
    {
        int value = 99;
        CHECK(formatter.StringToInt(OdString(" -42 "), value) == 5100);
        CHECK(value == -42);
        // These fail for different reasons: a fraction, a value above the 32-bit limit of
        // 2147483647, no text, an exponent and a letter. The output keeps the -42 of the last good
        // call through all of them.
        for (const char* bad : {"2.5", "3000000000", "", "1e3", "x"}) {
            CAPTURE(bad);
            CHECK(formatter.StringToInt(OdString(bad), value) == -5001);
        }
        CHECK(value == -42);
    }
    SUBCASE("angles")
    {
        struct Row
        {
            const char* text;
            int kind;
            double degrees;
        };
        // The kind decides how a number without a unit is read: "100" under kind 2 is 100 of 400
        // grads, so 90 degrees. A unit in the text is enough by itself, as "50g" and "1.5r" show
        // with kind -1. Minutes and seconds add up: 10d0'36" is 10 + 36/3600 = 10.01. Bearings
        // turn from north or south towards the last letter, so N30dW is 90 + 30 = 120 and S45dW is
        // 270 - 45 = 225.
        const Row rows[] = {
            {"45", 0, 45},      {"45d30'", 1, 45.5}, {"10d0'36\"", 1, 10.01}, {"50g", -1, 45},
            {"100", 2, 90},     {"1.5r", -1, 1.5 * 180 / M_PI}, {"N45dE", 4, 45}, {"S45dW", 4, 225},
            {"N", 4, 90},       {"N30dW", 4, 120},  {"-90", 0, 270},
        };
        for (const Row& row : rows) {
            CAPTURE(row.text);
            double value = -1;
            CHECK(formatter.StringToAngle(OdString(row.text), row.kind, value, nullptr, false) == 5100);
            // StringToAngle answers in radians within one positive turn, which is why "-90" is
            // expected as 270.
            CHECK(value * 180 / M_PI == doctest::Approx(row.degrees));
        }
        double value = -1;
        CHECK(formatter.StringToAngle(OdString("abc"), 0, value, nullptr, false) == -5001);
        CHECK(value == -1);
        // The typed angle counts from ANGBASE in ANGDIR; an orientation only
        // takes the direction.
        db->initHeaderVar(OdString("ANGBASE"), OdResBuf::newRb(50, M_PI / 2).get());
        // ANGDIR 1 counts clockwise, so the typed 30 is taken off the base angle: 90 - 30 = 60.
        setInt("ANGDIR", 1);
        CHECK(formatter.StringToAngle(OdString("30"), 0, value, nullptr, false) == 5100);
        CHECK(value * 180 / M_PI == doctest::Approx(60));
        // StringToOrient leaves the base angle out and returns the typed 30 as it is.
        // getOrientationOf below is the step that applies base and direction to it.
        CHECK(formatter.StringToOrient(OdString("30"), 0, value, 0, 0.0) == 5100);
        CHECK(value * 180 / M_PI == doctest::Approx(30));
        // 30 degrees typed clockwise from a base angle of 90 points at 60;
        // the direction 60 is 330 from that base, counted counter-clockwise.
        CHECK(CKrUtils::getOrientationOf(value, true, M_PI / 2) * 180 / M_PI == doctest::Approx(60));
        CHECK(CKrUtils::getRemAngleOf(M_PI / 3, true, M_PI / 2) * 180 / M_PI == doctest::Approx(330));
        // The flag chooses the sign in getOrientationOf: 90 + 30 = 120 here, against 90 - 30 = 60
        // with true. getRemAngleOf gives 60 - 90 = -30, so 330, with either flag.
        CHECK(CKrUtils::getOrientationOf(value, false, M_PI / 2) * 180 / M_PI == doctest::Approx(120));
        CHECK(CKrUtils::getRemAngleOf(M_PI / 3, false, M_PI / 2) * 180 / M_PI == doctest::Approx(330));
        double radians = 0;
        // Unit 2 is grads, 200 of which make half a turn. An unknown unit is reported by the
        // return value false.
        CHECK(CKrUtils::ConvertAngle(radians, 200, 2));
        CHECK(radians == doctest::Approx(M_PI));
        CHECK_FALSE(CKrUtils::ConvertAngle(radians, 1, 7));
    }
}

TEST_CASE("the units formatter writes points as the coordinate read-out shows them")
{
    auto db = OdRxObjectImpl<PlainKernelDatabase>::createObject();
    CKrUnitsFormatter formatter;
    formatter.SetKrDatabase(db.get());
    OdString text;
    // The two -1 arguments stand for units and precision and take the drawing's settings. Nothing
    // is set here, so the text has four decimals. The separator is followed by a blank.
    formatter.PointToString(text, OdGePoint3d(10000, 10000, 0), false, -1, -1, ',');
    CHECK(text == "10000.0000, 10000.0000, 0.0000");
    formatter.PointToString(text, OdGePoint3d(3, -4, -0.00001), true, -1, -1, ',');
    CHECK(text == "@3.0000, -4.0000, 0.0000"); // no "-0.0000"
    // An exact half is rounded away from zero: 1.25 becomes 1.3, where the usual printf rounding
    // to even would give 1.2.
    formatter.PointToString(text, OdGePoint3d(1.25, 2, 0), false, -1, 1, ';');
    CHECK(text == "1.3; 2.0; 0.0");
    // The user coordinate system: a point at its origin reads 0, a vector
    // only turns with the axes.
    db->initHeaderVar(OdString("UCSORG"), OdResBuf::newRb(10, OdGePoint3d(5, 5, 0)).get());
    db->initHeaderVar(OdString("UCSXDIR"), OdResBuf::newRb(10, OdGePoint3d(0, 1, 0)).get());
    db->initHeaderVar(OdString("UCSYDIR"), OdResBuf::newRb(10, OdGePoint3d(-1, 0, 0)).get());
    db->initHeaderVar(OdString("LUPREC"), OdResBuf::newRb(70, OdInt16(2)).get());
    formatter.PointToString(text, OdGePoint3d(5, 5, 0), false, -1, -1, ',');
    CHECK(text == "0.00, 0.00, 0.00");
    // For a vector only the axes count: (0, 2, 0) lies wholly along the x axis (0, 1, 0) and reads
    // 2, 0. Taking off the origin (5, 5, 0) as for a point would give -3, 5.
    formatter.PointToString(text, OdGePoint3d(0, 2, 0), true, -1, -1, ',');
    CHECK(text == "@2.00, 0.00, 0.00");
}

TEST_CASE("the units formatter reads feet, inches and fractions")
{
    // Values in inches, worked out by hand.
    CKrUnitsFormatter formatter;
    struct Row
    {
        const char* text;
        int code;
        double inches;
    };
    // A dash after the feet or before a fraction joins the parts and does not subtract: 1'-6 1/2"
    // is 12 + 6.5 = 18.5 and 1-3/4 is 1.75. A leading minus covers the whole value, so -1'6" is
    // -(12 + 6) = -18. Refused are a zero denominator, a decimal numerator, a second fraction or
    // foot mark, a part missing after the dash, and anything behind the closing inch mark.
    const Row rows[] = {
        {"1'", 5100, 12},           {"1'6", 5100, 18},          {"1'6\"", 5100, 18},
        {"1'-6\"", 5100, 18},       {"1'-6 1/2\"", 5100, 18.5}, {"1'6-1/2\"", 5100, 18.5},
        {"1'-0 3/4\"", 5100, 12.75}, {"2.5'", 5100, 30},        {"1'-6.25\"", 5100, 18.25},
        {"6\"", 5100, 6},           {"6-1/2\"", 5100, 6.5},     {"1/2\"", 5100, 0.5},
        {"3/4", 5100, 0.75},        {"1-3/4", 5100, 1.75},      {"1 3/4", 5100, 1.75},
        {" -1'6\" ", 5100, -18},    {"-3/4", 5100, -0.75},      {"1.5E+01", 5100, 15},
        {"1'6'", -5001, 0},         {"1/0", -5001, 0},          {"'", -5001, 0},
        {"1'-", -5001, 0},          {"1''", -5001, 0},          {"1/2/3", -5001, 0},
        {"-", -5001, 0},            {"1'-6\"x", -5001, 0},      {"1.5/2", -5001, 0},
        {"1'-1'", -5001, 0},        {"6\"\"", -5001, 0},
    };
    for (const Row& row : rows) {
        CAPTURE(row.text);
        // The start value has to survive a refused text, so the rows with -5001 compare against
        // -99 and not against their own inches of 0.
        double value = -99;
        CHECK(formatter.StringToReal(OdString(row.text), value, true, true) == row.code);
        CHECK(value == doctest::Approx(row.code == 5100 ? row.inches : -99));
    }
    // Without either switch only plain numbers are read.
    double value = -99;
    CHECK(formatter.StringToReal(OdString("1'6"), value, false, false) == -5001);
    CHECK(formatter.StringToReal(OdString("3/4"), value, false, false) == -5001);
    CHECK(formatter.StringToReal(OdString("2.5"), value, false, false) == 5100);
    CHECK(value == 2.5);

    // The coordinate grammar takes them in each coordinate and as a polar
    // distance.
    OdGePoint3d point;
    // The comma separates coordinates before feet and inches are read: 1'6 is 18 and 2'-0 1/2" is
    // 24.5.
    CHECK(formatter.StringToPoint(point, OdString("1'6,2'-0 1/2\""), nullptr, nullptr) == 5100);
    CHECK(point.distanceTo(OdGePoint3d(18, 24.5, 0)) < 1e-9);
    const OdGePoint3d base(1, 1, 0);
    // One foot is 12 inches, at 90 degrees straight up from (1, 1, 0), which gives (1, 13, 0).
    CHECK(formatter.StringToPoint(point, OdString("@1'<90"), nullptr, &base) == 5100);
    CHECK(point.distanceTo(OdGePoint3d(1, 13, 0)) < 1e-9);
}

TEST_CASE("the units formatter writes distances and angles in the drawing's units")
{
    auto db = OdRxObjectImpl<PlainKernelDatabase>::createObject();
    const auto setInt = [&](const char* name, int v) {
        db->initHeaderVar(OdString(name), OdResBuf::newRb(70, OdInt16(v)).get());
    };
    CKrUnitsFormatter formatter;
    formatter.SetKrDatabase(db.get());
    SUBCASE("distances")
    {
        // Expected texts worked out by hand (architectural: fractions of
        // 1/2^precision inch, reduced).
        struct Row
        {
            int units;
            int precision;
            double value;
            const char* text;
        };
        // Rounding comes before the split into feet and inches, so it can carry: 11.9 in quarters
        // is 47.6, rounded to 48, which is 12 inches and reads 1'-0". At precision 3, 0.0625 is
        // half an eighth and goes up to 1/8. A value that rounds to nothing loses its minus sign,
        // as -0.01 does, but -6.4 keeps it although its feet are 0.
        const Row rows[] = {
            {1, 4, 15, "1.5000E+01"},     {1, 2, -0.00123, "-1.23E-03"},
            {2, 4, 2.0 / 3, "0.6667"},    {2, 2, -0.001, "0.00"},
            {3, 4, 18.5, "1'-6.5000\""},  {3, 2, 11.999, "1'-0.00\""},   {3, 0, -30, "-2'-6\""},
            {3, 1, 0.04, "0'-0.0\""},
            {4, 4, 18.5, "1'-6 1/2\""},   {4, 4, 12.75, "1'-0 3/4\""},  {4, 4, 24, "2'-0\""},
            {4, 4, 0.0625, "0'-0 1/16\""}, {4, 3, 0.0625, "0'-0 1/8\""}, // rounded to 1/8
            {4, 2, 11.9, "1'-0\""},       {4, 0, -6.4, "-0'-6\""},      {4, 4, -0.01, "0'-0\""},
            {5, 4, 18.5, "18 1/2"},       {5, 4, 0.75, "3/4"},          {5, 2, 3, "3"},
            {5, 4, -2.5, "-2 1/2"},
        };
        for (const Row& row : rows) {
            CAPTURE(row.units);
            CAPTURE(row.value);
            OdString text("unchanged");
            CHECK(formatter.RealToString(text, row.value, row.units, row.precision, -1) == 5100);
            CHECK(QString(text).toStdString() == std::string(row.text));
            // What is written reads back to the value it shows.
            double back = 0;
            // The text holds the rounded value, so what is read back can differ from the row's:
            // 11.9 written as 1'-0" reads as 12.
            CHECK(formatter.StringToReal(text, back, true, true) == 5100);
        }
        OdString text("unchanged");
        // An unknown unit and a value that is not a number are refused alike, and the caller's
        // text stays as it was.
        CHECK(formatter.RealToString(text, 1, 6, 2, -1) == -5001);
        CHECK(formatter.RealToString(text, std::nan(""), 2, 2, -1) == -5001);
        CHECK(text == "unchanged");
        // -1 takes LUNITS and LUPREC; the point read-out and FormatDistance
        // follow them.
        setInt("LUNITS", 4);
        // Precision 3 means eighths: 30.25 is 2 feet and 6 2/8 inches, and the fraction is reduced
        // to 1/4.
        setInt("LUPREC", 3);
        CHECK(formatter.RealToString(text, 30.25, -1, -1, -1) == 5100);
        CHECK(text == "2'-6 1/4\"");
        CHECK(formatter.FormatDistance(30.25) == "2'-6 1/4\"");
        formatter.PointToString(text, OdGePoint3d(18.5, -12, 0), false, -1, -1, ',');
        CHECK(text == "1'-6 1/2\", -1'-0\", 0'-0\"");
        OdGePoint3d point;
        // The blanks after the commas do not stop the read-out from being typed back in.
        CHECK(formatter.StringToPoint(point, text, nullptr, nullptr) == 5100);
        CHECK(point.distanceTo(OdGePoint3d(18.5, -12, 0)) < 1e-9);
        // Units and precision given in the call win over LUNITS and LUPREC.
        formatter.PointToString(text, OdGePoint3d(18.5, 0, 0), false, 3, 1, ',');
        CHECK(text == "1'-6.5\", 0'-0.0\", 0'-0.0\"");
    }
    SUBCASE("angles")
    {
        struct Row
        {
            int units;
            int precision;
            double degrees;
            const char* text;
        };
        // An angle that rounds up to a full turn is written as 0: 359.7 degrees without decimals,
        // or 399.9 grads. For unit 1 the precision adds minutes, then seconds, then decimals of
        // seconds. Bearings count from the nearer of north and south: 120 is 30 past north towards
        // west, and 300 is 30 past south towards east. One that rounds onto an axis is written as
        // a single letter, so 90.2 is N.
        const Row rows[] = {
            {0, 0, 45, "45"},           {0, 2, 22.5, "22.50"},        {0, 0, 359.7, "0"},
            {0, 0, -90, "270"},         {1, 0, 45.6, "46d"},          {1, 2, 45.5, "45d30'"},
            {1, 4, 10.01, "10d0'36\""}, {1, 6, 10.01, "10d0'36.00\""}, {1, 0, 359.9, "0d"},
            {2, 1, 45, "50.0g"},        {2, 0, 399.9 * 0.9, "0g"},    {3, 4, 90, "1.5708r"},
            {4, 0, 45, "N 45d E"},      {4, 0, 120, "N 30d W"},       {4, 2, 225, "S 45d0' W"},
            {4, 0, 300, "S 30d E"},     {4, 0, 0, "E"},               {4, 0, 90.2, "N"},
            {4, 0, 180, "W"},           {4, 0, 270, "S"},
        };
        for (const Row& row : rows) {
            CAPTURE(row.units);
            CAPTURE(row.degrees);
            OdString text;
            CHECK(formatter.AngleToString(text, row.degrees * M_PI / 180, row.units, row.precision, -1, false) == 5100);
            CHECK(QString(text).toStdString() == std::string(row.text));
        }
        OdString text("unchanged");
        CHECK(formatter.AngleToString(text, 1, 5, 0, -1, false) == -5001);
        CHECK(text == "unchanged");
        // A direction is written from ANGBASE in ANGDIR, as StringToAngle
        // reads it; an orientation as StringToOrient reads it; a bearing
        // is absolute either way.
        db->initHeaderVar(OdString("ANGBASE"), OdResBuf::newRb(50, M_PI / 2).get());
        setInt("ANGDIR", 1);
        // The inverse of reading: 60 degrees lies 30 clockwise from the base of 90.
        CHECK(formatter.AngleToString(text, M_PI / 3, 0, 0, -1, false) == 5100);
        CHECK(text == "30");
        double back = 0;
        CHECK(formatter.StringToAngle(text, 0, back, nullptr, false) == 5100);
        CHECK(back == doctest::Approx(M_PI / 3));
        // The last argument marks an orientation, which leaves ANGBASE out, so the number stays
        // 60.
        CHECK(formatter.AngleToString(text, M_PI / 3, 0, 0, -1, true) == 5100);
        CHECK(text == "60");
        CHECK(formatter.StringToOrient(text, 0, back, 0, 0.0) == 5100);
        CHECK(back == doctest::Approx(M_PI / 3));
        CHECK(formatter.AngleToString(text, M_PI / 4, 4, 0, -1, false) == 5100);
        CHECK(text == "N 45d E");
        CHECK(formatter.AngleToString(text, M_PI / 4, 4, 0, -1, true) == 5100);
        CHECK(text == "S 45d E"); // -45 degrees from east
        // Reading turns the sign back: the bearing points at -45 degrees, and counted clockwise
        // that is 45 again.
        CHECK(formatter.StringToOrient(text, 4, back, 0, 0.0) == 5100);
        CHECK(back == doctest::Approx(M_PI / 4));
        setInt("AUNITS", 2);
        setInt("AUPREC", 1);
        // The -1 arguments now take AUNITS and AUPREC: a quarter turn is 100 grads, with one
        // decimal.
        CHECK(formatter.AngleToString(text, M_PI / 2, -1, -1, -1, true) == 5100);
        CHECK(text == "100.0g");
    }
}
