// Copying entities into another drawing (with the records and blocks they
// name) and moving the kinds that take only a translation.
#include "OdDbDxfFiler.h"
#include "OdDbHatch.h"
#include "OdDbHelix.h"
#include "OdDbMLeader.h"
#include "OdDbPolylines.h"
#include "OdDbHostAppServices2.h"
#include "OdWblock.h"
#include "OdaKit.h"
#include "OdaDxfText.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace copy_entity_cases {

// A drawing with a dashed layer, a text style, a block with an attribute
// definition, a text, a reference of the block with its attribute, a line
// on the dashed layer and a dimension.
const char* const kSource = R"(0|SECTION
2|HEADER
9|$ACADVER
1|AC1009
0|ENDSEC
0|SECTION
2|TABLES
0|TABLE
2|LTYPE
70|2
0|LTYPE
2|CONTINUOUS
70|0
3|Solid line
72|65
73|0
40|0.0
0|LTYPE
2|DASHED
70|0
3|Dashed
72|65
73|2
40|0.75
49|0.5
49|-0.25
0|ENDTAB
0|TABLE
2|LAYER
70|2
0|LAYER
2|0
70|0
62|7
6|CONTINUOUS
0|LAYER
2|WALLS
70|0
62|1
6|DASHED
0|ENDTAB
0|TABLE
2|STYLE
70|2
0|STYLE
2|STANDARD
70|0
40|0.0
41|1.0
50|0.0
71|0
42|2.5
3|txt
4|
0|STYLE
2|NOTES
70|0
40|0.0
41|0.8
50|0.0
71|0
42|2.5
3|romans.shx
4|
0|ENDTAB
0|ENDSEC
0|SECTION
2|BLOCKS
0|BLOCK
8|0
2|DOOR
70|2
10|1.0
20|0.0
30|0.0
3|DOOR
0|LINE
8|0
10|0.0
20|0.0
30|0.0
11|0.0
21|2.0
31|0.0
0|ATTDEF
8|0
10|0.0
20|-1.0
30|0.0
40|0.5
1|D1
3|Door number
2|NUMBER
70|0
0|ENDBLK
8|0
0|BLOCK
8|0
2|*D1
70|1
10|0.0
20|0.0
30|0.0
3|*D1
0|LINE
8|0
10|0.0
20|0.0
30|0.0
11|4.0
21|0.0
31|0.0
0|ENDBLK
8|0
0|ENDSEC
0|SECTION
2|ENTITIES
0|TEXT
8|WALLS
10|5.0
20|5.0
30|0.0
40|1.0
1|Hall
7|NOTES
0|INSERT
8|0
66|1
2|DOOR
10|10.0
20|0.0
30|0.0
0|ATTRIB
8|0
10|9.0
20|-1.0
30|0.0
40|0.5
1|D7
2|NUMBER
70|0
0|SEQEND
8|0
0|LINE
8|WALLS
10|0.0
20|0.0
30|0.0
11|4.0
21|0.0
31|0.0
0|DIMENSION
8|0
2|*D1
10|0.0
20|0.0
30|0.0
11|2.0
21|1.0
31|0.0
70|0
1|
13|0.0
23|0.0
33|0.0
14|4.0
24|0.0
34|0.0
0|ENDSEC
0|EOF
)";

// A block (a model space, a sheet) opened for write.
OdDbBlockTableRecordPtr blockForWrite(const OdDbObjectId& id)
{
    // The temporary from openObject lives until the end of this statement, so the object is still
    // held while the returned pointer is made from the raw result of the cast.
    return OdDbBlockTableRecordPtr(OdDbBlockTableRecord::cast(id.openObject(OdDb::kForWrite).get()));
}

// A source drawing read from kSource and a new metric target, both made by one services object.
// Members are destroyed in reverse order: the drawings go first, then the services that made them,
// and last the folder with its files.
struct CopyWorld
{
    QTemporaryDir dir;
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr source;
    OdDbDatabasePtr target;

    CopyWorld()
    {
        QFile file(dir.filePath(QStringLiteral("source.dxf")));
        REQUIRE(file.open(QIODevice::WriteOnly));
        // The text goes through a file because readFile takes a path. A line such as "70|2"
        // becomes " 70" and "2" on lines of their own, and "4|" becomes a code followed by an
        // empty value line.
        file.write(dxfGroups(kSource));
        // Closed before the read below, since QFile buffers its writes and the reader could
        // otherwise meet a file cut short.
        file.close();
        // The result is not tested here, so a test must require source before it uses the ids.
        source = services.readFile(OdString(file.fileName()));
        target = services.createDatabase(true, OdDb::kMetric);
    }
    // The ids come in drawing order, and the tests index them by position. For kSource 0 is the
    // text, 1 the block reference, 2 the line and 3 the dimension. The attribute is not among
    // them: it is reached through its reference.
    static OdArray<OdDbObjectId> entities(OdDbDatabase* db)
    {
        const OdDbObjectPtr space = db->getModelSpaceId().openObject();
        return OdDbBlockTableRecord::cast(space.get())->entityIds();
    }
    static bool has(OdDbDatabase*, const OdDbObjectId& table, const char* name)
    {
        const OdDbObjectPtr object = table.openObject();
        return OdDbSymbolTable::cast(object.get())->has(OdString(name));
    }
    OdDbBlockTableRecordPtr targetSpace()
    {
        return blockForWrite(target->getModelSpaceId());
    }
};

// Gives a null pointer when the object is of another kind than T, so callers also use it as a type
// test, for example to pick the viewports out of a sheet's entities. The object stays held by the
// local pointer until the returned one is made.
template <class T> OdSmartPtr<T> openEntity(const OdDbObjectId& id)
{
    const OdDbObjectPtr object = id.openObject();
    return OdSmartPtr<T>(T::cast(object.get()));
}

} // namespace copy_entity_cases

using namespace copy_entity_cases;

