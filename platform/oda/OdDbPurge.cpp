/*
 * Finds table records that are not in use by writing each live object out as DXF groups and
 * reading back the names and handles in them. oddbPurge seeds the set of names with those a
 * drawing keeps, lets collect add what each object refers to, and only then filters the caller's
 * ids. Names and handles are two separate kinds of evidence, and either one keeps a record. The
 * audit function stands apart and shares only nameOf with this pass.
 */
#include "OdDbPurge.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbDxfFiler.h"
#include "OdDbSymbolTables.h"
#include "OdDxfCodec.h"
#include "OdDxfGroups.h"
#include "OdStreamBuf.h"
#include <QSet>
#include <QString>
#include <map>
#include <set>

namespace krPurge {

enum Kind
{
    kNone,
    kLayer,
    kLinetype,
    kStyle,
    kBlock,
    kDimStyle,
    kApp,
    kOther,
};

// A record's kind comes from the table that owns it. Names are collected only for the six tables
// tested here, so a kOther record can be held back by its handle but not by its name.
Kind kindOfTable(OdDbDatabase* db, const OdDbObjectId& table)
{
    if (table == db->getLayerTableId()) return kLayer;
    if (table == db->getLinetypeTableId()) return kLinetype;
    if (table == db->getTextStyleTableId()) return kStyle;
    if (table == db->getBlockTableId()) return kBlock;
    if (table == db->getDimStyleTableId()) return kDimStyle;
    if (table == db->getRegAppTableId()) return kApp;
    return kOther;
}

// The kind's number keeps a layer and a line type of the same name apart, and upper case makes the
// match ignore letter case: layer "Walls" becomes "1|WALLS".
QString key(Kind kind, const QString& name) { return QString::number(int(kind)) + QLatin1Char('|') + name.toUpper(); }

// Going through the DXF writer lets one function find the references of every object type, with no
// code for each class.
OdDxfGroupList groupsOf(const OdDbObject* object)
{
    OdDxfTextCodec codec;
    codec.setup(OdDb::kDHL_CURRENT, OdString());
    OdSmartPtr<OdFlatMemStream> bytes = OdFlatMemStream::createNew();
    {
        OdDxfTagWriter writer(bytes.get(), codec, 16);
        OdDbDxfOutFiler out(writer, object->database(), OdDb::kDHL_CURRENT);
        out.writeObject(object);
        writer.flush();
    }
    // Writing leaves the stream at its end, so it has to go back to the start before the reader
    // can find the groups.
    bytes->seek(0, OdDb::kSeekFromStart);
    OdDxfGroupList groups;
    OdDxfTagReader reader(bytes.get(), OdString(QStringLiteral("(references)")));
    while (reader.next())
        groups.append(reader.code(), reader.value());
    return groups;
}

// The names and handles that the object refers to.
void collect(const OdDbObject* object, QSet<QString>& names, std::set<OdUInt64>& handles)
{
    const OdDxfGroupList groups = groupsOf(object);
    const QString type = object->dxfName().toUpper();
    const bool insert = type == QLatin1String("INSERT") || type == QLatin1String("DIMENSION")
                        || type == QLatin1String("ACAD_TABLE");
    const bool text = type == QLatin1String("TEXT") || type == QLatin1String("MTEXT")
                      || type == QLatin1String("ATTDEF") || type == QLatin1String("ATTRIB");
    // Handle groups mean different things by position, so these flags record whether the owner has
    // passed, whether a subclass marker has been seen and whether a braced section is open.
    bool ownerSeen = false, marker = false, reactors = false;
    for (int i = 0; i < groups.size(); ++i) {
        const int code = groups.code(i);
        const QString value = QString(groups.string(i)).trimmed();
        if (code == 0)
            continue;
        if (code == 100)
            marker = true;
        if (code == 102) {
            // A 102 group opens a section with a value such as "{ACAD_REACTORS" and closes it with
            // "}", which clears the flag again. Any section in braces sets it, so no handle inside
            // one counts as a reference.
            reactors = value.startsWith(QLatin1Char('{'));
            continue;
        }
        if (code == 1001) {
            names.insert(key(kApp, value));
            continue;
        }
        if (code == 8)
            names.insert(key(kLayer, value));
        else if (code == 6)
            names.insert(key(kLinetype, value));
        else if (code == 7 && text)
            names.insert(key(kStyle, value));
        else if (code == 2 && insert)
            names.insert(key(kBlock, value));
        else if (code == 3 && type == QLatin1String("DIMENSION"))
            names.insert(key(kDimStyle, value));
        // Groups 5 and 105 carry the object's own handle. Counting them would make every record
        // refer to itself, and nothing could be purged.
        if (odDxfValueKind(code) != OdDxfKind::kHandle || code == 5 || code == 105 || reactors)
            continue;
        // Only the first 330 before any subclass marker is the owner; later ones count as
        // references. Otherwise an unused block would be held by the entities inside it.
        if (code == 330 && !marker && !ownerSeen) {
            ownerSeen = true; // the owner
            continue;
        }
        bool ok = false;
        const OdDbHandle handle = OdDbHandle::fromHex(OdString(value), &ok);
        if (ok && OdUInt64(handle) != 0)
            handles.insert(OdUInt64(handle));
    }
}

// Leaders, multileaders, tables and tolerances name text and dimension
// styles this pass cannot see: while one of them is in the drawing, no style
// is offered for purging.
bool namesUnseenStyles(const OdDbObject* object)
{
    // The exact class name is compared, so an object of a class derived from one of these does not
    // match.
    const OdString kind = object->isA()->name();
    for (const char* name : {"AcDbLeader", "AcDbMLeader", "AcDbTable", "AcDbFcf"})
        if (kind == OdString(name))
            return true;
    return false;
}

// An id that is null, does not open or is no table record gives an empty name instead of an error,
// so the header's ids can be passed in unchecked.
QString nameOf(const OdDbObjectId& id)
{
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object) != eOk)
        return QString();
    const auto* record = dynamic_cast<const OdDbSymbolTableRecord*>(object.get());
    return record ? QString(record->getName()) : QString();
}

} // namespace krPurge

