// The add-in manager at start-up and shut-down, with the profiles and the
// documents: the profile's add-in list, the start-up list files, the menu
// LISP files beside the customization groups, the start-up add-ins of every
// open document, and documents that close.
#include "KrAddinsImpl.h"
#include "KrApplication.h"
#include "KrDocumentManager.h"
#include "KrServices.h"
#include "KrSettings.h"
#include "KrStartupSwitches.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "KrUIItems.h"
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <memory>

namespace kraddinstartup_detail {
bool runsHeadless()
{
    CKrApplication* application = GetKrApplication();
    return application && application->GetStartupSwitches().IsHeadless();
}

// The open documents, in index order; none without the services or their
// document manager.
std::vector<CKrDocument*> openDocuments()
{
    std::vector<CKrDocument*> documents;
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return documents;
    try {
        CKrDocumentManager& manager = services->GetDocumentManager();
        for (int i = 0; i < manager.GetDocumentCount(); ++i)
            if (CKrDocument* document = manager.GetDocument(i))
                documents.push_back(document);
    } catch (...) {
        // No document manager: no documents.
    }
    return documents;
}

CKrDocument* activeDocument()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return nullptr;
    try {
        return services->GetDocumentManager().GetActiveDocument();
    } catch (...) {
        return nullptr;
    }
}
} // namespace kraddinstartup_detail

using namespace kraddinstartup_detail;

CKrApplicationsImpl::CKrApplicationsImpl() = default;

void CKrApplicationsImpl::LoadStartupModules()
{
    m_loadingEnabled = true;
    LoadApplicationsByMask(nullptr, CKrAppInfoImpl::kTx, 2);
    LoadApplicationsByMask(nullptr, CKrAppInfoImpl::kTx, 8);
}

void CKrApplicationsImpl::UnloadAllModules()
{
    UnloadApplicationsByMask(activeDocument(), 15, 63);
    m_loadingEnabled = false;
    // The libraries that demand loading brought in go too.
    UnloadAll();
}

bool CKrApplicationsImpl::ReadApplicationsFromProfile(CKrSettings& settings, const CKrString& path)
{
    CKrDocument* document = activeDocument();
    for (const CKrString& child : settings.GetChildGroups(path)) {
        const CKrString group(QString(path) + QLatin1Char('/') + QString(child));
        const CKrString name(settings.GetStringValue(group, CKrString(QStringLiteral("Name"))));
        auto* record = static_cast<CKrAppInfoImpl*>(FindApplication(name));
        // A record of the same file under that name (a demand-load entry of
        // the registry, one this list gave before) is the same add-in: it is
        // read again, never doubled.
        if (!record)
            record = FindRecordOfFile(name, settings.GetStringValue(group, CKrString(QStringLiteral("File"))));
        if (!record)
            record = CreateApplication(name);
        record->ReadFromProfile(settings, group);
        AddPair(document, record);
    }
    ReadKrxStartupList();
    ReadTxStartupList();
    return true;
}

CKrAppInfoImpl* CKrApplicationsImpl::FindRecordOfFile(const QString& name, const QString& file) const
{
    if (name.isEmpty() || file.isEmpty())
        return nullptr;
    const QString wanted = QDir::toNativeSeparators(file);
    for (const auto& app : m_apps)
        if (QString(app->GetName()).compare(name, Qt::CaseInsensitive) == 0 &&
            QString(app->GetModulePath()).compare(wanted, Qt::CaseInsensitive) == 0)
            return app.get();
    return nullptr;
}

void CKrApplicationsImpl::ProfileLoaded(CKrSettings& settings)
{
    ReadApplicationsFromProfile(settings, CKrString(QStringLiteral("/Applications")));
}

void CKrApplicationsImpl::ReadKrxStartupList()
{
    ReadStartupList(QStringLiteral("acad.rx"), QStringLiteral("krx"), CKrAppInfoImpl::kKrx);
}

void CKrApplicationsImpl::ReadTxStartupList()
{
    if (!runsHeadless())
        ReadStartupList(QStringLiteral("startup.rx"), QStringLiteral("tx"), CKrAppInfoImpl::kTx);
}

void CKrApplicationsImpl::LoadMenuLispFiles(CKrDocument* document)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrUI* ui = services ? services->GetUI() : nullptr;
    if (!ui || !document || !document->GetDatabase() || !services->GetKrAPI(document))
        return;
    QStringList candidates;
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> groups(ui->GetGroups());
    for (; groups && !groups->IsDone(); groups->Next()) {
        const CKrUIGroup* group = groups->Current();
        const QString file = group ? QString(group->GetFileName()) : QString();
        if (file.isEmpty())
            continue;
        const QFileInfo info(file);
        candidates << info.absolutePath() + QLatin1Char('/') + info.baseName() + QStringLiteral(".mnl");
    }
    // Loading runs LISP, which may load further groups: the list is taken first.
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isFile())
            LoadApplication(document, CKrString(candidate));
}

void CKrApplicationsImpl::LoadStartupApplicationsInAllDocuments()
{
    for (CKrDocument* document : openDocuments())
        LoadApplicationsByMask(document, 15, 2);
}

void CKrApplicationsImpl::UnloadStartupApplicationsFromAllDocuments()
{
    for (CKrDocument* document : openDocuments())
        UnloadApplicationsByMask(document, CKrAppInfoImpl::kLisp | CKrAppInfoImpl::kDll | CKrAppInfoImpl::kTx, 2);
}

void CKrApplicationsImpl::DocumentCreated(CKrDocument* document)
{
    if (CKrDocumentWindow* window = document ? document->GetDocumentWindow() : nullptr)
        window->ShowArrowCursor();
}

void CKrApplicationsImpl::DocumentToBeDestroyed(CKrDocument* document)
{
    UnloadApplicationsByMask(document, CKrAppInfoImpl::kLisp | CKrAppInfoImpl::kDll, 63);
}

void CKrApplicationsImpl::DocumentDestroyed(CKrDocument* document)
{
    m_pairs.erase(std::remove_if(m_pairs.begin(), m_pairs.end(), [document](const auto& p) { return p.first == document; }),
                  m_pairs.end());
}
