// The C interface's operations on screen, graphic reads, temporary vectors, viewports, extents.
#include "KrAPIRecords.h"
#include "KrDatabase.h"
#include "KrDeviceViews.h"
#include "KrDisplayDevice.h"
#include "KrDocumentManager.h"
#include "KrGsModel.h"
#include "KrGsModelSource.h"
#include "KrHostAppServices.h"
#include "KrHvtWrapper.h"
#include "KrInputPointManager.h"
#include "KrMainFrame.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUnitsFormatter.h"
#include "KrSelectionSet.h"
#include "KrSelectionUserIO.h"
#include "KrUserIO.h"
#include "KrBagFilerImpl.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdGiExtents.h"
#include "OdGsModel.h"
#include "OdGsView.h"
#include "OdSmartPtr.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace krApiScreenOps {

CKrMainFrame* mainFrame()
{
    CKrSystemServices* services = GetKrSystemServices();
    // Null means that there is no window to act on. Most operations below then do nothing and
    // still answer 5100, while ShowGraphicsScreen answers -5001.
    return services ? services->GetMainFrame() : nullptr;
}

CKrStatusBar* statusBar()
{
    CKrMainFrame* frame = mainFrame();
    return frame ? frame->GetStatusBar() : nullptr;
}

CKrHostAppServices* hostServices()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

void setModeMacro(const QString& text)
{
    // The variable changes only if there are host services; otherwise the call has no effect and
    // reports nothing.
    if (CKrHostAppServices* host = hostServices())
        host->SetVariable(OdString("MODEMACRO"), OdResBuf::newRb(5005, OdString(text)));
}

// A point of the caller in UCS as a world point: 5100, or -5001.
int worldPoint(OdDbDatabase* database, const double point[3], OdGePoint3d& world)
{
    if (!point)
        return -5001;
    // A coordinate that is infinite or not a number is refused before the conversion, and world
    // keeps its old value then.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(point[i]))
            return -5001;
    // The formatter lives on the stack for this one conversion. It has to be given the drawing
    // first, since the user coordinate system belongs to it.
    OdStaticRxObject<CKrUnitsFormatter> units;
    units.SetKrDatabase(dynamic_cast<CKrDatabase*>(database));
    world = units.PointFromUCS(CKrAPI::GetPoint3D(point));
    return 5100;
}

// Returns the text by value: callers keep it in a local variable so that its c_str() stays valid
// throughout the wide call.
std::wstring screenWide(const char* text) { return KrAPIText(text).toStdWString(); }

} // namespace krApiScreenOps

using namespace krApiScreenOps;

CKrInputPointManager* CKrAPIImpl::GetInputPoints()
{
    // The manager belongs to the document, so it is null without one and callers have to test it.
    CKrDocument* document = GetDocument();
    return document ? document->GetInputPointManager() : nullptr;
}

int CKrAPIImpl::ShowGraphicsScreen()
{
    ResetErrno();
    CKrMainFrame* frame = mainFrame();
    if (!frame)
        return -5001;
    // Acts while the command line has the focus, the opposite of the test in ShowTextScreen.
    if (frame->IsCommandLineFocused())
        frame->ShowSecondCommandWindow(false);
    return 5100;
}

int CKrAPIImpl::ShowTextScreen()
{
    ResetErrno();
    CKrMainFrame* frame = mainFrame();
    if (frame && !frame->IsCommandLineFocused())
        frame->ShowSecondCommandWindow(true);
    return 5100;
}

int CKrAPIImpl::ShowTextScreen2() { return ShowTextScreen(); }

int CKrAPIImpl::ClearTextScreen()
{
    ResetErrno();
    if (CKrMainFrame* frame = mainFrame())
        frame->ClearCommandHistory();
    return 5100;
}

int CKrAPIImpl::StartProgressMeterW(const wchar_t* label)
{
    ResetErrno();
    // Starting, moving and ending the meter all answer 5100 without a status bar too, so a command
    // does not fail for lack of a place to show progress.
    if (CKrStatusBar* bar = statusBar())
        bar->BeginProgress(CKrString(KrAPIText(label)));
    return 5100;
}

