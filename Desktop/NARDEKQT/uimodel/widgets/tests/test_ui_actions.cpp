// The actions and controls of command definitions, the command window's
// slots, and the state rules of the menu actions.
#include "KrCIPCommandsOrigin.h"
#include "KrDbExtension.h"
#include "KrIconHandler.h"
#include "KrKitExtensions.h"
#include "KrUIActions.h"
#include "KrUIControls.h"
#include "KrUIItemDefinitionImpl.h"
#include "KrUILiveSide.h"
#include "KrUIShortcuts.h"
#include "KrUIToolbarItemImpl.h"
#include "KrUIMenuTestSupport.h"
#include "OdDbSymbolTables.h"
#include <QAction>
#include <QColor>
#include <QIcon>
#include <QMap>
#include <QPixmap>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

// Each case builds its own UIMenuWorld, fills a group with definitions, asks for an action and
// checks either the resulting QAction or the ids that the command context recorded in `executed`.
// Actions come from KrUICreateAction, from the model's CreateAction and RefreshAction, or from
// KrUICreateMenuAction, which prepares one action per definition for a given menu item. The live
// side, the icon handler and the database extension are shared by the whole process, so a case
// that swaps one keeps the previous pointer and puts it back at its end. The last three cases go
// through stateOf, which makes the menu action anew after each change of host, document or
// clipboard, because the state is worked out when the action is made.
TEST_CASE("CreateAction makes the command library's controls by id and plain actions otherwise")
{
    UIMenuWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"));

    struct Case
    {
        const char* id;
        const char* control; // "undo", "component", "macro", "dimension", or null for a plain action
        // The value GetKind must return. It is counted separately for each control class: 0 stands
        // for ID_U in the undo control and for ID_AUTOARRANGE in the dimension control. It is not
        // read for a plain action.
        int kind;
        bool disabledOnCommand;
    };
    // The ids are written in mixed case on purpose: "id_redo" and "Id_CustomBlock_Visibility_Mode"
    // must find their controls just as the upper-case ids do. ID_LINE stands for the ids without a
    // control.
    const Case cases[] = {
        {"id_redo", "undo", 1, true},         {"ID_U", "undo", 0, true},
        {"ID_CLOSECOMPONENT", "component", 5, true}, {"Id_CustomBlock_Visibility_Mode", "component", 10, true},
        {"ID_DELETEMACRO", "macro", 4, true}, {"ID_AUTOARRANGE", "dimension", 0, false},
        {"ID_AUTODIMENSION", "dimension", 1, false}, {"ID_LINE", nullptr, 0, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.id);
        CKrUIItemDefinition* definition = world.define(group, QLatin1String(c.id), QString(), QStringLiteral("Name"));
        definition->SetDescription(CKrString("Description"));
        // The pointer deletes the action at the end of each pass although a control also has the
        // main window as parent. That is no double deletion, since a QObject leaves its parent's
        // list when it is destroyed.
        std::unique_ptr<QAction> action(KrUICreateAction(definition));
        REQUIRE(action);
        auto* control = dynamic_cast<CKrControlAction*>(action.get());
        if (!c.control) {
            // A plain action has neither kind nor definition accessor, so the remaining checks
            // apply to controls only.
            CHECK(control == nullptr);
            continue;
        }
        REQUIRE(control);
        const QString kind = QLatin1String(c.control);
        // Each of these four lines compares "expected to be this class" with "is this class". For
        // ID_DELETEMACRO the macro line needs true on both sides and the other three need false on
        // both, so a control of the wrong class fails twice: once for what it is and once for what
        // it is not.
        CHECK((kind == QLatin1String("undo")) == (dynamic_cast<CKrUndoRedoControl*>(control) != nullptr));
        CHECK((kind == QLatin1String("component")) == (dynamic_cast<CKrComponentControl*>(control) != nullptr));
        CHECK((kind == QLatin1String("macro")) == (dynamic_cast<CKrComponentMacroControl*>(control) != nullptr));
        CHECK((kind == QLatin1String("dimension")) ==
              (dynamic_cast<CKrQdDimensionFeaturesControl*>(control) != nullptr));
        CHECK(control->GetKind() == c.kind);
        CHECK(control->IsDisabledOnCommand() == c.disabledOnCommand);
        CHECK(control->GetDefinition() == definition);
        CHECK(control->parent() == world.frame.GetWidget());
    }
}

