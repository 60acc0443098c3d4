/*
 * Drives the document and selection-set automation objects through their COM interfaces and checks
 * the HRESULTs, the out values and the state left in a real in-memory database. The fixture builds
 * a stub drawing with three lines, binds a document object to it and hands each case the
 * collection of sets. Cases call the interfaces with VARIANTs made by the small array helpers,
 * then look behind them at the table of sets, the database or a written file. The fixture installs
 * a process-wide filter hook and reaches itself through a static pointer, so only one may live at
 * a time. The filter-chain case needs no drawing and runs without it.
 */
#include "KrAcadApplication.h"
#include "KrAcadDocument.h"
#include "KrAcadSelectionSets.h"
#include "KrComAtl.h"
#include "KrComError.h"
#include "KrComRuntime.h"
#include "KrComVariant.h"
#include "KrDocumentStub.h"
#include "KrHvtSelectionSets.h"
#include "KrTestSupport.h"
#include "KrUserIOStub.h"
#include "KrViSelectionSet.h"
#include "KrWinRegistry.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices2.h"
#include "OdDbSymbolTables.h"
#include "OdOxAutomation.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <functional>
#include <memory>
#include <vector>

namespace acad_selection_sets_tests {

// COM promises one IUnknown pointer per object, whichever interface it is asked through, so two
// results compare equal exactly when the objects are the same. A null input gives null, and two
// nulls compare equal, so a caller first makes sure that it has an object.
CComPtr<IUnknown> identityOf(IUnknown* object)
{
    CComPtr<IUnknown> unknown;
    if (object)
        object->QueryInterface(IUnknown::iid(), reinterpret_cast<void**>(&unknown));
    return unknown;
}

// The drawing's input service: its previous selection.
class SsUserIO : public CKrUserIOStub
{
public:
    // Empty until a case fills it, which it does before it reads the document's active selection
    // set.
    std::vector<OdDbObjectId> previous;
    bool GetPreviousSelectionIds(std::vector<OdDbObjectId>& ids) const override
    {
        // The order is handed over as it stands; the active set is later expected to list its
        // members in this same order.
        ids = previous;
        return true;
    }
};

// A drawing with its C interface's table of sets; its new sets are the
// render base's.
class SsDrawing : public CKrDocumentStub
{
public:
    // Shared with the fixture, which lets it go by hand in its destructor instead of leaving that
    // to member destruction.
    OdDbDatabasePtr db;
    CHvtSelectionSets table;
    SsUserIO io;
    OdDbDatabasePtr GetDatabase() const override { return db; }
    // The base declares this getter const but wants a mutable service back, hence the cast;
    // GetAPIPickSets does the same for the table.
    CKrUserIO* GetUserIO() const override { return const_cast<SsUserIO*>(&io); }
    // A fresh object on each call, of which the drawing keeps no pointer. The highlight check
    // depends on this exact class, since it casts a set from the table back to it.
    CKrSelectionSet* NewSelectionSet() override { return new CKrSelectionSetImplPrivate(this, false, false); }
    CKrAPIPickSets* GetAPIPickSets() const override { return const_cast<CHvtSelectionSets*>(&table); }
};

// Three lines in model space, the application and the drawing's document
// object.
struct SsWorld
{
    // Members die in reverse order, so the temporary folder outlives the others and the kit
    // outlives the drawing whose database it created.
    QTemporaryDir registry;
    OdStaticRxObject<OdDbHostAppServices2> kit;
    SsDrawing drawing;
    // In the order of appending: line i runs from x = 10i to 10i + 5, so 0 to 5, 10 to 15 and 20
    // to 25. The last one, lines[2], is what a selection of the last entity must find.
    OdDbObjectId lines[3];
    CComPtr<CComObject<CKrAcadApplication>> application;
    CComPtr<CComObject<CKrAcadDocument>> document;
    CComPtr<IAcadSelectionSets> sets;
    std::vector<OdResBufPtr> filters; // the chains handed over
    // The hook found at construction, put back by the destructor so that later cases do not call
    // into a dead fixture.
    KrAcadSelectionFilterMaker previousMaker = nullptr;

    SsWorld()
    {
        // Comes first, so that whatever the application and document objects read or write through
        // KrWin goes to two files in the temporary folder.
        KrWin::SetRegistryFiles(registry.filePath("machine.ini"), registry.filePath("user.ini"));
        odOxRegisterAutomationLibrary();
        drawing.db = kit.createDatabase(true);
        // Held open for writing until the constructor ends, because appendEntity changes the
        // block.
        OdDbObjectPtr model = drawing.db->getModelSpaceId().openObject(OdDb::kForWrite);
        for (int i = 0; i < 3; ++i) {
            auto line = OdRxObjectImpl<OdDbLine>::createObject();
            line->setStartPoint(OdGePoint3d(i * 10.0, 0, 0));
            line->setEndPoint(OdGePoint3d(i * 10.0 + 5, 0, 0));
            lines[i] = OdDbBlockTableRecord::cast(model.get())->appendEntity(line.get());
        }
        CComObject<CKrAcadApplication>* made = nullptr;
        REQUIRE(CreateApplicationObject(&made) == S_OK);
        application = made;
        REQUIRE(KrComNewObject(document) == S_OK);
        // The document object is created unbound; it needs its drawing before it is asked for the
        // collection of sets.
        document->SetDocument(&drawing);
        REQUIRE(document->get_SelectionSets(&sets) == S_OK);
        previousMaker = KrAcadSetSelectionFilterMaker(&SsWorld::recordFilter);
        // The hook is a plain function without a context argument, so recordFilter finds its
        // fixture through this pointer. It must be set before the first selection runs.
        current() = this;
    }
    // Undoes the constructor in a fixed order: the hook and its pointer first, so no filter can
    // reach a fixture that is being torn down, then the collection, the database, and last the
    // document and application objects.
    ~SsWorld()
    {
        KrAcadSetSelectionFilterMaker(previousMaker);
        current() = nullptr;
        sets.Release();
        // The drawing is listed by no document manager, so the document
        // object leaves its reactor on the database: the database goes
        // first, while the reactor still lives.
        drawing.db.release();
        document->SetDocument(nullptr);
        document.Release();
        application.Release();
        KrWin::SetRegistryFiles(QString(), QString());
    }
    // Returns a reference to a function-local static, so the constructor and the destructor can
    // assign through the call.
    static SsWorld*& current()
    {
        static SsWorld* world = nullptr;
        return world;
    }
    // The filter of every selection: the chain is kept; a chain whose first
    // code is 0 takes nothing.
    static CKrSelectionFilter recordFilter(CKrDocument*, const OdResBufPtr& chain)
    {
        // Kept before the chain is looked at, so a null chain is recorded too. The number of
        // entries is therefore the number of filters asked for, with or without conditions.
        current()->filters.push_back(chain);
        if (chain && chain->restype() == 0)
            return [](const OdDbObjectId&) { return false; };
        // An empty function stands for no restriction, as opposed to the lambda above, which turns
        // every id away.
        return nullptr;
    }

