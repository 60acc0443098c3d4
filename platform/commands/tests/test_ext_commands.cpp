// The command module stand-in: its loading by name, its commands in the
// kit's command stack, typed file names, save formats, keywords and the
// autosave files' names. What the commands do in the running program is
// checked by the process tests (tests/process/test_ext_commands.cpp).
#include "KrDocumentStub.h"
#include "KrExtCommands.h"
#include "KrExtCommandsSupport.h"
#include "KrFileData.h"
#include "OdDbDatabase.h"
#include "OdEdCommandStack.h"
#include "OdGsView.h"
#include "OdRxDynamicLinker.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <unistd.h>

namespace {
// The current folder for the scope.
struct ExtCurrentFolder
{
    QString previous = QDir::currentPath();
    explicit ExtCurrentFolder(const QString& path) { QDir::setCurrent(path); }
    ~ExtCurrentFolder() { QDir::setCurrent(previous); }
};

class ExtNamedDocument : public CKrDocumentStub
{
public:
    ExtNamedDocument(QString name, OdInt16 id) : m_name(std::move(name)), m_id(id) {}
    CKrString GetFileName() const override { return CKrString(m_name); }
    OdInt16 GetDocumentId() const override { return m_id; }

private:
    QString m_name;
    OdInt16 m_id;
};
} // namespace

TEST_CASE("ExtCommands loads by name as a stand-in that registers its commands, and unloading takes them away")
{
    const OdString name(kKrExtCommandsModule);
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    // Inside the running program (velmc /ut) the start-up loaded it already:
    // this load is one more, and its unload leaves the program's.
    const bool programs = odrxHasModuleFactory(name) && linker->isModuleLoaded(name);
    KrRegisterExtCommandsModule();
    KrRegisterExtCommandsModule(); // twice is once
    OdEdCommandStackPtr stack = odedRegCmds();
    REQUIRE(linker->loadApp(name));
    CHECK(linker->lastRequest().result == OdRxModuleRequest::kStandIn);
    CHECK(linker->lastRequest().resultText() == "stand-in");
    CHECK(linker->isStandInModule(name));

    const QStringList expected{"NEW",   "SMARTNEW", "REPLACENEW", "RNEW", "OPEN", "SETACTIVEDOCUMENT", "CLOSE", "CLOSEALL", "QSAVE", "SAVE",
                               "SAVEAS", "EXIT", "QUIT", "SETVAR", "HELP", "LOADSCRIPT", "ZOOM", "PAN", "REGEN",
                               "UNDO", "U", "REDO", "UNDELETE", "MAINSELECT", "SNAPGRIP", "PAN_INTERNAL", "DROPGEOMETRY",
                               "ANNOTATIVEINTERNAL"};
    CHECK(KrExtCommandNames() == expected);
    for (const QString& command : expected) {
        CAPTURE(command.toStdString());
        // "_OPEN" is looked up by its global name, "open" by either.
        const OdEdCommandPtr found = stack->lookupCmd(OdString(command.toLower()), OdEdCommandStack::kGlobalNames);
        REQUIRE(found);
        CHECK(QString(found->groupName()) == QLatin1String(kKrExtCommandsGroup));
    }
    // Undoing and the document commands start no undo step; the view
    // commands and SETVAR run inside others.
    CHECK((stack->lookupCmd(OdString("U"))->flags() & OdEdCommand::kNoUndoMarker) != 0);
    CHECK((stack->lookupCmd(OdString("CLOSE"))->flags() & OdEdCommand::kNoUndoMarker) != 0);
    CHECK((stack->lookupCmd(OdString("ZOOM"))->flags() & OdEdCommand::kTransparent) != 0);
    CHECK((stack->lookupCmd(OdString("SETVAR"))->flags() & OdEdCommand::kNoUndoMarker) == 0);
    // Starting a command releases the pickfirst set unless it works with
    // the set (selecting, grip editing) or keeps it (the view commands).
    const std::pair<const char*, OdInt32> pickset[] = {
        {"MAINSELECT", OdEdCommand::kUsePickset},   {"SNAPGRIP", OdEdCommand::kUsePickset},
        {"ZOOM", OdEdCommand::kKeepPickset},        {"PAN", OdEdCommand::kKeepPickset},
        {"PAN_INTERNAL", OdEdCommand::kKeepPickset}, {"REGEN", OdEdCommand::kKeepPickset},
        {"DROPGEOMETRY", 0},                         {"U", 0},
        {"NEW", 0},
    };
    for (const auto& [command, flag] : pickset) {
        CAPTURE(command);
        CHECK((stack->lookupCmd(OdString(command))->flags() &
               (OdEdCommand::kUsePickset | OdEdCommand::kKeepPickset)) == flag);
    }
    CHECK(KrExtAutoSaveInstance() != nullptr);

    // Outside a document a command refuses to run.
    CHECK_THROWS_AS(stack->lookupCmd(OdString("OPEN"))->execute(nullptr), OdError);

    CHECK(linker->unloadModule(name) == !programs);
    CHECK(bool(stack->lookupCmd(OdString("OPEN"), OdEdCommandStack::kGlobalNames, OdString(kKrExtCommandsGroup))) ==
          programs);
    CHECK((KrExtAutoSaveInstance() != nullptr) == programs);
    if (!programs)
        KrUnregisterExtCommandsModule();
}

