#pragma once
// The notification centre: notifications with a caption, a text, an icon, a
// time stamp, user data and actions, shown until they are dismissed. The
// centre is absent (null) unless one was registered.
#include <QIcon>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

namespace KrNotifications {

class IKrNotification
{
public:
    IKrNotification(const QString& caption, const QString& text, const QIcon& icon, long timeStamp);
    const QString& GetCaption() const { return m_caption; }
    const QString& GetText() const { return m_text; }
    const QIcon& GetIcon() const { return m_icon; }
    long GetTimeStamp() const { return m_timeStamp; }
    // How a view shows the text; text that came from outside is set plain.
    Qt::TextFormat GetTextFormat() const { return m_textFormat; }
    void SetTextFormat(Qt::TextFormat format) { m_textFormat = format; }
    // An invalid value for an unknown key.
    QVariant GetUserData(const QString& key) const { return m_userData.value(key); }
    void AppendUserData(const QString& key, const QVariant& value) { m_userData.insert(key, value); }
    void AddAction(const QString& caption, std::function<void()> callback);
    QStringList GetActionCaptions() const;
    // Runs the action of the caption; false when there is none.
    bool TriggerAction(const QString& caption) const;

private:
    QString m_caption;
    QString m_text;
    QIcon m_icon;
    long m_timeStamp;
    Qt::TextFormat m_textFormat = Qt::AutoText;
    QVariantMap m_userData;
    std::vector<std::pair<QString, std::function<void()>>> m_actions;
};

class CKrNotificationManager
{
public:
    // The current notifications in the order they were added.
    std::vector<IKrNotification*> GetNotifications() const;
    // Takes the notification over; null is ignored.
    void AddNotification(IKrNotification* notification);
    // Dismisses (and deletes) the notification; false when it is not shown.
    bool RemoveNotification(IKrNotification* notification);

private:
    std::vector<std::unique_ptr<IKrNotification>> m_notifications;
};

// The registered centre; null while none is.
CKrNotificationManager* GetKrNotificationManager();
void SetKrNotificationManager(CKrNotificationManager* manager);

} // namespace KrNotifications
