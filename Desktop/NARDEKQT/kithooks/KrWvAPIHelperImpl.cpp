/*
 * Turns selected objects or picked points into hatches in a drawing. The creation methods meet in
 * makeHatch, which loads the settings, collects boundary loops, resolves the pattern and then has
 * the loops normalized, sorted by nesting and appended to one or more hatches. The stages hand
 * their results on through members, above all m_settings and m_loops, so their order is fixed and
 * one call must finish before the next begins. Objects added and erased are listed as the work
 * goes on, so that rollBack can undo a failed call. Boundaries to be replaced are erased last,
 * once the hatches have been accepted.
 */
#include "KrWvAPIHelperImpl.h"
#include "KrCurvesHelper.h"
#include "KrDatabase.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrInputPointManager.h"
#include "KrProfileManager.h"
#include "KrSelectionSet.h"
#include "KrSystemFiles.h"
#include "KrSystemServices.h"
#include "OdDbDrawables.h"
#include "OdDbPolylines.h"
#include "OdGeTol.h"
#include "OdGsView.h"
#include "OdHatchPatternManager.h"
#include <QCoreApplication>
#include <QDir>
#include <cmath>
#include <memory>
#include <type_traits>

namespace {
constexpr double kTwoPi = 6.283185307179586;

// Qt looks a translation up by context and source text together, so changing either one loses the
// existing translations.
QString hatchText(const char* text) { return QCoreApplication::translate("CKrCommandHatch", text); }

CKrHostAppServices* hostServices()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

OdHatchPatternManager* patternManager()
{
    CKrHostAppServices* host = hostServices();
    return host ? host->patternManager() : nullptr;
}

// A drawing variable: the program database's, else the header's, else the default.
template <class T, class Get>
T drawingValue(OdDbDatabase* db, const char* name, Get get, T fallback)
{
    // The getter needs the program's own database class. Other databases are asked by variable
    // name, and a null database or an unknown variable ends at the fallback.
    if (auto* kr = dynamic_cast<CKrDatabase*>(db))
        return get(kr);
    if (db && db->hasHeaderVar(OdString(name))) {
        const OdResBufPtr v = db->headerVar(OdString(name));
        // Decided at compile time, since a text result and a numeric one cannot share a return
        // statement.
        if constexpr (std::is_same_v<T, OdString>)
            return v->getString();
        else
            return T(v->getDouble());
    }
    return fallback;
}

void setDrawingValue(OdDbDatabase* db, const char* name, const OdResBufPtr& value)
{
    db->setSysVar(OdString(name), value);
}

// A null id, an object that is no entity and an entity without extents all give the box as
// constructed, with no points in it. Callers that can't work with that must ask isValidExtents.
OdGeExtents3d boxOf(const OdDbObjectId& id)
{
    OdGeExtents3d box;
    if (id.isNull())
        return box;
    OdDbObjectPtr object = id.openObject();
    if (const OdDbEntity* entity = object ? OdDbEntity::cast(object.get()) : nullptr)
        entity->getGeomExtents(box);
    return box;
}

// True when a encloses b on all six sides, with t as slack. Equal boxes enclose each other, so the
// order in which a caller asks both ways decides which of them counts as the inner one.
bool contains(const OdGeExtents3d& a, const OdGeExtents3d& b, double t)
{
    return a.minPoint().x <= b.minPoint().x + t && a.minPoint().y <= b.minPoint().y + t &&
           a.minPoint().z <= b.minPoint().z + t && a.maxPoint().x >= b.maxPoint().x - t &&
           a.maxPoint().y >= b.maxPoint().y - t && a.maxPoint().z >= b.maxPoint().z - t;
}

// The height above the plane is dropped, so points that differ only along the plane's normal
// become equal.
OdGePoint2d planeXY(const OdGeMatrix3d& m, const OdGePoint3d& p)
{
    const OdGePoint3d q = m * p;
    return OdGePoint2d(q.x, q.y);
}

// The tolerance is far tighter than the 1e-6 used to call a curve closed: ends 0.000001 apart are
// not joined into one chain.
bool chainEqual(const OdGePoint2d& a, const OdGePoint2d& b)
{
    return odgeIsEqualTo(a, b, OdGeTol(1e-10, 1e-10));
}

// Without a document or an input point manager the plane is the world XY plane, so the three
// outputs are filled in either way.
void workingPlane(CKrDocument* document, OdGePoint3d& origin, OdGeVector3d& x, OdGeVector3d& y)
{
    CKrInputPointManager* ipm = document ? document->GetInputPointManager() : nullptr;
    if (!ipm) {
        origin = OdGePoint3d();
        x = OdGeVector3d(1.0, 0.0, 0.0);
        y = OdGeVector3d(0.0, 1.0, 0.0);
        return;
    }
    ipm->GetWorkingPlane().getCoordSystem(origin, x, y);
}
} // namespace

// --- messages ----------------------------------------------------------------------

QString CKrWvAPIHelperImpl::AnalyzingText() { return hatchText("Analyzing boundaries...\n"); }
QString CKrWvAPIHelperImpl::NotEnclosedText() { return hatchText("Contour does not enclose selected point.\n"); }
QString CKrWvAPIHelperImpl::DuplicateText()
{
    // The line break is added outside the translated text so that it is not part of the lookup
    // key.
    return hatchText("Boundary duplicates an existing boundary") + QLatin1Char('\n');
}
QString CKrWvAPIHelperImpl::TooDenseText() { return hatchText("Hatch spacing too dense, or dash size too small."); }
QString CKrWvAPIHelperImpl::NoLineText() { return hatchText("No hatch line falls inside the boundary."); }

void CKrWvAPIHelperImpl::writeMessage(const QString& text) const
{
    if (CKrSystemServices* services = GetKrSystemServices())
        services->WriteMessage(CKrString(text), nullptr);
}

// --- the operations --------------------------------------------------------------------

OdDbHatchPtr CKrWvAPIHelperImpl::CreateHatchFromObjects(CKrDocument* document, OdDbBlockTableRecordPtr owner,
                                                        OdArray<OdDbObjectId> ids, const bool& noAppend,
                                                        const HatchPatternRequest& pattern, bool& success)
{
    return makeHatch(Kind::Objects, document, owner, ids, {}, noAppend, pattern, success);
}

