// Built-in defaults of the file locations and the first-run copy of the
// default files.
#include "KrAppDataManager.h"
#include "KrHostAppServices.h"
#include "KrLogger.h"
#include "KrPathMacros.h"
#include "KrProductData.h"
#include "KrProfileManager.h"
#include "KrSettings.h"
#include "KrStartupSwitches.h"
#include "KrSteps.h"
#include "KrSystemFilesImpl.h"
#include "KrUserFolders.h"
#include "KrSystemFilesLocations.h"
#include "KrUtils.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <functional>
#include <gsl/gsl>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

using namespace KrFileLoc;

namespace {
// Paths are joined with forward slashes and turned to the platform's separators at the end. These
// two helpers mark the two sides of that.
QString native(const QString& path) { return QDir::toNativeSeparators(path); }
QString generic(const QString& path) { return QDir::fromNativeSeparators(path); }

bool folderTest(const QString& value) { return !value.isEmpty() && QFileInfo(value).isDir(); }
// Accepts a folder as well as a file, since only existence is tested. DefaultPlotFile depends on
// this.
bool fileTest(const QString& value) { return !value.isEmpty() && QFileInfo::exists(value); }

// Compares the text exactly, so "/a/b" and "/a/b/" count as two entries. A new folder goes to the
// end, which keeps the search order of those already listed.
void appendUnique(KrPathList& list, const QString& folder)
{
    if (std::find(list.cbegin(), list.cend(), folder) == list.cend())
        list.push_back(CKrString(folder));
}

// Upper limit of the loops over the language tables. They start at 1, because entry 0 holds the
// general value.
int languageCount() { return CKrUtils::GetLanguageManager().GetLanguages().size(); }

// True when `inner` is `outer` or lies below it.
bool isInside(const QString& inner, const QString& outer)
{
    // Canonical paths resolve links and "..", but are empty for a path that does not exist, and
    // then the answer is false. The added slash keeps "/a/bc" from counting as inside "/a/b".
    const QString i = QFileInfo(inner).canonicalFilePath();
    const QString o = QFileInfo(outer).canonicalFilePath();
    return !i.isEmpty() && !o.isEmpty() && (i == o || i.startsWith(o + QLatin1Char('/')));
}

// A copy the user may change even when the installed file is read-only.
void copyFile(const QString& from, const QString& to)
{
    // QFile::copy does not overwrite, so a file already at the target stays as it is and its
    // permissions are not touched.
    if (QFile::copy(from, to))
        QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
}

void systemLog(const char* function, const QString& message)
{
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", function, 0, 0, message);
}
} // namespace

// ---------------------------------------------------------------------------
// Helpers

CKrString CKrSystemFilesImpl::LanguageFolderName(int languageId)
{
    return GetLanguageFolderName(languageId);
}

CKrString CKrSystemFilesImpl::GetDefaultFilesFolder()
{
    // The folder from the start-up switch wins over the installed one. With the program in
    // "/opt/app/bin" the latter becomes "/opt/app/Default Files/". cleanPath drops the closing
    // slash, so one is added again: callers append "Support/" and the like directly.
    const KrSystemFilesContext context = KrCurrentFilesContext();
    QString folder;
    if (context.switches && !context.switches->GetDefaultFilesPath().isEmpty())
        folder = context.switches->GetDefaultFilesPath();
    else
        folder = CKrUtils::applicationDirPath() + QLatin1String("/../Default Files/");
    return CKrString(native(QDir::cleanPath(generic(folder)) + QLatin1Char('/')));
}

CKrString CKrSystemFilesImpl::PrepareUserSubfolder(const CKrString& sub, const CKrString& source, bool copy,
                                                   bool useStartupVersion, bool create)
{
    // The create flag is passed on, so a call without it does not ask for the user data folder to
    // be made either. The path is then returned even if nothing exists there.
    const QString base = GetKrUserDataPath(0, true, create, useStartupVersion);
    if (base.isEmpty())
        return CKrString(); // never a folder below the file-system root
    const QString result = native(generic(base) + QLatin1Char('/') + generic(sub));
    // Must come before the copy, because CopyFolderRecursive does nothing when its target is
    // missing.
    if (!sub.isEmpty() && create && !QFileInfo(result).isDir())
        QDir().mkpath(result);
    // Copies only into a folder that holds no file at its top level; subfolders do not count. One
    // file of the user's is enough to keep the defaults from being mixed in again.
    if (copy && !source.isEmpty() && QDir(result).entryInfoList(QDir::Files).isEmpty())
        CopyFolderRecursive(source, result);
    return CKrString(result);
}

// Looks for the language's own folder below the given one, then for that of language 2 if asked,
// and otherwise settles for the folder itself. Empty means that there is no user data folder or no
// such subfolder in it.
CKrString CKrSystemFilesImpl::FindLanguageSubfolder(const CKrString& sub, int languageId, bool useStartupVersion,
                                                    bool alsoLanguage2)
{
    const QString base = GetKrUserDataPath(0, true, true, useStartupVersion);
    if (base.isEmpty())
        return CKrString();
    const QString folder = native(generic(base) + QLatin1Char('/') + generic(sub));
    if (!QFileInfo(folder).isDir())
        return CKrString();
    // The order is the preference: the first folder that exists is the answer.
    QList<int> languages{languageId};
    if (alsoLanguage2)
        languages << 2;
    for (int language : languages) {
        // A language folder is returned with a closing separator, so DefaultMenuFile can append a
        // file name to it directly.
        const QString candidate =
            native(QDir::cleanPath(generic(folder) + QLatin1Char('/') + LanguageFolderName(language)) + QLatin1Char('/'));
        if (QFileInfo(candidate).isDir())
            return CKrString(candidate);
    }
    return CKrString(folder);
}

