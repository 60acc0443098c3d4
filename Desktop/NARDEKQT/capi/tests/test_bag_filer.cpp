// The result-buffer bag filer: objects written into chains of wide
// records, chains read into objects, and the readying of a chain.
#include "KrBagFilerImpl.h"
#include "KrCApiTestSupport.h"
#include "KrCapiBagFiler.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdError.h"
#include <doctest/doctest.h>
#include <vector>

using namespace KrCApiTest;

namespace krBagFilerCases {

// Gives the group codes in chain order, so a case can compare a whole layout at once; a null chain
// gives an empty list.
std::vector<int> codesOf(const hvt_resbufW* chain)
{
    std::vector<int> codes;
    for (; chain; chain = chain->rbnext)
        codes.push_back(chain->restype);
    return codes;
}

// Starts with the given record itself and returns the first match, or null when the code does not
// occur. The result points into the chain and is valid until the chain is released.
const hvt_resbufW* find(const hvt_resbufW* chain, int code)
{
    while (chain && chain->restype != code)
        chain = chain->rbnext;
    return chain;
}

// Makes the filer through the object template, which does not need the class to be registered;
// CKrBagFilerImpl::createObject does, as the case about the class shows.
OdSmartPtr<CKrBagFilerImpl> newFiler()
{
    return OdRxObjectImpl<CKrBagFilerImpl>::createObject();
}

// Puts the entity into model space and returns its new id. The space is open for writing only
// until the function returns, so callers can open it again.
template <class T>
OdDbObjectId append(OdDbDatabase* database, OdSmartPtr<T> entity)
{
    OdDbObjectPtr space;
    REQUIRE(database->getModelSpaceId().openObject(space, OdDb::kForWrite) == eOk);
    return static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(entity.get());
}

// Extended data may name only applications the drawing knows, so cases call this before they
// attach or read such data.
void registerApp(OdDbDatabase* database, const char* name)
{
    OdSmartPtr<OdDbRegAppTableRecord> app = OdRxObjectImpl<OdDbRegAppTableRecord>::createObject();
    app->setName(OdString(name));
    OdDbObjectPtr table;
    REQUIRE(database->getRegAppTableId().openObject(table, OdDb::kForWrite) == eOk);
    static_cast<OdDbSymbolTable*>(table.get())->add(app.get());
}

} // namespace krBagFilerCases

TEST_CASE("a line written into the bag filer gives one record per group, in the drawing file's order")
{
    using namespace krBagFilerCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
    line->setStartPoint(OdGePoint3d(1, 2, 3));
    line->setEndPoint(OdGePoint3d(4, 5, 6));
    const OdDbObjectId id = append(db, line);

    OdSmartPtr<CKrBagFilerImpl> filer = newFiler();
    // A null chain starts the filer empty, ready for writing; the reading cases pass their chain
    // here instead.
    filer->Init(db, 33, nullptr);
    CHECK(filer->filerType() == 3);
    CHECK(filer->dwgVersion() == 33);
    filer->WriteObject(id.openObject().get());
    hvt_resbufW* chain = filer->GetResBufChain();
    // A line as drawing files give it: type, handle, owner, the entity's
    // groups, the line's; a point counted once.
    CHECK(codesOf(chain) == std::vector<int>{0, 5, 330, 100, 8, 100, 10, 11});
    CHECK(KrAPIRecordText(chain) == QString("LINE"));
    CHECK(KrAPIRecordText(find(chain, 5)) == QString(id.getHandle().ascii()));
    // The owner is kept as a number and not as text: the second part of rlname holds the handle of
    // model space, into which the line was appended.
    CHECK(find(chain, 330)->resval.rlname[1] == OdInt64(OdUInt64(db->getModelSpaceId().getHandle())));
    const hvt_resbufW* end = find(chain, 11);
    CHECK(end->resval.rpoint[0] == 4.0);
    CHECK(end->resval.rpoint[2] == 6.0);
    // The case releases the chain it got from the filer, so the chain must not be used through the
    // filer afterwards.
    KrAPIReleaseW(chain);
}

TEST_CASE("the bag filer's writers: kinds by writer, nothing for a null id or a number wider than 32 bits")
{
    using namespace krBagFilerCases;
    ApiDrawing drawing;
    OdSmartPtr<CKrBagFilerImpl> filer = newFiler();
    filer->Init(drawing.database.get(), 33, nullptr);
    // The null id is written first, while the chain is still empty, so that a record made for it
    // by mistake would show as a non-null chain.
    filer->wrObjectId(330, OdDbObjectId());
    CHECK(filer->GetResBufChain() == nullptr);
    filer->wrInt8(280, OdInt8(-2));
    // 200 does not fit a signed byte, where it would read back as -56; the check below expects
    // 200, so the unsigned writer must keep the sign out.
    filer->wrUInt8(281, OdUInt8(200));
    filer->wrInt64(160, 7);
    // The cast comes before the shift because shifting a plain int by 40 is undefined. The value
    // needs 41 bits and is left out, which is why 160 occurs once in the list below.
    filer->wrInt64(160, OdInt64(1) << 40);
    filer->wrPoint2d(10, OdGePoint2d(1, 2));
    filer->wrBinaryChunk(310, "ab", 2);
    filer->writeXDataStart();
    hvt_resbufW* chain = filer->GetResBufChain();
    REQUIRE(codesOf(chain) == std::vector<int>{280, 281, 160, 10, 310, -3});
    CHECK(chain->resval.rint == -2);
    CHECK(chain->rbnext->resval.rint == 200);
    const hvt_resbufW* number = chain->rbnext->rbnext;
    CHECK(number->resval.rlong == 7);
    CHECK(number->rbnext->resval.rpoint[1] == 2.0);
    CHECK(number->rbnext->rbnext->resval.rbinary.clen == 2);
    KrAPIReleaseW(chain);
}