// References from records that are themselves unused still count. If an unused layer names line
// type DASHED, the first call leaves only the layer; DASHED can follow in another call once the
// layer is erased.
void oddbPurge(OdDbDatabase* db, OdArray<OdDbObjectId>& ids)
{
    using namespace krPurge;
    if (!db) {
        ids.clear();
        return;
    }
    QSet<QString> names = {
        key(kLayer, QStringLiteral("0")),          key(kLayer, QStringLiteral("DEFPOINTS")),
        key(kLinetype, QStringLiteral("BYLAYER")), key(kLinetype, QStringLiteral("BYBLOCK")),
        key(kLinetype, QStringLiteral("CONTINUOUS")), key(kStyle, QStringLiteral("STANDARD")),
        key(kDimStyle, QStringLiteral("STANDARD")), key(kApp, QStringLiteral("ACAD")),
    };
    names.insert(key(kLayer, nameOf(db->getCLAYER())));
    names.insert(key(kLinetype, nameOf(db->getCELTYPE())));
    names.insert(key(kStyle, nameOf(db->getTEXTSTYLE())));
    names.insert(key(kDimStyle, nameOf(db->getDIMSTYLE())));
    std::set<OdUInt64> handles;
    bool stylesUnseen = false;
    // The whole drawing is scanned before any id is judged, because the last object may name the
    // first candidate.
    const OdArray<OdDbObjectId> all = db->objectIds(false);
    for (const OdDbObjectId& id : all) {
        OdDbObjectPtr object;
        if (id.openObject(object) != eOk || object->isErased())
            continue;
        collect(object.get(), names, handles);
        stylesUnseen = stylesUnseen || namesUnseenStyles(object.get());
    }
    OdArray<OdDbObjectId> left;
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPtr object;
        if (id.isNull() || id.openObject(object) != eOk || object->isErased())
            continue;
        const auto* record = dynamic_cast<const OdDbSymbolTableRecord*>(object.get());
        if (!record)
            continue;
        if (handles.count(OdUInt64(id.getHandle())))
            continue;
        const Kind kind = kindOfTable(db, record->ownerId());
        if (names.contains(key(kind, record->getName())))
            continue;
        if (stylesUnseen && (kind == kStyle || kind == kDimStyle))
            continue;
        // Layout blocks and anonymous blocks (dimensions, hatch patterns,
        // other programs' groups) are never purged.
        if (const auto* block = dynamic_cast<const OdDbBlockTableRecord*>(record))
            if (block->isLayout() || QString(block->getName()).startsWith(QLatin1Char('*')))
                continue;
        left.append(id);
    }
    // The array is replaced only at the end; the ids that stay keep their order.
    ids = left;
}

void OdDbDatabase::purge(OdArray<OdDbObjectId>& ids) const
{
    // The cast is needed because oddbPurge takes a pointer to a non-const database.
    oddbPurge(const_cast<OdDbDatabase*>(this), ids);
}

// The result runs from 0 to 3 for a real record, one for each check, and a null record counts as
// 1.
int oddbAuditRecord(const OdDbSymbolTableRecord* record)
{
    if (!record)
        return 1;
    int faults = 0;
    const QString name = QString(record->getName());
    if (name.trimmed().isEmpty())
        ++faults;
    OdDbObjectPtr tableObject;
    // A table that cannot be opened skips the duplicate check and adds no fault.
    const auto* table = record->ownerId().openObject(tableObject) == eOk
                            ? dynamic_cast<const OdDbSymbolTable*>(tableObject.get())
                            : nullptr;
    if (table)
        for (const OdDbObjectId& other : table->recordIds(false))
            if (other != record->objectId() && krPurge::nameOf(other).compare(name, Qt::CaseInsensitive) == 0) {
                // Several records with the same name still make one fault here, though each of
                // them reports it when it is checked itself.
                ++faults;
                break;
            }
    if (const auto* layer = dynamic_cast<const OdDbLayerTableRecord*>(record)) {
        const QString linetype = QString(layer->linetypeName());
        OdDbDatabase* db = record->database();
        OdDbObjectPtr linetypes;
        if (!linetype.isEmpty() && db && db->getLinetypeTableId().openObject(linetypes) == eOk)
            if (auto* lt = dynamic_cast<const OdDbSymbolTable*>(linetypes.get()))
                if (!lt->has(OdString(linetype)))
                    ++faults;
    }
    return faults;
}
