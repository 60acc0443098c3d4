#include "OdDbLayoutManager.h"
#include "KrKitExtensions.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include <algorithm>
#include <set>

namespace {

template <class T>
OdSmartPtr<T> layoutOpen(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead)
{
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object, mode) != eOk)
        return OdSmartPtr<T>();
    return OdSmartPtr<T>(T::cast(object.get()));
}

// The sheet's block becomes the paper-space block: the two blocks trade
// names (the drawing files keep the current sheet in "*Paper_Space", the
// others in "*Paper_Space0", "*Paper_Space1" ...).
void makePaperSpace(OdDbDatabase* database, const OdDbObjectId& sheetBlock)
{
    const OdDbObjectId current = database->getPaperSpaceId();
    if (current == sheetBlock)
        return;
    const auto sheet = layoutOpen<OdDbBlockTableRecord>(sheetBlock, OdDb::kForWrite);
    const auto paper = layoutOpen<OdDbBlockTableRecord>(current, OdDb::kForWrite);
    if (!sheet)
        throw OdError(eInvalidInput, OdString("The sheet has no block"));
    const OdString sheetName = sheet->getName();
    if (!paper) {
        sheet->setName(OdDbBlockTableRecord::paperSpaceName());
        return;
    }
    // Through a name no block has, so that no two blocks share one.
    paper->setName(OdString("*Paper_Space_") + OdString(QString::number(OdUInt64(current.getHandle()), 16)));
    sheet->setName(OdDbBlockTableRecord::paperSpaceName());
    paper->setName(sheetName);
}

// Viewports of the sheet without a number get the next free ones (1 is the
// sheet itself).
void numberViewports(const OdDbLayout& layout)
{
    std::set<int> taken{1};
    std::vector<OdSmartPtr<OdDbViewport>> unnumbered;
    for (const OdDbObjectId& id : layout.getViewportArray()) {
        const auto viewport = layoutOpen<OdDbViewport>(id);
        if (!viewport)
            continue;
        if (viewport->number() > 0 && taken.insert(viewport->number()).second)
            continue;
        if (viewport->number() == 1)
            continue; // the sheet's own viewport
        unnumbered.push_back(viewport);
    }
    int next = 2;
    for (const OdSmartPtr<OdDbViewport>& viewport : unnumbered) {
        while (taken.count(next))
            ++next;
        viewport->upgradeOpen();
        viewport->setNumber(OdInt16(next));
        taken.insert(next);
    }
}

void setShort(OdDbDatabase* database, const char* name, OdInt16 value)
{
    database->setHeaderVar(OdString(name), OdResBuf::newRb(kRtShort, value).get());
}

OdInt16 headerShort(const OdDbDatabase* database, const char* name, OdInt16 fallback)
{
    const OdString key(name);
    return database->hasHeaderVar(key) ? database->headerVar(key)->getInt16() : fallback;
}

} // namespace

OdResult OdDbLayoutManager::setCurrentLayout(const OdString& name, OdDbDatabase* database)
{
    if (!database)
        return eNullPtr;
    const OdDbObjectId id = database->findLayoutNamed(name);
    return id.isNull() ? eKeyNotFound : setCurrentLayoutId(id);
}

OdResult OdDbLayoutManager::setCurrentLayoutId(const OdDbObjectId& layoutId)
{
    OdDbDatabase* database = layoutId.database();
    const auto layout = layoutOpen<OdDbLayout>(layoutId);
    if (!database || !layout)
        return eKeyNotFound;
    const OdDbObjectId block = layout->getBlockTableRecordId();
    const bool model = layout->isModelLayout() || (!block.isNull() && block == database->getModelSpaceId());
    if (block.isNull() || !layoutOpen<OdDbBlockTableRecord>(block))
        return eInvalidInput;
    if (layoutId == database->currentLayoutId())
        return eOk;
    const OdString name = layout->getLayoutName();
    CKrDbCoreExtension* extension = GetKrDbCoreExtension();
    if (extension)
        m_reactors.forEach(
            [&](OdDbLayoutManagerReactor* r) { extension->NotifyLayoutToBeActivated(r, name, layoutId); });
    if (model) {
        setShort(database, "TILEMODE", 1);
        // Model space's own viewport is the current one.
        if (headerShort(database, "CVPORT", 2) < 2)
            setShort(database, "CVPORT", 2);
    } else {
        makePaperSpace(database, block);
        numberViewports(*layout);
        // On the sheet, before the switch is told: whoever hears of it sees
        // the sheet worked on.
        setShort(database, "CVPORT", 1);
        setShort(database, "TILEMODE", 0);
    }
    if (extension)
        m_reactors.forEach([&](OdDbLayoutManagerReactor* r) { extension->NotifyLayoutActivated(r, name, layoutId); });
    fireLayoutSwitched(name, layoutId);
    return eOk;
}
