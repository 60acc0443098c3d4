// Mouse and tablet buttons, double-click actions and temporary override
// keys in the model (no live objects but a recording live side): their
// elements, difference records and CUI import.
#include "KrUIButtonImpl.h"
#include "KrUIDoubleClickActionImpl.h"
#include "KrUIGroupImpl.h"
#include "KrUILiveSide.h"
#include "KrUIModelTestSupport.h"
#include "KrUITempOverrideKeyImpl.h"
#include "KrXmlTree.h"
#include <QObject>

namespace {
// Parses test XML into a document that owns its tree. The REQUIRE ends the running test on
// malformed input, so callers may dereference root without a check. They keep the returned
// document in a local, because root.get() is valid no longer than the document itself.
CKrXmlDocument bkXml(const QString& text)
{
    CKrXmlDocument document;
    REQUIRE(KrReadXml(text.toUtf8(), document));
    return document;
}

// Turns an element into one line of text that can be compared as a whole. The element is cloned
// because a document owns its root and the caller keeps its own. Dropping the newlines makes the
// comparison independent of line layout, and the cut after "?>" removes the XML declaration, which
// KrWriteXml is relied on to write.
QString bkFlat(const CKrXmlElement& element)
{
    CKrXmlDocument document;
    document.root = element.clone();
    QString text = QString::fromUtf8(KrWriteXml(document, 0));
    text.remove(QLatin1Char('\n'));
    return text.mid(text.indexOf(QLatin1String("?>")) + 2);
}

// Adds a definition to the group and returns a borrowed pointer to it. The name is the id in lower
// case, so a button whose name came from its definition can be told from one that was named in the
// XML: ID_ZOOM gives "id_zoom".
CKrUIItemDefinition* bkDefine(CKrUIGroup* group, const QString& id, const QString& command = QString())
{
    CKrUIItemDefinition* definition = NewKrUIItemDefinition(CKrString(id), nullptr);
    definition->SetName(CKrString(id.toLower()));
    definition->SetCommand(CKrString(command));
    REQUIRE(group->GetItemDefinitions()->Add(definition));
    return definition;
}

// A live side that makes a plain object for each live key and records the
// contexts it is given.
class BkLiveSide : public CKrUILiveSide
{
public:
    void UpdateActionText(CKrUIToolbarItem&) override {}
    void RebindShortcuts(CKrUIAccelerator&, const QKeySequence&) override {}
    void RemoveShortcuts(const CKrUIAccelerator&, const QKeySequence&) override {}
    void CompleteFunctionKeys() override {}
    // Stores the key's text as the object name, so a test can tell which sequence a live object
    // was made for. The object has no parent and its lifetime rests with the caller; the removal
    // subcase below watches it die through a QPointer.
    QObject* MakeTempOverrideKey(CKrUITempOverrideKey& key) override
    {
        auto* live = new QObject;
        live->setObjectName(KrUIKeyText(key.GetKeySequence()));
        return live;
    }
    // Logs the object name and the numeric context together. Shift+O given Qt::WidgetShortcut,
    // whose value is 0, is logged as "Shift+O=0".
    void SetTempOverrideKeyContext(QObject* live, int context) override { contexts << live->objectName() + QLatin1Char('=') + QString::number(context); }

    QStringList contexts;
};

// Installs the recording side for one scope and puts the earlier one back. The destructor body
// runs before the members are destroyed, so the global pointer has stopped naming side by the time
// side goes away.
struct BkLiveWorld
{
    BkLiveSide side;
    // Declared after side, and members are initialised in declaration order, so the side is fully
    // built when it is installed.
    CKrUILiveSide* previous = KrUISetLiveSide(&side);
    ~BkLiveWorld() { KrUISetLiveSide(previous); }
};
} // namespace

