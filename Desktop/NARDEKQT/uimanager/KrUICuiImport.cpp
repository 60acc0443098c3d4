// The import of CUI files and of a CUIX archive's workspace root: the
// partial files the file names are loaded, each menu group becomes a
// customization group and each workspace a workspace file of its own.
//
// CUI files come from other people: the document is read by the guarded
// XML reader (no document type, bounded size), an archive gives up only its
// root entry, read into memory under a size limit, and neither a partial
// file outside the CUI's folder and the support folders nor a workspace
// file outside the workspace folder is used without the user's word.
#include "KrMessageBox.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSystemFiles.h"
#include "KrSystemServices.h"
#include "KrMainFrame.h"
#include "KrUIFilesLock.h"
#include "KrUIImpl.h"
#include "KrUIModel.h"
#include "KrUIModelServices.h"
#include "KrXmlTree.h"
#include "KrZip.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

namespace {
Q_LOGGING_CATEGORY(lcCuiImport, "velmc.uimanager.cui")

const QLatin1String kCuixRootName("WorkspaceRoot.cui");

QString cuiTranslate(const char* text)
{
    return QCoreApplication::translate("CKrUIImpl", text);
}

CKrSystemFiles* cuiProfileFiles()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrProfile* profile = services ? services->GetProfileManager().GetCurrentProfile() : nullptr;
    return profile ? profile->GetSystemFiles() : nullptr;
}

CKrMainFrame* cuiMainFrame()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetMainFrame() : nullptr;
}

// A question's default is No: what nobody answers (a script) is not loaded.
QMessageBox::StandardButton cuiBox(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons)
{
    CKrMainFrame* frame = cuiMainFrame();
    QWidget* parent = frame ? frame->GetWidget() : nullptr;
    const QString title = frame ? frame->GetWindowTitle() : QString();
    return CKrMessageBox::show(parent, icon, title.isEmpty() ? QCoreApplication::applicationName() : title, text,
                               buttons, (buttons & QMessageBox::No) ? QMessageBox::No : QMessageBox::NoButton);
}

void cuiWarning(const QString& text)
{
    cuiBox(QMessageBox::Warning, text, QMessageBox::Ok);
}

// The path without symbolic links where it exists, else cleaned.
QString cuiRealPath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool cuiInsideFolder(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString root = cuiRealPath(QDir::fromNativeSeparators(folder));
    return path == root || path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

// A workspace name fit to be a file name of the workspace folder.
bool cuiWorkspaceNameIsSafe(const QString& name)
{
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1String("..")) || name.contains(QLatin1Char(':')))
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}
} // namespace

bool CKrUIImpl::ExtractCuix(const CKrString& archive)
{
    if (!cuiProfileFiles())
        return false;
    const CKrZipReader reader(archive);
    if (!reader.IsOpen()) {
        cuiWarning(cuiTranslate("The customization archive %1 cannot be read: %2").arg(archive, reader.ErrorString()));
        return true;
    }
    // Only the root entry itself: no entry is written anywhere.
    KrZipEntry entry;
    if (!reader.FindEntry(kCuixRootName, &entry))
        return true;
    if (entry.size > kCuixRootMaxBytes) {
        cuiWarning(cuiTranslate("The workspace root of the customization archive %1 is too large to be imported.")
                       .arg(archive));
        return true;
    }
    QByteArray data;
    if (!reader.ReadEntry(kCuixRootName, &data, kCuixRootMaxBytes)) {
        cuiWarning(cuiTranslate("The customization archive %1 cannot be read: %2").arg(archive, reader.ErrorString()));
        return true;
    }
    // The root file stands beside the archive: its relative partial files
    // are the archive's neighbours.
    const QString rootPath = QDir(QFileInfo(archive).absolutePath()).filePath(kCuixRootName);
    CKrXmlDocument document;
    CKrXmlError error;
    CKrXmlLimits limits;
    limits.maxBytes = kCuixRootMaxBytes;
    if (!KrReadXml(data, document, &error, limits)) {
        cuiWarning(KrUIXmlErrorText(error, QDir::toNativeSeparators(archive) + QLatin1Char('/') + kCuixRootName));
        return true;
    }
    CKrUIFilesLock lock;
    ImportCUIDocument(document, rootPath, false);
    return true;
}

bool CKrUIImpl::ImportCUI(const CKrString& path, bool asMainGroup)
{
    if (!cuiMainFrame())
        return false;
    CKrUIFilesLock lock;
    if (!QFileInfo(path).isFile())
        return false;
    CKrXmlDocument document;
    CKrXmlError error;
    if (!KrReadXmlFile(path, document, &error)) {
        cuiWarning(KrUIXmlErrorText(error, path));
        return false;
    }
    return ImportCUIDocument(document, QFileInfo(path).absoluteFilePath(), asMainGroup);
}

