/*
 * Keeps the recently used drawings in one list, newest first, and their pinned flags in a separate
 * map keyed by the same path. Documents made from files and completed saves both end in AddFile,
 * which normalises the path, makes room and puts it in front. Load and Save carry list and flags
 * to and from numbered keys, where the number alone ties a flag to its file. The list belongs to
 * the object but the map is shared by the whole process, so each change to the flags reads a copy,
 * alters it and sets it back.
 */
#include "KrRecentFilesImpl.h"
#include "KrDatabase.h"
#include "KrFileData.h"
#include "KrProfileNeighbours.h"
#include "KrServices.h"
#include "KrSettings.h"
#include "KrSystemServices.h"
#include "OdError.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const CKrString kRecentGroup(QStringLiteral("Recent Files"));
const CKrString kRecentPinnedGroup(QStringLiteral("Recent Files/Pinned"));

CKrString recentFileKey(int number) { return CKrString(QStringLiteral("File %1").arg(number)); }

// One map for the process, made on first use. The functions of KrPinnedFiles hand out and take
// copies, so changing a returned map has no effect until it is set again.
QMap<QString, bool>& recentPinnedMap()
{
    static QMap<QString, bool> pins;
    return pins;
}
} // namespace

namespace KrPinnedFiles {
QMap<QString, bool> GetPinnedList() { return recentPinnedMap(); }
void SetPinnedList(const QMap<QString, bool>& pins) { recentPinnedMap() = pins; }
void ClearPinnedList() { recentPinnedMap().clear(); }
} // namespace KrPinnedFiles

bool CKrRecentFilesImpl::isCloud(const QString& path) const
{
    const QString prefix = ProfileNeighbours().CloudIdPrefix();
    // Every string starts with an empty one, so without the first test an empty prefix would turn
    // all local files into cloud entries.
    return !prefix.isEmpty() && path.startsWith(prefix);
}

