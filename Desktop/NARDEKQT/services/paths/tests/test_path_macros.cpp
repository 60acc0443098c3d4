/*
 * Checks the user data folder, the shared font-cache folder and the path macros by changing
 * process-wide state and comparing what comes back. Three guards hold that state: one for an
 * environment variable, one for the version names, one for the macro list. Each saves in its
 * constructor and restores in its destructor, so a case that stops early still leaves the process
 * as it was. BuildPathMacros works from the folders and names of the moment it runs, so the cases
 * set those first, then build, then read the list through the two helpers.
 */
#include "KrPathMacros.h"
#include "KrUtils.h"
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
// Sets (or, with a null value, clears) an environment variable and re-reads
// the user data overrides; both are put back at the end.
class EnvOverride
{
public:
    // The initialisers take the old value before the body changes anything. A null value clears
    // the variable, while "" sets it to an empty text; the font-cache case needs both.
    EnvOverride(const char* name, const char* value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
        // The folders come from values read by this call, so changing the variable alone would
        // leave the old ones in use.
        InitUserDataOverrides();
    }
    // Restores the variable first and re-reads second; the other way round the overrides would
    // keep the test's value.
    ~EnvOverride()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
        InitUserDataOverrides();
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; the cases pass string
    // literals.
    const char* m_name;
    // Kept apart from the old value because a variable set to nothing and one not set at all both
    // read as empty bytes.
    bool m_wasSet;
    QByteArray m_old;
};

// The member initialisers do the saving, so the guard must be declared before the names are
// changed.
struct VersionNamesGuard
{
    CKrString current = GetKrUserDataVersionName();
    CKrString startup = GetKrUserDataStartupVersionName();
    ~VersionNamesGuard() { SetKrUserDataVersionNames(current, startup); }
};

// Saves the list as it stands at declaration. Later calls of BuildPathMacros or SetPathMacros in
// the same scope are undone together.
struct MacroListGuard
{
    QList<KrPathMacro> saved = GetPathMacros();
    ~MacroListGuard() { SetPathMacros(saved); }
};

// Gives the folder of the first entry with this name, or an empty text if there is none.
// KR_APPDATA_PATH can be listed twice, and then the later entry is not seen here.
QString macroFolder(const QString& name)
{
    for (const KrPathMacro& m : GetPathMacros())
        if (m.first == name)
            return m.second;
    return QString();
}

// Keeps duplicates and list order, because the cases count names and look at the first and last
// one.
QStringList macroNames()
{
    QStringList names;
    for (const KrPathMacro& m : GetPathMacros())
        names << m.first;
    return names;
}
} // namespace

TEST_CASE("user data: shared font-cache folder")
{
    CHECK(GetFontCacheTag() == "00000700");
    // doctest runs the case anew for each SUBCASE, so the checks outside the two blocks are made
    // in both runs.
    SUBCASE("below ALLUSERSPROFILE")
    {
        EnvOverride env("ALLUSERSPROFILE", "/srv/shared");
        CHECK(GetKrUserDataPath(1) == QStringLiteral("/srv/shared/Holvane GmbH/FontCache00000700/"));
    }
    SUBCASE("below the per-user cache without it")
    {
        const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                                 QStringLiteral("/Holvane GmbH/FontCache00000700/");
        {
            EnvOverride env("ALLUSERSPROFILE", nullptr);
            // All three flags are set to show that they do not matter for this kind of folder.
            CHECK(GetKrUserDataPath(1, true, true, true) == expected);
        }
        {
            // A variable that is set but empty must count as missing; otherwise the path would
            // begin at "/Holvane GmbH".
            EnvOverride env("ALLUSERSPROFILE", "");
            CHECK(GetKrUserDataPath(1) == expected);
        }
    }
    CHECK(GetKrUserDataPath(2).isEmpty());
    CHECK(GetKrUserDataPath(-1, true, true).isEmpty());
}

