// Nested entity picks through block references, and the drag of a set
// that a client of the C interface steers.
#include "KrDatabase.h"
#include "KrDocumentManager.h"
#include "KrGeomUtils.h"
#include "KrHostAppServices.h"
#include "KrHvtDragGenTracker.h"
#include "KrKeywordTable.h"
#include "KrPickboxCursor.h"
#include "KrSelectionRequest.h"
#include "KrUserIOImpl.h"
#include "KrViSelectionSet.h"
#include "OdDbDatabase.h"
#include <functional>
#include <gsl/gsl>

namespace {
// The selection mode of a nested pick's mode flags: the first row that
// applies.
int krNestedMode(int flags)
{
    // Flags without one of these six bits give 14, so both 0 and 0x2 land here. 0x80 is listed
    // although it has no test of its own below; that keeps it from being taken for "no mode".
    if (!(flags & (0x1 | 0x4 | 0x10 | 0x20 | 0x40 | 0x80)))
        return 14;
    // 0x1 and 0x4 together count as 0x10 does, so the pair has to be tested before the single
    // bits: 0x5 gives 1 here, while testing 0x1 first would give 9.
    if ((flags & 0x10) || ((flags & 0x1) && (flags & 0x4)))
        return 1;
    if (flags & 0x1)
        return 9;
    if (flags & 0x4)
        return 3;
    if (flags & 0x20)
        return 6;
    if (flags & 0x40)
        return 10;
    // Only 0x80 can be left here. 0x80 alone gives 5, but 0xC0 has already returned 10 through the
    // 0x40 row.
    return 5;
}
} // namespace

int CKrSelectionRequest::SelectNestedEntity(const CKrString& prompt, CKrSelectionSet* set,
                                            const CKrSelectionFilter* filter, OdGePoint3d& point, int pointGiven,
                                            OdGeMatrix3d& transform, std::vector<OdDbObjectId>& containers,
                                            int modeFlags, int removeFlags, bool keepPickfirst,
                                            std::vector<OdDbObjectId>& path)
{
    // The outputs are reset before the set is taken, so a caller that gets an early return finds
    // an identity matrix and empty lists instead of the values of an earlier pick.
    transform = OdGeMatrix3d();
    containers.clear();
    path.clear();
    if (!TakeSet(set))
        return -5001;
    m_keepPickfirst = keepPickfirst;
    // The set may arrive filled. Its count before the pick is what later tells a pick that changed
    // the set from one that did not.
    const int totalBefore = m_set->GetCount();
    const int savedRemoveFlags = m_set->GetRemoveFlags();
    m_set->SetRemoveFlags(removeFlags);
    // The filter goes to the selections, not onto the set.
    m_filter = filter ? *filter : CKrSelectionFilter();
    if (pointGiven)
        m_localPoints.insert(m_localPoints.begin(), point);
    // Both modes are saved before they are switched on, because the set belongs to the caller and
    // may already be in either of them.
    const bool savedNested = m_set->IsNestedEntSelect();
    const bool savedSubentity = m_set->IsSubentitySelection();
    m_set->SetNestedEntSelect(true);
    m_set->SetSubentitySelection(true);
    // Runs on every way out from here, the early return and exceptions included. The two modes and
    // the remove flags go back to their saved values, whereas the object filters are cleared, not
    // restored.
    const auto cleanUp = gsl::finally([&] {
        m_io.SetPrintSelectionResults(true);
        m_set->SetSubentitySelection(savedSubentity);
        m_set->SetNestedEntSelect(savedNested);
        m_set->ClearObjectFilters();
        m_set->SetRemoveFlags(savedRemoveFlags);
    });
    m_prompt = m_removePrompt = prompt;
    m_entitiesSupplied = m_pointSupplied = false;
    bool single = true;
    int result = RunSelection(krNestedMode(modeFlags), modeFlags, single);
    // This result skips all the work on point and path below, so the containers and the path stay
    // empty and the transform stays the identity.
    if (result == -5002)
        return result;
    if (m_entitiesSupplied) {
        PrintResults();
        result = 5100;
    }
    if (m_pointSupplied)
        point = m_suppliedPoint;
    // A -5005 without a keyword text counts as a pick if the set changed: two members before and
    // three after give 5100, two and two leave -5005.
    if (result == -5005 && m_io.GetLastKeyword().isEmpty() && m_set->GetCount() != totalBefore)
        result = 5100;
    if (m_set->GetCount() == 0) {
        // The first point is handed back even though nothing was selected; the result still
        // becomes -5001, also when supplied entities had just made it 5100.
        if (!m_points->empty())
            point = m_points->front();
        // A keyword or Enter stays what it is.
        if (result != -5005)
            result = -5001;
    } else if (result != -5001 && !m_points->empty()) {
        // The first collected point replaces a supplied point taken over above.
        point = m_points->front();
        const OdDbDatabasePtr database = m_document ? m_document->GetDatabase() : OdDbDatabasePtr();
        if (auto* drawing = dynamic_cast<CKrDatabase*>(database.get()))
            drawing->UpdateLastPoint(point);
    }
    if (result != -5001 && m_set->GetCount() > 0) {
        // Only the set's first member is described, however many it holds.
        path = m_set->GetEntityData(m_set->GetAt(0)).path;
        // A path of ids A, B, C gives the containers A, B, and a path of one id gives none. An
        // empty path must be kept out, since end() - 1 has no meaning for it.
        if (!path.empty()) {
            containers.assign(path.begin(), path.end() - 1);
            transform = CKrGeomUtils::GetTransform(path);
        }
    }
    return result;
}

