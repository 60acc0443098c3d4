/*
 * Moves a drawing's summary information between an in-memory object and dictionary variables
 * stored under the drawing's named objects. oddbGetSummaryInfo fills a new object from the stored
 * entries. The caller edits that object, and nothing reaches the drawing until oddbPutSummaryInfo
 * is called with it. The standard values sit directly in the store dictionary under fixed names,
 * while the custom properties have a nested dictionary whose entry order is their order. Reading
 * creates nothing in the drawing; writing makes the dictionaries it needs and leaves variables
 * that already hold the right value alone.
 */
#include "OdDbSummaryInfo.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbProxy.h"
#include "OdError.h"

ODKIT_DEFINE_MEMBERS(OdDbDatabaseSummaryInfo, OdRxObject, nullptr)

namespace {
// Both names are storage keys used for reading and for writing; after a change here, information
// already saved in drawings would no longer be found.
const char* const kStoreName = "KR_SUMMARYINFO";
const char* const kCustomName = "CUSTOM";

} // namespace

// The standard values under their entry names.
struct OdDbSummaryInfoFields
{
    static constexpr int kCount = 8;
    // The index ties this table to the switches in get and set: 5 is "LASTSAVEDBY" here and must
    // be getLastSavedBy and setLastSavedBy there. The index is not checked, so callers stay within
    // 0 to kCount - 1.
    static const char* key(int i)
    {
        static const char* const keys[kCount] = {"TITLE",       "SUBJECT",     "AUTHOR",         "KEYWORDS",
                                                 "COMMENTS",    "LASTSAVEDBY", "REVISIONNUMBER", "HYPERLINKBASE"};
        return keys[i];
    }
    static OdString get(const OdDbDatabaseSummaryInfo& info, int i)
    {
        switch (i) {
        case 0: return info.getTitle();
        case 1: return info.getSubject();
        case 2: return info.getAuthor();
        case 3: return info.getKeywords();
        case 4: return info.getComments();
        case 5: return info.getLastSavedBy();
        case 6: return info.getRevisionNumber();
        // Stands for index 7, the last one; a further field needs its own case in both switches,
        // or it would share the hyperlink base.
        default: return info.getHyperlinkBase();
        }
    }
    static void set(OdDbDatabaseSummaryInfo& info, int i, const OdString& text)
    {
        switch (i) {
        case 0: info.setTitle(text); break;
        case 1: info.setSubject(text); break;
        case 2: info.setAuthor(text); break;
        case 3: info.setKeywords(text); break;
        case 4: info.setComments(text); break;
        case 5: info.setLastSavedBy(text); break;
        case 6: info.setRevisionNumber(text); break;
        default: info.setHyperlinkBase(text); break;
        }
    }
};

