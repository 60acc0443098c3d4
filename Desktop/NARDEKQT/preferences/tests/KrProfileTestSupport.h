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
    ProfileDataFolder()
        : m_wasSet(qEnvironmentVariableIsSet("KR_HOLVANE_APPDATA_DIR")), m_old(qgetenv("KR_HOLVANE_APPDATA_DIR"))
    {
        REQUIRE(m_dir.isValid());
        qputenv("KR_HOLVANE_APPDATA_DIR", QFile::encodeName(path()));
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
    QString path() const { return m_dir.path() + QStringLiteral("/data"); }
    QString profiles() const { return path() + QStringLiteral("/Profiles"); }
    QString scratch(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }

private:
    BuiltInProfileStartUp m_startUp;
    QTemporaryDir m_dir;
    bool m_wasSet;
    QByteArray m_old;
};

class RecordingNeighbours : public KrProfileNeighbours
{
public:
    RecordingNeighbours() { m_previous = SetProfileNeighbours(this); }
    ~RecordingNeighbours() override { SetProfileNeighbours(m_previous); }

    void SaveVariables(CKrSettings& store) override
    {
        log << QStringLiteral("SaveVariables");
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
    void add(const char* what, const CKrString& name) { *log << QStringLiteral("%1 %2").arg(QLatin1String(what), name); }
};

// File locations that keep the menu file, the alias folder and the support
// folders in the group "files"; every other location is empty.
class ProfileTestFiles : public CKrSystemFiles
{
public:
    CKrString GetMenuFile() const override { return menuFile; }
    void SetMenuFile(const CKrString& path) override { menuFile = path; }
    CKrString GetAliasPath() const override { return aliasPath; }
    void SetAliasPath(const CKrString& path) override { aliasPath = path; }
    KrPathList GetSupportPaths() const override { return support; }
    void SetSupportPaths(const KrPathList& paths) override { support = paths; }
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
    void InitDefaults() override { ++defaultsGiven; }
    QMap<int, CKrString> GetLanguageTable(KrLanguageLocation) const override { return {}; }
    void SetLanguageTable(KrLanguageLocation, const QMap<int, CKrString>&) override {}

    CKrString menuFile;
    CKrString aliasPath;
    KrPathList support;
    int defaultsGiven = 0;

