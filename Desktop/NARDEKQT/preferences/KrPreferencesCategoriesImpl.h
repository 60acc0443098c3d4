/*
 * Binds preference interfaces to a key list and a settings group, so that a category needs no
 * hand-written code per key. The macro calls at the top do this in one statement each. The
 * multileader class spells the same pattern out because its constructor sets a start value: one
 * list drives its accessors, its members, its load and its save, and the caller hands in the
 * CKrSettings store for both directions. The contextual help class stands apart, with a plain flag
 * and no store.
 */
#pragma once
// The preference categories that only keep their keys: each holds the keys
// of its list in KrPreferences.h and reads and writes them in its group.
#include "KrPreferencesIO.h"
#include "KrPreferencesTables.h"

// The name is pasted between "k" and "Group", so KR_PREF_GROUP(Drafting) becomes
// KrPreferencesTables::kDraftingGroup. The argument must match the constant's spelling letter for
// letter; a name without such a constant stops the build instead of reaching a wrong group at run
// time.
#define KR_PREF_GROUP(NAME) KrPreferencesTables::k##NAME##Group

// The arguments are the class to define, the interface it implements, its key list, the category's
// name and its group. They are given separately because they do not always share one stem:
// DiscardDuplicatesSettings uses the group kDiscardDuplicatesGroup, and
// CKrPreferencesLayerStateImpl implements CKrPreferencesLayerStateManager. When adding a category,
// check each argument on its own; a key list or group copied from the neighbouring entry can still
// compile and would then mix two categories' settings.
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesDraftingImpl, CKrPreferencesDrafting, KR_PREFERENCES_DRAFTING_KEYS, Drafting,
                        KR_PREF_GROUP(Drafting))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesOutputImpl, CKrPreferencesOutput, KR_PREFERENCES_OUTPUT_KEYS, Output,
                        KR_PREF_GROUP(Output))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesSelectionImpl, CKrPreferencesSelection, KR_PREFERENCES_SELECTION_KEYS,
                        Selection, KR_PREF_GROUP(Selection))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesUserImpl, CKrPreferencesUser, KR_PREFERENCES_USER_KEYS, User, KR_PREF_GROUP(User))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesEnterpointImpl, CKrPreferencesEnterpoint, KR_PREFERENCES_ENTERPOINT_KEYS,
                        Enterpoint, KR_PREF_GROUP(Enterpoint))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesMatrixToolbarImpl, CKrPreferencesMatrixToolbar,
                        KR_PREFERENCES_MATRIXTOOLBAR_KEYS, MatrixToolbar, KR_PREF_GROUP(MatrixToolbar))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesHatchImpl, CKrPreferencesHatch, KR_PREFERENCES_HATCH_KEYS, Hatch,
                        KR_PREF_GROUP(Hatch))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesPackAndGoImpl, CKrPreferencesPackAndGo, KR_PREFERENCES_PACKANDGO_KEYS,
                        PackAndGo, KR_PREF_GROUP(PackAndGo))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesTabletImpl, CKrPreferencesTablet, KR_PREFERENCES_TABLET_KEYS, Tablet,
                        KR_PREF_GROUP(Tablet))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesDimensionPaletteImpl, CKrPreferencesDimensionPalette,
                        KR_PREFERENCES_DIMENSIONPALETTE_KEYS, DimensionPalette, KR_PREF_GROUP(DimensionPalette))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesDimensionMoveImpl, CKrPreferencesDimensionMove,
                        KR_PREFERENCES_DIMENSIONMOVE_KEYS, DimensionMove, KR_PREF_GROUP(DimensionMove))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesEntityMoveImpl, CKrPreferencesEntityMove, KR_PREFERENCES_ENTITYMOVE_KEYS,
                        EntityMove, KR_PREF_GROUP(EntityMove))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesDwgStandardsImpl, CKrPreferencesDwgStandards,
                        KR_PREFERENCES_DWGSTANDARDS_KEYS, DwgStandards, KR_PREF_GROUP(DwgStandards))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesDesignResourcesImpl, CKrPreferencesDesignResources,
                        KR_PREFERENCES_DESIGNRESOURCES_KEYS, DesignResources, KR_PREF_GROUP(DesignResources))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesDiscardDuplicatesSettingsImpl, CKrPreferencesDiscardDuplicatesSettings,
                        KR_PREFERENCES_DISCARDDUPLICATES_KEYS, DiscardDuplicatesSettings,
                        KR_PREF_GROUP(DiscardDuplicates))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesDynamicInputsImpl, CKrPreferencesDynamicInputs,
                        KR_PREFERENCES_DYNAMICINPUTS_KEYS, DynamicInputs, KR_PREF_GROUP(DynamicInputs))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesHeadsUpDisplayImpl, CKrPreferencesHeadsUpDisplay,
                        KR_PREFERENCES_HEADSUPDISPLAY_KEYS, HeadsUpDisplay, KR_PREF_GROUP(HeadsUpDisplay))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesAutoSplitDimensionsImpl, CKrPreferencesAutoSplitDimensions,
                        KR_PREFERENCES_AUTOSPLITDIMENSIONS_KEYS, AutoSplitDimensions,
                        KR_PREF_GROUP(AutoSplitDimensions))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesLayerStateImpl, CKrPreferencesLayerStateManager,
                        KR_PREFERENCES_LAYERSTATE_KEYS, LayerState, KR_PREF_GROUP(LayerState))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesAutocompleteImpl, CKrPreferencesAutocomplete,
                        KR_PREFERENCES_AUTOCOMPLETE_KEYS, Autocomplete, KR_PREF_GROUP(Autocomplete))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesOLEEditorImpl, CKrPreferencesOLEEditor, KR_PREFERENCES_OLEEDITOR_KEYS,
                        OLEEditor, KR_PREF_GROUP(OLEEditor))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesAdvancedAttEditImpl, CKrPreferencesAdvancedAttEdit,
                        KR_PREFERENCES_ADVANCEDATTEDIT_KEYS, AdvancedAttEdit, KR_PREF_GROUP(AdvancedAttEdit))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesInputHistoryImpl, CKrPreferencesInputHistory,
                        KR_PREFERENCES_INPUTHISTORY_KEYS, InputHistory, KR_PREF_GROUP(InputHistory))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesLayerPalleteImpl, CKrPreferencesLayerPallete,
                        KR_PREFERENCES_LAYERPALLETE_KEYS, LayerPallete, KR_PREF_GROUP(LayerPallete))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesCloudCommentingImpl, CKrPreferencesCloudCommenting,
                        KR_PREFERENCES_CLOUDCOMMENTING_KEYS, CloudCommenting, KR_PREF_GROUP(CloudCommenting))
