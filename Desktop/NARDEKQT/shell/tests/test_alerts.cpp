/*
 * Checks what an alert raised through the services does to the drawing view's cursor, and which
 * icon its flags select. A hook stands in for the dialog: it reads the cursor while the alert
 * counts as open, and its answer becomes the result of ShowAlert. The icon table calls
 * KrAlertIconOf directly and needs no drawing.
 */
#include "KrMessageBox.h"
#include "KrRoutingTestSupport.h"
#include "KrServicesAlerts.h"
#include "KrShellTestSupport.h"
#include <QWidget>

using namespace KrRoutingTest;

namespace {
struct AlertHookScope
{
    // The previous hook is saved before the new one is set; the destructor puts it back even when
    // a REQUIRE ends the test early.
    explicit AlertHookScope(CKrMessageBox::Hook hook) : m_old(CKrMessageBox::GetHook()) { CKrMessageBox::SetHook(std::move(hook)); }
    ~AlertHookScope() { CKrMessageBox::SetHook(m_old); }
    CKrMessageBox::Hook m_old;
};
} // namespace

TEST_CASE_FIXTURE(RoutingFixture, "an alert shows the arrow on the active drawing while it is open and gives the cursor back")
{
    QWidget* view = document->GetViewWidget();
    REQUIRE(view);
    REQUIRE(documents().GetActiveDocument() == document);
    // Starts as a shape that no check expects, so a hook that never ran cannot pass for an arrow.
    Qt::CursorShape whileOpen = Qt::BlankCursor;
    AlertHookScope hook([&](QMessageBox::Icon, const QString&, const QString&, QMessageBox::StandardButtons) {
        whileOpen = view->cursor().shape();
        return QMessageBox::No;
    });

    view->setCursor(Qt::CrossCursor);
    // 0x24 asks a question with Yes and No; the hook's No comes back as 7, the Windows IDNO.
    CHECK(services().ShowAlert(CKrString("T"), CKrString("A"), 0x24) == 7);
    CHECK(whileOpen == Qt::ArrowCursor);
    CHECK(view->cursor().shape() == Qt::CrossCursor);

    // A view inside a window that had no cursor of its own has none afterwards either: it shows its
    // window's again.
    QWidget* const home = view->parentWidget();
    QWidget window;
    window.setCursor(Qt::PointingHandCursor);
    view->setParent(&window);
    view->unsetCursor();
    whileOpen = Qt::BlankCursor;
    services().ShowAlert(CKrString("T"), CKrString("A"), 0);
    CHECK(whileOpen == Qt::ArrowCursor);
    // Copying the window's hand onto the view would show the same shape but set this attribute,
    // and fail here.
    CHECK_FALSE(view->testAttribute(Qt::WA_SetCursor));
    CHECK(view->cursor().shape() == Qt::PointingHandCursor);
    // Back into its drawing window, which destroys it with the drawing.
    view->setParent(home);
}

TEST_CASE("an alert's icon: the standard kind, and the dark style's picture of it")
{
    KrShellTest::ProgramResources resources;
    struct Row { unsigned flags; QMessageBox::Icon kind; bool picture; };
    // The bits under 0xF0 choose the kind: 0x33 & 0xF0 is 0x30, a warning, whatever the button
    // bits say.
    const Row rows[] = {
        {0x10, QMessageBox::Critical, true},
        {0x24, QMessageBox::Question, true},
        {0x33, QMessageBox::Warning, true},
        {0x41, QMessageBox::Information, true},
        {0x00, QMessageBox::NoIcon, false},
        {0x50, QMessageBox::NoIcon, false},
    };
    for (const Row& r : rows) {
        CAPTURE(r.flags);
        const KrAlertIcon light = KrAlertIconOf(r.flags, false);
        CHECK(light.kind == r.kind);
        CHECK(light.pixmap.isNull());
        const KrAlertIcon dark = KrAlertIconOf(r.flags, true);
        CHECK(dark.kind == r.kind);
        CHECK(dark.pixmap.isNull() == !r.picture);
    }
}
