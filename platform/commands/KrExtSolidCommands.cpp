// The solid commands: BOX and CYLINDER make a solid from typed or picked
// sizes; EXTRUDE, REVOLVE, SWEEP and LOFT make solids from the drawing's
// curves, SLICE cuts solids by a plane and SECTION draws the regions where
// a plane cuts them, all through the kernel's Wv API helper (which leaves
// the adding of what it made to the command); MASSPROP tells a solid's
// volume and a region's area. New entities go into the space the drawing
// works in; each command is one step of the drawing's undo.
#include "KrExtCommands.h"
#include "KrExtCommandsSupport.h"
#include "KrExtDragPreviews.h"
#include "KrWvAPILoader.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbSolids.h"
#include <cmath>

using namespace KrExt;

namespace {

// Turns the degrees typed for REVOLVE into the radians the helper takes: 90 degrees becomes 90 *
// kPi / 180, about 1.5708.
const double kPi = 3.14159265358979323846;

// The helper, or null with the reason said.
CKrWvAPIHelper* solidHelper(const Run& run)
{
    // The commands that need the helper call this before their first question, so that nobody
    // picks objects for a command that cannot run. BOX and CYLINDER work without it.
    CKrWvAPIHelper* helper = GetWvAPIHelper();
    if (!helper)
        run.Say(tr("Solid modeling is not available."));
    return helper;
}

// Adds what the helper made (it carries its own properties already) to the
// working space; how many were added.
int addMade(const Run& run, const OdArray<OdRxObjectPtr>& made)
{
    // Objects that are not entities are passed over and not counted, so the result can be smaller
    // than the array. Callers hand the count to reportMade, where 0 means that nothing was made.
    int added = 0;
    const OdSmartPtr<OdDbBlockTableRecord> space = WorkingSpace(run);
    for (const OdRxObjectPtr& object : made)
        if (OdDbEntity* entity = OdDbEntity::cast(object.get())) {
            space->appendEntity(entity);
            ++added;
        }
    return added;
}

// Copies the selection into the array type the helper takes. The order is kept, which LOFT depends
// on.
OdArray<OdDbObjectId> toArray(const std::vector<OdDbObjectId>& ids)
{
    OdArray<OdDbObjectId> array;
    for (const OdDbObjectId& id : ids)
        array.push_back(id);
    return array;
}

// How many of the entities are 3D solids.
int countSolids(const std::vector<OdDbObjectId>& ids)
{
    // SLICE and SECTION use this to stop before they ask for a plane. An id that cannot be opened
    // counts as no solid. Since just a count of 0 is refused, a mixed selection goes to the helper
    // whole.
    int solids = 0;
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPtr object;
        if (id.openObject(object, OdDb::kForRead) == eOk && OdDb3dSolid::cast(object.get()))
            ++solids;
    }
    return solids;
}

// Rounding noise around zero is shown as a plain 0: a centroid coordinate of -3e-17 prints as "0".
// Other values keep up to 15 significant digits, with an exponent when they are very large or very
// small.
QString number(double value)
{
    return QString::number(std::abs(value) < 1e-12 ? 0.0 : value, 'g', 15);
}

// --- BOX and CYLINDER --------------------------------------------------------------------

void boxCommand(const Run& run)
{
    OdGePoint3d first, second;
    if (!run.AskPoint(tr("Specify first corner: "), first) || !run.AskCorner(tr("Specify other corner: "), first, second))
        return;
    // The absolute differences let the corners be given in any order. Just X and Y count here; the
    // height of the second corner plays no part.
    const double dx = std::abs(second.x - first.x), dy = std::abs(second.y - first.y);
    if (dx < 1e-10 || dy < 1e-10) {
        run.Say(tr("The corners lie on one line: no box."));
        return;
    }
    // The first corner serves as the base point of the distance. Any reply other than a value ends
    // the command before a solid exists.
    double height = 0.0;
    if (run.AskDistance(tr("Specify height: "), {}, &first, nullptr, height) != Run::Reply::Value)
        return;
    OdDb3dSolidPtr box = OdRxObjectImpl<OdDb3dSolid>::createObject();
    if (box->createBox(dx, dy, height) != eOk) {
        run.Say(tr("The box could not be made."));
        return;
    }
    // The new box is centred on the origin, so it is moved by its half sizes to rest on the first
    // corner's height. Corners (0,0,0) and (4,2,0) with height 3 give a move of (2,1,1.5), and the
    // box then spans 0 to 4, 0 to 2 and 0 to 3.
    box->transformBy(OdGeMatrix3d::translation(OdGeVector3d((first.x + second.x) / 2.0, (first.y + second.y) / 2.0,
                                                            first.z + height / 2.0)));
    AddEntity(run, box.get());
    run.document->Redraw();
}

