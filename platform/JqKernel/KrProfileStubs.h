/*
 * Gives tests do-nothing versions of the three profile interfaces, so that a test class derives
 * from one and overrides just the calls its subject makes. The classes hold no data and do not
 * know each other: the manager stub hands out no profile and the profile stub no file locations,
 * so a test that needs the chain from manager to profile to locations must override each link
 * itself. Because the functions are marked override, a changed signature in an interface stops
 * compilation here.
 */
#pragma once
// File locations, a profile and a profile manager for tests: every
// operation answers nothing (null, false, 0, empty), and what it would hand
// out by reference throws OdError(eNotImplemented). Tests override what
// they use.
#include "KrProfileManager.h"
#include "KrSystemFiles.h"
#include "OdError.h"

// Holds the file locations without any storage. A new pure virtual function in the interface needs
// an override here too, or this class becomes abstract and tests can no longer create it.
class CKrSystemFilesStub : public CKrSystemFiles
{
public:
    KrPathList GetSupportPaths() const override { return {}; }
    // The argument is dropped: after SetSupportPaths with two folders, GetSupportPaths still
    // answers an empty list. A test that checks a round trip has to keep the value in its own
    // overrides of both functions; the same holds for the other pairs below.
    void SetSupportPaths(const KrPathList&) override {}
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
    CKrString GetAliasPath() const override { return {}; }
    void SetAliasPath(const CKrString&) override {}
    KrPathList GetWorkspacePaths() const override { return {}; }
    void SetWorkspacePaths(const KrPathList&) override {}
    KrPathList GetDriversPaths() const override { return {}; }
    void SetDriversPaths(const KrPathList&) override {}
    CKrString GetMenuFile() const override { return {}; }
    void SetMenuFile(const CKrString&) override {}
    CKrString GetEnterpriseMenuFile() const override { return {}; }
    void SetEnterpriseMenuFile(const CKrString&) override {}
    CKrString GetCustomIconPath() const override { return {}; }
    void SetCustomIconPath(const CKrString&) override {}
    CKrString GetDefaultInternetUrl() const override { return {}; }
    void SetDefaultInternetUrl(const CKrString&) override {}
    // GetConfigFile, like GetApplicationFile, GetUserDataPath and GetSessionFolder below, has no
    // setter beside it, so a test supplies such a value by overriding the getter.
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
    QMap<int, CKrString> GetLanguageTable(KrLanguageLocation) const override { return {}; }
    void SetLanguageTable(KrLanguageLocation, const QMap<int, CKrString>&) override {}
    void LoadFromSettings(CKrSettings&) override {}
    void SaveToSettings(CKrSettings&) override {}
    void InitDefaults() override {}
    void ResolveStartupFiles() override {}
};

// Stands for a profile that is not the fixed one. GetWorkspaceName and SetWorkspaceName are not
// overridden, because the interface already gives them bodies: the name is empty and setting it
// does nothing.
class CKrProfileStub : public CKrProfile
{
public:
    const CKrString& GetName() const override { throw OdError(eNotImplemented); }
    CKrString GetDescription() const override { return {}; }
    // False agrees with the null from GetRecentFiles, since only the fixed profile hands out that
    // list. A test that turns this to true should override GetRecentFiles as well, or code that
    // relies on the rule meets a null list.
    bool IsFixed() const override { return false; }
    CKrSettings& GetSettings() override { throw OdError(eNotImplemented); }
    CKrSettings& GetSettingsCopy() override { throw OdError(eNotImplemented); }
    CKrSystemFiles* GetSystemFiles() override { return nullptr; }
    CKrPreferences& GetPreferences() override { throw OdError(eNotImplemented); }
    CKrPreferencesSystem& GetSystemPreferences() override { throw OdError(eNotImplemented); }
    CKrRecentFiles* GetRecentFiles() override { return nullptr; }
    // Text that is no alias comes back empty here rather than unchanged, so a test that sends
    // command text through the resolver loses it unless it overrides this function.
    CKrString ResolveAlias(const CKrString&) const override { return {}; }
    void LoadAliases() override {}
    // By the interface's rules false means a damaged store or a profile without a file, and from
    // Save a file that could not be written, so callers take their failure paths.
    bool Load() override { return false; }
    bool Save() override { return false; }
};

// GetCurrentProfile and GetCurrentVersionName are not virtual and forward to GetActiveProfile and
// GetVersion. Overriding GetActiveProfile therefore also changes GetCurrentProfile, and
// GetCurrentVersionName throws until GetVersion is overridden.
class CKrProfileManagerStub : public CKrProfileManager
{
public:
    void StartUp() override {}
    void ShutDown() override {}
    CKrProfile* GetActiveProfile() const override { return nullptr; }
    CKrProfile* GetFixedProfile() const override { return nullptr; }
    CKrSettings* GetCurrentProfileSettings() const override { return nullptr; }
    const CKrString& GetVersion() const override { throw OdError(eNotImplemented); }
    const CKrString& GetPreviousUserVersion() const override { throw OdError(eNotImplemented); }
    const CKrString& GetStartupVersionName() const override { throw OdError(eNotImplemented); }
    CKrMigrationOptions GetMigrationOptions() const override { return {}; }
    // The vector is neither cleared nor filled, so names already in it stay while the answer is 0;
    // a caller that goes by the vector's size instead of the answer sees those old entries.
    int GetAllProfileNames(std::vector<CKrString>&) const override { return 0; }
    CKrProfile* FindProfileByName(const CKrString&) const override { return nullptr; }
    // 0 is kProfileOk, so this and the operations below report success though nothing happened:
    // DeleteProfile of an unknown name answers 0 and not 359, and after SetActiveProfile the
    // active profile is still null. A test of a failure path must override the operation to give
    // the code it needs.
    int ExportProfile(const CKrString&, const CKrString&) override { return 0; }
    int CreateProfileFromXml(const CKrString&, const CKrString&, const CKrString&, bool) override { return 0; }
    int DeleteProfile(const CKrString&) override { return 0; }
    int ResetProfile(const CKrString&) override { return 0; }
    int SetActiveProfileByName(const CKrString&) override { return 0; }
    int SetActiveProfile(CKrProfile*) override { return 0; }
    int CopyProfile(const CKrString&, const CKrString&, const CKrString&) override { return 0; }
    int RenameProfile(const CKrString&, const CKrString&, const CKrString&) override { return 0; }
    int SaveProfile(const CKrString&) override { return 0; }
    // The pointer is not kept, so a reactor added here is told nothing, and GetReactors throws
    // rather than showing an empty list.
    void AddReactor(CKrProfileManagerReactor*) override {}
    void RemoveReactor(CKrProfileManagerReactor*) override {}
    const QList<CKrProfileManagerReactor*>& GetReactors() const override { throw OdError(eNotImplemented); }
};
