/*
 * Makes the program a COM server: one table of classes drives the registry scripts, the session
 * bus's activation files and the class objects. KrComRunServer is the way in. It either does the
 * work of a registration switch and returns an exit status, or sets up the module, registers the
 * class objects and hands control to the given main. Registering runs through registry scripts,
 * type libraries and activation files, and a failing step ends it. Later the lock count decides
 * the life of a process started for embedding: when it falls to 0, a queued check leads to
 * KrComEndEmbedding, which queues the end itself.
 */
#include "KrCOMModule.h"
#include "KrAcadApplication.h"
#include "KrAcadInterfaces.h"
#include "KrAcadLayerStateManager.h"
#include "KrAcadSecurityParams.h"
#include "KrApplication.h"
#include "KrComBridge.h"
#include "KrComGuid.h"
#include "KrComRuntime.h"
#include "KrComServer.h"
#include "KrComTypeInfo.h"
#include "KrCrashSetup.h"
#include "OdOxAutomation.h"
#include "KrCustomEvent.h"
#include "KrDatabase.h"
#include "KrDocumentManager.h"
#include "KrSystemServices.h"
#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QFileInfo>
#include <QWidget>
#include <cstdio>

namespace {
const char* const kAppId = "AEDB04D2-B553-496C-9E2E-A72086C54E41";
// Last part of the versioned ProgID: with this value the script for AcadApplication writes
// "ZOLT_AC_X.AcadApplication.24.7" beside the name without a version, whose CurVer points to it.
const char* const kObjectVersion = "24.7";

// Registrar script 101: the server's AppID.
const char* const kAppIdScript = R"(
HKCR
{
    NoRemove AppID
    {
        '%APPID%' = s 'NARDEKQT'
        'NARDEKQT.EXE'
        {
            val AppID = s '%APPID%'
        }
    }
}
)";

// Registrar scripts 103-105: a creatable class's ProgIDs and class id
// ("@" stands for the class's name).
const char* const kClassScriptPattern = R"(
HKCR
{
    'ZOLT_AC_X.@.%KR_OBJECT_VERSION%' = s '@ Class'
    {
        CLSID = s '%KR_CLSID_@%'
    }
    'ZOLT_AC_X.@' = s '@ Class'
    {
        CLSID = s '%KR_CLSID_@%'
        CurVer = s 'ZOLT_AC_X.@.%KR_OBJECT_VERSION%'
    }
    NoRemove CLSID
    {
        ForceRemove '%KR_CLSID_@%' = s '@ Class'
        {
            ProgID = s 'ZOLT_AC_X.@.%KR_OBJECT_VERSION%'
            VersionIndependentProgID = s 'ZOLT_AC_X.@'
            ForceRemove Programmable
            LocalServer32 = s '%MODULE%'
            TypeLib = s '%KR_LIBID_UUID%'
        }
    }
}
)";

// The module's object map: the classes it knows, in map order. Only the
// creatable ones have a class object and a registrar script.
struct ObjectEntry
{
    const char* name;
    const CLSID* clsid;
    bool creatable; // has a registrar script and a class object
    // Null for the entries that are not creatable; the loops that need a class object test it
    // before they call it.
    HRESULT (*getClassFactory)(IClassFactory** factory);
};

// A creatable entry also needs its "KR_CLSID_<name>" value in AddCommonRGSReplacements and a slot
// in m_classCookies and m_classIds. Those arrays hold three, as many as there are creatable
// entries now, so a fourth means larger arrays and a new loop bound in ClassObjectIds.
const ObjectEntry kObjectMap[] = {
    {"AcadApplication", &CLSID_AcadApplication, true, &CKrAcadApplication::GetClassFactory},
    {"AcadDocument", &CLSID_AcadDocument, false, nullptr},
    {"AcadDocuments", &CLSID_AcadDocuments, false, nullptr},
    {"AcadLayerStateManager", &CLSID_AcadLayerStateManager, true, &CKrAcadLayerStateManager::GetClassFactory},
    {"AcadPreferences", &CLSID_AcadPreferences, false, nullptr},
    {"AcadSecurityParams", &CLSID_AcadSecurityParams, true, &CKrAcadSecurityParams::GetClassFactory},
    {"AcadSelectionSet", &CLSID_AcadSelectionSet, false, nullptr},
    {"AcadUtility", &CLSID_AcadUtility, false, nullptr},
};

