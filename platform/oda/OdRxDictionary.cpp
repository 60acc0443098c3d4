/*
 * Keeps named objects in a vector in insertion order, with a hash from the folded key to the
 * position in that vector. Every entry has exactly one index in the hash, so whatever adds or
 * removes entries must change both under the mutex. That mutex is not recursive: replaced, removed
 * and cleared objects are let go outside it, since a destructor that came back to the dictionary
 * would otherwise block itself.
 */
#include "OdRxDictionary.h"

ODKIT_DEFINE_MEMBERS(OdRxDictionary, OdRxObject, nullptr)

OdRxDictionary::OdRxDictionary(bool caseSensitive) : m_caseSensitive(caseSensitive) {}

// Without case sensitivity "Line" and "LINE" fold to one key and share an entry.
QString OdRxDictionary::fold(const OdString& key) const
{
    return m_caseSensitive ? QString(key) : key.toUpper();
}

OdRxObjectPtr OdRxDictionary::getAt(const OdString& key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_index.constFind(fold(key));
    return it == m_index.constEnd() ? OdRxObjectPtr() : m_entries[*it].second;
}

OdRxObjectPtr OdRxDictionary::putAt(const OdString& key, const OdRxObjectPtr& object, OdUInt32* retId)
{
    if (!object)
        throw OdError(eNullPtr, OdString("No object to store under \"%1\"").arg(key));
    OdRxObjectPtr previous;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const QString folded = fold(key);
        auto it = m_index.constFind(folded);
        OdUInt32 index = 0;
        if (it != m_index.constEnd()) {
            index = *it;
            previous = m_entries[index].second;
            // The first spelling of the key stays: storing under "LINE" after "Line" leaves keyAt
            // answering "Line".
            m_entries[index].second = object;
        } else {
            index = OdUInt32(m_entries.size());
            m_entries.emplace_back(key, object);
            m_index.insert(folded, index);
        }
        if (retId)
            *retId = index;
        // A reader that caches a value should take the count before the value. Taken after it, the
        // count could already include a change that the value lacks, and the stale value would
        // look current.
        m_generation.fetch_add(1, std::memory_order_acq_rel);
    }
    return previous; // released by the caller, outside the lock
}

OdRxObjectPtr OdRxDictionary::remove(const OdString& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_index.find(fold(key));
    if (it == m_index.end())
        return OdRxObjectPtr();
    const OdUInt32 index = *it;
    OdRxObjectPtr removed = m_entries[index].second;
    m_entries.erase(m_entries.begin() + index);
    m_index.erase(it);
    // Later entries moved down by one: with A, B, C at 0, 1, 2, removing B turns C's index into 1.
    // Indexes given out earlier through retId are not corrected.
    for (auto& i : m_index)
        if (i > index)
            --i;
    m_generation.fetch_add(1, std::memory_order_acq_rel);
    return removed;
}

bool OdRxDictionary::has(const OdString& key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_index.contains(fold(key));
}

OdUInt32 OdRxDictionary::numEntries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return OdUInt32(m_entries.size());
}

OdString OdRxDictionary::keyAt(OdUInt32 index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index >= m_entries.size())
        throw OdError(eInvalidIndex);
    return m_entries[index].first;
}

OdRxObjectPtr OdRxDictionary::getAtIndex(OdUInt32 index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index >= m_entries.size())
        throw OdError(eInvalidIndex);
    return m_entries[index].second;
}

// Copied under one lock, whereas a loop over numEntries and keyAt can see the dictionary change
// between calls.
OdArray<OdString> OdRxDictionary::keys() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    OdArray<OdString> result;
    for (const auto& e : m_entries)
        result.append(e.first);
    return result;
}

void OdRxDictionary::clear()
{
    std::vector<std::pair<OdString, OdRxObjectPtr>> old;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        old.swap(m_entries);
        m_index.clear();
        m_generation.fetch_add(1, std::memory_order_acq_rel);
    }
    // The objects are released here, after the lock.
}

OdRxDictionaryPtr odrxSysRegistry()
{
    // Never deleted here, so it outlives the program's other static objects.
    static OdRxDictionary* const registry = new OdStaticRxObject<OdRxDictionary>(true);
    return OdRxDictionaryPtr(registry);
}
