/*
 * Runs what a user can interrupt a point prompt with: one-shot object snaps, coordinate filters,
 * from-point, mid-point, temporary tracking points and chained tracking. Each Run method sets
 * temporary keywords, pushes a record on a stack shared by the whole program, asks for points
 * through ReadPoint and leaves its answer in point. Scope objects take back the records and snap
 * modes in reverse order on return. A modifier can be typed at another one's prompt, so the top
 * record tells a method what it is nested in.
 */
#include "KrGetPointModifier.h"
#include "KrCustomOsnapManager.h"
#include "KrUtils.h"
#include "KrDatabase.h"
#include "KrDocumentManager.h"
#include "KrInputPointManager.h"
#include "KrSystemServices.h"
#include "KrTrackingTracker.h"
#include "KrUnitsFormatter.h"
#include "KrUserIOImpl.h"
#include "KrUserIOExtendedIntersectionTracker.h"
#include "KrUserIOTracker.h"
#include "OdResBuf.h"
#include <QCoreApplication>
#include <deque>
#include <gsl/gsl>

namespace {
QString modifierTr(const char* text) { return QCoreApplication::translate("CKrGetPointModifier", text); }

// There is one stack for the program, not one per CKrUserIOImpl; records of nested modifiers lie
// in call order with the innermost last.
std::deque<KrPointModifierRecord>& modifierStack()
{
    static std::deque<KrPointModifierRecord> stack;
    return stack;
}

// The override keywords in the order they are tried, with their modes.
struct KrOverrideName
{
    const char* keyword;
    int mode;
};
// The numbers also index the tables in KrOsnapModeBits and OsnapDisplayName, so the three tables
// must be changed together.
constexpr KrOverrideName kOverrides[] = {
    {"_ENDpoint", 1},  {"_MIDpoint", 2}, {"_INTersection", 6}, {"_EXTension", 13}, {"_APPint", 12},
    {"_CENter", 3},    {"_GCENter", 11}, {"_NODe", 4},         {"_QUAdrant", 5},   {"_INSert", 7},
    {"_PERpend", 8},   {"_TANgent", 9},  {"_NEArest", 10},     {"_PARallel", 14},  {"_NONe", 0},
};

// Pops the record on every way out of a modifier.
struct KrModifierRecordScope
{
    KrModifierRecordScope(CKrUserIOImpl& io, int kind, int mask, int mode) : io(io)
    {
        KrPushPointModifier(kind, mask, mode);
    }
    ~KrModifierRecordScope()
    {
        if (!popped)
            KrPopPointModifier(&io);
    }
    // Pops before the scope ends. The flag then keeps the destructor from popping again, which
    // would take the record of the modifier around this one.
    void Pop()
    {
        if (!popped)
            KrPopPointModifier(&io);
        popped = true;
    }
    // A copy would pop twice for a single push.
    KrModifierRecordScope(const KrModifierRecordScope&) = delete;
    KrModifierRecordScope& operator=(const KrModifierRecordScope&) = delete;
    CKrUserIOImpl& io;
    bool popped = false;
};
} // namespace

void KrPushPointModifier(int kind, int mask, int mode)
{
    modifierStack().push_back(KrPointModifierRecord{kind, mask, mode, false});
}

// Drops the top record, then hands the manager its current snap point again, or null when it has
// none. Without an io the record still goes, but no snap is touched.
void KrPopPointModifier(CKrUserIOImpl* io)
{
    std::deque<KrPointModifierRecord>& stack = modifierStack();
    if (!stack.empty())
        stack.pop_back();
    if (stack.empty())
        stack.shrink_to_fit();
    CKrInputPointManager* points = io ? io->GetInputPointManager() : nullptr;
    if (!points)
        return;
    OdGePoint3d snap;
    int mode = 0;
    const bool hasSnap = points->GetOsnapPoint(false, snap, mode);
    // A snapped answer prints no selection results until the request ends.
    if (hasSnap && mode > 0)
        io->SetPrintSelectionResults(false);
    points->SetOsnapPoint(hasSnap ? &snap : nullptr, mode);
}

std::optional<KrPointModifierRecord> KrTopPointModifier()
{
    if (modifierStack().empty())
        return std::nullopt;
    return modifierStack().back();
}

// Gives the record itself rather than a copy, so that a nested filter can change it in place. The
// pointer is good until that record is popped.
KrPointModifierRecord* KrTopPointModifierRecord()
{
    return modifierStack().empty() ? nullptr : &modifierStack().back();
}

