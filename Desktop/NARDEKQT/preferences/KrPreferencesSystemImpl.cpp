/*
 * Keeps the System preferences in memory, moves them to and from the profile's store, and serves
 * the flags that decide whether a dialog is shown. Load and save work on the store passed in,
 * while the top-level window mode bypasses the members and goes straight to the fixed profile
 * through the profile manager in use. Changing the output line limit also reaches the documents
 * already open.
 */
#include "KrPreferencesSystemImpl.h"
#include "KrDocumentManager.h"
#include "KrPreferencesIO.h"
#include "KrPreferencesTables.h"
#include "KrProfileManagerImpl.h"
#include "KrServices.h"
#include "KrSettings.h"
#include "KrSystemServices.h"
#include "KrTestUtils.h"
#include "OdError.h"

using KrPreferencesTables::kSystemGroup;

namespace {
struct KrSystemDialogRow
{
    const char* name;
    bool defaultValue;
};
const KrSystemDialogRow kSystemDialogRows[] = {
    {"AppCastShowDialog", true},          {"WelcomeShowDialog", true},
    {"PrintDialogQuickPreview", false},   {"DriverIncompatibilityDialog", true},
    {"CompatibilityDeprecationDialog", true},
};

const CKrString kSystemMacUi(QStringLiteral("mac_ui"));
const CKrString kSystemTopMode(QStringLiteral("top_mode"));
const CKrString kSystemTopModeNext(QStringLiteral("top_mode_next"));

// Null while no profile manager is in use; both callers test for that.
CKrProfileManager* systemProfileManager()
{
    if (CKrProfileManagerImpl* manager = KrProfileManagerInUse())
        return manager;
    return nullptr;
}

// Reports through the doctest assert function when one is set; otherwise an unknown dialog name
// passes silently.
void systemReportUnknownDialog()
{
    if (KrDoctest::IsAssertFuncSet())
        KrDoctest::GetAssertFunc()("false", __FILE__, __LINE__);
}
} // namespace

// Fills in the table's names at once, so that GetDialogFlag knows them even before LoadSystem has
// run.
CKrPreferencesSystemImpl::CKrPreferencesSystemImpl()
{
    for (const KrSystemDialogRow& row : kSystemDialogRows)
        m_dialogFlags.insert(QString::fromLatin1(row.name), row.defaultValue);
}

