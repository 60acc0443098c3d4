// The old-generation palettes: docking rules, joining tab groups, title
// bars and their menu, auto-hide, the saved-layout record and the
// disabled auto-hide of the no-document state.
#include "KrDockWidgetImpl.h"
#include "KrDocumentManagerStub.h"
#include "KrIconHandler.h"
#include "KrOldPaletteWidget.h"
#include "KrProfileStubs.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "KrTestSupport.h"
#include "KrUIModel.h"
#include "KrUIStub.h"
#include "KrVerticalLabel.h"
#include "QWinHost.h"
#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QResource>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QThread>
#include <QVBoxLayout>
#include <cstring>
#include <doctest/doctest.h>
#include <memory>

namespace {
// A content widget that answers QObject::inherits for one more class
// name, as the program's palette contents do for theirs.
class OldPalTestContent : public QLabel
{
public:
    // The class name is kept as a bare pointer, so it has to outlive the widget; the cases below
    // pass string literals. With the default null the widget is an ordinary QLabel to inherits().
    explicit OldPalTestContent(const char* className = nullptr) : QLabel(QStringLiteral("content")), m_class(className)
    {
    }
    // QObject::inherits() comes down to asking qt_metacast() for a non-null answer, so overriding
    // this one function is enough to pass for another class. The pointer handed back for that name
    // is good for the null test alone: the object is still a QLabel, and casting it to the named
    // class would be undefined.
    void* qt_metacast(const char* name) override
    {
        // Both pointers are tested first because strcmp must not be given null, and m_class is
        // null for a default-built content.
        if (m_class && name && std::strcmp(name, m_class) == 0)
            return this;
        return QLabel::qt_metacast(name);
    }

private:
    const char* m_class;
};

// Icons by name: one colour per name.
class OldPalTestIcons : public CKrIconHandler
{
public:
    // The reference returned points into the map, so it stays usable for as long as the handler
    // lives. An empty name gets a null icon, which stands for "no picture"; for "props" the pixmap
    // is red, for another non-empty name blue. The size and the other arguments play no part.
    const QIcon& GetIcon(const CKrString& name, int, const CKrString&) override
    {
        QIcon& icon = icons[QString(name)];
        // operator[] has just inserted a null icon for a new name, so this test is what makes the
        // pixmap get built once and reused on later calls.
        if (icon.isNull() && !name.isEmpty()) {
            QPixmap pixmap(16, 16);
            pixmap.fill(name == QStringLiteral("props") ? Qt::red : Qt::blue);
            icon = QIcon(pixmap);
        }
        return icon;
    }
    const QPixmap& GetPixmap(const CKrString&, int, const CKrString&) override { return noPixmap; }
    const QIcon& GetCachedIcon(const CKrString&) override { return none; }
    const QPixmap& GetCachedPixmap(const CKrString&) override { return noPixmap; }
    QMap<QString, QIcon> icons;
    QIcon none;
    QPixmap noPixmap;
};

// Stands in for the program's services with just enough for a palette: a theme number, a user
// interface with one group, and stub profiles and documents. The members are public so that a case
// can change them while palettes are alive, as the pin picture case does with the theme.
class OldPalTestServices : public CKrSystemServicesStub
{
public:
    int GetColorTheme() const override { return theme; }
    CKrUI* GetUI() override { return &ui; }
    CKrProfileManager& GetProfileManager() override { return profiles; }
    CKrDocumentManager& GetDocumentManager() override { return documents; }
    int theme = 1;
    CKrProfileManagerStub profiles;
    CKrDocumentManagerStub documents;
    struct UI : CKrUIStub
    {
        // Borrowed: the case that sets it creates the group and deletes it. Null means the
        // interface has no MAIN group, a state the icon case switches to on purpose.
        CKrUIGroup* main = nullptr;
        int uids = 0;
        // Counts up before use, so the first id is "U1", then "U2". The counter belongs to the
        // stub, so a new world starts again at "U1".
        CKrString CreateUID() override { return CKrString(QStringLiteral("U%1").arg(++uids)); }
        CKrUIGroup* GetGroup(const CKrString& name) const override
        {
            return name == QStringLiteral("MAIN") ? main : nullptr;
        }
    } ui;
};

// One main window together with the process-wide state the palettes read: services, icon handler,
// program resources and the remembered docked widths. The constructor swaps in the stubs and the
// destructor puts back what it found, so one world must be gone before the next is made.
struct OldPalWorld
{
    OldPalTestServices services;
    // Member initialisers run before the constructor body, so this still sees the pointer that was
    // installed before SetKrSystemServices() replaces it. The icon handler below is saved the same
    // way.
    CKrSystemServices* previousServices = GetKrSystemServices();
    OldPalTestIcons icons;
    CKrIconHandler* previousIcons = GetKrIconHandler();
    // Remembers whether the registration succeeded, so that the destructor unregisters only what
    // was registered. The pin picture case also requires it, as it loads a file from those
    // resources.
    bool resources = false;
    std::unique_ptr<QMainWindow> window;

