// The application style the main window installs with the theme of the
// UI style, the UI gate's refresh of it, and the API helper's current
// ribbon tab and its activation.
#include "KrAPIHelperImpl.h"
#include "KrInkShare.h"
#include "KrMainWindowEventsWorld.h"
#include "KrMainWindowImpl.h"
#include "KrNARDEKQTGateImpl.h"
#include "KrPreferencesImpl.h"
#include "KrProfileStubs.h"
#include "KrRibbonStyle.h"
#include "KrUIStub.h"
#include "KrUIWorkspaceImpl.h"
#include "KrUtils.h"
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QScreen>
#include <QFileDialog>
#include <QMenu>
#include <QProxyStyle>
#include <QStatusBar>
#include <QStyleFactory>
#include <QToolButton>
#include <QWindow>
#include <memory>
#include <doctest/doctest.h>

namespace {
using namespace KrMainWindowEventsWorld;

// Event-world services whose colour theme and UI a case can set. The UI pointer is not owned and
// stays null until a case gives one.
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
    // Fetched during member initialisation, before the constructor body puts the test's services
    // in place.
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
    // QStringList::value() gives an empty text for an index out of range, so a case may set any
    // page number without a crash.
    QString GetCurrentPageTitle() const override { return titles.value(current); }
    QString GetPageTitle(int index) const override { return titles.value(index); }
    // Stores the number unchecked, so that a case sees exactly which page was asked for.
    void SetCurrentPageIndex(int index) override { current = index; }
    QStringList titles;
    int current = 0;
};

// The ribbon builder: makes no bar, counts the shared styles asked for.
struct StyleRibbonUI : CKrRibbonUI
{
    // Without a bar, a main window built in these cases has to get along without a ribbon.
    CKrRibbonBar* CreateRibbonBar(QMainWindow*) override { return nullptr; }
    // The cast leads from the widget to the whole test bar, and from there to its ribbon
    // interface. A widget of another class gives null.
    CKrRibbonBar* AsRibbonBar(QWidget* widget) const override { return dynamic_cast<StyleRibbonBar*>(widget); }
    void CreateBEditUIReactor() override {}
    void DestroyBEditUIReactor() override {}
    // Counts each request and makes nothing, so the count shows how often the caller asked and not
    // how many styles exist.
    void InitRibbonButtonStyle() override { ++buttonStyles; }
    void InitRibbonLargeIconMenuStyle() override { ++menuStyles; }
    int buttonStyles = 0;
    int menuStyles = 0;
};

