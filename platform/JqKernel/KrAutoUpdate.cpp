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

bool CKrAutoUpdateManager::ShowAppCastDialog(const QString& id)
{
    AppCastDialog dialog;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dialog = m_appCastDialog;
    }
    if (!dialog)
        return false;
    dialog(id);
    return true;
}

void CKrAutoUpdateManager::SetAppCastDialog(AppCastDialog dialog)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_appCastDialog = std::move(dialog);
}

CKrAutoUpdateManager* GetKrAutoUpdateManager()
{
    static CKrAutoUpdateManager manager;
    return &manager;
}
