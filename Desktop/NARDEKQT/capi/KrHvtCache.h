#pragma once
// The entity data of drawing objects as the C interface hands it out, and
// the cache that keeps it: the chain of an object is filed through the bag
// filer once and kept, pinned, in the object's cache item until the object,
// or an object it refers to, changes; callers always get copies.
//
// Items are kept per object id, at most 8192 at a time; a drawing whose
// objects have items tells the cache when an object is modified or erased
// (its data goes, and that of every object referring to it), and when it
// goes (its items go).
#include "KrAPI.h"
#include "OdDbObject.h"
#include <set>

class CKrHvtCache
{
public:
    static constexpr int kMaxItems = 8192;

    // The object's item, made now when it has none and fewer than 8192
    // live; null for an object outside a drawing or at the limit.
    static CKrHvtCache* GetItem(const OdDbObject* object);
    static CKrHvtCache* GetItem(const OdDbObjectId& id);
    // The item of the id when it has one.
    static CKrHvtCache* FindItem(const OdDbObjectId& id);
    static int LiveCount();

    ~CKrHvtCache();
    CKrHvtCache(const CKrHvtCache&) = delete;
    CKrHvtCache& operator=(const CKrHvtCache&) = delete;

    bool HasEntityData() const { return m_entityData != nullptr; }
    // A new copy of the cached chain (the 1004 groups only when asked), or
    // null without one.
    hvt_resbufW* CopyEntityData(bool keep1004) const;
    // Keeps the chain (pinned), and the links to the items of the objects
    // it refers to.
    void StoreEntityData(hvt_resbufW* chain);
    // Links this item to the item of an object it refers to.
    void AddReference(CKrHvtCache* referenced);
    // Drops the cached chain and the links, and invalidates every item
    // that refers to this one.
    void Invalidate();

private:
    explicit CKrHvtCache(const OdDbObjectId& id) : m_id(id) {}
    friend struct CKrHvtCacheStore;
    void Unlink();

    OdDbObjectId m_id;
    hvt_resbufW* m_entityData = nullptr;
    std::set<CKrHvtCache*> m_references;
    std::set<CKrHvtCache*> m_dependents;
};

// The object's entity data: type, handle, owner, subclass markers and
// fields in the order the object files them, then after -3 its extended
// data. Groups 310 to 319 never; 1004 only when asked. A new chain the
// caller frees; null when the object does not file.
hvt_resbufW* KrGetEntityData(const OdDbObject* object, bool keep1004);
// The same by id, erased objects too when asked (1004 groups left out).
hvt_resbufW* KrGetEntityDataById(const OdDbObjectId& id, bool openErased);
// How many times an object has been filed for its data (the cache's
// misses), for the program's checks.
int KrEntityDataFilings();

// After a layer or a line type was renamed (the record, open for write,
// named `before` until now): the drawing keeps the names that entities
// (and layers) give of their layer and line type, so every one that gave
// the old name is given the new one, and the renamed record keeps what
// used it. Nothing for another record or an unchanged name.
void KrCarrySymbolRename(OdDbObject* record, const OdString& before);

// Writes the list into the object: in a transaction of its drawing, the
// owner of a resident object kept whatever the list says, the object's
// extended data merged when `modify`. The object pointer is released on
// every path. 5100; -5001 when the kit refuses the data (an unregistered
// application sets ERRNO 50 on the drawing); other exceptions pass on
// after the transaction is aborted.
int KrApplyResBufToObject(const hvt_resbufW* list, OdDbObjectPtr& object, bool modify);
