/*
 * Checks which folder the file dialogs start in, how chosen paths are remembered, and how the file
 * name prompts report their results. DialogWorld joins a test environment, a started profile
 * manager and the system services. The cases set host variables and profile paths, then ask
 * GetDialogFolder for a folder by its kind number or pass a chosen path to SetDialogFolder. What
 * is remembered lives in host variables such as LASTOPENFOLDER, so a later lookup depends on the
 * calls before it. The prompts run through a dialog hook, which answers in place of a window.
 */
#include "KrFilesTestEnvironment.h"
#include "KrProfileImpl.h"
#include "KrProfileManagerImpl.h"
#include "KrSystemFilesImpl.h"
#include "KrServicesDialogs.h"
#include "KrSystemServicesImpl.h"
#include <QDir>

using namespace KrFilesTest;

namespace {
// A drawing context whose answers are plain fields, so a case can combine a path, the untitled
// state and the template state freely.
struct Drawing : CKrDialogFolderContext
{
    CKrString file;
    bool untitled = false;
    bool fromTemplate = false;
    CKrString GetFilePath() const override { return file; }
    bool IsUntitled() const override { return untitled; }
    bool IsFromTemplate() const override { return fromTemplate; }
};

// Installs a dialog hook for the life of the object and then puts back the one it found, which
// also lets such objects be nested.
struct FileDialogHook
{
    explicit FileDialogHook(CKrFileDialog::Hook hook) : m_old(CKrFileDialog::GetHook())
    {
        CKrFileDialog::SetHook(std::move(hook));
    }
    ~FileDialogHook() { CKrFileDialog::SetHook(m_old); }
    CKrFileDialog::Hook m_old;
};

// Services and a started profile manager in the test's world.
struct DialogWorld
{
    Environment env;
    CKrProfileManagerImpl profiles{KrFilesProfileManagerContext()};
    CKrSystemServicesImpl services{nullptr};

    DialogWorld()
    {
        // The context must know the profile manager before StartUp runs. Shutdown happens in the
        // destructor body, while the environment and the services still exist.
        env.context.profiles = &profiles;
        profiles.StartUp();
    }
    ~DialogWorld() { profiles.ShutDown(); }
    CKrSystemFiles& files() { return *profiles.GetCurrentProfile()->GetSystemFiles(); }
    QString folder(int kind, const CKrDialogFolderContext* drawing = nullptr)
    {
        // The result starts as a marker text, so a kind that GetDialogFolder does not handle shows
        // up as "unchanged" and not as an empty folder.
        CKrString result("unchanged");
        services.GetDialogFolder(kind, result, drawing);
        return result;
    }
};
} // namespace