// Puts the counting ribbon builder in force and restores the former one at the end. The counters
// start at 0 with each new scope.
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
    // The name serves as identifier too, so a tab is fully described by one text. It is returned
    // by reference and lives as long as the tab.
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
    // Both pointers are borrowed from the case, which must keep the bar and the workspace alive
    // while the UI is in use.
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
    // Carries the style of the first window over to the later rounds, to be compared with theirs.
    CKrRibbonStyle* installed = nullptr;
    for (const auto& c : cases) {
        CAPTURE(c.classic);
        CAPTURE(c.colorTheme);
        // Created anew in each round, so the counts of 1 below are those of this window alone.
        StyleRibbonScope ribbon;
        scope.services.host.setDEBUGMODE(c.classic ? 0x40000000 : 0);
        scope.services.host.setCOLORTHEME(OdInt16(c.colorTheme));
        CKrMainWindowImpl window;
        // The cast gives null when the application runs under a style of another class, which the
        // next line turns into a clear failure.
        auto* style = qobject_cast<CKrRibbonStyle*>(QApplication::style());
        REQUIRE(style);
        CHECK(style->GetTheme() == c.theme);
        // The style in force became its base; a later window keeps the one
        // style (no style over a style).
        CHECK(style->baseStyle());
        CHECK_FALSE(qobject_cast<CKrRibbonStyle*>(style->baseStyle()));
        // The first round has nothing to compare with. From the second on, the window must find
        // the style installed and reuse it.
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
    // Installed directly, as this case makes no main window that would do it.
    CKrRibbonStyle* style = CKrRibbonStyle::InstallApplicationStyle();
    REQUIRE(style);
    CKrNARDEKQTGateImpl& gate = KrNARDEKQTGateInstance();
    // The light theme 0 stands between two dark ones, so the second and the third refresh each
    // have to change the style's theme.
    for (int theme : {3, 0, 2}) {
        CAPTURE(theme);
        scope.services.theme = theme;
        gate.RefreshRibbonStyle();
        // Theme 0 maps to 15 and the two others to 17, so 2 and 3 count as the same dark style.
        CHECK(style->GetTheme() == (theme == 0 ? 15 : 17));
    }
    // The shared styles are asked for (made only when missing).
    CHECK(ribbon.ribbonUI.buttonStyles == 3);
    CHECK(ribbon.ribbonUI.menuStyles == 3);

    // Under another style nothing happens.
    QApplication::setStyle(new QProxyStyle);
    // The application now owns the new proxy style and has deleted the one it owned before, so the
    // earlier pointer must not be used from here on.
    gate.RefreshRibbonStyle();
    // The count is still 3 from the three rounds above, so the refresh stopped before asking for
    // the shared styles.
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
    // The tab in lower case is added first on purpose. A comparison that ignored case would return
    // it for the page "View".
    workspace.GetRibbonTabs()->Add(&lowerView);
    workspace.GetRibbonTabs()->Add(&home);
    workspace.GetRibbonTabs()->Add(&view);
    ui.workspace = &workspace;
    scope.services.host.setRIBBONSTATE(1);
    CKrAPIHelperImpl helper;

    // The third page, "Extra", has no tab of that name in the workspace and so gives none.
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
    // Page 0 is current and its tab "Home" exists, so the null result can only be due to the
    // ribbon state.
    scope.services.host.setRIBBONSTATE(0);
    CHECK(helper.GetCurrentRibbonTab() == nullptr);
    scope.services.host.setRIBBONSTATE(1);
    // The ribbon state is back at 1, which leaves the missing workspace as the only cause of the
    // null result.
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
    // "view" at index 1 would be caught by a search that ignores case, and the second "View" at
    // index 3 by one that keeps the last match. The right answer is 2.
    ribbon.titles = QStringList{QStringLiteral("Home"), QStringLiteral("view"), QStringLiteral("View"),
                                QStringLiteral("View")};
    ui.ribbon = &ribbon;
    // None of these tabs is in a workspace, and the UI has none either: activation works from the
    // tab's name and the bar's titles alone.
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
        // Starts every round from page 3, which no successful activation here leads to. A result
        // of 3 therefore means that nothing was set.
        ribbon.current = 3;
        scope.services.host.setRIBBONSTATE(OdInt16(c.ribbonState));
        helper.ActivateRibbonTab(c.tab);
        CHECK(ribbon.current == c.current);
    }
}

namespace {
// The active profile with real display preferences.
struct MetricProfile : CKrProfileStub
{
    // The real preferences class, so the sizes set by a case are read back by the style through
    // the same calls as in the program.
    CKrPreferencesImpl preferences;
    CKrPreferences& GetPreferences() override { return preferences; }
};
struct MetricProfiles : CKrProfileManagerStub
{
    MetricProfile profile;
    bool active = true;
    // The method is const but has to hand out a changeable profile. The cast is allowed because
    // the object itself is not const. With the flag off there is no active profile and the result
    // is null.
    CKrProfile* GetActiveProfile() const override { return active ? const_cast<MetricProfile*>(&profile) : nullptr; }
};
struct MetricServices : CKrSystemServicesStub
{
    MetricProfiles profiles;
    int theme = 0;
    CKrProfileManager& GetProfileManager() override { return profiles; }
    int GetColorTheme() const override { return theme; }
};
struct MetricScope
{
    MetricServices services;
    CKrSystemServices* previous = GetKrSystemServices();
    MetricScope() { SetKrSystemServices(&services); }
    ~MetricScope()
    {
        SetKrSystemServices(previous);
        // The scale is global, so a case that sets 2.0 would otherwise pass it on to the cases
        // after it.
        CKrUtils::SetDpiScale(1.0);
    }
};

// A ribbon bar whose application menu opens from its application button.
struct MenuRibbonBar : QWidget, CKrRibbonBar
{
    // The menu is a child of the button and the button a child of the bar. Qt deletes both along
    // with the bar, and the menu can be traced to its ribbon through its parents.
    QToolButton* button = new QToolButton(this);
    QMenu* menu = new QMenu(button);
    QWidget* GetWidget() override { return this; }
    bool IsFrameThemeEnabled() const override { return true; }
    void SetFrameThemeEnabled(bool) override {}
    bool IsTitleBarVisible() const override { return false; }
    void SetTitleBarVisible(bool) override {}
    bool IsKeyTipsEnabled() const override { return false; }
    void SetKeyTipsEnabled(bool) override {}
    void UpdateEnable(bool) override {}
    bool IsRibbonEnabled() const override { return true; }
    int GetPageCount() const override { return 0; }
    QString GetCurrentPageTitle() const override { return QString(); }
    void SetCurrentPageIndex(int) override {}
    QMenu* GetApplicationMenu() const override { return menu; }
};
struct MenuRibbonUI : StyleRibbonUI
{
    // Overridden because the inherited version knows only StyleRibbonBar and would give null for
    // this bar.
    CKrRibbonBar* AsRibbonBar(QWidget* widget) const override { return dynamic_cast<MenuRibbonBar*>(widget); }
};
} // namespace

