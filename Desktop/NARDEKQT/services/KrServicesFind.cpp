// File search of the system services: the caches, the URL download and the
// folder walk, and the life of the network access manager.
#include "KrDatabaseModule.h"
#include "KrFindFileDatabaseCache.h"
#include "KrHTTPServices.h"
#include "KrHostAppServices.h"
#include "KrNetworkAccessManagerImpl.h"
#include "KrProfileManager.h"
#include "KrSystemFilesImpl.h"
#include "KrSettings.h"
#include "KrSystemServicesImpl.h"
#include "KrThreadUtils.h"
#include "KrTimer.h"
#include "KrUtils.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>

namespace {
// Takes precedence over the host of the current files context; null hands the choice back to that
// context.
CKrHostAppServices* g_hostOverride = nullptr;

// Names never reported as missing.
const char* const kUnreportedNames[] = {"ACAD.RX", "STARTUP.RX", "ACAD.PAT", "ACADISO.PAT", "TXT.SHX"};

// Code that a downloaded file must never stand in for.
bool isCodeFile(const QString& name)
{
    // Only the last suffix counts, in lower case: "tool.LSP" matches, a name without a suffix does
    // not.
    static const QStringList suffixes = {QStringLiteral("lsp"), QStringLiteral("mnl"), QStringLiteral("fas"),
                                         QStringLiteral("vlx"), QStringLiteral("krx"), QStringLiteral("arx"),
                                         QStringLiteral("tx"),  QStringLiteral("dbx"), QStringLiteral("dll"),
                                         QStringLiteral("so"),  QStringLiteral("exe"), QStringLiteral("dvb"),
                                         QStringLiteral("js"),  QStringLiteral("py"),  QStringLiteral("scr")};
    return suffixes.contains(QFileInfo(name).suffix().toLower());
}

// A purely textual test that accepts any scheme; DownloadUrl narrows it to http and https later.
// "C:\a.dwg" does not match.
bool isUrl(const QString& name)
{
    return name.contains(QLatin1String("://"));
}

// The last component of a name written with either separator (names in
// drawings often come from Windows).
QString fileNamePart(const QString& name)
{
    // lastIndexOf gives -1 for an absent separator, so a bare name has cut -1 and mid(0) returns
    // it whole. "C:\img/a.png" has cut 6 and gives "a.png".
    const int cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.mid(cut + 1);
}

// Key of the process-wide cache: the whole cleaned path in upper case. "fonts/./a.shx" and
// "Fonts/a.shx" share an entry, while files of one name in different folders stay apart.
CKrString globalKey(const QString& name)
{
    return CKrString(QDir::toNativeSeparators(QDir::cleanPath(name)).toUpper());
}

// Key of a drawing's cache: the file name alone, so "a/x.png" and "b/x.png" share one entry and
// the latest store wins.
CKrString databaseKey(const QString& name)
{
    return CKrString(QFileInfo(QDir::cleanPath(name)).fileName().toUpper());
}

// A relative path is resolved against the process's current directory.
CKrString absoluteNative(const QString& path)
{
    return CKrString(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

// The path as it exists: as given, else the entry of its folder whose name
// differs only in letter case (support names come from a case-insensitive
// world). Empty when there is none.
QString existingPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    if (info.exists())
        return path;
    // Only the last component is matched without regard to case; the folder part must exist as
    // written.
    const QDir folder = info.dir();
    if (!folder.exists())
        return QString();
    const QString fileName = info.fileName();
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        // When several entries differ only in case, the first one listed wins.
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    }
    return QString();
}

// The drawing's folder with a trailing separator (DWGPREFIX), or empty.
QString drawingPrefix(OdDbDatabase* database)
{
    if (!database)
        return QString();
    // An error while reading the variable is swallowed, because the folder of the drawing's file
    // name can still answer below.
    try {
        if (database->hasHeaderVar(OdString("DWGPREFIX"))) {
            const QString prefix = database->getSysVar(OdString("DWGPREFIX"))->getString();
            if (!prefix.isEmpty())
                return prefix;
        }
    } catch (const OdError&) {
    }
    const QString fileName = database->getFilename();
    if (fileName.isEmpty())
        return QString();
    return QDir::toNativeSeparators(QFileInfo(fileName).absolutePath()) + QDir::separator();
}

bool remoteAccessAllowed()
{
    // SECUREREMOTEACCESS set means remote files are allowed.
    CKrHostAppServices* host = KrProgramHostServices();
    // Without a host the answer is no, so FindFile downloads nothing.
    return host && host->getSECUREREMOTEACCESS();
}

int legacyCodeSearch()
{
    CKrHostAppServices* host = KrProgramHostServices();
    return host ? host->getLEGACYCODESEARCH() : 0;
}

OdDbHostAppServices& fallbackHostServices()
{
    // Built on first use and kept until the process ends. FindFile falls back to it when neither
    // the drawing nor the program supplies a host.
    static OdStaticRxObject<OdDbHostAppServices> services;
    return services;
}
} // namespace

