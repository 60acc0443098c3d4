#include "KrSystemServicesImpl.h"
#include "KrApplication.h"
#include "KrCustomEvent.h"
#include "KrLogger.h"
#include "KrMainWindowImpl.h"
#include "KrMessageBox.h"
#include "KrTestUtils.h"
#include "KrThreadUtils.h"
#include "KrUtils.h"
#include "OdaKit.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

// One record of the system log, with the caller's file and line.
#define KR_SYSTEM_RECORD(function, message) \
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", function, 0x21, 1, message)

namespace {

bool onGuiThread()
{
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Modules without which the program cannot work.
const char* const kEssentialApps[] = {"KRCommands"};
} // namespace

CKrSystemServicesImpl::CKrSystemServicesImpl(CKrApplication* application) : m_application(application) {}

CKrSystemServicesImpl* KrServices()
{
    return static_cast<CKrSystemServicesImpl*>(GetKrSystemServices());
}

CKrSystemServicesImpl::~CKrSystemServicesImpl()
{
    for (const CKrString& path : m_downloadedFiles)
        QFile::remove(path);
}

bool CKrSystemServicesImpl::CanCreateFile(const CKrString& path)
{
    if (QFileInfo::exists(path))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        file.close();
        return false;
    }
    file.remove();
    file.close();
    return true;
}

int CKrSystemServicesImpl::ShowAlert(const CKrString& text, const CKrString& titleIn, unsigned flags)
{
    if (!onGuiThread())
        return 1;
    const QString title = titleIn.isEmpty() ? QCoreApplication::translate("CKrSystemServicesImpl", "Alert")
                                            : QString(titleIn);
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    switch (flags & 0x0F) {
    case 0: buttons = QMessageBox::Ok; defaultButton = QMessageBox::Ok; break;
    case 1: buttons = QMessageBox::Ok | QMessageBox::Cancel; defaultButton = QMessageBox::Ok; break;
    case 2: buttons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; defaultButton = QMessageBox::Retry; break;
    case 3: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; defaultButton = QMessageBox::Yes; break;
    case 4: buttons = QMessageBox::Yes | QMessageBox::No; defaultButton = QMessageBox::Yes; break;
    case 9: buttons = QMessageBox::Save | QMessageBox::Cancel | QMessageBox::Discard; defaultButton = QMessageBox::Save; break;
    default: break;
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (flags & 0xF0) {
    case 0x10: icon = QMessageBox::Critical; break;
    case 0x20: icon = QMessageBox::Question; break;
    case 0x30: icon = QMessageBox::Warning; break;
    case 0x40: icon = QMessageBox::Information; break;
    default: break;
    }
    if (CKrTestUtils::IsATFMode() && !CKrTestUtils::IsGUIEnabled()) {
        WriteMessage(CKrString(QStringLiteral("%1:\n%2").arg(title, text)), nullptr);
        return 1;
    }
    switch (CKrMessageBox::show(GetMainWidget(), icon, title, text, buttons, defaultButton)) {
    case QMessageBox::Cancel: return 2;
    case QMessageBox::Retry: return 4;
    case QMessageBox::Yes:
    case QMessageBox::Save: return 6;
    case QMessageBox::No:
    case QMessageBox::Discard: return 7;
    default: return 1;
    }
}

QWidget* CKrSystemServicesImpl::GetMainWidget()
{
    return m_application ? m_application->GetMainWindow() : nullptr;
}

void CKrSystemServicesImpl::Quit(int exitCode)
{
    if (OdEditor* editor = odedEditor().get()) {
        bool proceed = true;
        KrThreadUtils::Task::StaticExecuteInMainThread([&] { proceed = editor->beginQuit(); });
        if (!proceed)
            return;
        KrThreadUtils::Task::StaticExecuteInMainThread([&] { editor->fire_quitWillStart(); });
    }
    QCoreApplication::exit(exitCode);
    m_quitExitCode = exitCode;
    m_quitting = true;
}

void CKrSystemServicesImpl::ReleaseATFBomb()
{
    if (m_application)
        m_application->ReleaseATFBomb();
}

void CKrSystemServicesImpl::StartDrawingSdk(CKrExtendedApiModule* extendedApi, CKrMFCUIImpl* mfcui,
                                            CKrLISPModule* lisp)
{
    m_extendedApi = extendedApi;
    m_mfcui = mfcui;
    m_lisp = lisp;
    if (m_sdkStartCount++ > 0)
        return;
    SetKrSystemServices(this);
    odInitialize(&m_odaServices);
    OnDWGDirectInitialized();
}

void CKrSystemServicesImpl::StopDrawingSdk()
{
    if (m_sdkStartCount == 0 || --m_sdkStartCount > 0)
        return;
    OnDWGDirectUninitialized();
    odUninitialize();
}

void CKrSystemServicesImpl::OnDWGDirectInitialized()
{
    bool failed = false;
    for (const char* name : kEssentialApps) {
        if (!odrxDynamicLinker()->loadApp(OdString(name), true)) {
            KR_SYSTEM_RECORD("OnDWGDirectInitialized", QStringLiteral("Failed to load module %1").arg(name));
            failed = true;
        }
    }
    if (failed) {
        ShowAlert(CKrString(QCoreApplication::translate("CKrSystemServicesImpl",
                                                        "Failed to load modules. The application will close.") +
                            QLatin1Char('\n') +
                            QCoreApplication::translate("CKrSystemServicesImpl", "Please reinstall the application.")),
                  CKrString(), 0x10);
        Quit(0);
    }
}

void CKrSystemServicesImpl::OnDWGDirectUninitialized()
{
    m_documents.CloseAllDocuments();
    for (const char* name : kEssentialApps)
        odrxDynamicLinker()->unloadModule(OdString(name));
    SetKrSystemServices(nullptr);
}

void CKrSystemServicesImpl::OnMainWindowReady() {}

void CKrSystemServicesImpl::OnMainWindowClosing() {}

void CKrSystemServicesImpl::LoadStartupModules()
{
    m_applications.LoadStartupApps();
}

void CKrSystemServicesImpl::UnloadAllModules()
{
    m_applications.UnloadAll();
}

bool CKrSystemServicesImpl::IsModuleLoaded(const CKrString& name) const
{
    return odrxDynamicLinker()->getModule(OdString(name)) != nullptr;
}

bool CKrSystemServicesImpl::IsAutoNew() const
{
    return false;
}