int KrPointModifierCount() { return int(modifierStack().size()); }

int KrOsnapModeBits(int mode)
{
    // OSMODE: 1 end, 2 mid, 4 centre, 8 node, 16 quadrant, 32 intersection,
    // 64 insert, 128 perpendicular, 256 tangent, 512 nearest, 1024 geometric
    // centre, 2048 apparent intersection, 4096 extension, 8192 parallel.
    static const int bits[] = {0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192};
    // Mode 6 gives 32 and mode 12 gives 2048. Modes outside the table, such as 16 for a custom
    // snap, give 0.
    return mode >= 0 && mode < int(std::size(bits)) ? bits[mode] : 0;
}

// --- Snap-mode scope ----------------------------------------------------------------------------

CKrOsnapModeScope::CKrOsnapModeScope(CKrUserIOImpl& io, int mode) : m_io(io)
{
    // Without a manager nothing is saved or changed; the destructor makes the same test and then
    // restores nothing.
    CKrInputPointManager* points = m_io.GetInputPointManager();
    if (!points)
        return;
    m_saved = points->GetCurrentOSMODE();
    // The names are collected while the snaps are still active, because the list holds active ones
    // only and would come back empty after the loop below.
    m_savedCustom = KrActiveCustomOsnaps();
    // A built-in mode snaps alone: the custom snaps rest meanwhile.
    if (CKrUtils::ConvertToOSMODE(mode) != CKrUtils::ConvertToOSMODE(16)) {
        m_customOff = true;
        if (CKrCustomOsnapManager* custom = GetKrCustomOsnapManager())
            for (const QString& name : m_savedCustom)
                custom->deactivateOsnapMode(name);
    }
    // For mode 16 this sets OSMODE to 0, so no built-in snap competes with the custom ones.
    points->SetCurrentOSMODE(KrOsnapModeBits(mode));
}

CKrOsnapModeScope::~CKrOsnapModeScope()
{
    CKrInputPointManager* points = m_io.GetInputPointManager();
    if (!points)
        return;
    // Brings back just the snaps this scope switched off. A scope nested in another that rested
    // them saved an empty list and leaves their return to the outer one.
    if (m_customOff)
        if (CKrCustomOsnapManager* custom = GetKrCustomOsnapManager())
            for (const QString& name : m_savedCustom)
                custom->activateOsnapMode(name);
    points->SetCurrentOSMODE(m_saved);
}

QStringList KrActiveCustomOsnaps()
{
    QStringList active;
    if (CKrCustomOsnapManager* custom = GetKrCustomOsnapManager())
        for (const QString& name : custom->getAllModes())
            if (custom->isActive(name))
                active << name;
    return active;
}

// --- The modifier -------------------------------------------------------------------------------

CKrGetPointModifier::CKrGetPointModifier(CKrUserIOImpl& io, CKrTracker* tracker, const CKrTrackerList* trackers)
    : m_io(io), m_tracker(tracker)
{
    if (trackers)
        m_trackers = *trackers;
}

// Matches the keyword as a prefix, whatever its case, and accepts it when exactly one name fits.
// "_end" fits _ENDpoint alone and gives 1; "_IN" fits both _INTersection and _INSert and is
// refused, as is an empty keyword. The built-in names need their underscore, so "END" can match a
// custom snap only.
int CKrGetPointModifier::OverrideMode(const CKrString& keyword, int& mode)
{
    const QString wanted = QString(keyword).toUpper();
    int found = -1;
    int count = 0;
    for (const KrOverrideName& name : kOverrides)
        if (!wanted.isEmpty() && QString::fromLatin1(name.keyword).toUpper().startsWith(wanted)) {
            found = name.mode;
            ++count;
        }
    // A custom snap of the keyword's name (as typed, or without the
    // underscore that makes a word global).
    if (CKrCustomOsnapManager* custom = GetKrCustomOsnapManager()) {
        const QString name = keyword;
        if (!name.isEmpty() &&
            (custom->getCustomOsnapMode(name) ||
             (name.startsWith(QLatin1Char('_')) && custom->getCustomOsnapMode(name.mid(1))))) {
            // A custom snap counts as one more match, so a name that also begins a built-in
            // keyword becomes ambiguous and fails.
            found = 16;
            ++count;
        }
    }
    if (count != 1)
        return kRtError;
    // Written on success only; a refused keyword leaves the caller's mode as it was.
    mode = found;
    return kRtNorm;
}

