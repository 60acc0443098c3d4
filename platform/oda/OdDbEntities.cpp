/*
 * Gives the simple drawing entities their property setters, their reading and writing as DXF
 * groups, and their lookups in the database. The property setters check write access, many through
 * graphicsChanged or commonChanged, which also mark the entity and invalidate its graphics node,
 * and then store the value. Reading resets the fields, takes groups until the filer has none left
 * and, for kinds whose points lie in the entity's plane, turns them into world points at the end;
 * writing reverses this, common properties first. Layers, line types and blocks are held by name
 * and looked up when asked for. Free functions at either end run explode overrules and map DWG
 * type numbers to classes.
 */
#include "OdDbEntities.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbDxfFiler.h"
#include "KrKitExtensions.h"

// Each line names a class and its base. odDbExplode climbs this chain, so an overrule set for
// OdDbCurve is also found for an arc, by way of OdDbArc, OdDbCircle and OdDbCurve.
ODKIT_DEFINE_MEMBERS(OdDbEntity, OdDbObject, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbCurve, OdDbEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbLine, OdDbCurve, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbPoint, OdDbEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbCircle, OdDbCurve, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbArc, OdDbCircle, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbEllipse, OdDbCurve, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbText, OdDbEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbAttributeDefinition, OdDbText, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbAttribute, OdDbText, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbMText, OdDbEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbBlockReference, OdDbEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbSequenceEnd, OdDbEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbBlockBegin, OdDbEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbBlockEnd, OdDbEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbRasterImage, OdDbEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbSpline, OdDbCurve, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbViewport, OdDbEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbRay, OdDbEntity, nullptr)

// A block reference with the multiple-insert flag is a multiple insert.
OdRxClass* OdDbBlockReference::isA() const
{
    // The class is looked up by name once, at the first call, and shared by all block references
    // after that. Since its base is OdDbBlockReference, overrules set for plain references are
    // still reached from a multiple insert.
    static OdRxClass* const minsert = odrxKitClass("OdDbMInsertBlock", OdDbBlockReference::desc());
    return m_minsert ? minsert : desc();
}
ODKIT_DEFINE_MEMBERS(OdDbXline, OdDbRay, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbTransformOverrule, OdRxOverrule, nullptr)

OdDbEntity::~OdDbEntity()
{
    // The extension may be absent, hence the test. The parts of derived classes are already
    // destroyed when this runs, so the extension can use the pointer as an OdDbEntity at most.
    if (CKrDbCoreExtension* core = GetKrDbCoreExtension())
        core->ResetObjectCache(0, this);
}

// Called by setters whose value shows in the drawn shape, before they store it. The write check
// stands first, ahead of the flag and the node. While the extension is being told, the entity
// still holds its old geometry, so the call is a notice of change and not a moment to read the new
// values.
void OdDbEntity::graphicsChanged()
{
    assertWriteEnabled();
    m_flags |= kGraphicsChanged;
    if (m_gsNode)
        m_gsNode->invalidate();
    if (CKrDbCoreExtension* core = GetKrDbCoreExtension())
        core->OnObjectChange(0, this, 0);
}

void OdDbRay::setBasePoint(const OdGePoint3d& p)
{
    graphicsChanged();
    m_base = p;
}

void OdDbRay::setUnitDir(const OdGeVector3d& direction)
{
    // Stores the direction with length 1: (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0). The
    // test is written as a negated "greater than" because a NaN length fails every comparison and
    // so is refused here along with zero; infinite lengths are caught by isfinite. A refused
    // direction throws before graphicsChanged, so the ray is neither altered nor marked.
    const double length = direction.length();
    if (!(length > 0.0) || !std::isfinite(length))
        throw OdError(eInvalidInput);
    graphicsChanged();
    m_dir = OdGeVector3d(direction.x / length, direction.y / length, direction.z / length);
}

void OdDbRasterImage::setVertices(const OdArray<OdGePoint3d>& vertices)
{
    graphicsChanged();
    m_vertices = vertices;
}

// By default an overrule applies to every object of the class it is set for. As odDbExplode stops
// at the first applicable overrule, one that keeps this default hides those further up the class
// chain, even when its explode returns eNotApplicable.
bool OdDbTransformOverrule::isApplicable(const OdRxObject*) const { return true; }

OdResult OdDbTransformOverrule::explode(const OdDbEntity*, OdArray<OdRxObjectPtr>&) { return eNotApplicable; }

// Explodes through overrules alone: there is no built-in way to take an entity apart, so without a
// fitting overrule the answer is eNotApplicable and entitySet stays as it was. A null entity gives
// eNullPtr.
OdResult odDbExplode(const OdDbEntity* entity, OdArray<OdRxObjectPtr>& entitySet)
{
    if (!entity)
        return eNullPtr;
    // The search runs from the entity's own class up to the root, so an overrule for the more
    // special class wins. Overrules of other kinds can be set for the same class; the dynamic_cast
    // passes over them. The first applicable one decides, and its result is returned even if it is
    // an error.
    if (OdRxOverrule::isOverruling())
        for (const OdRxClass* cls = entity->isA(); cls; cls = cls->myParent())
            for (OdRxOverrule* overrule : OdRxOverrule::overrules(cls))
                if (auto* transform = dynamic_cast<OdDbTransformOverrule*>(overrule))
                    if (transform->isApplicable(entity))
                        return transform->explode(entity, entitySet);
    return eNotApplicable;
}

namespace {
// Degrees in a radian. Arcs, texts and block references hold their angles in degrees as the file
// gives them and convert in the accessors, so reading and writing a drawing does not round an
// angle through radians: a stored 90 is returned as about 1.5708 and written as 90.
constexpr double kEntDegrees = 180.0 / 3.14159265358979323846;

// The default normal. The readers start from it and the writers leave group 210 out when the
// normal equals it, so both sides must use the same value.
const OdGeVector3d kEntZAxis(0.0, 0.0, 1.0);

// DXF gives the points of circles, arcs, text and block references in the
// plane of the entity's normal (its object coordinates) when the normal is
// not the Z axis; the entities hold world points, as their accessors and
// draws take them. A normal that makes no plane (zero, not finite) leaves
// the file's values as they are, both ways.
bool entHasPlane(const OdGeVector3d& normal)
{
    return normal != kEntZAxis && odgeIsFinite(normal) && !normal.isZeroLength(0.0);
}

// Used after reading. For the normal (0, 0, -1) the DXF axis rule points the plane's x axis along
// world -x, so a file point (5, 2, 0) becomes the world point (-5, 2, 0).
OdGePoint3d entPlaneToWorld(const OdGePoint3d& p, const OdGeVector3d& normal)
{
    return entHasPlane(normal) ? OdGeMatrix3d::planeToWorld(normal) * p : p;
}

// The inverse of entPlaneToWorld, used when writing. Both ask entHasPlane with the same normal, so
// a point that was left alone on reading is left alone on writing too.
OdGePoint3d entWorldToPlane(const OdGePoint3d& p, const OdGeVector3d& normal)
{
    return entHasPlane(normal) ? OdGeMatrix3d::worldToPlane(normal) * p : p;
}

// Finds a table's record by name. A missing database, a null table id, a table that can't be
// opened and an object that is no symbol table all give a null id, so the getters built on this
// can be called on an entity that is in no drawing.
OdDbObjectId entRecordOf(const OdDbDatabase* db, const OdDbObjectId& tableId, const OdString& name)
{
    if (!db || tableId.isNull())
        return OdDbObjectId();
    OdDbObjectPtr object;
    if (tableId.openObject(object) != eOk)
        return OdDbObjectId();
    const auto* table = OdDbSymbolTable::cast(object.get());
    return table ? table->getAt(name) : OdDbObjectId();
}

// The opposite direction, used by setLayer with an id. Here failure throws instead of giving an
// empty name, since the caller is about to store the result as the entity's layer.
OdString entNameOf(const OdDbObjectId& id)
{
    OdDbObjectPtr object;
    if (id.openObject(object) != eOk)
        throw OdError(eInvalidInput, OdString("The record %1 can't be opened").arg(id.getHandle().ascii()));
    const auto* record = OdDbSymbolTableRecord::cast(object.get());
    if (!record)
        throw OdError(eWrongObjectType, OdString("Object %1 is no table record").arg(id.getHandle().ascii()));
    return record->getName();
}

// Defines a class's list of the subclass markers it reads itself, ended by a null pointer so that
// it can be walked without a count. The array is static, so the returned pointer stays valid. The
// list replaces that of the base class and does not add to it, which is why OdDbArc has to name
// "AcDbCircle" again.
#define KR_ENT_MARKERS(Class, ...)                                      \
    const char* const* Class::dxfClassMarkers() const                   \
    {                                                                   \
        static const char* const markers[] = {__VA_ARGS__, nullptr};    \
        return markers;                                                 \
    }
} // namespace

