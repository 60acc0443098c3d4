// Leaders, tolerances and multileaders: their shapes, settings and
// dimension-variable overrides read, changed and written without loss, as
// another reader (ezdxf) sees them.
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbHostAppServices2.h"
#include "OdDbLeader.h"
#include "OdDbMLeader.h"
#include "OdDbSymbolTables.h"
#include "OdError.h"
#include "OdResBuf.h"
#include "OdaDxfText.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace OdaLeaderTest {
// Checks leaders, tolerances and multileaders by a round trip: entities are read or made, changed
// through their setters, saved as DXF, and read again both by the kit and by a Python script using
// ezdxf. The scripts print compact lines that are compared whole, so a lost, added or reordered
// setting shows up. Entities are found again by DXF name, as the first match in model space or a
// null id when there is none. Objects are opened in short blocks, so that each is closed before it
// is reopened for writing or the drawing is saved.
OdDbObjectId leaderEntityOf(const OdDbDatabasePtr& db, const char* type)
{
    OdDbObjectPtr model = db->getModelSpaceId().openObject(OdDb::kForRead);
    for (const OdDbObjectId& id : OdDbBlockTableRecord::cast(model.get())->entityIds())
        if (id.openObject()->dxfName() == OdString(type))
            return id;
    return OdDbObjectId();
}

// The output lines of a python3-ezdxf script run on the file; a skip when
// ezdxf is missing.
QStringList leaderEzdxf(const QString& script, const QString& file)
{
    QProcess python;
    // With -c the script is the program text, and the file after it becomes sys.argv[1], which the
    // scripts read.
    python.start(QStringLiteral(KR_ODA_EZDXF_PYTHON), {QStringLiteral("-c"), script, file});
    // Waits up to two minutes, given in milliseconds. A Python that can't be started fails here
    // too.
    REQUIRE(python.waitForFinished(120000));
    // Attached before the exit code is checked, so a failure shows the Python traceback.
    INFO(python.readAllStandardError().toStdString());
    REQUIRE(python.exitCode() == 0);
    // Trimming drops the line end of the last print; otherwise the split would add an empty entry
    // and the comparison of whole lists would fail.
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
}

// The dimension-variable overrides of the "ACAD" extended data, as
// "code=value" in their order.
const char* const kLeaderOverridesPy = R"(
def overrides(e):
    tags = [(t.code, t.value) for t in e.get_xdata("ACAD")] if e.has_xdata("ACAD") else []
    out, i = [], 0
    while i < len(tags) and tags[i] != (1000, "DSTYLE"):
        i += 1
    i += 2
    while i + 1 < len(tags) and tags[i][0] == 1070:
        out.append("%d=%g" % (tags[i][1], tags[i + 1][1]) if tags[i + 1][0] != 1005 else "%d=%s" % (tags[i][1], tags[i + 1][1]))
        i += 2
    return ",".join(out)
)";
} // namespace OdaLeaderTest
using namespace OdaLeaderTest;