// Passes no object ids, so the loops come entirely from the boundary search around each point.
OdDbHatchPtr CKrWvAPIHelperImpl::CreateHatchFromPoints(CKrDocument* document, OdDbBlockTableRecordPtr owner,
                                                       const QList<OdGePoint3d>& points, const bool& noAppend,
                                                       const HatchPatternRequest& pattern, bool& success)
{
    return makeHatch(Kind::Points, document, owner, {}, points, noAppend, pattern, success);
}

// Works as for plain objects, except that the ids are also listed for consumption, which is what
// gets them erased once the hatch stands.
OdDbHatchPtr CKrWvAPIHelperImpl::CreateHatchReplacingObjects(CKrDocument* document, OdDbBlockTableRecordPtr owner,
                                                             OdArray<OdDbObjectId> ids, const bool& noAppend,
                                                             const HatchPatternRequest& pattern, bool& success)
{
    return makeHatch(Kind::Replacing, document, owner, ids, {}, noAppend, pattern, success);
}

// A hatch object is returned even on failure, so callers must go by success, and by m_failure for
// the reason. Errors thrown by the stages as OdError end here: the drawing is rolled back and the
// failure is reported as Error.
OdDbHatchPtr CKrWvAPIHelperImpl::makeHatch(Kind kind, CKrDocument* document, const OdDbBlockTableRecordPtr& owner,
                                           const OdArray<OdDbObjectId>& ids, const QList<OdGePoint3d>& points,
                                           bool noAppend, const HatchPatternRequest& pattern, bool& success)
{
    OdDbHatchPtr hatch = OdRxObjectImpl<OdDbHatch>::createObject();
    const OdDbDatabasePtr db = document ? document->GetDatabase() : OdDbDatabasePtr();
    m_failure = HatchFailure::None;
    if (!db) {
        success = false;
        m_failure = HatchFailure::Error;
        return hatch;
    }
    success = true;
    m_noAppend = noAppend;
    m_loops.clear();
    m_boundaries.clear();
    // Only this call's objects are consumed: a boundary handed to an
    // earlier call that failed is the user's again.
    m_consumption.clear();
    m_added.clear();
    m_toErase.clear();
    m_erased.clear();
    try {
        // Must come before the pattern is resolved: it fills name, angle and scale from the
        // drawing, and ResolveHatchPattern then puts the request's values over them.
        LoadHatchSettings(db.get());
        OdGePoint3d origin;
        OdGeVector3d x, y;
        workingPlane(document, origin, x, y);
        const OdGeVector3d z = x.crossProduct(y);
        OdGeMatrix3d planeToWorld;
        planeToWorld.setCoordSystem(origin, x, y, z);
        // Kept as a member because NormalizeHatchLoops compares curve ends in the plane's
        // coordinates.
        m_worldToPlane = planeToWorld.inverse();
        if (kind == Kind::Points) {
            // The result is not looked at: a point without a usable boundary gets its message and
            // the remaining points are still tried. If none succeeds, the empty loop list makes
            // BuildHatches return false.
            for (const OdGePoint3d& point : points)
                AnalyzePickedPoint(document, point, m_settings.boundarySet, planeToWorld, m_settings.boundaryFlag);
        } else {
            for (const OdDbObjectId& id : ids) {
                // Each object starts as a record of its own. NormalizeHatchLoops later splits an
                // object into several loops or chains several open curves into one.
                HatchLoopRecord record;
                record.sourceIds.append(id);
                m_loops.push_back(record);
                if (kind == Kind::Replacing)
                    m_consumption.append(id);
            }
        }
        // No hatch has been added to the drawing at this stage, so dropping the loops is enough
        // and no rollback is needed.
        if (!ResolveHatchPattern(db.get(), pattern)) {
            success = false;
            m_failure = HatchFailure::NoPattern;
            m_loops.clear();
            return hatch;
        }
        if (!BuildHatches(owner.get(), document, z, hatch.get())) {
            success = false;
            // BuildHatches sets the reason itself when it refuses a finished hatch. A reason still
            // at None means that no loop was left to work with.
            if (m_failure == HatchFailure::None)
                m_failure = HatchFailure::NoBoundary;
            return hatch;
        }
        // The hatches are kept: the boundaries they replace go now.
        for (const OdDbObjectId& id : m_toErase) {
            OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
            // An object listed twice, or erased elsewhere, is passed over. That keeps m_erased to
            // what this call erased itself, so a rollback does not revive anything else.
            if (object && !object->isErased()) {
                object->erase(true);
                m_erased.append(id);
            }
        }
    } catch (const OdError&) {
        rollBack();
        m_loops.clear();
        success = false;
        m_failure = HatchFailure::Error;
    }
    return hatch;
}

// Erases what the call added and revives what it erased. Each object has its own try block, so one
// that can't be opened does not keep the others from being restored.
void CKrWvAPIHelperImpl::rollBack()
{
    for (const OdDbObjectId& id : m_added) {
        try {
            OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
            if (object && !object->isErased())
                object->erase(true);
        } catch (const OdError&) {
        }
    }
    for (const OdDbObjectId& id : m_erased) {
        try {
            // The second argument asks for erased objects as well; an ordinary open would refuse
            // exactly those that must come back.
            OdDbObjectPtr object = id.openObject(OdDb::kForWrite, true);
            if (object && object->isErased())
                object->erase(false);
        } catch (const OdError&) {
        }
    }
    // With the lists empty, a second rollback does nothing.
    m_added.clear();
    m_erased.clear();
    m_toErase.clear();
}

