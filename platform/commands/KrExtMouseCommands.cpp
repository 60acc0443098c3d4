// The commands that the drawing view's main tracker posts.
//
// MAINSELECT: what a click into the drawing view does while no command
// runs. The main tracker posts it with the clicked point; the entity under
// the pick box goes into the pickfirst set, and a click beside every entity
// opens a window from that point to the opposite corner (drawn to the right
// it takes what lies inside, to the left also what it crosses). The
// pickfirst set's remove and toggle modes, which the tracker sets from the
// Shift key, decide whether the entities are added, removed or toggled;
// with PICKADD 0 a plain selection replaces the set.
//
// SNAPGRIP: a press on a grip of the pickfirst set's entities. The main
// tracker posts it with the grip point; the grip is hot while the command
// asks for the stretch point (the rubber band starts at the grip), and then
// every member with a grip there is edited by it (the kernel's grip edit: a
// line's end grip moves that end, a circle's or arc's quadrant sets the
// radius, an arc's end or middle reshapes the arc, a polyline's vertex
// moves that vertex; other grips move the whole entity). The set stays
// selected.
//
// DROPGEOMETRY: geometry dragged out of a drawing window (of this process,
// or the drawing file another run of the program dragged) and dropped on a
// drawing. The drawing window posts it with the drop point, the drop action
// and the id of the drop waiting in the kernel's drop registry; the dragged
// entities are copied into this drawing's current space with the layers,
// line types, text styles and blocks they name that it lacks, moved by the
// drop point minus the drag's base point (a move within one drawing moves
// the entities themselves). An id that names no waiting drop changes
// nothing. The copies are taken back by undo like any command's changes.
// Dimensions come with blocks of their own, polylines with their vertices,
// multileaders and leaders with their styles, images with their
// definitions; a viewport goes only onto a sheet (a paper-space layout);
// a drop that holds a proxy entity (also inside a dragged block) is
// refused as a whole with "Command rejected due to proxy entities.". What
// could not be dropped (a kind the copy leaves out, a viewport dropped into
// model space, another modeler's solid or surface that was to move) is
// counted in "N object(s) could not be dropped.".
//
// PAN_INTERNAL: the middle button's pan. While the button stays down the
// drawing follows the cursor; its release ends the pan.
#include "KrExtCommands.h"
#include "KrActiveDocument.h"
#include "KrExtCommandsSupport.h"
#include "KrCurves.h"
#include "OdDbDrawables.h"
#include "KrGeometryDrop.h"
#include "OdWblock.h"
#include "KrGripPoints.h"
#include "KrInputPointManager.h"
#include "KrViSelectionSet.h"
#include "OdGsView.h"
#include "OdGsEntityDraw.h"
#include "OdDbPolylines.h"
#include <QPaintDevice>
#include <QPainter>
#include <QCursor>
#include <algorithm>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

using namespace KrExt;

