// Flyout buttons: the target toolbar's lookup, the default command, the
// popup's choice and the chain that stops a flyout holding itself.
#include "KrApplicationStub.h"
#include "KrFlyoutToolButton.h"
#include "KrApplication.h"
#include "KrCIPCommandsOrigin.h"
#include "KrToolBarsImpl.h"
#include <QMainWindow>
#include "KrServices.h"
#include "KrVariableSources.h"
#include "OdError.h"
#include "KrMatrixToolbarWidget.h"
#include "KrSystemServicesStub.h"
#include "KrMainFrameStub.h"
#include "KrTestSupport.h"
#include "KrToolBarFill.h"
#include "KrUIControls.h"
#include "KrUIGroupImpl.h"
#include "KrUIItemDefinitionImpl.h"
#include "KrUILiveSide.h"
#include "KrUIStub.h"
#include "KrUIToolbarItemImpl.h"
#include <QAction>
#include <QComboBox>
#include <QToolBar>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QElapsedTimer>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <doctest/doctest.h>
#include <memory>
#include <vector>

namespace {
// The loaded groups, in order.
struct FlyoutTestGroups : CKrUIIterator<CKrUIGroup>
{
    // Borrowed pointers, copied by GetGroups when the iterator is made. A group added later does
    // not show up in a walk already begun.
    std::vector<CKrUIGroup*> list;
    size_t at = 0;
    bool IsDone() const override { return at >= list.size(); }
    void Next() override { ++at; }
    void First() override { at = 0; }
    // Past the end this gives null, so reading an empty list is harmless.
    CKrUIGroup* Current() const override { return at < list.size() ? list[at] : nullptr; }
};

// A user interface made of the groups alone. It answers the two questions a flyout's target lookup
// has, one group by its name and all groups in order, and records what toolbar filling hands over.
struct FlyoutTestUI : CKrUIStub
{
    // Held by pointer, so that the addresses given out by FlyoutTestWorld::group stay valid when
    // the vector grows or is moved.
    std::vector<std::unique_ptr<CKrUIGroupImpl>> groups;
    // The viewport toolbar lists handed over, in order.
    std::vector<CKrUIToolbarItemCollection*> viewportLists;
    void SetViewportToolBarItems(CKrUIToolbarItemCollection* items) override { viewportLists.push_back(items); }
    int uids = 0;
    // Numbers the ids as {flyout-1}, {flyout-2} and so on, so that two items of one world never
    // get the same generated id.
    CKrString CreateUID() override { return CKrString(QStringLiteral("{flyout-%1}").arg(++uids)); }
    // Compares names without regard to case, and the first match in loading order wins. An unknown
    // name gives null, which the lookup rows with no such group rely on.
    CKrUIGroup* GetGroup(const CKrString& name) const override
    {
        for (const auto& group : groups)
            if (group->GetName().compare(name, Qt::CaseInsensitive) == 0)
                return group.get();
        return nullptr;
    }
    // Makes a new iterator for each call, so that a walk started inside another does not move the
    // outer one. Nothing in this class deletes it.
    CKrUIIterator<CKrUIGroup>* GetGroups() override
    {
        auto* it = new FlyoutTestGroups;
        for (const auto& group : groups)
            it->list.push_back(group.get());
        return it;
    }
};

struct FlyoutTestServices : CKrSystemServicesStub
{
    CKrUI* GetUI() override { return &ui; }
    FlyoutTestUI ui;
};

// Groups with toolbars whose buttons act with plain actions named after
// them; every trigger is recorded.
struct FlyoutTestWorld
{
    // The first member, so it is destroyed last, after the destructor body has put the previous
    // services back.
    FlyoutTestServices services;
    CKrSystemServices* previous = GetKrSystemServices();
    QStringList triggered;

    FlyoutTestWorld()
    {
        SetKrSystemServices(&services);
        // Decides what action a button gets for its item: a new one with the item's name, owned by
        // the given owner. The handler copies the name and keeps this world's address, so the
        // world has to outlive the buttons made from it.
        CKrMatrixToolbarWidget::SetActionSource([this](CKrUIToolbarItem* child, QObject* owner) {
            auto* action = new QAction(QString(child->GetName()), owner);
            const QString name = child->GetName();
            QObject::connect(action, &QAction::triggered, [this, name] { triggered << name; });
            return action;
        });
    }
    ~FlyoutTestWorld()
    {
        // The source captured this world, so it is taken away before the members go. Otherwise a
        // later case would call into a dead object.
        CKrMatrixToolbarWidget::SetActionSource({});
        SetKrSystemServices(previous);
    }
    CKrUIGroupImpl* group(const char* name)
    {
        services.ui.groups.push_back(std::make_unique<CKrUIGroupImpl>(CKrString(name), CKrString()));
        return services.ui.groups.back().get();
    }
    // A toolbar of the group; "-" makes a separator, ">ref" a flyout.
    CKrUIToolbarItemImpl* toolbar(CKrUIGroupImpl* group, const char* uid, const char* alias,
                                  std::initializer_list<const char*> children)
    {
        // The UID doubles as the name. Children get the UID with a running number that counts
        // separators too: for TB_A with "-", "Line", "Arc" the ids are TB_A_0, TB_A_1 and TB_A_2.
        auto* made = new CKrUIToolbarItemImpl(CKrUIToolbarItem::kButton, CKrString(uid));
        made->SetName(CKrString(uid));
        if (alias)
            made->AddAlias(CKrString(alias));
        int n = 0;
        for (const char* text : children) {
            const QString child = QString::fromLatin1(text);
            auto* item = new CKrUIToolbarItemImpl(CKrUIToolbarItem::kButton,
                                                  CKrString(QStringLiteral("%1_%2").arg(uid).arg(n++)));
            if (child.startsWith('>')) {
                item->SetType(CKrUIToolbarItem::kFlyout);
                // The target is the text without its mark, while the name keeps it: ">TB_B" points
                // at TB_B and is named ">TB_B".
                item->SetFlyoutTarget(CKrString(child.mid(1)));
                item->SetName(CKrString(child));
            } else if (child != "-") {
                // A "-" child gets neither name nor definition, and such a bare button stands for
                // the separator.
                item->SetName(CKrString(child));
            }
            REQUIRE(made->GetItems()->Add(item));
        }
        REQUIRE(group->GetToolbars()->Add(made));
        return made;
    }
    // A flyout item of the group pointing at the reference.
    std::unique_ptr<CKrUIToolbarItemImpl> flyout(CKrUIGroupImpl* group, const char* reference)
    {
        // This item is in no toolbar, so its group is set by hand. Without it a reference to a
        // toolbar of the own group would have no group to start from. The caller keeps the item.
        auto item = std::make_unique<CKrUIToolbarItemImpl>(CKrUIToolbarItem::kFlyout, CKrString("FLY"));
        item->SetFlyoutTarget(CKrString(reference));
        item->SetGroup(group);
        return item;
    }
};

void flyoutTestRelease(QWidget* widget, const QPoint& at)
{
    // The position is in the widget's own coordinates. The held buttons are given as none, since
    // at a release the left button is already up. sendEvent works at once, so callers can check
    // the outcome on the next line.
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}
} // namespace

