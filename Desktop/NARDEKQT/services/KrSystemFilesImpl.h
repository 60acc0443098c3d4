#pragma once
// The file locations of one profile: support, drawing, font, template and
// printer folders, the menu and help files, the temporary, autosave and log
// folders and the rest, with their built-in defaults and the first-run copy
// of the installation's default files into the user data folder.
#include "KrString.h"
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class CKrHostAppServicesImpl;
class CKrProfileManagerImpl;
class CKrSettingsImpl;
class CKrStartupSwitches;

using KrPathList = std::vector<CKrString>;

// What the file locations reach outside themselves. Unless an override is
// installed, the registered system services (profile manager, host
// services, file search, the temporary-folder marker) and the
// application's start-up switches.
struct KrSystemFilesContext
{
    CKrProfileManagerImpl* profiles = nullptr;
    CKrHostAppServicesImpl* host = nullptr;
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

// Locations with language-dependent defaults.
enum class KrLanguageLocation { MenuFile, HelpFile, AliasPath, LinetypesPath, MultilineStylePath,
                                PlotStyleTablesPath, TemplateDwgPath };

class CKrSystemFilesImpl
{
public:
    // All locations empty; rebuilds the global path-macro list.
    CKrSystemFilesImpl();
    ~CKrSystemFilesImpl();
    CKrSystemFilesImpl(const CKrSystemFilesImpl&) = delete;
    CKrSystemFilesImpl& operator=(const CKrSystemFilesImpl&) = delete;