// Checks one copy from three sides: through the kit's own objects, by writing the target and
// reading it back, and with a second DXF reader. The later parts count on the copies made earlier,
// including the second copy of the reference.
TEST_CASE("copied entities bring the layers, line types, text styles and blocks they name into the other drawing")
{
    CopyWorld w;
    REQUIRE(w.source);
    const OdArray<OdDbObjectId> ids = CopyWorld::entities(w.source.get());
    REQUIRE(ids.size() == 4);
    // Without this the checks for WALLS further down would prove nothing, as the layer might have
    // been there from the start.
    REQUIRE_FALSE(CopyWorld::has(w.target.get(), w.target->getLayerTableId(), "WALLS"));

    OdArray<OdDbObjectId> copies;
    const OdGeVector3d offset(100, 50, 0);
    // The result is the number of entities left out, so 0 means that all four were copied. The
    // temporary from targetSpace() keeps the space open for write only until this statement ends,
    // and the next lines open it again for reading.
    CHECK(odDbCopyEntities(ids, w.targetSpace().get(), offset, &copies) == 0);
    REQUIRE(copies.size() == 4);
    CHECK(CopyWorld::entities(w.target.get()).size() == 4);

    // The text: moved, on its layer, in its style; layer, the layer's line
    // type and the style are in the target now.
    const auto text = openEntity<OdDbText>(copies[0]);
    REQUIRE(text);
    // The source position (5, 5, 0) plus the offset (100, 50, 0).
    CHECK(text->position().isEqualTo(OdGePoint3d(105, 55, 0)));
    CHECK(text->textString() == "Hall");
    CHECK(text->layer() == "WALLS");
    // Symbol names in a drawing do not depend on case, so the comparison ignores it too.
    CHECK(text->textStyleName().compare(QLatin1String("NOTES"), Qt::CaseInsensitive) == 0);
    CHECK(CopyWorld::has(w.target.get(), w.target->getLayerTableId(), "WALLS"));
    CHECK(CopyWorld::has(w.target.get(), w.target->getLinetypeTableId(), "DASHED"));
    CHECK(CopyWorld::has(w.target.get(), w.target->getTextStyleTableId(), "NOTES"));
    const auto walls = openEntity<OdDbLayerTableRecord>(
        OdDbSymbolTable::cast(w.target->getLayerTableId().openObject().get())->getAt(OdString("WALLS")));
    REQUIRE(walls);
    // Colour 1 is the one WALLS has in the source, which shows that the record was copied with its
    // properties and not just created under the same name.
    CHECK(walls->colorIndex() == 1);
    CHECK(walls->linetypeName().compare(QLatin1String("DASHED"), Qt::CaseInsensitive) == 0);

    // The block reference: moved with its attribute, its block copied with
    // the block's own entities and base point.
    const auto insert = openEntity<OdDbBlockReference>(copies[1]);
    REQUIRE(insert);
    CHECK(insert->position().isEqualTo(OdGePoint3d(110, 50, 0)));
    REQUIRE(insert->attributeIds().size() == 1);
    const auto attribute = openEntity<OdDbAttribute>(insert->attributeIds()[0]);
    REQUIRE(attribute);
    CHECK(attribute->textString() == "D7");
    // The attribute has a position of its own in model space, so it has to be moved along with its
    // reference: (9, -1) becomes (109, 49). If only the reference moved, the text would stay
    // behind.
    CHECK(attribute->position().isEqualTo(OdGePoint3d(109, 49, 0)));
    const auto door = openEntity<OdDbBlockTableRecord>(insert->blockTableRecord());
    REQUIRE(door);
    // The reference has to lead to a block in the target; an id still pointing into the source
    // would open there just as well, and only this check would tell.
    CHECK(door->database() == w.target.get());
    // The base point and the entities inside the block are in the block's own coordinates. The
    // offset applies to the reference alone; applied here as well, it would shift the door twice.
    CHECK(door->origin().isEqualTo(OdGePoint3d(1, 0, 0)));
    const OdArray<OdDbObjectId> inside = door->entityIds();
    // The line and the attribute definition, in the order they have in the source block.
    REQUIRE(inside.size() == 2);
    CHECK(openEntity<OdDbLine>(inside[0])->endPoint().isEqualTo(OdGePoint3d(0, 2, 0)));
    CHECK(openEntity<OdDbAttributeDefinition>(inside[1])->tag() == "NUMBER");

    // A second copy finds everything there and copies no block again.
    const int blocksBefore = int(OdDbSymbolTable::cast(w.target->getBlockTableId().openObject().get())->recordIds().size());
    // A zero offset leaves this copy at (10, 0), which tells it from the first one in the second
    // reader's output below. The list of copies is optional, and null is passed for it.
    CHECK(odDbCopyEntities(OdArray<OdDbObjectId>{ids[1]}, w.targetSpace().get(), OdGeVector3d(), nullptr) == 0);
    CHECK(int(OdDbSymbolTable::cast(w.target->getBlockTableId().openObject().get())->recordIds().size()) == blocksBefore);

    // The target written and read again: nothing dangles.
    const QString written = w.dir.filePath(QStringLiteral("target.dxf"));
    w.target->writeFile(OdString(written), OdDb::kDxf, OdDb::kDHL_CURRENT);
    const OdDbDatabasePtr back = w.services.readFile(OdString(written));
    REQUIRE(back);
    // Four entities from the first copy and one from the second.
    CHECK(CopyWorld::entities(back.get()).size() == 5);

    // Another program's reader agrees.
    const QString python = QStringLiteral(KR_ODA_EZDXF_PYTHON);
    // Returns without failing: the checks above do not need the second reader and have already
    // run.
    if (python.isEmpty()) {
        MESSAGE("ezdxf part skipped: python3-ezdxf is missing (scripts/deps.sh installs it)");
        return;
    }
    QProcess reader;
    // With -c the script's own arguments start at sys.argv[1], which is the path of the written
    // file.
    reader.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
msp = doc.modelspace()
out = ["errors %d" % len(auditor.errors)]
out.append("layer " + doc.layers.get("WALLS").dxf.linetype.upper())
out.append("ltype " + str("DASHED" in doc.linetypes))
out.append("style " + str("NOTES" in doc.styles))
for e in msp:
    if e.dxftype() == "TEXT":
        out.append("text %s %g %g %s" % (e.dxf.text, e.dxf.insert.x, e.dxf.insert.y, e.dxf.style.upper()))
    elif e.dxftype() == "INSERT":
        block = doc.blocks.get(e.dxf.name)
        out.append("insert %s %g %g %s %s" % (e.dxf.name, e.dxf.insert.x, e.dxf.insert.y,
                   ",".join(x.dxftype() for x in block), ",".join(a.dxf.text for a in e.attribs)))
print("\n".join(out))
)"),
                                           written});
    // The limit is in milliseconds, so the script has two minutes before the test fails.
    REQUIRE(reader.waitForFinished(120000));
    // Shown only when a later check in this scope fails, so a Python traceback appears beside the
    // failure it caused.
    INFO(reader.readAllStandardError().toStdString());
    REQUIRE(reader.exitCode() == 0);
    const QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    // The script prints nothing for the line and the dimension, so three entities remain. They
    // come in drawing order: the moved text and reference, then the second copy of the reference,
    // still at 10 0.
    CHECK(lines == QStringList{"errors 0", "layer DASHED", "ltype True", "style True", "text Hall 105 55 NOTES",
                               "insert DOOR 110 50 LINE,ATTDEF D7", "insert DOOR 10 0 LINE,ATTDEF D7"});
}

// Sets up two clashes of names and copies into them. A layer of the same name is taken to be the
// same layer, so the target's wins; an anonymous block name says nothing about the contents, so
// the copy must not be joined to the target's block of that name.
TEST_CASE("names the target has keep the target's records; anonymous blocks get a fresh name")
{
    CopyWorld w;
    REQUIRE(w.source);
    {
        // The target's own WALLS layer is green.
        OdSmartPtr<OdDbLayerTableRecord> layer = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
        layer->setName(OdString("WALLS"));
        // The source's WALLS has colour 1, so the colour found after the copy tells which of the
        // two records the target holds.
        layer->setColor(OdCmEntityColor::byACI(3));
        const OdDbObjectPtr layers = w.target->getLayerTableId().openObject(OdDb::kForWrite);
        OdDbSymbolTable::cast(layers.get())->add(layer.get());
        // The source's block becomes anonymous, and the target has a *U1.
        OdDbBlockTableRecordPtr mine = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
        // This block stays empty while the source's has two entities, so the number of entities
        // tells later which block a reference leads to.
        mine->setName(OdString("*U1"));
        const OdDbObjectPtr targetBlocks = w.target->getBlockTableId().openObject(OdDb::kForWrite);
        OdDbSymbolTable::cast(targetBlocks.get())->add(mine.get());
        const OdArray<OdDbObjectId> ids = CopyWorld::entities(w.source.get());
        const OdDbObjectPtr insert = ids[1].openObject(OdDb::kForWrite);
        const OdDbObjectPtr blocks = w.source->getBlockTableId().openObject();
        const OdDbObjectPtr block = OdDbSymbolTable::cast(blocks.get())->getAt(OdString("DOOR")).openObject(OdDb::kForWrite);
        OdDbBlockTableRecord::cast(block.get())->setName(OdString("*U1"));
        // Done after the rename, so that the name given to the reference is one the source's block
        // table has.
        OdDbBlockReference::cast(insert.get())->setBlockName(OdString("*U1"));
    }
    const OdArray<OdDbObjectId> ids = CopyWorld::entities(w.source.get());
    OdArray<OdDbObjectId> copies;
    // The text is copied because it lies on WALLS and so puts the layer rule to the test; the
    // reference does the same for the block rule.
    CHECK(odDbCopyEntities(OdArray<OdDbObjectId>{ids[0], ids[1]}, w.targetSpace().get(), OdGeVector3d(), &copies) == 0);
    REQUIRE(copies.size() == 2);
    const auto walls = openEntity<OdDbLayerTableRecord>(
        OdDbSymbolTable::cast(w.target->getLayerTableId().openObject().get())->getAt(OdString("WALLS")));
    // Still the target's 3. A 1 would mean that the source's layer had overwritten it.
    CHECK(walls->colorIndex() == 3);
    const auto insert = openEntity<OdDbBlockReference>(copies[1]);
    // *U1 is taken in the target, so the copied block gets the next number, and the copied
    // reference has to name it by that number.
    CHECK(insert->blockName() == "*U2");
    const auto copied = openEntity<OdDbBlockTableRecord>(insert->blockTableRecord());
    REQUIRE(copied);
    // Two entities are the source block's contents; the target's own *U1 has none.
    CHECK(copied->entityIds().size() == 2);
}

