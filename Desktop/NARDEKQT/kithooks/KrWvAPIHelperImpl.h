#pragma once
// The application's Wv API helper: hatches made from objects, from points
// picked inside boundaries or in place of their boundary objects, the
// boundary set and flag of the boundary search, and plain stored flags.
#include "KrHatchEngine.h"
#include "KrWvAPILoader.h"
#include "OdDbHatch.h"
#include <QStringList>
#include <map>
#include <vector>

class CKrDocument;
class OdDbBlockTableRecord;

// One boundary loop gathered for a hatch.
struct HatchLoopRecord
{
    // A closed polyline tracing the loop (loops found around a point).
    OdDbEntityPtr entity;
    OdArray<OdDbObjectId> sourceIds;
    // The picked point in the hatch's plane; (0, 0) for loops from objects.
    OdGePoint2d seedPoint;
    // 1 external, 2 polyline, 4 derived, 8 text box, 16 outermost.
    OdInt32 loopFlags = 0;
    OdDbHatch::EdgeArray edges;
    OdInt32 boundaryIndex = 0;
};

// One profile of an extrusion or a sweep: a copy of the source outside any
// database (a region, or a curve; a lightweight polyline in place of a
// polyline of vertices), moved near the origin, and the way back.
struct ProfileRecord
{
    // Null for a region made from a 3D face.
    OdDbObjectId sourceId;
    OdDbEntityPtr profile;
    OdGeMatrix3d toSource;
};

// The settings the hatch operations read and resolve.
struct CKrHatchSettings
{
    OdInt32 firstSetting = 0;
    bool boundaryFlag = true;
    CKrString name;
    OdInt32 hatchStyle = 0;
    OdArray<OdDbObjectId> boundarySet;
    OdInt32 associativity = 1;
    OdInt32 separateHatches = 0;
    double scale = 1.0;
    double angle = 0.0;
    double spacing = 1.0;
    OdInt32 patternType = 1;
    OdHatchPattern patternLines;
};

class CKrWvAPIHelperImpl : public CKrWvAPIHelper
{
public:
    CKrWvAPIHelperImpl() = default;
    ~CKrWvAPIHelperImpl() override = default;

    // --- the interface's operations -------------------------------------
    OdDbHatchPtr CreateHatchFromObjects(CKrDocument* document, OdDbBlockTableRecordPtr owner, OdArray<OdDbObjectId> ids,
                                        const bool& noAppend, const HatchPatternRequest& pattern,
                                        bool& success) override;
    OdDbHatchPtr CreateHatchFromPoints(CKrDocument* document, OdDbBlockTableRecordPtr owner,
                                       const QList<OdGePoint3d>& points, const bool& noAppend,
                                       const HatchPatternRequest& pattern, bool& success) override;
    OdDbHatchPtr CreateHatchReplacingObjects(CKrDocument* document, OdDbBlockTableRecordPtr owner,
                                             OdArray<OdDbObjectId> ids, const bool& noAppend,
                                             const HatchPatternRequest& pattern, bool& success) override;
    void SetBoundarySet(const OdArray<OdDbObjectId>& ids) override { m_settings.boundarySet = ids; }
    OdArray<OdDbObjectId> GetBoundarySet() const override { return m_settings.boundarySet; }
    void SetBoundaryFlag(bool flag) override { m_settings.boundaryFlag = flag; }
    OdUInt8 SetStoredFlagA(const OdUInt8& value) override { return m_flagA = value; }
    OdUInt8 GetStoredFlagA() const override { return m_flagA; }
    OdUInt8 GetStoredFlagB() const override { return m_flagB; }
    OdUInt8 SetStoredFlagB(const OdUInt8& value) override { return m_flagB = value; }
    OdUInt8 SetStoredFlagC(const OdUInt8& value) override { return m_flagC = value; }
    OdUInt8 GetStoredFlagC() const override { return m_flagC; }

