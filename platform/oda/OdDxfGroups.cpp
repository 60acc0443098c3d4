/*
 * Edits group lists in which an entry holds a code plus an offset and size into one shared text
 * buffer. Adding and replacing put new text at the end of that buffer, so the offsets of other
 * entries stay right, and replaced or removed text remains there until the list is emptied. The
 * functions at the end turn texts into numbers and back, and shift a point through replace().
 */
#include "OdDxfGroups.h"
#include "OdDxfCodec.h"
#include "OdGe.h"
#include <algorithm>
#include <cmath>

OdString OdDxfGroupList::string(int index) const
{
    const std::string_view t = text(index);
    return OdString(QString::fromUtf8(t.data(), int(t.size())));
}

void OdDxfGroupList::append(int code, std::string_view text)
{
    m_groups.push_back(Entry{OdInt16(code), OdUInt32(m_text.size()), OdUInt32(text.size())});
    m_text.append(text.data(), text.size());
}

void OdDxfGroupList::append(const OdDxfGroupList& other, int from, int to)
{
    // A negative end means the whole rest: from 2 in a list of 5 appends groups 2, 3 and 4.
    if (to < 0)
        to = other.size();
    for (int i = from; i < to; ++i)
        append(other.code(i), other.text(i));
}

void OdDxfGroupList::insert(int index, int code, std::string_view text)
{
    const Entry e{OdInt16(code), OdUInt32(m_text.size()), OdUInt32(text.size())};
    // The text goes to the end even for an entry in the middle, since the entries alone hold the
    // order.
    m_text.append(text.data(), text.size());
    m_groups.insert(m_groups.begin() + index, e);
}

void OdDxfGroupList::replace(int index, std::string_view text)
{
    Entry& e = m_groups[size_t(index)];
    e.offset = OdUInt32(m_text.size());
    e.size = OdUInt32(text.size());
    m_text.append(text.data(), text.size());
}

void OdDxfGroupList::remove(int index, int count)
{
    m_groups.erase(m_groups.begin() + index, m_groups.begin() + index + count);
    // Remaining entries still point into the buffer, so it is dropped only with the last of them.
    if (m_groups.empty())
        m_text.clear();
}

void OdDxfGroupList::clear()
{
    m_groups.clear();
    m_text.clear();
}

int OdDxfGroupList::find(int code, int from) const
{
    for (int i = std::max(from, 0); i < size(); ++i)
        if (m_groups[size_t(i)].code == code)
            return i;
    return -1;
}

bool OdDxfGroupList::operator==(const OdDxfGroupList& other) const
{
    if (size() != other.size())
        return false;
    // Texts are compared, not entries, because edits can leave equal lists with different offsets.
    for (int i = 0; i < size(); ++i)
        if (code(i) != other.code(i) || text(i) != other.text(i))
            return false;
    return true;
}

QByteArray OdDxfGroupList::toDxfText() const
{
    QByteArray out;
    for (int i = 0; i < size(); ++i) {
        out += QByteArray::number(code(i)).rightJustified(3, ' ');
        out += '\n';
        const std::string_view t = text(i);
        out.append(t.data(), int(t.size()));
        out += '\n';
    }
    return out;
}

double odDxfGroupReal(std::string_view text)
{
    bool ok = false;
    const double value = QByteArray(text.data(), int(text.size())).trimmed().toDouble(&ok);
    // "nan" parses as a number, so the finite check is what makes it 0.
    return ok && std::isfinite(value) ? value : 0.0;
}

std::string odDxfGroupRealText(double value)
{
    std::string out;
    odDxfFormatReal(value, 16, out);
    return out;
}

void odDxfShiftGroupPoint(OdDxfGroupList& groups, int index, const OdGeVector3d& offset)
{
    // For code 10, y must have code 20 and z code 30; a neighbour with another code is left alone.
    const int code = groups.code(index);
    groups.replace(index, odDxfGroupRealText(odDxfGroupReal(groups.text(index)) + offset.x));
    if (index + 1 < groups.size() && groups.code(index + 1) == code + 10)
        groups.replace(index + 1, odDxfGroupRealText(odDxfGroupReal(groups.text(index + 1)) + offset.y));
    if (index + 2 < groups.size() && groups.code(index + 2) == code + 20)
        groups.replace(index + 2, odDxfGroupRealText(odDxfGroupReal(groups.text(index + 2)) + offset.z));
}
