// The drawing commands LINE, CIRCLE and HATCH and the editing commands "_DELETE"
// (ERASE), MOVE and COPY. Each asks through the document's input requests (points with
// the running object snaps and the rubber band from a base point, typed or
// picked; distances; the selection, which takes the entities picked before
// the command at once) and is one step of the drawing's undo. While CIRCLE
// asks for the radius the circle follows the cursor, and while MOVE and
// COPY ask for the second point the entities do. New entities
// go into the space the drawing works in, with its current layer, colour,
// line type and line weight.
#include "KrExtCommands.h"
#include "KrDrawingQueries.h"
#include "KrExtCommandsSupport.h"
#include "KrExtDragPreviews.h"
#include "KrWvAPILoader.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdSysVarDict.h"
#include <cmath>

using namespace KrExt;

namespace {

OdDbObjectId addLine(const Run& run, const OdGePoint3d& from, const OdGePoint3d& to)
{
    OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
    line->setStartPoint(from);
    line->setEndPoint(to);
    const OdDbObjectId id = AddEntity(run, line.get());
    run.document->Redraw();
    return id;
}

void eraseEntity(const OdDbObjectId& id)
{
    OdDbObjectPtr object;
    if (id.openObject(object, OdDb::kForWrite) == eOk && object)
        object->erase(true);
}

// --- LINE ------------------------------------------------------------------------------

void lineCommand(const Run& run)
{
    OdGePoint3d first;
    if (run.AskPoint(tr("Specify first point: "), {}, nullptr, first) != Run::Reply::Value)
        return;
    // The corners so far and the segment that ends at each (after the first).
    std::vector<OdGePoint3d> corners{first};
    std::vector<OdDbObjectId> segments;
    const QString undo = QStringLiteral("Undo");
    const QString close = QStringLiteral("Close");
    for (;;) {
        const bool closable = segments.size() >= 2;
        const QStringList keywords = closable ? QStringList{close, undo} : QStringList{undo};
        const QString prompt =
            closable ? tr("Specify next point or [Close/Undo]: ") : tr("Specify next point or [Undo]: ");
        OdGePoint3d next;
        QString keyword;
        const Run::Reply reply = run.AskPoint(prompt, keywords, &corners.back(), next, &keyword);
        if (reply == Run::Reply::Enter)
            return;
        if (reply == Run::Reply::Keyword && keyword == undo) {
            // The last segment goes; the one before ends the line again.
            if (segments.empty()) {
                run.Say(tr("All segments already undone."));
                continue;
            }
            eraseEntity(segments.back());
            segments.pop_back();
            corners.pop_back();
            run.document->Redraw();
            continue;
        }
        if (reply == Run::Reply::Keyword) {
            // Close: back to the first point, and the command ends.
            addLine(run, corners.back(), corners.front());
            return;
        }
        segments.push_back(addLine(run, corners.back(), next));
        corners.push_back(next);
    }
}

// --- CIRCLE ----------------------------------------------------------------------------

double readCircleRadius(OdDbDatabase* database)
{
    try {
        const OdResBufPtr value = odSysVarDictionary()->getValue(database, OdString("CIRCLERAD"));
        return value ? value->getDouble() : 0.0;
    } catch (const OdError&) {
        return 0.0;
    }
}

void addCircle(const Run& run, const OdGePoint3d& center, double radius)
{
    OdSmartPtr<OdDbCircle> circle = OdRxObjectImpl<OdDbCircle>::createObject();
    circle->setCenter(center);
    circle->setRadius(radius);
    AddEntity(run, circle.get());
    // The next circle offers this radius.
    const OdDbDatabasePtr database = run.document->GetDatabase();
    try {
        odSysVarDictionary()->setValue(database.get(), OdString("CIRCLERAD"), OdResBuf::newRb(kRtReal, radius).get());
    } catch (const OdError&) {
        // A drawing without the variable offers none.
    }
    run.document->Redraw();
}

// The circle through three points; false when they lie on one line.
bool circleThrough(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGePoint3d& center,
                   double& radius)
{
    const OdGeVector3d ab = b - a, ac = c - a;
    const OdGeVector3d normal = ab.crossProduct(ac);
    const double area = normal.lengthSqrd();
    if (!(area > 1e-20 * std::max(1.0, ab.lengthSqrd() * ac.lengthSqrd())))
        return false;
    // The circumcentre of the triangle, in its plane.
    const OdGeVector3d toCenter =
        (normal.crossProduct(ab) * ac.lengthSqrd() + ac.crossProduct(normal) * ab.lengthSqrd()) / (2.0 * area);
    center = a + toCenter;
    radius = toCenter.length();
    return true;
}

void circleCommand(const Run& run)
{
    const QString threePoints = QStringLiteral("3P");
    const QString twoPoints = QStringLiteral("2P");
    OdGePoint3d center;
    QString keyword;
    const Run::Reply first = run.AskPoint(tr("Specify center point for circle or [3P/2P]: "),
                                          {threePoints, twoPoints}, nullptr, center, &keyword);
    if (first == Run::Reply::Enter)
        return;
    if (first == Run::Reply::Keyword && keyword == twoPoints) {
        OdGePoint3d a, b;
        if (run.AskPoint(tr("Specify first end point of circle's diameter: "), {}, nullptr, a) != Run::Reply::Value ||
            run.AskPoint(tr("Specify second end point of circle's diameter: "), {}, &a, b) != Run::Reply::Value)
            return;
        if (a.isEqualTo(b)) {
            run.Say(tr("The two points are the same: no circle."));
            return;
        }
        addCircle(run, a + (b - a) / 2.0, a.distanceTo(b) / 2.0);
        return;
    }
    if (first == Run::Reply::Keyword) {
        OdGePoint3d a, b, c;
        if (run.AskPoint(tr("Specify first point on circle: "), {}, nullptr, a) != Run::Reply::Value ||
            run.AskPoint(tr("Specify second point on circle: "), {}, &a, b) != Run::Reply::Value ||
            run.AskPoint(tr("Specify third point on circle: "), {}, &b, c) != Run::Reply::Value)
            return;
        double radius = 0.0;
        if (!circleThrough(a, b, c, center, radius)) {
            run.Say(tr("The three points lie on one line: no circle."));
            return;
        }
        addCircle(run, center, radius);
        return;
    }
    const OdDbDatabasePtr database = run.document->GetDatabase();
    const double remembered = readCircleRadius(database.get());
    const double* offered = remembered > 0.0 ? &remembered : nullptr;
    const QString diameter = QStringLiteral("Diameter");
    const QString offeredText = offered ? QStringLiteral(" <%1>").arg(QString::number(remembered, 'g', 12)) : QString();
    double radius = 0.0;
    CirclePreview byRadius(database.get(), center, false);
    const Run::Reply size = run.AskDistance(tr("Specify radius of circle or [Diameter]%1: ").arg(offeredText),
                                            {diameter}, &center, offered, radius, &keyword, &byRadius);
    if (size == Run::Reply::Enter)
        return;
    if (size == Run::Reply::Keyword) {
        const double twice = remembered * 2.0;
        const QString twiceText = offered ? QStringLiteral(" <%1>").arg(QString::number(twice, 'g', 12)) : QString();
        double across = 0.0;
        CirclePreview byDiameter(database.get(), center, true);
        if (run.AskDistance(tr("Specify diameter of circle%1: ").arg(twiceText), {}, &center,
                            offered ? &twice : nullptr, across, nullptr, &byDiameter) != Run::Reply::Value)
            return;
        radius = across / 2.0;
    }
    addCircle(run, center, radius);
}

// --- ERASE, MOVE and COPY -----------------------------------------------------------------

const QString& selectPrompt()
{
    static const QString prompt = tr("Select objects: ");
    return prompt;
}

void eraseCommand(const Run& run)
{
    const std::vector<OdDbObjectId> ids = run.SelectEntities(selectPrompt(), true);
    for (const OdDbObjectId& id : ids)
        eraseEntity(id);
    if (!ids.empty())
        run.document->Redraw();
}

// The displacement of a move or copy: a base point and a second point, or
// a displacement given on its own (the Displacement option, or Enter at
// the second point: the first point read as a displacement). The
// entities follow the cursor while the second point is asked for.
OdGeVector3d askDisplacement(const Run& run, const std::vector<OdDbObjectId>& ids)
{
    const QString byVector = QStringLiteral("Displacement");
    OdGePoint3d base;
    QString keyword;
    const Run::Reply first =
        run.AskPoint(tr("Specify base point or [Displacement] <Displacement>: "), {byVector}, nullptr, base, &keyword);
    if (first != Run::Reply::Value) {
        OdGePoint3d vector;
        if (run.AskPoint(tr("Specify displacement <0,0,0>: "), {}, nullptr, vector) == Run::Reply::Value)
            return vector.asVector();
        return OdGeVector3d();
    }
    OdGePoint3d second;
    DisplacementPreview following(ids, base);
    if (run.AskPoint(tr("Specify second point or <use first point as displacement>: "), {}, &base, second, nullptr,
                     &following) == Run::Reply::Value)
        return second - base;
    return base.asVector();
}

void moveOrCopy(const Run& run, bool move)
{
    const std::vector<OdDbObjectId> ids = run.SelectEntities(selectPrompt(), true);
    if (ids.empty())
        return;
    const OdGeVector3d displacement = askDisplacement(run, ids);
    if (move && displacement.isZeroLength())
        return;
    const OdDbDatabasePtr database = run.document->GetDatabase();
    OdArray<OdDbObjectId> entities;
    for (const OdDbObjectId& id : ids)
        entities.push_back(id);
    const OdSmartPtr<OdDbBlockTableRecord> space = move ? OdSmartPtr<OdDbBlockTableRecord>() : WorkingSpace(run);
    const int left = DropEntitiesOrRefuse(run, database.get(), database.get(), space.get(), entities, displacement, move);
    if (left < 0)
        return;
    if (left > 0)
        run.Say(move ? tr("%1 object(s) could not be moved.").arg(left) : tr("%1 object(s) could not be copied.").arg(left));
    run.document->Redraw();
}

void moveCommand(const Run& run)
{
    moveOrCopy(run, true);
}

void copyCommand(const Run& run)
{
    moveOrCopy(run, false);
}

// --- HATCH ---------------------------------------------------------------------------------

// A hatch of the drawing's current pattern (HPNAME, at HPSCALE and HPANG)
// in the areas around the points picked, or bounded by the objects
// selected: the kernel's Wv API helper finds the boundaries and adds the
// hatch to the space the drawing works in.
void hatchCommand(const Run& run)
{
    CKrWvAPIHelper* helper = GetWvAPIHelper();
    CKrDatabase* database = DatabaseOf(run.document);
    if (!helper || !database) {
        run.Say(tr("Hatching is not available."));
        return;
    }
    HatchPatternRequest pattern;
    pattern.name = CKrString(QString(database->getHPNAME()));
    pattern.scale = database->getHPSCALE();
    pattern.angle = database->getHPANG();
    const QString selectObjects = QStringLiteral("Select objects");
    QList<OdGePoint3d> points;
    std::vector<OdDbObjectId> objects;
    for (;;) {
        OdGePoint3d point;
        QString keyword;
        const Run::Reply reply =
            run.AskPoint(tr("Pick internal point or [Select objects]: "), {selectObjects}, nullptr, point, &keyword);
        if (reply == Run::Reply::Value) {
            points.append(point);
            continue;
        }
        if (reply == Run::Reply::Keyword && points.isEmpty())
            objects = run.SelectEntities(tr("Select objects: "), false);
        break;
    }
    if (points.isEmpty() && objects.empty())
        return;
    const bool noAppend = false;
    bool made = false;
    if (!points.isEmpty())
        helper->CreateHatchFromPoints(run.document, WorkingSpace(run), points, noAppend, pattern, made);
    else
        helper->CreateHatchFromObjects(run.document, WorkingSpace(run),
                                       OdArray<OdDbObjectId>(objects.begin(), objects.end()), noAppend, pattern, made);
    if (!made) {
        // The helper prints why it refused the hatches it built; the other
        // reasons are told here.
        switch (helper->LastHatchFailure()) {
        case CKrWvAPIHelper::HatchFailure::Refused: break;
        case CKrWvAPIHelper::HatchFailure::NoBoundary:
            run.Say(tr("No hatch was made: no closed boundary was found."));
            break;
        case CKrWvAPIHelper::HatchFailure::NoPattern:
            run.Say(tr("No hatch was made: no hatch pattern is named \"%1\".").arg(QString(pattern.name)));
            break;
        default: run.Say(tr("No hatch was made.")); break;
        }
        return;
    }
    run.document->Redraw();
}

} // namespace

namespace KrExt {
void AddDrawCommands(std::vector<OdEdCommandPtr>& commands)
{
    commands.push_back(MakeCommand("LINE", lineCommand));
    commands.push_back(MakeCommand("CIRCLE", circleCommand));
    // The hatch command's global name is "_HATCH", the name the ribbon
    // opens its hatch creation tab for; HATCH is typed.
    commands.push_back(MakeCommand("_HATCH", hatchCommand, OdEdCommand::kNoFlags, "HATCH"));
    // The editing commands take the entities picked before them.
    // The erasing command: what it erases is the drawing's recently erased
    // list (UNDELETE brings it back). ERASE, and "_ERASE" of the Delete
    // key, run it.
    commands.push_back(MakeCommand("_DELETE", eraseCommand, OdEdCommand::kUsePickset));
    commands.push_back(MakeAlias("ERASE", "_DELETE", OdEdCommand::kUsePickset));
    commands.push_back(MakeCommand("MOVE", moveCommand, OdEdCommand::kUsePickset));
    commands.push_back(MakeCommand("COPY", copyCommand, OdEdCommand::kUsePickset));
}
} // namespace KrExt