// Associativity and separate hatches come from the host and keep their former values when there is
// none. The rest comes from the drawing, falling back to scale 1, angle 0, pattern ANSI31 and
// spacing 1.
void CKrWvAPIHelperImpl::LoadHatchSettings(OdDbDatabase* db)
{
    if (CKrHostAppServices* host = hostServices()) {
        m_settings.associativity = host->getHPASSOC();
        m_settings.separateHatches = host->getHPSEPARATE();
    }
    m_settings.scale = drawingValue<double>(db, "HPSCALE", [](CKrDatabase* d) { return d->getHPSCALE(); }, 1.0);
    m_settings.angle = drawingValue<double>(db, "HPANG", [](CKrDatabase* d) { return d->getHPANG(); }, 0.0);
    m_settings.name = CKrString(
        drawingValue<OdString>(db, "HPNAME", [](CKrDatabase* d) { return d->getHPNAME(); }, OdString("ANSI31")));
    m_settings.spacing = drawingValue<double>(db, "HPSPACE", [](CKrDatabase* d) { return d->getHPSPACE(); }, 1.0);
}

// --- pattern resolution ------------------------------------------------------------------

bool CKrWvAPIHelperImpl::ResolveHatchPattern(OdDbDatabase* db, const HatchPatternRequest& request)
{
    OdHatchPatternManager* manager = patternManager();
    const OdDb::MeasurementValue measurement = db->getMEASUREMENT();
    QString name = request.name;
    // ISO patterns are listed under a longer name: iso02w100 is looked up as ACAD_iso02w100.
    if (name.startsWith(QLatin1String("ISO"), Qt::CaseInsensitive))
        name = QStringLiteral("ACAD_") + name;
    // A successful lookup also fills m_settings.patternLines, so the lookups are more than tests.
    const bool predefined =
        manager && manager->retrievePattern(OdDbHatch::kPreDefined, OdString(name), measurement, m_settings.patternLines) == eOk;
    if (!predefined) {
        // The returned names are dropped. The call is made for the pattern files it has the
        // manager go through before the custom lookup.
        CollectCustomPatternNames(measurement);
        bool custom = manager && manager->retrievePattern(OdDbHatch::kCustomDefined, OdString(name), measurement,
                                                          m_settings.patternLines) == eOk;
        // A custom pattern whose own name starts with ISO.
        if (!custom && name != QString(request.name) && manager &&
            manager->retrievePattern(OdDbHatch::kCustomDefined, OdString(QString(request.name)), measurement,
                                     m_settings.patternLines) == eOk) {
            custom = true;
            name = request.name;
        }
        if (!custom)
            return false;
        m_settings.patternType = OdDbHatch::kCustomDefined;
        m_settings.name = CKrString(name);
    } else {
        // The name found is replaced by the manager's own spelling. If it lists ANSI31_eng, the
        // suffix is cut off and a request for ansi31 becomes ANSI31.
        OdArray<OdString> listed;
        manager->getPatternNames(OdDbHatch::kPreDefined, measurement, listed);
        for (const OdString& entry : listed) {
            QString candidate = entry;
            candidate.remove(QStringLiteral("_eng"));
            // Testing the end first leaves names with _iso in the middle whole: acad_iso02w100 is
            // not cut.
            if (candidate.endsWith(QLatin1String("_iso")))
                candidate.remove(QStringLiteral("_iso"));
            // Containing the name at the same length means being equal apart from case.
            if (candidate.contains(name, Qt::CaseInsensitive) && candidate.size() == name.size()) {
                name = candidate;
                break;
            }
        }
        m_settings.patternType = OdDbHatch::kPreDefined;
        m_settings.name = CKrString(name);
    }
    double angle = request.angle;
    // Whole turns are added until the angle is no longer negative: minus a quarter turn becomes
    // three quarters. Angles above a full turn are left as they are.
    while (angle < 0.0)
        angle += kTwoPi;
    m_settings.angle = angle;
    m_settings.scale = request.scale;
    // Reached only with a pattern that was found, so a failed request never changes the drawing's
    // defaults. What is stored is the resolved name and the adjusted angle, not the raw request.
    if (request.storeInDrawing) {
        if (auto* kr = dynamic_cast<CKrDatabase*>(db)) {
            kr->setHPNAME(OdString(QString(m_settings.name)));
            kr->setHPSCALE(m_settings.scale);
            kr->setHPANG(m_settings.angle);
        } else {
            setDrawingValue(db, "HPNAME", OdResBuf::newRb(kRtString, OdString(QString(m_settings.name))));
            setDrawingValue(db, "HPSCALE", OdResBuf::newRb(kRtReal, m_settings.scale));
            setDrawingValue(db, "HPANG", OdResBuf::newRb(kRtReal, m_settings.angle));
        }
    }
    return true;
}

// Goes through the pattern files in the current profile's support folders and returns the names
// the manager then lists. Missing services, or an error while getting the folders, give an empty
// list.
QStringList CKrWvAPIHelperImpl::CollectCustomPatternNames(OdDb::MeasurementValue measurement)
{
    QStringList names;
    OdHatchPatternManager* manager = patternManager();
    CKrSystemServices* services = GetKrSystemServices();
    if (!manager || !services)
        return names;
    KrPathList folders;
    try {
        CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
        if (CKrSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr)
            folders = files->GetSupportPaths();
    } catch (const OdError&) {
        return names;
    }
    for (const CKrString& folder : folders) {
        // Matched and sorted without regard to case (Qt's default here).
        const QStringList entries = QDir(folder).entryList({QStringLiteral("*.pat")});
        for (const QString& entry : entries) {
            // Only the last suffix is cut: my.brick.pat gives my.brick.
            const QString base = QFileInfo(entry).completeBaseName();
            // These two are the stock files, whose patterns are looked up as predefined ones and
            // not as custom ones.
            if (base.compare(QLatin1String("acad"), Qt::CaseInsensitive) == 0 ||
                base.compare(QLatin1String("acadiso"), Qt::CaseInsensitive) == 0)
                continue;
            // The lines read into scratch are not used; what counts is the list of names taken
            // from the manager afterwards.
            OdHatchPattern scratch;
            manager->retrievePattern(OdDbHatch::kCustomDefined, OdString(base), measurement, scratch);
            OdArray<OdString> listed;
            manager->getPatternNames(OdDbHatch::kCustomDefined, measurement, listed);
            for (const OdString& n : listed)
                names << QString(n).remove(QStringLiteral("ACAD_"));
        }
    }
    // The manager is asked for its list again after each file, so the same name can turn up many
    // times.
    names.removeDuplicates();
    return names;
}

