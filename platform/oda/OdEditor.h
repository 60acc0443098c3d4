#pragma once
// Application-level events of the kit: drawing, save, attach and system
// variable events (OdRxEvent), and the editor's command, modeless, quit and
// LISP events (OdEditor). Events are fired on the caller's thread.
#include "OdArray.h"
#include "OdaCommon.h"
#include "OdReactorList.h"
#include "OdRxKitClass.h"
#include "OdSmartPtr.h"
#include <functional>

class OdDbDatabase;
class OdEdCommandContext;

class OdRxEventReactor : public virtual OdRxObject
{
public:
    virtual void dwgFileOpened(OdDbDatabase* /*db*/, const OdString& /*fileName*/) {}
    // The host begins and ends reading a drawing file (each begin has its end).
    virtual void beginDwgOpen(const OdString& /*fileName*/) {}
    virtual void endDwgOpen(const OdString& /*fileName*/) {}
    virtual void initialDwgFileOpenComplete(OdDbDatabase* /*db*/) {}
    virtual void databaseConstructed(OdDbDatabase* /*db*/) {}
    virtual void databaseToBeDestroyed(OdDbDatabase* /*db*/) {}
    virtual void beginSave(OdDbDatabase* /*db*/, const OdString& /*intendedName*/) {}
    virtual void saveComplete(OdDbDatabase* /*db*/, const OdString& /*actualName*/) {}
    virtual void abortSave(OdDbDatabase* /*db*/) {}
    // The drawing is about to be closed. A host whose reactors may veto
    // asks them afterwards (see CKrEditor).
    virtual void beginClose(OdDbDatabase* /*db*/) {}
    virtual void beginAttach(OdDbDatabase* /*toDb*/, const OdString& /*fileName*/, OdDbDatabase* /*fromDb*/) {}
    virtual void abortAttach(OdDbDatabase* /*fromDb*/) {}
    virtual void endAttach(OdDbDatabase* /*toDb*/) {}
    // db is null for application-wide variables.
    virtual void sysVarWillChange(OdDbDatabase* /*db*/, const OdString& /*name*/) {}
    virtual void sysVarChanged(OdDbDatabase* /*db*/, const OdString& /*name*/) {}
    // A drawing's window moved (moved true) or changed its size; the id
    // is the window's native one.
    virtual void docFrameMovedOrResized(OdUInt64 /*windowId*/, bool /*moved*/) {}
};

class OdEditorReactor : public OdRxEventReactor
{
public:
    virtual void commandWillStart(const OdString& /*globalName*/) {}
    virtual void commandEnded(const OdString& /*globalName*/) {}
    virtual void commandCancelled(const OdString& /*globalName*/) {}
    virtual void commandFailed(const OdString& /*globalName*/) {}
    virtual void modelessOperationWillStart(const OdString& /*contextText*/) {}
    virtual void modelessOperationEnded(const OdString& /*contextText*/) {}
    // A reactor vetoes a quit by throwing OdEdCancel.
    virtual void beginQuit() {}
    virtual void quitWillStart() {}
    virtual void quitAborted() {}
    // The pickfirst set of a drawing changed (a selection into it ended).
    virtual void pickfirstModified() {}
};

// LISP evaluation events; an editor reactor that also derives from this
// class receives them from the editor.
class OdEdLispEngineReactor : public virtual OdRxObject
{
public:
    virtual void lispWillStart(OdEdCommandContext* /*ctx*/, const OdString& /*firstLine*/) {}
    virtual void lispEnded(OdEdCommandContext* /*ctx*/) {}
    virtual void lispCancelled(OdEdCommandContext* /*ctx*/) {}
};

class OdRxEvent : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdRxEvent)

    virtual void addReactor(OdRxEventReactor* reactor) = 0;
    virtual void removeReactor(OdRxEventReactor* reactor) = 0;

    virtual void fire_dwgFileOpened(OdDbDatabase* db, const OdString& fileName) = 0;
    virtual void fire_beginDwgOpen(const OdString& /*fileName*/) {}
    virtual void fire_endDwgOpen(const OdString& /*fileName*/) {}
    virtual void fire_initialDwgFileOpenComplete(OdDbDatabase* db) = 0;
    virtual void fire_databaseConstructed(OdDbDatabase* db) = 0;
    virtual void fire_databaseToBeDestroyed(OdDbDatabase* db) = 0;
    virtual void fire_beginSave(OdDbDatabase* db, const OdString& intendedName) = 0;
    virtual void fire_saveComplete(OdDbDatabase* db, const OdString& actualName) = 0;
    virtual void fire_abortSave(OdDbDatabase* db) = 0;
    virtual void fire_beginClose(OdDbDatabase* /*db*/) {}
    virtual void fire_beginAttach(OdDbDatabase* toDb, const OdString& fileName, OdDbDatabase* fromDb) = 0;
    virtual void fire_abortAttach(OdDbDatabase* fromDb) = 0;
    virtual void fire_endAttach(OdDbDatabase* toDb) = 0;
    virtual void fire_sysVarWillChange(OdDbDatabase* db, const OdString& name) = 0;
    virtual void fire_sysVarChanged(OdDbDatabase* db, const OdString& name) = 0;
};

class OdEditor : public OdRxEvent
{
    ODKIT_DECLARE_MEMBERS(OdEditor)