    CComPtr<IAcadSelectionSet> add(const char* name)
    {
        // A failing Add is reported but does not end the case, so the result can be null; a case
        // that cannot go on without the set uses REQUIRE on it.
        CComPtr<IAcadSelectionSet> set;
        CHECK(sets->Add(CComBSTR(QString::fromUtf8(name)), &set) == S_OK);
        return set;
    }
    CComPtr<IAcadEntity> entity(int i)
    {
        CComPtr<IUnknown> object;
        // Attach takes over the reference that the call returned without adding another; plain
        // assignment would add one that nobody releases.
        object.Attach(OdOxGetIUnknownOfObject(lines[i], nullptr));
        CComPtr<IAcadEntity> result;
        if (object)
            object->QueryInterface(IAcadEntity::iid(), reinterpret_cast<void**>(&result));
        return result;
    }
    LONG count(IAcadSelectionSet* set)
    {
        // Starts at -1 so that a get_Count which reports success without writing cannot pass for
        // an empty set.
        LONG n = -1;
        CHECK(set->get_Count(&n) == S_OK);
        return n;
    }
    // The ids of the set's members, through Item.
    std::vector<OdDbObjectId> members(IAcadSelectionSet* set)
    {
        // Filled in position order, and compared as a vector by the cases, so the checks cover the
        // order of the members as well as which ones there are.
        std::vector<OdDbObjectId> ids;
        for (LONG i = 0; i < count(set); ++i) {
            CComPtr<IAcadEntity> member;
            REQUIRE(set->Item(CComVariant(i), &member) == S_OK);
            LONG_PTR key = 0;
            REQUIRE(member->get_ObjectID(&key) == S_OK);
            ids.push_back(OdOxObjectIdFromKey(key));
        }
        return ids;
    }
};

// An array of objects (null elements where given).
CComVariant objectArray(const std::vector<IDispatch*>& objects)
{
    CComVariant array;
    SAFEARRAY* made = SafeArrayCreateVector(VT_DISPATCH, 0, ULONG(objects.size()));
    // For VT_DISPATCH the element is passed as the interface pointer itself, not as its address,
    // unlike the number and VARIANT arrays below. A null pointer is a valid element, which is how
    // a case builds an array with a gap.
    for (LONG i = 0; i < LONG(objects.size()); ++i)
        SafeArrayPutElement(made, &i, objects[std::size_t(i)]);
    // The variant was empty until now, so its fields can be set directly. From here on it owns the
    // array and frees it when it is destroyed.
    array.vt = VT_ARRAY | VT_DISPATCH;
    array.parray = made;
    return array;
}

CComVariant longArray(const std::vector<LONG>& values)
{
    CComVariant array;
    SAFEARRAY* made = SafeArrayCreateVector(VT_I4, 0, ULONG(values.size()));
    // Plain values are passed by address and copied into the array.
    for (LONG i = 0; i < LONG(values.size()); ++i)
        SafeArrayPutElement(made, &i, &values[std::size_t(i)]);
    array.vt = VT_ARRAY | VT_I4;
    array.parray = made;
    return array;
}

CComVariant variantArray(const std::vector<CComVariant>& values)
{
    CComVariant array;
    SAFEARRAY* made = SafeArrayCreateVector(VT_VARIANT, 0, ULONG(values.size()));
    // Each element is a whole VARIANT, so one array can mix strings and numbers, as a filter's
    // data does.
    for (LONG i = 0; i < LONG(values.size()); ++i)
        SafeArrayPutElement(made, &i, &values[std::size_t(i)]);
    array.vt = VT_ARRAY | VT_VARIANT;
    array.parray = made;
    return array;
}

// A point travels as an array of three doubles; z is fixed at 0 because the cases work in the
// plane.
CComVariant point(double x, double y)
{
    CComVariant array;
    SAFEARRAY* made = SafeArrayCreateVector(VT_R8, 0, 3);
    const double xyz[3] = {x, y, 0};
    for (LONG i = 0; i < 3; ++i)
        SafeArrayPutElement(made, &i, &xyz[i]);
    array.vt = VT_ARRAY | VT_R8;
    array.parray = made;
    return array;
}

// Automation marks an optional argument left out by the caller with VT_ERROR and this code. It is
// not the same as an empty variant.
CComVariant omittedArgument()
{
    CComVariant missing;
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    return missing;
}

using SsIds = std::vector<OdDbObjectId>;
// Handed to the decorator of each case that uses the fixture; the filter-chain case makes no
// application object and goes without it.
const char* const kSsRunnerOnly = "it makes an application object of its own for a drawing of the case";

TEST_CASE_FIXTURE(SsWorld, "selection sets: names in any letter case, the C interface's sets, positions and Delete" *
                               KrRunnerOnly(kSsRunnerOnly))
{
    // This set takes position 0 in the table, which the rows below count on.
    const CComPtr<IAcadSelectionSet> first = add("SS1");
    REQUIRE(first);
    // Adding a name that is taken is no error: it hands back the set that already has the name.
    CHECK(identityOf(add("SS1")) == identityOf(first));
    CHECK(identityOf(add("ss1")) == identityOf(first));
    CComPtr<IAcadSelectionSet> found;
    REQUIRE(sets->Item(CComVariant("Ss1"), &found) == S_OK);
    CHECK(identityOf(found) == identityOf(first));
    CComBSTR name;
    REQUIRE(first->get_Name(&name) == S_OK);
    // The spelling of the first Add stays, although the set was since asked for as "ss1" and
    // "Ss1".
    CHECK(name.toQString() == "SS1");

    // A set the C interface made (as LISP does) counts, but has no object.
    LONG count = 0;
    REQUIRE(sets->get_Count(&count) == S_OK);
    CHECK(count == 1);
    // The table takes ownership, and the new set lands at position 1, behind SS1. It raises the
    // count, but Item has no object to give for it.
    REQUIRE(drawing.table.Add(std::make_unique<CHvtPickSet>()) == 5100);
    REQUIRE(sets->get_Count(&count) == S_OK);
    CHECK(count == 2);

    struct Row
    {
        const char* what;
        CComVariant index;
        HRESULT expected;
    };
    // A negative position has an error code of its own, apart from the one for positions that are
    // merely too high. The set's own Item, in the next case, makes no such difference.
    const Row rows[] = {
        {"the set made by Add", CComVariant(LONG(0)), S_OK},
        {"the C interface's set", CComVariant(LONG(1)), E_INVALIDARG},
        {"past the last", CComVariant(LONG(2)), E_INVALIDARG},
        {"a negative position", CComVariant(LONG(-1)), DISP_E_OVERFLOW},
        {"an unknown name", CComVariant("SS2"), E_INVALIDARG},
    };
    for (const Row& row : rows) {
        CAPTURE(row.what);
        CComPtr<IAcadSelectionSet> item;
        CHECK(sets->Item(row.index, &item) == row.expected);
        // The out pointer must be filled on success and stay null on failure.
        CHECK(bool(item) == (row.expected == S_OK));
    }

    // Delete lets the table's set go: the object answers E_FAIL from then
    // on and its name is free again.
    REQUIRE(first->Delete() == S_OK);
    CHECK(first->get_Count(&count) == E_FAIL);
    // Deleting twice is harmless and succeeds, although the same object already refuses get_Count.
    CHECK(first->Delete() == S_OK);
    REQUIRE(sets->get_Count(&count) == S_OK);
    // What remains is the set that the C interface made.
    CHECK(count == 1);
    CComPtr<IAcadSelectionSet> gone;
    CHECK(sets->Item(CComVariant("SS1"), &gone) == E_INVALIDARG);
    CHECK_FALSE(gone);
    const CComPtr<IAcadSelectionSet> again = add("ss1");
    // The deleted object is still held through first, so its address cannot have been reused and
    // the two identities really differ.
    CHECK(identityOf(again) != identityOf(first));
}

TEST_CASE_FIXTURE(SsWorld, "a selection set's members: adding, removing, positions and the selection modes" *
                               KrRunnerOnly(kSsRunnerOnly))
{
    // The only set in the table, hence at position 0, where the highlight check looks it up.
    const CComPtr<IAcadSelectionSet> set = add("MEMBERS");
    CComPtr<IAcadEntity> e0 = entity(0), e1 = entity(1), e2 = entity(2);
    REQUIRE(e0);

    // One entity alone is taken by AddItems, refused by RemoveItems.
    CHECK(set->AddItems(CComVariant(static_cast<IDispatch*>(e2.p))) == S_OK);
    // The refusal must leave the set alone: the line added just above is still its only member in
    // the next check.
    CHECK(set->RemoveItems(CComVariant(static_cast<IDispatch*>(e2.p))) == E_INVALIDARG);
    CHECK(members(set) == SsIds{lines[2]});
    // A null third element: the two before it stay, E_POINTER.
    CHECK(set->Clear() == S_OK);
    CHECK(set->AddItems(objectArray({e0, e1, nullptr, e2})) == E_POINTER);
    CHECK(members(set) == SsIds{lines[0], lines[1]});
    CHECK(set->RemoveItems(objectArray({e0})) == S_OK);
    CHECK(members(set) == SsIds{lines[1]});
    // A number is neither an object nor an array of objects.
    CHECK(set->AddItems(CComVariant(LONG(3))) == E_INVALIDARG);

    // The set holds one member here, lines[1], so 1 is the first position past the end and -1 lies
    // below the start.
    for (const LONG index : {LONG(1), LONG(-1)}) {
        CAPTURE(index);
        CComPtr<IAcadEntity> none;
        CHECK(set->Item(CComVariant(index), &none) == E_INVALIDARG);
        CHECK_FALSE(none);
    }

    // The modes: 4 takes the last entity whatever the filter, 5 every one
    // the filter lets through; 2, 6 and 7 are no modes of Select, 0 none
    // of SelectByPolygon.
    const CComVariant takesNothingType(SHORT(0));
    // Code 0 is what makes recordFilter return the filter that lets nothing through. The text
    // plays no part in that decision; it is there to be found again in the recorded chain.
    const CComVariant takesNothingData("LINE");
    CHECK(set->Clear() == S_OK);
    CHECK(set->Select(5, omittedArgument(), omittedArgument(), takesNothingType, takesNothingData) == S_OK);
    CHECK(count(set) == 0);
    CHECK(set->Select(4, omittedArgument(), omittedArgument(), takesNothingType, takesNothingData) == S_OK);
    CHECK(members(set) == SsIds{lines[2]});
    // Select adds to what the set holds. Mode 4 left lines[2] in it, so taking all three lines
    // appends lines[0] and lines[1] behind it and does not enter lines[2] twice.
    CHECK(set->Select(5, omittedArgument(), omittedArgument(), omittedArgument(), omittedArgument()) == S_OK);
    CHECK(members(set) == SsIds{lines[2], lines[0], lines[1]});
    // One entry for each of the three Select calls so far. Mode 4 asked for a filter as well, even
    // though the result ignored it; the third call left its filter out, so its chain is null.
    REQUIRE(filters.size() == 3);
    REQUIRE(filters[0]);
    CHECK(filters[0]->restype() == 0);
    CHECK(QString(filters[0]->getString()) == "LINE");
    CHECK_FALSE(filters[2]);
    for (const LONG mode : {LONG(2), LONG(6), LONG(7)}) {
        CAPTURE(mode);
        // Both points are given, so a missing argument cannot be the cause of the failure.
        CHECK(set->Select(mode, point(0, 0), point(1, 1), omittedArgument(), omittedArgument()) == E_FAIL);
    }
    CComVariant polygon;
    polygon.vt = VT_ARRAY | VT_R8;
    polygon.parray = SafeArrayCreateVector(VT_R8, 0, 9);
    // The nine doubles are three points of x, y and z. The same polygon serves both calls, so only
    // the mode decides between refusal and success.
    CHECK(set->SelectByPolygon(0, polygon, omittedArgument(), omittedArgument()) == E_FAIL);
    CHECK(set->SelectByPolygon(6, polygon, omittedArgument(), omittedArgument()) == S_OK);

    // Highlighting turns the set's highlight on and off.
    auto* render = dynamic_cast<CKrSelectionSetImplPrivate*>(drawing.table.GetPickSetAt(0));
    // The flag is read from the set in the drawing's table and not through the automation object,
    // which shows that the object acts on that very set.
    REQUIRE(render);
    CHECK(set->Highlight(VARIANT_TRUE) == S_OK);
    CHECK(render->IsHighlightEnabled());
    CHECK(set->Highlight(VARIANT_FALSE) == S_OK);
    CHECK_FALSE(render->IsHighlightEnabled());
}

TEST_CASE_FIXTURE(SsWorld, "Erase takes every member or none; a closed drawing's set objects answer E_FAIL" *
                               KrRunnerOnly(kSsRunnerOnly))
{
    const CComPtr<IAcadSelectionSet> set = add("DOOMED");
    CComPtr<IAcadEntity> e0 = entity(0), e1 = entity(1);
    REQUIRE(set->AddItems(objectArray({e0, e1})) == S_OK);
    // A layer among the members: nothing is erased and the set stays.
    CKrSelectionSet* raw = drawing.table.GetPickSetAt(0);
    REQUIRE(raw);
    // Goes straight into the drawing's set, past AddItems, because a layer is a table record and
    // no entity that a caller could pass in.
    raw->Append(drawing.db->getCLAYER());
    CHECK(set->Erase() == E_FAIL);
    // Two lines and the layer: the failed Erase removed no member either.
    CHECK(count(set) == 3);
    CHECK_FALSE(lines[0].isErased());
    CHECK_FALSE(lines[1].isErased());
    // With the layer gone only lines are left, and the same Erase now goes through.
    raw->Remove(drawing.db->getCLAYER());
    CHECK(set->Erase() == S_OK);
    CHECK(lines[0].isErased());
    CHECK(lines[1].isErased());
    CHECK_FALSE(lines[2].isErased());
    // Erasing empties the set but does not delete it; its object still answers.
    CHECK(count(set) == 0);

    // The drawing closes: every member answers E_FAIL.
    document->SetDocument(nullptr);
    // The set object is still held while its document has no drawing, so each call below has to
    // notice that by itself.
    LONG n = 0;
    CComBSTR name;
    CComPtr<IDispatch> parent;
    CComPtr<IAcadEntity> none;
    CHECK(set->get_Count(&n) == E_FAIL);
    CHECK(set->get_Name(&name) == E_FAIL);
    CHECK(set->get_Application(&parent) == E_FAIL);
    CHECK(set->Item(CComVariant(LONG(0)), &none) == E_FAIL);
    CHECK(set->Highlight(VARIANT_TRUE) == E_FAIL);
    CHECK(set->Erase() == E_FAIL);
    CHECK(set->Clear() == E_FAIL);
    CHECK(set->Select(5, omittedArgument(), omittedArgument(), omittedArgument(), omittedArgument()) == E_FAIL);
    CHECK(set->AddItems(CComVariant(static_cast<IDispatch*>(e0.p))) == E_FAIL);
    // Unlike a second Delete in an open drawing, which succeeds, Delete without a drawing fails.
    CHECK(set->Delete() == E_FAIL);
    // Bound again so that the fixture's destructor finds the document in the state in which it
    // left the constructor.
    document->SetDocument(&drawing);
}

TEST_CASE_FIXTURE(SsWorld, "the document's current text style, space, running snaps and active selection set" *
                               KrRunnerOnly(kSsRunnerOnly))
{
    // No current text style: reading it makes the standard one current.
    const OdDbObjectPtr table = drawing.db->getTextStyleTableId().openObject();
    const OdDbObjectId standard = OdDbSymbolTable::cast(table.get())->getAt(OdString("Standard"));
    REQUIRE_FALSE(standard.isNull());
    // The header names a style the table lacks.
    drawing.db->setHeaderVar(OdString("TEXTSTYLE"), OdResBuf::newRb(7, OdString("NOSUCHSTYLE")).get());
    // An unknown name leaves a null id, which is the state that the getter has to repair.
    REQUIRE(drawing.db->getTEXTSTYLE().isNull());
    CComPtr<IAcadTextStyle> style;
    REQUIRE(document->get_ActiveTextStyle(&style) == S_OK);
    REQUIRE(style);
    LONG_PTR key = 0;
    REQUIRE(style->get_ObjectID(&key) == S_OK);
    CHECK(OdOxObjectIdFromKey(key) == standard);
    // The getter wrote to the database: the standard style is now current there, not just
    // returned.
    CHECK(drawing.db->getTEXTSTYLE() == standard);

    LONG space = -1;
    // Of the values tried, 0 is the sheet and 1 is model space; 2 is refused.
    CHECK(document->put_ActiveSpace(2) == E_INVALIDARG);
    REQUIRE(document->put_ActiveSpace(0) == S_OK);
    REQUIRE(document->get_ActiveSpace(&space) == S_OK);
    CHECK(space == 0);
    REQUIRE(document->put_ActiveSpace(1) == S_OK);
    REQUIRE(document->get_ActiveSpace(&space) == S_OK);
    CHECK(space == 1);

    // The running snaps keep the user's modes; only the snaps-off bit
    // follows ObjectSnapMode.
    struct SnapRow
    {
        int osmode;
        VARIANT_BOOL reads;
    };
    // In the third row the snaps-off bit is clear, yet the answer is false because no mode is set
    // at all. In the last one the modes are there but the bit, 0x4000, switches them off.
    const SnapRow snapRows[] = {{37, VARIANT_TRUE}, {1, VARIANT_TRUE}, {0, VARIANT_FALSE}, {37 | 0x4000, VARIANT_FALSE}};
    for (const SnapRow& row : snapRows) {
        CAPTURE(row.osmode);
        kit.setOSMODE(OdInt16(row.osmode));
        // Neither VARIANT_TRUE, which is -1, nor VARIANT_FALSE, so a getter that writes nothing
        // fails every row.
        VARIANT_BOOL on = 1;
        REQUIRE(document->get_ObjectSnapMode(&on) == S_OK);
        CHECK(on == row.reads);
    }
    kit.setOSMODE(37);
    REQUIRE(document->put_ObjectSnapMode(VARIANT_FALSE) == S_OK);
    // Switching off adds the bit and keeps the modes: 37 + 16384 = 16421.
    CHECK(int(quint16(kit.getOSMODE())) == (37 | 0x4000));
    REQUIRE(document->put_ObjectSnapMode(VARIANT_TRUE) == S_OK);
    // Switching on clears just that bit, which brings the user's 37 back.
    CHECK(int(kit.getOSMODE()) == 37);

    // The active set: named "CURRENT", the previous selection, a new
    // object on every read, not one of the collection's.
    drawing.io.previous = {lines[2], lines[0]};
    // This local name hides the fixture's static current() for the rest of the case.
    CComPtr<IAcadSelectionSet> current, again;
    REQUIRE(document->get_ActiveSelectionSet(&current) == S_OK);
    REQUIRE(document->get_ActiveSelectionSet(&again) == S_OK);
    CHECK(identityOf(current) != identityOf(again));
    CComBSTR name;
    REQUIRE(current->get_Name(&name) == S_OK);
    CHECK(name.toQString() == "CURRENT");
    CHECK(members(current) == SsIds{lines[2], lines[0]});
    LONG count = -1;
    // Two reads of the active set have added nothing to the collection.
    REQUIRE(sets->get_Count(&count) == S_OK);
    CHECK(count == 0);
    CHECK(current->Delete() == S_OK);
    CHECK(current->get_Count(&count) == E_FAIL);
}

// The kit's automation object of a drawing object, queried for Itf.
template <class Itf>
CComPtr<Itf> ssKitObject(const OdDbObjectId& id)
{
    CComPtr<IUnknown> object;
    // Attach, as in the fixture's entity(), because the returned reference already belongs to the
    // caller.
    object.Attach(OdOxGetIUnknownOfObject(id, nullptr));
    CComPtr<Itf> result;
    if (object)
        object->QueryInterface(Itf::iid(), reinterpret_cast<void**>(&result));
    return result;
}

// A null object or a failing call gives a null id and does not stop the case, so a comparison with
// a real id simply reports the mismatch.
OdDbObjectId ssIdOf(IAcadObject* object)
{
    LONG_PTR key = 0;
    if (!object || FAILED(object->get_ObjectID(&key)))
        return OdDbObjectId();
    return OdOxObjectIdFromKey(key);
}

template <class T>
OdSmartPtr<T> ssOpen(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead)
{
    // The case ends here if the id cannot be opened. An object of another type does open, but the
    // cast then gives null, so callers that are unsure of the type test the result.
    OdDbObjectPtr object;
    REQUIRE(id.openObject(object, mode) == eOk);
    return OdSmartPtr<T>(T::cast(object.get()));
}

TEST_CASE_FIXTURE(SsWorld, "the document's active viewport takes a named configuration's records; model space "
                           "through a sheet's viewport" *
                               KrRunnerOnly(kSsRunnerOnly))
{
    OdDbDatabase* db = drawing.db.get();
    // Opens the table anew for each use. The temporary closes it at the end of the statement, so
    // no open for writing is left over when the document's own methods turn to the table.
    const auto vports = [&](OdDb::OpenMode mode = OdDb::kForRead) {
        return ssOpen<OdDbSymbolTable>(db->getViewportTableId(), mode);
    };
    // Records of one viewport configuration share a name, which is why this does not use the plain
    // add. The height serves as a tag that tells the records and their copies apart.
    const auto addRecord = [&](const char* name, double height) {
        auto record = OdRxObjectImpl<OdDbViewportTableRecord>::createObject();
        record->setName(OdString(name));
        record->setHeight(height);
        return vports(OdDb::kForWrite)->addSharingName(record.get());
    };
    // The active configuration's records' heights, in table order.
    const auto activeHeights = [&] {
        std::vector<double> heights;
        for (const OdDbObjectId& id : vports()->recordIds()) {
            const auto record = ssOpen<OdDbViewportTableRecord>(id);
            if (record && odSymbolNamesEqual(record->getName(), OdString("*ACTIVE")))
                heights.push_back(record->height());
        }
        return heights;
    };
    // The id behind the object that the document returns, which can be a named record and not the
    // active copy made from it.
    const auto activeViewport = [&] {
        CComPtr<IAcadViewport> viewport;
        REQUIRE(document->get_ActiveViewport(&viewport) == S_OK);
        return ssIdOf(viewport);
    };
    const OdDbObjectId first = vports()->getAt(OdString("*Active"));
    REQUIRE_FALSE(first.isNull());
    // The counts below start from a single active record.
    REQUIRE(activeHeights().size() == 1u);
    CHECK(activeViewport() == first);

    // The third name differs only in letter case and still belongs to the same configuration.
    const OdDbObjectId three[] = {addRecord("Three", 4), addRecord("Three", 5), addRecord("THREE", 6)};
    const OdDbObjectId two[] = {addRecord("Two", 2), addRecord("two", 3)};

    // One active record and three named ones: one overwritten, two clones.
    REQUIRE(document->put_ActiveViewport(ssKitObject<IAcadViewport>(three[0])) == S_OK);
    // The record that was active now carries height 4, and the two clones carry 5 and 6.
    CHECK(activeHeights() == std::vector<double>{4, 5, 6});
    // Overwritten in place, so the active record keeps its id.
    CHECK(vports()->getAt(OdString("*Active")) == first);
    CHECK(activeViewport() == three[0]);
    // Pairs of a named record and its active copy. They are saved here because the next switch
    // makes new pairs, while the check after it needs to know which copy was the third.
    const OdDbSymbolTable::ViewportCopies threeCopies = vports()->viewportCopies();
    REQUIRE(threeCopies.size() == 3u);
    CHECK(threeCopies[0] == std::make_pair(three[0], first));

    // Three active and two named: two take the named settings, the third
    // goes; the one chosen is active and is read back as itself.
    REQUIRE(document->put_ActiveViewport(ssKitObject<IAcadViewport>(two[1])) == S_OK);
    // The chosen record, with height 3, stands first although it was added second.
    CHECK(activeHeights() == std::vector<double>{3, 2});
    CHECK(threeCopies[2].second.isErased());
    CHECK(ssOpen<OdDbViewportTableRecord>(vports()->getAt(OdString("*Active")))->height() == 3);
    CHECK(activeViewport() == two[1]);
    CHECK(ssOpen<OdDbViewportTableRecord>(two[1])->getName() == OdString("two"));

    // A record of the active configuration becomes active without copying.
    const OdDbObjectId other = vports()->viewportCopies()[0].second;
    // The first pair belongs to two[0], so this is the copy with height 2. Making it active only
    // moves it to the front: heights 3, 2 become 2, 3, and the document reads it back as two[0].
    REQUIRE(document->put_ActiveViewport(ssKitObject<IAcadViewport>(other)) == S_OK);
    CHECK(vports()->getAt(OdString("*Active")) == other);
    CHECK(activeHeights() == std::vector<double>{2, 3});
    CHECK(activeViewport() == two[0]);

    CHECK(document->put_ActiveViewport(nullptr) == E_INVALIDARG);
    CComPtr<IAcadSelectionSet> notAnObject = add("NOTANOBJECT");
    // The cast passes a live COM object that stands for no drawing object. It gets another error
    // than the null pointer does.
    CHECK(document->put_ActiveViewport(reinterpret_cast<IAcadViewport*>(notAnObject.p)) == E_POINTER);
    CHECK(document->put_ActivePViewport(reinterpret_cast<IAcadPViewport*>(notAnObject.p)) == E_POINTER);

    // The model layout: no paper viewport; model space, no paper to go to.
    CComPtr<IAcadPViewport> paperViewport;
    // Having no paper viewport counts as success with a null result, not as a failure.
    CHECK(document->get_ActivePViewport(&paperViewport) == S_OK);
    CHECK_FALSE(paperViewport);
    VARIANT_BOOL mspace = VARIANT_FALSE;
    REQUIRE(document->get_MSpace(&mspace) == S_OK);
    CHECK(mspace == VARIANT_TRUE);
    CHECK(document->put_MSpace(VARIANT_TRUE) == S_OK);
    CHECK(document->put_MSpace(VARIANT_FALSE) == E_FAIL);

    // A sheet: without a viewport of its own to work through, E_FAIL.
    db->setHeaderVar(OdString("CVPORT"), OdResBuf::newRb(kRtShort, OdInt16(1)).get());
    REQUIRE(document->put_ActiveSpace(0) == S_OK);
    REQUIRE(document->get_MSpace(&mspace) == S_OK);
    CHECK(mspace == VARIANT_FALSE);
    CHECK(document->put_MSpace(VARIANT_TRUE) == E_FAIL);
    const auto sheet = ssOpen<OdDbLayout>(db->currentLayoutId());
    REQUIRE(sheet);
    OdDbObjectPtr paper = sheet->getBlockTableRecordId().openObject(OdDb::kForWrite);
    auto viewport = OdRxObjectImpl<OdDbViewport>::createObject();
    viewport->setNumber(2);
    const OdDbObjectId viewportId = OdDbBlockTableRecord::cast(paper.get())->appendEntity(viewport.get());
    // Closes the sheet's block before put_MSpace has to work on the sheet.
    paper.release();
    REQUIRE(document->put_MSpace(VARIANT_TRUE) == S_OK);
    REQUIRE(document->get_MSpace(&mspace) == S_OK);
    CHECK(mspace == VARIANT_TRUE);
    REQUIRE(document->get_ActivePViewport(&paperViewport) == S_OK);
    CHECK(ssIdOf(paperViewport) == viewportId);
    REQUIRE(document->put_MSpace(VARIANT_FALSE) == S_OK);
    REQUIRE(document->get_MSpace(&mspace) == S_OK);
    CHECK(mspace == VARIANT_FALSE);
    // Choosing a viewport also enters model space through it; no put_MSpace call comes in between.
    REQUIRE(document->put_ActivePViewport(paperViewport) == S_OK);
    REQUIRE(document->get_MSpace(&mspace) == S_OK);
    CHECK(mspace == VARIANT_TRUE);
    // A record is no viewport of the sheet.
    CHECK(document->put_ActivePViewport(reinterpret_cast<IAcadPViewport*>(ssKitObject<IAcadViewport>(first).p)) ==
          E_INVALIDARG);
    // Leaves the sheet again, so the last checks run in model space.
    REQUIRE(document->put_ActiveSpace(1) == S_OK);

    // The plot child, and a drawing of the kit alone is not read-only.
    CComPtr<IAcadPlot> plot;
    CHECK(document->get_Plot(&plot) == S_OK);
    CHECK(plot);
    // Starts with the opposite of the expected answer, so a getter that writes nothing is noticed.
    VARIANT_BOOL readOnly = VARIANT_TRUE;
    REQUIRE(document->get_ReadOnly(&readOnly) == S_OK);
    CHECK(readOnly == VARIANT_FALSE);
    CHECK(document->get_ReadOnly(nullptr) == E_INVALIDARG);
}

TEST_CASE_FIXTURE(SsWorld, "the document's coordinate system: a named one is made current and read back" *
                               KrRunnerOnly(kSsRunnerOnly))
{
    OdDbDatabase* db = drawing.db.get();
    CComPtr<IAcadUCS> ucs;
    REQUIRE(document->get_ActiveUCS(&ucs) == S_OK);
    CHECK_FALSE(ucs); // none named
    auto record = OdRxObjectImpl<OdDbUCSTableRecord>::createObject();
    record->setName(OdString("Tilted"));
    // The axes are turned a quarter about z and the origin is moved, so the three header values
    // checked below all differ from one another.
    record->setUcs(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 1, 0), OdGeVector3d(-1, 0, 0));
    const OdDbObjectId id = ssOpen<OdDbSymbolTable>(db->getUCSTableId(), OdDb::kForWrite)->add(record.get());
    REQUIRE(document->put_ActiveUCS(ssKitObject<IAcadUCS>(id)) == S_OK);
    CHECK(db->headerVar(OdString("UCSORG"))->getPoint3d() == OdGePoint3d(1, 2, 3));
    CHECK(db->headerVar(OdString("UCSXDIR"))->getPoint3d() == OdGePoint3d(0, 1, 0));
    CHECK(db->headerVar(OdString("UCSYDIR"))->getPoint3d() == OdGePoint3d(-1, 0, 0));
    REQUIRE(document->get_ActiveUCS(&ucs) == S_OK);
    CHECK(ssIdOf(ucs) == id);
    CHECK(document->put_ActiveUCS(nullptr) == E_INVALIDARG);
}

