// The C interface's operations on views, application names, support paths
// and others: registered applications, the views and current viewport of a
// document, zooming to extents, erasing the current space, the undo
// history, the support folders of the current profile, resource modules,
// modeless dialogs and the client-drawn image of the drawing view.
#include "KrAPIRecords.h"
#include "KrAPIUserInput.h"
#include "KrDatabase.h"
#include "KrDeviceViews.h"
#include "KrDisplayDevice.h"
#include "KrDocumentManager.h"
#include "KrDrawingQueries.h"
#include "KrHvtWrapper.h"
#include "KrModelessDialogHook.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSystemFiles.h"
#include "KrSystemServices.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbSymbolTables.h"
#include "OdError.h"
#include "OdGsView.h"
#include "OdRxProtocolExtension.h"
#include <QDir>

namespace KrAPIViewOpsLocal {

// Null when the system services are not there, so callers test the result before using it.
CKrDocumentManager* Documents()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? &services->GetDocumentManager() : nullptr;
}

// The open document of that id that has a drawing; null otherwise.
CKrDocument* DocumentWithDrawing(short documentId)
{
    CKrDocumentManager* documents = Documents();
    CKrDocument* document = documents ? documents->GetDocumentById(documentId) : nullptr;
    return document && !document->GetDatabase().isNull() ? document : nullptr;
}

// Does nothing when the document is already the active one, so a call on the current document
// causes no switch.
void MakeActive(CKrDocumentManager& documents, CKrDocument* document)
{
    if (documents.GetActiveDocument() != document)
        documents.ActivateDocument(document);
}

// Reads TILEMODE: non-zero means the model tab is shown, 0 a paper layout. A drawing that yields
// no value for the variable counts as showing model space.
bool ModelSpaceShown(OdDbDatabase* database)
{
    const OdResBufPtr tile = database->findHeaderVar(OdString("TILEMODE"));
    return tile.isNull() || tile->getInt64() != 0;
}

// A support folder as the operations compare it: native separators, then
// cleaned (forward slashes, no trailing separator).
QString NormalisedFolder(const QString& path)
{
    // The added separator makes "D:/Fonts" and "D:/Fonts/" the same before cleaning: both come out
    // as "D:/Fonts", since cleanPath drops repeated and trailing separators. Letter case is kept,
    // so the callers compare without regard to case.
    return QDir::cleanPath(QDir::toNativeSeparators(path) + QDir::separator());
}

// Null when there are no services or no current profile, or when the profile lookup throws an
// OdError. The support path operations take null as nothing to change and report success.
CKrSystemFiles* CurrentSystemFiles()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return nullptr;
    try {
        CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
        return profile ? profile->GetSystemFiles() : nullptr;
    } catch (const OdError&) {
        return nullptr;
    }
}

} // namespace KrAPIViewOpsLocal

using namespace KrAPIViewOpsLocal;

// The conversion alone would lose the difference between a null name and an empty one, so null is
// passed on as null and refused by RegAppW.
int CKrAPIImpl::RegAppA(const char* application)
{
    const std::wstring wide = KrAPIText(application).toStdWString();
    return RegAppW(application ? wide.c_str() : nullptr);
}

// Adds an upper-cased name to the drawing's table of registered applications. Returns 5100 on
// success, -5000 when no record can be created and -5001 for the other failures; past the first
// check, errno tells most of these apart, for example 53 for a name already in the table.
int CKrAPIImpl::RegAppW(const wchar_t* application)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database || !application)
        return -5001;
    // Upper-casing comes before both the lookup and the add, so "MyApp" and "MYAPP" end up as one
    // entry.
    const OdString name(KrAPIText(application).toUpper());
    try {
        const OdDbObjectPtr object = database->getRegAppTableId().openObject(OdDb::kForWrite);
        auto* table = dynamic_cast<OdDbSymbolTable*>(object.get());
        if (!table)
            return -5001;
        if (table->has(name)) {
            SetErrno(53);
            return -5001;
        }
        OdSmartPtr<OdDbRegAppTableRecord> record = OdRxObjectImpl<OdDbRegAppTableRecord>::createObject();
        if (record.isNull()) {
            SetErrno(81);
            return -5000;
        }
        // The undo record starts only once the duplicate test has passed and the new record
        // exists, so a refused name adds no step to the history.
        StartUndoRecord();
        record->setName(name);
        if (table->add(record.get()).isNull()) {
            SetErrno(122);
            return -5001;
        }
    } catch (const OdError&) {
        SetErrno(1);
        return -5001;
    }
    return 5100;
}

int CKrAPIImpl::SetPickfirstSetA(const hvt_name set)
{
    return SetPickfirstSet(set);
}

