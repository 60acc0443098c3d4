/*
 * Keeps, for each class, an ordered list of overrules, and one switch for overruling as a whole.
 * Changes to the lists and reads of them go through one mutex; the switch is atomic and needs no
 * lock. The lists and the switch are independent: overrules can be added or removed while
 * overruling is off.
 */
#include "OdRxOverrule.h"
#include <QHash>
#include <atomic>
#include <mutex>

ODKIT_DEFINE_MEMBERS(OdRxOverrule, OdRxObject, nullptr)

namespace {
struct OverruleTable
{
    std::mutex mutex;
    QHash<const OdRxClass*, OdArray<OdRxOverrule*>> byClass;
    std::atomic<bool> overruling{false};
};

OverruleTable& overruleTable()
{
    // Never deleted, so the table can still be used while static objects are being destroyed.
    static auto* const t = new OverruleTable;
    return *t;
}
} // namespace

void OdRxOverrule::addOverrule(OdRxClass* cls, OdRxOverrule* overrule, bool addAtLast)
{
    if (!cls || !overrule)
        throw OdError(eNullPtr, OdString("An overrule needs a class and an object"));
    OverruleTable& t = overruleTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Makes an empty list for a new class; the duplicate check cannot throw on that one, so no
    // empty list is left behind.
    OdArray<OdRxOverrule*>& list = t.byClass[cls];
    if (list.contains(overrule))
        throw OdError(eDuplicateKey, OdString("The overrule is already added for %1").arg(cls->name()));
    // Adding A, then B, then C with addAtLast gives the order B, A, C.
    if (addAtLast)
        list.push_back(overrule);
    else
        list.insert(list.begin(), overrule);
}

bool OdRxOverrule::removeOverrule(OdRxClass* cls, OdRxOverrule* overrule)
{
    OverruleTable& t = overruleTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.byClass.find(cls);
    if (it == t.byClass.end() || !it->remove(overrule))
        return false;
    // Drops the emptied list, so the table holds only classes that have overrules.
    if (it->isEmpty())
        t.byClass.erase(it);
    return true;
}

OdArray<OdRxOverrule*> OdRxOverrule::overrules(const OdRxClass* cls)
{
    OverruleTable& t = overruleTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Answers a copy, so the caller can walk it without the lock while others change the table.
    return t.byClass.value(cls);
}

bool OdRxOverrule::hasOverrule(const OdRxClass* cls, const OdRxOverrule* overrule)
{
    return overrules(cls).contains(const_cast<OdRxOverrule*>(overrule));
}

void OdRxOverrule::setIsOverruling(bool on)
{
    overruleTable().overruling = on;
}

bool OdRxOverrule::isOverruling()
{
    return overruleTable().overruling.load();
}
