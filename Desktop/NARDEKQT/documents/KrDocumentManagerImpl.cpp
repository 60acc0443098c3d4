#include "KrDocumentManagerImpl.h"
#include "KrWorkingSelectionSet.h"
#include "KrDocumentWindowManagerImpl.h"
#include "KrKitHooksModule.h"
#include "KrDocumentsSupport.h"
#include "KrApplication.h"
#include "KrDatabase.h"
#include "KrDisplayContext.h"
#include "KrDisplayDevice.h"
#include "KrDocumentWindowImpl.h"
#include "KrSharedDisplayContext.h"
#include "KrViDisplayDevice.h"
#include "KrDocInitCommand.h"
#include "KrDrawingQueries.h"
#include "KrEditor.h"
#include "KrEventHelperInfo.h"
#include "KrUnattended.h"
#include "KrFileData.h"
#include "KrHostAppServices.h"
#include "KrInterfaces.h"
#include "KrKernelFeatures.h"
#include "KrUnitsFormatter.h"
#include "KrMessageBox.h"
#include "KrServices.h"
#include "KrStartupSwitches.h"
#include "KrSystemServices.h"
#include "KrTestUtils.h"
#include "KrUI.h"
#include "KrXRef.h"
#include "OdAlloc.h"
#include "OdDbHeaderSetters.h"
#include <QHash>
#include <cmath>
#include "OdSysVarDict.h"
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include "OdGsView.h"
#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <set>