bool CKrGetPointModifier::IsOsnapOverride(const CKrString& keyword)
{
    int mode = 0;
    return OverrideMode(keyword, mode) == kRtNorm;
}

// The mode is the index into the names, so the order of the table matters. Other modes, custom
// snaps' 16 among them, share the general name.
CKrString CKrGetPointModifier::OsnapDisplayName(int mode)
{
    static const char* const names[] = {"None",         "End point",     "Midpoint",      "Center point",
                                        "Node",         "Quadrant point", "Intersection", "Insert",
                                        "Perpendicular", "Tangent",      "Nearest",       "Geometric Center",
                                        "Virtual intersection", "Extension", "Parallel"};
    if (mode >= 0 && mode < int(std::size(names)))
        return CKrString(modifierTr(names[mode]));
    return CKrString(modifierTr("ESnaps"));
}

// The prompts of all modifiers pass through here, which hands along the trackers given to the
// constructor beside the one for this prompt.
int CKrGetPointModifier::ReadPoint(const CKrString& prompt, OdGePoint3d& point, CKrTracker* tracker)
{
    return m_io.GetPointInternal(false, prompt, nullptr, &point, tracker, CKrString(), &m_trackers);
}

void CKrGetPointModifier::ReportNotFound(int mode)
{
    const CKrString text(QStringLiteral("\n") + modifierTr("No %1 found for specified point.").arg(OsnapDisplayName(mode)));
    if (CKrSystemServices* services = GetKrSystemServices())
        services->WriteToCommandWindow(text, m_io.GetDocument(), false);
}

int CKrGetPointModifier::RunOsnapOverride(const CKrString& keyword, OdGePoint3d& point)
{
    // An override typed while another override is on top is turned down before its keyword is
    // looked at, and the running one keeps its mode.
    const auto top = KrTopPointModifier();
    if (top && top->kind == 6)
        return kRtNone;
    int mode = 0;
    if (OverrideMode(keyword, mode) != kRtNorm)
        return kRtError;
    const CKrUserIOImpl::CKrTemporaryKeywords keywords(m_io, 0x80);
    // Declared after the keywords, so the record is popped before they are put back.
    const KrModifierRecordScope record(m_io, 6, 0, mode);
    if (CKrInputPointManager* points = m_io.GetInputPointManager()) {
        points->EnableOtrackCalculation(false);
        points->EnableOsnapCalculation(true);
    }
    point = OdGePoint3d();
    // Modes 6 and 12 may need two curves and therefore a second pick; the other modes get by with
    // one.
    return mode == 6 || mode == 12 ? IntersectionPick(mode, point) : GeneralPick(mode, point);
}

// Asks for one point under the snap mode and replaces the pick by what that mode finds there. A
// failed prompt returns its own code; a pick where nothing is found reports that and returns
// kRtNone, with point left unset.
int CKrGetPointModifier::GeneralPick(int mode, OdGePoint3d& point)
{
    const CKrOsnapModeScope scope(m_io, mode);
    CKrString prompt = QStringLiteral("\n");
    // Perpendicular, tangent, nearest and parallel ask with "to ", the other snaps with "of ", and
    // mode 0 with a bare line feed.
    if (mode == 8 || mode == 9 || mode == 10 || mode == 14)
        prompt += modifierTr("to ");
    else if (mode != 0)
        prompt += modifierTr("of ");
    OdGePoint3d picked;
    const int code = ReadPoint(prompt, picked, m_tracker);
    if (code != kRtNorm)
        return code;
    // Mode 0 means no snapping, so the pick itself is the answer.
    if (mode == 0) {
        point = picked;
        return kRtNorm;
    }
    CKrInputPointManager* points = m_io.GetInputPointManager();
    OdGePoint3d snap;
    int snapMode = 0;
    // Extension and parallel, and a custom snap while there is a tracking
    // point: the path of a curve acquired while the cursor rested on it.
    // The pick is put on that path (where two paths cross there, on the
    // crossing); the curves must have been followed for this very mode.
    const bool pathMode = mode == KrCurvesHelper::kOsModeExtension || mode == KrCurvesHelper::kOsModeParallel;
    if (points && (pathMode || mode == 16)) {
        OdGePoint3d tracked;
        KrCurvesHelper::TrackingCurve first, second;
        points->SetPrimaryPoint(picked, false);
        const bool hasTracking = points->GetOtrackPointAndCurves(tracked, first, second);
        if (pathMode || hasTracking) {
            // The second path is optional, but one followed for another mode spoils the result:
            // with mode 13, a first path of 13 and a second of 14 count as not found.
            if (!hasTracking || first.snapMode != mode || (!second.id.isNull() && second.snapMode != mode)) {
                ReportNotFound(mode);
                return kRtNone;
            }
            // The acquired curves served this point; the next one starts
            // afresh (a miss keeps them for the prompt's next try).
            points->ClearOtrackCurves();
            point = tracked;
            return kRtNorm;
        }
    } else if (pathMode) {
        // Without a manager no path can be asked for, so extension and parallel end here.
        ReportNotFound(mode);
        return kRtNone;
    }
    // A snap point the manager already has is taken first; failing that, the pick becomes the
    // primary point and the manager is asked again.
    bool found = points && points->GetOsnapPoint(false, snap, snapMode);
    if (!found && points) {
        points->SetPrimaryPoint(picked, false);
        found = points->GetOsnapPoint(true, snap, snapMode);
    }
    if (!found) {
        ReportNotFound(mode);
        return kRtNone;
    }
    point = snap;
    return kRtNorm;
}