TEST_CASE("user data: the override wins whatever the flags")
{
    VersionNamesGuard versions;
    // Both names are set so that a version sub-folder slipping into the result, such as
    // ".../not/made/9.9", would fail the comparison below.
    SetKrUserDataVersionNames(CKrString("9.9"), CKrString("9.8"));
    QTemporaryDir dir;
    const QByteArray data = QFile::encodeName(dir.filePath(QStringLiteral("not/made")));
    EnvOverride env("KR_HOLVANE_APPDATA_DIR", data.constData());
    // The counter's bits are the three flags: 1 is appendVersion, 2 is create, 4 is
    // useStartupVersion. For example 5 asks for the start-up version's folder without making it.
    for (int flags = 0; flags < 8; ++flags) {
        CAPTURE(flags);
        CHECK(GetKrUserDataPath(0, flags & 1, flags & 2, flags & 4) == QString::fromLocal8Bit(data));
    }
    // Half of the rounds asked for creation, yet an overridden folder is handed back without being
    // made.
    CHECK_FALSE(QFileInfo::exists(QString::fromLocal8Bit(data)));

    MacroListGuard macros;
    BuildPathMacros();
    // The current and the start-up version each add an entry. Under the override both name the
    // same folder, and the list does not merge them.
    CHECK(macroNames().count(QStringLiteral("KR_APPDATA_PATH")) == 2);
    CHECK(macroFolder(QStringLiteral("KR_APPDATA_PATH")) == QString::fromLocal8Bit(data));
}

// Only where the root is a test folder: folders are made below it.
TEST_CASE("user data: versioned folder below the kernel's root" *
          doctest::skip(!qEnvironmentVariableIsSet("KR_HOLVANE_APPDATA_DIR")) *
          doctest::description("the user data root is no test folder (KR_HOLVANE_APPDATA_DIR unset)"))
{
    const QString root = QDir::cleanPath(CKrUtils::userDataRoot()); // taken before the override goes
    VersionNamesGuard versions;
    EnvOverride env("KR_HOLVANE_APPDATA_DIR", nullptr);
    // The process id keeps test programs that run at the same time out of each other's folders.
    const QString current = QStringLiteral("kr-test-current-%1").arg(QCoreApplication::applicationPid());
    const QString startup = QStringLiteral("kr-test-startup-%1").arg(QCoreApplication::applicationPid());
    // A folder left by an earlier run with the same process id would break the checks that expect
    // it to be missing. rmdir removes empty folders only, so no content can be lost.
    QDir(root).rmdir(current);
    QDir(root).rmdir(startup);

    CHECK(GetKrUserDataPath(0) == root);
    SetKrUserDataVersionNames(CKrString(), CKrString());
    CHECK(GetKrUserDataPath(0, true, true).isEmpty());

    SetKrUserDataVersionNames(CKrString(current), CKrString());
    // The order of these three checks matters: the folder is missing, then made, then found
    // without `create`. The last one also shows the fallback to the current name while the
    // start-up name is empty.
    CHECK(GetKrUserDataPath(0, true, false).isEmpty());
    CHECK(GetKrUserDataPath(0, true, true) == root + QLatin1Char('/') + current);
    CHECK(GetKrUserDataPath(0, true, false, true) == root + QLatin1Char('/') + current);

    SetKrUserDataVersionNames(CKrString(current), CKrString(startup));
    // Once a start-up name is set, its missing folder gives an empty path; there is no fallback to
    // the current version's folder, although that one exists by now.
    CHECK(GetKrUserDataPath(0, true, false, true).isEmpty());
    CHECK(GetKrUserDataPath(0, true, true, true) == root + QLatin1Char('/') + startup);
    CHECK(GetKrUserDataPath(0, false, false, true) == root);

    {
        MacroListGuard macros;
        BuildPathMacros();
        const QList<KrPathMacro> list = GetPathMacros();
        CHECK(list.contains(KrPathMacro(CKrString("KR_APPDATA_PATH"), CKrString(root + QLatin1Char('/') + current))));
        CHECK(list.contains(KrPathMacro(CKrString("KR_APPDATA_PATH"), CKrString(root + QLatin1Char('/') + startup))));
    }
    // Succeeds only if the folder exists and is empty, so this also checks that nothing was
    // written into it.
    CHECK(QDir(root).rmdir(current));
    CHECK(QDir(root).rmdir(startup));
}

