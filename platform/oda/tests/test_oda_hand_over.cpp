// An object handing its place in the database over to another (the id,
// handle, owner and kept data going with it, undo putting the old object
// back), a lightweight polyline made a 2D polyline that way, and the class
// each kind of a many-kinded kit class answers.
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbPolylines.h"
#include "OdResBuf.h"
#include "OdTestUndoMemory.h"
#include "OdaKit.h"
#include <doctest/doctest.h>
#include <functional>

namespace odaHandOverCases {

// A new drawing with an undo controller, made afresh for each test case that undoes, redoes or
// hands objects over.
struct HandOverDrawing
{
    HandOverDrawing()
    {
        db = OdRxObjectImpl<OdDbDatabase>::createObject();
        db->initialize(OdDb::kEnglish);
        controller = OdRxObjectImpl<OdTestUndoMemory>::createObject();
        db->setUndoController(controller.get());
    }
    // Members are destroyed in reverse order, the controller before the database, so the database
    // is made to drop the controller first.
    ~HandOverDrawing() { db->setUndoController(nullptr); }

    // Holds model space open just for the call; the entity itself stays open as long as the caller
    // keeps its pointer.
    OdDbObjectId append(OdDbEntity* entity)
    {
        OdDbObjectPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
        return OdDbBlockTableRecord::cast(space.get())->appendEntity(entity);
    }

    OdDbDatabasePtr db;
    OdSmartPtr<OdTestUndoMemory> controller;
};

// Name of the class that now lives under the id. The last argument lets erased objects be opened
// too, so the answer does not depend on that state.
OdString handOverClassAt(const OdDbObjectId& id)
{
    OdDbObjectPtr object;
    REQUIRE(id.openObject(object, OdDb::kForRead, true) == eOk);
    return object->isA()->name();
}

} // namespace odaHandOverCases

TEST_CASE("handOverTo: the new object takes the id, owner and extended data; undo, redo and an aborted transaction swap back")
{
    using namespace odaHandOverCases;
    HandOverDrawing d;
    OdDbObjectId regApp;
    {
        // Extended data is filed under a registered application name, so KRHAND has to be in the
        // table before setXData below.
        OdDbObjectPtr table = d.db->getRegAppTableId().openObject(OdDb::kForWrite);
        auto app = OdRxObjectImpl<OdDbRegAppTableRecord>::createObject();
        app->setName(OdString("KRHAND"));
        regApp = OdDbSymbolTable::cast(table.get())->add(app.get());
    }
    auto line = OdRxObjectImpl<OdDbLine>::createObject();
    line->setEndPoint(OdGePoint3d(4, 0, 0));
    const OdDbObjectId id = d.append(line.get());
    {
        OdDbObjectPtr open = id.openObject(OdDb::kForWrite);
        // The chain starts with the application name (1001), followed by its text (1000).
        OdResBufPtr xdata = OdResBuf::newRb(1001);
        xdata->setString(OdString("KRHAND"));
        OdResBufPtr note = OdResBuf::newRb(1000);
        note->setString(OdString("kept"));
        xdata->setNext(note);
        open->setXData(xdata.get());
    }
    // Puts the appending of the line and its data into an earlier record, so that the undo below
    // takes back the hand-over alone and the line is still there afterwards.
    d.db->startUndoRecord();

    auto circle = OdRxObjectImpl<OdDbCircle>::createObject();
    circle->setRadius(2.0);
    {
        OdDbObjectPtr open = id.openObject(OdDb::kForWrite);
        open->handOverTo(circle.get());
        // The pointer still refers to the old line, which lives on outside the database with a
        // null id.
        CHECK_FALSE(open->isDBRO());
        CHECK(open->objectId().isNull());
    }
    CHECK(circle->objectId() == id);
    CHECK(circle->isDBRO());
    CHECK(circle->ownerId() == d.db->getModelSpaceId());
    REQUIRE(circle->xData(OdString("KRHAND")));
    // The first node is the application name; the text is the one after it.
    CHECK(circle->xData(OdString("KRHAND"))->next()->getString() == OdString("kept"));
    CHECK(handOverClassAt(id) == OdString("OdDbCircle"));
    // Open for write while the caller holds it.
    CHECK(circle->isWriteEnabled());

    // Opens a new record with nothing in it; the undo that follows still takes back the hand-over.
    d.db->startUndoRecord();
    REQUIRE(d.db->undo());
    CHECK(handOverClassAt(id) == OdString("OdDbLine"));
    // Undo puts the very same line object back in the database rather than a copy, and the circle
    // leaves it; redo swaps the two again.
    CHECK(line->isDBRO());
    CHECK_FALSE(circle->isDBRO());
    REQUIRE(d.db->redo());
    CHECK(handOverClassAt(id) == OdString("OdDbCircle"));
    CHECK(circle->isDBRO());

    // Inside a transaction that is aborted.
    auto arc = OdRxObjectImpl<OdDbArc>::createObject();
    d.db->startTransaction();
    {
        OdDbObjectPtr open = id.openObject(OdDb::kForWrite);
        // Called with false for both options, the extended data stays behind: the arc has none,
        // whereas the circle took it with the defaults.
        open->handOverTo(arc.get(), false, false);
    }
    CHECK(handOverClassAt(id) == OdString("OdDbArc"));
    CHECK(arc->xData().isNull());
    d.db->abortTransaction();
    // The abort goes back to the state at the start of the transaction, which is the circle and
    // not the first line.
    CHECK(handOverClassAt(id) == OdString("OdDbCircle"));
    CHECK(circle->isDBRO());
}

