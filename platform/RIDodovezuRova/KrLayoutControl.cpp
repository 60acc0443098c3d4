#include "KrLayoutControl.h"
#include "OdDbHostAppServices.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdError.h"
#include <algorithm>
#include <cmath>

bool CKrLayoutControl::DoActivate(CKrUserIO* /*userIO*/, OdDbDatabase* database, const OdString& layoutName,
                                  bool /*regenerate*/)
{
    if (!database)
        return false;
    const OdDbObjectId dictionaryId = database->getLayoutDictionaryId();
    const OdDbObjectPtr dictionaryObject = KrOpenForReadOrNull(dictionaryId);
    const OdDbDictionary* dictionary = OdDbDictionary::cast(dictionaryObject.get());
    if (!dictionary)
        return false;
    const OdDbObjectId layoutId = dictionary->getAt(layoutName);
    const OdDbObjectPtr layoutObject = KrOpenForReadOrNull(layoutId);
    const OdDbLayout* layout = OdDbLayout::cast(layoutObject.get());
    if (!layout)
        return false;
    const OdDbObjectId block = layout->getBlockTableRecordId();
    bool model = false;
    if (layout->isModelLayout() || (!block.isNull() && block == database->getModelSpaceId()))
        model = true;
    else if (block.isNull() || block != database->getPaperSpaceId())
        return false;
    database->setHeaderVar(OdString("TILEMODE"), OdResBuf::newRb(70, OdInt16(model ? 1 : 0)).get());
    if (OdDbHostAppServices* host = database->appServices())
        host->layoutManager()->fireLayoutSwitched(layout->getLayoutName(), layoutId);
    return true;
}

OdDbObjectId CKrLayoutControl::FixEmptyLayout(const OdString& layoutName, OdDbDatabase* database, bool /*interactive*/,
                                              int* count)
{
    if (count)
        *count = 0;
    if (!database)
        return OdDbObjectId();
    const OdDbObjectPtr dictionaryObject = KrOpenForReadOrNull(database->getLayoutDictionaryId());
    const OdDbDictionary* dictionary = OdDbDictionary::cast(dictionaryObject.get());
    const OdDbObjectPtr layoutObject = dictionary ? KrOpenForReadOrNull(dictionary->getAt(layoutName)) : OdDbObjectPtr();
    const OdDbLayout* layout = OdDbLayout::cast(layoutObject.get());
    if (!layout || layout->isModelLayout() || !layout->getViewportArray().isEmpty())
        return OdDbObjectId();
    OdDbObjectPtr blockObject;
    if (layout->getBlockTableRecordId().openObject(blockObject, OdDb::kForWrite) != eOk)
        return OdDbObjectId();
    auto* block = OdDbBlockTableRecord::cast(blockObject.get());
    if (!block)
        return OdDbObjectId();
    const OdGePoint2d low = layout->getLimMin();
    const OdGePoint2d high = layout->getLimMax();
    OdSmartPtr<OdDbViewport> viewport = OdRxObjectImpl<OdDbViewport>::createObject();
    viewport->setCenterPoint(OdGePoint3d((low.x + high.x) / 2, (low.y + high.y) / 2, 0.0));
    viewport->setWidth(std::abs(high.x - low.x) * 0.9);
    viewport->setHeight(std::abs(high.y - low.y) * 0.9);
    const OdDbObjectId id = block->appendEntity(viewport.get());
    if (count)
        *count = 1;
    return id;
}

bool CKrLayoutControl::ZoomViewportToExtents(OdDbViewport* viewport, const OdDbDatabase* database, double margin)
{
    if (!viewport || !database)
        return false;
    const auto point = [database](const char* name) {
        return database->hasHeaderVar(OdString(name)) ? database->headerVar(OdString(name))->getPoint3d()
                                                       : OdGePoint3d();
    };
    const OdGePoint3d low = point("EXTMIN"), high = point("EXTMAX");
    if (high.x < low.x || high.y < low.y)
        return false;
    viewport->setViewCenter(OdGePoint2d((low.x + high.x) / 2, (low.y + high.y) / 2));
    const double aspect = viewport->height() > 0 ? viewport->width() / viewport->height() : 1.0;
    const double height = std::max(high.y - low.y, aspect > 0 ? (high.x - low.x) / aspect : 0.0);
    viewport->setViewHeight(std::max(height * margin, 1e-6));
    return true;
}
