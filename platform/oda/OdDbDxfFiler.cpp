/*
 * Turns the DXF groups of one object into typed fields and back without losing the groups its
 * class does not read. For reading, addGroup collects the groups, locateHandleAndOwner finds two
 * of them, and readObject runs the object's dxfInFields, which pulls groups with nextItem and the
 * rd methods. A group nobody reads is stored with an anchor: the number of the subclass and of the
 * fields read in it so far. The writer counts subclasses and fields in the same way and puts each
 * stored group out when its count reaches the anchor, so the two classes must count alike.
 */
#include "OdDbDxfFiler.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbProxy.h"
#include "OdDbSymbolTables.h"
#include <algorithm>
#include <cstring>

// --- reading ----------------------------------------------------------------------

bool odDxfCommonLastWins(const OdString& dxfName)
{
    // For these kinds a common property met again outside the entity section replaces the earlier
    // value; for others keep() passes over the repeat. The names are compared exactly, case
    // included.
    static const char* const kinds[] = {"LINE",  "POINT",  "CIRCLE",    "ARC",    "ELLIPSE", "TEXT",   "INSERT",
                                        "MINSERT", "SOLID", "TRACE",    "3DFACE", "SHAPE",   "POLYLINE", "VERTEX",
                                        "DIMENSION", "BLOCK", "ENDBLK", "XLINE",  "RAY"};
    for (const char* kind : kinds)
        if (dxfName == QLatin1String(kind))
            return true;
    return false;
}

// One bit per common property, collected in m_commonRead to tell a first value from a repeat. Zero
// means that the code is no common property, and keep() then stores the group without asking the
// entity.
OdUInt32 odDxfCommonBit(int code)
{
    switch (code) {
    case 8: return 1u << 0;
    case 6: return 1u << 1;
    case 62: return 1u << 2;
    case 420: return 1u << 3;
    case 370: return 1u << 4;
    case 48: return 1u << 5;
    case 60: return 1u << 6;
    case 67: return 1u << 7;
    case 440: return 1u << 8;
    default: return 0;
    }
}

OdDbDxfInFiler::OdDbDxfInFiler(OdDbDatabase* database, const OdString& fileName, OdDb::DwgVersion version,
                               const OdDxfTextCodec& codec)
    : m_database(database), m_fileName(fileName), m_version(version), m_codec(codec)
{
}

// The two indexes point into m_groups, so they go with it. The decoded names in m_names stay and
// serve the next object.
void OdDbDxfInFiler::clearGroups()
{
    m_groups.clear();
    m_text.clear();
    m_handleIndex = -1;
    m_ownerIndex = -1;
}

// The texts share one buffer, and a group stores offset and size instead of a pointer, because the
// buffer may move as it grows. With 10 bytes in it, "LINE" gets offset 10 and size 4. Groups must
// be added before reading starts: m_current and the views from groupText do not survive later
// additions.
void OdDbDxfInFiler::addGroup(const OdDxfTagReader& reader)
{
    const std::string_view value = reader.value();
    OdDxfInGroup g;
    g.code = OdInt16(reader.code());
    g.kind = reader.kind();
    g.line = reader.line();
    g.offset = OdUInt32(m_text.size());
    g.size = OdUInt32(value.size());
    g.real = reader.real();
    g.integer = reader.integer();
    g.handle = reader.handle();
    m_text.append(value.data(), value.size());
    m_groups.push_back(g);
}

// A view into m_text, not a copy. The index is not tested, so it must be from 0 to groupCount() -
// 1.
std::string_view OdDbDxfInFiler::groupText(int index) const
{
    const OdDxfInGroup& g = m_groups[size_t(index)];
    return std::string_view(m_text.data() + g.offset, g.size);
}

