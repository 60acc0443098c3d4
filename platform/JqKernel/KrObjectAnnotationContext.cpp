/*
 * Reads and edits the annotative state of drawing objects and the annotation scales attached to
 * them. The annotative flag lives in the object's "AcadAnnotative" extended data, which
 * UpdateDimensionsOverrides writes in the item order that IsAnnotative reads. The scales live in
 * two nested dictionaries below the object's extension dictionary; the helpers in
 * KrAnnotationScalesLocal find them and, for AddScale, create the missing levels. Queries answer
 * with false, zero or an empty result when an object or scale cannot be had. The xref switch and
 * the add/remove dialog callback are shared by the whole process.
 */
#include "KrObjectAnnotationContext.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDxfGroups.h"
#include "OdResBuf.h"
#include <atomic>

// Returns true only when it had to repair the variable; a null database, a missing variable and a
// valid value all give false.
bool CKrObjectAnnotationContext::ValidateAndFixANNOTATIVEDWG(OdDbDatabase* database)
{
    if (!database)
        return false;
    const OdString name("ANNOTATIVEDWG");
    if (!database->hasHeaderVar(name))
        return false; // reads as 0
    const OdResBufPtr value = database->headerVar(name);
    const OdResBuf::Value& stored = value->value();
    // Numbers are recognised by exclusion: a value that is no text, point, binary data or object
    // name, and not empty, can be read with getDouble.
    const bool number = !std::holds_alternative<OdString>(stored) && !std::holds_alternative<std::monostate>(stored) &&
                        !std::holds_alternative<OdGePoint3d>(stored) && !std::holds_alternative<OdGePoint2d>(stored) &&
                        !std::holds_alternative<QByteArray>(stored) && !std::holds_alternative<OdAdsName>(stored);
    if (number) {
        const double v = value->getDouble();
        // Only 0 and 1 are valid. A stored 2, or a text "1", goes on to the reset below and
        // becomes 0.
        if (v == 0.0 || v == 1.0)
            return false;
    }
    database->initHeaderVar(name, OdResBuf::newRb(70, OdInt16(0)).get());
    return true;
}

bool CKrObjectAnnotationContext::IsAnnotative(const OdDbObject* object)
{
    if (!object)
        return false;
    OdResBufPtr item = object->xData(OdString("AcadAnnotative"));
    // The application's name, then "AnnotativeData", "{", the version and
    // the flag.
    int index = 0;
    bool named = false;
    // The head item holds the application's name, so the walk starts at the one after it: index 0
    // is "AnnotativeData", 1 the brace, 2 the version and 3 the flag. An object without this data
    // gives a null head and the loop does not run.
    for (item = item.isNull() ? item : item->next(); !item.isNull(); item = item->next(), ++index) {
        if (index == 0) {
            named = item->restype() == 1000 && item->getString() == OdString("AnnotativeData");
            if (!named)
                return false;
        } else if (index == 3) {
            // Both the type and the value must match: 1070 with 1 is annotative, 1070 with 0 is
            // not. A list that ends before this item also gives false.
            return item->restype() == 1070 && item->getInt16() == 1;
        }
    }
    return false;
}

// Returns the list's entries as they stand, without checking that each one opens as a scale;
// GetScaleIds makes that check.
OdArray<OdDbObjectId> CKrObjectAnnotationContext::GetScales(const OdDbObject* object, int /*filter*/)
{
    OdArray<OdDbObjectId> scales;
    if (!object)
        return scales;
    try {
        OdDbObjectId id = object->extensionDictionary();
        // Each pass opens the dictionary reached so far and looks up the next name in it, so after
        // two passes id is the scale list. A missing level leaves id null, and the result is then
        // empty whether opening it yields null or throws.
        for (const char* name : {"AcDbContextDataManager", "ACDB_ANNOTATIONSCALES"}) {
            OdDbObjectPtr opened = id.openObject(OdDb::kForRead);
            const auto* dictionary = dynamic_cast<const OdDbDictionary*>(opened.get());
            id = dictionary ? dictionary->getAt(OdString(name)) : OdDbObjectId();
        }
        OdDbObjectPtr opened = id.openObject(OdDb::kForRead);
        if (const auto* dictionary = dynamic_cast<const OdDbDictionary*>(opened.get()))
            for (const OdDbDictionary::Entry& entry : dictionary->entries())
                scales.append(entry.id);
    } catch (...) {
    }
    return scales;
}

namespace {
std::atomic<bool> g_xrefScalesIncluded{false};
} // namespace

