#include "KrDocumentManagerImpl.h"
#include "KrDatabase.h"
#include "KrDisplayDevice.h"
#include "KrDrawingQueries.h"
#include "KrKernelFeatures.h"
#include "KrCommandLineModule.h"
#include "KrExpressionParser.h"
#include "KrHostAppServices.h"
#include "KrHvtWrapper.h"
#include "KrInterfaces.h"
#include "KrInputModule.h"
#include "KrInputPointManagerImpl.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrThreadUtils.h"
#include "KrUserIO.h"
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

CKrDocumentImpl::CKrDocumentImpl(const CKrString& fileName, const OdDbDatabasePtr& database)
    : m_fileName(fileName), m_database(database), m_hvtWrapper(std::make_unique<CHvtWrapper>(this)),
      m_commandContext(CreateKrCommandContext(this)), m_userIO(CreateKrUserIO(this)),
      m_inputPoints(std::make_unique<CKrInputPointManagerImpl>(this))
{
}

CKrDocumentImpl::~CKrDocumentImpl()
{
    // The drawing may outlive its document.
    if (OdDbDatabase* database = m_database.get()) {
        database->removeReactor(&m_databaseReactor);
        if (CKrDatabase* own = dynamic_cast<CKrDatabase*>(database))
            own->RemoveHeaderReactor(&m_databaseReactor);
    }
    // The last reference may go on another thread: a widget is deleted on its own.
    if (QWidget* view = m_view.data()) {
        if (KrThreadUtils::IsMainThread())
            delete view;
        else
            view->deleteLater();
    }
}

bool CKrDocumentImpl::IsScriptRunning() const
{
    CKrScriptEngine* engine = GetKrScriptEngine();
    return engine && engine->IsScriptActive();
}

CKrExpressionParser* CKrDocumentImpl::GetCurrentExpressionParser() const
{
    CKrExpressionParser* parser = CKrExpressionParser::GetStaticExpressionParser();
    return parser && parser->GetDocument() == this ? parser : nullptr;
}

void CKrDocumentImpl::PopModelessFlag()
{
    if (!m_modeless.isEmpty())
        m_modeless.pop_back();
}

void CKrDocumentImpl::SetModelessOperation(bool on)
{
    if (!m_modeless.isEmpty())
        m_modeless.back() = on;
}

QWidget* CKrDocumentImpl::GetViewWidget()
{
    if (!m_view) {
        m_view = new QWidget;
        m_view->setObjectName(QStringLiteral("DrawingView"));
        m_view->setWindowTitle(QFileInfo(m_fileName).fileName());
        m_view->setMouseTracking(true);
    }
    return m_view.data();
}

bool CKrDocumentImpl::IsInsideActiveView(const QPoint& position) const
{
    return m_view && m_view->rect().contains(position);
}

CKrDlgPassword::CKrDlgPassword(const CKrString& fileName, QWidget* parent)
    : QDialog(parent), m_password(new QLineEdit(this))
{
    setWindowTitle(QCoreApplication::translate("CKrDlgPassword", "Password"));
    m_password->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QCoreApplication::translate("CKrDlgPassword", "Enter the password of %1:").arg(fileName), this));
    layout->addWidget(m_password);
    layout->addWidget(buttons);
}

CKrString CKrDlgPassword::GetPassword() const
{
    return CKrString(m_password->text());
}

namespace {
OdRxClass* g_documentClass = nullptr;
}

void CKrDocumentImpl::rxInit()
{
    g_documentClass = newOdRxClass(OdString("CKrDocumentImpl"), OdRxObject::desc(), nullptr, OdString("KRARX"));
}

void CKrDocumentImpl::rxUninit()
{
    if (!g_documentClass)
        throw OdError(eNotRegistered);
    deleteOdRxClass(g_documentClass);
    g_documentClass = nullptr;
}

CKrDocumentManagerImpl::CKrDocumentManagerImpl()
{
    // CMDACTIVE bit 8: a modal dialog of the GUI application is open.
    KrSetModalDialogQuery([] { return IsGuiApplication() && QApplication::activeModalWidget() != nullptr; });
    m_editor = odedEditor();
    if (m_editor)
        m_editor->addReactor(&m_editorReactor);
}

void CKrDocumentsEditorReactor::sysVarChanged(OdDbDatabase* database, const OdString& name)
{
    if (name != QLatin1String("LWDISPSCALE"))
        return;
    CKrDocument* document = database ? m_manager.FindDocumentByHandle(database) : m_manager.GetActiveDocument();
    if (CKrDisplayDeviceBase* device = document ? document->GetDevice() : nullptr)
        device->Rebuild();
}