// Searches just the head of the object, up to the first subclass marker or extended data, and the
// first match wins. nextItem later passes over both groups found, so a class never receives its
// handle or owner as a field.
void OdDbDxfInFiler::locateHandleAndOwner(int handleCode)
{
    m_handleIndex = -1;
    m_ownerIndex = -1;
    bool inAppGroup = false;
    for (int i = 0; i < groupCount(); ++i) {
        const int c = m_groups[size_t(i)].code;
        if (c == 100 || c >= 1000)
            break;
        // An application group can hold 330 groups of its own, which are not the owner. "{NAME"
        // opens it, and a 102 without the brace closes it.
        if (c == 102) {
            inAppGroup = !groupText(i).empty() && groupText(i).front() == '{';
            continue;
        }
        if (inAppGroup)
            continue;
        if (c == handleCode && m_handleIndex < 0)
            m_handleIndex = i;
        else if (c == 330 && m_ownerIndex < 0)
            m_ownerIndex = i;
    }
    if (m_handleIndex >= 0 && m_groups[size_t(m_handleIndex)].kind != OdDxfKind::kHandle) {
        // Set so that fail reports the line of the handle; otherwise it would name another line.
        m_current = &m_groups[size_t(m_handleIndex)];
        const std::string_view text = groupText(m_handleIndex);
        fail(eInvalidResBuf, QStringLiteral("the handle \"%1\" is not a hexadecimal number")
                                 .arg(QString::fromUtf8(text.data(), int(std::min<size_t>(text.size(), 40)))));
    }
}

// Takes the line from the current group, else from the object's first group, else 0. It does not
// return: it throws OdError.
void OdDbDxfInFiler::fail(OdResult code, const QString& message) const
{
    const OdUInt32 line = m_current ? m_current->line : (m_groups.empty() ? 0 : m_groups.front().line);
    throw OdError(code, OdString(QStringLiteral("%1, line %2: %3").arg(m_fileName).arg(line).arg(message)));
}

// Fetched at the first group to be kept, so an object with nothing to keep gets no record. Works
// while readObject has m_object set.
OdDbDxfKept& OdDbDxfInFiler::kept()
{
    if (!m_kept)
        m_kept = &m_object->dxfKeptForWrite();
    return *m_kept;
}

// Resets the reading state, lets the object read itself, then stores whatever it left. The state
// starts in the entity section, so in a file without markers nextItem still offers common
// properties to the entity.
void OdDbDxfInFiler::readObject(OdDbObject* object)
{
    m_object = object;
    m_entity = dynamic_cast<OdDbEntity*>(object);
    m_markers = object->dxfClassMarkers();
    // Drops what an earlier reading kept; otherwise those groups would be written along with the
    // new ones.
    object->clearDxfKept();
    m_kept = nullptr;
    m_pos = -1;
    m_current = nullptr;
    m_marker = std::string_view();
    m_subclass = 0;
    m_field = 0;
    m_sawMarker = false;
    m_unknownSubclass = false;
    m_entitySection = true;
    m_xdata = false;
    m_commonRead = 0;
    if (m_entity) {
        m_entity->dxfResetCommon();
        m_commonLastWins = odDxfCommonLastWins(object->dxfName());
    }
    object->dxfInFields(this);
    // What the class left unread lands in the kept groups.
    while (nextItem())
        keep();
    if (m_kept) {
        // Groups of a file without subclass markers go after the last typed field.
        if (!m_sawMarker)
            for (OdDbDxfKept::Anchor& a : m_kept->anchors)
                a.subclass = OdDbDxfKept::kAtEnd;
        // The record can exist and yet be empty, because rewind takes groups out of it again.
        if (m_kept->isEmpty())
            object->clearDxfKept();
    }
    m_object = nullptr;
    m_entity = nullptr;
    m_kept = nullptr;
    m_current = nullptr;
}