// Puts the class's name in for every "@", also inside the placeholders: for AcadApplication
// "%KR_CLSID_@%" becomes "%KR_CLSID_AcadApplication%". This has to happen before the registrar
// sees the text, because the replacements are added under the finished names.
QString classScript(const ObjectEntry& entry)
{
    return QString::fromLatin1(kClassScriptPattern).replace(QLatin1Char('@'), QLatin1String(entry.name));
}

// Registering and unregistering both get their registrar from here, so the placeholders expand to
// the same keys in both directions and a removal finds what a registration wrote.
HRESULT registrarFor(bool perUser, const QString& modulePath, const CKrCOMModule& module, KrComRegistrar& registrar)
{
    registrar.SetPerUserMapping(perUser);
    registrar.AddModuleReplacements(modulePath);
    return module.AddCommonRGSReplacements(registrar);
}

// The type library held by the program file (else by the file of the same
// name with the extension ".tlb").
HRESULT loadTypeLib(const QString& modulePath, ITypeLib** library)
{
    KrCom::AddTypeLibrary(KrAcadTypeLib());
    // utf16() gives zero-terminated text that belongs to the string, so the cast pointer holds as
    // long as modulePath is not changed.
    HRESULT hr = LoadTypeLib(reinterpret_cast<LPCOLESTR>(modulePath.utf16()), library);
    if (FAILED(hr)) {
        const QFileInfo file(modulePath);
        // completeBaseName drops just the last extension: "/opt/velmc" and "/opt/velmc.bin" both
        // lead to "/opt/velmc.tlb", while "/opt/velmc.1.bin" leads to "/opt/velmc.1.tlb".
        const QString tlb = file.path() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(".tlb");
        hr = LoadTypeLib(reinterpret_cast<LPCOLESTR>(tlb.utf16()), library);
    }
    return hr;
}

// A path as the activation file's Exec line quotes it.
QString quotedForExec(const QString& path)
{
    QString quoted = path;
    // Between single quotes the quote itself is the one character that needs care: it ends the
    // quoting, adds an escaped quote and opens the quoting again. "/opt/o'k/velmc" comes out as
    // '/opt/o'\''k/velmc'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The file is named after the bus name it starts the program for. Writing and removing both take
// the path from here and so agree, as long as the XDG variables have not changed in between.
QString serviceFile(bool perUser, const ObjectEntry& entry)
{
    return KrComBusServiceFolder(perUser) + QLatin1Char('/') + KrComBus::ClassName(*entry.clsid) +
           QStringLiteral(".service");
}

// One activation file per class whose class object the program registers:
// the bus starts the program for embedding when a client asks for the
// class's name.
HRESULT writeServiceFiles(bool perUser, const QString& modulePath)
{
    for (const ObjectEntry& entry : kObjectMap) {
        if (!entry.creatable || !entry.getClassFactory)
            continue;
        const QString path = serviceFile(perUser, entry);
        // The services folder may not exist yet. The result is not looked at, because a folder
        // that could not be made shows up as a failing open below.
        QDir().mkpath(QFileInfo(path).path());
        // QSaveFile writes to a temporary file and puts it in place on commit, so the bus does not
        // meet a half-written activation file, and an early return leaves an existing file as it
        // was.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return E_ACCESSDENIED;
        const QString text = QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2 /Embedding\n")
                                 .arg(KrComBus::ClassName(*entry.clsid), quotedForExec(modulePath));
        // A failed write needs no test of its own: QSaveFile remembers it and commit then answers
        // false.
        file.write(text.toUtf8());
        if (!file.commit())
            return E_ACCESSDENIED;
    }
    return S_OK;
}

HRESULT removeServiceFiles(bool perUser)
{
    for (const ObjectEntry& entry : kObjectMap) {
        if (!entry.creatable)
            continue;
        const QString path = serviceFile(perUser, entry);
        // A file that is not there counts as removed, so this step succeeds when repeated. The
        // first file that cannot be deleted ends the loop and leaves the later ones in place.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return E_ACCESSDENIED;
    }
    return S_OK;
}
} // namespace

QString KrComBusServiceFolder(bool perUser)
{
    if (perUser) {
        QString data = qEnvironmentVariable("XDG_DATA_HOME");
        // A variable that is set but empty counts as unset, here and for XDG_DATA_DIRS below.
        if (data.isEmpty())
            data = QDir::homePath() + QStringLiteral("/.local/share");
        return data + QStringLiteral("/dbus-1/services");
    }
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    // The first non-empty entry of the list wins: ":/opt/share:/usr/share" gives
    // "/opt/share/dbus-1/services". A list of nothing but colons has no entry left and falls back
    // to "/usr/local/share".
    return dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts).value(0, QStringLiteral("/usr/local/share")) +
           QStringLiteral("/dbus-1/services");
}

