/*
 * Gives callers an object's data as a resbuf chain and keeps one filed chain per object id, so a
 * repeated request costs a copy instead of another filing. The kept items sit in one store for all
 * drawings and are linked both ways with the items of the objects they refer to. A drawing's
 * modify and erase events drop an item's chain together with those of its dependents, and its
 * goodbye removes the items. The second half goes the other way: it applies a list to an object,
 * inside a transaction when the object has a database, and carries a changed layer or line type
 * name to its users.
 */
#include "KrHvtCache.h"
#include "KrAPIRecords.h"
#include "KrBagFilerImpl.h"
#include "KrDatabase.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbPolylines.h"
#include "OdDbSymbolTables.h"
#include "OdDbTable.h"
#include "OdDxfCode.h"
#include "OdError.h"
#include <QString>
#include <map>
#include <memory>
#include <vector>

// The items of every drawing, and the reactor that each drawing with items
// has.
struct CKrHvtCacheStore
{
    // Both change events only drop data; the item stays in the store until goodbye. The lookup
    // goes through FindItem, so a change to an object nobody asked about creates no item.
    struct Reactor : OdDbDatabaseReactor
    {
        void objectModified(const OdDbDatabase*, const OdDbObject* object) override { Changed(object); }
        void objectErased(const OdDbDatabase*, const OdDbObject* object, bool) override { Changed(object); }
        // Forget destroys this very reactor, so nothing may touch its members after the call.
        void goodbye(const OdDbDatabase* db) override { CKrHvtCacheStore::Get().Forget(db); }
        static void Changed(const OdDbObject* object)
        {
            if (CKrHvtCache* item = CKrHvtCache::FindItem(object->objectId()))
                item->Invalidate();
        }
    };

    static CKrHvtCacheStore& Get()
    {
        // Never destroyed: a drawing that goes after the program's statics
        // still finds its reactor.
        static CKrHvtCacheStore* store = new CKrHvtCacheStore;
        return *store;
    }

    CKrHvtCache* Find(const OdDbObjectId& id)
    {
        auto it = items.find(static_cast<OdDbStub*>(id));
        return it == items.end() ? nullptr : it->second.get();
    }

    // Call this only after Find returned null: emplace keeps an existing entry and the new item
    // would die with its raw pointer already in use. The limit counts the items of all drawings
    // together, and at the limit the result is null; nothing is evicted to make room.
    CKrHvtCache* Make(const OdDbObjectId& id)
    {
        OdDbDatabase* db = id.database();
        if (!db || int(items.size()) >= CKrHvtCache::kMaxItems)
            return nullptr;
        auto& reactor = reactors[db];
        // The first item of a drawing registers its reactor; later ones reuse it.
        if (!reactor) {
            reactor = std::make_unique<OdStaticRxObject<Reactor>>();
            db->addReactor(reactor.get());
        }
        std::unique_ptr<CKrHvtCache> item(new CKrHvtCache(id));
        CKrHvtCache* raw = item.get();
        items.emplace(static_cast<OdDbStub*>(id), std::move(item));
        owners.emplace(raw, db);
        return raw;
    }

    // Removes all that the store holds for one drawing: its items, their owner entries and its
    // reactor.
    void Forget(const OdDbDatabase* db)
    {
        std::vector<CKrHvtCache*> gone;
        for (const auto& [item, owner] : owners)
            if (owner == db)
                gone.push_back(item);
        // All items are invalidated while all of them still exist. Invalidate also drops the
        // chains of dependents, which the destructor does not: it only unlinks.
        for (CKrHvtCache* item : gone)
            item->Invalidate();
        for (CKrHvtCache* item : gone) {
            owners.erase(item);
            // The map is keyed by id stub, not by item, hence the search. The loop must stop at
            // the erase, which makes the iterator invalid.
            for (auto it = items.begin(); it != items.end(); ++it)
                if (it->second.get() == item) {
                    items.erase(it);
                    break;
                }
        }
        auto reactor = reactors.find(db);
        if (reactor != reactors.end()) {
            // The drawing holds only a plain pointer, so the reactor is taken off it before the
            // map entry that owns the reactor goes.
            const_cast<OdDbDatabase*>(db)->removeReactor(reactor->second.get());
            reactors.erase(reactor);
        }
    }

