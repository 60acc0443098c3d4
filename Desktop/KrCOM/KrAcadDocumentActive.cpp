// The document object's current objects, files, window and children.
#include "KrAcadApplication.h"
#include "KrAcadDocument.h"
#include "KrAcadPlot.h"
#include "KrAcadSelectionSets.h"
#include "KrAutomationWindows.h"
#include "KrComApiFrame.h"
#include "KrDatabase.h"
#include "KrDrawingQueries.h"
#include "KrFileData.h"
#include "KrSelectionSet.h"
#include "KrUserIO.h"
#include "KrUtils.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices2.h"
#include "OdDbSymbolTables.h"
#include "OdOxAutomation.h"
#include "OdSysVarDict.h"
#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace acad_document_active {

// The kit's automation object of the id queried for the interface; S_OK
// with null when the kit has no object for it and nullAllowed.
template <class Itf>
HRESULT kitObject(const OdDbObjectId& id, Itf** out, bool nullAllowed = false)
{
    *out = nullptr;
    // The kit gets the program's application object along with the id. It stays null when there is
    // none, and the result of this query is not checked, so a failed query also passes null on.
    CComPtr<IDispatch> application;
    if (CKrAcadApplication* shared = GetAcadApplicationObject())
        shared->GetUnknown()->QueryInterface(IDispatch::iid(), reinterpret_cast<void**>(&application));
    CComPtr<IUnknown> object;
    // Attach takes over the reference the kit returns without adding another, so the smart
    // pointer's single release balances it. A null id never reaches the kit.
    object.Attach(id.isNull() ? nullptr : OdOxGetIUnknownOfObject(id, application));
    // A null id and an object the kit returns nothing for both end here, with *out already null;
    // nullAllowed decides whether that counts as success.
    if (!object)
        return nullAllowed ? S_OK : E_FAIL;
    // The query adds the reference the client will release, so the object outlives the local
    // pointer. An object that lacks the interface gives the query's error even with nullAllowed,
    // which covers a missing object alone; get_ActiveViewport and get_ActivePViewport turn that
    // error into a null result themselves.
    return object->QueryInterface(Itf::iid(), reinterpret_cast<void**>(out));
}

// The id of a kit object a client passes (its ObjectID).
template <class Itf>
HRESULT kitObjectId(Itf* object, OdDbObjectId& id)
{
    // Clients may pass Nothing, which arrives as null. The put_ members return this error
    // unchanged, before anything in the drawing is touched.
    if (!object)
        return E_INVALIDARG;
    LONG_PTR key = 0;
    const HRESULT hr = object->get_ObjectID(&key);
    if (FAILED(hr))
        return hr;
    // A key that leads to no id is refused here, so the setters that take the id never receive a
    // null one.
    id = OdOxObjectIdFromKey(key);
    return id.isNull() ? E_INVALIDARG : S_OK;
}

// The OSMODE bit that switches the running snaps off while the chosen ones stay stored. Reading
// and writing the snap mode both take it from here, so they test and set the same bit.
int snapsOffBit()
{
    return CKrUtils::ConvertToOSMODE(15);
}

// The running-snap modes (OSMODE) of the drawing's host; false without one.
bool readSnapModes(OdDbDatabase* database, int& mode)
{
    // The snap modes belong to the host services, not to the database. The cast gives null for
    // services of another class, and the callers answer E_FAIL then.
    const auto* host = dynamic_cast<const OdDbHostAppServices2*>(database->appServices());
    if (!host)
        return false;
    // Going through quint16 keeps the sign out of the int: a stored 16-bit value of -16384 reads
    // as 49152. Widened directly it would stay negative, with all its upper bits set, and would
    // look as if snaps were chosen when the mode is tested against the rest of the bits.
    mode = int(quint16(host->getOSMODE()));
    return true;
}

// A variable the database does not return reads as 0. So get_ActiveSpace reports 0 without a
// TILEMODE value, and get_Saved reports true without a DBMOD value.
int intVariable(OdDbDatabase* database, const char* name)
{
    const OdResBufPtr value = database->getSysVar(OdString(name));
    return value ? int(value->getInt64()) : 0;
}

// The id of a viewport a client passes, through the kit's base-object
// interface (E_POINTER for an object without it).
HRESULT viewportId(IUnknown* object, OdDbObjectId& id)
{
    // Both viewport setters come through here with different interfaces, so the parameter is a
    // plain IUnknown and the id is fetched through the base interface. Whether the id is a sheet
    // viewport or a table record is left to the caller to find out.
    if (!object)
        return E_INVALIDARG;
    CComPtr<IAcadBaseObject> base;
    if (FAILED(object->QueryInterface(IAcadBaseObject::iid(), reinterpret_cast<void**>(&base))) || !base)
        return E_POINTER;
    LONG_PTR key = 0;
    const HRESULT hr = base->GetObjectId(&key);
    if (FAILED(hr))
        return hr;
    id = OdOxObjectIdFromKey(key);
    return id.isNull() ? E_INVALIDARG : S_OK;
}