// The set-up above the subcases runs afresh for each of them, so the changes one subcase makes to
// the group do not reach the next.
TEST_CASE("buttons: the click element, the CUI numbering and the records by button number")
{
    UIModelWorld world;
    auto* group = static_cast<CKrUIGroupImpl*>(world.group(QStringLiteral("Main")));
    bkDefine(group, QStringLiteral("ID_PAN"));
    bkDefine(group, QStringLiteral("ID_ZOOM"));
    CKrUIButtonsCollectionImpl& mouse = group->Buttons(CKrUIGroup::kButtonsMouse);

    SUBCASE("an unknown macro leaves its button's number unused")
    {
        // CUI items carry no number of their own; it follows from their position, counted from 2.
        // ID_PAN gets 2, ID_NOWHERE would get 3 but has no definition and is dropped, and ID_ZOOM
        // still gets 4. Closing the gap would move later commands to other physical buttons.
        const CKrXmlDocument cui = bkXml(QStringLiteral(
            "<ButtonGroup><Alias>AUX1</Alias>"
            "<ButtonItem><MenuItem><MacroRef MenuMacroID='ID_PAN'/></MenuItem></ButtonItem>"
            "<ButtonItem><MenuItem><MacroRef MenuMacroID='ID_NOWHERE'/></MenuItem></ButtonItem>"
            "<ButtonItem><MenuItem><MacroRef MenuMacroID='ID_ZOOM'/></MenuItem></ButtonItem></ButtonGroup>"));
        // The import still reports success although one item could not be resolved.
        CHECK(mouse.ImportCUI(*cui.root, group));
        REQUIRE(mouse.GetCount() == 2);
        CHECK(mouse.Items()[0]->GetButtonNumber() == 2);
        CHECK(mouse.Items()[1]->GetButtonNumber() == 4);
        // The CUI item has no name element, so the button takes the name of its definition.
        CHECK(mouse.Items()[1]->GetName() == QStringLiteral("id_zoom"));
        CHECK(mouse.Aliases() == QStringList{QStringLiteral("AUX1")});
    }

    SUBCASE("reading, writing, the first of two numbers")
    {
        // Two clicks share number 3, the second of them has no UID, and the third is marked
        // obsolete. Reading keeps the shared number and drops the obsolete entry, which leaves two
        // buttons.
        const CKrXmlDocument section = bkXml(QStringLiteral(
            "<mouse_clicks><click UID='{a}' name='Pan' definition_ref='ID_PAN' button_num='3'/>"
            "<click name='Zoom' definition_ref='ID_ZOOM' button_num='3'/>"
            "<click UID='{gone}' definition_ref='ID_PAN' button_num='5' obsolete='TRUE'/></mouse_clicks>"));
        CHECK(mouse.ReadXML(section.root.get(), group, false));
        REQUIRE(mouse.GetCount() == 2);
        // With a duplicate number the lookup returns the button that was read first, so the order
        // of the elements matters.
        CHECK(mouse.FindByButtonNumber(3) == mouse.Items()[0]);
        // A click without a UID is given one while it is read. Its value is not known in advance,
        // so the expected text below takes it from the button itself.
        CHECK_FALSE(mouse.Items()[1]->GetUID().isEmpty());
        CKrXmlElement written(QStringLiteral("mouse_clicks"));
        mouse.WriteXML(written);
        CHECK(bkFlat(written) ==
              QStringLiteral("<mouse_clicks><click UID=\"{a}\" name=\"Pan\" definition_ref=\"ID_PAN\" button_num=\"3\"/>"
                             "<click UID=\"%1\" name=\"Zoom\" definition_ref=\"ID_ZOOM\" button_num=\"3\"/></mouse_clicks>")
                  .arg(QString(mouse.Items()[1]->GetUID())));
    }

    SUBCASE("a button given another command: added under a new UID, the old number removed; read back")
    {
        // The base group stands alone and needs its own ID_PAN, because definition_ref is resolved
        // among the definitions of the group handed to ReadXML.
        CKrUIGroupImpl base;
        bkDefine(&base, QStringLiteral("ID_PAN"));
        const CKrXmlDocument section = bkXml(QStringLiteral(
            "<s><click UID='{a}' name='Pan' definition_ref='ID_PAN' button_num='3'/>"
            "<click UID='{b}' name='Other' definition_ref='ID_PAN' button_num='4'/></s>"));
        base.Buttons(CKrUIGroup::kButtonsMouse).ReadXML(section.root.get(), &base, false);
        mouse.ReadXML(section.root.get(), group, false);
        // The two edits take different routes. Button 3 gets another definition, which is recorded
        // as an addition plus a removal, while the new name of button 4 fits in a "changed" record
        // that holds just that attribute.
        mouse.Items()[0]->SetDefinition(group->GetItemDefinitions()->Find(CKrString("ID_ZOOM")));
        mouse.Items()[1]->SetName(CKrString("Renamed"));
        // Fixes the next UID to be handed out, so the "added" record can be compared literally. It
        // has to be set before WriteOverrides, which asks for the UID.
        world.ui.uids = QStringList{QStringLiteral("{new}")};
        CKrXmlElement records(QStringLiteral("mouse_clicks"));
        CHECK(mouse.WriteOverrides(records, base.Buttons(CKrUIGroup::kButtonsMouse)));
        // The new UID goes into the record alone; the button in the live group keeps {a}.
        CHECK(mouse.Items()[0]->GetUID() == QStringLiteral("{a}"));
        CHECK(bkFlat(records) ==
              QStringLiteral("<mouse_clicks><added><click UID=\"{new}\" name=\"Pan\" definition_ref=\"ID_ZOOM\" "
                             "button_num=\"3\"/></added>"
                             "<changed button_number=\"4\" name=\"Renamed\"/>"
                             "<removed button_number=\"3\"/></mouse_clicks>"));
        CKrUIButtonsCollectionImpl& applied = base.Buttons(CKrUIGroup::kButtonsMouse);
        // ID_ZOOM must exist in the base group before the records are applied, since the added
        // click refers to it by id.
        bkDefine(&base, QStringLiteral("ID_ZOOM"));
        // Both the "added" and the "removed" record name button 3. Starting from buttons 3 and 4,
        // the result is still two buttons, and number 3 now runs ID_ZOOM, so the removal must hit
        // the old button and not the one just added.
        applied.ApplyOverrides(records);
        REQUIRE(applied.GetCount() == 2);
        CHECK(applied.FindByButtonNumber(3)->GetDefinition()->GetId() == QStringLiteral("ID_ZOOM"));
        CHECK(applied.FindByButtonNumber(4)->GetName() == QStringLiteral("Renamed"));
    }

    SUBCASE("the tablet buttons are in no difference file")
    {
        CKrUIGroupImpl base;
        // Button 9 is in this group and not in the base, a difference that would show up as a
        // click element if tablet buttons were recorded.
        group->Buttons(CKrUIGroup::kButtonsTabletShift).Add(NewKrUIButton(nullptr, 9));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.xml"));
        REQUIRE(group->SaveOverrides(base, CKrString(path)));
        CHECK_FALSE(readBytes(path).contains("<click"));
    }
}

