#pragma once
// Fixtures of the services' tests: an application object without the Qt
// application around it, resources with chosen features, and a run of the
// drawing kit's start and stop in private folders with declared modules, a
// message-box hook and a session.
#include "KrApplicationImpl.h"
#include "KrShellTestSupport.h"
#include "KrSystemServicesImpl.h"
#include "KrKernelFeatures.h"
#include "KrMessageBox.h"
#include "KrResources.h"
#include "KrSession.h"
#include "KrWinRegistry.h"
#include "OdaKit.h"
#include <QTemporaryDir>
#include "KrTestSupport.h"
#include <memory>
#include <vector>

// Cases that start and stop the drawing kit, or quit, themselves: inside
// the running application (velmc /ut) the kit and the event loop are the
// program's own, so they run only in the folder's runner, where a kit left
// running by another case is a fault and fails the case.
const KrRunnerOnly kOwnKit{"it starts and stops the drawing kit or quits, which the running program does itself"};

// Takes back the application-wide quit that the services' Quit asks Qt for
// (it makes every later event loop of the thread return at once), so that
// the rest of the test run still has working event loops.
void ResetQuitRequest();

using ServicesTestApp = KrShellTest::BareApplication;

// An application object with the given switches (the program name first).
class ServicesTestAppHolder
{
public:
    explicit ServicesTestAppHolder(const QStringList& switches = {})
    {
        m_args << QByteArray("velmc");
        for (const QString& s : switches)
            m_args << s.toUtf8();
        // The switch parser prefers the process's own arguments when their
        // count matches; blank arguments (which name nothing) keep ours.
        while (m_args.size() < kArgumentCount)
            m_args << QByteArray(" ");
        for (QByteArray& a : m_args)
            m_argv.push_back(a.data());
        m_argv.push_back(nullptr);
        m_argc = int(m_args.size());
        m_app = std::make_unique<ServicesTestApp>(m_argc, m_argv.data());
    }
    ServicesTestApp& app() { return *m_app; }
    CKrSystemServicesImpl& services() { return static_cast<CKrSystemServicesImpl&>(m_app->GetSystemServices()); }

private:
    static constexpr int kArgumentCount = 64;
    QList<QByteArray> m_args;
    std::vector<char*> m_argv;
    int m_argc = 0;
    std::unique_ptr<ServicesTestApp> m_app;
};

struct ServicesTestResources : CKrResourcesImpl, CKrResourcesFeatures
{
    ServicesTestResources() : CKrResourcesImpl(CKrString(), false) {}
    bool featureMechanical() const override { return mechanical; }
    bool featureCloudStorage() const override { return cloud; }
    bool apiWvAPI() const override { return wvApi; }
    int productId() const override { return product; }
    bool isProduct(int p) const override { return p == product; }
    CKrString moduleFilename() const override { return moduleFile; }
    bool apiVsta() const override { return false; }
    bool featureElectrical() const override { return false; }
    bool featureAcis() const override { return false; }

    bool mechanical = false;
    bool cloud = false;
    bool wvApi = false;
    int product = 1;
    CKrString moduleFile;
};

class ServicesTestSession : public CKrSession
{
public:
    explicit ServicesTestSession(const QString& folder) : m_folder(folder) {}
    CKrString GetSessionFolder() const override { return CKrString(m_folder); }
    void CmdHistory(const CKrString&) override {}

private:
    QString m_folder;
};

// One run of the kit's start and stop. It does nothing inside a running
// application, whose kit it would disturb (skipped() tells).
class ServicesKitRun
{
public:
    explicit ServicesKitRun(const QStringList& switches = {});
    ~ServicesKitRun();
    ServicesKitRun(const ServicesKitRun&) = delete;
    ServicesKitRun& operator=(const ServicesKitRun&) = delete;

    bool skipped() const { return m_skipped; }
    CKrSystemServicesImpl& services() { return m_holder->services(); }
    ServicesTestResources& resources() { return m_resources; }
    QString folder() const { return m_dir.path(); }
    // Declares a module present or missing for the run.
    void declare(const char* name, OdRxModuleAvailability availability);
    // "InstallPath" of the .NET 4 key in the run's machine registry.
    void installDotNet();

    // Empty the linker's journal, then start or stop the kit.
    void start();
    void stop();
    // "app NAME", "module NAME" or "unload NAME" for each request since then.
    QStringList requests() const;
    // Texts of the critical message boxes shown.
    const QStringList& criticalBoxes() const { return m_boxes; }

private:
    bool m_skipped;
    QTemporaryDir m_dir;
    std::unique_ptr<ServicesTestAppHolder> m_holder;
    ServicesTestResources m_resources;
    CKrResources* m_oldResources = nullptr;
    CKrMessageBox::Hook m_oldHook;
    QStringList m_boxes;
    std::unique_ptr<ServicesTestSession> m_session;
    CKrSession* m_oldSession = nullptr;
    QString m_oldMachineRegistry, m_oldUserRegistry;
    QList<OdString> m_declared;
    bool m_started = false;
};
