// The library's entry points, its type library and the link manager.
#include "OdOxAutomation.h"
#include "OdOxObjects.h"
#include "KrComGuid.h"
#include "KrComRuntime.h"
#include "OdDbDatabase.h"
#include "OdSmartPtr.h"
#include <QHash>
#include <mutex>

// Answers the library's COM entry points from one type library description and keeps the links
// from open databases to their automation objects. A request for a class object leads to a
// database factory, while registering and unregistering both read the same description. The links
// sit in two maps under one mutex, one for objects and one for documents. Storing a link also
// attaches a shared reactor, which drops both links when the database goes away.
const char* const kOdOxLibraryName = "OdaX_24.7_17.dll";

// Built on the first call and shared from then on. Registration and the interface definitions
// below all refer to this one object, so the identifier and version cannot drift apart.
const KrComTypeLibInfo& odOxTypeLib()
{
    static const KrComTypeLibInfo library(
        "{12FD5D0B-1BC4-4E76-9769-80C3845FBE23}", 24, 7, "ZOLT_DB_X", kOdOxLibraryName,
        {&IAcadObject::typeInfoData, &IAcadEntity::typeInfoData, &IAcadLayer::typeInfoData,
         &IAcadLineType::typeInfoData, &IAcadDimStyle::typeInfoData, &IAcadTextStyle::typeInfoData,
         &IAcadUCS::typeInfoData, &IAcadViewport::typeInfoData, &IAcadLayout::typeInfoData,
         &IAcadPViewport::typeInfoData, &IAcadLine::typeInfoData, &IAcadCircle::typeInfoData,
         &IAcadArc::typeInfoData, &IAcadText::typeInfoData, &IAcadLWPolyline::typeInfoData,
         &IAcadPoint::typeInfoData, &IAcadCollection::typeInfoData, &IAcadLayers::typeInfoData,
         &IAcadBlock::typeInfoData, &IAcadDatabase::typeInfoData});
    return library;
}

KR_COM_DEFINE_INTERFACE_INFO(IAcadObject, IDispatch, KR_IACADOBJECT_TABLE, odOxTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadEntity, IAcadObject, KR_IACADENTITY_TABLE, odOxTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadLayer, IAcadObject, KR_IACADRECORD_TABLE, odOxTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadLineType, IAcadObject, KR_IACADRECORD_TABLE, odOxTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadDimStyle, IAcadObject, KR_IACADRECORD_TABLE, odOxTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadTextStyle, IAcadObject, KR_IACADRECORD_TABLE, odOxTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadUCS, IAcadObject, KR_IACADRECORD_TABLE, odOxTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadViewport, IAcadObject, KR_IACADRECORD_TABLE, odOxTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadLayout, IAcadObject, KR_IACADRECORD_TABLE, odOxTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadPViewport, IAcadEntity, KR_IACADPVIEWPORT_TABLE, odOxTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadLine, IAcadEntity, KR_IACADLINE_TABLE, odOxTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadCircle, IAcadEntity, KR_IACADCIRCLE_TABLE, odOxTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadArc, IAcadEntity, KR_IACADARC_TABLE, odOxTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadText, IAcadEntity, KR_IACADTEXT_TABLE, odOxTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadLWPolyline, IAcadEntity, KR_IACADLWPOLYLINE_TABLE, odOxTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadPoint, IAcadEntity, KR_IACADPOINT_TABLE, odOxTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadCollection, IDispatch, KR_IACADCOLLECTION_TABLE, odOxTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadLayers, IAcadCollection, KR_IACADLAYERS_TABLE, odOxTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadBlock, IAcadObject, KR_IACADBLOCK_TABLE, odOxTypeLib)
KR_COM_DEFINE_INTERFACE_INFO(IAcadDatabase, IDispatch, KR_IACADDATABASE_TABLE, odOxTypeLib)

// --- entry points ---------------------------------------------------------------------

HRESULT OdOxDllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (rclsid != KrGuidFromLiteral(OdDbDatabase::kClassID))
        return CLASS_E_CLASSNOTAVAILABLE;
    CComPtr<IClassFactory> factory;
    const HRESULT hr = odOxMakeDatabaseFactory(&factory);
    if (FAILED(hr))
        return hr;
    // QueryInterface gives the caller its own reference and the local pointer then drops the one
    // it holds, so a refused riid leaves no extra reference behind.
    return factory->QueryInterface(riid, ppv);
}

HRESULT OdOxDllRegisterServer()
{
    // The string has to be a named local: utf16() points into its buffer, which must last until
    // RegisterTypeLib returns.
    const QString module = QString::fromLatin1(kOdOxLibraryName);
    return RegisterTypeLib(KrCom::TypeLibOf(odOxTypeLib()), reinterpret_cast<LPCOLESTR>(module.utf16()), u"");
}

