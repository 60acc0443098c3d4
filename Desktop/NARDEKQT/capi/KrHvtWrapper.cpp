/*
 * Ties a C interface object to a document and to the helpers that depend on it. SetDocument
 * attaches or detaches, and sets up or tears down the table names, selection sets and dialog host
 * along the way. The drawing and the user input are reached through m_document, so their getters
 * give null while detached. The code also passes notices to registered callbacks, hands out the
 * pickfirst selection as a registered copy, and starts no second undo record until its flag is
 * reset.
 */
#include "KrHvtWrapper.h"
#include "KrEntityMaker.h"
#include "KrHvtTableUtils.h"
#include "KrHvtHookReactors.h"
#include "KrAPIRecords.h"
#include "KrCommandToken.h"
#include "KrDatabase.h"
#include "KrHvtDialogs.h"
#include "KrLISPKernel.h"
#include "KrLISPObject.h"
#include "KrActiveDocument.h"
#include "KrDocumentManager.h"
#include "KrSelectionSet.h"
#include "OdDbDatabase.h"
#include "OdError.h"
#include <QString>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>

// Ids count upward and are not given out again after a removal, so an old id does not remove a
// later callback.
int CHvtWrapper::AddNoticeCallback(KrAPINoticeCallback callback)
{
    const int id = m_nextCallbackId++;
    m_callbacks.emplace_back(id, std::move(callback));
    return id;
}

void CHvtWrapper::RemoveNoticeCallback(int id)
{
    m_callbacks.erase(std::remove_if(m_callbacks.begin(), m_callbacks.end(),
                                     [id](const auto& entry) { return entry.first == id; }),
                      m_callbacks.end());
}

void CHvtWrapper::Notify(int code, const OdResBuf& value)
{
    // A callback may register or remove callbacks: the walk goes over a copy
    // and skips the ones gone meanwhile.
    const auto callbacks = m_callbacks;
    // A callback added during the walk is not in the copy and is first called by the next Notify.
    // The copy also keeps a callback that removes itself alive until it returns.
    for (const auto& entry : callbacks) {
        const bool registered = std::any_of(m_callbacks.begin(), m_callbacks.end(),
                                            [&](const auto& live) { return live.first == entry.first; });
        if (registered)
            entry.second(code, value);
    }
}

int CHvtWrapper::NotifyTextEvent(int code, const CKrString& text)
{
    const OdResBufPtr value = OdResBuf::newRb(kRtString, OdString(text));
    Notify(code, *value);
    return kRtNorm;
}

int CHvtWrapper::NotifyShortEvent(int code, int value)
{
    // The value travels as a 16-bit integer, so only -32768 to 32767 arrive unchanged.
    const OdResBufPtr buffer = OdResBuf::newRb(kRtShort, OdInt16(value));
    Notify(code, *buffer);
    return kRtNorm;
}

int CHvtWrapper::SetMouseHook(hvt_mouse_callback callback, int mode)
{
    // The hook is process-wide: it needs no drawing.
    ResetErrno();
    CKrMouseHookFace* hook = GetKrMouseHookFace();
    if (!hook)
        return -5001;
    hook->SetMouseHook(callback, mode);
    return 5100;
}

int CHvtWrapper::ClearMouseHook()
{
    return SetMouseHook(nullptr, 0);
}

int CHvtWrapper::GetMouseHookMode()
{
    ResetErrno();
    const CKrMouseHookFace* hook = GetKrMouseHookFace();
    // Unlike setting the hook, asking for its mode needs an attached drawing.
    if (!GetDatabase() || !hook)
        return -5001;
    return hook->GetMouseHookMode();
}

// Each successful call registers a new set with one holder. It stays in the registry until the
// caller releases it by name or the object lets its sets go.
int CHvtWrapper::GetPickfirstSet(OdAdsName& name)
{
    name = OdAdsName();
    CKrDocument* document = nullptr;
    try {
        document = ACTIVE_DOCUMENT();
    } catch (const OdError&) {
        // Services without a document manager: no active document.
    }
    const CKrSelectionSet* pickfirst = document ? document->GetSelectionSet() : nullptr;
    if (!pickfirst || pickfirst->GetCount() == 0)
        return -5003;
    auto copy = std::make_unique<CHvtPickSet>();
    // Append drops a null or repeated id, so the copy can hold fewer objects than the selection
    // counts.
    for (int i = 0; i < pickfirst->GetCount(); ++i)
        copy->Append(pickfirst->GetAt(i));
    // The plain pointer is taken before the move empties copy; GetName needs it to look up the
    // serial.
    CKrSelectionSet* set = copy.get();
    m_selectionSets.Add(std::move(copy));
    name = m_selectionSets.GetName(set);
    return 5100;
}

