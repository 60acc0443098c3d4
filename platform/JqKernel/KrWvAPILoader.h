#pragma once
// The loader of the maker's Wv API module and the helper handed to it.
// The loader is initialised enabled or disabled. The module itself does
// not exist here, so even an enabled loader loads nothing.
#include "KrString.h"
#include "OdDbDrawables.h"
#include "OdDbHatch.h"
#include "OdDbUnits.h"
#include "OdGeTol.h"
#include <QList>
#include <QString>
#include <QStringList>

class CKrDatabase;
struct CKrExportParams;
class CKrDialog;
class CKrDocument;
class CKrSelectionSet;
class OdDbBlockTableRecord;
class QWidget;

// The pattern a hatch is asked for: its name, angle (radians), scale and
// whether the drawing's current hatch variables take them.
struct HatchPatternRequest
{
    CKrString name;
    double angle = 0.0;
    double scale = 1.0;
    bool storeInDrawing = false;
};

// Hatch, boundary, solid, viewport, help and export services that the
// application hands to the maker's libraries; the operations stand in the
// order of the interface. Each one here answers neutrally (nothing done:
// false, 0, empty or null); the application's helper overrides them.
class CKrWvAPIHelper
{
public:
    virtual ~CKrWvAPIHelper() = default;

    // Coordinate systems, shapes, texts, layouts and save formats.
    virtual bool PushCurrentCCS(OdSmartPtr<CKrDatabase> /*database*/) { return false; }
    virtual bool GetPreviousCCS(OdSmartPtr<CKrDatabase> /*database*/, OdGeMatrix3d& /*matrix*/,
                                OdDbObjectId& /*named*/, int& /*orthographic*/)
    {
        return false;
    }
    virtual bool FindShapeByName(CKrString /*name*/, OdDbDatabasePtr /*database*/, OdDbObjectId& /*style*/,
                                 OdInt16& /*number*/)
    {
        return false;
    }
    virtual bool IsShapeFile(const CKrString& /*fileName*/) { return false; }
    virtual bool GetShapeNames(OdDbDatabasePtr /*database*/, QStringList& /*names*/) { return false; }
    // The text of the item the kernel object is associated with.
    virtual void GetObjectText(void* /*object*/, QString& /*text*/) {}
    virtual void FixEmptyLayouts(OdArray<OdDbObjectId> /*layouts*/, CKrDatabase* /*database*/) {}
    virtual void GetDefaultSaveFormat(int& /*fileType*/, int& /*version*/) {}
    // UI services.
    virtual CKrDialog* CreateColorPicker(bool /*first*/, bool /*second*/) { return nullptr; }
    virtual void ReadPickedColor(CKrDialog* /*dialog*/, OdCmEntityColor& /*color*/) {}
    virtual void SetPickerColor(CKrDialog* /*dialog*/, OdCmEntityColor /*color*/) {}
    virtual void MarkDockWidget(QWidget* /*widget*/) {}
    virtual int SelectObjects(CKrSelectionSet*& /*set*/, const CKrString& /*prompt*/, void* /*arrayArgument*/,
                              const OdArray<OdGePoint3d>& /*points*/, void* /*lastArgument*/, int& /*removeFlags*/)
    {
        return 0;
    }
    virtual void UpdateDocumentTitleAndStatus(CKrDocument* /*document*/) {}
    // The objects transformed by the matrix where they lie.
    virtual bool TransformObjects(CKrDatabase* /*database*/, const OdArray<OdDbObjectId>& /*ids*/,
                                  const OdGeMatrix3d& /*matrix*/)
    {
        return false;
    }
    // The block's attribute definitions handled for a new reference to it
    // (the number of attributes made).
    virtual int HandleAttributeDefinitions(OdDbBlockTableRecordPtr /*block*/, OdDbBlockReferencePtr /*reference*/)
    {
        return 0;
    }
    virtual bool SynchronizeBlockAttributes(const OdArray<OdDbObjectId>& /*references*/) { return false; }

