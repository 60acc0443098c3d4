// Reading and writing drawings as ASCII DXF.
#include "OdDbGroup.h"
#include "OdDbDictionary.h"
#include "OdDxfCodec.h"
#include "OdDbHostAppServices2.h"
#include "OdTestUndoMemory.h"
#include "OdaKit.h"
#include "OdaDxfText.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <doctest/doctest.h>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {
// Feeds DXF text to the kit's reader, writes drawings with its writer and holds the two against
// each other: typed values, kept groups, bytes of the written file and the result of a second
// read. DxfFiles carries a test's folder and host services; put makes an input file, read or data
// turns one into a database, and save writes a database and answers the bytes. From there dxfAt
// fetches single objects by handle, while dxfObjects and the helpers on it take the written bytes
// apart into groups. Inputs are fixture files or text built by dxfGroups from "code|value" lines,
// so a test can also break a file at a known line.
const QString kDxfData = QStringLiteral(KR_DXF_TEST_DATA);
// DXF files give rotations in degrees and the model answers in radians, so the expected angles are
// written as parts of pi and compared with a small tolerance.
constexpr double kDxfPi = 3.14159265358979323846;

// A temporary folder, host services and the files of a test.
struct DxfFiles
{
    // The folder and its contents are deleted with this object, so a path taken from it is of no
    // use after the test.
    QTemporaryDir dir;
    OdStaticRxObject<OdDbHostAppServices> services;

    QString path(const QString& name) const { return dir.filePath(name); }
    // WriteOnly truncates an existing file, so a loop can put each of its cases under one name.
    // The full path comes back, ready for read; the file is closed when the local QFile goes.
    QString put(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // A failed read leaves as a thrown OdError. Nothing is caught here, because dxfReadError
    // depends on getting that error.
    OdDbDatabasePtr read(const QString& file) { return services.readFile(OdString(file)); }
    OdDbDatabasePtr data(const char* name) { return read(kDxfData + QLatin1Char('/') + QLatin1String(name)); }
    // Writes the drawing and answers the file's bytes.
    QByteArray save(OdDbDatabase* db, const QString& name, OdDb::DwgVersion version = OdDb::kDHL_1032)
    {
        // The file stays in the folder after its bytes are returned, so a test can read the same
        // name again through path. The bytes are taken raw, which lets tests compare two writes
        // exactly.
        db->writeFile(OdString(path(name)), OdDb::kDxf, version);
        QFile file(path(name));
        REQUIRE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
};

// Null stands for two cases, a handle that does not open and an object of another class, so tests
// put a REQUIRE where they need to tell a failure from a crash. The object is opened for write,
// and callers change it through the returned pointer; it stays open until that pointer is
// released.
template <class T>
OdSmartPtr<T> dxfAt(OdDbDatabase* db, OdUInt64 handle)
{
    OdDbObjectPtr object;
    if (db->getOdDbObjectId(OdDbHandle(handle)).openObject(object, OdDb::kForWrite) != eOk)
        return OdSmartPtr<T>();
    return OdSmartPtr<T>(dynamic_cast<T*>(object.get()));
}

// A small 2000 or 2018 drawing: header lines, layer records, entities.
QByteArray dxfDrawing(const char* version, const QByteArray& layers, const QByteArray& entities)
{
    // dxfGroups ends its text with a line break. chopped(1) takes that off after "1|" so that the
    // version lands on the value line of group 1, and the added '\n' closes the line. The layer
    // table has handle 2, which the layer records passed in name as their owner.
    return dxfGroups("0|SECTION\n2|HEADER\n9|$ACADVER") + dxfGroups("1|") .chopped(1) + version + '\n'
           + dxfGroups("9|$DWGCODEPAGE\n3|ANSI_1252\n0|ENDSEC\n0|SECTION\n2|TABLES\n0|TABLE\n2|LAYER\n5|2\n330|0\n"
                       "100|AcDbSymbolTable\n70|1")
           + layers + dxfGroups("0|ENDTAB\n0|ENDSEC\n0|SECTION\n2|ENTITIES") + entities
           + dxfGroups("0|ENDSEC\n0|EOF");
}

// The groups of a written file, one list for each object ("0 TYPE" to
// the next group 0), as (code, value) pairs.
std::vector<std::vector<std::pair<int, QByteArray>>> dxfObjects(const QByteArray& file)
{
    // The text "  0", "LINE", "  5", "2A" becomes one object with the pairs (0, LINE) and (5, 2A).
    // SECTION, TABLE and ENDSEC start with group 0 too and so become objects of their own; header
    // variables end up in the object of their SECTION.
    std::vector<std::vector<std::pair<int, QByteArray>>> objects;
    const QList<QByteArray> lines = file.split('\n');
    // A group is a line with the code and a line with the value, hence the step of 2. The bound i
    // + 1 leaves out the empty piece that split gives after the final line break.
    for (int i = 0; i + 1 < lines.size(); i += 2) {
        // The code is trimmed because the file pads it to three places. The value is kept as it
        // stands, so callers that may meet a carriage return or blanks trim it themselves.
        const int code = lines[i].trimmed().toInt();
        if (code == 0)
            objects.emplace_back();
        // Groups in front of the first group 0 belong to no object and are dropped.
        if (!objects.empty())
            objects.back().emplace_back(code, lines[i + 1]);
    }
    return objects;
}

// The groups of the object with that type and handle in a written file.
std::vector<std::pair<int, QByteArray>> dxfObjectIn(const QByteArray& file, const char* type, const char* handle)
{
    // Relies on the handle being the group right after the type. Its code is not looked at, so a
    // dimension style, whose handle stands in group 105 and not in 5, is found the same way.
    // Values are compared untrimmed, and an object that is not there gives an empty list.
    for (const auto& object : dxfObjects(file))
        if (object.size() > 1 && object[0].second == type && object[1].second == handle)
            return object;
    return {};
}

int dxfCount(const std::vector<std::pair<int, QByteArray>>& groups, int code)
{
    return int(std::count_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == code; }));
}

// Runs a read that has to fail and hands back its error for closer checks. A read that succeeds
// ends the test at FAIL, which throws, so the return after it serves the compiler alone.
OdError dxfReadError(DxfFiles& files, const QString& file)
{
    try {
        files.read(file);
    } catch (const OdError& e) {
        return e;
    }
    FAIL("the read must fail: " << file.toStdString());
    return OdError(eOk);
}

} // namespace

// The fixture mixes objects of unknown types with known ones that carry extra data. The test first
// checks what the typed getters make of them, then takes the kept groups as text and looks for
// exactly that text in the written file and in a second read.
TEST_CASE("types, extended data and extension dictionaries the kit has no class for come back byte for byte")
{
    DxfFiles files;
    OdDbDatabasePtr db = files.data("kept_2018.dxf");

    auto shape = dxfAt<OdDbUnknownEntity>(db.get(), 0x41);
    REQUIRE(shape);
    CHECK(shape->dxfName() == "KRSHAPE");
    CHECK(shape->layer() == "0");
    CHECK(shape->colorIndex() == 3);
    CHECK(shape->ownerId() == db->getModelSpaceId());
    auto data = dxfAt<OdDbUnknownObject>(db.get(), 0x60);
    REQUIRE(data);
    CHECK(data->dxfName() == "KRDATA");
    auto line = dxfAt<OdDbLine>(db.get(), 0x40);
    REQUIRE(line);
    CHECK(line->endPoint() == OdGePoint3d(4.0, 6.0, 0.0));
    auto layer = dxfAt<OdDbLayerTableRecord>(db.get(), 0x11);
    REQUIRE(layer);
    CHECK(layer->getName() == "WALLS");
    CHECK(layer->isLocked());
    CHECK(layer->isOff());
    CHECK(layer->colorIndex() == 3);
    CHECK(layer->lineWeight() == 25);
    // The dictionary's id is answered as a typed value, while the groups it came from are kept as
    // text as well; layerApp below is that text, with the same handle 50.
    CHECK(layer->extensionDictionary() == db->getOdDbObjectId(OdDbHandle(0x50)));
    REQUIRE(dxfAt<OdDbXrecord>(db.get(), 0x51));
    CHECK(dxfAt<OdDbXrecord>(db.get(), 0x51)->dxfName() == "XRECORD");
    CHECK(db->headerVar(OdString("KRTESTVAR"))->getString() == "kept as it is");
    CHECK(db->dxfClassDefinitions().toDxfText().contains("KrDbShape"));

    // The extended data as typed buffers, from its groups.
    OdResBufPtr x = line->xData(OdString("KRTEST"));
    // Twelve groups make ten buffers, because 1010, 1020 and 1030 are the coordinates of one point
    // and join in a single buffer of type 1010. Reading by position below follows the buffers: the
    // third is the note, the fourth the real, the fifth the point.
    QStringList seen;
    for (const OdResBuf* rb = x.get(); rb; rb = rb->next().get())
        seen << QString::number(rb->restype());
    CHECK(seen.join(' ') == "1001 1002 1000 1040 1010 1070 1071 1005 1004 1002");
    CHECK(x->next()->next()->getString() == "a note");
    CHECK(x->next()->next()->next()->getDouble() == 3.25);
    CHECK(x->next()->next()->next()->next()->getPoint3d() == OdGePoint3d(1.0, 2.0, 3.0));
    // An application the line has no data for gives null, not an empty chain.
    CHECK(line->xData(OdString("OTHER")).isNull());

    const QByteArray shapeGroups = shape->dxfGroups().toDxfText();
    const QByteArray dataGroups = data->dxfGroups().toDxfText();
    const QByteArray lineXData = line->dxfKept()->xdata.toDxfText();
    const QByteArray layerApp = layer->dxfKept()->appData.toDxfText();
    // The kept text holds the file's own spelling of numbers: 3.250 keeps its last zero here,
    // although the typed buffer above answers 3.25. A writer that formatted the parsed value again
    // would fail this check.
    CHECK(lineXData
          == dxfGroups("1001|KRTEST\n1002|{\n1000|a note\n1040|3.250\n1010|1.0\n1020|2.0\n1030|3.0\n1070|7\n"
                       "1071|70000\n1005|40\n1004|0A0B0C\n1002|}"));
    CHECK(layerApp == dxfGroups("102|{ACAD_XDICTIONARY\n360|50\n102|}"));
    // The kept groups begin with the handle, the reactors and the owner, so the order of the
    // file's groups is part of what is compared. The type name in group 0 is not among them.
    CHECK(shapeGroups.startsWith(dxfGroups("5|41\n102|{ACAD_REACTORS\n330|60\n102|}\n330|1F")));
    CHECK(dataGroups == dxfGroups("5|60\n330|C\n100|KrDbData\n70|3\n1|first\n1|second\n340|41"));

    // Written and read again: the same groups, and the file holds them as they were.
    const QByteArray written = files.save(db.get(), QStringLiteral("kept.dxf"));
    // Because the kept groups leave out the type name, it is put in front here. The match then
    // shows that the type and its groups stand together without anything written between them.
    CHECK(written.contains("  0\nKRSHAPE\n" + shapeGroups));
    CHECK(written.contains("  0\nKRDATA\n" + dataGroups));
    CHECK(written.contains(lineXData));
    // Fixes the place of the application groups: after the handle 11 and before the owner 1. Found
    // elsewhere in the record, the same bytes would not match.
    CHECK(written.contains("LAYER\n  5\n11\n" + layerApp + "330\n1\n"));
    CHECK(written.contains("$KRTESTVAR\n  1\nkept as it is\n"));
    OdDbDatabasePtr again = files.read(files.path(QStringLiteral("kept.dxf")));
    CHECK(dxfAt<OdDbUnknownEntity>(again.get(), 0x41)->dxfGroups().toDxfText() == shapeGroups);
    CHECK(dxfAt<OdDbUnknownObject>(again.get(), 0x60)->dxfGroups().toDxfText() == dataGroups);
    CHECK(dxfAt<OdDbLine>(again.get(), 0x40)->dxfKept()->xdata.toDxfText() == lineXData);
    CHECK(dxfAt<OdDbLayerTableRecord>(again.get(), 0x11)->dxfKept()->appData.toDxfText() == layerApp);
    // Writing what was read from the kit's own file changes nothing.
    CHECK(files.save(again.get(), QStringLiteral("kept2.dxf")) == written);
}

