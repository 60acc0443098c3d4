// The ribbon tracker of a document: selection keys, the published
// contextual state, the selection limit, the tabs it shows and takes away,
// the table page and the command and variable events.
#include "KrRibbonTrackerTestSupport.h"
#include "KrRibbonPropertyControls.h"
#include "KrUIWorkspaceImpl.h"
#include "OdDbHatch.h"
#include <QPointer>
#include <QSignalSpy>
#include <doctest/doctest.h>

using namespace KrRibbonTrackerTest;

TEST_CASE("ribbon tracker: selection keys of one object, of several, and the dimension key kept")
{
    TrackerWorld w;
    // Two lines: "Ac", the DXF name of their common class, "Selected".
    QString key;
    CHECK_FALSE(w.tracker->KeyOfMultipleSelection(key));
    CHECK(key == QLatin1String("ACLINESELECTED"));
    w.AddTab(w.main, QStringLiteral("ID_TabLine"), QStringLiteral("Line"));
    w.AddSelector(w.main, QStringLiteral("AcLineSelected"), {QStringLiteral("ID_TabLine")});
    CHECK(w.tracker->KeyOfMultipleSelection(key));
    CHECK(key == QLatin1String("ACLINESELECTED"));
    // A line and a circle: their common base class.
    w.Select({w.lines[0], w.AddCircle()});
    CHECK_FALSE(w.tracker->KeyOfMultipleSelection(key));
    CHECK(key == QLatin1String("ACCURVESELECTED"));

    // One dimension: its class name; a second one keeps that key even when
    // no selector lists it.
    const OdDbObjectId first = w.AddDimension();
    w.Select({first});
    CHECK(w.tracker->KeyOfSingleSelection() == QLatin1String("ACDBROTATEDDIMENSIONSELECTED"));
    CHECK(QString(w.tracker->GetRememberedKey()) == QLatin1String("ACDBROTATEDDIMENSIONSELECTED"));
    w.Select({first, w.AddDimension()});
    CHECK(w.tracker->KeyOfMultipleSelection(key));
    CHECK(key == QLatin1String("ACDBROTATEDDIMENSIONSELECTED"));
    // Nothing selected empties the remembered key.
    w.Select({});
    w.SelectionChanged();
    CHECK(w.tracker->GetRememberedKey().isEmpty());

    // The tabs of a key: by group, then selector, then list position; a
    // listed id the group has no tab of (ids compare exactly) gives null.
    TrackerTabGroup other(QStringLiteral("OTHER"));
    w.trackerUI.groups.push_back(&other);
    Tab* otherTab = w.AddTab(other, QStringLiteral("ID_TabLine2"), QStringLiteral("Line 2"));
    w.AddSelector(other, QStringLiteral("aclineselected"), {QStringLiteral("ID_TabLine2"), QStringLiteral("id_tabline2")});
    const std::vector<CKrUIRibbonTab*> tabs = CKrRibbonTracker::TabsForKey(QStringLiteral("ACLINESELECTED"));
    REQUIRE(tabs.size() == 3);
    CHECK(tabs[0] == w.ownTabs[0].get());
    CHECK(tabs[1] == otherTab);
    CHECK(tabs[2] == nullptr);
}