void CKrWvAPIHelperImpl::ApplyHatchPattern(CKrDocument* document, OdDbHatch* hatch)
{
    const OdDbDatabasePtr db = document->GetDatabase();
    const OdString name(QString(m_settings.name));
    if (m_settings.patternType != OdDbHatch::kUserDefined) {
        OdGePoint3d origin;
        OdGeVector3d x, y;
        workingPlane(document, origin, x, y);
        const OdGePoint2d hatchOrigin = db->getHPORIGIN();
        OdHatchPatternManager* manager = patternManager();
        // The lines are fetched again into the shared settings just before use. If that fails, the
        // method returns with no pattern set on the hatch.
        if (!manager || manager->retrievePattern(OdInt16(m_settings.patternType), name, db->getMEASUREMENT(),
                                                 m_settings.patternLines) != eOk)
            return;
        // The angle from the world X axis to the plane's, about world Z.
        const OdGeVector3d worldX(1.0, 0.0, 0.0), z(0.0, 0.0, 1.0);
        // With the plane's X axis along world Y, the cross product has z 1 and the dot product is
        // 0, which gives a quarter turn. A settings angle of an eighth then makes three eighths in
        // all.
        const double base = std::atan2(worldX.crossProduct(x).dotProduct(z), worldX.dotProduct(x));
        // The plane's turn and the settings' angle, once.
        hatch->setPattern(OdInt16(m_settings.patternType), name, base + m_settings.angle, m_settings.scale,
                          m_settings.patternLines, hatchOrigin);
        return;
    }
    hatch->setPattern(OdDbHatch::kUserDefined, name);
    hatch->setPatternAngle(m_settings.angle);
    hatch->setPatternSpace(m_settings.spacing);
    // Read as a number so that the same helper serves both kinds of database; a value other than
    // zero means double.
    const bool isDouble =
        drawingValue<double>(db.get(), "HPDOUBLE", [](CKrDatabase* d) { return double(d->getHPDOUBLE()); }, 0.0) != 0.0;
    hatch->setPatternDouble(isDouble);
}

// --- boundaries around picked points ---------------------------------------------------------

bool CKrWvAPIHelperImpl::AnalyzePickedPoint(CKrDocument* document, const OdGePoint3d& point,
                                            const OdArray<OdDbObjectId>& boundarySet, const OdGeMatrix3d& planeToWorld,
                                            bool flag)
{
    writeMessage(AnalyzingText());
    CKrBoundaryData boundary;
    CKrHostAppServices* host = hostServices();
    // Without host services no gap is tolerated in a boundary.
    const double gap = host ? host->getHPGAPTOL() : 0.0;
    if (!CKrHatchEngine::CalculateBoundaryData(document, point, boundarySet, planeToWorld, flag, gap, boundary, {}, 0,
                                               true, false, nullptr)) {
        writeMessage(NotEnclosedText());
        return false;
    }
    // The map holds the boundaries of this call's earlier points. A second point in the same area
    // therefore adds no loops, which would otherwise lie twice in the hatch.
    for (const auto& entry : m_boundaries)
        if (entry.second == boundary) {
            writeMessage(DuplicateText());
            return false;
        }
    OdGePoint3d origin;
    OdGeVector3d x, y, z;
    planeToWorld.getCoordSystem(origin, x, y, z);
    // A hatch keeps its seed points as 2D points in the coordinate system of its normal, so the
    // picked world point is converted by that normal and its height dropped.
    const OdGePoint3d inPlane = OdGeMatrix3d::worldToPlane(z) * point;
    StoreBoundaryLoops(document, OdGePoint2d(inPlane.x, inPlane.y), boundary);
    return true;
}

// Makes a loop record for each contour, with a polyline built from the contour's vertices. The
// record keeps the source objects for associativity and the seed point, which later tells which
// loops came from the same pick. Errors thrown here are caught in makeHatch.
void CKrWvAPIHelperImpl::StoreBoundaryLoops(CKrDocument* document, const OdGePoint2d& seed,
                                            const CKrBoundaryData& boundary)
{
    const OdDbDatabasePtr db = document->GetDatabase();
    CKrInputPointManager* ipm = document->GetInputPointManager();
    const OdGeMatrix3d toWorld = ipm ? ipm->WorldToWorkingPlaneMatrix().inverse() : OdGeMatrix3d();
    OdInt32 key = 0;
    for (int j = 0; j < boundary.numContours(); ++j) {
        const CKrBoundaryData::Contour& contour = boundary.contour(j);
        HatchLoopRecord record;
        // The type is a sum of bits: 4 for a boundary found around a point, 8 for a text box, 2
        // for a polyline. A text box is thus 12 and, when it is also a polyline, 14; a plain
        // polyline is 6.
        record.loopFlags = boundary.isTextBox(j) ? 12 : 4;
        OdDbPolylinePtr polyline = OdRxObjectImpl<OdDbPolyline>::createObject();
        // The polyline takes its properties from the first source, so a contour without one can't
        // be used.
        if (contour.sources.isEmpty())
            throw OdError(eInvalidIndex);
        OdDbObjectPtr first = contour.sources.front().openObject();
        const OdDbEntity* source = first ? OdDbEntity::cast(first.get()) : nullptr;
        if (!source)
            throw OdError(eNotThatKindOfClass);
        // Properties are copied first and the current layer set afterwards; the other way round
        // the source's layer would win.
        polyline->setPropertiesFrom(source, true);
        const OdDbObjectId layer = db->getCLAYER();
        if (!layer.isNull())
            polyline->setLayer(layer);
        polyline->setClosed(true);
        // A bulge list shorter than the vertex list is allowed: segments without an entry are
        // straight.
        for (unsigned k = 0; k < contour.vertices.length(); ++k)
            polyline->addVertexAt(k, contour.vertices[k], k < contour.bulges.length() ? contour.bulges[k] : 0.0, -1.0,
                                  -1.0);
        // The vertices are in plane coordinates, so the finished polyline is moved into the world
        // as a whole.
        polyline->transformBy(toWorld);
        // A polyline contour is read back from the entity later, so its edges need not be kept;
        // the other contours are appended by their edges.
        if (boundary.isPolyline(j))
            record.loopFlags = boundary.isTextBox(j) ? 14 : 6;
        else
            record.edges = contour.edges;
        record.sourceIds = contour.sources;
        record.entity = polyline;
        record.seedPoint = seed;
        // Finds the next free key. If the first point filled 0 and 1, the loops of the next point
        // start at 2.
        while (m_boundaries.count(key))
            ++key;
        m_boundaries[key] = boundary;
        record.boundaryIndex = key;
        m_loops.push_back(record);
    }
}

