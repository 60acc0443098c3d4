/*
 * Keeps the member list of a selection set together with what is known of each member, and mirrors
 * the members of highlighting sets in the active view. Additions go through AddMember and single
 * removals through RemoveId; neither touches the view, so their callers finish with
 * UpdateHighlight once the whole change is made. Highlighting sets of one document share its view
 * through a common list, from which ShowHighlighted works out the complete highlight each time.
 * Paths and selection records are held by id and must go when the last occurrence of that id
 * leaves.
 */
#include "KrViSelectionSet.h"
#include "KrDocumentManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdAlloc.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdError.h"
#include "OdGsView.h"
#include <algorithm>
#include <unordered_set>

namespace {
// The sets that show their members highlighted, oldest first: a document's
// view shows the members of each of its sets among them (the pickfirst set,
// the set a command is selecting into, ...).
std::vector<CKrSelectionSetImplPrivate*>& highlightingSets()
{
    // The list holds plain pointers it does not own; the destructor takes a highlighting set out,
    // so no entry outlives its set.
    static std::vector<CKrSelectionSetImplPrivate*> sets;
    return sets;
}

// Whether the document is open still: a set may outlive the document it
// was made for. Without a document manager the document is taken as open.
bool documentOpen(const CKrDocument* document)
{
    CKrSystemServices* services = document ? GetKrSystemServices() : nullptr;
    if (!document || !services)
        return document != nullptr;
    try {
        // The pointer is only passed on for comparison by the manager's question and not followed
        // here, since the document may be gone.
        return services->GetDocumentManager().IsOpenDocument(document);
    } catch (const OdError&) {
        return true;
    }
}
} // namespace

CKrSelectionSetImplPrivate::CKrSelectionSetImplPrivate(CKrDocument* document, bool nestedEntSelect,
                                                       bool subentitySelection)
    : m_document(document), m_nested(nestedEntSelect), m_subentity(subentitySelection)
{
}

// The set leaves the list before the view is worked out anew, or its own members would be shown
// again. A closed document is not touched.
CKrSelectionSetImplPrivate::~CKrSelectionSetImplPrivate()
{
    if (!m_highlight)
        return;
    // Its members are highlighted no more.
    std::vector<CKrSelectionSetImplPrivate*>& sets = highlightingSets();
    sets.erase(std::remove(sets.begin(), sets.end(), this), sets.end());
    if (documentOpen(m_document))
        ShowHighlighted(m_document);
}

// Paired with operator delete: memory from odrxAlloc must go back through odrxFree, not the global
// delete.
void* CKrSelectionSetImplPrivate::operator new(std::size_t size)
{
    return odrxAlloc(size);
}

void CKrSelectionSetImplPrivate::operator delete(void* memory)
{
    odrxFree(memory);
}

void CKrSelectionSetImplPrivate::OnSelectionStarted(bool interactive, int method,
                                                    const std::vector<OdGePoint3d>& points, OdGsView* view, int mode)
{
    ++m_started;
    m_records.push_back(SelectionRecord{interactive, method, points, view, mode, false});
}

void CKrSelectionSetImplPrivate::OnSelectionEnded(bool /*notify*/, bool /*highlight*/)
{
    // Searched from the newest, so selections that overlap close in reverse order: after starting
    // A and then B, the first end closes B and the second closes A.
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it)
        if (!it->ended) {
            it->ended = true;
            return;
        }
}

// One update after the loop repaints at most once however many entries there are.
void CKrSelectionSetImplPrivate::MergeImpl(const CKrTemporarySet& set, bool add)
{
    for (const CKrTemporarySet::Entry& entry : set.GetEntries()) {
        if (add) {
            AddMember(entry.id);
        } else {
            RemoveId(entry.id);
        }
    }
    UpdateHighlight();
}

OdDbObjectId CKrSelectionSetImplPrivate::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_ids[size_t(index)] : OdDbObjectId();
}

bool CKrSelectionSetImplPrivate::Contains(const OdDbObjectId& id) const
{
    return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
}

bool CKrSelectionSetImplPrivate::Append(const OdDbObjectId& id)
{
    return Append(std::vector<OdDbObjectId>{id});
}

// Adds whatever the remove and toggle modes say. Null ids are ignored and count as success, so an
// empty list answers true.
bool CKrSelectionSetImplPrivate::Append(const std::vector<OdDbObjectId>& ids)
{
    CKrTemporarySet found(*this);
    for (const OdDbObjectId& id : ids)
        if (!id.isNull())
            found.AddEntity(id, {}, 1);
    MergeImpl(found, true);
    return std::all_of(ids.begin(), ids.end(), [this](const OdDbObjectId& id) { return id.isNull() || Contains(id); });
}