    KrPathList GetDrawingsPaths() const override { return {}; }
    void SetDrawingsPaths(const KrPathList&) override {}
    KrPathList GetMenusPaths() const override { return {}; }
    void SetMenusPaths(const KrPathList&) override {}
    KrPathList GetFontsPaths() const override { return {}; }
    void SetFontsPaths(const KrPathList&) override {}
    CKrString GetFontCachePath() const override { return {}; }
    void SetFontCachePath(const CKrString&) override {}
    CKrString GetTempPath() const override { return {}; }
    void SetTempPath(const CKrString&) override {}
    CKrString GetHelpFile() const override { return {}; }
    void SetHelpFile(const CKrString&) override {}
    CKrString GetPlotFile() const override { return {}; }
    void SetPlotFile(const CKrString&) override {}
    CKrString GetPlotStyleTablesPath() const override { return {}; }
    void SetPlotStyleTablesPath(const CKrString&) override {}
    CKrString GetWBlockPath() const override { return {}; }
    void SetWBlockPath(const CKrString&) override {}
    CKrString GetLibFileLocPath() const override { return {}; }
    void SetLibFileLocPath(const CKrString&) override {}
    CKrString GetMultilineStylePath() const override { return {}; }
    void SetMultilineStylePath(const CKrString&) override {}
    CKrString GetLinetypesPath() const override { return {}; }
    void SetLinetypesPath(const CKrString&) override {}
    CKrString GetAutoSavePath() const override { return {}; }
    void SetAutoSavePath(const CKrString&) override {}
    KrPathList GetWorkspacePaths() const override { return {}; }
    void SetWorkspacePaths(const KrPathList&) override {}
    KrPathList GetDriversPaths() const override { return {}; }
    void SetDriversPaths(const KrPathList&) override {}
    CKrString GetEnterpriseMenuFile() const override { return {}; }
    void SetEnterpriseMenuFile(const CKrString&) override {}
    CKrString GetCustomIconPath() const override { return {}; }
    void SetCustomIconPath(const CKrString&) override {}
    CKrString GetDefaultInternetUrl() const override { return {}; }
    void SetDefaultInternetUrl(const CKrString&) override {}
    CKrString GetConfigFile() const override { return {}; }
    CKrString GetTextEditor() const override { return {}; }
    void SetTextEditor(const CKrString&) override {}
    CKrString GetMainDictionary() const override { return {}; }
    void SetMainDictionary(const CKrString&) override {}
    CKrString GetCustomDictionary() const override { return {}; }
    void SetCustomDictionary(const CKrString&) override {}
    CKrString GetAltFontFile() const override { return {}; }
    void SetAltFontFile(const CKrString&) override {}
    CKrString GetFontFileMap() const override { return {}; }
    void SetFontFileMap(const CKrString&) override {}
    CKrString GetPrintFile() const override { return {}; }
    void SetPrintFile(const CKrString&) override {}
    CKrString GetPrintSpoolExecutable() const override { return {}; }
    void SetPrintSpoolExecutable(const CKrString&) override {}
    CKrString GetPostScriptPrologFile() const override { return {}; }
    void SetPostScriptPrologFile(const CKrString&) override {}
    CKrString GetPrintSpoolerPath() const override { return {}; }
    void SetPrintSpoolerPath(const CKrString&) override {}
    KrPathList GetPrinterConfigPaths() const override { return {}; }
    void SetPrinterConfigPaths(const KrPathList&) override {}
    KrPathList GetPrinterDescPaths() const override { return {}; }
    void SetPrinterDescPaths(const KrPathList&) override {}
    KrPathList GetPrinterStyleSheetPaths() const override { return {}; }
    void SetPrinterStyleSheetPaths(const KrPathList&) override {}
    KrPathList GetColorBookPaths() const override { return {}; }
    void SetColorBookPaths(const KrPathList&) override {}
    CKrString GetSmartNewTemplateFile() const override { return {}; }
    void SetSmartNewTemplateFile(const CKrString&) override {}
    CKrString GetPageSetupOverridesTemplatePath() const override { return {}; }
    void SetPageSetupOverridesTemplatePath(const CKrString&) override {}
    KrPathList GetToolPalettePaths() const override { return {}; }
    void SetToolPalettePaths(const KrPathList&) override {}
    CKrString GetLogFilePath() const override { return {}; }
    void SetLogFilePath(const CKrString&) override {}
    CKrString GetDgnMapFilePath() const override { return {}; }
    void SetDgnMapFilePath(const CKrString&) override {}
    CKrString GetPlotLogFilePath() const override { return {}; }
    void SetPlotLogFilePath(const CKrString&) override {}
    CKrString GetTemplateDwgPath() const override { return {}; }
    void SetTemplateDwgPath(const CKrString&) override {}
    CKrString GetXLoadPath() const override { return {}; }
    void SetXLoadPath(const CKrString&) override {}
    KrPathList GetTextureMapPaths() const override { return {}; }
    void SetTextureMapPaths(const KrPathList&) override {}
    CKrString GetAltTabletMenuFile() const override { return {}; }
    void SetAltTabletMenuFile(const CKrString&) override {}
    CKrString GetVstaTemplates() const override { return {}; }
    void SetVstaTemplates(const CKrString&) override {}
    CKrString GetVstaHostId() const override { return {}; }
    void SetVstaHostId(const CKrString&) override {}
    CKrString GetXrefPath() const override { return {}; }
    void SetXrefPath(const CKrString&) override {}
    CKrString GetPrintSettingsPath() const override { return {}; }
    void SetPrintSettingsPath(const CKrString&) override {}
    CKrString GetApplicationFile() const override { return {}; }
    CKrString GetUserDataPath() const override { return {}; }
    KrPathList GetMechDrawingBorderPaths() const override { return {}; }
    void SetMechDrawingBorderPaths(const KrPathList&) override {}
    KrPathList GetMechTitleBlockPaths() const override { return {}; }
    void SetMechTitleBlockPaths(const KrPathList&) override {}
    CKrString GetSessionFolder() const override { return {}; }
    void SetAdditionalSupportPaths(const CKrString&) override {}
    CKrString GetAdditionalSupportPaths() const override { return {}; }
    void ResolveStartupFiles() override {}
};

// A manager with the test's file locations in a private user data folder,
// its version set, and neither started nor stopped.
struct ProfileWorld
{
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
        context.makeFiles = [] { return std::make_unique<ProfileTestFiles>(); };
        context.switches = [] { return static_cast<const CKrStartupSwitches*>(nullptr); };
        return context;
    }
    // A listed profile of the name, saved to its files.
    CKrProfileImpl* add(const QString& name, const QString& menuFile = QString())
    {
        auto made = manager.MakeProfile(CKrString(), false);
        made->SetName(CKrString(name));
        static_cast<ProfileTestFiles*>(made->GetSystemFiles())->menuFile = CKrString(menuFile);
        CKrProfileImpl* profile = manager.AddProfile(std::move(made));
        profile->SaveContents();
        profile->SaveSettingsFile();
        return profile;
    }
    static ProfileTestFiles& files(CKrProfile* profile) { return *static_cast<ProfileTestFiles*>(profile->GetSystemFiles()); }
};

inline void writeTextFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

inline QByteArray readTextFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