TEST_CASE("flyout lookup: group.toolbar first (alias, then UID), then the whole reference in the own group and all")
{
    FlyoutTestWorld world;
    CKrUIGroupImpl* own = world.group("Own");
    CKrUIGroupImpl* other = world.group("Other");
    CKrUIToolbarItemImpl* inOther = world.toolbar(other, "TB_DRAW", "DRAWALIAS", {"Line"});
    // A decoy whose UID looks like a group and toolbar reference. The row "other.TB_DRAW" expects
    // the toolbar in the group instead, which shows that the split at the dot is tried before the
    // whole text.
    CKrUIToolbarItemImpl* dotted = world.toolbar(other, "Other.TB_DRAW", nullptr, {"Arc"});
    CKrUIToolbarItemImpl* ownDotted = world.toolbar(own, ".TB_DRAW", nullptr, {"Circle"});
    CKrUIToolbarItemImpl* ownPlain = world.toolbar(own, "TB_MODIFY", nullptr, {"Move"});
    // Only lends its group to the lookup. Each row passes its own reference, so the target "x"
    // plays no part.
    auto probe = world.flyout(own, "x");
    struct Row
    {
        const char* reference;
        CKrUIToolbarItem* expected;
    } rows[] = {
        {"OTHER.DRAWALIAS", inOther},    // the group in any case, by alias
        {"other.TB_DRAW", inOther},      // by UID in the named group
        {"Nogroup.TB_DRAW", nullptr},    // the whole reference is searched then
        {".TB_DRAW", ownDotted},         // a leading dot names no group
        {"TB_MODIFY", ownPlain},         // the own group
        {"DRAWALIAS", inOther},          // every group in turn
        {"Missing", nullptr},
    };
    for (const Row& row : rows) {
        CAPTURE(row.reference);
        // FindTargetToolbar is static and builds no button, so the table checks the search alone.
        // The buttons below check what becomes of its result.
        CHECK(CKrFlyoutToolButton::FindTargetToolbar(CKrString(row.reference), probe.get()) == row.expected);
    }
    CHECK(dotted != nullptr);
    // Obsolete or missing targets give no popup.
    inOther->SetObsolete(true);
    // The table found this toolbar by the same alias. Now that it is obsolete, the reference must
    // lead to no popup at all.
    CKrFlyoutToolButton obsolete(world.flyout(own, "DRAWALIAS").get(), nullptr);
    CHECK(obsolete.GetFlyoutToolBar() == nullptr);
    CKrFlyoutToolButton missing(world.flyout(own, "Missing").get(), nullptr);
    CHECK(missing.GetFlyoutToolBar() == nullptr);
}

TEST_CASE("flyout default: the first command after separators; use_icon without definition gives none")
{
    FlyoutTestWorld world;
    CKrUIGroupImpl* group = world.group("G");
    world.toolbar(group, "TB_A", nullptr, {"-", "Line", "Arc"});
    CKrUIToolbarItemImpl* iconic = world.toolbar(group, "TB_I", nullptr, {"Circle"});
    // The toolbar asks for its own icon but has no definition to take one from. The button
    // therefore has neither a default command nor an icon, although its popup exists.
    iconic->SetUseIcon(true);

    auto item = world.flyout(group, "TB_A");
    CKrFlyoutToolButton button(item.get(), nullptr);
    REQUIRE(button.GetFlyoutToolBar());
    CHECK(button.GetFlyoutToolBar()->objectName() == "flyoutToolbar");
    REQUIRE(button.defaultAction());
    CHECK(button.defaultAction()->text() == "Line");
    CHECK(button.menu() != nullptr);
    // Separator, Line and Arc: the separator is passed over for the default command but still
    // stands in the popup.
    CHECK(button.GetFlyoutToolBar()->actions().size() == 3);

    auto iconItem = world.flyout(group, "TB_I");
    CKrFlyoutToolButton iconButton(iconItem.get(), nullptr);
    REQUIRE(iconButton.GetFlyoutToolBar());
    CHECK(iconButton.UsesToolbarIcon());
    CHECK(iconButton.defaultAction() == nullptr);
    CHECK(iconButton.icon().isNull());
}

