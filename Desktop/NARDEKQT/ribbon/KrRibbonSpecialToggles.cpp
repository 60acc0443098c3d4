/*
 * Keeps ribbon toggle buttons in step with state held elsewhere: host or drawing variables and the
 * visibility of dock windows. The helpers at the top look up the active document, its database,
 * host variables, definitions and docks, and answer null, 0 or an empty list when a link is
 * missing. All classes but the document-tabs button derive from CKrRibbonStateToggleButton, which
 * invalidates the button when its variable changes or it is shown; UpdateCheckState then reads the
 * state afresh. Click handlers change the state first and re-read it afterwards, so the button
 * shows what was stored. The document-tabs button listens through an editor reactor of its own.
 * KrAddSpecialToggleClasses enters the concrete classes in the factory's map.
 */
#include "KrRibbonSpecialToggles.h"
#include "KrCustBlockUtils.h"
#include "KrDatabase.h"
#include "KrDocumentManager.h"
#include "KrDrawingQueries.h"
#include "KrHistoryStack.h"
#include "KrHostAppServices.h"
#include "KrSelectionSet.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrThreadUtils.h"
#include "KrUIModel.h"
#include "KrVariableSources.h"
#include "OdError.h"
#include <QCoreApplication>
#include <QEvent>
#include <iterator>

