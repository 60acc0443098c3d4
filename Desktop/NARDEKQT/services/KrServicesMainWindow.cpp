// The main window's arrival and departure.
#include "KrApplication.h"
#include "KrKitExtensions.h"
#include "KrMainFrame.h"
#include "KrResources.h"
#include "KrUI.h"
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
            m_ui->CreateMenu(window->menuWidget());
            m_ui->CreateToolBars(window);
        }
        m_ui->GetMainWindowLayout(0).LoadFromWorkspace(7);
        m_ui->GetMainWindowLayout(1).LoadFromWorkspace(7);
        if (window)
            m_ui->GetMainWindowLayout(1).Restore(window, CKrMainWindowLayout::kGeometry);
        m_ui->SetNoDocumentState(true, false);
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