// --- what the file search and the network read from the program ---------------------

CKrHostAppServices* KrProgramHostServices()
{
    if (g_hostOverride)
        return g_hostOverride;
    return KrCurrentFilesContext().host;
}

void SetKrProgramHostServices(CKrHostAppServices* host)
{
    // The pointer is only held, not owned: the caller must set null again before destroying the
    // host, or later look-ups would use a dangling pointer.
    g_hostOverride = host;
}

namespace {
// Null before the services exist or while no profile is current, so callers test the result.
CKrProfile* currentProfile()
{
    CKrSystemServicesImpl* services = KrServices();
    return services ? services->GetProfileManager().GetCurrentProfile() : nullptr;
}

// SearchFolders splits this text at ";" again, so a path must not contain that character itself.
QString joined(const KrPathList& paths)
{
    QStringList parts;
    for (const CKrString& path : paths)
        parts << path;
    return parts.join(QLatin1Char(';'));
}
} // namespace

// Single paths and path lists come back in the same form, lists joined with ";", so a caller can
// split either. An unknown key or a missing profile gives an empty string, which SearchFolders
// treats as no folder.
CKrString KrCurrentProfileLocation(const CKrString& key)
{
    CKrProfile* profile = currentProfile();
    if (!profile || !profile->GetSystemFiles())
        return CKrString();
    const CKrSystemFiles& files = *profile->GetSystemFiles();
    const QString k = key;
    if (k == QLatin1String("drawings_paths"))
        return CKrString(joined(files.GetDrawingsPaths()));
    if (k == QLatin1String("template_dwg_path"))
        return files.GetTemplateDwgPath();
    if (k == QLatin1String("plot_style_tables_path"))
        return files.GetPlotStyleTablesPath();
    if (k == QLatin1String("support_paths"))
        return CKrString(joined(files.GetSupportPaths()));
    if (k == QLatin1String("linetypes_path"))
        return files.GetLinetypesPath();
    if (k == QLatin1String("multiline_style_path"))
        return files.GetMultilineStylePath();
    if (k == QLatin1String("menus_paths"))
        return CKrString(joined(files.GetMenusPaths()));
    if (k == QLatin1String("fonts_paths"))
        return CKrString(joined(files.GetFontsPaths()));
    if (k == QLatin1String("xref_path"))
        return files.GetXrefPath();
    if (k == QLatin1String("texture_map_path"))
        return CKrString(joined(files.GetTextureMapPaths()));
    if (k == QLatin1String("temp_path"))
        return files.GetTempPath();
    return CKrString();
}

CKrString KrAdditionalSupportPaths()
{
    CKrProfile* profile = currentProfile();
    return profile ? profile->GetSystemPreferences().GetAdditionalSupportPaths() : CKrString();
}

// A missing profile, key or value counts as "do not save"; only a stored non-zero number turns
// saving on.
bool KrSaveProxyCredentials()
{
    CKrProfile* profile = currentProfile();
    if (!profile)
        return false;
    CKrSettings& settings = profile->GetSettings();
    const CKrString group(QStringLiteral("Proxy_Network_Credential"));
    const CKrString key(QStringLiteral("Save_Credential"));
    if (!settings.ContainsKey(group, key))
        return false;
    OdResBufPtr value = settings.GetValueAsResBuf(group, key, 1);
    return value && value->getInt32() != 0;
}

// --- the search ----------------------------------------------------------------------

void CKrSystemServicesImpl::SetFindFileFlag(bool enabled)
{
    // Gates the reading of both caches and the storing of hits in the process-wide one. Existing
    // entries are kept, and hits of the kit's search still go into the drawing caches while the
    // flag is off.
    m_findFileCacheEnabled = enabled;
}

