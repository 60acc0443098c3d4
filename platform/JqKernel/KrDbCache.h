#pragma once
// The kernel's cache of drawings read ahead: a drawing kept under its
// file's path is taken by the next open of that file instead of reading
// the file again. Paths compare as CKrFileData::ComparablePath does. Any
// thread.
#include "KrString.h"
#include "OdDbDatabase.h"
#include <QHash>
#include <mutex>

class CKrDbCache
{
public:
    // The drawing kept for the file; null when there is none.
    OdDbDatabasePtr Find(const CKrString& path) const;
    // Keeps the drawing for the file (in place of one kept before); null
    // removes the entry.
    void Add(const CKrString& path, const OdDbDatabasePtr& database);
    // False when nothing was kept for the file.
    bool Remove(const CKrString& path);
    void Clear();
    int GetCount() const;

private:
    mutable std::mutex m_mutex;
    QHash<QString, OdDbDatabasePtr> m_entries;
};

// The process-wide cache.
CKrDbCache* GetDbCache();