TEST_CASE("through the kernel faces, items refresh their bound action and definitions make new ones")
{
    UIMenuWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"));
    CKrUIItemDefinition* line = world.define(group, QStringLiteral("ID_LINE"), QString(), QStringLiteral("Line"));
    line->SetDescription(CKrString("Draws lines"));
    CKrUIItemDefinition* redo = world.define(group, QStringLiteral("id_redo"), QString(), QStringLiteral("Redo"));

    CKrUIToolbarItemImpl impl;
    CKrUIToolbarItem* item = &impl;
    item->SetDefinition(line);
    // The text differs from the definition's name so that a refresh which leaves the action
    // untouched is noticed.
    QAction bound(QStringLiteral("stale"), nullptr);
    impl.SetAction(&bound);

    // Without the live side the model hands out no live objects.
    CKrUILiveSide* previous = KrUISetLiveSide(nullptr);
    // Null even though an action is bound to the item: the answer comes from the installed live
    // side, not from the binding alone.
    CHECK(item->RefreshAction() == nullptr);
    CHECK(line->CreateAction() == nullptr);

    KrUISetLiveSide(KrUIStandardLiveSide());
    // Refreshing hands back the bound action itself with new texts. It makes no second one, so
    // whoever holds the pointer sees the change.
    CHECK(item->RefreshAction() == &bound);
    CHECK(bound.text() == QStringLiteral("Line"));
    CHECK(bound.statusTip() == QStringLiteral("Draws lines"));

    // Unlike the refresh, CreateAction gives a new object on each call and does not look at the
    // item's bound action. The caller deletes it here.
    std::unique_ptr<QObject> plain(line->CreateAction());
    auto* action = qobject_cast<QAction*>(plain.get());
    REQUIRE(action);
    CHECK(action != &bound);
    CHECK(dynamic_cast<CKrControlAction*>(action) == nullptr);
    // The action finds its definition again through its data, which holds the definition's address
    // as a 64-bit integer. An action made for a menu item holds the address of the item instead.
    CHECK(KrUIActionData(action) == quint64(reinterpret_cast<quintptr>(line)));
    CHECK(action->text() == QStringLiteral("Line"));

    std::unique_ptr<QObject> control(redo->CreateAction());
    auto* undoRedo = dynamic_cast<CKrUndoRedoControl*>(control.get());
    REQUIRE(undoRedo);
    CHECK(undoRedo->IsRedo());
    CHECK_FALSE(undoRedo->IsMatrixToolbarWidget());
    KrUISetLiveSide(previous);
}

namespace {
// Icons of their own for each name (a pixmap filled with a colour of the
// name's); no icon for an empty name.
class ColouredIcons : public CKrIconHandler
{
public:
    // An icon is made on the first request for a name and kept in the map, so the returned
    // reference stays usable after the call and a later request gives the same icon. The map also
    // shows which names were asked for.
    const QIcon& GetIcon(const CKrString& name, int, const CKrString&) override
    {
        if (name.isEmpty())
            return none;
        auto found = icons.find(QString(name));
        if (found == icons.end()) {
            QPixmap pixmap(16, 16);
            // The remainder is taken before the conversion to int, so the hue stays within 0 to
            // 359, which fromHsv accepts. Two names may get the same colour; the checks compare
            // cache keys, not colours.
            pixmap.fill(QColor::fromHsv(int(qHash(QString(name)) % 360), 200, 200));
            found = icons.insert(QString(name), QIcon(pixmap));
        }
        return found.value();
    }
    const QPixmap& GetPixmap(const CKrString&, int, const CKrString&) override { return noPixmap; }
    const QIcon& GetCachedIcon(const CKrString&) override { return none; }
    const QPixmap& GetCachedPixmap(const CKrString&) override { return noPixmap; }
    QMap<QString, QIcon> icons;

private:
    QIcon none;
    QPixmap noPixmap;
};
} // namespace