// Places the camera of one view of a document. The direction points from the target towards the
// camera and only its bearing counts, because it is normalised: target (0,0,0) with direction
// (0,0,5) puts the camera at (0,0,1). A direction no longer than 1e-10 has no usable bearing and
// is refused before anything changes.
int CKrAPIImpl::SetViewParameters(short documentId, int viewIndex, const double direction[3], const double upVector[3],
                                  const double target[3], double height)
{
    ResetErrno();
    if (!direction || !upVector || !target)
        return -5001;
    OdGeVector3d towards(direction[0], direction[1], direction[2]);
    if (towards.length() <= 1e-10)
        return -5001;
    towards.normalize();
    CKrDocument* document = DocumentWithDrawing(documentId);
    CKrDisplayDeviceBase* device = document ? document->GetDevice() : nullptr;
    // The device's view of that index (its views in index order).
    const auto* views = dynamic_cast<const CKrDeviceViews*>(device);
    // The tests run from left to right: a device that does not provide CKrDeviceViews gives a null
    // pointer and ends the chain before the index is compared or used.
    OdGsView* view = views && viewIndex >= 0 && viewIndex < views->numViews() ? views->viewAt(viewIndex) : nullptr;
    if (!view)
        return -5001;
    const OdGePoint3d aim(target[0], target[1], target[2]);
    const OdGeVector3d second(upVector[0], upVector[1], upVector[2]);
    // Keeps the proportions of the view. A field 200 wide and 100 high with a requested height of
    // 50 gets a width of 100; a view without a positive field height gets a square field.
    const double width = view->fieldHeight() > 0 ? view->fieldWidth() / view->fieldHeight() * height : height;
    try {
        // The projection is taken from the view as it stands, so a perspective view stays in
        // perspective and a parallel one stays parallel.
        view->setView(aim + towards, aim, second.crossProduct(towards), width, height,
                      view->isPerspective() ? OdGsView::kPerspective : OdGsView::kParallel);
    } catch (const OdError&) {
        return -5001;
    }
    return 5100;
}

// The wide chain is made here and has to be released here, after SetViewW has finished with it. A
// null view goes on as null and is refused there, as it holds no record 70.
int CKrAPIImpl::SetViewA(const hvt_resbufA* view, int viewportIndex)
{
    hvt_resbufW* wide = view ? ConvertChainToW(view, 0) : nullptr;
    const int result = SetViewW(wide, viewportIndex);
    KrAPIReleaseW(wide);
    return result;
}

// Applies a view record to the drawing and, for an index of 0 or more, makes that viewport
// current. The flags, the index and the document are checked before TblMod, so a call refused by
// those checks leaves the drawing as it was. If the last step fails, the change made by TblMod
// stays.
int CKrAPIImpl::SetViewW(const hvt_resbufW* view, int viewportIndex)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return -5001;
    const hvt_resbufW* flags = nullptr;
    // The first record 70 decides; later ones are not looked at.
    for (const hvt_resbufW* record = view; record; record = record->rbnext) {
        if (record->restype == 70) {
            flags = record;
            break;
        }
    }
    if (!flags)
        return -5001;
    const bool model = ModelSpaceShown(database);
    // A value of exactly 1 belongs to a paper layout, any other to model space.
    if ((flags->resval.rint == 1) == model)
        return -5001;
    // With the model tab shown, -1 means leave the current viewport alone and 0 to 3 choose one.
    // On a layout only 0 is accepted.
    if (model ? (viewportIndex < -1 || viewportIndex > 3) : viewportIndex != 0)
        return -5001;
    short documentId = -1;
    short number = -1;
    // Supplies the document id for SetCurrentViewport below; its error code is handed back
    // unchanged.
    const int found = GetDocumentViewport(&documentId, &number);
    if (found != 5100)
        return found;
    if (TblMod(view) != 5100)
        return -5001;
    if (viewportIndex >= 0)
        return SetCurrentViewport(documentId, viewportIndex);
    return 5100;
}

// Reports the current document's id and its CVPORT number. Both outputs are optional and are set
// to -1 first, so they hold a defined value on failure. The id is filled in before the drawing is
// looked up, so a failed call can still deliver a valid id beside a viewport of -1.
int CKrAPIImpl::GetDocumentViewport(short* documentId, short* viewport)
{
    ResetErrno();
    if (documentId)
        *documentId = -1;
    if (viewport)
        *viewport = -1;
    CKrDocument* document = GetDocument();
    if (!document)
        return -5001;
    if (documentId)
        *documentId = document->GetDocumentId();
    OdDbDatabase* database = GetDatabaseUnchecked();
    if (!database)
        return -5001;
    auto* drawing = dynamic_cast<CKrDatabase*>(database);
    if (!drawing)
        return -5001;
    try {
        if (viewport)
            *viewport = drawing->getCVPORT();
    } catch (const OdError&) {
        return -5001;
    }
    return 5100;
}