TEST_CASE("a typed file name becomes a canonical path: quotes and blanks go, links lead to their targets, "
          "control characters and missing folders are refused")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    REQUIRE(QDir(root).mkpath(QStringLiteral("site plans")));
    QFile real(root + QStringLiteral("/site plans/real.dxf"));
    REQUIRE(real.open(QIODevice::WriteOnly));
    real.close();
    REQUIRE(QFile::link(root + QStringLiteral("/site plans/real.dxf"), root + QStringLiteral("/link.dxf")));
    REQUIRE(QFile::link(root + QStringLiteral("/nothing.dxf"), root + QStringLiteral("/dangling.dxf")));
    const ExtCurrentFolder current(root);

    struct Row
    {
        QString typed;
        QString path; // empty: refused
    };
    const Row rows[] = {
        {QStringLiteral("  \"site plans/real.dxf\" "), root + QStringLiteral("/site plans/real.dxf")},
        {QStringLiteral("site plans/../site plans/new.dxf"), root + QStringLiteral("/site plans/new.dxf")},
        {root + QStringLiteral("/link.dxf"), root + QStringLiteral("/site plans/real.dxf")},
        {QStringLiteral("dangling.dxf"), QString()},
        {QStringLiteral("no such folder/new.dxf"), QString()},
        {QStringLiteral("new\n.dxf"), QString()},
        {QStringLiteral("new\x1b[2J.dxf"), QString()},
        {QStringLiteral("new") + QChar(0x202E) + QStringLiteral("fxd.exe"), QString()}, // right-to-left override
        {QStringLiteral("\"\""), QString()},
        {QStringLiteral("$(rm -rf x);.dxf"), root + QStringLiteral("/$(rm -rf x);.dxf")}, // a name, never run
    };
    for (const Row& row : rows) {
        CAPTURE(row.typed.toStdString());
        QString error;
        CHECK(KrExtCheckedPath(row.typed, &error) == row.path);
        CHECK(error.isEmpty() == !row.path.isEmpty());
    }
}

TEST_CASE("save formats: the answers of the format option, and the target's suffix with the default version")
{
    struct Row
    {
        const char* name;
        bool known;
        OdInt32 fileType;
        OdInt32 version;
    };
    const Row rows[] = {
        {"2018", true, CKrFileData::kDxf, OdDb::kDHL_1032}, {"2000", true, CKrFileData::kDxf, OdDb::kDHL_1015},
        {"r12", true, CKrFileData::kDxf, OdDb::kDHL_1009},  {" dwg ", true, CKrFileData::kDwg, OdDb::kDHL_1032},
        {"2001", false, 0, 0},                              {"", false, 0, 0},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        KrExtSaveFormat format;
        CHECK(KrExtFormatFromName(QString::fromLatin1(row.name), format) == row.known);
        if (row.known) {
            CHECK(format.fileType == row.fileType);
            CHECK(format.version == row.version);
        }
    }
    KrExtSaveFormat preferred;
    preferred.version = OdDb::kDHL_1015;
    const KrExtSaveFormat dwg = KrExtFormatForTarget(QStringLiteral("/d/plan.DWG"), preferred);
    CHECK(dwg.fileType == CKrFileData::kDwg);
    const KrExtSaveFormat dxf = KrExtFormatForTarget(QStringLiteral("/d/plan.dxf"), preferred);
    CHECK(dxf.fileType == CKrFileData::kDxf);
    CHECK(dxf.version == OdDb::kDHL_1015);
}

