/*
 * Tests how a profile's file locations are read, set, stored, filled with defaults and resolved on
 * disk. Most cases build an Environment first and then use a CKrSystemFilesImpl directly, or start
 * a profile manager and take the files object of its current profile. Locations reach the disk
 * through a settings store, and some live in host variables instead. Environment variables,
 * command-line switches and the language are shared state, so they have to be set before the
 * object or call that reads them.
 */
#include "KrFilesTestEnvironment.h"
#include "KrPathMacros.h"
#include "KrProfileImpl.h"
#include "KrProfileManagerImpl.h"
#include "KrProductData.h"
#include "KrServicesVersion.h"
#include "KrSettingsImpl.h"
#include "KrSystemFilesImpl.h"
#include <QDir>
#include <QFileInfo>
#include <QSplashScreen>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace KrFilesTest;

namespace {
// Converts to a string list so that a check compares the whole list at once, order and empty
// entries included.
QStringList texts(const KrPathList& list) { return QStringList(list.cbegin(), list.cend()); }

// A store on a file of the test folder, bound before the file exists.
std::unique_ptr<CKrSettingsImpl> storeAt(const QString& file)
{
    return std::make_unique<CKrSettingsImpl>(0, CKrString(file), 0);
}

// The settings group that holds the locations; the same key under another group is not read.
const CKrString kFiles(QStringLiteral("files"));
} // namespace

// The case runs from its top once per subcase, so the environment and the files object are new for
// each.
TEST_CASE("file locations: reading rules")
{
    Environment env;
    CKrSystemFilesImpl files;

    SUBCASE("folders and lists")
    {
        // A folder list is read back with one closing slash per entry, and an empty entry set this
        // way keeps its place. Loading from a store differs in that it drops empty entries.
        files.SetSupportPaths({CKrString("/a//"), CKrString(), CKrString("/b")});
        CHECK(texts(files.GetSupportPaths()) == QStringList({"/a/", "", "/b/"}));
        struct Row { const char* stored; const char* read; };
        // Empty text must stay empty, since a slash added to it would name the root. The root
        // itself stays a single slash, and a closing backslash is read as a slash.
        for (const Row& r : {Row{"/a//", "/a/"}, Row{"", ""}, Row{"/", "/"}, Row{"/x\\", "/x/"}}) {
            CAPTURE(r.stored);
            files.SetTempPath(CKrString(r.stored));
            CHECK(files.GetTempPath() == QString::fromLatin1(r.read));
        }
    }
    SUBCASE("font cache: the shared one in automated tests")
    {
        files.SetFontCachePath(CKrString("/cache/fonts"));
        CHECK(files.GetFontCachePath() == "/cache/fonts/");
        const QString id = QStringLiteral("7");
        // While this variable is set, the getter passes over the stored folder, which is still
        // "/cache/fonts".
        ScopedEnv atf("ATFINSTANCEID", &id);
        CHECK(files.GetFontCachePath() == GetKrUserDataPath(1));
    }
    SUBCASE("cleaning setter")
    {
        // This setter resolves ".." before storing, so "Styles" cancels out and "/Pens/" is left.
        files.SetPlotStyleTablesPath(CKrString("/Styles/../Pens/"));
        CHECK(files.GetPlotStyleTablesPath() == "/Pens/");
        // Clearing keeps the location empty, never the file-system root.
        files.SetLanguageTable(KrLanguageLocation::PlotStyleTablesPath, {{0, CKrString("/default/")}});
        files.SetPlotStyleTablesPath(CKrString());
        CHECK(files.GetPlotStyleTablesPath() == "/default/");
    }
    SUBCASE("language rule")
    {
        CKrUtils::GetLanguageManager().SetSystemLangId(3);
        const CKrString entry0("/styles/"), entry3("/styles/fr/");
        struct Row { QMap<int, CKrString> table; CKrString expected; };
        // With language 3 the lookup takes entry 3 if there is one, then entry 0, and gives empty
        // text for an empty table.
        const Row rows[] = {{{{0, entry0}, {3, entry3}}, entry3}, {{{0, entry0}}, entry0}, {{}, CKrString()}};
        for (const Row& r : rows) {
            files.SetLanguageTable(KrLanguageLocation::MultilineStylePath, r.table);
            CHECK(files.GetMultilineStylePath() == r.expected);
        }
        files.SetLanguageTable(KrLanguageLocation::MultilineStylePath, {{0, entry0}, {2, CKrString("/de/")}, {3, entry3}});
        // A language set in the host goes before the system language, so entry 2 is used although
        // the system still says 3.
        env.host.setLANGUAGE(2);
        CHECK(files.GetMultilineStylePath() == "/de/");
        // A path set by the user outranks the language table.
        files.SetMultilineStylePath(CKrString("/mine/"));
        CHECK(files.GetMultilineStylePath() == "/mine/");
    }
    SUBCASE("compare setter keeps the language default")
    {
        files.SetLanguageTable(KrLanguageLocation::MenuFile, {{0, CKrString("/ui/a.xml")}, {1, CKrString("/ui/en/a.xml")}});
        // The text equals the default for the language in effect, entry 1, so it is not stored as
        // the user's own choice. Had it been stored, the language change below could not move the
        // location to entry 0.
        files.SetMenuFile(CKrString("/ui/en/a.xml"));
        env.host.setLANGUAGE(3); // no entry: entry 0 follows, the stored text stayed empty
        CHECK(files.GetMenuFile() == "/ui/a.xml");
        // This text differs from the default, so it is stored and the table no longer decides.
        files.SetMenuFile(CKrString("/other.xml"));
        CHECK(files.GetMenuFile() == "/other.xml");
    }
    SUBCASE("variable locations")
    {
        const QString autosave = env.root + QStringLiteral("/autosave");
        // The folder has to exist first, because setting the autosave path to a missing one
        // throws, as the check on "/missing" shows.
        QDir().mkpath(autosave);
        files.SetAutoSavePath(CKrString(autosave));
        CHECK(files.GetAutoSavePath() == env.folder(autosave));
        CHECK_THROWS_AS(files.SetAutoSavePath(CKrString(env.root + QStringLiteral("/missing"))), OdError_InvalidSysvarValue);
        files.SetLogFilePath(CKrString(autosave));
        CHECK(files.GetLogFilePath() == autosave); // as the variable holds it
    }
}

