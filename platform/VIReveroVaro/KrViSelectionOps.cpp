// The selections of a selection set: through a view (pick box, windows,
// polygons, fence) and from the drawing (last, all, given ids), merged as
// the set's remove and toggle modes ask.
#include "KrDrawingQueries.h"
#include "KrDocumentManager.h"
#include "KrViSelectionSet.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdGsView.h"
#include <algorithm>
#include <cmath>

namespace {
// The entity behind the id, when it exists and is not erased.
bool krViLiveEntity(const OdDbObjectId& id)
{
    if (id.isNull())
        return false;
    OdDbObjectPtr object;
    if (id.openObject(object, OdDb::kForRead) != eOk || object.isNull() || object->isErased())
        return false;
    return dynamic_cast<OdDbEntity*>(object.get()) != nullptr;
}

// The block that holds what the drawing shows now: the block editor's space
// while it is open, the active layout's, else model space.
OdDbObjectId krViCurrentSpace(const OdDbDatabasePtr& database)
{
    if (database.isNull())
        return OdDbObjectId();
    const OdDbObjectId editor = KrGetBlockEditorSpace(database.get());
    if (!editor.isNull())
        return editor;
    const OdDbObjectId active = database->getActiveLayoutBTRId();
    return active.isNull() ? database->getModelSpaceId() : active;
}

// The block's entity ids in the order the record lists them; empty for a null id, for one that
// does not open and for an object that is no block record. Whether each entity is still live is
// left to the callers, which ask krViLiveEntity.
std::vector<OdDbObjectId> krViEntitiesOf(const OdDbObjectId& block)
{
    std::vector<OdDbObjectId> ids;
    OdDbObjectPtr object;
    if (block.isNull() || block.openObject(object, OdDb::kForRead) != eOk)
        return ids;
    if (auto* record = dynamic_cast<OdDbBlockTableRecord*>(object.get())) {
        const OdArray<OdDbObjectId> entities = record->entityIds();
        for (unsigned i = 0; i < entities.length(); ++i)
            ids.push_back(entities[i]);
    }
    return ids;
}
} // namespace

// Contains looks at the list as it is being rebuilt, so repeats fall out even while duplicates are
// allowed: A, null, B, A becomes A, B. An id that was no member before gets no selection record
// here, and GetMemberSelection then answers with a default one.
void CKrSelectionSetImplPrivate::SetIdArray(const std::vector<OdDbObjectId>& ids)
{
    m_ids.clear();
    for (const OdDbObjectId& id : ids)
        if (!id.isNull() && !Contains(id))
            m_ids.push_back(id);
    // Paths and selection records of ids that are in the new list too are kept; the others go,
    // since both lists may only speak of members.
    m_paths.erase(std::remove_if(m_paths.begin(), m_paths.end(),
                                 [this](const auto& entry) { return !Contains(entry.first); }),
                  m_paths.end());
    m_selections.erase(std::remove_if(m_selections.begin(), m_selections.end(),
                                      [this](const auto& entry) { return !Contains(entry.first); }),
                       m_selections.end());
    UpdateHighlight();
}

// The common end of the selections here: filters the ids, counts them and changes the members by
// the current mode. The answer tells whether something was found, not whether the set changed, so
// picking an entity that is a member already still gives true.
bool CKrSelectionSetImplPrivate::MergeFound(const std::vector<OdDbObjectId>& ids, const CKrSelectionFilter& filter)
{
    // The temporary set takes each id once. Without that, an id given twice would be added and
    // taken out again in toggle mode.
    CKrTemporarySet found(*this);
    for (const OdDbObjectId& id : ids)
        if (!filter || filter(id))
            found.AddEntity(id, {}, 1);
    m_found = int(found.GetEntries().size());
    // Remove mode is asked first and so wins when both modes are on.
    if (m_removeMode) {
        MergeImpl(found, false);
    } else if (m_toggleMode) {
        // RemoveId answers false for an id that is no member, and that is the one to add. With
        // members A, B and found B, C the set ends as A, C.
        for (const CKrTemporarySet::Entry& entry : found.GetEntries())
            if (!RemoveId(entry.id))
                AddMember(entry.id);
        // RemoveId and AddMember leave the view alone, so it is brought up to date once after the
        // loop; MergeImpl does this itself in the other branches.
        UpdateHighlight();
    } else {
        MergeImpl(found, true);
    }
    return m_found > 0;
}

