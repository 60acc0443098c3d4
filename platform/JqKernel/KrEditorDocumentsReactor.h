#pragma once
// One reactor that hears both the editor and the document manager: made
// once, registered with both, and unregistered from both before it is
// deleted, so that neither keeps a pointer to a deleted reactor.
#include "KrDocumentManager.h"
#include "KrSystemServices.h"
#include "OdEditor.h"
#include "OdSmartPtr.h"

template <class Reactor>
class CKrEditorDocumentsReactor
{
public:
    CKrEditorDocumentsReactor() = default;
    CKrEditorDocumentsReactor(const CKrEditorDocumentsReactor&) = delete;
    CKrEditorDocumentsReactor& operator=(const CKrEditorDocumentsReactor&) = delete;

    // Makes and registers the reactor; nothing when it exists already.
    void Create()
    {
        if (m_reactor)
            return;
        m_reactor = new OdStaticRxObject<Reactor>();
        m_editor = odedEditor();
        if (m_editor)
            m_editor->addReactor(m_reactor);
        if (CKrSystemServices* services = GetKrSystemServices()) {
            m_documents = &services->GetDocumentManager();
            m_documents->AddReactor(m_reactor);
        }
    }

    // Unregisters and deletes the reactor; nothing when there is none.
    void Destroy()
    {
        if (!m_reactor)
            return;
        if (m_editor)
            m_editor->removeReactor(m_reactor);
        // The manager it joined, while that one exists.
        if (CKrDocumentManager::IsLive(m_documents))
            m_documents->RemoveReactor(m_reactor);
        delete m_reactor;
        m_reactor = nullptr;
        m_editor = OdEditorPtr();
        m_documents = nullptr;
    }

    // The reactor while it is registered, else null.
    Reactor* Get() const { return m_reactor; }

private:
    OdStaticRxObject<Reactor>* m_reactor = nullptr;
    OdEditorPtr m_editor;
    CKrDocumentManager* m_documents = nullptr;
};