TEST_CASE("handOverTo refuses an object outside a database, a new object inside one, and a reader")
{
    using namespace odaHandOverCases;
    HandOverDrawing d;
    auto outside = OdRxObjectImpl<OdDbLine>::createObject();
    auto other = OdRxObjectImpl<OdDbLine>::createObject();
    // Runs the call and gives the code of the OdError it throws, or eOk if it throws nothing, so
    // each refusal can be told by its reason.
    const auto codeOf = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const OdError& e) {
            return int(e.code());
        }
        return int(eOk);
    };
    // Has to come before the appends below, while neither line is in a database.
    CHECK(codeOf([&] { outside->handOverTo(other.get()); }) == eNotInDatabase);
    const OdDbObjectId id = d.append(outside.get());
    const OdDbObjectId otherId = d.append(other.get());
    // Closed: only the database holds them now.
    outside.release();
    other.release();
    OdDbObjectPtr reader = id.openObject(OdDb::kForRead);
    auto fresh = OdRxObjectImpl<OdDbCircle>::createObject();
    CHECK(codeOf([&] { reader->handOverTo(fresh.get()); }) == eNotOpenForWrite);
    // Let go before the same object is opened for writing.
    reader.release();
    OdDbObjectPtr writer = id.openObject(OdDb::kForWrite);
    OdDbObjectPtr inside = otherId.openObject(OdDb::kForRead);
    CHECK(codeOf([&] { writer->handOverTo(inside.get()); }) == eAlreadyInDb);
    inside.release();
    CHECK(codeOf([&] { writer->handOverTo(nullptr); }) == eNullPtr);
    writer.release();
    // After the refusals both ids still hold their lines, so none of them had begun the swap.
    CHECK(handOverClassAt(id) == OdString("OdDbLine"));
    CHECK(handOverClassAt(otherId) == OdString("OdDbLine"));
}

TEST_CASE("convertTo makes a lightweight polyline a 2D polyline under its id; undo brings the lightweight one back")
{
    using namespace odaHandOverCases;
    HandOverDrawing d;
    auto light = OdRxObjectImpl<OdDbPolyline>::createObject();
    // Widths sit on the first vertex and the bulge on the second, with the third left at its
    // defaults, so values put on the wrong vertex show up.
    light->addVertexAt(0, OdGePoint2d(0, 0), 0.0, 0.5, 1.0);
    light->addVertexAt(1, OdGePoint2d(4, 0), 1.0);
    light->addVertexAt(2, OdGePoint2d(4, 4));
    light->setClosed(true);
    light->setElevation(2.5);
    const OdDbObjectId id = d.append(light.get());
    // Closed here so that it can be opened for writing by its id below.
    light.release();
    d.db->startUndoRecord();

    OdDb2dPolylinePtr made;
    {
        OdDbObjectPtr open = id.openObject(OdDb::kForWrite);
        // With false as second argument the conversion is refused with a code, not an exception,
        // and makes nothing; the next call then works on the same untouched polyline.
        CHECK(OdDbPolyline::cast(open.get())->convertTo(made, false) == eNotApplicable);
        CHECK(made.isNull());
        REQUIRE(OdDbPolyline::cast(open.get())->convertTo(made, true) == eOk);
    }
    REQUIRE(made);
    CHECK(made->objectId() == id);
    CHECK(made->isClosed());
    CHECK(made->elevation() == 2.5);
    // Kept as ids beyond the undo, to see there what became of the vertices.
    const OdArray<OdDbObjectId> vertices = made->liveVertexIds();
    REQUIRE(vertices.length() == 3);
    const struct
    {
        OdGePoint3d at;
        double bulge, start, end;
    } expected[] = {{{0, 0, 0}, 0.0, 0.5, 1.0}, {{4, 0, 0}, 1.0, 0.0, 0.0}, {{4, 4, 0}, 0.0, 0.0, 0.0}};
    for (int i = 0; i < 3; ++i) {
        CAPTURE(i);
        OdDbObjectPtr object = vertices[i].openObject();
        const auto* vertex = OdDbVertex::cast(object.get());
        REQUIRE(vertex);
        CHECK(vertex->ownerId() == id);
        // Expected z is 0 although the elevation is 2.5: the height stays on the polyline and is
        // not added to the vertices.
        CHECK(vertex->position() == expected[i].at);
        CHECK(vertex->bulge() == expected[i].bulge);
        CHECK(vertex->startWidth() == expected[i].start);
        CHECK(vertex->endWidth() == expected[i].end);
    }
    CHECK_FALSE(made->sequenceEndId().isNull());
    // Lets go of the 2D polyline before undo takes it out of the database.
    made.release();

    d.db->startUndoRecord();
    REQUIRE(d.db->undo());
    OdDbObjectPtr back = id.openObject();
    REQUIRE(OdDbPolyline::cast(back.get()));
    CHECK(OdDbPolyline::cast(back.get())->numVerts() == 3);
    // The vertices were made by the conversion, so undoing it leaves them erased; their ids can
    // still be asked.
    for (const OdDbObjectId& vertex : vertices)
        CHECK(vertex.isErased());
}