// Answers false as well while there is no application object, so a lock count that falls to 0 that
// early does not end the process.
bool KrComStartedForEmbedding()
{
    const CKrApplication* application = GetKrApplication();
    return application && application->IsEmbedding();
}

CKrCOMModule& CKrCOMModule::Instance()
{
    // Never destroyed: objects may go after static destruction began.
    static auto* module = new CKrCOMModule;
    return *module;
}

// The end is not decided here, because a client may drop its last object and take a new one
// straight after. If the count goes from 1 to 0 and back to 1 before the event loop runs the
// lambda, the lambda reads 1 and the process goes on.
LONG CKrCOMModule::Unlock()
{
    const LONG count = CAtlModule::Unlock();
    if (count == 0 && KrComStartedForEmbedding())
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                application,
                [this] {
                    if (GetLockCount() == 0 && KrComStartedForEmbedding())
                        KrComEndEmbedding();
                },
                Qt::QueuedConnection);
    return count;
}

namespace {
// Whether the user may have seen a drawing with unsaved changes: the main
// window shows, and a drawing is changed.
bool userSeesChanges(CKrSystemServices* services)
{
    const QWidget* window = services ? services->GetMainWidget() : nullptr;
    if (!window || !window->isVisible() || window->isMinimized())
        return false;
    CKrDocumentManager& manager = services->GetDocumentManager();
    for (int i = 0; i < manager.GetDocumentCount(); ++i) {
        const CKrDocument* document = manager.GetDocument(i);
        // The cast gives null for a missing database as well as for one of another class; such a
        // document counts as unchanged.
        const auto* database = document ? dynamic_cast<const CKrDatabase*>(document->GetDatabase().get()) : nullptr;
        if (database && database->getDBMOD() != 0)
            return true;
    }
    return false;
}
} // namespace

void KrComEndEmbedding()
{
    // Stays set for the rest of the run. Unlock and the bridge can both report the end of the same
    // last client, and the flag keeps that to one quit or one question to the user. Nothing resets
    // it when the user declines the close, so later calls return at once.
    static bool ending = false;
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application object the flag is left false, so a later call can still end the
    // program.
    if (ending || !application)
        return;
    ending = true;
    QMetaObject::invokeMethod(
        application,
        [application] {
            CKrSystemServices* services = GetKrSystemServices();
            if (!userSeesChanges(services)) {
                QCoreApplication::quit();
                return;
            }
            // services is not null here: userSeesChanges answers true only after it got a window
            // from it.
            CKrDocumentManager& manager = services->GetDocumentManager();
            CKrCustomEvent request(kEvtExit, manager.GetActiveDocument());
            // sendEvent delivers the event before it returns, which is why the event may live on
            // the stack.
            QCoreApplication::sendEvent(application, &request);
        },
        Qt::QueuedConnection);
}

