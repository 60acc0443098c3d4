// What a person sees of classic toolbars: two toolbars docked in one top
// row (one with a drop-down list and a flyout), a floating toolbar with its
// close button, a flyout popup opened below its button, and a toolbar torn
// off the tool matrix and then docked left. Only a window system shows
// separate windows where they were put, so the case runs on xcb (the screen
// run under a virtual X server) and is skipped elsewhere; each part of the
// screen is compared with the widget drawn by itself.
#include "KrDocumentManagerStub.h"
#include "KrFlyoutToolButton.h"
#include "KrInkShare.h"
#include "KrMainWindowImpl.h"
#include "KrMainWindowLayout.h"
#include "KrMatrixToolbarImpl.h"
#include "KrMatrixToolbarWidget.h"
#include "KrProfileStubs.h"
#include "KrSystemServicesStub.h"
#include "KrToolBarsImpl.h"
#include "KrUIGroupImpl.h"
#include "KrUIItemDefinitionImpl.h"
#include "KrUILiveSide.h"
#include "KrUIStub.h"
#include "KrUIToolbarItemImpl.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>
#include <doctest/doctest.h>
#include <functional>
#include <memory>
#include <vector>

namespace {
// Decorators on a doctest case are evaluated when the case registers, before main runs, so the
// platform is read from the environment and not asked of a QApplication. An unset variable also
// counts as "not on X".
bool toolBarsScreenNotOnX() { return qgetenv("QT_QPA_PLATFORM") != "xcb"; }

// Pumps the event loop until done() holds or five seconds have passed. A timeout is not reported
// here; the checks after the call have to catch it.
void toolBarsScreenSettle(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // These passes run even when done() held at once. A window counts as exposed before its
    // painting has reached the screen, and the grabs that follow need the painted pixels.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Walks a list of group pointers that it does not own. Past the end, IsDone is true and Current
// answers null instead of reading outside the list.
struct ToolBarsScreenGroups : CKrUIIterator<CKrUIGroup>
{
    std::vector<CKrUIGroup*> list;
    size_t at = 0;
    bool IsDone() const override { return at >= list.size(); }
    void Next() override { ++at; }
    void First() override { at = 0; }
    CKrUIGroup* Current() const override { return at < list.size() ? list[at] : nullptr; }
};

// A UI with exactly one group and one layout; the layout is handed out whatever number is asked
// for.
struct ToolBarsScreenUI : CKrUIStub
{
    std::unique_ptr<CKrUIGroupImpl> group;
    CKrMainWindowLayoutImpl layout{1};
    CKrMainWindowLayout& GetMainWindowLayout(int) override { return layout; }
    int uids = 0;
    // The counter rises before use, so the first identifier is {screen-1} and no two calls on the
    // same object give the same one.
    CKrString CreateUID() override { return CKrString(QStringLiteral("{screen-%1}").arg(++uids)); }
    CKrUIGroup* GetGroup(const CKrString& name) const override
    {
        // Case does not matter: "g" finds the group "G". Before the group is made, and after it is
        // reset, the answer is null for every name.
        return group && group->GetName().compare(name, Qt::CaseInsensitive) == 0 ? group.get() : nullptr;
    }
    CKrUIIterator<CKrUIGroup>* GetGroups() override
    {
        // Each call allocates a fresh iterator starting at the first entry, and the stub keeps no
        // pointer to it.
        auto* it = new ToolBarsScreenGroups;
        it->list.push_back(group.get());
        return it;
    }
};

struct ToolBarsScreenServices : CKrSystemServicesStub
{
    CKrUI* GetUI() override { return &ui; }
    CKrMainFrame* GetMainFrame() const override { return frame; }
    CKrDocumentManager& GetDocumentManager() override { return documents; }
    CKrProfileManager& GetProfileManager() override { return profiles; }
    ToolBarsScreenUI ui;
    CKrDocumentManagerStub documents;
    CKrProfileManagerStub profiles;
    // Null except while the case's main window is in place; the case sets and clears it by hand.
    CKrMainFrame* frame = nullptr;
};

// Buttons are plain actions named after them; the layer definition makes
// a list of one layer.
struct ToolBarsScreenLiveSide : CKrUILiveSide
{
    void UpdateActionText(CKrUIToolbarItem&) override {}
    void RebindShortcuts(CKrUIAccelerator&, const QKeySequence&) override {}
    void RemoveShortcuts(const CKrUIAccelerator&, const QKeySequence&) override {}
    void CompleteFunctionKeys() override {}
    QObject* CreateControl(CKrUIItemDefinition&, QObject* parent) override
    {
        // A parent that is not a widget makes the cast null, which leaves the list without a
        // parent.
        auto* combo = new QComboBox(qobject_cast<QWidget*>(parent));
        combo->addItem(QStringLiteral("Layer 0"));
        return combo;
    }
};

// The screen where the widget stands, and the widget drawn by itself, match
// ink for ink.
void toolBarsScreenMatches(QWidget* widget, const char* dump)
{
    CAPTURE(dump);
    // Global position of the widget's own top left corner and its size, so a window frame around
    // it stays out of the comparison.
    const QRect at(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    // Window 0 means the whole screen, so whatever covers the widget is grabbed too and spoils the
    // match. That is why the case puts away the popup before it goes on. Both images are brought
    // to RGB32 so that their pixels compare alike.
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(0, at.x(), at.y(), at.width(), at.height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    const QImage own = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Setting KR_SCREEN_DUMP to anything writes both images under /tmp, named after the dump
    // argument, which helps to see why a comparison failed.
    if (qEnvironmentVariableIsSet("KR_SCREEN_DUMP")) {
        screen.save(QStringLiteral("/tmp/tb57_%1_screen.png").arg(QLatin1String(dump)));
        own.save(QStringLiteral("/tmp/tb57_%1_own.png").arg(QLatin1String(dump)));
    }
    const QRgb back = widget->palette().color(QPalette::Window).rgb();
    // Ink is a pixel more than 60 grey levels darker than the window background: with a background
    // of grey 240, 179 is ink and 180 is not. This presumes a light palette, since a background of
    // 60 or less leaves no pixel that could count.
    const auto isInk = [back](QRgb p) { return qGray(p) < qGray(back) - 60; };
    // The comparison is made both ways round, because a single direction could miss marks that
    // stand in just one of the two images.
    const auto ownInk = KrInkShare(own, screen, isInk);
    const auto screenInk = KrInkShare(screen, own, isInk);
    // Without this floor a widget that drew next to nothing could match an equally empty piece of
    // screen.
    CHECK(ownInk.first > 20);
    CHECK(ownInk.second >= 0.9);
    CHECK(screenInk.second >= 0.9);
}
} // namespace

// Skipped unless the platform is xcb: only a window system places the
// floating toolbars, the popup and the torn-off toolbar as windows of their
// own.
TEST_CASE("classic toolbars on screen: one docked row, a floating toolbar, a flyout below its button, a tear-off" *
          doctest::skip(toolBarsScreenNotOnX()) *
          doctest::description("only a window system (xcb) places floating toolbars and popups as windows"))
{
    ToolBarsScreenServices services;
    // Kept so that the end of the case can put the earlier services back.
    CKrSystemServices* previous = GetKrSystemServices();
    SetKrSystemServices(&services);
    ToolBarsScreenLiveSide side;
    CKrUILiveSide* previousSide = KrUISetLiveSide(&side);
    // The source captures nothing from the case. Each action takes the item's name as its text,
    // which is what the flyout check for "Circle" relies on, and belongs to the given owner.
    CKrMatrixToolbarWidget::SetActionSource([](CKrUIToolbarItem* child, QObject* owner) {
        return new QAction(QString(child->GetName()), owner);
    });
    services.ui.group = std::make_unique<CKrUIGroupImpl>(CKrString("G"), CKrString());
    CKrUIGroupImpl* group = services.ui.group.get();
    // Declared outside the window's block, so the definition outlives the widgets made from it.
    CKrUIItemDefinitionImpl layer(CKrString("control_Layer"), nullptr);
    // Builds a toolbar whose identifier is also its name and adds it to the group. A child text
    // starting with '>' becomes a flyout to the toolbar named after the sign, "[layer]" becomes a
    // control, and other texts stay buttons. The object name gets the group in front: DRAW becomes
    // G_DRAW.
    const auto toolbar = [group](const char* uid, std::initializer_list<const char*> children) {
        auto* made = new CKrUIToolbarItemImpl(CKrUIToolbarItem::kButton, CKrString(uid));
        made->SetName(CKrString(uid));
        made->SetObjectName(CKrString(QStringLiteral("G_%1").arg(uid)));
        int n = 0;
        for (const char* text : children) {
            const QString child = QString::fromLatin1(text);
            // Children are numbered from 0 within their toolbar, so "Arc" in DRAW is DRAW_1.
            auto* item = new CKrUIToolbarItemImpl(CKrUIToolbarItem::kButton,
                                                  CKrString(QStringLiteral("%1_%2").arg(uid).arg(n++)));
            if (child.startsWith('>')) {
                item->SetType(CKrUIToolbarItem::kFlyout);
                // mid(1) drops the sign, so ">SHAPES" targets SHAPES; the item's own name keeps
                // the sign.
                item->SetFlyoutTarget(CKrString(child.mid(1)));
            } else if (child == "[layer]") {
                item->SetType(CKrUIToolbarItem::kControl);
            }
            item->SetName(CKrString(child));
            REQUIRE(made->GetItems()->Add(item));
        }
        REQUIRE(group->GetToolbars()->Add(made));
        return made;
    };
    CKrUIToolbarItemImpl* draw = toolbar("DRAW", {"Line", "Arc", ">SHAPES", "[layer]"});
    // Index 3 is "[layer]", the fourth child. The builder gave it just the control type, and the
    // definition is attached here, before the toolbar is shown.
    draw->GetItems()->GetAt(3)->SetDefinition(&layer);
    CKrUIToolbarItemImpl* edit = toolbar("EDIT", {"Move", "Copy"});
    // The result is not kept because this toolbar is never shown by itself; the flyout in DRAW
    // reaches it by name.
    toolbar("SHAPES", {"Circle", "Ellipse", "Polygon"});
    CKrUIToolbarItemImpl* floating = toolbar("FLOAT", {"Zoom", "Pan"});
    CKrUIToolbarItemImpl* torn = toolbar("TORN", {"Erase", "Trim"});
    {
        // The inner block makes the window die before the group and the global hooks are taken
        // down below.
        CKrMainWindowImpl window;
        services.frame = &window;
        auto* registry = dynamic_cast<CKrToolBarsImpl*>(window.GetToolBars());
        REQUIRE(registry);
        CKrMainWindowLayoutImpl& layout = services.ui.layout;
        window.resize(1000, 700);
        window.move(0, 0);
        window.show();
        window.SetUIReady();
        toolBarsScreenSettle([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
        // Writes a toolbar's stored placement, which must be there before the toolbar is made
        // visible. The keys are lower case, g_draw for the object name G_DRAW. The returned
        // reference points into the layout's records.
        const auto record = [&layout](const char* name, int column) -> ToolBarData& {
            ToolBarData& data = layout.ToolBarRecords()[QString::fromLatin1(name)];
            data.valid = data.visible = true;
            data.floating = false;
            data.dockArea = Qt::TopToolBarArea;
            data.dockRow = 0;
            data.dockColumn = column;
            return data;
        };
        record("g_draw", 0);
        record("g_edit", 1);
        // Starts as a docked record at the same row and column as DRAW; the floating flag set next
        // is what takes it out of the row.
        ToolBarData& floatRecord = record("g_float", 0);
        floatRecord.floating = true;
        // Taken through the window's own mapping, so the later comparison with pos() holds
        // wherever the window really ended up.
        const QPoint floatAt = window.mapToGlobal(QPoint(600, 300));
        floatRecord.x = floatAt.x();
        floatRecord.y = floatAt.y();

        registry->SetToolBarVisible(draw, true);
        registry->SetToolBarVisible(edit, true);
        registry->SetToolBarVisible(floating, true);
        CKrToolBarWidget* drawBar = registry->FindByItem(draw)->GetWidget();
        CKrToolBarWidget* editBar = registry->FindByItem(edit)->GetWidget();
        CKrToolBarWidget* floatBar = registry->FindByItem(floating)->GetWidget();
        REQUIRE(drawBar);
        REQUIRE(editBar);
        REQUIRE(floatBar);
        toolBarsScreenSettle([&] {
            return floatBar->windowHandle() && floatBar->windowHandle()->isExposed() && editBar->isVisible();
        });

        // One row at the top: Draw first, Edit beside it.
        CHECK(window.toolBarArea(drawBar) == Qt::TopToolBarArea);
        CHECK(window.toolBarArea(editBar) == Qt::TopToolBarArea);
        CHECK(drawBar->y() == editBar->y());
        CHECK(editBar->x() > drawBar->x());
        // A break before EDIT would mean that it starts a new row, even with the right area and
        // order.
        CHECK_FALSE(window.toolBarBreak(editBar));
        auto* combo = drawBar->findChild<QComboBox*>();
        REQUIRE(combo);
        CHECK(combo->isVisible());
        auto* flyout = drawBar->findChild<CKrFlyoutToolButton*>();
        REQUIRE(flyout);
        REQUIRE(flyout->defaultAction());
        // The flyout button offers the first child of its target toolbar, SHAPES, as its default
        // action.
        CHECK(flyout->defaultAction()->text() == "Circle");
        // The floating one stands at its point with its close button.
        CHECK(floatBar->isFloating());
        CHECK(floatBar->pos() == floatAt);
        CHECK(floatBar->GetCloseButton()->isVisible());
        toolBarsScreenMatches(drawBar, "draw");
        toolBarsScreenMatches(editBar, "edit");
        toolBarsScreenMatches(floatBar, "float");

        // The flyout opens below its button under the top toolbar.
        flyout->showFlyout();
        CKrFlyoutToolBar* popup = flyout->GetFlyoutToolBar();
        toolBarsScreenSettle([&] { return popup->windowHandle() && popup->windowHandle()->isExposed(); });
        CHECK(popup->orientation() == Qt::Vertical);
        // The point (0, height) lies just under the button's last pixel row, aligned with its left
        // edge.
        CHECK(popup->pos() == flyout->mapToGlobal(QPoint(0, flyout->height())));
        toolBarsScreenMatches(popup, "popup");
        // The popup has to be gone from the screen before later grabs, which would otherwise
        // include it.
        flyout->hideMenu();
        toolBarsScreenSettle([&] { return !popup->isVisible(); });

        // A row dragged out of the tool matrix floats at the pointer, over
        // the window, handle under the pointer.
        auto* matrix = dynamic_cast<CKrMatrixToolbarImpl*>(window.GetMatrixToolbar());
        REQUIRE(matrix);
        REQUIRE(matrix->AddToolBar(torn, -1));
        const QPoint tearAt = window.mapToGlobal(QPoint(450, 450));
        REQUIRE(KrTearOffMatrixRow(torn, tearAt));
        CKrToolBarImpl* tornToolBar = registry->FindByItem(torn);
        REQUIRE(tornToolBar);
        CKrToolBarWidget* tornBar = tornToolBar->GetWidget();
        REQUIRE(tornBar);
        // Compared for equality, so one flag more or less fails. It is read before the release is
        // sent, while the drag is still going on.
        CHECK(int(tornBar->windowFlags()) == 0xC0B);
        // Tearing off must also take the row out of the matrix; both the item's own flag and the
        // matrix's index are asked.
        CHECK_FALSE(torn->IsInToolMatrix());
        CHECK(matrix->IndexOfToolBar(torn->GetUID()) == -1);
        // The drag ends where it began.
        QMouseEvent release(QEvent::MouseButtonRelease, tornBar->mapFromGlobal(tearAt), tearAt, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tornBar, &release);
        toolBarsScreenSettle([&] { return tornBar->windowHandle() && tornBar->windowHandle()->isExposed(); });
        CHECK(tornBar->isFloating());
        CHECK(QRect(tornBar->pos(), tornBar->size()).contains(tearAt));
        toolBarsScreenMatches(tornBar, "torn");

        // Docked left, it stands at the window's left edge.
        tornToolBar->DockAt(1);
        toolBarsScreenSettle([&] { return !tornBar->isFloating() && tornBar->isVisible(); });
        CHECK(window.toolBarArea(tornBar) == Qt::LeftToolBarArea);
        // Up to 9 pixels are allowed for margins between the window's edge and the bar.
        CHECK(tornBar->mapTo(&window, QPoint(0, 0)).x() < 10);
        CHECK(tornBar->orientation() == Qt::Vertical);
        toolBarsScreenMatches(tornBar, "docked_left");

        window.hide();
        // Cleared while the window still exists, so that nothing asking for the main frame during
        // its destruction gets a dying object.
        services.frame = nullptr;
    }
    // The group goes while the services and the live side are still installed; these are put back
    // afterwards in the reverse order of their setting.
    services.ui.group.reset();
    CKrMatrixToolbarWidget::SetActionSource({});
    KrUISetLiveSide(previousSide);
    SetKrSystemServices(previous);
}
