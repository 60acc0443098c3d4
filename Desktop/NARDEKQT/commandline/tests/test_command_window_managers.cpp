// The command window follows the document manager it listens to, even
// while the services hold another one.
#include "KrCommandWindowTestSupport.h"
#include <doctest/doctest.h>

using namespace KrCommandWindowTest;

TEST_CASE_FIXTURE(WinFixture, "a cancelled drawing leaves the window on its own manager's active drawing, not on "
                              "a drawing of services installed meanwhile")
{
    CKrCommandWindow window;
    REQUIRE(window.GetDocument() == document.get());
    window.PutString(CKrString("kept\n"), document.get());
    {
        // Other services take over for a while; the window's manager
        // cancels a drawing it was making.
        WinServices other;
        auto foreign = std::make_shared<WinDocument>();
        other.manager.document = foreign;
        SetKrSystemServices(&other);
        auto cancelled = std::make_shared<WinDocument>();
        window.DocumentCreateStarted(cancelled.get());
        CHECK(window.GetDocument() == cancelled.get());
        window.DocumentCreateCanceled(cancelled.get());
        CHECK(window.GetDocument() == document.get());
        SetKrSystemServices(&services);
    }
    // The window shows its own drawing's history, which is still there.
    CHECK(window.GetHistoryText().contains(QStringLiteral("kept")));
}
