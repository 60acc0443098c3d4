/*
 * Keeps named begin and end save steps for each drawing in one process-wide registry, which is
 * also the reactor attached to those drawings. Registering a drawing's first item attaches the
 * reactor; removing its last item detaches it, and the drawing's goodbye drops whatever is left.
 * The save calls work on a copy of the list, so the steps run without the registry's lock.
 */
#include "KrLayErpHandler.h"
#include "OdDbDatabase.h"
#include "OdError.h"
#include <QLoggingCategory>
#include <exception>
#include <map>
#include <mutex>
#include <vector>

namespace {
Q_LOGGING_CATEGORY(lcLayErp, "velmc.kernel.layerp")

struct Item
{
    CKrString name;
    CKrLayErpHandler::Step beginSave;
    CKrLayErpHandler::Step endSave;
};

// The items of each drawing; a drawing's entry goes when the drawing says
// goodbye.
class Registry : public OdDbDatabaseReactor
{
public:
    // Recursive, so that a thread which holds it while adding or removing the reactor can enter
    // the registry again.
    std::recursive_mutex mutex;
    std::map<const OdDbDatabase*, std::vector<Item>> items;

    void goodbye(const OdDbDatabase* db) override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        items.erase(db);
    }
    // Counting does nothing: the registry is a static object, and a release must not delete it.
    void addRef() override {}
    void release() override {}
};

Registry& registry()
{
    static Registry r;
    return r;
}

// Returns a copy, so a step may register or unregister items without upsetting the loop that runs
// it; such a change takes effect at the next call.
std::vector<Item> itemsOf(const OdDbDatabase* database)
{
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    const auto it = r.items.find(database);
    return it == r.items.end() ? std::vector<Item>() : it->second;
}

void runStep(const Item& item, const CKrLayErpHandler::Step& step, OdDbDatabase* database)
{
    if (!step)
        return;
    try {
        step(database);
    } catch (const OdError& e) {
        qCWarning(lcLayErp).noquote() << item.name << QString(e.description());
    } catch (const std::exception& e) {
        qCWarning(lcLayErp).noquote() << item.name << e.what();
    }
}
} // namespace

void CKrLayErpHandler::RegisterItem(OdDbDatabase* database, const CKrString& name, Step beginSave, Step endSave)
{
    if (!database || name.isEmpty())
        return;
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    auto found = r.items.find(database);
    if (found == r.items.end()) {
        found = r.items.emplace(database, std::vector<Item>()).first;
        database->addReactor(&r);
    }
    // A known name keeps its place: with A and B registered, registering A again still begins A, B
    // and ends B, A.
    for (Item& item : found->second) {
        if (item.name == name) {
            item.beginSave = std::move(beginSave);
            item.endSave = std::move(endSave);
            return;
        }
    }
    found->second.push_back(Item{name, std::move(beginSave), std::move(endSave)});
}

bool CKrLayErpHandler::UnregisterItem(OdDbDatabase* database, const CKrString& name)
{
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    const auto found = r.items.find(database);
    if (found == r.items.end())
        return false;
    auto& list = found->second;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->name == name) {
            list.erase(it);
            // An entry exists just as long as the reactor is attached; an empty one left behind
            // would keep the next RegisterItem from attaching it.
            if (list.empty()) {
                r.items.erase(found);
                database->removeReactor(&r);
            }
            return true;
        }
    }
    return false;
}

CKrString CKrLayErpHandler::GetFirstItemName(const OdDbDatabase* database)
{
    const std::vector<Item> items = itemsOf(database);
    return items.empty() ? CKrString() : items.front().name;
}

void CKrLayErpHandler::onBeginSave(OdDbDatabase* database)
{
    for (const Item& item : itemsOf(database))
        runStep(item, item.beginSave, database);
}

void CKrLayErpHandler::onEndSave(OdDbDatabase* database)
{
    const std::vector<Item> items = itemsOf(database);
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        runStep(*it, it->endSave, database);
}
