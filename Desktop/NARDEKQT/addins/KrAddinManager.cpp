// The add-in records and the manager's loads by name and by mask, the file
// search of add-ins, the file dialog's filter and the profile's add-in list.
#include "KrAddinsImpl.h"
#include "KrAddin.h"
#include "KrAPI.h"
#include "KrLogger.h"
#include "KrARX.h"
#include "KrDocumentManager.h"
#include "KrCIP.h"
#include "KrInterfaces.h"
#include "KrLISPKernel.h"
#include "KrModuleEvents.h"
#include "KrHostAppServices.h"
#include "KrProfileManager.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrSettings.h"
#include "KrSystemFiles.h"
#include "KrSystemServices.h"
#include "KrThreadUtils.h"
#include "KrWvAPILoader.h"
#include "OdRxDynamicLinker.h"
#include "OdaCommon.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>

namespace kraddinmanager_detail {
// The process's load order.
int g_loadCounter = 0;

// The text after the last dot of the file name alone, so a dot in a folder name does not count.
// "a.b/tool" gives an empty suffix, "tool.v2.LSP" gives "LSP"; the case is kept, and callers that
// compare must fold it.
QString suffixOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// Texts are looked up in the context "CKrApplicationsImpl" even when the record class asks for
// them, so one set of translations serves both classes.
QString tr(const char* text) { return QCoreApplication::translate("CKrApplicationsImpl", text); }

// The file a module path loads: a ".dll" name that is not there is the
// ".so" file of its base name (as the module loader takes it).
QString moduleFileOf(const QString& path)
{
    // "tools.dll" loses its 4 last characters and becomes "tools.so", which is taken if it is a
    // regular file. When neither is there the path comes back unchanged, so that the later
    // messages name the file the user asked for.
    if (!QFileInfo(path).exists() && path.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive)) {
        const QString shared = path.left(path.size() - 4) + QStringLiteral(".so");
        if (QFileInfo(shared).isFile())
            return shared;
    }
    return path;
}

// Why a module file cannot be an add-in of the kind (a plug-in module, or
// a C-interface library), read from the file; empty when nothing speaks
// against it.
QString moduleProblem(const KrModuleFacts& facts, bool plugin)
{
    // The order of the tests matters: each one takes the ones before it as passed, and the first
    // that fails gives the message. The texts are fragments without a capital or a full stop,
    // because KrReportAddinRefusal sets them into "Cannot load %1: %2.".
    if (!facts.exists)
        return tr("there is no such file");
    if (!facts.sharedObject)
        return tr("it is not an add-in: it is not a shared object of this platform (64-bit ELF)");
    if (plugin && !facts.pluginEntry)
        return facts.addinEntry ? tr("it is not a plug-in module: it has no entry point %1 (it is a C-interface "
                                     "library, which loads under a .so or .dll name)")
                                      .arg(QStringLiteral(KRX_ENTRY_NAME))
                                : tr("it is not an add-in: it has no entry point %1").arg(QStringLiteral(KRX_ENTRY_NAME));
    if (!plugin && !facts.addinEntry)
        return tr("it is not a C-interface library: it has no entry point %1").arg(QStringLiteral(KR_ADDIN_ENTRY_NAME));
    // A module that states no KRX API version is let through here; LoadKrx then counts it as the
    // first known version.
    const QStringList& known = KrKnownKrxApiVersions();
    if (!facts.krxApiVersion.isEmpty() && !known.contains(facts.krxApiVersion))
        return tr("it was built for the KRX API version %1, which this program does not have (it has %2)")
            .arg(facts.krxApiVersion, known.join(QStringLiteral(", ")));
    return QString();
}

CKrAPI2* apiOf(CKrDocument* document)
{
    // Null stands for "no services" as well as for "no document", so the callers need one test for
    // both.
    CKrSystemServices* services = GetKrSystemServices();
    return services && document ? services->GetKrAPI(document) : nullptr;
}

QStringList supportFolders()
{
    QStringList folders;
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return folders;
    // An exception ends the search but keeps the folders gathered before it. An empty list is an
    // ordinary result: the searches over it then simply find nothing.
    try {
        CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
        if (CKrSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr)
            for (const CKrString& folder : files->GetSupportPaths())
                folders << QString(folder);
    } catch (...) {
        // No profiles (yet): no support folders.
    }
    return folders;
}
} // namespace kraddinmanager_detail

using namespace kraddinmanager_detail;

// Log only, for a refusal whose text the user gets by another way, as with the version conflict in
// LoadKrx. KrReportAddinRefusal logs and tells the user too.
void KrLogAddinRefusal(const QString& file, const QString& why)
{
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "CKrAppInfoImpl::Load", 0x21, 1,
           QStringLiteral("Add-in not loaded: %1: %2").arg(QDir::toNativeSeparators(file), why));
}

void KrReportAddinRefusal(const QString& file, const QString& why)
{
    KrLogAddinRefusal(file, why);
    if (CKrSystemServices* services = GetKrSystemServices())
        services->WriteMessage(CKrString(tr("Cannot load %1: %2.").arg(QDir::toNativeSeparators(file), why)));
}

// --- the record ---------------------------------------------------------------------

