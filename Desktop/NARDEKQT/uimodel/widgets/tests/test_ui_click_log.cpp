// The click log: the line written for a press, by widget kind and
// containers, and what is never logged.
#include "KrServices.h"
#include "KrSession.h"
#include "KrUI.h"
#include "KrUIClickLog.h"
#include "KrVariableSources.h"
#include "test_ui_click_log.h"
#include <QDialog>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QSlider>
#include <QIdentityProxyModel>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTest>
#include "KrTestSupport.h"
#include <QTemporaryDir>
#include "KrDocumentManager.h"
#include "KrSystemServices.h"
#include "KrHostAppServices.h"
#include "OdDbDatabase.h"
#include <doctest/doctest.h>

using namespace KrClickLogStandIns;

namespace {
// The main window's docks as the kernel knows them.
class ClickLogDock : public CKrDockWidget
{
public:
    ClickLogDock(QObject* dock, const QString& name) : m_dock(dock), m_name(name) {}
    CKrString GetName() const override { return CKrString(m_name); }
    QObject* GetDockWidget() const override { return m_dock; }
    QObject* GetContentWidget() const override { return nullptr; }

private:
    // Not owned: the dock widget belongs to its parent window, and this class only hands the
    // pointer out.
    QObject* m_dock;
    QString m_name;
};

class ClickLogWindowState : public CKrMainWindowState
{
public:
    QList<CKrDockWidget*> GetDockWidgets() const override { return docks; }
    QObject* GetPropertiesWindow() const override { return nullptr; }
    QObject* GetCommandWindow() const override { return nullptr; }
    bool HasRibbonMenuBarControls() const override { return false; }
    void SetSystemMenuBarVisible(bool) override {}
    void SetMenuBarActionText(const QString&) override {}
    // The case fills this with new objects; ClickLogWorld deletes them when it ends.
    QList<CKrDockWidget*> docks;
};

// Answers with the widget and page title the case sets. Until then the widget is null and the
// title empty, which stands for a window without a ribbon.
class ClickLogRibbonBar : public CKrRibbonBar
{
public:
    QWidget* GetWidget() override { return widget; }
    bool IsFrameThemeEnabled() const override { return false; }
    void SetFrameThemeEnabled(bool) override {}
    bool IsTitleBarVisible() const override { return true; }
    void SetTitleBarVisible(bool) override {}
    bool IsKeyTipsEnabled() const override { return false; }
    void SetKeyTipsEnabled(bool) override {}
    void UpdateEnable(bool) override {}
    bool IsRibbonEnabled() const override { return true; }
    QString GetCurrentPageTitle() const override { return title; }
    QWidget* widget = nullptr;
    QString title;
};

class ClickLogRibbonUI : public CKrRibbonUI
{
public:
    CKrRibbonBar* CreateRibbonBar(QMainWindow*) override { return nullptr; }
    // Matches by identity with the bar's widget. While that is null no real widget matches, so
    // cases that leave it unset get no ribbon among the containers. The bar pointer is followed
    // unchecked, so it must be set before the first call.
    CKrRibbonBar* AsRibbonBar(QWidget* widget) const override { return widget == bar->widget ? bar : nullptr; }
    void CreateBEditUIReactor() override {}
    void DestroyBEditUIReactor() override {}
    ClickLogRibbonBar* bar = nullptr;
};

// Keeps the history lines in memory, where a case can count and read them.
class ClickLogSession : public CKrSession
{
public:
    CKrString GetSessionFolder() const override { return CKrString(); }
    void CmdHistory(const CKrString& text) override { lines << text; }
    QStringList lines;
};

// The kernel's services of the cases, registered while they live.
struct ClickLogWorld
{
    ClickLogWindowState state;
    ClickLogRibbonBar bar;
    ClickLogRibbonUI ribbon;
    ClickLogSession session;
    // These initialisers run before the constructor's body, so they hold what was registered
    // before this world replaces it.
    CKrMainWindowState* oldState = GetKrMainWindowState();
    CKrRibbonUI* oldRibbon = GetKrRibbonUI();
    CKrSession* oldSession = krSession();
    ClickLogWorld()
    {
        // Set before the ribbon is registered, since AsRibbonBar follows this pointer.
        ribbon.bar = &bar;
        SetKrMainWindowState(&state);
        SetKrRibbonUI(&ribbon);
        krSetSession(&session);
    }
    ~ClickLogWorld()
    {
        // The destructor's body runs before the members are destroyed, so the earlier services are
        // back in place while these still exist. The docks go last, when the kernel no longer
        // reaches them through the state.
        krSetSession(oldSession);
        SetKrRibbonUI(oldRibbon);
        SetKrMainWindowState(oldState);
        qDeleteAll(state.docks);
    }
};

// The line of a press at the point of the widget, without its time stamp.
QString clickLine(QWidget* widget, Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint(2, 2))
{
    // The event is only described, not delivered, so the press has no effect on the widget. The
    // point is in the widget's own coordinates, and the global position is derived from it.
    QMouseEvent event(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button, Qt::NoModifier);
    const QString line = DescribeClickEvent(widget, &event);
    // The last " @" starts the stamp, so one inside a widget's text is kept: "a @b {} @stamp"
    // becomes "a @b {}". A line without the mark comes back whole, so an empty one stays empty,
    // which the checks for presses that write nothing rely on.
    const int stamp = line.lastIndexOf(QLatin1String(" @"));
    return stamp < 0 ? line : line.left(stamp);
}
} // namespace