    OldPalWorld()
    {
        SetKrSystemServices(&services);
        SetKrIconHandler(&icons);
        resources = QResource::registerResource(QStringLiteral(KR_PROGRAM_RESOURCES));
        // The last docked widths are static, shared by all palettes of the process. Without this
        // reset a width learned in an earlier case would leak into one that expects 0 for a side
        // not used yet.
        OldCKrPaletteWidget::SetLastDockedWidths(0, 0);
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        window->setGeometry(100, 100, 900, 600);
        window->show();
        settle();
    }
    // The order matters: the window goes first, taking its palettes with it while the stub
    // services and icons are still installed, so anything asked for during their teardown is
    // answered by the stubs. After that the earlier pointers return, before the stub members
    // themselves are destroyed.
    ~OldPalWorld()
    {
        KrSetOldPaletteMenuRunner(nullptr);
        window.reset();
        if (resources)
            QResource::unregisterResource(QStringLiteral(KR_PROGRAM_RESOURCES));
        SetKrIconHandler(previousIcons);
        SetKrSystemServices(previousServices);
        OldCKrPaletteWidget::SetLastDockedWidths(0, 0);
    }
    static void settle()
    {
        // One pass may post further events, for instance a layout request after a deferred title
        // bar change, so a few passes are made. It does not wait for time to pass: a timer that is
        // not yet due stays pending, and cases about the leave timer rely on that.
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }
    // Builds a palette, docks it and lets the events run, so the caller gets one in its settled
    // state. The window is its parent and owns it, though a case may delete it earlier. A second
    // palette made for an occupied area ends up tabbed with the first, which the group cases use.
    // The name serves as both object name and title.
    OldCKrPaletteWidget* make(const char* name, Qt::DockWidgetArea area, QWidget* content = nullptr)
    {
        auto* palette = new OldCKrPaletteWidget(window.get());
        palette->setObjectName(QString::fromLatin1(name));
        palette->setWindowTitle(QString::fromLatin1(name));
        palette->setAllowedAreas(Qt::AllDockWidgetAreas);
        palette->SetContent(content ? content : new OldPalTestContent);
        window->addDockWidget(area, palette);
        palette->show();
        settle();
        return palette;
    }
    // The window's client area in global coordinates, without the frame. QRect::right() is x +
    // width - 1, so checks for an exact edge add x and width instead of calling right().
    QRect windowRect() const { return QRect(window->mapToGlobal(QPoint(0, 0)), window->size()); }
};

// Delivers a left-button mouse event straight to the widget, without moving the real cursor. A
// release reports the left button as its cause but no button as still held, which is how Qt
// describes a finished drag; for a press or a move the left button counts as held.
void oldPalSend(QWidget* target, QEvent::Type type, QPoint pos = QPoint(2, 2))
{
    QMouseEvent event(type, pos, target->mapToGlobal(pos), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Sends a bare event of the given type, used for Enter, Leave, Show and Hide. It triggers the
// handlers and event filters but changes nothing by itself: a menu sent Show is not on screen, and
// the cursor has not moved.
void oldPalPlain(QWidget* target, QEvent::Type type)
{
    QEvent event(type);
    QApplication::sendEvent(target, &event);
}

// Reads the pixel in the middle of the label's picture. A label with no picture gives an invalid
// QColor, which equals none of the colours the cases expect, so a missing icon fails the check
// instead of slipping through.
QColor oldPalIconColour(QLabel* label)
{
    const QPixmap pixmap = label->pixmap() ? *label->pixmap() : QPixmap();
    return pixmap.isNull() ? QColor() : pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2);
}

// What the pin button's menu offers: its actions' texts, separators left
// out.
QStringList oldPalMenuSeen;
// Installed as the menu runner, it takes the place of popping the menu up, so the call returns at
// once with nothing chosen. The list is cleared first, so it describes the latest menu and not a
// sum of several.
void oldPalRecordMenu(QMenu* menu, const QPoint&)
{
    oldPalMenuSeen.clear();
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            oldPalMenuSeen << action->text();
}
} // namespace

TEST_CASE("old palettes dock by their rules: side widths, pulling back inside, title bar on leaving the top, "
          "the last one left alone")
{
    // doctest enters the test case again from the top for each subcase, so this line gives every
    // subcase its own window, and palettes of one subcase do not meet those of another.
    OldPalWorld world;

    SUBCASE("the first side's width is remembered; a lone palette on the other side takes it")
    {
        OldCKrPaletteWidget* right = world.make("R", Qt::RightDockWidgetArea);
        CHECK(right->HasVerticalTitleBar());
        const int width = OldCKrPaletteWidget::LastDockedWidth(Qt::RightDockWidgetArea);
        CHECK(width > 0);
        CHECK(OldCKrPaletteWidget::LastDockedWidth(Qt::LeftDockWidgetArea) == 0);
        // Built by hand instead of through make(), because make() runs the event loop. The checks
        // below therefore show that the width is taken over at once on docking and showing, not on
        // a later layout pass.
        auto* left = new OldCKrPaletteWidget(world.window.get());
        left->SetContent(new OldPalTestContent);
        world.window->addDockWidget(Qt::LeftDockWidgetArea, left);
        left->show();
        CHECK(OldCKrPaletteWidget::LastDockedWidth(Qt::LeftDockWidgetArea) == width);
        CHECK(left->width() == width);
    }
    SUBCASE("dragged out of the left area it floats with its strip; released beyond the right edge it comes back")
    {
        OldCKrPaletteWidget* palette = world.make("P", Qt::LeftDockWidgetArea);
        QWidget* strip = palette->VerticalTitleBar();
        REQUIRE(strip);
        // Imitates a drag in three steps: the press on the strip, floating while the button is
        // held, and the release below. The position is corrected on the release, so the move in
        // between may leave the window's edge behind.
        oldPalSend(strip, QEvent::MouseButtonPress);
        palette->setFloating(true);
        CHECK(palette->isFloating());
        CHECK(palette->HasVerticalTitleBar());
        const QRect main = world.windowRect();
        // 40 pixels past the window's last column puts the whole palette outside. The release then
        // has to bring it back until both right edges coincide: with a window at x 100 and 900
        // wide, the palette's x plus width must be 1000.
        palette->move(main.right() + 40, palette->y());
        oldPalSend(palette->VerticalTitleBar(), QEvent::MouseButtonRelease);
        CHECK(palette->x() + palette->width() == main.x() + main.width());
    }
    SUBCASE("leaving the top area for floating gets the strip on the next turn, keeping the height")
    {
        auto* content = new OldPalTestContent;
        content->setMinimumHeight(150);
        OldCKrPaletteWidget* palette = world.make("T", Qt::TopDockWidgetArea, content);
        CHECK_FALSE(palette->HasVerticalTitleBar());
        palette->setFloating(true);
        // Taken before any event is processed, while the strip is still missing. The swap of title
        // bars waits for the event loop, so settle() is what brings the strip, and the height must
        // come through that swap unchanged.
        const int height = palette->height();
        CHECK_FALSE(palette->HasVerticalTitleBar());
        OldPalWorld::settle();
        CHECK(palette->HasVerticalTitleBar());
        CHECK(palette->height() == height);
    }
    SUBCASE("hiding the only other palette of an area leaves the remaining one untabbed")
    {
        OldCKrPaletteWidget* first = world.make("A", Qt::RightDockWidgetArea);
        // Collects the signal's values in order. The checks look at the last one, since docking,
        // tabbing and hiding may announce the state more than once on the way.
        QList<bool> heard;
        QObject::connect(first, &OldCKrPaletteWidget::tabified, [&heard](bool on) { heard << on; });
        OldCKrPaletteWidget* second = world.make("B", Qt::RightDockWidgetArea);
        CHECK(world.window->tabifiedDockWidgets(first).contains(second));
        REQUIRE_FALSE(heard.isEmpty());
        CHECK(heard.last());
        second->hide();
        OldPalWorld::settle();
        CHECK_FALSE(heard.last());
    }
}

TEST_CASE("a palette joining an auto-hide group takes the group's state and width")
{
    OldPalWorld world;
    OldCKrPaletteWidget* partner = world.make("A", Qt::RightDockWidgetArea);
    // For a docked palette this moves the content from the dock into the wrapper, which is the
    // state a joining palette has to copy in both subcases.
    partner->SetAutohide(true);
    REQUIRE(partner->IsContentInWrapper());

    SUBCASE("a collapsed partner: auto-hide on, collapsed, with the partner's collapsed width")
    {
        partner->Collapse();
        REQUIRE(partner->IsCollapsed());
        // The width the palette had to give up by collapsing, kept so that expanding can restore
        // it. The joining palette must take over this number, or the group would open at different
        // widths depending on the tab.
        const int collapsedWidth = partner->CollapsedWidth();
        CHECK(collapsedWidth > 0);
        OldCKrPaletteWidget* joining = world.make("B", Qt::RightDockWidgetArea);
        CHECK(joining->IsAutohideEnabled());
        CHECK(joining->IsCollapsed());
        CHECK(joining->CollapsedWidth() == collapsedWidth);
        CHECK(world.window->tabifiedDockWidgets(partner).contains(joining));
    }
    SUBCASE("an expanded partner in wrapper mode: the wrapper's width")
    {
        // An arbitrary width set by hand, so that finding 230 on the joining palette's wrapper
        // shows it was copied from the partner and not worked out from its own content.
        partner->Wrapper()->setFixedWidth(230);
        OldCKrPaletteWidget* joining = world.make("B", Qt::RightDockWidgetArea);
        CHECK(joining->IsAutohideEnabled());
        CHECK(joining->IsContentInWrapper());
        CHECK(joining->Wrapper()->width() == 230);
    }
}

TEST_CASE("old palette title bars: the known-palette icons, the pin menu, the pin picture, the close switch")
{
    OldPalWorld world;
    CKrUIGroup* main = NewKrUIGroup(CKrString("MAIN"), CKrString());
    // Adds a command with the same icon name for light and dark, so the expected colour does not
    // depend on the theme. Only two commands are defined below; a palette whose command is not
    // among them has no icon to find.
    const auto define = [main](const char* id, const char* icon) {
        CKrUIItemDefinition* definition = NewKrUIItemDefinition(CKrString(id), nullptr);
        definition->SetLightIcon(CKrString(icon), CKrString());
        definition->SetDarkIcon(CKrString(icon), CKrString());
        main->GetItemDefinitions()->Add(definition);
    };
    define("ID_PROPERTIES_TOGGLE", "props");
    define("ID_BLOCKLIBRARY", "blocks");
    world.services.ui.main = main;

    // The palette is recognised by its content's class or by its object name, and the order of the
    // rows settles a conflict: "BlockLibrary" alone turns blue, but with a content that answers to
    // CKrPropertiesWindow it turns red, because that match comes first. A null group, an undefined
    // command or no match at all leaves the green picture alone.
    SUBCASE("icons: the first matching row decides; without the group or the command the picture stays")
    {
        struct Row
        {
            const char* name;
            const char* contentClass;
            bool withGroup;
            QColor expected;
        };
        const Row rows[] = {
            {"Props", "CKrPropertiesWindow", true, Qt::red},
            {"BlockLibrary", nullptr, true, Qt::blue},
            {"BlockLibrary", "CKrPropertiesWindow", true, Qt::red},
            {"Props", "CKrPropertiesWindow", false, Qt::green},
            {"Tools", "CKrDlgToolPalette", true, Qt::green},
            {"Other", nullptr, true, Qt::green},
        };
        for (const Row& row : rows) {
            CAPTURE(row.name);
            CAPTURE(row.withGroup);
            world.services.ui.main = row.withGroup ? main : nullptr;
            OldCKrPaletteWidget* palette =
                world.make(row.name, Qt::LeftDockWidgetArea, new OldPalTestContent(row.contentClass));
            OldCKrPaletteTitleBarWidget* strip = palette->VerticalTitleBar();
            REQUIRE(strip);
            // Making the palette may already have set an icon, so a known picture is put in first.
            // Green is a colour the stub handler does not produce, which makes "left untouched"
            // distinguishable from "set again".
            QPixmap green(16, 16);
            green.fill(Qt::green);
            strip->IconLabel()->setPixmap(green);
            strip->UpdateIcon();
            CHECK(oldPalIconColour(strip->IconLabel()) == row.expected);
            // Removed before the next row, otherwise the next palette would be tabbed with this
            // one in the left area.
            delete palette;
        }
        world.services.ui.main = main;
    }
    SUBCASE("the pin menu offers what the palette's place allows")
    {
        // From here the menus are recorded instead of shown. The entries follow the place: a
        // palette docked alone is offered the opposite side, a tabbed one gets "Auto-hide All"
        // because the switch concerns the whole group, and a floating one is offered both sides.
        KrSetOldPaletteMenuRunner(oldPalRecordMenu);
        OldCKrPaletteWidget* left = world.make("L", Qt::LeftDockWidgetArea);
        left->VerticalTitleBar()->onAutohideButtonContextMenuRequested(QPoint(1, 1));
        CHECK(oldPalMenuSeen == QStringList{"Auto-hide", "Dock Right", "Close"});
        OldCKrPaletteWidget* first = world.make("A", Qt::RightDockWidgetArea);
        world.make("B", Qt::RightDockWidgetArea);
        first->VerticalTitleBar()->onAutohideButtonContextMenuRequested(QPoint(1, 1));
        CHECK(oldPalMenuSeen == QStringList{"Auto-hide All", "Dock Left", "Close"});
        left->setFloating(true);
        REQUIRE(left->HasVerticalTitleBar());
        left->VerticalTitleBar()->onAutohideButtonContextMenuRequested(QPoint(1, 1));
        CHECK(oldPalMenuSeen == QStringList{"Auto-hide", "Dock Left", "Dock Right", "Close"});
    }
    SUBCASE("the pin picture: inverted in the light schemes, the file itself in the dark one")
    {
        REQUIRE(world.resources);
        // Both pictures are rendered from the SVG at this same size and converted to the same
        // format, since QImage's comparison needs equal size and format before it compares pixels.
        const int side = 20;
        const QImage file = QIcon(QStringLiteral(":/images/svg_icons/dark/AutohidePalettes/pin.svg"))
                                .pixmap(QSize(side, side))
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
        REQUIRE_FALSE(file.isNull());
        QImage inverted = file;
        // InvertRgb flips the colours and leaves the alpha channel as it is, so the transparent
        // background stays transparent.
        inverted.invertPixels(QImage::InvertRgb);
        // Through a pixmap as the button holds it.
        inverted = QPixmap::fromImage(inverted).toImage().convertToFormat(QImage::Format_ARGB32);
        // Themes below 2 count as light and expect the inverted picture; theme 2 expects the
        // file's own colours. The theme is set before the palette is made, so the button is built
        // under it.
        for (int theme : {1, 2}) {
            CAPTURE(theme);
            world.services.theme = theme;
            OldCKrPaletteWidget* palette = world.make("Pin", Qt::LeftDockWidgetArea);
            const QImage shown = palette->VerticalTitleBar()
                                     ->PinButton()
                                     ->icon()
                                     .pixmap(QSize(side, side))
                                     .toImage()
                                     .convertToFormat(QImage::Format_ARGB32);
            CHECK(shown == (theme < 2 ? inverted : file));
            CHECK(palette->VerticalTitleBar()->PinButton()->toolTip() == QStringLiteral("Auto-hide ON"));
            delete palette;
        }
    }
    SUBCASE("EnabledCloseButton false disables the strip's close button; a palette without strip ignores it")
    {
        OldCKrPaletteWidget* left = world.make("L", Qt::LeftDockWidgetArea);
        left->setProperty("EnabledCloseButton", false);
        CHECK_FALSE(left->VerticalTitleBar()->CloseButton()->isEnabled());
        OldCKrPaletteWidget* top = world.make("T", Qt::TopDockWidgetArea);
        REQUIRE(top->titleBarWidget());
        CHECK(top->titleBarWidget()->objectName() == QStringLiteral("CKrHorizontalTitlebarWidget"));
        // The top palette carries the horizontal title bar, which has no such strip button. Moving
        // it to the left area afterwards creates a strip whose close button is enabled, so the
        // earlier setting was not kept for a later title bar.
        top->setProperty("enabledclosebutton", false);
        world.window->addDockWidget(Qt::LeftDockWidgetArea, top);
        REQUIRE(top->HasVerticalTitleBar());
        CHECK(top->VerticalTitleBar()->CloseButton()->isEnabled());
    }
    delete main;
}

TEST_CASE("old palette auto-hide: what keeps a palette open and what lets it collapse")
{
    OldPalWorld world;

    SUBCASE("with the pin menu open no leave timer starts; closing it outside the palette starts one")
    {
        OldCKrPaletteWidget* palette = world.make("P", Qt::LeftDockWidgetArea);
        palette->SetAutohide(true);
        // Starts as true so that the check below fails if the menu runner is never called; only
        // the runner can turn it to false.
        bool startedWhileOpen = true;
        // The runner is a lambda without captures, which can still reach variables with static
        // storage. They are pointed at this run's palette and flag before the runner is installed,
        // and hold good only while those two live.
        static OldCKrPaletteWidget* menuPalette = nullptr;
        static bool* menuStarted = nullptr;
        menuPalette = palette;
        menuStarted = &startedWhileOpen;
        KrSetOldPaletteMenuRunner([](QMenu* menu, const QPoint&) {
            menuPalette->StartLeaveTimer();
            *menuStarted = menuPalette->IsLeaveTimerActive();
            // The cursor goes well away from the palette before the menu reports its closing,
            // because the palette looks at the pointer's place at that moment to decide whether to
            // start the timer. The signal is emitted by hand, as the menu was never shown.
            QCursor::setPos(QPoint(5000, 5000));
            emit menu->aboutToHide();
        });
        palette->VerticalTitleBar()->onAutohideButtonContextMenuRequested(QPoint(1, 1));
        CHECK_FALSE(startedWhileOpen);
        CHECK_FALSE(palette->IsContextMenuOpen());
        CHECK(palette->IsLeaveTimerActive());
    }
    // Leaving a tab starts that palette's own timer regardless of the others. The group is
    // consulted when the timer runs out: one member with the pointer inside is enough to cancel
    // the collapse, and once none has it, all members collapse together.
    SUBCASE("leaving one member of a group while the pointer is over another keeps the group open")
    {
        OldCKrPaletteWidget* first = world.make("A", Qt::RightDockWidgetArea);
        first->SetAutohide(true);
        OldCKrPaletteWidget* second = world.make("B", Qt::RightDockWidgetArea);
        REQUIRE(second->IsAutohideEnabled());
        oldPalPlain(second, QEvent::Enter);
        oldPalPlain(first, QEvent::Leave);
        CHECK(first->IsLeaveTimerActive());
        // Calls the timeout handler directly, so the case does not have to wait for the hide
        // delay.
        first->onLeaveTimeout();
        CHECK_FALSE(first->IsCollapsed());
        CHECK_FALSE(second->IsCollapsed());
        oldPalPlain(second, QEvent::Leave);
        second->onLeaveTimeout();
        CHECK(first->IsCollapsed());
        CHECK(second->IsCollapsed());
    }
    SUBCASE("a focused list of the content and an open menu keep the palette open; a submenu closing does not "
            "collapse, its top menu closing does")
    {
        // The list and the menus are put into the content before it is handed to the palette, so
        // they are already there when the palette takes the content over. The submenu's parent is
        // the menu, and that is what tells the two apart when they close.
        auto* content = new QWidget;
        auto* list = new QListView(content);
        auto* menu = new QMenu(content);
        auto* submenu = new QMenu(menu);
        OldCKrPaletteWidget* palette = world.make("P", Qt::LeftDockWidgetArea, content);
        palette->SetAutohide(true);
        oldPalPlain(palette->Wrapper(), QEvent::Enter);
        // The focus event is delivered by hand and real keyboard focus does not move, so the
        // palette has to act on the event itself.
        QFocusEvent focusIn(QEvent::FocusIn);
        QApplication::sendEvent(list, &focusIn);
        // The leave is held back, not lost: no timer starts and the pointer still counts as
        // inside, but as soon as the list loses focus the timer starts without another leave
        // event. The menu half below goes through the same steps with Show and Hide.
        oldPalPlain(palette->Wrapper(), QEvent::Leave);
        CHECK_FALSE(palette->IsLeaveTimerActive());
        CHECK(palette->IsPointerInside());
        QFocusEvent focusOut(QEvent::FocusOut);
        QApplication::sendEvent(list, &focusOut);
        CHECK(palette->IsLeaveTimerActive());

        oldPalPlain(menu, QEvent::Show);
        CHECK_FALSE(palette->IsLeaveTimerActive());
        // A closing submenu usually returns the user to its parent menu, so it must not be taken
        // for the end of the menu.
        oldPalPlain(submenu, QEvent::Hide);
        CHECK_FALSE(palette->IsLeaveTimerActive());
        CHECK(palette->IsPointerInside());
        oldPalPlain(menu, QEvent::Hide);
        CHECK(palette->IsLeaveTimerActive());
    }
    SUBCASE("the pointer moving into a hosted native window is no leave")
    {
        auto* content = new QWidget;
        auto* host = new QWinHost(content);
        host->setGeometry(0, 0, 80, 80);
        OldCKrPaletteWidget* palette = world.make("P", Qt::LeftDockWidgetArea, content);
        palette->SetAutohide(true);
        host->show();
        oldPalPlain(palette->Wrapper(), QEvent::Enter);
        // A native child window takes the mouse for itself, so Qt reports a leave on the wrapper
        // although the pointer is still over it. The real cursor is placed there because the event
        // alone cannot tell the two situations apart; the check after it makes sure that the
        // platform did move the cursor.
        QCursor::setPos(host->mapToGlobal(QPoint(40, 40)));
        REQUIRE(QCursor::pos() == host->mapToGlobal(QPoint(40, 40)));
        oldPalPlain(palette->Wrapper(), QEvent::Leave);
        CHECK(palette->IsPointerInside());
        CHECK_FALSE(palette->IsLeaveTimerActive());
        QCursor::setPos(QPoint(5000, 5000));
        oldPalPlain(palette->Wrapper(), QEvent::Leave);
        CHECK_FALSE(palette->IsPointerInside());
        CHECK(palette->IsLeaveTimerActive());
    }
    SUBCASE("dragging the wrapper's free edge stops at the content's minimum width")
    {
        auto* content = new QWidget;
        content->setMinimumWidth(150);
        OldCKrPaletteWidget* palette = world.make("P", Qt::LeftDockWidgetArea, content);
        palette->SetAutohide(true);
        QWidget* wrapper = palette->Wrapper();
        wrapper->setFixedWidth(260);
        // The strip of the wrapper left for resizing, as wide as the style's dock separator. The
        // wrapper's width is the content's width plus this band, so with a band of 6 and a minimum
        // content width of 150 the wrapper would stop at 156.
        const int band =
            world.window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, world.window.get());
        // Two pixels inside the right edge, the free one for a palette docked at the left, so the
        // press lands on the band and starts a resize.
        const QPoint edge(wrapper->width() - 2, 10);
        oldPalSend(wrapper, QEvent::MouseButtonPress, edge);
        CHECK(palette->ResizeHandler()->Mode() == 2);
        // Asks for far less than the content's minimum of 150. The content has to stop there, and
        // the wrapper with it; a wrapper that went on shrinking would cut the content off.
        oldPalSend(wrapper, QEvent::MouseMove, QPoint(20, 10));
        CHECK(content->width() == 150);
        CHECK(wrapper->width() == 150 + band);
        // Wider is followed.
        oldPalSend(wrapper, QEvent::MouseMove, QPoint(wrapper->width() + 30, 10));
        CHECK(content->width() > 150);
        CHECK(wrapper->width() == content->width() + band);
        oldPalSend(wrapper, QEvent::MouseButtonRelease, QPoint(20, 10));
    }
    SUBCASE("a floating palette with its strip on the right keeps the strip in place on collapse and expand")
    {
        OldCKrPaletteWidget* palette = world.make("P", Qt::RightDockWidgetArea);
        palette->setFloating(true);
        palette->setGeometry(300, 200, 260, 300);
        OldPalWorld::settle();
        REQUIRE(palette->IsTitleStripOnRight());
        palette->SetAutohide(true);
        CHECK_FALSE(palette->IsContentInWrapper());
        // Measured in global coordinates because the palette's own left edge moves. With the strip
        // on the right, narrowing must shift x by the same amount, so that the right edge, at 560
        // here from x 300 and width 260, holds still.
        const auto stripX = [palette] { return palette->VerticalTitleBar()->mapToGlobal(QPoint(0, 0)).x(); };
        OldPalWorld::settle();
        const int before = stripX();
        palette->Collapse();
        OldPalWorld::settle();
        CHECK(palette->IsCollapsed());
        CHECK(stripX() == before);
        palette->Expand();
        OldPalWorld::settle();
        CHECK(stripX() == before);
    }
    SUBCASE("switching auto-hide off on a collapsed palette expands it at once")
    {
        OldCKrPaletteWidget* palette = world.make("P", Qt::LeftDockWidgetArea);
        palette->SetAutohide(true);
        palette->Collapse();
        REQUIRE(palette->IsCollapsed());
        // No events are processed before the checks, so auto-hide, the collapsed state and the
        // wrapper must all be undone within this call.
        palette->ToggleAutohideState();
        CHECK_FALSE(palette->IsAutohideEnabled());
        CHECK_FALSE(palette->IsCollapsed());
        CHECK_FALSE(palette->IsContentInWrapper());
    }
}