// Lists the scale names of the whole database, not those of the context's objects.
std::vector<CKrString> CKrObjectAnnotationContext::GetScales(int /*filter*/) const
{
    std::vector<CKrString> names;
    const OdDbDatabase* database = m_database;
    const bool xrefs = IsXrefScalesIncluded();
    for (const OdDbObjectId& id : odDbScaleIds(database)) {
        const OdDbAnnotationScalePtr scale = OdDbAnnotationScale::of(id);
        if (!scale)
            continue;
        const QString name = scale->name();
        // Scales with "_XREF" anywhere in their name are left out unless
        // SetXrefScalesIncluded(true) was called.
        if (!xrefs && name.contains(QLatin1String("_XREF")))
            continue;
        names.emplace_back(name);
    }
    return names;
}

bool CKrObjectAnnotationContext::IsXrefScalesIncluded() { return g_xrefScalesIncluded.load(); }

void CKrObjectAnnotationContext::SetXrefScalesIncluded(bool included) { g_xrefScalesIncluded.store(included); }

OdDbAnnotationScalePtr CKrObjectAnnotationContext::GetByName(OdDbDatabase* database, const CKrString& name)
{
    return OdDbAnnotationScale::of(odDbFindScale(database, OdString(name)));
}

double CKrObjectAnnotationContext::GetScaleValue(OdDbDatabase* database, const CKrString& name)
{
    const OdDbAnnotationScalePtr scale = GetByName(database, name);
    // 0.0 means that no such scale was found, so check the result before dividing by it.
    return scale ? scale->scale() : 0.0;
}

bool CKrObjectAnnotationContext::IsAnnotative(const OdDbObjectId& id)
{
    OdDbObjectPtr object = KrOpenForReadOrNull(id);
    return object.get() && IsAnnotative(object.get());
}

void CKrObjectAnnotationContext::UpdateDimensionsOverrides(const OdDbObjectId& id, bool annotative)
{
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object, OdDb::kForWrite) != eOk || !object)
        return;
    // The head keeps its reference while tail moves along, so the whole chain hangs from head when
    // it is handed to setXData. The order is fixed, because IsAnnotative finds the flag by
    // position.
    OdResBufPtr head = OdResBuf::newRb(1001, OdString("AcadAnnotative"));
    OdResBufPtr tail = head;
    const auto append = [&tail](const OdResBufPtr& item) {
        tail->setNext(item);
        tail = item;
    };
    append(OdResBuf::newRb(1000, OdString("AnnotativeData")));
    append(OdResBuf::newRb(1002, OdString("{")));
    append(OdResBuf::newRb(1070, OdInt16(1)));
    // Turning the property off writes 0 instead of removing the data; IsAnnotative then reads the
    // flag and answers false.
    append(OdResBuf::newRb(1070, OdInt16(annotative ? 1 : 0)));
    append(OdResBuf::newRb(1002, OdString("}")));
    object->setXData(head.get());
}

namespace KrAnnotationScalesLocal {
CKrObjectAnnotationContext::AddRemoveUI& addRemoveUI()
{
    static CKrObjectAnnotationContext::AddRemoveUI ui;
    return ui;
}

// The dictionary of that name inside the dictionary, made when asked.
OdDbObjectId scalesSubDictionary(const OdDbObjectId& owner, const char* name, bool make)
{
    OdDbObjectPtr opened;
    // Opened for writing only when an entry may have to be made, so plain queries need read access
    // alone.
    if (owner.isNull() || owner.openObject(opened, make ? OdDb::kForWrite : OdDb::kForRead) != eOk)
        return OdDbObjectId();
    auto* dictionary = dynamic_cast<OdDbDictionary*>(opened.get());
    if (!dictionary)
        return OdDbObjectId();
    OdDbObjectId id = dictionary->getAt(OdString(name));
    // An existing entry is reused; a new dictionary is made only when the name is absent and the
    // caller asked for it.
    if (id.isNull() && make)
        id = dictionary->setAt(OdString(name), OdRxObjectImpl<OdDbDictionary>::createObject().get());
    return id;
}

// The object's list of annotation scales ("AcDbContextDataManager" /
// "ACDB_ANNOTATIONSCALES" of its extension dictionary), made when asked.
OdDbObjectId scalesList(const OdDbObjectId& objectId, bool make)
{
    OdDbObjectPtr object;
    if (objectId.isNull() || objectId.openObject(object, make ? OdDb::kForWrite : OdDb::kForRead) != eOk)
        return OdDbObjectId();
    OdDbObjectId extension = object->extensionDictionary();
    if (extension.isNull()) {
        if (!make)
            return OdDbObjectId();
        OdDbDatabase* database = object->database();
        auto dictionary = OdRxObjectImpl<OdDbDictionary>::createObject();
        // The dictionary joins the database first, with the object as its owner, because the
        // reference written below needs its handle.
        extension = database->addOdDbObject(dictionary.get(), objectId);
        OdDxfGroupList& app = object->dxfKeptForWrite().appData;
        // The DXF form of an extension dictionary reference: a 102 group opens it, 360 carries the
        // handle and a second 102 closes it, so the three must stay in this order.
        app.append(102, "{ACAD_XDICTIONARY");
        app.append(360, QString(extension.getHandle().ascii()).toStdString());
        app.append(102, "}");
    }
    // A failure at the inner level needs no check of its own: it gives a null id, which the outer
    // call turns into a null id again.
    return scalesSubDictionary(scalesSubDictionary(extension, "AcDbContextDataManager", make), "ACDB_ANNOTATIONSCALES",
                               make);
}
} // namespace KrAnnotationScalesLocal

