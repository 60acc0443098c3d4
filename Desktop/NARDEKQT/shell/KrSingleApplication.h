#pragma once
// Single-instance Qt application: a named mutex guards a hidden window
// whose title is derived from a key; a second instance finds the window and
// hands its command line over as a WM_COPYDATA message (on this platform a
// lock file and a local socket in a folder only the user can reach; a peer
// of another user is refused).
//
// The mutex and the window are one per display and user data folder: a start
// on another display, or with another user data folder (another HOME, or
// KR_HOLVANE_APPDATA_DIR), is an instance of its own.
#include "KrInterfaces.h"
#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace KrWin {
class MessageWindow;
class NamedMutex;
struct MSG;
struct WindowRef;
} // namespace KrWin

// The single-instance machinery of one key, without the Qt application
// around it.
class CKrSingleInstance : public QObject
{
    Q_OBJECT
public:
    static constexpr quint64 kMessageTag = 0xBAD0BAD0u;
    // A receiver that does not answer within this time counts as hung
    // (send flag 2).
    static constexpr int kHungTimeoutMs = 5000;
    // How long the first lookup of a process waits at most for the window
    // of an instance that has just started and holds the mutex already.
    static constexpr int kFirstLookupWaitMs = 1000;

    // The scope is CurrentScope() unless given.
    explicit CKrSingleInstance(const QString& key, QObject* parent = nullptr);
    CKrSingleInstance(const QString& key, const QString& scope, QObject* parent = nullptr);
    ~CKrSingleInstance() override;

    const QString& Id() const { return *m_key; }
    const QString& Scope() const { return m_scope; }
    // What keeps this process from being found, when something does (no
    // private folder for the endpoints); empty otherwise.
    QString Problem() const;

    // The display this process shows its windows on: "none" on the
    // offscreen and minimal platforms, "x11:<DISPLAY>" (without a screen
    // number), "wayland:<WAYLAND_DISPLAY>", else the platform's name.
    static QString DisplayName(const QString& platform, const QString& x11Display, const QString& waylandDisplay);
    // The display of this process and its user data folder.
    static QString CurrentScope();
    // The names under which the key's mutex and window are found in a scope.
    static QString ScopedMutexName(const QString& key, const QString& scope);
    static QString ScopedWindowTitle(const QString& key, const QString& scope);
    // True when a running instance's window is found under the key.
    bool IsRunning();
    // Makes this process the running instance for its key (once).
    void Initialize();
    bool IsInitialized() const { return m_initialized; }
    // Sends the text to the running instance of the key (this one's when
    // empty); true when it was delivered within the time-out, taken or not.
    // Flags: -1 becomes 2, and with 2 a hung receiver ends the wait early.
    bool sendMessage(const QString& message, int timeout, int flags, const QString& key = QString());
    // Creates the hidden window / destroys it under the mutex.
    void SysInit();
    void SysCleanup();

    static QString WindowTitleFor(const QString& key) { return key + QStringLiteral("_CKrSingleApplicationWindow"); }
    // The bytes of a hand-over: the UTF-16 text and its terminating zero.
    static QByteArray EncodeMessage(const QString& message);
    // The UTF-16 text up to its terminating zero, never beyond the bytes
    // received.
    static QString DecodeMessage(const void* data, quint32 bytes);

signals:
    void messageReceived(const QString& message, bool& result);

private:
    // The running instance's window endpoint under the mutex; empty when none.
    KrWin::WindowRef FindRunningWindow(const QString& key);
    bool OnWindowMessage(const KrWin::MSG& msg, long* result);
    KrWin::NamedMutex* MutexFor(const QString& key, bool& existedBefore);

    std::unique_ptr<QString> m_key;
    QString m_scope;
    std::unique_ptr<KrWin::MessageWindow> m_window;
    bool m_initialized = false;
    // Mutex handles stay open for the life of the object, so that the
    // names exist.
    QHash<QString, std::shared_ptr<KrWin::NamedMutex>> m_mutexes;
};

class CKrSingleApplication : public QApplication, public CKrISingleApplication
{
    Q_OBJECT
public:
    static constexpr quint64 kMessageTag = CKrSingleInstance::kMessageTag;

    CKrSingleApplication(int& argc, char** argv, const QString& key);
    ~CKrSingleApplication() override;

    bool IsRunning() override { return m_instance->IsRunning(); }
    QString Id() const override { return m_instance->Id(); }
    void Initialize(bool activateOnMessage) override;
    void SetActivationWindow(QWidget* window) override { m_activationWindow = window; }
    QWidget* ActivationWindow() const override { return m_activationWindow; }
    bool sendMessage(const QString& message, int timeout, int flags, const QString& key = QString()) override
    {
        return m_instance->sendMessage(message, timeout, flags, key);
    }
    void SysInit() override { m_instance->SysInit(); }
    void SysCleanup() override { m_instance->SysCleanup(); }
    static QString WindowTitleFor(const QString& key) { return CKrSingleInstance::WindowTitleFor(key); }

public slots:
    void activateWindow() override;

signals:
    void messageReceived(const QString& message, bool& result);

private:
    std::unique_ptr<CKrSingleInstance> m_instance;
    QPointer<QWidget> m_activationWindow;
};
