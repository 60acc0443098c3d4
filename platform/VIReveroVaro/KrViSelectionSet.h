#pragma once
// The render base's selection sets: the objects of a document selected, and
// the records of the selections that made the set (a selection starts, the
// objects it found are merged in, it ends). Ending a selection keeps its
// record until the set is cleared.
#include "KrSelectionFilter.h"
#include "KrSelectionSet.h"
#include "OdGe.h"
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

class CKrDocument;
class CKrTemporarySet;
class CKrUserIO;
class OdGsView;

// What a set knows of a member beyond its id: the path of a nested pick,
// the block references from the outermost down and then the entity picked
// (empty for a member the set took otherwise).
struct CKrEntityData
{
    std::vector<OdDbObjectId> path;
};

class CKrSelectionSetImplPrivate : public CKrSelectionSet
{
public:
    // A set of the document; nested and sub-entity selection as given.
    CKrSelectionSetImplPrivate(CKrDocument* document, bool nestedEntSelect, bool subentitySelection);
    ~CKrSelectionSetImplPrivate() override;
    CKrSelectionSetImplPrivate(const CKrSelectionSetImplPrivate&) = delete;
    CKrSelectionSetImplPrivate& operator=(const CKrSelectionSetImplPrivate&) = delete;

    // Sets live in the drawing kit's memory.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory);

    struct SelectionRecord
    {
        bool interactive = false;
        int method = 0;
        std::vector<OdGePoint3d> points;
        OdGsView* view = nullptr;
        int mode = 0;
        bool ended = false;
    };
    // A selection begins: its record is added.
    void OnSelectionStarted(bool interactive, int method, const std::vector<OdGePoint3d>& points, OdGsView* view,
                            int mode);
    // The newest selection that has not ended ends (its record stays);
    // nothing without one. notify and highlight are the views'. A set that
    // tells others of its changes does so here.
    virtual void OnSelectionEnded(bool notify, bool highlight);
    const std::vector<SelectionRecord>& GetSelectionRecords() const { return m_records; }
    // How many selections started since the set was made.
    int GetStartedCount() const { return m_started; }

    // The objects of the temporary set are added (add) or removed.
    void MergeImpl(const CKrTemporarySet& set, bool add);

    CKrDocument* GetDocument() const { return m_document; }
    bool IsNestedEntSelect() const { return m_nested; }
    void SetNestedEntSelect(bool on) override { m_nested = on; }
    bool IsSubentitySelection() const { return m_subentity; }
    void SetSubentitySelection(bool on) override { m_subentity = on; }
    // A selection takes an object that is a member already once more (it
    // then counts twice) while on.
    bool AreDuplicatesAllowed() const { return m_duplicates; }
    void AllowDuplicates(bool on) override { m_duplicates = on; }
    bool GetMemberSelection(int index, CKrMemberSelection& selection) const override;

    // CKrSelectionSet
    int GetCount() const override { return int(m_ids.size()); }
    OdDbObjectId GetAt(int index) const override;
    bool Contains(const OdDbObjectId& id) const override;
    // One object: added as a selection of its own would add it.
    bool Append(const OdDbObjectId& id) override;
    // Several objects at once.
    bool Append(const std::vector<OdDbObjectId>& ids);
    bool Remove(const OdDbObjectId& id) override;
    // Drops the objects and the selection records.
    void Clear() override;

    // What RemoveInvalid drops: members that no longer open (erased or
    // gone), and entities on locked layers.
    enum InvalidMask
    {
        kInvalidGone = 0x01,
        kInvalidOnLockedLayer = 0x40,
    };
    // Takes out the members the mask names (InvalidMask bits) and answers
    // how many went. The input object and the flag are the callers' of a
    // selection request; no prompt is written here.
    int RemoveInvalid(int mask, CKrUserIO* io, bool report);

    // The members in order, and a new list of members in place of them
    // (null and repeated ids are left out).
    std::vector<OdDbObjectId> GetIdArray() const { return m_ids; }
    void SetIdArray(const std::vector<OdDbObjectId>& ids);
    // The nearest class that the class of every member that opens derives
    // from; null when no member opens.
    OdRxClass* GetCommonBaseClass() const;
    // A member has left the set one by one (Remove, or a selection in
    // remove or toggle mode; not Clear or SetIdArray); the base has nothing
    // more to do.
    virtual void OnObjectRemoved(const OdDbObjectId& /*id*/) {}
    // A copy of the set saved aside and brought back (the main selection
    // set keeps one; the base keeps none and restores nothing).
    virtual void Save() {}
    virtual void Restore() {}

    // What the selections below do with what they find: add it (the
    // default), remove it (remove mode), or add what is not a member and
    // remove what is (toggle mode, outside remove mode).
    bool IsRemoveMode() const { return m_removeMode; }
    void SetRemoveMode(bool on) override { m_removeMode = on; }
    bool IsToggleMode() const { return m_toggleMode; }
    void SetToggleMode(bool on) { m_toggleMode = on; }
    // Flags of the selections of a request, kept for it (0x4 while all
    // entities are taken, 0x8 nested, 0x10 invalid entries dropped at its
    // end, 0x100 one entity).
    int GetRemoveFlags() const { return m_removeFlags; }
    void SetRemoveFlags(int flags) { m_removeFlags = flags; }
    // The filter of the request that selects into the set.
    const CKrSelectionFilter& GetFilter() const { return m_filter; }
    void SetFilter(CKrSelectionFilter filter) { m_filter = std::move(filter); }
    void ClearObjectFilters() { m_filter = nullptr; }
    // How many entities the last selection below found (before merging).
    int GetFound() const { return m_found; }

