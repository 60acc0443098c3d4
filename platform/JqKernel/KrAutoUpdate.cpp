#include "KrAutoUpdate.h"

std::vector<QVariantMap> CKrAutoUpdateManager::GetMessagesOnboard() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_onboard;
}

void CKrAutoUpdateManager::SetMessagesOnboard(std::vector<QVariantMap> messages)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onboard = std::move(messages);
}

CKrAutoUpdateManager* GetKrAutoUpdateManager()
{
    static CKrAutoUpdateManager manager;
    return &manager;
}
