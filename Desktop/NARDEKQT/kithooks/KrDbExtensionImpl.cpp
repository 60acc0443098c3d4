// The entity library's hook: block names, fonts, hatch metrics,
// multi-polygons and the storage classes and ranges of system variables.
#include "KrDatabaseVariables.h"
#include "KrExtensionsImpl.h"
#include "KrHostVariableTable.h"
#include "KrModificationFilter.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrSetVarValidator.h"
#include "KrUtils.h"
#include "OdDbDrawables.h"
#include "OdDbPolylines.h"
#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

// ---------------------------------------------------------------------------
// Blocks and fonts

bool CKrDbExtensionImpl::BlockReferencesName(const OdDbObjectId& blockId, const OdString& name)
{
    QSet<OdDbStub*> visited;
    return referencesName(blockId, name, visited);
}

// The walk is depth first, and one visited set is shared by the whole recursion. If A references B
// and C and both reference D, D is walked only under B. Skipping it under C loses nothing, because
// a true answer from D would already have ended the whole search.
bool CKrDbExtensionImpl::referencesName(const OdDbObjectId& blockId, const OdString& name, QSet<OdDbStub*>& visited)
{
    if (blockId.isNull())
        return false;
    OdDbObjectPtr object;
    if (blockId.openObject(object) != eOk || !object)
        return false;
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecordPtr::checked(object.get());
    if (CKrString(block->getName()).compare(CKrString(name), Qt::CaseInsensitive) == 0)
        return true;
    // A block met again (a cycle of references in a damaged drawing, or a
    // block reached along two paths) has been answered already.
    visited.insert(static_cast<OdDbStub*>(blockId));
    for (const OdDbObjectId& entityId : block->entityIds()) {
        OdDbObjectPtr entity;
        // An entity that can't be opened is passed over, so one unreadable reference does not stop
        // the search through the rest of the block.
        if (entityId.openObject(entity) != eOk)
            continue;
        const auto* reference = OdDbBlockReference::cast(entity.get());
        if (!reference)
            continue;
        const OdDbObjectId target = reference->blockTableRecord();
        if (target == blockId)
            return true;
        if (target.isNull() || visited.contains(static_cast<OdDbStub*>(target)))
            continue;
        if (referencesName(target, name, visited))
            return true;
    }
    return false;
}

OdString CKrDbExtensionImpl::GetFontsFolder()
{
    // The path is joined with ".." and then resolved as text: "/opt/app/bin" gives
    // "/opt/app/Fonts". Cleaning also turns native separators into "/", and the folder need not
    // exist.
    return OdString(QDir::cleanPath(CKrUtils::applicationDirPath() + QDir::separator() + QStringLiteral("../Fonts/")));
}

bool CKrDbExtensionImpl::NormalizeShxFontCodes(OdString& text)
{
    // A code starts at a backslash that follows an even number of
    // backslashes (none included); "\\\\" is an escaped, literal backslash.
    static const QRegularExpression code(QStringLiteral("(?<!\\\\)((?:\\\\\\\\)*\\\\)f([A-Za-z0-9 _]*\\.[sS][hH][xX])"));
    // The first group puts the matched backslashes back, so only the letter after them changes.
    // "\ftxt.shx" becomes "\Ftxt.shx", while "\\ftxt.shx" has an even run of backslashes, fails to
    // match and stays. A code already written with "F" does not match either, so a second call
    // changes nothing.
    QString result = text;
    result.replace(code, QStringLiteral("\\1F\\2"));
    if (result == text)
        return false;
    text = OdString(result);
    return true;
}

void CKrDbExtensionImpl::AddModificationFilter(CKrModificationFilter* filter)
{
    // Null stops here and never reaches the manager.
    if (filter)
        CKrModificationFilterManager::GetManager()->AddFilter(filter);
}

void CKrDbExtensionImpl::RemoveModificationFilter(CKrModificationFilter* filter)
{
    if (filter)
        CKrModificationFilterManager::GetManager()->RemoveFilter(filter);
}

