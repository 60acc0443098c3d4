// The rendering, fonts and object services of the system services.
#include "KrGeometryClipperImpl.h"
#include "KrAddinsModule.h"
#include "KrCapiBagFiler.h"
#include "KrKitExtensions.h"
#include "KrMessageBox.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrRasterImage.h"
#include "KrSplineDrawableOverrule.h"
#include "KrSystemServicesImpl.h"
#include "KrTTFDatabase.h"
#include "KrVectorizeDevice.h"
#include "KrViewDrawInfo.h"
#include "OdDbDrawables.h"
#include "OdRxDictionary.h"
#include <QApplication>
#include <QDir>
#include <QMimeData>
#include <QPainter>
#include <algorithm>

namespace {
// The extension hook's mode while entity extents are computed.
class ExtentsMode
{
public:
    // Puts the hook into mode 1 for the life of the object. The destructor sets mode 0 rather than
    // an earlier remembered mode, so these scopes must not be nested: the inner one would end the
    // mode for the outer one too.
    ExtentsMode()
    {
        if (CKrDbExtension* hook = GetKrDbExtension())
            hook->SetMode(1);
    }
    ~ExtentsMode()
    {
        if (CKrDbExtension* hook = GetKrDbExtension())
            hook->SetMode(0);
    }
    // A copy would run the destructor a second time and reset the mode while the original is still
    // in use.
    ExtentsMode(const ExtentsMode&) = delete;
    ExtentsMode& operator=(const ExtentsMode&) = delete;
};

// The box of an entity's geometry: that of a drawing's entities (lines,
// circles, texts, references, ...) or of a drawable entity of the kit's own.
bool entityExtents(const OdGiDrawable* drawable, OdGePoint3d& min, OdGePoint3d& max)
{
    // The kit's own entities answer directly and are tried first. A null drawable fails both casts
    // and yields false.
    if (const auto* own = dynamic_cast<const OdDbDrawableEntity*>(drawable))
        return own->getGeomExtents(min, max);
    const auto* entity = dynamic_cast<const OdDbEntity*>(drawable);
    OdGeExtents3d box;
    // The box is read only after a successful call, and an empty box counts as no extents. In
    // these cases min and max stay untouched.
    if (!entity || entity->getGeomExtents(box) != eOk || !box.isValidExtents())
        return false;
    min = box.minPoint();
    max = box.maxPoint();
    return true;
}

// Returns false, with min and max unchanged, when the array is empty or no entity has extents.
// Entities without extents are skipped. Boxes (0,0,0)-(2,1,0) and (1,-3,0)-(5,0,0) give
// (0,-3,0)-(5,1,0).
bool unionOfExtents(const OdArray<const OdGiDrawable*>& entities, OdGePoint3d& min, OdGePoint3d& max)
{
    ExtentsMode mode;
    bool any = false;
    for (const OdGiDrawable* drawable : entities) {
        OdGePoint3d a, b;
        if (!entityExtents(drawable, a, b))
            continue;
        // The first box is taken as it is, because merging it with the caller's unset points would
        // stretch the result towards them.
        if (!any) {
            min = a;
            max = b;
            any = true;
            continue;
        }
        min = OdGePoint3d(std::min(min.x, a.x), std::min(min.y, a.y), std::min(min.z, a.z));
        max = OdGePoint3d(std::max(max.x, b.x), std::max(max.y, b.y), std::max(max.z, b.z));
    }
    return any;
}

// The view fits the picture without distortion; picture rows grow downwards.
QTransform viewToImage(const OdGePoint2d& viewSize, double width, double height)
{
    // s is the width of the view once widened to the picture's proportions. A 10 x 10 view in a
    // 200 x 100 picture gives s = max(10, 20) = 20, so 20 x 10 units are shown. The factors apply
    // from left to right: (10, 5) becomes (0.5, 0.5), then (1, 1), then (200, -100) and finally
    // (200, 0), the top right corner. Width and height must not be zero.
    const double s = std::max(viewSize.x, viewSize.y * width / height);
    return QTransform::fromScale(1.0 / s, width / (s * height)) * QTransform::fromTranslate(0.5, 0.5) *
           QTransform::fromScale(width, -height) * QTransform::fromTranslate(0.0, height);
}
} // namespace

