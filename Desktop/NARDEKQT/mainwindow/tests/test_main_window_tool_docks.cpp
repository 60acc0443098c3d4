// The main window's options toolbar and tool matrix docks.
#include "KrDockWidgetImpl.h"
#include "KrMainWindowImpl.h"
#include "KrMatrixToolbarImpl.h"
#include "KrOptionToolBar.h"
#include "KrToolBarsImpl.h"
#include "KrUIToolbarItemImpl.h"
#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <doctest/doctest.h>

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
    CHECK_FALSE(matrix->isHidden());
    CHECK_FALSE(matrixDock->isVisible());

    // The dock's signals reach the matrix: tabified forces the large view.
    if (!matrix->IsSmallView())
        matrix->toggleSmallView();
    REQUIRE(QMetaObject::invokeMethod(matrixDock, "tabified", Q_ARG(bool, true)));
    CHECK_FALSE(matrix->IsSmallView());
    CHECK_FALSE(matrix->ToggleButton()->isEnabled());
    REQUIRE(QMetaObject::invokeMethod(matrixDock, "tabified", Q_ARG(bool, false)));
    CHECK(matrix->ToggleButton()->isEnabled());
    // Moving the dock turns the matrix's arrows: docked right the small
    // view shows left arrows, docked left right ones.
    matrix->toggleSmallView();
    window.addDockWidget(Qt::LeftDockWidgetArea, matrixDock);
    CHECK(matrix->ToggleArrows() == "right");
    window.addDockWidget(Qt::RightDockWidgetArea, matrixDock);
    CHECK(matrix->ToggleArrows() == "left");

    window.ShowToolMatrix(false);
    CHECK(matrixDock->isHidden());
}

TEST_CASE("main window: a prompt's options reach the options toolbar through the frame, the old ones go")
{
    QList<QPointer<QAction>> made;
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
    matrix->RemoveToolBar(CKrString("TB_ROWS"));
    CHECK(matrix->IndexOfToolBar(CKrString("TB_ROWS")) == -1);
}
