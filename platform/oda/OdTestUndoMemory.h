#pragma once
// Test support (included by tests only): an undo controller that keeps the
// records in memory, newest last, as an application's controller would.
#include "OdaKit.h"
#include <QByteArray>
#include <QList>
#include <QPair>

struct OdTestUndoMemory : OdDbUndoController
{
    QList<QPair<OdUInt32, QByteArray>> records;

    void PushRecord(OdStreamBuf* source, OdUInt32 size, OdUInt32 tag) override
    {
        QByteArray bytes(int(size), Qt::Uninitialized);
        if (size)
            source->getBytes(bytes.data(), size);
        records.append(qMakePair(tag, bytes));
    }
    bool HasRecords() const override { return !records.isEmpty(); }
    OdUInt32 PopRecord(OdStreamBuf* destination) override
    {
        if (records.isEmpty())
            throw OdError(eEndOfFile);
        const auto record = records.takeLast();
        if (!record.second.isEmpty())
            destination->putBytes(record.second.constData(), OdUInt32(record.second.size()));
        return record.first;
    }
    void ClearRecords() override { records.clear(); }
};
