// Registered applications, viewports and views, erasing the current space,
// support folders, modeless dialogs and client images through the
// interface.
#include "KrAPIUserInput.h"
#include "KrCApiAppSupport.h"
#include "KrDeviceViews.h"
#include "KrDisplayDevice.h"
#include "KrModelessDialogHook.h"
#include "OdGsDevices.h"
#include "KrUserIOStub.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdTestUndoMemory.h"
#include <doctest/doctest.h>
#include <algorithm>
#include <set>

namespace KrCApiViewsTest {

using namespace KrCApiTest;

// The cast is not checked at run time, so the database passed in must really be an ApiDatabase.
OdInt16 ViewsViewport(const OdDbDatabasePtr& database)
{
    return static_cast<ApiDatabase*>(database.get())->getCVPORT();
}

// A hook that keeps windows in a set and says whether its filter is on.
struct ViewsDialogHook : CKrModelessDialogHook
{
    // The hook installs itself globally and the destructor puts the previous one back, so nested
    // hooks have to end in the reverse order of their creation.
    ViewsDialogHook() : previous(GetKrModelessDialogHook()) { SetKrModelessDialogHook(this); }
    ~ViewsDialogHook() override { SetKrModelessDialogHook(previous); }
    // A window installed twice is held once, so a single removal is enough to drop it.
    int Install(std::uint64_t window) override
    {
        windows.insert(window);
        return 0;
    }
    // Erasing an unknown window removes nothing and gives -5001, which is how a second
    // unregistering is noticed.
    int Remove(std::uint64_t window) override { return windows.erase(window) ? 5100 : -5001; }
    bool IsInstalled() const override { return !windows.empty(); }
    std::vector<std::uint64_t> GetWindows() const override { return {windows.begin(), windows.end()}; }
    std::set<std::uint64_t> windows;
    CKrModelessDialogHook* previous;
};

// A user-input service that shows client images and counts them.
struct ViewsImageUserIO : CKrUserIOStub
{
    // One allocated byte stands in for an image: its address is unique while it lives, and nothing
    // here looks behind the pointer.
    CKrUserImageTracker* InstallUserImage(const OdGePoint3d&, const OdGePoint3d&, KrUserImageCallback, void*) override
    {
        images.push_back(reinterpret_cast<CKrUserImageTracker*>(new char));
        return images.back();
    }
    // Only pointers found in the list are deleted. The cast back to char matches the allocation in
    // InstallUserImage; deleting through another type would be undefined.
    bool RemoveUserImage(CKrUserImageTracker* image) override
    {
        const auto it = std::find(images.begin(), images.end(), image);
        if (it == images.end())
            return false;
        delete reinterpret_cast<char*>(*it);
        images.erase(it);
        return true;
    }
    std::vector<CKrUserImageTracker*> images;
};

// A display device whose views are a list of the kit's views.
struct ViewsListDevice : CKrDisplayDeviceBase, CKrDeviceViews
{
    // The overrides from here to the background colour give fixed or empty answers; the views
    // reach the caller through numViews and viewAt.
    bool isViewportNumberAdded(OdInt16) const override { return false; }
    void Update() override {}
    void Rebuild() override {}
    void Regenerate(const OdDbObjectId&) override {}
    void DropLayout(const OdDbObjectId&) override {}
    void SetCurrentLayout(const OdDbObjectId&) override {}
    OdDbObjectId GetCurrentLayout() const override { return OdDbObjectId(); }
    void RenderToImage(QImage&) override {}
    OdUInt32 GetBackgroundColor() const override { return 0; }
    int numViews() const override { return int(views.size()); }
    OdGsView* viewAt(int index) const override
    {
        // Any index outside the list, negative ones included, gives null instead of reaching into
        // the vector.
        return index >= 0 && index < numViews() ? views[std::size_t(index)].get() : nullptr;
    }
    void clientViewInfo(int, OdGsClientViewInfo&) const override {}
    std::vector<OdGsViewPtr> views;
};

} // namespace KrCApiViewsTest

using namespace KrCApiViewsTest;

TEST_CASE("Registering an application name")
{
    IdDrawing drawing(1);
    AppServices services;
    services.Open(drawing);
    CHECK(drawing.api.RegAppW(L"myapp") == 5100);
    const OdDbObjectPtr object = drawing.database->getRegAppTableId().openObject();
    const auto* table = dynamic_cast<const OdDbSymbolTable*>(object.get());
    REQUIRE(table);
    // Registered in lower case and found in upper case: the table compares names without regard to
    // case. That is also why the second registration counts as a duplicate.
    CHECK(table->has(OdString("MYAPP")));
    CHECK(drawing.api.RegAppA("MYAPP") == -5001);
    // The refused duplicate leaves its error number in the drawing's database.
    CHECK(static_cast<ApiDatabase*>(drawing.database.get())->errorNumber == 53);
    CHECK(services.application.RegAppW(L"OTHER") == -5001);
}

