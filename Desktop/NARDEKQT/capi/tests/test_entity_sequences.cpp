// Entities made over several lists: a POLYLINE with its VERTEX lists and
// SEQEND, an INSERT with its ATTRIB lists and SEQEND, a block definition
// from BLOCK to ENDBLK; and the DIMENSION kinds.
#include "KrCApiTestSupport.h"
#include "KrAPIRecords.h"
#include "KrEntityMaker.h"
#include "KrUserIOStub.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHatch.h"
#include "OdDbPolylines.h"
#include "OdDbProxy.h"
#include <QProcess>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <initializer_list>
#include <tuple>
#include <vector>

using namespace KrCApiTest;

namespace krEntitySequenceCases {

// A list built record by record.
struct Rb
{
    // Releases the whole chain from its head. The chain belongs to this object, and one Rb may be
    // passed to EntMake many times, as the tests below do.
    ~Rb() { KrAPIReleaseW(head); }
    Rb& text(int code, const wchar_t* value)
    {
        hvt_valueW v{};
        v.rstring = const_cast<wchar_t*>(value);
        REQUIRE(KrAPIAppendW(&head, code, 5005, v) == 0);
        return *this;
    }
    Rb& point(int code, double x, double y, double z = 0.0)
    {
        hvt_valueW v{};
        v.rpoint[0] = x;
        v.rpoint[1] = y;
        v.rpoint[2] = z;
        REQUIRE(KrAPIAppendW(&head, code, 5009, v) == 0);
        return *this;
    }
    Rb& integer(int code, int value)
    {
        hvt_valueW v{};
        // The record holds a short, so a value must lie between -32768 and 32767; a larger one
        // would be narrowed without a message.
        v.rint = short(value);
        REQUIRE(KrAPIAppendW(&head, code, 5003, v) == 0);
        return *this;
    }
    Rb& real(int code, double value)
    {
        hvt_valueW v{};
        v.rreal = value;
        REQUIRE(KrAPIAppendW(&head, code, 5001, v) == 0);
        return *this;
    }
    hvt_resbufW* head = nullptr;
};

// The outcome of one EntMake call: its result and the name it gave.
struct Made
{
    int status = 0;
    OdDbObjectId id;
};

// Sends one list and turns the name into an id. A zero name leaves the id null, which is how a
// call that succeeds without naming an entity, such as one VERTEX in a sequence, is told from one
// that names it. The name starts as {7, 7}, so a call that did not clear it would not look like
// "no name".
Made make(ApiDrawing& drawing, const Rb& list)
{
    hvt_name name{7, 7};
    Made made;
    made.status = drawing.api.EntMake(list.head, name);
    if (name[0] != 0 || name[1] != 0)
        CKrAPI::GetObjectId(made.id, name, drawing.database.get());
    return made;
}

// The entities of model space (a complex entity's vertices and attributes
// are its own, not the space's).
std::vector<OdDbObjectId> modelSpace(OdDbDatabase* db)
{
    // Reads the ids from the block table record in order, so comparing two results shows entities
    // added, lost or moved. The cast relies on the model space id opening a block table record.
    std::vector<OdDbObjectId> ids;
    OdDbObjectPtr space;
    REQUIRE(db->getModelSpaceId().openObject(space) == eOk);
    const OdArray<OdDbObjectId> entities = static_cast<OdDbBlockTableRecord*>(space.get())->entityIds(false);
    for (unsigned i = 0; i < entities.length(); ++i)
        ids.push_back(entities[i]);
    return ids;
}

// Gives a null pointer for a null id, for an object that does not open and for one of another
// class. A plain check of the result therefore tests existence and class together; callers that
// use -> directly need an id they already know to be right.
template <class T> OdSmartPtr<T> openAs(const OdDbObjectId& id)
{
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object) != eOk)
        return OdSmartPtr<T>();
    return OdSmartPtr<T>(dynamic_cast<T*>(object.get()));
}

// Works for 3D polylines and both kinds of mesh too, as their classes derive from OdDb2dPolyline
// here. An id that is not a vertex would put a null pointer in the result.
std::vector<OdSmartPtr<OdDbVertex>> verticesOf(const OdDbObjectId& polyline)
{
    std::vector<OdSmartPtr<OdDbVertex>> vertices;
    for (const OdDbObjectId& id : openAs<OdDb2dPolyline>(polyline)->liveVertexIds())
        vertices.push_back(openAs<OdDbVertex>(id));
    return vertices;
}

// Looks the name up in the block table on each call. A null id means there is no such block, which
// the tests use to show that a definition is not in the drawing yet.
OdDbObjectId blockNamed(OdDbDatabase* db, const wchar_t* name)
{
    return openAs<OdDbSymbolTable>(db->getBlockTableId())->getAt(OdString(QString::fromWCharArray(name)));
}