namespace KrRibbonSpecialTogglesLocal {
// An exception while asking for the active document counts as having none, so callers need only a
// null check, also where they run outside KrRibbonGuarded.
CKrDocument* specialActiveDocument()
{
    CKrSystemServices* services = GetKrSystemServices();
    try {
        return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

// The result is a raw pointer that holds no reference, so use it at once and do not keep it beyond
// the call.
OdDbDatabase* specialActiveDatabase()
{
    CKrDocument* document = specialActiveDocument();
    return document ? document->GetDatabase().get() : nullptr;
}

CKrHostAppServices* specialHost()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

// A missing host or an unknown variable reads as 0, which callers cannot tell from a stored 0.
OdInt64 specialHostInt(const char* name)
{
    CKrHostAppServices* host = specialHost();
    OdResBufPtr value = host ? host->GetVariable(OdString(name)) : OdResBufPtr();
    return value.get() ? value->getInt64() : 0;
}

// The value is narrowed to 16 bits, so it must lie within -32768 to 32767. Without a host nothing
// is written and nothing is reported.
void specialSetHostInt(const char* name, OdInt64 value)
{
    if (CKrHostAppServices* host = specialHost())
        host->SetVariable(OdString(name), OdResBuf::newRb(kRtShort, OdInt16(value)));
}

// The variable as the drawing reads it (the host's answer when the drawing
// does not know it).
OdInt64 specialDatabaseInt(OdDbDatabase* database, const char* name)
{
    // Both an exception and a null answer from the drawing lead on to the host's value; without a
    // database the host is asked straight away.
    if (database) {
        try {
            OdResBufPtr value = database->getSysVar(OdString(name));
            if (value.get())
                return value->getInt64();
        } catch (...) {
            // Not a variable of the drawing: the host's.
        }
    }
    return specialHostInt(name);
}

// Each step passes a null on to the next, so a missing user interface, group or definition gives
// null and not an error.
CKrUIItemDefinition* specialMainDefinition(const QString& id)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrUI* ui = services ? services->GetUI() : nullptr;
    CKrUIGroup* group = ui ? ui->GetGroup(CKrString(QStringLiteral("MAIN"))) : nullptr;
    CKrUIItemDefinitionCollection* definitions = group ? group->GetItemDefinitions() : nullptr;
    return definitions ? definitions->Find(CKrString(id)) : nullptr;
}

// Compares whole names without regard to case and may find several docks. The empty name is turned
// away first, because a palette button that was not fully set up has an empty dock name and must
// match no dock.
QList<CKrDockWidget*> specialDocks(const QString& name)
{
    QList<CKrDockWidget*> found;
    CKrMainWindowState* window = GetKrMainWindowState();
    if (!window || name.isEmpty())
        return found;
    for (CKrDockWidget* dock : window->GetDockWidgets())
        if (dock && QString(dock->GetName()).compare(name, Qt::CaseInsensitive) == 0)
            found << dock;
    return found;
}

// Posts the text as a command with one string argument that the ribbon
// tracker ignores.
void specialPostIgnored(const char* command)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    // The flag travels in the parser data that accompanies the post, not in the command text. The
    // second buffer is chained behind the text before both are handed over.
    CKrExpressionParserData data;
    data.setFlag(6, 1);
    OdResBufPtr head = OdResBuf::newRb(5005, OdString(command));
    head->setNext(OdResBuf::newRb(5000));
    services->PostCommand(&data, head);
}

// One palette: the variable whose change invalidates its button, the name by which its dock
// windows are found, and an id. Despite its name, the command field is not command text but the id
// of a definition in group "MAIN", which supplies the real command.
struct specialPalette
{
    const char* variable;
    const char* dock;
    const char* command;
};

// The position in this table is the palette number handed to the button's constructor, and
// ReadState names rows 0, 1, 7 and 11 by number. Add new rows at the end; one inserted further up
// would shift the meaning of every number after it.
const specialPalette kSpecialPalettes[] = {
    {"OPMSTATE", "PropertyWindow", "ID_PROPERTIES_TOGGLE"},
    {"CLISTATE", "CommandWindow", "ID_CmdLine"},
    {"ERSTATE", "XRefManager", "ID_REFERENCES_II"},
    {"LIGHTLISTSTATE", "LightListWindow", "ID_LightList"},
    {"ADCSTATE", "Design Resources", "ID_DESIGNRESOURCES_TOGGLE"},
    {"PARAMETERSSTATUS", "ParametersManager", "ID_PARAMETERS"},
    {"DRSTATE", "DrawingRecoveryManager", "ID_DRAWINGRECOVERY_TOGGLE"},
    {"LAYERMANAGERSTATE", "LayerManager", "ID_LAYER"},
    {"SSMSTATE", "Sheet Set Manager", "ID_SHEETSETMANAGER"},
    {"NAVIGATORSTATE", "BIMNavigator", "ID_BIM_NAVIGATOR"},
    {"BIMMATERIALMAPSTATE", "BIMMaterialMap", "ID_BIM_MATERIAL_MAP"},
    {"BIMMATERIALLIBSTATE", "BIMMaterialLib", "ID_BIM_MATERIAL_LIB"},
    {"VERSIONHISTORYSTATE", "Version History", "ID_VERSIONHISTORY"},
    {"DRAWINGCOMPARESTATE", "drawingcompare", "ID_DRAWINGCOMPARE"},
    {"CLOUDSTORAGESTATE", "cloud storage", "ID_SHOW_CLOUDSTORAGEPALETTE"},
    {"COMMENTSPALETTESTATE", "cloudcommenting", "ID_SHOW_COMMENTSPALETTE"},
    {"BIMLABELLIBRARYSTATE", "BIMLABELLIBRARY", "ID_BIMLABELLIBRARY"},
    {"BIMMULTICOMPONENTSTATE", "BIMMULTICOMPONENT", "ID_BIMMULTICOMPONENT"},
    {"3DFINDITSTATE", "3DFindIT", "ID_3DFINDIT"},
    {"BLOCKLIBRARYSTATE", "BlockLibrary", "ID_BLOCKLIBRARY"},
    {"TPSTATE", "Tools Palette", "ID_TOOLSPALETTE"},
    {"BSSTATE", "Block Structure", "ID_BLOCKSTRUCTURE"},
    {"VSSTATE", "Visual Styles Manager", "ID_VISUALSTYLES"},
    {"NOTIFICATIONSPALETTESTATE", "Notifications", "ID_NOTIFICATIONSPALETTE"},
    {"VELMASSISTANTSTATE", "VELMASSISTANT", "ID_VELMASSISTPALETTE"},
};

// Styles 1 and 2 take the big icon and all other styles the small one.
QSize specialIconSize(int style)
{
    return style == 1 || style == 2 ? CKrUtils::GetRibbonBigButtonSize() : CKrUtils::GetRibbonSmallButtonSize();
}
} // namespace KrRibbonSpecialTogglesLocal