    // Hatches. Each makes a new hatch, returned in every case; success
    // tells whether it was made. With noAppend nothing is added to the owner.
    virtual OdDbHatchPtr CreateHatchFromObjects(CKrDocument* /*document*/, OdDbBlockTableRecordPtr /*owner*/,
                                                OdArray<OdDbObjectId> /*ids*/, const bool& /*noAppend*/,
                                                const HatchPatternRequest& /*pattern*/, bool& success)
    {
        success = false;
        return OdDbHatchPtr();
    }
    virtual OdDbHatchPtr CreateHatchFromPoints(CKrDocument* /*document*/, OdDbBlockTableRecordPtr /*owner*/,
                                               const QList<OdGePoint3d>& /*points*/, const bool& /*noAppend*/,
                                               const HatchPatternRequest& /*pattern*/, bool& success)
    {
        success = false;
        return OdDbHatchPtr();
    }
    virtual OdDbHatchPtr CreateHatchReplacingObjects(CKrDocument* /*document*/, OdDbBlockTableRecordPtr /*owner*/,
                                                     OdArray<OdDbObjectId> /*ids*/, const bool& /*noAppend*/,
                                                     const HatchPatternRequest& /*pattern*/, bool& success)
    {
        success = false;
        return OdDbHatchPtr();
    }
    // Why the last of the three operations above made no hatch: no closed
    // boundary was found, no pattern has the name asked for, the hatches
    // built were refused by a check that printed its own reason (too
    // dense, no line inside), or the drawing kit failed.
    enum class HatchFailure
    {
        None,
        NoBoundary,
        NoPattern,
        Refused,
        Error,
    };
    virtual HatchFailure LastHatchFailure() const { return HatchFailure::None; }
    // Where the point lies against the polygon of count vertices.
    virtual int IsPointInPolygon(const OdGePoint2d& /*point*/, const OdGePoint2d* /*vertices*/, int /*count*/,
                                 const OdGeTol& /*tolerance*/)
    {
        return 0;
    }
    // The boundary set (ids the boundary search considers) and flag.
    virtual void SetBoundarySet(const OdArray<OdDbObjectId>& /*ids*/) {}
    virtual OdArray<OdDbObjectId> GetBoundarySet() const { return {}; }
    virtual void SetBoundaryFlag(bool /*flag*/) {}

    // Evaluation watching, fillets and chamfers, viewports.
    virtual void EvalWatchOn() {}
    virtual void* EvalWatchCall(void* /*argument*/) { return nullptr; }
    virtual void EvalWatchOff() {}
    // Fillets and chamfers of the entities at their pick points, or of a
    // polyline's vertices, in the owner block.
    virtual bool FilletEntities(CKrDocument* /*document*/, OdDbBlockTableRecord* /*owner*/,
                                const OdArray<OdDbObjectId>& /*ids*/, const OdArray<OdGePoint3d>& /*picks*/)
    {
        return false;
    }
    virtual bool ChamferEntities(CKrDocument* /*document*/, OdDbBlockTableRecord* /*owner*/,
                                 const OdArray<OdDbObjectId>& /*ids*/, const OdArray<OdGePoint3d>& /*picks*/)
    {
        return false;
    }
    virtual bool FilletPolyline(CKrDocument* /*document*/, OdDbBlockTableRecord* /*owner*/,
                                const OdDbObjectId& /*polyline*/)
    {
        return false;
    }
    virtual bool ChamferPolyline(CKrDocument* /*document*/, OdDbBlockTableRecord* /*owner*/,
                                 const OdDbObjectId& /*polyline*/)
    {
        return false;
    }
    virtual OdSmartPtr<OdDbViewport> CreateViewportByEntity(OdDbDatabase* /*database*/, const OdDbObjectId& /*entity*/)
    {
        return OdSmartPtr<OdDbViewport>();
    }
    virtual OdSmartPtr<OdDbViewport> CreateRectangularViewport(CKrDocument* /*document*/, int /*value*/, bool /*flag*/,
                                                               OdGePoint3d& /*first*/, OdGePoint3d& /*second*/)
    {
        return OdSmartPtr<OdDbViewport>();
    }

    // Export parameter records (the current one: the newest made). Each
    // setter answers the current record.
    virtual CKrExportParams* CreateExportParams() { return nullptr; }
    virtual CKrExportParams* GetExportParams() const { return nullptr; }
    virtual bool TestExportFlags(OdUInt32 /*mask*/) const { return false; }
    virtual CKrExportParams* SetExportFlags(bool /*set*/, OdUInt32 /*mask*/) { return nullptr; }
    virtual CKrExportParams* SetExportTextMode(OdUInt32 /*kind*/) { return nullptr; }
    virtual QString GetExportInfoText(bool /*author*/, bool /*keywords*/, bool /*title*/, bool /*subject*/) const
    {
        return QString();
    }
    virtual CKrExportParams* SetExportInfoText(QString /*text*/, bool /*author*/, bool /*keywords*/, bool /*title*/,
                                               bool /*subject*/)
    {
        return nullptr;
    }
    virtual double GetExportImageResolution() const { return 0.0; }
    virtual CKrExportParams* SetExportResolution(const OdUInt16& /*value*/) { return nullptr; }
    virtual bool HasDocumentInfo(OdDbDatabase* /*database*/, bool /*fromDrawing*/) { return false; }
    virtual CKrExportParams* ClearDocumentInfo(const bool& /*keep*/, OdDbDatabase* /*database*/, bool /*fromDrawing*/)
    {
        return nullptr;
    }
    // The query and the setter of the object whose interface part is given
    // (null: false, nothing).
    virtual bool CallObjectQuery(void* /*object*/) { return false; }
    virtual void CallObjectSetter(void* /*object*/, bool /*value*/) {}

