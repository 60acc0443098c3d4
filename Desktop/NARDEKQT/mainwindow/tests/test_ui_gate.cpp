// The UI gate: the palette-generation answer fixed at the first question,
// the drawing tabs behind their guards, the app-cast notification, the
// ribbon item dispatch and the first palette of a dock area.
#include "KrAutoUpdate.h"
#include "KrDockWidgetImpl.h"
#include "KrDrawingTabBar.h"
#include "KrMainWindowEventsWorld.h"
#include "KrMainWindowImpl.h"
#include "KrNARDEKQTGateImpl.h"
#include "KrNetworkAccess.h"
#include "KrNotifications.h"
#include "KrOldPaletteWidget.h"
#include "KrUIStub.h"
#include "OdSysVarDict.h"
#include <QApplication>
#include <QMdiArea>
#include <QPushButton>
#include <QTabBar>
#include <utility>
#include <vector>
#include <doctest/doctest.h>

namespace {
// A 32-bit system variable held by the case for its scope.
class GateTestVariable
{
public:
    // The earlier entry is fetched before the new one replaces it. The reading and writing
    // functions registered here hold a pointer to this object, so it must stay where it is, and
    // its entry must leave the dictionary before it dies.
    GateTestVariable(const char* name, qint32 value) : m_name(name), m_value(value)
    {
        m_previous = odSysVarDictionary()->getInfo(m_name);
        odSysVarDictionary()->putInfo(
            m_name, OdSysVarInfo::createObject(
                        m_name, [this](OdDbDatabase*) { return OdResBuf::newRb(kRtLong, m_value); },
                        [this](OdDbDatabase*, const OdResBuf* v) { m_value = v->getInt32(); }));
    }
    ~GateTestVariable()
    {
        // A null previous entry means that the name was not registered before, so it is removed
        // again and not left pointing at a dead object.
        if (m_previous)
            odSysVarDictionary()->putInfo(m_name, m_previous);
        else
            odSysVarDictionary()->remove(m_name);
    }
    // Changes the value behind the dictionary's back: the next read sees it, but no write passes
    // through the dictionary.
    void Set(qint32 value) { m_value = value; }

private:
    OdString m_name;
    qint32 m_value;
    OdSysVarInfoPtr m_previous;
};

// The system services of the event cases, handing out a main window.
struct GateTestServices : KrMainWindowEventsWorld::Services
{
    // Both pointers start as null, so a case can also try the gate without a main window or a UI
    // manager.
    CKrMainFrame* GetMainFrame() const override { return frame; }
    CKrUI* GetUI() override { return ui; }
    CKrMainFrame* frame = nullptr;
    CKrUI* ui = nullptr;
};

// Installs the services for its lifetime. The previous pointer is read by the member initializer,
// which runs before the constructor body replaces it. Cases declare the scope before their window,
// so the window is destroyed while these services are still installed.
struct GateTestScope
{
    GateTestServices services;
    CKrSystemServices* previous = GetKrSystemServices();
    GateTestScope() { SetKrSystemServices(&services); }
    ~GateTestScope() { SetKrSystemServices(previous); }
};

// A drawing tab bar whose tabs carry document numbers.
class GateTestTabBar : public QTabBar, public CKrDrawingTabBar
{
public:
    explicit GateTestTabBar(QWidget* parent) : QTabBar(parent) {}
    QTabBar* GetTabBar() override { return this; }
    int GetDocumentIdAt(int index) const override
    {
        // Any index outside the bar gives -1, so the caller needs no range check of its own.
        return index >= 0 && index < count() ? tabData(index).toInt() : -1;
    }
    int GetTabIndexOf(int id) const override
    {
        // A linear search over the tabs; with duplicate numbers the leftmost tab wins, and an
        // unknown number gives -1.
        for (int index = 0; index < count(); ++index)
            if (tabData(index).toInt() == id)
                return index;
        return -1;
    }
    void UpdateAllTabTexts() override { ++allTextUpdates; }
    void UpdateTabIcon(CKrDocument*) override { ++iconUpdates; }
    bool UpdateTabText(CKrDocument*, const QString& text) override
    {
        texts << text;
        return true;
    }
    // The number is stored as tab data, which QTabBar moves along with the tab. After a move the
    // number is therefore found at the new index.
    void AddTab(const QString& text, int id) { setTabData(addTab(text), id); }
    int allTextUpdates = 0;
    int iconUpdates = 0;
    QStringList texts;
};

// Counts title updates and ignores the other requests, so a case can tell how often the gate
// reached the window.
class GateTestDocumentWindow : public CKrDocumentWindow
{
public:
    void ShowScrollBars(bool) override {}
    void ShowSheetTabs(bool) override {}
    void UpdateTitle() override { ++titleUpdates; }
    int titleUpdates = 0;
};

class GateTestDocument : public KrMainWindowEventsWorld::Document
{
public:
    using Document::Document;
    CKrDocumentWindow* GetDocumentWindow() const override { return &window; }
    // Mutable because the const getter has to hand out a pointer through which the window can be
    // changed.
    mutable GateTestDocumentWindow window;
};

// A ribbon item of any kind.
class GateTestRibbonItem : public CKrUIRibbonItem
{
public:
    // Accepts every number, also ones that stand for no kind, so the dispatch can be tried with
    // values it does not know.
    explicit GateTestRibbonItem(int kind) : m_kind(kind) {}
    const CKrString& GetUID() const override { return m_uid; }
    void SetUID(const CKrString& uid) override { m_uid = uid; }
    bool IsObsolete() const override { return false; }
    void SetObsolete(bool) override {}
    bool IsRuntime() const override { return true; }
    void SetGroup(CKrUIGroup*) override {}
    CKrUIGroup* GetGroup() const override { return nullptr; }
    int GetType() const override { return m_kind; }

private:
    int m_kind;
    CKrString m_uid;
};

// The UI manager's enable calls as "operation:enable".
class GateTestUI : public CKrUIStub
{
public:
    void EnableRibbonTab(CKrUIRibbonTab*, bool enable) override { record("tab", enable); }
    void EnableRibbonPanel(CKrUIRibbonPanel*, bool enable) override { record("panel", enable); }
    void EnableRibbonSplitButton(CKrUIRibbonSplitButton*, bool enable) override { record("split", enable); }
    void EnableRibbonCommandButton(CKrUIRibbonCommandButton*, bool enable) override { record("command", enable); }
    void EnableRibbonControl(CKrUIRibbonControl*, bool enable) override { record("control", enable); }
    void EnableRibbonGalleryControl(CKrUIRibbonGalleryControl*, bool enable) override { record("gallery", enable); }
    void EnableRibbonRowPanel(CKrUIRibbonRowPanel*, bool enable) override { record("rowpanel", enable); }
    void EnableRibbonButton(CKrUIRibbonButton*, bool enable) override { record("button", enable); }
    void EnableRibbonToggleButton(CKrUIRibbonToggleButton*, bool enable) override { record("toggle", enable); }
    void EnableRibbonDataBoundDropDown(CKrUIRibbonDataBoundDropDown*, bool enable) override
    {
        record("dropdown", enable);
    }
    QStringList calls;

private:
    // Notes a call with the enable flag as a digit: enabling a tab is "tab:1" and disabling it
    // "tab:0". The order of the calls is kept.
    void record(const char* operation, bool enable)
    {
        calls << QString::fromLatin1(operation) + (enable ? QLatin1String(":1") : QLatin1String(":0"));
    }
};

// The notification centre for the scope.
struct GateTestNotifications
{
    KrNotifications::CKrNotificationManager manager;
    // Read before the constructor body installs the new manager. On the way out the destructor
    // body restores this pointer first, and the manager member dies after that.
    KrNotifications::CKrNotificationManager* previous = KrNotifications::GetKrNotificationManager();
    GateTestNotifications() { KrNotifications::SetKrNotificationManager(&manager); }
    ~GateTestNotifications() { KrNotifications::SetKrNotificationManager(previous); }
};
} // namespace

