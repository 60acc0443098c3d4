#pragma once
// The result buffers of the C interface: a linked list of typed values
// whose strings are UTF-16 (char16_t, whatever width wchar_t has), made
// and freed here so that the memory of a list always goes back to the
// allocator that made it.
#include "KrString.h"
#include "OdGe.h"
#include <cstdint>
#include <initializer_list>

struct hvt_resbufW
{
    hvt_resbufW* rbnext = nullptr;
    std::int16_t restype = 0;
    union {
        double rreal;
        double rpoint[3];
        std::int16_t rint;
        std::int32_t rlong;
        char16_t* rstring;
        // An entity (5006) or selection-set (5007) name: two words.
        std::int64_t rlname[2];
    } resval{};
};

// One element of a list to build: a type and its value (5001 and 5004 a
// real, 5002 and 5009 a point, 5003 a 16-bit integer, 5010 a 32-bit
// integer, 5005 a text, 5006 and 5007 a name; other types carry nothing).
struct KrHvtListItem
{
    int type = 0;
    double real = 0.0;
    OdGePoint3d point;
    int integer = 0;
    CKrString text;
    std::int64_t name[2] = {0, 0};
    // An entity name (5006) or a selection-set name (5007).
    static KrHvtListItem Name(int type, const std::int64_t value[2])
    {
        KrHvtListItem item;
        item.type = type;
        item.name[0] = value[0];
        item.name[1] = value[1];
        return item;
    }
    static KrHvtListItem Short(int value)
    {
        KrHvtListItem item;
        item.type = 5003;
        item.integer = value;
        return item;
    }
    static KrHvtListItem Real(double value)
    {
        KrHvtListItem item;
        item.type = 5001;
        item.real = value;
        return item;
    }
    static KrHvtListItem Point(const OdGePoint3d& value)
    {
        KrHvtListItem item;
        item.type = 5009;
        item.point = value;
        return item;
    }
    static KrHvtListItem Text(const CKrString& value)
    {
        KrHvtListItem item;
        item.type = 5005;
        item.text = value;
        return item;
    }
};

// A new list of the items in order, or null for none. Free it with
// KrHvtFreeList.
hvt_resbufW* KrHvtBuildList(std::initializer_list<KrHvtListItem> items);
// Frees a list made here (null is nothing), the strings of its elements
// included.
void KrHvtFreeList(hvt_resbufW* list);
// A copy of the text as a string the list owns (freed with its element).
char16_t* KrHvtCopyString(const CKrString& text);
// Frees a string made by KrHvtCopyString (null is nothing).
void KrHvtFreeString(char16_t* text);
// Writes the point into a buffer of the C interface (type 5009, its three
// coordinates); 5100, or -5001 without a buffer.
int KrHvtGetPoint(const OdGePoint3d& point, hvt_resbufW* buffer);
// The text of an element's string as the program's string.
CKrString KrHvtText(const hvt_resbufW* buffer);
