/*
 * Translates table names such as "LAYER" into object ids of the attached drawing, and finds,
 * creates, renames, removes and walks the entries behind them. Init fills the name map and
 * GetTableId answers from it; the ids it gives serve as containers for the other methods, which
 * open the object afresh on each call and tell its kind by dynamic_cast. Search and the two Next
 * methods share the position maps, which hold the id a walk stands on, not an index. Results are
 * mostly 5100 or -5001, but CreateEntry and GetEntries throw OdError for some mismatched kinds.
 */
#include "KrHvtTableUtils.h"
#include "KrAPIImpl.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbGroup.h"
#include "OdDbSymbolTables.h"
#include "OdError.h"
#include <algorithm>
#include <vector>

namespace krTableUtils {

// A failed open gives a null pointer instead of an error code. Callers pass its get() to
// dynamic_cast, where null stays null, so a single check covers both an object that cannot be
// opened and one of another class.
OdDbObjectPtr open(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead)
{
    OdDbObjectPtr object;
    if (id.openObject(object, mode) != eOk)
        return OdDbObjectPtr();
    return object;
}

// A dictionary's entries in the order of their keys.
std::vector<OdDbObjectId> sortedEntries(const OdDbDictionary* dictionary)
{
    std::vector<std::pair<QString, OdDbObjectId>> entries;
    for (unsigned i = 0; i < dictionary->numEntries(); ++i)
        entries.emplace_back(dictionary->entries()[i].name, dictionary->entries()[i].id);
    // Letter case is ignored, so the keys "b", "A", "c" come out as A, b, c. The stable sort
    // leaves keys that compare equal in the dictionary's own order.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    std::vector<OdDbObjectId> ids;
    for (const auto& entry : entries)
        ids.push_back(entry.second);
    return ids;
}

std::vector<OdDbObjectId> liveRecords(const OdDbSymbolTable* table)
{
    const OdArray<OdDbObjectId> records = table->recordIds(false);
    return std::vector<OdDbObjectId>(records.begin(), records.end());
}

// The walk's next entry in `order` after `current`; the first when
// rewinding or starting; null when the current one is gone or the last.
OdDbObjectId stepIn(const std::vector<OdDbObjectId>& order, const OdDbObjectId& current, bool first)
{
    if (first)
        return order.empty() ? OdDbObjectId() : order.front();
    // With the order {A, B, C} and current B the result is C. With current C, or with an id that
    // is not in the list, it is null. The search is by id, so the walk survives records being
    // added or removed around the current one.
    const auto it = std::find(order.begin(), order.end(), current);
    if (it == order.end() || it + 1 == order.end())
        return OdDbObjectId();
    return *(it + 1);
}

bool isLayoutBlock(const OdDbObjectId& id)
{
    // A record that cannot be opened counts as no layout block, so the block table's walk does not
    // skip it.
    const OdDbObjectPtr object = open(id);
    auto* block = dynamic_cast<OdDbBlockTableRecord*>(object.get());
    return block && block->isLayout();
}

// A dictionary under the key of the named objects, made when missing.
OdDbObjectId namedDictionary(OdDbDatabase* database, const OdString& key)
{
    const OdDbObjectId named = database->getNamedObjectsDictionaryId();
    OdDbObjectPtr object = open(named);
    auto* dictionary = dynamic_cast<OdDbDictionary*>(object.get());
    if (!dictionary)
        return OdDbObjectId();
    const OdDbObjectId found = dictionary->getAt(key);
    OdDbObjectPtr entry = open(found);
    // An entry that exists but is no dictionary fails this test too, and the method goes on to set
    // a new dictionary under the same key.
    if (dynamic_cast<OdDbDictionary*>(entry.get()))
        return found;
    // The pointer opened for reading is let go before the same object is asked for with write
    // access. From here until it is assigned again, dictionary must not be used.
    object.release();
    object = open(named, OdDb::kForWrite);
    dictionary = dynamic_cast<OdDbDictionary*>(object.get());
    if (!dictionary)
        return OdDbObjectId();
    OdDbDictionaryPtr made = OdRxObjectImpl<OdDbDictionary>::createObject();
    return dictionary->setAt(key, made.get());
}

} // namespace krTableUtils