TEST_CASE("the old palette's saved-layout record")
{
    OldPalWorld world;
    // Builds a record at the origin, 300 high. w is the palette's whole width and widW the width
    // of its content; dockpos carries a Qt::DockWidgetArea value, 1 for left, 2 for right and 4
    // for top. Floating, ontop and docktabindex are left as the type creates them, and the cases
    // that need them set them.
    const auto record = [](int dockpos, bool autohide, int w, int widW) {
        DockWidgetData data;
        data.x = 0;
        data.y = 0;
        data.w = w;
        data.h = 300;
        data.widW = widW;
        data.widH = 300;
        data.visible = true;
        data.dockpos = dockpos;
        data.isautohideenabled = autohide;
        return data;
    };

    SUBCASE("right after applying, before any palette painted, the applied record comes back")
    {
        OldCKrPaletteWidget* palette = world.make("P", Qt::LeftDockWidgetArea);
        DockWidgetData data = record(2, true, 320, 200);
        data.ontop = true;
        data.docktabindex = 3;
        palette->SetDockWidgetData(data, true);
        // Read before the event loop has run. The live geometry is not settled at this point, so
        // the palette has to return the record it was given; measuring itself now would overwrite
        // a good saved layout. Once something has been painted, the live state counts as valid for
        // all palettes, as it is a static flag.
        const DockWidgetData back = palette->GetDockWidgetData();
        CHECK(back.x == data.x);
        CHECK(back.w == data.w);
        CHECK(back.widW == data.widW);
        CHECK(back.docktabindex == 3);
        CHECK(back.ontop);
        CHECK(back.dockpos == 2);
        CHECK(back.isautohideenabled);
        OldPalWorld::settle();
        CHECK(OldCKrPaletteWidget::IsLiveStateValid());
    }
    SUBCASE("a dock area outside the allowed ones docks in the last area")
    {
        OldCKrPaletteWidget* palette = world.make("P", Qt::LeftDockWidgetArea);
        palette->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        // 4 is the top area, which the line above has just excluded. The palette falls back to the
        // left area, where make() docked it, and keeps its vertical strip.
        palette->SetDockWidgetData(record(4, false, 200, 0), true);
        CHECK(world.window->dockWidgetArea(palette) == Qt::LeftDockWidgetArea);
        CHECK(palette->HasVerticalTitleBar());
    }
    SUBCASE("auto-hide: the group's wins when a member has it on; otherwise the record decides")
    {
        struct Row
        {
            bool groupOn;
            bool recordOn;
            bool expected;
        };
        for (const Row& row : {Row{true, false, true}, Row{false, true, true}, Row{false, false, false}}) {
            CAPTURE(row.groupOn);
            CAPTURE(row.recordOn);
            OldCKrPaletteWidget* member = world.make("M", Qt::RightDockWidgetArea);
            member->SetAutohide(row.groupOn);
            OldCKrPaletteWidget* palette = world.make("P", Qt::RightDockWidgetArea);
            // Joining the member may already have given the palette the group's state, so it is
            // cleared here. The member is then set once more, so that the record meets the group
            // state the row names, whatever the clearing did to the tab group.
            palette->SetAutohide(false);
            member->SetAutohide(row.groupOn);
            palette->SetDockWidgetData(record(2, row.recordOn, 300, 200), true);
            CHECK(palette->IsAutohideEnabled() == row.expected);
            delete palette;
            delete member;
        }
    }
    SUBCASE("a docked auto-hide record leaves the palette collapsed with its content width")
    {
        struct Row
        {
            int widW;
            bool fromWid;
        };
        // The content width is used only when it is above zero and below the whole width of 300.
        // So 200 is taken as it is, while 0 and 400 are dropped in favour of 300 less the width
        // the collapsed palette still has.
        for (const Row& row : {Row{200, true}, Row{0, false}, Row{400, false}}) {
            CAPTURE(row.widW);
            OldCKrPaletteWidget* palette = world.make("P", Qt::LeftDockWidgetArea);
            palette->SetDockWidgetData(record(1, true, 300, row.widW), true);
            CHECK(palette->IsCollapsed());
            CHECK(palette->IsContentInWrapper());
            CHECK(palette->CollapsedWidth() == (row.fromWid ? 200 : 300 - palette->width()));
            CHECK(palette->Wrapper()->width() == 0);
            delete palette;
        }
    }
    SUBCASE("a collapsed floating palette with its strip on the right reports x less its collapsed width")
    {
        OldCKrPaletteWidget* palette = world.make("P", Qt::RightDockWidgetArea);
        DockWidgetData data = record(2, true, 300, 200);
        data.floating = true;
        data.x = world.windowRect().x() + 300;
        data.y = world.windowRect().y() + 100;
        palette->SetDockWidgetData(data, true);
        // Lets the palette paint, so that the record read below is measured from the live widget
        // and not the applied one handed back.
        OldPalWorld::settle();
        REQUIRE(palette->IsCollapsed());
        REQUIRE(OldCKrPaletteWidget::IsLiveStateValid());
        const DockWidgetData back = palette->GetDockWidgetData();
        CHECK(back.floating);
        // The record describes the expanded palette, not the collapsed one. Taking 200 off x and
        // adding 200 to the width leaves the right edge where it is, so a restored palette opens
        // with its strip in the same place.
        CHECK(back.x == palette->x() - 200);
        CHECK(back.w == palette->width() + 200);
        CHECK(back.widW == 200);
    }
    SUBCASE("a tabbed palette reports its tab index, on top only while its tab is current")
    {
        OldCKrPaletteWidget* first = world.make("A", Qt::RightDockWidgetArea);
        OldCKrPaletteWidget* second = world.make("B", Qt::RightDockWidgetArea);
        OldPalWorld::settle();
        QTabBar* bar = nullptr;
        int firstIndex = -1;
        // QMainWindow keeps the address of the dock widget in the tab's data, which is the way to
        // find the tab belonging to a given palette; titles could repeat. With two tabs in the bar
        // the other palette's index is then 1 - firstIndex.
        for (QTabBar* candidate : world.window->findChildren<QTabBar*>())
            for (int i = 0; i < candidate->count(); ++i)
                if (candidate->tabData(i).toULongLong() == quint64(reinterpret_cast<quintptr>(first))) {
                    bar = candidate;
                    firstIndex = i;
                }
        REQUIRE(bar);
        bar->setCurrentIndex(firstIndex);
        OldPalWorld::settle();
        DockWidgetData a = first->GetDockWidgetData();
        DockWidgetData b = second->GetDockWidgetData();
        CHECK(a.docktabindex == firstIndex);
        CHECK(b.docktabindex == 1 - firstIndex);
        CHECK(a.ontop);
        CHECK_FALSE(b.ontop);
    }
    SUBCASE("a floating record on no screen or without size still leaves the palette reachable")
    {
        OldCKrPaletteWidget* palette = world.make("P", Qt::LeftDockWidgetArea);
        const QRect screen = world.window->screen()->availableGeometry();
        struct Row
        {
            int x, y, w, h;
            bool moved;
            bool sized;
        };
        // The first row lies far off any screen and is moved so that its centre meets the
        // screen's. The second has no size and must come out at least one pixel each way, at the
        // place asked for. The third is sound and keeps its position. Only the widget is
        // corrected; the stored width stays 0 in the second row.
        for (const Row& row : {Row{-50000, -50000, 250, 300, true, false}, Row{120, 140, 0, 0, false, true},
                               Row{120, 140, 250, 300, false, false}}) {
            CAPTURE(row.x);
            CAPTURE(row.w);
            DockWidgetData data = record(1, false, row.w, 0);
            data.floating = true;
            data.x = row.x;
            data.y = row.y;
            data.h = row.h;
            palette->SetDockWidgetData(data, true);
            const QRect geometry = palette->geometry();
            CHECK(screen.intersects(geometry));
            if (row.moved)
                CHECK(geometry.center() == screen.center());
            else
                CHECK(geometry.topLeft() == QPoint(row.x, row.y));
            if (row.sized) {
                CHECK(geometry.width() >= 1);
                CHECK(geometry.height() >= 1);
            }
            // The stored record stays as given.
            CHECK(palette->GetDockWidgetData().w == row.w);
        }
    }
}