// The list for classes that don't override it: no marker at all. The filer keeps groups under
// markers that a class does not know, so such an entity's own groups go back to the file as they
// came. "AcDbEntity" is not listed because the filer deals with the common properties itself.
const char* const* OdDbEntity::dxfClassMarkers() const
{
    static const char* const markers[] = {nullptr};
    return markers;
}

KR_ENT_MARKERS(OdDbLine, "AcDbLine")
KR_ENT_MARKERS(OdDbPoint, "AcDbPoint")
KR_ENT_MARKERS(OdDbCircle, "AcDbCircle")
KR_ENT_MARKERS(OdDbArc, "AcDbCircle", "AcDbArc")
KR_ENT_MARKERS(OdDbEllipse, "AcDbEllipse")
KR_ENT_MARKERS(OdDbText, "AcDbText")
KR_ENT_MARKERS(OdDbAttributeDefinition, "AcDbText", "AcDbAttributeDefinition")
KR_ENT_MARKERS(OdDbAttribute, "AcDbText", "AcDbAttribute")
KR_ENT_MARKERS(OdDbMText, "AcDbMText")
KR_ENT_MARKERS(OdDbBlockReference, "AcDbBlockReference", "AcDbMInsertBlock")
KR_ENT_MARKERS(OdDbBlockBegin, "AcDbBlockBegin")
KR_ENT_MARKERS(OdDbBlockEnd, "AcDbBlockEnd")
KR_ENT_MARKERS(OdDbViewport, "AcDbViewport")

// --- common properties ------------------------------------------------------------

const OdString& OdDbEntity::layerZero()
{
    // One shared string, made at first use, for the layer an entity has until a file or a setter
    // names another.
    static const OdString name(QStringLiteral("0"));
    return name;
}

// The counterpart of graphicsChanged for properties shared by all entities. kCommonChanged records
// that the properties no longer match the groups kept from the file, so those have to be made anew
// from the fields on writing.
void OdDbEntity::commonChanged()
{
    assertWriteEnabled();
    m_flags |= kCommonChanged;
    // Colour, layer and the like are part of what the graphics recorded.
    if (m_gsNode)
        m_gsNode->invalidate();
}

void OdDbEntity::dxfSetPaperSpaceFlag(bool paper)
{
    // Returning early when nothing changes keeps kCommonChanged clear, so the kept groups of an
    // entity that already lies in the right space are not rewritten.
    if (paper == isInPaperSpaceFlag())
        return;
    m_flags = paper ? OdUInt8(m_flags | kPaperSpace) : OdUInt8(m_flags & ~kPaperSpace);
    // Kept groups are written again from the properties.
    m_flags |= kCommonChanged;
}

void OdDbEntity::setLayer(const OdString& name)
{
    commonChanged();
    m_layer = name;
}

// The layer is stored as a name, so this looks it up at each call. The id is null while the entity
// is in no database.
OdDbObjectId OdDbEntity::layerId() const
{
    const OdDbDatabase* db = database();
    return db ? entRecordOf(db, db->getLayerTableId(), m_layer) : OdDbObjectId();
}

void OdDbEntity::setLayer(const OdDbObjectId& layerId)
{
    setLayer(entNameOf(layerId));
}

OdString OdDbEntity::linetype() const
{
    // An empty name stands for ByLayer. The difference matters on writing: group 6 is left out for
    // the empty name, while a "ByLayer" that was set or read as text is written out.
    return m_linetype.isEmpty() ? OdString(QStringLiteral("ByLayer")) : m_linetype;
}

void OdDbEntity::setLinetype(const OdString& name)
{
    commonChanged();
    m_linetype = name;
}

OdDbObjectId OdDbEntity::linetypeId() const
{
    const OdDbDatabase* db = database();
    return db ? entRecordOf(db, db->getLinetypeTableId(), linetype()) : OdDbObjectId();
}

// The true colour wins over the index when its flag is set. Otherwise index 256 means by layer, 0
// by block, and other values go to byACI. The bytes are taken from the top down: 0xFF8000 gives
// red 255, green 128, blue 0.
OdCmEntityColor OdDbEntity::color() const
{
    if (m_flags & kHasTrueColor)
        return OdCmEntityColor(OdUInt8(m_trueColor >> 16), OdUInt8(m_trueColor >> 8), OdUInt8(m_trueColor));
    if (m_colorIndex == 256)
        return OdCmEntityColor::byMethod(OdCmEntityColor::kByLayer);
    if (m_colorIndex == 0)
        return OdCmEntityColor::byMethod(OdCmEntityColor::kByBlock);
    return OdCmEntityColor::byACI(m_colorIndex);
}

void OdDbEntity::setColor(const OdCmEntityColor& color)
{
    commonChanged();
    if (color.isByColor()) {
        m_flags |= kHasTrueColor;
        // Packs the colour as file group 420 has it: red 255, green 128, blue 0 give 0xFF8000,
        // which is 16744448.
        m_trueColor = (OdUInt32(color.red()) << 16) | (OdUInt32(color.green()) << 8) | color.blue();
        if (m_colorIndex == 0 || m_colorIndex == 256)
            m_colorIndex = 7;
        return;
    }
    // Clearing the flag is enough: m_trueColor keeps its old value, but the getter and the writers
    // look at it only when the flag is set.
    m_flags &= OdUInt8(~kHasTrueColor);
    m_colorIndex = color.colorIndex();
}

void OdDbEntity::setColorIndex(OdInt16 index)
{
    commonChanged();
    m_flags &= OdUInt8(~kHasTrueColor);
    m_colorIndex = index;
}

void OdDbEntity::setLineWeight(OdDb::LineWeight weight)
{
    commonChanged();
    m_lineWeight = OdInt16(weight);
}

OdCmTransparency OdDbEntity::transparency() const
{
    OdCmTransparency t;
    // Without the flag the default-constructed value is returned. The flag and not the number
    // decides, so a stored 0 still counts as a transparency that was given.
    if (m_flags & kHasTransparency)
        t.serializeIn(m_transparency);
    return t;
}

void OdDbEntity::setTransparency(const OdCmTransparency& transparency)
{
    commonChanged();
    m_transparency = transparency.serializeOut();
    // By layer is expressed by the absence of group 440, so this method clears the flag and the
    // group is not written. The other methods set it.
    if (transparency.method() == OdCmTransparency::kByLayer)
        m_flags &= OdUInt8(~kHasTransparency);
    else
        m_flags |= kHasTransparency;
}

void OdDbEntity::setLinetypeScale(double scale)
{
    commonChanged();
    m_linetypeScale = scale;
}

