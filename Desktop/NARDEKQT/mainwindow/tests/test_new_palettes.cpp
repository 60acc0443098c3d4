// The new-generation palettes: docking and tabbing, auto-hide geometry,
// the delayed show and hide, the size limits, the state record, dragging
// and tab records, the title strip's look and menu, and what a person sees.
#include "KrDockTabStyle.h"
#include "KrDockWidgetImpl.h"
#include "KrDocumentManagerStub.h"
#include "KrIconHandler.h"
#include "KrNewPaletteWidget.h"
#include "KrPaletteTitleBarStyle.h"
#include "KrPreferencesImpl.h"
#include "KrProductStyle.h"
#include "KrProfileStubs.h"
#include "KrQtWidgetGeometrySaveState.h"
#include "KrRibbonStyle.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "KrTestSupport.h"
#include "KrUIStub.h"
#include <QApplication>
#include <QStyleFactory>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QResource>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QThread>
#include <QWindow>
#include <doctest/doctest.h>
#include <memory>
#include <vector>

namespace {
// Real preferences inside a stub profile: the delays and the icon setting that a case writes
// through display() are the ones the palettes get from the active profile.
struct NewPalProfile : CKrProfileStub
{
    CKrPreferencesImpl preferences;
    CKrPreferences& GetPreferences() override { return preferences; }
};
struct NewPalProfiles : CKrProfileManagerStub
{
    NewPalProfile profile;
    // The base method is const but returns a changeable profile. The cast is valid because the
    // services object that holds this manager is itself not const.
    CKrProfile* GetActiveProfile() const override { return const_cast<NewPalProfile*>(&profile); }
};

class NewPalServices : public CKrSystemServicesStub
{
public:
    int GetColorTheme() const override { return theme; }
    CKrProfileManager& GetProfileManager() override { return profiles; }
    CKrDocumentManager& GetDocumentManager() override { return documents; }
    int theme = 1;
    NewPalProfiles profiles;
    CKrDocumentManagerStub documents;
};

// The surroundings of one case. Doctest enters a case again from its top for each subcase, so
// every subcase gets a new window, new preferences and reset side widths.
struct NewPalWorld
{
    NewPalServices services;
    // Initialized before the constructor body installs the new services, so it holds the earlier
    // ones for the destructor to restore.
    CKrSystemServices* previousServices = GetKrSystemServices();
    bool resources = false;
    std::unique_ptr<QMainWindow> window;

    NewPalWorld()
    {
        SetKrSystemServices(&services);
        // The cases measure with the plain style's metrics: a main window
        // made before may have left its application style, whose icon
        // sizes follow the display preferences.
        if (qobject_cast<CKrRibbonStyle*>(QApplication::style()))
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // The result is kept because the destructor may unregister the resources only if this call
        // registered them.
        resources = QResource::registerResource(QStringLiteral(KR_PROGRAM_RESOURCES));
        // The side widths are static and outlive a window. They are reset here and again in the
        // destructor, so that a width recorded in one case does not decide the layout of the next.
        NewCKrPreservedGeometrySupport::ResetSideWidths();
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        window->setGeometry(100, 100, 900, 600);
        window->show();
        settle();
    }
    ~NewPalWorld()
    {
        KrSetPaletteMenuRunner(nullptr);
        // The window goes first and takes its palettes with it, while the services and resources
        // they may use are still in place. Restoring the services earlier would leave palettes
        // alive without the preferences they were built with.
        window.reset();
        if (resources)
            QResource::unregisterResource(QStringLiteral(KR_PROGRAM_RESOURCES));
        SetKrSystemServices(previousServices);
        NewCKrPreservedGeometrySupport::ResetSideWidths();
    }
    CKrPreferencesDisplay* display() { return services.profiles.profile.preferences.GetDisplay(); }
    // Handles what is pending in four rounds, because a layout or show event can post the next
    // one. It does not wait for timers, so cases with delays call the timeout slots themselves or
    // loop on their own.
    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }
    // Builds, docks and shows a palette that the window owns. On the left or right the dock is
    // then sized to the content plus the strip, so the default 300 asks for 324 with a strip of
    // 24. On the top or bottom contentWidth has no effect.
    NewCKrPaletteWidget* make(const char* name, Qt::DockWidgetArea area, int contentWidth = 300)
    {
        auto* palette = new NewCKrPaletteWidget(window.get());
        palette->setObjectName(QString::fromLatin1(name));
        palette->setWindowTitle(QString::fromLatin1(name));
        auto* content = new QLabel(QString::fromLatin1(name));
        // A low minimum lets the docks become narrow. The label's text would otherwise set the
        // lower bound.
        content->setMinimumWidth(50);
        palette->SetContent(content);
        window->addDockWidget(area, palette);
        palette->show();
        settle();
        if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) {
            // The resize comes after the show and a round of events, since resizeDocks distributes
            // the space of docks that are already laid out.
            window->resizeDocks({palette}, {contentWidth + palette->TitleStripWidth()}, Qt::Horizontal);
            settle();
        }
        return palette;
    }
    int separator() const
    {
        return window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, window.get());
    }
};

// What a palette's signal said, in order.
struct NewPalHeard
{
    QList<bool> values;
    int count() const { return values.size(); }
    bool isEmpty() const { return values.isEmpty(); }
    // Needs at least one value, as QList::last() may not be called on an empty list. The cases
    // test isEmpty() first.
    bool last() const { return values.last(); }
};
// The record lives on the heap and is deleted when the palette is destroyed, so a reference to it
// may not be used after that. Connect before the action under test, because earlier signals are
// not caught.
NewPalHeard* newPalListen(NewCKrPaletteWidget* palette, void (NewCKrPaletteWidget::*signal)(bool))
{
    auto* heard = new NewPalHeard;
    QObject::connect(palette, signal, palette, [heard](bool on) { heard->values << on; });
    QObject::connect(palette, &QObject::destroyed, [heard] { delete heard; });
    return heard;
}
NewPalHeard* newPalListen(NewCKrPaletteWidget* palette, void (NewCKrPaletteWidget::*signal)())
{
    auto* heard = new NewPalHeard;
    // The signal has no argument, so a true is stored for each emission and count() gives the
    // number of emissions.
    QObject::connect(palette, signal, palette, [heard] { heard->values << true; });
    QObject::connect(palette, &QObject::destroyed, [heard] { delete heard; });
    return heard;
}

