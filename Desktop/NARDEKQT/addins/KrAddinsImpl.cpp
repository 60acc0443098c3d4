#include "KrAddinsImpl.h"
#include "KrLISPModuleShim.h"
#include "KrApplication.h"
#include "KrAPI.h"
#include "KrCommandExpression.h"
#include "KrCommandToken.h"
#include "KrCIP.h"
#include "KrDatabase.h"
#include "KrLISPKernel.h"
#include "KrLISPObject.h"
#include "KrDocumentManager.h"
#include "OdDxfCode.h"
#include "KrServices.h"
#include "KrStartupSwitches.h"
#include "KrSystemServices.h"
#include "KrInterfaces.h"
#include "KrLogger.h"
#include "KrModuleLibrary.h"
#include "KrWinLibrary.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <algorithm>

namespace {
// An Ok box with the warning icon.
constexpr unsigned kStartupScriptAlertFlags = 0x30;
} // namespace

void* LoadModuleLibrary(const CKrString& fileName)
{
    return KrLoadModuleLibrary(fileName);
}

CKrLISPModule::~CKrLISPModule()
{
    Unload();
}

namespace krlispmodule_detail {
// The engine of a document: the one its LISP kernel holds.
CKrLISP* engineOfDocument(CKrDocument* document)
{
    CKrLISPKernel* kernel = document ? document->GetLISPKernel() : nullptr;
    return kernel ? kernel->GetEngine() : nullptr;
}
} // namespace krlispmodule_detail

bool CKrLISPModule::Load()
{
    // The handle that the services' first call took ("KRLISP.DLL", the
    // .so beside the program here), or a load now.
    const bool first = !m_module;
    if (!m_module)
        m_module = KrLISPModuleHandle();
    if (m_module && first) {
        // The document-to-engine function, once after the load.
        using Lookup = CKrLISP* (*)(CKrDocument*);
        if (auto getLispFn = reinterpret_cast<void (*)(Lookup)>(KrWin::GetProcAddress(m_module, "GetLispFn")))
            getLispFn(&krlispmodule_detail::engineOfDocument);
    }
    return m_module != nullptr;
}

CKrLISP* CKrLISPModule::CreateLISP()
{
    auto create = m_module ? reinterpret_cast<KrCreateLISPFunction>(KrWin::GetProcAddress(m_module, "CreateKrLISP"))
                           : nullptr;
    return create ? create() : nullptr;
}

void CKrLISPModule::DeleteLISP(CKrLISP* engine)
{
    auto destroy = m_module && engine
                       ? reinterpret_cast<KrDeleteLISPFunction>(KrWin::GetProcAddress(m_module, "DeleteKrLISP"))
                       : nullptr;
    if (destroy)
        destroy(engine);
}

void CKrLISPModule::Unload()
{
    if (!m_module)
        return;
    m_module = nullptr;
    KrLISPModuleRelease();
}

CKrApplicationsImpl::~CKrApplicationsImpl()
{
    UnloadAll();
    // The usage data hears of the add-ins loaded in this run.
    if (m_recorderRegistered) {
        if (CKrCIP* service = GetKrCIP()) {
            m_pluginRecorder.Report();
            service->UnregisterRecorder(&m_pluginRecorder);
        }
    }
}

CKrAppInfo* CKrApplicationsImpl::CreateAppInfo(const CKrString& modulePath)
{
    m_apps.push_back(std::make_unique<CKrAppInfoImpl>(modulePath));
    return m_apps.back().get();
}

bool CKrApplicationsImpl::CanLoad(const CKrString& path) const
{
    return m_gate && m_gate(path);
}

CKrAppInfo* CKrApplicationsImpl::GetAppInfo(int index) const
{
    return index >= 0 && index < int(m_apps.size()) ? m_apps[size_t(index)].get() : nullptr;
}

bool CKrApplicationsImpl::LoadApp(CKrAppInfo& entry)
{
    // Only the manager's own entries are loaded.
    auto own = std::find_if(m_apps.begin(), m_apps.end(), [&entry](const auto& a) { return a.get() == &entry; });
    if (own == m_apps.end())
        return false;
    CKrAppInfoImpl& app = **own;
    if (app.m_module)
        return true;
    if (!CanLoad(app.GetModulePath())) {
        CKrSecurity* security = GetKrSecurity();
        const QString why = security ? QString(security->RefusalReason(app.GetModulePath())) : QString();
        KrReportAddinRefusal(app.GetModulePath(),
                             why.isEmpty() ? QCoreApplication::translate("CKrApplicationsImpl",
                                                                         "the security settings do not let it load")
                                           : why);
        return false;
    }
    app.m_module = LoadModuleLibrary(app.GetModulePath());
    return app.m_module != nullptr;
}

void CKrApplicationsImpl::LoadStartupApps()
{
    for (const auto& app : m_apps) {
        const int controls = app->GetLoadControls();
        if ((controls & CKrAppInfo::kOnStartup) && !(controls & CKrAppInfo::kNoLoad))
            LoadApp(*app);
    }
}

void CKrApplicationsImpl::UnloadAll()
{
    for (auto it = m_apps.rbegin(); it != m_apps.rend(); ++it) {
        if ((*it)->m_module) {
            KrWin::FreeLibrary((*it)->m_module);
            (*it)->m_module = nullptr;
        }
    }
}

