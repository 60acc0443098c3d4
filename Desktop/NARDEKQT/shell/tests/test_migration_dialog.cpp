// The migration dialog: its list, its choices and what it reports.
#include "KrMigrationDialog.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <doctest/doctest.h>

namespace KrMigrationDialogTests {

// The sources are listed oldest first, so a list that shows the newest first must have been put in
// order by the dialog.
std::vector<CKrMigrationSource> threeVersions()
{
    return {{CKrString(QStringLiteral("A")), CKrString(QStringLiteral("21.1.0"))},
            {CKrString(QStringLiteral("B")), CKrString(QStringLiteral("22.1.0"))},
            {CKrString(QStringLiteral("C")), CKrString(QStringLiteral("23.1.0"))}};
}

// Looks through all levels of the dialog for a widget of this type and object name. A missing one
// ends the test before a null pointer is used. The dialog keeps ownership, so the pointer is good
// only as long as the dialog lives.
template <class T>
T* child(const QWidget& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QLatin1String(name));
    REQUIRE(widget);
    return widget;
}

TEST_CASE("migration dialog: the newest version first and chosen")
{
    CKrDlgMigration dialog(threeVersions(), false);
    CHECK(dialog.windowTitle() == "Migration Assistance");
    const QComboBox* versions = child<QComboBox>(dialog, "comboBox");
    REQUIRE(versions->count() == 3);
    // An entry is the source's name followed by its version in brackets, and the same text comes
    // back as SourceLabel.
    CHECK(versions->itemText(0) == "C (23.1.0)");
    CHECK(versions->itemText(2) == "A (21.1.0)");
    // Nothing has been clicked yet, so these are the choices a user gets by accepting the dialog
    // as it opens.
    const CKrMigrationOptions options = dialog.GetOptions();
    CHECK(options.SourceVersion == "23.1.0");
    CHECK(options.SourceLabel == "C (23.1.0)");
    CHECK(options.AllProfiles);
    CHECK((options.UserInterface && options.Aliases && options.Fonts && options.LineStyles &&
           options.DrawingSupportFolders && options.PreferencesAndVariables && options.ToolPalettes));
    CHECK(dialog.GetHelpId() == 3078);
}

// The second constructor argument decides whether the two radio buttons can be used. The reported
// choice is to keep the settings in both cases until the user picks restore.
TEST_CASE("migration dialog: the keep choice shows what will happen")
{
    SUBCASE("not asked for: both greyed, keep shown selected and reported")
    {
        CKrDlgMigration dialog(threeVersions(), false);
        QRadioButton* keep = child<QRadioButton>(dialog, "rbKeepCurrentSettings");
        QRadioButton* restore = child<QRadioButton>(dialog, "rbRestoreDefaultSettings");
        CHECK_FALSE(keep->isEnabled());
        CHECK_FALSE(restore->isEnabled());
        CHECK(keep->isChecked());
        CHECK(dialog.GetOptions().KeepCurrentSettings);
    }
    SUBCASE("asked for: keep first, restore when chosen")
    {
        CKrDlgMigration dialog(threeVersions(), true);
        QRadioButton* keep = child<QRadioButton>(dialog, "rbKeepCurrentSettings");
        CHECK(keep->isEnabled());
        CHECK(keep->isChecked());
        CHECK(dialog.GetOptions().KeepCurrentSettings);
        // A click on a disabled button does nothing, so this works only because the dialog was
        // made with true. Choosing restore also clears keep.
        child<QRadioButton>(dialog, "rbRestoreDefaultSettings")->click();
        CHECK_FALSE(dialog.GetOptions().KeepCurrentSettings);
    }
}

// Greying a box does not clear it, so the options still report PrintStyles and PrintSettings as
// true while SystemFolders is false. Those two flags alone do not show that the system folders
// were chosen.
TEST_CASE("migration dialog: system folders grey the print boxes, which stay ticked")
{
    CKrDlgMigration dialog(threeVersions(), false);
    child<QCheckBox>(dialog, "cbSystemFolders")->click();
    CHECK_FALSE(child<QCheckBox>(dialog, "cbPrintStyles")->isEnabled());
    CHECK_FALSE(child<QCheckBox>(dialog, "cbPrintSettings")->isEnabled());
    CKrMigrationOptions options = dialog.GetOptions();
    CHECK_FALSE(options.SystemFolders);
    CHECK(options.PrintStyles);
    CHECK(options.PrintSettings);
    // The second click ticks the box again, which makes the print boxes usable.
    child<QCheckBox>(dialog, "cbSystemFolders")->click();
    CHECK(child<QCheckBox>(dialog, "cbPrintStyles")->isEnabled());
    child<QCheckBox>(dialog, "cbFonts")->click();
    child<QRadioButton>(dialog, "rbActiveProfile")->click();
    options = dialog.GetOptions();
    CHECK_FALSE(options.Fonts);
    CHECK_FALSE(options.AllProfiles);
}

TEST_CASE("migration dialog: help names the found file and the dialog's id")
{
    // The hooks are shared by the whole program. A copy is changed in one place only, so the other
    // hooks go on working, and the saved set is put back at the end.
    const KrMigrationHooks saved = KrGetMigrationHooks();
    KrMigrationHooks hooks = saved;
    QList<int> languages;
    // Only language 2 has a help file here. The dialog asks for 0 first, gets an empty path and
    // goes on to 2, which gives the list 0, 2 checked below.
    hooks.findHelpFile = [&languages](const QString& folder, int language) {
        languages << language;
        return language == 2 ? folder + QStringLiteral("/en/help.chm") : QString();
    };
    KrSetMigrationHooks(hooks);
    QString shown;
    int id = 0;
    // The viewer is static and holds references to locals of this test, so it must be cleared
    // before they go out of scope.
    CKrDlgMigration::SetHelpViewer([&](const QString& file, int helpId, QWidget*) {
        shown = file;
        id = helpId;
    });
    CKrDlgMigration dialog(threeVersions(), false);
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Help)->click();
    CHECK(languages == QList<int>{0, 2});
    // The folder handed to the hook ends in Help, and the hook adds the rest.
    CHECK(shown.endsWith(QStringLiteral("Help/en/help.chm")));
    CHECK(id == 3078);
    CKrDlgMigration::SetHelpViewer({});
    KrSetMigrationHooks(saved);
}

// The offer returns false, yet the options are filled with the dialog's first choices: the newest
// version and keep. A caller must therefore go by the return value and not by whether the options
// are filled.
TEST_CASE("migration dialog: without a screen the offer counts as cancelled")
{
    CKrMigrationOptions options;
    CHECK_FALSE(KrOfferMigration(threeVersions(), true, options));
    CHECK(options.SourceVersion == "23.1.0");
    CHECK(options.KeepCurrentSettings);
}

} // namespace KrMigrationDialogTests
