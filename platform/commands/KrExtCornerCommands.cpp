// FILLET and CHAMFER: two lines (a line and an arc, or two arcs) picked
// beside the corner they make are joined there, through the kernel's Wv
// API helper: FILLET by an arc of the drawing's FILLETRAD (0: the two are
// trimmed or lengthened to meet), CHAMFER by a line that cuts CHAMFERA off
// the first and CHAMFERB off the second. The Polyline option does the same
// at every vertex of a lightweight polyline. The Radius and Distance
// options set the variables and ask for the objects again. What each pick
// keeps is the part of its object the pick lies on. Each command is one
// step of the drawing's undo.
#include "KrExtCommands.h"
#include "KrExtCommandsSupport.h"
#include "KrWvAPILoader.h"
#include "OdDbEntities.h"
#include "OdSysVarDict.h"
#include <cmath>

using namespace KrExt;

namespace {

QString lengthText(double value)
{
    return QString::number(std::abs(value) < 1e-12 ? 0.0 : value, 'g', 12);
}

double readLength(OdDbDatabase* database, const char* name)
{
    try {
        const OdResBufPtr value = odSysVarDictionary()->getValue(database, OdString(name));
        return value ? value->getDouble() : 0.0;
    } catch (const OdError&) {
        return 0.0;
    }
}

// Sets the drawing's length variable; false, having said why, when the
// drawing refuses the value.
bool writeLength(const Run& run, OdDbDatabase* database, const char* name, double value)
{
    try {
        odSysVarDictionary()->setValue(database, OdString(name), OdResBuf::newRb(kRtReal, value).get());
        return true;
    } catch (const OdError& e) {
        run.Say(tr("Cannot set %1 to that value: %2").arg(QLatin1String(name), QString(e.description())));
        return false;
    }
}

// A length of 0 or more, the variable's value offered for Enter; false
// for Enter (the value stays).
bool askLength(const Run& run, const QString& message, double offered, double& length)
{
    return run.AskDistance(QStringLiteral("%1 <%2>: ").arg(message, lengthText(offered)), {}, nullptr, &offered, length,
                           nullptr, nullptr, true)
           == Run::Reply::Value;
}

// What a corner command does with its settings and its two kinds of work.
struct Corner
{
    QString (*settings)(OdDbDatabase* database); // "Current settings: ...", shown before the first pick
    QString firstPrompt;   // the first pick's prompt, with its options
    QString option;        // the settings option's keyword ("Radius", "Distance")
    QString secondPrompt;  // the second pick's prompt
    QString failed;        // said when the helper joined nothing
    bool (*setUp)(const Run& run, OdDbDatabase* database);
    bool (CKrWvAPIHelper::*entities)(CKrDocument*, OdDbBlockTableRecord*, const OdArray<OdDbObjectId>&,
                                     const OdArray<OdGePoint3d>&);
    bool (CKrWvAPIHelper::*polyline)(CKrDocument*, OdDbBlockTableRecord*, const OdDbObjectId&);
};

void runCorner(const Run& run, const Corner& corner)
{
    CKrWvAPIHelper* helper = GetWvAPIHelper();
    const OdDbDatabasePtr database = run.document->GetDatabase();
    if (!helper || !database) {
        run.Say(tr("Fillets and chamfers are not available."));
        return;
    }
    const QString polyline = QStringLiteral("Polyline");
    OdDbObjectId first;
    OdGePoint3d firstPick;
    for (;;) {
        run.Say(corner.settings(database.get()));
        QString keyword;
        const Run::Reply reply =
            run.PickEntity(corner.firstPrompt, {polyline, corner.option}, first, firstPick, &keyword);
        if (reply == Run::Reply::Enter)
            return;
        if (reply == Run::Reply::Value)
            break;
        if (keyword == corner.option) {
            if (!corner.setUp(run, database.get()))
                return;
            continue;
        }
        OdDbObjectId picked;
        OdGePoint3d at;
        if (run.PickEntity(tr("Select 2D polyline: "), {}, picked, at) != Run::Reply::Value)
            return;
        if (!(helper->*corner.polyline)(run.document, WorkingSpace(run).get(), picked)) {
            run.Say(tr("Only the vertices of a lightweight polyline are joined: nothing was changed."));
            return;
        }
        run.document->Redraw();
        return;
    }
    OdDbObjectId second;
    OdGePoint3d secondPick;
    for (;;) {
        if (run.PickEntity(corner.secondPrompt, {}, second, secondPick) != Run::Reply::Value)
            return;
        if (second != first)
            break;
        run.Say(tr("The same object was picked twice: select another one."));
    }
    const OdArray<OdDbObjectId> ids{first, second};
    const OdArray<OdGePoint3d> picks{firstPick, secondPick};
    if (!(helper->*corner.entities)(run.document, WorkingSpace(run).get(), ids, picks)) {
        run.Say(corner.failed);
        return;
    }
    run.document->Redraw();
}

bool askFilletRadius(const Run& run, OdDbDatabase* database)
{
    double radius = 0.0;
    if (!askLength(run, tr("Specify fillet radius"), readLength(database, "FILLETRAD"), radius))
        return true;
    return writeLength(run, database, "FILLETRAD", radius);
}

bool askChamferDistances(const Run& run, OdDbDatabase* database)
{
    double first = 0.0, second = 0.0;
    if (!askLength(run, tr("Specify first chamfer distance"), readLength(database, "CHAMFERA"), first))
        return true;
    // The second offers the first.
    if (!askLength(run, tr("Specify second chamfer distance"), first, second))
        second = first;
    return writeLength(run, database, "CHAMFERA", first) && writeLength(run, database, "CHAMFERB", second);
}

QString filletSettings(OdDbDatabase* database)
{
    return tr("Current settings: Radius = %1").arg(lengthText(readLength(database, "FILLETRAD")));
}

QString chamferSettings(OdDbDatabase* database)
{
    return tr("Current settings: Dist1 = %1, Dist2 = %2")
        .arg(lengthText(readLength(database, "CHAMFERA")), lengthText(readLength(database, "CHAMFERB")));
}

void filletCommand(const Run& run)
{
    const Corner fillet{filletSettings,
                        tr("Select first object or [Polyline/Radius]: "),
                        QStringLiteral("Radius"),
                        tr("Select second object: "),
                        tr("The objects could not be filleted: pick two lines or arcs that a fillet of this radius "
                           "joins."),
                        askFilletRadius,
                        &CKrWvAPIHelper::FilletEntities,
                        &CKrWvAPIHelper::FilletPolyline};
    runCorner(run, fillet);
}

void chamferCommand(const Run& run)
{
    const Corner chamfer{chamferSettings,
                         tr("Select first line or [Polyline/Distance]: "),
                         QStringLiteral("Distance"),
                         tr("Select second line: "),
                         tr("The objects could not be chamfered: pick two lines or arcs that a chamfer of these "
                            "distances joins."),
                         askChamferDistances,
                         &CKrWvAPIHelper::ChamferEntities,
                         &CKrWvAPIHelper::ChamferPolyline};
    runCorner(run, chamfer);
}

} // namespace

namespace KrExt {
void AddCornerCommands(std::vector<OdEdCommandPtr>& commands)
{
    commands.push_back(MakeCommand("FILLET", filletCommand));
    commands.push_back(MakeCommand("CHAMFER", chamferCommand));
}
} // namespace KrExt
