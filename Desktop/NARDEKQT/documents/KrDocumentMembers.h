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

// The document's action recorder: while it records it keeps the input the
// command processor hands it.
// TODO(actions): the action recorder of the actions subsystem (records,
// macros and their playback) replaces this.
class CKrActionRecorderImpl : public CKrActionRecorder
{
public:
    void SetDocument(CKrDocument* document) { m_document = document; }
    CKrDocument* GetDocument() const { return m_document; }
    bool IsRecording() const override { return m_recording; }
    bool IsPlaying() const override { return false; }
    void StartRecording() override;
    void StopRecording() override { m_recording = false; }
    void RecordInput(const CKrString& text) override;
    QStringList GetRecordedInput() const override { return m_input; }
    void AddCustomAction(int kind, const std::vector<CKrCustomActionData>& data) override;
    // The custom actions recorded, each as its kind then its values.
    const QList<QStringList>& GetCustomActions() const { return m_customActions; }
    // While recording: "_ADD" and "_REMOVE" change the selection mode of
    // the interaction, another keyword is kept as a text value with status
    // -5005, and any other result but 5100 becomes its return status.
    void RecordInputResult(int code, const CKrString& keyword, const OdGePoint3d& point) override;
    // What the interaction records hold so far: "mode ADD", "text <value>
    // -5005" or "status <code>", oldest first.
    const QStringList& GetInputResults() const { return m_results; }

private:
    CKrDocument* m_document = nullptr;
    QStringList m_input;
    QStringList m_results;
    QList<QStringList> m_customActions;
    bool m_recording = false;
};

// The pickfirst (noun-verb) selection set of a document. A command that
// takes it over saves a copy, which Restore brings back into an empty set.
// A selection into it that ends tells the kit editor's reactors
// (pickfirstModified, on the GUI thread) when it is highlighted, and the
// document's input point manager in any case; a member that leaves it takes
// the manager's grip along when the grip is on it.
// TODO(KrCOM): the automation document object listens to the notice and
// raises its SelectionChanged event for the active document.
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
