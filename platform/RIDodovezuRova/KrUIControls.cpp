/*
 * Keeps controls in step with the active drawing and the running command. RegisterReactors joins a
 * control to the document manager and, through its Relay, to the editor, the command stack, one
 * database and one document's input context; the two Attach methods move the last two as documents
 * come and go. Changes to documents, data or selection lead to Invalidate, which posts a single
 * RunPendingUpdate, while command events lead to OnCommandRunning. The remaining code forwards
 * group and table queries to registered handlers and asks for a macro name.
 */
#include "KrUIControls.h"
#include "KrSelectionSet.h"
#include "KrSystemServices.h"
#include "KrUIItems.h"
#include "KrUtils.h"
#include "KrUserIO.h"
#include "OdEdCommandStack.h"
#include "OdEditor.h"
#include "OdSmartPtr.h"
#include <QAction>
#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QWidget>
#include <utility>

namespace {
// Plain pointers, not owned: a handler must be replaced or set to null through Register before it
// is deleted.
CKrGroupHandler* g_groupHandler = nullptr;
CKrTableUtils* g_tableUtils = nullptr;
} // namespace

// The CKrUIControl base is built with its defaults, so the action hears no drawing events until
// SetDisabledOnCommand(true) or RegisterReactors is called.
CKrControlAction::CKrControlAction(QWidget* parent, CKrUIItemDefinition* definition, int kind)
    : QWidgetAction(parent), m_definition(definition), m_kind(kind)
{
    if (definition) {
        setText(definition->GetName());
        setToolTip(definition->GetDescription());
        setStatusTip(definition->GetDescription());
    }
    connect(this, &QAction::triggered, this, &CKrControlAction::Run);
}

void CKrControlAction::OnCommandRunning(bool running)
{
    // This is QAction's own setEnabled, so the action is switched directly, without the base's
    // lookup through GetQObject.
    if (IsDisabledOnCommand())
        setEnabled(!running);
}

// --- the bound control ----------------------------------------------------------------------------

// Hears the editor, the command stack, the database and the input context
// for its control; it lives exactly as long as the control and is taken
// off every notifier before it goes.
class CKrUIControl::Relay : public OdDbDatabaseReactor,
                            public OdEditorReactor,
                            public OdEdCommandStackReactor,
                            public CKrInputContextReactor
{
public:
    explicit Relay(CKrUIControl* control) : m_control(control) {}

    void headerSysVarChanged(const OdDbDatabase* database, const OdString& name) override
    {
        m_control->headerSysVarChanged(database, name);
    }
    void objectModified(const OdDbDatabase* database, const OdDbObject* object) override
    {
        m_control->objectModified(database, object);
    }
    void goodbye(const OdDbDatabase* database) override
    {
        // The database is going, so its pointers are just forgotten. If they stayed,
        // AttachDatabase would later call removeReactor on a deleted database.
        if (m_control->m_watchedDatabase == database)
            m_control->m_watchedDatabase = nullptr;
        if (m_control->m_givenDatabase == database)
            m_control->m_givenDatabase = nullptr;
    }
    using OdEditorReactor::commandCancelled;
    using OdEditorReactor::commandEnded;
    using OdEditorReactor::commandFailed;
    using OdEditorReactor::commandWillStart;
    // The using lines above keep other overloads of these names visible, which the overrides would
    // otherwise hide.
    void commandWillStart(OdEdCommand* command, OdEdCommandContext* context) override
    {
        m_control->commandWillStart(command, context);
    }
    void commandEnded(OdEdCommand* command, OdEdCommandContext* context) override
    {
        m_control->commandEnded(command, context);
    }
    void commandCancelled(OdEdCommand* command, OdEdCommandContext* context) override
    {
        m_control->commandCancelled(command, context);
    }
    void commandFailed(OdEdCommand* command, OdEdCommandContext* context) override
    {
        m_control->commandFailed(command, context);
    }
    void docFrameMovedOrResized(OdUInt64 windowId, bool moved) override
    {
        m_control->docFrameMovedOrResized(windowId, moved);
    }
    void sysVarChanged(OdDbDatabase* database, const OdString& name) override
    {
        m_control->sysVarChanged(database, name);
    }
    void modelessOperationEnded(const OdString& contextText) override
    {
        m_control->modelessOperationEnded(contextText);
    }
    void pickfirstModified() override { m_control->OnSelectionEnded(); }
    void beginQuiescentState(CKrDocument* document) override { m_control->BeginQuiescentState(document); }
    void endQuiescentState(CKrDocument* document) override { m_control->EndQuiescentState(document); }

    // Kept with the relay so that UnregisterReactors takes it off the same editor and command
    // stack it was added to, whatever the global functions return by then.
    OdEditorPtr editor;
    OdEdCommandStackPtr commands;

private:
    CKrUIControl* m_control;
};

