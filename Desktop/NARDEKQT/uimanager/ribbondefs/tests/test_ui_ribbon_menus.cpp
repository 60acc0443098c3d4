// Quick access bars and the application menu: entries and their actions,
// file forms, overlay records, CUI import and copies.
#include "KrUIGroupImpl.h"
#include "KrUIItemDefinitionImpl.h"
#include "KrUIRibbonTestSupport.h"
#include <QCoreApplication>
#include <QEvent>
#include <QVariant>

namespace {
// The cast is unchecked and relies on RibbonWorld creating CKrUIGroupImpl objects. The
// implementation type is needed because the tests call ReadXML, WriteXML and Ribbon() on it. Each
// string in ids becomes an item definition of the group even when no file is read, as the CUSTOM
// group of the import test shows.
CKrUIGroupImpl* menusGroup(RibbonWorld& world, const QString& name, const QStringList& ids)
{
    return static_cast<CKrUIGroupImpl*>(world.group(name, ids));
}

// Wraps the group in a "ui" root, so the text has the same outer element as kMenusFile and can be
// compared with it directly. What counts is the exact text, including attribute order.
QString menusWritten(CKrUIGroupImpl* group)
{
    CKrXmlElement root(QStringLiteral("ui"));
    group->WriteXML(root);
    return ribbonText(root);
}

// The reference form of dynamic_cast throws std::bad_cast on a mismatch, so a wrong ribbon type
// fails the test at once instead of handing on a null. The returned type exposes each list
// separately, with its own WriteOverrides and ApplyOverrides.
CKrUIRibbonGroupLists& menusLists(CKrUIGroupImpl* group)
{
    return dynamic_cast<CKrUIRibbonGroupLists&>(group->Ribbon());
}

// Yields null if the entry is of another type, and callers dereference the result directly. Tests
// therefore REQUIRE the expected entry count before they index. The bar keeps its entry; the
// pointer is good only until that entry is deleted.
CKrUIRibbonQuickAccessBarItemImpl* menusEntry(CKrUIRibbonQuickAccessBar* bar, unsigned i)
{
    return dynamic_cast<CKrUIRibbonQuickAccessBarItemImpl*>(bar->GetItems()->GetAt(i));
}

// Accepts both the top-level list of a group and the child list of an item, so calls can be nested
// to walk down the levels. For example, item 2 of the root and then item 0 leads from "Export" to
// "PDF".
CKrUIRibbonSystemMenuItemImpl* menusItem(CKrUICollection<CKrUIRibbonSystemMenuItem>* list, unsigned i)
{
    return dynamic_cast<CKrUIRibbonSystemMenuItemImpl*>(list->GetAt(i));
}

// An object given to deleteLater() lives until its DeferredDelete event is delivered. The tests do
// not go back to an event loop between steps, so they deliver these events by hand. The null
// receiver means the events of all objects, not those of one.
void menusDeleteLater()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Two bars (the first with a drop-down of two entries and an entry whose
// command is known nowhere) and a three-level application menu with
// separators and a bottom item, as the writer writes them.
const char* const kMenusFile =
    "<ui><partial_file_list/><group name=\"MAIN\" id=\"{m}\"><menus/><toolbars/><ribbon_tab_selectors/>"
    "<ribbon>"
    "<ribbonquickaccessbar UID=\"Q1\" name=\"Standard\">"
    "<ribbonquickaccessbaritem id=\"ID_NEW\" visible=\"true\"/>"
    "<ribbonquickaccessbaritem id=\"ID_U\" visible=\"false\">"
    "<ribbonquickaccessbaritem id=\"ID_OPEN\" visible=\"true\"/>"
    "<ribbonquickaccessbaritem id=\"ID_SAVE\" visible=\"true\"/>"
    "</ribbonquickaccessbaritem>"
    "<ribbonquickaccessbaritem visible=\"true\"/>"
    "</ribbonquickaccessbar>"
    "<ribbonquickaccessbar UID=\"Q2\" name=\"Small\"><ribbonquickaccessbaritem id=\"ID_SAVE\" visible=\"true\"/>"
    "</ribbonquickaccessbar>"
    "<systemmenu>"
    "<systemmenuitem UID=\"RSM\" name=\"\" definition_ref=\"\">"
    "<systemmenuitem UID=\"M_NEW\" name=\"New\" definition_ref=\"ID_NEW\"/>"
    "<systemmenuitem name=\"\" definition_ref=\"\"/>"
    "<systemmenuitem UID=\"M_EXPORT\" name=\"Export\" definition_ref=\"\">"
    "<systemmenuitem UID=\"M_PDF\" name=\"PDF\" definition_ref=\"\">"
    "<systemmenuitem UID=\"M_PDF1\" name=\"All\" definition_ref=\"ID_SAVE\"/>"
    "</systemmenuitem>"
    "<systemmenuitem name=\"\" definition_ref=\"\"/>"
    "</systemmenuitem>"
    "<systemmenuitem UID=\"M_EXIT\" name=\"Exit\" definition_ref=\"ID_OPEN\" position=\"bottom\"/>"
    "</systemmenuitem>"
    "</systemmenu></ribbon>"
    "<context_menus/><double_click_actions/><shortcut_keys/><mouse_clicks/><mouse_shift_clicks/>"
    "<mouse_ctrl_clicks/><mouse_ctrl_shift_clicks/><tablet_menus/><tablet_clicks/><tablet_shift_clicks/>"
    "<tablet_ctrl_clicks/><tablet_ctrl_shift_clicks/><temp_override_keys/><imagemenus/>"
    "<middle_button_double_click_action id=\"\"/><definitions>"
    "<definition id=\"ID_NEW\" name=\"id_new\" command=\"\" iconRecource=\"\" iconName=\"\" smallIconName=\"\" "
    "darkIconName=\"\" lightIconName=\"\" description=\"\"/>"
    "<definition id=\"ID_OPEN\" name=\"id_open\" command=\"\" iconRecource=\"\" iconName=\"\" smallIconName=\"\" "
    "darkIconName=\"\" lightIconName=\"\" description=\"\"/>"
    "<definition id=\"ID_PROPERTYPAINTER\" name=\"id_propertypainter\" command=\"\" iconRecource=\"\" "
    "iconName=\"\" smallIconName=\"\" darkIconName=\"\" lightIconName=\"\" description=\"\"/>"
    "<definition id=\"ID_SAVE\" name=\"id_save\" command=\"\" iconRecource=\"\" iconName=\"\" smallIconName=\"\" "
    "darkIconName=\"\" lightIconName=\"\" description=\"\"/>"
    "<definition id=\"ID_U\" name=\"id_u\" command=\"\" iconRecource=\"\" iconName=\"\" smallIconName=\"\" "
    "darkIconName=\"\" lightIconName=\"\" description=\"\"/>"
    "</definitions></group></ui>";

// The same five ids that kMenusFile defines, in a different order from its sorted definitions.
// ID_PROPERTYPAINTER is used by no bar or menu item in the file, which leaves it free as a
// replacement command and as the target of the imported match-properties item.
const QStringList kMenusIds = {QStringLiteral("ID_NEW"), QStringLiteral("ID_U"), QStringLiteral("ID_OPEN"),
                               QStringLiteral("ID_SAVE"), QStringLiteral("ID_PROPERTYPAINTER")};
} // namespace

// The framework runs the body again from the top for each SUBCASE, so every one starts with a
// freshly read group and may change it freely.
TEST_CASE("Quick access bar entries: binding, visibility, UIDs and actions")
{
    RibbonWorld world;
    CKrUIGroupImpl* main = menusGroup(world, QStringLiteral("MAIN"), kMenusIds);
    REQUIRE(main->ReadXML(*ribbonXml(QLatin1String(kMenusFile)), false));
    CKrUIRibbonQuickAccessBarCollection* bars = main->GetRibbonQuickAccessBars();
    REQUIRE(bars->GetCount() == 2);
    CKrUIRibbonQuickAccessBar* standard = bars->GetAt(0);
    CHECK(standard->GetName() == QLatin1String("Standard"));
    // Three, because the entry without an id counts too. The two sub-entries of ID_U belong to
    // that entry's own list and are not counted here.
    REQUIRE(standard->GetItems()->GetCount() == 3);

    SUBCASE("entries bind their ids; sub-entries have no bar; an entry without id is unbound with a drawn UID")
    {
        CKrUIRibbonQuickAccessBarItemImpl* undo = menusEntry(standard, 1);
        // The file gives this entry no UID attribute, only an id, so the UID is taken from the
        // command id.
        CHECK(undo->GetUID() == QLatin1String("ID_U"));
        // Compares pointers: the entry must share the definition object of the group, otherwise a
        // later rename of the definition would not reach it.
        CHECK(undo->GetDefinition() == main->GetItemDefinitions()->Find(CKrString("ID_U")));
        CHECK_FALSE(undo->IsVisible());
        CHECK(undo->GetOwner() == standard);
        REQUIRE(undo->GetItems()->GetCount() == 2);
        // The parent entry answers with its bar, but its children answer null. Code that walks
        // from an entry to its bar has to allow for that.
        CHECK(menusEntry(standard, 1)->Items().GetAt(0)->GetOwner() == nullptr);
        CKrUIRibbonQuickAccessBarItemImpl* loose = menusEntry(standard, 2);
        CHECK(loose->GetDefinition() == nullptr);
        // The drawn UID lets the unbound entry be addressed in memory. It must stay out of the
        // file, which the next check shows: the entry is written with its visible attribute alone,
        // as it was read.
        CHECK_FALSE(loose->GetUID().isEmpty());
        CHECK(menusWritten(main).contains(QLatin1String("<ribbonquickaccessbaritem visible=\"true\"/></ribbonquickaccessbar>")));
    }
    SUBCASE("visible reads any letter case from a file, only exact true from a changed record")
    {
        CKrUIRibbonQuickAccessBarItemImpl* entry = menusEntry(standard, 0);
        // The entry is already visible from the file, so this check has force because a
        // case-sensitive reading would switch it off.
        REQUIRE(entry->ReadXML(*ribbonXml(QStringLiteral("<ribbonquickaccessbaritem id='ID_NEW' visible='TRUE'/>")),
                               main, false));
        CHECK(entry->IsVisible());
        // The same spelling that a file accepts counts as false here. The record is applied to an
        // entry that was visible, so the value really is overwritten and not just ignored.
        entry->ApplyChanged(*ribbonXml(QStringLiteral("<changed visible='TRUE'/>")));
        CHECK_FALSE(entry->IsVisible());
        entry->ApplyChanged(*ribbonXml(QStringLiteral("<changed visible='true'/>")));
        CHECK(entry->IsVisible());
    }
    SUBCASE("one action per entry: kept while the definition stays, disabled before, renamed with it")
    {
        CKrUIRibbonQuickAccessBarItemImpl* entry = menusEntry(standard, 0);
        // Disabling comes before the first GetAction() on purpose. At this point there is no
        // action to carry the state, so the entry has to remember it and hand it to the action
        // when that is created.
        entry->SetEnabled(false);
        QObject* action = entry->GetAction();
        REQUIRE(action);
        CHECK_FALSE(action->property("enabled").toBool());
        CHECK(action->property("text").toString() == QLatin1String("id_new"));
        // A second caller gets the same, still living action.
        CHECK(entry->GetAction() == action);
        // Two GetAction() calls, one action made. The counter would show a second creation even if
        // the returned pointers happened to look alike.
        CHECK(world.ui.actionsMade == 1);
        entry->SetEnabled(true);
        CHECK(action->property("enabled").toBool());
        // The rename goes through the definition, not the entry, and must still reach the action
        // that already exists.
        entry->GetDefinition()->SetName(CKrString("Brand new"));
        CHECK(action->property("text").toString() == QLatin1String("Brand new"));

        // Another definition: a new action; the old one goes once events run.
        QPointer<QObject> old(action);
        // The QPointer above turns null when its object is destroyed, so it can be tested safely
        // afterwards, where the raw pointer would dangle. Directly after the change it is still
        // set, because the old action is only scheduled for deletion; it goes when the deferred
        // events are delivered.
        entry->SetDefinition(main->GetItemDefinitions()->Find(CKrString("ID_SAVE")));
        CHECK(old);
        menusDeleteLater();
        CHECK_FALSE(old);
        QObject* other = entry->GetAction();
        REQUIRE(other);
        // The new action is named after the id of the new definition, so it cannot be the old one
        // reused.
        CHECK(other->objectName() == QLatin1String("ID_SAVE"));
        // An entry without a definition has no command to run, so it yields no action and callers
        // must expect null.
        CHECK(menusEntry(standard, 2)->GetAction() == nullptr);
    }
    SUBCASE("an entry whose command changed is recorded as removed and added; the live entry keeps its UID")
    {
        // A second group read from the same text serves as the unedited state. WriteOverrides
        // records how the edited list differs from the one passed to it, so both have to start out
        // equal.
        CKrUIGroupImpl* base = menusGroup(world, QStringLiteral("BASE"), kMenusIds);
        REQUIRE(base->ReadXML(*ribbonXml(QLatin1String(kMenusFile)), false));
        CKrUIRibbonQuickAccessBarItemImpl* entry = menusEntry(standard, 0);
        // Changes the command but not the UID: the entry still answers ID_NEW although it now runs
        // ID_PROPERTYPAINTER. A comparison by UID alone would therefore miss the edit.
        entry->SetDefinition(main->GetItemDefinitions()->Find(CKrString("ID_PROPERTYPAINTER")));
        CKrXmlElement records(QStringLiteral("ribbonsQA"));
        REQUIRE(menusLists(main).QuickAccessBars().WriteOverrides(records, menusLists(base).QuickAccessBars()));
        // The bar itself has the same UID on both sides, so it is recorded as changed and the
        // records of its entries are nested inside.
        const CKrXmlElement* changed = records.firstChildElement(QStringLiteral("changed"));
        REQUIRE(changed);
        const QString nested = ribbonRecords(*changed);
        // The addition comes first and the removal of ID_NEW follows. The added entry must carry a
        // UID other than ID_NEW, because otherwise the removal in the same record would name both
        // the old entry and its replacement.
        CHECK(nested.startsWith(QLatin1String("added ")));
        CHECK(nested.contains(QLatin1String("|removed ID_NEW")));
        CHECK_FALSE(nested.contains(QLatin1String("added ID_NEW")));
        CHECK(entry->GetUID() == QLatin1String("ID_NEW"));
    }
    SUBCASE("a removed entry leaves its bar and its definition")
    {
        CKrUIRibbonQuickAccessBarItemImpl* entry = menusEntry(standard, 0);
        // Definition and use count are fetched before the removal, since the entry gives up its
        // definition when it leaves the bar and could not be asked for it afterwards.
        CKrUIItemDefinition* definition = entry->GetDefinition();
        const int uses = definition->GetUseCount();
        // After Remove the caller holds the entry and has to delete it, as is done below. The
        // lowered use count shows that the binding is released at removal, not first at deletion.
        REQUIRE(standard->GetItems()->Remove(entry));
        CHECK(entry->GetOwner() == nullptr);
        CHECK(entry->GetDefinition() == nullptr);
        CHECK(definition->GetUseCount() == uses - 1);
        KrUIRibbonDeleteQuickAccessBarItem(entry);
        // From three entries to two. The next deletion skips the explicit Remove and must still
        // bring the count to one, with no dangling pointer left in the bar.
        CHECK(standard->GetItems()->GetCount() == 2);
        // Deleting an entry still in its bar takes it out first.
        KrUIRibbonDeleteQuickAccessBarItem(menusEntry(standard, 0));
        CHECK(standard->GetItems()->GetCount() == 1);
    }
}

// MAIN has to exist in the same world and be read before the import, because the importing group
// takes commands it lacks and the application menu from there.
TEST_CASE("Quick access bars from CUI files: standard ids, the workspace control, commands of MAIN")
{
    RibbonWorld world;
    CKrUIGroupImpl* main = menusGroup(world, QStringLiteral("MAIN"), kMenusIds);
    REQUIRE(main->ReadXML(*ribbonXml(QLatin1String(kMenusFile)), false));
    CKrUIGroupImpl* custom = menusGroup(world, QStringLiteral("CUSTOM"), {QStringLiteral("ID_U")});
    // Six elements give four entries. The undo item becomes ID_U, the match-properties item
    // ID_PROPERTYPAINTER although its tag and Id are in lower case, the workspace item a control,
    // and the last button ID_OPEN. The button for ID_NOWHERE is dropped because no group knows
    // that command, and the separator is dropped as well.
    const QString bars = QStringLiteral(
        "<QuickAccessToolbarRoot>"
        "<QuickAccessToolbar UID='QAT1'><Name>Quick</Name>"
        "<QuickAccessToolbarStandardItem UID='a' Id='AcQATUndo'/>"
        "<quickaccesstoolbarstandarditem UID='b' Id='acqatmatchprop'/>"
        "<QuickAccessToolbarStandardItem UID='c' Id='AcQATWorkspace'/>"
        "<RibbonCommandButton UID='d' MenuMacroID='ID_NOWHERE'/>"
        "<RibbonCommandButton UID='e' MenuMacroID='ID_OPEN'/>"
        "<RibbonSeparator UID='f'/>"
        "</QuickAccessToolbar></QuickAccessToolbarRoot>");
    // Only a document of quick access bars brings bars (and the application
    // menu of MAIN); the same bars inside a menu group's file bring nothing.
    CKrUIGroupImpl* other = menusGroup(world, QStringLiteral("OTHER"), {QStringLiteral("ID_U")});
    // The import still reports success: finding bars in this kind of document is no error, they
    // are just not taken over.
    REQUIRE(other->ImportCUIElement(
        *ribbonXml(QStringLiteral("<MenuGroup Name='OTHER'><RibbonRoot>") + bars +
                   QStringLiteral("</RibbonRoot></MenuGroup>")),
        QString()));
    CHECK(other->GetRibbonQuickAccessBars()->GetCount() == 0);
    CHECK(other->GetRibbonSystemMenuItems()->GetCount() == 0);
    const auto cui = ribbonXml(bars);
    // The same bar text as before, now as the document root. That is the only difference between
    // the import that brings nothing and this one.
    REQUIRE(custom->ImportCUIElement(*cui, QString()));

    REQUIRE(custom->GetRibbonQuickAccessBars()->GetCount() == 1);
    CKrUIRibbonQuickAccessBar* bar = custom->GetRibbonQuickAccessBars()->GetAt(0);
    CHECK(bar->GetUID() == QLatin1String("QAT1"));
    CHECK(bar->GetName() == QLatin1String("Quick"));
    REQUIRE(bar->GetItems()->GetCount() == 4);
    CHECK(menusEntry(bar, 0)->GetDefinition()->GetId() == QLatin1String("ID_U"));
    // CUSTOM has its own ID_U, so the entry binds to that one even though MAIN defines the same
    // id.
    CHECK(menusEntry(bar, 0)->GetDefinition() == custom->GetItemDefinitions()->Find(CKrString("ID_U")));
    CHECK(menusEntry(bar, 1)->GetUID() == QLatin1String("ID_PROPERTYPAINTER"));
    // The workspace control stands for no command and has an empty UID, so code that looks entries
    // up by UID cannot find it.
    CHECK(menusEntry(bar, 2)->IsWorkspaceControl());
    CHECK(menusEntry(bar, 2)->GetUID().isEmpty());
    // Found only in MAIN: a copy joins the importing group.
    CHECK(menusEntry(bar, 3)->GetUID() == QLatin1String("ID_OPEN"));
    CKrUIItemDefinition* copied = custom->GetItemDefinitions()->Find(CKrString("ID_OPEN"));
    REQUIRE(copied);
    // The two groups must not share one definition object, or a change made in one group would
    // show in the other. The entry binds to the copy, which is already listed in the importing
    // group.
    CHECK(copied != main->GetItemDefinitions()->Find(CKrString("ID_OPEN")));
    CHECK(menusEntry(bar, 3)->GetDefinition() == copied);
    // The group brings the application menu of MAIN along, as a copy.
    REQUIRE(custom->GetRibbonSystemMenuItems()->GetCount() == 1);
    CKrUIRibbonSystemMenuItem* menu = custom->GetRibbonSystemMenuItems()->GetAt(0);
    CHECK(menu->GetUID() == QLatin1String("RSM"));
    // A different object with the same UID. The four children checked next show that the copy
    // includes the level below the root.
    CHECK(menu != main->GetRibbonSystemMenuItems()->GetAt(0));
    CHECK(menu->GetItems()->GetCount() == 4);
}

TEST_CASE("Application-menu items: separators, the bottom mark, copies and records")
{
    RibbonWorld world;
    CKrUIGroupImpl* main = menusGroup(world, QStringLiteral("MAIN"), kMenusIds);
    REQUIRE(main->ReadXML(*ribbonXml(QLatin1String(kMenusFile)), false));
    // This is the top-level list, which holds the single item "RSM". The visible menu entries are
    // the children of that item: New, a separator, Export and Exit, at indexes 0 to 3.
    CKrUIRibbonSystemMenuItemCollectionImpl& items = menusLists(main).SystemMenuItems();
    REQUIRE(items.GetCount() == 1);
    CKrUIRibbonSystemMenuItemImpl* root = menusItem(&items, 0);
    REQUIRE(root->GetItems()->GetCount() == 4);

    SUBCASE("a separator has no UID and keeps none when added; BOTTOM marks an item")
    {
        CKrUIRibbonSystemMenuItemImpl* separator = menusItem(root->GetItems(), 1);
        CHECK(separator->IsSeparator());
        CHECK(separator->GetUID().isEmpty());
        // An item made with an empty UID acts as a separator. Adding it must not draw a UID, as
        // happens for a bar entry without an id, because the empty UID is what the separator is
        // expected to keep.
        CKrUIRibbonSystemMenuItemImpl* another = KrUIRibbonMakeSystemMenuItem(CKrString());
        REQUIRE(root->GetItems()->Add(another));
        CHECK(another->GetUID().isEmpty());
        CHECK(another->GetOwner() == root);
        // Exit is still at index 3, because the new separator was appended behind it at index 4.
        CKrUIRibbonSystemMenuItemImpl* exit = menusItem(root->GetItems(), 3);
        CHECK(exit->IsAtBottom());
        // Reads the live item again with the mark in capitals. The writer still puts out the
        // lower-case form, so the spelling of the input does not survive a save.
        REQUIRE(exit->ReadXML(*ribbonXml(QStringLiteral("<systemmenuitem UID='M_EXIT' position='BOTTOM'/>")), main,
                              false));
        CHECK(exit->IsAtBottom());
        CHECK(menusWritten(main).contains(QLatin1String("position=\"bottom\"")));
    }
    SUBCASE("a changed record that took the bottom mark away carries an empty position")
    {
        // Again the unedited reference, which this time also receives the records, so that writing
        // and applying are checked against each other.
        CKrUIGroupImpl* base = menusGroup(world, QStringLiteral("BASE"), kMenusIds);
        REQUIRE(base->ReadXML(*ribbonXml(QLatin1String(kMenusFile)), false));
        // Exit read again from a file that has it in the list.
        REQUIRE(menusItem(root->GetItems(), 3)
                    ->ReadXML(*ribbonXml(QStringLiteral(
                                  "<systemmenuitem UID='M_EXIT' name='Exit' definition_ref='ID_OPEN'/>")),
                              main, false));
        // The position attribute has to be present and empty in the record. If it were simply left
        // out, a reader could not tell a mark that was taken away from a position that did not
        // change.
        CKrXmlElement records(QStringLiteral("ribbonsSM"));
        REQUIRE(items.WriteOverrides(records, menusLists(base).SystemMenuItems()));
        const QString text = ribbonText(records);
        CHECK(text == QLatin1String("<ribbonsSM><changed UID=\"RSM\"><changed UID=\"M_EXIT\" position=\"\"/>"
                                    "</changed></ribbonsSM>"));
        // Exit in the base was at the bottom until now, so the check that follows proves that the
        // empty position clears the mark.
        menusLists(base).SystemMenuItems().ApplyOverrides(records);
        CHECK_FALSE(menusItem(menusItem(base->GetRibbonSystemMenuItems(), 0)->GetItems(), 3)->IsAtBottom());
    }
    SUBCASE("a new item where the base had a separator is added; the separator is removed")
    {
        CKrUIGroupImpl* base = menusGroup(world, QStringLiteral("BASE"), kMenusIds);
        REQUIRE(base->ReadXML(*ribbonXml(QLatin1String(kMenusFile)), false));
        CKrUIRibbonSystemMenuItemImpl* separator = menusItem(root->GetItems(), 1);
        // Taken out first and deleted afterwards, so the list does not keep a pointer to a deleted
        // item. Index 1 is then free for the new item, which makes this a replacement in place.
        REQUIRE(root->GetItems()->Remove(separator));
        KrUIDeleteItem(separator);
        CKrUIRibbonSystemMenuItemImpl* fresh = KrUIRibbonMakeSystemMenuItem(CKrString("M_NEWONE"));
        fresh->SetName(CKrString("Fresh"));
        REQUIRE(root->Items().InsertAt(fresh, 1));
        CKrXmlElement records(QStringLiteral("ribbonsSM"));
        REQUIRE(items.WriteOverrides(records, menusLists(base).SystemMenuItems()));
        const CKrXmlElement* changed = records.firstChildElement(QStringLiteral("changed"));
        REQUIRE(changed);
        // Each record is shown by its kind, UID and, for an addition, its index. The name after
        // "removed" is empty because a separator has no UID, so applying the record has to work
        // without one.
        CHECK(ribbonRecords(*changed) == QLatin1String("added M_NEWONE 1|removed "));
        menusLists(base).SystemMenuItems().ApplyOverrides(records);
        // Comparing the complete text of both groups covers the position of the new item and also
        // everything that the records should have left alone.
        CHECK(menusWritten(base).replace(QLatin1String("{m}"), QString()) ==
              menusWritten(main).replace(QLatin1String("{m}"), QString()));
    }
    SUBCASE("a clone of three levels is an independent copy with the same UIDs")
    {
        // The clone has no owner, so nothing else will delete it; the unique_ptr takes that over.
        std::unique_ptr<CKrUIRibbonSystemMenuItemImpl> copy(root->Clone());
        REQUIRE(copy);
        CHECK(copy->GetOwner() == nullptr);
        CHECK(copy->GetUID() == QLatin1String("RSM"));
        CKrUIRibbonSystemMenuItemImpl* exportCopy = menusItem(copy->GetItems(), 2);
        CKrUIRibbonSystemMenuItemImpl* exportItem = menusItem(root->GetItems(), 2);
        CHECK(exportCopy != exportItem);
        CHECK(exportCopy->GetUID() == QLatin1String("M_EXPORT"));
        // Follows Export, PDF and All down to the third level, which a copy of the direct children
        // alone would not contain.
        CHECK(menusItem(exportCopy->GetItems(), 0)->GetItems()->GetAt(0)->GetUID() == QLatin1String("M_PDF1"));
        CHECK(menusItem(copy->GetItems(), 1)->IsSeparator());
        CHECK(menusItem(copy->GetItems(), 1)->GetUID().isEmpty());
        CHECK(menusItem(copy->GetItems(), 3)->IsAtBottom());
        // Renames the PDF item in the copy and then reads the name in the source. Were the lower
        // levels shared, the source would change as well.
        menusItem(exportCopy->GetItems(), 0)->SetName(CKrString("Changed"));
        CHECK(menusItem(exportItem->GetItems(), 0)->GetName() == QLatin1String("PDF"));
    }
}

TEST_CASE("Bars and the application menu: a group file saves to the same bytes, overlays give the edited copy")
{
    RibbonWorld world;
    CKrUIGroupImpl* original = menusGroup(world, QStringLiteral("MAIN"), kMenusIds);
    REQUIRE(original->ReadXML(*ribbonXml(QLatin1String(kMenusFile)), false));
    // The text in kMenusFile is itself in the writer's form, so reading and writing must reproduce
    // it character for character. Any change to the writer's attribute order or defaults shows
    // here.
    QString expected = QLatin1String(kMenusFile);
    // The entry without id got a drawn UID, which the file does not carry.
    CHECK(menusWritten(original) == expected);

    CKrUIGroupImpl* edited = menusGroup(world, QStringLiteral("EDITED"), kMenusIds);
    REQUIRE(edited->ReadXML(*ribbonXml(QLatin1String(kMenusFile)), false));
    // Takes the name of the original, because the group name is part of the written text that is
    // compared at the end.
    edited->SetName(CKrString("MAIN"));
    // The second bar and the sub-page "PDF" lose all their entries, the
    // first bar is renamed, the application menu gains a separator at the
    // end and its first item a new command.
    CKrUIRibbonQuickAccessBar* small = edited->GetRibbonQuickAccessBars()->GetAt(1);
    KrUIRibbonDeleteQuickAccessBarItem(menusEntry(small, 0));
    edited->GetRibbonQuickAccessBars()->GetAt(0)->SetName(CKrString("Renamed"));
    CKrUIRibbonSystemMenuItemImpl* root = menusItem(edited->GetRibbonSystemMenuItems(), 0);
    CKrUIRibbonSystemMenuItemImpl* pdf = menusItem(menusItem(root->GetItems(), 2)->GetItems(), 0);
    CKrUIRibbonSystemMenuItem* all = pdf->GetItems()->GetAt(0);
    // Leaves PDF with an empty child list. That is a case of its own for the records, which must
    // state that the last entry went.
    REQUIRE(pdf->GetItems()->Remove(all));
    KrUIDeleteItem(all);
    // Becomes the fifth child of the root. Indexes 0 to 3 are unaffected, so the next line still
    // reaches New.
    REQUIRE(root->GetItems()->Add(KrUIRibbonMakeSystemMenuItem(CKrString())));
    menusItem(root->GetItems(), 0)->SetDefinition(edited->GetItemDefinitions()->Find(CKrString("ID_SAVE")));

    CKrXmlElement qa(QStringLiteral("ribbonsQA")), sm(QStringLiteral("ribbonsSM"));
    // Both record sets are written before either is applied. The original serves as the base of
    // the comparison and then as the target, so it must still be unedited while the differences
    // are taken.
    REQUIRE(menusLists(edited).WriteOverrides(CKrUIRibbonLists::kOverlayQuickAccessBars, qa, original->Ribbon()));
    REQUIRE(menusLists(edited).WriteOverrides(CKrUIRibbonLists::kOverlaySystemMenu, sm, original->Ribbon()));
    original->Ribbon().ApplyOverrides(CKrUIRibbonLists::kOverlayQuickAccessBars, qa);
    original->Ribbon().ApplyOverrides(CKrUIRibbonLists::kOverlaySystemMenu, sm);
    QString want = menusWritten(edited);
    // The two groups have ids of their own, which is no part of the comparison, so the id of the
    // edited group is replaced by the one from the file.
    want.replace(edited->GetId(), QStringLiteral("{m}"));
    // The replaced command's item came back under a UID of its own.
    const QString got = menusWritten(original);
    // The edited group kept the UID M_NEW on its live item, whereas the replayed record created a
    // new item with another UID. The expected text takes over that UID, because it is drawn and
    // cannot be written down beforehand.
    const QString newUid = menusItem(menusItem(original->GetRibbonSystemMenuItems(), 0)->GetItems(), 0)->GetUID();
    CHECK(newUid != QLatin1String("M_NEW"));
    want.replace(QLatin1String("UID=\"M_NEW\""), QStringLiteral("UID=\"%1\"").arg(newUid));
    CHECK(got == want);
}

TEST_CASE("An application-menu overlay with a negative index loads, the record placed at the end")
{
    RibbonWorld world;
    CKrUIGroupImpl* main = menusGroup(world, QStringLiteral("MAIN"), kMenusIds);
    REQUIRE(main->ReadXML(*ribbonXml(QLatin1String(kMenusFile)), false));
    // The menu had one top-level item, RSM. An index of -1 is not a valid position, and the item
    // has to be appended and not lost or put in front, which gives "RSM X".
    main->Ribbon().ApplyOverrides(
        CKrUIRibbonLists::kOverlaySystemMenu,
        *ribbonXml(QStringLiteral("<ribbonsSM><added UID='X' index='-1'><systemmenuitem UID='X' name='x'/></added>"
                                  "</ribbonsSM>")));
    // A removal and an addition in one overlay: Q1 and Q2 become Q1 alone, and the index -4 then
    // puts Q3 behind it.
    main->Ribbon().ApplyOverrides(
        CKrUIRibbonLists::kOverlayQuickAccessBars,
        *ribbonXml(QStringLiteral("<ribbonsQA><removed UID='Q2'/><added UID='Q3' index='-4'>"
                                  "<ribbonquickaccessbar UID='Q3' name='three'/></added></ribbonsQA>")));
    CHECK(ribbonUids(*main->GetRibbonSystemMenuItems()) == QLatin1String("RSM X"));
    CHECK(ribbonUids(*main->GetRibbonQuickAccessBars()) == QLatin1String("Q1 Q3"));
}
