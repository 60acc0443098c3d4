#include "KrMachineSettings.h"
#include "KrIniFile.h"
#include "KrInternal.h"
#include "KrResources.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <algorithm>
#include <ctime>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace {
std::mutex& folderMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString& testFolder()
{
    static QString folder;
    return folder;
}

const char* const kReader = "machine-wide settings";

std::unique_ptr<QSettings> openStore()
{
    const CKrResources& resources = KrResourcesOrDefault();
    const QString organisation = resources.appManufacturer();
    const QString program = resources.appProgramNamePretty();
    QString folder;
    {
        std::lock_guard<std::mutex> lock(folderMutex());
        folder = testFolder();
    }
    if (!folder.isEmpty()) {
        const QString file = folder + QLatin1Char('/') + organisation + QLatin1Char('/') + program +
                             QStringLiteral(".conf");
        QDir().mkpath(QFileInfo(file).path());
        return KrWin::OpenIniFile(file, kReader, KrWin::IniFileOwner::Machine);
    }
    return KrWin::OpenNativeSettings(QSettings::SystemScope, organisation, program, kReader);
}

// A file as it stands: whether it exists, and its size, times and inode,
// which any change of its content (a write in place, or a new file renamed
// over it) changes.
struct FileStamp
{
    bool exists = false;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds
    qint64 changed = 0;  // nanoseconds
    quint64 inode = 0;
    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && size == o.size && modified == o.modified && changed == o.changed &&
               inode == o.inode;
    }
};

// A file changed within the last second may change again within the same
// tick of the file system's clock, leaving its stamp as it was: what was
// read of it is not kept.
bool settled(const FileStamp& stamp)
{
    if (!stamp.exists)
        return true;
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 nowNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    const qint64 second = 1000000000;
    return nowNs - stamp.modified > second && nowNs - stamp.changed > second;
}

FileStamp stampOf(const QString& path)
{
    struct stat info;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return FileStamp();
    FileStamp stamp;
    stamp.exists = true;
    stamp.size = qint64(info.st_size);
    stamp.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changed = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    stamp.inode = quint64(info.st_ino);
    return stamp;
}

// The values of the store as its files held them when they were last read,
// with the stamps those files had then. Read answers from it while every
// file keeps its stamp, and reads the store again once one changes (or
// comes or goes); a write through this process drops it.
struct Snapshot
{
    bool valid = false;
    QString folder, organisation, program; // where the store was
    QStringList files;                    // the files the store reads, in its order
    std::vector<FileStamp> stamps;
    QHash<QString, QVariant> values;
};

std::mutex& snapshotMutex()
{
    static std::mutex mutex;
    return mutex;
}

Snapshot& snapshot()
{
    static Snapshot kept;
    return kept;
}

// The files that the store of that place reads: the test folder's file, or
// the system scope's file of the program and that of the organisation.
QStringList storeFiles(const QString& folder, const QString& organisation, const QString& program)
{
    if (!folder.isEmpty())
        return {folder + QLatin1Char('/') + organisation + QLatin1Char('/') + program + QStringLiteral(".conf")};
    QStringList files{QSettings(QSettings::NativeFormat, QSettings::SystemScope, organisation, program).fileName(),
                      QSettings(QSettings::NativeFormat, QSettings::SystemScope, organisation, QString()).fileName()};
    files.removeDuplicates();
    return files;
}

struct ChangeScope
{
    bool open = false;
    CKrString origin;
};

ChangeScope& threadScope()
{
    thread_local ChangeScope scope;
    return scope;
}
} // namespace

namespace KrMachineSettings {

std::optional<QVariant> Read(const QString& key)
{
    const CKrResources& resources = KrResourcesOrDefault();
    const QString organisation = resources.appManufacturer();
    const QString program = resources.appProgramNamePretty();
    QString folder;
    {
        std::lock_guard<std::mutex> lock(folderMutex());
        folder = testFolder();
    }
    std::lock_guard<std::mutex> lock(snapshotMutex());
    Snapshot& kept = snapshot();
    const bool samePlace = kept.valid && kept.folder == folder && kept.organisation == organisation &&
                           kept.program == program;
    const QStringList files = samePlace ? kept.files : storeFiles(folder, organisation, program);
    // The stamps come before the read: a change while it runs is seen at
    // the next call.
    std::vector<FileStamp> stamps;
    stamps.reserve(size_t(files.size()));
    for (const QString& file : files)
        stamps.push_back(stampOf(file));
    if (!samePlace || stamps != kept.stamps) {
        kept.valid = false;
        const std::unique_ptr<QSettings> store = openStore();
        if (!store)
            return std::nullopt; // a damaged file that stays in place: nothing is read, nothing kept
        QHash<QString, QVariant> values;
        for (const QString& name : store->allKeys())
            values.insert(name, store->value(name));
        const bool keep = std::all_of(stamps.begin(), stamps.end(), settled);
        kept = Snapshot{keep, folder, organisation, program, files, std::move(stamps), std::move(values)};
    }
    const auto found = kept.values.constFind(key);
    if (found == kept.values.constEnd())
        return std::nullopt;
    return *found;
}

bool Write(const QString& key, const QVariant& value)
{
    {
        std::lock_guard<std::mutex> lock(snapshotMutex());
        snapshot().valid = false;
    }
    const std::unique_ptr<QSettings> store = openStore();
    if (!store || !store->isWritable())
        return false;
    store->setValue(key, value);
    store->sync();
    {
        std::lock_guard<std::mutex> lock(snapshotMutex());
        snapshot().valid = false;
    }
    return store->status() == QSettings::NoError;
}

void SetFolderForTests(const QString& folder)
{
    std::lock_guard<std::mutex> lock(folderMutex());
    testFolder() = folder;
}

} // namespace KrMachineSettings

CKrSecuritySettingsChange::CKrSecuritySettingsChange(const CKrString& origin)
    : m_previous(threadScope().origin), m_wasOpen(threadScope().open)
{
    threadScope().open = true;
    threadScope().origin = origin;
}

CKrSecuritySettingsChange::~CKrSecuritySettingsChange()
{
    threadScope().open = m_wasOpen;
    threadScope().origin = m_previous;
}

bool CKrSecuritySettingsChange::IsOpen()
{
    return threadScope().open;
}

CKrString CKrSecuritySettingsChange::Origin()
{
    return threadScope().open ? threadScope().origin : CKrString();
}

void CKrSecuritySettingsChange::Log(const CKrString& variable, const CKrString& value, const CKrString& outcome)
{
    const CKrString origin = IsOpen() ? Origin() : CKrString(QStringLiteral("no explicit change"));
    KR_SYSTEM_LOG("CKrSecuritySettingsChange",
                  CKrString(QStringLiteral("Security setting %1 set to \"%2\" by %3: %4"))
                      .arg(variable, value, origin, outcome));
}
