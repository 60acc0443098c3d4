/*
 * Reads and writes ZIP archives through libzip, with the handle and the last error kept in each
 * class's private Data. Opening for reading lets libzip parse the archive, then walks the raw end
 * record, central directory and local headers separately; an archive refused there ends up with a
 * null handle, the same state as one that failed to open. Lookups and reads share one search by
 * name, which applies the same filters as the listing. The writer collects entries in memory, and
 * the file is produced only when the archive is closed.
 */
#include "KrZip.h"

#include <QFile>
#include <algorithm>
#include <limits>
#include <list>
#include <sys/stat.h>
#include <zip.h>

namespace {

QString krZipErrorText(int code)
{
    // A failed zip_open leaves only a code and no archive to ask, so a temporary error object
    // turns it into text. The text is copied before zip_error_fini, which may free it.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString krZipArchiveError(zip_t* archive)
{
    // The message belongs to the archive handle, so this must run before the handle is discarded.
    return QString::fromUtf8(zip_error_strerror(zip_get_error(archive)));
}

// DOS attribute of a folder, in the low byte of the external attributes.
constexpr zip_uint32_t kKrZipDosFolder = 0x10;

bool krZipIsFileEntry(zip_t* archive, zip_uint64_t index, const char* name)
{
    const size_t length = qstrlen(name);
    // A trailing slash marks a folder whatever the attributes say. Otherwise the attributes
    // decide, read according to the system that wrote them; for systems other than Unix and DOS
    // the name alone counts.
    if (length == 0 || name[length - 1] == '/')
        return false;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    if (system == ZIP_OPSYS_UNIX) {
        // Unix hosts keep the file mode in the upper 16 bits. A link with attributes 0xA1FF0000
        // gives 0xA1FF after the shift and 0xA000, S_IFLNK, after the mask. A mode without type
        // bits counts as a file.
        const zip_uint32_t type = (attributes >> 16) & S_IFMT;
        if (type == S_IFLNK || type == S_IFDIR)
            return false;
    } else if (system == ZIP_OPSYS_DOS && (attributes & kKrZipDosFolder) != 0) {
        return false;
    }
    return true;
}

quint64 krZipLe(const uchar* p, int bytes)
{
    // ZIP numbers are little-endian, so the walk starts at the highest byte: for 50 4B the value
    // is first 0x4B, then 0x4B50. At most 8 bytes fit.
    quint64 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

// Where each entry's local header and data lie, from the central
// directory: every entry must lie inside the archive before the central
// directory, and no two may share bytes (an archive whose entries all point
// at the same data unpacks to any size). Empty when that holds, else why not.
QString krZipCheckEntrySpans(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const quint64 size = quint64(file.size());
    // Gives fewer bytes than asked, or none, when the seek or read fails, so callers compare the
    // size before parsing.
    const auto readAt = [&file](quint64 at, qint64 count) -> QByteArray {
        if (!file.seek(qint64(at)))
            return QByteArray();
        return file.read(count);
    };
    // The end record: within the last 64 KiB and its own 22 bytes.
    const quint64 tailSize = std::min<quint64>(size, 65535 + 22);
    const QByteArray tail = readAt(size - tailSize, qint64(tailSize));
    int end = -1;
    // Searches backwards, so the signature nearest the end wins. Starting 22 bytes before the end
    // keeps the whole fixed record inside the buffer: in a 100-byte file the first position tried
    // is 78. A shorter file skips the loop.
    for (int i = tail.size() - 22; i >= 0 && end < 0; --i)
        if (tail.at(i) == 'P' && tail.at(i + 1) == 'K' && tail.at(i + 2) == 5 && tail.at(i + 3) == 6)
            end = i;
    if (end < 0)
        return QStringLiteral("the archive has no central directory");
    const auto* e = reinterpret_cast<const uchar*>(tail.constData()) + end;
    quint64 count = krZipLe(e + 10, 2);
    quint64 directorySize = krZipLe(e + 12, 4);
    quint64 directoryAt = krZipLe(e + 16, 4);
    // A field with all bits set means that the real value did not fit and stands in the ZIP64 end
    // record.
    if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryAt == 0xFFFFFFFF) {
        // ZIP64: the locator right before the end record names its end record.
        const quint64 endAt = size - tailSize + quint64(end);
        // The positions are unsigned, so subtracting 20 from a smaller value would wrap around to
        // a huge offset.
        if (endAt < 20)
            return QStringLiteral("the archive's ZIP64 end record is missing");
        const QByteArray locator = readAt(endAt - 20, 20);
        if (locator.size() != 20 || !locator.startsWith(QByteArray("PK\x06\x07", 4)))
            return QStringLiteral("the archive's ZIP64 end record is missing");
        const quint64 at64 = krZipLe(reinterpret_cast<const uchar*>(locator.constData()) + 8, 8);
        // The comparison with size comes before the read because at64 is an unchecked 64-bit
        // number from the archive.
        const QByteArray end64 = at64 < size ? readAt(at64, 56) : QByteArray();
        if (end64.size() != 56 || !end64.startsWith(QByteArray("PK\x06\x06", 4)))
            return QStringLiteral("the archive's ZIP64 end record is damaged");
        const auto* z = reinterpret_cast<const uchar*>(end64.constData());
        count = krZipLe(z + 32, 8);
        directorySize = krZipLe(z + 40, 8);
        directoryAt = krZipLe(z + 48, 8);
    }
    // Written as a subtraction because the sum of the two could overflow. With size 1000 and the
    // directory at 900, a directory size of 200 exceeds the remaining 100 and is refused.
    if (directoryAt > size || directorySize > size - directoryAt)
        return QStringLiteral("the central directory lies outside the archive");
    const QByteArray directory = readAt(directoryAt, qint64(directorySize));
    // The walk below bounds its pointers by directorySize, so a short read must not get that far.
    if (quint64(directory.size()) != directorySize)
        return QStringLiteral("the central directory cannot be read");

    struct Span
    {
        quint64 begin;
        quint64 end;
        QString name;
    };
    std::vector<Span> spans;
    const auto* d = reinterpret_cast<const uchar*>(directory.constData());
    quint64 at = 0;
    for (quint64 i = 0; i < count; ++i) {
        // The count is only the archive's claim: if it exceeds the records present, the walk runs
        // out of bytes and fails here.
        if (at + 46 > directorySize || krZipLe(d + at, 4) != 0x02014b50)
            return QStringLiteral("the central directory is damaged");
        quint64 compressed = krZipLe(d + at + 20, 4);
        quint64 uncompressed = krZipLe(d + at + 24, 4);
        const quint64 nameLength = krZipLe(d + at + 28, 2);
        const quint64 extraLength = krZipLe(d + at + 30, 2);
        const quint64 commentLength = krZipLe(d + at + 32, 2);
        quint64 offset = krZipLe(d + at + 42, 4);
        // A record is 46 fixed bytes plus three variable parts; with a 5-byte name and nothing
        // else, the next one starts 51 bytes on. It must fit before the name and extra fields are
        // read.
        const quint64 next = at + 46 + nameLength + extraLength + commentLength;
        if (next > directorySize)
            return QStringLiteral("the central directory is damaged");
        // Used only in messages and in the span list, hence the cut at 200 bytes.
        const QString name =
            QString::fromUtf8(reinterpret_cast<const char*>(d + at + 46), int(std::min<quint64>(nameLength, 200)));
        // The ZIP64 field holds the sizes and the offset that do not fit.
        for (quint64 x = at + 46 + nameLength; x + 4 <= at + 46 + nameLength + extraLength;) {
            const quint64 id = krZipLe(d + x, 2);
            const quint64 length = krZipLe(d + x + 2, 2);
            // A field that claims to reach past the extra area ends the scan, and the values found
            // so far stand.
            if (x + 4 + length > at + 46 + nameLength + extraLength)
                break;
            if (id == 0x0001) {
                quint64 y = x + 4;
                const quint64 stop = x + 4 + length;
                // The field holds only the values whose 32-bit form is all ones, in this order. If
                // just the offset is, its 8 bytes come first. The uncompressed size is not needed
                // itself, but must be stepped over to find the other two.
                for (quint64* field : {&uncompressed, &compressed, &offset})
                    if (*field == 0xFFFFFFFF && y + 8 <= stop) {
                        *field = krZipLe(d + y, 8);
                        y += 8;
                    }
            }
            x += 4 + length;
        }
        const QByteArray local = offset < directoryAt ? readAt(offset, 30) : QByteArray();
        if (local.size() != 30)
            return QStringLiteral("the entry \"%1\" lies outside the archive").arg(name);
        if (krZipLe(reinterpret_cast<const uchar*>(local.constData()), 4) != 0x04034b50)
            return QStringLiteral("the entry \"%1\" has no header where the archive says (offset %2)").arg(name).arg(offset);
        const auto* l = reinterpret_cast<const uchar*>(local.constData());
        // The name and extra lengths are taken from the local header, since its extra field may
        // differ in length from the central one. A header at 0 with a 5-byte name and no extra
        // puts the data at 35.
        const quint64 dataAt = offset + 30 + krZipLe(l + 26, 2) + krZipLe(l + 28, 2);
        // Testing dataAt first keeps the subtraction from wrapping below zero.
        if (dataAt > directoryAt || compressed > directoryAt - dataAt)
            return QStringLiteral("the data of the entry \"%1\" lies outside the archive").arg(name);
        // The span runs from the local header to the end of the compressed data, end exclusive.
        spans.push_back(Span{offset, dataAt + compressed, name});
        (void)uncompressed;
        at = next;
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
    // After sorting by start, comparing neighbours is enough, because any overlap also shows up
    // between some adjacent pair. Spans 0 to 40 and 40 to 90 pass; 0 to 40 and 30 to 90 do not.
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].begin < spans[i - 1].end)
            return QStringLiteral("the entries \"%1\" and \"%2\" share data").arg(spans[i - 1].name, spans[i].name);
    return QString();
}

}  // namespace

