// The main window's options toolbar and tool matrix docks.
#include "KrDockWidgetImpl.h"
#include "KrMainWindowImpl.h"
#include "KrMainWindowLayout.h"
#include "KrMatrixToolbarImpl.h"
#include "KrMatrixToolbarWidget.h"
#include "KrNewPaletteWidget.h"
#include "KrToolMatrixColumn.h"
#include "KrOptionToolBar.h"
#include "KrToolBarsImpl.h"
#include "KrUIToolbarItemImpl.h"
#include "KrSystemServicesStub.h"
#include "KrTestSupport.h"
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <doctest/doctest.h>
#include <memory>
#include <vector>

// The window is built but not shown, so the case reads the docks as the constructor leaves them:
// names, titles, areas and content. The signal and move steps further down build on that state,
// each starting from where the one before left the matrix.
TEST_CASE("main window: the options toolbar sits in the top dock, the tool matrix in its own dock on the right")
{
    CKrMainWindowImpl window;
    auto* options = qobject_cast<QDockWidget*>(window.GetOptionsDock());
    REQUIRE(options);
    CHECK(options->objectName() == "OptionToolBar");
    CHECK(options->windowTitle() == "Options Toolbar");
    CHECK(window.GetOptionsWindow() == nullptr);
    CHECK(window.dockWidgetArea(options) == Qt::TopDockWidgetArea);
    CHECK(options->allowedAreas() == Qt::TopDockWidgetArea);
    CKrOptionToolBar* bar = window.GetOptionToolBar();
    REQUIRE(bar);
    // The link is checked from both ends: searching by content and asking for the dock's interface
    // object must give the same object.
    CHECK(window.FindDockWidgetByContent(bar) == window.GetDockWidgetOf(options));
    CHECK_FALSE(bar->IsDetached());
    REQUIRE(bar->Label());
    CHECK(bar->Label()->text() == "No command options available");

    auto* matrixDock = qobject_cast<QDockWidget*>(window.GetToolMatrixDock());
    REQUIRE(matrixDock);
    CHECK(matrixDock->objectName() == "MatrixToolbarWindow");
    CHECK(matrixDock->windowTitle() == "Tool Matrix");
    CHECK(window.dockWidgetArea(matrixDock) == Qt::RightDockWidgetArea);
    CHECK(matrixDock->allowedAreas() == (Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea));
    CKrDockWidgetImpl* matrixInterface = window.GetDockWidgetOf(matrixDock);
    REQUIRE(matrixInterface);
    CHECK(matrixInterface->GetDescription() == "Shows or hides the matrix toolbar");
    auto* matrix = dynamic_cast<CKrMatrixToolbarImpl*>(window.GetMatrixToolbar());
    REQUIRE(matrix);
    CHECK(window.FindDockWidgetByContent(matrix) == matrixInterface);
    // isHidden() reads the widget's own hidden flag, while isVisible() also needs its ancestors
    // shown. With the window not shown, the matrix can be not hidden and its dock still not
    // visible.
    CHECK_FALSE(matrix->isHidden());
    CHECK_FALSE(matrixDock->isVisible());

    // The dock's signals reach the matrix: tabified forces the large view.
    if (!matrix->IsSmallView())
        matrix->toggleSmallView();
    // The signal is emitted by name through the meta-object. invokeMethod returns false if there
    // is no "tabified" taking a bool, so REQUIRE also guards the signature. Everything is in one
    // thread, so the matrix has reacted when the call returns.
    REQUIRE(QMetaObject::invokeMethod(matrixDock, "tabified", Q_ARG(bool, true)));
    CHECK_FALSE(matrix->IsSmallView());
    CHECK_FALSE(matrix->ToggleButton()->isEnabled());
    REQUIRE(QMetaObject::invokeMethod(matrixDock, "tabified", Q_ARG(bool, false)));
    CHECK(matrix->ToggleButton()->isEnabled());
    // Moving the dock turns the matrix's arrows: docked right the small
    // view shows left arrows, docked left right ones.
    matrix->toggleSmallView();
    // addDockWidget on a dock that is already placed moves it. Going left and then back right
    // shows that the arrows follow each move and do not just keep their first value.
    window.addDockWidget(Qt::LeftDockWidgetArea, matrixDock);
    CHECK(matrix->ToggleArrows() == "right");
    window.addDockWidget(Qt::RightDockWidgetArea, matrixDock);
    CHECK(matrix->ToggleArrows() == "left");

    window.ShowToolMatrix(false);
    CHECK(matrixDock->isHidden());
}

