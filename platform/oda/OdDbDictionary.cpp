/*
 * Stores and looks up named object references, single named values and layout records, and moves
 * them to and from DXF group codes. Reading follows one pattern: dxfInFields puts the members back
 * to defaults, then pulls items from the filer, takes the codes it knows and passes the rest to
 * keep(). Writing emits subclass markers first, because some readers accept a code only inside its
 * own subclass. Setters call assertWriteEnabled before changing a member. The dictionary with a
 * default shares the entry list and the per-item reader of the plain dictionary, and adds one
 * fallback id.
 */
#include "OdDbDictionary.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbDrawSupport.h"
#include "OdDbDxfFiler.h"
#include <QLocale>

ODKIT_DEFINE_MEMBERS(OdDbDictionary, OdDbObject, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbDictionaryWithDefault, OdDbDictionary, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbLayout, OdDbObject, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbDictionaryVar, OdDbObject, nullptr)

const char* const* OdDbDictionary::dxfClassMarkers() const
{
    // The null pointer ends the list, as no length is returned. The names stand in the order in
    // which dxfOutFields writes its markers, so a change in one place needs the same change in the
    // other.
    static const char* const markers[] = {"AcDbDictionary", nullptr};
    return markers;
}

const char* const* OdDbDictionaryWithDefault::dxfClassMarkers() const
{
    static const char* const markers[] = {"AcDbDictionary", "AcDbDictionaryWithDefault", nullptr};
    return markers;
}

const char* const* OdDbLayout::dxfClassMarkers() const
{
    static const char* const markers[] = {"AcDbPlotSettings", "AcDbLayout", nullptr};
    return markers;
}

// --- dictionaries -----------------------------------------------------------------

OdDbObjectId OdDbDictionary::getAt(const OdString& name) const
{
    // The search is linear and ignores case. Erased objects are not filtered here, so the id
    // returned may belong to one; a missing name gives a null id.
    for (const Entry& e : m_entries)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return e.id;
    return OdDbObjectId();
}

OdDbObjectId OdDbDictionary::setAt(const OdString& name, OdDbObject* object)
{
    if (!object)
        throw OdError(eNullPtr, OdString("A dictionary entry takes an object"));
    OdDbDatabase* db = database();
    if (!db || !isDBRO())
        throw OdError(eNotInDatabase, OdString("The dictionary is in no database"));
    OdDbObjectId id = object->objectId();
    // An object that already has an id is only referenced. One without an id is first added to the
    // database, with this dictionary's id passed along, since an entry stores an id and not a
    // pointer.
    if (id.isNull())
        id = db->addOdDbObject(object, objectId());
    setAt(name, id);
    return id;
}

void OdDbDictionary::setAt(const OdString& name, const OdDbObjectId& id)
{
    assertWriteEnabled();
    for (Entry& e : m_entries) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) {
            // Replacing keeps the entry's place, its hardOwned flag and the spelling of its name:
            // setting "abc" over an existing "ABC" leaves "ABC" with the new id. Only a new entry
            // takes its flag from m_hardOwner.
            e.id = id;
            return;
        }
    }
    m_entries.append(Entry{name, id, m_hardOwner});
}

