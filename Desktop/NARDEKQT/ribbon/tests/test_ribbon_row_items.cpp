// The row-item factory's choices, split buttons, toggles and the small
// generic row items: what each shows, what it runs and what it reports.
#include "KrCIPCommandsOrigin.h"
#include "KrCommandWindow.h"
#include "KrDocumentStub.h"
#include "KrMainFrameStub.h"
#include "KrRibbonRowImpl.h"
#include "KrRibbonSpecialToggles.h"
#include "KrRibbonRowItems.h"
#include "KrRibbonSliders.h"
#include "KrRibbonSplitButtonImpl.h"
#include "KrRibbonTableSplitButtons.h"
#include <memory>
#include "KrRibbonTestSupport.h"
#include "KrRibbonToggleButtonImpl.h"
#include "KrTestSupport.h"
#include "OdRxDictionary.h"
#include "OdSysVarDict.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <doctest/doctest.h>

using namespace KrRibbonTest;

namespace KrRibbonRowItemsTest {
// Offers one group to the code under test and stands in for the hooks that hear of each created
// control. A case reads the ids from heard and may set supply to have a hook deliver the widget.
class FactoryUI : public UI
{
public:
    CKrUIGroup* GetGroup(const CKrString& name) const override
    {
        // The main group is found by its name in any case; any other name gives null.
        return QString(name).compare(QLatin1String("MAIN"), Qt::CaseInsensitive) == 0 ? group : nullptr;
    }
    CKrUIGroup* GetMainGroup() const override { return group; }
    void NotifyRibbonControlCreated(const CKrString& id, QWidget*& widget) override
    {
        // Noted before the widget is looked at, so heard also names controls that already have
        // one.
        heard << QString(id);
        // Fills in a widget only where the factory made none. The test of supply is needed because
        // calling an empty std::function throws.
        if (!widget && supply)
            widget = supply(id);
    }
    // Borrowed: FactoryScope points it to its own group, and nothing here deletes it.
    Group* group = nullptr;
    QStringList heard;
    std::function<QWidget*(const CKrString&)> supply;
};

// A main frame that hands out the command window it was given; the pointer is borrowed from
// FactoryScope.
class Frame : public CKrMainFrameStub
{
public:
    CKrCommandWindow* GetCommandWindow() const override { return window; }
    CKrCommandWindow* window = nullptr;
};

// Keeps the text of each expression and runs none of them. A command therefore has no effect on
// the drawing, and a case can compare exactly what would have run, in order.
class RunServices : public Services
{
public:
    OdResBufPtr ExecuteExpression(const CKrString& text, const CKrExpressionParserData*) override
    {
        ran << QString(text);
        // A null result: there is no value to give, as nothing was evaluated.
        return OdResBufPtr();
    }
    QStringList ran;
};

struct Document : CKrDocumentStub
{
    // Each document gets a database of its own, shared with whoever asks for it.
    OdDbDatabasePtr database = OdRxObjectImpl<OdDbDatabase>::createObject();
    OdDbDatabasePtr GetDatabase() const override { return database; }
};

// The scope with a group "MAIN", services that keep what runs, a command
// window and an active document.
struct FactoryScope : Scope
{
    FactoryUI factoryUI;
    Group main;
    RunServices runServices;
    Frame frame;
    CKrCommandWindow commandWindow;
    // The services get a second reference to it in the constructor, so a case can take the active
    // document away from them while this one stays alive.
    std::shared_ptr<Document> document = std::make_shared<Document>();
    // Ties the parts together by plain pointers to the scope's own members, which is why the scope
    // has to stay at one address.
    FactoryScope()
    {
        factoryUI.group = &main;
        runServices.ui = &factoryUI;
        runServices.host = &host;
        runServices.frame = &frame;
        frame.window = &commandWindow;
        runServices.documents.document = document;
        // Done last, once the user interface, host, frame and document are in place, because code
        // that is reached through the services reads them from there.
        SetKrSystemServices(&runServices);
    }
    // The group keeps the address and not a copy, and lookups return that same address. The
    // definition must live as long as the group is searched.
    void Add(Definition& definition) { main.definitions.Add(&definition); }
};

// Listens to one or more ribbon items through a click handler and keeps what they report, for a
// case to compare afterwards.
struct Events
{
    std::vector<CKrRibbonItemEvent> heard;
    // Runs parallel to heard: the item at an index sent the event at the same index.
    std::vector<CKrRibbonItem*> from;
    // The handler carries this object's address as its context, so the Events must stay in place
    // for as long as the item may still report.
    CKrRibbonClickHandler Handler()
    {
        CKrRibbonClickHandler handler;
        handler.context = this;
        // A lambda without captures turns into the plain function pointer the handler takes; the
        // object to write to comes in through the context.
        handler.function = [](void* context, CKrRibbonItem* item, CKrRibbonItemEvent* event) {
            // Copies the event, so a case can read it after the call that reported it has
            // returned.
            static_cast<Events*>(context)->heard.push_back(*event);
            static_cast<Events*>(context)->from.push_back(item);
        };
        return handler;
    }
    std::vector<int> Kinds() const
    {
        std::vector<int> kinds;
        for (const CKrRibbonItemEvent& e : heard)
            kinds.push_back(e.kind);
        return kinds;
    }
};

// How often the recorder has counted a command as started from the ribbon, 0 if it is not listed.
// The counts are not reset here, so a case compares with a number it took beforehand.
int ribbonUses(const QString& command)
{
    const auto commands = GetCommandsOriginRecorder()->Commands(CKrCIPCommandsOriginRecorder::kRibbon);
    const auto at = commands.find(CKrString(command));
    return at == commands.end() ? 0 : at->second;
}

// A toggle item that is told apart by its id alone: the style is fixed and the definition
// reference is the same string as the tip.
class ToggleItem : public RowItem<CKrUIRibbonToggleButton, CKrUIRibbonItem::kToggleButton>
{
public:
    using RowItem::RowItem;
    const CKrString& GetTip() const override { return m_tip; }
    void SetTip(const CKrString& tip) override { m_tip = tip; }
    int GetButtonStyle() const override { return 3; }
    void SetButtonStyle(int) override {}
    const CKrString& GetDefinitionRef() const override { return m_tip; }

private:
    CKrString m_tip;
};

// A plain button item with a fixed style; a case chooses the id, by which the factory looks for
// the definition.
class ButtonItem : public RowItem<CKrUIRibbonButton, CKrUIRibbonItem::kButton>
{
public:
    using RowItem::RowItem;
    const CKrString& GetTip() const override { return m_tip; }
    void SetTip(const CKrString& tip) override { m_tip = tip; }
    int GetButtonStyle() const override { return 1; }
    void SetButtonStyle(int) override {}

private:
    CKrString m_tip;
};

// A split button item with settable behavior and a list of entries. Its list type 2 and button
// style 1 are fixed, and their setters do nothing.
class SplitItem : public RowItem<CKrUIRibbonSplitButton, CKrUIRibbonItem::kSplitButton>
{
public:
    // The behavior is what the preview cases later find as the type of the button that was made.
    explicit SplitItem(const QString& id, int behavior = 2) : RowItem(id), m_behavior(behavior) {}
    const CKrString& GetTip() const override { return m_tip; }
    void SetTip(const CKrString& tip) override { m_tip = tip; }
    // All icon getters return one empty icon, so a picture seen on a button cannot be the item's
    // own.
    const QIcon& GetIcon(int) const override { return m_icon; }
    const QIcon& GetDarkIcon(int) const override { return m_icon; }
    const QIcon& GetLightIcon(int) const override { return m_icon; }
    const CKrString& GetDarkIconName(CKrString&) const override { return m_tip; }
    void SetDarkIcon(const CKrString&, const CKrString&) override {}
    const CKrString& GetLightIconName(CKrString&) const override { return m_tip; }
    void SetLightIcon(const CKrString&, const CKrString&) override {}
    int GetBehavior() const override { return m_behavior; }
    void SetBehavior(int behavior) override { m_behavior = behavior; }
    int GetListType() const override { return 2; }
    void SetListType(int) override {}
    int GetButtonStyle() const override { return 1; }
    void SetButtonStyle(int) override {}
    bool IsAssorting() const override { return false; }
    void SetAssorting(bool) override {}
    CKrUIRibbonRowItemCollection* GetItems() override { return &entries; }
    // Holds addresses only. The entries belong to the case and must outlive the item's use.
    ItemList<CKrUIRibbonRowItem> entries;

private:
    CKrString m_tip;
    QIcon m_icon;
    int m_behavior;
};

// A row panel item whose rows a case fills in; the resize type, priority and top flag are fixed.
class RowPanelItem : public RowItem<CKrUIRibbonRowPanel, CKrUIRibbonItem::kRowPanel>
{
public:
    using RowItem::RowItem;
    const CKrString& GetResizeType() const override { return m_type; }
    void SetResizeType(const CKrString&) override {}
    int GetPriority() const override { return 0; }
    void SetPriority(int) override {}
    // Returns a reference, so the flag needs a member to refer to; a literal would be a temporary.
    const bool& GetTop() const override { return m_top; }
    void SetTop(const bool&) override {}
    CKrUIRibbonRowCollection* GetRows() override { return &rows; }
    ItemList<CKrUIRibbonRow> rows;

private:
    CKrString m_type;
    bool m_top = false;
};

// A variable dictionary entry that the factory's check finds, read from
// the drawing's header.
void registerVariable(const char* name)
{
    OdRxDictionaryPtr registry = odrxSysRegistry();
    // The registry is shared by the whole program: the dictionary is made when it is missing, and
    // an existing one is used as it is.
    if (!registry->getAt(OdString("ODDB_SYSVARDICT")).get())
        registry->putAt(OdString("ODDB_SYSVARDICT"), OdRxObjectImpl<OdRxDictionary>::createObject());
    auto* variables = dynamic_cast<OdRxDictionary*>(registry->getAt(OdString("ODDB_SYSVARDICT")).get());
    REQUIRE(variables);
    // A second call for the same name leaves the first entry in place.
    if (variables->has(OdString(name)))
        return;
    OdSmartPtr<OdSysVarInfo> info = OdRxObjectImpl<OdSysVarInfo>::createObject();
    const OdString key(name);
    // Copies the key, since the getter lives on in the dictionary after this function has
    // returned. It reads from whichever database it is handed and stores no value itself.
    info->m_getter = [key](OdDbDatabase* database) { return database->headerVar(key); };
    variables->putAt(key, info);
}
} // namespace KrRibbonRowItemsTest