TEST_CASE("double-click actions: exact class lookup, records and the CUI import")
{
    UIModelWorld world;
    auto* group = static_cast<CKrUIGroupImpl*>(world.group(QStringLiteral("Main")));
    bkDefine(group, QStringLiteral("ID_HATCHEDIT"));
    bkDefine(group, QStringLiteral("ID_PROPS"));
    CKrUIDoubleClickActionsCollectionImpl& actions = group->DoubleClickActions();
    // The classes HATCH and hatch differ in case alone, {h2} repeats HATCH, and the obsolete LINE
    // action is dropped on reading, which leaves three actions.
    const CKrXmlDocument section = bkXml(QStringLiteral(
        "<double_click_actions><action uid='{h}' name='Hatch' class='HATCH' definition_ref='ID_HATCHEDIT'/>"
        "<action uid='{l}' name='lower' class='hatch' definition_ref='ID_PROPS'/>"
        "<action uid='{h2}' name='Second' class='HATCH' definition_ref='ID_PROPS'/>"
        "<action uid='{o}' class='LINE' obsolete='TRUE'/></double_click_actions>"));
    REQUIRE(actions.ReadXML(section.root.get(), group, false));
    REQUIRE(actions.GetCount() == 3);

    // The class is compared with its case, and the first match wins: "HATCH" finds {h} and not
    // {h2}, "hatch" finds {l}, and "Hatch" finds nothing. An empty class gives null as well.
    CHECK(actions.FindByClass(CKrString("HATCH"))->GetUID() == QStringLiteral("{h}"));
    CHECK(actions.FindByClass(CKrString("hatch"))->GetUID() == QStringLiteral("{l}"));
    CHECK(actions.FindByClass(CKrString("Hatch")) == nullptr);
    CHECK(actions.FindByClass(CKrString()) == nullptr);

    SUBCASE("another definition: added under a new UID plus removed; read back one action")
    {
        CKrUIGroupImpl base;
        bkDefine(&base, QStringLiteral("ID_HATCHEDIT"));
        bkDefine(&base, QStringLiteral("ID_PROPS"));
        base.DoubleClickActions().ReadXML(section.root.get(), &base, false);
        // Changing the definition replaces the action in the records instead of changing it: {h}
        // is removed and a copy with a fresh UID is added.
        actions.Items()[0]->SetDefinition(group->GetItemDefinitions()->Find(CKrString("ID_PROPS")));
        world.ui.uids = QStringList{QStringLiteral("{fresh}")};
        CKrXmlElement records(QStringLiteral("double_click_actions"));
        actions.WriteOverrides(records, base.DoubleClickActions());
        CHECK(bkFlat(records) ==
              QStringLiteral("<double_click_actions><added id=\"{fresh}\"><action uid=\"{fresh}\" name=\"Hatch\" "
                             "class=\"HATCH\" definition_ref=\"ID_PROPS\"/></added>"
                             "<removed id=\"{h}\"/></double_click_actions>"));
        // The base goes from {h}, {l}, {h2} to {l}, {h2}, {fresh}. The new action is appended, so
        // {h2} now comes first among those of class HATCH and the lookup returns it instead of the
        // changed action.
        base.DoubleClickActions().ApplyOverrides(records);
        REQUIRE(base.DoubleClickActions().GetCount() == 3);
        const CKrUIDoubleClickAction* found = base.DoubleClickActions().FindByClass(CKrString("HATCH"));
        CHECK(found->GetUID() == QStringLiteral("{h2}"));
        CHECK(base.DoubleClickActions().Items()[2]->GetUID() == QStringLiteral("{fresh}"));
        CHECK(base.DoubleClickActions().Items()[2]->GetDefinition()->GetId() == QStringLiteral("ID_PROPS"));
    }

    SUBCASE("a CUI action has a name and a definition but no class")
    {
        CKrUIDoubleClickActionsCollectionImpl imported;
        imported.SetGroup(group);
        const CKrXmlDocument cui = bkXml(QStringLiteral(
            "<DoubleClickRoot><DoubleClickAction UID='DC_1'><Name>Hatch</Name>"
            "<MenuItem><MacroRef MenuMacroID='ID_HATCHEDIT'/></MenuItem></DoubleClickAction></DoubleClickRoot>"));
        CHECK(imported.ImportCUI(*cui.root, group));
        REQUIRE(imported.GetCount() == 1);
        CHECK(imported.Items()[0]->GetClass().isEmpty());
        // The UID in the CUI file is not taken over; the imported action has another one.
        CHECK(imported.Items()[0]->GetUID() != QStringLiteral("DC_1"));
        CHECK(imported.Items()[0]->GetDefinition()->GetId() == QStringLiteral("ID_HATCHEDIT"));
    }
}

