// The main window's named docks: made once per name, found by name in any
// letter case, indexed for the run, sized for the screen, taken out again.
#include "KrCommandWindow.h"
#include "KrDockWidgetImpl.h"
#include "KrMainWindowImpl.h"
#include "KrActiveDocument.h"
#include "KrTestSupport.h"
#include "KrUtils.h"
#include "OdSysVarDict.h"
#include <QDockWidget>
#include <QLabel>
#include <doctest/doctest.h>

namespace {
// A dock with plain content and no limits.
QWidget* dockTestMake(CKrMainWindowImpl& window, const char* name, QWidget* content, int maximumWidth = -1,
                      int initialWidth = 150)
{
    return window.CreateDockWidget(content, Qt::RightDockWidgetArea, Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea,
                                   CKrString(QString::fromLatin1(name)), CKrString(QString::fromLatin1(name)), 100,
                                   50, maximumWidth, -1, initialWidth, 200, false, false, false, CKrString(),
                                   CKrString());
}

int dockTestIndex(QWidget* dock) { return dock->property("index").toInt(); }
} // namespace

TEST_CASE("the command window's dock is a named dock of the run's palette kind")
{
    CKrMainWindowImpl window;
    CKrDockWidgetImpl* command = window.FindDockWidgetByContent(window.GetCommandWindow());
    REQUIRE(command);
    CHECK(command->GetName() == QStringLiteral("commandwindow"));
    CHECK(command->GetWidget()->objectName() == QStringLiteral("CommandWindow"));
    CHECK(command->GetWidget()->minimumSize() == QSize(344, 18));
    CHECK(window.dockOptions() == QMainWindow::ForceTabbedDocks);
    // The properties', the command window's, the options toolbar's and the
    // tool matrix's.
    CHECK(window.GetDockWidgets().size() == 4);
    // The window is the program's main window for the system variables.
    REQUIRE(GetKrMainWindowState());
    CHECK(GetKrMainWindowState()->GetDockWidgets() == window.GetDockWidgets());
    CHECK(GetKrMainWindowState()->GetCommandWindow() == window.GetCommandWindow());
    // The kind is fixed by the first question of the run.
    const bool isNew = qobject_cast<NewCKrDockWidgetWin*>(command->GetWidget()) != nullptr;
    const bool isOld = qobject_cast<OldCKrDockWidgetWin*>(command->GetWidget()) != nullptr;
    CHECK(isNew == KrIsNewPaletteGeneration());
    CHECK(isOld == !KrIsNewPaletteGeneration());
    const OdString variable("DEBUGMODE2");
    const OdSysVarInfoPtr previous = odSysVarDictionary()->getInfo(variable);
    qint32 debugMode = KrIsNewPaletteGeneration() ? 0x4000000 : 0;
    odSysVarDictionary()->putInfo(
        variable, OdSysVarInfo::createObject(
                      variable, [&debugMode](OdDbDatabase*) { return OdResBuf::newRb(kRtLong, debugMode); },
                      [&debugMode](OdDbDatabase*, const OdResBuf* v) { debugMode = v->getInt32(); }));
    CHECK(KrReadVariableNumber("DEBUGMODE2") == debugMode);
    const bool answer = KrIsNewPaletteGeneration();
    CHECK(KrIsNewPaletteGeneration() == answer);
    if (previous)
        odSysVarDictionary()->putInfo(variable, previous);
    else
        odSysVarDictionary()->remove(variable);
}

TEST_CASE("a named dock is made once: the name finds it in any letter case, no content and no dock make nothing")
{
    CKrMainWindowImpl window;
    QWidget* dock = window.GetPropertiesDock();
    REQUIRE(dock);
    QWidget* properties = window.GetPropertiesWindow();
    REQUIRE(properties);
    // The name finds the window's own properties dock: no second dock.
    CHECK(dockTestMake(window, "PropertyWindow", properties) == dock);
    CHECK(dock->objectName() == QStringLiteral("PropertyWindow"));
    CHECK(window.GetDockWidgetOf(dock)->GetName() == QStringLiteral("propertywindow"));
    CHECK(window.GetDockWidgetOf(dock)->GetContentWidget() == properties);
    CHECK(window.dockWidgetArea(qobject_cast<QDockWidget*>(dock)) == Qt::RightDockWidgetArea);

    // Found again by name: title and description follow.
    CHECK(window.CreateDockWidget(properties, Qt::LeftDockWidgetArea, Qt::AllDockWidgetAreas, CKrString("Props"),
                                  CKrString("propertywindow"), 0, 0, -1, -1, -1, -1, true, false, false, CKrString(),
                                  CKrString("tip")) == dock);
    CHECK(dock->windowTitle() == QStringLiteral("Props"));
    CHECK(window.GetDockWidgetOf(dock)->GetDescription() == QStringLiteral("tip"));
    CHECK(window.GetDockWidgets().size() == 4);

    CHECK(dockTestMake(window, "Nothing", nullptr) == nullptr);
    CHECK(window.GetDockWidgets().size() == 4);
    QLabel plain;
    CHECK_FALSE(window.RemoveDockWidget(&plain));
}