using namespace KrRibbonRowItemsTest;

// One row factory with a group of six definitions. The toggle part replaces entries of the shared
// class registry for a while and has to put them back before the case ends.
TEST_CASE("row-item factory: control definitions, toggle classes by table, labels, buttons and hooks")
{
    FactoryScope scope;
    Definition layer(QStringLiteral("control_Layer"), QStringLiteral("Layer"), QString());
    Definition separate(QStringLiteral("KrHatchSeperateMode"), QStringLiteral("Separate"), QStringLiteral("^C^C_X"));
    Definition layerPalette(QStringLiteral("ID_LAYER"), QStringLiteral("Layers"), QStringLiteral("^C^C_LAYER"));
    Definition gap(QStringLiteral("ID_HatchGapIcon"), QStringLiteral("Gap"), QString(), SquareIcon());
    Definition angle(QStringLiteral("ID_HatchAngleIcon"), QStringLiteral("Angle"), QString(), SquareIcon());
    Definition modify(QStringLiteral("menu_MOD"), QStringLiteral("Drawings"), QString());
    // All are found through the group, whose list holds their addresses; they live to the end of
    // the case.
    for (Definition* d : {&layer, &separate, &layerPalette, &gap, &angle, &modify})
        scope.Add(*d);

    // The definition of a control id.
    CHECK(FindControlDefinition(CKrString("LayerControl")) == &layer);
    // Two ways lead to a definition: "LayerControl" goes to one with another id, "control_Layer",
    // while this id is the definition's own. Case matters, as the next line shows.
    CHECK(FindControlDefinition(CKrString("KrHatchSeperateMode")) == &separate);
    CHECK(FindControlDefinition(CKrString("layercontrol")) == nullptr);
    CHECK(FindControlDefinition(CKrString("NoSuchControl")) == nullptr);

    CKrRibbonRowImpl row;
    // The palette toggle of "KrLayerCommandToggleButton" is palette 7's
    // dock-widget toggle; a 3D-mouse toggle gets its mode.
    std::vector<std::pair<QString, int>> made;
    // Registers a maker that notes the class name and the argument it was called with and returns
    // a plain toggle. The makers keep a reference to made, a local of this case, so they must be
    // taken out of the registry before the case ends.
    const auto record = [&made](const char* className) {
        KrRegisterRibbonClass(QString::fromLatin1(className), [&made, className](const KrRibbonClassArgs& args) {
            made.emplace_back(QString::fromLatin1(className), args.argument);
            return static_cast<QWidget*>(new CKrRibbonToggleButtonImpl);
        });
    };
    record("CKrRibbonDockWidgetToggleButtonImpl");
    record("CKrRibbon3DMouseToggleButtonImpl");
    record("CKrRibbonDialogToggleButtonImpl");
    ToggleItem layers(QStringLiteral("KrLayerCommandToggleButton"));
    ToggleItem rotate(QStringLiteral("Kr3DMouseRotateToggleButton"));
    // The widget itself does not matter here; what counts is which maker was called and with what
    // argument.
    delete row.CreateToggleButton(&layers);
    delete row.CreateToggleButton(&rotate);
    // Three classes are registered but two items were made, so this also shows that the dialog
    // toggle's maker was not used.
    REQUIRE(made.size() == 2);
    CHECK(made[0] == std::make_pair(QStringLiteral("CKrRibbonDockWidgetToggleButtonImpl"), 7));
    CHECK(made[1] == std::make_pair(QStringLiteral("CKrRibbon3DMouseToggleButtonImpl"), 2));
    // Registering an empty maker takes the class out again, and with it the reference to made.
    for (const char* name : {"CKrRibbonDockWidgetToggleButtonImpl", "CKrRibbon3DMouseToggleButtonImpl",
                             "CKrRibbonDialogToggleButtonImpl"})
        KrRegisterRibbonClass(QString::fromLatin1(name), KrRibbonClassMaker());
    // Unregistered, the plain toggle stands in, named by the item.
    std::unique_ptr<QWidget> plain(row.CreateToggleButton(&layers));
    REQUIRE(plain);
    // Asks for the exact class name, because qobject_cast would accept a derived toggle as well.
    CHECK(QString::fromLatin1(plain->metaObject()->className()) == QLatin1String("CKrRibbonToggleButtonImpl"));
    CHECK(plain->objectName() == QStringLiteral("KrLayerCommandToggleButton"));
    // The program's own toggles back for the cases that follow.
    std::map<QString, KrRibbonClassMaker> own;
    KrAddSpecialToggleClasses(own);
    for (auto& entry : own)
        KrRegisterRibbonClass(entry.first, entry.second);

    // A button without a definition of its control id gives no widget.
    ButtonItem orphan(QStringLiteral("NoSuchControl"));
    CHECK(row.CreateButton(&orphan) == nullptr);

    // An unknown control id still reaches the hooks, which may supply a widget.
    scope.factoryUI.heard.clear();
    CHECK(row.CreateControl(CKrString("KrUnknownControl"), CKrString("x")) == nullptr);
    CHECK(scope.factoryUI.heard == QStringList({"KrUnknownControl"}));
    // The same id now yields a widget: the factory passes on what the hook supplied, and the case
    // owns it.
    scope.factoryUI.supply = [](const CKrString&) { return new QLabel(QStringLiteral("hooked")); };
    std::unique_ptr<QWidget> hooked(row.CreateControl(CKrString("KrUnknownControl"), CKrString("x")));
    CHECK(qobject_cast<QLabel*>(hooked.get()));

    // Labels: small button size + 4 wide, one and a half times that for the
    // hatch gap's.
    Control gapItem(QStringLiteral("KrRibbonLabel"));
    // Both labels have the same control id; the UID leads to the definition and so to the icon and
    // the width.
    gapItem.SetUID(CKrString("ID_HatchGapIcon"));
    Control angleItem(QStringLiteral("KrRibbonLabel"));
    angleItem.SetUID(CKrString("ID_HatchAngleIcon"));
    QWidget* gapLabel = row.CreateLabel(&gapItem);
    QWidget* angleLabel = row.CreateLabel(&angleItem);
    REQUIRE(gapLabel);
    REQUIRE(angleLabel);
    const int small = CKrUtils::GetRibbonSmallButtonSize().width();
    CHECK(angleLabel->width() == small + 4);
    // If the small size were 16, the angle label would be 20 wide and the gap label 20 * 3 / 2 =
    // 30.
    CHECK(gapLabel->width() == (small + 4) * 3 / 2);
    CHECK(gapLabel->height() == small);

    // The open drawings list shows icon 82.
    std::unique_ptr<QWidget> drawings(row.CreateControl(CKrString("KrOpenDrawingsList"), CKrString("Open")));
    auto* list = qobject_cast<CKrRibbonSplitButtonImpl*>(drawings.get());
    REQUIRE(list);
    const int large = CKrUtils::GetRibbonBigButtonSize().width();
    // The text comes from the definition "menu_MOD" and not from the "Open" that was passed in.
    CHECK(list->text() == QStringLiteral("Drawings"));
    // QIcon has no comparison, so both icons are drawn at the same size and their images compared.
    // Two empty icons would compare equal as well, hence the check that follows.
    CHECK(list->icon().pixmap(large).toImage() == CKrUtils::GetIcon(82, large, false).pixmap(large).toImage());
    CHECK_FALSE(list->icon().isNull());
}