// Turns the world points into device pixels, lets the view pick, and sorts the hits into those
// seen through a layout's viewport (kept in m_paperResults) and candidates for membership, which
// go through MergeFound. Hits through viewports do not count for the answer or for m_found.
bool CKrSelectionSetImplPrivate::SelectThroughView(const std::vector<OdGePoint3d>& points, OdGsView* view, int mode,
                                                   const CKrSelectionFilter& filter, bool oneEntity)
{
    // Both are reset before the early return, so a call without a view or points reports nothing
    // found instead of the results of the selection before it; the members stay as they are.
    m_found = 0;
    m_paperResults.clear();
    if (!view || points.empty())
        return false;
    std::vector<OdGePoint2d> pixels;
    for (const OdGePoint3d& p : points)
        pixels.push_back(view->worldToDevice(p));
    std::vector<OdDbObjectId> ids;
    std::vector<std::vector<OdDbObjectId>> paths;
    for (const OdGsPickedPath& path : view->pick(pixels.data(), int(pixels.size()), OdGsView::SelectionMode(mode))) {
        if (path.ids.empty())
            continue;
        if (path.viewport) {
            // Seen through a viewport of the layout: a result of that
            // viewport's, not a member.
            const OdDbObjectId viewport(path.viewport);
            auto result = std::find_if(m_paperResults.begin(), m_paperResults.end(),
                                       [&](const auto& entry) { return entry.first == viewport; });
            if (result == m_paperResults.end()) {
                // The viewport gets its set at its first hit, before the filter is asked, so a
                // result can be empty when the filter refuses all its hits.
                m_paperResults.emplace_back(viewport, std::make_unique<CKrSelectionSetImplPrivate>(m_document, false, false));
                // Adding may move the vector's storage and make the earlier iterator invalid, so
                // it is taken anew.
                result = m_paperResults.end() - 1;
            }
            const OdDbObjectId id(path.top());
            if (!filter || filter(id)) {
                // Each hit that passes the filter replaces the one before, which leaves the last
                // one for this viewport. The ids are written straight into the result, so the
                // remove and toggle modes of this set do not apply to it.
                if (oneEntity)
                    result->second->m_ids.clear();
                if (!result->second->Contains(id))
                    result->second->m_ids.push_back(id);
            }
            continue;
        }
        // A nested pick takes the innermost entity hit, and its path.
        const OdDbObjectId id(m_nested ? path.ids.back() : path.top());
        // The same entity can come up by more than one path; the first path is the one kept.
        if (std::find(ids.begin(), ids.end(), id) != ids.end())
            continue;
        ids.push_back(id);
        paths.emplace_back(path.ids.begin(), path.ids.end());
    }
    // The topmost entity is the one drawn last.
    if (oneEntity && ids.size() > 1) {
        // Both lists are cut alike, because an id and its path are matched by index below: from A,
        // B, C only C and its path stay.
        ids.erase(ids.begin(), ids.end() - 1);
        paths.erase(paths.begin(), paths.end() - 1);
    }
    // What it adds is known as found by this selection's method and points.
    m_merging.points = points;
    switch (mode) {
    case OdGsView::kPoint: m_merging.method = CKrMemberSelection::kPick; break;
    case OdGsView::kWindow:
    case OdGsView::kWPoly: m_merging.method = CKrMemberSelection::kWindow; break;
    case OdGsView::kCrossing:
    case OdGsView::kCPoly: m_merging.method = CKrMemberSelection::kCrossing; break;
    case OdGsView::kFence: m_merging.method = CKrMemberSelection::kFence; break;
    default: m_merging.method = CKrMemberSelection::kGiven; m_merging.points.clear(); break;
    }
    // AddMember copies m_merging into the record of each member it adds, so it must be filled in
    // before this call. It is reset right after, or a later Append would be recorded with this
    // selection's method and points.
    const bool found = MergeFound(ids, filter);
    m_merging = CKrMemberSelection();
    if (m_nested)
        for (size_t i = 0; i < ids.size(); ++i)
            KeepPath(ids[i], paths[i]);
    return found;
}

std::vector<const CKrSelectionSet*> CKrSelectionSetImplPrivate::GetPaperSpaceResults() const
{
    std::vector<const CKrSelectionSet*> results;
    for (const auto& entry : m_paperResults)
        results.push_back(entry.second.get());
    return results;
}

// The index is the position in GetPaperSpaceResults; one outside that list gives a null id.
OdDbObjectId CKrSelectionSetImplPrivate::GetPaperSpaceViewport(int index) const
{
    return index >= 0 && index < int(m_paperResults.size()) ? m_paperResults[size_t(index)].first : OdDbObjectId();
}

