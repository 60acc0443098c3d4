// The command buttons that the row makes for special definition ids: their
// enabled state by editing state, the contextual-tab commands, the tab
// close, the table tools and the macro buttons over an in-memory host.
#include "KrComboControls.h"
#include "KrRibbonCommandControls.h"
#include "KrRibbonControlTestSupport.h"
#include "KrRibbonBarImpl.h"
#include "KrRibbonRowImpl.h"
#include "KrTableEditor.h"
#include "KrVSTAHost.h"
#include "KrWinRegistry.h"
#include "OdDbTable.h"
#include "QtnRibbonBar.h"
#include <QApplication>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace KrRibbonCommandControlsTest {
using namespace KrRibbonControlTest;
using KrRibbonTest::CommandButton;
using KrRibbonTest::Definition;

// A control made by the row for a definition id; the id's letter case as
// given.
struct Made
{
    Definition definition;
    CommandButton item;
    std::unique_ptr<QWidget> widget;
    Made(CKrRibbonRowImpl& row, const char* id)
        : definition(QString::fromLatin1(id), QString::fromLatin1(id), QStringLiteral("^C^C_RUN")),
          item(QString::fromLatin1(id), &definition), widget(row.CreateCommandButton(&item))
    {
    }
    CKrUIControl* control() const { return dynamic_cast<CKrUIControl*>(widget.get()); }
    bool enabledNow() const
    {
        control()->UpdateInternal();
        return widget->isEnabled();
    }
};

struct Table : CKrTableEditorManager, CKrTableEditor, KrContentManager
{
    bool IsInTableEdit(CKrDocument*) const override { return true; }
    CKrTableEditor* GetActiveEditor() const override { return const_cast<Table*>(this); }
    KrContentManager* ContentManager() override { return this; }
    bool ProcessShortcuts(const QKeySequence&) override { return false; }
    OdDbObjectId GetTable() const override { return table; }
    KrCellRange GetEditingCells() const override { return cells; }
    bool CanInsertLeft(const KrCellRange& range) const override { return range.IsUnset(); }
    bool CanEditFormat(const KrCellRange&) const override { return true; }
    bool InvokeCellFormatDlg() override
    {
        ++formatDialogs;
        return true;
    }
    OdDbObjectId table;
    KrCellRange cells;
    int formatDialogs = 0;
};

// The program's ribbon bar in a main window, found through the builder;
// the registrations given back at the end.
struct BarScope
{
    std::unique_ptr<CKrRibbonUI> builder = CreateKrRibbonUI();
    CKrRibbonUI* previousBuilder = GetKrRibbonUI();
    CKrApplicationStub application;
    CKrApplication* previousApplication = GetKrApplication();
    Qtitan::RibbonMainWindow window;
    CKrRibbonBarImpl* bar = nullptr;
    BarScope()
    {
        SetKrRibbonUI(builder.get());
        SetKrApplication(&application);
        bar = static_cast<CKrRibbonBarImpl*>(builder->CreateRibbonBar(&window));
        window.setRibbonBar(bar);
        application.window = &window;
    }
    ~BarScope()
    {
        application.window = nullptr;
        SetKrApplication(previousApplication);
        SetKrRibbonUI(previousBuilder);
    }
    BarScope(const BarScope&) = delete;
    BarScope& operator=(const BarScope&) = delete;
};
} // namespace KrRibbonCommandControlsTest

using namespace KrRibbonCommandControlsTest;

