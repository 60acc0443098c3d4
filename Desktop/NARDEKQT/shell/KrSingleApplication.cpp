/*
 * Makes one process findable by later starts under a key and a scope, and receives the text they
 * hand over. The constructor creates a hidden window without a title; Initialize gives it the
 * title built from key and scope, and from then on a lookup by another process can find it.
 * Titling, lookup and teardown lock the key's named mutex where it can be had, and m_mutexes holds
 * the opened ones so that their names go on existing. Handed-over text travels as UTF-16 bytes to
 * OnWindowMessage, whose messageReceived signal the application class emits again as its own.
 */
#include "KrSingleApplication.h"
#include "KrLogger.h"
#include "KrPathMacros.h"
#include "KrWinIpc.h"
#include <QAbstractEventDispatcher>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <atomic>

// One record of the system log.
#define KR_INSTANCE_RECORD(function, message) \
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", function, 0x21, 1, message)

namespace {
// The first lookup of the process waits once for a just-started first
// instance to show its window.
std::atomic<bool> g_firstLookup{true};

// A hand-over as the log shows it: the text, cut after a few hundred
// characters.
QString loggedText(const QString& text)
{
    // Text of exactly 400 characters stays whole; one of 1000 shows its first 400, then "... (1000
    // characters)".
    constexpr int kShown = 400;
    return text.size() <= kShown ? text : text.left(kShown) + QStringLiteral("... (%1 characters)").arg(text.size());
}
} // namespace

// ---------------------------------------------------------------------------
// CKrSingleInstance

CKrSingleInstance::CKrSingleInstance(const QString& key, QObject* parent)
    : CKrSingleInstance(key, CurrentScope(), parent)
{
}

// The scope is fixed for the life of the object: a later change of the display variables or of the
// user data folder does not alter the names it uses.
CKrSingleInstance::CKrSingleInstance(const QString& key, const QString& scope, QObject* parent)
    : QObject(parent), m_key(std::make_unique<QString>(key)), m_scope(scope)
{
    SysInit();
}

QString CKrSingleInstance::DisplayName(const QString& platform, const QString& x11Display,
                                       const QString& waylandDisplay)
{
    // Platform options follow a colon and are cut off, so "xcb:a=b" counts as "xcb".
    const QString name = platform.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
    if (name == QLatin1String("offscreen") || name == QLatin1String("minimal") ||
        name == QLatin1String("minimalegl"))
        return QStringLiteral("none");
    // The prefix test takes in variants such as "wayland-egl". An unset display variable and an
    // explicit "wayland-0" give the same name, so such starts find each other.
    if (name.startsWith(QLatin1String("wayland")))
        return QStringLiteral("wayland:") + (waylandDisplay.isEmpty() ? QStringLiteral("wayland-0") : waylandDisplay);
    if (name == QLatin1String("xcb")) {
        // ":0", ":0.0" and "unix:0.1" are one display; the screen number
        // after the last dot is no part of it.
        QString display = x11Display.trimmed();
        const int colon = display.lastIndexOf(QLatin1Char(':'));
        const int dot = display.lastIndexOf(QLatin1Char('.'));
        // Only a dot behind the colon starts a screen number: ":0.1" is cut to ":0", while
        // "my.host:0" keeps its dot.
        if (colon >= 0 && dot > colon)
            display.truncate(dot);
        // Four characters go and the colon stays: "unix:0.1" is by now "unix:0", becomes ":0" and
        // is answered as "x11::0", just like a plain ":0".
        if (display.startsWith(QLatin1String("unix:")))
            display.remove(0, 4);
        return QStringLiteral("x11:") + display;
    }
    return name.isEmpty() ? QStringLiteral("none") : name;
}

QString CKrSingleInstance::CurrentScope()
{
    QString platform;
    // Without a GUI application there is no platform name to ask for, so the environment decides,
    // with xcb as the default.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        platform = QGuiApplication::platformName();
    else
        platform = qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("xcb"));
    const QString display =
        DisplayName(platform, qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"));
    const QString userData = QDir::fromNativeSeparators(GetKrUserDataPath(0, false, false, false));
    const QFileInfo info(userData);
    // Resolving symbolic links lets two paths to one folder give one scope. canonicalFilePath is
    // empty for a folder that does not exist, hence the cleaned absolute path in that case.
    const QString folder = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    return display + QLatin1Char('\n') + folder;
}

