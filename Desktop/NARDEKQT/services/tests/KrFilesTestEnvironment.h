/*
 * Environment points process-wide settings into one temporary folder in its constructor and hands
 * its context to the system files code as the last step. The destructor withdraws that context
 * first and then restores the rest, so nothing can reach the object while it is being taken apart.
 * The recorder and its log follow the progress calls separately, with the log owned by the test.
 * Since the state belongs to the process, two environments alive at once must be nested.
 */
#pragma once
// A private world for the file-location tests: an installation with its
// "Default Files", a user data folder, temporary, cache and documents
// folders, host services, start-up switches and a language table, all in
// one temporary folder. Everything it changes is put back afterwards.
#include "../../preferences/tests/KrBuiltInProfileStartUp.h"
#include "KrAppDataManager.h"
#include "KrHostAppServicesImpl.h"
#include "KrPathMacros.h"
#include "KrStartupSwitchesImpl.h"
#include "KrSystemFilesImpl.h"
#include "KrUtils.h"
#include "OdRxSystemServices.h"
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <memory>

namespace doctest {
// Lets failed checks print Qt texts in quotes, so that empty texts and trailing spaces can be
// seen.
template <>
struct StringMaker<QString>
{
    static String convert(const QString& text) { return String(("\"" + text + "\"").toUtf8().constData()); }
};
template <>
struct StringMaker<QStringList>
{
    static String convert(const QStringList& list)
    {
        return String(("{\"" + list.join(QStringLiteral("\", \"")) + "\"}").toUtf8().constData());
    }
};
} // namespace doctest

namespace KrFilesTest {

// Sets (value) or clears (null) an environment variable until destroyed.
class ScopedEnv
{
public:
    // Changes the variable only. Whoever needs the user data overrides to follow must call
    // InitUserDataOverrides afterwards, as Environment does.
    ScopedEnv(const char* name, const QString* value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, QFile::encodeName(*value));
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the variable a second time, possibly over a later change.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_old;
};

// Makes missing parent folders and replaces an existing file. A file that cannot be opened ends
// the test case; the content reaches the disk when the local file object closes.
inline void writeFile(const QString& path, const QByteArray& content = QByteArray("x"))
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    REQUIRE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A file that cannot be opened reads as empty, so a result of no bytes does not prove that the
// file exists.
inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Counts what the file-location defaults tell the progress.
struct ProgressLog
{
    // The announced number of steps, taken when Show runs; `steps` counts the Step calls that
    // really came, so the two can be compared.
    int stepCount = 0;
    int shows = 0;
    int steps = 0;
    int finishes = 0;
    // What IsShown answered during Show, not whether Show was called; `shows` tells that.
    bool shown = false;
};

// Writes into a log that it does not own, because the recorder is deleted in Finish while the test
// still wants the counts. The log must outlive it.
class ProgressRecorder : public CKrAppDataManager
{
public:
    explicit ProgressRecorder(ProgressLog& log) : m_log(log) {}
    void Show() override
    {
        ++m_log.shows;
        m_log.stepCount = GetStepCount();
        m_log.shown = IsShown();
    }
    void Step() override { ++m_log.steps; }
    void Finish() override
    {
        // Counted before the next call, which deletes this object and with it the reference to the
        // log.
        ++m_log.finishes;
        SetKrAppDataManager(nullptr); // deletes this, as the dialog's Finish does
    }

private:
    ProgressLog& m_log;
};

class Environment
{
public:
    explicit Environment(const QStringList& switches = QStringList())
    {
        REQUIRE(m_dir.isValid());
        // The temporary folder may be reached through a symbolic link. Resolving it once keeps
        // later comparisons of paths from failing over two spellings.
        root = QDir(m_dir.path()).canonicalPath();
        appDir = root + QStringLiteral("/install/bin");
        defaultFiles = root + QStringLiteral("/install/Default Files");
        userData = root + QStringLiteral("/data");
        tmp = root + QStringLiteral("/tmp");
        cache = root + QStringLiteral("/cache");
        documents = root + QStringLiteral("/docs");
        // The user data folder and the default files are not made here; a case without
        // MakeDefaultFiles sees an installation that lacks them.
        for (const QString& folder : {appDir, tmp, cache, documents})
            QDir().mkpath(folder);

        m_appDirBefore = CKrUtils::applicationDirPath();
        CKrUtils::SetApplicationDirPath(CKrString(appDir));
        m_userDataEnv = std::make_unique<ScopedEnv>("KR_HOLVANE_APPDATA_DIR", &userData);
        // Must follow the change of the variable above, since it reads the variable into the
        // process-wide override.
        InitUserDataOverrides();
        m_tmpEnv = std::make_unique<ScopedEnv>("TMPDIR", &tmp);
        m_cacheEnv = std::make_unique<ScopedEnv>("XDG_CACHE_HOME", &cache);
        // QSettings can set this path but not report it, so it is worked out from a sample file:
        // "/etc/xdg/o/a.ini" loses its file name, then the folder "o", and leaves "/etc/xdg". Must
        // run before setPath below.
        m_machineBefore = QFileInfo(QFileInfo(QSettings(QSettings::IniFormat, QSettings::SystemScope,
                                                        QStringLiteral("o"), QStringLiteral("a"))
                                                  .fileName())
                                        .path())
                              .path();
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, root + QStringLiteral("/machine"));
        m_versionBefore = GetKrUserDataVersionName();
        m_startupVersionBefore = GetKrUserDataStartupVersionName();
        m_macrosBefore = GetPathMacros();

