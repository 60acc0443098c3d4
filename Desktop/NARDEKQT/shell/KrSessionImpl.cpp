/*
 * Keeps the folder of one program run and shows by its place whether the run ended normally. Start
 * looks for an earlier bad session, creates its own folder under "bad", writes and holds the log,
 * and registers the object; End reverses this and moves the folder to "good". Command history is
 * written only between the two, and all records go through Append.
 */
#include "KrSessionImpl.h"
#include "KrLogger.h"
#include "KrServices.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace {
QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}
} // namespace

CKrSessionImpl::~CKrSessionImpl()
{
    // Another session may have been registered since, and that one must stay. End is not called
    // here, so a session destroyed without it remains under "bad".
    if (krSession() == this)
        krSetSession(nullptr);
}

QString CKrSessionImpl::SessionUserName(const QStringList& homeLocations)
{
    if (homeLocations.isEmpty())
        return QStringLiteral("user");
    const QString last = native(homeLocations.first()).split(QDir::separator()).last();
    return last.isEmpty() ? QStringLiteral("user") : last;
}

bool CKrSessionImpl::IsSessionRunning(const QString& sessionFolder)
{
    return KrWin::IsFileHeld(QDir::fromNativeSeparators(sessionFolder) + QStringLiteral("/log.txt"));
}

QString CKrSessionImpl::PreviousBadSession(const QString& sessionsFolder)
{
    // session_<yyyyMMddhhmmss>_<id>: the time sorts as text.
    QString newest;
    bool newestBad = false;
    for (const QString& state : {QStringLiteral("good"), QStringLiteral("bad")}) {
        const QString folder = sessionsFolder + QLatin1Char('/') + state;
        const QStringList names =
            QDir(folder).entryList({QStringLiteral("session_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            // A running instance also has its folder under "bad", and only the hold on its log
            // tells it from a crashed one.
            if (state == QLatin1String("bad") && IsSessionRunning(folder + QLatin1Char('/') + name))
                continue;
            // "session_" fills positions 0 to 7, and the 14 digits of the time fill 8 to 21.
            const QString time = name.mid(8, 14);
            // At equal times a bad session wins over a good one, so a crash within the same second
            // is still reported.
            if (newest.isEmpty() || time > newest.mid(8, 14) ||
                (time == newest.mid(8, 14) && state == QLatin1String("bad"))) {
                newest = name;
                newestBad = state == QLatin1String("bad");
            }
        }
    }
    // Only the newest session counts: an older bad one is not reported once a later one has ended
    // normally.
    return newestBad ? native(QStringLiteral("%1/bad/%2").arg(sessionsFolder, newest)) : QString();
}

bool CKrSessionImpl::Start(const QString& crashFolder)
{
    m_rootFolder = native(crashFolder);
    m_userName = SessionUserName(QStandardPaths::standardLocations(QStandardPaths::HomeLocation));
    m_userFolder = native(QStringLiteral("%1/%2").arg(m_rootFolder, m_userName));
    const QString sessions = native(QStringLiteral("%1/%2").arg(m_userFolder, QStringLiteral("sessions")));
    const QString startTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    // Must run before this session's folder is made. That folder lies under "bad" with no hold
    // yet, and would be found as the newest bad session.
    const QString previousBad = PreviousBadSession(sessions);
    if (!previousBad.isEmpty())
        KR_LOG("vc-system-logfile", "vc_system_logfile.log", "CKrSessionImpl::Start", 0, 0,
               QStringLiteral("The previous session did not end normally; its records are in %1").arg(previousBad));
    // Any per-process value of 16 hexadecimal digits tells sessions of the
    // same second apart; a folder that exists already (the same value in
    // another process, as after a fork) is never shared.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Padded with zeros to a fixed width: the value 255 gives "00000000000000ff".
        const QString id =
            QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        m_sessionFolder = native(QStringLiteral("%1/bad/session_%2_%3").arg(sessions, startTime, id));
        if (!QFileInfo::exists(m_sessionFolder))
            break;
    }
    // Set before the folder is made, so after a failed Start the getters name files that may not
    // exist; IsStarted tells the difference.
    m_logFile = native(m_sessionFolder + QStringLiteral("/log.txt"));
    m_historyFile = CKrString(native(m_sessionFolder + QStringLiteral("/history.txt")));
    if (!QDir().mkpath(m_sessionFolder))
        return false;
    // The user's sessions hold typed commands: owner only.
    QFile::setPermissions(m_userFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The first record creates the log, and only then is the hold taken on it. From there on other
    // instances see this session as running.
    Append(m_logFile, QStringLiteral("started at %1").arg(stamp()));
    m_hold = KrWin::FileHold(m_logFile);
    m_started = true;
    krSetSession(this);
    return true;
}

void CKrSessionImpl::End()
{
    if (!m_started)
        return;
    if (krSession() == this)
        krSetSession(nullptr);
    // The last record and the release come before the move, because both concern the log at its
    // old path.
    Append(m_logFile, QStringLiteral("ended at %1").arg(stamp()));
    m_hold.release();
    // Two steps up lead from "sessions/bad/session_..." to "sessions", where "good" is created if
    // needed.
    QDir sessions(m_sessionFolder);
    const QString name = sessions.dirName();
    sessions.cdUp();
    sessions.cdUp();
    sessions.mkpath(QStringLiteral("good"));
    const QString target = native(QStringLiteral("%1/%2").arg(sessions.absoluteFilePath(QStringLiteral("good")), name));
    // The paths change only when the move succeeded, so the getters keep naming the place where
    // the files really are.
    if (QDir().rename(m_sessionFolder, target)) {
        m_sessionFolder = target;
        m_logFile = native(target + QStringLiteral("/log.txt"));
        m_historyFile = CKrString(native(target + QStringLiteral("/history.txt")));
    }
    // Cleared even after a failed move: a second End does nothing, and later history lines are
    // dropped.
    m_started = false;
}

void CKrSessionImpl::CmdHistory(const CKrString& line)
{
    if (m_started)
        Append(m_historyFile, line);
}

void CKrSessionImpl::Append(const QString& file, const QString& line)
{
    // One record per line: breaks inside a record are written as "\n".
    QString text = line;
    // A record holding CR LF is stored with the four characters "\r\n" in its place. Backslashes
    // already in the text are not doubled, so the two cannot be told apart when read back.
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    // Opened and closed for each record, so none waits in this object's buffer if the program
    // crashes later. A file that cannot be opened loses the record without an error.
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    f.write(text.toUtf8() + '\n');
}
