/*
 * Connects a document's LISP engine to the kit's command stack and keeps the rest of the program
 * informed about the main selection set. The kernel creates one engine per document on the first
 * attach, forwards evaluations to it and answers its requests for the database, error number, load
 * permission and command definitions. Each command defined from LISP becomes a kit command in a
 * group derived from the document's id; running it evaluates its C: expression, through the
 * document's current parser if there is one, else directly in the kernel. The selection set
 * reports changes of its contents to the kit editor and the input point manager.
 */
#include "KrDocumentMembers.h"
#include "KrAPI.h"
#include "KrDocumentManager.h"
#include "KrCommandToken.h"
#include "KrDatabase.h"
#include "KrExpressionParser.h"
#include "KrHelp.h"
#include "KrInterfaces.h"
#include "KrLISPModuleShim.h"
#include "KrLogger.h"
#include "KrLISPObject.h"
#include "KrModuleLibrary.h"
#include "KrSystemServices.h"
#include "OdDxfCode.h"
#include "OdEdCommandStack.h"
#include "KrKitExtensions.h"
#include "OdEditor.h"
#include "OdError.h"

namespace krlispkernel_detail {
// A null name gives an empty string, which the callers treat as a failure; upper case makes
// command names independent of how LISP spelled them.
QString upperName(const wchar_t* name) { return name ? QString::fromWCharArray(name).toUpper() : QString(); }

// Evaluates the text as a top-level evaluation of its own, for a command
// run where no parser is at work (the kit's command stack called it).
OdResBufPtr evaluateAlone(CKrLISPKernelImpl& kernel, OdEdCommandContext* ctx, const CKrString& text)
{
    OdEditorPtr editor = odedEditor();
    if (editor)
        editor->fire_lispWillStart(ctx, OdString(text));
    OdResBufPtr result;
    try {
        // No result is asked for, so the result stays null after a normal evaluation and is filled
        // only on cancel; an engine that is absent counts as an error.
        if (!kernel.Evaluate(text, result, false))
            result = OdResBuf::newRb(kRtError);
    } catch (const OdError&) {
        result = OdResBuf::newRb(kRtError); // the engine has shown the message
    }
    if (editor) {
        if (result && result->restype() == kRtCancel)
            editor->fire_lispCancelled(ctx);
        // The ended notice is sent after a cancel or an error too, so it pairs with each
        // lispWillStart above.
        editor->fire_lispEnded(ctx);
    }
    return result;
}
} // namespace krlispkernel_detail

void CKrLISPCommand::init(const OdString& group, const OdString& name, OdInt32 value, CKrLISPKernelImpl* kernel)
{
    m_group = group;
    m_name = name;
    m_value = value;
    m_kernel = kernel;
}

int CKrLISPCommand::Execute(OdEdCommandContext* context)
{
    // A command named FOO is run as the text "(C:FOO)" with a line end.
    const CKrString text(QStringLiteral("(C:") + QString(m_name) + QStringLiteral(")\n"));
    CKrDocument* document = m_kernel ? m_kernel->GetDocument() : nullptr;
    CKrExpressionParser* parser = document ? document->GetCurrentExpressionParser() : nullptr;
    OdResBufPtr result;
    if (parser) {
        // The parser's setting is back on every way out, exceptions too.
        struct ResultWantedOff
        {
            CKrExpressionParser* parser;
            bool was;
            explicit ResultWantedOff(CKrExpressionParser* p) : parser(p), was(p->GetParserData().IsLispResultWanted())
            {
                set(false);
            }
            ~ResultWantedOff() { set(was); }
            void set(bool on)
            {
                // The parser data is a copy: it is changed and then written back whole, which
                // leaves the parser's other settings as they were.
                CKrExpressionParserData data = parser->GetParserData();
                data.SetLispResultWanted(on);
                parser->SetParserData(data);
            }
        } off(parser);
        result = parser->ProcessToken(OdResBuf::newRb(kRtString, OdString(text)));
    } else if (m_kernel) {
        result = krlispkernel_detail::evaluateAlone(*m_kernel, context, text);
    }
    // A null result, as a normal evaluation without a wanted result gives, falls through both
    // tests and counts as success.
    if (result && result->restype() == kRtError)
        return -5001;
    if (result && result->restype() == kRtCancel)
        return -5002;
    return 5100;
}

