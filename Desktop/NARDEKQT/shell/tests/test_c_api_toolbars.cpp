// Toolbars, customization groups and the tool matrix of the running program
// through the C interface: a group loaded and unloaded, its toolbars listed,
// shown, hidden and docked in the main window, and the tool matrix's rows
// and dock.
#include "KrAPI.h"
#include "KrKernelFeatures.h"
#include "KrMainFrame.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrTestSupport.h"
#include "KrToolBars.h"
#include "KrUI.h"
#include "KrUIItems.h"
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <doctest/doctest.h>
#include <map>
#include <vector>

namespace krcapi_toolbar_tests {

// A group of three toolbars: one with a button, the macro toolbar by its
// id, and one that is never shown.
const char kToolBarGroup[] =
    "<?xml version='1.0' encoding='UTF-8'?><ui><group name='KRTBCASE' id='GKRTBCASE'><toolbars>"
    "<toolbar UID='KRTB_DRAW' name='Case Draw'>"
    "<toolbar UID='KRTB_B1' name='Extents' definition_ref='ID_ZOOM_EXTENTS'/></toolbar>"
    "<toolbar UID='ID_TbVSTA' name='Case Macros'>"
    "<toolbar UID='KRTB_B2' name='Extents' definition_ref='ID_ZOOM_EXTENTS'/></toolbar>"
    "<toolbar UID='KRTB_SPARE' name='Case Spare'>"
    "<toolbar UID='KRTB_B3' name='Extents' definition_ref='ID_ZOOM_EXTENTS'/></toolbar>"
    "</toolbars></group></ui>";

void Settle()
{
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

QString WriteFile(const QTemporaryDir& dir, const char* name, const QByteArray& text)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile out(path);
    if (out.open(QIODevice::WriteOnly))
        out.write(text);
    return path;
}

CKrUIToolbarItem* ToolBarOf(CKrUIGroup* group, const char* uid)
{
    CKrUIToolbarItemCollection* toolBars = group ? group->GetToolbars() : nullptr;
    return toolBars ? toolBars->FindById(CKrString(uid)) : nullptr;
}

// The toolbars of every group that the main window shows now, to put the
// program back as it was.
std::map<CKrUIToolbarItem*, bool> ShownToolBars(CKrUI* ui, CKrToolBars* registry)
{
    std::map<CKrUIToolbarItem*, bool> shown;
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> groups(ui->GetGroups());
    for (; !groups->IsDone(); groups->Next()) {
        CKrUIToolbarItemCollection* toolBars = groups->Current()->GetToolbars();
        for (unsigned i = 0; i < toolBars->GetCount(); ++i)
            shown[toolBars->GetAt(i)] = registry->IsToolBarVisible(toolBars->GetAt(i));
    }
    return shown;
}

// The sub-lists (id, name, group) of a toolbar list.
std::vector<QStringList> Entries(const hvt_resbufW* list)
{
    std::vector<QStringList> entries;
    for (const hvt_resbufW* record = list; record; record = record->rbnext) {
        if (record->restype == 5016)
            entries.emplace_back();
        else if (record->restype == 5005 && !entries.empty())
            entries.back() << QString::fromWCharArray(record->resval.rstring);
    }
    return entries;
}

// The running program's UI with the case group loaded through the
// interface; the group goes again at the end.
struct LoadedGroup
{
    LoadedGroup()
    {
        services = GetKrSystemServices();
        ui = services ? services->GetUI() : nullptr;
        frame = services ? services->GetMainFrame() : nullptr;
        registry = frame ? frame->GetToolBars() : nullptr;
        matrix = frame ? frame->GetMatrixToolbar() : nullptr;
        api = services ? services->GetKrAPI(nullptr) : nullptr;
        REQUIRE(ui);
        REQUIRE(registry);
        REQUIRE(matrix);
        REQUIRE(api);
        before = ShownToolBars(ui, registry);
        file = WriteFile(dir, "krtbcase.xml", kToolBarGroup);
        loaded = api->LoadUIGroupW(file.toStdWString().c_str());
        group = ui->GetGroup(CKrString("KRTBCASE"));
        // The UI update that the load posted runs (it lays the main window
        // out again from the workspace).
        Settle();
    }
    ~LoadedGroup()
    {
        if (ui->GetGroup(CKrString("KRTBCASE")))
            api->UnloadUIGroupW(L"KRTBCASE");
        for (const auto& entry : ShownToolBars(ui, registry)) {
            const auto was = before.find(entry.first);
            if (was != before.end() && was->second != entry.second)
                registry->SetToolBarVisible(entry.first, was->second);
        }
        Settle();
    }
    CKrSystemServices* services = nullptr;
    CKrUI* ui = nullptr;
    CKrMainFrame* frame = nullptr;
    CKrToolBars* registry = nullptr;
    CKrMatrixToolbar* matrix = nullptr;
    CKrAPI2* api = nullptr;
    std::map<CKrUIToolbarItem*, bool> before;
    QTemporaryDir dir;
    QString file;
    int loaded = 0;
    CKrUIGroup* group = nullptr;
};

} // namespace krcapi_toolbar_tests

