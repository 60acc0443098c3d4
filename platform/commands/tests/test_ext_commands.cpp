// The command module stand-in: its loading by name, its commands in the
// kit's command stack, typed file names, save formats, keywords and the
// autosave files' names. What the commands do in the running program is
// checked by the process tests (tests/process/test_ext_commands.cpp).
#include "KrDocumentStub.h"
#include "KrExtCommands.h"
#include "KrExtCommandsSupport.h"
#include "KrFileData.h"
#include "KrImages.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdDbProxy.h"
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
    // The initialiser runs before the constructor body, so the old folder is stored before
    // setCurrent changes it. The destructor puts it back even when a failed REQUIRE leaves the
    // test by an exception.
    QString previous = QDir::currentPath();
    explicit ExtCurrentFolder(const QString& path) { QDir::setCurrent(path); }
    ~ExtCurrentFolder() { QDir::setCurrent(previous); }
};

// A document with a fixed file name and id and nothing else of its own, so the autosave test can
// ask for a path without opening a drawing.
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
    // Registering must come after programs is worked out. The test's own registration supplies a
    // module factory, so a later check could no longer tell whether the program had one before.
    KrRegisterExtCommandsModule();
    KrRegisterExtCommandsModule(); // twice is once
    // The stack is held for the whole test. It is the same one asked again after the unload, to
    // see whether the commands have gone.
    OdEdCommandStackPtr stack = odedRegCmds();
    // REQUIRE rather than CHECK, because the lookups below dereference what they find and would be
    // pointless without the loaded module.
    REQUIRE(linker->loadApp(name));
    CHECK(linker->lastRequest().result == OdRxModuleRequest::kStandIn);
    CHECK(linker->lastRequest().resultText() == "stand-in");
    CHECK(linker->isStandInModule(name));

    // The list is compared whole, so the order counts as well as the names. A command added to the
    // module has to be put here at the same position.
    const QStringList expected{"NEW",   "SMARTNEW", "REPLACENEW", "RNEW", "OPEN", "SETACTIVEDOCUMENT", "CLOSE", "CLOSEALL", "QSAVE", "SAVE",
                               "SAVEAS", "EXIT", "QUIT", "SETVAR", "HELP", "LOADSCRIPT", "ZOOM", "PAN", "REGEN", "DISPLAYQUALITY",
                               "UNDO", "U", "REDO", "_UNDELETE", "MAINSELECT", "SNAPGRIP", "PAN_INTERNAL", "DROPGEOMETRY",
                               "ANNOTATIVEINTERNAL", "LINE", "CIRCLE", "_HATCH", "_DELETE", "ERASE", "MOVE", "COPY", "FILLET", "CHAMFER",
                               "UCS", "BOX", "CYLINDER", "EXTRUDE",
                               "REVOLVE", "SWEEP", "LOFT", "SLICE", "SECTION", "MASSPROP", "SHEET_CONTROL",
                               "SHEETMODE", "MODELMODE", "_MAKEBLOCK", "_-MAKEBLOCK", "_EXPORTDRAWING",
                               "_-EXPORTDRAWING", "INSERT", "-INSERT", "ATTSYNC", "_REFEDIT", "_REFSET", "_REFCLOSE",
                               "_EDITBLOCK", "_-EDITBLOCK", "_CBCLOSE", "PLOT", "-PLOT", "ACTRECORD", "ACTSTOP",
                               "ACTUSERMESSAGE", "ACTUSERINPUT", "ACTBASEPOINT",
                               "APPLOAD", "-APPLOAD", "PROPERTIES", "PROPERTIESCLOSE", "COMMANDLINE",
                               "COMMANDLINEHIDE", "TEXTEDIT", "-TOOLBAR", "CUILOAD",
                               "CUIUNLOAD", "PROXYSETTINGS", "IMAGEMENU"};
    CHECK(KrExtCommandNames() == expected);
    // Each name is looked up in lower case, which shows that lookup ignores letter case: "QSAVE"
    // is asked for as "qsave". The group check then makes sure the command found is this module's
    // and not another's of the same name.
    for (const QString& command : expected) {
        CAPTURE(command.toStdString());
        // "_OPEN" is looked up by its global name, "open" by either.
        const OdEdCommandPtr found = stack->lookupCmd(OdString(command.toLower()), OdEdCommandStack::kGlobalNames);
        REQUIRE(found);
        CHECK(QString(found->groupName()) == QLatin1String(kKrExtCommandsGroup));
    }
    // The commands whose global names begin with "_" are typed without it,
    // or by their local names.
    for (const auto& [typed, global] : {std::pair<const char*, const char*>{"delete", "_DELETE"},
                                        {"undelete", "_UNDELETE"},
                                        {"hatch", "_HATCH"},
                                        {"-makeblock", "_-MAKEBLOCK"},
                                        {"exportdrawing", "_EXPORTDRAWING"}}) {
        CAPTURE(typed);
        const OdEdCommandPtr found = stack->lookupCmd(OdString(typed), OdEdCommandStack::kGlobalNames);
        REQUIRE(found);
        CHECK(QString(found->globalName()) == QLatin1String(global));
    }
    // Local and global names are separate sets. "BLOCK" leads to _MAKEBLOCK when local names are
    // asked for, and the last check in the loop shows that the same word finds nothing among the
    // global names.
    for (const auto& [local, global] : {std::pair<const char*, const char*>{"BLOCK", "_MAKEBLOCK"},
                                        {"-BLOCK", "_-MAKEBLOCK"},
                                        {"WBLOCK", "_EXPORTDRAWING"},
                                        {"-WBLOCK", "_-EXPORTDRAWING"},
                                        {"BEDIT", "_EDITBLOCK"},
                                        {"BCLOSE", "_CBCLOSE"}}) {
        CAPTURE(local);
        const OdEdCommandPtr found = stack->lookupCmd(OdString(local), OdEdCommandStack::kLocalNames);
        REQUIRE(found);
        CHECK(QString(found->globalName()) == QLatin1String(global));
        CHECK_FALSE(stack->lookupCmd(OdString(local), OdEdCommandStack::kGlobalNames));
    }
    // Undoing and the document commands start no undo step; the view
    // commands and SETVAR run inside others.
    CHECK((stack->lookupCmd(OdString("U"))->flags() & OdEdCommand::kNoUndoMarker) != 0);
    CHECK((stack->lookupCmd(OdString("CLOSE"))->flags() & OdEdCommand::kNoUndoMarker) != 0);
    CHECK((stack->lookupCmd(OdString("ZOOM"))->flags() & OdEdCommand::kTransparent) != 0);
    CHECK((stack->lookupCmd(OdString("SETVAR"))->flags() & OdEdCommand::kNoUndoMarker) == 0);
    // Starting a command releases the pickfirst set unless it works with
    // the set or keeps it (the view commands); ending one that worked with
    // it releases it too, unless it keeps it as well (selecting, grip
    // editing).
    const OdInt32 both = OdEdCommand::kUsePickset | OdEdCommand::kKeepPickset;
    // Each row gives the exact state of the two pickset bits, not just a bit that must be set.
    // ERASE with kUsePickset alone therefore also says that kKeepPickset is clear, and 0 says that
    // both are.
    const std::pair<const char*, OdInt32> pickset[] = {
        {"MAINSELECT", both},                        {"SNAPGRIP", both},
        {"ZOOM", OdEdCommand::kKeepPickset},        {"PAN", OdEdCommand::kKeepPickset},
        {"PAN_INTERNAL", OdEdCommand::kKeepPickset}, {"REGEN", OdEdCommand::kKeepPickset},
        {"DROPGEOMETRY", 0},                         {"U", 0},
        {"NEW", 0},                                  {"LINE", 0},
        {"ERASE", OdEdCommand::kUsePickset},         {"_DELETE", OdEdCommand::kUsePickset},
        {"_MAKEBLOCK", OdEdCommand::kUsePickset},    {"MOVE", OdEdCommand::kUsePickset},
        {"COPY", OdEdCommand::kUsePickset},
    };
    // The mask drops the flags this table says nothing about. ZOOM, for example, is also
    // kTransparent, and comparing its flags unmasked with kKeepPickset would fail.
    for (const auto& [command, flag] : pickset) {
        CAPTURE(command);
        CHECK((stack->lookupCmd(OdString(command))->flags() &
               (OdEdCommand::kUsePickset | OdEdCommand::kKeepPickset)) == flag);
    }
    // The autosave object exists while the module is loaded. The check after the unload expects it
    // to be gone, unless the program's own load keeps the module.
    CHECK(KrExtAutoSaveInstance() != nullptr);

    // Outside a document a command refuses to run.
    CHECK_THROWS_AS(stack->lookupCmd(OdString("OPEN"))->execute(nullptr), OdError);

    // unloadModule is expected to return true when this test's load was the only one. When the
    // program had loaded the module before, its load remains, so the result is false and the
    // commands and the autosave object must still be there.
    CHECK(linker->unloadModule(name) == !programs);
    CHECK(bool(stack->lookupCmd(OdString("OPEN"), OdEdCommandStack::kGlobalNames, OdString(kKrExtCommandsGroup))) ==
          programs);
    CHECK((KrExtAutoSaveInstance() != nullptr) == programs);
    // The registration is taken back only when the test made it. Inside the program it belongs to
    // the start-up and has to outlive this test.
    if (!programs)
        KrUnregisterExtCommandsModule();
}