        CKrLanguageManager& languages = CKrUtils::GetLanguageManager();
        const QString translations = appDir + QStringLiteral("/translations");
        // Language 0 uses the translations folder itself, the others a sub-folder each, so the
        // last folder name is "translations" for 0 and "de" for 2.
        languages.SetLanguages({CKrLanguageInfo(0, CKrString(), CKrString("System"), CKrString(translations)),
                                CKrLanguageInfo(1, CKrString("en"), CKrString("English"), CKrString(translations + "/en")),
                                CKrLanguageInfo(2, CKrString("de"), CKrString("German"), CKrString(translations + "/de")),
                                CKrLanguageInfo(3, CKrString("fr"), CKrString("French"), CKrString(translations + "/fr"))});
        // Fixes the system language to English, so results do not depend on the machine's own
        // language.
        languages.SetSystemLangId(1);

        // The kit is started only if nobody did so before. The flag makes the destructor stop it
        // in that case alone and leave a running kit untouched.
        m_ownKit = !odIsInitialized();
        if (m_ownKit)
            odInitialize(&m_kitServices);
        host.setMYDOCUMENTSPREFIX(OdString(documents));
        // Inside the running program the variable answers the user's
        // documents folder whatever is set: the cases use that one then.
        const QString answered = QDir::cleanPath(QString(host.getMYDOCUMENTSPREFIX()));
        if (!answered.isEmpty() && answered != documents) {
            documents = answered;
            QDir().mkpath(documents);
        }

        // The switches must exist before the context is handed over, as the context holds a plain
        // pointer to them.
        SetSwitches(switches);
        context.host = &host;
        // Answers every search with an empty path, so the file search finds nothing unless a case
        // puts in its own function.
        context.findFile = [](const CKrString&, int) { return CKrString(); };
        // Records the folder in `held`. The function keeps a pointer to this object, one reason
        // why it can be neither copied nor outlived by the context.
        context.holdTemporaryFolder = [this](const CKrString& folder) { held << folder; };
        m_previousContext = SetKrFilesContextOverride(&context);
    }

    ~Environment()
    {
        // Comes first: the context points at the host and switches of this object, which are about
        // to go.
        SetKrFilesContextOverride(m_previousContext);
        SetKrAppDataManager(nullptr);
        if (m_ownKit)
            odUninitialize();
        CKrUtils::GetLanguageManager().ResetToDefaults();
        SetPathMacros(m_macrosBefore);
        SetKrUserDataVersionNames(m_versionBefore, m_startupVersionBefore);
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_machineBefore);
        // The variables are reset by hand instead of being left to the members' own destruction,
        // because InitUserDataOverrides below has to read the restored value.
        m_cacheEnv.reset();
        m_tmpEnv.reset();
        m_userDataEnv.reset();
        InitUserDataOverrides();
        CKrUtils::SetApplicationDirPath(m_appDirBefore);
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    // Start-up switches as the command line gives them (program name first).
    void SetSwitches(const QStringList& args)
    {
        QStringList all{QStringLiteral("velmc")};
        all << args;
        // The count includes the program name, so one switch gives 2. The assignment destroys the
        // previous switches, hence the context's pointer is renewed at once; pointers taken from
        // it earlier are no longer valid.
        switches = std::make_unique<CKrStartupSwitchesImpl>(all.size(), nullptr, all);
        context.switches = switches.get();
    }

    // A small installation: version.xml and one file per default folder,
    // with a dotted sub-folder and two folders that differ only after a dot.
    void MakeDefaultFiles() const
    {
        writeFile(defaultFiles + QStringLiteral("/version.xml"),
                  "<settings><group name=\"Product\"><setting name=\"version\" type=\"QString\" "
                  "value=\"25.2.0\"/></group></settings>");
        for (const char* file : {"Support/support.txt", "Support/Pack.Old/pack.txt", "Support/a.1/one.txt",
                                 "Support/a.2/two.txt", "UI/readme.txt", "UI/en/application.xml",
                                 "UI/de/application.xml", "Print Styles/mono.ctb", "RichLine Styles/standard.mln",
                                 "Linestyles/standard.lin", "Alias/alias.xml", "Workspace/drafting.xml",
                                 "Template/standard.dwt", "Print Settings/setup.xml"})
            writeFile(defaultFiles + QLatin1Char('/') + QLatin1String(file), QByteArray("shipped ") + file);
    }

    // Native form of a folder below the root, with a trailing separator.
    QString folder(const QString& path) const { return QDir::toNativeSeparators(path + QLatin1Char('/')); }

    QString root, appDir, defaultFiles, userData, tmp, cache, documents;
    // A static kit object is not deleted by reference counting; it lives and ends with the
    // environment.
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    std::unique_ptr<CKrStartupSwitches> switches;
    KrSystemFilesContext context;
    QStringList held;

private:
    BuiltInProfileStartUp m_startUp; // the managers of the case start up the built-in way
    // Members are destroyed after the destructor's body, so the folder tree is deleted only when
    // the settings have been put back.
    QTemporaryDir m_dir;
    CKrString m_appDirBefore;
    std::unique_ptr<ScopedEnv> m_userDataEnv, m_tmpEnv, m_cacheEnv;
    QString m_machineBefore;
    CKrString m_versionBefore, m_startupVersionBefore;
    QList<KrPathMacro> m_macrosBefore;
    OdStaticRxObject<OdRxSystemServices> m_kitServices;
    bool m_ownKit = false;
    const KrSystemFilesContext* m_previousContext = nullptr;
};

} // namespace KrFilesTest
