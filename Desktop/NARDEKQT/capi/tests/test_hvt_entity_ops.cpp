// The C interface's walk over entities, their erasing and restoring, and
// the checks by name and handle.
#include "KrCApiTestSupport.h"
#include "KrDisplayDevice.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbEntityWalk.h"
#include "OdDbPolylines.h"
#include "OdDbSymbolTables.h"
#include <doctest/doctest.h>
#include <vector>

using namespace KrCApiTest;

namespace krEntityOpsCases {

// The database argument is unnamed and unused: the space id alone decides where the line goes, so
// one helper serves both model and paper space. The space is opened for write because appending
// changes its record. The pointers to the space and the line are released on return, so callers
// work with the id and open the object again when they need it.
OdDbObjectId appendLine(OdDbDatabase*, const OdDbObjectId& spaceId)
{
    OdDbObjectPtr space;
    REQUIRE(spaceId.openObject(space, OdDb::kForWrite) == eOk);
    return static_cast<OdDbBlockTableRecord*>(space.get())
        ->appendEntity(OdRxObjectImpl<OdDbLine>::createObject().get());
}

// Wraps the two-integer name so that it can be returned by value and starts out as the null name,
// which a bare array could not do.
struct Name
{
    // The tests compare the second integer, which carries the handle: {0, 0x7FFFFF} below is a
    // name made by hand from a handle alone.
    std::int64_t id[2] = {0, 0};
};

// The status of the conversion is not checked here, so a failed one would only show up in the
// caller's later checks.
Name nameOf(const OdDbObjectId& id)
{
    Name name;
    CKrAPI::GetADSName(name.id, id);
    return name;
}


// A layer record has a name and a handle like an entity but is not one, which makes it the right
// object for showing that a check refuses more than unknown names.
OdDbObjectId layerZero(OdDbDatabase* database)
{
    OdDbObjectPtr table = database->getLayerTableId().openObject();
    return static_cast<OdDbSymbolTable*>(table.get())->getAt(OdString("0"));
}

} // namespace krEntityOpsCases

