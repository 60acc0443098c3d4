/*
 * Works out the per-user data folder and the shared font cache folder, and swaps known folders in
 * stored text for %NAME% tokens and back, so that such text survives a move to another machine or
 * user. The environment overrides and the version names feed GetKrUserDataPath, whose results
 * BuildPathMacros puts into one process-wide macro list. Replacing and expanding both walk that
 * list in order. The version names must therefore be set before the list is built, and a later
 * change needs a rebuild. The last two functions derive translation folders from the language
 * manager.
 */
#include "KrPathMacros.h"
#include "KrUtils.h"
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Process-wide strings of the start-up; heap objects that live until the
// process ends, null while not set.
CKrString* g_userDataOverride = nullptr;
CKrString* g_sharedFontCacheFolder = nullptr;

CKrString& currentVersionName()
{
    static CKrString name;
    return name;
}

CKrString& startupVersionName()
{
    static CKrString name;
    return name;
}

QList<KrPathMacro>& pathMacros()
{
    static QList<KrPathMacro> macros;
    return macros;
}

QString token(const QString& name) { return QLatin1Char('%') + name + QLatin1Char('%'); }

// Native separators and no trailing separator (a file-system root keeps its one).
QString cleanFolder(const QString& folder)
{
    QString f = QDir::toNativeSeparators(folder);
    const QChar sep = QDir::separator();
    while (f.size() > 1 && f.endsWith(sep))
        f.chop(1);
    return f;
}

// Drops an empty folder, so a location the system does not report simply gets no macro. The order
// of calls is the order in which the macros are tried.
void appendMacro(const char* name, const QString& folder)
{
    const QString f = cleanFolder(folder);
    // A root folder would turn every separator of every stored text into a token.
    if (f.isEmpty() || QDir(QDir::fromNativeSeparators(f)).isRoot())
        return;
    pathMacros().append(KrPathMacro(CKrString(QLatin1String(name)), CKrString(f)));
}

bool g_overridesInitialised = false;
} // namespace

void InitUserDataOverrides()
{
    g_overridesInitialised = true;
    const CKrString dataDir = CKrUtilsBase::getenv(CKrString("KR_HOLVANE_APPDATA_DIR"));
    delete g_userDataOverride;
    g_userDataOverride = dataDir.isEmpty() ? nullptr : new CKrString(dataDir);

    // Without ALLUSERSPROFILE (or with it empty, which would put the folder at
    // the file-system root) the per-user cache location takes its place.
    QString root = CKrUtilsBase::getenv(CKrString("ALLUSERSPROFILE"));
    if (root.isEmpty())
        root = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // GetFontCacheTag writes 0x700 as eight hex digits, so the folder name ends in
    // "FontCache00000700".
    const QString folder = root + QLatin1String("/Holvane GmbH/FontCache") +
                           QString::fromStdString(GetFontCacheTag()) + QLatin1Char('/');
    delete g_sharedFontCacheFolder;
    g_sharedFontCacheFolder = new CKrString(QDir::toNativeSeparators(folder));
}

const std::string& GetFontCacheTag()
{
    static const std::string tag = QStringLiteral("%1").arg(0x700, 8, 16, QLatin1Char('0')).toStdString();
    return tag;
}

void SetKrUserDataVersionNames(const CKrString& current, const CKrString& startup)
{
    currentVersionName() = current;
    startupVersionName() = startup;
}

CKrString GetKrUserDataVersionName() { return currentVersionName(); }
CKrString GetKrUserDataStartupVersionName() { return startupVersionName(); }

// Kind 0 is the user data folder, kind 1 the shared font cache, and another kind gives an empty
// string. An empty result also means that no root, version name or version folder was available.
CKrString GetKrUserDataPath(int kind, bool appendVersion, bool create, bool useStartupVersion)
{
    if (!g_overridesInitialised)
        InitUserDataOverrides(); // main reads them first; a caller without main reads them here
    if (kind == 1)
        return g_sharedFontCacheFolder ? *g_sharedFontCacheFolder : CKrString();
    if (kind != 0)
        return CKrString();
    // The override is returned as it stands: no version is appended and the folder is not created,
    // whatever the flags say.
    if (g_userDataOverride)
        return *g_userDataOverride;

    const QString root = CKrUtils::userDataRoot();
    if (root.isEmpty())
        return CKrString();
    const QString productFolder = QDir::cleanPath(QDir::fromNativeSeparators(root));
    if (create && !QFileInfo::exists(productFolder))
        QDir().mkpath(productFolder); // a failure shows below or in the caller
    if (!appendVersion)
        return CKrString(QDir::toNativeSeparators(productFolder));

    QString version = currentVersionName();
    if (useStartupVersion && !startupVersionName().isEmpty())
        version = startupVersionName();
    if (version.isEmpty())
        return CKrString();

    const QString versionFolder = productFolder + QLatin1Char('/') + version;
    // The test for an existing folder comes first because mkdir returns false for one that is
    // already there.
    if (QFileInfo(versionFolder).isDir() || (create && QDir(productFolder).mkdir(version)))
        return CKrString(QDir::toNativeSeparators(versionFolder));
    return CKrString();
}