TEST_CASE("dialog folders: remembered folders and fallbacks")
{
    DialogWorld w;
    const QString support = w.env.folder(w.env.root + QStringLiteral("/support"));
    const QString drawings = w.env.folder(w.env.root + QStringLiteral("/drawings"));
    w.files().SetSupportPaths({CKrString(support)});
    w.files().SetDrawingsPaths({CKrString(drawings)});
    w.files().SetXrefPath(CKrString("/xrefs"));
    w.env.host.setLASTSHAPEFOLDER(OdString("/shapes/"));
    w.env.host.setLASTOPENFOLDER(OdString("/opened/"));

    SUBCASE("remembering off: the profile's folders")
    {
        w.env.host.setREMEMBERFOLDERS(0);
        // Indexed by kind, 0 to 5. The xref path was set as "/xrefs" and is expected as "/xrefs/",
        // so the answer carries a closing slash.
        const QString expected[] = {drawings, "/xrefs/", drawings, support, support, support};
        for (int kind = 0; kind <= 5; ++kind) {
            CAPTURE(kind);
            CHECK(w.folder(kind) == expected[kind]);
        }
    }
    SUBCASE("remembering on")
    {
        CHECK(w.folder(3) == "/shapes/");
        CHECK(w.folder(4) == support); // nothing remembered
        CHECK(w.folder(0) == "/opened/");
        // Kinds outside the handled range, 8 above and -1 below, leave the caller's string alone.
        CHECK(w.folder(8) == "unchanged");
        CHECK(w.folder(-1) == "unchanged");
    }
    SUBCASE("save and publish")
    {
        Drawing untitled;
        untitled.untitled = true;
        // Kind 6 takes its folder from the drawing, so without a drawing there is nothing to
        // answer and the string stays as it was.
        CHECK(w.folder(6) == "unchanged"); // no drawing
        CHECK(w.folder(6, &untitled) == "/opened/");
        CHECK(w.folder(7, &untitled) == "/opened/"); // LASTPUBLISHFOLDER empty: as kind 6
        w.env.host.setLASTPUBLISHFOLDER(OdString("/published/"));
        CHECK(w.folder(7, &untitled) == "/published/");

        const QString saved = w.env.root + QStringLiteral("/saved");
        QDir().mkpath(saved);
        // The path names a file, and its folder is what gets remembered. The call changes two
        // things that the checks below read: the remembered save folder and LASTOPENFOLDER.
        w.services.SetDialogFolder(0, CKrString(saved + QStringLiteral("/a.dwg")));
        CHECK(w.folder(6, &untitled) == w.env.folder(saved)); // the remembered save folder
        Drawing fromTemplate = untitled;
        fromTemplate.fromTemplate = true;
        CHECK(w.folder(6, &fromTemplate) == w.env.folder(saved)); // LASTOPENFOLDER, set by kind 0

        Drawing named;
        // A drawing with a path of its own gets the folder of that path, ahead of the remembered
        // ones. Nothing in this case creates /new/place, so the isDir check shows that the lookup
        // makes the folder.
        named.file = CKrString(w.env.root + QStringLiteral("/new/place/b.dwg"));
        CHECK(w.folder(6, &named) == w.env.folder(w.env.root + QStringLiteral("/new/place")));
        CHECK(QFileInfo(w.env.root + QStringLiteral("/new/place")).isDir());
    }
    SUBCASE("empty lists fall back to the documents and user data folders")
    {
        w.env.host.setREMEMBERFOLDERS(0);
        // With remembering off and both lists empty, kind 0 falls back to the documents folder and
        // kind 5 to the user data folder. An untitled drawing follows the documents folder too.
        w.files().SetSupportPaths({});
        w.files().SetDrawingsPaths({});
        CHECK(w.folder(0) == w.env.folder(w.env.documents));
        CHECK(w.folder(5) == w.env.folder(w.env.userData));
        Drawing untitled;
        untitled.untitled = true;
        CHECK(w.folder(6, &untitled) == w.env.folder(w.env.documents));
    }
}

TEST_CASE("dialog folders: remembering chosen paths")
{
    DialogWorld w;
    const QString folder = w.env.root + QStringLiteral("/chosen");
    const QString file = folder + QStringLiteral("/c.dwg");
    // The file has to exist along with its folder, because the calls below pass first the folder
    // and then the file, and the two are treated differently.
    writeFile(file);
    w.env.host.setSAVENAME(OdString("before.dwg"));

    // Given a folder, the call remembers it but leaves SAVENAME at "before.dwg". Given the file in
    // the next step, it also stores the full path in SAVENAME.
    w.services.SetDialogFolder(6, CKrString(folder));
    CHECK(QString(w.env.host.getLASTOPENFOLDER()) == w.env.folder(folder));
    CHECK(w.services.GetRememberedSaveFolder() == w.env.folder(folder));
    CHECK(QString(w.env.host.getSAVENAME()) == "before.dwg");

    w.services.SetDialogFolder(6, CKrString(file));
    CHECK(QString(w.env.host.getSAVENAME()) == file);

    w.services.SetDialogFolder(3, CKrString(file));
    CHECK(QString(w.env.host.getLASTSHAPEFOLDER()) == w.env.folder(folder));
    // Kind 9 is not a known one, so the shape folder stored by the call before it must survive.
    w.services.SetDialogFolder(9, CKrString("/x/y.dwg"));
    CHECK(QString(w.env.host.getLASTSHAPEFOLDER()) == w.env.folder(folder));
}