HRESULT OdOxDllUnregisterServer()
{
    // Windows finds the registration by identifier, version, locale and system kind. Taking the
    // first two from odOxTypeLib keeps the version at 24.7 on both sides.
    const KrComTypeLibInfo& library = odOxTypeLib();
    return UnRegisterTypeLib(library.libid(), library.major(), library.minor(), 0, SYS_WIN64);
}

HRESULT OdOxDllCanUnloadNow()
{
    // The count follows the OdOxLiveObject members that automation objects carry, so S_FALSE keeps
    // the library loaded while a client still holds one of them.
    return odOxLiveObjectCount() == 0 ? S_OK : S_FALSE;
}

void odOxRegisterAutomationLibrary()
{
    KrCom::AddTypeLibrary(odOxTypeLib());
    KrCom::RegisterInProcessLibrary(
        QString::fromLatin1(kOdOxLibraryName),
        {KrCom::MakeInProcessEntry("DllGetClassObject", &OdOxDllGetClassObject),
         KrCom::MakeInProcessEntry("DllRegisterServer", &OdOxDllRegisterServer),
         KrCom::MakeInProcessEntry("DllUnregisterServer", &OdOxDllUnregisterServer),
         KrCom::MakeInProcessEntry("DllCanUnloadNow", &OdOxDllCanUnloadNow)});
}

// --- the link manager ----------------------------------------------------------------

namespace {
// Guards both maps below. It is not recursive, so Release and addReactor are called with it
// unlocked: either may run code that comes back to the link manager.
std::mutex g_oxLinkMutex;
QHash<OdDbDatabase*, IUnknown*> g_oxDatabaseObjects; // the references handed over
QHash<OdDbDatabase*, IDispatch*> g_oxDocuments;      // referenced

// Drops what is still registered for a database when it goes, so that no
// registration outlives its database (or finds a later one at its address).
class LinkCleaner : public OdDbDatabaseReactor
{
public:
    void goodbye(const OdDbDatabase* db) override
    {
        OdDbDatabase* database = const_cast<OdDbDatabase*>(db);
        IUnknown* object = nullptr;
        IDispatch* document = nullptr;
        {
            std::lock_guard<std::mutex> lock(g_oxLinkMutex);
            object = g_oxDatabaseObjects.take(database);
            document = g_oxDocuments.take(database);
        }
        if (object)
            object->Release();
        if (document)
            document->Release();
    }
};

void watch(OdDbDatabase* database)
{
    // One reactor serves all databases, as goodbye is told which one is going. Being static, it
    // outlives the calls that attach it.
    static OdStaticRxObject<LinkCleaner> cleaner;
    database->addReactor(&cleaner); // once per database
}
} // namespace

// Lends the pointer without adding a reference, and gives null for a database that has no entry.
IUnknown* OdOxOleLinkManager::getIUnknown(OdDbDatabase* database) const
{
    std::lock_guard<std::mutex> lock(g_oxLinkMutex);
    return g_oxDatabaseObjects.value(database);
}

// Takes over the caller's reference, so there is no AddRef here, in contrast to setDocument.
void OdOxOleLinkManager::setIUnknown(OdDbDatabase* database, IUnknown* object)
{
    IUnknown* replaced = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_oxLinkMutex);
        if (!object) {
            g_oxDatabaseObjects.remove(database);
            return;
        }
        // Read before insert, which overwrites the entry; otherwise the old reference could no
        // longer be released.
        replaced = g_oxDatabaseObjects.value(database);
        g_oxDatabaseObjects.insert(database, object);
    }
    if (database)
        watch(database);
    if (replaced && replaced != object)
        replaced->Release();
}

IDispatch* OdOxOleLinkManager::getDocument(OdDbDatabase* database) const
{
    std::lock_guard<std::mutex> lock(g_oxLinkMutex);
    return g_oxDocuments.value(database);
}

void OdOxOleLinkManager::setDocument(OdDbDatabase* database, IDispatch* document)
{
    // AddRef comes before the old entry is released: setting the same document again takes a count
    // of 1 to 2 and back to 1, never through 0, where it would be destroyed.
    if (document)
        document->AddRef();
    IDispatch* replaced = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_oxLinkMutex);
        // Taking the old entry out first means that a null document simply clears the link.
        replaced = g_oxDocuments.take(database);
        if (document)
            g_oxDocuments.insert(database, document);
    }
    if (document && database)
        watch(database);
    if (replaced)
        replaced->Release();
}

OdOxOleLinkManager* OdOxGetOleLinkManager()
{
    static OdOxOleLinkManager manager;
    return &manager;
}

// Both paths answer a reference that the caller must release. A registered object is reused, so
// its clients share one COM identity; application matters only when a new object has to be made.
IUnknown* OdOxGetIUnknownOfDatabase(OdDbDatabase* database, IDispatch* application)
{
    if (!database)
        return nullptr;
    if (IUnknown* registered = OdOxGetOleLinkManager()->getIUnknown(database)) {
        registered->AddRef();
        return registered;
    }
    IUnknown* object = nullptr;
    if (FAILED(odOxMakeDatabaseObject(database, application, &object)))
        return nullptr;
    return object;
}
