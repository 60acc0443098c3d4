#include "KrWinIpc.h"
#include "KrWinLibrary.h"
#include "KrWinProcess.h"
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <doctest/doctest.h>
#include <thread>

namespace {
// Runs a blocking send on a worker thread while this thread serves events.
bool sendFromWorker(const QString& title, quint64 dwData, const QByteArray& data, long* result)
{
    std::atomic<bool> done{false};
    bool delivered = false;
    std::thread worker([&] {
        delivered = KrWin::SendCopyDataTimeout(KrWin::FindWindowW(title), dwData, data, 5000, result);
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    return delivered;
}

struct CopyDataFilter : QAbstractNativeEventFilter
{
    QByteArray seen;
    bool take = false;
    bool nativeEventFilter(const QByteArray& type, void* message, long* result) override
    {
        if (type != KrWin::kNativeEventType)
            return false;
        auto* msg = static_cast<KrWin::MSG*>(message);
        auto* cds = reinterpret_cast<const KrWin::COPYDATASTRUCT*>(msg->lParam);
        if (msg->message == KrWin::WM_COPYDATA && cds->dwData == 7) {
            seen = QByteArray(static_cast<const char*>(cds->lpData), int(cds->cbData));
            *result = 42;
            return take;
        }
        return false;
    }
};
} // namespace

TEST_CASE("library loading over dlopen")
{
    CHECK(KrWin::LoadLibraryW(QStringLiteral("no_such_module_x.dll")) == nullptr);
    CHECK_FALSE(KrWin::LastLoadError().isEmpty());
    KrWin::HMODULE m = KrWin::LoadLibraryW(QStringLiteral("libm.so.6"));
    REQUIRE(m != nullptr);
    auto cosFn = reinterpret_cast<double (*)(double)>(KrWin::GetProcAddress(m, "cos"));
    REQUIRE(bool(cosFn));
    CHECK(cosFn(0.0) == doctest::Approx(1.0));
    CHECK(KrWin::GetProcAddress(m, "no_such_entry_x") == nullptr);
    CHECK(KrWin::FreeLibrary(m));
}

TEST_CASE("the process command line starts with the program path")
{
    const QStringList args = KrWin::CommandLineToArgvW();
    REQUIRE_FALSE(args.isEmpty());
    CHECK(args.first().endsWith(QCoreApplication::arguments().first().section('/', -1)));
}

TEST_CASE("a named mutex exists while some holder keeps it open")
{
    const QString name = QStringLiteral("krwin-test-mutex-%1").arg(QCoreApplication::applicationPid());
    {
        KrWin::NamedMutex first(name);
        REQUIRE(first.isValid());
        CHECK_FALSE(first.alreadyExisted());
        KrWin::NamedMutex second(name);
        CHECK(second.alreadyExisted());
        CHECK(first.lock());
        first.unlock();
        CHECK(second.lock());
        second.unlock();
    }
    KrWin::NamedMutex again(name);
    CHECK_FALSE(again.alreadyExisted());
}

TEST_CASE("hidden windows receive WM_COPYDATA from the same user")
{
    REQUIRE_FALSE(KrWin::UserRuntimeFolder().isEmpty());
    const QString title = QStringLiteral("krwin-test-window-%1").arg(QCoreApplication::applicationPid());
    CHECK(KrWin::FindWindowW(title).isNull());

    auto window = std::make_unique<KrWin::MessageWindow>();
    quint64 procData = 0;
    QByteArray procText;
    window->setWindowProc([&](const KrWin::MSG& msg, long* result) {
        auto* cds = reinterpret_cast<const KrWin::COPYDATASTRUCT*>(msg.lParam);
        procData = cds->dwData;
        procText = QByteArray(static_cast<const char*>(cds->lpData), int(cds->cbData));
        *result = 5;
        return true;
    });
    REQUIRE(window->setTitle(title));
    CHECK_FALSE(KrWin::FindWindowW(title).isNull());

    SUBCASE("the window procedure answers")
    {
        long result = 0;
        CHECK(sendFromWorker(title, 0xBAD0BAD0u, QByteArray("hello", 6), &result));
        CHECK(procData == 0xBAD0BAD0u);
        CHECK(procText == QByteArray("hello", 6));
        CHECK(result == 5);
    }
    SUBCASE("native event filters see the message first")
    {
        CopyDataFilter filter;
        filter.take = true;
        QCoreApplication::instance()->installNativeEventFilter(&filter);
        long result = 0;
        CHECK(sendFromWorker(title, 7, QByteArray("cmd"), &result));
        QCoreApplication::instance()->removeNativeEventFilter(&filter);
        CHECK(filter.seen == "cmd");
        CHECK(result == 42);
        CHECK(procText.isEmpty());
    }
    SUBCASE("a second window cannot take a live title")
    {
        KrWin::MessageWindow other;
        CHECK_FALSE(other.setTitle(title));
    }
    window.reset();
    CHECK(KrWin::FindWindowW(title).isNull());
}