TEST_CASE("dock indices: a name keeps its index for the run unless another dock took it meanwhile")
{
    CKrMainWindowImpl window;
    // The command dock holds one index; a new name starts at the count of
    // docks and skips the indices in use.
    QWidget* first = dockTestMake(window, "IndexFirstDock", new QLabel);
    const int firstIndex = dockTestIndex(first);
    QWidget* second = dockTestMake(window, "IndexSecondDock", new QLabel);
    CHECK(dockTestIndex(second) != firstIndex);

    auto* content = qobject_cast<QWidget*>(window.GetDockWidgetOf(first)->GetContentWidget());
    CHECK(window.RemoveDockWidget(first));
    CHECK(window.GetDockWidgetOf(first)->GetContentWidget() == nullptr);
    CHECK(content->parent() == nullptr);
    CHECK(first->parent() == nullptr);
    CHECK(window.GetDockWidgets().size() == 5);
    delete first;

    QWidget* again = dockTestMake(window, "IndexFirstDock", content);
    CHECK(dockTestIndex(again) == firstIndex);

    // Another dock took the index: the returning name gets the next free one.
    CHECK(window.RemoveDockWidget(again));
    delete again;
    delete content; // a removed dock hands its content back
    QWidget* taker = dockTestMake(window, "IndexTakerDock", new QLabel);
    taker->setProperty("index", firstIndex);
    QWidget* back = dockTestMake(window, "IndexFirstDock", new QLabel);
    CHECK(dockTestIndex(back) != firstIndex);
    CHECK(dockTestIndex(back) != dockTestIndex(second));
}

TEST_CASE("dock limits: maxima follow the screen's scale, minima and the initial minimum do not")
{
    struct DockDpiScope
    {
        DockDpiScope() { CKrUtils::SetDpiFactor(1.5); }
        ~DockDpiScope() { CKrUtils::SetDpiFactor(0); }
    } scale;
    CKrMainWindowImpl window;
    QWidget* limited = dockTestMake(window, "LimitedDock", new QLabel, 200, -1);
    CHECK(limited->maximumWidth() == 300);
    CHECK(limited->maximumHeight() == QWIDGETSIZE_MAX);
    CHECK(limited->minimumSize() == QSize(100, 50));
}

TEST_CASE("a default-visible dock shows when a record says hidden; shows wait for the shown main window")
{
    CKrMainWindowImpl window;
    QWidget* widget = dockTestMake(window, "DefaultShownDock", new QLabel);
    CKrDockWidgetImpl* dock = window.GetDockWidgetOf(widget);
    dock->SetDefaultVisible(true);
    DockWidgetData hidden;
    hidden.visible = false;
    hidden.dockpos = 1;
    dock->SetData(hidden);
    // The main window is not shown yet: nothing shows.
    CHECK_FALSE(widget->isVisible());
    window.show();
    dock->SetData(hidden);
    CHECK(widget->isVisible());
    CHECK(window.dockWidgetArea(qobject_cast<QDockWidget*>(widget)) == Qt::LeftDockWidgetArea);
}

TEST_CASE("the command dock is made hidden; a layout record that shows it places it once the window shows" *
          KrRunnerOnly("the running program's layout records place its command window"))
{
    CKrMainWindowImpl window;
    QDockWidget* dock = window.GetCommandWindowDock();
    REQUIRE(dock);
    CHECK_FALSE(dock->isVisible());
    window.show();
    CHECK_FALSE(dock->isVisible()); // no record shows it
    DockWidgetData shown;
    shown.visible = true;
    shown.dockpos = Qt::TopDockWidgetArea;
    window.GetDockWidgetOf(dock)->SetData(shown);
    CHECK(dock->isVisible());
    CHECK(window.dockWidgetArea(dock) == Qt::TopDockWidgetArea);
}