TEST_CASE("file locations: load and save")
{
    Environment env;
    const QString file = env.root + QStringLiteral("/profile.xml");

    SUBCASE("stored values")
    {
        CKrSystemFilesImpl files; // the path macros of the test's folders
        auto store = storeAt(file);
        const QString logs = env.root + QStringLiteral("/logs/new");
        // The list is split at semicolons. The empty part is dropped, and "/A" is dropped as a
        // repeat of "/a" because case is ignored, which leaves "/a/" and "/b/".
        store->SetStringValue(kFiles, CKrString("support_paths"), QStringLiteral("/a;;/b;/A"));
        store->SetStringValue(kFiles, CKrString("temp_path"), QStringLiteral("/tmp/x"));
        store->SetStringValue(kFiles, CKrString("log_file_path"), logs);
        store->SetStringValue(kFiles, CKrString("text_editor"), QStringLiteral("vi"));
        files.SetDrawingsPaths({CKrString("/old/")}); // an absent key empties the member
        files.LoadFromSettings(*store);
        CHECK(texts(files.GetSupportPaths()) == QStringList({"/a/", "/b/"}));
        // No font cache key was stored, so the folder is derived from the temporary path that was
        // loaded.
        CHECK(files.GetFontCachePath() == "/tmp/x/FontCache00000700/");
        CHECK(files.GetDrawingsPaths().empty());
        CHECK(files.GetTextEditor() == "vi");
        // Nothing made this folder beforehand: loading creates a missing log folder, parents
        // included, and then hands it to the host variable.
        CHECK(QFileInfo(logs).isDir());
        CHECK(QString(env.host.getLOGFILEPATH()) == logs);
    }
    SUBCASE("a profile without the group")
    {
        QDir().mkpath(env.root + QStringLiteral("/logs"));
        env.host.setLOGFILEPATH(OdString(env.root + QStringLiteral("/logs")));
        auto store = storeAt(file);
        // Gives the store some content but no "files" group. The key has the same name on purpose,
        // to show that it is not picked up from another group.
        store->SetStringValue(CKrString("other"), CKrString("temp_path"), QStringLiteral("/tmp/x"));
        CKrSystemFilesImpl files;
        files.SetTempPath(CKrString("/t/"));
        files.SetSupportPaths({CKrString("/s/")});
        // Loading replaces the state rather than merging into it, so the values set above are
        // emptied and the log path variable is cleared with them.
        files.LoadFromSettings(*store);
        CHECK(files.GetTempPath().isEmpty());
        CHECK(files.GetFontCachePath().isEmpty());
        CHECK(files.GetSupportPaths().empty());
        CHECK(QString(env.host.getLOGFILEPATH()).isEmpty());
    }
    SUBCASE("saved with path macros, without the /s folders")
    {
        const QString extra = env.root + QStringLiteral("/extra");
        QDir().mkpath(extra);
        env.SetSwitches({QStringLiteral("/s"), extra});
        // Taken from the parsed switches, so the text matches what the save compares against. An
        // empty list yields an empty string here, which the next line catches.
        const QString added = env.switches->GetSupportFolders().value(0);
        REQUIRE_FALSE(added.isEmpty());
        CKrSystemFilesImpl files; // macros now name the user data folder
        const CKrString support(env.folder(env.userData + QStringLiteral("/Support")));
        files.SetSupportPaths({support, CKrString(added)});
        {
            auto store = storeAt(file);
            files.SaveToSettings(*store);
            // The user data folder is written as a macro, so the stored profile does not depend on
            // its absolute path. The folder from the /s switch is left out, as it belongs to one
            // start of the program.
            CHECK(store->GetVariant(kFiles, CKrString("support_paths")).toString() == "%KR_APPDATA_PATH%/Support/");
            REQUIRE(store->Save());
        }
        CHECK(files.GetSupportPaths().size() == 2); // kept in memory
        // A second store on the same file: the first one ended with its block, so the values now
        // come from disk and the macro has to expand back to the real folder.
        auto store = storeAt(file);
        REQUIRE(store->Load());
        CKrSystemFilesImpl reread;
        reread.LoadFromSettings(*store);
        CHECK(texts(reread.GetSupportPaths()) == QStringList({support}));
    }
}

