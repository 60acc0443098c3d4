#pragma once
// The run's session folder below the crash folder:
// <user>/sessions/bad/session_<yyyyMMddhhmmss>_<id> while the program runs,
// moved to the sibling "good" at a normal end. A crash or a kill leaves it
// under "bad". While it runs, the process holds its session's log file
// (KrWin::FileHold), which tells a running session from one whose process
// is gone.
#include "KrSession.h"
#include "KrWinProcess.h"
#include <QString>
#include <QStringList>
#include <QTextStream>

class CKrSessionImpl : public CKrSession
{
public:
    CKrSessionImpl() = default;
    ~CKrSessionImpl() override;
    CKrSessionImpl(const CKrSessionImpl&) = delete;
    CKrSessionImpl& operator=(const CKrSessionImpl&) = delete;

    // Makes the session folder below the crash folder, writes "started at"
    // to its log and registers the session with the kernel. False when the
    // folder cannot be made (the session is then not registered).
    bool Start(const QString& crashFolder);
    // Unregisters, writes "ended at" and moves the folder to "good"; a failed
    // move leaves it under "bad". Does nothing unless started.
    void End();
    bool IsStarted() const { return m_started; }

    CKrString GetSessionFolder() const override { return CKrString(m_sessionFolder); }
    void CmdHistory(const CKrString& line) override;
    const CKrString& GetHistoryFileName() const { return m_historyFile; }
    QTextStream& GetTextStream() { return m_textStream; }
    QString GetLogFileName() const { return m_logFile; }
    QString GetRootFolder() const { return m_rootFolder; }
    QString GetUserName() const { return m_userName; }
    QString GetUserFolder() const { return m_userFolder; }

    // The user name of a session: the last part of the first home location
    // (split at the separator, empty parts kept); "user" when there is no
    // location or that part is empty, as for a path ending in a separator.
    static QString SessionUserName(const QStringList& homeLocations);
    // The folder of the newest earlier session below `sessionsFolder` when
    // that session is under "bad" (it crashed or was killed); empty when the
    // newest one ended normally or there is none. Sessions are ordered by
    // the start time in their names; a session whose process still runs
    // (another instance) has not ended at all and is passed over.
    static QString PreviousBadSession(const QString& sessionsFolder);
    // Whether the process of the session in `sessionFolder` still runs.
    static bool IsSessionRunning(const QString& sessionFolder);

private:
    static void Append(const QString& file, const QString& line);

    QString m_rootFolder;
    QString m_userName;
    QString m_userFolder;
    QString m_sessionFolder;
    QString m_logFile;
    QTextStream m_textStream;
    CKrString m_historyFile;
    KrWin::FileHold m_hold;
    bool m_started = false;
};
