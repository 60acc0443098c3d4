#include "KrSingleApplication.h"
#include "KrWinIpc.h"
#include <QThread>
#include <QWidget>

CKrSingleApplication::CKrSingleApplication(int& argc, char** argv, const QString& key)
    : QApplication(argc, argv), m_key(std::make_unique<QString>(key))
{
    SysInit();
}

CKrSingleApplication::~CKrSingleApplication()
{
    SysCleanup();
}

void CKrSingleApplication::SysInit()
{
    if (m_window)
        return;
    m_window = std::make_unique<KrWin::MessageWindow>();
    m_window->setWindowProc([this](const KrWin::MSG& msg, long* result) { return OnWindowMessage(msg, result); });
}

void CKrSingleApplication::SysCleanup()
{
    if (!m_window)
        return;
    bool existed = false;
    KrWin::NamedMutex* mutex = MutexFor(*m_key, existed);
    const bool locked = mutex && mutex->lock();
    m_window.reset();
    if (locked)
        mutex->unlock();
}

KrWin::NamedMutex* CKrSingleApplication::MutexFor(const QString& key, bool& existedBefore)
{
    if (m_mutex && m_mutexKey == key) {
        existedBefore = true; // this process holds it open already
        return m_mutex.get();
    }
    auto mutex = std::make_unique<KrWin::NamedMutex>(key);
    if (!mutex->isValid()) {
        existedBefore = false;
        return nullptr;
    }
    existedBefore = mutex->alreadyExisted();
    if (!m_mutex) {
        m_mutex = std::move(mutex);
        m_mutexKey = key;
        return m_mutex.get();
    }
    // A foreign key: keep it only for the call.
    static std::vector<std::unique_ptr<KrWin::NamedMutex>> others;
    others.push_back(std::move(mutex));
    return others.back().get();
}

QString CKrSingleApplication::FindRunningWindow(const QString& key)
{
    bool existed = false;
    KrWin::NamedMutex* mutex = MutexFor(key, existed);
    const bool locked = mutex && mutex->lock();
    if (!existed) {
        if (locked)
            mutex->unlock();
        return QString();
    }
    if (m_firstLookup) {
        // Give a first instance that is just starting time to show its window.
        m_firstLookup = false;
        QThread::msleep(1000);
    }
    const KrWin::WindowRef window = KrWin::FindWindowW(WindowTitleFor(key));
    if (locked)
        mutex->unlock();
    return window.endpoint;
}

bool CKrSingleApplication::IsRunning()
{
    return !FindRunningWindow(*m_key).isEmpty();
}

void CKrSingleApplication::Initialize(bool activateOnMessage)
{
    if (m_initialized)
        return;
    bool existed = false;
    KrWin::NamedMutex* mutex = MutexFor(*m_key, existed);
    const bool locked = mutex && mutex->lock();
    m_initialized = true;
    m_window->setTitle(WindowTitleFor(*m_key));
    if (locked)
        mutex->unlock();
    if (activateOnMessage)
        connect(this, &CKrSingleApplication::messageReceived, this, &CKrSingleApplication::activateWindow);
}

bool CKrSingleApplication::sendMessage(const QString& message, int timeout, int flags, const QString& key)
{
    Q_UNUSED(flags); // a hung receiver always ends the wait at the time-out here
    const QString endpoint = FindRunningWindow(key.isEmpty() ? Id() : key);
    if (endpoint.isEmpty())
        return false;
    QByteArray data(reinterpret_cast<const char*>(message.utf16()), (message.size() + 1) * 2);
    return KrWin::SendCopyDataTimeout(KrWin::WindowRef{endpoint}, kMessageTag, data, timeout);
}

void CKrSingleApplication::activateWindow()
{
    if (!m_activationWindow)
        return;
    m_activationWindow->setWindowState(m_activationWindow->windowState() & ~Qt::WindowMinimized);
    m_activationWindow->activateWindow();
    m_activationWindow->raise();
}

bool CKrSingleApplication::OnWindowMessage(const KrWin::MSG& msg, long* result)
{
    if (msg.message != KrWin::WM_COPYDATA)
        return false;
    const auto* cds = reinterpret_cast<const KrWin::COPYDATASTRUCT*>(msg.lParam);
    if (!cds || cds->dwData != kMessageTag || !cds->lpData)
        return false;
    // UTF-16 text up to its terminating zero, never beyond the received bytes.
    const auto* units = static_cast<const char16_t*>(cds->lpData);
    const int capacity = int(cds->cbData / 2);
    int length = 0;
    while (length < capacity && units[length] != 0)
        ++length;
    const QString text = QString::fromUtf16(units, length);
    bool handled = false;
    emit messageReceived(text, handled);
    if (handled)
        *result = 0;
    return handled;
}