int CKrApplicationsImpl::GetLoadedCount() const
{
    int count = 0;
    for (const auto& app : m_apps)
        count += app->IsLoaded() ? 1 : 0;
    return count;
}

void CKrApplicationsImpl::LoadDocumentStartupApplications(CKrDocument* document)
{
    if (!document || !document->GetDatabase())
        return;
    CKrApplication* application = GetKrApplication();
    const bool headless = application && application->GetStartupSwitches().IsHeadless();
    if (!headless)
        LoadDocumentStartupAddins(document);
    if (!application)
        return;
    // Headless too: the start-up script runs in the first document only.
    CKrString& script = application->GetStartupSwitches().GetScriptFile();
    if (script.isEmpty())
        return;
    const QString path = script;
    script.clear();
    // The path ends the command's one word: a line break or another control
    // character in it would start further commands of its own.
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
            KR_LOG("vc-system-logfile", "vc_system_logfile.log", "Addins", 0x21, 1,
                   QStringLiteral("Start-up script not run: its name holds a control character"));
            return;
        }
    }
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    if (!StartupScriptTrusted(path))
        return;
    CKrExpressionParserData data;
    data.setFlag(0, 0);
    data.setFlag(1, 1);
    // A blank would end the name's word: such a name is quoted (the
    // closing quote ends the answer).
    const QString word = path.contains(QLatin1Char(' ')) && !path.contains(QLatin1Char('"'))
                             ? QLatin1Char('"') + path + QLatin1Char('"')
                             : path;
    OdResBufPtr chain = OdResBuf::newRb(kDxfText, OdString(QStringLiteral("_LOADSCRIPT ") + word + QLatin1Char('\n')));
    chain->setNext(OdResBuf::newRb(kRtNone));
    services->SendStringToExecute(document, &data, chain);
}

void CKrApplicationsImpl::LoadDocumentStartupAddins(CKrDocument* document)
{
    CKrLISPKernel* kernel = document->GetLISPKernel();
    const bool engine = kernel && kernel->GetLISPEngine();
    if (engine) {
        // The engine's start-up runs under an empty token of its own.
        CKrCommandContext* context = document->GetCommandContext();
        if (context)
            context->PushToken(CKrCommandToken(CKrString()));
        struct Pop
        {
            CKrCommandContext* context;
            ~Pop()
            {
                if (context)
                    context->PopToken();
            }
        } pop{context};
        kernel->RunDocumentStartup();
    }
    LoadMenuLispFiles(document);
    LoadApplicationsByMask(document, CKrAppInfoImpl::kLisp, 2);
    ReadKrxStartupList();
    // The plug-in modules of the start-up list ("acad.rx", reason 8) load
    // with those marked for start-up.
    LoadApplicationsByMask(document, CKrAppInfoImpl::kKrx, 2 | 8);
    ReadTxStartupList();
    LoadApplicationsByMask(document, CKrAppInfoImpl::kTx, 8);
    LoadApplicationsByMask(document, CKrAppInfoImpl::kDll, 2);
    // The add-ins named on the command line ("ld"), into the first
    // document only.
    CKrApplication* application = GetKrApplication();
    if (application && document->GetDocumentId() == 0)
        for (const QString& entry : application->GetStartupSwitches().GetLoadModules())
            for (const QString& piece : entry.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                LoadApplication(document, CKrString(piece));
    // The drawing names a LISP file to load: it stays one string of the
    // load (whatever it holds), and the engine's load check decides.
    auto* drawing = dynamic_cast<CKrDatabase*>(document->GetDatabase().get());
    const QString file = drawing ? QString(drawing->getLSPALOAD()) : QString();
    CKrSystemServices* services = GetKrSystemServices();
    CKrAPI2* api = services ? services->GetKrAPI(document) : nullptr;
    if (!file.isEmpty() && api) {
        const std::wstring text = QStringLiteral("(load %1)").arg(KrLispStringLiteral(file)).toStdWString();
        hvt_resbufW* result = nullptr;
        api->EvaluateLispTextW(text.c_str(), &result);
        api->ReleaseResBufChainW(result);
    }
    if (engine)
        kernel->CompleteDocumentStartup();
}

bool CKrApplicationsImpl::StartupScriptTrusted(const QString& path)
{
    CKrSecurity* security = GetKrSecurity();
    const QString file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (!security || !QFileInfo(path).isFile() || security->CanLoad(CKrString(file)))
        return true; // a missing file is reported by the script command
    // The refusal stands, and is said where a batch run and a person see it:
    // on standard error and in the system log always, and in an alert.
    QString why = security->RefusalReason(CKrString(file));
    if (why.isEmpty())
        why = QCoreApplication::translate("CKrApplicationsImpl", "the security settings do not let it run");
    const QString text =
        QCoreApplication::translate("CKrApplicationsImpl", "Cannot run the start-up script %1: %2.").arg(file, why);
    std::fprintf(stderr, "velmc: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "Addins", 0x21, 1, text);
    if (CKrSystemServices* services = GetKrSystemServices())
        services->WriteMessage(CKrString(text), nullptr);
    // The alert waits until the drawing that is being made is done.
    QTimer::singleShot(0, qApp, [text] {
        if (CKrSystemServices* services = GetKrSystemServices())
            services->ShowAlert(CKrString(text), CKrString(), kStartupScriptAlertFlags);
    });
    return false;
}

std::unique_ptr<CKrApplications> CreateKrApplications()
{
    return std::make_unique<CKrApplicationsImpl>();
}