int CKrAPIImpl::StartProgressMeterA(const char* label)
{
    const std::wstring text = screenWide(label);
    return StartProgressMeterW(text.c_str());
}

int CKrAPIImpl::RestoreStatusBar()
{
    ResetErrno();
    if (CKrStatusBar* bar = statusBar())
        bar->EndProgress();
    return 5100;
}

int CKrAPIImpl::SetProgressMeterPosition(int position)
{
    ResetErrno();
    if (CKrStatusBar* bar = statusBar())
        bar->SetProgress(double(position));
    return 5100;
}

// Drops the temporary vectors, then either refreshes the device or, for a valid entity with a mode
// other than 0, first sets that entity's display flags in the graphics models.
int CKrAPIImpl::Redraw(const hvt_name entity, int mode)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return -5001;
    int devOptions = 0;
    if (CKrHostAppServices* host = hostServices()) {
        // A variable that is missing or whose read throws counts as 0, so a redraw does not depend
        // on DEVOPTIONS being there.
        try {
            const OdResBufPtr value = host->GetVariable(OdString("DEVOPTIONS"));
            devOptions = value.isNull() ? 0 : int(value->getInt32());
        } catch (...) {
            devOptions = 0;
        }
    }
    CKrInputPointManager* points = GetInputPoints();
    // The vectors added by GrDraw and GrVecsW go first, even when the update below is held back.
    if (points)
        points->ClearGrVecsVector();
    // Active trackers or bit 1 of DEVOPTIONS hold back the device update only: 3 has the bit set,
    // 2 does not. The display flags below are set in both cases.
    const bool allowed = !(points && points->IsUpdateTrackersActive()) && (devOptions & 1) == 0;
    CKrDocument* document = GetDocument();
    CKrDisplayDeviceBase* device = document ? document->GetDevice() : nullptr;
    OdDbObjectId id;
    // The null test comes first so that GetObjectId sees a real name. A name that does not resolve
    // is treated like a plain redraw and answers 5100, not an error.
    if (!entity || GetObjectId(id, entity, database) != 5100 || id.isNull() || mode == 0) {
        if (allowed && device)
            device->Update();
        return 5100;
    }
    OdDbObjectPtr object;
    if (id.openObject(object, OdDb::kForRead) != eOk)
        return 5100;
    // The graphics model's display codes of the entity: mode 1 shows it
    // again, 2 hides it, 3 highlights it, 4 takes the highlight off.
    static const OdUInt32 codes[5][2] = {{0, 0}, {0, 1}, {1, 0}, {2, 0}, {0, 2}};
    // The range test keeps the index inside the table: mode 3 picks the pair 2, 0 and mode 4 the
    // pair 0, 2, while a mode such as 7 falls back to 0, 0.
    const OdUInt32* pair = mode >= 1 && mode <= 4 ? codes[mode] : codes[0];
    if (const auto* source = dynamic_cast<const CKrGsModelSource*>(database))
        if (CKrGsModel* model = source->GetGsModel())
            model->UpdateObjectFlags({id}, pair[0], pair[1]);
    // The views draw through their own graphics models (the one that cached
    // the entity, and those the views were given): each gets the codes too,
    // so the entity is hidden or highlighted on screen until a later redraw
    // clears them.
    std::vector<OdGsModel*> models;
    // The name entity is declared again here and hides the parameter: inside this test it is the
    // opened object, not the caller's name. An entity that no model has cached adds nothing to the
    // list.
    if (const auto* entity = dynamic_cast<const OdDbEntity*>(object.get()))
        if (OdGsModel* owner = OdGsModel::ownerOf(entity->gsNode()))
            models.push_back(owner);
    // Several views may share one model, so a model joins the list once and gets the codes once.
    if (const auto* views = dynamic_cast<const CKrDeviceViews*>(device))
        for (int v = 0; v < views->numViews(); ++v)
            if (OdGsView* view = views->viewAt(v))
                for (int d = 0; d < view->numDrawables(); ++d)
                    if (OdGsModel* model = view->modelAt(d))
                        if (std::find(models.begin(), models.end(), model) == models.end())
                            models.push_back(model);
    for (OdGsModel* model : models)
        model->setDrawableFlags(static_cast<OdDbStub*>(id), pair[0], pair[1]);
    // The update comes after the flags have reached the models; done earlier, it would still draw
    // the old state.
    if (allowed && device)
        device->Update();
    return 5100;
}