TEST_CASE("a typed file name becomes a canonical path: quotes and blanks go, links lead to their targets, "
          "control characters and missing folders are refused")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    // The expected paths are built on the canonical root because the checked paths have their
    // links resolved. Where the temporary folder is itself reached through a link, the plain
    // dir.path() would not compare equal.
    const QString root = QDir(dir.path()).canonicalPath();
    REQUIRE(QDir(root).mkpath(QStringLiteral("site plans")));
    QFile real(root + QStringLiteral("/site plans/real.dxf"));
    // Opening for writing creates the empty file. It has to exist so that link.dxf has a target to
    // lead to.
    REQUIRE(real.open(QIODevice::WriteOnly));
    real.close();
    REQUIRE(QFile::link(root + QStringLiteral("/site plans/real.dxf"), root + QStringLiteral("/link.dxf")));
    // The target nothing.dxf is never created, so this link exists but leads nowhere.
    REQUIRE(QFile::link(root + QStringLiteral("/nothing.dxf"), root + QStringLiteral("/dangling.dxf")));
    // Declared after dir, so it is destroyed first: the process leaves the temporary folder before
    // QTemporaryDir removes it. The relative names in the rows are resolved against this folder.
    const ExtCurrentFolder current(root);

    struct Row
    {
        QString typed;
        QString path; // empty: refused
    };
    // A file need not exist to be accepted, but its folder must: "site plans/../site
    // plans/new.dxf" reduces to new.dxf in an existing folder and passes, while "no such
    // folder/new.dxf" is refused. The pair of quotes has nothing left once they are removed and is
    // refused as well.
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
        // The error text and the path exclude each other: a refusal always explains itself, and an
        // accepted name leaves the error empty. The error is declared inside the loop so that no
        // message carries over from an earlier row.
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
    // Names are trimmed and matched in any letter case, as " dwg " and "r12" show. "dwg" gives the
    // same version as "2018". A year that is not a format name, such as "2001", is refused rather
    // than rounded to a neighbour, and so is an empty answer.
    const Row rows[] = {
        {"2018", true, CKrFileData::kDxf, OdDb::kDHL_1032}, {"2000", true, CKrFileData::kDxf, OdDb::kDHL_1015},
        {"r12", true, CKrFileData::kDxf, OdDb::kDHL_1009},  {" dwg ", true, CKrFileData::kDwg, OdDb::kDHL_1032},
        {"2001", false, 0, 0},                              {"", false, 0, 0},
    };
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        KrExtSaveFormat format;
        CHECK(KrExtFormatFromName(QString::fromLatin1(row.name), format) == row.known);
        // For a refused name only the return value is checked. The zeros in those rows fill the
        // fields and are not compared.
        if (row.known) {
            CHECK(format.fileType == row.fileType);
            CHECK(format.version == row.version);
        }
    }
    // The version differs from the 1032 that "2018" gives, so finding 1015 in the DXF result shows
    // that it came from preferred. The file type comes from the suffix, in any letter case:
    // "plan.DWG" gives kDwg.
    KrExtSaveFormat preferred;
    preferred.version = OdDb::kDHL_1015;
    const KrExtSaveFormat dwg = KrExtFormatForTarget(QStringLiteral("/d/plan.DWG"), preferred);
    CHECK(dwg.fileType == CKrFileData::kDwg);
    const KrExtSaveFormat dxf = KrExtFormatForTarget(QStringLiteral("/d/plan.dxf"), preferred);
    CHECK(dxf.fileType == CKrFileData::kDxf);
    CHECK(dxf.version == OdDb::kDHL_1015);
}