// The filter's HRESULT, or S_OK and the chain.
HRESULT ssBuild(const VARIANT& type, const VARIANT& data, OdResBufPtr& chain)
{
    try {
        // The chain is assigned only when the build returns. If it throws, the caller's chain
        // keeps its earlier value.
        chain = KrAcadBuildFilterChain(type, data);
        return S_OK;
    } catch (const KrComError& error) {
        return error.Error();
    }
}

TEST_CASE("selection filters: codes and values, filter points and object ids")
{
    struct PointRow
    {
        const char* text;
        HRESULT expected;
        OdGePoint3d point;
    };
    // A missing third number reads as 0. Text after a number is skipped, so "+2abc" gives 2. An
    // empty second part gives 0 and ends the reading, so in "1,,5" the 5 does not become z. A
    // first part that is no number refuses the whole point.
    const PointRow points[] = {
        {"1,2", S_OK, {1, 2, 0}},
        {" 3 , 4 , 5", S_OK, {3, 4, 5}},
        {"-1.5e1,+2abc", S_OK, {-15, 2, 0}},
        {"1,,5", S_OK, {1, 0, 0}},
        {"a,1", E_INVALIDARG, {}},
        {"", E_INVALIDARG, {}},
    };
    for (const PointRow& row : points) {
        CAPTURE(row.text);
        OdResBufPtr chain;
        CHECK(ssBuild(CComVariant(SHORT(10)), CComVariant(row.text), chain) == row.expected);
        if (row.expected == S_OK) {
            REQUIRE(chain);
            CHECK(chain->restype() == 10);
            CHECK(chain->getPoint3d() == row.point);
        }
    }

    // Object ids come as handles only: a number is refused.
    OdResBufPtr chain;
    // Refused as an array, as a single number, and then as a text that is no handle.
    CHECK(ssBuild(CComVariant(SHORT(330)), longArray({42}), chain) == E_INVALIDARG);
    CHECK(ssBuild(CComVariant(SHORT(330)), CComVariant(LONG(42)), chain) == E_INVALIDARG);
    CHECK(ssBuild(CComVariant(SHORT(330)), CComVariant("not hex"), chain) == E_INVALIDARG);
    // Under code 5 the handle stays text in the chain; it is not turned into an id.
    REQUIRE(ssBuild(CComVariant(SHORT(5)), CComVariant("1F"), chain) == S_OK);
    CHECK(QString(chain->getString()) == "1F");

    // Arrays make a chain in index order; the data must be an array too.
    const CComVariant types = variantArray({CComVariant(SHORT(0)), CComVariant(SHORT(8)), CComVariant(SHORT(62))});
    // The 3 goes in as a LONG and is read from the chain as a 16-bit integer: the code decides the
    // stored type, not the VARIANT.
    const CComVariant data = variantArray({CComVariant("LINE"), CComVariant("WALLS"), CComVariant(LONG(3))});
    REQUIRE(ssBuild(types, data, chain) == S_OK);
    REQUIRE(chain);
    CHECK(chain->restype() == 0);
    CHECK(QString(chain->getString()) == "LINE");
    REQUIRE(chain->next());
    CHECK(chain->next()->restype() == 8);
    REQUIRE(chain->next()->next());
    CHECK(chain->next()->next()->getInt16() == 3);
    CHECK_FALSE(chain->next()->next()->next());
    CHECK(ssBuild(types, CComVariant("LINE"), chain) == E_INVALIDARG);
    // Omitted: no filter.
    CHECK(ssBuild(omittedArgument(), omittedArgument(), chain) == S_OK);
    // The chain still held the three links from above, because the refused call did not touch it,
    // so a null here shows that it was replaced.
    CHECK_FALSE(chain);
}

