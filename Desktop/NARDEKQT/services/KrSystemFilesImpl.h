#pragma once
// The file locations of one profile: support, drawing, font, template and
// printer folders, the menu and help files, the temporary, autosave and log
// folders and the rest, with their built-in defaults and the first-run copy
// of the installation's default files into the user data folder.
#include "KrPreferencesModule.h"
#include "KrSystemFiles.h"
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class CKrHostAppServices;
class CKrProfileManager;
class CKrStartupSwitches;

// What the file locations reach outside themselves. Unless an override is
// installed, the registered system services (profile manager, host
// services, file search, the temporary-folder marker) and the
// application's start-up switches.
struct KrSystemFilesContext
{
    CKrProfileManager* profiles = nullptr;
    CKrHostAppServices* host = nullptr;
    const CKrStartupSwitches* switches = nullptr;
    // Full path of a support file or empty (name, find-file hint).
    std::function<CKrString(const CKrString&, int)> findFile;
    // Keeps the temporary folder in use for the rest of the process.
    std::function<void(const CKrString&)> holdTemporaryFolder;
};

// The context in effect now.
KrSystemFilesContext KrCurrentFilesContext();
// Replaces the context (null: back to the default) and answers the previous
// override. The caller keeps the object alive while it is installed.
const KrSystemFilesContext* SetKrFilesContextOverride(const KrSystemFilesContext* context);

// What a profile manager of these file locations works with: profiles get
// a CKrSystemFilesImpl, and the switches are those of the context in effect.
KrProfileManagerContext KrFilesProfileManagerContext();

class CKrSystemFilesImpl : public CKrSystemFiles
{
public:
    // All locations empty; rebuilds the global path-macro list.
    CKrSystemFilesImpl();
    ~CKrSystemFilesImpl() override;
    CKrSystemFilesImpl(const CKrSystemFilesImpl&) = delete;
    CKrSystemFilesImpl& operator=(const CKrSystemFilesImpl&) = delete;