TEST_CASE("SAVEAS offers each DXF version the kit writes as a file type of its own; the type chosen is the version")
{
    // The position in this list is the index that the functions below exchange with versions,
    // counting from 0: DXF 2018 is 0, DXF 2007 is 3, DXF R12 is 6. Reordering the text without the
    // version mapping would save in the wrong version.
    CHECK(KrExtSaveAsFileTypes() == QStringLiteral("DXF 2018 (*.dxf);DXF 2013 (*.dxf);DXF 2010 (*.dxf);DXF 2007 (*.dxf);"
                                                   "DXF 2004 (*.dxf);DXF 2000 (*.dxf);DXF R12 (*.dxf);!dwg"));
    const struct
    {
        int index;
        bool known;
        OdInt32 version;
    } rows[] = {{0, true, OdDb::kDHL_1032}, {3, true, OdDb::kDHL_1021}, {5, true, OdDb::kDHL_1015},
                {6, true, OdDb::kDHL_1009}, {7, false, 0},              {-1, false, 0}};
    // Index 7 is the position of the closing "!dwg" entry, which is no DXF version and is refused
    // like the negative index.
    for (const auto& row : rows) {
        CAPTURE(row.index);
        KrExtSaveFormat format;
        // Starting from kDwg makes the later kDxf check meaningful: the function has to set the
        // file type itself, not just leave a value that was already right.
        format.fileType = CKrFileData::kDwg;
        CHECK(KrExtFormatOfFileType(row.index, format) == row.known);
        if (row.known) {
            CHECK(format.fileType == CKrFileData::kDxf);
            CHECK(format.version == row.version);
            // The mapping has to work both ways, so that the type shown for a version is the one
            // that gives this version back: index 3 gives 1021, and 1021 gives 3.
            CHECK(KrExtFileTypeOfVersion(row.version) == row.index);
        }
    }
    // A version the kit does not write starts the dialog at the newest.
    CHECK(KrExtFileTypeOfVersion(OdDb::kDHL_1014) == 0);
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
    // "N" begins both No and Number and is the capital of both, so it gives nothing, while "no"
    // fits only No and "_NU" only Number. "Canceled" is longer than its keyword and therefore is
    // no beginning of it. The result is spelled as in the list, whatever was typed.
    const Row rows[] = {{"y", "Yes"},     {"_NU", "Number"}, {"no", "No"},  {"N", ""},
                        {"cancel", "Cancel"}, {"Canceled", ""}, {"", ""}, {"_", ""}};
    for (const Row& row : rows) {
        CAPTURE(row.answer);
        CHECK(KrExt::MatchKeyword(QString::fromLatin1(row.answer), keywords) == QLatin1String(row.keyword));
    }
    // A shortcut (the capitals) names its keyword where a beginning would
    // be ambiguous.
    const QStringList undo{"Auto", "Control", "BEgin", "End", "Mark", "Back"};
    // "b" begins both BEgin and Back, but it is the whole shortcut of Back, so Back wins; BEgin
    // needs both of its capitals, "be". "bac" and "Beg" are no shortcuts and match as beginnings
    // of one keyword each. "bx" is neither.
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
        // After a refusal the factor and the scale are not compared, so those columns mean nothing
        // in the rows marked false.
        if (row.valid) {
            CHECK(factor == doctest::Approx(row.factor));
            CHECK(scale == row.scale);
        }
    }

    // A view twice as wide as high, looking along +Z at 5,5.
    OdGsView view;
    view.setDeviceSize(200, 100);
    REQUIRE(view.zoomWindow({0, 0}, {10, 10}));
    // Kept from before the call, since centring may move the target and change the field but must
    // not turn the view.
    const OdGeVector3d direction = view.viewDirection();
    KrExt::ShowCentered(&view, OdGePoint3d(40, -20, 0), 4.0);
    CHECK(view.target().isEqualTo(OdGePoint3d(40, -20, 0)));
    CHECK(view.viewDirection().isEqualTo(direction));
    CHECK(view.visibleFieldHeight() == doctest::Approx(4.0));
    // Only the height is given to ShowCentered; the width follows from the device's proportions:
    // 4.0 * 200 / 100 = 8.0.
    CHECK(view.visibleFieldWidth() == doctest::Approx(8.0));
    // The centred point has to land on half the device size, 200 / 2 and 100 / 2, which checks the
    // target and the projection together.
    const OdGePoint2d middle = view.worldToDevice(OdGePoint3d(40, -20, 0));
    CHECK(middle.x == doctest::Approx(100.0));
    CHECK(middle.y == doctest::Approx(50.0));
}