// The results stand at file level because newPalRecordMenu is a plain function without an object
// to keep them in. They hold the entries of the latest menu.
QStringList newPalMenuSeen;
QList<bool> newPalMenuEnabled;
void newPalRecordMenu(QMenu* menu, const QPoint&)
{
    newPalMenuSeen.clear();
    newPalMenuEnabled.clear();
    // Separators are skipped in both lists, so that an index in the texts names the same entry in
    // the enabled flags.
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) {
            newPalMenuSeen << action->text();
            newPalMenuEnabled << action->isEnabled();
        }
}

// Sends the event straight to the widget and returns once it is handled, so the real pointer does
// not move. A release reports no button as still held, the other types report the left one.
void newPalMouse(QWidget* target, QEvent::Type type, QPoint pos = QPoint(2, 2))
{
    QMouseEvent event(type, pos, target->mapToGlobal(pos), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}
} // namespace

TEST_CASE("new palettes dock: tabbing, title bars by area, the width of a lone side, floating back inside")
{
    NewPalWorld world;
    SUBCASE("a second palette on the left joins the first as a tab; closing one ends the tabbing for both")
    {
        NewCKrPaletteWidget* first = world.make("A", Qt::LeftDockWidgetArea);
        NewPalHeard& firstHeard = *newPalListen(first, &NewCKrPaletteWidget::tabified);
        // Built by hand and not by make(), because the listener has to be connected before the
        // dock joins the first one and the tabbed signal is sent.
        NewCKrPaletteWidget* second = new NewCKrPaletteWidget(world.window.get());
        NewPalHeard& secondHeard = *newPalListen(second, &NewCKrPaletteWidget::tabified);
        second->SetContent(new QLabel(QStringLiteral("B")));
        world.window->addDockWidget(Qt::LeftDockWidgetArea, second);
        second->show();
        NewPalWorld::settle();
        CHECK(world.window->tabifiedDockWidgets(first).contains(second));
        REQUIRE_FALSE(firstHeard.isEmpty());
        REQUIRE_FALSE(secondHeard.isEmpty());
        CHECK(firstHeard.last());
        CHECK(secondHeard.last());
        second->close();
        NewPalWorld::settle();
        // Closing one of two tabs leaves no group, so the palette that stays open hears false as
        // well as the closed one.
        CHECK_FALSE(firstHeard.last());
        CHECK_FALSE(secondHeard.last());
        CHECK(second->Matches(NewPalClosed));
    }
    SUBCASE("title bars follow the area")
    {
        struct Row
        {
            Qt::DockWidgetArea area;
            quint32 titleFlag;
        };
        const Row rows[] = {{Qt::TopDockWidgetArea, NewPalHorizontalTitle},
                            {Qt::LeftDockWidgetArea, NewPalVerticalTitle | NewPalStripLeft},
                            {Qt::RightDockWidgetArea, NewPalVerticalTitle | NewPalStripRight}};
        for (const Row& row : rows) {
            CAPTURE(int(row.area));
            NewCKrPaletteWidget* palette = world.make("P", row.area);
            // Flags() also carries states such as closed or limits stored. The mask keeps the
            // title bits, so a change in another state does not disturb the comparison.
            CHECK((palette->Flags() & 0x1F00) == row.titleFlag);
            if (row.area == Qt::TopDockWidgetArea) {
                REQUIRE(palette->titleBarWidget());
                CHECK(palette->titleBarWidget()->objectName() == QStringLiteral("CKrHorizontalTitlebarWidget"));
                CHECK_FALSE(palette->VerticalTitleBar()->PinButton()->isVisible());
            } else {
                QWidget* strip = palette->VerticalTitleBar();
                CHECK(strip->isVisible());
                // The strip lies on the outer edge of the window, with one pixel of tolerance. For
                // a palette 324 wide docked right, a strip of 24 has to start at 299 or later.
                const QPoint at = strip->mapTo(palette, QPoint(0, 0));
                if (row.area == Qt::LeftDockWidgetArea)
                    CHECK(at.x() <= 1);
                else
                    CHECK(at.x() + strip->width() >= palette->width() - 1);
            }
            // Removes the palette before the next row, so that each area is measured without a
            // neighbour from the row before.
            delete palette;
        }
    }
    SUBCASE("a palette alone on the right takes the recorded right width, or none without one")
    {
        // Made on the top first, because make() would set a width itself for a side area. Moving
        // it to the right afterwards shows the width that the palette chooses alone.
        NewCKrPaletteWidget* plain = world.make("N", Qt::TopDockWidgetArea);
        world.window->addDockWidget(Qt::RightDockWidgetArea, plain);
        NewPalWorld::settle();
        CHECK(plain->width() < 250);
        // The recorded width applies to a palette that is alone on its side, so the first one has
        // to go before the second is docked there.
        delete plain;
        NewCKrPreservedGeometrySupport::SetSideWidth(Qt::RightDockWidgetArea, 250);
        NewCKrPaletteWidget* palette = world.make("R", Qt::TopDockWidgetArea);
        world.window->addDockWidget(Qt::RightDockWidgetArea, palette);
        NewPalWorld::settle();
        CHECK(palette->width() == 250);
    }
    SUBCASE("floated by a double click on its strip a right palette comes back inside, then to its last "
            "floating place")
    {
        NewCKrPaletteWidget* palette = world.make("F", Qt::RightDockWidgetArea);
        palette->setFloating(true);
        NewPalWorld::settle();
        palette->setGeometry(150, 160, 210, 260);
        NewPalWorld::settle();
        emit palette->dragFinished(); // records the position, as a finished drag does
        NewPalWorld::settle();
        palette->setFloating(false);
        world.window->addDockWidget(Qt::RightDockWidgetArea, palette);
        NewPalWorld::settle();
        // The strip has to be the right one again before the double click, otherwise the event
        // would go to a title bar that is not in use.
        REQUIRE(palette->Matches(NewPalStripRight));
        newPalMouse(palette->VerticalTitleBar(), QEvent::MouseButtonDblClick);
        NewPalWorld::settle();
        CHECK(palette->isFloating());
        // Position and size are those recorded by dragFinished above. Docking in between gave the
        // palette another geometry but left the record alone.
        CHECK(palette->pos() == QPoint(150, 160));
        CHECK(palette->size() == QSize(210, 260));
    }
}