TEST_CASE("disabled auto-hide brings a collapsed palette back into its dock and holds its pin")
{
    OldPalWorld world;
    OldCKrPaletteWidget* palette = world.make("P", Qt::LeftDockWidgetArea);
    palette->SetAutohide(true);
    palette->Collapse();
    REQUIRE(palette->IsCollapsed());
    // Takes effect within the call: the palette expands, auto-hide goes off, and the content moves
    // from the wrapper back to being the dock's own widget.
    palette->SetAutohideDisabled(true);
    CHECK_FALSE(palette->IsCollapsed());
    CHECK_FALSE(palette->IsAutohideEnabled());
    CHECK_FALSE(palette->IsContentInWrapper());
    CHECK(palette->widget() == palette->GetContent());
    CHECK_FALSE(palette->VerticalTitleBar()->PinButton()->isEnabled());
    // Checks the pin again after pending events, since a title bar update that was still queued
    // could otherwise switch the button back on.
    OldPalWorld::settle();
    CHECK_FALSE(palette->VerticalTitleBar()->PinButton()->isEnabled());
    palette->SetAutohideDisabled(false);
    CHECK(palette->VerticalTitleBar()->PinButton()->isEnabled());
}

TEST_CASE("a content taken out of an auto-hide palette stays the caller's")
{
    OldPalWorld world;
    auto* content = new OldPalTestContent;
    OldCKrPaletteWidget* palette = world.make("P", Qt::RightDockWidgetArea, content);
    palette->SetAutohide(true);
    palette->Collapse();
    REQUIRE(content->parentWidget() == palette->Wrapper());
    // As the main window takes a dock's content out: parent first.
    content->setParent(nullptr);
    // The content no longer has the wrapper as its parent when this is called. The palette must
    // drop its references and its resize handler without giving the content a parent again,
    // otherwise deleting the palette would delete the content too.
    palette->SetContent(nullptr);
    CHECK(content->parentWidget() == nullptr);
    CHECK_FALSE(palette->IsContentInWrapper());
    CHECK(palette->GetContent() == nullptr);
    CHECK(palette->ResizeHandler() == nullptr);
    delete palette;
    // Still there: the palette took nothing with it.
    CHECK(content->text() == QStringLiteral("content"));
    // With no parent left nobody else deletes it, so the case has to. If the palette had destroyed
    // it, the read above would already touch freed memory.
    delete content;
}

