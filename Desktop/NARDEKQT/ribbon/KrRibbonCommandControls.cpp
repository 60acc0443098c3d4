/*
 * Ribbon buttons that enable or hide themselves from the state of the program, and run their
 * command when clicked. Each control's UpdateInternal reads host variables, edit histories, the
 * table editor, the selection or the macro host and ends in SetEnabled; some paths leave the state
 * as it was. Several classes serve a family of buttons, told apart by m_kind, which the makers at
 * the end fill from the ribbon item's argument. Clicks either go through the command of the base
 * button, call an editor or host directly, or post a command through the system services.
 */
#include "KrRibbonCommandControls.h"
#include "KrComboControls.h"
#include "KrCommandToken.h"
#include "KrCustBlockUtils.h"
#include "KrDatabase.h"
#include "KrDimBoundingBoxes.h"
#include "KrDocumentManager.h"
#include "KrDrawingQueries.h"
#include "KrHistoryStack.h"
#include "KrHostAppServices.h"
#include "KrInPlaceEditing.h"
#include "KrRibbonModule.h"
#include "KrSelectionSet.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrTableEditor.h"
#include "KrUIModel.h"
#include "KrUIRibbonItems.h"
#include "KrVSTAHost.h"
#include "KrWinRegistry.h"
#include "OdDbTable.h"
#include <QCoreApplication>
#include <QShowEvent>

namespace KrRibbonCommandControlsLocal {
// Gives null both when the services are absent and when asking for the document throws, so callers
// need a single null test.
CKrDocument* commandActiveDocument()
{
    CKrSystemServices* services = GetKrSystemServices();
    try {
        return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

// The pointer is empty without services or host application; the two readers below turn that into
// an empty text or 0.
OdResBufPtr commandHostVariable(const char* name)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    return host ? host->GetVariable(OdString(name)) : OdResBufPtr();
}

// A variable that cannot be read and one holding an empty text look the same. For REFEDITNAME and
// BEDITNAME both therefore count as no edit in progress.
QString commandHostText(const char* name)
{
    OdResBufPtr value = commandHostVariable(name);
    return value.get() ? QString(CKrString(value->getString())) : QString();
}

// An unreadable variable counts as 0. The callers compare with 0 as a real state, so SDI without a
// host passes the test of the windows button.
OdInt64 commandHostInt(const char* name)
{
    OdResBufPtr value = commandHostVariable(name);
    return value.get() ? value->getInt64() : 0;
}

// REFEDITNAME serves two kinds of edit: the name EDITPATTERN, in any letter case, marks a pattern
// edit, and any other non-empty name a component edit.
bool commandPatternEdit(const QString& refEditName)
{
    return refEditName.compare(QLatin1String("EDITPATTERN"), Qt::CaseInsensitive) == 0;
}

// The cast gives null for a null database as well as for one of another class, so the result is
// null unless the database keeps a history of that name.
CKrHistoryStack* commandHistory(OdDbDatabase* database, const char* name)
{
    auto* program = dynamic_cast<CKrDatabase*>(database);
    CKrDatabaseHistory* history = program ? program->GetDatabaseHistory() : nullptr;
    return history ? history->GetHistory(CKrString(name)) : nullptr;
}

// The macro host, when the services exist and the host starts.
CKrVSTAHost* commandMacroHost()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return nullptr;
    // The callback's result is cast without a check of its type, so it has to be a CKrVSTAHost.
    // StartVSTA runs only once a host is there, and is asked again on each call, state updates
    // included.
    auto* host = static_cast<CKrVSTAHost*>(services->InvokeHostCallback());
    return host && CKrCommandVSTAAbstract::StartVSTA() ? host : nullptr;
}

// Windows message-box flags of the alerts.
constexpr unsigned kAlertOk = 0x0;
constexpr unsigned kAlertYesNo = 0x4;
constexpr unsigned kAlertQuestion = 0x20;
constexpr unsigned kAlertInformation = 0x40;
// The value Windows returns for the Yes button (IDYES).
constexpr int kAnswerYes = 6;

// Without services the answer is 0, which differs from kAnswerYes, so a question that could not be
// shown counts as not confirmed.
int commandAlert(const QString& text, const QString& title, unsigned flags)
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->ShowAlert(CKrString(text), CKrString(title), flags) : 0;
}