namespace {
// A shown flyout button to a toolbar of Line, Arc and Circle.
struct FlyoutTestHosted
{
    // The order of the members matters on the way out: the host goes first and takes the button
    // with it, then the item, and last the world whose action source and services they used.
    FlyoutTestWorld world;
    std::unique_ptr<CKrUIToolbarItemImpl> item;
    QWidget host;
    // Owned by the host. The popup below is the button's, so neither pointer is deleted here.
    CKrFlyoutToolButton* button = nullptr;
    CKrFlyoutToolBar* popup = nullptr;
    FlyoutTestHosted()
    {
        CKrUIGroupImpl* group = world.group("G");
        world.toolbar(group, "TB_A", nullptr, {"Line", "Arc", "Circle"});
        item = world.flyout(group, "TB_A");
        button = new CKrFlyoutToolButton(item.get(), &host);
        // The button fills 30 by 30 of a 100 by 100 host. A release at (5, 5) is therefore inside
        // the button, and one at (80, 80) is outside it though still over the host.
        button->setGeometry(0, 0, 30, 30);
        host.resize(100, 100);
        host.show();
        popup = button->GetFlyoutToolBar();
        REQUIRE(popup);
    }
};
} // namespace

TEST_CASE_FIXTURE(FlyoutTestHosted, "flyout choice: the picked command runs and becomes the button's; a later click "
                                    "runs it again" *
          KrRunnerOnly{"it runs the event loop while the case's stand-in services replace the running program's"})
{
    button->showFlyout();
    // Lets the showing and the layout happen first, because the next steps aim at an action by its
    // geometry.
    QApplication::processEvents();
    CHECK(popup->isVisible());
    QAction* third = popup->actions().at(2);
    // actionGeometry is in the popup's coordinates, the ones the helper expects. Only a release is
    // sent, as when the mouse went down on the button and was dragged here.
    flyoutTestRelease(popup, popup->actionGeometry(third).center());
    CHECK_FALSE(popup->isVisible());
    CHECK(world.triggered == QStringList{"Circle"});
    // The button takes over the popup's own action, not a copy, so a later click triggers the same
    // object.
    CHECK(button->defaultAction() == third);

    // A release on the button without a choice runs its command; outside
    // it runs nothing.
    flyoutTestRelease(button, QPoint(5, 5));
    // The second entry shows that the click ran the choice. Had the button kept its first default,
    // it would read Line.
    CHECK(world.triggered == QStringList({"Circle", "Circle"}));
    flyoutTestRelease(button, QPoint(80, 80));
    CHECK(world.triggered.size() == 2);
}

TEST_CASE_FIXTURE(FlyoutTestHosted, "flyout press: held, the button pops up its toolbar as the only popup; released "
                                    "on the third command there, that command runs and the button is up again" *
          KrRunnerOnly{"it runs the event loop while the case's stand-in services replace the running program's"})
{
    // Another popup (a menu running its own event loop) is noted and closed,
    // so that the case ends either way.
    QStringList others;
    // A timer still fires inside another popup's nested event loop, where the lines after the
    // press would not be reached until that popup closed.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* active = QApplication::activePopupWidget();
        if (active && active != popup) {
            others << QString::fromLatin1(active->metaObject()->className());
            active->close();
        }
    });
    watch.start(20);

    const QPoint onButton = button->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, onButton, button->mapToGlobal(onButton), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    CHECK(button->isDown());
    // The time a press has to be held comes from the style, so the wait is measured from it, with
    // 400 ms added for slow machines.
    const int delay = button->style()->styleHint(QStyle::SH_ToolButton_PopupDelay, nullptr, button);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < delay + 400)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    CHECK(popup->isVisible());
    // Being visible is not enough: the popup also has to be the one that receives the mouse, or a
    // real release over it would go elsewhere.
    CHECK(QApplication::activePopupWidget() == popup);
    CHECK(others.isEmpty());

    flyoutTestRelease(popup, popup->actionGeometry(popup->actions().at(2)).center());
    CHECK_FALSE(popup->isVisible());
    CHECK(world.triggered == QStringList{"Circle"});
    CHECK(button->defaultAction()->text() == "Circle");
    // The release went to the popup, so the button never saw one. It comes up only because the
    // choice raises it.
    CHECK_FALSE(button->isDown());
    // A few more passes give a delayed menu the chance to appear and be noted. Without them the
    // last check could pass too early.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    CHECK(others.isEmpty());
}

TEST_CASE("flyout chain: A's popup holds the flyout to B, whose popup leaves out the flyout back to A")
{
    FlyoutTestWorld world;
    CKrUIGroupImpl* group = world.group("G");
    world.toolbar(group, "TB_A", nullptr, {"Line", ">TB_B"});
    world.toolbar(group, "TB_B", nullptr, {">TB_A", "Arc"});
    auto item = world.flyout(group, "TB_A");
    CKrFlyoutToolButton button(item.get(), nullptr);
    REQUIRE(button.GetFlyoutToolBar());
    // Direct children only: a full search would go on into the popups of nested buttons and count
    // flyouts of deeper levels.
    const QList<CKrFlyoutToolButton*> nested =
        button.GetFlyoutToolBar()->findChildren<CKrFlyoutToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    REQUIRE(nested.size() == 1);
    CHECK(nested[0]->GetTargetReference() == "TB_B");
    // The nested button knows the reference it was reached through. TB_B's list starts with a
    // flyout to TB_A, which is in that chain, so it is dropped and Arc alone remains. Without the
    // chain the two popups would build each other without end.
    CHECK(nested[0]->IsInFlyoutChain(CKrString("TB_A")));
    CHECK(nested[0]->GetFlyoutToolBar()->findChildren<CKrFlyoutToolButton*>().isEmpty());
    CHECK(nested[0]->GetFlyoutToolBar()->actions().size() == 1);
    // The nested default comes after A's own first command: Line stays.
    CHECK(button.defaultAction()->text() == "Line");
    // With the flyout back to TB_A left out, Arc is the first command in TB_B although it is
    // second in the list.
    CHECK(nested[0]->defaultAction()->text() == "Arc");
}