namespace {
// The document manager; none where the services have none to give (they
// refuse with an exception).
CKrDocumentManager* uiControlDocuments()
{
    CKrSystemServices* services = GetKrSystemServices();
    try {
        return services ? &services->GetDocumentManager() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

CKrDocument* uiControlActiveDocument()
{
    CKrDocumentManager* documents = uiControlDocuments();
    return documents ? documents->GetActiveDocument() : nullptr;
}
} // namespace

CKrUIControl::CKrUIControl(OdDbDatabase* database, bool followDrawing)
    : m_givenDatabase(database), m_alive(std::make_shared<CKrUIControl*>(this))
{
    if (followDrawing)
        RegisterReactors();
}

CKrUIControl::~CKrUIControl()
{
    UnregisterReactors();
}

void CKrUIControl::RegisterReactors()
{
    if (m_registered)
        return;
    m_registered = true;
    // OdStaticRxObject does not delete itself when references are released, so the relay's life
    // ends with the explicit delete in UnregisterReactors.
    m_relay = new OdStaticRxObject<Relay>(this);
    m_documents = uiControlDocuments();
    if (m_documents)
        m_documents->AddReactor(this);
    m_relay->editor = odedEditor();
    if (m_relay->editor)
        m_relay->editor->addReactor(m_relay);
    m_relay->commands = odedRegCmds();
    if (m_relay->commands)
        m_relay->commands->addReactor(m_relay);
    CKrDocument* active = uiControlActiveDocument();
    // Both Attach methods return at once while m_relay is null, so they have to come after the
    // relay is made. A given database takes precedence over the active document's.
    AttachInput(active);
    AttachDatabase(m_givenDatabase ? m_givenDatabase : active ? active->GetDatabase().get() : nullptr);
}

void CKrUIControl::UnregisterReactors()
{
    if (!m_registered)
        return;
    // These two go first because they still need the relay to remove, and AttachInput also uses
    // m_documents to ask whether the old document is still open.
    AttachInput(nullptr);
    AttachDatabase(nullptr);
    // The manager it joined, while that one exists.
    if (CKrDocumentManager* documents = std::exchange(m_documents, nullptr))
        if (CKrDocumentManager::IsLive(documents))
            documents->RemoveReactor(this);
    if (m_relay->editor)
        m_relay->editor->removeReactor(m_relay);
    if (m_relay->commands)
        m_relay->commands->removeReactor(m_relay);
    delete m_relay;
    m_relay = nullptr;
    m_registered = false;
}

void CKrUIControl::AttachDatabase(OdDbDatabase* database)
{
    // The comparison keeps the relay from being added twice to the same database. Passing null
    // just detaches, and a control without a relay has nothing to move.
    if (m_watchedDatabase == database || !m_relay)
        return;
    if (m_watchedDatabase)
        m_watchedDatabase->removeReactor(m_relay);
    m_watchedDatabase = database;
    if (m_watchedDatabase)
        m_watchedDatabase->addReactor(m_relay);
}

void CKrUIControl::AttachInput(CKrDocument* document)
{
    if (m_inputDocument == document || !m_relay)
        return;
    if (m_inputDocument) {
        // The manager joined tells of the documents that go, even while
        // another stands in for it; a document that has gone took its
        // input service with it.
        CKrDocumentManager* documents =
            m_documents && CKrDocumentManager::IsLive(m_documents) ? m_documents : uiControlDocuments();
        if (CKrUserIO* io = !documents || documents->IsOpenDocument(m_inputDocument) ? m_inputDocument->GetUserIO()
                                                                                         : nullptr)
            io->RemoveInputContextReactor(m_relay);
    }
    m_inputDocument = document;
    if (CKrUserIO* io = document ? document->GetUserIO() : nullptr)
        io->AddInputContextReactor(m_relay);
}

// Before registration the pointer is merely stored, and RegisterReactors picks it up later. Null
// puts a registered control back on the active document's database.
void CKrUIControl::SetDatabase(OdDbDatabase* database)
{
    m_givenDatabase = database;
    if (m_registered) {
        CKrDocument* active = uiControlActiveDocument();
        AttachDatabase(database ? database : active ? active->GetDatabase().get() : nullptr);
    }
    Invalidate();
}

void CKrUIControl::DocumentActivated(CKrDocument* document)
{
    // The input context follows the active document in every case, the database only when none was
    // given: a control given database A goes on watching A after a switch to a drawing with
    // database B.
    AttachInput(document);
    if (!m_givenDatabase)
        AttachDatabase(document ? document->GetDatabase().get() : nullptr);
    Invalidate();
}

void CKrUIControl::DocumentToBeDeactivated(CKrDocument* document)
{
    // Only the input context is left here. The database stays watched until a later activation
    // moves the relay or the database goes.
    if (document == m_inputDocument)
        AttachInput(nullptr);
    Invalidate();
}

void CKrUIControl::DocumentToBeDestroyed(CKrDocument* document)
{
    if (document == m_inputDocument)
        AttachInput(nullptr);
    // The relay must come off while the document can still name its database; after destruction
    // there would be nothing left to compare with.
    OdDbDatabase* database = document ? document->GetDatabase().get() : nullptr;
    if (database && database == m_watchedDatabase)
        AttachDatabase(nullptr);
    // From here on the control follows the active document, since GetKrDatabase and
    // DocumentActivated both test this pointer.
    if (database && database == m_givenDatabase)
        m_givenDatabase = nullptr;
}

void CKrUIControl::DocumentDestroyed(CKrDocument*, const CKrString&)
{
    // DocumentToBeDestroyed only detaches; the refresh is requested here, after the document has
    // gone.
    Invalidate();
}

void CKrUIControl::DatabaseAttached(CKrDocument* document)
{
    // If the document had no database when it was activated, DocumentActivated attached null, and
    // this catches up. Events of documents in the background must not move the relay, hence the
    // comparison with the active one.
    if (!m_givenDatabase && document && document == uiControlActiveDocument())
        AttachDatabase(document->GetDatabase().get());
    Invalidate();
}

void CKrUIControl::DatabaseDetached(CKrDocument* document)
{
    OdDbDatabase* database = document ? document->GetDatabase().get() : nullptr;
    if (database && database == m_watchedDatabase)
        AttachDatabase(nullptr);
    Invalidate();
}

void CKrUIControl::objectModified(const OdDbDatabase*, const OdDbObject*)
{
    // One edit can modify many objects, so nothing is re-read here; Invalidate folds the burst
    // into one refresh.
    Invalidate();
}

void CKrUIControl::headerSysVarChanged(const OdDbDatabase*, const OdString&)
{
    Invalidate();
}

void CKrUIControl::BeginQuiescentState(CKrDocument*)
{
    Invalidate();
}

void CKrUIControl::EndQuiescentState(CKrDocument*)
{
    Invalidate();
}

void CKrUIControl::commandWillStart(OdEdCommand*, OdEdCommandContext*)
{
    OnCommandRunning(true);
}

void CKrUIControl::commandEnded(OdEdCommand*, OdEdCommandContext*)
{
    // Ended, cancelled and failed all have to report false. If one of them did not, a command
    // finishing that way would leave the control disabled.
    OnCommandRunning(false);
}

void CKrUIControl::commandCancelled(OdEdCommand*, OdEdCommandContext*)
{
    OnCommandRunning(false);
}

void CKrUIControl::commandFailed(OdEdCommand*, OdEdCommandContext*)
{
    OnCommandRunning(false);
}

void CKrUIControl::docFrameMovedOrResized(OdUInt64, bool) {}

void CKrUIControl::OnSelectionEnded()
{
    Invalidate();
}

OdArray<OdDbObjectId> CKrUIControl::GetIdArray() const
{
    // The ids are copied, so the array does not follow later selection changes. It is empty
    // without an active document or a selection set.
    OdArray<OdDbObjectId> ids;
    CKrDocument* document = uiControlActiveDocument();
    if (CKrSelectionSet* selection = document ? document->GetSelectionSet() : nullptr)
        for (int i = 0; i < selection->GetCount(); ++i)
            ids.push_back(selection->GetAt(i));
    return ids;
}

OdDbDatabase* CKrUIControl::GetKrDatabase() const
{
    if (m_givenDatabase)
        return m_givenDatabase;
    // Looked up at each call instead of read from m_watchedDatabase, so it also answers for a
    // control that registered no reactors.
    CKrDocument* document = uiControlActiveDocument();
    return document ? document->GetDatabase().get() : nullptr;
}

void CKrUIControl::SetEnabled(bool enabled)
{
    // QObject has no setEnabled and widgets and actions share no base that does, so both casts are
    // tried. A null object matches neither and nothing happens.
    if (auto* widget = qobject_cast<QWidget*>(GetQObject()))
        widget->setEnabled(enabled);
    else if (auto* action = qobject_cast<QAction*>(GetQObject()))
        action->setEnabled(enabled);
}

void CKrUIControl::SetDisabledOnCommand(bool on)
{
    m_disabledOnCommand = on;
    // Command events arrive through the relay alone, so the flag would have no effect without
    // registration. Turning it off leaves the reactors in place, as they also drive the refreshes.
    if (on)
        RegisterReactors();
}

void CKrUIControl::OnCommandRunning(bool running)
{
    if (m_disabledOnCommand)
        SetEnabled(!running);
}

void CKrUIControl::Invalidate()
{
    m_valid = false;
    m_updatePending = 1;
    if (m_posted)
        return;
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application there is no event loop to post to, so the refresh runs at once,
    // inside the caller's event.
    if (!application) {
        RunPendingUpdate();
        return;
    }
    // Posted: many events of one turn give one refresh, and a control that
    // is gone by then is not reached.
    m_posted = true;
    std::weak_ptr<CKrUIControl*> alive = m_alive;
    // CKrUIControl is not itself a QObject, so the application serves as the receiver. The lambda
    // captures the weak pointer instead of this, and m_posted is cleared before the refresh
    // whether or not that does any work, which lets the next Invalidate post again.
    QMetaObject::invokeMethod(
        application,
        [alive] {
            if (std::shared_ptr<CKrUIControl*> control = alive.lock()) {
                (*control)->m_posted = false;
                (*control)->RunPendingUpdate();
            }
        },
        Qt::QueuedConnection);
}

void CKrUIControl::RunPendingUpdate()
{
    // A derived class can drop a refresh that is already posted by calling
    // SetUpdatePending(false); the posted call then ends here.
    if (!m_updatePending)
        return;
    // With the object's signals blocked the refresh is skipped but its pending mark stays, so a
    // later call still carries it out.
    if (auto* object = GetQObject(); object && object->signalsBlocked())
        return;
    // Usually called from the event loop, and Qt does not support exceptions passing through it,
    // so whatever UpdateInternal throws is dealt with here.
    try {
        UpdateInternal();
    } catch (...) {
        CKrUtils::Lippincott();
    }
    // Reached after a handled exception too, so a failing refresh is not repeated until the next
    // Invalidate.
    m_updatePending = 0;
}

void CKrControlAction::Run()
{
    // An action made without a definition, or whose definition has no context, ignores the
    // trigger.
    if (m_definition && m_definition->GetContext())
        m_definition->GetContext()->Execute(m_definition);
}

bool CKrGroupHandler::canGroup(CKrDocument* document)
{
    // The static function forwards to the handler's virtual of nearly the same name, CanGroup; the
    // two differ in the case of the first letter.
    return g_groupHandler && g_groupHandler->CanGroup(document);
}

bool CKrGroupHandler::canUngroup(CKrDocument* document)
{
    return g_groupHandler && g_groupHandler->CanUngroup(document);
}

void CKrGroupHandler::Register(CKrGroupHandler* handler)
{
    g_groupHandler = handler;
}

bool CKrTableUtils::IsSheetListTableMenuVisible(const OdDbObjectId& table, int firstRow, int firstColumn,
                                                int lastRow, int lastColumn)
{
    return g_tableUtils && g_tableUtils->SheetListTableMenuVisible(table, firstRow, firstColumn, lastRow, lastColumn);
}

bool CKrTableUtils::HasDataLink(const OdDbObjectId& table, int firstRow, int firstColumn, int lastRow,
                                int lastColumn)
{
    return g_tableUtils && g_tableUtils->TableHasDataLink(table, firstRow, firstColumn, lastRow, lastColumn);
}

void CKrTableUtils::Register(CKrTableUtils* utils)
{
    g_tableUtils = utils;
}

namespace {
std::function<CKrString()>& macroNameAsker()
{
    static std::function<CKrString()> asker;
    return asker;
}
} // namespace

CKrString CKrComponentMacroControl::GetMacroName()
{
    // The first parentheses fetch the stored function and the second call it. Its answer is
    // returned as it is, without the trimming that the dialog's text gets.
    if (macroNameAsker())
        return macroNameAsker()();
    bool accepted = false;
    const QString name = QInputDialog::getText(nullptr, QCoreApplication::translate("CKrComponentMacroControl", "Record Macro"),
                                               QCoreApplication::translate("CKrComponentMacroControl", "Macro name:"),
                                               QLineEdit::Normal, QString(), &accepted);
    // Trimming turns "  Wall " into "Wall". A name made of blanks becomes empty, so the caller
    // sees it as a cancel.
    return accepted ? CKrString(name.trimmed()) : CKrString();
}

void CKrComponentMacroControl::SetMacroNameAsker(std::function<CKrString()> asker)
{
    macroNameAsker() = std::move(asker);
}