OdInt16 CKrDocumentManagerImpl::NextDocumentId() const
{
    for (OdInt16 id = 1;; ++id)
        if (!GetDocumentById(id))
            return id;
}

CKrDocumentManagerImpl::~CKrDocumentManagerImpl()
{
    if (m_editor)
        m_editor->removeReactor(&m_editorReactor);
}

CKrDocument* CKrDocumentManagerImpl::OpenDocument(const CKrString& fileName, const CKrString& password)
{
    return OpenDocument(fileName, nullptr, CKrOpenOptions(), password);
}

CKrDocument* CKrDocumentManagerImpl::OpenDocument(const CKrString& fileName, QWidget* /*window*/,
                                                  const CKrOpenOptions& /*options*/, const CKrString& password)
{
    // Compared as clean absolute paths: two names of missing files are not
    // the same drawing (QFileInfo finds any two missing files equal).
    const QString wanted = QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
    for (const auto& doc : m_documents) {
        if (QDir::cleanPath(QFileInfo(doc->GetFileName()).absoluteFilePath()) == wanted) {
            SetActiveDocument(doc.get());
            return doc.get();
        }
    }
    // The drawing is read through the registered host services, which
    // reach the kit's reader; a file that can't be read is reported with
    // the reader's reason.
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    const auto refuse = [&](const QString& reason) -> CKrDocument* {
        if (services)
            services->ShowAlert(
                CKrString(QCoreApplication::translate("CKrDocumentManagerImpl", "Cannot open drawing %1.").arg(fileName)
                          + QLatin1Char('\n') + reason),
                CKrString(QCoreApplication::translate("CKrDocumentManagerImpl", "Error")), 0x10);
        return nullptr;
    };
    // A missing file is reported in the words of every other road that looks for a drawing; a file that is
    // there but can't be read says why.
    const QFileInfo info(fileName);
    if (!QString(fileName).isEmpty() && !info.exists() && !info.isSymLink()) {
        if (services)
            services->ShowAlert(
                CKrString(QCoreApplication::translate("CKrStartupSwitches", "Cannot find drawing %1.").arg(fileName)),
                CKrString(QCoreApplication::translate("CKrStartupSwitches", "Error")), 0x10);
        return nullptr;
    }
    if (info.isDir())
        return refuse(QCoreApplication::translate("CKrDocumentManagerImpl", "It is a folder, not a drawing."));
    if (!QString(fileName).isEmpty()) {
        QFile probe(fileName);
        if (!probe.open(QIODevice::ReadOnly))
            return refuse(QCoreApplication::translate("CKrDocumentManagerImpl", "The file cannot be read: %1.")
                              .arg(probe.errorString()));
    }
    if (!host)
        return refuse(QCoreApplication::translate("CKrDocumentManagerImpl", "No drawing reader is registered."));
    OdDbDatabasePtr database;
    try {
        database = host->readFile(OdString(fileName), false, false, Oda::kShareDenyNo, OdString(password));
    } catch (const OdError& e) {
        return refuse(e.description());
    }
    // A reader that answers nothing has told the user why.
    if (!database)
        return nullptr;
    CKrDocumentImpl* opened = AddDocument(std::make_shared<CKrDocumentImpl>(fileName, database));
    opened->SetDocumentId(NextDocumentId());
    opened->AttachDatabase();
    Notify([opened](CKrDocumentManagerReactor* r) { r->documentCreated(opened); });
    SetActiveDocument(opened);
    return opened;
}

CKrDocument* CKrDocumentManagerImpl::NewDocument(const CKrString& templatePath)
{
    Q_UNUSED(templatePath);
    const CKrString name(QStringLiteral("Drawing%1.dwg").arg(++m_newCount));
    // The host services make the program's drawing with its undo
    // controller; without them a plain drawing of the kit.
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    OdDbDatabasePtr database =
        host ? host->createDatabase(true) : OdDbDatabasePtr::checked(OdDbDatabase::desc()->create().get());
    CKrDocumentImpl* created = AddDocument(std::make_shared<CKrDocumentImpl>(name, database));
    created->SetDocumentId(NextDocumentId());
    created->AttachDatabase();
    Notify([created](CKrDocumentManagerReactor* r) { r->documentCreated(created); });
    SetActiveDocument(created);
    return created;
}