TEST_CASE("new palettes' auto-hide geometry: strip, wrapper beside it, size limits, groups and disabling")
{
    NewPalWorld world;
    const int s = world.separator();
    struct Row
    {
        const char* name;
        Qt::DockWidgetArea area;
        int minW;
        int maxW;
        int extra; // spacing beside the separator
    };
    const Row rows[] = {{"left", Qt::LeftDockWidgetArea, -1, -1, 0},
                        {"right", Qt::RightDockWidgetArea, -1, -1, 1},
                        {"min 200", Qt::LeftDockWidgetArea, 200, -1, 0},
                        {"max 150 over min 200", Qt::LeftDockWidgetArea, 200, 150, 0}};
    for (const Row& row : rows) {
        CAPTURE(row.name);
        NewCKrPaletteWidget* palette = world.make(row.name, row.area, 300);
        const int c = palette->GetContent()->width();
        const int t = palette->TitleStripWidth();
        // Fixes the strip at 24, the number that the limits below are reduced by.
        CHECK(t == 24);
        if (row.minW > 0)
            palette->setMinimumWidth(row.minW);
        if (row.maxW > 0)
            palette->setMaximumWidth(row.maxW);
        if (row.minW > 0 || row.maxW > 0) {
            // A small content so that the limits decide the wrapper's width.
            palette->GetContent()->setMinimumWidth(10);
        }
        // Measured before auto-hide is switched on, because the content then moves into the
        // wrapper and the palette shrinks to its strip.
        const int contentWidth = palette->GetContent()->width();
        palette->SetAutohide(true);
        NewPalWorld::settle();
        REQUIRE(palette->IsContentInWrapper());
        CHECK(palette->width() == t);
        // The wrapper holds the content and the separator but not the strip, so limits set on the
        // palette lose the strip and gain the separator. A minimum of 200 gives 176 + s. A maximum
        // of 150 gives 126 + s and, applied last, wins over the minimum.
        int expected = contentWidth + s + row.extra;
        if (row.minW > 0)
            expected = qMax(expected, row.minW - t + s);
        if (row.maxW > 0)
            expected = qMin(expected, row.maxW - t + s);
        CHECK(palette->Wrapper()->width() == expected);
        const QRect strip(palette->mapTo(world.window.get(), QPoint(0, 0)), palette->size());
        if (row.area == Qt::LeftDockWidgetArea)
            CHECK(palette->Wrapper()->x() == strip.right() + 1);
        else
            CHECK(palette->Wrapper()->geometry().right() + 1 == strip.left());
        (void)c;
        delete palette;
    }

    SUBCASE("a tab group where one docked member has no vertical strip does not switch")
    {
        // The loop above has deleted its palettes by now, so this group consists of the two made
        // here.
        NewCKrPaletteWidget* left = world.make("G1", Qt::LeftDockWidgetArea);
        NewCKrPaletteWidget* top = world.make("G2", Qt::TopDockWidgetArea);
        REQUIRE_FALSE((top->Flags() & NewPalVerticalTitle));
        // Joined to the left group without hearing of its new area, it keeps
        // its horizontal title bar.
        top->blockSignals(true);
        world.window->tabifyDockWidget(left, top);
        top->blockSignals(false);
        NewPalWorld::settle();
        REQUIRE(world.window->tabifiedDockWidgets(left).contains(top));
        REQUIRE_FALSE((top->Flags() & NewPalVerticalTitle));
        // A tab group switches as a whole or not at all. The top palette has no vertical strip to
        // collapse to, so the request on the left one changes neither of them.
        left->SetAutohide(true);
        CHECK_FALSE(left->IsAutohideOn());
        CHECK_FALSE(top->IsAutohideOn());
        CHECK_FALSE(left->IsContentInWrapper());
    }
    SUBCASE("disabling auto-hide on a collapsed palette expands it, switches it off and disables the pin")
    {
        NewCKrPaletteWidget* palette = world.make("D", Qt::LeftDockWidgetArea);
        palette->SetAutohide(true);
        palette->Collapse();
        REQUIRE(palette->IsCollapsed());
        CHECK_FALSE(palette->Wrapper()->isVisible());
        // Disabling has to undo the state completely. If the content stayed in the hidden wrapper,
        // the user could not reach it, because the pin that would bring it back is disabled too.
        palette->SetAutohideDisabled(true);
        CHECK_FALSE(palette->IsCollapsed());
        CHECK_FALSE(palette->IsAutohideOn());
        CHECK_FALSE(palette->IsContentInWrapper());
        CHECK_FALSE(palette->VerticalTitleBar()->PinButton()->isEnabled());
        CHECK(palette->GetContent()->parentWidget() != palette->Wrapper());
        // Allowing auto-hide again enables the pin. The content was already back in the palette
        // before this call.
        palette->SetAutohideDisabled(false);
        CHECK(palette->VerticalTitleBar()->PinButton()->isEnabled());
    }
}

