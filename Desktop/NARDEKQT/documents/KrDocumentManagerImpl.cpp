#include "KrDocumentManagerImpl.h"
#include "KrHvtWrapper.h"
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include "KrServices.h"
#include "KrSystemServices.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

CKrDocumentImpl::CKrDocumentImpl(const CKrString& fileName, const OdDbDatabasePtr& database)
    : m_fileName(fileName), m_database(database), m_hvtWrapper(std::make_unique<CHvtWrapper>(this))
{
}

CKrDocumentImpl::~CKrDocumentImpl() = default;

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

CKrDocumentManagerImpl::CKrDocumentManagerImpl() = default;

CKrDocumentManagerImpl::~CKrDocumentManagerImpl() = default;

CKrDocumentImpl* CKrDocumentManagerImpl::OpenDocument(const CKrString& fileName, const CKrString& password)
{
    Q_UNUSED(password);
    for (const auto& doc : m_documents) {
        if (QFileInfo(doc->GetFileName()) == QFileInfo(fileName)) {
            SetActiveDocument(doc.get());
            return doc.get();
        }
    }
    // No drawing reader is available yet, so no file can be opened.
    if (CKrSystemServices* services = GetKrSystemServices())
        services->ShowAlert(
            CKrString(QCoreApplication::translate("CKrDocumentManagerImpl", "Cannot open drawing %1.").arg(fileName)),
            CKrString(QCoreApplication::translate("CKrDocumentManagerImpl", "Error")), 0x10);
    return nullptr;
}

CKrDocumentImpl* CKrDocumentManagerImpl::NewDocument(const CKrString& templatePath)
{
    Q_UNUSED(templatePath);
    const CKrString name(QStringLiteral("Drawing%1.dwg").arg(++m_newCount));
    m_documents.push_back(std::make_unique<CKrDocumentImpl>(name, OdDbDatabasePtr::checked(OdDbDatabase::pseudoConstructor().get())));
    CKrDocumentImpl* created = m_documents.back().get();
    Notify([created](CKrDocumentManagerReactor* r) { r->documentCreated(created); });
    SetActiveDocument(created);
    return created;
}

void CKrDocumentManagerImpl::CloseDocument(CKrDocument* document)
{
    for (auto it = m_documents.begin(); it != m_documents.end(); ++it) {
        if (it->get() != document)
            continue;
        CKrDocumentImpl* doomed = it->get();
        Notify([doomed](CKrDocumentManagerReactor* r) { r->documentToBeDestroyed(doomed); });
        it = std::find_if(m_documents.begin(), m_documents.end(), [doomed](const auto& d) { return d.get() == doomed; });
        if (it == m_documents.end())
            return;
        const bool wasActive = m_active == it->get();
        m_documents.erase(it);
        if (wasActive)
            m_active = m_documents.empty() ? nullptr : m_documents.back().get();
        return;
    }
}

void CKrDocumentManagerImpl::CloseAllDocuments()
{
    while (!m_documents.empty())
        CloseDocument(m_documents.back().get());
}

void CKrDocumentManagerImpl::SetActiveDocument(CKrDocumentImpl* document)
{
    if (document && !IsOpenDocument(document))
        return;
    const bool changed = m_active != document;
    m_active = document;
    if (changed && document)
        Notify([document](CKrDocumentManagerReactor* r) { r->documentActivated(document); });
}

CKrDocumentImpl* CKrDocumentManagerImpl::GetDocument(int index) const
{
    return index >= 0 && index < int(m_documents.size()) ? m_documents[size_t(index)].get() : nullptr;
}

bool CKrDocumentManagerImpl::IsOpenDocument(const CKrDocument* document) const
{
    for (const auto& doc : m_documents)
        if (doc.get() == document)
            return true;
    return false;
}

void CKrDocumentManagerImpl::UpdateAllDocuments() {}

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