bool OdDbDictionary::remove(const OdString& name)
{
    for (unsigned i = 0; i < m_entries.length(); ++i) {
        if (m_entries[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            // Write access is asserted only once a match is found, so asking to remove an unknown
            // name just returns false. The loop ends right after the removal, so the shifted
            // indexes are never used.
            assertWriteEnabled();
            m_entries.removeAt(i);
            return true;
        }
    }
    return false;
}

void OdDbDictionary::setTreatElementsAsHard(bool hard)
{
    assertWriteEnabled();
    // Entries already in the list keep their own flag; only those appended later by setAt follow
    // the new value. Setting m_hasHardOwner makes dxfOutFields write group 280 even when the value
    // is 0.
    m_hardOwner = hard;
    m_hasHardOwner = true;
}

// An entry arrives as two items: group 3 appends it with a null id, and the next 350 or 360 fills
// that id in. For example, 3 "A" followed by 360 gives a hard-owned entry "A", while 350 gives a
// soft one. The cases that consume their item return; the others break out to keep().
void OdDbDictionary::dxfInDictionaryField(OdDbDxfInFiler* filer)
{
    switch (filer->code()) {
    case 280:
        m_hardOwner = filer->rdInt16() != 0;
        m_hasHardOwner = true;
        return;
    case 281: m_mergeStyle = filer->rdInt16(); return;
    case 3:
        m_entries.append(Entry{filer->rdString(), OdDbObjectId(), false});
        return;
    case 350:
    case 360:
        // The null id marks an entry still waiting for its reference. A reference with no name
        // before it, or a second one after the same name, must not overwrite a finished entry and
        // goes to keep().
        if (!m_entries.isEmpty() && m_entries.back().id.isNull()) {
            m_entries.back().hardOwned = filer->code() == 360;
            m_entries.back().id = filer->rdObjectId();
            return;
        }
        break;
    default: break;
    }
    filer->keep();
}

void OdDbDictionary::dxfInFields(OdDbDxfInFiler* filer)
{
    m_entries.clear();
    m_hardOwner = false;
    m_hasHardOwner = false;
    m_mergeStyle = 1;
    while (filer->nextItem())
        dxfInDictionaryField(filer);
}

void OdDbDictionary::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    filer->wrSubclassMarker("AcDbDictionary");
    // Group 280 is left out when it was neither read nor set and the flag is false, so a
    // dictionary read without it is written without it.
    if (m_hasHardOwner || m_hardOwner)
        filer->wrInt16(280, m_hardOwner ? 1 : 0);
    filer->wrInt16(281, m_mergeStyle);
    for (const Entry& e : m_entries) {
        // Skipping the name together with the id keeps the pairs whole for the reader. The entry
        // itself stays in m_entries.
        if (e.id.isErased())
            continue;
        filer->wrString(3, e.name);
        filer->wrObjectId(e.hardOwned ? 360 : 350, e.id);
    }
}

void OdDbDictionaryWithDefault::setDefaultId(const OdDbObjectId& id)
{
    assertWriteEnabled();
    m_default = id;
}

void OdDbDictionaryWithDefault::dxfInFields(OdDbDxfInFiler* filer)
{
    // The base reset is repeated here because the base dxfInFields would run the filer to its end
    // and leave no item for group 340. A new field reset there must be reset here too.
    m_entries.clear();
    m_hardOwner = false;
    m_hasHardOwner = false;
    m_mergeStyle = 1;
    m_default = OdDbObjectId();
    while (filer->nextItem()) {
        if (filer->code() == 340 && filer->inSubclass("AcDbDictionaryWithDefault"))
            m_default = filer->rdObjectId();
        else
            dxfInDictionaryField(filer);
    }
}

void OdDbDictionaryWithDefault::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    // The base part goes first, and the second marker must precede 340, since dxfInFields accepts
    // that code only inside this subclass.
    OdDbDictionary::dxfOutFields(filer);
    filer->wrSubclassMarker("AcDbDictionaryWithDefault");
    filer->wrObjectId(340, m_default);
}

// --- dictionary variables ---------------------------------------------------------

const char* const* OdDbDictionaryVar::dxfClassMarkers() const
{
    static const char* const markers[] = {"DictionaryVariables", nullptr};
    return markers;
}

void OdDbDictionaryVar::setSchema(OdInt16 schema)
{
    assertWriteEnabled();
    m_schema = schema;
}

void OdDbDictionaryVar::setValue(const OdString& value)
{
    assertWriteEnabled();
    m_value = value;
}

void OdDbDictionaryVar::setValue(int value)
{
    setValue(OdString(QString::number(value)));
}

void OdDbDictionaryVar::setValue(double value)
{
    // The shortest text that reads back the same number.
    setValue(OdString(QString::number(value, 'g', QLocale::FloatingPointShortest)));
}