    std::map<OdDbStub*, std::unique_ptr<CKrHvtCache>> items;
    std::map<CKrHvtCache*, const OdDbDatabase*> owners;
    std::map<const OdDbDatabase*, std::unique_ptr<OdStaticRxObject<Reactor>>> reactors;
    // Counts real filings; a request answered from a kept chain adds nothing.
    int filings = 0;
};

namespace krHvtCache {

// Every pin of 1 on a stored chain needs its -1 before the chain is released, as the destructor,
// StoreEntityData and Invalidate do.
void pin(hvt_resbufW* chain, int by)
{
    for (; chain; chain = chain->rbnext)
        chain->rbpins = std::int16_t(chain->rbpins + by);
}

// Drops the records of the codes from the chain.
void removeCodes(hvt_resbufW*& chain, bool binary, bool code1004)
{
    hvt_resbufW* previous = nullptr;
    hvt_resbufW* record = chain;
    while (record) {
        hvt_resbufW* next = record->rbnext;
        const int code = record->restype;
        // With binary set and code1004 clear, a chain 330, 310, 1004 becomes 330, 1004. When the
        // head itself goes, the caller's pointer moves on to the next record.
        if ((binary && code >= 310 && code <= 319) || (code1004 && code == 1004)) {
            (previous ? previous->rbnext : chain) = next;
            // The release takes a whole chain, so the record is cut off first; otherwise the rest
            // of the list would go with it.
            record->rbnext = nullptr;
            KrAPIReleaseW(record);
        } else {
            previous = record;
        }
        record = next;
    }
}

// Links the item to the items of the objects the data refers to (ids of
// the object's fields, an entity's layer and line type); false when one of
// them can have no item.
bool collectReferences(CKrHvtCache* item, const OdDbObject* object, const hvt_resbufW* chain)
{
    std::vector<OdDbObjectId> ids;
    OdDbDatabase* db = object->database();
    // Only the first 330 is passed over; later ones count as references.
    bool owner = true;
    for (const hvt_resbufW* r = chain; r; r = r->rbnext) {
        const int code = r->restype;
        if (code == 330 && owner) {
            owner = false; // the owner is no reference of the data
            continue;
        }
        const int type = OdDxfCode::_getType(code);
        // The limit of 1000 leaves extended data out, so a handle in group 1005 makes no link.
        if (type >= OdDxfCode::ObjectId && type <= OdDxfCode::HardOwnershipId && code < 1000) {
            OdDbObjectId id;
            if (CKrAPI::GetObjectId(id, r->resval.rlname, db) == 5100)
                ids.push_back(id);
        }
    }
    // The list gives layer and line type by name, not by handle, so the loop above cannot find
    // them. Without these links a renamed layer would leave the old name in the kept chain.
    if (auto* entity = dynamic_cast<const OdDbEntity*>(object)) {
        ids.push_back(entity->layerId());
        ids.push_back(entity->linetypeId());
    }
    for (const OdDbObjectId& id : ids) {
        if (!id.isValid())
            continue;
        // This may create an item with no data of its own. It is there so that an event on the
        // referenced object finds the dependents.
        CKrHvtCache* referenced = CKrHvtCache::GetItem(id);
        if (!referenced)
            return false;
        item->AddReference(referenced);
    }
    return true;
}

} // namespace krHvtCache

CKrHvtCache* CKrHvtCache::GetItem(const OdDbObject* object)
{
    return object ? GetItem(object->objectId()) : nullptr;
}

CKrHvtCache* CKrHvtCache::GetItem(const OdDbObjectId& id)
{
    if (id.isNull())
        return nullptr;
    CKrHvtCacheStore& store = CKrHvtCacheStore::Get();
    if (CKrHvtCache* item = store.Find(id))
        return item;
    return store.Make(id);
}