TEST_CASE("classic toolbar filling: commands, separators and flyouts in order; a flyout without target is left out")
{
    FlyoutTestWorld world;
    CKrUIGroupImpl* group = world.group("G");
    CKrUIToolbarItemImpl* toolbar = world.toolbar(group, "TB_MAIN", nullptr, {"Line", "-", ">TB_B", ">Missing"});
    world.toolbar(group, "TB_B", nullptr, {"Arc", "Circle"});
    QToolBar bar;
    bar.setOrientation(Qt::Horizontal);
    CHECK(KrFillToolBar(&bar, toolbar));
    const QList<QAction*> actions = bar.actions();
    // Four items give three actions. The flyout to Missing finds no toolbar, and no dead button is
    // shown in its place.
    REQUIRE(actions.size() == 3);
    CHECK(actions[0]->text() == "Line");
    CHECK(actions[1]->isSeparator());
    // A flyout goes into the toolbar as a widget, so it is reached through the action that wraps
    // it.
    auto* flyout = qobject_cast<CKrFlyoutToolButton*>(bar.widgetForAction(actions[2]));
    REQUIRE(flyout);
    CHECK(flyout->defaultAction()->text() == "Arc");
    // The popup stands across the toolbar.
    bar.show();
    flyout->showFlyout();
    CHECK(flyout->GetFlyoutToolBar()->orientation() == Qt::Vertical);
    // Closes the popup without a choice. No command has run by then, which is why the list below
    // holds just Line.
    flyout->hideMenu();
    CHECK_FALSE(flyout->GetFlyoutToolBar()->isVisible());
    actions[0]->trigger();
    CHECK(world.triggered == QStringList{"Line"});
}

TEST_CASE("flyout popup icons: the size of the toolbar that holds the button, followed when it changes, and "
          "passed down to a nested popup")
{
    FlyoutTestWorld world;
    CKrUIGroupImpl* group = world.group("G");
    CKrUIToolbarItemImpl* toolbar = world.toolbar(group, "TB_MAIN", nullptr, {">TB_B"});
    world.toolbar(group, "TB_B", nullptr, {"Arc", ">TB_C"});
    world.toolbar(group, "TB_C", nullptr, {"Circle"});
    QToolBar bar;
    bar.setOrientation(Qt::Horizontal);
    REQUIRE(KrFillToolBar(&bar, toolbar));
    auto* flyout = bar.findChild<CKrFlyoutToolButton*>();
    REQUIRE(flyout);
    CKrFlyoutToolBar* popup = flyout->GetFlyoutToolBar();
    auto* nested = popup->findChild<CKrFlyoutToolButton*>();
    REQUIRE(nested);
    // The size a popup would have if nobody set one. The loop insists that each tried size differs
    // from it, or the check could pass with nothing handed on.
    const int styleSize = popup->style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, popup);
    bar.show();
    // Up from 20 to 32, then down to 16: a size that only grew or that was taken once would be
    // noticed.
    for (const int size : {20, 32, 16}) {
        CAPTURE(size);
        REQUIRE(size != styleSize);
        bar.setIconSize(QSize(size, size));
        flyout->showFlyout();
        CHECK(popup->iconSize() == QSize(size, size));
        // The button the popup made for its command draws at that size.
        auto* arc = qobject_cast<QToolButton*>(popup->widgetForAction(popup->actions().at(0)));
        REQUIRE(arc);
        CHECK(arc->iconSize() == QSize(size, size));
        // Opened while the outer popup is still showing, so the size travels from the bar to the
        // popup and from there to the nested popup. They are closed in the reverse order.
        nested->showFlyout();
        CHECK(nested->GetFlyoutToolBar()->iconSize() == QSize(size, size));
        nested->hideMenu();
        flyout->hideMenu();
    }
    // Outside a toolbar the button's own icon size counts.
    auto item = world.flyout(group, "TB_B");
    QWidget host;
    // Declared after its parent, so it is destroyed first and leaves the host's children. The
    // other way round the host would try to delete an object on the stack.
    CKrFlyoutToolButton lone(item.get(), &host);
    lone.setIconSize(QSize(18, 18));
    host.show();
    lone.showFlyout();
    CHECK(lone.GetFlyoutToolBar()->iconSize() == QSize(18, 18));
    lone.hideMenu();
}

