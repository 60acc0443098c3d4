/*
 * Puts a trial read between stored INI files and the QSettings objects handed to callers.
 * CheckIniFile looks the file up by path and stamp, tries it if it is new or changed, and on
 * damage either leaves it in place or passes it to keepAside, which moves it and writes back the
 * part that ReadableIniPrefix finds by trying shorter and shorter pieces in temporary files. The
 * Open functions turn the resulting state into a settings object or null. One mutex guards the
 * remembered stamps and the reporter, and it is released before files are read or damage is
 * reported.
 */
#include "KrIniFile.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QTemporaryDir>
#include <QVector>
#include <exception>

namespace KrWin {
namespace {
struct FileStamp
{
    qint64 size = -1;
    QDateTime modified;
};

// Guards the two tables and the reporter. It is not recursive and report() locks it, so report()
// and keepAside() must be called without holding it.
QMutex g_iniMutex;
QHash<QString, FileStamp> g_soundFiles;   // files that passed, as they were then
QHash<QString, FileStamp> g_damagedFiles; // damaged files left in place, as reported
IniDamageReporter g_iniReporter;

bool sameStamp(const FileStamp& a, const FileStamp& b)
{
    return a.size == b.size && a.modified == b.modified;
}

FileStamp stampOf(const QFileInfo& info)
{
    return FileStamp{info.size(), info.lastModified()};
}

void report(const QString& message)
{
    // Called from a copy, outside the lock, so that a reporter may itself check an INI file or set
    // another reporter without deadlocking.
    IniDamageReporter reporter;
    {
        QMutexLocker lock(&g_iniMutex);
        reporter = g_iniReporter;
    }
    if (reporter)
        reporter(message);
    else
        qWarning("%s", qPrintable(message));
}

// Reads every key and value as the callers' QSettings objects will. Qt's
// INI reader parses a group's values the first time one of its keys is
// asked for; allKeys asks for all of them. keyCount, when given, gets the
// number of keys of a file that passed.
bool trialRead(const QString& path, QString* reason, int* keyCount = nullptr)
{
    try {
        QSettings settings(path, QSettings::IniFormat);
        const QStringList keys = settings.allKeys();
        for (const QString& key : keys)
            (void)settings.value(key);
        // Looked at after the values are read, so that errors met while reading them count too. Of
        // the status values, only a format error is taken as damage.
        if (settings.status() == QSettings::FormatError) {
            if (reason)
                *reason = QStringLiteral("it is not in the INI format");
            return false;
        }
        if (keyCount)
            *keyCount = keys.size();
        return true;
    } catch (const std::bad_alloc&) {
        if (reason)
            *reason = QStringLiteral("a value declares more data than can be held");
    } catch (const std::exception& e) {
        if (reason)
            *reason = QString::fromLocal8Bit(e.what());
    } catch (...) {
        if (reason)
            *reason = QStringLiteral("the reader failed");
    }
    return false;
}

// The bytes in a private temporary file, tried as trialRead does; false
// when no temporary file can be had.
bool trialReadData(const QByteArray& data, QString* reason, int* keyCount = nullptr)
{
    // Removed with its contents when the function returns, on every path.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        if (reason)
            *reason = QStringLiteral("no temporary folder");
        return false;
    }
    const QString path = dir.filePath(QStringLiteral("trial.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        if (reason)
            *reason = QStringLiteral("the temporary file cannot be written");
        return false;
    }
    // Closing hands QFile's buffered bytes to the system; without it the trial, which opens the
    // file by name, could see a shortened file.
    file.close();
    return trialRead(path, reason, keyCount);
}

// Writes what came before the damage to path (which no longer exists) with
// the permissions the damaged file had; false when it cannot.
bool writeSalvage(const QString& path, const QByteArray& salvage, QFileDevice::Permissions permissions)
{
    QFile file(path);
    // Made empty and given its permissions before anything is written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    file.setPermissions(permissions);
    // The flush brings out a write error, such as a full disk, while it can still be answered. A
    // half-written file is then removed so that it is not taken for the settings.
    const bool written = file.write(salvage) == salvage.size() && file.flush();
    file.close();
    if (!written)
        QFile::remove(path);
    return written;
}

IniFileState keepAside(const QString& path, const QString& reason, const char* reader, bool partialUsed,
                       bool salvageReadable)
{
    const QString aside = path + QStringLiteral(".damaged");
    QByteArray salvage;
    // Permissions and salvage are taken before the rename, after which path no longer names the
    // damaged file.
    QFileDevice::Permissions permissions = QFile::permissions(path);
    if (salvageReadable) {
        QFile damaged(path);
        if (damaged.open(QIODevice::ReadOnly))
            salvage = ReadableIniPrefix(damaged.readAll());
    }
    // Neither QFile::rename nor QFile::copy replaces an existing file, so the older damaged copy
    // has to go first.
    QFile::remove(aside);
    bool moved = QFile::rename(path, aside);
    bool copied = moved;
    // Second way when renaming fails. If the copy succeeds but the original cannot be removed,
    // copied is true and moved false, and the file counts as damaged in place.
    if (!moved && QFile::copy(path, aside)) {
        copied = true;
        moved = QFile::remove(path);
    }
    const QString what = QStringLiteral("The %1 file \"%2\" cannot be read: %3; ")
                             .arg(QLatin1String(reader), QDir::toNativeSeparators(path), reason);
    if (moved) {
        // If the salvage cannot be written, partialUsed keeps the caller's value and the message
        // says which settings really apply.
        if (!salvage.isEmpty() && writeSalvage(path, salvage, permissions))
            partialUsed = true;
        report(what + QStringLiteral("it is kept as \"%1\" and %2")
                          .arg(QDir::toNativeSeparators(aside),
                               partialUsed ? QStringLiteral("the settings read before the damage are used")
                                           : QStringLiteral("defaults are used")));
        return IniFileState::KeptAside;
    }
    report(what + (copied ? QStringLiteral("a copy is kept as \"%1\", but the file cannot be removed; it is left "
                                           "alone and defaults are used")
                                .arg(QDir::toNativeSeparators(aside))
                          : QStringLiteral("it cannot be moved aside; it is left alone and defaults are used")));
    return IniFileState::DamagedInPlace;
}

QString nativeFileName(QSettings::Scope scope, const QString& organization, const QString& application)
{
    // The object is made just to ask Qt for the path. An empty application name gives the
    // organisation's shared file.
    return QSettings(QSettings::NativeFormat, scope, organization, application).fileName();
}
} // namespace

IniFileState CheckIniFile(const QString& path, const char* reader, IniFileOwner owner)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile())
        return IniFileState::Missing;
    // The absolute path lets relative and absolute spellings of one file share an entry.
    const QString key = info.absoluteFilePath();
    // Taken before the trial: if the file changes while being read, the remembered stamp no longer
    // matches and the next call tries it again.
    const FileStamp stamp = stampOf(info);
    {
        QMutexLocker lock(&g_iniMutex);
        const auto sound = g_soundFiles.constFind(key);
        if (sound != g_soundFiles.constEnd() && sameStamp(*sound, stamp))
            return IniFileState::Sound;
        const auto damaged = g_damagedFiles.constFind(key);
        if (damaged != g_damagedFiles.constEnd() && sameStamp(*damaged, stamp))
            return IniFileState::DamagedInPlace;
    }
    QString reason;
    if (trialRead(path, &reason)) {
        QMutexLocker lock(&g_iniMutex);
        g_soundFiles.insert(key, stamp);
        g_damagedFiles.remove(key);
        return IniFileState::Sound;
    }
    {
        QMutexLocker lock(&g_iniMutex);
        // A former pass no longer holds for this path.
        g_soundFiles.remove(key);
    }
    IniFileState state = IniFileState::DamagedInPlace;
    if (owner == IniFileOwner::Machine) {
        report(QStringLiteral("The machine-wide %1 file \"%2\" cannot be read: %3; it is left in place and ignored")
                   .arg(QLatin1String(reader), QDir::toNativeSeparators(path), reason));
    } else {
        state = keepAside(path, reason, reader, false, true);
    }
    // After KeptAside nothing is remembered, because the stamp belongs to the file that was moved;
    // what now stands at path gets its own trial on the next call.
    if (state == IniFileState::DamagedInPlace) {
        QMutexLocker lock(&g_iniMutex);
        g_damagedFiles.insert(key, stamp);
    }
    return state;
}

