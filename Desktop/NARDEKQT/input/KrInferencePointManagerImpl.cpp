// The inference points of the open drawings: point entities on a locked
// layer of their own, tagged with extended data, offered to object
// tracking. They stay out of saved files: a save erases them for its
// duration (with their layer and application when this manager made them)
// and brings them back afterwards.
#include "KrDocumentManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrHitTestInfo.h"
#include "KrInferencePointManager.h"
#include "KrInputModule.h"
#include "KrInputPointManager.h"
#include "KrLayErpHandler.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdDxfCode.h"
#include "OdError.h"
#include <algorithm>
#include <map>

namespace {

const CKrString kKrInferenceSaveItem(QStringLiteral("InferencePoints"));

// Gives a null pointer for a null id or a failed open instead of an error, so callers can hand in
// whatever id they have and test only the result of the cast. The returned smart pointer has to
// outlive the raw pointer cast from it.
OdDbObjectPtr krInferenceOpen(const OdDbObjectId& id, OdDb::OpenMode mode)
{
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object, mode) != eOk)
        return OdDbObjectPtr();
    return object;
}

// The record of that name in the table, made when missing and asked for.
OdDbObjectId krInferenceRecord(const OdDbObjectId& tableId, const char* name, OdDbSymbolTableRecord* made)
{
    // The table is opened for write even when the record is only looked up. An existing record
    // wins and made is then left unused; with made null a missing record gives a null id, which is
    // how SetSaved asks without creating anything.
    const OdDbObjectPtr object = krInferenceOpen(tableId, OdDb::kForWrite);
    OdDbSymbolTable* table = OdDbSymbolTable::cast(object.get());
    if (!table)
        throw OdError(eNotApplicable, OdString("The drawing has no table for %1").arg(OdString(name)));
    OdDbObjectId id = table->getAt(OdString(name));
    if (id.isNull() && made) {
        made->setName(OdString(name));
        id = table->add(made);
    }
    return id;
}

class CKrInferencePointManagerImpl : public CKrInferencePointManager
{
public:
    ~CKrInferencePointManagerImpl() override
    {
        // The registered save callbacks hold this object's raw pointer, so they must be gone
        // before it is; otherwise a later save would call into a destroyed manager.
        for (const auto& entry : m_points)
            CKrLayErpHandler::UnregisterItem(entry.first, kKrInferenceSaveItem);
    }

    // The drawing must have gone through RegisterDatabase; for one that is not in the map the call
    // does nothing. The layer and the application record are made on demand, then the point is
    // appended to the current space and its id remembered for the other methods.
    void AddPoint(OdDbDatabase* database, const OdGePoint3d& point) override
    {
        const auto entry = m_points.find(database);
        if (entry == m_points.end())
            return;
        OdSmartPtr<OdDbLayerTableRecord> newLayer = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
        const OdDbObjectId layerId =
            krInferenceRecord(database->getLayerTableId(), KR_POINTS_LAYER, newLayer.get());
        const OdDbObjectPtr layerObject = krInferenceOpen(layerId, OdDb::kForWrite);
        if (OdDbLayerTableRecord* layer = OdDbLayerTableRecord::cast(layerObject.get())) {
            // Set on each add, so a layer that was already there and had been turned off, frozen
            // or unlocked is back in the expected state before it takes the new point.
            layer->setIsFrozen(false);
            layer->setIsLocked(true);
            layer->setIsOff(false);
        }
        OdSmartPtr<OdDbRegAppTableRecord> newApp = OdRxObjectImpl<OdDbRegAppTableRecord>::createObject();
        // The application name must be in the drawing's table before extended data that starts
        // with it is attached to the entity below.
        krInferenceRecord(database->getRegAppTableId(), KR_POINTS_XDATA_APP, newApp.get());

        OdSmartPtr<OdDbPoint> entity = OdRxObjectImpl<OdDbPoint>::createObject();
        entity->setDatabaseDefaults(database);
        // Comes after the defaults, which would otherwise put the current layer back.
        entity->setLayer(layerId);
        entity->setPosition(point);
        // The application's name and a word of its data (the kit drops an
        // application that has no data).
        const OdResBufPtr xdata = OdResBuf::newRb(1001, OdString(KR_POINTS_XDATA_APP));
        xdata->setNext(OdResBuf::newRb(1000, OdString("inference point")));
        entity->setXData(xdata.get());
        const OdDbObjectPtr spaceObject = krInferenceOpen(database->getActiveLayoutBTRId(), OdDb::kForWrite);
        OdDbBlockTableRecord* space = OdDbBlockTableRecord::cast(spaceObject.get());
        if (!space)
            throw OdError(eNotApplicable, OdString("The drawing has no current space"));
        entry->second.push_back(space->appendEntity(entity.get()));
        // The points are the session's: a save writes the drawing without
        // them and brings them back afterwards.
        CKrLayErpHandler::RegisterItem(
            database, kKrInferenceSaveItem, [this](OdDbDatabase* db) { SetSaved(db, true); },
            [this](OdDbDatabase* db) { SetSaved(db, false); });
    }