// An id has one selection record even when it is a member twice; adding it again overwrites the
// record with the newest selection's.
void CKrSelectionSetImplPrivate::AddMember(const OdDbObjectId& id)
{
    if (Contains(id) && !m_duplicates)
        return;
    m_ids.push_back(id);
    const auto it = std::find_if(m_selections.begin(), m_selections.end(),
                                 [&id](const auto& entry) { return entry.first == id; });
    if (it == m_selections.end())
        m_selections.emplace_back(id, m_merging);
    else
        it->second = m_merging;
}

// A false answer means there is no member at the index. A member without a record, such as one set
// by SetIdArray, answers true with the default selection.
bool CKrSelectionSetImplPrivate::GetMemberSelection(int index, CKrMemberSelection& selection) const
{
    selection = CKrMemberSelection();
    const OdDbObjectId id = GetAt(index);
    if (id.isNull())
        return false;
    const auto it = std::find_if(m_selections.begin(), m_selections.end(),
                                 [&id](const auto& entry) { return entry.first == id; });
    if (it != m_selections.end())
        selection = it->second;
    return true;
}

// Takes out the first occurrence only. With duplicates A, B, A, removing A leaves B, A, and the
// path and record of A stay until the second one goes too.
bool CKrSelectionSetImplPrivate::RemoveId(const OdDbObjectId& id)
{
    const auto it = std::find(m_ids.begin(), m_ids.end(), id);
    if (it == m_ids.end())
        return false;
    m_ids.erase(it);
    if (!Contains(id)) {
        m_paths.erase(
            std::remove_if(m_paths.begin(), m_paths.end(), [&id](const auto& entry) { return entry.first == id; }),
            m_paths.end());
        m_selections.erase(std::remove_if(m_selections.begin(), m_selections.end(),
                                          [&id](const auto& entry) { return entry.first == id; }),
                           m_selections.end());
    }
    // Called when the lists are consistent again, so an override sees the set without this
    // occurrence.
    OnObjectRemoved(id);
    return true;
}

bool CKrSelectionSetImplPrivate::Remove(const OdDbObjectId& id)
{
    const bool removed = RemoveId(id);
    if (removed)
        UpdateHighlight();
    return removed;
}

int CKrSelectionSetImplPrivate::RemoveInvalid(int mask, CKrUserIO* /*io*/, bool /*report*/)
{
    // The members to drop are gathered first, because RemoveId erases from the list this loop
    // walks. An id that is a member twice is gathered twice, so both occurrences go and both are
    // counted.
    std::vector<OdDbObjectId> gone;
    for (const OdDbObjectId& id : m_ids) {
        OdDbObjectPtr object;
        // A member that does not open cannot be asked for its layer: with only the 0x40 bit set it
        // stays, and with 0x41 it goes by the first bit.
        if (id.isNull() || id.openObject(object, OdDb::kForRead) != eOk || !object) {
            if (mask & kInvalidGone)
                gone.push_back(id);
            continue;
        }
        if (!(mask & kInvalidOnLockedLayer))
            continue;
        const OdDbEntity* entity = OdDbEntity::cast(object.get());
        if (!entity)
            continue;
        const OdDbObjectId layerId = entity->layerId();
        OdDbObjectPtr layer;
        if (layerId.isNull() || layerId.openObject(layer, OdDb::kForRead) != eOk)
            continue;
        if (const OdDbLayerTableRecord* record = OdDbLayerTableRecord::cast(layer.get()))
            if (record->isLocked())
                gone.push_back(id);
    }
    for (const OdDbObjectId& id : gone)
        RemoveId(id);
    if (!gone.empty())
        UpdateHighlight();
    return int(gone.size());
}

// The count of started selections goes on; only their records are dropped. The modes, the filter
// and the found count also stay.
void CKrSelectionSetImplPrivate::Clear()
{
    m_ids.clear();
    m_paths.clear();
    m_selections.clear();
    m_records.clear();
    m_paperResults.clear();
    UpdateHighlight();
}

void CKrSelectionSetImplPrivate::SetHighlightEnabled(bool on)
{
    if (on == m_highlight)
        return;
    m_highlight = on;
    std::vector<CKrSelectionSetImplPrivate*>& sets = highlightingSets();
    sets.erase(std::remove(sets.begin(), sets.end(), this), sets.end());
    if (on)
        sets.push_back(this);
    // Called directly, as UpdateHighlight does nothing once m_highlight is off and the old
    // highlight would stay in the view.
    ShowHighlighted(m_document);
}