// A negative language id searches the given folder itself, any other id the language's subfolder.
// The product's default help file is preferred to whatever else lies there.
CKrString CKrSystemFilesImpl::FindHelpFile(const CKrString& folderIn, int languageId)
{
    QString folder = generic(folderIn);
    if (languageId >= 0) {
        const QString name = LanguageFolderName(languageId);
        if (!name.isEmpty() && !folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        folder += name;
    }
    // The empty test is needed because QDir takes an empty path for the current directory, which
    // would be searched instead.
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return CKrString();
    const QString preferred = KrDefaultHelpFile();
    if (!preferred.isEmpty() && QFileInfo::exists(dir.filePath(preferred)))
        return CKrString(native(dir.filePath(preferred)));
    // The entries are not sorted, so with several help files in the folder the one returned
    // depends on the file system.
    const QStringList entries = dir.entryList({QStringLiteral("*.chm"), QStringLiteral("*.hlp")},
                                              QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    if (entries.isEmpty())
        return CKrString();
    return CKrString(native(dir.absolutePath() + QLatin1Char('/') + entries.first()));
}

// Copies a tree into a folder that must already exist. Existing files at the target stay, as
// copyFile does not overwrite.
void CKrSystemFilesImpl::CopyFolderRecursive(const QString& source, const QString& target)
{
    const QDir from(source);
    const QDir to(target);
    // Nothing is made outside an existing target, and a folder is never
    // copied into itself.
    if (source.isEmpty() || target.isEmpty() || !from.exists() || !to.exists() || isInside(target, source))
        return;
    // Linked folders are left out, so a link that points back up the tree cannot make the
    // recursion endless.
    for (const QFileInfo& sub : from.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted)) {
        const QString name = sub.fileName();
        if (name.isEmpty())
            continue;
        // The subfolder must be made first, because the recursive call returns at once for a
        // missing target. If it exists already, mkdir fails without effect and the copy goes on.
        to.mkdir(name);
        CopyFolderRecursive(sub.absoluteFilePath(), native(to.absoluteFilePath(name)));
    }
    for (const QFileInfo& file : from.entryInfoList(QDir::Files, QDir::Unsorted))
        copyFile(file.absoluteFilePath(), native(to.absoluteFilePath(file.fileName())));
}

// Differs from CopyFolderRecursive in that it makes the target with all its parents, so subfolders
// need no mkdir before the recursive call.
void CKrSystemFilesImpl::CopyMissingFilesRecursive(const QString& source, const QString& target)
{
    const QDir from(source);
    if (source.isEmpty() || target.isEmpty() || !from.exists() || isInside(target, source))
        return;
    if (!QFileInfo(target).isDir() && !QDir().mkpath(target))
        return;
    const QDir to(target);
    for (const QFileInfo& file : from.entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        // Only what is missing is copied, so files that the user has changed survive a repeated
        // run.
        if (!QFileInfo::exists(to.absoluteFilePath(file.fileName())))
            copyFile(file.absoluteFilePath(), to.absoluteFilePath(file.fileName()));
    }
    for (const QFileInfo& sub : from.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        CopyMissingFilesRecursive(sub.absoluteFilePath(), to.absoluteFilePath(sub.fileName()));
}

// Relative entries count from the program folder, not from the current directory: with the program
// in "/opt/app/bin", "../Support" becomes "/opt/app/Support". An absolute folder only gets the
// platform's separators.
CKrString CKrSystemFilesImpl::ResolveSupportFolder(const CKrString& folder)
{
    if (QDir::isRelativePath(folder))
        return CKrString(native(QDir::cleanPath(CKrUtils::applicationDirPath() + QLatin1Char('/') + generic(folder))));
    return CKrString(native(folder));
}

// True for an empty list as well, which is why the callers test for emptiness beside it.
bool CKrSystemFilesImpl::AllFoldersExist(const KrPathList& folders)
{
    return std::all_of(folders.cbegin(), folders.cend(), [](const CKrString& f) { return folderTest(f); });
}

// On Windows the system's temporary folder is used as it is. Elsewhere the folder comes from
// KrPrivateTempFolder.
CKrString CKrSystemFilesImpl::PrivateTempRoot()
{
#ifdef Q_OS_WIN
    return CKrString(native(QDir::tempPath()));
#else
    // The kernel's private temporary folder; its fallback in the program's
    // cache folder is logged, since it means the system one was refused.
    const CKrString root = KrPrivateTempFolder();
    // Built only for the comparison and the log line. With "/tmp", a program name "prog" and user
    // id 1000 it is "/tmp/prog-user-1000".
    const QString preferred = QDir::tempPath() + QLatin1Char('/') + KrProgramName() + QLatin1String("-user-") +
                              QString::number(::geteuid());
    if (root != CKrString(preferred))
        systemLog("CKrSystemFilesImpl::PrivateTempRoot",
                  QStringLiteral("\"%1\" is not a private folder of this user; \"%2\" is used").arg(preferred, root));
    return root;
#endif
}

// Used for data that should outlast a cleared temporary folder, such as the autosave folder.
CKrString CKrSystemFilesImpl::PrivateDataRoot()
{
#ifdef Q_OS_WIN
    return CKrString(native(QDir::tempPath()));
#else
    // The program's cache folder, which also holds the network cache.
    const QString root = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // The cache folder is taken only if it can be made private to the user; otherwise the
    // temporary root steps in, which may itself be empty.
    return !root.isEmpty() && KrEnsurePrivateFolder(CKrString(root)) ? CKrString(root) : PrivateTempRoot();
#endif
}

// ---------------------------------------------------------------------------
// Defaults

void CKrSystemFilesImpl::initLanguageTable(int id, const CKrString& sub, const CKrString& first,
                                           bool useStartupVersion, bool alsoLanguage2, bool onlyWhenDifferent)
{
    // Entry 0 is the general folder and is set in every call, so callers that want another value
    // there must write it afterwards, as DefaultAliasPath does.
    QMap<int, CKrString>& table = m_languageTables[id];
    table[0] = first;
    const int count = languageCount();
    for (int language = 1; language < count; ++language) {
        const CKrString folder = FindLanguageSubfolder(sub, language, useStartupVersion, alsoLanguage2);
        // With onlyWhenDifferent a language whose search ends at the general folder gets no entry.
        // Without it each language from 1 up gets one, even if it repeats entry 0.
        if (!onlyWhenDifferent || folder != first)
            table[language] = folder;
    }
}

// What the steps of one pass share.
struct CKrSystemFilesImpl::CKrDefaultsPass
{
    // Taken once at the start, so the steps of a pass work with the same host, profiles and
    // switches. Its pointers may be null, and the steps test them.
    KrSystemFilesContext context;
    CKrAppDataManager* progress = nullptr;
    // The migration choices, read once.
    bool migrateDrawing = false;
    // This and the other choices go to PrepareUserSubfolder as useStartupVersion, which
    // GetKrUserDataPath takes into account when it picks the user data folder.
    bool migrateSystem = false;
    bool migratePrintStyles = false;
    bool migratePrintSettings = false;
    // Ends in a separator, so the steps append a subfolder's name directly.
    QString defaults; // the default-files folder
    QString appDir;
    QString program;
    // Found by the steps on the way.
    bool tempMoved = false;
    // Set by DefaultPlotFile and read by the write-block, library and external reference steps,
    // which must therefore come later. Empty means that no drawing folder is listed, and they
    // leave their values alone.
    QString firstDrawing; // with the plot file
    // Set by FillFromUserDataFolder and read by FillMoreFromUserDataFolder. While it is empty the
    // second step does nothing.
    QString userDataMade; // with the first fallbacks
};

// Fills the locations that are empty or no longer valid and keeps the stored ones that still hold.
// It also makes the user's folders on the way, so it touches the disk and not just the tables.
void CKrSystemFilesImpl::InitDefaults()
{
    CKrDefaultsPass pass;
    pass.context = KrCurrentFilesContext();
    pass.progress = GetKrAppDataManager();
    CKrAppDataManager* const progress = pass.progress;
    progress->SetStepCount(29);
    // Asked without creation: otherwise the question itself could make the folder and blur the
    // test for a first run just below.
    const QString userData = GetKrUserDataPath(0, true, false, false);
    // The window is worth showing above the splash screen when the user
    // folders are made and filled for the first time.
    if (progress->GetSplashScreen() && !QFileInfo(userData + QLatin1String("/Support")).isDir())
        progress->SetShown(true);
    progress->Show();
    // Finished also when a host variable refuses a value and the pass ends.
    const auto finish = gsl::finally([progress] { progress->Finish(); });

    // Without a profile manager the default options apply.
    const CKrMigrationOptions migration =
        pass.context.profiles ? pass.context.profiles->GetMigrationOptions() : CKrMigrationOptions();
    pass.migrateDrawing = migration.DrawingSupportFolders;
    pass.migrateSystem = migration.SystemFolders;
    pass.migratePrintStyles = migration.PrintStyles;
    pass.migratePrintSettings = migration.PrintSettings;
    pass.defaults = GetDefaultFilesFolder();
    pass.appDir = CKrUtils::applicationDirPath();
    pass.program = KrProgramName();

    // Each step but the last two advances the progress (the print settings
    // twice).
    const auto stepped = [progress](std::function<void()> run, int progressSteps = 1) {
        // The step and its count are captured by value because the returned function is run after
        // stepped has returned. The step itself refers to pass, which lives until the end of this
        // method.
        return [progress, run, progressSteps] {
            run();
            for (int i = 0; i < progressSteps; ++i)
                progress->Step();
        };
    };
    // The order matters. The drawing folders come before the plot file, which picks the first of
    // them for later steps; the temporary-folder check comes before the folder it may replace. The
    // user data fallbacks come late, so they reach only what the special defaults left empty.
    KrRunSteps({
        {"support folders", stepped([&] { DefaultSupportPaths(pass); })},
        {"mechanical drawing borders", stepped([&] { DefaultMechanicalPaths(pass, MechDrawingBorderPaths, "Frames/"); })},
        {"mechanical title blocks", stepped([&] { DefaultMechanicalPaths(pass, MechTitleBlockPaths, "Title Blocks/"); })},
        {"menu folders", stepped([&] { DefaultMenusPaths(pass); })},
        {"font folders", stepped([&] { DefaultFontsPaths(pass); })},
        {"plot style tables", stepped([&] { DefaultPlotStyleTablesPath(pass); })},
        {"multiline styles", stepped([&] { DefaultMultilineStylePath(pass); })},
        {"line styles", stepped([&] { DefaultLinetypesPath(pass); })},
        {"drawing folders", stepped([&] { DefaultDrawingsPaths(pass); })},
        {"temporary-folder move", stepped([&] { CheckTempFolderMoved(pass); })},
        {"temporary folder", stepped([&] { DefaultTempPath(pass); })},
        {"help file", stepped([&] { DefaultHelpFile(pass); })},
        {"plot file", stepped([&] { DefaultPlotFile(pass); })},
        {"write-block folder", stepped([&] { DefaultWBlockPath(pass); })},
        {"library folder", stepped([&] { DefaultLibFileLocPath(pass); })},
        {"autosave folder", stepped([&] { DefaultAutoSavePath(pass); })},
        {"alias folder", stepped([&] { DefaultAliasPath(pass); })},
        {"workspace folders", stepped([&] { DefaultWorkspacePaths(pass); })},
        {"text editor", stepped([&] { DefaultText(TextEditor, CKrString("Internal")); })},
        {"main dictionary", stepped([&] { DefaultText(MainDictionary, CKrString("enu")); })},
        {"custom dictionary", stepped([&] { DefaultFoundFile(pass, CustomDictionary, CKrString("sample.cus"), 0); })},
        {"alternative font file", stepped([&] { DefaultText(AltFontFile, CKrString("vesimp.shx")); })},
        {"font mapping file", stepped([&] { DefaultFoundFile(pass, FontFileMap, CKrString("fonts.fmp"), 8); })},
        {"DGN mapping folder", stepped([&] { DefaultDgnMapFilePath(); })},
        {"menu file", stepped([&] { DefaultMenuFile(pass); })},
        {"enterprise menu file", stepped([&] { DefaultText(EnterpriseMenuFile, CKrString(".")); })},
        {"user data fallbacks", stepped([&] { FillFromUserDataFolder(pass); })},
        {"drawing templates", stepped([&] { DefaultTemplateDwgPath(pass); })},
        {"more user data fallbacks", stepped([&] { FillMoreFromUserDataFolder(pass); })},
        {"macro-IDE templates", stepped([&] { DefaultVstaTemplates(pass); })},
        {"external reference folder", stepped([&] { DefaultXrefPath(pass); })},
        {"print settings folder", stepped([&] { DefaultPrintSettingsPath(pass); }, 2)},
        {"macro-IDE host id", [&] { DefaultText(VstaHostId, KrVstaHostId()); }},
        {"default files", [&] { CopyDefaultFiles(pass); }},
    });
}

// ---------------------------------------------------------------------------
// The steps of the defaults

void CKrSystemFilesImpl::DefaultText(int id, const CKrString& value)
{
    // A stored value is kept without a check, since these texts need not be paths.
    if (m_texts[id].isEmpty())
        m_texts[id] = value;
}

// The file that the file search finds, else its bare name.
void CKrSystemFilesImpl::DefaultFoundFile(const CKrDefaultsPass& pass, int id, const CKrString& name, int hint)
{
    if (!m_texts[id].isEmpty())
        return;
    // The bare name is also used when there is no file search. For "fonts.fmp" ResolveStartupFiles
    // later looks for this very value and tries to replace it by a full path.
    const CKrString found = pass.context.findFile ? pass.context.findFile(name, hint) : CKrString();
    m_texts[id] = found.isEmpty() ? name : found;
}

// The stored list decides whether the defaults are needed; folders of "/s"
// come after the stored ones and never stand in for the defaults.
void CKrSystemFilesImpl::DefaultSupportPaths(const CKrDefaultsPass& pass)
{
    // Must be settled before the switch's folders are added: a valid one among them would
    // otherwise pass an empty stored list as good, and the defaults would be missing.
    const bool supportValid = !m_lists[SupportPaths].empty() && AllFoldersExist(GetSupportPaths());
    if (pass.context.switches) {
        for (const QString& folder : pass.context.switches->GetSupportFolders())
            appendUnique(m_lists[SupportPaths], folder);
    }
    if (supportValid)
        return;
    KrPathList list = m_lists[SupportPaths];
    // The user's own Support folder comes before the default one, so a file that the user has
    // changed is found first.
    appendUnique(list, PrepareUserSubfolder(CKrString("Support/"), CKrString(pass.defaults + QLatin1String("Support/")),
                                            true, pass.migrateSystem, true));
    appendUnique(list, native(QDir::cleanPath(generic(pass.defaults) + QLatin1String("Support/"))));
    // Parts are separated by semicolons and empty ones are skipped: "a;;b" gives two folders.
    // Relative ones are resolved against the program folder.
    for (const QString& part : m_additionalSupportPaths.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        appendUnique(list, ResolveSupportFolder(CKrString(QDir::cleanPath(part))));
    // PrepareUserSubfolder gives an empty path when there is no user data folder. Such an entry is
    // removed before the list is stored.
    list.erase(std::remove(list.begin(), list.end(), CKrString()), list.end());
    m_lists[SupportPaths] = list;
}

// Mechanical drawing borders and title blocks: made only with the
// mechanical feature.
void CKrSystemFilesImpl::DefaultMechanicalPaths(const CKrDefaultsPass& pass, int id, const char* name)
{
    if (!m_lists[id].empty() && AllFoldersExist(listValue(id)))
        return;
    // For "Frames/" the source is "Drawing Components/Frames/" and the target "Drawing
    // Components/Mechanical/Frames/". Without the feature the path is still listed, but nothing is
    // made, and the copy stops at the missing target.
    const CKrString folder =
        PrepareUserSubfolder(CKrString(QLatin1String("Drawing Components/Mechanical/") + QLatin1String(name)),
                             CKrString(pass.defaults + QLatin1String("Drawing Components/") + QLatin1String(name)), true,
                             pass.migrateSystem, KrFeatureMechanical());
    if (!folder.isEmpty())
        appendUnique(m_lists[id], folder);
}

void CKrSystemFilesImpl::DefaultMenusPaths(const CKrDefaultsPass& pass)
{
    // Folders in the list that are missing stay there; the user's UI folder is added behind them
    // unless it is listed already.
    if (m_lists[MenusPaths].empty() || !AllFoldersExist(GetMenusPaths()))
        appendUnique(m_lists[MenusPaths], PrepareUserSubfolder(CKrString("UI/"),
                                                               CKrString(pass.defaults + QLatin1String("UI/")), true,
                                                               false, true));
}

void CKrSystemFilesImpl::DefaultFontsPaths(const CKrDefaultsPass& pass)
{
    if (!m_lists[FontsPaths].empty() && AllFoldersExist(GetFontsPaths()))
        return;
    // The program's fonts are listed first and used in place. The user's Fonts folder is only
    // made, not filled, as the copy flag is false.
    const QString fonts = native(QDir::cleanPath(pass.appDir + QLatin1String("/../Fonts/")) + QLatin1Char('/'));
    appendUnique(m_lists[FontsPaths], fonts);
    const CKrString userFonts =
        PrepareUserSubfolder(CKrString("Fonts/"), CKrString(fonts), false, pass.migrateSystem, true);
    if (!userFonts.isEmpty())
        appendUnique(m_lists[FontsPaths], userFonts);
}

// Stored cleaned.
void CKrSystemFilesImpl::DefaultPlotStyleTablesPath(const CKrDefaultsPass& pass)
{
    // A valid stored folder ends the step before the language table is touched, so the table is
    // built only together with a new default.
    if (folderTest(GetPlotStyleTablesPath()))
        return;
    const CKrString folder =
        PrepareUserSubfolder(CKrString("Print Styles/"), CKrString(pass.defaults + QLatin1String("Print Styles/")),
                             true, pass.migratePrintStyles, true);
    SetPlotStyleTablesPath(folder);
    initLanguageTable(PlotStyleTablesPath, CKrString("Print Styles/"), folder, pass.migratePrintStyles, true, true);
}

void CKrSystemFilesImpl::DefaultMultilineStylePath(const CKrDefaultsPass& pass)
{
    if (folderTest(GetMultilineStylePath()))
        return;
    const CKrString folder =
        PrepareUserSubfolder(CKrString("RichLine Styles/"),
                             CKrString(pass.defaults + QLatin1String("RichLine Styles/")), true, pass.migrateDrawing, true);
    // Languages without a folder of their own are tried with language 2, and get an entry only if
    // the result differs from the general folder.
    initLanguageTable(MultilineStylePath, CKrString("RichLine Styles/"), folder, pass.migrateDrawing, true, true);
}

void CKrSystemFilesImpl::DefaultLinetypesPath(const CKrDefaultsPass& pass)
{
    if (folderTest(GetLinetypesPath()))
        return;
    const CKrString folder =
        PrepareUserSubfolder(CKrString("Linestyles/"), CKrString(pass.defaults + QLatin1String("Linestyles/")), true,
                             pass.migrateDrawing, true);
    // Unlike the two style tables above, each language gets its entry here, and there is no second
    // try with language 2.
    initLanguageTable(LinetypesPath, CKrString("Linestyles/"), folder, pass.migrateDrawing, false, false);
}

// "My Drawings" is made, the samples folder listed.
void CKrSystemFilesImpl::DefaultDrawingsPaths(const CKrDefaultsPass& pass)
{
    if (!m_lists[DrawingsPaths].empty() && AllFoldersExist(GetDrawingsPaths()))
        return;
    // The host's documents folder has priority. Qt's standard location is the fallback for a
    // missing host or an empty answer.
    QString documents = pass.context.host ? QString(pass.context.host->getMYDOCUMENTSPREFIX()) : QString();
    if (documents.isEmpty())
        documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty()) {
        const QString myDrawings = native(QStringLiteral("%1/My Drawings/").arg(generic(documents)));
        if (!QFileInfo(myDrawings).isDir())
            QDir().mkpath(myDrawings);
    }
    // Nothing is read from these settings; they only tell where the system-wide file lies. From
    // "/etc/xdg/Maker/Prog.ini" the folder "/etc/xdg/Maker" is taken, and the samples folder is
    // placed below it.
    const QSettings machine(QSettings::IniFormat, QSettings::SystemScope, KrManufacturer(), pass.program);
    const QString samplesFolder = KrProgramNameAndVersion() + QLatin1String(" x64/Samples/");
    const QString machineSamples = native(QFileInfo(machine.fileName()).path() + QLatin1Char('/') + samplesFolder);
    // A user may not make the per-machine folder (on Linux below /etc/xdg):
    // the program's own data folder takes its place.
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString ownSamples =
        dataFolder.isEmpty() ? QString() : native(dataFolder + QLatin1Char('/') + samplesFolder);
    KrPathList& list = m_lists[DrawingsPaths];
    // A samples folder listed by an earlier start that is gone now is not
    // offered; the user's own folders stay as they are.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const CKrString& folder) {
                                  return (folder == machineSamples || folder == ownSamples) && !folderTest(folder);
                              }),
               list.end());
    // The first folder that exists or can be made is listed and ends the step, so at most one
    // samples folder is added. The log line below is reached only when both fail.
    for (const QString& samples : {machineSamples, ownSamples}) {
        if (!samples.isEmpty() && (QFileInfo(samples).isDir() || QDir().mkpath(samples))) {
            appendUnique(list, samples);
            return;
        }
    }
    systemLog("CKrSystemFilesImpl::InitDefaults",
              QStringLiteral("No samples folder can be made (\"%1\", \"%2\")").arg(machineSamples, ownSamples));
}

