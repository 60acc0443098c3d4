// The shipped customization's toolbars in the running program: the zoom
// flyout of the Standard toolbar pops up its toolbar and runs the command
// picked there, -TOOLBAR shows and hides a toolbar by its name, and
// CUILOAD and CUIUNLOAD bring a customization file's toolbar and take it
// away again; a partial file borrows the main group's commands, and a packed
// file brings its workspaces.
#include "KrDocumentManager.h"
#include "KrFlyoutToolButton.h"
#include "KrHostAppServices.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrTestSupport.h"
#include "KrToolBars.h"
#include "KrUI.h"
#include "KrUIItems.h"
#include "KrZip.h"
#include "OdGsView.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <doctest/doctest.h>

namespace KrExtUICommandsTest {

// Lets the program's event loop run until the condition holds (at most a
// minute); whether it held.
bool settleUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns true without
    // running any event, and one that comes true during the last pass still counts. The limit is
    // only looked at between passes: a handler that runs long delays the answer beyond the minute.
    while (!done()) {
        if (clock.elapsed() > 60000)
            return false;
        // The 20 is a limit in milliseconds for one pass, not a wait: with no events pending the
        // call returns at once and the loop turns again.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Sends the expression to the program, then gives the event loop five passes so that work the
// command posted can run. That is a fixed effort and no proof of completion, so a caller that
// depends on a later effect waits for it with settleUntil.
void run(CKrSystemServices* services, const QString& expression)
{
    services->ExecuteExpression(CKrString(expression));
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

QMainWindow* mainWindow(CKrSystemServices* services)
{
    // The cast gives null both for a missing main widget and for one of another class; Program
    // requires a non-null result before a case starts.
    return qobject_cast<QMainWindow*>(services->GetMainWidget());
}

// The main window's toolbar built for the item of the UID, or null.
QToolBar* toolBarOf(CKrSystemServices* services, const QString& uid)
{
    QMainWindow* window = mainWindow(services);
    if (!window)
        return nullptr;
    // The search also goes down into nested children, and the first match wins. The underscore
    // belongs to the match: for ID_TbZoom the object name must end in _ID_TbZoom, so a UID that
    // merely ends in the same letters is not taken.
    for (QToolBar* toolBar : window->findChildren<QToolBar*>())
        if (toolBar->objectName().endsWith(QLatin1Char('_') + uid))
            return toolBar;
    return nullptr;
}

// The Standard toolbar shown by its name for a case, and hidden again
// after it when it was hidden before.
struct StandardToolBarShown
{
    explicit StandardToolBarShown(CKrSystemServices* services) : services(services)
    {
        // The state is read before the command below changes it. A toolbar that has not been built
        // yet counts as hidden, so it is hidden again at the end.
        const QToolBar* before = toolBarOf(services, QStringLiteral("ID_TbStandard"));
        wasShown = before && before->isVisible();
        run(services, QStringLiteral("-TOOLBAR Standard Show"));
        // Looked up anew rather than taken from the pointer above, which is null when the toolbar
        // did not exist before the command. The result may still be null, so the cases require it
        // before use.
        toolBar = toolBarOf(services, QStringLiteral("ID_TbStandard"));
    }
    ~StandardToolBarShown()
    {
        if (!wasShown)
            run(services, QStringLiteral("-TOOLBAR Standard Hide"));
    }
    // A copy would run the destructor's Hide a second time, so copying is ruled out.
    StandardToolBarShown(const StandardToolBarShown&) = delete;
    StandardToolBarShown& operator=(const StandardToolBarShown&) = delete;
    CKrSystemServices* services;
    bool wasShown = false;
    QToolBar* toolBar = nullptr;
};

// The group of the main customization whose toolbar has the UID.
CKrUIToolbarItem* toolBarItem(CKrUI* ui, const QString& uid)
{
    // The unique_ptr frees the iterator on every way out, also on the return from inside the loop.
    // A null iterator ends the search at once with null, and a group without a toolbar collection
    // is passed over by the test in the inner loop.
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> groups(ui->GetGroups());
    for (; groups && !groups->IsDone(); groups->Next()) {
        CKrUIToolbarItemCollection* toolBars = groups->Current()->GetToolbars();
        for (unsigned i = 0; toolBars && i < toolBars->GetCount(); ++i)
            if (QString(toolBars->GetAt(i)->GetUID()) == uid)
                return toolBars->GetAt(i);
    }
    return nullptr;
}

// Common ground of the cases: it makes sure that the services, the customization, the main window
// and an active document exist, and a failed REQUIRE ends the case before its body runs. The
// services member must stay declared before ui, whose initializer reads it.
struct Program
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrUI* ui = services ? services->GetUI() : nullptr;
    CKrDocument* made = nullptr;
    CKrDocument* document = nullptr;
    Program()
    {
        REQUIRE(services);
        REQUIRE(ui);
        REQUIRE(mainWindow(services));
        CKrDocumentManager& documents = services->GetDocumentManager();
        // A document is made only when none is active, and made stays null otherwise. The
        // destructor therefore closes the document this object opened and leaves one that was
        // already there alone.
        made = documents.GetActiveDocument() ? nullptr : documents.NewDocument(CKrString());
        document = documents.GetActiveDocument();
        REQUIRE(document);
    }
    ~Program()
    {
        if (made)
            services->GetDocumentManager().CloseDocument(made);
    }
};

} // namespace KrExtUICommandsTest

TEST_CASE("fresh program: the Standard toolbar's zoom flyout pops up the Zoom toolbar; the command picked there "
          "runs and becomes the button's command, which a click on the button runs again" *
          KrProgramOnly("it presses a button of the running program's main window"))
{
    using namespace KrExtUICommandsTest;
    Program program;
    // Declared after program, so it is destroyed first: the toolbar is hidden again while the
    // document is still open.
    const StandardToolBarShown bar(program.services);
    QToolBar* standard = bar.toolBar;
    REQUIRE(standard);
    REQUIRE(settleUntil([&] { return standard->isVisible(); }));
    CKrFlyoutToolButton* flyout = nullptr;
    // The toolbar may hold several flyouts, so the one wanted is told by the toolbar it refers to.
    // Without a match the pointer stays null and the REQUIRE below stops the case.
    for (auto* button : standard->findChildren<CKrFlyoutToolButton*>())
        if (QString(button->GetTargetReference()) == QLatin1String("ID_TbZoom"))
            flyout = button;
    REQUIRE(flyout);
    CKrFlyoutToolBar* popup = flyout->GetFlyoutToolBar();
    REQUIRE(popup);
    QStringList commands;
    for (QAction* action : popup->actions())
        commands << action->text();
    CHECK(commands == QStringList({"Zoom Extents", "Zoom Window", "Zoom Previous"}));
    // Before anything has been picked, the button stands for the first command of its popup.
    REQUIRE(flyout->defaultAction());
    CHECK(flyout->defaultAction()->text() == QStringLiteral("Zoom Extents"));

    // Three views one after another: the previous ones are the second, then
    // the first.
    OdGsView* view = program.document->GetActiveView();
    REQUIRE(view);
    const auto centredAt = [&](double at) {
        // The view is read again on each turn of the wait, since the zoom may reach it after the
        // command has returned; the tolerance allows for rounding in the target point.
        return settleUntil([&] { return view->target().distanceTo(OdGePoint3d(at, at, 0)) < 1e-6; });
    };
    for (int at : {100, 200, 300}) {
        // Both %1 marks take the same number, so 100 gives ZOOM;C;100,100;10; and a view centred
        // at 100,100.
        run(program.services, QStringLiteral("ZOOM;C;%1,%1;10;").arg(at));
        // Each view has to be reached before the next zoom is sent. With the order 100, 200, 300
        // certain, going back once must show 200 and going back twice 100.
        REQUIRE(centredAt(at));
    }

    // Pressed and held, the button pops up its toolbar, the only popup;
    // released on Zoom Previous there, the popup closes, the view before
    // shows and the button shows that command.
    const QPoint onButton = flyout->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, onButton, flyout->mapToGlobal(onButton), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Only the press is sent, and the release is held back while the event loop runs below: this
    // waiting is what makes it a held button rather than a click.
    QApplication::sendEvent(flyout, &press);
    REQUIRE(settleUntil([&] { return popup->isVisible(); }));
    CHECK(QApplication::activePopupWidget() == popup);
    // Index 2 is Zoom Previous by the order of the texts checked above.
    QAction* previous = popup->actions().at(2);
    const QPoint onPrevious = popup->actionGeometry(previous).center();
    // The release goes straight to the popup, in the popup's own coordinates. It names the left
    // button as the one released and NoButton as those still down, as Qt describes the state after
    // a release.
    QMouseEvent release(QEvent::MouseButtonRelease, onPrevious, popup->mapToGlobal(onPrevious), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(popup, &release);
    // There is no wait here: the popup has to be closed by the time the release has been handled.
    CHECK_FALSE(popup->isVisible());
    CHECK(centredAt(200));
    REQUIRE(flyout->defaultAction());
    CHECK(flyout->defaultAction()->text() == QStringLiteral("Zoom Previous"));

    // A click on the button runs Zoom Previous again.
    QMouseEvent click(QEvent::MouseButtonPress, onButton, flyout->mapToGlobal(onButton), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(flyout, &click);
    // The release follows the press without the test running the event loop in between, unlike the
    // hold above, so the button gets a plain click and no popup may be left showing.
    QMouseEvent up(QEvent::MouseButtonRelease, onButton, flyout->mapToGlobal(onButton), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(flyout, &up);
    CHECK_FALSE(popup->isVisible());
    // From 200 one more step back leads to 100, which proves that the click ran the picked command
    // and not Zoom Extents, the button's first one.
    CHECK(centredAt(100));
}

TEST_CASE("fresh program: every button of the Standard toolbar shows an icon, Redo's too" *
          KrProgramOnly("it looks at the running program's main window"))
{
    using namespace KrExtUICommandsTest;
    Program program;
    const StandardToolBarShown bar(program.services);
    QToolBar* standard = bar.toolBar;
    REQUIRE(standard);
    REQUIRE(settleUntil([&] { return standard->isVisible(); }));
    QStringList shown, bare;
    for (QAction* action : standard->actions()) {
        // Separators carry no icon and would otherwise have to be told from bare buttons. An
        // action whose widget is not a QToolButton is skipped below for the same reason.
        if (action->isSeparator())
            continue;
        auto* button = qobject_cast<QToolButton*>(standard->widgetForAction(action));
        if (!button)
            continue;
        (button->icon().isNull() ? bare : shown) << action->toolTip();
    }
    // The captured lists are printed when a check below fails, so the report names the buttons by
    // their tooltips instead of giving just a count.
    CAPTURE(shown.join(QStringLiteral(", ")).toStdString());
    CAPTURE(bare.join(QStringLiteral(", ")).toStdString());
    // New, Open, Save, Undo, Redo, the zoom flyout and Pan.
    CHECK(shown.size() == 7);
    CHECK(bare.isEmpty());
    // Redo is recognised by its tooltip; being in this list means that its button has an icon.
    CHECK(shown.contains(QStringLiteral("Reverses the last undo")));
}

TEST_CASE("fresh program: -TOOLBAR shows and hides a toolbar by its name; an unknown name is told" *
          KrProgramOnly("it shows and hides toolbars of the running program's main window"))
{
    using namespace KrExtUICommandsTest;
    Program program;
    CKrUIToolbarItem* zoom = toolBarItem(program.ui, QStringLiteral("ID_TbZoom"));
    REQUIRE(zoom);
    CKrToolBars* registry = krToolBars();
    REQUIRE(registry);
    // The name is typed in lower case here and as Zoom further down, and H stands for Hide: the
    // command has to accept either case and the shortened option.
    run(program.services, QStringLiteral("-TOOLBAR zoom Show"));
    QToolBar* widget = nullptr;
    // The lambda stores what it finds in widget and returns it as the condition, so the wait ends
    // with the pointer set.
    REQUIRE(settleUntil([&] { return (widget = toolBarOf(program.services, QStringLiteral("ID_TbZoom"))); }));
    CHECK(settleUntil([&] { return widget->isVisible(); }));
    // The registry is asked as well as the widget, because the two must agree after showing and
    // after hiding.
    CHECK(registry->IsToolBarVisible(zoom));
    run(program.services, QStringLiteral("-TOOLBAR Zoom H"));
    // The same pointer is read after the hiding, so this relies on Hide keeping the widget instead
    // of deleting it.
    CHECK(settleUntil([&] { return !widget->isVisible(); }));
    CHECK_FALSE(registry->IsToolBarVisible(zoom));
    // An unknown name changes nothing.
    run(program.services, QStringLiteral("-TOOLBAR NoSuchBar Show"));
    CHECK_FALSE(widget->isVisible());
}

namespace KrExtUICommandsTest {
// A partial customization file with a toolbar shown by default and one not.
const char kCaseGroup[] =
    "<?xml version='1.0' encoding='UTF-8'?><ui><group name='KRCUICASE' id='GKRCUICASE'><toolbars>"
    "<toolbar UID='KRCUI_SHOWN' name='Case Shown' on_by_default='true'>"
    "<toolbar UID='KRCUI_B1' name='' definition_ref='ID_ZOOM_EXTENTS'/></toolbar>"
    "<toolbar UID='KRCUI_HIDDEN' name='Case Hidden' on_by_default='false'>"
    "<toolbar UID='KRCUI_B2' name='' definition_ref='ID_ZOOM_WINDOW'/></toolbar>"
    "</toolbars></group></ui>";
} // namespace KrExtUICommandsTest

TEST_CASE("fresh program: CUILOAD typed with FILEDIA 0 loads a customization file whose toolbar shows; CUIUNLOAD "
          "takes its group and the toolbar away and keeps the main group" *
          KrProgramOnly("it loads a customization group into the running program's main window"))
{
    using namespace KrExtUICommandsTest;
    Program program;
    CKrHostAppServices* host = program.services->GetHostAppServices();
    REQUIRE(host);
    // The setting belongs to the whole program, so its value is kept and put back at the end of
    // the case. With it off, CUILOAD takes the file name from the command line instead of opening
    // a dialog that would wait for a user.
    const bool dialogs = host->getFILEDIA();
    host->setFILEDIA(false);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("krcuicase.xml"));
    {
        // The inner block closes the file, and so flushes it, before CUILOAD reads it.
        QFile out(file);
        REQUIRE(out.open(QIODevice::WriteOnly));
        out.write(kCaseGroup);
    }
    // The quotes keep a temporary path with spaces together as one answer.
    run(program.services, QStringLiteral("CUILOAD \"%1\"").arg(file));
    REQUIRE(settleUntil([&] { return program.ui->GetGroup(CKrString("KRCUICASE")); }));
    QToolBar* shown = nullptr;
    CHECK(settleUntil([&] {
        shown = toolBarOf(program.services, QStringLiteral("KRCUI_SHOWN"));
        return shown && shown->isVisible();
    }));
    QToolBar* hidden = toolBarOf(program.services, QStringLiteral("KRCUI_HIDDEN"));
    // The toolbar that is off by default may be unbuilt or built and hidden; both are right. The
    // inner parentheses are needed because doctest cannot take an || expression apart.
    CHECK((!hidden || !hidden->isVisible()));

    // The main group is no group to unload.
    const CKrString mainName = program.ui->GetMainGroup()->GetName();
    run(program.services, QStringLiteral("CUIUNLOAD %1").arg(QString(mainName)));
    // Comparing pointers shows that the very same group is still there, not one loaded again under
    // its name.
    CHECK(program.ui->GetGroup(mainName) == program.ui->GetMainGroup());

    // Typed in lower case although the file says KRCUICASE: the group is found regardless of case.
    run(program.services, QStringLiteral("CUIUNLOAD krcuicase"));
    CHECK(settleUntil([&] { return !program.ui->GetGroup(CKrString("KRCUICASE")); }));
    CHECK(settleUntil([&] {
        // Searched for again on each turn, since the earlier pointer may no longer be valid once
        // the group is gone.
        QToolBar* left = toolBarOf(program.services, QStringLiteral("KRCUI_SHOWN"));
        return !left || !left->isVisible();
    }));
    host->setFILEDIA(dialogs);
}

TEST_CASE("fresh program: two palette files loaded with CUILOAD are groups named after their files, whose toolbars "
          "the workspace keeps by UID; CUIUNLOAD takes each away by that name" *
          KrProgramOnly("it loads customization groups into the running program's main window"))
{
    using namespace KrExtUICommandsTest;
    Program program;
    CKrHostAppServices* host = program.services->GetHostAppServices();
    REQUIRE(host);
    const bool dialogs = host->getFILEDIA();
    host->setFILEDIA(false);
    QTemporaryDir folder;
    for (const char* name : {"krpalone", "krpaltwo"}) {
        QFile out(folder.filePath(QStringLiteral("%1.mnp").arg(QLatin1String(name))));
        REQUIRE(out.open(QIODevice::WriteOnly));
        // The caption equals the file's base name, so for krpalone the group and its toolbar both
        // come to be called krpalone, which the checks of the converted file rely on.
        out.write(QByteArray("PALETTE\nSETTINGS\nBEGIN\nCAPTION \"") + name +
                  "\"\nEND\nBUTTONS\nBEGIN\nTEXTBUTTON =\"Line\", {Draws a line} [X] ^^_LINE\nEND\n");
    }
    // Both files are loaded before either is checked, so the second load must leave the first
    // group in place.
    for (const char* name : {"krpalone", "krpaltwo"})
        run(program.services, QStringLiteral("CUILOAD \"%1\"").arg(folder.filePath(QStringLiteral("%1.mnp").arg(QLatin1String(name)))));
    CKrUIWorkspace* workspace = program.ui->GetCurrentWorkspace();
    REQUIRE(workspace);
    for (const char* name : {"krpalone", "krpaltwo"}) {
        CAPTURE(name);
        CKrUIGroup* group = nullptr;
        REQUIRE(settleUntil([&] { return (group = program.ui->GetGroup(CKrString(name))); }));
        CHECK(group->GetName() == QLatin1String(name));
        REQUIRE(group->GetToolbars()->GetCount() == 1);
        CKrUIToolbarItem* toolbar = group->GetToolbars()->GetAt(0);
        // The palette text gives no UID, so the one checked here was made during loading.
        CHECK(QString(toolbar->GetUID()).size() == 38);
        CHECK(workspace->GetToolbars()->Contains(toolbar));
        // The group's file beside the palette names it, and its toolbar by UID.
        QFile converted(folder.filePath(QStringLiteral("%1.xml").arg(QLatin1String(name))));
        REQUIRE(converted.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(converted.readAll());
        CHECK(xml.contains(QStringLiteral("<group name=\"%1\"").arg(QLatin1String(name))));
        CHECK(xml.contains(QStringLiteral("<toolbar UID=\"%1\" name=\"%2\"").arg(QString(toolbar->GetUID()),
                                                                                 QLatin1String(name))));
    }
    // The workspace's file names no toolbar without its UID.
    QFile saved(QString(workspace->GetFileName()));
    REQUIRE(saved.open(QIODevice::ReadOnly));
    // The search is in the file on disk, so the workspace must have been saved by now. An empty
    // UID there would leave an entry that cannot be matched to a toolbar.
    CHECK_FALSE(saved.readAll().contains("uid=\"\""));

    run(program.services, QStringLiteral("CUIUNLOAD krpalone"));
    CHECK(settleUntil([&] { return !program.ui->GetGroup(CKrString("krpalone")); }));
    // Unloading one palette group must not take the other along.
    CHECK(program.ui->GetGroup(CKrString("krpaltwo")));
    run(program.services, QStringLiteral("CUIUNLOAD krpaltwo"));
    CHECK(settleUntil([&] { return !program.ui->GetGroup(CKrString("krpaltwo")); }));
    host->setFILEDIA(dialogs);
}

namespace KrExtUICommandsTest {
// A partial customization file whose menu names a command of the main
// group, one of its own and one that nobody defines.
const char kPartialGroup[] =
    "<?xml version='1.0' encoding='UTF-8'?><ui><group name='KRPARTREF' id='GKRPARTREF'><menus>"
    "<menu UID='KRPR_MENU' name='Part'>"
    "<menu UID='KRPR_MAIN' name='Main line' definition_ref='ID_LINE'/>"
    "<menu UID='KRPR_OWN' name='Own' definition_ref='ID_KRPR_OWN'/>"
    "<menu UID='KRPR_NONE' name='None' definition_ref='ID_KRPR_NONE'/></menu></menus>"
    "<definitions><definition id='ID_KRPR_OWN' name='Own' command='^C^C_CIRCLE'/></definitions></group></ui>";

// A packed customization file: a group and a workspace root whose only
// workspace names no quick access bar.
const char kPackedGroup[] =
    "<?xml version='1.0'?><CustSection><MenuGroup Name='KRPACKED'><MacroGroup Name='M'>"
    "<MenuMacro UID='ID_KRPK_LINE'><Macro><Name>Line</Name><Command>^C^C_LINE</Command></Macro></MenuMacro>"
    "</MacroGroup></MenuGroup></CustSection>";
// Kept apart from the group's text because the two become separate entries of the packed file. The
// workspace has nothing but a name, so whatever else it holds after loading was filled in by the
// program.
const char kPackedWorkspaces[] =
    "<?xml version='1.0'?><CustSection><WorkspaceRoot><Workspace UID='KRWS'><Name>KR Packed</Name></Workspace>"
    "</WorkspaceRoot></CustSection>";
} // namespace KrExtUICommandsTest

TEST_CASE("fresh program: a partial file loaded with CUILOAD borrows the main group's command it names; a packed "
          "file's workspace without a quick access bar takes the main group's first" *
          KrProgramOnly("it loads customization files into the running program's customization"))
{
    using namespace KrExtUICommandsTest;
    Program program;
    CKrHostAppServices* host = program.services->GetHostAppServices();
    REQUIRE(host);
    const bool dialogs = host->getFILEDIA();
    host->setFILEDIA(false);
    CKrUIGroup* main = program.ui->GetMainGroup();
    REQUIRE(main);
    // Fetched before the partial file is loaded, so that the borrowed definition can be compared
    // with the main group's own object.
    CKrUIItemDefinition* mainLine = main->GetItemDefinitions()->Find(CKrString("ID_LINE"));
    REQUIRE(mainLine);
    QTemporaryDir folder;
    const QString partial = folder.filePath(QStringLiteral("krpartref.xml"));
    {
        QFile out(partial);
        REQUIRE(out.open(QIODevice::WriteOnly));
        out.write(kPartialGroup);
    }
    run(program.services, QStringLiteral("CUILOAD \"%1\"").arg(partial));
    REQUIRE(settleUntil([&] { return program.ui->GetGroup(CKrString("KRPARTREF")); }));
    CKrUIGroup* part = program.ui->GetGroup(CKrString("KRPARTREF"));
    REQUIRE(part->GetMenus()->GetCount() == 1);
    CKrUIMenuItemCollection* entries = part->GetMenus()->GetAt(0)->GetItems();
    // All three entries stay in the menu, including the one whose command nobody defines; that one
    // has a null definition, as checked below.
    REQUIRE(entries->GetCount() == 3);
    // The main group's command, copied into the partial group.
    CKrUIItemDefinition* borrowed = entries->GetAt(0)->GetDefinition();
    REQUIRE(borrowed);
    CHECK(borrowed != mainLine);
    // The file defines only ID_KRPR_OWN, so an ID_LINE among the partial group's definitions can
    // only have been added by the loading.
    CHECK(borrowed == part->GetItemDefinitions()->Find(CKrString("ID_LINE")));
    CHECK(borrowed->GetCommand() == mainLine->GetCommand());
    REQUIRE(entries->GetAt(1)->GetDefinition());
    CHECK(entries->GetAt(1)->GetDefinition()->GetCommand() == QStringLiteral("^C^C_CIRCLE"));
    CHECK_FALSE(entries->GetAt(2)->GetDefinition());
    run(program.services, QStringLiteral("CUIUNLOAD KRPARTREF"));
    CHECK(settleUntil([&] { return !program.ui->GetGroup(CKrString("KRPARTREF")); }));

    const QString packed = folder.filePath(QStringLiteral("krpacked.cuix"));
    {
        CKrZipWriter zip(packed);
        REQUIRE(zip.IsOpen());
        REQUIRE(zip.AddFile(QStringLiteral("krpacked.cui"), kPackedGroup));
        REQUIRE(zip.AddFile(QStringLiteral("WorkspaceRoot.cui"), kPackedWorkspaces));
        // Closed explicitly so that a failure to finish the archive stops the case here and not
        // later as a puzzling load error.
        REQUIRE(zip.Close());
    }
    run(program.services, QStringLiteral("CUILOAD \"%1\"").arg(packed));
    // The wait is for the workspace; the group of the same file is then expected to be there
    // without a further wait.
    REQUIRE(settleUntil([&] { return program.ui->GetWorkspace(CKrString("KR Packed")); }));
    CKrUIWorkspace* workspace = program.ui->GetWorkspace(CKrString("KR Packed"));
    CHECK(program.ui->GetGroup(CKrString("KRPACKED")));
    REQUIRE(main->GetRibbonQuickAccessBars()->GetCount() > 0);
    REQUIRE(workspace->GetQuickAccessBar());
    // The bar is the main group's own object, shared and not copied, unlike the borrowed command
    // above.
    CHECK(workspace->GetQuickAccessBar() == main->GetRibbonQuickAccessBars()->GetAt(0));
    // Only the missing quick access bar is supplied: tabs and menus stay empty, as in the file.
    CHECK(workspace->GetRibbonTabs()->GetCount() == 0);
    CHECK(workspace->GetMenus()->GetCount() == 0);
    // The case removes the workspace itself, as the unloading below is only checked for the group;
    // the pointer is not used after this.
    program.ui->RemoveWorkspace(workspace);
    run(program.services, QStringLiteral("CUIUNLOAD KRPACKED"));
    CHECK(settleUntil([&] { return !program.ui->GetGroup(CKrString("KRPACKED")); }));
    host->setFILEDIA(dialogs);
}
