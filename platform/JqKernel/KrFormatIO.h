#pragma once
// The format modules: the optional libraries that read and write the QMZ
// drawing format, DWF, SHP and Collada. Each module is loaded on first use
// and called through its entry points; a module that is missing, does not
// load or lacks the entry point gives null (read) or false (write).
// The application implements it (one object, held by the system services).
#include "KrInterfaces.h"
#include "KrString.h"
#include "OdDbDatabase.h"

class CKrFormatIO : public CKrIO
{
public:
    // qmzVersion: the format version of the QMZ file, filled by the read.
    virtual OdDbDatabasePtr ReadQmzFile(const CKrString& path, OdInt32& qmzVersion) = 0;
    virtual bool WriteQmzFile(OdDbDatabasePtr database, const CKrString& path, OdInt32 qmzVersion) = 0;
    virtual OdDbDatabasePtr ReadDwfFile(const CKrString& path) = 0;
    virtual bool WriteDwfFile(OdDbDatabasePtr database, const CKrString& path) = 0;
    virtual OdDbDatabasePtr ReadShpFile(const CKrString& path) = 0;
    virtual bool WriteShpFile(OdDbDatabasePtr database, const CKrString& path) = 0;
    // Collada only while bit 0 of the host variable DEBUGMODE2 is set.
    virtual OdDbDatabasePtr ReadColladaFile(const CKrString& path) = 0;
    virtual bool WriteColladaFile(OdDbDatabasePtr database, const CKrString& path) = 0;
    // Frees the QMZ, DWF and SHP modules; the Collada module stays.
    virtual void FreeModules() = 0;
};