CKrAppInfoImpl::CKrAppInfoImpl(const CKrString& modulePath)
{
    // The path is stored first because the name and the type below are both worked out from
    // m_modulePath. For "/x/tool.v2.lsp" the base name is "tool.v2" and the suffix "lsp", so the
    // name becomes "TOOL.V2.LSP".
    SetModulePath(modulePath);
    const QFileInfo info(m_modulePath);
    const QString suffix = suffixOf(m_modulePath);
    QString name = info.completeBaseName();
    if (!suffix.isEmpty())
        name += QLatin1Char('.') + suffix;
    m_name = CKrString(name.toUpper());
    m_type = TypeFromSuffix(m_modulePath);
}

// Paths are kept with native separators, and FindApplication converts the wanted name in the same
// way before it compares.
void CKrAppInfoImpl::SetModulePath(const CKrString& path) { m_modulePath = CKrString(QDir::toNativeSeparators(path)); }

int CKrAppInfoImpl::TypeFromSuffix(const QString& path)
{
    const QString suffix = suffixOf(path).toLower();
    // A name without a suffix counts as a plug-in module. Any suffix not listed in this method
    // gives 0, a type that matches no mask and that Load refuses.
    if (suffix.isEmpty() || suffix == QLatin1String("krx"))
        return kKrx;
    if (suffix == QLatin1String("lsp") || suffix == QLatin1String("mnl"))
        return kLisp;
    if (suffix == QLatin1String("dll"))
        return kDll;
    if (suffix == QLatin1String("tx"))
        return kTx;
    // The platform's own module files hold either kind: a module with the
    // plug-in entry is a plug-in module, one with the C interface's entry
    // alone a C-interface library (any other is taken as a plug-in module,
    // which its load then refuses, saying why).
    if (suffix == QLatin1String("so")) {
        // This reads the file, so the type of a ".so" record depends on what is on the disk when
        // the record is made. The type is not worked out again if the file changes later.
        const KrModuleFacts facts = KrInspectModule(path);
        return facts.addinEntry && !facts.pluginEntry ? kDll : kKrx;
    }
    return 0;
}

// These texts are also the "Type" values of the profile: ReadFromProfile finds the type by
// comparing with them. Changing one makes add-ins saved under the old text come back with type 0.
QString CKrAppInfoImpl::TypeToString(int type)
{
    switch (type) {
    case kKrx: return QStringLiteral("KRX");
    case kLisp: return QStringLiteral("LISP");
    case kDll: return QStringLiteral("DLL");
    case kTx: return QStringLiteral("TX");
    default: return QString();
    }
}

int CKrAppInfoImpl::GetLoadIndex() const
{
    // The index counts in two states alone; in the others it is -1 whatever m_loadIndex holds. A
    // library with an error pending may also give -1, since LoadDll clears the index when it sets
    // that state.
    return m_state == kLoaded || m_state == kPendingError ? m_loadIndex : -1;
}

// Loads the file in the way of its type and leaves the outcome in m_state and m_loadIndex. LoadKrx
// and Refuse set both themselves and return at once; the other ways run down to the common end of
// the method. The security check is not made here, so callers go through PassesGate first.
bool CKrAppInfoImpl::Load(CKrDocument* document)
{
    bool loaded = false;
    switch (m_type) {
    case kKrx: return LoadKrx();
    case kLisp:
        // The document's engine loads the file (its load check decides, and
        // it says what went wrong); without a document nothing is loaded,
        // and that is no failure.
        if (CKrAPI2* api = apiOf(document)) {
            // This object lives to the end of the block, so it is in force while the file loads. A
            // result other than 5100 counts as a failure. There is no early return for a loaded
            // file: a LISP file is run again at each call, for the document given.
            CKrLispHelper::EnableLisp lisp(document);
            const std::wstring file = QString(m_modulePath).toStdWString();
            if (api->LoadLispFileW(file.c_str()) != 5100)
                return Refuse(QFileInfo::exists(m_modulePath) ? tr("LISP stopped loading it (its message is above)")
                                                               : tr("there is no such file"));
        }
        loaded = true;
        break;
    case kDll:
        // Managed and native libraries share the type kDll, and m_managed alone parts them. A
        // managed one is loaded once and returns early after that; a native one goes through the
        // load again, as each drawing has its own.
        if (m_managed) {
            if (m_state == kLoaded)
                return true;
            // The API helper's managed-code loader, into a document only;
            // without a managed runtime there is none and nothing loads.
            CKrAPIHelper* helper = document ? GetKrAPIHelper() : nullptr;
            CKrManagedLoader* loader = helper ? helper->GetManagedLoader() : nullptr;
            loaded = loader && loader->LoadAssembly(m_modulePath, true);
            break;
        }
    {
        // Both values are saved because LoadDll overwrites them with kPendingError and -1 when the
        // drawing already has the library, and a record that was loaded must get its place in the
        // load order back.
        const bool wasLoaded = m_state == kLoaded;
        const int loadIndex = m_loadIndex;
        // Without this reset an old pending error would still stand after LoadDll failed for
        // another cause, and the branch below would report the library as loaded.
        if (m_state == kPendingError)
            m_state = kNotLoaded; // this load's outcome counts
        // A file that is not found is not refused yet: LoadDll still gets its try, and the message
        // for the missing file comes after that.
        if (QFileInfo::exists(moduleFileOf(m_modulePath))) {
            const QString problem = moduleProblem(KrInspectModule(moduleFileOf(m_modulePath)), false);
            if (!problem.isEmpty())
                return Refuse(problem);
        }
        if (LoadDll(document))
            loaded = true;
        else if (m_state == kPendingError) {
            // The drawing's LISP has the library already: it is loaded. A
            // record that was loaded stays so (its unload lets it go).
            if (wasLoaded) {
                m_state = kLoaded;
                m_loadIndex = loadIndex;
            }
            // The result is true in both cases, but a record that was not loaded before stays in
            // kPendingError with index -1. GetLoadedApplications therefore leaves it out, while
            // Unload still lets the library go.
            return true;
        } else
            return Refuse(QFileInfo::exists(moduleFileOf(m_modulePath))
                              ? tr("the C interface did not load it (its message is above)")
                              : tr("there is no such file"));
        break;
    }
    case kTx:
        if (m_state == kLoaded)
            return true;
    {
        // The linker's module is held by a smart pointer, and a null one is what marks the load as
        // failed. The two events go out in this order, loaded first and then load complete.
        const OdRxModulePtr module = odrxDynamicLinker()->loadModule(OdString(QString(m_modulePath)), true);
        CKrModuleEvents::Get().Fire_Event(CKrModuleEvents::kModuleLoaded, module.get());
        CKrModuleEvents::Get().Fire_Event(CKrModuleEvents::kModuleLoadComplete, module.get());
        loaded = bool(module);
        break;
    }
    default:
        return Refuse(tr("it is none of the kinds of add-in loaded here (.so, .krx, .lsp, .mnl, .dll, .tx)"));
    }
    if (loaded) {
        // A record loaded again keeps its first number, so its place in the load order, and with
        // it the order of unloading, does not change. With the counter at 5, a new record gets 5
        // and the counter goes to 6.
        if (m_state != kLoaded)
            m_loadIndex = g_loadCounter++;
        m_state = kLoaded;
    } else {
        m_state = kLoadFailed;
        m_loadIndex = -1;
    }
    return loaded;
}