// Spaces around the text are ignored, and out changes only on success: " 7 " gives 7, while "",
// "2.5" or a number too large for int returns false and leaves out as it was.
bool OdDbDictionaryVar::valueAs(int& out) const
{
    assertReadEnabled();
    bool ok = false;
    const int number = QString(m_value).trimmed().toInt(&ok);
    if (ok)
        out = number;
    return ok;
}

bool OdDbDictionaryVar::valueAs(double& out) const
{
    assertReadEnabled();
    bool ok = false;
    const double number = QString(m_value).trimmed().toDouble(&ok);
    if (ok)
        out = number;
    return ok;
}

// The result tells whether the text could be read, not what it says: "0" returns true with out
// false, "-3" returns true with out true, and the word "true" returns false.
bool OdDbDictionaryVar::valueAs(bool& out) const
{
    int number = 0;
    if (!valueAs(number))
        return false;
    out = number != 0;
    return true;
}

void OdDbDictionaryVar::dxfInFields(OdDbDxfInFiler* filer)
{
    m_schema = 0;
    m_value.clear();
    while (filer->nextItem()) {
        if (!filer->inSubclass("DictionaryVariables")) {
            filer->keep();
            continue;
        }
        switch (filer->code()) {
        case 280: m_schema = filer->rdInt16(); break;
        case 1: m_value = filer->rdString(); break;
        default: filer->keep(); break;
        }
    }
}

void OdDbDictionaryVar::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    filer->wrSubclassMarker("DictionaryVariables");
    filer->wrInt16(280, m_schema);
    filer->wrString(1, m_value);
}

// --- layouts ----------------------------------------------------------------------

void OdDbLayout::setLayoutName(const OdString& name)
{
    assertWriteEnabled();
    m_name = name;
}

void OdDbLayout::updateExtents()
{
    // Worked out from the drawing, like the picture: no change of the
    // drawing of its own (no undo step, no modification told).
    assertWriteEnabled(false, false);
    OdGeExtents3d box;
    const OdDbObjectPtr block = m_block.isNull() ? OdDbObjectPtr() : m_block.openObject();
    if (const auto* record = OdDbBlockTableRecord::cast(block.get()))
        box = OdDbDraw::drawnExtents(record, database());
    if (box.isValidExtents()) {
        m_extMin = box.minPoint();
        m_extMax = box.maxPoint();
    } else {
        // Without a valid box the corners are stored inside out, minimum above maximum, which
        // marks the extents as empty. dxfInFields starts from the same values.
        m_extMin = OdGePoint3d(1e20, 1e20, 1e20);
        m_extMax = OdGePoint3d(-1e20, -1e20, -1e20);
    }
}

void OdDbLayout::setPreviewImage(const OdRxObjectPtr& image)
{
    // A picture of the drawing, not part of it: no undo step, no
    // modification told.
    assertWriteEnabled(false, false);
    // The picture lives only in memory as far as DXF goes: dxfOutFields does not write it and
    // dxfInFields does not reset it.
    m_preview = image;
}

void OdDbLayout::setTabOrder(OdInt16 order)
{
    assertWriteEnabled();
    m_tabOrder = order;
}

void OdDbLayout::setBlockTableRecordId(const OdDbObjectId& id)
{
    assertWriteEnabled();
    m_block = id;
}

void OdDbLayout::setActiveViewportId(const OdDbObjectId& id)
{
    assertWriteEnabled();
    m_lastViewport = id;
    // Once set, group 331 is written even if the id is null.
    m_hasLastViewport = true;
}

bool OdDbLayout::isModelLayout() const
{
    OdDbObjectPtr object;
    // The layout's own name counts only when its block cannot be opened. Otherwise the block's
    // name decides, so a layout called "Model" on a paper space block is not the model layout.
    if (m_block.openObject(object) != eOk)
        return m_name.compare(QStringLiteral("Model"), Qt::CaseInsensitive) == 0;
    const auto* block = OdDbBlockTableRecord::cast(object.get());
    return block && block->getName().compare(OdDbBlockTableRecord::modelSpaceName(), Qt::CaseInsensitive) == 0;
}

