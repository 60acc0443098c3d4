/*
 * Checks the system services against small real inputs, each case building its own instance with a
 * null application. Alerts run without a visible dialog: HookGuard puts in a message box hook that
 * records what would be shown and returns a chosen button. Output is caught by OutputCollector, a
 * listener that keeps the texts in order of arrival. The file search works on a temporary folder
 * that goes away with its case.
 */
#include "KrMessageBox.h"
#include "KrSystemServicesImpl.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
struct HookGuard
{
    // The member is initialised before the constructor body runs, so the former hook is saved
    // before the new one replaces it. The destructor puts it back even when a REQUIRE leaves the
    // case early.
    explicit HookGuard(CKrMessageBox::Hook hook) : m_old(CKrMessageBox::GetHook()) { CKrMessageBox::SetHook(std::move(hook)); }
    ~HookGuard() { CKrMessageBox::SetHook(m_old); }
    CKrMessageBox::Hook m_old;
};

struct OutputCollector : CKrOutputListener
{
    QStringList messages;
    void OnMessage(const CKrString& text, CKrDocument*) override { messages << text; }
    void OnPrompt(const CKrString&, CKrDocument*) override {}
};
} // namespace

TEST_CASE("alerts map Windows-style flags to buttons, icons and answers")
{
    CKrSystemServicesImpl services(nullptr);
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons seenButtons;
    QString seenTitle;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    // The hook captures the locals above by reference. The guard is declared after them and so is
    // destroyed first, which removes the hook while they still exist.
    HookGuard guard([&](QMessageBox::Icon icon, const QString& title, const QString&, QMessageBox::StandardButtons b) {
        seenIcon = icon;
        seenButtons = b;
        seenTitle = title;
        return answer;
    });

    // One row gives the flags passed in, the buttons and icon the hook must see, the button it
    // presses and the number ShowAlert must return.
    struct Row { unsigned flags; QMessageBox::StandardButtons buttons; QMessageBox::Icon icon; QMessageBox::StandardButton press; int code; };
    // The low hex digit picks the buttons and the next one the icon: 0x11 gives Ok and Cancel with
    // the Critical icon. Pressing Discard in the 0x09 row returns 7, the same code as No. In 0x57
    // neither digit has a mapping, so a plain Ok without an icon is expected.
    const Row rows[] = {
        {0x00, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::Ok, 1},
        {0x11, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Critical, QMessageBox::Cancel, 2},
        {0x22, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Question, QMessageBox::Retry, 4},
        {0x33, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Warning, QMessageBox::No, 7},
        {0x44, QMessageBox::Yes | QMessageBox::No, QMessageBox::Information, QMessageBox::Yes, 6},
        {0x09, QMessageBox::Save | QMessageBox::Cancel | QMessageBox::Discard, QMessageBox::NoIcon, QMessageBox::Discard, 7},
        {0x57, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::Ok, 1},
    };
    for (const Row& r : rows) {
        CAPTURE(r.flags);
        // The hook reads this variable when it is called, so it must be set before ShowAlert.
        answer = r.press;
        CHECK(services.ShowAlert(CKrString(QStringLiteral("text")), CKrString(QStringLiteral("Title")), r.flags) == r.code);
        CHECK(seenButtons == r.buttons);
        CHECK(seenIcon == r.icon);
    }
    services.ShowAlert(CKrString(QStringLiteral("text")), CKrString(), 0);
    CHECK(seenTitle == "Alert");
}

TEST_CASE("file search finds existing files and nothing for an empty name")
{
    CKrSystemServicesImpl services(nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.shx"));
    QFile f(path);
    REQUIRE(f.open(QIODevice::WriteOnly));
    f.close();
    // An empty name must give an empty result, not a folder.
    CHECK(services.FindFile(CKrString()).isEmpty());
    CHECK(services.FindFile(CKrString(path)) == QDir::toNativeSeparators(path));
    CHECK(services.FindFile(CKrString(dir.filePath(QStringLiteral("missing.shx")))).isEmpty());
    CHECK(services.CanCreateFile(CKrString(path)));
    // Asking whether a file can be created must not leave one behind, which the next check
    // confirms; a path whose folder does not exist is refused.
    CHECK(services.CanCreateFile(CKrString(dir.filePath(QStringLiteral("new.txt")))));
    CHECK_FALSE(QFile::exists(dir.filePath(QStringLiteral("new.txt"))));
    CHECK_FALSE(services.CanCreateFile(CKrString(dir.filePath(QStringLiteral("no/such/folder/x.txt")))));
}

TEST_CASE("output reaches each listener once, messages framed by line feeds")
{
    CKrSystemServicesImpl services(nullptr);
    OutputCollector collector;
    services.AddOutputListener(&collector);
    // The second registration of the same listener must be ignored, or each text below would
    // arrive twice. One removal is then enough to stop the output.
    services.AddOutputListener(&collector);
    services.WriteMessage(CKrString(QStringLiteral("abc")));
    services.WriteToCommandLine(CKrString(QStringLiteral("abc")));
    services.RemoveOutputListener(&collector);
    services.WriteMessage(CKrString(QStringLiteral("gone")));
    // WriteMessage puts a line feed before and after the text, while WriteToCommandLine passes it
    // on unchanged. "gone" is written after the removal and must not appear.
    CHECK(collector.messages == QStringList({QStringLiteral("\nabc\n"), QStringLiteral("abc")}));
}

TEST_CASE("the system code page is the program's narrow encoding, as the kit sees it too")
{
    CKrSystemServicesImpl services(nullptr);
    CHECK(services.GetSystemCodePage() == 46); // UTF-8
}

TEST_CASE("the services hand out the inference point manager they make")
{
    CKrSystemServicesImpl services(nullptr);
    CKrInferencePointManager* points = services.GetInferencePointManager();
    REQUIRE(points);
    CHECK(points == services.GetInferencePointManager());
    // A second services object must make its own manager, so the pointer is kept per object and
    // not per process.
    CKrSystemServicesImpl other(nullptr);
    CHECK(other.GetInferencePointManager() != points);
}
