/*
 * Turns a flat list of type codes and values into a linked chain of result buffers.
 * BuildResBufList reads a code, takes the value that the code calls for and appends one buffer; a
 * mismatch goes to badList, which throws, so the caller gets a whole chain or none.
 */
#include "KrResBufList.h"

namespace {
[[noreturn]] void badList(const char* what)
{
    // Never returns, so the code after a failed check can use the pointer it tested without
    // another branch.
    throw OdError(eInvalidInput, OdString("Argument list: %1").arg(QString::fromLatin1(what)));
}

double number(const KrResBufItem& item)
{
    // A whole number is accepted where a real is expected, and the other way round.
    if (const int* i = std::get_if<int>(&item))
        return *i;
    if (const double* d = std::get_if<double>(&item))
        return *d;
    badList("a number is expected");
}
} // namespace

OdResBufPtr BuildResBufList(const KrResBufItems& items)
{
    OdResBufPtr head;
    OdResBufPtr last;
    auto append = [&](const OdResBufPtr& rb) {
        // The first buffer becomes the head; later ones are linked behind the last, which keeps
        // the order of the list.
        if (!head)
            head = rb;
        else
            last->setNext(rb);
        last = rb;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const int* code = std::get_if<int>(&items[i]);
        if (!code)
            badList("a type code is expected");
        if (*code == 0 || *code == kRtNone)
            break;
        const auto value = [&]() -> const KrResBufItem& {
            if (i + 1 >= items.size())
                badList("a value is missing");
            // Moves the index onto the value, so the loop's own step lands on the next type code.
            // In {kRtShort, 7, 0} the code is at 0, the value at 1, and the loop goes on at 2,
            // where 0 ends it.
            return items[++i];
        };
        switch (*code) {
        case kDxfText:
        case kRtString: {
            const KrResBufItem& v = value();
            const CKrString* text = std::get_if<CKrString>(&v);
            if (!text)
                badList("a text is expected");
            append(OdResBuf::newRb(*code, OdString(*text)));
            break;
        }
        case kRtReal:
            append(OdResBuf::newRb(kRtReal, number(value())));
            break;
        case kRtShort:
            // The value passes through double and loses its fraction: 2.9 is stored as 2.
            append(OdResBuf::newRb(kRtShort, OdInt16(number(value()))));
            break;
        case kRtLong:
            append(OdResBuf::newRb(kRtLong, OdInt32(number(value()))));
            break;
        case kRtEntName:
        case kRtPickSet: {
            const KrResBufItem& v = value();
            const OdAdsName* name = std::get_if<OdAdsName>(&v);
            if (!name)
                badList("a name is expected");
            append(OdResBuf::newRb(*code, *name));
            break;
        }
        case kRt3dPoint: {
            const KrResBufItem& v = value();
            const OdGePoint3d* point = std::get_if<OdGePoint3d>(&v);
            if (!point)
                badList("a point is expected");
            append(OdResBuf::newRb(kRt3dPoint, *point));
            break;
        }
        case kRtError:
        case kRtCancel:
            append(OdResBuf::newRb(*code));
            break;
        default:
            // An unknown code says nothing of what follows it: reading on
            // would take its value for a type code.
            badList("an unknown type code");
        }
    }
    // Null when the list is empty or begins with an end code.
    return head;
}
