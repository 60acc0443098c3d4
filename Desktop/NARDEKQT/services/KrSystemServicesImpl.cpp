// The facade's own operations: construction, the members it hands out and
// the small services it answers itself.
#include "KrSystemServicesImpl.h"
#include "KrUnattended.h"
#include "OdCodePage.h"
#include "KrUndoControllers.h"
#include "KrActionsModule.h"
#include "KrAddinsModule.h"
#include "KrApplication.h"
#include "KrDocumentsModule.h"
#include "KrHostAppModule.h"
#include "KrLogger.h"
#include "KrPreferencesModule.h"
#include "KrInputModule.h"
#include "KrServicesParts.h"
#include "KrServicesVersion.h"
#include "KrSystemFilesImpl.h"
#include "KrTestUtils.h"
#include "KrThreadUtils.h"
#include "KrWinLibrary.h"
#include "KrWinRegistry.h"
#include "OdaKit.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>

CKrSystemServicesImpl::CKrSystemServicesImpl(CKrApplication* application, CKrSystemServicesParts parts)
    : m_application(application), m_documents(CreateKrDocumentManager()),
      m_profiles(CreateKrProfileManager(KrFilesProfileManagerContext())),
      m_ui(std::move(parts.ui)), m_applications(CreateKrApplications()),
      m_parts(std::make_unique<CKrFacadeParts>()), m_editorReactor(std::move(parts.editorReactor)),
      m_gripReactor(std::move(parts.gripReactor)), m_security(std::move(parts.security)),
      m_ribbonUI(std::move(parts.ribbonUI)), m_makeCommandContext(std::move(parts.makeCommandContext)),
      m_loadExtendedApi(std::move(parts.loadExtendedApi)),
      m_askPerformanceConsent(std::move(parts.askPerformanceConsent))
{
    // The system code page is the program's narrow encoding (the kit's
    // system services ask these services for it, so it is not asked back).
    m_systemCodePage = CP_UTF_8;
    m_odaServices.SetModuleHandler(m_parts->moduleHandler.get());
    // The kernel knows one module handler: the first services made keep it.
    if (!GetKrModuleHandler())
        SetKrModuleHandler(m_parts->moduleHandler.get());
    // Add-ins load only when the registered security lets them.
    m_applications->SetLoadGate([](const CKrString& path) {
        CKrSecurity* security = GetKrSecurity();
        return security && security->CanLoad(path);
    });
    // Like the module handler, the first services made keep the security.
    if (m_security && !GetKrSecurity())
        SetKrSecurity(m_security.get());
    // The ribbon builder too: the main window makes its ribbon bar through
    // it, and the UI manager reaches the bar's face through it.
    if (m_ribbonUI && !GetKrRibbonUI())
        SetKrRibbonUI(m_ribbonUI.get());
}

CKrSystemServicesImpl::CKrFacadeParts::CKrFacadeParts()
    : documentReactor(CreateKrDocumentManagerReactor()), xrefReactor(CreateKrXrefSymbolsReactor()), io(CreateKrIO()),
      actionMacros(CreateKrActionMacroManager()), moduleHandler(CreateKrModuleHandler()),
      inferencePoints(CreateKrInferencePointManager())
{
}

CKrInferencePointManager* CKrSystemServicesImpl::GetInferencePointManager()
{
    return m_parts ? m_parts->inferencePoints.get() : nullptr;
}

CKrSystemServicesImpl::CKrFacadeParts::~CKrFacadeParts() = default;

std::unique_ptr<CKrSystemServices> CreateKrSystemServices(CKrApplication* application,
                                                          CKrSystemServicesParts parts)
{
    return std::make_unique<CKrSystemServicesImpl>(application, std::move(parts));
}

CKrSystemServicesImpl* KrServices()
{
    return dynamic_cast<CKrSystemServicesImpl*>(GetKrSystemServices());
}

CKrSystemServicesImpl::~CKrSystemServicesImpl()
{
    if (m_security && GetKrSecurity() == m_security.get())
        SetKrSecurity(nullptr);
    m_security.reset();
    if (m_ribbonUI && GetKrRibbonUI() == m_ribbonUI.get())
        SetKrRibbonUI(nullptr);
    if (GetKrModuleHandler() == m_parts->moduleHandler.get())
        SetKrModuleHandler(nullptr);
    RemoveDownloadedFiles();
    m_parts->tempFolderMarker.reset();
    m_parts->closeGuard.reset();
}

bool CKrSystemServicesImpl::GetPassword(const CKrString& file, bool /*reserved*/, OdString& password)
{
    bool accepted = false;
    CKrString entered;
    KrUnattended caller = KrUnattended::None;
    KrThreadUtils::Task::StaticExecuteInMainThread([&] {
        // A call that nobody answers gets no dialog: the read fails with the
        // reason.
        caller = KrUnattendedCall(true);
        if (caller == KrUnattended::None)
            accepted = KrAskDrawingPassword(file, entered);
    });
    if (caller != KrUnattended::None)
        throw OdError(OdResult(294), OdString("%1 is protected by a password, which nobody can be asked for during %2")
                                         .arg(QString(file), KrUnattendedName(caller)));
    if (!accepted)
        throw OdError(OdResult(294), OdString("No password given for %1").arg(file));
    password = OdString(entered);
    return true;
}

