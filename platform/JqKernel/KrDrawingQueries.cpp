/*
 * Answers from the drawing's header variables, tables and layouts, or from callbacks that other
 * modules install. The layout test feeds the model-space test, and the lookups of the active
 * viewport and block build on these two. An open block editor changes the active block only, not
 * the active viewport.
 */
#include "KrDrawingQueries.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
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
    // With TILEMODE 0, CVPORT 2 means model space through a viewport, while CVPORT 1 or a missing
    // variable means paper space.
    return database->hasHeaderVar(key) && database->headerVar(key)->getInt16() > 1;
}

namespace {
std::mutex g_queryMutex;
std::function<bool(const OdDbDatabase*)> g_undoBlockQuery;
std::function<bool()> g_modalDialogQuery;

// Returns a copy made under the lock, so the query itself runs unlocked: it may call a setter here
// without deadlocking on the non-recursive mutex, and replacing it meanwhile leaves the running
// copy intact.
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
    // An installed query replaces the drawing's own answer entirely, even when it says false.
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

OdDbObjectId KrGetActiveViewportId(const OdDbDatabase* database)
{
    if (!database)
        return OdDbObjectId();
    if (KrIsModelLayoutActive(database)) {
        const OdDbObjectPtr tableObject = database->getViewportTableId().openObject();
        const auto* table = dynamic_cast<const OdDbSymbolTable*>(tableObject.get());
        if (!table)
            return OdDbObjectId();
        // Several records may bear this name when the model layout is tiled; the first in the
        // table's order wins.
        for (const OdDbObjectId& id : table->recordIds()) {
            const OdDbObjectPtr object = id.openObject();
            const auto* record = dynamic_cast<const OdDbSymbolTableRecord*>(object.get());
            if (record && record->getName().compare(OdString("*ACTIVE"), Qt::CaseInsensitive) == 0)
                return id;
        }
        return OdDbObjectId();
    }
    const OdString key("CVPORT");
    // A missing CVPORT counts as 1, the sheet's own viewport, in line with KrIsModelSpaceActive,
    // which then reports paper space.
    const int current = database->hasHeaderVar(key) ? database->headerVar(key)->getInt16() : 1;
    const OdDbObjectPtr layoutObject = database->currentLayoutId().openObject();
    const auto* layout = dynamic_cast<const OdDbLayout*>(layoutObject.get());
    if (!layout)
        return OdDbObjectId();
    for (const OdDbObjectId& id : layout->getViewportArray()) {
        const OdDbObjectPtr object = id.openObject();
        const auto* viewport = dynamic_cast<const OdDbViewport*>(object.get());
        if (viewport && viewport->number() == current)
            return id;
    }
    return OdDbObjectId();
}

OdDbObjectId KrGetActiveBlockId(const OdDbDatabase* database)
{
    if (!database)
        return OdDbObjectId();
    // Asked first, because an open block editor takes precedence whatever TILEMODE and CVPORT
    // hold.
    const OdDbObjectId editor = KrGetBlockEditorSpace(database);
    if (!editor.isNull())
        return editor;
    return KrIsModelSpaceActive(database) ? database->getModelSpaceId() : database->getActiveLayoutBTRId();
}

namespace {
std::function<OdDbObjectId(const OdDbDatabase*)>& blockEditorSpaceQuery()
{
    // Built on first use, so a module may install its query during static initialization, whatever
    // the order.
    static std::function<OdDbObjectId(const OdDbDatabase*)> query;
    return query;
}
} // namespace

OdDbObjectId KrGetBlockEditorSpace(const OdDbDatabase* database)
{
    const auto& query = blockEditorSpaceQuery();
    return database && query ? query(database) : OdDbObjectId();
}

void KrSetBlockEditorSpaceQuery(std::function<OdDbObjectId(const OdDbDatabase*)> query)
{
    blockEditorSpaceQuery() = std::move(query);
}