// The services only note the command, so nothing switches the variable. This lets the case tell
// the state after the click from the state that is read back from the variable.
TEST_CASE("variable toggles: made only for a known variable; its command runs and the variable sets the state" *
          KrRunnerOnly("it adds a variable to the running program's variable dictionary"))
{
    FactoryScope scope;
    CKrRibbonRowImpl row;
    // A variable the dictionary does not know: no widget.
    ToggleItem clipping(QStringLiteral("KrBimClippingBoxToggleButton"));
    CHECK(row.CreateToggleButton(&clipping) == nullptr);
    ToggleItem callouts(QStringLiteral("KrBimCalloutSymbolToggleButton"));
    // Has to come before the toggle is made, as the factory refuses a variable that the dictionary
    // lacks, just as it did with the clipping box above.
    registerVariable("BIMCALLOUTSONOFF");
    std::unique_ptr<QWidget> made(row.CreateToggleButton(&callouts));
    auto* toggle = dynamic_cast<CKrSysVarRibbonToggleButton*>(made.get());
    REQUIRE(toggle);

    OdDbDatabase* database = scope.document->database.get();
    // The variable starts as false and stays so for the whole case, so each time the toggle reads
    // it, it ends unchecked.
    database->initHeaderVar(OdString("BIMCALLOUTSONOFF"), OdResBuf::newRb(290, false).get());
    toggle->click();
    // The click checks the button at once, before any answer from the variable.
    CHECK(toggle->isChecked());
    CHECK(scope.runServices.ran == QStringList({"^C^C_BIMCALLOUTS"}));
    // The command left the variable 0: the end of the command unchecks.
    toggle->commandEnded(nullptr, nullptr);
    CHECK_FALSE(toggle->isChecked());

    // The name must match exactly.
    toggle->setChecked(true);
    toggle->headerSysVarChanged(database, OdString("bimcalloutsonoff"));
    CHECK(toggle->isChecked());
    toggle->headerSysVarChanged(database, OdString("BIMCALLOUTSONOFF"));
    CHECK_FALSE(toggle->isChecked());
}

