/*
 * Checks the product version, the default-files version and the progress dialog for application
 * data. Version texts go through the parser and back to text, so both directions are compared in
 * one row. The dialog cases start and end by clearing the registered manager, since
 * GetKrAppDataManager makes a new one on demand and state would otherwise carry over to other
 * cases.
 */
#include "KrAppDataManager.h"
#include "KrFilesTestEnvironment.h"
#include "KrServicesVersion.h"
#include "KrSystemServicesImpl.h"
#include <QPointer>
#include <QSplashScreen>

using namespace KrFilesTest;

TEST_CASE("product version: numbers and text")
{
    struct Row
    {
        const char* resource;
        bool valid;
        int major, minor, build, revision;
        const char* text;
    };
    // Rows that do not parse expect zeros from the parser, yet the built-in version as text,
    // because the formatter falls back on an invalid version.
    const Row rows[] = {
        {"2025.1.0.1234 beta", true, 25, 1, 0, 1234, "25.1.0.1234"},
        {"7.2.3.4", true, 7, 2, 3, 4, "7.2.3.4"},
        {"2025.1.0", false, 0, 0, 0, 0, "25.2.2.3403"},
        {"2025.1.x.4", false, 0, 0, 0, 0, "25.2.2.3403"},
        {"", false, 0, 0, 0, 0, "25.2.2.3403"},
    };
    for (const Row& r : rows) {
        CAPTURE(r.resource);
        const KrProductVersion v = KrParseProductVersion(QString::fromLatin1(r.resource));
        CHECK(v.valid == r.valid);
        CHECK(v.major == r.major);
        CHECK(v.minor == r.minor);
        CHECK(v.build == r.build);
        CHECK(v.revision == r.revision);
        CHECK(KrMakeProductVersionString(v) == QString::fromLatin1(r.text));
    }

}

TEST_CASE("the program's own version is the build's, valid in four parts")
{
    CKrSystemServicesImpl services(nullptr);
    // Starting from -1 shows up a number that was not filled in: it would not match the text
    // compared below.
    int major = -1, minor = -1, build = -1, revision = -1;
    REQUIRE(services.GetProductVersion(&major, &minor, &build, &revision));
    CHECK(services.GetProductVersion(nullptr, nullptr, nullptr, nullptr));
    CHECK(major > 0);
    CHECK(services.GetProductVersionString() ==
          QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(build).arg(revision));
    CHECK(GetKrVersionString() == services.GetProductVersionString());
}

TEST_CASE("default-files version")
{
    Environment env;
    CKrSystemServicesImpl services(nullptr);
    CHECK(services.GetDefaultFilesVersion().isEmpty()); // no file
    // The file now exists but lacks the version key, which must read the same as no file.
    writeFile(env.defaultFiles + QStringLiteral("/version.xml"), "<settings><group name=\"Other\"/></settings>");
    CHECK(services.GetDefaultFilesVersion().isEmpty()); // no key
    env.MakeDefaultFiles();
    CHECK(services.GetDefaultFilesVersion() == "25.2.0");
}

TEST_CASE("application-data progress")
{
    // Drops a manager left by an earlier case, so that the next call makes one with default
    // values.
    SetKrAppDataManager(nullptr);
    QSplashScreen splash;
    auto* first = dynamic_cast<CKrAppDataManagerDlg*>(GetKrAppDataManager());
    REQUIRE(first);
    CHECK(GetKrAppDataManager() == first);
    CHECK_FALSE(first->testAttribute(Qt::WA_QuitOnClose));
    first->SetSplashScreen(&splash);

    SUBCASE("nothing moves while not shown; Finish still ends the instance")
    {
        first->SetStepCount(29);
        first->Show();
        first->Step();
        CHECK(first->GetCurrentStep() == 1);
        CHECK_FALSE(first->isVisible());
        // The guarded pointer turns null when the dialog is deleted. It is checked right after
        // Finish with no event loop run, so the deletion must be immediate.
        QPointer<QDialog> watch(first);
        first->Finish();
        CHECK(watch.isNull());
    }
    SUBCASE("shown: the bar follows the steps up to 100")
    {
        first->SetStepCount(29);
        first->SetShown(true);
        first->Show();
        CHECK(first->isVisible());
        CHECK(first->GetProgressValue() == 0);
        first->Step();
        // One of 29 steps done is 100 / 29 = 3.4, expected as 3. The current step counts from 1,
        // so it is 2 by now.
        CHECK(first->GetProgressValue() == 3);
        CHECK(first->GetCurrentStep() == 2);
        // More steps than were announced must leave the bar at 100.
        for (int i = 0; i < 40; ++i)
            first->Step();
        CHECK(first->GetProgressValue() == 100);
        first->Finish();
    }
    // Runs after either subcase. Finish has ended the first dialog, so its pointer must not be
    // used here; the new manager must have the defaults and not the old splash screen.
    CKrAppDataManager* fresh = GetKrAppDataManager();
    CHECK(fresh->GetStepCount() == 1);
    CHECK(fresh->GetCurrentStep() == 1);
    CHECK_FALSE(fresh->IsShown());
    CHECK(fresh->GetSplashScreen() == nullptr);
    SetKrAppDataManager(nullptr);
}
