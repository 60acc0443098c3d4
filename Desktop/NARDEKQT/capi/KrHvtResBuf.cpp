/*
 * Builds, reads and frees linked lists of typed values. KrHvtBuildList allocates one node per
 * item, fills strings through KrHvtCopyString and points through KrHvtGetPoint, and gives a
 * half-built list to KrHvtFreeList when an allocation fails. Nodes come from new and strings from
 * new[], so both must be freed here. A restype of 5005 is what tells KrHvtFreeList that a node
 * owns a string, so it must not change while the string is attached.
 */
#include "KrHvtResBuf.h"
#include <cstring>
#include <new>

char16_t* KrHvtCopyString(const CKrString& text)
{
    const QString& s = text;
    // The extra unit holds the terminator, so an empty text still gives a one-unit array and null
    // means only that memory ran out.
    auto* copy = new (std::nothrow) char16_t[std::size_t(s.size()) + 1];
    if (!copy)
        return nullptr;
    std::memcpy(copy, s.utf16(), std::size_t(s.size()) * sizeof(char16_t));
    copy[s.size()] = u'\0';
    return copy;
}

void KrHvtFreeString(char16_t* text) { delete[] text; }

int KrHvtGetPoint(const OdGePoint3d& point, hvt_resbufW* buffer)
{
    if (!buffer)
        return -5001;
    buffer->restype = 5009;
    buffer->resval.rpoint[0] = point.x;
    buffer->resval.rpoint[1] = point.y;
    buffer->resval.rpoint[2] = point.z;
    return 5100;
}

CKrString KrHvtText(const hvt_resbufW* buffer)
{
    if (!buffer || buffer->restype != 5005 || !buffer->resval.rstring)
        return CKrString();
    return CKrString(QString::fromUtf16(buffer->resval.rstring));
}

void KrHvtFreeList(hvt_resbufW* list)
{
    while (list) {
        // The link is read before the node that holds it is deleted.
        hvt_resbufW* next = list->rbnext;
        if (list->restype == 5005)
            delete[] list->resval.rstring;
        delete list;
        list = next;
    }
}

hvt_resbufW* KrHvtBuildList(std::initializer_list<KrHvtListItem> items)
{
    hvt_resbufW* head = nullptr;
    // Points at the link to fill next: head at first, then the last node's rbnext, which keeps the
    // items in order.
    hvt_resbufW** tail = &head;
    for (const KrHvtListItem& item : items) {
        auto* element = new (std::nothrow) hvt_resbufW;
        if (!element) {
            KrHvtFreeList(head);
            return nullptr;
        }
        element->restype = std::int16_t(item.type);
        switch (item.type) {
        case 5001:
        case 5004: element->resval.rreal = item.real; break;
        case 5002:
        // KrHvtGetPoint stamps 5009, so a 5002 item needs its own type put back.
        case 5009: KrHvtGetPoint(item.point, element); element->restype = std::int16_t(item.type); break;
        case 5003: element->resval.rint = std::int16_t(item.integer); break;
        case 5010: element->resval.rlong = std::int32_t(item.integer); break;
        case 5006:
        case 5007:
            element->resval.rlname[0] = item.name[0];
            element->resval.rlname[1] = item.name[1];
            break;
        case 5005:
            element->resval.rstring = KrHvtCopyString(item.text);
            if (!element->resval.rstring) {
                // The element is not linked yet, so freeing the list from head would miss it.
                delete element;
                KrHvtFreeList(head);
                return nullptr;
            }
            break;
        default: break;
        }
        *tail = element;
        tail = &element->rbnext;
    }
    return head;
}