    void AddTrackingPoints(OdDbDatabase* database, OdGsView* view, CKrHitTestInfo* info) override
    {
        const auto entry = m_points.find(database);
        if (entry == m_points.end())
            return;
        for (const OdDbObjectId& id : entry->second) {
            const OdDbObjectPtr object = krInferenceOpen(id, OdDb::kForRead);
            const OdDbPoint* point = OdDbPoint::cast(object.get());
            if (point && point->isVisible())
                OfferTrackingPoint(point->position(), view, info);
        }
    }

    // Empties the list but keeps the drawing's map entry, so AddPoint works again afterwards
    // without a new registration. The dictionary named by KR_INFERENCE_POINTS is cleaned out as
    // well; the layer and the application record stay in the drawing.
    void ErasePoints(OdDbDatabase* database) override
    {
        const auto entry = m_points.find(database);
        if (entry == m_points.end())
            return;
        for (const OdDbObjectId& id : entry->second)
            if (const OdDbObjectPtr object = krInferenceOpen(id, OdDb::kForWrite))
                object->erase(true);
        entry->second.clear();
        CKrLayErpHandler::UnregisterItem(database, kKrInferenceSaveItem);
        const OdDbObjectPtr rootObject = krInferenceOpen(database->getNamedObjectsDictionaryId(), OdDb::kForWrite);
        OdDbDictionary* root = OdDbDictionary::cast(rootObject.get());
        // Without a root dictionary the id stays null, the open gives null and the block below is
        // skipped, which is why root can be used there unchecked.
        const OdDbObjectId dictionaryId = root ? root->getAt(OdString(KR_INFERENCE_POINTS)) : OdDbObjectId();
        const OdDbObjectPtr dictionaryObject = krInferenceOpen(dictionaryId, OdDb::kForWrite);
        if (OdDbDictionary* dictionary = OdDbDictionary::cast(dictionaryObject.get())) {
            // A list of its own, since the loop removes the entries from the dictionary they came
            // from.
            const OdArray<OdDbDictionary::Entry> entries = dictionary->entries();
            for (const OdDbDictionary::Entry& item : entries) {
                if (const OdDbObjectPtr object = krInferenceOpen(item.id, OdDb::kForWrite))
                    object->erase(true);
                dictionary->remove(item.name);
            }
            dictionary->erase(true);
            root->remove(OdString(KR_INFERENCE_POINTS));
        }
    }