    // Help.
    virtual bool IsWebHelpEnabled() const { return false; }
    virtual bool ShowHelp(int /*topic*/, int /*flags*/) { return false; }
    virtual bool OpenHelpFile(CKrString /*file*/) { return false; }
    virtual bool ShowHelpInFile(int /*topic*/, CKrString /*file*/) { return false; }
    virtual bool ShowHelpTopic(CKrString /*file*/, CKrString /*topic*/, int /*value*/) { return false; }
    virtual CKrString GetWebHelpFirstText() const { return CKrString(); }
    virtual CKrString GetWebHelpSecondText() const { return CKrString(); }
    virtual void FirePropertyValueWillStart() {}
    virtual void FirePropertyValueEnded() {}

    // Solids and surfaces.
    virtual bool LoadModeler() { return false; }
    // Each returns new entities outside any database; the caller adds
    // them. `created` tells whether something was made.
    virtual OdArray<OdRxObjectPtr> ExtrudeProfiles(CKrDocument* /*document*/, OdDbDatabase* /*database*/,
                                                   OdArray<OdDbObjectId>& /*ids*/, double& /*height*/,
                                                   double& /*taperAngle*/, bool& /*surfaces*/, bool& created)
    {
        created = false;
        return {};
    }
    virtual OdArray<OdRxObjectPtr> SweepProfiles(CKrDocument* /*document*/, OdDbDatabase* /*database*/,
                                                 OdArray<OdDbObjectId>& /*ids*/, OdDbObjectId& /*path*/,
                                                 double& /*draftAngle*/, double& /*mode*/, bool& /*created*/)
    {
        return {};
    }
    virtual OdDbEntityPtr LoftSections(CKrDocument* /*document*/, OdDbDatabase* /*database*/,
                                       OdArray<OdDbObjectId>& /*sections*/, OdArray<OdDbObjectId>& /*guidesOrPath*/,
                                       int& /*fit*/, int& /*normalChoice*/, bool& /*sectionsOnly*/,
                                       double& /*draftStart*/, double& /*draftEnd*/, double& /*draftStartMag*/,
                                       double& /*draftEndMag*/, bool& /*surface*/, bool& /*isPath*/, bool& created)
    {
        created = false;
        return OdDbEntityPtr();
    }
    virtual OdArray<OdRxObjectPtr> RevolveProfiles(CKrDocument* /*document*/, OdDbDatabase* /*database*/,
                                                   OdArray<OdDbObjectId>& /*ids*/, OdGePoint3d& /*axisPoint*/,
                                                   OdGeVector3d& /*axisDir*/, double& /*angle*/, bool& /*surfaces*/)
    {
        return {};
    }
    virtual OdArray<OdRxObjectPtr> SliceSolids(OdArray<OdDbObjectId> /*ids*/, const OdDbObjectId& /*surface*/,
                                               const OdGePlane& /*plane*/, const bool& /*bothSides*/,
                                               const OdGePoint3d& /*keep*/)
    {
        return {};
    }
    virtual OdArray<OdRxObjectPtr> SectionSolids(OdArray<OdDbObjectId> /*ids*/, OdGePlane* /*plane*/) { return {}; }
    virtual CKrString GenerateUniqueBlockName(OdDbDatabase* /*database*/) { return CKrString(); }
    // The entities projected flat into the block; an OdResult (0 when made).
    virtual int FlatShot(OdDbBlockTableRecordPtr /*block*/, CKrDocument* /*document*/,
                         const OdArray<OdDbEntityPtr>& /*entities*/)
    {
        return eNotImplemented;
    }
    virtual OdSmartPtr<OdDb3dSolid> CreateWallSolid(CKrDocument* /*document*/, OdDbDatabase* /*database*/,
                                                    const OdDbObjectId& /*curveId*/, OdDbCurvePtr /*curve*/,
                                                    double /*height*/, double /*thickness*/, int /*side*/)
    {
        return OdSmartPtr<OdDb3dSolid>();
    }
    virtual bool CurveToPolyline(const OdDbCurve* /*curve*/, OdRxObjectPtr& /*polyline*/, bool /*reuse*/)
    {
        return false;
    }
    virtual bool IsPolylineSmooth(OdRxObjectPtr /*polyline*/) { return false; }
    virtual CKrString GetUnitsScaleText(OdDb::UnitsValue /*units*/) { return CKrString(); }
    virtual bool IsDynBlockSupportEnabled() const { return false; }
    virtual void UpdateActiveDocumentTabs() {}
    // Plain storage for the module.
    virtual OdUInt8 SetStoredFlagA(const OdUInt8& value) { return value; }
    virtual OdUInt8 GetStoredFlagA() const { return 0; }
    virtual double OffsetDistanceForObject(const OdDbObject* /*object*/, double distance) { return distance; }
    // An OdResult: 0 when the copies were made.
    virtual int OffsetCurveCopies(OdRxObjectPtr /*curve*/, double /*distance*/, int /*copies*/,
                                  OdArray<OdRxObjectPtr>& copies)
    {
        copies.clear();
        return 0;
    }
    virtual int SignedDistanceToCurve(OdGePoint3d /*point*/, const OdDbCurve* /*curve*/, OdGeVector3d /*up*/,
                                      double& /*distance*/)
    {
        return eNotApplicable;
    }
    virtual void UpdateMainWindowTitle(const bool& /*online*/) {}
    virtual bool ReadProtectedFile(const CKrString& /*path*/, QByteArray& /*content*/) { return false; }
    virtual bool SetPaletteAutoHide(QWidget* /*widget*/, bool /*autoHide*/) { return false; }
    virtual bool IsPaletteExpanded(QWidget* /*widget*/) const { return false; }
    virtual CKrString GetProfileDisplayName(CKrString stored) const { return stored; }
    virtual CKrString GetProfileStoredName(CKrString display) const { return display; }
    virtual OdUInt8 GetStoredFlagB() const { return 1; }
    virtual OdUInt8 SetStoredFlagB(const OdUInt8& value) { return value; }
    virtual CKrString GetBlockReferenceName(const OdDbObjectId& /*reference*/) { return CKrString(); }
    virtual OdUInt8 SetStoredFlagC(const OdUInt8& value) { return value; }
    virtual OdUInt8 GetStoredFlagC() const { return 0; }
    virtual bool IsAcisEnabled() const { return false; }
    virtual void SetMLeaderTolerance(OdDbObject* /*mleader*/, OdDbObject* /*fcf*/, int /*value*/) {}
    virtual OdDbObjectPtr GetMLeaderTolerance(OdDbObject* /*mleader*/) { return OdDbObjectPtr(); }
};