TEST_CASE("file locations: first run, later runs and a moved temporary folder")
{
    Environment env;
    // The default files are the source of the copies, so they must be in place before the start.
    env.MakeDefaultFiles();
    const QString extra = env.root + QStringLiteral("/extra");
    QDir().mkpath(extra);
    env.SetSwitches({QStringLiteral("/s"), extra});
    // A user folder holding only a sub-folder is filled; its file stays.
    writeFile(env.userData + QStringLiteral("/UI/en/application.xml"), "mine");

    ProgressLog log;
    QSplashScreen splash;
    auto* recorder = new ProgressRecorder(log);
    recorder->SetSplashScreen(&splash);
    SetKrAppDataManager(recorder);
    CKrProfileManagerImpl manager{KrFilesProfileManagerContext()};
    // Set before StartUp, so code that runs during the start can already find the manager through
    // the context.
    env.context.profiles = &manager;
    manager.StartUp();

    CHECK(log.stepCount == 29);
    CHECK(log.shows == 1);
    CHECK(log.steps == 33);
    CHECK(log.finishes == 1);
    CHECK(log.shown); // the user folders are made: worth a window above the splash
    CHECK(manager.GetCurrentVersionName() == "25.2.0");

    // The user folders, made and filled.
    for (const char* copied : {"Support/support.txt", "UI/readme.txt", "Print Styles/mono.ctb",
                               "RichLine Styles/standard.mln", "Linestyles/standard.lin", "Alias/alias.xml",
                               "Workspace/drafting.xml", "Template/standard.dwt", "Print Settings/setup.xml",
                               "Support/a.1/one.txt", "Support/a.2/two.txt", "Support/Pack.Old/pack.txt"}) {
        CAPTURE(QString::fromLatin1(copied));
        CHECK(QFileInfo::exists(env.userData + QLatin1Char('/') + QLatin1String(copied)));
    }
    // "Pack.Old" contains a dot; a name cut at the dot would have made this folder instead.
    CHECK_FALSE(QFileInfo::exists(env.userData + QStringLiteral("/Support/Pack"))); // full folder names
    // Copying fills gaps and leaves a file alone that the user already has.
    CHECK(readFile(env.userData + QStringLiteral("/UI/en/application.xml")) == "mine");
    CHECK(QFileInfo(env.userData + QStringLiteral("/Fonts")).isDir());
    CHECK(QFileInfo(env.documents + QStringLiteral("/My Drawings")).isDir());

    CKrProfile* profile = manager.GetCurrentProfile();
    REQUIRE(profile);
    CKrSystemFiles& files = *profile->GetSystemFiles();
    const QString userSupport = env.folder(env.userData + QStringLiteral("/Support"));
    // The order is the search order: the /s folder, then the user's folder, then the program's
    // default files.
    CHECK(texts(files.GetSupportPaths()) ==
          QStringList({env.folder(extra), userSupport, env.folder(env.defaultFiles + QStringLiteral("/Support"))}));
    CHECK(files.GetTextEditor() == "Internal");
    CHECK(files.GetMainDictionary() == "enu");
    CHECK(files.GetCustomDictionary() == "sample.cus");
    CHECK(files.GetAltFontFile() == "vesimp.shx");
    CHECK(files.GetFontFileMap() == "fonts.fmp");
    CHECK(files.GetEnterpriseMenuFile() == ".");
    // The file in the language sub-folder is chosen, here the user's own one written before the
    // start.
    CHECK(files.GetMenuFile() == QDir::toNativeSeparators(env.userData + QStringLiteral("/UI/en/application.xml")));
    CHECK(files.GetAliasPath() == QDir::toNativeSeparators(env.userData + QStringLiteral("/Alias/")));
    CHECK(files.GetDgnMapFilePath() == userSupport);
    const KrPathList drawings = files.GetDrawingsPaths();
    REQUIRE(drawings.size() == 1);
    CHECK(QFileInfo(drawings.front()).isDir());
    // The first drawings folder ends with a separator, so the added dot still names that same
    // folder.
    CHECK(files.GetPlotFile() == drawings.front() + QLatin1Char('.'));
    CHECK(files.GetXrefPath() == drawings.front());
    CHECK(files.GetHelpFile().isEmpty()); // no help file installed

    // Temporary and autosave folders: private folders of the user.
    const QString temp = files.GetTempPath();
    CHECK(temp.startsWith(env.tmp + QLatin1Char('/')));
    CHECK(QFileInfo(temp).isDir());
    // One folder is held for the session, and it is the temporary folder itself.
    CHECK(env.held == QStringList({temp}));
    CHECK(files.GetFontCachePath() == temp + QStringLiteral("FontCache00000700/"));
    const QString autosave = env.host.getSAVEFILEPATH();
    // Autosave files go below the cache folder rather than the system's temporary folder.
    CHECK(autosave.startsWith(env.cache + QLatin1Char('/')));
    CHECK(QFileInfo(autosave).isDir());
#ifndef Q_OS_WIN
    struct stat st = {};
    // Looks at the parent of the session's folder. Cleaning the path first removes the closing
    // slash; with it, path() would return the folder itself instead of its parent.
    REQUIRE(::stat(QFile::encodeName(QFileInfo(QDir::cleanPath(temp)).path()).constData(), &st) == 0);
    // Masks the file type bits away, leaving the permissions: full access for the owner and none
    // for group or others.
    CHECK((st.st_mode & 0777) == 0700);
#endif
    CKrSettings& fixed = manager.GetFixedProfile()->GetSettings();
    // The fixed profile remembers the system's temporary folder of this start, which lets a later
    // start notice that it has moved.
    CHECK(fixed.GetVariant(CKrString("system"), CKrString("previous_temppath")).toString() ==
          QDir::toNativeSeparators(env.tmp));

    // Saved without the /s folder.
    manager.ShutDown();
    {
        // Read with a separate store after the shutdown has written the file, so the check sees
        // the disk and not the manager's memory.
        auto store = storeAt(env.userData + QStringLiteral("/Profiles/Default/profile.xml"));
        REQUIRE(store->Load());
        CHECK_FALSE(store->GetStringValue(kFiles, CKrString("support_paths")).contains(extra));
    }

    SUBCASE("a later start keeps what is valid")
    {
        const QString userFile = env.userData + QStringLiteral("/Support/support.txt");
        // Removes one copied default as a marker: if a later start copied again, the file would be
        // back.
        QFile::remove(env.userData + QStringLiteral("/Support/a.1/one.txt"));
        // Emptied so that the check below sees what the second start holds and not the entry of
        // the first.
        env.held.clear();
        // Without the switch, the extra folder could reach the list only through the saved
        // profile, which must not contain it.
        env.SetSwitches({});
        CKrProfileManagerImpl again{KrFilesProfileManagerContext()};
        env.context.profiles = &again;
        again.StartUp();
        CKrSystemFiles& reread = *again.GetCurrentProfile()->GetSystemFiles();
        CHECK(reread.GetTempPath() == temp);
        CHECK(QString(env.host.getSAVEFILEPATH()) == autosave);
        CHECK(texts(reread.GetSupportPaths()) ==
              QStringList({userSupport, env.folder(env.defaultFiles + QStringLiteral("/Support"))}));
        CHECK_FALSE(QFileInfo::exists(env.userData + QStringLiteral("/Support/a.1/one.txt"))); // nothing copied
        CHECK(QFileInfo::exists(userFile));
        CHECK(env.held == QStringList({temp}));
        again.ShutDown();
    }
    SUBCASE("the system's temporary folder moved")
    {
        const QString moved = env.root + QStringLiteral("/tmp2");
        QDir().mkpath(moved);
        // Set before the second manager starts, because the start compares the system's folder
        // with the remembered one.
        ScopedEnv tmp("TMPDIR", &moved);
        CKrProfileManagerImpl again{KrFilesProfileManagerContext()};
        env.context.profiles = &again;
        again.StartUp();
        const QString newTemp = again.GetCurrentProfile()->GetSystemFiles()->GetTempPath();
        // The old folder is still usable, so the new location results from the move and not from a
        // missing folder.
        CHECK(QFileInfo(temp).isDir()); // the old one still exists
        CHECK(newTemp.startsWith(moved + QLatin1Char('/')));
        CHECK(again.GetFixedProfile()->GetSettings().GetVariant(CKrString("system"), CKrString("previous_temppath")).toString() ==
              QDir::toNativeSeparators(moved));
        again.ShutDown();
    }
}