void CKrLISPCommand::Help() const
{
    if (m_helpFile.isEmpty())
        return;
    bool number = false;
    // A topic that is not a decimal number falls back to topic 0: "12" opens 12, "intro" opens 0.
    const int topic = m_helpTopic.toInt(&number, 10);
    if (CKrHelp* help = GetKrHelp())
        help->Help(m_helpFile, number ? topic : 0, false, nullptr, 16);
}

bool CKrLISPCommand::SetHelp(const CKrString& file, const CKrString& topic)
{
    m_helpFile = file;
    m_helpTopic = topic;
    return true;
}

CKrLISPKernelImpl::~CKrLISPKernelImpl()
{
    ReleaseEngine();
}

// Counts each call but creates the engine only while there is none, so later attaches share the
// first one. If creation failed, the next attach tries again.
void CKrLISPKernelImpl::AttachEngine(CHvtWrapper*)
{
    ++m_attaches;
    if (m_engine)
        return;
    // Without the LISP module the document has no engine.
    if (auto create = reinterpret_cast<KrCreateLISPFunction>(KrLISPModuleEntry("CreateKrLISP")))
        m_engine = create();
    if (m_engine) {
        // LISP is enabled for the document before the engine meets the kernel.
        CKrLispHelper::EnableLisp lisp(m_document);
        m_engine->AttachKernel(this);
    }
}

void CKrLISPKernelImpl::ReleaseEngine()
{
    CKrLISP* engine = m_engine;
    if (!engine)
        return;
    // The engine hears of the closing while m_engine is still set, so calls it makes back into the
    // kernel still find it. The member is cleared before the engine is destroyed, so that
    // evaluations arriving during destruction return false. A second release does nothing.
    engine->DocumentClosing();
    m_engine = nullptr;
    if (auto destroy = reinterpret_cast<KrDeleteLISPFunction>(KrLISPModuleEntry("DeleteKrLISP")))
        destroy(engine);
}

// Returns false only when there is no engine. An error result becomes an OdError exception, so
// callers must be ready to catch it; result is changed only when it was wanted or the evaluation
// was cancelled.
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

void CKrLISPKernelImpl::RunDocumentStartup()
{
    if (!m_engine)
        return;
    CKrLispHelper::EnableLisp lisp(m_document);
    m_engine->RunDocumentStartup();
}

void CKrLISPKernelImpl::CompleteDocumentStartup()
{
    if (m_engine)
        m_engine->CompleteDocumentStartup();
}

CKrString CKrLISPKernelImpl::LispGroup() const
{
    // A kernel without a document uses the group of id -1. Defining, finding and removing commands
    // all go through this name, so they must see the same document id.
    return GetLISPGroupName(m_document ? m_document->GetDocumentId() : OdInt16(-1));
}

OdEdCommandPtr CKrLISPKernelImpl::FindLispCommand(const QString& name) const
{
    OdEdCommandStackPtr stack = odedRegCmds();
    if (name.isEmpty() || !stack)
        return OdEdCommandPtr();
    try {
        return stack->lookupCmd(OdString(name), 3, OdString(LispGroup()));
    } catch (const OdError&) {
        // A lookup that throws is reported like a command that does not exist.
        return OdEdCommandPtr();
    }
}

OdInt16 CKrLISPKernelImpl::DefineCommand(const wchar_t* name, OdInt32 value)
{
    const QString upper = krlispkernel_detail::upperName(name);
    OdEdCommandStackPtr stack = odedRegCmds();
    if (upper.isEmpty() || !stack)
        return -1;
    const OdString group(LispGroup());
    // An earlier definition of the same name in this document's group is removed first, so that
    // defining a command again replaces it.
    if (FindLispCommand(upper))
        stack->removeCmd(group, OdString(upper));
    auto command = OdRxObjectImpl<CKrLISPCommand>::createObject();
    // The command keeps a plain pointer to this kernel and goes through it for the document and
    // the evaluation each time it runs.
    command->init(group, OdString(upper), value, this);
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
    if (!stack || !FindLispCommand(upper))
        return -1;
    return stack->removeCmd(OdString(LispGroup()), OdString(upper)) ? 0 : -1;
}

