/*
 * Drives all preference categories as one: loading and saving pass the same store to each category
 * object in turn, and each reads or writes its own keys. Apart from that, it picks the plot
 * settings that suit the active drawing, pushes display changes to the open windows, and builds a
 * table of keys by expanding the same key lists that generate the categories. A new stored
 * category therefore needs a line in the load, in the save and in the table.
 */
#include "KrPreferencesImpl.h"
#include "KrDocumentManager.h"
#include "KrMainFrame.h"
#include "KrPreferencesHost.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include <cstring>

using namespace KrPreferencesTables;

// The choice is made anew on each call from the drawing active at that moment. A caller that keeps
// the pointer goes on using the same object after the user switches drawing or layout, so ask
// again instead of storing it.
CKrPreferencesPlotSettings* CKrPreferencesImpl::GetPlotSettings()
{
    CKrSystemServices* services = GetKrSystemServices();
    const CKrDocument* document = services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
    // Held as a smart pointer, which keeps the database alive while its layout is queried.
    const OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    // No answer about the layout counts as not model, so it falls through to paper space.
    if (database && KrPreferencesHost::CurrentLayoutIsModel(*database).value_or(false))
        return &m_modelSpace;
    return &m_paperSpace;
}

// Works on the objects in place, so pointers handed out by the getters stay valid and show the new
// values afterwards. Nothing is caught here: an exception from one category leaves the earlier
// ones loaded and the later ones with their former values. KrPreferenceKeys lists its groups in
// this order, so a category moved here should move there too.
void LoadPreferences(CKrPreferencesImpl& p, CKrSettings& store)
{
    // Contextual help is held in memory only: a load leaves it off.
    p.m_contextualHelp.SetContextualHelp(false);
    p.m_display.LoadDisplay(store);
    p.m_drafting.LoadDrafting(store);
    p.m_openSave.LoadOpenSave(store);
    p.m_output.LoadOutput(store);
    p.m_modelSpace.LoadModelSpacePlotSettings(store);
    p.m_paperSpace.LoadPaperSpacePlotSettings(store);
    p.m_selection.LoadSelection(store);
    p.m_system.LoadSystem(store);
    p.m_user.LoadUser(store);
    p.m_enterpoint.LoadEnterpoint(store);
    p.m_matrixToolbar.LoadMatrixToolbar(store);
    p.m_hatch.LoadHatch(store);
    p.m_packAndGo.LoadPackAndGo(store);
    p.m_tablet.LoadTablet(store);
    p.m_dimensionPalette.LoadDimensionPalette(store);
    p.m_dwgStandards.LoadDwgStandards(store);
    p.m_designResources.LoadDesignResources(store);
    p.m_discardDuplicates.LoadDiscardDuplicatesSettings(store);
    p.m_dynamicInputs.LoadDynamicInputs(store);
    p.m_dimensionMove.LoadDimensionMove(store);
    p.m_entityMove.LoadEntityMove(store);
    p.m_headsUpDisplay.LoadHeadsUpDisplay(store);
    p.m_autoSplitDimensions.LoadAutoSplitDimensions(store);
    p.m_layerState.LoadLayerState(store);
    p.m_autocomplete.LoadAutocomplete(store);
    p.m_oleEditor.LoadOLEEditor(store);
    p.m_advancedAttEdit.LoadAdvancedAttEdit(store);
    p.m_mleaderSettings.LoadMLeaderSettings(store);
    p.m_inputHistory.LoadInputHistory(store);
    p.m_layerPallete.LoadLayerPallete(store);
    p.m_cloudCommenting.LoadCloudCommenting(store);
    p.m_cloudStorage.LoadCloudStorage(store);
}

// Mirrors the order of LoadPreferences. Contextual help has no line because it is not stored. Both
// plot settings objects are written, whichever of them GetPlotSettings would currently answer. As
// in the load, an exception stops the run, with the earlier categories already handed to the
// store.
void SavePreferences(const CKrPreferencesImpl& p, CKrSettings& store)
{
    p.m_display.SaveDisplay(store);
    p.m_drafting.SaveDrafting(store);
    p.m_openSave.SaveOpenSave(store);
    p.m_output.SaveOutput(store);
    p.m_modelSpace.SaveModelSpacePlotSettings(store);
    p.m_paperSpace.SavePaperSpacePlotSettings(store);
    p.m_selection.SaveSelection(store);
    p.m_system.SaveSystem(store);
    p.m_user.SaveUser(store);
    p.m_enterpoint.SaveEnterpoint(store);
    p.m_matrixToolbar.SaveMatrixToolbar(store);
    p.m_hatch.SaveHatch(store);
    p.m_packAndGo.SavePackAndGo(store);
    p.m_tablet.SaveTablet(store);
    p.m_dimensionPalette.SaveDimensionPalette(store);
    p.m_dwgStandards.SaveDwgStandards(store);
    p.m_designResources.SaveDesignResources(store);
    p.m_discardDuplicates.SaveDiscardDuplicatesSettings(store);
    p.m_dynamicInputs.SaveDynamicInputs(store);
    p.m_dimensionMove.SaveDimensionMove(store);
    p.m_entityMove.SaveEntityMove(store);
    p.m_headsUpDisplay.SaveHeadsUpDisplay(store);
    p.m_autoSplitDimensions.SaveAutoSplitDimensions(store);
    p.m_layerState.SaveLayerState(store);
    p.m_autocomplete.SaveAutocomplete(store);
    p.m_oleEditor.SaveOLEEditor(store);
    p.m_advancedAttEdit.SaveAdvancedAttEdit(store);
    p.m_mleaderSettings.SaveMLeaderSettings(store);
    p.m_inputHistory.SaveInputHistory(store);
    p.m_layerPallete.SaveLayerPallete(store);
    p.m_cloudCommenting.SaveCloudCommenting(store);
    p.m_cloudStorage.SaveCloudStorage(store);
}