    virtual void fire_commandWillStart(const OdString& globalName) = 0;
    virtual void fire_commandEnded(const OdString& globalName) = 0;
    virtual void fire_commandCancelled(const OdString& globalName) = 0;
    virtual void fire_commandFailed(const OdString& globalName) = 0;
    virtual void fire_modelessOperationWillStart(const OdString& contextText) = 0;
    virtual void fire_modelessOperationEnded(const OdString& contextText) = 0;
    // Throws the OdEdCancel of a vetoing reactor; later reactors are not asked.
    virtual void fire_beginQuit() = 0;
    virtual void fire_quitWillStart() = 0;
    virtual void fire_quitAborted() = 0;
    // Asks the reactors whether quitting may go on. On a veto it fires
    // quitAborted and answers false; quitWillStart is left to the caller.
    virtual bool beginQuit() = 0;
    virtual void fire_lispWillStart(OdEdCommandContext* ctx, const OdString& firstLine) = 0;
    virtual void fire_lispEnded(OdEdCommandContext* ctx) = 0;
    virtual void fire_lispCancelled(OdEdCommandContext* ctx) = 0;
};

// Keeps the reactor list and fires the drawing-level events. Every event
// walks the reactors present when it starts, skipping those removed since;
// a reactor may add or remove reactors (itself included) and fire further
// events from inside a call, and the list drops removed entries when the
// outermost walk ends. The variable events reach only OdEditorReactor
// objects, the others every reactor. Reactors belong to their owners (many
// live inside other objects and count no references), so a walk takes no
// references to them: a reactor removed during a walk is not called again.
class OdRxEventImpl : public OdEditor
{
    ODKIT_DECLARE_MEMBERS(OdRxEventImpl)

    void addReactor(OdRxEventReactor* reactor) override;
    void removeReactor(OdRxEventReactor* reactor) override;
    // The reactors in list order (for copying them to another editor).
    OdArray<OdRxEventReactor*> reactors() const;
    bool hasReactor(const OdRxEventReactor* reactor) const;
    // The list's entries, those removed during a running walk included.
    std::size_t reactorSlotCount() const;
    // Calls f for each reactor, tolerating changes of the list meanwhile.
    void forEachReactor(const std::function<void(OdRxEventReactor*)>& f);

    void fire_dwgFileOpened(OdDbDatabase* db, const OdString& fileName) override;
    void fire_beginDwgOpen(const OdString& fileName) override;
    void fire_endDwgOpen(const OdString& fileName) override;
    void fire_initialDwgFileOpenComplete(OdDbDatabase* db) override;
    void fire_databaseConstructed(OdDbDatabase* db) override;
    void fire_databaseToBeDestroyed(OdDbDatabase* db) override;
    void fire_beginSave(OdDbDatabase* db, const OdString& intendedName) override;
    void fire_saveComplete(OdDbDatabase* db, const OdString& actualName) override;
    void fire_abortSave(OdDbDatabase* db) override;
    // Delivered on the application's GUI thread (through the core hook,
    // CKrDbCoreExtension::StaticExecuteInMainThread), and over when it returns.
    void fire_beginClose(OdDbDatabase* db) override;
    void fire_beginAttach(OdDbDatabase* toDb, const OdString& fileName, OdDbDatabase* fromDb) override;
    void fire_abortAttach(OdDbDatabase* fromDb) override;
    void fire_endAttach(OdDbDatabase* toDb) override;
    void fire_sysVarWillChange(OdDbDatabase* db, const OdString& name) override;
    void fire_sysVarChanged(OdDbDatabase* db, const OdString& name) override;
    void fire_docFrameMovedOrResized(OdUInt64 windowId, bool moved);

protected:
    // Calls f for each reactor that is an OdEditorReactor.
    void forEachEditorReactor(const std::function<void(OdEditorReactor*)>& f);

private:
    OdReactorList<OdRxEventReactor> m_reactors;
};

// The kit's editor.
class OdEditorImpl : public OdRxEventImpl
{
    ODKIT_DECLARE_MEMBERS(OdEditorImpl)

    void fire_commandWillStart(const OdString& globalName) override;
    void fire_commandEnded(const OdString& globalName) override;
    void fire_commandCancelled(const OdString& globalName) override;
    void fire_commandFailed(const OdString& globalName) override;
    void fire_modelessOperationWillStart(const OdString& contextText) override;
    void fire_modelessOperationEnded(const OdString& contextText) override;
    void fire_beginQuit() override;
    void fire_quitWillStart() override;
    void fire_quitAborted() override;
    bool beginQuit() override;
    void fire_lispWillStart(OdEdCommandContext* ctx, const OdString& firstLine) override;
    void fire_lispEnded(OdEdCommandContext* ctx) override;
    void fire_lispCancelled(OdEdCommandContext* ctx) override;
    // Tells the editor reactors that a pickfirst set changed.
    virtual void fire_pickfirstModified();
};

using OdRxEventPtr = OdSmartPtr<OdRxEvent>;
using OdEditorPtr = OdSmartPtr<OdEditor>;

// The editor registered under "OdEditor" in the system registry, or null.
OdEditorPtr odedEditor();
// The object registered under "OdRxEvent", or null.
OdRxEventPtr odrxEvent();
// Registers the editor under "OdEditor" and "OdRxEvent", replacing what was
// there; null removes both entries. Answers the editor that was registered.
OdEditorPtr odedSetEditor(const OdEditorPtr& editor);
