#pragma once
// For tests: archives damaged the way hostile packages are, made from the
// bytes of an archive that CKrZipWriter wrote (no ZIP64), changed in place.
#include <QByteArray>
#include <QtGlobal>
#include <vector>

namespace KrZipTest {

inline quint32 Le(const QByteArray& bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

inline void SetLe32(QByteArray& bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

// Where each entry's record of the central directory begins, in entry order.
inline std::vector<int> CentralRecords(const QByteArray& zip)
{
    std::vector<int> records;
    const int end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return records;
    int at = int(Le(zip, end + 16, 4));
    for (quint32 i = 0, count = Le(zip, end + 10, 2); i < count; ++i) {
        records.push_back(at);
        at += 46 + int(Le(zip, at + 28, 2) + Le(zip, at + 30, 2) + Le(zip, at + 32, 2));
    }
    return records;
}

// The entry's local header (and so its data) is the one at that offset.
inline void SetLocalOffset(QByteArray& zip, int entry, quint32 offset)
{
    SetLe32(zip, CentralRecords(zip).at(size_t(entry)) + 42, offset);
}

// The entry shares the data of entry `with`.
inline void ShareData(QByteArray& zip, int entry, int with)
{
    const std::vector<int> records = CentralRecords(zip);
    SetLe32(zip, records.at(size_t(entry)) + 42, Le(zip, records.at(size_t(with)) + 42, 4));
}

// The archive declares that the entry unpacks to `size` bytes.
inline void SetDeclaredSize(QByteArray& zip, int entry, quint32 size)
{
    SetLe32(zip, CentralRecords(zip).at(size_t(entry)) + 24, size);
}

} // namespace KrZipTest
