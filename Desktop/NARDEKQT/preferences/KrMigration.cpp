/*
 * Finds the user data folders of earlier versions and carries the settings of a chosen one into
 * the current version's folder. FindPreviousVersions lists the candidates by comparing packed
 * version numbers. The choice reaches the engine through the process-wide options, whose
 * SourceVersion Migrate reads at its start. Migrate then works through the profiles, the folders
 * whose options are on and finally the proxy file, and stops at the first step that fails; what
 * was copied by then stays. Paths, version and hooks come from the context given to the
 * constructor, so that has to be complete beforehand.
 */
#include "KrMigration.h"
#include "KrLogger.h"
#include "KrPathMacros.h"
#include "KrPreferencesModule.h"
#include "KrProfilePatch.h"
#include "KrResources.h"
#include "KrServicesVersion.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>

namespace {
// Guards both process-wide objects below. Their accessors return plain references and do not lock,
// so they may only be called with this mutex held; the public getters hand out copies for that
// reason.
QMutex g_migrationMutex;

CKrMigrationOptions& migrationProcessOptions()
{
    static CKrMigrationOptions options;
    return options;
}

KrMigrationHooks& migrationProcessHooks()
{
    static KrMigrationHooks hooks;
    return hooks;
}

void migrationLog(const char* function, const QString& message)
{
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", function, 0, 0, message);
}

// Gives different spellings of a folder one form, "a//b/../c" becoming "a/c", so that paths can be
// compared as strings. Links are not resolved.
QString migrationNativeClean(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

// A context without resources of its own falls back to the default ones.
const CKrResources& migrationResourcesOf(const KrMigrationContext& context)
{
    return context.resources ? *context.resources : KrResourcesOrDefault();
}

// The label of an earlier version, from the release names when one fits,
// else the product name with the version's year.
QString migrationLabelOf(const CKrResources& resources, int major, int minor, int number)
{
    // An entry reads "label;version". The first one at or above the wanted version wins, so the
    // list has to be in ascending order: for 24.1.0 (24010000) an entry for 24.0.5 (24000005) is
    // passed over and one for 24.2.0 (24020000) is taken. Entries of another form are skipped.
    for (const QString& entry : resources.migrationVersions()) {
        const QStringList parts = entry.split(QLatin1Char(';'));
        int entryNumber = 0;
        if (parts.size() == 2 && KrVersionNumberOf(parts.at(1), entryNumber) && entryNumber >= number)
            return QString(resources.appProgramNamePretty()) + QStringLiteral(" %1").arg(parts.at(0));
    }
    QString name = resources.appProgramNamePretty();
    if (!resources.appOemVersion() && major < 11)
        name = resources.appProgramName();
    bool isYear = false;
    // Cuts a year off the end of the name together with the character before it, five in all. The
    // size check makes sure there are that many.
    if (name.size() > 4) {
        name.right(4).toInt(&isYear);
        if (isYear)
            name.chop(5);
    }
    // A short major counts from 2000, so 24 gives 2024, while a major of 2000 or more is already
    // the year. Results from 2021 to 2023 move up by one: 22 gives 2022 and then 2023.
    int year = major < 2000 ? major + 2000 : major;
    if (year >= 2021 && year <= 2023)
        ++year;
    return name + QStringLiteral(" %1.%2").arg(year).arg(minor);
}

// Sub-folders and files of a folder, sorted by name ignoring case.
QFileInfoList migrationEntriesOf(const QString& folder, QDir::Filters filters, const QStringList& patterns = {})
{
    // An empty pattern list matches everything. Hidden entries are left out unless the filters ask
    // for them.
    return QDir(folder).entryInfoList(patterns, filters | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

} // namespace

// ---------------------------------------------------------------------------
// Options, versions and hooks

QString KrMigrationTr(const char* text)
{
    return QCoreApplication::translate("CKrMigration", text);
}

// SourceVersion is not among the fields set here. Migrate does nothing while it is empty, so a
// source has to be chosen separately.
CKrMigrationOptions KrDefaultMigrationOptions()
{
    CKrMigrationOptions options;
    options.AllProfiles = true;
    options.UserInterface = options.Aliases = options.Fonts = options.LineStyles = true;
    options.DrawingSupportFolders = options.SystemFolders = options.PrintStyles = options.PrintSettings = true;
    options.PreferencesAndVariables = options.KeepCurrentSettings = options.ToolPalettes = true;
    return options;
}

CKrMigrationOptions GetMigrationOptions()
{
    QMutexLocker lock(&g_migrationMutex);
    return migrationProcessOptions();
}

void SetMigrationOptions(const CKrMigrationOptions& options)
{
    QMutexLocker lock(&g_migrationMutex);
    migrationProcessOptions() = options;
}

// Contexts take a copy of the hooks when they are made, so new hooks reach only the contexts made
// after this call.
void KrSetMigrationHooks(KrMigrationHooks hooks)
{
    QMutexLocker lock(&g_migrationMutex);
    migrationProcessHooks() = std::move(hooks);
}

KrMigrationHooks KrGetMigrationHooks()
{
    QMutexLocker lock(&g_migrationMutex);
    return migrationProcessHooks();
}

// Packs a version into one comparable number: 25.1.2 gives 25000000 + 10000 + 2 = 25010002. The
// order holds only while minor stays below 100 and last below 10000. A year as major still fits an
// int, 2025.1.0 giving 2025010000, but majors from 2148 on would overflow.
int GetVersionNumber(int major, int minor, int last)
{
    return major * 1000000 + minor * 10000 + last;
}

// On failure the number is left as it was, so only the return value tells whether it can be used.
bool KrVersionNumberOf(const QString& text, int& number)
{
    int major = 0, minor = 0, last = 0;
    if (!KrParseDataVersion(CKrString(text), major, minor, last))
        return false;
    number = GetVersionNumber(major, minor, last);
    return true;
}

// The current folder stays empty when there is no user data root, or when the folder was not moved
// and no version is given. Migrate refuses to run on such a context.
KrMigrationContext KrMakeMigrationContext(const CKrString& version)
{
    KrMigrationContext context;
    context.userDataRoot = GetKrUserDataPath(0, false, true, false);
    // A moved user data folder is the version folder itself.
    const QString moved = GetKrUserDataPath(0, true, false, false);
    // Both paths are cleaned first, since a different separator or a trailing slash would hide
    // that they are the same folder.
    if (!context.userDataRoot.isEmpty() && migrationNativeClean(moved) == migrationNativeClean(context.userDataRoot))
        context.currentFolder = context.userDataRoot;
    else if (!context.userDataRoot.isEmpty() && !version.isEmpty())
        context.currentFolder = migrationNativeClean(context.userDataRoot + QLatin1Char('/') + QString(version));
    context.defaultFiles = KrInstalledDefaultFilesFolder();
    context.version = version;
    context.hooks = KrGetMigrationHooks();
    return context;
}

// The fixed profile file marks a folder that really holds settings; a folder with a version name
// alone is not enough.
bool IsMigratableVersionFolder(const KrMigrationContext& context, const QString& folder)
{
    return QFileInfo(context.userDataRoot + QLatin1Char('/') + folder + QStringLiteral("/Profiles/profile_fixed_copy.xml"))
        .isFile();
}

// True only when a candidate was added and the current version has no settings yet. With current
// 25.1.0 and folders 24.2.0 and 25.1.0, the list receives 24.2.0 but the result is false.
// Candidates are appended without clearing the vector, and context.version is replaced by the
// version read from the default files.
bool FindPreviousVersions(KrMigrationContext& context, std::vector<CKrMigrationSource>& candidates)
{
    context.version = KrReadDefaultFilesVersion(context.defaultFiles);
    int current = 0;
    if (!KrVersionNumberOf(context.version, current))
        return false;
    if (context.userDataRoot.isEmpty() || !QFileInfo(context.userDataRoot).isDir())
        return false;

    // A moved user data folder holds the current version's settings itself.
    bool currentSeen = !context.currentFolder.isEmpty() &&
                       QFileInfo(context.currentFolder + QStringLiteral("/Profiles/profile_fixed_copy.xml")).isFile();
    bool appended = false;
    // The patterns only sort out names roughly, because "*" also matches dots and letters; the
    // parsing below decides. Sorting is by text, so 9.1.0 comes after 24.0.0 and the candidates
    // are not in version order.
    const QStringList names = QDir(context.userDataRoot)
                                  .entryList({QStringLiteral("[0123456789]*.[0123456789]*.[0123456789]*"),
                                              QStringLiteral("[0123456789]*.[0123456789]*.[0123456789]*.[0123456789]*")},
                                             QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (name.isEmpty() || !IsMigratableVersionFolder(context, name))
            continue;
        CKrMigrationSource source;
        source.Folder = name;
        int major = 0, minor = 0, last = 0;
        if (KrParseDataVersion(CKrString(name), major, minor, last)) {
            const int number = GetVersionNumber(major, minor, last);
            // The current version's own folder is no source, but finding it means its settings
            // already exist.
            if (number == current) {
                currentSeen = true;
                continue;
            }
            // Settings of a newer version are not offered to an older one.
            if (number > current)
                continue;
            source.Label = migrationLabelOf(migrationResourcesOf(context), major, minor, number);
        }
        candidates.push_back(source);
        appended = true;
    }
    return appended && !currentSeen;
}

// Returns an empty name when the file has no such entry. The map is walked instead of searched by
// key because its own lookup respects case. The value may hold path macros, which are expanded
// before it is returned.
CKrString KrCurrentProfileOfFixedFile(const QString& fixedProfileFile)
{
    QSettings::SettingsMap map;
    KrReadSettingsMapFile(fixedProfileFile, map);
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.key().compare(QLatin1String("variables/CPROFILE"), Qt::CaseInsensitive) == 0) {
            QString name = it.value().toString();
            ExpandPathMacros(name);
            return CKrString(name);
        }
    }
    return CKrString();
}

// ---------------------------------------------------------------------------
// The engine

CKrMigration::CKrMigration(KrMigrationContext context) : m_context(std::move(context)) {}

// Depends on m_source, which Migrate sets, so it gives no useful path before that. With an empty
// sub, the cleaning drops the trailing slash and leaves the version folder.
QString CKrMigration::SourceFolder(const QString& sub) const
{
    return migrationNativeClean(m_context.userDataRoot + QLatin1Char('/') + QString(m_source) + QLatin1Char('/') + sub);
}

// Built on currentFolder and not on root plus version, because a moved user data folder has no
// version part in its path.
QString CKrMigration::TargetFolder(const QString& sub) const
{
    return migrationNativeClean(m_context.currentFolder + QLatin1Char('/') + sub);
}

// Always returns false, so that a step can report and leave in one statement. Only the latest
// message is kept in m_error; earlier ones remain in the log.
bool CKrMigration::fail(const QString& text)
{
    m_error = text;
    migrationLog("CKrMigration", text);
    return false;
}

// Returns a path for a file that does not exist yet, or an empty string on failure. The directory
// is made on first use and removed with its QTemporaryDir object, so the paths must not outlive
// this engine.
QString CKrMigration::temporaryFile(const QString& name)
{
    if (!m_temporary) {
        m_temporary = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/velmc-migration-XXXXXX"));
        if (!m_temporary->isValid()) {
            // Dropping the invalid directory lets the next call try again.
            m_temporary.reset();
            return QString();
        }
    }
    // One folder per file keeps its name, which loaders may look at.
    const QString folder = m_temporary->filePath(QString::number(++m_temporaryCount));
    if (!QDir().mkpath(folder))
        return QString();
    return folder + QLatin1Char('/') + name;
}

QString CKrMigration::temporaryCopy(const QString& file)
{
    const QString copy = temporaryFile(QFileInfo(file).fileName());
    if (copy.isEmpty() || !QFile::copy(file, copy))
        return QString();
    // QFile::copy takes over the permissions too, so a copy of a read-only file could not be
    // changed without this.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

// The target appears complete or stays as it was.
bool CKrMigration::copyOver(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // QSaveFile writes to a temporary file beside the target, and only commit puts it in place.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[65536];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof(buffer));
        // A read error or a short write gives up the whole copy; cancelling keeps commit from
        // replacing the target with half a file.
        if (n < 0 || (n > 0 && out.write(buffer, n) != n)) {
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
    }
    return out.commit();
}

// A file that fails does not stop the others; the failures are collected and reported in one
// message. A missing source or target folder copies nothing and still counts as success. Files of
// the same name in the target are replaced.
bool CKrMigration::CopyMatchingFiles(const QString& source, const QString& target, const QStringList& patterns,
                                     bool oneLevelDown)
{
    QStringList failed;
    if (QFileInfo(target).isDir()) {
        for (const QFileInfo& file : migrationEntriesOf(source, QDir::Files, patterns)) {
            const QString to = migrationNativeClean(target + QLatin1Char('/') + file.fileName());
            if (!copyOver(file.absoluteFilePath(), to))
                failed << migrationNativeClean(file.absoluteFilePath());
        }
    }
    bool ok = failed.isEmpty();
    if (!ok)
        fail(KrMigrationTr("Copy: File not copied\nLocation: %1").arg(failed.join(QLatin1Char('\n'))));
    if (oneLevelDown) {
        // A sub-folder the current version does not have is not made.
        for (const QFileInfo& sub : migrationEntriesOf(source, QDir::Dirs)) {
            const QString to = target + QLatin1Char('/') + sub.fileName();
            // Passing false ends the descent here, so folders two levels down are not visited.
            if (QFileInfo(to).isDir() && !CopyMatchingFiles(sub.absoluteFilePath(), to, patterns, false))
                ok = false;
        }
    }
    return ok;
}

bool CKrMigration::MigrateProxyConfiguration()
{
    const QString name = QStringLiteral("ProxyServerConfig.xml");
    const QString from = SourceFolder() + QDir::separator() + name;
    // Without an earlier file the current one (and its credentials) stays.
    if (!QFileInfo(from).isFile())
        return true;
    const QString to = TargetFolder() + QDir::separator() + name;
    if (!copyOver(from, to))
        return fail(KrMigrationTr("Proxy: File not copied\nLocation: %1").arg(migrationNativeClean(from)));
    return true;
}

// An empty source version means nothing to migrate and is a success. A missing target version or
// folder returns false with m_error left empty, so a caller cannot count on a text for each
// failure.
bool CKrMigration::Migrate(const CKrString& targetVersion)
{
    // A copy taken once, so options changed by others while this runs do not affect it.
    const CKrMigrationOptions options = GetMigrationOptions();
    m_source = options.SourceVersion;
    m_target = targetVersion;
    m_error.clear();
    if (m_source.isEmpty())
        return true;
    if (m_target.isEmpty() || m_context.currentFolder.isEmpty())
        return false;
    QDir().mkpath(m_context.currentFolder);

    // The current version's default folders, set up under the new options.
    if (m_context.hooks.initDefaultFolders)
        m_context.hooks.initDefaultFolders();

    // The list grows from step to step and is never cleared, so a later folder is also searched
    // for the patterns of earlier steps. After the UI step, "*.xml" applies to the line styles as
    // well. A step that is switched off adds nothing, so both the order and the options decide
    // what later steps copy.
    QStringList patterns;
    auto copyStep = [&](const QString& sub, const QStringList& added, bool oneLevelDown) {
        patterns << added;
        return CopyMatchingFiles(SourceFolder(sub), TargetFolder(sub), patterns, oneLevelDown);
    };

    CKrString sourceCurrent, targetCurrent;
    // Has to come before MigrateProfiles, which receives the two profile names passed here.
    if (!MigrateFixedProfile(sourceCurrent, targetCurrent))
        return false;
    if (!MigrateProfiles(sourceCurrent, targetCurrent))
        return false;
    if (options.UserInterface) {
        if (!MigrateUiFolder(SourceFolder(QStringLiteral("UI")), TargetFolder(QStringLiteral("UI"))))
            return false;
        if (!copyStep(QStringLiteral("UI"), {QStringLiteral("*.xml")}, false))
            return false;
        if (!MigrateWorkspaceFolder(SourceFolder(QStringLiteral("Workspace")), TargetFolder(QStringLiteral("Workspace"))))
            return false;
    }
    if (options.Aliases && !MigrateAliasFolder(SourceFolder(QStringLiteral("Alias")), TargetFolder(QStringLiteral("Alias"))))
        return false;
    if (options.LineStyles &&
        !copyStep(QStringLiteral("Linestyles"),
                  {QStringLiteral("*.lin"), QStringLiteral("*.dwg"), QStringLiteral("*.shp"), QStringLiteral("*.shx")},
                  false))
        return false;
    if (options.PrintSettings && !copyStep(QStringLiteral("Print Settings"), {QStringLiteral("*.pcx")}, false))
        return false;
    if (options.PrintStyles &&
        !copyStep(QStringLiteral("Print Styles"), {QStringLiteral("*.ctb"), QStringLiteral("*.stb")}, true))
        return false;
    // Templates, multiline styles and the proxy file have no option of their own and are handled
    // in each run that gets this far.
    if (!copyStep(QStringLiteral("Template"), {QStringLiteral("*.dwt")}, true))
        return false;
    if (options.Fonts && !copyStep(QStringLiteral("Fonts"), {QStringLiteral("*.shx")}, true))
        return false;
    // Multiline styles live in "RichLine Styles" (the file locations' name;
    // folder names are case-sensitive here). An earlier version that kept
    // them as "Richline Styles" is read from there.
    {
        patterns << QStringLiteral("*.mln");
        QString from = SourceFolder(QStringLiteral("RichLine Styles"));
        if (!QFileInfo(from).isDir() && QFileInfo(SourceFolder(QStringLiteral("Richline Styles"))).isDir())
            from = SourceFolder(QStringLiteral("Richline Styles"));
        if (!CopyMatchingFiles(from, TargetFolder(QStringLiteral("RichLine Styles")), patterns, true))
            return false;
    }
    if (options.DrawingSupportFolders && !copyStep(QStringLiteral("Support"), {QStringLiteral("*.pat")}, false))
        return false;
    return MigrateProxyConfiguration();
}

// Looks at the first part only: 24.2.0 is legacy, 25.0.0 is not, and neither is a year such as
// 2024. An empty source or one that does not start with a number gives false, which is also the
// answer before Migrate has set the source.
bool CKrMigration::IsLegacySourceVersion() const
{
    const QStringList parts = QString(m_source).split(QLatin1Char('.'));
    bool ok = false;
    const int major = parts.isEmpty() ? 0 : parts.first().toInt(&ok);
    return ok && major < 25;
}
