/*
 * Holds the pointer to the installed service and implements the local one. Registered recorders
 * are started, then asked to report on Collect; the sink they can fetch is the service itself.
 * Both kinds of event end in Keep, which appends a JSON line when a file is named and then stores
 * the event in memory. Service and recorders are held as plain pointers, not owned, so each must
 * be removed before it is destroyed.
 */
#include "KrCIP.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace {
CKrCIP* g_usageDataService = nullptr;
} // namespace

CKrCIP* GetKrCIP()
{
    return g_usageDataService;
}

void SetKrCIP(CKrCIP* service)
{
    g_usageDataService = service;
}

CKrCIPLocalService::CKrCIPLocalService(const QString& file) : m_file(file) {}

void CKrCIPLocalService::RegisterRecorder(CKrCIPRecorder* recorder)
{
    if (!recorder || IsRegistered(recorder))
        return;
    m_recorders.push_back(recorder);
    recorder->Start();
}

void CKrCIPLocalService::UnregisterRecorder(CKrCIPRecorder* recorder)
{
    m_recorders.erase(std::remove(m_recorders.begin(), m_recorders.end(), recorder), m_recorders.end());
}

bool CKrCIPLocalService::IsRegistered(const CKrCIPRecorder* recorder) const
{
    return std::find(m_recorders.begin(), m_recorders.end(), recorder) != m_recorders.end();
}

CKrCIPEventSink* CKrCIPLocalService::GetEventSink()
{
    return m_collecting ? this : nullptr;
}

void CKrCIPLocalService::Collect()
{
    // A copy: a recorder may unregister itself while it reports.
    const std::vector<CKrCIPRecorder*> recorders = m_recorders;
    // The check reads the live list: if the first recorder unregisters the second, the second is
    // skipped.
    for (CKrCIPRecorder* recorder : recorders)
        if (IsRegistered(recorder))
            recorder->Report();
}

void CKrCIPLocalService::SendEvent(const CKrString& name, const CKrCIPPairs& pairs)
{
    Keep(CKrCIPEvent{name, pairs, 0});
}

void CKrCIPLocalService::SendCountedValue(const CKrString& name, const CKrString& key, int count,
                                          const CKrString& value)
{
    Keep(CKrCIPEvent{name, CKrCIPPairs{{key, value}}, count});
}

void CKrCIPLocalService::Keep(CKrCIPEvent event)
{
    if (!m_file.isEmpty()) {
        QJsonArray pairs;
        for (const auto& pair : event.pairs)
            pairs.append(QJsonArray{QString(pair.first), QString(pair.second)});
        QJsonObject line{{QStringLiteral("event"), QString(event.name)}, {QStringLiteral("pairs"), pairs}};
        // A counted value of 0 is therefore written like a plain event, without "count".
        if (event.count != 0)
            line.insert(QStringLiteral("count"), event.count);
        // Made owner-only from the start (no moment in which others could
        // read it).
        const int fd = ::open(QFile::encodeName(m_file).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        QFile file;
        if (fd >= 0 && file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
            const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
            // m_fileOk stands last so that the write is still tried after an earlier failure,
            // while false stays false.
            m_fileOk = file.write(bytes) == bytes.size() && file.flush() && m_fileOk;
        } else {
            // QFile takes over the descriptor only when its open succeeds.
            if (fd >= 0)
                ::close(fd);
            m_fileOk = false;
        }
    }
    // Kept in memory even when the append failed.
    m_events.push_back(std::move(event));
}
