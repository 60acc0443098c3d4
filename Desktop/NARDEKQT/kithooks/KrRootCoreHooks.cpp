// The root-database hook's text and plot set-up, the core hook's graphics
// model and thumbnails, and the geometry hook's 2D closest point.
#include "KrExtensionsImpl.h"
#include "OdGsCache.h"
#include "KrCurvesHelper.h"
#include "KrDatabase.h"
#include "KrDisplayDevice.h"
#include "KrDocumentManager.h"
#include "KrDrawingQueries.h"
#include "KrExportSettings.h"
#include "KrGsModel.h"
#include "KrGsModelSource.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrRasterImageAccess.h"
#include "KrSystemServices.h"
#include "KrTextEngine.h"
#include "OdAssert.h"
#include "OdDbDictionary.h"
#include "OdDbSymbolTables.h"
#include "OdGsModel.h"
#include "OdRxRasterServices.h"
#include <QColor>
#include <QImage>
#include <QPainter>

// ---------------------------------------------------------------------------
// Root-database extension: text and plot set-up

bool CKrDbRootExtensionImpl::DrawText(OdGiConveyorGeometry* geometry, const OdGePoint3d& position,
                                      const OdGeVector3d& u, const OdGeVector3d& v, const char16_t* text, int length,
                                      bool raw, const OdGiTextStyle* style, const OdGeVector3d* extrusion)
{
    // This overload and the next pass their arguments straight to the one shared text engine, so
    // the extension keeps no text state of its own.
    return CKrTextEngine::Instance()->drawText(geometry, position, u, v, text, length, raw, style, extrusion);
}

bool CKrDbRootExtensionImpl::DrawText(OdGiCommonDraw* draw, OdGePoint3d& position, const char16_t* text, int length,
                                      const OdGiTextStyle* style, OdUInt32 flags)
{
    return CKrTextEngine::Instance()->drawText(draw, position, text, length, style, flags);
}

CKrTextEngine* CKrDbRootExtensionImpl::GetTextEngine()
{
    return CKrTextEngine::Instance();
}

// The fallback search depends on the kind of font. An SHX font is searched together with
// secondFont and flag; a TrueType font is searched by its own characters, and those two arguments
// play no part. No font, or a font of neither kind, gives a default-constructed ttf, which callers
// must be ready for.
CKrDbRootExtension::ttf CKrDbRootExtensionImpl::GetFallbackFont(OdFont* font, OdFont* secondFont,
                                                                const char16_t* text, int length, bool flag)
{
    if (!font)
        return ttf();
    CKrTextEngine* engine = CKrTextEngine::Instance();
    if (font->isShxFont())
        return engine->getFallbackFont(font, secondFont, text, length, flag);
    // A TrueType font of another kind has no character map to go by.
    auto* trueType = dynamic_cast<OdTrueTypeFont*>(font);
    return trueType ? engine->getFallbackFont(trueType, text, length) : ttf();
}

// Sets the device up once on each call. A null id, an object that can't be opened and an object
// that is no layout all end at the last line, which sets the device up without a layout.
void CKrDbRootExtensionImpl::SetupDeviceShadePlot(OdGsDevice* device, const OdDbObjectId& layoutId)
{
    OdDbObjectPtr object;
    if (!layoutId.isNull() && layoutId.openObject(object) == eOk)
        if (const OdDbLayout* layout = OdDbLayout::cast(object.get())) {
            // The return matters: without it the call below would set the device up again with no
            // layout. The smart pointer above keeps the layout open while it is read.
            CKrExportSettings::SetupShadePlotType(device, layout->objectId(), layout);
            return;
        }
    CKrExportSettings::SetupShadePlotType(device, OdDbObjectId::kNull, nullptr);
}

// ---------------------------------------------------------------------------
// Core extension: graphics model and thumbnails