TEST_CASE("text comes in the code page of older files and in UTF-8 from 2007, and goes out so")
{
    DxfFiles files;
    // 2000, code page 1252: "Länge" as its byte, escapes for what 1252 lacks.
    const QByteArray layer = dxfGroups("0|LAYER\n5|10\n330|2\n100|AcDbSymbolTableRecord\n100|AcDbLayerTableRecord\n"
                                       "2|L\xE4nge\n70|0\n62|7\n6|Continuous");
    // The text holds three cases at once: byte B2, which code page 1252 has as a superscript two;
    // an escape with four hex digits, to be read as a Greek delta; and "\U+zz", which has no hex
    // digits and must stay plain text.
    const QByteArray text = dxfGroups("0|TEXT\n5|20\n100|AcDbEntity\n8|L\xE4nge\n100|AcDbText\n10|0.0\n20|0.0\n30|0.0\n"
                                      "40|1.0\n1|x\xB2 \\U+0394 \\U+zz\n100|AcDbText");
    OdDbDatabasePtr db = files.read(files.put(QStringLiteral("cp1252.dxf"), dxfDrawing("AC1015", layer, text)));
    CHECK(db->originalFileVersion() == OdDb::kDHL_1015);
    CHECK(dxfAt<OdDbLayerTableRecord>(db.get(), 0x10)->getName() == QStringLiteral("Länge"));
    auto t = dxfAt<OdDbText>(db.get(), 0x20);
    CHECK(t->layer() == QStringLiteral("Länge"));
    CHECK(t->textString() == QStringLiteral("x² Δ \\U+zz"));

    const QByteArray as2000 = files.save(db.get(), QStringLiteral("out2000.dxf"), OdDb::kDHL_1015);
    CHECK(as2000.contains("\n  2\nL\xE4nge\n"));
    // Each character goes back the way it came: B2 as a byte of the page, the delta as an escape
    // because 1252 lacks it, and "\U+zz" untouched. Escaping its backslash or decoding it would
    // both break this line.
    CHECK(as2000.contains("\n  1\nx\xB2 \\U+0394 \\U+zz\n"));
    const QByteArray as2018 = files.save(db.get(), QStringLiteral("out2018.dxf"));
    CHECK(as2018.contains("\n  2\n" + QStringLiteral("Länge").toUtf8() + "\n"));
    CHECK(as2018.contains("\n  1\n" + QStringLiteral("x² Δ \\U+zz").toUtf8() + "\n"));
    // The version is a matter of the file written, not of the drawing's origin: the database was
    // read from a 2000 file, and its 2018 copy reads as 2018.
    CHECK(files.read(files.path(QStringLiteral("out2018.dxf")))->originalFileVersion() == OdDb::kDHL_1032);

    // 2018 in UTF-8: kept; saved as 2000, escapes.
    const QByteArray cjk = dxfGroups("0|TEXT\n5|20\n100|AcDbEntity\n8|0\n100|AcDbText\n10|0.0\n20|0.0\n30|0.0\n40|1.0\n1|")
                               .chopped(1)
                           + QStringLiteral("長さ").toUtf8() + '\n';
    OdDbDatabasePtr utf8 = files.read(files.put(QStringLiteral("utf8.dxf"), dxfDrawing("AC1032", QByteArray(), cjk)));
    CHECK(dxfAt<OdDbText>(utf8.get(), 0x20)->textString() == QStringLiteral("長さ"));
    CHECK(files.save(utf8.get(), QStringLiteral("utf8out.dxf")).contains(QStringLiteral("\n長さ\n").toUtf8()));
    // The two characters are U+9577 and U+3055. The drawing names code page 1252, which has
    // neither, so the 2000 file takes escapes where the 2018 file above holds UTF-8.
    CHECK(files.save(utf8.get(), QStringLiteral("utf8as2000.dxf"), OdDb::kDHL_1015).contains("\n\\U+9577\\U+3055\n"));

    // Another code page.
    QByteArray cyrillic = dxfDrawing("AC1015", QByteArray(), text);
    // Changes the page's name and two bytes of the same drawing. C4 E0 are the Cyrillic letters
    // expected below under 1251; under 1252 they would be accented Latin letters, so the result
    // shows that the header's page was used.
    cyrillic.replace("ANSI_1252", "ANSI_1251");
    cyrillic.replace("x\xB2", "\xC4\xE0");
    OdDbDatabasePtr cp1251 = files.read(files.put(QStringLiteral("cp1251.dxf"), cyrillic));
    CHECK(dxfAt<OdDbText>(cp1251.get(), 0x20)->textString().startsWith(QStringLiteral("Да ")));
}

// doctest runs the case from its top again for each SUBCASE, so each one gets a database freshly
// read from the fixture. The setters called in the first subcase therefore cannot reach the
// others.
TEST_CASE("a drawing's typed model: header, tables, dictionaries, layouts, blocks and the basic entities")
{
    DxfFiles files;
    OdDbDatabasePtr db = files.data("model_2018.dxf");
    OdDbDatabase* d = db.get();

    SUBCASE("header values and tables")
    {
        CHECK(d->getINSUNITS() == 6);
        CHECK(d->getMEASUREMENT() == OdDb::kMetric);
        CHECK(d->getLTSCALE() == 2.5);
        // The file names the current layer as text; the getter answers the id of its record. The
        // setter below goes the other way, from an id to the name "0" in the header variable.
        CHECK(d->getCLAYER() == d->getOdDbObjectId(OdDbHandle(0x11)));
        CHECK(d->getTEXTSTYLE() == d->getOdDbObjectId(OdDbHandle(0x15)));
        CHECK(d->getCECOLOR().colorIndex() == 5);
        CHECK(!d->getCELTYPE().isNull()); // "ByLayer", which every drawing gets
        CHECK(d->headerVar(OdString("LIMMAX"))->getPoint2d() == OdGePoint2d(420.0, 297.0));
        // Looks at the type held by the variant itself, so a 2D point that had been stored as a 3D
        // one with z 0 would be noticed. EXTMIN, next, is given with three coordinates and read as
        // a 3D point.
        CHECK(std::holds_alternative<OdGePoint2d>(d->headerVar(OdString("LIMMAX"))->value()));
        CHECK(d->headerVar(OdString("EXTMIN"))->getPoint3d() == OdGePoint3d(-1.0, -2.0, 0.0));
        auto layers = dxfAt<OdDbSymbolTable>(d, 0x1);
        // The record is named WALLS in the file and asked for in small letters: the lookup does
        // not tell case apart.
        CHECK(layers->getAt(OdString("walls")) == d->getOdDbObjectId(OdDbHandle(0x11)));
        CHECK(d->getLayerTableId() == layers->objectId());
        d->setLTSCALE(4.0);
        CHECK(d->getLTSCALE() == 4.0);
        d->setCLAYER(d->getOdDbObjectId(OdDbHandle(0x10)));
        CHECK(d->headerVar(OdString("CLAYER"))->getString() == "0");
    }
    SUBCASE("dictionaries and layouts with their viewports")
    {
        CHECK(d->getNamedObjectsDictionaryId().getHandle() == 0xCu);
        CHECK(d->getLayoutDictionaryId().getHandle() == 0x1Au);
        CHECK(d->getTableStyleDictionaryId().getHandle() == 0x61u);
        CHECK(d->getCTABLESTYLE().getHandle() == 0x62u);
        auto layout = dxfAt<OdDbLayout>(d, 0x23);
        CHECK(layout->getLayoutName() == "Layout1");
        CHECK(layout->getTabOrder() == 1);
        // The link between a layout and its block is checked from both ends: here from layout to
        // paper space, and below from block 20 back to the layout. Reading one side right does not
        // prove the other.
        CHECK(layout->getBlockTableRecordId() == d->getPaperSpaceId());
        CHECK(!layout->isModelLayout());
        CHECK(dxfAt<OdDbLayout>(d, 0x22)->isModelLayout());
        REQUIRE(layout->getViewportArray().size() == 1);
        auto viewport = dxfAt<OdDbViewport>(d, 0x43);
        CHECK(layout->getViewportArray()[0] == viewport->objectId());
        CHECK(viewport->centerPoint() == OdGePoint3d(148.5, 105.0, 0.0));
        CHECK(viewport->width() == 297.0);
        CHECK(viewport->number() == 1);
        CHECK(viewport->viewHeight() == 210.0);
        CHECK(viewport->isInPaperSpaceFlag());
        CHECK(dxfAt<OdDbBlockTableRecord>(d, 0x20)->getLayoutId() == layout->objectId());
    }
    SUBCASE("blocks, references and attributes")
    {
        auto door = dxfAt<OdDbBlockTableRecord>(d, 0x28);
        CHECK(door->getName() == "DOOR");
        CHECK(door->entityIds().size() == 2);
        // Flag 2 is the DXF mark for a block with attribute definitions, which this one has in the
        // definition 2C.
        CHECK(dxfAt<OdDbBlockBegin>(d, 0x29)->blockFlags() == 2);
        CHECK(door->blockEndId().getHandle() == 0x2Au);
        CHECK(dxfAt<OdDbAttributeDefinition>(d, 0x2C)->tag() == "TAG");
        CHECK(dxfAt<OdDbAttributeDefinition>(d, 0x2C)->prompt() == "Number");
        auto insert = dxfAt<OdDbBlockReference>(d, 0x38);
        CHECK(insert->blockName() == "DOOR");
        CHECK(insert->blockTableRecord() == door->objectId());
        CHECK(insert->scaleFactors() == OdGeVector3d(2.0, 2.0, 1.0));
        // The expected value comes from 90 degrees in the file, turned into radians, so it is
        // compared within 1e-12 and not for equality.
        CHECK(std::abs(insert->rotation() - kDxfPi / 2) < 1e-12);
        REQUIRE(insert->attributeIds().size() == 1);
        auto attribute = dxfAt<OdDbAttribute>(d, 0x39);
        CHECK(attribute->tag() == "TAG");
        CHECK(attribute->textString() == "D-01");
        // The reference owns its attribute, not the space that holds the reference. This decides
        // which handles show up in the list at the end of this subcase.
        CHECK(attribute->ownerId() == insert->objectId());
        CHECK(insert->sequenceEndId().getHandle() == 0x3Au);
        // Model space lists its own entities only.
        QStringList handles;
        // The expected list steps from 38 to 3B because the attribute 39 and the sequence end 3A
        // belong to the reference. After the polyline 3C it goes on with 42, since vertices such
        // as 3E belong to the polyline.
        auto model = dxfAt<OdDbBlockTableRecord>(d, 0x1F);
        for (const OdDbObjectId& id : model->entityIds())
            handles << id.getHandle().ascii();
        CHECK(handles.join(' ') == "30 31 32 33 34 35 36 37 38 3B 3C 42");
    }
    SUBCASE("entities and their common properties")
    {
        auto circle = dxfAt<OdDbCircle>(d, 0x30);
        CHECK(circle->layer() == "WALLS");
        CHECK(circle->layerId().getHandle() == 0x11u);
        CHECK(circle->colorIndex() == 1);
        CHECK(circle->lineWeight() == 35);
        CHECK(circle->radius() == 25.0);
        CHECK(circle->linetype() == "ByLayer");
        auto arc = dxfAt<OdDbArc>(d, 0x31);
        CHECK(arc->color() == OdCmEntityColor(255, 0, 255));
        CHECK(arc->transparency().method() == OdCmTransparency::kByAlpha);
        CHECK(arc->transparency().alpha() == 127);
        CHECK(std::abs(arc->endAngle() - kDxfPi / 2) < 1e-12);
        CHECK(std::abs(dxfAt<OdDbText>(d, 0x32)->rotation() - kDxfPi / 6) < 1e-12);
        auto mtext = dxfAt<OdDbMText>(d, 0x33);
        // Long text comes in pieces of 250 characters followed by the rest. The rest here is "\P"
        // and twelve letters and blanks, 14 characters, so the sum shows that the pieces were
        // joined with nothing lost or put between them.
        CHECK(mtext->contents().size() == 250 + 14);
        CHECK(mtext->contents().endsWith("\\Pand the rest"));
        CHECK(mtext->width() == 100.0);
        auto pline = dxfAt<OdDbPolyline>(d, 0x34);
        REQUIRE(pline->numVerts() == 3);
        CHECK(pline->isClosed());
        CHECK(pline->getBulgeAt(0) == 0.5);
        CHECK(pline->vertices()[2].endWidth == 2.0);
        CHECK(dxfAt<OdDbEllipse>(d, 0x35)->radiusRatio() == 0.5);
        auto spline = dxfAt<OdDbSplineImpl>(d, 0x36);
        CHECK(spline->controlPoints().size() == 4);
        CHECK(spline->degree() == 3);
        CHECK(spline->samplePoints(4).back() == OdGePoint3d(30.0, 10.0, 0.0));
        auto hatch = dxfAt<OdDbHatch>(d, 0x37);
        CHECK(hatch->patternName() == "ANSI31");
        CHECK(!hatch->isSolidFill());
        REQUIRE(hatch->loops().size() == 2);
        CHECK(hatch->loops()[0].isPolyline());
        CHECK(hatch->loops()[0].bulges[2] == 0.25);
        REQUIRE(hatch->loops()[1].edges.size() == 2);
        CHECK(hatch->loops()[1].edges[1].type == OdDbHatch::Edge::kCircularArc);
        CHECK(hatch->patternLines().size() == 1);
        CHECK(hatch->seedPoints().size() == 1);
        auto dimension = dxfAt<OdDbDimension>(d, 0x3B);
        CHECK(dimension->blockName() == "*D1");
        // A dimension's points are asked for by their group code, so 14 stands for the point the
        // file gives in groups 14, 24 and 34.
        CHECK(dimension->point(14) == OdGePoint3d(100.0, 0.0, 0.0));
        // A rotated dimension carries two markers after the common dimension part,
        // AcDbAlignedDimension and AcDbRotatedDimension. The writing subcase below looks for both
        // in the file.
        CHECK(dimension->kindMarkers().size() == 2);
        auto poly3d = dxfAt<OdDb2dPolyline>(d, 0x3C);
        CHECK(poly3d->is3d());
        REQUIRE(poly3d->vertexIds().size() == 2);
        CHECK(dxfAt<OdDbVertex>(d, 0x3E)->position() == OdGePoint3d(4.0, 5.0, 6.0));
        auto proxy = dxfAt<OdDbProxyEntity>(d, 0x42);
        // Class numbers in a DXF file start at 500, so this proxy refers to the first class
        // definition. The database is passed to the two calls below because the names are kept in
        // its class definitions and not in the entity.
        CHECK(proxy->applicationClassId() == 500);
        CHECK(proxy->originalDxfName(d) == "KRWIDGET");
        CHECK(proxy->originalClassName(d) == "KrDbWidget");
        CHECK(dxfAt<OdDbUnknownObject>(d, 0x62)->dxfName() == "TABLESTYLE");
    }
    SUBCASE("what the kit writes it reads back the same")
    {
        const QByteArray first = files.save(d, QStringLiteral("a.dxf"));
        OdDbDatabasePtr again = files.read(files.path(QStringLiteral("a.dxf")));
        // Equal bytes after a second pass cover what single checks would miss: order of objects,
        // handles, number format and header values all have to be stable.
        CHECK(files.save(again.get(), QStringLiteral("b.dxf")) == first);
        CHECK(dxfAt<OdDbMText>(again.get(), 0x33)->contents() == dxfAt<OdDbMText>(d, 0x33)->contents());
        // The first point has to follow the aligned marker at once; readers take a dimension's
        // groups by the marker they stand under.
        CHECK(first.contains("100\nAcDbAlignedDimension\n 13\n0.0\n"));
        CHECK(first.contains("100\nAcDbRotatedDimension\n"));
    }
}