int CHvtWrapper::GetPickfirstSet(hvt_resbufW** gripped, hvt_resbufW** pickfirst)
{
    // Both outputs are nulled before the first return, so a failed call leaves no old pointer in
    // them. gripped may be null, pickfirst may not.
    if (gripped)
        *gripped = nullptr;
    if (pickfirst)
        *pickfirst = nullptr;
    if (!pickfirst)
        return -5001;
    OdAdsName name;
    const int result = GetPickfirstSet(name);
    if (result == 5100)
        *pickfirst = KrAPIBuildList(5007, name.id, 0);
    return result;
}

// --- the object ------------------------------------------------------------

CHvtWrapper::~CHvtWrapper()
{
    // A host left by an object that was never detached goes with it.
    DeleteHvtDialogs(m_dialogs);
}

CKrDocument* CHvtWrapper::GetDocument()
{
    return m_document;
}

OdDbDatabase* CHvtWrapper::GetDatabaseUnchecked()
{
    // Without a document there is no drawing to hand out (null, never a
    // dereference of none).
    return GetDatabase();
}

OdDbDatabase* CHvtWrapper::GetDatabase()
{
    return m_document ? m_document->GetDatabase().get() : nullptr;
}

CKrUserIO* CHvtWrapper::GetUserIO()
{
    return m_document ? m_document->GetUserIO() : nullptr;
}

CKrUserIO* CHvtWrapper::GetDocumentUserIO()
{
    return GetUserIO();
}

CKrImages* CHvtWrapper::GetImageLibraries()
{
    return &m_images;
}

CHvtSelectionSets* CHvtWrapper::GetSelectionSets()
{
    return &m_selectionSets;
}

// Does nothing while detached, because the cast of a null database gives null.
void CHvtWrapper::ResetErrno()
{
    // Straight into the variable: no events, no undo record.
    if (auto* drawing = dynamic_cast<CKrDatabase*>(GetDatabase()))
        drawing->setERRNO(0);
}

namespace {
// A command (not a LISP evaluation) runs in the document: its own undo
// bracket covers what the interface changes meanwhile.
bool krCommandRunning(CKrDocument* document)
{
    const CKrCommandContext* context = document ? document->GetCommandContext() : nullptr;
    if (!context)
        return false;
    // One token that is not LISP is enough, wherever it stands: a LISP evaluation inside a running
    // command still gives true.
    for (int i = 0; i < context->GetTokenCount(); ++i)
        if (const CKrCommandToken* token = context->GetTokenAt(i))
            if (!token->IsLISP())
                return true;
    return false;
}
} // namespace

void CHvtWrapper::StartUndoRecord()
{
    // The flag stays unset when a command is running, so a later call outside the command can
    // still start a record.
    if (krCommandRunning(m_document) || m_undoRecordStarted)
        return;
    OdDbDatabase* database = GetDatabase();
    if (!database)
        return;
    // Set before the call, so that a nested StartUndoRecord returns at the check above.
    m_undoRecordStarted = true;
    database->startUndoRecord();
}

void CHvtWrapper::ResetUndoRecordFlag()
{
    m_undoRecordStarted = false;
}

void CHvtWrapper::ClearUndoRecordFlag()
{
    ResetUndoRecordFlag();
}

void CHvtWrapper::SetDocument(CKrDocument* document)
{
    if (!document) {
        // Cleared first, so that GetDatabase already returns null to whatever the steps below
        // reach.
        m_document = nullptr;
        if (m_dialogs)
            m_dialogs->SetDocument(nullptr);
        m_selectionSets.ReleaseAll();
        if (m_dialogs) {
            m_dialogs->SetEngineValue(0);
            m_dialogs->SetImageLibraries(nullptr);
            m_dialogs->SetAPI(nullptr);
            DeleteHvtDialogs(m_dialogs);
            // Nulled so that the destructor does not delete the host a second time and the next
            // attach makes a new one.
            m_dialogs = nullptr;
        }
        SetLastEntity(OdDbObjectId());
        GetTableUtils().Clear();
        GetEntityMaker().Reset();
        GetDatabaseReactor()->Reset();
        GetSelectReactor()->Reset();
        return;
    }
    // The sets of another document's drawing are let go first: no name
    // handed out there resolves here.
    if (m_document && m_document != document)
        m_selectionSets.ReleaseAll();
    // Attaching the same document again skips this, so its walks go on where they stood and Init
    // only refreshes the ids.
    if (m_document != document)
        GetTableUtils().Clear();
    // Must come before Init, because GetDatabase reads m_document.
    m_document = document;
    GetTableUtils().Init(GetDatabase());
    // A host left from the previous document is used again and only pointed at the new one.
    if (!m_dialogs)
        m_dialogs = CreateHvtDialogs();
    if (m_dialogs) {
        m_dialogs->SetDocument(document);
        // What the document's LISP engine offers its dialogs (0 without an
        // engine).
        CKrLISPKernel* kernel = document->GetLISPKernel();
        CKrLISP* engine = kernel ? kernel->GetEngine() : nullptr;
        m_dialogs->SetEngineValue(engine ? reinterpret_cast<std::intptr_t>(engine->GetDialogHostValue()) : 0);
        m_dialogs->SetImageLibraries(&m_images);
        m_dialogs->SetAPI(this);
    }
}