namespace {
// The model's live side as the buttons see it: an item's bound action comes
// back as it is, and a definition makes a plain action named after it, or
// the undo control for ID_UNDO.
struct ButtonActionLiveSide : CKrUILiveSide
{
    // Button making does not depend on these four, so they do nothing. The two action calls below
    // carry the behaviour under test.
    void UpdateActionText(CKrUIToolbarItem&) override {}
    void RebindShortcuts(CKrUIAccelerator&, const QKeySequence&) override {}
    void RemoveShortcuts(const CKrUIAccelerator&, const QKeySequence&) override {}
    void CompleteFunctionKeys() override {}
    // Null for an item with nothing bound, which sends the caller on to CreateAction.
    QObject* RefreshAction(CKrUIToolbarItem& item) override { return item.GetQtObject(); }
    // The new object has no parent. Whoever asked for it has to adopt it: the case below finds it
    // gone with the matrix row, and owned by the bar in a classic toolbar.
    QObject* CreateAction(CKrUIItemDefinition& definition) override
    {
        if (definition.GetId() == CKrString("ID_UNDO"))
            return new CKrUndoRedoControl(nullptr, &definition, false);
        return new QAction(QString(definition.GetName()), nullptr);
    }
};

// A toolbar of a bound button, a button with a definition only, the undo
// button and a named button with neither.
struct ButtonActionWorld
{
    ButtonActionLiveSide side;
    // Installs the live side and keeps the one it replaces. It stands after the side because it
    // uses its address.
    CKrUILiveSide* previous = KrUISetLiveSide(&side);
    CKrUIItemDefinitionImpl line{CKrString("ID_LINE"), nullptr};
    CKrUIItemDefinitionImpl undo{CKrString("ID_UNDO"), nullptr};
    // Has no parent, so this world owns it at first. A classic toolbar adopts it and deletes it
    // with itself. The guarded pointer then turns null, and the delete in the destructor does
    // nothing.
    QPointer<QAction> bound = new QAction(QStringLiteral("Bound"), nullptr);
    std::unique_ptr<CKrUIToolbarItemImpl> toolbar =
        std::make_unique<CKrUIToolbarItemImpl>(CKrUIToolbarItem::kButton, CKrString("TB_ROW"));

    ButtonActionWorld()
    {
        // An action source would be another way for buttons to get actions. It is cleared so that
        // they come from the live side.
        CKrMatrixToolbarWidget::SetActionSource({});
        line.SetName(CKrString("Line"));
        undo.SetName(CKrString("Undo"));
        toolbar->SetName(CKrString("Row"));
        // Has both an action and a definition, so that the case can tell which of them wins.
        add("Bound", &line)->SetAction(bound);
        add("Made", &line);
        add("Undo", &undo);
        // Its name keeps it from being taken for a separator, yet nothing can give it an action.
        // It therefore gets no button.
        add("Neither", nullptr);
    }
    ~ButtonActionWorld()
    {
        // The toolbar goes while the live side and the bound action still exist, because one of
        // its items refers to that action.
        toolbar.reset();
        delete bound;
        KrUISetLiveSide(previous);
    }
    // Returns the item so that the caller can add to it, as the first button does with its action.
    CKrUIToolbarItemImpl* add(const char* name, CKrUIItemDefinition* definition)
    {
        auto* item = new CKrUIToolbarItemImpl(CKrUIToolbarItem::kButton, CKrString(name));
        item->SetName(CKrString(name));
        item->SetDefinition(definition);
        REQUIRE(toolbar->GetItems()->Add(item));
        return item;
    }
};
} // namespace

TEST_CASE("button actions: the item's bound action first, else the definition's new one; undo prepared in the matrix")
{
    ButtonActionWorld world;
    QPointer<QAction> made;
    {
        CKrMatrixToolbarWidget row(false, nullptr);
        row.BindItem(world.toolbar.get());
        const QList<QToolButton*> buttons = row.LargeButtons();
        // Four items, three buttons: the one with neither action nor definition is left out.
        REQUIRE(buttons.size() == 3);
        // The bound action is shown as it is and stays its owner's.
        CHECK(buttons[0]->defaultAction() == world.bound);
        CHECK(world.bound->parent() == nullptr);
        made = buttons[1]->defaultAction();
        REQUIRE(made);
        CHECK(made != world.bound);
        // The matrix shows the definition's name as it comes. The same item in the classic toolbar
        // further down reads "Made", after the item.
        CHECK(made->text() == "Line");
        auto* undoRedo = dynamic_cast<CKrUndoRedoControl*>(buttons[2]->defaultAction());
        REQUIRE(undoRedo);
        CHECK(undoRedo->GetDefinition() == &world.undo);
        CHECK(undoRedo->IsMatrixToolbarWidget());
    }
    // The row's own actions go with it; the bound one stays.
    CHECK(made.isNull());
    CHECK_FALSE(world.bound.isNull());

    // The same items fill a second toolbar after the row is gone, so nothing of the row may be
    // left in them. Declared after the world, the bar goes first and takes the adopted actions
    // along.
    QToolBar bar;
    CHECK(KrFillToolBar(&bar, world.toolbar.get()));
    const QList<QAction*> actions = bar.actions();
    REQUIRE(actions.size() == 3);
    CHECK(actions[0] == world.bound);
    CHECK(actions[1] != world.bound);
    CHECK(actions[1]->text() == "Made");
    auto* undoRedo = dynamic_cast<CKrUndoRedoControl*>(actions[2]);
    REQUIRE(undoRedo);
    // A classic toolbar does not prepare the control for the matrix.
    CHECK_FALSE(undoRedo->IsMatrixToolbarWidget());
    // Here even the bound action gets the bar as its parent, unlike in the matrix, where it kept
    // none.
    for (QAction* action : actions)
        CHECK(action->parent() == &bar);
}

