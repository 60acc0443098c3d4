/*
 * Runs the drawing kit's start and stop inside borrowed global state. The constructor saves and
 * replaces the resources, message-box hook, session and registry files, and the destructor puts
 * them back after stopping a kit still running and clearing a pending quit. When a kit or system
 * services already exist the run is skipped: nothing global is touched and no application object
 * is made, so callers must ask skipped() before using services().
 */
#include "KrServicesTestKit.h"
#include "KrServices.h"
#include <doctest/doctest.h>
#include <QCoreApplication>
#include <QTimer>

void ResetQuitRequest()
{
    // QCoreApplication::exec clears the request when its loop ends.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    // The zero timer fires once this loop runs, so exec returns right away instead of blocking.
    QCoreApplication::exec();
}

ServicesKitRun::ServicesKitRun(const QStringList& switches) : m_skipped(odIsInitialized() || GetKrSystemServices())
{
    if (m_skipped) {
        MESSAGE("the drawing kit runs already: its start and stop are not tested here");
        return;
    }
    m_holder = std::make_unique<ServicesTestAppHolder>(switches);
    m_oldResources = GetKrResources();
    SetKrResources(&m_resources);
    m_oldHook = CKrMessageBox::GetHook();
    CKrMessageBox::SetHook([this](QMessageBox::Icon icon, const QString&, const QString& text, QMessageBox::StandardButtons) {
        // Other icons are answered but not kept; every box gets Ok, so nothing waits for a user.
        if (icon == QMessageBox::Critical)
            m_boxes << text;
        return QMessageBox::Ok;
    });
    m_session = std::make_unique<ServicesTestSession>(m_dir.path());
    m_oldSession = krSession();
    krSetSession(m_session.get());
    m_oldMachineRegistry = KrWin::RegistryFile(KrWin::RegistryRoot::LocalMachine);
    m_oldUserRegistry = KrWin::RegistryFile(KrWin::RegistryRoot::CurrentUser);
    KrWin::SetRegistryFiles(m_dir.filePath(QStringLiteral("machine.ini")), m_dir.filePath(QStringLiteral("user.ini")));
}

ServicesKitRun::~ServicesKitRun()
{
    if (m_skipped)
        return;
    if (m_started)
        stop();
    // Asked while the holder still exists, because the services go with it further down.
    if (m_holder->services().IsQuitting())
        ResetQuitRequest();
    for (const OdString& name : m_declared)
        odrxDynamicLinker()->setModuleAvailability(name, OdRxModuleAvailability::kDefault);
    KrWin::SetRegistryFiles(m_oldMachineRegistry, m_oldUserRegistry);
    krSetSession(m_oldSession);
    CKrMessageBox::SetHook(m_oldHook);
    // The application object goes before the old resources return, so its teardown still sees
    // m_resources.
    m_holder.reset();
    SetKrResources(m_oldResources);
}

void ServicesKitRun::declare(const char* name, OdRxModuleAvailability availability)
{
    odrxDynamicLinker()->setModuleAvailability(OdString(name), availability);
    m_declared << OdString(name);
}

void ServicesKitRun::installDotNet()
{
    KrWin::RegistryKey(KrWin::RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Net Framework Setup\\NDP\\v4\\Full"))
        .setValue(QStringLiteral("InstallPath"), QStringLiteral("C:\\Framework\\v4"));
}

void ServicesKitRun::start()
{
    odrxDynamicLinker()->clearRequestJournal();
    services().StartDrawingSdk();
    m_started = true;
}

void ServicesKitRun::stop()
{
    odrxDynamicLinker()->clearRequestJournal();
    services().StopDrawingSdk();
    m_started = false;
}

QStringList ServicesKitRun::requests() const
{
    QStringList list;
    for (const OdRxModuleRequest& r : odrxDynamicLinker()->requestJournal())
        list << r.loader() + QLatin1Char(' ') + r.name;
    return list;
}
