#include "KrDocumentMembers.h"
#include "KrDocumentManager.h"
#include "KrKitExtensions.h"
#include "OdEditor.h"
#include "OdError.h"

void CKrLISPKernelImpl::AttachEngine(CHvtWrapper* api)
{
    ++m_attaches;
    if (!m_engine)
        m_engine = std::make_unique<Engine>();
    m_engine->api = api;
}

void CKrLISPKernelImpl::ReleaseEngine()
{
    m_engine.reset();
}

void CKrMainSelectionSet::OnSelectionEnded(bool notify, bool highlight)
{
    if (highlight) {
        const OdEditorPtr editor = odedEditor();
        if (editor) {
            auto* kit = dynamic_cast<OdEditorImpl*>(editor.get());
            if (!kit)
                throw OdError_NotThatKindOfClass(editor->isA(), OdEditorImpl::desc());
            CKrDbCoreExtension::StaticExecuteInMainThread([editor, kit] { kit->fire_pickfirstModified(); });
        }
    }
    CKrSelectionSetImplPrivate::OnSelectionEnded(notify, highlight);
    CKrDocument* document = GetDocument();
    if (CKrInputPointManager* points = document ? document->GetInputPointManager() : nullptr)
        points->UpdateOnMainSelectionChanged();
}

namespace {
// Tells the kit editor's reactors that the pickfirst set changed; an
// editor of another kind has no such notice to give.
void krPickfirstChanged()
{
    const OdEditorPtr editor = odedEditor();
    if (auto* kit = editor ? dynamic_cast<OdEditorImpl*>(editor.get()) : nullptr)
        CKrDbCoreExtension::StaticExecuteInMainThread([editor, kit] { kit->fire_pickfirstModified(); });
}
} // namespace

void CKrMainSelectionSet::Clear()
{
    const int before = GetCount();
    CKrSelectionSetImplPrivate::Clear();
    if (before != 0)
        krPickfirstChanged();
}

bool CKrMainSelectionSet::Remove(const OdDbObjectId& id)
{
    const int before = GetCount();
    const bool removed = CKrSelectionSetImplPrivate::Remove(id);
    if (GetCount() != before)
        krPickfirstChanged();
    return removed;
}

bool CKrMainSelectionSet::Append(const OdDbObjectId& id)
{
    const int before = GetCount();
    const bool appended = CKrSelectionSetImplPrivate::Append(id);
    if (GetCount() != before)
        krPickfirstChanged();
    return appended;
}

void CKrMainSelectionSet::Update(const OdDbObjectId& id)
{
    if (!Contains(id))
        return;
    CKrSelectionSetImplPrivate::Update(id);
    CKrDocument* document = GetDocument();
    if (CKrInputPointManager* points = document ? document->GetInputPointManager() : nullptr)
        points->UpdateOnMainSelectionChanged();
}

void CKrMainSelectionSet::OnObjectRemoved(const OdDbObjectId& id)
{
    CKrSelectionSetImplPrivate::OnObjectRemoved(id);
    CKrDocument* document = GetDocument();
    CKrInputPointManager* points = document ? document->GetInputPointManager() : nullptr;
    OdDbObjectId entity;
    OdGePoint3d point;
    // The grip the manager holds, whatever the set holds now (the member
    // has left it already).
    if (points && points->CKrInputPointManager::GetGripPoint(entity, point) && entity == id)
        points->SetGripPoint(OdDbObjectId(), OdGePoint3d());
}