int CKrAPIImpl::RegenAll()
{
    ResetErrno();
    if (!GetDatabase())
        return -5001;
    CKrDocument* document = GetDocument();
    // Without a device there is nothing to regenerate and the answer is still 5100; a missing
    // drawing is the one failure here.
    if (CKrDisplayDeviceBase* device = document ? document->GetDevice() : nullptr)
        device->Regenerate(OdDbObjectId());
    return 5100;
}

int CKrAPIImpl::GrReadW(int trackFlags, int* kind, hvt_resbufW* result, int cursor)
{
    ResetErrno();
    // The user interface is asked for only when there is a drawing, so a missing drawing and a
    // missing interface both end in -5001.
    CKrUserIO* io = GetDatabase() ? GetUserIO() : nullptr;
    if (!io)
        return -5001;
    // Just the low byte of the cursor number is passed on: 0x102 arrives as 2.
    return io->GrRead(trackFlags, kind, result, cursor & 0xFF);
}

int CKrAPIImpl::GrReadA(int trackFlags, int* kind, hvt_resbufA* result, int cursor)
{
    // The input is read into a wide record made here, and the converted value is then moved into
    // the caller's own record. The status returned is that of GrReadW, even when the conversion
    // gave no record.
    hvt_resbufW* answer = NewResBufW(0);
    if (!answer)
        return -5001;
    const int status = GrReadW(trackFlags, kind, answer, cursor);
    // A null result is allowed: the input has been read, and its value is dropped with the wide
    // record.
    if (result) {
        if (hvt_resbufA* narrow = ConvertToA(answer, 0)) {
            // The caller's record keeps its own link.
            hvt_resbufA* next = nullptr;
            std::memcpy(&next, &result->rbnext, sizeof next);
            hvt_chain* chain = nullptr;
            std::memcpy(&chain, &result->rbchain, sizeof chain);
            std::memcpy(&result->restype, &narrow->restype, sizeof narrow->restype);
            std::memcpy(&result->resval, &narrow->resval, sizeof narrow->resval);
            // The value (a string) now belongs to the caller's record.
            std::memset(&narrow->resval, 0, sizeof narrow->resval);
            // The emptied record is given type 5000, one of the kinds HvtToOdResBuf treats as
            // having no value. Releasing it must not touch the text, which the caller's record now
            // holds.
            const std::int16_t none = 5000;
            std::memcpy(&narrow->restype, &none, sizeof none);
            KrAPIReleaseA(narrow);
            std::memcpy(&result->rbnext, &next, sizeof next);
            std::memcpy(&result->rbchain, &chain, sizeof chain);
        }
    }
    ReleaseResBufChainW(answer);
    return status;
}

int CKrAPIImpl::GrDraw(const double from[3], const double to[3], int color, int highlight)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return -5001;
    OdGePoint3d a, b;
    worldPoint(database, from, a);
    worldPoint(database, to, b);
    // The vector goes to the input point manager and stays there until a Redraw clears it. Without
    // a manager nothing is drawn and the answer is still 5100.
    if (CKrInputPointManager* points = GetInputPoints())
        points->AddGrVecsVector(GetActiveView(), color, a, b, highlight);
    return 5100;
}

