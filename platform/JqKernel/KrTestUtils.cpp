/*
 * Answers from environment variables, read anew at each call, whether the process runs as an
 * automated test, and holds the application's identity and the assertion settings. Name and path
 * share one mutex, while the assertion settings are separate atomics. The two predefined assert
 * functions write to the logs and return, the second building on the first and on the test mode.
 */
#include "KrTestUtils.h"
#include "KrLogger.h"
#include "KrInternal.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QVariant>
#include <atomic>
#include <mutex>
#include <string>

// ---------------------------------------------------------------------------
// Automated-test mode and application identity

bool CKrTestUtils::IsATFMode() { return !qEnvironmentVariableIsEmpty("ATFINSTANCEID"); }

bool CKrTestUtils::IsATFMPWorker()
{
    return IsATFMode() && !qEnvironmentVariableIsEmpty("KR_HOLVANE_ATF_MP_PERFORMANCE_RATIO");
}

// Only the exact value 1 turns the GUI off; an unset variable, 0 or true leaves it on.
bool CKrTestUtils::IsGUIEnabled() { return qEnvironmentVariable("ATFNOGUI") != QLatin1String("1"); }

namespace {
std::mutex& identityMutex()
{
    // A static inside the function is built at first use, so the setters also work while other
    // files' globals are still being initialised.
    static std::mutex m;
    return m;
}
CKrString& applicationName()
{
    static CKrString s;
    return s;
}
CKrString& applicationFilePath()
{
    static CKrString s;
    return s;
}
} // namespace

void CKrTestUtils::SetApplicationName(const CKrString& name)
{
    std::lock_guard<std::mutex> lock(identityMutex());
    applicationName() = name;
}

void CKrTestUtils::SetApplicationFilePath(const CKrString& path)
{
    std::lock_guard<std::mutex> lock(identityMutex());
    applicationFilePath() = path;
}

CKrString CKrTestUtils::GetApplicationName()
{
    // The copy returned is made before the lock is released, so a setter on another thread cannot
    // change it halfway.
    std::lock_guard<std::mutex> lock(identityMutex());
    return applicationName();
}

CKrString CKrTestUtils::GetApplicationFilePath()
{
    std::lock_guard<std::mutex> lock(identityMutex());
    return applicationFilePath();
}

// ---------------------------------------------------------------------------
// Assertions

namespace {
std::atomic<KrDoctest::AssertLevel> g_assertLevel{KrDoctest::AssertLevel::Level0};
std::atomic<KrDoctest::AssertFunc> g_assertFunc{nullptr};
std::atomic<bool> g_customAssert{false};

CKrString assertMessage(const char* expression, const char* file, int line)
{
    // Gives, for example, "Assertion failed: n > 0 at a.cpp:12". A null expression or file becomes
    // empty text.
    return CKrString("Assertion failed: %1 at %2:%3")
        .arg(QString::fromUtf8(expression ? expression : ""), QString::fromUtf8(file ? file : ""))
        .arg(line);
}
} // namespace

void KrDoctest::SetAssertLevel(AssertLevel level) { g_assertLevel = level; }
KrDoctest::AssertLevel KrDoctest::GetAssertLevel() { return g_assertLevel.load(); }
void KrDoctest::SetAssertFunc(AssertFunc f) { g_assertFunc = f; }
KrDoctest::AssertFunc KrDoctest::GetAssertFunc() { return g_assertFunc.load(); }
bool KrDoctest::IsAssertFuncSet() { return g_assertFunc.load() != nullptr; }

void KrDoctest::PreDefFunc::FuncRelease(const char* expression, const char* file, int line)
{
    KrInternal::systemLog(CKrString("KrDoctest"), assertMessage(expression, file, line),
                          CKrString(QString::fromUtf8(file ? file : "")), line);
}

void KrDoctest::PreDefFunc::FuncReleaseWithATF(const char* expression, const char* file, int line)
{
    // The system log gets the failure in either mode; the record for the test log comes on top of
    // it.
    FuncRelease(expression, file, line);
    if (CKrTestUtils::IsATFMode()) {
        GetNewLogger().record(CKrLogRecord{assertMessage(expression, file, line),
                                           CKrString(QString::fromUtf8(file ? file : "")), line, CKrString("ATF"),
                                           CKrString("KrDoctest"), krCurrentThreadId(), 0, 0,
                                           CKrString("atf_test.log")});
    }
}

void UseCustomAssert(bool on) { g_customAssert = on; }
bool IsCustomAssertUsed() { return g_customAssert.load(); }

bool CKrTestUtils::CanShowDialogs()
{
    // Asked by name, so that the kernel's core needs no widget library.
    const QCoreApplication* app = QCoreApplication::instance();
    // A plain QGuiApplication is not enough, as dialogs are widgets.
    if (!app || !app->inherits("QApplication"))
        return false;
    if (IsATFMode() && !IsGUIEnabled())
        return false;
    // These two platforms draw without a screen, so nobody could answer a modal dialog and the
    // process would wait in it.
    const QString platform = app->property("platformName").toString();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}
