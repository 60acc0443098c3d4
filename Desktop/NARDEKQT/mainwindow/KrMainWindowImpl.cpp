#include "KrMainWindowImpl.h"
#include "KrOpenFilesEvent.h"
#include "KrMainWindowModule.h"
#include "KrApplication.h"
#include "KrCommandWindow.h"
#include "KrDocumentManager.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "OdError.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrSwitchesParser.h"
#include "KrStatusBar.h"
#include "KrSystemServices.h"
#include "OdSysVarDict.h"
#include <cstdlib>
#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QMdiArea>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolButton>

namespace {
// The drawing-aid toggles of the status bar: object name, caption, and the
// system variable with the bit that the toggle switches (0: the value is
// 0 or 1; -1: the sign of the value).
struct StatusToggle
{
    const char* name;
    const char* caption;
    const char* variable;
    int bit;
    bool bitMeansOff;
};
const StatusToggle kStatusToggles[] = {
    {"ESNAP", "OSNAP", "OSMODE", 0x4000, true},   {"ORTHO", "ORTHO", "ORTHOMODE", 0, false},
    {"POLAR", "POLAR", "DYNASNAP", 0x8, false},   {"ETRACK", "OTRACK", "DYNASNAP", 0x10, false},
    {"QINPUT", "DYN", "DYNMODE", -1, false},
};

// The variable's value after switching the aid on or off.
int switchedValue(const StatusToggle& t, int current, bool on)
{
    if (t.bit == 0)
        return on ? 1 : 0;
    if (t.bit < 0) {
        const int magnitude = current == 0 ? 3 : std::abs(current);
        return on ? magnitude : -magnitude;
    }
    return on != t.bitMeansOff ? current | t.bit : current & ~t.bit;
}
} // namespace

bool CKrMainWindowImpl::TopLevelModePreference()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return false;
    try {
        CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
        CKrPreferencesSystem* system = profile ? profile->GetPreferences().GetSystem() : nullptr;
        return system && system->GetTopLevelMode();
    } catch (const OdError&) {
        return false;
    }
}

void CKrMainWindowImpl::ApplyCommandWindowDisplaySettings()
{
    if (m_commandWindow)
        m_commandWindow->ApplyDisplaySettings();
}

CKrMainWindowImpl::CKrMainWindowImpl(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
    setObjectName(QStringLiteral("MainWindow"));
    if (CKrResources* resources = GetKrResources())
        setWindowTitle(resources->appProgramNamePretty());
    // The drawing windows' manager makes its workspace area the central
    // widget in MDI mode; without one (or in top-level mode) a bare area
    // stands there.
    m_windowManager = CreateKrDocumentWindowManager(this, TopLevelModePreference());
    m_mdiArea = m_windowManager ? m_windowManager->GetWorkspaceArea() : nullptr;
    if (auto* managerObject = dynamic_cast<QObject*>(m_windowManager))
        connect(managerObject, SIGNAL(subWindowActivated(QWidget*)), this, SLOT(OnActiveDocumentChanged(QWidget*)));
    if (!m_mdiArea) {
        m_mdiArea = new QMdiArea(this);
        m_mdiArea->setViewMode(QMdiArea::TabbedView);
        setCentralWidget(m_mdiArea);
    }
    m_commandDock = new QDockWidget(QCoreApplication::translate("CKrMainWindowImpl", "Command Line"), this);
    m_commandDock->setObjectName(QStringLiteral("CommandWindow"));
    m_commandWindow = new CKrCommandWindow(m_commandDock);
    m_commandDock->setWidget(m_commandWindow);
    addDockWidget(Qt::BottomDockWidgetArea, m_commandDock);
    for (const StatusToggle& toggle : kStatusToggles) {
        auto* button = new QToolButton(statusBar());
        button->setObjectName(QString::fromLatin1(toggle.name));
        button->setText(QString::fromLatin1(toggle.caption));
        button->setCheckable(true);
        button->setAutoRaise(true);
        statusBar()->addPermanentWidget(button);
        connect(button, &QToolButton::clicked, this,
                [this, &toggle](bool checked) { SwitchDrawingAid(QString::fromLatin1(toggle.name), checked); });
    }
    resize(1024, 720);
    if (CKrApplication* app = GetKrApplication())
        app->SetMainFrame(this);
}

CKrMainWindowImpl::~CKrMainWindowImpl()
{
    m_tearingDown = true;
    if (m_windowManager)
        m_windowManager->SaveWindowSettings();
    m_windowManager = nullptr;
    if (CKrApplication* app = GetKrApplication())
        if (app->GetMainFrame() == this)
            app->SetMainFrame(nullptr);
}

void CKrMainWindowImpl::OnActiveDocumentChanged(QWidget* window)
{
    CKrApplication* app = GetKrApplication();
    if (!app || !window || m_tearingDown)
        return;
    CKrDocumentManager& documents = app->GetSystemServices().GetDocumentManager();
    CKrDocument* active = documents.GetActiveDocument();
    if (!active || active->GetDocumentWidget() != window)
        documents.ActivateDocumentByWindow(window);
}