// Opens an object as the class T. A null id, a failed open and an object of another class all give
// a null pointer, so one test covers them. Callers also use it to ask what kind an id is:
// put_ActiveViewport tells a table record from a sheet viewport this way.
template <class T>
OdSmartPtr<T> openAs(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead)
{
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object, mode) != eOk)
        return OdSmartPtr<T>();
    return OdSmartPtr<T>(T::cast(object.get()));
}

// The name shared by all records of the configuration now shown in the model layout. Several
// records can carry it at once, so a lookup by this name has to collect them all, as
// configurationRecords does.
const OdString kActiveConfiguration("*Active");

// Writes CVPORT, the number of the viewport worked in. On a sheet 1 is the paper itself and higher
// numbers are the viewports on it; in the model layout activateConfigurationRecord writes 2.
void setViewportNumber(OdDbDatabase* database, OdInt16 number)
{
    odSysVarDictionary()->setValue(database, OdString("CVPORT"), OdResBuf::newRb(kRtShort, number).get());
}

// Makes a viewport of the current sheet the one worked in: the sheet's own
// (number 1) works on paper, any other in model space through it.
HRESULT activateSheetViewport(OdDbDatabase* database, const OdDbObjectId& id)
{
    // The layout is opened for write because its active viewport is set below; the viewport is
    // only read for its number. An id that is not a sheet viewport gives null, so a wrong kind of
    // object is refused before any change.
    const OdSmartPtr<OdDbLayout> layout = openAs<OdDbLayout>(database->currentLayoutId(), OdDb::kForWrite);
    const OdSmartPtr<OdDbViewport> viewport = openAs<OdDbViewport>(id);
    if (!layout || !viewport)
        return E_INVALIDARG;
    const OdArray<OdDbObjectId> own = layout->getViewportArray();
    // A viewport of another sheet can be opened just as well, so the id has to be found in this
    // sheet's own array. With a number below 1 there is nothing valid to write to CVPORT.
    if (std::find(own.begin(), own.end(), id) == own.end() || viewport->number() < 1)
        return E_INVALIDARG; // not a viewport shown on the current sheet
    // Both steps are needed: the layout keeps the viewport's id, where sheetModelViewport looks
    // first, and CVPORT takes its number, which switches the space worked in.
    layout->setActiveViewportId(id);
    setViewportNumber(database, viewport->number());
    return S_OK;
}

// The viewport of the current sheet to work in model space through: its
// last current one, else the first one that is on; null for none.
OdDbObjectId sheetModelViewport(OdDbDatabase* database)
{
    // With no layout to open the answer is a null id, which put_MSpace reports as E_FAIL.
    const OdSmartPtr<OdDbLayout> sheet = openAs<OdDbLayout>(database->currentLayoutId());
    if (!sheet)
        return OdDbObjectId();
    // Number 1 is the sheet itself, so a viewport needs a higher one to lead into model space; it
    // must also be on and have a status that is not negative. A null id opens as nothing and is
    // not usable, so the layout's active id needs no test of its own.
    const auto usable = [](const OdDbObjectId& id) {
        const OdSmartPtr<OdDbViewport> viewport = openAs<OdDbViewport>(id);
        return viewport && viewport->number() > 1 && viewport->isOn() && viewport->status() >= 0;
    };
    if (usable(sheet->activeViewportId()))
        return sheet->activeViewportId();
    // The first match in the sheet's order wins. With viewports numbered 1, 2 (off) and 3 (on), 1
    // fails on its number and 2 on being off, so 3 is returned.
    for (const OdDbObjectId& id : sheet->getViewportArray())
        if (usable(id))
            return id;
    return OdDbObjectId();
}

// The records of the viewport table named so (letter case ignored), in
// table order.
std::vector<OdDbObjectId> configurationRecords(const OdDbSymbolTable& table, const OdString& name)
{
    // Ids are collected before the caller changes anything, so put_ActiveViewport can erase and
    // add records without disturbing a walk through the table.
    std::vector<OdDbObjectId> ids;
    for (const OdDbObjectId& id : table.recordIds()) {
        // An entry that does not open as a viewport record is left out, so the result can be
        // shorter than the table, or empty.
        const OdSmartPtr<OdDbViewportTableRecord> record = openAs<OdDbViewportTableRecord>(id);
        if (record && odSymbolNamesEqual(record->getName(), name))
            ids.push_back(id);
    }
    return ids;
}

