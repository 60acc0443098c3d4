#pragma once
// The render base's selection sets: the objects of a document selected, and
// the records of the selections that made the set (a selection starts, the
// objects it found are merged in, it ends). Ending a selection keeps its
// record until the set is cleared.
#include "KrSelectionSet.h"
#include "OdGe.h"
#include <cstddef>
#include <vector>

class CKrDocument;
class CKrTemporarySet;
class OdGsView;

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
    // nothing without one. notify and highlight are the views'.
    void OnSelectionEnded(bool notify, bool highlight);
    const std::vector<SelectionRecord>& GetSelectionRecords() const { return m_records; }
    // How many selections started since the set was made.
    int GetStartedCount() const { return m_started; }

    // The objects of the temporary set are added (add) or removed.
    void MergeImpl(const CKrTemporarySet& set, bool add);

    CKrDocument* GetDocument() const { return m_document; }
    bool IsNestedEntSelect() const { return m_nested; }
    void SetNestedEntSelect(bool on) { m_nested = on; }
    bool IsSubentitySelection() const { return m_subentity; }
    void SetSubentitySelection(bool on) { m_subentity = on; }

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

private:
    CKrDocument* m_document;
    std::vector<OdDbObjectId> m_ids;
    std::vector<SelectionRecord> m_records;
    int m_started = 0;
    bool m_nested;
    bool m_subentity;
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