void OdDbEntity::setVisibility(bool visible)
{
    commonChanged();
    if (visible)
        m_flags &= OdUInt8(~kInvisible);
    else
        m_flags |= kInvisible;
}

// Puts the common properties back to what a file means when it leaves their groups out; these are
// also the values that the writers omit. Setting m_flags to 0 drops the change marks, the paper
// space flag and the invisible flag as well, so this belongs before the groups are read and not
// after.
void OdDbEntity::dxfResetCommon()
{
    m_layer = layerZero();
    m_linetype.clear();
    m_trueColor = 0;
    m_transparency = 0;
    m_linetypeScale = 1.0;
    m_colorIndex = 256;
    m_lineWeight = OdDb::kLnWtByLayer;
    m_flags = 0;
}

// Takes the filer's current group if it is a common property, and returns false for other codes
// without reading the value, so the caller can still offer the group elsewhere. dxfCommonFromText
// handles the same codes from plain text; a code added to one belongs in the other.
bool OdDbEntity::dxfInCommon(OdDbDxfInFiler* filer)
{
    switch (filer->code()) {
    case 8: m_layer = filer->rdName(); return true;
    case 6: m_linetype = filer->rdName(); return true;
    case 62: m_colorIndex = filer->rdInt16(); return true;
    case 420:
        // Only the low 24 bits are colour, so a negative number in the file is cut down too: -1
        // becomes 0xFFFFFF.
        m_trueColor = OdUInt32(filer->rdInt32()) & 0xFFFFFF;
        m_flags |= kHasTrueColor;
        return true;
    case 370: m_lineWeight = filer->rdInt16(); return true;
    case 48: m_linetypeScale = filer->rdDouble(); return true;
    case 60:
        m_flags = filer->rdInt16() != 0 ? OdUInt8(m_flags | kInvisible) : OdUInt8(m_flags & ~kInvisible);
        return true;
    case 67:
        m_flags = filer->rdInt16() != 0 ? OdUInt8(m_flags | kPaperSpace) : OdUInt8(m_flags & ~kPaperSpace);
        return true;
    case 440:
        m_transparency = OdUInt32(filer->rdInt32());
        m_flags |= kHasTransparency;
        return true;
    default: return false;
    }
}

void OdDbEntity::dxfCommonFromText(int code, std::string_view text, const OdString& string)
{
    // Number texts may be padded with blanks, hence the trimming. Text that is no number, or one
    // too big for its type, counts as 0, which is what Qt's conversions return. Layer and line
    // type use string, the value already decoded, and not these raw bytes.
    const QByteArray bytes = QByteArray(text.data(), int(text.size())).trimmed();
    switch (code) {
    case 8: m_layer = string; break;
    case 6: m_linetype = string; break;
    case 62: m_colorIndex = OdInt16(bytes.toInt()); break;
    case 420:
        // Read as 64 bits and then cut down, because a value such as 4294967295 does not fit an
        // int, and toInt would turn it into 0. Group 440 is read this way for the same reason.
        m_trueColor = OdUInt32(bytes.toLongLong()) & 0xFFFFFF;
        m_flags |= kHasTrueColor;
        break;
    case 370: m_lineWeight = OdInt16(bytes.toInt()); break;
    case 48: m_linetypeScale = bytes.toDouble(); break;
    case 60: m_flags = bytes.toInt() != 0 ? OdUInt8(m_flags | kInvisible) : OdUInt8(m_flags & ~kInvisible); break;
    case 67: m_flags = bytes.toInt() != 0 ? OdUInt8(m_flags | kPaperSpace) : OdUInt8(m_flags & ~kPaperSpace); break;
    case 440:
        m_transparency = OdUInt32(bytes.toLongLong());
        m_flags |= kHasTransparency;
        break;
    default: break;
    }
}

// Makes the common properties as a list of text groups, under the same conditions as dxfOutFields:
// default values are left out, R12 gets no 370, 48 or 60, and 420 and 440 start with kDHL_1018.
// Unlike dxfOutFields it reports nothing as dropped, and it looks only at the entity's own paper
// space flag.
void OdDbEntity::dxfCommonGroups(OdDxfGroupList& out, OdDb::DwgVersion version) const
{
    const bool r12 = version <= OdDb::kDHL_1009;
    std::string text;
    const auto number = [&](int code, OdInt64 v) { out.append(code, std::to_string(v)); };
    if (m_flags & kPaperSpace)
        number(67, 1);
    out.append(8, m_layer.toStdString());
    if (!m_linetype.isEmpty())
        out.append(6, m_linetype.toStdString());
    if (m_colorIndex != 256)
        number(62, m_colorIndex);
    if (!r12 && m_lineWeight != OdDb::kLnWtByLayer)
        number(370, m_lineWeight);
    if (!r12 && m_linetypeScale != 1.0) {
        odDxfFormatReal(m_linetypeScale, 16, text);
        out.append(48, text);
    }
    if (!r12 && (m_flags & kInvisible))
        number(60, 1);
    if (version >= OdDb::kDHL_1018 && (m_flags & kHasTrueColor))
        number(420, OdInt64(m_trueColor));
    if (version >= OdDb::kDHL_1018 && (m_flags & kHasTransparency))
        number(440, OdInt32(m_transparency));
}

// Writes what all entities share. The classes below call this before their own marker, so the
// common groups stand under "AcDbEntity". A property at its default is left out, except for the
// layer, which is written in any case.
void OdDbEntity::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    filer->wrSubclassMarker("AcDbEntity");
    const bool r12 = filer->isR12();
    // Either source is enough: the entity's own flag, or the filer's state for the space whose
    // entities are being written.
    if ((m_flags & kPaperSpace) || filer->inPaperSpace())
        filer->wrInt16(67, 1);
    filer->wrString(8, m_layer);
    if (!m_linetype.isEmpty())
        filer->wrString(6, m_linetype);
    if (m_colorIndex != 256)
        filer->wrInt16(62, m_colorIndex);
    // R12 has no lineweight (370 is left out and counted), nor an
    // entity's line type scale or visibility (codes it has elsewhere).
    if (m_lineWeight != OdDb::kLnWtByLayer)
        filer->wrInt16(370, m_lineWeight);
    if (m_linetypeScale != 1.0) {
        if (r12)
            filer->writer().dropped(48);
        else
            filer->wrDouble(48, m_linetypeScale);
    }
    if (m_flags & kInvisible) {
        if (r12)
            filer->writer().dropped(60);
        else
            filer->wrInt16(60, 1);
    }
    // The value goes out as a signed 32-bit number, which is also how dxfInCommon reads it. An
    // older file shows just the index written above as group 62.
    if (filer->dwgVersion() >= OdDb::kDHL_1018 && (m_flags & kHasTrueColor))
        filer->wrInt32(420, OdInt32(m_trueColor));
    if (filer->dwgVersion() >= OdDb::kDHL_1018 && (m_flags & kHasTransparency))
        filer->wrInt32(440, OdInt32(m_transparency));
    if (r12 && (m_flags & kHasTrueColor))
        filer->writer().dropped(420);
    if (r12 && (m_flags & kHasTransparency))
        filer->writer().dropped(440);
}

// --- lines and points -------------------------------------------------------------

void OdDbLine::setStartPoint(const OdGePoint3d& p)
{
    graphicsChanged();
    m_start = p;
}

void OdDbLine::setEndPoint(const OdGePoint3d& p)
{
    graphicsChanged();
    m_end = p;
}

void OdDbLine::setThickness(double thickness)
{
    graphicsChanged();
    m_thickness = thickness;
}

void OdDbLine::setNormal(const OdGeVector3d& normal)
{
    graphicsChanged();
    m_normal = normal;
}

