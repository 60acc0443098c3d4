/*
 * Keeps a process-wide table that ties xref blocks to their file path and loaded drawing, and
 * builds a graph of drawings from it. Attaching adds an entry, loading sets its drawing and
 * detaching erases it, all under the table's one mutex. getFrom walks the table breadth first from
 * the host and makes one node for a loaded drawing, so drawings that reference each other give
 * edges back to known nodes. findCycles then works on those nodes and edges alone. A graph is a
 * snapshot: later changes to the table do not reach it until getFrom runs again.
 */
#include "OdDbXrefGraph.h"
#include "OdDbDrawables.h"
#include <algorithm>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace {
struct XrefEntry
{
    OdDbObjectId block;
    OdString path;
    OdDbDatabasePtr drawing;
};

// Callers hold the mutex through find and for as long as they use the pointer it answers, since
// the next push or erase may move the entries.
struct XrefTable
{
    std::mutex mutex;
    std::vector<XrefEntry> entries;

    // Drops the data of blocks whose drawing is gone; answers the block's
    // entry or null.
    XrefEntry* find(const OdDbObjectId& block)
    {
        // Dead entries are dropped on each lookup because nothing here is told when a drawing
        // closes; a null database() is the sign.
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const XrefEntry& e) { return e.block.database() == nullptr; }),
                      entries.end());
        for (XrefEntry& e : entries)
            if (e.block == block)
                return &e;
        return nullptr;
    }
};

// Made on first use and left undeleted, so the table still exists for code that runs while static
// objects are destroyed.
XrefTable& xrefTable()
{
    static auto* const table = new XrefTable;
    return *table;
}

// An id that does not open, or opens something other than a block record, gives the empty name.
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
    // The block is made before the lock is taken, so a failure there leaves the table as it was.
    const OdDbObjectId block = OdDbBlockTableRecord::createObject(host, blockName)->objectId();
    XrefTable& t = xrefTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Called for its pruning; the answer is not needed for a block just made.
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

// The pointer adds no reference of its own: it stays good while something, such as the table's
// entry, holds the drawing.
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
    // A null id matches no entry; the call just prunes dead ones.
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
    // The host goes in first because rootNode answers the front node.
    std::deque<OdDbXrefGraphNode*> pending{graph.add(OdString(), OdDbObjectId(), host)};
    while (!pending.empty()) {
        OdDbXrefGraphNode* from = pending.front();
        pending.pop_front();
        // The list is a copy and the lock is free again by now, so odDbXrefDatabase can take the
        // same mutex inside the loop.
        for (const OdDbObjectId& block : odDbXrefBlocks(from->database())) {
            OdDbDatabase* drawing = odDbXrefDatabase(block);
            OdDbXrefGraphNode* to = drawing ? graph.xrefNode(drawing) : nullptr;
            // A drawing met before reuses its node and is not queued again, which ends the walk on
            // cycles. If a host attaches one loaded drawing through two blocks, there are 2 nodes
            // and the host's out list holds the second one twice. An unloaded block has no drawing
            // to match, so it gets a node of its own and is not followed.
            if (!to) {
                to = graph.add(blockName(block), block, drawing);
                if (drawing)
                    pending.push_back(to);
            }
            from->m_out.push_back(to);
            to->m_in.push_back(from);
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
    // A node stores just the first block that led to it, so a second block of the same drawing is
    // found through the drawing.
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

bool OdDbXrefGraph::findCycles(OdDbXrefGraphNode* start)
{
    for (const auto& node : m_nodes)
        node->m_inCycle = false;
    if (!start)
        start = rootNode();
    if (!start)
        return false;
    // Strongly connected components of the nodes reachable from start
    // (Tarjan's algorithm without recursion): a component of two or more
    // nodes, or a node that references itself, lies on a cycle.
    struct State
    {
        int index = -1;
        int low = 0;
        bool onStack = false;
    };
    std::unordered_map<OdDbXrefGraphNode*, State> states;
    std::vector<OdDbXrefGraphNode*> stack;
    struct Frame
    {
        OdDbXrefGraphNode* node;
        int next;
    };
    std::vector<Frame> frames;
    int counter = 0;
    bool found = false;
    const auto enter = [&](OdDbXrefGraphNode* node) {
        State& s = states[node];
        s.index = s.low = counter++;
        s.onStack = true;
        stack.push_back(node);
        frames.push_back({node, 0});
    };
    enter(start);
    while (!frames.empty()) {
        Frame& frame = frames.back();
        OdDbXrefGraphNode* node = frame.node;
        if (frame.next < node->numOut()) {
            // next moves on before enter runs: enter grows frames, which may leave the frame
            // reference dangling.
            OdDbXrefGraphNode* to = node->out(frame.next++);
            const auto it = states.find(to);
            if (it == states.end() || it->second.index < 0)
                enter(to);
            else if (it->second.onStack)
                states[node].low = std::min(states[node].low, it->second.index);
            continue;
        }
        frames.pop_back();
        const State done = states[node];
        if (!frames.empty()) {
            State& parent = states[frames.back().node];
            parent.low = std::min(parent.low, done.low);
        }
        // Equal values mark the first-visited node of a component, whose members lie on top of the
        // stack. For A to B and back to A, A has index 0 and B has 1; B sees A on the stack and
        // gets low 0, so B is passed over, and A then pops and marks both.
        if (done.low != done.index)
            continue;
        std::vector<OdDbXrefGraphNode*> component;
        OdDbXrefGraphNode* member = nullptr;
        do {
            member = stack.back();
            stack.pop_back();
            states[member].onStack = false;
            component.push_back(member);
        } while (member != node);
        const bool selfReference = std::find(node->m_out.begin(), node->m_out.end(), node) != node->m_out.end();
        if (component.size() > 1 || selfReference) {
            found = true;
            for (OdDbXrefGraphNode* n : component)
                n->m_inCycle = true;
        }
    }
    return found;
}

OdResult OdDbXRefMan::detach(OdDbBlockTableRecord* xrefBlock)
{
    if (!xrefBlock)
        return eNullPtr;
    if (!xrefBlock->isWriteEnabled())
        return eNotOpenForWrite;
    if (!odDbIsXref(xrefBlock->objectId()))
        return eInvalidInput;
    odDbDetachXref(xrefBlock->objectId());
    return eOk;
}