// ----------------------------------------------------------------------------
// Reader

struct CKrZipReader::Data
{
    zip_t* archive = nullptr;
    // Mutable because ReadEntry is const yet records why it failed.
    mutable QString error;

    // Index of the safe file entry of exactly that name, or -1.
    zip_int64_t Locate(const QString& wanted, KrZipEntry* entry) const
    {
        if (!archive || !IsSafeEntryName(wanted))
            return -1;
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t stat;
            zip_stat_init(&stat);
            // The name comes back as UTF-8 whatever encoding libzip detects. Entries uses the same
            // flag, so a name it lists can be looked up here.
            if (zip_stat_index(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &stat) != 0)
                continue;
            if (!(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE))
                continue;
            // With duplicate names the first file entry wins, although Entries lists each of them.
            if (QString::fromUtf8(stat.name) != wanted || !krZipIsFileEntry(archive, zip_uint64_t(i), stat.name))
                continue;
            if (entry) {
                entry->name = wanted;
                entry->size = qint64(stat.size);
            }
            return i;
        }
        return -1;
    }
};

CKrZipReader::CKrZipReader(const QString& path) : d(std::make_unique<Data>())
{
    int code = 0;
    d->archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!d->archive) {
        d->error = krZipErrorText(code);
        return;
    }
    const QString spans = krZipCheckEntrySpans(path);
    if (!spans.isEmpty()) {
        // Discarding and nulling go together: IsOpen then reports false, and the destructor does
        // not release the handle twice.
        zip_discard(d->archive);
        d->archive = nullptr;
        d->error = spans;
    }
}