namespace {
QString managerTr(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

// Marks the documents of a switch of the active document while its
// notifications run: sinks of automation clients, and the calls served
// while they wait, may ask to close them meanwhile.
class SwitchScope
{
public:
    explicit SwitchScope(std::vector<const CKrDocument*>& list) : m_list(list) {}
    SwitchScope(const SwitchScope&) = delete;
    SwitchScope& operator=(const SwitchScope&) = delete;
    ~SwitchScope()
    {
        for (const CKrDocument* document : m_marked) {
            const auto found = std::find(m_list.begin(), m_list.end(), document);
            if (found != m_list.end())
                m_list.erase(found);
        }
    }
    void Mark(const CKrDocument* document)
    {
        if (!document)
            return;
        m_list.push_back(document);
        m_marked.push_back(document);
    }

private:
    std::vector<const CKrDocument*>& m_list;
    std::vector<const CKrDocument*> m_marked;
};




} // namespace

// --- editor reactor ------------------------------------------------------------

void CKrDocumentsEditorReactor::sysVarChanged(OdDbDatabase* database, const OdString& name)
{
    if (name != QLatin1String("LWDISPSCALE"))
        return;
    CKrDocument* document = database ? m_manager.FindDocumentByDatabase(database) : m_manager.GetActiveDocument();
    if (CKrDisplayDeviceBase* device = document ? document->GetDevice() : nullptr)
        device->Rebuild();
}

// --- the documents' states ------------------------------------------------------

const CKrActionRecorderState* CKrDocumentStatesImpl::GetActionRecorder(const CKrDocument* document) const
{
    return document ? document->GetActionRecorder() : nullptr;
}

bool CKrDocumentStatesImpl::IsViewportMaximized(const CKrDocument*) const
{
    return false;
}

bool CKrDocumentStatesImpl::GetActiveViewSize(const CKrDocument* document, OdGePoint2d& size) const
{
    OdGsView* view = document ? document->GetActiveView() : nullptr;
    if (!view)
        return false;
    OdGsDCRect rect;
    view->getViewport(rect);
    size = OdGePoint2d(std::abs(rect.width()), std::abs(rect.height()));
    return true;
}

// --- construction ----------------------------------------------------------------

namespace {
// The view query each live manager replaced, by manager.
QHash<const void*, OdDbShownViewQuery>& keptViewQueries()
{
    static QHash<const void*, OdDbShownViewQuery> kept;
    return kept;
}
} // namespace

CKrDocumentManagerImpl::CKrDocumentManagerImpl()
{
    // CMDACTIVE bit 8: a modal dialog of the GUI application is open.
    KrSetModalDialogQuery([] { return IsGuiApplication() && QApplication::activeModalWidget() != nullptr; });
    m_editor = odedEditor();
    if (m_editor)
        m_editor->addReactor(&m_editorReactor);
    // New and open post the initialisation command: it exists while the
    // kit runs (the system services register it when they start the kit).
    KrEnsureDocInitCommand();
    if (!GetKrDocumentStates())
        SetKrDocumentStates(&m_states);
    // Undo and redo of in-place editing reach the documents' working sets
    // and backgrounds.
    CKrDocumentsInPlaceEditView::Register(true);
    // The main window places the drawing windows through the manager of
    // this folder.
    if (IsGuiApplication())
        SetKrDocumentWindowManagerMaker(&CKrDocumentWindowManagerImpl::Create);
    // Previews of a drawing take the shape of the view that shows it.
    SetKrDeviceSizeQuery([this](const OdDbDatabase* database, int& width, int& height) {
        CKrDocument* document = FindDocumentByDatabase(database);
        QWidget* view = document ? document->FindViewWidget() : nullptr;
        if (!view)
            return false;
        width = view->width();
        height = view->height();
        return true;
    });
    // VIEWCTR, VIEWSIZE, TARGET, VIEWDIR and VIEWTWIST: the view that shows
    // the drawing in its document, in the drawing's user coordinates. The
    // query that another manager set before comes back when this one goes.
    keptViewQueries().insert(this, odDbShownViewQuery());
    odDbSetShownViewQuery([this](const OdDbDatabase* database, OdDbShownView& shown) {
        CKrDocument* document = FindDocumentByDatabase(database);
        OdGsView* view = document ? document->GetActiveView() : nullptr;
        if (!view)
            return false;
        const OdGeVector3d direction = view->viewDirection().normal();
        shown.center = view->target();
        shown.target = view->target();
        shown.direction = direction;
        shown.height = view->visibleFieldHeight();
        // The twist: the angle from the up direction of an untwisted view
        // (world Z on the view plane, world Y when looking along Z) to the
        // view's own, turned clockwise (the drawing turns the other way).
        OdGeVector3d plainUp = OdGeVector3d(0, 0, 1) - direction * direction.z;
        if (plainUp.length() < 1e-9)
            plainUp = OdGeVector3d(0, 1, 0) - direction * direction.y;
        plainUp = plainUp.normal();
        const OdGeVector3d plainRight = plainUp.crossProduct(direction);
        const OdGeVector3d up = view->upVector();
        double twist = std::atan2(up.dotProduct(plainRight), up.dotProduct(plainUp));
        if (twist < 0.0)
            twist += 2.0 * M_PI;
        shown.twist = std::abs(twist - 2.0 * M_PI) < 1e-12 ? 0.0 : twist;
        if (const auto* drawing = dynamic_cast<const CKrDatabase*>(database))
            if (const CKrUnitsFormatter* units = drawing->GetUnitsFormatter()) {
                shown.center = units->PointToUCS(shown.center);
                shown.target = shown.center;
                const OdGePoint3d tip = units->PointToUCS(view->target() + direction);
                shown.direction = tip - shown.center;
            }
        return true;
    });
}

CKrDocumentManagerImpl::~CKrDocumentManagerImpl()
{
    if (GetKrDocumentStates() == &m_states)
        SetKrDocumentStates(nullptr);
    CKrDocumentsInPlaceEditView::Register(false);
    SetKrDeviceSizeQuery(nullptr);
    odDbSetShownViewQuery(keptViewQueries().take(this));
    if (m_editor)
        m_editor->removeReactor(&m_editorReactor);
    // Documents left open go without events: nothing hears them any more.
    std::vector<std::shared_ptr<CKrDocumentImpl>> documents;
    {
        std::lock_guard<std::mutex> lock(m_documentsMutex);
        documents.swap(m_documents);
    }
    SetActive(nullptr);
    for (const auto& document : documents)
        document->SetManager(nullptr);
    m_closedInCommand->clear();
}

// --- delivery ----------------------------------------------------------------------

void CKrDocumentManagerImpl::Deliver(const std::function<void(CKrDocumentManagerReactor*)>& event)
{
    if (m_iterationDepth == 0)
        m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), nullptr), m_reactors.end());
    const int depth = m_iterationDepth++;
    struct Restore
    {
        int& depth;
        int value;
        ~Restore() { depth = value; }
    } restore{m_iterationDepth, depth};
    const size_t count = m_reactors.size();
    for (size_t i = 0; i < count; ++i)
        if (CKrDocumentManagerReactor* reactor = m_reactors[i])
            event(reactor);
}