OdSmartPtr<CKrVectorizeDevice> CKrSystemServicesImpl::CreateBitmapDevice()
{
    return OdSmartPtr<CKrVectorizeDevice>::checked(CKrGDIBitmapDevice::createObject().get());
}

// What comes back is a new raster image made without data at size 0 by 0, not the services object
// itself. RenderViewToImage fills it afterwards. The result is null when the module does not
// provide the services.
OdRxObjectPtr CKrSystemServicesImpl::GetRasterServices()
{
    const OdRxModulePtr module = odrxDynamicLinker()->loadModule(OdString(QStringLiteral("RxRasterServices")));
    const OdRxRasterServicesPtr services = OdRxRasterServicesPtr::checked(module.get());
    return services ? services->createRasterImage(nullptr, 0, 0) : OdRxObjectPtr();
}

// Kind 0 collects both sorts, 1 only the SHX files, 2 only the TrueType families, and another
// value gives an empty list. SHX fonts are listed by file name without their folder, so a name
// present in two folders appears twice.
OdArray<CKrString> CKrSystemServicesImpl::CollectFonts(unsigned kind, const QStringList& fontFolders)
{
    OdArray<CKrString> fonts;
    if (kind == 0 || kind == 1)
        for (const QString& folder : fontFolders)
            for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("*.shx")}, QDir::Files))
                fonts.append(CKrString(file.fileName()));
    if (kind == 0 || kind == 2)
        if (CKrTTFDatabase* ttf = CKrTTFDatabase::instance())
            for (const QString& family : ttf->getFamilyNames())
                fonts.append(CKrString(family));
    return fonts;
}

// Without a profile the folder list stays empty, yet kinds 0 and 2 still return the TrueType
// families.
OdArray<CKrString> CKrSystemServicesImpl::CollectShxFonts(unsigned kind)
{
    // The current profile's font folders ("fonts_paths"); none without one.
    QStringList folders;
    CKrProfile* profile = m_profiles->GetCurrentProfile();
    if (CKrSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr)
        for (const CKrString& folder : files->GetFontsPaths())
            folders << folder;
    return CollectFonts(kind, folders);
}

OdSmartPtr<CKrGeometryClipper> CKrSystemServicesImpl::CreateGeometryClipper()
{
    return OdSmartPtr<CKrGeometryClipper>::checked(CKrGeometryClipperImpl::createObject().get());
}

OdSmartPtr<CKrBagFiler> CKrSystemServicesImpl::CreateBagFiler(OdDbDatabase* database, int mode, const OdResBuf* chain,
                                                             int flag)
{
    return CreateKrBagFiler(database, mode, chain, flag);
}

// Answers 0 when no creator is registered, 1 or 2 for the two class names compared here, and 3 for
// a creator of another class.
int CKrSystemServicesImpl::GetModelerGeometryCreator()
{
    const OdRxObjectPtr service = odrxSysRegistry()->getAt(OdString(QStringLiteral("OdModelerGeometryCreator")));
    if (!service)
        return 0;
    const OdString name = service->isA()->name();
    if (name == QLatin1String("OdModelerGeometryCreatorABImpl"))
        return 1;
    if (name == QLatin1String("OdSpaModelerCreatorImpl"))
        return 2;
    return 3;
}

CKrPreferencesDisplay* CKrSystemServicesImpl::ActiveDisplayPreferences()
{
    CKrProfile* profile = m_profiles ? m_profiles->GetActiveProfile() : nullptr;
    return profile ? profile->GetPreferences().GetDisplay() : nullptr;
}

