// The main window's own commands: the entries of its context menu send
// their command lists to the active document, and the style switch changes
// COLORTHEME for the next start.
#include "KrHostAppServicesImpl.h"
#include "KrKernelFeatures.h"
#include "KrResources.h"
#include "KrMainWindowImpl.h"
#include "KrServices.h"
#include "KrDocumentManagerStub.h"
#include "KrCommandLine.h"
#include "KrCommandWindow.h"
#include "KrDocumentStub.h"
#include "KrMainWindowLayout.h"
#include "KrProfileStubs.h"
#include "KrSystemServicesStub.h"
#include "KrTestSupport.h"
#include "KrToolBarsImpl.h"
#include "KrUIModel.h"
#include "KrUIStub.h"
#include "OdSysVarDict.h"
#include <QAction>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <doctest/doctest.h>

namespace {
// These cases replace the system services, which the running program's own
// window and documents use.
const KrRunnerOnly kCommandsTestRunnerOnly{
    "it replaces the system services, which the running program's own window and documents use"};

// Keeps COLORTHEME in a member that the getter and the setter share, so a test sets the starting
// value and reads back what the style switch stored.
class CommandsTestHost : public CKrHostAppServicesImpl
{
public:
    OdInt16 getCOLORTHEME() const override { return colorTheme; }
    void setCOLORTHEME(OdHostVarParam<OdInt16> value) override { colorTheme = value; }
    OdString product() override { return OdString("Test Product"); }
    OdInt16 colorTheme = 1;
};

// Records each command list sent, as "type:value" items joined by blanks.
class CommandsTestServices : public CKrSystemServicesStub
{
public:
    CKrHostAppServices* GetHostAppServices() const override { return &host; }
    // Walks the chain by its next links and writes down each type code. Only strings and long
    // integers also get their value; other items show the bare code, as 5000 does in
    // "5005:_TOOLBARS 5000". The answer is a null pointer.
    OdResBufPtr SendStringToActiveDocument(const CKrExpressionParserData*, const OdResBufPtr& chain) override
    {
        QStringList items;
        for (OdResBufPtr item = chain; item; item = item->next()) {
            QString text = QString::number(item->restype());
            if (item->restype() == kRtString)
                text += QLatin1Char(':') + QString(item->getString());
            else if (item->restype() == kRtLong)
                text += QLatin1Char(':') + QString::number(item->getInt32());
            items << text;
        }
        // One entry for each call, so a test can compare the number and the order of the command
        // lists as well as their content.
        sent << items.join(QLatin1Char(' '));
        return {};
    }
    CKrDocumentManager& GetDocumentManager() override { return documents; }
    void* InvokeHostCallback() override { return hostCallbackAnswer; }
    void* hostCallbackAnswer = nullptr;
    // Null until a test sets the frame, so the window under test is not reported as the main frame
    // by default.
    CKrMainFrame* GetMainFrame() const override { return frame; }
    CKrProfileManager& GetProfileManager() override { return profiles; }
    CKrMainFrame* frame = nullptr;
    CKrProfileManagerStub profiles;
    CKrUI* GetUI() override { return &ui; }
    // Mutable because the const GetHostAppServices hands out a non-const pointer to it.
    mutable CommandsTestHost host;
    QStringList sent;
    CKrDocumentManagerStub documents;
    // The customization groups by key.
    struct UI : CKrUIStub
    {
        // Holds plain pointers and owns nothing: the tests keep the groups in unique_ptr. The map
        // order, by key, is the order in which GetGroups visits them.
        std::map<CKrString, CKrUIGroup*> groups;
        CKrMainWindowLayoutImpl layout{1};
        CKrMainWindowLayout& GetMainWindowLayout(int) override { return layout; }
        int uids = 0;
        CKrString CreateUID() override { return CKrString(QStringLiteral("U%1").arg(++uids)); }
        CKrUIIterator<CKrUIGroup>* GetGroups() override
        {
            return new CKrUIIteratorImpl<CKrUIGroup, std::map<CKrString, CKrUIGroup*>>(&groups);
        }
    } ui;
};

// Swaps in the stub services and a LOCKUI variable for one test case, and puts the former ones
// back at its end. Declare it before the window, so the window is both built and destroyed while
// the stubs are in place.
struct CommandsTestWorld
{
    CommandsTestServices services;
    // Read before the constructor body runs, so it still holds the services to restore.
    CKrSystemServices* previousServices = GetKrSystemServices();
    OdString variable{"LOCKUI"};
    OdSysVarInfoPtr previousVariable = odSysVarDictionary()->getInfo(variable);
    // Value 1 locks the docking toolbars and value 4 the floating ones, so 5 means that both are
    // locked.
    qint32 lockUI = 5;