// Each kind is built in memory, without a database, and moved by the same vector. Where a turn is
// tried it must be refused with eNotApplicable and not partly carried out.
TEST_CASE("points, ellipses, texts, multiline texts, hatches, splines and helices take a move and nothing else")
{
    // All three parts differ from zero, so a kind that keeps its height apart from its plane
    // coordinates has to change both.
    const OdGeVector3d v(3, -4, 2);
    const OdGeMatrix3d move = OdGeMatrix3d::translation(v);
    const OdGeMatrix3d turn = OdGeMatrix3d::rotation(0.5, OdGeVector3d(0, 0, 1));

    OdSmartPtr<OdDbPoint> point = OdRxObjectImpl<OdDbPoint>::createObject();
    point->setPosition(OdGePoint3d(1, 1, 1));
    // The refused turn comes before the move. The position checked below is exactly (1, 1, 1) + v,
    // so the turn cannot have changed the point on its way to being refused.
    CHECK(point->transformBy(turn) == eNotApplicable);
    REQUIRE(point->transformBy(move) == eOk);
    CHECK(point->position().isEqualTo(OdGePoint3d(4, -3, 3)));

    OdSmartPtr<OdDbEllipse> ellipse = OdRxObjectImpl<OdDbEllipse>::createObject();
    // The end parameter is a full turn, 2 pi, so this is a closed ellipse with a minor axis half
    // as long as the major one.
    ellipse->set(OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 1), OdGeVector3d(2, 0, 0), 0.5, 0, 6.283185307179586);
    REQUIRE(ellipse->transformBy(move) == eOk);
    CHECK(ellipse->center().isEqualTo(OdGePoint3d(3, -4, 2)));
    // The major axis is a direction measured from the centre, so a move must leave it alone;
    // adding v to it would change the ellipse's size and slant.
    CHECK(ellipse->majorAxis().isEqualTo(OdGeVector3d(2, 0, 0)));

    OdSmartPtr<OdDbMText> mtext = OdRxObjectImpl<OdDbMText>::createObject();
    mtext->setLocation(OdGePoint3d(1, 2, 0));
    REQUIRE(mtext->transformBy(move) == eOk);
    CHECK(mtext->location().isEqualTo(OdGePoint3d(4, -2, 2)));

    OdSmartPtr<OdDbText> text = OdRxObjectImpl<OdDbText>::createObject();
    text->setPosition(OdGePoint3d(1, 0, 0));
    // A text holds two points, and both have to move. With only the position moved, the alignment
    // point would still be at (2, 0, 0) instead of (5, -4, 2).
    text->setAlignmentPoint(OdGePoint3d(2, 0, 0));
    REQUIRE(text->transformBy(move) == eOk);
    CHECK(text->position().isEqualTo(OdGePoint3d(4, -4, 2)));
    CHECK(text->alignmentPoint().isEqualTo(OdGePoint3d(5, -4, 2)));

    // A hatch on a tilted plane: the move in its own axes, its outline,
    // seed and pattern origin with it, so its drawn boundary moves by v.
    OdSmartPtr<OdDbHatch> hatch = OdRxObjectImpl<OdDbHatch>::createObject();
    // The plane is tilted by 45 degrees, so v has a part along the normal and a part within the
    // plane. The part along the normal is (3 + 2) / sqrt(2), about 3.54, which takes the elevation
    // from 1 to about 4.54; the rest goes into the 2D points.
    const OdGeVector3d normal = OdGeVector3d(1, 0, 1).normal();
    hatch->setNormal(normal);
    hatch->setElevation(1.0);
    hatch->appendLoop(OdDbHatch::kPolyline, OdArray<OdGePoint2d>{{0, 0}, {4, 0}, {4, 3}}, OdArray<double>{0, 0, 0});
    hatch->appendSeedPoint(OdGePoint2d(1, 1));
    const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(normal);
    // Turns a 2D point of the hatch into a world point. The elevation is read at each call, so the
    // same function is right before and after the move, although both the points and the elevation
    // change.
    const auto world = [&plane](const OdDbHatch* h, const OdGePoint2d& p) {
        return plane * OdGePoint3d(p.x, p.y, h->elevation());
    };
    const OdGePoint3d cornerBefore = world(hatch.get(), hatch->loops()[0].vertices[1]);
    REQUIRE(hatch->transformBy(move) == eOk);
    CHECK(world(hatch.get(), hatch->loops()[0].vertices[1]).isEqualTo(cornerBefore + v, 1e-9));
    // The seed's place before the move is written out: (1, 1) in the plane at the elevation of 1
    // set above.
    CHECK(world(hatch.get(), hatch->seedPoints()[0]).isEqualTo(plane * OdGePoint3d(1, 1, 1) + v, 1e-9));
    CHECK(hatch->transformBy(turn) == eNotApplicable);

    const OdDbSplineImplPtr spline = OdDbSplineImpl::createByFitPoints(
        OdArray<OdGePoint3d>{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
    // The start point is read from the spline before the move instead of being taken from the fit
    // points, so the check rests only on the difference between the two readings.
    OdGePoint3d start;
    REQUIRE(spline->getStartPoint(start) == eOk);
    REQUIRE(spline->transformBy(move) == eOk);
    OdGePoint3d moved;
    REQUIRE(spline->getStartPoint(moved) == eOk);
    CHECK(moved.isEqualTo(start + v, 1e-9));

    OdSmartPtr<OdDbHelix> helix = OdRxObjectImpl<OdDbHelix>::createObject();
    REQUIRE(helix->setHelix(OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 1), OdGePoint3d(1, 0, 0), 1, 2, 1, true) == eOk);
    REQUIRE(helix->transformBy(move) == eOk);
    CHECK(helix->axisPoint().isEqualTo(OdGePoint3d(3, -4, 2)));
    // The axis point and the start point have to move together. If one stayed, the distance
    // between them, and with it the shape of the helix, would change.
    CHECK(helix->startPoint().isEqualTo(OdGePoint3d(4, -4, 2)));
}

// One drawing is written by another program, reduced to a single entity by the kit and read again
// by the other program, so the groups are checked on both the way in and the way out.
TEST_CASE("written out, the dragged entities keep their groups: a group holds the members written with it")
{
    const QString python = QStringLiteral(KR_ODA_EZDXF_PYTHON);
    if (python.isEmpty()) {
        doctest::skip();
        MESSAGE("skipped: python3-ezdxf is missing (scripts/deps.sh installs it)");
        return;
    }
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("grouped.dxf"));
    const QString written = dir.filePath(QStringLiteral("block.dxf"));
    // Another program's drawing: three lines, the first two in group PAIR,
    // the third alone in group SOLO.
    QProcess maker;
    maker.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import sys, ezdxf
doc = ezdxf.new("R2010")
msp = doc.modelspace()
a = msp.add_line((0, 0), (1, 0))
b = msp.add_line((0, 1), (1, 1))
c = msp.add_line((0, 2), (1, 2))
doc.groups.new("PAIR").extend([a, b])
doc.groups.new("SOLO").extend([c])
doc.saveas(sys.argv[1])
)"),
                         source});
    REQUIRE(maker.waitForFinished(120000));
    REQUIRE(maker.exitCode() == 0);
    OdStaticRxObject<OdDbHostAppServices> services;
    const OdDbDatabasePtr db = services.readFile(OdString(source));
    const OdArray<OdDbObjectId> ids = CopyWorld::entities(db.get());
    // The ids follow the order of creation, so ids[0] is the first line of PAIR. Its partner and
    // the only member of SOLO are not passed on.
    REQUIRE(ids.size() == 3);
    // The first line alone is written out.
    const OdDbDatabasePtr block = odDbWblock(db.get(), OdArray<OdDbObjectId>{ids[0]}, OdGePoint3d(0, 0, 0));
    block->writeFile(OdString(written), OdDb::kDxf, OdDb::kDHL_CURRENT);
    QProcess reader;
    reader.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
errors = len(doc.audit().errors)
print(errors, len(doc.modelspace()), " ".join("%s:%d" % (name, len(group)) for name, group in doc.groups))
)"),
                          written});
    REQUIRE(reader.waitForFinished(120000));
    INFO(reader.readAllStandardError().toStdString());
    REQUIRE(reader.exitCode() == 0);
    // No audit errors, one entity, and PAIR reduced from two members to the one that was written.
    // SOLO is absent because none of its members came along.
    CHECK(QString::fromUtf8(reader.readAllStandardOutput()).trimmed() == QStringLiteral("0 1 PAIR:1"));
}

namespace copy_entity_cases {
// Runs a python3-ezdxf script with the arguments; its output, or an empty
// list (and a failed check) when it fails.
QStringList runEzdxf(const QString& script, const QStringList& arguments)
{
    // A failed REQUIRE ends the calling test case at once, so callers can use the returned lines
    // without asking whether the script ran.
    QProcess python;
    // The arguments follow the script text, so the first of them is sys.argv[1] in the script.
    python.start(QStringLiteral(KR_ODA_EZDXF_PYTHON), QStringList{QStringLiteral("-c"), script} + arguments);
    REQUIRE(python.waitForFinished(120000));
    INFO(python.readAllStandardError().toStdString());
    REQUIRE(python.exitCode() == 0);
    // Trimming removes the newline that print adds at the end, which would otherwise give an empty
    // last entry and upset the comparisons of whole lists.
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
}

// Whether python3-ezdxf is missing: the case that needs it says so and
// stops.
bool withoutEzdxf()
{
    // Only answers the question: a caller has to return by itself when the answer is true.
    if (!QString(KR_ODA_EZDXF_PYTHON).isEmpty())
        return false;
    doctest::skip();
    MESSAGE("skipped: python3-ezdxf is missing (scripts/deps.sh installs it)");
    return true;
}
} // namespace copy_entity_cases