    // Getters apply the reading rules: a folder gets one trailing separator,
    // a list each of its folders; a location with a language table answers,
    // while its own text is empty, the entry of LANGUAGE (0: the system
    // language), else entry 0, else empty. Plain setters store as given.
    KrPathList GetSupportPaths() const override;
    void SetSupportPaths(const KrPathList& paths) override;
    KrPathList GetDrawingsPaths() const override;
    void SetDrawingsPaths(const KrPathList& paths) override;
    KrPathList GetMenusPaths() const override;
    void SetMenusPaths(const KrPathList& paths) override;
    KrPathList GetFontsPaths() const override;
    void SetFontsPaths(const KrPathList& paths) override;
    // In the automated-test mode the shared font-cache folder when there is one.
    CKrString GetFontCachePath() const override;
    void SetFontCachePath(const CKrString& path) override;
    CKrString GetTempPath() const override;
    void SetTempPath(const CKrString& path) override;
    CKrString GetHelpFile() const override;
    // Stores only what differs from the getter's answer, so setting the
    // language default keeps the language rule.
    void SetHelpFile(const CKrString& path) override;
    CKrString GetPlotFile() const override;
    void SetPlotFile(const CKrString& path) override;
    CKrString GetPlotStyleTablesPath() const override;
    // Stores the cleaned folder with "/" separators and one trailing "/"
    // (an empty text stays empty).
    void SetPlotStyleTablesPath(const CKrString& path) override;
    CKrString GetWBlockPath() const override;
    void SetWBlockPath(const CKrString& path) override;
    CKrString GetLibFileLocPath() const override;
    void SetLibFileLocPath(const CKrString& path) override;
    CKrString GetMultilineStylePath() const override;
    void SetMultilineStylePath(const CKrString& path) override;
    CKrString GetLinetypesPath() const override;
    void SetLinetypesPath(const CKrString& path) override;
    // The host variable SAVEFILEPATH; its setter validates (and may throw
    // OdError_InvalidSysvarValue). Empty and ignored without host services.
    CKrString GetAutoSavePath() const override;
    void SetAutoSavePath(const CKrString& path) override;
    CKrString GetAliasPath() const override;
    void SetAliasPath(const CKrString& path) override;
    KrPathList GetWorkspacePaths() const override;
    void SetWorkspacePaths(const KrPathList& paths) override;
    KrPathList GetDriversPaths() const override;
    void SetDriversPaths(const KrPathList& paths) override;
    CKrString GetMenuFile() const override;
    void SetMenuFile(const CKrString& path) override; // as SetHelpFile
    CKrString GetEnterpriseMenuFile() const override;
    void SetEnterpriseMenuFile(const CKrString& path) override;
    CKrString GetCustomIconPath() const override;
    void SetCustomIconPath(const CKrString& path) override;
    CKrString GetDefaultInternetUrl() const override;
    void SetDefaultInternetUrl(const CKrString& url) override;
    CKrString GetConfigFile() const override;
    CKrString GetTextEditor() const override;
    void SetTextEditor(const CKrString& editor) override;
    CKrString GetMainDictionary() const override;
    void SetMainDictionary(const CKrString& name) override;
    CKrString GetCustomDictionary() const override;
    void SetCustomDictionary(const CKrString& path) override;
    CKrString GetAltFontFile() const override;
    void SetAltFontFile(const CKrString& path) override;
    CKrString GetFontFileMap() const override;
    void SetFontFileMap(const CKrString& path) override;
    CKrString GetPrintFile() const override;
    void SetPrintFile(const CKrString& path) override;
    CKrString GetPrintSpoolExecutable() const override;
    void SetPrintSpoolExecutable(const CKrString& path) override;
    CKrString GetPostScriptPrologFile() const override;
    void SetPostScriptPrologFile(const CKrString& path) override;
    CKrString GetPrintSpoolerPath() const override;
    void SetPrintSpoolerPath(const CKrString& path) override;
    KrPathList GetPrinterConfigPaths() const override;
    void SetPrinterConfigPaths(const KrPathList& paths) override;
    KrPathList GetPrinterDescPaths() const override;
    void SetPrinterDescPaths(const KrPathList& paths) override;
    KrPathList GetPrinterStyleSheetPaths() const override;
    void SetPrinterStyleSheetPaths(const KrPathList& paths) override;
    KrPathList GetColorBookPaths() const override;
    void SetColorBookPaths(const KrPathList& paths) override;
    CKrString GetSmartNewTemplateFile() const override;
    void SetSmartNewTemplateFile(const CKrString& path) override;
    CKrString GetPageSetupOverridesTemplatePath() const override;
    void SetPageSetupOverridesTemplatePath(const CKrString& path) override;
    KrPathList GetToolPalettePaths() const override;
    void SetToolPalettePaths(const KrPathList& paths) override;
    // The host variable LOGFILEPATH as it holds it.
    CKrString GetLogFilePath() const override;
    void SetLogFilePath(const CKrString& path) override;
    CKrString GetDgnMapFilePath() const override;
    void SetDgnMapFilePath(const CKrString& path) override;
    CKrString GetPlotLogFilePath() const override;
    void SetPlotLogFilePath(const CKrString& path) override;
    CKrString GetTemplateDwgPath() const override;
    void SetTemplateDwgPath(const CKrString& path) override;
    // The host variable XLOADPATH.
    CKrString GetXLoadPath() const override;
    void SetXLoadPath(const CKrString& path) override;
    KrPathList GetTextureMapPaths() const override;
    void SetTextureMapPaths(const KrPathList& paths) override;
    CKrString GetAltTabletMenuFile() const override;
    void SetAltTabletMenuFile(const CKrString& path) override;
    CKrString GetVstaTemplates() const override;
    void SetVstaTemplates(const CKrString& path) override;
    CKrString GetVstaHostId() const override;
    void SetVstaHostId(const CKrString& id) override;
    CKrString GetXrefPath() const override;
    void SetXrefPath(const CKrString& path) override;
    CKrString GetPrintSettingsPath() const override;
    void SetPrintSettingsPath(const CKrString& path) override;
    // The executable's full path.
    CKrString GetApplicationFile() const override;
    // The versioned user data folder, not created.
    CKrString GetUserDataPath() const override;
    KrPathList GetMechDrawingBorderPaths() const override;
    void SetMechDrawingBorderPaths(const KrPathList& paths) override;
    KrPathList GetMechTitleBlockPaths() const override;
    void SetMechTitleBlockPaths(const KrPathList& paths) override;
    // The running session's folder; empty without a session.
    CKrString GetSessionFolder() const override;

    // The profile's further support folders (";"-separated).
    void SetAdditionalSupportPaths(const CKrString& paths) override { m_additionalSupportPaths = paths; }
    CKrString GetAdditionalSupportPaths() const override { return m_additionalSupportPaths; }

    // Language tables: entry 0 is the language-neutral default.
    QMap<int, CKrString> GetLanguageTable(KrLanguageLocation location) const override;
    void SetLanguageTable(KrLanguageLocation location, const QMap<int, CKrString>& table) override;

    // Reads / writes the group "files" of the profile's settings store.
    void LoadFromSettings(CKrSettings& settings) override;
    void SaveToSettings(CKrSettings& settings) override;
    // Gives every empty or invalid location its default, making and filling
    // the user folders from the default files where needed.
    void InitDefaults() override;
    // Completes the quick-new template and the font mapping file at start-up.
    void ResolveStartupFiles() override;

