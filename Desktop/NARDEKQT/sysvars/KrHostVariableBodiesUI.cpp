// The bodies of the variables that act on or report the user interface:
// language, menu bar, single-document mode and drawing tabs, the
// workspace, the highlighting pair and the palette and window states.
#include "KrApplication.h"
#include "KrCustBlockUtils.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrHostVariableBodies.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUtils.h"
#include "KrVariableSources.h"
#include <QPointer>
#include <functional>

namespace {
// Whether the program runs as an automation server with the simplified
// user interface.
bool hvbEmbeddedSimplified()
{
    CKrApplication* application = GetKrApplication();
    return application && application->IsEmbedding() && KrIsSimplifiedUI();
}

int hvbDocumentCount()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return 0;
    try {
        return services->GetDocumentManager().GetDocumentCount();
    } catch (const OdError&) {
        return 0;
    }
}
} // namespace

// --- FILETABSTATE, LANGUAGE, MENUBAR, SDI -----------------------------------

KR_HVB_GET(FILETABSTATE)
{
    CKrHostAppServices* host = KrHostBodies::Host();
    if ((host && host->getSDI()) || hvbEmbeddedSimplified())
        return 0;
    return variable.m_value;
}

// While SDI is on the tabs cannot be shown: the text says so and the value
// is refused (a caller by name gets the invalid-value error).
KR_HVB_SET(FILETABSTATE)
{
    CKrHostAppServices* host = KrHostBodies::Host();
    if (host && host->getSDI() && value != 0) {
        KrHostBodies::Message(KrHostBodies::Tr("Value not supported when SDI = 1"));
        return false;
    }
    return KrHostBodies::Store(variable, value, name, valid);
}

// A language is known when the language manager has an entry for its id.
// The stored value set again is accepted as it is: the start-up re-applies
// the current language, which must not fail over a table that changed.
KR_HVB_SET(LANGUAGE)
{
    if (value == variable.m_value)
        return true;
    const CKrLanguageInfo* info = CKrUtils::GetLanguageManager().GetInfoByLangId(int(value));
    if (!info) {
        KrHostBodies::Message(QCoreApplication::translate("CKrCommand_LANGUAGE", "Specified language: %1 is not supported.")
                    .arg(QString::number(value)));
        return false;
    }
    return KrHostBodies::Store(variable, value, name, valid);
}

// The ribbon's menu-bar controls follow every set, changed or not.
KR_HVB_SET(MENUBAR)
{
    if (!KrHostBodies::Store(variable, value, name, valid))
        return false;
    CKrMainWindowState* window = GetKrMainWindowState();
    CKrUIWorkspaces* ui = GetKrUIWorkspaces();
    // The main window registers its state only while it exists.
    if (!window || !window->HasRibbonMenuBarControls() || !GetKrSystemServices() || !ui)
        return true;
    window->SetSystemMenuBarVisible(value != 0);
    window->SetMenuBarActionText(value != 0 ? QCoreApplication::translate("CKrMainWindowImpl", "Hide Menu Bar")
                                            : QCoreApplication::translate("CKrMainWindowImpl", "Show Menu Bar"));
    ui->OnMenuBarChanged();
    return true;
}

// Switching SDI on needs at most one open drawing; the text says so
// otherwise and the value is refused. FILETABSTATE goes to 0 before SDI is
// stored on, and back to 1 after it is stored off.
KR_HVB_SET(SDI)
{
    if (value == variable.m_value)
        return true;
    if (value && OdUInt16(hvbDocumentCount()) > 1) {
        KrHostBodies::Message(KrHostBodies::Tr("The SDI variable cannot be reset unless there is only one drawing open."));
        return false;
    }
    CKrHostAppServices* host = KrHostBodies::Host();
    if (value && host)
        host->setFILETABSTATE(0);
    const bool stored = KrHostBodies::Store(variable, value, name, valid);
    if (!value && host)
        host->setFILETABSTATE(1);
    return stored;
}

// --- WSCURRENT ----------------------------------------------------------------