namespace {

constexpr OdInt32 kNameNotEchoed = 0x800000;

int hostNumber(const char* name, int fallback)
{
    return int(KrReadVariableNumber(name, fallback));
}

void mainSelectCommand(const Run& run)
{
    OdGePoint3d point;
    if (!run.AskPoint(QString(), point))
        return;
    auto* pickfirst = dynamic_cast<CKrSelectionSetImplPrivate*>(run.document->GetSelectionSet());
    OdGsView* view = run.document->GetActiveView();
    if (!pickfirst || !view || view->pixelsPerUnit() <= 0.0)
        return;
    CKrSelectionSetImplPrivate found(run.document, false, false);
    const double aperture = std::max(hostNumber("PICKBOX", 3), 0) / view->pixelsPerUnit();
    if (!found.SelectByPoint(point, aperture, view, nullptr, true)) {
        OdGePoint3d opposite;
        if (!run.AskCorner(tr("Specify opposite corner: "), point, opposite))
            return;
        found.SelectByBox(point, opposite, view, nullptr);
    }
    if (hostNumber("PICKADD", 2) == 0 && !pickfirst->IsRemoveMode() && !pickfirst->IsToggleMode())
        pickfirst->Clear();
    // One interactive selection into the set: its end tells who follows
    // the pickfirst set (grips, properties).
    pickfirst->OnSelectionStarted(true, 0, {point}, view, 0);
    pickfirst->SelectIds(found.GetIdArray(), nullptr);
    pickfirst->OnSelectionEnded(false, true);
}

// The grip stays hot and the rubber band starts at it while the command
// asks; both go on every way out.
class HotGrip
{
public:
    HotGrip(CKrInputPointManager* points, const OdDbObjectId& entity, const OdGePoint3d& grip) : m_points(points)
    {
        if (!m_points)
            return;
        m_hadBase = m_points->GetBasePoint(m_base);
        m_points->SetGripPoint(entity, grip);
        m_points->SetBasePoint(&grip);
    }
    ~HotGrip()
    {
        if (!m_points)
            return;
        m_points->SetGripPoint(OdDbObjectId(), OdGePoint3d());
        m_points->SetBasePoint(m_hadBase ? &m_base : nullptr);
    }
    HotGrip(const HotGrip&) = delete;
    HotGrip& operator=(const HotGrip&) = delete;

private:
    CKrInputPointManager* m_points;
    OdGePoint3d m_base;
    bool m_hadBase = false;
};

// What the stretch makes, following the cursor while the stretch point is
// asked: each edited entity with its grip moved to the cursor, as the edit
// will move it (lines, circles, arcs and polylines drawn as copies with
// the grip moved, other kinds moved whole).
class GripStretchPreview : public CKrEdInputTracker
{
public:
    GripStretchPreview(OdDbDatabase* database, std::vector<OdDbObjectId> ids, const OdGePoint3d& grip,
                       double tolerance)
        : m_database(database), m_ids(std::move(ids)), m_grip(grip), m_tolerance(tolerance)
    {
    }
    const char* GetName() const override { return "KrExtGripStretchPreview"; }
    void setValue(const OdGePoint3d& point) override
    {
        m_shown = odgeIsFinite(point);
        if (m_shown)
            m_offset = point - m_grip;
    }
    void DrawTracker(const CKrTrackerContext& context, QPainter& painter) override
    {
        if (!m_shown || !context.view)
            return;
        const QPaintDevice* device = painter.device();
        const QSize size = device ? QSize(device->width(), device->height()) : QSize();
        std::vector<OdDbEntityPtr> copies;
        std::vector<OdDbObjectId> moved;
        for (const OdDbObjectId& id : m_ids) {
            OdDbObjectPtr object;
            if (id.openObject(object) != eOk || !object)
                continue;
            const OdDbEntityPtr copy = ShapeCopy(OdDbEntity::cast(object.get()));
            if (copy.isNull())
                moved.push_back(id);
            else if (KrCurvesHelper::MoveGripPoint(copy.get(), m_grip, m_offset, m_tolerance))
                copies.push_back(copy);
        }
        std::vector<const OdGiDrawable*> drawables;
        for (const OdDbEntityPtr& copy : copies)
            drawables.push_back(copy.get());
        if (!drawables.empty())
            odgsDrawDrawables(painter, *context.view, size, m_database, drawables, OdGeMatrix3d());
        if (!moved.empty())
            odgsDrawEntities(painter, *context.view, size, moved, OdGeMatrix3d::translation(m_offset));
    }

private:
    // A copy of a line, circle, arc or lightweight polyline (its shape and
    // properties), whose grips the edit moves one by one; null for the
    // kinds it moves whole.
    static OdDbEntityPtr ShapeCopy(OdDbEntity* entity)
    {
        if (!entity)
            return OdDbEntityPtr();
        if (OdDbLine* line = OdDbLine::cast(entity)) {
            OdSmartPtr<OdDbLine> copy = OdRxObjectImpl<OdDbLine>::createObject();
            copy->setPropertiesFrom(line);
            copy->setStartPoint(line->startPoint());
            copy->setEndPoint(line->endPoint());
            copy->setNormal(line->normal());
            copy->setThickness(line->thickness());
            return OdDbEntityPtr(copy.get());
        }
        if (OdDbArc* arc = OdDbArc::cast(entity)) {
            OdSmartPtr<OdDbArc> copy = OdRxObjectImpl<OdDbArc>::createObject();
            copy->setPropertiesFrom(arc);
            copy->setNormal(arc->normal());
            copy->setCenter(arc->center());
            copy->setRadius(arc->radius());
            copy->setThickness(arc->thickness());
            copy->setStartAngle(arc->startAngle());
            copy->setEndAngle(arc->endAngle());
            return OdDbEntityPtr(copy.get());
        }
        if (OdDbCircle* circle = OdDbCircle::cast(entity)) {
            OdSmartPtr<OdDbCircle> copy = OdRxObjectImpl<OdDbCircle>::createObject();
            copy->setPropertiesFrom(circle);
            copy->setNormal(circle->normal());
            copy->setCenter(circle->center());
            copy->setRadius(circle->radius());
            copy->setThickness(circle->thickness());
            return OdDbEntityPtr(copy.get());
        }
        if (OdDbPolyline* polyline = OdDbPolyline::cast(entity)) {
            OdSmartPtr<OdDbPolyline> copy = OdRxObjectImpl<OdDbPolyline>::createObject();
            copy->setPropertiesFrom(polyline);
            copy->setNormal(polyline->normal());
            copy->setElevation(polyline->elevation());
            for (const OdDbPolyline::Vertex& vertex : polyline->vertices())
                copy->addVertexAt(copy->numVerts(), vertex.point, vertex.bulge, vertex.startWidth, vertex.endWidth);
            copy->setClosed(polyline->isClosed());
            return OdDbEntityPtr(copy.get());
        }
        return OdDbEntityPtr();
    }

