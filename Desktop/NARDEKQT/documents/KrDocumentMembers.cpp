#include "KrDocumentMembers.h"
#include "KrAPI.h"
#include "KrDocumentManager.h"
#include "KrCommandToken.h"
#include "KrInterfaces.h"
#include "KrLISPModuleShim.h"
#include "KrLISPObject.h"
#include "KrModuleLibrary.h"
#include "KrSystemServices.h"
#include "OdDxfCode.h"
#include "OdEdCommandStack.h"
#include "KrKitExtensions.h"
#include "OdEditor.h"
#include "OdError.h"

namespace krlispkernel_detail {
// A command that the document's LISP defined: running it evaluates its
// C: function as a top-level evaluation of its own.
class LispCommand : public OdEdCommand
{
public:
    void init(const OdString& group, const OdString& name, CKrLISPKernelImpl* kernel)
    {
        m_group = group;
        m_name = name;
        m_kernel = kernel;
    }
    const OdString groupName() const override { return m_group; }
    const OdString globalName() const override { return m_name; }
    OdInt32 flags() const override { return 0x1000803 & ~kNoUndoMarker; }
    void execute(OdEdCommandContext* ctx) override
    {
        const CKrString text(QStringLiteral("(C:") + QString(m_name) + QStringLiteral(")\n"));
        OdEditorPtr editor = odedEditor();
        if (editor)
            editor->fire_lispWillStart(ctx, OdString(text));
        OdResBufPtr result;
        bool failed = false;
        try {
            m_kernel->Evaluate(text, result, false);
        } catch (const OdError&) {
            failed = true; // the engine has shown the message
        }
        if (editor) {
            if (result && result->restype() == -5002)
                editor->fire_lispCancelled(ctx);
            editor->fire_lispEnded(ctx);
        }
        Q_UNUSED(failed);
    }

private:
    OdString m_group;
    OdString m_name;
    CKrLISPKernelImpl* m_kernel = nullptr;
};

QString upperName(const wchar_t* name) { return name ? QString::fromWCharArray(name).toUpper() : QString(); }
} // namespace krlispkernel_detail

CKrLISPKernelImpl::~CKrLISPKernelImpl()
{
    ReleaseEngine();
}

void CKrLISPKernelImpl::AttachEngine(CHvtWrapper*)
{
    ++m_attaches;
    if (m_engine)
        return;
    // Without the LISP module the document has no engine.
    if (auto create = reinterpret_cast<KrCreateLISPFunction>(KrLISPModuleEntry("CreateKrLISP")))
        m_engine = create();
    if (m_engine)
        m_engine->AttachKernel(this);
}

void CKrLISPKernelImpl::ReleaseEngine()
{
    CKrLISP* engine = m_engine;
    if (!engine)
        return;
    engine->DocumentClosing();
    m_engine = nullptr;
    if (auto destroy = reinterpret_cast<KrDeleteLISPFunction>(KrLISPModuleEntry("DeleteKrLISP")))
        destroy(engine);
}

bool CKrLISPKernelImpl::Evaluate(const CKrString& text, OdResBufPtr& result, bool resultWanted)
{
    if (!m_engine)
        return false;
    OdResBufPtr output;
    const OdResBufPtr input = OdResBuf::newRb(kRtString, OdString(text));
    m_engine->Evaluate(input.get(), output, resultWanted);
    if (output && output->restype() == kRtError)
        throw OdError(eInvalidInput);
    if (output && (resultWanted || output->restype() == kRtCancel))
        result = output;
    return true;
}

CKrString CKrLISPKernelImpl::LispGroup() const
{
    return GetLISPGroupName(m_document ? m_document->GetDocumentId() : OdInt16(-1));
}

OdInt16 CKrLISPKernelImpl::DefineCommand(const wchar_t* name, OdInt32)
{
    const QString upper = krlispkernel_detail::upperName(name);
    OdEdCommandStackPtr stack = odedRegCmds();
    if (upper.isEmpty() || !stack)
        return -1;
    const OdString group(LispGroup());
    stack->removeCmd(group, OdString(upper));
    auto command = OdRxObjectImpl<krlispkernel_detail::LispCommand>::createObject();
    command->init(group, OdString(upper), this);
    try {
        stack->addCommand(command.get());
    } catch (const OdError&) {
        return -1;
    }
    return 0;
}

OdInt16 CKrLISPKernelImpl::RemoveCommand(const wchar_t* name)
{
    const QString upper = krlispkernel_detail::upperName(name);
    OdEdCommandStackPtr stack = odedRegCmds();
    if (upper.isEmpty() || !stack)
        return -1;
    return stack->removeCmd(OdString(LispGroup()), OdString(upper)) ? 0 : -1;
}

OdInt16 CKrLISPKernelImpl::UndefineCommand(const wchar_t* name, int mode)
{
    const QString upper = krlispkernel_detail::upperName(name);
    OdEdCommandStackPtr stack = odedRegCmds();
    if (upper.isEmpty() || !stack)
        return -1;
    OdEdCommandPtr command;
    try {
        command = stack->lookupCmd(OdString(upper), 3);
    } catch (const OdError&) {
        return -1;
    }
    if (!command)
        return -1;
    if (mode == 0 || mode == 1)
        command->undefine(mode == 0);
    return 1;
}

void* CKrLISPKernelImpl::LoadLibraryModule(const wchar_t* file)
{
    return file ? KrLoadModuleLibrary(CKrString(QString::fromWCharArray(file))) : nullptr;
}

bool CKrLISPKernelImpl::CanLoad(const wchar_t* file, CKrString* why)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrSecurity* security = services ? services->GetSecurity() : nullptr;
    // Without the security object nothing is let in.
    const bool allowed = file && security && security->CanLoad(CKrString(QString::fromWCharArray(file)));
    if (!allowed && why)
        *why = QStringLiteral("refused by the load check");
    return allowed;
}

CKrAPI2* CKrLISPKernelImpl::GetAPI()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetKrAPI(m_document) : nullptr;
}

OdEdCommandContext* CKrLISPKernelImpl::GetCommandContext()
{
    return m_document ? m_document->GetCommandContext() : nullptr;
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