TEST_CASE("ribbon tracker: the published state, the selection limit, tables and keyboard events")
{
    TrackerWorld w(11);
    const OdDbObjectId firstLine = w.lines[0];
    struct Case
    {
        int limit;
        bool published;
    };
    // 11 selected lines: over the limit 10 nothing is published, with 11 or
    // no limit (0) the first line is.
    for (const Case& c : {Case{10, false}, Case{11, true}, Case{0, true}}) {
        CAPTURE(c.limit);
        w.points.SetRibbonContextualState(nullptr);
        w.host.setRIBBONCONTEXTSELLIM(OdInt16(c.limit));
        w.Update();
        REQUIRE((w.State() != nullptr) == c.published);
        if (c.published) {
            CHECK(w.State()->GetKind() == 1);
            CHECK(w.State()->ObjectId() == firstLine);
        }
        CHECK(w.bar->currentPageIndex() == 0);
    }
    // A new state each update.
    CKrRibbonContextualState* before = w.State();
    w.Update();
    CHECK(w.State() != before);
    // Keyboard events and modeless operations change nothing.
    w.Select({});
    w.Update(true);
    CHECK(w.State() != nullptr);
    w.document->modeless = true;
    w.Update();
    CHECK(w.State() != nullptr);
    w.document->modeless = false;

    // A single selected table publishes nothing and takes a kind-1 state
    // away; a state of another kind stays.
    w.Select({w.AddTable()});
    w.Update();
    CHECK(w.State() == nullptr);
    w.points.SetRibbonContextualState(new TrackerKindTwo);
    w.Update();
    REQUIRE(w.State());
    CHECK(w.State()->GetKind() == 2);
}

TEST_CASE("ribbon tracker: the selection's tab comes and goes with the selection in the contextual-tabs mode")
{
    TrackerWorld w(1);
    w.AddTab(w.main, QStringLiteral("ID_TabLine"), QStringLiteral("Line"));
    w.AddSelector(w.main, QStringLiteral("AcLineSelected"), {QStringLiteral("ID_TabLine")});
    w.bar->setCurrentPageIndex(1);

    // Without the mode nothing is shown.
    w.SelectionChanged();
    CHECK(w.bar->getPageCount() == 2);
    w.ContextualMode(true);
    w.SelectionChanged();
    REQUIRE(w.bar->getPageCount() == 3);
    CHECK(w.CurrentTitle() == QLatin1String("Line"));
    CHECK(w.CurrentType() == 1);
    CHECK(w.bar->HasSelectionContextualTabs());
    // While a line stays selected, updates keep the tab.
    w.Update();
    CHECK(w.bar->HasSelectionContextualTabs());
    // The selection goes: the tab goes, the earlier page is current again.
    w.Select({});
    w.SelectionChanged();
    CHECK(w.bar->getPageCount() == 2);
    CHECK(w.bar->currentPageIndex() == 1);
    CHECK_FALSE(w.bar->HasSelectionContextualTabs());

    // The line selected again: its tab again.
    w.Select(w.lines);
    w.SelectionChanged();
    REQUIRE(w.bar->HasSelectionContextualTabs());
}

TEST_CASE("ribbon tracker: a new user is in the contextual-tabs mode; RIBBONCONTEXTUALMODE 0 leaves it unless "
          "DEBUGMODE2 has 0x10000")
{
    KrRibbonPropertyTest::PropertyScope scope;
    // The variables' defaults.
    CHECK(CKrUtils::IsEnabledDebugMode2_Contextual_Tabs());
    const struct
    {
        OdInt16 mode;
        OdInt32 debugMode2;
        bool on;
    } cases[] = {{1, 0, true}, {0, 0, false}, {0, 0x10000, true}, {0, 0x10001 ^ 0x10000, false}};
    for (const auto& c : cases) {
        CAPTURE(c.mode);
        CAPTURE(c.debugMode2);
        scope.host.setRIBBONCONTEXTUALMODE(c.mode);
        scope.host.setDEBUGMODE2(c.debugMode2);
        CHECK(CKrUtils::IsEnabledDebugMode2_Contextual_Tabs() == c.on);
    }
}

