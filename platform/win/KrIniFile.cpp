#include "KrIniFile.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QTemporaryDir>
#include <exception>

namespace KrWin {
namespace {
struct FileStamp
{
    qint64 size = -1;
    QDateTime modified;
};

QMutex g_iniMutex;
QHash<QString, FileStamp> g_soundFiles; // files that passed, as they were then
IniDamageReporter g_iniReporter;

FileStamp stampOf(const QFileInfo& info)
{
    return FileStamp{info.size(), info.lastModified()};
}

void report(const QString& message)
{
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
// asked for; allKeys asks for all of them.
bool trialRead(const QString& path, QString* reason)
{
    try {
        QSettings settings(path, QSettings::IniFormat);
        const QStringList keys = settings.allKeys();
        for (const QString& key : keys)
            (void)settings.value(key);
        if (settings.status() == QSettings::FormatError) {
            if (reason)
                *reason = QStringLiteral("it is not in the INI format");
            return false;
        }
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

IniFileState keepAside(const QString& path, const QString& reason, const char* reader)
{
    const QString aside = path + QStringLiteral(".damaged");
    QFile::remove(aside);
    bool moved = QFile::rename(path, aside);
    bool copied = moved;
    if (!moved && QFile::copy(path, aside)) {
        copied = true;
        moved = QFile::remove(path);
    }
    const QString what = QStringLiteral("The %1 file \"%2\" cannot be read: %3; ")
                             .arg(QLatin1String(reader), QDir::toNativeSeparators(path), reason);
    if (moved) {
        report(what + QStringLiteral("it is kept as \"%1\" and defaults are used")
                          .arg(QDir::toNativeSeparators(aside)));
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
    return QSettings(QSettings::NativeFormat, scope, organization, application).fileName();
}
} // namespace

IniFileState CheckIniFile(const QString& path, const char* reader)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile())
        return IniFileState::Missing;
    const QString key = info.absoluteFilePath();
    const FileStamp stamp = stampOf(info);
    {
        QMutexLocker lock(&g_iniMutex);
        const auto it = g_soundFiles.constFind(key);
        if (it != g_soundFiles.constEnd() && it->size == stamp.size && it->modified == stamp.modified)
            return IniFileState::Sound;
    }
    QString reason;
    if (trialRead(path, &reason)) {
        QMutexLocker lock(&g_iniMutex);
        g_soundFiles.insert(key, stamp);
        return IniFileState::Sound;
    }
    {
        QMutexLocker lock(&g_iniMutex);
        g_soundFiles.remove(key);
    }
    return keepAside(path, reason, reader);
}

IniFileState KeepIniFileAside(const QString& path, const QString& reason, const char* reader)
{
    if (!QFileInfo(path).isFile())
        return IniFileState::Missing;
    {
        QMutexLocker lock(&g_iniMutex);
        g_soundFiles.remove(QFileInfo(path).absoluteFilePath());
    }
    return keepAside(path, reason, reader);
}

bool IsIniDataReadable(const QByteArray& data, QString* reason)
{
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
    file.close();
    return trialRead(path, reason);
}

std::unique_ptr<QSettings> OpenIniFile(const QString& path, const char* reader)
{
    if (CheckIniFile(path, reader) == IniFileState::DamagedInPlace)
        return nullptr;
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

std::unique_ptr<QSettings> OpenNativeSettings(QSettings::Scope scope, const QString& organization,
                                              const QString& application, const char* reader)
{
    QStringList files{nativeFileName(scope, organization, application),
                      nativeFileName(scope, organization, QString())};
    if (scope == QSettings::UserScope)
        files << nativeFileName(QSettings::SystemScope, organization, application)
              << nativeFileName(QSettings::SystemScope, organization, QString());
    files.removeDuplicates();
    bool fallbacks = true;
    for (int i = 0; i < files.size(); ++i) {
        if (CheckIniFile(files.at(i), reader) != IniFileState::DamagedInPlace)
            continue;
        if (i == 0)
            return nullptr;
        fallbacks = false;
    }
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, scope, organization, application);
    settings->setFallbacksEnabled(fallbacks);
    return settings;
}

std::unique_ptr<QSettings> OpenNativeSettings(const char* reader)
{
    return OpenNativeSettings(QSettings::UserScope, QCoreApplication::organizationName(),
                              QCoreApplication::applicationName(), reader);
}

void SetIniDamageReporter(IniDamageReporter reporter)
{
    QMutexLocker lock(&g_iniMutex);
    g_iniReporter = std::move(reporter);
}

} // namespace KrWin
