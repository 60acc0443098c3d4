// The records of a drawing that nothing uses any more.
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHatch.h"
#include "OdDbSymbolTables.h"
#include <QSet>

namespace od_db_purge {

OdDbObjectId recordNamed(const OdDbObjectId& table, const OdString& name)
{
    const OdDbObjectPtr opened = table.openObject();
    const auto* symbols = OdDbSymbolTable::cast(opened.get());
    return symbols && !name.isEmpty() ? symbols->getAt(name) : OdDbObjectId();
}

bool namesUnseenStyles(const OdDbObject* object)
{
    const OdString kind = object->isA()->name();
    for (const char* name : {"AcDbLeader", "AcDbMLeader", "AcDbTable", "AcDbFcf"})
        if (kind == OdString(name))
            return true;
    return false;
}
} // namespace od_db_purge

void OdDbDatabase::purge(OdArray<OdDbObjectId>& ids) const
{
    using namespace od_db_purge;
    const OdDbObjectId layers = getLayerTableId();
    const OdDbObjectId linetypes = getLinetypeTableId();
    const OdDbObjectId styles = getTextStyleTableId();
    const OdDbObjectId dimStyles = getDimStyleTableId();
    QSet<OdDbStub*> used;
    auto use = [&used](const OdDbObjectId& id) {
        if (!id.isNull())
            used.insert(id);
    };
    use(getCLAYER());
    use(getCELTYPE());
    use(getTEXTSTYLE());
    use(getDIMSTYLE());
    use(getModelSpaceId());
    use(getPaperSpaceId());
    for (const char* name : {"0", "DEFPOINTS"})
        use(recordNamed(layers, OdString(name)));
    for (const char* name : {"ByLayer", "ByBlock", "Continuous"})
        use(recordNamed(linetypes, OdString(name)));
    use(recordNamed(styles, OdString("Standard")));
    use(recordNamed(dimStyles, OdString("Standard")));
    bool stylesUnseen = false;

    for (const OdDbObjectId& id : objectIds()) {
        const OdDbObjectPtr object = id.openObject();
        if (!object || object->isErased())
            continue;
        if (const auto* entity = OdDbEntity::cast(object.get())) {
            use(entity->layerId());
            use(entity->linetypeId());
            stylesUnseen = stylesUnseen || namesUnseenStyles(entity);
            if (const auto* text = OdDbText::cast(object.get()))
                use(recordNamed(styles, text->textStyleName()));
            if (const auto* text = OdDbMText::cast(object.get()))
                use(recordNamed(styles, text->textStyleName()));
            if (const auto* dimension = OdDbDimension::cast(object.get()))
                use(recordNamed(dimStyles, dimension->dimensionStyleName()));
            if (const auto* reference = OdDbBlockReference::cast(object.get()))
                use(reference->blockTableRecord());
        } else if (const auto* layer = OdDbLayerTableRecord::cast(object.get())) {
            use(recordNamed(linetypes, layer->linetypeName()));
        } else if (const auto* dimStyle = OdDbDimStyleTableRecord::cast(object.get())) {
            use(dimStyle->dimtxsty());
        } else if (const auto* layout = OdDbLayout::cast(object.get())) {
            use(layout->getBlockTableRecordId());
        } else if (const auto* block = OdDbBlockTableRecord::cast(object.get())) {
            // Layout blocks and anonymous blocks (dimensions, hatches'
            // patterns, groups of other programs) are never purged.
            if (block->isLayout() || block->getName().startsWith(QLatin1Char('*')))
                use(id);
        }
    }

    OdArray<OdDbObjectId> left;
    for (const OdDbObjectId& id : ids) {
        if (used.contains(id))
            continue;
        const OdDbObjectPtr object = id.openObject();
        if (!object || object->isErased())
            continue;
        const OdDbObjectId owner = object->ownerId();
        if (stylesUnseen && (owner == styles || owner == dimStyles))
            continue;
        left.push_back(id);
    }
    ids = left;
}