TEST_CASE("new palettes show and hide after the delays; focus inside keeps them open; only the front tab acts")
{
    NewPalWorld world;
    world.display()->SetDisplayPaletteShowDelay(300);
    world.display()->SetDisplayPaletteHideDelay(800);
    NewCKrPaletteWidget* palette = world.make("H", Qt::LeftDockWidgetArea);
    palette->SetAutohide(true);
    NewPalWorld::settle();
    NewCKrAutohideHandler* handler = palette->AutohideHandler();
    REQUIRE(handler->IsActive());
    // Moves the real pointer far away from the window, so that a hover check finds it outside the
    // palette and does not ask for it to stay open.
    QCursor::setPos(QPoint(-4000, -4000));
    // The timers' ends are driven by hand below, one call per timer, in the
    // order the delays give; switching on made a first request, dropped here.
    handler->SetActive(false);

    SUBCASE("leaving and coming back within the hide delay keeps it expanded")
    {
        // The pointer leaves at 0 ms and returns at once. The show delay of 300 ends before the
        // hide delay of 800, and the later end must then find nothing to collapse and leave no
        // request pending.
        handler->RequestHide();
        handler->RequestShow();
        handler->onShowTimeout(); // 300 ms
        handler->onHideTimeout(); // 800 ms
        CHECK_FALSE(palette->IsCollapsed());
        CHECK(handler->PendingCount() == 0);
    }
    SUBCASE("entering a collapsed strip expands it when the show delay ends")
    {
        palette->Collapse();
        REQUIRE(palette->IsCollapsed());
        handler->RequestShow();
        handler->onShowTimeout();
        CHECK_FALSE(palette->IsCollapsed());
        CHECK(palette->Wrapper()->isVisible());
    }
    SUBCASE("a hide delay of 2 s: collapsed after it, not before")
    {
        world.display()->SetDisplayPaletteShowDelay(0);
        world.display()->SetDisplayPaletteHideDelay(2000);
        // With the pointer outside, this check asks for hiding. The 50 ms that follow show that
        // the palette does not collapse at once, and the end of the two seconds is called by hand
        // to keep the case short.
        handler->CheckHover();
        QThread::msleep(50);
        QApplication::processEvents();
        CHECK_FALSE(palette->IsCollapsed());
        handler->onHideTimeout();
        CHECK(palette->IsCollapsed());
    }
    SUBCASE("a focused line edit inside keeps it expanded; focus on the drawing collapses it")
    {
        auto* edit = new QLineEdit(palette->GetContent());
        edit->show();
        // A widget gets the keyboard focus only in the active window, so the window is activated
        // before setFocus().
        QApplication::setActiveWindow(world.window.get());
        edit->setFocus();
        handler->UpdateFocusInside();
        CHECK(handler->IsFocusInside());
        // The pointer is outside, so hover alone would lead to a collapse. The focus in the line
        // edit holds the palette open even when the hide timeout is called.
        handler->CheckHover();
        handler->onShowTimeout();
        handler->onHideTimeout();
        CHECK_FALSE(palette->IsCollapsed());
        world.window->centralWidget()->setFocusPolicy(Qt::StrongFocus);
        world.window->centralWidget()->setFocus();
        // The handler keeps the focus state as a value of its own, so it is updated before the
        // next hover check decides whether hiding is allowed.
        handler->UpdateFocusInside();
        CHECK_FALSE(handler->IsFocusInside());
        handler->CheckHover();
        handler->onHideTimeout();
        CHECK(palette->IsCollapsed());
    }
    SUBCASE("a palette that is not the front tab never expands or collapses by timer")
    {
        // Called by hand in place of another tab coming to the front. While the palette is not in
        // front, both timeouts leave it as it is: expanded here, collapsed further down.
        palette->onVisibilityChanged(false);
        handler->RequestHide();
        handler->onHideTimeout();
        CHECK_FALSE(palette->IsCollapsed());
        palette->onVisibilityChanged(true);
        palette->Collapse();
        palette->onVisibilityChanged(false);
        handler->RequestShow();
        handler->onShowTimeout();
        CHECK(palette->IsCollapsed());
    }
    SUBCASE("clicking the tab of a collapsed palette expands it and its group")
    {
        // The new palette joins the tab group and takes over its auto-hide state, as the REQUIRE
        // below demands. Collapsing it then collapses the first one too.
        NewCKrPaletteWidget* other = world.make("H2", Qt::LeftDockWidgetArea);
        NewPalWorld::settle();
        REQUIRE(world.window->tabifiedDockWidgets(other).contains(palette));
        REQUIRE(other->IsAutohideOn());
        other->raise();
        NewPalWorld::settle();
        other->Collapse();
        REQUIRE(other->IsCollapsed());
        REQUIRE(palette->IsCollapsed());
        // The record of the tab bar and index is refreshed first, because the group has just
        // changed. An old index could name the tab of the other palette.
        NewCKrPaletteTabManager::Instance()->RefreshTabInfo(other);
        const NewCKrPaletteTabManager::TabInfo info = NewCKrPaletteTabManager::Instance()->Info(other);
        REQUIRE(info.valid);
        emit info.tabBar->tabBarClicked(info.index);
        CHECK_FALSE(other->IsCollapsed());
        CHECK_FALSE(palette->IsCollapsed());
    }
}

TEST_CASE("size-limit properties reach the stored limits only while they are stored")
{
    NewPalWorld world;
    NewCKrPaletteWidget* palette = world.make("L", Qt::LeftDockWidgetArea);
    SUBCASE("without the store flag the property stays and the limits are unchanged")
    {
        // Without the store flag the value remains an ordinary dynamic property. The stored
        // minimum keeps its -1, which stands for no limit.
        palette->setProperty("KrStoreMinMaxSize", false);
        palette->setProperty("KrMinSizeW", 250);
        CHECK(palette->property("KrMinSizeW").toInt() == 250);
        CHECK(palette->StoredMinimumSize().width() == -1);
    }
    SUBCASE("while stored: a width property goes to the stored limits, strip included; a string is ignored")
    {
        palette->SetAutohide(true);
        REQUIRE(palette->Matches(NewPalLimitsStored));
        const int t = palette->TitleStripWidth();
        palette->setProperty("KrMaxSizeW", 400);
        // The property gives the width of the content and the strip is added: 400 + 24 = 424. The
        // property is consumed in the process, so reading it afterwards gives an invalid value.
        CHECK(palette->StoredMaximumSize().width() == 400 + t);
        CHECK_FALSE(palette->property("KrMaxSizeW").isValid());
        // The text would convert to 250, but it is the type that counts. A string is ignored and
        // the stored height stays as it was.
        palette->setProperty("KrMinSizeH", QStringLiteral("250"));
        CHECK(palette->StoredMinimumSize().height() != 250);
        // Heights are stored as given. The strip of a palette docked left takes up width, so
        // nothing is added to the 120.
        palette->setProperty("KrMinSizeH", 120);
        CHECK(palette->StoredMinimumSize().height() == 120);
        // Switching auto-hide off puts the stored limits onto the palette. Values set while it was
        // on therefore take effect here, the maximum width with its strip.
        palette->SetAutohide(false);
        CHECK(palette->minimumHeight() == 120);
        CHECK(palette->maximumWidth() == 400 + t);
    }
}

