// The ribbon builder (widgets by family and kind, ids, deletion, the main
// window's bar) and the ribbon bar (unsupported commands, contextual tabs
// and where they return to, remembered tab states, RIBBONSTATE, the event
// filter, the style switch and the tab-use record).
#include "KrCIPRecorders.h"
#include "KrHatchCommandSettings.h"
#include "KrNotSupportedCommands.h"
#include "KrRibbonBarImpl.h"
#include "KrRibbonButtonImpl.h"
#include "KrRibbonTabImpl.h"
#include "KrRibbonTestSupport.h"
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QResource>
#include <doctest/doctest.h>

using namespace KrRibbonTest;

namespace {
// A label of the row kind 23, as a further part of the ribbon registers it.
class TestLabel : public CKrRibbonWidget<QLabel, CKrRibbonRowItem, CKrRibbonItem::kLabel>
{
public:
    CKrString GetText() const override { return CKrString(text()); }
    void SetText(const CKrString& value) override { setText(value); }
    CKrString GetToolTip() const override { return CKrString(toolTip()); }
    void SetToolTip(const CKrString& tip) override { setToolTip(tip); }
};

// A main window whose menu bar is the program's ribbon bar, found by the
// builder through the application.
struct BarWindow
{
    Qtitan::RibbonMainWindow window;
    CKrRibbonBarImpl* bar;
    explicit BarWindow(Scope& scope)
    {
        bar = static_cast<CKrRibbonBarImpl*>(scope.builder->CreateRibbonBar(&window));
        window.setRibbonBar(bar);
        window.resize(900, 500);
        scope.application.window = &window;
    }
    CKrRibbonTab* addTab(Scope& scope, const char* id, const char* title)
    {
        CKrRibbonTab* tab = scope.builder->CreateTab(CKrString(id));
        tab->SetTitle(CKrString(title));
        bar->AddTab(tab);
        return tab;
    }
    QStringList tabs() const
    {
        QStringList ids;
        for (int i = 0; i < bar->GetTabCount(); ++i)
            ids << QString(bar->GetTab(i)->GetId());
        return ids;
    }
};

void barDoubleClick(CKrRibbonBarImpl* bar, int tab)
{
    QWidget* row = bar->tabRow();
    const QPoint at = row->mapFrom(bar, bar->tabRect(tab).center());
    QMouseEvent event(QEvent::MouseButtonDblClick, at, row->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(row, &event);
}
} // namespace

TEST_CASE("ribbon builder: the kinds it makes, fresh ids, deletion, and the main window's bar found once")
{
    Scope scope;
    CKrRibbonUI& builder = *scope.builder;

    // Kind by kind: the class made, or nothing at all (no widget made
    // either). Kinds of further parts answer null until registered.
    const struct
    {
        uint32_t kind;
        const char* className;
    } kinds[] = {
        {CKrRibbonItem::kButton, "CKrRibbonButtonImpl"},
        {CKrRibbonItem::kCommandButton, "CKrRibbonCommandButtonImpl"},
        {6, nullptr},
        {16, nullptr},
        {30, nullptr},
        {CKrRibbonItem::kTab, nullptr},
        {CKrRibbonItem::kRow, nullptr},
        {CKrRibbonItem::kSplitButtonItem, nullptr},
        {CKrRibbonItem::kLabel, "CKrRibbonLabelImpl"},
        {CKrRibbonItem::kSplitButton, "CKrRibbonSplitButtonImpl"},
        {CKrRibbonItem::kToggleButton, "CKrRibbonToggleButtonImpl"},
        {CKrRibbonItem::kGallery, "CKrRibbonGalleryControlImpl"},
        {CKrRibbonItem::kRowPanel, "CKrRibbonRowPanelImpl"},
        {CKrRibbonItem::kCheckBox, "CKrRibbonCheckBoxImpl"},
        {CKrRibbonItem::kCheckList, "CKrRibbonCheckListImpl"},
        {CKrRibbonItem::kSeparator, "CKrRibbonSeparatorImpl"},
        {CKrRibbonItem::kTextBox, "CKrRibbonTextBoxImpl"},
        {CKrRibbonItem::kMenuButton, "CKrRibbonMenuButtonImpl"},
        {CKrRibbonItem::kForm, "CKrRibbonFormImpl"},
        {CKrRibbonItem::kComboBox, "CKrRibbonComboBoxImpl"},
        {CKrRibbonItem::kSlider, "CKrRibbonSliderBaseImpl"},
    };
    for (const auto& k : kinds) {
        CAPTURE(k.kind);
        const int widgets = QApplication::allWidgets().size();
        CKrRibbonItem* item = builder.CreateRowItem(k.kind, CKrString("ID_Item"));
        if (!k.className) {
            CHECK(item == nullptr);
            CHECK(QApplication::allWidgets().size() == widgets);
            continue;
        }
        REQUIRE(item);
        CHECK(item->GetKind() == int(k.kind));
        CHECK(item->GetId() == QStringLiteral("ID_Item"));
        QPointer<QWidget> widget = KrRibbonItemWidget(item);
        REQUIRE(widget);
        CHECK(QString::fromLatin1(widget->metaObject()->className()) == QLatin1String(k.className));
        CHECK(widget->parentWidget() == nullptr);
        builder.DeleteRowItem(item);
        CHECK(widget.isNull());
    }
    builder.DeleteRowItem(nullptr);

    // A registered kind is made by its maker, and deleted again.
    KrRegisterRibbonRowItemMaker(CKrRibbonItem::kLabel, [] { return static_cast<CKrRibbonItem*>(new TestLabel); });
    CKrRibbonItem* label = builder.CreateRowItem(CKrRibbonItem::kLabel, CKrString());
    REQUIRE(label);
    CHECK(label->GetKind() == CKrRibbonItem::kLabel);
    CHECK(label->GetId() == QStringLiteral("{uid-1}"));
    QPointer<QWidget> labelWidget = KrRibbonItemWidget(label);
    builder.DeleteRowItem(label);
    CHECK(labelWidget.isNull());
    KrRegisterRibbonRowItemMaker(CKrRibbonItem::kLabel, nullptr);
    CKrRibbonItem* own = builder.CreateRowItem(CKrRibbonItem::kLabel, CKrString());
    REQUIRE(own);
    CHECK(QString::fromLatin1(KrRibbonItemWidget(own)->metaObject()->className()) == QLatin1String("CKrRibbonLabelImpl"));
    builder.DeleteRowItem(own);

    // An empty id: a fresh id of the UI manager; any other exactly.
    CKrRibbonTab* fresh = builder.CreateTab(CKrString());
    CKrRibbonTab* home = builder.CreateTab(CKrString("ID_TabHome"));
    CHECK(fresh->GetId() == QStringLiteral("{uid-3}"));
    CHECK(home->GetId() == QStringLiteral("ID_TabHome"));
    CHECK(KrRibbonItemWidget(home)->objectName() == QStringLiteral("ID_TabHome"));
    CHECK(fresh->GetKind() == CKrRibbonItem::kTab);
    CKrRibbonPanel* panel = builder.CreatePanel(CKrString("P"));
    CHECK(panel->GetKind() == CKrRibbonItem::kPanel);
    builder.DeletePanel(panel);
    CKrRibbonPanelBreak* panelBreak = builder.CreatePanelBreak(CKrString("B"));
    CHECK(panelBreak->GetKind() == CKrRibbonItem::kPanelBreak);
    delete KrRibbonItemWidget(panelBreak); // the builder has no deleter for a break
    CKrRibbonRow* row = builder.CreateRow(CKrString());
    CHECK(row->GetKind() == CKrRibbonItem::kRow);
    CHECK(row->GetId() == QStringLiteral("{uid-4}"));
    builder.DeleteRow(row);
    builder.DeleteTab(fresh);
    builder.DeleteTab(home);

    // The bar: none before the main window has one, then the same one on
    // every call; a bar made again (the ribbon frame rebuilt) is found
    // afresh, never the one that went.
    CHECK(builder.GetRibbonBar() == nullptr);
    {
        QMainWindow plain;
        scope.application.window = &plain;
        CHECK(builder.GetRibbonBar() == nullptr);
        scope.application.window = nullptr;
    }
    auto window = std::make_unique<BarWindow>(scope);
    CKrRibbonBar* bar = builder.GetRibbonBar();
    CHECK(bar == static_cast<CKrRibbonBar*>(window->bar));
    CHECK(builder.GetRibbonBar() == bar);
    window = std::make_unique<BarWindow>(scope);
    CHECK(builder.GetRibbonBar() == static_cast<CKrRibbonBar*>(window->bar));
    CHECK(window->bar->IsBuilt());
    CHECK(window->window.menuBar() == window->bar);
    CHECK_FALSE(window->bar->isNativeMenuBar());
}

TEST_CASE("ribbon bar: unsupported commands, contextual tabs and where they return, remembered tab states, "
          "RIBBONSTATE")
{
    ProgramResources resources(kKrNotSupportedCommandsResource);
    Scope scope;
    BarWindow w(scope);
    CKrRibbonBarImpl& bar = *w.bar;

    // The resource's list, compared exactly.
    CHECK_FALSE(bar.IsCommandSupported(CKrString("ID_Mleader")));
    CHECK(bar.IsCommandSupported(CKrString("id_mleader")));
    CHECK(bar.IsCommandSupported(CKrString("ID_Line")));

    scope.host.setRIBBONSTATE(1);
    w.addTab(scope, "ID_Home", "Home");
    w.addTab(scope, "ID_Insert", "Insert");
    bar.SetCurrentTabIndex(1);

    // Right after construction there is nowhere to return to: nothing.
    bar.HideContextualTabs(1);
    CHECK(w.tabs() == QStringList({"ID_Home", "ID_Insert"}));
    CHECK(bar.GetCurrentTabIndex() == 1);

    Tab selection(QStringLiteral("ID_TabLine"), QStringLiteral("Line"));
    Panel edit(QStringLiteral("P_Edit"), QStringLiteral("Edit"));
    Panel hidden(QStringLiteral("P_Hidden"));
    hidden.hidden = true;
    selection.panels.Add(&edit);
    selection.panels.Add(&hidden);
    // Without force a second showing of the selection tabs adds nothing;
    // with force it adds again.
    bar.ShowContextualTab(&selection, 1, false, false);
    bar.ShowContextualTab(&selection, 1, false, false);
    CHECK(w.tabs() == QStringList({"ID_Home", "ID_Insert", "ID_TabLine"}));
    CHECK(bar.HasSelectionContextualTabs());
    CHECK(bar.GetCurrentTabIndex() == 2);
    CHECK(bar.GetFirstReturnIndex() == 1);
    auto* page = static_cast<CKrRibbonTabImpl*>(KrRibbonItemWidget(bar.GetTab(2)));
    CHECK(page->GetContextualType() == 1);
    CHECK(page->contextColor() == Qtitan::RibbonPage::ContextColorGold);
    CHECK(page->GetPanelCount() == 1);
    bar.ShowContextualTab(&selection, 1, true, false);
    CHECK(w.tabs() == QStringList({"ID_Home", "ID_Insert", "ID_TabLine", "ID_TabLine"}));

    // Hiding them: both pages go and the remembered page is current again
    // (that the hatch controls then act on a new hatch's settings is tried
    // in the running program: a selected hatch, then Escape).
    bar.HideContextualTabs(1);
    CHECK(w.tabs() == QStringList({"ID_Home", "ID_Insert"}));
    CHECK(bar.GetCurrentTabIndex() == 1);
    CHECK(bar.GetFirstReturnIndex() == -1);
    CHECK_FALSE(bar.HasSelectionContextualTabs());

    // Editing tabs, then selection tabs over them: the selection returns to
    // the editing page, the editing tabs to the first page they left.
    Tab editing(QStringLiteral("ID_TabBlock"), QStringLiteral("Block Editor"));
    Tab closing(QStringLiteral("ID_TabClose"));
    Panel close(QStringLiteral("P_Close"), QStringLiteral("Close"));
    closing.panels.Add(&close);
    closing.joins = true;
    bar.SetCurrentTabIndex(0);
    bar.ShowContextualTab(&editing, 2, false, false);
    bar.ShowContextualTab(&closing, 2, true, true);
    CHECK(w.tabs() == QStringList({"ID_Home", "ID_Insert", "ID_TabBlock"}));
    // The joining panels go onto every page.
    for (int i = 0; i < 3; ++i)
        CHECK(bar.GetTab(i)->GetPanel(bar.GetTab(i)->GetPanelCount() - 1)->GetId() == QStringLiteral("P_Close"));
    bar.ShowContextualTab(&selection, 1, false, false);
    CHECK(bar.GetSecondReturnIndex() == 2);
    CHECK(bar.GetCurrentTabIndex() == 3);
    bar.HideContextualTabs(1);
    CHECK(bar.GetCurrentTabIndex() == 2);
    CHECK(bar.HasEditingContextualTabs());
    bar.HideContextualTabs(2);
    CHECK(w.tabs() == QStringList({"ID_Home", "ID_Insert"}));
    CHECK(bar.GetTab(0)->GetPanelCount() == 0);
    CHECK(bar.GetCurrentTabIndex() == 0);
    // No definition, or no UI manager: nothing.
    bar.ShowContextualTab(nullptr, 1, true, false);
    scope.services.ui = nullptr;
    bar.ShowContextualTab(&selection, 1, true, false);
    scope.services.ui = &scope.ui;
    CHECK(bar.GetTabCount() == 2);

    // Remembered states: every tab disabled while held, then its own state
    // back; a tab added meanwhile comes back enabled.
    bar.GetTab(1)->SetEnabled(false);
    bar.StorePageStates(true);
    CHECK_FALSE(bar.GetTab(0)->IsEnabled());
    CKrRibbonTab* later = w.addTab(scope, "ID_Later", "Later");
    later->SetEnabled(false);
    bar.StorePageStates(false);
    CHECK(bar.GetTab(0)->IsEnabled());
    CHECK_FALSE(bar.GetTab(1)->IsEnabled());
    CHECK(later->IsEnabled());

    // With RIBBONSTATE 0 an added tab is hidden and a double click on a tab
    // does not minimise the ribbon; with 1 it does.
    w.window.show();
    QApplication::processEvents();
    scope.host.setRIBBONSTATE(0);
    CKrRibbonTab* off = w.addTab(scope, "ID_Off", "Off");
    CHECK_FALSE(off->IsVisible());
    barDoubleClick(&bar, 0);
    CHECK_FALSE(bar.IsMinimized());
    scope.host.setRIBBONSTATE(1);
    barDoubleClick(&bar, 0);
    CHECK(bar.IsMinimized());

    // Taken out through the face, a tab lives on for its deleter.
    bar.RemoveTabPage(later);
    CHECK_FALSE(bar.ContainsTab(later));
    CHECK(KrRibbonItemWidget(later)->parentWidget() == nullptr);
    scope.builder->DeleteTab(later);
    bar.RemoveTabPage(nullptr);
}

TEST_CASE("ribbon bar: Alt while the ribbon is off, a non-client release, the key-tip events, the style switch and "
          "the tabs' use")
{
    Scope scope;
    BarWindow w(scope);
    CKrRibbonBarImpl& bar = *w.bar;
    scope.host.setRIBBONSTATE(1);
    auto* line = new QLineEdit;
    w.window.setCentralWidget(line);
    CKrRibbonTab* home = w.addTab(scope, "ID_Home", "Home");
    CKrRibbonTab* draw = w.addTab(scope, "ID_Draw", "Draw");
    CKrRibbonPanel* panel = scope.builder->CreatePanel(CKrString("P_Shapes"));
    draw->AddPanel(panel);
    CKrRibbonRow* row = scope.builder->CreateRow(CKrString());
    panel->AddRow(row);
    auto* button = static_cast<CKrRibbonButton*>(scope.builder->CreateRowItem(CKrRibbonItem::kButton, CKrString("ID_Circle")));
    button->SetText(CKrString("Circle"));
    row->AddItem(button);
    w.window.show();
    line->setFocus();
    QApplication::processEvents();
    bar.SetKeyTipsEnabled(true);
    const auto alt = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        QCoreApplication::sendEvent(line, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        QCoreApplication::sendEvent(line, &release);
    };
    // RIBBONSTATE 0: Alt is not the ribbon's.
    scope.host.setRIBBONSTATE(0);
    alt();
    CHECK_FALSE(bar.IsKeyTipsShowing());
    scope.host.setRIBBONSTATE(1);
    alt();
    REQUIRE(bar.IsKeyTipsShowing());

    // The item event handler renames the circle's tip (record 12) and hears
    // it pressed (record 13), with the button's face.
    struct Heard
    {
        QStringList records;
        CKrRibbonItem* item = nullptr;
    } heard;
    CKrRibbonClickHandler handler;
    handler.context = &heard;
    handler.function = [](void* context, CKrRibbonItem* item, CKrRibbonItemEvent* event) {
        auto* h = static_cast<Heard*>(context);
        h->item = item;
        h->records << QStringLiteral("%1 %2").arg(event->kind).arg(QString(event->text));
        if (event->kind == 12)
            event->text = CKrString("Z");
    };
    bar.SetItemEventHandler(handler);
    QKeyEvent d(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, QStringLiteral("d"));
    QCoreApplication::sendEvent(line, &d);
    CHECK(bar.GetCurrentTabIndex() == 1);
    CHECK(bar.GetKeyTips() == QStringList({"Z"}));
    CHECK(heard.item == static_cast<CKrRibbonItem*>(button));
    QKeyEvent z(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    QCoreApplication::sendEvent(line, &z);
    CHECK(heard.records == QStringList({"12 C", "13 Z"}));

    // A non-client release in the window reaches it as a plain release at
    // the same place, then goes on.
    struct Releases : QObject
    {
        QList<QPoint> plain;
        int nonClient = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::MouseButtonRelease)
                plain << static_cast<QMouseEvent*>(event)->pos();
            if (event->type() == QEvent::NonClientAreaMouseButtonRelease)
                ++nonClient;
            return false;
        }
    } releases;
    w.window.installEventFilter(&releases);
    QMouseEvent release(QEvent::NonClientAreaMouseButtonRelease, QPointF(12, 7), QPointF(12, 7), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w.window, &release);
    CHECK(releases.plain == QList<QPoint>({QPoint(12, 7)}));
    CHECK(releases.nonClient == 1);

