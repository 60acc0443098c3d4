// The kernel's questions about blocks and dimensions of a drawing.
#include "KrUtils.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbDrawables.h"
#include "OdResBuf.h"
#include <atomic>

namespace {
// Starts null, so IsAutoSplitDimEnabled answers false until SetAutoSplitDimQuery stores a
// function; storing null switches the answer back to false.
std::atomic<bool (*)(const OdDbDatabase*)> g_krAutoSplitDimQuery{nullptr};

// The first handle (group 1005) of the object's extended data of the
// application, as an id of its database; null when there is none.
OdDbObjectId krUtilsXDataHandle(const OdDbObject* object, const char* application)
{
    // Only the first 1005 item counts: if its text is no valid handle, or the object has no
    // database, the result is null and later items are not tried.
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

// Looks for the dynamic block behind an insert in two steps: first the block that its record names
// in extended data, then the record itself if it carries the dynamic block GUID. A null id means
// neither, and also any exception thrown on the way.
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
        // A handle may lead to something that is no block record, so the target is opened and its
        // class checked; on a mismatch the GUID test below still runs.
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
    // Loaded once, so the null test and the call see the same pointer even if another thread
    // replaces it in between.
    const auto query = g_krAutoSplitDimQuery.load();
    return database && query && query(database);
}

void CKrUtils::SetAutoSplitDimQuery(bool (*query)(const OdDbDatabase*))
{
    g_krAutoSplitDimQuery = query;
}

CKrString CKrUtils::GetDynBlockName(const OdDbBlockTableRecord* block)
{
    if (!block || block->xData(OdString("AcDbDynamicBlockGUID")).isNull())
        return CKrString();
    return CKrString(block->getName());
}

CKrString CKrUtils::GenerateUniqueBlockName(OdDbDatabase* database)
{
    if (!database)
        return CKrString();
    const OdDbObjectPtr object = database->getBlockTableId().openObject();
    const auto* table = OdDbSymbolTable::cast(object.get());
    // Counts up from A$C00000001 (26 gives A$C0000001A) to the first name the table lacks; n
    // reaches 0 only by wrapping round, which ends the search. The name is not reserved, so add
    // the block before asking again.
    for (OdUInt32 n = 1; table && n != 0; ++n) {
        const QString name = QStringLiteral("A$C%1").arg(n, 8, 16, QLatin1Char('0')).toUpper();
        if (!table->has(OdString(name)))
            return CKrString(name);
    }
    return CKrString();
}

CKrString CKrUtils::GetStringForUnitScalingFactorShort(OdDb::UnitsValue units)
{
    static const char* const kShort[] = {"",   "in", "ft", "mi", "mm",  "cm",  "m",  "km",    "\u00b5in",
                                         "mil", "yd", "\u00c5", "nm", "\u00b5m", "dm", "dam", "hm", "Gm",
                                         "AU",  "ly", "pc", "US ft", "US in", "US yd", "US mi"};
    // The unit's value is the index, so the table's order must follow the enum: 4 gives mm. Value
    // 0 and values outside the table both give an empty string.
    const int index = int(units);
    if (index < 0 || index >= int(sizeof(kShort) / sizeof(kShort[0])))
        return CKrString();
    return CKrString(QString::fromUtf8(kShort[index]));
}