TEST_CASE("the new palettes' state record: hidden auto-hide palettes, first show of a floating record, "
          "off-screen places, pending auto-hide")
{
    NewPalWorld world;
    SUBCASE("a hidden docked auto-hidden palette reports its wrapper and stays so while hidden")
    {
        NewCKrPaletteWidget* palette = world.make("S", Qt::LeftDockWidgetArea);
        palette->SetAutohide(true);
        NewPalWorld::settle();
        // Taken while the palette is still shown. The record must report this size later, not the
        // narrow strip that the palette itself has become.
        const QSize wrapper = palette->Wrapper()->size();
        palette->hide();
        // The second round repeats the reading after the events have run, so neither
        // GetDockWidgetData() nor the hidden state may change what is reported.
        for (int round = 0; round < 2; ++round) {
            const DockWidgetData data = palette->GetDockWidgetData();
            CHECK(data.isautohideenabled);
            CHECK(data.widW == wrapper.width());
            CHECK(data.widH == wrapper.height());
            CHECK_FALSE(data.visible);
            NewPalWorld::settle();
        }
    }
    SUBCASE("a visible floating record places the palette on its first show only; showing again restores nothing")
    {
        // Not made with make(), which would show the palette at once and use up the first show
        // that the record is meant for.
        auto* palette = new NewCKrPaletteWidget(world.window.get());
        palette->SetContent(new QLabel(QStringLiteral("X")));
        world.window->addDockWidget(Qt::LeftDockWidgetArea, palette);
        DockWidgetData data;
        data.visible = true;
        data.floating = true;
        data.x = 220;
        data.y = 230;
        data.w = 240;
        data.h = 250;
        data.dockpos = 1;
        palette->SetDockWidgetData(data);
        NewPalWorld::settle();
        CHECK(palette->isFloating());
        CHECK(palette->geometry() == QRect(220, 230, 240, 250));
        // The move makes a second restore visible: if the record were applied again, the palette
        // would jump back from (300, 310) to (220, 230).
        palette->move(300, 310);
        palette->show();
        NewPalWorld::settle();
        CHECK(palette->pos() == QPoint(300, 310));
    }
    SUBCASE("a floating place on no screen is centred on the main window's screen")
    {
        auto* palette = new NewCKrPaletteWidget(world.window.get());
        palette->SetContent(new QLabel(QStringLiteral("Y")));
        world.window->addDockWidget(Qt::LeftDockWidgetArea, palette);
        // Connected before the record is applied, since the correction of the place announces
        // itself through this signal.
        NewPalHeard& finished = *newPalListen(palette, &NewCKrPaletteWidget::dragFinished);
        DockWidgetData data;
        data.visible = true;
        data.floating = true;
        data.x = -30000;
        data.y = -30000;
        data.w = 200;
        data.h = 200;
        data.dockpos = 1;
        palette->SetDockWidgetData(data);
        NewPalWorld::settle();
        const QRect screen = world.window->screen()->geometry();
        CHECK(palette->geometry().center() == screen.center());
        CHECK(finished.count() >= 1);
    }
    SUBCASE("auto-hide set for a hidden palette with pending applies on the next show")
    {
        NewCKrPaletteWidget* palette = world.make("Q", Qt::LeftDockWidgetArea);
        palette->hide();
        NewPalWorld::settle();
        // Starts from the palette's own record and changes a few fields, so the remaining ones
        // stay consistent with its present place.
        DockWidgetData data = palette->GetDockWidgetData();
        data.isautohideenabled = true;
        data.pending = true;
        data.w = 260;
        data.visible = false;
        palette->SetDockWidgetData(data);
        // The record asked for a hidden palette, so auto-hide waits until this show. Pending has
        // to be cleared then, or a later show would apply it again.
        palette->show();
        NewPalWorld::settle();
        CHECK(palette->IsAutohideOn());
        CHECK(palette->IsContentInWrapper());
        CHECK_FALSE(palette->StoredState().pending);
    }
}