TEST_CASE("the undo and redo controls and the other controls show their definition's icon of the current theme, "
          "when made and when their button is refreshed")
{
    UIMenuWorld world;
    ColouredIcons icons;
    CKrIconHandler* previous = GetKrIconHandler();
    SetKrIconHandler(&icons);
    CKrUILiveSide* previousSide = KrUISetLiveSide(KrUIStandardLiveSide());
    CKrUIGroup* group = world.group(QStringLiteral("G"));
    for (const char* id : {"ID_REDO", "ID_U", "ID_CLOSECOMPONENT", "ID_AUTODIMENSION"}) {
        CAPTURE(id);
        // The previous pass left the theme dark, so it has to be set back before the next control
        // is made.
        world.services.theme = 0;
        CKrUIItemDefinition* definition = world.define(group, QLatin1String(id));
        definition->SetLightIcon(CKrString(QStringLiteral(":/light/%1.svg").arg(QLatin1String(id))), CKrString());
        definition->SetDarkIcon(CKrString(QStringLiteral(":/dark/%1.svg").arg(QLatin1String(id))), CKrString());
        std::unique_ptr<QAction> action(KrUICreateAction(definition));
        REQUIRE(dynamic_cast<CKrControlAction*>(action.get()));
        // value() only looks into the map and makes nothing. A null icon therefore means that
        // creating the action never asked for the light icon, and the REQUIRE below reports it.
        const QIcon light = icons.icons.value(QStringLiteral(":/light/%1.svg").arg(QLatin1String(id)));
        REQUIRE(!light.isNull());
        // Copies of a QIcon share their cache key and separately made icons have different ones,
        // so equal keys prove that the action shows the very icon handed out for this path.
        CHECK(action->icon().cacheKey() == light.cacheKey());

        // A toolbar button bound to the control takes the dark icon when
        // the theme turns dark.
        CKrUIToolbarItemImpl impl;
        CKrUIToolbarItem* item = &impl;
        item->SetDefinition(definition);
        impl.SetAction(action.get());
        // Only the theme value changes here. The action keeps its light icon until RefreshAction
        // reads the definition again.
        world.services.theme = 3;
        CHECK(item->RefreshAction() == action.get());
        const QIcon dark = icons.icons.value(QStringLiteral(":/dark/%1.svg").arg(QLatin1String(id)));
        REQUIRE(!dark.isNull());
        CHECK(action->icon().cacheKey() == dark.cacheKey());
    }
    world.services.theme = 0;
    KrUISetLiveSide(previousSide);
    SetKrIconHandler(previous);
}

TEST_CASE("a plain action carries its definition, texts and tips, and runs it through the command window")
{
    UIMenuWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"));
    CKrUIItemDefinition* line = world.define(group, QStringLiteral("ID_LINE"), QStringLiteral("^C^C_LINE"),
                                             QStringLiteral("Line"));
    line->SetDescription(CKrString("Draws lines"));

    std::unique_ptr<QAction> action(KrUICreateAction(line));
    CHECK(action->data().value<quint64>() == quint64(reinterpret_cast<quintptr>(line)));
    CHECK(action->text() == QStringLiteral("Line"));
    CHECK(action->toolTip() == QStringLiteral("Draws lines"));
    CHECK(action->statusTip() == QStringLiteral("Draws lines"));
    action->trigger();
    // The context records the definition's id, not the macro text "^C^C_LINE".
    CHECK(world.ui.context_.executed == QStringList({"ID_LINE"}));

    // In this mode a new action has no text and its tool tip falls back to the name, while the
    // status tip keeps the description. The mode is read when the action is made, so it must be
    // set first.
    world.host.debugMode = kKrDebugModePlainUI;
    std::unique_ptr<QAction> plain(KrUICreateAction(line));
    CHECK(plain->text().isEmpty());
    CHECK(plain->toolTip() == QStringLiteral("Line"));
    CHECK(plain->statusTip() == QStringLiteral("Draws lines"));

    // Without a main window nothing is connected.
    world.services.frame = nullptr;
    std::unique_ptr<QAction> loose(KrUICreateAction(line));
    loose->trigger();
    // The one entry is from the first trigger above; the second action was never triggered, and
    // triggering this one adds nothing.
    CHECK(world.ui.context_.executed.size() == 1);
}