// A document whose user input keeps the last keyword, made the active one.
struct InputDocument : ApiDocument
{
    CKrUserIO* GetUserIO() const override { return &io; }
    // Mutable because GetUserIO is const but must hand out a pointer through which the stub can be
    // changed.
    mutable CKrUserIOStub io;
};

} // namespace krEntitySequenceCases

TEST_CASE("a POLYLINE takes its VERTEX lists and enters the drawing with its SEQEND, each vertex with its own list")
{
    using namespace krEntitySequenceCases;
    struct VertexCase
    {
        // The value of group 70 of the vertex. Together with the polyline's own flags it decides
        // whether the vertex is kept.
        int flags;
        double x;
        bool joins;
    };
    // With polyline flags 8, the vertices flagged 32 stay and the one flagged 0 is dropped, so x =
    // 1, 2, 3 becomes 1, 3. The mesh with 16 keeps its 64s in the same way. The polyface with 64
    // keeps three 192s and the face record 128 but drops the 32, giving four. Its marker is null
    // because it holds two kinds of vertex, which are checked apart.
    const struct
    {
        const char* what;
        int polyFlags;
        std::vector<VertexCase> vertices;
        const char* marker;
        // The class names the polyline and its vertices answer.
        const char* polylineClass;
        const char* vertexClass;
    } cases[] = {
        {"2D", 0, {{0, 0, true}, {0, 5, true}, {0, 9, true}}, "AcDb2dVertex", "OdDb2dPolyline", "OdDb2dVertex"},
        {"3D", 8, {{32, 1, true}, {0, 2, false}, {32, 3, true}}, "AcDb3dPolylineVertex", "OdDb3dPolyline",
         "OdDb3dPolylineVertex"},
        {"polyface", 64, {{192, 1, true}, {192, 2, true}, {192, 3, true}, {128, 0, true}, {32, 7, false}},
         nullptr, "OdDbPolyFaceMesh", "OdDbPolyFaceMeshVertex"},
        {"polygon mesh", 16, {{64, 1, true}, {0, 2, false}, {64, 3, true}}, "AcDbPolygonMeshVertex",
         "OdDbPolygonMesh", "OdDbPolygonMeshVertex"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.what);
        ApiDrawing drawing;
        OdDbDatabase* db = drawing.database.get();
        const size_t before = modelSpace(db).size();
        Rb polyline;
        polyline.text(0, L"POLYLINE").text(8, L"0").integer(70, c.polyFlags);
        Made m = make(drawing, polyline);
        CHECK(m.status == 5100);
        CHECK(m.id.isNull());
        std::vector<double> joined;
        for (const VertexCase& v : c.vertices) {
            Rb vertex;
            // The position is (x, 2x), so each vertex can be traced to its list: x = 5 must come
            // back as (5, 10, 0).
            vertex.text(0, L"VERTEX").point(10, v.x, 2 * v.x).integer(70, v.flags);
            // A face record names its corners in groups 71 to 73 by vertex number: here 1, 2 and
            // 3, the three vertices sent before it.
            if (v.flags == 128)
                vertex.integer(71, 1).integer(72, 2).integer(73, 3);
            m = make(drawing, vertex);
            // A vertex that will be dropped is accepted with the same 5100. Nothing in the answer
            // tells it apart; the vertex count after the SEQEND does.
            CHECK(m.status == 5100);
            CHECK(m.id.isNull());
            if (v.joins)
                joined.push_back(v.x);
        }
        // Nothing is in the drawing before the SEQEND.
        CHECK(modelSpace(db).size() == before);
        Rb seqend;
        seqend.text(0, L"SEQEND");
        m = make(drawing, seqend);
        REQUIRE(m.status == 5100);
        REQUIRE(!m.id.isNull());
        CHECK(modelSpace(db).size() == before + 1);
        // The base class is asked for so that one path serves all four rows; the exact class is
        // checked by name below.
        const auto made = openAs<OdDb2dPolyline>(m.id);
        REQUIRE(made);
        CHECK(made->polylineFlags() == c.polyFlags);
        CHECK((OdDb3dPolyline::cast(made.get()) != nullptr) == (c.polyFlags == 8));
        CHECK(QString(made->isA()->name()) == QLatin1String(c.polylineClass));
        CHECK(made->isKindOf(OdDb2dPolyline::desc()));
        const auto vertices = verticesOf(m.id);
        // Stops the test on a wrong count, since the loop indexes joined with the vertex
        // positions.
        REQUIRE(vertices.size() == joined.size());
        for (size_t i = 0; i < vertices.size(); ++i) {
            CAPTURE(i);
            CHECK(vertices[i]->position() == OdGePoint3d(joined[i], 2 * joined[i], 0));
            if (c.marker)
                CHECK(QString(vertices[i]->kindMarker()) == QLatin1String(c.marker));
            // A face record answers with a class of its own, so it is left out here and checked
            // after the loop.
            if (vertices[i]->vertexFlags() != 128)
                CHECK(QString(vertices[i]->isA()->name()) == QLatin1String(c.vertexClass));
            CHECK(OdDbVertex::cast(vertices[i].get()) != nullptr);
        }
        if (c.polyFlags == 64) {
            // The face record keeps its marker, flags and vertex numbers.
            CHECK(QString(vertices.back()->kindMarker()) == QLatin1String("AcDbFaceRecord"));
            CHECK(vertices.back()->vertexFlags() == 128);
            // The index counts from zero: faceIndex(2) is the third corner, which came from group
            // 73.
            CHECK(vertices.back()->faceIndex(2) == 3);
            CHECK(QString(vertices.back()->isA()->name()) == QLatin1String("OdDbFaceRecord"));
            CHECK(QString(vertices.front()->kindMarker()) == QLatin1String("AcDbPolyFaceMeshVertex"));
        }
        // State 0 means no sequence is open. If it stayed otherwise, the next list would be taken
        // as part of this polyline.
        CHECK(drawing.api.GetEntityMaker().GetState() == 0);
    }
}