TEST_CASE("dialog folders: drawing extension and file dialogs")
{
    DialogWorld w;
    // Indexed by OPENFILTERINDEX. Both 0 and 6 give ".dwg", so the extension alone does not tell
    // which filter was chosen.
    const char* const expected[] = {".dwg", ".dxf", ".dwf", ".dws", ".dwt", ".shp", ".dwg"};
    for (int index = 0; index <= 6; ++index) {
        CAPTURE(index);
        w.env.host.setOPENFILTERINDEX(index);
        CHECK(w.services.GetDefaultDrawingExtension() == expected[index]);
    }
    // The variable holds only the dialog's filters: another index is refused
    // and the extension stays that of the last one.
    w.env.host.setOPENFILTERINDEX(1);
    for (int index : {-1, 7, 9}) {
        CAPTURE(index);
        CHECK_THROWS_AS(w.env.host.setOPENFILTERINDEX(index), OdError);
        CHECK(w.services.GetDefaultDrawingExtension() == ".dxf");
    }

    int asked = 0;
    // The hook stands for the user: it picks two files and filter 1 and returns kNormal. It also
    // counts its calls, which shows whether a prompt got as far as the dialog.
    FileDialogHook hook([&](const CKrFileDialog::Request& request, QStringList& chosen, int& filter) {
        ++asked;
        CHECK(request.title == "Open");
        CHECK(request.folder == "/start/");
        chosen << QStringLiteral("/start/a.dwg") << QStringLiteral("/start/b.dwg");
        filter = 1;
        return int(KrFileNamePrompt::kNormal);
    });
    int result = 0;
    // Without a place to put the name the call gives -5001, both as its return value and in
    // result. The list version below does the same, and asked stays 0 because no dialog is opened.
    CHECK(w.services.GetFileNameEx(result, nullptr, 0, KrFileNamePrompt::kOpen, CKrString("Open"), CKrString(),
                                   CKrString("dwg"), CKrString(), nullptr, nullptr, 0, nullptr, nullptr, false) == -5001);
    CHECK(result == -5001);
    std::vector<CKrString>* noNames = nullptr;
    CHECK(w.services.GetFileNames(result, noNames, 0, 0, CKrString(), CKrString(), CKrString(), CKrString(), nullptr,
                                  nullptr, 0, nullptr) == -5001);
    CHECK(asked == 0);

    CKrString name("stale");
    CKrString start("/start/");
    int filter = 0;
    KrFileItemPtr item;
    // The hook chose two files, but a prompt for a single name takes the first. The old text
    // "stale" is replaced, and the item carries the same path as the name.
    CHECK(w.services.GetFileNameEx(result, &name, 0, KrFileNamePrompt::kOpen, CKrString("Open"), CKrString(),
                                   CKrString("dwg;dxf"), CKrString(), &filter, &start, 0, nullptr, &item, false) == 5100);
    CHECK(name == QDir::toNativeSeparators("/start/a.dwg"));
    CHECK(filter == 1);
    REQUIRE(bool(item));
    CHECK(item->GetPath() == name);

    std::vector<CKrString> names;
    // The folder is passed by pointer, so it is set again; the hook expects "/start/" whatever the
    // first prompt left in it.
    start = CKrString("/start/");
    CHECK(w.services.GetFileNames(result, &names, 0, KrFileNamePrompt::kOpen, CKrString("Open"), CKrString(),
                                  CKrString(), CKrString(), nullptr, &start, 0, nullptr) == 5100);
    CHECK(names.size() == 2);
}
