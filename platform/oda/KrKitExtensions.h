#pragma once
// The application's hook interfaces that this build of the drawing kit
// calls, each registered with its setter (null unregisters). The kit does
// not own the registered objects. An operation that an implementation does
// not override keeps the kit's default given here.
#include "OdArray.h"
#include "OdDbObject.h"
#include "OdEdCommandStack.h"
#include "OdGe.h"
#include "OdSmartPtr.h"
#include "OdaCommon.h"
#include <functional>

class OdDbAuditInfo;
class OdDbBlockReference;
class OdDbBlockTableRecord;
class OdDbDatabase;
class OdDbEntity;
class OdDbTable;
class OdGsView;
class OdStreamBuf;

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
    virtual ~CKrDbRootExtension() = default;
};

class CKrDbCoreExtension
{
public:
    virtual ~CKrDbCoreExtension() = default;

    // Runs f on the application's GUI thread and returns when it has run.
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

    // Kit state kept for the application's second undo controller.
    bool IsPermanentUndoEnabled() const { return m_permanentUndo; }
    void EnablePermanentUndo(bool enable) { m_permanentUndo = enable; }

private:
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

class CKrDbExtension
{
public:
    virtual ~CKrDbExtension() = default;
    // A value that the kit's callers set and read; the hook only stores it.
    virtual int GetMode() const = 0;
    virtual void SetMode(int mode) = 0;
    // The audit of dual-dimension placeholders of a drawing; the default
    // has none to audit (eNotImplemented).
    virtual OdResult AuditDualDimPlaceholder(OdDbDatabase* /*database*/, OdDbAuditInfo* /*auditInfo*/)
    {
        return eNotImplemented;
    }
};

class CKrGeExtension
{
public:
    virtual ~CKrGeExtension() = default;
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