KR_HVB_GET(WSCURRENT)
{
    CKrUIWorkspaces* ui = GetKrSystemServices() ? GetKrUIWorkspaces() : nullptr;
    CKrUIWorkspace* current = ui ? ui->GetCurrentWorkspace() : nullptr;
    return current ? OdString(current->GetName()) : OdString();
}

KR_HVB_SET(WSCURRENT)
{
    CKrUIWorkspaces* ui = GetKrSystemServices() ? GetKrUIWorkspaces() : nullptr;
    CKrUIWorkspace* current = ui ? ui->GetCurrentWorkspace() : nullptr;
    if (!current)
        return false;
    if (current->GetName().compare(value, Qt::CaseInsensitive) == 0)
        return true;
    if (CKrCustBlockUtils* utils = CKrCustBlockUtils::Get())
        if (utils->IsVetoChangeVariable(KrHostBodies::ActiveDocument(), OdString(QStringLiteral("WSCURRENT"))))
            return true;
    CKrUIWorkspace* target = nullptr;
    for (CKrUIWorkspace* workspace : ui->GetWorkspaces()) {
        if (workspace && workspace->GetName().compare(value, Qt::CaseInsensitive) == 0) {
            target = workspace;
            break;
        }
    }
    if (!target)
        return false;
    current->UpdateAndStoreDockStates();
    CKrPreferencesUser* user = KrHostBodies::CurrentProfile().user;
    if (user && user->GetAutoSaveOnSwitchingWorksapces()) {
        CKrHostAppServices* host = KrHostBodies::Host();
        current->SetMenuBarState(host && host->getMENUBAR() != 0);
    }
    CKrSysVariableChange change;
    change.WillChange(name);
    ui->ActivateWorkspace(target);
    ui->PostUpdate(false);
    change.Changed(name);
    return true;
}

// --- PRESELECTIONEFFECT, SELECTIONEFFECT ------------------------------------------

namespace {
int hvbHighlightTypeFromEffect(OdInt16 effect)
{
    return effect == 1 ? kKrHighlightColored : kKrHighlightDashed;
}

// False (after the text, when a document is active) when the hardware
// cannot show the value's highlighting.
bool hvbHighlightSupported(OdInt16 effect)
{
    const int type = hvbHighlightTypeFromEffect(effect);
    CViReveroVaroGate* gate = GetViReveroVaroGate();
    if (!gate || gate->IsHighlightSupported(type))
        return true;
    KrHostBodies::Message(type == kKrHighlightDashed
                ? KrHostBodies::Tr("Dashed entity highlighting is not supported by detected hardware.")
                : KrHostBodies::Tr("Colored entity highlighting is not supported by detected hardware."));
    return false;
}
} // namespace

// A value outside 0..1 is refused before the hardware is asked. A kind of
// highlighting that the hardware cannot show is answered with the text and
// leaves both variables as they are without an error: loading a profile
// made on other hardware sets these through their setters and must go on.
KR_HVB_SET(PRESELECTIONEFFECT)
{
    if (!valid && value != variable.m_value)
        return false;
    if (!hvbHighlightSupported(value))
        return true;
    if (!KrHostBodies::Store(variable, value, name, valid))
        return false;
    CKrHostAppServices* host = KrHostBodies::Host();
    if (host && host->getSELECTIONEFFECT() != value)
        host->setSELECTIONEFFECT(value);
    return true;
}

KR_HVB_SET(SELECTIONEFFECT)
{
    if (!valid && value != variable.m_value)
        return false;
    if (!hvbHighlightSupported(value))
        return true;
    if (!KrHostBodies::Store(variable, value, name, valid))
        return false;
    CKrHostAppServices* host = KrHostBodies::Host();
    if (host && host->getPRESELECTIONEFFECT() != value)
        host->setPRESELECTIONEFFECT(value);
    return true;
}

// --- palettes and windows -------------------------------------------------------