TEST_CASE("polyline sequences that fail: out of order, without vertices, with a list the polyline refuses")
{
    using namespace krEntitySequenceCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    const std::vector<OdDbObjectId> before = modelSpace(db);
    Rb polyline, refused, vertex, seqend, line;
    polyline.text(0, L"POLYLINE");
    refused.text(0, L"POLYLINE").text(8, L"a\nb");
    vertex.text(0, L"VERTEX").point(10, 1, 1);
    seqend.text(0, L"SEQEND");
    line.text(0, L"LINE").point(10, 0, 0).point(11, 1, 0);
    // The status is that of the final list alone. In "abandoned" the second POLYLINE fails and
    // closes the open one, so the SEQEND after it finds nothing to finish and fails as well. In
    // "refused" the bad layer name shows its effect at the end of the sequence.
    const struct
    {
        const char* what;
        std::vector<const Rb*> lists;
        int last;
    } cases[] = {
        // A POLYLINE while one is open fails, and so does what follows.
        {"nested", {&polyline, &vertex, &polyline}, -5001},
        {"abandoned", {&polyline, &vertex, &polyline, &seqend}, -5001},
        {"a line inside", {&polyline, &vertex, &line}, -5001},
        // A polyline with no vertex is not made.
        {"no vertex", {&polyline, &seqend}, -5001},
        // The polyline's own list is refused at the SEQEND: nothing stays.
        {"refused", {&refused, &vertex, &seqend}, -5001},
        {"vertex alone", {&vertex}, -5001},
        {"seqend alone", {&seqend}, -5001},
    };
    for (const auto& c : cases) {
        CAPTURE(c.what);
        Made m;
        // Each result overwrites the one before, so the checks below see the last call.
        for (const Rb* list : c.lists)
            m = make(drawing, *list);
        CHECK(m.status == c.last);
        CHECK(m.id.isNull());
        // The cases share one drawing and one maker, so each must end with nothing open or it
        // would change the outcome of the next.
        CHECK(drawing.api.GetEntityMaker().GetState() == 0);
        CHECK(modelSpace(db) == before);
    }
    // After all that a polyline is made as usual.
    make(drawing, polyline);
    make(drawing, vertex);
    CHECK(make(drawing, seqend).status == 5100);
}

