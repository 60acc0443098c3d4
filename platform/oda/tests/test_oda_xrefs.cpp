/*
 * Builds small sets of drawings in memory that reference one another and checks the xref blocks,
 * the graph made from them and detaching. odDbAttachXref() makes a block in a drawing, and
 * odDbSetXrefDatabase() then ties a loaded drawing to it; a block without the second call stands
 * for an unloaded one. OdDbXrefGraph::getFrom() follows these ties from a host, and nodes are
 * compared by address, since a drawing reached along two ways must give one node. A block holds a
 * reference to its loaded drawing, so drawings in a cycle keep each other alive until their blocks
 * are detached.
 */
#include "OdDbDrawables.h"
#include "OdDbXrefGraph.h"
#include "OdaKit.h"
#include <doctest/doctest.h>

TEST_CASE("the xref graph has one node per loaded drawing and one per unloaded block")
{
    auto host = OdRxObjectImpl<OdDbDatabase>::createObject();
    auto b = OdRxObjectImpl<OdDbDatabase>::createObject();
    auto c = OdRxObjectImpl<OdDbDatabase>::createObject();
    const OdDbObjectId toB = odDbAttachXref(host.get(), OdString("B"), OdString("b.dwg"));
    const OdDbObjectId toC = odDbAttachXref(host.get(), OdString("C"), OdString("c.dwg"));
    // Never given a database, so it plays the unloaded reference.
    const OdDbObjectId ghost = odDbAttachXref(host.get(), OdString("Ghost"), OdString("ghost.dwg"));
    odDbSetXrefDatabase(toB, b.get());
    odDbSetXrefDatabase(toC, c.get());
    // B and C reference each other: a cycle.
    const OdDbObjectId bToC = odDbAttachXref(b.get(), OdString("C"), OdString("c.dwg"));
    const OdDbObjectId cToB = odDbAttachXref(c.get(), OdString("B"), OdString("b.dwg"));
    odDbSetXrefDatabase(bToC, c.get());
    odDbSetXrefDatabase(cToB, b.get());

    CHECK(odDbIsXref(toB));
    CHECK(odDbXrefPathName(ghost) == "ghost.dwg");
    CHECK(odDbXrefDatabase(ghost) == nullptr);
    CHECK(odDbXrefBlocks(host.get()) == OdArray<OdDbObjectId>{toB, toC, ghost});

    OdDbXrefGraph graph;
    REQUIRE(OdDbXrefGraph::getFrom(host.get(), graph) == eOk);
    // Five xref blocks but four nodes: the host, B, C and the unloaded Ghost. The blocks inside B
    // and C lead to drawings that already have a node.
    CHECK(graph.numNodes() == 4);
    OdDbXrefGraphNode* hostNode = graph.hostDwg();
    REQUIRE(hostNode);
    CHECK(hostNode->database() == host.get());
    REQUIRE(hostNode->numOut() == 3);
    // A node can be looked up by the id of a block or by the loaded database; both ways are used
    // here.
    OdDbXrefGraphNode* nodeB = graph.xrefNode(toB);
    OdDbXrefGraphNode* nodeC = graph.xrefNode(c.get());
    CHECK(hostNode->out(0) == nodeB);
    CHECK(hostNode->out(1) == nodeC);
    CHECK(nodeB->name() == "B");
    // An unloaded reference has no database to be found by, so its node is known by the id of its
    // block.
    CHECK(hostNode->out(2)->btrId() == ghost);
    CHECK(hostNode->out(2)->database() == nullptr);
    // The blocks of B and C lead to the nodes met before.
    CHECK(graph.xrefNode(bToC) == nodeC);
    REQUIRE(nodeB->numOut() == 1);
    CHECK(nodeB->out(0) == nodeC);
    CHECK(nodeC->out(0) == nodeB);

    // An ordinary block: the graph has no node for it, and tying a drawing to it is refused, as it
    // was not made by odDbAttachXref().
    const OdDbObjectId plain = OdDbBlockTableRecord::createObject(host.get(), OdString("Plain"))->objectId();
    CHECK(graph.xrefNode(plain) == nullptr);
    CHECK_FALSE(odDbIsXref(plain));
    CHECK_THROWS_AS(odDbSetXrefDatabase(plain, b.get()), OdError);
    CHECK_THROWS_AS(odDbAttachXref(host.get(), OdString(), OdString("x.dwg")), OdError);

    // Detaching breaks the cycle; the drawings then go with their last holder.
    for (const OdDbObjectId& id : {toB, toC, ghost, bToC, cToB})
        odDbDetachXref(id);
    CHECK(odDbXrefBlocks(host.get()).isEmpty());
    // Only the variable b still holds the drawing. A higher count would mean that a detached block
    // kept its reference.
    CHECK(b->numRefs() == 1);
}