// Makes the document active and then sets its CVPORT. The activation is not taken back if the
// number is refused afterwards.
int CKrAPIImpl::SetCurrentViewport(short documentId, int viewportIndex)
{
    ResetErrno();
    CKrDocument* document = DocumentWithDrawing(documentId);
    CKrDocumentManager* documents = Documents();
    if (!document || !documents)
        return -5001;
    MakeActive(*documents, document);
    const OdDbDatabasePtr database = document->GetDatabase();
    // Model space viewports are numbered from 2, as CVPORT 1 stands for paper space: index 0
    // becomes 2 and index 3 becomes 5. On a layout the index is used as it is.
    const int number = ModelSpaceShown(database.get()) ? viewportIndex + 2 : viewportIndex;
    auto* drawing = dynamic_cast<CKrDatabase*>(database.get());
    try {
        if (!drawing || !drawing->setCVPORT(OdInt16(number)))
            return -5001;
    } catch (const OdError&) {
        return -5001;
    }
    return 5100;
}

// Activates the document first, then fits its active view. A view that reports no extents, such as
// one of an empty drawing, is left unchanged and the call still succeeds.
int CKrAPIImpl::ZoomExtents(short documentId)
{
    ResetErrno();
    CKrDocument* document = DocumentWithDrawing(documentId);
    CKrDocumentManager* documents = Documents();
    if (!document || !documents)
        return -5001;
    MakeActive(*documents, document);
    OdGsView* view = document->GetActiveView();
    if (!view)
        return -5001;
    const OdAbstractViewPE& protocol = OdAbstractViewPE::of(view);
    OdGeExtents3d extents;
    if (protocol.viewExtents(view, extents)) {
        // The extents come in the view's eye coordinates while zoomExtents works in world
        // coordinates, so both corners are transformed first.
        const OdGeMatrix3d toWorld = protocol.eyeToWorld(view);
        view->zoomExtents(toWorld * extents.minPoint(), toWorld * extents.maxPoint(), 0.02);
    }
    return 5100;
}

int CKrAPIImpl::ActivateDocumentById(short documentId)
{
    ResetErrno();
    CKrDocument* document = DocumentWithDrawing(documentId);
    CKrDocumentManager* documents = Documents();
    if (!document || !documents)
        return -5001;
    MakeActive(*documents, document);
    // The active document is read back after the switch, so the result tells whether the
    // activation took effect and not merely that it was asked for.
    return documents->GetActiveDocument() == document ? 5100 : -5001;
}

int CKrAPIImpl::EraseCurrentSpace()
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return -5001;
    // One undo step: the erase can be taken back, and what came before it
    // stays in the history.
    StartUndoRecord();
    try {
        const OdDbObjectPtr object = KrGetActiveBlockId(database).openObject(OdDb::kForRead);
        auto* block = dynamic_cast<OdDbBlockTableRecord*>(object.get());
        if (!block)
            return -5001;
        // The ids are collected before the first erase, so the loop does not walk the block while
        // its contents change.
        const OdArray<OdDbObjectId> entities = block->entityIds();
        for (const OdDbObjectId& id : entities) {
            const OdDbObjectPtr entity = id.openObject(OdDb::kForWrite);
            // The first entity that cannot be opened or erased ends the loop. Those before it stay
            // erased and belong to the undo step begun above.
            if (entity.isNull() || entity->erase() != eOk)
                return -5001;
        }
    } catch (const OdError&) {
        return -5001;
    }
    return 5100;
}

int CKrAPIImpl::ClearUndo()
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return -5001;
    database->clearUndo();
    return 5100;
}

int CKrAPIImpl::GetUnavailableListA(hvt_resbufA**)
{
    ResetErrno();
    return -5001;
}

// Fails in every case. The caller's pointer is set to null only when a drawing is open and the
// pointer was given.
int CKrAPIImpl::GetUnavailableListW(hvt_resbufW** list)
{
    ResetErrno();
    if (GetDatabaseUnchecked() && list)
        *list = nullptr;
    return -5001;
}

// Installs the image on the current document. The untyped third argument is ignored, and the
// returned tracker is what DeleteUserImageTracker takes to remove the image again.
CKrUserImageTracker* CKrAPIImpl::CreateUserImageTracker(const double first[2], const double second[2], void*,
                                                        hvt_image_callback callback, void* data)
{
    ResetErrno();
    return KrAPIInstallUserImage(GetDocument(), first, second, callback, data);
}