void commandNoMacroFound()
{
    commandAlert(QCoreApplication::translate("CKrRibbonVSTAComponentControl", "No recorded Macro found."),
                 QCoreApplication::translate("CKrRibbonVSTAComponentControl", "Macro Control"),
                 kAlertOk | kAlertInformation);
}

// Posts the strings as string arguments ended by 5000.
void commandPost(const QStringList& strings, const CKrExpressionParserData& data)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    OdResBufPtr head;
    OdResBufPtr last;
    // Links each node behind the last one while head keeps the start of the chain. The first call
    // takes the head branch, so last is set before it is ever followed. The strings "_CLIPPDF" and
    // "_D" become 5005 "_CLIPPDF", 5005 "_D", 5000.
    const auto append = [&](const OdResBufPtr& rb) {
        if (!head.get())
            head = rb;
        else
            last->setNext(rb);
        last = rb;
    };
    for (const QString& text : strings)
        append(OdResBuf::newRb(5005, OdString(CKrString(text))));
    // The end node is appended even for an empty list, so head is set in every case when the
    // command is posted.
    append(OdResBuf::newRb(5000));
    services->PostCommand(&data, head);
}

bool commandIdIs(const QString& id, const char* other)
{
    return id.compare(QLatin1String(other), Qt::CaseInsensitive) == 0;
}

// An item that is null or has no definition gives an empty id, which matches no entry of the
// contextual command table.
QString commandDefinitionId(CKrUIRibbonCommandButton* item)
{
    CKrUIItemDefinition* definition = item ? item->GetDefinition() : nullptr;
    return definition ? QString(definition->GetId()) : QString();
}
} // namespace KrRibbonCommandControlsLocal

using namespace KrRibbonCommandControlsLocal;

// --- common ---------------------------------------------------------------------------------------

CKrRibbonCommandButtonControl::CKrRibbonCommandButtonControl(QWidget* parent, CKrUIRibbonCommandButton* item)
    : CKrRibbonCommandButtonImpl(parent, item), CKrUIControl(nullptr, true)
{
}

// Invalidate comes with every showing, which lets a button skip refreshes while it is hidden. The
// tab close button bypasses this step by calling the base class of this one.
void CKrRibbonCommandButtonControl::showEvent(QShowEvent* event)
{
    Invalidate();
    CKrRibbonCommandButtonImpl::showEvent(event);
}

// --- component editing ----------------------------------------------------------------------------

CKrRibbonComponentControl::CKrRibbonComponentControl(QWidget* parent, CKrUIRibbonCommandButton* item, int kind)
    : CKrRibbonCommandButtonControl(parent, item), m_kind(kind)
{
}

// REFEDITNAME and BEDITNAME are read once for all kinds. Kind 0 needs both to be empty, so it is
// off during any component, pattern or block edit. Kinds 1, 2, 4 and 5 need a component edit that
// is no pattern edit, outside the block editor. Kind 3 looks at the edit history as well.
void CKrRibbonComponentControl::UpdateInternal()
{
    const QString refEdit = commandHostText("REFEDITNAME");
    const QString blockEdit = commandHostText("BEDITNAME");
    const bool pattern = commandPatternEdit(refEdit);
    switch (m_kind) {
    case 0:
        SetEnabled(refEdit.isEmpty() && blockEdit.isEmpty());
        return;
    case 1:
    case 2:
    case 4:
    case 5:
        SetEnabled(!refEdit.isEmpty() && !pattern && blockEdit.isEmpty());
        return;
    case 3: {
        OdDbDatabase* database = GetKrDatabase();
        if (!database)
            return;
        // Only a state on top of the REFEDIT history can turn this on. Without a history or a
        // block state the edit counts as not being of an external reference, and the names alone
        // decide.
        bool xref = false;
        if (CKrHistoryStack* history = commandHistory(database, "REFEDIT"))
            if (CKrRefEditBlockState* state = KrRefEditBlockStateOf(history->Top()))
                xref = state->IsXref();
        // Unlike kinds 1, 2, 4 and 5, this one does not look at blockEdit, so an open block editor
        // does not disable it.
        SetEnabled(!refEdit.isEmpty() && !pattern && !xref);
        return;
    }
    default:
        break;
    }
    // Kinds 6-10: the block editor's custom-block tools; outside the block
    // editor the state stays as it is.
    if (blockEdit.isEmpty())
        return;
    CKrCustBlockUtils* utils = CKrCustBlockUtils::Get();
    OdDbDatabase* database = GetKrDatabase();
    CKrHistoryStack* history = database ? commandHistory(database, "BEDIT") : nullptr;
    // The order matters: utils and database are tested before AcceptsBlock and KrGetActiveBlockId
    // use them. An empty BEDIT history disables the tool even though BEDITNAME is set.
    const bool enabled = utils && database && history && !history->IsEmpty() &&
                         utils->AcceptsBlock(commandActiveDocument(), KrGetActiveBlockId(database));
    SetEnabled(enabled);
}

