/*
 * Takes one drawing through registering, adding, tracking, hiding, showing, saving, erasing and
 * letting go of inference points. The two helpers check results from outside the manager: one
 * reads the point entities back out of model space, the other reads the bytes of a saved DXF file.
 * The steps share one database, one manager and one tracking count, and each starts from what the
 * step before it left, so moving a step changes the numbers expected after it.
 */
#include "KrInferencePointManager.h"
#include "KrInputModule.h"
#include "KrInputTestWorld.h"
#include "KrHitTestInfo.h"
#include "KrLayErpHandler.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "KrTestSupport.h"
#include "OdGsModule.h"
#include "OdGsView.h"
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
// The point entities of the drawing's model space that are not erased.
std::vector<OdSmartPtr<OdDbPoint>> inferenceModelPoints(OdDbDatabase* database)
{
    std::vector<OdSmartPtr<OdDbPoint>> points;
    const OdDbObjectPtr spaceObject = database->getModelSpaceId().openObject(OdDb::kForRead);
    const OdDbBlockTableRecord* space = OdDbBlockTableRecord::cast(spaceObject.get());
    REQUIRE(space);
    for (const OdDbObjectId& id : space->entityIds()) {
        OdDbObjectPtr object;
        // An id that does not open, as with an erased entity, is skipped without failing the test.
        // That is how the checks after ErasePoints can expect an empty list.
        if (id.openObject(object) == eOk && OdDbPoint::cast(object.get()))
            points.emplace_back(OdDbPoint::cast(object.get()));
    }
    return points;
}

// Saves the drawing as DXF and returns the raw bytes of the file. The save handler's begin and end
// calls must bracket writeFile, since the caller checks both that the points are missing from the
// file and that the session still has them afterwards.
QByteArray inferenceSavedText(OdDbDatabase* database, const QString& path)
{
    CKrLayErpHandler::onBeginSave(database);
    database->writeFile(OdString(path), OdDb::kDxf, OdDb::kDHL_1032);
    CKrLayErpHandler::onEndSave(database);
    QFile file(path);
    REQUIRE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}
} // namespace

TEST_CASE("inference points: points on their locked layer with the application's data, "
          "tracking only from visible ones, none in a saved file" * kKrRunnerOnly)
{
    InputTestWorld world;
    const std::unique_ptr<CKrInferencePointManager> manager = CreateKrInferencePointManager();
    OdDbDatabase* database = world.document->database.get();
    const OdGePoint3d first(1, 2, 0), second(5, 6, 0);

    // A drawing that was never registered gets nothing.
    manager->AddPoint(database, first);
    CHECK(inferenceModelPoints(database).empty());

    manager->RegisterDatabase(database);
    // The same call as before registration, so registering alone makes the difference.
    manager->AddPoint(database, first);
    manager->AddPoint(database, second);
    const auto points = inferenceModelPoints(database);
    // Must stop the test on failure, because points[0] and points[1] are read below.
    REQUIRE(points.size() == 2);
    CHECK(points[0]->position() == first);
    CHECK(points[1]->position() == second);
    const OdDbObjectPtr layerObject = points[0]->layerId().openObject(OdDb::kForRead);
    const OdDbLayerTableRecord* layer = OdDbLayerTableRecord::cast(layerObject.get());
    REQUIRE(layer);
    CHECK(QString(layer->getName()) == QLatin1String(CKrInferencePointManager::KR_POINTS_LAYER));
    CHECK(layer->isLocked());
    CHECK_FALSE(layer->isFrozen());
    CHECK(points[1]->layerId() == points[0]->layerId());
    for (const auto& point : points) {
        const OdResBufPtr xdata = point->xData(OdString(CKrInferencePointManager::KR_POINTS_XDATA_APP));
        REQUIRE(xdata);
        // 1001 is the DXF group code for the application name that opens a block of extended data.
        CHECK(xdata->restype() == 1001);
        CHECK(QString(xdata->getString()) == QLatin1String(CKrInferencePointManager::KR_POINTS_XDATA_APP));
    }

    // Tracking: from visible points only, and only with a view and a document.
    OdGsDevicePtr device = OdRxObjectImpl<OdGsDevice>::createObject();
    OdGsViewPtr view = device->createView();
    CKrHitTestInfo info;
    info.document = world.document.get();
    InputTestPoints& tracking = world.document->points;
    // The count is taken as a baseline so that the checks measure only what is added here: two for
    // each pass over visible points, none while they are hidden.
    const int before = tracking.GetOtrackBasePointCount();
    manager->AddTrackingPoints(database, nullptr, &info);
    manager->AddTrackingPoints(database, view.get(), nullptr);
    CHECK(tracking.GetOtrackBasePointCount() == before);
    manager->AddTrackingPoints(database, view.get(), &info);
    CHECK(tracking.GetOtrackBasePointCount() == before + 2);
    manager->HidePoints(database);
    for (const auto& point : inferenceModelPoints(database))
        CHECK_FALSE(point->isVisible());
    manager->AddTrackingPoints(database, view.get(), &info);
    CHECK(tracking.GetOtrackBasePointCount() == before + 2);
    // ShowPoints also adds the tracking points itself: the count goes from before + 2 to before +
    // 4 with no further call to AddTrackingPoints.
    manager->ShowPoints(database, view.get());
    for (const auto& point : inferenceModelPoints(database))
        CHECK(point->isVisible());
    CHECK(tracking.GetOtrackBasePointCount() == before + 4);

    // A save writes neither the points nor their layer and application,
    // and the session keeps them.
    QTemporaryDir folder;
    const QByteArray saved = inferenceSavedText(database, folder.filePath(QStringLiteral("plan.dxf")));
    CHECK_FALSE(saved.contains(CKrInferencePointManager::KR_POINTS_LAYER));
    CHECK_FALSE(saved.contains(CKrInferencePointManager::KR_POINTS_XDATA_APP));
    // The line feeds on both sides match POINT only as a whole line, so a longer word containing
    // it does not count.
    CHECK_FALSE(saved.contains("\nPOINT\n"));
    CHECK(inferenceModelPoints(database).size() == 2);
    const OdDbObjectPtr layerAfter = points[0]->layerId().openObject(OdDb::kForRead);
    CHECK_FALSE(layerAfter->isErased());

    // Erasing takes the points and the dictionary of their name.
    const OdDbObjectPtr rootObject = database->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite);
    OdDbDictionary* root = OdDbDictionary::cast(rootObject.get());
    REQUIRE(root);
    // The test puts the dictionary in itself, so that ErasePoints has an entry to remove and the
    // check on has() means something.
    root->setAt(OdString(CKrInferencePointManager::KR_INFERENCE_POINTS),
                OdRxObjectImpl<OdDbDictionary>::createObject().get());
    manager->ErasePoints(database);
    CHECK(inferenceModelPoints(database).empty());
    CHECK_FALSE(root->has(OdString(CKrInferencePointManager::KR_INFERENCE_POINTS)));

    // A drawing registered anew (one made where another lived) starts with
    // no points of its own listed.
    manager->AddPoint(database, first);
    // Registering again empties the manager's list but leaves the entity in model space.
    // ErasePoints then has nothing listed to erase, and the one point stays.
    manager->RegisterDatabase(database);
    manager->ErasePoints(database);
    CHECK(inferenceModelPoints(database).size() == 1);

    // A drawing let go of takes no more points.
    manager->UnregisterDatabase(database);
    // The count stays at the one point left over from the step above.
    manager->AddPoint(database, first);
    CHECK(inferenceModelPoints(database).size() == 1);
    CHECK(CKrLayErpHandler::GetFirstItemName(database).isEmpty());
}