    OdDbDatabase* m_database;
    std::vector<OdDbObjectId> m_ids;
    OdGePoint3d m_grip;
    double m_tolerance;
    OdGeVector3d m_offset;
    bool m_shown = false;
};

void snapGripCommand(const Run& run)
{
    OdGePoint3d grip;
    if (!run.AskPoint(QString(), grip))
        return;
    CKrSelectionSet* pickfirst = run.document->GetSelectionSet();
    if (!pickfirst || pickfirst->GetCount() == 0)
        return;
    // Grip points are found the same way each time; the tolerance only
    // absorbs the rounding of the point's trip through the command.
    const double tolerance = 1e-9 * std::max(1.0, grip.asVector().length());
    std::vector<OdDbObjectId> edited;
    for (int i = 0; i < pickfirst->GetCount(); ++i) {
        OdDbObjectPtr object;
        if (pickfirst->GetAt(i).openObject(object) != eOk || !object)
            continue;
        OdArray<OdGePoint3d> grips;
        KrCurvesHelper::GetGripPoints(dynamic_cast<const OdDbEntity*>(object.get()), grips);
        if (std::any_of(grips.begin(), grips.end(),
                        [&](const OdGePoint3d& point) { return point.distanceTo(grip) <= tolerance; }))
            edited.push_back(pickfirst->GetAt(i));
    }
    if (edited.empty())
        return;
    OdGePoint3d to;
    {
        const HotGrip hot(run.document->GetInputPointManager(), edited.front(), grip);
        run.document->Redraw();
        // The rubber band runs from the grip, relative input starts there,
        // and the stretched entities follow the cursor.
        GripStretchPreview preview(run.document->GetDatabase().get(), edited, grip, tolerance);
        if (run.AskPoint(QLatin1Char('\n') + tr("Specify stretch point: "), {}, &grip, to, nullptr, &preview) !=
            Run::Reply::Value)
            return;
    }
    for (const OdDbObjectId& id : edited) {
        OdDbObjectPtr object;
        if (id.openObject(object, OdDb::kForWrite) == eOk && object)
            KrCurvesHelper::MoveGripPoint(dynamic_cast<OdDbEntity*>(object.get()), grip, to - grip, tolerance);
    }
    run.document->Redraw();
}

} // namespace

int KrExt::DropEntities(OdDbDatabase* from, OdDbDatabase* to, OdDbBlockTableRecord* space,
                        const OdArray<OdDbObjectId>& ids, const OdGeVector3d& offset, bool move)
{
    if (odDbHoldsProxyEntities(ids))
        throw OdError(OdResult(209), OdString("Proxy entities are not dropped"));
    if (move && from == to) {
        // A move within the drawing moves the entities themselves.
        int left = 0;
        const OdGeMatrix3d matrix = OdGeMatrix3d::translation(offset);
        for (const OdDbObjectId& id : ids) {
            OdDbObjectPtr object;
            auto* entity = id.openObject(object, OdDb::kForWrite) == eOk ? dynamic_cast<OdDbEntity*>(object.get())
                                                                          : nullptr;
            if (!entity || entity->transformBy(matrix) != eOk)
                ++left;
        }
        return left;
    }
    // Copies in the given space, with the layers, line types, text styles,
    // blocks and definitions they name that the drawing lacks.
    if (!space || space->database() != to)
        throw OdError(eInvalidInput, OdString("The entities are dropped into a layout of the drawing"));
    return odDbCopyEntities(ids, space, offset);
}

