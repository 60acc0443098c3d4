#pragma once
// Constant tables of the preferences and profiles: the settings groups of the
// preference categories, the names profile files are built from, and the
// migration options the migration engine starts from.
#include "KrString.h"
#include <QStringList>
#include <array>

namespace KrPreferencesTables {
// The settings groups of the preference categories, spelled as stored.
extern const QString kDisplayGroup;             // "preferences_display"
extern const QString kDraftingGroup;            // "preferences_drafting"
extern const QString kOpenSaveGroup;            // "preferences_opensave"
extern const QString kOutputGroup;              // "preferences_output"
extern const QString kPlotSettingsModelGroup;   // "preferences_plotsettings_model"
extern const QString kPlotSettingsPaperGroup;   // "preferences_plotsettings_paper"
extern const QString kPlotSettingsGroup;        // "preferences_plotsettings", shared by both
extern const QString kSelectionGroup;           // "preferences_selection"
extern const QString kSystemGroup;              // "preferences_system"
extern const QString kUserGroup;                // "preferences_user"
extern const QString kEnterpointGroup;          // "preferences_enterpoint"
extern const QString kMatrixToolbarGroup;       // "preferences_matrixtoolbar"
extern const QString kHatchGroup;               // "preferences_hatch"
extern const QString kPackAndGoGroup;           // "preferences_packandgo"
extern const QString kTabletGroup;              // "preferences_tablet"
extern const QString kDimensionPaletteGroup;    // "preferences_dimensionpalette"
extern const QString kDimensionMoveGroup;       // "preferences_dimensionmove"
extern const QString kEntityMoveGroup;          // "preferences_entmove"
extern const QString kDwgStandardsGroup;        // "preferences_dwgstandards"
extern const QString kDesignResourcesGroup;     // "preferences_designresources"
extern const QString kDiscardDuplicatesGroup;   // "preferences_DiscardDuplicates_settings"
extern const QString kDynamicInputsGroup;       // "preferences_Dynamic_Inputs"
extern const QString kHeadsUpDisplayGroup;      // "preferences_headsupdisplay"
extern const QString kAutoSplitDimensionsGroup; // "preferences_autosplitdimensions"
extern const QString kLayerStateGroup;          // "preferences_layerstate"
extern const QString kAutocompleteGroup;        // "preferences_autocomplete"
extern const QString kOLEEditorGroup;           // "preferences_oleeditor"
extern const QString kMLeaderSettingsGroup;     // "preferences_MLeaderSettings"
extern const QString kAdvancedAttEditGroup;     // "preferences_advancedattedit"
extern const QString kInputHistoryGroup;        // "preferences_InputHistory"
extern const QString kLayerPalleteGroup;        // "preferences_layer_pallete"
extern const QString kCloudCommentingGroup;     // "preferences_CloudCommenting"
extern const QString kCloudStorageGroup;        // "preferences_CloudStorage"
extern const QString kContextualHelpGroup;      // "preferences_ContextualHelp", never read or written

// The 34 groups above, in the order of the categories in the container.
const QStringList& PreferenceGroups();

// Profile folder and file names.
extern const QString kExtension;         // ".xml"
extern const QString kFixedProfileName;  // "profile_fixed"
extern const QString kProfileName;       // "profile"
extern const QString kOverridesName;     // "profile_overrides"
extern const QString kProfilesFolder;    // "Profiles"
extern const QString kCopySuffix;        // "_copy"

// Migration choices: two texts and twelve switches.
struct MigrationOptions
{
    CKrString first;
    CKrString second;
    std::array<bool, 12> options;
};
// Empty texts; the first switch off, the other eleven on.
const MigrationOptions& DefaultMigrationOptions();
} // namespace KrPreferencesTables