void OdDbLine::dxfInFields(OdDbDxfInFiler* filer)
{
    // The object may hold values from before, and a file leaves out groups at their default, so
    // each field is reset first. These defaults must match the tests in dxfOutFields: a thickness
    // of 0 is not written and has to be read back as 0.
    m_start = m_end = OdGePoint3d();
    m_thickness = 0.0;
    m_normal = kEntZAxis;
    while (filer->nextItem()) {
        switch (filer->code()) {
        case 10: m_start = filer->rdPoint3d(); break;
        case 11: m_end = filer->rdPoint3d(); break;
        case 39: m_thickness = filer->rdDouble(); break;
        case 210: m_normal = filer->rdVector3d(); break;
        // The filer decides what becomes of the group: it is held in its place to be written back,
        // or read as a common property if it is one. Without this call the group would be lost on
        // the next save.
        default: filer->keep(); break;
        }
    }
}

void OdDbLine::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker("AcDbLine");
    if (m_thickness != 0.0)
        filer->wrDouble(39, m_thickness);
    // Line ends are world points in DXF whatever the normal is, so they are written unchanged,
    // unlike the centre of a circle.
    filer->wrPoint3d(10, m_start);
    filer->wrPoint3d(11, m_end);
    if (m_normal != kEntZAxis)
        filer->wrVector3d(210, m_normal);
}

void OdDbPoint::setPosition(const OdGePoint3d& p)
{
    assertWriteEnabled();
    m_position = p;
}

void OdDbPoint::dxfInFields(OdDbDxfInFiler* filer)
{
    m_position = OdGePoint3d();
    m_thickness = 0.0;
    m_normal = kEntZAxis;
    m_xAxisAngle = 0.0;
    while (filer->nextItem()) {
        switch (filer->code()) {
        case 10: m_position = filer->rdPoint3d(); break;
        case 39: m_thickness = filer->rdDouble(); break;
        case 210: m_normal = filer->rdVector3d(); break;
        case 50: m_xAxisAngle = filer->rdDouble(); break;
        default: filer->keep(); break;
        }
    }
}

void OdDbPoint::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker("AcDbPoint");
    filer->wrPoint3d(10, m_position);
    if (m_thickness != 0.0)
        filer->wrDouble(39, m_thickness);
    if (m_normal != kEntZAxis)
        filer->wrVector3d(210, m_normal);
    if (m_xAxisAngle != 0.0)
        filer->wrDouble(50, m_xAxisAngle);
}

// --- circles, arcs, ellipses ------------------------------------------------------

void OdDbCircle::setCenter(const OdGePoint3d& center)
{
    graphicsChanged();
    m_center = center;
}

void OdDbCircle::setRadius(double radius)
{
    graphicsChanged();
    m_radius = radius;
}

void OdDbCircle::setThickness(double thickness)
{
    graphicsChanged();
    m_thickness = thickness;
}

void OdDbCircle::setNormal(const OdGeVector3d& normal)
{
    graphicsChanged();
    m_normal = normal;
}

// Sets the fields that circles and arcs share to the file's defaults. Both readers must call it
// before their loop.
void OdDbCircle::resetCircle()
{
    m_center = OdGePoint3d();
    m_radius = 0.0;
    m_thickness = 0.0;
    m_normal = kEntZAxis;
}

// The groups an arc has in common with a circle. The result tells the caller whether the group was
// used; on false its value has not been read and the caller must keep it or take it itself.
bool OdDbCircle::dxfInCircleField(OdDbDxfInFiler* filer)
{
    switch (filer->code()) {
    case 10: m_center = filer->rdPoint3d(); return true;
    case 40: m_radius = filer->rdDouble(); return true;
    case 39: m_thickness = filer->rdDouble(); return true;
    case 210: m_normal = filer->rdVector3d(); return true;
    default: return false;
    }
}

void OdDbCircle::dxfOutCircle(OdDbDxfOutFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker("AcDbCircle");
    if (m_thickness != 0.0)
        filer->wrDouble(39, m_thickness);
    // The centre is held in world coordinates and goes back into the plane of the normal here.
    // Group 210 below has to carry that same normal, or a reader would place the circle elsewhere.
    filer->wrPoint3d(10, entWorldToPlane(m_center, m_normal));
    filer->wrDouble(40, m_radius);
    if (m_normal != kEntZAxis)
        filer->wrVector3d(210, m_normal);
}

void OdDbCircle::dxfInFields(OdDbDxfInFiler* filer)
{
    resetCircle();
    while (filer->nextItem())
        if (!dxfInCircleField(filer))
            filer->keep();
    // The conversion waits for the end of the loop because the normal (210) usually comes after
    // the centre (10) in the file. Done at group 10, it would use the default Z axis and leave the
    // centre where it was.
    m_center = entPlaneToWorld(m_center, m_normal);
}

void OdDbCircle::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    dxfOutCircle(filer);
}

double OdDbArc::startAngle() const { return m_startAngle / kEntDegrees; }

void OdDbArc::setStartAngle(double radians)
{
    graphicsChanged();
    m_startAngle = radians * kEntDegrees;
}

double OdDbArc::endAngle() const { return m_endAngle / kEntDegrees; }

void OdDbArc::setEndAngle(double radians)
{
    graphicsChanged();
    m_endAngle = radians * kEntDegrees;
}

void OdDbArc::dxfInFields(OdDbDxfInFiler* filer)
{
    resetCircle();
    m_startAngle = m_endAngle = 0.0;
    // The angles stay in degrees as read. The arc's own codes are tried first, then those of the
    // circle, and what neither takes is kept.
    while (filer->nextItem()) {
        if (filer->code() == 50)
            m_startAngle = filer->rdDouble();
        else if (filer->code() == 51)
            m_endAngle = filer->rdDouble();
        else if (!dxfInCircleField(filer))
            filer->keep();
    }
    m_center = entPlaneToWorld(m_center, m_normal);
}

void OdDbArc::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    // The circle's part comes first under its own marker, then the angles under "AcDbArc", in the
    // order of the markers listed for the class. Both angles are written even when they are 0.
    dxfOutCircle(filer);
    filer->wrSubclassMarker("AcDbArc");
    filer->wrDouble(50, m_startAngle);
    filer->wrDouble(51, m_endAngle);
}

void OdDbEllipse::set(const OdGePoint3d& center, const OdGeVector3d& normal, const OdGeVector3d& majorAxis,
                      double radiusRatio, double startParam, double endParam)
{
    graphicsChanged();
    m_center = center;
    m_normal = normal;
    m_majorAxis = majorAxis;
    m_ratio = radiusRatio;
    m_startParam = startParam;
    m_endParam = endParam;
}

void OdDbEllipse::dxfInFields(OdDbDxfInFiler* filer)
{
    m_center = OdGePoint3d();
    // Without further groups the ellipse is a full one: parameters from 0 to 2 pi, in radians,
    // with a ratio of 1. The centre and the major axis, a vector from the centre, are world values
    // in DXF, so no plane conversion follows the loop.
    m_majorAxis = OdGeVector3d(1.0, 0.0, 0.0);
    m_normal = kEntZAxis;
    m_ratio = 1.0;
    m_startParam = 0.0;
    m_endParam = 6.283185307179586;
    while (filer->nextItem()) {
        switch (filer->code()) {
        case 10: m_center = filer->rdPoint3d(); break;
        case 11: m_majorAxis = filer->rdVector3d(); break;
        case 210: m_normal = filer->rdVector3d(); break;
        case 40: m_ratio = filer->rdDouble(); break;
        case 41: m_startParam = filer->rdDouble(); break;
        case 42: m_endParam = filer->rdDouble(); break;
        default: filer->keep(); break;
        }
    }
}

