/*
 * Checks when the user is asked about performance reports and what is stored as the answer. A
 * final answer is stored as 1 or 2, and a postponed one as 3- followed by the seconds of that
 * day's midnight, which holds for 14 days. The first test hands stored values and a fixed day
 * straight to the static rule. The others write an answer to an ini file in a temporary folder,
 * run the whole check on it, work the dialog if one opens and read the file again.
 */
#include "KrPerfSettings.h"
#include "KrShellTestSupport.h"
#include <QDateTime>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
// The seconds are those of midnight in local time, so the text for the same day differs between
// time zones and has to be worked out, not written as a constant.
QString remindText(const QDate& day)
{
    return QStringLiteral("3-%1").arg(QDateTime(day, QTime(0, 0)).toSecsSinceEpoch());
}

// The order of the members matters: file is built from dir, so dir must come first. A test case
// gets a fixture of its own and so starts with no stored answer.
struct ConsentStore
{
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("Moltrane.ini"));
    CQdPerfSettings check{QStringLiteral("Fenwald"), QStringLiteral("Moltrane"), QStringLiteral("PerfMon"),
                          QStringLiteral("UserChoice"), QStringLiteral("Version"), 14};
    // The check is pointed at the temporary file before a test can run it.
    ConsentStore() { check.SetSettingsFile(file); }

    void store(const QString& text)
    {
        // QSettings writes its values at the latest when it is destroyed, so the answer is in the
        // file once this function returns.
        QSettings s(file, QSettings::IniFormat);
        s.setValue(QStringLiteral("PerfMon/UserChoice"), text);
    }
    QString stored() const { return QSettings(file, QSettings::IniFormat).value(QStringLiteral("PerfMon/UserChoice")).toString(); }
    // Runs the check; the action gets the dialog when one opens.
    bool run(const std::function<void(CQdPerfSettingsDialog*)>& action)
    {
        bool asked = false;
        // WithModal tells whether a dialog was met, and CheckUserChoice whether it asked. The two
        // must agree. Tests that expect no dialog pass an empty action.
        const bool met = KrShellTest::WithModal<CQdPerfSettingsDialog>([&] { asked = check.CheckUserChoice(); }, action);
        CHECK(met == asked);
        return asked;
    }
};
} // namespace

TEST_CASE("stored answers: which ones ask again")
{
    // A fixed day keeps the rows independent of the clock.
    const QDate today(2026, 3, 20);
    // The whole text counts, not its first character: 12 is no answer although it begins with 1.
    // The limit of 14 days is exact, so an answer 13 days old still holds and one 14 days old asks
    // again.
    const std::pair<QVariant, bool> rows[] = {
        {QVariant(), true},
        {QString(), true},
        {QStringLiteral("  "), true},
        {QStringLiteral("1"), false},
        {QStringLiteral("2"), false},
        {QStringLiteral("12"), true},
        {QStringLiteral("3"), true},
        {QStringLiteral("3-abc"), true},
        {QStringLiteral("3-1-2"), true},
        {remindText(today.addDays(-13)), false},
        {remindText(today.addDays(-14)), true},
        {remindText(today.addDays(3)), false}, // clock set back: not asked
        {QStringLiteral("x"), true},
    };
    for (const auto& row : rows) {
        CAPTURE(row.first.toString());
        CHECK(CQdPerfSettings::NeedsToAsk(row.first, today, 14) == row.second);
    }
    CHECK(CQdPerfSettings::AnswerText(3, today) == remindText(today));
    CHECK(CQdPerfSettings::AnswerText(1, today) == "1");
}

TEST_CASE_FIXTURE(ConsentStore, "a final answer asks nothing")
{
    for (const char* text : {"1", "2"}) {
        store(QLatin1String(text));
        CHECK_FALSE(run({}));
        CHECK(stored() == QLatin1String(text));
    }
    // At 13 days old the reminder is one day short of the limit.
    store(remindText(QDate::currentDate().addDays(-13)));
    CHECK_FALSE(run({}));
}

TEST_CASE_FIXTURE(ConsentStore, "the dialog preselects nothing; remind later stores today's midnight")
{
    KR_REQUIRE_EVENT_LOOPS();
    // This is not a valid answer, so the dialog must open.
    store(QStringLiteral("12"));
    CHECK(run([](CQdPerfSettingsDialog* dialog) {
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("okButton"));
        auto* always = dialog->findChild<QRadioButton*>(QStringLiteral("alwaysradioButton"));
        auto* later = dialog->findChild<QRadioButton*>(QStringLiteral("remindLaterradioButton"));
        REQUIRE(ok);
        REQUIRE(always);
        REQUIRE(later);
        CHECK(always->text().contains(QStringLiteral("performance reports")));
        for (auto* radio : dialog->findChildren<QRadioButton*>())
            CHECK_FALSE(radio->isChecked());
        CHECK_FALSE(ok->isEnabled()); // OK alone records nothing
        // Choosing an answer is what enables OK; without it the click below would do nothing.
        later->click();
        CHECK(dialog->GetUserChoice() == CQdPerfSettingsDialog::kRemindLater);
        REQUIRE(ok->isEnabled());
        ok->click();
    }));
    CHECK(stored() == remindText(QDate::currentDate()));
}

TEST_CASE_FIXTURE(ConsentStore, "closing the window answers never; an old remind-later asks again")
{
    KR_REQUIRE_EVENT_LOOPS();
    // Exactly 14 days old, the first day on which the question comes back.
    store(remindText(QDate::currentDate().addDays(-14)));
    CHECK(run([](CQdPerfSettingsDialog* dialog) {
        // The choice is made but not confirmed with OK, so closing the window discards it and 2 is
        // stored.
        dialog->findChild<QRadioButton*>(QStringLiteral("alwaysradioButton"))->click();
        dialog->close();
    }));
    CHECK(stored() == "2");
}