using namespace KrRibbonSpecialTogglesLocal;

// --- common ---------------------------------------------------------------------------------------

CKrRibbonStateToggleButton::CKrRibbonStateToggleButton(QWidget* parent, const char* variable)
    : CKrRibbonToggleButtonUIControl(parent), m_variable(QString::fromLatin1(variable))
{
    // Without a focus policy a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

// The context and both texts are lookup keys for the translation and must match the catalogue to
// the letter; Qt returns the source text when it finds no translation.
void CKrRibbonStateToggleButton::SetUp(const char* context, const char* text, const char* help, int icon,
                                       int iconSide, int style)
{
    CKrRibbonButtonBaseImpl::SetButtonStyle(style);
    setText(QCoreApplication::translate(context, text));
    SetHelpText(QCoreApplication::translate(context, help));
    setIcon(CKrUtils::GetIcon(icon, iconSide, false));
}

// The icon size comes from the current button style, so SetButtonStyle has to run before this.
// When the definition is missing, the button keeps its text, command, help and icon unchanged.
bool CKrRibbonStateToggleButton::BindMainDefinition(const QString& id)
{
    CKrUIItemDefinition* definition = specialMainDefinition(id);
    if (!definition)
        return false;
    setText(definition->GetName());
    SetCommand(definition->GetCommand());
    SetHelpText(definition->GetDescription());
    setIcon(definition->GetIcon(specialIconSize(CKrRibbonButtonBaseImpl::GetButtonStyle()).width()));
    return true;
}

// The comparison respects case, and the database is ignored, so a change reported for any drawing
// counts. An empty variable name matches nothing. The check state is not read here; the button is
// only invalidated.
void CKrRibbonStateToggleButton::sysVarChanged(OdDbDatabase*, const OdString& name)
{
    if (!m_variable.isEmpty() && QString(CKrString(name)) == m_variable)
        Invalidate();
}

// Each showing invalidates the button as well, so its state does not depend on a variable change
// being reported while it was hidden.
void CKrRibbonStateToggleButton::showEvent(QShowEvent* event)
{
    Invalidate();
    CKrRibbonToggleButtonUIControl::showEvent(event);
}

// --- group selection ------------------------------------------------------------------------------

CKrGroupSelectionToggleButton::CKrGroupSelectionToggleButton(QWidget* parent, int style)
    : CKrRibbonStateToggleButton(parent, "PICKSTYLE")
{
    CKrRibbonButtonBaseImpl::SetButtonStyle(style);
    setText(QStringLiteral("PickStyle"));
    setIcon(CKrUtils::GetIcon(24, CKrUtils::GetRibbonSmallButtonSize().width(), false));
    KrRibbonGuarded([this] { setChecked(specialHostInt("PICKSTYLE") != 0); });
}

void CKrGroupSelectionToggleButton::UpdateCheckState()
{
    OdDbDatabase* database = specialActiveDatabase();
    // Without a database the check mark, icon and tool tip all stay as they are.
    if (!database)
        return;
    const OdInt64 pickStyle = specialDatabaseInt(database, "PICKSTYLE");
    // Bit 2 is masked out because it has no say in this mode: the values 0 and 2 give off, 1 and 3
    // give on.
    const bool on = (pickStyle & ~OdInt64(2)) != 0;
    setChecked(on);
    const int side = (CKrRibbonButtonBaseImpl::GetButtonStyle() != 0 ? CKrUtils::GetRibbonSmallButtonSize()
                                                                       : CKrUtils::GetRibbonBigButtonSize())
                         .width();
    // The icon shows the present state, while the tool tip names what the next click will do;
    // hence "Disable" while the mode is on.
    setIcon(CKrUtils::GetIcon(on ? 25 : 24, side, false));
    setToolTip(QCoreApplication::translate("CKrGroupSelectionToggleButton", on ? "Disable EntityGroup selection"
                                                                               : "Enable EntityGroup selection"));
}

void CKrGroupSelectionToggleButton::OnClick()
{
    KrRibbonGuarded([this] {
        const OdInt64 pickStyle = specialHostInt("PICKSTYLE");
        // Only bit 1 is switched and bit 2 survives: 1 becomes 0, 3 becomes 2, 0 becomes 1 and 2
        // becomes 3.
        specialSetHostInt("PICKSTYLE", pickStyle == 1 || pickStyle == 3 ? pickStyle ^ 1 : pickStyle | 1);
        UpdateCheckState();
        CKrDocument* document = specialActiveDocument();
        CKrSelectionSet* selection = document ? document->GetSelectionSet() : nullptr;
        // Whatever was selected under the previous mode is dropped; an empty selection is left
        // alone.
        if (selection && selection->GetCount() > 0)
            selection->Clear();
    });
}

// --- palettes -------------------------------------------------------------------------------------

CKrRibbonDockWidgetToggleButtonImpl::CKrRibbonDockWidgetToggleButtonImpl(QWidget* parent, int palette, int style)
    : CKrRibbonStateToggleButton(parent, ""), m_palette(palette)
{
    CKrRibbonButtonBaseImpl::SetButtonStyle(style);
    if (palette < 0 || palette >= int(std::size(kSpecialPalettes)))
        return;
    const specialPalette& row = kSpecialPalettes[palette];
    KrRibbonGuarded([&] {
        CKrSystemServices* services = GetKrSystemServices();
        CKrUI* ui = services ? services->GetUI() : nullptr;
        if (!ui || !ui->GetGroup(CKrString(QStringLiteral("MAIN"))))
            return;
        m_variable = QString::fromLatin1(row.variable);
        m_commandId = QString::fromLatin1(row.command);
        m_dockName = QString::fromLatin1(row.dock);
        BindMainDefinition(m_commandId);
        // The filter goes on the dock windows that exist at this moment and feeds eventFilter. Qt
        // drops an event filter by itself when the filtering object is destroyed, so no destructor
        // has to remove it.
        for (CKrDockWidget* dock : specialDocks(m_dockName))
            if (QObject* window = dock->GetDockWidget())
                window->installEventFilter(this);
        if (specialActiveDocument())
            ReadState();
    });
}

// Sets the check mark from the palette's window. Rows 0 and 1 ask the main window for theirs
// directly, while the others search by dock name; if several docks share the name, the last one
// decides, and if none is found the check mark stays.
void CKrRibbonDockWidgetToggleButtonImpl::ReadState()
{
    CKrMainWindowState* window = GetKrMainWindowState();
    switch (m_palette) {
    case 0:
        if (specialHostInt("OPMSTATE") == 1 && window)
            setChecked(KrIsWidgetVisible(window->GetPropertiesWindow()));
        return;
    case 1:
        if (window)
            setChecked(KrIsWidgetVisible(window->GetCommandWindow()));
        return;
    // Row 7, the layer manager, counts as shown only while LAYERDLGMODE is 1; with any other value
    // the button is unchecked whatever the dock says.
    case 7: {
        if (specialHostInt("LAYERDLGMODE") != 1) {
            setChecked(false);
            return;
        }
        for (CKrDockWidget* dock : specialDocks(m_dockName))
            setChecked(dock->IsVisible());
        return;
    }
    // Row 11 is not read here, so its check mark follows the window through eventFilter instead.
    case 11:
        return;
    default:
        for (CKrDockWidget* dock : specialDocks(m_dockName))
            setChecked(dock->IsVisible());
        return;
    }
}

void CKrRibbonDockWidgetToggleButtonImpl::UpdateCheckState()
{
    if (specialActiveDocument())
        ReadState();
}

void CKrRibbonDockWidgetToggleButtonImpl::sysVarChanged(OdDbDatabase* database, const OdString& name)
{
    CKrRibbonStateToggleButton::sysVarChanged(database, name);
    if (QString(CKrString(name)) != QLatin1String("LAYERDLGMODE"))
        return;
    KrRibbonGuarded([this] {
        if (specialHostInt("LAYERDLGMODE") == 1) {
            // This must come before setChecked, because Qt ignores setChecked on a button that is
            // not checkable.
            setCheckable(true);
            const QString dockName = QCoreApplication::translate("CKrRibbonDockWidgetToggleButtonImpl", "LayerManager");
            for (CKrDockWidget* dock : specialDocks(dockName))
                setChecked(dock->IsVisible());
        } else {
            // Unchecked first, while the button is still checkable and Qt accepts the change.
            setChecked(false);
            setCheckable(false);
        }
    });
}

// Follows the palette when it is shown or hidden by other means than this button, such as its own
// close box. Qt's setChecked emits toggled but not clicked, so this does not count as a click. The
// event is passed on to the base and still reaches the window.
bool CKrRibbonDockWidgetToggleButtonImpl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide)
        setChecked(false);
    else if (event->type() == QEvent::Show)
        setChecked(true);
    return CKrRibbonStateToggleButton::eventFilter(watched, event);
}

