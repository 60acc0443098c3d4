// The UI manager's mouse actions: the buttons of the groups by modifier
// set, and the double-click actions chosen by the selected object's kind.
#include "KrUIMouseTestWorld.h"
#include "KrDynamicInputTrackerStub.h"
#include "KrMainFrameStub.h"
#include "KrSelectionSet.h"
#include "KrTestSupport.h"
#include "KrUIMenuBuilder.h"
#include "KrUIFilesTestWorld.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHatch.h"
#include "OdDbHostAppServices.h"
#include <QPointer>
#include <QWidget>
#include <doctest/doctest.h>
#include <functional>
#include <vector>


// Drives the manager's mouse handling from outside: button presses, double clicks and right clicks
// go in, and the tests look at which definitions ran, which commands were posted or sent, and
// which menus came out. UIMouseWorld supplies the groups, the host variables, a selection and a
// context that records executed definitions. Each test first fills the groups, then sets variables
// and selection, and only then triggers the action. Because the records accumulate, they are
// cleared before a new action whose outcome is checked.
TEST_CASE("mouse buttons: the first group with the button in the modifier combination's set")
{
    UIMouseWorld world;
    CKrUIGroup* a = world.group("A");
    CKrUIGroup* b = world.group("B");
    world.button(b, CKrUIGroup::kButtonsMouse, 3, "B_MIDDLE");
    world.button(a, CKrUIGroup::kButtonsMouseShift, 2, "A_SHIFT_RIGHT");
    // Both groups now have button 2 in the Shift set, so the result depends on which group is
    // asked first.
    world.button(b, CKrUIGroup::kButtonsMouseShift, 2, "B_SHIFT_RIGHT");
    world.button(a, CKrUIGroup::kButtonsMouseCtrlShift, 3, "A_CTRLSHIFT_MIDDLE");
    world.host.setSHORTCUTMENU(11);
    struct Case
    {
        // The modifiers are bits: 1 is Shift, 2 is Ctrl and 3 is both. A value such as 7 lies
        // outside these combinations and must be ignored.
        int button, modifiers;
        QStringList ran;
    } cases[] = {
        {3, 0, {"B_MIDDLE"}},           // only B has it
        {2, 0, {}},                     // only in the Shift set: nothing
        {2, 1, {"A_SHIFT_RIGHT"}},      // A sorts first
        {3, 3, {"A_CTRLSHIFT_MIDDLE"}}, // Ctrl and Shift
        {3, 2, {}},                     // no Ctrl set
        {2, 7, {}},                     // no such combination
    };
    for (const Case& c : cases) {
        CAPTURE(c.button);
        CAPTURE(c.modifiers);
        world.context.executed.clear();
        world.ui->DoMouseButton(c.button, c.modifiers);
        CHECK(world.context.executed == c.ran);
    }
}

TEST_CASE("double click: DBLCLKEDIT, the selection and the object's kind choose the action")
{
    UIMouseWorld world;
    CKrUIGroup* a = world.group("A");
    CKrUIGroup* b = world.group("B");
    world.action(a, "ATTBLOCKREF", "A_ATTBLOCKREF");
    world.action(b, "TEXT", "B_TEXT");
    world.action(b, "LINE", "B_LINE");

    // The selected block reference has to be looked up as "ATTBLOCKREF", the only name under which
    // group A has an action.
    world.select({world.reference});
    CHECK(world.ui->RunDoubleClickAction(QPoint(), false));
    CHECK(world.context.executed == QStringList({"A_ATTBLOCKREF"}));

    // With Ctrl the attribute editor is posted instead.
    world.context.executed.clear();
    world.services.posted.clear();
    // The second argument stands for Ctrl. The call still reports the click as handled, although
    // no definition runs.
    CHECK(world.ui->RunDoubleClickAction(QPoint(), true));
    CHECK(world.context.executed.isEmpty());
    REQUIRE(world.services.posted.size() == 1);
    CHECK(world.services.posted[0].chain.contains(QStringLiteral("_EDITIPBLOCKATTRIBUTE")));

    // An attribute on its own: no group names "ATTRIB"; its parent class's
    // action runs after every group was asked.
    world.context.executed.clear();
    // A has no "ATTRIB" and neither has B, so the search starts over with the parent's name
    // "TEXT", which B has.
    world.select({world.attribute});
    CHECK(world.ui->RunDoubleClickAction(QPoint(), false));
    CHECK(world.context.executed == QStringList({"B_TEXT"}));

    // Off, two objects, a command running: nothing runs.
    world.context.executed.clear();
    // Each condition is tried alone and then put back, so each refusal has a single cause. The
    // line has an action in B, and the last call, with all conditions restored, runs it; that
    // shows the refusals were not due to a missing action.
    world.host.setDBLCLKEDIT(0);
    world.select({world.line});
    CHECK_FALSE(world.ui->RunDoubleClickAction(QPoint(), false));
    world.host.setDBLCLKEDIT(1);
    world.select({world.line, world.attribute});
    CHECK_FALSE(world.ui->RunDoubleClickAction(QPoint(), false));
    world.select({world.line});
    world.document->commandActive = true;
    CHECK_FALSE(world.ui->RunDoubleClickAction(QPoint(), false));
    world.document->commandActive = false;
    CHECK(world.context.executed.isEmpty());
    CHECK(world.ui->RunDoubleClickAction(QPoint(), false));
    CHECK(world.context.executed == QStringList({"B_LINE"}));
}


