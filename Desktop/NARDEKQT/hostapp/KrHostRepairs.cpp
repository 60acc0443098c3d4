// Repairs of a drawing just read or made: layouts of one name, the current
// table style, text alignment of DXF files and the active viewport.
#include "KrHostAppServicesImpl.h"
#include "KrLayoutControl.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdDbTableStyle.h"
#include "OdGeTol.h"
#include <QSet>

namespace {
// The object for read, or null when the id opens nothing.
OdDbObjectPtr repairOpen(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead)
{
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object, mode) != eOk)
        return OdDbObjectPtr();
    return object;
}

// The object as the class asked for; another class throws
// OdError_NotThatKindOfClass, no object answers null.
template <class T>
T* expect(const OdDbObjectPtr& object)
{
    if (!object)
        return nullptr;
    T* typed = T::cast(object.get());
    if (!typed)
        throw OdError_NotThatKindOfClass(object->isA(), T::desc());
    return typed;
}

void adjustAlignment(OdDbText* text)
{
    // Left-aligned text on the baseline has no second alignment point: it
    // is the position. The other justifications keep the alignment point
    // the file gave, from which their position follows.
    if (text->horizontalMode() == 0 && text->verticalMode() == 0 &&
        !odgeIsEqualTo(text->alignmentPoint(), text->position()))
        text->setAlignmentPoint(text->position());
}

bool isAnonymous(const OdDbBlockTableRecord* block)
{
    return block->getName().startsWith(QLatin1Char('*')) && !block->isLayout();
}
} // namespace

bool CKrHostAppServicesImpl::CheckLayoutNames(OdDbDatabase* db)
{
    if (!db)
        return true;
    const OdDbObjectPtr object = repairOpen(db->getLayoutDictionaryId());
    const OdDbDictionary* layouts = expect<OdDbDictionary>(object);
    if (!layouts)
        return true;
    QSet<QString> names;
    for (const OdDbDictionary::Entry& entry : layouts->entries()) {
        const OdDbObjectPtr layoutObject = repairOpen(entry.id);
        const OdDbLayout* layout = expect<OdDbLayout>(layoutObject);
        if (!layout)
            continue;
        // Exactly: names that differ only in letter case are two names.
        if (names.contains(layout->getLayoutName()))
            return false;
        names.insert(layout->getLayoutName());
    }
    return true;
}

void CKrHostAppServicesImpl::EnsureCurrentTableStyle(OdDbDatabase* db)
{
    if (!db || !db->getCTABLESTYLE().isNull())
        return;
    // Supplying the style is not a change of the user's: nothing is undone.
    const bool wasDisabled = db->isUndoRecordingDisabled();
    db->disableUndoRecording(true);
    struct Restore
    {
        OdDbDatabase* db;
        bool disabled;
        ~Restore() { db->disableUndoRecording(disabled); }
    } restore{db, wasDisabled};

    const OdString standard("Standard");
    OdDbObjectId dictionaryId = db->getTableStyleDictionaryId();
    if (dictionaryId.isNull()) {
        OdDbObjectPtr named = repairOpen(db->getNamedObjectsDictionaryId(), OdDb::kForWrite);
        OdDbDictionary* root = expect<OdDbDictionary>(named);
        if (!root)
            return; // a database without its dictionaries keeps no styles
        dictionaryId = root->setAt(OdString("ACAD_TABLESTYLE"), OdRxObjectImpl<OdDbDictionary>::createObject().get());
    }
    OdDbObjectPtr dictionaryObject = repairOpen(dictionaryId, OdDb::kForWrite);
    OdDbDictionary* dictionary = expect<OdDbDictionary>(dictionaryObject);
    if (!dictionary)
        return;
    OdDbObjectId styleId = dictionary->getAt(standard);
    if (styleId.isNull()) {
        OdDbTableStylePtr style = OdRxObjectImpl<OdDbTableStyle>::createObject();
        style->setName(standard);
        style->setDatabaseDefaults(db);
        styleId = dictionary->setAt(standard, style.get());
    }
    db->setCTABLESTYLE(styleId);
}