// Three independent parts: the delayed refresh, the navigator's enabled state and the events of a
// plain toggle.
TEST_CASE("toggle refresh: invalidations of one turn give one refresh; the navigator follows the application")
{
    FactoryScope scope;
    // Counts the refreshes instead of doing them.
    struct Counting : CKrRibbonToggleButtonUIControl
    {
        void UpdateCheckState() override { ++refreshes; }
        int refreshes = 0;
    } toggle;
    toggle.refreshes = 0;
    toggle.Invalidate();
    toggle.Invalidate();
    toggle.Invalidate();
    // Invalidating only marks the toggle. The refresh waits for the event loop, so none has
    // happened yet and the three calls can be served by one.
    CHECK_FALSE(toggle.IsValid());
    QApplication::processEvents();
    CHECK(toggle.refreshes == 1);
    CHECK(toggle.IsValid());

    // The property belongs to the application object that all cases share; the old value is put
    // back below.
    const QVariant navigatorBefore = qApp->property("hasViewNavigatorInActiveView");
    qApp->setProperty("hasViewNavigatorInActiveView", false);
    CKrViewNavigatorRibbonToggleButton navigator(nullptr, CKrString("^C^C_VIEWNAVIGATOR _T"),
                                                 CKrString("^C^C_VIEWNAVIGATOR _T"));
    // Takes the enabled state from the property, which is false at this point.
    navigator.UpdateCheckState();
    CHECK_FALSE(navigator.isEnabled());
    // Told through the application's property; the drawing's missing view
    // protocol disables it again instead of ending the program.
    qApp->setProperty("hasViewNavigatorInActiveView", true);
    navigator.UpdateFromDatabase(nullptr);
    CHECK(navigator.isEnabled());
    qApp->setProperty("hasViewNavigatorInActiveView", navigatorBefore);

    // A plain toggle with a handler reports kind 0, then kind 5.
    CKrRibbonToggleButtonImpl plain;
    Events events;
    static_cast<CKrRibbonToggleButton&>(plain).SetClickHandler(events.Handler());
    plain.click();
    CHECK(events.Kinds() == std::vector<int>({0, 5}));
    // The handler passes the item as an interface pointer, so the widget is cast to its interface
    // for the comparison.
    CHECK(events.from[1] == static_cast<CKrRibbonToggleButton*>(&plain));
}

// Works on one button from start to end, so each part relies on the entries that the earlier ones
// left: first Line, Arc and Circle, then a handled entry, a separator and Point.
TEST_CASE("split buttons: the current entry, choosing and clicking, handlers, separators and insertion")
{
    FactoryScope scope;
    CKrRibbonSplitButtonImpl split;
    // Three colors, so that comparing pictures tells which entry's icon the button shows.
    const QIcon red = SquareIcon(Qt::red), green = SquareIcon(Qt::green), blue = SquareIcon(Qt::blue);
    split.AddItem(red, QStringLiteral("Line"), QStringLiteral("^C^C_LINE"), QStringLiteral("Draws lines"));
    split.AddItem(green, QStringLiteral("Arc"), QStringLiteral("^C^C_ARC"), QString());
    split.AddItem(blue, QStringLiteral("Circle"), QStringLiteral("^C^C_CIRCLE"), QStringLiteral("Circles"));
    // The first is current.
    CHECK(split.text() == QStringLiteral("Line"));
    CHECK(split.toolTip() == QStringLiteral("Draws lines"));
    CHECK(split.icon().pixmap(16).toImage() == red.pixmap(16).toImage());

    // Choosing the second runs it, counts it and makes it current; a click
    // runs it again.
    const int arcs = ribbonUses(QStringLiteral("_ARC"));
    split.GetMenu()->actions()[1]->trigger();
    CHECK(split.text() == QStringLiteral("Arc"));
    // Arc was added without a description, so its text serves as the tooltip; Line showed its
    // description instead.
    CHECK(split.toolTip() == QStringLiteral("Arc"));
    // The face changes at once, while the command is looked for only after the pending events have
    // run.
    QApplication::processEvents();
    CHECK(scope.runServices.ran == QStringList({"^C^C_ARC"}));
    CHECK(ribbonUses(QStringLiteral("_ARC")) == arcs + 1);
    split.click();
    QApplication::processEvents();
    CHECK(scope.runServices.ran == QStringList({"^C^C_ARC", "^C^C_ARC"}));

    // An entry run by its definition's handler emits nothing.
    struct Context : CKrUIContext
    {
        void Execute(CKrUIItemDefinition* d) override { ran << QString(d->GetId()); }
        QStringList ran;
    } context;
    Definition handled(QStringLiteral("ID_HANDLED"), QStringLiteral("Handled"), QString(), SquareIcon());
    // With a context set, the definition is run by that handler and its command text is left out.
    handled.context = &context;
    CommandButton handledItem(QStringLiteral("B_Handled"), &handled);
    split.AddDefinitionItem(&handledItem);
    QAction* handledAction = split.GetActionList().last();
    // The mark on the action by which an entry with its own handler can be told from one that
    // carries a command text.
    CHECK(handledAction->property("CUSTOM-COMMAND-HANDLER").isValid());
    // Emptied, so that anything in it afterwards would come from the handled entry.
    scope.runServices.ran.clear();
    handledAction->trigger();
    QApplication::processEvents();
    CHECK(context.ran == QStringList({"ID_HANDLED"}));
    CHECK(scope.runServices.ran.isEmpty());

    // Separators count in the menu only; insertion keeps the current entry
    // and the descriptions with their entries.
    CKrRibbonSplitButton& face = split;
    auto* separator = new CKrRibbonSplitButtonItemImpl(&split);
    separator->SetSeparator(true);
    // Clears the current entry of the interface, so that the choice made next by list index is the
    // only one in force.
    face.SetCurrentSplitButtonItem(nullptr);
    split.SelectIndex(2); // Circle
    // Four entries at this point: Line, Arc, Circle and the handled one. No separator is among
    // them yet, so the menu and the list have the same length.
    const int count = face.GetSplitButtonItemCount();
    // The menu grows to five while the list of entries stays at four, so from here on a menu
    // position and a list index can differ.
    face.InsertSplitButtonItem(0, separator);
    CHECK(face.GetSplitButtonItemCount() == count + 1);
    CHECK(split.GetActionList().size() == count);
    auto* first = new CKrRibbonSplitButtonItemImpl(&split);
    first->SetSeparator(false);
    first->setText(QStringLiteral("Point"));
    first->setToolTip(QStringLiteral("Points"));
    face.InsertSplitButtonItem(1, first); // after the separator: the first entry of the list
    CHECK(split.GetActionList().first() == first);
    // The descriptions are a list parallel to the entries. Had the new one not been inserted at
    // the same place, Line's text would now stand beside Point.
    CHECK(split.GetDescriptions().first() == QStringLiteral("Points"));
    CHECK(split.GetDescriptions().at(1) == QStringLiteral("Draws lines"));
    CHECK(face.GetCurrentSplitButtonItem() == nullptr); // Circle is a plain action, not an entry face
    // The list is now Point, Line, Arc, Circle, Handled. The current index had to move from 2 to 3
    // to stay on Circle; left at 2 it would name Arc.
    CHECK(split.GetActionList().at(split.GetCurrentIndex())->text() == QStringLiteral("Circle"));
    // Removing the current entry moves the current index onto a remaining one.
    face.RemoveSplitButtonItemAt(face.GetSplitButtonItemCount() - 1); // the handled entry
    // Chooses the last entry, Circle at index 3, so that the next removal hits the current one.
    // Three entries remain, and an unchanged index of 3 would lie past the end.
    split.SelectIndex(split.GetActionList().size() - 1);
    face.RemoveSplitButtonItemAt(face.GetSplitButtonItemCount() - 1);
    CHECK(split.GetCurrentIndex() < split.GetActionList().size());
}