TEST_CASE("temporary override keys: live keys, CUI codes and states, records, removal")
{
    UIModelWorld world;
    // Declared after world and therefore destroyed before it, so the earlier live side is back in
    // place when world is torn down. It is installed before the first key is made, so live keys
    // come from the recording side.
    BkLiveWorld live;
    auto* group = static_cast<CKrUIGroupImpl*>(world.group(QStringLiteral("Main")));
    bkDefine(group, QStringLiteral("ID_ORTHO_ON"), QStringLiteral("'_ortho 1"));
    bkDefine(group, QStringLiteral("ID_ORTHO_OFF"), QStringLiteral("'_ortho 0"));
    CKrUITempOverrideKeysCollectionImpl& keys = group->TempOverrideKeys();

    SUBCASE("plain function keys, obsolete keys and empty keys get no live key")
    {
        // F1, F5 and F12 without a modifier get no live key, while Shift+F5 and F13 do. Shift+A
        // appears twice to show that the obsolete flag alone takes the live key away.
        struct Case
        {
            const char* key;
            bool obsolete;
            bool live;
        } cases[] = {{"F5", false, false},   {"F1", false, false}, {"F12", false, false}, {"Shift+F5", false, true},
                     {"Shift+A", false, true}, {"F13", false, true}, {"Shift+A", true, false}, {"", false, false}};
        for (const Case& c : cases) {
            CAPTURE(c.key);
            CKrUITempOverrideKeyImpl key;
            key.SetObsolete(c.obsolete);
            key.SetKeySequence(QKeySequence(QString::fromLatin1(c.key)));
            CHECK((key.GetLiveKey() != nullptr) == c.live);
            // The sequence is kept and reads back unchanged even where no live key was made.
            CHECK(KrUIKeyText(key.GetKeySequence()) == QString::fromLatin1(c.key));
        }
    }

    SUBCASE("CUI: the code is a virtual key, only the exact states set the macros")
    {
        // The code is read as hexadecimal: 41 is 65, the letter A, and 70 to 7B cover F1 to F12.
        // Code 63 is the keypad 3 and so needs the keypad modifier to differ from the ordinary
        // digit. E7 has no matching key and zz is not a number; both give an empty sequence.
        struct Case
        {
            const char* code;
            QKeySequence key;
        } cases[] = {{"41", QKeySequence(Qt::Key_A)},
                     {"39", QKeySequence(Qt::Key_9)},
                     {"70", QKeySequence(Qt::Key_F1)},
                     {"7B", QKeySequence(Qt::Key_F12)},
                     {"25", QKeySequence(Qt::Key_Left)},
                     {"28", QKeySequence(Qt::Key_Down)},
                     {"63", QKeySequence(int(Qt::KeypadModifier) | Qt::Key_3)},
                     {"10", QKeySequence(Qt::Key_Shift)},
                     {"E7", QKeySequence()},
                     {"zz", QKeySequence()}};
        for (const Case& c : cases) {
            CAPTURE(c.code);
            // The state "Down" with a capital names the off macro and must not count as "down".
            // The macros of the key are the command texts of the definitions referred to, not
            // their ids.
            const CKrXmlDocument cui = bkXml(
                QStringLiteral("<OverrideRoot><Override><Name>Ortho</Name><Description>d</Description>"
                               "<Key Code='%1'/>"
                               "<OverrideItem KeyState='Down'><MenuItem><MacroRef MenuMacroID='ID_ORTHO_OFF'/>"
                               "</MenuItem></OverrideItem>"
                               "<OverrideItem KeyState='down'><MenuItem><MacroRef MenuMacroID='ID_ORTHO_ON'/>"
                               "</MenuItem></OverrideItem>"
                               "<OverrideItem KeyState='up'><MenuItem><MacroRef MenuMacroID='ID_ORTHO_OFF'/>"
                               "</MenuItem></OverrideItem></Override></OverrideRoot>")
                    .arg(QString::fromLatin1(c.code)));
            CKrUITempOverrideKeysCollectionImpl imported;
            imported.SetGroup(group);
            REQUIRE(imported.ImportCUI(*cui.root, group));
            // A code that yields no sequence does not discard the key: it is still imported with
            // its name and both macros.
            REQUIRE(imported.GetCount() == 1);
            const CKrUITempOverrideKeyImpl& key = *imported.Items()[0];
            CHECK(key.GetKeySequence() == c.key);
            CHECK(key.GetName() == QStringLiteral("Ortho"));
            CHECK(key.GetMacroDown() == QStringLiteral("'_ortho 1"));
            CHECK(key.GetMacroUp() == QStringLiteral("'_ortho 0"));
        }
    }

    // The subcases below start from these two keys, Shift+O and Shift+S. The two subcases above
    // build their own keys and do not use them.
    const CKrXmlDocument section = bkXml(QStringLiteral(
        "<temp_override_keys><key uid='{k}' name='Ortho' description='d' accelerator='Shift+O' macrodown='a' "
        "macroup='b'/><key uid='{j}' name='Snap' description='' accelerator='Shift+S' macrodown='c' macroup='d'/>"
        "</temp_override_keys>"));
    REQUIRE(keys.ReadXML(section.root.get(), group, false));
    REQUIRE(keys.GetCount() == 2);

    SUBCASE("a changed down macro is recorded alone and, read back, changes only that macro")
    {
        CKrUIGroupImpl base;
        // The base reads the same XML, so the edit that follows is the sole difference. It needs
        // no definitions, because these keys hold their macros as text.
        base.TempOverrideKeys().ReadXML(section.root.get(), &base, false);
        keys.Items()[0]->SetMacroDown(CKrString("z"));
        CKrXmlElement records(QStringLiteral("temp_override_keys"));
        keys.WriteOverrides(records, base.TempOverrideKeys());
        CHECK(bkFlat(records) ==
              QStringLiteral("<temp_override_keys><changed id=\"{k}\" macrodown=\"z\"/></temp_override_keys>"));

        base.TempOverrideKeys().ApplyOverrides(records);
        const CKrUITempOverrideKeyImpl& changed = *base.TempOverrideKeys().Items()[0];
        CHECK(changed.GetMacroDown() == QStringLiteral("z"));
        CHECK(changed.GetMacroUp() == QStringLiteral("b"));
        CHECK(changed.GetName() == QStringLiteral("Ortho"));
        CHECK(KrUIKeyText(changed.GetKeySequence()) == QStringLiteral("Shift+O"));
    }

    SUBCASE("merging a key of a known UID reads into it; an obsolete one goes")
    {
        // With the last argument of ReadXML true, an element whose UID is present updates that
        // key: {k} takes the new name and sequence. The obsolete element for {j} removes the key
        // already there, so one of two remains.
        const CKrXmlDocument overlay = bkXml(QStringLiteral(
            "<temp_override_keys><key uid='{k}' name='Again' accelerator='Shift+P' macrodown='m'/>"
            "<key uid='{j}' obsolete='true'/></temp_override_keys>"));
        REQUIRE(keys.ReadXML(overlay.root.get(), group, true));
        REQUIRE(keys.GetCount() == 1);
        CHECK(keys.Items()[0]->GetName() == QStringLiteral("Again"));
        // BkLiveSide names an object when it makes it, so this name shows that a live key was made
        // for the new sequence.
        CHECK(keys.Items()[0]->GetLiveKey()->objectName() == QStringLiteral("Shift+P"));
    }

    SUBCASE("Remove takes the live key away; an absent key is no success")
    {
        CKrUITempOverrideKeyImpl* key = keys.Items()[0];
        // A QPointer turns null when its object is destroyed, so the deletion can be checked
        // without touching freed memory.
        QPointer<QObject> liveKey = key->GetLiveKey();
        REQUIRE(liveKey);
        keys.SetShortcutContext(Qt::WidgetShortcut);
        CHECK(live.side.contexts.contains(QStringLiteral("Shift+O=%1").arg(int(Qt::WidgetShortcut))));
        // Remove destroys the live object at once, without waiting for the event loop, but leaves
        // the key itself to the caller. The key therefore stays usable for the checks that follow
        // and is deleted by hand after them.
        CHECK(keys.Remove(key));
        CHECK(liveKey.isNull());
        CHECK(key->GetLiveKey() == nullptr);
        CHECK_FALSE(keys.Remove(key));
        delete key;

        // Detaching by sequence also strips the live key, and the count falls from one to zero.
        CKrUITempOverrideKey* detached = keys.DetachByKeySequence(QKeySequence(QStringLiteral("Shift+S")));
        REQUIRE(detached != nullptr);
        CHECK(KrUITempOverrideKeyImpl(detached)->GetLiveKey() == nullptr);
        CHECK(keys.GetCount() == 0);
    }
}