// Whether the system's temporary folder moved since the last pass. The
// value is kept as written: a path macro would follow the move.
void CKrSystemFilesImpl::CheckTempFolderMoved(CKrDefaultsPass& pass)
{
    // Without a fixed profile there is nowhere to remember the folder, so tempMoved stays false
    // and the stored temporary folder is judged by its existence alone.
    CKrProfile* fixed = pass.context.profiles ? pass.context.profiles->GetFixedProfile() : nullptr;
    if (!fixed)
        return;
    CKrSettings& store = fixed->GetSettings();
    const CKrString group(QStringLiteral("system"));
    const CKrString key(QStringLiteral("previous_temppath"));
    // On the first pass nothing is stored, so the empty text differs from the current folder and
    // counts as a move. DefaultTempPath then sets a new folder.
    QString previous = store.GetVariant(group, key).toString();
    ExpandPathMacros(previous);
    const QString current = native(QDir::tempPath());
#ifdef Q_OS_WIN
    // Paths on Windows ignore case, so a different spelling of the same folder is not a move.
    pass.tempMoved = previous.compare(current, Qt::CaseInsensitive) != 0;
#else
    pass.tempMoved = previous != current;
#endif
    // Written after the comparison, for the next pass; earlier, the old value would be lost and no
    // move would be seen.
    store.SetVariant(group, key, current);
}

