#pragma once
// The kernel's record of the file behind a drawing: its name, its file type
// and its file version.
#include "KrString.h"
#include "OdaCommon.h"
#include <QMap>
#include <QVariant>
#include <memory>


class CKrFileData
{
public:
    enum FileType : OdInt32
    {
        kDwf = -1,
        kDwg = 0, // a drawing or a template
        kDxf = 1,
        kQmz = 3,
        kShp = 6,
        kDws = 7, // a standards file
        kCollada = 8,
        kMechanicalDwg = 18,
    };

    // A record of the named file; a drawing (kDwg) of version 0 until set.
    static std::shared_ptr<CKrFileData> Create(const CKrString& fileName = CKrString())
    {
        return std::shared_ptr<CKrFileData>(new CKrFileData(fileName));
    }
    virtual ~CKrFileData();
    // Copies the name, type, kind, versions, read-only flag, template and
    // cloud data; the lock stays with each record.
    void CopyFrom(const CKrFileData& other);

    CKrString GetFileName() const { return m_fileName; }
    void SetFileName(const CKrString& fileName) { m_fileName = fileName; }
    // The name the drawing shows in place of its file's (a drawing held
    // in cloud storage shows its own name, not the storage's); empty when
    // it has none of its own.
    bool HasDisplayName() const { return !m_displayName.isEmpty(); }
    CKrString GetDisplayName() const { return m_displayName; }
    void SetDisplayName(const CKrString& name) { m_displayName = name; }
    // A new drawing that has no file yet (until it is first saved).
    bool IsNewDrawing() const { return m_fileName.isEmpty(); }
    // A drawing held in cloud storage: it has cloud data, or its name
    // begins with the cloud id prefix (compared with letter case).
    bool IsCloudDrawing() const;
    // What the cloud storage keeps of the drawing; empty for a local one.
    const QMap<QString, QVariant>& GetCloudData() const { return m_cloudData; }
    void SetCloudData(const QMap<QString, QVariant>& data) { m_cloudData = data; }
    // The name of a new drawing that the user did not name: "Drawing<n>.dwg",
    // n counting up from 1 in the process.
    static CKrString GetAutoName();
    // The kind of the drawing: -1 for a drawing made here (new or from a
    // template) that has not been saved, 0 for one read from its file.
    OdInt32 GetFileKind() const { return m_fileKind; }
    void SetFileKind(OdInt32 kind) { m_fileKind = kind; }
    // The template the drawing was made from; empty for none.
    CKrString GetTemplateFileName() const { return m_templateFileName; }
    void SetTemplateFileName(const CKrString& path) { m_templateFileName = path; }
    // The prefix that names files of cloud storage.
    static CKrString CloudIdPrefix();
    // A FileType value.
    OdInt32 GetFileType() const { return m_fileType; }
    void SetFileType(OdInt32 fileType) { m_fileType = fileType; }
    // The drawing kit's file version number (OdDb::DwgVersion).
    OdInt32 GetFileVersion() const { return m_fileVersion; }
    void SetFileVersion(OdInt32 version) { m_fileVersion = version; }

    // The format version of a QMZ file.
    OdInt32 GetQmzVersion() const { return m_qmzVersion; }
    void SetQmzVersion(OdInt32 version) { m_qmzVersion = version; }
    // The drawing was opened read-only: it is never saved over itself.
    bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // Whether the program may write the file (it could be opened for
    // writing when it was read, and nobody shares it for writing).
    bool HasWriteAccess() const { return m_writeAccess; }
    void SetWriteAccess(bool writeAccess) { m_writeAccess = writeAccess; }
    // Whether the drawing takes the program's dimension rails: yes for a
    // drawing made by the program (new, or from a template), no for one
    // read from a file that holds no rail settings of its own. Read by
    // DIMRAILSENABLED when the kernel has no dimension-bounding-box service.
    bool HasDimensionRails() const { return m_dimensionRails; }
    void SetDimensionRails(bool on) { m_dimensionRails = on; }

    // The editing lock of the file: an exclusive lock of the system on a
    // lock file beside it ("<folder>/.~lock.<name>#"), which other records,
    // sessions and users see, and which the system drops when the process
    // ends however it ends. Lock answers whether this record holds the
    // lock afterwards (false for a record without a name, a folder that
    // takes no file, or a file locked elsewhere); Unlock lets go of the
    // lock this record holds (of the path it locked, also after a change
    // of name) and removes only that lock file; without one it does
    // nothing. The lock file names its owner: "<process id> <host>".
    bool Lock();
    void Unlock();
    bool IsLocked() const { return m_lockFd >= 0; }
    // Whether another session or user holds the editing lock of the file.
    bool IsInUse() const;
    // Takes over the lock file that a session left behind when it ended
    // without letting go (a forced end): nobody holds its lock any more and
    // it names an owner other than this process. The file goes, so that the
    // next Lock starts afresh. Answers that owner ("<process id> on
    // <host>"), or nothing when there was no such file.
    static CKrString TakeOverStaleLock(const CKrString& fileName);
    // The path by which two names of one file compare equal: the canonical
    // path (links resolved) of a file that exists, else the clean absolute
    // path. Letter case counts.
    static CKrString ComparablePath(const CKrString& path);
    // The lock file's path for a drawing path.
    static CKrString LockFilePath(const CKrString& fileName);
    // The file a save writes before it takes the drawing's place: the
    // drawing's path followed by ".tmp".
    static CKrString SaveTemporaryPath(const CKrString& fileName);

protected:
    explicit CKrFileData(const CKrString& fileName);

private:
    CKrString m_fileName;
    CKrString m_displayName;
    OdInt32 m_fileType = kDwg;
    OdInt32 m_fileVersion = 0;
    OdInt32 m_qmzVersion = 0;
    bool m_readOnly = false;
    bool m_writeAccess = false;
    bool m_dimensionRails = true;
    OdInt32 m_fileKind = 0;
    CKrString m_templateFileName;
    QMap<QString, QVariant> m_cloudData;
    int m_lockFd = -1;
    CKrString m_lockedPath;
};

using CKrFileDataPtr = std::shared_ptr<CKrFileData>;