TEST_CASE("a customization group loaded through the C interface: its toolbars listed, shown by id or name, "
          "docked, hidden with all others, and unloaded by toolbar and group name" *
          KrProgramOnly("it loads a customization group into the running program's main window"))
{
    using namespace krcapi_toolbar_tests;
    LoadedGroup world;
    REQUIRE(world.loaded == 5100);
    REQUIRE(world.group);
    CKrUIToolbarItem* draw = ToolBarOf(world.group, "KRTB_DRAW");
    CKrUIToolbarItem* macros = ToolBarOf(world.group, "ID_TbVSTA");
    CKrUIToolbarItem* spare = ToolBarOf(world.group, "KRTB_SPARE");
    REQUIRE(draw);
    REQUIRE(macros);
    REQUIRE(spare);
    CKrAPI2& api = *world.api;
    CKrToolBars& registry = *world.registry;

    // Loaded: in the current workspace, hidden, and the interface saved
    // (the group's file now in the writer's own form).
    CKrUIToolbarItemCollection* references = world.ui->GetCurrentWorkspace()->GetToolbars();
    for (CKrUIToolbarItem* item : {draw, macros, spare}) {
        CHECK(references->Contains(item));
        CHECK_FALSE(registry.IsToolBarVisible(item));
    }
    {
        QFile saved(world.file);
        REQUIRE(saved.open(QIODevice::ReadOnly));
        CHECK(saved.readAll().contains("on_by_default"));
    }
    Settle();
    CHECK_FALSE(registry.IsToolBarVisible(draw));

    // Listed with its group; the caller's list must start empty.
    hvt_resbufW* list = nullptr;
    CHECK(api.ListToolBarsW(&list) == 5100);
    const std::vector<QStringList> entries = Entries(list);
    CHECK(std::count(entries.begin(), entries.end(), QStringList({"KRTB_DRAW", "Case Draw", "KRTBCASE"})) == 1);
    CHECK(api.ListToolBarsW(&list) == -5001);
    api.ReleaseResBufChainW(list);
    char exists = 0;
    CHECK(api.ToolBarExistsW(L"case spare", &exists) == 5100);
    CHECK(exists == 1);
    CHECK(api.ToolBarExistsW(L"no such toolbar", &exists) == 5100);
    CHECK(exists == 0);

    // A toolbar never shown has no place: -1, and the answer is still 5100.
    int position = 0;
    CHECK(api.GetToolBarDockPositionW(L"Case Spare", &position) == 5100);
    CHECK(position == -1);
    CHECK(api.GetToolBarDockPositionW(L"no such toolbar", &position) == -5001);

    // Shown by its id in lower case, docked left and bottom, hidden by name.
    CHECK(api.ShowToolBarW(L"krtb_draw") == 5100);
    CHECK(registry.IsToolBarVisible(draw));
    CHECK(api.DockToolBarW(L"Case Draw", 1) == 5100);
    CHECK(api.GetToolBarDockPositionW(L"case draw", &position) == 5100);
    CHECK(position == 1);
    CHECK(api.DockToolBarA("CASE DRAW", 4) == 5100);
    CHECK(api.GetToolBarDockPositionW(L"Case Draw", &position) == 5100);
    CHECK(position == 4);
    CHECK(api.DockToolBarAtW(L"Case Draw", 0, 40, 40, 0, 0) == 5100);
    CHECK(api.GetToolBarDockPositionW(L"Case Draw", &position) == 5100);
    CHECK(position == 0);
    CHECK(api.DockToolBarW(L"Case Draw", 3) == 5100);
    CHECK(api.GetToolBarDockPositionW(L"Case Draw", &position) == 5100);
    CHECK(position == 3);
    CHECK(api.HideToolBarA("Case Draw") == 5100);
    CHECK_FALSE(registry.IsToolBarVisible(draw));
    CHECK(api.ShowToolBarW(L"no such toolbar") == -5001);

    // All toolbars shown: the macro toolbar stays hidden without the macro
    // environment; then all hidden.
    REQUIRE_FALSE((KrResourcesApiVsta() && world.services->InvokeHostCallback()));
    CHECK(api.ShowToolBarW(L"Case Macros") == 5100);
    CHECK(api.ShowToolBarW(L"Case Draw") == 5100);
    CHECK(registry.IsToolBarVisible(macros));
    CHECK(api.SetAllToolBarsVisibleW(1) == 5100);
    CHECK(registry.IsToolBarVisible(draw));
    CHECK_FALSE(registry.IsToolBarVisible(macros));
    CHECK(api.SetAllToolBarsVisibleW(0) == 5100);
    CHECK_FALSE(registry.IsToolBarVisible(draw));

    // Unloading a toolbar's name takes the toolbar; the group stays for the
    // others. Unloading the group's name takes the group.
    CHECK(api.UnloadUIGroupW(L"case spare") == 5100);
    CHECK(world.ui->GetGroup(CKrString("KRTBCASE")) == world.group);
    CHECK(api.ToolBarExistsW(L"Case Spare", &exists) == 5100);
    CHECK(exists == 0);
    CHECK(api.UnloadUIGroupA("krtbcase") == 5100);
    CHECK_FALSE(world.ui->GetGroup(CKrString("KRTBCASE")));
    CHECK(api.ToolBarExistsW(L"Case Draw", &exists) == 5100);
    CHECK(exists == 0);
    CHECK(api.UnloadUIGroupW(L"krtbcase") == -5001);

    char text[8] = "x";
    CHECK(api.GetUnavailableTextA(text, 8) == -5001);
    CHECK(text[0] == '\0');
}