TEST_CASE("the palette generation is fixed by DEBUGMODE2 at the gate's first question")
{
    CHECK(GetKrNARDEKQTGate() == &KrNARDEKQTGateInstance());
    // Asking the shared gate fixes its answer for the rest of the process, so the trials below use
    // gate objects of their own.
    CHECK(KrIsNewPaletteGeneration() == KrNARDEKQTGateInstance().IsNewPaletteGeneration());

    // The bit 0x4000000 decides for the old generation. The extra low bit shows that the gate
    // tests that one bit and does not compare the whole value.
    GateTestVariable debugMode("DEBUGMODE2", 0x4000000 | 1);
    CKrNARDEKQTGateImpl firstRun;
    CHECK_FALSE(firstRun.IsNewPaletteGeneration());
    debugMode.Set(0);
    // The bit is now clear, but this gate answered before the change and keeps its answer.
    CHECK_FALSE(firstRun.IsNewPaletteGeneration()); // for the rest of the run
    // A fresh gate stands for the next program run: its first question finds the value 0, and the
    // answer is true.
    CKrNARDEKQTGateImpl nextRun;
    CHECK(nextRun.IsNewPaletteGeneration());
    debugMode.Set(0x4000000);
    // The same rule in the other direction: setting the bit after the first question changes
    // nothing.
    CHECK(nextRun.IsNewPaletteGeneration());
}