// The source hands out two new actions per call and keeps a QPointer to each. A QPointer turns
// null when its object is deleted, which tells actions that were destroyed from actions merely
// taken off the bar.
TEST_CASE("main window: a prompt's options reach the options toolbar through the frame, the old ones go")
{
    QList<QPointer<QAction>> made;
    // The source is set on the class, not on one toolbar, and its lambda holds a reference to the
    // local list. It is therefore set before the window exists and replaced after the window is
    // gone, while the list still lives.
    CKrOptionToolBar::SetKeywordSource([&made](QObject* parent) {
        QList<QAction*> actions{new QAction(QStringLiteral("&Yes"), parent), new QAction(QStringLiteral("&No"), parent)};
        for (QAction* action : actions)
            made << action;
        return actions;
    });
    {
        CKrMainWindowImpl window;
        CKrOptionToolBar* bar = window.GetOptionToolBar();
        REQUIRE(bar);
        // The docked form rebuilds only while it shows.
        bar->setVisible(true);
        static_cast<CKrMainFrame&>(window).UpdateOptionsToolbar();
        CHECK(bar->KeywordBar()->actions().size() == 2);
        CHECK(bar->Label()->isHidden());
        static_cast<CKrMainFrame&>(window).UpdateOptionsToolbar();
        CHECK(bar->KeywordBar()->actions().size() == 2);
        // Two updates of two actions make 4: entries 0 and 1 come from the first update, 2 and 3
        // from the second. No events are processed in between, so the first pair must be deleted
        // within the second update itself.
        REQUIRE(made.size() == 4);
        CHECK(made[0].isNull());
        CHECK(made[1].isNull());
        CHECK_FALSE(made[2].isNull());
    }
    CKrOptionToolBar::SetKeywordSource({});
}

TEST_CASE("main window: a toolbar of the tool matrix shown through the registry gets its row at its matrix position")
{
    CKrMainWindowImpl window;
    auto* matrix = dynamic_cast<CKrMatrixToolbarImpl*>(window.GetMatrixToolbar());
    REQUIRE(matrix);
    CKrUIToolbarItemImpl item(CKrUIToolbarItem::kButton, CKrString("TB_ROWS"));
    item.SetName(CKrString("Rows"));
    item.SetObjectName(CKrString("TB_ROWS"));
    // This flag decides what the registry shows: with it the item gets a row in the matrix,
    // without it a classic toolbar. The index is also set before showing, because the row is
    // placed then: index 2 gives row 2.
    item.SetInToolMatrix(true);
    item.SetMatrixIndex(2);
    CKrToolBars* registry = window.GetToolBars();
    REQUIRE(registry);
    registry->SetToolBarVisible(&item, true);
    CHECK(matrix->IndexOfToolBar(CKrString("TB_ROWS")) == 2);
    CHECK(item.IsVisibleInToolMatrix());
    CHECK(registry->IsToolBarVisible(&item));
    // Hidden, the row stays and only the flag changes.
    registry->SetToolBarVisible(&item, false);
    CHECK(matrix->IndexOfToolBar(CKrString("TB_ROWS")) == 2);
    CHECK_FALSE(item.IsVisibleInToolMatrix());
    // The item is declared after the window and so is destroyed before it. Hiding left the row in
    // place, so it is removed explicitly while the item still exists.
    matrix->RemoveToolBar(CKrString("TB_ROWS"));
    CHECK(matrix->IndexOfToolBar(CKrString("TB_ROWS")) == -1);
}

namespace {
// A toolbar of the tool matrix with two buttons.
CKrUIToolbarItemImpl* toolDocksBar(std::vector<std::unique_ptr<CKrUIToolbarItemImpl>>& items, int i)
{
    // The number makes each id unique: 3 gives the id TB_COL3 and the name "Bar 3".
    const CKrString id(QStringLiteral("TB_COL%1").arg(i));
    // Each item has its own heap allocation, so the returned pointer stays valid when the vector
    // grows and moves its elements. The vector owns the item; the caller only borrows it.
    items.push_back(std::make_unique<CKrUIToolbarItemImpl>(CKrUIToolbarItem::kButton, id));
    CKrUIToolbarItemImpl* bar = items.back().get();
    bar->SetName(CKrString(QStringLiteral("Bar %1").arg(i)));
    bar->SetObjectName(id);
    bar->SetVisibleInToolMatrix(true);
    return bar;
}
} // namespace