QString CKrUIImpl::ResolveCuiPartialFile(const QString& text, const QString& cuiPath) const
{
    // Written on another system: a backslash separates folders.
    QString path = text.trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty())
        return QString();
    const QString cuiFolder = QFileInfo(cuiPath).absolutePath();
    // A path of another system's drive: its file name beside the CUI file,
    // else where the file search finds it.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:/"));
    if (drive.match(path).hasMatch()) {
        const QString name = QFileInfo(path).fileName();
        const QString beside = QDir(cuiFolder).filePath(name);
        return QFileInfo::exists(beside) ? beside : name;
    }
    if (QFileInfo(path).isRelative())
        path = cuiFolder + QLatin1Char('/') + path;
    const QString real = cuiRealPath(path);
    bool trusted = cuiInsideFolder(real, cuiFolder);
    for (const CKrString& folder : KrUISupportPaths())
        trusted = trusted || cuiInsideFolder(real, folder);
    if (!trusted &&
        cuiBox(QMessageBox::Question,
               cuiTranslate("The customization file %1 names the partial customization file %2, which is neither in "
                            "its folder nor in a support folder. Load it?")
                   .arg(QDir::toNativeSeparators(cuiPath), QDir::toNativeSeparators(real)),
               QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return QString();
    return real;
}

bool CKrUIImpl::ImportCUIDocument(const CKrXmlDocument& document, const QString& cuiPath, bool asMainGroup)
{
    if (!document.root)
        return false;
    // A partial file that names the archive again gets no deeper than this.
    if (m_cuiImportDepth >= 8)
        return false;
    struct Depth
    {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(m_cuiImportDepth);
    const CKrXmlElement& root = *document.root;
    const auto elements = [&root](const QString& name) {
        std::vector<const CKrXmlElement*> found;
        if (root.tagName() == name)
            found.push_back(&root);
        for (const CKrXmlElement* element : root.descendants(name))
            found.push_back(element);
        return found;
    };

    // The partial files, failures aside.
    const auto commonItems = elements(QStringLiteral("CommonItems"));
    if (!commonItems.empty())
        for (const CKrXmlElement* partial : commonItems.front()->childElements(QStringLiteral("PartialMenuFile"))) {
            const QString path = ResolveCuiPartialFile(partial->text(), cuiPath);
            if (!path.isEmpty())
                LoadResourceFile(CKrString(QDir::toNativeSeparators(path)));
        }

    bool result = false;
    const CKrString file(QDir::toNativeSeparators(cuiPath));
    for (const CKrXmlElement* element : elements(QStringLiteral("MenuGroup"))) {
        CKrUIGroup* group = CreateGroup(CKrString(element->attribute(QStringLiteral("Name"))), file);
        if (asMainGroup)
            group->SetMainGroup(true);
        // A group whose name is taken is not imported (nothing would own it).
        if (!AddGroup(group)) {
            qCInfo(lcCuiImport).noquote() << "The menu group" << group->GetName() << "of" << file
                                          << "is loaded already";
            delete group;
            continue;
        }
        result = KrUIImportCUIGroup(group, *element) || result;
    }

    const auto workspaces = elements(QStringLiteral("Workspace"));
    if (workspaces.empty())
        return result;
    CKrSystemFiles* files = cuiProfileFiles();
    const KrPathList folders = files ? files->GetWorkspacePaths() : KrPathList();
    if (folders.empty() || QString(folders.front()).isEmpty()) {
        cuiWarning(cuiTranslate("The workspaces of %1 are not imported: there is no workspace folder.")
                       .arg(QDir::toNativeSeparators(cuiPath)));
        return result;
    }
    const QDir folder(QDir::fromNativeSeparators(folders.front()));
    for (const CKrXmlElement* element : workspaces) {
        const CKrXmlElement* nameElement = element->firstChildElement(QStringLiteral("Name"));
        const QString name = nameElement ? nameElement->text().trimmed() : QString();
        const QString target = folder.filePath(name + QLatin1String(".xml"));
        if (!cuiWorkspaceNameIsSafe(name) || QFileInfo::exists(target) || HasWorkspace(CKrString(name))) {
            cuiWarning(cuiTranslate("The workspace \"%1\" of %2 is not imported: its name is no new file name of the "
                                    "workspace folder.")
                           .arg(name, QDir::toNativeSeparators(cuiPath)));
            continue;
        }
        CKrUIWorkspace* workspace = CreateWorkspace(CKrString(name), CKrString(QDir::toNativeSeparators(target)));
        if (!AddWorkspace(workspace)) {
            delete workspace;
            continue;
        }
        result = KrUIImportCUIWorkspace(workspace, *element) || result;
    }
    return result;
}
