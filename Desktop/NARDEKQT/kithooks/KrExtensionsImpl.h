#pragma once
// The application's implementations of the drawing kit's hook interfaces.
#include "KrKitExtensions.h"
#include "KrString.h"
#include "OdGeTol.h"
#include <QSet>

class QColor;
#include <atomic>
#include <mutex>
#include <vector>
#include "KrDbExtensionImpl.h"

class CKrRootExtensionImpl : public CKrRootExtension
{
public:
    // True when an editor reactor among the reactors vetoed; the veto state
    // of every editor reactor among them is cleared.
    bool IsReactorVeto(OdEdCommandStackReactorArray& reactors) override;
    // Lets the editor reactors among the reactors veto from now on.
    bool AllowReactorVeto(OdEdCommandStackReactorArray& reactors) override;
    // Appends an entry to the COM API debug log of that file name while bit
    // 0x40 of DEBUGMODE is set: a tab, "API Name: <name>" and, with extra
    // information, three tabs and "More Info: <info>". The first entry of a
    // run in each log, and the first after the file went missing, comes
    // after a line with the date and time (Qt::TextDate). The logs lie in
    // the user's private temporary folder (KrPrivateTempFolder); a log file
    // name with a folder in it writes nothing.
    void WriteAPILog(const char* apiName, const char* logFileName, const OdString* info) override;
    void AddCallback(Callback callback) override;
    int GetCallbackCount() const;

    // The folder of the logs: the private temporary folder.
    CKrString GetLogFolder() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Callback> m_callbacks;
    // The logs that got their date line in this run.
    QSet<QString> m_datedLogs;
};

class CKrTTFDatabase;
class CKrRasterImageAccess;

// A new raster image of the raster services (null without one), which must
// be a kernel raster image (else OdError_NotThatKindOfClass); access is its
// picture.
OdSmartPtr<OdGiRasterImage> KrNewKernelRasterImage(CKrRasterImageAccess*& access);

class CKrDbRootExtensionImpl : public CKrDbRootExtension
{
public:
    // A ".ttc" file (letter case ignored): the face index of the
    // descriptor's style in that file, looked up as given and then with the
    // file name put in; 0 for other files (the font database is not asked)
    // and when nothing matches.
    int GetTtcFaceIndex(const OdString& fileName, const OdTtfDescriptor& descriptor) override;
    // Completes the descriptor from the font database: file name and
    // typeface of the style, and, when the input named no typeface, its
    // bold, italic and pitch-and-family; the path is the style's full
    // path. A descriptor the database does not know that has no typeface
    // is looked up by the typeface its file name gives (the name without a
    // dot, or the name less ".ttf" / ".ttc").
    bool ResolveTtfDescriptor(const OdTtfDescriptor& descriptor, OdTtfDescriptor& resolved, OdString& path) override;
    // Text through the kernel's text engine (CKrTextEngine::drawText).
    bool DrawText(OdGiConveyorGeometry* geometry, const OdGePoint3d& position, const OdGeVector3d& u,
                  const OdGeVector3d& v, const char16_t* text, int length, bool raw, const OdGiTextStyle* style,
                  const OdGeVector3d* extrusion) override;
    bool DrawText(OdGiCommonDraw* draw, OdGePoint3d& position, const char16_t* text, int length,
                  const OdGiTextStyle* style, OdUInt32 flags) override;
    CKrTextEngine* GetTextEngine() override;
    // The text engine's choice: for a shape font with the second font and
    // the flag (whether a TrueType face may stand in), for a TrueType font
    // (an OdTrueTypeFont) with the text alone. Empty for no font.
    ttf GetFallbackFont(OdFont* font, OdFont* secondFont, const char16_t* text, int length, bool flag) override;
    // The export settings' shade-plot set-up of the device for the layout
    // of that id; for an id of anything else (or none, or one that does not
    // open) without a layout.
    void SetupDeviceShadePlot(OdGsDevice* device, const OdDbObjectId& layoutId) override;
    // The family that the font database gives for the dialog font ("MS
    // Shell Dlg 2" at 12 points); empty without a GUI application.
    OdString GetDefaultFontFamily() override;
    void SetZoomExtentsOverride(bool on) override { m_zoomExtentsOverride = on; }
    bool IsZoomExtentsOverride() override { return m_zoomExtentsOverride; }
    // 20000 circle sides for the viewport (an OdDbViewport) of the view;
    // nothing without view information or when the viewport does not open.
    // Another object throws OdError_NotThatKindOfClass.
    void SetMaxCircleSides(const OdGsClientViewInfo* viewInfo) override;
    // A gradient of two equal colours: solid, no gradient. A pattern whose
    // gaps and spacings the entity hook finds no larger than the scale:
    // solid. Other hatches leave the flags. Always true; an object that is
    // no hatch throws OdError_NotThatKindOfClass.
    bool QueryHatchSimplification(OdRxObject* hatch, double scale, bool* drawSolid, bool* gradient) override;
    // A clone of the hatch with the predefined pattern "SOLID"; null for
    // anything else and on any error of the kit.
    OdDbHatchPtr CreateSolidHatch(OdRxObject* hatch) override;
    // A nested range of the block's child count through
    // BeginNestedProgress; false without the entity hook, for null and for
    // anything but a block.
    bool BeginBlockProgress(OdRxObject* block) override;
    // Steps of the kernel's static progress display.
    void BeginNestedProgress(int count) override;
    void EndNestedProgress() override;
    void MeterProgress() override;

