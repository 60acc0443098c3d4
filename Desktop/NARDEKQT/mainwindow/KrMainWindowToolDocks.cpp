// The main window's options toolbar and tool matrix docks.
#include "KrDockTabStyle.h"
#include "KrDockWidgetImpl.h"
#include "KrMainWindowImpl.h"
#include "KrMatrixToolbarImpl.h"
#include "KrOptionToolBar.h"
#include "KrToolBarsImpl.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrSystemServices.h"
#include "KrUtils.h"
#include "OdError.h"
#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QPointer>
#include <QTimer>

namespace {
// The display preferences of the current profile, null without them.
CKrPreferencesDisplay* toolDocksDisplayPreferences()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return nullptr;
    try {
        CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
        return profile ? profile->GetPreferences().GetDisplay() : nullptr;
    } catch (const OdError&) {
        return nullptr;
    }
}

// Connects the dock's signal to the matrix's slot when the dock's class
// has that signal (the palettes of each generation bring their own).
void toolDocksConnect(QObject* dock, const char* signal, QObject* matrix, const char* slot)
{
    const QByteArray normalized = QMetaObject::normalizedSignature(signal + 1);
    if (dock->metaObject()->indexOfSignal(normalized.constData()) >= 0)
        QObject::connect(dock, signal, matrix, slot);
}

} // namespace

void CKrMainWindowImpl::CreateOptionsAndMatrixDocks()
{
    CKrPreferencesDisplay* display = toolDocksDisplayPreferences();
    const int optionsMode = display ? display->GetOptionsToolbarMode() : 0;
    setProperty("Dockwidgets_Always_Show_TabBar", true);
    setProperty("ICONS_ONLY", display ? display->GetPaletteIcons() : true);
    // The dock tabs show the palettes' pictures, alone while ICONS_ONLY says so.
    KrInstallDockTabStyle(this);

    m_optionToolBar = new CKrOptionToolBar(nullptr);
    if (optionsMode == 1) {
        // A window of its own that shows while the prompt has options.
        auto* window = new QDockWidget(QCoreApplication::translate("CKrMainWindowImpl", "Options"), this);
        window->setObjectName(QStringLiteral("OptionsWidget"));
        window->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        window->setWidget(m_optionToolBar);
        window->hide();
        addDockWidget(Qt::LeftDockWidgetArea, window);
        window->setFloating(true);
        window->setAllowedAreas(Qt::NoDockWidgetArea);
        m_optionsWindow = window;
    } else {
        m_optionsDock = CreateDockWidget(
            m_optionToolBar, Qt::TopDockWidgetArea, Qt::TopDockWidgetArea,
            CKrString(QCoreApplication::translate("CKrMainWindowImpl", "Options Toolbar")), CKrString("OptionToolBar"),
            -1, -1, -1, -1, -1, -1, false, false, false, CKrString(), CKrString());
        if (CKrDockWidgetImpl* dock = GetDockWidgetOf(m_optionsDock))
            m_optionToolBar->AttachToDock(dock);
    }

    if (!m_matrix)
        return;
    if (m_toolBars)
        m_toolBars->SetMatrix(m_matrix);
    m_matrixDock = CreateDockWidget(
        m_matrix, Qt::RightDockWidgetArea, Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea,
        CKrString(QCoreApplication::translate("CKrMainWindowImpl", "Tool Matrix")), CKrString("MatrixToolbarWindow"),
        -1, -1, -1, -1, -1, -1, false, false, false, CKrUtils::getIconPath(CKrString("tool_matrix"), CKrString("matrixtoolbar/"), CKrString(":/images"), 0),
        CKrString(QCoreApplication::translate("CKrMainWindowImpl", "Shows or hides the matrix toolbar")));
    if (!m_matrixDock)
        return;
    // The matrix was hidden while it had no dock; it shows with the dock.
    m_matrix->show();
    m_matrix->UpdateGeometry();
    QObject* dock = m_matrixDock;
    toolDocksConnect(dock, SIGNAL(tabified(bool)), m_matrix, SLOT(onDockWidgetTabified(bool)));
    toolDocksConnect(dock, SIGNAL(autohideStateChanged(bool)), m_matrix, SLOT(onAutohideStateChanged(bool)));
    toolDocksConnect(dock, SIGNAL(topLevelChanged(bool)), m_matrix, SLOT(onDockWidgetTopLevel(bool)));
    toolDocksConnect(dock, SIGNAL(visibilityChanged(bool)), m_matrix, SLOT(visibilityChanged(bool)));
    toolDocksConnect(dock, SIGNAL(positionChanged(QPoint, QPoint)), m_matrix, SLOT(positionChanged(QPoint, QPoint)));
    if (!qobject_cast<CKrDockWidgetMac*>(dock))
        toolDocksConnect(dock, SIGNAL(dockLocationChanged(Qt::DockWidgetArea)), m_matrix,
                         SLOT(onDockLocationChanged(Qt::DockWidgetArea)));
}

CKrOptionToolBar* CKrMainWindowImpl::GetOptionToolBar() const { return m_optionToolBar.data(); }

void CKrMainWindowImpl::UpdateOptionsToolbar()
{
    if (!m_optionToolBar || m_tearingDown)
        return;
    m_optionToolBar->UpdateOptions();
    // The idle prompt is written before the command that ends (a cancel,
    // its last answer) is gone: once it is, the toolbar reads the prompt
    // again.
    QPointer<CKrOptionToolBar> toolBar = m_optionToolBar.data();
    QTimer::singleShot(0, toolBar, [this, toolBar] {
        if (toolBar && !m_tearingDown)
            toolBar->UpdateOptions();
    });
}

void CKrMainWindowImpl::ShowToolMatrix(bool show)
{
    if (!m_matrix || !m_matrixDock)
        return;
    if (show) {
        m_matrixDock->show();
        m_matrixDock->raise();
    } else {
        m_matrixDock->hide();
    }
}