void CKrSystemServicesImpl::SetFindFileAttachTarget(OdDbDatabase* target)
{
    // While set, searches for a drawing also read and fill this database's cache. It is not owned,
    // so it has to be set to null before the database goes away.
    m_findFileAttachTarget = target;
}

void CKrSystemServicesImpl::StoreFindFileEntry(const CKrString& key, const CKrString& name, const CKrString& path,
                                               bool found)
{
    // The disk is asked before the lock is taken, so slow file access does not hold up other
    // threads that need the mutex.
    FindFileEntry entry{name, path, found && QFile::exists(path), false};
    std::lock_guard<std::mutex> lock(m_findFileMutex);
    m_findFileCache.insert(key, entry);
}

// Tries the cache, the kit's own search, a download or default extension, and the folder walk, in
// that order; the first hit is returned as an absolute native path. A miss gives an empty string,
// with a message only if report is set.
CKrString CKrSystemServicesImpl::FindFile(const CKrString& name, bool report, OdRxObject* database, int hint)
{
    if (name.isEmpty())
        return CKrString();
    CKrIncrementalTimerHelper timer(CKrString(QStringLiteral("CKrSystemServicesImpl::FindFile")));
    const CKrString key = globalKey(name);
    OdDbDatabase* drawing = OdDbDatabase::cast(database);
    // With a drawing, these hints use that drawing's cache instead of the process-wide one, so two
    // drawings can resolve the same name to different files.
    const bool databaseCall = drawing && (hint == 4 || hint == 5 || hint == 9);
    OdDbDatabase* attachTarget = m_findFileAttachTarget;

    if (m_findFileCacheEnabled) {
        if (databaseCall) {
            CKrString cached = FindInDatabaseCache(drawing, name);
            if (cached.isEmpty() && attachTarget)
                cached = FindInDatabaseCache(attachTarget, name);
            if (!cached.isEmpty())
                return cached;
        } else {
            CKrString cached;
            {
                // The lock covers only the map access; the path is copied out and tested on disk
                // afterwards. If the file has since been deleted, the search simply starts afresh.
                std::lock_guard<std::mutex> lock(m_findFileMutex);
                auto it = m_findFileCache.constFind(key);
                if (it != m_findFileCache.constEnd() && it->found)
                    cached = it->path;
            }
            if (!cached.isEmpty() && QFile::exists(cached))
                return cached;
        }
    }

    OdDbHostAppServices* host = drawing && drawing->appServices() ? drawing->appServices() : nullptr;
    if (!host)
        host = KrProgramHostServices();
    if (!host)
        host = &fallbackHostServices();
    // The kit's own search of the host services: the program's override of findFile comes back here, so the
    // base search is called by name.
    QString found = host->OdDbHostAppServices::findFile(OdString(name), drawing, OdDbHostAppServices::FindFileHint(hint));

    // A result equal to a bare name carries no folder, so the drawing's own folder is tried:
    // "a.shx" with the drawing "C:\p\d.dwg" becomes "C:/p/a.shx". If nothing exists there, the
    // bare name stands and is made absolute below.
    if (found == name && QFileInfo(found).path() == QLatin1String(".") && drawing) {
        QString fileName = drawing->getFilename();
        // With both separators turned into one, a single search finds the end of the folder part.
        fileName.replace(QLatin1Char('/'), QLatin1Char('\\'));
        const int cut = fileName.lastIndexOf(QLatin1Char('\\'));
        QString besideDrawing = (cut >= 0 ? fileName.left(cut + 1) : QString()) + found;
        besideDrawing.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString existing = existingPath(besideDrawing);
        if (!existing.isEmpty())
            found = existing;
    }

    if (!found.isEmpty()) {
        const CKrString path = absoluteNative(found);
        if (databaseCall) {
            StoreInDatabaseCache(drawing, name, path);
            if (attachTarget)
                StoreInDatabaseCache(attachTarget, name, path);
        } else if (m_findFileCacheEnabled) {
            StoreFindFileEntry(key, name, path, true);
        }
        return path;
    }

    // Default extensions, the download and the folder walk.
    CKrString candidate = name;
    const QString suffix = QFileInfo(name).suffix();
    const bool hasExtension = !suffix.isEmpty();
    // A downloaded file bypasses the folder walk, and searchable set to false suppresses it.
    bool downloaded = false;
    bool searchable = true;
    switch (hint) {
    case 0:
        if (isUrl(name)) {
            CKrString local;
            if (remoteAccessAllowed() && !isCodeFile(QUrl(name).path()) && DownloadUrl(name, local) == 0) {
                candidate = local;
                downloaded = true;
            } else {
                // Under this hint a URL that was not fetched is given up, as its text is no name
                // to look for in folders. Hint 4 differs: it goes on with the file name.
                searchable = false;
            }
        }
        break;
    case 4: {
        // An image not downloaded is looked for by its file name: the drawing may have moved away from the
        // folder it names.
        CKrString local;
        if (isUrl(name) && remoteAccessAllowed() && !isCodeFile(QUrl(name).path()) && DownloadUrl(name, local) == 0) {
            candidate = local;
            downloaded = true;
        } else {
            // For a URL only the path part is used, so a query does not end up in the name.
            // "img\a.png" becomes "a.png".
            candidate = CKrString(fileNamePart(isUrl(name) ? QUrl(name).path() : QString(name)));
        }
        break;
    }
    case 1:
    case 2:
        // A default extension goes only to names without one: "txt" becomes "txt.SHX", "txt.shx"
        // stays. Its upper case does no harm, because existingPath ignores case in the file name.
        if (!hasExtension)
            candidate += QStringLiteral(".SHX");
        break;
    case 3:
        if (!hasExtension)
            candidate += QStringLiteral(".TTF");
        break;
    case 5:
        if (!hasExtension)
            candidate += QStringLiteral(".DWG");
        break;
    case 6:
        if (!hasExtension)
            candidate += QStringLiteral(".PAT");
        break;
    case 8:
        if (!hasExtension)
            candidate += QStringLiteral(".FMP");
        break;
    default:
        break;
    }

    bool isFound = false;
    CKrString path;
    if (downloaded) {
        isFound = true;
        path = candidate;
    } else if (searchable && !candidate.isEmpty() && hint <= 11) {
        isFound = SearchFolders(candidate, path, hint) == 0;
    }
    // Leaving here also skips the bookkeeping below, so a missing font of these hints adds no
    // entry to the cache.
    if (!isFound && (hint == 1 || hint == 3))
        return CKrString(); // a missing font is no error

    if (isFound) {
        if (path.isEmpty())
            return CKrString();
        path = absoluteNative(path);
        if (!databaseCall && m_findFileCacheEnabled)
            StoreFindFileEntry(key, name, path, true);
        return path;
    }

    // Not found: reported at most once per process.
    bool reportNow = false;
    {
        // Look-up and mark happen under one lock, so two threads missing the same name cannot both
        // report it. A silent miss leaves the mark unset, and a later call with report set can
        // still write the message. The entry has found false, so it never serves as a cache hit.
        std::lock_guard<std::mutex> lock(m_findFileMutex);
        auto it = m_findFileCache.find(key);
        if (it != m_findFileCache.end()) {
            reportNow = report && !it->reported;
            it->reported = it->reported || report;
        } else {
            m_findFileCache.insert(key, FindFileEntry{key, CKrString(), false, report});
            reportNow = report;
        }
    }
    // The exemption goes by file name whatever the folder: "support/acad.pat" is compared as
    // "ACAD.PAT".
    const QString upperFileName = QFileInfo(QDir::fromNativeSeparators(name)).fileName().toUpper();
    bool exempt = false;
    for (const char* unreported : kUnreportedNames)
        exempt = exempt || upperFileName == QLatin1String(unreported);
    // Written after the lock is released, so the output cannot block on the mutex held here.
    if (reportNow && !exempt)
        WriteToCommandLine(
            CKrString(QCoreApplication::translate("CKrSystemServicesImpl", "\nFile not found - %1\n").arg(name)),
            nullptr);
    return CKrString();
}