// Looks for a crossing at the first pick and, when that yields just one curve, asks for a second
// pick to cross it with. One tracker serves both prompts, since it carries the first curve over to
// the second Compute.
int CKrGetPointModifier::IntersectionPick(int mode, OdGePoint3d& point)
{
    const CKrString prompt(QStringLiteral("\n") + modifierTr("of "));
    CKrUserIOExtendedIntersectionTracker tracker(m_tracker, mode);
    const CKrOsnapModeScope scope(m_io, mode);
    CKrInputPointManager* points = m_io.GetInputPointManager();
    OdGePoint3d picked;
    int code = ReadPoint(prompt, picked, &tracker);
    if (code != kRtNorm)
        return code;
    // The curves are looked for where the pick was; a crossing right there
    // is the running snap point (found anew at the pick, as a manager that
    // follows the cursor would have it).
    if (points) {
        points->SetPrimaryPoint(picked, false);
        OdGePoint3d atPick;
        int atPickMode = 0;
        points->GetOsnapPoint(true, atPick, atPickMode);
        tracker.Compute(points, points->GetViewDirection());
    }
    if (tracker.IsFound()) {
        point = tracker.GetResultPoint();
        return kRtNorm;
    }
    if (points && tracker.HasFirstCurve()) {
        // This inner scope saves the mode set by the outer one and restores it first; the outer
        // scope then restores the mode from before the override.
        const CKrOsnapModeScope second(m_io, mode);
        tracker.SetSecondStage(true);
        code = ReadPoint(CKrString(modifierTr("and ")), picked, &tracker);
        if (code != kRtNorm)
            return code;
        // The second pick must be the primary point before Compute runs, as with the first pick.
        points->SetPrimaryPoint(picked, false);
        tracker.Compute(points, points->GetViewDirection());
        if (tracker.IsFound()) {
            point = tracker.GetResultPoint();
            return kRtNorm;
        }
    }
    ReportNotFound(mode);
    return kRtNone;
}

// --- Filters, from-point, mid-point, temporary tracking point -----------------------------------