bool CKrDbExtensionImpl::IsMechanicalFeatureEnabled()
{
    const CKrResources* resources = GetKrResources();
    return resources && resources->featureMechanical();
}

// ---------------------------------------------------------------------------
// Hatches

namespace {
// Distance between neighbouring parallel lines of one pattern line family. Turning the offset back
// by the line's angle lays the lines along X, so the Y part is the gap across them and the X part
// is only a shift along the line. An offset of (0, 1) at 45 degrees gives about 0.707.
double perpendicularSpacing(const OdHatchPatternLine& line)
{
    OdGeVector2d offset(line.offset.x, line.offset.y);
    offset.rotateBy(-line.angle);
    return std::fabs(offset.y);
}

// The plot bit of the solid-hatch draw flags, per thread: a plot drawn on
// one thread does not change what a screen draw on another one sees.
thread_local OdUInt32 t_solidHatchPlotBit = 0;
} // namespace

int CKrDbExtensionImpl::ClassifyHatchPattern(const OdHatchPattern* pattern, double size)
{
    if (!pattern || pattern->isEmpty())
        return 0;
    // The two findings are independent and may come from different lines of the pattern. Negative
    // dash entries are gaps, and both tests are strict, so a gap or spacing equal to the size does
    // not count. With size 0.5, dashes {1, -0.25} and spacing 2 the answer is 2; with a gap of
    // -0.75 it is 3.
    bool gap = false, spacing = false;
    for (const OdHatchPatternLine& line : *pattern) {
        if (!gap)
            for (double dash : line.dashes)
                if (dash < 0.0 && std::fabs(dash) > size) {
                    gap = true;
                    break;
                }
        if (perpendicularSpacing(line) > size)
            spacing = true;
        if (gap && spacing)
            break;
    }
    return (gap ? 1 : 0) | (spacing ? 2 : 0);
}

bool CKrDbExtensionImpl::DrawSolidHatch(const OdDbHatch* hatch, const OdGiContextForDbDatabase* context,
                                        OdGiGeometry& geometry)
{
    struct PlotBit
    {
        // Keeps the value from before this call rather than assuming zero, so a draw nested in a
        // plotted one hands the bit back still set. The destructor does the restoring, which also
        // covers an exception thrown by the base class draw.
        OdUInt32 kept = t_solidHatchPlotBit;
        ~PlotBit() { t_solidHatchPlotBit = kept; }
    } restore;
    // There is no else branch: a nested draw whose context is null or not plotting leaves the bit
    // of the surrounding plot in force.
    if (context && context->isPlotGeneration())
        t_solidHatchPlotBit = 1;
    return CKrDbExtension::DrawSolidHatch(hatch, context, geometry);
}

OdUInt32 CKrDbExtensionImpl::GetSolidHatchDrawFlags()
{
    // Bit 0 of the shared flags is masked out and replaced by the calling thread's own bit. Stored
    // flags of 5 read as 4 on a thread that is not plotting and as 5 on one that is.
    return (m_solidHatchFlags.load() & ~1u) | t_solidHatchPlotBit;
}

