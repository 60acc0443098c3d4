// The ribbon's component-editing tabs while a reference is edited in place,
// and the reference editor's UI reactor.
#include "KrCustBlockUtils.h"
#include "KrInputTestWorld.h"
#include "KrMainFrameStub.h"
#include "KrRefEditUI.h"
#include "KrServices.h"
#include "KrTestUtils.h"
#include "KrUIModel.h"
#include "KrUIStub.h"
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <QWidget>
#include <doctest/doctest.h>
#include <memory>

namespace {
// Stands in for the ribbon bar: it writes each show or hide call down as text, so a case can
// compare both the calls and their order, and it remembers which kinds are showing.
class RefEditBar : public CKrRibbonBar
{
public:
    QWidget* GetWidget() override { return &widget; }
    bool IsFrameThemeEnabled() const override { return false; }
    void SetFrameThemeEnabled(bool) override {}
    bool IsTitleBarVisible() const override { return true; }
    void SetTitleBarVisible(bool) override {}
    bool IsKeyTipsEnabled() const override { return false; }
    void SetKeyTipsEnabled(bool) override {}
    void UpdateEnable(bool) override {}
    bool IsRibbonEnabled() const override { return true; }
    void ShowContextualTab(CKrUIRibbonTab* tab, int kind, bool force, bool allPages) override
    {
        // The words after the kind appear only when they apply, for example "add
        // ID_TabEditComponentClose 2 force all join" or just "add ID_TabEditComponent 2".
        calls << QStringLiteral("add %1 %2%3%4%5")
                     .arg(QString(tab->GetUID()))
                     .arg(kind)
                     .arg(force ? QStringLiteral(" force") : QString())
                     .arg(allPages ? QStringLiteral(" all") : QString())
                     .arg(tab->JoinsExistingPages() ? QStringLiteral(" join") : QString());
        shown[kind] = true;
    }
    void HideContextualTabs(int kind) override
    {
        calls << QStringLiteral("remove %1").arg(kind);
        shown[kind] = false;
    }
    bool HasSelectionContextualTabs() const override { return shown[1]; }
    bool HasEditingContextualTabs() const override { return shown[2]; }
    QWidget widget;
    QStringList calls;
    // Indexed by the tab kind: 1 is the selection tabs, 2 the editing tabs. A kind above 2 would
    // fall outside the array.
    bool shown[3] = {false, false, false};
};

class RefEditRibbonUI : public CKrRibbonUI
{
public:
    CKrRibbonBar* CreateRibbonBar(QMainWindow*) override { return nullptr; }
    // Recognises the bar by the address of its widget, so the UI must hand out that same widget as
    // its ribbon.
    CKrRibbonBar* AsRibbonBar(QWidget* widget) const override { return widget == &bar->widget ? bar : nullptr; }
    void CreateBEditUIReactor() override {}
    void DestroyBEditUIReactor() override {}
    RefEditBar* bar = nullptr;
};

class RefEditUI : public CKrUIStub
{
public:
    QWidget* GetRibbonBar() const override { return ribbon; }
    CKrUIGroup* GetMainGroup() const override { return main; }
    CKrString CreateUID() override { return CKrString(QUuid::createUuid().toString()); }
    QWidget* ribbon = nullptr;
    CKrUIGroup* main = nullptr;
};

// The two variables as plain values (the program's own bodies of them reach
// the drawing's edit history).
class RefEditHost : public InputTestHost
{
public:
    // Gives the host a setter for each variable, which the cases use to start and end an edit.
    KR_INPUT_TEST_HOST_VARIABLE(REFEDITNAME, OdString)
    KR_INPUT_TEST_HOST_VARIABLE(RIBBONSTATE, OdInt16)
};

class RefEditServices : public InputTestServices
{
public:
    CKrUI* GetUI() override { return ui; }
    CKrUI* ui = nullptr;
};

// Lets every variable change through. That an object is installed at all matters too, since
// without one no tabs are shown.
class RefEditBlocks : public CKrCustBlockUtils
{
public:
    bool IsVetoChangeVariable(CKrDocument*, const OdString&) override { return false; }
};

struct RefEditWorld
{
    InputTestWorld input;
    OdStaticRxObject<RefEditHost> host;
    RefEditServices services;
    CKrMainFrameStub frame;
    RefEditBar bar;
    RefEditRibbonUI ribbon;
    RefEditUI ui;
    RefEditBlocks blocks;
    // Member initialisers run before the constructor body, so this and the next member catch the
    // objects installed before the body replaces them.
    CKrRibbonUI* oldRibbon = GetKrRibbonUI();
    CKrCustBlockUtils* oldBlocks = CKrCustBlockUtils::Get();
    QTemporaryDir dir;
    std::unique_ptr<CKrUIGroup> main;