TEST_CASE("leaders and tolerances: shape flags and overrides read from their groups, changed, and written so that "
          "another reader sees them")
{
    OdStaticRxObject<OdDbHostAppServices2> services;
    QTemporaryDir dir;
    // The directory and the files in it are removed when dir goes out of scope at the end of the
    // test.
    const QString source = dir.filePath(QStringLiteral("leaders.dxf"));
    {
        // The file lives in its own block, so it is flushed and closed before the kit reads it.
        QFile file(source);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write(dxfGroups("0|SECTION\n2|HEADER\n9|$ACADVER\n1|AC1027\n0|ENDSEC\n0|SECTION\n2|ENTITIES"));
        // A leader whose arrow size is overridden, and a tolerance without
        // overrides.
        file.write(dxfGroups("0|LEADER\n5|2A\n100|AcDbEntity\n8|0\n100|AcDbLeader\n3|Standard\n71|1\n72|0\n73|3\n"
                             "76|2\n10|0.0\n20|0.0\n30|0.0\n10|5.0\n20|5.0\n30|0.0\n"
                             "1001|ACAD\n1000|DSTYLE\n1002|{\n1070|41\n1040|0.5\n1002|}"));
        // There is no extended data here, so the dimension variables of the tolerance must come
        // from the style or the defaults.
        file.write(dxfGroups("0|TOLERANCE\n5|2B\n100|AcDbEntity\n8|0\n100|AcDbFcf\n3|Standard\n10|1.0\n20|2.0\n"
                             "30|0.0\n1|{\\Fgdt;j}%%v0.1\n11|1.0\n21|0.0\n31|0.0"));
        file.write(dxfGroups("0|ENDSEC\n0|EOF"));
    }
    const OdDbDatabasePtr db = services.readFile(OdString(source));
    REQUIRE(db);
    const OdDbObjectId leaderId = leaderEntityOf(db, "LEADER");
    const OdDbObjectId toleranceId = leaderEntityOf(db, "TOLERANCE");
    {
        // This block ends the read access to both entities before they are opened for writing
        // below.
        OdDbObjectPtr object = leaderId.openObject(OdDb::kForRead);
        const OdDbLeader* leader = OdDbLeader::cast(object.get());
        REQUIRE(leader);
        CHECK_FALSE(leader->isSplined());
        CHECK(leader->hasArrowHead());
        CHECK(leader->vertices().size() == 2);
        // The override is a pair in the extended data: 1070 with 41 names the variable and 1040
        // with 0.5 is its value.
        CHECK(leader->dimasz() == 0.5);
        // Not overridden: the default of an imperial drawing.
        CHECK(leader->dimgap() == doctest::Approx(0.09));
        CHECK(leader->dimscale() == 1.0);
        CHECK(leader->dimldrblk().isNull());
        OdDbObjectPtr second = toleranceId.openObject(OdDb::kForRead);
        const OdDbFcf* tolerance = OdDbFcf::cast(second.get());
        REQUIRE(tolerance);
        // A cast to a class the object doesn't belong to must give null, so the two entity types
        // are not taken for each other.
        CHECK_FALSE(OdDbLeader::cast(second.get()));
        CHECK(tolerance->text() == OdString("{\\Fgdt;j}%%v0.1"));
        CHECK(tolerance->location().isEqualTo(OdGePoint3d(1.0, 2.0, 0.0)));
        // Answered without any override, as a default of the imperial drawing.
        CHECK(tolerance->dimtxt() == doctest::Approx(0.18));
    }
    {
        OdDbObjectPtr object = leaderId.openObject(OdDb::kForWrite);
        OdDbLeader* leader = OdDbLeader::cast(object.get());
        leader->setToSplineLeader();
        leader->disableArrowHead();
        // Replaces the override read from the file. It must be written once, as 41=1.25, and not
        // beside the old 0.5.
        leader->setDimasz(1.25);
        leader->setDimgap(0.2);
        OdCmColor red;
        red.setEntityColor(OdCmEntityColor::byACI(1));
        leader->setDimclrd(red);
        OdCmColor trueColor;
        trueColor.setEntityColor(OdCmEntityColor(10, 20, 30));
        // The override holds a colour index, so an RGB colour is refused. The next check makes
        // sure that the red set before it is still there.
        CHECK_THROWS_AS(leader->setDimclrd(trueColor), OdError);
        CHECK(leader->dimclrd().colorIndex() == 1);
        OdDbObjectPtr second = toleranceId.openObject(OdDb::kForWrite);
        OdDbFcf* tolerance = OdDbFcf::cast(second.get());
        tolerance->setDimtxt(2.5);
        OdCmColor byBlock;
        byBlock.setEntityColor(OdCmEntityColor::byMethod(OdCmEntityColor::kByBlock));
        // ByBlock is stored as colour index 0, which the script prints as 178=0.
        tolerance->setDimclrt(byBlock);
        CHECK(tolerance->dimclrt().colorMethod() == OdCmEntityColor::kByBlock);
        CHECK(tolerance->dimtxt() == 2.5);
    }
    // A leader made here, annotative through its extended data.
    {
        // This leader belongs to no drawing yet, so its override has to work before there is a
        // database to take a style from.
        auto made = OdRxObjectImpl<OdDbLeader>::createObject();
        made->setDimscale(3.0);
        OdResBufPtr head = OdResBuf::newRb(1001, OdString("AcadAnnotative"));
        head->setNext(OdResBuf::newRb(1000, OdString("AnnotativeData")));
        // Sets the data of another application after the override was made. The override is kept
        // in extended data as well, under "ACAD", and must not be swept away; the checks below
        // look for both.
        made->setXData(head.get());
        REQUIRE(made->xData(OdString("AcadAnnotative")));
        CHECK(made->dimscale() == 3.0);
        OdDbObjectPtr model = db->getModelSpaceId().openObject(OdDb::kForWrite);
        // Appended last, so it comes after the leader and the tolerance in model space. The later
        // search for the first LEADER and the order of the expected lines rely on that.
        OdDbBlockTableRecord::cast(model.get())->appendEntity(made.get());
    }
    const QString saved = dir.filePath(QStringLiteral("saved.dxf"));
    db->writeFile(OdString(saved), OdDb::kDxf, OdDb::kDHL_1027);
    const OdDbDatabasePtr back = services.readFile(OdString(saved));
    REQUIRE(back);
    {
        // Finds the leader that came from the source file, since the one made here stands behind
        // it.
        OdDbObjectPtr object = leaderEntityOf(back, "LEADER").openObject(OdDb::kForRead);
        const OdDbLeader* leader = OdDbLeader::cast(object.get());
        REQUIRE(leader);
        CHECK(leader->isSplined());
        CHECK_FALSE(leader->hasArrowHead());
        CHECK(leader->dimasz() == 1.25);
        CHECK(leader->dimgap() == 0.2);
    }

    // The helper is put in front, so that overrides is defined when the main part calls it. It
    // skips to the DSTYLE tag, steps over that and the opening brace, then takes pairs for as long
    // as a 1070 starts them: 1070 41 and 1040 1.25 become "41=1.25".
    const QString script = QString::fromLatin1(kLeaderOverridesPy) + QStringLiteral(R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
out = ["errors %d" % len(doc.audit().errors)]
for e in doc.modelspace():
    if e.dxftype() == "LEADER":
        out.append("LEADER %d %d %s %s" % (e.dxf.path_type, e.dxf.has_arrowhead, overrides(e), e.has_xdata("AcadAnnotative")))
    else:
        out.append("%s %s" % (e.dxftype(), overrides(e)))
print("\n".join(out))
)");
    const QStringList lines = leaderEzdxf(script, saved);
    INFO(lines.join(QLatin1Char('|')).toStdString());
    // One line for the audit, then one per entity in model space order. "1 0" is a spline path
    // without an arrowhead. 41, 147 and 176 are the arrow size, gap and line colour set above, and
    // 140 and 178 the text height and colour of the tolerance. The leader made here keeps its
    // straight path and arrowhead, with 40=3 for its scale.
    CHECK(lines == QStringList{"errors 0", "LEADER 1 0 41=1.25,147=0.2,176=1 False", "TOLERANCE 140=2.5,178=0",
                               "LEADER 0 1 40=3 True"});
}

