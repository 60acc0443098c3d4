/*
 * Answers the drawing kit's questions to its host: where files are, which product is running, and
 * which undo controller, bitmap device, modeler or password to use. Many answers come from the
 * system services or from classes looked up by name at the time of the call, so they can change as
 * libraries register, and several fall back to the kit's own behaviour or an empty result.
 * Databases made or read here pass through one watch step, which records them in a mutex-guarded
 * set; the destructor walks that set to detach from those still in it. One pattern manager and one
 * progress meter are owned here and shared by the callers.
 */
#include "KrHostAppServicesImpl.h"
#include "KrDatabase.h"
#include "KrIniFile.h"
#include "KrHostProgressor.h"
#include "KrKitExtensions.h"
#include "KrLogger.h"
#include "KrPathMacros.h"
#include "KrResources.h"
#include "KrSystemServices.h"
#include "KrVectorizeDeviceBase.h"
#include "OdFileKind.h"
#include "OdTxErrorContext.h"
#include "OdRxServiceDictionary.h"
#include <QDir>
#include <QSettings>

CKrHostAppServicesImpl::CKrHostAppServicesImpl() : CKrHostAppServicesImpl(OdHatchPatternManager::desc()) {}

// Taking the class as a parameter lets another manager class be used; it must create an object
// that casts to OdHatchPatternManager, or construction fails with an exception.
CKrHostAppServicesImpl::CKrHostAppServicesImpl(OdRxClass* patternManagerClass)
{
    if (!patternManagerClass)
        throw OdError(eNotRegistered, OdString("The hatch pattern manager has no class"));
    const OdRxObjectPtr made = patternManagerClass->create();
    auto* manager = OdHatchPatternManager::cast(made.get());
    // The cast also gives null when create() returned nothing; the error then names the requested
    // class, as there is no object to ask.
    if (!manager)
        throw OdError_NotThatKindOfClass(made ? made->isA() : patternManagerClass, OdHatchPatternManager::desc());
    m_patternManager = OdHatchPatternManagerPtr(manager);
    // The manager now points back to these services, a link the destructor has to cut.
    m_patternManager->setApplicationService(this);
    m_progressor = std::make_unique<CKrProgressor>();
    // The qualified name fixes the call to this class's version; a further derived class is not
    // yet constructed here.
    CKrHostAppServicesImpl::InitVariableDefaults();
}

CKrHostAppServicesImpl::~CKrHostAppServicesImpl()
{
    {
        // Databases can outlive these services, so each recorded one must lose its pointer to the
        // reactor, which is a member and dies with this object.
        std::lock_guard<std::mutex> lock(m_databases.mutex);
        for (const OdDbDatabase* db : m_databases.databases) {
            auto* live = const_cast<OdDbDatabase*>(db);
            live->removeReactor(&m_databases);
            // A database that has since been given other services keeps them; only a pointer to
            // this object is cleared.
            if (live->appServices() == this)
                live->setAppServices(nullptr);
        }
        m_databases.databases.clear();
    }
    m_progressor.reset();
    m_fontSubstitutions.clear();
    if (m_patternManager) {
        // The kit may hold the manager longer; it must not reach these
        // services afterwards.
        m_patternManager->setApplicationService(nullptr);
        m_patternManager.release();
    }
    m_fontTypeChecks.clear();
}

// --- the kit's questions -----------------------------------------------------

OdString CKrHostAppServicesImpl::findFile(const OdString& fileName, OdDbDatabase* db, FindFileHint hint)
{
    // The system services' search may ask these services again for the
    // kit's part of it; that question gets the kit's own search instead of
    // going round again.
    static thread_local int searching = 0;
    // The counter is per thread, so a search on one thread does not push another thread's question
    // to the kit's search.
    CKrSystemServices* services = GetKrSystemServices();
    if (!services || searching > 0)
        return OdDbHostAppServices2::findFile(fileName, db, hint);
    // The destructor lowers the counter even when FindFile throws; otherwise this thread would use
    // the kit's search from then on.
    struct Searching
    {
        Searching() { ++searching; }
        ~Searching() { --searching; }
    } inside;
    return services->FindFile(CKrString(fileName), true, db, int(hint)).toOdString();
}

OdString CKrHostAppServicesImpl::product()
{
    return KrResourcesOrDefault().appProgramNamePretty().toOdString();
}

