/*
 * Decides whether an executable file may load and explains a refusal. CanLoad tries the cheap
 * answers first: the SECURELOAD value, the trusted folders, then an answer remembered for the same
 * canonical path; only when these settle nothing does it ask the user, and it stores the reply.
 * RefusalReason goes through the same conditions without asking, so a change to the order or rules
 * in one must be made in the other.
 */
#include "KrSecurityImpl.h"
#include "KrApplicationImpl.h"
#include "KrHostAppServices.h"
#include "KrEventHelperInfo.h"
#include "KrMainFrame.h"
#include "KrMessageBox.h"
#include "KrResources.h"
#include "KrSystemServices.h"
#include "KrTestUtils.h"
#include "KrUnattended.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
// File names on this platform differ by letter case.
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;

// The canonical form of an existing path, else its clean absolute form.
QString canonical(const QString& path)
{
    // A relative path is taken from the current folder. Qt gives an empty canonical path for a
    // file that does not exist, hence the fallback, which only tidies the text: "/a/b/../c"
    // becomes "/a/c".
    const QFileInfo info(QDir::current().absoluteFilePath(path));
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : resolved;
}

bool isRecursive(const QString& entry)
{
    // Both endings are four characters long, which IsInTrustedFolder relies on when it cuts them
    // off.
    return entry.endsWith(QLatin1String("/...")) || entry.endsWith(QLatin1String("\\..."));
}
} // namespace

CKrSecurityImpl::CKrSecurityImpl()
    : m_hostSource([]() -> CKrHostAppServices* {
          // Looked up at each call instead of once, so the settings take effect as soon as the
          // services are registered.
          CKrSystemServices* services = GetKrSystemServices();
          return services ? services->GetHostAppServices() : nullptr;
      })
{
}

CKrSecurityImpl::~CKrSecurityImpl() = default;

QString CKrSecurityImpl::CanonicalFilePath(const CKrString& path)
{
    return QDir::toNativeSeparators(canonical(path));
}

QStringList CKrSecurityImpl::InstallationFolders()
{
    QStringList folders;
    for (const char* name : {"PROGRAMFILES", "PROGRAMFILES(X86)"}) {
        const QString value = qEnvironmentVariable(name);
        // An empty value would make the current folder trusted.
        if (!value.trimmed().isEmpty() && QDir::isAbsolutePath(value))
            folders << QDir::toNativeSeparators(value) + QStringLiteral("/...");
    }
    const QString appFolder = QCoreApplication::applicationDirPath();
    // The parent folder is resolved before the ending is added, since "..." is a marker and not a
    // real path part. An application in "/opt/app/bin" gives "/opt/app/...".
    if (!appFolder.isEmpty())
        folders << QDir::toNativeSeparators(canonical(appFolder + QStringLiteral("/.."))) + QStringLiteral("/...");
    return folders;
}

QStringList CKrSecurityImpl::TrustedFolders(const CKrString& trustedPaths)
{
    QStringList entries;
    // Blank pieces are dropped, so "/a;;/b/..." gives "/a" and "/b/...". Kept entries are not
    // trimmed.
    for (const QString& entry : trustedPaths.split(QLatin1Char(';')))
        if (!entry.trimmed().isEmpty())
            entries << entry;
    return entries + InstallationFolders();
}

bool CKrSecurityImpl::IsInTrustedFolder(const CKrString& path, const QStringList& entries)
{
    if (path.isEmpty())
        return false;
    // The file's folder is compared, not the file. Because links are resolved first, a link is
    // judged by where its target lies.
    const QString folder = QFileInfo(canonical(path)).absolutePath();
    for (QString entry : entries) {
        if (entry.trimmed().isEmpty())
            continue;
        const bool recursive = isRecursive(entry);
        if (recursive)
            entry.chop(4);
        // The entry "/..." is empty after the cut and means the root. Left empty, it would resolve
        // to the current folder.
        if (entry.isEmpty())
            entry = QStringLiteral("/");
        const QString trusted = canonical(entry);
        if (folder.compare(trusted, kPathCase) == 0)
            return true;
        if (recursive) {
            // The closing slash keeps the match to whole components: "/opt/app/" is a prefix of
            // "/opt/app/x" but not of "/opt/application". The root already ends with one, and a
            // second would match nothing.
            const QString prefix = trusted.endsWith(QLatin1Char('/')) ? trusted : trusted + QLatin1Char('/');
            if (folder.startsWith(prefix, kPathCase))
                return true;
        }
    }
    return false;
}