TEST_CASE("the menu action is one per definition, reset for every menu item and connected once")
{
    UIMenuWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"));
    CKrUIItemDefinition* grid = world.define(group, QStringLiteral("ID_GRID"), QStringLiteral("'_GRID"),
                                             QStringLiteral("Grid"));
    // Two menu items share one definition, and so they share one action, which serves the item it
    // was last prepared for.
    std::unique_ptr<CKrUIMenuItemImpl> first(newMenuItem(QStringLiteral("!.Grid"), grid));
    std::unique_ptr<CKrUIMenuItemImpl> second(newMenuItem(QStringLiteral("Grid again"), grid));

    QAction* action = KrUICreateMenuAction(grid, first.get());
    // Text, check state and enabled state are changed so that the next call has something to
    // reset. Without that reset, the second item would show what was set for the first.
    action->setText(QStringLiteral("&Grid"));
    action->setCheckable(true);
    action->setChecked(true);
    action->setEnabled(false);
    CHECK(KrUICreateMenuAction(grid, second.get()) == action);
    CHECK(action->text().isEmpty());
    CHECK_FALSE(action->isCheckable());
    CHECK(action->isEnabled());
    CHECK(action->toolTip() == QStringLiteral("Grid"));
    // The data now names the second item. Preparing the action for another item redirects it, so
    // it has to be prepared for an item before it is triggered on that item's behalf.
    CHECK(KrUIActionData(action) == quint64(reinterpret_cast<quintptr>(second.get())));

    // A check-marked entry toggles its prefix each time it is used.
    KrUICreateMenuAction(grid, first.get());
    first->SetCheckMark(true);
    action->trigger();
    // Three calls have prepared this action by now, yet one trigger adds one entry. A connection
    // made on each call would have added three.
    CHECK(world.ui.context_.executed == QStringList({"ID_GRID"}));
    // The prefix "!." marks an entry as checked. The item started as "!.Grid", so the first use
    // takes the prefix off and the second puts it back.
    CHECK(first->GetName() == QStringLiteral("Grid"));
    action->trigger();
    CHECK(first->GetName() == QStringLiteral("!.Grid"));
    CHECK(world.ui.context_.executed.size() == 2);

    // Gone with its owner, the next call makes a new one.
    delete action;
    QAction* made = KrUICreateMenuAction(grid, second.get());
    // Only non-null is checked, since the new action may well be allocated at the address of the
    // deleted one.
    CHECK(made != nullptr);
    delete made;
}

