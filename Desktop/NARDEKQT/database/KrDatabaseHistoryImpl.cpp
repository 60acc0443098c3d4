#include "KrDatabaseHistoryImpl.h"
#include "KrFindFileDatabaseCache.h"
#include <map>
#include <mutex>

namespace {
std::mutex g_attachedMutex;
std::map<const OdDbDatabase*, CKrDatabaseHistoryImpl*>& attached()
{
    static std::map<const OdDbDatabase*, CKrDatabaseHistoryImpl*> map;
    return map;
}
} // namespace

CKrDatabaseHistoryImpl::CKrDatabaseHistoryImpl(OdDbDatabase* database) : m_database(database)
{
    m_entries.insert(CKrString(QLatin1String(CKrFindFileDatabaseCache::kEntryName)),
                     std::make_shared<CKrFindFileDatabaseCache>());
}

CKrDatabaseHistoryImpl::~CKrDatabaseHistoryImpl() = default;

CKrHistoryStack* CKrDatabaseHistoryImpl::GetEntry(const CKrString& name) const
{
    return m_entries.value(name).get();
}

CKrDatabaseHistoryImpl* CKrDatabaseHistoryImpl::Attach(OdDbDatabase* database)
{
    if (!database)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(g_attachedMutex);
        auto it = attached().find(database);
        if (it != attached().end())
            return it->second;
        auto* history = new CKrDatabaseHistoryImpl(database);
        attached()[database] = history;
        database->addReactor(history);
        return history;
    }
}

CKrDatabaseHistoryImpl* CKrDatabaseHistoryImpl::Find(const OdDbDatabase* database)
{
    std::lock_guard<std::mutex> lock(g_attachedMutex);
    auto it = attached().find(database);
    return it == attached().end() ? nullptr : it->second;
}

void CKrDatabaseHistoryImpl::goodbye(const OdDbDatabase* database)
{
    CKrDatabaseHistoryImpl* history = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_attachedMutex);
        auto it = attached().find(database);
        if (it == attached().end() || it->second != this)
            return;
        history = it->second;
        attached().erase(it);
    }
    delete history;
}
