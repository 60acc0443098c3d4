#pragma once
// The application's hook interfaces that this build of the drawing kit
// calls, each registered with its setter (null unregisters). The kit does
// not own the registered objects. An operation that an implementation does
// not override keeps the kit's default given here.
#include "OdArray.h"
#include "OdDbObject.h"
#include "OdDbHatch.h"
#include "OdEdCommandStack.h"
#include "OdFont.h"
#include "OdGe.h"
#include "OdGeEllipArc2d.h"
#include "OdGeTol.h"
#include "OdGi.h"
#include "OdGiConveyorGeometry.h"
#include "OdGiExtents.h"
#include "OdGiTextStyle.h"
#include "OdGsModule.h"
#include "OdResBuf.h"
#include "OdRxRasterServices.h"
#include "OdSmartPtr.h"
#include "OdaCommon.h"
#include "KrDbExtension.h"
#include <functional>
#include <map>
#include <mutex>

class CKrTextEngine;
class OdDbAuditInfo;
class OdDbBlockReference;
class OdDbBlockTableRecord;
class OdDbDatabase;
class OdDbEntity;
class OdDbTable;
class OdGsView;
class OdStreamBuf;

// Extents results beside the kit's other result codes.
constexpr OdResult kOdInvalidExtents = OdResult(35);
constexpr OdResult kOdNullExtents = OdResult(212);

// What the graphics system tells about the viewport that a view shows.
struct OdGsClientViewInfo
{
    OdDbObjectId viewportObjectId;
};

using OdEdCommandStackReactorArray = OdArray<OdSmartPtr<OdEdCommandStackReactor>>;

class CKrRootExtension
{
public:
    using Callback = std::function<void()>;

    virtual ~CKrRootExtension() = default;
    // Collects the vetoes of the editor reactors among the reactors; the
    // default sees none.
    virtual bool IsReactorVeto(OdEdCommandStackReactorArray& /*reactors*/) { return false; }
    // Opens the window in which the editor reactors' vetoes count; the
    // default opens none and answers true.
    virtual bool AllowReactorVeto(OdEdCommandStackReactorArray& /*reactors*/) { return true; }
    // One entry of a COM API debug log (API name, log file name, extra
    // information or null); the default writes nothing.
    virtual void WriteAPILog(const char* /*apiName*/, const char* /*logFileName*/, const OdString* /*info*/) {}
    // Keeps a callable that the kit hands over; the default drops it.
    virtual void AddCallback(Callback /*callback*/) {}
    // A debug message of the kit: to the Qt message log.
    virtual void WriteDebugMessage(const OdString& message, int level) const;
    // Milliseconds of a monotonic clock.
    virtual OdUInt64 GetTickCount64() const;
};

class CKrDbRootExtension
{
public:
    // The TrueType face that the text engine chooses for characters a font
    // lacks.
    using ttf = OdTtfFallbackFont;

    virtual ~CKrDbRootExtension() = default;