TEST_CASE("new palettes' drags, side widths, the separator's shortcut guard and the tab bar counts")
{
    NewPalWorld world;
    // One instance serves all palettes and outlives the worlds, so a drag has to return it to
    // state 0 before the next case begins.
    NewCKrPaletteDragSupport* drag = NewCKrPaletteDragSupport::Instance();
    SUBCASE("a release on the strip without a move emits neither drag signal")
    {
        NewCKrPaletteWidget* palette = world.make("D1", Qt::LeftDockWidgetArea);
        NewPalHeard& started = *newPalListen(palette, &NewCKrPaletteWidget::dragStarted);
        NewPalHeard& finished = *newPalListen(palette, &NewCKrPaletteWidget::dragFinished);
        newPalMouse(palette->VerticalTitleBar(), QEvent::MouseButtonPress);
        newPalMouse(palette->VerticalTitleBar(), QEvent::MouseButtonRelease);
        CHECK(started.isEmpty());
        CHECK(finished.isEmpty());
        CHECK(drag->State() == 0);
    }
    SUBCASE("a palette docked right is dragged by its strip on the right edge, held where it was grabbed")
    {
        NewCKrPaletteWidget* palette = world.make("D5", Qt::RightDockWidgetArea);
        REQUIRE((palette->Flags() & NewPalStripRight));
        NewCKrPaletteTitleBarWidget* strip = palette->VerticalTitleBar();
        REQUIRE(strip->parentWidget() != palette);
        NewPalHeard& started = *newPalListen(palette, &NewCKrPaletteWidget::dragStarted);
        NewPalHeard& finished = *newPalListen(palette, &NewCKrPaletteWidget::dragFinished);
        const QPoint grab(strip->width() / 2, 60);
        const QPoint grabGlobal = strip->mapToGlobal(grab);
        // The strip is not a child of the palette here, so the point is carried over through
        // global coordinates. It marks where the pointer holds the palette, and the later
        // positions are derived from it.
        const QPoint inPalette = palette->mapFromGlobal(grabGlobal);
        REQUIRE(inPalette.x() > palette->width() / 2);
        newPalMouse(strip, QEvent::MouseButtonPress, grab);
        // No further than the start-drag distance: still docked.
        newPalMouse(strip, QEvent::MouseMove, grab - QPoint(QApplication::startDragDistance(), 0));
        CHECK_FALSE(palette->isFloating());
        // Moves 250 pixels to the left and 20 down, well beyond the start-drag distance, so the
        // palette leaves its dock.
        newPalMouse(strip, QEvent::MouseMove, grab - QPoint(250, -20));
        REQUIRE(palette->isFloating());
        CHECK(QWidget::mouseGrabber() == palette);
        const QMargins frame = palette->windowHandle() ? palette->windowHandle()->frameMargins() : QMargins();
        const QPoint pointer = grabGlobal - QPoint(250, -20);
        // pos() includes the window frame while the grab point is measured inside it, so the frame
        // is subtracted too. With the pointer at (600, 300), a grab at (310, 60) and a frame of 4
        // and 30, the palette stands at (286, 210).
        CHECK(palette->pos() == pointer - inPalette - QPoint(frame.left(), frame.top()));
        // The dock has the pointer now; it follows, still held at the grab.
        const QPoint further = pointer - QPoint(40, 10);
        newPalMouse(palette, QEvent::MouseMove, palette->mapFromGlobal(further));
        CHECK(palette->pos() == further - inPalette - QPoint(frame.left(), frame.top()));
        CHECK_FALSE(started.isEmpty());
        // The release goes to the palette because it holds the mouse grab by now. It must let go
        // of the grab, or the rest of the application would receive no mouse events.
        newPalMouse(palette, QEvent::MouseButtonRelease, palette->mapFromGlobal(further));
        NewPalWorld::settle();
        CHECK(QWidget::mouseGrabber() == nullptr);
        CHECK(palette->isFloating());
        CHECK_FALSE(finished.isEmpty());
    }
    SUBCASE("a drag that ends docked leaves the preserved floating places as they were")
    {
        NewCKrPaletteWidget* palette = world.make("D2", Qt::LeftDockWidgetArea);
        palette->setFloating(true);
        palette->move(200, 200);
        emit palette->dragFinished();
        NewPalWorld::settle();
        // Both records are copied before the drag, so that they can be compared with whatever the
        // palette holds after it.
        const NewCKrPreservedGeometrySupport::Record previous = palette->PreservedGeometry()->Previous();
        const NewCKrPreservedGeometrySupport::Record latest = palette->PreservedGeometry()->Latest();
        NewPalHeard& started = *newPalListen(palette, &NewCKrPaletteWidget::dragStarted);
        drag->TitleBarPressed(palette);
        palette->move(260, 260);
        CHECK(started.count() == 1);
        // The palette is docked again while the drag is still running. The release that follows
        // therefore ends a drag without a floating place worth keeping.
        world.window->addDockWidget(Qt::LeftDockWidgetArea, palette);
        palette->setFloating(false);
        newPalMouse(world.window.get(), QEvent::MouseButtonRelease);
        NewPalWorld::settle();
        CHECK_FALSE(palette->isFloating());
        CHECK(palette->PreservedGeometry()->Previous().hasPos == previous.hasPos);
        CHECK(palette->PreservedGeometry()->Previous().pos == previous.pos);
        CHECK(palette->PreservedGeometry()->Latest().hasPos == latest.hasPos);
    }
    SUBCASE("resizing a left palette records the left width, through the wrapper too")
    {
        NewCKrPaletteWidget* palette = world.make("W", Qt::LeftDockWidgetArea);
        world.window->resizeDocks({palette}, {280}, Qt::Horizontal);
        NewPalWorld::settle();
        REQUIRE(palette->width() == 280);
        CHECK(NewCKrPreservedGeometrySupport::SideWidth(Qt::LeftDockWidgetArea) == 280);
        palette->SetAutohide(true);
        NewPalWorld::settle();
        // Overwrites the width recorded a moment ago. Otherwise the last check would find the old
        // 280 and pass even if the wrapper recorded nothing.
        NewCKrPreservedGeometrySupport::SetSideWidth(Qt::LeftDockWidgetArea, 1);
        const int s = palette->Wrapper()->SeparatorWidth();
        // The wrapper is given 256 pixels of content plus its separator. The recorded side width
        // leaves the separator out and adds the strip: 256 + 24 = 280.
        palette->Wrapper()->resize(256 + s, palette->Wrapper()->height());
        CHECK(NewCKrPreservedGeometrySupport::SideWidth(Qt::LeftDockWidgetArea) == 280);
    }
    SUBCASE("a shortcut override at the separator during a resize is consumed")
    {
        NewCKrPaletteWidget* palette = world.make("K", Qt::LeftDockWidgetArea);
        palette->SetAutohide(true);
        NewPalWorld::settle();
        QWidget* separator = palette->Wrapper()->Separator();
        newPalMouse(separator, QEvent::MouseButtonPress);
        REQUIRE(palette->Wrapper()->ResizeHandler()->IsDragging());
        QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_A, Qt::NoModifier);
        // A new key event starts out accepted, so it is ignored first. Only then does isAccepted()
        // show that the separator took it.
        shortcut.ignore();
        QApplication::sendEvent(separator, &shortcut);
        CHECK(shortcut.isAccepted());
        newPalMouse(separator, QEvent::MouseButtonRelease);
        CHECK_FALSE(palette->Wrapper()->ResizeHandler()->IsDragging());
    }
    SUBCASE("two valid records on one tab bar count 2; one invalid keeps the connections, both remove them")
    {
        NewCKrPaletteWidget* first = world.make("T1", Qt::LeftDockWidgetArea);
        NewCKrPaletteWidget* second = world.make("T2", Qt::LeftDockWidgetArea);
        NewCKrPaletteTabManager* tabs = NewCKrPaletteTabManager::Instance();
        tabs->RefreshTabInfo(first);
        tabs->RefreshTabInfo(second);
        QTabBar* bar = tabs->Info(first).tabBar;
        REQUIRE(bar);
        CHECK(tabs->Info(second).tabBar == bar);
        CHECK(tabs->UseCount(bar) == 2);
        CHECK(bar->hasMouseTracking());
        // The second record still uses the bar, so mouse tracking and the handler's watch on the
        // bar have to stay. Removing them now would leave the second palette without hover events
        // from its tab.
        tabs->SetValid(first, false);
        CHECK(tabs->UseCount(bar) == 1);
        CHECK(bar->hasMouseTracking());
        CHECK(second->AutohideHandler()->IsWatching(bar));
        tabs->SetValid(second, false);
        // With the last record gone the entry itself disappears instead of staying at zero, and
        // the tracking and the watch go with it.
        CHECK_FALSE(tabs->HasUseCount(bar));
        CHECK_FALSE(bar->hasMouseTracking());
        CHECK_FALSE(second->AutohideHandler()->IsWatching(bar));
    }
}

