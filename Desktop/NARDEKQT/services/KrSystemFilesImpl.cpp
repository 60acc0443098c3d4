/*
 * Keeps the program's file and folder locations, reads them from and writes them to the "files"
 * settings group, and hands them out in normalised form. Single texts sit in m_texts and path
 * lists in m_lists, both indexed by location id, while a few locations live in host variables
 * instead. The kInfo table gives each id its settings key and its storage kind, and drives both
 * loading and saving. Most getters and setters are stamped out by macros that differ in when they
 * normalise: on reading, on writing or not at all. Host, switches and other services are fetched
 * through KrCurrentFilesContext at the moment of use, so an override takes effect at once.
 */
#include "KrSystemFilesImpl.h"
#include "KrApplication.h"
#include "KrHostAppServices.h"
#include "KrPathMacros.h"
#include "KrSession.h"
#include "KrSettings.h"
#include "KrStartupSwitches.h"
#include "KrSystemFilesLocations.h"
#include "KrSystemServicesImpl.h"
#include "KrTestUtils.h"
#include "KrUtils.h"
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace KrFileLoc {
namespace {
// Rows are looked up by location id, so their order must match the ids; a swapped pair would
// exchange two settings keys without any error. The flag decides whether a location is kept in
// m_lists (true) or m_texts (false). A null key marks a location that is not stored in settings.
const Info kInfo[] = {
    {"support_paths", true},
    {"drawings_paths", true},
    {"menus_paths", true},
    {"fonts_paths", true},
    {"temp_path", false},
    {nullptr, false}, // font-cache folder
    {"plot_file", false},
    {"wblock_path", false},
    {"lib_file_loc_path", false},
    {"workspace_path", true},
    {"drivers_path", true},
    {"enterprise_menu_file", false},
    {"custom_icon_path", false},
    {"default_internet_url", false},
    {"text_editor", false},
    {"main_dictionary", false},
    {"custom_dictionary", false},
    {"alt_font_file", false},
    {"font_file_map", false},
    {"print_file", false},
    {"print_spool_executable", false},
    {"post_script_prolog_file", false},
    {"print_spooler_path", false},
    {"printer_config_path", true},
    {"printer_desc_path", true},
    {"printer_style_sheet_path", true},
    {"color_book_path", true},
    {"smartnew_template_file", false},
    {"page_setup_overrides_template_path", false},
    {"tool_palette_path", true},
    {"plot_log_file_path", false},
    {"dgn_map_file_path", false},
    {"template_dwg_path", false},
    {"texture_map_path", true},
    {"alt_tablet_menu_file", false},
    {"vsta_templates", false},
    {"vsta_hostid", false},
    {"xref_path", false},
    {"print_settings_path", false},
    {"config_file", false},
    {"menu_file", false},
    {"alias_path", false},
    {"linetypes_path", false},
    {"multiline_style_path", false},
    {"plot_style_tables_path", false},
    {"help_file", false},
    {"mech_drawing_border_paths", true},
    {"mech_title_block_paths", true},
    {"log_file_path", false},
};
// Checks the number of rows only, not their order. The extra row beyond Count is the last one,
// log_file_path, which loops over 0 to Count - 1 do not reach and which is therefore handled
// separately.
static_assert(sizeof(kInfo) / sizeof(kInfo[0]) == Count + 1, "one entry per location");
} // namespace

// No bounds check: id must be a valid row index, from 0 to Count inclusive.
const Info& info(int id) { return kInfo[id]; }

// Lists each location that has a settings key; the font-cache folder is absent because it is
// derived from TempPath. Saving walks the ids instead of this array, so a new location added only
// to kInfo would be written but not read back.
const int kLoadOrder[] = {
    SupportPaths, WorkspacePath, DriversPath, DrawingsPaths, WBlockPath, LibFileLocPath, MenusPaths, MenuFile,
    EnterpriseMenuFile, CustomIconPath, HelpFile, DefaultInternetUrl, ConfigFile, TextEditor, MainDictionary,
    CustomDictionary, AltFontFile, FontFileMap, PlotFile, PrintSpoolExecutable, PostScriptPrologFile,
    PrintSpoolerPath, PrinterConfigPath, PrinterDescPath, PlotStyleTablesPath, ColorBookPath, TemplateDwgPath,
    VstaTemplates, SmartNewTemplateFile, PageSetupOverridesTemplatePath, ToolPalettePath, LogFilePath,
    PlotLogFilePath, DgnMapFilePath, TempPath, TextureMapPath, FontsPaths, MultilineStylePath, LinetypesPath,
    AliasPath, VstaHostId, PrintFile, PrinterStyleSheetPath, AltTabletMenuFile, XrefPath, PrintSettingsPath,
    MechDrawingBorderPaths, MechTitleBlockPaths,
};
const int kLoadOrderSize = sizeof(kLoadOrder) / sizeof(kLoadOrder[0]);
} // namespace KrFileLoc

