// The preferences object, the targets its tabs share, and the Files tab.
#include "KrAcadPreferencesAccess.h"
#include "KrSystemServices.h"
#include "OdError.h"
#include <QDir>
#include <QFileInfo>
#include <QStringList>

// --- the live targets -----------------------------------------------------------------

namespace KrAcadPrefs {
namespace {
// Root of every lookup below: Host() and Profiles() call it directly, and the profile, its
// preferences and its file locations are reached through Profiles(). It throws instead of
// returning null, so an accessor can be chained inside a one-line property macro without a check
// at each step.
CKrSystemServices& services()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        throw OdError(eNotApplicable, OdString("No system services"));
    return *services;
}
} // namespace

// Asks the services for the host again on each call and holds nothing between calls. A property
// put made of a get and a set should take the reference once and use it for both, as the bit
// macros do.
CKrHostAppServices& Host()
{
    CKrHostAppServices* host = services().GetHostAppServices();
    if (!host)
        throw OdError(eNotApplicable, OdString("No host application services"));
    return *host;
}

// The manager comes back by reference, so the only failure checked on this step is missing system
// services.
CKrProfileManager& Profiles() { return services().GetProfileManager(); }

// The profile is looked up anew each time, so if another profile becomes current between two
// calls, the second call reads and writes the new one. Don't keep the returned reference beyond
// the call that asked for it.
CKrProfile& CurrentProfile()
{
    CKrProfile* profile = Profiles().GetCurrentProfile();
    if (!profile)
        throw OdError(eNotApplicable, OdString("No current profile"));
    return *profile;
}

// Goes through CurrentProfile(), so with no current profile it throws there, before any preference
// category is touched.
CKrPreferences& Preferences() { return CurrentProfile().GetPreferences(); }

// Unlike the preferences, the file locations come as a pointer that may be null even when a
// profile is current, hence a second check with its own message.
CKrSystemFiles& Files()
{
    CKrSystemFiles* files = CurrentProfile().GetSystemFiles();
    if (!files)
        throw OdError(eNotApplicable, OdString("The current profile has no file locations"));
    return *files;
}

// Shared by get_Application of the preferences object and of the tabs. It reports failure by
// return code, not by exception.
HRESULT ApplicationOf(IDispatch** application)
{
    // The check has to be here because KR_PREF_APPLICATION passes the client's pointer straight
    // on, without the null test that KR_PREF_GET makes.
    if (!application)
        return E_INVALIDARG;
    *application = nullptr;
    // Taken from the process-wide object, so neither the preferences object nor a tab needs a
    // pointer back to its owner.
    CKrAcadApplication* shared = GetAcadApplicationObject();
    if (!shared)
        return E_FAIL;
    // QueryInterface adds the reference that the client must release. The cast puts an
    // IAcadApplication pointer into an IDispatch slot, which relies on that interface deriving
    // from IDispatch.
    return shared->GetUnknown()->QueryInterface(IAcadApplication::iid(), reinterpret_cast<void**>(application));
}
} // namespace KrAcadPrefs

// --- the preferences object -----------------------------------------------------------

HRESULT CKrAcadPreferences::FinalConstruct()
{
    // This method does not run inside KR_COM_API_CALL as the properties do, so it writes its call
    // record directly.
    KrComApiFrame::WriteCallRecord("FinalConstruct", __FILE__);
    HRESULT hr = KrComNewObject(m_files);
    // Each step runs only if the one before succeeded, and hr keeps the first failure. If m_output
    // fails, for example, Files, Display and OpenSave exist while System and the later tabs stay
    // null; the tab properties test for null and answer E_FAIL.
    if (SUCCEEDED(hr))
        hr = KrComNewObject(m_display);
    if (SUCCEEDED(hr))
        hr = KrComNewObject(m_openSave);
    if (SUCCEEDED(hr))
        hr = KrComNewObject(m_output);
    if (SUCCEEDED(hr))
        hr = KrComNewObject(m_system);
    if (SUCCEEDED(hr))
        hr = KrComNewObject(m_user);
    if (SUCCEEDED(hr))
        hr = KrComNewObject(m_drafting);
    if (SUCCEEDED(hr))
        hr = KrComNewObject(m_selection);
    if (SUCCEEDED(hr))
        hr = KrComNewObject(m_profiles);
    return hr;
}

// Releasing a null CComPtr does nothing, so this also works after a FinalConstruct that stopped
// halfway. A tab that a client still holds lives on through the client's own reference.
void CKrAcadPreferences::FinalRelease()
{
    // The application holds a reference for as long as it refers to this
    // object, so nothing of it is left to clear here.
    m_files.Release();
    m_display.Release();
    m_openSave.Release();
    m_output.Release();
    m_system.Release();
    m_user.Release();
    m_drafting.Release();
    m_selection.Release();
    m_profiles.Release();
}

KR_PREF_APPLICATION(CKrAcadPreferences)

