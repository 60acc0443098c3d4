/*
 * Delivers application events to registered reactors and keeps the current editor in the system
 * registry. Every fire method walks the one list, m_reactors, and calls the matching method on the
 * caller's thread, except that beginClose is sent through the main-thread hook. Events for a
 * narrower reactor class are filtered by a dynamic_cast during the walk. Exceptions from reactors
 * are not handled here, apart from the OdEdCancel that beginQuit turns into an answer.
 */
#include "OdEditor.h"
#include "KrKitExtensions.h"
#include "OdDbDatabase.h"
#include "OdRxDictionary.h"

ODKIT_DEFINE_MEMBERS(OdRxEvent, OdRxObject, nullptr)
ODKIT_DEFINE_MEMBERS(OdEditor, OdRxEvent, nullptr)
ODKIT_DEFINE_MEMBERS(OdRxEventImpl, OdEditor, nullptr)
ODKIT_DEFINE_MEMBERS(OdEditorImpl, OdRxEventImpl, nullptr)

void OdRxEventImpl::addReactor(OdRxEventReactor* reactor) { m_reactors.add(reactor); }

void OdRxEventImpl::removeReactor(OdRxEventReactor* reactor) { m_reactors.remove(reactor); }

OdArray<OdRxEventReactor*> OdRxEventImpl::reactors() const
{
    // The result holds plain pointers that own nothing and do not follow later changes of the
    // list, so use them before a reactor can go away.
    const auto live = m_reactors.snapshot();
    return OdArray<OdRxEventReactor*>(live.begin(), live.end());
}

bool OdRxEventImpl::hasReactor(const OdRxEventReactor* reactor) const { return m_reactors.contains(reactor); }

std::size_t OdRxEventImpl::reactorSlotCount() const { return m_reactors.slotCount(); }

void OdRxEventImpl::forEachReactor(const std::function<void(OdRxEventReactor*)>& f) { m_reactors.forEach(f); }

void OdRxEventImpl::forEachEditorReactor(const std::function<void(OdEditorReactor*)>& f)
{
    m_reactors.forEach([&](OdRxEventReactor* r) {
        // Reactors that are only OdRxEventReactor objects are passed over silently; they can share
        // the list with editor reactors.
        if (auto* editorReactor = dynamic_cast<OdEditorReactor*>(r))
            f(editorReactor);
    });
}

void OdRxEventImpl::fire_beginDwgOpen(const OdString& fileName)
{
    forEachReactor([&](OdRxEventReactor* r) { r->beginDwgOpen(fileName); });
}

void OdRxEventImpl::fire_endDwgOpen(const OdString& fileName)
{
    forEachReactor([&](OdRxEventReactor* r) { r->endDwgOpen(fileName); });
}

void OdRxEventImpl::fire_dwgFileOpened(OdDbDatabase* db, const OdString& fileName)
{
    m_reactors.forEach([&](OdRxEventReactor* r) { r->dwgFileOpened(db, fileName); });
}

void OdRxEventImpl::fire_initialDwgFileOpenComplete(OdDbDatabase* db)
{
    m_reactors.forEach([&](OdRxEventReactor* r) { r->initialDwgFileOpenComplete(db); });
}

void OdRxEventImpl::fire_databaseConstructed(OdDbDatabase* db)
{
    m_reactors.forEach([&](OdRxEventReactor* r) { r->databaseConstructed(db); });
}

void OdRxEventImpl::fire_databaseToBeDestroyed(OdDbDatabase* db)
{
    m_reactors.forEach([&](OdRxEventReactor* r) { r->databaseToBeDestroyed(db); });
}

void OdRxEventImpl::fire_beginSave(OdDbDatabase* db, const OdString& intendedName)
{
    m_reactors.forEach([&](OdRxEventReactor* r) { r->beginSave(db, intendedName); });
}

void OdRxEventImpl::fire_beginClose(OdDbDatabase* db)
{
    // The lambdas capture db and this by reference or pointer, which works because the hook
    // returns only after delivery. A queued call would outlive these captures.
    CKrDbCoreExtension::StaticExecuteInMainThread(
        [&] { m_reactors.forEach([&](OdRxEventReactor* r) { r->beginClose(db); }); });
}

void OdRxEventImpl::fire_saveComplete(OdDbDatabase* db, const OdString& actualName)
{
    m_reactors.forEach([&](OdRxEventReactor* r) { r->saveComplete(db, actualName); });
}

void OdRxEventImpl::fire_abortSave(OdDbDatabase* db)
{
    m_reactors.forEach([&](OdRxEventReactor* r) { r->abortSave(db); });
}

void OdRxEventImpl::fire_beginAttach(OdDbDatabase* toDb, const OdString& fileName, OdDbDatabase* fromDb)
{
    m_reactors.forEach([&](OdRxEventReactor* r) { r->beginAttach(toDb, fileName, fromDb); });
}

void OdRxEventImpl::fire_abortAttach(OdDbDatabase* fromDb)
{
    m_reactors.forEach([&](OdRxEventReactor* r) { r->abortAttach(fromDb); });
}

void OdRxEventImpl::fire_endAttach(OdDbDatabase* toDb)
{
    m_reactors.forEach([&](OdRxEventReactor* r) { r->endAttach(toDb); });
}

// Not part of the OdRxEvent interface, so a caller needs an OdRxEventImpl to fire it.
void OdRxEventImpl::fire_docFrameMovedOrResized(OdUInt64 windowId, bool moved)
{
    m_reactors.forEach([&](OdRxEventReactor* r) { r->docFrameMovedOrResized(windowId, moved); });
}