// Each group added to residue gets one anchor at the same index. rewind and the writer rely on the
// two lists staying equal in length.
void OdDbDxfInFiler::keepGroup(int index)
{
    OdDbDxfKept& k = kept();
    const OdDxfInGroup& g = m_groups[size_t(index)];
    const std::string utf8 = m_codec.toUtf8(groupText(index));
    k.residue.append(g.code, utf8);
    // Groups of a subclass the kit does not know (or of an embedded
    // object) follow every typed field of the subclass before it: the
    // class reads no field after them, and written between its fields
    // they would take the later ones into the unknown subclass.
    const OdUInt16 field = m_unknownSubclass ? OdDbDxfKept::kEndOfSubclass : OdUInt16(std::min(m_field, 0xFFFE));
    k.anchors.push_back(OdDbDxfKept::Anchor{OdUInt16(m_subclass), field});
}

// Called for the current group by a class that has no use for it. A common property found outside
// the entity section is still offered to the entity first. For example, an LWPOLYLINE that already
// has its 62 loses a second one here, while a LINE takes the new value.
void OdDbDxfInFiler::keep()
{
    const OdUInt32 bit = m_current ? odDxfCommonBit(m_current->code) : 0;
    if (m_entity && bit && !m_unknownSubclass && !m_xdata) {
        // A value that readers pass over (see odDxfCommonLastWins) is not
        // kept either: written back, it would give the property twice.
        if (!m_commonLastWins && (m_commonRead & bit))
            return;
        // Not a field of the subclass: the common property does not move
        // the anchors of the subclass's kept groups.
        const int field = m_field;
        // The entity reads through the rd methods, which count fields, so m_field is put back
        // afterwards.
        const bool taken = m_entity->dxfInCommon(this);
        m_field = field;
        if (taken) {
            m_commonRead |= bit;
            return;
        }
    }
    keepGroup(m_pos);
}

// Takes the whole group, both 102 lines included, into appData, which the writer puts out between
// the handle and the owner. m_pos ends on the closing 102, so nextItem goes on behind it.
void OdDbDxfInFiler::collectAppData()
{
    // From "102 {NAME" to "102 }".
    OdDbDxfKept& k = kept();
    const int start = m_pos;
    for (int i = m_pos; i < groupCount(); ++i) {
        const OdDxfInGroup& g = m_groups[size_t(i)];
        k.appData.append(g.code, m_codec.toUtf8(groupText(i)));
        if (i > start && g.code == 102) {
            m_pos = i;
            return;
        }
    }
    m_current = &m_groups[size_t(start)];
    fail(eBadDxfSequence, QStringLiteral("the application group \"%1\" never ends")
                              .arg(QString::fromUtf8(groupText(start).data(), int(groupText(start).size()))));
}

