#pragma once
// The kernel's record of the file behind a drawing: its name, its file type
// and its file version.
#include "KrString.h"
#include "OdaCommon.h"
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
    virtual ~CKrFileData() = default;

    CKrString GetFileName() const { return m_fileName; }
    void SetFileName(const CKrString& fileName) { m_fileName = fileName; }
    // A FileType value.
    OdInt32 GetFileType() const { return m_fileType; }
    void SetFileType(OdInt32 fileType) { m_fileType = fileType; }
    // The drawing kit's file version number (OdDb::DwgVersion).
    OdInt32 GetFileVersion() const { return m_fileVersion; }
    void SetFileVersion(OdInt32 version) { m_fileVersion = version; }

protected:
    explicit CKrFileData(const CKrString& fileName) : m_fileName(fileName) {}

private:
    CKrString m_fileName;
    OdInt32 m_fileType = kDwg;
    OdInt32 m_fileVersion = 0;
};

using CKrFileDataPtr = std::shared_ptr<CKrFileData>;