void CKrSelectionSetImplPrivate::UpdateHighlight()
{
    if (m_highlight)
        ShowHighlighted(m_document);
}

// Compares what should be lit with what the view has lit, and rebuilds the highlight only if they
// differ.
void CKrSelectionSetImplPrivate::ShowHighlighted(CKrDocument* document)
{
    OdGsView* view = document ? document->GetActiveView() : nullptr;
    if (!view)
        return;
    std::vector<OdDbStub*> wanted;
    // An entity in several sets is wanted once: sets with A, B and B, C give A, B, C. The order of
    // sets and members is kept, because the comparison below depends on order.
    std::unordered_set<OdDbStub*> taken;
    for (const CKrSelectionSetImplPrivate* set : highlightingSets())
        if (set->m_document == document)
            for (const OdDbObjectId& id : set->m_ids)
                if (taken.insert(static_cast<OdDbStub*>(id)).second)
                    wanted.push_back(static_cast<OdDbStub*>(id));
    std::vector<OdDbStub*> shown;
    for (const OdGsPickedPath& path : view->highlighted())
        shown.push_back(path.top());
    // Leaving here when nothing changed spares a redraw on each merge that had no effect on the
    // picture.
    if (shown == wanted)
        return;
    view->clearHighlight();
    for (OdDbStub* stub : wanted) {
        OdGsPickedPath path;
        path.ids.push_back(stub);
        view->highlight(path, true);
    }
    document->Redraw();
}

void CKrSelectionSetImplPrivate::Update(const OdDbObjectId& id)
{
    if (!m_highlight || !m_document || !Contains(id))
        return;
    // The highlight is drawn from the object as it is now at the next paint.
    if (OdGsView* view = m_document->GetActiveView())
        view->invalidate();
}

void CKrSelectionSetImplPrivate::LayerModified(const OdDbObjectId& layerId)
{
    if (layerId.isNull())
        return;
    // Members may leave the set while they are updated: walk a copy.
    const std::vector<OdDbObjectId> members = m_ids;
    for (const OdDbObjectId& id : members) {
        const OdDbObjectPtr object = KrOpenForReadOrNull(id);
        const auto* entity = OdDbEntity::cast(object.get());
        if (entity && entity->layerId() == layerId)
            Update(id);
    }
}

// A path of one id says no more than the member itself, so only picks through at least one block
// reference are stored. An older path of the same id is dropped even when no new one takes its
// place.
void CKrSelectionSetImplPrivate::KeepPath(const OdDbObjectId& id, const std::vector<OdDbObjectId>& path)
{
    // Paths of ids that left the set go first.
    m_paths.erase(std::remove_if(m_paths.begin(), m_paths.end(),
                                 [this, &id](const auto& entry) { return entry.first == id || !Contains(entry.first); }),
                  m_paths.end());
    if (Contains(id) && path.size() > 1)
        m_paths.emplace_back(id, path);
}

CKrEntityData CKrSelectionSetImplPrivate::GetEntityData(const OdDbObjectId& id) const
{
    CKrEntityData data;
    if (!Contains(id))
        return data;
    for (const auto& entry : m_paths)
        if (entry.first == id)
            data.path = entry.second;
    return data;
}

// The first entry for an id wins; markers and flags of a later one are not merged in.
void CKrTemporarySet::AddEntity(const OdDbObjectId& id, const std::vector<OdInt64>& markers, int flags)
{
    for (const Entry& e : m_entries)
        if (e.id == id)
            return;
    m_entries.push_back(Entry{id, markers, flags});
}

// Starts at the first member's class and climbs only as far as each further member needs. A line
// and a circle climb from the line's class to the nearest base that the circle's class derives
// from. Members that do not open are passed over.
OdRxClass* CKrSelectionSetImplPrivate::GetCommonBaseClass() const
{
    OdRxClass* common = nullptr;
    for (const OdDbObjectId& id : m_ids) {
        const OdDbObjectPtr object = KrOpenForReadOrNull(id);
        if (!object)
            continue;
        OdRxClass* cls = object->isA();
        if (!common) {
            common = cls;
            continue;
        }
        // Up from the common class until this member's class derives from it.
        while (common && !cls->isDerivedFrom(common))
            common = common->myParent();
        if (!common)
            return nullptr;
    }
    return common;
}