CKrString CKrSystemServicesImpl::FindInDatabaseCache(OdDbDatabase* drawing, const CKrString& name)
{
    auto* cache = dynamic_cast<CKrFindFileDatabaseCache*>(
        KrGetDatabaseHistoryEntry(drawing, CKrString(QLatin1String(CKrFindFileDatabaseCache::kEntryName))));
    // A drawing without such a history entry has no cache, which counts as a miss.
    if (!cache)
        return CKrString();
    auto* data = static_cast<CKrFindFileDatabaseData*>(cache->Top());
    const CKrString key = databaseKey(name);
    CKrString result;
    {
        // The mutex of the process-wide cache guards the drawings' maps too.
        std::lock_guard<std::mutex> lock(m_findFileMutex);
        result = data->GetData().value(key);
    }
    if (result.isEmpty())
        return result;
    // A file of that name given as it stands (and existing) wins over the
    // cached one. The process's current folder is left alone.
    if (QFile::exists(name) && QString::compare(name, result, Qt::CaseInsensitive) != 0) {
        result = absoluteNative(name);
        std::lock_guard<std::mutex> lock(m_findFileMutex);
        data->GetData().insert(key, result);
    }
    // Tested last to cover both the cached and the replaced path. A stale entry stays in the map
    // but counts as a miss, so the caller searches again.
    if (!QFile::exists(result))
        return CKrString();
    return result;
}

