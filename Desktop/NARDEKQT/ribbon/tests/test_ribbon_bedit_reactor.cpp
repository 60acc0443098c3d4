// The block editor's UI reactor: the block drawing opened once in the block
// editor, the block editor's and the pattern editor's tabs, and the items
// found by id.
#include "KrBEditUIReactor.h"
#include "KrCustBlockUtils.h"
#include "KrInPlaceEditing.h"
#include "KrRibbonTrackerTestSupport.h"
#include "KrTestSupport.h"
#include <doctest/doctest.h>

using namespace KrRibbonTrackerTest;

namespace KrRibbonBEditTest {
// Custom-block utilities whose answers the case sets.
struct BEditBlockUtils : CKrCustBlockUtils
{
    bool IsVetoChangeVariable(CKrDocument*, const OdString&) override { return false; }
    bool IsInBlockEditor(CKrDocument*) override { return inEditor; }
    bool IsInTestBlock(CKrDocument*) override { return inTest; }
    bool IsCustomBlockMode() override { return fullMode; }
    bool IsCustomBlock(const OdDbObjectId& block) override { return block == customBlock; }
    bool inEditor = false, inTest = false, fullMode = false;
    OdDbObjectId customBlock;
};

struct BEditScope
{
    BEditBlockUtils utils;
    CKrCustBlockUtils* previous = CKrCustBlockUtils::Get();
    BEditScope() { CKrCustBlockUtils::Set(&utils); }
    ~BEditScope()
    {
        CKrCustBlockUtils::Set(previous);
        // The stored states go back to none.
        utils.inEditor = utils.inTest = false;
        RemoveEditingTabsWhenDone();
    }
};
} // namespace KrRibbonBEditTest

using namespace KrRibbonBEditTest;

TEST_CASE("block editor reactor: a custom-block drawing opens in the block editor once, at its first activation")
{
    TrackerWorld w(0);
    KrRibbonBEditTest::BEditScope scope;
    CKrBEditUIReactor reactor;
    // Not a custom block: nothing pending.
    reactor.DocumentCreated(w.document.get());
    CHECK(reactor.GetPendingDocument() == nullptr);
    scope.utils.customBlock = w.db()->getModelSpaceId();
    reactor.DocumentCreated(w.document.get());
    CHECK(reactor.GetPendingDocument() == w.document.get());
    reactor.DocumentActivated(w.document.get());
    reactor.DocumentActivated(w.document.get());
    REQUIRE(w.services.posted.size() == 1);
    CHECK(w.services.posted[0] == std::vector<int>{kRtString, kRtNone});
    CHECK(reactor.GetPendingDocument() == nullptr);
}

TEST_CASE("block editor reactor: the block editor's and the pattern editor's tabs follow the editing state")
{
    TrackerWorld w(0);
    KrRibbonBEditTest::BEditScope scope;
    w.AddTab(w.main, QStringLiteral("ID_TabCustomBlockBase"), QStringLiteral("Block Editor"));
    w.AddTab(w.main, QStringLiteral("ID_TabCustomBlock"), QStringLiteral("Custom Block"));
    Tab* close = w.AddTab(w.main, QStringLiteral("ID_TabCustomBlockClose"), QStringLiteral("Close"));
    Tab* pattern = w.AddTab(w.main, QStringLiteral("ID_TabPatternClose"), QStringLiteral("Close Pattern"));
    for (Tab* joined : {close, pattern}) {
        auto* panel = new Panel(QStringLiteral("P_") + QString(joined->GetUID()), QStringLiteral("Close"));
        joined->panels.Add(panel);
    }

    // Ids compare exactly.
    CHECK(FindUIItemById(w.main.GetRibbonTabs(), CKrString("ID_TabCustomBlockBase")) == w.ownTabs[0].get());
    CHECK(FindUIItemById(w.main.GetRibbonTabs(), CKrString("id_tabcustomblockbase")) == nullptr);

    // Nothing in the block editor: state 0 as stored, nothing changes.
    CHECK_FALSE(UpdateBlockEditorRibbon(false));
    scope.utils.inEditor = true;
    CHECK(UpdateBlockEditorRibbon(false));
    CHECK(GetBlockRibbonState() == 1);
    CHECK(w.CurrentTitle() == QLatin1String("Block Editor"));
    CHECK(w.CurrentType() == 2);
    CHECK(close->JoinsExistingPages());
    const int pages = w.bar->getPageCount();
    // The same state again: false, nothing rebuilt; with force the tabs are
    // asked for again (the bar keeps its editing tabs).
    CHECK_FALSE(UpdateBlockEditorRibbon(false));
    CHECK(UpdateBlockEditorRibbon(true));
    CHECK(w.bar->getPageCount() == pages);
    // The full mode takes the other tab.
    w.bar->HideContextualTabs(2);
    scope.utils.fullMode = true;
    CHECK(UpdateBlockEditorRibbon(true));
    CHECK(w.CurrentTitle() == QLatin1String("Custom Block"));
    // The editor is left: the tabs go with the state.
    scope.utils.inEditor = false;
    CHECK(RemoveEditingTabsWhenDone());
    CHECK(GetBlockRibbonState() == 0);
    CHECK_FALSE(w.bar->HasEditingContextualTabs());
    CHECK_FALSE(RemoveEditingTabsWhenDone());

    // Classic toolbars: no tabs at all.
    w.host.setRIBBONSTATE(0);
    CHECK(KrRibbonIsClassicToolbarMode());
    scope.utils.inEditor = true;
    CHECK_FALSE(UpdateBlockEditorRibbon(false));
    w.host.setRIBBONSTATE(1);
    scope.utils.inEditor = false;

    // Pattern editing: its close panel on every page.
    OdStaticRxObject<CKrHostAppServicesImpl>& host = w.host;
    host.setREFEDITNAME(OdString("editpattern"));
    CHECK(UpdatePatternEditorRibbon(false));
    CHECK(IsPatternRibbonShown());
    for (int i = 0; i < w.bar->getPageCount(); ++i)
        CHECK(w.bar->getPage(i)->findChild<QWidget*>(QStringLiteral("P_ID_TabPatternClose")) != nullptr);
    CHECK_FALSE(UpdatePatternEditorRibbon(false));
    host.setREFEDITNAME(OdString());
    CHECK(RemoveEditingTabsWhenDone());
    CHECK_FALSE(IsPatternRibbonShown());
    for (int i = 0; i < w.bar->getPageCount(); ++i)
        CHECK(w.bar->getPage(i)->findChild<QWidget*>(QStringLiteral("P_ID_TabPatternClose")) == nullptr);
    for (Tab* joined : {close, pattern})
        delete joined->panels.items.front();
}

TEST_CASE("block editor reactor: registered, it answers the kernel's block-editor bars" * kKrRunnerOnly)
{
    TrackerWorld w(0);
    CHECK(KrGetBlockEditorBars() == nullptr);
    CreateBEditUIReactor();
    REQUIRE(GetBEditUIReactor());
    CHECK(KrGetBlockEditorBars() != nullptr);
    w.host.setRIBBONSTATE(0);
    CHECK(IsClassicToolbarMode());
    w.host.setRIBBONSTATE(1);
    CHECK_FALSE(IsClassicToolbarMode());
    DestroyBEditUIReactor();
    CHECK(GetBEditUIReactor() == nullptr);
    CHECK(KrGetBlockEditorBars() == nullptr);
}