TEST_CASE("autosave files: in the folder, by the drawing's base name, apart for drawings of one name in "
          "different folders")
{
    // The first two documents share the base name "plan" and differ in folder and id, so their
    // autosave paths must differ although both begin with "plan_". The third has a name without a
    // folder, as an unsaved drawing does.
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
    // Without an autosave folder there is no path at all, rather than a path relative to the
    // current folder.
    CHECK(KrExtAutoSavePath(&first, QString()).isEmpty());
}

namespace {
// A drawing of a ray, a leader, a multiline (a kind a drop leaves out) and
// a proxy in model space, and a viewport on the sheet.
const char* const kDropSource = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n"
                                "  0\nSECTION\n  2\nENTITIES\n"
                                "  0\nRAY\n  5\nA30\n  8\n0\n100\nAcDbEntity\n100\nAcDbRay\n"
                                " 10\n1.0\n 20\n2.0\n 30\n0.0\n 11\n1.0\n 21\n0.0\n 31\n0.0\n"
                                "  0\nLEADER\n  5\nA31\n  8\n0\n100\nAcDbEntity\n100\nAcDbLeader\n  3\nStandard\n"
                                " 71\n1\n 72\n0\n 73\n3\n 76\n2\n"
                                " 10\n0.0\n 20\n0.0\n 30\n0.0\n 10\n2.0\n 20\n2.0\n 30\n0.0\n"
                                "  0\nMLINE\n  5\nA32\n  8\n0\n100\nAcDbEntity\n100\nAcDbMline\n  2\nSTANDARD\n"
                                " 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                                "  0\nACAD_PROXY_ENTITY\n  5\nA33\n  8\n0\n100\nAcDbEntity\n100\nAcDbProxyEntity\n"
                                " 90\n499\n 91\n500\n"
                                "  0\nVIEWPORT\n  5\nB00\n100\nAcDbEntity\n 67\n1\n  8\n0\n100\nAcDbViewport\n"
                                " 10\n5.0\n 20\n5.0\n 30\n0.0\n 40\n4.0\n 41\n3.0\n 68\n2\n 69\n2\n"
                                "  0\nENDSEC\n  0\nEOF\n";

// A ray's base point, a leader's first vertex (their first group 10) or a
// viewport's centre.
OdGePoint3d dropPointOf(const OdDbObjectId& id)
{
    // The pointer keeps the object open while the raw pointers cast from it below are in use.
    const OdDbObjectPtr object = id.openObject();
    if (const auto* viewport = OdDbViewport::cast(object.get()))
        return viewport->centerPoint();
    // Rays and leaders are read through their stored DXF groups instead of typed accessors. An
    // object without raw groups stops the test here.
    const auto* raw = dynamic_cast<const OdDbDxfRawGroups*>(object.get());
    REQUIRE(raw);
    const OdDxfGroupList& groups = raw->dxfGroups();
    // find gives the first group 10, and the next two entries are taken as the Y and Z values. The
    // ray's 10, 20 and 30 give (1, 2, 0). The leader has two vertices, so its first one, (0, 0,
    // 0), is the one compared.
    const int at = groups.find(10);
    REQUIRE(at >= 0);
    return OdGePoint3d(QString(groups.string(at)).toDouble(), QString(groups.string(at + 1)).toDouble(),
                       QString(groups.string(at + 2)).toDouble());
}
} // namespace