// A private folder of the user.
void CKrSystemFilesImpl::DefaultTempPath(const CKrDefaultsPass& pass)
{
    // After a move even an existing stored folder is replaced. With the root "/tmp/prog-user-1000"
    // and the program "prog" the new one is "/tmp/prog-user-1000/prog_temp". The font cache
    // depends on this path and is set again with it.
    if (!folderTest(GetTempPath()) || pass.tempMoved) {
        const QString root = PrivateTempRoot();
        if (!root.isEmpty()) {
            SetTempPath(CKrString(native(root + QLatin1Char('/') + pass.program + QLatin1String("_temp"))));
            setFontCacheFromTemp();
        } else {
            systemLog("CKrSystemFilesImpl::InitDefaults", QStringLiteral("No private temporary folder can be made"));
        }
    }
    // Read back, so the rest also serves a stored folder that was kept. The folder is made before
    // it is handed to holdTemporaryFolder.
    const CKrString temp = GetTempPath();
    if (temp.isEmpty())
        return;
    if (!QFileInfo(temp).isDir())
        QDir().mkpath(temp);
    if (pass.context.holdTemporaryFolder)
        pass.context.holdTemporaryFolder(temp);
}

void CKrSystemFilesImpl::DefaultHelpFile(const CKrDefaultsPass& pass)
{
    // A stored file that is gone is cleared first, so its path does not remain as if it were
    // valid.
    if (!GetHelpFile().isEmpty() && !fileTest(GetHelpFile()))
        SetHelpFile(CKrString());
    const QString helpFolder = QDir::cleanPath(pass.appDir + QLatin1String("/../Help/"));
    CKrProfile* current = pass.context.profiles ? pass.context.profiles->GetCurrentProfile() : nullptr;
    const QString helpName = current ? QString(current->GetSystemPreferences().GetHelpFileName()) : QString();
    // A name from the current profile wins over the search. Its file is not tested for existence
    // here, and the language table is not searched for.
    if (!helpName.isEmpty()) {
        SetHelpFile(CKrString(native(helpFolder + QLatin1Char('/') + helpName)));
    } else {
        // The search goes from the folder of language 0 to that of language 2 and then to the help
        // folder itself, which is what -1 stands for.
        CKrString help = FindHelpFile(CKrString(helpFolder), 0);
        if (help.isEmpty())
            help = FindHelpFile(CKrString(helpFolder), 2);
        if (help.isEmpty())
            help = FindHelpFile(CKrString(helpFolder), -1);
        QMap<int, CKrString>& table = m_languageTables[HelpFile];
        table[0] = help;
        const int count = languageCount();
        for (int language = 1; language < count; ++language) {
            const CKrString found = FindHelpFile(CKrString(helpFolder), language);
            // If nothing was found above, the first language with a file supplies the value that
            // later ones are compared with. A language whose file equals it gets no entry.
            if (help.isEmpty() && !found.isEmpty()) {
                help = found;
                table[language] = found;
            } else if (!found.isEmpty() && found != help) {
                table[language] = found;
            }
        }
    }
    if (!QFileInfo(helpFolder).isDir())
        QDir().mkpath(helpFolder);
}