// --- 3D mouse -------------------------------------------------------------------------------------

CKrRibbon3DMouseToggleButtonImpl::CKrRibbon3DMouseToggleButtonImpl(QWidget* parent, int mode)
    : CKrRibbonStateToggleButton(parent, "3DMOPTIONS"), m_mode(mode)
{
    // The style is set before the definition is bound, since binding picks the icon size by it;
    // style 1 gives the big icon.
    CKrRibbonButtonBaseImpl::SetButtonStyle(1);
    KrRibbonGuarded([this] {
        BindMainDefinition(QString::fromLatin1(DefinitionId(m_mode)));
        if (specialActiveDatabase())
            UpdateCheckState();
    });
}

// Any mode other than 0 and 1 falls to the last id. GetMask falls through in the same way, and the
// two must stay in step so that the button's command and the bit it shows belong together.
const char* CKrRibbon3DMouseToggleButtonImpl::DefinitionId(int mode)
{
    return mode == 0 ? "ID_3DM_DOMINANT" : mode == 1 ? "ID_3DM_PANZOOM" : "ID_3DM_ROTATE";
}

int CKrRibbon3DMouseToggleButtonImpl::GetMask() const
{
    return m_mode == 0 ? 1 : m_mode == 1 ? 2 : 4;
}

// Each button watches one bit of the shared variable. With 3DMOPTIONS at 5, modes 0 and 2 (masks 1
// and 4) are checked and mode 1 (mask 2) is not.
void CKrRibbon3DMouseToggleButtonImpl::UpdateCheckState()
{
    if (OdDbDatabase* database = specialActiveDatabase())
        setChecked((specialDatabaseInt(database, "3DMOPTIONS") & GetMask()) != 0);
}