void CKrDocumentManagerImpl::CloseDocument(CKrDocument* document)
{
    auto it = std::find_if(m_documents.begin(), m_documents.end(),
                           [document](const auto& d) { return d.get() == document; });
    if (it == m_documents.end())
        return;
    // Keeps the document alive until the end of the close, whatever the reactors do.
    const std::shared_ptr<CKrDocumentImpl> doomed = *it;
    doomed->ResetForClosing();
    Notify([&doomed](CKrDocumentManagerReactor* r) { r->documentToBeDestroyed(doomed.get()); });
    it = std::find(m_documents.begin(), m_documents.end(), doomed);
    if (it == m_documents.end())
        return;
    {
        std::lock_guard<std::mutex> lock(m_documentsMutex);
        m_documents.erase(it);
    }
    if (m_active == doomed.get()) {
        m_active = m_documents.empty() ? nullptr : m_documents.back().get();
        SetActiveRef(m_documents.empty() ? nullptr : m_documents.back());
    }
}

void CKrDocumentManagerImpl::CloseAllDocuments()
{
    while (!m_documents.empty())
        CloseDocument(m_documents.back().get());
}

void CKrDocumentManagerImpl::SetActiveDocument(CKrDocument* document)
{
    if (document && !IsOpenDocument(document))
        return;
    const bool changed = m_active != document;
    m_active = document;
    SetActiveRef(GetDocumentRef(document));
    if (changed && document)
        Notify([document](CKrDocumentManagerReactor* r) { r->documentActivated(document); });
}

void CKrDocumentManagerImpl::SetActiveRef(const std::shared_ptr<CKrDocument>& document)
{
    std::lock_guard<std::mutex> lock(m_activeMutex);
    m_activeRef = document;
}

CKrDocumentImpl* CKrDocumentManagerImpl::AddDocument(std::shared_ptr<CKrDocumentImpl> document)
{
    std::lock_guard<std::mutex> lock(m_documentsMutex);
    m_documents.push_back(std::move(document));
    return m_documents.back().get();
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
    if (!document)
        return false;
    std::lock_guard<std::mutex> lock(m_documentsMutex);
    for (const auto& doc : m_documents)
        if (doc.get() == document)
            return true;
    return false;
}

CKrDocument* CKrDocumentManagerImpl::FindDocumentByHandle(const OdDbDatabase* database) const
{
    if (!database)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_documentsMutex);
    for (const auto& doc : m_documents)
        if (doc->GetDatabase().get() == database)
            return doc.get();
    return nullptr;
}

std::shared_ptr<CKrDocument> CKrDocumentManagerImpl::GetDocumentRef(const CKrDocument* document) const
{
    std::lock_guard<std::mutex> lock(m_documentsMutex);
    for (const auto& doc : m_documents)
        if (doc.get() == document)
            return doc;
    return nullptr;
}

std::shared_ptr<CKrDocument> CKrDocumentManagerImpl::GetActiveDocumentRef() const
{
    std::lock_guard<std::mutex> lock(m_activeMutex);
    return m_activeRef;
}

void CKrDocumentManagerImpl::UpdateAllDocuments() {}

void CKrDocumentManagerImpl::CheckAndReportXrefFileNotFound(OdDbDatabase* /*database*/)
{
    // The drawings of this build hold no external references: none is missing.
}

void CKrDocumentManagerImpl::QueueInput(CKrDocument* document, const CKrCommandExpressionPtr& expression)
{
    for (const auto& doc : m_documents)
        if (doc.get() == document)
            doc->GetInputList1().append(expression);
}

void CKrDocumentManagerImpl::AddReactor(CKrDocumentManagerReactor* reactor)
{
    if (reactor && !m_reactors.contains(reactor))
        m_reactors.append(reactor);
}

void CKrDocumentManagerImpl::RemoveReactor(CKrDocumentManagerReactor* reactor)
{
    const int i = m_reactors.indexOf(reactor);
    if (i >= 0)
        m_reactors[i] = nullptr; // compacted after the notification in progress
    if (!m_notifying)
        m_reactors.removeAll(nullptr);
}

bool CKrDocumentManagerImpl::HasReactor(CKrDocumentManagerReactor* reactor) const
{
    return reactor && m_reactors.contains(reactor);
}

template <class F>
void CKrDocumentManagerImpl::Notify(F f)
{
    ++m_notifying;
    for (int i = 0; i < m_reactors.size(); ++i)
        if (CKrDocumentManagerReactor* r = m_reactors.at(i))
            f(r);
    if (--m_notifying == 0)
        m_reactors.removeAll(nullptr);
}