TEST_CASE("the drawing tabs are reached only while FILETABSTATE is on" * KrMainWindowEventsWorld::kRunnerOnly)
{
    GateTestScope scope;
    CKrMainWindowImpl window;
    scope.services.frame = &window;
    REQUIRE(window.GetMdiArea());
    // The bar is never handed to the gate; being a child of the MDI area is its one link to the
    // window.
    auto* tabs = new GateTestTabBar(window.GetMdiArea());
    tabs->AddTab(QStringLiteral("a.dwg"), 3);
    tabs->AddTab(QStringLiteral("b.dwg"), 5);
    auto document = std::make_shared<GateTestDocument>(QStringLiteral("a.dwg"));
    // The active document is where the title updates below arrive.
    scope.services.documents.active = document.get();
    CKrNARDEKQTGateImpl& gate = KrNARDEKQTGateInstance();

    // Its scope ends with the case, which puts the earlier FILETABSTATE back.
    GateTestVariable fileTabs("FILETABSTATE", 1);
    CHECK(gate.GetDocumentIdAtTab(1) == 5);
    CHECK(gate.GetTabIndexOfDocument(5) == 1);
    // With two tabs, index 7 is out of range and gives the same -1 as an unknown document.
    CHECK(gate.GetDocumentIdAtTab(7) == -1);
    // Out of range on either side moves nothing.
    for (const auto& move : {std::make_pair(0, 2), std::make_pair(-1, 0), std::make_pair(1, -1)}) {
        CAPTURE(move.first);
        CAPTURE(move.second);
        CHECK_FALSE(gate.MoveDocumentTab(move.first, move.second));
        // The refusal alone would not show that the order was kept, so the first tab is looked at
        // as well.
        CHECK(tabs->tabText(0) == QStringLiteral("a.dwg"));
    }
    CHECK(gate.MoveDocumentTab(1, 0));
    CHECK(tabs->tabText(0) == QStringLiteral("b.dwg"));
    // Document 5 was at index 1 and is now found at 0: its number moved with the tab.
    CHECK(gate.GetDocumentIdAtTab(0) == 5);
    // One call updates the active document's window title and the texts of all tabs.
    gate.UpdateActiveDocumentTitles();
    CHECK(document->window.titleUpdates == 1);
    CHECK(tabs->allTextUpdates == 1);

    fileTabs.Set(0);
    CHECK(gate.GetDocumentIdAtTab(0) == -1);
    CHECK(gate.GetTabIndexOfDocument(5) == -1);
    // The same move succeeded above with valid indexes, so the refusal comes from the variable.
    CHECK_FALSE(gate.MoveDocumentTab(1, 0));
    gate.UpdateActiveDocumentTitles();
    // With the variable off, neither this call nor the next may reach the tab bar, which the
    // unchanged counters below confirm.
    gate.UpdateDocumentTabIcon(document.get());
    gate.UpdateDocumentTabText(document.get(), QStringLiteral("c.dwg"));
    CHECK(document->window.titleUpdates == 2); // the window title still follows
    CHECK(tabs->allTextUpdates == 1);
    CHECK(tabs->iconUpdates == 0);
    CHECK(tabs->texts.isEmpty());
    CHECK(tabs->tabText(0) == QStringLiteral("b.dwg"));
}