OdString CKrHostAppServicesImpl::program()
{
    return KrResourcesOrDefault().appProgramNamePretty().toOdString();
}

OdString CKrHostAppServicesImpl::companyName()
{
    return KrResourcesOrDefault().appManufacturer().toOdString();
}

OdDbUndoControllerPtr CKrHostAppServicesImpl::newUndoController()
{
    // Bit 0x80000 of DEBUGMODE picks the controller class, and the same flag is passed to
    // EnablePermanentUndo below. For example, DEBUGMODE 0x80001 selects CXeUndoControllerImpl,
    // while 1 selects CKrUndoControllerImpl.
    const bool numberedFiles = (OdUInt32(getDEBUGMODE()) & 0x80000u) != 0;
    // The controller classes are the database library's, found by name:
    // before it registered them databases get no undo controller.
    OdRxClass* cls = odrxFindClass(OdString(numberedFiles ? "CXeUndoControllerImpl" : "CKrUndoControllerImpl"));
    if (!cls || !cls->constructor())
        return OdDbUndoControllerPtr();
    const OdRxObjectPtr made = cls->create();
    OdDbUndoControllerPtr controller = OdDbUndoControllerPtr::checked(made.get());
    if (!controller)
        throw OdError_NotThatKindOfClass(cls, OdDbUndoController::desc());
    // Reached only once a controller exists, so a missing class leaves the permanent undo setting
    // as it was. The call also passes false, turning off what an earlier controller turned on.
    if (CKrDbCoreExtension* core = GetKrDbCoreExtension())
        core->EnablePermanentUndo(numberedFiles);
    return controller;
}

OdDbDatabasePtr CKrHostAppServicesImpl::watch(OdDbDatabasePtr database)
{
    if (database) {
        std::lock_guard<std::mutex> lock(m_databases.mutex);
        // The set's insert reports whether the database is new, so one that is watched again does
        // not get the reactor twice. A null database passes through untouched.
        if (m_databases.databases.insert(database.get()).second)
            database->addReactor(&m_databases);
    }
    return database;
}

OdDbDatabasePtr CKrHostAppServicesImpl::createDatabase(bool createDefault, OdDb::MeasurementValue measurement)
{
    // With createDefault false the database is only watched: no measurement defaults or table
    // style are applied to it.
    OdDbDatabasePtr database = watch(OdDbHostAppServices2::createDatabase(createDefault, measurement));
    if (createDefault && database) {
        // The kit gave the header its MEASUREMENT only now: the program's
        // drawing variables follow it, and the drawing gets its table style.
        if (auto* own = dynamic_cast<CKrDatabase*>(database.get()))
            own->ApplyMeasurementDefaults();
        EnsureCurrentTableStyle(database.get());
    }
    return database;
}

OdDbDatabasePtr CKrHostAppServicesImpl::readFile(const OdString& fileName, bool allowCPConversion, bool partialLoad,
                                                 OdUInt32 shareMode, const OdString& password)
{
    // A named pipe, a device or a socket is refused before anything waits
    // on it (the kit's stream would refuse it too): every way a drawing is
    // read by its name comes here.
    const QString special = odNotRegularFileText(fileName);
    // An empty text means the name may be read; otherwise it holds the reason, which goes into
    // both the log and the exception.
    if (!special.isEmpty()) {
        KR_LOG("vc-system-logfile", "vc_system_logfile.log", "CKrHostAppServicesImpl::readFile", 0, 0,
               QStringLiteral("Refused drawing \"%1\": %2").arg(QString(fileName), special));
        throw OdError(eCantOpenFile, OdString(special));
    }
    return watch(OdDbHostAppServices2::readFile(fileName, allowCPConversion, partialLoad, shareMode, password));
}

OdDbHostAppProgressMeter* CKrHostAppServicesImpl::newProgressMeter()
{
    // The same meter is handed out on every call and stays owned here, so callers must not delete
    // it; releasing it merely stops it.
    return m_progressor.get();
}

void CKrHostAppServicesImpl::releaseProgressMeter(OdDbHostAppProgressMeter* meter)
{
    if (meter)
        meter->stop();
}

const OdString CKrHostAppServicesImpl::kEarlierAecObjectsText(
    "This drawing contains earlier version objects of one of the architecture, building systems, land "
    "development, civil or mapping applications.\n\nSaving this drawing will upgrade any AEC objects to the "
    "current version which is incompatible with earlier versions. If you plan to edit this drawing, please keep it "
    "in mind.");

