// The application style the main window installs with the theme of the
// UI style, the UI gate's refresh of it, and the API helper's current
// ribbon tab and its activation.
#include "KrAPIHelperImpl.h"
#include "KrMainWindowEventsWorld.h"
#include "KrMainWindowImpl.h"
#include "KrNARDEKQTGateImpl.h"
#include "KrRibbonStyle.h"
#include "KrUIStub.h"
#include "KrUIWorkspaceImpl.h"
#include <QApplication>
#include <QProxyStyle>
#include <doctest/doctest.h>

namespace {
using namespace KrMainWindowEventsWorld;

struct StyleServices : Services
{
    int GetColorTheme() const override { return theme; }
    void SetColorTheme(int value) override { theme = value; }
    CKrUI* GetUI() override { return ui; }
    int theme = 0;
    CKrUI* ui = nullptr;
};

struct StyleScope
{
    StyleServices services;
    CKrSystemServices* previous = GetKrSystemServices();
    StyleScope() { SetKrSystemServices(&services); }
    ~StyleScope() { SetKrSystemServices(previous); }
};

// A ribbon bar with pages by title.
struct StyleRibbonBar : QWidget, CKrRibbonBar
{
    QWidget* GetWidget() override { return this; }
    bool IsFrameThemeEnabled() const override { return true; }
    void SetFrameThemeEnabled(bool) override {}
    bool IsTitleBarVisible() const override { return false; }
    void SetTitleBarVisible(bool) override {}
    bool IsKeyTipsEnabled() const override { return false; }
    void SetKeyTipsEnabled(bool) override {}
    void UpdateEnable(bool) override {}
    bool IsRibbonEnabled() const override { return true; }
    int GetPageCount() const override { return titles.size(); }
    QString GetCurrentPageTitle() const override { return titles.value(current); }
    QString GetPageTitle(int index) const override { return titles.value(index); }
    void SetCurrentPageIndex(int index) override { current = index; }
    QStringList titles;
    int current = 0;
};

// The ribbon builder: makes no bar, counts the shared styles asked for.
struct StyleRibbonUI : CKrRibbonUI
{
    CKrRibbonBar* CreateRibbonBar(QMainWindow*) override { return nullptr; }
    CKrRibbonBar* AsRibbonBar(QWidget* widget) const override { return dynamic_cast<StyleRibbonBar*>(widget); }
    void CreateBEditUIReactor() override {}
    void DestroyBEditUIReactor() override {}
    void InitRibbonButtonStyle() override { ++buttonStyles; }
    void InitRibbonLargeIconMenuStyle() override { ++menuStyles; }
    int buttonStyles = 0;
    int menuStyles = 0;
};

struct StyleRibbonScope
{
    StyleRibbonUI ribbonUI;
    CKrRibbonUI* previous = GetKrRibbonUI();
    StyleRibbonScope() { SetKrRibbonUI(&ribbonUI); }
    ~StyleRibbonScope() { SetKrRibbonUI(previous); }
};

class StyleTab : public CKrUIRibbonTab
{
public:
    explicit StyleTab(const char* name) : m_name(name) {}
    const CKrString& GetUID() const override { return m_name; }
    void SetUID(const CKrString&) override {}
    bool IsObsolete() const override { return false; }
    void SetObsolete(bool) override {}
    bool IsRuntime() const override { return false; }
    void SetGroup(CKrUIGroup*) override {}
    CKrUIGroup* GetGroup() const override { return nullptr; }
    int GetType() const override { return kTab; }
    CKrUIRibbonPanelCollection* GetPanels() override { return nullptr; }
    const CKrString& GetName() const override { return m_name; }

private:
    CKrString m_name;
};

struct StyleUI : CKrUIStub
{
    QWidget* GetRibbonBar() const override { return ribbon; }
    CKrUIWorkspace* GetCurrentWorkspace() const override { return workspace; }
    QWidget* ribbon = nullptr;
    CKrUIWorkspace* workspace = nullptr;
};
} // namespace

TEST_CASE("the main window installs the application style with the theme of the UI style, and the shared ribbon "
          "styles" * kRunnerOnly)
{
    StyleScope scope;
    const struct
    {
        bool classic;
        int colorTheme;
        int theme;
    } cases[] = {{false, 1, CKrRibbonStyle::kDarkTheme},
                 {false, 0, CKrRibbonStyle::kLightTheme},
                 // The classic menus: the dark style is offered, so the
                 // style comes all the same.
                 {true, 1, CKrRibbonStyle::kDarkTheme}};
    CKrRibbonStyle* installed = nullptr;
    for (const auto& c : cases) {
        CAPTURE(c.classic);
        CAPTURE(c.colorTheme);
        StyleRibbonScope ribbon;
        scope.services.host.setDEBUGMODE(c.classic ? 0x40000000 : 0);
        scope.services.host.setCOLORTHEME(OdInt16(c.colorTheme));
        CKrMainWindowImpl window;
        auto* style = qobject_cast<CKrRibbonStyle*>(QApplication::style());
        REQUIRE(style);
        CHECK(style->GetTheme() == c.theme);
        // The style in force became its base; a later window keeps the one
        // style (no style over a style).
        CHECK(style->baseStyle());
        CHECK_FALSE(qobject_cast<CKrRibbonStyle*>(style->baseStyle()));
        if (installed)
            CHECK(style == installed);
        installed = style;
        CHECK(ribbon.ribbonUI.buttonStyles == 1);
        CHECK(ribbon.ribbonUI.menuStyles == 1);
    }
    scope.services.host.setDEBUGMODE(0);
}