KR_PREF_SIMPLE_CATEGORY(CKrPreferencesCloudStorageImpl, CKrPreferencesCloudStorage,
                        KR_PREFERENCES_CLOUDSTORAGE_KEYS, CloudStorage, KR_PREF_GROUP(CloudStorage))

// The multileader settings; the block name is a single blank until the
// first load.
class CKrPreferencesMLeaderSettingsImpl : public CKrPreferencesMLeaderSettings
{
public:
    // The member is declared through the key list, so there is no declaration here that could
    // carry the blank. The constructor body runs after the members are initialised, so the blank
    // replaces whatever start value they had. The text has length one: a test for an empty name
    // does not match it.
    CKrPreferencesMLeaderSettingsImpl() { m_LeaderBlockName = CKrString(QStringLiteral(" ")); }
    // Must take the same list as the members, the load and the save below. A key added to
    // KR_PREFERENCES_MLEADERSETTINGS_KEYS then reaches all four together, while a different list
    // in one place would leave keys without storage or unsaved.
    KR_PREF_ACCESSORS(KR_PREFERENCES_MLEADERSETTINGS_KEYS)
    void LoadMLeaderSettings(CKrSettings& store)
    {
        // Reads from the group the save writes to. Both name MLeaderSettings, and changing only
        // one of them would make saved values disappear at the next load.
        KR_PREF_LOAD_KEYS(KR_PREFERENCES_MLEADERSETTINGS_KEYS, store, KR_PREF_GROUP(MLeaderSettings));
    }
    // Const, so a save can run on a category that is only being read, for example through a const
    // reference.
    void SaveMLeaderSettings(CKrSettings& store) const
    {
        // The group is part of the stored layout: renaming it here and in the load together still
        // cuts off the values that existing settings hold under the old group.
        KR_PREF_SAVE_KEYS(KR_PREFERENCES_MLEADERSETTINGS_KEYS, store, KR_PREF_GROUP(MLeaderSettings));
    }

private:
    // Declares the storage behind the public accessors. It stays in the private section so that
    // outside code goes through the accessors.
    KR_PREF_MEMBERS(KR_PREFERENCES_MLEADERSETTINGS_KEYS)
};

// Contextual help: a flag in memory only, never stored.
class CKrPreferencesContextualHelpImpl : public CKrPreferencesContextualHelp
{
public:
    // Answers the value last set on this object. There is no load or save counterpart, so a new
    // object starts again from the initial value.
    bool GetContextualHelp() const override { return m_on; }
    void SetContextualHelp(const bool& on) override { m_on = on; }

private:
    // Off until someone calls the setter.
    bool m_on = false;
};