TEST_CASE("new objects take handles above HANDSEED, which the written file keeps current")
{
    DxfFiles files;
    OdDbDatabasePtr db = files.data("model_2018.dxf");
    const OdUInt64 seed = db->handseed();
    // The fixture's seed has to lie above its own handles, which are all the test needs to show
    // that a new object cannot meet an old one.
    CHECK(seed >= 0x200u);
    auto model = dxfAt<OdDbBlockTableRecord>(db.get(), 0x1F);
    OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6));
    line->setLayer(OdString("WALLS"));
    const OdDbObjectId id = model->appendEntity(line.get());
    // The seed is the next free handle, so the new line may take exactly that number. A smaller
    // one could already belong to an object of the file.
    CHECK(OdUInt64(id.getHandle()) >= seed);
    const QByteArray written = files.save(db.get(), QStringLiteral("new.dxf"));
    // Asks for the seed after the save and not for the value noted at the start, since the new
    // line has used up a handle by now. A stale seed in the file would let the next program hand
    // out a handle twice.
    CHECK(written.contains("$HANDSEED\n  5\n" + db->handseed().ascii().toLatin1() + "\n"));
    OdDbDatabasePtr again = files.read(files.path(QStringLiteral("new.dxf")));
    auto back = dxfAt<OdDbLine>(again.get(), id.getHandle());
    REQUIRE(back);
    CHECK(back->startPoint() == OdGePoint3d(1, 2, 3));
    CHECK(back->layer() == "WALLS");
    CHECK(again->handseed() == db->handseed());

    // A drawing made here gets what every drawing has when it is written.
    OdDbDatabasePtr fresh = files.services.createDatabase();
    files.save(fresh.get(), QStringLiteral("fresh.dxf"));
    OdDbDatabasePtr read = files.read(files.path(QStringLiteral("fresh.dxf")));
    CHECK(!read->getModelSpaceId().isNull());
    CHECK(!read->getPaperSpaceId().isNull());
    auto layouts = dxfAt<OdDbDictionary>(read.get(), read->getLayoutDictionaryId().getHandle());
    REQUIRE(layouts);
    CHECK(layouts->has(OdString("Model")));
    CHECK(layouts->has(OdString("Layout1")));
    CHECK(read->getMEASUREMENT() == OdDb::kEnglish);
}

TEST_CASE("changes are written: typed setters, common properties of kept entities, and undo of both")
{
    DxfFiles files;
    OdDbDatabasePtr db = files.data("kept_2018.dxf");
    // The controller is set and a record started before the first change, because undo can only
    // bring back what was recorded while both were in place. Both objects are changed within one
    // record, so one undo takes back the two.
    OdStaticRxObject<OdTestUndoMemory> undo;
    db->setUndoController(&undo);
    db->startUndoRecord();
    auto shape = dxfAt<OdDbUnknownEntity>(db.get(), 0x41);
    auto line = dxfAt<OdDbLine>(db.get(), 0x40);
    shape->setLayer(OdString("WALLS"));
    shape->setColorIndex(5);
    line->setStartPoint(OdGePoint3d(7, 8, 9));
    // Releasing the pointers closes both objects, which dxfAt opened for write, before the drawing
    // is saved and later undone. The checks further down fetch them anew.
    shape.release();
    line.release();

    const QByteArray written = files.save(db.get(), QStringLiteral("changed.dxf"));
    OdDbDatabasePtr again = files.read(files.path(QStringLiteral("changed.dxf")));
    auto shape2 = dxfAt<OdDbUnknownEntity>(again.get(), 0x41);
    CHECK(shape2->layer() == "WALLS");
    CHECK(shape2->colorIndex() == 5);
    // Only its common properties changed.
    CHECK(written.contains(dxfGroups("100|AcDbEntity\n8|WALLS\n62|5\n100|KrDbShape\n10|1.5")));
    CHECK(dxfAt<OdDbLine>(again.get(), 0x40)->startPoint() == OdGePoint3d(7, 8, 9));
    // The twelve groups of extended data, where the typed view of the first test has ten buffers,
    // are still there after a typed setter made the line be written from its fields.
    CHECK(dxfAt<OdDbLine>(again.get(), 0x40)->dxfKept()->xdata.size() == 12);

    REQUIRE(db->undo());
    CHECK(dxfAt<OdDbLine>(db.get(), 0x40)->startPoint() == OdGePoint3d(1, 2, 0));
    CHECK(dxfAt<OdDbUnknownEntity>(db.get(), 0x41)->layer() == "0");
    // Undo restores the start point without dropping the data kept beside the typed fields.
    CHECK(dxfAt<OdDbLine>(db.get(), 0x40)->dxfKept()->xdata.size() == 12);
    REQUIRE(db->redo());
    CHECK(dxfAt<OdDbLine>(db.get(), 0x40)->startPoint() == OdGePoint3d(7, 8, 9));
    // undo was declared after db and is destroyed before it. Taking it off here keeps the database
    // from holding a pointer to a controller that is gone.
    db->setUndoController(nullptr);
}

