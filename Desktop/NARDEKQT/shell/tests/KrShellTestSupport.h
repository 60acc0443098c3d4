#pragma once
// Helpers shared by the shell's test cases.
#include "KrApplicationImpl.h"
#include "KrPreMainData.h"
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <doctest/doctest.h>
#include <functional>
#include <memory>

namespace KrShellTest {
// The application-wide object without the Qt application around it.
class BareApplication : public CKrApplicationImpl
{
public:
    BareApplication(int& argc, char** argv) : CKrApplicationImpl(argc, argv) {}
    bool sendMessage(const QString&, int, int, const QString& = QString()) override { return false; }
    void SetActivationWindow(QWidget*) override {}
    QWidget* ActivationWindow() const override { return nullptr; }
    void Initialize(bool) override {}
    QApplication* GetQApplication() override { return nullptr; }
};

// The program's resource bundle: the one beside velmc (build/bin), found
// from the test runner's folder upwards.
inline QString FindResourceBundle()
{
    QDir dir(QCoreApplication::applicationDirPath());
    for (int up = 0; up < 6; ++up) {
        for (const QString& candidate : {QStringLiteral("resource.rcc"), QStringLiteral("bin/resource.rcc")})
            if (QFileInfo(dir.filePath(candidate)).isFile())
                return dir.filePath(candidate);
        if (!dir.cdUp())
            break;
    }
    return QString();
}

// Makes the program's resources reachable at ":/" for the scope (they
// already are inside velmc).
struct ProgramResources
{
    std::unique_ptr<CKrResourceBundle> bundle;
    ProgramResources()
    {
        if (!QFileInfo::exists(QStringLiteral(":/mapping/notsupportedcommands.xml")))
            bundle = std::make_unique<CKrResourceBundle>(FindResourceBundle());
    }
};

// Whether event loops run on this thread. Qt 5 keeps a
// QCoreApplication::exit() made while no loop runs (an earlier case's
// quit): every later loop then returns at once until the application's own
// exec.
inline bool EventLoopsRun()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop] { loop.exit(1); });
    return loop.exec() == 1;
}

// Lets event loops run again. In a test runner (no application object) a
// short application exec clears the kept quit; inside velmc the application
// must not see one, so there it stays.
inline bool EnsureEventLoops()
{
    if (EventLoopsRun())
        return true;
    if (GetKrApplication())
        return false;
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    return EventLoopsRun();
}

// Cases that need a modal dialog's loop end here, with a warning, when
// loops cannot run.
#define KR_REQUIRE_EVENT_LOOPS()                                                                   \
    if (!KrShellTest::EnsureEventLoops()) {                                                        \
        WARN_MESSAGE(false, "event loops return at once (an earlier quit without a running loop)"); \
        return;                                                                                    \
    }

// Runs the action on the modal widget that the call opens, then closes it
// (accepting when the action left it open). Answers whether a modal widget
// was met.
template <typename Widget>
bool WithModal(const std::function<void()>& call, const std::function<void(Widget*)>& action)
{
    QObject guard;
    bool met = false;
    std::function<void()> poll;
    poll = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            QTimer::singleShot(10, &guard, poll);
            return;
        }
        met = true;
        QPointer<QWidget> alive(modal);
        if (auto* w = qobject_cast<Widget*>(modal))
            action(w);
        if (alive && alive->isVisible())
            alive->close();
    };
    QTimer::singleShot(0, &guard, poll);
    call();
    return met;
}
} // namespace KrShellTest