TEST_CASE("reading a chain: the at-questions peek, next item consumes, push back gives the item again")
{
    using namespace krBagFilerCases;
    // 5020 stands for the type record, which the built chain holds as group 0; a plain 0 ends the
    // argument list, as it does here after the last pair.
    hvt_resbufW* chain = KrAPIBuildList(5020, L"LINE", 100, L"AcDbEntity", 8, L"0", 1001, L"A", 0);
    REQUIRE(chain);
    OdSmartPtr<CKrBagFilerImpl> filer = newFiler();
    filer->Init(nullptr, 33, chain);
    CHECK(filer->atEndOfSection()); // at group 0
    CHECK(filer->atEndOfObject());
    CHECK(filer->nextItem() == 0);
    CHECK(filer->rdString() == OdString("LINE"));
    CHECK(filer->atEndOfSection()); // before 100
    CHECK_FALSE(filer->atSubclassData(OdString("AcDbLine")));
    CHECK_FALSE(filer->atSubclassData(OdString("acdbentity"))); // exact names only
    // Unlike a failed question, a match consumes the marker: the next item is then 8 and not 100.
    CHECK(filer->atSubclassData(OdString("AcDbEntity")));
    CHECK_FALSE(filer->atEndOfSection()); // before 8
    CHECK(filer->nextItem() == 8);
    // The second read of 8 must leave the filer on the same record, so that rdString still gives
    // the layer "0".
    filer->pushBackItem();
    CHECK(filer->nextItem() == 8);
    CHECK(filer->rdString() == OdString("0"));
    CHECK(filer->atEndOfSection()); // before 1001
    CHECK(filer->atExtendedData());
    CHECK(filer->nextItem() == 1001);
    CHECK(filer->atEndOfSection()); // at the chain's end
    // -9999 is the answer past the last record. Pushing back there does not bring 1001 back, so
    // the answer stays the same.
    CHECK(filer->nextItem() == -9999);
    filer->pushBackItem();
    CHECK(filer->nextItem() == -9999);
    // Seeking from the end makes the last record the next item.
    filer->seek(0, 2);
    CHECK(filer->nextItem() == 1001);
    KrAPIReleaseW(chain);
}

TEST_CASE("the bag filer's class: registered once, removed once, filers made only while it is there")
{
    // Other cases may run with the class registered or not, so the state found here is noted and
    // put back at the end.
    const bool registered = odrxFindClass(OdString("CKrBagFilerImpl")) != nullptr;
    if (registered)
        CKrBagFilerImpl::rxUninit();
    try {
        CKrBagFilerImpl::rxUninit();
        // FAIL leaves by an exception of the test library's own, which the handler for OdError
        // does not catch, so a missing error cannot pass for the expected one.
        FAIL("removed twice");
    } catch (const OdError& e) {
        CHECK(e.code() == 255);
    }
    try {
        CKrBagFilerImpl::createObject();
        FAIL("made without its class");
    } catch (const OdError& e) {
        CHECK(e.code() == 255);
    }
    CKrBagFilerImpl::rxInit();
    try {
        CKrBagFilerImpl::rxInit();
        FAIL("registered twice");
    } catch (const OdError& e) {
        CHECK(e.code() == 315);
    }
    OdSmartPtr<CKrBagFilerImpl> filer = CKrBagFilerImpl::createObject();
    // A filer that was never given to Init already reports version 33.
    CHECK(filer->dwgVersion() == 33);
    CHECK(filer->isKindOf(CKrBagFiler::desc()));
    CHECK_FALSE(filer->includesDefaultValues());
    // The filer goes before its class may be removed below.
    filer.release();
    if (!registered)
        CKrBagFilerImpl::rxUninit();
}

