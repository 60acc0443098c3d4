// The ribbon of the running program: a customization group loaded while
// the program runs shows its tab; a split button's chosen entry starts its
// command in the active drawing's command line and stays the current one;
// the palette and drawing-tab toggles show and hide what they name.
#include "KrActiveDocument.h"
#include "KrCommandLine.h"
#include "KrCommandWindow.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrSelectionSet.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "KrMainFrame.h"
#include "KrCommandExpression.h"
#include "KrRibbonDimensionControls.h"
#include "KrComboControls.h"
#include "KrHatchControls.h"
#include "KrRibbonButtonImpl.h"
#include "KrRibbonImageControls.h"
#include "KrRibbonLeaderControls.h"
#include "KrRibbonRowImpl.h"
#include "KrRibbonTextControls.h"
#include "KrRibbonToleranceControls.h"
#include "KrRibbonUnderlayControls.h"
#include "KrRibbonValueSplitButtons.h"
#include "OdDbUnderlay.h"
#include "KrUIRibbonItems.h"
#include "OdDxfCode.h"
#include "KrRibbonModule.h"
#include "KrRibbonRowItems.h"
#include "KrRibbonSplitButtonImpl.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrTestSupport.h"
#include "KrUI.h"
#include "KrUIItems.h"
#include "QtnRibbonBar.h"
#include "QtnRibbonSystemPopup.h"
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QKeyEvent>
#include <QProcess>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <doctest/doctest.h>

namespace KrRibbonInProgramTest {
// A partial customization file: a tab with a panel whose row holds a split
// button of two zoom commands of the main group, a split button without
// entries and a row panel.
const char kZoomGroup[] =
    "<?xml version='1.0' encoding='UTF-8'?><ui><group name='KRZOOMCASE' id='GKRZOOMCASE'>"
    "<ribbon><ribbonpanel UID='KRZ_PANEL' name='Zoom'><ribbonrow UID='KRZ_ROW'>"
    "<ribbonsplitbutton UID='KRZ_SPLIT' text='Zoom'>"
    "<ribboncommandbutton UID='KRZ_EXTENTS' definition_ref='ID_ZOOM_EXTENTS'/>"
    "<ribboncommandbutton UID='KRZ_WINDOW' definition_ref='ID_ZOOM_WINDOW'/></ribbonsplitbutton>"
    "<ribbonsplitbutton UID='KRZ_EMPTY' text='Nothing'/>"
    "<ribbonrowpanel UID='KRZ_ROWS'><ribbonrow UID='KRZ_R1'>"
    "<ribboncommandbutton UID='KRZ_E1' definition_ref='ID_ZOOM_EXTENTS'/></ribbonrow>"
    "<ribbonrow UID='KRZ_R2'><ribboncommandbutton UID='KRZ_W1' definition_ref='ID_ZOOM_WINDOW'/></ribbonrow>"
    "</ribbonrowpanel></ribbonrow></ribbonpanel>"
    "<ribbontab UID='KRZ_TAB' name='ZoomCase' text='Zoom case'><ribbonpanelref refId='KRZ_PANEL'/></ribbontab>"
    "</ribbon></group></ui>";

// Null when the group is missing, has no tabs or has no tab with this UID. A missing collection is
// caught by the loop condition, so the result of a failed GetGroup can be passed in directly.
CKrUIRibbonTab* zoomTabOf(CKrUIGroup* group)
{
    CKrUIRibbonTabCollection* tabs = group ? group->GetRibbonTabs() : nullptr;
    for (unsigned i = 0; tabs && i < tabs->GetCount(); ++i)
        if (QString(tabs->GetAt(i)->GetUID()) == QLatin1String("KRZ_TAB"))
            return tabs->GetAt(i);
    return nullptr;
}

// What a case in the running program works with: its services and the
// active drawing, made for the case when none is open and closed again
// when the case ends. Files the case writes go to a temporary folder that
// outlives that drawing.
struct ProgramCase
{
    // Each service is required before the next is asked for, so a missing one ends the case here
    // and the cases can use the pointers untested.
    ProgramCase()
    {
        REQUIRE(services);
        ui = services->GetUI();
        REQUIRE(ui);
        host = services->GetHostAppServices();
        REQUIRE(host);
        documents = &services->GetDocumentManager();
        // Set only when no drawing was open. The destructor closes just this one, so a drawing
        // that was already open stays open.
        made = documents->GetActiveDocument() ? nullptr : documents->NewDocument(CKrString());
        document = documents->GetActiveDocument();
        REQUIRE(document);
    }
    ~ProgramCase()
    {
        if (made)
            documents->CloseDocument(made);
    }
    ProgramCase(const ProgramCase&) = delete;
    ProgramCase& operator=(const ProgramCase&) = delete;

    // The path of a file of that name in the case's temporary folder.
    QString filePath(const QString& name)
    {
        // Made at the first request, so a case that writes no file creates no folder.
        if (!folder)
            folder.reset(new QTemporaryDir);
        return folder->filePath(name);
    }

    // A customization file of these bytes written to the temporary folder;
    // its path.
    QString groupFile(const QString& name, const char* bytes)
    {
        const QString file = filePath(name);
        QFile out(file);
        REQUIRE(out.open(QIODevice::WriteOnly));
        // The bytes are written up to their terminating zero. The file object closes when the
        // function returns, so the content is on disk before the path is used.
        out.write(bytes);
        return file;
    }

    // Removed with the fixture's members, which are destroyed after the destructor body has closed
    // the drawing.
    std::unique_ptr<QTemporaryDir> folder;
    CKrSystemServices* services = GetKrSystemServices();
    CKrUI* ui = nullptr;
    CKrHostAppServices* host = nullptr;
    CKrDocumentManager* documents = nullptr;
    CKrDocument* made = nullptr;
    CKrDocument* document = nullptr;
};
} // namespace KrRibbonInProgramTest

TEST_CASE_FIXTURE(KrRibbonInProgramTest::ProgramCase,
                  "fresh program: a loaded group's tab shows a split button of zoom commands and none for a split "
                  "button without entries; the chosen entry asks for the zoom window in the drawing's command line "
                  "and stays current" *
                      KrProgramOnly("it loads a customization group into the running program's ribbon and runs a "
                                    "command in its drawing"))
{
    using namespace KrRibbonInProgramTest;
    // The group's buttons refer to commands of the main customization by id. Without that
    // definition the split button would have no such entry, and the case would fail later and less
    // clearly.
    REQUIRE(ui->GetItemDefinition(CKrString(), CKrString("ID_ZOOM_WINDOW")));
    CKrMainFrame* frame = services->GetMainFrame();
    REQUIRE(frame);
    CKrCommandWindow* commandWindow = frame->GetCommandWindow();
    REQUIRE(commandWindow);

    const QString file = groupFile(QStringLiteral("krzoomcase.xml"), kZoomGroup);
    // Loaded as a user loads it: its tab joins the current workspace.
    const bool dialogs = host->getFILEDIA();
    // With FILEDIA off, CUILOAD takes the file name from its argument instead of opening a dialog
    // that nobody would answer. The old value is put back right after the command.
    host->setFILEDIA(false);
    services->ExecuteExpression(CKrString(QStringLiteral("CUILOAD \"%1\"").arg(file)));
    host->setFILEDIA(dialogs);
    // A few turns of the event loop let the work queued by the load be done before the group is
    // looked at.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    REQUIRE(zoomTabOf(ui->GetGroup(CKrString("KRZOOMCASE"))));

    // The tab is on the ribbon, its row shows the split button and the row panel.
    CKrRibbonUI* ribbon = GetKrRibbonUI();
    REQUIRE(ribbon);
    CKrRibbonBar* bar = ribbon->GetRibbonBar();
    REQUIRE(bar);
    int tabIndex = -1;
    QElapsedTimer waited;
    waited.start();
    while (tabIndex < 0 && waited.elapsed() < 60000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // Compared by its end, since the id on the ribbon can have more in front of the UID given
        // in the file.
        for (int i = 0; i < bar->GetTabCount(); ++i)
            if (QString(bar->GetTab(i)->GetId()).endsWith(QLatin1String("KRZ_TAB")))
                tabIndex = i;
    }
    REQUIRE(tabIndex >= 0);
    bar->SetCurrentTabIndex(tabIndex);
    QWidget* page = KrRibbonItemWidget(bar->GetTab(tabIndex));
    REQUIRE(page);
    // The widgets are found by object name, which is the UID from the customization file.
    auto* split = page->findChild<CKrRibbonSplitButtonImpl*>(QStringLiteral("KRZ_SPLIT"));
    REQUIRE(split);
    CHECK(page->findChild<CKrRibbonRowPanelImpl*>(QStringLiteral("KRZ_ROWS")));
    // A split button with nothing to choose is left out of the row.
    CHECK_FALSE(page->findChild<CKrRibbonSplitButtonImpl*>(QStringLiteral("KRZ_EMPTY")));
    // Exactly one in the whole page: this would also catch the empty button if it were there under
    // another name.
    CHECK(page->findChildren<CKrRibbonSplitButtonImpl*>().size() == 1);
    QStringList entries;
    for (QAction* action : split->GetMenu()->actions())
        entries << action->text();
    // The file gives the two entries no text, so these texts come from the command definitions.
    // The button shows its first entry and not its own text "Zoom".
    CHECK(entries == QStringList({"Zoom Extents", "Zoom Window"}));
    CHECK(split->text() == QStringLiteral("Zoom Extents"));

    // Choosing the second entry: the command line asks for the window's
    // first corner while the split button shows that entry.
    QString prompt;
    QString shown;
    int ticks = 0;
    QTimer watch;
    // An interval of 0 fires whenever the event loop has nothing else to do, also in a loop that a
    // waiting command runs itself. The prompt can thus be read even if trigger() does not return
    // before the command ends.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QString now = commandWindow->GetPromptLineText();
        // Stops at the prompt or after 2000 turns. On giving up, the last text is still recorded,
        // so the comparison below fails with what was really shown.
        if (now.contains(QLatin1String("corner")) || ++ticks > 2000) {
            watch.stop();
            // Both texts are copied before Escape is sent, because Escape ends the prompt.
            prompt = now;
            shown = split->text();
            // Sent in both outcomes, so that a command still waiting is cancelled and does not
            // hold up the rest of the case.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // Sent straight to the command line widget, so it does not matter which window has the
            // focus.
            QCoreApplication::sendEvent(commandWindow->GetCommandLine(), &escape);
        }
    });
    // Started before the entry is triggered; otherwise nothing would watch while the command
    // waits.
    watch.start();
    split->GetMenu()->actions().at(1)->trigger();
    // Covers the other course, in which trigger() returns while the command is still on its way to
    // the prompt.
    while (watch.isActive())
        QApplication::processEvents();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    CHECK(prompt.toStdString() == std::string("Specify first corner: "));
    CHECK(shown == QStringLiteral("Zoom Window"));
    // Asked again after the command was cancelled: the choice stays current although the command
    // did not finish.
    CHECK(split->text() == QStringLiteral("Zoom Window"));
    CHECK(split->GetCurrentIndex() == 1);

    // Unloaded, the group takes its tab from the workspace and the ribbon.
    services->ExecuteExpression(CKrString(QStringLiteral("CUIUNLOAD KRZOOMCASE")));
    CHECK_FALSE(ui->GetGroup(CKrString("KRZOOMCASE")));
    // Lets the ribbon take the tab away before the fixture closes its drawing.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