QString CKrSingleInstance::ScopedMutexName(const QString& key, const QString& scope)
{
    return key + QLatin1Char('\n') + scope;
}

// For key "app" on display "x11::0" with folder "/data" the title is
// "app_CKrSingleApplicationWindow", "x11::0" and "/data", joined by line feeds. Both sides must
// build it here, since a lookup compares the whole text.
QString CKrSingleInstance::ScopedWindowTitle(const QString& key, const QString& scope)
{
    return WindowTitleFor(key) + QLatin1Char('\n') + scope;
}

QString CKrSingleInstance::Problem() const
{
    // The folder itself is not needed here; the call is made for the reason it writes when it
    // cannot provide one.
    QString problem;
    KrWin::UserRuntimeFolder(&problem);
    return problem;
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

// Holding the mutex keeps a lookup from seeing the window while it goes away; without the lock the
// window is destroyed all the same. The mutex handles stay in m_mutexes, and SysInit followed by
// Initialize can set the instance up again.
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

// Answers the key's mutex, opened at the first call and owned by m_mutexes, so the pointer holds
// as long as this object. An invalid mutex gives null and is not kept, so the next call tries
// again. existedBefore is also true when this object itself opened the name earlier.
KrWin::NamedMutex* CKrSingleInstance::MutexFor(const QString& key, bool& existedBefore)
{
    if (const auto known = m_mutexes.constFind(key); known != m_mutexes.constEnd()) {
        existedBefore = true; // this object holds it open already
        return known->get();
    }
    auto mutex = std::make_shared<KrWin::NamedMutex>(ScopedMutexName(key, m_scope));
    existedBefore = mutex->alreadyExisted();
    if (!mutex->isValid())
        return nullptr;
    m_mutexes.insert(key, mutex);
    return mutex.get();
}

KrWin::WindowRef CKrSingleInstance::FindRunningWindow(const QString& key)
{
    bool existed = false;
    KrWin::NamedMutex* mutex = MutexFor(key, existed);
    const bool locked = mutex && mutex->lock();
    // The name was new until this call, so no other instance holds it and there is no window to
    // look for. This return leaves g_firstLookup set, so the one-time wait is still to come.
    if (!existed) {
        if (locked)
            mutex->unlock();
        return {};
    }
    const QString title = ScopedWindowTitle(key, m_scope);
    KrWin::WindowRef window = KrWin::FindWindowW(title);
    if (locked)
        mutex->unlock();
    // The first lookup of the process gives a just-started first instance
    // up to a second to show its window; one that shows it already is
    // answered at once. The mutex is let go between the looks, so that the
    // first instance can give its window its title meanwhile.
    if (g_firstLookup.exchange(false) && window.isNull()) {
        // Sleeps of 20 ms within 1000 ms allow about 50 looks at most, and the calling thread is
        // blocked meanwhile. The flag was cleared even if the window had been found at once, so
        // later lookups do not wait.
        QElapsedTimer clock;
        clock.start();
        while (window.isNull() && clock.elapsed() < kFirstLookupWaitMs) {
            QThread::msleep(20);
            const bool relocked = mutex && mutex->lock();
            window = KrWin::FindWindowW(title);
            if (relocked)
                mutex->unlock();
        }
    }
    return window;
}

bool CKrSingleInstance::IsRunning()
{
    return !FindRunningWindow(*m_key).isNull();
}

void CKrSingleInstance::Initialize()
{
    if (m_initialized || !m_window)
        return;
    bool existed = false;
    KrWin::NamedMutex* mutex = MutexFor(*m_key, existed);
    const bool locked = mutex && mutex->lock();
    // Set before the title is tried: a failed attempt is not repeated by another call unless
    // SysCleanup has reset the flag.
    m_initialized = true;
    const bool titled = m_window->setTitle(ScopedWindowTitle(*m_key, m_scope));
    if (locked)
        mutex->unlock();
    const QString where = m_scope.section(QLatin1Char('\n'), 0, 0);
    // The scope is split at its first line feed only, so a folder name that contains one is still
    // logged whole.
    const QString folder = m_scope.section(QLatin1Char('\n'), 1);
    if (titled) {
        KR_INSTANCE_RECORD("CKrSingleApplication::Initialize",
                           QStringLiteral("Single instance \"%1\" for display %2 and user data folder \"%3\"")
                               .arg(*m_key, where, folder));
        return;
    }
    // Later starts cannot find this one and start instances of their own.
    QString problem = Problem();
    if (problem.isEmpty())
        problem = QStringLiteral("its window cannot be made");
    const QString text = QStringLiteral("No single instance: %1; every start runs on its own").arg(problem);
    KR_INSTANCE_RECORD("CKrSingleApplication::Initialize", text);
    qWarning("%s", qPrintable(text));
}

QByteArray CKrSingleInstance::EncodeMessage(const QString& message)
{
    // utf16() ends in a zero unit, which the extra one in the size includes: "ab" gives 6 bytes,
    // an empty text 2.
    return QByteArray(reinterpret_cast<const char*>(message.utf16()), (message.size() + 1) * 2);
}

QString CKrSingleInstance::DecodeMessage(const void* data, quint32 bytes)
{
    if (!data)
        return QString();
    const auto* units = static_cast<const char16_t*>(data);
    // An odd last byte is dropped: 7 bytes hold 3 units. The bound is tested before a unit is
    // read, so text without a terminating zero ends with the data.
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
    if (m_window && m_window->title() == ScopedWindowTitle(target, m_scope)) {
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
        // A native event filter that takes the message ends its handling here. The answer is true
        // either way, as it tells of delivery and not of acceptance.
        if (!dispatcher || !dispatcher->filterNativeEvent(QByteArray(KrWin::kNativeEventType), &msg, &result))
            OnWindowMessage(msg, &result);
        return true;
    }
    const KrWin::WindowRef window = FindRunningWindow(target);
    if (window.isNull())
        return false;
    // Flag 1 (block the sender) needs nothing here: the sender handles no
    // messages while it waits.
    const int wait = (flags & 2) ? qMin(timeout, kHungTimeoutMs) : timeout;
    // With flag 2 a timeout of 20000 has been cut to 5000, while one of 3000 is unchanged.
    const bool delivered = KrWin::SendCopyDataTimeout(window, kMessageTag, EncodeMessage(message), wait);
    // A start whose message was taken ends without a further record (the
    // running instance records what it received); one that goes on says why.
    if (!delivered)
        KR_INSTANCE_RECORD("CKrSingleApplication::sendMessage",
                           QStringLiteral("Hand-over of \"%1\" to process %2 failed").arg(loggedText(message)).arg(window.pid));
    return delivered;
}

bool CKrSingleInstance::OnWindowMessage(const KrWin::MSG& msg, long* result)
{
    if (msg.message != KrWin::WM_COPYDATA)
        return false;
    const auto* cds = reinterpret_cast<const KrWin::COPYDATASTRUCT*>(msg.lParam);
    if (!cds || cds->dwData != kMessageTag || !cds->lpData)
        return false;
    const QString text = DecodeMessage(cds->lpData, cds->cbData);
    KR_INSTANCE_RECORD("CKrSingleApplication::messageReceived",
                       QStringLiteral("Hand-over received: \"%1\"").arg(loggedText(text)));
    bool handled = false;
    // Receivers answer through the reference, so they have to run before emit returns; a queued
    // connection could not fill it in. *result is written only when one of them took the text.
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
    // Explicit, so that the instance goes while m_activationWindow still exists; by declaration
    // order that member would be destroyed first.
    m_instance.reset();
}

void CKrSingleApplication::Initialize(bool activateOnMessage)
{
    // Once initialized, a further call ends here, so passing true later does not add the
    // activation.
    if (m_instance->IsInitialized())
        return;
    m_instance->Initialize();
    // The slot takes no arguments and leaves the result alone: raising the window does not by
    // itself mark a message as handled.
    if (activateOnMessage)
        connect(this, &CKrSingleApplication::messageReceived, this, &CKrSingleApplication::activateWindow);
}

void CKrSingleApplication::activateWindow()
{
    if (!m_activationWindow)
        return;
    // Only the minimized bit is cleared, so a window that was maximized before comes back
    // maximized.
    m_activationWindow->setWindowState(m_activationWindow->windowState() & ~Qt::WindowMinimized);
    m_activationWindow->activateWindow();
    m_activationWindow->raise();
}