void CKrObjectAnnotationContext::SetAddRemoveUI(AddRemoveUI ui)
{
    KrAnnotationScalesLocal::addRemoveUI() = std::move(ui);
}

bool CKrObjectAnnotationContext::ShowAddRemoveUI() const
{
    // Nothing is shown without objects or without a registered callback; an empty callback passed
    // to SetAddRemoveUI therefore switches the dialog off.
    if (m_objects.empty() || !KrAnnotationScalesLocal::addRemoveUI())
        return false;
    KrAnnotationScalesLocal::addRemoveUI()(m_objects);
    // True says that the callback was run, not that any scale was changed.
    return true;
}

OdArray<OdDbObjectId> CKrObjectAnnotationContext::GetScaleIds(const OdDbObjectId& object)
{
    OdArray<OdDbObjectId> scales;
    OdDbObjectPtr list = KrOpenForReadOrNull(KrAnnotationScalesLocal::scalesList(object, false));
    if (const auto* dictionary = dynamic_cast<const OdDbDictionary*>(list.get()))
        for (const OdDbDictionary::Entry& entry : dictionary->entries())
            if (OdDbAnnotationScale::of(entry.id))
                scales.append(entry.id);
    return scales;
}

CKrString CKrObjectAnnotationContext::GetCurrentScale() const
{
    if (m_objects.empty())
        return CKrString();
    // Only the first object counts, even when the context holds several.
    const OdArray<OdDbObjectId> scales = GetScaleIds(m_objects[0]);
    if (scales.empty())
        return CKrString();
    OdString current;
    // A failure to read the drawing's current scale is not fatal: the object's own first scale can
    // still be the answer.
    try {
        if (m_database)
            if (const OdDbAnnotationScalePtr scale = m_database->getCANNOSCALE())
                current = scale->name();
    } catch (...) {
    }
    // The drawing's current scale wins if the object has it. For an object with 1:1 and 1:50, in
    // that order, a current scale of 1:50 gives 1:50, while 1:100 falls through to 1:1.
    for (const OdDbObjectId& id : scales)
        if (const OdDbAnnotationScalePtr scale = OdDbAnnotationScale::of(id); scale && scale->name() == current)
            return CKrString(QString(current));
    return CKrString(QString(OdDbAnnotationScale::of(scales[0])->name()));
}

bool CKrObjectAnnotationContext::AddScale(const OdDbObjectId& object, const OdDbObjectId& scale)
{
    const OdDbAnnotationScalePtr named = OdDbAnnotationScale::of(scale);
    // Checked before anything is created, so an id that is no scale, or one already listed, leaves
    // the object without new dictionaries.
    if (!named || GetScaleIds(object).contains(scale))
        return false;
    const OdDbObjectId listId = KrAnnotationScalesLocal::scalesList(object, true);
    OdDbObjectPtr list;
    if (listId.isNull() || listId.openObject(list, OdDb::kForWrite) != eOk)
        return false;
    auto* dictionary = dynamic_cast<OdDbDictionary*>(list.get());
    if (!dictionary)
        return false;
    // The entry is keyed by the scale's name, which is also how RemoveScale takes it out.
    dictionary->setAt(named->name(), scale);
    return true;
}

bool CKrObjectAnnotationContext::RemoveScale(const OdDbObjectId& object, const OdDbObjectId& scale)
{
    const OdDbAnnotationScalePtr named = OdDbAnnotationScale::of(scale);
    // Finding the scale in the list also shows that the list exists, so the lookup below can run
    // without creating anything.
    if (!named || !GetScaleIds(object).contains(scale))
        return false;
    OdDbObjectPtr list;
    if (KrAnnotationScalesLocal::scalesList(object, false).openObject(list, OdDb::kForWrite) != eOk)
        return false;
    auto* dictionary = dynamic_cast<OdDbDictionary*>(list.get());
    // Takes out only the entry in this object's list; the list dictionary is not deleted here,
    // even if that was its last scale.
    return dictionary && dictionary->remove(named->name());
}