namespace KrRibbonInProgramTest {
// A partial customization file: a selector of the line selection and the
// tab it names.
const char kLineGroup[] =
    "<?xml version='1.0' encoding='UTF-8'?><ui><group name='KRLINECASE' id='GKRLINECASE'>"
    "<ribbon_tab_selectors><ribbontabselector UID='KRL_SEL' rule='AcLineSelected' tabs='KRL_TAB'/>"
    "</ribbon_tab_selectors>"
    "<ribbon><ribbonpanel UID='KRL_PANEL' name='Line'><ribbonrow UID='KRL_ROW'>"
    "<ribboncommandbutton UID='KRL_EXTENTS' definition_ref='ID_ZOOM_EXTENTS'/></ribbonrow></ribbonpanel>"
    "<ribbontab UID='KRL_TAB' name='LineCase' text='Line case'><ribbonpanelref refId='KRL_PANEL'/></ribbontab>"
    "</ribbon></group></ui>";
} // namespace KrRibbonInProgramTest

TEST_CASE_FIXTURE(KrRibbonInProgramTest::ProgramCase,
                  "fresh program: with the contextual tabs on, a selected line shows the tab its selector names; "
                  "Escape takes it away and the earlier page is current again" *
                      KrProgramOnly("it selects a line in the running program's drawing and reads its ribbon"))
{
    using namespace KrRibbonInProgramTest;
    const QString file = groupFile(QStringLiteral("krlinecase.xml"), kLineGroup);
    CKrUIGroup* group = nullptr;
    // Loaded through the UI object and not with CUILOAD, so no command runs and FILEDIA plays no
    // part.
    REQUIRE(ui->LoadResourceFile(CKrString(file), &group));
    const OdInt32 debugMode2 = host->getDEBUGMODE2();
    // One bit is added and the others are kept. The whole old value is put back at the end of the
    // case.
    host->setDEBUGMODE2(debugMode2 | 0x10000);
    CKrRibbonBar* bar = GetKrRibbonUI() ? GetKrRibbonUI()->GetRibbonBar() : nullptr;
    REQUIRE(bar);
    REQUIRE(bar->GetTabCount() > 0);
    // A known page is made current first, so that there is a definite page to come back to after
    // Escape.
    bar->SetCurrentTabIndex(0);
    const QString before = bar->GetCurrentPageTitle();

    // A line of the drawing, selected as a click selects it.
    OdDbDatabasePtr database = document->GetDatabase();
    REQUIRE(database.get());
    OdDbObjectId line;
    {
        // The block limits how long model space and the new line are held open: both are let go
        // before the line is selected.
        OdDbObjectPtr model = database->getModelSpaceId().openObject(OdDb::kForWrite);
        // This is the line, not the fixture's member of the same name. Its start stays at the
        // origin, so it runs from 0,0 to 10,0.
        auto made = OdRxObjectImpl<OdDbLine>::createObject();
        made->setEndPoint(OdGePoint3d(10, 0, 0));
        line = OdDbBlockTableRecord::cast(model.get())->appendEntity(made.get());
    }
    CKrSelectionSet* pickfirst = document->GetSelectionSet();
    REQUIRE(pickfirst);
    pickfirst->Append(line);
    // The ribbon follows the selection through events, so the tab is looked at only after a few
    // turns.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    CHECK(bar->HasSelectionContextualTabs());
    CHECK(bar->GetCurrentPageTitle() == QLatin1String("Line case"));

    // Escape in the drawing view lets the line go: the tab goes with it.
    QWidget* view = document->GetViewWidget();
    REQUIRE(view);
    // Sent to the view itself, so the result does not depend on where the focus is.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &escape);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    CHECK(pickfirst->GetCount() == 0);
    CHECK_FALSE(bar->HasSelectionContextualTabs());
    // Title and index are both compared: the index shows that the page is at its old place, the
    // title that it is the same page.
    CHECK(bar->GetCurrentTabIndex() == 0);
    CHECK(bar->GetCurrentPageTitle() == before);

    // The variable and the loaded group belong to the running program and would otherwise still be
    // there for the next case.
    host->setDEBUGMODE2(debugMode2);
    CHECK(ui->RemoveGroup(CKrString("KRLINECASE")));
}

