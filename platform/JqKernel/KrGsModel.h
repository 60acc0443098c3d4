#pragma once
// The graphics model of a drawing database (the render base library's):
// what the views of the drawing have cached, kept in memory from the
// database's private heap.
#include "OdDbObject.h"
#include "OdGsModel.h"
#include <boost/container/pmr/memory_resource.hpp>
#include <cstddef>
#include <functional>
#include <map>
#include <vector>

class CKrDatabase;

// An allocator over a given memory resource (there is no default one).
template <class T>
class CKrResourceAllocator
{
public:
    using value_type = T;
    explicit CKrResourceAllocator(boost::container::pmr::memory_resource* memory) : m_memory(memory) {}
    template <class U>
    CKrResourceAllocator(const CKrResourceAllocator<U>& other) : m_memory(other.resource())
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(m_memory->allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, std::size_t n) { m_memory->deallocate(p, n * sizeof(T), alignof(T)); }
    boost::container::pmr::memory_resource* resource() const { return m_memory; }
    template <class U>
    bool operator==(const CKrResourceAllocator<U>& other) const
    {
        return m_memory == other.resource();
    }
    template <class U>
    bool operator!=(const CKrResourceAllocator<U>& other) const
    {
        return m_memory != other.resource();
    }

private:
    boost::container::pmr::memory_resource* m_memory;
};

class CKrGsModel : public OdGsModel
{
public:
    CKrGsModel(CKrDatabase* database, boost::container::pmr::memory_resource* memory);
    virtual ~CKrGsModel() = default;
    CKrGsModel(const CKrGsModel&) = delete;
    CKrGsModel& operator=(const CKrGsModel&) = delete;

    // The database the model shows; null once it departed.
    CKrDatabase* GetDatabase() const { return m_database; }
    boost::container::pmr::memory_resource* GetMemoryResource() const { return m_memory; }

    // The object's cached graphics are out of date (each id once).
    void Invalidate(const OdDbObjectId& id);
    const std::vector<OdDbObjectId, CKrResourceAllocator<OdDbObjectId>>& GetInvalidated() const
    {
        return m_invalidated;
    }
    // The views redrew everything.
    void ClearInvalidated()
    {
        m_invalidated.clear();
        m_regenPending = false;
    }
    // Whether the graphics of the whole database are out of date (its
    // graphics changed since the views last redrew everything).
    bool IsRegenPending() const { return m_regenPending; }

    // The model's database changed its graphics as a whole: everything is
    // drawn again. Another database changes nothing.
    void onDatabaseGraphicsChanged(OdRxObject* database, OdInt64 value) override;
    // UpdateObjectFlags for the drawable's object (a drawable that is no
    // object of a database has no flags here) or the object of the handle.
    void setDrawableFlags(const OdGiDrawable* drawable, OdUInt32 set, OdUInt32 clear) override;
    void setDrawableFlags(OdDbStub* handle, OdUInt32 set, OdUInt32 clear) override;

    // Display flags of objects (what they mean is the render library's;
    // in-place editing uses 8 for the block being edited and 32 for objects
    // of another drawing): each object gets the flags of `add` and loses
    // those of `remove`, and is drawn again when they changed.
    void UpdateObjectFlags(const std::vector<OdDbObjectId>& ids, OdUInt32 add, OdUInt32 remove);
    // The object's display flags; 0 when it has none.
    OdUInt32 GetObjectFlags(const OdDbObjectId& id) const;

    // The database is going: the model drops what it holds of it and
    // shows nothing from then on.
    virtual void OnDatabaseDeparting(CKrDatabase* database);

private:
    CKrDatabase* m_database;
    boost::container::pmr::memory_resource* m_memory;
    std::vector<OdDbObjectId, CKrResourceAllocator<OdDbObjectId>> m_invalidated;
    std::map<OdDbObjectId, OdUInt32, std::less<OdDbObjectId>,
             CKrResourceAllocator<std::pair<const OdDbObjectId, OdUInt32>>>
        m_flags;
    bool m_regenPending = false;
};

// The graphics model of a database, allocating from the given resource
// (which must outlive it); the caller deletes it.
CKrGsModel* CreateModel(CKrDatabase* database, boost::container::pmr::memory_resource* memory);