void CKrDocumentManagerImpl::FireDocumentCreateStarted(CKrDocument* d)
{
    Deliver([d](CKrDocumentManagerReactor* r) { r->DocumentCreateStarted(d); });
}

void CKrDocumentManagerImpl::FireDocumentCreated(CKrDocument* d)
{
    Deliver([d](CKrDocumentManagerReactor* r) { r->DocumentCreated(d); });
}

void CKrDocumentManagerImpl::FireDatabaseAttached(CKrDocument* d)
{
    Deliver([d](CKrDocumentManagerReactor* r) { r->DatabaseAttached(d); });
}

void CKrDocumentManagerImpl::FireDatabaseDetached(CKrDocument* d)
{
    Deliver([d](CKrDocumentManagerReactor* r) { r->DatabaseDetached(d); });
}

void CKrDocumentManagerImpl::FireDocumentToBeActivated(CKrDocument* d)
{
    Deliver([d](CKrDocumentManagerReactor* r) { r->DocumentToBeActivated(d); });
}

void CKrDocumentManagerImpl::FireDocumentToBeDeactivated(CKrDocument* d)
{
    Deliver([d](CKrDocumentManagerReactor* r) { r->DocumentToBeDeactivated(d); });
}

void CKrDocumentManagerImpl::FireDocumentActivated(CKrDocument* d)
{
    Deliver([d](CKrDocumentManagerReactor* r) { r->DocumentActivated(d); });
}

void CKrDocumentManagerImpl::FireDocumentBecameCurrent(CKrDocument* d)
{
    Deliver([d](CKrDocumentManagerReactor* r) { r->DocumentBecameCurrent(d); });
}

void CKrDocumentManagerImpl::FireDocumentActivationModified(bool activated)
{
    Deliver([activated](CKrDocumentManagerReactor* r) { r->DocumentActivationModified(activated); });
}

void CKrDocumentManagerImpl::AddReactor(CKrDocumentManagerReactor* reactor)
{
    if (reactor && std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end())
        m_reactors.push_back(reactor);
}

void CKrDocumentManagerImpl::RemoveReactor(CKrDocumentManagerReactor* reactor)
{
    const auto it = std::find(m_reactors.begin(), m_reactors.end(), reactor);
    if (reactor && it != m_reactors.end())
        *it = nullptr; // compacted by the next outermost delivery
    if (m_iterationDepth == 0)
        m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), nullptr), m_reactors.end());
}

bool CKrDocumentManagerImpl::HasReactor(CKrDocumentManagerReactor* reactor) const
{
    return reactor && std::find(m_reactors.begin(), m_reactors.end(), reactor) != m_reactors.end();
}

// --- the list ------------------------------------------------------------------------

CKrDocumentImpl* CKrDocumentManagerImpl::Find(const CKrDocument* document) const
{
    if (!document)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_documentsMutex);
    for (const auto& d : m_documents)
        if (d.get() == document)
            return d.get();
    return nullptr;
}

int CKrDocumentManagerImpl::GetDocumentCount() const
{
    std::lock_guard<std::mutex> lock(m_documentsMutex);
    return int(m_documents.size());
}

CKrDocument* CKrDocumentManagerImpl::GetDocument(int index) const
{
    std::lock_guard<std::mutex> lock(m_documentsMutex);
    return index >= 0 && index < int(m_documents.size()) ? m_documents[size_t(index)].get() : nullptr;
}

bool CKrDocumentManagerImpl::IsOpenDocument(const CKrDocument* document) const
{
    return Find(document) != nullptr;
}

