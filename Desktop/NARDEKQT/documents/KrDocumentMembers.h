#pragma once
// What a document holds once per drawing besides its command context, user
// input and C API object: the trackers, the LISP kernel, the action
// recorder and the pickfirst selection set.
#include "KrActionRecorder.h"
#include "KrCommand.h"
#include "KrInputPointManager.h"
#include "KrLISPKernel.h"
#include "KrViSelectionSet.h"
#include <memory>

class CKrDocument;

// The document's LISP kernel: the engine object of the LISP module
// (KRLISP.so), made when the document's first drawing is attached, and
// what the engine asks of the document: the commands of its LISP group,
// their help, ERRNO, libraries, the load check, the C interface object.
// A command of the group runs its C: function through the document's
// current parser, as typed LISP runs.
class CKrLISPKernelImpl : public CKrLISPKernel
{
public:
    explicit CKrLISPKernelImpl(CKrDocument* document) : m_document(document) {}
    ~CKrLISPKernelImpl() override;
    void AttachEngine(CHvtWrapper* api) override;
    void ReleaseEngine() override;
    void* GetLISPEngine() const override { return m_engine; }
    bool Evaluate(const CKrString& text, OdResBufPtr& result, bool resultWanted) override;
    void RunDocumentStartup() override;
    void CompleteDocumentStartup() override;
    int GetAttachCount() const { return m_attaches; }

    OdInt16 UndefineCommand(const wchar_t* name, int mode) override;
    OdInt16 DefineCommand(const wchar_t* name, OdInt32 value) override;
    OdInt16 RemoveCommand(const wchar_t* name) override;
    OdInt16 SetCommandHelp(const wchar_t* name, const wchar_t* file, const wchar_t* topic) override;
    void* LoadLibraryModule(const wchar_t* file) override;
    int GetErrno() override;
    int SetErrno(int value) override;
    CKrLISP* GetEngine() override { return m_engine; }
    OdDbDatabase* GetDatabase() override;
    bool CanLoad(const wchar_t* file, CKrString* why) override;
    CKrAPI2* GetAPI() override;
    OdEdCommandContext* GetCommandContext() override;

    // The command of the document's LISP group of that name (global or
    // local, any case), or null.
    OdEdCommandPtr FindLispCommand(const QString& name) const;
    CKrDocument* GetDocument() const { return m_document; }

private:
    CKrString LispGroup() const;
    CKrDocument* m_document;
    CKrLISP* m_engine = nullptr;
    int m_attaches = 0;
};

// A command that the document's LISP defined ("C:" + its name): its value
// is the engine's, kept; its help file and topic are set through the C
// interface. Running it hands "(C:NAME)\n" to the document's current
// parser with LISP results not wanted (the setting is back afterwards):
// 5100, -5001 when the evaluation failed, -5002 when it was cancelled.
class CKrLISPCommand : public CKrLISPRegisteredCommand
{
public:
    void init(const OdString& group, const OdString& name, OdInt32 value, CKrLISPKernelImpl* kernel);
    const OdString groupName() const override { return m_group; }
    const OdString globalName() const override { return m_name; }
    const OdString localName() const override { return m_name; }
    // The command opens an undo step of its own, so that one UNDO takes
    // back everything its function changed.
    OdInt32 flags() const override { return 0x1000803 & ~kNoUndoMarker; }
    int Execute(OdEdCommandContext* context) override;
    // Opens the help file at the topic (a number; 0 when it is not one).
    void Help() const;
    bool SetHelp(const CKrString& file, const CKrString& topic) override;
    const CKrString& GetHelpFile() const { return m_helpFile; }
    const CKrString& GetHelpTopic() const { return m_helpTopic; }
    OdInt32 GetValue() const { return m_value; }

private:
    OdString m_group;
    OdString m_name;
    OdInt32 m_value = 0;
    CKrString m_helpFile;
    CKrString m_helpTopic;
    CKrLISPKernelImpl* m_kernel = nullptr;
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