OdDbDatabase* CHvtTableUtils::Database() const
{
    return m_owner ? m_owner->GetDatabaseUnchecked() : nullptr;
}

// The ids are assigned, not inserted, so a second Init refreshes them. It leaves the walking
// positions alone; Clear is what drops those.
void CHvtTableUtils::Init(OdDbDatabase* database)
{
    if (!database)
        return;
    m_names[QStringLiteral("BLOCK")] = database->getBlockTableId();
    m_names[QStringLiteral("LAYER")] = database->getLayerTableId();
    m_names[QStringLiteral("LTYPE")] = database->getLinetypeTableId();
    m_names[QStringLiteral("STYLE")] = database->getTextStyleTableId();
    // CCS and UCS are two names of the same table.
    m_names[QStringLiteral("CCS")] = database->getUCSTableId();
    m_names[QStringLiteral("UCS")] = database->getUCSTableId();
    m_names[QStringLiteral("VIEW")] = database->getViewTableId();
    m_names[QStringLiteral("VPORT")] = database->getViewportTableId();
    m_names[QStringLiteral("APPID")] = database->getRegAppTableId();
    m_names[QStringLiteral("DIMSTYLE")] = database->getDimStyleTableId();
    // The dictionaries are made when first asked for: attaching a drawing
    // does not change it.
    m_names[QStringLiteral("GROUP")] = database->getGroupDictionaryId();
    m_names[QStringLiteral("LAYOUT")] = database->getLayoutDictionaryId();
    // Entered with a null id so that the name is known. GetTableId sees the null and then finds or
    // makes the dictionary.
    m_names[QStringLiteral("APPDATA")] = OdDbObjectId();
}

void CHvtTableUtils::Clear()
{
    m_names.clear();
    m_dictionaryPositions.clear();
    m_tablePositions.clear();
}

int CHvtTableUtils::GetTableId(const QString& name, OdDbObjectId& id)
{
    id = OdDbObjectId();
    OdDbDatabase* database = Database();
    if (!database)
        return -5001;
    const auto it = m_names.find(name);
    if (it == m_names.end())
        return -5001;
    // An id stored by Init can go stale, for instance when its dictionary is erased later, so it
    // is tested on each call. Only the names in keys are looked up again, and the new id replaces
    // the stored one, so the next call finds it directly.
    if (it->second.isNull() || !it->second.isValid() || it->second.isErased()) {
        static const std::map<QString, const char*> keys = {
            {QStringLiteral("GROUP"), "ACAD_GROUP"},
            {QStringLiteral("LAYOUT"), "ACAD_LAYOUT"},
            {QStringLiteral("APPDATA"), "APPDATA"},
        };
        // it->first is the spelling Init stored, not the caller's. A request for "layout"
        // therefore still matches "LAYOUT" in this map, which, unlike m_names, minds letter case.
        const auto key = keys.find(it->first);
        if (key != keys.end())
            it->second = krTableUtils::namedDictionary(database, OdString(key->second));
    }
    if (it->second.isNull())
        return -5001;
    id = it->second;
    return 5100;
}

int CHvtTableUtils::Search(const OdDbObjectId& container, const QString& name, OdDbObjectId& id, bool setPosition)
{
    id = OdDbObjectId();
    const OdDbObjectPtr object = krTableUtils::open(container);
    if (object.isNull())
        return -5001;
    Positions* positions = nullptr;
    if (auto* table = dynamic_cast<OdDbSymbolTable*>(object.get())) {
        id = table->getAt(OdString(name));
        positions = &m_tablePositions;
    } else if (auto* dictionary = dynamic_cast<OdDbDictionary*>(object.get())) {
        id = dictionary->getAt(OdString(name));
        positions = &m_dictionaryPositions;
    } else {
        return -5001;
    }
    // Recorded on a miss as well. The null id stored then matches no entry, so the next step
    // without rewind returns null.
    if (setPosition)
        (*positions)[container] = {container, id};
    return id.isNull() ? -5001 : 5100;
}

