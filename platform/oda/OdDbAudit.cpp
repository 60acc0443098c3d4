// The audit of a drawing's references: the faults a drawing can carry when
// a file or a program wrote it carelessly, each told to the audit object
// and, when it asks for it, repaired.
//
// - an entity whose owner is not the block that lists it: the block
//   becomes its owner;
// - an entity on a layer the layer table lacks: it moves to layer "0";
// - an entity with a line type the line type table lacks: "ByLayer";
// - a layer whose line type the table lacks: "Continuous".
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices2.h"
#include "OdDbSymbolTables.h"
#include "OdError.h"
#include <QString>

namespace od_db_audit {

const OdDbSymbolTable* openTable(const OdDbObjectId& id, OdDbObjectPtr& holder)
{
    if (id.openObject(holder) != eOk)
        return nullptr;
    return dynamic_cast<const OdDbSymbolTable*>(holder.get());
}

bool hasRecord(const OdDbSymbolTable* table, const OdString& name)
{
    return table && table->has(name);
}

bool isByName(const OdString& linetype)
{
    const QString name = QString(linetype);
    return name.isEmpty() || name.compare(QLatin1String("ByLayer"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("ByBlock"), Qt::CaseInsensitive) == 0;
}

OdString describe(const OdDbObject* object)
{
    return OdString("%1 (handle %2)").arg(QString(object->isA()->name()), QString(object->objectId().getHandle().ascii()));
}

void report(OdDbAuditInfo* audit, const OdString& name, const OdString& value, const OdString& validation,
            const OdString& fixed)
{
    audit->errorsFound(1);
    audit->printError(name, value, validation, fixed);
    if (audit->fixErrors())
        audit->errorsFixed(1);
}
} // namespace od_db_audit

void OdDbDatabase::auditDatabase(OdDbAuditInfo* audit)
{
    using namespace od_db_audit;
    if (!audit)
        throw OdError(eNullPtr, OdString("No audit information"));
    const bool fix = audit->fixErrors();
    OdDbObjectPtr layersHolder, linetypesHolder, blocksHolder;
    const OdDbSymbolTable* layers = openTable(getLayerTableId(), layersHolder);
    const OdDbSymbolTable* linetypes = openTable(getLinetypeTableId(), linetypesHolder);
    const OdDbSymbolTable* blocks = openTable(getBlockTableId(), blocksHolder);

    if (layers && linetypes)
        for (const OdDbObjectId& id : layers->recordIds()) {
            OdDbObjectPtr object = id.openObject();
            auto* layer = dynamic_cast<OdDbLayerTableRecord*>(object.get());
            if (!layer || isByName(layer->linetypeName()) || hasRecord(linetypes, layer->linetypeName()))
                continue;
            report(audit, OdString("Layer %1").arg(QString(layer->getName())), layer->linetypeName(),
                   OdString("a line type of the drawing"), OdString("Continuous"));
            if (fix) {
                object->upgradeOpen();
                layer->setLinetypeName(OdString("Continuous"));
            }
        }

    if (!blocks)
        return;
    for (const OdDbObjectId& blockId : blocks->recordIds()) {
        OdDbObjectPtr blockObject = blockId.openObject();
        const auto* block = OdDbBlockTableRecord::cast(blockObject.get());
        if (!block)
            continue;
        for (const OdDbObjectId& id : block->entityIds()) {
            OdDbObjectPtr object = id.openObject();
            auto* entity = OdDbEntity::cast(object.get());
            if (!entity)
                continue;
            if (entity->ownerId() != blockId) {
                report(audit, describe(entity), OdString("owner %1").arg(QString(entity->ownerId().getHandle().ascii())),
                       OdString("the block that holds it"), OdString(blockId.getHandle().ascii()));
                if (fix)
                    entity->setOwnerId(blockId);
            }
            if (layers && !hasRecord(layers, entity->layer())) {
                report(audit, describe(entity), OdString("layer %1").arg(QString(entity->layer())),
                       OdString("a layer of the drawing"), OdString("0"));
                if (fix) {
                    object->upgradeOpen();
                    entity->setLayer(OdString("0"));
                }
            }
            const OdString linetype = entity->linetype();
            if (linetypes && !isByName(linetype) && !hasRecord(linetypes, linetype)) {
                report(audit, describe(entity), OdString("line type %1").arg(QString(linetype)),
                       OdString("a line type of the drawing"), OdString("ByLayer"));
                if (fix) {
                    object->upgradeOpen();
                    entity->setLinetype(OdString("ByLayer"));
                }
            }
        }
    }
}