TEST_CASE("the old dock's kernel face holds auto-hide off on its palette")
{
    OldPalWorld world;
    auto* dock = new OldCKrDockWidgetWin(world.window.get());
    // The calls go through the base class pointer and the result is read on the palette itself, so
    // both names must lead to the same state.
    CKrDockWidget* face = dock;
    face->SetAutohideDisabled(true);
    CHECK(dock->IsAutohideDisabled());
    face->SetAutohideDisabled(false);
    CHECK_FALSE(dock->IsAutohideDisabled());
    delete dock;
}

TEST_CASE("old palettes on screen: a tabbed auto-hide pair expanded over the drawing area, then only the strip" *
          kKrRunnerOnly)
{
    OldPalWorld world;
    world.window->resize(900, 600);
    QWidget* drawing = world.window->centralWidget();
    // Without this a plain widget does not paint its palette's background, and the white that the
    // pixel checks look for would not be there. The contents below need it for their green in the
    // same way.
    drawing->setAutoFillBackground(true);
    QPalette white = drawing->palette();
    white.setColor(QPalette::Window, Qt::white);
    drawing->setPalette(white);
    const QColor green(40, 160, 90);
    const auto makeContent = [&green] {
        auto* content = new QWidget;
        content->setAutoFillBackground(true);
        QPalette colours = content->palette();
        colours.setColor(QPalette::Window, green);
        content->setPalette(colours);
        content->setMinimumSize(120, 200);
        return content;
    };
    OldCKrPaletteWidget* first = world.make("Layers", Qt::RightDockWidgetArea, makeContent());
    OldCKrPaletteWidget* second = world.make("Properties", Qt::RightDockWidgetArea, makeContent());
    REQUIRE(world.window->tabifiedDockWidgets(first).contains(second));
    second->raise();
    // Toggled on one tab only; the check after it shows that the other member of the group
    // follows.
    second->ToggleAutohideState();
    REQUIRE(first->IsAutohideEnabled());
    REQUIRE(second->IsContentInWrapper());
    second->Wrapper()->setFixedWidth(220);
    // Setting a fixed width keeps the wrapper's left edge. On the right side it is the right edge
    // that must stay against the strip, so the wrapper has to be placed anew after the change.
    second->PlaceWrapper();
    OldPalWorld::settle();

    // Expanded: strip at the window's right, the wrapper left of it over the
    // drawing area, the content's colour inside, the resize band at the
    // wrapper's free (left) edge.
    const QImage shot = world.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The wrapper's geometry can be used directly as window coordinates, while the strip sits
    // inside the palette and has to be mapped to the window first.
    const QRect wrapper = second->Wrapper()->geometry();
    const QRect strip(second->VerticalTitleBar()->mapTo(world.window.get(), QPoint(0, 0)),
                      second->VerticalTitleBar()->size());
    CHECK(wrapper.right() < strip.left());
    CHECK(wrapper.width() == 220);
    const int band =
        world.window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, world.window.get());
    // Shifted by the band's width away from the free edge, so the point falls on the content's
    // green and not on the resize band. The same point is looked at again after the collapse.
    const QPoint inside = wrapper.center() + QPoint(band, 0);
    CHECK(QColor(shot.pixel(inside)) == green);
    CHECK(QColor(shot.pixel(wrapper.left(), wrapper.center().y())) != green);
    CHECK(QColor(shot.pixel(strip.center())) != green);
    CHECK(QColor(shot.pixel(strip.center())) != QColor(Qt::white));

    // The pointer leaves: after the hide delay only the strip is left.
    QCursor::setPos(QPoint(-4000, -4000));
    oldPalPlain(second->Wrapper(), QEvent::Leave);
    REQUIRE(second->IsLeaveTimerActive());
    // Here the real timer has to run out. The loop ends as soon as the palette collapses and gives
    // up after 300 rounds, at least three seconds given the pause in each; without the pause the
    // rounds would be used up long before the hide delay is over.
    for (int i = 0; i < 300 && !second->IsCollapsed(); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    REQUIRE(second->IsCollapsed());
    CHECK(first->IsCollapsed());
    OldPalWorld::settle();
    const QImage after = world.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // White at the point that was green means the wrapper has gone and the drawing area shows
    // again. The strip is compared with its own colour from the first picture, so no fixed colour
    // of the style is needed.
    CHECK(QColor(after.pixel(inside)) == QColor(Qt::white));
    CHECK(QColor(after.pixel(strip.center())) == QColor(shot.pixel(strip.center())));
}