void CKrRibbon3DMouseToggleButtonImpl::OnClick()
{
    // The inherited click handling comes first; the re-read then replaces the check state left by
    // the click with the bit actually stored.
    CKrRibbonToggleButtonImpl::OnClick();
    KrRibbonGuarded([this] { UpdateCheckState(); });
}

// --- underlay snaps -------------------------------------------------------------------------------

CKrRibbonSnapModeToggleButton::CKrRibbonSnapModeToggleButton(QWidget* parent, const char* variable,
                                                             const char* context, const char* text, const char* help)
    : CKrRibbonStateToggleButton(parent, variable)
{
    SetUp(context, text, help, 87, CKrUtils::GetRibbonSmallButtonSize().width(), 4);
    // The base constructor has already stored the variable name that this reads. A virtual call
    // made during construction runs this class's version, which is the right one because the
    // derived classes do not override it.
    KrRibbonGuarded([this] { UpdateCheckState(); });
}

void CKrRibbonSnapModeToggleButton::UpdateCheckState()
{
    // The temporary byte array behind constData lives until the end of the whole expression. Do
    // not keep the pointer in a variable of its own.
    if (OdDbDatabase* database = specialActiveDatabase())
        setChecked(OdInt32(specialDatabaseInt(database, m_variable.toLatin1().constData())) != 0);
}