// Two buttons: one shows what a new button starts with and how type 1 behaves, the other is used
// after the active document has gone.
TEST_CASE("split buttons: new ones start with list style 2; type 1 keeps its own face; no document runs nothing")
{
    FactoryScope scope;
    CKrRibbonSplitButtonImpl split;
    CHECK(split.GetListStyle() == 2);
    CHECK(split.GetType() == 0);
    CHECK(split.GetSplitButtonStyle() == 0);
    // Set before the entry is added, since adding the first entry is what normally gives the
    // button its face. The tooltip then follows the button's own text too.
    split.SetType(1);
    split.setText(QStringLiteral("Own"));
    split.AddItem(SquareIcon(), QStringLiteral("Line"), QStringLiteral("^C^C_LINE"), QString());
    CHECK(split.text() == QStringLiteral("Own"));
    CHECK(split.toolTip() == QStringLiteral("Own"));

    CKrRibbonSplitButtonImpl other;
    other.AddItem(SquareIcon(), QStringLiteral("Line"), QStringLiteral("^C^C_LINE"), QString());
    other.AddItem(SquareIcon(), QStringLiteral("Arc"), QStringLiteral("^C^C_ARC"), QString());
    // Takes the document from the services only; the scope still holds it.
    scope.runServices.documents.document.reset();
    other.GetMenu()->actions()[1]->trigger();
    QApplication::processEvents();
    // The choice still becomes the current entry; only the run is left out.
    CHECK(other.text() == QStringLiteral("Arc"));
    CHECK(scope.runServices.ran.isEmpty());
}

// Each table button is of the same class and differs by its kind number, so the case compares the
// number and not just the class.
TEST_CASE("split buttons: the table buttons by their UID, with their entries and kind")
{
    FactoryScope scope;
    CKrRibbonRowImpl row;
    Definition merge(QStringLiteral("ID_MERGEALL"), QStringLiteral("Merge All"), QStringLiteral("^C^C_MERGEALL"));
    // The kind depends on the UID, and "rsb_tabledata" shows that its case does not matter.
    const std::pair<const char*, int> cases[] = {{"RSB_66", 0},          {"rsb_tabledata", 1},
                                                 {"RSB_TABLEFORMULA", 2}, {"RSB_TABLECELLLOCKING", 3},
                                                 {"RSB_TABLEAUTOFORMULA", 4}};
    for (const auto& c : cases) {
        CAPTURE(c.first);
        // The same id each time, so the UID alone decides which button is made.
        SplitItem item(QStringLiteral("Table"));
        item.SetUID(CKrString(c.first));
        CommandButton entry(QStringLiteral("B_Merge"), &merge);
        item.entries.Add(&entry);
        // Declared after the item and its entry, so the widget is destroyed before the objects it
        // was built from.
        std::unique_ptr<QWidget> made(row.CreateSplitButton(&item));
        auto* table = qobject_cast<CKrRibbonMergeTableCellsSplitButtonImpl*>(made.get());
        REQUIRE(table);
        CHECK(table->GetTableKind() == c.second);
        REQUIRE(table->GetActionList().size() == 1);
        CHECK(table->GetActionList()[0]->text() == QStringLiteral("Merge All"));
    }
}

// The action carries two icons of different colors, so the picture tells which of them the button
// took.
TEST_CASE("split buttons: the current entry's large icon when it has one; its text unless the type is 3")
{
    FactoryScope scope;
    const QIcon red = SquareIcon(Qt::red), blue = SquareIcon(Qt::blue);
    const struct
    {
        int type;
        const char* text;
    } cases[] = {{0, "Line"}, {2, "Line"}, {3, "Own"}};
    for (const auto& c : cases) {
        CAPTURE(c.type);
        CKrRibbonSplitButtonImpl split;
        // Type and own text come before the action, because the face is taken when the first
        // action is added. Type 3 takes the icon and keeps the text "Own"; types 0 and 2 take both
        // from the entry.
        split.SetType(c.type);
        split.setText(QStringLiteral("Own"));
        auto* action = new QAction(red, QStringLiteral("Line"), &split);
        // Once this property is set, the button shows it in place of the action's normal red icon.
        action->setProperty("LARGE_ICON", QVariant::fromValue(blue));
        split.AddAction(action);
        CHECK(split.text() == QString::fromLatin1(c.text));
        CHECK(split.icon().pixmap(16).toImage() == blue.pixmap(16).toImage());
    }
}

// Goes through the small row parts one after the other; apart from the definition and the scope
// they share nothing.
TEST_CASE("row panels stack three rows or more; separators, labels and menu buttons")
{
    FactoryScope scope;
    Definition line(QStringLiteral("ID_LINE"), QStringLiteral("Line"), QStringLiteral("^C^C_LINE"));
    struct Case
    {
        int rows;
        int shown;
    };
    // A panel with one row is filled up to three, one with four keeps its four, and one without
    // any rows stays empty and is not filled up.
    for (const Case c : {Case{1, 3}, Case{4, 4}, Case{0, 0}}) {
        CAPTURE(c.rows);
        RowPanelItem item(QStringLiteral("RP"));
        // The item stores plain addresses. The unique_ptrs own the rows and buttons and keep each
        // at its place while the vectors grow.
        std::vector<std::unique_ptr<Row>> rows;
        std::vector<std::unique_ptr<CommandButton>> buttons;
        for (int i = 0; i < c.rows; ++i) {
            rows.push_back(std::make_unique<Row>());
            buttons.push_back(std::make_unique<CommandButton>(QStringLiteral("B%1").arg(i), &line));
            rows.back()->items.Add(buttons.back().get());
            item.rows.Add(rows.back().get());
        }
        // Declared last in the loop and so destroyed first, while the rows and buttons it was
        // built from still exist.
        CKrRibbonRowPanelImpl panel;
        CHECK(panel.BuildFromDefinition(&item, nullptr, false));
        CHECK(panel.GetRowCount() == c.shown);
    }
    CKrRibbonRowPanelImpl panel;
    CKrRibbonRowImpl* a = new CKrRibbonRowImpl;
    CKrRibbonRowImpl* b = new CKrRibbonRowImpl;
    panel.AddRow(a);
    // An index of -1 appends, so b comes after a. An index past the end, as asked for below, gives
    // null.
    panel.InsertRow(-1, b);
    CHECK(panel.GetRow(1) == static_cast<CKrRibbonRow*>(b));
    CHECK(panel.GetRow(2) == nullptr);

    // A separator of style 0 shows nothing and keeps its place.
    CKrRibbonRowImpl row;
    auto* separator = new CKrRibbonSeparatorImpl(nullptr, 0);
    row.AddItem(separator);
    CHECK(row.GetItemCount() == 1);
    CHECK(separator->findChildren<QFrame*>().isEmpty());

    // An icon-only label shows only its icon.
    CKrRibbonLabelImpl label(nullptr, true);
    label.SetText(CKrString("hidden"));
    label.SetIcon(SquareIcon());
    // isVisible is false for the children of a window that was not shown, so without this the
    // check of the icon would fail.
    label.show();
    CHECK(label.GetIconLabel()->isVisible());
    CHECK_FALSE(label.GetTextLabel()->isVisible());
    // The text is hidden but kept, and can still be read back.
    CHECK(label.GetText() == QStringLiteral("hidden"));

    // A menu button: a click opens its menu; a click while it is open (the
    // one that closed it) does not open it again.
    CKrRibbonMenuButtonImpl button;
    auto* menu = new QMenu;
    menu->addAction(QStringLiteral("One"));
    button.SetMenu(menu);
    int shown = 0;
    // Counts each opening and has the menu close itself as soon as events run. A click that waits
    // for the menu to close could otherwise not return, as no user is there to close it.
    QObject::connect(menu, &QMenu::aboutToShow, [&] {
        ++shown;
        QTimer::singleShot(0, menu, &QMenu::close);
    });
    button.OnButtonClick();
    CHECK(shown == 1);
    // Sets by hand the state in which the closing click arrives, since the timer has already
    // closed the real menu.
    button.OnMenuShow(); // the open menu's state when the closing click comes
    button.OnButtonClick();
    CHECK(shown == 1);
    // Ends that state, after which a click opens the menu again and the count reaches 2.
    button.OnMenuHide();
    button.OnButtonClick();
    CHECK(shown == 2);
}