    // The face index of the descriptor's style inside a TrueType
    // collection file; 0 for any other file (the default: always 0).
    virtual int GetTtcFaceIndex(const OdString& /*fileName*/, const OdTtfDescriptor& /*descriptor*/) { return 0; }
    // Completes the descriptor (resolved may be the descriptor itself) and
    // gives the font file's full path; false when no font matches (the
    // default knows none).
    virtual bool ResolveTtfDescriptor(const OdTtfDescriptor& /*descriptor*/, OdTtfDescriptor& /*resolved*/,
                                      OdString& /*path*/)
    {
        return false;
    }
    // Text drawn by the text engine, through the conveyor (u: advance, v:
    // up) or a draw context (the position moves to the text's end); false
    // when nothing was drawn (the default draws nothing).
    virtual bool DrawText(OdGiConveyorGeometry* /*geometry*/, const OdGePoint3d& /*position*/,
                          const OdGeVector3d& /*u*/, const OdGeVector3d& /*v*/, const char16_t* /*text*/,
                          int /*length*/, bool /*raw*/, const OdGiTextStyle* /*style*/,
                          const OdGeVector3d* /*extrusion*/)
    {
        return false;
    }
    virtual bool DrawText(OdGiCommonDraw* /*draw*/, OdGePoint3d& /*position*/, const char16_t* /*text*/,
                          int /*length*/, const OdGiTextStyle* /*style*/, OdUInt32 /*flags*/)
    {
        return false;
    }
    // The text engine (the default has none).
    virtual CKrTextEngine* GetTextEngine() { return nullptr; }
    // A TrueType face for the characters of the text that the font (and,
    // for a shape font, the second font) lacks; empty when none is needed
    // or found (the default finds none).
    virtual ttf GetFallbackFont(OdFont* /*font*/, OdFont* /*secondFont*/, const char16_t* /*text*/, int /*length*/,
                                bool /*flag*/)
    {
        return ttf();
    }
    // Sets the device up to shade a plot of the layout of that id (the
    // default does nothing).
    virtual void SetupDeviceShadePlot(OdGsDevice* /*device*/, const OdDbObjectId& /*layoutId*/) {}
    // The family name of the UI's dialog font (the default: empty).
    virtual OdString GetDefaultFontFamily() { return OdString(); }
    // Set around an application's zoom to a computed box.
    virtual void SetZoomExtentsOverride(bool /*on*/) {}
    virtual bool IsZoomExtentsOverride() { return false; }
    // Sets the circle sides of the viewport that the view shows.
    virtual void SetMaxCircleSides(const OdGsClientViewInfo* /*viewInfo*/) {}
    // Whether a hatch is drawn as a solid fill and without its gradient;
    // the flags are only written when the answer changes them.
    virtual bool QueryHatchSimplification(OdRxObject* /*hatch*/, double /*scale*/, bool* /*drawSolid*/,
                                          bool* /*gradient*/)
    {
        return true;
    }
    // A solid-filled copy of a hatch; null for anything else (the default:
    // always null).
    virtual OdDbHatchPtr CreateSolidHatch(OdRxObject* /*hatch*/) { return OdDbHatchPtr(); }
    // Progress of the kit's walk over blocks: a nested range of a block's
    // children (false when none is opened), nested ranges of a number of
    // steps, and one step.
    virtual bool BeginBlockProgress(OdRxObject* /*block*/) { return false; }
    virtual void BeginNestedProgress(int /*count*/) {}
    virtual void EndNestedProgress() {}
    virtual void MeterProgress() {}

    // A raster picture of the layout behind the device's first visible
    // view, of that size in pixels; null when none is made (the default).
    virtual OdSmartPtr<OdGiRasterImage> GetPlotPicture(int /*width*/, int /*height*/, OdGsDevice* /*device*/)
    {
        return OdSmartPtr<OdGiRasterImage>();
    }
    // The print stamp over plots: the suppression flag, an overlay of the
    // stamp on a view (taken over) or on a device, and whether a stamp is
    // wanted now. The defaults add nothing and want none.
    virtual void SuppressPrintStamp(bool /*value*/) {}
    virtual void AddPrintStampToView(const OdGePoint3d& /*position*/, const OdGePoint3d& /*target*/,
                                     const OdGeVector3d& /*upVector*/, double /*fieldWidth*/,
                                     double /*fieldHeight*/, OdSmartPtr<OdGsView> /*view*/)
    {
    }
    virtual void AddPrintStampToDevice(OdGsDevice* /*device*/) {}
    virtual bool IsPrintStampEnabled() { return false; }
};

class CKrDbCoreExtension
{
public:
    virtual ~CKrDbCoreExtension() = default;

    // Runs f on the application's GUI thread and returns when it has run.
    // A call from a worker waits for the GUI thread's event loop, so the GUI
    // thread must never block waiting for a worker that may call this (it
    // keeps processing events until the worker is done, then joins it).
    virtual void ExecuteInMainThread(const std::function<void()>& f) = 0;
    // Through the registered hook; without one f runs on the calling thread.
    static void StaticExecuteInMainThread(const std::function<void()>& f);