// Loads a plug-in module through the host, for the whole program and not for one document. It
// keeps the rule that the loaded modules share one KRX API version: the first module that loads
// sets it, and later ones must match.
bool CKrAppInfoImpl::LoadKrx()
{
    if (m_state == kLoaded)
        return true;
    CKrSystemServices* services = GetKrSystemServices();
    CKrARX* host = nullptr;
    if (services && !m_modulePath.isEmpty()) {
        // Nothing is handed to the host that cannot be a plug-in module of
        // this program.
        const KrModuleFacts facts = KrInspectModule(m_modulePath);
        const QString problem = moduleProblem(facts, true);
        if (!problem.isEmpty())
            return Refuse(problem);
        QString version = facts.krxApiVersion;
        if (version.isEmpty())
            version = KrKnownKrxApiVersions().first();
        const QString current = services->GetKrxApiVersion();
        // An empty current version means that no module has fixed one yet, so any known version
        // may go first. Otherwise the two texts must be equal; being in the known list is not
        // enough.
        if (current.isEmpty() || current == version) {
            host = services->LoadExtendedApi();
            if (host) {
                // The registrar is set before LoadModule, so that it is in place while the module
                // loads.
                host->SetRegistrar(&KrKrxRegistrar());
                m_loadControls |= 0x40;
                // The number is taken before the load and given back on failure. With the counter
                // at 3 the record takes 3 and the counter becomes 4; if the host fails, the
                // counter returns to 3 and the record to -1.
                m_loadIndex = g_loadCounter++;
                // The byte array is a named variable so that the pointer from constData stays
                // valid during the whole call.
                const QByteArray file = QString(m_modulePath).toUtf8();
                if (host->LoadModule(file.constData())) {
                    // The version is the loaded modules': one that failed
                    // to load fixes none.
                    services->SetKrxApiVersion(CKrString(version));
                    m_state = kLoaded;
                    return true;
                }
                --g_loadCounter;
                m_loadIndex = -1;
                const QString why = QString::fromUtf8(host->GetLastError());
                return Refuse(why.isEmpty() ? tr("the plug-in host did not load it") : why);
            }
            return Refuse(tr("the plug-in host is not available"));
        }
        // The conflict goes to the command line in its own words, so Refuse is not used, which
        // would print a second message. The error text and the log entry that Refuse would give
        // are therefore made here, and the state is set at the end of the method.
        const QString conflict =
            QCoreApplication::translate("CKrAppInfo", "Already loaded another plugin with different KRX API version.");
        services->WriteToCommandLine(CKrString(conflict));
        m_loadError = conflict;
        KrLogAddinRefusal(m_modulePath, conflict);
    }
    // Reached after a version conflict, and also without services or with an empty path; in these
    // last two cases no message is given.
    m_state = kLoadFailed;
    m_loadIndex = -1;
    return false;
}

// The one place that turns a refusal into state, stored text and message. It returns false so that
// a caller can end with "return Refuse(...)". The record may be tried again later, as a failed
// state does not stop Load.
bool CKrAppInfoImpl::Refuse(const QString& why)
{
    m_state = kLoadFailed;
    m_loadIndex = -1;
    m_loadError = why;
    KrReportAddinRefusal(m_modulePath, why);
    return false;
}

void CKrAppInfoImpl::NotifyUnloading()
{
    // Only a loaded plug-in module gets the notice; for other records the call does nothing, so
    // UnloadApplicationsByMask can make it for each record it selects.
    if (m_type != kKrx || m_state != kLoaded)
        return;
    CKrSystemServices* services = GetKrSystemServices();
    if (CKrARX* host = services ? services->LoadExtendedApi() : nullptr)
        host->NotifyUnloading(QString(m_modulePath).toUtf8().constData());
}