TEST_CASE("an entry of a menu run through the command window counts for the usage data by its menu's kind")
{
    UIMenuWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"));
    // The id and the command differ, so the count can be told to go by the command. The macro
    // "^C^C_USAGELINE" is counted as "_USAGELINE", without the leading cancels.
    CKrUIItemDefinition* line = world.define(group, QStringLiteral("ID_USAGE_LINE"),
                                             QStringLiteral("^C^C_USAGELINE"), QStringLiteral("Line"));
    std::unique_ptr<CKrUIMenuItemImpl> entry(newMenuItem(QStringLiteral("Line"), line));
    // How often the command was counted under an origin.
    const auto counted = [](int origin) {
        // A copy of the counts, so the iterator belongs to the same map as the end it is compared
        // with. A command that was never counted under the origin gives 0.
        const auto commands = GetCommandsOriginRecorder()->Commands(origin);
        const auto it = commands.find(CKrString("_USAGELINE"));
        return it == commands.end() ? 0 : it->second;
    };
    struct Row
    {
        const char* name;
        int parentType; // -1: the entry has no parent
        // How much one run adds to the count of each origin. An entry without a parent still runs
        // but adds to neither.
        int menu, context;
    };
    const Row rows[] = {
        {"no menu", -1, 0, 0},
        {"a menu of the menu bar", CKrUIMenuItem::kOrdinary, 1, 0},
        {"the context menu with nothing selected", CKrUIMenuItem::kContextDefault, 0, 1},
        {"an object's context menu", CKrUIMenuItem::kContextObject, 0, 1},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        std::unique_ptr<CKrUIMenuItemImpl> parent(
            row.parentType < 0 ? nullptr
                               : KrUIMenuItemImpl(NewKrUIMenuItem(row.parentType, CKrString(), CKrString(), CKrString())));
        entry->SetParent(parent.get());
        // The recorder is shared and keeps its counts from row to row, so each row compares with
        // the counts just before its own run.
        const int menu = counted(CKrCIPCommandsOriginRecorder::kMenu);
        const int context = counted(CKrCIPCommandsOriginRecorder::kContextMenu);
        const int runs = world.ui.context_.executed.size();
        KrUICreateMenuAction(line, entry.get())->trigger();
        CHECK(world.ui.context_.executed.size() == runs + 1);
        // Both origins are checked in each row: the menu bar row must add 1 to the menu count and
        // leave the context menu count alone, and the two context rows the reverse.
        CHECK(counted(CKrCIPCommandsOriginRecorder::kMenu) == menu + row.menu);
        CHECK(counted(CKrCIPCommandsOriginRecorder::kContextMenu) == context + row.context);
        // The entry outlives the loop pass but the parent does not, so the link is cut before the
        // parent is deleted.
        entry->SetParent(nullptr);
    }
}

TEST_CASE("RequiresDocument: the file, help and application ids and the runtime group's definitions run without")
{
    UIMenuWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"));
    for (const char* id : {"ID_OPEN", "ID_NEW", "ID_RNEW", "ID_RECOVER", "ID_HELP", "ID_ONLINEHELP", "ID_TOOLBAR",
                           "ID_CLOUDSTORAGE", "ID_ABOUT", "ID_QUIT", "ID_REPORTBUG", "ID_RECENT_FILES",
                           "ID_RECOVERY_MANAGER", "ID_WEBHELP"}) {
        CAPTURE(id);
        CHECK_FALSE(world.define(group, QLatin1String(id))->RequiresDocument());
    }
    CKrUIGroup* other = world.group(QStringLiteral("Other"));
    // In the group Other a definition needs a drawing, even with the id of the open command, here
    // in lower case.
    CHECK(world.define(other, QStringLiteral("id_open"))->RequiresDocument());
    CHECK(world.define(other, QStringLiteral("ID_LINE"))->RequiresDocument());

    CKrUIGroup* programs = world.group(QStringLiteral("Programs"));
    // The id used next is not among those listed above; its definition runs without a drawing
    // because it belongs to the group that is set as the runtime group.
    world.ui.runtimeGroup = programs;
    CHECK_FALSE(world.define(programs, QStringLiteral("ID_ADDIN_CMD"))->RequiresDocument());
}

namespace {
// The state a menu action gets for a definition of the id.
struct State
{
    bool enabled;
    bool visible;
    QString text;
};

// Looks the definition up first, because cases ask for the same id repeatedly and define()
// requires that adding succeeds. The menu item lives only for this call while the action's data
// points to it, so the results are copied out and the action must be prepared again before it is
// used.
State stateOf(UIMenuWorld& world, CKrUIGroup* group, const QString& id)
{
    CKrUIItemDefinition* definition = group->GetItemDefinitions()->Find(CKrString(id));
    if (!definition)
        definition = world.define(group, id);
    std::unique_ptr<CKrUIMenuItemImpl> item(newMenuItem(id, definition));
    QAction* action = KrUICreateMenuAction(definition, item.get());
    return State{action->isEnabled(), action->isVisible(), action->text()};
}

class LastStyles : public CKrDbExtension
{
public:
    // Returns the ids in the order the case stored them, whatever drawing is asked about. That
    // order decides which numbered entry shows which style.
    OdArray<OdDbObjectId> GetLastUsedDimStyleIdArray(OdDbDatabase*) override { return ids; }
    OdArray<OdDbObjectId> ids;
};
} // namespace