namespace {
// The live side of the filling cases: a control for "control_layer".
struct FillLiveSide : ButtonActionLiveSide
{
    // Null for any other id means that there is no control for the definition. The combo box
    // belongs to the given parent when that is a widget.
    QObject* CreateControl(CKrUIItemDefinition& definition, QObject* parent) override
    {
        if (definition.GetId() != CKrString("control_layer"))
            return nullptr;
        auto* combo = new QComboBox(qobject_cast<QWidget*>(parent));
        combo->addItem(QStringLiteral("0"));
        return combo;
    }
};

// A run embedded in another program or not.
using FillTestApplication = CKrApplicationStub;

// Counts the events of one type that reach the object.
struct FillEventCounter : QObject
{
    // Only the type is compared, not the receiver, so the filter has to be installed on just the
    // object of interest.
    QEvent::Type type;
    int count = 0;
    explicit FillEventCounter(QEvent::Type t) : type(t) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == type;
        // The event is passed on, so counting does not change what the toolbar does.
        return false;
    }
};

// The toolbar of the filling cases: two viewport buttons, SAVE (its id in
// lower case) and SAVEAS, a layer control and a DIESEL-labelled button.
struct FillWorld
{
    FlyoutTestWorld flyouts;
    FillLiveSide side;
    // The side this one replaces. It is put back in the destructor, once the toolbar is gone.
    CKrUILiveSide* previousSide = KrUISetLiveSide(&side);
    FillTestApplication app;
    CKrApplication* previousApp = GetKrApplication();
    // Shared by both viewport buttons, so the single list handed over later cannot be explained by
    // one button lacking its definition.
    CKrUIItemDefinitionImpl tiles{CKrString("ID_-VIEWTILES_P_II"), nullptr};
    CKrUIItemDefinitionImpl save{CKrString("id_save"), nullptr};
    CKrUIItemDefinitionImpl saveAs{CKrString("ID_SAVEAS"), nullptr};
    CKrUIItemDefinitionImpl layer{CKrString("control_layer"), nullptr};
    std::unique_ptr<CKrUIToolbarItemImpl> toolbar =
        std::make_unique<CKrUIToolbarItemImpl>(CKrUIToolbarItem::kButton, CKrString("TB_FILL"));
    // Borrowed from the toolbar, for checks on what each item holds. Both pointers end with it.
    CKrUIToolbarItemImpl* control = nullptr;
    CKrUIToolbarItemImpl* diesel = nullptr;

    FillWorld()
    {
        CKrMatrixToolbarWidget::SetActionSource({});
        SetKrApplication(&app);
        add("TTB_49", "Tiles", &tiles);
        add("TTB_512", "Tiles again", &tiles);
        add("B_SAVE", "Save", &save);
        add("B_SAVEAS", "Save as", &saveAs);
        control = add("C_LAYER", "Layer", &layer);
        control->SetType(CKrUIToolbarItem::kControl);
        // Uses the definition of "Save as" too. The difference in how the two actions turn out can
        // then only come from the label.
        diesel = add("B_DIESEL", "~$(upper,text)", &saveAs);
        diesel->SetDieselLabel(true);
    }
    ~FillWorld()
    {
        // The items go while the live side that served them is still installed. The simplified
        // interface is a setting of the whole program, so it is switched off for the cases that
        // follow.
        toolbar.reset();
        KrSetSimplifiedUI(false);
        SetKrApplication(previousApp);
        KrUISetLiveSide(previousSide);
    }
    CKrUIToolbarItemImpl* add(const char* uid, const char* name, CKrUIItemDefinition* definition)
    {
        auto* item = new CKrUIToolbarItemImpl(CKrUIToolbarItem::kButton, CKrString(uid));
        item->SetDefinition(definition);
        item->SetName(CKrString(name));
        REQUIRE(toolbar->GetItems()->Add(item));
        return item;
    }
};

// The toolbar's content in order, with a mark in place of a combo box, whose wrapping action has
// no text worth comparing.
QStringList fillTexts(const QToolBar& bar)
{
    QStringList texts;
    for (QAction* action : bar.actions())
        texts << (qobject_cast<QComboBox*>(bar.widgetForAction(action)) ? QStringLiteral("<combo>") : action->text());
    return texts;
}
} // namespace

TEST_CASE("classic toolbar filling: the viewport list once, file commands left to an embedding host, controls "
          "only across, DIESEL labels")
{
    FillWorld world;
    std::vector<CKrUIToolbarItemCollection*>& lists = world.flyouts.services.ui.viewportLists;
    {
        // Embedded with the simplified interface: SAVE goes, SAVEAS stays.
        world.app.embedding = true;
        // Both conditions have to hold for the save command to go. The second half of the case
        // keeps this one and drops the embedding, and the command is back.
        KrSetSimplifiedUI(true);
        QToolBar bar;
        bar.setOrientation(Qt::Horizontal);
        FillEventCounter changes(QEvent::ToolBarChange);
        // Installed before the filling, so that no change event can slip past.
        bar.installEventFilter(&changes);
        CHECK(KrFillToolBar(&bar, world.toolbar.get()));
        CHECK(fillTexts(bar) ==
              QStringList({"Tiles", "Tiles again", "Save as", "<combo>", "~$(upper,text)"}));
        // Two viewport buttons: one list handed over, one change posted.
        CHECK(lists == std::vector<CKrUIToolbarItemCollection*>{world.toolbar->GetItems()});
        // Posted events wait in the queue. This delivers the bar's own, of this type alone,
        // without running the rest of the event loop.
        QCoreApplication::sendPostedEvents(&bar, QEvent::ToolBarChange);
        CHECK(changes.count == 1);
        // The items hold what the toolbar shows.
        QAction* last = bar.actions().last();
        CHECK(world.diesel->GetQtObject() == last);
        // Index 3 because the save command is missing: Tiles, Tiles again, Save as, then the combo
        // box. The item holds the control itself, not the action that wraps it.
        CHECK(world.control->GetQtObject() == bar.widgetForAction(bar.actions().at(3)));
        // The evaluated label: its text without the mark, disabled.
        CHECK(last->iconText() == "TEXT");
        // The label evaluates to "~TEXT", and the leading mark switches the action off. text()
        // still has the unevaluated label, as the list above shows.
        CHECK_FALSE(last->isEnabled());
        // Made from the same definition as the disabled action, so the state belongs to the action
        // and is not shared.
        CHECK(bar.actions().at(2)->isEnabled());
    }
    // The toolbar and its actions went: the items hold nothing.
    CHECK(world.diesel->GetQtObject() == nullptr);
    // Both kinds are covered, the action and the control. An item that kept either address would
    // point at a deleted object.
    CHECK(world.control->GetQtObject() == nullptr);
    {
        // Not embedded (or not simplified): every command stays; a vertical
        // toolbar gets no control.
        KrSetSimplifiedUI(true);
        world.app.embedding = false;
        QToolBar bar;
        bar.setOrientation(Qt::Vertical);
        CHECK(KrFillToolBar(&bar, world.toolbar.get()));
        CHECK(fillTexts(bar) == QStringList({"Tiles", "Tiles again", "Save", "Save as", "~$(upper,text)"}));
        // Nothing was made for the vertical bar, and nothing stale was left from the first one.
        CHECK(world.control->GetQtObject() == nullptr);
        // One list for each filling, so handing it over once is counted per toolbar and not for
        // the whole run.
        CHECK(lists.size() == 2);
    }
}

