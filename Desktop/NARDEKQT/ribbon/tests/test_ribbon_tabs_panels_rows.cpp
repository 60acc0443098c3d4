// Ribbon tabs (activation, panels in order, the panels a definition leaves
// out), panels (the overflow pop-up of a panel break, its place on the
// screen and its hiding, the preview's picking) and rows (what a row
// definition builds and the run-time edits of a row).
#include "KrApplicationPeers.h"
#include "KrRibbonBarImpl.h"
#include "KrRibbonButtonImpl.h"
#include "KrRibbonPanelImpl.h"
#include "KrRibbonRowImpl.h"
#include "KrRibbonTabImpl.h"
#include "KrRibbonTestSupport.h"
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QTest>
#include <doctest/doctest.h>

using namespace KrRibbonTest;

namespace {
struct TabWindow
{
    Qtitan::RibbonMainWindow window;
    CKrRibbonBarImpl* bar;
    explicit TabWindow(Scope& scope)
    {
        scope.host.setRIBBONSTATE(1);
        bar = static_cast<CKrRibbonBarImpl*>(scope.builder->CreateRibbonBar(&window));
        window.setRibbonBar(bar);
        scope.application.window = &window;
    }
};

QStringList panelIds(CKrRibbonTab* tab)
{
    QStringList ids;
    for (int i = 0; i < tab->GetPanelCount(); ++i)
        ids << QString(tab->GetPanel(i)->GetId());
    return ids;
}

// What the row's layout holds, by class and name; "spacer" for the spacer.
QStringList rowContent(CKrRibbonRowBaseImpl* row)
{
    QStringList content;
    for (int i = 0; i < row->GetLayout()->count(); ++i) {
        QLayoutItem* item = row->GetLayout()->itemAt(i);
        if (QWidget* widget = item->widget())
            content << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(':') + widget->objectName();
        else
            content << QStringLiteral("spacer");
    }
    return content;
}
} // namespace

// A button of a class of its own.
class RowsSpecialButton : public CKrRibbonButtonImpl
{
    Q_OBJECT
};

// The customization editor's tree, told of the item picked.
class PreviewTreeOwner : public QObject
{
    Q_OBJECT
signals:
    void selectTreeViewItem(QString uid);
};

