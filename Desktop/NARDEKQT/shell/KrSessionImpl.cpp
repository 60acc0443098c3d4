#include "KrSessionImpl.h"
#include "KrServices.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>

CKrSessionImpl::~CKrSessionImpl()
{
    if (krSession() == this)
        krSetSession(nullptr);
}

QString CKrSessionImpl::UserNameFromHome(const QString& home)
{
    const QStringList parts = QDir::fromNativeSeparators(home).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QStringLiteral("user") : parts.last();
}

bool CKrSessionImpl::Start(const QString& rootFolder)
{
    m_rootFolder = QDir::toNativeSeparators(rootFolder);
    m_userName = UserNameFromHome(QDir::homePath());
    m_userFolder = QDir::toNativeSeparators(m_rootFolder + QLatin1Char('/') + m_userName);
    const QDateTime now = QDateTime::currentDateTime();
    const QString id = QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    m_sessionFolder = QDir::toNativeSeparators(m_userFolder + QStringLiteral("/sessions/bad/session_") +
                                               now.toString(QStringLiteral("yyyyMMddhhmmss")) + QLatin1Char('_') + id);
    m_logFile = QDir::toNativeSeparators(m_sessionFolder + QStringLiteral("/log.txt"));
    m_historyFile = CKrString(QDir::toNativeSeparators(m_sessionFolder + QStringLiteral("/history.txt")));
    if (!QDir().mkpath(m_sessionFolder))
        return false;
    m_started = true;
    krSetSession(this);
    Append(m_logFile,
           QStringLiteral("started at %1").arg(now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    return true;
}

void CKrSessionImpl::End()
{
    if (!m_started)
        return;
    Append(m_logFile, QStringLiteral("ended at %1")
                          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    QDir bad(m_sessionFolder);
    const QString name = bad.dirName();
    bad.cdUp();
    QDir sessions(bad);
    sessions.cdUp();
    const QString good = sessions.absoluteFilePath(QStringLiteral("good"));
    QDir().mkpath(good);
    const QString target = QDir::toNativeSeparators(good + QLatin1Char('/') + name);
    if (QDir().rename(m_sessionFolder, target)) {
        m_sessionFolder = target;
        m_logFile = QDir::toNativeSeparators(target + QStringLiteral("/log.txt"));
        m_historyFile = CKrString(QDir::toNativeSeparators(target + QStringLiteral("/history.txt")));
    }
    m_started = false;
    if (krSession() == this)
        krSetSession(nullptr);
}

void CKrSessionImpl::CmdHistory(const CKrString& text)
{
    if (m_started)
        Append(m_historyFile, text);
}

void CKrSessionImpl::Append(const QString& file, const QString& line)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    QTextStream out(&f);
    out.setCodec("UTF-8");
    out << line << '\n';
}