void CKrSystemServicesImpl::StoreInDatabaseCache(OdDbDatabase* drawing, const CKrString& name, const CKrString& path)
{
    auto* cache = dynamic_cast<CKrFindFileDatabaseCache*>(
        KrGetDatabaseHistoryEntry(drawing, CKrString(QLatin1String(CKrFindFileDatabaseCache::kEntryName))));
    // Nothing is stored for a drawing without a cache; the path already found is still returned by
    // FindFile.
    if (!cache)
        return;
    auto* data = static_cast<CKrFindFileDatabaseData*>(cache->Top());
    std::lock_guard<std::mutex> lock(m_findFileMutex);
    data->GetData().insert(databaseKey(name), path);
}

// Returns 0 with the path of the local copy, or E_FAIL. On failure localPath holds the URL itself
// and must not be taken for a file.
int CKrSystemServicesImpl::DownloadUrl(const CKrString& url, CKrString& localPath)
{
    {
        // An earlier copy is reused as long as it exists on disk; if it has been deleted, the URL
        // is fetched again.
        std::lock_guard<std::mutex> lock(m_findFileMutex);
        auto it = m_downloadedFiles.constFind(url);
        if (it != m_downloadedFiles.constEnd() && QFile::exists(*it)) {
            localPath = *it;
            return 0;
        }
    }
    localPath = url;
    // A URL that carries another one (a redirect through a query, say) is not fetched.
    const QString upper = QString(url).toUpper();
    // Searching from index 1 skips the URL's own scheme at index 0, so only a second one further
    // along gives a hit.
    if (upper.indexOf(QLatin1String("HTTP://"), 1) > 0 || upper.indexOf(QLatin1String("HTTPS://"), 1) > 0)
        return E_FAIL;
    const QUrl parsed(url, QUrl::TolerantMode);
    const QString scheme = parsed.scheme().toLower();
    if (!isUrl(url) || !parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return E_FAIL;

    // A private folder (mode 0700) with one fresh sub-folder per download:
    // no other user can place or link a file where the copy goes.
    QString target;
    {
        std::lock_guard<std::mutex> lock(m_findFileMutex);
        if (m_downloadFolder.isEmpty() || !QFileInfo(m_downloadFolder).isDir()) {
            QTemporaryDir folder(QDir::tempPath() + QLatin1Char('/') + QCoreApplication::applicationName() +
                                 QStringLiteral("-downloads-XXXXXX"));
            if (!folder.isValid())
                return E_FAIL;
            // The local object would otherwise delete the folder at the end of this block. From
            // here on RemoveDownloadedFiles is responsible for it.
            folder.setAutoRemove(false);
            m_downloadFolder = folder.path();
        }
        // The counter rises under the lock and is not wound back, so slots do not collide: two
        // URLs ending in "a.png" land in "1/a.png" and "2/a.png".
        const QString slot = QString::number(++m_downloadCount);
        if (!QDir(m_downloadFolder).mkdir(slot))
            return E_FAIL;
        QString fileName = QFileInfo(parsed.path()).fileName();
        if (fileName.isEmpty())
            fileName = QStringLiteral("download");
        target = m_downloadFolder + QLatin1Char('/') + slot + QLatin1Char('/') + fileName;
    }

    // Starts as a failure, so only an actual result of the download can turn it into success.
    int result = E_FAIL;
    // The lambda refers to locals of this method, so the call must not return before the task has
    // run. The mutex is free at this point; holding it could deadlock with a main thread that is
    // waiting for it.
    KrThreadUtils::Task::StaticExecuteInMainThread([&] {
        HTTPServices download;
        result = download.DownloadFile(url, CKrString(target));
    });
    if (result < 0) {
        // Removes this download's own sub-folder with any partial file; the copies in the other
        // slots stay.
        QDir(QFileInfo(target).absolutePath()).removeRecursively();
        return E_FAIL;
    }
    localPath = CKrString(target);
    // Recorded only after success, so a URL that failed is tried again at the next request.
    std::lock_guard<std::mutex> lock(m_findFileMutex);
    m_downloadedFiles.insert(url, localPath);
    return 0;
}

void CKrSystemServicesImpl::RemoveDownloadedFiles()
{
    std::lock_guard<std::mutex> lock(m_findFileMutex);
    for (const CKrString& path : qAsConst(m_downloadedFiles))
        QFile::remove(path);
    m_downloadedFiles.clear();
    // The test for an empty name is essential: QDir of an empty string means the current
    // directory, and that would be removed with all its contents.
    if (!m_downloadFolder.isEmpty())
        QDir(m_downloadFolder).removeRecursively();
    // An empty name makes the next download create a new folder.
    m_downloadFolder.clear();
}

// Returns 0 with an absolute native path, or -1 with found left untouched. The order is the
// priority: the name as given (hint 0 only), the active drawing's folder, then the folders of the
// list.
int CKrSystemServicesImpl::SearchFolders(const CKrString& nameIn, CKrString& found, int hint)
{
    // The colon is not in this set, so "C:\sub\a.dwg" passes here and is turned away by the test
    // for absolute names.
    static const QRegularExpression forbidden(QStringLiteral("[%1]").arg(QRegularExpression::escape(QStringLiteral("<>?*|"))));
    if (nameIn.isEmpty() || hint > 11 || nameIn.contains(forbidden))
        return -1;
    QString name = nameIn;
    if (hint == 0) {
        const QString existing = existingPath(name);
        if (!existing.isEmpty()) {
            found = absoluteNative(existing);
            return 0;
        }
    }
    // Cutting an absolute name down to its file name keeps it from being refused below:
    // "/maps/wood.jpg" is looked for as "wood.jpg".
    if (hint == 10 && QDir::isAbsolutePath(QDir::fromNativeSeparators(name)))
        name = QFileInfo(QDir::fromNativeSeparators(name)).fileName();
    const QString portable = QDir::fromNativeSeparators(name);
    // Drive letters need a test of their own, as QDir::isAbsolutePath does not recognise them
    // outside Windows. A relative name with folders, such as "sub/a.dwg", passes and is appended
    // to each folder.
    static const QRegularExpression drive(QStringLiteral("^[a-zA-Z]:"));
    if (QFileInfo(portable).path() != QLatin1String(".") &&
        (drive.match(name).hasMatch() || name.startsWith(QLatin1Char('\\')) || QDir::isAbsolutePath(portable)))
        return -1; // absolute names are not searched in folders

    const int legacy = legacyCodeSearch();
    static const QRegularExpression codeFile(QStringLiteral("\\.(exe|lsp|mnl|krx|tx|dll|so)$"));
    const QString dotSuffix = QLatin1Char('.') + QFileInfo(portable).suffix();
    // The walk uses the drawing of the active document, which need not be the one passed to
    // FindFile.
    CKrDocument* active = m_documents->GetActiveDocument();
    OdDbDatabase* activeDb = active ? active->GetDatabase().get() : nullptr;
    if (!(codeFile.match(dotSuffix).hasMatch() && legacy == 0)) {
        const QString prefix = drawingPrefix(activeDb);
        if (!prefix.isEmpty()) {
            // The prefix may come with or without a trailing separator; one is added only where it
            // is missing.
            const QString joined =
                prefix + (prefix.endsWith(QDir::separator()) || prefix.endsWith(QLatin1Char('/')) ? QString()
                                                                                                  : QString(QDir::separator())) + name;
            const QString existing = existingPath(QDir::fromNativeSeparators(joined));
            if (!existing.isEmpty()) {
                found = absoluteNative(existing);
                return 0;
            }
        }
    }

    // A ";"-separated folder list, and whether a directory may count as a hit in it.
    struct Entry
    {
        QString folders;
        bool acceptFolders;
    };
    QList<Entry> entries;
    auto location = [](const char* key) { return QString(KrCurrentProfileLocation(CKrString(QLatin1String(key)))); };
    // The order of appending is the order of searching, and the first hit ends the walk, so moving
    // an entry changes which of two files with the same name is found.
    for (const char* key : {"drawings_paths", "template_dwg_path", "plot_style_tables_path", "support_paths",
                            "linetypes_path", "multiline_style_path"})
        entries.append({location(key), true});
    entries.append({CKrUtils::applicationDirPath(), true});
    entries.append({KrAdditionalSupportPaths(), true});
    if (legacy == 1)
        entries.append({CKrUtils::GetWorkingDirPath(), true});
    entries.append({location("menus_paths"), true});
    if (hint == 1 || hint == 2 || hint == 3 || hint == 8)
        entries.append({location("fonts_paths"), false});
    if (hint == 5)
        entries.append({location("xref_path"), true});
    if (hint == 10)
        entries.append({location("texture_map_path"), true});
    const QString upperSuffix = QFileInfo(portable).suffix().toUpper();
    // Plot style tables are also looked for beside the active drawing, but last, so a table in the
    // profile's folders wins.
    if ((upperSuffix == QLatin1String("CTB") || upperSuffix == QLatin1String("STB")) && activeDb) {
        const QString fileName = activeDb->getFilename();
        if (!fileName.isEmpty())
            entries.append({QFileInfo(fileName).absolutePath() + QLatin1Char('/'), true});
    }
    // From the font folders on, a folder of that name is not accepted.
    bool acceptFolders = true;
    for (const Entry& entry : qAsConst(entries)) {
        acceptFolders = acceptFolders && entry.acceptFolders;
        for (QString part : entry.folders.split(QLatin1Char(';'))) {
            // An unset location splits into one empty part. Without this skip it would become a
            // bare separator, and the root folder would be searched.
            if (part.isEmpty())
                continue;
            if (!part.endsWith(QDir::separator()) && !part.endsWith(QLatin1Char('/')))
                part += QDir::separator();
            const QString existing = existingPath(QDir::fromNativeSeparators(part + name));
            if (existing.isEmpty())
                continue;
            if (!acceptFolders && QFileInfo(existing).isDir())
                continue;
            found = absoluteNative(existing);
            return 0;
        }
    }
    return -1;
}

// --- network access manager ----------------------------------------------------------------

void CKrSystemServicesImpl::DeleteNetworkManager(CKrNetworkAccessManagerImpl* manager)
{
    // Done here, where the manager's class is complete; deleting through an incomplete type would
    // not run its destructor properly. Null is allowed.
    delete manager;
}

void CKrSystemServicesImpl::StartNetworking()
{
    // Creates nothing yet: the manager is built by the first GetNetworkAccessManager call that
    // follows.
    m_networkingStarted = true;
}

CKrNetworkAccessManagerImpl* CKrSystemServicesImpl::GetNetworkAccessManager() const
{
    // Before StartNetworking and after StopNetworking the result is null, unless a manager was
    // handed in through SetNetworkAccessManager.
    if (!m_networkManager && m_networkingStarted) {
        auto* manager = new CKrNetworkAccessManagerImpl;
        // Stored before the configuration is loaded, so a call back into this method during
        // loading gets this manager instead of building a second one.
        m_networkManager.reset(manager);
        manager->LoadConfiguration();
    }
    return m_networkManager.get();
}

// The same instance seen through its base class; this call too may create it, and it can be null.
CKrQtNetworkAccess* CKrSystemServicesImpl::GetNetworkAccess() const { return GetNetworkAccessManager(); }

void CKrSystemServicesImpl::StopNetworking()
{
    // Cleared first, so that a request arriving while the manager is torn down does not create a
    // new one. The configuration is saved before the reset, as it is the manager that writes it.
    m_networkingStarted = false;
    if (m_networkManager)
        m_networkManager->SaveConfiguration();
    m_networkManager.reset();
}

void CKrSystemServicesImpl::SetNetworkAccessManager(CKrNetworkAccessManagerImpl* manager)
{
    // Takes ownership and drops the previous manager without saving its configuration. The new one
    // is handed out even if networking was not started.
    m_networkManager.reset(manager);
}