// Reads the list as colours and pairs of points. Colour 1 followed by points A, B, C, D draws A to
// B and C to D, not a line from B to C. A point left without a partner at the end draws nothing.
int CKrAPIImpl::GrVecsW(const hvt_resbufW* vectors, const double matrix[4][4])
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return -5001;
    // A null matrix leaves the points where they are.
    const OdGeMatrix3d transform = matrix ? GetMatrix3D(matrix) : OdGeMatrix3d();
    CKrInputPointManager* points = GetInputPoints();
    OdGsView* view = GetActiveView();
    int color = 7;
    bool havePoint = false;
    OdGePoint3d first;
    for (const hvt_resbufW* entry = vectors; entry; entry = entry->rbnext) {
        if (entry->restype == 5003) {
            // The colour holds until the next 5003 record and is read when a pair is completed, so
            // a colour standing between two points already counts for that pair.
            color = entry->resval.rint;
            continue;
        }
        // An entry of another type stops the call, but the vectors added before it stay.
        if (entry->restype != 5002 && entry->restype != 5009)
            return -5001;
        double moved[3];
        // The order matters: the caller's matrix works on coordinates in the user system, and the
        // result is turned into world coordinates afterwards.
        GetPointHvt(moved, transform * GetPoint3D(entry->resval.rpoint));
        OdGePoint3d world;
        worldPoint(database, moved, world);
        if (!havePoint) {
            first = world;
            havePoint = true;
            continue;
        }
        havePoint = false;
        if (points)
            points->AddGrVecsVector(view, color, first, world, 0);
    }
    return 5100;
}

// A null list is valid and draws nothing, so a null result of the conversion is an error only when
// there was a list to convert.
int CKrAPIImpl::GrVecsA(const hvt_resbufA* vectors, const double matrix[4][4])
{
    hvt_resbufW* wide = vectors ? ConvertChainToW(vectors, 0) : nullptr;
    if (vectors && !wide)
        return -5001;
    const int status = GrVecsW(wide, matrix);
    KrAPIReleaseW(wide);
    return status;
}

int CKrAPIImpl::GrTextW(const wchar_t* text, int* box, int)
{
    ResetErrno();
    const QString value = KrAPIText(text);
    // No box clears both the status text and the macro, and answers 5019 although it has done its
    // work. Callers cannot read that answer as a plain failure.
    if (!box) {
        if (CKrStatusBar* bar = statusBar())
            bar->SetText(CKrString(), true);
        setModeMacro(QString());
        return 5019;
    }
    // Box -1 sets the macro and box -2 the status bar text. Other numbers change nothing and
    // answer 5019.
    if (*box == -1) {
        setModeMacro(value);
        return 5100;
    }
    if (*box == -2) {
        if (CKrStatusBar* bar = statusBar())
            bar->SetText(CKrString(value), true);
        return 5100;
    }
    return 5019;
}

int CKrAPIImpl::GrTextA(const char* text, int* box, int reserved)
{
    const std::wstring value = screenWide(text);
    return GrTextW(value.c_str(), box, reserved);
}

int CKrAPIImpl::GetPrimaryInputPoint(double point[3])
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    CKrInputPointManager* points = GetInputPoints();
    if (!database || !points || !point)
        return -5001;
    OdStaticRxObject<CKrUnitsFormatter> units;
    units.SetKrDatabase(dynamic_cast<CKrDatabase*>(database));
    // The manager keeps the point in world coordinates and the caller expects the user system: the
    // reverse of worldPoint.
    GetPointHvt(point, units.PointToUCS(points->GetPrimaryPoint()));
    return 5100;
}

hvt_resbufW* CKrAPIImpl::TrackedInputW(const wchar_t* prompt, int flags)
{
    ResetErrno();
    CKrUserIO* io = GetDatabase() ? GetUserIO() : nullptr;
    // Null stands for a missing drawing or user interface as well as for an input that gave no
    // list.
    return io ? io->GetTrackedInput(CKrString(KrAPIText(prompt)), flags) : nullptr;
}

hvt_resbufA* CKrAPIImpl::TrackedInputA(const char* prompt, int flags)
{
    const std::wstring text = screenWide(prompt);
    hvt_resbufW* list = TrackedInputW(text.c_str(), flags);
    if (!list)
        return nullptr;
    // The wide list is released after the conversion whether or not that worked, so the caller has
    // one list to release, or null.
    hvt_resbufA* narrow = ConvertChainToA(list, 0);
    ReleaseResBufChainW(list);
    return narrow;
}

int CKrAPIImpl::LookupDocumentA(const char* text, short id, void* first, void* second)
{
    const std::wstring wide = screenWide(text);
    return LookupDocumentW(wide.c_str(), id, first, second);
}

