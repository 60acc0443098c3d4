/*
 * Sets up and tears down the surroundings of a profile test, and collects in one list what the
 * code under test calls. ProfileWorld ties the parts together: it redirects the user data folder,
 * installs the neighbours, and builds a manager whose context makes the test's own file locations.
 * Calls to the neighbours and notifications to the reactor land in the same QStringList, so a test
 * can compare their order. The environment variable and the installed neighbours are process-wide
 * state that the destructors put back, so these objects must be destroyed in the reverse order of
 * their making.
 */
#pragma once
// What the profile tests put around the profiles: a private user data
// folder, neighbours that record what the profiles ask of them, file
// locations that keep only the menu file, the alias folder and the support
// folders, and a reactor that records the manager's notifications.
#include "KrBuiltInProfileStartUp.h"
#include "KrPathMacros.h"
#include "KrProfileImpl.h"
#include "KrProfileManagerImpl.h"
#include "KrProfileNeighbours.h"
#include "KrProfileStubs.h"
#include "KrSettings.h"
#include "KrSystemFiles.h"
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <memory>

// Points the user data folder at a temporary folder while it lives; the
// managers made meanwhile start up the built-in way.
class ProfileDataFolder
{
public:
    // The flag is kept beside the old value because qgetenv returns an empty array both for an
    // unset variable and for one set to nothing; the destructor has to tell the two apart.
    ProfileDataFolder()
        : m_wasSet(qEnvironmentVariableIsSet("KR_HOLVANE_APPDATA_DIR")), m_old(qgetenv("KR_HOLVANE_APPDATA_DIR"))
    {
        // Checked before the environment is touched: if it fails, the constructor is left by an
        // exception and the destructor does not run, so there must be nothing to undo yet.
        REQUIRE(m_dir.isValid());
        qputenv("KR_HOLVANE_APPDATA_DIR", QFile::encodeName(path()));
        // Has to follow the change of the variable, here and in the destructor.
        InitUserDataOverrides();
    }
    ~ProfileDataFolder()
    {
        if (m_wasSet)
            qputenv("KR_HOLVANE_APPDATA_DIR", m_old);
        else
            qunsetenv("KR_HOLVANE_APPDATA_DIR");
        InitUserDataOverrides();
    }
    // A sub-folder that is not created here, so a test starts without a data folder; scratch()
    // gives paths beside it, outside the user data.
    QString path() const { return m_dir.path() + QStringLiteral("/data"); }
    QString profiles() const { return path() + QStringLiteral("/Profiles"); }
    QString scratch(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }

private:
    // Declared first, so it is in place before the folder is made and goes after the folder is
    // removed.
    BuiltInProfileStartUp m_startUp;
    QTemporaryDir m_dir;
    bool m_wasSet;
    QByteArray m_old;
};

class RecordingNeighbours : public KrProfileNeighbours
{
public:
    // Keeps the neighbours that were installed before, so that nested recorders unwind correctly
    // when the inner one is destroyed first.
    RecordingNeighbours() { m_previous = SetProfileNeighbours(this); }
    ~RecordingNeighbours() override { SetProfileNeighbours(m_previous); }

    void SaveVariables(CKrSettings& store) override
    {
        log << QStringLiteral("SaveVariables");
        // Stands in for all program variables with one number: liveOsmode 5 is stored as
        // variables/OSMODE = 5, and LoadVariables puts the stored number back into liveOsmode.
        store.SetIntValue(CKrString("variables"), CKrString("OSMODE"), liveOsmode);
    }
    void LoadVariables(CKrSettings& store) override
    {
        log << QStringLiteral("LoadVariables");
        liveOsmode = store.GetValue<int>(CKrString("variables"), CKrString("OSMODE"));
    }
    void PostUpdate(int what) override { log << QStringLiteral("PostUpdate %1").arg(what); }
    bool CloudStorageUsable() override { return cloud; }
    QString CloudIdPrefix() override { return QStringLiteral("cloud:"); }
    bool IsOpenDocumentDatabase(const void*) override { return true; }
    CKrString ProgramName() override { return CKrString("velmc"); }
    CKrString Manufacturer() override { return CKrString("Velm"); }

    QStringList log;
    int liveOsmode = 0;
    bool cloud = false;

private:
    KrProfileNeighbours* m_previous = nullptr;
};