TEST_CASE("the application style's icon metrics follow the display preferences, except where the base style's stand")
{
    MetricScope scope;
    MenuRibbonUI ribbonUI;
    // Saved and restored by hand, since StyleRibbonScope always brings its own StyleRibbonUI and
    // this case needs the derived builder.
    CKrRibbonUI* previousRibbon = GetKrRibbonUI();
    SetKrRibbonUI(&ribbonUI);
    CKrPreferencesDisplay* display = scope.services.profiles.profile.preferences.GetDisplay();
    // Four different sizes, so that each number in the table below points to a single preference.
    display->SetSmallRibbonSmallButtonIconSize(18);
    display->SetLargeRibbonSmallButtonIconSize(26);
    display->SetSmallRibbonBigButtonIconSize(40);
    display->SetLargeRibbonBigButtonIconSize(48);

    auto* style = new CKrRibbonStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // A second instance of the same base style to compare with. The first one sits under the
    // tested style and would not answer on its own.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));

    QWidget window;
    auto* button = new QToolButton(&window);
    auto* combo = new QComboBox(&window);
    QStatusBar statusBar;
    auto* onBar = new QToolButton(&statusBar);
    // A plain widget between the status bar and the button: the style has to look further up than
    // the direct parent.
    auto* group = new QWidget(&statusBar);
    auto* inGroup = new QToolButton(group);
    QFileDialog dialog;
    auto* inDialog = new QToolButton(&dialog);
    MenuRibbonBar ribbon;
    // A child of the application menu, to see that the exception also reaches menus nested in it.
    auto* subMenu = new QMenu(ribbon.menu);
    QMenu otherMenu;

    const auto base = [&](QStyle::PixelMetric metric, const QWidget* widget) {
        return fusion->pixelMetric(metric, nullptr, widget);
    };
    const struct
    {
        const char* what;
        const QWidget* widget;
        bool large;
        // With large buttons this size stays 18, while the button size goes from 18 to 26 and the
        // big size from 40 to 48.
        int small;  // PM_SmallIconSize, -1: the base style's
        int button; // PM_ButtonIconSize
        int big;    // PM_LargeIconSize
    } cases[] = {
        {"a button", button, false, 18, 18, 40},
        {"a button, large buttons", button, true, 18, 26, 48},
        {"a combo box", combo, false, -1, -1, 40},
        {"on the status bar", onBar, false, -1, -1, 40},
        {"in a group of the status bar", inGroup, false, -1, -1, 40},
        {"in a file dialog", inDialog, false, -1, -1, -1},
        {"the application menu", ribbon.menu, false, -1, -1, -1},
        {"a menu of the application menu", subMenu, false, -1, -1, -1},
        {"another menu", &otherMenu, false, 18, 18, 40},
        {"no widget", nullptr, false, -1, -1, -1},
    };
    for (const auto& c : cases) {
        CAPTURE(c.what);
        // Set in every round, since the preference would otherwise keep the value of the round
        // before.
        display->SetUseLargeToolbarsButtons(c.large);
        CHECK(style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, c.widget) ==
              (c.small < 0 ? base(QStyle::PM_SmallIconSize, c.widget) : c.small));
        CHECK(style->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, c.widget) ==
              (c.button < 0 ? base(QStyle::PM_ButtonIconSize, c.widget) : c.button));
        CHECK(style->pixelMetric(QStyle::PM_LargeIconSize, nullptr, c.widget) ==
              (c.big < 0 ? base(QStyle::PM_LargeIconSize, c.widget) : c.big));
        // The toolbar size is left to the base style for every widget in the table, including
        // those whose other sizes follow the preferences.
        CHECK(style->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, c.widget) ==
              base(QStyle::PM_ToolBarIconSize, c.widget));
    }

    // Without a profile there are no sizes to give: the icons keep the base
    // style's (none vanishes at size 0).
    scope.services.profiles.active = false;
    // The size lookup itself gives 0 without a profile. The style must take that as "no size" and
    // fall back to its base, as the next three checks demand.
    CHECK(CKrRibbonStyle::SmallRibbonIconSize() == 0);
    CHECK(style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, button) == base(QStyle::PM_SmallIconSize, button));
    CHECK(style->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, button) == base(QStyle::PM_ButtonIconSize, button));
    CHECK(style->pixelMetric(QStyle::PM_LargeIconSize, nullptr, button) == base(QStyle::PM_LargeIconSize, button));
    // The style was never given to the application or to a widget, so nobody else deletes it.
    delete style;
    SetKrRibbonUI(previousRibbon);
}