// The calls go through the first drawing's interface but name the second by its id, which shows
// that the id picks the document.
TEST_CASE("Viewports, views and activation by document id")
{
    IdDrawing first(1);
    IdDrawing second(2);
    AppServices services;
    services.Open(first, true);
    services.Open(second);

    SUBCASE("the current viewport in model space is the index plus 2, after activation")
    {
        // Starting from 5 makes the change to 2 visible; index 0 plus 2 is viewport 2.
        static_cast<ApiDatabase*>(second.database.get())->viewport = 5;
        CHECK(first.api.SetCurrentViewport(2, 0) == 5100);
        CHECK(services.documents.active == second.document.get());
        CHECK(ViewsViewport(second.database) == 2);
        short id = 0, number = 0;
        CHECK(second.api.GetDocumentViewport(&id, &number) == 5100);
        CHECK(id == 2);
        CHECK(number == 2);
        CHECK(first.api.SetCurrentViewport(7, 0) == -5001);
    }
    SUBCASE("activating by id answers whether the document is active")
    {
        CHECK(first.api.ActivateDocumentById(2) == 5100);
        CHECK(services.documents.active == second.document.get());
        CHECK(first.api.ActivateDocumentById(9) == -5001);
    }
    SUBCASE("a view list refused by its flags or index changes nothing")
    {
        // The two lists differ in group 70 alone. With 1 the view is refused even for index 0;
        // with 0 it passes that test and is refused for the indexes 4 and -2.
        hvt_resbufW* paperView = KrAPIBuildList(0, L"VIEW", 2, L"V1", 70, 1, 0);
        CHECK(first.api.SetViewW(paperView, 0) == -5001);
        hvt_resbufW* modelView = KrAPIBuildList(0, L"VIEW", 2, L"V1", 70, 0, 0);
        CHECK(first.api.SetViewW(modelView, 4) == -5001);
        CHECK(first.api.SetViewW(modelView, -2) == -5001);
        // The refusal has to come before any document is activated, or the user would be switched
        // to another drawing by a failed call.
        CHECK(services.documents.activations.empty());
        KrAPIReleaseW(paperView);
        KrAPIReleaseW(modelView);
    }
}

TEST_CASE("Erasing the current space can be undone")
{
    IdDrawing drawing(1);
    AppServices services;
    services.Open(drawing);
    // The block is opened afresh on each call and released on return, so the count reflects the
    // present state and holds nothing open during the erasing.
    const auto count = [&] {
        const OdDbObjectPtr space = drawing.database->getModelSpaceId().openObject();
        return dynamic_cast<OdDbBlockTableRecord*>(space.get())->entityCount();
    };
    {
        // The enclosing scope ends the write access before the block is opened again for counting.
        const OdDbObjectPtr space = drawing.database->getModelSpaceId().openObject(OdDb::kForWrite);
        auto* block = dynamic_cast<OdDbBlockTableRecord*>(space.get());
        REQUIRE(block);
        for (int i = 0; i < 3; ++i) {
            OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
            // The lines start at the origin, so i + 1 keeps the first from having zero length.
            line->setEndPoint(OdGePoint3d(i + 1, 0, 0));
            block->appendEntity(line.get());
        }
    }
    REQUIRE(count() == 3);
    // Undo recording begins only after the lines are in place. The one undo below therefore takes
    // back the erasure and not the appending.
    OdSmartPtr<OdTestUndoMemory> undo = OdRxObjectImpl<OdTestUndoMemory>::createObject();
    drawing.database->setUndoController(undo.get());
    drawing.database->disableUndoRecording(false);
    drawing.database->startUndoRecord();
    CHECK(drawing.api.EraseCurrentSpace() == 5100);
    CHECK(count() == 0);
    REQUIRE(drawing.database->undo());
    CHECK(count() == 3);
    CHECK(services.application.EraseCurrentSpace() == -5001);
}

TEST_CASE("Support folders of the current profile")
{
    IdDrawing drawing(1);
    AppServices services;
    services.Open(drawing);
    // One folder is kept with a trailing slash and one without, so the comparisons below meet both
    // forms.
    services.profile.files.paths = {CKrString(QStringLiteral("/a")), CKrString(QStringLiteral("/b/"))};

    // Trailing slashes do not count when folders are compared: "/a/" is the present "/a", and
    // "/b//" is the present "/b/", so both are refused as duplicates.
    CHECK(drawing.api.AddSupportPathW(L"/a/") == -5001);
    CHECK(drawing.api.AddSupportPathA("/b//") == -5001);
    CHECK(drawing.api.RemoveSupportPathW(L"/c") == -5001);
    CHECK(services.profile.files.paths.size() == 2);
    CHECK(drawing.api.AddSupportPathW(L"/c/d/") == 5100);
    REQUIRE(services.profile.files.paths.size() == 3);
    // A new folder is stored without its trailing slash.
    CHECK(QString(services.profile.files.paths[2]) == QStringLiteral("/c/d"));
    // "/b" removes the entry kept as "/b/", which leaves "/a" and "/c/d" in their order.
    CHECK(drawing.api.RemoveSupportPathW(L"/b") == 5100);
    CHECK(services.profile.files.paths.size() == 2);
    CHECK(QString(services.profile.files.paths[0]) == QStringLiteral("/a"));
}