IniFileState KeepIniFileAside(const QString& path, const QString& reason, const char* reader, bool partialUsed)
{
    if (!QFileInfo(path).isFile())
        return IniFileState::Missing;
    {
        QMutexLocker lock(&g_iniMutex);
        // The file may have passed Qt's trial and still break its reader's rules, so the
        // remembered pass is dropped before it is moved.
        g_soundFiles.remove(QFileInfo(path).absoluteFilePath());
    }
    // No salvage is attempted: Qt may read the whole file without complaint, and the prefix would
    // then bring back the very content the reader rejected.
    return keepAside(path, reason, reader, partialUsed, false);
}

bool IsIniDataReadable(const QByteArray& data, QString* reason)
{
    return trialReadData(data, reason);
}

QByteArray ReadableIniPrefix(const QByteArray& data)
{
    // Where each line ends (after its break); the last line may have none.
    QVector<int> ends;
    // "a=1\nb=2" gives the ends 4 and 7, the second added below for the unfinished last line.
    // Empty data gives the single end 0.
    for (int i = 0; i < data.size(); ++i)
        if (data.at(i) == '\n')
            ends << i + 1;
    if (ends.isEmpty() || ends.last() != data.size())
        ends << data.size();
    // Gives the number of keys in the first lines, or -1 when they do not read. Zero is a clean
    // read without keys, such as comments alone.
    const auto keysOf = [&](int lines) {
        int keys = 0;
        return trialReadData(data.left(lines ? ends.at(lines - 1) : 0), nullptr, &keys) ? keys : -1;
    };
    // The largest number of lines that reads cleanly: what grows from the
    // start stays readable until the damage.
    int good = 0, bad = ends.size() + 1;
    if (keysOf(ends.size()) >= 0)
        good = ends.size();
    else
        bad = ends.size();
    // With five lines and the damage in the fourth, good and bad start at 0 and 5; 2 and 3 read, 4
    // fails, and the first three lines are kept. Halving matters because each probe writes and
    // reads a temporary file.
    while (bad - good > 1) {
        const int middle = good + (bad - good) / 2;
        if (keysOf(middle) >= 0)
            good = middle;
        else
            bad = middle;
    }
    // Lines without a key hold nothing worth restoring, so they count as no salvage and the caller
    // falls back to its defaults.
    if (good == 0 || keysOf(good) <= 0)
        return QByteArray();
    return data.left(ends.at(good - 1));
}

