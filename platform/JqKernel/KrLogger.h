#pragma once
// The kernel logger. One record is one line of its target file; every record
// is handed to the operating system before record() returns, so nothing is
// lost when the process ends without running destructors. Files lie in the
// "logs" folder below the user data root (CKrUtils::userDataRoot).
#include "KrString.h"
#include <cstdint>

class QDateTime;

struct CKrLogRecord
{
    CKrString message;
    CKrString source;   // source file base name
    int line = 0;
    CKrString channel;  // "vc-system-logfile", "VELM", ...
    CKrString function;
    std::uint64_t threadId = 0;
    int option1 = 0;
    int option2 = 0;
    CKrString fileName; // "vc_system_logfile.log", "velm.log", ...
};

class CKrLogger
{
public:
    virtual ~CKrLogger() = default;
    virtual void record(const CKrLogRecord& rec) = 0;
    // Full path of a log file of the given name.
    virtual CKrString logFilePath(const CKrString& fileName) const = 0;
};

// Logger writing to "<root>/logs/<file name>". An empty root follows
// CKrUtils::userDataRoot() at every record. Records of all instances are
// serialised by one process-wide lock; line breaks inside a field are written
// as the two characters "\n" (or "\r").
class CKrFileLogger : public CKrLogger
{
public:
    explicit CKrFileLogger(const CKrString& root = CKrString());
    void record(const CKrLogRecord& rec) override;
    CKrString logFilePath(const CKrString& fileName) const override;
    // The line written for a record, without its line end.
    static CKrString formatRecord(const CKrLogRecord& rec, const QDateTime& time);

private:
    CKrString m_root;
};

// The process-wide logger (a CKrFileLogger following the user data root).
CKrLogger& GetNewLogger();
std::uint64_t krCurrentThreadId();

// Writes one record with this source file's base name and line.
#define KR_LOG(channel, fileName, function, opt1, opt2, message)                             \
    GetNewLogger().record(CKrLogRecord{CKrString(message), CKrString(__FILE__), __LINE__,      \
                                       CKrString(channel), CKrString(function),                \
                                       krCurrentThreadId(), (opt1), (opt2), CKrString(fileName)})

// Default category and file of the program's own log records.
extern const char* const kKrDefaultLogCategory; // "VELM"
extern const char* const kKrDefaultLogFile;     // "velm.log"
#define KR_VELM_LOG(function, message) KR_LOG(kKrDefaultLogCategory, kKrDefaultLogFile, function, 0x31, 0x3f, message)
