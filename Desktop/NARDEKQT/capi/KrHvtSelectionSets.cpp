/*
 * Keeps an ordered registry of selection sets that it owns, each with a holder count and a serial
 * that serves as its name. Find turns a client's name into a pointer by comparing serials, and Add
 * and Release then change the count of that set. When the count reaches zero the set leaves the
 * order and goes to Dispose, which deletes it or, while a CHvtDeferredReleaseScope is in force,
 * parks it in m_pending. ReleaseAll takes the same way out for the whole order, whatever the
 * counts are.
 */
#include "KrHvtSelectionSets.h"
#include <algorithm>
#include <atomic>

namespace {
// One series of names for the whole run, so that a name of one drawing's
// registry never names a set of another.
OdInt64 krNextPickSetSerial()
{
    // The counter goes up before it is returned, so the first serial is 1 and 0 stays free to mean
    // "no name". Being atomic, it gives two threads different serials.
    static std::atomic<OdInt64> serial{0};
    return ++serial;
}
} // namespace

OdDbObjectId CHvtPickSet::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_ids[std::size_t(index)] : OdDbObjectId();
}

bool CHvtPickSet::Contains(const OdDbObjectId& id) const
{
    return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
}

bool CHvtPickSet::Append(const OdDbObjectId& id)
{
    if (id.isNull())
        return false;
    // A duplicate is not stored again but still counts as success; only a null id gives false.
    if (!Contains(id))
        m_ids.push_back(id);
    return true;
}

bool CHvtPickSet::Remove(const OdDbObjectId& id)
{
    const auto it = std::find(m_ids.begin(), m_ids.end(), id);
    if (it == m_ids.end())
        return false;
    m_ids.erase(it);
    return true;
}

CHvtSelectionSets::CHvtSelectionSets()
{
    KrAddAPIPickSets(this);
}

CHvtSelectionSets::~CHvtSelectionSets()
{
    KrRemoveAPIPickSets(this);
    // Deferral is switched off first, so that ReleaseAll deletes the sets instead of parking them.
    m_deferred = false;
    ReleaseAll();
    m_pending.clear();
}

std::vector<CHvtSelectionSets::Entry>::iterator CHvtSelectionSets::FindEntry(const CKrSelectionSet* set)
{
    return std::find_if(m_order.begin(), m_order.end(), [set](const Entry& e) { return e.set.get() == set; });
}

std::vector<CHvtSelectionSets::Entry>::const_iterator CHvtSelectionSets::FindEntry(const CKrSelectionSet* set) const
{
    return std::find_if(m_order.begin(), m_order.end(), [set](const Entry& e) { return e.set.get() == set; });
}

int CHvtSelectionSets::Add(std::unique_ptr<CKrSelectionSet> set)
{
    if (!set)
        return -5001;
    const auto it = FindEntry(set.get());
    if (it != m_order.end()) {
        // The registry owns it already: the caller's pointer is not a
        // second owner.
        set.release();
        ++it->uses;
        return 5100;
    }
    m_order.push_back(Entry{std::move(set), 1, krNextPickSetSerial()});
    return 5100;
}

int CHvtSelectionSets::Add(CKrSelectionSet* registered)
{
    const auto it = FindEntry(registered);
    if (!registered || it == m_order.end())
        return -5001;
    ++it->uses;
    return 5100;
}

OdAdsName CHvtSelectionSets::GetName(const CKrSelectionSet* set) const
{
    OdAdsName name;
    const auto it = FindEntry(set);
    if (set && it != m_order.end())
        name.id[0] = it->serial;
    return name;
}

bool CHvtSelectionSets::GetPickSetName(const CKrSelectionSet* set, OdAdsName& name) const
{
    name = GetName(set);
    return name.id[0] != 0;
}

CKrSelectionSet* CHvtSelectionSets::Find(const OdAdsName& name) const
{
    if (name.id[0] == 0 || name.id[1] != 0)
        return nullptr;
    const auto it = std::find_if(m_order.begin(), m_order.end(),
                                 [&name](const Entry& e) { return e.serial == name.id[0]; });
    return it == m_order.end() ? nullptr : it->set.get();
}

CKrSelectionSet* CHvtSelectionSets::GetAt(unsigned index) const
{
    return index < m_order.size() ? m_order[index].set.get() : nullptr;
}

int CHvtSelectionSets::AddRefByName(const OdAdsName& name)
{
    // An unknown name comes back from Find as null, which the pointer overload of Add answers with
    // -5001.
    return Add(Find(name));
}

int CHvtSelectionSets::Release(CKrSelectionSet* set)
{
    const auto it = FindEntry(set);
    if (!set || it == m_order.end())
        return -5001;
    // A set added once and referenced once more by name has uses 2: the first release leaves 1 and
    // returns here, the second reaches 0 and takes the set out.
    if (--it->uses > 0)
        return 5100;
    // Ownership moves out before the erase, so the set outlives its entry and can still be parked.
    // By the time it is deleted, the registry no longer finds it.
    std::unique_ptr<CKrSelectionSet> gone = std::move(it->set);
    m_order.erase(it);
    Dispose(std::move(gone));
    return 5100;
}

void CHvtSelectionSets::Dispose(std::unique_ptr<CKrSelectionSet> set)
{
    // When not deferred, nothing takes the pointer over and the set is deleted with the parameter.
    if (m_deferred)
        m_pending.push_back(std::move(set));
}

int CHvtSelectionSets::RemoveEntityFromAll(const OdDbObjectId& id)
{
    // Every set that holds it lets it go: which sets are visited does not
    // depend on where they live in memory.
    if (id.isNull())
        return -5001;
    bool held = false;
    // Remove stands to the left of ||, so it also runs when an earlier set has already made held
    // true.
    for (Entry& entry : m_order)
        if (entry.set->Contains(id))
            held = entry.set->Remove(id) || held;
    return held || m_order.empty() ? 5100 : -5001;
}

CHvtDeferredReleaseScope::CHvtDeferredReleaseScope(CHvtSelectionSets& sets)
    : m_sets(sets), m_wasDeferred(sets.m_deferred)
{
    m_sets.m_deferred = true;
}

CHvtDeferredReleaseScope::~CHvtDeferredReleaseScope()
{
    // In the order they were parked.
    std::vector<std::unique_ptr<CKrSelectionSet>> pending = std::move(m_sets.m_pending);
    m_sets.m_pending.clear();
    for (auto& set : pending)
        set.reset();
    // Put back only after the deletions. A scope nested in another gives back true, so the outer
    // one goes on deferring.
    m_sets.m_deferred = m_wasDeferred;
}

int CHvtSelectionSets::ReleaseByName(const OdAdsName& name)
{
    return Release(Find(name));
}

void CHvtSelectionSets::ReleaseAll()
{
    // The member list is emptied before a set is touched, so code reached from Clear or from a
    // set's destructor finds an empty registry.
    std::vector<Entry> order = std::move(m_order);
    m_order.clear();
    for (Entry& entry : order) {
        entry.set->Clear();
        Dispose(std::move(entry.set));
    }
}