void CKrDbExtensionImpl::GetHatchPatternMetrics(const OdDbHatch* hatch, double* spacing, double* longestDash,
                                                bool* solidReplacement)
{
    // All three outputs are required; if one pointer is null, none of them is written.
    if (!hatch || !spacing || !longestDash || !solidReplacement)
        return;
    *spacing = -1.0;
    *solidReplacement = true;
    // A solid hatch has no pattern to measure and needs no replacement, so it answers zeros and
    // false at once.
    if (hatch->isSolidFill()) {
        *spacing = 0.0;
        *longestDash = 0.0;
        *solidReplacement = false;
        return;
    }
    {
        // Whether a solid fill could take over is tried out on a clone, so the caller's hatch
        // keeps its pattern. A pattern change that throws OdError means no. The block scope
        // releases the clone before the pattern is measured.
        const OdDbHatchPtr clone = hatch->clone();
        try {
            clone->setPattern(OdDbHatch::kPreDefined, OdString("SOLID"));
        } catch (const OdError&) {
            *solidReplacement = false;
        }
        // Even when the pattern change succeeds, a single loop that is not closed rules out the
        // solid replacement.
        if (*solidReplacement)
            for (int i = 0; i < clone->numLoops(); ++i)
                if (clone->loopTypeAt(i) & OdDbHatch::kNotClosed) {
                    *solidReplacement = false;
                    break;
                }
    }
    std::vector<double> values;
    for (const OdHatchPatternLine& line : hatch->getRawPattern()) {
        // Stays -1 when the line has no gaps, so the maximum taken below then falls back to the
        // line spacing. Otherwise the line counts with its longest gap or its spacing, whichever
        // is larger.
        double v = -1.0;
        // A line without dashes is continuous, which counts as an endless dash. The longest dash
        // is only ever raised here and below, starting from the value the caller stored, so the
        // caller must set it before the call.
        if (line.dashes.isEmpty())
            *longestDash = std::numeric_limits<double>::max();
        for (double d : line.dashes) {
            if (d >= 0.0)
                *longestDash = std::max(*longestDash, d);
            else
                v = std::max(v, std::fabs(d));
        }
        values.push_back(std::max(v, perpendicularSpacing(line)));
    }
    // The result is the mean of the combined density of all lines and the smallest single value.
    // Values 2 and 6 give a sum of 2/3, hence 1.5, and with the minimum 2 the spacing is 1.75. A
    // single line of 3 gives 3. One value of zero makes the sum infinite and the spacing 0.
    // Without any lines the spacing stays -1.
    if (!values.empty()) {
        double sum = 0.0;
        for (double v : values)
            sum += 1.0 / v;
        *spacing = (1.0 / sum + *std::min_element(values.begin(), values.end())) * 0.5;
    }
    // A predefined pattern whose lines have no spacing at all draws
    // nothing a solid fill could stand for.
    if (hatch->patternType() == OdDbHatch::kPreDefined && *spacing == 0.0)
        *solidReplacement = false;
}

// ---------------------------------------------------------------------------
// Multi-polygons