TEST_CASE("bad input gives the kit's error with the file and the line, and no database")
{
    DxfFiles files;
    const QByteArray head = dxfGroups("0|SECTION\n2|HEADER\n9|$ACADVER\n1|AC1032\n0|ENDSEC");
    const QByteArray entities = dxfGroups("0|SECTION\n2|ENTITIES");
    const QByteArray line = dxfGroups("0|LINE\n5|2A\n100|AcDbEntity\n8|0\n100|AcDbLine\n10|0.0\n20|0.0\n30|0.0");
    const QByteArray end = dxfGroups("0|ENDSEC\n0|EOF");
    const struct
    {
        const char* name;
        QByteArray bytes;
        OdResult code;
        // Counted from 1 in the whole file. Which line of a group is meant depends on the error:
        // an unreadable handle is expected at the code, 17, a handle too long for 64 bits at the
        // value, 18. An application group left open is named where it opened, 19, not where the
        // reader ran into the next thing.
        int line;
    } cases[] = {
        {"a 0-byte file", QByteArray(), eEndOfFile, 1},
        {"a truncated file", head + entities + line.left(line.size() - 4), eEndOfFile, 29},
        {"a missing EOF", head + entities + line + dxfGroups("0|ENDSEC"), eEndOfFile, 33},
        {"an odd number of lines", head + "  0\n", eEndOfFile, 11},
        {"a group code that is no number", head + entities + "  x\nLINE\n", eInvalidGroupCode, 15},
        {"a group code out of range", head + entities + "2000\nLINE\n", eInvalidGroupCode, 15},
        {"a real that does not parse", head + entities + dxfGroups("0|LINE\n10|1.5x") + end, eInvalidResBuf, 18},
        {"an integer that does not parse", head + entities + dxfGroups("0|LINE\n62|red") + end, eInvalidResBuf, 18},
        {"a 16-bit value out of range", head + entities + dxfGroups("0|LINE\n62|70000") + end, eInvalidResBuf, 18},
        {"a handle that is no number", head + entities + dxfGroups("0|LINE\n5|XY\n8|0") + end, eInvalidResBuf, 17},
        {"a handle that overflows", head + entities + dxfGroups("0|LINE\n5|123456789ABCDEF01") + end, eInvalidResBuf, 18},
        {"a reference that overflows", head + entities + dxfGroups("0|LINE\n330|FFFFFFFFFFFFFFFF") + end, eInvalidResBuf, 18},
        {"a section that never ends", head + entities + line + dxfGroups("0|EOF"), eBadDxfSequence, 31},
        {"a table that never ends",
         head + dxfGroups("0|SECTION\n2|TABLES\n0|TABLE\n2|LAYER\n70|0\n0|LAYER\n2|0\n0|ENDSEC\n0|EOF"), eBadDxfSequence, 25},
        {"an entity outside any section", line + end, eBadDxfSequence, 1},
        {"binary data with an odd digit", head + entities + dxfGroups("0|LINE\n310|ABC") + end, eInvalidResBuf, 18},
        {"an application group that never ends", head + entities + dxfGroups("0|LINE\n5|2A\n102|{ACAD_REACTORS\n330|1") + end,
         eBadDxfSequence, 19},
        {"a line longer than the reader's bound", head + entities + dxfGroups("0|TEXT\n1|").chopped(1)
                                                      + QByteArray(int(OdDxfTagReader::kMaxLine) + 1, 'a') + "\n" + end,
         eDxfReadAborted, 18},
        {"a last line without its end, longer than the reader's bound",
         head + entities + dxfGroups("0|TEXT\n1|").chopped(1) + QByteArray(int(OdDxfTagReader::kMaxLine) + 1, 'a'),
         eDxfReadAborted, 18},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        CAPTURE(name);
        // One name serves the whole table, each case writing over the one before. The message has
        // to contain this full path.
        const QString file = files.put(QStringLiteral("bad.dxf"), c.bytes);
        const OdError e = dxfReadError(files, file);
        CAPTURE(e.description().toStdString());
        CHECK(e.code() == c.code);
        CHECK(e.description().contains(file));
        CHECK(e.description().contains(QStringLiteral("line %1:").arg(c.line)));
    }
    // Files that are no drawing file at all.
    CHECK(dxfReadError(files, files.path(QStringLiteral("missing.dxf"))).code() == eFileNotFound);
    // A folder of that name exists but cannot be read as a file, so it has to give another code
    // than the name that does not exist above.
    QDir(files.dir.path()).mkdir(QStringLiteral("folder.dxf"));
    CHECK(dxfReadError(files, files.path(QStringLiteral("folder.dxf"))).code() == eCantOpenFile);

    // A database being read is dropped with the error: nobody hears of it.
    struct Constructed : OdEditorReactor
    {
        int count = 0;
        void databaseConstructed(OdDbDatabase*) override { ++count; }
    };
    // Declared outside the editor so that the count outlives the reads. The reactor is taken off
    // again before it goes out of scope.
    OdStaticRxObject<Constructed> heard;
    OdSmartPtr<OdEditorImpl> editor = OdRxObjectImpl<OdEditorImpl>::createObject();
    // The editor is shared by the whole process. The one in place is kept and put back after the
    // two reads, so that later tests do not see this one.
    OdEditorPtr previous = odedSetEditor(editor);
    editor->addReactor(&heard);
    // Two reads, of files that differ in the EOF group alone. A count of 1 at the end means that
    // the good file was announced and the failed one was not; 2 would mean a half-read database
    // had been handed to listeners.
    dxfReadError(files, files.put(QStringLiteral("bad.dxf"), head + entities + line + dxfGroups("0|ENDSEC")));
    files.read(files.put(QStringLiteral("good.dxf"), head + entities + line + end));
    editor->removeReactor(&heard);
    odedSetEditor(previous);
    CHECK(heard.count == 1);
}

TEST_CASE("handles the reader gave out itself, and a handle a file uses twice, lose nothing")
{
    // Other readers take these files; the kit read them as far as the
    // collision and refused them.
    DxfFiles files;
    const QByteArray entities = dxfGroups("0|SECTION\n2|ENTITIES");
    const QByteArray end = dxfGroups("0|ENDSEC\n0|EOF");
    // Makes an upright line from (x, 0) to (x, 1), so that x tells the lines apart whatever
    // handles they get. A null handle leaves group 5 out, and paper adds group 67 with 1, which
    // puts the entity into paper space. These files have no header and so no HANDSEED to warn the
    // reader which handles are taken.
    const auto line = [](const char* handle, int x, bool paper = false) {
        QByteArray groups = "0|LINE\n";
        if (handle)
            groups += QByteArray("5|") + handle + "\n";
        groups += "8|0\n";
        if (paper)
            groups += "67|1\n";
        groups += "10|" + QByteArray::number(x) + "\n20|0\n11|" + QByteArray::number(x) + "\n21|1";
        return dxfGroups(groups);
    };
    struct Row
    {
        const char* name;
        QByteArray bytes;
        // x of the line each handle of the file names
        std::vector<std::pair<OdUInt64, int>> kept;
        // Entities expected in each space after reading. The counts include lines whose handles
        // were given out by the reader and which kept therefore does not list.
        int model;
        int paper;
    };
    const Row rows[] = {
        // The sheet's block is made at the first paper-space entity, from
        // the next free handle, which is that entity's own.
        {"a paper-space entity with the next handle, no BLOCKS section",
         entities + line("20", 1) + line("21", 2, true) + end, {{0x20, 1}, {0x21, 2}}, 1, 1},
        // Entities without handles take free ones; later entities of the
        // file with those handles keep theirs.
        {"entities without handles before entities with low handles",
         entities + line(nullptr, 1) + line(nullptr, 2) + line("1", 3) + line("2", 4) + line("3", 5) + line("4", 6) + end,
         {{1, 3}, {2, 4}, {3, 5}, {4, 6}}, 6, 0},
        // The later of two objects with one handle takes a new one; the
        // handle keeps naming the first.
        {"one handle used twice", entities + line("2A", 1) + line("2A", 2) + end, {{0x2A, 1}}, 2, 0},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        const QString file = files.put(QStringLiteral("handles.dxf"), row.bytes);
        OdDbDatabasePtr db = files.read(file);
        REQUIRE(db);
        // Finding an object under the handle is not enough, as the reader may have given that
        // number to another line. In the second row handle 1 has to lead to the line at x 3, not
        // to the first line of the file, at x 1.
        for (const auto& [handle, x] : row.kept) {
            CAPTURE(handle);
            auto found = dxfAt<OdDbLine>(db.get(), handle);
            REQUIRE(found);
            CHECK(found->startPoint().x == x);
        }
        auto model = dxfAt<OdDbBlockTableRecord>(db.get(), db->getModelSpaceId().getHandle());
        auto paper = dxfAt<OdDbBlockTableRecord>(db.get(), db->getPaperSpaceId().getHandle());
        REQUIRE(model);
        REQUIRE(paper);
        // Shows what a lookup by handle cannot. In the last row 2A finds the line at x 1, and only
        // the count of 2 says that the second line is still there under a handle of its own.
        CHECK(int(model->entityIds().size()) == row.model);
        CHECK(int(paper->entityIds().size()) == row.paper);
        // Both block records were opened for write by dxfAt; they are closed before the drawing is
        // written.
        model.release();
        paper.release();
        // Written out, every object has a handle of its own, and it reads
        // back with everything.
        files.save(db.get(), QStringLiteral("handles-out.dxf"));
        OdDbDatabasePtr again = files.read(files.path(QStringLiteral("handles-out.dxf")));
        auto model2 = dxfAt<OdDbBlockTableRecord>(again.get(), again->getModelSpaceId().getHandle());
        REQUIRE(model2);
        // A clash of handles left in the written file would show here as a lost entity or as a
        // read that throws.
        CHECK(int(model2->entityIds().size()) == row.model);
    }
}

TEST_CASE("long lines are read whole, as other readers read them, across the reader's buffer")
{
    DxfFiles files;
    // Values far beyond a line of a few KiB, one beyond the first MiB the
    // reader holds of a file, in LF and CRLF files.
    const QByteArray layer = dxfGroups("0|LAYER\n5|10\n330|2\n100|AcDbSymbolTableRecord\n100|AcDbLayerTableRecord\n"
                                       "2|0\n70|0\n62|7\n6|Continuous");
    // 70000 is above 64 KiB, and 3 << 20 is 3145728, three times a MiB. With both kinds of line
    // end this makes four files.
    for (const int length : {70000, 3 << 20}) {
        for (const bool crlf : {false, true}) {
            CAPTURE(length);
            CAPTURE(crlf);
            QString value(length, QLatin1Char('x'));
            // The last character differs from the rest, so a tail put together in the wrong order
            // does not look like the right value, as it would in a run of equal letters.
            value[length - 1] = QLatin1Char('z');
            const QByteArray entities =
                dxfGroups("0|TEXT\n5|20\n100|AcDbEntity\n8|0\n100|AcDbText\n10|0.0\n20|0.0\n30|0.0\n40|1.0\n1|").chopped(1)
                + value.toLatin1() + '\n'
                + dxfGroups("0|LINE\n5|21\n100|AcDbEntity\n8|0\n100|AcDbLine\n10|1.0\n20|2.0\n30|0.0\n11|3.0\n21|4.0\n"
                            "31|0.0");
            QByteArray bytes = dxfDrawing("AC1032", layer, entities);
            // Turns each line end of the built file into two bytes. This also shifts where the
            // pieces of the long value fall in the reader's buffer, and the carriage return must
            // not end up in the text compared below.
            if (crlf)
                bytes.replace("\n", "\r\n");
            OdDbDatabasePtr db = files.read(files.put(QStringLiteral("long.dxf"), bytes));
            CHECK(dxfAt<OdDbText>(db.get(), 0x20)->textString() == value);
            // What follows the long line is read as before.
            CHECK(dxfAt<OdDbLine>(db.get(), 0x21)->endPoint() == OdGePoint3d(3, 4, 0));
        }
    }
}

TEST_CASE("an unreadable file is refused" * doctest::skip(geteuid() == 0) *
          doctest::description("root reads every file"))
{
    DxfFiles files;
    const QString file = files.put(QStringLiteral("locked.dxf"), QByteArray("  0\nEOF\n"));
    // Leaves the owner the right to write and nobody the right to read. The file exists, so the
    // expected code is that of a file that cannot be opened, not of one that is not found.
    // Removing it with the folder needs no right to read it.
    QFile::setPermissions(file, QFileDevice::WriteOwner);
    CHECK(dxfReadError(files, file).code() == eCantOpenFile);
}

TEST_CASE("DWG drawings, binary DXF and versions outside R12 to 2018 are versions not supported")
{
    DxfFiles files;
    // The length is given because the text holds zero bytes, at the first of which a plain C
    // string would end: six letters, six zeros and the byte 1 make 13. The binary DXF header below
    // is counted the same way, 22 bytes with its closing zero.
    QByteArray dwg("AC1032\0\0\0\0\0\0\x01", 13);
    dwg.append(QByteArray(100, '\0'));
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"a DWG drawing", dwg},
        {"binary DXF", QByteArray("AutoCAD Binary DXF\r\n\x1a\0", 22) + QByteArray(40, '\0')},
        {"R10", dxfGroups("0|SECTION\n2|HEADER\n9|$ACADVER\n1|AC1006\n0|ENDSEC\n0|EOF")},
        {"a later version", dxfGroups("0|SECTION\n2|HEADER\n9|$ACADVER\n1|AC1040\n0|ENDSEC\n0|EOF")},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        CAPTURE(name);
        // All four contents go under one .dwg name, so the extension is the same for each. The
        // version error must come before a syntax error, although two of the four are not text at
        // all.
        const OdError e = dxfReadError(files, files.put(QStringLiteral("drawing.dwg"), c.bytes));
        CHECK(e.code() == eInvalidDwgVersion);
        CHECK(odrxResultDescription(e.code()) == "Invalid Dwg file Version");
    }
}