// --- loops from objects --------------------------------------------------------------------

std::vector<HatchLoopRecord> CKrWvAPIHelperImpl::NormalizeHatchLoops(std::vector<HatchLoopRecord>& records, bool solid)
{
    // Turns raw records into records that each describe one loop. Loops from picked points pass
    // unchanged, closed curves and other objects stand alone, and open curves are collected and
    // joined end to end. The argument is emptied on the way.
    std::vector<HatchLoopRecord> result;
    OdArray<OdDbObjectId> open;
    const auto plain = [](const OdDbObjectId& id, const OdDbHatch::EdgeArray& edges) {
        HatchLoopRecord r;
        r.sourceIds.append(id);
        r.edges = edges;
        return r;
    };
    for (HatchLoopRecord& record : records) {
        // Bit 4 marks a loop found around a point, which is complete already.
        if (record.loopFlags & 4) {
            result.push_back(record);
            continue;
        }
        for (const OdDbObjectId& id : record.sourceIds) {
            OdDbObjectPtr object = id.openObject();
            const OdDbEntity* entity = object ? OdDbEntity::cast(object.get()) : nullptr;
            if (!entity)
                throw OdError(eNotThatKindOfClass);
            const OdDbCurve* curve = OdDbCurve::cast(object.get());
            // An object that is no curve is asked for its edges, and each edge list becomes a loop
            // with the same source id. Without edge lists the id alone is kept, and the hatch gets
            // the object itself.
            if (!curve) {
                OdArray<OdDbHatch::EdgeArray> lists;
                CKrHatchEngine::createEdgesArraysForBlkRef(entity, lists);
                if (lists.isEmpty())
                    result.push_back(plain(id, {}));
                for (const OdDbHatch::EdgeArray& edges : lists)
                    result.push_back(plain(id, edges));
            } else if (KrCurvesHelper::IsDbCurveClosed(curve, OdGeTol(1e-6, 1e-6))) {
                result.push_back(plain(id, {}));
            } else {
                open.append(id);
            }
        }
    }
    records.clear();
    // Gives the curve's two ends in plane coordinates, or false when the curve has none to give.
    const auto ends = [this](const OdDbObjectId& id, OdGePoint2d& s, OdGePoint2d& e) {
        OdDbObjectPtr object = id.openObject();
        const OdDbCurve* curve = object ? OdDbCurve::cast(object.get()) : nullptr;
        OdGePoint3d a, b;
        if (!curve || curve->getStartPoint(a) != eOk || curve->getEndPoint(b) != eOk)
            return false;
        s = planeXY(m_worldToPlane, a);
        e = planeXY(m_worldToPlane, b);
        return true;
    };
    // S and E are the free ends of the chain begun by the first remaining curve. Each curve that
    // touches one of them is added and moves that end, until no remaining curve fits; then the
    // next chain begins.
    while (!open.isEmpty()) {
        const OdDbObjectId seed = open.front();
        open.removeAt(0);
        OdGePoint2d S, E;
        if (!ends(seed, S, E))
            continue;
        OdArray<OdDbObjectId> chain;
        chain.append(seed);
        for (unsigned i = 0; i < open.length();) {
            OdGePoint2d s, e;
            if (!ends(open[i], s, e)) {
                // A curve without readable ends can't join any chain, so it is taken out for good.
                open.removeAt(i);
                continue;
            }
            bool matched = true;
            // Either end of the curve may meet either end of the chain, as curves are drawn in
            // both directions. With a chain from (0,0) to (1,0), a curve from (1,1) to (1,0)
            // matches at its end, and E becomes (1,1).
            if (chainEqual(e, E))
                E = s;
            else if (chainEqual(e, S))
                S = s;
            else if (chainEqual(s, S))
                S = e;
            else if (chainEqual(s, E))
                E = e;
            else
                matched = false;
            if (!matched) {
                ++i;
                continue;
            }
            chain.append(open[i]);
            open.removeAt(i);
            // The search starts over because a curve passed by earlier may fit the new free end.
            i = 0;
        }
        bool accept = true;
        // A solid fill needs a closed outline of at least two curves. For other patterns an open
        // chain is accepted too, but a single curve that would be the only loop must at least
        // report an area above zero.
        if (solid) {
            accept = chain.length() >= 2 && chainEqual(S, E);
        } else if (chain.length() == 1 && open.isEmpty() && result.empty()) {
            OdDbObjectPtr object = chain.front().openObject();
            const OdDbCurve* curve = object ? OdDbCurve::cast(object.get()) : nullptr;
            double area = 0.0;
            accept = curve && curve->getArea(area) == eOk && area > 0.0;
        }
        if (accept) {
            HatchLoopRecord r;
            r.sourceIds = chain;
            result.push_back(r);
        }
    }
    return result;
}

// --- assembly ------------------------------------------------------------------------------

bool CKrWvAPIHelperImpl::isSolid() const
{
    // Relies on the type and name that ResolveHatchPattern stores, so it means nothing before that
    // call.
    return m_settings.patternType == OdDbHatch::kPreDefined &&
           QString(m_settings.name).compare(QLatin1String("SOLID"), Qt::CaseInsensitive) == 0;
}