TEST_CASE("unloading a group's only toolbar takes the emptied group, never another empty group" *
          KrProgramOnly("it loads customization groups into the running program"))
{
    using namespace krcapi_toolbar_tests;
    CKrSystemServices* services = GetKrSystemServices();
    CKrUI* ui = services ? services->GetUI() : nullptr;
    CKrAPI2* api = services ? services->GetKrAPI(nullptr) : nullptr;
    REQUIRE(ui);
    REQUIRE(api);
    QTemporaryDir dir;
    // An empty group first in the manager's order, then a group of one
    // toolbar.
    const QString empty =
        WriteFile(dir, "kraempty.xml", "<?xml version='1.0' encoding='UTF-8'?><ui><group name='KRAEMPTY' id='GKRAEMPTY'>"
                                       "</group></ui>");
    const QString single = WriteFile(
        dir, "krbsingle.xml",
        "<?xml version='1.0' encoding='UTF-8'?><ui><group name='KRBSINGLE' id='GKRBSINGLE'><toolbars>"
        "<toolbar UID='KRTB_ONLY' name='Only'><toolbar UID='KRTB_B4' name='Extents' "
        "definition_ref='ID_ZOOM_EXTENTS'/></toolbar></toolbars></group></ui>");
    REQUIRE(api->LoadUIGroupW(empty.toStdWString().c_str()) == 5100);
    REQUIRE(api->LoadUIGroupA(single.toLocal8Bit().constData()) == 5100);
    CHECK(api->UnloadUIGroupW(L"KRTB_ONLY") == 5100);
    CHECK_FALSE(ui->GetGroup(CKrString("KRBSINGLE")));
    CHECK(ui->GetGroup(CKrString("KRAEMPTY")));
    CHECK(api->UnloadUIGroupW(L"KRAEMPTY") == 5100);
    CHECK_FALSE(ui->GetGroup(CKrString("KRAEMPTY")));
    CHECK(api->LoadUIGroupW(dir.filePath(QStringLiteral("missing.xml")).toStdWString().c_str()) == -5001);
    Settle();
}