TEST_CASE("the writer refuses what this build does not write and never leaves a file half written")
{
    DxfFiles files;
    OdDbDatabasePtr db = files.data("model_2018.dxf");
    // A file with known content at the place of a later write. It has to survive both the refusal
    // before writing and the failure in the middle of it.
    const QString old = files.put(QStringLiteral("old.dxf"), QByteArray("previous content"));
    // Returns the error of a write that must fail. A write that goes through ends the test at
    // FAIL, so the last return is not reached.
    const auto refused = [&](const QString& name, OdDb::SaveType type, OdDb::DwgVersion version) {
        try {
            db->writeFile(OdString(name), type, version);
        } catch (const OdError& e) {
            return e;
        }
        FAIL("the write must be refused");
        return OdError(eOk);
    };
    // The name ends in .dxf and the type asks for DWG, so here it is the type that is refused. The
    // message has to mention DXF, the format that can be written.
    const OdError dwg = refused(files.path(QStringLiteral("x.dxf")), OdDb::kDwg, OdDb::kDHL_1032);
    CHECK(dwg.code() == eNotImplemented);
    CHECK(dwg.description().contains("DXF"));
    CHECK(refused(files.path(QStringLiteral("x.dxf")), OdDb::kDxb, OdDb::kDHL_1032).code() == eNotImplemented);
    // The other way round: the type is DXF and the name says .dwg. The two have to agree, and the
    // error is one about the input, not about a format that is not implemented.
    CHECK(refused(files.path(QStringLiteral("x.dwg")), OdDb::kDxf, OdDb::kDHL_1032).code() == eInvalidInput);
    CHECK(refused(files.path(QStringLiteral("x.dxf")), OdDb::kDxf, OdDb::kDHL_1014).code() == eInvalidDwgVersion);
    // The version itself is writable, but the drawing holds types that R12 lacks. The message
    // lists each of them with its number, so a user can find what stands in the way.
    const OdError r12 = refused(old, OdDb::kDxf, OdDb::kDHL_1009);
    CHECK(r12.code() == eNotApplicable);
    CHECK(r12.description().contains("MTEXT (1)"));
    CHECK(r12.description().contains("HATCH (1)"));
    // A refusal has to come before the target is opened; otherwise an empty file would be left
    // behind under one of these names.
    CHECK(!QFile::exists(files.path(QStringLiteral("x.dxf"))));
    CHECK(!QFile::exists(files.path(QStringLiteral("x.dwg"))));

    // An object that fails while it is written: the previous file stays.
    struct Failing : OdDbObject
    {
        OdString dxfName() const override { return OdString("KRFAILING"); }
        // Throws in the middle of writing, at a point where other objects may already have been
        // put out. This stands in for a disk that fills up.
        void dxfOutFields(OdDbDxfOutFiler*) const override { throw OdError(eFileWriteError, OdString("disk full")); }
    };
    db->addOdDbObject(OdRxObjectImpl<Failing>::createObject().get(), db->getNamedObjectsDictionaryId());
    // The code thrown by the object has to reach the caller unchanged.
    CHECK(refused(old, OdDb::kDxf, OdDb::kDHL_1032).code() == eFileWriteError);
    QFile file(old);
    REQUIRE(file.open(QIODevice::ReadOnly));
    CHECK(file.readAll() == "previous content");
    // Counts the files of the folder: old.dxf and nothing else. A temporary file left after the
    // failure would make it 2.
    CHECK(QDir(files.dir.path()).entryList(QDir::Files).size() == 1);

    // Templates and standards files are DXF text, whatever type they are saved as.
    OdDbDatabasePtr kept = files.data("kept_2018.dxf");
    // Here the extension wins over the type: with a .dwg or .dxf name, asking for kDwg is refused,
    // as the start of this test shows for .dxf.
    kept->writeFile(OdString(files.path(QStringLiteral("t.dwt"))), OdDb::kDwg, OdDb::kDHL_1032);
    kept->writeFile(OdString(files.path(QStringLiteral("s.dws"))), OdDb::kDwg, OdDb::kDHL_1032);
    CHECK(files.read(files.path(QStringLiteral("t.dwt")))->originalFileVersion() == OdDb::kDHL_1032);
    CHECK(files.read(files.path(QStringLiteral("s.dws")))->originalFileVersion() == OdDb::kDHL_1032);
}

TEST_CASE("R12: drawings without handles, CRLF lines, and R12 written back with polylines of vertices")
{
    DxfFiles files;
    OdDbDatabasePtr db = files.data("r12_nohandles.dxf");
    CHECK(db->originalFileVersion() == OdDb::kDHL_1009);
    auto model = dxfAt<OdDbBlockTableRecord>(db.get(), db->getModelSpaceId().getHandle());
    auto paper = dxfAt<OdDbBlockTableRecord>(db.get(), db->getPaperSpaceId().getHandle());
    // Required and not just checked, because the polyline and the reference are taken by their
    // position in this list. The file has no handles to find them by.
    REQUIRE(model->entityIds().size() == 3);
    CHECK(paper->entityIds().size() == 1);
    for (const OdDbObjectId& id : model->entityIds())
        CHECK(!id.getHandle().isNull());
    auto pline = dxfAt<OdDb2dPolyline>(db.get(), model->entityIds()[1].getHandle());
    REQUIRE(pline);
    CHECK(pline->vertexIds().size() == 2);
    CHECK(dxfAt<OdDbVertex>(db.get(), pline->vertexIds()[0].getHandle())->bulge() == 1.0);
    auto insert = dxfAt<OdDbBlockReference>(db.get(), model->entityIds()[2].getHandle());
    CHECK(insert->blockTableRecord() == dxfAt<OdDbSymbolTable>(db.get(), db->getBlockTableId().getHandle())
                                            ->getAt(OdString("MARK")));
    auto dimstyles = dxfAt<OdDbSymbolTable>(db.get(), db->getDimStyleTableId().getHandle());
    auto standard = dxfAt<OdDbDimStyleTableRecord>(db.get(), dimstyles->getAt(OdString("STANDARD")).getHandle());
    // The variable is asked for by its group code and answered as the text of the file, so "1.0"
    // is compared as letters and not as a number.
    CHECK(standard->dimVarText(40) == "1.0");

    const QByteArray r12 = files.save(db.get(), QStringLiteral("r12.dxf"), OdDb::kDHL_1009);
    CHECK(r12.contains("$ACADVER\n  1\nAC1009\n"));
    // Announces that the file has handles. The drawing came without them, and those the reader
    // gave out are written, so the comparison further down can expect the same list again.
    CHECK(r12.contains("$HANDLING\n 70\n1\n"));
    // Subclass markers and the block record table came after R12, so neither may appear in such a
    // file.
    CHECK(!r12.contains("AcDbEntity"));
    CHECK(!r12.contains("BLOCK_RECORD"));
    OdDbDatabasePtr again = files.read(files.path(QStringLiteral("r12.dxf")));
    const auto handlesOf = [](const OdArray<OdDbObjectId>& ids) {
        QStringList out;
        for (const OdDbObjectId& id : ids)
            out << id.getHandle().ascii();
        return out;
    };
    // Compares handles and their order, so an entity moved or numbered anew would be noticed.
    CHECK(handlesOf(dxfAt<OdDbBlockTableRecord>(again.get(), again->getModelSpaceId().getHandle())->entityIds())
          == handlesOf(model->entityIds()));

    // A lightweight polyline goes to R12 as a polyline of vertices.
    OdSmartPtr<OdDbPolyline> light = OdRxObjectImpl<OdDbPolyline>::createObject();
    // The bulge belongs to the segment that starts at this vertex. It has to turn up on the first
    // vertex of the converted polyline, where the last part of this test looks for it.
    light->addVertexAt(0, OdGePoint2d(0, 0), 0.5);
    light->addVertexAt(1, OdGePoint2d(3, 0));
    light->addVertexAt(2, OdGePoint2d(3, 4));
    light->setClosed(true);
    model->appendEntity(light.get());
    const QByteArray converted = files.save(db.get(), QStringLiteral("r12pline.dxf"), OdDb::kDHL_1009);
    CHECK(!converted.contains("LWPOLYLINE"));
    OdDbDatabasePtr back = files.read(files.path(QStringLiteral("r12pline.dxf")));
    // The converted polyline keeps the handle of the light one but reads back as another class,
    // with vertices that are objects of their own.
    auto heavy = dxfAt<OdDb2dPolyline>(back.get(), light->getDbHandle());
    REQUIRE(heavy);
    CHECK(heavy->isClosed());
    REQUIRE(heavy->vertexIds().size() == 3);
    CHECK(dxfAt<OdDbVertex>(back.get(), heavy->vertexIds()[0].getHandle())->bulge() == 0.5);
    // The light polyline has no vertex objects, so the vertices and the sequence end needed fresh
    // handles while the file was written. The seed in the file has to be past them, or the next
    // new object would collide.
    CHECK(OdUInt64(back->handseed()) > OdUInt64(heavy->sequenceEndId().getHandle()));
}

TEST_CASE("every version from 2000 to 2018 is written and read back")
{
    DxfFiles files;
    OdDbDatabasePtr db = files.data("model_2018.dxf");
    const unsigned entities = db->objectIds(OdDbEntity::desc()).size();
    for (OdDb::DwgVersion version : {OdDb::kDHL_1015, OdDb::kDHL_1018, OdDb::kDHL_1021, OdDb::kDHL_1024,
                                     OdDb::kDHL_1027, OdDb::kDHL_1032}) {
        CAPTURE(int(version));
        // The same database is written in each round, from the oldest version to the newest. If
        // saving as 2000 changed the drawing itself, for example its true colours, the later
        // rounds would show it.
        files.save(db.get(), QStringLiteral("v.dxf"), version);
        OdDbDatabasePtr back = files.read(files.path(QStringLiteral("v.dxf")));
        CHECK(back->originalFileVersion() == version);
        CHECK(back->objectIds(OdDbEntity::desc()).size() == entities);
        CHECK(dxfAt<OdDbHatch>(back.get(), 0x37)->loops().size() == 2);
        // Files have held true colours since 2004, AC1018. The arc's 255, 0, 255 comes back as a
        // colour of its own from that version on, and as something else from the 2000 file. The
        // comparison relies on the version constants rising with time.
        CHECK(dxfAt<OdDbArc>(back.get(), 0x31)->color().isByColor() == (version >= OdDb::kDHL_1018));
    }
}