// The source comes from another program and the result is judged by it too, comparing each copy
// with its original. The kit's own view is used only for the numbers of copies and of entities
// left out.
TEST_CASE("dimensions, polylines of vertices, multileaders, solids and traces are copied into another drawing "
          "with the styles, line types, layers and blocks they use, moved; another modeler's solid only unmoved")
{
    if (withoutEzdxf())
        return;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("kinds.dxf"));
    const QString written = dir.filePath(QStringLiteral("target.dxf"));
    // Another program's drawing: a linear dimension in its own style (with
    // its own text style) on a dashed layer, a 2D polyline with a bulge, a
    // 3D polyline, a polyface mesh, a multileader in its own style, a solid
    // and a 3D solid of another modeler.
    runEzdxf(QStringLiteral(R"(
import sys, ezdxf
from ezdxf.math import Vec2
from ezdxf.render import mleader
doc = ezdxf.new("R2010")
doc.styles.new("NOTES", dxfattribs={"font": "DejaVuSans.ttf"})
doc.linetypes.add("DASHED2", [0.75, 0.5, -0.25], description="Dashed")
doc.layers.add("DIMS", color=2, linetype="DASHED2")
style = doc.dimstyles.new("PLAN")
style.dxf.dimtxsty = "NOTES"
style.dxf.dimtxt = 0.5
msp = doc.modelspace()
msp.add_linear_dim(base=(0, 3), p1=(0, 0), p2=(4, 0), dimstyle="PLAN", dxfattribs={"layer": "DIMS"}).render()
flat = msp.add_polyline2d([(0, 0), (2, 0), (2, 1)], dxfattribs={"layer": "DIMS"})
flat.vertices[0].dxf.bulge = 0.5
msp.add_polyline3d([(0, 0, 0), (1, 1, 1), (2, 0, 2)])
mesh = msp.add_polyface()
mesh.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 1)])
callout = doc.mleader_styles.duplicate_entry("Standard", "CALLOUT")
callout.set_mtext_style("NOTES")
note = msp.add_multileader_mtext("CALLOUT")
note.set_content("Note")
note.add_leader_line(mleader.ConnectionSide.left, [(-2, -2)])
note.build(insert=Vec2(5, 5))
msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)])
msp.add_3dsolid().sat = ["400 0 1 0", "body $-1 $-1 $-1 $-1 #", "End-of-ACIS-data"]
doc.saveas(sys.argv[1])
)"),
             {source});

    OdStaticRxObject<OdDbHostAppServices> services;
    const OdDbDatabasePtr from = services.readFile(OdString(source));
    REQUIRE(from);
    const OdDbDatabasePtr to = services.createDatabase(true, OdDb::kMetric);
    const OdArray<OdDbObjectId> ids = CopyWorld::entities(from.get());
    // In order: the dimension, the 2D polyline, the 3D polyline, the polyface mesh, the
    // multileader, the solid and, at index 6, the 3D solid.
    REQUIRE(ids.size() == 7);
    const auto space = blockForWrite(to->getModelSpaceId());
    OdArray<OdDbObjectId> copies;
    // The solid of another modeler cannot be moved: it alone is left out.
    CHECK(odDbCopyEntities(ids, space.get(), OdGeVector3d(100, 50, 0), &copies) == 1);
    // Seven entities less the one left out. The list holds only copies that were made, so after a
    // result other than 0 its positions need not match those of the ids passed in.
    CHECK(copies.size() == 6);
    // Unmoved it is copied as it came.
    CHECK(odDbCopyEntities(OdArray<OdDbObjectId>{ids[6]}, space.get(), OdGeVector3d(), &copies) == 0);
    // New copies are added to the list, which is not cleared first: 6 + 1 = 7.
    CHECK(copies.size() == 7);
    // Written in the source's release (later ones keep a solid's body
    // outside the entity's groups).
    to->writeFile(OdString(written), OdDb::kDxf, OdDb::kDHL_1024);

    // Another program's reader finds each copy moved by (100, 50, 0) with
    // what it refers to.
    const QStringList lines = runEzdxf(QStringLiteral(R"(
import sys, ezdxf
src = ezdxf.readfile(sys.argv[1])
dst = ezdxf.readfile(sys.argv[2])
out = ["errors %d" % len(dst.audit().errors)]
D = ezdxf.math.Vec3(100, 50, 0)
def moved(a, b):
    return (ezdxf.math.Vec3(b) - ezdxf.math.Vec3(a) - D).magnitude < 1e-9
def point(e):
    t = e.dxftype()
    return e.dxf.start if t == "LINE" else e.dxf.vtx0 if t == "SOLID" else e.dxf.location if t == "POINT" else e.dxf.insert
for s, t in zip(src.modelspace(), dst.modelspace()):
    kind = t.dxftype()
    if kind == "DIMENSION":
        style = dst.dimstyles.get(t.dxf.dimstyle)
        a, b = src.blocks.get(s.dxf.geometry), dst.blocks.get(t.dxf.geometry)
        inside = len(a) == len(b) and all(x.dxftype() == y.dxftype() and moved(point(x), point(y)) for x, y in zip(a, b))
        out.append("DIMENSION %s %s %s %s %s %s %s" % (t.dxf.dimstyle, style.dxf.dimtxsty, t.dxf.geometry[:2],
                   t.dxf.layer, dst.layers.get(t.dxf.layer).dxf.linetype,
                   all(moved(s.dxf.get(k), t.dxf.get(k)) for k in ("defpoint", "defpoint2", "defpoint3", "text_midpoint")),
                   inside))
    elif kind == "POLYLINE":
        pairs = list(zip(s.vertices, t.vertices))
        out.append("POLYLINE %s %d %s %s" % (t.get_mode(), len(t.vertices),
                   all(moved(x.dxf.location, y.dxf.location) for x, y in pairs if not x.is_face_record),
                   " ".join("%g" % y.dxf.bulge for y in t.vertices)))
    elif kind == "MULTILEADER":
        style = dst.entitydb[t.dxf.style_handle]
        c, d = s.context, t.context
        out.append("MULTILEADER %s %s %s %s" % (style.dxf.name, dst.entitydb[style.dxf.text_style_handle].dxf.name,
                   dst.entitydb[d.mtext.style_handle].dxf.name,
                   moved(c.base_point, d.base_point) and moved(c.mtext.insert, d.mtext.insert)
                   and moved(c.plane_origin, d.plane_origin)
                   and moved(c.leaders[0].last_leader_point, d.leaders[0].last_leader_point)
                   and moved(c.leaders[0].lines[0].vertices[0], d.leaders[0].lines[0].vertices[0])))
    elif kind == "SOLID":
        out.append("SOLID %s" % all(moved(s.dxf.get(k), t.dxf.get(k)) for k in ("vtx0", "vtx1", "vtx2", "vtx3")))
solid = list(dst.modelspace().query("3DSOLID"))
out.append("3DSOLID %d %s" % (len(solid), solid[0].sat == list(src.modelspace().query("3DSOLID"))[0].sat))
print("\n".join(out))
)"),
                                       {source, written});
    // The lines are joined with bars so that a failed comparison shows the whole output at once.
    INFO(lines.join(QLatin1Char('|')).toStdString());
    // The script pairs originals and copies by position. That works although the 3D solid was
    // copied in a second call, because it is last in the source as well. The mesh has four
    // vertices: three positions, which must move, and one face record, which has no place of its
    // own and is passed over. Of the dimension's block only "*D" is compared, as the number
    // depends on what the target has. Its two True values stand for its points and for the
    // contents of its block.
    CHECK(lines == QStringList{"errors 0",
                               "DIMENSION PLAN NOTES *D DIMS DASHED2 True True",
                               "POLYLINE AcDb2dPolyline 3 True 0.5 0 0",
                               "POLYLINE AcDb3dPolyline 3 True 0 0 0",
                               "POLYLINE AcDbPolyFaceMesh 4 True 0 0 0 0",
                               "MULTILEADER CALLOUT NOTES NOTES True",
                               "SOLID True",
                               "3DSOLID 1 True"});
}