    // A picture of the layout behind the device's first visible view, when
    // the debug setting "pdfgspicture" is set and a PDF export runs: only
    // views in a hidden-line or shaded mode, rendered in parallel
    // projection without a print stamp (stamps are suppressed meanwhile
    // and the flag restored afterwards). Null in every other case and on
    // any error of the kit.
    OdSmartPtr<OdGiRasterImage> GetPlotPicture(int width, int height, OdGsDevice* device) override;

    // The print stamp. The suppression flag keeps stamps off plots (the
    // kit asks from its worker threads).
    void SuppressPrintStamp(bool value) override { m_suppressPrintStamp = value; }
    bool IsPrintStampSuppressed() const { return m_suppressPrintStamp; }
    // The camera on the view (parallel), cleared to transparent, showing a
    // stamp drawable that the view owns; nothing for a null view.
    void AddPrintStampToView(const OdGePoint3d& position, const OdGePoint3d& target, const OdGeVector3d& upVector,
                             double fieldWidth, double fieldHeight, OdSmartPtr<OdGsView> view) override;
    // An overlay of the device's view of the current layout: for model
    // space its first view looking at the paper (its width and height
    // about the origin), for a sheet the view of its overall viewport with
    // that view's camera. Added to the device unless stamps are
    // suppressed. Nothing without a drawing; a current layout that is no
    // layout throws OdError_NotThatKindOfClass.
    void AddPrintStampToDevice(OdGsDevice* device) override;
    // A plotter with export settings for the current plot configuration, a
    // current profile, the stamp chosen (by the sheet set when it decides,
    // else by "PlotStampDisplayPlotStamp"), no suppression, and a
    // configuration that allows stamps.
    bool IsPrintStampEnabled() override;

    // Test seam: the font database to ask (default the kernel's instance).
    void SetFontDatabase(CKrTTFDatabase* database) { m_fonts = database; m_fontsSet = true; }

private:
    CKrTTFDatabase* fonts() const;

    std::atomic<bool> m_zoomExtentsOverride{false};
    std::atomic<bool> m_suppressPrintStamp{false};
    CKrTTFDatabase* m_fonts = nullptr;
    bool m_fontsSet = false;
};

class CKrDbCoreExtensionImpl : public CKrDbCoreExtension
{
public:
    // Runs f on the GUI thread (KrThreadUtils) and returns when it has run.
    // From a worker thread this waits for the GUI thread's event loop: the
    // GUI thread must never block waiting for a thread that may call it.
    void ExecuteInMainThread(const std::function<void()>& f) override;

