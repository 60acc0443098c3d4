#pragma once
// Single-instance Qt application: a named mutex guards a hidden window
// whose title is derived from a key; a second instance finds the window and
// hands its command line over as a WM_COPYDATA message.
#include "KrInterfaces.h"
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace KrWin {
class MessageWindow;
class NamedMutex;
struct MSG;
} // namespace KrWin

class CKrSingleApplication : public QApplication, public CKrISingleApplication
{
    Q_OBJECT
public:
    static constexpr quint64 kMessageTag = 0xBAD0BAD0u;

    CKrSingleApplication(int& argc, char** argv, const QString& key);
    ~CKrSingleApplication() override;

    bool IsRunning() override;
    QString Id() const override { return *m_key; }
    void Initialize(bool activateOnMessage) override;
    void SetActivationWindow(QWidget* window) override { m_activationWindow = window; }
    QWidget* ActivationWindow() const override { return m_activationWindow; }
    bool sendMessage(const QString& message, int timeout, int flags, const QString& key = QString()) override;
    void SysInit() override;
    void SysCleanup() override;
    static QString WindowTitleFor(const QString& key) { return key + QStringLiteral("_CKrSingleApplicationWindow"); }

public slots:
    void activateWindow() override;

signals:
    void messageReceived(const QString& message, bool& result);

private:
    // Finds the running instance's window under the mutex; null when none.
    QString FindRunningWindow(const QString& key);
    bool OnWindowMessage(const KrWin::MSG& msg, long* result);
    KrWin::NamedMutex* MutexFor(const QString& key, bool& existedBefore);

    std::unique_ptr<QString> m_key;
    std::unique_ptr<KrWin::MessageWindow> m_window;
    bool m_initialized = false;
    QPointer<QWidget> m_activationWindow;
    std::unique_ptr<KrWin::NamedMutex> m_mutex;
    QString m_mutexKey;
    bool m_firstLookup = true;
};