// Moves to the next group that the class itself should see and answers false at the end.
// Everything else is dealt with inside the loop: handle, owner and comments are passed over,
// extended data and unknown parts stored, markers counted and common properties given to the
// entity.
bool OdDbDxfInFiler::nextItem()
{
    for (;;) {
        ++m_pos;
        if (m_pos >= groupCount()) {
            // Held at the end, so further calls answer false again; readObject calls once more
            // after the class has finished.
            m_pos = groupCount();
            return false;
        }
        const OdDxfInGroup& g = m_groups[size_t(m_pos)];
        m_current = &g;
        const int c = g.code;
        if (m_pos == m_handleIndex || m_pos == m_ownerIndex || c == 999)
            continue;
        // From the first code of 1000 or more, all that follows goes to xdata, lower codes too.
        // The writer puts it out last for that reason.
        if (m_xdata || c >= 1000) {
            m_xdata = true;
            kept().xdata.append(c, m_codec.toUtf8(groupText(m_pos)));
            continue;
        }
        if (c == 100) {
            const std::string_view name = groupText(m_pos);
            m_sawMarker = true;
            // "AcDbEntity" is accepted for entities without being in the class's own list.
            bool known = m_entity && name == "AcDbEntity";
            for (const char* const* m = m_markers; m && *m && !known; ++m)
                known = name == *m;
            if (known) {
                // The writer's wrSubclassMarker advances its count in the same way. An unknown
                // marker does not count, so its groups are anchored to the subclass before it.
                ++m_subclass;
                m_field = 0;
                m_marker = name;
                m_unknownSubclass = false;
                m_entitySection = name == "AcDbEntity";
                continue;
            }
            // Must be set before keep(), which otherwise would anchor the marker between the
            // fields of the known subclass.
            m_unknownSubclass = true;
            m_entitySection = false;
            keep();
            continue;
        }
        if (c == 101) {
            // An embedded object: its groups are not the class's.
            m_unknownSubclass = true;
            m_entitySection = false;
            keep();
            continue;
        }
        if (c == 102) {
            const std::string_view text = groupText(m_pos);
            if (!text.empty() && text.front() == '{') {
                // Before the first marker the group belongs to the object as a whole and goes to
                // appData. Later ones are anchored like other kept groups.
                if (!m_sawMarker) {
                    collectAppData();
                    continue;
                }
                // Inside a subclass: kept in its place as a whole.
                const int start = m_pos;
                int end = start + 1;
                while (end < groupCount() && m_groups[size_t(end)].code != 102)
                    ++end;
                if (end >= groupCount())
                    fail(eBadDxfSequence, QStringLiteral("an application group never ends"));
                for (int i = start; i <= end; ++i)
                    keepGroup(i);
                // The loop's increment then steps past the closing 102.
                m_pos = end;
                continue;
            }
        }
        if (m_unknownSubclass) {
            keep();
            continue;
        }
        // A group the entity does not take goes on to the class. m_commonRead records the ones
        // taken, for the repeat test in keep().
        if (m_entity && m_entitySection && m_entity->dxfInCommon(this)) {
            m_commonRead |= odDxfCommonBit(c);
            continue;
        }
        return true;
    }
}

// Looks ahead without moving or storing. Comments, the handle and the owner are passed over, and
// -1 means the end or extended data. Markers and application groups are answered as they are, so
// 100 or 102 can come back.
int OdDbDxfInFiler::peekCode() const
{
    for (int i = m_pos + 1; i < groupCount(); ++i) {
        const int c = m_groups[size_t(i)].code;
        if (c == 999 || i == m_handleIndex || i == m_ownerIndex)
            continue;
        return c >= 1000 ? -1 : c;
    }
    return -1;
}

// Notes the lengths of the kept lists instead of copying them. That suffices because reading only
// appends to them, so rewind can cut them back.
OdDbDxfInFiler::Mark OdDbDxfInFiler::mark() const
{
    Mark m;
    m.pos = m_pos;
    m.kept = m_kept ? m_kept->residue.size() : 0;
    m.xdata = m_kept ? m_kept->xdata.size() : 0;
    m.appData = m_kept ? m_kept->appData.size() : 0;
    m.field = m_field;
    m.subclass = m_subclass;
    m.marker = m_marker;
    m.sawMarker = m_sawMarker;
    m.unknownSubclass = m_unknownSubclass;
    m.entitySection = m_entitySection;
    m.inXData = m_xdata;
    return m;
}

// Undoes the reading since mark(), so a class can try one meaning of the groups and then another.
// Groups kept meanwhile are cut off; otherwise the second pass would store them twice.
void OdDbDxfInFiler::rewind(const Mark& mark)
{
    if (m_kept) {
        if (m_kept->residue.size() > mark.kept) {
            m_kept->residue.remove(mark.kept, m_kept->residue.size() - mark.kept);
            m_kept->anchors.resize(size_t(mark.kept));
        }
        if (m_kept->xdata.size() > mark.xdata)
            m_kept->xdata.remove(mark.xdata, m_kept->xdata.size() - mark.xdata);
        if (m_kept->appData.size() > mark.appData)
            m_kept->appData.remove(mark.appData, m_kept->appData.size() - mark.appData);
    }
    m_pos = mark.pos;
    m_field = mark.field;
    m_subclass = mark.subclass;
    m_marker = mark.marker;
    m_sawMarker = mark.sawMarker;
    m_unknownSubclass = mark.unknownSubclass;
    m_entitySection = mark.entitySection;
    m_xdata = mark.inXData;
    // A mark taken before the first nextItem has the position -1 and so no current group.
    m_current = m_pos >= 0 && m_pos < groupCount() ? &m_groups[size_t(m_pos)] : nullptr;
}