TEST_CASE("the application style draws a dock's title buttons inverted in the dark style, scaled for the display")
{
    MetricScope scope;
    auto* style = new CKrRibbonStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QDockWidget dock;
    QWidget plain;
    CKrUtils::SetDpiScale(2.0);

    const auto inverted = [](QImage image) {
        // Only red, green and blue are inverted; the alpha channel stays, so transparent parts of
        // the icon remain transparent.
        image.invertPixels(QImage::InvertRgb);
        return image;
    };
    // Themes 2 and 3 count as dark and 1 as light. Without a profile the dark theme does not
    // invert, but the pixmap is still scaled. Another widget or another pixmap gets neither.
    const struct
    {
        const char* what;
        QStyle::StandardPixmap which;
        const QWidget* widget;
        int theme;
        bool profile;
        bool invert;
        bool scale;
    } cases[] = {
        {"close, dark", QStyle::SP_TitleBarCloseButton, &dock, 3, true, true, true},
        {"float, dark", QStyle::SP_TitleBarNormalButton, &dock, 2, true, true, true},
        {"close, light", QStyle::SP_TitleBarCloseButton, &dock, 1, true, false, true},
        {"close, dark without a profile", QStyle::SP_TitleBarCloseButton, &dock, 3, false, false, true},
        {"close of another widget", QStyle::SP_TitleBarCloseButton, &plain, 3, true, false, false},
        {"another pixmap of a dock", QStyle::SP_TitleBarMinButton, &dock, 3, true, false, false},
    };
    for (const auto& c : cases) {
        CAPTURE(c.what);
        scope.services.theme = c.theme;
        scope.services.profiles.active = c.profile;
        const QImage original = fusion->standardPixmap(c.which, nullptr, c.widget).toImage();
        // An empty pixmap would equal an empty result and let the comparison pass without testing
        // anything.
        REQUIRE_FALSE(original.isNull());
        QImage expected = c.invert ? inverted(original) : original;
        // At scale 2 a 10 by 10 pixmap becomes 20 by 20. The fast transformation just repeats
        // pixels, so the result can be compared exactly; smoothing would mix in new colours.
        if (c.scale)
            expected = expected.scaled(original.width() * 2, original.height() * 2, Qt::KeepAspectRatio,
                                       Qt::FastTransformation);
        const QImage drawn = style->standardPixmap(c.which, nullptr, c.widget).toImage();
        CHECK(drawn.size() == expected.size());
        // Images of different formats are unequal even if they look the same, so both are brought
        // to one format first.
        CHECK(drawn.convertToFormat(QImage::Format_ARGB32) == expected.convertToFormat(QImage::Format_ARGB32));
    }
    // The dock's title bar takes its button from the style.
    scope.services.theme = 3;
    scope.services.profiles.active = true;
    // An icon never gives a pixmap larger than it has, so asking for 1000 by 1000 returns the
    // largest one at its own size.
    const QImage fromIcon = style->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, &dock)
                                .pixmap(QSize(1000, 1000))
                                .toImage();
    CHECK(fromIcon.convertToFormat(QImage::Format_ARGB32) ==
          style->standardPixmap(QStyle::SP_TitleBarCloseButton, nullptr, &dock).toImage().convertToFormat(
              QImage::Format_ARGB32));
    delete style;
}

