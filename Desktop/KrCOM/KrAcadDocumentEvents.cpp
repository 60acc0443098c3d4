// The document object's faces towards the program's notifications and the
// events they raise.
#include "KrAcadApplication.h"
#include "KrAcadDocument.h"
#include "KrCommandToken.h"
#include "KrComVariant.h"
#include "KrSystemServices.h"
#include "OdDbObject.h"
#include "OdOxAutomation.h"
#include <QWidget>

namespace acad_document_events {

// A drawing window's state as the type library gives it: 2 minimised, 3
// maximised, 1 anything else (normal).
LONG windowStateValue(int qtStates)
{
    // The flags can be set together, and minimised is tested first: a maximised window that was
    // then minimised has both bits (1 | 2 = 3) and gives 2.
    if (qtStates & Qt::WindowMinimized)
        return 2;
    if (qtStates & Qt::WindowMaximized)
        return 3;
    // Full screen or active bits without the two above end here as well, so they count as normal.
    return 1;
}

// The database of a command's or LISP evaluation's context.
OdDbDatabase* contextDatabase(OdEdCommandContext* context)
{
    // The cast gives null for a base database of another class, so callers compare the result with
    // their own database instead of using it.
    return context ? dynamic_cast<OdDbDatabase*>(context->baseDatabase()) : nullptr;
}

// Gives null for a null context and for one of another class. The LISP handlers therefore check
// that their own document is not null before comparing, or two nulls would match.
CKrDocument* contextDocument(OdEdCommandContext* context)
{
    auto* own = dynamic_cast<CKrCommandContext*>(context);
    return own ? own->GetDocument() : nullptr;
}

// Tested as a single bit, so the command's other flags do not matter. Both the start and the end
// handler test it, which keeps a marked command silent at both ends.
constexpr OdInt32 kCommandWithoutEvents = 0x10000000;
} // namespace acad_document_events

using namespace KrAcadDocumentEvent;

HRESULT CKrAcadDocument::Fire(DISPID dispid, VARIANT* args, UINT count)
{
    // Once detached from its document the object raises nothing and reports success, so callers
    // need no check of their own.
    if (!m_document)
        return S_OK;
    // The sinks may let the object go while they run.
    CComPtr<IUnknown> alive(GetUnknown());
    return m_eventsPoint.FireDispatch(dispid, args, count);
}

HRESULT CKrAcadDocument::FireText(DISPID dispid, const OdString& text)
{
    // The variant owns the string and must outlive the Fire call below; its destructor frees the
    // string afterwards.
    CComVariant argument{QString(text)};
    // Any other type means the text could not be put into a string, and no event goes out with a
    // wrong argument.
    if (argument.vt != VT_BSTR)
        return E_OUTOFMEMORY;
    return Fire(dispid, &argument, 1);
}

void CKrAcadDocument::FireBeginDocClose()
{
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT argument;
    VariantInit(&argument);
    // Passed by reference so that a sink can write its answer into the local variable, which is
    // read back after Fire returns.
    argument.vt = VT_BOOL | VT_BYREF;
    argument.pboolVal = &cancel;
    Fire(kBeginDocClose, &argument, 1);
    // Any non-zero value cancels, so a sink that writes 1 instead of VARIANT_TRUE (-1) is heard
    // too. If Fire returned early, the value is still VARIANT_FALSE and nothing is vetoed.
    if (cancel)
        m_editorFace.veto();
}

void CKrAcadDocument::FireSelectionChanged()
{
    if (IsActiveDocument())
        Fire(kSelectionChanged);
}

// --- the editor's face -----------------------------------------------------------

void CKrAcadDocumentEditorFace::beginSave(OdDbDatabase* db, const OdString& intendedName)
{
    // Notifications can concern other databases, so being active is not enough: the saved database
    // must also be this drawing's.
    if (m_owner->IsActiveDocument() && db == m_owner->GetDatabase())
        m_owner->FireText(kBeginSave, intendedName);
}

