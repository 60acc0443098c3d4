#pragma once
// The run's session folder below the crash folder:
// <user>/sessions/bad/session_<yyyyMMddhhmmss>_<id> while the program runs,
// moved to the sibling "good" at a normal end.
#include "KrSession.h"
#include <QString>

class CKrSessionImpl : public CKrSession
{
public:
    CKrSessionImpl() = default;
    ~CKrSessionImpl() override;

    // Makes the session folder, writes "started at" and registers the session.
    bool Start(const QString& rootFolder);
    // Writes "ended at", moves the folder to "good" and unregisters.
    void End();

    CKrString GetSessionFolder() const override { return CKrString(m_sessionFolder); }
    void CmdHistory(const CKrString& text) override;
    QString GetLogFileName() const { return m_logFile; }
    const CKrString& GetHistoryFileName() const { return m_historyFile; }
    // Last part of a home folder ("user" when there is none).
    static QString UserNameFromHome(const QString& home);

private:
    void Append(const QString& file, const QString& line);

    QString m_rootFolder;
    QString m_userName;
    QString m_userFolder;
    QString m_sessionFolder;
    QString m_logFile;
    CKrString m_historyFile;
    bool m_started = false;
};
