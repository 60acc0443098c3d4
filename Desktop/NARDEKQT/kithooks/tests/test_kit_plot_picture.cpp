// The plot picture of the PDF export: when one is made, of which view, and
// that the print-stamp switches come back as they were.
#include "KrDebugSettings.h"
#include "KrExportSettings.h"
#include "KrExtensionsImpl.h"
#include "KrRasterImageAccess.h"
#include "KrTestSupport.h"
#include "OdDbDictionary.h"
#include "OdRxRasterServices.h"
#include "OdStreamBuf.h"
#include <doctest/doctest.h>

namespace {
// Joins the kernel's image interface with the access interface, which is found by dynamic_cast.
// The factory in the fixture hands out this class in place of the application's own image.
class PictureRasterImage : public OdGiRasterImage, public CKrRasterImageAccess
{
public:
    void Fill(const QImage& image, int formatCode) override
    {
        // Code 4 asks for ARGB32, which the format check in the first subcase relies on; with
        // other codes the picture is kept in the format it came in.
        m_image = formatCode == 4 ? image.convertToFormat(QImage::Format_ARGB32) : image;
    }
    const QImage& GetImage() const override { return m_image; }
    // Follows the stored picture, so the size is 0 until Fill has been called.
    OdUInt32 pixelWidth() const override { return OdUInt32(m_image.width()); }
    OdUInt32 pixelHeight() const override { return OdUInt32(m_image.height()); }

private:
    QImage m_image;
};

// A raster image that is no kernel image.
class PictureForeignImage : public OdGiRasterImage
{
public:
    // Lacks CKrRasterImageAccess, so the cast to it gives null; the second test uses this to
    // provoke the error.
    OdUInt32 pixelWidth() const override { return 0; }
    OdUInt32 pixelHeight() const override { return 0; }
};

// Sets up what a picture needs: an image factory, export settings with a real layout, the debug
// setting and a device. Three of these are global, so the destructor has to undo them.
struct PictureFixture
{
    // The factory is read here, before the body replaces it, so that the destructor can put it
    // back.
    PictureFixture() : previousFactory(odrxGetRasterImageFactory())
    {
        odrxSetRasterImageFactory([] { return OdRxObjectPtr(OdRxObjectImpl<PictureRasterImage>::createObject()); });
        database->readFile(OdFileBuf::open(OdString(QStringLiteral(KR_DXF_TEST_DATA "/model_2018.dxf")),
                                           Oda::kFileRead, Oda::kOpenExisting)
                               .get());
        const OdDbObjectId layoutId = database->currentLayoutId();
        const OdDbObjectPtr layout = layoutId.openObject();
        activeViewport = OdDbLayout::cast(layout.get())->activeViewportId();
        settings.SetLayoutId(layoutId);
        // The context gets a plain pointer to a member of this fixture, which is why the
        // destructor clears it before the member is destroyed.
        GetPDFSettingsContext()->SetExportSettings(&settings);
        CKrDebugSettings::Set(CKrString(QStringLiteral("pdfgspicture")), CKrString(QStringLiteral("1")));
        device = OdRxObjectImpl<OdGsDevice>::createObject();
    }
    ~PictureFixture()
    {
        CKrDebugSettings::Unset(CKrString(QStringLiteral("pdfgspicture")));
        GetPDFSettingsContext()->SetExportSettings(nullptr);
        odrxSetRasterImageFactory(previousFactory);
    }
    // A view of the model layout in that mode.
    OdGsView* addView(OdGsView::RenderMode mode, bool visible = true)
    {
        OdGsViewPtr view = device->createView();
        view->setMode(mode);
        view->setViewportObjectId(activeViewport);
        // Looks straight down at the origin from a height of 10 onto a field of 100 by 50, the
        // same 2:1 shape as the 64 by 32 and 20 by 10 pictures.
        view->setView(OdGePoint3d(0.0, 0.0, 10.0), OdGePoint3d::kOrigin, OdGeVector3d::kYAxis, 100.0, 50.0);
        if (!visible)
            view->hide();
        device->addView(view.get());
        // The local smart pointer ends here, so the plain pointer returned relies on the device
        // holding the view.
        return view.get();
    }
    QSize pictureSize(const OdSmartPtr<OdGiRasterImage>& image) const
    {
        const auto* access = dynamic_cast<const CKrRasterImageAccess*>(image.get());
        // A default QSize is -1 by -1, so a missing image or one without access cannot equal a
        // size that was asked for.
        return access ? access->GetImage().size() : QSize();
    }

    OdRxRasterImageFactory previousFactory;
    OdSmartPtr<OdDbDatabase> database = OdRxObjectImpl<OdDbDatabase>::createObject();
    OdDbObjectId activeViewport;
    CKrExportSettings settings;
    OdGsDevicePtr device;
    CKrDbRootExtensionImpl root;
};
} // namespace

