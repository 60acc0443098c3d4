#include "OdGsModel.h"
#include <mutex>
#include <unordered_map>

namespace {
// The owner of every node that a live model made. A node leaves the table
// when it is destroyed, a model's nodes when the model is.
std::mutex& ownersMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<const OdGsCacheNode*, OdGsModel*>& owners()
{
    static auto* table = new std::unordered_map<const OdGsCacheNode*, OdGsModel*>;
    return *table;
}
} // namespace

OdGsModel::~OdGsModel()
{
    std::lock_guard<std::mutex> lock(ownersMutex());
    auto& table = owners();
    for (auto it = table.begin(); it != table.end();)
        it = it->second == this ? table.erase(it) : std::next(it);
}

std::shared_ptr<OdGsCacheNode> OdGsModel::createNode()
{
    std::shared_ptr<OdGsCacheNode> node(new OdGsCacheNode, [](OdGsCacheNode* gone) {
        {
            std::lock_guard<std::mutex> lock(ownersMutex());
            owners().erase(gone);
        }
        delete gone;
    });
    std::lock_guard<std::mutex> lock(ownersMutex());
    owners()[node.get()] = this;
    return node;
}

OdGsModel* OdGsModel::ownerOf(const OdGsCacheNode* node)
{
    if (!node)
        return nullptr;
    std::lock_guard<std::mutex> lock(ownersMutex());
    const auto it = owners().find(node);
    return it == owners().end() ? nullptr : it->second;
}
