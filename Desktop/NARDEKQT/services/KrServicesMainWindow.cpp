// The main window's arrival and departure.
#include "KrApplication.h"
#include "KrKitExtensions.h"
#include "KrMainFrame.h"
#include "KrProfileManager.h"
#include "KrResources.h"
#include "KrSystemFiles.h"
#include "KrUI.h"
#include <QCoreApplication>
#include <QMainWindow>
#include "KrServicesParts.h"
#include "KrSystemServicesImpl.h"
#include "OdEditor.h"

QMainWindow* CKrSystemServicesImpl::MainWindow() const
{
    return m_application ? m_application->GetMainWindow() : nullptr;
}

QWidget* CKrSystemServicesImpl::GetMainWidget()
{
    return MainWindow();
}

CKrMainFrame* CKrSystemServicesImpl::GetMainFrame() const
{
    return m_application ? m_application->GetMainFrame() : nullptr;
}

void CKrSystemServicesImpl::ShowMainFrame(bool show)
{
    QMainWindow* window = MainWindow();
    if (!window)
        return;
    if (show) {
        window->show();
        window->raise();
        window->activateWindow();
    } else {
        window->hide();
    }
}

void CKrSystemServicesImpl::OnMainWindowReady()
{
    QMainWindow* window = MainWindow();
    if (m_ui) {
        m_ui->LoadInterface();
        if (window) {
            // The menus go to the main window's own menu bar: with the
            // ribbon the window's menu widget is the ribbon bar, which must
            // not carry a second row of them.
            CKrMainFrame* frame = GetMainFrame();
            QWidget* menuBar = frame ? frame->GetMenuBar() : nullptr;
            m_ui->CreateMenu(menuBar ? menuBar : window->menuWidget());
            m_ui->CreateToolBars(window);
        }
        m_ui->GetMainWindowLayout(0).LoadFromWorkspace(7);
        m_ui->GetMainWindowLayout(1).LoadFromWorkspace(7);
        // What the profile kept of the toolbars, the docks and the window
        // takes the place of the workspace's defaults.
        if (CKrSettings* settings = m_profiles ? m_profiles->GetCurrentProfileSettings() : nullptr) {
            CKrProfile* profile = m_profiles->GetCurrentProfile();
            const CKrSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr;
            m_ui->LoadToolBarSettings(settings);
            m_ui->LoadToolBarLayout(settings, files ? files->GetMenuFile() : CKrString());
        }
        if (window)
            m_ui->GetMainWindowLayout(1).Restore(window, CKrMainWindowLayout::kGeometry);
        m_ui->SetNoDocumentState(true, false);
        // The window as the user leaves it is recorded while it still shows:
        // the profile is saved after the window is gone, and an end that
        // does not close the drawings first (a close signal) records
        // nothing otherwise.
        if (window && QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, window, [this] {
                if (m_ui)
                    m_ui->SaveState(m_profiles ? m_profiles->GetCurrentProfileSettings() : nullptr);
            });
    }
    if (window)
        window->restoreState(window->saveState(0), 0);

    // Listeners of these variables pick up their values.
    OdSmartPtr<OdEditorImpl> editor(odedEditor());
    if (editor) {
        for (const char* name : {"DYNASNAP", "OSMODE", "DYNMODE"}) {
            const OdString variable(name);
            CKrDbCoreExtension::StaticExecuteInMainThread([&] { editor->fire_sysVarWillChange(nullptr, variable); });
            CKrDbCoreExtension::StaticExecuteInMainThread([&] { editor->fire_sysVarChanged(nullptr, variable); });
        }
        CKrDbCoreExtension::StaticExecuteInMainThread([&] { editor->fire_sysVarChanged(nullptr, OdString("LOCKUI")); });
    }

    // The performance-report consent of the product 2 edition.
    if (const CKrResources* resources = GetKrResources())
        if (resources->isProduct(2) && m_askPerformanceConsent)
            m_askPerformanceConsent();
    WriteAdditionalData();
}

void CKrSystemServicesImpl::OnMainWindowClosing()
{
    m_documents->CloseAllDocuments();
    if (m_ui) {
        m_ui->SaveXMLFile();
        m_ui->ClearInterface();
    }
}
