// The kernel's parts of the drawing database: the checks of the variable
// table, the kit's kept getters and setters, dates in result-buffer
// variants, the private heap, the graphics model and the units formatter.
#include "KrDatabase.h"
#include "KrDatabaseVariables.h"
#include "KrGsModel.h"
#include "KrPrivateHeap.h"
#include "KrResBufVariant.h"
#include "KrUnitsFormatter.h"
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
    for (const Row& row : {Row{"40", true}, Row{"0", true}, Row{"256", true}, Row{"257", false}, Row{"-1", false},
                           Row{"bylayer", true}, Row{" Red ", true}, Row{"purple", false}, Row{"RGB:255,0,10", true},
                           Row{"rgb: 1, 2, 3", true}, Row{"RGB:256,0,0", false}, Row{"RGB:1,2", false}, Row{"", false}}) {
        CAPTURE(row.text);
        CHECK(KrCheckColorNameText(OdString(row.text)) == row.accepted);
    }
}

TEST_CASE("the kit's kept getter and setter have one slot per quasi variable")
{
    CHECK(KrSavedSdkSysVar(KrDbVarId_BACKZ) == KrSavedSdkSysVar(OdString("BACKZ")));
    CHECK(KrSavedSdkSysVar(KrDbVarId_STUDENTDRAWING));
    CHECK(KrSavedSdkSysVar(4533) == nullptr);           // an id of no variable
    CHECK(KrSavedSdkSysVar(KrDbVarId_CIRCLERAD) == nullptr); // a plain variable
    CHECK(KrSavedSdkSysVar(OdString("backz")) == nullptr);
    int quasi = 0;
#define KR_TEST_COUNT(NAME, ID, ...) quasi += KrSavedSdkSysVar(ID) ? 1 : 0;
    KR_DATABASE_QUASI_VARIABLES(KR_TEST_COUNT)
#undef KR_TEST_COUNT
    CHECK(quasi == 70);
}

TEST_CASE("dates travel through result-buffer variants to the millisecond")
{
    const OdDbDate date(2460123, 45678);
    const CKrResBufVariant v(date);
    CHECK(v.holds<OdDbDate>());
    CHECK(v.value<OdDbDate>() == date);
    CHECK(v.GetResBuf()->getDouble() == doctest::Approx(date.julianFraction()));

    auto bytes = OdFlatMemStream::createNew();
    OdStaticRxObject<OdDbStreamFiler> filer(bytes.get(), nullptr);
    REQUIRE(v.Write(&filer));
    filer.seek(0, OdDb::kSeekFromStart);
    CKrResBufVariant back;
    REQUIRE(back.Read(&filer));
    CHECK(back == v);

    // A buffer of days converts to a date too.
    const OdResBufPtr days = OdResBuf::newRb(kRtReal, 2460000.5);
    CHECK(CKrResBufVariant(days.get(), nullptr).value<OdDbDate>() == OdDbDate(2460000, OdTimeStamp::kMsecPerDay / 2));
}

TEST_CASE("a variant made from a result buffer takes the buffer's kind")
{
    auto db = OdRxObjectImpl<OdDbDatabase>::createObject();
    const OdDbObjectId id = db->addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get());
    OdAdsName name;
    name.id[0] = OdInt64(OdUInt64(id.getHandle()));
    CHECK(CKrResBufVariant(OdResBuf::newRb(kRtEntName, name).get(), db.get()).value<OdDbObjectId>() == id);
    CHECK(CKrResBufVariant(OdResBuf::newRb(kRtEntName, name).get(), nullptr).value<OdDbObjectId>().isNull());
    CHECK(CKrResBufVariant(OdResBuf::newRb(kRtShort, OdInt16(7)).get(), nullptr).holds<OdInt16>());
    CHECK(CKrResBufVariant(OdResBuf::newRb(kRtString, OdString("x")).get(), nullptr).value<OdString>() == "x");
    CHECK(CKrResBufVariant(OdResBuf::newRb(kRtPoint2d, OdGePoint2d(1, 2)).get(), nullptr).value<OdGePoint3d>()
          == OdGePoint3d(1, 2, 0));
    CHECK(CKrResBufVariant(nullptr, nullptr).isEmpty());
}

namespace {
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
    const CKrPrivateHeapResource::HeapMaker previous = CKrPrivateHeapResource::SetHeapMaker(&failingHeap);
    CHECK_THROWS_AS(CKrPrivateHeapResource(), std::bad_alloc);
    CKrPrivateHeapResource::SetHeapMaker(previous);

    const std::size_t before = KrWin::HeapLiveBlocks();
    {
        CKrPrivateHeapResource heap, other;
        void* p = heap.allocate(100, 64);
        CHECK(reinterpret_cast<std::uintptr_t>(p) % 64 == 0);
        CHECK(heap.BlockCount() == 1);
        CHECK_FALSE(heap.is_equal(heap));
        CHECK_FALSE(heap == other);
        CHECK_THROWS_AS(heap.allocate(SIZE_MAX / 2, 16), std::bad_alloc);
        heap.allocate(8, 8); // left allocated: goes with the heap
    }
    CHECK(KrWin::HeapLiveBlocks() == before);
}

TEST_CASE("the graphics model keeps its data on its resource and lets go of a departing database")
{
    CKrPrivateHeapResource heap;
    auto db = OdRxObjectImpl<PlainKernelDatabase>::createObject();
    const OdDbObjectId id = db->addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get());
    CKrDatabase* owner = db.get();
    std::unique_ptr<CKrGsModel> model(CreateModel(owner, &heap));
    model->Invalidate(id);
    model->Invalidate(id);
    CHECK(model->GetInvalidated().size() == 1);
    CHECK(heap.BlockCount() == 1);
    model->OnDatabaseDeparting(nullptr); // not its database: nothing
    CHECK(model->GetDatabase() == owner);
    model->OnDatabaseDeparting(owner);
    CHECK(model->GetDatabase() == nullptr);
    CHECK(heap.BlockCount() == 0);
    model->Invalidate(id);
    CHECK(model->GetInvalidated().empty());
    CHECK_THROWS_AS(CreateModel(owner, nullptr), OdError);
}

TEST_CASE("the units formatter uses the drawing's precision")
{
    CKrUnitsFormatter formatter;
    CHECK(formatter.FormatDistance(2.0 / 3) == "0.6667");
    CHECK(formatter.FormatAngle(-M_PI / 2) == "270");
    auto db = OdRxObjectImpl<PlainKernelDatabase>::createObject();
    db->initHeaderVar(OdString("LUPREC"), OdResBuf::newRb(70, OdInt16(2)).get());
    formatter.SetKrDatabase(db.get());
    CHECK(formatter.FormatDistance(2.0 / 3) == "0.67");
}
