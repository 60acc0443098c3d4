/*
 * Gives groups and Xrecords typed access to the drawing groups they keep as text. The list
 * m_groups is the sole store: readers scan it at each call and setters edit it in place, so no
 * second copy has to be kept in step. Searches start at the subclass marker and stop where the
 * extended data begins; a setter that finds no marker first inserts one there. Changes to a
 * group's members all pass through setMemberHandles, which rewrites the 340 groups. The Xrecord
 * translates its data groups to a chain of typed buffers and back. Indices into the list go stale
 * with each insert or remove, hence the repeated calls of ownEnd.
 */
#include "OdDbGroup.h"
#include "OdDbDatabase.h"
#include "OdDxfCode.h"
#include "OdDxfCodec.h"
#include "OdResBuf.h"
#include <QByteArray>
#include <charconv>

ODKIT_DEFINE_MEMBERS(OdDbGroup, OdDbObject, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbXrecord, OdDbObject, nullptr)

namespace krGroupXrecord {
// The index of the subclass marker of that name; -1 when absent.
int markerOf(const OdDxfGroupList& groups, std::string_view name)
{
    // Codes from 1000 up belong to the extended data, so a marker is not looked for beyond the
    // first of them.
    for (int i = 0; i < groups.size(); ++i)
        if (groups.code(i) >= 1000)
            break;
        else if (groups.code(i) == 100 && groups.text(i) == name)
            return i;
    return -1;
}

// The end of an object's own groups: its extended data start (or the end).
int ownEnd(const OdDxfGroupList& groups)
{
    const int x = groups.find(1001);
    return x < 0 ? groups.size() : x;
}

// Leading blanks are skipped here because from_chars does not accept them: "     1" gives 1. Text
// without a leading number, or a number out of range, leaves 0.
OdInt64 integerOf(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    OdInt64 v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

std::string realText(double value)
{
    std::string text;
    odDxfFormatReal(value, 16, text);
    return text;
}
} // namespace krGroupXrecord

// --- groups ---------------------------------------------------------------------------

OdDbGroup::OdDbGroup()
{
    m_dxfName = OdString("GROUP");
    m_groups.append(100, "AcDbGroup");
    m_groups.append(300, "");
    m_groups.append(70, "0");
    m_groups.append(71, "1");
}

int OdDbGroup::marker() const
{
    return krGroupXrecord::markerOf(m_groups, "AcDbGroup");
}

// The index of the first group of that code behind the marker. Without a marker the loop condition
// fails at once and the result is -1, as for a missing group.
int OdDbGroup::field(int code) const
{
    const int from = marker();
    const int end = krGroupXrecord::ownEnd(m_groups);
    for (int i = from + 1; from >= 0 && i < end; ++i)
        if (m_groups.code(i) == code)
            return i;
    return -1;
}

void OdDbGroup::setField(int code, std::string_view text)
{
    // Comes before the search so that an object not open for write is refused before its groups
    // change.
    assertWriteEnabled();
    const int at = field(code);
    if (at >= 0) {
        m_groups.replace(at, text);
        return;
    }
    int from = marker();
    if (from < 0) {
        from = krGroupXrecord::ownEnd(m_groups);
        m_groups.insert(from, 100, "AcDbGroup");
    }
    // Before the members (the file's order: 300, 70, 71, then 340s).
    const int end = krGroupXrecord::ownEnd(m_groups);
    // With the codes 100, 300, 70, 340 a missing 71 is inserted at index 3, between the 70 and the
    // first member. Without members it goes to the end of the object's own groups.
    int before = from + 1;
    while (before < end && m_groups.code(before) != 340)
        ++before;
    m_groups.insert(before, code, text);
}

OdString OdDbGroup::description() const
{
    assertReadEnabled();
    const int at = field(300);
    return at < 0 ? OdString() : m_groups.string(at);
}

void OdDbGroup::setDescription(const OdString& description)
{
    const QByteArray text = QString(description).toUtf8();
    // In DXF text a value ends with its line, so a break inside would make the rest read as the
    // next group code.
    if (text.contains('\n') || text.contains('\r'))
        throw OdError(eInvalidInput, OdString("A group's description is one line"));
    setField(300, std::string_view(text.constData(), size_t(text.size())));
}

bool OdDbGroup::isAnonymous() const
{
    assertReadEnabled();
    const int at = field(70);
    // A missing flag 70 means not anonymous, while a missing 71 in isSelectable means selectable;
    // both match the values of a new group.
    return at >= 0 && krGroupXrecord::integerOf(m_groups.text(at)) != 0;
}

void OdDbGroup::setAnonymous(bool anonymous)
{
    setField(70, anonymous ? "1" : "0");
}

bool OdDbGroup::isSelectable() const
{
    assertReadEnabled();
    const int at = field(71);
    return at < 0 || krGroupXrecord::integerOf(m_groups.text(at)) != 0;
}

void OdDbGroup::setSelectable(bool selectable)
{
    setField(71, selectable ? "1" : "0");
}

// Texts that are no hexadecimal number and zero handles are skipped, so the result can be shorter
// than the count of 340 groups. As append and keepMembers rebuild the groups from this list,
// skipped entries do not outlast a change.
OdArray<OdDbHandle> OdDbGroup::memberHandles() const
{
    assertReadEnabled();
    OdArray<OdDbHandle> handles;
    const int from = marker();
    const int end = krGroupXrecord::ownEnd(m_groups);
    for (int i = from + 1; from >= 0 && i < end; ++i)
        if (m_groups.code(i) == 340) {
            bool ok = false;
            const OdDbHandle handle = OdDbHandle::fromHex(m_groups.string(i), &ok);
            if (ok && OdUInt64(handle) != 0)
                handles.append(handle);
        }
    return handles;
}

OdArray<OdDbObjectId> OdDbGroup::allEntityIds() const
{
    OdArray<OdDbObjectId> ids;
    OdDbDatabase* db = database();
    const OdArray<OdDbHandle> handles = memberHandles();
    for (unsigned i = 0; db && i < handles.length(); ++i) {
        const OdDbObjectId id = db->getOdDbObjectId(handles[i]);
        if (!id.isNull())
            ids.append(id);
    }
    return ids;
}

bool OdDbGroup::has(const OdDbObjectId& id) const
{
    // Compares handles rather than resolved ids, so a member counts even when the database does
    // not know its handle.
    const OdArray<OdDbHandle> handles = memberHandles();
    for (unsigned i = 0; !id.isNull() && i < handles.length(); ++i)
        if (handles[i] == id.getHandle())
            return true;
    return false;
}

void OdDbGroup::append(const OdDbObjectId& id)
{
    if (id.isNull() || has(id))
        throw OdError(eInvalidInput, OdString("The entity cannot join the group"));
    OdArray<OdDbHandle> handles = memberHandles();
    handles.append(id.getHandle());
    setMemberHandles(handles);
}

void OdDbGroup::remove(const OdDbObjectId& id)
{
    if (!has(id))
        throw OdError(eInvalidInput, OdString("The entity is no member of the group"));
    // Drops each occurrence of the handle, should the groups list it more than once.
    keepMembers([&](const OdDbHandle& h) { return h != id.getHandle(); });
}

void OdDbGroup::setMemberHandles(const OdArray<OdDbHandle>& handles)
{
    assertWriteEnabled();
    int from = marker();
    if (from < 0) {
        from = krGroupXrecord::ownEnd(m_groups);
        m_groups.insert(from, 100, "AcDbGroup");
    }
    // The members go where the first was (after the flags when there was none).
    int at = -1;
    // Runs backwards so that a removal does not shift the indices still to be visited, and so that
    // `at` ends as the lowest one. With 340 groups at 4 and 5, it is 5 and then 4, and the new
    // members start at 4.
    for (int i = krGroupXrecord::ownEnd(m_groups) - 1; i > from; --i)
        if (m_groups.code(i) == 340) {
            m_groups.remove(i);
            at = i;
        }
    if (at < 0)
        at = krGroupXrecord::ownEnd(m_groups);
    for (unsigned i = 0; i < handles.length(); ++i) {
        const std::string hex = QString(handles[i].ascii()).toStdString();
        m_groups.insert(at + int(i), 340, hex);
    }
}

// --- Xrecords -------------------------------------------------------------------------

OdDbXrecord::OdDbXrecord()
{
    m_dxfName = OdString("XRECORD");
    m_groups.append(100, "AcDbXrecord");
    m_groups.append(280, "1");
}

// Without a marker the answer is the size of the list, which makes the loop of rbChain empty.
int OdDbXrecord::dataStart() const
{
    const int marker = krGroupXrecord::markerOf(m_groups, "AcDbXrecord");
    if (marker < 0)
        return m_groups.size();
    // Only a 280 directly behind the marker is the cloning flag; a later one is data. With the
    // flag the data starts two places after the marker, without it one.
    return marker + 1 < m_groups.size() && m_groups.code(marker + 1) == 280 ? marker + 2 : marker + 1;
}

OdInt16 OdDbXrecord::mergeStyle() const
{
    assertReadEnabled();
    const int marker = krGroupXrecord::markerOf(m_groups, "AcDbXrecord");
    if (marker >= 0 && marker + 1 < m_groups.size() && m_groups.code(marker + 1) == 280)
        return OdInt16(krGroupXrecord::integerOf(m_groups.text(marker + 1)));
    return 1;
}

void OdDbXrecord::setMergeStyle(OdInt16 style)
{
    assertWriteEnabled();
    int marker = krGroupXrecord::markerOf(m_groups, "AcDbXrecord");
    if (marker < 0) {
        marker = krGroupXrecord::ownEnd(m_groups);
        m_groups.insert(marker, 100, "AcDbXrecord");
    }
    const std::string text = std::to_string(style);
    // An existing flag is replaced; otherwise one is inserted, which moves the data one place on
    // but leaves its order.
    if (marker + 1 < m_groups.size() && m_groups.code(marker + 1) == 280)
        m_groups.replace(marker + 1, text);
    else
        m_groups.insert(marker + 1, 280, text);
}

OdResBufPtr OdDbXrecord::rbChain() const
{
    assertReadEnabled();
    OdResBufPtr head, tail;
    // Keeps the last buffer at hand so that appending needs no walk along the chain. With no data,
    // head stays null and so does the result.
    const auto add = [&](const OdResBufPtr& rb) {
        if (tail)
            tail->setNext(rb);
        else
            head = rb;
        tail = rb;
    };
    const int end = krGroupXrecord::ownEnd(m_groups);
    for (int i = dataStart(); i < end; ++i) {
        const int code = m_groups.code(i);
        const std::string_view text = m_groups.text(i);
        // Numbers may be padded with blanks, which the conversions below must not see; plain
        // strings are taken untrimmed in the default case.
        const QByteArray trimmed = QByteArray(text.data(), int(text.size())).trimmed();
        if (OdDxfCode::_getType(code) == OdDxfCode::Point) {
            OdGePoint3d p(odDxfGroupReal(text), 0.0, 0.0);
            // Both offsets count from the x code: 10 is joined by 20 and then 30, 11 by 21 and 31.
            // Each ++i consumes the group, so the loop does not add it again as a real. A
            // coordinate that does not follow stays 0.
            if (i + 1 < end && m_groups.code(i + 1) == code + 10)
                p.y = odDxfGroupReal(m_groups.text(++i));
            if (i + 1 < end && m_groups.code(i + 1) == code + 20)
                p.z = odDxfGroupReal(m_groups.text(++i));
            add(OdResBuf::newRb(code, p));
            continue;
        }
        switch (odDxfValueKind(code)) {
        case OdDxfKind::kReal: add(OdResBuf::newRb(code, odDxfGroupReal(text))); break;
        case OdDxfKind::kInt16: add(OdResBuf::newRb(code, OdInt16(trimmed.toInt()))); break;
        // Parsed in 64 bits and then narrowed, so an unsigned 4294967295 becomes -1 instead of
        // failing the conversion and giving 0.
        case OdDxfKind::kInt32: add(OdResBuf::newRb(code, OdInt32(trimmed.toLongLong()))); break;
        case OdDxfKind::kInt64: add(OdResBuf::newRb(code, OdInt64(trimmed.toLongLong()))); break;
        case OdDxfKind::kBool: add(OdResBuf::newRb(code, trimmed.toInt() != 0)); break;
        case OdDxfKind::kHandle: add(OdResBuf::newRb(code, OdString(QString::fromLatin1(trimmed).toUpper()))); break;
        case OdDxfKind::kBinary: add(OdResBuf::newRb(code, QByteArray::fromHex(trimmed))); break;
        default: add(OdResBuf::newRb(code, m_groups.string(i))); break;
        }
    }
    return head;
}

void OdDbXrecord::setFromRbChain(const OdResBuf* chain)
{
    // The new groups are collected apart from m_groups, so a chain refused halfway leaves the
    // record as it was. A null chain passes and empties the data.
    OdDxfGroupList data;
    for (const OdResBuf* rb = chain; rb; rb = rb->next().get()) {
        const int code = rb->restype();
        // A 100 in the data could be taken for a subclass marker, and codes from 1000 up would
        // count as extended data.
        if (code < 0 || code >= 1000 || code == 5 || code == 100 || code == 102 || code == 1001)
            throw OdError(eInvalidResBuf, OdString("An Xrecord holds no group %1").arg(code));
        if (OdDxfCode::_getType(code) == OdDxfCode::Point) {
            const OdGePoint3d p = rb->getPoint3d();
            // A point becomes three groups even if it was read from two; the missing z is then
            // written as 0.
            data.append(code, krGroupXrecord::realText(p.x));
            data.append(code + 10, krGroupXrecord::realText(p.y));
            data.append(code + 20, krGroupXrecord::realText(p.z));
            continue;
        }
        std::string text;
        switch (odDxfValueKind(code)) {
        case OdDxfKind::kReal: text = krGroupXrecord::realText(rb->getDouble()); break;
        case OdDxfKind::kInt16:
        case OdDxfKind::kInt32:
        case OdDxfKind::kInt64:
        case OdDxfKind::kBool: text = std::to_string(rb->getInt64()); break;
        case OdDxfKind::kBinary: text = rb->getBinaryChunk().toHex().toUpper().toStdString(); break;
        default: {
            const QByteArray utf8 = QString(rb->getString()).toUtf8();
            if (utf8.contains('\n') || utf8.contains('\r'))
                throw OdError(eInvalidResBuf, OdString("Group %1 of an Xrecord holds a line break").arg(code));
            text = utf8.toStdString();
            break;
        }
        }
        data.append(code, text);
    }
    assertWriteEnabled();
    // The marker and its flag must exist before dataStart is asked, or there would be no place for
    // the data.
    if (krGroupXrecord::markerOf(m_groups, "AcDbXrecord") < 0) {
        const int at = krGroupXrecord::ownEnd(m_groups);
        m_groups.insert(at, 100, "AcDbXrecord");
        m_groups.insert(at + 1, 280, "1");
    }
    // Taken after the insertion above, which moves the indices. With the codes 100, 280, 1, 40,
    // 1001 the start is 2 and the end 4, so two groups go and the extended data stays.
    const int start = dataStart();
    const int end = krGroupXrecord::ownEnd(m_groups);
    if (start < end)
        m_groups.remove(start, end - start);
    for (int i = 0; i < data.size(); ++i)
        m_groups.insert(start + i, data.code(i), data.text(i));
}