TEST_CASE("dictionary variables are read back as variables, and written back as they were read")
{
    DxfFiles files;
    // Saves a new drawing and reads it, so that the dictionaries worked on below are those a file
    // gives.
    files.save(files.services.createDatabase().get(), QStringLiteral("new.dxf"));
    OdDbDatabasePtr db = files.read(files.path(QStringLiteral("new.dxf")));
    REQUIRE(db);
    {
        OdDbObjectPtr object;
        REQUIRE(db->getNamedObjectsDictionaryId().openObject(object, OdDb::kForWrite) == eOk);
        auto* named = dynamic_cast<OdDbDictionary*>(object.get());
        REQUIRE(named);
        OdSmartPtr<OdDbDictionary> variables = OdRxObjectImpl<OdDbDictionary>::createObject();
        // The new dictionary joins the drawing first and gets its variable afterwards. A null id
        // would mean that it was not taken, and the entry added next would lead nowhere.
        const OdDbObjectId at = named->setAt(OdString("AcDbVariableDictionary"), variables.get());
        REQUIRE(!at.isNull());
        OdSmartPtr<OdDbDictionaryVar> var = OdRxObjectImpl<OdDbDictionaryVar>::createObject();
        var->setValue(OdString("2.5"));
        variables->setAt(OdString("NUDGEOFFSET"), var.get());
    }
    const QByteArray first = files.save(db.get(), QStringLiteral("vars.dxf"));
    OdDbDatabasePtr back = files.read(files.path(QStringLiteral("vars.dxf")));
    REQUIRE(back);
    OdDbObjectPtr object;
    REQUIRE(back->getNamedObjectsDictionaryId().openObject(object) == eOk);
    auto* named = dynamic_cast<OdDbDictionary*>(object.get());
    REQUIRE(named);
    OdDbObjectPtr sub;
    REQUIRE(named->getAt(OdString("AcDbVariableDictionary")).openObject(sub) == eOk);
    auto* variables = dynamic_cast<OdDbDictionary*>(sub.get());
    REQUIRE(variables);
    OdDbObjectPtr entry;
    REQUIRE(variables->getAt(OdString("NUDGEOFFSET")).openObject(entry) == eOk);
    auto* var = dynamic_cast<OdDbDictionaryVar*>(entry.get());
    REQUIRE(var);
    double value = 0;
    // The value is stored as the text "2.5"; valueAs turns it into a number and says by its result
    // whether that worked.
    CHECK(var->valueAs(value));
    CHECK(value == 2.5);
    // Equal bytes mean that the variable was read as a variable without losing anything that the
    // first file held for it.
    CHECK(files.save(back.get(), QStringLiteral("again.dxf")) == first);
}

TEST_CASE("names where handles belong in table records are taken, resolved to the records and written as handles")
{
    DxfFiles files;
    OdDbDatabasePtr db = files.data("names_in_handle_groups.dxf");
    OdDbDatabase* d = db.get();
    const OdDbObjectId notes = dxfAt<OdDbSymbolTable>(d, d->getTextStyleTableId().getHandle())->getAt(OdString("Notes"));
    // The rest of the test leans on this handle: the "12" expected in the dimension style and in
    // the line type is this style written as a handle.
    REQUIRE(notes.getHandle() == 0x12u);
    auto standard = dxfAt<OdDbDimStyleTableRecord>(d, 0x27);
    auto arch = dxfAt<OdDbDimStyleTableRecord>(d, 0x28);
    // The style named in 340 is the dimension style's text style.
    CHECK(standard->dimtxsty() == notes);
    // After reading, the variable's text is the handle and no longer the name from the file. That
    // is why a later write puts out a handle without further lookup.
    CHECK(standard->dimVarText(340) == "12");
    CHECK(standard->dimVarText(341).isEmpty()); // nothing to resolve: kept as it was
    // No such style: the name stays as the file gave it.
    CHECK(arch->dimtxsty().isNull());
    // A name that finds nothing must not become a null handle, because the name would then be
    // lost. The id is null, the text remains.
    CHECK(arch->dimVarText(340) == "NoSuchStyle");
    // A layer's plot style by name, and a complex line type's text style.
    CHECK(dxfAt<OdDbLayerTableRecord>(d, 0x40)->dxfKept()->residue.string(
              dxfAt<OdDbLayerTableRecord>(d, 0x40)->dxfKept()->residue.find(390)) == "F");
    CHECK(dxfAt<OdDbLayerTableRecord>(d, 0x41)->dxfKept()->residue.string(
              dxfAt<OdDbLayerTableRecord>(d, 0x41)->dxfKept()->residue.find(390)) == "NoSuchStyle");
    auto marked = dxfAt<OdDbLinetypeTableRecord>(d, 0x18);
    REQUIRE(marked->dashes().size() == 2);
    // A dash holds the id of its style, so a name in the file has to be looked up after the text
    // styles are known.
    CHECK(marked->dashes()[1].styleId == notes);
    CHECK(marked->dashes()[1].text == "M");

    const QByteArray written = files.save(d, QStringLiteral("names.dxf"), OdDb::kDHL_1015);
    const auto groupsOf = [&](const char* type, const char* handle) { return dxfObjectIn(written, type, handle); };
    // Looks for the exact pair of code and value, untrimmed, so 340 with "12" does not match a
    // value with blanks around it.
    const auto hasGroup = [](const std::vector<std::pair<int, QByteArray>>& groups, int code, const char* value) {
        return std::find(groups.begin(), groups.end(), std::make_pair(code, QByteArray(value))) != groups.end();
    };
    CHECK(hasGroup(groupsOf("DIMSTYLE", "27"), 340, "12"));
    // An empty value is written as an empty value: leaving the group out would change what the
    // file said.
    CHECK(hasGroup(groupsOf("DIMSTYLE", "27"), 341, ""));
    // The name goes back to the file as it came, since there is no record whose handle could stand
    // for it.
    CHECK(hasGroup(groupsOf("DIMSTYLE", "28"), 340, "NoSuchStyle"));
    CHECK(hasGroup(groupsOf("LAYER", "40"), 390, "F"));
    CHECK(hasGroup(groupsOf("LTYPE", "18"), 340, "12"));
    OdDbDatabasePtr again = files.read(files.path(QStringLiteral("names.dxf")));
    CHECK(dxfAt<OdDbDimStyleTableRecord>(again.get(), 0x27)->dimtxsty() == again->getOdDbObjectId(OdDbHandle(0x12)));
    CHECK(files.save(again.get(), QStringLiteral("names2.dxf"), OdDb::kDHL_1015) == written);

    // A style that only the written file's name finds: written as the name.
    OdSmartPtr<OdDbLinetypeTableRecord> linetype = OdRxObjectImpl<OdDbLinetypeTableRecord>::createObject();
    // This dash is given a style name and no style id. The file written then has the name in group
    // 340, where a resolved style would put its handle.
    OdDbLinetypeTableRecord::Dash dash;
    dash.shapeFlags = 2;
    dash.styleName = OdString("Later");
    linetype->setName(OdString("BYNAME"));
    linetype->setDashes(OdArray<OdDbLinetypeTableRecord::Dash>{dash});
    dxfAt<OdDbSymbolTable>(d, d->getLinetypeTableId().getHandle())->add(linetype.get());
    // The handle exists only once the record has been added to the table, so it is asked for here
    // and turned into the text the file would hold.
    CHECK(hasGroup(dxfObjectIn(files.save(d, QStringLiteral("byname.dxf")), "LTYPE", linetype->getDbHandle().ascii().toLatin1()),
                   340, "Later"));
}

TEST_CASE("common properties after an entity's subclass marker, or given twice, are read as readers read them and written once")
{
    DxfFiles files;
    OdDbDatabasePtr db = files.data("common_after_marker.dxf");
    // What python3-ezdxf reads from the fixture: R12's kinds take the last
    // value, the others a value after "AcDbEntity" before one after their marker.
    const struct
    {
        OdUInt64 handle;
        const char* type;
        const char* layer;
        // 256 is the DXF colour index for ByLayer, so the row with it expects no colour of its
        // own.
        OdInt16 color;
        const char* linetype;
        // In hundredths of a millimetre, as files hold it: 35 is 0.35 mm. The -1 of the text's row
        // stands for ByLayer.
        int lineweight;
    } expected[] = {
        {0x50, "LINE", "WALLS", 1, "ByLayer", 35},      {0x51, "CIRCLE", "WALLS", 3, "DASHED", 25},
        {0x52, "TEXT", "DOORS", 4, "ByLayer", -1},      {0x53, "LWPOLYLINE", "0", 256, "DASHED", 18},
        {0x54, "3DFACE", "WALLS", 2, "ByLayer", 13},
    };
    // Used twice with one table: on the fixture as read, with no bytes to look at, and on the
    // drawing read back, together with the bytes it was read from. The expected values are the
    // same both times.
    const auto check = [&](OdDbDatabase* d, const QByteArray* written) {
        for (const auto& e : expected) {
            CAPTURE(e.type);
            auto entity = dxfAt<OdDbEntity>(d, e.handle);
            REQUIRE(entity);
            CHECK(entity->dxfName() == e.type);
            CHECK(entity->layer() == e.layer);
            CHECK(entity->colorIndex() == e.color);
            CHECK(entity->linetype() == e.linetype);
            CHECK(int(entity->lineWeight()) == e.lineweight);
            if (!written)
                continue;
            // Each common group once, in the "AcDbEntity" groups.
            const auto groups = dxfObjectIn(*written, e.type, OdDbHandle(e.handle).ascii().toLatin1().constData());
            REQUIRE(!groups.empty());
            // At most once and not exactly once, because a property left at its default need not
            // be written. A group repeated after the entity's own marker would count 2.
            for (int code : {8, 6, 62, 370, 48})
                CHECK(dxfCount(groups, code) <= 1);
            const auto marker = std::find(groups.begin(), groups.end(), std::make_pair(100, QByteArray("AcDbEntity")));
            const auto layer = std::find_if(groups.begin(), groups.end(), [](const auto& g) { return g.first == 8; });
            CHECK(marker < layer);
            // Together with the line above this pins the layer between "AcDbEntity" and the next
            // marker. If no layer group were written, the iterator would be the end of the list
            // and this check would fail.
            CHECK(std::find_if(marker + 1, groups.end(), [](const auto& g) { return g.first == 100; }) > layer);
        }
    };
    check(db.get(), nullptr);
    CHECK(dxfAt<OdDbCircle>(db.get(), 0x51)->linetypeScale() == 2.0);
    const QByteArray written = files.save(db.get(), QStringLiteral("common.dxf"), OdDb::kDHL_1015);
    OdDbDatabasePtr again = files.read(files.path(QStringLiteral("common.dxf")));
    check(again.get(), &written);

    // Text longer than 250 characters: groups 3 of 250, the rest in group 1.
    OdDbDatabasePtr long600 = files.data("long_mtext.dxf");
    auto mtext = dxfAt<OdDbMText>(long600.get(), 0x55);
    REQUIRE(mtext->contents().size() == 600);
    CHECK(mtext->layer() == "0"); // its "AcDbEntity" groups name layer 0
    CHECK(mtext->colorIndex() == 6);
    // Cut to 487 so that the text fills one piece of 250 and leaves 237 for the last, a split the
    // fixture itself does not have.
    mtext->setContents(mtext->contents().left(487));
    const QByteArray text = files.save(long600.get(), QStringLiteral("mtext.dxf"), OdDb::kDHL_1015);
    // Packs each piece into one number, the group code times 1000 plus the length: 3250 is a group
    // 3 with 250 characters, 1237 a group 1 with 237. One comparison thus covers the codes, the
    // lengths and their order.
    QList<int> pieces;
    for (const auto& g : dxfObjectIn(text, "MTEXT", "55"))
        if (g.first == 3 || g.first == 1)
            pieces << g.first * 1000 + g.second.size();
    CHECK(pieces == QList<int>{3250, 1237});
    CHECK(dxfAt<OdDbMText>(files.read(files.path(QStringLiteral("mtext.dxf"))).get(), 0x55)->contents()
          == mtext->contents());
}