// ProfileWorld only gives it the log; its constructor does not add it to the manager, so a test
// that wants notifications does that itself.
class RecordingReactor : public CKrProfileManagerReactor
{
public:
    void ProfileDeactivated(const CKrString& n) override { add("ProfileDeactivated", n); }
    void ProfileActivated(const CKrString& n) override { add("ProfileActivated", n); }
    void ActiveProfileResetting(const CKrString& n) override { add("ActiveProfileResetting", n); }
    void ActiveProfileReset(const CKrString& n) override { add("ActiveProfileReset", n); }
    void ActiveProfileSaving(const CKrString& n, CKrSettings*) override { add("ActiveProfileSaving", n); }
    void ActiveProfileLoading(const CKrString& n, CKrSettings*) override { add("ActiveProfileLoading", n); }
    void ActiveProfileSaved(const CKrString& n) override { add("ActiveProfileSaved", n); }
    void ActiveProfileLoaded(const CKrString& n) override { add("ActiveProfileLoaded", n); }
    void ProfileResetting(const CKrString& n) override { add("ProfileResetting", n); }
    void ProfileReset(const CKrString& n) override { add("ProfileReset", n); }
    void ProfileSaving(const CKrString& n, CKrSettings*) override { add("ProfileSaving", n); }
    void ProfileLoading(const CKrString& n, CKrSettings*) override { add("ProfileLoading", n); }
    void ProfileSaved(const CKrString& n) override { add("ProfileSaved", n); }
    void ProfileLoaded(const CKrString& n) override { add("ProfileLoaded", n); }

    // Shares the neighbours' log, so that both orders show together.
    QStringList* log = nullptr;

private:
    // Needs log to be set before the first notification. An entry reads like "ProfileSaved Work";
    // both arguments go into one arg call, so a percent sign in a name is not taken for a
    // placeholder.
    void add(const char* what, const CKrString& name) { *log << QStringLiteral("%1 %2").arg(QLatin1String(what), name); }
};

// File locations that keep the menu file, the alias folder and the support
// folders in the group "files"; every other location is empty.
class ProfileTestFiles : public CKrSystemFilesStub
{
public:
    CKrString GetMenuFile() const override { return menuFile; }
    void SetMenuFile(const CKrString& path) override { menuFile = path; }
    CKrString GetAliasPath() const override { return aliasPath; }
    void SetAliasPath(const CKrString& path) override { aliasPath = path; }
    KrPathList GetSupportPaths() const override { return support; }
    void SetSupportPaths(const KrPathList& paths) override { support = paths; }
    // The support folders are neither read nor written here: they live in memory only and do not
    // survive a save and reload.
    void LoadFromSettings(CKrSettings& s) override
    {
        menuFile = CKrString(s.GetStringValue(CKrString("files"), CKrString("menu_file")));
        aliasPath = CKrString(s.GetStringValue(CKrString("files"), CKrString("alias_path")));
    }
    void SaveToSettings(CKrSettings& s) override
    {
        s.SetStringValue(CKrString("files"), CKrString("menu_file"), menuFile);
        s.SetStringValue(CKrString("files"), CKrString("alias_path"), aliasPath);
    }
    // Counts the calls and leaves the paths as they are, so a test can tell whether defaults were
    // asked for.
    void InitDefaults() override { ++defaultsGiven; }

    CKrString menuFile;
    CKrString aliasPath;
    KrPathList support;
    int defaultsGiven = 0;
};

// A manager with the test's file locations in a private user data folder,
// its version set, and neither started nor stopped.
struct ProfileWorld
{
    // The order of the members matters: the data folder and neighbours are in place before the
    // manager is built, and the manager is destroyed first, while they still exist.
    ProfileDataFolder data;
    RecordingNeighbours neighbours;
    RecordingReactor reactor;
    CKrProfileManagerImpl manager{makeContext()};

    ProfileWorld()
    {
        reactor.log = &neighbours.log;
        manager.SetVersion(CKrString("25.2.0"));
        manager.CreateFixedProfile();
    }
    static KrProfileManagerContext makeContext()
    {
        KrProfileManagerContext context;
        // Makes a fresh object for each call. The casts in add() and files() are unchecked and
        // rely on the manager's profiles getting their file locations from here.
        context.makeFiles = [] { return std::make_unique<ProfileTestFiles>(); };
        // A null pointer stands for a start without switches.
        context.switches = [] { return static_cast<const CKrStartupSwitches*>(nullptr); };
        return context;
    }
    // A listed profile of the name, saved to its files.
    CKrProfileImpl* add(const QString& name, const QString& menuFile = QString())
    {
        auto made = manager.MakeProfile(CKrString(), false);
        made->SetName(CKrString(name));
        // Set before the profile is added and saved, so that the menu file is part of what the
        // saves below write.
        static_cast<ProfileTestFiles*>(made->GetSystemFiles())->menuFile = CKrString(menuFile);
        // Ownership moves to the manager here; the pointer returned is for use only, and made must
        // not be used afterwards.
        CKrProfileImpl* profile = manager.AddProfile(std::move(made));
        profile->SaveContents();
        profile->SaveSettingsFile();
        return profile;
    }
    static ProfileTestFiles& files(CKrProfile* profile) { return *static_cast<ProfileTestFiles*>(profile->GetSystemFiles()); }
};

// Creates missing parent folders first, since QFile::open does not. An existing file is replaced,
// and a failed open ends the test case.
inline void writeTextFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// A missing file and an empty one both give an empty array; a test that must tell them apart has
// to check for the file itself.
inline QByteArray readTextFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