    // The ids that the kernel's modification filters let through.
    OdArray<OdDbObjectId> FilterModifiedObjects(const OdArray<OdDbObjectId>& ids) override;
    // Makes the device current in the plot configuration manager unless it
    // is current already (names compare without letter case).
    void SetCurrentPlotDevice(const OdString& deviceName) override;
    // The view that shows the active viewport (model space: the viewport
    // table's "*Active" record; paper space: the active viewport of the
    // paper-space block's layout), as the program database answers it; null
    // without a database, a viewport or a view. A database of another class
    // throws OdError_NotThatKindOfClass.
    OdSmartPtr<OdGsView> GetActiveViewportGsView(OdDbDatabase* database, bool modelSpace) override;
    // Takes out of the candidates, once each, the ids that the program
    // database keeps referenced and the entries of the named-objects
    // dictionary. Always false.
    bool FilterPurgeIds(OdRxObject* database, OdArray<OdDbObjectId>& candidates) override;
    // Counts each id that the program database keeps referenced once, for
    // the first candidate equal to it. Always false.
    bool CountHostReferences(OdRxObject* database, const OdArray<OdDbObjectId>& candidates,
                             OdUInt32* counts) override;
    bool& SaveInProgressFlag() override { return m_saveInProgress; }
    OdString& SaveTargetFileName() override { return m_saveTarget; }
    void SetCoreFlag(bool flag) override { m_coreFlag = flag; }
    bool GetCoreFlag() override { return m_coreFlag; }
    // True, after the message "Error: Xref "<block>" contains circular
    // reference", when a drawing reached from the xref block's drawing
    // resolves to the same file as the xref block's path. Files that cannot
    // be found never match, and each drawing of the graph is looked at once.
    bool CheckXrefCircularReference(OdDbDatabase* host, OdDbBlockTableRecord* xrefBlock) override;
    // The add-in of that file (known to the add-in manager under that path)
    // loaded on the GUI thread unless it is loaded; false for an unknown file.
    bool LoadApplication(OdString fileName) override;
    // The file name of the program database's file data.
    bool GetDatabaseFileName(OdRxObject* database, OdString& name) override;
    void EndGroupEcho() override;
    // Writes "GROUP" to the command line when no group is open.
    void BeginGroupEcho() override;
    void NotifyLayoutToBeActivated(OdRxObject* reactor, const OdString& layoutName,
                                   const OdDbObjectId& layoutId) override;
    void NotifyLayoutActivated(OdRxObject* reactor, const OdString& layoutName, const OdDbObjectId& layoutId) override;
    OdResult ForwardAuditDualDimPlaceholder(OdDbDatabase* database, OdDbAuditInfo* auditInfo) override;
    // True for a dimension that the dynamic input shows.
    bool IsDynamicDimension(OdSmartPtr<OdDbEntity> entity) override;
    // Tells the entity library that the table's block was cloned with it;
    // an object that is no table throws OdError_NotThatKindOfClass, null
    // does nothing.
    void SetTableHasClonedBlock(OdSmartPtr<OdDbObject> table, bool cloned) override;
    OdSmartPtr<OdDbTable> CastToTable(OdSmartPtr<OdDbBlockReference> reference) override;
    OdRxObjectPtr ForwardIntegerCall(OdRxObject* object, int value) override;
    OdRxObjectPtr ForwardQueryCall(OdRxObject* object) override;
    // The file stream of a kernel file buffer (CKrFileBuf::FileStream).
    OdSmartPtr<OdStreamBuf> ForwardFileBufCall(OdStreamBuf* stream) override;
    // Count 0 empties the list; otherwise points holds count points.
    void SetPointList(OdUInt32 count, const OdGePoint2d* points) override;
    OdArray<OdGePoint2d>& GetPointList() override { return m_points; }
    // To the loaded module "KrBIM" when it is a BIM event reactor; null
    // otherwise (nothing is loaded for it).
    OdRxObjectPtr ForwardToBimReactor(OdRxObject* value, int first, int second) override;
    OdRxObjectPtr ForwardToBimReactorSingle(OdRxObject* value) override;

