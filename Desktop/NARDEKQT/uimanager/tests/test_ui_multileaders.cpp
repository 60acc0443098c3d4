// Multileaders of drawings written by another program: their object menu,
// the double click inside and beside their content, and the file written
// back.
#include "KrUIMouseTestWorld.h"
#include "OdDbMLeader.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

namespace {
// Written by python3-ezdxf (data/multileaders.py): handle 100 a text
// multileader whose text starts left of the origin with the origin inside,
// 101 a block multileader showing a circle of radius 2 about (40, 40).
QString uiMLeaderFixture()
{
    return QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("data/multileaders.dxf"));
}

OdSmartPtr<OdDbMLeader> uiMLeaderAt(OdDbDatabase* db, OdUInt64 handle)
{
    const OdDbObjectId id = db->getOdDbObjectId(OdDbHandle(handle));
    OdDbObjectPtr object = id.isNull() ? OdDbObjectPtr() : id.openObject(OdDb::kForRead);
    return OdSmartPtr<OdDbMLeader>(dynamic_cast<OdDbMLeader*>(object.get()));
}

// What python3-ezdxf reads of the file's multileaders: one line each with
// the handle, the content type and the text; empty when it cannot run.
QString uiMLeaderEzdxf(const QString& file, QString& skipped)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo::exists(python)) {
        skipped = QStringLiteral("no /usr/bin/python3");
        return QString();
    }
    QProcess process;
    process.start(python, {QStringLiteral("-c"),
                           QStringLiteral("import sys\n"
                                          "try:\n import ezdxf\nexcept ImportError:\n sys.exit(77)\n"
                                          "doc = ezdxf.readfile(sys.argv[1])\n"
                                          "auditor = doc.audit()\n"
                                          "print('errors', len(auditor.errors))\n"
                                          "for m in doc.modelspace().query('MULTILEADER'):\n"
                                          " t = m.context.mtext\n"
                                          " print(m.dxf.handle, m.dxf.content_type, t.default_content if t else '-')\n"),
                           file});
    process.waitForFinished(60000);
    if (process.exitCode() == 77) {
        skipped = QStringLiteral("python3-ezdxf is missing");
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}
} // namespace