void CKrMainWindowImpl::SetUIReady()
{
    if (!m_uiReady && m_windowManager)
        m_windowManager->LoadWindowSettings();
    m_uiReady = true;
}

void CKrMainWindowImpl::SetStatusBarToggle(const QString& name, bool checked)
{
    if (m_tearingDown)
        return;
    auto* button = statusBar()->findChild<QToolButton*>(name, Qt::FindDirectChildrenOnly);
    if (!button)
        return;
    const QSignalBlocker block(button);
    button->setChecked(checked);
}

void CKrMainWindowImpl::SwitchDrawingAid(const QString& name, bool on)
{
    const StatusToggle* toggle = nullptr;
    for (const StatusToggle& t : kStatusToggles)
        if (name == QLatin1String(t.name))
            toggle = &t;
    CKrApplication* app = GetKrApplication();
    const OdString variable = toggle ? OdString(QString::fromLatin1(toggle->variable)) : OdString();
    const OdSysVarInfoPtr info = toggle ? odSysVarDictionary()->getInfo(variable) : OdSysVarInfoPtr();
    if (!app || !info) {
        SetStatusBarToggle(name, !on); // nothing to switch
        return;
    }
    CKrSystemServices& services = app->GetSystemServices();
    CKrDocument* document = services.GetDocumentManager().GetActiveDocument();
    try {
        const int current = info->getValue(document ? document->GetDatabase().get() : nullptr)->getInt32();
        // The variable is set as a transparent command, as if typed.
        CKrExpressionParserData data;
        data.SetCommandLineText(true);
        const QString text =
            QStringLiteral("'_.%1\n%2\n").arg(variable).arg(switchedValue(*toggle, current, on));
        services.SendStringToExecute(document, &data, OdResBuf::newRb(kDxfText, OdString(text)));
    } catch (const OdError&) {
        SetStatusBarToggle(name, !on);
    }
}

bool CKrMainWindowImpl::IsStatusBarToggleChecked(const QString& name) const
{
    auto* button = statusBar()->findChild<QToolButton*>(name, Qt::FindDirectChildrenOnly);
    return button && button->isChecked();
}

CKrStatusBar* CKrMainWindowImpl::GetStatusBar()
{
    return CKrStatusBarImpl::ForMainWindow(this);
}

void CKrMainWindowImpl::handleMessage(const QString& message, bool& result)
{
    result = false;
    // "arg0" "arg1" ... : drop the outer quotes and split at quote-blank-quote.
    // The blank after the closing quote would otherwise stay on the last
    // argument and hide a switch given last.
    QString text = message;
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    const int first = text.indexOf(QLatin1Char('"'));
    if (first >= 0)
        text.remove(first, 1);
    const int last = text.lastIndexOf(QLatin1Char('"'));
    if (last >= 0)
        text.remove(last, 1);
    const QStringList args = text.split(QStringLiteral("\" \""));
    CKrApplication* app = GetKrApplication();
    const QStringList drawings = KrParseStartupSwitches(args)->GetDrawingFiles();
    if (!drawings.isEmpty() && !drawings.first().isEmpty()) {
        if (app && !m_busy) {
            OdResBufPtr cancel = OdResBuf::newRb(kRtCancel);
            cancel->setNext(OdResBuf::newRb(kRtNone));
            app->GetSystemServices().SendCommandArgs(nullptr, cancel);
        }
        m_drawingsToOpen << drawings;
        QCoreApplication::postEvent(this, new QEvent(QEvent::Type(kOpenHandedOverEvent)));
        result = true;
        emit needToShow();
        return;
    }
    if (message == QLatin1String("ResetAppUi")) {
        // TODO(uimanager): reset the saved layout of the user interface; it
        // keeps none yet.
        result = true;
    }
}

bool CKrMainWindowImpl::event(QEvent* event)
{
    if (int(event->type()) == kOpenHandedOverEvent) {
        OpenHandedOverDrawings();
        return true;
    }
    if (int(event->type()) == CKrOpenFilesEvent::kType) {
        // Drawings whose opening was deferred to the event loop (recent
        // files of the menus).
        if (CKrApplication* app = GetKrApplication())
            for (const QString& path : static_cast<CKrOpenFilesEvent*>(event)->GetPaths())
                app->GetSystemServices().GetDocumentManager().OpenDocument(CKrString(path));
        return true;
    }
    return QMainWindow::event(event);
}

void CKrMainWindowImpl::OpenHandedOverDrawings()
{
    CKrApplication* app = GetKrApplication();
    const QStringList drawings = m_drawingsToOpen;
    m_drawingsToOpen.clear();
    if (!app)
        return;
    CKrDocumentManager& documents = app->GetSystemServices().GetDocumentManager();
    for (const QString& name : drawings) {
        // A drawing that is open already is shown, not read a second time.
        if (CKrDocument* open = documents.FindDocumentByPath(CKrString(name)))
            documents.ActivateDocument(open);
        else
            documents.OpenDocument(CKrString(name));
    }
}

std::unique_ptr<CKrMainFrame> CreateKrMainWindow()
{
    return std::make_unique<CKrMainWindowImpl>(nullptr, Qt::WindowFlags());
}