// What the helper's object operations reach: an object with an associated
// item that has a text (GetObjectText), and an object with a query and a
// setter reached through its interface part (CallObjectQuery,
// CallObjectSetter).
class CKrWvAPITextItem
{
public:
    virtual ~CKrWvAPITextItem() = default;
    virtual CKrString GetText() const = 0;
};

class CKrWvAPIItemOwner
{
public:
    virtual ~CKrWvAPIItemOwner() = default;
    virtual const CKrWvAPITextItem* GetAssociatedItem() const = 0;
};

class CKrWvAPIFlagInterface
{
public:
    virtual ~CKrWvAPIFlagInterface() = default;
};

class CKrWvAPIFlagObject : public CKrWvAPIFlagInterface
{
public:
    virtual bool Query() const = 0;
    virtual void Set(bool value) = 0;
};

void SetWvAPIHelper(CKrWvAPIHelper* helper);
CKrWvAPIHelper* GetWvAPIHelper();

// The Wv API's manager, made by the Wv API module once it is loaded: it
// loads the add-ins written for the Wv API.
class CKrWvAPIManager
{
public:
    virtual ~CKrWvAPIManager() = default;
    // Loads the add-in library at the path; true when it is loaded.
    virtual bool LoadAddin(const CKrString& path) = 0;
};

// The registered manager (not owned), or null while there is none.
CKrWvAPIManager* GetKrWvAPIManager();
void SetKrWvAPIManager(CKrWvAPIManager* manager);

class CKrWvAPILoader
{
public:
    static CKrWvAPILoader& Get();

    void Init(bool enabled);
    // Loads the module; false when the loader is not initialised enabled
    // and, the module being absent here, always false.
    bool LoadModule(bool delayed, bool silent);
    void UnloadModule();
    // Unloads the module when loaded and ends the initialisation.
    void Uninit();

    bool IsInitialized() const { return m_initialized; }
    bool IsEnabled() const { return m_enabled; }
    bool IsModuleLoaded() const { return m_moduleLoaded; }

private:
    bool m_initialized = false;
    bool m_enabled = false;
    bool m_moduleLoaded = false;
};
