// The clean-screen switch's flag on the main window: the UI manager sets it
// through the frame and its timer clears it by the slot's name.
#include "KrMainWindowEventsWorld.h"
#include "KrMainWindowImpl.h"
#include <QMetaObject>
#include <doctest/doctest.h>

TEST_CASE("the clean-screen flag: set through the frame, cleared by the slot EndProcessingFullScreen()" * KrMainWindowEventsWorld::kRunnerOnly)
{
    KrMainWindowEventsWorld::Services services;
    CKrSystemServices* previous = GetKrSystemServices();
    SetKrSystemServices(&services);
    {
        CKrMainWindowImpl window;
        CKrMainFrame& frame = window;
        CHECK_FALSE(frame.IsProcessingFullScreen());
        frame.SetProcessingFullScreen(true);
        CHECK(frame.IsProcessingFullScreen());
        REQUIRE(window.metaObject()->indexOfSlot("EndProcessingFullScreen()") >= 0);
        CHECK(QMetaObject::invokeMethod(&window, "EndProcessingFullScreen"));
        CHECK_FALSE(frame.IsProcessingFullScreen());
    }
    SetKrSystemServices(previous);
}