// The lines of a written drawing, read back by the kit.
int linesIn(OdDbHostAppServices& kit, const QString& file)
{
    // Reads into a database of its own, so the count comes from the file and not from the drawing
    // under test.
    const OdDbDatabasePtr read = kit.readFile(OdString(file));
    REQUIRE(read);
    const OdDbObjectPtr space = read->getModelSpaceId().openObject();
    int count = 0;
    for (const OdDbObjectId& id : static_cast<const OdDbBlockTableRecord*>(space.get())->entityIds())
        count += OdDbLine::cast(id.openObject().get()) ? 1 : 0;
    return count;
}

TEST_CASE_FIXTURE(SsWorld, "Export's DXF route and Wblock write a set's entities through the kit's writer" *
                               KrRunnerOnly(kSsRunnerOnly))
{
    // Holds two of the three lines, so a count of 2 in a file shows that the set was written and
    // not the whole model space.
    const CComPtr<IAcadSelectionSet> set = add("OUT");
    CComPtr<IAcadEntity> e0 = entity(0), e1 = entity(1);
    REQUIRE(set->AddItems(objectArray({e0, e1})) == S_OK);
    QTemporaryDir folder;
    const QString dir = folder.path();

    // The extension compared without case, the suffix with it.
    CHECK(document->Export(CComBSTR(dir + "/x.DXF"), CComBSTR("DXF"), set) == S_OK);
    // ".DXF" does not pass for the suffix, so ".dxf" is appended to it. The same rule turns "y"
    // into "y.dxf" and leaves "z.dxf" as it is.
    CHECK(linesIn(kit, dir + "/x.DXF.dxf") == 2);
    CHECK(document->Export(CComBSTR(dir + "/y"), CComBSTR("dxf"), set) == S_OK);
    CHECK(linesIn(kit, dir + "/y.dxf") == 2);
    CHECK(document->Export(CComBSTR(dir + "/z.dxf"), CComBSTR("dxf"), set) == S_OK);
    CHECK(linesIn(kit, dir + "/z.dxf") == 2);
    CHECK(document->Export(CComBSTR(dir + "/u"), CComBSTR("xyz"), set) == E_INVALIDARG);
    CHECK(document->Export(CComBSTR(""), CComBSTR("dxf"), set) == E_INVALIDARG);
    CHECK(document->Export(CComBSTR(dir + "/n"), CComBSTR("dxf"), nullptr) == E_INVALIDARG);
    // The three successful exports; the refused ones left no file behind.
    CHECK(QDir(dir).entryList(QDir::Files).size() == 3);

    // Wblock: DXF by the name's last three letters; a drawing file is
    // refused and a file of that name keeps its bytes.
    CHECK(SUCCEEDED(document->Wblock(CComBSTR(dir + "/part.Dxf"), set)));
    CHECK(linesIn(kit, dir + "/part.Dxf") == 2);
    QFile existing(dir + "/part.dwg");
    REQUIRE(existing.open(QIODevice::WriteOnly));
    // Known bytes, so the check after the refused Wblock can tell an untouched file from one that
    // was emptied or rewritten.
    existing.write("previous");
    existing.close();
    CHECK(document->Wblock(CComBSTR(dir + "/part.dwg"), set) == E_FAIL);
    REQUIRE(existing.open(QIODevice::ReadOnly));
    CHECK(existing.readAll() == QByteArray("previous"));
    CHECK(document->Wblock(CComBSTR(dir + "/none.dxf"), nullptr) == E_INVALIDARG);
    CHECK(document->LoadShapeFile(CComBSTR("")) == E_INVALIDARG);

    // Import copies a DXF drawing's model space in; other files are refused.
    CComPtr<IDispatch> imported;
    CHECK(document->Import(CComBSTR(dir + "/y.dxf"), point(0, 0), 1.0, &imported) == S_OK);
    // The three lines of the fixture and the two from the file.
    CHECK(ssOpen<OdDbBlockTableRecord>(drawing.db->getModelSpaceId())->entityIds().size() == 5);
    // With a scale the copies grow about the origin; no scale at all, or a
    // negative one, is refused.
    REQUIRE(document->Import(CComBSTR(dir + "/y.dxf"), point(0, 0), 2.0, &imported) == S_OK);
    const OdArray<OdDbObjectId> ids = ssOpen<OdDbBlockTableRecord>(drawing.db->getModelSpaceId())->entityIds();
    REQUIRE(ids.size() == 7);
    std::vector<std::pair<double, double>> scaled;
    // Imported entities are appended, so positions 5 and 6 are the two of the second import.
    for (unsigned i = 5; i < 7; ++i) {
        const OdSmartPtr<OdDbLine> line = ssOpen<OdDbLine>(ids[i]);
        scaled.emplace_back(line->startPoint().x, line->endPoint().x);
    }
    // The file's lines run from 0 to 5 and from 10 to 15; doubled about the origin they run from 0
    // to 10 and from 20 to 30.
    CHECK(scaled == std::vector<std::pair<double, double>>{{0.0, 10.0}, {20.0, 30.0}});
    CHECK(document->Import(CComBSTR(dir + "/y.dxf"), point(0, 0), 0.0, &imported) == E_INVALIDARG);
    CHECK(document->Import(CComBSTR(dir + "/y.dxf"), point(0, 0), -1.0, &imported) == E_INVALIDARG);
    CHECK(document->Import(CComBSTR(dir + "/y.txt"), point(0, 0), 1.0, &imported) == E_INVALIDARG);
    // The extension is accepted but the file does not exist, which is a different error from that
    // of a wrong extension.
    CHECK(document->Import(CComBSTR(dir + "/none.dxf"), point(0, 0), 1.0, &imported) == E_FAIL);
}

