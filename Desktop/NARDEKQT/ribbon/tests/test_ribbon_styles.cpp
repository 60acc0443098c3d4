// The ribbon's shared styles, on the kit's ribbon style, and the bar's
// minimized height.
#include "KrRibbonBarImpl.h"
#include "KrRibbonStyles.h"
#include "KrSystemServicesStub.h"
#include <QApplication>
#include <QMainWindow>
#include <doctest/doctest.h>

namespace {
// System services whose colour theme a case can change at any time through a plain field.
struct ThemeServices : CKrSystemServicesStub
{
    int GetColorTheme() const override { return theme; }
    int theme = 0;
};

struct ThemeScope
{
    ThemeServices services;
    // Initialised before the constructor's body runs, so it holds the services from before the
    // scope. The destructor puts them back, or the global pointer would outlive the local object.
    CKrSystemServices* previous = GetKrSystemServices();
    ThemeScope() { SetKrSystemServices(&services); }
    ~ThemeScope() { SetKrSystemServices(previous); }
};
} // namespace

TEST_CASE("ribbon styles: each shared style is made once, with the theme of the UI style of that moment")
{
    ThemeScope scope;
    struct Case
    {
        const char* name;
        bool (*has)();
        void (*init)();
        CKrRibbonStyle* (*get)();
        int theme;
        int expected;
    } cases[] = {
        {"button", HasRibbonButtonStyle, InitRibbonButtonStyle, [] { return static_cast<CKrRibbonStyle*>(GetRibbonButtonStyle()); },
         3, CKrRibbonStyle::kDarkTheme},
        {"menu", HasRibbonLargeIconMenuStyle, InitRibbonLargeIconMenuStyle,
         [] { return static_cast<CKrRibbonStyle*>(GetRibbonLargeIconMenuStyle()); }, 0, CKrRibbonStyle::kLightTheme},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // In the program's own test run a window may have made it already.
        const bool fresh = !c.has();
        scope.services.theme = c.theme;
        c.init();
        CKrRibbonStyle* style = c.get();
        REQUIRE(style);
        if (fresh)
            CHECK(style->GetTheme() == c.expected);
        const int theme = style->GetTheme();
        // A later change of the colour scheme does not re-theme it.
        scope.services.theme = c.theme == 0 ? 3 : 0;
        c.init();
        CHECK(c.get() == style);
        CHECK(style->GetTheme() == theme);
    }
    // Both are compared as QStyle pointers, since the two getters return different types.
    CHECK(static_cast<QStyle*>(GetRibbonButtonStyle()) != static_cast<QStyle*>(GetRibbonLargeIconMenuStyle()));
    CHECK(CKrRibbonStyle::ThemeForUIStyle(0) == 15);
    CHECK(CKrRibbonStyle::ThemeForUIStyle(2) == 17);
    CHECK(CKrRibbonStyle::ThemeForUIStyle(3) == 17);
}

TEST_CASE("ribbon minimized height: the title row and the tab row, the title row alone in the classic workspace")
{
    QMainWindow window;
    auto* bar = new CKrRibbonBarImpl(&window);
    // The window takes ownership of the bar here, so the case does not delete it.
    window.setMenuWidget(bar);
    bar->AddPage(nullptr, QStringLiteral("Home"), QStringLiteral("ID_Home"));
    bar->AddPage(nullptr, QStringLiteral("Insert"), QStringLiteral("ID_Insert"));
    window.resize(900, 600);
    window.show();
    // Lets the pending show and layout events run before any height is measured.
    QApplication::processEvents();
    // The qualified call goes past any override in the ribbon bar and yields the menu bar's own
    // height, which is the title row without tabs or pages.
    const int titleRow = bar->QMenuBar::sizeHint().height();
    const int tabs = bar->tabRow()->sizeHint().height();
    // Both parts must be above zero, or the sum could not tell a counted row from a forgotten one.
    REQUIRE(titleRow > 0);
    REQUIRE(tabs > 0);
    // Minimized or not: the pages do not count.
    for (bool minimized : {true, false}) {
        CAPTURE(minimized);
        bar->SetMinimized(minimized);
        CHECK(bar->GetMinimizedHeight() == titleRow + tabs);
    }
    // The tab row drops out of the sum although the bar still has its two pages.
    bar->setClassicWSpace(true);
    CHECK(bar->GetMinimizedHeight() == titleRow);
    // The kit's ribbon style under the program's.
    CHECK(qobject_cast<Qtitan::RibbonStyle*>(static_cast<QStyle*>(GetRibbonButtonStyle())));
}