// NAME serves both as the stored key and, pasted after "m_", as the member, so the two must be
// spelled alike. The pasting is also what lets 3DMousePlugged work, as a name cannot start with a
// digit.
#define KR_SYSTEM_READ_INT(NAME, DEFAULT) \
    ReadIntSetting(KR_PREF_KEY(NAME), DEFAULT, m_##NAME, kSystemGroup, settings)
#define KR_SYSTEM_WRITE_INT(NAME) WriteIntSetting(KR_PREF_KEY(NAME), m_##NAME, kSystemGroup, settings)

void CKrPreferencesSystemImpl::LoadSystem(CKrSettings& settings)
{
    // The defaults here repeat the member initialisers in the class; change both together, or an
    // object never loaded will differ from one loaded from an empty store.
    KR_SYSTEM_READ_INT(DisplayOLEScale, 1);
    KR_SYSTEM_READ_INT(StoreSQLIndex, 1);
    KR_SYSTEM_READ_INT(TablesReadOnly, 0);
    KR_SYSTEM_READ_INT(BeepOnError, 0);
    KR_SYSTEM_READ_INT(ShowWarningMessages, 0);
    ReadStringSetting(KR_PREF_KEY(HelpFileName), CKrString(), m_HelpFileName, kSystemGroup, settings);
    KR_SYSTEM_READ_INT(WebHelpEnable, 0);
    KR_SYSTEM_READ_INT(UsePerformanceMonitor, 0);
    KR_SYSTEM_READ_INT(CheckForVantraUpdates, 1);
    ReadStringSetting(KR_PREF_KEY(AdditionalSupportPaths), CKrString(), m_AdditionalSupportPaths, kSystemGroup,
                      settings);
    KR_SYSTEM_READ_INT(UseDefaultFileLocationSetting, 0);
    KR_SYSTEM_READ_INT(LoadMFCUI, 1);
    KR_SYSTEM_READ_INT(3DMousePlugged, 0);
    ReadStringSetting(KR_PREF_KEY(ScaleListFileName), CKrString(), m_ScaleListFileName, kSystemGroup, settings);
    KR_SYSTEM_READ_INT(LispDebugPort, 9995);
    KR_SYSTEM_READ_INT(LispDebuggerEnabled, 0);
    KR_SYSTEM_READ_INT(ScaleListIsMetric, 1);
    KR_SYSTEM_READ_INT(ScaleListRstDlgUseSystem, 0);
    KR_SYSTEM_READ_INT(OutputMaxLineCount, 100);
    KR_SYSTEM_READ_INT(MaxArray, 100000);
    KR_SYSTEM_READ_INT(XNotifyTime, 5);
    KR_SYSTEM_READ_INT(AppCastEnabled, 1);
    KR_SYSTEM_READ_INT(ReportMissingXRefsEnabled, 1);
    KR_SYSTEM_READ_INT(SavedSystemLanguage, 0);

    const CKrString group(kSystemGroup);
    for (const KrSystemDialogRow& row : kSystemDialogRows) {
        const CKrString key(QString::fromLatin1(row.name));
        // An absent key puts the flag back to the table's default, even if it was changed in
        // memory before. A stored 0 means off and any other number on, so a stored 2 is read as on
        // and saved again as 1.
        bool on = row.defaultValue;
        if (settings.ContainsKey(group, key))
            on = settings.GetValue<int>(group, key) != 0;
        m_dialogFlags.insert(key, on);
    }
}

// UsePerformanceMonitor, UseDefaultFileLocationSetting and 3DMousePlugged are read by LoadSystem
// but not written here, so a change to them in memory does not reach the store.
void CKrPreferencesSystemImpl::SaveSystem(CKrSettings& settings) const
{
    KR_SYSTEM_WRITE_INT(DisplayOLEScale);
    KR_SYSTEM_WRITE_INT(StoreSQLIndex);
    KR_SYSTEM_WRITE_INT(TablesReadOnly);
    KR_SYSTEM_WRITE_INT(BeepOnError);
    KR_SYSTEM_WRITE_INT(ShowWarningMessages);
    settings.SetStringValue(kSystemGroup, KR_PREF_KEY(HelpFileName), m_HelpFileName);
    KR_SYSTEM_WRITE_INT(WebHelpEnable);
    KR_SYSTEM_WRITE_INT(CheckForVantraUpdates);
    settings.SetStringValue(kSystemGroup, KR_PREF_KEY(AdditionalSupportPaths), m_AdditionalSupportPaths);
    KR_SYSTEM_WRITE_INT(LoadMFCUI);
    settings.SetStringValue(kSystemGroup, KR_PREF_KEY(ScaleListFileName), m_ScaleListFileName);
    KR_SYSTEM_WRITE_INT(LispDebugPort);
    KR_SYSTEM_WRITE_INT(LispDebuggerEnabled);
    KR_SYSTEM_WRITE_INT(ScaleListIsMetric);
    KR_SYSTEM_WRITE_INT(ScaleListRstDlgUseSystem);
    KR_SYSTEM_WRITE_INT(OutputMaxLineCount);
    KR_SYSTEM_WRITE_INT(MaxArray);
    KR_SYSTEM_WRITE_INT(XNotifyTime);
    KR_SYSTEM_WRITE_INT(AppCastEnabled);
    KR_SYSTEM_WRITE_INT(ReportMissingXRefsEnabled);
    KR_SYSTEM_WRITE_INT(SavedSystemLanguage);
    // Walks the map and not the table, so a name added through SetDialogFlag is written too.
    for (auto it = m_dialogFlags.cbegin(); it != m_dialogFlags.cend(); ++it)
        WriteIntSetting(CKrString(it.key()), it.value() ? 1 : 0, kSystemGroup, settings);
}

#undef KR_SYSTEM_READ_INT
#undef KR_SYSTEM_WRITE_INT

void CKrPreferencesSystemImpl::SetOutputMaxLineCount(OdInt32 count)
{
    // Stored first, so the new limit is kept even when there are no services or documents to pass
    // it to. LoadSystem sets the member directly and does not go through this loop.
    m_OutputMaxLineCount = count;
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    try {
        CKrDocumentManager& documents = services->GetDocumentManager();
        for (int i = 0; i < documents.GetDocumentCount(); ++i) {
            if (CKrDocument* document = documents.GetDocument(i))
                document->SetCommandHistoryLimit(count);
        }
    } catch (const OdError&) {
        // No document manager yet: nothing is open.
    }
}

// Although const, this may change two stores: the first call can move the old key out of the
// active profile.
bool CKrPreferencesSystemImpl::GetTopLevelMode() const
{
    CKrProfileManager* manager = systemProfileManager();
    CKrProfile* fixedProfile = manager ? manager->GetFixedProfile() : nullptr;
    if (!fixedProfile)
        return false;
    CKrSettings& fixed = fixedProfile->GetSettings();
    // The fixed profile's value wins; the old key is not looked at once this one exists.
    if (fixed.ContainsKey(kSystemMacUi, kSystemTopMode))
        return fixed.GetValue<int>(kSystemMacUi, kSystemTopMode) != 0;
    // The mode once lived in the active profile: take it over.
    CKrSettings* current = manager->GetCurrentProfileSettings();
    const CKrString oldKey(QStringLiteral("TopLevelMode"));
    if (current && current->ContainsKey(kSystemGroup, oldKey)) {
        // With an old value of 1, the key leaves the active profile, "top_mode" becomes 1 and the
        // result is true; the next call ends at the check above. The value must be read before the
        // key is removed.
        const int value = current->GetValue<int>(kSystemGroup, oldKey);
        current->Remove(kSystemGroup, oldKey);
        fixed.SetIntValue(kSystemMacUi, kSystemTopMode, value);
        return value != 0;
    }
    return false;
}

// GetTopLevelMode reads "top_mode" and not the key written here, so its answer stays the same
// after this call. Without a fixed profile nothing is stored.
void CKrPreferencesSystemImpl::SetTopLevelMode(bool on)
{
    CKrProfileManager* manager = systemProfileManager();
    if (CKrProfile* fixedProfile = manager ? manager->GetFixedProfile() : nullptr)
        fixedProfile->GetSettings().SetIntValue(kSystemMacUi, kSystemTopModeNext, on ? 1 : 0);
}

bool CKrPreferencesSystemImpl::GetDialogFlag(const CKrString& dialog) const
{
    const auto it = m_dialogFlags.constFind(dialog);
    if (it == m_dialogFlags.cend()) {
        systemReportUnknownDialog();
        // An unknown dialog counts as one to be shown.
        return true;
    }
    return it.value();
}

void CKrPreferencesSystemImpl::SetDialogFlag(const CKrString& dialog, const bool& on)
{
    // An unknown name is reported but still stored, so later calls with it find a flag and report
    // nothing.
    if (!m_dialogFlags.contains(dialog))
        systemReportUnknownDialog();
    m_dialogFlags.insert(dialog, on);
}
