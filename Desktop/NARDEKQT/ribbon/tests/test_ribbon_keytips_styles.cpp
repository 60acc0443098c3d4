// The ribbon bar's key tips, the corner it keeps beside a maximized drawing
// window, and the ribbon's shared styles.
#include "KrRibbonBarImpl.h"
#include "KrRibbonStyles.h"
#include "KrSystemServicesStub.h"
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <doctest/doctest.h>

namespace {
struct ThemeServices : CKrSystemServicesStub
{
    int GetColorTheme() const override { return theme; }
    int theme = 0;
};

struct ThemeScope
{
    ThemeServices services;
    CKrSystemServices* previous = GetKrSystemServices();
    ThemeScope() { SetKrSystemServices(&services); }
    ~ThemeScope() { SetKrSystemServices(previous); }
};

void tipKey(QWidget* to, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QKeyEvent event(type, key, modifiers, text);
    QCoreApplication::sendEvent(to, &event);
}

// Alt pressed and released alone.
void tipAlt(QWidget* to)
{
    tipKey(to, QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    tipKey(to, QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
}

// A key typed; whether the widget got it (the ribbon takes a tip's key).
bool tipType(QLineEdit* to, int key, const QString& text)
{
    const QString before = to->text();
    tipKey(to, QEvent::KeyPress, key, Qt::NoModifier, text);
    tipKey(to, QEvent::KeyRelease, key, Qt::NoModifier, text);
    return to->text() != before;
}

// A main window with the ribbon bar as its menu widget, a line that has
// the keyboard and two pages.
struct TipWindow
{
    QMainWindow window;
    CKrRibbonBarImpl* bar = new CKrRibbonBarImpl(&window);
    QLineEdit* line = new QLineEdit;
    int shownOrHidden = 0;
    TipWindow()
    {
        window.setMenuWidget(bar);
        window.setCentralWidget(line);
        bar->AddPage(nullptr, QStringLiteral("Home"), QStringLiteral("G.Home"));
        bar->AddPage(nullptr, QStringLiteral("Hatch"), QStringLiteral("G.Hatch"));
        QObject::connect(static_cast<CKrRibbonBar*>(bar)->GetQuickAccessShowHideAction(), &QAction::triggered, [this] { ++shownOrHidden; });
        window.resize(800, 600);
        window.show();
        line->setFocus();
        QApplication::processEvents();
    }
    QStringList labels() const
    {
        QStringList names;
        for (QLabel* label : bar->findChildren<QLabel*>())
            if (label->objectName().startsWith(QLatin1String("KeyTip_")) && label->isVisible())
                names << label->objectName().mid(7);
        names.sort();
        return names;
    }
};
} // namespace

TEST_CASE("ribbon key tips: Alt alone shows them while enabled, a tip's key runs it, other keys pass")
{
    TipWindow w;
    // Disabled: Alt does nothing.
    tipAlt(w.line);
    CHECK_FALSE(w.bar->IsKeyTipsShowing());

    w.bar->SetKeyTipsEnabled(true);
    tipAlt(w.line);
    REQUIRE(w.bar->IsKeyTipsShowing());
    // The application button, the quick access entry, then the tabs by their
    // first free letter (Hatch's H is taken by Home).
    CHECK(w.bar->GetKeyTips() == QStringList({"F", "1", "H", "A"}));
    CHECK(w.labels() == QStringList({"1", "A", "F", "H"}));

    // A key without a tip reaches the line; the tips stay.
    CHECK(tipType(w.line, Qt::Key_X, QStringLiteral("x")));
    CHECK(w.bar->IsKeyTipsShowing());
    // A tip's key is the ribbon's: the Hatch page becomes current.
    CHECK_FALSE(tipType(w.line, Qt::Key_A, QStringLiteral("a")));
    CHECK(w.bar->GetCurrentPageIndex() == 1);
    CHECK_FALSE(w.bar->IsKeyTipsShowing());
    CHECK(w.labels().isEmpty());

    // The quick access entry by its number.
    tipAlt(w.line);
    CHECK_FALSE(tipType(w.line, Qt::Key_1, QStringLiteral("1")));
    CHECK(w.shownOrHidden == 1);

    // Alt a second time, Escape, a click, disabling: the tips go.
    const auto putAway = [&](const std::function<void()>& how) {
        tipAlt(w.line);
        REQUIRE(w.bar->IsKeyTipsShowing());
        how();
        CHECK_FALSE(w.bar->IsKeyTipsShowing());
    };
    putAway([&] { tipAlt(w.line); });
    putAway([&] { tipKey(w.line, QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier); });
    putAway([&] {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.line, &press);
    });
    putAway([&] { w.bar->SetKeyTipsEnabled(false); });

    // Alt held for another key (Alt+F) shows nothing on its release.
    w.bar->SetKeyTipsEnabled(true);
    tipKey(w.line, QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    tipKey(w.line, QEvent::KeyPress, Qt::Key_F, Qt::AltModifier, QStringLiteral("f"));
    tipKey(w.line, QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    CHECK_FALSE(w.bar->IsKeyTipsShowing());
    // A hidden page's tab has no tip.
    static_cast<QWidget*>(w.bar->GetPage(1))->setVisible(false);
    tipAlt(w.line);
    CHECK(w.bar->GetKeyTips() == QStringList({"F", "1", "H"}));
}

TEST_CASE("ribbon corner: a maximized drawing window leaves the application button and the quick access bar in "
          "place; its own buttons take the right-hand corner")
{
    QMainWindow window;
    auto* bar = new CKrRibbonBarImpl(&window);
    window.setMenuWidget(bar);
    auto* area = new QMdiArea;
    window.setCentralWidget(area);
    QMdiSubWindow* drawing = area->addSubWindow(new QWidget);
    drawing->setWindowTitle(QStringLiteral("drawing.dwg"));
    window.resize(900, 600);
    window.show();
    QApplication::processEvents();
    QWidget* corner = bar->GetQuickAccessBar()->parentWidget();
    REQUIRE(bar->cornerWidget(Qt::TopLeftCorner) == corner);
    // Filled again, the application and help menus still open from their
    // buttons.
    bar->SetupSystemButton(nullptr);
    bar->SetupSystemButton(nullptr);
    bar->CreateSystemMenu();
    bar->CreateSystemMenu();
    CHECK(static_cast<QToolButton*>(bar->GetSystemButton())->menu() == bar->GetApplicationMenu());
    auto* help = bar->findChild<QToolButton*>(QStringLiteral("HelpButton"));
    REQUIRE(help);
    CHECK(help->menu());
    // A page makes the bar taller than its menu row; the corner stays in
    // the row, above the tabs.
    bar->AddPage(nullptr, QStringLiteral("Home"), QStringLiteral("G.Home"));
    QApplication::processEvents();
    const auto inMenuRow = [&] {
        const QWidget* tabs = bar->findChild<QWidget*>(QStringLiteral("RibbonTabs"));
        return tabs && corner->geometry().bottom() < tabs->mapTo(bar, QPoint(0, 0)).y();
    };
    CHECK(bar->height() > corner->height() + 20);
    CHECK(inMenuRow());

    for (int round = 0; round < 2; ++round) {
        CAPTURE(round);
        drawing->showMaximized();
        QApplication::processEvents();
        QApplication::processEvents();
        CHECK(bar->cornerWidget(Qt::TopLeftCorner) == corner);
        CHECK(corner->isVisible());
        CHECK(inMenuRow());
        CHECK(bar->GetSystemButton()->isVisible());
        // The drawing's minimize, restore and close buttons.
        QWidget* buttons = bar->cornerWidget(Qt::TopRightCorner);
        REQUIRE(buttons);
        CHECK(buttons->isVisible());
        // Nothing else of the drawing's shows over the corner.
        for (QWidget* child : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child != corner && child != buttons && child->isVisible())
                CHECK_FALSE(child->geometry().intersects(corner->geometry()));

        drawing->showNormal();
        QApplication::processEvents();
        CHECK(bar->cornerWidget(Qt::TopLeftCorner) == corner);
        CHECK(corner->isVisible());
        CHECK((!bar->cornerWidget(Qt::TopRightCorner) || !bar->cornerWidget(Qt::TopRightCorner)->isVisible()));
    }
}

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
    CHECK(static_cast<QStyle*>(GetRibbonButtonStyle()) != static_cast<QStyle*>(GetRibbonLargeIconMenuStyle()));
    CHECK(CKrRibbonStyle::ThemeForUIStyle(0) == 15);
    CHECK(CKrRibbonStyle::ThemeForUIStyle(2) == 17);
    CHECK(CKrRibbonStyle::ThemeForUIStyle(3) == 17);
}

TEST_CASE("ribbon minimized height: the menu row and the tab row, the menu row alone in the classic workspace")
{
    QMainWindow window;
    auto* bar = new CKrRibbonBarImpl(&window);
    window.setMenuWidget(bar);
    bar->AddPage(nullptr, QStringLiteral("Home"), QStringLiteral("ID_Home"));
    bar->AddPage(nullptr, QStringLiteral("Insert"), QStringLiteral("ID_Insert"));
    window.resize(900, 600);
    window.show();
    QApplication::processEvents();
    const int menuRow = bar->QMenuBar::sizeHint().height();
    const int tabs = bar->findChild<QTabBar*>(QStringLiteral("RibbonTabs"))->sizeHint().height();
    REQUIRE(menuRow > 0);
    REQUIRE(tabs > 0);
    // Minimized or not: the pages do not count.
    for (bool minimized : {true, false}) {
        CAPTURE(minimized);
        bar->SetMinimized(minimized);
        CHECK(bar->GetMinimizedHeight() == menuRow + tabs);
    }
    bar->setClassicWSpace(true);
    CHECK(bar->GetMinimizedHeight() == menuRow);
}