    // Getters apply the reading rules: a folder gets one trailing separator,
    // a list each of its folders; a location with a language table answers,
    // while its own text is empty, the entry of LANGUAGE (0: the system
    // language), else entry 0, else empty. Plain setters store as given.
    KrPathList GetSupportPaths() const;
    void SetSupportPaths(const KrPathList& paths);
    KrPathList GetDrawingsPaths() const;
    void SetDrawingsPaths(const KrPathList& paths);
    KrPathList GetMenusPaths() const;
    void SetMenusPaths(const KrPathList& paths);
    KrPathList GetFontsPaths() const;
    void SetFontsPaths(const KrPathList& paths);
    // In the automated-test mode the shared font-cache folder when there is one.
    CKrString GetFontCachePath() const;
    void SetFontCachePath(const CKrString& path);
    CKrString GetTempPath() const;
    void SetTempPath(const CKrString& path);
    CKrString GetHelpFile() const;
    // Stores only what differs from the getter's answer, so setting the
    // language default keeps the language rule.
    void SetHelpFile(const CKrString& path);
    CKrString GetPlotFile() const;
    void SetPlotFile(const CKrString& path);
    CKrString GetPlotStyleTablesPath() const;
    // Stores the cleaned folder with "/" separators and one trailing "/"
    // (an empty text stays empty).
    void SetPlotStyleTablesPath(const CKrString& path);
    CKrString GetWBlockPath() const;
    void SetWBlockPath(const CKrString& path);
    CKrString GetLibFileLocPath() const;
    void SetLibFileLocPath(const CKrString& path);
    CKrString GetMultilineStylePath() const;
    void SetMultilineStylePath(const CKrString& path);
    CKrString GetLinetypesPath() const;
    void SetLinetypesPath(const CKrString& path);
    // The host variable SAVEFILEPATH; its setter validates (and may throw
    // OdError_InvalidSysvarValue). Empty and ignored without host services.
    CKrString GetAutoSavePath() const;
    void SetAutoSavePath(const CKrString& path);
    CKrString GetAliasPath() const;
    void SetAliasPath(const CKrString& path);
    KrPathList GetWorkspacePaths() const;
    void SetWorkspacePaths(const KrPathList& paths);
    KrPathList GetDriversPaths() const;
    void SetDriversPaths(const KrPathList& paths);
    CKrString GetMenuFile() const;
    void SetMenuFile(const CKrString& path); // as SetHelpFile
    CKrString GetEnterpriseMenuFile() const;
    void SetEnterpriseMenuFile(const CKrString& path);
    CKrString GetCustomIconPath() const;
    void SetCustomIconPath(const CKrString& path);
    CKrString GetDefaultInternetUrl() const;
    void SetDefaultInternetUrl(const CKrString& url);
    CKrString GetConfigFile() const;
    CKrString GetTextEditor() const;
    void SetTextEditor(const CKrString& editor);
    CKrString GetMainDictionary() const;
    void SetMainDictionary(const CKrString& name);
    CKrString GetCustomDictionary() const;
    void SetCustomDictionary(const CKrString& path);
    CKrString GetAltFontFile() const;
    void SetAltFontFile(const CKrString& path);
    CKrString GetFontFileMap() const;
    void SetFontFileMap(const CKrString& path);
    CKrString GetPrintFile() const;
    void SetPrintFile(const CKrString& path);
    CKrString GetPrintSpoolExecutable() const;
    void SetPrintSpoolExecutable(const CKrString& path);
    CKrString GetPostScriptPrologFile() const;
    void SetPostScriptPrologFile(const CKrString& path);
    CKrString GetPrintSpoolerPath() const;
    void SetPrintSpoolerPath(const CKrString& path);
    KrPathList GetPrinterConfigPaths() const;
    void SetPrinterConfigPaths(const KrPathList& paths);
    KrPathList GetPrinterDescPaths() const;
    void SetPrinterDescPaths(const KrPathList& paths);
    KrPathList GetPrinterStyleSheetPaths() const;
    void SetPrinterStyleSheetPaths(const KrPathList& paths);
    KrPathList GetColorBookPaths() const;
    void SetColorBookPaths(const KrPathList& paths);
    CKrString GetSmartNewTemplateFile() const;
    void SetSmartNewTemplateFile(const CKrString& path);
    CKrString GetPageSetupOverridesTemplatePath() const;
    void SetPageSetupOverridesTemplatePath(const CKrString& path);
    KrPathList GetToolPalettePaths() const;
    void SetToolPalettePaths(const KrPathList& paths);
    // The host variable LOGFILEPATH as it holds it.
    CKrString GetLogFilePath() const;
    void SetLogFilePath(const CKrString& path);
    CKrString GetDgnMapFilePath() const;
    void SetDgnMapFilePath(const CKrString& path);
    CKrString GetPlotLogFilePath() const;
    void SetPlotLogFilePath(const CKrString& path);
    CKrString GetTemplateDwgPath() const;
    void SetTemplateDwgPath(const CKrString& path);
    // The host variable XLOADPATH.
    CKrString GetXLoadPath() const;
    void SetXLoadPath(const CKrString& path);
    KrPathList GetTextureMapPaths() const;
    void SetTextureMapPaths(const KrPathList& paths);
    CKrString GetAltTabletMenuFile() const;
    void SetAltTabletMenuFile(const CKrString& path);
    CKrString GetVstaTemplates() const;
    void SetVstaTemplates(const CKrString& path);
    CKrString GetVstaHostId() const;
    void SetVstaHostId(const CKrString& id);
    CKrString GetXrefPath() const;
    void SetXrefPath(const CKrString& path);
    CKrString GetPrintSettingsPath() const;
    void SetPrintSettingsPath(const CKrString& path);
    // The executable's full path.
    CKrString GetApplicationFile() const;
    // The versioned user data folder, not created.
    CKrString GetUserDataPath() const;
    KrPathList GetMechDrawingBorderPaths() const;
    void SetMechDrawingBorderPaths(const KrPathList& paths);
    KrPathList GetMechTitleBlockPaths() const;
    void SetMechTitleBlockPaths(const KrPathList& paths);
    // The running session's folder; empty without a session.
    CKrString GetSessionFolder() const;

    // The profile's further support folders (";"-separated).
    void SetAdditionalSupportPaths(const CKrString& paths) { m_additionalSupportPaths = paths; }
    CKrString GetAdditionalSupportPaths() const { return m_additionalSupportPaths; }

    // Language tables: entry 0 is the language-neutral default.
    QMap<int, CKrString> GetLanguageTable(KrLanguageLocation location) const;
    void SetLanguageTable(KrLanguageLocation location, const QMap<int, CKrString>& table);

    // Reads / writes the group "files" of the profile's settings store.
    void LoadFromSettings(CKrSettingsImpl& settings);
    void SaveToSettings(CKrSettingsImpl& settings);
    // Gives every empty or invalid location its default, making and filling
    // the user folders from the default files where needed.
    void InitDefaults();
    // Completes the quick-new template and the font mapping file at start-up.
    void ResolveStartupFiles();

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
    // user's own real folder and closed to others, else a folder in the
    // user's cache; "<cache>/<program>" for autosaves).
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

    std::vector<CKrString> m_texts;
    std::vector<KrPathList> m_lists;
    QMap<int, QMap<int, CKrString>> m_languageTables;
    CKrString m_additionalSupportPaths;
};