CKrDocument* CKrDocumentManagerImpl::FindDocumentByDatabase(const OdDbDatabase* database) const
{
    if (!database)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_documentsMutex);
    for (const auto& d : m_documents)
        if (d->GetKrDatabase() == database)
            return d.get();
    return nullptr;
}

CKrDocument* CKrDocumentManagerImpl::FindDocumentByPath(const CKrString& path) const
{
    const CKrString wanted = CKrFileData::ComparablePath(path);
    if (wanted.isEmpty())
        return nullptr;
    std::lock_guard<std::mutex> lock(m_documentsMutex);
    for (const auto& d : m_documents) {
        const CKrFileData* data = d->GetKrDatabase() ? d->GetKrDatabase()->GetFileData() : nullptr;
        if (data && !data->GetFileName().isEmpty() && CKrFileData::ComparablePath(data->GetFileName()) == wanted)
            return d.get();
    }
    return nullptr;
}

std::unique_ptr<CKrDocumentIterator> CKrDocumentManagerImpl::NewIterator() const
{
    std::vector<CKrDocument*> documents;
    {
        std::lock_guard<std::mutex> lock(m_documentsMutex);
        for (const auto& d : m_documents)
            documents.push_back(d.get());
    }
    return std::make_unique<CKrDocumentIteratorImpl>(std::move(documents));
}

std::shared_ptr<CKrDocument> CKrDocumentManagerImpl::GetDocumentRef(const CKrDocument* document) const
{
    std::lock_guard<std::mutex> lock(m_documentsMutex);
    for (const auto& d : m_documents)
        if (d.get() == document)
            return d;
    return nullptr;
}

std::shared_ptr<CKrDocument> CKrDocumentManagerImpl::GetActiveDocumentRef() const
{
    std::lock_guard<std::mutex> lock(m_activeMutex);
    return m_activeRef;
}

void CKrDocumentManagerImpl::SetActive(CKrDocument* document)
{
    m_active = document;
    const std::shared_ptr<CKrDocument> ref = GetDocumentRef(document);
    {
        std::lock_guard<std::mutex> lock(m_activeMutex);
        m_activeRef = ref;
    }
    // A view shared by the drawing windows serves the active drawing (its
    // window takes it back when the window manager makes it live).
    if (auto* window = document ? dynamic_cast<CKrDocumentWindowImpl*>(document->GetDocumentWindow()) : nullptr)
        if (CKrSharedDisplayContext* shared = window->GetSharedDisplayContext();
            shared && shared->GetCurrentDocument() != document && shared->GetDevice(document))
            shared->UseFor(document);
}

void CKrDocumentManagerImpl::QueueInput(CKrDocument* document, const CKrCommandExpressionPtr& expression)
{
    if (CKrDocumentImpl* d = Find(document))
        d->GetInputList1().append(expression);
}

void CKrDocumentManagerImpl::UpdateAllDocuments()
{
    std::vector<std::shared_ptr<CKrDocumentImpl>> documents;
    {
        std::lock_guard<std::mutex> lock(m_documentsMutex);
        documents = m_documents;
    }
    for (const auto& d : documents)
        d->OnIdle();
}

bool CKrDocumentManagerImpl::SwitchToDocument(int number)
{
    if (KrDocumentsFileTabState() == 0 || !m_tabs)
        return false;
    return m_tabs->SwitchToDocument(number);
}

// --- numbers and objects -----------------------------------------------------------

OdInt16 CKrDocumentManagerImpl::AllocateDocumentNumber() const
{
    std::set<int> used;
    {
        std::lock_guard<std::mutex> lock(m_documentsMutex);
        for (const auto& d : m_documents)
            used.insert(d->GetDocumentId());
    }
    int n = 0;
    while (used.count(n))
        ++n;
    return OdInt16(n);
}

std::shared_ptr<CKrDocumentImpl> CKrDocumentManagerImpl::CreateDocumentObject()
{
    void* memory = odrxAlloc(sizeof(CKrDocumentImpl));
    CKrDocumentImpl* document = nullptr;
    try {
        document = new (memory) CKrDocumentImpl;
    } catch (...) {
        odrxFree(memory);
        throw;
    }
    std::shared_ptr<CKrDocumentImpl> result(document, [](CKrDocumentImpl* d) {
        d->~CKrDocumentImpl();
        odrxFree(d);
    });
    result->SetManager(this);
    return result;
}

