/*
 * Stores named scales in the drawing's scale list, keeps track of the current one and works out
 * viewport scales. The current scale is saved as a name, so reading it means looking the name up
 * in the list again. A scale must therefore be in the list before it can be made current. Lookups
 * answer null when a dictionary or entry is missing, while the functions that write create what
 * they need or throw. The viewport methods are independent of the list and derive their scale from
 * two heights.
 */
#include "OdDbScale.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbDxfFiler.h"
#include "OdDbEntities.h"
#include "OdGiExtents.h"
#include <cmath>

ODKIT_DEFINE_MEMBERS(OdDbScale, OdDbObject, nullptr)

// --- SCALE objects ----------------------------------------------------------------

const char* const* OdDbScale::dxfClassMarkers() const
{
    // The list ends with nullptr, and being static it outlives the call.
    static const char* const markers[] = {"AcDbScale", nullptr};
    return markers;
}

void OdDbScale::setScaleName(const OdString& name)
{
    assertWriteEnabled();
    m_name = name;
}

void OdDbScale::setUnits(double paperUnits, double drawingUnits)
{
    // Writing the tests as !(x > 0.0) also refuses NaN, for which every comparison is false;
    // infinity needs the isfinite tests. All of this runs before either unit is stored.
    if (!(paperUnits > 0.0) || !(drawingUnits > 0.0) || !std::isfinite(paperUnits) || !std::isfinite(drawingUnits))
        throw OdError(eInvalidInput, OdString("A scale needs paper and drawing units above 0"));
    assertWriteEnabled();
    m_paperUnits = paperUnits;
    m_drawingUnits = drawingUnits;
}

void OdDbScale::setIsUnitScale(bool unit)
{
    assertWriteEnabled();
    m_unitScale = unit;
}

void OdDbScale::dxfInFields(OdDbDxfInFiler* filer)
{
    // Every field goes back to its default first, so a group absent from the input does not leave
    // an earlier value behind.
    m_flag = 0;
    m_name.clear();
    m_paperUnits = m_drawingUnits = 1.0;
    m_unitScale = false;
    while (filer->nextItem()) {
        // Groups outside this subclass, and unknown codes inside it, are handed to the filer's
        // keep() and not read into fields.
        if (!filer->inSubclass("AcDbScale")) {
            filer->keep();
            continue;
        }
        switch (filer->code()) {
        case 70: m_flag = filer->rdInt16(); break;
        case 300: m_name = filer->rdString(); break;
        case 140: m_paperUnits = filer->rdDouble(); break;
        case 141: m_drawingUnits = filer->rdDouble(); break;
        case 290: m_unitScale = filer->rdBool(); break;
        default: filer->keep(); break;
        }
    }
    // A damaged unit count would make the value infinite or negative: such
    // a scale reads as 1:1.
    if (!(m_paperUnits > 0.0) || !(m_drawingUnits > 0.0) || !std::isfinite(m_paperUnits) ||
        !std::isfinite(m_drawingUnits))
        m_paperUnits = m_drawingUnits = 1.0;
}

// The codes must match those in dxfInFields. A 1:100 scale goes out as 140 = 1 and 141 = 100, from
// which scale() gives 0.01.
void OdDbScale::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    filer->wrSubclassMarker("AcDbScale");
    filer->wrInt16(70, m_flag);
    filer->wrString(300, m_name);
    filer->wrDouble(140, m_paperUnits);
    filer->wrDouble(141, m_drawingUnits);
    filer->wrBool(290, m_unitScale);
}

// The result is a copy taken now: a later change to the SCALE object's name or units does not
// reach it, but its id still leads back to the object.
OdDbAnnotationScalePtr OdDbAnnotationScale::of(const OdDbObjectId& scaleId)
{
    const OdDbObjectPtr object = scaleId.isNull() ? OdDbObjectPtr() : scaleId.openObject();
    const auto* scale = dynamic_cast<const OdDbScale*>(object.get());
    if (!scale)
        return OdDbAnnotationScalePtr();
    OdDbAnnotationScalePtr result = OdRxObjectImpl<OdDbAnnotationScale>::createObject();
    result->m_name = scale->scaleName();
    result->m_scale = scale->scale();
    result->m_id = scaleId;
    return result;
}

// --- the scale list ---------------------------------------------------------------