TEST_CASE("file locations: help file, start-up files and language folders")
{
    Environment env;
    env.MakeDefaultFiles();
    env.host.setFCTEMPLATE(OdString()); // no quick-new template until a case names one
    const QString help = env.root + QStringLiteral("/install/Help");
    // The two files differ in name and in extension, and the search below is given neither.
    writeFile(help + QStringLiteral("/de/hilfe.chm"));
    writeFile(help + QStringLiteral("/fr/aide.hlp"));

    // The number selects the sub-folder: 2 is "de", 3 is "fr" and 1 is "en". With -1 the folder
    // itself is searched, without going into its sub-folders.
    CHECK(CKrSystemFilesImpl::FindHelpFile(CKrString(help), 2) == QDir::toNativeSeparators(help + "/de/hilfe.chm"));
    CHECK(CKrSystemFilesImpl::FindHelpFile(CKrString(help), 1).isEmpty()); // no "en" folder
    CHECK(CKrSystemFilesImpl::FindHelpFile(CKrString(help), -1).isEmpty()); // none in the folder itself

    CKrProfileManagerImpl manager{KrFilesProfileManagerContext()};
    env.context.profiles = &manager;
    manager.StartUp();
    CKrSystemFiles& files = *manager.GetCurrentProfile()->GetSystemFiles();
    // Entry 0 falls back to language 2; other languages are listed where they differ.
    const QMap<int, CKrString> table = files.GetLanguageTable(KrLanguageLocation::HelpFile);
    // Language 2 has a help file but no entry of its own, since it would repeat entry 0. Language
    // 3 differs and is listed.
    CHECK(table.keys() == QList<int>({0, 3}));
    CHECK(table.value(0) == QDir::toNativeSeparators(help + "/de/hilfe.chm"));
    CHECK(table.value(3) == QDir::toNativeSeparators(help + "/fr/aide.hlp"));
    CHECK(files.GetHelpFile() == table.value(0)); // the system language (1) has no entry
    env.host.setLANGUAGE(3);
    CHECK(files.GetHelpFile() == table.value(3));
    // Put back so that the subcases start from the system language again.
    env.host.setLANGUAGE(0);

    SUBCASE("the profile's help file name wins, existing or not")
    {
        manager.GetCurrentProfile()->GetSystemPreferences().SetHelpFileName(CKrString("manual.chm"));
        // The defaults are worked out again because the name was changed after the start. No
        // "manual.chm" exists, so the path is built from the name and the help folder without
        // looking for the file.
        files.InitDefaults();
        CHECK(files.GetHelpFile() == QDir::toNativeSeparators(help + "/manual.chm"));
    }
    SUBCASE("quick-new template only as a file")
    {
        files.ResolveStartupFiles();
        CHECK(files.GetSmartNewTemplateFile().isEmpty()); // FCTEMPLATE empty: never the folder itself
        // The bare name is looked up in the user's template folder, where the start has copied
        // "standard.dwt" from the default files.
        env.host.setFCTEMPLATE(OdString("standard.dwt"));
        files.ResolveStartupFiles();
        CHECK(files.GetSmartNewTemplateFile() == QDir::toNativeSeparators(env.userData + "/Template/standard.dwt"));
    }
    SUBCASE("font mapping file of the installation")
    {
        // Written after the start, so the start-up files are resolved a second time to find it.
        writeFile(env.root + QStringLiteral("/install/Fonts/fonts.fmp"));
        files.ResolveStartupFiles();
        CHECK(files.GetFontFileMap() == QDir::toNativeSeparators(env.root + "/install/Fonts/fonts.fmp"));
    }
    SUBCASE("language sub-folders")
    {
        QDir().mkpath(env.userData + QStringLiteral("/Template/de"));
        // Language 3 has no "fr" folder here. With the last argument true the search goes on to
        // "de"; with false, as in the next check, it ends at the template folder itself.
        CHECK(CKrSystemFilesImpl::FindLanguageSubfolder(CKrString("Template/"), 3, false, true) ==
              QDir::toNativeSeparators(env.userData + "/Template/de/"));
        CHECK(CKrSystemFilesImpl::FindLanguageSubfolder(CKrString("Template/"), 3, false, false) ==
              QDir::toNativeSeparators(env.userData + "/Template/"));
        // If the folder itself does not exist either, the result is empty rather than a path that
        // leads nowhere.
        CHECK(CKrSystemFilesImpl::FindLanguageSubfolder(CKrString("Nothing/"), 2, false, true).isEmpty());
    }
    manager.ShutDown();
}

