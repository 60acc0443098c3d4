// The dimension's own variable values (its "DSTYLE" overrides): read with
// the style's values as fallback, written as the file keeps them, through
// the DXF writer and reader and into another program's reader; and the
// dimension's kinds.
#include "OdDbDimensionVars.h"
#include "OdDbHostAppServices.h"
#include "OdDbSymbolTables.h"
#include "OdError.h"
#include "OdaKit.h"
#include <QProcess>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace dimension_vars_cases {
// Builds a metric drawing in memory, puts a dimension into its model space and checks the
// dimension's variables through the static functions of OdDbDimVars. The setters run on a
// dimension opened for write in a block of their own, so that its smart pointer lets go before the
// next step reads or saves it. One test then walks the raw extended data, and the other saves a
// DXF file, reads it back and gives the same file to a Python process. Between steps the tests
// hold object ids, not open objects.
struct DimWorld
{
    // Has to stand before db: members are initialised in this order and db is made by a call on
    // services. It also means that db is released first.
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db = services.createDatabase(true, OdDb::kMetric);

    OdDbObjectId add(OdDbDimensionKind kind = OdDbDimensionKind::kRotated)
    {
        const OdDbObjectPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
        return OdDbBlockTableRecord::cast(space.get())->appendEntity(odDbNewDimension(kind).get());
    }
    // The record gets a name and no entities, which is enough for an arrow variable to refer to it
    // by id and to give its name back.
    OdDbObjectId block(const char* name)
    {
        OdDbBlockTableRecordPtr record = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
        record->setName(OdString(name));
        const OdDbObjectPtr blocks = db->getBlockTableId().openObject(OdDb::kForWrite);
        return OdDbSymbolTable::cast(blocks.get())->add(record.get());
    }
};

// Gives a null pointer when the id opens as something other than a dimension, which is why the
// test that reads a file back requires the result before using it.
OdSmartPtr<OdDbDimension> openDim(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead)
{
    const OdDbObjectPtr object = id.openObject(mode);
    return OdSmartPtr<OdDbDimension>(OdDbDimension::cast(object.get()));
}
} // namespace dimension_vars_cases

using namespace dimension_vars_cases;

TEST_CASE("dimension kinds: each kind made is the kind read back")
{
    using K = OdDbDimensionKind;
    for (K kind : {K::kRotated, K::kAligned, K::k2LineAngular, K::kDiametric, K::kRadial, K::k3PointAngular,
                   K::kOrdinate, K::kArc, K::kRadialLarge}) {
        CAPTURE(int(kind));
        CHECK(odDbDimensionKind(*odDbNewDimension(kind)) == kind);
    }
}

TEST_CASE("dimension overrides: the style's values until overridden, then the dimension's own, the rest kept")
{
    DimWorld w;
    const OdDbObjectId id = w.add();
    const OdDbObjectId tick = w.block("_ArchTick");
    {
        auto d = openDim(id);
        // A metric drawing's defaults (the style's values).
        CHECK(OdDbDimVars::dimtxt(*d) == doctest::Approx(2.5));
        CHECK(OdDbDimVars::dimdsep(*d) == u',');
        CHECK(OdDbDimVars::dimlunit(*d) == 2);
        CHECK_FALSE(OdDbDimVars::dimsah(*d));
        CHECK(OdDbDimVars::dimblk(*d).isNull());
        // The reads above fall back to the style; override looks at the dimension's own list alone
        // and answers null while the variable is not in it.
        CHECK(OdDbDimVars::override(*d, OdDbDimVars::kDimtxt).isNull());
    }
    {
        auto d = openDim(id, OdDb::kForWrite);
        // Other extended data of the application stays.
        OdResBufPtr other = OdResBuf::newRb(1001, OdString("ACAD"));
        // Group 1001 opens the data of an application and the 1000 string follows it. The
        // overrides set next go under the same "ACAD" name, so the setters have to add to this
        // list and not put a new one in its place.
        other->setNext(OdResBuf::newRb(1000, OdString("NOTE")));
        d->setXData(other.get());
        OdDbDimVars::setDimtxt(*d, 5.0);
        // Zero is a value like others: it must come back as 0.0 and not be taken for "not
        // overridden".
        OdDbDimVars::setDimasz(*d, 0.0);
        OdDbDimVars::setDimlfac(*d, -2.0);
        OdDbDimVars::setDimsah(*d, true);
        OdDbDimVars::setDimblk1(*d, tick);
        OdDbDimVars::setDimclrt(*d, OdCmColor(OdCmEntityColor::byACI(1)));
        OdDbDimVars::setDimlunit(*d, 4);
        OdDbDimVars::setDimaunit(*d, 3);
        OdDbDimVars::setDimdsep(*d, u';');
        OdDbDimVars::setDimtxt(*d, 7.0); // replaced, not added twice
        // Each of the three refused calls follows a good one on the same variable. The reads below
        // still expect ';', 4 and 3, so a refused value must leave the earlier override alone.
        CHECK_THROWS_AS(OdDbDimVars::setDimdsep(*d, u'\n'), OdError_InvalidSysvarValue);
        CHECK_THROWS_AS(OdDbDimVars::setDimlunit(*d, 7), OdError_InvalidSysvarValue);
        CHECK_THROWS_AS(OdDbDimVars::setDimaunit(*d, -1), OdError_InvalidSysvarValue);
    }
    auto d = openDim(id);
    CHECK(OdDbDimVars::dimtxt(*d) == 7.0);
    CHECK(OdDbDimVars::dimasz(*d) == 0.0);
    CHECK(OdDbDimVars::dimlfac(*d) == -2.0);
    CHECK(OdDbDimVars::dimsah(*d));
    CHECK(OdDbDimVars::dimblk1(*d) == tick);
    // The arrow was set by object id; effective answers with the block's name.
    CHECK(OdDbDimVars::effective(*d, OdDbDimVars::kDimblk1) == OdString("_ArchTick"));
    CHECK(OdDbDimVars::dimblk2(*d).isNull());
    CHECK(OdDbDimVars::dimclrt(*d).colorIndex() == 1);
    CHECK(OdDbDimVars::dimlunit(*d) == 4);
    CHECK(OdDbDimVars::dimaunit(*d) == 3);
    CHECK(OdDbDimVars::dimdsep(*d) == u';');
    CHECK(OdDbDimVars::dimlunit(*d) == 4);
    int texts = 0;
    bool note = false;
    for (OdResBufPtr rb = d->xData(OdString("ACAD")); rb; rb = rb->next()) {
        // The list gives a variable's number in a 1070 group. Had the write of 7.0 been appended
        // after that of 5.0, kDimtxt would be found twice and texts would be 2.
        texts += rb->restype() == 1070 && rb->getInt16() == OdDbDimVars::kDimtxt;
        note = note || (rb->restype() == 1000 && rb->getString() == OdString("NOTE"));
    }
    CHECK(texts == 1);
    CHECK(note);
}