    // The objects among the ids whose modification the application lets
    // through; the default lets every one through.
    virtual OdArray<OdDbObjectId> FilterModifiedObjects(const OdArray<OdDbObjectId>& ids) { return ids; }
    // Makes the named plot device current; the default does nothing.
    virtual void SetCurrentPlotDevice(const OdString& /*deviceName*/) {}
    // The graphics view of the active viewport of model space (true) or of
    // the paper-space layout; the default has none.
    virtual OdSmartPtr<OdGsView> GetActiveViewportGsView(OdDbDatabase* database, bool modelSpace);
    // Takes the ids that must not be purged out of the candidates; the
    // result has no meaning yet (false).
    virtual bool FilterPurgeIds(OdRxObject* /*database*/, OdArray<OdDbObjectId>& /*candidates*/) { return false; }
    // Adds the application's references of each candidate to its count
    // (counts: one per candidate, or null); the result has no meaning yet.
    virtual bool CountHostReferences(OdRxObject* /*database*/, const OdArray<OdDbObjectId>& /*candidates*/,
                                     OdUInt32* /*counts*/)
    {
        return false;
    }
    // Set around the writing of a drawing: whether a save runs and the
    // save's target file.
    virtual bool& SaveInProgressFlag() = 0;
    virtual OdString& SaveTargetFileName() = 0;
    virtual void SetCoreFlag(bool flag) = 0;
    virtual bool GetCoreFlag() = 0;
    // True when the xref block's drawing references, directly or through
    // further xrefs, the xref's own file (the default finds none).
    virtual bool CheckXrefCircularReference(OdDbDatabase* /*host*/, OdDbBlockTableRecord* /*xrefBlock*/)
    {
        return false;
    }
    // Makes sure that the add-in of that file is loaded; true when it is.
    virtual bool LoadApplication(OdString /*fileName*/) { return false; }
    // The application's file name of the drawing; false (name unchanged)
    // when it knows none.
    virtual bool GetDatabaseFileName(OdRxObject* /*database*/, OdString& /*name*/) { return false; }
    // Nested groups of commands: the outermost begin echoes "GROUP".
    virtual void EndGroupEcho() {}
    virtual void BeginGroupEcho() {}
    // Layout activation, forwarded to the reactor when it wants it.
    virtual void NotifyLayoutToBeActivated(OdRxObject* /*reactor*/, const OdString& /*layoutName*/,
                                           const OdDbObjectId& /*layoutId*/)
    {
    }
    virtual void NotifyLayoutActivated(OdRxObject* /*reactor*/, const OdString& /*layoutName*/,
                                       const OdDbObjectId& /*layoutId*/)
    {
    }
    // Whether image frames are drawn (kit state; off until enabled).
    virtual void EnableDrawImageFrame(bool enable) { m_drawImageFrame = enable; }
    virtual bool IsDrawImageFrameEnabled() const { return m_drawImageFrame; }
    // The audit of dual-dimension placeholders, which the entity library
    // does; the default has no way to it (eNotImplemented).
    virtual OdResult ForwardAuditDualDimPlaceholder(OdDbDatabase* /*database*/, OdDbAuditInfo* /*auditInfo*/)
    {
        return eNotImplemented;
    }
    // Whether the entity is a dynamic dimension (the default: never).
    virtual bool IsDynamicDimension(OdSmartPtr<OdDbEntity> entity);
    // Notes on a table that its block was cloned with it; an object that is
    // no table throws OdError_NotThatKindOfClass (the default does so too
    // and notes nothing).
    virtual void SetTableHasClonedBlock(OdSmartPtr<OdDbObject> table, bool cloned);
    // A list of 2D points that the kit stores here and reads back.
    virtual void SetPointList(OdUInt32 count, const OdGePoint2d* points) = 0;
    virtual OdArray<OdGePoint2d>& GetPointList() = 0;
    // The block reference as a table, null when it is none.
    virtual OdSmartPtr<OdDbTable> CastToTable(OdSmartPtr<OdDbBlockReference> reference);
    // The two calls of an OdDbCoreForwardTarget, its answer; null for any
    // other object (the default: always null).
    virtual OdRxObjectPtr ForwardIntegerCall(OdRxObject* object, int value);
    virtual OdRxObjectPtr ForwardQueryCall(OdRxObject* object);
    // The file stream under a kernel file buffer; null for any other stream
    // (the default: always null).
    virtual OdSmartPtr<OdStreamBuf> ForwardFileBufCall(OdStreamBuf* stream);
    // Events for the optional BIM module; null while it is not loaded.
    virtual OdRxObjectPtr ForwardToBimReactor(OdRxObject* /*value*/, int /*first*/, int /*second*/)
    {
        return OdRxObjectPtr();
    }
    virtual OdRxObjectPtr ForwardToBimReactorSingle(OdRxObject* /*value*/) { return OdRxObjectPtr(); }