void CKrWvAPIHelperImpl::prepareHatch(OdDbBlockTableRecord* owner, CKrDocument* document, const OdGeVector3d& normal,
                                      OdDbHatch* hatch)
{
    const OdDbDatabasePtr db = document->GetDatabase();
    // The defaults come first because they would overwrite the settings made below.
    hatch->setDatabaseDefaults(db.get());
    ApplyHatchPattern(document, hatch);
    hatch->setHatchStyle(OdInt16(m_settings.hatchStyle));
    // Must be set before loops are appended: AppendHatchLoop asks the hatch whether to record
    // source objects.
    hatch->setAssociative(m_settings.associativity != 0);
    hatch->setOriginPoint(db->getHPORIGIN());
    hatch->setNormal(normal);
    // The new id is noted so that a rollback can erase the hatch. With m_noAppend the hatch stays
    // outside the drawing and there is nothing to undo.
    if (!m_noAppend && owner)
        m_added.append(owner->appendEntity(hatch));
}

// Returns false in two ways: with no usable loop, leaving m_failure as it was, or after refusing a
// hatch for its line count, with the reason set and the drawing rolled back.
bool CKrWvAPIHelperImpl::BuildHatches(OdDbBlockTableRecord* owner, CKrDocument* document, const OdGeVector3d& normal,
                                      OdDbHatch* hatch)
{
    const OdDbDatabasePtr db = document->GetDatabase();
    // Solid by the pattern asked for, not by the new hatch's default name.
    const bool solid = isSolid();
    // A copy is handed over because NormalizeHatchLoops empties its argument while m_loops
    // receives the result.
    std::vector<HatchLoopRecord> copy = m_loops;
    m_loops = NormalizeHatchLoops(copy, solid);
    if (m_loops.empty())
        return false;
    // The drawing's own services set the limit if they can, then the host's; this number stands
    // when neither is there.
    OdUInt32 maxLines = 100000;
    if (auto* services = dynamic_cast<OdDbHostAppServices2*>(db->appServices()))
        maxLines = services->getMAXHATCHDENSITY();
    else if (CKrHostAppServices* host = hostServices())
        maxLines = host->getMAXHATCHDENSITY();
    bool ok = true;
    QString failure;
    if (m_settings.separateHatches == 0) {
        prepareHatch(owner, document, normal, hatch);
        AppendHatchLoops(document, hatch, m_loops);
        // AppendHatchLoop adds seed points for loops found around points, so a hatch made from
        // objects arrives here with none and is given the origin.
        if (hatch->associative() && hatch->numSeedPoints() == 0)
            hatch->appendSeedPoint(OdGePoint2d());
        // A solid fill has no lines to count. Otherwise zero lines are refused, and so are more
        // than the limit: with a limit of 100000, exactly 100000 lines still pass.
        if (!hatch->isSolidFill()) {
            const OdUInt32 n = hatch->numHatchLines();
            if (n == 0) {
                ok = false;
                failure = NoLineText();
            } else if (n > maxLines) {
                ok = false;
                failure = TooDenseText();
            }
        }
    } else {
        // Here each group of loops that belong together gets a new hatch of its own, and the hatch
        // passed in is used by the other branch alone. The loop stops at the first refusal.
        OdUInt32 total = 0;
        std::vector<HatchLoopRecord> buffer = m_loops;
        while (ok && !buffer.empty()) {
            HatchLoopRecord leader = buffer.front();
            buffer.erase(buffer.begin());
            // A loop from a picked point is measured by its polyline, one from objects by its
            // first source object.
            const OdGeExtents3d leaderBox = leader.entity ? [&] {
                OdGeExtents3d b;
                leader.entity->getGeomExtents(b);
                return b;
            }()
                                                          : boxOf(leader.sourceIds.isEmpty() ? OdDbObjectId()
                                                                                             : leader.sourceIds.front());
            std::vector<HatchLoopRecord> group;
            for (size_t i = 0; i < buffer.size();) {
                HatchLoopRecord& r = buffer[i];
                bool joins = false;
                // Equal seeds mean that both loops came from the same pick, so an outline and its
                // islands stay in one hatch.
                if ((leader.loopFlags & 4) && (r.loopFlags & 4)) {
                    joins = odgeIsEqualTo(leader.seedPoint, r.seedPoint);
                } else {
                    OdGeExtents3d box;
                    if (r.entity)
                        r.entity->getGeomExtents(box);
                    else if (!r.sourceIds.isEmpty())
                        box = boxOf(r.sourceIds.front());
                    const double t = OdGeContext::gTol.equalPoint();
                    // Loops from objects belong together when either box encloses the other. Boxes
                    // without valid extents are left out, as comparing their corners would mean
                    // nothing.
                    joins = (leaderBox.isValidExtents() && box.isValidExtents()) &&
                            (contains(leaderBox, box, t) || contains(box, leaderBox, t));
                }
                if (joins) {
                    group.push_back(r);
                    // The index stays put, since the next record has moved into this place.
                    buffer.erase(buffer.begin() + long(i));
                } else {
                    ++i;
                }
            }
            group.push_back(leader);
            OdDbHatchPtr made = OdRxObjectImpl<OdDbHatch>::createObject();
            prepareHatch(owner, document, normal, made.get());
            AppendHatchLoops(document, made.get(), group);
            if (made->associative() && made->numSeedPoints() == 0)
                made->appendSeedPoint(OdGePoint2d());
            if (!made->isSolidFill()) {
                const OdUInt32 n = made->numHatchLines();
                // The sum stops at the largest value instead of wrapping round: 4294967290 plus 10
                // would come out as 4 and slip under the limit.
                total = n > 0xFFFFFFFFu - total ? 0xFFFFFFFFu : total + n;
                if (n == 0) {
                    ok = false;
                    failure = NoLineText();
                } else if (total > maxLines) {
                    ok = false;
                    failure = TooDenseText();
                }
            }
        }
    }
    m_loops.clear();
    if (ok)
        return true;
    // Set here so that makeHatch does not report the refusal as a missing boundary.
    m_failure = HatchFailure::Refused;
    writeMessage(failure);
    // Nothing of this call stays: not its hatches, and no boundary object
    // is erased for them.
    rollBack();
    return false;
}

