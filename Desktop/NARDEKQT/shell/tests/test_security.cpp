/*
 * Checks which files the security object lets the program load: how a path is matched against
 * trusted folders, which folders the trusted list holds, and what the SECURELOAD values 0, 1 and 2
 * do with a file outside them. TrustFolders builds a real tree with links, since matching works on
 * canonical paths. The other helper types replace process-wide state (the kit's editor, the
 * message box hook, environment variables) and put it back in their destructors. The SECURELOAD
 * cases share one setup of host and security object, and ask for refusal reasons after the
 * decisions.
 */
#include "KrHostAppServicesImpl.h"
#include "KrMessageBox.h"
#include "KrSecurityImpl.h"
#include "KrSecurityTestScope.h"
#include "KrUtils.h"
#include "OdaKit.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
// Folders and files below a private folder:
//   Tools/a.so, Tools/sub/b.so, ToolsOld/c.so, tools/d.so,
//   Link -> Tools, Tools/out.so -> ../Other/e.so
struct TrustFolders
{
    QTemporaryDir dir;
    QString root;
    TrustFolders()
    {
        // The temporary folder may itself be reached through a link; with a canonical root the
        // expected strings can be compared directly with resolved paths.
        root = QFileInfo(dir.path()).canonicalFilePath();
        // Tools and tools are two different folders here, so the tree needs a file system that
        // tells letter case apart.
        for (const char* file : {"Tools/a.so", "Tools/sub/b.so", "ToolsOld/c.so", "tools/d.so", "Other/e.so"}) {
            const QString path = root + QLatin1Char('/') + QLatin1String(file);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            f.open(QIODevice::WriteOnly);
        }
        QFile::link(root + QStringLiteral("/Tools"), root + QStringLiteral("/Link"));
        QFile::link(root + QStringLiteral("/Other/e.so"), root + QStringLiteral("/Tools/out.so"));
    }
    QString path(const char* relative) const { return root + QLatin1Char('/') + QLatin1String(relative); }
};

// The kit's editor for the scope: variable events of a test's host
// services reach no other reactor.
struct PrivateEditor
{
    // One expression installs the new editor and keeps the one it replaced, so there is no moment
    // at which the old one is lost.
    OdEditorPtr previous = odedSetEditor(OdRxObjectImpl<OdEditorImpl>::createObject());
    ~PrivateEditor() { odedSetEditor(previous); }
};

// Answers the questions asked in the scope and counts them.
struct QuestionHook
{
    // Read before the constructor body sets the new hook, so the destructor restores the hook that
    // was active outside the scope.
    CKrMessageBox::Hook previous = CKrMessageBox::GetHook();
    QMessageBox::StandardButton answer = QMessageBox::No;
    QStringList texts;
    QuestionHook()
    {
        // The hook captures this, so a test can change the answer between two questions. The
        // object must stay where it is while the hook is installed.
        CKrMessageBox::SetHook([this](QMessageBox::Icon, const QString&, const QString& text,
                                      QMessageBox::StandardButtons buttons) {
            CHECK(buttons == (QMessageBox::Yes | QMessageBox::No));
            texts << text;
            return answer;
        });
    }
    ~QuestionHook() { CKrMessageBox::SetHook(previous); }
};

struct EnvScope
{
    QByteArray name, old;
    bool had;
    // qgetenv gives an empty array both for an unset and for an empty variable, so had records the
    // difference and the destructor knows whether to set or to unset. Both are read before the
    // body overwrites the value.
    EnvScope(const char* n, const QByteArray& value) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n))
    {
        qputenv(n, value);
    }
    ~EnvScope()
    {
        if (had)
            qputenv(name.constData(), old);
        else
            qunsetenv(name.constData());
    }
};
} // namespace