void CKrAcadDocumentEditorFace::saveComplete(OdDbDatabase* db, const OdString& actualName)
{
    if (m_owner->IsActiveDocument() && db == m_owner->GetDatabase())
        m_owner->FireText(kEndSave, actualName);
}

void CKrAcadDocumentEditorFace::beginClose(OdDbDatabase* db)
{
    if (!m_owner->IsActiveDocument() || db != m_owner->GetDatabase())
        return;
    // The event that can be cancelled goes first; the plain close notice follows it.
    m_owner->FireBeginDocClose();
    m_owner->Fire(kBeginClose);
}

void CKrAcadDocumentEditorFace::pickfirstModified()
{
    m_owner->FireSelectionChanged();
}

void CKrAcadDocumentEditorFace::docFrameMovedOrResized(OdUInt64 windowId, bool moved)
{
    if (!m_owner->IsActiveDocument())
        return;
    QWidget* window = m_owner->GetDocument()->GetDocumentWidget();
    // The notice names a window only by its id, so those for other windows are dropped here.
    if (!window || OdUInt64(window->winId()) != windowId)
        return;
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    args[0].vt = VT_I4;
    // A VT_I4 holds 32 bits, so only the low half of the id is sent. An id of 0x90000000 arrives
    // as the negative number -1879048192.
    args[0].lVal = LONG(OdUInt32(windowId));
    args[1].vt = VT_BOOL;
    args[1].boolVal = moved ? VARIANT_TRUE : VARIANT_FALSE;
    m_owner->Fire(kWindowMovedOrResized, args, 2);
}

void CKrAcadDocumentEditorFace::windowStateChanged(int kind, int state)
{
    if (kind != 0 || !m_owner->IsActiveDocument())
        return;
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_I4;
    argument.lVal = acad_document_events::windowStateValue(state);
    m_owner->Fire(kWindowChanged, &argument, 1);
}

void CKrAcadDocumentEditorFace::commandWillStart(OdEdCommand* command, OdEdCommandContext* context)
{
    // The command is checked for null before its flags are read, and the flag test comes before
    // any work on the context.
    if (!command || (command->flags() & acad_document_events::kCommandWithoutEvents) || !context)
        return;
    if (m_owner->IsActiveDocument() && acad_document_events::contextDatabase(context) == m_owner->GetDatabase())
        m_owner->FireText(kBeginCommand, command->localName());
}

void CKrAcadDocumentEditorFace::commandEnded(OdEdCommand* command, OdEdCommandContext* context)
{
    if (!command || (command->flags() & acad_document_events::kCommandWithoutEvents) || !context)
        return;
    // The tests are made afresh at the end of the command; nothing is remembered from its start.
    if (m_owner->IsActiveDocument() && acad_document_events::contextDatabase(context) == m_owner->GetDatabase())
        m_owner->FireText(kEndCommand, command->localName());
}

void CKrAcadDocumentEditorFace::lispWillStart(OdEdCommandContext* context, const OdString& firstLine)
{
    CKrDocument* document = m_owner->GetDocument();
    // LISP events are matched by document and, unlike command events, do not require the drawing
    // to be active.
    if (document && acad_document_events::contextDocument(context) == document)
        m_owner->FireText(kBeginLisp, firstLine);
}

void CKrAcadDocumentEditorFace::lispEnded(OdEdCommandContext* context)
{
    CKrDocument* document = m_owner->GetDocument();
    if (document && acad_document_events::contextDocument(context) == document)
        m_owner->Fire(kEndLisp);
}

void CKrAcadDocumentEditorFace::lispCancelled(OdEdCommandContext* context)
{
    CKrDocument* document = m_owner->GetDocument();
    if (document && acad_document_events::contextDocument(context) == document)
        m_owner->Fire(kLispCancelled);
}

void CKrAcadDocumentEditorFace::layoutSwitched(const OdString& layoutName, const OdDbObjectId&)
{
    // The notification carries no database to compare, so being the active document is the only
    // filter.
    if (m_owner->IsActiveDocument())
        m_owner->FireText(kLayoutSwitched, layoutName);
}

