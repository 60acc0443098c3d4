#include "OdGsModel.h"

OdGsModel::OdGsModel() : m_self(std::make_shared<std::atomic<OdGsModel*>>(this)) {}

OdGsModel::~OdGsModel()
{
    *m_self = nullptr;
}

std::shared_ptr<OdGsCacheNode> OdGsModel::createNode()
{
    auto node = std::make_shared<OdGsCacheNode>();
    node->owner = m_self;
    return node;
}

OdGsModel* OdGsModel::ownerOf(const OdGsCacheNode* node)
{
    return node && node->owner ? node->owner->load() : nullptr;
}
