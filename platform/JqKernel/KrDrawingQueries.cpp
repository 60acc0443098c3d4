#include "KrDrawingQueries.h"
#include "OdDbDatabase.h"
#include "OdResBuf.h"
#include <mutex>

bool KrIsModelLayoutActive(const OdDbDatabase* database)
{
    if (!database)
        return true;
    const OdString key("TILEMODE");
    return !database->hasHeaderVar(key) || database->headerVar(key)->getInt16() != 0;
}

bool KrIsModelSpaceActive(const OdDbDatabase* database)
{
    if (KrIsModelLayoutActive(database))
        return true;
    const OdString key("CVPORT");
    return database->hasHeaderVar(key) && database->headerVar(key)->getInt16() > 1;
}

namespace {
std::mutex g_queryMutex;
std::function<bool(const OdDbDatabase*)> g_undoBlockQuery;
std::function<bool()> g_modalDialogQuery;

template <class F>
F copied(const F& query)
{
    std::lock_guard<std::mutex> lock(g_queryMutex);
    return query;
}
} // namespace

bool KrIsUndoBlockStarted(const OdDbDatabase* database)
{
    if (!database)
        return false;
    const auto query = copied(g_undoBlockQuery);
    return query ? query(database) : database->isUndoBlockStarted();
}

void KrSetUndoBlockQuery(std::function<bool(const OdDbDatabase*)> query)
{
    std::lock_guard<std::mutex> lock(g_queryMutex);
    g_undoBlockQuery = std::move(query);
}

bool KrIsModalDialogOpen()
{
    const auto query = copied(g_modalDialogQuery);
    return query && query();
}

void KrSetModalDialogQuery(std::function<bool()> query)
{
    std::lock_guard<std::mutex> lock(g_queryMutex);
    g_modalDialogQuery = std::move(query);
}