TEST_CASE("the application style on the screen: a dock's close button drawn inverted in the dark style" *
          doctest::skip(qgetenv("QT_QPA_PLATFORM") != "xcb") *
          doctest::description("only a window system (xcb) shows a dock's title buttons as a person sees them"))
{
    MetricScope scope;
    auto* style = new CKrRibbonStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    auto* dock = new QDockWidget(QStringLiteral("Layers"), &window);
    dock->setWidget(new QWidget);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    window.resize(500, 300);
    window.show();
    // This is the object name that Qt itself gives the button in a dock's title bar.
    auto* close = dock->findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_closebutton"));
    REQUIRE(close);

    // The button as the screen shows it, after the dock took the style of
    // the scheme.
    const auto shown = [&](int theme) {
        scope.services.theme = theme;
        dock->setStyle(style);
        // Taking the style off and setting it again makes the dock go through a full style change,
        // so its title bar fetches the button pixmap for the new theme.
        dock->setStyle(nullptr);
        dock->setStyle(style);
        QElapsedTimer clock;
        clock.start();
        // Goes on until both conditions are met: half a second has passed and the window is
        // exposed. Grabbing earlier could catch the screen before the button is repainted.
        while (clock.elapsed() < 500 || !window.windowHandle()->isExposed())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        // The picture is taken from the whole screen, window number 0, so the button's place has
        // to be turned into screen coordinates.
        const QRect at(close->mapToGlobal(QPoint(0, 0)), close->size());
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, at.x(), at.y(), at.width(), at.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // The middle of the cross, where the two strokes meet.
    const auto middle = [](const QImage& image) {
        // Averages the grey of a 3 by 3 square, nine pixels, so that a single smoothed pixel does
        // not decide the result.
        int sum = 0;
        const QPoint c = image.rect().center();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                sum += qGray(image.pixel(c.x() + dx, c.y() + dy));
        return sum / 9;
    };
    const QImage light = shown(1);
    // Dark comes last, so the button is still in the dark style when its own drawing is grabbed
    // further down.
    const QImage dark = shown(3);
    // Setting this variable keeps both pictures for a look by eye; the checks do not depend on it.
    if (qEnvironmentVariableIsSet("KR_SCREEN_DUMP")) {
        light.save(QStringLiteral("/tmp/dock_close_light.png"));
        dark.save(QStringLiteral("/tmp/dock_close_dark.png"));
    }
    // The light scheme's cross is dark ink; in the dark scheme it is that
    // ink inverted; and the screen shows what the button draws.
    CAPTURE(middle(light));
    CAPTURE(middle(dark));
    CHECK(middle(light) < 128);
    // For a light value of 40 the dark one should be 255 - 40 = 215, and anything from 207 to 223
    // is accepted.
    CHECK(std::abs(middle(dark) - (255 - middle(light))) <= 8);
    const QImage own = close->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb back = close->palette().color(QPalette::Window).rgb();
    // A pixel counts as ink when its grey is more than 60 steps from the background, in either
    // direction. The test so works for light ink on dark as well as the reverse.
    const auto isInk = [back](QRgb p) { return std::abs(qGray(p) - qGray(back)) > 60; };
    const auto ownInk = KrInkShare(own, dark, isInk);
    CHECK(ownInk.first > 5);
    CHECK(ownInk.second >= 0.9);
    // The same comparison with the two images swapped, so the match must hold from the screen to
    // the button's drawing too.
    CHECK(KrInkShare(dark, own, isInk).second >= 0.9);
    // A widget does not own the style set on it. The dock outlives the style here, so it has to
    // let go of it before the delete.
    dock->setStyle(nullptr);
    delete style;
}
