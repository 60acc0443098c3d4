/*
 * Keeps the named history stacks of a drawing database and finds them again by the database's
 * address. The constructor makes the stacks from a table of names and makers and enters the
 * finished history in a map guarded by g_historiesMutex; the destructor takes it out again and
 * deletes the stacks. Attach hands out the program database's own history, or makes one for a
 * database of another class and ties its end to that database's goodbye through a reactor.
 */
#include "KrDatabaseHistoryImpl.h"
#include "KrCommandHistories.h"
#include "KrDatabase.h"
#include "KrFindFileDatabaseCache.h"
#include "KrInputHistoryFactory.h"
#include "OdDbDatabase.h"
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {
// Every live history by its database, so that Find needs no database.
std::mutex g_historiesMutex;
// Callers hold g_historiesMutex while they use the map.
std::unordered_map<const OdDbDatabase*, CKrDatabaseHistoryImpl*>& histories()
{
    static std::unordered_map<const OdDbDatabase*, CKrDatabaseHistoryImpl*> map;
    return map;
}

// Ends the history attached to a database of another class with it.
class AttachedHistoryEnd : public OdDbDatabaseReactor
{
public:
    explicit AttachedHistoryEnd(CKrDatabaseHistoryImpl* history) : m_history(history) {}
    // Counting is switched off: the reactor lives until goodbye, which deletes it.
    void addRef() override {}
    void release() override {}
    void goodbye(const OdDbDatabase*) override
    {
        // The history's destructor also takes it out of the map. Nothing may touch a member after
        // the next statement.
        delete m_history;
        delete this;
    }

private:
    CKrDatabaseHistoryImpl* m_history;
};
} // namespace

CKrDatabaseHistoryImpl::CKrDatabaseHistoryImpl(OdDbDatabase* database) : m_database(database)
{
    // Null for a null database and for one of another class; the makers below are then called with
    // null.
    auto* own = dynamic_cast<CKrDatabase*>(database);
    CKrInputHistoryFactory& input = GetKrInputHistoryFactory();
    const std::pair<const char*, std::function<CKrHistoryStack*()>> made[] = {
        {"VERTEXMARKER", [&] { return new CKrPLineVertexHistory(own); }},
        {"CCS", [&] { return input.CreateUCSHistory(own); }},
        {"REFEDIT", [&] { return input.CreateRefEditHistory(own); }},
        {"REFEDITUNDO", [&] { return input.CreateRefEditHistoryForUndo(); }},
        {"BEDIT", [&] { return input.CreateRefEditHistory(own); }},
        {"BEDITUNDO", [&] { return input.CreateRefEditHistoryForUndo(); }},
        {CKrFindFileDatabaseCache::kEntryName, [] { return new CKrFindFileDatabaseCache; }},
        {"LASTDIM", [&] { return new CKrDimensionHistory(own); }},
        {"AUTOSAVE", [&] { return new CKrAutoSaveHistory(own); }},
        {"MLEADERCMDSETTINGS", [&] { return new CKrMLeaderCmdSettingsHistory(own); }},
        {"TRACK_UCS", [&] { return input.CreateUCSHistory(own); }},
        {"DWG_HIGHER_VERSION", [&] { return new CKrHigherVersionDWGHistory(own); }},
    };
    try {
        for (const auto& [name, make] : made) {
            // The guard deletes the stack if SetHistory throws; once the map holds the pointer,
            // the guard must let go or the stack would be deleted twice.
            std::unique_ptr<CKrHistoryStack> stack(make());
            SetHistory(CKrString(QLatin1String(name)), stack.get());
            stack.release();
        }
        // Entered last, so that Find cannot return a history whose stacks are still being made.
        std::lock_guard<std::mutex> lock(g_historiesMutex);
        if (database)
            histories()[database] = this;
    } catch (...) {
        // A constructor that throws gets no destructor call, so the stacks made so far are deleted
        // here.
        deleteStacks();
        throw;
    }
}

CKrDatabaseHistoryImpl::~CKrDatabaseHistoryImpl()
{
    {
        std::lock_guard<std::mutex> lock(g_historiesMutex);
        auto it = histories().find(m_database);
        // The entry goes only if it still points here, so a newer history entered under the same
        // address survives.
        if (it != histories().end() && it->second == this)
            histories().erase(it);
    }
    deleteStacks();
}

void CKrDatabaseHistoryImpl::deleteStacks()
{
    for (auto& entry : m_stacks)
        delete entry.second;
    m_stacks.clear();
}

CKrHistoryStack* CKrDatabaseHistoryImpl::GetHistory(const CKrString& name) const
{
    // find is used because the index operator would add an empty entry for an unknown name.
    auto it = m_stacks.find(name);
    return it == m_stacks.end() ? nullptr : it->second;
}

void CKrDatabaseHistoryImpl::SetHistory(const CKrString& name, CKrHistoryStack* stack)
{
    m_stacks[name] = stack;
}

std::vector<CKrString> CKrDatabaseHistoryImpl::GetNames() const
{
    std::vector<CKrString> names;
    for (const auto& entry : m_stacks)
        names.push_back(entry.first);
    return names;
}

CKrDatabaseHistoryImpl* CKrDatabaseHistoryImpl::Attach(OdDbDatabase* database)
{
    if (!database)
        return nullptr;
    if (auto* own = dynamic_cast<CKrDatabase*>(database)) {
        try {
            return static_cast<CKrDatabaseHistoryImpl*>(own->GetDatabaseHistory());
        } catch (const OdError&) {
            // Another class derived from the kernel's: attached like the others.
        }
    }
    if (CKrDatabaseHistoryImpl* found = Find(database))
        return found;
    auto history = std::make_unique<CKrDatabaseHistoryImpl>(database);
    // The constructor has already entered the history in the map, so a second call returns it
    // through Find and adds no second reactor.
    database->addReactor(new AttachedHistoryEnd(history.get()));
    return history.release();
}

CKrDatabaseHistoryImpl* CKrDatabaseHistoryImpl::Find(const OdDbDatabase* database)
{
    std::lock_guard<std::mutex> lock(g_historiesMutex);
    auto it = histories().find(database);
    return it == histories().end() ? nullptr : it->second;
}