// The three parts share only the scope: the check list's events, its separators, and the order of
// a gallery's widgets.
TEST_CASE("check lists, text boxes and galleries report and arrange their parts")
{
    FactoryScope scope;
    CKrRibbonCheckListImpl list;
    Events events;
    static_cast<CKrRibbonCheckList&>(list).SetClickHandler(events.Handler());
    list.AddCheckBox(CKrString("First"));
    list.AddCheckBox(CKrString("Second"));
    // The check boxes sit in the list's menu, each wrapped in a widget action; index 1 is the
    // second one added.
    auto* second = qobject_cast<QCheckBox*>(qobject_cast<QWidgetAction*>(list.GetMenu()->actions()[1])->defaultWidget());
    REQUIRE(second);
    // One change gives one event, of kind 4, with the box's text and its new state, so the
    // receiver need not ask the box.
    second->setChecked(true);
    REQUIRE(events.heard.size() == 1);
    CHECK(events.heard[0].kind == 4);
    CHECK(QString(events.heard[0].text) == QStringLiteral("Second"));
    CHECK(events.heard[0].value == Qt::Checked);
    CHECK(list.GetItemAt(1) == nullptr); // a plain check box is no ribbon item

    events.heard.clear();
    // Queued before the click, because OnButtonClick may return only after the menu has closed.
    // The one opening and closing then gives the events 10 and 11.
    QTimer::singleShot(0, list.GetMenu(), &QMenu::close);
    list.OnButtonClick();
    CHECK(events.Kinds() == std::vector<int>({10, 11}));

    // A separator added at the end stays the caller's (the list keeps its
    // address); one inserted goes into the list's menu with it.
    const auto added = std::make_unique<CKrRibbonSeparatorImpl>();
    auto* inserted = new CKrRibbonSeparatorImpl;
    list.AddItem(added.get());
    list.InsertItem(0, inserted);
    // The interface address is compared: the list hands back the very separator that was passed
    // in.
    CHECK(list.GetItemAt(list.GetItemCount() - 1) == static_cast<CKrRibbonItem*>(added.get()));
    CHECK(list.GetItemAt(0) == nullptr);

    // The gallery: A, B; insert C at 1; D at 5 appends.
    CKrRibbonGalleryControlImpl gallery;
    QWidget* A = new QWidget;
    QWidget* B = new QWidget;
    QWidget* C = new QWidget;
    QWidget* D = new QWidget;
    gallery.AddWidget(A);
    gallery.AddWidget(B);
    // Goes in before B, so the order becomes A, C, B. The next insert asks for place 5 of three
    // widgets and lands at the end, at index 3.
    gallery.InsertWidget(1, C);
    gallery.InsertWidget(5, D);
    CHECK(gallery.GetWidgetCount() == 4);
    CHECK(gallery.GetWidgetAt(0) == A);
    CHECK(gallery.GetWidgetAt(1) == C);
    CHECK(gallery.GetWidgetAt(2) == B);
    CHECK(gallery.GetWidgetAt(3) == D);
    // Type 5 adds a widget of its own, a spin box behind the four that are there, hence index 4
    // below.
    gallery.SetGalleryType(5);
    CHECK(gallery.GetGalleryType() == 5);
    auto* track = qobject_cast<QDoubleSpinBox*>(gallery.GetWidgetAt(4));
    REQUIRE(track);
    CHECK(track->objectName() == QStringLiteral("trackSpinBox"));
    // The numbers are floating-point, so they are compared with a tolerance; 0.05 in particular
    // has no exact binary form.
    CHECK(track->minimum() == doctest::Approx(0.75));
    CHECK(track->maximum() == doctest::Approx(4));
    CHECK(track->singleStep() == doctest::Approx(0.05));
    CHECK(track->value() == doctest::Approx(1));
    gallery.SetToolTip(CKrString("tip"));
    // The gallery does not take a tooltip: what was set is not returned.
    CHECK(QString(gallery.GetToolTip()).isEmpty());
}