// The text styles of a drawing that name a file of shapes: "name|file".
QStringList shapeStyles(OdDbDatabase* db)
{
    QStringList styles;
    const OdDbObjectPtr table = db->getTextStyleTableId().openObject();
    for (const OdDbObjectId& id : OdDbSymbolTable::cast(table.get())->recordIds()) {
        const OdDbObjectPtr object = id.openObject();
        const auto* style = OdDbTextStyleTableRecord::cast(object.get());
        // Ordinary text styles are left out. An unnamed style shows as a bar followed by its file,
        // which is the form the checks expect.
        if (style && style->isShapeFile())
            styles << QString(style->getName()) + "|" + QString(style->fileName());
    }
    return styles;
}

TEST_CASE_FIXTURE(SsWorld, "LoadShapeFile adds an unnamed shape-file text style that a DXF file keeps and ezdxf reads" *
                               KrRunnerOnly(kSsRunnerOnly))
{
    QTemporaryDir folder;
    const QString shapes = folder.filePath("marks.shx");
    QFile file(shapes);
    REQUIRE(file.open(QIODevice::WriteOnly));
    // The signature line without any shapes behind it is enough for the load to be accepted.
    file.write("AutoCAD-86 shapes 1.0\r\n\x1a");
    file.close();

    CHECK(document->LoadShapeFile(CComBSTR(folder.filePath("missing.shx"))) == E_INVALIDARG);
    // The refused load must not leave a half-made style behind.
    CHECK(shapeStyles(drawing.db.get()).isEmpty());
    REQUIRE(document->LoadShapeFile(CComBSTR(shapes)) == S_OK);
    // A second load adds a second record; neither is found by name.
    REQUIRE(document->LoadShapeFile(CComBSTR(shapes)) == S_OK);
    CHECK(shapeStyles(drawing.db.get()) == QStringList({"|" + shapes, "|" + shapes}));
    const OdDbObjectPtr table = drawing.db->getTextStyleTableId().openObject();
    CHECK(OdDbSymbolTable::cast(table.get())->getAt(OdString()).isNull());
    // An unnamed style that names no shape file is still refused.
    {
        // The inner block closes the table again before the drawing is written.
        const OdDbObjectPtr writable = drawing.db->getTextStyleTableId().openObject(OdDb::kForWrite);
        auto plain = OdRxObjectImpl<OdDbTextStyleTableRecord>::createObject();
        bool refused = false;
        try {
            OdDbSymbolTable::cast(writable.get())->add(plain.get());
        } catch (const OdError& e) {
            // Only this error code counts as the refusal; another one leaves the flag false and
            // fails the check.
            refused = e.code() == eInvalidInput;
        }
        CHECK(refused);
    }

    // Written to DXF and read back, by the kit and by ezdxf.
    const QString written = folder.filePath("shapes.dxf");
    drawing.db->writeFile(OdString(written), OdDb::kDxf, OdDb::kDHL_1015);
    const OdDbDatabasePtr read = kit.readFile(OdString(written));
    REQUIRE(read);
    CHECK(shapeStyles(read.get()) == QStringList({"|" + shapes, "|" + shapes}));
    const QString python = QStringLiteral(KR_COM_PYTHON);
    // Without an interpreter or the module the case ends here and still passes, since the round
    // trip through the kit has been checked already.
    if (python.isEmpty() || QProcess::execute(python, {"-c", "import ezdxf"}) != 0) {
        MESSAGE("ezdxf check skipped: python3-ezdxf is missing");
        return;
    }
    QProcess reader;
    // The script prints whether an unnamed style with the shape-file flag exists, its font, and
    // the number of audit errors. The path goes in as an argument and not as part of the script
    // text, so it needs no quoting.
    reader.start(python, {"-c",
                          "import sys, ezdxf\n"
                          "doc = ezdxf.readfile(sys.argv[1])\n"
                          "found = [s for s in doc.styles if s.dxf.name == '' and s.dxf.flags & 1]\n"
                          "print(len(found) > 0, found[0].dxf.font if found else '', len(doc.audit().errors))\n",
                          written});
    REQUIRE(reader.waitForFinished(120000));
    // Shown only if the check below fails, so that a Python error can be read in the report.
    INFO(reader.readAllStandardError().toStdString());
    // ezdxf keeps its styles by name, so the two records are one style there.
    CHECK(QString::fromUtf8(reader.readAllStandardOutput()).trimmed() == "True " + shapes + " 0");
}