// Builds the cylinder by extruding a circular region, so it needs no helper. The circle and the
// region are working objects that are not added to the drawing; the finished solid is what gets
// added.
void cylinderCommand(const Run& run)
{
    OdGePoint3d center;
    if (!run.AskPoint(tr("Specify center point of base: "), center))
        return;
    double radius = 0.0, height = 0.0;
    const OdDbDatabasePtr database = run.document->GetDatabase();
    // The preview is handed to the radius question by address, so it has to be declared outside
    // that call and live until the question is answered.
    CirclePreview byRadius(database.get(), center, false);
    // The order of the two conditions is the order of the questions: the height is asked for after
    // a radius was given, and leaving either question ends the command.
    if (run.AskDistance(tr("Specify base radius: "), {}, &center, nullptr, radius, nullptr, &byRadius)
            != Run::Reply::Value
        || run.AskDistance(tr("Specify height: "), {}, &center, nullptr, height) != Run::Reply::Value)
        return;
    OdSmartPtr<OdDbCircle> base = OdRxObjectImpl<OdDbCircle>::createObject();
    base->setCenter(center);
    base->setRadius(radius);
    OdArray<OdRxObjectPtr> regions;
    OdDb3dSolidPtr cylinder = OdRxObjectImpl<OdDb3dSolid>::createObject();
    // The conditions must stay in this order: the region list is tested for being empty before its
    // first element is read, and the extrusion needs that region.
    if (OdDbRegion::createFromCurves(OdArray<OdRxObjectPtr>{OdRxObjectPtr(base.get())}, regions) != eOk
        || regions.isEmpty() || cylinder->extrude(OdDbRegion::cast(regions.front().get()), height) != eOk) {
        run.Say(tr("The cylinder could not be made."));
        return;
    }
    AddEntity(run, cylinder.get());
    run.document->Redraw();
}

// --- EXTRUDE, REVOLVE, SWEEP and LOFT ------------------------------------------------------

// Tells what a making command made; false when nothing.
bool reportMade(const Run& run, int added, const QString& nothing)
{
    // The caller's message explains the empty result. The view is redrawn just when something was
    // added.
    if (added == 0) {
        run.Say(nothing);
        return false;
    }
    run.document->Redraw();
    return true;
}

// Extrudes the picked profiles straight up by one height: the taper is 0 and surfaces are not
// asked for. The selection comes before the height, so an empty selection ends the command without
// a further question.
void extrudeCommand(const Run& run)
{
    CKrWvAPIHelper* helper = solidHelper(run);
    if (!helper)
        return;
    const std::vector<OdDbObjectId> picked = run.SelectEntities(tr("Select objects to extrude: "), true);
    if (picked.empty())
        return;
    double height = 0.0;
    if (run.AskDistance(tr("Specify height of extrusion: "), {}, nullptr, nullptr, height) != Run::Reply::Value)
        return;
    OdArray<OdDbObjectId> ids = toArray(picked);
    double taper = 0.0;
    // The helper reports success through created, which starts as false. Without it the count
    // handed to reportMade is 0, whatever the returned array holds.
    bool surfaces = false, created = false;
    const OdDbDatabasePtr database = run.document->GetDatabase();
    const OdArray<OdRxObjectPtr> made =
        helper->ExtrudeProfiles(run.document, database.get(), ids, height, taper, surfaces, created);
    reportMade(run, created ? addMade(run, made) : 0, tr("No closed curve or region to extrude was selected."));
}