namespace {
int krNestedPick(CKrUserIOImpl& io, CKrDocument* document, const CKrString& prompt, CKrSelectionSet* set,
                 const CKrSelectionFilter* filter, OdGePoint3d& point, int pointGiven, OdGeMatrix3d& transform,
                 std::vector<OdDbObjectId>& containers, int modeFlags, int removeFlags, bool keepPickfirst,
                 const CKrTrackerList* trackers,
                 const std::function<void(const std::function<void(CKrInputContextReactor*)>&)>& notify)
{
    // The nested pick's own request, open while the reactors hear it too.
    const CKrSelectionRequestScope own(io, 3, set, true, true, keepPickfirst);
    notify([&io](CKrInputContextReactor* r) { r->BeginNentsel(&io); });
    std::vector<OdDbObjectId> path;
    // EndNentsel reports this value if the selection throws before it has assigned a result.
    int result = -5001;
    // The reactors hear the end also when the request ends by an exception.
    const auto ended = gsl::finally([&] {
        notify([&](CKrInputContextReactor* r) { r->EndNentsel(result, &io, path, point); });
    });
    CKrSelectionRequest request(io, document);
    request.SetInputRequest(&own.Request());
    // The caller's trackers run beside the selection's own.
    request.SetCallerTrackers(trackers);
    // Stored in the local first, because the guard above reads result, path and point by reference
    // when the function is left. The request scope was declared before the guard and so closes
    // after the reactors have heard the end.
    result = request.SelectNestedEntity(prompt, set, filter, point, pointGiven, transform, containers, modeFlags,
                                        removeFlags, keepPickfirst, path);
    return result;
}
} // namespace

int CKrUserIOImpl::DoNentsel(const CKrString& prompt, CKrSelectionSet* set, const CKrSelectionFilter* filter,
                             OdGePoint3d& point, int pointGiven, OdGeMatrix3d& transform,
                             std::vector<OdDbObjectId>& containers, int modeFlags, int removeFlags,
                             const CKrTrackerList* trackers)
{
    // Differs from DoNentselKeepPickfirst only in the false passed for keepPickfirst. The lambda
    // lets the free function reach this object's reactors.
    return krNestedPick(*this, m_document, prompt, set, filter, point, pointGiven, transform, containers, modeFlags,
                        removeFlags, false, trackers, [this](const auto& f) { NotifyReactors(f); });
}

int CKrUserIOImpl::DoNentselKeepPickfirst(const CKrString& prompt, CKrSelectionSet* set,
                                          const CKrSelectionFilter* filter, OdGePoint3d& point, int pointGiven,
                                          OdGeMatrix3d& transform, std::vector<OdDbObjectId>& containers,
                                          int modeFlags, int removeFlags, const CKrTrackerList* trackers)
{
    return krNestedPick(*this, m_document, prompt, set, filter, point, pointGiven, transform, containers, modeFlags,
                        removeFlags, true, trackers, [this](const auto& f) { NotifyReactors(f); });
}

// Runs a point request whose tracker is built from the set and the callback, then narrows the
// request's result codes for the client. The caller's point is written only with 5100.
int CKrUserIOImpl::DragGen(const CKrString& prompt, CKrSelectionSet* set, KrDragGenCallback callback,
                           int cursorType, OdGePoint3d& point, const CKrTrackerList* trackers)
{
    CKrHvtDragGenTracker tracker(set, callback);
    // Cursor type 2 shows the pick box at the cursor, 1 shows no cursor at
    // all (a hidden pick box), any other the point request's own cursor.
    CKrPickboxCursor pickbox(cursorType == 2);
    // The list is copied so that the caller's own list never holds a pointer to the local pick
    // box, which is gone when this method returns.
    CKrTrackerList withCursor = trackers ? *trackers : CKrTrackerList();
    if (cursorType == 1 || cursorType == 2) {
        withCursor.push_back(&pickbox);
        trackers = &withCursor;
    }
    // The keywords the caller set, for telling a keyword from other text.
    const CKrKeywordTable keywords = m_pending ? m_pending->table : CKrKeywordTable();
    OdGePoint3d answered;
    // The keyword table was copied before this call because the request scope in GetPoint takes
    // m_pending over and empties it.
    int result = GetPoint(prompt, nullptr, nullptr, &answered, &tracker, CKrString(), false, trackers);
    // A failed tracker outranks whatever the point request answered, and point stays untouched.
    if (tracker.HasFailed())
        return -5002;
    switch (result) {
    // The last input is matched against the copied table: no candidate means other text and gives
    // 5005, one or more candidates give -5005.
    case -5005: {
        CKrString matched;
        OdArray<int> candidates;
        keywords.Match(m_lastInput, matched, candidates);
        return candidates.isEmpty() ? 5005 : -5005;
    }
    case -5002:
    case -5001:
        return result;
    case 5100:
        // The request left LASTPOINT at the point and the tracker saw it.
        point = answered;
        return 5100;
    // Codes not listed above, such as the kRtNone that GetPoint can return, become -5001.
    default:
        return -5001;
    }
}
