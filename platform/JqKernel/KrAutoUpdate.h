#pragma once
// The auto-update manager's onboarding messages: the pages of the welcome
// dialog. Each message is a map of texts; the welcome dialog reads the keys
// "title" and "message" (HTML). The manager holds what its source handed it
// and nothing else; there are none until some are set.
#include <QVariantMap>
#include <functional>
#include <mutex>
#include <vector>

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

private:
    mutable std::mutex m_mutex;
    std::vector<QVariantMap> m_onboard;
    AppCastDialog m_appCastDialog;
};

// The process-wide manager (never null).
CKrAutoUpdateManager* GetKrAutoUpdateManager();