OdInt16 CKrLISPKernelImpl::SetCommandHelp(const wchar_t* name, const wchar_t* file, const wchar_t* topic)
{
    const OdEdCommandPtr found = FindLispCommand(krlispkernel_detail::upperName(name));
    // Only commands created by DefineCommand carry help, so anything else found under the name
    // answers -1.
    auto* command = dynamic_cast<CKrLISPCommand*>(found.get());
    if (!command)
        return -1;
    command->SetHelp(CKrString(file ? QString::fromWCharArray(file) : QString()),
                     CKrString(topic ? QString::fromWCharArray(topic) : QString()));
    // Stored: a success (not a failure, as an answer of -1 would say).
    return 0;
}

OdInt16 CKrLISPKernelImpl::UndefineCommand(const wchar_t* name, int mode)
{
    const QString upper = krlispkernel_detail::upperName(name);
    OdEdCommandStackPtr stack = odedRegCmds();
    if (upper.isEmpty() || !stack)
        return -1;
    OdEdCommandPtr command;
    try {
        // No group is passed here, unlike in FindLispCommand, so the lookup is not tied to this
        // document's LISP commands.
        command = stack->lookupCmd(OdString(upper), 3);
    } catch (const OdError&) {
        return -1;
    }
    if (!command)
        return -1;
    // Mode 0 undefines the command and mode 1 brings it back; any other mode changes nothing, yet
    // still answers 1 because the command was found.
    if (mode == 0 || mode == 1)
        command->undefine(mode == 0);
    return 1;
}

void* CKrLISPKernelImpl::LoadLibraryModule(const wchar_t* file)
{
    return file ? KrLoadModuleLibrary(CKrString(QString::fromWCharArray(file))) : nullptr;
}

OdDbDatabase* CKrLISPKernelImpl::GetDatabase()
{
    return m_document ? m_document->GetDatabase().get() : nullptr;
}

int CKrLISPKernelImpl::GetErrno()
{
    auto* drawing = dynamic_cast<CKrDatabase*>(GetDatabase());
    // Without a drawing of the program's own database class the answer is 123.
    return drawing ? drawing->getERRNO() : 123;
}

int CKrLISPKernelImpl::SetErrno(int value)
{
    auto* drawing = dynamic_cast<CKrDatabase*>(GetDatabase());
    return drawing && drawing->setERRNO(OdInt16(value)) ? 1 : 0;
}

bool CKrLISPKernelImpl::CanLoad(const wchar_t* file, CKrString* why)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrSecurity* security = services ? services->GetSecurity() : nullptr;
    // Without the security object nothing is let in.
    const CKrString path(file ? QString::fromWCharArray(file) : QString());
    // All three must hold: a file name, a security object and its consent. A null name is refused
    // without asking.
    const bool allowed = file && security && security->CanLoad(path);
    if (!allowed) {
        CKrString reason = security && file ? security->RefusalReason(path) : CKrString();
        if (reason.isEmpty())
            reason = CKrString(QStringLiteral("refused by the load check"));
        // The engine says so in the command window; the system log keeps it.
        KR_LOG("vc-system-logfile", "vc_system_logfile.log", "CKrLISPKernelImpl::CanLoad", 0x21, 1,
               QStringLiteral("LISP did not load %1: %2").arg(QString(path), QString(reason)));
        if (why)
            *why = reason;
    }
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
            // The lambda holds the editor's smart pointer along with the raw one, which keeps the
            // object alive until the call has run.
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
    // The notice depends on the count before and after, so clearing an empty set tells nobody.
    const int before = GetCount();
    CKrSelectionSetImplPrivate::Clear();
    if (before != 0)
        krPickfirstChanged();
}

bool CKrMainSelectionSet::Remove(const OdDbObjectId& id)
{
    const int before = GetCount();
    const bool removed = CKrSelectionSetImplPrivate::Remove(id);
    // The count decides, not the returned flag: a removal that leaves the size unchanged sends no
    // notice.
    if (GetCount() != before)
        krPickfirstChanged();
    return removed;
}

bool CKrMainSelectionSet::Append(const OdDbObjectId& id)
{
    const int before = GetCount();
    const bool appended = CKrSelectionSetImplPrivate::Append(id);
    // Appending an object that leaves the count as it was, such as from 3 to 3, sends no notice.
    if (GetCount() != before)
        krPickfirstChanged();
    return appended;
}

void CKrMainSelectionSet::Update(const OdDbObjectId& id)
{
    // Changes to objects outside the selection are ignored, so the input points are not refreshed
    // for them.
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