TEST_CASE("trusted folders match whole canonical path components with the file system's letter case")
{
    TrustFolders f;
    struct Case
    {
        const char* entry;
        const char* file;
        bool trusted;
    };
    const Case cases[] = {
        {"Tools", "Tools/a.so", true},
        {"Tools", "Tools/sub/b.so", false},          // a plain entry is the folder only
        {"Tools/...", "Tools/sub/b.so", true},       // with its sub-folders
        {"Tools\\...", "Tools/sub/b.so", true},
        {"Tools/", "Tools/a.so", true},
        {"Tools/...", "ToolsOld/c.so", false},       // a sibling with the same beginning
        {"Tools/...", "tools/d.so", false},          // other letter case, other folder
        {"tools", "Tools/a.so", false},
        {"Other/../Tools", "Tools/a.so", true},      // ".." resolved
        {"Link", "Tools/a.so", true},                // a link to a trusted folder
        {"Tools", "Link/a.so", true},                // a file reached through a link
        {"Tools", "Tools/out.so", false},            // a link leading out of the folder
        {"Other", "Tools/out.so", true},
        {"Tools/sub/..", "Tools/a.so", true},
    };
    for (const Case& c : cases) {
        INFO(c.entry << " for " << c.file);
        const QString entry = f.path(c.entry);
        CHECK(CKrSecurityImpl::IsInTrustedFolder(CKrString(f.path(c.file)), {entry}) == c.trusted);
    }
    // Empty entries trust nothing; a relative file is taken from the
    // current folder.
    CHECK_FALSE(CKrSecurityImpl::IsInTrustedFolder(CKrString(f.path("Tools/a.so")), {QString(), QStringLiteral(" ")}));
    const QString oldCurrent = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back below. From Tools,
    // "../Other/e.so" resolves to Other/e.so, which even "Tools/..." does not cover.
    QDir::setCurrent(f.path("Tools"));
    CHECK(CKrSecurityImpl::IsInTrustedFolder(CKrString("a.so"), {f.path("Tools")}));
    CHECK_FALSE(CKrSecurityImpl::IsInTrustedFolder(CKrString("../Other/e.so"), {f.path("Tools/...")}));
    QDir::setCurrent(oldCurrent);
}

TEST_CASE("the trusted list holds TRUSTEDPATHS and the installation folders, never the user's folder")
{
    TrustFolders f;
    const QString oldCurrent = QDir::currentPath();
    // Tools holds a real a.so, so if an empty variable were taken as the current folder, the
    // relative name "a.so" would become trusted and the check below would notice.
    QDir::setCurrent(f.path("Tools"));
    {
        // Unset or empty program-files variables must not trust the current
        // folder.
        EnvScope programFiles("PROGRAMFILES", QByteArray());
        EnvScope programFiles86("PROGRAMFILES(X86)", QByteArray("  "));
        const QStringList installation = CKrSecurityImpl::InstallationFolders();
        // With both variables blank, one entry is left: the parent of the program's own folder,
        // with "/..." for its sub-folders.
        REQUIRE(installation.size() == 1);
        const QString prefix = QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).canonicalFilePath();
        CHECK(installation.first() == prefix + QStringLiteral("/..."));
        CHECK_FALSE(CKrSecurityImpl::IsInTrustedFolder(CKrString("a.so"), installation));
        CHECK(CKrSecurityImpl::IsInTrustedFolder(CKrString(QCoreApplication::applicationFilePath()), installation));

        // The two semicolons add empty entries, which must not reach the list: the result is Other
        // followed by the installation folders.
        const QStringList list = CKrSecurityImpl::TrustedFolders(CKrString(f.path("Other") + QStringLiteral(";;")));
        CHECK(list == QStringList({f.path("Other")}) + installation);
        for (const QString& entry : list)
            CHECK_FALSE(entry.startsWith(QString(CKrUtils::DefaultUserDataRoot())));
    }
    {
        // A variable that is set comes first in the list, ahead of the program's own prefix, and
        // also gets the "/..." ending.
        EnvScope programFiles("PROGRAMFILES", QFile::encodeName(f.path("ToolsOld")));
        CHECK(CKrSecurityImpl::InstallationFolders().first() == f.path("ToolsOld") + QStringLiteral("/..."));
    }
    QDir::setCurrent(oldCurrent);
}