TEST_CASE("a geometry drop copies or moves rays, leaders and viewports, counts what it could not drop and refuses "
          "a drop with a proxy as a whole")
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("drop.dxf")));
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write(kDropSource);
    // Closing writes out what is still buffered; the drawing is read again by name for each row.
    file.close();
    OdStaticRxObject<OdDbHostAppServices> services;
    struct Row
    {
        const char* name;
        bool otherDrawing;
        bool move;
        bool ontoSheet;
        std::vector<int> dragged; // 0 ray, 1 leader, 2 multiline, 3 proxy, 4 viewport
        int left;                 // -1: refused (209)
    };
    // The last number is how many dragged entities stay behind. In the first row these are the
    // multiline and the viewport, which does not go into model space, so 2. On the sheet the
    // viewport is copied as well, so 0. In the move only the multiline stays, so 1, since the
    // viewport moves where it is.
    const Row rows[] = {
        {"copy into another drawing's model space", true, false, false, {0, 1, 2, 4}, 2},
        {"copy onto another drawing's sheet", true, false, true, {0, 1, 4}, 0},
        {"copy within the drawing", false, false, false, {0, 1}, 0},
        {"move within the drawing", false, true, false, {0, 1, 2, 4}, 1},
        {"a proxy among them", true, false, false, {0, 3}, -1},
        {"a proxy among them, moved", false, true, false, {0, 3}, -1},
    };
    const OdGeVector3d offset(10, 20, 0);
    for (const Row& row : rows) {
        CAPTURE(std::string(row.name));
        // The drawing is read afresh for each row, so a move or a copy made in one row cannot
        // shift the points or counts of the next.
        const OdDbDatabasePtr from = services.readFile(OdString(file.fileName()));
        REQUIRE(from);
        OdArray<OdDbObjectId> all;
        {
            const OdDbObjectPtr model = from->getModelSpaceId().openObject();
            all = OdDbBlockTableRecord::cast(model.get())->entityIds();
            // The order is the source's: ray, leader, multiline, proxy, which is what the indices
            // in dragged rely on. The viewport is not among them, because its group 67 puts it on
            // the sheet.
            REQUIRE(all.size() == 4);
            const OdDbObjectPtr sheet = from->getPaperSpaceId().openObject();
            for (const OdDbObjectId& id : OdDbBlockTableRecord::cast(sheet.get())->entityIds()) {
                const OdDbObjectPtr object = id.openObject();
                // The sheet may hold other viewports. The number 2 is the source viewport's group
                // 69 and picks out that one, which becomes index 4.
                if (OdDbViewport::cast(object.get()) && OdDbViewport::cast(object.get())->number() == 2)
                    all.push_back(id);
            }
            REQUIRE(all.size() == 5);
        }
        OdArray<OdDbObjectId> ids;
        std::vector<OdGePoint3d> before;
        for (int index : row.dragged) {
            ids.push_back(all[size_t(index)]);
            // The multiline and the proxy get a placeholder, as their points are never compared.
            // It also keeps dropPointOf off the proxy, which has no group 10 in the source and
            // would fail there. The placeholder keeps before in step with ids and dragged.
            before.push_back(index == 2 || index == 3 ? OdGePoint3d() : dropPointOf(all[size_t(index)]));
        }
        // Without another drawing, to is the same database as from, which is how the rows within
        // the drawing reach DropEntities.
        const OdDbDatabasePtr to = row.otherDrawing ? services.createDatabase(true, OdDb::kMetric) : from;
        const OdDbObjectId spaceId = row.ontoSheet ? to->getPaperSpaceId() : to->getModelSpaceId();
        // The space is opened inside the lambda and released on return, so counting never keeps it
        // open across the drop.
        const auto count = [&spaceId] {
            const OdDbObjectPtr space = spaceId.openObject();
            return int(OdDbBlockTableRecord::cast(space.get())->entityIds().size());
        };
        const int entitiesBefore = count();
        int left = 0;
        {
            // Only a copy needs a space to put entities into, so for a move none is opened. The
            // enclosing block releases the space opened for writing before it is counted and read
            // again below.
            const OdDbObjectPtr space = row.move ? OdDbObjectPtr() : spaceId.openObject(OdDb::kForWrite);
            // A refusal arrives as an exception with code 209 and is turned into -1, so that one
            // comparison covers refusals and counts. Any other code fails the check.
            try {
                left = KrExt::DropEntities(from.get(), to.get(), OdDbBlockTableRecord::cast(space.get()), ids, offset,
                                           row.move);
            } catch (const OdError& error) {
                CHECK(error.code() == OdResult(209));
                left = -1;
            }
        }
        CHECK(left == row.left);
        // Each refused row drags the ray along with the proxy. Its point still being (1, 2, 0) and
        // the count being unchanged show that the ray was not dropped before the proxy was met.
        if (row.left < 0) {
            // Nothing changed.
            CHECK(count() == entitiesBefore);
            CHECK(dropPointOf(all[0]).isEqualTo(OdGePoint3d(1, 2, 0)));
            continue;
        }
        if (row.move) {
            // The ray, the leader and the viewport moved; the multiline
            // could not.
            for (size_t i = 0; i < ids.size(); ++i)
                if (row.dragged[i] != 2)
                    CHECK(dropPointOf(ids[i]).isEqualTo(before[i] + offset));
            continue;
        }
        // A copy of each kind that goes there, in order, moved.
        const OdDbObjectPtr space = spaceId.openObject();
        // New entities are expected after the existing ones, so the first copy is at index
        // entitiesBefore. Copying within the drawing, the model space goes from 4 entities to 6,
        // with the copies at 4 and 5.
        const OdArray<OdDbObjectId> now = OdDbBlockTableRecord::cast(space.get())->entityIds();
        std::vector<OdGePoint3d> expected;
        // Builds the expected points in drag order, skipping what stays behind. With the offset
        // (10, 20, 0) the ray's copy is due at (11, 22, 0) and the leader's at (10, 20, 0). The
        // viewport counts only when dropped onto the sheet.
        for (size_t i = 0; i < ids.size(); ++i)
            if (row.dragged[i] == 0 || row.dragged[i] == 1 || (row.dragged[i] == 4 && row.ontoSheet))
                expected.push_back(before[i] + offset);
        REQUIRE(int(now.size()) == entitiesBefore + int(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i)
            CHECK(dropPointOf(now[size_t(entitiesBefore) + i]).isEqualTo(expected[i]));
    }
}