TEST_CASE("file locations: samples folder where the machine's folder cannot be made")
{
    Environment env;
    // A plain file at this place makes it impossible to create folders below it, whatever the
    // user's permissions are.
    writeFile(env.root + QStringLiteral("/blocked"));
    const QString machine = env.root + QStringLiteral("/blocked/machine");
    // Moves the system-wide settings path below that file, so the machine's samples folder cannot
    // be made.
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, machine);
    const QString share = env.root + QStringLiteral("/share");
    // Directs the user's data location into the test folder, where the replacement can be created
    // and recognised by its prefix.
    ScopedEnv data("XDG_DATA_HOME", &share);
    CKrSystemFilesImpl files;

    SUBCASE("the program's data folder takes its place")
    {
        files.InitDefaults();
        const KrPathList drawings = files.GetDrawingsPaths();
        REQUIRE(drawings.size() == 1);
        CHECK(drawings.front().startsWith(share + QLatin1Char('/')));
        CHECK(drawings.front().endsWith(QStringLiteral(" x64/Samples/")));
        CHECK(QFileInfo(drawings.front()).isDir());
    }
    SUBCASE("a listed samples folder that is gone is dropped, the user's own folders stay")
    {
        const QString own = env.root + QStringLiteral("/mine");
        QDir().mkpath(own);
        // The per-machine folder as an earlier start listed it.
        const QString gone = QDir::toNativeSeparators(QStringLiteral("%1/%2/%3 x64/Samples/")
                                                          .arg(machine, KrManufacturer(), KrProgramNameAndVersion()));
        files.SetDrawingsPaths({CKrString(own), CKrString(gone)});
        files.InitDefaults();
        const KrPathList drawings = files.GetDrawingsPaths();
        // The missing folder is replaced, not just removed: two entries go in and two come out,
        // the user's own first and the replacement after it.
        REQUIRE(drawings.size() == 2);
        CHECK(drawings.front() == env.folder(own));
        CHECK(drawings.back().startsWith(share + QLatin1Char('/')));
    }
    SUBCASE("no samples folder at all: none is listed")
    {
        const QString blockedShare = env.root + QStringLiteral("/blocked/share");
        // Now the replacement is blocked by the same plain file, so neither place can hold the
        // samples.
        ScopedEnv noData("XDG_DATA_HOME", &blockedShare);
        files.InitDefaults();
        CHECK(files.GetDrawingsPaths().empty());
    }
}