void CKrDbCoreExtensionImpl::OnDatabaseGraphicsChange(OdRxObject* database, OdInt64 value)
{
    // The graphics devices' caches of the drawing draw it anew.
    OdGsCacheModel::databaseGraphicsChanged(database, value);
    // A database of another kind has no model or document here, so the cache notice above is all
    // it gets. A null database ends here too.
    auto* program = dynamic_cast<CKrDatabase*>(database);
    if (!program)
        return;
    // The graphics model is optional: the database may not be a model source, or the source may
    // have no model yet. Either way the display device below still gets its turn.
    if (const auto* source = dynamic_cast<const CKrGsModelSource*>(program))
        if (CKrGsModel* model = source->GetGsModel())
            model->onDatabaseGraphicsChanged(database, value);
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    CKrDocument* document = nullptr;
    try {
        document = services->GetDocumentManager().GetActiveDocument();
    } catch (const OdError&) {
        return; // no document manager (yet)
    }
    // A drawing in the background has had its cache and model told above, but the device is
    // refreshed only when the changed database belongs to the active document.
    if (!document || document->GetDatabase().get() != program)
        return;
    if (CKrDisplayDeviceBase* device = document->GetDevice())
        device->Update();
}

// The model is found through the entity's graphics node, so a drawable that is no entity, or one
// whose node has no owning model, is left alone. The drawable is needed even when a handle is
// given, since the handle alone does not lead to the model.
void CKrDbCoreExtensionImpl::SetDrawableModelFlag(const OdGiDrawable* drawable, bool flag, OdDbStub* handle)
{
    const auto* entity = dynamic_cast<const OdDbEntity*>(drawable);
    OdGsModel* model = entity ? OdGsModel::ownerOf(entity->gsNode()) : nullptr;
    if (!model)
        return;
    // The two masks are opposites: true sets bit 2 and clears nothing, false clears bit 2 and sets
    // nothing. The other flags are named in neither mask.
    const OdUInt32 set = flag ? 2 : 0, clear = flag ? 0 : 2;
    // A handle wins over the drawable as the key under which the flags are stored.
    if (handle)
        model->setDrawableFlags(handle, set, clear);
    else
        model->setDrawableFlags(drawable, set, clear);
}

namespace {
// Whether the drawing's active viewport is a model-space one (a record of
// the viewport table); without an active viewport, whether the model
// layout is the active one.
bool activeViewportIsModel(OdDbDatabase* database)
{
    // Each lookup below may fail at any step and then leaves this id null; the test after them
    // turns that into the fallback answer.
    OdDbObjectId viewport;
    if (KrIsModelLayoutActive(database)) {
        const OdDbObjectId tableId = database->getViewportTableId();
        OdDbObjectPtr table;
        // The record named *Active stands for the current tiled viewport of model space.
        if (!tableId.isNull() && tableId.openObject(table) == eOk)
            if (const auto* viewports = OdDbSymbolTable::cast(table.get()))
                viewport = viewports->getAt(OdString("*Active"));
    } else {
        // In paper space the way leads from the block record to its layout and from there to the
        // layout's active viewport. Both smart pointers sit outside the nested tests so that the
        // objects stay open throughout.
        OdDbObjectPtr paper, layout;
        const OdDbObjectId paperId = database->getPaperSpaceId();
        if (!paperId.isNull() && paperId.openObject(paper) == eOk)
            if (const auto* block = OdDbBlockTableRecord::cast(paper.get()))
                if (!block->getLayoutId().isNull() && block->getLayoutId().openObject(layout) == eOk)
                    if (const auto* sheet = OdDbLayout::cast(layout.get()))
                        viewport = sheet->activeViewportId();
    }
    OdDbObjectPtr object;
    if (viewport.isNull() || viewport.openObject(object) != eOk)
        return KrIsModelLayoutActive(database);
    // A layout's viewport is an entity and not a table record, so the cast fails for it and the
    // answer is false.
    return OdDbViewportTableRecord::cast(object.get()) != nullptr;
}

} // namespace