void OdRxEventImpl::fire_sysVarWillChange(OdDbDatabase* db, const OdString& name)
{
    // The scope object has a name so that it lasts for the whole walk and is released even when a
    // reactor throws; an unnamed temporary would end before the first call.
    const OdSysVarEventScope listeners;
    forEachEditorReactor([&](OdEditorReactor* r) { r->sysVarWillChange(db, name); });
}

void OdRxEventImpl::fire_sysVarChanged(OdDbDatabase* db, const OdString& name)
{
    const OdSysVarEventScope listeners;
    forEachEditorReactor([&](OdEditorReactor* r) { r->sysVarChanged(db, name); });
}

// OdEdCommandStack::executeCommand fires this after the stack reactors have had their own
// commandWillStart. An object that is both kinds of reactor gets both calls, one with the command
// and one with its name.
void OdEditorImpl::fire_commandWillStart(const OdString& globalName)
{
    forEachEditorReactor([&](OdEditorReactor* r) { r->commandWillStart(globalName); });
}

// A command run that gets as far as executing ends in one of ended, cancelled or failed, unless a
// reactor's exception cuts the notification short.
void OdEditorImpl::fire_commandEnded(const OdString& globalName)
{
    forEachEditorReactor([&](OdEditorReactor* r) { r->commandEnded(globalName); });
}

void OdEditorImpl::fire_commandCancelled(const OdString& globalName)
{
    forEachEditorReactor([&](OdEditorReactor* r) { r->commandCancelled(globalName); });
}

void OdEditorImpl::fire_commandFailed(const OdString& globalName)
{
    forEachEditorReactor([&](OdEditorReactor* r) { r->commandFailed(globalName); });
}

void OdEditorImpl::fire_modelessOperationWillStart(const OdString& contextText)
{
    forEachEditorReactor([&](OdEditorReactor* r) { r->modelessOperationWillStart(contextText); });
}

void OdEditorImpl::fire_modelessOperationEnded(const OdString& contextText)
{
    forEachEditorReactor([&](OdEditorReactor* r) { r->modelessOperationEnded(contextText); });
}

// An OdEdCancel thrown by a reactor leaves through the walk, so reactors after it in the list are
// not reached.
void OdEditorImpl::fire_beginQuit()
{
    forEachEditorReactor([](OdEditorReactor* r) { r->beginQuit(); });
}

void OdEditorImpl::fire_quitWillStart()
{
    forEachEditorReactor([](OdEditorReactor* r) { r->quitWillStart(); });
}

void OdEditorImpl::fire_quitAborted()
{
    forEachEditorReactor([](OdEditorReactor* r) { r->quitAborted(); });
}

bool OdEditorImpl::beginQuit()
{
    try {
        // Any exception other than OdEdCancel passes on to the caller, and quitAborted is not
        // fired for it.
        fire_beginQuit();
    } catch (const OdEdCancel&) {
        // Goes to all editor reactors, so with three of them and a veto by the second, the third
        // hears quitAborted without having been asked.
        fire_quitAborted();
        return false;
    }
    return true;
}

void OdEditorImpl::fire_lispWillStart(OdEdCommandContext* ctx, const OdString& firstLine)
{
    forEachReactor([&](OdRxEventReactor* r) {
        // OdEdLispEngineReactor does not derive from OdRxEventReactor, so the cast finds objects
        // that are both. The walk covers the full list, and being an OdEditorReactor is not
        // required here.
        if (auto* lisp = dynamic_cast<OdEdLispEngineReactor*>(r))
            lisp->lispWillStart(ctx, firstLine);
    });
}

void OdEditorImpl::fire_lispEnded(OdEdCommandContext* ctx)
{
    forEachReactor([&](OdRxEventReactor* r) {
        if (auto* lisp = dynamic_cast<OdEdLispEngineReactor*>(r))
            lisp->lispEnded(ctx);
    });
}

void OdEditorImpl::fire_lispCancelled(OdEdCommandContext* ctx)
{
    forEachReactor([&](OdRxEventReactor* r) {
        if (auto* lisp = dynamic_cast<OdEdLispEngineReactor*>(r))
            lisp->lispCancelled(ctx);
    });
}

// Declared in OdEditorImpl and not in OdEditor, so the pointer from odedEditor has to be cast
// before this can be called.
void OdEditorImpl::fire_pickfirstModified()
{
    forEachEditorReactor([](OdEditorReactor* r) { r->pickfirstModified(); });
}

OdEditorPtr odedEditor()
{
    // The registry is read on every call, so a change made by odedSetEditor shows at the next one;
    // callers that need one editor throughout must hold the pointer.
    OdRxObjectPtr entry = odrxSysRegistry()->getAt(OdString("OdEditor"));
    return OdEditorPtr(OdEditor::cast(entry.get()));
}

OdRxEventPtr odrxEvent()
{
    // This key is separate from "OdEditor"; the two give the same object as long as both were set
    // by odedSetEditor.
    OdRxObjectPtr entry = odrxSysRegistry()->getAt(OdString("OdRxEvent"));
    return OdRxEventPtr(OdRxEvent::cast(entry.get()));
}

OdEditorPtr odedSetEditor(const OdEditorPtr& editor)
{
    OdRxDictionaryPtr registry = odrxSysRegistry();
    // Must be read before the entries are replaced. The returned pointer keeps the old editor
    // alive, so a caller can put it back later.
    OdEditorPtr previous = odedEditor();
    if (editor) {
        // Reactors are not carried over: they stay in the list of the editor they were added to,
        // and the new one calls only its own.
        registry->putAt(OdString("OdEditor"), editor);
        registry->putAt(OdString("OdRxEvent"), editor);
    } else {
        registry->remove(OdString("OdEditor"));
        registry->remove(OdString("OdRxEvent"));
    }
    return previous;
}