// The document of the number is looked up, but the operation hands nothing
// out: it always answers -5001.
int CKrAPIImpl::LookupDocumentW(const wchar_t*, short id, void*, void*)
{
    ResetErrno();
    if (CKrSystemServices* services = GetKrSystemServices()) {
        try {
            (void)services->GetDocumentManager().GetDocumentById(OdInt16(id));
        } catch (const OdError&) {
            // Services without documents: no document to find.
        }
    }
    return -5001;
}

namespace krApiScreenOps {

OdGePoint3d headerPoint(OdDbDatabase* database, const char* name)
{
    const OdResBufPtr value = database->findHeaderVar(OdString(name));
    // A variable the drawing does not have gives the origin, and the caller cannot tell it from a
    // stored origin.
    return value.isNull() ? OdGePoint3d() : value->getPoint3d();
}

int headerInt(OdDbDatabase* database, const char* name, int fallback)
{
    const OdResBufPtr value = database->findHeaderVar(OdString(name));
    return value.isNull() ? fallback : int(value->getInt32());
}

void writeBox(const OdGeExtents3d& box, double minimum[3], double maximum[3])
{
    CKrAPI::GetPointHvt(minimum, box.minPoint());
    CKrAPI::GetPointHvt(maximum, box.maxPoint());
}

// Appends a viewport's triple: its number and its two corners.
bool appendViewport(hvt_resbufW** list, int number, double x0, double y0, double x1, double y1)
{
    hvt_valueW value{};
    value.rint = std::int16_t(number);
    if (KrAPIAppendW(list, 5003, 5003, value) != 0)
        return false;
    // The corners are set in x and y alone; the braces have zeroed the rest, so z is 0.
    hvt_valueW lower{};
    lower.rpoint[0] = x0;
    lower.rpoint[1] = y0;
    hvt_valueW upper{};
    upper.rpoint[0] = x1;
    upper.rpoint[1] = y1;
    // The second corner is not tried after the first has failed. A failure can leave part of a
    // triple in the list, which the caller then releases whole.
    return KrAPIAppendW(list, 5002, 5002, lower) == 0 && KrAPIAppendW(list, 5002, 5002, upper) == 0;
}

} // namespace krApiScreenOps

int CKrAPIImpl::GetExtents(const hvt_name name, double minimum[3], double maximum[3])
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database || !minimum || !maximum)
        return -5001;
    if (!name) {
        // Without a name the answer is the extents stored in the drawing's header, not freshly
        // measured ones. Model space and layouts keep them in different variables.
        const bool model = database->getActiveLayoutBTRId() == database->getModelSpaceId();
        CKrAPI::GetPointHvt(minimum, headerPoint(database, model ? "EXTMIN" : "PEXTMIN"));
        CKrAPI::GetPointHvt(maximum, headerPoint(database, model ? "EXTMAX" : "PEXTMAX"));
        return 5100;
    }
    // A set name resolves through the registry only; anything else is
    // tried as an entity name.
    std::vector<OdDbObjectId> ids;
    OdAdsName setName;
    setName.id[0] = name[0];
    setName.id[1] = name[1];
    CHvtSelectionSets* sets = GetSelectionSets();
    // The name is looked up among the selection sets first, and the entity branch runs when no set
    // has it.
    if (CKrSelectionSet* set = sets ? sets->Find(setName) : nullptr) {
        for (int i = 0; i < set->GetCount(); ++i)
            ids.push_back(set->GetAt(i));
    } else {
        OdDbObjectId id;
        const int status = GetObjectId(id, name, database);
        if (status != 5100)
            return status;
        if (id.isNull())
            return -5001;
        ids.push_back(id);
    }
    OdGeExtents3d box;
    bool found = false;
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPtr object;
        // Members that cannot be opened, are no entities or have no valid extents are passed over:
        // a set of three with one such member gives the box of the other two.
        if (id.isNull() || id.openObject(object, OdDb::kForRead) != eOk)
            continue;
        const auto* entity = OdDbEntity::cast(object.get());
        OdGeExtents3d extents;
        if (!entity || entity->getGeomExtents(extents) != eOk || !extents.isValidExtents())
            continue;
        // The first box is assigned and not added, so the start value of box does not take part in
        // the result.
        if (!found)
            box = extents;
        else
            box.addExt(extents);
        found = true;
    }
    // An empty set, or one without a measurable member, is a failure and leaves both corners
    // unwritten.
    if (!found)
        return -5001;
    writeBox(box, minimum, maximum);
    return 5100;
}