// Settles the axis first, either from a keyword or from two points, then the angle, and hands both
// to the helper with the picked profiles.
void revolveCommand(const Run& run)
{
    CKrWvAPIHelper* helper = solidHelper(run);
    if (!helper)
        return;
    const std::vector<OdDbObjectId> picked = run.SelectEntities(tr("Select objects to revolve: "), true);
    if (picked.empty())
        return;
    const QStringList axes{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    OdGePoint3d start, end;
    QString keyword;
    const Run::Reply reply =
        run.AskPoint(tr("Specify axis start point or define axis by [X/Y/Z]: "), axes, nullptr, start, &keyword);
    // Stays at the origin when a keyword names the axis, so X, Y and Z mean the coordinate axes
    // themselves. Two picked points replace it with the start point.
    OdGePoint3d axisPoint;
    OdGeVector3d axisDir;
    if (reply == Run::Reply::Enter)
        return;
    if (reply == Run::Reply::Keyword) {
        // The keyword is matched by its position in the axes list, so the order of that list must
        // not change without this choice.
        axisDir = keyword == axes[0] ? OdGeVector3d::kXAxis : keyword == axes[1] ? OdGeVector3d::kYAxis
                                                                                  : OdGeVector3d::kZAxis;
    } else {
        if (run.AskPoint(tr("Specify axis endpoint: "), {}, &start, end) != Run::Reply::Value)
            return;
        // Tested before the direction is worked out, because two equal points leave a vector of no
        // length that cannot be made a unit vector.
        if (start.isEqualTo(end)) {
            run.Say(tr("The two points are the same: no axis."));
            return;
        }
        axisPoint = start;
        // The direction runs from the first point to the second, so picking them the other way
        // round turns the sense of the revolution. From (1,0,0) to (1,5,0) it is (0,1,0).
        axisDir = (end - start).normal();
    }
    double angle = run.AskDegrees(tr("Specify angle of revolution <360>: "), 360.0) * kPi / 180.0;
    // The absolute value is tested, so a negative angle passes and goes to the helper with its
    // sign.
    if (std::abs(angle) < 1e-12) {
        run.Say(tr("The angle must not be 0."));
        return;
    }
    OdArray<OdDbObjectId> ids = toArray(picked);
    bool surfaces = false;
    const OdDbDatabasePtr database = run.document->GetDatabase();
    const OdArray<OdRxObjectPtr> made =
        helper->RevolveProfiles(run.document, database.get(), ids, axisPoint, axisDir, angle, surfaces);
    // This helper call has no success flag, unlike those of EXTRUDE and SWEEP, so the number of
    // entities added alone decides what is told.
    reportMade(run, addMade(run, made), tr("No closed curve or region to revolve was selected."));
}

// Takes the profiles and the path in two separate selections. The path question passes false where
// the profile question passes true, matching LOFT, whose selection is also made fresh.
void sweepCommand(const Run& run)
{
    CKrWvAPIHelper* helper = solidHelper(run);
    if (!helper)
        return;
    const std::vector<OdDbObjectId> picked = run.SelectEntities(tr("Select objects to sweep: "), true);
    if (picked.empty())
        return;
    const std::vector<OdDbObjectId> paths = run.SelectEntities(tr("Select sweep path: "), false);
    if (paths.empty())
        return;
    // The helper takes a single path id, so a selection of two or more is refused rather than one
    // of them being chosen silently.
    if (paths.size() != 1) {
        run.Say(tr("Select one curve as the path."));
        return;
    }
    OdArray<OdDbObjectId> ids = toArray(picked);
    OdDbObjectId path = paths.front();
    double draft = 0.0, solids = 0.0;
    bool created = false;
    const OdDbDatabasePtr database = run.document->GetDatabase();
    const OdArray<OdRxObjectPtr> made =
        helper->SweepProfiles(run.document, database.get(), ids, path, draft, solids, created);
    reportMade(run, created ? addMade(run, made) : 0,
               tr("Nothing was swept: select closed curves or regions and a curve as the path."));
}

// Hands the sections to the helper in the order the selection gives them, since that order decides
// how the loft runs. No guides or path are asked for: the second array stays empty and
// sectionsOnly is true.
void loftCommand(const Run& run)
{
    CKrWvAPIHelper* helper = solidHelper(run);
    if (!helper)
        return;
    const std::vector<OdDbObjectId> picked = run.SelectEntities(tr("Select cross sections in lofting order: "), false);
    if (picked.empty())
        return;
    OdArray<OdDbObjectId> sections = toArray(picked), none;
    int fit = 1, normal = 0; // smooth through the sections
    bool sectionsOnly = true, surface = false, isPath = false, created = false;
    double draftStart = 0.0, draftEnd = 0.0, draftStartMag = 0.0, draftEndMag = 0.0;
    const OdDbDatabasePtr database = run.document->GetDatabase();
    const OdDbEntityPtr made =
        helper->LoftSections(run.document, database.get(), sections, none, fit, normal, sectionsOnly, draftStart,
                             draftEnd, draftStartMag, draftEndMag, surface, isPath, created);
    // This helper returns one entity instead of an array. It is tested for null and wrapped in an
    // array of one, so that adding and reporting go the same way as for the other commands.
    reportMade(run, created && made ? addMade(run, OdArray<OdRxObjectPtr>{OdRxObjectPtr(made.get())}) : 0,
               tr("Nothing was lofted: select two or more closed curves."));
}

// --- SLICE and SECTION ---------------------------------------------------------------------

// A plane by three points or parallel to a plane of the coordinate axes
// through a point; false for none.
bool askPlane(const Run& run, OdGePlane& plane)
{
    const QString threePoints = QStringLiteral("3points");
    const QStringList keywords{threePoints, QStringLiteral("XY"), QStringLiteral("YZ"), QStringLiteral("ZX")};
    OdGePoint3d a;
    QString keyword;
    const Run::Reply reply = run.AskPoint(tr("Specify first point on plane or [3points/XY/YZ/ZX] <3points>: "),
                                          keywords, nullptr, a, &keyword);
    // Naming 3points here is treated like Enter: both fall through to the first point question
    // below. The other three keywords need just one point more.
    if (reply == Run::Reply::Keyword && keyword != threePoints) {
        OdGePoint3d through;
        // Any reply but a point, Enter included, puts the plane through the origin, as the prompt
        // offers.
        if (run.AskPoint(tr("Specify a point on the %1-plane <0,0,0>: ").arg(keyword), {}, nullptr, through)
            != Run::Reply::Value)
            through = OdGePoint3d::kOrigin;
        // The normal is the axis missing from the plane's name: XY gives Z, YZ gives X and ZX
        // gives Y. The match goes by position in the keywords list.
        const OdGeVector3d normal = keyword == keywords[1]   ? OdGeVector3d::kZAxis
                                    : keyword == keywords[2] ? OdGeVector3d::kXAxis
                                                             : OdGeVector3d::kYAxis;
        plane = OdGePlane(through, normal);
        return true;
    }
    // A point given at the opening question already is the first point, and the left condition
    // then skips asking for it again.
    if (reply != Run::Reply::Value
        && run.AskPoint(tr("Specify first point on plane: "), {}, nullptr, a) != Run::Reply::Value)
        return false;
    OdGePoint3d b, c;
    if (run.AskPoint(tr("Specify second point on plane: "), {}, &a, b) != Run::Reply::Value
        || run.AskPoint(tr("Specify third point on plane: "), {}, &b, c) != Run::Reply::Value)
        return false;
    // The cross product's length is the product of both side lengths and the sine of their angle,
    // so the limit grows with the sides: two sides of 1000 give a limit of 0.0001. Below a product
    // of 1 the limit stays at 1e-10. Coinciding points give length 0 and are refused too.
    const OdGeVector3d normal = (b - a).crossProduct(c - a);
    if (normal.length() <= 1e-10 * std::max(1.0, (b - a).length() * (c - a).length())) {
        run.Say(tr("The three points lie on one line: no plane."));
        return false;
    }
    // The normal follows the order of the points by the right-hand rule: (0,0,0), (1,0,0), (0,1,0)
    // gives +Z, and swapping the last two gives -Z.
    plane = OdGePlane(a, normal.normal());
    return true;
}

// Checks the selection for solids, gets the plane, then asks which side to keep. The pieces
// returned by the helper are added with addMade, as they carry their own properties.
void sliceCommand(const Run& run)
{
    CKrWvAPIHelper* helper = solidHelper(run);
    if (!helper)
        return;
    const std::vector<OdDbObjectId> picked = run.SelectEntities(tr("Select objects to slice: "), true);
    if (picked.empty())
        return;
    if (countSolids(picked) == 0) {
        run.Say(tr("No solids selected."));
        return;
    }
    OdGePlane plane;
    if (!askPlane(run, plane))
        return;
    const QString both = QStringLiteral("Both");
    OdGePoint3d keep;
    QString keyword;
    const Run::Reply reply = run.AskPoint(tr("Specify a point on desired side or [keep Both sides] <Both>: "), {both},
                                          nullptr, keep, &keyword);
    // Any reply other than a point means both sides. The keep point is then not set by the user,
    // so a point on the plane is passed in its place.
    const bool bothSides = reply != Run::Reply::Value;
    const OdArray<OdRxObjectPtr> made =
        helper->SliceSolids(toArray(picked), OdDbObjectId(), plane, bothSides, bothSides ? plane.pointOnPlane() : keep);
    if (made.isEmpty()) {
        run.Say(tr("The solids could not be sliced."));
        return;
    }
    addMade(run, made);
    run.document->Redraw();
}

// Follows the same steps as SLICE up to the plane, then adds regions where the plane cuts.
void sectionCommand(const Run& run)
{
    CKrWvAPIHelper* helper = solidHelper(run);
    if (!helper)
        return;
    const std::vector<OdDbObjectId> picked = run.SelectEntities(tr("Select objects: "), true);
    if (picked.empty())
        return;
    if (countSolids(picked) == 0) {
        run.Say(tr("No solids selected."));
        return;
    }
    OdGePlane plane;
    if (!askPlane(run, plane))
        return;
    // The regions come bare: they take the drawing's current properties.
    int added = 0;
    // AddEntity is used here in place of addMade, because these regions still need their
    // properties. The loop therefore keeps its own count for reportMade.
    for (const OdRxObjectPtr& object : helper->SectionSolids(toArray(picked), &plane))
        if (OdDbEntity* region = OdDbEntity::cast(object.get())) {
            AddEntity(run, region);
            ++added;
        }
    reportMade(run, added, tr("The plane does not cut the selected solids."));
}

// --- MASSPROP ------------------------------------------------------------------------------

void masspropCommand(const Run& run)
{
    const std::vector<OdDbObjectId> picked = run.SelectEntities(tr("Select objects: "), true);
    // One running number serves solids and regions alike, and it rises just when a result is told.
    // A solid, a line and a region picked in that order give "Solid 1" and "Region 2".
    int told = 0;
    for (const OdDbObjectId& id : picked) {
        OdDbObjectPtr object;
        if (id.openObject(object, OdDb::kForRead) != eOk)
            continue;
        if (const OdDb3dSolid* solid = OdDb3dSolid::cast(object.get())) {
            double volume = 0.0;
            OdGePoint3d centroid;
            // A solid whose properties cannot be computed is skipped before the number rises, so
            // the numbering has no gaps.
            if (solid->getMassProp(volume, centroid) != eOk)
                continue;
            run.Say(tr("Solid %1: Volume: %2  Centroid: %3,%4,%5")
                        .arg(++told)
                        .arg(number(volume), number(centroid.x), number(centroid.y), number(centroid.z)));
        } else if (const OdDbRegion* region = OdDbRegion::cast(object.get())) {
            double area = 0.0;
            if (region->getArea(area) == eOk)
                run.Say(tr("Region %1: Area: %2").arg(++told).arg(number(area)));
        }
    }
    // An empty selection ends without a message; this one is for picked objects that gave no
    // result.
    if (told == 0 && !picked.empty())
        run.Say(tr("No solids or regions selected."));
}

} // namespace

namespace KrExt {
// The commands registered with kUsePickset are those whose first selection passes true to
// SelectEntities. LOFT passes false and goes without the flag, so the two settings should be
// changed together.
void AddSolidCommands(std::vector<OdEdCommandPtr>& commands)
{
    commands.push_back(MakeCommand("BOX", boxCommand));
    commands.push_back(MakeCommand("CYLINDER", cylinderCommand));
    commands.push_back(MakeCommand("EXTRUDE", extrudeCommand, OdEdCommand::kUsePickset));
    commands.push_back(MakeCommand("REVOLVE", revolveCommand, OdEdCommand::kUsePickset));
    commands.push_back(MakeCommand("SWEEP", sweepCommand, OdEdCommand::kUsePickset));
    commands.push_back(MakeCommand("LOFT", loftCommand));
    commands.push_back(MakeCommand("SLICE", sliceCommand, OdEdCommand::kUsePickset));
    commands.push_back(MakeCommand("SECTION", sectionCommand, OdEdCommand::kUsePickset));
    commands.push_back(MakeCommand("MASSPROP", masspropCommand, OdEdCommand::kUsePickset));
}
} // namespace KrExt