// The icons are refreshed even without a main frame; the command window is reached through the
// frame and is skipped when the services or the frame are missing. The argument is not read, so
// changed values must already be in place in the preferences that the windows consult.
void ApplyDisplayPreferences(CKrPreferencesImpl& /*preferences*/)
{
    RefreshToolbarIcons();
    CKrSystemServices* services = GetKrSystemServices();
    if (CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr)
        frame->ApplyCommandWindowDisplaySettings();
}

namespace {
// Takes the access word of a key list row as text. "Computed" replaces the default with an invalid
// QVariant but leaves the key marked as saved; "LoadOnly" keeps the default and clears the saved
// mark; any other word, such as "Hidden", keeps both.
KrPreferenceKey makeKey(const QString& group, const char* name, const QVariant& defaultValue, const char* access)
{
    const bool computed = std::strcmp(access, "Computed") == 0;
    return KrPreferenceKey{group, QString::fromLatin1(name), computed ? QVariant() : defaultValue,
                           std::strcmp(access, "LoadOnly") != 0};
}
} // namespace

// Expects keys and group in the scope where it is expanded. The default passes through Stored and
// Variant so that the table shows it with the type the store holds: a Flag with default true
// becomes the int 1, not a bool.
#define KR_PREF_KEY_ROW(KIND, NAME, DEFAULT, ACCESS)                                                           \
    keys.push_back(makeKey(group, #NAME,                                                                        \
                           KrPrefStore<KrPref::KIND>::Variant(KrPrefStore<KrPref::KIND>::Stored(DEFAULT)), #ACCESS));
// The braces give each expansion its own group variable, so that many lists can follow one another
// in one function.
#define KR_PREF_KEY_ROWS(KEYS, GROUP) \
    {                                 \
        const QString group = GROUP;  \
        KEYS(KR_PREF_KEY_ROW)         \
    }

const std::vector<KrPreferenceKey>& KrPreferenceKeys()
{
    // Built once, on the first call, and unchanged afterwards, so the returned reference stays
    // good until the program ends. The plot key list is expanded twice, once for the model group
    // and once for the paper group, so a name alone does not identify a row: look a key up by
    // group and name together.
    static const std::vector<KrPreferenceKey> table = [] {
        std::vector<KrPreferenceKey> keys;
        KR_PREF_KEY_ROWS(KR_PREFERENCES_DISPLAY_KEYS, kDisplayGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_DRAFTING_KEYS, kDraftingGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_OPENSAVE_KEYS, kOpenSaveGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_OUTPUT_KEYS, kOutputGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_PLOT_SHARED_KEYS, kPlotSettingsGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_PLOT_KEYS, kPlotSettingsModelGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_PLOT_KEYS, kPlotSettingsPaperGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_PLOT_PAPER_KEYS, kPlotSettingsPaperGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_SELECTION_KEYS, kSelectionGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_USER_KEYS, kUserGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_ENTERPOINT_KEYS, kEnterpointGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_MATRIXTOOLBAR_KEYS, kMatrixToolbarGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_HATCH_KEYS, kHatchGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_PACKANDGO_KEYS, kPackAndGoGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_TABLET_KEYS, kTabletGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_DIMENSIONPALETTE_KEYS, kDimensionPaletteGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_DWGSTANDARDS_KEYS, kDwgStandardsGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_DESIGNRESOURCES_KEYS, kDesignResourcesGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_DISCARDDUPLICATES_KEYS, kDiscardDuplicatesGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_DYNAMICINPUTS_KEYS, kDynamicInputsGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_DIMENSIONMOVE_KEYS, kDimensionMoveGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_ENTITYMOVE_KEYS, kEntityMoveGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_HEADSUPDISPLAY_KEYS, kHeadsUpDisplayGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_AUTOSPLITDIMENSIONS_KEYS, kAutoSplitDimensionsGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_LAYERSTATE_KEYS, kLayerStateGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_AUTOCOMPLETE_KEYS, kAutocompleteGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_OLEEDITOR_KEYS, kOLEEditorGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_ADVANCEDATTEDIT_KEYS, kAdvancedAttEditGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_MLEADERSETTINGS_KEYS, kMLeaderSettingsGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_INPUTHISTORY_KEYS, kInputHistoryGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_LAYERPALLETE_KEYS, kLayerPalleteGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_CLOUDCOMMENTING_KEYS, kCloudCommentingGroup)
        KR_PREF_KEY_ROWS(KR_PREFERENCES_CLOUDSTORAGE_KEYS, kCloudStorageGroup)
        return keys;
    }();
    return table;
}