TEST_CASE("ribbon tracker: the table tab's page, restored with the bar's signals blocked")
{
    TrackerWorld w(0);
    CKrUIWorkspaceImpl workspace(CKrString("Drafting"), CKrString());
    Tab home(QStringLiteral("ID_TabHome")), mouse(QStringLiteral("ID_Tab3DMouse")), table(QStringLiteral("ID_TableTab"));
    for (Tab* t : {&home, &mouse, &table})
        workspace.GetRibbonTabs()->Add(t);
    w.trackerUI.workspace = &workspace;
    // "ID_Tab3DMouse" is no page: one lower than the position 2.
    CHECK(CKrRibbonTracker::TablePageIndex() == 1);
    w.trackerUI.workspace = nullptr;
    CHECK(CKrRibbonTracker::TablePageIndex() == -1);
    w.trackerUI.workspace = &workspace;

    // A module publishes a table state (kind 2) while the main group has
    // the table tab: the page at the index becomes current, quietly.
    w.AddTab(w.main, QStringLiteral("ID_TableTab"), QStringLiteral("Table"));
    QSignalSpy changes(w.bar, SIGNAL(currentPageIndexChanged(int)));
    w.points.SetRibbonContextualState(new TrackerKindTwo);
    w.Update();
    CHECK(w.bar->currentPageIndex() == 1);
    CHECK(w.tracker->GetRememberedPageIndex() == 0);
    // The state goes: the remembered page is current again, quietly.
    w.points.SetRibbonContextualState(nullptr);
    w.Update();
    CHECK(w.bar->currentPageIndex() == 0);
    CHECK(w.tracker->GetRememberedPageIndex() == -1);
    CHECK(changes.count() == 0);

    // Without a page for it, the tab opens as a selection tab.
    workspace.GetRibbonTabs()->Remove(&table);
    w.points.SetRibbonContextualState(new TrackerKindTwo);
    w.Update();
    CHECK(w.CurrentTitle() == QLatin1String("Table"));
    CHECK(w.CurrentType() == 1);
    workspace.GetRibbonTabs()->Remove(&home);
    workspace.GetRibbonTabs()->Remove(&mouse);
}