TEST_CASE("an INSERT is made at once; its ATTRIB lists and SEQEND complete it; the first of groups 70 and 71 decides a multiple insert")
{
    using namespace krEntitySequenceCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    // The first count in the list decides: 70 = 3 or 71 = 2 gives a multiple insert, while 70 = 1
    // settles on a single one and the 71 = 3 after it does not change that. The last row puts the
    // block name after the count, and that order makes the list fail.
    const struct
    {
        const char* what;
        std::vector<std::pair<int, int>> counts; // groups 70 and 71 in order
        bool nameFirst;
        int status;
        bool multiple;
    } cases[] = {
        {"plain", {}, true, 5100, false},
        {"70 = 3", {{70, 3}}, true, 5100, true},
        {"70 = 1 then 71 = 3", {{70, 1}, {71, 3}}, true, 5100, false},
        {"71 = 2", {{71, 2}}, true, 5100, true},
        {"2 after 70", {{70, 3}}, false, -5001, false},
    };
    for (const auto& c : cases) {
        CAPTURE(c.what);
        const size_t before = modelSpace(db).size();
        Rb insert;
        insert.text(0, L"INSERT").point(10, 4, 5);
        if (c.nameFirst)
            insert.text(2, L"B");
        for (const auto& [code, value] : c.counts)
            insert.integer(code, value);
        if (!c.nameFirst)
            insert.text(2, L"B");
        const Made m = make(drawing, insert);
        CHECK(m.status == c.status);
        CHECK(modelSpace(db).size() == before + (c.status == 5100 ? 1 : 0));
        // A refused insert has no id to open; the unchanged count above is all there is to check.
        if (c.status != 5100)
            continue;
        const auto reference = openAs<OdDbBlockReference>(m.id);
        REQUIRE(reference);
        CHECK(reference->isMInsert() == c.multiple);
        CHECK(QString(reference->isA()->name()) ==
              QLatin1String(c.multiple ? "OdDbMInsertBlock" : "OdDbBlockReference"));
        CHECK(reference->position() == OdGePoint3d(4, 5, 0));
    }

    // INSERT, two ATTRIB, SEQEND: two attributes and a sequence end.
    Rb insert, first, second, seqend;
    insert.text(0, L"INSERT").text(2, L"B").point(10, 1, 1);
    first.text(0, L"ATTRIB").point(10, 1, 2).real(40, 2.5).text(1, L"one").text(2, L"TAG1");
    second.text(0, L"ATTRIB").point(10, 1, 3).real(40, 2.5).text(1, L"two").text(2, L"TAG2");
    seqend.text(0, L"SEQEND").text(8, L"0");
    // Unlike a POLYLINE, the INSERT is in the drawing and named before its attributes arrive. The
    // ATTRIB lists then succeed without a name.
    const Made made = make(drawing, insert);
    REQUIRE(made.status == 5100);
    CHECK(!made.id.isNull());
    CHECK(make(drawing, first).id.isNull());
    CHECK(make(drawing, second).status == 5100);
    const Made ended = make(drawing, seqend);
    CHECK(ended.status == 5100);
    // The SEQEND answers with the name of the insert, not with that of the sequence end it adds,
    // so a caller can reach the finished entity from the last call.
    CHECK(ended.id == made.id);
    const auto reference = openAs<OdDbBlockReference>(made.id);
    // Both the count and the order matter: the attributes must stand in the order their lists were
    // sent.
    REQUIRE(reference->attributeIds().length() == 2);
    CHECK(QString(openAs<OdDbAttribute>(reference->attributeIds()[0])->tag()) == QLatin1String("TAG1"));
    CHECK(QString(openAs<OdDbAttribute>(reference->attributeIds()[1])->tag()) == QLatin1String("TAG2"));
    CHECK(openAs<OdDbSequenceEnd>(reference->sequenceEndId()));
    // An INSERT without attributes gets its sequence end from the SEQEND.
    const Made bare = make(drawing, insert);
    // The list is the one used above. A second insert is made from it, and the SEQEND must
    // complete that one and not the first.
    CHECK(make(drawing, seqend).id == bare.id);
    CHECK(openAs<OdDbSequenceEnd>(openAs<OdDbBlockReference>(bare.id)->sequenceEndId()));

    // An INSERT followed by a LINE: the insert stays as made, its sequence
    // is closed, the line is made normally; an ATTRIB then has no insert.
    const size_t before = modelSpace(db).size();
    // This insert is left open on purpose. The count below rises by two, for the insert and the
    // line, so the interruption neither removes the insert nor swallows the line.
    REQUIRE(make(drawing, insert).status == 5100);
    Rb line;
    line.text(0, L"LINE").point(10, 0, 0).point(11, 3, 0);
    const Made lineMade = make(drawing, line);
    CHECK(lineMade.status == 5100);
    CHECK(openAs<OdDbLine>(lineMade.id));
    CHECK(modelSpace(db).size() == before + 2);
    // The LINE ended the insert's sequence, so this ATTRIB, accepted earlier in the test, has
    // nothing to join.
    CHECK(make(drawing, first).status == -5001);
}