std::shared_ptr<CKrDocumentImpl> CKrDocumentManagerImpl::MakeDocument()
{
    std::shared_ptr<CKrDocumentImpl> document = CreateDocumentObject();
    FireDocumentCreateStarted(document.get());
    document->SetDocumentId(AllocateDocumentNumber());
    {
        std::lock_guard<std::mutex> lock(m_documentsMutex);
        m_documents.push_back(document);
    }
    document->Activate();
    return document;
}

void CKrDocumentManagerImpl::CancelDocumentCreation(CKrDocument* document)
{
    const bool suppressed = m_destroyEventsSuppressed;
    m_destroyEventsSuppressed = true;
    struct Restore
    {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{m_destroyEventsSuppressed, suppressed};
    if (!(KrDocumentsSdiMode() && m_active)) {
        Deliver([document](CKrDocumentManagerReactor* r) { r->DocumentCreateCanceled(document); });
        CloseDocument(document);
    }
}

// --- new -------------------------------------------------------------------------------

CKrDocument* CKrDocumentManagerImpl::NewDocument(const CKrString& templatePath, const CKrNewDocumentRequest& request,
                                                 const OdString& extraText, const CKrString& name)
{
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, kActivationEvent);
    if (!m_activationAllowed)
        return nullptr;
    const OdInt32 kind = request.kind;
    if (kind == 44) {
        CKrDocument* target = request.document;
        if (request.documentNumber >= 0)
            target = GetDocumentById(OdInt16(request.documentNumber));
        CKrDocumentImpl* document = Find(target);
        return document ? BuildDrawing(document, templatePath, request, name) : nullptr;
    }
    if (kind != 0 && kind != 1 && kind != 38 && kind != 39 && kind != 40)
        return nullptr;

    std::shared_ptr<CKrDocumentImpl> made;
    std::shared_ptr<CKrDocument> target;
    if (kind == 39) {
        target = GetDocumentRef(request.document);
    } else if (KrDocumentsSdiMode() && m_active) {
        target = GetDocumentRef(m_active);
    } else {
        made = MakeDocument();
        target = made;
    }
    const OdInt32 activeNumber = kind != 39 && m_active ? m_active->GetDocumentId() : -1;

    OdResBufPtr chain;
    OdResBufPtr tail;
    KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtString, OdString("._DOCINIT")));
    if (kind == 0 || kind == 1) {
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtShort, OdInt16(42)));
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtLong, activeNumber));
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtLong, OdInt32(0)));
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtLong, OdInt32(-1)));
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtLong, kind));
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtString, extraText));
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtString, OdString(name)));
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtString, OdString(templatePath)));
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtShort, OdInt16(0)));
    } else {
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtShort, OdInt16(kind)));
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtLong, activeNumber));
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtLong, OdInt32(0)));
    }
    CKrSystemServices::CKrExpressionParserData data;
    data.setFlag(0, 1);
    data.setFlag(1, 1);
    CKrSystemServices* services = GetKrSystemServices();
    const OdResBufPtr result = services ? services->SendStringToExecute(target.get(), &data, chain) : OdResBufPtr();
    const int type = result ? result->restype() : kRtError;
    if (type == kRtNorm || type == kRtNone)
        return target && target.get() == m_active ? target.get() : nullptr;
    if (made)
        CancelDocumentCreation(made.get());
    return nullptr;
}

