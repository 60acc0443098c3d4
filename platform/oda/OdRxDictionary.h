#pragma once
// Dictionary of run-time objects by name, in insertion order, and the
// kit's system registry of named services built on it.
#include "OdArray.h"
#include "OdRxKitClass.h"
#include "OdSmartPtr.h"
#include "OdaCommon.h"
#include <QHash>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

class OdRxDictionary : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdRxDictionary)

    explicit OdRxDictionary(bool caseSensitive = true);

    bool isCaseSensitive() const { return m_caseSensitive; }

    // The object stored under the key, or null.
    OdRxObjectPtr getAt(const OdString& key) const;
    // Stores the object (not null) and answers what the key held before.
    // A replaced entry keeps its place; retId receives the entry's index.
    OdRxObjectPtr putAt(const OdString& key, const OdRxObjectPtr& object, OdUInt32* retId = nullptr);
    // Removes the entry and answers its object, or null when there was none.
    OdRxObjectPtr remove(const OdString& key);
    bool has(const OdString& key) const;

    OdUInt32 numEntries() const;
    // Key and object by index; an index past the end throws eInvalidIndex.
    OdString keyAt(OdUInt32 index) const;
    OdRxObjectPtr getAtIndex(OdUInt32 index) const;
    OdArray<OdString> keys() const;
    void clear();
    // Counts the changes of what the keys answer (an entry stored, replaced
    // or removed, the dictionary cleared): a reader that kept what a key
    // gave may keep using it while the count stays.
    OdUInt64 generation() const { return m_generation.load(std::memory_order_acquire); }

private:
    QString fold(const OdString& key) const;

    const bool m_caseSensitive;
    std::atomic<OdUInt64> m_generation{0};
    mutable std::mutex m_mutex;
    std::vector<std::pair<OdString, OdRxObjectPtr>> m_entries;
    QHash<QString, OdUInt32> m_index;
};

using OdRxDictionaryPtr = OdSmartPtr<OdRxDictionary>;

// Process-wide registry of named services ("OdEditor", "OdRxEvent",
// "ODDB_SYSVARDICT", ...). Keys are case-sensitive.
OdRxDictionaryPtr odrxSysRegistry();