TEST_CASE("command-button controls: the row makes them by id; their enabled state follows the editing state")
{
    ControlScope world(true);
    CKrRibbonRowImpl row;
    struct State
    {
        const char* refEdit;
        const char* blockEdit;
        int sdi;
        const char* id;
        bool enabled;
    };
    const State states[] = {
        // An in-place edit of block B1.
        {"B1", "", 0, "ID_EDITCOMPONENT", false},
        {"B1", "", 0, "ID_ADDELEMENTS", true},
        {"B1", "", 0, "id_removeelements", true},
        {"B1", "", 0, "ID_SAVECOMPONENT", true},
        {"B1", "", 0, "ID_CLOSECOMPONENT", true},
        {"B1", "", 0, "ID_CLOSEPATTERN", false},
        // A pattern edit: only the pattern's close.
        {"EditPattern", "", 0, "ID_EDITCOMPONENT", false},
        {"EditPattern", "", 0, "ID_ADDELEMENTS", false},
        {"EditPattern", "", 0, "ID_SAVECOMPONENT", false},
        {"EditPattern", "", 0, "ID_CLOSEPATTERN", true},
        // No edit at all; the block editor open.
        {"", "", 0, "ID_EDITCOMPONENT", true},
        {"", "", 0, "ID_CLOSECOMPONENT", false},
        {"", "BLK", 0, "ID_EDITCOMPONENT", false},
        {"B1", "BLK", 0, "ID_ADDELEMENTS", false},
        // Windows: only with several documents.
        {"", "", 1, "ID_WINDOWS_CASCADE", false},
        {"", "", 1, "ID_WINDOWS_TILE_HORZ", false},
        {"", "", 1, "ID_WINDOWS_TILE_VERT", false},
        {"", "", 0, "ID_WINDOWS_CASCADE", true},
    };
    for (const State& s : states) {
        CAPTURE(s.id);
        CAPTURE(s.refEdit);
        world.pinnedHost.Pin("REFEDITNAME", QString::fromLatin1(s.refEdit));
        world.pinnedHost.Pin("BEDITNAME", QString::fromLatin1(s.blockEdit));
        world.pinnedHost.Pin("SDI", s.sdi);
        Made made(row, s.id);
        REQUIRE(made.control());
        CHECK(made.enabledNow() == s.enabled);
    }

    // Made by id: the class, and whether it keeps disabled while a command runs.
    const struct
    {
        const char* id;
        const char* className;
        bool disabledOnCommand;
    } classes[] = {{"ID_EDITCOMPONENT", "CKrRibbonComponentControl", true},
                   {"ID_CUSTOMBLOCK_HIDE", "CKrRibbonComponentControl", false},
                   {"ID_CLOSEPATTERN", "CKrRibbonPatternControl", true},
                   {"ID_CLIPVIEWPORT", "CKrRibbonSheetControl", false},
                   {"ID_TABLECUSTOMLIST", "CKrRibbonTableCellsControl", false},
                   {"ID_DELETEMACRO", "CKrRibbonVSTAComponentControl", true},
                   {"ID_WINDOWS_TILE_VERT", "CKrRibbonWindowComponentControl", true},
                   {"ID_AUTODIMENSION", "CKrRibbonQdDimensionFeaturesControl", false},
                   {"ID_RIBBON_TAB_CLOSE", "CKrRibbonTabCloseControl", false}};
    for (const auto& c : classes) {
        CAPTURE(c.id);
        Made made(row, c.id);
        CHECK(QString::fromLatin1(made.widget->metaObject()->className()) == QLatin1String(c.className));
        REQUIRE(made.control());
        CHECK(made.control()->IsDisabledOnCommand() == c.disabledOnCommand);
    }

    // The block editor's custom-block tools keep their state outside the
    // block editor and are disabled in it without the utilities.
    world.pinnedHost.Pin("BEDITNAME", QString());
    Made hide(row, "ID_CUSTOMBLOCK_HIDE");
    hide.widget->setEnabled(true);
    CHECK(hide.enabledNow());
    world.pinnedHost.Pin("BEDITNAME", QStringLiteral("BLK"));
    CHECK_FALSE(hide.enabledNow());
}

