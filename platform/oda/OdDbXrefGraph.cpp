#include "OdDbXrefGraph.h"
#include "OdDbDrawables.h"
#include <deque>
#include <mutex>

namespace {
struct XrefEntry
{
    OdDbObjectId block;
    OdString path;
    OdDbDatabasePtr drawing;
};

struct XrefTable
{
    std::mutex mutex;
    std::vector<XrefEntry> entries;

    // Drops the data of blocks whose drawing is gone; answers the block's
    // entry or null.
    XrefEntry* find(const OdDbObjectId& block)
    {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const XrefEntry& e) { return e.block.database() == nullptr; }),
                      entries.end());
        for (XrefEntry& e : entries)
            if (e.block == block)
                return &e;
        return nullptr;
    }
};

XrefTable& xrefTable()
{
    static auto* const table = new XrefTable;
    return *table;
}

OdString blockName(const OdDbObjectId& block)
{
    OdDbObjectPtr object;
    if (block.openObject(object) != eOk)
        return OdString();
    const OdDbBlockTableRecord* record = OdDbBlockTableRecord::cast(object.get());
    return record ? record->getName() : OdString();
}
} // namespace

OdDbObjectId odDbAttachXref(OdDbDatabase* host, const OdString& blockName, const OdString& pathName)
{
    if (!host)
        throw OdError(eNullPtr, OdString("An xref needs a host drawing"));
    if (blockName.isEmpty() || pathName.isEmpty())
        throw OdError(eInvalidInput, OdString("An xref needs a block name and a path"));
    const OdDbObjectId block = OdDbBlockTableRecord::createObject(host, blockName)->objectId();
    XrefTable& t = xrefTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.find(block);
    t.entries.push_back(XrefEntry{block, pathName, OdDbDatabasePtr()});
    return block;
}

void odDbSetXrefDatabase(const OdDbObjectId& xrefBlock, OdDbDatabase* drawing)
{
    XrefTable& t = xrefTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    XrefEntry* entry = t.find(xrefBlock);
    if (!entry)
        throw OdError(eInvalidInput, OdString("The block is no xref"));
    entry->drawing = drawing;
}

void odDbDetachXref(const OdDbObjectId& xrefBlock)
{
    XrefTable& t = xrefTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.find(xrefBlock);
    t.entries.erase(std::remove_if(t.entries.begin(), t.entries.end(),
                                   [&](const XrefEntry& e) { return e.block == xrefBlock; }),
                    t.entries.end());
}

bool odDbIsXref(const OdDbObjectId& block)
{
    XrefTable& t = xrefTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.find(block) != nullptr;
}

OdString odDbXrefPathName(const OdDbObjectId& block)
{
    XrefTable& t = xrefTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    const XrefEntry* entry = t.find(block);
    return entry ? entry->path : OdString();
}

OdDbDatabase* odDbXrefDatabase(const OdDbObjectId& block)
{
    XrefTable& t = xrefTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    const XrefEntry* entry = t.find(block);
    return entry ? entry->drawing.get() : nullptr;
}

OdArray<OdDbObjectId> odDbXrefBlocks(const OdDbDatabase* host)
{
    XrefTable& t = xrefTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.find(OdDbObjectId());
    OdArray<OdDbObjectId> blocks;
    for (const XrefEntry& e : t.entries)
        if (host && e.block.database() == host)
            blocks.append(e.block);
    return blocks;
}

OdDbXrefGraphNode* OdDbXrefGraph::add(const OdString& name, const OdDbObjectId& block, OdDbDatabase* drawing)
{
    auto node = std::make_unique<OdDbXrefGraphNode>();
    node->m_name = name;
    node->m_block = block;
    node->m_database = drawing;
    m_nodes.push_back(std::move(node));
    return m_nodes.back().get();
}

OdResult OdDbXrefGraph::getFrom(OdDbDatabase* host, OdDbXrefGraph& graph, bool /*includeGhosts*/)
{
    graph.reset();
    if (!host)
        return eNullPtr;
    std::deque<OdDbXrefGraphNode*> pending{graph.add(OdString(), OdDbObjectId(), host)};
    while (!pending.empty()) {
        OdDbXrefGraphNode* from = pending.front();
        pending.pop_front();
        for (const OdDbObjectId& block : odDbXrefBlocks(from->database())) {
            OdDbDatabase* drawing = odDbXrefDatabase(block);
            OdDbXrefGraphNode* to = drawing ? graph.xrefNode(drawing) : nullptr;
            if (!to) {
                to = graph.add(blockName(block), block, drawing);
                if (drawing)
                    pending.push_back(to);
            }
            from->m_out.push_back(to);
        }
    }
    return eOk;
}

OdDbXrefGraphNode* OdDbXrefGraph::xrefNode(const OdDbObjectId& block) const
{
    if (block.isNull())
        return nullptr;
    for (const auto& node : m_nodes)
        if (node->m_block == block)
            return node.get();
    const OdDbDatabase* drawing = odDbXrefDatabase(block);
    return drawing ? xrefNode(drawing) : nullptr;
}

OdDbXrefGraphNode* OdDbXrefGraph::xrefNode(const OdDbDatabase* drawing) const
{
    if (!drawing)
        return nullptr;
    for (const auto& node : m_nodes)
        if (node->m_database == drawing)
            return node.get();
    return nullptr;
}
