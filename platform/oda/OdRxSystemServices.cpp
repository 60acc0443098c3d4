/*
 * Gives the kit's default answers for files, messages and modules, and holds the state that says
 * whether the kit is running. Starting and stopping happen under one lock: odInitialize publishes
 * the services as its last step, and odUninitialize withdraws them as its last. The services are
 * kept twice, as a counted pointer that owns them and as an atomic raw pointer that the query
 * functions read.
 */
#include "OdRxSystemServices.h"
#include "OdDbHostAppServices.h"
#include "OdEdCommandStack.h"
#include "OdEditor.h"
#include "OdRxDictionary.h"
#include "OdRxDynamicLinker.h"
#include "OdRxModuleFile.h"
#include "OdSysVarDict.h"
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <mutex>

ODKIT_DEFINE_MEMBERS(OdRxSystemServices, OdRxObject, nullptr)

OdStreamBufPtr OdRxSystemServices::createFile(const OdString& fileName, OdUInt32 accessMode, OdUInt32 /*shareMode*/,
                                              OdUInt32 creationDisposition)
{
    return OdFileBuf::open(fileName, accessMode, creationDisposition);
}

bool OdRxSystemServices::accessFile(const OdString& fileName, OdUInt32 accessMode)
{
    const QFileInfo info(fileName);
    // A directory counts as existing too; nothing here asks for a regular file.
    if (fileName.isEmpty() || !info.exists())
        return false;
    if ((accessMode & Oda::kFileRead) && !info.isReadable())
        return false;
    if ((accessMode & Oda::kFileWrite) && !info.isWritable())
        return false;
    return true;
}

namespace {
OdInt64 fileTime(const OdString& fileName, bool created)
{
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists())
        return -1;
    const QDateTime time = created ? info.birthTime() : info.lastModified();
    // Without a birth time the file system has no creation time to give.
    return (time.isValid() ? time : info.lastModified()).toSecsSinceEpoch();
}
} // namespace

OdInt64 OdRxSystemServices::getFileCTime(const OdString& fileName) { return fileTime(fileName, true); }

OdInt64 OdRxSystemServices::getFileMTime(const OdString& fileName) { return fileTime(fileName, false); }

OdInt64 OdRxSystemServices::getFileSize(const OdString& fileName)
{
    const QFileInfo info(fileName);
    return (fileName.isEmpty() || !info.exists()) ? -1 : OdInt64(info.size());
}

OdString OdRxSystemServices::formatMessage(OdUInt32 code, va_list* /*argList*/)
{
    return odrxResultDescription(OdResult(code));
}

OdString OdRxSystemServices::formatMsg(OdUInt32 code, ...)
{
    va_list args;
    va_start(args, code);
    OdString text;
    // The argument list must be ended in the function that started it, so when an override of
    // formatMessage throws, the list is ended first and the exception then goes on to the caller.
    try {
        text = formatMessage(code, &args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    return text;
}

OdString OdRxSystemServices::getTemporaryPath()
{
    // The separator at the end lets callers append a file name directly.
    return QDir::toNativeSeparators(QDir::tempPath() + QLatin1Char('/'));
}

void OdRxSystemServices::warning(const char* group, const OdString& message)
{
    if (group && *group)
        qWarning("%s: %s", group, qPrintable(message));
    else
        qWarning("%s", qPrintable(message));
}

OdRxModulePtr OdRxSystemServices::loadModule(const OdString& resolvedName, bool silent)
{
    // A registered factory wins over a file of the same name. A relative path is not tried as a
    // file, so the current directory has no say in which module is loaded.
    if (OdRxModulePtr module = odrxCreateModule(resolvedName))
        return module;
    const QFileInfo info(resolvedName);
    if (!resolvedName.isEmpty() && info.isAbsolute() && info.isFile())
        return odrxLoadModuleFile(resolvedName, silent);
    return OdRxModulePtr();
}

void OdRxSystemServices::unloadModule(OdRxModule* /*module*/) {}

namespace {
struct KitState
{
    // Recursive because odUninitialize holds it while modules shut down: code they run may call
    // back into these functions on the same thread without blocking on itself.
    std::recursive_mutex mutex;
    OdRxSystemServicesPtr services;
    // Read without the lock, so the linker never waits for it.
    std::atomic<OdRxSystemServices*> current{nullptr};
};

KitState& kitState()
{
    static auto* const state = new KitState;
    return *state;
}

void registerKitClasses()
{
    // The results are dropped; the calls are made so that each class description exists before the
    // kit is used.
    OdRxDictionary::desc();
    OdSysVarDictionary::desc();
    OdRxSystemServices::desc();
    OdStreamBuf::desc();
    OdFileBuf::desc();
    OdRxModule::desc();
    OdRxDynamicLinker::desc();
    OdRxEvent::desc();
    OdEditor::desc();
    OdRxEventImpl::desc();
    OdEditorImpl::desc();
    OdEdCommandContext::desc();
    OdEdCommand::desc();
    OdEdCommandStack::desc();
    OdDbDatabase::desc();
    OdDbHostAppServices::desc();
}
} // namespace

void odInitialize(OdRxSystemServices* services)
{
    if (!services)
        throw OdError(eNullPtr, OdString("odInitialize needs the system services"));
    KitState& kit = kitState();
    std::lock_guard<std::recursive_mutex> lock(kit.mutex);
    if (kit.services)
        throw OdError(eAlreadyRegistered, OdString("The drawing kit is already initialised"));
    registerKitClasses();
    odedSetEditor(OdRxObjectImpl<OdEditorImpl>::createObject());
    odrxSysRegistry()->putAt(OdString("ODDB_SYSVARDICT"), odSysVarDictionary());
    // Stored after the other steps: if one of them throws, the kit still counts as not started.
    // The counted pointer takes its reference before the raw one is published, so readers see only
    // services that the kit holds.
    kit.services = services;
    kit.current = services;
}

void odUninitialize()
{
    KitState& kit = kitState();
    std::lock_guard<std::recursive_mutex> lock(kit.mutex);
    if (!kit.services)
        return;
    // Modules go first: their uninitApp may still use the registry and the
    // command stack.
    odrxDynamicLinker()->unloadAll();
    odedRegCmds()->removeAll();
    odSysVarDictionary()->clear();
    odrxSysRegistry()->clear();
    // Until here odIsInitialized answers true and the steps above still reach the services. The
    // raw pointer is cleared before the reference is given up, since that may destroy the object.
    kit.current = nullptr;
    kit.services.release();
}

bool odIsInitialized()
{
    return kitState().current.load() != nullptr;
}

OdRxSystemServices* odrxSystemServices()
{
    // The pointer is borrowed: no reference is added for the caller.
    return kitState().current.load();
}
