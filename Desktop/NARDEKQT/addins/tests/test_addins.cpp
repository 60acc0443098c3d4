#include "KrAddinsImpl.h"
#include <doctest/doctest.h>

TEST_CASE("every add-in entry is a new one, also for the same module")
{
    CKrApplicationsImpl apps;
    CKrAppInfoImpl* a = apps.CreateAppInfo(CKrString("/opt/a.so"));
    CKrAppInfoImpl* b = apps.CreateAppInfo(CKrString("/opt/a.so"));
    CHECK(a != b);
    REQUIRE(apps.GetAppInfos().size() == 2);
    CHECK(apps.GetAppInfos()[0].get() == a);
    CHECK(apps.GetAppInfos()[1].get() == b);
}

TEST_CASE("no module loads without passing the load gate")
{
    CKrApplicationsImpl apps;
    CKrAppInfoImpl* app = apps.CreateAppInfo(CKrString("libm.so.6"));
    app->SetLoadControls(CKrAppInfoImpl::kOnStartup);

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
        {CKrAppInfoImpl::kOnStartup, true},
        {CKrAppInfoImpl::kOnStartup | CKrAppInfoImpl::kOnCommand, true},
        {CKrAppInfoImpl::kOnStartup | CKrAppInfoImpl::kNoLoad, false},
        {CKrAppInfoImpl::kOnCommand, false},
        {0, false},
    };
    for (const auto& row : rows)
        apps.CreateAppInfo(CKrString("libm.so.6"))->SetLoadControls(row.first);
    apps.LoadStartupApps();
    for (size_t i = 0; i < std::size(rows); ++i) {
        CAPTURE(rows[i].first);
        CHECK(apps.GetAppInfos()[i]->IsLoaded() == rows[i].second);
    }
}
