// The API helper: group files saved with their backup, the colour dialog's
// answer, tasks for the GUI thread and the workspaces by index; the
// compatibility UI module's loader.
#include "KrAPIHelperImpl.h"
#include "KrColorPickerAccess.h"
#include "KrCustomEvent.h"
#include "KrMFCUIImpl.h"
#include "KrMainWindowEventsWorld.h"
#include "KrAPI.h"
#include "KrDocumentManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrTestSupport.h"
#include "KrQtColorPicker.h"
#include "KrUIGroupImpl.h"
#include "KrUtils.h"
#include "OdGi.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>
#include <doctest/doctest.h>

using namespace KrMainWindowEventsWorld;

namespace {
QByteArray apiTestRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void apiTestWrite(const QString& path, const QByteArray& data)
{
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}
} // namespace

TEST_CASE("SaveGroupFile keeps the replaced file as its own backup; a failed write leaves the file as it was")
{
    QTemporaryDir dir;
    const QString main = QDir(dir.path()).filePath("ui.main.xml");
    const QString extra = QDir(dir.path()).filePath("ui.extra.xml");
    apiTestWrite(main, "old main");
    apiTestWrite(extra, "old extra");
    CKrAPIHelperImpl helper;
    CKrUIGroupImpl group(CKrString("MAIN"), CKrString(main));

    REQUIRE(helper.SaveGroupFile(&group, true, CKrString(main)));
    const QByteArray first = apiTestRead(main);
    CHECK(first.contains("<ui"));
    CHECK(apiTestRead(main + ".bak") == "old main");
    // A second save replaces that backup; ui.extra.xml beside it is left.
    CHECK(helper.SaveGroupFile(&group, true, CKrString()));
    CHECK(apiTestRead(main + ".bak") == first);
    CHECK(apiTestRead(extra) == "old extra");
    CHECK_FALSE(QFileInfo::exists(extra + ".bak"));
    CHECK_FALSE(QFileInfo::exists(main + ".$$$"));
    // Without backup none is made.
    CHECK(helper.SaveGroupFile(&group, false, CKrString(extra)));
    CHECK_FALSE(QFileInfo::exists(extra + ".bak"));

    // A write that fails (the writer's temporary file cannot be made)
    // leaves the file byte for byte, the backup as it was, and no copy; a
    // stale copy from before is no obstacle.
    apiTestWrite(main, "kept");
    apiTestWrite(main + ".$$$", "stale");
    const QByteArray backupBefore = apiTestRead(main + ".bak");
    const QString blocker = QDir(dir.path()).filePath("ui.main.bak2");
    REQUIRE(QDir().mkpath(blocker + "/inside"));
    CHECK_FALSE(helper.SaveGroupFile(&group, true, CKrString(main)));
    CHECK(apiTestRead(main) == "kept");
    CHECK(apiTestRead(main + ".bak") == backupBefore);
    CHECK_FALSE(QFileInfo::exists(main + ".$$$"));
    REQUIRE(QDir(blocker).removeRecursively());
    CHECK(helper.SaveGroupFile(&group, true, CKrString(main)));
    CHECK(apiTestRead(main + ".bak") == "kept");
    CHECK_FALSE(QFileInfo::exists(main + ".$$$"));
    CHECK_FALSE(helper.SaveGroupFile(nullptr, true, CKrString(main)));
}

TEST_CASE("PickColor reads the dialog's answer with the one colour-text reader" * kRunnerOnly)
{
    Scope world;
    CKrAPIHelperImpl helper;
    CKrColorPickerAccess* before = CKrColorPickerAccess::Get();
    CKrQtColorPicker::RegisterAccess();

    struct Case
    {
        const char* answer;
        int result;
        OdCmEntityColor expected;
    };
    const OdCmEntityColor start(1, 2, 3);
    const Case cases[] = {
        {"bylayer", 1, OdCmEntityColor::byMethod(OdCmEntityColor::kByLayer)},
        {"12", 1, OdCmEntityColor::byACI(12)},
        {"255,128,0", 1, OdCmEntityColor(255, 128, 0)},
        {"10,20", 0, start},
        {"300,0,0", 0, start},
        {"999", 0, start},
    };
    for (const Case& c : cases) {
        CAPTURE(c.answer);
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* picker = qobject_cast<CKrQtColorPicker*>(QApplication::activeModalWidget());
            REQUIRE(picker);
            shown = picker->GetColorEdit()->text();
            picker->GetColorEdit()->setText(QString::fromLatin1(c.answer));
            picker->accept();
        });
        OdCmEntityColor color = start;
        CHECK(helper.PickColor(color, false) == c.result);
        CHECK(shown == QStringLiteral("1,2,3")); // the dialog starts at the colour
        CHECK(color == c.expected);
        CHECK(color.colorMethod() == c.expected.colorMethod());
    }
    CHECK(OdCmEntityColor::byMethod(OdCmEntityColor::kByLayer).colorMethod() == 0xC0);

    // Cancelled: the dialog's result, the colour unchanged.
    QTimer::singleShot(0, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            static_cast<QDialog*>(modal)->reject();
    });
    OdCmEntityColor color = start;
    CHECK(helper.PickColor(color, true) == 0);
    CHECK(color == start);
    CKrColorPickerAccess::Register(before);
}

namespace {
class ApiTestTask : public CKrCallable
{
public:
    ApiTestTask(std::atomic<int>& runs, std::atomic<bool>& onGui, std::atomic<int>& deleted)
        : m_runs(runs), m_onGui(onGui), m_deleted(deleted)
    {
    }
    ~ApiTestTask() override { ++m_deleted; }
    void run() override
    {
        ++m_runs;
        m_onGui = QThread::currentThread() == qApp->thread();
    }

private:
    std::atomic<int>& m_runs;
    std::atomic<bool>& m_onGui;
    std::atomic<int>& m_deleted;
};
} // namespace