    int GetGroupEchoDepth() const { return m_groupEchoDepth; }

    // The size in pixels of the device that shows the drawing; false when
    // the drawing has no document with a device. The window layer sets it
    // (the views are widgets, which this layer does not reach).
    using DeviceSizeQuery = std::function<bool(const OdDbDatabase* database, int& width, int& height)>;
    // The drawing windows register it (SetKrDeviceSizeQuery).
    static void SetDeviceSizeQuery(DeviceSizeQuery query);

    // The object's SDK-side handler (none here) and the object cache.
    void OnObjectChange(OdInt64 before, const OdDbObject* object, OdInt64 after) override;
    void ResetObjectCache(OdInt64 value, const OdDbObject* object) override;
    // The graphics caches of the kit's devices drop what they drew of the
    // database; the program database's graphics model (CKrGsModelSource)
    // is told, then the device of the active document when that shows the
    // database. Any other database changes nothing more.
    void OnDatabaseGraphicsChange(OdRxObject* database, OdInt64 value) override;
    // Model flag 2 raised or lowered in the model that owns the drawable's
    // cache node (an entity's); nothing without a node or a model.
    void SetDrawableModelFlag(const OdGiDrawable* drawable, bool flag, OdDbStub* handle = nullptr) override;
    // The preview (CreatePreviewImage) over the background of the active
    // viewport's space ("GraphicsWinModelBackgrndColor" for model space,
    // "GraphicsWinLayoutBackgrndColor" for a paper-space viewport; the
    // preference defaults without a profile), reduced to 256 colours, in a
    // new kernel raster image. Null when there is no preview, the preview
    // is no kernel image, or the reduction fails.
    OdSmartPtr<OdGiRasterImage> CreateThumbnailBitmap(OdDbDatabase* database, int width, int height) override;
    // From the entity's graphics cache node: eNotApplicable without a node
    // or with invalid extents, kOdNullExtents for null extents, otherwise
    // the extents copied and eOk when they are valid, kOdInvalidExtents
    // when they are not.
    OdResult GetCachedExtents(const OdDbObject* object, OdGeExtents3d& extents) override;
    // A full-colour preview of the drawing: the size fitted to the shape of
    // the drawing's device, its model space at its extents drawn by the
    // kit's bitmap device on a transparent background, in a new kernel
    // raster image. Null without a model space; OdError_NotThatKindOfClass
    // when the raster services make no kernel image.
    OdSmartPtr<OdGiRasterImage> CreatePreviewImage(OdDbDatabase* database, int width, int height) override;

private:

    OdArray<OdGePoint2d> m_points;
    bool m_coreFlag = false;
    bool m_saveInProgress = false;
    OdString m_saveTarget;
    std::atomic<OdInt32> m_groupEchoDepth{0};
};

// The background of the drawing windows of model space or of layouts: the
// display preferences' colour, or their default (black, white) without a
// profile.
QColor KrWindowBackground(bool modelSpace);

// The fitting of a preview's size to the shape of a device of deviceWidth x
// deviceHeight pixels: the height follows the width (or the width the
// height for a tall device). A device without size leaves the size.
void KrFitPreviewSize(int& width, int& height, int deviceWidth, int deviceHeight);

class CKrGeExtensionImpl : public CKrGeExtension
{
public:
    // The arc length from the incomplete elliptic integral of the second
    // kind. With the minor radius larger than the major one the axes are
    // swapped, so every arc with finite radii has a finite length; a
    // length that cannot be computed is NaN, never an exception.
    double GetEllipseArcLength(const OdGeEllipArc3d& arc) override;
    // The point of the arc closest to the point (KrCurvesHelper).
    bool GetClosestPointOnEllipse2d(const OdGeEllipArc2d& arc, const OdGePoint2d& point, OdGePoint2d& closest,
                                    const OdGeTol& tolerance) override;
    bool GetClosestPointOnEllipse3d(const OdGeEllipArc3d& arc, const OdGePoint3d& point, OdGePoint3d& closest,
                                    const OdGeTol& tolerance) override;
};