// A dimension is drawn by an anonymous block whose entities lie at the dimension's own place. A
// copy that shared the block would be drawn where the original is, and moving one of them would
// drag the other's drawing along. The test therefore follows the line inside each block.
TEST_CASE("within one drawing a copied dimension gets a block of its own, and a moved one takes its block along")
{
    CopyWorld w;
    REQUIRE(w.source);
    const OdArray<OdDbObjectId> ids = CopyWorld::entities(w.source.get());
    REQUIRE(ids.size() == 4);
    // Opens the block by name at each call, so it gives the line's present place and can be used
    // before and after a change.
    const auto blockLineStart = [&w](const OdString& name) {
        const OdDbObjectPtr blocks = w.source->getBlockTableId().openObject();
        const auto block = openEntity<OdDbBlockTableRecord>(OdDbSymbolTable::cast(blocks.get())->getAt(name));
        REQUIRE(block);
        return openEntity<OdDbLine>(block->entityIds()[0])->startPoint();
    };
    OdArray<OdDbObjectId> copies;
    {
        // The inner braces end the write access to model space before the copy is opened and
        // examined.
        const auto space = blockForWrite(w.source->getModelSpaceId());
        CHECK(odDbCopyEntities(OdArray<OdDbObjectId>{ids[3]}, space.get(), OdGeVector3d(0, 10, 0), &copies) == 0);
    }
    REQUIRE(copies.size() == 1);
    const auto copy = openEntity<OdDbDimension>(copies[0]);
    REQUIRE(copy);
    // The source has *D1 already, so the new block takes the next number.
    CHECK(copy->blockName() == "*D2");
    CHECK(copy->definitionPoint().isEqualTo(OdGePoint3d(0, 10, 0)));
    // The argument is the point's group code. In kSource group 14 holds (4, 0, 0), which the
    // offset takes to (4, 10, 0).
    CHECK(copy->point(14).isEqualTo(OdGePoint3d(4, 10, 0)));
    CHECK(blockLineStart(OdString("*D2")).isEqualTo(OdGePoint3d(0, 10, 0)));
    // The original's block must not follow the copy; a shared block would show (0, 10, 0) here.
    CHECK(blockLineStart(OdString("*D1")).isEqualTo(OdGePoint3d(0, 0, 0)));

    // Moved in place: its points and its block's line; a turn is refused.
    {
        const OdDbObjectPtr object = ids[3].openObject(OdDb::kForWrite);
        auto* dimension = OdDbDimension::cast(object.get());
        // Tried before the move, so the positions checked afterwards also show that the refused
        // turn changed nothing.
        CHECK(dimension->transformBy(OdGeMatrix3d::rotation(0.5, OdGeVector3d(0, 0, 1))) == eNotApplicable);
        REQUIRE(dimension->transformBy(OdGeMatrix3d::translation(OdGeVector3d(5, 0, 0))) == eOk);
        // The text point (2, 1, 0) from group 11 plus (5, 0, 0).
        CHECK(dimension->textPosition().isEqualTo(OdGePoint3d(7, 1, 0)));
    }
    // The move of the dimension has to reach the line inside its block too, or the dimension would
    // have new points and still be drawn at the old place.
    CHECK(blockLineStart(OdString("*D1")).isEqualTo(OdGePoint3d(5, 0, 0)));
    // The copy's block stays where the copy put it, which shows that the two dimensions share
    // nothing.
    CHECK(blockLineStart(OdString("*D2")).isEqualTo(OdGePoint3d(0, 10, 0)));
}

// The copy either takes place or fails with error 209 and leaves the target as it was. Both ways
// of meeting a proxy are tried, directly and through a block.
TEST_CASE("a proxy among the entities, or in a block they use, stops the copy before anything is copied (209)")
{
    // A line, a proxy, and a reference of a block that holds a proxy.
    const char* const proxies = R"(0|SECTION
2|HEADER
9|$ACADVER
1|AC1015
0|ENDSEC
0|SECTION
2|BLOCKS
0|BLOCK
5|20
8|0
2|HOLDER
70|0
10|0.0
20|0.0
30|0.0
3|HOLDER
0|ACAD_PROXY_ENTITY
5|21
8|0
100|AcDbEntity
100|AcDbProxyEntity
90|499
91|500
0|ENDBLK
5|22
8|0
0|ENDSEC
0|SECTION
2|ENTITIES
0|LINE
5|30
8|0
10|0.0
20|0.0
30|0.0
11|1.0
21|0.0
31|0.0
0|ACAD_PROXY_ENTITY
5|31
8|0
100|AcDbEntity
100|AcDbProxyEntity
90|499
91|500
0|INSERT
5|32
8|0
2|HOLDER
10|0.0
20|0.0
30|0.0
0|ENDSEC
0|EOF
)";
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("proxies.dxf")));
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write(dxfGroups(proxies));
    file.close();
    OdStaticRxObject<OdDbHostAppServices> services;
    const OdDbDatabasePtr from = services.readFile(OdString(file.fileName()));
    REQUIRE(from);
    const OdArray<OdDbObjectId> ids = CopyWorld::entities(from.get());
    // In order the line, the proxy and the reference of HOLDER. The proxy inside the block is not
    // counted here.
    REQUIRE(ids.size() == 3);
    const OdDbDatabasePtr to = services.createDatabase(true, OdDb::kMetric);
    const auto space = blockForWrite(to->getModelSpaceId());
    // Each list starts with a line that could be copied. If proxies were noticed only when their
    // turn came, that line would already be in the target. In the second list the proxy is only in
    // HOLDER, so the search has to look into the blocks that are referred to.
    for (const OdArray<OdDbObjectId>& dragged : {OdArray<OdDbObjectId>{ids[0], ids[1]}, OdArray<OdDbObjectId>{ids[0], ids[2]}}) {
        // Stays 0 if nothing is thrown, so a copy that wrongly succeeds fails the check below too.
        int code = 0;
        try {
            odDbCopyEntities(dragged, space.get(), OdGeVector3d(1, 1, 0));
        } catch (const OdError& error) {
            code = int(error.code());
        }
        CHECK(code == 209);
        CHECK(CopyWorld::entities(to.get()).isEmpty());
        // Not even the block may remain: a HOLDER brought over before the error would be left with
        // nothing that refers to it.
        CHECK_FALSE(CopyWorld::has(to.get(), to->getBlockTableId(), "HOLDER"));
    }
    // The same line goes into the same target once no proxy comes with it. The proxies were the
    // reason for the refusal, and the two failed attempts left the target usable.
    CHECK(odDbCopyEntities(OdArray<OdDbObjectId>{ids[0]}, space.get(), OdGeVector3d(1, 1, 0)) == 0);
}

// Like the test of the simpler kinds, but here the place of an entity is spread over several
// parts, such as vertices, an elevation or the content of a leader, which have to move together.
TEST_CASE("polylines of vertices and multileaders take a move and nothing else")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    const OdDbDatabasePtr db = services.createDatabase(true, OdDb::kMetric);
    const auto space = blockForWrite(db->getModelSpaceId());
    const OdGeVector3d v(3, -4, 2);
    const OdGeMatrix3d move = OdGeMatrix3d::translation(v);
    const OdGeMatrix3d turn = OdGeMatrix3d::rotation(0.5, OdGeVector3d(0, 0, 1));

    OdSmartPtr<OdDb3dPolyline> line3d = OdRxObjectImpl<OdDb3dPolyline>::createObject();
    space->appendEntity(line3d.get());
    line3d->appendPoint(OdGePoint3d(0, 0, 0));
    line3d->appendPoint(OdGePoint3d(1, 2, 3));
    CHECK(line3d->transformBy(turn) == eNotApplicable);
    REQUIRE(line3d->transformBy(move) == eOk);
    OdArray<OdGePoint3d> points;
    REQUIRE(line3d->getPoints(points) == eOk);
    // The second point (1, 2, 3) plus v. The turn was refused before the move, so it left no trace
    // in the vertices either.
    CHECK(points[1].isEqualTo(OdGePoint3d(4, -2, 5)));

    // A 2D polyline: the vertices move in its plane, the elevation takes
    // the height, so its start point moves by v.
    OdSmartPtr<OdDb2dPolyline> flat = OdRxObjectImpl<OdDb2dPolyline>::createObject();
    space->appendEntity(flat.get());
    OdSmartPtr<OdDbVertex> vertex = OdRxObjectImpl<OdDbVertex>::createObject();
    vertex->setPosition(OdGePoint3d(1, 1, 0));
    flat->appendVertex(vertex.get());
    // Both ends of the comparison are read from the polyline, so the check does not depend on its
    // default normal or elevation.
    OdGePoint3d before, after;
    REQUIRE(flat->getStartPoint(before) == eOk);
    REQUIRE(flat->transformBy(move) == eOk);
    REQUIRE(flat->getStartPoint(after) == eOk);
    CHECK(after.isEqualTo(before + v, 1e-9));

    OdSmartPtr<OdDbMLeader> leader = OdRxObjectImpl<OdDbMLeader>::createObject();
    leader->setContentType(OdDbMLeader::kMTextContent);
    // The box is given directly, so the content has a known place without any text having to be
    // measured.
    leader->setContentGeomExtents(OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 1, 0)));
    CHECK(leader->transformBy(turn) == eNotApplicable);
    REQUIRE(leader->transformBy(move) == eOk);
    OdGeExtents3d box;
    REQUIRE(leader->getContentGeomExtents(box) == eOk);
    CHECK(box.minPoint().isEqualTo(OdGePoint3d(3, -4, 2)));
    // The leader's plane has to move with its content; otherwise the content would no longer lie
    // where the plane's point says.
    CHECK(leader->plane().pointOnPlane().isEqualTo(OdGePoint3d(3, -4, 2)));
}