CKrZipReader::~CKrZipReader()
{
    if (d->archive)
        zip_discard(d->archive);
}

bool CKrZipReader::IsOpen() const
{
    return d->archive != nullptr;
}

QString CKrZipReader::ErrorString() const
{
    return d->error;
}

std::vector<KrZipEntry> CKrZipReader::Entries() const
{
    std::vector<KrZipEntry> entries;
    if (!d->archive)
        return entries;
    const zip_int64_t count = zip_get_num_entries(d->archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(d->archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &stat) != 0)
            continue;
        if (!(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE))
            continue;
        const QString name = QString::fromUtf8(stat.name);
        // These filters must stay in step with those in Locate, or listed entries could not be
        // found.
        if (!krZipIsFileEntry(d->archive, zip_uint64_t(i), stat.name) || !IsSafeEntryName(name))
            continue;
        entries.push_back({name, qint64(stat.size)});
    }
    return entries;
}

bool CKrZipReader::FindEntry(const QString& name, KrZipEntry* entry) const
{
    // A miss leaves ErrorString unchanged; only ReadEntry records one.
    return d->Locate(name, entry) >= 0;
}

bool CKrZipReader::ReadEntry(const QString& name, QByteArray* data, qint64 maxSize) const
{
    // Cleared first and assigned only after the last check, so every failing return leaves it
    // empty.
    data->clear();
    KrZipEntry entry;
    const zip_int64_t index = d->Locate(name, &entry);
    if (index < 0) {
        d->error = QStringLiteral("no file entry named \"%1\"").arg(name);
        return false;
    }
    // A size equal to maxSize is allowed: with a limit of 100, 100 passes and 101 fails. The
    // second test is there because the buffer's length is an int.
    if (entry.size > maxSize || entry.size >= qint64(std::numeric_limits<int>::max())) {
        d->error = QStringLiteral("entry \"%1\" holds %2 bytes, more than %3").arg(name).arg(entry.size).arg(maxSize);
        return false;
    }
    zip_file_t* file = zip_fopen_index(d->archive, zip_uint64_t(index), 0);
    if (!file) {
        d->error = krZipArchiveError(d->archive);
        return false;
    }
    QByteArray bytes(int(entry.size), Qt::Uninitialized);
    qint64 done = 0;
    bool ok = true;
    while (done < entry.size) {
        // One call may return fewer bytes than asked, so the loop goes on from done. Zero here
        // means that the data ended before the declared size, which is a failure.
        const zip_int64_t got = zip_fread(file, bytes.data() + done, zip_uint64_t(entry.size - done));
        if (got <= 0) {
            ok = false;
            break;
        }
        done += got;
    }
    // One more read reaches the end, where the checksum is compared; it must
    // give nothing more.
    char extra = 0;
    // For an empty entry the loop above does not run, and this is the only read.
    if (ok && zip_fread(file, &extra, 1) != 0)
        ok = false;
    // The error text belongs to the open entry, so it is taken before zip_fclose.
    if (!ok)
        d->error = QStringLiteral("entry \"%1\" cannot be read: %2")
                       .arg(name, QString::fromUtf8(zip_error_strerror(zip_file_get_error(file))));
    zip_fclose(file);
    if (!ok)
        return false;
    *data = bytes;
    return true;
}

