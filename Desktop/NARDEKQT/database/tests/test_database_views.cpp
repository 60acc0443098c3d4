// The graphics view of a viewport, found through the document's device.
#include "KrDeviceViews.h"
#include "KrDisplayDevice.h"
#include "KrUndoReplaySupport.h"
#include <doctest/doctest.h>
#include <vector>

namespace {
// A device with views, each showing the viewport object given.
struct ViewsDevice : CKrDisplayDeviceBase, CKrDeviceViews
{
    // The position in this list is the view's number, and the order decides which view is found
    // when several show one viewport. Each pair keeps its view alive and names the viewport shown.
    std::vector<std::pair<OdSmartPtr<OdGsView>, OdDbObjectId>> views;
    bool isViewportNumberAdded(OdInt16) const override { return false; }
    void Update() override {}
    void Rebuild() override {}
    void Regenerate(const OdDbObjectId&) override {}
    void DropLayout(const OdDbObjectId&) override {}
    void SetCurrentLayout(const OdDbObjectId&) override {}
    OdDbObjectId GetCurrentLayout() const override { return {}; }
    void RenderToImage(QImage&) override {}
    OdUInt32 GetBackgroundColor() const override { return 0; }
    int numViews() const override { return int(views.size()); }
    OdGsView* viewAt(int index) const override { return views.at(std::size_t(index)).first.get(); }
    void clientViewInfo(int index, OdGsClientViewInfo& info) const override
    {
        // Fills the viewport id and nothing else; a search that read another field of info would
        // see what its caller put there.
        info.viewportObjectId = views.at(std::size_t(index)).second;
    }
};

struct DeviceDocument : KrUndoReplay::Document
{
    // Not owned. It starts null, which gives the case of a document without a device.
    CKrDisplayDeviceBase* device = nullptr;
    CKrDisplayDeviceBase* GetDevice() const override { return device; }
};
} // namespace

TEST_CASE("a viewport's view is the first view of the document's device that shows it")
{
    KrUndoReplay::Services services;
    auto document = std::make_shared<DeviceDocument>();
    services.documents.document = document;
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    OdDbObjectPtr first = OdRxObjectImpl<OdDbDictionary>::createObject();
    OdDbObjectPtr second = OdRxObjectImpl<OdDbDictionary>::createObject();
    const OdDbObjectId one = db->addOdDbObject(first.get());
    const OdDbObjectId two = db->addOdDbObject(second.get());

    // No document, then a document without a device: no view.
    CHECK(db->GetViewForViewport(one).get() == nullptr);
    // Until this line the listed document names no database, so db finds no document of its own;
    // from here the lookup gets as far as the null device.
    document->database = db;
    CHECK(db->GetViewForViewport(one).get() == nullptr);

    ViewsDevice device;
    const auto view = [] { return OdSmartPtr<OdGsView>(OdRxObjectImpl<OdGsView>::createObject()); };
    // Viewport two is shown at positions 1 and 3, so the expected match is 1; viewport one sits at
    // 2. Position 0 carries a null id, which the null lookup below could match by mistake.
    device.views = {{view(), OdDbObjectId()}, {view(), two}, {view(), one}, {view(), two}};
    document->device = &device;
    CHECK(db->GetViewForViewport(two).get() == device.views[1].first.get());
    CHECK(db->GetViewForViewport(one).get() == device.views[2].first.get());
    // The kit hooks reach it through the viewport-views face.
    const CKrViewportViews* face = db.get();
    CHECK(face->GetViewportView(one).get() == device.views[2].first.get());
    // A null id is no viewport, although a view shows none.
    CHECK(db->GetViewForViewport(OdDbObjectId()).get() == nullptr);
    const OdDbObjectId elsewhere = CKrDatabaseImpl::createObject()->addOdDbObject(
        OdRxObjectImpl<OdDbDictionary>::createObject().get());
    CHECK(db->GetViewForViewport(elsewhere).get() == nullptr);
    // The device is declared after the document and db and so is destroyed before them; clearing
    // the pointer keeps it from dangling meanwhile.
    document->device = nullptr;
}
