#pragma once
// The host application's services to the kit (files, modules, messages),
// and starting and stopping the kit with them.
#include "OdRxKitClass.h"
#include "OdSmartPtr.h"
#include "OdStreamBuf.h"
#include "OdaCommon.h"
#include <cstdarg>

class OdRxModule;

// Each operation has the kit's own behaviour; the application derives from
// this class and overrides what it answers itself.
class OdRxSystemServices : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdRxSystemServices)

    // Opens a file as a stream (see OdFileBuf::open for the errors).
    virtual OdStreamBufPtr createFile(const OdString& fileName, OdUInt32 accessMode = Oda::kFileRead,
                                      OdUInt32 shareMode = Oda::kShareDenyNo,
                                      OdUInt32 creationDisposition = Oda::kOpenExisting);
    // True when the file exists and allows the access bits (Oda::kFileRead,
    // Oda::kFileWrite); with no bits, whether it exists.
    virtual bool accessFile(const OdString& fileName, OdUInt32 accessMode);
    // Seconds since 1970-01-01 UTC and size in bytes; -1 for a missing file.
    virtual OdInt64 getFileCTime(const OdString& fileName);
    virtual OdInt64 getFileMTime(const OdString& fileName);
    virtual OdInt64 getFileSize(const OdString& fileName);

    // The text of a result or message code, the text used as a format over
    // the arguments when argList is given (their types must be the ones
    // that the text's conversions read). The kit's default answers the
    // English description of a result code and ignores the arguments.
    virtual OdString formatMessage(OdUInt32 code, va_list* argList = nullptr);
    // formatMessage with the arguments given directly.
    OdString formatMsg(OdUInt32 code, ...);
    virtual OdInt32 systemCodePage() { return 0; }
    virtual OdString getTemporaryPath();
    // Kit warnings; the default writes them to the Qt message log.
    virtual void warning(const char* group, const OdString& message);

    // Name under which a module is looked for and kept; empty refuses it.
    // The default answers the name unchanged.
    virtual OdString resolveModuleName(const OdString& name) { return name; }
    // Makes the module of a resolved name: the module of the factory
    // registered under that name, else, for the absolute path of a file,
    // the module of that module file (OdRxModuleFile.h); else null (not
    // found). A file that is no module file gives null, or throws when not
    // silent.
    virtual OdSmartPtr<OdRxModule> loadModule(const OdString& resolvedName, bool silent);
    // Called after a module made by loadModule has been unloaded.
    virtual void unloadModule(OdRxModule* module);
};

using OdRxSystemServicesPtr = OdSmartPtr<OdRxSystemServices>;

// Starts the kit with the application's services (not null): registers the
// kit's classes, a default editor under "OdEditor" and "OdRxEvent" and the
// variable dictionary under "ODDB_SYSVARDICT". A second call before
// odUninitialize throws OdError(eAlreadyRegistered) and changes nothing.
void odInitialize(OdRxSystemServices* services);
// Unloads every module, empties the command stack, the variable dictionary
// and the system registry, and lets the services go. Without a matching
// odInitialize it does nothing.
void odUninitialize();
bool odIsInitialized();
// The services given to odInitialize, or null.
OdRxSystemServices* odrxSystemServices();