// Like the other rd methods, needs a nextItem that answered true before it, as it reads through
// m_current.
bool OdDbDxfInFiler::rdBool()
{
    countField();
    return m_current->integer != 0;
}

// A real is cut toward zero, so 3.9 gives 3 and -3.9 gives -3.
OdInt64 OdDbDxfInFiler::rdInt64()
{
    countField();
    if (m_current->kind == OdDxfKind::kReal)
        return OdInt64(m_current->real);
    return m_current->integer;
}

double OdDbDxfInFiler::rdDouble()
{
    countField();
    if (m_current->kind == OdDxfKind::kReal)
        return m_current->real;
    return double(m_current->integer);
}

OdString OdDbDxfInFiler::rdString()
{
    countField();
    return m_codec.decode(groupText(m_pos));
}

// Meant for names that repeat, such as those of layers: each spelling is decoded once and found
// again by its raw bytes. A run of the same name is answered from the last one without a search.
// The reference points into m_names and outlives the group's text.
const OdString& OdDbDxfInFiler::rdName()
{
    countField();
    const std::string_view bytes = groupText(m_pos);
    if (m_lastName && bytes == m_lastNameKey)
        return *m_lastName;
    std::string key(bytes);
    auto it = m_names.find(key);
    if (it == m_names.end())
        it = m_names.emplace(key, m_codec.decode(bytes)).first;
    // The key is an own copy, because the view into m_text ends when the groups are cleared.
    m_lastNameKey = std::move(key);
    m_lastName = &it->second;
    return it->second;
}

// True when the code calls for a handle but the value was read as text. Callers ask this before
// rdHandle, which throws in that case.
bool OdDbDxfInFiler::isName() const
{
    return m_current && m_current->kind == OdDxfKind::kText && odDxfValueKind(m_current->code) == OdDxfKind::kHandle;
}

OdDbHandle OdDbDxfInFiler::rdHandle()
{
    if (isName()) {
        const std::string_view text = groupText(m_pos);
        fail(eInvalidResBuf, QStringLiteral("the value \"%1\" of group code %2 is not a handle")
                                 .arg(QString::fromUtf8(text.data(), int(std::min<size_t>(text.size(), 40))))
                                 .arg(m_current->code));
    }
    countField();
    // A value of another kind gives the null handle, which rdObjectId turns into a null id.
    return OdDbHandle(m_current->kind == OdDxfKind::kHandle ? m_current->handle : OdUInt64(0));
}

OdDbObjectId OdDbDxfInFiler::rdObjectId()
{
    const OdDbHandle h = rdHandle();
    if (h.isNull() || !m_database)
        return OdDbObjectId();
    return m_database->getOdDbObjectId(h, true);
}

// Answers the digits as they stand in the file, not decoded; wrBinaryChunk takes them in the same
// form.
QByteArray OdDbDxfInFiler::rdBinaryChunk()
{
    countField();
    const std::string_view text = groupText(m_pos);
    return QByteArray(text.data(), int(text.size()));
}

// Takes up to three groups: 10, 20 and 30, or 12, 22 and 32. Missing ones leave 0, and z is looked
// for only after a y. The groups 10, 20, 10 give a point with z 0, and the second 10 starts the
// next point. The whole point counts as one field, as in wrPoint3d.
OdGePoint3d OdDbDxfInFiler::rdPoint3d()
{
    countField();
    const int c = m_current->code;
    OdGePoint3d p(m_current->real, 0.0, 0.0);
    if (m_pos + 1 < groupCount() && m_groups[size_t(m_pos + 1)].code == c + 10) {
        p.y = m_groups[size_t(++m_pos)].real;
        if (m_pos + 1 < groupCount() && m_groups[size_t(m_pos + 1)].code == c + 20)
            p.z = m_groups[size_t(++m_pos)].real;
    }
    m_current = &m_groups[size_t(m_pos)];
    return p;
}

