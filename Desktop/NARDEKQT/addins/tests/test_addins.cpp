#include "KrAddinsImpl.h"
#include <doctest/doctest.h>

TEST_CASE("every add-in entry is a new one, also for the same module")
{
    CKrApplicationsImpl apps;
    CKrAppInfo* a = apps.CreateAppInfo(CKrString("/opt/a.so"));
    CKrAppInfo* b = apps.CreateAppInfo(CKrString("/opt/a.so"));
    CHECK(a != b);
    REQUIRE(size_t(apps.GetAppInfoCount()) == 2);
    CHECK(apps.GetAppInfo(int(0)) == a);
    CHECK(apps.GetAppInfo(int(1)) == b);
}

TEST_CASE("no module loads without passing the load gate")
{
    CKrApplicationsImpl apps;
    CKrAppInfo* app = apps.CreateAppInfo(CKrString("libm.so.6"));
    app->SetLoadControls(CKrAppInfo::kOnStartup);

    // Without a gate nothing loads.
    CHECK_FALSE(apps.CanLoad(app->GetModulePath()));
    apps.LoadStartupApps();
    CHECK_FALSE(app->IsLoaded());

    QStringList asked;
    bool allow = false;
    apps.SetLoadGate([&](const CKrString& path) {
        asked << path;
        return allow;
    });
    CHECK_FALSE(apps.LoadApp(*app));
    CHECK(asked == QStringList{"libm.so.6"});
    CHECK_FALSE(app->IsLoaded());

    allow = true;
    CHECK(apps.LoadApp(*app));
    CHECK(app->IsLoaded());
    CHECK(apps.GetLoadedCount() == 1);
    apps.UnloadAll();
    CHECK_FALSE(app->IsLoaded());
}

TEST_CASE("start-up loads only the entries marked for start-up and not marked never")
{
    CKrApplicationsImpl apps;
    apps.SetLoadGate([](const CKrString&) { return true; });
    const std::pair<int, bool> rows[] = {
        {CKrAppInfo::kOnStartup, true},
        {CKrAppInfo::kOnStartup | CKrAppInfo::kOnCommand, true},
        {CKrAppInfo::kOnStartup | CKrAppInfo::kNoLoad, false},
        {CKrAppInfo::kOnCommand, false},
        {0, false},
    };
    for (const auto& row : rows)
        apps.CreateAppInfo(CKrString("libm.so.6"))->SetLoadControls(row.first);
    apps.LoadStartupApps();
    for (size_t i = 0; i < std::size(rows); ++i) {
        CAPTURE(rows[i].first);
        CHECK(apps.GetAppInfo(int(i))->IsLoaded() == rows[i].second);
    }
}
