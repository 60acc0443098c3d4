#include "KrDocumentManagerImpl.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include <QCoreApplication>
#include <QFileInfo>

CKrDocumentImpl::CKrDocumentImpl(const CKrString& fileName, const OdDbDatabasePtr& database)
    : m_fileName(fileName), m_database(database)
{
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
    SetActiveDocument(m_documents.back().get());
    return m_active;
}

void CKrDocumentManagerImpl::CloseDocument(CKrDocument* document)
{
    for (auto it = m_documents.begin(); it != m_documents.end(); ++it) {
        if (it->get() != document)
            continue;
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
    if (!document || IsOpenDocument(document))
        m_active = document;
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