TEST_CASE("an update announcement is notified once per id, with its title as plain text")
{
    QString dialogShown;
    // The callback writes into a local of this case by reference, so it must be taken out again
    // before the case ends.
    GetKrAutoUpdateManager()->SetAppCastDialog([&dialogShown](const QString& id) { dialogShown = id; });
    CKrNARDEKQTGateImpl& gate = KrNARDEKQTGateInstance();

    // Without a notification centre nothing happens.
    gate.AddAppCastNotification({{QStringLiteral("id"), QStringLiteral("x")}});

    KrNotifications::IKrNotification* notification = nullptr;
    {
        GateTestNotifications centre;
        {
            QVariantMap info{{QStringLiteral("id"), QStringLiteral("Release-7")},
                             {QStringLiteral("title"), QStringLiteral("<b>7.0</b> is out")}};
            gate.AddAppCastNotification(info);
            // The same id in other letter case: Release-7 and RELEASE-7 count as one, so the
            // second call adds no notification.
            info[QStringLiteral("id")] = QStringLiteral("RELEASE-7");
            gate.AddAppCastNotification(info);
        }
        REQUIRE(centre.manager.GetNotifications().size() == 1);
        notification = centre.manager.GetNotifications().front();
        CHECK(notification->GetCaption() == QStringLiteral("New update"));
        // The markup in the title stays as typed; together with the plain text format it is shown
        // as characters and not as bold type.
        CHECK(notification->GetText() == QStringLiteral("<b>7.0</b> is out"));
        CHECK(notification->GetTextFormat() == Qt::PlainText);
        // The spelling of the first announcement is the one that is kept.
        CHECK(notification->GetUserData(QStringLiteral("id")).toString() == QStringLiteral("Release-7"));
        CHECK(notification->GetActionCaptions() == QStringList{QStringLiteral("See more")});
        // The map that made it is gone; the action still knows its id.
        CHECK(notification->TriggerAction(QStringLiteral("See more")));
        CHECK(dialogShown == QStringLiteral("Release-7"));

        // Without an id: the first is shown, later ones without an id are not.
        gate.AddAppCastNotification({{QStringLiteral("title"), QStringLiteral("a")}});
        gate.AddAppCastNotification({{QStringLiteral("title"), QStringLiteral("b")}});
        // Two in all: Release-7 and "a". A missing id acts as one shared id, so "b" counts as a
        // repeat of "a".
        CHECK(centre.manager.GetNotifications().size() == 2);
    }
    // An empty callback replaces the one that refers to the local string.
    GetKrAutoUpdateManager()->SetAppCastDialog({});
}

TEST_CASE("a ribbon item is enabled or disabled by its kind; rows and separators are left alone" * KrMainWindowEventsWorld::kRunnerOnly)
{
    GateTestScope scope;
    GateTestUI ui;
    scope.services.ui = &ui;
    CKrNARDEKQTGateImpl& gate = KrNARDEKQTGateInstance();
    // Pairs each kind with the operation expected of the UI manager. A null operation means that
    // no call may be made, which covers 2, 8 and 12 as well as 99, a number outside the known
    // kinds.
    const struct
    {
        int kind;
        const char* call;
    } cases[] = {{0, "tab"},    {1, "panel"},     {2, nullptr},  {3, "split"},  {4, "command"},
                 {5, "control"}, {6, "gallery"},  {7, "rowpanel"}, {8, nullptr}, {9, "button"},
                 {10, "toggle"}, {11, "dropdown"}, {12, nullptr}, {99, nullptr}};
    for (const auto& c : cases) {
        CAPTURE(c.kind);
        ui.calls.clear();
        GateTestRibbonItem item(c.kind);
        // The gate's flag says "disable" while the UI manager's says "enable", so true must arrive
        // as ":0" and false as ":1", in this order.
        gate.DisableRibbonItem(&item, true);
        gate.DisableRibbonItem(&item, false);
        if (c.call)
            CHECK(ui.calls == QStringList{QString::fromLatin1(c.call) + QLatin1String(":0"),
                                         QString::fromLatin1(c.call) + QLatin1String(":1")});
        else
            CHECK(ui.calls.isEmpty());
    }
    ui.calls.clear();
    // A null item has no kind to ask for and must end before any call to the UI manager.
    gate.DisableRibbonItem(nullptr, true);
    CHECK(ui.calls.isEmpty());
}