void CKrHostAppServicesImpl::AdjustDxfTextAlignment(OdDbDatabase* db)
{
    if (!db)
        return;
    const OdDbObjectPtr tableObject = repairOpen(db->getBlockTableId());
    const OdDbSymbolTable* table = expect<OdDbSymbolTable>(tableObject);
    if (!table)
        return;
    for (const OdDbObjectId& blockId : table->recordIds()) {
        const OdDbObjectPtr blockObject = repairOpen(blockId);
        const OdDbBlockTableRecord* block = expect<OdDbBlockTableRecord>(blockObject);
        if (!block || isAnonymous(block))
            continue;
        for (const OdDbObjectId& entityId : block->entityIds()) {
            OdDbObjectPtr entity = repairOpen(entityId, OdDb::kForWrite);
            if (auto* text = OdDbText::cast(entity.get())) {
                adjustAlignment(text);
            } else if (auto* reference = OdDbBlockReference::cast(entity.get())) {
                for (const OdDbObjectId& attributeId : reference->attributeIds()) {
                    OdDbObjectPtr attribute = repairOpen(attributeId, OdDb::kForWrite);
                    if (auto* attributeText = OdDbText::cast(attribute.get()))
                        adjustAlignment(attributeText);
                }
            }
        }
    }
}

void CKrHostAppServicesImpl::FixActiveViewport(OdDbDatabase* db)
{
    if (!db)
        return;
    const bool modelSpace = !db->hasHeaderVar(OdString("TILEMODE")) ||
                            db->headerVar(OdString("TILEMODE"))->getInt16() != 0;
    if (modelSpace) {
        const OdDbObjectPtr tableObject = repairOpen(db->getViewportTableId());
        const OdDbSymbolTable* table = expect<OdDbSymbolTable>(tableObject);
        if (!table)
            return;
        OdDbObjectId active;
        int count = 0;
        for (const OdDbObjectId& id : table->recordIds()) {
            const OdDbObjectPtr record = repairOpen(id);
            const auto* viewport = expect<OdDbSymbolTableRecord>(record);
            if (viewport && viewport->getName().compare(QLatin1String("*ACTIVE"), Qt::CaseInsensitive) == 0) {
                active = id;
                ++count;
            }
        }
        // Tiled viewports (several "*ACTIVE" records) are the user's layout.
        if (count != 1)
            return;
        OdDbObjectPtr record = repairOpen(active);
        auto* viewport = expect<OdDbViewportTableRecord>(record);
        if (!viewport)
            return;
        const OdGePoint2d origin(0.0, 0.0), corner(1.0, 1.0);
        if (odgeIsEqualTo(viewport->lowerLeftCorner(), origin) && odgeIsEqualTo(viewport->upperRightCorner(), corner))
            return;
        viewport->upgradeOpen();
        viewport->setLowerLeftCorner(origin);
        viewport->setUpperRightCorner(corner);
        viewport->setRenderMode(0);
        return;
    }
    // A paper-space layout is current: the one of the paper-space block.
    const OdDbObjectPtr blockObject = repairOpen(db->getPaperSpaceId());
    const OdDbBlockTableRecord* block = expect<OdDbBlockTableRecord>(blockObject);
    const OdDbObjectPtr layoutObject = block ? repairOpen(block->getLayoutId()) : OdDbObjectPtr();
    const OdDbLayout* layout = expect<OdDbLayout>(layoutObject);
    if (!layout)
        return;
    const OdDbObjectId viewportId = CKrLayoutControl::FixEmptyLayout(layout->getLayoutName(), db, false, nullptr);
    OdDbObjectPtr viewportObject = repairOpen(viewportId, OdDb::kForWrite);
    auto* viewport = expect<OdDbViewport>(viewportObject);
    if (!viewport)
        return;
    // Zoomed to the drawing's extents with a margin of 2 %.
    CKrLayoutControl::ZoomViewportToExtents(viewport, db, 1.02);
}