    CommandsTestWorld()
    {
        SetKrSystemServices(&services);
        // The lambdas refer to this object's lockUI, so the destructor has to replace or remove
        // the entry before the member is gone.
        odSysVarDictionary()->putInfo(
            variable, OdSysVarInfo::createObject(
                          variable, [this](OdDbDatabase*) { return OdResBuf::newRb(kRtLong, lockUI); },
                          [this](OdDbDatabase*, const OdResBuf* v) { lockUI = v->getInt32(); }));
    }
    ~CommandsTestWorld()
    {
        if (previousVariable)
            odSysVarDictionary()->putInfo(variable, previousVariable);
        else
            odSysVarDictionary()->remove(variable);
        SetKrSystemServices(previousServices);
    }
};
} // namespace

TEST_CASE("main window commands: toolbars, customize and the two toolbar locks" * kCommandsTestRunnerOnly)
{
    CommandsTestWorld world;
    CKrMainWindowImpl window;
    // Real actions are needed here: the lock slots send a command only when a triggered action
    // called them.
    QAction docking;
    QAction floating;
    QObject::connect(&docking, &QAction::triggered, &window, &CKrMainWindowImpl::OnLockDockingToolbar);
    QObject::connect(&floating, &QAction::triggered, &window, &CKrMainWindowImpl::OnLockFloatingToolbar);

    // Called directly, without a menu action behind them, the locks send
    // nothing.
    window.OnLockDockingToolbar();
    window.OnLockFloatingToolbar();
    CHECK(world.services.sent.isEmpty());

    docking.trigger();
    floating.trigger();
    window.OnToolBars();
    window.OnCustomize();
    // Each lock flips its own bit of 5: docking gives 5 ^ 1 = 4, floating gives 5 ^ 4 = 1. The
    // second is not 0, because the stub only records the first command and LOCKUI stays at 5.
    CHECK(world.services.sent == QStringList({
                                     QStringLiteral("5005:'_LOCKUI 5010:4 5000"),
                                     QStringLiteral("5005:'_LOCKUI 5010:1 5000"),
                                     QStringLiteral("5005:_TOOLBARS 5000"),
                                     QStringLiteral("-5002 -5002 5005:_CUSTOMIZE 5000"),
                                 }));
}

TEST_CASE("main window commands: the style switch takes effect at the next start" * kCommandsTestRunnerOnly)
{
    CommandsTestWorld world;
    CKrMainWindowImpl window;
    struct Case
    {
        OdInt16 before;
        OdInt16 after;
    };
    // The switch leads from 1 to 0 and from any other value tried here to 1, so 2 goes to 1 as 0
    // does.
    for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{0, 1}}) {
        CAPTURE(c.before);
        world.services.host.colorTheme = c.before;
        QString title;
        QString text;
        bool closeOnly = false;
        // Queued before the call, because the message box blocks in an event loop of its own. The
        // timer fires inside that loop, reads the box while it still exists and then closes it;
        // without the click the call below would not return.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            REQUIRE(box);
            title = box->windowTitle();
            text = box->text();
            closeOnly = box->buttons().size() == 1 && box->button(QMessageBox::Close);
            box->button(QMessageBox::Close)->click();
        });
        window.OnSwitchUserInterfaceStyle();
        CHECK(world.services.host.colorTheme == c.after);
        CHECK(title == QStringLiteral("Test Product"));
        CHECK(text == QStringLiteral("The user interface style will be updated after the program is restarted."));
        CHECK(closeOnly);
    }
}