TEST_CASE("ribbon tabs: activation by title, panels in order, and the panels a definition leaves out")
{
    Scope scope;
    TabWindow w(scope);
    CKrRibbonBar* bar = w.bar;
    for (const char* title : {"Home", "Insert", "View"}) {
        CKrRibbonTab* tab = scope.builder->CreateTab(CKrString());
        tab->SetTitle(CKrString(title));
        bar->AddTab(tab);
    }
    bar->SetCurrentTabIndex(1);
    // Titles compare exactly: no page of this title, the current one stays.
    CKrRibbonTab* other = scope.builder->CreateTab(CKrString("T"));
    other->SetTitle(CKrString("view"));
    other->SetActive(true);
    CHECK(other->IsActive());
    CHECK(bar->GetCurrentTabIndex() == 1);
    other->SetTitle(CKrString("View"));
    other->SetActive(true);
    CHECK(bar->GetCurrentTabIndex() == 2);
    other->SetActive(false);
    CHECK_FALSE(other->IsActive());
    CHECK(bar->GetCurrentTabIndex() == 0);

    // An index of -1 or n appends, 0 puts first.
    const auto panel = [&](const char* id) { return scope.builder->CreatePanel(CKrString(id)); };
    other->InsertPanel(-1, panel("A"));
    other->InsertPanel(1, panel("B"));
    other->InsertPanel(0, panel("C"));
    other->AddPanel(panel("D"));
    CHECK(panelIds(other) == QStringList({"C", "A", "B", "D"}));
    CHECK(other->GetPanel(4) == nullptr);
    CKrRibbonPanel* a = other->GetPanel(1);
    CKrRibbonPanel* c = other->GetPanel(0);
    other->RemovePanel(a);
    other->RemovePanelAt(0);
    CHECK(panelIds(other) == QStringList({"B", "D"}));
    CHECK(KrRibbonItemWidget(a)->parentWidget() == nullptr);
    CHECK(KrRibbonItemWidget(c)->parentWidget() == nullptr);
    // Taken out, not deleted: the caller deletes them.
    scope.builder->DeletePanel(a);
    scope.builder->DeletePanel(c);

    // The tablet panel (any case) only with a tablet device; the macro
    // panel only with the macro host; the table-formula panels not while
    // that feature is off; hidden ones never.
    Tab definition(QStringLiteral("ID_TabTools"));
    Panel tablet(QStringLiteral("id_paneltablet")), draw(QStringLiteral("ID_PanelDraw"), QStringLiteral("Draw")),
        macros(QStringLiteral("ID_PanelVSTA")), data(QStringLiteral("ID_PanelTableData")),
        formula(QStringLiteral("id_paneltableformula")), hidden(QStringLiteral("ID_Hidden"));
    hidden.hidden = true;
    for (Panel* p : {&tablet, &draw, &macros, &data, &formula, &hidden})
        definition.panels.Add(p);
    const struct
    {
        const char* name;
        bool device;
        QStringList panels;
    } cases[] = {
        {"no tablet", false, {"ID_PanelDraw"}},
        {"a tablet", true, {"id_paneltablet", "ID_PanelDraw"}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        CKrTabletUtils::Create()->SetDeviceAvailable(c.device);
        CKrRibbonTabImpl tab(nullptr, QStringLiteral("Tools"));
        CHECK(tab.CreatePanels(&definition));
        CHECK(panelIds(&tab) == c.panels);
        CKrTabletUtils::Destroy();
    }
    scope.builder->DeleteTab(other);
}

TEST_CASE("ribbon panels: rows after the break open under the panel from its option button, inside the screen, and "
          "hide a second after the mouse leaves")
{
    Scope scope;
    Definition line(QStringLiteral("ID_Line"), QStringLiteral("Line"), QStringLiteral("^C^C_LINE"), SquareIcon());
    Definition circle(QStringLiteral("ID_Circle"), QStringLiteral("Circle"), QStringLiteral("^C^C_CIRCLE"));
    CommandButton lineButton(QStringLiteral("B_Line"), &line), circleButton(QStringLiteral("B_Circle"), &circle);
    Row first(true), second(true), empty(true);
    first.items.Add(&lineButton);
    second.items.Add(&circleButton);
    Panel definition(QStringLiteral("ID_PanelDraw"), QStringLiteral("Draw"));
    definition.rows.Add(&first);
    definition.rows.Add(&empty);
    definition.rows.Add(&second);

    QWidget host;
    host.resize(300, 120);
    auto* panel = new CKrRibbonPanelImpl(nullptr, QStringLiteral("Draw"), 0);
    panel->setParent(&host);
    panel->BuildFromDefinition(&definition);
    // Every row comes after the break: an empty group with its option
    // button; the pop-up holds the two rows that have items.
    CHECK(panel->GetRowCount() == 0);
    CHECK(panel->isOptionButtonVisible());
    CKrRibbonPanelBreak* overflow = panel->GetPanelBreak();
    REQUIRE(overflow);
    auto* popup = static_cast<CKrRibbonPanelBreakImpl*>(overflow);
    CHECK(overflow->GetRowCount() == 2);
    CHECK(overflow->GetRow(1)->GetItemAt(0)->GetId() == QStringLiteral("B_Circle"));
    CHECK(overflow->GetRow(2) == nullptr);
    CHECK(popup->GetTitleText() == QStringLiteral("Draw"));
    CHECK(popup->windowFlags().testFlag(Qt::Popup));
    CHECK(popup->property("KR-PROPERTY-USE-RIBBON-STYLE").toBool());
    // The group's icon is the first command button's.
    CHECK_FALSE(panel->icon().isNull());

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QSignalSpy shown(panel, &CKrRibbonPanelImpl::panelBreakShown);
    const struct
    {
        const char* name;
        int x;
    } places[] = {{"at the left", screen.left() + 10}, {"at the right edge", screen.right() - 50}};
    for (const auto& place : places) {
        CAPTURE(place.name);
        popup->hide();
        host.move(place.x, screen.top() + 40);
        panel->setGeometry(0, 0, 100, 100);
        host.show();
        QApplication::processEvents();
        panel->optionButton()->click();
        REQUIRE(popup->isVisible());
        const QPoint anchor = host.mapToGlobal(QPoint(0, panel->geometry().bottom() - 19));
        CHECK(popup->y() == anchor.y());
        CHECK(popup->width() == qMax(100, popup->minimumSizeHint().width()));
        CHECK(popup->geometry().right() <= screen.right());
        CHECK(popup->x() >= screen.left());
        if (anchor.x() + popup->width() <= screen.right() + 1)
            CHECK(popup->x() == anchor.x());
        else
            CHECK(popup->geometry().right() == screen.right());
    }
    CHECK(shown.size() == 2);

    // The mouse leaves: hidden a second later, unless it comes back first.
    QEvent leave(QEvent::HoverLeave), enter(QEvent::HoverEnter);
    QCoreApplication::sendEvent(popup, &leave);
    CHECK(popup->GetHideTimer()->isActive());
    CHECK(popup->GetHideTimer()->interval() == 1000);
    QCoreApplication::sendEvent(popup, &enter);
    CHECK_FALSE(popup->GetHideTimer()->isActive());
    QCoreApplication::sendEvent(popup, &leave);
    CHECK(QTest::qWaitFor([&] { return !popup->isVisible(); }, 5000));
    CHECK_FALSE(popup->GetHideTimer()->isActive());

    // Shown twice, hidden, shown twice again: one opening per click.
    panel->SetPanelBreakVisible(true);
    panel->SetPanelBreakVisible(false);
    CHECK_FALSE(panel->isOptionButtonVisible());
    panel->optionButtonAction()->trigger();
    CHECK(shown.size() == 2);
    panel->SetPanelBreakVisible(true);
    panel->SetPanelBreakVisible(true);
    panel->optionButtonAction()->trigger();
    CHECK(shown.size() == 3);

    // Rows through the faces: the pop-up's and the panel's.
    CKrRibbonRow* row = overflow->GetRow(0);
    overflow->RemoveRow(row);
    CHECK(overflow->GetRowCount() == 1);
    panel->AddRow(row);
    CHECK(panel->GetRowCount() == 1);
    CHECK(panel->GetRow(0) == row);
    panel->RemoveRow(row);
    CHECK(panel->GetRowCount() == 0);
    CHECK(KrRibbonItemWidget(row)->parentWidget() == nullptr);
    scope.builder->DeleteRow(row);
}

TEST_CASE("ribbon panel preview: a click on an item selects it and names its UID; SelectItem ignores case")
{
    Scope scope;
    Definition line(QStringLiteral("ID_Line"), QStringLiteral("Line"), QStringLiteral("^C^C_LINE"));
    CommandButton a(QStringLiteral("B_A"), &line), b(QStringLiteral("B_B"), &line);
    Separator separator(QStringLiteral("S"));
    Row row;
    row.items.Add(&separator);
    row.items.Add(&a);
    row.items.Add(&separator);
    row.items.Add(&b);
    Panel definition(QStringLiteral("ID_Panel"), QStringLiteral("Draw"));
    definition.rows.Add(&row);

    PreviewTreeOwner owner;
    QSignalSpy picked(&owner, &PreviewTreeOwner::selectTreeViewItem);
    std::unique_ptr<QWidget> made(scope.builder->CreatePanelPreview(&definition, nullptr, &owner, CKrString("uid_b_b")));
    auto* preview = qobject_cast<CKrRibbonPanelPreviewImpl*>(made.get());
    REQUIRE(preview);
    REQUIRE(preview->GetSelectedItem());
    CHECK(preview->GetSelectedItem()->property("UID").toString() == QStringLiteral("UID_B_B"));
    preview->SelectItem(QStringLiteral("nothing"));
    CHECK(preview->GetSelectedItem() == nullptr);

    // The first button, clicked: selected, its UID told to the tree.
    QWidget* first = nullptr;
    for (QWidget* child : preview->findChildren<QWidget*>())
        if (child->property("UID").toString() == QLatin1String("UID_B_A"))
            first = child;
    REQUIRE(first);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(first, &press);
    CHECK(preview->GetSelectedItem() == first);
    REQUIRE(picked.size() == 1);
    CHECK(picked.first().at(0).toString() == QStringLiteral("UID_B_A"));
    // The frame around the selected item is drawn.
    preview->resize(preview->sizeHint());
    const QImage picture = preview->grab().toImage();
    const QRect frame(first->mapTo(preview, QPoint(0, 0)) - QPoint(1, 1), first->size() + QSize(2, 2));
    CHECK(picture.pixelColor(frame.topLeft() + QPoint(frame.width() / 2, 0)) == QColor(Qt::blue));
    preview->SelectItem(QString());
    CHECK(preview->GetSelectedItem() == nullptr);
}

TEST_CASE("ribbon rows: what a definition builds, the spacer, the group's icon, and the run-time edits")
{
    Scope scope;
    Definition line(QStringLiteral("ID_Line"), QStringLiteral("Line"), QStringLiteral("^C^C_LINE"), SquareIcon(Qt::red));
    Definition circle(QStringLiteral("ID_Circle"), QStringLiteral("Circle"), QStringLiteral("^C^C_CIRCLE"),
                      SquareIcon(Qt::green));
    Definition bare(QStringLiteral("ID_Bare"), QStringLiteral("Bare"), QStringLiteral("^C^C_BARE"));
    CommandButton noIcon(QStringLiteral("B_Bare"), &bare), lineButton(QStringLiteral("B_Line"), &line),
        circleButton(QStringLiteral("B_Circle"), &circle), hiddenButton(QStringLiteral("B_Hidden"), &circle);
    hiddenButton.hidden = true;
    Separator leading(QStringLiteral("S1")), between(QStringLiteral("S2"));

    // A separator first is not made, after a widget it is; a hidden command
    // button gives nothing; the group takes the first icon built.
    Row row;
    for (CKrUIRibbonRowItem* item : std::vector<CKrUIRibbonRowItem*>{&leading, &hiddenButton, &noIcon, &lineButton,
                                                                     &between, &circleButton})
        row.items.Add(item);
    Qtitan::RibbonGroup group;
    auto* built = new CKrRibbonRowImpl;
    CHECK(built->Build(&row, &group));
    CHECK(rowContent(built) == QStringList({"CKrRibbonCommandButtonImpl:B_Bare", "CKrRibbonCommandButtonImpl:B_Line",
                                            "CKrRibbonSeparatorImpl:S2", "CKrRibbonCommandButtonImpl:B_Circle", "spacer"}));
    REQUIRE_FALSE(group.icon().isNull());
    CHECK(group.icon().pixmap(20).toImage().pixelColor(5, 5) == QColor(Qt::red));
    // The small button size was asked for the group's icon.
    CHECK(std::find(line.sizes.begin(), line.sizes.end(), 20) != line.sizes.end());
    // A group with an icon keeps it.
    Row again;
    again.items.Add(&circleButton);
    auto* second = new CKrRibbonRowImpl;
    second->Build(&again, &group);
    CHECK(group.icon().pixmap(20).toImage().pixelColor(5, 5) == QColor(Qt::red));
    // Disabled and hidden items follow their definitions.
    circleButton.enabled = false;
    Row flags;
    flags.items.Add(&circleButton);
    CKrRibbonRowImpl flagged;
    flagged.Build(&flags, &group);
    REQUIRE(flagged.GetItemAt(0));
    CHECK_FALSE(KrRibbonItemWidget(flagged.GetItemAt(0))->isEnabledTo(&flagged));
    // No definition, or none with items: an empty row.
    CKrRibbonRowImpl emptyRow;
    CHECK(emptyRow.Build(nullptr, &group));
    CHECK(emptyRow.GetLayout()->count() == 1);

    // The spacer takes the width left until a combo box comes.
    CHECK(built->GetSpacer()->sizePolicy().horizontalPolicy() == QSizePolicy::MinimumExpanding);
    built->AddWidget(new QComboBox);
    CHECK(built->GetSpacer()->sizePolicy().horizontalPolicy() == QSizePolicy::Minimum);
    CHECK(built->GetLayout()->itemAt(built->GetLayout()->count() - 1)->spacerItem());

    // Run-time edits through the face: an index of -1, at or past the
    // widget count appends (the item never left outside the row).
    CKrRibbonRow* face = built;
    CHECK(face->GetItemCount() == 5);
    const auto button = [&](const char* id) {
        return static_cast<CKrRibbonItem*>(scope.builder->CreateRowItem(CKrRibbonItem::kButton, CKrString(id)));
    };
    face->InsertItem(face->GetItemCount(), button("AtCount"));
    face->InsertItem(-1, button("Minus"));
    face->InsertItem(99, button("Past"));
    face->InsertItem(0, button("First"));
    QStringList ids;
    for (int i = 0; i < face->GetItemCount(); ++i)
        ids << (face->GetItemAt(i) ? QString(face->GetItemAt(i)->GetId()) : QStringLiteral("-"));
    CHECK(ids == QStringList({"First", "B_Bare", "B_Line", "S2", "B_Circle", "-", "AtCount", "Minus", "Past"}));
    // Every widget is the row's own.
    for (QWidget* widget : built->Widgets())
        CHECK(widget->parentWidget() == built);
    // A command button's face is its own kind's.
    CHECK(face->GetItemAt(1)->GetKind() == CKrRibbonItem::kCommandButton);
    CHECK(dynamic_cast<CKrRibbonCommandButton*>(face->GetItemAt(1)));
    CHECK(face->GetItemAt(face->GetItemCount()) == nullptr);
    // A subclass with a class name of its own is none of the faces.
    auto* special = new RowsSpecialButton;
    built->AddWidget(special);
    CHECK(face->GetItemAt(face->GetItemCount() - 1) == nullptr);
    // Taken out, not deleted.
    CKrRibbonItem* firstItem = face->GetItemAt(0);
    face->RemoveItem(firstItem);
    face->RemoveItemAt(0);
    CHECK(face->GetItemCount() == 8);
    CHECK(face->GetItemAt(0)->GetId() == QStringLiteral("B_Line"));
    scope.builder->DeleteRowItem(firstItem);
    // A row item of another kind is not added.
    CKrRibbonRow* notAnItem = scope.builder->CreateRow(CKrString());
    face->AddItem(notAnItem);
    CHECK(face->GetItemCount() == 8);
    scope.builder->DeleteRow(notAnItem);
    delete built;
    delete second;
}

#include "test_ribbon_tabs_panels_rows.moc"