std::unique_ptr<QSettings> OpenIniFile(const QString& path, const char* reader, IniFileOwner owner)
{
    // The other states all go on: a missing file, or one moved aside without salvage, opens as
    // empty settings.
    if (CheckIniFile(path, reader, owner) == IniFileState::DamagedInPlace)
        return nullptr;
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

std::unique_ptr<QSettings> OpenNativeSettings(QSettings::Scope scope, const QString& organization,
                                              const QString& application, const char* reader)
{
    // Ordered from most to least specific. The first is the file QSettings writes to, which is why
    // the loop below treats index 0 differently.
    QStringList files{nativeFileName(scope, organization, application),
                      nativeFileName(scope, organization, QString())};
    if (scope == QSettings::UserScope)
        files << nativeFileName(QSettings::SystemScope, organization, application)
              << nativeFileName(QSettings::SystemScope, organization, QString());
    // With an empty application name both calls return the organisation's file, which would
    // otherwise be checked twice.
    files.removeDuplicates();
    // Ownership is decided by path, so in system scope each file counts as the machine's and is
    // not moved.
    const QStringList machineFiles{nativeFileName(QSettings::SystemScope, organization, application),
                                   nativeFileName(QSettings::SystemScope, organization, QString())};
    bool fallbacks = true;
    for (int i = 0; i < files.size(); ++i) {
        const IniFileOwner owner = machineFiles.contains(files.at(i)) ? IniFileOwner::Machine : IniFileOwner::User;
        if (CheckIniFile(files.at(i), reader, owner) != IniFileState::DamagedInPlace)
            continue;
        // Without its main file the object would read from and write to the damaged one, so none
        // is made. Damage left in a later file costs just the fallbacks, and the loop goes on so
        // that the remaining files are checked as well.
        if (i == 0)
            return nullptr;
        fallbacks = false;
    }
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, scope, organization, application);
    // Fallbacks are switched off as a whole, so one damaged fallback file also hides the sound
    // ones.
    settings->setFallbacksEnabled(fallbacks);
    return settings;
}

std::unique_ptr<QSettings> OpenNativeSettings(const char* reader)
{
    // The names are read at the time of the call, so they must be set on QCoreApplication
    // beforehand.
    return OpenNativeSettings(QSettings::UserScope, QCoreApplication::organizationName(),
                              QCoreApplication::applicationName(), reader);
}

void SetIniDamageReporter(IniDamageReporter reporter)
{
    QMutexLocker lock(&g_iniMutex);
    // An empty function brings back the default, since report() then falls through to qWarning.
    g_iniReporter = std::move(reporter);
}

} // namespace KrWin