// The records of the five tables that a purge looks at.
int recordCount(OdDbDatabase* db)
{
    int count = 0;
    for (const OdDbObjectId& table : {db->getLayerTableId(), db->getLinetypeTableId(), db->getTextStyleTableId(),
                                      db->getDimStyleTableId(), db->getBlockTableId()})
        count += int(OdDbSymbolTable::cast(table.openObject().get())->recordIds().size());
    return count;
}

TEST_CASE_FIXTURE(SsWorld, "PurgeAll erases the records nothing uses and nothing else" * KrRunnerOnly(kSsRunnerOnly))
{
    // What a new drawing has that nothing uses goes first.
    REQUIRE(document->PurgeAll() == S_OK);
    // Overwritten on each pass, so after the loop it holds the layer of the last name. WALLS must
    // therefore stay last in the list.
    OdDbObjectId walls;
    for (const char* name : {"UNUSED", "WALLS"}) {
        OdDbObjectPtr table = drawing.db->getLayerTableId().openObject(OdDb::kForWrite);
        auto layer = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
        layer->setName(OdString(name));
        walls = OdDbSymbolTable::cast(table.get())->add(layer.get());
    }
    OdDbObjectPtr line = lines[0].openObject(OdDb::kForWrite);
    // Puts a line on WALLS, which makes that layer used while UNUSED has nothing on it.
    static_cast<OdDbEntity*>(line.get())->setLayer(walls);
    // Closes the line, so the purge does not meet an object that is still open for writing.
    line = OdDbObjectPtr();
    const int before = recordCount(drawing.db.get());
    REQUIRE(document->PurgeAll() == S_OK);
    // Exactly one record fewer across the five tables: the first purge had already removed what
    // else was unused, so UNUSED accounts for the whole difference.
    CHECK(recordCount(drawing.db.get()) == before - 1);
    const OdDbObjectPtr layers = drawing.db->getLayerTableId().openObject();
    CHECK(OdDbSymbolTable::cast(layers.get())->getAt("UNUSED").isNull());
    CHECK_FALSE(OdDbSymbolTable::cast(layers.get())->getAt("WALLS").isNull());
    CHECK_FALSE(OdDbSymbolTable::cast(layers.get())->getAt("0").isNull());
}

} // namespace acad_selection_sets_tests