TEST_CASE("main window: the tool matrix hears its palette: a move places the columns again, auto-hide forces the "
          "large view")
{
    CKrMainWindowImpl window;
    // The matrix alone in the right area.
    QWidget* properties = window.GetPropertiesDock();
    // The removed dock and its content, which it leaves without a parent.
    std::unique_ptr<QWidget> removedContent(window.GetPropertiesWindow());
    REQUIRE(window.RemoveDockWidget(properties));
    // Ownership is taken only after RemoveDockWidget has succeeded; until then the dock still
    // belongs to the window.
    std::unique_ptr<QWidget> removed(properties);
    window.resize(1000, 700);
    window.show();
    window.SetUIReady();
    auto* palette = qobject_cast<NewCKrPaletteWidget*>(window.GetToolMatrixDock());
    REQUIRE(palette);
    auto* matrix = dynamic_cast<CKrMatrixToolbarImpl*>(window.GetMatrixToolbar());
    REQUIRE(matrix);
    palette->show();
    // Handling one event can post others, such as layout requests, so several rounds run before
    // any geometry is relied on.
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    REQUIRE(palette->isVisible());
    if (!matrix->IsSmallView())
        matrix->toggleSmallView();
    matrix->DocumentCreated();
    std::vector<std::unique_ptr<CKrUIToolbarItemImpl>> items;
    // How many rows fill a column depends on their height and the window's, so toolbars are added
    // until a second column opens. The limit of 1000 only keeps the loop finite; the REQUIRE after
    // it reports a second column that did not appear.
    for (int i = 0; i < 1000 && matrix->Columns().size() < 2; ++i)
        REQUIRE(matrix->AddToolBar(toolDocksBar(items, i), -1));
    REQUIRE(matrix->Columns().size() == 2);
    CKrToolMatrixColumn* first = matrix->Columns()[0];
    CKrToolMatrixColumn* second = matrix->Columns()[1];
    second->show();
    // The coordinates below depend on this: x() is relative to the parent, so the second column's
    // x() is already in window coordinates. The first column moves inside the dock and needs
    // mapTo().
    REQUIRE(second->parentWidget() == &window);

    // The dock's own move (positionChanged) takes the detached column along.
    const int firstBefore = first->mapTo(&window, QPoint(0, 0)).x();
    const int secondBefore = second->x();
    // No event loop runs between this move and the checks, so the detached column has to follow
    // during the move itself. If it stood at x 500, it must now stand at 460.
    palette->move(palette->x() - 40, palette->y());
    REQUIRE(first->mapTo(&window, QPoint(0, 0)).x() == firstBefore - 40);
    CHECK(second->x() == secondBefore - 40);

    // Auto-hide switched on by the palette: the large view, the toggle
    // disabled; the palette's wrapper stands beside its strip towards the
    // drawing area.
    palette->SetAutohide(true);
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    CHECK_FALSE(matrix->IsSmallView());
    // The large view has no columns, so the two column pointers taken above must not be used from
    // here on.
    CHECK(matrix->Columns().empty());
    CHECK_FALSE(matrix->ToggleButton()->isEnabled());
    REQUIRE(palette->IsContentInWrapper());
    const QRect strip(palette->mapTo(&window, QPoint(0, 0)), palette->size());
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. A wrapper at x 600
    // with a width of 200 has right() 799 and touches a strip whose left is 800.
    CHECK(palette->Wrapper()->geometry().right() + 1 == strip.left());
    // Switched off again: the toggle comes back, the view stays large.
    palette->SetAutohide(false);
    CHECK(matrix->ToggleButton()->isEnabled());
    CHECK_FALSE(matrix->IsSmallView());
}