TEST_CASE("path macros: the list")
{
    MacroListGuard macros;
    const CKrString appDir = CKrUtils::applicationDirPath();

    BuildPathMacros();
    const QStringList names = macroNames();
    // first() and last() below may not be called on an empty list, hence a check that ends the
    // case.
    REQUIRE(names.size() >= 2);
    CHECK(names.first() == QStringLiteral("KR_APPLICATION_PATH"));
    // The macro stands for the parent of the program's folder: "/opt/velm/bin" gives "/opt/velm".
    CHECK(macroFolder(QStringLiteral("KR_APPLICATION_PATH")) == QDir::cleanPath(appDir + QStringLiteral("/..")));
    if (!QDir(QDir::homePath()).isRoot()) {
        // The home folder has to come last, since other macro folders may lie inside it and would
        // otherwise be stored by way of the home token.
        CHECK(names.last() == QStringLiteral("KR_HOME_PATH"));
        CHECK(macroFolder(QStringLiteral("KR_HOME_PATH")) == QDir::homePath());
    }
    CHECK(macroFolder(QStringLiteral("KR_TEMP_PATH")) ==
          QStandardPaths::standardLocations(QStandardPaths::TempLocation).value(0));
    for (const KrPathMacro& m : GetPathMacros()) {
        CAPTURE(m.first);
        CHECK_FALSE(m.second.isEmpty());
        CHECK_FALSE(m.second.endsWith(QLatin1Char('/')));
    }

    // A root folder is left out: it would take every separator of a text.
    CKrUtils::SetApplicationDirPath(CKrString("/bin"));
    // "/bin" followed by "/.." cleans to "/", the root folder that the list must not hold.
    BuildPathMacros();
    CKrUtils::SetApplicationDirPath(appDir);
    CHECK_FALSE(macroNames().contains(QStringLiteral("KR_APPLICATION_PATH")));
}

TEST_CASE("path macros: replacing and expanding")
{
    MacroListGuard macros;
    // The order carries meaning. With the home folder first, "/home/bob/.data/2025/p" would be
    // stored as "%KR_HOME_PATH%/.data/2025/p". Of the two entries sharing a name, the first one
    // answers when the token is expanded.
    SetPathMacros({{CKrString("KR_APPLICATION_PATH"), CKrString("/opt/velm")},
                   {CKrString("KR_APPDATA_PATH"), CKrString("/home/bob/.data/2025")},
                   {CKrString("KR_APPDATA_PATH"), CKrString("/home/bob/.data/2024")},
                   {CKrString("KR_TEMP_PATH"), CKrString("/var/tmp")},
                   {CKrString("KR_HOME_PATH"), CKrString("/home/bob")}});
    struct Case
    {
        const char* text;
        const char* stored;
        const char* readBack;
    };
    const Case cases[] = {
        {"/opt/velm", "%KR_APPLICATION_PATH%", "/opt/velm"},
        {"/opt/velm/x;/home/bob/y", "%KR_APPLICATION_PATH%/x;%KR_HOME_PATH%/y", "/opt/velm/x;/home/bob/y"},
        {"/home/bob/.data/2025/p", "%KR_APPDATA_PATH%/p", "/home/bob/.data/2025/p"},
        // The start-up version's folder reads back as the current one.
        {"/home/bob/.data/2024/p", "%KR_APPDATA_PATH%/p", "/home/bob/.data/2025/p"},
        // Whole path components only: a longer folder name, a folder inside
        // other text and another letter case (a distinct folder here) stay.
        {"/home/bobby/a.dwg", "/home/bobby/a.dwg", "/home/bobby/a.dwg"},
        {"/home/bobby;/home/bob;", "/home/bobby;%KR_HOME_PATH%;", "/home/bobby;/home/bob;"},
        {"open /home/bob/a.dwg", "open /home/bob/a.dwg", "open /home/bob/a.dwg"},
        {"/OPT/Velm/fonts", "/OPT/Velm/fonts", "/OPT/Velm/fonts"},
        {"plain text", "plain text", "plain text"},
    };
    // One text goes through both directions, so expansion works on what the replacement produced
    // and not on a separate input.
    for (const Case& c : cases) {
        CAPTURE(c.text);
        CKrString text(QString::fromUtf8(c.text));
        CHECK(ReplacePathsWithMacros(text));
        CHECK(text == QString::fromUtf8(c.stored));
        CHECK(ExpandPathMacros(text));
        CHECK(text == QString::fromUtf8(c.readBack));
    }

    // Covers two rules at once: the lower-case token is still expanded, and the documents token
    // stays because the list set above has no such macro.
    QString text = QStringLiteral("%kr_temp_path%/a;%KR_DOCUMENTS_PATH%/b");
    ExpandPathMacros(text);
    CHECK(text == QStringLiteral("/var/tmp/a;%KR_DOCUMENTS_PATH%/b"));

    // An empty folder set from outside replaces nothing.
    SetPathMacros({{CKrString("KR_TEMP_PATH"), CKrString()}});
    text = QStringLiteral("abc");
    ReplacePathsWithMacros(text);
    CHECK(text == QStringLiteral("abc"));
}