TEST_CASE("toolbar usage data: a button and a flyout choice of a classic toolbar count their commands as the "
          "toolbar's; other actions count nothing" *
          KrRunnerOnly{"it shows a main window while the case's stand-in services replace the running program's"})
{
    // The definitions outlive the groups whose buttons refer to them.
    CKrUIItemDefinitionImpl line{CKrString("ID_LINE"), nullptr};
    CKrUIItemDefinitionImpl arc{CKrString("ID_ARC"), nullptr};
    CKrUIItemDefinitionImpl circle{CKrString("ID_CIRCLE"), nullptr};
    FlyoutTestWorld world;
    CKrUIGroupImpl* group = world.group("G");
    CKrUIToolbarItemImpl* toolbar = world.toolbar(group, "TB_USE", nullptr, {"Line", ">TB_B"});
    CKrUIToolbarItemImpl* shapes = world.toolbar(group, "TB_B", nullptr, {"Arc", "Circle"});
    line.SetCommand(CKrString("^C^C_line"));
    arc.SetCommand(CKrString("^C^C_arc"));
    // Counted under "_circleP": the leading ^C^C is dropped whole, then the dot, the blank and the
    // 3. The command was chosen to hold one of each.
    circle.SetCommand(CKrString("^C^C_.circle 3P"));
    // The world's helper gives its buttons names only. The recorder counts by the definition's
    // command, so these have to be set before the toolbar is built.
    toolbar->GetItems()->GetAt(0)->SetDefinition(&line);
    shapes->GetItems()->GetAt(0)->SetDefinition(&arc);
    shapes->GetItems()->GetAt(1)->SetDefinition(&circle);
    // The name under which the registry is asked for the live toolbar below.
    toolbar->SetObjectName(CKrString("G_TB_USE"));

    QMainWindow window;
    window.resize(600, 300);
    CKrToolBarsImpl registry(&window);
    window.show();
    registry.SetToolBarVisible(toolbar, true);
    CKrToolBarImpl* live = registry.Find(CKrString("G_TB_USE"));
    REQUIRE(live);
    CKrToolBarWidget* bar = live->GetWidget();
    REQUIRE(bar);
    QApplication::processEvents();

    CKrCIPCommandsOriginRecorder* recorder = GetCommandsOriginRecorder();
    // A command never used is not in the map and counts as zero, so the case works on a recorder
    // without entries.
    const auto count = [recorder](const char* command) {
        const auto commands = recorder->Commands(CKrCIPCommandsOriginRecorder::kToolBar);
        const auto it = commands.find(CKrString(command));
        return it == commands.end() ? 0 : it->second;
    };
    // The recorder is shared with whatever ran before, so the checks compare with these starting
    // counts, not with fixed numbers.
    const int lines = count("_line");
    const int circles = count("_circleP");

    // The button, clicked.
    QAction* lineAction = bar->actions().at(0);
    auto* lineButton = qobject_cast<QToolButton*>(bar->widgetForAction(lineAction));
    REQUIRE(lineButton);
    // Clicks the button instead of triggering the action, so the count is taken on the way a
    // user's click goes.
    lineButton->click();
    CHECK(world.triggered == QStringList{"Line"});
    CHECK(count("_line") == lines + 1);

    // The flyout's second command picked: run and counted once.
    auto* flyout = bar->findChild<CKrFlyoutToolButton*>();
    REQUIRE(flyout);
    CKrFlyoutToolBar* popup = flyout->GetFlyoutToolBar();
    flyout->showFlyout();
    QApplication::processEvents();
    REQUIRE(popup->isVisible());
    // The popup is a toolbar of its own, yet the choice has to be counted for the classic toolbar.
    // It also passes through the flyout button, where a second count could creep in.
    flyoutTestRelease(popup, popup->actionGeometry(popup->actions().at(1)).center());
    CHECK(world.triggered == QStringList({"Line", "Circle"}));
    CHECK(count("_circleP") == circles + 1); // letters and underscores only

    // An action of the toolbar that no toolbar item made: its integer data
    // names nothing, nothing is counted and nothing breaks.
    const auto before = recorder->Commands(CKrCIPCommandsOriginRecorder::kToolBar);
    QAction* foreign = bar->addAction(QStringLiteral("Foreign"));
    // The number is the address of a real definition. If the integer were taken for a pointer,
    // this click would count the line command, and the comparison below would fail.
    foreign->setData(QVariant::fromValue<quint64>(quint64(quintptr(&line))));
    qobject_cast<QToolButton*>(bar->widgetForAction(foreign))->click();
    CHECK(recorder->Commands(CKrCIPCommandsOriginRecorder::kToolBar) == before);
    CHECK(KrToolbarActionDefinition(foreign) == nullptr);
    // The counterpart: an action made for an item does lead back to its definition.
    CHECK(KrToolbarActionDefinition(lineAction) == &line);
}