TEST_CASE("R12 files hold only what R12 has, and the log says what was left out")
{
    QTemporaryDir dir;
    OdStaticRxObject<OdDbHostAppServices2> services;
    OdDbDatabasePtr names = services.readFile(OdString(kDxfData + QStringLiteral("/names_in_handle_groups.dxf")));
    OdDbDatabasePtr common = services.readFile(OdString(kDxfData + QStringLiteral("/common_after_marker.dxf")));
    for (OdDbDatabase* d : {names.get(), common.get()}) {
        const QString file = dir.filePath(QStringLiteral("r12.dxf"));
        // Notes how many warnings there are before the write. The services serve both drawings, so
        // the check below asks for exactly one more and not for a fixed number.
        const int warnings = int(services.warnings().size());
        d->writeFile(OdString(file), OdDb::kDxf, OdDb::kDHL_1009);
        QFile in(file);
        REQUIRE(in.open(QIODevice::ReadOnly));
        const QByteArray written = in.readAll();
        for (const auto& object : dxfObjects(written))
            for (const auto& g : object) {
                CAPTURE(g.first);
                // Goes through each group of the written file, headers and tables included, so a
                // code R12 does not know is caught wherever it was written from.
                CHECK(odDxfR12HasCode(g.first));
            }
        REQUIRE(int(services.warnings().size()) == warnings + 1);
        const QString note = services.warnings().back();
        CAPTURE(note.toStdString());
        CHECK(note.startsWith(QStringLiteral("DXF R12 has no place for what the drawing")));
        // Both drawings hold line weights, so this part of the note is expected from each; the
        // branch below asks for what only one of them has.
        CHECK(note.contains(QStringLiteral("lineweight (group 370)")));
        OdDbDatabasePtr back = services.readFile(OdString(file));
        CHECK(back->originalFileVersion() == OdDb::kDHL_1009);
        if (d == names.get()) {
            CHECK(note.contains(QStringLiteral("plot style (group 390)")));
            // Groups without a name of their own are reported by number and count.
            CHECK(note.contains(QStringLiteral("group 278 1 times")));
            auto dimstyles = dxfAt<OdDbSymbolTable>(back.get(), back->getDimStyleTableId().getHandle());
            CHECK(!dimstyles->getAt(OdString("Arch")).isNull());
        } else {
            auto line = dxfAt<OdDbLine>(back.get(), 0x50);
            REQUIRE(line);
            CHECK(line->layer() == "WALLS");
            CHECK(line->colorIndex() == 1);
            // R12 has no subclass markers to tell two layer groups apart, so the line must carry
            // just one.
            CHECK(dxfCount(dxfObjectIn(written, "LINE", "50"), 8) == 1);
        }
    }
}

TEST_CASE("names that could not be written back as themselves are refused at reading, and what is read is written")
{
    DxfFiles files;
    const QByteArray head = dxfGroups("0|SECTION\n2|HEADER\n9|$ACADVER\n1|AC1015\n0|ENDSEC");
    const QByteArray line = dxfGroups("0|LINE\n5|2A\n100|AcDbEntity\n8|0\n100|AcDbLine\n10|0.0\n20|0.0\n30|0.0\n11|1.0\n"
                                      "21|0.0\n31|0.0");
    const QByteArray end = dxfGroups("0|EOF");
    const struct
    {
        const char* name;
        QByteArray bytes;
        // Part of the message that has to appear. Control characters show in it as escapes. In the
        // second case the name's line ends with two carriage returns: one belongs to the line end,
        // the other is left in the name and shows as \U+000D.
        const char* reason;
    } refused[] = {
        {"a section named with a zero byte", head + dxfGroups("0|SECTION\n2|TABLES").replace("TABLES", QByteArray("TABLES\0", 7))
                                                 + dxfGroups("0|ENDSEC") + end,
         "the section name \"TABLES\\U+0000\" holds a control character"},
        {"a section named with an extra carriage return", head + "  0\r\nSECTION\r\n  2\r\nENTITIES\r\r\n  0\r\nENDSEC\r\n" + end,
         "the section name \"ENTITIES\\U+000D\" holds a control character"},
        {"an entity without a type name", head + dxfGroups("0|SECTION\n2|ENTITIES\n0|\n8|0\n0|ENDSEC") + end,
         "an object without a type name (an empty group 0)"},
        {"a type name with a control character",
         head + dxfGroups("0|SECTION\n2|OBJECTS\n0|KRDATA\x01\n5|40\n0|ENDSEC") + end,
         "the type name \"KRDATA\\U+0001\" holds a control character"},
        {"a name where a dictionary entry's handle belongs",
         head + dxfGroups("0|SECTION\n2|OBJECTS\n0|DICTIONARY\n5|C\n100|AcDbDictionary\n3|ACAD_GROUP\n350|Groups\n0|ENDSEC")
             + end,
         "the value \"Groups\" of group code 350 is not a handle"},
    };
    for (const auto& c : refused) {
        const std::string name = c.name;
        CAPTURE(name);
        const OdError e = dxfReadError(files, files.put(QStringLiteral("bad.dxf"), c.bytes));
        CAPTURE(e.description().toStdString());
        // The search is for the reason alone, since the codes of these errors are not what the
        // test is about. The text names the offending value, so the right check has to have fired.
        CHECK(e.description().contains(QLatin1String(c.reason)));
    }

    // Entities and blocks before the tables that hold their block records.
    const QByteArray model = dxfGroups("0|SECTION\n2|TABLES\n0|TABLE\n2|BLOCK_RECORD\n5|1\n100|AcDbSymbolTable\n70|2\n"
                                       "0|BLOCK_RECORD\n5|1F\n330|1\n100|AcDbSymbolTableRecord\n100|AcDbBlockTableRecord\n"
                                       "2|*Model_Space\n0|BLOCK_RECORD\n5|30\n330|1\n100|AcDbSymbolTableRecord\n"
                                       "100|AcDbBlockTableRecord\n2|PART\n0|ENDTAB\n0|ENDSEC");
    const QByteArray blocks = dxfGroups("0|SECTION\n2|BLOCKS\n0|BLOCK\n5|31\n330|30\n100|AcDbEntity\n8|0\n"
                                        "100|AcDbBlockBegin\n2|PART\n70|0\n10|0.0\n20|0.0\n30|0.0\n3|PART\n1|\n"
                                        "0|CIRCLE\n5|33\n330|30\n100|AcDbEntity\n8|0\n100|AcDbCircle\n10|0.0\n20|0.0\n"
                                        "30|0.0\n40|1.0\n0|ENDBLK\n5|32\n330|30\n100|AcDbEntity\n8|0\n100|AcDbBlockEnd\n"
                                        "0|ENDSEC");
    // Puts the owner, 330 with 1F, between the handle and the first marker of the line. With
    // ENTITIES first in the file, this owner names a block record that has not been read yet.
    const QByteArray entities = dxfGroups("0|SECTION\n2|ENTITIES") + line.left(line.indexOf("100\n")) + dxfGroups("330|1F")
                                + line.mid(line.indexOf("100\n")) + dxfGroups("0|ENDSEC");
    // The order is the point: entities, then blocks, then the table with their records. Owners can
    // therefore be matched only after the later sections are known.
    OdDbDatabasePtr early = files.read(files.put(QStringLiteral("early.dxf"), head + entities + blocks + model + end));
    const auto check = [&](OdDbDatabase* d) {
        auto modelSpace = dxfAt<OdDbBlockTableRecord>(d, d->getModelSpaceId().getHandle());
        // Model space has to be the record 1F of the table. If the reader had made a model space
        // for the early line, another handle would show here.
        CHECK(modelSpace->getDbHandle() == 0x1Fu);
        REQUIRE(modelSpace->entityIds().size() == 1);
        CHECK(modelSpace->entityIds()[0].getHandle() == 0x2Au);
        auto part = dxfAt<OdDbBlockTableRecord>(d, 0x30);
        REQUIRE(part->entityIds().size() == 1);
        CHECK(part->entityIds()[0].getHandle() == 0x33u);
        // The file brings two records, the model space and PART, so one more is added by the kit.
        // Blocks made in advance for early entities and not joined with the table's records would
        // raise the number above 3.
        CHECK(dxfAt<OdDbSymbolTable>(d, d->getBlockTableId().getHandle())->recordIds().size() == 3);
    };
    check(early.get());
    files.save(early.get(), QStringLiteral("early_out.dxf"));
    check(files.read(files.path(QStringLiteral("early_out.dxf"))).get());
    // An error in a section read later names the file's own line.
    const QByteArray broken = head + dxfGroups("0|SECTION\n2|ENTITIES\n0|LINE\n62|red\n0|ENDSEC") + model + end;
    CHECK(dxfReadError(files, files.put(QStringLiteral("late.dxf"), broken)).description().contains("line 18:"));

    // A table of another kind comes back; names with line breaks go out
    // escaped and read back as themselves.
    const QByteArray other = dxfGroups("0|SECTION\n2|TABLES\n0|TABLE\n2|KRPENS\n5|60\n100|AcDbSymbolTable\n70|1\n"
                                       "0|KRPENS\n5|61\n330|60\n100|AcDbSymbolTableRecord\n2|Fine\n70|0\n0|ENDTAB\n0|ENDSEC");
    OdDbDatabasePtr kept = files.read(files.put(QStringLiteral("other.dxf"), head + other + entities + end));
    auto layers = dxfAt<OdDbSymbolTable>(kept.get(), kept->getLayerTableId().getHandle());
    OdSmartPtr<OdDbLayerTableRecord> odd = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
    // The name ends in a carriage return, which written raw would be taken for part of the line
    // end and so change the name. It therefore has to leave as an escape, as the check on the
    // written bytes shows.
    odd->setName(OdString(QStringLiteral("A\r")));
    layers->add(odd.get());
    OdSmartPtr<OdDbText> text = OdRxObjectImpl<OdDbText>::createObject();
    // Line breaks within a value would split the group in two; the last check of this test wants
    // them back exactly, the final pair included.
    text->setTextString(OdString(QStringLiteral("one\ntwo\r\n")));
    dxfAt<OdDbBlockTableRecord>(kept.get(), kept->getModelSpaceId().getHandle())->appendEntity(text.get());
    const QByteArray written = files.save(kept.get(), QStringLiteral("other_out.dxf"));
    CHECK(written.contains(dxfGroups("0|KRPENS\n5|61")));
    CHECK(written.contains("\nA\\U+000D\n"));
    OdDbDatabasePtr back = files.read(files.path(QStringLiteral("other_out.dxf")));
    CHECK(!back->getSymbolTableId(OdString("KRPENS")).isNull());
    CHECK(!dxfAt<OdDbSymbolTable>(back.get(), back->getLayerTableId().getHandle())->getAt(OdString(QStringLiteral("A\r"))).isNull());
    CHECK(dxfAt<OdDbText>(back.get(), text->getDbHandle())->textString() == QStringLiteral("one\ntwo\r\n"));
}

