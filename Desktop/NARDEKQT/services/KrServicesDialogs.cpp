// Dialog folders and file dialogs of the system services.
#include "KrServicesDialogs.h"
#include "KrHostAppServices.h"
#include "KrPathMacros.h"
#include "KrProductData.h"
#include "KrProfileManager.h"
#include "KrSystemFilesImpl.h"
#include "KrSystemServicesImpl.h"
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Indexed by the dialog kind, 0 to 7, so the order matters and has to match the range checks in
// GetDialogFolder and SetDialogFolder. Kinds 0 and 6 share LASTOPENFOLDER.
const char* const kFolderVariables[] = {"LASTOPENFOLDER",   "LASTATTACHFOLDER", "LASTINSERTFOLDER",
                                        "LASTSHAPEFOLDER",  "LASTSCRIPTFOLDER", "LASTLISPFOLDER",
                                        "LASTOPENFOLDER",   "LASTPUBLISHFOLDER"};

// An empty folder stays empty; a separator added to it would turn "no folder" into the root. A
// forward slash at the end is accepted as well as the platform's own separator.
QString withSeparator(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator()))
        return folder;
    return folder + QDir::separator();
}

// Without a host the text is empty, which the callers treat as "nothing remembered".
CKrString textVariable(CKrHostAppServices* host, const char* name)
{
    return host ? CKrString(host->GetVariable(OdString(name))->getString()) : CKrString();
}

void setTextVariable(CKrHostAppServices* host, const char* name, const QString& value)
{
    if (host)
        host->SetVariable(OdString(name), OdResBuf::newRb(kRtString, OdString(value)));
}

// The folder of a chosen file: absolute, with a trailing separator.
QString folderOfPath(const QString& path)
{
    // An empty path must stop here, because QFileInfo would resolve it to the current directory.
    if (path.isEmpty())
        return QString();
    return QFileInfo(path).dir().absolutePath() + QDir::separator();
}

// Null without a profile manager or a current profile; callers then move on to their own fallback.
CKrSystemFiles* currentFiles(const KrSystemFilesContext& context)
{
    CKrProfile* profile = context.profiles ? context.profiles->GetCurrentProfile() : nullptr;
    return profile ? profile->GetSystemFiles() : nullptr;
}

// The first drawing folder; without one the documents folder.
QString firstDrawingFolder(const KrSystemFilesContext& context)
{
    if (CKrSystemFiles* files = currentFiles(context)) {
        const KrPathList drawings = files->GetDrawingsPaths();
        if (!drawings.empty())
            return drawings.front();
    }
    // The host's variable goes first, and Qt's documents location serves when it is empty or there
    // is no host.
    QString documents = textVariable(context.host, "MYDOCUMENTSPREFIX");
    if (documents.isEmpty())
        documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir::toNativeSeparators(withSeparator(documents));
}

// The first support folder; without one the user data folder.
QString firstSupportFolder(const KrSystemFilesContext& context)
{
    if (CKrSystemFiles* files = currentFiles(context)) {
        const KrPathList support = files->GetSupportPaths();
        if (!support.empty())
            return support.front();
    }
    return QDir::toNativeSeparators(withSeparator(GetKrUserDataPath(0, true, false, false)));
}

// The folder for kinds 0 to 5 when none is remembered. Kinds 3 to 5 reach the default branch. Kind
// 1 gives an empty text without a current profile instead of falling back to another folder.
QString fallbackFolder(int kind, const KrSystemFilesContext& context)
{
    switch (kind) {
    case 1:
        if (CKrSystemFiles* files = currentFiles(context))
            return files->GetXrefPath();
        return QString();
    case 0:
    case 2: return firstDrawingFolder(context);
    default: return firstSupportFolder(context);
    }
}
} // namespace