TEST_CASE("xref data goes with the host drawing")
{
    OdDbObjectId block;
    auto loaded = OdRxObjectImpl<OdDbDatabase>::createObject();
    {
        // The host lives only in this inner block, so its end shows what the xref data does when
        // the drawing goes without a detach.
        auto host = OdRxObjectImpl<OdDbDatabase>::createObject();
        block = odDbAttachXref(host.get(), OdString("X"), OdString("x.dwg"));
        odDbSetXrefDatabase(block, loaded.get());
        // One reference is the variable's and one the block's; the second must be gone once the
        // host is.
        CHECK(loaded->numRefs() == 2);
    }
    // The id outlives its drawing here, and asking about it must give false.
    CHECK_FALSE(odDbIsXref(block));
    CHECK(loaded->numRefs() == 1);
    OdDbXrefGraph graph;
    CHECK(OdDbXrefGraph::getFrom(nullptr, graph) == eNullPtr);
    CHECK(graph.hostDwg() == nullptr);
}

TEST_CASE("the cycle search marks the nodes on a cycle reachable from its start; detach needs a writable xref block")
{
    auto host = OdRxObjectImpl<OdDbDatabase>::createObject();
    auto a = OdRxObjectImpl<OdDbDatabase>::createObject();
    auto b = OdRxObjectImpl<OdDbDatabase>::createObject();
    auto c = OdRxObjectImpl<OdDbDatabase>::createObject();
    const OdDbObjectId toA = odDbAttachXref(host.get(), OdString("A"), OdString("a.dwg"));
    const OdDbObjectId toC = odDbAttachXref(host.get(), OdString("C"), OdString("c.dwg"));
    const OdDbObjectId aToB = odDbAttachXref(a.get(), OdString("B"), OdString("b.dwg"));
    const OdDbObjectId bToA = odDbAttachXref(b.get(), OdString("A"), OdString("a.dwg"));
    // A drawing that references itself is the shortest cycle: one node with an edge to itself.
    const OdDbObjectId cToC = odDbAttachXref(c.get(), OdString("C"), OdString("c.dwg")); // itself
    odDbSetXrefDatabase(toA, a.get());
    odDbSetXrefDatabase(toC, c.get());
    odDbSetXrefDatabase(aToB, b.get());
    odDbSetXrefDatabase(bToA, a.get());
    odDbSetXrefDatabase(cToC, c.get());

    OdDbXrefGraph graph;
    // The edges are host to A and C, A to B, B to A, and C to C. A is therefore referenced first
    // by the host and then by B, the order checked below.
    REQUIRE(OdDbXrefGraph::getFrom(host.get(), graph) == eOk);
    OdDbXrefGraphNode* nodeA = graph.xrefNode(a.get());
    OdDbXrefGraphNode* nodeB = graph.xrefNode(b.get());
    OdDbXrefGraphNode* nodeC = graph.xrefNode(c.get());
    REQUIRE(nodeA);
    REQUIRE(nodeB);
    REQUIRE(nodeC);
    CHECK(graph.rootNode() == graph.hostDwg());
    // Who references whom, in the order found.
    REQUIRE(nodeA->numIn() == 2);
    CHECK(nodeA->in(0) == graph.rootNode());
    CHECK(nodeA->in(1) == nodeB);
    CHECK(graph.rootNode()->numIn() == 0);

    // Being able to reach a cycle is not enough to be marked: the host leads to both cycles, but
    // no edge leads back to it.
    CHECK(graph.findCycles());
    CHECK(nodeA->isCycleNode());
    CHECK(nodeB->isCycleNode());
    CHECK(nodeC->isCycleNode()); // a node that references itself
    CHECK_FALSE(graph.rootNode()->isCycleNode());
    // From B only the cycle of A and B is reachable.
    CHECK(graph.findCycles(nodeB));
    // The second search starts the marks anew, so C, marked by the search before, no longer is.
    CHECK(nodeA->isCycleNode());
    CHECK_FALSE(nodeC->isCycleNode());

    CHECK(OdDbXRefMan::detach(nullptr) == eNullPtr);
    {
        OdDbObjectPtr read = toA.openObject(OdDb::kForRead);
        CHECK(OdDbXRefMan::detach(OdDbBlockTableRecord::cast(read.get())) == eNotOpenForWrite);
    }
    {
        // The first detach leaves an ordinary block behind the same pointer, so the second one is
        // refused as invalid input although the record is still open for writing.
        OdDbObjectPtr write = toA.openObject(OdDb::kForWrite);
        CHECK(OdDbXRefMan::detach(OdDbBlockTableRecord::cast(write.get())) == eOk);
        CHECK(OdDbXRefMan::detach(OdDbBlockTableRecord::cast(write.get())) == eInvalidInput);
    }
    CHECK_FALSE(odDbIsXref(toA));
    // toA is detached already; the remaining ties are undone by hand, as A and B and also C alone
    // would otherwise hold each other beyond the case.
    for (const OdDbObjectId& id : {toC, aToB, bToA, cToC})
        odDbDetachXref(id);
}