int CKrAPIImpl::DeleteUserImageTracker(CKrUserImageTracker* tracker)
{
    ResetErrno();
    return KrAPIRemoveUserImage(tracker) ? 5100 : -5001;
}

int CKrAPIImpl::PushResourceModule(void* module)
{
    ResetErrno();
    CKrDocumentManager* documents = Documents();
    if (!documents)
        return -5001;
    documents->PushResourceModule(module);
    return 5100;
}

void CKrAPIImpl::PopResourceModule()
{
    ResetErrno();
    if (CKrDocumentManager* documents = Documents())
        documents->PopResourceModule();
}

int CKrAPIImpl::RegisterModelessDialog(std::uint64_t window, void*)
{
    ResetErrno();
    CKrModelessDialogHook* hook = GetKrModelessDialogHook();
    // Install reports success as 0, which is turned into the interface's own 5100.
    if (!hook || hook->Install(window) != 0)
        return -5001;
    return 5100;
}

int CKrAPIImpl::UnregisterModelessDialog(std::uint64_t window)
{
    ResetErrno();
    CKrModelessDialogHook* hook = GetKrModelessDialogHook();
    return hook ? hook->Remove(window) : -5001;
}

int CKrAPIImpl::AddSupportPathA(const char* folder)
{
    const std::wstring wide = KrAPIText(folder).toStdWString();
    return AddSupportPathW(folder ? wide.c_str() : nullptr);
}

// Adds a folder at the end of the profile's list, in its normalised form. The storage is looked up
// before the argument is checked, so without a current profile the call succeeds whatever it was
// given. A folder already listed is refused, also when it differs only in case, separators or a
// trailing separator.
int CKrAPIImpl::AddSupportPathW(const wchar_t* folder)
{
    ResetErrno();
    CKrSystemFiles* files = CurrentSystemFiles();
    if (!files)
        return 5100;
    if (!folder)
        return -5001;
    const QString wanted = NormalisedFolder(KrAPIText(folder));
    KrPathList paths = files->GetSupportPaths();
    for (const CKrString& path : paths) {
        if (NormalisedFolder(path).compare(wanted, Qt::CaseInsensitive) == 0)
            return -5001;
    }
    paths.push_back(CKrString(wanted));
    // The list edited above is a local one; the profile gets the new folder only through this
    // call.
    files->SetSupportPaths(paths);
    return 5100;
}

int CKrAPIImpl::RemoveSupportPathA(const char* folder)
{
    const std::wstring wide = KrAPIText(folder).toStdWString();
    return RemoveSupportPathW(folder ? wide.c_str() : nullptr);
}

// Removes the first folder that matches after normalising, by the same comparison as
// AddSupportPathW. A folder that is not listed gives -5001.
int CKrAPIImpl::RemoveSupportPathW(const wchar_t* folder)
{
    ResetErrno();
    CKrSystemFiles* files = CurrentSystemFiles();
    if (!files)
        return 5100;
    if (!folder)
        return -5001;
    const QString wanted = NormalisedFolder(KrAPIText(folder));
    KrPathList paths = files->GetSupportPaths();
    for (auto it = paths.begin(); it != paths.end(); ++it) {
        if (NormalisedFolder(*it).compare(wanted, Qt::CaseInsensitive) == 0) {
            // Erasing invalidates the iterator, so the loop must be left at once, which the return
            // below does.
            paths.erase(it);
            files->SetSupportPaths(paths);
            return 5100;
        }
    }
    return -5001;
}

// Operations this host does not offer. They take their arguments as callers
// pass them and check what a caller could get wrong, then refuse.
int CKrAPIImpl::Reserved343(const char* first, const char* second)
{
    const std::wstring wideFirst = KrAPIText(first).toStdWString();
    const std::wstring wideSecond = KrAPIText(second).toStdWString();
    return Reserved344(first ? wideFirst.c_str() : nullptr, second ? wideSecond.c_str() : nullptr);
}

int CKrAPIImpl::Reserved344(const wchar_t*, const wchar_t*)
{
    ResetErrno();
    return -5001;
}

int CKrAPIImpl::Reserved346(short documentId)
{
    ResetErrno();
    CKrDocumentManager* documents = Documents();
    if (documents)
        documents->GetDocumentById(documentId);
    return -5001;
}

int CKrAPIImpl::Reserved392(const hvt_name entity)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return -5001;
    OdDbObjectId id;
    // A missing or unknown entity name shows only in errno, as 2; the result is the same refusal
    // for a good name.
    if (!entity || CKrAPI::GetObjectId(id, entity, database) != 5100 || id.isNull())
        SetErrno(2);
    return -5001;
}

int CKrAPIImpl::Reserved399(short documentId)
{
    return Reserved346(documentId);
}