namespace {
// The main window as the program's main frame, so that the rows reach the
// toolbar registry.
class ToolDocksServices : public CKrSystemServicesStub
{
public:
    CKrMainFrame* GetMainFrame() const override { return frame; }
    // Borrowed, not owned. It is null until the case has built its window and is set back to null
    // before that window is destroyed.
    CKrMainFrame* frame = nullptr;
};

// Delivers the event straight to the widget and returns once it is handled, so a check can follow
// at once and the event can live on the stack. The position is in the widget's own coordinates;
// the global one is derived from it.
void toolDocksMouse(QWidget* w, QEvent::Type type, const QPoint& at)
{
    // buttons() describes the state after the event, so a release reports none held, while a press
    // and a move report the left button down.
    QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
} // namespace

TEST_CASE("main window: a shown classic toolbar moved into the tool matrix hides; a long drag of its row tears it off" *
          KrRunnerOnly{"it shows windows while the case's stand-in services replace the running program's"})
{
    ToolDocksServices services;
    struct Restore
    {
        CKrSystemServices* previous = GetKrSystemServices();
        ~Restore() { SetKrSystemServices(previous); }
    } restore;
    SetKrSystemServices(&services);
    {
        CKrMainWindowImpl window;
        services.frame = &window;
        window.resize(900, 600);
        window.show();
        window.SetUIReady();
        auto* matrix = dynamic_cast<CKrMatrixToolbarImpl*>(window.GetMatrixToolbar());
        auto* registry = dynamic_cast<CKrToolBarsImpl*>(window.GetToolBars());
        REQUIRE(matrix);
        REQUIRE(registry);
        CKrMainWindowLayoutImpl layout(1);
        registry->SetLayoutSource([&layout](int) { return &layout; });
        CKrUIToolbarItemImpl item(CKrUIToolbarItem::kButton, CKrString("TB_TEAR"));
        item.SetName(CKrString("Tear"));
        item.SetObjectName(CKrString("TB_TEAR"));
        // The item is not marked for the tool matrix, so the registry gives it a classic toolbar
        // with a visible widget.
        registry->SetToolBarVisible(&item, true);
        CKrToolBarImpl* classic = registry->FindByItem(&item);
        REQUIRE(classic);
        REQUIRE(classic->HasWidget());
        REQUIRE(classic->GetWidget()->isVisible());

        REQUIRE(matrix->AddToolBar(&item, 0));
        CHECK(item.IsInToolMatrix());
        // Either outcome counts as hidden: the toolbar has given up its widget, or the widget
        // remains but does not show.
        CHECK_FALSE((classic->HasWidget() && classic->GetWidget()->isVisible()));
        item.SetVisibleInToolMatrix(true);

        // A move no longer than the start-drag distance keeps the row; a
        // longer one tears the toolbar off where the pointer is.
        CKrMatrixToolbarWidget* row = matrix->FindToolBarWidget(CKrString("TB_TEAR"));
        REQUIRE(row);
        const QPoint at(5, 5);
        toolDocksMouse(row, QEvent::MouseButtonPress, at);
        // The distance must be exceeded, not just reached. With Qt's default of 10, the pointer
        // goes from x 5 to 15 and the row stays; the next move goes to 45, 40 from the press, and
        // tears it off.
        toolDocksMouse(row, QEvent::MouseMove, at + QPoint(QApplication::startDragDistance(), 0));
        CHECK(matrix->IndexOfToolBar(CKrString("TB_TEAR")) == 0);
        toolDocksMouse(row, QEvent::MouseMove, at + QPoint(QApplication::startDragDistance() + 30, 0));
        CHECK(matrix->IndexOfToolBar(CKrString("TB_TEAR")) == -1);
        CHECK_FALSE(item.IsInToolMatrix());
        // The toolbar is looked up afresh instead of reusing the earlier pointer, and the row's
        // widget is not touched again after the tear-off.
        CKrToolBarImpl* torn = registry->FindByItem(&item);
        REQUIRE(torn);
        REQUIRE(torn->HasWidget());
        CHECK(torn->GetWidget()->isWindow());
        CHECK(torn->GetWidget()->isVisible());
        // The button comes up over the torn-off toolbar: the toolbar's own
        // drag ends there.
        toolDocksMouse(torn->GetWidget(), QEvent::MouseButtonRelease, QPoint(5, 5));
        // Runs pending deleteLater() calls now, while the window, the item and the services still
        // exist.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Cleared before the window's destructor runs, so that code asking for the main frame
        // during destruction gets null and not a half-destroyed window.
        services.frame = nullptr;
    }
}

TEST_CASE("main window: the tool matrix's dock reported and placed through the kernel's face; rows expanded by id; "
          "toolbars of the registry shown together")
{
    CKrMainWindowImpl window;
    window.resize(900, 700);
    window.show();
    CKrMatrixToolbar* matrix = window.GetMatrixToolbar();
    REQUIRE(matrix);
    auto* dock = qobject_cast<QDockWidget*>(window.GetToolMatrixDock());
    REQUIRE(dock);
    window.ShowToolMatrix(false);
    QApplication::processEvents();

    // Position -> the area reported after placing (-1 hidden, 0 floating).
    struct Placement
    {
        int position;
        int area;
    } placements[] = {{2, 2}, {-1, -1}, {1, 1}, {3, 1}, {0, 0}, {-5, -1}, {2, 2}};
    for (const Placement& step : placements) {
        // Adds the position to the message of a failed check, since all the steps share the same
        // lines.
        CAPTURE(step.position);
        CHECK(matrix->PlaceDock(step.position));
        QApplication::processEvents();
        CHECK(matrix->IsShown() == (step.position >= 0));
        CHECK(matrix->GetDockArea() == step.area);
    }

    // A row expanded and collapsed by its toolbar's id; no row, no change.
    CKrUIToolbarItemImpl item(CKrUIToolbarItem::kButton, CKrString("TB_FACE"));
    item.SetName(CKrString("Face"));
    item.SetObjectName(CKrString("TB_FACE"));
    item.SetInToolMatrix(true);
    CKrToolBars* registry = window.GetToolBars();
    REQUIRE(registry);
    registry->SetToolBarVisible(&item, true);
    REQUIRE(matrix->IndexOfToolBar(CKrString("TB_FACE")) >= 0);
    // Three values make the row change in both directions, whichever state it starts in.
    for (bool expanded : {true, false, true}) {
        CHECK(matrix->SetToolBarExpanded(CKrString("TB_FACE"), expanded));
        CHECK(item.IsExpanded() == expanded);
    }
    CHECK_FALSE(matrix->SetToolBarExpanded(CKrString("TB_NONE"), true));
    matrix->RemoveToolBar(CKrString("TB_FACE"));

    // Several classic toolbars shown and hidden together; a toolbar of
    // another window's registry is left alone.
    window.SetUIReady();
    CKrMainWindowLayoutImpl layout{1};
    auto* own = dynamic_cast<CKrToolBarsImpl*>(registry);
    REQUIRE(own);
    own->SetLayoutSource([&layout](int) { return &layout; });
    CKrUIToolbarItemImpl first(CKrUIToolbarItem::kButton, CKrString("TB_ONE"));
    CKrUIToolbarItemImpl second(CKrUIToolbarItem::kButton, CKrString("TB_TWO"));
    CKrUIToolbarItemImpl foreign(CKrUIToolbarItem::kButton, CKrString("TB_OTHER"));
    for (CKrUIToolbarItemImpl* bar : {&first, &second, &foreign})
        bar->SetObjectName(bar->GetUID());
    QMainWindow otherWindow;
    // A second registry over its own window. Its toolbar goes into the same list as the two of the
    // first registry, so a single call has to tell them apart.
    CKrToolBarsImpl otherRegistry(&otherWindow);
    CKrToolBar* other = otherRegistry.CreateToolBar(&foreign);
    REQUIRE(other);
    const QList<CKrToolBar*> together = {registry->CreateToolBar(&first), registry->CreateToolBar(&second), other};
    registry->SetToolBarsVisible(together, true, 0);
    CHECK(registry->IsToolBarVisible(&first));
    CHECK(registry->IsToolBarVisible(&second));
    // Asked of the registry that made the toolbar, as the first one does not hold it.
    CHECK_FALSE(otherRegistry.IsToolBarVisible(&foreign));
    registry->SetToolBarsVisible(together, false, 0);
    CHECK_FALSE(registry->IsToolBarVisible(&first));
    CHECK_FALSE(registry->IsToolBarVisible(&second));
}