#define KR_PREF_TAB_PROPERTY(NAME, MEMBER)                                                                             \
    HRESULT CKrAcadPreferences::get_##NAME(IAcadPreferences##NAME** out)                                               \
    {                                                                                                                  \
        return KR_COM_API_CALL("get_" #NAME, [&]() -> HRESULT {                                                        \
            if (!out)                                                                                                  \
                return E_INVALIDARG;                                                                                   \
            *out = nullptr;                                                                                            \
            if (!MEMBER)                                                                                               \
                return E_FAIL;                                                                                         \
            return MEMBER->QueryInterface(IAcadPreferences##NAME::iid(), reinterpret_cast<void**>(out));               \
        });                                                                                                            \
    }

KR_PREF_TAB_PROPERTY(Files, m_files)
KR_PREF_TAB_PROPERTY(Display, m_display)
KR_PREF_TAB_PROPERTY(OpenSave, m_openSave)
KR_PREF_TAB_PROPERTY(Output, m_output)
KR_PREF_TAB_PROPERTY(System, m_system)
KR_PREF_TAB_PROPERTY(User, m_user)
KR_PREF_TAB_PROPERTY(Drafting, m_drafting)
KR_PREF_TAB_PROPERTY(Selection, m_selection)
KR_PREF_TAB_PROPERTY(Profiles, m_profiles)

// --- the Files tab ------------------------------------------------------------------