void OdDbEllipse::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker("AcDbEllipse");
    filer->wrPoint3d(10, m_center);
    filer->wrVector3d(11, m_majorAxis);
    if (m_normal != kEntZAxis)
        filer->wrVector3d(210, m_normal);
    filer->wrDouble(40, m_ratio);
    filer->wrDouble(41, m_startParam);
    filer->wrDouble(42, m_endParam);
}

// --- text -------------------------------------------------------------------------

void OdDbText::setPosition(const OdGePoint3d& p)
{
    graphicsChanged();
    m_position = p;
}

void OdDbText::setHeight(double height)
{
    graphicsChanged();
    m_height = height;
}

void OdDbText::setTextString(const OdString& text)
{
    graphicsChanged();
    m_text = text;
}

double OdDbText::rotation() const { return m_rotation / kEntDegrees; }

void OdDbText::setRotation(double radians)
{
    graphicsChanged();
    m_rotation = radians * kEntDegrees;
}

double OdDbText::oblique() const { return m_oblique / kEntDegrees; }

OdString OdDbText::textStyleName() const
{
    // An empty style means the file named none. Readers of the property see "Standard", while the
    // writer leaves group 7 out, so an unchanged text does not gain a group.
    return m_style.isEmpty() ? OdString(QStringLiteral("Standard")) : m_style;
}

void OdDbText::setTextStyleName(const OdString& name)
{
    graphicsChanged();
    m_style = name;
}

void OdDbText::setHorizontalMode(OdInt16 mode)
{
    graphicsChanged();
    m_horizontal = mode;
}

void OdDbText::setVerticalMode(OdInt16 mode)
{
    graphicsChanged();
    m_vertical = mode;
}

void OdDbText::setAlignmentPoint(const OdGePoint3d& p)
{
    graphicsChanged();
    m_alignment = p;
    // Remembers that an alignment point was given. The point alone can't tell, since (0, 0, 0) is
    // a valid place; without the flag group 11 would not be written.
    m_hasAlignment = true;
}

void OdDbText::resetText()
{
    m_text.clear();
    m_style.clear();
    m_position = m_alignment = OdGePoint3d();
    m_normal = kEntZAxis;
    m_height = 0.0;
    m_rotation = 0.0;
    m_widthFactor = 1.0;
    m_oblique = 0.0;
    m_thickness = 0.0;
    m_generation = m_horizontal = m_vertical = 0;
    m_hasAlignment = false;
}

// Must run once after all groups are read, when the normal is final; a second call would turn the
// points again. An alignment point that was not given needs no test, because the origin maps to
// itself.
void OdDbText::textPointsToWorld()
{
    m_position = entPlaneToWorld(m_position, m_normal);
    m_alignment = entPlaneToWorld(m_alignment, m_normal);
}

// The text groups shared by texts, attributes and definitions. Code 73 is left out on purpose: for
// a text it is the vertical mode, but for an attribute it is the field length, with the vertical
// mode in 74. Each caller handles it for itself.
bool OdDbText::dxfInTextField(OdDbDxfInFiler* filer)
{
    switch (filer->code()) {
    case 39: m_thickness = filer->rdDouble(); return true;
    case 10: m_position = filer->rdPoint3d(); return true;
    case 40: m_height = filer->rdDouble(); return true;
    case 1: m_text = filer->rdString(); return true;
    case 50: m_rotation = filer->rdDouble(); return true;
    case 41: m_widthFactor = filer->rdDouble(); return true;
    case 51: m_oblique = filer->rdDouble(); return true;
    case 7: m_style = filer->rdName(); return true;
    case 71: m_generation = filer->rdInt16(); return true;
    case 72: m_horizontal = filer->rdInt16(); return true;
    case 11:
        m_alignment = filer->rdPoint3d();
        m_hasAlignment = true;
        return true;
    case 210: m_normal = filer->rdVector3d(); return true;
    default: return false;
    }
}

void OdDbText::dxfOutText(OdDbDxfOutFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker("AcDbText");
    if (m_thickness != 0.0)
        filer->wrDouble(39, m_thickness);
    filer->wrPoint3d(10, entWorldToPlane(m_position, m_normal));
    filer->wrDouble(40, m_height);
    filer->wrString(1, m_text);
    if (m_rotation != 0.0)
        filer->wrDouble(50, m_rotation);
    if (m_widthFactor != 1.0)
        filer->wrDouble(41, m_widthFactor);
    if (m_oblique != 0.0)
        filer->wrDouble(51, m_oblique);
    if (!m_style.isEmpty())
        filer->wrString(7, m_style);
    if (m_generation != 0)
        filer->wrInt16(71, m_generation);
    if (m_horizontal != 0)
        filer->wrInt16(72, m_horizontal);
    if (m_hasAlignment)
        filer->wrPoint3d(11, entWorldToPlane(m_alignment, m_normal));
    if (m_normal != kEntZAxis)
        filer->wrVector3d(210, m_normal);
}

void OdDbText::dxfInFields(OdDbDxfInFiler* filer)
{
    resetText();
    while (filer->nextItem()) {
        if (filer->code() == 73)
            m_vertical = filer->rdInt16();
        else if (!dxfInTextField(filer))
            filer->keep();
    }
    textPointsToWorld();
}

void OdDbText::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    dxfOutText(filer);
    // DXF gives a text the marker "AcDbText" twice, and the vertical mode belongs after the
    // second. It is therefore written here and not in dxfOutText, which attributes use as well.
    filer->wrSubclassMarker("AcDbText");
    if (m_vertical != 0)
        filer->wrInt16(73, m_vertical);
}

namespace {
// The groups of an attribute's or a definition's own subclass, after those
// of its text: the tag (2), the flags (70), the field length (73), the
// vertical mode (74) and a definition's prompt (3).
struct AttributeFields
{
    // The members refer straight to the fields of the object being read, so reading through them
    // fills the object. The struct is built for one call, in this order of members, and must not
    // outlive it.
    OdString& tag;
    OdString* prompt; // a definition's only
    OdInt16& flags;
    OdInt16& fieldLength;
    OdInt16& vertical;
};

// Reads the groups into fields (cleared first); the other groups go to
// textField, the text's reader, and are kept when it does not take them.
template <class TextField>
void dxfInAttributeFields(OdDbDxfInFiler* filer, const char* subclass, const AttributeFields& fields,
                          TextField textField)
{
    fields.tag.clear();
    if (fields.prompt)
        fields.prompt->clear();
    // The vertical mode is not cleared here: the callers run resetText first, which sets it to 0.
    fields.flags = 0;
    fields.fieldLength = 0;
    while (filer->nextItem()) {
        // Codes 2, 70, 73 and 74 count as the attribute's own after its marker, or in files
        // without markers, such as R12, where position tells nothing.
        const bool own = filer->inSubclass(subclass) || filer->readWithoutMarkers();
        const int code = filer->code();
        if (own && code == 3 && fields.prompt)
            *fields.prompt = filer->rdString();
        else if (own && code == 2)
            fields.tag = filer->rdString();
        else if (own && code == 70)
            fields.flags = filer->rdInt16();
        else if (own && code == 73)
            fields.fieldLength = filer->rdInt16();
        else if (own && code == 74)
            fields.vertical = filer->rdInt16();
        else if (filer->inSubclass(subclass) || !textField(filer))
            filer->keep();
    }
}

void dxfOutAttributeFields(OdDbDxfOutFiler* filer, const char* subclass, const OdString* prompt, const OdString& tag,
                           OdInt16 flags, OdInt16 fieldLength, OdInt16 vertical)
{
    filer->wrSubclassMarker(subclass);
    // The pointer tells a definition from an attribute. A definition writes its prompt even when
    // it is empty.
    if (prompt)
        filer->wrString(3, *prompt);
    filer->wrString(2, tag);
    filer->wrInt16(70, flags);
    if (fieldLength != 0)
        filer->wrInt16(73, fieldLength);
    if (vertical != 0)
        filer->wrInt16(74, vertical);
}
} // namespace