TEST_CASE("the new palettes' title strip: paint by scheme, pin border and icon, the pin menu")
{
    NewPalWorld world;
    SUBCASE("scheme 0 paints a plain frame, scheme 1 fills with colour role 1 under the silver sheet")
    {
        for (int theme : {0, 1}) {
            CAPTURE(theme);
            world.services.theme = theme;
            NewCKrPaletteWidget* palette = world.make("S", Qt::LeftDockWidgetArea);
            NewCKrPaletteTitleBarWidget* strip = palette->VerticalTitleBar();
            NewPalWorld::settle();
            CHECK(strip->styleSheet() == QStringLiteral("QFrame#CKrPaletteTitleBarWidget { background-color:silver; "
                                                        "color: black; border: 1px solid gray; }"));
            const QImage image = strip->grab().toImage();
            // A pixel from the middle of the strip's width and 30 above its lower end, away from
            // the border that both schemes draw.
            const QColor inside = image.pixelColor(strip->width() / 2, strip->height() - 30);
            if (theme == 1)
                CHECK(inside == KrProductStyle::GetQuorelColor(1));
            else
                CHECK(inside != KrProductStyle::GetQuorelColor(1));
            delete palette;
        }
    }
    SUBCASE("the pin's hover border follows role 3 in every scheme; the light icon is the dark one inverted")
    {
        const QColor hover = KrProductStyle::GetQuorelColor(3);
        const QString border = QStringLiteral("rgb(%1,%2,%3)").arg(hover.red()).arg(hover.green()).arg(hover.blue());
        QImage images[2];
        for (int theme : {1, 2}) {
            world.services.theme = theme;
            NewCKrPaletteWidget* palette = world.make("I", Qt::LeftDockWidgetArea);
            NewPalWorld::settle();
            QPushButton* pin = palette->VerticalTitleBar()->PinButton();
            CHECK(pin->styleSheet().contains(QStringLiteral("QPushButton:hover")));
            CHECK(pin->styleSheet().contains(border));
            // Puts the button into a fixed state, so that the two pictures differ by scheme and
            // not by whether the pin is in or out.
            palette->VerticalTitleBar()->UpdateAutohideButton(false);
            images[theme - 1] = pin->icon().pixmap(20, 20).toImage().convertToFormat(QImage::Format_ARGB32);
            delete palette;
        }
        CHECK(images[0] != images[1]);
        QImage dark = QIcon(QStringLiteral(":/images/svg_icons/dark/AutohidePalettes/pin.svg")).pixmap(20, 20).toImage();
        // InvertRgb turns the colours round and leaves the alpha channel alone, so white becomes
        // black and the transparent ground stays transparent.
        dark.invertPixels(QImage::InvertRgb);
        CHECK(images[0] == dark.convertToFormat(QImage::Format_ARGB32));
    }
    SUBCASE("the pin menu of a floating palette and of a right palette with neighbours")
    {
        // Replaces the opening of the menu with the recorder, so the slot returns without waiting
        // for a choice. The destructor of the world takes the recorder away again.
        KrSetPaletteMenuRunner(newPalRecordMenu);
        NewCKrPaletteWidget* floating = world.make("F", Qt::LeftDockWidgetArea);
        floating->setFloating(true);
        NewPalWorld::settle();
        world.display()->SetPaletteIcons(true);
        floating->VerticalTitleBar()->onAutohideButtonContextMenuRequested(QPoint(1, 1));
        CHECK(newPalMenuSeen == QStringList({"Auto-hide", "Dock Left", "Dock Right", "Close", "Switch to Labels"}));
        // The last entry names the state it would switch to: while icons are on it offers labels,
        // and with icons off it offers icons.
        world.display()->SetPaletteIcons(false);
        floating->VerticalTitleBar()->onAutohideButtonContextMenuRequested(QPoint(1, 1));
        CHECK(newPalMenuSeen.last() == QStringLiteral("Switch to Icons"));

        NewCKrPaletteWidget* first = world.make("R1", Qt::RightDockWidgetArea);
        world.make("R2", Qt::RightDockWidgetArea);
        first->VerticalTitleBar()->onAutohideButtonContextMenuRequested(QPoint(1, 1));
        // Stops the case before entries are taken by index, as at(0) may not be called on an empty
        // list.
        REQUIRE(newPalMenuSeen.size() >= 2);
        CHECK(newPalMenuSeen.mid(0, 2) == QStringList({"Auto-hide All", "Dock Left"}));
        CHECK(newPalMenuEnabled.at(0));
    }
}