// All rows use the same text box and handler, so what is typed adds up, and the events are cleared
// before each row.
TEST_CASE("the text box tells its handler each focus change and each finished edit once: in 8, Return 7, out 9")
{
    FactoryScope scope;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new CKrRibbonTextBoxImpl(&window);
    // Gives the focus somewhere to go, so that entering and leaving the box are real focus
    // changes.
    auto* other = new QLineEdit(&window);
    layout->addWidget(box);
    layout->addWidget(other);
    Events typed;
    static_cast<CKrRibbonTextBox*>(box)->SetClickHandler(typed.Handler());
    // Laid out again and again, as a row and the setters do (a sanitized
    // run reports layout items that were taken and not deleted).
    for (int i = 0; i < 3; ++i) {
        // Each call arranges the box anew. If one of them also connected the signals again, an
        // event would arrive several times; the exact lists below would show that.
        box->ApplyRibbonStyle();
        box->SetLabel(CKrString("Name"));
        // Goes through the styles 0, 2 and 0, so the box is back in its first style for the
        // typing.
        box->SetLabelStyle(i % 2 == 0 ? 0 : 2);
    }
    // Focus events reach a widget only in a window that is shown and active.
    window.show();
    QApplication::setActiveWindow(&window);

    struct Case
    {
        const char* name;
        const char* text;
        bool enter;
        std::vector<int> kinds;
    };
    // Typing reports nothing by itself. Return gives a 7 even when no text was typed, and leaving
    // the box gives a 9 without a further 7, whether or not Return came first.
    const Case cases[] = {
        {"typed, Return, left", "abc", true, {8, 7, 9}},
        {"Return without typing, left", "", true, {8, 7, 9}},
        {"typed and left without Return", "abc", false, {8, 9}},
        {"entered and left", "", false, {8, 9}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // Moves the focus away first, so that the box receives it anew in each row. The events
        // this may cause are handled and then cleared, before the part that counts.
        other->setFocus();
        QApplication::processEvents();
        typed.heard.clear();
        box->GetLineEdit()->setFocus();
        QApplication::processEvents();
        QTest::keyClicks(box->GetLineEdit(), QString::fromLatin1(c.text));
        if (c.enter)
            QTest::keyClick(box->GetLineEdit(), Qt::Key_Return);
        other->setFocus();
        QApplication::processEvents();
        CHECK(typed.Kinds() == c.kinds);
    }
    // Two of the four rows type "abc" and the box is not emptied in between, so neither Return nor
    // a focus change may alter the text.
    CHECK(box->GetLineEdit()->text() == QStringLiteral("abcabc"));
}

namespace KrRibbonRowItemsTest {
// A drop-down item with an id and a text; style and list type are fixed and there is no entry
// list.
class DropDownItem : public RowItem<CKrUIRibbonDataBoundDropDown, CKrUIRibbonItem::kDataBoundDropDown>
{
public:
    using RowItem::RowItem;
    const CKrString& GetTip() const override { return m_tip; }
    void SetTip(const CKrString& tip) override { m_tip = tip; }
    int GetButtonStyle() const override { return 1; }
    void SetButtonStyle(int) override {}
    int GetListType() const override { return 2; }
    void SetListType(int) override {}

private:
    CKrString m_tip;
};

// Draws the icon at one fixed size, since QIcon itself cannot be compared.
QImage previewPicture(const QIcon& icon)
{
    return icon.pixmap(16).toImage();
}
} // namespace KrRibbonRowItemsTest

TEST_CASE("preview row: look-alikes that show what the live row shows and run nothing")
{
    // doctest starts the case again for each subcase, so the scope, the definitions and the row
    // are new each time, and a definition that one subcase adds is not seen by another.
    FactoryScope scope;
    const QIcon red = SquareIcon(Qt::red), green = SquareIcon(Qt::green), blue = SquareIcon(Qt::blue);
    Definition line(QStringLiteral("ID_LINE"), QStringLiteral("Line"), QStringLiteral("^C^C_LINE"), red);
    Definition arc(QStringLiteral("ID_ARC"), QStringLiteral("Arc"), QStringLiteral("^C^C_ARC"), green);
    Definition layers(QStringLiteral("ID_LAYER"), QStringLiteral("Layers"), QStringLiteral("^C^C_LAYER"), blue);
    // Only this definition is in the group and can be found by id; line and arc are reached
    // through the items that point to them.
    scope.Add(layers);
    CKrRibbonRowPreviewImpl row;

    SUBCASE("command buttons: a hidden one shows nothing; the label of the definition when the item has no text")
    {
        CommandButton hidden(QStringLiteral("B_Hidden"), &line);
        hidden.hidden = true;
        CHECK(row.CreateCommandButton(&hidden) == nullptr);
        CommandButton plain(QStringLiteral("B_Line"), &line, 1);
        std::unique_ptr<QWidget> made(row.CreateCommandButton(&plain));
        auto* button = qobject_cast<CKrRibbonButtonPreviewImpl*>(made.get());
        REQUIRE(button);
        // The item was given no text, so the definition's label appears.
        CHECK(button->text() == QStringLiteral("Line"));
        CHECK(QString(button->GetUID()) == QStringLiteral("UID_B_Line"));
        CHECK(previewPicture(button->icon()) == previewPicture(red));
        // The live button would run a command here. Events are processed before the check so that
        // a delayed run would be noticed too.
        button->click();
        QApplication::processEvents();
        CHECK(scope.runServices.ran.isEmpty());
    }
    SUBCASE("split buttons take the first command entry's face by their type; a chosen entry runs nothing")
    {
        const struct
        {
            int type;
            const char* text;
            bool entryIcon;
        } cases[] = {{2, "Line", true}, {3, "Own", true}, {1, "Own", false}, {5, "Own", false}};
        for (const auto& c : cases) {
            CAPTURE(c.type);
            SplitItem item(QStringLiteral("S"), c.type);
            item.SetText(CKrString("Own"));
            Separator separator(QStringLiteral("sep"));
            CommandButton first(QStringLiteral("B_Line"), &line), second(QStringLiteral("B_Arc"), &arc);
            // A separator comes first on purpose: the face must come from the first command entry
            // and not from whatever is first in the list.
            item.entries.Add(&separator);
            item.entries.Add(&first);
            item.entries.Add(&second);
            std::unique_ptr<QWidget> made(row.CreateSplitButton(&item));
            auto* split = qobject_cast<CKrRibbonSplitButtonPreviewImpl*>(made.get());
            REQUIRE(split);
            CHECK(split->text() == QString::fromLatin1(c.text));
            // Compared with the expected flag, so for types 1 and 5 this demands that the picture
            // differs from the entry's red one.
            CHECK((previewPicture(split->icon()) == previewPicture(red)) == c.entryIcon);
            CHECK(split->GetType() == c.type);
            // The menu shows the entries as the live button holds them.
            QStringList entries;
            for (QAction* action : split->GetMenu()->actions())
                entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
            CHECK(entries == QStringList({"-", "Line", "Arc"}));
            // Chooses an entry first and then clicks the button itself, as both would run
            // something on a live one.
            split->GetMenu()->actions().last()->trigger();
            split->click();
            QApplication::processEvents();
            CHECK(scope.runServices.ran.isEmpty());
        }
    }
    SUBCASE("toggles show their palette's definition, the group selection its icon; drop-downs an icon only")
    {
        ToggleItem palette(QStringLiteral("KrLayerCommandToggleButton"));
        // A text of its own that must not show: the button takes the label "Layers" from the
        // definition its palette leads to.
        palette.SetText(CKrString("Layer toggle"));
        std::unique_ptr<QWidget> made(row.CreateToggleButton(&palette));
        auto* toggle = qobject_cast<CKrRibbonButtonPreviewImpl*>(made.get());
        REQUIRE(toggle);
        CHECK(toggle->text() == QStringLiteral("Layers"));
        CHECK(previewPicture(toggle->icon()) == previewPicture(blue));
        CHECK(QString(toggle->GetControlId()) == QStringLiteral("KrLayerCommandToggleButton"));

        const int small = CKrUtils::GetRibbonSmallButtonSize().width();
        const int large = CKrUtils::GetRibbonBigButtonSize().width();
        ToggleItem group(QStringLiteral("KrGroupSelectionToggleButton"));
        group.SetText(CKrString("Group"));
        // No definition in this group belongs to the toggle, so it keeps the item's text, and its
        // icon comes from the numbered icons.
        std::unique_ptr<QWidget> grouped(row.CreateToggleButton(&group));
        auto* groupToggle = qobject_cast<CKrRibbonButtonPreviewImpl*>(grouped.get());
        REQUIRE(groupToggle);
        CHECK(groupToggle->text() == QStringLiteral("Group"));
        CHECK(groupToggle->icon().pixmap(small).toImage() ==
              CKrUtils::GetIcon(24, small, false).pixmap(small).toImage());

        const struct
        {
            const char* id;
            int icon;
        } dropDowns[] = {{"KrFrameDataBoundDropDown", 83},
                         {"KrUOSNAPDataBoundDropDown", 86},
                         {"KrTransparencyMethodSplitDropDown", 88},
                         {"KrOtherDataBoundDropDown", 0}};
        for (const auto& d : dropDowns) {
            CAPTURE(d.id);
            DropDownItem item(QString::fromLatin1(d.id), QStringLiteral("Frames"));
            std::unique_ptr<QWidget> shown(row.CreateDataBoundDropDown(&item));
            auto* split = qobject_cast<CKrRibbonSplitButtonPreviewImpl*>(shown.get());
            REQUIRE(split);
            // Type 3 keeps a button's own text, which matches the item text that is checked next.
            // The menu stays empty, as a preview does not fetch the live data.
            CHECK(split->GetType() == 3);
            CHECK(split->text() == QStringLiteral("Frames"));
            CHECK(split->GetMenu()->actions().isEmpty());
            if (d.icon)
                CHECK(split->icon().pixmap(large).toImage() ==
                      CKrUtils::GetIcon(d.icon, large, false).pixmap(large).toImage());
            else
                CHECK(split->icon().isNull());
        }
    }
    SUBCASE("controls: the named views' definition, the UCS list's one entry, an unknown id left to the hooks")
    {
        // Made before the view's definition is in the group, so it falls back to the text that was
        // passed in.
        std::unique_ptr<QWidget> noView(row.CreateControl(CKrString("KrNamedViewControl"), CKrString("Views")));
        auto* views = qobject_cast<CKrRibbonSplitButtonPreviewImpl*>(noView.get());
        REQUIRE(views);
        CHECK(views->text() == QStringLiteral("Views"));
        Definition top(QStringLiteral("ID_-VIEW_TOP"), QStringLiteral("Top view"), QStringLiteral("^C^C-VIEW _T"), green);
        scope.Add(top);
        // The same call again, now that the definition can be found: label and icon come from it.
        // The first widget is left as it was, so views is pointed to the new one.
        std::unique_ptr<QWidget> withView(row.CreateControl(CKrString("KrNamedViewControl"), CKrString("Views")));
        views = qobject_cast<CKrRibbonSplitButtonPreviewImpl*>(withView.get());
        REQUIRE(views);
        CHECK(views->text() == QStringLiteral("Top view"));
        CHECK(previewPicture(views->icon()) == previewPicture(green));
        CHECK(views->GetSplitButtonStyle() == 1);

        const int small = CKrUtils::GetRibbonSmallButtonSize().width();
        std::unique_ptr<QWidget> ucs(row.CreateControl(CKrString("KrNamedUcsCombo"), CKrString("UCS")));
        auto* combo = qobject_cast<QComboBox*>(ucs.get());
        REQUIRE(combo);
        REQUIRE(combo->count() == 1);
        // Without a definition for the world system the list still has one entry, with a fixed
        // text and icon.
        CHECK(combo->itemText(0) == QStringLiteral("Top"));
        CHECK(combo->itemIcon(0).pixmap(small).toImage() == CKrUtils::GetIcon(76, small, false).pixmap(small).toImage());
        // The preview's list never opens.
        combo->showPopup();
        CHECK_FALSE(combo->view()->isVisible());
        Definition world(QStringLiteral("ID_CCS_W"), QStringLiteral("World"), QString(), red);
        scope.Add(world);
        // The definition's label replaces the fixed "Top"; it does not become a second entry.
        std::unique_ptr<QWidget> ucsWorld(row.CreateControl(CKrString("KrNamedUcsCombo"), CKrString("UCS")));
        combo = qobject_cast<QComboBox*>(ucsWorld.get());
        REQUIRE(combo);
        REQUIRE(combo->count() == 1);
        CHECK(combo->itemText(0) == QStringLiteral("World"));
        // Both sliders: the preview slider with its label, its parts off.
        for (const char* id : {"KrTransparencySlider", "KrArcCircleSmoothingSpinner"}) {
            std::unique_ptr<QWidget> made(row.CreateControl(CKrString(id), CKrString("Transparency")));
            auto* slider = qobject_cast<CKrRibbonSliderPreviewImpl*>(made.get());
            REQUIRE(slider);
            CHECK(slider->toolTip() == QStringLiteral("Transparency"));
            CHECK_FALSE(slider->GetValueField()->isEnabled());
            // The width is fixed at 25, while the height may vary from 20 to 25.
            CHECK(slider->GetValueField()->minimumSize() == QSize(25, 20));
            CHECK(slider->GetValueField()->maximumSize() == QSize(25, 25));
        }

        // The controls made above may have been announced as well, so the list is emptied before
        // the unknown id is tried.
        scope.factoryUI.heard.clear();
        CHECK(row.CreateControl(CKrString("KrUnknownControl"), CKrString("x")) == nullptr);
        CHECK(scope.factoryUI.heard == QStringList({"KrUnknownControl"}));
    }
    SUBCASE("a row panel is filled with preview rows")
    {
        // The rows and buttons are locals and the panel item keeps only their addresses; they are
        // declared before the panel and so outlive it.
        Row first, second;
        CommandButton a(QStringLiteral("B_A"), &line), b(QStringLiteral("B_B"), &arc);
        first.items.Add(&a);
        second.items.Add(&b);
        RowPanelItem panelItem(QStringLiteral("RP"));
        panelItem.rows.Add(&first);
        panelItem.rows.Add(&second);
        std::unique_ptr<QWidget> made(row.CreateRowPanel(&panelItem, nullptr));
        auto* panel = qobject_cast<CKrRibbonRowPanelImpl*>(made.get());
        REQUIRE(panel);
        // The panel is of the live class, but its rows must be preview rows, or their buttons
        // would run commands.
        CHECK(panel->findChildren<CKrRibbonRowPreviewImpl*>().size() == 2);
        QStringList texts;
        for (auto* button : panel->findChildren<CKrRibbonButtonPreviewImpl*>())
            texts << button->text();
        // The order of the buttons is not what this checks, so the texts are sorted before they
        // are compared.
        texts.sort();
        CHECK(texts == QStringList({"Arc", "Line"}));
    }
}