TEST_CASE("the UI gate's style refresh gives the application style the theme of the UI style now" * kRunnerOnly)
{
    StyleScope scope;
    StyleRibbonScope ribbon;
    CKrRibbonStyle* style = CKrRibbonStyle::InstallApplicationStyle();
    REQUIRE(style);
    CKrNARDEKQTGateImpl& gate = KrNARDEKQTGateInstance();
    for (int theme : {3, 0, 2}) {
        CAPTURE(theme);
        scope.services.theme = theme;
        gate.RefreshRibbonStyle();
        CHECK(style->GetTheme() == (theme == 0 ? 15 : 17));
    }
    // The shared styles are asked for (made only when missing).
    CHECK(ribbon.ribbonUI.buttonStyles == 3);
    CHECK(ribbon.ribbonUI.menuStyles == 3);

    // Under another style nothing happens.
    QApplication::setStyle(new QProxyStyle);
    gate.RefreshRibbonStyle();
    CHECK(ribbon.ribbonUI.buttonStyles == 3);
}

TEST_CASE("the API helper's current ribbon tab: the current workspace's tab named by the current page's title" *
          kRunnerOnly)
{
    StyleScope scope;
    StyleRibbonScope ribbonScope;
    StyleUI ui;
    scope.services.ui = &ui;
    StyleRibbonBar ribbon;
    ribbon.titles = QStringList{QStringLiteral("Home"), QStringLiteral("View"), QStringLiteral("Extra")};
    ui.ribbon = &ribbon;
    CKrUIWorkspaceImpl workspace(CKrString("Drafting"), CKrString());
    StyleTab home("Home"), view("View"), lowerView("view");
    workspace.GetRibbonTabs()->Add(&lowerView);
    workspace.GetRibbonTabs()->Add(&home);
    workspace.GetRibbonTabs()->Add(&view);
    ui.workspace = &workspace;
    scope.services.host.setRIBBONSTATE(1);
    CKrAPIHelperImpl helper;

    const struct
    {
        int page;
        CKrUIRibbonTab* tab;
    } cases[] = {{0, &home}, {1, &view}, {2, nullptr}};
    for (const auto& c : cases) {
        CAPTURE(c.page);
        ribbon.current = c.page;
        CHECK(helper.GetCurrentRibbonTab() == c.tab);
    }
    // The ribbon hidden, or no current workspace: none.
    ribbon.current = 0;
    scope.services.host.setRIBBONSTATE(0);
    CHECK(helper.GetCurrentRibbonTab() == nullptr);
    scope.services.host.setRIBBONSTATE(1);
    ui.workspace = nullptr;
    CHECK(helper.GetCurrentRibbonTab() == nullptr);
}

TEST_CASE("the API helper activates the first ribbon page titled exactly as the tab's name" * kRunnerOnly)
{
    StyleScope scope;
    StyleRibbonScope ribbonScope;
    StyleUI ui;
    scope.services.ui = &ui;
    StyleRibbonBar ribbon;
    ribbon.titles = QStringList{QStringLiteral("Home"), QStringLiteral("view"), QStringLiteral("View"),
                                QStringLiteral("View")};
    ui.ribbon = &ribbon;
    StyleTab view("View"), home("Home"), missing("Insert");
    CKrAPIHelperImpl helper;

    const struct
    {
        int ribbonState;
        CKrUIRibbonTab* tab;
        int current;
    } cases[] = {// Exact match, case and all; of two equal titles the first.
                 {1, &view, 2},
                 {1, &home, 0},
                 // No page of that title, or the ribbon off: nothing changes.
                 {1, &missing, 3},
                 {0, &view, 3},
                 {1, nullptr, 3}};
    for (const auto& c : cases) {
        CAPTURE(c.ribbonState);
        CAPTURE(c.current);
        ribbon.current = 3;
        scope.services.host.setRIBBONSTATE(OdInt16(c.ribbonState));
        helper.ActivateRibbonTab(c.tab);
        CHECK(ribbon.current == c.current);
    }
}