TEST_CASE("a block definition from BLOCK to ENDBLK: the block's entities, the name as the last input, a new definition under the same record")
{
    using namespace krEntitySequenceCases;
    ApiDrawing drawing;
    auto document = std::make_shared<InputDocument>();
    document->database = drawing.database;
    document->api = &drawing.api;
    drawing.api.SetDocument(document.get());
    ActiveDocument active(document);
    OdDbDatabase* db = drawing.database.get();
    const std::vector<OdDbObjectId> modelBefore = modelSpace(db);

    Rb block, line, circle, endblk;
    block.text(0, L"BLOCK").text(2, L"X").point(10, 1, 1).integer(70, 0);
    line.text(0, L"LINE").point(10, 0, 0).point(11, 2, 0);
    circle.text(0, L"CIRCLE").point(10, 1, 1).real(40, 0.5);
    endblk.text(0, L"ENDBLK");
    // Inside a definition even a plain LINE gives no name, because its entity is not in the
    // drawing until the block is complete.
    for (const Rb* list : {&block, &line, &circle}) {
        const Made m = make(drawing, *list);
        CHECK(m.status == 5100);
        CHECK(m.id.isNull());
    }
    CHECK(blockNamed(db, L"X").isNull());
    const Made ended = make(drawing, endblk);
    // A finished definition answers -5005 instead of 5100. The block name is not returned as an
    // entity name but left as user input, to be fetched with GetInputW, so this status must not be
    // read as a failure.
    CHECK(ended.status == -5005);
    CHECK(ended.id.isNull());
    wchar_t answer[32] = {};
    CHECK(drawing.api.GetInputW(answer, 32) == 5100);
    CHECK(QString::fromWCharArray(answer) == QLatin1String("X"));
    const OdDbObjectId x = blockNamed(db, L"X");
    REQUIRE(!x.isNull());
    {
        const auto record = openAs<OdDbBlockTableRecord>(x);
        const OdArray<OdDbObjectId> ids = record->entityIds();
        // The count guards the two index reads, and the classes that follow show that the order of
        // the lists was kept.
        REQUIRE(ids.length() == 2);
        CHECK(openAs<OdDbLine>(ids[0]));
        CHECK(openAs<OdDbCircle>(ids[1]));
        CHECK(record->origin() == OdGePoint3d(1, 1, 0));
        CHECK(QString(openAs<OdDbBlockBegin>(record->blockBeginId())->blockName()) == QLatin1String("X"));
        CHECK(openAs<OdDbBlockEnd>(record->blockEndId()));
    }
    CHECK(modelSpace(db) == modelBefore);

    // A second definition of X: the same record, the new content only.
    make(drawing, block);
    // The second definition holds this circle alone. One entity must be left in X, not three, so
    // the old line and circle are replaced rather than added to.
    make(drawing, circle);
    CHECK(make(drawing, endblk).status == -5005);
    // The record keeps its id, so ids of X held elsewhere still lead to the block after it is
    // redefined.
    CHECK(blockNamed(db, L"X") == x);
    CHECK(openAs<OdDbBlockTableRecord>(x)->entityIds().length() == 1);

    // A POLYLINE and an INSERT with its ATTRIB inside a definition are made
    // with the block; a LAYER list in the middle makes a layer and leaves
    // the definition open.
    Rb blockY, polyline, vertex, seqend, insert, attrib, layer;
    blockY.text(0, L"BLOCK").text(2, L"Y").point(10, 0, 0);
    polyline.text(0, L"POLYLINE").integer(70, 1);
    vertex.text(0, L"VERTEX").point(10, 3, 4);
    seqend.text(0, L"SEQEND");
    insert.text(0, L"INSERT").text(2, L"X").point(10, 5, 5);
    attrib.text(0, L"ATTRIB").point(10, 5, 6).real(40, 1).text(1, L"v").text(2, L"T");
    layer.text(0, L"LAYER").text(2, L"INSIDE").integer(70, 0).integer(62, 3).text(6, L"CONTINUOUS");
    // The vertex is sent twice to give the polyline two vertices. The insert gets no SEQEND: its
    // sequence is still open when the LAYER and then the ENDBLK arrive, and both must cope with
    // that.
    for (const Rb* list : {&blockY, &polyline, &vertex, &vertex, &seqend, &insert, &attrib, &layer})
        CHECK(make(drawing, *list).status == 5100);
    CHECK(make(drawing, endblk).status == -5005);
    {
        const OdArray<OdDbObjectId> ids = openAs<OdDbBlockTableRecord>(blockNamed(db, L"Y"))->entityIds();
        // Two entities, the polyline and the insert. Vertices and attributes belong to their
        // owners, and the layer went to the layer table.
        REQUIRE(ids.length() == 2);
        CHECK(verticesOf(ids[0]).size() == 2);
        // Group 70 = 1 in the POLYLINE list marks it closed, which shows that the header's own
        // groups are applied inside a block as well.
        CHECK(openAs<OdDb2dPolyline>(ids[0])->isClosed());
        const auto reference = openAs<OdDbBlockReference>(ids[1]);
        REQUIRE(reference);
        CHECK(reference->attributeIds().length() == 1);
    }
    CHECK(!openAs<OdDbSymbolTable>(db->getLayerTableId())->getAt(OdString("INSIDE")).isNull());
    CHECK(modelSpace(db) == modelBefore);
    // The API holds a plain pointer to the document, which is destroyed before the drawing, so it
    // is taken away first.
    drawing.api.SetDocument(nullptr);
}