TEST_CASE("a left press is logged with the widget, its text and its containers")
{
    ClickLogWorld world;
    QMainWindow window;
    auto* dock = new QDockWidget(QStringLiteral("Tools"), &window);
    // The registered name differs from the title "Tools" in case only. The lines below expect
    // "tools", so the name must come from the kernel's dock and not from the widget's title.
    world.state.docks << new ClickLogDock(dock, QStringLiteral("tools"));
    auto* toolbar = new QToolBar(dock);
    auto* line = new QToolButton(toolbar);
    line->setText(QStringLiteral("Line"));
    line->setObjectName(QStringLiteral("lineButton"));
    auto* percent = new QToolButton(toolbar);
    // Chained QString::arg calls would take a "%4" inserted earlier for a marker of their own, so
    // this label shows whether the text survives the building of the line.
    percent->setText(QStringLiteral("%4"));
    window.show();

    CHECK(clickLine(line) ==
          QStringLiteral("ClickEvent: [QToolButton] (lineButton) \"Line\" <> {Toolbar < DockWidget: tools}"));
    // A text holding a placeholder is logged as it is.
    CHECK(clickLine(percent) == QStringLiteral("ClickEvent: [QToolButton] () \"%4\" <> {Toolbar < DockWidget: tools}"));
    // The line goes to the session's command history with a time stamp.
    QMouseEvent event(QEvent::MouseButtonPress, QPoint(2, 2), line->mapToGlobal(QPoint(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    LogClickEvent(line, &event);
    // Required rather than checked, because the next lines index the first entry. The stamp
    // changes from run to run, so only the start of the line and the presence of something after
    // the mark are tested.
    REQUIRE(world.session.lines.size() == 1);
    CHECK(world.session.lines[0].startsWith(QStringLiteral("ClickEvent: [QToolButton] (lineButton)")));
    CHECK_FALSE(world.session.lines[0].endsWith(QStringLiteral(" @")));

    // Right presses, disabled widgets and drawing views write nothing.
    auto* disabled = new QPushButton(QStringLiteral("Off"), &window);
    disabled->setEnabled(false);
    auto* view = new QOpenGLWidget(&window);
    // The same widget gave a line for the left button above, so here the button alone makes the
    // difference.
    CHECK(clickLine(line, Qt::RightButton).isEmpty());
    CHECK(clickLine(disabled).isEmpty());
    CHECK(clickLine(view).isEmpty());
    // A null on either side is accepted and adds nothing: the count below is still 1 from the
    // earlier press.
    LogClickEvent(line, nullptr);
    LogClickEvent(nullptr, &event);
    CHECK(world.session.lines.size() == 1);
}

TEST_CASE("containers: dialogs inner first, titled group boxes, tabs, the ribbon's current page")
{
    ClickLogWorld world;
    QDialog outer;
    outer.setWindowTitle(QStringLiteral("Outer"));
    auto* inner = new QDialog(&outer);
    inner->setWindowTitle(QStringLiteral("Inner"));
    auto* titled = new QGroupBox(QStringLiteral("Snap"), inner);
    // Sits between the tab widget and "Snap" but has no title, so the expected chain goes from the
    // tab straight to "Snap".
    auto* untitled = new QGroupBox(titled);
    auto* tabs = new QTabWidget(untitled);
    auto* page = new QWidget();
    // Adding the page moves it under the tab widget. Its title is kept by the tab widget and not
    // by the page itself.
    tabs->addTab(page, QStringLiteral("Page A"));
    auto* drawingTabs = new CKrDrawingTabCtrl(page);
    auto* ribbon = new QWidget(drawingTabs);
    // From here on AsRibbonBar recognises this widget. The page title is still empty, so the first
    // line has no ribbon entry; the second, after the title is set, starts with it.
    world.bar.widget = ribbon;
    auto* ok = new QPushButton(QStringLiteral("OK"), ribbon);
    CHECK(clickLine(ok) == QStringLiteral("ClickEvent: [QPushButton] () \"OK\" <> {Drawing Tab < Tab: Page A < "
                                          "GroupBox: Snap < QDialog: Inner < QDialog: Outer}"));
    world.bar.title = QStringLiteral("Home");
    CHECK(clickLine(ok).contains(QStringLiteral("{RibbonTab: Home < Drawing Tab")));
}

TEST_CASE("widget kinds: title-bar buttons, tabs, menus, sliders and the cells of data views")
{
    ClickLogWorld world;
    QWidget window;
    window.resize(400, 400);

    // The title bar's buttons without text or name, by their place.
    auto* titleBar = new NewCKrPaletteTitleBarWidget(&window);
    // No layout places these buttons, so they share one position and differ only in their order as
    // children. Of the three, the last is the close button, the one before it the autohide button,
    // and the first yields no line. Changing the order of creation changes the expected names.
    auto* first = new QToolButton(titleBar);
    auto* autohide = new QToolButton(titleBar);
    auto* close = new QToolButton(titleBar);
    CHECK(clickLine(autohide) == QStringLiteral("ClickEvent: [QToolButton] () \"Autohide button\" <> {}"));
    CHECK(clickLine(close).contains(QStringLiteral("\"Close button\"")));
    CHECK(clickLine(first).isEmpty());

    // A tab bar off its tabs and a menu without an active action: nothing.
    auto* bar = new QTabBar(&window);
    bar->addTab(QStringLiteral("Model"));
    // An expanding bar could stretch its single tab over the full 300 pixels. Without that, x =
    // 290 lies on the bar but right of the tab, which the requirement below confirms before the
    // press is tried.
    bar->setExpanding(false);
    bar->resize(300, 30);
    window.show();
    REQUIRE(bar->tabAt(QPoint(290, 15)) < 0);
    CHECK(clickLine(bar, Qt::LeftButton, bar->tabRect(0).center()).contains(QStringLiteral("\"Model\"")));
    CHECK(clickLine(bar, Qt::LeftButton, QPoint(290, 15)).isEmpty());
    QMenu menu;
    menu.addAction(QStringLiteral("Copy"));
    CHECK(clickLine(&menu).isEmpty());

    // A slider of a ribbon slider names the ribbon slider.
    auto* ribbonSlider = new CKrRibbonSliderBaseImpl(&window);
    ribbonSlider->setObjectName(QStringLiteral("zoom"));
    auto* slider = new QSlider(ribbonSlider);
    CHECK(clickLine(slider) == QStringLiteral("ClickEvent: [KrClickLogStandIns::CKrRibbonSliderBaseImpl] (zoom) \"\" <> {}"));

    // A table's cell by its headers, or by its numbers where the model gives
    // no header text; a tree's item by its text.
    QStandardItemModel model(3, 3);
    // The same cell is pressed in the table and in the tree. The table's line leaves the text
    // empty and gives only the headers, while the tree's line carries the path.
    model.setItem(1, 2, new QStandardItem(QStringLiteral("/home/user/drawing.dwg")));
    model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Color"), QStringLiteral("Path")});
    model.setVerticalHeaderLabels({QStringLiteral("first"), QStringLiteral("second"), QString()});
    auto* table = new QTableView(&window);
    table->setObjectName(QStringLiteral("layers"));
    table->setModel(&model);
    table->resize(380, 200);
    auto* tree = new QTreeView(&window);
    tree->setModel(&model);
    tree->resize(380, 200);
    QStringListModel bare(QStringList{QStringLiteral("a"), QStringLiteral("b")});
    struct Headerless : QIdentityProxyModel
    {
        // A plain model would not do here: Qt's default headers are section numbers counted from
        // 1. With invalid headers the log falls back to the index itself, counted from 0, hence
        // row 1 and column 2 below.
        QVariant headerData(int, Qt::Orientation, int) const override { return QVariant(); }
    } headerless;
    headerless.setSourceModel(&model);
    auto* list = new QListView(&window);
    list->setObjectName(QStringLiteral("names"));
    list->setModel(&bare);
    list->resize(380, 200);
    auto* plain = new QTableView(&window);
    plain->setModel(&headerless);
    plain->resize(380, 200);
    window.show();
    // visualRect gives viewport coordinates, so the press goes to the viewport. The line still has
    // to name the view.
    const QPoint cell = table->visualRect(model.index(1, 2)).center();
    CHECK(clickLine(table->viewport(), Qt::LeftButton, cell) ==
          QStringLiteral("ClickEvent: [QTableView] (layers) \"\" <Row: second Column: Path> {}"));
    const QPoint third = plain->visualRect(headerless.index(1, 2)).center();
    CHECK(clickLine(plain->viewport(), Qt::LeftButton, third) ==
          QStringLiteral("ClickEvent: [QTableView] () \"\" <Row: 1 Column: 2> {}"));
    // A tree has column headers only, so the row appears as its number and the column as "Path".
    const QString treeLine = clickLine(tree->viewport(), Qt::LeftButton, tree->visualRect(model.index(1, 2)).center());
    CHECK(treeLine == QStringLiteral("ClickEvent: [QTreeView] () \"/home/user/drawing.dwg\" <Row: 1 Column: Path> {}"));
    CHECK(clickLine(list->viewport(), Qt::LeftButton, list->visualRect(bare.index(1)).center()) ==
          QStringLiteral("ClickEvent: [QListView] (names) \"b\" <> {}"));
    CHECK(clickLine(table->viewport(), Qt::LeftButton, QPoint(370, 190)).isEmpty());  // below the cells
}

TEST_CASE("fresh program: a click on an entry of the workspace list above the ribbon writes the entry's text to the "
          "session's history, under the list's combo box" *
          KrProgramOnly("it clicks the running program's workspace list and reads its session's history"))
{
    // The list shows while a drawing is open.
    CKrSystemServices* services = GetKrSystemServices();
    REQUIRE(services);
    CKrDocumentManager& documents = services->GetDocumentManager();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("krclickcase.dxf"));
    services->GetHostAppServices()->createDatabase()->writeFile(OdString(path), OdDb::kDxf, OdDb::kDHL_1032);
    CKrDocument* opened = documents.OpenDocument(CKrString(path));
    REQUIRE(opened);
    QComboBox* combo = nullptr;
    // Polls up to 100 times for 20 ms each, about two seconds. qWait runs the event loop, which
    // lets the window create and show the list meanwhile.
    for (int i = 0; i < 100 && !combo; ++i) {
        QTest::qWait(20);
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->objectName() == QLatin1String("WorkspaceCombo") && qobject_cast<QComboBox*>(widget) &&
                widget->isVisible())
                combo = static_cast<QComboBox*>(widget);
    }
    REQUIRE(combo);
    REQUIRE(combo->count() > 0);
    CKrSession* session = krSession();
    REQUIRE(session);
    QFile history(QString(session->GetSessionFolder()) + QStringLiteral("/history.txt"));
    // Only what is written after this offset is read later, so lines of earlier clicks cannot
    // satisfy the check. A file that does not exist yet counts as empty.
    const qint64 before = history.exists() ? history.size() : 0;

    // The current workspace's entry: choosing it again changes nothing.
    const QString entry = combo->currentText();
    REQUIRE_FALSE(entry.isEmpty());
    // The list makes the title row taller: until the window has laid out
    // the ribbon again, the ribbon's tabs still start where the shorter row
    // ended and cover the list, and a click there lands on the tabs.
    QWidget* window = combo->window();
    const auto comboUnderCentre = [combo, window] {
        return window->childAt(combo->mapTo(window, combo->rect().center())) == combo;
    };
    REQUIRE(QTest::qWaitFor(comboUnderCentre, 10000));
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* view = combo->view();
    // The popup may take a while to show on a busy machine or a slow build.
    REQUIRE(QTest::qWaitFor([view] { return view->isVisible(); }, 10000));
    // The popup's view shows the combo's model, so the current row and the combo's model column
    // give the entry to press.
    const QModelIndex index = view->model()->index(combo->currentIndex(), combo->modelColumn());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
    CHECK(QTest::qWaitFor([view] { return !view->isVisible(); }, 10000));

    REQUIRE(history.open(QIODevice::ReadOnly));
    history.seek(before);
    const QString written = QString::fromUtf8(history.readAll());
    CAPTURE(written.toStdString());
    CHECK(written.contains(QStringLiteral("ClickEvent: [QComboBox] (WorkspaceCombo) \"%1\" <> {").arg(entry)));
    CHECK(combo->currentText() == entry);
    // Closed while the temporary folder still exists; the folder removes its files when the case
    // ends.
    documents.CloseDocument(opened);
}