// Gives the user's background colour for model or paper space. Missing services, profile or
// display preferences, or an error on the way to them, leave the default: black for model space,
// white for paper.
QColor KrWindowBackground(bool modelSpace)
{
    // The value keeps red in its lowest byte, as Windows colours do: 0x0000FF splits into 255, 0,
    // 0 and comes out red. The two defaults read the same in either byte order.
    OdUInt32 windowsColor = modelSpace ? 0x000000 : 0xFFFFFF;
    if (CKrSystemServices* services = GetKrSystemServices()) {
        try {
            if (CKrProfile* profile = services->GetProfileManager().GetActiveProfile())
                if (CKrPreferencesDisplay* display = profile->GetPreferences().GetDisplay())
                    windowsColor = OdUInt32(modelSpace ? display->GetGraphicsWinModelBackgrndColor()
                                                       : display->GetGraphicsWinLayoutBackgrndColor());
        } catch (const OdError&) {
            // No profile manager: the defaults.
        }
    }
    // 0x00BBGGRR to red, green, blue.
    return QColor(int(windowsColor & 0xFF), int((windowsColor >> 8) & 0xFF), int((windowsColor >> 16) & 0xFF));
}

// Makes an empty image with the registered factory and hands back a second pointer to the same
// object through access. That pointer owns nothing and is good only while the returned image is
// held. Without a factory both come back null; an image that lacks the access interface raises an
// error.
OdSmartPtr<OdGiRasterImage> KrNewKernelRasterImage(CKrRasterImageAccess*& access)
{
    const OdRxRasterImageFactory factory = odrxGetRasterImageFactory();
    const OdRxObjectPtr object = factory ? factory() : OdRxObjectPtr();
    OdSmartPtr<OdGiRasterImage> image = OdSmartPtr<OdGiRasterImage>::checked(object.get());
    access = dynamic_cast<CKrRasterImageAccess*>(image.get());
    if (image && !access)
        throw OdError_NotThatKindOfClass(image->isA(), OdGiRasterImage::desc());
    return image;
}

// Draws the preview over the window background, reduces it to a palette and copies it into a new
// kernel image. Each failure it tests for gives a null image, so callers must check the result.
OdSmartPtr<OdGiRasterImage> CKrDbCoreExtensionImpl::CreateThumbnailBitmap(OdDbDatabase* database, int width,
                                                                          int height)
{
    const OdSmartPtr<OdGiRasterImage> preview = CreatePreviewImage(database, width, height);
    const auto* previewImage = dynamic_cast<const CKrRasterImageAccess*>(preview.get());
    // The database is tested here because activeViewportIsModel dereferences it further down.
    if (!preview || !previewImage || previewImage->GetImage().isNull() || !database)
        return OdSmartPtr<OdGiRasterImage>();
    const QImage& picture = previewImage->GetImage();
    // RGB32 has no transparency: where the preview is see-through, the background filled in next
    // shows in the result.
    QImage composed(picture.size(), QImage::Format_RGB32);
    composed.fill(KrWindowBackground(activeViewportIsModel(database)));
    {
        // The painter lives in its own block so that it has finished with the image before the
        // conversion reads it.
        QPainter painter(&composed);
        painter.drawImage(0, 0, picture);
    }
    // An indexed image holds at most 256 colours, so finer shades of the preview are merged here.
    const QImage indexed = composed.convertToFormat(QImage::Format_Indexed8);
    // The assertion is raised only when a handler is installed; the null result is returned in
    // both cases.
    if (indexed.isNull()) {
        if (odGetAssertFunc())
            odAssertFailed("false", __FILE__, __LINE__);
        return OdSmartPtr<OdGiRasterImage>();
    }
    CKrRasterImageAccess* access = nullptr;
    OdSmartPtr<OdGiRasterImage> thumbnail = KrNewKernelRasterImage(access);
    if (!access)
        return OdSmartPtr<OdGiRasterImage>();
    // Access points into thumbnail, so filling through it fills the image that is returned.
    access->Fill(indexed, 4);
    return thumbnail;
}

// ---------------------------------------------------------------------------
// Geometry extension

bool CKrGeExtensionImpl::GetClosestPointOnEllipse2d(const OdGeEllipArc2d& arc, const OdGePoint2d& point,
                                                    OdGePoint2d& closest, const OdGeTol& tolerance)
{
    return KrCurvesHelper::GetClosestPointTo(arc, point, closest, tolerance);
}