// The plot file, write-block and library folders lie below the first
// drawing folder, as it is now.
void CKrSystemFilesImpl::DefaultPlotFile(CKrDefaultsPass& pass)
{
    // Worked out even when the plot file is valid, because other steps need firstDrawing.
    const KrPathList drawings = GetDrawingsPaths();
    pass.firstDrawing = drawings.empty() ? QString() : QString(drawings.front());
    // For "/home/u/Drawings/" the value is "/home/u/Drawings/.", which names the folder itself.
    // fileTest accepts it, so it is kept on the next pass while the folder exists.
    if (!fileTest(GetPlotFile()) && !pass.firstDrawing.isEmpty())
        SetPlotFile(CKrString(pass.firstDrawing + QLatin1Char('.')));
}

void CKrSystemFilesImpl::DefaultWBlockPath(const CKrDefaultsPass& pass)
{
    // With no drawing folder listed the old value stays, even if its folder is gone.
    if (!folderTest(GetWBlockPath()) && !pass.firstDrawing.isEmpty())
        SetWBlockPath(CKrString(pass.firstDrawing));
}

void CKrSystemFilesImpl::DefaultLibFileLocPath(const CKrDefaultsPass& pass)
{
    if (!folderTest(GetLibFileLocPath()) && !pass.firstDrawing.isEmpty())
        SetLibFileLocPath(CKrString(pass.firstDrawing));
}