int CKrGetPointModifier::RunCoordinateFilter(int mask, OdGePoint3d& point)
{
    if (KrPointModifierRecord* top = KrTopPointModifierRecord(); top && top->kind == 1) {
        // Typed at a filter's prompt: the running filter asks again for the
        // coordinates of this mask, also when the mask is the same.
        top->mask = mask;
        top->retarget = true;
        return kRtNorm;
    }
    const CKrUserIOImpl::CKrTemporaryKeywords keywords(m_io, 0);
    const KrModifierRecordScope record(m_io, 1, mask, -1);
    CKrUnitsFormatter& formatter = m_io.GetUnitsFormatter();
    // The bits stand for coordinates still to be given: 0x100 X, 0x200 Y, 0x400 Z. With mask
    // 0x300, a first pick at (3,4,9) supplies X and Y and leaves 0x400, so the prompt says "(need
    // Z) "; a second pick at (7,8,5) adds Z, and the result is (3,4,5).
    int missing = 0x700;
    bool firstPass = true;
    // An alias of the caller's point: coordinates not yet replaced keep the caller's values, and a
    // prompt that fails midway leaves those already taken in place.
    OdGePoint3d& p = point;
    for (;;) {
        KrPointModifierRecord* top = KrTopPointModifierRecord();
        const int c = top ? top->mask : mask;
        CKrString prompt;
        if (firstPass || missing == 0x700) {
            prompt = QStringLiteral("\n") + modifierTr("of ");
        } else {
            QString letters;
            if (missing & 0x100)
                letters += QLatin1Char('X');
            if (missing & 0x200)
                letters += QLatin1Char('Y');
            if (missing & 0x400)
                letters += QLatin1Char('Z');
            prompt = modifierTr("(need %1) ").arg(letters);
        }
        OdGePoint3d q;
        const int code = ReadPoint(prompt, q, m_tracker);
        if (code != kRtNorm)
            return code;
        // Fetched again because a filter typed during ReadPoint may have changed this record
        // meanwhile.
        top = KrTopPointModifierRecord();
        if (top && (top->mask != c || top->retarget)) {
            // Retargeted: this pass's point is dropped, the pass repeats.
            top->retarget = false;
            firstPass = true;
            missing = 0x700;
            continue;
        }
        // The first pass takes the coordinates of the mask, later passes those still missing. A
        // mask of 0 takes nothing at first; the next pass, with 0x700 still missing, takes all
        // three.
        const int use = firstPass ? c : missing;
        if (use) {
            // The coordinates are mixed in the UCS, so X, Y and Z follow the user's axes, and the
            // result is converted back afterwards.
            OdGePoint3d pu = formatter.PointToUCS(p);
            OdGePoint3d qu = formatter.PointToUCS(q);
            const int missingCount = ((missing & 0x100) ? 1 : 0) + ((missing & 0x200) ? 1 : 0) + ((missing & 0x400) ? 1 : 0);
            double r = 0;
            // With a single coordinate left, a last keyword that reads as a number answers for it.
            // Typing 12.5 for a missing Z fills all of qu with 12.5, of which Z alone is used
            // below.
            if (!firstPass && missingCount == 1
                && formatter.StringToReal(m_io.GetLastKeyword().toOdString(), r, false, true) == kRtNorm)
                qu = OdGePoint3d(r, r, r);
            if (use & 0x100) {
                pu.x = qu.x;
                missing &= ~0x100;
            }
            if (use & 0x200) {
                pu.y = qu.y;
                missing &= ~0x200;
            }
            if (use & 0x400) {
                pu.z = qu.z;
                missing &= ~0x400;
            }
            p = formatter.PointFromUCS(pu);
        }
        if (missing == 0)
            return kRtNorm;
        firstPass = false;
    }
}

// Asks for a base point and then for the answer as an offset from it, with the base point set in
// the manager during the second prompt.
int CKrGetPointModifier::RunFromPoint(OdGePoint3d& point)
{
    const CKrUserIOImpl::CKrTemporaryKeywords keywords(m_io, 0);
    const KrModifierRecordScope record(m_io, 2, 0, -1);
    point = OdGePoint3d();
    OdGePoint3d base;
    int code = ReadPoint(CKrString(QStringLiteral("\n") + modifierTr("Base point")), base, m_tracker);
    if (code != kRtNorm)
        return code;
    const OdDbDatabasePtr db = m_io.GetDocument() ? m_io.GetDocument()->GetDatabase() : OdDbDatabasePtr();
    // LASTPOINT keeps the base after this method returns, unlike the manager's base point, which
    // is put back.
    if (auto* database = dynamic_cast<CKrDatabase*>(db.get()))
        database->setLASTPOINT(base);
    CKrInputPointManager* points = m_io.GetInputPointManager();
    OdGePoint3d savedBase;
    const bool hadBase = points && points->GetBasePoint(savedBase);
    if (points)
        points->SetBasePoint(&base);
    // Runs after the offset prompt in the return statement has finished and before the record is
    // popped, also when that prompt fails. If there was no base point before, null clears this
    // one.
    const auto restore = gsl::finally([&] {
        if (points)
            points->SetBasePoint(hadBase ? &savedBase : nullptr);
    });
    return ReadPoint(CKrString(modifierTr("(Offset)")), point, m_tracker);
}