TEST_CASE("RunInMainThread: at once on the GUI thread, later from a worker, also without a main frame")
{
    CKrAPIHelperImpl helper;
    std::atomic<int> runs{0};
    std::atomic<bool> onGui{false};
    std::atomic<int> deleted{0};
    CHECK(helper.IsMainThread());
    helper.RunInMainThread(new ApiTestTask(runs, onGui, deleted));
    CHECK(runs == 1);
    CHECK(deleted == 1);

    bool workerSawMain = true;
    std::thread worker([&] {
        workerSawMain = helper.IsMainThread();
        helper.RunInMainThread(new ApiTestTask(runs, onGui, deleted));
    });
    worker.join();
    CHECK_FALSE(workerSawMain);
    CHECK(runs == 1); // not yet: the worker returned at once
    onGui = false;
    QCoreApplication::processEvents();
    CHECK(runs == 2);
    CHECK(onGui);
    CHECK(deleted == 2);
}

TEST_CASE("workspaces by index and the current ribbon tab with the ribbon off" * kRunnerOnly)
{
    Scope world;
    CKrAPIHelperImpl helper;
    // No UI manager: nothing to count or hand out.
    CHECK(helper.GetWorkspaceCount() == 0);
    CHECK(helper.GetWorkspaceAt(0) == nullptr);
    CHECK(helper.GetWorkspaceAt(helper.GetWorkspaceCount()) == nullptr);
    CHECK(helper.GetCurrentRibbonTab() == nullptr);
}

namespace {
// A program folder of its own for the loader.
struct MfcuiTestFolder
{
    QTemporaryDir program;
    QTemporaryDir elsewhere;
    CKrString previous = CKrUtils::applicationDirPath();
    QString previousCurrent = QDir::currentPath();
    MfcuiTestFolder() { CKrUtils::SetApplicationDirPath(CKrString(program.path())); }
    ~MfcuiTestFolder()
    {
        QDir::setCurrent(previousCurrent);
        CKrUtils::SetApplicationDirPath(previous);
    }
};
} // namespace

TEST_CASE("the compatibility UI module loads from the program folder only" * kRunnerOnly)
{
    MfcuiTestFolder folder;
    // Only in the current folder (or along LD_LIBRARY_PATH, where the
    // loader's search would look): never loaded.
    REQUIRE(QFile::copy(QStringLiteral(KR_TEST_MFCUI_MODULE), QDir(folder.elsewhere.path()).filePath("KRMFCUI.so")));
    QDir::setCurrent(folder.elsewhere.path());
    {
        CKrMFCUIImpl loader;
        CHECK(loader.SetResourceModule(&folder) == nullptr); // before Load
        CHECK_FALSE(loader.Load());
        CHECK(loader.GetApp() == nullptr);
        CHECK(loader.Initialize() == nullptr);
        CHECK(loader.Uninitialize() == nullptr);
    }

    // In the program folder: found while the current folder is elsewhere,
    // and the calls reach the module's application object.
    REQUIRE(QFile::copy(QStringLiteral(KR_TEST_MFCUI_MODULE), QDir(folder.program.path()).filePath("KRMFCUI.so")));
    CKrMFCUIImpl loader;
    REQUIRE(loader.Load());
    CHECK(loader.IsLoaded());
    REQUIRE(loader.GetApp());
    const void* initialized = loader.Initialize();
    REQUIRE(initialized);
    CHECK(*static_cast<const int*>(initialized) == 1);
    CHECK(*static_cast<const int*>(loader.Uninitialize()) == 2);
    CHECK(loader.SetResourceModule(&folder) == &folder);
    loader.Unload();
    CHECK_FALSE(loader.IsLoaded());
    CHECK(loader.SetResourceModule(&folder) == nullptr); // after Unload
    CHECK(loader.Initialize() == nullptr);
}

TEST_CASE("the document manager's resource modules reach the compatibility UI module that the program's start "
          "handed to the services: each push, and each pop that leaves one, gives it the module on top" *
          KrProgramOnly("it uses the loader that the running program's start made"))
{
    CKrSystemServices* services = GetKrSystemServices();
    REQUIRE(services);
    CKrMFCUI* loader = services->GetMFCUI();
    REQUIRE(loader);
    CKrAPI2* api = KRAPI();
    REQUIRE(api);
    int first = 0, second = 0;
    // Not loaded (no module beside the program): the pushes reach nothing.
    REQUIRE_FALSE(loader->IsLoaded());
    CHECK(api->PushResourceModule(&first) == 5100);
    api->PopResourceModule();

    // The module in the program's folder, loaded as the start loads it.
    MfcuiTestFolder folder;
    REQUIRE(QFile::copy(QStringLiteral(KR_TEST_MFCUI_MODULE), QDir(folder.program.path()).filePath("KRMFCUI.so")));
    REQUIRE(loader->Load());
    CKrMFCUIApp* app = loader->GetApp();
    REQUIRE(app);
    CHECK(api->PushResourceModule(&first) == 5100);
    CHECK(app->Operation1() == &first);
    CHECK(api->PushResourceModule(&second) == 5100);
    CHECK(app->Operation1() == &second);
    api->PopResourceModule();
    CHECK(app->Operation1() == &first);
    api->PopResourceModule();
    loader->Unload();
    CHECK(loader->GetApp() == nullptr);
}