TEST_CASE("menu action states follow in-place editing, SDI, the undo stack and the document")
{
    UIMenuWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"));

    // Without a document.
    CHECK_FALSE(stateOf(world, group, QStringLiteral("ID_U")).enabled);
    // Enabled without a document, but disabled in the table below once a drawing is open.
    CHECK(stateOf(world, group, QStringLiteral("ID_QUICKGROUP")).enabled);
    CHECK_FALSE(stateOf(world, group, QStringLiteral("ID_EDITCOMPONENT")).enabled);

    OdStaticRxObject<OdDbHostAppServices> kit;
    world.services.documents.add(kit.createDatabase(false));
    struct Case
    {
        // The names the host reports for the reference and for the block being edited in place; an
        // empty one means that no such editing is under way.
        const char* refEdit;
        const char* blockEdit;
        const char* id;
        bool enabled;
    };
    // The name "editpattern" marks pattern editing: with it ID_CLOSEPATTERN is enabled and
    // ID_CLOSECOMPONENT is not, while with "XREF1" it is the other way round. ID_ADDELEMENTS is
    // disabled when a block is edited at the same time.
    const Case cases[] = {
        {"", "", "ID_EDITCOMPONENT", true},
        {"XREF1", "", "ID_EDITCOMPONENT", false},
        {"XREF1", "", "ID_SAVECOMPONENT", true},
        {"XREF1", "BLOCK", "ID_ADDELEMENTS", false},
        {"editpattern", "", "ID_CLOSEPATTERN", true},
        {"editpattern", "", "ID_CLOSECOMPONENT", false},
        {"XREF1", "", "ID_CLOSEPATTERN", false},
        {"XREF1", "", "id_closecomponent", true},
        {"XREF1", "", "ID_EDITBASEPOINT", true},
        {"", "", "ID_EDITBASEPOINT", false},
        {"", "", "ID_U", false},     // nothing to undo
        {"", "", "id_redo", false},  // nothing to redo
        {"", "", "ID_QUICKGROUP", false},
        {"", "", "ID_CUSTOMBLOCK_SHOW", true}, // outside the block editor: as reset
        {"", "BLOCK", "ID_CUSTOMBLOCK_SHOW", false},
        {"", "", "ID_LINE", true},
    };
    for (const Case& c : cases) {
        CAPTURE(c.id);
        CAPTURE(c.refEdit);
        // Both names are set in each row, so nothing carries over from the row before, and they
        // are set before stateOf, which makes the action from them.
        world.host.refEditName = OdString(c.refEdit);
        world.host.blockEditName = OdString(c.blockEdit);
        CHECK(stateOf(world, group, QLatin1String(c.id)).enabled == c.enabled);
    }

    world.host.sdi = false;
    CHECK(stateOf(world, group, QStringLiteral("ID_WINDOWS_CASCADE")).enabled);
    world.host.sdi = true;
    // The drawing is still open here, so it is the single-document setting that disables the
    // entry.
    CHECK_FALSE(stateOf(world, group, QStringLiteral("ID_WINDOWS_TILE_VERT")).enabled);

    // Without the bounding-box service its entries are hidden and disabled.
    const State boxes = stateOf(world, group, QStringLiteral("ID_DIMBOUNDINGBOXCM"));
    CHECK_FALSE(boxes.visible);
    // Hidden and disabled are checked separately, because an action that is merely hidden could
    // still be enabled.
    CHECK_FALSE(boxes.enabled);
    CHECK_FALSE(stateOf(world, group, QStringLiteral("ID_AUTOARRANGE")).visible);
}