TEST_CASE("each kind answers its own class, derived from the kit class it is an object of")
{
    using namespace odaHandOverCases;
    // The flags alone pick the class: 0 gives a 2D polyline, 16 a polygon mesh and 64 a polyface
    // mesh, from the same C++ type.
    const auto polylineOf = [](OdInt16 flags) {
        auto polyline = OdRxObjectImpl<OdDb2dPolyline>::createObject();
        polyline->setPolylineFlags(flags);
        return OdDbObjectPtr(polyline.get());
    };
    // For vertices it is the marker text that picks the class.
    const auto vertexOf = [](const char* marker) {
        auto vertex = OdRxObjectImpl<OdDbVertex>::createObject();
        vertex->setKindMarker(OdString(marker));
        return OdDbObjectPtr(vertex.get());
    };
    auto minsert = OdRxObjectImpl<OdDbBlockReference>::createObject();
    minsert->setMInsert(true);
    const struct
    {
        OdDbObjectPtr object;
        const char* name;
        OdRxClass* base;
    } cases[] = {
        {polylineOf(0), "OdDb2dPolyline", OdDb2dPolyline::desc()},
        {polylineOf(16), "OdDbPolygonMesh", OdDb2dPolyline::desc()},
        {polylineOf(64), "OdDbPolyFaceMesh", OdDb2dPolyline::desc()},
        {OdRxObjectImpl<OdDb3dPolyline>::createObject(), "OdDb3dPolyline", OdDb2dPolyline::desc()},
        {vertexOf("AcDb2dVertex"), "OdDb2dVertex", OdDbVertex::desc()},
        {vertexOf("AcDb3dPolylineVertex"), "OdDb3dPolylineVertex", OdDbVertex::desc()},
        {vertexOf("AcDbPolygonMeshVertex"), "OdDbPolygonMeshVertex", OdDbVertex::desc()},
        {vertexOf("AcDbPolyFaceMeshVertex"), "OdDbPolyFaceMeshVertex", OdDbVertex::desc()},
        {vertexOf("AcDbFaceRecord"), "OdDbFaceRecord", OdDbVertex::desc()},
        {OdRxObjectImpl<OdDbBlockReference>::createObject(), "OdDbBlockReference", OdDbBlockReference::desc()},
        {OdDbObjectPtr(minsert.get()), "OdDbMInsertBlock", OdDbBlockReference::desc()},
        {OdRxObjectImpl<OdDbDimension>::createObject(), "OdDbRotatedDimension", OdDbDimension::desc()},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        CHECK(c.object->isA()->name() == OdString(c.name));
        // True for the kit class as well as the kind: a mesh or 3D polyline is also a kind of
        // OdDb2dPolyline here, so telling them apart takes isA().
        CHECK(c.object->isKindOf(c.base));
        // Compares class pointers, so a lookup by name must find the same class object, not one
        // that merely has an equal name.
        CHECK(odrxFindClass(OdString(c.name)) == c.object->isA());
    }
}