namespace copy_entity_cases {
// Another program's drawing of the further kinds: a ray, a construction
// line, a leader in its own dimension style, an image of a definition, an
// OLE frame, a surface of another modeler and the leader's annotation (a
// multiline text after it) in model space; on the sheet
// (Layout1) a viewport with a frozen layer, and a viewport clipped by a
// polyline.
const char* const kFurtherKinds = R"(
import sys, ezdxf
from ezdxf.lldxf.tags import Tags
from ezdxf.lldxf.types import DXFTag, DXFVertex, DXFBinaryTag
doc = ezdxf.new("R2010")
doc.styles.new("NOTES", dxfattribs={"font": "DejaVuSans.ttf"})
doc.layers.add("HIDDEN", color=3)
style = doc.dimstyles.new("PLAN")
style.dxf.dimtxsty = "NOTES"
msp = doc.modelspace()
msp.add_ray((1, 2, 0), (1, 0, 0))
msp.add_xline((0, 1, 0), (0, 1, 0))
leader = msp.add_leader([(0, 0), (2, 2), (4, 2)], dimstyle="PLAN")
definition = doc.add_image_def(filename="site.png", size_in_pixel=(64, 32))
msp.add_image(definition, insert=(5, 5), size_in_units=(6.4, 3.2))
ole = msp.new_entity("OLE2FRAME", {})
ole.acdb_ole2frame = Tags([DXFTag(100, "AcDbOle2Frame"), DXFTag(70, 2), DXFTag(3, "Paintbrush Picture"),
    DXFVertex(10, (1, 4, 0)), DXFVertex(11, (3, 2, 0)), DXFTag(71, 2), DXFTag(72, 0), DXFTag(90, 4),
    DXFBinaryTag(310, b"\x01\x02\x03\x04"), DXFTag(1, "OLE")])
surface = msp.add_extruded_surface()
surface.sat = ["400 0 1 0", "body $-1 $-1 $-1 $-1 #", "End-of-ACIS-data"]
note = msp.add_mtext("Note", dxfattribs={"insert": (4, 2)})
leader.dxf.annotation_handle = note.dxf.handle
leader.dxf.annotation_type = 0
sheet = doc.layout("Layout1")
vp = sheet.add_viewport(center=(5, 5), size=(4, 3), view_center_point=(0, 0), view_height=10)
vp.frozen_layers = ["HIDDEN"]
outline = sheet.add_lwpolyline([(10, 10), (14, 10), (12, 13)], close=True)
clipped = sheet.add_viewport(center=(12, 11), size=(4, 3), view_center_point=(0, 0), view_height=10)
clipped.dxf.clipping_boundary_handle = outline.dxf.handle
clipped.dxf.flags = clipped.dxf.flags | 0x10000
doc.saveas(sys.argv[1])
)";

// The entities of a drawing's layouts other than model space, and the
// first such layout's block.
OdArray<OdDbObjectId> sheetEntities(OdDbDatabase* db, OdDbObjectId* sheet = nullptr)
{
    const OdDbObjectPtr blocks = db->getBlockTableId().openObject();
    for (const OdDbObjectId& id : OdDbSymbolTable::cast(blocks.get())->recordIds()) {
        const auto block = openEntity<OdDbBlockTableRecord>(id);
        if (block && block->isLayout() && id != db->getModelSpaceId() && block->isPaperSpace()) {
            if (sheet)
                *sheet = id;
            return block->entityIds();
        }
    }
    return OdArray<OdDbObjectId>();
}

// The viewports among the entities other than the sheet's own (number 1).
OdArray<OdDbObjectId> viewportsOf(const OdArray<OdDbObjectId>& ids)
{
    // The order of the ids is kept, so for the further kinds the viewport with the frozen layer
    // comes first and the clipped one second.
    OdArray<OdDbObjectId> found;
    for (const OdDbObjectId& id : ids)
        if (const auto viewport = openEntity<OdDbViewport>(id))
            if (viewport->number() != 1)
                found.push_back(id);
    return found;
}

// The drawing of the further kinds, written by python3-ezdxf into a folder
// of its own and read here, and its model space's entities; `written` is
// where a case writes its result.
struct FurtherKinds
{
    // The two paths are built from this folder, so it has to be declared before them. The services
    // likewise come before the drawing, which is then released first.
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("further.dxf"));
    const QString written = dir.filePath(QStringLiteral("written.dxf"));
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db;
    OdArray<OdDbObjectId> ids;

    FurtherKinds()
    {
        // Runs Python, so a test has to ask withoutEzdxf() before it creates this fixture.
        runEzdxf(QString::fromUtf8(kFurtherKinds), {source});
        db = services.readFile(OdString(source));
        REQUIRE(db);
        ids = CopyWorld::entities(db.get());
        // In order: 0 the ray, 1 the construction line, 2 the leader, 3 the image, 4 the OLE
        // frame, 5 the surface and 6 the leader's annotation. The tests pick entities by these
        // positions.
        REQUIRE(ids.size() == 7);
    }
};
} // namespace copy_entity_cases

// Model space and the sheet are handled in turn, as what may be copied depends on where it goes.
// The result is then checked in the target itself, after reading it back and with the second
// reader.
TEST_CASE("rays, construction lines, leaders, images, OLE frames, surfaces and viewports are copied into another "
          "drawing and moved; a viewport goes only onto a sheet")
{
    if (withoutEzdxf())
        return;
    FurtherKinds further;
    const OdDbDatabasePtr to = further.services.createDatabase(true, OdDb::kMetric);
    const OdGeVector3d offset(100, 50, 0);
    {
        const auto space = blockForWrite(to->getModelSpaceId());
        OdArray<OdDbObjectId> copies;
        // Another modeler's surface cannot be moved: it alone is left out;
        // unmoved it is copied as it came. The leader's annotation is
        // copied (once) before the leader.
        CHECK(odDbCopyEntities(further.ids, space.get(), offset, &copies) == 1);
        // Seven less the surface. The annotation is both in the list and needed by the leader, and
        // it still counts once.
        CHECK(copies.size() == 6);
        CHECK(odDbCopyEntities(OdArray<OdDbObjectId>{further.ids[5]}, space.get(), OdGeVector3d(), &copies) == 0);
        CHECK(copies.size() == 7);
    }
    const OdArray<OdDbObjectId> viewports = viewportsOf(sheetEntities(further.db.get()));
    REQUIRE(viewports.size() == 2);
    {
        // Into model space a viewport is left out and counted.
        const auto space = blockForWrite(to->getModelSpaceId());
        CHECK(odDbCopyEntities(viewports, space.get(), offset) == 2);
    }
    // The refused viewports left nothing behind in model space.
    CHECK(CopyWorld::entities(to.get()).size() == 7);
    OdDbObjectId sheetId;
    // A new sheet may have entities of its own. Their number is noted so that the copies can be
    // found after them, at onSheetBefore and the next position.
    const int onSheetBefore = int(sheetEntities(to.get(), &sheetId).size());
    REQUIRE_FALSE(sheetId.isNull());
    {
        // Held in a scope of its own so that write access to the sheet ends before its entities
        // are listed again.
        const auto sheet = blockForWrite(sheetId);
        CHECK(odDbCopyEntities(viewports, sheet.get(), offset) == 0);
    }
    const OdArray<OdDbObjectId> onSheet = sheetEntities(to.get());
    REQUIRE(int(onSheet.size()) == onSheetBefore + 2);
    // The copies on the sheet: centres moved, numbers of their own; the
    // clipped one lost its boundary (not dropped with it) and its clip.
    const auto first = openEntity<OdDbViewport>(onSheet[onSheetBefore]);
    const auto second = openEntity<OdDbViewport>(onSheet[onSheetBefore + 1]);
    REQUIRE(first);
    REQUIRE(second);
    CHECK(first->centerPoint().isEqualTo(OdGePoint3d(105, 55, 0)));
    // (12, 11) plus (100, 50).
    CHECK(second->centerPoint().isEqualTo(OdGePoint3d(112, 61, 0)));
    CHECK(first->number() != second->number());
    // The outline was not among the entities passed in, so the copy has no boundary in the target
    // that it could name. Clipping has to be switched off with it, or the viewport would claim a
    // clip without a boundary.
    CHECK_FALSE(second->isNonRectClipOn());

    to->writeFile(OdString(further.written), OdDb::kDxf, OdDb::kDHL_1024);
    const OdDbDatabasePtr back = further.services.readFile(OdString(further.written));
    REQUIRE(back);
    QStringList kinds;
    for (const OdDbObjectId& id : CopyWorld::entities(back.get()))
        kinds << QString(id.openObject()->dxfName());
    // MTEXT stands before LEADER although the source has it last, because the leader needs its
    // annotation's copy to refer to. The surface is at the end since it came with the second call.
    CHECK(kinds == QStringList{"RAY", "XLINE", "MTEXT", "LEADER", "IMAGE", "OLE2FRAME", "EXTRUDEDSURFACE"});
    CHECK(viewportsOf(sheetEntities(back.get())).size() == 2);

    const QStringList lines = runEzdxf(QStringLiteral(R"(
import sys, ezdxf
src = ezdxf.readfile(sys.argv[1])
dst = ezdxf.readfile(sys.argv[2])
out = ["errors %d" % len(dst.audit().errors)]
D = ezdxf.math.Vec3(100, 50, 0)
def moved(a, b):
    return (ezdxf.math.Vec3(b) - ezdxf.math.Vec3(a) - D).magnitude < 1e-9
copies = list(dst.modelspace())
for s in src.modelspace():
    kind = s.dxftype()
    t = next(e for e in copies if e.dxftype() == kind)
    copies.remove(t)
    if kind in ("RAY", "XLINE"):
        out.append("%s %s %s" % (kind, moved(s.dxf.start, t.dxf.start), t.dxf.unit_vector.isclose(s.dxf.unit_vector)))
    elif kind == "LEADER":
        style = dst.dimstyles.get(t.dxf.dimstyle)
        note = dst.entitydb[t.dxf.annotation_handle]
        out.append("LEADER %s %s %s %s %s" % (t.dxf.dimstyle, style.dxf.dimtxsty,
                   all(moved(a, b) for a, b in zip(s.vertices, t.vertices)) and len(t.vertices) == 3,
                   note.dxftype(), note.text))
    elif kind == "IMAGE":
        definition = dst.entitydb[t.dxf.image_def_handle]
        reactor = dst.entitydb[t.dxf.image_def_reactor_handle]
        listed = dst.rootdict["ACAD_IMAGE_DICT"]
        out.append("IMAGE %s %s %s %s %s" % (moved(s.dxf.insert, t.dxf.insert), definition.dxf.filename,
                   reactor.dxf.image_handle == t.dxf.handle, t.dxf.image_def_reactor_handle in definition.get_reactors(),
                   any(e is definition for _, e in listed.items())))
    elif kind == "OLE2FRAME":
        out.append("OLE2FRAME %s %s" % (moved(s.bbox().extmin, t.bbox().extmin) and moved(s.bbox().extmax, t.bbox().extmax),
                   s.binary_data() == t.binary_data()))
    elif kind == "EXTRUDEDSURFACE":
        out.append("EXTRUDEDSURFACE %s" % (s.sat == t.sat))
def viewports(doc):
    return [e for layout in doc.layouts if layout.name != "Model" for e in layout.query("VIEWPORT") if e.dxf.id != 1]
a, b = viewports(src), viewports(dst)
ids = [e.dxf.id for layout in dst.layouts if layout.name != "Model" for e in layout.query("VIEWPORT")]
out.append("VIEWPORT %d %s %s %s %s" % (len(b), all(moved(x.dxf.center, y.dxf.center) for x, y in zip(a, b)),
           b[0].frozen_layers, b[1].dxf.get("clipping_boundary_handle", "0"), len(ids) == len(set(ids))))
print("\n".join(out))
)"),
                                       {further.source, further.written});
    INFO(lines.join(QLatin1Char('|')).toStdString());
    // Because of that changed order the script looks up each copy by kind and then strikes it off,
    // instead of pairing by position. The annotation has no line of its own and shows up in the
    // leader's. For the image the last three values say that the reactor names the image, the
    // definition lists the reactor, and the drawing's image dictionary holds the definition. The 0
    // in the viewport line is the missing clip boundary.
    CHECK(lines == QStringList{"errors 0", "RAY True True", "XLINE True True", "LEADER PLAN NOTES True MTEXT Note",
                               "IMAGE True site.png True True True", "OLE2FRAME True True", "EXTRUDEDSURFACE True",
                               "VIEWPORT 2 True ['HIDDEN'] 0 True"});
}

