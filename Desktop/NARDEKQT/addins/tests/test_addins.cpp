/*
 * Exercises the add-in list, its load gate and the loading of module libraries, using a library
 * the process already holds as the module, so no add-in has to be built for it. The first three
 * cases each make a list of their own, fill it through CreateAppInfo and look at what gets loaded
 * once the load controls and the gate are set. The last case leaves the list aside and calls
 * LoadModuleLibrary directly, with the program folder pointed at a temporary one.
 */
#include "KrAddinsImpl.h"
#include "KrAddinsModule.h"
#include "KrUtils.h"
#include "KrWinLibrary.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>
#include <dlfcn.h>
#include <doctest/doctest.h>

namespace {
// The absolute path of a library this process has loaded already (Qt's core).
CKrString loadedLibraryPath()
{
    // dladdr names the shared object that contains the given address, so the address of a Qt
    // function yields Qt's core library; it returns 0 when no object contains it.
    Dl_info info{};
    REQUIRE(::dladdr(reinterpret_cast<void*>(&qVersion), &info) != 0);
    REQUIRE(info.dli_fname);
    return CKrString(QFile::decodeName(info.dli_fname));
}
} // namespace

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
    const CKrString library = loadedLibraryPath();
    CKrAppInfo* app = apps.CreateAppInfo(library);
    app->SetLoadControls(CKrAppInfo::kOnStartup);

    // Without a gate nothing loads.
    CHECK_FALSE(apps.CanLoad(app->GetModulePath()));
    // The entry is marked for start-up, so the missing gate is what keeps it from loading here.
    apps.LoadStartupApps();
    CHECK_FALSE(app->IsLoaded());

    QStringList asked;
    bool allow = false;
    // The gate captures by reference: setting allow further down changes its answer without a
    // second SetLoadGate.
    apps.SetLoadGate([&](const CKrString& path) {
        asked << path;
        return allow;
    });
    CHECK_FALSE(apps.LoadApp(*app));
    CHECK(asked == QStringList{library});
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
    // The entries share one path and are made in row order, so entry i belongs to row i and
    // differs from the others by its load controls alone.
    for (const auto& row : rows)
        apps.CreateAppInfo(loadedLibraryPath())->SetLoadControls(row.first);
    apps.LoadStartupApps();
    for (size_t i = 0; i < std::size(rows); ++i) {
        CAPTURE(rows[i].first);
        CHECK(apps.GetAppInfo(int(i))->IsLoaded() == rows[i].second);
    }
}

TEST_CASE("a module library loads from an absolute path or the program folder, never through the library search")
{
    QTemporaryDir folder;
    const CKrString previous = CKrUtils::applicationDirPath();
    // This setting outlives the case's own objects, so the previous folder is put back at the end.
    CKrUtils::SetApplicationDirPath(CKrString(folder.path()));
    const CKrString library = loadedLibraryPath();
    REQUIRE(QFile::copy(library, folder.filePath(QStringLiteral("KrLocal.so"))));

    void* absolute = LoadModuleLibrary(library);
    CHECK(absolute != nullptr);
    void* local = LoadModuleLibrary(CKrString("KrLocal.so"));
    CHECK(local != nullptr);
    // Names the platform's search would find (the system folders, the working
    // folder), or that lead out of the program folder, load nothing.
    CHECK(LoadModuleLibrary(CKrString("libm.so.6")) == nullptr);
    CHECK(LoadModuleLibrary(CKrString("../KrLocal.so")) == nullptr);
    CHECK(LoadModuleLibrary(CKrString()) == nullptr);
    for (void* module : {absolute, local})
        if (module)
            KrWin::FreeLibrary(module);
    CKrUtils::SetApplicationDirPath(previous);
}