// Makes an "*Active" record the active viewport of the model layout.
void activateConfigurationRecord(OdDbDatabase* database, OdDbSymbolTable& table, const OdDbObjectId& id)
{
    // Records that share a name are told apart by their order alone, and the first is the active
    // one. The table must be open for write.
    table.moveToFrontOfName(id);
    // On a sheet CVPORT counts the sheet's viewports, so writing 2 there would switch to one of
    // them. The new order of the table is all that changes in that case.
    if (KrIsModelLayoutActive(database))
        setViewportNumber(database, 2);
}
} // namespace acad_document_active

using namespace acad_document_active;

// Every member needs the document; the body runs with its database.
#define KR_DOCUMENT_CALL(method, ...)                                                                                   \
    KR_COM_API_CALL(method, [&]() -> HRESULT {                                                                         \
        OdDbDatabase* database = GetDatabase();                                                                        \
        if (!m_document || !database)                                                                                  \
            return E_FAIL;                                                                                             \
        return [&]() -> HRESULT __VA_ARGS__();                                                                         \
    })

// Makes the get and put pair for a property whose current value the database keeps as an id. The
// getter gives E_FAIL when that id is null or the kit has no object for it, as it does not ask for
// nullAllowed. The setter resolves the id first and leaves the database alone when that fails.
#define KR_DOCUMENT_CURRENT_OBJECT(Prop, Itf, getter, setter)                                                          \
    HRESULT CKrAcadDocument::get_##Prop(Itf** out)                                                                     \
    {                                                                                                                  \
        return KR_DOCUMENT_CALL("get_" #Prop, {                                                                        \
            if (!out)                                                                                                  \
                return E_INVALIDARG;                                                                                   \
            return kitObject(database->getter(), out);                                                                 \
        });                                                                                                            \
    }                                                                                                                  \
    HRESULT CKrAcadDocument::put_##Prop(Itf* object)                                                                   \
    {                                                                                                                  \
        return KR_DOCUMENT_CALL("put_" #Prop, {                                                                        \
            OdDbObjectId id;                                                                                           \
            const HRESULT hr = kitObjectId(object, id);                                                                \
            if (FAILED(hr))                                                                                            \
                return hr;                                                                                             \
            database->setter(id);                                                                                      \
            return S_OK;                                                                                               \
        });                                                                                                            \
    }

// These three follow the plain pattern. The text style is written out below because its getter may
// have to choose a style first.
KR_DOCUMENT_CURRENT_OBJECT(ActiveLayer, IAcadLayer, getCLAYER, setCLAYER)
KR_DOCUMENT_CURRENT_OBJECT(ActiveLinetype, IAcadLineType, getCELTYPE, setCELTYPE)
KR_DOCUMENT_CURRENT_OBJECT(ActiveDimStyle, IAcadDimStyle, getDIMSTYLE, setDIMSTYLE)

HRESULT CKrAcadDocument::get_ActiveTextStyle(IAcadTextStyle** style)
{
    // Reading this property can change the drawing: a null TEXTSTYLE is set to the standard style
    // before the object is handed out. If the table has no such style the id stays null and the
    // client gets E_FAIL.
    return KR_DOCUMENT_CALL("get_ActiveTextStyle", {
        if (!style)
            return E_INVALIDARG;
        if (database->getTEXTSTYLE().isNull()) {
            // A drawing without a current style gets its standard one.
            const OdDbObjectPtr object = database->getTextStyleTableId().openObject();
            const OdDbSymbolTable* table = OdDbSymbolTable::cast(object.get());
            // The table can be null when it did not open or is of another class; the id is null
            // then and the current style is left as it was.
            const OdDbObjectId standard = table ? table->getAt(OdString("Standard")) : OdDbObjectId();
            if (!standard.isNull())
                database->setTEXTSTYLE(standard);
        }
        return kitObject(database->getTEXTSTYLE(), style);
    });
}

HRESULT CKrAcadDocument::put_ActiveTextStyle(IAcadTextStyle* style)
{
    return KR_DOCUMENT_CALL("put_ActiveTextStyle", {
        OdDbObjectId id;
        const HRESULT hr = kitObjectId(style, id);
        if (FAILED(hr))
            return hr;
        database->setTEXTSTYLE(id);
        return S_OK;
    });
}

HRESULT CKrAcadDocument::get_ActiveLayout(IAcadLayout** layout)
{
    return KR_DOCUMENT_CALL("get_ActiveLayout", {
        if (!layout)
            return E_INVALIDARG;
        return kitObject(database->currentLayoutId(), layout);
    });
}

// Tells which layout is shown, 1 for the model layout and 0 for a sheet. It does not tell the
// space worked in: inside a viewport on a sheet this is still 0, while get_MSpace gives true.
HRESULT CKrAcadDocument::get_ActiveSpace(LONG* space)
{
    return KR_DOCUMENT_CALL("get_ActiveSpace", {
        if (!space)
            return E_INVALIDARG;
        *space = intVariable(database, "TILEMODE") ? 1 : 0;
        return S_OK;
    });
}