namespace {
// Builds a temporary polyline outside any drawing, so that the polyline class sorts the loop into
// lines and arcs for the perimeter and distance code. Its normal stays the default Z axis, so the
// X and Y of its segments are the loop's own plane coordinates.
OdDbPolylinePtr loopToPolyline(const OdDbMPolygon& polygon, int index, double elevation)
{
    OdArray<OdGePoint2d> vertices;
    OdArray<double> bulges;
    polygon.getMPolygonLoopAt(index, vertices, bulges);
    OdDbPolylinePtr polyline = OdRxObjectImpl<OdDbPolyline>::createObject();
    // A vertex beyond the end of the bulge list gets bulge 0, which is a straight segment.
    for (unsigned i = 0; i < vertices.length(); ++i)
        polyline->addVertexAt(i, vertices[i], i < bulges.length() ? bulges[i] : 0.0, -1.0, -1.0);
    // Closing adds the segment from the last vertex back to the first. Without it a square of side
    // 10 would measure 30 instead of 40.
    polyline->setClosed(true);
    polyline->setElevation(elevation);
    return polyline;
}

// The point in the coordinates of the multi-polygon's plane, shifted by
// minus its offset.
OdGePoint2d toPolygonPlane(const OdDbMPolygon& polygon, const OdGePoint3d& point)
{
    // Used as they are when the polygon has no hatch to take a plane from.
    double x = point.x, y = point.y;
    if (const OdDbHatch* hatch = polygon.hatch()) {
        const OdGeVector3d n = odgeNormalized(hatch->normal());
        const OdGeVector3d xAxis = odgeArbitraryXAxis(n);
        const OdGeVector3d yAxis = odgeCross(n, xAxis);
        // The plane's origin lies at the elevation along the normal, and the part of the vector
        // along the normal is dropped, so height above the plane does not count. With normal (0,
        // 0, 1), elevation 5 and pattern offset (2, 1), the point (7, 3, 5) becomes (5, 2).
        const OdGeVector3d v = point - (OdGePoint3d() + hatch->elevation() * n);
        x = v.x * xAxis.x + v.y * xAxis.y + v.z * xAxis.z;
        y = v.x * yAxis.x + v.y * yAxis.y + v.z * yAxis.z;
        x -= polygon.patternOffset().x;
        y -= polygon.patternOffset().y;
    }
    return OdGePoint2d(x, y);
}

double distanceToSegment(const OdGePoint2d& p, const OdGePoint2d& a, const OdGePoint2d& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // Position of the perpendicular foot along the segment, 0 at a and 1 at b. A segment of zero
    // length takes 0, which avoids the division and measures to a.
    double t = length2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    // Clamping makes points beyond an end measure to that end. For the segment (0,0) to (10,0),
    // the point (13, 4) gives 1.3, clamped to 1, and the distance 5.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double distanceToArc(const OdGePoint2d& p, const OdGeCircArc3d& arc)
{
    const OdGePoint3d c = arc.center();
    const double angle = std::atan2(p.y - c.y, p.x - c.x);
    // Angle from the arc's start to the point, wrapped into one full turn from zero, so that it
    // compares directly with the sweep even when the arc crosses the zero direction.
    double a = std::fmod(angle - arc.startAng(), 6.283185307179586);
    if (a < 0.0)
        a += 6.283185307179586;
    if (a <= arc.endAng() - arc.startAng())
        return std::fabs(std::hypot(p.x - c.x, p.y - c.y) - arc.radius());
    // Outside the sweep the nearest point of the arc is one of its ends. For a quarter arc of
    // radius 2 from 0 to 90 degrees about the origin, the point (0, -5) is about 5.39 from (2, 0)
    // and 7 from (0, 2), so 5.39 is returned.
    const OdGePoint3d s = arc.evalPoint(arc.startAng()), e = arc.evalPoint(arc.endAng());
    return std::min(std::hypot(p.x - s.x, p.y - s.y), std::hypot(p.x - e.x, p.y - e.y));
}
} // namespace

double CKrDbExtensionImpl::GetMPolygonPerimeter(const OdDbMPolygon* polygon)
{
    if (!polygon)
        return 0.0;
    // Every loop adds its length, whether it bounds the area or a hole in it.
    double sum = 0.0;
    for (int i = 0; i < polygon->numMPolygonLoops(); ++i) {
        const OdDbPolylinePtr polyline = loopToPolyline(*polygon, i, 0.0);
        for (unsigned j = 0; j < polyline->numVerts(); ++j) {
            switch (polyline->segType(j)) {
            case OdDbPolyline::kLine: {
                OdGeLineSeg3d line;
                polyline->getLineSegAt(j, line);
                sum += line.length();
                break;
            }
            case OdDbPolyline::kArc: {
                OdGeCircArc3d arc;
                polyline->getArcSegAt(j, arc);
                // Arc length is radius times sweep in radians: radius 2 over a quarter turn adds
                // about 3.14.
                sum += arc.radius() * (arc.endAng() - arc.startAng());
                break;
            }
            // Segments that are neither line nor arc add no length.
            default: break;
            }
        }
    }
    return sum;
}

int CKrDbExtensionImpl::GetMPolygonClosestLoop(const OdDbMPolygon* polygon, const OdGePoint3d& point)
{
    if (!polygon)
        return -1;
    // The point is moved into the polygon's plane once, because the loops are measured in those
    // coordinates.
    const OdGePoint2d p = toPolygonPlane(*polygon, point);
    double best = std::numeric_limits<double>::max();
    int answer = -1;
    for (int i = 0; i < polygon->numMPolygonLoops(); ++i) {
        const OdDbPolylinePtr polyline = loopToPolyline(*polygon, i, 0.0);
        double distance = std::numeric_limits<double>::infinity();
        bool any = false;
        for (unsigned j = 0; j < polyline->numVerts(); ++j) {
            switch (polyline->segType(j)) {
            case OdDbPolyline::kLine: {
                OdGeLineSeg3d line;
                polyline->getLineSegAt(j, line);
                const OdGePoint3d a = line.startPoint(), b = line.endPoint();
                distance = std::min(distance, distanceToSegment(p, {a.x, a.y}, {b.x, b.y}));
                any = true;
                break;
            }
            case OdDbPolyline::kArc: {
                OdGeCircArc3d arc;
                polyline->getArcSegAt(j, arc);
                distance = std::min(distance, distanceToArc(p, arc));
                any = true;
                break;
            }
            default: break;
            }
        }
        // Distance is to the loop's outline, so a point inside a loop is not at distance 0. The
        // strict comparison lets the lower index win a tie: distances 4, 1.5 and 1.5 answer 1. A
        // loop without lines or arcs can't win, and if there is no other, -1 remains.
        if (any && distance < best) {
            best = distance;
            answer = i;
        }
    }
    return answer;
}

// ---------------------------------------------------------------------------
// System variables

namespace {
// The variables that the drawing kit's own header defines and answers
// itself (of the application's variable table only MENUNAME, read-only).
const char* const kKitHeaderVariables[] = {
    "ANGBASE", "ANGDIR", "INSBASE", "EXTMIN", "EXTMAX", "LIMMIN", "LIMMAX", "ORTHOMODE", "REGENMODE", "FILLMODE",
    "QTEXTMODE", "MIRRTEXT", "LTSCALE", "ATTMODE", "TEXTSIZE", "TRACEWID", "TEXTSTYLE", "CLAYER", "CELTYPE",
    "CECOLOR", "CELTSCALE", "CHAMFERA", "CHAMFERB", "CHAMFERC", "CHAMFERD", "DISPSILH", "DIMSTYLE", "DIMASO",
    "DIMSHO", "LUNITS", "LUPREC", "SKETCHINC", "FILLETRAD", "AUNITS", "AUPREC", "MENUNAME", "ELEVATION",
    "PELEVATION", "THICKNESS", "LIMCHECK", "SKPOLY", "TDUCREATE", "TDUUPDATE", "TDINDWG", "TDUSRTIMER", "USRTIMER",
    "PDMODE", "PDSIZE", "PLINEWID", "SPLFRAME", "SPLINETYPE", "SPLINESEGS", "SURFTAB1", "SURFTAB2", "SURFTYPE",
    "SURFU", "SURFV", "USERI1", "USERI2", "USERI3", "USERI4", "USERI5", "USERR1", "USERR2", "USERR3", "USERR4",
    "PDFUNDERLAYSHADEDMODE", "USERR5", "WORLDVIEW", "SHADEDGE", "SHADEDIF", "TILEMODE", "MAXACTVP", "PINSBASE",
    "PLIMCHECK", "PEXTMIN", "PEXTMAX", "PLIMMIN", "PLIMMAX", "UCSNAME", "PUCSNAME", "UNITMODE", "VISRETAIN",
    "PLINEGEN", "PSLTSCALE", "TREEDEPTH", "CMLSTYLE", "CMLJUST", "CMLSCALE", "PROXYGRAPHICS", "MEASUREMENT",
    "CELWEIGHT", "ENDCAPS", "JOINSTYLE", "LWDISPLAY", "INSUNITS", "TSTACKALIGN", "TSTACKSIZE", "HYPERLINKBASE",
    "STYLESHEET", "XEDIT", "CEPSNTYPE", "CEPSNID", "PSTYLEMODE", "FINGERPRINTGUID", "VERSIONGUID", "EXTNAMES",
    "PSVPSCALE", "OLESTARTUP", "PELLIPSE", "ISOLINES", "TEXTQLTY", "FACETRES", "UCSORG", "UCSXDIR", "UCSYDIR",
    "PUCSBASE", "PUCSORG", "PUCSXDIR", "PUCSYDIR", "PUCSORTHOVIEW", "PUCSORGTOP", "PUCSORGBOTTOM", "PUCSORGLEFT",
    "PUCSORGRIGHT", "PUCSORGFRONT", "PUCSORGBACK", "UCSBASE", "UCSORTHOVIEW", "UCSORGTOP", "UCSORGBOTTOM",
    "UCSORGLEFT", "UCSORGRIGHT", "UCSORGFRONT", "UCSORGBACK", "DWGCODEPAGE", "CTABLESTYLE", "CMLEADERSTYLE",
    "CANNOSCALE", "ANNOALLVISIBLE", "ANNOTATIVEDWG", "MSLTSCALE", "LAYEREVAL", "LAYERNOTIFY", "LIGHTINGUNITS",
    "LIGHTSINBLOCKS", "DBCSTATE", "INTERSECTIONCOLOR", "INTERSECTIONDISPLAY", "HALOGAP", "OBSCUREDCOLOR",
    "OBSCUREDLTYPE", "INDEXCTL", "PROJECTNAME", "SORTENTS", "DIMASSOC", "HIDETEXT", "DRAWORDERCTL", "HPINHERIT",
    "HPORIGIN", "FIELDEVAL", "MSOLESCALE", "UPDATETHUMBNAIL", "SOLIDHIST", "SHOWHIST", "PSOLWIDTH", "LOFTPARAM",
    "LOFTNORMALS", "LOFTANG1", "LOFTANG2", "LOFTMAG1", "LOFTMAG2", "LATITUDE", "LONGITUDE", "NORTHDIRECTION",
    "TIMEZONE", "LIGHTGLYPHDISPLAY", "TILEMODELIGHTSYNCH", "INTERFERECOLOR", "INTERFEREOBJVS", "INTERFEREVPVS",
    "DRAGVS", "CSHADOW", "SHADOWPLANELOCATION", "CAMERADISPLAY", "LENSLENGTH", "CAMERAHEIGHT", "STEPSPERSEC",
    "STEPSIZE", "3DDWFPREC", "PSOLHEIGHT", "CMATERIAL", "DWFFRAME", "DGNFRAME", "REALWORLDSCALE", "DXEVAL",
    "GEOLATLONGFORMAT", "GEOMARKERVISIBILITY", "PREVIEWTYPE", "EXPORTMODELSPACE", "EXPORTPAPERSPACE",
    "EXPORTPAGESETUP", "FRAME", "PDFFRAME", "XCLIPFRAME", "MESHTYPE", "SKYSTATUS", "HPLAYER", "MIRRHATCH",
    "HPTRANSPARENCY", "HPCOLOR", "HPBACKGROUNDCOLOR", "REQUIREDVERSIONS", "CETRANSPARENCY", "CVIEWDETAILSTYLE",
    "CVIEWSECTIONSTYLE", "WIPEOUTFRAME", "POINTCLOUDCLIPFRAME", "MLEADERSCALE", "DYNCONSTRAINTDISPLAY",
    "VIEWUPDATEAUTO", "VSACURVATUREHIGH", "VSACURVATURELOW", "VSACURVATURETYPE", "VSADRAFTANGLEHIGH",
    "VSADRAFTANGLELOW", "VSAZEBRACOLOR1", "VSAZEBRACOLOR2", "VSAZEBRADIRECTION", "VSAZEBRASIZE", "VSAZEBRATYPE",
    "GEOMARKPOSITIONSIZE", "POINTCLOUDPOINTSIZE", "DIMLAYER", "SECTIONOFFSETINC", "SECTIONTHICKNESSINC",
    "XREFOVERRIDE", "CENTERCROSSGAP", "CENTERCROSSSIZE", "CENTEREXE", "CENTERLAYER", "CENTERLTSCALE",
    "CENTERLTYPE", "CENTERLTYPEFILE", "CENTERMARKEXE", "TRACECURRENT", "TRACEMODE", "TRACEDISPLAYMODE",
};

// Name to storage class, built once from the variable tables: the
// drawing's writable plain variables (2), the application's writable
// public variables (1), the kit header's variables and the kit host
// services' variables (0).
const QHash<QString, int>& storageClasses()
{
    // Initialising a local static is thread-safe, and the table is never changed afterwards, so
    // worker threads can look names up without a lock.
    static const QHash<QString, int> table = [] {
        QHash<QString, int> t;
        const auto add = [&t](const QString& name, int cls) {
            // The first list that names a variable decides.
            if (!t.contains(name))
                t.insert(name, cls);
        };
// Expanded once per row of the drawing's variable table. The order of the lists sets the priority,
// since the first entry for a name stays. A read-only variable is left out here but can still get
// a class from a later list.
#define KR_STORAGE_DRAWING(NAME, ID, TYPE, READONLY, GET, SET, CHECKER, IMPERIAL, METRIC)                   \
    if (!(READONLY))                                                                                         \
        add(QStringLiteral(#NAME), 2);
        KR_DATABASE_PLAIN_VARIABLES(KR_STORAGE_DRAWING)
#undef KR_STORAGE_DRAWING
        constexpr unsigned kNotWritable = kHvNoAccessor | kHvReadOnly;
// The access column of the table holds the word PUBLIC or HIDDEN; pasting it onto this prefix
// turns it into a constant condition.
#define KR_STORAGE_ACCESS_PUBLIC true
#define KR_STORAGE_ACCESS_HIDDEN false
// A row must be public and have neither of the two blocking flags. MENUNAME is read-only, so it is
// passed over here and gets class 0 from the kit header's list below.
#define KR_STORAGE_HOST(id, NAME, type, def, check, args, flags, access)                                   \
    if (KR_STORAGE_ACCESS_##access && ((flags) & kNotWritable) == 0)                                         \
        add(QStringLiteral(#NAME), 1);
        KR_HOST_VARIABLES_PROGRAM(KR_STORAGE_HOST)
#undef KR_STORAGE_HOST
        for (const char* name : kKitHeaderVariables)
            add(QString::fromLatin1(name), 0);
// This list is taken whole, without a test of flags or access; names already entered keep their
// class.
#define KR_STORAGE_KIT_HOST(id, NAME, type, def, check, args, flags, access) add(QStringLiteral(#NAME), 0);
        KR_HOST_VARIABLES_SDK(KR_STORAGE_KIT_HOST)
#undef KR_STORAGE_KIT_HOST
#undef KR_STORAGE_ACCESS_HIDDEN
#undef KR_STORAGE_ACCESS_PUBLIC
        return t;
    }();
    return table;
}
} // namespace

int CKrDbExtensionImpl::GetSysVarStorageClass(const OdString& name)
{
    // A read-only drawing or application variable that neither kit list names also answers -1,
    // just like an unknown name.
    return storageClasses().value(name, -1);
}

bool CKrDbExtensionImpl::GetSysVarRange(OdResBufPtr& minimum, OdResBufPtr& maximum, const OdString& name)
{
    // The hook outlives the validator at both ends of the run; without one
    // no range is known.
    const std::shared_ptr<CKrSetVarValidator> validator = CKrSetVarValidator::GetValidator();
    // The local shared pointer keeps the validator alive until this function returns, even if it
    // is unregistered meanwhile.
    if (!validator)
        return false;
    const auto integer = validator->GetRangeInt(CKrString(name));
    const auto real = validator->GetRangeDouble(CKrString(name));
    OdInt32 low = 0, high = 0;
    if (integer) {
        low = integer->minimum;
        high = integer->maximum;
    } else if (real) {
        // Converting a double outside the integer range is undefined, so the value is truncated
        // and clamped first: 2.9 gives 2, -2.9 gives -2 and 1e12 gives 2147483647. Infinities go
        // to the matching limit, and NaN, which fails the comparison, goes to the lower one.
        const auto truncate = [](double v) {
            constexpr double lo = std::numeric_limits<OdInt32>::min(), hi = std::numeric_limits<OdInt32>::max();
            return std::isfinite(v) ? OdInt32(std::clamp(std::trunc(v), lo, hi)) : OdInt32(v > 0 ? hi : lo);
        };
        low = truncate(real->minimum);
        high = truncate(real->maximum);
    } else {
        return false;
    }
    OdResBufPtr first = OdResBuf::newRb(5010);
    first->setInt32(low);
    OdResBufPtr second = OdResBuf::newRb(5010);
    second->setInt32(high);
    // The outputs are assigned only after both buffers exist, so an exception while making them
    // leaves the caller's pointers as they were.
    minimum = first;
    maximum = second;
    return true;
}
