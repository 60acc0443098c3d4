#pragma once
// External references (xrefs): blocks of a host drawing whose definition is
// another drawing file, and the graph of them that the kit builds.
//
// An xref block is an ordinary block table record of the host; the kit
// keeps beside it the file path as attached and, once that file is loaded,
// its drawing. The data of a block goes when its drawing goes or when it is
// detached. A loaded drawing is held by the xref data, so a cycle of loaded
// xrefs keeps its drawings until one of its blocks is detached.
#include "OdArray.h"
#include "OdDbDatabase.h"
#include "OdDbObject.h"
#include <memory>
#include <vector>

// Adds an xref block of that name to the host, naming the file; throws
// OdError(eInvalidInput) for an empty name or path and eNullPtr without a
// host.
OdDbObjectId odDbAttachXref(OdDbDatabase* host, const OdString& blockName, const OdString& pathName);
// Sets (or with null clears) the loaded drawing of an xref block; throws
// OdError(eInvalidInput) for a block that is no xref.
void odDbSetXrefDatabase(const OdDbObjectId& xrefBlock, OdDbDatabase* drawing);
// Forgets the xref data of the block; the block stays.
void odDbDetachXref(const OdDbObjectId& xrefBlock);
bool odDbIsXref(const OdDbObjectId& block);
// The path as attached; empty for a block that is no xref.
OdString odDbXrefPathName(const OdDbObjectId& block);
// The loaded drawing; null while not loaded and for a block that is no xref.
OdDbDatabase* odDbXrefDatabase(const OdDbObjectId& block);
// The xref blocks of a drawing in the order they were attached.
OdArray<OdDbObjectId> odDbXrefBlocks(const OdDbDatabase* host);

class OdDbBlockTableRecord;

// The kit's operations on a drawing's external references.
class OdDbXRefMan
{
public:
    // Detaches the xref block (open for write): it forgets its file and
    // drawing. eNullPtr for null, eNotOpenForWrite for a block not open for
    // write, eInvalidInput for a block that is no xref.
    static OdResult detach(OdDbBlockTableRecord* xrefBlock);
};

// One drawing of the graph: the host, a loaded xref drawing (one node
// however many blocks attach it), or an xref block whose file is not loaded.
class OdDbXrefGraphNode
{
public:
    // The name of the xref block that first led to the node; empty for the host.
    const OdString& name() const { return m_name; }
    // That block; null for the host.
    OdDbObjectId btrId() const { return m_block; }
    // The node's drawing; null while it is not loaded.
    OdDbDatabase* database() const { return m_database; }
    // The nodes of the drawings that this node's drawing references, in the
    // order of its xref blocks. A graph with cycles leads back to nodes
    // met before.
    int numOut() const { return int(m_out.size()); }
    OdDbXrefGraphNode* out(int index) const { return m_out.at(size_t(index)); }
    // The nodes whose drawings reference this node's drawing, in the order
    // the references were found.
    int numIn() const { return int(m_in.size()); }
    OdDbXrefGraphNode* in(int index) const { return m_in.at(size_t(index)); }
    // Marked by the last cycle search as a node on a cycle.
    bool isCycleNode() const { return m_inCycle; }

private:
    friend class OdDbXrefGraph;
    OdString m_name;
    OdDbObjectId m_block;
    OdDbDatabase* m_database = nullptr;
    std::vector<OdDbXrefGraphNode*> m_out;
    std::vector<OdDbXrefGraphNode*> m_in;
    bool m_inCycle = false;
};

class OdDbXrefGraph
{
public:
    // Builds the graph of the host's xrefs, nested ones included; eNullPtr
    // without a host. Unloaded ("ghost") blocks are nodes whatever
    // includeGhosts says.
    static OdResult getFrom(OdDbDatabase* host, OdDbXrefGraph& graph, bool includeGhosts = false);

    OdDbXrefGraphNode* hostDwg() const { return m_nodes.empty() ? nullptr : m_nodes.front().get(); }
    OdDbXrefGraphNode* rootNode() const { return hostDwg(); }
    // Marks the nodes that lie on a cycle among the nodes reachable from
    // start (from the root without one), clearing every other mark; true
    // when a cycle was found.
    bool findCycles(OdDbXrefGraphNode* start = nullptr);
    // The node of an xref block (the node of its drawing when loaded); null
    // for a block that is not in the graph.
    OdDbXrefGraphNode* xrefNode(const OdDbObjectId& block) const;
    OdDbXrefGraphNode* xrefNode(const OdDbDatabase* drawing) const;
    int numNodes() const { return int(m_nodes.size()); }
    OdDbXrefGraphNode* node(int index) const { return m_nodes.at(size_t(index)).get(); }
    void reset() { m_nodes.clear(); }

private:
    OdDbXrefGraphNode* add(const OdString& name, const OdDbObjectId& block, OdDbDatabase* drawing);
    std::vector<std::unique_ptr<OdDbXrefGraphNode>> m_nodes;
};