// Works without the fixture, because the drawing has to be opened from a file to be listed as
// recent.
TEST_CASE("fresh program: a drawing just opened is listed on the application menu's page of recent local documents, "
          "beside the menu's entries and their shortcuts, when the application button is clicked" *
          KrProgramOnly("it opens a drawing in the running program and clicks its application button"))
{
    CKrSystemServices* services = GetKrSystemServices();
    REQUIRE(services);
    CKrHostAppServices* host = services->GetHostAppServices();
    REQUIRE(host);
    CKrDocumentManager& documents = services->GetDocumentManager();
    QTemporaryDir folder;
    // A long name: the page grows with it.
    const QString path =
        folder.filePath(QStringLiteral("krrecentcase_a_drawing_whose_name_is_rather_long_for_the_list.dxf"));
    {
        // The block lets the written database go before the program opens the same file.
        OdDbDatabasePtr drawing = host->createDatabase();
        drawing->writeFile(OdString(path), OdDb::kDxf, OdDb::kDHL_1032);
    }
    // No result of the writing is looked at, so the file itself is checked before it is opened.
    REQUIRE(QFileInfo::exists(path));
    CKrDocument* opened = documents.OpenDocument(CKrString(path));
    REQUIRE(opened);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();

    CKrRibbonUI* ribbon = GetKrRibbonUI();
    REQUIRE(ribbon);
    CKrRibbonBar* bar = ribbon->GetRibbonBar();
    REQUIRE(bar);
    auto* button = qobject_cast<QToolButton*>(bar->GetSystemButton());
    REQUIRE(button);
    auto* popup = qobject_cast<Qtitan::RibbonSystemPopupBar*>(bar->GetApplicationMenu());
    REQUIRE(popup);

    // Clicked as a user clicks it: the menu opens (in a loop of its own),
    // is looked at, and closed.
    QStringList listed, entries, overlapping;
    QString caption;
    bool shown = false;
    int ticks = 0;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The menu may need some turns to appear. After 1000 turns of 10 ms, about ten seconds,
        // the watch gives up; shown is then still false and the case stops at the check below.
        if (!popup->isVisible()) {
            if (++ticks > 1000)
                watch.stop();
            return;
        }
        // Stopped first, so that the menu is read only once even if events run while it is being
        // read or closed.
        watch.stop();
        shown = true;
        Qtitan::RibbonPageSystemRecentFileList* page = popup->recentFilePage();
        // Without a page the caption stays empty, so the caption check below reports it.
        if (page) {
            caption = page->caption();
            // Both sides of the later comparison are canonical paths, so a temporary folder
            // reached through a link still compares equal.
            for (QAction* action : page->getRecentFileActions())
                listed << QFileInfo(Qtitan::RibbonPageSystemRecentFileList::pathOf(action)).canonicalFilePath();
            const QRect room = page->geometry();
            for (QAction* action : popup->actions()) {
                // Separators and hidden actions are no entries a user could read, so they are left
                // out.
                if (action->isSeparator() || !action->isVisible())
                    continue;
                entries << action->text();
                // An entry counts as overlapping when its rectangle meets the page's. If the page
                // itself sticks out of the menu, each visible entry is put on the list, so that
                // also fails the check.
                if (popup->actionGeometry(action).intersects(room) || !popup->rect().contains(room))
                    overlapping << action->text();
            }
        }
        // Closing the menu ends its own event loop and lets the mouse click below return.
        popup->close();
    });
    // The watch has to run before the click, since the click does not return while the menu is
    // open.
    watch.start();
    QTest::mouseClick(button, Qt::LeftButton);
    while (watch.isActive())
        QApplication::processEvents();
    REQUIRE(shown);
    CHECK(caption == QStringLiteral("Recent Local Documents"));
    CAPTURE(listed.join(QLatin1Char(',')));
    // The file just opened has to be the first one listed. value(0) gives an empty string for an
    // empty list, so the check then fails instead of reading past the end.
    CHECK(listed.value(0) == QFileInfo(path).canonicalFilePath());
    // New and Open show their shortcuts, and no entry runs under the page.
    CAPTURE(entries.join(QLatin1Char('|')).toStdString());
    // In a menu action's text a tab character separates the name from the shortcut, so counting
    // the texts with a tab counts the entries that show one.
    CHECK(entries.filter(QStringLiteral("\t")).size() >= 2);
    CHECK(overlapping.isEmpty());
    // The help button beside the tabs shows the help entry's icon alone.
    auto* help = bar->GetWidget()->findChild<QToolButton*>(QStringLiteral("HelpButton"));
    REQUIRE(help);
    CHECK(help->isVisible());
    CHECK(help->text().isEmpty());
    CHECK_FALSE(help->icon().isNull());
    CHECK(help->toolButtonStyle() == Qt::ToolButtonIconOnly);
    CHECK(help->toolTip() == QStringLiteral("Help"));
    // Closed before the function ends, because the temporary folder with its file is deleted then.
    documents.CloseDocument(opened);
}

namespace KrRibbonInProgramTest {
// A partial customization file: the selector of a rotated dimension and a
// tab titled as the dimension family's, its row holding the text height.
const char kDimensionGroup[] =
    "<?xml version='1.0' encoding='UTF-8'?><ui><group name='KRDIMCASE' id='GKRDIMCASE'>"
    "<ribbon_tab_selectors><ribbontabselector UID='KRD_SEL' rule='AcDbRotatedDimensionSelected' tabs='KRD_TAB'/>"
    "</ribbon_tab_selectors>"
    "<ribbon><ribbonpanel UID='KRD_PANEL' name='Dimension'><ribbonrow UID='KRD_ROW'>"
    "<ribboncontrol UID='KRD_HEIGHT' id='KrDimensionTextHeight' text='Text height'/></ribbonrow></ribbonpanel>"
    "<ribbontab UID='KRD_TAB' name='DimCase' text='Rotated Dimension'><ribbonpanelref refId='KRD_PANEL'/>"
    "</ribbontab></ribbon></group></ui>";

// Opens the dimension anew at each call, so it can be asked repeatedly while a change or an undo
// is on its way. An id that is no dimension ends the case.
double dimensionTextHeight(const OdDbObjectId& id)
{
    const OdDbObjectPtr object = id.openObject();
    const auto* dimension = OdDbDimension::cast(object.get());
    REQUIRE(dimension);
    return OdDbDimVars::dimtxt(*dimension);
}
} // namespace KrRibbonInProgramTest

TEST_CASE_FIXTURE(KrRibbonInProgramTest::ProgramCase,
                  "fresh program: a selected rotated dimension shows its tab; 5 typed into the text height writes "
                  "its DIMTXT, one UNDO takes it back, and the saved drawing carries the override" *
                      KrProgramOnly("it selects a dimension in the running program's drawing and edits it through "
                                    "the ribbon"))
{
    using namespace KrRibbonInProgramTest;
    const QString file = groupFile(QStringLiteral("krdimcase.xml"), kDimensionGroup);
    CKrUIGroup* group = nullptr;
    REQUIRE(ui->LoadResourceFile(CKrString(file), &group));
    const OdInt32 debugMode2 = host->getDEBUGMODE2();
    host->setDEBUGMODE2(debugMode2 | 0x10000);
    CKrRibbonBar* bar = GetKrRibbonUI() ? GetKrRibbonUI()->GetRibbonBar() : nullptr;
    REQUIRE(bar);

    OdDbDatabasePtr database = document->GetDatabase();
    REQUIRE(database.get());
    OdDbObjectId dimension;
    {
        // The block lets model space and the dimension go before the dimension is selected and
        // edited through the ribbon.
        OdDbObjectPtr model = database->getModelSpaceId().openObject(OdDb::kForWrite);
        dimension = OdDbBlockTableRecord::cast(model.get())
                        ->appendEntity(odDbNewDimension(OdDbDimensionKind::kRotated).get());
    }
    const double before = dimensionTextHeight(dimension);
    // If the height were 5 to begin with, typing 5 would prove nothing, and the wait for the undo
    // would have no change to see.
    REQUIRE(before != 5.0);
    CKrSelectionSet* pickfirst = document->GetSelectionSet();
    REQUIRE(pickfirst);
    pickfirst->Append(dimension);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    CHECK(bar->GetCurrentPageTitle() == QLatin1String("Rotated Dimension"));
    // The text height field of the current page (the tab is built anew as
    // the selection changes).
    const auto findHeight = [&]() -> CKrRibbonDimensionTextHeightLineEdit* {
        QWidget* page = bar->GetCurrentTabIndex() >= 0 ? KrRibbonItemWidget(bar->GetTab(bar->GetCurrentTabIndex()))
                                                       : nullptr;
        if (!page)
            return nullptr;
        // The dynamic_cast recognizes the field's class even if it has no Qt meta-object of its
        // own, which findChildren could not tell apart.
        for (QLineEdit* edit : page->findChildren<QLineEdit*>())
            if (auto* found = dynamic_cast<CKrRibbonDimensionTextHeightLineEdit*>(edit))
                return found;
        return nullptr;
    };
    CKrRibbonDimensionTextHeightLineEdit* height = findHeight();
    REQUIRE(height);
    CHECK(height->toolTip() == QLatin1String("Text height"));

    // Typed as a user types it, then the field is left.
    height->setFocus();
    // The old text is selected so that the 5 replaces it and is not added to it.
    height->selectAll();
    QTest::keyClicks(height, QStringLiteral("5"));
    // Leaving the field is reproduced by its signal, so the value is taken over without another
    // widget having to get the focus.
    emit height->editingFinished();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    CHECK(dimensionTextHeight(dimension) == 5.0);

    // One UNDO at the command line takes the change back.
    {
        // The text is marked as command line input. Its spaces count as Enter: "_UNDO", then 1 for
        // one step, and the last space confirms it.
        CKrExpressionParserData data;
        data.SetCommandLineText(true);
        services->SendStringToExecute(document, &data, OdResBuf::newRb(kDxfText, OdString("_UNDO 1 ")));
        // Runs at most 20 turns and stops as soon as the height is no longer 5. The check after it
        // tells whether the earlier value is back.
        for (int i = 0; i < 20 && dimensionTextHeight(dimension) == 5.0; ++i)
            QApplication::processEvents();
    }
    CHECK(dimensionTextHeight(dimension) == doctest::Approx(before));

    // Written again and saved: another program's reader finds the override.
    if (pickfirst->GetCount() == 0)
        pickfirst->Append(dimension);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // The tab is built anew when the selection changes, so the earlier pointer may belong to a
    // deleted field. It has to be looked up again before it is used.
    height = findHeight();
    REQUIRE(height);
    height->selectAll();
    QTest::keyClicks(height, QStringLiteral("5"));
    emit height->editingFinished();
    // Required and not just checked, because the saved file is of no use without the override.
    REQUIRE(dimensionTextHeight(dimension) == 5.0);
    const QString saved = filePath(QStringLiteral("dimension.dxf"));
    database->writeFile(OdString(saved), OdDb::kDxf, OdDb::kDHL_CURRENT);
    // The path comes from the build. If it is empty, the part with the outside reader is left out.
    const QString python = QStringLiteral(KR_RIBBON_PYTHON);
    // First tries whether the module can be imported; exit code 0 means yes. Otherwise only a
    // message is given and the case goes on.
    if (!python.isEmpty() && QProcess::execute(python, {"-c", "import ezdxf"}) == 0) {
        QProcess reader;
        // Prints the text height of each dimension in model space, separated by spaces. The
        // comparison with "5.0" therefore also requires that the drawing holds just this one
        // dimension.
        reader.start(python, {"-c",
                              "import sys, ezdxf\n"
                              "doc = ezdxf.readfile(sys.argv[1])\n"
                              "print(' '.join(str(d.override().get('dimtxt')) for d in "
                              "doc.modelspace().query('DIMENSION')))\n",
                              saved});
        // Waits up to two minutes for the interpreter; a reader that hangs then ends the case.
        REQUIRE(reader.waitForFinished(120000));
        // Makes an error text of the script appear with the check below if that fails.
        INFO(reader.readAllStandardError().toStdString());
        // Trimmed because print ends its line with a line break.
        CHECK(QString::fromUtf8(reader.readAllStandardOutput()).trimmed() == QLatin1String("5.0"));
    } else {
        MESSAGE("ezdxf part skipped: python3-ezdxf is missing (scripts/deps.sh installs it)");
    }

    // The selection is emptied and the ribbon given time to follow before the dimension is erased,
    // so that no field of the tab still edits it.
    pickfirst->Clear();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    {
        OdDbObjectPtr object = dimension.openObject(OdDb::kForWrite);
        object->erase();
    }
    host->setDEBUGMODE2(debugMode2);
    CHECK(ui->RemoveGroup(CKrString("KRDIMCASE")));
}