// A private folder of the user that outlives a restart.
void CKrSystemFilesImpl::DefaultAutoSavePath(const CKrDefaultsPass& pass)
{
    if (!pass.context.host)
        return;
    // While the folder exists, the host's own save path is written back and no new folder is made.
    if (folderTest(GetAutoSavePath())) {
        SetAutoSavePath(CKrString(pass.context.host->getSAVEFILEPATH()));
        return;
    }
    // With the cache root "/home/u/.cache/prog" and the program "prog" the folder becomes
    // "/home/u/.cache/prog/prog_autosave". Without any private root the location is left as it
    // was.
    const QString root = PrivateDataRoot();
    if (root.isEmpty())
        return;
    const QString folder = native(root + QLatin1Char('/') + pass.program + QLatin1String("_autosave"));
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    SetAutoSavePath(CKrString(folder));
}

// Entry 0 follows the system language.
void CKrSystemFilesImpl::DefaultAliasPath(const CKrDefaultsPass& pass)
{
    if (folderTest(GetAliasPath()))
        return;
    const CKrString folder = PrepareUserSubfolder(CKrString("Alias/"), CKrString(pass.defaults + QLatin1String("Alias/")),
                                                  true, false, true);
    initLanguageTable(AliasPath, CKrString("Alias/"), folder, false, true, true);
    QMap<int, CKrString>& table = m_languageTables[AliasPath];
    // initLanguageTable leaves out languages that share the general folder, so a missing entry for
    // the system language means that entry 0 is right already.
    const int system = CKrUtils::GetLanguageManager().GetSystemLangId();
    if (table.contains(system))
        table[0] = table.value(system);
}