CKrDocument* CKrDocumentManagerImpl::BuildDrawing(CKrDocumentImpl* target, const CKrString& templatePath,
                                                  const CKrNewDocumentRequest& request, const CKrString& name)
{
    CKrHostAppServices* host = KrDocumentsHost();
    const bool colorDependent = host && host->getPSTYLEPOLICY() != 0;
    const auto name_ = [&](CKrDatabase* database) {
        if (CKrFileData* data = database->GetFileData()) {
            data->SetFileName(name.isEmpty() ? CKrFileData::GetAutoName() : name);
            data->SetFileKind(-1);
            data->SetReadOnly(false);
        }
    };
    CKrDatabasePtr database;
    if (!templatePath.isEmpty()) {
        QString failure;
        try {
            database = CKrDatabase::LoadFile(templatePath, nullptr, OdString());
        } catch (const OdError& error) {
            failure = error.description();
        }
        if (database) {
            odDbSetPSTYLEMODE(database.get(), colorDependent);
            // A drawing made from a template is made now, not when the
            // template was.
            const OdDbDate local(OdTimeStamp(OdTimeStamp::kInitLocalTime));
            const OdDbDate universal(OdTimeStamp(OdTimeStamp::kInitUniversalTime));
            odDbSetTDCREATE(database.get(), local);
            odDbSetTDUCREATE(database.get(), universal);
            odDbSetTDUPDATE(database.get(), local);
            odDbSetTDUUPDATE(database.get(), universal);
            odDbSetTDINDWG(database.get(), OdDbDate(OdTimeStamp(OdTimeStamp::kInitZero)));
            // The template stays the template's: its lock goes.
            database->LockFile(false);
            name_(database.get());
            if (CKrFileData* data = database->GetFileData())
                data->SetTemplateFileName(templatePath);
            target->AttachDatabase(database);
            database->SetTitled(false);
        } else if (CKrSystemServices* services = GetKrSystemServices()) {
            // The user hears that the template was not used before the
            // drawing is made without it.
            QString text = managerTr("CKrDocumentManagerImpl", "The template %1 could not be loaded; the new drawing is made "
                                                        "without it.")
                               .arg(QString(templatePath));
            if (!failure.isEmpty())
                text += QLatin1Char('\n') + failure;
            services->WriteMessage(CKrString(text), target);
        }
    }
    if (!database && host) {
        const OdDb::MeasurementValue measurement =
            OdDb::MeasurementValue(1 - (request.unitsFlag & 1)); // bit 0: English units
        const OdDbDatabasePtr made = host->createDatabase(true, measurement);
        if (made) {
            auto* own = dynamic_cast<CKrDatabase*>(made.get());
            if (!own)
                throw OdError_NotThatKindOfClass(made->isA(), CKrDatabase::desc());
            database = CKrDatabasePtr(own);
            odDbSetPSTYLEMODE(database.get(), colorDependent);
            name_(database.get());
            target->AttachDatabase(database);
            database->SetTitled(false);
        }
    }
    if (!target->GetKrDatabase())
        return nullptr;
    if (KrDocumentsSdiMode() && m_active)
        return target;
    FireDocumentCreated(target);
    ActivateDocument(target);
    return target;
}

// --- close -----------------------------------------------------------------------------

bool CKrDocumentManagerImpl::IsClosingDocument(const CKrDocument* document) const
{
    return document && std::find(m_closing.begin(), m_closing.end(), document) != m_closing.end();
}

bool CKrDocumentManagerImpl::IsSwitchingDocument(const CKrDocument* document) const
{
    return document && std::find(m_switching.begin(), m_switching.end(), document) != m_switching.end();
}