TEST_CASE("command-button controls: the table tools follow the table editor's editing cells")
{
    ControlScope world(true);
    CKrRibbonRowImpl row;
    Made list(row, "ID_TABLECUSTOMLIST");
    Made single(row, "ID_MATCHCELLPROPERTIES");
    Made left(row, "ID_TABLECOLUMNINSLEFT");
    Made format(row, "ID_TABLECELLFORMAT");
    // No editor: every tool off, the format click does nothing.
    CHECK_FALSE(list.enabledNow());
    CHECK_FALSE(left.enabledNow());

    Table table;
    auto made = OdRxObjectImpl<OdDbTable>::createObject();
    made->setSize(3, 3);
    {
        OdDbObjectPtr model = world.scope.db()->getModelSpaceId().openObject(OdDb::kForWrite);
        table.table = OdDbBlockTableRecord::cast(model.get())->appendEntity(made.get());
    }
    SetKrTableEditorManager(&table);
    // Editing cells (-1, -1, -1, -1): not valid.
    CHECK_FALSE(list.enabledNow());
    CHECK_FALSE(single.enabledNow());
    // The editor's tests get the unset range.
    CHECK(left.enabledNow());
    table.cells = KrCellRange{1, 1, 1, 1};
    CHECK(list.enabledNow());
    CHECK(single.enabledNow());
    table.cells = KrCellRange{0, 0, 1, 1};
    CHECK_FALSE(single.enabledNow());

    // The format tool opens the editor's dialog and posts nothing.
    CHECK(format.enabledNow());
    static_cast<QAbstractButton*>(format.widget.get())->click();
    CHECK(table.formatDialogs == 1);
    CHECK(world.services.commands.empty());
    SetKrTableEditorManager(nullptr);
}

TEST_CASE("command-button controls: contextual-tab commands and the tab close")
{
    ControlScope world;
    CKrRibbonRowImpl row;

    // The contextual-tab control posts its fixed command, ignored by the
    // tracker; the id's letter case does not matter.
    const struct
    {
        const char* id;
        QStringList strings;
    } commands[] = {{"ID_XCLIP_delete", {"_CLIPREFERENCE", "_D"}},
                    {"ID_PDFCLIP_CONTEXTUAL_RIBBON", {"_CLIPPDF"}},
                    {"id_dgnlayer", {"_LAYERSDGN"}},
                    {"ID_NOT_IN_THE_TABLE", {}}};
    for (const auto& c : commands) {
        CAPTURE(c.id);
        Definition definition(QString::fromLatin1(c.id), QString::fromLatin1(c.id), QStringLiteral("^C^C_MACRO"));
        CommandButton item(QString::fromLatin1(c.id), &definition);
        world.services.commands.clear();
        CKrRibbonContextualTabCommandButtonControl control(nullptr, &item);
        control.click();
        if (c.strings.isEmpty()) {
            CHECK(world.services.commands.empty());
            continue;
        }
        REQUIRE(world.services.commands.size() == 1);
        const Posted& posted = world.services.commands.front();
        CHECK(posted.strings == c.strings);
        CHECK(posted.codes.back() == 5000);
        CHECK(posted.data.flag(6) == 1);
    }
    // Enabled with exactly one selected object.
    Definition clip(QStringLiteral("ID_XCLIP_DELETE"), QStringLiteral("Delete"), QString());
    CommandButton clipItem(QStringLiteral("ID_XCLIP_DELETE"), &clip);
    CKrRibbonContextualTabCommandButtonControl control(nullptr, &clipItem);
    control.UpdateInternal();
    CHECK_FALSE(control.isEnabled());
    world.document->selection->SetIdArray({world.scope.lines.front()});
    control.UpdateInternal();
    CHECK(control.isEnabled());

    // Tab close with no running command: the selection tabs go, the
    // selection is emptied.
    BarScope bars;
    world.scope.host.setRIBBONSTATE(1);
    CKrRibbonTab* home = bars.builder->CreateTab(CKrString("ID_Home"));
    bars.bar->AddTab(home);
    KrRibbonTest::Tab selectionTab(QStringLiteral("ID_TabLine"), QStringLiteral("Line"));
    KrRibbonTest::Panel panel(QStringLiteral("P_Edit"), QStringLiteral("Edit"));
    selectionTab.panels.Add(&panel);
    bars.bar->ShowContextualTab(&selectionTab, 1, false, false);
    REQUIRE(bars.bar->HasSelectionContextualTabs());
    world.document->selection->SetIdArray(world.scope.lines);
    world.services.commands.clear();

    Made close(row, "ID_RIBBON_TAB_CLOSE");
    auto* button = static_cast<QAbstractButton*>(close.widget.get());
    button->click();
    CHECK_FALSE(bars.bar->HasSelectionContextualTabs());
    CHECK(world.document->selection->GetCount() == 0);
    CHECK_FALSE(world.services.userBreak);
    CHECK(world.services.commands.empty());

    // With a running command: a break, and a space that ends it.
    world.document->context.running = true;
    bars.bar->ShowContextualTab(&selectionTab, 1, false, false);
    button->click();
    CHECK(world.services.userBreak);
    CHECK(bars.bar->HasSelectionContextualTabs());
    REQUIRE(world.services.commands.size() == 1);
    const Posted& posted = world.services.commands.front();
    CHECK(posted.strings == QStringList({" "}));
    CHECK(posted.codes == std::vector<int>({5005, 5000}));
    for (std::size_t byte : {0, 1, 2, 5})
        CHECK(posted.data.flag(byte) == 1);
    CHECK(posted.data.flag(4) == 0);
    bars.bar->HideContextualTabs(1);
}