// Tries the document's C interface first and then the Wv API. It has three outcomes: true, false,
// and false with m_state set to kPendingError, which the caller must tell apart from a plain
// failure.
bool CKrAppInfoImpl::LoadDll(CKrDocument* document)
{
    if (CKrAPI2* api = apiOf(document)) {
        const std::wstring file = QString(m_modulePath).toStdWString();
        if (api->LoadApiLibraryW(file.c_str()) == 5100)
            return true;
        CKrLISPKernel* kernel = document->GetLISPKernel();
        // The error number is read right after the failed load, before another call on the
        // document could change it. With 74 the Wv API is not tried, because the library is
        // already in this drawing.
        if (kernel && kernel->GetErrno() == 74) {
            m_state = kPendingError;
            m_loadIndex = -1;
            return false;
        }
    }
    // Not a C-interface library: an add-in of the Wv API, where the program
    // offers it (its module makes the manager when it loads).
    CKrResources* resources = GetKrResources();
    if (!resources || !resources->apiWvAPI())
        return false;
    // The loader is run only while there is no manager yet. The manager is then fetched again, as
    // it may still be missing after that; in this case the library counts as not loaded.
    if (!GetKrWvAPIManager())
        CKrWvAPILoader::Get().LoadModule(true, false);
    CKrWvAPIManager* manager = GetKrWvAPIManager();
    return manager && manager->LoadAddin(m_modulePath);
}

bool CKrAppInfoImpl::UnloadDll(CKrDocument* document)
{
    CKrAPI2* api = apiOf(document);
    // Without a document or its interface there is nothing to take the library out of, so this
    // counts as unloaded.
    if (!api)
        return true;
    const std::wstring file = QString(m_modulePath).toStdWString();
    const int code = api->UnloadApiLibraryW(file.c_str());
    if (code == 5100)
        return true;
    // ERRNO 80 of the drawing it was unloaded from: it was not loaded there.
    CKrLISPKernel* kernel = document->GetLISPKernel();
    // Both signs are needed: the code -5001 alone could have another cause. The document cannot be
    // null here, because apiOf gave an interface for it.
    return code == -5001 && kernel && kernel->GetErrno() == 80;
}

// Returns true when the add-in is not loaded afterwards, which includes a record that was not
// loaded to begin with. On failure the state and index stay as they were, so the record keeps its
// place in the load order.
bool CKrAppInfoImpl::Unload(CKrDocument* document)
{
    // A library loaded with an error pending is in the drawing's LISP (it
    // had it already): its unload lets it go like any loaded library's.
    const bool pendingLibrary = m_state == kPendingError && m_type == kDll && !m_managed;
    if (m_state != kLoaded && !pendingLibrary)
        return true;
    bool unloaded = false;
    switch (m_type) {
    case kKrx: {
        CKrSystemServices* services = GetKrSystemServices();
        CKrARX* host = services ? services->LoadExtendedApi() : nullptr;
        unloaded = host && host->UnloadModule(QString(m_modulePath).toUtf8().constData());
        break;
    }
    // Nothing is called to take the file's definitions out of the drawing; just the record goes
    // back to not loaded.
    case kLisp: unloaded = true; break;
    case kDll:
        // A managed add-in cannot be unloaded: it stays loaded, and says so.
        if (m_managed)
            return false;
        unloaded = UnloadDll(document);
        break;
    case kTx: {
        const OdString file{QString(m_modulePath)};
        const OdRxModulePtr module = odrxDynamicLinker()->getModule(file);
        // The event goes out before the unload, while the module is still in memory for those who
        // listen.
        CKrModuleEvents::Get().Fire_Event(CKrModuleEvents::kModuleUnloading, module.get());
        unloaded = odrxDynamicLinker()->unloadModule(file);
        break;
    }
    default: unloaded = false;
    }
    if (unloaded) {
        m_state = kNotLoaded;
        m_loadIndex = -1;
    }
    return unloaded;
}

// Fills the record from one profile group. The state and the load index are not part of the
// profile, so reading a record does not load it.
void CKrAppInfoImpl::ReadFromProfile(CKrSettings& settings, const CKrString& group)
{
    m_name = CKrString(settings.GetStringValue(group, CKrString(QStringLiteral("Name"))));
    SetModulePath(CKrString(settings.GetStringValue(group, CKrString(QStringLiteral("File")))));
    m_description = CKrString(settings.GetStringValue(group, CKrString(QStringLiteral("Description"))));
    m_managed = settings.GetValue<bool>(group, CKrString(QStringLiteral("Managed")));
    m_loadControls = settings.GetValue<int>(group, CKrString(QStringLiteral("Reasons")));
    const QString type = settings.GetStringValue(group, CKrString(QStringLiteral("Type")));
    // The type comes from the stored text and replaces the one the constructor took from the
    // suffix. An unknown or missing text leaves 0, which no mask selects and which Load refuses.
    m_type = 0;
    for (int t : {int(kKrx), int(kLisp), int(kDll), int(kTx)})
        if (type == TypeToString(t))
            m_type = t;
    const CKrString groups(QString(group) + QStringLiteral("/Group"));
    m_groups.clear();
    for (const CKrString& key : settings.GetChildKeys(groups))
        m_groups << settings.GetStringValue(groups, key);
    const CKrString commands(QString(group) + QStringLiteral("/Commands"));
    // The two lists run in parallel: the value at position i belongs to the command name at
    // position i. They must be cleared and filled together.
    m_commandNames.clear();
    m_commandValues.clear();
    for (const CKrString& key : settings.GetChildKeys(commands)) {
        m_commandNames << QString(key);
        m_commandValues << settings.GetStringValue(commands, key);
    }
}

