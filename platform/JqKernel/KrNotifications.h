#pragma once
// The notification centre: notifications with a caption, a text, an icon, a
// time stamp, user data and actions, shown until they are dismissed. The
// centre is absent (null) unless one was registered.
#include <QIcon>
#include <QPointer>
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

// How the centre shows itself: a button (a tool button in the main
// window's title area, beside the quick access bar) and the popup that
// lists the notifications. The centre's shell sets both; neither is owned,
// and a widget that goes is forgotten.
class CKrPopupNotifier
{
public:
    QObject* GetView() const { return m_view; }
    void SetView(QObject* view) { m_view = view; }
    QObject* GetPopup() const { return m_popup; }
    void SetPopup(QObject* popup) { m_popup = popup; }

private:
    QPointer<QObject> m_view;
    QPointer<QObject> m_popup;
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
    // The button and popup that show the notifications.
    CKrPopupNotifier& GetPopupNotifier() { return m_popupNotifier; }

private:
    CKrPopupNotifier m_popupNotifier;
    std::vector<std::unique_ptr<IKrNotification>> m_notifications;
};

// The registered centre; null while none is.
CKrNotificationManager* GetKrNotificationManager();
void SetKrNotificationManager(CKrNotificationManager* manager);

} // namespace KrNotifications