// Hidden buttons are passed over here; showEvent invalidates them when they appear again.
void CKrRibbonComponentControl::BeginQuiescentState(CKrDocument* document)
{
    CKrRibbonCommandButtonControl::BeginQuiescentState(document);
    if (isVisible())
        Invalidate();
}

// Only the custom-block kinds 6 to 10 follow modeless operations. They are updated at once, hidden
// or not, and UpdateInternal leaves them alone outside the block editor.
void CKrRibbonComponentControl::modelessOperationEnded(const OdString& /*contextText*/)
{
    if (m_kind >= 6 && m_kind <= 10)
        UpdateInternal();
}

// --- pattern, sheet, windows, dimension features ----------------------------------------------------

void CKrRibbonPatternControl::UpdateInternal()
{
    // The counterpart of component kinds 1, 2, 4 and 5: both need BEDITNAME to be empty, but this
    // one is on for a pattern edit and those for every other named edit.
    SetEnabled(commandPatternEdit(commandHostText("REFEDITNAME")) && commandHostText("BEDITNAME").isEmpty());
}

void CKrRibbonSheetControl::UpdateInternal()
{
    // Enabled on every layout but the model one. Without a database the last state stays.
    if (OdDbDatabase* database = GetKrDatabase())
        SetEnabled(!KrIsModelLayoutActive(database));
}

void CKrRibbonWindowComponentControl::UpdateInternal()
{
    SetEnabled(commandHostInt("SDI") == 0);
}

CKrRibbonQdDimensionFeaturesControl::CKrRibbonQdDimensionFeaturesControl(QWidget* parent,
                                                                         CKrUIRibbonCommandButton* item, int kind)
    : CKrRibbonCommandButtonControl(parent, item), m_kind(kind)
{
}

void CKrRibbonQdDimensionFeaturesControl::UpdateInternal()
{
    // Kind 0 depends on the auto-arrange offer, every other kind on the auto-dimension offer. No
    // service counts as no offer.
    CKrDimBoundingBoxes* service = GetKrDimBoundingBoxes();
    const bool offered = service && (m_kind == 0 ? service->OffersAutoArrange() : service->OffersAutoDimension());
    OdDbDatabase* database = GetKrDatabase();
    // Offer and availability are kept apart: a feature that is offered but not available for the
    // database, or has no database, is disabled yet still shown. The test of offered also guards
    // the service pointer.
    SetEnabled(offered && database && service->IsAvailable(database));
    // Shown again only inside its row (a button without a parent would
    // become a window of its own).
    if (!offered)
        setVisible(false);
    else if (parentWidget())
        setVisible(true);
}

// --- table cells ----------------------------------------------------------------------------------

CKrRibbonTableCellsControl::CKrRibbonTableCellsControl(QWidget* parent, CKrUIRibbonCommandButton* item, int kind)
    : CKrRibbonCommandButtonControl(parent, item), m_kind(kind)
{
}

