#include "KrSingleApplication.h"
#include "KrWinIpc.h"
#include <QAbstractEventDispatcher>
#include <QThread>
#include <QWidget>
#include <atomic>

namespace {
// The first lookup of the process waits once for a just-started first
// instance to show its window.
std::atomic<bool> g_firstLookup{true};
} // namespace

// ---------------------------------------------------------------------------
// CKrSingleInstance

CKrSingleInstance::CKrSingleInstance(const QString& key, QObject* parent)
    : QObject(parent), m_key(std::make_unique<QString>(key))
{
    SysInit();
}

CKrSingleInstance::~CKrSingleInstance()
{
    SysCleanup();
}

void CKrSingleInstance::SysInit()
{
    if (m_window)
        return;
    m_window = std::make_unique<KrWin::MessageWindow>();
    m_window->setWindowProc([this](const KrWin::MSG& msg, long* result) { return OnWindowMessage(msg, result); });
}

void CKrSingleInstance::SysCleanup()
{
    if (!m_window)
        return;
    bool existed = false;
    KrWin::NamedMutex* mutex = MutexFor(*m_key, existed);
    const bool locked = mutex && mutex->lock();
    m_window.reset();
    m_initialized = false;
    if (locked)
        mutex->unlock();
}

KrWin::NamedMutex* CKrSingleInstance::MutexFor(const QString& key, bool& existedBefore)
{
    if (const auto known = m_mutexes.constFind(key); known != m_mutexes.constEnd()) {
        existedBefore = true; // this object holds it open already
        return known->get();
    }
    auto mutex = std::make_shared<KrWin::NamedMutex>(key);
    existedBefore = mutex->alreadyExisted();
    if (!mutex->isValid())
        return nullptr;
    m_mutexes.insert(key, mutex);
    return mutex.get();
}

QString CKrSingleInstance::FindRunningWindow(const QString& key)
{
    bool existed = false;
    KrWin::NamedMutex* mutex = MutexFor(key, existed);
    const bool locked = mutex && mutex->lock();
    if (!existed) {
        if (locked)
            mutex->unlock();
        return QString();
    }
    if (g_firstLookup.exchange(false))
        QThread::msleep(1000);
    const KrWin::WindowRef window = KrWin::FindWindowW(WindowTitleFor(key));
    if (locked)
        mutex->unlock();
    return window.endpoint;
}

bool CKrSingleInstance::IsRunning()
{
    return !FindRunningWindow(*m_key).isEmpty();
}

void CKrSingleInstance::Initialize()
{
    if (m_initialized || !m_window)
        return;
    bool existed = false;
    KrWin::NamedMutex* mutex = MutexFor(*m_key, existed);
    const bool locked = mutex && mutex->lock();
    m_initialized = true;
    m_window->setTitle(WindowTitleFor(*m_key));
    if (locked)
        mutex->unlock();
}

QByteArray CKrSingleInstance::EncodeMessage(const QString& message)
{
    return QByteArray(reinterpret_cast<const char*>(message.utf16()), (message.size() + 1) * 2);
}

QString CKrSingleInstance::DecodeMessage(const void* data, quint32 bytes)
{
    if (!data)
        return QString();
    const auto* units = static_cast<const char16_t*>(data);
    const quint32 capacity = bytes / 2;
    quint32 length = 0;
    while (length < capacity && units[length] != 0)
        ++length;
    return QString::fromUtf16(units, int(length));
}

bool CKrSingleInstance::sendMessage(const QString& message, int timeout, int flags, const QString& key)
{
    if (flags == -1)
        flags = 2;
    const QString target = key.isEmpty() ? Id() : key;
    if (m_window && m_window->title() == WindowTitleFor(target)) {
        // The window is this process's own: like a message sent to a window
        // of the calling thread, it is handled at once (through the native
        // event filters first), never over the socket this thread serves.
        const QByteArray data = EncodeMessage(message);
        KrWin::COPYDATASTRUCT cds;
        cds.dwData = kMessageTag;
        cds.cbData = quint32(data.size());
        cds.lpData = data.constData();
        KrWin::MSG msg;
        msg.hwnd = m_window.get();
        msg.message = KrWin::WM_COPYDATA;
        msg.lParam = reinterpret_cast<qintptr>(&cds);
        long result = 0;
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher || !dispatcher->filterNativeEvent(QByteArray(KrWin::kNativeEventType), &msg, &result))
            OnWindowMessage(msg, &result);
        return true;
    }
    const QString endpoint = FindRunningWindow(target);
    if (endpoint.isEmpty())
        return false;
    // Flag 1 (block the sender) needs nothing here: the sender handles no
    // messages while it waits.
    const int wait = (flags & 2) ? qMin(timeout, kHungTimeoutMs) : timeout;
    return KrWin::SendCopyDataTimeout(KrWin::WindowRef{endpoint}, kMessageTag, EncodeMessage(message), wait);
}

bool CKrSingleInstance::OnWindowMessage(const KrWin::MSG& msg, long* result)
{
    if (msg.message != KrWin::WM_COPYDATA)
        return false;
    const auto* cds = reinterpret_cast<const KrWin::COPYDATASTRUCT*>(msg.lParam);
    if (!cds || cds->dwData != kMessageTag || !cds->lpData)
        return false;
    const QString text = DecodeMessage(cds->lpData, cds->cbData);
    bool handled = false;
    emit messageReceived(text, handled);
    if (handled)
        *result = 0;
    return handled;
}

// ---------------------------------------------------------------------------
// CKrSingleApplication

CKrSingleApplication::CKrSingleApplication(int& argc, char** argv, const QString& key)
    : QApplication(argc, argv), m_instance(std::make_unique<CKrSingleInstance>(key))
{
    connect(m_instance.get(), &CKrSingleInstance::messageReceived, this,
            [this](const QString& message, bool& result) { emit messageReceived(message, result); });
}

CKrSingleApplication::~CKrSingleApplication()
{
    m_instance.reset();
}

void CKrSingleApplication::Initialize(bool activateOnMessage)
{
    if (m_instance->IsInitialized())
        return;
    m_instance->Initialize();
    if (activateOnMessage)
        connect(this, &CKrSingleApplication::messageReceived, this, &CKrSingleApplication::activateWindow);
}

void CKrSingleApplication::activateWindow()
{
    if (!m_activationWindow)
        return;
    m_activationWindow->setWindowState(m_activationWindow->windowState() & ~Qt::WindowMinimized);
    m_activationWindow->activateWindow();
    m_activationWindow->raise();
}