void CKrDocumentManagerImpl::CloseDocument(CKrDocument* document)
{
    CKrDocumentImpl* closing = Find(document);
    // The reactors of a close (an automation client's event sink among
    // them) may ask for the same close again while they run: the close
    // that runs goes on, the other does nothing. A document that a switch
    // makes active (or leaves) is not closed under that switch either.
    if (!closing || IsClosingDocument(closing) || IsSwitchingDocument(closing))
        return;
    m_closing.push_back(closing);
    struct Closing
    {
        std::vector<const CKrDocument*>& list;
        const CKrDocument* document;
        ~Closing() { list.erase(std::remove(list.begin(), list.end(), document), list.end()); }
    } closingScope{m_closing, closing};
    const std::shared_ptr<CKrDocument> hold = GetDocumentRef(closing);
    const bool wasActive = closing == m_active;
    if (wasActive) {
        CKrDatabase* database = closing->GetKrDatabase();
        const OdEditorPtr editor = odedEditor();
        if (editor) {
            auto* programEditor = dynamic_cast<CKrEditor*>(editor.get());
            if (!programEditor)
                throw OdError_NotThatKindOfClass(editor->isA(), CKrEditor::desc());
            programEditor->AllowVeto();
            programEditor->fire_beginClose(database);
            if (programEditor->IsVeto()) {
                programEditor->fire_closeAborted(database);
                return;
            }
        }
        FireDocumentToBeDeactivated(closing);
    }
    // The drawing as it is now, after the notifications.
    CKrDatabase* database = closing->GetKrDatabase();
    // Only the lock that this drawing holds goes; a lock file of another
    // session (a template's, a file open elsewhere) stays.
    if (database)
        if (const CKrFileData* data = database->GetFileData(); data && !data->IsReadOnly())
            database->LockFile(false);
    CKrDocument* proposal = nullptr;
    if (KrDocumentsFileTabState() == 1 && m_tabs)
        proposal = m_tabs->GetNextDocumentAfterClose(closing);
    if (!m_destroyEventsSuppressed)
        Deliver([closing](CKrDocumentManagerReactor* r) { r->DocumentToBeDestroyed(closing); });
    const CKrString fileName = closing->GetFileName();
    closing->ResetState();
    {
        std::lock_guard<std::mutex> lock(m_documentsMutex);
        const auto listed = std::find_if(m_documents.begin(), m_documents.end(),
                                         [closing](const auto& d) { return d.get() == closing; });
        if (listed != m_documents.end())
            m_documents.erase(listed);
    }
    CKrDocument* next = nullptr;
    // The drawing that becomes active stays while the notifications run,
    // and no close takes it meanwhile.
    std::shared_ptr<CKrDocument> holdNext;
    SwitchScope switching(m_switching);
    if (wasActive) {
        if (proposal && Find(proposal))
            next = proposal;
        else
            next = GetDocument(GetDocumentCount() - 1);
        holdNext = GetDocumentRef(next);
        switching.Mark(next);
        SetActive(next);
    }
    // A context shared with other windows may be serving another document
    // by now: only a device of the closing document (or none) is let go.
    if (CKrDisplayContext* context = closing->GetDisplayContext();
        context && (!context->GetDevice() ||
                    static_cast<CKrDisplayDeviceBase*>(context->GetDevice()) == closing->GetDevice()))
        context->Release();
    if (!m_destroyEventsSuppressed)
        Deliver([closing, &fileName](CKrDocumentManagerReactor* r) { r->DocumentDestroyed(closing, fileName); });
    if (next) {
        FireDocumentToBeActivated(next);
        FireDocumentActivated(next);
        FireDocumentBecameCurrent(next);
    }
    closing->SetManager(nullptr);
    // Closed from inside one of its own commands (its close command): that
    // command and the editor's end-of-command notice still use the
    // document's command context, so the document lives until control is
    // back in the event loop.
    // The manager keeps it (a close by QUIT never gets back to the loop:
    // then it goes with the manager, as the drawings left open do).
    if (closing->IsCommandActive() && QCoreApplication::instance()) {
        m_closedInCommand->push_back(hold);
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [kept = std::weak_ptr<KeptDocuments>(m_closedInCommand)] {
                               if (const auto documents = kept.lock())
                                   documents->clear();
                           });
    }
}

void CKrDocumentManagerImpl::CloseAllDocuments()
{
    for (int i = GetDocumentCount(); i >= 1; --i)
        if (CKrDocument* document = GetDocument(i - 1))
            CloseDocument(document);
}

// --- activation --------------------------------------------------------------------

void CKrDocumentManagerImpl::TellUI(bool noDocument)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (CKrUI* ui = services ? services->GetUI() : nullptr)
        ui->SetNoDocumentState(noDocument, false);
}