HRESULT CKrCOMModule::AddCommonRGSReplacements(KrComRegistrar& registrar) const
{
    // The names stand without the percent signs that surround them in the scripts. The three
    // KR_CLSID_ entries have to match the names of the creatable classes in kObjectMap, since
    // classScript builds its placeholders from those.
    const std::pair<const char*, QString> replacements[] = {
        {"APPID", QString::fromLatin1(kAppId)},
        {"KR_LIBID_UUID", KrGuidToString(KrAcadTypeLib().libid())},
        {"KR_CLSID_AcadLayerStateManager", KrGuidToString(CLSID_AcadLayerStateManager)},
        {"KR_CLSID_AcadSecurityParams", KrGuidToString(CLSID_AcadSecurityParams)},
        {"KR_CLSID_AcadApplication", KrGuidToString(CLSID_AcadApplication)},
        {"KR_OBJECT_VERSION", QString::fromLatin1(kObjectVersion)},
    };
    for (const auto& [name, value] : replacements) {
        const HRESULT hr = registrar.AddReplacement(QString::fromLatin1(name), value);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// Works forward and undoes nothing: when a later step fails, the entries written so far stay, and
// the caller gets the HRESULT of the step that failed.
HRESULT CKrCOMModule::RegisterServer(bool perUser, const QString& modulePath) const
{
    KrComRegistrar registrar;
    HRESULT hr = registrarFor(perUser, modulePath, *this, registrar);
    if (SUCCEEDED(hr))
        hr = registrar.StringRegister(QString::fromLatin1(kAppIdScript));
    // After a failure the loop runs on without registering anything more, so hr keeps the first
    // failure.
    for (const ObjectEntry& entry : kObjectMap)
        if (SUCCEEDED(hr) && entry.creatable)
            hr = registrar.StringRegister(classScript(entry));
    if (FAILED(hr))
        return hr;
    ITypeLib* library = nullptr;
    hr = loadTypeLib(modulePath, &library);
    if (FAILED(hr))
        return hr;
    // The library names no help file: no help folder.
    const LPCOLESTR path = reinterpret_cast<LPCOLESTR>(modulePath.utf16());
    hr = perUser ? RegisterTypeLibForUser(library, path, nullptr) : RegisterTypeLib(library, path, nullptr);
    // The drawing kit's automation library is linked into the program: its
    // type library (the drawing objects' members by name) is registered
    // with the program's.
    if (SUCCEEDED(hr)) {
        ITypeLib* kit = KrCom::TypeLibOf(odOxTypeLib());
        hr = perUser ? RegisterTypeLibForUser(kit, path, nullptr) : RegisterTypeLib(kit, path, nullptr);
    }
    if (FAILED(hr))
        return hr;
    return writeServiceFiles(perUser, modulePath);
}

HRESULT CKrCOMModule::RegisterForUserWhenUnregistered(const QString& modulePath) const
{
    // One of the two keys is enough to leave the registration alone. S_FALSE is a success code, so
    // a caller that wants to know whether something was written has to compare with it; SUCCEEDED
    // does not tell the two apart.
    if (KrCom::ClassesKeyExists(QStringLiteral("CLSID\\") + KrGuidToString(CLSID_AcadApplication)) ||
        KrCom::ClassesKeyExists(KrAcadTypeLib().registryKeyPath()))
        return S_FALSE;
    return RegisterServer(true, modulePath);
}

// Needs the same replacements as the registration, because the keys to remove are named by
// placeholders. The AppID goes after the classes and the libraries, and the activation files go
// last, so a failure in the registry leaves those files in place.
HRESULT CKrCOMModule::UnregisterServer(bool perUser, const QString& modulePath) const
{
    KrComRegistrar registrar;
    HRESULT hr = registrarFor(perUser, modulePath, *this, registrar);
    for (const ObjectEntry& entry : kObjectMap)
        if (SUCCEEDED(hr) && entry.creatable)
            hr = registrar.StringUnregister(classScript(entry));
    if (FAILED(hr))
        return hr;
    // A library that is not registered has nothing to remove.
    for (const KrComTypeLibInfo* library : {&KrAcadTypeLib(), &odOxTypeLib()}) {
        if (!KrCom::ClassesKey(perUser, library->registryKeyPath()).exists())
            continue;
        // The id and the version together name the registration to remove; one of the same library
        // under another version stays.
        hr = perUser ? UnRegisterTypeLibForUser(library->libid(), library->major(), library->minor(), 0, SYS_WIN64)
                     : UnRegisterTypeLib(library->libid(), library->major(), library->minor(), 0, SYS_WIN64);
        if (FAILED(hr))
            return hr;
    }
    hr = registrar.StringUnregister(QString::fromLatin1(kAppIdScript));
    if (FAILED(hr))
        return hr;
    return removeServiceFiles(perUser);
}

// The class objects are registered suspended, so that no client reaches the first one while the
// others are still missing; CoResumeClassObjects then opens them together. slot counts the classes
// that have a class object, not the map's rows: rows 0, 3 and 5 fill slots 0, 1 and 2.
HRESULT CKrCOMModule::RegisterClassObjects()
{
    HRESULT hr = S_OK;
    int slot = 0;
    for (const ObjectEntry& entry : kObjectMap) {
        if (!entry.creatable || !entry.getClassFactory)
            continue;
        CComPtr<IClassFactory> factory;
        hr = entry.getClassFactory(&factory);
        if (SUCCEEDED(hr)) {
            // The id goes to the same index as the cookie that the next call writes;
            // ClassObjectIds relies on the pair.
            m_classIds[slot] = *entry.clsid;
            hr = CoRegisterClassObject(*entry.clsid, factory, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE | REGCLS_SUSPENDED,
                                       &m_classCookies[slot++]);
        }
        if (FAILED(hr))
            break;
    }
    if (SUCCEEDED(hr))
        hr = CoResumeClassObjects();
    // Takes back whatever was registered before the failure. The result of that is dropped, so the
    // caller learns the first cause.
    if (FAILED(hr))
        RevokeClassObjects();
    return hr;
}

HRESULT CKrCOMModule::RevokeClassObjects()
{
    for (DWORD& cookie : m_classCookies) {
        if (!cookie)
            continue;
        const HRESULT hr = CoRevokeClassObject(cookie);
        if (FAILED(hr))
            return hr;
        // Cleared only after a successful revoke: when one fails, its cookie and those after it
        // remain, and another call takes up the work at that point.
        cookie = 0;
    }
    return S_OK;
}

std::vector<CLSID> CKrCOMModule::ClassObjectIds() const
{
    std::vector<CLSID> ids;
    // The cookie decides, not the id: revoking sets the cookie to 0 but leaves the id in its slot.
    for (int slot = 0; slot < 3; ++slot)
        if (m_classCookies[slot])
            ids.push_back(m_classIds[slot]);
    return ids;
}

// The order of the arguments decides which switch wins, not the order of the table. Whole words
// are compared, so "-UnregServerPerUser" is not mistaken for "UnregServer".
KrComRegistrationSwitch KrComFindRegistrationSwitch(const QStringList& arguments)
{
    static const std::pair<const char*, KrComRegistrationSwitch> kSwitches[] = {
        {"UnregServer", KrComRegistrationSwitch::kUnregServer},
        {"RegServer", KrComRegistrationSwitch::kRegServer},
        {"UnregServerPerUser", KrComRegistrationSwitch::kUnregServerPerUser},
        {"RegServerPerUser", KrComRegistrationSwitch::kRegServerPerUser},
    };
    for (const QString& argument : arguments) {
        if (!argument.startsWith(QLatin1Char('-')) && !argument.startsWith(QLatin1Char('/')))
            continue;
        // The word after the sign, up to a blank or a tab.
        int end = 1;
        while (end < argument.size() && argument[end] != QLatin1Char(' ') && argument[end] != QLatin1Char('\t'))
            ++end;
        // In "-RegServer x" the scan stops at index 10, the blank, and mid(1, 9) gives
        // "RegServer". A sign on its own gives an empty word, which matches no switch.
        const QString word = argument.mid(1, end - 1);
        for (const auto& [name, which] : kSwitches)
            if (word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return which;
    }
    return KrComRegistrationSwitch::kNone;
}

HRESULT KrComHandleRegistrationSwitch(KrComRegistrationSwitch which, const QString& modulePath)
{
    const CKrCOMModule& module = CKrCOMModule::Instance();
    switch (which) {
    case KrComRegistrationSwitch::kRegServer:
        return module.RegisterServer(false, modulePath);
    case KrComRegistrationSwitch::kUnregServer:
        return module.UnregisterServer(false, modulePath);
    case KrComRegistrationSwitch::kRegServerPerUser:
        return module.RegisterServer(true, modulePath);
    case KrComRegistrationSwitch::kUnregServerPerUser:
        return module.UnregisterServer(true, modulePath);
    case KrComRegistrationSwitch::kNone:
        break;
    }
    // kNone is answered with a success code that is not S_OK: nothing was done and nothing failed.
    return S_FALSE;
}

int KrComRunServer(int argc, char** argv, int (*main)(int, char**))
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromUtf8(argv[i]);
    const KrComRegistrationSwitch which = KrComFindRegistrationSwitch(arguments);
    // A switch is handled before the module is installed and before class objects exist, so a
    // registration run offers nothing to clients.
    if (which != KrComRegistrationSwitch::kNone) {
        const HRESULT hr = KrComHandleRegistrationSwitch(which, KrProgramFilePath());
        if (SUCCEEDED(hr))
            return 0;
        std::fprintf(stderr, "0x%08X\n", unsigned(hr));
        return 1;
    }
    CKrCOMModule& module = CKrCOMModule::Instance();
    KrSetAtlModule(&module);
    InstallKrComServer();
    // Creates the class factories, and so comes after the module and the server are installed and
    // before main, which may start the bridge that asks ClassObjectIds.
    const HRESULT hr = module.RegisterClassObjects();
    if (FAILED(hr)) {
        // The cast makes the negative HRESULT print as plain hex: E_FAIL appears as 0x80004005.
        std::fprintf(stderr, "0x%08X\n", unsigned(hr));
        return 1;
    }
    // main ends the process itself after its shut-down; it returns only
    // when it handed its start over to a running instance. The class
    // objects then go with the references they hold.
    const int status = main(argc, argv);
    module.RevokeClassObjects();
    return status;
}
