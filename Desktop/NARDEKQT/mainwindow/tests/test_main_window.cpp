/*
 * Passes message texts to one window and checks the taken flag it writes back, the drawings it
 * queues and how often it asks to be shown.
 */
#include "KrMainWindowImpl.h"
#include <doctest/doctest.h>

TEST_CASE("hand-over messages: drawings are taken, reset is taken, other text is not")
{
    CKrMainWindowImpl window;
    int shown = 0;
    QObject::connect(&window, &CKrMainWindowImpl::needToShow, [&] { ++shown; });

    bool result = false;
    window.handleMessage(QStringLiteral("\"/opt/velmc\" \"/tmp/a b.dwg\" \"/tmp/c.dwg\" "), result);
    CHECK(result);
    CHECK(shown == 1);
    CHECK(window.GetDrawingsToOpen() == QStringList({QStringLiteral("/tmp/a b.dwg"), QStringLiteral("/tmp/c.dwg")}));

    result = false;
    window.handleMessage(QStringLiteral("ResetAppUi"), result);
    CHECK(result);

    // Starts as true, so the check proves that the call itself writes false.
    result = true;
    window.handleMessage(QStringLiteral("\"/opt/velmc\" \"/nologo\" "), result);
    CHECK_FALSE(result);
    CHECK(shown == 1);
}