// Lends the view a pick box of the wanted size for one pick and then restores the view's own,
// which other users of the view rely on.
bool CKrSelectionSetImplPrivate::SelectByPoint(const OdGePoint3d& point, double aperture, OdGsView* view,
                                               const CKrSelectionFilter& filter, bool oneEntity)
{
    // Sets the found count to zero and answers false in one expression.
    if (!view)
        return (m_found = 0) != 0;
    const int before = view->pickBoxSize();
    const double pixels = aperture * view->pixelsPerUnit();
    // At 12 pixels per unit an aperture of 0.5 gives a box size of 6, and one of 200 would give
    // 2400 and is held at 1000. A product that is infinite or not a number keeps the present size,
    // as it could not be turned into an int.
    view->setPickBoxSize(std::isfinite(pixels) ? int(std::lround(std::min(pixels, 1000.0))) : before);
    const bool found = SelectThroughView({point}, view, OdGsView::kPoint, filter, oneEntity);
    view->setPickBoxSize(before);
    return found;
}

bool CKrSelectionSetImplPrivate::SelectByBox(const OdGePoint3d& first, const OdGePoint3d& second, OdGsView* view,
                                             const CKrSelectionFilter& filter)
{
    // The direction is judged in device pixels, so a turned view counts as the user sees it. From
    // x 300 to x 100 is a crossing window; equal x values make a plain window.
    if (view && view->worldToDevice(second).x < view->worldToDevice(first).x)
        return SelectByCrossingWindow(first, second, view, filter);
    return SelectByWindow(first, second, view, filter);
}

bool CKrSelectionSetImplPrivate::SelectByWindow(const OdGePoint3d& first, const OdGePoint3d& second, OdGsView* view,
                                                const CKrSelectionFilter& filter)
{
    return SelectThroughView({first, second}, view, OdGsView::kWindow, filter, false);
}

bool CKrSelectionSetImplPrivate::SelectByCrossingWindow(const OdGePoint3d& first, const OdGePoint3d& second,
                                                        OdGsView* view, const CKrSelectionFilter& filter)
{
    return SelectThroughView({first, second}, view, OdGsView::kCrossing, filter, false);
}

bool CKrSelectionSetImplPrivate::SelectByPolygon(const std::vector<OdGePoint3d>& points, OdGsView* view,
                                                 const CKrSelectionFilter& filter)
{
    return SelectThroughView(points, view, OdGsView::kWPoly, filter, false);
}

bool CKrSelectionSetImplPrivate::SelectByCrossingPolygon(const std::vector<OdGePoint3d>& points, OdGsView* view,
                                                         const CKrSelectionFilter& filter)
{
    return SelectThroughView(points, view, OdGsView::kCPoly, filter, false);
}

bool CKrSelectionSetImplPrivate::SelectByFence(const std::vector<OdGePoint3d>& points, OdGsView* view,
                                               const CKrSelectionFilter& filter)
{
    return SelectThroughView(points, view, OdGsView::kFence, filter, false);
}

// Walks the space from its end and takes the first live entity, so erased ones at the end are
// passed over. The current mode applies here too: in remove mode the last entity is taken out.
bool CKrSelectionSetImplPrivate::SelectLast()
{
    const OdDbDatabasePtr database = m_document ? m_document->GetDatabase() : OdDbDatabasePtr();
    const std::vector<OdDbObjectId> entities = krViEntitiesOf(krViCurrentSpace(database));
    for (auto it = entities.rbegin(); it != entities.rend(); ++it)
        if (krViLiveEntity(*it))
            return MergeFound({*it}, nullptr);
    // Merging nothing still sets the found count to zero.
    return MergeFound({}, nullptr);
}

// Without a document or database the space is null and the list empty. The filter is asked only
// about live entities, so it may open the ids it is given.
bool CKrSelectionSetImplPrivate::SelectAll(const CKrSelectionFilter& filter)
{
    const OdDbDatabasePtr database = m_document ? m_document->GetDatabase() : OdDbDatabasePtr();
    std::vector<OdDbObjectId> live;
    for (const OdDbObjectId& id : krViEntitiesOf(krViCurrentSpace(database)))
        if (krViLiveEntity(id))
            live.push_back(id);
    return MergeFound(live, filter);
}

// Differs from SelectAll in that the ids may lie in whatever block holds them, not just the
// current space.
bool CKrSelectionSetImplPrivate::SelectIds(const std::vector<OdDbObjectId>& ids, const CKrSelectionFilter& filter)
{
    std::vector<OdDbObjectId> live;
    for (const OdDbObjectId& id : ids)
        if (krViLiveEntity(id))
            live.push_back(id);
    return MergeFound(live, filter);
}
