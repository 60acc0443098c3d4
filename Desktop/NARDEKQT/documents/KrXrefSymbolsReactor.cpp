/*
 * Finds the external references of a newly attached drawing that do not lead cleanly up to the
 * host, and detaches them. The reference graph is walked completely first and the blocks
 * collected, so detaching does not disturb the walk. Messages are written at the end, also when a
 * detachment throws.
 */
#include "KrXrefSymbolsReactor.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdDbDrawables.h"
#include "OdDbXrefGraph.h"
#include "OdError.h"
#include <gsl/gsl>
#include <QCoreApplication>
#include <algorithm>
#include <vector>

void CKrXrefSymbolsReactor::DatabaseAttached(CKrDocument* document)
{
    const OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    if (!database)
        return;
    OdDbXrefGraph graph;
    OdDbXrefGraph::getFrom(database.get(), graph, false);
    OdDbXrefGraphNode* root = graph.rootNode();
    std::vector<OdDbObjectId> detach;
    for (int i = 0; i < graph.numNodes(); ++i) {
        OdDbXrefGraphNode* node = graph.node(i);
        graph.findCycles(node);
        // Towards the host along the first referencing node; a graph of n
        // nodes is crossed in fewer than n steps.
        OdDbXrefGraphNode* at = node;
        for (int steps = 0; steps < graph.numNodes(); ++steps) {
            if (at->isCycleNode() || at->numIn() == 0)
                break;
            at = at->in(0);
        }
        // The second test is for a walk that used up its steps without reaching an end; it
        // detaches nothing.
        if (at == root || !(at->isCycleNode() || at->numIn() == 0))
            continue;
        const OdDbObjectId block = at->btrId();
        // Several walks can end at one node: if C hangs below cycle node X, the walks from C and
        // from X both stop at X, which must be detached once.
        if (!block.isNull() && std::find(detach.begin(), detach.end(), block) == detach.end())
            detach.push_back(block);
    }
    if (detach.empty())
        return;
    QStringList detached;
    {
        // Undo recording as it was, whatever happens.
        const bool wasDisabled = database->isUndoRecordingDisabled();
        database->disableUndoRecording(true);
        const auto restore = gsl::finally([&] { database->disableUndoRecording(wasDisabled); });
        // Declared after the restoring guard, so it runs before it: the names gathered so far are
        // told while undo recording is still off.
        const auto tell = gsl::finally([&] {
            CKrSystemServices* services = GetKrSystemServices();
            for (const QString& name : detached)
                if (services)
                    services->WriteMessage(
                        CKrString(QCoreApplication::translate(
                                      "CKrXrefSymbolsReactor",
                                      "The external reference %1 lies on a reference cycle and was detached.")
                                      .arg(name)),
                        document);
        });
        for (const OdDbObjectId& id : detach) {
            OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
            auto* block = OdDbBlockTableRecord::cast(object.get());
            // Also taken when the id opens to no object; the error then names OdRxObject as the
            // class found.
            if (!block)
                throw OdError_NotThatKindOfClass(object ? object->isA() : OdRxObject::desc(),
                                                 OdDbBlockTableRecord::desc());
            OdDbXRefMan::detach(block);
            detached << QString(block->getName());
        }
    }
}
