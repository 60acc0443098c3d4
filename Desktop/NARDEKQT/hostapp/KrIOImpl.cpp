/*
 * Reads and writes databases in four file formats by handing each request to a separately loaded
 * module. A public method names a module slot and an entry point; entry loads the module when its
 * slot is empty and finds the function, which is then called, and adopt takes over a database that
 * comes back. The handles in m_modules are the shared state. A module or function that cannot be
 * found shows as a null database or false, just as a failure inside the module does.
 */
#include "KrIOImpl.h"
#include "KrHostAppServices.h"
#include "KrModuleLibrary.h"
#include "KrSystemServices.h"
#include "KrWinLibrary.h"

namespace {
using ReadFn = OdDbDatabase* (*)(const char16_t*);
using ReadQmzFn = OdDbDatabase* (*)(const char16_t*, OdInt32*);
using WriteFn = bool (*)(OdDbDatabase*, const char16_t*);
using WriteQmzFn = bool (*)(OdDbDatabase*, const char16_t*, OdInt32);

const char16_t* utf16(const CKrString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

// Bit 0 of DEBUGMODE2 lets Collada files be read and written.
bool colladaEnabled()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    return host && (host->getDEBUGMODE2() & 1) != 0;
}

// Takes over the reference that an entry point handed with the database.
OdDbDatabasePtr adopt(OdDbDatabase* database)
{
    // kOdRxObjAttach takes the reference as it stands. Wrapping the pointer without it would add a
    // second reference that nobody releases, and the database would not be freed.
    return database ? OdDbDatabasePtr(database, kOdRxObjAttach) : OdDbDatabasePtr();
}
} // namespace

const char* CKrIOImpl::ModuleFileName(int module)
{
    static const char* const names[kModules] = {"KRQMZIO.DLL", "KRDWFIO.DLL", "KRSHPIO.DLL", "KrColladaIO.dll"};
    return module >= 0 && module < kModules ? names[module] : nullptr;
}

CKrIOImpl::~CKrIOImpl() = default;

// The module number indexes the array unchecked, so callers pass a Module value below kModules. A
// failed load leaves the slot null, and the next call tries again.
void* CKrIOImpl::entry(int module, const char* name)
{
    if (!m_modules[module])
        m_modules[module] = KrLoadModuleLibrary(CKrString(QString::fromLatin1(ModuleFileName(module))));
    return m_modules[module] ? KrWin::GetProcAddress(m_modules[module], name) : nullptr;
}

OdDbDatabasePtr CKrIOImpl::read(int module, const char* name, const CKrString& path)
{
    auto fn = reinterpret_cast<ReadFn>(entry(module, name));
    return fn ? adopt(fn(utf16(path))) : OdDbDatabasePtr();
}

bool CKrIOImpl::write(int module, const char* name, OdDbDatabasePtr database, const CKrString& path)
{
    auto fn = reinterpret_cast<WriteFn>(entry(module, name));
    return fn && fn(database.get(), utf16(path));
}

OdDbDatabasePtr CKrIOImpl::ReadQmzFile(const CKrString& path, OdInt32& qmzVersion)
{
    auto fn = reinterpret_cast<ReadQmzFn>(entry(kQmz, "QMZIO_READQMZFILE"));
    return fn ? adopt(fn(utf16(path), &qmzVersion)) : OdDbDatabasePtr();
}

bool CKrIOImpl::WriteQmzFile(OdDbDatabasePtr database, const CKrString& path, OdInt32 qmzVersion)
{
    auto fn = reinterpret_cast<WriteQmzFn>(entry(kQmz, "QMZIO_WRITEQMZFILE"));
    return fn && fn(database.get(), utf16(path), qmzVersion);
}

OdDbDatabasePtr CKrIOImpl::ReadDwfFile(const CKrString& path)
{
    return read(kDwf, "DWFIO_READDWFFILE", path);
}

bool CKrIOImpl::WriteDwfFile(OdDbDatabasePtr database, const CKrString& path)
{
    return write(kDwf, "DWFIO_WRITEDWFFILE", std::move(database), path);
}

OdDbDatabasePtr CKrIOImpl::ReadShpFile(const CKrString& path)
{
    return read(kShp, "SHPIO_READSHPFILE", path);
}

bool CKrIOImpl::WriteShpFile(OdDbDatabasePtr database, const CKrString& path)
{
    return write(kShp, "SHPIO_WRITESHPFILE", std::move(database), path);
}

OdDbDatabasePtr CKrIOImpl::ReadColladaFile(const CKrString& path)
{
    // The switch is asked on each call, ahead of read, so while it is off this method does not
    // load the Collada module.
    if (!colladaEnabled())
        return OdDbDatabasePtr();
    return read(kCollada, "COLLADAIO_READCOLLADAFILE", path);
}

bool CKrIOImpl::WriteColladaFile(OdDbDatabasePtr database, const CKrString& path)
{
    if (!colladaEnabled())
        return false;
    return write(kCollada, "COLLADAIO_WRITECOLLADAFILE", std::move(database), path);
}

void CKrIOImpl::FreeModules()
{
    for (int module : {kQmz, kDwf, kShp}) {
        if (m_modules[module])
            KrWin::FreeLibrary(m_modules[module]);
        // The null makes entry load the module afresh on its next use; a handle left behind would
        // send GetProcAddress into a module already released.
        m_modules[module] = nullptr;
    }
}

bool CKrIOImpl::LoadFormatLibrary(int slot, const QString& fileName)
{
    if (slot < 0 || slot >= kModules)
        return false;
    // The slot's former module is released before the new one is loaded, so a failed load leaves
    // the slot empty and does not bring the former module back.
    if (m_modules[slot])
        KrWin::FreeLibrary(m_modules[slot]);
    m_modules[slot] = KrLoadModuleLibrary(CKrString(fileName));
    return m_modules[slot] != nullptr;
}

void* CKrIOImpl::GetFormatLibrary(int slot) const
{
    return slot >= 0 && slot < kModules ? m_modules[slot] : nullptr;
}