TEST_CASE("a dock area answers for its first docked, visible palette of the new generation" * KrMainWindowEventsWorld::kRunnerOnly)
{
    GateTestScope scope;
    CKrMainWindowImpl window;
    scope.services.frame = &window;
    window.show();
    window.SetUIReady();
    CKrNARDEKQTGateImpl& gate = KrNARDEKQTGateInstance();
    const Qt::DockWidgetArea area = Qt::LeftDockWidgetArea;

    // The first of four candidates, added in an order that puts three unsuitable ones ahead of the
    // right one. This one has auto-hide on but floats, so counting it would wrongly give true.
    auto* floating = new NewCKrDockWidgetWin(&window);
    floating->SetContent(new QWidget);
    window.addDockWidget(area, floating);
    floating->show();
    floating->setFloating(true);
    floating->SetAutohide(true);
    CHECK_FALSE(gate.IsDockAreaAutohidden(area)); // only a floating palette

    // Auto-hide is on here too, but the palette is hidden and must be passed over.
    auto* hidden = new NewCKrDockWidgetWin(&window);
    hidden->SetContent(new QWidget);
    window.addDockWidget(area, hidden);
    hidden->SetAutohide(true);
    hidden->hide();
    // An ordinary dock widget, docked and visible, yet not a palette; the search has to go on past
    // it.
    auto* plain = new QDockWidget(&window);
    window.addDockWidget(area, plain);
    plain->show();
    auto* palette = new NewCKrDockWidgetWin(&window);
    palette->SetContent(new QWidget);
    window.addDockWidget(area, palette);
    palette->show();
    // The one palette that qualifies has auto-hide off. A true answer here would come from the
    // floating or the hidden one.
    CHECK_FALSE(gate.IsDockAreaAutohidden(area));

    gate.SetDockAreaAutohide(area, true);
    CHECK(palette->IsAutohideOn());
    // Switched on, the palette collapses to its strip at once; off, it
    // expands first.
    CHECK(palette->IsCollapsed());
    gate.SetDockAreaAutohide(area, false);
    CHECK_FALSE(palette->IsAutohideOn());
    CHECK_FALSE(palette->IsCollapsed());
    // After switching off, the content must sit in the palette itself again and not in the wrapper
    // that holds it while auto-hidden.
    CHECK_FALSE(palette->IsContentInWrapper());
    gate.SetDockAreaAutohide(area, true);
    CHECK(gate.IsDockAreaAutohidden(area));
    CHECK(gate.IsPaletteAutohidden(palette));
    CHECK_FALSE(gate.IsPaletteAutohidden(plain));
    // Like the switch, this reaches the first suitable palette alone; the hidden one keeps its
    // button enabled, as checked below.
    gate.EnableDockAreaAutohideButton(area, false);
    CHECK_FALSE(palette->IsAutohideButtonEnabled());
    CHECK(hidden->IsAutohideButtonEnabled());
    // An area without any palette answers false.
    CHECK_FALSE(gate.IsDockAreaAutohidden(Qt::RightDockWidgetArea));
}