// Leaves a z group alone, so a 30 after the point comes out of nextItem as an item of its own.
OdGePoint2d OdDbDxfInFiler::rdPoint2d()
{
    countField();
    const int c = m_current->code;
    OdGePoint2d p(m_current->real, 0.0);
    if (m_pos + 1 < groupCount() && m_groups[size_t(m_pos + 1)].code == c + 10)
        p.y = m_groups[size_t(++m_pos)].real;
    m_current = &m_groups[size_t(m_pos)];
    return p;
}

OdGeVector3d OdDbDxfInFiler::rdVector3d()
{
    const OdGePoint3d p = rdPoint3d();
    return OdGeVector3d(p.x, p.y, p.z);
}

// Converted like the kept groups, not decoded like rdString. wrRawUtf8 writes such text.
std::string OdDbDxfInFiler::rdRawUtf8()
{
    countField();
    return m_codec.toUtf8(groupText(m_pos));
}

// --- writing ----------------------------------------------------------------------

OdDbDxfOutFiler::OdDbDxfOutFiler(OdDxfTagWriter& writer, OdDbDatabase* database, OdDb::DwgVersion version)
    : m_writer(writer), m_database(database), m_version(version)
{
}

// Just the two plain names change for R12; "*Paper_Space0" and the names of other blocks pass
// through.
OdString OdDbDxfOutFiler::blockNameInFile(const OdString& name) const
{
    if (isR12()) {
        if (name.compare(QStringLiteral("*Model_Space"), Qt::CaseInsensitive) == 0)
            return OdString(QStringLiteral("$MODEL_SPACE"));
        if (name.compare(QStringLiteral("*Paper_Space"), Qt::CaseInsensitive) == 0)
            return OdString(QStringLiteral("$PAPER_SPACE"));
    }
    return name;
}

void OdDbDxfOutFiler::writeObject(const OdDbObject* object)
{
    m_writer.text(0, object->dxfName());
    // Such an object writes everything after its type itself, handle included, so the steps below
    // must not run for it.
    if (const auto* raw = dynamic_cast<const OdDbDxfRawGroups*>(object)) {
        raw->dxfOutRaw(this);
        return;
    }
    if (const auto* table = dynamic_cast<const OdDbSymbolTable*>(object))
        m_writer.text(2, table->getName());
    // Dimension styles take their handle in 105 (their 5 is DIMBLK); R12
    // has no group 105, and its readers give them handles.
    const bool dimStyle = dynamic_cast<const OdDbDimStyleTableRecord*>(object) != nullptr;
    if (!(dimStyle && isR12()))
        m_writer.handle(dimStyle ? 105 : 5, object->getDbHandle());
    const OdDbDxfKept* kept = object->dxfKept();
    // R12 gets neither the application groups nor the owner.
    if (!isR12()) {
        if (kept)
            for (int i = 0; i < kept->appData.size(); ++i)
                m_writer.utf8(kept->appData.code(i), kept->appData.text(i));
        m_writer.handle(330, object->ownerId().getHandle());
    }
    m_kept = kept;
    // Starts the counts where readObject starts them. The flush that follows writes groups that
    // were kept before any marker or field.
    m_next = 0;
    m_subclass = 0;
    m_field = 0;
    flushKept(false);
    object->dxfOutFields(this);
    flushKept(true);
    if (kept)
        for (int i = 0; i < kept->xdata.size(); ++i)
            m_writer.utf8(kept->xdata.code(i), kept->xdata.text(i));
    m_kept = nullptr;
}