// The source is also the target here, so records can be shared, but whatever belongs to one
// entity, such as a reactor or a viewport number, has to be made anew.
TEST_CASE("within one drawing a copied image shares its definition with a reactor of its own; a copied viewport "
          "takes a new number and keeps its clip boundary when that is copied with it")
{
    if (withoutEzdxf())
        return;
    FurtherKinds further;
    {
        const auto space = blockForWrite(further.db->getModelSpaceId());
        CHECK(odDbCopyEntities(OdArray<OdDbObjectId>{further.ids[3]}, space.get(), OdGeVector3d(0, 10, 0)) == 0);
    }
    OdDbObjectId sheetId;
    // Listed before the copy, so these ids are the originals only.
    const OdArray<OdDbObjectId> onSheet = sheetEntities(further.db.get(), &sheetId);
    const OdArray<OdDbObjectId> viewports = viewportsOf(onSheet);
    REQUIRE(viewports.size() == 2);
    OdDbObjectId outline;
    for (const OdDbObjectId& id : onSheet)
        if (openEntity<OdDbPolyline>(id))
            outline = id;
    REQUIRE_FALSE(outline.isNull());
    {
        // The clipped viewport with its outline: the copy is clipped by the
        // outline's copy (made first).
        const auto sheet = blockForWrite(sheetId);
        OdArray<OdDbObjectId> copies;
        // The viewport is passed before its outline on purpose of the check: the copy must refer
        // to the outline's copy whatever the order of the list.
        CHECK(odDbCopyEntities(OdArray<OdDbObjectId>{viewports[1], outline}, sheet.get(), OdGeVector3d(20, 0, 0), &copies) == 0);
        CHECK(copies.size() == 2);
    }
    // The outline is copied first, so the viewport's copy is the last entity on the sheet.
    const auto copy = openEntity<OdDbViewport>(sheetEntities(further.db.get()).back());
    REQUIRE(copy);
    CHECK(copy->isNonRectClipOn());
    // The original centre (12, 11) plus (20, 0).
    CHECK(copy->centerPoint().isEqualTo(OdGePoint3d(32, 11, 0)));
    further.db->writeFile(OdString(further.written), OdDb::kDxf, OdDb::kDHL_1024);

    const QStringList lines = runEzdxf(QStringLiteral(R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
out = ["errors %d" % len(doc.audit().errors)]
images = list(doc.modelspace().query("IMAGE"))
definition = doc.entitydb[images[0].dxf.image_def_handle]
reactors = [i.dxf.image_def_reactor_handle for i in images]
out.append("IMAGE %d %s %s %s %s" % (len(images), images[1].dxf.image_def_handle == images[0].dxf.image_def_handle,
           reactors[0] != reactors[1], all(r in definition.get_reactors() for r in reactors),
           (images[1].dxf.insert - images[0].dxf.insert).isclose((0, 10, 0))))
sheet = doc.layout("Layout1")
vps = [e for e in sheet.query("VIEWPORT") if e.dxf.id != 1]
clip = doc.entitydb[vps[-1].dxf.clipping_boundary_handle]
polylines = list(sheet.query("LWPOLYLINE"))
ids = [e.dxf.id for e in sheet.query("VIEWPORT")]
out.append("VIEWPORT %d %s %s %s" % (len(vps), clip is polylines[-1], len(polylines), len(ids) == len(set(ids))))
print("\n".join(out))
)"),
                                       {further.written});
    INFO(lines.join(QLatin1Char('|')).toStdString());
    // Two images name one definition through two different reactors, both listed by the
    // definition, and lie 10 apart. On the sheet there are two original viewports and one copy,
    // and the copy's boundary is the second of the two outlines, not the original one.
    CHECK(lines == QStringList{"errors 0", "IMAGE 2 True True True True", "VIEWPORT 3 True 2 True"});
}