bool CKrZipReader::IsSafeEntryName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;
    if (name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')) || name.contains(QChar(0)))
        return false;
    // Only a whole segment counts: "a/../b" is refused, while "a..b" passes.
    for (const QString& segment : name.split(QLatin1Char('/')))
        if (segment == QLatin1String(".."))
            return false;
    return true;
}

// ----------------------------------------------------------------------------
// Writer

struct CKrZipWriter::Data
{
    zip_t* archive = nullptr;
    QString error;
    // libzip reads the data only when the archive is written.
    std::list<QByteArray> buffers;

    bool AddData(const QString& name, const QByteArray& data, zip_int64_t* index)
    {
        if (!archive) {
            error = QStringLiteral("the archive is not open");
            return false;
        }
        // The final 0 passed to zip_source_buffer leaves ownership here, so this copy must live
        // until the archive is closed or discarded. Later changes to the caller's array detach
        // from it.
        buffers.push_back(data);
        const QByteArray& kept = buffers.back();
        zip_source_t* source = zip_source_buffer(archive, kept.constData(), zip_uint64_t(kept.size()), 0);
        if (!source) {
            error = krZipArchiveError(archive);
            buffers.pop_back();
            return false;
        }
        *index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        // The archive takes over the source only when adding succeeds; on failure it must be freed
        // here, before its buffer goes.
        if (*index < 0) {
            error = krZipArchiveError(archive);
            zip_source_free(source);
            buffers.pop_back();
            return false;
        }
        return true;
    }
};

CKrZipWriter::CKrZipWriter(const QString& path) : d(std::make_unique<Data>())
{
    int code = 0;
    // With ZIP_TRUNCATE an existing file is treated as empty, but it stays on disk until
    // zip_close.
    d->archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!d->archive)
        d->error = krZipErrorText(code);
}

CKrZipWriter::~CKrZipWriter()
{
    // Runs before d is destroyed, so the buffers outlive the archive that points into them.
    if (d->archive)
        zip_discard(d->archive);
}

bool CKrZipWriter::IsOpen() const
{
    return d->archive != nullptr;
}

QString CKrZipWriter::ErrorString() const
{
    return d->error;
}

bool CKrZipWriter::AddFile(const QString& name, const QByteArray& data)
{
    zip_int64_t index = -1;
    return d->AddData(name, data, &index);
}

bool CKrZipWriter::AddFolder(const QString& name)
{
    if (!d->archive) {
        d->error = QStringLiteral("the archive is not open");
        return false;
    }
    if (zip_dir_add(d->archive, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0) {
        d->error = krZipArchiveError(d->archive);
        return false;
    }
    return true;
}

bool CKrZipWriter::AddSymbolicLink(const QString& name, const QString& target)
{
    zip_int64_t index = -1;
    // A link is stored as an entry whose data is the target path; the attributes set below make it
    // a link.
    if (!d->AddData(name, target.toUtf8(), &index))
        return false;
    // Shifted by 16, the mode becomes 0xA1FF0000, the form krZipIsFileEntry recognizes and leaves
    // out when reading.
    const zip_uint32_t mode = S_IFLNK | 0777;
    if (zip_file_set_external_attributes(d->archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, mode << 16) != 0) {
        d->error = krZipArchiveError(d->archive);
        return false;
    }
    return true;
}

bool CKrZipWriter::Close()
{
    if (!d->archive) {
        d->error = QStringLiteral("the archive is not open");
        return false;
    }
    // When zip_close fails the handle stays allocated, so the error is copied first and the handle
    // then discarded.
    if (zip_close(d->archive) != 0) {
        d->error = krZipArchiveError(d->archive);
        zip_discard(d->archive);
        d->archive = nullptr;
        d->buffers.clear();
        return false;
    }
    // A successful zip_close has freed the handle. Nulling it makes later calls report a closed
    // archive and keeps the destructor away; the buffers are no longer needed from here on.
    d->archive = nullptr;
    d->buffers.clear();
    return true;
}