void CKrRibbonSnapModeToggleButton::OnClick()
{
    KrRibbonGuarded([this] {
        // Stores the button's own check state, so the click must already have flipped it by the
        // time this runs. The read that follows restores the check mark if the value was not taken
        // over.
        specialSetHostInt(m_variable.toLatin1().constData(), isChecked() ? 1 : 0);
        UpdateCheckState();
    });
}

// This class and its two siblings below supply only the variable, the translation context and the
// texts; the behaviour is all in CKrRibbonSnapModeToggleButton. The context string repeats the
// class name and has to change with it.
CKrRibbonUnderlayEntitySnapModeToggleButtonImpl::CKrRibbonUnderlayEntitySnapModeToggleButtonImpl(QWidget* parent)
    : CKrRibbonSnapModeToggleButton(parent, "UOSNAP", "CKrRibbonUnderlayEntitySnapModeToggleButtonImpl",
                                    "Snap to Underlays", "PDF Underlay EntitySnap Mode")
{
}

CKrRibbonDGNUnderlayEntitySnapModeToggleButtonImpl::CKrRibbonDGNUnderlayEntitySnapModeToggleButtonImpl(
    QWidget* parent)
    : CKrRibbonSnapModeToggleButton(parent, "DGNOSNAP", "CKrRibbonDGNUnderlayEntitySnapModeToggleButtonImpl",
                                    "Snap to DGNUnderlays", "DGN Underlay EntitySnap Mode")
{
}

CKrRibbonPDFUnderlayEntitySnapModeToggleButtonImpl::CKrRibbonPDFUnderlayEntitySnapModeToggleButtonImpl(
    QWidget* parent)
    : CKrRibbonSnapModeToggleButton(parent, "PDFOSNAP", "CKrRibbonPDFUnderlayEntitySnapModeToggleButtonImpl",
                                    "Snap to PDFUnderlays", "PDF Underlay EntitySnap Mode")
{
}

// --- block visibility -----------------------------------------------------------------------------

CKrRibbonBVisibilityStateToggleButtonImpl::CKrRibbonBVisibilityStateToggleButtonImpl(QWidget* parent)
    : CKrRibbonStateToggleButton(parent, "BVMODE")
{
    SetUp("CKrRibbonBVisibilityStateToggleButtonImpl", "Toggle invisibility mode", "Toggle invisibility mode", 123,
          CKrUtils::GetToolbarsIconSize(), 4);
    KrRibbonGuarded([this] {
        UpdateEnabled();
        UpdateCheckState();
    });
}

// The button is usable only while the database has a non-empty "BEDIT" history and the block
// utilities accept the active block. A database that is not a CKrDatabase yields no history and so
// disables it. The order of the tests matters: the active block is asked for only once the
// database is known to exist.
void CKrRibbonBVisibilityStateToggleButtonImpl::UpdateEnabled()
{
    CKrCustBlockUtils* utils = CKrCustBlockUtils::Get();
    OdDbDatabase* database = GetKrDatabase();
    auto* program = dynamic_cast<CKrDatabase*>(database);
    CKrDatabaseHistory* histories = program ? program->GetDatabaseHistory() : nullptr;
    CKrHistoryStack* blockEdit = histories ? histories->GetHistory(CKrString("BEDIT")) : nullptr;
    setEnabled(utils && database && blockEdit && !blockEdit->IsEmpty() &&
               utils->AcceptsBlock(specialActiveDocument(), KrGetActiveBlockId(database)));
}