    // Kept so that the destructor can restore it; the constructor clears the variable because
    // automated-test mode would keep the tabs from showing.
    QByteArray atf = qgetenv("ATFINSTANCEID");
    RefEditWorld()
    {
        qunsetenv("ATFINSTANCEID");
        services.host = &host;
        // The new services work on the document the input world already made.
        services.manager.document = input.document;
        services.frame = &frame;
        services.ui = &ui;
        ribbon.bar = &bar;
        ui.ribbon = &bar.widget;
        SetKrSystemServices(&services);
        SetKrRibbonUI(&ribbon);
        CKrCustBlockUtils::Set(&blocks);
        main.reset(NewKrUIGroup(CKrString("MAIN"), CKrString()));
        REQUIRE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("main.xml"));
        QFile file(path);
        REQUIRE(file.open(QIODevice::WriteOnly));
        // The smallest menu that serves: the edit tab refers to panel P, so the panel is defined
        // in the same ribbon, and the close tab has no panels. The tab UIDs are the ones expected
        // in the recorded calls.
        file.write("<ui><group name='MAIN'><ribbon><ribbonpanel UID='P'/>"
                   "<ribbontab UID='ID_TabEditComponent'><ribbonpanelref refId='P'/></ribbontab>"
                   "<ribbontab UID='ID_TabEditComponentClose'/></ribbon></group></ui>");
        file.close();
        REQUIRE(main->LoadXMLFile(CKrString(path), false));
        REQUIRE(main->GetRibbonTabs()->GetCount() == 2);
        ui.main = main.get();
        // The ribbon counts as on by default; a case that wants it off sets 0 itself.
        host.setRIBBONSTATE(1);
    }
    ~RefEditWorld()
    {
        // Must come first, while the bar, host and services it works with are still installed.
        HideEditComponentRibbonTab();
        // An empty value is treated like an unset one.
        if (atf.isEmpty())
            qunsetenv("ATFINSTANCEID");
        else
            qputenv("ATFINSTANCEID", atf);
        CKrCustBlockUtils::Set(oldBlocks);
        SetKrRibbonUI(oldRibbon);
        // Goes back to the input world's services, since the ones installed here are about to be
        // destroyed.
        SetKrSystemServices(&input.services);
    }
    // The globals point at members of this object, and a copy would restore them a second time.
    RefEditWorld(const RefEditWorld&) = delete;
    RefEditWorld& operator=(const RefEditWorld&) = delete;
};
} // namespace

TEST_CASE("Component-edit tabs follow REFEDITNAME while the ribbon is on")
{
    // The case body runs again from the top for each subcase, so each one gets a fresh world.
    RefEditWorld world;

    SUBCASE("an edit shows the edit tab on its own page and the close tab's panels on every page")
    {
        // Pretends that selection tabs are showing, which is why the first recorded call removes
        // kind 1 before the edit tabs are added.
        world.bar.shown[1] = true;
        world.host.setREFEDITNAME(OdString(u"XREF1"));
        CHECK(ShowEditComponentRibbonTab(false));
        CHECK(IsEditComponentRibbonTabShown());
        CHECK(world.bar.calls == QStringList{QStringLiteral("remove 1"), QStringLiteral("add ID_TabEditComponent 2"),
                                             QStringLiteral("add ID_TabEditComponentClose 2 force all join")});
        // Nothing changed: nothing is done again.
        CHECK_FALSE(ShowEditComponentRibbonTab(false));
        // Still editing: the tabs stay.
        CHECK_FALSE(HideEditComponentRibbonTab());
        // An empty name means the edit is over, and only now does the hide call take effect.
        world.host.setREFEDITNAME(OdString());
        CHECK(HideEditComponentRibbonTab());
        CHECK_FALSE(IsEditComponentRibbonTabShown());
        CHECK(world.bar.calls.last() == QLatin1String("remove 2"));
    }
    SUBCASE("EDITPATTERN never shows them, and ends an edit like an empty name")
    {
        world.host.setREFEDITNAME(OdString(u"EDITPATTERN"));
        CHECK_FALSE(ShowEditComponentRibbonTab(false));
        CHECK(world.bar.calls.isEmpty());
        world.host.setREFEDITNAME(OdString(u"X"));
        REQUIRE(ShowEditComponentRibbonTab(false));
        // Lower case on purpose: the name is compared without regard to case.
        world.host.setREFEDITNAME(OdString(u"editpattern"));
        CHECK(HideEditComponentRibbonTab());
    }
    SUBCASE("with the ribbon off the hide operation always removes the tabs of kind 2")
    {
        world.host.setREFEDITNAME(OdString(u"X"));
        world.host.setRIBBONSTATE(0);
        CHECK_FALSE(ShowEditComponentRibbonTab(false));
        // Answers true although nothing was shown: with the ribbon off, neither a running edit nor
        // the lack of tabs holds the removal back.
        CHECK(HideEditComponentRibbonTab());
        CHECK(world.bar.calls == QStringList{QStringLiteral("remove 2")});
    }
    SUBCASE("the automated-test mode never shows them and always takes them away")
    {
        world.host.setREFEDITNAME(OdString(u"X"));
        // Set after the world is built, because its constructor clears the variable; its
        // destructor puts the earlier state back.
        qputenv("ATFINSTANCEID", "1");
        CHECK_FALSE(ShowEditComponentRibbonTab(false));
        CHECK(HideEditComponentRibbonTab());
        CHECK(world.bar.calls == QStringList{QStringLiteral("remove 2")});
    }
    SUBCASE("without the custom-block utilities nothing is shown")
    {
        CKrCustBlockUtils::Set(nullptr);
        world.host.setREFEDITNAME(OdString(u"X"));
        // Passing true makes no difference here: the missing utilities alone stop the tabs.
        CHECK_FALSE(ShowEditComponentRibbonTab(true));
        CHECK(world.bar.calls.isEmpty());
    }
}

TEST_CASE("The reference editor's UI reactor exists once and leaves the document manager")
{
    InputTestWorld world;
    // Inside the running program its services have made one already: the
    // case leaves that one in place.
    const bool own = GetRefEditUIReactor() == nullptr;
    CreateRefEditUIReactor();
    void* first = GetRefEditUIReactor();
    REQUIRE(first);
    // A second creation must keep the existing reactor, so the pointer stays the same.
    CreateRefEditUIReactor();
    CHECK(GetRefEditUIReactor() == first);
    // A reactor that was there before the case belongs to the running program, so the destroy
    // steps are left out.
    if (!own)
        return;
    DestroyRefEditUIReactor();
    CHECK(GetRefEditUIReactor() == nullptr);
    // Destroying again when none is left must do no harm.
    DestroyRefEditUIReactor();
}