    // The style switch: the style's index in "StyleMode" and COLORTHEME,
    // the entry of the style in force checked.
    QMenu styles;
    for (const char* text : {"Light Style", "Light Style 2", "Dark Style", "Classic"}) {
        QAction* action = styles.addAction(QString::fromLatin1(text));
        action->setCheckable(true);
        action->setParent(&styles);
    }
    scope.services.theme = 2;
    bar.switchStyle(styles.actions().at(2));
    CHECK(scope.host.getCOLORTHEME() == 1);
    CHECK(styles.actions().at(2)->isChecked());
    CHECK_FALSE(styles.actions().at(0)->isChecked());
    scope.services.theme = 0;
    bar.switchStyle(styles.actions().at(1));
    CHECK(scope.host.getCOLORTHEME() == 0);
    CHECK(styles.actions().at(0)->isChecked());

    // The tabs the user activates count for the usage data: Home twice,
    // Draw once; a change with the bar's signals blocked counts nothing.
    CKrCIPLocalService service;
    CKrCIP* previous = GetKrCIP();
    SetKrCIP(&service);
    CKrCIPRibbonBarRecorder* recorder = GetRibbonBarRecorder();
    recorder->Report();
    service.ClearEvents();
    bar.SetCurrentTabIndex(0);
    bar.SetCurrentTabIndex(1);
    bar.SetCurrentTabIndex(0);
    {
        const QSignalBlocker blocker(&bar);
        bar.SetCurrentTabIndex(1);
    }
    recorder->Report();
    REQUIRE(service.Events().size() == 1);
    CHECK(service.Events().front().name == QStringLiteral("RibbonBar"));
    CHECK(service.Events().front().pairs == CKrCIPPairs({{CKrString("RibbonId"), CKrString("ID_Draw")},
                                                         {CKrString("RibbonCount"), CKrString("1")},
                                                         {CKrString("RibbonId"), CKrString("ID_Home")},
                                                         {CKrString("RibbonCount"), CKrString("2")}}));
    SetKrCIP(previous);
    Q_UNUSED(home);
}

