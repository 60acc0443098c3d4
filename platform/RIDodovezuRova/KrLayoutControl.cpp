#include "KrLayoutControl.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdError.h"

namespace {
// The object for read; null for a null id or one that does not open.
OdDbObjectPtr openOrNull(const OdDbObjectId& id)
{
    if (id.isNull())
        return OdDbObjectPtr();
    try {
        return id.openObject();
    } catch (const OdError&) {
        return OdDbObjectPtr();
    }
}
} // namespace

bool CKrLayoutControl::DoActivate(CKrUserIO* /*userIO*/, OdDbDatabase* database, const OdString& layoutName,
                                  bool /*regenerate*/)
{
    if (!database)
        return false;
    const OdDbObjectId dictionaryId = database->getLayoutDictionaryId();
    const OdDbObjectPtr dictionaryObject = openOrNull(dictionaryId);
    const OdDbDictionary* dictionary = OdDbDictionary::cast(dictionaryObject.get());
    if (!dictionary)
        return false;
    const OdDbObjectId layoutId = dictionary->getAt(layoutName);
    const OdDbObjectPtr layoutObject = openOrNull(layoutId);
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
    return true;
}