TEST_CASE("the last-used dimension style entries show the remembered styles' names")
{
    UIMenuWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"));
    OdStaticRxObject<OdDbHostAppServices> kit;
    OdDbDatabasePtr drawing = kit.createDatabase(false);
    world.services.documents.add(drawing);
    LastStyles styles;
    CKrDbExtension* previous = GetKrDbExtension();
    SetKrDbExtension(&styles);
    for (const char* name : {"Standard", "ISO-25", "Mechanical"}) {
        OdSmartPtr<OdDbDimStyleTableRecord> style = OdRxObjectImpl<OdDbDimStyleTableRecord>::createObject();
        style->setName(OdString(name));
        // The records go into the drawing but not into its dimension style table. The entries need
        // only an id that opens to a record with a name.
        styles.ids.push_back(drawing->addOdDbObject(style.get()));
    }
    // The id is set aside so that the list can first be tried with two styles and then with three.
    const OdDbObjectId third = styles.ids.back();

    styles.ids.pop_back();
    // Entries count from 1: with two ids left, entry 2 shows the second style, "ISO-25", and entry
    // 3 has none and is hidden.
    CHECK_FALSE(stateOf(world, group, QStringLiteral("ID_LASTUSEDDIMSTYLE3")).visible);
    CHECK(stateOf(world, group, QStringLiteral("ID_LASTUSEDDIMSTYLE2")).text == QStringLiteral("ISO-25"));
    styles.ids.push_back(third);
    const State shown = stateOf(world, group, QStringLiteral("ID_LASTUSEDDIMSTYLE3"));
    CHECK(shown.visible);
    CHECK(shown.text == QStringLiteral("Mechanical"));
    // The definition is there because stateOf added it when it was first asked for this id.
    CKrUIItemDefinition* definition = group->GetItemDefinitions()->Find(CKrString("ID_LASTUSEDDIMSTYLE3"));
    std::unique_ptr<CKrUIMenuItemImpl> item(newMenuItem(QStringLiteral("Style 3"), definition));
    // The tool tip follows the style as well, not the menu item's "Style 3" or the definition's
    // name, which here is the id.
    CHECK(KrUICreateMenuAction(definition, item.get())->toolTip() == QStringLiteral("Mechanical"));
    // `styles` is a local object, so the previous extension goes back before it is destroyed.
    SetKrDbExtension(previous);
}

TEST_CASE("pasting at the source coordinates needs the other program's native format on the clipboard")
{
    UIMenuWorld world;
    CKrUIGroup* group = world.group(QStringLiteral("G"));
    QClipboard* clipboard = QGuiApplication::clipboard();
    struct Case
    {
        const char* format;
        QByteArray data;
        bool enabled;
    };
    // The format's name decides, in any letter case and with further text after it; inside the Qt
    // wrapper type the value must be in quotes. The format must also carry data: an empty one does
    // not count, nor does the name appearing as the content of plain text.
    const Case cases[] = {
        {"AutoCAD.r24", "bytes", true},
        {"autocad.R18 stuff", "bytes", true},
        {"application/x-qt-windows-mime;value=\"AutoCAD.r24\"", "bytes", true},
        {"APPLICATION/X-QT-WINDOWS-MIME;VALUE=\"autocad.r24\"", "bytes", true},
        {"AutoCAD.r24", "", false},
        {"text/plain", "AutoCAD.r24", false},
        {"application/x-qt-windows-mime;value=AutoCAD.r24", "bytes", false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.format);
        // A new object for each row, not deleted here, because the clipboard takes ownership in
        // setMimeData.
        auto* data = new QMimeData;
        data->setData(QLatin1String(c.format), c.data);
        clipboard->setMimeData(data);
        CHECK(stateOf(world, group, QStringLiteral("ID_PASTE_ORIG")).enabled == c.enabled);
    }
    clipboard->clear();
    // With an empty clipboard the entry is disabled again, so nothing is remembered from the rows
    // before.
    CHECK_FALSE(stateOf(world, group, QStringLiteral("ID_PASTE_ORIG")).enabled);
}