// Without an active table editor no tool is available. Kinds up to 11 ask the content manager
// about a default range, the others about the cells being edited. Kind 15 is settled before the
// table is opened, since it needs only the content manager.
bool CKrRibbonTableCellsControl::IsToolAvailable() const
{
    CKrTableEditorManager* manager = GetKrTableEditorManager();
    CKrTableEditor* editor = manager ? manager->GetActiveEditor() : nullptr;
    if (!editor)
        return false;
    const KrCellRange all;
    if (m_kind <= 11) {
        KrContentManager* content = editor->ContentManager();
        if (!content)
            return false;
        switch (m_kind) {
        case 0: return content->CanInsertLeft(all);
        case 1: return content->CanInsertRight(all);
        case 2: return content->CanInsertAbove(all);
        case 3: return content->CanInsertBelow(all);
        // The delete checks give a number, not a yes or no. Only the result 2 enables the button,
        // so testing for non-zero would change when it is on.
        case 4: return content->CanDeleteRows(all) == 2;
        case 5: return content->CanDeleteColumns(all) == 2;
        case 6: return content->CanRowSizeEqually(all);
        case 7: return content->CanColumnSizeEqually(all);
        case 8: return content->CanUnMerge(all);
        case 9: return content->CanEditFormat(all);
        case 10: return content->CanInsertDataLink(all);
        default: return content->HasDataLink(all);
        }
    }
    const KrCellRange cells = editor->GetEditingCells();
    if (m_kind == 15) {
        KrContentManager* content = editor->ContentManager();
        return content && content->CanManageCellContent(cells);
    }
    // If the table cannot be opened, or the object is of another class, table is null, and kind 12
    // and the editable test then answer no.
    OdDbObjectPtr object = editor->GetTable().openObject(OdDb::kForRead);
    OdDbTable* table = dynamic_cast<OdDbTable*>(object.get());
    // Only the top left cell of the range is examined. Its indexes are compared with the table
    // size before cellState uses them: in a table of 5 rows, row 4 passes and row 5 does not. The
    // lock is one bit of the state, hence the mask.
    const auto editable = [&] {
        return table && cells.topRow < table->numRows() && cells.leftColumn < table->numColumns() &&
               (table->cellState(cells.topRow, cells.leftColumn) & OdDbTable::kContentLocked) == 0;
    };
    switch (m_kind) {
    case 12: return table && cells.IsValid();
    case 13: return cells.IsValid() && CKrTableUtils::IsSingleCell(table, cells);
    // Validity is tested first, so the lambda never looks up the cell of an invalid range.
    default: return cells.IsValid() && editable();
    }
}

void CKrRibbonTableCellsControl::UpdateInternal()
{
    SetEnabled(IsToolAvailable());
}

void CKrRibbonTableCellsControl::OnClick()
{
    KrRibbonGuarded([this] {
        // Kinds 9 and 12 open a dialog of the active editor instead of running a command; all
        // others take the normal click of the base button.
        if (m_kind != 9 && m_kind != 12) {
            CKrRibbonCommandButtonImpl::OnClick();
            return;
        }
        CKrTableEditorManager* manager = GetKrTableEditorManager();
        CKrTableEditor* editor = manager ? manager->GetActiveEditor() : nullptr;
        if (!editor)
            return;
        if (m_kind == 9)
            editor->InvokeCellFormatDlg();
        else
            editor->InvokeCustomListDlg();
    });
}

void CKrRibbonTableCellsControl::showEvent(QShowEvent* event)
{
    KrRibbonGuarded([this] {
        CKrTableEditorManager* manager = GetKrTableEditorManager();
        CKrDocument* document = commandActiveDocument();
        // The editor is taken only while the active document is in table editing; otherwise
        // nothing is connected.
        CKrTableEditor* editor = manager && document && manager->IsInTableEdit(document) ? manager->GetActiveEditor()
                                                                                        : nullptr;
        QObject* ui = editor ? editor->GetInterface() : nullptr;
        if (ui) {
            // The links run both ways: a click makes the editor refresh its tool bar and menu, and
            // the editor's UpdateRibbon refreshes this button. Repeated showing adds no second
            // link, thanks to the unique connection. Signals and slots are matched by name at run
            // time, so a renamed one still compiles but no longer connects.
            connect(this, SIGNAL(clicked()), ui, SLOT(UpdateToolBarAndMenu()), Qt::UniqueConnection);
            connect(ui, SIGNAL(UpdateRibbon()), this, SLOT(UpdateState()), Qt::UniqueConnection);
            // Kept so that hideEvent disconnects from the same object, whichever editor is active
            // by then.
            m_editorInterface = ui;
        }
    });
    CKrRibbonCommandButtonControl::showEvent(event);
}