void CKrAppInfoImpl::WriteToProfile(CKrSettings& settings, const CKrString& group) const
{
    // Plug-in modules and managed libraries are not stored. The keys written below must stay the
    // same as those ReadFromProfile reads.
    if (m_type == kKrx || (m_type == kDll && m_managed))
        return;
    settings.SetStringValue(group, CKrString(QStringLiteral("Name")), m_name);
    settings.SetStringValue(group, CKrString(QStringLiteral("File")), m_modulePath);
    settings.SetStringValue(group, CKrString(QStringLiteral("Description")), m_description);
    settings.SetStringValue(group, CKrString(QStringLiteral("Type")), TypeToString(m_type));
    settings.SetBoolValue(group, CKrString(QStringLiteral("Managed")), m_managed);
    settings.SetIntValue(group, CKrString(QStringLiteral("Reasons")), m_loadControls);
    if (!m_groups.isEmpty()) {
        const CKrString groups(QString(group) + QStringLiteral("/Group"));
        // The name serves as key and as value; reading takes the value.
        for (const QString& name : m_groups)
            settings.SetStringValue(groups, CKrString(name), name);
    }
    if (!m_commandNames.isEmpty() && !m_commandValues.isEmpty()) {
        const CKrString commands(QString(group) + QStringLiteral("/Commands"));
        // value(i) gives an empty text when the list of values is shorter than the list of names,
        // where an index would run past the end.
        for (int i = 0; i < m_commandNames.size(); ++i)
            settings.SetStringValue(commands, CKrString(m_commandNames[i]), m_commandValues.value(i));
    }
}

// --- the manager ---------------------------------------------------------------------

CKrAppInfoImpl* CKrApplicationsImpl::CreateApplication(const CKrString& path)
{
    // The records are held by unique_ptr, so the pointer returned here stays valid when the vector
    // grows. It ends with RemoveApplication. No check for a double is made here; callers ask
    // FindApplication first.
    m_apps.push_back(std::make_unique<CKrAppInfoImpl>(path));
    return m_apps.back().get();
}

CKrAppInfoImpl* CKrApplicationsImpl::GetAt(int index) const
{
    return index >= 0 && index < int(m_apps.size()) ? m_apps[size_t(index)].get() : nullptr;
}

// Two passes: first all records by full path or plain file name, then by record name. A match by
// file therefore wins over a match by name, even if its record comes later in the list. Case does
// not count in either pass.
CKrAppInfo* CKrApplicationsImpl::FindApplication(const CKrString& name) const
{
    const QString wanted = QDir::toNativeSeparators(name);
    for (const auto& app : m_apps) {
        const QString file = app->GetModulePath();
        if (file.compare(wanted, Qt::CaseInsensitive) == 0 ||
            QFileInfo(file).fileName().compare(QString(name), Qt::CaseInsensitive) == 0)
            return app.get();
    }
    for (const auto& app : m_apps) {
        // Only kinds that get a suffix here can be found without one: "tool" matches a plug-in
        // record "TOOL.KRX". LISP files and native libraries keep an empty suffix and are found by
        // path or file name alone.
        QString suffix;
        switch (app->GetAppType()) {
        case CKrAppInfoImpl::kTx: suffix = QStringLiteral(".TX"); break;
        case CKrAppInfoImpl::kKrx: suffix = QStringLiteral(".KRX"); break;
        case CKrAppInfoImpl::kDll:
            if (app->IsManaged())
                suffix = QStringLiteral(".DLL");
            break;
        default: break;
        }
        if (suffix.isEmpty())
            continue;
        const QString record = app->GetName();
        if (record.compare(QString(name), Qt::CaseInsensitive) == 0 ||
            record.compare(QString(name) + suffix, Qt::CaseInsensitive) == 0)
            return app.get();
    }
    return nullptr;
}

// Looks in this one folder, not below it, and passes over symbolic links. The path is written only
// when a file is found, so a caller's value stays as it was on failure.
bool CKrApplicationsImpl::FindFileInFolder(const QString& folder, const QStringList& filters, QString& path)
{
    const QDir dir(folder);
    if (!dir.exists())
        return false;
    // Names differ by letter case here: an exact-case name first, then one
    // of another case; in name order, whatever order the folder keeps.
    const QStringList names =
        dir.entryList(filters, QDir::Files | QDir::NoSymLinks | QDir::CaseSensitive, QDir::Name);
    const QStringList anyCase = dir.entryList(filters, QDir::Files | QDir::NoSymLinks, QDir::Name);
    QString found;
    // Among names of exact case the order of the filters decides. With the filters "tool.tx" and
    // "tool.krx" and a folder holding "tool.krx" and "TOOL.TX", the result is "tool.krx", since
    // the other differs in case.
    for (const QString& filter : filters)
        if (found.isEmpty() && names.contains(filter))
            found = filter;
    // This serves filters that are patterns and so equal no file name themselves; the first match
    // by name is taken.
    if (found.isEmpty() && !names.isEmpty())
        found = names.first();
    if (found.isEmpty() && !anyCase.isEmpty())
        found = anyCase.first();
    if (found.isEmpty())
        return false;
    path = QDir::toNativeSeparators(dir.absoluteFilePath(found));
    return true;
}