TEST_CASE("ribbon tracker: command events, the hatch tabs and the workspace variable")
{
    TrackerWorld w(1);
    w.ContextualMode(true);
    w.AddTab(w.main, QStringLiteral("ID_TabHatch"), QStringLiteral("Hatch Creation"));
    w.AddSelector(w.main, QStringLiteral("AcHatchCreation"), {QStringLiteral("ID_TabHatch")});
    Tab* block = w.AddTab(w.main, QStringLiteral("ID_TabBlock"), QStringLiteral("Block Editor"));
    w.AddSelector(w.main, QStringLiteral("AcBlockEditorInProgress"), {QStringLiteral("ID_TabBlock")});
    HatchCommandSettings* settings = HatchCommandSettings::getHCS();

    // A selected hatch: the hatch controls act on it (edit mode).
    const OdDbObjectId selectedHatch = w.Add(OdRxObjectImpl<OdDbHatch>::createObject().get());
    w.Select({selectedHatch});
    w.SelectionChanged();
    REQUIRE(settings->IsEditMode());
    REQUIRE(settings->m_editedHatches.size() == 1);
    w.Select({});
    // "_HATCH" starts: its tab in creation mode.
    OdStaticRxObject<TrackerCommand> hatch("_HATCH");
    w.tracker->commandWillStart(&hatch, nullptr);
    CHECK(w.CurrentTitle() == QLatin1String("Hatch Creation"));
    CHECK(w.CurrentType() == 1);
    CHECK_FALSE(settings->IsEditMode());
    // It ends under any spelling: its tab goes and the hatch controls are
    // let go.
    QObject control;
    settings->RegisterControl(3, &control);
    OdStaticRxObject<TrackerCommand> lowerHatch("_hatch");
    w.tracker->commandEnded(&lowerHatch, nullptr);
    CHECK(settings->GetControlNumbers().isEmpty());
    CHECK_FALSE(w.bar->HasSelectionContextualTabs());
    CHECK(w.CurrentTitle() != QLatin1String("Hatch Creation"));
    // Cancelled as well.
    w.tracker->commandWillStart(&hatch, nullptr);
    REQUIRE(w.CurrentTitle() == QLatin1String("Hatch Creation"));
    w.tracker->commandCancelled(&hatch, nullptr);
    CHECK_FALSE(w.bar->HasSelectionContextualTabs());
    // (That the tab of a hatch selected while HATCH prompts stays when it
    // ends is tried in the running program.)
    // Another command ending while the selection tab is shown keeps them.
    w.tracker->commandWillStart(&hatch, nullptr);
    REQUIRE(w.bar->HasSelectionContextualTabs());
    settings->RegisterControl(3, &control);
    OdStaticRxObject<TrackerCommand> line("_LINE");
    w.tracker->commandEnded(&line, nullptr);
    CHECK(settings->GetControlNumbers() == QList<int>{3});

    // "wscurrent" in lower case is not the variable; "WSCURRENT" hides the
    // selection tabs.
    w.tracker->sysVarChanged(nullptr, OdString("wscurrent"));
    CHECK(w.bar->HasSelectionContextualTabs());
    w.tracker->sysVarChanged(nullptr, OdString("WSCURRENT"));
    CHECK_FALSE(w.bar->HasSelectionContextualTabs());

    // "_EDITBLOCK" ending, cancelled or failed: the block editor's tabs as
    // editing tabs.
    using Event = void (CKrRibbonTracker::*)(OdEdCommand*, OdEdCommandContext*);
    OdStaticRxObject<TrackerCommand> edit("_EDITBLOCK");
    for (Event event : {Event(&CKrRibbonTracker::commandEnded), Event(&CKrRibbonTracker::commandCancelled),
                        Event(&CKrRibbonTracker::commandFailed)}) {
        w.bar->HideContextualTabs(2);
        REQUIRE_FALSE(w.bar->HasEditingContextualTabs());
        (w.tracker.get()->*event)(&edit, nullptr);
        CHECK(w.bar->HasEditingContextualTabs());
        CHECK(w.CurrentTitle() == QLatin1String("Block Editor"));
        CHECK(w.CurrentType() == 2);
    }
    // The block editor's reactor has shown the tab already (as the editor
    // opened): the tab selector's show adds no second one.
    w.bar->HideContextualTabs(2);
    const int before = w.bar->getPageCount();
    w.bar->ShowContextualTab(block, 2, false, false);
    REQUIRE(w.bar->getPageCount() == before + 1);
    w.bar->setCurrentPageIndex(0);
    w.tracker->commandEnded(&edit, nullptr);
    CHECK(w.bar->getPageCount() == before + 1);
    CHECK(w.CurrentTitle() == QLatin1String("Block Editor"));
    w.bar->HideContextualTabs(2);
    CHECK(w.bar->getPageCount() == before);

    // With the ribbon off, a starting command changes nothing.
    w.bar->HideContextualTabs(2);
    w.host.setRIBBONSTATE(0);
    const int pages = w.bar->getPageCount();
    w.tracker->commandWillStart(&hatch, nullptr);
    CHECK(w.bar->getPageCount() == pages);
}

TEST_CASE("ribbon tracker: while a ribbon control writes to the selected objects, the tab that holds it stays")
{
    TrackerWorld w(1);
    w.AddTab(w.main, QStringLiteral("ID_TabLine"), QStringLiteral("Line"));
    w.AddSelector(w.main, QStringLiteral("AcLineSelected"), {QStringLiteral("ID_TabLine")});
    w.ContextualMode(true);
    w.SelectionChanged();
    REQUIRE(w.bar->HasSelectionContextualTabs());
    QPointer<QWidget> page = w.bar->getPage(w.bar->currentPageIndex());
    REQUIRE(page);
    {
        // A written object shown anew tells the tracker of the selection:
        // the page (and the control on it) lives on.
        KrRibbonProperty::ModelessBracket bracket;
        w.SelectionChanged();
        CHECK(page);
    }
    // Outside a write the same event builds the tab anew.
    w.SelectionChanged();
    CHECK_FALSE(page);
    CHECK(w.bar->HasSelectionContextualTabs());
}