CKrHvtCache* CKrHvtCache::FindItem(const OdDbObjectId& id)
{
    return id.isNull() ? nullptr : CKrHvtCacheStore::Get().Find(id);
}

int CKrHvtCache::LiveCount()
{
    return int(CKrHvtCacheStore::Get().items.size());
}

// Takes this item out of the sets of its neighbours, so none keeps a pointer to it. Their chains
// stay as they are.
CKrHvtCache::~CKrHvtCache()
{
    Unlink();
    if (m_entityData) {
        krHvtCache::pin(m_entityData, -1);
        KrAPIReleaseW(m_entityData);
    }
}

// The caller owns the copy. The 1004 groups are cut from the copy and not from the kept chain, so
// a later call can still ask for them.
hvt_resbufW* CKrHvtCache::CopyEntityData(bool keep1004) const
{
    if (!m_entityData)
        return nullptr;
    hvt_resbufW* copy = nullptr;
    // The copy's records are new, so never pinned: the caller's release
    // frees them.
    if (KrAPICopyChainW(m_entityData, &copy) != 5100)
        return nullptr;
    if (!keep1004)
        krHvtCache::removeCodes(copy, false, true);
    return copy;
}

// Takes ownership of the chain, which must not be the one already kept, since that is released
// first. Links are not touched here; they have to be collected beforehand.
void CKrHvtCache::StoreEntityData(hvt_resbufW* chain)
{
    if (m_entityData) {
        krHvtCache::pin(m_entityData, -1);
        KrAPIReleaseW(m_entityData);
    }
    m_entityData = chain;
    krHvtCache::pin(m_entityData, 1);
}

// Both ends record the link, so either can undo it. The sets absorb duplicates, such as two groups
// naming the same object.
void CKrHvtCache::AddReference(CKrHvtCache* referenced)
{
    if (!referenced || referenced == this)
        return;
    m_references.insert(referenced);
    referenced->m_dependents.insert(this);
}

void CKrHvtCache::Unlink()
{
    const std::set<CKrHvtCache*> references = std::move(m_references);
    m_references.clear();
    for (CKrHvtCache* item : references)
        item->m_dependents.erase(this);
    const std::set<CKrHvtCache*> dependents = std::move(m_dependents);
    m_dependents.clear();
    for (CKrHvtCache* item : dependents)
        item->m_references.erase(this);
}

// Drops the chain and all links, then does the same for each dependent. If entity E lies on layer
// L, a change to L reaches L's item, finds E among its dependents and drops E's chain, so the next
// request files E again.
void CKrHvtCache::Invalidate()
{
    if (m_entityData) {
        krHvtCache::pin(m_entityData, -1);
        KrAPIReleaseW(m_entityData);
        m_entityData = nullptr;
    }
    const std::set<CKrHvtCache*> references = std::move(m_references);
    m_references.clear();
    for (CKrHvtCache* item : references)
        item->m_dependents.erase(this);
    // The set is emptied before the recursion, so a ring of references ends: when A and B refer to
    // each other, invalidating A cuts both links before B's turn, and B finds no one left to
    // visit.
    const std::set<CKrHvtCache*> dependents = std::move(m_dependents);
    m_dependents.clear();
    for (CKrHvtCache* item : dependents) {
        item->m_references.erase(this);
        item->Invalidate();
    }
}

// --- entity data ------------------------------------------------------------------