TEST_CASE("block definitions that fail leave the drawing as it was")
{
    using namespace krEntitySequenceCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    Rb blockX, line, endblk, unknown, unnamed, refusedEnd, model;
    blockX.text(0, L"BLOCK").text(2, L"X");
    model.text(0, L"BLOCK").text(2, L"*Model_Space");
    line.text(0, L"LINE").point(10, 0, 0).point(11, 2, 0);
    endblk.text(0, L"ENDBLK");
    unknown.text(0, L"NOSUCHTYPE").point(10, 0, 0);
    unnamed.text(0, L"BLOCK").point(10, 0, 0);
    refusedEnd.text(0, L"ENDBLK").text(8, L"a\nb");
    // X with one line, to be kept through every failure below.
    make(drawing, blockX);
    make(drawing, line);
    REQUIRE(make(drawing, endblk).status == -5005);
    const OdDbObjectId x = blockNamed(db, L"X");
    const OdDbObjectId kept = openAs<OdDbBlockTableRecord>(x)->entityIds()[0];
    // Puts a line in model space, so that the case that tries to define *Model_Space has something
    // it could lose.
    REQUIRE(make(drawing, line).status == 5100);
    const std::vector<OdDbObjectId> modelBefore = modelSpace(db);

    // Each row ends with the call that must fail. In the first, the second BLOCK drops the open
    // definition without starting another, so the ENDBLK has nothing to close. In the second, one
    // item of unknown type spoils the whole block, and the good line before it is discarded too.
    const struct
    {
        const char* what;
        std::vector<const Rb*> lists;
    } cases[] = {
        {"nested BLOCK abandons the definition", {&blockX, &line, &blockX, &endblk}},
        {"an item that cannot be made", {&blockX, &line, &unknown, &endblk}},
        {"an end the block refuses", {&blockX, &line, &refusedEnd}},
        {"no name", {&unnamed, &endblk}},
        {"ENDBLK alone", {&endblk}},
        // A layout's block is no block definition: model space keeps its
        // entities.
        {"model space", {&model, &line, &endblk}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.what);
        Made m;
        for (const Rb* list : c.lists)
            m = make(drawing, *list);
        CHECK(m.status == -5001);
        CHECK(drawing.api.GetEntityMaker().GetState() == 0);
        CHECK(blockNamed(db, L"X") == x);
        const OdArray<OdDbObjectId> ids = openAs<OdDbBlockTableRecord>(x)->entityIds();
        REQUIRE(ids.length() == 1);
        // The id is compared, not just the count: replacing the content with an equal line would
        // also leave one entity, but under another id.
        CHECK(ids[0] == kept);
        CHECK(modelSpace(db) == modelBefore);
    }
    // The next BLOCK starts afresh.
    make(drawing, blockX);
    // A definition without entities is valid, and as it succeeds it replaces the line that
    // survived the failures.
    CHECK(make(drawing, endblk).status == -5005);
    CHECK(openAs<OdDbBlockTableRecord>(x)->entityIds().isEmpty());
}

TEST_CASE("DIMENSION kinds, the current layout for dimensions, and one class lookup per type")
{
    using namespace krEntitySequenceCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    // The kind by the low four bits of group 70, and the class name each
    // kind answers.
    const std::vector<std::tuple<int, bool, const char*>> kinds = {
        {33, true, "OdDbAlignedDimension"},     {0, true, "OdDbRotatedDimension"},
        {2, true, "OdDb2LineAngularDimension"}, {3, true, "OdDbDiametricDimension"},
        {4, true, "OdDbRadialDimension"},       {5, true, "OdDb3PointAngularDimension"},
        {6, true, "OdDbOrdinateDimension"},     {7, false, ""},
        {15, false, ""},
    };
    for (const auto& [type, ok, className] : kinds) {
        CAPTURE(type);
        const size_t before = modelSpace(db).size();
        Rb dimension;
        // A 410 naming no layout, then one naming a sheet: neither counts.
        dimension.text(0, L"DIMENSION").point(10, 0, 0).point(11, 1, 1).integer(70, type).text(410, L"Layout1");
        const Made m = make(drawing, dimension);
        CHECK(m.status == (ok ? 5100 : -5001));
        CHECK(modelSpace(db).size() == before + (ok ? 1 : 0));
        if (ok) {
            const auto made = openAs<OdDbDimension>(m.id);
            REQUIRE(made);
            CHECK(made->ownerId() == db->getModelSpaceId());
            // Compares the kind alone, so the higher bits, such as the 32 in 33, may differ
            // between the list and the entity.
            CHECK((made->dimensionType() & 15) == (type & 15));
            CHECK(QString(made->isA()->name()) == QLatin1String(className));
            CHECK(made->isKindOf(OdDbDimension::desc()));
        }
    }
    // An unknown type is looked up once and fails twice.
    CKrEntityMaker& maker = drawing.api.GetEntityMaker();
    Rb unknown;
    unknown.text(0, L"NOSUCHTYPE");
    // The counter has already grown in the loop above, so the test looks at the difference and not
    // at the total.
    const int lookups = maker.GetClassLookups();
    CHECK(make(drawing, unknown).status == -5001);
    CHECK(make(drawing, unknown).status == -5001);
    // One lookup for two failing calls: the maker remembers that a type was not found, as well as
    // those it found.
    CHECK(maker.GetClassLookups() == lookups + 1);
}