namespace KrRibbonInProgramTest {
// The items of the rows of a tab definition's panels.
int shippedItemCount(CKrUIRibbonTab* tab)
{
    // Counts what the definition asks for, to be compared with the widgets really built. A tab
    // without panels or a panel without rows adds nothing. Only the rows' own items are counted: a
    // split button is one item whatever it contains.
    int count = 0;
    CKrUIRibbonPanelCollection* panels = tab->GetPanels();
    for (unsigned p = 0; panels && p < panels->GetCount(); ++p) {
        CKrUIRibbonItemCollection<CKrUIRibbonRow>* rows = panels->GetAt(p)->GetRows();
        for (unsigned r = 0; rows && r < rows->GetCount(); ++r)
            count += int(rows->GetAt(r)->GetItems()->GetCount());
    }
    return count;
}

// The widgets of the rows on the page.
int shippedWidgetCount(QWidget* page)
{
    int count = 0;
    // findChildren goes through the whole tree of widgets, so the rows of all panels are found
    // from the page.
    for (CKrRibbonRowImpl* row : page->findChildren<CKrRibbonRowImpl*>())
        count += row->GetItemCount();
    return count;
}

// Tests each widget below the page with dynamic_cast, so it also works for classes without a Qt
// meta-object. Each instance has the same signature, which lets the table in the case below hold
// them as plain function pointers.
template <class T> bool shippedHas(QWidget* page)
{
    for (QWidget* widget : page->findChildren<QWidget*>())
        if (dynamic_cast<T*>(widget))
            return true;
    return false;
}
} // namespace KrRibbonInProgramTest

// Walks through the selectors of the main customization and shows their tabs directly, without
// selecting anything. The table of families is checked in both directions: each listed rule
// against its tab, and at the end each listed rule against the rules really met.
TEST_CASE_FIXTURE(KrRibbonInProgramTest::ProgramCase,
                  "fresh program: every tab that the shipped customization's selectors name shows with a widget for "
                  "each of its items, the controls of its family among them" *
                      KrProgramOnly("it shows the contextual tabs of the running program's customization on its "
                                    "ribbon"))
{
    using namespace KrRibbonInProgramTest;
    CKrUIGroup* main = ui->GetGroup(CKrString("MAIN"));
    REQUIRE(main);
    CKrRibbonBar* bar = GetKrRibbonUI() ? GetKrRibbonUI()->GetRibbonBar() : nullptr;
    REQUIRE(bar);
    REQUIRE(bar->GetTabCount() > 0);
    bar->SetCurrentTabIndex(0);

    // What each kind of selection shows: its tab's title and a control of
    // the family that serves it.
    using Has = bool (*)(QWidget*);
    const struct
    {
        const char* rule;
        const char* title;
        Has has;
    } families[] = {
        {"AcLineSelected", "Line", &shippedHas<CKrQtDetailedLayerComboBox>},
        {"AcEntitySelected", "Selection", &shippedHas<CKrQtStandardColorComboBox>},
        {"AcDbRotatedDimensionSelected", "Rotated Dimension", &shippedHas<CKrRibbonDimensionTextHeightLineEdit>},
        {"AcDb2LineAngularDimensionSelected", "Angular Dimension", &shippedHas<CKrDimensionDecimalAngleFormatCombo>},
        {"AcDbRadialDimensionSelected", "Radial Dimension", &shippedHas<CKrRibbonDimensionArrow>},
        {"AcLeaderSelected", "Leader Selection", &shippedHas<CKrLeaderTypeCombo>},
        {"AcMultiLeaderSelected", "Multileader Selection", &shippedHas<CKrMleaderAttachmentTypeCB>},
        {"AcToleranceSelected", "Tolerance", &shippedHas<CKrRibbonToleranceTextHeightLineEdit>},
        {"AcTextSelected", "Text", &shippedHas<CKrRibbonTextHeightLineEdit>},
        {"AcMTextSelected", "Multiline Text", &shippedHas<CKrRibbonTextHeightLineEdit>},
        {"AcHatchSelected", "Hatch", &shippedHas<CKrHatchScaleCB>},
        {"AcHatchCreation", "Hatch Creation", &shippedHas<CKrPatternComboBox>},
        {"AcImageSelected", "Image Selection", &shippedHas<CKrImgBrightnessLE>},
        {"AcPdfUnderlaySelected", "PDF Underlay", &shippedHas<CKrPDFContrastLE>},
        {"AcDgnUnderlaySelected", "DGN Underlay", &shippedHas<CKrDGNContrastLE>},
        {"AcAcad_TableSelected", "Table", &shippedHas<CKrQtStandardLineWeightCombobox>},
        {"AcInsertSelected", "Reference", &shippedHas<CKrQtLineTypeComboBox>},
        {"AcBlockEditorInProgress", "Block Editor", &shippedHas<CKrRibbonCommandButtonImpl>},
    };
    CKrUIRibbonTabSelectorCollection* selectors = main->GetRibbonTabSelectors();
    REQUIRE(selectors);
    // With no selectors the loop below would check nothing.
    REQUIRE(selectors->GetCount() > 0);
    QStringList rules;
    for (unsigned i = 0; i < selectors->GetCount(); ++i) {
        CKrUIRibbonTabSelector* selector = selectors->GetAt(i);
        const QString rule = selector->GetRule();
        // Collected for the check after the loop.
        rules << rule;
        CAPTURE(rule.toStdString());
        for (const CKrString& id : selector->GetTabs()) {
            CAPTURE(QString(id).toStdString());
            // A selector that names a tab the customization does not define stops the case here.
            CKrUIRibbonTab* tab = FindUIItemById(main->GetRibbonTabs(), id);
            REQUIRE(tab);
            // A tab that joins the current page is looked at where it joins.
            if (tab->JoinsExistingPages())
                continue;
            // The number 1 is given again to HideContextualTabs below, which takes this tab away
            // before the next one is shown.
            bar->ShowContextualTab(tab, 1, true, false);
            for (int k = 0; k < 3; ++k)
                QApplication::processEvents();
            // The page just shown has to be the current one, since the page widget is taken from
            // the current tab.
            CHECK(bar->GetCurrentPageTitle() == QString(tab->GetText()));
            QWidget* page = KrRibbonItemWidget(bar->GetTab(bar->GetCurrentTabIndex()));
            REQUIRE(page);
            // An item for which no widget was built makes the first count smaller than the second.
            CHECK(shippedWidgetCount(page) == shippedItemCount(tab));
            // A selector whose rule is not in the table is still checked for its title and item
            // count; only the family control is left out.
            for (const auto& family : families)
                if (rule.compare(QLatin1String(family.rule), Qt::CaseInsensitive) == 0) {
                    CHECK(bar->GetCurrentPageTitle() == QLatin1String(family.title));
                    CHECK(family.has(page));
                }
            bar->HideContextualTabs(1);
        }
    }
    // Without this, a rule missing from the customization would simply skip its family check above
    // and go unnoticed.
    for (const auto& family : families)
        CHECK_MESSAGE(rules.contains(QLatin1String(family.rule), Qt::CaseInsensitive), family.rule);
    bar->SetCurrentTabIndex(0);
}

