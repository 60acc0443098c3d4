/*
 * Renames a drawing's layouts, switches between them, puts a first viewport on a bare sheet and
 * fits a viewport's view to the drawing. The methods keep no state between calls; what they change
 * lives in the database or viewport passed in. Renaming and adding a viewport run their checks and
 * open what they need before the first change, so an early exit leaves the drawing as it was. A
 * viewport added here has a number, a centre and a size but no view yet, which is why the zoom has
 * to follow as a second step.
 */
#include "KrLayoutControl.h"
#include "OdDbHostAppServices.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdError.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace {
// Tells the user why a rename was refused.
void layoutRenameRefused(const QString& text)
{
    // Without system services the refusal is silent, and the caller learns of it only from the
    // false result.
    if (CKrSystemServices* services = GetKrSystemServices())
        services->ShowAlert(CKrString(text), CKrString(QCoreApplication::translate("CKrLayoutControl", "Rename Sheet")),
                            0x30);
}
} // namespace

bool CKrLayoutControl::Rename(OdDbDatabase* database, const OdString& oldName, const OdString& newName)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("CKrLayoutControl", text); };
    if (!database)
        return false;
    const QString wanted = QString(newName);
    const OdDbObjectId id = database->findLayoutNamed(oldName);
    OdDbObjectPtr layoutObject;
    // Opened for writing from the start, as the same object takes the new name at the end.
    if (id.isNull() || id.openObject(layoutObject, OdDb::kForWrite) != eOk || !OdDbLayout::cast(layoutObject.get())) {
        layoutRenameRefused(tr("The sheet \"%1\" does not exist.").arg(QString(oldName)));
        return false;
    }
    auto* layout = OdDbLayout::cast(layoutObject.get());
    const QString current = QString(layout->getLayoutName());
    // Compares with the stored name, case included, not with oldName. Changing "sheet1" to
    // "Sheet1" therefore goes on, while giving the model layout its own name succeeds before the
    // refusal below.
    if (wanted == current)
        return true;
    if (layout->isModelLayout() || layout->getBlockTableRecordId() == database->getModelSpaceId()) {
        layoutRenameRefused(tr("The Model tab cannot be renamed."));
        return false;
    }
    // Trimming serves this test only; a name with blanks around it is stored with them.
    if (wanted.trimmed().isEmpty()) {
        layoutRenameRefused(tr("The sheet name cannot be empty."));
        return false;
    }
    // QString counts UTF-16 units, so a character outside the basic plane counts as two.
    if (wanted.size() > 255) {
        layoutRenameRefused(tr("A sheet name has at most 255 characters."));
        return false;
    }
    const OdDbObjectId other = database->findLayoutNamed(newName);
    // Finding the layout itself is no clash; this lets a change of letter case through.
    if (!other.isNull() && other != id) {
        layoutRenameRefused(tr("A sheet named \"%1\" already exists.").arg(wanted));
        return false;
    }
    OdDbObjectPtr dictionaryObject;
    // Opened before anything is altered, so a failure here cannot leave the key and the layout's
    // name apart.
    if (database->getLayoutDictionaryId().openObject(dictionaryObject, OdDb::kForWrite) != eOk)
        return false;
    auto* dictionary = OdDbDictionary::cast(dictionaryObject.get());
    if (!dictionary)
        return false;
    // The entry's key follows the name (a key that differs from the old
    // name, as some files have, is replaced too).
    for (const OdDbDictionary::Entry& entry : dictionary->entries())
        if (entry.id == id) {
            // The key is copied and the loop left right after the removal, so nothing relies on
            // the entries once the dictionary has changed.
            const OdString key = entry.name;
            dictionary->remove(key);
            break;
        }
    // The same id goes back under the new key; with the old entry still there the layout would be
    // listed twice.
    dictionary->setAt(newName, id);
    layout->setLayoutName(newName);
    return true;
}

