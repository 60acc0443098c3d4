#pragma once
// A profile's preferences: the container of the 33 category objects, the
// drivers that load and save them all, and the key table of the categories.
#include "KrPreferencesCategoriesImpl.h"
#include "KrPreferencesDisplayImpl.h"
#include "KrPreferencesOpenSaveImpl.h"
#include "KrPreferencesPlotSettingsImpl.h"
#include "KrPreferencesSystemImpl.h"
#include <vector>

class CKrPreferencesImpl : public CKrPreferences
{
public:
    CKrPreferencesDisplayImpl* GetDisplay() override { return &m_display; }
    CKrPreferencesDraftingImpl* GetDrafting() override { return &m_drafting; }
    CKrPreferencesDimensionPaletteImpl* GetDimensionPalette() override { return &m_dimensionPalette; }
    CKrPreferencesDimensionMoveImpl* GetDimensionMove() override { return &m_dimensionMove; }
    CKrPreferencesEntityMoveImpl* GetEntityMove() override { return &m_entityMove; }
    CKrPreferencesHeadsUpDisplayImpl* GetHeadsUpDisplay() override { return &m_headsUpDisplay; }
    CKrPreferencesOLEEditorImpl* GetOLEEditor() override { return &m_oleEditor; }
    CKrPreferencesOpenSaveImpl* GetOpenSave() override { return &m_openSave; }
    CKrPreferencesOutputImpl* GetOutput() override { return &m_output; }
    // The model-space object while the active drawing's current layout is
    // the model layout, else (no drawing, no database, no current layout)
    // the paper-space object.
    CKrPreferencesPlotSettings* GetPlotSettings() override;
    CKrPreferencesSelectionImpl* GetSelection() override { return &m_selection; }
    CKrPreferencesSystemImpl* GetSystem() override { return &m_system; }
    CKrPreferencesUserImpl* GetUser() override { return &m_user; }
    CKrPreferencesEnterpointImpl* GetEnterpoint() override { return &m_enterpoint; }
    CKrPreferencesMatrixToolbarImpl* GetMatrixToolbar() override { return &m_matrixToolbar; }
    CKrPreferencesHatchImpl* GetHatch() override { return &m_hatch; }
    CKrPreferencesPackAndGoImpl* GetPackAndGo() override { return &m_packAndGo; }
    CKrPreferencesDwgStandardsImpl* GetDwgStandards() override { return &m_dwgStandards; }
    CKrPreferencesDesignResourcesImpl* GetDesignResources() override { return &m_designResources; }
    CKrPreferencesTabletImpl* GetTablet() override { return &m_tablet; }
    CKrPreferencesDiscardDuplicatesSettingsImpl* GetDiscardDuplicatesSettings() override
    {
        return &m_discardDuplicates;
    }
    CKrPreferencesLayerStateImpl* GetLayerState() override { return &m_layerState; }
    CKrPreferencesDynamicInputsImpl* GetDynamicInputs() override { return &m_dynamicInputs; }
    CKrPreferencesAutocompleteImpl* GetAutocomplete() override { return &m_autocomplete; }
    CKrPreferencesAdvancedAttEditImpl* GetAdvancedAttEdit() override { return &m_advancedAttEdit; }
    CKrPreferencesMLeaderSettingsImpl* GetMLeaderSettings() override { return &m_mleaderSettings; }
    CKrPreferencesAutoSplitDimensionsImpl* GetAutoSplitDimensions() override { return &m_autoSplitDimensions; }
    CKrPreferencesInputHistoryImpl* GetInputHistory() override { return &m_inputHistory; }
    CKrPreferencesLayerPalleteImpl* GetLayerPallete() override { return &m_layerPallete; }
    CKrPreferencesCloudCommentingImpl* GetCloudCommenting() override { return &m_cloudCommenting; }
    CKrPreferencesCloudStorageImpl* GetCloudStorage() override { return &m_cloudStorage; }
    CKrPreferencesContextualHelpImpl* GetContextualHelp() override { return &m_contextualHelp; }
    CKrModelSpacePreferencesPlotSettingsImpl* GetModelSpacePlotSettings() override { return &m_modelSpace; }
    CKrPaperSpacePreferencesPlotSettingsImpl* GetPaperSpacePlotSettings() override { return &m_paperSpace; }

private:
    friend void LoadPreferences(CKrPreferencesImpl& preferences, CKrSettings& store);
    friend void SavePreferences(const CKrPreferencesImpl& preferences, CKrSettings& store);

