// The header variables of a drawing file by name, as the kit's dictionary
// offers them: every one another writer puts in a new drawing, their types
// and values, the checks of a value set by name, and the saved file.
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdStreamBuf.h"
#include "OdSysVarDict.h"
#include "OdaTestSupport.h"
#include <QFile>
#include <QRegularExpression>
#include <doctest/doctest.h>
#include <limits>
#include <string>

namespace {
// Exercises header variables through one dictionary, from reading to saving. A drawing is read
// from a file or from text in memory, or created new. The dictionary from kitEntries then gets or
// sets variables by name on that database, with values carried as result buffers. One case
// compares against a file's own header lines, one checks defaults in both measurements, one mixes
// accepted and refused values, and the last writes the drawing and reads it back.
const QString kHeaderDxfData = QStringLiteral(KR_DXF_TEST_DATA);

OdDbDatabasePtr readDxf(OdDbHostAppServices& services, const QByteArray& text)
{
    // The database is created with false and filled from the stream, so the layers and header
    // variables come from the text passed in. The text has to be a whole drawing down to its EOF
    // group.
    OdDbDatabasePtr db = services.createDatabase(false);
    db->readFile(OdFlatMemStream::createNew(text).get());
    return db;
}

// A drawing whose layer table holds "Walls" and the frozen "Old".
const QByteArray kLayers = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1032\n0\nENDSEC\n"
                           "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n3\n"
                           "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nContinuous\n"
                           "0\nLAYER\n2\nWalls\n70\n0\n62\n1\n6\nContinuous\n"
                           "0\nLAYER\n2\nOld\n70\n1\n62\n2\n6\nContinuous\n"
                           "0\nENDTAB\n0\nENDSEC\n0\nEOF\n";

// These three fix the type of the buffer as well as its value, which matters because a setter may
// refuse a right number in a wrong type: LTSCALE takes real(2.5) but not textValue("2").
OdResBufPtr real(double v) { return OdResBuf::newRb(kRtReal, v); }
// The value is narrowed to 16 bits, so a row must stay within -32768 to 32767.
OdResBufPtr whole(int v) { return OdResBuf::newRb(kRtShort, OdInt16(v)); }
OdResBufPtr textValue(const char* v) { return OdResBuf::newRb(kRtString, OdString(v)); }
} // namespace

TEST_CASE("every header variable of another writer's new drawing is reached by name with the file's value")
{
    QFile file(kHeaderDxfData + QStringLiteral("/ezdxf_header_2018.dxf"));
    REQUIRE(file.open(QIODevice::ReadOnly));
    // A DXF file alternates a line with a group code and a line with its value. The split leaves
    // any carriage return on the line, which is why each use below trims.
    const QList<QByteArray> lines = file.readAll().split('\n');
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db = services.readFile(OdString(file.fileName()));
    const OdSysVarDictionaryPtr dictionary = kitEntries();

    int checked = 0;
    for (int i = 0; i + 1 < lines.size(); i += 2) {
        if (lines[i].trimmed() != "9")
            continue;
        // Header names carry a leading dollar sign in the file but not in the dictionary, so
        // $LTSCALE is looked up as LTSCALE.
        const QString name = QString::fromLatin1(lines[i + 1].trimmed().mid(1));
        // By name ACADVER is the program's version and MENU is MENUNAME; the
        // seed moves with the objects read.
        if (name == "ACADVER" || name == "MENU" || name == "HANDSEED")
            continue;
        const std::string variable = name.toStdString();
        CAPTURE(variable);
        const OdSysVarInfoPtr entry = dictionary->findInfo(OdString(name));
        REQUIRE(entry);
        const OdResBufPtr value = entry->getValue(db.get());
        REQUIRE(value);
        const int code = lines[i + 2].trimmed().toInt();
        const QByteArray first = lines[i + 3].trimmed();
        // A point takes one code and value pair per coordinate: x at i + 3, the code of y at i +
        // 4, y itself at i + 5. A z, where there is one, isn't compared.
        if (code == 10) {
            const OdGePoint3d p = value->getPoint3d();
            CHECK(p.x == doctest::Approx(first.toDouble()));
            CHECK(p.y == doctest::Approx(lines[i + 5].trimmed().toDouble()));
        } else if ((code >= 1 && code <= 9) || code == 347 || (code >= 345 && code <= 349) || code == 390) {
            // Texts, names and handles are compared as text, so a handle must come back spelled as
            // in the file.
            CHECK(QString(value->getString()) == QString::fromUtf8(first));
        } else {
            // The remaining codes are numbers. Integers go through getDouble as well, so one
            // comparison serves whole and real variables.
            CHECK(value->getDouble() == doctest::Approx(first.toDouble()));
        }
        ++checked;
    }
    // Guards against a loop that matches little or nothing and so passes without testing: at least
    // 241 variables must have been compared.
    CHECK(checked > 240);
}