bool CKrLayoutControl::DoActivate(CKrUserIO* /*userIO*/, OdDbDatabase* database, const OdString& layoutName,
                                  bool /*regenerate*/)
{
    if (!database)
        return false;
    // Through the host's layout manager, whose reactors (the documents)
    // follow; a drawing without host services switches all the same.
    OdDbLayoutManager unattended;
    OdDbHostAppServices* host = database->appServices();
    OdDbLayoutManager* manager = host ? host->layoutManager() : &unattended;
    return manager->setCurrentLayout(layoutName, database) == eOk;
}

OdDbObjectId CKrLayoutControl::FixEmptyLayout(const OdString& layoutName, OdDbDatabase* database, bool /*interactive*/,
                                              int* count)
{
    // Cleared before the first exit, so a refusal reports 0.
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
    // The first viewport on the sheet (1 is the sheet's own).
    viewport->setNumber(2);
    viewport->setCenterPoint(OdGePoint3d((low.x + high.x) / 2, (low.y + high.y) / 2, 0.0));
    // Nine tenths of the limits leave a twentieth free on each side: limits (0,0) to (420,297)
    // give a 378 by 267.3 viewport centred at (210,148.5). The absolute value keeps the size from
    // going negative when the limits are swapped.
    viewport->setWidth(std::abs(high.x - low.x) * 0.9);
    viewport->setHeight(std::abs(high.y - low.y) * 0.9);
    const OdDbObjectId id = block->appendEntity(viewport.get());
    if (count)
        *count = 1;
    return id;
}

namespace {
// The drawing's extents as its header keeps them; false when it keeps none
// (or the empty ones, the minimum above the maximum).
bool headerExtents(const OdDbDatabase* database, OdGePoint3d& low, OdGePoint3d& high)
{
    const OdString minName("EXTMIN"), maxName("EXTMAX");
    if (!database->hasHeaderVar(minName) || !database->hasHeaderVar(maxName))
        return false;
    low = database->headerVar(minName)->getPoint3d();
    high = database->headerVar(maxName)->getPoint3d();
    // Equal corners pass, so a drawing of a single point has extents; z is not compared.
    return high.x >= low.x && high.y >= low.y;
}

// The box of model space's entities; false when they draw nothing.
bool modelExtents(const OdDbDatabase* database, OdGePoint3d& low, OdGePoint3d& high)
{
    const OdDbObjectPtr blockObject = KrOpenForReadOrNull(database->getModelSpaceId());
    const auto* block = OdDbBlockTableRecord::cast(blockObject.get());
    if (!block)
        return false;
    OdGeExtents3d all;
    for (const OdDbObjectId& id : block->entityIds()) {
        const OdDbObjectPtr object = KrOpenForReadOrNull(id);
        const auto* entity = OdDbEntity::cast(object.get());
        OdGeExtents3d box;
        // Entities that cannot be opened or have no valid box are passed over and do not spoil the
        // total.
        if (entity && entity->getGeomExtents(box) == eOk && box.isValidExtents())
            all.addExt(box);
    }
    if (!all.isValidExtents())
        return false;
    low = all.minPoint();
    high = all.maxPoint();
    return true;
}
} // namespace

bool CKrLayoutControl::ZoomViewportToExtents(OdDbViewport* viewport, const OdDbDatabase* database, double margin)
{
    if (!viewport || !database)
        return false;
    // A drawing whose header keeps no extents shows its entities' box.
    OdGePoint3d low, high;
    // The fallback overwrites both corners when it succeeds, so rejected header values never reach
    // the view.
    if (!headerExtents(database, low, high) && !modelExtents(database, low, high))
        return false;
    viewport->setViewCenter(OdGePoint2d((low.x + high.x) / 2, (low.y + high.y) / 2));
    const double aspect = viewport->height() > 0 ? viewport->width() / viewport->height() : 1.0;
    // Takes the larger of the drawing's height and the height its width needs at this aspect. A
    // 378 by 189 viewport has aspect 2; a drawing 1000 wide and 200 high needs 1000 / 2 = 500, and
    // a margin of 1.02 makes it 510.
    const double height = std::max(high.y - low.y, aspect > 0 ? (high.x - low.x) / aspect : 0.0);
    // The floor keeps the view height above zero when the extents are a single point.
    viewport->setViewHeight(std::max(height * margin, 1e-6));
    return true;
}
