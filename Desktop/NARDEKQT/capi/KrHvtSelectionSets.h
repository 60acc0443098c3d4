#pragma once
// The selection sets a C interface object handed out to its clients, each
// under a two-word name, until the client releases it (by use count) or
// the object lets go of its document. The registry owns its sets. Names
// are serial numbers of this run (first word, the second 0): a name a
// client sends back is only ever looked up here, never taken for an
// address.
#include "KrAPIPickSets.h"
#include "KrSelectionSet.h"
#include <map>
#include <memory>
#include <vector>

// A plain set of object ids for the sets the C interface makes itself.
class CHvtPickSet : public CKrSelectionSet
{
public:
    int GetCount() const override { return int(m_ids.size()); }
    OdDbObjectId GetAt(int index) const override;
    bool Contains(const OdDbObjectId& id) const override;
    bool Append(const OdDbObjectId& id) override;
    bool Remove(const OdDbObjectId& id) override;
    void Clear() override { m_ids.clear(); }

private:
    std::vector<OdDbObjectId> m_ids;
};

class CHvtSelectionSets : public CKrAPIPickSets
{
public:
    CHvtSelectionSets();
    ~CHvtSelectionSets() override;
    CHvtSelectionSets(const CHvtSelectionSets&) = delete;
    CHvtSelectionSets& operator=(const CHvtSelectionSets&) = delete;

    // Registers the set (the registry owns it from now on) with one holder;
    // a set already registered gets one holder more. 5100, or -5001 for a
    // null set.
    int Add(std::unique_ptr<CKrSelectionSet> set);
    int Add(CKrSelectionSet* registered);
    // The name of a registered set ({0, 0} for any other).
    OdAdsName GetName(const CKrSelectionSet* set) const;
    // The registered set of the name, or null.
    CKrSelectionSet* Find(const OdAdsName& name) const;
    CKrSelectionSet* FindPickSet(const OdAdsName& name) const override { return Find(name); }
    bool GetPickSetName(const CKrSelectionSet* set, OdAdsName& name) const override;
    bool AddPickSet(std::unique_ptr<CKrSelectionSet> set) override { return Add(std::move(set)) == 5100; }
    int GetPickSetCount() const override { return GetCount(); }
    CKrSelectionSet* GetPickSetAt(unsigned index) const override { return GetAt(index); }
    bool ReleasePickSet(CKrSelectionSet* set) override { return Release(set) == 5100; }
    // The set at that place of the registration order, or null.
    CKrSelectionSet* GetAt(unsigned index) const;
    int GetCount() const { return int(m_order.size()); }
    // One holder more for a registered set: 5100, or -5001 for an unknown
    // name.
    int AddRefByName(const OdAdsName& name);
    // One holder less; the set leaves the registry and is deleted when no
    // holder is left (each Add and AddRefByName holds it once, so one
    // holder's release never takes the set from another). 5100, or -5001
    // for a set or name that is not registered.
    int Release(CKrSelectionSet* set);
    int ReleaseByName(const OdAdsName& name);
    // Every set is emptied and deleted (the object lets go of its
    // document).
    void ReleaseAll();
    // The object leaves every registered set that holds it: 5100 when one
    // held it or none is registered, else -5001 (nothing held it).
    int RemoveEntityFromAll(const OdDbObjectId& id);

    // While release is deferred (a command run by the interface), a set
    // that leaves the registry stops being found at once but is deleted
    // only when the outermost deferral ends (see CHvtDeferredReleaseScope).
    bool IsReleaseDeferred() const { return m_deferred; }

private:
    friend class CHvtDeferredReleaseScope;
    struct Entry
    {
        std::unique_ptr<CKrSelectionSet> set;
        // The holders: the registration and every later Add or AddRefByName.
        std::int32_t uses = 1;
        OdInt64 serial = 0;
    };
    std::vector<Entry>::iterator FindEntry(const CKrSelectionSet* set);
    std::vector<Entry>::const_iterator FindEntry(const CKrSelectionSet* set) const;

    // In registration order.
    std::vector<Entry> m_order;
    // Sets let go of while release is deferred, in the order they left.
    std::vector<std::unique_ptr<CKrSelectionSet>> m_pending;
    bool m_deferred = false;
    // Deletes the parked sets (or parks the set while deferred).
    void Dispose(std::unique_ptr<CKrSelectionSet> set);
};

// Defers the deletion of released sets for its lifetime: a command that
// the C interface runs may still use a set it released meanwhile. At its
// end every parked set is deleted, also those parked before it began, and
// the deferral that was in force before comes back.
class CHvtDeferredReleaseScope
{
public:
    explicit CHvtDeferredReleaseScope(CHvtSelectionSets& sets);
    ~CHvtDeferredReleaseScope();
    CHvtDeferredReleaseScope(const CHvtDeferredReleaseScope&) = delete;
    CHvtDeferredReleaseScope& operator=(const CHvtDeferredReleaseScope&) = delete;

private:
    CHvtSelectionSets& m_sets;
    bool m_wasDeferred;
};