// The range is checked on the full LONG, before the cast to 16 bits. Otherwise 65536 would be cut
// to 0 and accepted as paper space.
HRESULT CKrAcadDocument::put_ActiveSpace(LONG space)
{
    return KR_DOCUMENT_CALL("put_ActiveSpace", {
        if (space != 0 && space != 1)
            return E_INVALIDARG;
        database->setSysVar(OdString("TILEMODE"), OdResBuf::newRb(kRtShort, OdInt16(space)));
        return S_OK;
    });
}

// The current system is known by name alone, so the record is found by looking that name up in the
// table. An empty name, a table that does not open and a name the table does not hold all give
// S_OK with null.
HRESULT CKrAcadDocument::get_ActiveUCS(IAcadUCS** ucs)
{
    return KR_DOCUMENT_CALL("get_ActiveUCS", {
        if (!ucs)
            return E_INVALIDARG;
        *ucs = nullptr;
        // The named coordinate system of the space worked in; none: null.
        const bool paper = !KrIsModelSpaceActive(database);
        const OdResBufPtr name = database->getSysVar(OdString(paper ? "PUCSNAME" : "UCSNAME"));
        const OdSmartPtr<OdDbSymbolTable> table = openAs<OdDbSymbolTable>(database->getUCSTableId());
        if (!name || name->getString().isEmpty() || !table)
            return S_OK;
        return kitObject(table->getAt(name->getString()), ucs, true);
    });
}

// Takes the origin, the two axes and the name from the record and gives them to the space worked
// in: the variables with the P prefix for paper, the others for model space. The record is opened
// before any of this, so an id of another kind changes nothing.
HRESULT CKrAcadDocument::put_ActiveUCS(IAcadUCS* ucs)
{
    return KR_DOCUMENT_CALL("put_ActiveUCS", {
        OdDbObjectId id;
        const HRESULT hr = kitObjectId(ucs, id);
        if (FAILED(hr))
            return hr;
        const OdSmartPtr<OdDbUCSTableRecord> record = openAs<OdDbUCSTableRecord>(id);
        if (!record)
            return E_INVALIDARG;
        // The record's system becomes the one of the space worked in. The
        // program's database makes it one undo step with its "UCSNAME"
        // events; a database of the kit alone takes the header values.
        const bool paper = !KrIsModelSpaceActive(database);
        const OdGeVector3d x = record->xAxis();
        const OdGeVector3d y = record->yAxis();
        const OdString nameVariable(paper ? "PUCSNAME" : "UCSNAME");
        if (auto* program = dynamic_cast<CKrDatabase*>(database)) {
            // The undo name is recorded before the first change, so that the step that follows
            // carries it.
            program->RecordUndoName(CKrString(QStringLiteral("UCS")));
            if (paper)
                program->SetPUCS(record->origin(), x, y);
            else
                program->SetUCS(record->origin(), x, y);
            // SetPUCS and SetUCS get only the origin and the axes. The name has to be stored as
            // well, since get_ActiveUCS finds the record by it.
            database->setHeaderVar(nameVariable, OdResBuf::newRb(2, record->getName()).get());
            // The return keeps the header writes below for databases that are not the program's
            // own.
            return S_OK;
        }
        database->setHeaderVar(OdString(paper ? "PUCSORG" : "UCSORG"), OdResBuf::newRb(10, record->origin()).get());
        database->setHeaderVar(OdString(paper ? "PUCSXDIR" : "UCSXDIR"),
                               OdResBuf::newRb(10, OdGePoint3d(x.x, x.y, x.z)).get());
        database->setHeaderVar(OdString(paper ? "PUCSYDIR" : "UCSYDIR"),
                               OdResBuf::newRb(10, OdGePoint3d(y.x, y.y, y.z)).get());
        database->setHeaderVar(nameVariable, OdResBuf::newRb(2, record->getName()).get());
        return S_OK;
    });
}

// Undoes the mapping put_ActiveViewport stored: after a client activates a named record whose
// settings went to an active one, it gets the named record back. When the named record is erased
// or no longer valid, the active record itself is returned. A viewport that does not offer the
// asked interface gives null with S_OK.
HRESULT CKrAcadDocument::get_ActiveViewport(IAcadViewport** viewport)
{
    return KR_DOCUMENT_CALL("get_ActiveViewport", {
        if (!viewport)
            return E_INVALIDARG;
        *viewport = nullptr;
        OdDbObjectId candidate = KrGetActiveViewportId(database);
        // An active record copied from a named configuration stands for the
        // named configuration's record.
        if (openAs<OdDbViewportTableRecord>(candidate))
            if (const OdSmartPtr<OdDbSymbolTable> table = openAs<OdDbSymbolTable>(database->getViewportTableId()))
                for (const auto& [named, copy] : table->viewportCopies())
                    if (copy == candidate && named.isValid() && !named.isErased())
                        candidate = named;
        const HRESULT hr = kitObject(candidate, viewport, true);
        return FAILED(hr) ? S_OK : hr;
    });
}

