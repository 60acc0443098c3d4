#pragma once
// The application's Wv API helper: hatches made from objects, from points
// picked inside boundaries or in place of their boundary objects, the
// boundary set and flag of the boundary search, and plain stored flags.
#include "KrHatchEngine.h"
#include "KrWvAPILoader.h"
#include "OdDbHatch.h"
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

class CKrCryptLib;
class CKrDocument;
struct CKrExportParams;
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
    CKrWvAPIHelperImpl();
    ~CKrWvAPIHelperImpl() override;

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
    // Blocks, attributes and transforms, handed to the command base and
    // the kernel's utilities as they are.
    bool TransformObjects(CKrDatabase* database, const OdArray<OdDbObjectId>& ids,
                          const OdGeMatrix3d& matrix) override;
    int HandleAttributeDefinitions(OdDbBlockTableRecordPtr block, OdDbBlockReferencePtr reference) override;
    bool SynchronizeBlockAttributes(const OdArray<OdDbObjectId>& references) override;
    CKrString GenerateUniqueBlockName(OdDbDatabase* database) override;
    int FlatShot(OdDbBlockTableRecordPtr block, CKrDocument* document, const OdArray<OdDbEntityPtr>& entities) override;
    CKrString GetUnitsScaleText(OdDb::UnitsValue units) override;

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

    // Export parameter records. The helper owns every record it made: the
    // newest is the current one, earlier ones stay valid (the export module
    // may hold them) until the helper is destroyed. Before the first record
    // the record operations change nothing and answer false, 0.0, an empty
    // text or null.
    CKrExportParams* CreateExportParams() override;
    CKrExportParams* GetExportParams() const override { return m_exportParams; }
    bool TestExportFlags(OdUInt32 mask) const override;
    CKrExportParams* SetExportFlags(bool set, OdUInt32 mask) override;
    // Kind 1 sets bit 0, kind 2 bit 1; every other kind clears both.
    CKrExportParams* SetExportTextMode(OdUInt32 kind) override;
    // The first selected of author, keywords, title, subject.
    QString GetExportInfoText(bool author, bool keywords, bool title, bool subject) const override;
    CKrExportParams* SetExportInfoText(QString text, bool author, bool keywords, bool title, bool subject) override;
    double GetExportImageResolution() const override;
    CKrExportParams* SetExportResolution(const OdUInt16& value) override;
    // From the record (true without one) or from the drawing's summary
    // information (true for no drawing): whether any of author, keywords,
    // title and subject has text.
    bool HasDocumentInfo(OdDbDatabase* database, bool fromDrawing) override;
    // Empties those four texts of the record (unless keep) or of the
    // drawing's summary information.
    CKrExportParams* ClearDocumentInfo(const bool& keep, OdDbDatabase* database, bool fromDrawing) override;

    // --- coordinate systems --------------------------------------------------
    // Records the drawing's current coordinate system in its "CCS" history
    // (an equal top stays alone); false without that history.
    bool PushCurrentCCS(OdSmartPtr<CKrDatabase> database) override;
    // The history's top for the active space: its named system and
    // orthographic view, and its matrix when it is both named and
    // orthographic (else the identity). False, the outputs untouched, for a
    // missing or empty history.
    bool GetPreviousCCS(OdSmartPtr<CKrDatabase> database, OdGeMatrix3d& matrix, OdDbObjectId& named,
                        int& orthographic) override;

    // Gives each paper-space layout of the ids that has no viewport its
    // viewport over the layout's limits, zoomed to the drawing's extents
    // with a margin of 2 %. An id that is no layout throws
    // OdError_NotThatKindOfClass; the layouts before it keep their viewports.
    void FixEmptyLayouts(OdArray<OdDbObjectId> layouts, CKrDatabase* database) override;

    // --- UI, save formats, notifications and hooks -----------------------
    // Without a UI manager nothing; otherwise the main frame's title gets
    // the edition text (online) or "<edition> - Working Offline" as its
    // suffix and the UI manager posts an update.
    void UpdateMainWindowTitle(const bool& online) override;
    // "<<unnamed profile>>" is shown under its translation (context
    // "CKrDlgNOptions"); the translation maps back while such a profile
    // exists (names compared ignoring case).
    CKrString GetProfileDisplayName(CKrString stored) const override;
    CKrString GetProfileStoredName(CKrString display) const override;
    bool IsAcisEnabled() const override;
    bool LoadModeler() override;
    // The file type and version of the save format at SAVEFILTERINDEX, or of
    // the first format when the index lies past the formats offered.
    void GetDefaultSaveFormat(int& fileType, int& version) override;
    // An object selection in the active document through its user input.
    // When nothing was selected in model space but the selection answered
    // 5100, the first paper-space result that holds objects becomes the set.
    // -5001 without an active document, user input or set.
    int SelectObjects(CKrSelectionSet*& set, const CKrString& prompt, void* arrayArgument,
                      const OdArray<OdGePoint3d>& points, void* lastArgument, int& removeFlags) override;
    // The editor's reactors hear of the modeless operation "PROPERTY_VALUE"
    // on the GUI thread; nothing without an editor. An editor of another
    // class throws OdError_NotThatKindOfClass.
    void FirePropertyValueWillStart() override;
    void FirePropertyValueEnded() override;
    // Through the entity library's hook; nothing (null) without it.
    void SetMLeaderTolerance(OdDbObject* mleader, OdDbObject* fcf, int value) override;
    OdDbObjectPtr GetMLeaderTolerance(OdDbObject* mleader) override;
    // The build's edition text, beginning with a blank.
    static QString EditionText();
    // The document's drawing window updates its title and the main
    // window's status bar follows the document; nothing without a main
    // window.
    void UpdateDocumentTitleAndStatus(CKrDocument* document) override;
    // Through the UI gate (the active drawing's title and the drawing
    // tabs); nothing without a gate.
    void UpdateActiveDocumentTabs() override;
    // A widget that is one of the main window's docks is shown by default
    // from now on; other widgets are left alone.
    void MarkDockWidget(QWidget* widget) override;
    // Through the UI gate: auto-hide of a new-generation palette's tab
    // group, and whether such a palette is auto-hidden and expanded now;
    // false for other widgets and without a gate.
    bool SetPaletteAutoHide(QWidget* widget, bool autoHide) override;
    bool IsPaletteExpanded(QWidget* widget) const override;
    // The text of the item associated with the object (a
    // CKrWvAPIItemOwner); the text stays as it was when there is none.
    void GetObjectText(void* object, QString& text) override;
    // Through the command base's engines, made for the one call (FILLETRAD,
    // CHAMFERA and CHAMFERB of the owner's drawing).
    bool FilletEntities(CKrDocument* document, OdDbBlockTableRecord* owner, const OdArray<OdDbObjectId>& ids,
                        const OdArray<OdGePoint3d>& picks) override;
    bool ChamferEntities(CKrDocument* document, OdDbBlockTableRecord* owner, const OdArray<OdDbObjectId>& ids,
                         const OdArray<OdGePoint3d>& picks) override;
    bool FilletPolyline(CKrDocument* document, OdDbBlockTableRecord* owner, const OdDbObjectId& polyline) override;
    bool ChamferPolyline(CKrDocument* document, OdDbBlockTableRecord* owner, const OdDbObjectId& polyline) override;
    // The query and the setter of the object whose interface part
    // (CKrWvAPIFlagInterface) is given: null, or an interface part of
    // another object, answers false and sets nothing.
    bool CallObjectQuery(void* object) override;
    void CallObjectSetter(void* object, bool value) override;

    // 1 inside the polygon, 2 on its boundary, 0 outside
    // (OdGeClipUtils::isPointBelongPoly).
    int IsPointInPolygon(const OdGePoint2d& point, const OdGePoint2d* vertices, int count,
                         const OdGeTol& tolerance) override;

    // --- help and evaluation watchers --------------------------------------
    // Through the kernel's help service; each answers true. ShowHelp takes
    // the current profile's help file (none without a profile).
    bool IsWebHelpEnabled() const override;
    bool ShowHelp(int topic, int flags) override;
    bool OpenHelpFile(CKrString file) override;
    bool ShowHelpInFile(int topic, CKrString file) override;
    bool ShowHelpTopic(CKrString file, CKrString topic, int value) override;
    CKrString GetWebHelpFirstText() const override;
    CKrString GetWebHelpSecondText() const override;
    // Watchers of kind 3 on and off, and a call to them; nothing (null)
    // without a watcher manager.
    void EvalWatchOn() override;
    void EvalWatchOff() override;
    void* EvalWatchCall(void* argument) override;

    // --- protected files -------------------------------------------------------
    // A file the maker's module ships signed: its content when its
    // signature holds for the application's verification key. False for a
    // missing, unreadable or oversized file (more than
    // kMaxProtectedFileSize bytes) and for one whose signature fails. The
    // content is not secret: the signature only proves where it came from.
    bool ReadProtectedFile(const CKrString& path, QByteArray& content) override;
    static constexpr qint64 kMaxProtectedFileSize = 16 * 1024 * 1024;
    // Test seams: the verification key (empty: the application's) and the
    // crypt library (null: the kernel's).
    void SetProtectedFileKey(const QByteArray& publicKey) { m_protectedFileKey = publicKey; }
    void SetCryptLib(CKrCryptLib* crypt) { m_crypt = crypt; }

    // --- the colour dialog ---------------------------------------------------
    // A new picker over the main window, owned by the caller: the first
    // option as given, the second negated; null without the dialog library.
    CKrDialog* CreateColorPicker(bool first, bool second) override;
    // The picker's answer read by the kernel's one colour-text reader: a
    // dialog that is no picker, and text that names no colour, leave the
    // colour as it was.
    void ReadPickedColor(CKrDialog* dialog, OdCmEntityColor& color) override;
    void SetPickerColor(CKrDialog* dialog, OdCmEntityColor color) override;

    HatchFailure LastHatchFailure() const override { return m_failure; }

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

    QByteArray m_protectedFileKey;
    CKrCryptLib* m_crypt = nullptr;
    std::vector<std::unique_ptr<CKrExportParams>> m_exportRecords;
    CKrExportParams* m_exportParams = nullptr;

    std::vector<HatchLoopRecord> m_loops;
    CKrHatchSettings m_settings;
    OdGeMatrix3d m_firstMatrix;
    OdGeMatrix3d m_worldToPlane;
    std::map<OdInt32, CKrBoundaryData> m_boundaries;
    bool m_noAppend = false;
    HatchFailure m_failure = HatchFailure::None;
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
