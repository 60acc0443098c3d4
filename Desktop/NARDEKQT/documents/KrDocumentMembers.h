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

// The document's LISP kernel: it holds the engine object that the first
// attach of a drawing makes.
// TODO(addins): the LISP kernel of the add-in subsystem (the engine of the
// LISP library) replaces this.
class CKrLISPKernelImpl : public CKrLISPKernel
{
public:
    explicit CKrLISPKernelImpl(CKrDocument* document) : m_document(document) {}
    void AttachEngine(CHvtWrapper* api) override;
    void ReleaseEngine() override;
    void* GetLISPEngine() const override { return m_engine.get(); }
    int GetAttachCount() const { return m_attaches; }

private:
    struct Engine
    {
        CHvtWrapper* api = nullptr;
    };
    CKrDocument* m_document;
    std::unique_ptr<Engine> m_engine;
    int m_attaches = 0;
};

// The pickfirst (noun-verb) selection set of a document. A command that
// takes it over saves a copy, which Restore brings back into an empty set.
// A selection into it that ends tells the kit editor's reactors
// (pickfirstModified, on the GUI thread) when it is highlighted, and the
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
