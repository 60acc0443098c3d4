// The kernel's questions about blocks and dimensions of a drawing.
#include "KrUtils.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbDrawables.h"
#include "OdResBuf.h"
#include <atomic>

namespace {
std::atomic<bool (*)(const OdDbDatabase*)> g_krAutoSplitDimQuery{nullptr};

// The first handle (group 1005) of the object's extended data of the
// application, as an id of its database; null when there is none.
OdDbObjectId krUtilsXDataHandle(const OdDbObject* object, const char* application)
{
    for (OdResBufPtr item = object->xData(OdString(application)); !item.isNull(); item = item->next()) {
        if (item->restype() != 1005)
            continue;
        bool ok = false;
        const OdDbHandle handle = OdDbHandle::fromHex(item->getString(), &ok);
        OdDbDatabase* database = object->database();
        return ok && database ? database->getOdDbObjectId(handle) : OdDbObjectId();
    }
    return OdDbObjectId();
}
} // namespace

OdDbObjectId CKrUtils::GetDynBlockId(const OdDbObjectId& reference)
{
    try {
        OdDbObjectPtr object = reference.openObject(OdDb::kForRead);
        const auto* insert = dynamic_cast<const OdDbBlockReference*>(object.get());
        if (!insert)
            return OdDbObjectId();
        const OdDbObjectId blockId = insert->blockTableRecord();
        OdDbObjectPtr block = blockId.openObject(OdDb::kForRead);
        if (block.isNull())
            return OdDbObjectId();
        const OdDbObjectId named = krUtilsXDataHandle(block.get(), "AcDbBlockRepBTag");
        if (!named.isNull()) {
            OdDbObjectPtr dynamic = named.openObject(OdDb::kForRead);
            if (dynamic_cast<const OdDbBlockTableRecord*>(dynamic.get()))
                return named;
        }
        if (!block->xData(OdString("AcDbDynamicBlockGUID")).isNull())
            return blockId;
    } catch (...) {
    }
    return OdDbObjectId();
}

bool CKrUtils::IsAutoSplitDimEnabled(const OdDbDatabase* database)
{
    const auto query = g_krAutoSplitDimQuery.load();
    return database && query && query(database);
}

void CKrUtils::SetAutoSplitDimQuery(bool (*query)(const OdDbDatabase*))
{
    g_krAutoSplitDimQuery = query;
}
