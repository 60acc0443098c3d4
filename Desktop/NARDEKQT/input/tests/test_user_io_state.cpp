// What the user-input service lets go when its document detaches the
// drawing, and its face as a reactor of the document's display device.
#include "KrSelectionTestWorld.h"
#include "KrTestSupport.h"
#include "KrUserIOImpl.h"
#include "KrUserImageTracker.h"
#include "KrViDisplayDevice.h"
#include "OdGsView.h"
#include <cmath>
#include <optional>
#include <utility>
#include <doctest/doctest.h>

namespace {
int stateImagePaint(CKrUserImageTracker*, KrUserImage*, std::array<std::int32_t, 2>, std::array<std::int32_t, 2>,
                    const double*, const double*, const double*, const double*, int, int, void*)
{
    return 1;
}
} // namespace

TEST_CASE("releasing the input state: no raw read stays pending, no request keeps the drag mark" *
          kKrRunnerOnly)
{
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    world.services.script.answers << OdResBuf::newRb(kRt3dPoint, OdGePoint3d(1, 2, 0));
    OdResBufPtr out;
    io.GetRawInput(true, false, nullptr, out, nullptr);
    REQUIRE(out);
    CHECK(out->restype() == kRt3dPoint);
    CHECK(io.IsPending()); // the caller's tracker reads on
    io.ReleaseInputState();
    CHECK_FALSE(io.IsPending());
}

TEST_CASE("the previous selection is the service's own, and goes when it is cleared" * kKrRunnerOnly)
{
    SelWorld w;
    std::vector<OdGePoint3d> corners{{-1, -1, 0}, {11, 1, 0}};
    CHECK(w.io->DoSSGet(9, w.set.get(), 0, CKrString(), CKrString(), nullptr, &corners, false, 0, nullptr) == 5100);
    std::vector<OdDbObjectId> ids{w.c};
    CHECK(w.io->GetPreviousSelectionIds(ids));
    CHECK(ids == std::vector<OdDbObjectId>{w.a});
    w.io->ClearOwnSelection();
    CHECK(w.io->GetPreviousSelectionIds(ids));
    CHECK(ids.empty());
}

TEST_CASE("the service's device face: after each paint the C interface's images follow the view's scale" *
          kKrRunnerOnly)
{
    SelWorld w;
    OdSmartPtr<CKrDisplayDevice> device = CKrDisplayDevice::Create(w.document->database.get(), nullptr);
    REQUIRE(device);
    device->SetSize(OdGsDCRect(0, 400, 200, 0), OdDbObjectId(), true, 400.0, 200.0, false);
    OdGsView* view = device->GetActiveView();
    REQUIRE(view);
    CKrUserImageTracker* image =
        w.io->InstallUserImage(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 5, 0), &stateImagePaint, nullptr);
    REQUIRE(image);
    CHECK(image->GetPixelWidth() == -1); // nothing made before a paint or a pointer event

    SUBCASE("registered: each paint makes the image for the scale of that paint")
    {
        device->AddReactor(w.io->GetDeviceReactor());
        REQUIRE(device->Redraw() == 1);
        const double before = view->pixelsPerUnit();
        CHECK(image->GetPixelWidth() == int(10 * before));
        CHECK(image->GetPixelHeight() == int(5 * before));
        REQUIRE(device->Forward(1, 2, 1) == 1); // zoom in twice
        REQUIRE(device->Redraw() == 1);
        const double after = view->pixelsPerUnit();
        CHECK(after == doctest::Approx(2 * before));
        CHECK(image->GetPixelWidth() == int(10 * after));
        device->RemoveReactor(w.io->GetDeviceReactor());
    }
    SUBCASE("without the face a paint leaves the images as they were")
    {
        REQUIRE(device->Redraw() == 1);
        CHECK(image->GetPixelWidth() == -1);
    }
    CHECK(w.io->RemoveUserImage(image));
    device->Detach();
}

namespace {
// Services that keep the pending user break.
class StateBreakServices : public InputTestServices
{
public:
    void SetUserBreak(bool pending) override { breakPending = pending; }
    bool UserBreak() override { return std::exchange(breakPending, false); }
    bool breakPending = false;
};
} // namespace

TEST_CASE("a request opened inside a waiting one starts as waiting; the quiet editor has no user break pending" *
          kKrRunnerOnly)
{
    InputTestWorld world;
    InputTestLookApplication application;
    InputTestApplicationScope scope(&application);
    CKrUserIOImpl io(world.document.get());

    // Outside a wait a request starts as not waiting.
    CHECK_FALSE(io.PushSelectionRequest(3, nullptr, false, false, false).waiting);
    io.PopInputRequest();
    // Inside one (a transparent command's request) it starts as waiting.
    std::optional<bool> innerWaiting;
    application.during = [&] {
        innerWaiting = io.PushSelectionRequest(3, nullptr, false, false, false).waiting;
        io.PopInputRequest();
    };
    OdGePoint3d point;
    CHECK(io.GetPoint(CKrString("\nPick a point:"), nullptr, nullptr, &point, nullptr, CKrString(), false, nullptr,
                      nullptr) == kRtCancel);
    REQUIRE(innerWaiting.has_value());
    CHECK(*innerWaiting);
    application.during = nullptr;

    // A break asked for while a command ran is over when the editor is quiet:
    // the next command's first long step does not stop for it.
    StateBreakServices services;
    services.host = &world.host;
    services.manager.document = world.document;
    SetKrSystemServices(&services);
    services.SetUserBreak(true);
    io.FireBeginQuiescentState();
    CHECK_FALSE(services.breakPending);
    SetKrSystemServices(&world.services);
}