TEST_CASE("a chain without subclass markers reads in the oldest layout; an MText gets its marker in front")
{
    using namespace krBagFilerCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();

    OdSmartPtr<OdDbCircle> circle = OdRxObjectImpl<OdDbCircle>::createObject();
    // The starting radius differs from the 2.5 in the chain, so the check after reading shows that
    // the value really came from the chain.
    circle->setRadius(1.0);
    const OdDbObjectId circleId = append(db, circle);
    const double center[3] = {5, 6, 7};
    hvt_resbufW* chain = KrAPIBuildList(5020, L"CIRCLE", 10, center, 40, 2.5, 0);
    REQUIRE(chain);
    {
        // The block closes the object again before it is opened for reading further down.
        OdDbObjectPtr object = circleId.openObject(OdDb::kForWrite);
        OdSmartPtr<CKrBagFilerImpl> filer = newFiler();
        // Readying works on a copy, returned to the caller, who releases it. The point in group 10
        // is split into one record per coordinate, so 5, 6 and 7 go under 10, 20 and 30, and the
        // type record is not among what the filer reads.
        hvt_resbufW* copy = KrPrepareEntityData(object.get(), chain, false, *filer);
        CHECK(filer->dwgVersion() == 16);
        CHECK(codesOf(filer->GetResBufChain()) == std::vector<int>{10, 20, 30, 40});
        KrAPIReleaseW(copy);
        // Takes the original chain and does its own readying, so the copy made above is not needed
        // for it; 0 means success.
        CHECK(KrSetEntityData(object.get(), chain, false) == 0);
    }
    CHECK(codesOf(chain) == std::vector<int>{0, 10, 40}); // the caller's chain as it was
    {
        OdDbObjectPtr object = circleId.openObject();
        auto* read = static_cast<OdDbCircle*>(object.get());
        CHECK(read->center() == OdGePoint3d(5, 6, 7));
        CHECK(read->radius() == 2.5);
    }
    KrAPIReleaseW(chain);

    const OdDbObjectId textId = append(db, OdRxObjectImpl<OdDbMText>::createObject());
    chain = KrAPIBuildList(5020, L"MTEXT", 1, L"hello", 10, center, 0);
    REQUIRE(chain);
    {
        OdDbObjectPtr object = textId.openObject(OdDb::kForWrite);
        OdSmartPtr<CKrBagFilerImpl> filer = newFiler();
        hvt_resbufW* copy = KrPrepareEntityData(object.get(), chain, false, *filer);
        CHECK(filer->dwgVersion() == 21);
        // REQUIRE and not CHECK, since the next lines read the first record of the copy: the added
        // marker must be where the filer starts.
        REQUIRE(filer->GetResBufChain() == copy);
        CHECK(copy->restype == 100);
        CHECK(KrAPIRecordText(copy) == QString("AcDbMText"));
        KrAPIReleaseW(copy);
        CHECK(KrSetEntityData(object.get(), chain, false) == 0);
    }
    {
        OdDbObjectPtr object = textId.openObject();
        CHECK(static_cast<OdDbMText*>(object.get())->contents() == OdString("hello"));
        CHECK(static_cast<OdDbMText*>(object.get())->location() == OdGePoint3d(5, 6, 7));
    }
    KrAPIReleaseW(chain);
}

TEST_CASE("extended data merges: the chain's applications replace the object's of the same name, the others follow")
{
    using namespace krBagFilerCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    // "NOPE" is left out on purpose, for the error at the end of the case.
    for (const char* app : {"A", "B", "C"})
        registerApp(db, app);
    OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
    {
        OdResBufPtr xdata = OdResBuf::newRb(1001, "A");
        xdata->setNext(OdResBuf::newRb(1000, "a"))
            ->setNext(OdResBuf::newRb(1001, "B"))
            ->setNext(OdResBuf::newRb(1000, "b-old"));
        line->setXData(xdata.get());
    }
    const OdDbObjectId id = append(db, line);
    // "b" is in lower case while the object has "B": the two count as the same application, so
    // b-new takes the place of b-old.
    hvt_resbufW* chain =
        KrAPIBuildList(5020, L"LINE", -3, 1001, L"b", 1000, L"b-new", 1001, L"C", 1000, L"c", 0);
    REQUIRE(chain);
    const std::vector<int> given = codesOf(chain);
    OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
    OdSmartPtr<CKrBagFilerImpl> filer = newFiler();
    hvt_resbufW* copy = KrPrepareEntityData(object.get(), chain, true, *filer);
    std::vector<QString> applications;
    for (const hvt_resbufW* r = find(copy, -3); r; r = r->rbnext)
        if (r->restype == 1001)
            applications.push_back(KrAPIRecordText(r));
    // The chain's b and C come first in their own order, then A, which only the object had. B does
    // not come back, since b replaced it.
    CHECK(applications == std::vector<QString>{"b", "C", "A"});
    KrAPIReleaseW(copy);
    // The merged data went into the copy; the caller's chain has the same codes as before the
    // call.
    CHECK(codesOf(chain) == given);

    // An application the drawing has not registered: error 126.
    hvt_resbufW* unknown = KrAPIBuildList(5020, L"LINE", -3, 1001, L"NOPE", 1000, L"x", 0);
    try {
        KrSetEntityData(object.get(), unknown, true);
        FAIL("read an unregistered application");
    } catch (const OdError& e) {
        CHECK(e.code() == 126);
    }
    KrAPIReleaseW(unknown);
    KrAPIReleaseW(chain);
}
