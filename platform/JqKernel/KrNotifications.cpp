/*
 * Implements the notifications with their captioned actions, and the manager that owns them. A
 * notification passes into the manager's list on AddNotification and is destroyed on
 * RemoveNotification or with the manager. The manager itself is registered through an unowned
 * atomic pointer.
 */
#include "KrNotifications.h"
#include <atomic>

namespace KrNotifications {

IKrNotification::IKrNotification(const QString& caption, const QString& text, const QIcon& icon, long timeStamp)
    : m_caption(caption), m_text(text), m_icon(icon), m_timeStamp(timeStamp)
{
}

void IKrNotification::AddAction(const QString& caption, std::function<void()> callback)
{
    // Captions are not checked for duplicates: a second action of the same caption is listed but
    // TriggerAction never reaches it.
    m_actions.emplace_back(caption, std::move(callback));
}

QStringList IKrNotification::GetActionCaptions() const
{
    QStringList captions;
    for (const auto& action : m_actions)
        captions << action.first;
    return captions;
}

bool IKrNotification::TriggerAction(const QString& caption) const
{
    for (const auto& action : m_actions) {
        if (action.first == caption) {
            // An action without a callback still counts as found: nothing runs and the answer is
            // true.
            if (action.second)
                action.second();
            return true;
        }
    }
    return false;
}

std::vector<IKrNotification*> CKrNotificationManager::GetNotifications() const
{
    // The list is a copy but its pointers are borrowed: each is valid only until its notification
    // is removed.
    std::vector<IKrNotification*> list;
    for (const auto& notification : m_notifications)
        list.push_back(notification.get());
    return list;
}

void CKrNotificationManager::AddNotification(IKrNotification* notification)
{
    // The unique_ptr takes ownership here, so the object must come from new and must not be added
    // twice.
    if (notification)
        m_notifications.emplace_back(notification);
}

bool CKrNotificationManager::RemoveNotification(IKrNotification* notification)
{
    for (auto it = m_notifications.begin(); it != m_notifications.end(); ++it) {
        // Compared by address, so a pointer that is not in the list is never dereferenced.
        if (it->get() == notification) {
            // Erasing deletes the notification; the caller's pointer is dangling from here on.
            m_notifications.erase(it);
            return true;
        }
    }
    return false;
}

namespace {
std::atomic<CKrNotificationManager*> g_notificationManager{nullptr};
}

CKrNotificationManager* GetKrNotificationManager() { return g_notificationManager.load(); }
void SetKrNotificationManager(CKrNotificationManager* manager) { g_notificationManager = manager; }

} // namespace KrNotifications
