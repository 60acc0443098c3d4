#pragma once
// The kernel's object cache: per drawing object a context with a data
// block that the callers lay out and a state word. Contexts are shared:
// one dropped while a caller still holds it stays alive for that caller.
#include "OdDbObject.h"
#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>

class CKrObjectCtx
{
public:
    static constexpr std::size_t kDataSize = 128;
    void* GetData() { return m_data.data(); }
    const void* GetData() const { return m_data.data(); }
    OdUInt32 GetState() const { return m_state; }
    void SetState(OdUInt32 state) { m_state = state; }
    const OdDbObjectId& GetObjectId() const { return m_id; }

private:
    friend class CKrObjectManager;
    alignas(double) std::array<unsigned char, kDataSize> m_data{};
    OdUInt32 m_state = 0;
    OdDbObjectId m_id;
};
using CKrObjectCtxPtr = std::shared_ptr<CKrObjectCtx>;

class CKrObjectManager
{
public:
    // The process-wide manager.
    static CKrObjectManager* GetObjectManager();

    // The object's context, made now (created true) when it had none. The
    // parent context is accepted for the kernel's callers and not used.
    CKrObjectCtxPtr InsertObj(const OdDbObject* object, const OdDbObjectId& id, const CKrObjectCtx* parent,
                              bool& created);
    // The object's context, null when it has none.
    CKrObjectCtxPtr FindObj(const OdDbObject* object) const;
    // Drops the object's context; result 1 when there was one, else 0.
    void ResetObj(const OdDbObject* object, const OdDbObjectId& id, int depth, int& result);
    int Count() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::unordered_map<const OdDbObject*, CKrObjectCtxPtr> m_contexts;
};

class CKrObjectCache
{
public:
    // Drops what the cache keeps for the object.
    static void Reset(const OdDbObject* object);
};