// Whether a file can be made at the path: an existing file can; otherwise
// the file is made (never over one that appears meanwhile) and removed again.
// Only a real create tells: permissions, read-only mounts and pseudo file
// systems all have their say.
bool CKrSystemServicesImpl::CanCreateFile(const CKrString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.exists())
        return !info.isDir();
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(native.constData());
    return true;
}

CKrHostAppServices* CKrSystemServicesImpl::GetHostAppServices() const
{
    return m_parts->hostServices.get();
}

void CKrSystemServicesImpl::SetHostAppServices(CKrHostAppServices* host)
{
    m_parts->hostServices = host;
}

CKrIO& CKrSystemServicesImpl::GetIO()
{
    return *m_parts->io;
}

void* CKrSystemServicesImpl::GetVstaHost(void* a, void* b, void* c)
{
    const CKrVstaRecord* record = m_parts->vsta.get();
    if (!record || !record->creator)
        return nullptr;
    return record->creator(this, a, b, c);
}

CKrActionMacroManager* CKrSystemServicesImpl::GetActionMacroManager()
{
    return m_parts->actionMacros.get();
}

CHvtWrapper* CKrSystemServicesImpl::GetHvtWrapper(CKrDocument* document)
{
    return document ? document->GetHvtWrapper() : &m_parts->hvtWrapper;
}

CKrAPI2* CKrSystemServicesImpl::GetKrAPI(CKrDocument* document)
{
    return GetHvtWrapper(document);
}

void CKrSystemServicesImpl::ReleaseATFBomb()
{
    if (m_application)
        m_application->ReleaseATFBomb();
}

void CKrSystemServicesImpl::LoadStartupModules()
{
    m_applications->LoadStartupModules();
}

void CKrSystemServicesImpl::UnloadAllModules()
{
    m_applications->UnloadAllModules();
}

CKrEditorPtr CKrSystemServicesImpl::GetEditor() const
{
    return m_parts->editor;
}

void CKrSystemServicesImpl::HoldTemporaryFolder(const CKrString& folder)
{
    // The undo spill files go there: those a killed session left go now.
    KrRemoveStaleUndoSpillFiles(folder);
    m_parts->tempFolderMarker.reset();
    const QString pattern =
        QDir::toNativeSeparators(QDir::cleanPath(folder + QDir::separator() + QStringLiteral("XXXXXX.tmp")));
    auto marker = std::make_unique<QTemporaryFile>(pattern);
    marker->setAutoRemove(true);
    // Asking for the name gives the file its name in the folder.
    if (marker->open() && !marker->fileName().isEmpty())
        m_parts->tempFolderMarker = std::move(marker);
}

bool CKrSystemServicesImpl::IsDotNetInstalled()
{
    if (m_dotNetState == 0) {
        const KrWin::RegistryKey key(KrWin::RegistryRoot::LocalMachine,
                                     QStringLiteral("SOFTWARE\\Microsoft\\Net Framework Setup\\NDP\\v4\\Full"));
        m_dotNetState = key.stringValue(QStringLiteral("InstallPath")).isEmpty() ? -1 : 1;
    }
    return m_dotNetState == 1;
}

void CKrSystemServicesImpl::OdaAssertHandler(const char* expression, const char* fileName, int line)
{
    if (!IsCustomAssertUsed())
        return;
    CKrLogRecord record;
    record.message = CKrString(QLatin1Char(' ') + QString::fromUtf8(expression ? expression : ""));
    record.source = CKrString(QLatin1Char(' ') + QString::fromUtf8(fileName ? fileName : ""));
    record.line = line;
    record.channel = CKrString("ODA");
    record.function = CKrString("OdaAssertFunc");
    record.threadId = krCurrentThreadId();
    record.option1 = 49;
    record.option2 = 63;
    record.fileName = CKrString("velm.log");
    GetNewLogger().record(record);
}

CKrARX* CKrSystemServicesImpl::LoadExtendedApi()
{
    return m_loadExtendedApi ? m_loadExtendedApi(m_extendedApiPath) : nullptr;
}

CKrModuleHandler* CKrSystemServicesImpl::GetModuleHandler() const
{
    return m_parts->moduleHandler.get();
}

CKrWvAPIHelperImpl& CKrSystemServicesImpl::GetWvAPIHelper()
{
    return m_parts->wvApiHelper;
}

bool CKrSystemServicesImpl::AreToolboxModulesLoaded() const
{
    return m_parts->toolboxModulesLoaded;
}

bool CKrSystemServicesImpl::AreCivilEnablersPresent() const
{
    return m_parts->civilEnablersPresent;
}

bool CKrSystemServicesImpl::IsModuleLoaded(const CKrString& name) const
{
    return odrxDynamicLinker()->getModule(OdString(name)) != nullptr;
}

bool CKrSystemServicesImpl::IsAutoNew() const
{
    const CKrHostAppServices* host = GetHostAppServices();
    return host && host->getAUTONEW();
}

bool CKrSystemServicesImpl::GetProductVersion(int* major, int* minor, int* build, int* revision)
{
    return KrReadProductVersion(major, minor, build, revision);
}

CKrString CKrSystemServicesImpl::GetProductVersionString() { return GetKrVersionString(); }

CKrString CKrSystemServicesImpl::GetDefaultFilesVersion()
{
    return KrReadDefaultFilesVersion(KrInstalledDefaultFilesFolder());
}