    // Solids and surfaces from the drawing's entities. Each returns new
    // entities outside any database and, on any failure, leaves every
    // source as it was.
    OdArray<OdRxObjectPtr> ExtrudeProfiles(CKrDocument* document, OdDbDatabase* database, OdArray<OdDbObjectId>& ids,
                                           double& height, double& taperAngle, bool& surfaces,
                                           bool& created) override;
    OdSmartPtr<OdDb3dSolid> CreateWallSolid(CKrDocument* document, OdDbDatabase* database,
                                            const OdDbObjectId& curveId, OdDbCurvePtr curve, double height,
                                            double thickness, int side) override;
    OdArray<OdRxObjectPtr> SweepProfiles(CKrDocument* document, OdDbDatabase* database, OdArray<OdDbObjectId>& ids,
                                         OdDbObjectId& path, double& draftAngle, double& mode,
                                         bool& created) override;
    OdDbEntityPtr LoftSections(CKrDocument* document, OdDbDatabase* database, OdArray<OdDbObjectId>& sections,
                               OdArray<OdDbObjectId>& guidesOrPath, int& fit, int& normalChoice, bool& sectionsOnly,
                               double& draftStart, double& draftEnd, double& draftStartMag, double& draftEndMag,
                               bool& surface, bool& isPath, bool& created) override;
    OdArray<OdRxObjectPtr> RevolveProfiles(CKrDocument* document, OdDbDatabase* database, OdArray<OdDbObjectId>& ids,
                                           OdGePoint3d& axisPoint, OdGeVector3d& axisDir, double& angle,
                                           bool& surfaces) override;
    OdArray<OdRxObjectPtr> SliceSolids(OdArray<OdDbObjectId> ids, const OdDbObjectId& surface, const OdGePlane& plane,
                                       const bool& bothSides, const OdGePoint3d& keep) override;
    OdArray<OdRxObjectPtr> SectionSolids(OdArray<OdDbObjectId> ids, OdGePlane* plane) override;

    // Curve operations of the kernel's curve library.
    bool CurveToPolyline(const OdDbCurve* curve, OdRxObjectPtr& polyline, bool reuse) override;
    bool IsPolylineSmooth(OdRxObjectPtr polyline) override;
    double OffsetDistanceForObject(const OdDbObject* object, double distance) override;
    int OffsetCurveCopies(OdRxObjectPtr curve, double distance, int copies, OdArray<OdRxObjectPtr>& made) override;
    int SignedDistanceToCurve(OdGePoint3d point, const OdDbCurve* curve, OdGeVector3d up, double& distance) override;

    // Shapes of the drawing's shape files and names of block references.
    bool FindShapeByName(CKrString name, OdDbDatabasePtr database, OdDbObjectId& style, OdInt16& number) override;
    bool GetShapeNames(OdDbDatabasePtr database, QStringList& names) override;
    bool IsShapeFile(const CKrString& fileName) override;
    CKrString GetBlockReferenceName(const OdDbObjectId& reference) override;
    bool IsDynBlockSupportEnabled() const override;

    // The profiles of the objects, closed and open, in their order:
    // regions, 3D faces (as regions) and planar curves that do not cross
    // themselves; a polyline whose last vertex repeats its first is closed.
    static void ClassifyProfiles(const OdArray<OdDbObjectPtr>& objects, std::vector<ProfileRecord>& closed,
                                 std::vector<ProfileRecord>& open);
    // Whether the polyline turns smoothly at every vertex (the closing one
    // of a closed polyline included).
    static bool IsTangentContinuousPath(const OdDbPolyline* polyline);
    // The options a loft's fit and normal choice ask for.
    static OdDbLoftOptions LoftOptions(int fit, int normalChoice, double draftStart, double draftEnd,
                                       double draftStartMag, double draftEndMag);

    // TODO(kithooks): the export parameter records (CreateExportParams and
    // the record operations): the helper owns every record it made, the
    // newest is the current one, and all are freed at its destruction
    // (earlier ones stay valid until then, the export module may hold them).