TEST_CASE("a drawing whose header lacks a variable answers the format's value for its measurement")
{
    // One row gives the type a variable must answer with and its value under each measurement.
    // Whole values are held as doubles too, since the comparison reads them through getDouble.
    struct Row
    {
        const char* name;
        int type;
        double imperial, metric;
    };
    const Row rows[] = {
        {"LTSCALE", kRtReal, 1.0, 1.0},      {"TEXTSIZE", kRtReal, 0.2, 2.5},    {"DIMSCALE", kRtReal, 1.0, 1.0},
        {"DIMTXT", kRtReal, 0.18, 2.5},      {"DIMASZ", kRtReal, 0.18, 2.5},     {"MEASUREMENT", kRtShort, 0, 1},
        {"INSUNITS", kRtShort, 1, 4},        {"LUNITS", kRtShort, 2, 2},         {"CECOLOR", kRtShort, 256, 256},
        {"LWDISPLAY", kRtShort, 0, 0},       {"CELWEIGHT", kRtShort, -1, -1},    {"UPDATETHUMBNAIL", kRtShort, 15, 15},
    };
    OdStaticRxObject<OdDbHostAppServices> services;
    const OdSysVarDictionaryPtr dictionary = kitEntries();
    for (const OdDb::MeasurementValue measurement : {OdDb::kEnglish, OdDb::kMetric}) {
        // A new drawing for each measurement, so nothing carries over from the imperial pass to
        // the metric one.
        OdDbDatabasePtr db = services.createDatabase(true, measurement);
        const bool metric = measurement == OdDb::kMetric;
        CAPTURE(metric);
        for (const Row& row : rows) {
            const std::string name = row.name;
            CAPTURE(name);
            const OdResBufPtr value = dictionary->getValue(db.get(), OdString(row.name));
            CHECK(value->restype() == row.type);
            // For TEXTSIZE this expects 0.2 in the imperial pass and 2.5 in the metric one.
            CHECK(value->getDouble() == doctest::Approx(metric ? row.metric : row.imperial));
        }
        CHECK(dictionary->getValue(db.get(), OdString("CLAYER"))->getString() == OdString("0"));
        const OdResBufPtr limits = dictionary->getValue(db.get(), OdString("LIMMAX"));
        CHECK(limits->restype() == kRtPoint2d);
        CHECK(limits->getPoint2d() == (metric ? OdGePoint2d(420, 297) : OdGePoint2d(12, 9)));
        // The loop has already asked for LTSCALE, so a getter that wrote its default into the
        // header would show here.
        CHECK_FALSE(db->hasHeaderVar(OdString("LTSCALE"))); // reading stores nothing
    }
}