// Three kinds of object can arrive. A sheet viewport goes to activateSheetViewport, a record of
// the active configuration only moves to the front, and a record of a named configuration has its
// whole configuration copied over the active one. A record whose owner is not this drawing's table
// is refused, since its id would mean nothing here.
HRESULT CKrAcadDocument::put_ActiveViewport(IAcadViewport* viewport)
{
    return KR_DOCUMENT_CALL("put_ActiveViewport", {
        OdDbObjectId id;
        const HRESULT hr = viewportId(viewport, id);
        if (FAILED(hr))
            return hr;
        const OdSmartPtr<OdDbViewportTableRecord> chosen = openAs<OdDbViewportTableRecord>(id);
        if (!chosen)
            return activateSheetViewport(database, id);
        const OdSmartPtr<OdDbSymbolTable> table =
            openAs<OdDbSymbolTable>(database->getViewportTableId(), OdDb::kForWrite);
        if (!table || chosen->ownerId() != table->objectId())
            return E_INVALIDARG;
        if (odSymbolNamesEqual(chosen->getName(), kActiveConfiguration)) {
            // The record already belongs to the shown configuration, so no settings are copied and
            // the stored copies stay as they are.
            activateConfigurationRecord(database, *table, id);
            return S_OK;
        }
        // A named configuration: its records' settings go to the active
        // configuration, which gets as many records as it has.
        const std::vector<OdDbObjectId> active = configurationRecords(*table, kActiveConfiguration);
        const std::vector<OdDbObjectId> named = configurationRecords(*table, chosen->getName());
        OdDbSymbolTable::ViewportCopies copies;
        OdDbObjectId newActive = id;
        for (std::size_t i = 0; i < std::max(active.size(), named.size()); ++i) {
            // The two lists are paired by position up to the longer one. With 2 active and 3 named
            // records, the first two are overwritten and the third is added; with 3 active and 1
            // named, the first is overwritten and the other two are erased.
            if (i < active.size() && i < named.size()) {
                const OdSmartPtr<OdDbViewportTableRecord> to = openAs<OdDbViewportTableRecord>(active[i], OdDb::kForWrite);
                const OdSmartPtr<OdDbViewportTableRecord> from = openAs<OdDbViewportTableRecord>(named[i]);
                if (!to || !from)
                    return E_FAIL;
                // The existing record is reused, not replaced, so its id stays the same for
                // whoever holds it.
                to->copySettingsFrom(*from);
                // The client chose a named record, but the one to activate is its counterpart in
                // the active configuration. Choosing the second of the named records makes
                // active[1] the active viewport.
                if (named[i] == id)
                    newActive = active[i];
                // The named record comes first and its copy second; get_ActiveViewport takes the
                // pairs apart in this order.
                copies.emplace_back(named[i], active[i]);
            } else if (i < active.size()) {
                // An active record with no named partner has to go, or the configuration would
                // show more viewports than the chosen one has.
                const OdSmartPtr<OdDbViewportTableRecord> gone =
                    openAs<OdDbViewportTableRecord>(active[i], OdDb::kForWrite);
                if (gone)
                    gone->erase(true);
            } else {
                const OdSmartPtr<OdDbViewportTableRecord> from = openAs<OdDbViewportTableRecord>(named[i]);
                if (!from)
                    return E_FAIL;
                // The new record starts from defaults and gets the active name before it is added,
                // because the table files it under that name, next to the others that share it.
                auto clone = OdRxObjectImpl<OdDbViewportTableRecord>::createObject();
                clone->setName(kActiveConfiguration);
                clone->copySettingsFrom(*from);
                // The clone has an id only once the table holds it, so the pair and the new active
                // viewport are noted after this call.
                const OdDbObjectId cloneId = table->addSharingName(clone.get());
                if (named[i] == id)
                    newActive = cloneId;
                copies.emplace_back(named[i], cloneId);
            }
        }
        table->setViewportCopies(copies);
        activateConfigurationRecord(database, *table, newActive);
        m_document->Redraw();
        return S_OK;
    });
}

// Starts from the same id as get_ActiveViewport but asks for the sheet viewport's interface, so
// for a given active viewport a client can see which of the two properties answers with an object.
HRESULT CKrAcadDocument::get_ActivePViewport(IAcadPViewport** viewport)
{
    return KR_DOCUMENT_CALL("get_ActivePViewport", {
        if (!viewport)
            return E_INVALIDARG;
        *viewport = nullptr;
        // In the model layout the active viewport is a table record: null.
        const HRESULT hr = kitObject(KrGetActiveViewportId(database), viewport, true);
        return FAILED(hr) ? S_OK : hr;
    });
}

