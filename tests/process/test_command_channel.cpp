// A running velmc takes a command through its command channel and runs it
// through the input pump and the command parser like typed input.
#include "KrProcessTestKit.h"
#include "KrWinIpc.h"
#include <QFileInfo>
#include <csignal>
#include <doctest/doctest.h>

using namespace KrProcessTest;

namespace {
// Restores the runtime folder of this process when the test ends.
struct RuntimeFolder
{
    QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    bool had = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    explicit RuntimeFolder(const QString& path) { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path)); }
    ~RuntimeFolder()
    {
        if (had)
            qputenv("XDG_RUNTIME_DIR", previous);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
};

// The running instance's window: its title names the key, the display (none
// offscreen) and the user data folder.
bool sendCommand(const QString& appData, const QString& text, quint64 tag = 1)
{
    const KrWin::WindowRef window = KrWin::FindWindowW(QStringLiteral("CAD Application_CKrSingleApplicationWindow\nnone\n") +
                                                       QFileInfo(appData).canonicalFilePath());
    if (window.isNull())
        return false;
    QByteArray bytes = text.toUtf8();
    bytes.append('\0');
    return KrWin::SendCopyDataTimeout(window, tag, bytes, 5000);
}
} // namespace

TEST_CASE("an enabled command channel runs a command sent by the same user")
{
    Folders folders;
    {
        QDir().mkpath(folders.appData(QStringLiteral("a")));
        QFile settings(folders.appData(QStringLiteral("a")) + QStringLiteral("/debug_settings.ini"));
        REQUIRE(settings.open(QIODevice::WriteOnly));
        settings.write("commandchannel=1\n");
    }
    Velmc velmc(folders, QStringLiteral("a"), {});
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(velmc.waitForLog(QStringLiteral("| Execute Application\n")), velmc.report());

    {
        RuntimeFolder folder(folders.runtime());
        const QString appData = folders.appData(QStringLiteral("a"));
        CHECK(sendCommand(appData, QStringLiteral("FOO")));
        CHECK(sendCommand(appData, QStringLiteral("BAR"), 0xBAD0BAD0u)); // a hand-over text, never a command
    }
    // Each answer came after the message was handled; the command itself
    // runs from the input pump.
    CHECK_MESSAGE(velmc.waitForSessionFile(QStringLiteral("history.txt"), QStringLiteral("Unrecognized command FOO")),
                  velmc.report());
    velmc.signal(SIGTERM);
    velmc.finish();

    const QString log = velmc.log();
    CHECK(log.contains(QStringLiteral("Command channel: FOO")));
    CHECK_FALSE(log.contains(QStringLiteral("Command channel: BAR")));
    CHECK_FALSE(folders.sessionFile(QStringLiteral("a"), QStringLiteral("history.txt")).contains(QStringLiteral("BAR")));
}
