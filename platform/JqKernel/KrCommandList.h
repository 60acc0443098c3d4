#pragma once
// Building the buffer chains that commands are sent or posted with.
#include "OdResBuf.h"
#include "OdString.h"
#include <QStringList>

// Appends the buffer to the chain of head and tail.
inline void KrAppendResBuf(OdResBufPtr& head, OdResBufPtr& tail, const OdResBufPtr& next)
{
    if (!head)
        head = next;
    else
        tail->setNext(next);
    tail = next;
}

// A command's list: cancels (-5002) first, then the strings (5005), the
// integer (a long) when given, and the end marker (5000) when asked.
inline OdResBufPtr KrCommandList(int cancels, const QStringList& strings, const OdInt32* value = nullptr,
                                 bool endMarker = true)
{
    OdResBufPtr head, tail;
    for (int i = 0; i < cancels; ++i)
        KrAppendResBuf(head, tail, OdResBuf::newRb(kRtCancel));
    for (const QString& s : strings)
        KrAppendResBuf(head, tail, OdResBuf::newRb(kRtString, OdString(s)));
    if (value)
        KrAppendResBuf(head, tail, OdResBuf::newRb(kRtLong, *value));
    if (endMarker)
        KrAppendResBuf(head, tail, OdResBuf::newRb(kRtNone));
    return head;
}