namespace {
// Keys match without regard to case, so "Client" and "CLIENT" are one property. Returns -1 when
// there is none.
int customIndex(const std::vector<std::pair<OdString, OdString>>& custom, const OdString& key)
{
    for (std::size_t i = 0; i < custom.size(); ++i)
        if (custom[i].first.compare(key, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Null for a null id, a failed open or an object of another class; callers cannot tell these
// apart.
template <class T>
OdSmartPtr<T> openAs(const OdDbObjectId& id, OdDb::OpenMode mode)
{
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object, mode) != eOk)
        return OdSmartPtr<T>();
    return OdSmartPtr<T>(T::cast(object.get()));
}

// The named-objects dictionary for write, made when the drawing has none.
OdDbDictionaryPtr namedObjectsForWrite(OdDbDatabase* db)
{
    OdDbDxfFileState& state = db->dxfFileState();
    if (!state.namedObjects.isNull() && state.namedObjects.isValid())
        return openAs<OdDbDictionary>(state.namedObjects, OdDb::kForWrite);
    OdDbDictionaryPtr root = OdRxObjectImpl<OdDbDictionary>::createObject();
    state.namedObjects = db->addOdDbObject(root.get());
    // The root dictionary goes to the front because DXF expects it as the first object of the
    // OBJECTS section.
    state.objects.insert(state.objects.begin(), state.namedObjects);
    return root;
}

// The create flag also picks the open mode: write with it, read without. An existing entry that is
// not a dictionary gives null and is not replaced, even when creating.
OdDbDictionaryPtr subDictionary(OdDbDictionary* parent, const char* name, bool create)
{
    const OdString key = OdString(QLatin1String(name));
    const OdDbObjectId id = parent->getAt(key);
    if (!id.isNull())
        return openAs<OdDbDictionary>(id, create ? OdDb::kForWrite : OdDb::kForRead);
    if (!create)
        return OdDbDictionaryPtr();
    OdDbDictionaryPtr made = OdRxObjectImpl<OdDbDictionary>::createObject();
    parent->setAt(key, made.get());
    return made;
}

// The value of a dictionary variable; a drawing file read back may hold it
// as the raw groups of a DICTIONARYVAR (its value is group 1 of the
// "DictionaryVariables" part). Null when the entry is no variable.
bool varValue(const OdDbObject* object, OdString& value)
{
    if (const auto* var = OdDbDictionaryVar::cast(const_cast<OdDbObject*>(object))) {
        value = var->value();
        return true;
    }
    const auto* raw = dynamic_cast<const OdDbDxfRawGroups*>(object);
    if (!raw || raw->rawDxfName().compare(QLatin1String("DICTIONARYVAR"), Qt::CaseInsensitive) != 0)
        return false;
    const OdDxfGroupList& groups = raw->dxfGroups();
    // The search for the value starts after the "DictionaryVariables" marker, so a group 1 of an
    // earlier part is not taken for it. Without the marker it starts at the first group.
    int from = 0;
    for (int at = groups.find(100); at >= 0; at = groups.find(100, at + 1)) {
        if (groups.string(at) == OdString("DictionaryVariables")) {
            from = at + 1;
            break;
        }
    }
    const int at = groups.find(1, from);
    // A variable without a group 1 still counts as a variable, with an empty value.
    value = at >= 0 ? groups.string(at) : OdString();
    return true;
}

// A missing entry, one that does not open and one that is no variable all read as an empty string.
OdString readVar(const OdDbDictionary* store, const OdString& key)
{
    const auto object = openAs<OdDbObject>(store->getAt(key), OdDb::kForRead);
    OdString value;
    return object && varValue(object.get(), value) ? value : OdString();
}

// Sets the entry's value, writing only when it differs. An entry of
// another kind (or kept as raw groups) is replaced by a new variable.
void writeVar(OdDbDictionary* store, const OdString& key, const OdString& value)
{
    const OdDbObjectId id = store->getAt(key);
    if (!id.isNull()) {
        // Opened for read first, so that an unchanged value returns below without the object ever
        // being opened for write.
        OdDbObjectPtr object = openAs<OdDbObject>(id, OdDb::kForRead);
        OdString current;
        const bool isVar = object && varValue(object.get(), current);
        if (isVar && current == value)
            return;
        // Raw groups can pass varValue and still fail this cast; they then fall through to be
        // removed, erased and replaced by a real variable.
        if (auto* var = object ? OdDbDictionaryVar::cast(object.get()) : nullptr) {
            object->upgradeOpen();
            var->setValue(value);
            return;
        }
        store->remove(key);
        if (object) {
            object->upgradeOpen();
            object->erase();
        }
    }
    OdDbDictionaryVarPtr var = OdRxObjectImpl<OdDbDictionaryVar>::createObject();
    var->setValue(value);
    store->setAt(key, var.get());
}
} // namespace

// Indexes run from 0 to numCustomInfo() - 1; any other throws eInvalidIndex before the outputs are
// touched.
void OdDbDatabaseSummaryInfo::getCustomSummaryInfo(int index, OdString& key, OdString& value) const
{
    if (index < 0 || index >= numCustomInfo())
        throw OdError(eInvalidIndex);
    key = m_custom[std::size_t(index)].first;
    value = m_custom[std::size_t(index)].second;
}

// When the key is not found, the value is left as the caller passed it.
bool OdDbDatabaseSummaryInfo::getCustomSummaryInfo(const OdString& key, OdString& value) const
{
    const int at = customIndex(m_custom, key);
    if (at < 0)
        return false;
    value = m_custom[std::size_t(at)].second;
    return true;
}

// A blank key throws, but a good one is stored untrimmed. Setting "CLIENT" when "Client" exists
// replaces the value and keeps the first spelling and position.
void OdDbDatabaseSummaryInfo::setCustomSummaryInfo(const OdString& key, const OdString& value)
{
    if (key.trimmed().isEmpty())
        throw OdError(eInvalidInput, OdString("A custom property needs a name"));
    const int at = customIndex(m_custom, key);
    if (at < 0)
        m_custom.emplace_back(key, value);
    else
        m_custom[std::size_t(at)].second = value;
}

bool OdDbDatabaseSummaryInfo::deleteCustomSummaryInfo(const OdString& key)
{
    const int at = customIndex(m_custom, key);
    if (at < 0)
        return false;
    // Later properties move down by one, so indexes held by a caller no longer fit after a
    // deletion.
    m_custom.erase(m_custom.begin() + at);
    return true;
}

OdDbDatabaseSummaryInfoPtr oddbGetSummaryInfo(OdDbDatabase* database)
{
    if (!database)
        throw OdError(eNullPtr);
    OdDbDatabaseSummaryInfoPtr info = OdRxObjectImpl<OdDbDatabaseSummaryInfo>::createObject();
    // oddbPutSummaryInfo finds its target drawing through this link and throws without it.
    info->setDatabase(database);
    const auto root = openAs<OdDbDictionary>(database->getNamedObjectsDictionaryId(), OdDb::kForRead);
    const auto store = root ? subDictionary(root.get(), kStoreName, false) : OdDbDictionaryPtr();
    // A drawing without stored information gives an object with its fields unset, not a failure.
    if (!store)
        return info;
    for (int i = 0; i < OdDbSummaryInfoFields::kCount; ++i)
        OdDbSummaryInfoFields::set(*info, i, readVar(store.get(), OdString(OdDbSummaryInfoFields::key(i))));
    if (const auto custom = subDictionary(store.get(), kCustomName, false))
        for (const OdDbDictionary::Entry& entry : custom->entries())
            if (!entry.name.isEmpty())
                info->setCustomSummaryInfo(entry.name, readVar(custom.get(), entry.name));
    return info;
}

void oddbPutSummaryInfo(const OdDbDatabaseSummaryInfo* info)
{
    if (!info || !info->database())
        throw OdError(eNullPtr);
    OdDbDatabase* database = info->database();
    const OdDbDictionaryPtr root = namedObjectsForWrite(database);
    if (!root)
        throw OdError(eNotOpenForWrite, OdString("The drawing's named-objects dictionary does not open"));
    const OdDbDictionaryPtr store = subDictionary(root.get(), kStoreName, true);
    if (!store)
        throw OdError(eNotThatKindOfClass, OdString("The drawing's summary information is not a dictionary"));
    // Empty values are written too, so a title cleared in the object also replaces the stored one.
    for (int i = 0; i < OdDbSummaryInfoFields::kCount; ++i)
        writeVar(store.get(), OdString(OdDbSummaryInfoFields::key(i)), OdDbSummaryInfoFields::get(*info, i));

    // The custom properties: keys that went are taken out (and erased),
    // the others set in the information's order.
    OdDbDictionaryPtr custom = subDictionary(store.get(), kCustomName, info->numCustomInfo() > 0);
    // With no custom properties the dictionary is not created, and when none is stored there is
    // nothing to clear out.
    if (!custom)
        return;
    OdArray<OdString> keys;
    OdString key, value;
    for (int i = 0; i < info->numCustomInfo(); ++i) {
        info->getCustomSummaryInfo(i, key, value);
        keys.append(key);
    }
    // Names are compared in sequence. Stored A, B against A, B keeps the entries, and only changed
    // values are written below; against B, A or A alone, all entries are taken out first and the
    // wanted ones added again in order.
    bool sameOrder = custom->numEntries() == keys.length();
    for (unsigned i = 0; sameOrder && i < keys.length(); ++i)
        sameOrder = custom->entries()[i].name.compare(keys[i], Qt::CaseInsensitive) == 0;
    if (!sameOrder) {
        // With no custom properties left, the dictionary was opened only for read, so it must be
        // upgraded before entries are removed.
        custom->upgradeOpen();
        // A copy, because remove changes the dictionary's own entries during the loop.
        const OdArray<OdDbDictionary::Entry> old = custom->entries();
        for (const OdDbDictionary::Entry& entry : old) {
            custom->remove(entry.name);
            if (auto gone = openAs<OdDbObject>(entry.id, OdDb::kForWrite))
                gone->erase();
        }
    }
    for (int i = 0; i < info->numCustomInfo(); ++i) {
        info->getCustomSummaryInfo(i, key, value);
        writeVar(custom.get(), key, value);
    }
}