    // The default-files folder ("/defaultfiles" or the installation's
    // "Default Files"), with a trailing separator.
    static CKrString GetDefaultFilesFolder();
    // The sub-folder of the versioned user data folder (made when `create`
    // is set), filled from `source` when `copy` is set and it holds no
    // files. Empty when the user data folder is unknown.
    static CKrString PrepareUserSubfolder(const CKrString& sub, const CKrString& source, bool copy,
                                          bool useStartupVersion, bool create);
    // The language's sub-folder of a user sub-folder (with `alsoLanguage2`
    // the fallback to language 2), else the user sub-folder itself, empty
    // when that is missing.
    static CKrString FindLanguageSubfolder(const CKrString& sub, int languageId, bool useStartupVersion,
                                           bool alsoLanguage2);
    // A help file (.chm or .hlp) in the folder or its language sub-folder
    // (languageId < 0: the folder itself); empty when there is none.
    static CKrString FindHelpFile(const CKrString& folder, int languageId);
    // Copies the source's files and sub-folders into the existing target
    // folder; existing files stay, sub-folders keep their full names.
    static void CopyFolderRecursive(const QString& source, const QString& target);
    // Copies into the target (made when missing) every file it lacks.
    static void CopyMissingFilesRecursive(const QString& source, const QString& target);
    // A relative folder taken from the application folder.
    static CKrString ResolveSupportFolder(const CKrString& folder);
    // True when every element names an existing folder (also for no element).
    static bool AllFoldersExist(const KrPathList& folders);
    // The folder name of a language inside language-dependent folders
    // ("de/"); empty for an unknown language. languageId < 0: the system
    // language.
    static CKrString LanguageFolderName(int languageId);

    // The private per-user folders that hold the program's temporary and
    // autosave folders (on Linux "<tmp>/<program>-user-<uid>", checked to be the
    // user's own real folder and closed to others, else "tmp" in the
    // program's cache folder; for autosaves the program's cache folder, Qt's
    // cache location of the organisation and application, which the network
    // cache shares).
    static CKrString PrivateTempRoot();
    static CKrString PrivateDataRoot();

private:
    CKrString folderValue(int id) const;
    CKrString languageValue(int id) const;
    KrPathList listValue(int id) const;
    void storeClean(int id, const CKrString& value);
    void storeCompare(int id, const CKrString& value, const CKrString& current);
    CKrString variable(const char* name, bool folder) const;
    void setVariable(const char* name, const CKrString& value);
    void setFontCacheFromTemp();
    void initLanguageTable(int id, const CKrString& sub, const CKrString& first, bool useStartupVersion,
                           bool alsoLanguage2, bool onlyWhenDifferent);

    // The steps of InitDefaults, in their order, and what they share.
    struct CKrDefaultsPass;
    void DefaultText(int id, const CKrString& value);
    void DefaultFoundFile(const CKrDefaultsPass& pass, int id, const CKrString& name, int hint);
    void DefaultSupportPaths(const CKrDefaultsPass& pass);
    void DefaultMechanicalPaths(const CKrDefaultsPass& pass, int id, const char* name);
    void DefaultMenusPaths(const CKrDefaultsPass& pass);
    void DefaultFontsPaths(const CKrDefaultsPass& pass);
    void DefaultPlotStyleTablesPath(const CKrDefaultsPass& pass);
    void DefaultMultilineStylePath(const CKrDefaultsPass& pass);
    void DefaultLinetypesPath(const CKrDefaultsPass& pass);
    void DefaultDrawingsPaths(const CKrDefaultsPass& pass);
    void CheckTempFolderMoved(CKrDefaultsPass& pass);
    void DefaultTempPath(const CKrDefaultsPass& pass);
    void DefaultHelpFile(const CKrDefaultsPass& pass);
    void DefaultPlotFile(CKrDefaultsPass& pass);
    void DefaultWBlockPath(const CKrDefaultsPass& pass);
    void DefaultLibFileLocPath(const CKrDefaultsPass& pass);
    void DefaultAutoSavePath(const CKrDefaultsPass& pass);
    void DefaultAliasPath(const CKrDefaultsPass& pass);
    void DefaultWorkspacePaths(const CKrDefaultsPass& pass);
    void DefaultDgnMapFilePath();
    void DefaultMenuFile(const CKrDefaultsPass& pass);
    void FillFromUserDataFolder(CKrDefaultsPass& pass);
    void DefaultTemplateDwgPath(const CKrDefaultsPass& pass);
    void FillMoreFromUserDataFolder(const CKrDefaultsPass& pass);
    void DefaultVstaTemplates(const CKrDefaultsPass& pass);
    void DefaultXrefPath(const CKrDefaultsPass& pass);
    void DefaultPrintSettingsPath(const CKrDefaultsPass& pass);
    void CopyDefaultFiles(const CKrDefaultsPass& pass);

    std::vector<CKrString> m_texts;
    std::vector<KrPathList> m_lists;
    QMap<int, QMap<int, CKrString>> m_languageTables;
    CKrString m_additionalSupportPaths;
};