// Sorts loops by the nesting of their boxes and gives them their type: 1 for the outside, 16 for
// the outermost of the enclosed ones, 0 for those deeper in. With A around B around C, the first
// pass appends A with 1 and sets B and C aside; the second appends C with 0 and then B with 16.
// The list is a copy because it is used up.
void CKrWvAPIHelperImpl::AppendHatchLoops(CKrDocument* document, OdDbHatch* hatch, std::vector<HatchLoopRecord> list)
{
    const double t = OdGeContext::gTol.equalPoint();
    // The polyline is preferred, then the edges, then the first source object. Edges are flat, so
    // their box is given height 0.
    const auto nestingBox = [](const HatchLoopRecord& r) {
        OdGeExtents3d box;
        if (r.entity) {
            r.entity->getGeomExtents(box);
        } else if (!r.edges.isEmpty()) {
            const OdGeExtents3d e = GetEdgesExtents(r.edges);
            if (e.isValidExtents())
                box.set(OdGePoint3d(e.minPoint().x, e.minPoint().y, 0.0), OdGePoint3d(e.maxPoint().x, e.maxPoint().y, 0.0));
        } else if (!r.sourceIds.isEmpty()) {
            box = boxOf(r.sourceIds.front());
        }
        return box;
    };
    std::vector<HatchLoopRecord> inner;
    while (!list.empty()) {
        HatchLoopRecord x = list.front();
        list.erase(list.begin());
        const OdGeExtents3d xb = nestingBox(x);
        bool contained = false;
        for (size_t i = 0; i < list.size();) {
            const OdGeExtents3d b = nestingBox(list[i]);
            // Asked before the opposite test, so of two equal boxes the one taken first counts as
            // enclosed and the other remains outside.
            if (contains(b, xb, t)) {
                inner.push_back(x);
                contained = true;
                break;
            }
            if (contains(xb, b, t)) {
                inner.push_back(list[i]);
                list.erase(list.begin() + long(i));
                continue;
            }
            ++i;
        }
        // No remaining box encloses this one, so it is an outside loop.
        if (!contained)
            AppendHatchLoop(document, hatch, x, 1);
    }
    // The same comparison among the loops set aside. Those enclosed by another are appended at
    // once with 0; one that nothing left encloses gets 16.
    while (!inner.empty()) {
        HatchLoopRecord y = inner.front();
        inner.erase(inner.begin());
        const OdGeExtents3d yb = nestingBox(y);
        bool contained = false;
        for (size_t i = 0; i < inner.size();) {
            const OdGeExtents3d b = nestingBox(inner[i]);
            if (contains(b, yb, t)) {
                AppendHatchLoop(document, hatch, y, 0);
                contained = true;
                break;
            }
            if (contains(yb, b, t)) {
                AppendHatchLoop(document, hatch, inner[i], 0);
                inner.erase(inner.begin() + long(i));
                continue;
            }
            ++i;
        }
        if (!contained)
            AppendHatchLoop(document, hatch, y, 16);
    }
}

namespace {
// What an associative hatch's text-box loop follows: the first object that
// is no hatch under the pick box (PICKBOX pixels in drawing units) at the
// middle of the text's box, as the document's active view shows it (none
// when nothing but hatches is there). Without a view or a selection set of
// the document nothing can be picked: the loop keeps the text (false).
bool krObjectUnderTextBox(CKrDocument* document, const OdDbObject* text, OdArray<OdDbObjectId>& associated)
{
    OdGsView* view = document ? document->GetActiveView() : nullptr;
    const auto* entity = dynamic_cast<const OdDbEntity*>(text);
    OdGeExtents3d box;
    // A text without usable extents has no middle to pick at, so the caller keeps the association
    // it has.
    if (!view || !entity || entity->getGeomExtents(box) != eOk || !box.isValidExtents())
        return false;
    // The new selection set belongs to this function and is deleted on each way out.
    std::unique_ptr<CKrSelectionSet> picked(document->NewSelectionSet());
    if (!picked)
        return false;
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    const double pickbox = host ? double(host->getPICKBOX()) : 3.0;
    // A vector is transformed, not a point, so the view's position drops out and only its scale
    // counts: 3 pixels at half a unit each give 1.5.
    const double size = (view->deviceToWorldMatrix() * OdGeVector3d(pickbox, 0.0, 0.0)).length();
    const OdGePoint3d centre((box.minPoint().x + box.maxPoint().x) * 0.5, (box.minPoint().y + box.maxPoint().y) * 0.5,
                             (box.minPoint().z + box.maxPoint().z) * 0.5);
    associated.clear();
    // The list has just been emptied, so a true result here means that the loop follows no object.
    if (!std::isfinite(size))
        return true;
    picked->SelectByPoint(centre, size, view);
    // The ids are copied out before the selection set is cleared, and the objects are opened
    // afterwards.
    std::vector<OdDbObjectId> ids;
    for (int i = 0; i < picked->GetCount(); ++i)
        ids.push_back(picked->GetAt(i));
    picked->Clear();
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPtr object;
        if (id.openObject(object, OdDb::kForRead) == eOk && object && !OdDbHatch::cast(object.get())) {
            associated.append(id);
            break;
        }
    }
    return true;
}
} // namespace

