#include "KrActionMacroManagerImpl.h"
#include "KrActionRecordsImpl.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrLogger.h"
#include "KrPathMacros.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdEdCommandStack.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
void logRefused(const char* function, const QString& message)
{
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", function, 0x21, 1, message);
}

OdEdCommand* commandOf(const CKrActionMacroImplPtr& macro)
{
    return static_cast<CKrCommand*>(macro.get());
}
} // namespace

CKrActionMacroManagerImpl::~CKrActionMacroManagerImpl()
{
    Release();
    if (m_classesRegistered) {
        KrUninitActionRecordClasses();
        UnregisterObjectAttachmentClass();
    }
}

CKrString CKrActionMacroManagerImpl::DefaultFolder()
{
    return CKrString(GetKrUserDataPath(0) + QStringLiteral("/Actions/"));
}

CKrHostAppServices* CKrActionMacroManagerImpl::Host() const
{
    if (m_host)
        return m_host;
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

CKrString CKrActionMacroManagerImpl::ActionFolder(bool setDefault) const
{
    CKrHostAppServices* host = Host();
    if (!host)
        return CKrString();
    if (setDefault && host->getACTPATH().isEmpty())
        host->setACTPATH(OdString(DefaultFolder()));
    // A list of folders: the first one holds the macros.
    return CKrString(host->getACTPATH().split(QLatin1Char(';'), Qt::SkipEmptyParts).value(0));
}

CKrString CKrActionMacroManagerImpl::MacroFilePath(const CKrString& name) const
{
    const CKrString folder = ActionFolder(false);
    if (folder.isEmpty())
        return CKrString();
    return CKrString(folder + QLatin1Char('/') + name + QStringLiteral(".am"));
}

CKrString CKrActionMacroManagerImpl::NewMacroName()
{
    return CKrString(QStringLiteral("ActionMacro%1").arg(m_nextNumber++, 3, 10, QLatin1Char('0')));
}

int CKrActionMacroManagerImpl::FindMacroIndex(const CKrString& name, CKrActionMacroImpl** macro) const
{
    for (int i = 0; i < int(m_macros.size()); ++i) {
        if (m_macros[i]->GetName().compare(name, Qt::CaseInsensitive) == 0) {
            if (macro)
                *macro = m_macros[i].get();
            return i;
        }
    }
    if (macro)
        *macro = nullptr;
    return -1;
}

CKrActionMacro* CKrActionMacroManagerImpl::FindMacro(const CKrString& name) const
{
    CKrActionMacroImpl* macro = nullptr;
    FindMacroIndex(name, &macro);
    return macro;
}

CKrActionMacro* CKrActionMacroManagerImpl::GetMacroAt(int index) const
{
    return index >= 0 && index < GetMacroCount() ? m_macros[index].get() : nullptr;
}

QString CKrActionMacroManagerImpl::CheckNewName(const CKrString& name, const CKrActionMacroImpl* except,
                                                bool typed) const
{
    const QString problem = KrMacroNameProblem(name, typed);
    if (!problem.isEmpty())
        return problem;
    CKrActionMacroImpl* macro = nullptr;
    if (FindMacroIndex(name, &macro) >= 0 && macro != except)
        return QCoreApplication::translate("CKrActionMacroImpl", "An action macro \"%1\" exists already.")
            .arg(macro->GetName());
    const OdEdCommandPtr command = odedRegCmds()->lookupCmd(OdString(name));
    if (command && (!except || command.get() != static_cast<const OdEdCommand*>(except)))
        return QCoreApplication::translate("CKrActionMacroImpl", "\"%1\" is the name of a command.").arg(name);
    return QString();
}

CKrString CKrActionMacroManagerImpl::CheckNewMacroName(const CKrString& name) const
{
    return CKrString(CheckNewName(name));
}

bool CKrActionMacroManagerImpl::AddMacro(const CKrActionRecordArray& records, const CKrString& name, bool save)
{
    const QString refused = CheckNewName(name);
    if (!refused.isEmpty()) {
        logRefused("AddMacro", QStringLiteral("Action macro not added: %1").arg(refused));
        return false;
    }
    CKrActionMacroImplPtr macro = CreateActionMacro();
    macro->SetNames(name, name);
    macro->CopyRecords(records);
    odedRegCmds()->addCommand(commandOf(macro)); // an error goes to the caller; the macro is dropped
    m_macros.append(macro);
    if (save) {
        ActionFolder(true);
        if (!macro->SaveToFile(MacroFilePath(name))) {
            logRefused("AddMacro", QStringLiteral("Action macro %1 could not be written to %2")
                                       .arg(name, MacroFilePath(name)));
            return false;
        }
    }
    return true;
}

void CKrActionMacroManagerImpl::DeleteMacro(const CKrString& name)
{
    const int index = FindMacroIndex(name);
    if (index < 0)
        return;
    const CKrActionMacroImplPtr macro = m_macros[index];
    const CKrString path = MacroFilePath(macro->GetName());
    if (!path.isEmpty() && QFile::exists(path) && !QFile::remove(path))
        logRefused("DeleteMacro", QStringLiteral("Action macro file %1 could not be removed").arg(path));
    try {
        odedRegCmds()->removeCmd(commandOf(macro));
    } catch (const OdError&) {
    }
    m_macros.removeAt(index);
}

bool CKrActionMacroManagerImpl::RenameMacro(const CKrString& oldName, const CKrString& newName)
{
    CKrActionMacroImpl* macro = nullptr;
    if (FindMacroIndex(oldName, &macro) < 0)
        return false;
    if (!macro->EnsureLoaded()) {
        logRefused("RenameMacro", QStringLiteral("Action macro %1 not renamed: its file cannot be read").arg(oldName));
        return false;
    }
    const QString refused = CheckNewName(newName, macro);
    if (!refused.isEmpty()) {
        logRefused("RenameMacro", QStringLiteral("Action macro %1 not renamed: %2").arg(oldName, refused));
        return false;
    }
    const CKrString oldPath = MacroFilePath(macro->GetName());
    const CKrString oldMacroName = macro->GetName();
    // The file under the new name holds the new name; then the old one goes.
    macro->SetNames(newName, newName);
    const CKrString newPath = MacroFilePath(newName);
    if (!oldPath.isEmpty() && QFile::exists(oldPath)) {
        if (!macro->SaveToFile(newPath)) {
            macro->SetNames(oldMacroName, oldMacroName);
            logRefused("RenameMacro", QStringLiteral("Action macro file %1 could not be written").arg(newPath));
            return false;
        }
        if (QDir::cleanPath(oldPath) != QDir::cleanPath(newPath) && !QFile::remove(oldPath))
            logRefused("RenameMacro", QStringLiteral("Action macro file %1 could not be removed").arg(oldPath));
    }
    macro->SetNames(oldMacroName, oldMacroName);
    try {
        odedRegCmds()->removeCmd(static_cast<OdEdCommand*>(macro));
    } catch (const OdError&) {
    }
    macro->SetNames(newName, newName);
    try {
        odedRegCmds()->addCommand(macro);
    } catch (const OdError& e) {
        logRefused("RenameMacro", QStringLiteral("Action macro %1 not registered: %2").arg(newName, e.description()));
    }
    return true;
}

bool CKrActionMacroManagerImpl::CopyMacro(const CKrString& sourceName, const CKrString& newName)
{
    CKrActionMacroImpl* source = nullptr;
    if (FindMacroIndex(sourceName, &source) < 0)
        return false;
    // Held: the source stays while the copy is made.
    const CKrActionMacroImplPtr held(source);
    if (!source->EnsureLoaded())
        return false;
    return AddMacro(source->GetRecords(), newName, true);
}

void CKrActionMacroManagerImpl::RunMacro(const CKrString& name)
{
    CKrActionMacroImpl* macro = nullptr;
    CKrSystemServices* services = GetKrSystemServices();
    if (FindMacroIndex(name, &macro) < 0 || !services || !KrActionsActiveDocument())
        return;
    OdResBufPtr chain = OdResBuf::newRb(kRtString, OdString(macro->GetName()));
    chain->setNext(OdResBuf::newRb(kRtNone));
    services->PostCommand(nullptr, chain);
}

void CKrActionMacroManagerImpl::LoadMacros(CKrHostAppServices* host)
{
    if (host)
        m_host = host;
    if (!m_classesRegistered) {
        if (!KrActionRecordClassesRegistered())
            KrInitActionRecordClasses();
        if (!odrxFindClass(OdString("CKrObjectAttachment")))
            RegisterObjectAttachmentClass();
        m_classesRegistered = true;
    }
    const CKrString folder = ActionFolder(true);
    if (folder.isEmpty())
        return;
    // Only the names are read here; each macro's records when first needed.
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.am")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        CKrString name;
        if (!KrReadMacroFileName(CKrString(file.absoluteFilePath()), name)) {
            logRefused("LoadMacros", QStringLiteral("Action macro file %1 left out: it is no macro file")
                                         .arg(file.absoluteFilePath()));
            continue;
        }
        const QString refused = CheckNewName(name, nullptr, false);
        if (!refused.isEmpty()) {
            logRefused("LoadMacros", QStringLiteral("Action macro file %1 left out: %2")
                                         .arg(file.absoluteFilePath(), refused));
            continue;
        }
        CKrActionMacroImplPtr macro = CreateActionMacro();
        macro->SetNames(name, name);
        macro->SetDeferredFile(CKrString(file.absoluteFilePath()));
        try {
            odedRegCmds()->addCommand(commandOf(macro));
        } catch (const OdError& e) {
            logRefused("LoadMacros", QStringLiteral("Action macro %1 not registered: %2")
                                         .arg(macro->GetName(), e.description()));
            continue;
        }
        m_macros.append(macro);
    }
}

void CKrActionMacroManagerImpl::UnloadMacros(CKrHostAppServices* host)
{
    if (host)
        m_host = host;
    ActionFolder(true);
    // Only what changed since it was read or written goes back to its file.
    for (const CKrActionMacroImplPtr& macro : m_macros) {
        if (!macro->IsModified() || !macro->IsLoaded())
            continue;
        const CKrString path = MacroFilePath(macro->GetName());
        if (!macro->SaveToFile(path))
            logRefused("UnloadMacros", QStringLiteral("Action macro %1 could not be written to %2")
                                           .arg(macro->GetName(), path));
    }
    Release();
    if (m_classesRegistered) {
        KrUninitActionRecordClasses();
        UnregisterObjectAttachmentClass();
        m_classesRegistered = false;
    }
}

void CKrActionMacroManagerImpl::Release()
{
    for (const CKrActionMacroImplPtr& macro : m_macros) {
        try {
            odedRegCmds()->removeCmd(commandOf(macro));
        } catch (const OdError&) {
        }
    }
    m_macros.clear();
}

std::unique_ptr<CKrActionMacroManager> CreateKrActionMacroManager()
{
    return std::make_unique<CKrActionMacroManagerImpl>();
}