// Undoes the links of showEvent, so a hidden button no longer reacts to the editor. The two broad
// calls drop every connection between the pair, in both directions, not just those made here.
void CKrRibbonTableCellsControl::hideEvent(QHideEvent* event)
{
    if (QObject* ui = m_editorInterface.data()) {
        disconnect(this, SIGNAL(clicked()), ui, SLOT(UpdateToolBarAndMenu()));
        disconnect(this, nullptr, ui, nullptr);
        disconnect(ui, nullptr, this, nullptr);
    }
    m_editorInterface.clear();
    CKrRibbonCommandButtonControl::hideEvent(event);
}

// --- macros ---------------------------------------------------------------------------------------

bool KrMacroEditorInstalled()
{
    // Looks for a subkey named exactly VisualStudio, in any letter case, directly below the key. A
    // longer name that merely starts that way does not count, and an empty list gives false.
    const QStringList groups =
        KrWin::RegistryKey(KrWin::RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft")).subKeyNames();
    for (const QString& group : groups)
        if (group.compare(QLatin1String("VisualStudio"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

CKrRibbonVSTAComponentControl::CKrRibbonVSTAComponentControl(QWidget* parent, CKrUIRibbonCommandButton* item,
                                                             int kind)
    : CKrRibbonCommandButtonControl(parent, item), m_kind(kind)
{
    // Icon, tool tip and status tip come from the definition; without one the button stays as the
    // base constructor left it.
    CKrUIItemDefinition* definition = item ? item->GetDefinition() : nullptr;
    if (!definition)
        return;
    setIcon(definition->GetIcon(CKrUtils::GetToolbarsIconSize()));
    setToolTip(definition->GetName());
    setStatusTip(definition->GetDescription());
}

void CKrRibbonVSTAComponentControl::UpdateInternal()
{
    // Every kind needs the macro host. Kind 3 is on while VSTASTATE is 1 and all others while it
    // is 0, so kind 3 is never enabled together with another kind.
    const bool host = commandMacroHost() != nullptr;
    const OdInt64 state = commandHostInt("VSTASTATE");
    switch (m_kind) {
    case 3:
        SetEnabled(host && state == 1);
        return;
    case 4:
        // The registry is read last, only when host and state already allow the button.
        SetEnabled(host && state == 0 && KrMacroEditorInstalled());
        return;
    default:
        SetEnabled(host && state == 0);
        return;
    }
}

void CKrRibbonVSTAComponentControl::OnClick()
{
    KrRibbonGuarded([this] { Run(); });
}

void CKrRibbonVSTAComponentControl::Run()
{
    CKrVSTAHost* host = commandMacroHost();
    if (!host)
        return;
    // A copy of the list, so the name at the current index stays usable after DeleteMacro. The
    // host's index counts from 1: index 3 means names[2], and 0 or less means no macro is chosen.
    // An index beyond the list does nothing for kinds 0, 1 and the editor.
    const std::vector<std::string> names = host->GetMacroNames();
    const int count = int(names.size());
    const int current = host->GetCurrentIndex();
    switch (m_kind) {
    case 0:
        if (current <= 0)
            commandNoMacroFound();
        else if (current <= count)
            host->RunMacro(names[size_t(current - 1)], InvokeGlobalCallback());
        return;
    case 1: {
        if (current <= 0) {
            commandNoMacroFound();
            return;
        }
        if (current > count)
            return;
        const QString name = QString::fromStdString(names[size_t(current - 1)]);
        const QString text =
            QCoreApplication::translate("CKrVSTAHookupImpl", "Are you sure that you want to remove macro \"%1\"?")
                .arg(name);
        const QString title = QCoreApplication::translate("CKrVSTAHookupImpl", "Delete Macro");
        // Any answer but Yes leaves the macro in place, including the 0 given when no alert could
        // be shown.
        if (commandAlert(text, title, kAlertYesNo | kAlertQuestion) != kAnswerYes)
            return;
        // The selection moves only once the macro is gone.
        if (!host->DeleteMacro(names[size_t(current - 1)]))
            return;
        // Moves to the macro before the removed one: removing number 3 selects 2. Removing number
        // 1 gives 0, which counts as none chosen.
        host->SetCurrentIndex(current - 1);
        // The macro list is searched below the button's parent first, then below the grandparent,
        // as it may sit in a neighbouring row. The host's index is read back, so the list shows
        // what the host accepted.
        QWidget* parent = parentWidget();
        CKrQtMacroComboBox* combo = parent ? parent->findChild<CKrQtMacroComboBox*>() : nullptr;
        if (!combo && parent && parent->parentWidget())
            combo = parent->parentWidget()->findChild<CKrQtMacroComboBox*>();
        if (combo)
            combo->setCurrentIndex(host->GetCurrentIndex());
        return;
    }
    case 2: {
        // An empty name ends the step before any command runs.
        const CKrString name = CKrComponentMacroControl::GetMacroName();
        if (QString(name).isEmpty())
            return;
        const QString command = GetCommand();
        // The name is added to the button's command for this one click only. The old command is
        // put back afterwards; otherwise a second click would carry both names.
        SetCommand(command + QLatin1Char(' ') + QString(name));
        ButtonClick();
        SetCommand(command);
        return;
    }
    case 3:
        ButtonClick();
        return;
    default:
        // With no macro chosen the editor opens with an empty name, where kinds 0 and 1 report
        // that none was found.
        if (current <= 0)
            host->OpenEditor(std::string());
        else if (current <= count)
            host->OpenEditor(names[size_t(current - 1)]);
        return;
    }
}

// --- contextual-tab commands ----------------------------------------------------------------------

bool KrContextualTabCommand(const QString& definitionId, QString& command, QString& argument)
{
    struct Entry
    {
        const char* id;
        const char* command;
        const char* argument;
    };
    static const Entry table[] = {
        {"ID_XCLIP_CONTEXTUAL_RIBBON", "_CLIPREFERENCE", nullptr},
        {"ID_XCLIP_DELETE", "_CLIPREFERENCE", "_D"},
        {"ID_EDITCOMPONENT_XREF", "_EDITCOMPONENT", nullptr},
        {"ID_DGNCLIP_CONTEXTUAL_RIBBON", "_CLIPDGN", nullptr},
        {"ID_DGNCLIP_DELETE", "_CLIPDGN", "_D"},
        {"ID_PDFCLIP_CONTEXTUAL_RIBBON", "_CLIPPDF", nullptr},
        {"ID_PDFCLIP_DELETE", "_CLIPPDF", "_D"},
        {"ID_IMAGECLIP_CONTEXTUAL_RIBBON", "_CLIPIMAGE", nullptr},
        {"ID_IMAGECLIP_DELETE", "_CLIPIMAGE", "_D"},
        {"ID_PDFLAYER", "_LAYERSPDF", nullptr},
        {"ID_DGNLAYER", "_LAYERSDGN", nullptr},
    };
    // Ids match in any letter case. Both outputs are written only on a match, and argument is
    // emptied when the entry has none, so no earlier value survives. ID_PDFCLIP_DELETE gives
    // "_CLIPPDF" and "_D"; ID_PDFLAYER gives "_LAYERSPDF" and an empty argument.
    for (const Entry& entry : table)
        if (commandIdIs(definitionId, entry.id)) {
            command = QString::fromLatin1(entry.command);
            argument = entry.argument ? QString::fromLatin1(entry.argument) : QString();
            return true;
        }
    return false;
}

CKrRibbonContextualTabCommandButtonControl::CKrRibbonContextualTabCommandButtonControl(QWidget* parent,
                                                                                       CKrUIRibbonCommandButton* item)
    : CKrRibbonCommandButtonControl(parent, item), m_item(item)
{
}

void CKrRibbonContextualTabCommandButtonControl::UpdateInternal()
{
    CKrDocument* document = commandActiveDocument();
    CKrSelectionSet* selection = document ? document->GetSelectionSet() : nullptr;
    // Exactly one selected object is required: none or two disable the button, as does having no
    // document.
    SetEnabled(selection && selection->GetCount() == 1);
}

void CKrRibbonContextualTabCommandButtonControl::OnClick()
{
    KrRibbonGuarded([this] {
        QString command;
        QString argument;
        // An id that is not in the table posts nothing, so a new button of this class needs an
        // entry there.
        if (!m_item || !m_item->GetDefinition() ||
            !KrContextualTabCommand(commandDefinitionId(m_item), command, argument))
            return;
        CKrExpressionParserData data;
        data.setFlag(6, 1);
        QStringList strings{command};
        // An empty argument is left out rather than posted as an empty string, so
        // ID_XCLIP_CONTEXTUAL_RIBBON sends "_CLIPREFERENCE" alone.
        if (!argument.isEmpty())
            strings << argument;
        commandPost(strings, data);
    });
}

// --- tab close ------------------------------------------------------------------------------------

void CKrRibbonTabCloseControl::showEvent(QShowEvent* event)
{
    // Its state never changes: showing it asks for nothing.
    CKrRibbonCommandButtonImpl::showEvent(event);
}

// Works in two ways. While the document is idle, it hides the contextual tabs and clears the
// selection. Otherwise it signals a user break and, if a command is active, posts a single blank
// as input.
void CKrRibbonTabCloseControl::OnClick()
{
    KrRibbonGuarded([] {
        CKrDocument* document = commandActiveDocument();
        if (!document)
            return;
        CKrCommandContext* context = document->GetCommandContext();
        // A document without a command context is treated as idle.
        if (!context || context->IsQuiescent()) {
            CKrRibbonUI* builder = GetKrRibbonUI();
            if (CKrRibbonBar* bar = builder ? builder->GetRibbonBar() : nullptr)
                bar->HideContextualTabs(1);
            if (CKrSelectionSet* selection = document->GetSelectionSet())
                selection->Clear();
            return;
        }
        CKrSystemServices* services = GetKrSystemServices();
        if (!services)
            return;
        // The break is set before the test for an active command, so it also applies when the
        // document is busy without one.
        services->SetUserBreak(true);
        if (!context->IsCommandActive())
            return;
        CKrExpressionParserData data;
        for (std::size_t byte : {0, 1, 2, 5})
            data.setFlag(byte, 1);
        data.setFlag(4, 0);
        commandPost(QStringList{QStringLiteral(" ")}, data);
    });
}

// --- registration ---------------------------------------------------------------------------------

void KrAddCommandControlClasses(std::map<QString, KrRibbonClassMaker>& makers)
{
    // Gives null when the item is of another class, so the control constructors have to accept a
    // null item.
    const auto item = [](const KrRibbonClassArgs& args) {
        return dynamic_cast<CKrUIRibbonCommandButton*>(args.item);
    };
    // The key is the class name by which the control is looked up, and assigning replaces a maker
    // already stored under it. The helper is captured by copy because the makers outlive this
    // function. The argument becomes m_kind; classes without kinds ignore it.
    makers[QStringLiteral("CKrRibbonComponentControl")] = [item](const KrRibbonClassArgs& args) {
        return static_cast<QWidget*>(new CKrRibbonComponentControl(args.parent, item(args), args.argument));
    };
    makers[QStringLiteral("CKrRibbonPatternControl")] = [item](const KrRibbonClassArgs& args) {
        return static_cast<QWidget*>(new CKrRibbonPatternControl(args.parent, item(args)));
    };
    makers[QStringLiteral("CKrRibbonSheetControl")] = [item](const KrRibbonClassArgs& args) {
        return static_cast<QWidget*>(new CKrRibbonSheetControl(args.parent, item(args)));
    };
    makers[QStringLiteral("CKrRibbonWindowComponentControl")] = [item](const KrRibbonClassArgs& args) {
        return static_cast<QWidget*>(new CKrRibbonWindowComponentControl(args.parent, item(args)));
    };
    makers[QStringLiteral("CKrRibbonQdDimensionFeaturesControl")] = [item](const KrRibbonClassArgs& args) {
                              return static_cast<QWidget*>(
                                  new CKrRibbonQdDimensionFeaturesControl(args.parent, item(args), args.argument));
                          };
    makers[QStringLiteral("CKrRibbonTableCellsControl")] = [item](const KrRibbonClassArgs& args) {
        return static_cast<QWidget*>(new CKrRibbonTableCellsControl(args.parent, item(args), args.argument));
    };
    makers[QStringLiteral("CKrRibbonVSTAComponentControl")] = [item](const KrRibbonClassArgs& args) {
        return static_cast<QWidget*>(new CKrRibbonVSTAComponentControl(args.parent, item(args), args.argument));
    };
    makers[QStringLiteral("CKrRibbonTabCloseControl")] = [item](const KrRibbonClassArgs& args) {
        return static_cast<QWidget*>(new CKrRibbonTabCloseControl(args.parent, item(args)));
    };
}
