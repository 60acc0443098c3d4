#include "OdGsModel.h"
#include "OdDbObjectPool.h"

OdGsModel::OdGsModel() : m_self(std::make_shared<std::atomic<OdGsModel*>>(this)) {}

OdGsModel::~OdGsModel()
{
    *m_self = nullptr;
}

namespace {
// Nodes (one for each entity drawn) and their counts from the kit's object
// pool: no header of their own, and chunks that may be large pages.
template <class T>
struct OdGsPoolAllocator
{
    using value_type = T;
    OdGsPoolAllocator() = default;
    template <class U>
    OdGsPoolAllocator(const OdGsPoolAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(odDbPoolAllocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { odDbPoolFree(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const OdGsPoolAllocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const OdGsPoolAllocator<U>&) const noexcept
    {
        return false;
    }
};
} // namespace

std::shared_ptr<OdGsCacheNode> OdGsModel::createNode()
{
    auto node = std::allocate_shared<OdGsCacheNode>(OdGsPoolAllocator<OdGsCacheNode>());
    node->owner = m_self;
    return node;
}

OdGsModel* OdGsModel::ownerOf(const OdGsCacheNode* node)
{
    return node && node->owner ? node->owner->load() : nullptr;
}