TEST_CASE("new palettes on screen: a tabbed auto-hide pair expanded over the drawing area, then only the strips" *
          kKrRunnerOnly)
{
    NewPalWorld world;
    world.display()->SetDisplayPaletteShowDelay(0);
    // This case lets the real timers run, so the delays are kept short.
    world.display()->SetDisplayPaletteHideDelay(50);
    QWidget* drawing = world.window->centralWidget();
    drawing->setAutoFillBackground(true);
    QPalette white = drawing->palette();
    // White for the drawing and green for the contents let a single pixel tell whether the wrapper
    // or the drawing area is seen at a point.
    white.setColor(QPalette::Window, Qt::white);
    drawing->setPalette(white);
    const QColor green(40, 160, 90);
    const auto colour = [&green](NewCKrPaletteWidget* palette) {
        QWidget* content = palette->GetContent();
        content->setAutoFillBackground(true);
        QPalette colours = content->palette();
        colours.setColor(QPalette::Window, green);
        content->setPalette(colours);
    };
    NewCKrPaletteWidget* first = world.make("Layers", Qt::LeftDockWidgetArea, 220);
    NewCKrPaletteWidget* second = world.make("Properties", Qt::LeftDockWidgetArea, 220);
    colour(first);
    colour(second);
    REQUIRE(world.window->tabifiedDockWidgets(first).contains(second));
    second->raise();
    NewPalWorld::settle();
    // Requested on the front tab, and the first palette has to follow as a member of the group.
    // The wrapper checked below belongs to the second, which was raised before.
    second->SetAutohide(true);
    REQUIRE(first->IsAutohideOn());
    REQUIRE(second->IsContentInWrapper());
    NewPalWorld::settle();

    const QImage shot = world.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect wrapper = second->Wrapper()->geometry();
    const QRect strip(second->VerticalTitleBar()->mapTo(world.window.get(), QPoint(0, 0)),
                      second->VerticalTitleBar()->size());
    CHECK(wrapper.left() > strip.right());
    // Shifted left by the width of the separator, which lies on the right edge of the wrapper, so
    // that the point surely hits the content.
    const QPoint inside = wrapper.center() - QPoint(world.separator(), 0);
    CHECK(QColor(shot.pixel(inside)) == green);
    CHECK(QColor(shot.pixel(wrapper.right(), wrapper.center().y())) != green);
    CHECK(QColor(shot.pixel(strip.center())) != green);
    CHECK(QColor(shot.pixel(strip.center())) != QColor(Qt::white));
    // The tab bar of the pair lies in the dock area below the strips.
    CHECK(!world.window->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());

    QCursor::setPos(QPoint(-4000, -4000));
    second->AutohideHandler()->CheckHover();
    // Ends as soon as the palette has collapsed and gives up after 300 rounds, at least three
    // seconds. The REQUIRE behind the loop reports a palette that stayed open.
    for (int i = 0; i < 300 && !second->IsCollapsed(); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    REQUIRE(second->IsCollapsed());
    CHECK(first->IsCollapsed());
    NewPalWorld::settle();
    const QImage after = world.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The same point was green before. The wrapper lay over the drawing area, so hiding it brings
    // the drawing's white back.
    CHECK(QColor(after.pixel(inside)) == QColor(Qt::white));
    CHECK(QColor(after.pixel(strip.center())) == QColor(shot.pixel(strip.center())));
}

namespace {
// The visible tab bar of the window that holds the palette's tab.
QTabBar* newPalTabBarOf(QMainWindow* window, NewCKrPaletteWidget* palette, int* index)
{
    // Looks among the direct children, where QMainWindow keeps the tab bars of its docks. Hidden
    // bars are passed over by the loop condition. When no tab fits, the result is null and *index
    // is left unchanged.
    for (QTabBar* bar : window->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
        for (int i = 0; bar->isVisible() && i < bar->count(); ++i)
            if (KrDockOfTab(bar, i) == palette) {
                *index = i;
                return bar;
            }
    return nullptr;
}
// Pixels of the colour inside the rectangle of the widget's grab.
int newPalColourCount(const QImage& image, const QRect& rect, QRgb colour)
{
    // The rectangle has to lie inside the image. The image should be in RGB32 format, whose pixels
    // read back as opaque and so compare equal to a colour made with qRgb().
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += image.pixel(x, y) == colour ? 1 : 0;
    return count;
}
} // namespace

TEST_CASE("the dock tabs show the palettes' pictures, alone while ICONS_ONLY says so; a tab bar's own setting wins")
{
    NewPalWorld world;
    QMainWindow* window = world.window.get();
    window->setProperty("ICONS_ONLY", false);
    KrInstallDockTabStyle(window);
    NewCKrPaletteWidget* first = world.make("One", Qt::LeftDockWidgetArea);
    QPixmap red(16, 16);
    red.fill(QColor(255, 0, 0));
    first->setWindowIcon(QIcon(red));
    NewCKrPaletteWidget* second = world.make("Two", Qt::LeftDockWidgetArea);
    QPixmap blue(24, 24);
    blue.fill(QColor(0, 0, 255));
    // The picture comes from a property of the palette instead of its window icon, with a size of
    // its own. This covers the second source of a tab's picture.
    second->setProperty("Dockwidgets_CustomIcon", QIcon(blue));
    second->setProperty("Dockwidgets_CustomIconSize", 24);
    // Has no picture at all and serves as the control: its tab must keep the title and the width
    // in both modes.
    NewCKrPaletteWidget* third = world.make("Six", Qt::LeftDockWidgetArea);
    int i1 = -1, i2 = -1, i3 = -1;
    QTabBar* bar = newPalTabBarOf(window, first, &i1);
    REQUIRE(bar);
    REQUIRE(newPalTabBarOf(window, second, &i2) == bar);
    REQUIRE(newPalTabBarOf(window, third, &i3) == bar);
    CHECK(bar->style()->inherits("CKrDockTabStyle"));
    // Qt's own tab data is the dock's address (a detail of Qt 5.15 that
    // the tabs rely on); the tooltip names the palette.
    CHECK(bar->tabData(i1).value<quintptr>() == reinterpret_cast<quintptr>(static_cast<QDockWidget*>(first)));
    CHECK(bar->tabToolTip(i1) == QStringLiteral("One"));

    // Lets the pending events run before it measures, since a changed property reaches the tab
    // widths through a new layout.
    const auto widths = [&] {
        NewPalWorld::settle();
        return std::vector<int>{bar->tabRect(i1).width(), bar->tabRect(i2).width(), bar->tabRect(i3).width()};
    };
    // The three titles have three letters each, so the width of one serves as the measure for all
    // of them.
    const int titleWidth = bar->fontMetrics().horizontalAdvance(QStringLiteral("Two"));
    // With titles: the picture goes before the title.
    window->setProperty("ICONS_ONLY", false);
    const std::vector<int> titled = widths();
    CHECK(titled[0] > titleWidth + 16);
    CHECK(titled[1] > titleWidth + 24);
    CHECK(titled[2] > titleWidth);
    QImage shown = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The picture is a solid square, so unscaled it gives at least 16 * 16 = 256 red pixels, and
    // the blue one 24 * 24 = 576. No red in the second tab shows that the pictures are not mixed
    // up.
    CHECK(newPalColourCount(shown, bar->tabRect(i1), qRgb(255, 0, 0)) >= 16 * 16);
    CHECK(newPalColourCount(shown, bar->tabRect(i2), qRgb(0, 0, 255)) >= 24 * 24);
    CHECK(newPalColourCount(shown, bar->tabRect(i2), qRgb(255, 0, 0)) == 0);

    // Icons only: the tabs with a picture shrink to it; the third, without
    // one, keeps its title.
    window->setProperty("ICONS_ONLY", true);
    const std::vector<int> iconsOnly = widths();
    // Half a title width is asked for and not a full one, which leaves room for differences in
    // spacing and letter widths.
    CHECK(iconsOnly[0] < titled[0] - titleWidth / 2);
    CHECK(iconsOnly[0] >= 16);
    CHECK(iconsOnly[1] < titled[1] - titleWidth / 2);
    CHECK(iconsOnly[1] >= 24);
    CHECK(iconsOnly[2] == titled[2]);
    const QImage titledShown = shown;
    shown = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIsSet("KR_SCREEN_DUMP")) {
        titledShown.save(QStringLiteral("/tmp/dock_tabs_titled.png"));
        shown.save(QStringLiteral("/tmp/dock_tabs_icons.png"));
    }
    CHECK(newPalColourCount(shown, bar->tabRect(i1), qRgb(255, 0, 0)) >= 16 * 16);
    CHECK(newPalColourCount(shown, bar->tabRect(i2), qRgb(0, 0, 255)) >= 24 * 24);

    // The tab bar's own property wins while it is set; removed, the window's
    // counts again.
    bar->setProperty("ICONS_ONLY", false);
    CHECK(widths()[0] == titled[0]);
    // Setting an invalid QVariant removes a dynamic property. A value of false would still count
    // as the bar's own setting and go on hiding that of the window.
    bar->setProperty("ICONS_ONLY", QVariant());
    CHECK(widths()[0] == iconsOnly[0]);
}