bool CKrSecurityImpl::CanAsk()
{
    // An installed message box hook can answer by itself, so it settles the matter before the
    // unattended and headless checks, unless the call is inside COM.
    if (CKrMessageBox::GetHook() && !CKrEventHelperInfo::Get().IsInsideCOM())
        return true;
    // The question stays where a person typed the load: an automation
    // client's load, or a script's, is refused with its reason instead of
    // waiting for an answer that nobody gives (KrUnattended.h).
    if (KrNobodyAnswers(true))
        return false;
    // Without an application object there are no switches to check, and the last test alone
    // decides.
    if (CKrApplication* app = GetKrApplication()) {
        const CKrStartupSwitches& switches = app->GetStartupSwitches();
        if (switches.IsHeadless() || switches.IsEmbedding())
            return false;
    }
    return CKrTestUtils::CanShowDialogs();
}

bool CKrSecurityImpl::CanLoad(const CKrString& path)
{
    CKrHostAppServices* host = m_hostSource ? m_hostSource() : nullptr;
    if (!host)
        return IsInTrustedFolder(path, InstallationFolders());
    const int secureLoad = host->getSECURELOAD();
    if (secureLoad == 0)
        return true;
    if (IsInTrustedFolder(path, TrustedFolders(CKrString(host->getTRUSTEDPATHS()))))
        return true;
    // Any value other than 0 and 1 refuses here, even when an earlier Yes for the file is
    // remembered.
    if (secureLoad != 1)
        return false;

    // The canonical path is the key, so different spellings of one file share an answer.
    const QString key = CanonicalFilePath(path);
    const auto known = m_answers.constFind(key);
    if (known != m_answers.constEnd())
        return known.value();
    // This refusal is not remembered, so the question can still be put later, when somebody can
    // answer.
    if (!CanAsk())
        return false;

    QWidget* parent = nullptr;
    if (CKrApplication* app = GetKrApplication())
        parent = app->GetMainWindow();
    const CKrResources* resources = GetKrResources();
    const QString title = resources ? QString(resources->appProgramNamePretty()) : QCoreApplication::applicationName();
    const QString text = QCoreApplication::translate("CKrSecurityImpl",
                                                     "The executable file %1 is not located in trusted folders. "
                                                     "Load the executable file anyway?")
                             .arg(key);
    // No is the default button, and any result other than Yes counts as No.
    const bool yes = CKrMessageBox::critical(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                             QMessageBox::No) == QMessageBox::Yes;
    // A No is kept as well: later loads of the same file are refused without a new question while
    // SECURELOAD stays 1.
    m_answers.insert(key, yes);
    return yes;
}

CKrString CKrSecurityImpl::RefusalReason(const CKrString& path)
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(canonical(path)).absolutePath());
    const auto tr = [](const char* text) { return QCoreApplication::translate("CKrSecurityImpl", text); };
    CKrHostAppServices* host = m_hostSource ? m_hostSource() : nullptr;
    if (!host) {
        if (IsInTrustedFolder(path, InstallationFolders()))
            return CKrString();
        return CKrString(tr("its folder %1 is not one of the installation folders, the only ones trusted before "
                            "the security settings are read")
                             .arg(folder));
    }
    const int secureLoad = host->getSECURELOAD();
    // An empty reason means that the file is not refused by these rules.
    if (secureLoad == 0 || IsInTrustedFolder(path, TrustedFolders(CKrString(host->getTRUSTEDPATHS()))))
        return CKrString();
    QString setting;
    if (secureLoad != 1) {
        setting = tr("SECURELOAD %1 loads files from trusted folders only").arg(secureLoad);
    } else {
        const auto known = m_answers.constFind(CanonicalFilePath(path));
        if (known != m_answers.constEnd() && known.value())
            return CKrString();
        const KrUnattended caller = KrUnattendedCall(true);
        // A remembered No comes first, because CanLoad uses it before it considers whether anybody
        // can be asked. The unattended caller is named next, and the last text covers the other
        // cases, such as a headless start.
        setting = known != m_answers.constEnd()
                      ? tr("SECURELOAD 1 loads such a file only when asked to, and the answer was No")
                  : caller != KrUnattended::None
                      ? tr("SECURELOAD 1 loads such a file only when a person answers Yes to its question, which is "
                           "asked only where a person typed the load, never during %1")
                            .arg(KrUnattendedName(caller))
                      : tr("SECURELOAD 1 loads such a file only when asked to, and nobody can be asked here");
    }
    // Both values are filled in by one call, so a "%2" within a folder name is not mistaken for a
    // placeholder.
    return CKrString(tr("its folder %1 is not a trusted folder, and %2. To trust it, add %1 to TRUSTEDPATHS "
                        "(type TRUSTEDPATHS at the command line)")
                         .arg(folder, setting));
}