// --- the database's face ----------------------------------------------------------

namespace acad_document_events {
// The object's automation object as the event carries it (null when the
// kit has none).
void fireWithObject(CKrAcadDocument* owner, DISPID dispid, const OdDbObject* object)
{
    // Stays null when there is no shared application object; the wrapper is requested all the
    // same.
    CComPtr<IDispatch> application;
    if (CKrAcadApplication* shared = GetAcadApplicationObject())
        shared->GetUnknown()->QueryInterface(IDispatch::iid(), reinterpret_cast<void**>(&application));
    CComPtr<IUnknown> wrapper;
    // Attach takes over the reference the call returns. Plain assignment would add a second one
    // and leak the wrapper.
    wrapper.Attach(OdOxGetIUnknownOfObject(object->objectId(), application));
    CComQIPtr<IDispatch> dispatch(wrapper);
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_DISPATCH;
    // Borrowed, not counted: the local dispatch pointer keeps the object alive until Fire returns,
    // so the variant must not be cleared.
    argument.pdispVal = dispatch;
    owner->Fire(dispid, &argument, 1);
}
} // namespace acad_document_events

void CKrAcadDocumentDatabaseFace::objectAppended(const OdDbDatabase* db, const OdDbObject* object)
{
    // The redraw comes before the event filters, since an inactive drawing or one without sinks
    // must still show the change.
    if (db == m_owner->GetDatabase())
        m_owner->ScheduleRedraw();
    // HasSinks is asked before the automation object is built, which spares that work on each
    // append when nobody listens.
    if (!m_owner->IsActiveDocument() || db != m_owner->GetDatabase() || !object || object->isErased() ||
        !m_owner->HasSinks())
        return;
    acad_document_events::fireWithObject(m_owner, kObjectAdded, object);
}

void CKrAcadDocumentDatabaseFace::objectModified(const OdDbDatabase* db, const OdDbObject* object)
{
    if (db == m_owner->GetDatabase())
        m_owner->ScheduleRedraw();
    if (!m_owner->IsActiveDocument() || db != m_owner->GetDatabase() || !object || object->isErased() ||
        !m_owner->HasSinks())
        return;
    acad_document_events::fireWithObject(m_owner, kObjectModified, object);
}

void CKrAcadDocumentDatabaseFace::objectErased(const OdDbDatabase* db, const OdDbObject* object, bool erased)
{
    if (db == m_owner->GetDatabase())
        m_owner->ScheduleRedraw();
    // An erase that is undone arrives with erased false: it schedules the redraw above but raises
    // no event.
    if (!m_owner->IsActiveDocument() || !object || db != m_owner->GetDatabase() || !erased || !m_owner->HasSinks())
        return;
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_I4;
    // The event carries the handle's low 32 bits as a number, not an object: handle 2A is sent as
    // 42.
    argument.lVal = LONG(OdUInt32(OdUInt64(object->objectId().getHandle())));
    m_owner->Fire(kObjectErased, &argument, 1);
}

// --- the document manager's face ---------------------------------------------------

void CKrAcadDocumentManagerFace::DocumentActivated(CKrDocument* document)
{
    CKrDocument* own = m_owner->GetDocument();
    // Documents are matched by their database, not by pointer. This object must already count as
    // active when the notice comes, or no event is raised.
    if (document && own && m_owner->IsActiveDocument() && own->GetDatabase() == document->GetDatabase())
        m_owner->Fire(kActivate);
}

void CKrAcadDocumentManagerFace::DocumentToBeDeactivated(CKrDocument* document)
{
    CKrDocument* own = m_owner->GetDocument();
    // Here the document must still count as active, so the notice has to come before the switch
    // takes effect.
    if (document && own && m_owner->IsActiveDocument() && own->GetDatabase() == document->GetDatabase())
        m_owner->Fire(kDeactivate);
}

