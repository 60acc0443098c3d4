#include "KrZip.h"

#include <QFile>
#include <limits>
#include <list>
#include <sys/stat.h>
#include <zip.h>

namespace {

QString krZipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString krZipArchiveError(zip_t* archive)
{
    return QString::fromUtf8(zip_error_strerror(zip_get_error(archive)));
}

// DOS attribute of a folder, in the low byte of the external attributes.
constexpr zip_uint32_t kKrZipDosFolder = 0x10;

bool krZipIsFileEntry(zip_t* archive, zip_uint64_t index, const char* name)
{
    const size_t length = qstrlen(name);
    if (length == 0 || name[length - 1] == '/')
        return false;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    if (system == ZIP_OPSYS_UNIX) {
        const zip_uint32_t type = (attributes >> 16) & S_IFMT;
        if (type == S_IFLNK || type == S_IFDIR)
            return false;
    } else if (system == ZIP_OPSYS_DOS && (attributes & kKrZipDosFolder) != 0) {
        return false;
    }
    return true;
}

}  // namespace

// ----------------------------------------------------------------------------
// Reader

struct CKrZipReader::Data
{
    zip_t* archive = nullptr;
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
            if (zip_stat_index(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &stat) != 0)
                continue;
            if (!(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE))
                continue;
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
    if (!d->archive)
        d->error = krZipErrorText(code);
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
        if (!krZipIsFileEntry(d->archive, zip_uint64_t(i), stat.name) || !IsSafeEntryName(name))
            continue;
        entries.push_back({name, qint64(stat.size)});
    }
    return entries;
}

bool CKrZipReader::FindEntry(const QString& name, KrZipEntry* entry) const
{
    return d->Locate(name, entry) >= 0;
}

bool CKrZipReader::ReadEntry(const QString& name, QByteArray* data, qint64 maxSize) const
{
    data->clear();
    KrZipEntry entry;
    const zip_int64_t index = d->Locate(name, &entry);
    if (index < 0) {
        d->error = QStringLiteral("no file entry named \"%1\"").arg(name);
        return false;
    }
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
    if (ok && zip_fread(file, &extra, 1) != 0)
        ok = false;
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
        buffers.push_back(data);
        const QByteArray& kept = buffers.back();
        zip_source_t* source = zip_source_buffer(archive, kept.constData(), zip_uint64_t(kept.size()), 0);
        if (!source) {
            error = krZipArchiveError(archive);
            buffers.pop_back();
            return false;
        }
        *index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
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
    d->archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!d->archive)
        d->error = krZipErrorText(code);
}

CKrZipWriter::~CKrZipWriter()
{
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
    if (!d->AddData(name, target.toUtf8(), &index))
        return false;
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
    if (zip_close(d->archive) != 0) {
        d->error = krZipArchiveError(d->archive);
        zip_discard(d->archive);
        d->archive = nullptr;
        d->buffers.clear();
        return false;
    }
    d->archive = nullptr;
    d->buffers.clear();
    return true;
}