namespace {
OdDbDictionaryPtr openDictionary(const OdDbObjectId& id, OdDb::OpenMode mode)
{
    if (id.isNull())
        return OdDbDictionaryPtr();
    OdDbObjectPtr object = id.openObject(mode);
    return OdDbDictionaryPtr(OdDbDictionary::cast(object.get()));
}

OdDbObjectId namedEntry(const OdDbDatabase* database, const char* name)
{
    // A null database is treated like a missing dictionary, so lookups on it answer a null id.
    const OdDbDictionaryPtr root = openDictionary(database ? database->getNamedObjectsDictionaryId() : OdDbObjectId(),
                                                  OdDb::kForRead);
    return root ? root->getAt(OdString(name)) : OdDbObjectId();
}

// The named-objects dictionary's entry, made (a plain dictionary) when
// missing.
OdDbObjectId madeEntry(OdDbDatabase* database, const char* name)
{
    // An entry that exists is returned whatever its type, which is why callers still test that it
    // opens as a dictionary. The database itself must not be null here.
    const OdDbObjectId existing = namedEntry(database, name);
    if (!existing.isNull())
        return existing;
    OdDbDictionaryPtr root = openDictionary(database->getNamedObjectsDictionaryId(), OdDb::kForWrite);
    if (!root)
        throw OdError(eNullObjectId, OdString("The drawing has no named-objects dictionary"));
    OdDbDictionaryPtr made = OdRxObjectImpl<OdDbDictionary>::createObject();
    return root->setAt(OdString(name), made.get());
}

const char* const kVariables = "AcDbVariableDictionary";
const char* const kCurrentScale = "CANNOSCALE";
} // namespace

OdDbObjectId odDbScaleListId(const OdDbDatabase* database) { return namedEntry(database, "ACAD_SCALELIST"); }

OdArray<OdDbObjectId> odDbScaleIds(const OdDbDatabase* database)
{
    OdArray<OdDbObjectId> ids;
    const OdDbDictionaryPtr list = openDictionary(odDbScaleListId(database), OdDb::kForRead);
    if (!list)
        return ids;
    for (const OdDbDictionary::Entry& entry : list->entries()) {
        // Null and erased entries are dropped before opening, and the cast below drops objects of
        // other classes.
        const OdDbObjectPtr object = entry.id.isNull() || entry.id.isErased() ? OdDbObjectPtr() : entry.id.openObject();
        if (dynamic_cast<const OdDbScale*>(object.get()))
            ids.append(entry.id);
    }
    return ids;
}

OdDbObjectId odDbFindScale(const OdDbDatabase* database, const OdString& name)
{
    for (const OdDbObjectId& id : odDbScaleIds(database)) {
        const OdDbObjectPtr object = id.openObject();
        // The static_cast relies on odDbScaleIds, which has just tested that each id opens as an
        // OdDbScale. When several names differ only in letter case, the first in the list wins.
        if (QString(static_cast<const OdDbScale*>(object.get())->scaleName()).compare(QString(name), Qt::CaseInsensitive) == 0)
            return id;
    }
    return OdDbObjectId();
}

OdDbObjectId odDbAddScale(OdDbDatabase* database, const OdString& name, double paperUnits, double drawingUnits,
                          bool unitScale)
{
    if (!database)
        throw OdError(eNullPtr);
    // The scale is completed before the list is touched, so bad units throw without leaving a new,
    // empty list in the drawing. The name is not compared with those already listed.
    OdDbScalePtr scale = OdRxObjectImpl<OdDbScale>::createObject();
    scale->setScaleName(name);
    scale->setUnits(paperUnits, drawingUnits);
    scale->setIsUnitScale(unitScale);
    OdDbDictionaryPtr list = openDictionary(madeEntry(database, "ACAD_SCALELIST"), OdDb::kForWrite);
    if (!list)
        throw OdError(eNotThatKindOfClass, OdString("ACAD_SCALELIST is not a dictionary"));
    // The entry count is only a first guess, as keys can have gaps. With A0, A2 and A3 the count
    // is 3, A3 is taken, and the new key is A4; the gap at A1 stays.
    int n = int(list->numEntries());
    while (list->has(OdString(QStringLiteral("A%1").arg(n))))
        ++n;
    return list->setAt(OdString(QStringLiteral("A%1").arg(n)), scale.get());
}

// --- CANNOSCALE ---------------------------------------------------------------------

OdDbAnnotationScalePtr OdDbDatabase::getCANNOSCALE() const
{
    // The path runs from the variable dictionary to the variable, then by its text to the scale
    // list. A break at any step gives null, and so does a stored name that no listed scale has,
    // for instance after the scale was renamed.
    const OdDbDictionaryPtr variables = openDictionary(namedEntry(this, kVariables), OdDb::kForRead);
    const OdDbObjectId varId = variables ? variables->getAt(OdString(kCurrentScale)) : OdDbObjectId();
    const OdDbObjectPtr object = varId.isNull() ? OdDbObjectPtr() : varId.openObject();
    const auto* variable = dynamic_cast<const OdDbDictionaryVar*>(object.get());
    if (!variable)
        return OdDbAnnotationScalePtr();
    return OdDbAnnotationScale::of(odDbFindScale(this, variable->value()));
}