TEST_CASE("keywords are matched by their shortcut or an unambiguous beginning in any letter case, with or without "
          "the '_'")
{
    const QStringList keywords{"Yes", "No", "Cancel", "Number"};
    struct Row
    {
        const char* answer;
        const char* keyword;
    };
    const Row rows[] = {{"y", "Yes"},     {"_NU", "Number"}, {"no", "No"},  {"N", ""},
                        {"cancel", "Cancel"}, {"Canceled", ""}, {"", ""}, {"_", ""}};
    for (const Row& row : rows) {
        CAPTURE(row.answer);
        CHECK(KrExt::MatchKeyword(QString::fromLatin1(row.answer), keywords) == QLatin1String(row.keyword));
    }
    // A shortcut (the capitals) names its keyword where a beginning would
    // be ambiguous.
    const QStringList undo{"Auto", "Control", "BEgin", "End", "Mark", "Back"};
    const Row undoRows[] = {{"b", "Back"}, {"BE", "BEgin"}, {"_be", "BEgin"}, {"bac", "Back"}, {"Beg", "BEgin"},
                            {"e", "End"},  {"bx", ""}};
    for (const Row& row : undoRows) {
        CAPTURE(row.answer);
        CHECK(KrExt::MatchKeyword(QString::fromLatin1(row.answer), undo) == QLatin1String(row.keyword));
    }
}

TEST_CASE("ZOOM scale answers: n, nX and nXP in any letter case; Center shows its point in the middle at the height")
{
    struct Row
    {
        const char* answer;
        bool valid;
        double factor;
        KrExt::ZoomScale scale;
    };
    const Row rows[] = {
        {"2", true, 2, KrExt::ZoomScale::Plain},    {" 0.5x", true, 0.5, KrExt::ZoomScale::Shown},
        {"3XP", true, 3, KrExt::ZoomScale::Paper},  {"1.5xP", true, 1.5, KrExt::ZoomScale::Paper},
        {"0", false, 0, KrExt::ZoomScale::Plain},   {"-2x", false, 0, KrExt::ZoomScale::Shown},
        {"x", false, 0, KrExt::ZoomScale::Shown},   {"2px", false, 0, KrExt::ZoomScale::Shown},
        {"inf", false, 0, KrExt::ZoomScale::Plain}, {"", false, 0, KrExt::ZoomScale::Plain},
    };
    for (const Row& row : rows) {
        CAPTURE(row.answer);
        double factor = 0;
        KrExt::ZoomScale scale = KrExt::ZoomScale::Plain;
        REQUIRE(KrExt::ParseZoomScale(QString::fromLatin1(row.answer), factor, scale) == row.valid);
        if (row.valid) {
            CHECK(factor == doctest::Approx(row.factor));
            CHECK(scale == row.scale);
        }
    }

    // A view twice as wide as high, looking along +Z at 5,5.
    OdGsView view;
    view.setDeviceSize(200, 100);
    REQUIRE(view.zoomWindow({0, 0}, {10, 10}));
    const OdGeVector3d direction = view.viewDirection();
    KrExt::ShowCentered(&view, OdGePoint3d(40, -20, 0), 4.0);
    CHECK(view.target().isEqualTo(OdGePoint3d(40, -20, 0)));
    CHECK(view.viewDirection().isEqualTo(direction));
    CHECK(view.visibleFieldHeight() == doctest::Approx(4.0));
    CHECK(view.visibleFieldWidth() == doctest::Approx(8.0));
    const OdGePoint2d middle = view.worldToDevice(OdGePoint3d(40, -20, 0));
    CHECK(middle.x == doctest::Approx(100.0));
    CHECK(middle.y == doctest::Approx(50.0));
}

TEST_CASE("autosave files: in the folder, by the drawing's base name, apart for drawings of one name in "
          "different folders")
{
    ExtNamedDocument first(QStringLiteral("/site/a/plan.dxf"), 1);
    ExtNamedDocument second(QStringLiteral("/site/b/plan.dxf"), 2);
    ExtNamedDocument untitled(QStringLiteral("Drawing1.dwg"), 3);
    const QString a = KrExtAutoSavePath(&first, QStringLiteral("/tmp/auto"));
    const QString b = KrExtAutoSavePath(&second, QStringLiteral("/tmp/auto"));
    CHECK(a.startsWith(QStringLiteral("/tmp/auto/plan_")));
    CHECK(a.endsWith(QStringLiteral(".sv$")));
    CHECK(a != b);
    CHECK(KrExtAutoSavePath(&first, QStringLiteral("/tmp/auto")) == a); // the same every time
    CHECK(KrExtAutoSavePath(&untitled, QStringLiteral("/tmp/auto")).startsWith(QStringLiteral("/tmp/auto/Drawing1_")));
    CHECK(KrExtAutoSavePath(&first, QString()).isEmpty());
}
