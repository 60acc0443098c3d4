// Raster images: brightness, contrast, fade, display options and clip state
// read and changed in an image's groups, written back so that another
// program's reader sees the change, with every other group kept.
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices2.h"
#include "OdDbSymbolTables.h"
#include "OdError.h"
#include "OdaDxfText.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace OdaRasterImageTest {
// Returns an id and not an open object, so model space is closed again on return and the caller
// chooses the mode to open the image in. A drawing with an empty model space ends the test case
// here.
OdDbObjectId imageFirstEntity(const OdDbDatabasePtr& db)
{
    // Must stay in scope as long as block is used, since block is only a raw view of the object
    // this pointer holds open.
    OdDbObjectPtr model = db->getModelSpaceId().openObject(OdDb::kForRead);
    const OdDbBlockTableRecord* block = OdDbBlockTableRecord::cast(model.get());
    REQUIRE(block);
    const OdArray<OdDbObjectId> ids = block->entityIds();
    REQUIRE_FALSE(ids.empty());
    return ids[0];
}

// Runs a python3-ezdxf script with the arguments; its output lines.
QStringList imageEzdxf(const QString& script, const QStringList& arguments)
{
    // With -c, Python puts the script's own arguments from sys.argv[1] on, which is where the
    // scripts below look for their file paths.
    QProcess python;
    python.start(QStringLiteral(KR_ODA_EZDXF_PYTHON), QStringList{QStringLiteral("-c"), script} + arguments);
    // Waits up to two minutes; a program that cannot be started fails here as well.
    REQUIRE(python.waitForFinished(120000));
    // Attached before the exit code is checked, so a failing script's error text appears with the
    // failure.
    INFO(python.readAllStandardError().toStdString());
    REQUIRE(python.exitCode() == 0);
    // Trimming drops the last newline, which would otherwise give an extra empty string at the end
    // of the list.
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
}
} // namespace OdaRasterImageTest
using namespace OdaRasterImageTest;

TEST_CASE("raster images: a new image's settings, their ranges, and settings missing from a file's groups")
{
    // A new image: shown (also unaligned), brightness 50, contrast 50, fade 0.
    auto made = OdRxObjectImpl<OdDbRasterImage>::createObject();
    CHECK(made->brightness() == 50);
    CHECK(made->contrast() == 50);
    CHECK(made->fade() == 0);
    CHECK(made->isSetDisplayOpt(OdDbRasterImage::kShow));
    CHECK(made->isSetDisplayOpt(OdDbRasterImage::kShowUnAligned));
    CHECK_FALSE(made->isSetDisplayOpt(OdDbRasterImage::kClip));
    CHECK_FALSE(made->isSetDisplayOpt(OdDbRasterImage::kTransparent));
    CHECK_FALSE(made->isClipped());
    made->setDisplayOpt(OdDbRasterImage::kTransparent, true);
    made->setDisplayOpt(OdDbRasterImage::kShow, false);
    // Each option is changed alone: setting one and clearing another leaves kShowUnAligned as it
    // was.
    CHECK(made->isSetDisplayOpt(OdDbRasterImage::kTransparent));
    CHECK_FALSE(made->isSetDisplayOpt(OdDbRasterImage::kShow));
    CHECK(made->isSetDisplayOpt(OdDbRasterImage::kShowUnAligned));
    // Each is 0 to 100; a value outside changes nothing.
    struct Setting
    {
        // Pointers to members let one loop put all three settings through the same limits.
        void (OdDbRasterImage::*set)(OdInt8);
        OdInt8 (OdDbRasterImage::*get)() const;
    };
    for (const Setting& s : {Setting{&OdDbRasterImage::setBrightness, &OdDbRasterImage::brightness},
                             Setting{&OdDbRasterImage::setContrast, &OdDbRasterImage::contrast},
                             Setting{&OdDbRasterImage::setFade, &OdDbRasterImage::fade}}) {
        (made.get()->*s.set)(100);
        CHECK((made.get()->*s.get)() == 100);
        (made.get()->*s.set)(0);
        CHECK((made.get()->*s.get)() == 0);
        // OdInt8 can hold both 101 and -1, so the type does not stop them and the setter has to.
        // The value stays at the 0 stored just before.
        CHECK_THROWS_AS((made.get()->*s.set)(101), OdError);
        CHECK_THROWS_AS((made.get()->*s.set)(-1), OdError);
        CHECK((made.get()->*s.get)() == 0);
    }

    // An image of a file without the settings' groups reads as a new one;
    // a setting goes in among the image's own groups, before its extended
    // data.
    OdStaticRxObject<OdDbHostAppServices2> services;
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("bare.dxf")));
    REQUIRE(file.open(QIODevice::WriteOnly));
    // The image carries neither group 70 (display options) nor group 283 (fade), but does have
    // extended data starting at 1001, so the setters below must add groups and find the right
    // place for them.
    file.write(dxfGroups("0|SECTION\n2|HEADER\n9|$ACADVER\n1|AC1027\n0|ENDSEC\n0|SECTION\n2|ENTITIES\n"
                         "0|IMAGE\n5|2A\n100|AcDbEntity\n8|0\n100|AcDbRasterImage\n90|0\n10|0.0\n20|0.0\n30|0.0\n"
                         "1001|APP\n1000|kept\n0|ENDSEC\n0|EOF"));
    // Closing flushes the buffered text, so the reader, which opens the file by name, finds all of
    // it.
    file.close();
    const OdDbDatabasePtr db = services.readFile(OdString(file.fileName()));
    OdDbObjectPtr object = imageFirstEntity(db).openObject(OdDb::kForWrite);
    // The concrete class is needed here, since the test looks at the raw groups through
    // dxfGroups() and not only at the settings.
    auto* image = dynamic_cast<OdDbKeptRasterImage*>(object.get());
    REQUIRE(image);
    CHECK(image->brightness() == 50);
    CHECK(image->isSetDisplayOpt(OdDbRasterImage::kShow));
    image->setFade(40);
    image->setDisplayOpt(OdDbRasterImage::kTransparent, true);
    CHECK(image->fade() == 40);
    CHECK(image->isSetDisplayOpt(OdDbRasterImage::kTransparent));
    // The first change of an option must start from a new image's defaults and not from zero, or
    // adding kTransparent would lose this one.
    CHECK(image->isSetDisplayOpt(OdDbRasterImage::kShowUnAligned));
    const OdDxfGroupList& groups = image->dxfGroups();
    const int fade = groups.find(283);
    // A negative index means the group is missing, so this must hold before the index is used to
    // read the text.
    REQUIRE(fade >= 0);
    CHECK(groups.text(fade) == "40");
    // In DXF an entity's extended data comes last, from group 1001 on. A setting placed after it
    // would no longer count among the image's own groups.
    CHECK(fade < groups.find(1001));
    CHECK(groups.find(70) < groups.find(1001));
}