void OdDbAttributeDefinition::setTag(const OdString& tag)
{
    assertWriteEnabled();
    m_tag = tag;
}

void OdDbAttributeDefinition::setPrompt(const OdString& prompt)
{
    assertWriteEnabled();
    m_prompt = prompt;
}

void OdDbAttributeDefinition::dxfInFields(OdDbDxfInFiler* filer)
{
    resetText();
    // The lambda lends the shared reader access to dxfInTextField of this object. resetText has to
    // come before it and the conversion to world points after it.
    dxfInAttributeFields(filer, "AcDbAttributeDefinition", {m_tag, &m_prompt, m_attFlags, m_fieldLength, m_vertical},
                         [this](OdDbDxfInFiler* f) { return dxfInTextField(f); });
    textPointsToWorld();
}

void OdDbAttributeDefinition::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    dxfOutText(filer);
    dxfOutAttributeFields(filer, "AcDbAttributeDefinition", &m_prompt, m_tag, m_attFlags, m_fieldLength, m_vertical);
}

void OdDbAttribute::setTag(const OdString& tag)
{
    assertWriteEnabled();
    m_tag = tag;
}

void OdDbAttribute::dxfInFields(OdDbDxfInFiler* filer)
{
    resetText();
    dxfInAttributeFields(filer, "AcDbAttribute", {m_tag, nullptr, m_attFlags, m_fieldLength, m_vertical},
                         [this](OdDbDxfInFiler* f) { return dxfInTextField(f); });
    textPointsToWorld();
}

void OdDbAttribute::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    dxfOutText(filer);
    dxfOutAttributeFields(filer, "AcDbAttribute", nullptr, m_tag, m_attFlags, m_fieldLength, m_vertical);
}

// --- multiline text ---------------------------------------------------------------

namespace {
// Bits for the optional groups a text came with or was given by a setter. They let the writer tell
// a value that happens to equal the default from a group that was absent, so an unchanged text
// gains and loses none of these groups.
enum MTextPresent : OdUInt8
{
    kMtWidth = 1,
    kMtFlow = 2,
    kMtDirection = 4,
    kMtRotation = 8,
    kMtSpacing = 16,
    kMtSpacingFactor = 32,
};
} // namespace

void OdDbMText::setLocation(const OdGePoint3d& p)
{
    graphicsChanged();
    m_location = p;
}

void OdDbMText::setTextHeight(double height)
{
    graphicsChanged();
    m_height = height;
}

void OdDbMText::setWidth(double width)
{
    graphicsChanged();
    m_width = width;
    // Marks the width as present, so that group 41 is written from now on, even for a width of 0.
    m_present |= kMtWidth;
}

void OdDbMText::setContents(const OdString& text)
{
    graphicsChanged();
    m_contents = text;
}

void OdDbMText::setAttachment(OdInt16 attachment)
{
    graphicsChanged();
    m_attachment = attachment;
}

void OdDbMText::setTextStyleName(const OdString& name)
{
    graphicsChanged();
    m_style = name;
}

void OdDbMText::setDirection(const OdGeVector3d& direction)
{
    graphicsChanged();
    m_direction = direction;
    m_present |= kMtDirection;
}

void OdDbMText::setNormal(const OdGeVector3d& normal)
{
    graphicsChanged();
    m_normal = normal;
}

void OdDbMText::dxfInFields(OdDbDxfInFiler* filer)
{
    m_location = OdGePoint3d();
    m_normal = kEntZAxis;
    m_direction = OdGeVector3d(1.0, 0.0, 0.0);
    m_contents.clear();
    m_style.clear();
    m_height = m_width = m_rotation = 0.0;
    m_spacingFactor = 1.0;
    m_attachment = 1;
    m_flow = 1;
    m_spacingStyle = 1;
    m_present = 0;
    while (filer->nextItem()) {
        switch (filer->code()) {
        case 10: m_location = filer->rdPoint3d(); break;
        case 40: m_height = filer->rdDouble(); break;
        case 41:
            m_width = filer->rdDouble();
            m_present |= kMtWidth;
            break;
        case 71: m_attachment = filer->rdInt16(); break;
        case 72:
            m_flow = filer->rdInt16();
            m_present |= kMtFlow;
            break;
        case 1:
        // Long contents come as several 3 groups and a final 1. Each piece is appended in file
        // order, which rebuilds the text without having to know which piece is last.
        case 3: m_contents += filer->rdString(); break;
        case 7: m_style = filer->rdName(); break;
        case 210: m_normal = filer->rdVector3d(); break;
        case 11:
            m_direction = filer->rdVector3d();
            m_present |= kMtDirection;
            break;
        case 50:
            // Later 50 groups are column heights.
            if (m_present & kMtRotation) {
                // Only the first 50 is the rotation. Keeping the later ones leaves them in place
                // for writing and stops a column height from replacing the angle.
                filer->keep();
                break;
            }
            m_rotation = filer->rdDouble();
            m_present |= kMtRotation;
            break;
        case 73:
            m_spacingStyle = filer->rdInt16();
            m_present |= kMtSpacing;
            break;
        case 44:
            m_spacingFactor = filer->rdDouble();
            m_present |= kMtSpacingFactor;
            break;
        default: filer->keep(); break;
        }
    }
}

void OdDbMText::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker("AcDbMText");
    filer->wrPoint3d(10, m_location);
    filer->wrDouble(40, m_height);
    if (m_present & kMtWidth)
        filer->wrDouble(41, m_width);
    filer->wrInt16(71, m_attachment);
    if (m_present & kMtFlow)
        filer->wrInt16(72, m_flow);
    // The text in pieces of 250 characters: "3" groups, then the last in "1".
    const int chunk = 250;
    int at = 0;
    // The test is "more than 250 left", so a text of exactly 250 characters goes whole into the 1
    // group, and 600 characters make pieces of 250, 250 and 100. The last group is written even
    // for an empty text.
    while (m_contents.size() - at > chunk) {
        int size = chunk;
        // A character outside the 16-bit range takes two units in a QString. If a piece would end
        // between them it gives the first back, so 260 units with a pair at 249 and 250 are split
        // into 249 and 11, and neither group holds half a character.
        if (m_contents.at(at + size - 1).isHighSurrogate())
            --size;
        filer->wrString(3, m_contents.mid(at, size));
        at += size;
    }
    filer->wrString(1, m_contents.mid(at));
    if (!m_style.isEmpty())
        filer->wrString(7, m_style);
    if (m_normal != kEntZAxis)
        filer->wrVector3d(210, m_normal);
    if (m_present & kMtDirection)
        filer->wrVector3d(11, m_direction);
    if (m_present & kMtRotation)
        filer->wrDouble(50, m_rotation);
    if (m_present & kMtSpacing)
        filer->wrInt16(73, m_spacingStyle);
    if (m_present & kMtSpacingFactor)
        filer->wrDouble(44, m_spacingFactor);
}

// --- block references -------------------------------------------------------------

void OdDbBlockReference::setBlockName(const OdString& name)
{
    assertWriteEnabled();
    m_blockName = name;
}

// The block is stored by name and looked up in the block table at each call. A reference in no
// database gives a null id, and so does a table that can't be opened.
OdDbObjectId OdDbBlockReference::blockTableRecord() const
{
    const OdDbDatabase* db = database();
    return db ? entRecordOf(db, db->getBlockTableId(), m_blockName) : OdDbObjectId();
}

void OdDbBlockReference::setPosition(const OdGePoint3d& p)
{
    assertWriteEnabled();
    m_position = p;
}

void OdDbBlockReference::setScaleFactors(const OdGeVector3d& scale)
{
    assertWriteEnabled();
    m_scale = scale;
}