int CKrAPIImpl::TextBoxW(const hvt_resbufW* entity, double lowerLeft[3], double upperRight[3])
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database || !lowerLeft || !upperRight)
        return -5001;
    // The text is a working object that is measured and dropped; it is not added to the drawing.
    // The drawing's defaults go in first and the caller's list is laid over them, so the list wins
    // where both give a value.
    OdSmartPtr<OdDbText> text = OdRxObjectImpl<OdDbText>::createObject();
    text->setDatabaseDefaults(database);
    const OdResBufPtr size = database->findHeaderVar(OdString("TEXTSIZE"));
    if (!size.isNull())
        text->setHeight(size->getDouble());
    OdDbObjectPtr style;
    if (database->getTEXTSTYLE().openObject(style, OdDb::kForRead) == eOk)
        if (const auto* record = dynamic_cast<const OdDbSymbolTableRecord*>(style.get()))
            text->setTextStyleName(record->getName());
    // The caller's list without name, owner and handle, a TEXT unless it
    // names its type.
    hvt_resbufW* copy = nullptr;
    // The list is copied because records are taken out of it below and the caller's must stay as
    // it was. No list at all is allowed and leaves the defaults.
    if (entity && CopyResBufChainW(entity, &copy) != 5100)
        return -5001;
    // One call removes one record, hence the inner loop for repeated codes. The copy turns null if
    // its last record goes, which the loop tests before calling again.
    for (const int code : {-1, 330, 5})
        while (copy && RemoveResBufByCode(&copy, code) == 5100) {
        }
    bool hasType = false;
    for (const hvt_resbufW* r = copy; r; r = r->rbnext)
        hasType = hasType || r->restype == 0;
    if (!hasType) {
        hvt_resbufW* type = nullptr;
        if (MakeStringResBuf(0, L"TEXT", &type) != 0 || !type) {
            ReleaseResBufChainW(copy);
            return -5001;
        }
        // The type record goes in front and takes the copy as its tail, so the single release
        // below frees both.
        type->rbnext = copy;
        copy = type;
    }
    int status = 5100;
    // The error is kept as a status instead of returning from the handler, so that the copy is
    // released on both paths.
    try {
        KrSetEntityData(text.get(), copy, true);
    } catch (const OdError&) {
        status = -5001;
    }
    ReleaseResBufChainW(copy);
    if (status != 5100)
        return status;
    // This must follow the caller's data, which may hold a place, an angle and an alignment. The
    // box is then measured for an unrotated text at the origin: a text placed at 100, 50 gives the
    // same box as one at 0, 0.
    text->setRotation(0.0);
    text->setPosition(OdGePoint3d());
    text->setAlignmentPoint(OdGePoint3d());
    text->setHorizontalMode(0);
    text->setVerticalMode(0);
    OdGeExtents3d box;
    if (text->getGeomExtents(box) != eOk || !box.isValidExtents())
        return -5001;
    writeBox(box, lowerLeft, upperRight);
    return 5100;
}

int CKrAPIImpl::TextBoxA(const hvt_resbufA* entity, double lowerLeft[3], double upperRight[3])
{
    hvt_resbufW* wideChain = entity ? ConvertChainToW(entity, 0) : nullptr;
    if (entity && !wideChain)
        return -5001;
    const int status = TextBoxW(wideChain, lowerLeft, upperRight);
    KrAPIReleaseW(wideChain);
    return status;
}