// The folder is written only when an answer is found: a kind outside 0 to 7, or a save without a
// document, leaves the caller's text as it was.
void CKrSystemServicesImpl::GetDialogFolder(int kind, CKrString& folder, const CKrDialogFolderContext* document)
{
    if (kind < 0 || kind > 7)
        return;
    const KrSystemFilesContext context = KrCurrentFilesContext();
    CKrHostAppServices* host = context.host;
    // Any value of REMEMBERFOLDERS other than 1 turns the remembered folders off, as does a
    // missing host.
    const bool remember = host && host->getREMEMBERFOLDERS() == 1;

    if (kind <= 5) {
        // For example, kind 4 gives LASTSCRIPTFOLDER if that is remembered and not empty,
        // otherwise the first support folder.
        const QString remembered = remember ? QString(textVariable(host, kFolderVariables[kind])) : QString();
        folder = CKrString(remembered.isEmpty() ? fallbackFolder(kind, context) : remembered);
        return;
    }
    if (kind == 7 && remember) {
        const CKrString publish = textVariable(host, "LASTPUBLISHFOLDER");
        if (!publish.isEmpty()) {
            folder = publish;
            return;
        }
    }

    // Save (and publish without a remembered folder).
    const QString r = remember ? QString(textVariable(host, "LASTOPENFOLDER")) : QString();
    if (!document)
        return;
    // An untitled drawing or one made from a template has no folder of its own to offer, so a
    // remembered or default one is used.
    if (document->IsUntitled() || document->IsFromTemplate()) {
        int ignoreSaved = 0;
        if (context.profiles && context.profiles->GetCurrentProfile())
            ignoreSaved = context.profiles->GetCurrentProfile()->GetSystemPreferences().GetUseDefaultFileLocationSetting();
        // The folder of this session wins only if it is set, the profile setting is 0, the drawing
        // is not from a template and remembering is on. With m_savedFolder "D:/out/" and
        // LASTOPENFOLDER "D:/jobs/", a plain untitled drawing then gets "D:/out/" and one from a
        // template "D:/jobs/". If LASTOPENFOLDER is empty too, the first drawing folder serves.
        if (m_savedFolder.isEmpty() || ignoreSaved != 0 || document->IsFromTemplate() || !remember)
            folder = CKrString(r.isEmpty() ? firstDrawingFolder(context) : r);
        else
            folder = m_savedFolder;
        return;
    }
    // A drawing with a file offers that file's folder, whatever is remembered. The folder is
    // created again if it has disappeared.
    const QString own = QFileInfo(document->GetFilePath()).absolutePath();
    if (!QFileInfo::exists(own))
        QDir().mkpath(own);
    folder = CKrString(QDir::toNativeSeparators(withSeparator(own)));
}

// Stores the folder whether or not REMEMBERFOLDERS is on; that setting is looked at when
// GetDialogFolder reads it back.
void CKrSystemServicesImpl::SetDialogFolder(int kind, const CKrString& path)
{
    if (kind < 0 || kind > 7)
        return;
    CKrHostAppServices* host = KrCurrentFilesContext().host;
    QString folder;
    // A save may pass a folder instead of a file. For an existing folder "D:/out" this keeps
    // "D:/out", where folderOfPath would take its parent "D:/". For the file "D:/out/a.dwg" both
    // give "D:/out".
    if (kind == 6) {
        const QFileInfo info(path);
        if (!path.isEmpty())
            folder = withSeparator(info.isDir() ? info.absoluteFilePath() : info.dir().absolutePath());
    } else {
        folder = folderOfPath(path);
    }
    // Open and save share one memory: the folder of this session and LASTOPENFOLDER. An empty path
    // clears both.
    if (kind == 0 || kind == 6) {
        if (m_savedFolder.isEmpty() || m_savedFolder != folder)
            m_savedFolder = CKrString(folder);
        setTextVariable(host, "LASTOPENFOLDER", QDir::toNativeSeparators(folder));
        // The file has to exist on disk already. A folder, or a name not yet written, leaves
        // SAVENAME unchanged.
        if (kind == 6 && !folder.isEmpty() && QFileInfo(path).isFile())
            setTextVariable(host, "SAVENAME", path);
        return;
    }
    setTextVariable(host, kFolderVariables[kind], QDir::toNativeSeparators(folder));
}

