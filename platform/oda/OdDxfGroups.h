#pragma once
// Groups of a drawing file kept as they were read: what the kit has no
// typed field for travels in these lists and is written back unchanged.
#include "OdString.h"
#include "OdaCommon.h"
#include <QByteArray>
#include <string>
#include <string_view>
#include <vector>

// An ordered list of groups, each its code and its value's text in UTF-8
// (as the file held it for files of 2007 and later, converted from the
// file's code page for older ones). The texts share one buffer.
class OdDxfGroupList
{
public:
    int size() const { return int(m_groups.size()); }
    bool isEmpty() const { return m_groups.empty(); }
    int code(int index) const { return m_groups[size_t(index)].code; }
    std::string_view text(int index) const
    {
        const Entry& e = m_groups[size_t(index)];
        return std::string_view(m_text.data() + e.offset, e.size);
    }
    OdString string(int index) const;

    void append(int code, std::string_view text);
    void append(const OdDxfGroupList& other, int from = 0, int to = -1);
    void insert(int index, int code, std::string_view text);
    void replace(int index, std::string_view text);
    void remove(int index, int count = 1);
    void clear();
    // The first group of that code at or after `from`; -1 when none.
    int find(int code, int from = 0) const;

    // Groups and texts alike.
    bool operator==(const OdDxfGroupList& other) const;
    bool operator!=(const OdDxfGroupList& other) const { return !(*this == other); }
    // The groups as a file writes them: the code right-aligned in three
    // places on one line, the value on the next (LF line ends).
    QByteArray toDxfText() const;

private:
    struct Entry
    {
        OdInt16 code;
        OdUInt32 offset;
        OdUInt32 size;
    };
    std::vector<Entry> m_groups;
    std::string m_text;
};

struct OdGeVector3d;

// The real number a group's text holds; 0 for a text that is no finite number.
double odDxfGroupReal(std::string_view text);
// A real number as a group's text.
std::string odDxfGroupRealText(double value);
// Adds the offset to the point whose x is the group at index (y and z in
// the groups of code + 10 and + 20 right after it).
void odDxfShiftGroupPoint(OdDxfGroupList& groups, int index, const OdGeVector3d& offset);

// The groups of one object that the kit keeps beside its typed fields:
// the application groups ("102 {NAME" … "102 }") that follow the handle,
// such as the reactors and the extension dictionary; the groups of its own
// classes that no typed field takes, each anchored after the typed field it
// followed in its subclass; and the extended data (from the first 1001
// group to the end).
struct OdDbDxfKept
{
    // Subclass number of groups read without any subclass marker: they go
    // after the last typed field.
    static constexpr OdUInt16 kAtEnd = 0xFFFF;
    // Field number of groups that go after the last typed field of their
    // subclass.
    static constexpr OdUInt16 kEndOfSubclass = 0xFFFF;
    struct Anchor
    {
        OdUInt16 subclass; // subclass markers of the object's classes before it
        OdUInt16 field;    // typed fields of that subclass before it
    };

    OdDxfGroupList appData;
    OdDxfGroupList residue;
    std::vector<Anchor> anchors; // one for each residue group
    OdDxfGroupList xdata;

    bool isEmpty() const { return appData.isEmpty() && residue.isEmpty() && xdata.isEmpty(); }
};