int CKrAPIImpl::DragSelectionSetW(const hvt_name set, const wchar_t* prompt, int cursor, hvt_drag_callback callback,
                                  double point[3])
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    CKrUserIO* io = database ? GetUserIO() : nullptr;
    CKrSelectionUserIO* selection = KrSelectionUserIO(io);
    CHvtSelectionSets* sets = GetSelectionSets();
    if (!selection || !sets || !set)
        return -5001;
    OdAdsName setName;
    setName.id[0] = set[0];
    setName.id[1] = set[1];
    // The name must belong to a registered set; an entity name is not accepted here, unlike in
    // GetExtents.
    CKrSelectionSet* members = sets->Find(setName);
    if (!members)
        return -5001;
    OdGePoint3d holder;
    const int result = selection->DragGen(io->FormatPrompt(CKrString(KrAPIText(prompt))), members, callback, cursor,
                                          holder, nullptr);
    // The point is written whatever the drag answered, so the result alone tells whether it
    // counts. It leaves in the user's coordinates, and a caller that does not need it may pass
    // null.
    if (point) {
        OdStaticRxObject<CKrUnitsFormatter> units;
        units.SetKrDatabase(dynamic_cast<CKrDatabase*>(database));
        GetPointHvt(point, units.PointToUCS(holder));
    }
    return result;
}

int CKrAPIImpl::DragSelectionSetA(const hvt_name set, const char* prompt, int cursor, hvt_drag_callback callback,
                                  double point[3])
{
    const std::wstring text = screenWide(prompt);
    return DragSelectionSetW(set, text.c_str(), cursor, callback, point);
}

int CKrAPIImpl::GetViewportListW(hvt_resbufW** viewports)
{
    ResetErrno();
    if (!viewports)
        return -5001;
    *viewports = nullptr;
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return -5001;
    // The active viewport records of model space: the current one is the
    // first in table order; numbers follow the id order.
    std::vector<OdDbObjectId> active;
    OdDbObjectId current;
    OdDbObjectPtr tableObject;
    if (database->getViewportTableId().openObject(tableObject, OdDb::kForRead) == eOk)
        if (const auto* table = dynamic_cast<const OdDbSymbolTable*>(tableObject.get()))
            for (const OdDbObjectId& id : table->recordIds()) {
                OdDbObjectPtr record;
                if (id.openObject(record, OdDb::kForRead) != eOk)
                    continue;
                const auto* viewport = dynamic_cast<const OdDbSymbolTableRecord*>(record.get());
                if (viewport && odSymbolNamesEqual(viewport->getName(), QStringLiteral("*ACTIVE"))) {
                    if (current.isNull())
                        current = id;
                    active.push_back(id);
                }
            }
    // Sorting comes after the current record was picked, because that choice depends on the
    // table's order and the numbers below on the id order.
    std::sort(active.begin(), active.end());
    hvt_resbufW* list = nullptr;
    bool ok = true;
    // Appends one viewport, from a table record or from a viewport entity. An id that does not
    // open or names something else is passed over without an error. After a failed append, ok
    // stops the later ones.
    const auto addRecord = [&](const OdDbObjectId& id, int number) {
        OdDbObjectPtr record;
        if (id.openObject(record, OdDb::kForRead) != eOk)
            return;
        if (const auto* table = dynamic_cast<const OdDbViewportTableRecord*>(record.get())) {
            ok = ok && appendViewport(&list, number, table->lowerLeftCorner().x, table->lowerLeftCorner().y,
                                      table->upperRightCorner().x, table->upperRightCorner().y);
        } else if (const auto* entity = dynamic_cast<const OdDbViewport*>(record.get())) {
            // An entity stores centre and size, so the corners lie half a size away: centre 5, 4
            // with width 6 and height 2 gives 2, 3 and 8, 5.
            const OdGePoint3d c = entity->centerPoint();
            const double w = entity->width() / 2, h = entity->height() / 2;
            // A negative number asks for the entity's own one, which is how layouts call this;
            // model space passes a number worked out from the order.
            ok = ok && appendViewport(&list, number < 0 ? entity->number() : number, c.x - w, c.y - h, c.x + w,
                                      c.y + h);
        }
    };
    const bool model = headerInt(database, "TILEMODE", 1) == 1;
    if (model) {
        const auto at = std::find(active.begin(), active.end(), current);
        // The current viewport is listed first but keeps the number of its place in id order plus
        // 2. With ids A, B, C and B current, the list reads B 3, A 2, C 4.
        if (at != active.end())
            addRecord(current, int(at - active.begin()) + 2);
        for (std::size_t i = 0; i < active.size(); ++i)
            if (active[i] != current)
                addRecord(active[i], int(i) + 2);
    } else {
        // Both holders are declared out here because layout is a bare pointer into the opened
        // layout object and is still used after the nested tests.
        OdDbObjectPtr blockObject, layoutObject;
        const OdDbLayout* layout = nullptr;
        if (database->getActiveLayoutBTRId().openObject(blockObject, OdDb::kForRead) == eOk)
            if (const auto* block = dynamic_cast<const OdDbBlockTableRecord*>(blockObject.get()))
                if (block->getLayoutId().openObject(layoutObject, OdDb::kForRead) == eOk)
                    layout = dynamic_cast<const OdDbLayout*>(layoutObject.get());
        if (layout) {
            const OdDbObjectId currentViewport = layout->activeViewportId();
            // The layout's current viewport leads the list, and the loop below leaves it out so
            // that it does not appear twice.
            addRecord(currentViewport, -1);
            for (const OdDbObjectId& id : layout->getViewportArray())
                if (id != currentViewport)
                    addRecord(id, -1);
        }
    }
    // A list with a viewport missing for lack of memory is not handed out: it is released and the
    // caller's pointer stays null.
    if (!ok) {
        KrAPIReleaseW(list);
        return -5001;
    }
    *viewports = list;
    return 5100;
}