int CKrSystemServicesImpl::GetFileNameEx(int& result, CKrString* fileName, quint64 owner, int type,
                                         const CKrString& title, const CKrString& defaultName,
                                         const CKrString& extensions, const CKrString& dialogName, int* filterIndex,
                                         CKrString* folder, unsigned flags, int* codePage, KrFileItemPtr* item,
                                         bool remember)
{
    // The error goes both into the result and into the return value, and no dialog opens.
    if (!fileName)
        return result = KrFileNamePrompt::kError;
    // Drops whatever the string held before, so the dialog call starts with an empty name; a
    // suggested name travels in defaultName.
    fileName->clear();
    return CKrFileDialog::GetFileNameEx(result, fileName, owner, type, title, defaultName, extensions, dialogName,
                                        filterIndex, folder, flags, codePage, item, remember);
}

// Unlike GetFileNameEx, this hands the caller's list on without clearing it first.
int CKrSystemServicesImpl::GetFileNamesEx(int& result, std::vector<CKrString>* fileNames, quint64 owner, int type,
                                          const CKrString& title, const CKrString& defaultName,
                                          const CKrString& extensions, const CKrString& dialogName,
                                          int* filterIndex, CKrString* folder, unsigned flags, int* codePage,
                                          std::vector<KrFileItemPtr>* items, bool remember,
                                          const CKrString& extra1, const CKrString& extra2)
{
    if (!fileNames)
        return result = KrFileNamePrompt::kError;
    return CKrFileDialog::GetFileNamesEx(result, fileNames, owner, type, title, defaultName, extensions, dialogName,
                                         filterIndex, folder, flags, codePage, items, remember, extra1, extra2);
}

// The short form: it asks for no file item and passes false for remember.
int CKrSystemServicesImpl::GetFileName(int& result, CKrString* fileName, quint64 owner, int type,
                                       const CKrString& title, const CKrString& defaultName,
                                       const CKrString& extensions, const CKrString& dialogName, int* filterIndex,
                                       CKrString* folder, unsigned flags, int* codePage)
{
    return GetFileNameEx(result, fileName, owner, type, title, defaultName, extensions, dialogName, filterIndex,
                         folder, flags, codePage, nullptr, false);
}

int CKrSystemServicesImpl::GetFileNames(int& result, std::vector<CKrString>* fileNames, quint64 owner, int type,
                                        const CKrString& title, const CKrString& defaultName,
                                        const CKrString& extensions, const CKrString& dialogName, int* filterIndex,
                                        CKrString* folder, unsigned flags, int* codePage)
{
    return GetFileNamesEx(result, fileNames, owner, type, title, defaultName, extensions, dialogName, filterIndex,
                          folder, flags, codePage, nullptr, false, CKrString(), CKrString());
}

CKrString CKrSystemServicesImpl::GetDefaultDrawingExtension()
{
    static const char* const kExtensions[] = {".dwg", ".dxf", ".dwf", ".dws", ".dwt", ".shp"};
    CKrHostAppServices* host = KrCurrentFilesContext().host;
    const int index = host ? host->getOPENFILTERINDEX() : 0;
    // Indexes 0 to 5 select from the table, so 4 gives ".dwt". Index 6 counts only while the
    // legacy format is enabled; a negative or larger index ends at ".dwg", and a missing host
    // counts as 0 with the same result.
    if (index >= 0 && index <= 5)
        return CKrString(kExtensions[index]);
    if (index == 6 && KrLegacyFormatEnabled())
        return KrLegacyFormatExtension();
    return CKrString(".dwg");
}