void CKrSystemFilesImpl::DefaultWorkspacePaths(const CKrDefaultsPass& pass)
{
    if (m_lists[WorkspacePath].empty() || !AllFoldersExist(GetWorkspacePaths()))
        appendUnique(m_lists[WorkspacePath], PrepareUserSubfolder(CKrString("Workspace/"),
                                                                  CKrString(pass.defaults + QLatin1String("Workspace/")),
                                                                  true, false, true));
}

void CKrSystemFilesImpl::DefaultDgnMapFilePath()
{
    // The folder is only named here, below the user data folder; an empty user data path would
    // turn it into "/Support/" at the root, hence the test.
    if (!folderTest(GetDgnMapFilePath()) && !GetUserDataPath().isEmpty())
        m_texts[DgnMapFilePath] = CKrString(native(GetUserDataPath() + QLatin1String("/Support/")));
}

// Its language table is made at every pass.
void CKrSystemFilesImpl::DefaultMenuFile(const CKrDefaultsPass& pass)
{
    const QString ui =
        PrepareUserSubfolder(CKrString("UI/"), CKrString(pass.defaults + QLatin1String("UI/")), true, false, true);
    const QString mainFile = KrMainUiFileName();
    // The folder of language 0 is preferred, and that of language 2 is taken if it is missing. The
    // second one is not tested, so entry 0 may name a file that does not exist.
    QString menu = generic(ui) + QLatin1Char('/') + LanguageFolderName(0);
    if (!QFileInfo(menu).isDir())
        menu = generic(ui) + QLatin1Char('/') + LanguageFolderName(2);
    menu = QDir::cleanPath(menu + QLatin1Char('/') + mainFile);
    QMap<int, CKrString>& table = m_languageTables[MenuFile];
    table[0] = CKrString(native(menu));
    const int count = languageCount();
    for (int language = 1; language < count; ++language) {
        // A language gets an entry only if its file differs from entry 0. Both sides have the
        // platform's separators, which the text comparison needs.
        const QString file = native(FindLanguageSubfolder(CKrString("UI/"), language, false, true) + mainFile);
        if (file != table.value(0))
            table[language] = CKrString(file);
    }
    // Without a user UI folder the paths built above would start at the file-system root, so the
    // whole table is dropped. FillFromUserDataFolder may then supply a value.
    if (ui.isEmpty())
        m_languageTables[MenuFile].clear();
}

// Empty locations fall back to the user data folder itself (made here).
void CKrSystemFilesImpl::FillFromUserDataFolder(CKrDefaultsPass& pass)
{
    // Asked with creation, unlike at the start of the pass. The result is kept for
    // FillMoreFromUserDataFolder.
    pass.userDataMade = GetKrUserDataPath(0, true, true, false);
    if (pass.userDataMade.isEmpty())
        return;
    const CKrString y(native(generic(pass.userDataMade) + QLatin1Char('/')));
    // Only an empty text is filled; an existing one is not checked for validity. fillList treats
    // the lists in the same way.
    const auto fillText = [this, &y](int id) {
        if (m_texts[id].isEmpty())
            m_texts[id] = y;
    };
    const auto fillList = [this, &y](int id) {
        if (m_lists[id].empty())
            m_lists[id] = KrPathList{y};
    };
    fillList(DriversPath);
    if (GetMenuFile().isEmpty())
        SetMenuFile(y);
    // Several of these, such as the text editor and the dictionaries, have had their own default
    // in earlier steps, so the folder reaches them only if such a step left them empty.
    for (int id : {CustomIconPath, DefaultInternetUrl, DgnMapFilePath, TextEditor, MainDictionary, CustomDictionary,
                   AltFontFile, FontFileMap, PrintFile, PrintSpoolExecutable, PostScriptPrologFile, PrintSpoolerPath})
        fillText(id);
    fillList(PrinterConfigPath);
    fillList(PrinterDescPath);
    // Takes the Print Styles folder in place of the user data folder. The copy flag is false, as
    // filling it is left to DefaultPlotStyleTablesPath.
    if (m_lists[PrinterStyleSheetPath].empty()) {
        const CKrString styles = PrepareUserSubfolder(CKrString("Print Styles/"), CKrString(), false, false, true);
        m_lists[PrinterStyleSheetPath] = KrPathList{styles};
    }
    fillList(ColorBookPath);
    fillText(PageSetupOverridesTemplatePath);
    // Set only with a host, as are the autosave folder and the load path of external references.
    if (pass.context.host && GetLogFilePath().isEmpty())
        SetLogFilePath(y);
    fillText(PlotLogFilePath);
}