// The overrides are extended data that name records by handle, and a handle means something only
// within its own drawing. The same script reads the source and each result, so names and handles
// can be compared line by line.
TEST_CASE("dimension style overrides that name records by handle name the target's records in another drawing "
          "(copied when missing) and stay as they are within one drawing")
{
    if (withoutEzdxf())
        return;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("overrides.dxf"));
    // A dimension and a leader whose overrides name an arrow block, a text
    // style and line types; the dimension has extended data of another
    // application too.
    runEzdxf(QStringLiteral(R"(
import sys, ezdxf
doc = ezdxf.new("R2010")
doc.styles.new("NOTES", dxfattribs={"font": "DejaVuSans.ttf"})
doc.linetypes.add("DASHED2", [0.75, 0.5, -0.25], description="Dashed")
doc.linetypes.add("DOTS2", [0.2, 0.0, -0.2], description="Dots")
tick = doc.blocks.new("TICK")
tick.add_line((-0.5, -0.5), (0.5, 0.5))
msp = doc.modelspace()
doc.appids.new("SURVEY")
dim = msp.add_linear_dim(base=(0, 3), p1=(0, 0), p2=(4, 0), override={"dimblk": "TICK", "dimtxsty": "NOTES",
    "dimltype": "DASHED2", "dimltex1": "DOTS2"})
dim.render()
dim.dimension.set_xdata("SURVEY", [(1000, "checked")])
msp.add_leader([(0, 0), (2, 2)], override={"dimldrblk": "TICK", "dimtxsty": "NOTES"})
doc.saveas(sys.argv[1])
)"),
             {source});
    // Per entity the overrides' records by name, then (marked #) the
    // handles the overrides hold.
    const QString reader = QStringLiteral(R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
out = ["errors %d" % len(doc.audit().errors)]
for e in doc.modelspace().query("DIMENSION LEADER"):
    found = e.get_acad_dstyle(doc.dimstyles.get(e.dxf.dimstyle))
    tags = e.get_xdata_list("ACAD", "DSTYLE")
    handles = [tags[i + 1].value for i in range(0, len(tags) - 1, 2) if tags[i + 1].code == 1005]
    out.append("%s %s" % (e.dxftype(), " ".join("%s=%s" % (k, found[k]) for k in sorted(found)
               if k.startswith(("dimblk", "dimldrblk", "dimtxsty", "dimlt")))))
    out.append("# " + " ".join(handles))
out.append("SURVEY %s %s" % ("SURVEY" in doc.appids, [t.value for e in doc.modelspace() if e.has_xdata("SURVEY") for t in e.get_xdata("SURVEY")]))
print("\n".join(out))
)");
    const QStringList original = runEzdxf(reader, {source});
    // One line for the audit, two for the dimension, two for the leader and one for the SURVEY
    // data. Required here because the lines below are taken by index.
    REQUIRE(original.size() == 6);
    CHECK(original[5] == "SURVEY True ['checked']");
    CHECK(original[1] == "DIMENSION dimblk=TICK dimltex1=DOTS2 dimltype=DASHED2 dimtxsty=NOTES");
    CHECK(original[3] == "LEADER dimldrblk=TICK dimtxsty=NOTES");
    OdStaticRxObject<OdDbHostAppServices> services;
    const OdDbDatabasePtr from = services.readFile(OdString(source));
    REQUIRE(from);
    const OdArray<OdDbObjectId> ids = CopyWorld::entities(from.get());
    REQUIRE(ids.size() == 2);
    struct Row
    {
        bool otherDrawing;
        bool targetHasStyle; // the target has a NOTES style of its own
    };
    // A target without NOTES needs the style copied, one with NOTES has to be given its own
    // record's handle, and in the third run target and source are the same drawing. That run comes
    // last, as it adds entities to the drawing the others copy from.
    for (const Row row : {Row{true, false}, Row{true, true}, Row{false, false}}) {
        CAPTURE(row.otherDrawing);
        CAPTURE(row.targetHasStyle);
        // Within one drawing this is the same database under a second name, so the copies land
        // beside their originals.
        const OdDbDatabasePtr to = row.otherDrawing ? services.createDatabase(true, OdDb::kMetric) : from;
        if (row.targetHasStyle) {
            OdSmartPtr<OdDbTextStyleTableRecord> style = OdRxObjectImpl<OdDbTextStyleTableRecord>::createObject();
            style->setName(OdString("NOTES"));
            const OdDbObjectPtr styles = to->getTextStyleTableId().openObject(OdDb::kForWrite);
            OdDbSymbolTable::cast(styles.get())->add(style.get());
        }
        {
            const auto space = blockForWrite(to->getModelSpaceId());
            CHECK(odDbCopyEntities(ids, space.get(), OdGeVector3d(10, 0, 0)) == 0);
        }
        const QString written = dir.filePath(QStringLiteral("copied.dxf"));
        to->writeFile(OdString(written), OdDb::kDxf, OdDb::kDHL_1024);
        const QStringList lines = runEzdxf(reader, {written});
        INFO(lines.join(QLatin1Char('|')).toStdString());
        // Within one drawing the originals are reported too: 1 + 4 x 2 + 1 = 10 lines, against 1 +
        // 2 x 2 + 1 = 6 in another drawing.
        REQUIRE(lines.size() == (row.otherDrawing ? 6 : 10));
        CHECK(lines[0] == "errors 0");
        // Another application's extended data comes with its application.
        CHECK(lines.last() == (row.otherDrawing ? "SURVEY True ['checked']" : "SURVEY True ['checked', 'checked']"));
        const QStringList copies = lines.mid(lines.size() - 5, 4);
        // The overrides name the same records by name; within one drawing
        // by the same handles too.
        CHECK(copies[0] == original[1]);
        CHECK(copies[2] == original[3]);
        // Both sides are truth values: the handles must be equal within one drawing and must
        // differ in another. Equal handles there would mean that the source's were carried over as
        // they stood, naming whatever the target has under those numbers.
        CHECK((copies[1] == original[2]) == !row.otherDrawing);
        CHECK((copies[3] == original[4]) == !row.otherDrawing);
    }
}

// Three files are made from one source, and each frame is compared with the source's group by
// group. The first two must show no difference at all, the third only the moved corners.
TEST_CASE("an OLE frame of another program keeps its groups and its 5,000 bytes through a save; a move changes only "
          "its corners, and a copy into another drawing keeps its data")
{
    using namespace copy_entity_cases;
    if (withoutEzdxf())
        return;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("ole.dxf"));
    // The byte pattern steps by 7 modulo 256, which runs through all 256 values, among them zero
    // and line breaks. The data are stored in pieces of 127 bytes: 5000 = 39 x 127 + 47, so there
    // are 40 groups with a shorter last one. The group comparison below therefore also notices if
    // a save divides the data differently.
    runEzdxf(QStringLiteral(R"PY(
import sys, ezdxf
from ezdxf.lldxf.tags import Tags
from ezdxf.lldxf.types import DXFTag, DXFVertex, DXFBinaryTag
doc = ezdxf.new("R2010")
msp = doc.modelspace()
msp.add_line((0, 0), (10, 0))
data = bytes((i * 7 + 3) % 256 for i in range(5000))
tags = [DXFTag(100, "AcDbOle2Frame"), DXFTag(70, 2), DXFTag(3, "Paintbrush Picture"), DXFVertex(10, (1, 4, 0)),
        DXFVertex(11, (3, 2, 0)), DXFTag(71, 2), DXFTag(72, 0), DXFTag(90, len(data))]
tags += [DXFBinaryTag(310, data[i:i + 127]) for i in range(0, len(data), 127)]
ole = msp.new_entity("OLE2FRAME", {})
ole.acdb_ole2frame = Tags(tags + [DXFTag(1, "OLE")])
doc.saveas(sys.argv[1])
)PY"),
             {source});
    OdStaticRxObject<OdDbHostAppServices> services;
    const OdDbDatabasePtr db = services.readFile(OdString(source));
    REQUIRE(db);
    const OdArray<OdDbObjectId> ids = CopyWorld::entities(db.get());
    REQUIRE(ids.size() == 2);
    // The object is released when the function returns, so each move is finished before the
    // drawing is written.
    const auto move = [](const OdDbObjectId& id, const OdGeVector3d& by) {
        const OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
        REQUIRE(OdDbEntity::cast(object.get())->transformBy(OdGeMatrix3d::translation(by)) == eOk);
    };
    // Another entity moved, then saved.
    move(ids[0], OdGeVector3d(5, 0, 0));
    const QString saved = dir.filePath(QStringLiteral("saved.dxf"));
    // Written before the frame is moved, since this file and the next have to show the source's
    // corners.
    db->writeFile(OdString(saved), OdDb::kDxf, OdDb::kDHL_CURRENT);
    // Copied into another drawing.
    const OdDbDatabasePtr other = services.createDatabase(true, OdDb::kMetric);
    {
        const auto space = blockForWrite(other->getModelSpaceId());
        // With a zero offset the copied frame can be compared with the source in its corners too.
        CHECK(odDbCopyEntities(OdArray<OdDbObjectId>{ids[1]}, space.get(), OdGeVector3d()) == 0);
    }
    const QString copied = dir.filePath(QStringLiteral("copied.dxf"));
    other->writeFile(OdString(copied), OdDb::kDxf, OdDb::kDHL_CURRENT);
    // The frame itself moved.
    move(ids[1], OdGeVector3d(10, 20, 0));
    const QString moved = dir.filePath(QStringLiteral("moved.dxf"));
    db->writeFile(OdString(moved), OdDb::kDxf, OdDb::kDHL_CURRENT);

    // Each: audit errors, the frame's groups that differ from the source's,
    // whether its data is the source's byte for byte, its length, corners.
    const QStringList lines = runEzdxf(QStringLiteral(R"PY(
import sys, ezdxf
def frame(path):
    doc = ezdxf.readfile(path)
    return doc, next(e for e in doc.modelspace() if e.dxftype() == "OLE2FRAME")
def tags(e):
    return [(t.code, tuple(t.value) if t.code in (10, 11) else t.value) for t in e.acdb_ole2frame]
def point(v):
    return "(%g,%g,%g)" % tuple(v)
_, src = frame(sys.argv[1])
out = []
for path in sys.argv[2:]:
    doc, f = frame(path)
    a, b = tags(src), tags(f)
    diff = sorted({x[0] for x, y in zip(a, b) if x != y}) if len(a) == len(b) else "lengths %d %d" % (len(a), len(b))
    corners = [t.value for t in f.acdb_ole2frame if t.code in (10, 11)]
    out.append("%d %s %s %d %s" % (len(doc.audit().errors), diff, f.binary_data() == src.binary_data(),
                                   len(f.binary_data()), "".join(point(c) for c in corners)))
print("\n".join(out))
)PY"),
                                       {source, saved, copied, moved});
    // Each line gives the audit errors, the codes of the groups that differ, whether the data are
    // equal, their length and the corners. In the third, (1, 4) and (3, 2) plus (10, 20) give (11,
    // 24) and (13, 22), and only the corner groups 10 and 11 are listed as changed. Had a group
    // been lost or added, the list of codes would be replaced by the two lengths.
    CHECK(lines == QStringList{"0 [] True 5000 (1,4,0)(3,2,0)", "0 [] True 5000 (1,4,0)(3,2,0)",
                               "0 [10, 11] True 5000 (11,24,0)(13,22,0)"});
}