hvt_resbufW* KrGetEntityData(const OdDbObject* object, bool keep1004)
{
    if (!object)
        return nullptr;
    CKrHvtCache* item = CKrHvtCache::GetItem(object);
    // A failed copy returns null here; the object is not filed again.
    if (item && item->HasEntityData())
        return item->CopyEntityData(keep1004);

    OdSmartPtr<CKrBagFilerImpl> filer = OdRxObjectImpl<CKrBagFilerImpl>::createObject();
    filer->Init(object->database(), 33, nullptr);
    // Counted before the write, so a filing that throws counts too.
    ++CKrHvtCacheStore::Get().filings;
    hvt_resbufW* chain = nullptr;
    try {
        filer->WriteObject(object);
        chain = filer->GetResBufChain();
    } catch (const OdError&) {
        // Whatever was gathered before the error is released, so the caller never gets half a
        // list.
        KrAPIReleaseW(filer->GetResBufChain());
        return nullptr;
    }
    // The cache keeps the 1004 groups; each caller gets them only when asked.
    krHvtCache::removeCodes(chain, true, false);
    // The chain is stored only once every reference is linked, because a missing link would let it
    // go stale unnoticed. From then on the item owns it and the caller gets a copy.
    if (item && chain && krHvtCache::collectReferences(item, object, chain)) {
        item->StoreEntityData(chain);
        return item->CopyEntityData(keep1004);
    }
    // Also undoes the links made before the failing one. The filed chain itself then goes to the
    // caller.
    if (item)
        item->Invalidate(); // a reference without an item: nothing is kept
    if (!keep1004)
        krHvtCache::removeCodes(chain, false, true);
    return chain;
}

hvt_resbufW* KrGetEntityDataById(const OdDbObjectId& id, bool openErased)
{
    OdDbObjectPtr object;
    if (id.openObject(object, OdDb::kForRead, openErased) != eOk)
        return nullptr;
    // Callers by id never receive the 1004 groups.
    return KrGetEntityData(object.get(), false);
}

int KrEntityDataFilings()
{
    return CKrHvtCacheStore::Get().filings;
}

// --- applying a list ----------------------------------------------------------------

namespace krHvtRename {
// Symbol names ignore case, so "Steel" matches "STEEL".
bool sameName(const OdString& a, const OdString& b) { return QString(a).compare(QString(b), Qt::CaseInsensitive) == 0; }

// The entities of every block, each complex entity's vertices and
// attributes with it.
std::vector<OdDbObjectId> allEntities(OdDbDatabase* database)
{
    std::vector<OdDbObjectId> ids;
    OdDbObjectPtr table;
    if (database->getBlockTableId().openObject(table) != eOk)
        return ids;
    auto* blocks = dynamic_cast<OdDbSymbolTable*>(table.get());
    if (!blocks)
        return ids;
    for (const OdDbObjectId& blockId : blocks->recordIds()) {
        OdDbObjectPtr object;
        auto* block = blockId.openObject(object) == eOk ? dynamic_cast<OdDbBlockTableRecord*>(object.get()) : nullptr;
        if (!block)
            continue;
        const OdArray<OdDbObjectId> entities = block->entityIds(false);
        for (unsigned i = 0; i < entities.length(); ++i) {
            // An entity comes before its parts: an insert with two attributes adds three ids. One
            // that cannot be opened is still listed, and the caller skips it when its own open
            // fails.
            ids.push_back(entities[i]);
            OdDbObjectPtr entity;
            if (entities[i].openObject(entity) != eOk)
                continue;
            OdArray<OdDbObjectId> parts;
            if (const auto* polyline = dynamic_cast<const OdDb2dPolyline*>(entity.get()))
                parts = polyline->vertexIds();
            else if (const auto* reference = dynamic_cast<const OdDbBlockReference*>(entity.get()))
                parts = reference->attributeIds();
            for (unsigned j = 0; j < parts.length(); ++j)
                ids.push_back(parts[j]);
        }
    }
    return ids;
}
} // namespace krHvtRename