TEST_CASE("raster images: another program's image changed and written back, read by that program again")
{
    // An empty path means there is no interpreter to run, so the case returns before it makes any
    // files.
    if (QString(KR_ODA_EZDXF_PYTHON).isEmpty()) {
        doctest::skip();
        MESSAGE("skipped: python3-ezdxf is missing (scripts/deps.sh installs it)");
        return;
    }
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("image.dxf"));
    const QString written = dir.filePath(QStringLiteral("written.dxf"));
    // Shown, unaligned and transparent (11); brightness 30, contrast 60,
    // fade 10, not clipped.
    imageEzdxf(QStringLiteral(R"(
import sys, ezdxf
doc = ezdxf.new("R2010")
definition = doc.add_image_def(filename="photo.png", size_in_pixel=(640, 480))
image = doc.modelspace().add_image(definition, insert=(2, 3), size_in_units=(6.4, 4.8))
image.dxf.flags = 11
image.dxf.brightness = 30
image.dxf.contrast = 60
image.dxf.fade = 10
image.dxf.clipping = 0
doc.saveas(sys.argv[1])
)"),
               {source});
    OdStaticRxObject<OdDbHostAppServices2> services;
    const OdDbDatabasePtr db = services.readFile(OdString(source));
    {
        // The inner scope ends the write opening before the drawing is written out.
        OdDbObjectPtr object = imageFirstEntity(db).openObject(OdDb::kForWrite);
        OdDbRasterImage* image = OdDbRasterImage::cast(object.get());
        REQUIRE(image);
        CHECK(image->brightness() == 30);
        CHECK(image->contrast() == 60);
        CHECK(image->fade() == 10);
        CHECK(image->isSetDisplayOpt(OdDbRasterImage::kTransparent));
        CHECK_FALSE(image->isSetDisplayOpt(OdDbRasterImage::kClip));
        CHECK_FALSE(image->isClipped());
        image->setBrightness(75);
        image->setFade(100);
        // The flags go from 11 (1 + 2 + 8) to 7 (1 + 2 + 4): transparent, 8, is cleared and clip,
        // 4, is set.
        image->setDisplayOpt(OdDbRasterImage::kTransparent, false);
        image->setDisplayOpt(OdDbRasterImage::kClip, true);
        // Separate from the kClip option: this is the state the script prints as clipping, while
        // kClip is a bit of the flags. Both have to reach the file.
        image->setClipped(true);
    }
    db->writeFile(OdString(written), OdDb::kDxf, OdDb::kDHL_CURRENT);
    const QStringList read = imageEzdxf(QStringLiteral(R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
image = doc.modelspace().query("IMAGE")[0]
print(len(doc.audit().errors))
print(image.dxf.flags, image.dxf.brightness, image.dxf.contrast, image.dxf.fade, image.dxf.clipping)
print(image.image_def.dxf.filename, image.dxf.insert.x, image.dxf.insert.y)
)"),
                                        {written});
    // First the audit's error count, then the changed settings with contrast still 60, which
    // nobody set, and last the file name and insertion point, which must survive the rewrite
    // untouched.
    CHECK(read == QStringList{QStringLiteral("0"), QStringLiteral("7 75 60 100 1"),
                              QStringLiteral("photo.png 2.0 3.0")});
}