CKrDocument* CKrDocumentManagerImpl::ActivateDocument(CKrDocument* document)
{
    CKrDocument* previous = m_active;
    CKrDocumentImpl* next = Find(document);
    if (!m_activationAllowed || !next || next == m_active)
        return previous;
    // Both drawings stay while the notifications run, and no close takes
    // them meanwhile.
    const std::shared_ptr<CKrDocument> holdPrevious = GetDocumentRef(previous);
    const std::shared_ptr<CKrDocument> holdNext = GetDocumentRef(next);
    SwitchScope switching(m_switching);
    switching.Mark(previous);
    switching.Mark(next);
    if (previous) {
        FireDocumentToBeDeactivated(previous);
        FireDocumentActivationModified(false);
    } else {
        TellUI(false);
    }
    FireDocumentToBeActivated(next);
    SetActive(next);
    FireDocumentActivationModified(true);
    FireDocumentActivated(next);
    FireDocumentBecameCurrent(next);
    if (CKrUserIO* io = next->GetUserIO())
        io->DocumentActivated();
    return previous;
}

CKrDocument* CKrDocumentManagerImpl::ActivateDocumentByWindow(QWidget* window)
{
    if (!m_activationAllowed)
        return nullptr;
    CKrDocument* previous = m_active;
    if (!window || (m_active && m_active->GetDocumentWidget() == window))
        return previous;
    std::vector<std::shared_ptr<CKrDocumentImpl>> documents;
    {
        std::lock_guard<std::mutex> lock(m_documentsMutex);
        documents = m_documents;
    }
    for (const auto& d : documents)
        if (d->GetDocumentWidget() == window) {
            // The same steps as any activation, the UI's no-document state
            // and the input service included.
            ActivateDocument(d.get());
            break;
        }
    return previous;
}

void CKrDocumentManagerImpl::DeactivateActiveDocument()
{
    CKrDocument* active = m_active;
    if (!active)
        return;
    FireDocumentToBeDeactivated(active);
    FireDocumentActivationModified(false);
    SetActive(nullptr);
    TellUI(true);
}

// --- resources ---------------------------------------------------------------------

void* CKrDocumentManagerImpl::OwnModuleHandle()
{
    // The program's own handle, as the dynamic linker gives it.
    static void* const handle = dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
    return handle;
}

namespace {
// The compatibility UI module takes the resource module now on top.
void forwardResourceModule(void* module)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (CKrMFCUI* mfcui = services ? services->GetMFCUI() : nullptr)
        mfcui->SetResourceModule(module);
}
} // namespace

void CKrDocumentManagerImpl::PushResourceModule(void* module)
{
    m_resourceModules.push_back(module);
    m_currentResourceModule = module;
    forwardResourceModule(module);
}

void CKrDocumentManagerImpl::PushOwnResourceModule()
{
    PushResourceModule(OwnModuleHandle());
}

void CKrDocumentManagerImpl::PopResourceModule()
{
    if (m_resourceModules.empty())
        return;
    m_resourceModules.pop_back();
    if (!m_resourceModules.empty()) {
        m_currentResourceModule = m_resourceModules.back();
        forwardResourceModule(m_currentResourceModule);
    }
}

// --- external references -----------------------------------------------------------

void CKrDocumentManagerImpl::CheckAndReportXrefFileNotFound(OdDbDatabase* database)
{
    if (!database || m_missingReferencesReported || CKrTestUtils::IsATFMode() || !CKrXRef::IsXRefMissing(database))
        return;
    const QString text = managerTr("CKrDatabase", "One or more externally referenced documents could not be loaded.");
    CKrSystemServices* services = GetKrSystemServices();
    CKrApplication* application = GetKrApplication();
    const bool quiet = (application && (application->IsEmbedding() ||
                                        application->GetStartupSwitches().IsIgnoreAllGiven())) ||
                       KrNobodyAnswers(false) || !IsGuiApplication();
    if (quiet) {
        if (services)
            services->WriteMessage(CKrString(text), nullptr);
    } else {
        CKrHostAppServices* host = KrDocumentsHost();
        const QString title = host ? QString(host->product()) : QString();
        CKrMessageBox::information(services ? services->GetMainWidget() : nullptr, title, text, QMessageBox::Ok);
    }
    m_missingReferencesReported = true;
}