int CKrAPIImpl::GetViewportListA(hvt_resbufA** viewports)
{
    if (!viewports)
        return -5001;
    *viewports = nullptr;
    hvt_resbufW* list = nullptr;
    const int status = GetViewportListW(&list);
    if (status != 5100)
        return status;
    // An empty list is a failure here, while the wide form answers 5100 with a null list.
    if (!list)
        return -5001;
    *viewports = ConvertChainToA(list, 0);
    KrAPIReleaseW(list);
    return *viewports ? 5100 : -5001;
}

// The drag mode of the document's input point manager, with at most two
// anchor points (UCS in the list, world in the manager); a third point is
// refused as much as an entry of another type, and nothing changes then.
int CKrAPIImpl::SetDragModeW(int mode, const hvt_resbufW* points)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return -5001;
    OdGePoint3d anchors[2];
    int count = 0;
    for (const hvt_resbufW* entry = points; entry; entry = entry->rbnext) {
        // The count is tested before the entry is stored, which keeps the index inside the two
        // anchors.
        if ((entry->restype != 5002 && entry->restype != 5009) || count == 2)
            return -5001;
        // A coordinate that is not finite refuses the whole call, and the manager has not been
        // touched yet.
        if (worldPoint(database, entry->resval.rpoint, anchors[count]) != 5100)
            return -5001;
        ++count;
    }
    CKrInputPointManager* manager = GetInputPoints();
    // An active view is required as well, even though it is not passed on.
    if (!manager || !GetActiveView())
        return -5001;
    // Anchors that were not given are passed as null, so the manager can tell a missing point from
    // one at the origin.
    return manager->SetDragMode(mode, count > 0 ? &anchors[0] : nullptr, count > 1 ? &anchors[1] : nullptr);
}

int CKrAPIImpl::SetDragModeA(int mode, const hvt_resbufA* points)
{
    hvt_resbufW* wide = points ? ConvertChainToW(points, 0) : nullptr;
    // No list means no anchors and is valid; a list that could not be converted is refused, so
    // that it does not pass for an empty one.
    if (points && !wide)
        return -5001;
    const int status = SetDragModeW(mode, wide);
    KrAPIReleaseW(wide);
    return status;
}

int CKrAPIImpl::ResetDragMode()
{
    ResetErrno();
    if (!GetDatabase())
        return -5001;
    CKrInputPointManager* manager = GetInputPoints();
    if (!manager || !GetActiveView())
        return -5001;
    // Mode -1 without anchors is what this operation stands for; it needs the same drawing,
    // manager and active view as SetDragModeW.
    return manager->SetDragMode(-1, nullptr, nullptr);
}