// Whether the button is usable depends on the block being edited and not on BVMODE, so a variable
// change alone would not reveal it; it is worked out again at each internal update.
void CKrRibbonBVisibilityStateToggleButtonImpl::UpdateInternal()
{
    UpdateEnabled();
    CKrRibbonStateToggleButton::UpdateInternal();
}

void CKrRibbonBVisibilityStateToggleButtonImpl::UpdateCheckState()
{
    // The database serves only as a sign that a drawing is open; the value itself comes from the
    // host.
    if (specialActiveDatabase())
        setChecked(specialHostInt("BVMODE") != 0);
}

void CKrRibbonBVisibilityStateToggleButtonImpl::OnClick()
{
    KrRibbonGuarded([this] {
        ButtonClick();
        // The editor's events bracket the change; an editor of another
        // kind stops here (the error goes to the log).
        const auto fire = [](bool start) {
            OdEditorPtr editor = odedEditor();
            auto* kit = dynamic_cast<OdEditorImpl*>(editor.get());
            if (!kit)
                throw OdError(eNotThatKindOfClass);
            // Both events must carry the same name so that a listener can pair the end with the
            // start.
            const OdString name("TOGGLE_BVMODE");
            if (start)
                kit->fire_modelessOperationWillStart(name);
            else
                kit->fire_modelessOperationEnded(name);
        };
        // The start event comes before the variable changes and the end event after it. The
        // lambdas refer to the local fire by reference, so each call has to be finished before
        // this block is left.
        KrThreadUtils::Task::StaticExecuteInMainThread([&] { fire(true); });
        // The new value is derived from the stored one and not from the check mark: 0 becomes 1,
        // and anything else becomes 0.
        specialSetHostInt("BVMODE", specialHostInt("BVMODE") == 0 ? 1 : 0);
        KrThreadUtils::Task::StaticExecuteInMainThread([&] { fire(false); });
        UpdateCheckState();
    });
}

// --- reference manager ----------------------------------------------------------------------------

CKrRibbonExternalRefManagerToggleButtonImpl::CKrRibbonExternalRefManagerToggleButtonImpl(QWidget* parent)
    : CKrRibbonStateToggleButton(parent, "ERSTATE")
{
    SetUp("CKrRibbonExternalRefManagerToggleButtonImpl", "Reference Manager",
          "Show or hides the external references palette: REFERENCES", 166,
          CKrUtils::GetRibbonSmallButtonSize().width(), 1);
    KrRibbonGuarded([this] { UpdateCheckState(); });
}

void CKrRibbonExternalRefManagerToggleButtonImpl::UpdateCheckState()
{
    if (specialActiveDatabase())
        setChecked(specialHostInt("ERSTATE") != 0);
}

void CKrRibbonExternalRefManagerToggleButtonImpl::OnClick()
{
    KrRibbonGuarded([this] {
        // Read once, so that the variable and the posted command agree on the direction.
        const bool checked = isChecked();
        // Written before the command is posted, so the re-read at the end does not depend on the
        // posted command having run.
        specialSetHostInt("ERSTATE", checked ? 1 : 0);
        specialPostIgnored(checked ? "_REFERENCES" : "_HIDEREFERENCES");
        UpdateCheckState();
    });
}

// --- document tabs --------------------------------------------------------------------------------