double OdDbBlockReference::rotation() const { return m_rotation / kEntDegrees; }

void OdDbBlockReference::setRotation(double radians)
{
    assertWriteEnabled();
    m_rotation = radians * kEntDegrees;
}

OdDbObjectId OdDbBlockReference::appendAttribute(OdDbAttribute* attribute)
{
    if (!attribute)
        throw OdError(eNullPtr, OdString("A block reference takes an attribute"));
    OdDbDatabase* db = database();
    // The attribute becomes an object of the same database with this reference as its owner, so
    // the reference has to be in the database first and have an id to give.
    if (!db || !isDBRO())
        throw OdError(eNotInDatabase, OdString("The block reference is in no database"));
    assertWriteEnabled();
    const OdDbObjectId id = db->addOdDbObject(attribute, objectId());
    m_attributes.append(id);
    // The list of attributes in a file is closed by one sequence end. It is made with the first
    // attribute and shared by the later ones.
    if (m_seqEnd.isNull())
        m_seqEnd = db->addOdDbObject(OdRxObjectImpl<OdDbSequenceEnd>::createObject().get(), objectId());
    return id;
}

// Takes over the ids of attributes and a sequence end that exist already, replacing what was
// there. It creates nothing and makes no write check, unlike appendAttribute.
void OdDbBlockReference::setLoadedSubentities(const OdArray<OdDbObjectId>& attributes, const OdDbObjectId& seqEnd)
{
    m_attributes = attributes;
    m_seqEnd = seqEnd;
}

void OdDbBlockReference::dxfInFields(OdDbDxfInFiler* filer)
{
    m_blockName.clear();
    m_position = OdGePoint3d();
    // The scales default to 1 and not 0, and the array to one column and one row, matching what
    // the writer leaves out. m_minsert is not touched by this function; isA and the marker written
    // depend on what it was before.
    m_scale = OdGeVector3d(1.0, 1.0, 1.0);
    m_normal = kEntZAxis;
    m_rotation = m_columnSpacing = m_rowSpacing = 0.0;
    m_columns = m_rows = 1;
    m_attributesFollow = false;
    while (filer->nextItem()) {
        switch (filer->code()) {
        case 66: m_attributesFollow = filer->rdInt16() != 0; break;
        case 2: m_blockName = filer->rdName(); break;
        case 10: m_position = filer->rdPoint3d(); break;
        case 41: m_scale.x = filer->rdDouble(); break;
        case 42: m_scale.y = filer->rdDouble(); break;
        case 43: m_scale.z = filer->rdDouble(); break;
        case 50: m_rotation = filer->rdDouble(); break;
        case 70: m_columns = filer->rdInt16(); break;
        case 71: m_rows = filer->rdInt16(); break;
        case 44: m_columnSpacing = filer->rdDouble(); break;
        case 45: m_rowSpacing = filer->rdDouble(); break;
        case 210: m_normal = filer->rdVector3d(); break;
        default: filer->keep(); break;
        }
    }
    // As for circles, the insertion point can be placed once the normal has been read.
    m_position = entPlaneToWorld(m_position, m_normal);
}

void OdDbBlockReference::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(m_minsert ? "AcDbMInsertBlock" : "AcDbBlockReference");
    // Attributes follow, or at least the sequence end a file gave.
    bool attributes = m_seqEnd.isValid() && !m_seqEnd.isErased();
    // Group 66 is worked out from the objects that exist now and not from the m_attributesFollow
    // that was read: attributes may have been added or erased since. One living attribute or
    // sequence end is enough.
    for (const OdDbObjectId& id : m_attributes)
        attributes = attributes || (id.isValid() && !id.isErased());
    if (attributes)
        filer->wrInt16(66, 1);
    filer->wrString(2, filer->blockNameInFile(m_blockName));
    filer->wrPoint3d(10, entWorldToPlane(m_position, m_normal));
    if (m_scale.x != 1.0)
        filer->wrDouble(41, m_scale.x);
    if (m_scale.y != 1.0)
        filer->wrDouble(42, m_scale.y);
    if (m_scale.z != 1.0)
        filer->wrDouble(43, m_scale.z);
    if (m_rotation != 0.0)
        filer->wrDouble(50, m_rotation);
    if (m_columns != 1)
        filer->wrInt16(70, m_columns);
    if (m_rows != 1)
        filer->wrInt16(71, m_rows);
    if (m_columnSpacing != 0.0)
        filer->wrDouble(44, m_columnSpacing);
    if (m_rowSpacing != 0.0)
        filer->wrDouble(45, m_rowSpacing);
    if (m_normal != kEntZAxis)
        filer->wrVector3d(210, m_normal);
}

// --- block begin and end ----------------------------------------------------------

void OdDbBlockBegin::setBlockName(const OdString& name)
{
    assertWriteEnabled();
    m_name = name;
}

void OdDbBlockBegin::setBlockFlags(OdInt16 flags)
{
    assertWriteEnabled();
    m_blockFlags = flags;
}

void OdDbBlockBegin::setOrigin(const OdGePoint3d& origin)
{
    assertWriteEnabled();
    m_origin = origin;
}

void OdDbBlockBegin::dxfInFields(OdDbDxfInFiler* filer)
{
    m_name.clear();
    m_path.clear();
    m_description.clear();
    m_origin = OdGePoint3d();
    m_blockFlags = 0;
    bool secondName = false;
    while (filer->nextItem()) {
        switch (filer->code()) {
        case 2: m_name = filer->rdString(); break;
        case 70: m_blockFlags = filer->rdInt16(); break;
        case 10: m_origin = filer->rdPoint3d(); break;
        case 3:
            // The name again.
            if (secondName) {
                filer->keep();
                break;
            }
            // The value is not needed, since the name comes from group 2, but the group must still
            // be read as a typed field: the writer puts out a 3 as well, and kept groups find
            // their place by counting typed fields.
            filer->rdString();
            secondName = true;
            break;
        case 1: m_path = filer->rdString(); break;
        case 4: m_description = filer->rdString(); break;
        default: filer->keep(); break;
        }
    }
}

void OdDbBlockBegin::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    // The block record's name rules.
    OdString name = m_name;
    OdDbObjectPtr owner;
    // When the owner can be opened and is a block record, its present name replaces the one read
    // from the file, so a renamed block is written consistently. Otherwise the name held here is
    // used.
    if (ownerId().openObject(owner) == eOk)
        if (const auto* block = OdDbBlockTableRecord::cast(owner.get()))
            name = block->getName();
    name = filer->blockNameInFile(name);
    // The file's own spelling of the same name stays.
    if (name.compare(m_name, Qt::CaseInsensitive) == 0)
        name = m_name;
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker("AcDbBlockBegin");
    filer->wrString(2, name);
    filer->wrInt16(70, m_blockFlags);
    filer->wrPoint3d(10, m_origin);
    filer->wrString(3, name);
    filer->wrString(1, m_path);
    if (!m_description.isEmpty() && !filer->isR12())
        filer->wrString(4, m_description);
}

void OdDbBlockEnd::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker("AcDbBlockEnd");
}

// --- viewports --------------------------------------------------------------------

namespace {
// The same scheme as for multiline text: a bit for each optional group that was read or set, so
// the writer puts out those and no others.
enum ViewportPresent : OdUInt8
{
    kVpViewCenter = 1,
    kVpDirection = 2,
    kVpTarget = 4,
    kVpViewHeight = 8,
    kVpTwist = 16,
    kVpStatusFlags = 32,
    kVpShadePlot = 64,
};
} // namespace

void OdDbViewport::setNumber(OdInt16 number)
{
    assertWriteEnabled();
    m_number = number;
}

void OdDbViewport::setCenterPoint(const OdGePoint3d& center)
{
    assertWriteEnabled();
    m_center = center;
}