// A table record passed here is refused by activateSheetViewport, which opens the id as a sheet
// viewport. The viewport with number 1 is accepted and switches to paper.
HRESULT CKrAcadDocument::put_ActivePViewport(IAcadPViewport* viewport)
{
    return KR_DOCUMENT_CALL("put_ActivePViewport", {
        OdDbObjectId id;
        const HRESULT hr = viewportId(viewport, id);
        if (FAILED(hr))
            return hr;
        return activateSheetViewport(database, id);
    });
}

// The flag comes from the file data the program's database holds. A database of another class, or
// one without file data, reports false.
HRESULT CKrAcadDocument::get_ReadOnly(VARIANT_BOOL* readOnly)
{
    return KR_DOCUMENT_CALL("get_ReadOnly", {
        if (!readOnly)
            return E_INVALIDARG;
        const auto* program = dynamic_cast<const CKrDatabase*>(database);
        const CKrFileData* file = program ? program->GetFileData() : nullptr;
        *readOnly = file && file->IsReadOnly() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CKrAcadDocument::get_MSpace(VARIANT_BOOL* on)
{
    return KR_DOCUMENT_CALL("get_MSpace", {
        if (!on)
            return E_INVALIDARG;
        *on = KrIsModelSpaceActive(database) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

// Only VARIANT_TRUE, which is -1, asks for model space; any other value, 1 included, asks for
// paper. Asking for the state already in force succeeds before the layout is looked at, so the
// model layout refuses only a real change.
HRESULT CKrAcadDocument::put_MSpace(VARIANT_BOOL on)
{
    return KR_DOCUMENT_CALL("put_MSpace", {
        const bool wanted = on == VARIANT_TRUE;
        if (wanted == KrIsModelSpaceActive(database))
            return S_OK;
        // The model layout has no paper to work on.
        if (KrIsModelLayoutActive(database))
            return E_FAIL;
        if (!wanted) {
            // Number 1 is the sheet's own viewport. The layout's active viewport is not set here,
            // unlike in activateSheetViewport.
            setViewportNumber(database, 1);
            m_document->Redraw();
            return S_OK;
        }
        const OdDbObjectId through = sheetModelViewport(database);
        if (through.isNull())
            return E_FAIL;
        const HRESULT hr = activateSheetViewport(database, through);
        m_document->Redraw();
        return hr;
    });
}

// The client gets its own reference from the query and the document keeps the collection, so each
// call hands out the same object.
HRESULT CKrAcadDocument::get_SelectionSets(IAcadSelectionSets** sets)
{
    return KR_DOCUMENT_CALL("get_SelectionSets", {
        if (!sets)
            return E_INVALIDARG;
        *sets = nullptr;
        if (!m_selectionSets)
            return E_FAIL;
        return m_selectionSets->QueryInterface(IAcadSelectionSets::iid(), reinterpret_cast<void**>(sets));
    });
}

// Each call builds a new set, empty when there is no user input object or no previous selection.
// The unique pointer frees the set on an early return, until SetOwnedSelectionSet passes it to the
// automation object. CreateInstance returns that object with no references, so the final query
// gives it its first, which the client holds.
HRESULT CKrAcadDocument::get_ActiveSelectionSet(IAcadSelectionSet** result)
{
    return KR_DOCUMENT_CALL("get_ActiveSelectionSet", {
        if (!result)
            return E_INVALIDARG;
        *result = nullptr;
        // A new set with the previous selection, named "CURRENT", owned by
        // the object handed out (the collection does not list it).
        std::unique_ptr<CKrSelectionSet> set(m_document->NewSelectionSet());
        if (!set)
            return E_FAIL;
        std::vector<OdDbObjectId> previous;
        if (CKrUserIO* io = m_document->GetUserIO())
            io->GetPreviousSelectionIds(previous);
        for (const OdDbObjectId& id : previous)
            set->Append(id);
        CComObject<CKrAcadSelectionSet>* object = nullptr;
        const HRESULT hr = CComObject<CKrAcadSelectionSet>::CreateInstance(&object);
        if (FAILED(hr))
            return hr;
        object->SetName(QStringLiteral("CURRENT"));
        object->SetOwnedSelectionSet(m_document, std::move(set));
        return object->QueryInterface(IAcadSelectionSet::iid(), reinterpret_cast<void**>(result));
    });
}

// Unlike the active set, this one wraps the document's own set: SetSelectionSet gets a plain
// pointer and no ownership moves. A new wrapper is made per call, around the set the document
// returns at that moment.
HRESULT CKrAcadDocument::get_PickfirstSelectionSet(IDispatch** result)
{
    return KR_DOCUMENT_CALL("get_PickfirstSelectionSet", {
        if (!result)
            return E_INVALIDARG;
        *result = nullptr;
        CKrSelectionSet* pickfirst = m_document->GetSelectionSet();
        if (!pickfirst)
            return E_FAIL;
        CComObject<CKrAcadSelectionSet>* object = nullptr;
        const HRESULT hr = CComObject<CKrAcadSelectionSet>::CreateInstance(&object);
        if (FAILED(hr))
            return hr;
        object->SetSelectionSet(m_document, pickfirst);
        return object->QueryInterface(IDispatch::iid(), reinterpret_cast<void**>(result));
    });
}

// An absolute name is only tidied. For a relative one the folder comes from DWGPREFIX and just the
// file's name is kept, so with "plans/a.dwg" and the folder "/work/plans/" the result is
// "/work/plans/a.dwg", without "plans" twice.
HRESULT CKrAcadDocument::get_FullName(BSTR* name)
{
    return KR_DOCUMENT_CALL("get_FullName", {
        if (!name)
            return E_INVALIDARG;
        // The absolute path of the drawing's file; empty while the drawing
        // has none (a new drawing not saved yet: its Name is all it has).
        const auto* drawing = dynamic_cast<const CKrDatabase*>(database);
        QString file = m_document->GetFileName();
        if (drawing && !drawing->IsTitled())
            file.clear();
        if (!file.isEmpty() && QFileInfo(file).isRelative()) {
            // A drawing opened by a relative name: its folder is the
            // drawing's folder variable (made absolute as Path gives it).
            const OdResBufPtr prefix = database->getSysVar(OdString("DWGPREFIX"));
            // Without a folder the relative name is resolved against the process's current
            // directory instead.
            const QString folder = prefix ? QString(prefix->getString()) : QString();
            file = folder.isEmpty() ? QFileInfo(file).absoluteFilePath()
                                    : QDir(QFileInfo(folder).absoluteFilePath()).filePath(QFileInfo(file).fileName());
        }
        return CComBSTR(QDir::cleanPath(file)).CopyTo(name);
    });
}

// Works for a drawing not saved yet too, as it does not ask whether the drawing is titled. CopyTo
// makes a string the client frees; the temporary frees its own.
HRESULT CKrAcadDocument::get_Name(BSTR* name)
{
    return KR_DOCUMENT_CALL("get_Name", {
        if (!name)
            return E_INVALIDARG;
        return CComBSTR(QFileInfo(QString(m_document->GetFileName())).fileName()).CopyTo(name);
    });
}

// An empty folder is returned as it is and not made absolute, so a client can tell that there is
// none.
HRESULT CKrAcadDocument::get_Path(BSTR* path)
{
    return KR_DOCUMENT_CALL("get_Path", {
        if (!path)
            return E_INVALIDARG;
        const OdResBufPtr prefix = database->getSysVar(OdString("DWGPREFIX"));
        const QString folder = prefix ? QString(prefix->getString()) : QString();
        return CComBSTR(folder.isEmpty() ? folder : QFileInfo(folder).absoluteFilePath()).CopyTo(path);
    });
}

// Two conditions have to hold. A mode of 0 gives false although the snaps-off bit is clear, and
// chosen snaps together with that bit give false as well.
HRESULT CKrAcadDocument::get_ObjectSnapMode(VARIANT_BOOL* on)
{
    return KR_DOCUMENT_CALL("get_ObjectSnapMode", {
        if (!on)
            return E_INVALIDARG;
        // Running snaps are on while some are chosen and the status bar's
        // snaps-off bit is clear.
        int mode = 0;
        if (!readSnapModes(database, mode))
            return E_FAIL;
        *on = (mode & snapsOffBit()) == 0 && (mode & ~snapsOffBit()) != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

// Switching off and on again brings back the same snaps, because only one bit changes. With none
// chosen, switching on leaves the mode at 0 and get_ObjectSnapMode still gives false. The host is
// cast again without a test since readSnapModes has just succeeded on it, and the value is written
// only if it differs.
HRESULT CKrAcadDocument::put_ObjectSnapMode(VARIANT_BOOL on)
{
    return KR_DOCUMENT_CALL("put_ObjectSnapMode", {
        // The chosen snaps stay; only the snaps-off bit follows the value.
        int mode = 0;
        if (!readSnapModes(database, mode))
            return E_FAIL;
        const int changed = on == VARIANT_TRUE ? (mode & ~snapsOffBit()) : (mode | snapsOffBit());
        if (changed != mode)
            dynamic_cast<OdDbHostAppServices2*>(database->appServices())->setOSMODE(OdInt16(quint16(changed)));
        return S_OK;
    });
}

// DBMOD is 0 while the drawing has no unsaved changes; any other value, whatever bits it holds,
// reads as not saved.
HRESULT CKrAcadDocument::get_Saved(VARIANT_BOOL* saved)
{
    return KR_DOCUMENT_CALL("get_Saved", {
        if (!saved)
            return E_INVALIDARG;
        *saved = intVariable(database, "DBMOD") == 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CKrAcadDocument::get_Active(VARIANT_BOOL* active)
{
    return KR_DOCUMENT_CALL("get_Active", {
        if (!active)
            return E_INVALIDARG;
        *active = IsActiveDocument() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

// The window members work on the drawing window (E_FAIL without one).
#define KR_DOCUMENT_WINDOW_CALL(method, ...)                                                                            \
    KR_DOCUMENT_CALL(method, {                                                                                         \
        QWidget* window = m_document->GetDocumentWidget();                                                             \
        if (!window)                                                                                                   \
            return E_FAIL;                                                                                             \
        return [&]() -> HRESULT __VA_ARGS__();                                                                         \
    })

HRESULT CKrAcadDocument::get_WindowState(LONG* state)
{
    return KR_DOCUMENT_WINDOW_CALL("get_WindowState", {
        if (!state)
            return E_INVALIDARG;
        *state = KrWindowShowState(window);
        return S_OK;
    });
}

// KrShowWindow decides which states are valid, and its refusal becomes E_INVALIDARG.
HRESULT CKrAcadDocument::put_WindowState(LONG state)
{
    return KR_DOCUMENT_WINDOW_CALL("put_WindowState", { return KrShowWindow(window, state) ? S_OK : E_INVALIDARG; });
}

HRESULT CKrAcadDocument::get_Width(LONG* width)
{
    return KR_DOCUMENT_WINDOW_CALL("get_Width", {
        if (!width)
            return E_INVALIDARG;
        *width = KrWindowRect(window).width();
        return S_OK;
    });
}

// QRect's setWidth moves only the right edge: a window at left 10 that gets width 200 ends at
// right 209, as QRect counts the last pixel inside. The height is taken from the current rectangle
// and written back.
HRESULT CKrAcadDocument::put_Width(LONG width)
{
    return KR_DOCUMENT_WINDOW_CALL("put_Width", {
        // The window keeps its place (in its parent): only its size changes.
        QRect rect = KrWindowRect(window);
        rect.setWidth(width);
        KrMoveWindow(window, rect);
        return S_OK;
    });
}

HRESULT CKrAcadDocument::get_Height(LONG* height)
{
    return KR_DOCUMENT_WINDOW_CALL("get_Height", {
        if (!height)
            return E_INVALIDARG;
        *height = KrWindowRect(window).height();
        return S_OK;
    });
}

// Here only the bottom edge moves: top 20 with height 100 gives bottom 119. The rectangle is read
// anew, so a width set just before is kept.
HRESULT CKrAcadDocument::put_Height(LONG height)
{
    return KR_DOCUMENT_WINDOW_CALL("put_Height", {
        QRect rect = KrWindowRect(window);
        rect.setHeight(height);
        KrMoveWindow(window, rect);
        return S_OK;
    });
}

HRESULT CKrAcadDocument::get_HWND(LONG* hwnd)
{
    return KR_DOCUMENT_WINDOW_CALL("get_HWND", {
        if (!hwnd)
            return E_INVALIDARG;
        *hwnd = KrWindowHandle(window);
        return S_OK;
    });
}

HRESULT CKrAcadDocument::get_WindowTitle(BSTR* title)
{
    return KR_DOCUMENT_WINDOW_CALL("get_WindowTitle", {
        if (!title)
            return E_INVALIDARG;
        return CComBSTR(KrWindowText(window)).CopyTo(title);
    });
}

// The query asks for IAcadApplication although the result is typed IDispatch. That interface
// derives from IDispatch, so the pointer serves as one, and the client gets a reference of its
// own.
HRESULT CKrAcadDocument::get_Application(IDispatch** application)
{
    return KR_DOCUMENT_CALL("get_Application", {
        if (!application)
            return E_INVALIDARG;
        *application = nullptr;
        CKrAcadApplication* shared = GetAcadApplicationObject();
        if (!shared)
            return E_FAIL;
        return shared->GetUnknown()->QueryInterface(IAcadApplication::iid(), reinterpret_cast<void**>(application));
    });
}

// Detach hands the local pointer's reference to the client. Copying the pointer without it would
// leave the client with a reference released at the end of this scope.
HRESULT CKrAcadDocument::get_Database(IAcadDatabase** result)
{
    return KR_DOCUMENT_CALL("get_Database", {
        if (!result)
            return E_INVALIDARG;
        *result = nullptr;
        CComPtr<IAcadDatabase> object = GetDatabaseObject();
        if (!object)
            return E_FAIL;
        *result = object.Detach();
        return S_OK;
    });
}

// For the program's own code: a plain pointer with no reference added, so the caller must not
// release it. It can be null, the case get_SelectionSets answers with E_FAIL.
CKrAcadSelectionSets* CKrAcadDocument::GetSelectionSets() const
{
    return m_selectionSets;
}