void CKrHostAppServicesImpl::warning(const char* group, const OdError& error)
{
    warning(group, error.description());
}

// An eTxError whose application is not AecBase, or whose context is of another class, falls
// through to the general warning with its description.
void CKrHostAppServicesImpl::warning(const OdError& error)
{
    // An application error about the architectural base objects gets a
    // text of its own: objects of an earlier version are upgraded by a
    // save, the other kinds are not the user's concern.
    if (error.code() == eTxError) {
        const OdRxObjectPtr context = error.context();
        if (const auto* application = OdTxApplicationErrorContext::cast(context.get()))
            if (QString(application->applicationName()).compare(QLatin1String("AecBase"), Qt::CaseInsensitive) == 0) {
                if (application->applicationKind() == OdTxApplicationErrorContext::kEarlierVersion)
                    warning(kEarlierAecObjectsText);
                // Returns for every AecBase kind, so those other than kEarlierVersion produce no
                // warning at all.
                return;
            }
    }
    warning(nullptr, error.description());
}

namespace {
// A module that fails to load or is not a graphics module gives a null device, which lets the
// caller try its next choice.
OdGsDevicePtr bitmapDeviceOfModule(const char* name)
{
    const OdRxModulePtr module = odrxDynamicLinker()->loadModule(OdString(name), true);
    OdGsModule* graphics = OdGsModule::cast(module.get());
    return graphics ? graphics->createBitmapDevice() : OdGsDevicePtr();
}
} // namespace

// Bit 4 counts only together with bit 2: flags 6 returns no device, flags 2 tries OpenGL and then
// WinBitmap, and flags 4 or 0 goes straight to WinBitmap.
OdGsDevicePtr CKrHostAppServicesImpl::gsBitmapDevice(OdRxObject* /*view*/, OdDbDatabase* /*database*/, OdUInt32 flags)
{
    if (flags & 2u) {
        if (flags & 4u)
            return OdGsDevicePtr();
        if (OdGsDevicePtr device = bitmapDeviceOfModule("WinOpenGL.txv"))
            return device;
    }
    if (OdGsDevicePtr device = bitmapDeviceOfModule("WinBitmap.txv"))
        return device;
    // Last the kernel's own bitmap device, when the system services have one.
    CKrSystemServices* services = GetKrSystemServices();
    const CKrVectorizeDevicePtr device = services ? services->CreateBitmapDevice() : CKrVectorizeDevicePtr();
    return OdGsDevicePtr(device);
}

OdResult CKrHostAppServicesImpl::newModeler(OdRxObjectPtr& modeler, OdInt32 kind)
{
    // Cleared first, so that a caller's old modeler does not survive a failed call. A missing
    // service is reported by the result code, a service of the wrong class by an exception.
    modeler.release();
    const OdRxObjectPtr service = odrxServiceDictionary()->getAt(OdString("OdModelerGeometryCreator"));
    if (!service)
        return OdResult(10);
    auto* creator = OdModelerGeometryCreator::cast(service.get());
    if (!creator)
        throw OdError_NotThatKindOfClass(service->isA(), OdModelerGeometryCreator::desc());
    return creator->createModeler(modeler, kind);
}

OdRxClass* CKrHostAppServicesImpl::databaseClass() const
{
    // Looked up on each call, so the kit's database class serves until CKrDatabaseImpl is
    // registered.
    if (OdRxClass* cls = odrxFindClass(OdString("CKrDatabaseImpl")))
        return cls;
    return OdDbHostAppServices2::databaseClass();
}

OdHatchPatternManager* CKrHostAppServicesImpl::patternManager()
{
    return m_patternManager.get();
}

bool CKrHostAppServicesImpl::getPassword(const OdString& drawingName, bool isXref, OdString& password)
{
    CKrSystemServices* services = GetKrSystemServices();
    // Without system services the answer is false and the password argument is left unchanged.
    return services && services->GetPassword(CKrString(drawingName), isXref, password);
}

// --- messages ----------------------------------------------------------------

void CKrHostAppServicesImpl::PrintMessage(const OdString& text)
{
    // Text printed while there are no system services is dropped, not queued.
    if (CKrSystemServices* services = GetKrSystemServices())
        services->PrintString(CKrString(text));
}