namespace {
// The main window the flyouts ask for their toolbar's area.
struct FlyoutWindowFrame : CKrMainFrameStub
{
    // Set by the case once the window exists. The frame does not own it.
    QMainWindow* window = nullptr;
    QWidget* GetWidget() override { return window; }
};
struct FlyoutWindowServices : FlyoutTestServices
{
    FlyoutWindowFrame frame;
    // The interface's getter is const but returns a frame that can be changed, hence the cast on a
    // member of this object.
    CKrMainFrame* GetMainFrame() const override { return const_cast<FlyoutWindowFrame*>(&frame); }
};
} // namespace

TEST_CASE("flyout popups open away from the window's edge: below a top toolbar, above a bottom one, right of a left "
          "one, left of a right one; a nested choice runs through the outer button" *
          KrRunnerOnly{"it shows a main window while the case's stand-in services replace the running program's"})
{
    FlyoutTestWorld world;
    FlyoutWindowServices services;
    // The world has already installed its own services, which know no main frame. These take their
    // place for this case.
    SetKrSystemServices(&services);
    CKrUIGroupImpl* group = world.group("G");
    // Moves the owners, not the groups, so the pointer taken above stays valid. The lookup asks
    // the new services, and would find nothing if the groups stayed behind.
    services.ui.groups = std::move(world.services.ui.groups);
    world.toolbar(group, "TB_A", nullptr, {"Line", "Arc", ">TB_B"});
    world.toolbar(group, "TB_B", nullptr, {"Circle", "Ellipse"});
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    window.resize(700, 500);
    services.frame.window = &window;
    auto* bar = new QToolBar(&window);
    auto item = world.flyout(group, "TB_A");
    auto* button = new CKrFlyoutToolButton(item.get(), bar);
    bar->addWidget(button);
    CKrFlyoutToolBar* popup = button->GetFlyoutToolBar();
    REQUIRE(popup);
    window.show();
    // The popup's first showing as a window of its own (the platform may
    // place a new window once by itself).
    button->showFlyout();
    button->hideMenu();

    struct Case
    {
        Qt::ToolBarArea area;
        const char* where;
    } const cases[] = {{Qt::TopToolBarArea, "below"},
                       {Qt::BottomToolBarArea, "above"},
                       {Qt::LeftToolBarArea, "right"},
                       {Qt::RightToolBarArea, "left"}};
    for (const Case& c : cases) {
        CAPTURE(c.where);
        // The same bar moves to another edge each time, and its orientation follows the area.
        window.addToolBar(c.area, bar);
        bar->show();
        // The position is read right after this, so the window's layout has to be finished. One
        // pass may not be enough, as a layout can post further events.
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        button->showFlyout();
        // In screen coordinates, like the popup's geometry, since the popup is a window of its
        // own. QRect's bottom and right are the last pixels inside: a button at y 10 with height
        // 30 ends at 39, so a popup right below starts at 40. That is the one pixel added or taken
        // in the checks.
        const QRect own(button->mapToGlobal(QPoint(0, 0)), button->size());
        const QRect shown = popup->geometry();
        const QString where = QString::fromLatin1(c.where);
        if (where == "below")
            CHECK(shown.topLeft() == own.bottomLeft() + QPoint(0, 1));
        else if (where == "above")
            CHECK(shown.bottomLeft() == own.topLeft() - QPoint(0, 1));
        else if (where == "right")
            CHECK(shown.topLeft() == own.topRight() + QPoint(1, 0));
        else
            CHECK(shown.topRight() == own.topLeft() - QPoint(1, 0));
        // Across the toolbar.
        CHECK(popup->orientation() == (bar->orientation() == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal));
        button->hideMenu();
    }

    // A choice in the popup of a flyout inside the popup: the outer button
    // runs it and takes it as its own.
    window.addToolBar(Qt::TopToolBarArea, bar);
    QApplication::processEvents();
    // The button for TB_B was built along with the outer popup, so it can be found before either
    // is shown.
    auto* nested = popup->findChild<CKrFlyoutToolButton*>();
    REQUIRE(nested);
    button->showFlyout();
    QApplication::processEvents();
    nested->showFlyout();
    QApplication::processEvents();
    CKrFlyoutToolBar* inner = nested->GetFlyoutToolBar();
    REQUIRE(inner->isVisible());
    QAction* ellipse = inner->actions().at(1);
    flyoutTestRelease(inner, inner->actionGeometry(ellipse).center());
    // The release passes the choice out through the nested button to the
    // outer one, which runs it once.
    CHECK(world.triggered == QStringList{"Ellipse"});
    CHECK_FALSE(inner->isVisible());
    // The outer button now shows an action that lives in the inner popup, two levels down.
    CHECK(button->defaultAction() == ellipse);
    // The local services are destroyed before the world, whose destructor would restore the old
    // ones too late. Until then the program would hold a dead address.
    SetKrSystemServices(world.previous);
}