int CHvtTableUtils::RenameEntry(const OdDbObjectId& dictionaryId, const QString& oldKey, const QString& newKey)
{
    const OdDbObjectPtr object = krTableUtils::open(dictionaryId, OdDb::kForWrite);
    auto* dictionary = dynamic_cast<OdDbDictionary*>(object.get());
    if (!dictionary)
        return -5001;
    const OdDbObjectId id = dictionary->getAt(OdString(oldKey));
    // When the new key already finds the same object, taken equals id and the rename goes through.
    const OdDbObjectId taken = dictionary->getAt(OdString(newKey));
    // A missing entry, or a key another entry holds: the dictionary refuses.
    if (id.isNull() || (!taken.isNull() && taken != id))
        return -5001;
    // The id was read above because the old key no longer leads to the object after this.
    dictionary->remove(OdString(oldKey));
    dictionary->setAt(OdString(newKey), id);
    return 5100;
}

int CHvtTableUtils::AddEntry(const OdDbObjectId& dictionaryId, const QString& key, const OdDbObjectId& objectId)
{
    const OdDbObjectPtr object = krTableUtils::open(dictionaryId, OdDb::kForWrite);
    auto* dictionary = dynamic_cast<OdDbDictionary*>(object.get());
    // A key already in use is refused, so an existing entry is not replaced.
    if (!dictionary || dictionary->has(OdString(key)))
        return -5001;
    // Opened before the dictionary is changed, so that an object that cannot be opened leaves no
    // entry behind. Write access is needed for setOwnerId below.
    OdDbObjectPtr entry = krTableUtils::open(objectId, OdDb::kForWrite);
    if (entry.isNull())
        return -5001;
    dictionary->setAt(OdString(key), objectId);
    entry->setOwnerId(dictionaryId);
    return 5100;
}

int CHvtTableUtils::RemoveEntry(const OdDbObjectId& dictionaryId, const QString& key, OdDbObjectId& removed)
{
    removed = OdDbObjectId();
    const OdDbObjectPtr object = krTableUtils::open(dictionaryId, OdDb::kForWrite);
    auto* dictionary = dynamic_cast<OdDbDictionary*>(object.get());
    if (!dictionary)
        return -5001;
    removed = dictionary->getAt(OdString(key));
    if (removed.isNull())
        return -5001;
    // By id: the entry that holds the object.
    for (unsigned i = 0; i < dictionary->numEntries(); ++i) {
        if (dictionary->entries()[i].id == removed) {
            dictionary->remove(dictionary->entries()[i].name);
            // The loop must end here, because the removal has changed the entries that i counts
            // through.
            break;
        }
    }
    return 5100;
}

OdDbObjectId CHvtTableUtils::TableNext(const OdDbObjectId& tableId, bool rewind)
{
    const OdDbObjectPtr object = krTableUtils::open(tableId);
    auto* table = dynamic_cast<OdDbSymbolTable*>(object.get());
    if (!table)
        return OdDbObjectId();
    // The list is read anew on each call, so records added since the last step are seen. If the
    // current record has been erased meanwhile, it is no longer in the list and the walk ends.
    const std::vector<OdDbObjectId> order = krTableUtils::liveRecords(table);
    const auto position = m_tablePositions.find(tableId);
    // Without a stored position first is true, which keeps position->second from being read
    // through the end iterator below.
    const bool first = position == m_tablePositions.end() || rewind;
    OdDbObjectId next = krTableUtils::stepIn(order, first ? OdDbObjectId() : position->second.second, first);
    OdDbDatabase* database = table->database();
    // Steps on until a block that belongs to no layout, or the end, is reached. With the records
    // {layout, layout, DOOR} a rewind returns DOOR.
    if (database && tableId == database->getBlockTableId())
        while (!next.isNull() && krTableUtils::isLayoutBlock(next))
            next = krTableUtils::stepIn(order, next, false);
    // The place after the skipping is stored, null included. Once at the end, further calls return
    // null until a rewind or a Search that sets the position.
    m_tablePositions[tableId] = {tableId, next};
    return next;
}