TEST_CASE("a palette's tab group switches auto-hide with its buttons disabled meanwhile; expanded is asked of "
          "auto-hidden palettes only" * KrMainWindowEventsWorld::kRunnerOnly)
{
    GateTestScope scope;
    CKrMainWindowImpl window;
    scope.services.frame = &window;
    window.show();
    window.SetUIReady();
    CKrNARDEKQTGateImpl& gate = KrNARDEKQTGateInstance();
    const Qt::DockWidgetArea area = Qt::LeftDockWidgetArea;
    auto* first = new NewCKrDockWidgetWin(&window);
    first->SetContent(new QWidget);
    window.addDockWidget(area, first);
    auto* second = new NewCKrDockWidgetWin(&window);
    second->SetContent(new QWidget);
    window.addDockWidget(area, second);
    // Both palettes must already be docked in the window before they can share a tab group.
    window.tabifyDockWidget(first, second);
    first->show();
    second->show();
    // Lets the pending layout and show events of the new tab group run before the gate looks at
    // it.
    QApplication::processEvents();

    // No palette: false, nothing changed.
    QPushButton plain(&window);
    CHECK_FALSE(gate.SwitchPaletteGroupAutohide(&plain, true));
    // A null widget is refused in the same way as one that is not a palette.
    CHECK_FALSE(gate.SwitchPaletteGroupAutohide(nullptr, true));
    CHECK_FALSE(gate.IsPaletteExpanded(&plain));
    CHECK_FALSE(first->IsAutohideOn());

    // Switched on, the whole tab group is auto-hidden; the buttons are
    // enabled again afterwards, also when they were disabled before.
    first->SetAutohideButtonEnabled(false);
    REQUIRE_FALSE(first->IsAutohideButtonEnabled());
    // The call names the first palette alone, and the second follows because it shares the tab
    // group.
    CHECK(gate.SwitchPaletteGroupAutohide(first, true));
    CHECK(first->IsAutohideOn());
    CHECK(second->IsAutohideOn());
    CHECK(first->IsAutohideButtonEnabled());
    CHECK(second->IsAutohideButtonEnabled());

    // Expanded while auto-hidden; not expanded once collapsed.
    first->Expand();
    CHECK(gate.IsPaletteExpanded(first));
    first->Collapse();
    CHECK_FALSE(gate.IsPaletteExpanded(first));
    first->Expand();
    // The switch-off further down has to start from an expanded palette, hence a hard requirement
    // here.
    REQUIRE(gate.IsPaletteExpanded(first));

    // Already auto-hidden: still true, buttons enabled, nothing else moves.
    first->SetAutohideButtonEnabled(false);
    // Asked through the second palette while the button of the first is disabled, so its return to
    // enabled shows that the whole group is handled even when there is nothing to switch.
    CHECK(gate.SwitchPaletteGroupAutohide(second, true));
    CHECK(first->IsAutohideOn());
    CHECK(first->IsAutohideButtonEnabled());

    // Switched off while expanded: the group leaves auto-hide (collapsed
    // first), its content back in the docks.
    CHECK(gate.SwitchPaletteGroupAutohide(first, false));
    CHECK_FALSE(first->IsAutohideOn());
    CHECK_FALSE(second->IsAutohideOn());
    CHECK_FALSE(first->IsContentInWrapper());
    // The palette is open in its dock now, but without auto-hide the question about being expanded
    // is answered with false.
    CHECK_FALSE(gate.IsPaletteExpanded(first));
    CHECK(first->IsAutohideButtonEnabled());
}

TEST_CASE("the gate hands out the Qt network manager that the application's manager holds")
{
    // Hands out whatever pointer is stored in it, so the case can check that the gate passes it on
    // unchanged.
    struct Access : CKrQtNetworkAccess
    {
        QNetworkAccessManager* GetQtNetworkAccessManager() const override { return manager; }
        QNetworkAccessManager* manager = nullptr;
    } access;
    QObject held;
    // Only compared, never used.
    access.manager = reinterpret_cast<QNetworkAccessManager*>(&held);
    CKrNARDEKQTGateImpl& gate = KrNARDEKQTGateInstance();
    CHECK(gate.GetQtNetworkAccessManager(&access) == access.manager);
    // Without an access object there is nothing to ask, and the gate answers null.
    CHECK(gate.GetQtNetworkAccessManager(nullptr) == nullptr);
}

namespace {
// A UI manager that counts the layout resets it is asked for.
struct GateTestLayoutUI : CKrUIStub
{
    void ResetLayoutFromWorkspace() override { ++resets; }
    // Keeps the item together with the flag, in call order, so that a single comparison can check
    // both.
    void EnableMenuItem(CKrUIMenuItem* item, bool enable) override { menuStates.emplace_back(item, enable); }
    int resets = 0;
    std::vector<std::pair<CKrUIMenuItem*, bool>> menuStates;
};

// An MDI area as the documents make it: it recomputes its margins itself.
class GateTestMdiArea : public QMdiArea
{
    Q_OBJECT
public:
    using QMdiArea::QMdiArea;
    // Q_INVOKABLE makes the method callable by name through the meta-object, so a caller holding a
    // plain QMdiArea pointer can reach it. It needs the Q_OBJECT macro above and the moc include
    // at the end of the file.
    Q_INVOKABLE void ApplyFileTabState() { ++applied; }
    int applied = 0;
};

// A main window that hands out the test's MDI area.
class GateTestMdiWindow : public CKrMainWindowImpl
{
public:
    // Null until the case sets it.
    QMdiArea* GetMdiArea() const override { return area; }
    QMdiArea* area = nullptr;
};
} // namespace