bool CKrApplicationsImpl::FindFileInSupportPaths(const QString& file, const QStringList& filters, QString& path)
{
    // An absolute file is looked for in its own folder, and the support folders are not asked. The
    // file gives the folder part only; which names fit is decided by the filters.
    if (QDir::isAbsolutePath(file))
        return FindFileInFolder(QFileInfo(file).absolutePath(), filters, path);
    const QString native = QDir::toNativeSeparators(file);
    const int cut = native.lastIndexOf(QDir::separator());
    // A relative folder part is kept below each support folder: "lisp/tool.lsp" with the support
    // folder "/opt/sup" is searched in "/opt/sup/lisp". The first folder with a match ends the
    // search.
    const QString folderPart = cut > 0 ? native.left(cut) : QString();
    const QStringList folders = supportFolders();
    for (const QString& support : folders) {
        QString candidate = support;
        if (!folderPart.isEmpty()) {
            if (!candidate.endsWith(QDir::separator()))
                candidate += QDir::separator();
            candidate += folderPart;
        }
        if (FindFileInFolder(candidate, filters, path))
            return true;
    }
    return false;
}

// Turns the name a user typed into the path that records are kept under. It does not promise that
// the file exists: a name that is not found comes back as it is, apart from the changed suffix,
// and the load then reports it.
CKrString CKrApplicationsImpl::ResolveApplicationPath(const CKrString& name) const
{
    QString result = name;
    QString suffix = suffixOf(result).toLower();
    // These two suffixes are replaced by the program's own: "tool.arx" is searched, and returned,
    // as "tool.krx".
    if (suffix == QLatin1String("arx") || suffix == QLatin1String("dbx")) {
        result = result.left(result.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".krx");
        suffix = QStringLiteral("krx");
    }
    QString found;
    // A shared object (".so") is this system's form of a library (".dll").
    if (suffix == QLatin1String("krx") || suffix == QLatin1String("tx") || suffix == QLatin1String("lsp") ||
        suffix == QLatin1String("dll") || suffix == QLatin1String("so")) {
        if (!QDir::isAbsolutePath(result) &&
            FindFileInSupportPaths(result, QStringList{QFileInfo(result).fileName()}, found))
            result = found;
        return CKrString(result);
    }
    // A file that is there under the very name given is taken before any suffix is added. A
    // relative name is tested against the current directory here.
    if (QFileInfo(result).isFile())
        return CKrString(result);
    const QString base = QFileInfo(QString(name)).fileName();
    const QStringList filters{base + QStringLiteral(".tx"), base + QStringLiteral(".krx"),
                              base + QStringLiteral(".lsp"), base + QStringLiteral(".dll"),
                              base + QStringLiteral(".so")};
    // The first folder with any of them; in it, the kinds in this order.
    if (FindFileInSupportPaths(result, filters, found)) {
        // The search above prefers exact case over the order of kinds, so the folder it found is
        // searched again, one kind at a time. With "tool.krx" and "TOOL.TX" in it, the first
        // search gives "tool.krx", but the filter "tool.tx" then finds "TOOL.TX", which wins.
        for (const QString& filter : filters) {
            QString exact;
            if (FindFileInFolder(QFileInfo(found).absolutePath(), QStringList{filter}, exact)) {
                found = exact;
                break;
            }
        }
        result = found;
    }
    return CKrString(result);
}

// A pair says that the record was loaded for the document. Each pair is kept once, so a single
// RemovePair undoes any number of loads.
void CKrApplicationsImpl::AddPair(CKrDocument* document, CKrAppInfoImpl* record)
{
    const auto pair = std::make_pair(document, record);
    if (std::find(m_pairs.begin(), m_pairs.end(), pair) == m_pairs.end())
        m_pairs.push_back(pair);
}

void CKrApplicationsImpl::RemovePair(CKrDocument* document, CKrAppInfoImpl* record)
{
    m_pairs.erase(std::remove(m_pairs.begin(), m_pairs.end(), std::make_pair(document, record)), m_pairs.end());
}

void CKrApplicationsImpl::RemoveApplication(CKrAppInfoImpl* record)
{
    // The pairs hold plain pointers, so those of all documents go before the record is destroyed.
    // The caller's pointer is dead after this method, and whatever it needs from the record must
    // be read before.
    m_pairs.erase(std::remove_if(m_pairs.begin(), m_pairs.end(), [record](const auto& p) { return p.second == record; }),
                  m_pairs.end());
    m_apps.erase(std::remove_if(m_apps.begin(), m_apps.end(), [record](const auto& a) { return a.get() == record; }),
                 m_apps.end());
}

std::vector<CKrAppInfoImpl*> CKrApplicationsImpl::GetDocumentApplications(CKrDocument* document) const
{
    std::vector<CKrAppInfoImpl*> records;
    // The state is not looked at: a record whose load by mask failed has a pair too and is in the
    // list.
    for (const auto& pair : m_pairs)
        if (pair.first == document)
            records.push_back(pair.second);
    return records;
}

