#pragma once
// What a document holds once per drawing besides its command context, user
// input and C API object: the trackers, the LISP kernel, the action
// recorder and the pickfirst selection set. Each is an
// interim of this folder until its own subsystem builds it, as the TODOs
// below say.
#include "KrActionRecorder.h"
#include "KrInputPointManager.h"
#include "KrLISPKernel.h"
#include "KrViSelectionSet.h"
#include <memory>

class CKrDocument;

// The tracker of the contextual ribbon tabs; the document registers it
// with its input point manager while the product shows the ribbon.
// TODO(ribbon): the ribbon's CKrRibbonTracker replaces this.
class CKrRibbonTracker : public CKrTracker
{
public:
    // Whether the tracker is registered with the input point manager.
    bool IsRegistered() const { return m_registered; }
    void SetRegistered(bool registered) { m_registered = registered; }

private:
    bool m_registered = false;
};

// The document's LISP kernel: the engine object of the LISP module
// (KRLISP.so), made when the document's first drawing is attached, and
// what the engine asks of the document: commands of its LISP group, the
// load check, the C interface object.
// TODO(addins): the LISP kernel of the add-in subsystem replaces this
// least wiring (its commands run through the parameter parser, ERRNO, help
// and the full undefine are its).
class CKrLISPKernelImpl : public CKrLISPKernel
{
public:
    explicit CKrLISPKernelImpl(CKrDocument* document) : m_document(document) {}
    ~CKrLISPKernelImpl() override;
    void AttachEngine(CHvtWrapper* api) override;
    void ReleaseEngine() override;
    void* GetLISPEngine() const override { return m_engine; }
    bool Evaluate(const CKrString& text, OdResBufPtr& result, bool resultWanted) override;
    int GetAttachCount() const { return m_attaches; }

    OdInt16 UndefineCommand(const wchar_t* name, int mode) override;
    OdInt16 DefineCommand(const wchar_t* name, OdInt32 value) override;
    OdInt16 RemoveCommand(const wchar_t* name) override;
    void* LoadLibraryModule(const wchar_t* file) override;
    CKrLISP* GetEngine() override { return m_engine; }
    bool CanLoad(const wchar_t* file, CKrString* why) override;
    CKrAPI2* GetAPI() override;
    OdEdCommandContext* GetCommandContext() override;

private:
    CKrString LispGroup() const;
    CKrDocument* m_document;
    CKrLISP* m_engine = nullptr;
    int m_attaches = 0;
};

// The pickfirst (noun-verb) selection set of a document. A command that
// takes it over saves a copy, which Restore brings back into an empty set.
// A selection into it that ends tells the kit editor's reactors
// (pickfirstModified, on the GUI thread) when it is highlighted, as does a
// change one by one (Clear, Remove, Append), and the
// document's input point manager in any case; a member that leaves it takes
// the manager's grip along when the grip is on it. The automation object
// of the active document raises its SelectionChanged event on the notice.
class CKrMainSelectionSet : public CKrSelectionSetImplPrivate
{
public:
    // Its members are shown highlighted in the document's view.
    explicit CKrMainSelectionSet(CKrDocument* document) : CKrSelectionSetImplPrivate(document, false, false)
    {
        SetHighlightEnabled(true);
    }
    // Throws OdError_NotThatKindOfClass (before the selection ends) when
    // highlight is set and the registered editor is not the kit's editor.
    void OnSelectionEnded(bool notify, bool highlight) override;
    void OnObjectRemoved(const OdDbObjectId& id) override;
    // Members taken away or added one by one outside a selection (a click
    // into empty space, Escape, a command that lets the set go) tell the kit
    // editor's reactors as a selection does, when the count changed.
    void Clear() override;
    bool Remove(const OdDbObjectId& id) override;
    bool Append(const OdDbObjectId& id) override;
    using CKrSelectionSetImplPrivate::Append;
    // A member changed: shown anew, and its grips with it (the input point
    // manager updates as for a change of the set).
    void Update(const OdDbObjectId& id) override;
    // Keeps a copy of the members (in place of an earlier copy).
    void Save() override
    {
        m_saved = GetIdArray();
        m_hasSaved = true;
    }
    // An empty set takes the saved members back; the copy goes either way.
    void Restore() override
    {
        if (m_hasSaved && GetCount() == 0)
            SetIdArray(m_saved);
        m_saved.clear();
        m_hasSaved = false;
    }
    bool HasSaved() const { return m_hasSaved; }

private:
    std::vector<OdDbObjectId> m_saved;
    bool m_hasSaved = false;
};