TEST_CASE("context menus: the groups' menus merge in name order; object menus by name or pattern")
{
    UIMouseWorld world;
    // B is created before A, so the order A1, A2, B1 expected below can come only from sorting by
    // name.
    CKrUIGroup* b = world.group("B");
    CKrUIGroup* a = world.group("A");
    uiMouseContextMenu(*world.ui, b, CKrUIMenuItem::kContextSelection, "", {"B1"});
    uiMouseContextMenu(*world.ui, a, CKrUIMenuItem::kContextSelection, "", {"A1", "A2"});
    uiMouseContextMenu(*world.ui, a, CKrUIMenuItem::kContextObject, "line", {"OnlyLine"});
    // The anchors make the pattern match the whole name, so "LIN" matches neither this menu nor
    // the plain name "line" above.
    uiMouseContextMenu(*world.ui, b, CKrUIMenuItem::kContextObject, "^(LINE|ARC)$", {"Curves"});

    // The caller owns the built menu and must give it back through the manager's DeleteMenuItem,
    // which the custom deleter does even if a check throws.
    std::unique_ptr<CKrUIMenuItem, std::function<void(CKrUIMenuItem*)>> edit(
        world.ui->CreateContextMenu(CKrUIMenuItem::kContextSelection, CKrString(), CKrString()),
        [&world](CKrUIMenuItem* item) { world.ui->DeleteMenuItem(item); });
    CHECK(uiMouseEntries(edit.get()) == QStringList({"A1", "A2", "B1"}));
    // Copies: the groups' own items are never handed out.
    CHECK(edit->GetItems()->GetAt(0) != a->GetContextMenus()->GetAt(0)->GetItems()->GetAt(0));

    struct Case
    {
        const char* name;
        // Entries of all matching menus in group order: for "LINE", A's menu comes first and B's
        // follows.
        QStringList entries;
    } cases[] = {
        {"LINE", {"OnlyLine", "Curves"}}, // its own name (any case) and the pattern
        {"ARC", {"Curves"}},
        {"LIN", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        CKrUIMenuItem* object = world.ui->CreateContextMenu(CKrUIMenuItem::kContextObject, CKrString(c.name), CKrString());
        // The menu may be null when nothing matches; uiMouseEntries gets it as it is, and just the
        // deletion is guarded.
        CHECK(uiMouseEntries(object) == c.entries);
        if (object)
            world.ui->DeleteMenuItem(object);
    }
}

TEST_CASE("context menus: the right click shows the edit menu with the object menu; the sixth deletes the first" *
          kKrRunnerOnly)
{
    UIMouseWorld world;
    UIMouseFrame frame;
    // The services keep a plain pointer to a local object that is destroyed before the world, so
    // it is reset at the end of the test.
    world.services.frame = &frame;
    CKrUIGroup* a = world.group("A");
    uiMouseContextMenu(*world.ui, a, CKrUIMenuItem::kContextSelection, "", {"Erase"});
    uiMouseContextMenu(*world.ui, a, CKrUIMenuItem::kContextObject, "LINE", {"Lengthen"});
    uiMouseContextMenu(*world.ui, a, CKrUIMenuItem::kContextDefault, "", {"Repeat"});

    // Nothing selected and SHORTCUTMENU 0: not handled (the button's action
    // runs instead).
    world.host.setSHORTCUTMENU(0);
    CHECK_FALSE(world.ui->CreateEntityContextMenu());
    // With nothing selected, 1 is enough to show the default menu. The same value does not show
    // the edit menu once an object is selected; that takes 2.
    world.host.setSHORTCUTMENU(1);
    CHECK(world.ui->CreateEntityContextMenu());
    // Objects selected but the edit menu switched off.
    world.select({world.line});
    CHECK_FALSE(world.ui->CreateEntityContextMenu());
    world.host.setSHORTCUTMENU(2);
    CHECK(world.ui->CreateEntityContextMenu());
    // QPointer turns null when its menu is deleted, so the list can later show which menu went
    // without touching freed memory.
    QList<QPointer<CKrMenuImpl>> shown;
    for (CKrMenuImpl* menu : frame.findChildren<CKrMenuImpl*>())
        shown << menu;
    // Two calls have succeeded so far: the default menu and then the edit menu, which is the last
    // in the list.
    REQUIRE(shown.size() == 2);
    // The object menu is appended to the edit menu behind a separator, which is listed as "-".
    CHECK(uiMouseEntries(shown.last()->GetItem()) == QStringList({"Erase", "-", "Lengthen"}));
    // Four more calls make six menus in all. The manager keeps five, so the oldest, the default
    // menu, is deleted.
    for (int i = 0; i < 4; ++i)
        CHECK(world.ui->CreateEntityContextMenu());
    CHECK(world.ui->GetShownContextMenuCount() == 5);
    CHECK(shown.first().isNull());
    world.services.frame = nullptr;
}

TEST_CASE("a right click acting as Enter sends what was typed into the dynamic-input tooltip first" * kKrRunnerOnly)
{
    UIMouseWorld world;
    UIMouseFrame frame;
    world.services.frame = &frame;
    // The creator must be set before CreateFor, which uses it; the static_cast below is valid
    // because the creator makes exactly this type.
    CKrDynamicInputTracker::SetCreator([](CKrDocument*) { return std::make_unique<CKrDynamicInputTrackerStub>(); });
    auto* tooltip = static_cast<CKrDynamicInputTrackerStub*>(CKrDynamicInputTracker::CreateFor(world.document.get()));
    REQUIRE(tooltip);
    struct Row
    {
        const char* name;
        // Positive values count as on here; 0 and the negative -1 count as off.
        int dynmode;
        const char* typed;
        bool contextMenu; // through the context menu's Enter, else the button's
        // The typed text is sent with a line end added and a further buffer behind it, so "10,20"
        // is recorded as "5005 10,20\n|5000". With no text, or dynamic input off, nothing is sent.
        std::vector<QString> sent;
    } rows[] = {
        {"button, dynamic input on", 1, "10,20", false, {"5005 10,20\n|5000"}},
        {"button, nothing typed", 1, "", false, {}},
        {"button, dynamic input off", 0, "10,20", false, {}},
        {"context menu, dynamic input on", 2, "@5<45", true, {"5005 @5<45\n|5000"}},
        {"context menu, dynamic input off", -1, "@5<45", true, {}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        world.host.setDYNMODE(OdInt16(row.dynmode));
        world.host.setSHORTCUTMENU(0); // nothing selected: the right click is Enter
        // Text and record are set anew in each row, so neither typed input nor sent commands carry
        // over from the row before.
        tooltip->text = QString::fromLatin1(row.typed);
        world.services.sent.clear();
        if (row.contextMenu)
            world.ui->CreateEntityContextMenu();
        else
            world.ui->DoMouseButton(2, 0);
        std::vector<QString> sent;
        for (const auto& command : world.services.sent)
            sent.push_back(command.chain);
        CHECK(sent == row.sent);
    }
    // The tracker goes while its document still exists, and the creator is reset because it is
    // static and would otherwise stay set for later tests.
    CKrDynamicInputTracker::DestroyFor(world.document.get());
    CKrDynamicInputTracker::SetCreator(nullptr);
    world.services.frame = nullptr;
}

TEST_CASE("double click on a hatch: left to the ribbon's hatch tab only with its contextual tabs on (RIBBONCONTEXTUALMODE, "
          "or DEBUGMODE2 0x10000) and the ribbon shown")
{
    UIMouseWorld world;
    CKrUIGroup* a = world.group("A");
    world.action(a, "HATCH", "A_HATCH");
    OdSmartPtr<OdDbHatch> made = OdRxObjectImpl<OdDbHatch>::createObject();
    // The id is kept rather than the object, so each row can open the hatch again and change it.
    const OdDbObjectId hatch = world.append(made.get());
    world.select({hatch});
    struct Case
    {
        // The tab takes the hatch only if one of the first two switches is on, the ribbon state is
        // 1 and the hatch is associative. With 0x10000 in debugMode2 the contextual mode may be 0.
        int contextualMode, debugMode2, ribbonState;
        bool associative;
        QStringList ran;
    } cases[] = {
        {1, 0, 1, true, {}},                 // the tab edits it: nothing runs
        {1, 0, 1, false, {"A_HATCH"}},       // the tab refuses it
        {1, 0, 0, true, {"A_HATCH"}},        // no ribbon shown
        {0, 0x10000, 1, true, {}},           // the developer's bit alone
        {0, 0, 1, true, {"A_HATCH"}},        // both switches off
    };
    for (const Case& c : cases) {
        CAPTURE(c.contextualMode);
        CAPTURE(c.debugMode2);
        CAPTURE(c.ribbonState);
        CAPTURE(c.associative);
        world.host.setRIBBONCONTEXTUALMODE(OdInt16(c.contextualMode));
        world.host.setDEBUGMODE2(c.debugMode2);
        world.host.setRIBBONSTATE(OdInt16(c.ribbonState));
        {
            // The inner scope releases the pointer and so closes the hatch before the double click
            // needs to open it; left open for writing, it could not be opened for reading.
            OdDbObjectPtr open = hatch.openObject(OdDb::kForWrite);
            dynamic_cast<OdDbHatch*>(open.get())->setAssociative(c.associative);
        }
        world.context.executed.clear();
        // True in every row: a double click left to the ribbon also counts as handled, so only the
        // executed list tells the two outcomes apart.
        CHECK(world.ui->RunDoubleClickAction(QPoint(), false));
        CHECK(world.context.executed == c.ran);
    }
    world.host.setDEBUGMODE2(0);
    world.host.setRIBBONCONTEXTUALMODE(1);
}