namespace {
// 1 when the predicate holds for a dock widget of that name (letter case
// ignored), in the main window's order.
OdInt16 hvbFindDock(CKrMainWindowState& window, const QString& name, const std::function<bool(CKrDockWidget&)>& pred)
{
    for (CKrDockWidget* dock : window.GetDockWidgets())
        if (dock && dock->GetName().compare(name, Qt::CaseInsensitive) == 0 && pred(*dock))
            return 1;
    return 0;
}

OdInt16 getDockWidgetVisibility(const QString& name)
{
    CKrMainWindowState* window = GetKrMainWindowState();
    if (!window)
        return 0;
    return hvbFindDock(*window, name, [](CKrDockWidget& dock) { return KrIsWidgetVisible(dock.GetDockWidget()); });
}

// The Layer Manager's dock, once found; empties itself when the dock goes.
QPointer<QObject>& hvbRememberedLayerManager()
{
    static QPointer<QObject> dock;
    return dock;
}
} // namespace

KR_HVB_GET(CLOUDSTORAGESTATE) { return getDockWidgetVisibility(QStringLiteral("cloud storage")); }
KR_HVB_GET(COMMENTSPALETTESTATE) { return getDockWidgetVisibility(QStringLiteral("cloudcommenting")); }
KR_HVB_GET(DRAWINGCOMPARESTATE) { return getDockWidgetVisibility(QStringLiteral("drawingcompare")); }
KR_HVB_GET(VELMASSISTANTSTATE) { return getDockWidgetVisibility(QStringLiteral("VELMASSISTANT")); }
KR_HVB_GET(ADCSTATE) { return getDockWidgetVisibility(QStringLiteral("Design Resources")); }
KR_HVB_GET(DRSTATE) { return getDockWidgetVisibility(QStringLiteral("DrawingRecoveryManager")); }
KR_HVB_GET(SSMSTATE) { return getDockWidgetVisibility(QStringLiteral("Sheet Set Manager")); }
KR_HVB_GET(TPSTATE) { return getDockWidgetVisibility(QStringLiteral("Tools Palette")); }
KR_HVB_GET(BSSTATE) { return getDockWidgetVisibility(QStringLiteral("Block Structure")); }
KR_HVB_GET(VSSTATE) { return getDockWidgetVisibility(QStringLiteral("Visual Styles Manager")); }

KR_HVB_GET(LAYERMANAGERSTATE)
{
    QPointer<QObject>& remembered = hvbRememberedLayerManager();
    CKrMainWindowState* window = GetKrMainWindowState();
    if (!window) {
        remembered.clear();
        return 0;
    }
    if (!remembered)
        hvbFindDock(*window, QStringLiteral("LayerManager"), [&remembered](CKrDockWidget& dock) {
            remembered = dock.GetDockWidget();
            return true;
        });
    if (!remembered)
        return 0;
    return KrIsWidgetVisible(remembered) ? 1 : 0;
}

KR_HVB_GET(OPMSTATE)
{
    CKrMainWindowState* window = GetKrMainWindowState();
    if (!window)
        return 0;
    QObject* properties = window->GetPropertiesWindow();
    CKrDockWidget* dock = window->FindDockWidgetOf(properties);
    if (!dock || !KrIsWidgetVisible(dock->GetDockWidget()))
        return 0;
    return KrIsWidgetVisible(properties) ? 1 : 2;
}

KR_HVB_GET(CLISTATE)
{
    CKrMainWindowState* window = GetKrMainWindowState();
    return window && KrIsWidgetVisible(window->GetCommandWindow()) ? 1 : 0;
}

KR_HVB_GET(CLEANSCREENSTATE)
{
    CKrUIWorkspaces* ui = GetKrSystemServices() ? GetKrUIWorkspaces() : nullptr;
    return ui && ui->IsFullScreen() ? 1 : 0;
}

KR_HVB_GET(VPMAXIMIZEDSTATE)
{
    CKrDocument* document = KrHostBodies::ActiveDocument();
    CKrDocumentStates* states = GetKrDocumentStates();
    return document && states && states->IsViewportMaximized(document) ? 1 : 0;
}

KR_HVB_GET(ACTRECORDERSTATE)
{
    CKrDocument* document = KrHostBodies::ActiveDocument();
    CKrDocumentStates* states = GetKrDocumentStates();
    const CKrActionRecorderState* recorder = document && states ? states->GetActionRecorder(document) : nullptr;
    if (!recorder)
        return 0;
    if (recorder->IsRecording())
        return 1;
    return recorder->IsPlaying() ? 2 : 0;
}