void OdDbViewport::setWidth(double width)
{
    assertWriteEnabled();
    m_width = width;
}

void OdDbViewport::setHeight(double height)
{
    assertWriteEnabled();
    m_height = height;
}

void OdDbViewport::setViewCenter(const OdGePoint2d& center)
{
    assertWriteEnabled();
    m_viewCenter = center;
    m_present |= kVpViewCenter;
}

void OdDbViewport::setCircleSides(OdUInt16 sides)
{
    // The number must be at least 1 and fit a signed 16-bit value. The check precedes the write
    // check and the assignment, so a refused number changes nothing.
    if (sides < 1 || sides > 32767)
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    m_circleSides = sides;
}

void OdDbViewport::setViewHeight(double height)
{
    assertWriteEnabled();
    m_viewHeight = height;
    m_present |= kVpViewHeight;
}

void OdDbViewport::setStatusFlag(OdInt32 flag, bool set)
{
    assertWriteEnabled();
    // flag is a mask and may hold several bits; the others keep their state. With the flags at 5,
    // clearing 4 leaves 1, and setting 2 gives 7. The present bit is set even when the result is
    // 0, so that cleared flags reach the file.
    m_statusFlags = set ? (m_statusFlags | flag) : (m_statusFlags & ~flag);
    m_present |= kVpStatusFlags;
}

void OdDbViewport::setShadePlot(OdInt16 mode)
{
    assertWriteEnabled();
    m_shadePlot = mode;
    m_present |= kVpShadePlot;
}

void OdDbViewport::dxfInFields(OdDbDxfInFiler* filer)
{
    m_center = m_viewTarget = OdGePoint3d();
    m_width = m_height = 0.0;
    m_status = m_number = 0;
    m_viewCenter = OdGePoint2d();
    m_viewDirection = kEntZAxis;
    m_viewHeight = 1.0;
    m_twist = 0.0;
    m_statusFlags = 0;
    m_shadePlot = 0;
    m_present = 0;
    m_standardScale = kCustomScale;
    m_annotationScale = OdDbObjectId();
    while (filer->nextItem()) {
        switch (filer->code()) {
        // Only "scale to fit" is kept apart; other scale numbers are read as custom. A custom
        // scale is not written, so a missing 75 group and a custom one read back alike.
        case 75: m_standardScale = filer->rdInt16() == kScaleToFit ? kScaleToFit : kCustomScale; break;
        case 349: m_annotationScale = filer->rdObjectId(); break;
        case 10: m_center = filer->rdPoint3d(); break;
        case 40: m_width = filer->rdDouble(); break;
        case 41: m_height = filer->rdDouble(); break;
        case 68: m_status = filer->rdInt16(); break;
        case 69: m_number = filer->rdInt16(); break;
        case 12:
            m_viewCenter = filer->rdPoint2d();
            m_present |= kVpViewCenter;
            break;
        case 16:
            m_viewDirection = filer->rdVector3d();
            m_present |= kVpDirection;
            break;
        case 17:
            m_viewTarget = filer->rdPoint3d();
            m_present |= kVpTarget;
            break;
        case 45:
            m_viewHeight = filer->rdDouble();
            m_present |= kVpViewHeight;
            break;
        case 51:
            m_twist = filer->rdDouble();
            m_present |= kVpTwist;
            break;
        case 90:
            m_statusFlags = filer->rdInt32();
            m_present |= kVpStatusFlags;
            break;
        case 170:
            m_shadePlot = filer->rdInt16();
            m_present |= kVpShadePlot;
            break;
        default: filer->keep(); break;
        }
    }
}

void OdDbViewport::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker("AcDbViewport");
    filer->wrPoint3d(10, m_center);
    filer->wrDouble(40, m_width);
    filer->wrDouble(41, m_height);
    filer->wrInt16(68, m_status);
    filer->wrInt16(69, m_number);
    if (m_present & kVpViewCenter)
        filer->wrPoint2d(12, m_viewCenter);
    if (m_present & kVpDirection)
        filer->wrVector3d(16, m_viewDirection);
    if (m_present & kVpTarget)
        filer->wrPoint3d(17, m_viewTarget);
    if (m_present & kVpViewHeight)
        filer->wrDouble(45, m_viewHeight);
    if (m_present & kVpTwist)
        filer->wrDouble(51, m_twist);
    if (m_present & kVpStatusFlags)
        filer->wrInt32(90, m_statusFlags);
    if (m_present & kVpShadePlot)
        filer->wrInt16(170, m_shadePlot);
    // These two have no present bit: their defaults, the custom scale and the null id, already
    // mean that the group is absent.
    if (m_standardScale != kCustomScale)
        filer->wrInt16(75, m_standardScale);
    if (!m_annotationScale.isNull())
        filer->wrObjectId(349, m_annotationScale);
}

// --- DWG class numbers ------------------------------------------------------------

OdRxClass* odDbRegisteredDwgClass(int dwgType)
{
    switch (dwgType) {
    case OdDwgType::kText: return OdDbText::desc();
    case OdDwgType::kAttribute: return OdDbAttribute::desc();
    case OdDwgType::kAttributeDefinition: return OdDbAttributeDefinition::desc();
    case OdDwgType::kBlockBegin: return OdDbBlockBegin::desc();
    case OdDwgType::kBlockEnd: return OdDbBlockEnd::desc();
    case OdDwgType::kSequenceEnd: return OdDbSequenceEnd::desc();
    case OdDwgType::kBlockReference: return OdDbBlockReference::desc();
    case OdDwgType::kArc: return OdDbArc::desc();
    case OdDwgType::kCircle: return OdDbCircle::desc();
    case OdDwgType::kLine: return OdDbLine::desc();
    case OdDwgType::kPoint: return OdDbPoint::desc();
    case OdDwgType::kViewport: return OdDbViewport::desc();
    case OdDwgType::kEllipse: return OdDbEllipse::desc();
    case OdDwgType::kSpline: return OdDbSpline::desc();
    case OdDwgType::k3dSolid: return OdDb3dSolid::desc();
    case OdDwgType::kDictionary: return OdDbDictionary::desc();
    case OdDwgType::kMText: return OdDbMText::desc();
    case OdDwgType::kBlockTableRecord: return OdDbBlockTableRecord::desc();
    case OdDwgType::kLayerTableRecord: return OdDbLayerTableRecord::desc();
    case OdDwgType::kTextStyleTableRecord: return OdDbTextStyleTableRecord::desc();
    case OdDwgType::kLinetypeTableRecord: return OdDbLinetypeTableRecord::desc();
    case OdDwgType::kViewTableRecord: return OdDbViewTableRecord::desc();
    case OdDwgType::kUCSTableRecord: return OdDbUCSTableRecord::desc();
    case OdDwgType::kViewportTableRecord: return OdDbViewportTableRecord::desc();
    case OdDwgType::kRegAppTableRecord: return OdDbRegAppTableRecord::desc();
    case OdDwgType::kDimStyleTableRecord: return OdDbDimStyleTableRecord::desc();
    case OdDwgType::kPolyline: return OdDbPolyline::desc();
    case OdDwgType::kHatch: return OdDbHatch::desc();
    case OdDwgType::kRay: return OdDbRay::desc();
    case OdDwgType::kXline: return OdDbXline::desc();
    case OdDwgType::kPolyline2d: return OdDb2dPolyline::desc();
    case OdDwgType::kPolyline3d: return OdDb3dPolyline::desc();
    case OdDwgType::kLayout: return OdDbLayout::desc();
    // What the kit keeps of an object or entity whose class is not loaded.
    case 83: return OdDbProxyObject::desc();
    case 84: return OdDbProxyEntity::desc();
    default: return nullptr;
    }
}