namespace {

void dropGeometryCommand(const Run& run)
{
    OdGePoint3d point;
    if (!run.AskPoint(QString(), point))
        return;
    const QString action = run.Ask(QString()).toUpper();
    KrGeometryDrop::Payload drop;
    if (!KrGeometryDrop::Take(run.Ask(QString()), drop))
        return;
    // Out of another run's drawing file, or out of an open drawing (closed
    // meanwhile: nothing).
    OdDbDatabasePtr from = drop.database;
    if (from.isNull()) {
        CKrDocument* source = run.Documents().GetDocumentById(drop.sourceDocument);
        from = source ? source->GetDatabase() : OdDbDatabasePtr();
    }
    const OdDbDatabasePtr to = run.document->GetDatabase();
    if (from.isNull() || to.isNull())
        return;
    const OdGeVector3d offset = point - drop.basePoint;
    OdArray<OdDbObjectId> ids;
    for (OdUInt64 handle : drop.handles) {
        const OdDbObjectId id = from->getOdDbObjectId(OdDbHandle(handle));
        if (!id.isNull() && !id.isErased())
            ids.push_back(id);
    }
    const bool move = from == to && action == QLatin1String("MOVE");
    OdDbObjectPtr spaceObject;
    if (!move && to->getActiveLayoutBTRId().openObject(spaceObject, OdDb::kForWrite) != eOk)
        return;
    const int left = DropEntitiesOrRefuse(run, from.get(), to.get(),
                                          dynamic_cast<OdDbBlockTableRecord*>(spaceObject.get()), ids, offset, move);
    if (left < 0)
        return;
    if (left > 0)
        run.Say(tr("%1 object(s) could not be dropped.").arg(left));
    run.document->Redraw();
}

// Follows the view's mouse moves while the middle button is down.
class PanFollower : public QObject
{
public:
    PanFollower(CKrDocument* document, OdGsView* view, QWidget* widget)
        : m_document(document), m_view(view), m_widget(widget), m_last(widget->mapFromGlobal(QCursor::pos()))
    {
        widget->installEventFilter(this);
        // The pan is one interactive change of the view: the mouse's own
        // presses and moves start no second one meanwhile.
        m_view->beginInteractivity();
        // A release that the view never saw (outside the window) ends it too.
        m_check.setInterval(100);
        connect(&m_check, &QTimer::timeout, this, [this] {
            if (!m_widget || !(QGuiApplication::mouseButtons() & Qt::MiddleButton))
                m_loop.quit();
        });
        m_check.start();
    }
    ~PanFollower() override
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
        m_view->endInteractivity();
    }
    void Run() { m_loop.exec(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_widget.data())
            return false;
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton) {
            m_loop.quit();
            return true;
        }
        if (event->type() != QEvent::MouseMove)
            return false;
        const QPoint at = static_cast<QMouseEvent*>(event)->pos();
        if (!(static_cast<QMouseEvent*>(event)->buttons() & Qt::MiddleButton)) {
            m_loop.quit();
            return false;
        }
        // The point that was under the cursor follows it.
        const OdGePoint3d from = m_view->deviceToWorld(OdGePoint2d(m_last.x(), m_last.y()));
        const OdGePoint3d to = m_view->deviceToWorld(OdGePoint2d(at.x(), at.y()));
        m_last = at;
        if (!from.isEqualTo(to)) {
            m_view->pan(from - to);
            m_document->Redraw();
        }
        return true;
    }

private:
    CKrDocument* m_document;
    OdGsView* m_view;
    QPointer<QWidget> m_widget;
    QPoint m_last;
    QEventLoop m_loop;
    QTimer m_check;
};

void panInternalCommand(const Run& run)
{
    QWidget* widget = run.document->FindViewWidget();
    OdGsView* view = run.document->GetActiveView();
    // Posted by a press that is over by now: nothing to follow.
    if (!widget || !view || !(QGuiApplication::mouseButtons() & Qt::MiddleButton))
        return;
    PanFollower follower(run.document, view, widget);
    follower.Run();
}

} // namespace

namespace KrExt {
void AddSelectCommands(std::vector<OdEdCommandPtr>& commands)
{
    // Selecting and grip editing work on the pickfirst set: neither
    // starting nor ending them releases it (the set and its grips stay for
    // the next command); the middle button's pan leaves it alone.
    const OdInt32 onPickset = OdEdCommand::kUsePickset | OdEdCommand::kKeepPickset;
    commands.push_back(MakeCommand("MAINSELECT", mainSelectCommand,
                                   kNameNotEchoed | OdEdCommand::kNoUndoMarker | onPickset));
    commands.push_back(MakeCommand("SNAPGRIP", snapGripCommand, kNameNotEchoed | onPickset));
    commands.push_back(MakeCommand("PAN_INTERNAL", panInternalCommand,
                                   OdEdCommand::kTransparent | kNameNotEchoed | OdEdCommand::kNoUndoMarker |
                                       OdEdCommand::kKeepPickset));
    commands.push_back(MakeCommand("DROPGEOMETRY", dropGeometryCommand, kNameNotEchoed));
}
} // namespace KrExt

int KrExt::DropEntitiesOrRefuse(const Run& run, OdDbDatabase* from, OdDbDatabase* to, OdDbBlockTableRecord* space,
                                const OdArray<OdDbObjectId>& ids, const OdGeVector3d& offset, bool move)
{
    try {
        return DropEntities(from, to, space, ids, offset, move);
    } catch (const OdError& error) {
        // A proxy stands for a class this program does not know: the
        // command is refused as a whole.
        if (error.code() != OdResult(209))
            throw;
        run.Say(tr("Command rejected due to proxy entities."));
        return -1;
    }
}