// Writes the kept groups that are due, in their old order, and stops at the first that is not. An
// anchor of subclass 2, field 3 is due once three fields of the second subclass are out, or when a
// later subclass has begun. With `all`, the rest goes out whatever its anchor.
void OdDbDxfOutFiler::flushKept(bool all)
{
    if (!m_kept)
        return;
    const int count = m_kept->residue.size();
    while (m_next < count) {
        const OdDbDxfKept::Anchor& a = m_kept->anchors[size_t(m_next)];
        const bool due = all || a.subclass < m_subclass || (a.subclass == m_subclass && a.field <= m_field);
        if (!due)
            break;
        writeKept(m_next);
        ++m_next;
    }
}

// Writes one kept group, or leaves it out where R12 has no room for it. Of an unknown subclass's
// groups, those with data are reported to dropped(); markers and brackets go silently.
void OdDbDxfOutFiler::writeKept(int index)
{
    const int code = m_kept->residue.code(index);
    if (isR12()) {
        // R12 has no subclasses: the groups of one the kit does not know
        // would be taken for others there (a second name, ...).
        if (m_kept->anchors[size_t(index)].field == OdDbDxfKept::kEndOfSubclass) {
            if (code != 100 && code != 101 && code != 102)
                m_writer.dropped(code);
            return;
        }
        if (code == 100 || code == 102)
            return;
    }
    m_writer.utf8(code, m_kept->residue.text(index));
}

// Called once per typed value, after it is written. A writing method that left it out would shift
// the kept groups behind it.
void OdDbDxfOutFiler::fieldDone()
{
    ++m_field;
    flushKept(false);
}

void OdDbDxfOutFiler::wrSubclassMarker(const char* name)
{
    // What was kept in the subclass before goes out first.
    if (m_kept) {
        const int count = m_kept->residue.size();
        // Takes the groups anchored at the end of the subclass too, which flushKept(false) holds
        // back. After the new marker they would belong to the wrong subclass.
        while (m_next < count && m_kept->anchors[size_t(m_next)].subclass <= m_subclass) {
            writeKept(m_next);
            ++m_next;
        }
    }
    if (!isR12())
        m_writer.raw(100, name);
    // Counted for R12 as well, although no marker is written there, so the anchors still match.
    ++m_subclass;
    m_field = 0;
    flushKept(false);
}

void OdDbDxfOutFiler::wrString(int code, const OdString& value)
{
    m_writer.text(code, value);
    fieldDone();
}

void OdDbDxfOutFiler::wrInt64(int code, OdInt64 value)
{
    m_writer.integer(code, value);
    fieldDone();
}

void OdDbDxfOutFiler::wrDouble(int code, double value)
{
    m_writer.real(code, value);
    fieldDone();
}

void OdDbDxfOutFiler::wrHandle(int code, const OdDbHandle& value)
{
    m_writer.handle(code, value);
    fieldDone();
}

// Three groups but one fieldDone, so no kept group can come between the coordinates, and the count
// agrees with rdPoint3d.
void OdDbDxfOutFiler::wrPoint3d(int code, const OdGePoint3d& p)
{
    m_writer.real(code, p.x);
    m_writer.real(code + 10, p.y);
    m_writer.real(code + 20, p.z);
    fieldDone();
}

void OdDbDxfOutFiler::wrPoint2d(int code, const OdGePoint2d& p)
{
    m_writer.real(code, p.x);
    m_writer.real(code + 10, p.y);
    fieldDone();
}

// The digits go out unchanged; the caller has made them already.
void OdDbDxfOutFiler::wrBinaryChunk(int code, const QByteArray& hexDigits)
{
    m_writer.raw(code, std::string_view(hexDigits.constData(), size_t(hexDigits.size())));
    fieldDone();
}

void OdDbDxfOutFiler::wrRawUtf8(int code, std::string_view text)
{
    m_writer.utf8(code, text);
    fieldDone();
}