TEST_CASE("walking from the null name visits the entities of both spaces in the order they were added, each "
          "complex entity with its vertices or attributes; the last entity is the one added last")
{
    using namespace krEntityOpsCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    Name name;
    // The same array is passed as the entity to start from and as the place for the result, as the
    // walk below does too. The null name asks for the first entity, and there is none yet.
    CHECK(drawing.api.EntNext(name.id, name.id) == -5001); // an empty drawing
    CHECK(drawing.api.EntLast(name.id) == -5001);

    const OdDbObjectId first = appendLine(db, db->getModelSpaceId());
    const OdDbObjectId inPaper = appendLine(db, db->getPaperSpaceId());
    const OdDbObjectId erased = appendLine(db, db->getModelSpaceId());
    // The third line is erased before the walk starts, so it must be missing from the expected
    // list. Its id is kept for the step from a vanished entity at the end.
    erased.openObject(OdDb::kForWrite)->erase();
    // A polyline of two vertices and a block reference with an attribute,
    // in model space after the paper space line.
    OdDbObjectId polylineId, vertices[2], referenceId, attribute;
    {
        // The inner block releases the space, the polyline and the reference before the walk, so
        // that nothing is still open for write when the walk opens them.
        OdDbObjectPtr space;
        REQUIRE(db->getModelSpaceId().openObject(space, OdDb::kForWrite) == eOk);
        auto* block = static_cast<OdDbBlockTableRecord*>(space.get());
        OdSmartPtr<OdDb2dPolyline> polyline = OdRxObjectImpl<OdDb2dPolyline>::createObject();
        polylineId = block->appendEntity(polyline.get());
        // The loop variable is a reference, so each pass stores the new vertex id in the array
        // that the expected order is built from.
        for (OdDbObjectId& vertex : vertices)
            vertex = polyline->appendVertex(OdRxObjectImpl<OdDbVertex>::createObject().get());
        OdSmartPtr<OdDbBlockReference> reference = OdRxObjectImpl<OdDbBlockReference>::createObject();
        referenceId = block->appendEntity(reference.get());
        attribute = reference->appendAttribute(OdRxObjectImpl<OdDbAttribute>::createObject().get());
    }

    std::vector<OdDbObjectId> visited;
    Name at;
    // Each step overwrites the name with the entity found, which then becomes the start of the
    // next step. Any status other than 5100 ends the loop.
    while (drawing.api.EntNext(at.id, at.id) == 5100) {
        OdDbObjectId id;
        REQUIRE(CKrAPI::GetObjectId(id, at.id, db) == 5100);
        visited.push_back(id);
        // Stops a walk that goes round in circles. The expected list has at most nine entries: two
        // lines, the polyline with two vertices and its end, and the reference with its attribute
        // and its end.
        REQUIRE(visited.size() < 20);
    }
    // The ends of the two sequences are asked for and not assumed: where an object has none, its
    // id is null and the walk is expected to pass straight on.
    const OdDbObjectId polylineEnd = OdDb2dPolyline::cast(polylineId.openObject().get())->sequenceEndId();
    const OdDbObjectId referenceEnd = OdDbBlockReference::cast(referenceId.openObject().get())->sequenceEndId();
    std::vector<OdDbObjectId> expected{first, inPaper, polylineId, vertices[0], vertices[1]};
    if (!polylineEnd.isNull())
        expected.push_back(polylineEnd);
    expected.insert(expected.end(), {referenceId, attribute});
    if (!referenceEnd.isNull())
        expected.push_back(referenceEnd);
    // Equality of the whole lists checks order, omissions and duplicates at once. The paper space
    // line comes second, between objects of model space, so a walk through one space after the
    // other would fail here.
    CHECK(visited == expected);
    // Running out of entities also answers -5001 but leaves ERRNO at 0, which tells the normal end
    // from the step off an erased entity, where it is 2.
    CHECK(drawing.Errno() == 0);

    // The last entity: the block reference, added last (never one of its
    // attributes, nor the paper space line that the spaces' order would put
    // last).
    Name last;
    REQUIRE(drawing.api.EntLast(last.id) == 5100);
    CHECK(last.id[1] == nameOf(referenceId).id[1]);

    // From an entity no longer in the walk: no next one, ERRNO 2, never the
    // first entity again.
    Name gone = nameOf(erased);
    // The sevens are a mark: if they are still there after the failed call, the output name was
    // not touched.
    Name out{{7, 7}};
    CHECK(drawing.api.EntNext(gone.id, out.id) == -5001);
    CHECK(drawing.Errno() == 2);
    CHECK(out.id[0] == 7);
}

TEST_CASE("EntDel erases, then restores; the check and the handle look-up take only what the names denote")
{
    using namespace krEntityOpsCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    const OdDbObjectId line = appendLine(db, db->getModelSpaceId());
    Name name = nameOf(line);

    // One call with the same name does both jobs: the first erases the line, the second finds it
    // erased and brings it back. The name therefore has to stay usable while the entity is erased.
    REQUIRE(drawing.api.EntDel(name.id) == 5100);
    CHECK(line.isErased());
    REQUIRE(drawing.api.EntDel(name.id) == 5100);
    CHECK_FALSE(line.isErased());

    CHECK(drawing.api.CheckEntity(name.id) == 5100);
    CHECK(drawing.Errno() == 0);
    Name layer = nameOf(layerZero(db));
    CHECK(drawing.api.CheckEntity(layer.id) == -5001);
    CHECK(drawing.Errno() == 2);
    CHECK(drawing.api.CheckEntity(nullptr) == -5001);
    CHECK(drawing.Errno() == 2);
    // No object in this small drawing has this handle. The refusal is the same -5001, but ERRNO
    // reads 0 here, where the layer and the null pointer gave 2.
    Name unknown{{0, 0x7FFFFF}};
    CHECK(drawing.api.CheckEntity(unknown.id) == -5001);
    CHECK(drawing.Errno() == 0);

    // The text is kept in a variable because its buffer is passed to more than one call. The
    // narrow variant below can use a temporary, which lives until its call has returned.
    const std::wstring handle = line.getHandle().ascii().toStdWString();
    Name found;
    REQUIRE(drawing.api.HandEnt(handle.c_str(), found.id) == 5100);
    CHECK(found.id[1] == name.id[1]);
    REQUIRE(drawing.api.HandEntA(line.getHandle().ascii().toUtf8().constData(), found.id) == 5100);
    CHECK(found.id[1] == name.id[1]);
    CHECK(drawing.api.HandEnt(L"7FFFFF", found.id) == -5001);
    // A failed look-up clears the output name, unlike a failed EntNext, which leaves it as it was.
    CHECK(found.id[1] == 0);
    CHECK(drawing.api.HandEnt(L"not hex", found.id) == -5001);
    // An erased entity is not found by its handle.
    line.openObject(OdDb::kForWrite)->erase();
    CHECK(drawing.api.HandEnt(handle.c_str(), found.id) == -5001);
}

