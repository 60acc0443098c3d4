// UCS: the user coordinate system that typed points are read in, of the
// space the drawing works in (model space, or a layout's sheet). A new
// origin (the axes kept), the world system again, or the previous system.
// Each change first remembers the system it leaves in the drawing's history
// of coordinate systems (the "CCS" history stack, one list per space), and
// Previous steps back through that list. Each change is one step of the
// drawing's undo; a change to the system already current changes nothing.
#include "KrCCSInfo.h"
#include "KrExtCommands.h"
#include "KrExtCommandsSupport.h"
#include "KrHistoryStack.h"
#include "OdDbSymbolTables.h"

using namespace KrExt;

namespace {

// The drawing's coordinate-system history: its stack operations work on
// the list of the space active in the drawing; null without one.
CKrHistoryStack* ucsHistory(CKrDatabase* database)
{
    CKrDatabaseHistory* history = database->GetDatabaseHistory();
    return history ? history->GetHistory(CKrString(QStringLiteral("CCS"))) : nullptr;
}

// The name of the record's named system, empty when it is none or the
// named record has gone since.
OdString namedSystem(const CKrCCSInfo& info)
{
    const OdDbObjectId id = info.GetNamedCCS();
    if (id.isNull() || id.isErased())
        return OdString();
    OdDbObjectPtr object;
    if (id.openObject(object, OdDb::kForRead) != eOk)
        return OdString();
    const auto* record = OdDbUCSTableRecord::cast(object.get());
    return record ? record->getName() : OdString();
}

// The record's system becomes the current one of its space: origin, axes
// and name.
void makeCurrent(CKrDatabase* database, const CKrCCSInfo& info)
{
    const bool paper = info.IsPaperSpace();
    if (paper)
        database->SetPUCS(info.GetOrigin(), info.GetXAxis(), info.GetYAxis());
    else
        database->SetUCS(info.GetOrigin(), info.GetXAxis(), info.GetYAxis());
    database->setHeaderVar(OdString(paper ? "PUCSNAME" : "UCSNAME"), OdResBuf::newRb(2, namedSystem(info)).get());
}

// Changes to the system `next`, remembering the current one; nothing when
// `next` is the current one.
void changeTo(const Run& run, CKrDatabase* database, const CKrCCSInfo& current, const CKrCCSInfo& next)
{
    if (next == current)
        return;
    if (auto* history = dynamic_cast<CKrCCSHistory*>(ucsHistory(database)))
        history->PushCCS(current);
    makeCurrent(database, next);
    run.document->Redraw();
}

void ucsCommand(const Run& run)
{
    CKrDatabase* database = DatabaseOf(run.document);
    if (!database)
        return;
    CKrCCSInfo current;
    current.Init(database);
    const QString world = QStringLiteral("World");
    const QString previous = QStringLiteral("Previous");
    const QString origin = QStringLiteral("Origin");
    // A point answered at once is the new origin; Enter is World.
    OdGePoint3d point;
    QString keyword;
    Run::Reply reply = run.AskPoint(tr("Specify origin of UCS or [World/Previous/Origin] <World>: "),
                                    {world, previous, origin}, nullptr, point, &keyword);
    if (reply == Run::Reply::Enter || (reply == Run::Reply::Keyword && keyword == world)) {
        CKrCCSInfo worldSystem;
        worldSystem.Set(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, OdDbObjectId(), 0,
                        current.IsPaperSpace());
        changeTo(run, database, current, worldSystem);
        return;
    }
    if (reply == Run::Reply::Keyword && keyword == previous) {
        CKrHistoryStack* stack = ucsHistory(database);
        const auto* history = dynamic_cast<CKrCCSHistory*>(stack);
        const CKrCCSInfo* top = history ? history->TopCCS() : nullptr;
        if (!top) {
            run.Say(tr("There is no previous UCS."));
            return;
        }
        const CKrCCSInfo back = *top;
        stack->Pop();
        makeCurrent(database, back);
        run.document->Redraw();
        return;
    }
    if (reply == Run::Reply::Keyword) {
        // Origin: the new origin asked for on its own; Enter keeps it.
        if (run.AskPoint(tr("Specify new origin point <0,0,0>: "), {}, nullptr, point) != Run::Reply::Value)
            return;
    }
    CKrCCSInfo moved;
    moved.Set(point, current.GetXAxis(), current.GetYAxis(), OdDbObjectId(), 0, current.IsPaperSpace());
    changeTo(run, database, current, moved);
}

} // namespace

namespace KrExt {
void AddUcsCommands(std::vector<OdEdCommandPtr>& commands)
{
    commands.push_back(MakeCommand("UCS", ucsCommand));
}
} // namespace KrExt