TEST_CASE("dimension overrides: written to a file, read back and read by ezdxf")
{
    DimWorld w;
    const OdDbObjectId id = w.add();
    const OdDbObjectId tick = w.block("_ArchTick");
    {
        auto d = openDim(id, OdDb::kForWrite);
        OdDbDimVars::setDimtxt(*d, 5.0);
        OdDbDimVars::setDimlfac(*d, -2.0);
        OdDbDimVars::setDimsah(*d, true);
        OdDbDimVars::setDimblk2(*d, tick);
        OdDbDimVars::setDimlunit(*d, 3);
        OdDbDimVars::setDimdsep(*d, u';');
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dims.dxf"));
    w.db->writeFile(OdString(file), OdDb::kDxf, OdDb::kDHL_CURRENT);

    OdDbDatabasePtr read = w.services.readFile(OdString(file));
    const OdDbObjectPtr space = read->getModelSpaceId().openObject();
    const OdArray<OdDbObjectId> ids = OdDbBlockTableRecord::cast(space.get())->entityIds();
    // Guards the ids[0] below, which needs an entity to be there.
    REQUIRE(ids.size() == 1);
    auto d = openDim(ids[0]);
    REQUIRE(d);
    CHECK(odDbDimensionKind(*d) == OdDbDimensionKind::kRotated);
    CHECK(OdDbDimVars::dimtxt(*d) == 5.0);
    CHECK(OdDbDimVars::dimlfac(*d) == -2.0);
    CHECK(OdDbDimVars::effective(*d, OdDbDimVars::kDimblk2) == OdString("_ArchTick"));
    CHECK(OdDbDimVars::dimlunit(*d) == 3);
    CHECK(OdDbDimVars::dimdsep(*d) == u';');

    // The checks up to here need no Python. An empty interpreter path ends the test with a message
    // instead of a failure.
    if (QString(KR_ODA_EZDXF_PYTHON).isEmpty()) {
        MESSAGE("ezdxf part skipped: python3-ezdxf is missing (scripts/deps.sh installs it)");
        return;
    }
    // With "-c", the argument after the script arrives as sys.argv[1], so the file's path goes
    // last.
    QProcess python;
    python.start(QStringLiteral(KR_ODA_EZDXF_PYTHON), {QStringLiteral("-c"), QStringLiteral(R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
dim = doc.modelspace().query("DIMENSION")[0]
o = dim.override()
print(o.get("dimtxt"), o.get("dimlfac"), o.get("dimsah"), o.get("dimblk2"), o.get("dimlunit"), o.get("dimdsep"))
)"),
                                                           file});
    REQUIRE(python.waitForFinished(120000));
    // Python's error output is printed only if a check after this line fails, such as a non-zero
    // exit code with its traceback.
    INFO(python.readAllStandardError().toStdString());
    REQUIRE(python.exitCode() == 0);
    // The switch set to true is stored as 1, the arrow's name comes without its leading
    // underscore, and the separator is the character code of ';', 59.
    CHECK(QString::fromUtf8(python.readAllStandardOutput()).trimmed().toStdString() ==
          std::string("5.0 -2.0 1 ArchTick 3 59"));
}