TEST_CASE("points a file gives in the plane of a normal other than Z are world points in the drawing, and go back so")
{
    DxfFiles files;
    // Object coordinates (1, 2, 3) under each normal. Expected world points by
    // the arbitrary axis rule worked by hand: -Z has the axes (-1,0,0),
    // (0,1,0); +X has (0,1,0), (0,0,1); a zero normal makes no plane and the
    // file's values stay.
    const struct
    {
        const char* normal;
        // Under +X the point is 1 along (0,1,0), 2 along (0,0,1) and 3 along the normal (1,0,0),
        // together (3, 1, 2). Under -Z it is 1 along (-1,0,0), 2 along (0,1,0) and 3 along
        // (0,0,-1), together (-1, 2, -3).
        OdGePoint3d world;
    } cases[] = {
        {"210|0.0\n220|0.0\n230|-1.0", {-1.0, 2.0, -3.0}},
        {"210|1.0\n220|0.0\n230|0.0", {3.0, 1.0, 2.0}},
        {"210|0.0\n220|0.0\n230|0.0", {1.0, 2.0, 3.0}},
        {"", {1.0, 2.0, 3.0}},
    };
    const QByteArray ocs("10|1.0\n20|2.0\n30|3.0\n");
    for (const auto& c : cases) {
        CAPTURE(c.normal);
        const QByteArray n = QByteArray(c.normal) + '\n';
        const auto groups = [](const QByteArray& spec) { return dxfGroups(spec.constData()); };
        // One point is given to four kinds of entity. The arc has its normal in the circle part,
        // ahead of its own marker, and the text has a second point, for alignment, with the same
        // values. The reference names a block the file does not define, so its position must not
        // depend on finding one.
        const QByteArray entities =
            groups("0|CIRCLE\n5|20\n100|AcDbEntity\n8|0\n100|AcDbCircle\n" + ocs + "40|1.5\n" + n)
            + groups("0|ARC\n5|21\n100|AcDbEntity\n8|0\n100|AcDbCircle\n" + ocs + "40|1.5\n" + n
                     + "100|AcDbArc\n50|0.0\n51|90.0")
            + groups("0|TEXT\n5|22\n100|AcDbEntity\n8|0\n100|AcDbText\n" + ocs + "40|1.0\n1|T\n72|1\n11|1.0\n"
                     "21|2.0\n31|3.0\n" + n + "100|AcDbText")
            + groups("0|INSERT\n5|23\n100|AcDbEntity\n8|0\n100|AcDbBlockReference\n2|NONE\n" + ocs + n);
        OdDbDatabasePtr db = files.read(files.put(QStringLiteral("ocs.dxf"), dxfDrawing("AC1015", QByteArray(), entities)));
        const auto checkWorld = [&](OdDbDatabase* d) {
            CHECK(dxfAt<OdDbCircle>(d, 0x20)->center().isEqualTo(c.world, 1e-12));
            CHECK(dxfAt<OdDbArc>(d, 0x21)->center().isEqualTo(c.world, 1e-12));
            CHECK(dxfAt<OdDbText>(d, 0x22)->position().isEqualTo(c.world, 1e-12));
            CHECK(dxfAt<OdDbText>(d, 0x22)->alignmentPoint().isEqualTo(c.world, 1e-12));
            CHECK(dxfAt<OdDbBlockReference>(d, 0x23)->position().isEqualTo(c.world, 1e-12));
        };
        checkWorld(db.get());
        // The block's x axis lies along the plane's: one unit along it from
        // the insertion point.
        auto insert = dxfAt<OdDbBlockReference>(db.get(), 0x23);
        // Takes the point one unit along the block's x axis and subtracts the insertion point,
        // which leaves the direction. The reference has neither scale nor rotation, so the result
        // is the plane's own x axis: (-1, 0, 0) for the normal -Z.
        const OdGeVector3d along = insert->blockTransform() * OdGePoint3d(1.0, 0.0, 0.0) - c.world;
        CHECK(along.isEqualTo(OdGeMatrix3d::planeToWorld(insert->normal()) * OdGeVector3d::kXAxis, 1e-12));

        // Written back in the plane's coordinates, as the file had them.
        const QByteArray written = files.save(db.get(), QStringLiteral("ocs_out.dxf"), OdDb::kDHL_1015);
        for (const auto& [type, handle] : {std::pair<const char*, const char*>{"CIRCLE", "20"}, {"ARC", "21"},
                                           {"TEXT", "22"}, {"INSERT", "23"}}) {
            CAPTURE(type);
            const auto groups = dxfObjectIn(written, type, handle);
            // Code 10 goes to place 0, 20 to 1 and 30 to 2. The text's alignment point in 11, 21
            // and 31 is passed over.
            double point[3] = {0.0, 0.0, 0.0};
            for (const auto& g : groups)
                if (g.first == 10 || g.first == 20 || g.first == 30)
                    point[g.first / 10 - 1] = g.second.trimmed().toDouble();
            // The file has to show (1, 2, 3) again for each normal. Writing world points would
            // give (3, 1, 2) under +X, and the next read would turn them a second time.
            CHECK(OdGePoint3d(point[0], point[1], point[2]).isEqualTo(OdGePoint3d(1.0, 2.0, 3.0), 1e-12));
        }
        OdDbDatabasePtr again = files.read(files.path(QStringLiteral("ocs_out.dxf")));
        checkWorld(again.get());
    }
}

namespace {
// A drawing with a block "B" and a block "*W1", each holding a line, and
// model space holding a kept line, a line that owns a dictionary, and an
// ellipse.
struct LeftOutDrawing
{
    DxfFiles files;
    // Made by the services in files, which therefore has to be declared first.
    OdDbDatabasePtr db = files.services.createDatabase();
    // owned is a dictionary whose owner is the line copy; inB and inW are the lines inside the two
    // blocks. The tests pick what to leave out from these ids.
    OdDbObjectId kept, copy, owned, ellipse, blockB, blockW, inB, inW;

    // The record joins the table before its begin and end are made, because both take the record's
    // id as their owner. setBlockEnds then ties them to the record, which is still held by the
    // local pointer.
    OdDbObjectId addBlock(const char* name)
    {
        OdDbObjectPtr table = db->getBlockTableId().openObject(OdDb::kForWrite);
        OdDbBlockTableRecordPtr block = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
        block->setName(OdString(name));
        const OdDbObjectId id = OdDbSymbolTable::cast(table.get())->add(block.get());
        auto begin = OdRxObjectImpl<OdDbBlockBegin>::createObject();
        begin->setBlockName(OdString(name));
        auto end = OdRxObjectImpl<OdDbBlockEnd>::createObject();
        block->setBlockEnds(db->addOdDbObject(begin.get(), id), db->addOdDbObject(end.get(), id));
        return id;
    }
    // The cast is not checked, so the id has to be that of a block table record, as those from
    // addBlock and getModelSpaceId are.
    OdDbObjectId add(const OdDbObjectId& spaceId, OdDbEntity* entity)
    {
        OdDbObjectPtr space = spaceId.openObject(OdDb::kForWrite);
        return static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(entity);
    }
    OdDbObjectId addLine(const OdDbObjectId& spaceId, double y)
    {
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setStartPoint(OdGePoint3d(0.0, y, 0.0));
        line->setEndPoint(OdGePoint3d(10.0, y, 0.0));
        return add(spaceId, line.get());
    }
    LeftOutDrawing()
    {
        blockB = addBlock("B");
        blockW = addBlock("*W1");
        inB = addLine(blockB, 5.0);
        inW = addLine(blockW, 6.0);
        kept = addLine(db->getModelSpaceId(), 0.0);
        copy = addLine(db->getModelSpaceId(), 1.0);
        auto dictionary = OdRxObjectImpl<OdDbDictionary>::createObject();
        // Gives the line something of its own that is not an entity, to see whether leaving out
        // the owner takes the dictionary along.
        owned = db->addOdDbObject(dictionary.get(), copy);
        auto arc = OdRxObjectImpl<OdDbEllipse>::createObject();
        arc->set(OdGePoint3d(0.0, 0.0, 0.0), OdGeVector3d::kZAxis, OdGeVector3d(4.0, 0.0, 0.0), 0.5);
        ellipse = add(db->getModelSpaceId(), arc.get());
    }
    // The handles of the objects of a written file, by type.
    static QStringList handles(const QByteArray& file, const char* type)
    {
        // Takes the second group of an object as its handle, in the order of the file, so that
        // lists can be compared with their order.
        QStringList found;
        for (const auto& object : dxfObjects(file))
            if (object.size() > 1 && object[0].second.trimmed() == type)
                found << QString::fromLatin1(object[1].second.trimmed());
        return found;
    }
    static QString hex(const OdDbObjectId& id) { return QString(id.getHandle().ascii()); }
};
} // namespace

TEST_CASE_FIXTURE(LeftOutDrawing, "objects left out of a written drawing: they and what they own are missing from the "
                                  "file, the rest reads back whole, and the database keeps them")
{
    // The ids at the end of the call are what is left out. The block record stands for its parts:
    // nothing else names its ends or its line. The dictionary is not listed either and has to go
    // with copy.
    const QByteArray written = [&] {
        db->writeFile(OdString(files.path(QStringLiteral("left.dxf"))), OdDb::kDxf, OdDb::kDHL_1032, false, 16,
                      {copy, ellipse, blockW});
        QFile file(files.path(QStringLiteral("left.dxf")));
        REQUIRE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();
    // Nothing of the left-out objects is in the file: the line and the
    // dictionary it owns, the block record with its block, ends and line.
    for (const OdDbObjectId& id : {copy, owned, ellipse, blockW, inW}) {
        CAPTURE(hex(id).toStdString());
        for (const auto& object : dxfObjects(written))
            CHECK(!(object.size() > 1 && object[1].first == 5 && object[1].second.trimmed() == hex(id).toLatin1()));
    }
    // Blocks are written ahead of the entities of model space, so the line in B comes first
    // although it is not the first one a reader would look for.
    CHECK(handles(written, "LINE") == QStringList{hex(inB), hex(kept)});
    // The block record table counts the records it holds.
    const QStringList records = handles(written, "BLOCK_RECORD");
    // Picks the table's own head, where the name follows the type, and compares its count in group
    // 70 with the records found. A count taken from the database would still include *W1.
    for (const auto& object : dxfObjects(written))
        if (object.size() > 2 && object[0].second.trimmed() == "TABLE" && object[1].second.trimmed() == "BLOCK_RECORD")
            for (const auto& g : object)
                if (g.first == 70)
                    CHECK(g.second.trimmed().toInt() == records.size());

    OdDbDatabasePtr back = files.read(files.path(QStringLiteral("left.dxf")));
    OdDbObjectPtr blocks = back->getBlockTableId().openObject();
    CHECK(!OdDbSymbolTable::cast(blocks.get())->getAt(OdString("B")).isNull());
    CHECK(OdDbSymbolTable::cast(blocks.get())->getAt(OdString("*W1")).isNull());
    OdDbObjectPtr model = back->getModelSpaceId().openObject();
    // Of the line kept, the line copy and the ellipse, the first is the one left.
    CHECK(OdDbBlockTableRecord::cast(model.get())->entityIds().size() == 1);

    // The drawing itself is untouched: written without a left-out list it
    // holds everything again.
    for (const OdDbObjectId& id : {copy, owned, ellipse, blockW, inW}) {
        OdDbObjectPtr object;
        CHECK(id.openObject(object) == eOk);
        // Erasing the objects for the time of the write would be a way to leave them out, but they
        // must not be marked as erased afterwards.
        CHECK(!id.isErased());
    }
    const QByteArray whole = files.save(db.get(), QStringLiteral("whole.dxf"));
    // One in each of the two blocks and two in model space.
    CHECK(handles(whole, "LINE").size() == 4);
    CHECK(handles(whole, "ELLIPSE") == QStringList{hex(ellipse)});
    CHECK(handles(whole, "DICTIONARY").contains(hex(owned)));

    // R12 refuses an ellipse only when the file would hold it.
    CHECK_THROWS_AS(db->writeFile(OdString(files.path(QStringLiteral("r12.dxf"))), OdDb::kDxf, OdDb::kDHL_1009),
                    OdError);
    // The same drawing and version as the refused write above, with the ellipse on the list, so
    // the test for unsupported types has to look at what the file would hold and not at the whole
    // database.
    db->writeFile(OdString(files.path(QStringLiteral("r12.dxf"))), OdDb::kDxf, OdDb::kDHL_1009, false, 16,
                  {ellipse, blockW});
    CHECK(files.read(files.path(QStringLiteral("r12.dxf")))->originalFileVersion() == OdDb::kDHL_1009);
}
