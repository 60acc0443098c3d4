/*
 * Turns log records into single text lines and appends them to files in the logs folder. A record
 * is formatted first, then written under one process-wide lock that covers folder creation,
 * opening and flushing. The shared logger is made at first use and at that moment also becomes the
 * receiver of INI damage reports, which reach it through the system log.
 */
#include "KrLogger.h"
#include "KrIniFile.h"
#include "KrInternal.h"
#include "KrUtils.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
std::mutex& logMutex()
{
    static std::mutex m;
    return m;
}

// Keeps a record on one line: a message of two lines is written with the two characters \n between
// them.
CKrString oneLine(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return s;
}

// Cuts after the last slash of either kind; without one, lastIndexOf gives -1 and the whole text
// stays.
CKrString baseName(const QString& path)
{
    const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}
} // namespace

CKrFileLogger::CKrFileLogger(const CKrString& root) : m_root(root) {}

CKrString CKrFileLogger::logFilePath(const CKrString& fileName) const
{
    // Only a plain name is taken: a record cannot write outside the folder.
    CKrString name = baseName(fileName);
    // These names would give the folder itself or its parent instead of a file, so the system log
    // takes the record.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = CKrString(KrInternal::kSystemLogFile);
    const CKrString root = m_root.isEmpty() ? CKrUtils::userDataRoot() : m_root;
    return root + QLatin1String("/logs/") + name;
}

// The fields are time, thread, channel, source:line, function and message, parted by " | ". The
// bars inside a field are not escaped, so a message may contain the separator.
CKrString CKrFileLogger::formatRecord(const CKrLogRecord& rec, const QDateTime& time)
{
    const QString sep = QStringLiteral(" | ");
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + sep + QString::number(rec.threadId) + sep +
           oneLine(rec.channel) + sep + oneLine(baseName(rec.source)) + QLatin1Char(':') +
           QString::number(rec.line) + sep + oneLine(rec.function) + sep + oneLine(rec.message);
}

void CKrFileLogger::record(const CKrLogRecord& rec)
{
    const QByteArray line = formatRecord(rec, QDateTime::currentDateTime()).toUtf8() + '\n';
    const QString path = logFilePath(rec.fileName);

    std::lock_guard<std::mutex> lock(logMutex());
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // Opened per record: the folder may move or vanish between records, and a
    // closed file has everything handed to the system.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) != line.size() || !file.flush()) {
        // The line already ends with a line break, so the format adds none.
        std::fprintf(stderr, "log: cannot write %s: %s", qPrintable(path), line.constData());
        std::fflush(stderr);
    }
}

CKrLogger& GetNewLogger()
{
    // Never destroyed: records may still come while static objects go away.
    static CKrFileLogger* logger = [] {
        auto* made = new CKrFileLogger();
        // Damaged INI files found from now on are reported in the system log.
        KrWin::SetIniDamageReporter([](const QString& message) {
            KrInternal::systemLog(CKrString("KrWin::CheckIniFile"), CKrString(message), CKrString(__FILE__), __LINE__);
        });
        return made;
    }();
    return *logger;
}

// The kernel's own thread number, as system tools show it, not the pthread handle.
std::uint64_t krCurrentThreadId() { return static_cast<std::uint64_t>(::syscall(SYS_gettid)); }

void KrInternal::systemLog(const CKrString& function, const CKrString& message, const CKrString& source, int line)
{
    // The values follow the member order of CKrLogRecord; reordering its fields changes what is
    // written here.
    GetNewLogger().record(CKrLogRecord{message, source, line, CKrString(kSystemLogChannel), function,
                                       krCurrentThreadId(), 0, 0, CKrString(kSystemLogFile)});
}

const char* const kKrDefaultLogCategory = "VELM";
const char* const kKrDefaultLogFile = "velm.log";