void OdDbDatabase::setCANNOSCALE(const OdDbAnnotationScale* scale)
{
    // Everything is checked before the first notification, so a refused call tells listeners
    // nothing and changes nothing.
    if (!scale || scale->scaleId().database() != this || odDbAnnotationScaleIsListed(this, scale->scaleId()) == false)
        throw OdError(eInvalidInput, OdString("Not an annotation scale of this drawing"));
    // The caller's object may be an old copy, so the name is read again from the SCALE object; a
    // stale name could not be found by getCANNOSCALE.
    const OdDbAnnotationScalePtr fresh = OdDbAnnotationScale::of(scale->scaleId());
    const OdString name = fresh ? fresh->name() : scale->name();
    const OdString key(kCurrentScale);
    // Listeners are told before the stored name changes and again once the new one is in place.
    fireHeaderSysVarWillChange(key);
    OdDbDictionaryPtr variables = openDictionary(madeEntry(this, kVariables), OdDb::kForWrite);
    if (!variables)
        throw OdError(eNotThatKindOfClass, OdString("AcDbVariableDictionary is not a dictionary"));
    const OdDbObjectId varId = variables->getAt(key);
    OdDbObjectPtr object = varId.isNull() ? OdDbObjectPtr() : varId.openObject(OdDb::kForWrite);
    if (auto* variable = dynamic_cast<OdDbDictionaryVar*>(object.get())) {
        variable->setValue(name);
    } else {
        // Reached when the variable is missing or the entry is of another class; the new variable
        // goes in under the same key.
        OdDbDictionaryVarPtr made = OdRxObjectImpl<OdDbDictionaryVar>::createObject();
        made->setValue(name);
        variables->setAt(key, made.get());
    }
    fireHeaderSysVarChanged(key);
}

// Compares ids, not names, so a scale of the same name from elsewhere does not count.
bool odDbAnnotationScaleIsListed(const OdDbDatabase* database, const OdDbObjectId& scaleId)
{
    for (const OdDbObjectId& id : odDbScaleIds(database))
        if (id == scaleId)
            return true;
    return false;
}

// --- viewport scales ----------------------------------------------------------------

double OdDbViewport::customScale() const
{
    assertReadEnabled();
    // The scale is the viewport's height over the height of the view it shows: 200 showing 400
    // gives 0.5. A view height of 0 would divide by zero, so it answers 1.
    return m_viewHeight > 0.0 ? m_height / m_viewHeight : 1.0;
}

void OdDbViewport::setCustomScale(double scale)
{
    if (!(scale > 0.0) || !std::isfinite(scale))
        throw OdError(eInvalidInput, OdString("A viewport scale must be above 0"));
    assertWriteEnabled();
    // The viewport keeps its size and the view changes instead, the reverse of customScale: height
    // 200 at scale 0.5 needs a view height of 400.
    setViewHeight(m_height / scale);
    m_standardScale = kCustomScale;
}

void OdDbViewport::setStandardScale(StandardScaleType type)
{
    assertWriteEnabled();
    // Only kScaleToFit is kept as such. Any other type is stored as kCustomScale and leaves the
    // view as it is.
    m_standardScale = type == kScaleToFit ? kScaleToFit : kCustomScale;
    if (m_standardScale != kScaleToFit)
        return;
    // The model space's entities, seen from the top (the view's own
    // direction is left as it is).
    OdDbDatabase* db = database();
    const OdDbObjectPtr block = db ? db->getModelSpaceId().openObject() : OdDbObjectPtr();
    const auto* record = dynamic_cast<const OdDbBlockTableRecord*>(block.get());
    if (!record)
        return;
    // Entities that cannot give their extents are left out of the fit and do not stop it.
    OdGeExtents3d extents;
    for (const OdDbObjectId& id : record->entityIds()) {
        const OdDbObjectPtr object = id.openObject();
        const auto* entity = dynamic_cast<const OdDbEntity*>(object.get());
        OdGeExtents3d one;
        if (entity && entity->getGeomExtents(one) == eOk)
            extents.addExt(one);
    }
    // With nothing to measure, the type is still set but the view stays where it was.
    if (!extents.isValidExtents())
        return;
    const double w = extents.maxPoint().x - extents.minPoint().x;
    const double h = extents.maxPoint().y - extents.minPoint().y;
    const double aspect = m_height > 0.0 ? m_width / m_height : 1.0;
    // The view must hold both directions, so the width is turned into the height it needs. A 200
    // by 100 viewport has aspect 2; extents of 600 by 200 need max(200, 600 / 2) = 300.
    double viewHeight = std::max(h, aspect > 0.0 ? w / aspect : w);
    // Extents with no width or height, such as a single point, would give a view height of 0 and
    // no usable scale.
    if (!(viewHeight > 0.0))
        viewHeight = 1.0;
    setViewCenter(OdGePoint2d((extents.minPoint().x + extents.maxPoint().x) / 2.0,
                              (extents.minPoint().y + extents.maxPoint().y) / 2.0));
    setViewHeight(viewHeight);
}

void OdDbViewport::setAnnotationScaleId(const OdDbObjectId& scale)
{
    assertWriteEnabled();
    // The id is stored as given, without a test that it names a listed scale.
    m_annotationScale = scale;
}
