#pragma once
// The kernel's view of the file locations of one profile: support,
// drawing, font, template and printer folders, the menu and help files, the
// temporary, autosave and log folders and the rest. The application
// implements it; every profile holds one.
#include "KrString.h"
#include <QMap>
#include <vector>

class CKrSettings;

using KrPathList = std::vector<CKrString>;

// Locations with language-dependent defaults.
enum class KrLanguageLocation { MenuFile, HelpFile, AliasPath, LinetypesPath, MultilineStylePath,
                                PlotStyleTablesPath, TemplateDwgPath };

class CKrSystemFiles
{
public:
    virtual ~CKrSystemFiles() = default;

    // Getters apply the reading rules: a folder gets one trailing separator,
    // a list each of its folders; a location with a language table answers,
    // while its own text is empty, the entry of LANGUAGE (0: the system
    // language), else entry 0, else empty. Plain setters store as given.
    virtual KrPathList GetSupportPaths() const = 0;
    virtual void SetSupportPaths(const KrPathList& paths) = 0;
    virtual KrPathList GetDrawingsPaths() const = 0;
    virtual void SetDrawingsPaths(const KrPathList& paths) = 0;
    virtual KrPathList GetMenusPaths() const = 0;
    virtual void SetMenusPaths(const KrPathList& paths) = 0;
    virtual KrPathList GetFontsPaths() const = 0;
    virtual void SetFontsPaths(const KrPathList& paths) = 0;
    // In the automated-test mode the shared font-cache folder when there is one.
    virtual CKrString GetFontCachePath() const = 0;
    virtual void SetFontCachePath(const CKrString& path) = 0;
    virtual CKrString GetTempPath() const = 0;
    virtual void SetTempPath(const CKrString& path) = 0;
    virtual CKrString GetHelpFile() const = 0;
    // Stores only what differs from the getter's answer, so setting the
    // language default keeps the language rule.
    virtual void SetHelpFile(const CKrString& path) = 0;
    virtual CKrString GetPlotFile() const = 0;
    virtual void SetPlotFile(const CKrString& path) = 0;
    virtual CKrString GetPlotStyleTablesPath() const = 0;
    // Stores the cleaned folder with "/" separators and one trailing "/"
    // (an empty text stays empty).
    virtual void SetPlotStyleTablesPath(const CKrString& path) = 0;
    virtual CKrString GetWBlockPath() const = 0;
    virtual void SetWBlockPath(const CKrString& path) = 0;
    virtual CKrString GetLibFileLocPath() const = 0;
    virtual void SetLibFileLocPath(const CKrString& path) = 0;
    virtual CKrString GetMultilineStylePath() const = 0;
    virtual void SetMultilineStylePath(const CKrString& path) = 0;
    virtual CKrString GetLinetypesPath() const = 0;
    virtual void SetLinetypesPath(const CKrString& path) = 0;
    // The host variable SAVEFILEPATH; its setter validates (and may throw
    // OdError_InvalidSysvarValue). Empty and ignored without host services.
    virtual CKrString GetAutoSavePath() const = 0;
    virtual void SetAutoSavePath(const CKrString& path) = 0;
    virtual CKrString GetAliasPath() const = 0;
    virtual void SetAliasPath(const CKrString& path) = 0;
    virtual KrPathList GetWorkspacePaths() const = 0;
    virtual void SetWorkspacePaths(const KrPathList& paths) = 0;
    virtual KrPathList GetDriversPaths() const = 0;
    virtual void SetDriversPaths(const KrPathList& paths) = 0;
    virtual CKrString GetMenuFile() const = 0;
    virtual void SetMenuFile(const CKrString& path) = 0; // as SetHelpFile
    virtual CKrString GetEnterpriseMenuFile() const = 0;
    virtual void SetEnterpriseMenuFile(const CKrString& path) = 0;
    virtual CKrString GetCustomIconPath() const = 0;
    virtual void SetCustomIconPath(const CKrString& path) = 0;
    virtual CKrString GetDefaultInternetUrl() const = 0;
    virtual void SetDefaultInternetUrl(const CKrString& url) = 0;
    virtual CKrString GetConfigFile() const = 0;
    virtual CKrString GetTextEditor() const = 0;
    virtual void SetTextEditor(const CKrString& editor) = 0;
    virtual CKrString GetMainDictionary() const = 0;
    virtual void SetMainDictionary(const CKrString& name) = 0;
    virtual CKrString GetCustomDictionary() const = 0;
    virtual void SetCustomDictionary(const CKrString& path) = 0;
    virtual CKrString GetAltFontFile() const = 0;
    virtual void SetAltFontFile(const CKrString& path) = 0;
    virtual CKrString GetFontFileMap() const = 0;
    virtual void SetFontFileMap(const CKrString& path) = 0;
    virtual CKrString GetPrintFile() const = 0;
    virtual void SetPrintFile(const CKrString& path) = 0;
    virtual CKrString GetPrintSpoolExecutable() const = 0;
    virtual void SetPrintSpoolExecutable(const CKrString& path) = 0;
    virtual CKrString GetPostScriptPrologFile() const = 0;
    virtual void SetPostScriptPrologFile(const CKrString& path) = 0;
    virtual CKrString GetPrintSpoolerPath() const = 0;
    virtual void SetPrintSpoolerPath(const CKrString& path) = 0;
    virtual KrPathList GetPrinterConfigPaths() const = 0;
    virtual void SetPrinterConfigPaths(const KrPathList& paths) = 0;
    virtual KrPathList GetPrinterDescPaths() const = 0;
    virtual void SetPrinterDescPaths(const KrPathList& paths) = 0;
    virtual KrPathList GetPrinterStyleSheetPaths() const = 0;
    virtual void SetPrinterStyleSheetPaths(const KrPathList& paths) = 0;
    virtual KrPathList GetColorBookPaths() const = 0;
    virtual void SetColorBookPaths(const KrPathList& paths) = 0;
    virtual CKrString GetSmartNewTemplateFile() const = 0;
    virtual void SetSmartNewTemplateFile(const CKrString& path) = 0;
    virtual CKrString GetPageSetupOverridesTemplatePath() const = 0;
    virtual void SetPageSetupOverridesTemplatePath(const CKrString& path) = 0;
    virtual KrPathList GetToolPalettePaths() const = 0;
    virtual void SetToolPalettePaths(const KrPathList& paths) = 0;
    // The host variable LOGFILEPATH as it holds it.
    virtual CKrString GetLogFilePath() const = 0;
    virtual void SetLogFilePath(const CKrString& path) = 0;
    virtual CKrString GetDgnMapFilePath() const = 0;
    virtual void SetDgnMapFilePath(const CKrString& path) = 0;
    virtual CKrString GetPlotLogFilePath() const = 0;
    virtual void SetPlotLogFilePath(const CKrString& path) = 0;
    virtual CKrString GetTemplateDwgPath() const = 0;
    virtual void SetTemplateDwgPath(const CKrString& path) = 0;
    // The host variable XLOADPATH.
    virtual CKrString GetXLoadPath() const = 0;
    virtual void SetXLoadPath(const CKrString& path) = 0;
    virtual KrPathList GetTextureMapPaths() const = 0;
    virtual void SetTextureMapPaths(const KrPathList& paths) = 0;
    virtual CKrString GetAltTabletMenuFile() const = 0;
    virtual void SetAltTabletMenuFile(const CKrString& path) = 0;
    virtual CKrString GetVstaTemplates() const = 0;
    virtual void SetVstaTemplates(const CKrString& path) = 0;
    virtual CKrString GetVstaHostId() const = 0;
    virtual void SetVstaHostId(const CKrString& id) = 0;
    virtual CKrString GetXrefPath() const = 0;
    virtual void SetXrefPath(const CKrString& path) = 0;
    virtual CKrString GetPrintSettingsPath() const = 0;
    virtual void SetPrintSettingsPath(const CKrString& path) = 0;
    // The executable's full path.
    virtual CKrString GetApplicationFile() const = 0;
    // The versioned user data folder, not created.
    virtual CKrString GetUserDataPath() const = 0;
    virtual KrPathList GetMechDrawingBorderPaths() const = 0;
    virtual void SetMechDrawingBorderPaths(const KrPathList& paths) = 0;
    virtual KrPathList GetMechTitleBlockPaths() const = 0;
    virtual void SetMechTitleBlockPaths(const KrPathList& paths) = 0;
    // The running session's folder; empty without a session.
    virtual CKrString GetSessionFolder() const = 0;

    // The profile's further support folders (";"-separated).
    virtual void SetAdditionalSupportPaths(const CKrString& paths) = 0;
    virtual CKrString GetAdditionalSupportPaths() const = 0;

    // Language tables: entry 0 is the language-neutral default.
    virtual QMap<int, CKrString> GetLanguageTable(KrLanguageLocation location) const = 0;
    virtual void SetLanguageTable(KrLanguageLocation location, const QMap<int, CKrString>& table) = 0;

    // Reads / writes the group "files" of the profile's settings store.
    virtual void LoadFromSettings(CKrSettings& settings) = 0;
    virtual void SaveToSettings(CKrSettings& settings) = 0;
    // Gives every empty or invalid location its default, making and filling
    // the user folders from the default files where needed.
    virtual void InitDefaults() = 0;
    // Completes the quick-new template and the font mapping file at start-up.
    virtual void ResolveStartupFiles() = 0;
};

// The temporary folder of the current profile; empty without services, a
// profile manager or a profile.
QString KrCurrentProfileTempPath();