TEST_CASE("the tool matrix through the C interface: a toolbar put in, expanded, collapsed and closed; the "
          "matrix's dock hidden and placed" *
          KrProgramOnly("it changes the running program's tool matrix"))
{
    using namespace krcapi_toolbar_tests;
    LoadedGroup world;
    REQUIRE(world.loaded == 5100);
    CKrUIToolbarItem* draw = ToolBarOf(world.group, "KRTB_DRAW");
    REQUIRE(draw);
    CKrAPI2& api = *world.api;
    CKrMatrixToolbar& matrix = *world.matrix;
    int before = -9;
    REQUIRE(api.GetToolMatrixDockPositionW(&before) == 5100);

    // The matrix shown on the right, then hidden, then shown on the left.
    int position = -9;
    CHECK(api.SetToolMatrixDockPositionW(2) == 5100);
    Settle();
    CHECK(matrix.IsShown());
    CHECK(api.GetToolMatrixDockPositionW(&position) == 5100);
    CHECK(position == 2);
    CHECK(api.SetToolMatrixDockPositionW(-1) == 5100);
    Settle();
    CHECK_FALSE(matrix.IsShown());
    CHECK(api.GetToolMatrixDockPositionA(&position) == 5100);
    CHECK(position == -1);
    CHECK(api.SetToolMatrixDockPositionW(1) == 5100);
    Settle();
    CHECK(api.GetToolMatrixDockPositionW(&position) == 5100);
    CHECK(position == 1);

    // A toolbar put into the matrix is listed there and reports position 5.
    CHECK(api.AddToolBarToMatrixW(L"case draw", 0) == 5100);
    Settle();
    CHECK(draw->IsInToolMatrix());
    CHECK(matrix.IndexOfToolBar(CKrString("KRTB_DRAW")) == 0);
    hvt_resbufW* list = nullptr;
    CHECK(api.ListMatrixToolBarsW(&list) == 5100);
    const std::vector<QStringList> entries = Entries(list);
    CHECK(std::count(entries.begin(), entries.end(), QStringList({"KRTB_DRAW", "Case Draw", "KRTBCASE"})) == 1);
    CHECK(std::count_if(entries.begin(), entries.end(),
                        [](const QStringList& e) { return e.value(0) == QLatin1String("KRTB_SPARE"); }) == 0);
    api.ReleaseResBufChainW(list);
    CHECK(api.GetToolBarDockPositionW(L"Case Draw", &position) == 5100);
    CHECK(position == 5);

    // Expanded and collapsed through its row (the large view).
    if (!matrix.IsSmallView()) {
        int expanded = -9;
        CHECK(api.SetMatrixToolBarExpandedW(L"Case Draw", 1) == 5100);
        CHECK(api.GetMatrixToolBarExpandedW(L"Case Draw", &expanded) == 5100);
        CHECK(expanded == 1);
        CHECK(api.SetMatrixToolBarExpandedW(L"Case Draw", 0) == 5100);
        CHECK(api.GetMatrixToolBarExpandedA("case draw", &expanded) == 5100);
        CHECK(expanded == 0);
        CHECK(draw->IsExpanded() == false);
    }
    int expanded = -9;
    CHECK(api.GetMatrixToolBarExpandedW(L"Case Spare", &expanded) == 5100);
    CHECK(expanded == -1);

    // Closed: hidden and out of the matrix.
    CHECK(api.CloseToolBarW(L"KRTB_DRAW") == 5100);
    CHECK(matrix.IndexOfToolBar(CKrString("KRTB_DRAW")) < 0);
    CHECK(api.GetToolBarDockPositionW(L"Case Draw", &position) == 5100);
    CHECK(position == -1);
    CHECK(api.CloseToolBarW(L"no such toolbar") == -5001);

    CHECK(api.SetToolMatrixDockPositionW(before < 0 ? -1 : before) == 5100);
}