TEST_CASE("command-button controls: the macro buttons over the installed macro host")
{
    ControlScope world(true);
    world.pinnedHost.Pin("VSTASTATE", 0);
    CKrRibbonRowImpl row;
    QWidget panel;
    CKrQtMacroComboBox combo(&panel, nullptr, false, false);
    combo.addItems({"a", "b", "c"});
    Made run(row, "ID_RUNMACRO");
    Made remove(row, "ID_DELETEMACRO");
    Made editor(row, "ID_LAUNCHEDITOR");
    remove.widget->setParent(&panel);
    const auto click = [](Made& made) { static_cast<QAbstractButton*>(made.widget.get())->click(); };

    // No host: the buttons are off and a click does nothing.
    CHECK_FALSE(run.enabledNow());
    click(run);
    CHECK(world.services.alerts.empty());

    CKrMemoryVSTAHost host;
    host.names = {"a", "b", "c"};
    KrSetVSTAHost(&host);
    CHECK(run.enabledNow());
    world.pinnedHost.Pin("VSTASTATE", 1);
    CHECK_FALSE(run.enabledNow());
    world.pinnedHost.Pin("VSTASTATE", 0);
    CHECK(run.enabledNow());

    // No current macro: the information box.
    click(run);
    REQUIRE(world.services.alerts.size() == 1);
    CHECK(world.services.alerts[0].text == QStringLiteral("No recorded Macro found."));
    CHECK(world.services.alerts[0].title == QStringLiteral("Macro Control"));
    CHECK(host.ran.empty());
    host.current = 2;
    click(run);
    CHECK(host.ran == std::vector<std::string>({"b"}));

    // Deleting macro 3 of 3: No keeps the macros and the selection, Yes
    // deletes it and selects the one before.
    host.current = 3;
    combo.setCurrentIndex(0);
    world.services.alerts.clear();
    world.services.answer = 7;
    click(remove);
    REQUIRE(world.services.alerts.size() == 1);
    CHECK(world.services.alerts[0].text == QStringLiteral("Are you sure that you want to remove macro \"c\"?"));
    CHECK(world.services.alerts[0].title == QStringLiteral("Delete Macro"));
    CHECK(host.names.size() == 3);
    CHECK(host.current == 3);
    CHECK(combo.currentIndex() == 0);
    world.services.answer = 6;
    click(remove);
    CHECK(host.names == std::vector<std::string>({"a", "b"}));
    CHECK(host.current == 2);
    CHECK(combo.currentIndex() == 2);

    // The editor button needs the "VisualStudio" group of the machine's
    // registry.
    QTemporaryDir dir;
    KrWin::SetRegistryFiles(dir.filePath(QStringLiteral("machine.ini")), dir.filePath(QStringLiteral("user.ini")));
    CHECK_FALSE(editor.enabledNow());
    REQUIRE(KrWin::RegistryKey(KrWin::RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\visualstudio"))
                .create());
    CHECK(editor.enabledNow());
    world.pinnedHost.Pin("VSTASTATE", 1);
    CHECK_FALSE(editor.enabledNow());
    KrWin::SetRegistryFiles(QString(), QString());

    KrSetVSTAHost(nullptr);
}