QString CKrRecentFilesImpl::normalised(const QString& path) const
{
    const QString prefix = ProfileNeighbours().CloudIdPrefix();
    if (!prefix.isEmpty() && path.startsWith(prefix)) {
        // The prefix is taken off before the separators are converted and put back unchanged; if a
        // slash in it were converted, isCloud would no longer know the entry.
        QString rest = path;
        rest.remove(prefix);
        return prefix + QDir::toNativeSeparators(rest);
    }
    // A local file is listed by its absolute name: a name relative to the
    // folder the program runs in would name another file once that
    // changes, and one file would be listed twice.
    if (path.isEmpty())
        return path;
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

void CKrRecentFilesImpl::Clear()
{
    m_files.clear();
    KrPinnedFiles::ClearPinnedList();
}

void CKrRecentFilesImpl::AddFile(const CKrString& path)
{
    // List and pinned map are both searched by exact text, so the path has to be in its normalised
    // form before either is asked.
    const QString p = normalised(path);
    const bool cloudPath = isCloud(p);
    // Only a local path can be looked up on disk; a cloud path is taken as it is.
    if (!cloudPath && !QFile::exists(p))
        return;
    QMap<QString, bool> pins = KrPinnedFiles::GetPinnedList();
    const bool oldPin = pins.value(p, false);
    const int listed = m_files.indexOf(p);
    const bool alreadyListed = listed >= 0;
    // The old entry leaves before the counting below, so a file used again does not count against
    // its own quota: with five local entries, adding one of them again counts four and no other
    // local entry is dropped.
    if (alreadyListed)
        m_files.removeAt(listed);

    const bool cloudUsable = ProfileNeighbours().CloudStorageUsable();
    auto countCloud = [this] {
        return int(std::count_if(m_files.cbegin(), m_files.cend(), [this](const QString& f) { return isCloud(f); }));
    };
    int n = m_files.size();
    int c = countCloud();
    int l = n - c;

    // A full list with more local entries than their share: the oldest
    // unpinned local entry makes room; without one a new file stays out.
    if (n == kMaxEntries && cloudUsable && l > kQuota) {
        bool evicted = false;
        int oldestLocal = -1;
        for (int i = m_files.size() - 1; i >= 0; --i) {
            if (!isCloud(m_files.at(i))) {
                oldestLocal = i;
                break;
            }
        }
        for (int i = oldestLocal; i >= 0; --i) {
            const QString candidate = m_files.at(i);
            if (pins.value(candidate, false) || isCloud(candidate))
                continue;
            // RemoveFile changes the shared map, not the copy held here. The candidate must leave
            // the copy as well, or setting the copy at the end would bring its flag back.
            RemoveFile(CKrString(candidate));
            pins.remove(candidate);
            evicted = true;
            break;
        }
        if (!evicted && !alreadyListed) {
            KrPinnedFiles::SetPinnedList(pins);
            return;
        }
    }

    bool capped = false;
    if (cloudUsable) {
        n = m_files.size();
        c = countCloud();
        l = n - c;
        // A kind that has reached its quota gives up its own oldest entry, even when the list is
        // not full. With five local and three cloud entries, a new local file replaces the oldest
        // local one and the list stays at eight.
        if (c == kQuota && cloudPath) {
            QString oldestCloud;
            for (int i = m_files.size() - 1; i >= 0; --i) {
                if (isCloud(m_files.at(i))) {
                    oldestCloud = m_files.at(i);
                    break;
                }
            }
            m_files.removeAll(oldestCloud);
            capped = true;
        } else if (l == kQuota && !cloudPath) {
            for (int i = m_files.size() - 1; i >= 0; --i) {
                if (!isCloud(m_files.at(i))) {
                    m_files.removeAt(i);
                    break;
                }
            }
            capped = true;
        }
    }
    // Without usable cloud storage, or with the new file's kind not at its quota, a full list
    // simply loses its last entry, whichever kind it is.
    if (!capped && m_files.size() == kMaxEntries)
        m_files.removeLast();
    m_files.prepend(p);
    // The flag read at the start goes back in, so a pinned file stays pinned when it is used
    // again.
    pins.insert(p, oldPin);
    KrPinnedFiles::SetPinnedList(pins);
}

void CKrRecentFilesImpl::RemoveFile(const CKrString& path)
{
    // Normalised as in AddFile, so a relative name or one with other separators still finds its
    // entry.
    const QString p = normalised(path);
    m_files.removeAll(p);
    QMap<QString, bool> pins = KrPinnedFiles::GetPinnedList();
    pins.remove(p);
    KrPinnedFiles::SetPinnedList(pins);
}

std::vector<CKrString> CKrRecentFilesImpl::GetFiles() const
{
    // Local files come first and cloud files after them, each group keeping its order from newest
    // to oldest; GetAllFiles gives the mixed order instead.
    std::vector<CKrString> local, cloud;
    for (const QString& f : m_files)
        (isCloud(f) ? cloud : local).push_back(CKrString(f));
    local.insert(local.end(), cloud.cbegin(), cloud.cend());
    return local;
}

std::vector<CKrString> CKrRecentFilesImpl::GetAllFiles() const
{
    return std::vector<CKrString>(m_files.cbegin(), m_files.cend());
}

void CKrRecentFilesImpl::Load(CKrSettings& store)
{
    m_files.clear();
    KrPinnedFiles::ClearPinnedList();
    QMap<QString, bool> pins;
    const bool hasPins = store.ContainsGroup(kRecentPinnedGroup);
    for (int i = 1; i <= kMaxEntries; ++i) {
        const QString file = store.GetStringValue(kRecentGroup, recentFileKey(i));
        if (file.isEmpty())
            break;
        // A relative name (kept by an earlier version) names no file for
        // sure: it is not listed, so that no other file is opened from it.
        if (!isCloud(file) && QDir::isRelativePath(file))
            continue;
        m_files.append(file);
        if (hasPins) {
            // Read with the stored number, not the position in the list: once a relative entry has
            // been skipped, the two differ.
            const QVariant pin = store.GetVariant(kRecentPinnedGroup, recentFileKey(i));
            pins.insert(file, pin.canConvert<bool>() ? pin.toBool() : false);
        }
    }
    KrPinnedFiles::SetPinnedList(pins);
}

void CKrRecentFilesImpl::Save(CKrSettings& store) const
{
    // Without this, a shorter list would leave old keys behind: after ten entries and now three,
    // Load would still find "File 4" to "File 10".
    if (store.ContainsGroup(kRecentGroup)) {
        store.RemoveGroup(kRecentPinnedGroup);
        store.RemoveGroup(kRecentGroup);
    }
    const QMap<QString, bool> pins = KrPinnedFiles::GetPinnedList();
    int number = 1;
    for (const QString& file : m_files) {
        store.SetStringValue(kRecentGroup, recentFileKey(number), file);
        store.SetBoolValue(kRecentPinnedGroup, recentFileKey(number), pins.value(file, false));
        ++number;
    }
}

void CKrRecentFilesImpl::DocumentCreated(CKrDocument* document)
{
    if (!document)
        return;
    const OdDbDatabasePtr database = document->GetDatabase();
    if (database.isNull())
        return;
    // The drawing's own record of its file tells a new drawing (no file
    // yet) and one of cloud storage; a database without one has no file.
    const auto* drawing = dynamic_cast<const CKrDatabase*>(database.get());
    const CKrFileData* file = drawing ? drawing->GetFileData() : nullptr;
    if (!file || file->IsNewDrawing() || file->IsCloudDrawing())
        return;
    AddFile(file->GetFileName());
}

void CKrRecentFilesImpl::saveComplete(OdDbDatabase* database, const OdString& fileName)
{
    if (!ProfileNeighbours().IsOpenDocumentDatabase(database))
        return;
    // Holds as well when there are no system services or no active profile.
    QString extension = QStringLiteral("wv$");
    if (CKrSystemServices* services = GetKrSystemServices()) {
        try {
            if (CKrProfile* active = services->GetProfileManager().GetActiveProfile())
                extension = active->GetPreferences().GetOpenSave()->GetTempFileExtension();
        } catch (const OdError&) {
            // No profile manager yet: the built-in extension holds.
        }
    }
    // The suffix is the part after the last dot, without the dot, and case counts: "plan.wv$"
    // matches "wv$", "plan.WV$" does not.
    if (QFileInfo(QString(fileName)).suffix() == extension)
        return;
    AddFile(CKrString(fileName));
}