CKrRibbonDialogToggleButtonImpl::CKrRibbonDialogToggleButtonImpl(QWidget* parent, int mode)
    : CKrRibbonToggleButtonImpl(parent), m_mode(mode)
{
    // The owner must be set before the reactor is registered, because a notification uses it
    // without a null check.
    m_reactor.owner = this;
    m_editor = odedEditor();
    if (m_editor.get())
        m_editor->addReactor(&m_reactor);
    KrRibbonGuarded([this] { ReadState(); });
}

// The editor holds a plain pointer to the reactor member, so it has to be taken off before the
// members are destroyed. The editor kept since construction ensures that it is removed from the
// one it was added to.
CKrRibbonDialogToggleButtonImpl::~CKrRibbonDialogToggleButtonImpl()
{
    if (m_editor.get())
        m_editor->removeReactor(&m_reactor);
}

void CKrRibbonDialogToggleButtonImpl::ReadState()
{
    // Modes other than 1 have no state to read and keep their check mark.
    if (m_mode == 1)
        setChecked(specialHostInt("FILETABSTATE") != 0);
}

void CKrRibbonDialogToggleButtonImpl::Reactor::sysVarChanged(OdDbDatabase*, const OdString& name)
{
    const QString changed = CKrString(name);
    if (changed == QLatin1String("FILETABSTATE") || changed == QLatin1String("SDI"))
        KrRibbonGuarded([this] { owner->ReadState(); });
}

// --- registration ---------------------------------------------------------------------------------

void KrAddSpecialToggleClasses(std::map<QString, KrRibbonClassMaker>& makers)
{
    makers[QStringLiteral("CKrGroupSelectionToggleButton")] = [](const KrRibbonClassArgs& args) -> QWidget* {
        return new CKrGroupSelectionToggleButton(args.parent, args.buttonStyle);
    };
    makers[QStringLiteral("CKrRibbonDockWidgetToggleButtonImpl")] = [](const KrRibbonClassArgs& args) -> QWidget* {
        return new CKrRibbonDockWidgetToggleButtonImpl(args.parent, args.argument, args.buttonStyle);
    };
    makers[QStringLiteral("CKrRibbon3DMouseToggleButtonImpl")] = [](const KrRibbonClassArgs& args) -> QWidget* {
        return new CKrRibbon3DMouseToggleButtonImpl(args.parent, args.argument);
    };
    makers[QStringLiteral("CKrRibbonUnderlayEntitySnapModeToggleButtonImpl")] =
        [](const KrRibbonClassArgs& args) -> QWidget* {
        return new CKrRibbonUnderlayEntitySnapModeToggleButtonImpl(args.parent);
    };
    makers[QStringLiteral("CKrRibbonDGNUnderlayEntitySnapModeToggleButtonImpl")] =
        [](const KrRibbonClassArgs& args) -> QWidget* {
        return new CKrRibbonDGNUnderlayEntitySnapModeToggleButtonImpl(args.parent);
    };
    makers[QStringLiteral("CKrRibbonPDFUnderlayEntitySnapModeToggleButtonImpl")] =
        [](const KrRibbonClassArgs& args) -> QWidget* {
        return new CKrRibbonPDFUnderlayEntitySnapModeToggleButtonImpl(args.parent);
    };
    makers[QStringLiteral("CKrRibbonBVisibilityStateToggleButtonImpl")] = [](const KrRibbonClassArgs& args) -> QWidget* {
        return new CKrRibbonBVisibilityStateToggleButtonImpl(args.parent);
    };
    makers[QStringLiteral("CKrRibbonExternalRefManagerToggleButtonImpl")] =
        [](const KrRibbonClassArgs& args) -> QWidget* {
        return new CKrRibbonExternalRefManagerToggleButtonImpl(args.parent);
    };
    makers[QStringLiteral("CKrRibbonDialogToggleButtonImpl")] = [](const KrRibbonClassArgs& args) -> QWidget* {
        return new CKrRibbonDialogToggleButtonImpl(args.parent, args.argument);
    };
}