TEST_CASE("Modeless dialogs: the last unregistered takes the filter away")
{
    // Declared before the drawing so that it is in place for the calls and outlives the interface
    // using it.
    ViewsDialogHook hook;
    ApiDrawing drawing;
    CHECK(drawing.api.RegisterModelessDialog(11, nullptr) == 5100);
    CHECK(drawing.api.RegisterModelessDialog(12, nullptr) == 5100);
    CHECK(drawing.api.UnregisterModelessDialog(11) == 5100);
    // Window 12 is still registered, so the filter must stay.
    CHECK(hook.IsInstalled());
    CHECK(drawing.api.UnregisterModelessDialog(11) == -5001);
    CHECK(drawing.api.UnregisterModelessDialog(12) == 5100);
    CHECK_FALSE(hook.IsInstalled());
}

TEST_CASE("Client images are handed out and taken back by registry only")
{
    IdDrawing drawing(1);
    AppServices services;
    services.Open(drawing);
    ViewsImageUserIO io;
    drawing.document->userIO = &io;
    const double first[2] = {0, 0};
    const double second[2] = {4, 3};

    CKrUserImageTracker* image = drawing.api.CreateUserImageTracker(first, second, nullptr, nullptr, nullptr);
    REQUIRE(image);
    CHECK(io.images.size() == 1);
    // A number the interface never handed out deletes nothing.
    char stranger = 0;
    // The address is valid but was not handed out by the interface, so it must be refused without
    // touching the image that exists.
    CHECK(drawing.api.DeleteUserImageTracker(reinterpret_cast<CKrUserImageTracker*>(&stranger)) == -5001);
    CHECK(io.images.size() == 1);
    CHECK(drawing.api.DeleteUserImageTracker(image) == 5100);
    CHECK(io.images.empty());
    // The pointer was forgotten with the first deletion, so a repeated call fails instead of
    // freeing twice.
    CHECK(drawing.api.DeleteUserImageTracker(image) == -5001);
    CHECK(services.application.CreateUserImageTracker(first, second, nullptr, nullptr, nullptr) == nullptr);
}

TEST_CASE("A view's parameters are set on the device's view of the index")
{
    IdDrawing drawing(3);
    AppServices services;
    services.Open(drawing);
    OdSmartPtr<OdGsBitmapDevice> kit = OdGsBitmapDevice::createObject();
    ViewsListDevice device;
    for (int i = 0; i < 2; ++i)
        device.views.push_back(kit->createView());
    // The second view is twice as wide as high.
    device.views[1]->setView(OdGePoint3d(0, 0, 10), OdGePoint3d::kOrigin, OdGeVector3d::kYAxis, 20, 10,
                             OdGsView::kParallel);
    // Kept to show that a call for index 1 leaves the view of index 0 alone.
    const OdGePoint3d firstPosition = device.views[0]->position();
    drawing.document->device = &device;

    // The length of 5 shows that the direction is normalized: from the target (1, 2, 3) the
    // position becomes (1, 2, 4), not (1, 2, 8).
    const double direction[3] = {0, 0, 5};
    const double second[3] = {1, 0, 0};
    const double target[3] = {1, 2, 3};
    CHECK(drawing.api.SetViewParameters(3, 1, direction, second, target, 4) == 5100);
    OdGsView& view = *device.views[1];
    CHECK(view.target() == OdGePoint3d(1, 2, 3));
    CHECK(view.position() == OdGePoint3d(1, 2, 4)); // the target plus the unit direction
    // (1, 0, 0) x (0, 0, 1) is (0, -1, 0); with the factors swapped the view would stand upside
    // down.
    CHECK(view.upVector() == OdGeVector3d(0, -1, 0)); // second vector x direction
    CHECK(view.fieldHeight() == doctest::Approx(4));
    CHECK(view.fieldWidth() == doctest::Approx(8)); // the view's own proportion kept
    CHECK(device.views[0]->position() == firstPosition);

    const double none[3] = {0, 0, 0};
    // Each row spoils one argument: an index past the end, a negative index, an unknown document
    // id, a direction without length and a null direction.
    struct Refused
    {
        short id;
        int index;
        const double* direction;
    } refused[] = {{3, 2, direction}, {3, -1, direction}, {9, 0, direction}, {3, 0, none}, {3, 0, nullptr}};
    for (const Refused& call : refused) {
        CAPTURE(call.id);
        CAPTURE(call.index);
        CHECK(drawing.api.SetViewParameters(call.id, call.index, call.direction, second, target, 4) == -5001);
    }
    // Three of the refused calls named index 0, so this also shows that a refusal changes no view.
    CHECK(device.views[0]->position() == firstPosition);
    // The device is a local object destroyed before the drawing, so the document must let go of it
    // first.
    drawing.document->device = nullptr;
}