TEST_CASE("a DIMENSION made from a list that names another dimension's block has no block of its own and is drawn "
          "at its own points, in the drawing and inside a block definition")
{
    using namespace krEntitySequenceCases;
    ApiDrawing drawing;
    auto document = std::make_shared<InputDocument>();
    document->database = drawing.database;
    document->api = &drawing.api;
    drawing.api.SetDocument(document.get());
    ActiveDocument active(document);
    OdDbDatabase* db = drawing.database.get();

    // The picture of a first dimension: a line far away from the points of
    // the new ones.
    Rb picture, far, endblk;
    picture.text(0, L"BLOCK").text(2, L"*D1").point(10, 0, 0).integer(70, 1);
    far.text(0, L"LINE").point(10, 1000, 1000).point(11, 1010, 1000);
    endblk.text(0, L"ENDBLK");
    make(drawing, picture);
    make(drawing, far);
    REQUIRE(make(drawing, endblk).status == -5005);
    REQUIRE_FALSE(blockNamed(db, L"*D1").isNull());

    // An aligned dimension from (0,0) to (10,0), its line at y = 5, as a
    // list taken from that first dimension would give it.
    Rb dimension;
    // Group 10 places the dimension line at y = 5, group 11 the text in its middle, and 13 and 14
    // give the measured points (0,0) and (10,0). Group 2 names the block of the other dimension,
    // which is the part that must not be taken over.
    dimension.text(0, L"DIMENSION").text(2, L"*D1").point(10, 10, 5).point(11, 5, 5).integer(70, 33)
        .text(100, L"AcDbAlignedDimension").point(13, 0, 0).point(14, 10, 0);
    // The limits tell the two pictures apart. The dimension's own points span 0 to 10 in x and 0
    // to 5 in y, well within -5 to 20, while the line in *D1 lies at 1000 and beyond. If that
    // block were used for drawing, the upper limits would fail.
    const auto drawnNearItsPoints = [](const OdDbObjectId& id) {
        const auto made = openAs<OdDbDimension>(id);
        REQUIRE(made);
        CHECK(made->blockName().isEmpty());
        OdGeExtents3d box;
        REQUIRE(made->getGeomExtents(box) == eOk);
        CHECK(box.minPoint().x > -5);
        CHECK(box.minPoint().y > -5);
        CHECK(box.maxPoint().x < 20);
        CHECK(box.maxPoint().y < 20);
    };
    const Made inDrawing = make(drawing, dimension);
    REQUIRE(inDrawing.status == 5100);
    drawnNearItsPoints(inDrawing.id);

    Rb holder;
    holder.text(0, L"BLOCK").text(2, L"HOLDER").point(10, 0, 0);
    make(drawing, holder);
    make(drawing, dimension);
    // Stands for the two unchecked calls before it as well: an item that could not be made would
    // have abandoned the definition, and ENDBLK would not answer -5005.
    REQUIRE(make(drawing, endblk).status == -5005);
    const auto record = openAs<OdDbBlockTableRecord>(blockNamed(db, L"HOLDER"));
    REQUIRE(record);
    REQUIRE(record->entityIds().length() == 1);
    drawnNearItsPoints(record->entityIds()[0]);
    // The first dimension's picture is as it was.
    CHECK(openAs<OdDbBlockTableRecord>(blockNamed(db, L"*D1"))->entityIds().length() == 1);
}

TEST_CASE("ACAD_ZOMBIE_ types make what the kit keeps of objects whose class is not loaded, through its DWG classes")
{
    using namespace krEntitySequenceCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    // The kit's classes of DWG object types 84 and 83.
    REQUIRE(odDbRegisteredDwgClass(84) == OdDbProxyEntity::desc());
    // The two ZOMBIE types find their classes through these registrations. Checking them first
    // separates a missing registration from a fault in the maker.
    REQUIRE(odDbRegisteredDwgClass(83) == OdDbProxyObject::desc());
    CKrEntityMaker& maker = drawing.api.GetEntityMaker();

    const size_t before = modelSpace(db).size();
    Rb entity;
    entity.text(0, L"ACAD_ZOMBIE_ENTITY").text(8, L"0");
    const int lookups = maker.GetClassLookups();
    const Made zombie = make(drawing, entity);
    REQUIRE(zombie.status == 5100);
    const auto proxy = openAs<OdDbProxyEntity>(zombie.id);
    REQUIRE(proxy);
    CHECK(proxy->ownerId() == db->getModelSpaceId());
    CHECK(modelSpace(db).size() == before + 1);
    // The class is looked up once for the type.
    CHECK(make(drawing, entity).status == 5100);
    // The second entity is made without another lookup, so the class found for the first is kept.
    // This also leaves two new entities in model space, which the last count relies on.
    CHECK(maker.GetClassLookups() == lookups + 1);

    Rb object;
    object.text(0, L"ACAD_ZOMBIE_OBJECT");
    const Made kept = make(drawing, object);
    REQUIRE(kept.status == 5100);
    const auto proxyObject = openAs<OdDbProxyObject>(kept.id);
    REQUIRE(proxyObject);
    // A proxy object is not graphical, so it gets no owner and does not add to model space: the
    // count stays at the two entities made before.
    CHECK(proxyObject->ownerId().isNull());
    CHECK(modelSpace(db).size() == before + 2);
}