namespace {
QString filesNative(const QString& path) { return QDir::toNativeSeparators(path); }

// One trailing separator less (the file locations answer folders with one).
QString filesWithoutTrailingSeparator(QString path)
{
    // Takes off one separator at most: "C:/a/" gives "C:/a", but "C:/a//" gives "C:/a/". Both
    // kinds are tested, so it works before or after filesNative.
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return path;
}

// A folder variable as a folder: every trailing separator off, then one
// native separator unless nothing is left.
QString filesFolderForm(QString path)
{
    // Loops so that any number of trailing separators ends up as exactly one: on Windows
    // "C:/tmp//" is cut to "C:/tmp" and returned as "C:\tmp\".
    while (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return path.isEmpty() ? path : filesNative(path) + QDir::separator();
}

// The first entry of a list location; E_FAIL for an empty list.
HRESULT filesFirstEntry(const KrPathList& list, BSTR* out)
{
    // Must come before front(), which is undefined on an empty list.
    if (list.empty())
        return E_FAIL;
    KrAcadPrefs::Out(filesNative(filesWithoutTrailingSeparator(list.front())), out);
    // KR_FILES_FIRST_ENTRY returns this result as the property's own, so success has to be stated
    // here.
    return S_OK;
}

QString filesText(BSTR value) { return KrQStringFromBstr(value); }
} // namespace

// NAME is the automation property and LOCATION the suffix of the file location's getter and
// setter; the two can differ, as with TempFilePath and TempPath. Only the get converts separators;
// the put hands the client's text on as it is.
#define KR_FILES_STRING(NAME, LOCATION)                                                                                \
    KR_PREF_GET(CKrAcadPreferencesFiles, NAME, BSTR, KrAcadPrefs::Out(filesNative(KrAcadPrefs::Files().Get##LOCATION()), out);) \
    KR_PREF_PUT(CKrAcadPreferencesFiles, NAME, BSTR, KrAcadPrefs::Files().Set##LOCATION(CKrString(filesText(value)));)
// The put replaces the whole list with a single entry: after putting C on a list of A and B, only
// C is left. The text is neither split at ";" nor tested for existence, unlike SupportPath.
#define KR_FILES_FIRST_ENTRY(NAME, LOCATION)                                                                           \
    KR_PREF_GET(CKrAcadPreferencesFiles, NAME, BSTR, return filesFirstEntry(KrAcadPrefs::Files().Get##LOCATION(), out);) \
    KR_PREF_PUT(CKrAcadPreferencesFiles, NAME, BSTR, KrAcadPrefs::Files().Set##LOCATION(KrPathList{CKrString(filesText(value))});)

KR_PREF_APPLICATION(CKrAcadPreferencesFiles)

// The existing entries of the client's ";"-separated list, in order.
KR_PREF_PUT(CKrAcadPreferencesFiles, SupportPath, BSTR, {
    KrPathList kept;
    for (const QString& part : filesText(value).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (QFileInfo::exists(part))
            kept.push_back(CKrString(part));
    KrAcadPrefs::Files().SetSupportPaths(kept);
})
KR_PREF_GET(CKrAcadPreferencesFiles, SupportPath, BSTR, {
    const KrPathList list = KrAcadPrefs::Files().GetSupportPaths();
    if (list.empty())
        return E_FAIL;
    QStringList entries;
    for (const CKrString& entry : list)
        entries << filesWithoutTrailingSeparator(filesNative(entry));
    KrAcadPrefs::Out(entries.join(QLatin1Char(';')), out);
})

KR_FILES_FIRST_ENTRY(DriversPath, DriversPaths)
KR_FILES_STRING(MenuFile, MenuFile)
KR_FILES_STRING(HelpFilePath, HelpFile)
KR_FILES_STRING(DefaultInternetURL, DefaultInternetUrl)
KR_PREF_GET(CKrAcadPreferencesFiles, ConfigFile, BSTR, KrAcadPrefs::Out(filesNative(KrAcadPrefs::Files().GetConfigFile()), out);)
// The program names below are run later by the program; automation
// clients are in-process or of the same user (the bus bridge checks).
KR_FILES_STRING(TextEditor, TextEditor)
KR_FILES_STRING(MainDictionary, MainDictionary)
KR_FILES_STRING(CustomDictionary, CustomDictionary)
KR_FILES_STRING(AltFontFile, AltFontFile)
KR_FILES_STRING(FontFileMap, FontFileMap)
KR_FILES_STRING(PrintFile, PrintFile)
KR_FILES_STRING(PrintSpoolExecutable, PrintSpoolExecutable)
KR_FILES_STRING(PostScriptPrologFile, PostScriptPrologFile)
KR_FILES_STRING(PrintSpoolerPath, PrintSpoolerPath)

KR_PREF_GET(CKrAcadPreferencesFiles, AutoSavePath, BSTR, KrAcadPrefs::Out(filesFolderForm(QString(KrAcadPrefs::Host().getSAVEFILEPATH())), out);)
KR_PREF_PUT(CKrAcadPreferencesFiles, AutoSavePath, BSTR, KrAcadPrefs::Host().setSAVEFILEPATH(OdString(filesText(value)));)
// The file locations clean the folder and give it one trailing "/".
KR_FILES_STRING(TemplateDwgPath, TemplateDwgPath)
KR_PREF_GET(CKrAcadPreferencesFiles, LogFilePath, BSTR, KrAcadPrefs::Out(filesNative(QString(KrAcadPrefs::Host().getLOGFILEPATH())), out);)
KR_PREF_PUT(CKrAcadPreferencesFiles, LogFilePath, BSTR, KrAcadPrefs::Host().setLOGFILEPATH(OdString(filesText(value)));)
KR_FILES_STRING(TempFilePath, TempPath)
KR_PREF_GET(CKrAcadPreferencesFiles, TempXrefPath, BSTR, KrAcadPrefs::Out(filesFolderForm(QString(KrAcadPrefs::Host().getXLOADPATH())), out);)
KR_PREF_PUT(CKrAcadPreferencesFiles, TempXrefPath, BSTR, KrAcadPrefs::Host().setXLOADPATH(OdString(filesText(value)));)
KR_FILES_FIRST_ENTRY(TextureMapPath, TextureMapPaths)
KR_FILES_STRING(AltTabletMenuFile, AltTabletMenuFile)

// Project file paths are not kept.
HRESULT CKrAcadPreferencesFiles::SetProjectFilePath(BSTR, BSTR)
{
    // Both arguments are ignored and the call succeeds, so a client that sets a path carries on,
    // but GetProjectFilePath still answers empty text.
    return KR_COM_API_CALL("SetProjectFilePath", []() -> HRESULT { return S_OK; });
}

// Written out by hand because KR_PREF_GET only makes a get_ method with a single parameter, and
// this one also takes a project name, which it ignores.
HRESULT CKrAcadPreferencesFiles::GetProjectFilePath(BSTR, BSTR* path)
{
    return KR_COM_API_CALL("GetProjectFilePath", [&]() -> HRESULT {
        // Out() writes through the pointer unconditionally, so null must be refused first.
        if (!path)
            return E_INVALIDARG;
        KrAcadPrefs::Out(QString(), path);
        return S_OK;
    });
}

// These locations are lists in the profile, of which a client sees only the first entry; reading
// one whose list is empty fails with E_FAIL.
KR_FILES_FIRST_ENTRY(PrinterConfigPath, PrinterConfigPaths)
KR_FILES_FIRST_ENTRY(PrinterDescPath, PrinterDescPaths)
KR_FILES_FIRST_ENTRY(PrinterStyleSheetPath, PrinterStyleSheetPaths)
KR_FILES_FIRST_ENTRY(WorkspacePath, WorkspacePaths)
// The add-in folder is not kept either.
KR_PREF_GET(CKrAcadPreferencesFiles, ObjectARXPath, BSTR, KrAcadPrefs::Out(QString(), out);)
KR_PREF_PUT(CKrAcadPreferencesFiles, ObjectARXPath, BSTR, (void)value;)
KR_FILES_FIRST_ENTRY(ColorBookPath, ColorBookPaths)
KR_FILES_FIRST_ENTRY(ToolPalettePath, ToolPalettePaths)
KR_FILES_STRING(CustomIconPath, CustomIconPath)
KR_FILES_STRING(QNewTemplateFile, SmartNewTemplateFile)
