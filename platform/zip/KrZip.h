#pragma once
// ZIP archives: reading entries by their exact names with their sizes taken
// from the central directory, and writing archives. Entry names that could
// lead outside a folder they are unpacked into are never listed nor found.
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// One file entry of an archive, as its central directory describes it.
struct KrZipEntry
{
    QString name;     // the name stored in the archive ("/" separates folders)
    qint64 size = 0;  // the uncompressed size
};

class CKrZipReader
{
public:
    // Opens the archive read-only; IsOpen tells whether that worked.
    explicit CKrZipReader(const QString& path);
    ~CKrZipReader();
    CKrZipReader(const CKrZipReader&) = delete;
    CKrZipReader& operator=(const CKrZipReader&) = delete;

    bool IsOpen() const;
    // Why the archive could not be opened or the last read failed.
    QString ErrorString() const;

    // The file entries in archive order. Folders, symbolic links and
    // entries whose names are not safe (IsSafeEntryName) are left out.
    std::vector<KrZipEntry> Entries() const;
    // The file entry of exactly that name (case-sensitive); false when there
    // is none or it is a folder, a symbolic link or an unsafe name.
    bool FindEntry(const QString& name, KrZipEntry* entry = nullptr) const;
    // Reads the whole entry of exactly that name. Its size from the central
    // directory is checked against maxSize before anything is read, and the
    // data must have exactly that size and pass the archive's checksum.
    // False, with ErrorString set and data emptied, on any failure.
    bool ReadEntry(const QString& name, QByteArray* data, qint64 maxSize) const;

    // True when the name can be unpacked below a folder: not empty, no
    // leading "/", no "\", no drive letter or other ":", no NUL and no ".."
    // segment.
    static bool IsSafeEntryName(const QString& name);

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// Writes a new archive (any earlier file of that path is replaced only when
// Close succeeds). Entry names are stored as given, unchecked.
class CKrZipWriter
{
public:
    explicit CKrZipWriter(const QString& path);
    ~CKrZipWriter();  // discards an archive that was not closed
    CKrZipWriter(const CKrZipWriter&) = delete;
    CKrZipWriter& operator=(const CKrZipWriter&) = delete;

    bool IsOpen() const;
    QString ErrorString() const;

    bool AddFile(const QString& name, const QByteArray& data);
    bool AddFolder(const QString& name);
    bool AddSymbolicLink(const QString& name, const QString& target);
    // Writes the archive; true when it is on disk.
    bool Close();

private:
    struct Data;
    std::unique_ptr<Data> d;
};