    // In the order of construction; destroyed in reverse.
    CKrPreferencesDisplayImpl m_display;
    CKrPreferencesDraftingImpl m_drafting;
    CKrPreferencesOpenSaveImpl m_openSave;
    CKrPreferencesOutputImpl m_output;
    CKrModelSpacePreferencesPlotSettingsImpl m_modelSpace;
    CKrPaperSpacePreferencesPlotSettingsImpl m_paperSpace;
    CKrPreferencesSelectionImpl m_selection;
    CKrPreferencesSystemImpl m_system;
    CKrPreferencesUserImpl m_user;
    CKrPreferencesEnterpointImpl m_enterpoint;
    CKrPreferencesMatrixToolbarImpl m_matrixToolbar;
    CKrPreferencesHatchImpl m_hatch;
    CKrPreferencesPackAndGoImpl m_packAndGo;
    CKrPreferencesTabletImpl m_tablet;
    CKrPreferencesDimensionPaletteImpl m_dimensionPalette;
    CKrPreferencesDimensionMoveImpl m_dimensionMove;
    CKrPreferencesEntityMoveImpl m_entityMove;
    CKrPreferencesDwgStandardsImpl m_dwgStandards;
    CKrPreferencesDesignResourcesImpl m_designResources;
    CKrPreferencesDiscardDuplicatesSettingsImpl m_discardDuplicates;
    CKrPreferencesDynamicInputsImpl m_dynamicInputs;
    CKrPreferencesHeadsUpDisplayImpl m_headsUpDisplay;
    CKrPreferencesAutoSplitDimensionsImpl m_autoSplitDimensions;
    CKrPreferencesLayerStateImpl m_layerState;
    CKrPreferencesAutocompleteImpl m_autocomplete;
    CKrPreferencesOLEEditorImpl m_oleEditor;
    CKrPreferencesMLeaderSettingsImpl m_mleaderSettings;
    CKrPreferencesAdvancedAttEditImpl m_advancedAttEdit;
    CKrPreferencesInputHistoryImpl m_inputHistory;
    CKrPreferencesLayerPalleteImpl m_layerPallete;
    CKrPreferencesCloudCommentingImpl m_cloudCommenting;
    CKrPreferencesCloudStorageImpl m_cloudStorage;
    CKrPreferencesContextualHelpImpl m_contextualHelp;
};

// Every category takes its stored settings, a missing group or key its
// default; contextual help, which is not stored, goes off. Loading reports
// nothing.
void LoadPreferences(CKrPreferencesImpl& preferences, CKrSettings& store);
// Every category writes its keys, also those at their defaults.
void SavePreferences(const CKrPreferencesImpl& preferences, CKrSettings& store);
// The open user interface takes the display preferences again: the toolbar
// and ribbon icons, and the command window's font and colours.
void ApplyDisplayPreferences(CKrPreferencesImpl& preferences);

// One key of the categories' key lists, as the store holds it.
struct KrPreferenceKey
{
    QString group;
    QString name;
    // The default with the stored type; invalid when computed while loading.
    QVariant defaultValue;
    // False for a key that is read but never written.
    bool saved = true;
};
// The keys of every category that the key lists define (the system
// category's keys aside), in the order of the load.
const std::vector<KrPreferenceKey>& KrPreferenceKeys();