// Entry 0 prefers the system language's folder.
void CKrSystemFilesImpl::DefaultTemplateDwgPath(const CKrDefaultsPass& pass)
{
    if (folderTest(GetTemplateDwgPath()))
        return;
    const CKrString folder =
        PrepareUserSubfolder(CKrString("Template/"), CKrString(pass.defaults + QLatin1String("Template/")), true,
                             pass.migrateDrawing, true);
    QString language = LanguageFolderName(-1);
    // The prepared folder already ends in a separator, so leading ones are taken off the language
    // name before the two are joined.
    while (language.startsWith(QLatin1Char('/')) || language.startsWith(QLatin1Char('\\')))
        language.remove(0, 1);
    const QString systemFolder = folder + language;
    initLanguageTable(TemplateDwgPath, CKrString("Template/"), folder, pass.migrateDrawing, true, true);
    // Must follow initLanguageTable, which has just set entry 0 to the general folder. The
    // language folder takes over only if it exists.
    m_languageTables[TemplateDwgPath][0] = folderTest(systemFolder) ? CKrString(systemFolder) : folder;
}

void CKrSystemFilesImpl::FillMoreFromUserDataFolder(const CKrDefaultsPass& pass)
{
    // An empty userDataMade would make the fallback a bare separator, that is the file-system
    // root, so the step ends here.
    if (pass.userDataMade.isEmpty())
        return;
    const CKrString y(native(generic(pass.userDataMade) + QLatin1Char('/')));
    if (pass.context.host && GetXLoadPath().isEmpty())
        SetXLoadPath(y);
    if (m_lists[TextureMapPath].empty())
        m_lists[TextureMapPath] = KrPathList{y};
    if (m_texts[AltTabletMenuFile].isEmpty())
        m_texts[AltTabletMenuFile] = y;
}

void CKrSystemFilesImpl::DefaultVstaTemplates(const CKrDefaultsPass& pass)
{
    // The path is stored even if the folder does not exist; it is then simply set again on the
    // next pass.
    if (!folderTest(m_texts[VstaTemplates]))
        m_texts[VstaTemplates] = CKrString(QDir::cleanPath(pass.appDir + QLatin1String("/../VSTATemplates")));
}

void CKrSystemFilesImpl::DefaultXrefPath(const CKrDefaultsPass& pass)
{
    // Uses the first drawing folder that DefaultPlotFile found, and keeps the old value when there
    // is none.
    if (!folderTest(GetXrefPath()) && !pass.firstDrawing.isEmpty())
        m_texts[XrefPath] = CKrString(pass.firstDrawing);
}

void CKrSystemFilesImpl::DefaultPrintSettingsPath(const CKrDefaultsPass& pass)
{
    // Either of the two migration choices is enough to work in the start-up version's user data
    // folder.
    if (!folderTest(GetPrintSettingsPath()))
        m_texts[PrintSettingsPath] =
            PrepareUserSubfolder(CKrString("Print Settings/"), CKrString(pass.defaults + QLatin1String("Print Settings/")),
                                 true, pass.migrateDrawing || pass.migratePrintSettings, true);
}

// With "/defaultfiles" every file the user data folder lacks is copied.
void CKrSystemFilesImpl::CopyDefaultFiles(const CKrDefaultsPass& pass)
{
    // Without the switch the individual steps have already copied what they need, so nothing more
    // is done.
    if (!pass.context.switches || pass.context.switches->GetDefaultFilesPath().isEmpty())
        return;
    const QString target = GetKrUserDataPath(0, true, true, false);
    // Runs as the last step, when the other steps have filled their folders, and adds only files
    // that are still missing.
    if (!target.isEmpty())
        CopyMissingFilesRecursive(pass.defaults, target);
}

// Completes two values that InitDefaults may leave open: the quick-new template, which needs the
// host and the template folder, and a font map known only by its bare name.
void CKrSystemFilesImpl::ResolveStartupFiles()
{
    const KrSystemFilesContext context = KrCurrentFilesContext();
    // Quick-new template: only a file, never the template folder itself.
    if (m_texts[SmartNewTemplateFile].isEmpty() && context.host) {
        // The template's name is joined directly to the template folder. An empty name would leave
        // the folder alone, which the name test and isFile both turn away.
        const QString name = context.host->getFCTEMPLATE();
        const QString file = GetTemplateDwgPath() + name;
        if (!name.isEmpty() && QFileInfo(file).isFile())
            m_texts[SmartNewTemplateFile] = CKrString(native(file));
    }
    // The bare name is what DefaultFoundFile stores when the search finds nothing. With the
    // program in "/opt/app/bin" the file tried is "/opt/app/Fonts/fonts.fmp"; if it is missing
    // too, the bare name stays.
    if (m_texts[FontFileMap] == QLatin1String("fonts.fmp")) {
        const QString file = native(QDir::cleanPath(CKrUtils::applicationDirPath() + QLatin1String("/../Fonts/")) +
                                    QLatin1String("/fonts.fmp"));
        if (QFileInfo::exists(file))
            m_texts[FontFileMap] = CKrString(file);
    }
}