TEST_CASE("polylines, inserts and blocks made from lists read in another program")
{
    using namespace krEntitySequenceCases;
    // The interpreter's path is fixed when the tests are built. An empty path means that the
    // library was not found, and the test then reports itself as skipped instead of failing.
    const QString python = QStringLiteral(KR_CAPI_EZDXF_PYTHON);
    if (python.isEmpty()) {
        doctest::skip();
        MESSAGE("skipped: python3-ezdxf is missing (scripts/deps.sh installs it)");
        return;
    }
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    Rb block, circle, endblk, polyline, v1, v2, v3, seqend, insert, attrib, face, fv1, fv2, fv3, fr;
    block.text(0, L"BLOCK").text(2, L"X").point(10, 0, 0);
    circle.text(0, L"CIRCLE").point(10, 0, 0).real(40, 1);
    endblk.text(0, L"ENDBLK");
    polyline.text(0, L"POLYLINE").integer(70, 8);
    v1.text(0, L"VERTEX").point(10, 0, 0, 1).integer(70, 32);
    v2.text(0, L"VERTEX").point(10, 1, 0, 2).integer(70, 32);
    v3.text(0, L"VERTEX").point(10, 1, 1, 3).integer(70, 32);
    seqend.text(0, L"SEQEND");
    insert.text(0, L"INSERT").text(2, L"X").point(10, 5, 5);
    attrib.text(0, L"ATTRIB").point(10, 5, 6).real(40, 1).text(1, L"value").text(2, L"TAG");
    face.text(0, L"POLYLINE").integer(70, 64);
    fv1.text(0, L"VERTEX").point(10, 0, 0).integer(70, 192);
    fv2.text(0, L"VERTEX").point(10, 1, 0).integer(70, 192);
    fv3.text(0, L"VERTEX").point(10, 0, 1).integer(70, 192);
    fr.text(0, L"VERTEX").point(10, 0, 0).integer(70, 128).integer(71, 1).integer(72, 2).integer(73, 3);
    // The ENDBLK is sent apart from the loops because its success is -5005 and not 5100. X is
    // defined before the insert that refers to it.
    for (const Rb* list : {&block, &circle})
        REQUIRE(make(drawing, *list).status == 5100);
    REQUIRE(make(drawing, endblk).status == -5005);
    // Three sequences in a row, each closed by the same SEQEND list: the 3D polyline, the insert
    // with its attribute, and the polyface with three corners and one face record.
    for (const Rb* list : {&polyline, &v1, &v2, &v3, &seqend, &insert, &attrib, &seqend, &face, &fv1, &fv2, &fv3,
                           &fr, &seqend})
        REQUIRE(make(drawing, *list).status == 5100);
    // The directory and the file in it are removed when this object goes, so it has to live until
    // the other program has finished reading.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("made.dxf"));
    db->writeFile(OdString(file), OdDb::kDxf, OdDb::kDHL_CURRENT);
    QProcess p;
    // With -c the script comes as an argument, and the file name after it arrives as sys.argv[1].
    // The script prints one line per fact, which keeps the comparison below a plain list of
    // strings.
    p.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
errors = doc.audit().errors
out = ["errors %d" % len(errors)]
for e in doc.modelspace():
    t = e.dxftype()
    if t == "POLYLINE":
        out.append("%s %s %d" % (t, e.get_mode(), len(e.vertices)))
    elif t == "INSERT":
        out.append("INSERT %s %s" % (e.dxf.name, ",".join(a.dxf.tag + "=" + a.dxf.text for a in e.attribs)))
out.append("X " + ",".join(e.dxftype() for e in doc.blocks.get("X")))
print("\n".join(out))
)"),
                     file});
    // Waits up to two minutes, given in milliseconds, so a slow start of the interpreter does not
    // fail the test while a hung one does.
    REQUIRE(p.waitForFinished(120000));
    // Placed before the exit code check so that a Python error message is shown along with the
    // failure.
    INFO(p.readAllStandardError().toStdString());
    REQUIRE(p.exitCode() == 0);
    // Lines follow the order in which the entities were made. The polyface counts 4 because the
    // face record is read as a vertex beside the three corners. Trimming removes the newline that
    // print adds, which would otherwise give an extra empty item.
    CHECK(QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')) ==
          QStringList{QStringLiteral("errors 0"), QStringLiteral("POLYLINE AcDb3dPolyline 3"),
                      QStringLiteral("INSERT X TAG=value"), QStringLiteral("POLYLINE AcDbPolyFaceMesh 4"),
                      QStringLiteral("X CIRCLE")});
}