using namespace KrFileLoc;

// ---------------------------------------------------------------------------
// Context

namespace {
// Borrowed pointer, not owned. Null means that the context is built from the running application.
const KrSystemFilesContext* g_contextOverride = nullptr;

const CKrString kFilesGroup(QStringLiteral("files"));

// Trailing slashes and backslashes removed, then one native separator; a
// root keeps its separator.
CKrString folderRule(const QString& text)
{
    // Traced: "a/b//" is cut to "a/b" and gets one separator back. "/" is cut to nothing, but the
    // original text was not empty, so the result is a lone separator. An empty text stays empty,
    // which keeps "not set" distinct from the root.
    QString t = text;
    while (!t.isEmpty() && (t.endsWith(QLatin1Char('/')) || t.endsWith(QLatin1Char('\\'))))
        t.chop(1);
    if (t.isEmpty())
        return text.isEmpty() ? CKrString() : CKrString(QString(QDir::separator()));
    return CKrString(t + QDir::separator());
}

int locationOf(KrLanguageLocation location)
{
    switch (location) {
    case KrLanguageLocation::MenuFile: return MenuFile;
    case KrLanguageLocation::HelpFile: return HelpFile;
    case KrLanguageLocation::AliasPath: return AliasPath;
    case KrLanguageLocation::LinetypesPath: return LinetypesPath;
    case KrLanguageLocation::MultilineStylePath: return MultilineStylePath;
    case KrLanguageLocation::PlotStyleTablesPath: return PlotStyleTablesPath;
    case KrLanguageLocation::TemplateDwgPath: return TemplateDwgPath;
    }
    // Reached only for a value outside the listed enumerators; it then falls back to the menu
    // file.
    return MenuFile;
}

// Splits a semicolon-separated setting into folders, dropping empty parts and repeats that differ
// only in case. The first spelling and the order are kept: "A;;a;B" gives "A" and "B". The linear
// search per part is fine for short lists.
KrPathList readPathList(CKrSettings& settings, const char* key)
{
    KrPathList result;
    const QStringList parts =
        settings.GetStringValue(kFilesGroup, CKrString(QLatin1String(key))).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const bool known = std::any_of(result.cbegin(), result.cend(), [&part](const CKrString& e) {
            return e.compare(part, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            result.push_back(CKrString(part));
    }
    return result;
}
} // namespace

KrSystemFilesContext KrCurrentFilesContext()
{
    // Returns a copy of the override as a whole; nulls in it are not filled in from the live
    // services.
    if (g_contextOverride)
        return *g_contextOverride;
    KrSystemFilesContext context;
    // Without services, or without an application below, the matching members keep their defaults,
    // so callers test host and switches before use.
    if (CKrSystemServicesImpl* services = KrServices()) {
        context.profiles = &services->GetProfileManager();
        context.host = services->GetHostAppServices();
        // The lambdas capture the raw services pointer, so a context must not be kept beyond the
        // life of the services object.
        context.findFile = [services](const CKrString& name, int hint) {
            return services->FindFile(name, false, nullptr, hint);
        };
        context.holdTemporaryFolder = [services](const CKrString& folder) { services->HoldTemporaryFolder(folder); };
    }
    if (CKrApplication* application = GetKrApplication())
        context.switches = &application->GetStartupSwitches();
    return context;
}

// Only the pointer is stored, so the context must outlive its use as override. The previous
// pointer is returned so that nested overrides can be undone by passing it back; null restores the
// live context.
const KrSystemFilesContext* SetKrFilesContextOverride(const KrSystemFilesContext* context)
{
    const KrSystemFilesContext* previous = g_contextOverride;
    g_contextOverride = context;
    return previous;
}

// ---------------------------------------------------------------------------
// Construction and reading rules

KrProfileManagerContext KrFilesProfileManagerContext()
{
    KrProfileManagerContext context;
    context.makeFiles = [] { return std::make_unique<CKrSystemFilesImpl>(); };
    // Looked up at each call instead of captured once, so a later override or a newly created
    // application is seen.
    context.switches = [] { return KrCurrentFilesContext().switches; };
    return context;
}

// Both vectors get Count slots, so an id can index either without a size check, although each
// location uses only the one its kInfo flag selects.
CKrSystemFilesImpl::CKrSystemFilesImpl() : m_texts(Count), m_lists(Count)
{
    BuildPathMacros();
}

CKrSystemFilesImpl::~CKrSystemFilesImpl() = default;

// The stored text stays as it was set; the trailing separator is added only in the returned value.
CKrString CKrSystemFilesImpl::folderValue(int id) const { return folderRule(m_texts[id]); }

KrPathList CKrSystemFilesImpl::listValue(int id) const
{
    KrPathList result;
    result.reserve(m_lists[id].size());
    for (const CKrString& folder : m_lists[id])
        result.push_back(folderRule(folder));
    return result;
}

// Resolves in steps: a stored text wins, then the table entry for the current language, then the
// entry under key 0. With nothing stored, language 1031 and a table holding keys 0 and 1033, the
// entry for 0 is returned. If that is absent too, the result is empty.
CKrString CKrSystemFilesImpl::languageValue(int id) const
{
    if (!m_texts[id].isEmpty())
        return m_texts[id];
    const KrSystemFilesContext context = KrCurrentFilesContext();
    int language = context.host ? context.host->getLANGUAGE() : 0;
    // 0 from the host, or no host at all, means that no language is chosen, so the system language
    // decides.
    if (language == 0)
        language = CKrUtils::GetLanguageManager().GetSystemLangId();
    const QMap<int, CKrString> table = m_languageTables.value(id);
    if (table.contains(language))
        return table.value(language);
    return table.value(0);
}

// Normalises on writing: forward slashes, redundant parts removed, one slash at the end. "a/./b/"
// becomes "a/b" and is stored as "a/b/".
void CKrSystemFilesImpl::storeClean(int id, const CKrString& value)
{
    // An empty text clears the location (its language default applies).
    m_texts[id] = value.isEmpty() ? CKrString() : CKrString(QDir::cleanPath(QDir::fromNativeSeparators(value)) + QLatin1Char('/'));
    // cleanPath leaves the root as "/", and the appended slash would make it "//".
    if (m_texts[id] == QLatin1String("//"))
        m_texts[id] = CKrString("/");
}

// Stores only a value that differs from the one currently in effect. If the text is empty and the
// getter yields a language default, setting that same default leaves the text empty, so the
// location keeps following the language instead of being pinned to one file.
void CKrSystemFilesImpl::storeCompare(int id, const CKrString& value, const CKrString& current)
{
    if (value != current)
        m_texts[id] = value;
}

// Reads a host variable as text; without a host the result is empty. The folder flag applies the
// trailing-separator rule to the result.
CKrString CKrSystemFilesImpl::variable(const char* name, bool folder) const
{
    CKrHostAppServices* host = KrCurrentFilesContext().host;
    if (!host)
        return CKrString();
    const CKrString value(host->GetVariable(OdString(name))->getString());
    return folder ? folderRule(value) : value;
}

// Without a host the value is dropped silently. An OdError from the host passes through to the
// caller, and LoadFromSettings relies on catching it.
void CKrSystemFilesImpl::setVariable(const char* name, const CKrString& value)
{
    if (CKrHostAppServices* host = KrCurrentFilesContext().host)
        host->SetVariable(OdString(name), OdResBuf::newRb(kRtString, OdString(value)));
}

// Derives the font-cache folder from the stored temporary folder, so TempPath must be set first.
// folderValue supplies the separator: "/tmp" with the tag "X" gives "/tmp/FontCacheX".
void CKrSystemFilesImpl::setFontCacheFromTemp()
{
    const CKrString temp = folderValue(TempPath);
    // Without a temporary folder there is no font-cache folder (never one
    // relative to the working folder).
    m_texts[FontCachePath] =
        temp.isEmpty() ? CKrString() : CKrString(temp + QLatin1String("FontCache") + QString::fromStdString(GetFontCacheTag()));
}

// ---------------------------------------------------------------------------
// Getters and setters

#define KR_LIST_LOCATION(Name, Id)                                                         \
    KrPathList CKrSystemFilesImpl::Get##Name() const { return listValue(Id); }            \
    void CKrSystemFilesImpl::Set##Name(const KrPathList& paths) { m_lists[Id] = paths; }
// Text is kept and returned exactly as given.
#define KR_STORED_LOCATION(Name, Id)                                                       \
    CKrString CKrSystemFilesImpl::Get##Name() const { return m_texts[Id]; }               \
    void CKrSystemFilesImpl::Set##Name(const CKrString& value) { m_texts[Id] = value; }
// The setter stores the raw text and the getter normalises it, so settings receive the text as it
// was set, apart from native separators.
#define KR_FOLDER_LOCATION(Name, Id)                                                       \
    CKrString CKrSystemFilesImpl::Get##Name() const { return folderValue(Id); }           \
    void CKrSystemFilesImpl::Set##Name(const CKrString& value) { m_texts[Id] = value; }
// Normalised on writing; an empty stored text makes the getter fall back to the language table.
#define KR_CLEAN_LOCATION(Name, Id)                                                        \
    CKrString CKrSystemFilesImpl::Get##Name() const { return languageValue(Id); }         \
    void CKrSystemFilesImpl::Set##Name(const CKrString& value) { storeClean(Id, value); }
// The getter is called before anything is stored, so the comparison uses the effective value,
// including a language default.
#define KR_COMPARE_LOCATION(Name, Id)                                                      \
    CKrString CKrSystemFilesImpl::Get##Name() const { return languageValue(Id); }         \
    void CKrSystemFilesImpl::Set##Name(const CKrString& value) { storeCompare(Id, value, Get##Name()); }
// Nothing is kept in this object: the host variable is the only storage, so changes made to it
// elsewhere show up in the getter.
#define KR_VARIABLE_LOCATION(Name, Variable, Folder)                                       \
    CKrString CKrSystemFilesImpl::Get##Name() const { return variable(Variable, Folder); } \
    void CKrSystemFilesImpl::Set##Name(const CKrString& value) { setVariable(Variable, value); }

// The first argument forms the method names and the second is the id, or the variable name for
// host variables; they can differ, as with WorkspacePaths and WorkspacePath. The macro kind must
// agree with the flag in kInfo, otherwise the accessors would use one vector and the settings code
// the other.
KR_LIST_LOCATION(SupportPaths, SupportPaths)
KR_LIST_LOCATION(DrawingsPaths, DrawingsPaths)
KR_LIST_LOCATION(MenusPaths, MenusPaths)
KR_LIST_LOCATION(FontsPaths, FontsPaths)
KR_FOLDER_LOCATION(TempPath, TempPath)
KR_COMPARE_LOCATION(HelpFile, HelpFile)
KR_STORED_LOCATION(PlotFile, PlotFile)
KR_CLEAN_LOCATION(PlotStyleTablesPath, PlotStyleTablesPath)
KR_FOLDER_LOCATION(WBlockPath, WBlockPath)
KR_FOLDER_LOCATION(LibFileLocPath, LibFileLocPath)
KR_CLEAN_LOCATION(MultilineStylePath, MultilineStylePath)
KR_CLEAN_LOCATION(LinetypesPath, LinetypesPath)
KR_VARIABLE_LOCATION(AutoSavePath, "SAVEFILEPATH", true)
KR_CLEAN_LOCATION(AliasPath, AliasPath)
KR_LIST_LOCATION(WorkspacePaths, WorkspacePath)
KR_LIST_LOCATION(DriversPaths, DriversPath)
KR_COMPARE_LOCATION(MenuFile, MenuFile)
KR_STORED_LOCATION(EnterpriseMenuFile, EnterpriseMenuFile)
KR_FOLDER_LOCATION(CustomIconPath, CustomIconPath)
KR_STORED_LOCATION(DefaultInternetUrl, DefaultInternetUrl)
KR_STORED_LOCATION(TextEditor, TextEditor)
KR_STORED_LOCATION(MainDictionary, MainDictionary)
KR_STORED_LOCATION(CustomDictionary, CustomDictionary)
KR_STORED_LOCATION(AltFontFile, AltFontFile)
KR_STORED_LOCATION(FontFileMap, FontFileMap)
KR_STORED_LOCATION(PrintFile, PrintFile)
KR_STORED_LOCATION(PrintSpoolExecutable, PrintSpoolExecutable)
KR_STORED_LOCATION(PostScriptPrologFile, PostScriptPrologFile)
KR_FOLDER_LOCATION(PrintSpoolerPath, PrintSpoolerPath)
KR_LIST_LOCATION(PrinterConfigPaths, PrinterConfigPath)
KR_LIST_LOCATION(PrinterDescPaths, PrinterDescPath)
KR_LIST_LOCATION(PrinterStyleSheetPaths, PrinterStyleSheetPath)
KR_LIST_LOCATION(ColorBookPaths, ColorBookPath)
KR_STORED_LOCATION(SmartNewTemplateFile, SmartNewTemplateFile)
KR_STORED_LOCATION(PageSetupOverridesTemplatePath, PageSetupOverridesTemplatePath)
KR_LIST_LOCATION(ToolPalettePaths, ToolPalettePath)
KR_VARIABLE_LOCATION(LogFilePath, "LOGFILEPATH", false)
KR_FOLDER_LOCATION(DgnMapFilePath, DgnMapFilePath)
KR_FOLDER_LOCATION(PlotLogFilePath, PlotLogFilePath)
KR_CLEAN_LOCATION(TemplateDwgPath, TemplateDwgPath)
KR_VARIABLE_LOCATION(XLoadPath, "XLOADPATH", true)
KR_LIST_LOCATION(TextureMapPaths, TextureMapPath)
KR_STORED_LOCATION(AltTabletMenuFile, AltTabletMenuFile)
KR_STORED_LOCATION(VstaTemplates, VstaTemplates)
KR_STORED_LOCATION(VstaHostId, VstaHostId)
KR_FOLDER_LOCATION(XrefPath, XrefPath)
KR_FOLDER_LOCATION(PrintSettingsPath, PrintSettingsPath)
KR_LIST_LOCATION(MechDrawingBorderPaths, MechDrawingBorderPaths)
KR_LIST_LOCATION(MechTitleBlockPaths, MechTitleBlockPaths)

CKrString CKrSystemFilesImpl::GetFontCachePath() const
{
    // In this mode the user data folder takes precedence over the stored font-cache folder and is
    // returned without the separator rule. An empty result falls through to the stored one.
    if (CKrTestUtils::IsATFMode()) {
        const CKrString shared = GetKrUserDataPath(1);
        if (!shared.isEmpty())
            return shared;
    }
    return folderValue(FontCachePath);
}

// Lasts only until the next load, which derives the folder again from TempPath; it has no settings
// key and is not saved.
void CKrSystemFilesImpl::SetFontCachePath(const CKrString& path) { m_texts[FontCachePath] = path; }

CKrString CKrSystemFilesImpl::GetConfigFile() const { return m_texts[ConfigFile]; }

CKrString CKrSystemFilesImpl::GetApplicationFile() const { return CKrUtils::applicationFilePath(); }

CKrString CKrSystemFilesImpl::GetUserDataPath() const { return GetKrUserDataPath(0, true, false, false); }

// Empty while there is no session.
CKrString CKrSystemFilesImpl::GetSessionFolder() const
{
    const CKrSession* session = krSession();
    return session ? session->GetSessionFolder() : CKrString();
}

// Returns a copy, empty if no table was set; changing it has no effect until it is passed to
// SetLanguageTable.
QMap<int, CKrString> CKrSystemFilesImpl::GetLanguageTable(KrLanguageLocation location) const
{
    return m_languageTables.value(locationOf(location));
}

// Replaces the whole table instead of merging. Key 0 holds the entry used when the current
// language has none.
void CKrSystemFilesImpl::SetLanguageTable(KrLanguageLocation location, const QMap<int, CKrString>& table)
{
    m_languageTables[locationOf(location)] = table;
}

// ---------------------------------------------------------------------------
// Settings

void CKrSystemFilesImpl::LoadFromSettings(CKrSettings& settings)
{
    // A missing group is not skipped: the texts and lists in the load order are emptied, so
    // nothing from a previous load survives.
    const bool hasGroup = settings.ContainsGroup(kFilesGroup);
    for (int i = 0; i < kLoadOrderSize; ++i) {
        const int id = kLoadOrder[i];
        const Info& location = info(id);
        // This location belongs to the host variable, so it bypasses m_texts and m_lists. The
        // variable is changed only if the folder is empty, exists or can be created.
        if (id == LogFilePath) {
            const QString folder =
                hasGroup ? settings.GetStringValue(kFilesGroup, CKrString(QLatin1String(location.key))) : QString();
            // An empty folder names the working folder and counts as existing.
            if (folder.isEmpty() || QFileInfo(folder).isDir() || QDir().mkpath(folder)) {
                // A host that rejects the folder must not stop the remaining locations from
                // loading.
                try {
                    setVariable("LOGFILEPATH", CKrString(folder));
                } catch (const OdError&) {
                    // The variable keeps its value.
                }
            }
            continue;
        }
        if (location.list)
            m_lists[id] = hasGroup ? readPathList(settings, location.key) : KrPathList();
        else
            m_texts[id] = hasGroup ? CKrString(settings.GetStringValue(kFilesGroup, CKrString(QLatin1String(location.key))))
                                   : CKrString();
        // Has to follow the assignment above, because the font-cache folder is built from the text
        // just stored.
        if (id == TempPath)
            setFontCacheFromTemp();
    }
}

void CKrSystemFilesImpl::SaveToSettings(CKrSettings& settings)
{
    // Writes the stored texts rather than the getter results, so a language default in effect is
    // not saved as if it had been chosen; the setting stays empty and the default still applies
    // after the next load.
    for (int id = 0; id < Count; ++id) {
        const Info& location = info(id);
        // The font-cache folder has no key and is derived again on loading.
        if (!location.key)
            continue;
        const CKrString key(QLatin1String(location.key));
        if (!location.list) {
            settings.SetStringValue(kFilesGroup, key, QDir::toNativeSeparators(m_texts[id]));
            continue;
        }
        // Works on a copy, so the folders removed below stay active in this object for the rest of
        // the run.
        KrPathList paths = m_lists[id];
        if (id == SupportPaths) {
            // Folders that "/s" added live for this run only.
            const KrSystemFilesContext context = KrCurrentFilesContext();
            if (context.switches) {
                for (const QString& added : context.switches->GetSupportFolders()) {
                    auto it = std::find(paths.begin(), paths.end(), added);
                    // Erases only the first match for each added folder. With A, B, A stored and A
                    // added by the switch, B and A are still written.
                    if (it != paths.end())
                        paths.erase(it);
                }
            }
        }
        QStringList parts;
        for (const CKrString& p : paths)
            parts << QDir::toNativeSeparators(p);
        // An empty list is written as an empty text, which readPathList turns back into an empty
        // list because it skips empty parts.
        settings.SetStringValue(kFilesGroup, key, parts.join(QLatin1Char(';')));
    }
    // Without host services the stored log-file folder stays as it is.
    if (KrCurrentFilesContext().host)
        settings.SetStringValue(kFilesGroup, CKrString(QLatin1String(info(LogFilePath).key)),
                                QDir::toNativeSeparators(variable("LOGFILEPATH", false)));
}
