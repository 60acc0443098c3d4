#pragma once
// The format modules (QMZ, DWF, SHP, Collada). A module is loaded on its
// first use, from the program's module folder only, and its entry point is
// looked up on every call.
//
// Entry points (Linux form: extern "C" functions with these names; a read
// hands the caller one reference to the database it made, or null):
//   OdDbDatabase* QMZIO_READQMZFILE(const char16_t* path, OdInt32* version)
//   bool QMZIO_WRITEQMZFILE(OdDbDatabase* db, const char16_t* path, OdInt32 version)
//   OdDbDatabase* DWFIO_READDWFFILE(const char16_t* path)
//   bool DWFIO_WRITEDWFFILE(OdDbDatabase* db, const char16_t* path)
// and SHPIO_READSHPFILE, SHPIO_WRITESHPFILE, COLLADAIO_READCOLLADAFILE,
// COLLADAIO_WRITECOLLADAFILE like the DWF pair.
#include "KrFormatIO.h"

class CKrIOImpl : public CKrFormatIO
{
public:
    enum Module
    {
        kQmz = 0,
        kDwf = 1,
        kShp = 2,
        kCollada = 3,
        kModules = 4
    };
    // The file name of each module.
    static const char* ModuleFileName(int module);

    CKrIOImpl() = default;
    ~CKrIOImpl() override;
    CKrIOImpl(const CKrIOImpl&) = delete;
    CKrIOImpl& operator=(const CKrIOImpl&) = delete;

    OdDbDatabasePtr ReadQmzFile(const CKrString& path, OdInt32& qmzVersion) override;
    bool WriteQmzFile(OdDbDatabasePtr database, const CKrString& path, OdInt32 qmzVersion) override;
    OdDbDatabasePtr ReadDwfFile(const CKrString& path) override;
    bool WriteDwfFile(OdDbDatabasePtr database, const CKrString& path) override;
    OdDbDatabasePtr ReadShpFile(const CKrString& path) override;
    bool WriteShpFile(OdDbDatabasePtr database, const CKrString& path) override;
    OdDbDatabasePtr ReadColladaFile(const CKrString& path) override;
    bool WriteColladaFile(OdDbDatabasePtr database, const CKrString& path) override;
    void FreeModules() override;

    // CKrIO: a module slot (a Module value) loaded from the module folder by
    // the file name given, the handle of a slot, and FreeModules.
    bool LoadFormatLibrary(int slot, const QString& fileName) override;
    void* GetFormatLibrary(int slot) const override;
    void FreeLibraries() override { FreeModules(); }

private:
    // The module's entry point of that name, the module loaded first when
    // it is not; null when either fails.
    void* entry(int module, const char* name);
    OdDbDatabasePtr read(int module, const char* name, const CKrString& path);
    bool write(int module, const char* name, OdDbDatabasePtr database, const CKrString& path);

    void* m_modules[kModules] = {nullptr, nullptr, nullptr, nullptr};
};
