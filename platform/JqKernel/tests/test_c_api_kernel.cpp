// What the kernel gives the C interface: texts in callers' buffers and the
// keyboard hook of modeless dialogs.
#include "KrAPIRecords.h"
#include "KrModelessDialogHook.h"
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QShortcut>
#include <QTest>
#include <QTextCodec>
#include <algorithm>
#include <cstring>
#include <doctest/doctest.h>
#include <string>

TEST_CASE("texts go into callers' buffers cut at a character, always ending in 0")
{
    QTextCodec* const locale = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    const QString text = QString::fromUtf8("a\xC3\xA4\xF0\x9F\x93\x90");
    const struct
    {
        int size;
        const char* narrow;
        bool fits;
    } rows[] = {
        {1, "", false},
        {2, "a", false},
        {3, "a", false}, // "ä" takes two bytes
        {4, "a\xC3\xA4", false},
        {7, "a\xC3\xA4", false}, // the last character takes four
        {8, "a\xC3\xA4\xF0\x9F\x93\x90", true},
    };
    for (const auto& row : rows) {
        CAPTURE(row.size);
        char buffer[16];
        std::memset(buffer, 'x', sizeof buffer);
        CHECK(KrAPICopyToBuffer(text, buffer, row.size) == row.fits);
        CHECK(std::string(buffer) == row.narrow);
    }
    wchar_t wide[3];
    CHECK_FALSE(KrAPICopyToBuffer(text, wide, 3));
    CHECK(std::wstring(wide) == L"a\u00e4");
    CHECK_FALSE(KrAPICopyToBuffer(text, static_cast<char*>(nullptr), 4));
    CHECK_FALSE(KrAPICopyToBuffer(text, wide, 0));
    QTextCodec::setCodecForLocale(locale);
}

namespace {
// Counts the shortcut overrides it is offered and the keys it receives.
struct KeyProbe : QWidget
{
    explicit KeyProbe(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride)
            ++overrides;
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return QWidget::event(event);
    }
    int overrides = 0;
    int presses = 0;
};

// Whether the application's filters take a shortcut override aimed at the
// widget (it is accepted then, and the widget never sees it).
bool krOverrideTaken(KeyProbe& probe)
{
    const int before = probe.overrides;
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    override.ignore();
    QApplication::sendEvent(&probe, &override);
    return override.isAccepted() && probe.overrides == before;
}
} // namespace

TEST_CASE("the modeless-dialog hook: keys aimed at a registered dialog are its own unless a menu is open")
{
    CKrModelessDialogHook* hook = KrWidgetModelessDialogHook();
    REQUIRE(hook->GetWindows().empty());
    QMainWindow main;
    int fired = 0;
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_A), &main);
    shortcut->setContext(Qt::ApplicationShortcut);
    QObject::connect(shortcut, &QShortcut::activated, [&fired] { ++fired; });
    QDialog first, second;
    auto* probe = new KeyProbe(&second);
    main.show();
    first.show();
    second.show();
    second.activateWindow();
    REQUIRE(QTest::qWaitForWindowActive(&second));
    probe->setFocus();

    // Unregistered: the application's shortcut takes the key.
    QTest::keyClick(probe, Qt::Key_A);
    CHECK(fired == 1);
    CHECK(probe->presses == 0);
    CHECK_FALSE(krOverrideTaken(*probe));

    // Registered (twice: one entry), beside another dialog: the key is the
    // dialog's.
    const auto firstId = std::uint64_t(first.winId()), secondId = std::uint64_t(second.winId());
    CHECK(hook->Install(secondId) == 0);
    CHECK(hook->Install(secondId) == 0);
    CHECK(hook->Install(firstId) == 0);
    CHECK(hook->IsInstalled());
    CHECK(hook->GetWindows() ==
          std::vector<std::uint64_t>({std::min(firstId, secondId), std::max(firstId, secondId)}));
    QTest::keyClick(probe, Qt::Key_A);
    CHECK(fired == 1);
    CHECK(probe->presses == 1);
    CHECK(krOverrideTaken(*probe));
    // Keys aimed elsewhere are not the dialog's.
    KeyProbe outside(&main);
    CHECK_FALSE(krOverrideTaken(outside));

    // With a menu open the keys are the menu's: the dialog is not offered
    // them.
    {
        QMenu menu;
        menu.addAction(QStringLiteral("item"));
        menu.popup(QPoint(0, 0));
        REQUIRE(QApplication::activePopupWidget() == &menu);
        CHECK_FALSE(krOverrideTaken(*probe));
        menu.close();
    }
    CHECK(krOverrideTaken(*probe));

    // Unregistering: an unknown window changes nothing; the last one takes
    // the filter with it.
    CHECK(hook->Remove(12345) == -5001);
    CHECK(hook->Remove(secondId) == 5100);
    CHECK(hook->IsInstalled());
    CHECK_FALSE(krOverrideTaken(*probe)); // only the other dialog is registered
    CHECK(hook->Remove(firstId) == 5100);
    CHECK_FALSE(hook->IsInstalled());
    CHECK(hook->Remove(firstId) == -5001);
    QTest::keyClick(probe, Qt::Key_A);
    CHECK(fired == 2);
}