TEST_CASE("multileader settings: read and set in its groups, kept through a change of its content, and seen by "
          "another reader")
{
    OdStaticRxObject<OdDbHostAppServices2> services;
    QTemporaryDir dir;
    const OdDbDatabasePtr db = services.createDatabase();
    auto leader = OdRxObjectImpl<OdDbMLeader>::createObject();
    // Gives the new multileader a text. Flow direction belongs to that text, as the bare one
    // further down shows.
    leader->setContentType(OdDbMLeader::kMTextContent);
    // What a new one answers.
    CHECK(leader->hasMText());
    CHECK(leader->leaderLineType() == OdDbMLeaderStyle::kStraightLeader);
    CHECK(leader->textAttachmentType(OdDbMLeaderStyle::kTopLeader) == OdDbMLeaderStyle::kAttachmentCenter);
    CHECK(leader->mtextFlowDirection() == 1);
    CHECK_FALSE(leader->extendLeaderToText());

    // The attachment comes first and the side it applies to second. Three sides get different
    // values, so a mix-up between sides can't go unseen.
    leader->setTextAttachmentType(OdDbMLeaderStyle::kAttachmentBottomOfTop, OdDbMLeaderStyle::kLeftLeader);
    leader->setTextAttachmentType(OdDbMLeaderStyle::kAttachmentAllLine, OdDbMLeaderStyle::kRightLeader);
    leader->setTextAttachmentType(OdDbMLeaderStyle::kAttachmentLinedCenter, OdDbMLeaderStyle::kTopLeader);
    // Left and right leaders take 0 to 8, top and bottom 9 and 10.
    CHECK_THROWS_AS(leader->setTextAttachmentType(OdDbMLeaderStyle::kAttachmentCenter, OdDbMLeaderStyle::kLeftLeader),
                    OdError);
    CHECK_THROWS_AS(leader->setTextAttachmentType(OdDbMLeaderStyle::kAttachmentMiddle, OdDbMLeaderStyle::kBottomLeader),
                    OdError);
    // 1 and 3 are directions that occur here, while 2 between them is refused by throwing.
    CHECK(leader->setMTextFlowDirection(3) == eOk);
    CHECK_THROWS_AS(leader->setMTextFlowDirection(2), OdError);
    leader->setLeaderLineType(OdDbMLeaderStyle::kSplineLeader);
    leader->setTextAlignmentType(OdDbMLeaderStyle::kRightAlignment);
    leader->setExtendLeaderToText(true);
    leader->setArrowSize(0.3);
    leader->setTextHeight(2.0);
    // A height of zero is refused, and the 2.0 set before it must still be there after the content
    // is made again.
    CHECK_THROWS_AS(leader->setTextHeight(0.0), OdError);
    OdCmColor blue;
    blue.setEntityColor(OdCmEntityColor::byACI(5));
    leader->setLeaderLineColor(blue);
    // A change of its content makes its groups again: the settings stay.
    leader->setContentType(OdDbMLeader::kMTextContent);
    // Read after the second setContentType, so these values have been carried over into the new
    // groups.
    CHECK(leader->textAttachmentType(OdDbMLeaderStyle::kLeftLeader) == OdDbMLeaderStyle::kAttachmentBottomOfTop);
    CHECK(leader->textAttachmentType(OdDbMLeaderStyle::kTopLeader) == OdDbMLeaderStyle::kAttachmentLinedCenter);
    CHECK(leader->mtextFlowDirection() == 3);
    CHECK(leader->leaderLineColor().entityColor() == OdCmEntityColor::byACI(5));
    CHECK(leader->textHeight() == 2.0);

    // Without a text there is no flow to set.
    auto bare = OdRxObjectImpl<OdDbMLeader>::createObject();
    CHECK_FALSE(bare->hasMText());
    // A missing text is reported by the returned status, whereas a bad direction throws. The
    // getter still answers 1.
    CHECK(bare->setMTextFlowDirection(3) == eNotApplicable);
    CHECK(bare->mtextFlowDirection() == 1);

    {
        // Model space is closed again at the end of this block, before the drawing is written.
        OdDbObjectPtr model = db->getModelSpaceId().openObject(OdDb::kForWrite);
        OdDbBlockTableRecord::cast(model.get())->appendEntity(leader.get());
    }
    const QString saved = dir.filePath(QStringLiteral("mleader.dxf"));
    db->writeFile(OdString(saved), OdDb::kDxf, OdDb::kDHL_1027);
    const OdDbDatabasePtr back = services.readFile(OdString(saved));
    REQUIRE(back);
    {
        // The entity is looked up by its DXF name, MULTILEADER, which differs from the name of its
        // class.
        OdDbObjectPtr object = leaderEntityOf(back, "MULTILEADER").openObject(OdDb::kForRead);
        const OdDbMLeader* read = OdDbMLeader::cast(object.get());
        REQUIRE(read);
        CHECK(read->textAttachmentType(OdDbMLeaderStyle::kRightLeader) == OdDbMLeaderStyle::kAttachmentAllLine);
        CHECK(read->mtextFlowDirection() == 3);
        CHECK(read->textAlignmentType() == OdDbMLeaderStyle::kRightAlignment);
        CHECK(read->arrowSize() == 0.3);
    }
    const QStringList lines = leaderEzdxf(QStringLiteral(R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
ml = doc.modelspace().query("MULTILEADER")[0]
c = ml.context
print("%d %d %d %d" % (ml.dxf.text_left_attachment_type, c.left_attachment, ml.dxf.text_right_attachment_type, c.right_attachment))
print("%d %d %d" % (ml.dxf.text_top_attachment_type, c.top_attachment, c.mtext.flow_direction))
print("%d %d %d %g %g %g" % (ml.dxf.leader_type, ml.dxf.text_alignment_type, ml.dxf.leader_extend_to_text,
      ml.dxf.arrow_head_size, c.arrow_head_size, c.char_height))
)"),
                                          saved);
    INFO(lines.join(QLatin1Char('|')).toStdString());
    // Attachments and arrow size are held twice, in the entity and in its context, and the script
    // prints both to show that they agree: 7 and 7 on the left, 8 and 8 on the right, 10 and 10 on
    // top. The rest is flow direction 3, spline type 2, right alignment 2, extension on, arrow
    // size 0.3 in both places and text height 2.
    CHECK(lines == QStringList{"7 7 8 8", "10 10 3", "2 2 1 0.3 0.3 2"});
}