    // --- the steps of the hatch operations ---------------------------------
    const CKrHatchSettings& GetHatchSettings() const { return m_settings; }
    // Associativity and separate hatches from the host (HPASSOC,
    // HPSEPARATE), scale, angle, name and spacing from the drawing (HPSCALE,
    // HPANG, HPNAME, HPSPACE).
    void LoadHatchSettings(OdDbDatabase* database);
    // Resolves the request against the predefined, then the custom
    // patterns: the settings' type, name, lines, angle (made 0 or more) and
    // scale; stores HPNAME, HPSCALE and HPANG when asked. False when no
    // pattern has the name (the settings' name, type, angle and scale kept).
    bool ResolveHatchPattern(OdDbDatabase* database, const HatchPatternRequest& request);
    // Reads every pattern file of the support folders (but the predefined
    // ones) into the pattern keeper; the names of their patterns, each once.
    QStringList CollectCustomPatternNames(OdDb::MeasurementValue measurement);
    // Gives the hatch the resolved pattern, turned with the working plane.
    void ApplyHatchPattern(CKrDocument* document, OdDbHatch* hatch);
    // The loops of the records: closed curves and block references' loops
    // as they are, open curves chained end to end and kept as the solid
    // flag allows. Loops found around points pass unchanged.
    std::vector<HatchLoopRecord> NormalizeHatchLoops(std::vector<HatchLoopRecord>& records, bool solid);
    static OdGeExtents3d GetEdgesExtents(const OdDbHatch::EdgeArray& edges);
    // Announces the search around the point (world coordinates), finds the
    // boundary there and, unless none is found or this call found it
    // already, stores a loop per contour; false with a message otherwise.
    bool AnalyzePickedPoint(CKrDocument* document, const OdGePoint3d& point, const OdArray<OdDbObjectId>& boundarySet,
                            const OdGeMatrix3d& planeToWorld, bool flag);
    // The loops gathered by the running operation.
    const std::vector<HatchLoopRecord>& GetHatchLoops() const { return m_loops; }

    // The messages the operations print (context "CKrCommandHatch").
    static QString AnalyzingText();
    static QString NotEnclosedText();
    static QString DuplicateText();
    static QString TooDenseText();
    static QString NoLineText();

private:
    enum class Kind
    {
        Objects,
        Points,
        Replacing
    };
    OdDbHatchPtr makeHatch(Kind kind, CKrDocument* document, const OdDbBlockTableRecordPtr& owner,
                           const OdArray<OdDbObjectId>& ids, const QList<OdGePoint3d>& points, bool noAppend,
                           const HatchPatternRequest& pattern, bool& success);
    void StoreBoundaryLoops(CKrDocument* document, const OdGePoint2d& seed, const CKrBoundaryData& boundary);
    bool BuildHatches(OdDbBlockTableRecord* owner, CKrDocument* document, const OdGeVector3d& normal,
                      OdDbHatch* hatch);
    void AppendHatchLoops(CKrDocument* document, OdDbHatch* hatch, std::vector<HatchLoopRecord> list);
    int AppendHatchLoop(CKrDocument* document, OdDbHatch* hatch, HatchLoopRecord& record, OdInt32 extraBits);
    void prepareHatch(OdDbBlockTableRecord* owner, CKrDocument* document, const OdGeVector3d& normal,
                      OdDbHatch* hatch);
    // Erases what this call added and brings back what it erased.
    void rollBack();
    void writeMessage(const QString& text) const;
    bool isSolid() const;

    std::vector<HatchLoopRecord> m_loops;
    CKrHatchSettings m_settings;
    OdGeMatrix3d m_firstMatrix;
    OdGeMatrix3d m_worldToPlane;
    std::map<OdInt32, CKrBoundaryData> m_boundaries;
    bool m_noAppend = false;
    OdArray<OdDbObjectId> m_consumption;
    // This call's work: the hatches added, the boundary objects to erase
    // once the hatches are kept, and those erased.
    OdArray<OdDbObjectId> m_added;
    OdArray<OdDbObjectId> m_toErase;
    OdArray<OdDbObjectId> m_erased;
    OdUInt8 m_flagA = 0;
    OdUInt8 m_flagB = 1;
    OdUInt8 m_flagC = 0;
};