// Draws into a QImage first, then hands the pixels to a kernel raster image. A given drawInfo
// supplies view and palette; without one they are derived from the entities, the database and the
// active profile. An OdError during drawing is absorbed, but missing raster services throw to the
// caller.
OdSmartPtr<OdGiRasterImage> CKrSystemServicesImpl::RenderViewToImage(unsigned width, unsigned height,
                                                                      OdDbDatabase* database,
                                                                      const OdArray<const OdGiDrawable*>& entities,
                                                                      const CKrViewDrawInfo* drawInfo)
{
    // A zero width or height makes a null image; painting is then skipped.
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    try {
        CKrViewDrawInfo info;
        if (drawInfo) {
            // Works on a copy, so the size, flags and transform set below do not reach the
            // caller's object.
            info = *drawInfo;
        } else {
            info.InitializeDatabase(database);
            OdGePoint3d min, max;
            if (unionOfExtents(entities, min, max)) {
                const OdGePoint3d c((min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2);
                // 0.6 of the full size on either side of the centre leaves a margin of a tenth per
                // side: extents from 0 to 10 give centre 5 and half 6, so the view runs from -1 to
                // 11.
                const OdGeVector3d half((max.x - min.x) * 0.6, (max.y - min.y) * 0.6, (max.z - min.z) * 0.6);
                info.InitializeViewByExtents(OdGePoint3d(c.x - half.x, c.y - half.y, c.z - half.z), c + half);
            }
            // The palette of the active profile's Display background: the
            // model one while the drawing's active layout is model space,
            // else the layout one; without a profile the draw
            // information keeps its own.
            if (const CKrPreferencesDisplay* display = ActiveDisplayPreferences()) {
                // A null database takes the layout colour.
                const bool model = database && database->getActiveLayoutBTRId() == database->getModelSpaceId();
                // The lowest byte is red: 0x00FF8000 becomes ODRGB(0x00, 0x80, 0xFF).
                const OdUInt32 windowsColor = OdUInt32(model ? display->GetGraphicsWinModelBackgrndColor()
                                                             : display->GetGraphicsWinLayoutBackgrndColor());
                // 0x00BBGGRR as the Windows colours have it.
                info.InitializePalette(odcmAcadPalette(ODRGB(OdUInt8(windowsColor & 0xFF),
                                                             OdUInt8((windowsColor >> 8) & 0xFF),
                                                             OdUInt8((windowsColor >> 16) & 0xFF))));
            }
        }
        info.InitializeOutputSize(width, height);
        // The flag is added only when the sole entity is a raster image; the other flags are kept.
        if (entities.size() == 1) {
            const auto* object = dynamic_cast<const OdRxObject*>(entities.front());
            if (object && object->isKindOf(OdDbRasterImage::desc()))
                info.SetFlags(info.GetFlags() | CKrViewDrawInfo::kSingleImage);
        }
        image.fill(info.GetBackgroundColor());
        if (!image.isNull()) {
            info.SetDeviceTransform(viewToImage(info.GetViewSize(), width, height));
            // The painter must outlive the context that draws through it, and must end before Fill
            // reads the image; this block's scope ensures both.
            QPainter painter(&image);
            CKrGDIContext context(&painter);
            context.BeginUpdate(info);
            for (const OdGiDrawable* entity : entities)
                CKrGsMetafileContext::DrawObject(context, entity);
            context.EndUpdate();
        }
    } catch (const OdError&) {
        // The picture keeps what was drawn.
    }
    const OdRxObjectPtr raster = GetRasterServices();
    CKrRasterImagePtr kernelImage = CKrRasterImagePtr::checked(raster.get());
    if (!kernelImage) // no raster services
        throw OdError_NotThatKindOfClass(nullptr, CKrRasterImage::desc());
    kernelImage->Fill(image, 4);
    // The returned pointer holds its own reference, so the image outlives the local pointers.
    return OdSmartPtr<OdGiRasterImage>(kernelImage.get());
}

// Never returns true. A null id gives false silently, an object that is no OLE frame throws, and
// an OLE frame brings up the warning before false is returned.
bool CKrSystemServicesImpl::LaunchOleServer(const OdDbObjectId& objectId)
{
    if (objectId.isNull())
        return false;
    const OdDbObjectPtr object = objectId.openObject(OdDb::kForRead);
    if (!object->isKindOf(OdDbOle2Frame::desc()))
        throw OdError_NotThatKindOfClass(object->isA(), OdDbOle2Frame::desc());
    // OLE servers exist on Windows only: the object cannot be activated.
    CKrMessageBox::warning(QApplication::activeWindow(), QCoreApplication::applicationName(),
                           QCoreApplication::translate("CKrSystemServicesImpl", "Failed to launch server application."),
                           QMessageBox::Ok);
    return false;
}

// The mime data stays as it was, whatever object or size is passed.
bool CKrSystemServicesImpl::ExportOleData(QMimeData* /*data*/, const OdRxObjectPtr& /*object*/, int /*width*/,
                                          int /*height*/)
{
    // Nothing is exported without an OLE server, and the OLE server of this
    // platform (GetOleServer) has no clipboard export. The caller's counted
    // pointer keeps or lets go of the object.
    return false;
}
