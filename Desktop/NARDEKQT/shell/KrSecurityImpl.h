#pragma once
// Trusted folders: before an executable file (a module, a script) is
// loaded, the loader asks CanLoad. Files inside trusted folders load;
// others load, are refused or cause a question, as the host variable
// SECURELOAD says. Answers given are remembered for the object's life.
//
// Trusted are the folders of TRUSTEDPATHS and the installation folders.
// Paths are compared after canonicalisation (".." and symbolic links
// resolved), by whole path components and with the file system's letter
// case. SECURELOAD applies in every mode; where nobody can be asked, 1
// refuses like 2; before the host variables exist only the installation
// folders are trusted.
#include "KrInterfaces.h"
#include <QMap>
#include <QStringList>
#include <functional>

class CKrHostAppServices;

class CKrSecurityImpl : public CKrSecurity
{
public:
    using HostSource = std::function<CKrHostAppServices*()>;

    CKrSecurityImpl();
    ~CKrSecurityImpl() override;

    bool CanLoad(const CKrString& path) override;
    // Names the file's folder and the setting that refuses it: SECURELOAD 2
    // (trusted folders only), or SECURELOAD 1 with the answer No (given
    // before) or nobody to ask; before the host variables exist, the
    // installation folders.
    CKrString RefusalReason(const CKrString& path) override;

    // Where SECURELOAD and TRUSTEDPATHS are read (the registered system
    // services' host services by default).
    void SetHostSource(HostSource source) { m_hostSource = std::move(source); }
    // Remembered answers by file path.
    const QMap<QString, bool>& GetAnswers() const { return m_answers; }

    // The trusted entries: the ";"-separated list first, then the
    // installation folders. An entry ending with "/..." or "\..." stands
    // for the folder and its sub-folders.
    static QStringList TrustedFolders(const CKrString& trustedPaths);
    // PROGRAMFILES and PROGRAMFILES(X86) when set and not empty, and the
    // installation prefix (the application folder's parent), each with its
    // sub-folders.
    static QStringList InstallationFolders();
    static bool IsInTrustedFolder(const CKrString& path, const QStringList& entries);
    // The file's canonical absolute path (clean absolute path when it does
    // not exist), native separators.
    static QString CanonicalFilePath(const CKrString& path);
    // Whether a question can be put to a user now.
    static bool CanAsk();

private:
    QMap<QString, bool> m_answers;
    HostSource m_hostSource;
};