namespace KrRibbonInProgramTest {
// A partial customization file: the Properties, command line and drawing
// tab toggles on a tab of their own.
const char kToggleGroup[] =
    "<?xml version='1.0' encoding='UTF-8'?><ui><group name='KRTOGGLECASE' id='GKRTOGGLECASE'><ribbon>"
    "<ribbonpanel UID='KRT_PANEL' name='Palettes'><ribbonrow UID='KRT_ROW'>"
    "<ribbontogglebutton UID='KRT_PROPS' id='KrPropertiesCommandToggleButton' buttontype='largewithtext'/>"
    "<ribbontogglebutton UID='KRT_CMD' id='KrCommandLineCommandToggleButton' buttontype='largewithtext'/>"
    "<ribbontogglebutton UID='KRT_TABS' id='KrDrawingTabToggleButton' buttontype='largewithtext'/>"
    "</ribbonrow></ribbonpanel>"
    "<ribbontab UID='KRT_TAB' name='ToggleCase' text='Toggle case'><ribbonpanelref refId='KRT_PANEL'/></ribbontab>"
    "</ribbon></group></ui>";

// Lets the program's events run until the condition holds (at most a
// minute); whether it held.
bool toggleSettle(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is asked before any event runs, so one that already holds returns at once.
    // Each turn handles events for at most about 20 ms, so the condition is asked again often.
    while (!done()) {
        if (clock.elapsed() > 60000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
} // namespace KrRibbonInProgramTest

// Each check waits for two things together, the program's own variable and the state of the
// toggle. That shows that the toggle follows what the program really did, not just the click.
TEST_CASE_FIXTURE(KrRibbonInProgramTest::ProgramCase,
                  "fresh program: the Properties and drawing-tab toggles of a loaded tab show the main "
                  "customization's commands; a click shows and hides the palette and the drawing tabs, and each "
                  "toggle follows" *
                      KrProgramOnly("it clicks toggles of the running program's ribbon"))
{
    using namespace KrRibbonInProgramTest;
    CKrMainFrame* frame = services->GetMainFrame();
    REQUIRE(frame);
    const QString file = groupFile(QStringLiteral("krtogglecase.xml"), kToggleGroup);
    const bool dialogs = host->getFILEDIA();
    host->setFILEDIA(false);
    services->ExecuteExpression(CKrString(QStringLiteral("CUILOAD \"%1\"").arg(file)));
    host->setFILEDIA(dialogs);

    CKrRibbonUI* ribbon = GetKrRibbonUI();
    REQUIRE(ribbon);
    CKrRibbonBar* bar = ribbon->GetRibbonBar();
    REQUIRE(bar);
    QWidget* page = nullptr;
    // The condition also does the work: on finding the tab it makes it current and keeps its page.
    // The captured page is valid once the wait has succeeded.
    REQUIRE(toggleSettle([&] {
        for (int i = 0; i < bar->GetTabCount(); ++i)
            if (QString(bar->GetTab(i)->GetId()).endsWith(QLatin1String("KRT_TAB"))) {
                bar->SetCurrentTabIndex(i);
                page = KrRibbonItemWidget(bar->GetTab(i));
            }
        return page != nullptr;
    }));
    // The toggles are named by their control ids.
    QAbstractButton* properties = nullptr;
    toggleSettle([&] {
        // The assignment is intended: the pointer found is kept, and it counts as true when it is
        // not null. The result of the wait is not looked at because the pointer is required below.
        return (properties = page->findChild<QAbstractButton*>(QStringLiteral("KrPropertiesCommandToggleButton")));
    });
    // Looked up only now: these toggles are in the same row as the first, so they are not asked
    // for before the row shows that one.
    auto* commandLine = page->findChild<QAbstractButton*>(QStringLiteral("KrCommandLineCommandToggleButton"));
    auto* tabs = page->findChild<QAbstractButton*>(QStringLiteral("KrDrawingTabToggleButton"));
    REQUIRE(properties);
    REQUIRE(commandLine);
    REQUIRE(tabs);
    // Text and icon of the main customization's definitions.
    CHECK(properties->text() == QStringLiteral("Properties"));
    CHECK(commandLine->text() == QStringLiteral("Command Line"));
    CHECK(tabs->text() == QStringLiteral("Drawing Tabs"));
    for (QAbstractButton* toggle : {properties, commandLine, tabs})
        CHECK_FALSE(toggle->icon().isNull());

    // Properties: shown by a click, the toggle down; hidden by the next.
    const bool paletteWasShown = KrReadVariableNumber("OPMSTATE") != 0;
    // The palette is hidden first so that the first click has to show it. Whether it was shown
    // before is remembered and restored at the end.
    if (paletteWasShown)
        frame->ShowPropertiesWindow(false);
    // A definite start: OPMSTATE is 0 while the palette is closed, and the toggle has to agree
    // before it is clicked.
    REQUIRE(toggleSettle([&] { return KrReadVariableNumber("OPMSTATE") == 0 && !properties->isChecked(); }));
    properties->click();
    CHECK(toggleSettle([&] { return KrReadVariableNumber("OPMSTATE") != 0 && properties->isChecked(); }));
    properties->click();
    CHECK(toggleSettle([&] { return KrReadVariableNumber("OPMSTATE") == 0 && !properties->isChecked(); }));

    // Drawing tabs: off by a click (FILETABSTATE 0, the tabs gone, the
    // toggle up), on again by the next.
    REQUIRE(host->getFILETABSTATE() != 0);
    // The clicks below only make sense from this state: the first has to turn the drawing tabs
    // off.
    CHECK(tabs->isChecked());
    tabs->click();
    CHECK(toggleSettle([&] { return host->getFILETABSTATE() == 0 && !tabs->isChecked(); }));
    CKrDocumentWindowManager* windows = frame->GetDocumentWindowManager();
    REQUIRE(windows);
    // May be null while the drawing tabs are off; that is accepted just like a hidden control.
    QWidget* tabControl = windows->GetDrawingTabControl();
    // The second pair of parentheses is needed because doctest cannot take apart an expression
    // with || in it.
    CHECK((!tabControl || !tabControl->isVisible()));
    tabs->click();
    CHECK(toggleSettle([&] { return host->getFILETABSTATE() != 0 && tabs->isChecked(); }));

    if (paletteWasShown)
        frame->ShowPropertiesWindow(true);
    services->ExecuteExpression(CKrString(QStringLiteral("CUIUNLOAD KRTOGGLECASE")));
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

namespace KrRibbonInProgramTest {
// A drawing with a PDF and a DGN underlay; PDF frames shown but not
// plotted (2), DGN frames hidden (0).
QByteArray underlayDrawing()
{
    // Pairs of DXF group code and value: a header with both frame variables and an entities
    // section with one underlay of each kind. The 340 groups refer to handles 2B and 2D, which no
    // object in the text carries; the case needs only the two references and the variables.
    const char* const groups[][2] = {
        {"0", "SECTION"}, {"2", "HEADER"}, {"9", "$ACADVER"}, {"1", "AC1027"}, {"9", "$PDFFRAME"}, {"280", "2"},
        {"9", "$DGNFRAME"}, {"280", "0"}, {"0", "ENDSEC"}, {"0", "SECTION"}, {"2", "ENTITIES"},
        {"0", "PDFUNDERLAY"}, {"5", "2A"}, {"100", "AcDbEntity"}, {"8", "0"}, {"100", "AcDbUnderlayReference"},
        {"340", "2B"}, {"10", "1.5"}, {"20", "2.5"}, {"30", "0.0"}, {"41", "2.0"}, {"42", "2.0"}, {"43", "1.0"},
        {"280", "2"}, {"0", "DGNUNDERLAY"}, {"5", "2C"}, {"100", "AcDbEntity"}, {"8", "0"},
        {"100", "AcDbUnderlayReference"}, {"340", "2D"}, {"10", "5.0"}, {"20", "5.0"}, {"30", "0.0"},
        {"41", "2.0"}, {"42", "2.0"}, {"43", "1.0"}, {"280", "2"}, {"0", "ENDSEC"}, {"0", "EOF"}};
    QByteArray text;
    // Code and value go on a line each: {"280", "2"} becomes "280", a line break, "2" and another
    // line break.
    for (const auto& group : groups)
        text += QByteArray(group[0]) + '\n' + group[1] + '\n';
    return text;
}

// Gives -1 for a variable the database does not know. The values compared in the case lie between
// 0 and 2, so a missing variable cannot pass for one of them.
OdInt16 frameVariable(const OdDbDatabasePtr& database, const char* name)
{
    const OdResBufPtr value = database->getSysVar(OdString(name));
    return value.get() ? value->getInt16() : OdInt16(-1);
}
} // namespace KrRibbonInProgramTest

TEST_CASE("fresh program: a selected PDF or DGN underlay shows its tab's frame button on the variable of its kind; "
          "an entry chosen there sets that variable alone" *
          KrProgramOnly("it opens a drawing in the running program, selects its underlays and clicks the ribbon"))
{
    using namespace KrRibbonInProgramTest;
    CKrSystemServices* services = GetKrSystemServices();
    REQUIRE(services);
    CKrHostAppServices* host = services->GetHostAppServices();
    REQUIRE(host);
    CKrDocumentManager& documents = services->GetDocumentManager();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("krframecase.dxf"));
    {
        // The block closes the file, so all bytes are on disk before the program opens it.
        QFile out(path);
        REQUIRE(out.open(QIODevice::WriteOnly));
        out.write(underlayDrawing());
    }
    CKrDocument* opened = documents.OpenDocument(CKrString(path));
    REQUIRE(opened);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // The ribbon shows the active drawing's selection, so the opened drawing has to be the active
    // one.
    REQUIRE(documents.GetActiveDocument() == opened);
    OdDbDatabasePtr database = opened->GetDatabase();
    REQUIRE(database.get());
    // Both header values must have arrived, because the first current entries below are derived
    // from them.
    REQUIRE(frameVariable(database, "PDFFRAME") == 2);
    REQUIRE(frameVariable(database, "DGNFRAME") == 0);
    OdDbObjectId pdf, dgn;
    {
        OdDbObjectPtr model = database->getModelSpaceId().openObject(OdDb::kForRead);
        // The new drawing has one underlay of each kind, so the class alone tells which id is
        // which.
        for (const OdDbObjectId& id : OdDbBlockTableRecord::cast(model.get())->entityIds()) {
            OdDbObjectPtr object = id.openObject(OdDb::kForRead);
            if (OdDbPdfReference::cast(object.get()))
                pdf = id;
            else if (OdDbDgnReference::cast(object.get()))
                dgn = id;
        }
    }
    REQUIRE_FALSE(pdf.isNull());
    REQUIRE_FALSE(dgn.isNull());
    const OdInt32 debugMode2 = host->getDEBUGMODE2();
    host->setDEBUGMODE2(debugMode2 | 0x10000);
    CKrRibbonBar* bar = GetKrRibbonUI() ? GetKrRibbonUI()->GetRibbonBar() : nullptr;
    REQUIRE(bar);
    CKrSelectionSet* pickfirst = opened->GetSelectionSet();
    REQUIRE(pickfirst);

    // shown is the variable's value when the underlay is selected, chosen the value set by the
    // click. Each value is also the entry's place in the menu: PDFFRAME 2 shows the third entry,
    // and choosing the first sets it to 0.
    const struct
    {
        OdDbObjectId* underlay;
        const char* title;
        const char* variable;
        const char* other;
        int shown;
        int chosen;
    } cases[] = {
        {&pdf, "PDF Underlay", "PDFFRAME", "DGNFRAME", 2, 0},
        {&dgn, "DGN Underlay", "DGNFRAME", "PDFFRAME", 0, 1},
    };
    for (const auto& c : cases) {
        CAPTURE(c.title);
        // Emptied first, so that only one underlay is selected and its own tab is the one that
        // shows.
        pickfirst->Clear();
        pickfirst->Append(*c.underlay);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        CHECK(bar->GetCurrentPageTitle() == QLatin1String(c.title));
        QWidget* page = bar->GetCurrentTabIndex() >= 0 ? KrRibbonItemWidget(bar->GetTab(bar->GetCurrentTabIndex()))
                                                       : nullptr;
        REQUIRE(page);
        auto* frames = page->findChild<CKrRibbonFrameModeSplitButtonImpl*>();
        REQUIRE(frames);
        QStringList entries;
        for (QAction* action : frames->GetMenu()->actions())
            entries << action->text();
        CHECK(entries == QStringList({"Hide Frames", "Display and plot frames", "Display but don't plot frames"}));
        // The entry of the variable's value is the current one.
        CHECK(frames->GetCurrentIndex() == c.shown);
        // Read again in each round, not taken from the file: in the second round PDFFRAME is
        // already 0, set by the first round, and it has to stay so.
        const OdInt16 other = frameVariable(database, c.other);
        frames->GetMenu()->actions().at(c.chosen)->trigger();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        CHECK(frameVariable(database, c.variable) == c.chosen);
        // The frame variable of the other kind must keep the value it had just before the click.
        CHECK(frameVariable(database, c.other) == other);
    }
    // The tab is gone before the setting is restored and the drawing with the selected underlays
    // is closed.
    pickfirst->Clear();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    host->setDEBUGMODE2(debugMode2);
    documents.CloseDocument(opened);
}

namespace KrRibbonInProgramTest {
// Typed at the active drawing's command line (each space an Enter), then
// the program's events run until the condition holds (at most a minute).
bool typedUntil(CKrSystemServices* services, CKrDocument* document, const char* text,
                const std::function<bool()>& done)
{
    // The text is only handed over here; its effect comes with later events. The condition should
    // therefore be one that does not hold yet, or the wait ends before the text has been worked
    // off.
    CKrExpressionParserData data;
    data.SetCommandLineText(true);
    services->SendStringToExecute(document, &data, OdResBuf::newRb(kDxfText, OdString(text)));
    return toggleSettle(done);
}
} // namespace KrRibbonInProgramTest

TEST_CASE_FIXTURE(KrRibbonInProgramTest::ProgramCase,
                  "fresh program: a block opened in the block editor shows the Block Editor tab; its Close Block "
                  "Editor button closes the editor and takes the tab away" *
                      KrProgramOnly("it edits a block of the running program's drawing and clicks its ribbon"))
{
    using namespace KrRibbonInProgramTest;
    CKrRibbonBar* bar = GetKrRibbonUI() ? GetKrRibbonUI()->GetRibbonBar() : nullptr;
    REQUIRE(bar);
    bar->SetCurrentTabIndex(0);
    const QString home = bar->GetCurrentPageTitle();
    // The count before the editor opens; with the editor open there has to be exactly one tab
    // more, and afterwards this number again.
    const int pages = bar->GetTabCount();
    // BEDITNAME holds the name of the block being edited and is empty outside the block editor.
    const auto editing = [&] { return !QString(host->getBEDITNAME()).isEmpty(); };

    // Draws a circle of radius 3 at 0,0 and makes it the block KRBEDITCASE with base point 0,0.
    // After "_L", which picks the last object, two spaces follow: the first enters it, the second
    // ends the selection. The block is then opened by its name.
    REQUIRE(typedUntil(services, document, "_CIRCLE 0,0 3 _-MAKEBLOCK KRBEDITCASE 0,0 _L  _-EDITBLOCK KRBEDITCASE ",
                       editing));
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    CHECK(bar->HasEditingContextualTabs());
    CHECK(bar->GetTabCount() == pages + 1);
    CHECK(bar->GetCurrentPageTitle() == QLatin1String("Block Editor"));
    QWidget* page = KrRibbonItemWidget(bar->GetTab(bar->GetCurrentTabIndex()));
    REQUIRE(page);
    QAbstractButton* close = nullptr;
    // The text is matched in part, so that more text around the words does not matter.
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
        if (button->text().contains(QLatin1String("Close Block Editor")))
            close = button;
    REQUIRE(close);

    // Clicked as a user clicks it: the editor closes, the tab goes and the
    // page shown before comes back.
    QTest::mouseClick(close, Qt::LeftButton);
    QElapsedTimer clock;
    clock.start();
    // Waits for both the editor and the tab, as the two may go in different turns of the event
    // loop.
    while ((editing() || bar->HasEditingContextualTabs()) && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    CHECK_FALSE(editing());
    CHECK_FALSE(bar->HasEditingContextualTabs());
    CHECK(bar->GetTabCount() == pages);
    CHECK(bar->GetCurrentPageTitle() == home);
}

namespace KrRibbonInProgramTest {
// A partial customization file whose row holds a command button and a
// colour control that "~" disables, and a command button it does not.
const char kMarkedGroup[] =
    "<?xml version='1.0' encoding='UTF-8'?><ui><group name='KRMARKCASE' id='GKRMARKCASE'><ribbon>"
    "<ribbonpanel UID='KRM_PANEL' name='Marked'><ribbonrow UID='KRM_ROW'>"
    "<ribboncommandbutton UID='KRM_SAVE' text='~SaveB' buttonstyle='SmallWithText' definition_ref='ID_ZOOM_EXTENTS'/>"
    "<ribboncontrol UID='KRM_COLOUR' id='KrObjectColorCombo' text='~Colour X'/>"
    "<ribbondatabounddropdown UID='KRM_DROP' text='~DropB' id='KrMarkCaseDrop' buttontype='SmallWithText'/>"
    "<ribboncommandbutton UID='KRM_PLAIN' text='PlainB' buttonstyle='SmallWithText' definition_ref='ID_ZOOM_EXTENTS'/>"
    "</ribbonrow></ribbonpanel><ribbontab UID='KRM_TAB' name='MarkCase' text='Mark case'>"
    "<ribbonpanelref refId='KRM_PANEL'/></ribbontab></ribbon></group></ui>";

// The page of the tab whose id ends so, made current (null when the
// ribbon has none).
QWidget* showPage(CKrRibbonBar* bar, const QString& id)
{
    // Looking the page up also makes it current, so callers can use this as a condition while
    // waiting and have the page in front when it succeeds.
    for (int i = 0; i < bar->GetTabCount(); ++i)
        if (QString(bar->GetTab(i)->GetId()).endsWith(id)) {
            bar->SetCurrentTabIndex(i);
            return KrRibbonItemWidget(bar->GetTab(i));
        }
    return nullptr;
}

QAbstractButton* pageButton(QWidget* page, const char* text)
{
    // The text has to match exactly. A button defined as "~SaveB" is found as "SaveB" only if the
    // mark has been taken off its text.
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
        if (button->text() == QLatin1String(text))
            return button;
    return nullptr;
}

bool modelHasEntities(const OdDbDatabasePtr& database, int count)
{
    // Opens model space anew at each call, so it can serve as the condition of a wait while a
    // command adds entities.
    OdDbObjectPtr model = database->getModelSpaceId().openObject();
    return int(OdDbBlockTableRecord::cast(model.get())->entityCount()) >= count;
}
} // namespace KrRibbonInProgramTest

TEST_CASE_FIXTURE(KrRibbonInProgramTest::ProgramCase,
                  "fresh program: a ribbon control, a data-bound drop-down and a command button whose texts begin with \"~\" show disabled "
                  "and stay so after a command has run and an object is selected; the colour list does not open" *
                      KrProgramOnly("it loads a customization group into the running program and runs a command there"))
{
    using namespace KrRibbonInProgramTest;
    const QString file = groupFile(QStringLiteral("krmarkcase.xml"), kMarkedGroup);
    // Loaded as a user loads it: its tab joins the current workspace.
    const bool dialogs = host->getFILEDIA();
    host->setFILEDIA(false);
    services->ExecuteExpression(CKrString(QStringLiteral("CUILOAD \"%1\"").arg(file)));
    host->setFILEDIA(dialogs);
    const OdInt32 debugMode2 = host->getDEBUGMODE2();
    host->setDEBUGMODE2(debugMode2 | 0x10000);
    CKrRibbonBar* bar = GetKrRibbonUI() ? GetKrRibbonUI()->GetRibbonBar() : nullptr;
    REQUIRE(bar);
    QElapsedTimer waited;
    waited.start();
    // Goes on as soon as the tab exists. If it does not appear within a minute, the page required
    // in the first call of states reports it.
    while (!showPage(bar, QStringLiteral("KRM_TAB")) && waited.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);

    // The same checks at three moments. The page is looked up again each time, because another tab
    // may be in front by then, and the items are taken from that page and not kept.
    const auto states = [&](const std::string& when) {
        INFO(when);
        QWidget* page = showPage(bar, QStringLiteral("KRM_TAB"));
        REQUIRE(page);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        // The row's one list: the colour control.
        const QList<QComboBox*> lists = page->findChildren<QComboBox*>();
        // Makes sure that the list tested below is the colour control: the data-bound drop-down is
        // a button and not a combo box.
        REQUIRE(lists.size() == 1);
        QComboBox* colour = lists.front();
        QAbstractButton* save = pageButton(page, "SaveB");
        QAbstractButton* plain = pageButton(page, "PlainB");
        QAbstractButton* drop = pageButton(page, "DropB");
        REQUIRE(save);
        REQUIRE(plain);
        REQUIRE(drop);
        CHECK_FALSE(colour->isEnabled());
        CHECK_FALSE(save->isEnabled());
        CHECK_FALSE(drop->isEnabled());
        // This button has the same command as the disabled SaveB, so the difference between them
        // can only come from the mark in the text.
        CHECK(plain->isEnabled());
        // Clicked as a user clicks it: the list stays closed.
        QTest::mouseClick(colour, Qt::LeftButton);
        QApplication::processEvents();
        CHECK_FALSE(colour->view()->isVisible());
        // Closes the list in case it did open, so that a failed check does not disturb the later
        // steps.
        colour->hidePopup();
    };
    states("as loaded");

    // A line drawn at the command line: the command's start and end.
    OdDbDatabasePtr database = document->GetDatabase();
    REQUIRE(database.get());
    int before = 0;
    {
        OdDbObjectPtr model = database->getModelSpaceId().openObject();
        // The drawing may already hold entities, so the wait below asks for one more than there
        // are now.
        before = int(OdDbBlockTableRecord::cast(model.get())->entityCount());
    }
    // The space after 10,0 enters the point and the second one ends the command. The condition
    // also asks for CMDACTIVE 0, because the line can already be in the drawing while LINE still
    // prompts for the next point.
    REQUIRE(typedUntil(services, document, "_LINE 0,0 10,0  ", [&] {
        return modelHasEntities(database, before + 1) && KrReadVariableNumber("CMDACTIVE") == 0;
    }));
    states("after LINE");

    // The line selected: its tab comes and goes; the marked items stay
    // disabled.
    CKrSelectionSet* pickfirst = document->GetSelectionSet();
    REQUIRE(pickfirst);
    {
        OdDbObjectPtr model = database->getModelSpaceId().openObject();
        const OdArray<OdDbObjectId> ids = OdDbBlockTableRecord::cast(model.get())->entityIds();
        REQUIRE(ids.length() > 0);
        // Entities are listed in the order they were added, so the last one is the line just
        // drawn.
        pickfirst->Append(ids[ids.length() - 1]);
    }
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // Selecting the line may bring another page to the front; the lookup in states makes the
    // marked page current again.
    states("with the line selected");

    // The selection's tab has to go while the setting is still on; after that the setting and the
    // group are put back.
    pickfirst->Clear();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    host->setDEBUGMODE2(debugMode2);
    CHECK(ui->RemoveGroup(CKrString("KRMARKCASE")));
}

TEST_CASE_FIXTURE(KrRibbonInProgramTest::ProgramCase,
                  "fresh program: a selected hatch shows the Hatch tab and the hatch controls act on it; Escape "
                  "lets it go; a hatch selected while HATCH prompts keeps its tab when HATCH ends" *
                      KrProgramOnly("it selects a hatch in the running program's drawing and runs HATCH there"))
{
    using namespace KrRibbonInProgramTest;
    const OdInt32 debugMode2 = host->getDEBUGMODE2();
    host->setDEBUGMODE2(debugMode2 | 0x10000);
    CKrRibbonBar* bar = GetKrRibbonUI() ? GetKrRibbonUI()->GetRibbonBar() : nullptr;
    REQUIRE(bar);
    bar->SetCurrentTabIndex(0);
    const QString before = bar->GetCurrentPageTitle();
    // One settings object serves the whole program, so it shows here what the ribbon's hatch
    // controls act on.
    HatchCommandSettings* settings = HatchCommandSettings::getHCS();

    OdDbDatabasePtr database = document->GetDatabase();
    REQUIRE(database.get());
    OdDbObjectId hatch;
    {
        OdDbObjectPtr model = database->getModelSpaceId().openObject(OdDb::kForWrite);
        // A hatch without pattern or boundary is enough, since the case only selects it and types
        // no values.
        hatch = OdDbBlockTableRecord::cast(model.get())->appendEntity(OdRxObjectImpl<OdDbHatch>::createObject().get());
    }
    // The size is tested before the first element is read, so an empty list gives false.
    const auto editsTheHatch = [&] {
        return settings->IsEditMode() && settings->m_editedHatches.size() == 1 && settings->m_editedHatches[0] == hatch;
    };

    // Selected as a click selects it: the Hatch tab, and the hatch controls
    // act on that hatch.
    CKrSelectionSet* pickfirst = document->GetSelectionSet();
    REQUIRE(pickfirst);
    pickfirst->Append(hatch);
    // Waits at most ten seconds and reports nothing: the checks after each call do that. The five
    // extra turns let a late change show, such as a tab that appears and goes again.
    const auto settle = [](const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    };
    // Edit mode and the tab need not change in the same turn, so the wait asks for both.
    settle([&] { return editsTheHatch() && bar->HasSelectionContextualTabs(); });
    INFO("page: " << bar->GetCurrentPageTitle().toStdString() << ", selected: " << pickfirst->GetCount());
    CHECK(bar->HasSelectionContextualTabs());
    CHECK(bar->GetCurrentPageTitle() == QLatin1String("Hatch"));
    CHECK(editsTheHatch());

    // Escape in the drawing view: the tab goes and the hatch controls act
    // on a new hatch's settings again.
    QWidget* view = document->GetViewWidget();
    REQUIRE(view);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &escape);
    settle([&] { return !settings->IsEditMode() && !bar->HasSelectionContextualTabs(); });
    CHECK(pickfirst->GetCount() == 0);
    CHECK_FALSE(bar->HasSelectionContextualTabs());
    CHECK(bar->GetCurrentPageTitle() == before);
    CHECK_FALSE(settings->IsEditMode());

    // HATCH typed; at its prompt LISP selects the hatch (its tab replaces
    // the creation tab); Enter ends HATCH, and the hatch's tab stays.
    REQUIRE(typedUntil(services, document, "_HATCH (sssetfirst nil (ssget \"X\" (list (cons 0 \"HATCH\"))))  ",
                       [&] { return editsTheHatch() && KrReadVariableNumber("CMDACTIVE") == 0; }));
    // The command has ended by now. These turns give the ribbon the chance to react to that, so a
    // tab wrongly taken away at the end of HATCH would be missed by the checks below.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    CHECK(bar->HasSelectionContextualTabs());
    CHECK(bar->GetCurrentPageTitle() == QLatin1String("Hatch"));
    CHECK(editsTheHatch());

    // Emptied before the hatch is erased, so that the controls no longer edit it.
    pickfirst->Clear();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    CHECK_FALSE(settings->IsEditMode());
    {
        OdDbObjectPtr object = hatch.openObject(OdDb::kForWrite);
        object->erase();
    }
    host->setDEBUGMODE2(debugMode2);
}

namespace KrRibbonInProgramTest {
// A partial customization file with two menus, the second disabled by "~".
const char kMenuGroup[] =
    "<?xml version='1.0' encoding='UTF-8'?><ui><group name='KRMENUCASE' id='GKRMENUCASE'><menus>"
    "<menu UID='KRMN_A' name='AlphaCase' definition_ref=''><menu UID='KRMN_L' name='Line' "
    "definition_ref='KRMN_LINE'/></menu><menu UID='KRMN_G' name='~GreyedCase' definition_ref=''>"
    "<menu UID='KRMN_C' name='Circle' definition_ref='KRMN_LINE'/></menu></menus><definitions>"
    "<definition id='KRMN_LINE' name='Case Line' command='^C^C_LINE'/></definitions></group></ui>";
} // namespace KrRibbonInProgramTest

TEST_CASE("fresh program: the menus of a group loaded with CUILOAD show once each in the application menu "
                  "after MENUBAR 1 and MENUBAR 0, a menu whose name begins with \"~\" disabled and without the mark" *
                      KrProgramOnly("it types CUILOAD and MENUBAR in the running program and opens its "
                                    "application menu"))
{
    using namespace KrRibbonInProgramTest;
    CKrSystemServices* services = GetKrSystemServices();
    REQUIRE(services);
    CKrHostAppServices* host = services->GetHostAppServices();
    REQUIRE(host);
    CKrUI* ui = services->GetUI();
    REQUIRE(ui);
    CKrDocumentManager& documents = services->GetDocumentManager();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("krmenucase.dxf"));
    {
        OdDbDatabasePtr drawing = host->createDatabase();
        drawing->writeFile(OdString(path), OdDb::kDxf, OdDb::kDHL_1032);
    }
    CKrDocument* document = documents.OpenDocument(CKrString(path));
    REQUIRE(document);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    CKrRibbonBar* bar = GetKrRibbonUI() ? GetKrRibbonUI()->GetRibbonBar() : nullptr;
    REQUIRE(bar);
    const QString file = folder.filePath(QStringLiteral("krmenucase.xml"));
    {
        QFile out(file);
        REQUIRE(out.open(QIODevice::WriteOnly));
        out.write(kMenuGroup);
    }
    // Both variables are changed by the typed commands below, so their values are kept to be put
    // back at the end.
    const bool filedia = host->getFILEDIA();
    const OdInt16 menubar = host->getMENUBAR();
    const auto loaded = [&] { return ui->GetGroup(CKrString(QStringLiteral("KRMENUCASE"))) != nullptr; };
    // FILEDIA 0 comes first so that CUILOAD reads the name from the line. The quotes keep a path
    // with spaces together, and the last space enters it. The string built here lives until
    // typedUntil has returned.
    REQUIRE(typedUntil(services, document, ("_FILEDIA 0 _CUILOAD \"" + file.toStdString() + "\" ").c_str(), loaded));
    // Each change is waited for before the next is typed, so the menu bar really is on before it
    // is turned off again.
    REQUIRE(typedUntil(services, document, "_MENUBAR 1 ", [&] { return host->getMENUBAR() == 1; }));
    REQUIRE(typedUntil(services, document, "_MENUBAR 0 ", [&] { return host->getMENUBAR() == 0; }));
    auto* button = qobject_cast<QToolButton*>(bar->GetSystemButton());
    REQUIRE(button);
    // The second round reads the menu after the bar has been shown and hidden once more.
    for (int round = 0; round < 2; ++round) {
        CAPTURE(round);
        // Opened as a user opens it (the application button, clicked), read
        // while it shows, and closed.
        QStringList titles;
        // Starts as true, so a greyed menu that is not found fails the check as well.
        bool greyedEnabled = true;
        bool shown = false;
        int ticks = 0;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Whatever popup is open is taken, if it is a menu. With none, or with one of another
            // kind, the pointer is null and the watch goes on.
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!popup) {
                // 1000 turns of 10 ms are about ten seconds; then the watch ends and shown is
                // still false.
                if (++ticks > 1000)
                    watch.stop();
                return;
            }
            watch.stop();
            shown = true;
            // Only visible actions with a submenu are menus here; single commands and separators
            // are passed over.
            for (QAction* action : popup->actions())
                if (action->menu() && action->isVisible()) {
                    titles << action->text();
                    if (action->text() == QLatin1String("GreyedCase"))
                        greyedEnabled = action->isEnabled() && action->menu()->isEnabled();
                }
            // Lets the click below return, as the open menu has an event loop of its own.
            popup->close();
        });
        watch.start();
        QTest::mouseClick(button, Qt::LeftButton);
        while (watch.isActive())
            QApplication::processEvents();
        REQUIRE(shown);
        INFO("menus of the application menu: " << titles.join(QLatin1String(", ")).toStdString());
        // Counted and not just looked for, because a second copy of the menu is what this case is
        // to find.
        CHECK(titles.count(QStringLiteral("AlphaCase")) == 1);
        CHECK(titles.count(QStringLiteral("GreyedCase")) == 1);
        CHECK_FALSE(titles.contains(QStringLiteral("~GreyedCase")));
        CHECK_FALSE(greyedEnabled);
        // Once more: the bar shown and hidden again brings no second copy.
        if (round == 0) {
            REQUIRE(typedUntil(services, document, "_MENUBAR 1 ", [&] { return host->getMENUBAR() == 1; }));
            REQUIRE(typedUntil(services, document, "_MENUBAR 0 ", [&] { return host->getMENUBAR() == 0; }));
        }
    }
    // The result is not looked at: the variables and the drawing are put back whether or not the
    // group went in time.
    typedUntil(services, document, "_CUIUNLOAD KRMENUCASE ", [&] { return !loaded(); });
    host->setFILEDIA(filedia);
    host->setMENUBAR(menubar);
    // Closed before the temporary folder is deleted at the end of the function.
    documents.CloseDocument(document);
}