TEST_CASE("an image menu entry's slide is drawn from the image library's file or from the file it names; another "
          "one, or one that is no picture, is not (the entry shows its label)")
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("circle.png"));
    QImage drawn(8, 6, QImage::Format_RGB32);
    drawn.fill(Qt::red);
    REQUIRE(drawn.save(picture));
    const QString text = dir.filePath(QStringLiteral("notes.png"));
    // The name ends in .png but the content is plain text, so this case fails on reading the
    // picture and not on a missing file or an unknown suffix.
    QFile notes(text);
    REQUIRE(notes.open(QIODevice::WriteOnly));
    notes.write("no picture");
    notes.close();
    // Links the name Round in the library Shapes.slb to the picture's file. The first case finds
    // it again through both names in other letter cases.
    REQUIRE(CKrImages::KCLB_AddImageLib(QStringLiteral("Shapes.slb"), QStringLiteral("Round"), picture, 1));
    struct Case
    {
        QString library, image;
        bool drawnAgain;
    };
    // The refused cases each fail at a different point: a name the library lacks, a library that
    // was not added, a file that holds no picture, and an entry that names nothing.
    const Case cases[] = {
        {QStringLiteral("SHAPES.SLB"), QStringLiteral("round"), true}, // by the library, any letter case
        {QString(), picture, true},                                     // the file itself
        {QStringLiteral("Shapes.slb"), QStringLiteral("square"), false},
        {QStringLiteral("Other.slb"), QStringLiteral("round"), false},
        {QString(), text, false},
        {QString(), QString(), false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.library.toStdString());
        CAPTURE(c.image.toStdString());
        const QImage shown = KrExtImageMenuPicture(c.library, c.image);
        CHECK(!shown.isNull() == c.drawnAgain);
        // Only the size is compared, 8 by 6, which is enough to tell that the picture came from
        // the file written above.
        if (c.drawnAgain)
            CHECK(shown.size() == drawn.size());
    }
    // The library was added through a static call and not to an object of this test, so it is
    // removed here to keep it from later tests.
    CKrImages::KCLB_DelImageLib(QStringLiteral("Shapes.slb"), QString());
}