TEST_CASE("file locations: copies and folders never leave their place")
{
    Environment env;
    const QString source = env.root + QStringLiteral("/src");
    writeFile(source + QStringLiteral("/a.txt"), "new");
    writeFile(source + QStringLiteral("/sub.dir/b.txt"), "new");

    SUBCASE("a missing target is not made")
    {
        const QString target = env.root + QStringLiteral("/missing");
        // The target has to exist beforehand; this copy does not create its top folder.
        CKrSystemFilesImpl::CopyFolderRecursive(source, target);
        CHECK_FALSE(QFileInfo::exists(target));
    }
    SUBCASE("missing files only")
    {
        const QString target = env.root + QStringLiteral("/dst");
        // The same name with different content, so the check can tell a kept file from an
        // overwritten one.
        writeFile(target + QStringLiteral("/a.txt"), "old");
        CKrSystemFilesImpl::CopyMissingFilesRecursive(source, target);
        CHECK(readFile(target + QStringLiteral("/a.txt")) == "old");
        CHECK(readFile(target + QStringLiteral("/sub.dir/b.txt")) == "new");
        // An installed read-only file gives a copy its user may change.
        writeFile(source + QStringLiteral("/ro.txt"));
        // A plain copy takes over the permissions of its source, which would leave the user with a
        // file that cannot be edited. The copy therefore has to gain write access for its owner.
        QFile::setPermissions(source + QStringLiteral("/ro.txt"), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        CKrSystemFilesImpl::CopyMissingFilesRecursive(source, target);
        CHECK(QFile::permissions(target + QStringLiteral("/ro.txt")).testFlag(QFileDevice::WriteOwner));
        // Into itself: nothing happens.
        CKrSystemFilesImpl::CopyMissingFilesRecursive(source, source + QStringLiteral("/sub.dir"));
        CHECK_FALSE(QFileInfo::exists(source + QStringLiteral("/sub.dir/sub.dir")));
    }
    SUBCASE("no user data folder, no sub-folder")
    {
        // The user data folder can come from this variable or from the version names. Both are
        // taken away, and the overrides are read again because the variable changed after the
        // environment was set up.
        ScopedEnv unset("KR_HOLVANE_APPDATA_DIR", nullptr);
        InitUserDataOverrides();
        SetKrUserDataVersionNames(CKrString(), CKrString());
        // An empty result stands for no location. Joining an empty base with the name would give a
        // relative "Support/" that depends on the current directory.
        CHECK(CKrSystemFilesImpl::PrepareUserSubfolder(CKrString("Support/"), CKrString(source), true, false, true).isEmpty());
        CHECK(CKrSystemFilesImpl::FindLanguageSubfolder(CKrString("Support/"), 1, false, true).isEmpty());
    }
    SUBCASE("relative and listed folders")
    {
        // A relative name is resolved against the program's folder, not the current directory; an
        // absolute path is kept.
        CHECK(CKrSystemFilesImpl::ResolveSupportFolder(CKrString("Extra")) ==
              QDir::toNativeSeparators(env.appDir + QStringLiteral("/Extra")));
        CHECK(CKrSystemFilesImpl::ResolveSupportFolder(CKrString("/abs")) == QDir::toNativeSeparators("/abs"));
        // An empty list counts as complete, since nothing in it is missing, but one empty entry
        // makes the answer false.
        CHECK(CKrSystemFilesImpl::AllFoldersExist({}));
        CHECK(CKrSystemFilesImpl::AllFoldersExist({CKrString(source)}));
        CHECK_FALSE(CKrSystemFilesImpl::AllFoldersExist({CKrString(source), CKrString()}));
    }
#ifndef Q_OS_WIN
    SUBCASE("a planted temporary folder is not used")
    {
        // The root's name is made from the effective user id, so it can be worked out ahead: id
        // 1000 gives "velmc-user-1000".
        const QString predicted = env.tmp + QStringLiteral("/velmc-user-") + QString::number(::geteuid());
        const QString elsewhere = env.root + QStringLiteral("/elsewhere");
        QDir().mkpath(elsewhere);
        // A link to an existing folder occupies that name. The root must then come from the cache
        // folder, and nothing may be written through the link, which is why the linked folder has
        // to stay empty.
        REQUIRE(QFile::link(elsewhere, predicted));
        const QString root = CKrSystemFilesImpl::PrivateTempRoot();
        CHECK(root.startsWith(env.cache + QLatin1Char('/')));
        CHECK(QDir(elsewhere).isEmpty());
    }
    SUBCASE("a missing system temporary folder")
    {
        const QString missing = env.root + QStringLiteral("/no-such-tmp");
        // The system names a temporary folder that does not exist. It is not created, and the
        // cache folder is used instead.
        ScopedEnv tmp("TMPDIR", &missing);
        CHECK(CKrSystemFilesImpl::PrivateTempRoot().startsWith(env.cache + QLatin1Char('/')));
    }
    SUBCASE("an open temporary folder is closed")
    {
        const QString predicted = env.tmp + QStringLiteral("/velmc-user-") + QString::number(::geteuid());
        // The mode is set explicitly after this, because the permissions of a new folder depend on
        // the process's mask.
        QDir().mkpath(predicted);
        ::chmod(QFile::encodeName(predicted).constData(), 0777);
        // A real folder of the same user is kept under its name, unlike the link above, and its
        // mode is reduced from 0777 to 0700.
        CHECK(CKrSystemFilesImpl::PrivateTempRoot() == predicted);
        struct stat st = {};
        REQUIRE(::stat(QFile::encodeName(predicted).constData(), &st) == 0);
        CHECK((st.st_mode & 0777) == 0700);
    }
#endif
}

TEST_CASE("file locations: the shipped default files")
{
    // The tree in the sources, as the build installs it beside the program.
    const QString shipped = QDir::cleanPath(QFileInfo(QStringLiteral(__FILE__)).absolutePath() +
                                            QStringLiteral("/../../../../resources/Default Files"));
    // The path is fixed at compile time and leads four levels up from this folder to the resources
    // beside "Desktop". Where the sources are absent, the case ends here without a check and
    // counts as passed.
    if (!QFileInfo(shipped).isDir())
        return; // run away from the sources
    int major = 0, minor = 0, build = 0;
    // The version file has to parse into its three numbers; their values are not compared, so a
    // new data version needs no change here.
    CHECK(KrParseDataVersion(KrReadDefaultFilesVersion(shipped), major, minor, build));
    for (const char* folder : {"Support", "UI", "UI/en", "Print Styles", "RichLine Styles", "Linestyles", "Alias",
                               "Workspace", "Template", "Print Settings", "Drawing Components/Frames",
                               "Drawing Components/Title Blocks"}) {
        CAPTURE(QString::fromLatin1(folder));
        // Counts files directly inside the folder and ignores sub-folders, which is why "UI" and
        // "UI/en" are listed separately.
        CHECK_FALSE(QDir(shipped + QLatin1Char('/') + QLatin1String(folder)).entryList(QDir::Files).isEmpty());
    }
}