// The ids come in the order of the block's entities. Entities that cannot be opened are passed
// over, and a missing or unsuitable block gives an empty array.
OdArray<OdDbObjectId> OdDbLayout::getViewportArray() const
{
    OdArray<OdDbObjectId> ids;
    OdDbObjectPtr object;
    if (m_block.openObject(object) != eOk)
        return ids;
    const auto* block = OdDbBlockTableRecord::cast(object.get());
    if (!block)
        return ids;
    for (const OdDbObjectId& id : block->entityIds()) {
        OdDbObjectPtr entity;
        if (id.openObject(entity) == eOk && entity->isKindOf(OdDbViewport::desc()))
            ids.append(id);
    }
    return ids;
}

void OdDbLayout::dxfInFields(OdDbDxfInFiler* filer)
{
    m_name.clear();
    m_flags = 0;
    m_tabOrder = 0;
    m_limMin = OdGePoint2d();
    m_limMax = OdGePoint2d(12.0, 9.0);
    m_insBase = OdGePoint3d();
    m_extMin = OdGePoint3d(1e20, 1e20, 1e20);
    m_extMax = OdGePoint3d(-1e20, -1e20, -1e20);
    m_elevation = 0.0;
    m_ucsOrigin = OdGePoint3d();
    m_ucsX = OdGeVector3d(1.0, 0.0, 0.0);
    m_ucsY = OdGeVector3d(0.0, 1.0, 0.0);
    m_ucsType = 1;
    m_block = OdDbObjectId();
    m_lastViewport = OdDbObjectId();
    m_hasLastViewport = false;
    while (filer->nextItem()) {
        // Plot settings use codes such as 1 and 70 for their own data. Without this check they
        // would land in m_name and m_flags, so everything outside AcDbLayout is handed to keep().
        if (!filer->inSubclass("AcDbLayout")) {
            filer->keep();
            continue;
        }
        switch (filer->code()) {
        case 1: m_name = filer->rdString(); break;
        case 70: m_flags = filer->rdInt16(); break;
        case 71: m_tabOrder = filer->rdInt16(); break;
        case 10: m_limMin = filer->rdPoint2d(); break;
        case 11: m_limMax = filer->rdPoint2d(); break;
        case 12: m_insBase = filer->rdPoint3d(); break;
        case 14: m_extMin = filer->rdPoint3d(); break;
        case 15: m_extMax = filer->rdPoint3d(); break;
        case 146: m_elevation = filer->rdDouble(); break;
        case 13: m_ucsOrigin = filer->rdPoint3d(); break;
        case 16: m_ucsX = filer->rdVector3d(); break;
        case 17: m_ucsY = filer->rdVector3d(); break;
        case 76: m_ucsType = filer->rdInt16(); break;
        case 330: m_block = filer->rdObjectId(); break;
        case 331:
            m_lastViewport = filer->rdObjectId();
            m_hasLastViewport = true;
            break;
        default: filer->keep(); break;
        }
    }
}

void OdDbLayout::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    // No plot settings fields are held by this class, so only the marker is written before the
    // layout's own part.
    filer->wrSubclassMarker("AcDbPlotSettings");
    filer->wrSubclassMarker("AcDbLayout");
    filer->wrString(1, m_name);
    filer->wrInt16(70, m_flags);
    filer->wrInt16(71, m_tabOrder);
    filer->wrPoint2d(10, m_limMin);
    filer->wrPoint2d(11, m_limMax);
    filer->wrPoint3d(12, m_insBase);
    filer->wrPoint3d(14, m_extMin);
    filer->wrPoint3d(15, m_extMax);
    filer->wrDouble(146, m_elevation);
    filer->wrPoint3d(13, m_ucsOrigin);
    filer->wrVector3d(16, m_ucsX);
    filer->wrVector3d(17, m_ucsY);
    filer->wrInt16(76, m_ucsType);
    filer->wrObjectId(330, m_block);
    if (m_hasLastViewport)
        filer->wrObjectId(331, m_lastViewport);
}