    // An object changed: the default drops what is cached for it.
    virtual void OnObjectChange(OdInt64 /*before*/, const OdDbObject* object, OdInt64 /*after*/)
    {
        ResetObjectCache(0, object);
    }
    // Drops what the kernel's object cache keeps for the object (the
    // default keeps nothing).
    virtual void ResetObjectCache(OdInt64 /*value*/, const OdDbObject* /*object*/) {}
    // The extents that the graphics cache holds for the object: eOk,
    // eNotApplicable (nothing cached), kOdNullExtents or kOdInvalidExtents
    // (the default has no cache: eNotApplicable).
    virtual OdResult GetCachedExtents(const OdDbObject* /*object*/, OdGeExtents3d& /*extents*/)
    {
        return eNotApplicable;
    }
    // The graphics of the database changed as a whole (the default does
    // nothing).
    virtual void OnDatabaseGraphicsChange(OdRxObject* /*database*/, OdInt64 /*value*/) {}
    // Raises (flag true) or lowers model flag 2 of the drawable in the
    // graphics model of its cache node, by the handle of its object when
    // one is given (the default does nothing).
    virtual void SetDrawableModelFlag(const OdGiDrawable* /*drawable*/, bool /*flag*/, OdDbStub* /*handle*/ = nullptr)
    {
    }
    // Preview images of a drawing; null when none is made (the default
    // makes none).
    virtual OdSmartPtr<OdGiRasterImage> CreateThumbnailBitmap(OdDbDatabase* database, int width, int height);
    virtual OdSmartPtr<OdGiRasterImage> CreatePreviewImage(OdDbDatabase* database, int width, int height);

    // Kit state kept for the application's second undo controller.
    bool IsPermanentUndoEnabled() const { return m_permanentUndo; }
    void EnablePermanentUndo(bool enable) { m_permanentUndo = enable; }

    // Whether the kit undoes a block of the database as one: between its
    // BeginUndoingBlock and EndUndoingBlock for that database (pairs may
    // nest; an end without a begin changes nothing). Any thread.
    bool IsUndoingBlock(const OdDbDatabase* database) const
    {
        std::lock_guard<std::mutex> lock(m_undoingMutex);
        return database && m_undoingBlocks.count(database) != 0;
    }
    void BeginUndoingBlock(const OdDbDatabase* database)
    {
        std::lock_guard<std::mutex> lock(m_undoingMutex);
        if (database)
            ++m_undoingBlocks[database];
    }
    void EndUndoingBlock(const OdDbDatabase* database)
    {
        std::lock_guard<std::mutex> lock(m_undoingMutex);
        const auto it = m_undoingBlocks.find(database);
        if (it != m_undoingBlocks.end() && --it->second == 0)
            m_undoingBlocks.erase(it);
    }

private:
    mutable std::mutex m_undoingMutex;
    std::map<const OdDbDatabase*, int> m_undoingBlocks;
    bool m_drawImageFrame = false;
    bool m_permanentUndo = false;
};

// Objects of the kit that answer the two calls that the core hook forwards.
class OdDbCoreForwardTarget
{
public:
    virtual ~OdDbCoreForwardTarget() = default;
    virtual OdRxObjectPtr forwardedCall(int value) = 0;
    virtual OdRxObjectPtr forwardedQuery() = 0;
};

class CKrGeExtension
{
public:
    virtual ~CKrGeExtension() = default;
    // The length of an elliptical arc; the kit's own answer sums short
    // chords.
    virtual double GetEllipseArcLength(const OdGeEllipArc3d& arc);
    // The point of the arc closest to the point (the default finds none).
    virtual bool GetClosestPointOnEllipse2d(const OdGeEllipArc2d& /*arc*/, const OdGePoint2d& /*point*/,
                                            OdGePoint2d& /*closest*/, const OdGeTol& /*tolerance*/)
    {
        return false;
    }
    virtual bool GetClosestPointOnEllipse3d(const OdGeEllipArc3d& /*arc*/, const OdGePoint3d& /*point*/,
                                            OdGePoint3d& /*closest*/, const OdGeTol& /*tolerance*/)
    {
        return false;
    }
};

void SetKrRootExtension(CKrRootExtension* extension);
CKrRootExtension* GetKrRootExtension();
void SetKrDbRootExtension(CKrDbRootExtension* extension);
CKrDbRootExtension* GetKrDbRootExtension();
void SetKrDbCoreExtension(CKrDbCoreExtension* extension);
CKrDbCoreExtension* GetKrDbCoreExtension();
void SetKrDbExtension(CKrDbExtension* extension);
CKrDbExtension* GetKrDbExtension();
void SetKrGeExtension(CKrGeExtension* extension);
CKrGeExtension* GetKrGeExtension();