    void ShowPoints(OdDbDatabase* database, OdGsView* view) override
    {
        const auto entry = m_points.find(database);
        if (entry == m_points.end())
            return;
        CKrHitTestInfo info;
        // Stays null when no document is found for the drawing; the points still become visible,
        // but OfferTrackingPoint then offers none of them.
        CKrHitTestInfo* offered = nullptr;
        if (CKrSystemServices* services = GetKrSystemServices())
            if ((info.document = services->GetDocumentManager().FindDocumentByDatabase(database)))
                offered = &info;
        for (const OdDbObjectId& id : entry->second) {
            const OdDbObjectPtr object = krInferenceOpen(id, OdDb::kForWrite);
            OdDbPoint* point = OdDbPoint::cast(object.get());
            if (!point)
                continue;
            point->setVisibility(true);
            OfferTrackingPoint(point->position(), view, offered);
        }
    }

    void HidePoints(OdDbDatabase* database) override
    {
        const auto entry = m_points.find(database);
        if (entry == m_points.end())
            return;
        for (const OdDbObjectId& id : entry->second) {
            const OdDbObjectPtr object = krInferenceOpen(id, OdDb::kForWrite);
            if (OdDbEntity* entity = OdDbEntity::cast(object.get()))
                entity->setVisibility(false);
        }
    }

    // Creates the map entry that marks a drawing as known here; until then the point methods
    // return at once. Drawings are told apart by address alone, so leftovers under a reused
    // address are dropped from both maps and from the save handler.
    void RegisterDatabase(OdDbDatabase* database) override
    {
        if (!database)
            return;
        // A drawing made where one that went unannounced lived starts empty.
        m_points[database].clear();
        m_takenForSave.erase(database);
        CKrLayErpHandler::UnregisterItem(database, kKrInferenceSaveItem);
    }

    void UnregisterDatabase(OdDbDatabase* database) override
    {
        m_takenForSave.erase(database);
        if (m_points.erase(database))
            CKrLayErpHandler::UnregisterItem(database, kKrInferenceSaveItem);
    }

private:
    // Object tracking may start from the point (the view must be there to
    // give it its coordinate system).
    static void OfferTrackingPoint(const OdGePoint3d& point, OdGsView* view, CKrHitTestInfo* info)
    {
        if (!view || !info || !info->document)
            return;
        if (CKrInputPointManager* points = info->document->GetInputPointManager())
            points->AddOtrackBasePoint(point, false);
    }

    // Takes the drawing's points (and their layer and application) out of
    // the drawing while it is written, and back in after.
    void SetSaved(OdDbDatabase* database, bool saving)
    {
        const auto entry = m_points.find(database);
        if (entry == m_points.end())
            return;
        std::vector<OdDbObjectId>& taken = m_takenForSave[database];
        if (saving) {
            // Discards what an earlier save may have left if its second half never came.
            taken.clear();
            if (entry->second.empty())
                return;
            taken = entry->second;
            taken.push_back(krInferenceRecord(database->getLayerTableId(), KR_POINTS_LAYER, nullptr));
            taken.push_back(krInferenceRecord(database->getRegAppTableId(), KR_POINTS_XDATA_APP, nullptr));
        } else {
            // Two points p1 and p2 were taken out in the order p1, p2, layer, application. They
            // come back as application, layer, p2, p1, so the records a point refers to exist
            // again before the point does.
            std::reverse(taken.begin(), taken.end());
        }
        for (const OdDbObjectId& id : taken) {
            OdDbObjectPtr object;
            // The third argument lets erased objects be opened, without which nothing could be
            // brought back. An object already in the wanted state is skipped, as is the null id of
            // a layer or application that was not found.
            if (!id.isNull() && id.openObject(object, OdDb::kForWrite, true) == eOk && object->isErased() != saving)
                object->erase(saving);
        }
        if (!saving)
            m_takenForSave.erase(database);
    }

    // A key here means the drawing is registered, even with an empty list; the ids stand in the
    // order they were added.
    std::map<OdDbDatabase*, std::vector<OdDbObjectId>> m_points;
    // What a save in progress took out of each drawing.
    std::map<OdDbDatabase*, std::vector<OdDbObjectId>> m_takenForSave;
};
} // namespace

std::unique_ptr<CKrInferencePointManager> CreateKrInferencePointManager()
{
    return std::make_unique<CKrInferencePointManagerImpl>();
}