// doctest runs the case anew for each subcase, so each one starts with a new fixture and a device
// without views.
TEST_CASE("plot picture: only a hidden-line or shaded first visible view is pictured, at the size asked" *
          kKrRunnerOnly)
{
    PictureFixture f;
    SUBCASE("a shaded view: a kernel picture of the size asked")
    {
        f.addView(OdGsView::kFlatShaded);
        const OdSmartPtr<OdGiRasterImage> image = f.root.GetPlotPicture(64, 32, f.device.get());
        // REQUIRE ends the subcase on a null image, which the lines below would otherwise
        // dereference.
        REQUIRE(image);
        CHECK(f.pictureSize(image) == QSize(64, 32));
        CHECK(dynamic_cast<const CKrRasterImageAccess*>(image.get())->GetImage().format() == QImage::Format_ARGB32);
        CHECK(f.device->numViews() == 1); // the export's device keeps its views
    }
    SUBCASE("the only visible view in wireframe: none")
    {
        f.addView(OdGsView::kWireframe);
        // Shaded but hidden: it must not step in for the wireframe view, which is the first
        // visible one and decides alone.
        f.addView(OdGsView::kFlatShaded, false);
        CHECK_FALSE(f.root.GetPlotPicture(64, 32, f.device.get()));
    }
    SUBCASE("the first view hidden, the second shaded: the second is pictured")
    {
        f.addView(OdGsView::kWireframe, false);
        f.addView(OdGsView::kHiddenLine);
        CHECK(f.pictureSize(f.root.GetPlotPicture(20, 10, f.device.get())) == QSize(20, 10));
    }
    SUBCASE("the gates: no size, no device, no export settings, no setting, no views")
    {
        // This view would be pictured, as the first subcase shows, so each refusal below comes
        // from the one condition just broken.
        f.addView(OdGsView::kFlatShaded);
        CHECK_FALSE(f.root.GetPlotPicture(0, 32, f.device.get()));
        CHECK_FALSE(f.root.GetPlotPicture(64, 0, f.device.get()));
        CHECK_FALSE(f.root.GetPlotPicture(64, 32, nullptr));
        GetPDFSettingsContext()->SetExportSettings(nullptr);
        CHECK_FALSE(f.root.GetPlotPicture(64, 32, f.device.get()));
        // Each condition is restored before the next is broken; otherwise the later checks would
        // pass for the wrong reason.
        GetPDFSettingsContext()->SetExportSettings(&f.settings);
        CKrDebugSettings::Unset(CKrString(QStringLiteral("pdfgspicture")));
        CHECK_FALSE(f.root.GetPlotPicture(64, 32, f.device.get()));
        CKrDebugSettings::Set(CKrString(QStringLiteral("pdfgspicture")), CKrString(QStringLiteral("1")));
        OdGsDevicePtr empty = OdRxObjectImpl<OdGsDevice>::createObject();
        CHECK_FALSE(f.root.GetPlotPicture(64, 32, empty.get()));
        // The export's layout is no layout: none.
        f.settings.SetLayoutId(f.database->getModelSpaceId());
        CHECK_FALSE(f.root.GetPlotPicture(64, 32, f.device.get()));
    }
}

TEST_CASE("plot picture: the suppression flag is as before afterwards, also after a caught error" * kKrRunnerOnly)
{
    PictureFixture f;
    f.addView(OdGsView::kFlatShaded);
    // Both start values are needed: code that simply cleared the flag afterwards would pass with
    // false alone.
    for (const bool before : {false, true})
    {
        CAPTURE(before);
        f.root.SuppressPrintStamp(before);
        CHECK(f.root.GetPlotPicture(8, 8, f.device.get()));
        CHECK(f.root.IsPrintStampSuppressed() == before);
        // A raster image that is no kernel image: the kit's error is caught.
        odrxSetRasterImageFactory([] { return OdRxObjectPtr(OdRxObjectImpl<PictureForeignImage>::createObject()); });
        // The picture fails part way through, and the flag still has to return to its earlier
        // value on this path.
        CHECK_FALSE(f.root.GetPlotPicture(8, 8, f.device.get()));
        CHECK(f.root.IsPrintStampSuppressed() == before);
        odrxSetRasterImageFactory([] { return OdRxObjectPtr(); });
        CHECK_FALSE(f.root.GetPlotPicture(8, 8, f.device.get())); // no image object
        // The working factory is needed again for the second pass, whose first check expects a
        // picture.
        odrxSetRasterImageFactory(
            [] { return OdRxObjectPtr(OdRxObjectImpl<PictureRasterImage>::createObject()); });
        // Without the debug setting nothing is touched at all.
        CKrDebugSettings::Unset(CKrString(QStringLiteral("pdfgspicture")));
        CHECK_FALSE(f.root.GetPlotPicture(8, 8, f.device.get()));
        CHECK(f.root.IsPrintStampSuppressed() == before);
        // Switched on again for the next pass, which starts with a picture that has to succeed.
        CKrDebugSettings::Set(CKrString(QStringLiteral("pdfgspicture")), CKrString(QStringLiteral("1")));
    }
}
