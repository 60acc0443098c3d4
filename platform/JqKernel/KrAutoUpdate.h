#pragma once
// The auto-update manager's onboarding messages: the pages of the welcome
// dialog. Each message is a map of texts; the welcome dialog reads the keys
// "title" and "message" (HTML). The manager holds what its source handed it
// and nothing else; there are none until some are set. Parts of the
// program post the manager their notices through its event receiver (event
// 1514: the command window was shown); it counts them.
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QObject;

// The custom event type of the notice that the command window was shown.
constexpr int kKrEvtCommandWindowShown = 1514;

class CKrAutoUpdateManager
{
public:
    std::vector<QVariantMap> GetMessagesOnboard() const;
    void SetMessagesOnboard(std::vector<QVariantMap> messages);
    // Shows the dialog of the update announcement of the id through the
    // registered app-cast dialog; false when none is registered.
    bool ShowAppCastDialog(const QString& id);
    using AppCastDialog = std::function<void(const QString& id)>;
    void SetAppCastDialog(AppCastDialog dialog);

    CKrAutoUpdateManager();
    ~CKrAutoUpdateManager();
    // The object that takes the events posted to the manager (it lives in
    // the thread that made the manager).
    QObject* GetEventReceiver() const;
    // How many notices of a shown command window (event 1514) arrived.
    int GetCommandWindowShows() const { return m_commandWindowShows.load(); }

private:
    mutable std::mutex m_mutex;
    std::vector<QVariantMap> m_onboard;
    AppCastDialog m_appCastDialog;
    std::unique_ptr<QObject> m_receiver;
    std::atomic<int> m_commandWindowShows{0};
    friend class CKrAutoUpdateReceiver;
};

// The process-wide manager (never null).
CKrAutoUpdateManager* GetKrAutoUpdateManager();
