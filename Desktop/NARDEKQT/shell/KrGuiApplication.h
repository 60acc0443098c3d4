#pragma once
// The program's Qt application object: the single-instance application and
// the application-wide object in one.
#include "KrApplicationImpl.h"
#include "KrSingleApplication.h"
#include <QStringList>

class CKrGuiApplication : public CKrSingleApplication, public CKrApplicationImpl
{
    Q_OBJECT
public:
    CKrGuiApplication(int& argc, char** argv);
    ~CKrGuiApplication() override;

    bool sendMessage(const QString& message, int timeout, int flags, const QString& key = QString()) override
    {
        return CKrSingleApplication::sendMessage(message, timeout, flags, key);
    }
    void SetActivationWindow(QWidget* window) override { CKrSingleApplication::SetActivationWindow(window); }
    QWidget* ActivationWindow() const override { return CKrSingleApplication::ActivationWindow(); }
    void Initialize(bool activateOnMessage) override { CKrSingleApplication::Initialize(activateOnMessage); }
    QApplication* GetQApplication() override { return this; }

    // The application's own steps with the kernel's peers in their places.
    void InitializeDrawingSdk(CKrExtendedApiModule* extendedApi) override;
    void UninitializeDrawingSdk() override;
    void MainWindowDestroyed(QWidget* window) override;

    bool notify(QObject* receiver, QEvent* event) override;
    // Emits messageReceived once for every held message, in arrival order.
    void ReplayPendingMessages();
    bool IsAboutToQuit() const { return m_aboutToQuit; }

public slots:
    void delayHandleMessage(const QString& message, bool& result);

protected:
    bool event(QEvent* event) override;
    void StartMainFramePeers(QWidget* window) override;

private:
    void OpenStartupFiles();

    QStringList m_pendingMessages;
    bool m_aboutToQuit = false;
};