TEST_CASE("the gate hands the layout reset to the UI manager and the file-tab state to the MDI area; note editing "
          "needs a command context" *
          KrMainWindowEventsWorld::kRunnerOnly)
{
    GateTestScope scope;
    CKrNARDEKQTGateImpl& gate = KrNARDEKQTGateInstance();
    GateTestMdiWindow window;
    auto* area = new GateTestMdiArea(&window);
    window.area = area;
    // Without a UI manager or a main window nothing happens.
    gate.ResetLayoutFromWorkspace();
    gate.ApplyFileTabState();
    // The area already exists, so the zero shows that the gate finds it through the main window of
    // the services and in no other way.
    CHECK(area->applied == 0);
    scope.services.frame = &window;
    gate.ApplyFileTabState();
    CHECK(area->applied == 1);

    GateTestLayoutUI ui;
    scope.services.ui = &ui;
    gate.ResetLayoutFromWorkspace();
    CHECK(ui.resets == 1);

    // With no command context in any argument, the call must come back with this error code
    // instead of touching the null pointers.
    CHECK(gate.EditNoteEntity(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, false) == -5001);

    // A menu entry is enabled or disabled by the UI manager (the negation
    // of the gate's argument); a null entry never reaches it.
    int entry = 0;
    auto* item = reinterpret_cast<CKrUIMenuItem*>(&entry); // only passed on, never used
    gate.DisableMenuItem(item, true);
    gate.DisableMenuItem(item, false);
    gate.DisableMenuItem(nullptr, true);
    // Comparing the whole list also proves that the null entry added no third record.
    CHECK(ui.menuStates == std::vector<std::pair<CKrUIMenuItem*, bool>>{{item, false}, {item, true}});
}

TEST_CASE("old-generation palettes: the pin button, the auto-hide query and a whole dock area switched at once" *
          KrMainWindowEventsWorld::kRunnerOnly)
{
    GateTestScope scope;
    CKrMainWindowImpl window;
    scope.services.frame = &window;
    window.resize(900, 700);
    window.show();
    window.SetUIReady();
    CKrNARDEKQTGateImpl& gate = KrNARDEKQTGateInstance();
    // Docks and shows a palette with content in the given area. All areas are allowed, so that the
    // palette can be docked on either side.
    const auto make = [&window](Qt::DockWidgetArea area) {
        auto* palette = new OldCKrPaletteWidget(&window);
        palette->setAllowedAreas(Qt::AllDockWidgetAreas);
        palette->SetContent(new QWidget);
        window.addDockWidget(area, palette);
        palette->show();
        return palette;
    };
    // Two palettes share the right area and one stands on the left, so a switch of one side can be
    // told from a switch of all.
    OldCKrPaletteWidget* first = make(Qt::RightDockWidgetArea);
    OldCKrPaletteWidget* second = make(Qt::RightDockWidgetArea);
    OldCKrPaletteWidget* other = make(Qt::LeftDockWidgetArea);
    QApplication::processEvents();

    auto* plain = new QWidget;
    // A widget that is not in a palette is answered with false.
    CHECK_FALSE(gate.IsOldPaletteAutohidden(plain));
    gate.EnableOldPaletteAutohideButton(plain, false); // not a palette: ignored
    delete plain;

    // A widget inside a palette names the palette's area.
    gate.SetOldPaletteAreaAutohide(first->widget(), true);
    CHECK(gate.IsOldPaletteAutohidden(first));
    CHECK(gate.IsOldPaletteAutohidden(second));
    CHECK(first->IsCollapsed());
    CHECK(second->IsCollapsed());
    // The left palette must stay as it was, since the switch covers one dock area.
    CHECK_FALSE(gate.IsOldPaletteAutohidden(other));
    CHECK_FALSE(other->IsCollapsed());

    // This time the palette itself is passed, and the second one, so the first expanding again
    // shows that any palette of the area can name it.
    gate.SetOldPaletteAreaAutohide(second, false);
    CHECK_FALSE(gate.IsOldPaletteAutohidden(first));
    CHECK_FALSE(first->IsCollapsed());
    CHECK_FALSE(second->IsCollapsed());

    // The pin button belongs to this title bar, so without the bar the checks below would go
    // through a null pointer.
    REQUIRE(other->VerticalTitleBar());
    gate.EnableOldPaletteAutohideButton(other, false);
    CHECK_FALSE(other->VerticalTitleBar()->PinButton()->isEnabled());
    gate.EnableOldPaletteAutohideButton(other, true);
    CHECK(other->VerticalTitleBar()->PinButton()->isEnabled());
}

#include "test_ui_gate.moc"
