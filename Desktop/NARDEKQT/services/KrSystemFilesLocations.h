#pragma once
// The stored file locations of CKrSystemFilesImpl: ids and settings keys.
// Internal to the file locations.

namespace KrFileLoc {
enum Id {
    SupportPaths, DrawingsPaths, MenusPaths, FontsPaths, TempPath, FontCachePath, PlotFile, WBlockPath,
    LibFileLocPath, WorkspacePath, DriversPath, EnterpriseMenuFile, CustomIconPath, DefaultInternetUrl,
    TextEditor, MainDictionary, CustomDictionary, AltFontFile, FontFileMap, PrintFile, PrintSpoolExecutable,
    PostScriptPrologFile, PrintSpoolerPath, PrinterConfigPath, PrinterDescPath, PrinterStyleSheetPath,
    ColorBookPath, SmartNewTemplateFile, PageSetupOverridesTemplatePath, ToolPalettePath, PlotLogFilePath,
    DgnMapFilePath, TemplateDwgPath, TextureMapPath, AltTabletMenuFile, VstaTemplates, VstaHostId, XrefPath,
    PrintSettingsPath, ConfigFile, MenuFile, AliasPath, LinetypesPath, MultilineStylePath, PlotStyleTablesPath,
    HelpFile, MechDrawingBorderPaths, MechTitleBlockPaths,
    Count,
    LogFilePath = Count // the host variable LOGFILEPATH, stored with the others
};

struct Info
{
    const char* key; // null: not stored
    bool list;
};

// By id (LogFilePath included).
const Info& info(int id);
// The keys in the order they are read.
extern const int kLoadOrder[];
extern const int kLoadOrderSize;
} // namespace KrFileLoc