// Appends one loop in the way its flags ask for and returns 0, or an error code. OdError is caught
// here, so one loop that the hatch rejects does not stop the others; AppendHatchLoops does not
// look at the result. The record is changed in one branch, so it should not be used again for its
// flags.
int CKrWvAPIHelperImpl::AppendHatchLoop(CKrDocument* document, OdDbHatch* hatch, HatchLoopRecord& r,
                                        OdInt32 extraBits)
{
    try {
        // Loops from objects go in by their edges when there are any, otherwise by the objects
        // themselves.
        if ((r.loopFlags & 4) == 0) {
            const OdInt32 type = extraBits | r.loopFlags;
            if (!r.edges.isEmpty())
                hatch->appendLoop(type, r.edges);
            else
                hatch->appendLoop(type, r.sourceIds);
            if (!r.sourceIds.isEmpty() && m_consumption.contains(r.sourceIds.front())) {
                // Replaced: the object goes once the hatch is kept (never
                // for a hatch left outside the drawing).
                hatch->setAssociative(false);
                // Taken off the list at first use, so an object that gave several loops is queued
                // for erasing once.
                m_consumption.remove(r.sourceIds.front());
                if (!m_noAppend)
                    m_toErase.append(r.sourceIds.front());
                // A replaced object must not stay linked to the loop. The hatch is no longer
                // associative at this point, so the test below does not link it again.
                hatch->setAssocObjIdsAt(hatch->numLoops() - 1, {});
            }
            if (hatch->associative())
                hatch->setAssocObjIdsAt(hatch->numLoops() - 1, r.sourceIds);
        } else if (r.loopFlags & 2) {
            // The vertices and bulges are read back from the polyline that StoreBoundaryLoops
            // made. Its 2D points are in its own plane, not in world coordinates.
            const OdDbPolyline* pl = r.entity ? OdDbPolyline::cast(r.entity.get()) : nullptr;
            OdArray<OdGePoint2d> vertices;
            OdArray<double> bulges;
            if (pl)
                for (unsigned k = 0; k < pl->numVerts(); ++k) {
                    OdGePoint2d p;
                    pl->getPointAt(k, p);
                    vertices.append(p);
                    bulges.append(pl->getBulgeAt(k));
                }
            bool anyText = false;
            for (const OdDbObjectId& id : r.sourceIds) {
                OdDbObjectPtr object = id.openObject();
                // Text, multiline text and feature control frames count as text; the last are
                // recognised by class name.
                if (!object || !(OdDbText::cast(object.get()) || OdDbMText::cast(object.get()) ||
                                 object->isA()->name() == QLatin1String("OdDbFcf")))
                    continue;
                anyText = true;
                OdArray<OdDbObjectId> one;
                one.append(id);
                // Each text object gets a text-box loop of its own, and the polyline's vertices
                // are then not used.
                hatch->appendLoop(extraBits | 8, one);
                // An associative hatch follows the object under the pick box
                // at the text's middle (normally the text itself).
                OdArray<OdDbObjectId> associated;
                if (hatch->associative() && krObjectUnderTextBox(document, object.get(), associated))
                    hatch->setAssocObjIdsAt(hatch->numLoops() - 1, associated);
            }
            if (!anyText) {
                OdInt32 type = extraBits | 6;
                // Of the flags only the text-box bit is kept: 14 becomes 8 and the loop is
                // appended as 14, while 6 becomes 0 and it stays 6. With the outside bit added
                // these are 15 and 7.
                r.loopFlags &= 8;
                if (r.loopFlags & 8)
                    type = extraBits | 14;
                hatch->appendLoop(type, vertices, bulges);
                hatch->appendSeedPoint(r.seedPoint);
                if (hatch->associative())
                    hatch->setAssocObjIdsAt(hatch->numLoops() - 1, r.sourceIds);
            }
        } else {
            // A contour that is no polyline is described completely by its edges.
            hatch->appendLoop(extraBits | 4, r.edges);
            hatch->appendSeedPoint(r.seedPoint);
            if (hatch->associative())
                hatch->setAssocObjIdsAt(hatch->numLoops() - 1, r.sourceIds);
        }
        // Loops from picked points carry a polyline, whose height lifts the hatch into their
        // plane. With several such loops the last one sets it.
        if (const OdDbPolyline* pl = r.entity ? OdDbPolyline::cast(r.entity.get()) : nullptr)
            hatch->setElevation(pl->elevation());
        return 0;
    } catch (const OdError& e) {
        // An error that carries code 0 is reported as 1, so a failure can't be taken for success.
        return e.code() != 0 ? int(e.code()) : 1;
    }
}

// Joins the boxes of the edges in their own 2D coordinates, at height 0. Without edges the box has
// no points and is not valid.
OdGeExtents3d CKrWvAPIHelperImpl::GetEdgesExtents(const OdDbHatch::EdgeArray& edges)
{
    OdGeExtents3d box;
    for (const OdDbHatch::Edge& e : edges) {
        OdGeExtents3d edgeBox;
        switch (e.type) {
        case OdDbHatch::Edge::kLine:
            edgeBox.addPoint(OdGePoint3d(e.start.x, e.start.y, 0.0));
            edgeBox.addPoint(OdGePoint3d(e.end.x, e.end.y, 0.0));
            break;
        case OdDbHatch::Edge::kCircularArc: {
            // Angles are stored in degrees, and those of a clockwise arc are mirrored. Negating
            // and swapping them gives the same arc counterclockwise: 30 to 90 becomes -90 to -30,
            // still 60 degrees long.
            const double sa = (e.counterClockwise ? e.startAngle : -e.endAngle) * kTwoPi / 360.0;
            const double ea = (e.counterClockwise ? e.endAngle : -e.startAngle) * kTwoPi / 360.0;
            // For arcs the start field holds the centre.
            const OdGeCircArc3d arc(OdGePoint3d(e.start.x, e.start.y, 0.0), OdGeVector3d(0, 0, 1),
                                    OdGeVector3d(1, 0, 0), std::fabs(e.radius), sa, ea);
            KrCurvesHelper::GetGeObjectExtents(arc, edgeBox, true);
            break;
        }
        case OdDbHatch::Edge::kEllipticalArc: {
            // For an ellipse the end field is the major axis as a vector from the centre, and
            // radius is the ratio of the axes. An end of (4,0) with ratio 0.5 gives radii 4 and 2.
            const OdGeVector3d major(e.end.x, e.end.y, 0.0);
            const OdGeVector3d minor = OdGeVector3d(0, 0, 1).crossProduct(major);
            const double sa = (e.counterClockwise ? e.startAngle : -e.endAngle) * kTwoPi / 360.0;
            const double ea = (e.counterClockwise ? e.endAngle : -e.startAngle) * kTwoPi / 360.0;
            const OdGeEllipArc3d arc(OdGePoint3d(e.start.x, e.start.y, 0.0), major, minor, major.length(),
                                     major.length() * std::fabs(e.radius), sa, ea);
            KrCurvesHelper::GetGeObjectExtents(arc, edgeBox, true);
            break;
        }
        case OdDbHatch::Edge::kSpline:
            // The box of the control points is used instead of that of the curve. It can be larger
            // than the spline itself, which is good enough for sorting loops by nesting.
            for (const OdGePoint2d& p : e.controlPoints)
                edgeBox.addPoint(OdGePoint3d(p.x, p.y, 0.0));
            break;
        }
        box.addExt(edgeBox);
    }
    return box;
}