void BuildPathMacros()
{
    pathMacros().clear();
    appendMacro("KR_APPLICATION_PATH", QDir::cleanPath(CKrUtils::applicationDirPath() + QLatin1String("/..")));
    const QString appData = GetKrUserDataPath(0, true, false, false);
    appendMacro("KR_APPDATA_PATH", appData);
    // The same name is listed twice on purpose of lookup: text under either version's folder
    // becomes %KR_APPDATA_PATH%, but expansion uses the first entry, so a startup-version path
    // comes back under the current version's folder if that exists.
    const QString startupAppData = GetKrUserDataPath(0, true, false, true);
    appendMacro("KR_APPDATA_PATH", startupAppData);
    const QStringList temp = QStandardPaths::standardLocations(QStandardPaths::TempLocation);
    appendMacro("KR_TEMP_PATH", temp.isEmpty() ? startupAppData : temp.first());
    appendMacro("KR_DOCUMENTS_PATH", QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0));
    // The home folder comes last because the others often lie inside it; tried earlier, it would
    // claim their paths first.
    appendMacro("KR_HOME_PATH", QStandardPaths::standardLocations(QStandardPaths::HomeLocation).value(0));
}

QList<KrPathMacro> GetPathMacros() { return pathMacros(); }

void SetPathMacros(const QList<KrPathMacro>& macros) { pathMacros() = macros; }

namespace {
#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

bool isFolderEnd(const QString& text, int at)
{
    if (at >= text.size())
        return true;
    const QChar c = text.at(at);
    return c == QLatin1Char('/') || c == QDir::separator() || c == QLatin1Char(';');
}

// Replaces the folder where it starts the text or a list element and ends at
// a path-component boundary.
void replaceFolder(QString& text, const QString& folder, const QString& macroToken)
{
    // With folder "/home/a", the text "/home/a/x;/home/ab" becomes "%KR_HOME_PATH%/x;/home/ab":
    // the second element stays, since "b" is no folder end.
    int start = 0;
    for (;;) {
        if (text.midRef(start, folder.size()).compare(folder, kPathCase) == 0 &&
            isFolderEnd(text, start + folder.size()))
            text.replace(start, folder.size(), macroToken);
        const int next = text.indexOf(QLatin1Char(';'), start);
        if (next < 0)
            break;
        start = next + 1;
    }
}
} // namespace

bool ReplacePathsWithMacros(QString& text)
{
    // SetPathMacros can bring in entries with an empty folder, which would match at an empty list
    // element and insert a stray token there.
    for (const KrPathMacro& macro : qAsConst(pathMacros()))
        if (!macro.second.isEmpty())
            replaceFolder(text, macro.second, token(macro.first));
    return true;
}

bool ExpandPathMacros(QString& text)
{
    // Unlike the replacement, this finds a token anywhere in the text and in any letter case.
    for (const KrPathMacro& macro : qAsConst(pathMacros()))
        text.replace(token(macro.first), macro.second, Qt::CaseInsensitive);
    return true;
}

CKrString GetTranslatorFolder(int languageId)
{
    CKrLanguageManager& languages = CKrUtils::GetLanguageManager();
    // A negative id selects the system language; an unknown one gives an empty string.
    const int id = languageId < 0 ? languages.GetSystemLangId() : languageId;
    const CKrLanguageInfo* info = languages.GetInfoByLangId(id);
    if (!info)
        return CKrString();
    return CKrString(info->GetTranslatorDir() + QLatin1Char('/'));
}

CKrString GetLanguageFolderName(int languageId)
{
    QString folder = QDir::fromNativeSeparators(GetTranslatorFolder(languageId));
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    // An absolute "/opt/app/de/" is cut to "de/", while a relative "lang/de/" keeps both parts.
    if (QDir::isAbsolutePath(folder))
        folder = QFileInfo(folder).fileName();
    return folder.isEmpty() ? CKrString() : CKrString(folder + QLatin1Char('/'));
}