CKrAppInfo* CKrApplicationsImpl::LoadApplication(CKrDocument* document, const CKrString& name)
{
    // The resolved path is used both to find a record and to make one, so loading the same file by
    // a short name and by its path leads to one record.
    const CKrString path = ResolveApplicationPath(name);
    auto* record = static_cast<CKrAppInfoImpl*>(FindApplication(path));
    const bool created = !record;
    if (created)
        record = CreateApplication(path);
    bool loaded = false;
    // Every file passes the load gate, whatever its kind.
    KrThreadUtils::Task::StaticExecuteInMainThread(
        [&] { loaded = PassesGate(*record) && record->Load(document); }, true, false);
    if (!loaded) {
        // The text is copied before the record may be removed, as it is destroyed with it.
        m_lastLoadError = record->GetLoadError();
        // Only a record this call made goes: the user's configured add-in
        // stays, for the next start and the next profile save.
        if (created)
            RemoveApplication(record);
        return nullptr;
    }
    m_lastLoadError.clear();
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "CKrApplicationsImpl::LoadApplication", 0x21, 1,
           QStringLiteral("Add-in loaded: %1").arg(QString(record->GetModulePath())));
    AddPair(document, record);
    // Controls of exactly 4 mark a record made by this call, and WriteApplicationsToProfile leaves
    // such records out. A record that existed before keeps its controls.
    if (created)
        record->SetLoadControls(4);
    if (CKrCIPPluginRecorder* recorder = GetPluginRecorder())
        recorder->AddPlugin(record);
    return record;
}

bool CKrApplicationsImpl::PassesGate(CKrAppInfoImpl& record) const
{
    // On refusal the reason goes into the record through Refuse, so LoadApplication finds it in
    // GetLoadError just like the text of a failed load.
    if (CanLoad(record.GetModulePath()))
        return true;
    CKrSecurity* security = GetKrSecurity();
    const QString why = security ? QString(security->RefusalReason(record.GetModulePath())) : QString();
    return record.Refuse(why.isEmpty() ? tr("the security settings do not let it load") : why);
}

std::vector<CKrAppInfo*> CKrApplicationsImpl::GetLoadedApplications(CKrDocument* document) const
{
    std::vector<CKrAppInfoImpl*> loaded;
    for (const auto& app : m_apps) {
        if (app->GetState() != CKrAppInfoImpl::kLoaded)
            continue;
        // Plug-in and TX modules serve the whole program and are listed for every document. LISP
        // files and libraries are listed only for the documents they are paired with.
        const bool wholeProgram = app->GetAppType() == CKrAppInfoImpl::kKrx || app->GetAppType() == CKrAppInfoImpl::kTx;
        if (wholeProgram || std::find(m_pairs.begin(), m_pairs.end(), std::make_pair(document, app.get())) != m_pairs.end())
            loaded.push_back(app.get());
    }
    std::stable_sort(loaded.begin(), loaded.end(), [](const CKrAppInfoImpl* a, const CKrAppInfoImpl* b) {
        return a->GetLoadIndex() < b->GetLoadIndex();
    });
    return std::vector<CKrAppInfo*>(loaded.begin(), loaded.end());
}

CKrCIPPluginRecorder* CKrApplicationsImpl::GetPluginRecorder()
{
    CKrCIP* service = GetKrCIP();
    if (!service)
        return nullptr;
    // The recorder is registered once, at the first call that finds the service. While there is no
    // service the flag stays false, so a later call can still do it.
    if (!m_recorderRegistered) {
        service->RegisterRecorder(&m_pluginRecorder);
        m_recorderRegistered = true;
    }
    return &m_pluginRecorder;
}

bool CKrApplicationsImpl::UnloadApplication(CKrDocument* document, const CKrString& name)
{
    auto* record = static_cast<CKrAppInfoImpl*>(FindApplication(ResolveApplicationPath(name)));
    if (!record)
        return false;
    // Taken before Unload, which resets the state. A record that was not loaded is removed as
    // well, but without a log entry.
    const bool loaded = record->GetState() == CKrAppInfoImpl::kLoaded;
    const bool unloaded = record->Unload(document);
    RemovePair(document, record);
    if (unloaded && loaded)
        KR_LOG("vc-system-logfile", "vc_system_logfile.log", "CKrApplicationsImpl::UnloadApplication", 0x21, 1,
               QStringLiteral("Add-in unloaded: %1").arg(QString(record->GetModulePath())));
    // The record goes with its pairs for all documents, not just for this one. If the unload
    // failed it stays in the list, though its pair with this document is already gone.
    if (unloaded)
        RemoveApplication(record);
    return unloaded;
}

void CKrApplicationsImpl::LoadApplicationsByMask(CKrDocument* document, int types, int reasons)
{
    // The switch stops loads and unloads by mask; LoadApplication and UnloadApplication do not ask
    // it.
    if (!m_loadingEnabled)
        return;
    // Counted by index, because a load that adds records would make iterators into m_apps invalid.
    // Records added on the way are visited too.
    for (size_t i = 0; i < m_apps.size(); ++i) {
        CKrAppInfoImpl* record = m_apps[i].get();
        // Types and load controls are sets of bits, and a record must share at least one bit with
        // each mask. Controls of 8, as ReadStartupList sets them, are selected by the reasons 8 or
        // 12 but not by 4.
        if (!(record->GetAppType() & types) || !(record->GetLoadControls() & reasons))
            continue;
        // Loaded plug-in modules are passed over whole, without a new pair, as they belong to no
        // single document. The other kinds go on to Load, so that a further document gets them
        // too.
        if (record->GetAppType() == CKrAppInfoImpl::kKrx &&
            (record->GetState() == CKrAppInfoImpl::kLoaded || record->GetState() == CKrAppInfoImpl::kPendingError))
            continue;
        if (PassesGate(*record))
            record->Load(document);
        AddPair(document, record);
    }
}