TEST_CASE("a value set by name passes the format's check, in any letter case, or changes nothing")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db = readDxf(services, kLayers);
    const OdSysVarDictionaryPtr dictionary = kitEntries();
    struct Row
    {
        const char* name;
        OdResBufPtr value;
        bool taken;
    };
    // The rows run in order on one database and build on each other. LTSCALE is first set to 2.5,
    // and the refused rows after it must leave that 2.5 in place. Some pairs sit on both sides of
    // a limit, such as UPDATETHUMBNAIL 31 and 32. CELWEIGHT takes 25 but not 24, and PDMODE takes
    // 35 but not 5, so for these an upper bound alone would not do as the check.
    const Row rows[] = {
        {"ltscale", real(2.5), true},
        {"LTSCALE", real(0), false},
        {"LtScale", real(-1), false},
        {"LTSCALE", textValue("2"), false},
        {"INSUNITS", whole(6), true},
        {"INSUNITS", whole(21), false},
        {"insunits", real(1.5), false},
        {"CECOLOR", whole(257), false},
        {"CELWEIGHT", whole(25), true},
        {"CELWEIGHT", whole(24), false},
        {"SPLINETYPE", whole(7), false},
        {"PDMODE", whole(35), true},
        {"PDMODE", whole(5), false},
        {"LWDISPLAY", whole(2), false},
        {"UPDATETHUMBNAIL", whole(31), true},
        {"UPDATETHUMBNAIL", whole(32), false},
        {"LIMMAX", OdResBuf::newRb(kRtPoint2d, OdGePoint2d(100, 50)), true},
        {"LIMMAX", real(3), false},
        {"TEXTSIZE", real(std::numeric_limits<double>::infinity()), false},
        {"clayer", textValue("walls"), true},
        {"CLAYER", textValue("Nowhere"), false},
        {"CLAYER", textValue("Old"), false}, // frozen
        {"CELTYPE", textValue("bylayer"), true},
        {"CELTYPE", textValue("Dashed"), false}, // no such linetype
        {"HYPERLINKBASE", textValue("http://example.org/"), true},
    };
    for (const Row& row : rows) {
        const std::string name = row.name;
        CAPTURE(name);
        // Read before the attempt, so that a refused row can be compared with what the earlier
        // rows left.
        const OdResBufPtr before = dictionary->getValue(db.get(), OdString(row.name));
        if (row.taken) {
            dictionary->setValue(db.get(), OdString(row.name), row.value.get());
            // An accepted value must be stored in the drawing's header, unlike a default that is
            // merely answered. The lookup uses the row's own letter case, so "ltscale" must be
            // found too.
            CHECK(db->hasHeaderVar(OdString(row.name)));
        } else {
            // A refusal has to be this particular error, and the old value must still be there
            // afterwards.
            CHECK_THROWS_AS(dictionary->setValue(db.get(), OdString(row.name), row.value.get()),
                            OdError_InvalidSysvarValue);
            CHECK(dictionary->getValue(db.get(), OdString(row.name))->value() == before->value());
        }
    }
    // The names of records are stored as the table spells them.
    CHECK(dictionary->getValue(db.get(), OdString("CLAYER"))->getString() == OdString("Walls"));
    CHECK(dictionary->getValue(db.get(), OdString("CELTYPE"))->getString() == OdString("ByLayer"));
    // The refused real(3) came after the accepted point, so the point must have survived it.
    CHECK(dictionary->getValue(db.get(), OdString("LIMMAX"))->getPoint2d() == OdGePoint2d(100, 50));

    // Read-only by name: what the file, the drawing or its tables decide.
    for (const char* name : {"DIMSTYLE", "EXTMIN", "TDCREATE", "HANDSEED", "DWGCODEPAGE"}) {
        const std::string readOnly = name;
        CAPTURE(readOnly);
        const OdSysVarInfoPtr entry = dictionary->findInfo(OdString(name));
        REQUIRE(entry);
        // The flag is checked apart from the throw, because the text "x" could also be refused for
        // its type.
        CHECK(entry->isReadOnly());
        CHECK_THROWS_AS(entry->setValue(db.get(), textValue("x").get()), OdError);
    }
    // The viewing settings the kit keeps for the program check their range.
    const OdSysVarInfoPtr silhouette = dictionary->getInfo(OdString("VSSILHWIDTH"));
    REQUIRE(silhouette);
    // 0 and 26 lie just outside what is accepted and 25 is the highest value taken.
    CHECK_THROWS_AS(silhouette->setValue(db.get(), whole(0).get()), OdError_InvalidSysvarValue);
    CHECK_THROWS_AS(silhouette->setValue(db.get(), whole(26).get()), OdError_InvalidSysvarValue);
    silhouette->setValue(db.get(), whole(25).get());
    // The value set through the entry is found in the database's own header under the same name.
    CHECK(db->headerVar(OdString("VSSILHWIDTH"))->getInt16() == 25);
}

TEST_CASE("values set by name are what the saved drawing holds")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db = readDxf(services, kLayers);
    const OdSysVarDictionaryPtr dictionary = kitEntries();
    dictionary->setValue(db.get(), OdString("LTSCALE"), real(2.5).get());
    dictionary->setValue(db.get(), OdString("INSUNITS"), whole(4).get());
    // Given in capitals, while the table has "Walls"; the checks below expect the table's spelling
    // in the file.
    dictionary->setValue(db.get(), OdString("CLAYER"), textValue("WALLS").get());

    const OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::createNew();
    db->writeFile(stream.get(), OdDb::kDxf, OdDb::kDHL_1032);
    const QByteArray written = stream->data();
    const QString dxf = QString::fromUtf8(written);
    // Each pattern spans the name, the group code and the value on successive lines. The \s* lets
    // padding and carriage returns pass, and the closing line end keeps 2.5 from matching a longer
    // number such as 2.51.
    for (const char* expected : {R"(\$LTSCALE\s*\n\s*40\s*\n\s*2\.5\s*\n)", R"(\$INSUNITS\s*\n\s*70\s*\n\s*4\s*\n)",
                                 R"(\$CLAYER\s*\n\s*8\s*\n\s*Walls\s*\n)"}) {
        CAPTURE(expected);
        CHECK(dxf.contains(QRegularExpression(QString::fromLatin1(expected))));
    }
    // The written bytes go back through the same reader into a second database, so these answers
    // come from the file and not from the values still held in db.
    OdDbDatabasePtr again = readDxf(services, written);
    CHECK(dictionary->getValue(again.get(), OdString("LTSCALE"))->getDouble() == 2.5);
    CHECK(dictionary->getValue(again.get(), OdString("CLAYER"))->getString() == OdString("Walls"));
}
