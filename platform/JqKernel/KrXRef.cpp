/*
 * Walks the graph of external references, once to collect the loaded drawings and once to look for
 * a reference without one.
 */
#include "KrXRef.h"
#include "OdDbXrefGraph.h"
#include <vector>

std::set<OdDbDatabase*> CKrXRef::ExtractNestedXrefDb(OdDbDatabase* database)
{
    std::set<OdDbDatabase*> found;
    if (!database)
        return found;
    std::vector<OdDbDatabase*> pending{database};
    while (!pending.empty()) {
        OdDbDatabase* host = pending.back();
        pending.pop_back();
        for (const OdDbObjectId& block : odDbXrefBlocks(host)) {
            OdDbDatabase* drawing = odDbXrefDatabase(block);
            // insert() reports true only for a drawing not seen before, so shared or circular
            // references are queued once and the loop ends.
            if (drawing && drawing != database && found.insert(drawing).second)
                pending.push_back(drawing);
        }
    }
    return found;
}

bool CKrXRef::IsXRefMissing(OdDbDatabase* database)
{
    if (!database)
        return false;
    OdDbXrefGraph graph;
    if (OdDbXrefGraph::getFrom(database, graph, true) != eOk)
        return false;
    for (int i = 0; i < graph.numNodes(); ++i) {
        const OdDbXrefGraphNode* node = graph.node(i);
        if (node != graph.rootNode() && !node->database())
            return true;
    }
    return false;
}