TEST_CASE("multileaders from another program's file: object menu, double click in and beside the content, written back")
{
    UIMouseWorld world;
    world.db = world.kit.readFile(OdString(uiMLeaderFixture()));
    REQUIRE(world.db);
    world.document->database = world.db;
    OdSmartPtr<OdDbMLeader> text = uiMLeaderAt(world.db.get(), 0x100);
    OdSmartPtr<OdDbMLeader> block = uiMLeaderAt(world.db.get(), 0x101);
    REQUIRE(text);
    REQUIRE(block);

    // What the file holds, as its writer made it.
    CHECK(text->contentType() == OdDbMLeader::kMTextContent);
    CHECK(block->contentType() == OdDbMLeader::kBlockContent);
    CHECK(text->mtextContents() == "NOTE\\PSECOND LINE");
    CHECK(text->plane().normal().isEqualTo(OdGeVector3d(0.0, 0.0, 1.0)));
    OdGeExtents3d box;
    REQUIRE(text->getContentGeomExtents(box) == eOk);
    // The text hangs from its location (-3, 1): two lines of height 2.5.
    CHECK(box.maxPoint().y == doctest::Approx(1.0));
    CHECK(box.minPoint().x == doctest::Approx(-3.0));
    CHECK(box.minPoint().y < -2.5 - 2.5);
    CHECK(box.maxPoint().x > 0.0);
    // The block's circle: radius 2 about (40, 40), scale 1.
    REQUIRE(block->getContentGeomExtents(box) == eOk);
    CHECK(box.minPoint().x == doctest::Approx(38.0));
    CHECK(box.minPoint().y == doctest::Approx(38.0));
    CHECK(box.maxPoint().x == doctest::Approx(42.0));
    CHECK(box.maxPoint().y == doctest::Approx(42.0));

    // Both choose the multileader's object menu.
    for (const OdDbObjectId& id : {text->objectId(), block->objectId()}) {
        world.select({id});
        const OdRxClass* cls = nullptr;
        CHECK(CKrUIImpl::GetContextObjectName(world.document.get(), world.document->selection, cls) == "MULTILEADER");
    }
    // The click (no view: the origin) is inside the text, not the block.
    CKrUIGroup* group = world.group("A");
    world.action(group, "MULTIEADERCONTENTEDIT", "A_CONTENTEDIT");
    world.action(group, "MULTILEADER", "A_MULTILEADER");
    const struct
    {
        OdDbObjectId id;
        const char* ran;
    } clicks[] = {{text->objectId(), "A_CONTENTEDIT"}, {block->objectId(), "A_MULTILEADER"}};
    for (const auto& click : clicks) {
        world.context.executed.clear();
        world.select({click.id});
        CHECK(world.ui->RunDoubleClickAction(QPoint(), false));
        CHECK(world.context.executed == QStringList({click.ran}));
    }

    // Written back, then read by the kit and by ezdxf: the same multileaders
    // (a file's own groups go back as they were), and one made here.
    OdSmartPtr<OdDbMLeader> made = OdRxObjectImpl<OdDbMLeader>::createObject();
    made->setContentType(OdDbMLeader::kMTextContent);
    made->setContentGeomExtents(OdGeExtents3d(OdGePoint3d(10, 10, 0), OdGePoint3d(16, 12, 0)));
    const OdDbObjectId madeId = world.append(made.get());
    const OdUInt64 madeHandle = OdUInt64(madeId.getHandle());
    text = OdSmartPtr<OdDbMLeader>();
    block = OdSmartPtr<OdDbMLeader>();
    made = OdSmartPtr<OdDbMLeader>();
    QTemporaryDir folder;
    const QString written = folder.filePath(QStringLiteral("written.dxf"));
    world.db->writeFile(OdString(written), OdDb::kDxf, OdDb::kDHL_1032);
    OdDbDatabasePtr again = world.kit.readFile(OdString(written));
    OdSmartPtr<OdDbMLeader> textAgain = uiMLeaderAt(again.get(), 0x100);
    OdSmartPtr<OdDbMLeader> madeAgain = uiMLeaderAt(again.get(), madeHandle);
    REQUIRE(textAgain);
    REQUIRE(madeAgain);
    CHECK(textAgain->mtextContents() == "NOTE\\PSECOND LINE");
    CHECK(uiMLeaderAt(again.get(), 0x101)->contentType() == OdDbMLeader::kBlockContent);
    CHECK(madeAgain->contentType() == OdDbMLeader::kMTextContent);
    REQUIRE(madeAgain->getContentGeomExtents(box) == eOk);
    CHECK(box.minPoint().x == doctest::Approx(10.0));
    CHECK(box.minPoint().y == doctest::Approx(10.0));
    CHECK(box.maxPoint().x == doctest::Approx(16.0));
    CHECK(box.maxPoint().y == doctest::Approx(12.0));

    QString skipped;
    const QString seen = uiMLeaderEzdxf(written, skipped);
    if (!skipped.isEmpty()) {
        MESSAGE("ezdxf's reading skipped: " << skipped.toStdString());
        return;
    }
    const QStringList lines = seen.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    CHECK(lines.value(0) == "errors 0");
    CHECK(lines.contains(QStringLiteral("100 2 NOTE\\PSECOND LINE")));
    CHECK(lines.contains(QStringLiteral("101 1 -")));
    const QString madeLine = QStringLiteral("%1 2").arg(madeHandle, 0, 16).toUpper();
    CHECK(std::any_of(lines.begin(), lines.end(), [&madeLine](const QString& line) { return line.trimmed() == madeLine; }));
}