TEST_CASE("the operations on entities answer -5001 without a drawing")
{
    // No document was ever set on this wrapper, so each operation has to notice that before it
    // touches a drawing.
    CHvtWrapper api;
    std::int64_t name[2] = {0, 1};
    CHECK(api.EntNext(name, name) == -5001);
    CHECK(api.EntLast(name) == -5001);
    CHECK(api.EntStep(0, name) == -5001);
    CHECK(api.EntDel(name) == -5001);
    CHECK(api.CheckEntity(name) == -5001);
    CHECK(api.HandEnt(L"1", name) == -5001);
}

namespace krEntityOpsCases {

// A display that records what it was asked to regenerate.
struct RegenDevice : CKrDisplayDeviceBase
{
    // Apart from Regenerate, the overrides do nothing or give a neutral answer, so the list grows
    // through Regenerate alone.
    bool isViewportNumberAdded(OdInt16) const override { return false; }
    void Update() override {}
    void Rebuild() override {}
    void Regenerate(const OdDbObjectId& object) override { regenerated.push_back(object); }
    void DropLayout(const OdDbObjectId&) override {}
    void SetCurrentLayout(const OdDbObjectId&) override {}
    OdDbObjectId GetCurrentLayout() const override { return OdDbObjectId(); }
    void RenderToImage(QImage&) override {}
    OdUInt32 GetBackgroundColor() const override { return 0; }
    // Repeated requests are kept as separate entries, so a test can check how often the display
    // was asked as well as for what.
    std::vector<OdDbObjectId> regenerated;
};

struct DisplayedDocument : ApiDocument
{
    CKrDisplayDeviceBase* GetDevice() const override { return device; }
    // Not owned. The test's device is declared before the document and so outlives it.
    CKrDisplayDeviceBase* device = nullptr;
};

} // namespace krEntityOpsCases

TEST_CASE("EntRegen has the document's display regenerate the entity a name denotes, and nothing for a bad name")
{
    using namespace krEntityOpsCases;
    ApiDrawing drawing;
    RegenDevice device;
    auto document = std::make_shared<DisplayedDocument>();
    // The second document shares the drawing's database and interface object, so names made from
    // that database still resolve after the switch.
    document->database = drawing.database;
    document->api = &drawing.api;
    document->device = &device;
    drawing.api.SetDocument(document.get());
    OdDbDatabase* db = drawing.database.get();
    const OdDbObjectId line = appendLine(db, db->getModelSpaceId());
    Name name = nameOf(line);
    CHECK(drawing.api.EntRegen(name.id) == 5100);
    CHECK(device.regenerated == std::vector<OdDbObjectId>{line});
    Name unknown{{0, 0x7FFFFF}};
    CHECK(drawing.api.EntRegen(unknown.id) == -5001);
    CHECK(drawing.api.EntRegen(nullptr) == -5001);
    // The count is still the one from the valid name, so neither refused name reached the display.
    CHECK(device.regenerated.size() == 1);
    // The interface object holds on to a document that is destroyed before it at the end of the
    // test, so it is detached first. The valid name then fails for want of a document alone.
    drawing.api.SetDocument(nullptr);
    CHECK(drawing.api.EntRegen(name.id) == -5001);
}