// Call this after the record has its new name, with the old one in `before`. Users are found by
// comparing names; records other than layers and line types are ignored.
void KrCarrySymbolRename(OdDbObject* record, const OdString& before)
{
    using namespace krHvtRename;
    OdDbDatabase* database = record ? record->database() : nullptr;
    const bool layer = dynamic_cast<OdDbLayerTableRecord*>(record) != nullptr;
    const bool linetype = dynamic_cast<OdDbLinetypeTableRecord*>(record) != nullptr;
    if (!database || (!layer && !linetype))
        return;
    const OdString after = static_cast<OdDbSymbolTableRecord*>(record)->getName();
    if (before.isEmpty() || after == before)
        return;
    // The ids are gathered in full first, so no block is held open while entities are written.
    for (const OdDbObjectId& id : allEntities(database)) {
        OdDbObjectPtr object;
        if (id.openObject(object) != eOk)
            continue;
        auto* entity = dynamic_cast<OdDbEntity*>(object.get());
        if (!entity || !sameName(layer ? entity->layer() : entity->linetype(), before))
            continue;
        // The read open ends before the write open is asked for, and only matching entities get
        // that far. The release makes `entity` stale, so it is fetched again below; the earlier
        // dynamic_cast on the same id makes a static_cast enough.
        object.release();
        if (id.openObject(object, OdDb::kForWrite) != eOk)
            continue;
        entity = static_cast<OdDbEntity*>(object.get());
        if (layer)
            entity->setLayer(after);
        else
            entity->setLinetype(after);
    }
    // A layer's name is used by entities only in this pass, while a line type is also named by
    // layers.
    if (!linetype)
        return;
    // The layers that draw in the line type.
    OdDbObjectPtr table;
    if (database->getLayerTableId().openObject(table) != eOk)
        return;
    if (auto* layers = dynamic_cast<OdDbSymbolTable*>(table.get()))
        for (const OdDbObjectId& id : layers->recordIds()) {
            OdDbObjectPtr object;
            if (id.openObject(object) != eOk)
                continue;
            auto* record = dynamic_cast<OdDbLayerTableRecord*>(object.get());
            if (!record || !sameName(record->linetypeName(), before))
                continue;
            object.release();
            if (id.openObject(object, OdDb::kForWrite) == eOk)
                static_cast<OdDbLayerTableRecord*>(object.get())->setLinetypeName(after);
        }
}

// Returns 5100, or -5001 for a null object or an OdError. The caller's pointer is released on
// success and failure alike, so it must open the object again to go on using it.
int KrApplyResBufToObject(const hvt_resbufW* list, OdDbObjectPtr& object, bool modify)
{
    OdDbDatabase* db = object.isNull() ? nullptr : object->database();
    bool inTransaction = false;
    try {
        if (object.isNull())
            return -5001;
        if (db) {
            // The transaction spans the list and the rename that may follow, so an abort takes
            // back both. An object without a database is changed directly, with no rollback.
            db->startTransaction();
            inTransaction = true;
        }
        const bool resident = object->isDBRO();
        // Owner and name are read before the list is applied, because its groups may replace them.
        // The owner is put back afterwards; the name stays empty for anything but a resident
        // symbol record, which skips the rename step.
        const OdDbObjectId owner = resident ? object->ownerId() : OdDbObjectId();
        const auto* symbol = dynamic_cast<const OdDbSymbolTableRecord*>(object.get());
        const OdString name = symbol && resident ? symbol->getName() : OdString();
        KrSetEntityData(object.get(), list, modify);
        // A table takes the block its groups now name as its own.
        if (auto* table = dynamic_cast<OdDbTable*>(object.get()))
            table->composeForLoad(OdDb::kDxf, OdDb::DwgVersion(33), nullptr);
        if (resident)
            object->setOwnerId(owner);
        // A layer or line type the list renamed keeps what used it.
        if (!name.isEmpty())
            KrCarrySymbolRename(object.get(), name);
        if (inTransaction) {
            // Cleared before the call, so an exception out of endTransaction does not lead to an
            // abort of the same transaction.
            inTransaction = false;
            db->endTransaction();
        }
        object.release();
        return 5100;
    } catch (const OdError& e) {
        if (inTransaction)
            db->abortTransaction();
        // Only this error sets ERRNO, and only when the drawing is a CKrDatabase; others show in
        // the return value alone.
        if (e.code() == OdResult(126) && db)
            if (auto* drawing = dynamic_cast<CKrDatabase*>(db))
                drawing->setERRNO(50);
        object.release();
        return -5001;
    } catch (...) {
        // Exceptions of other types are rolled back the same way but passed on to the caller
        // instead of becoming a code.
        if (inTransaction)
            db->abortTransaction();
        object.release();
        throw;
    }
}