namespace {
// The texts of a menu's entries, submenus by their titles, separators as "-".
QStringList commandsMenuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Skips an entry that has the title but no submenu, and returns null when nothing matches, so
// callers check the result before using it.
QMenu* commandsSubmenu(const QMenu* menu, const QString& title)
{
    for (const QAction* action : menu->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}
} // namespace

TEST_CASE("main window context menu: docks, toolbar groups, locks and the dialogs" * kCommandsTestRunnerOnly)
{
    CommandsTestWorld world;
    CKrMainWindowImpl window;
    QWidget* docks[3] = {};
    // Out of order and in mixed case, so that the sorting of the menu entries shows.
    const char* titles[] = {"b", "a", "C"};
    for (int i = 0; i < 3; ++i)
        docks[i] = window.CreateDockWidget(new QWidget, Qt::LeftDockWidgetArea, Qt::AllDockWidgetAreas,
                                           CKrString(titles[i]), CKrString(QStringLiteral("dock%1").arg(i)), -1, -1, -1,
                                           -1, -1, -1, true, false, false, CKrString(), CKrString());
    REQUIRE((docks[0] && docks[1] && docks[2]));
    // Set before the menu is built: the entry of dock "a" is then expected to be disabled, while
    // that of "b" stays enabled.
    docks[1]->setProperty("EnabledCloseButton", false);

    // No drawing open: no menu.
    CHECK(window.createPopupMenu() == nullptr);
    world.services.documents.document = std::make_shared<CKrDocumentStub>();

    // Two groups: one with only obsolete toolbars, one with two toolbars of
    // one name.
    std::unique_ptr<CKrUIGroup> obsolete(NewKrUIGroup(CKrString("Old"), CKrString()));
    std::unique_ptr<CKrUIGroup> main(NewKrUIGroup(CKrString("Main"), CKrString()));
    // Adds a toolbar item to the group, hides its toolbar through the window's registry and
    // returns the toolbar found for it, so a test can compare toggle actions by identity.
    const auto addToolBar = [&window](CKrUIGroup* group, const char* uid, const char* name, bool isObsolete) {
        CKrUIToolbarItem* item = NewKrUIToolbarItem(CKrUIToolbarItem::kButton, CKrString(uid));
        item->SetName(CKrString(name));
        item->SetObsolete(isObsolete);
        group->GetToolbars()->Add(item);
        static_cast<CKrToolBarsImpl*>(window.GetToolBars())->SetToolBarVisible(item, false);
        return static_cast<CKrToolBarsImpl*>(window.GetToolBars())->FindByItem(item);
    };
    addToolBar(obsolete.get(), "TB_OLD", "Old", true);
    addToolBar(main.get(), "TB_1", "Draw", false);
    CKrToolBarImpl* later = addToolBar(main.get(), "TB_2", "Draw", false);
    addToolBar(main.get(), "TB_3", "Blocks", false);
    world.services.ui.groups = {{CKrString("1"), obsolete.get()}, {CKrString("2"), main.get()}};

    struct Case
    {
        qint32 lockUI;
        bool floatingChecked;
        bool dockingChecked;
    };
    // 5 has both lock bits set; 4 has lost the docking bit, so only the floating entry stays
    // checked.
    for (const Case& c : {Case{5, true, true}, Case{4, true, false}}) {
        CAPTURE(c.lockUI);
        world.lockUI = c.lockUI;
        // Built anew for each row, so that the check marks follow the current LOCKUI. The window
        // is the menu's parent, but the unique_ptr deletes the menu first, and Qt then takes it
        // off the parent's child list.
        std::unique_ptr<QMenu> menu(window.createPopupMenu());
        REQUIRE(menu);
        CHECK(menu->parent() == &window);
        QStringList texts = commandsMenuTexts(menu.get());
        QStringList ours;
        for (const QString& text : texts)
            if (text == QLatin1String("a") || text == QLatin1String("b") || text == QLatin1String("C"))
                ours << text;
        // Upper case sorts before lower case, so "C" comes ahead of "a" and "b".
        CHECK(ours == QStringList({"C", "a", "b"}));
        for (QAction* action : menu->actions())
            if (action->text() == QLatin1String("a"))
                CHECK_FALSE(action->isEnabled());
            else if (action->text() == QLatin1String("b"))
                CHECK(action->isEnabled());
        // A group with only obsolete toolbars gets no submenu at all.
        CHECK_FALSE(texts.contains(QStringLiteral("Old")));
        QMenu* group = commandsSubmenu(menu.get(), QStringLiteral("Main"));
        REQUIRE(group);
        const QList<QAction*> toggles = group->actions();
        // Three toolbars give two entries: the two named "Draw" share one, and the toolbar added
        // later supplies its action. The entries are sorted by name, so "Blocks" comes first
        // although it was added last.
        REQUIRE(toggles.size() == 2);
        CHECK(toggles[0]->text() == QStringLiteral("Blocks"));
        CHECK(toggles[1] == later->GetToggleAction());
        QMenu* locks = commandsSubmenu(menu.get(), QStringLiteral("Lock Location"));
        REQUIRE(locks);
        REQUIRE(locks->actions().size() == 2);
        CHECK(locks->actions()[0]->text() == QStringLiteral("Floating Toolbars"));
        CHECK(locks->actions()[0]->isChecked() == c.floatingChecked);
        CHECK(locks->actions()[1]->text() == QStringLiteral("Docking Toolbars"));
        CHECK(locks->actions()[1]->isChecked() == c.dockingChecked);
        // No customization dialog is part of the program: no entry for it.
        CHECK(texts.mid(texts.size() - 4) == QStringList({"Lock Location", "Toolbars...", "-", "Switch UI Style"}));

        // The lock entries send the flipped LOCKUI.
        world.services.sent.clear();
        // Entry 1 is the docking lock, which flips bit 1: 5 is sent as 4, and 4 as 5.
        locks->actions()[1]->trigger();
        CHECK(world.services.sent ==
              QStringList({QStringLiteral("5005:'_LOCKUI 5010:%1 5000").arg(c.lockUI ^ 1)}));
    }
}

namespace {
// An edition with or without the macro host.
struct MacroEdition : CKrResourcesImpl, CKrResourcesFeatures
{
    // Makes itself the current resources for as long as it lives; the destructor puts the previous
    // ones back.
    MacroEdition() : CKrResourcesImpl(CKrString(), false) { SetKrResources(this); }
    ~MacroEdition() override { SetKrResources(previous); }
    CKrString moduleFilename() const override { return CKrString(); }
    bool apiVsta() const override { return vsta; }
    bool featureElectrical() const override { return false; }
    bool featureAcis() const override { return false; }
    bool vsta = false;
    CKrResources* previous = GetKrResources();
};
} // namespace

TEST_CASE("main window context menu: the macro toolbar shows where the edition has the macro host and the host "
          "callback answers" * kCommandsTestRunnerOnly)
{
    CommandsTestWorld world;
    // Comes before the window, so the window lives entirely under this edition.
    MacroEdition edition;
    CKrMainWindowImpl window;
    world.services.documents.document = std::make_shared<CKrDocumentStub>();
    std::unique_ptr<CKrUIGroup> main(NewKrUIGroup(CKrString("Main"), CKrString()));
    // The second toolbar is an ordinary one. It keeps the "Main" submenu in place in the rows
    // where the macro toolbar is left out.
    for (const char* uid : {"ID_TbVSTA", "TB_DRAW"}) {
        CKrUIToolbarItem* item = NewKrUIToolbarItem(CKrUIToolbarItem::kButton, CKrString(uid));
        item->SetName(CKrString(uid));
        main->GetToolbars()->Add(item);
        static_cast<CKrToolBarsImpl*>(window.GetToolBars())->SetToolBarVisible(item, false);
    }
    world.services.ui.groups = {{CKrString("1"), main.get()}};
    // Only the address counts: a non-null pointer stands for a callback that answers, and the
    // value is not read here.
    int answer = 0;
    struct Row
    {
        bool vsta, callbackAnswers, shown;
    };
    // All four combinations; the toolbar is expected only when both conditions hold, so neither
    // one is enough alone.
    for (const Row& row : {Row{false, false, false}, Row{false, true, false}, Row{true, false, false},
                           Row{true, true, true}}) {
        CAPTURE(row.vsta);
        CAPTURE(row.callbackAnswers);
        edition.vsta = row.vsta;
        world.services.hostCallbackAnswer = row.callbackAnswers ? &answer : nullptr;
        std::unique_ptr<QMenu> menu(window.createPopupMenu());
        REQUIRE(menu);
        QMenu* group = commandsSubmenu(menu.get(), QStringLiteral("Main"));
        REQUIRE(group);
        CHECK(commandsMenuTexts(group) ==
              (row.shown ? QStringList({"ID_TbVSTA", "TB_DRAW"}) : QStringList({"TB_DRAW"})));
    }
}

TEST_CASE("main window toolbars: a key typed on a toolbar reaches the command line" * kCommandsTestRunnerOnly)
{
    CommandsTestWorld world;
    CKrMainWindowImpl window;
    window.SetUIReady();
    std::unique_ptr<CKrUIToolbarItem> item(NewKrUIToolbarItem(CKrUIToolbarItem::kButton, CKrString("TB_KEYS")));
    auto* registry = static_cast<CKrToolBarsImpl*>(window.GetToolBars());
    registry->SetToolBarVisible(item.get(), true);
    CKrToolBarImpl* toolBar = registry->FindByItem(item.get());
    REQUIRE((toolBar && toolBar->GetWidget()));
    REQUIRE((window.GetCommandWindow() && window.GetCommandWindow()->GetCommandLine()));

    // What the command line receives.
    struct Keys : QObject
    {
        QString typed;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress)
                typed += static_cast<QKeyEvent*>(event)->text();
            return false;
        }
    } keys;
    window.GetCommandWindow()->GetCommandLine()->installEventFilter(&keys);
    // From here on the services report this window as the main frame, in time for the key sent
    // below.
    world.services.frame = &window;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_L, Qt::NoModifier, QStringLiteral("l"));
    QCoreApplication::sendEvent(toolBar->GetWidget(), &press);
    CHECK(keys.typed == QStringLiteral("l"));
    // The item is destroyed before the window, so its toolbar leaves the registry while the item
    // is still alive.
    registry->RemoveToolBar(item.get());
    // The services outlive the window, so the pointer is cleared before the window goes away.
    world.services.frame = nullptr;
}