void CKrApplicationsImpl::UnloadApplicationsByMask(CKrDocument* document, int types, int reasons)
{
    if (!m_loadingEnabled)
        return;
    // The order is fixed in a list of its own before anything is unloaded, because each unload
    // sets the load index back to -1.
    std::vector<CKrAppInfoImpl*> order;
    for (const auto& app : m_apps)
        order.push_back(app.get());
    std::stable_sort(order.begin(), order.end(),
                     [](const CKrAppInfoImpl* a, const CKrAppInfoImpl* b) { return a->GetLoadIndex() < b->GetLoadIndex(); });
    const auto selected = [types, reasons](const CKrAppInfoImpl* record) {
        return (record->GetAppType() & types) && (record->GetLoadControls() & reasons);
    };
    // Every plug-in module is warned before the first one goes.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (selected(*it))
            (*it)->NotifyUnloading();
    // Run backwards, so the add-in loaded last goes first; records that are not loaded have index
    // -1 and come at the end. Unlike UnloadApplication this keeps the records, so a later load by
    // mask can use them again.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        CKrAppInfoImpl* record = *it;
        if (!selected(record))
            continue;
        record->Unload(document);
        RemovePair(document, record);
    }
}

QString CKrApplicationsImpl::GetFileDialogFilter() const
{
    QString filter;
    // Each entry is a description and its patterns, both closed by "&", and one more "&" ends the
    // list: "KRX Files (*.krx)&*.krx&&". No text in it may hold an "&" of its own.
    const auto item = [&filter](const QString& description, const QString& patterns) {
        filter += description + QLatin1Char('&') + patterns + QLatin1Char('&');
    };
    // Add-in modules here are shared objects (".so") as well.
    item(tr("All supported Formats (*.so;*.krx;*.lsp;*.mnl;*.dll;*.tx)"),
         QStringLiteral("*.so;*.krx;*.lsp;*.mnl;*.dll;*.tx"));
    item(tr("Add-in Modules (*.so)"), QStringLiteral("*.so"));
    item(tr("KRX Files (*.krx)"), QStringLiteral("*.krx"));
    item(tr("Lisp Files (*.lsp *.mnl)"), QStringLiteral("*.lsp;*.mnl"));
    CKrResources* resources = GetKrResources();
    if (resources && resources->apiWvAPI())
        item(tr("Add-ins (*.dll)"), QStringLiteral("*.dll"));
    item(tr("HVT Dll Files (*.dll)"), QStringLiteral("*.dll"));
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    const QString product = host ? QString(host->product()) : QString();
    // A product name with "&" in it would break the entry in two, so the plain text is used then,
    // as it is when there is no name.
    item(product.contains(QLatin1Char('&')) || product.isEmpty() ? tr("TX Files (*.tx)")
                                                                   : tr("%1 TX Files (*.tx)").arg(product),
         QStringLiteral("*.tx"));
    return filter + QLatin1Char('&');
}

QString CKrApplicationsImpl::GetFileTypeDescription(const QString& path)
{
    const QString suffix = suffixOf(path);
    const QString lower = suffix.toLower();
    if (lower == QLatin1String("lsp") || lower == QLatin1String("mnl") || lower == QLatin1String("vlx") ||
        lower == QLatin1String("fas"))
        return tr("Lisp file");
    if (lower == QLatin1String("arx"))
        return tr("ARX file");
    if (lower == QLatin1String("dll"))
        return tr("HVT Dll library");
    if (lower == QLatin1String("tx"))
        return tr("TX file");
    // Other kinds, ".so" and ".krx" among them, are described by their suffix in the case it was
    // written in: "tool.KRX" gives "KRX".
    return suffix;
}

void CKrApplicationsImpl::WriteApplicationsToProfile(CKrSettings& settings) const
{
    settings.RemoveGroup(CKrString(QStringLiteral("/applications")));
    int n = 1;
    for (const auto& app : m_apps) {
        // Leaves out what LoadApplication added for this run. The test is for equality, so a
        // record with 4 and further bits is still passed on to be written.
        if (app->GetAppType() != CKrAppInfoImpl::kKrx && app->GetLoadControls() == 4)
            continue;
        app->WriteToProfile(settings, CKrString(QStringLiteral("/Applications/Item%1").arg(n)));
        ++n;
    }
}

// Makes records for the add-ins named in a list file, one name on each line. Nothing is loaded
// here; that is left to a later load by mask. A list that is missing or cannot be opened is passed
// over without a message.
void CKrApplicationsImpl::ReadStartupList(const QString& listFile, const QString& suffix, int type)
{
    QString list;
    if (!FindFileInSupportPaths(listFile, QStringList{listFile}, list))
        return;
    QFile file(list);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        QString line = in.readLine();
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // A plug-in module may also be named by its shared-object file.
        const bool sharedObject = type == CKrAppInfoImpl::kKrx && suffixOf(line).compare(QLatin1String("so"), Qt::CaseInsensitive) == 0;
        // The suffix is added unless the line ends in it already: for "krx", "tool" becomes
        // "tool.krx" and "tool.v2" becomes "tool.v2.krx", while "tool.KRX" stays.
        if (suffixOf(line).compare(suffix, Qt::CaseInsensitive) != 0 && !sharedObject)
            line += QLatin1Char('.') + suffix;
        const QString name = QFileInfo(line).fileName();
        QString path;
        // A line is skipped if its file is not found or if a record with the same file name
        // exists, even one from another folder. This also drops a name listed twice.
        if (!FindFileInSupportPaths(line, QStringList{name}, path) || FindApplication(CKrString(name)))
            continue;
        CKrAppInfoImpl* record = CreateApplication(CKrString(path));
        // The list decides the type, in place of the one the constructor took from the file's
        // suffix.
        record->SetAppType(type);
        record->SetLoadControls(8);
    }
}