// Averages two picks in each coordinate: (0,0,0) and (4,6,2) give (2,3,1). If either prompt fails,
// its code is returned and point stays at the origin.
int CKrGetPointModifier::RunMidPoint(OdGePoint3d& point)
{
    const CKrUserIOImpl::CKrTemporaryKeywords keywords(m_io, 0x80);
    const KrModifierRecordScope record(m_io, 3, 0, -1);
    point = OdGePoint3d();
    OdGePoint3d first;
    int code = ReadPoint(CKrString(QStringLiteral("\n") + modifierTr("First point of mid")), first, m_tracker);
    if (code != kRtNorm)
        return code;
    OdGePoint3d second;
    code = ReadPoint(CKrString(QStringLiteral("\n") + modifierTr("Second point of mid")), second, m_tracker);
    if (code == kRtNorm)
        point = OdGePoint3d((first.x + second.x) * 0.5, (first.y + second.y) * 0.5, (first.z + second.z) * 0.5);
    return code;
}

int CKrGetPointModifier::RunTemporaryTrackingPoint(OdGePoint3d& point)
{
    // A temporary point cannot be asked for directly within another one; the code -5003 sets this
    // case apart from a failed prompt.
    const auto top = KrTopPointModifier();
    if (top && top->kind == 5)
        return -5003;
    const CKrUserIOImpl::CKrTemporaryKeywords keywords(m_io, 0x80);
    KrModifierRecordScope record(m_io, 5, 0, -1);
    point = OdGePoint3d();
    OdGePoint3d tracked;
    const int code = ReadPoint(CKrString(QStringLiteral("\n") + modifierTr("Specify temporary point") + QStringLiteral(": ")),
                               tracked, m_tracker);
    // The record is popped here, not at the end, so that the snap refresh of the pop is over
    // before the new tracking point is added.
    record.Pop();
    if (code != kRtNorm)
        return code;
    if (CKrInputPointManager* points = m_io.GetInputPointManager())
        points->AddOtrackBasePoint(tracked, true);
    point = tracked;
    // The interrupted prompt asks again, with the new tracking point.
    return kRtNone;
}

// Chains points, each found from the one before, until Enter or an empty keyword gives the last as
// the answer. Another failure code ends the chain and leaves point at the origin.
int CKrGetPointModifier::RunTracking(OdGePoint3d& point)
{
    const CKrUserIOImpl::CKrTemporaryKeywords keywords(m_io, 0x80);
    const KrModifierRecordScope record(m_io, 4, 0, -1);
    point = OdGePoint3d();
    CKrInputPointManager* points = m_io.GetInputPointManager();
    if (points)
        points->EnableOtrackCalculation(false);
    OdGePoint3d current;
    int code = ReadPoint(CKrString(QStringLiteral("\n") + modifierTr("First temporary point")), current, nullptr);
    if (code != kRtNorm)
        return code;
    OdGePoint3d origin;
    // These axes stand in for the working plane when there is no manager to ask.
    OdGeVector3d xAxis(1.0, 0.0, 0.0), yAxis(0.0, 1.0, 0.0);
    if (points)
        points->GetWorkingPlaneSystem(origin, xAxis, yAxis);
    const CKrString prompt(QStringLiteral("\n") + modifierTr("Next point (Press ENTER to end inferencing) "));
    CKrUnitsFormatter& formatter = m_io.GetUnitsFormatter();
    OdGeVector3d direction = xAxis;
    for (;;) {
        // Each step starts from the last tracking point, going on the way
        // the last step went until the cursor turns it.
        CKrTrackingTracker tracker(current, xAxis, yAxis);
        tracker.SetDirection(direction);
        // Declared after the tracker, so it is destroyed first and can still read the direction
        // from it. It runs on each way out of a pass, also on continue.
        const auto keepDirection = gsl::finally([&] { direction = tracker.GetDirection(); });
        OdGePoint3d next;
        code = ReadPoint(prompt, next, &tracker);
        if (code == kRtNone) {
            // Enter: the last tracking point answers.
            point = current;
            return kRtNorm;
        }
        if (code == kRtKeyword) {
            const CKrString text = m_io.GetLastKeyword();
            double distance = 0.0;
            if (text.isEmpty()) {
                point = current;
                return kRtNorm;
            }
            // A typed number is a distance from the current point, which the tracker turns into
            // the next one. Text that is no number changes nothing, and the prompt comes again.
            if (formatter.StringToReal(text.toOdString(), distance, false, true) == kRtNorm)
                current = tracker.GetTrackingPoint(distance);
            continue;
        }
        if (code != kRtNorm)
            return code;
        // The tracker, not the raw pick, decides the next tracking point, and the next pass starts
        // from there.
        current = tracker.GetTrackingPoint(next);
    }
}