    // Selections through a view, given in world points. Each merges what
    // it finds that passes the filter and answers whether it found any;
    // without a view nothing is found.
    // The entities under the pick box of the aperture (world units) about
    // the point; oneEntity takes only the topmost.
    bool SelectByPoint(const OdGePoint3d& point, double aperture, OdGsView* view, const CKrSelectionFilter& filter,
                       bool oneEntity);
    // The kernel's pick: every entity under the box, no filter.
    bool SelectByPoint(const OdGePoint3d& point, double size, OdGsView* view) override
    {
        return SelectByPoint(point, size, view, CKrSelectionFilter(), false);
    }
    // A window drawn from left to right takes what lies inside, one drawn
    // from right to left also what it crosses.
    bool SelectByBox(const OdGePoint3d& first, const OdGePoint3d& second, OdGsView* view,
                     const CKrSelectionFilter& filter);
    bool SelectByWindow(const OdGePoint3d& first, const OdGePoint3d& second, OdGsView* view,
                        const CKrSelectionFilter& filter);
    bool SelectByCrossingWindow(const OdGePoint3d& first, const OdGePoint3d& second, OdGsView* view,
                                const CKrSelectionFilter& filter);
    bool SelectByPolygon(const std::vector<OdGePoint3d>& points, OdGsView* view, const CKrSelectionFilter& filter);
    bool SelectByCrossingPolygon(const std::vector<OdGePoint3d>& points, OdGsView* view,
                                 const CKrSelectionFilter& filter);
    bool SelectByFence(const std::vector<OdGePoint3d>& points, OdGsView* view, const CKrSelectionFilter& filter);
    // The entity added last to the drawing's current space.
    bool SelectLast();
    // Every entity of the drawing's current space.
    bool SelectAll(const CKrSelectionFilter& filter);
    // The given entities (a previous selection, a group's members) that
    // still exist in the drawing.
    bool SelectIds(const std::vector<OdDbObjectId>& ids, const CKrSelectionFilter& filter);

    // The members are shown highlighted in the document's active view
    // while highlighting is on (the pickfirst set's is; other sets show
    // nothing unless asked); the view shows the members of every set of
    // the document that highlights, and is drawn again when what it shows
    // changes. A set that goes takes its highlight with it.
    void SetHighlightEnabled(bool on) override;
    bool IsHighlightEnabled() const { return m_highlight; }

    // The member's data; nothing for an id that is no member. While the
    // set selects nested entities, a pick through block references takes
    // the innermost entity hit as the member and keeps its path.
    CKrEntityData GetEntityData(const OdDbObjectId& id) const;

    // What the last selection through a view found in the model space seen
    // through the paper-space viewports of the layout it showed: one set
    // per viewport in the order found (owned by this set). Those entities
    // are not members of this set: a layout's selection takes its own
    // entities.
    std::vector<const CKrSelectionSet*> GetPaperSpaceResults() const override;
    // The viewport of a paper-space result (null outside them).
    OdDbObjectId GetPaperSpaceViewport(int index) const;

    // A member's object changed: it is shown anew (while highlighting, the
    // active view's picture is out of date). Nothing for an id that is no
    // member.
    virtual void Update(const OdDbObjectId& id);
    // A layer changed: each member on it is shown anew (Update).
    virtual void LayerModified(const OdDbObjectId& layerId);

private:
    std::vector<std::pair<OdDbObjectId, std::unique_ptr<CKrSelectionSetImplPrivate>>> m_paperResults;

    // The paths of nested picks, by member (kept while the id is one).
    std::vector<std::pair<OdDbObjectId, std::vector<OdDbObjectId>>> m_paths;
    void KeepPath(const OdDbObjectId& id, const std::vector<OdDbObjectId>& path);
    // How each member came in (kept while the id is one), and how the
    // selection that merges now finds what it adds.
    std::vector<std::pair<OdDbObjectId, CKrMemberSelection>> m_selections;
    CKrMemberSelection m_merging;
    // Adds the id as a member (once, unless duplicates are allowed).
    void AddMember(const OdDbObjectId& id);

    // Takes the member out without touching the view.
    bool RemoveId(const OdDbObjectId& id);
    // The view's highlighted entities become the members of the document's
    // highlighting sets (nothing while this set does not highlight).
    void UpdateHighlight();
    static void ShowHighlighted(CKrDocument* document);
    bool m_highlight = false;

    bool SelectThroughView(const std::vector<OdGePoint3d>& points, OdGsView* view, int mode,
                           const CKrSelectionFilter& filter, bool oneEntity);
    // Merges what a selection found as the modes ask; the found count.
    bool MergeFound(const std::vector<OdDbObjectId>& ids, const CKrSelectionFilter& filter);

    bool m_removeMode = false;
    bool m_toggleMode = false;
    int m_removeFlags = 0;
    CKrSelectionFilter m_filter;
    int m_found = 0;

    CKrDocument* m_document;
    std::vector<OdDbObjectId> m_ids;
    std::vector<SelectionRecord> m_records;
    int m_started = 0;
    bool m_nested;
    bool m_subentity;
    bool m_duplicates = false;
};

// The objects one selection found, before they are merged into a set.
class CKrTemporarySet
{
public:
    explicit CKrTemporarySet(CKrSelectionSetImplPrivate& owner) : m_owner(owner) {}
    struct Entry
    {
        OdDbObjectId id;
        std::vector<OdInt64> markers;
        int flags = 0;
    };
    // The object with its graphics markers and flags (once).
    void AddEntity(const OdDbObjectId& id, const std::vector<OdInt64>& markers, int flags);
    const std::vector<Entry>& GetEntries() const { return m_entries; }
    CKrSelectionSetImplPrivate& GetOwner() const { return m_owner; }

private:
    CKrSelectionSetImplPrivate& m_owner;
    std::vector<Entry> m_entries;
};