TEST_CASE("SECURELOAD decides for files outside the trusted folders")
{
    TrustFolders f;
    // If the temporary folder lay below an installation folder, the outside file would be trusted
    // and the cases below would test nothing.
    REQUIRE_FALSE(CKrSecurityImpl::IsInTrustedFolder(CKrString(f.path("Other/e.so")),
                                                     CKrSecurityImpl::InstallationFolders()));
    // Declared before the host so that it is destroyed after it; the host's variable changes then
    // meet the private editor for as long as the host lives.
    PrivateEditor editor;
    const CKrSecurityTestScope settings;
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    host.setTRUSTEDPATHS(OdString(f.path("Tools")));
    CKrSecurityImpl security;
    // The host is handed over through a function, which lets a subcase below replace it with one
    // that returns null. The capture is by reference, so the host must outlive the security
    // object; the order of declaration ensures that.
    security.SetHostSource([&host]() -> CKrHostAppServicesImpl* { return &host; });
    const CKrString trusted(f.path("Tools/a.so"));
    const CKrString outside(f.path("Other/e.so"));
    const CKrString other(f.path("ToolsOld/c.so"));

    // doctest runs the test case from the top for each subcase, so the security object starts each
    // of them without remembered answers.
    SUBCASE("0 loads every file without a question")
    {
        QuestionHook hook;
        host.setSECURELOAD(0);
        CHECK(security.CanLoad(outside));
        CHECK(security.RefusalReason(outside).isEmpty());
        CHECK(hook.texts.isEmpty());
    }
    SUBCASE("2 refuses untrusted files without a question")
    {
        QuestionHook hook;
        host.setSECURELOAD(2);
        CHECK(security.CanLoad(trusted));
        CHECK_FALSE(security.CanLoad(outside));
        CHECK(hook.texts.isEmpty());
        // The reason names the folder, the setting that decides and the
        // remedy.
        CHECK(security.RefusalReason(trusted).isEmpty());
        CHECK(QString(security.RefusalReason(outside)) ==
              QStringLiteral("its folder %1 is not a trusted folder, and SECURELOAD 2 loads files from trusted folders "
                             "only. To trust it, add %1 to TRUSTEDPATHS (type TRUSTEDPATHS at the command line)")
                  .arg(QDir::toNativeSeparators(f.path("Other"))));
    }
    SUBCASE("1 asks once per file and keeps the answer")
    {
        QuestionHook hook;
        host.setSECURELOAD(1);
        CHECK(security.CanLoad(trusted));
        CHECK(hook.texts.isEmpty());
        CHECK_FALSE(security.CanLoad(outside));
        REQUIRE(hook.texts.size() == 1);
        CHECK(hook.texts.first() == QStringLiteral("The executable file %1 is not located in trusted folders. "
                                                   "Load the executable file anyway?")
                                        .arg(QDir::toNativeSeparators(f.path("Other/e.so"))));
        // The hook would say Yes from here on, but the No for the outside file is kept. The other
        // file is asked about once and then loads twice, so there are two questions in all.
        hook.answer = QMessageBox::Yes;
        CHECK_FALSE(security.CanLoad(outside));
        CHECK(security.CanLoad(other));
        CHECK(security.CanLoad(other));
        CHECK(hook.texts.size() == 2);
        // The same file by another way is the same key.
        CHECK_FALSE(security.CanLoad(CKrString(f.path("Tools/out.so"))));
        // Tools/out.so is a link to Other/e.so, so it finds the No already given and the count
        // stays at 2.
        CHECK(hook.texts.size() == 2);
        // Why, asking nobody: the answer given.
        CHECK(QString(security.RefusalReason(outside))
                  .contains(QStringLiteral(", and SECURELOAD 1 loads such a file only when asked to, and the answer "
                                           "was No. To trust it")));
        CHECK(security.RefusalReason(other).isEmpty());
        CHECK(hook.texts.size() == 2);
    }
    SUBCASE("1 refuses where nobody can be asked")
    {
        const CKrMessageBox::Hook previous = CKrMessageBox::GetHook();
        // Without a hook, CanAsk depends on the surroundings of the test run. The hook is restored
        // before the checks, so a failing one cannot leave it out.
        CKrMessageBox::SetHook(nullptr);
        host.setSECURELOAD(1);
        const bool canAsk = CKrSecurityImpl::CanAsk();
        // The short circuit matters: where a screen is present, CanLoad is not called, because it
        // would open a real question and block the run.
        const bool loads = canAsk || security.CanLoad(outside);
        CKrMessageBox::SetHook(previous);
        if (canAsk) {
            WARN_MESSAGE(false, "a screen is present: the question would be shown");
        } else {
            CHECK_FALSE(loads);
            // A refusal because nobody could be asked is not stored as an answer, so it cannot
            // later pass for a No that someone gave.
            CHECK(security.GetAnswers().isEmpty());
            CHECK(QString(security.RefusalReason(outside)).contains(QStringLiteral("nobody can be asked here")));
        }
    }
    SUBCASE("before the host variables exist only the installation folders are trusted")
    {
        QuestionHook hook;
        security.SetHostSource([]() -> CKrHostAppServicesImpl* { return nullptr; });
        // This file lies in a folder of TRUSTEDPATHS, but without a host that list cannot be read;
        // the file is refused and no question is put.
        CHECK_FALSE(security.CanLoad(trusted));
        // The test program lies below the parent of its own folder, which is an installation
        // folder, so it loads even without a host.
        CHECK(security.CanLoad(CKrString(QCoreApplication::applicationFilePath())));
        CHECK(hook.texts.isEmpty());
        CHECK(QString(security.RefusalReason(trusted)).contains(QStringLiteral("is not one of the installation folders")));
    }
}
