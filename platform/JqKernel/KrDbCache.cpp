/*
 * Maps comparable file paths to drawings, with one mutex guarding the map. Each path is turned
 * into its key before the lock is taken, which keeps the locked part to the map access itself.
 */
#include "KrDbCache.h"
#include "KrFileData.h"

OdDbDatabasePtr CKrDbCache::Find(const CKrString& path) const
{
    const QString key = CKrFileData::ComparablePath(path);
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.value(key);
}

void CKrDbCache::Add(const CKrString& path, const OdDbDatabasePtr& database)
{
    const QString key = CKrFileData::ComparablePath(path);
    // A path without a comparable form is ignored, even when the call was meant to remove an
    // entry.
    if (key.isEmpty())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (database)
        m_entries.insert(key, database);
    else
        m_entries.remove(key);
}

bool CKrDbCache::Remove(const CKrString& path)
{
    const QString key = CKrFileData::ComparablePath(path);
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.remove(key) > 0;
}

void CKrDbCache::Clear()
{
    // Declared outside the locked block so that the references taken from the map are released
    // only after the mutex is free.
    QHash<QString, OdDbDatabasePtr> gone;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        gone.swap(m_entries);
    }
}

int CKrDbCache::GetCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}

CKrDbCache* GetDbCache()
{
    // Never destroyed: drawings left in it must not outlive the kit in a
    // destructor at exit.
    static CKrDbCache* const cache = new CKrDbCache;
    return cache;
}