OdDbObjectId CHvtTableUtils::DictNext(const OdDbObjectId& dictionaryId, bool rewind)
{
    const OdDbObjectPtr object = krTableUtils::open(dictionaryId);
    auto* dictionary = dynamic_cast<OdDbDictionary*>(object.get());
    if (!dictionary)
        return OdDbObjectId();
    // The walk follows the sorted keys, so an entry added during it turns up only if its key sorts
    // after the current one. Standing on "M", a new "P" is still reached, while a new "C" is seen
    // only after a rewind.
    const std::vector<OdDbObjectId> order = krTableUtils::sortedEntries(dictionary);
    const auto position = m_dictionaryPositions.find(dictionaryId);
    const bool first = position == m_dictionaryPositions.end() || rewind;
    const OdDbObjectId next =
        krTableUtils::stepIn(order, first ? OdDbObjectId() : position->second.second, first);
    m_dictionaryPositions[dictionaryId] = {dictionaryId, next};
    return next;
}

int CHvtTableUtils::CreateEntry(const OdDbObjectId& container, const QString& type, const QString& name,
                                OdDbObjectId& id)
{
    id = OdDbObjectId();
    OdDbObjectPtr entry;
    // The type is compared exactly, unlike the names in GetTableId: "Layer" matches no branch and
    // leaves entry null.
    if (type == QLatin1String("BLOCK"))
        entry = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
    else if (type == QLatin1String("LAYER"))
        entry = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
    else if (type == QLatin1String("LTYPE"))
        entry = OdRxObjectImpl<OdDbLinetypeTableRecord>::createObject();
    else if (type == QLatin1String("STYLE"))
        entry = OdRxObjectImpl<OdDbTextStyleTableRecord>::createObject();
    else if (type == QLatin1String("CCS") || type == QLatin1String("UCS"))
        entry = OdRxObjectImpl<OdDbUCSTableRecord>::createObject();
    else if (type == QLatin1String("VIEW"))
        entry = OdRxObjectImpl<OdDbViewTableRecord>::createObject();
    else if (type == QLatin1String("VPORT"))
        entry = OdRxObjectImpl<OdDbViewportTableRecord>::createObject();
    else if (type == QLatin1String("APPID"))
        entry = OdRxObjectImpl<OdDbRegAppTableRecord>::createObject();
    else if (type == QLatin1String("DIMSTYLE"))
        entry = OdRxObjectImpl<OdDbDimStyleTableRecord>::createObject();
    else if (type == QLatin1String("LAYOUT"))
        entry = OdRxObjectImpl<OdDbLayout>::createObject();
    else if (type == QLatin1String("GROUP"))
        entry = OdRxObjectImpl<OdDbGroup>::createObject();
    else if (type == QLatin1String("APPDATA"))
        entry = OdRxObjectImpl<OdDbXrecord>::createObject();
    if (entry.isNull())
        return -5001;
    const OdDbObjectPtr object = krTableUtils::open(container, OdDb::kForWrite);
    if (auto* table = dynamic_cast<OdDbSymbolTable*>(object.get())) {
        // An object that is no table record, such as the one made for LAYOUT, GROUP or APPDATA,
        // cannot go into a symbol table. That case ends in an exception, not in -5001.
        auto* record = dynamic_cast<OdDbSymbolTableRecord*>(entry.get());
        if (!record)
            throw OdError(eNotThatKindOfClass);
        // The record gets its name before it is added, since a symbol table finds its records by
        // name.
        record->setName(OdString(name));
        id = table->add(record);
        return 5100;
    }
    if (auto* dictionary = dynamic_cast<OdDbDictionary*>(object.get())) {
        id = dictionary->setAt(OdString(name), entry.get());
        return 5100;
    }
    // Reached when the container cannot be opened or is neither kind. The new object was added
    // nowhere and goes with its smart pointer.
    return -5001;
}

int CHvtTableUtils::GetEntries(const OdDbObjectId& tableId, OdArray<OdDbObjectId>& ids) const
{
    const OdDbObjectPtr object = krTableUtils::open(tableId);
    // The two failures differ: an object that cannot be opened gives -5001, one that opens but is
    // no symbol table throws. In both cases ids keeps what it held.
    if (object.isNull())
        return -5001;
    auto* table = dynamic_cast<OdDbSymbolTable*>(object.get());
    if (!table)
        throw OdError(eNotThatKindOfClass);
    ids = table->recordIds(false);
    return 5100;
}

int CHvtTableUtils::GetNamedObjectsDictionaryId(OdDbObjectId& id) const
{
    OdDbDatabase* database = Database();
    id = database ? database->getNamedObjectsDictionaryId() : OdDbObjectId();
    return database ? 5100 : -5001;
}
