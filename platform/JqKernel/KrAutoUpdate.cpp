/*
 * Keeps the onboarding messages and the app-cast dialog callback behind one mutex, and counts
 * command-window notices that arrive as Qt events. The receiver is a separate QObject that the
 * manager owns, and it raises the manager's atomic counter directly, without the mutex. Messages
 * are handed out as copies, so a caller's list doesn't change when new ones are set.
 */
#include "KrAutoUpdate.h"
#include <QEvent>
#include <QObject>

// Takes the events posted to the manager.
class CKrAutoUpdateReceiver : public QObject
{
public:
    explicit CKrAutoUpdateReceiver(CKrAutoUpdateManager* manager) : m_manager(manager) {}

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Type(kKrEvtCommandWindowShown)) {
            ++m_manager->m_commandWindowShows;
            return true;
        }
        return QObject::event(event);
    }

private:
    CKrAutoUpdateManager* m_manager;
};

CKrAutoUpdateManager::CKrAutoUpdateManager() : m_receiver(std::make_unique<CKrAutoUpdateReceiver>(this)) {}

CKrAutoUpdateManager::~CKrAutoUpdateManager() = default;

QObject* CKrAutoUpdateManager::GetEventReceiver() const { return m_receiver.get(); }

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
    // Copied under the lock but called after its release: the mutex isn't recursive, so a dialog
    // calling back into the manager would deadlock.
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
