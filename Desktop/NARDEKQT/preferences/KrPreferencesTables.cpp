/*
 * Defines the strings under which settings are stored and profile files are named, and the
 * starting values for a migration. The two functions build their table on the first call and
 * return a reference to that same object from then on.
 */
#include "KrPreferencesTables.h"

namespace KrPreferencesTables {

// A const at namespace scope is private to its source file unless declared extern first, so these
// definitions need the header above to be visible elsewhere. The strings are the names used in
// stored settings: changing one cuts the program off from values saved under the old name.
const QString kDisplayGroup = QStringLiteral("preferences_display");
const QString kDraftingGroup = QStringLiteral("preferences_drafting");
const QString kOpenSaveGroup = QStringLiteral("preferences_opensave");
const QString kOutputGroup = QStringLiteral("preferences_output");
const QString kPlotSettingsModelGroup = QStringLiteral("preferences_plotsettings_model");
const QString kPlotSettingsPaperGroup = QStringLiteral("preferences_plotsettings_paper");
const QString kPlotSettingsGroup = QStringLiteral("preferences_plotsettings");
const QString kSelectionGroup = QStringLiteral("preferences_selection");
const QString kSystemGroup = QStringLiteral("preferences_system");
const QString kUserGroup = QStringLiteral("preferences_user");
const QString kEnterpointGroup = QStringLiteral("preferences_enterpoint");
const QString kMatrixToolbarGroup = QStringLiteral("preferences_matrixtoolbar");
const QString kHatchGroup = QStringLiteral("preferences_hatch");
const QString kPackAndGoGroup = QStringLiteral("preferences_packandgo");
const QString kTabletGroup = QStringLiteral("preferences_tablet");
const QString kDimensionPaletteGroup = QStringLiteral("preferences_dimensionpalette");
const QString kDimensionMoveGroup = QStringLiteral("preferences_dimensionmove");
const QString kEntityMoveGroup = QStringLiteral("preferences_entmove");
const QString kDwgStandardsGroup = QStringLiteral("preferences_dwgstandards");
const QString kDesignResourcesGroup = QStringLiteral("preferences_designresources");
// Capitals and underscores vary from group to group and belong to the stored names, so they must
// not be made uniform.
const QString kDiscardDuplicatesGroup = QStringLiteral("preferences_DiscardDuplicates_settings");
const QString kDynamicInputsGroup = QStringLiteral("preferences_Dynamic_Inputs");
const QString kHeadsUpDisplayGroup = QStringLiteral("preferences_headsupdisplay");
const QString kAutoSplitDimensionsGroup = QStringLiteral("preferences_autosplitdimensions");
const QString kLayerStateGroup = QStringLiteral("preferences_layerstate");
const QString kAutocompleteGroup = QStringLiteral("preferences_autocomplete");
const QString kOLEEditorGroup = QStringLiteral("preferences_oleeditor");
const QString kMLeaderSettingsGroup = QStringLiteral("preferences_MLeaderSettings");
const QString kAdvancedAttEditGroup = QStringLiteral("preferences_advancedattedit");
const QString kInputHistoryGroup = QStringLiteral("preferences_InputHistory");
// The spelling "pallete" is part of the stored name as well.
const QString kLayerPalleteGroup = QStringLiteral("preferences_layer_pallete");
const QString kCloudCommentingGroup = QStringLiteral("preferences_CloudCommenting");
const QString kCloudStorageGroup = QStringLiteral("preferences_CloudStorage");
const QString kContextualHelpGroup = QStringLiteral("preferences_ContextualHelp");

// Do not call this while another source file's static objects are being built: the list copies the
// constants above, which may not exist yet, and it is filled only once.
const QStringList& PreferenceGroups()
{
    // A new group needs a declaration, a definition and an entry here; leaving out the entry still
    // compiles, but the group is then absent from the list. The entries follow the order of the
    // definitions above.
    static const QStringList groups = {
        kDisplayGroup,        kDraftingGroup,          kOpenSaveGroup,         kOutputGroup,
        kPlotSettingsModelGroup, kPlotSettingsPaperGroup, kPlotSettingsGroup,  kSelectionGroup,
        kSystemGroup,         kUserGroup,              kEnterpointGroup,       kMatrixToolbarGroup,
        kHatchGroup,          kPackAndGoGroup,         kTabletGroup,           kDimensionPaletteGroup,
        kDimensionMoveGroup,  kEntityMoveGroup,        kDwgStandardsGroup,     kDesignResourcesGroup,
        kDiscardDuplicatesGroup, kDynamicInputsGroup,  kHeadsUpDisplayGroup,   kAutoSplitDimensionsGroup,
        kLayerStateGroup,     kAutocompleteGroup,      kOLEEditorGroup,        kMLeaderSettingsGroup,
        kAdvancedAttEditGroup, kInputHistoryGroup,     kLayerPalleteGroup,     kCloudCommentingGroup,
        kCloudStorageGroup,   kContextualHelpGroup,
    };
    return groups;
}

// The dot is part of the constant, so "profile" followed by it gives "profile.xml"; adding another
// dot would double it.
const QString kExtension = QStringLiteral(".xml");
const QString kFixedProfileName = QStringLiteral("profile_fixed");
const QString kProfileName = QStringLiteral("profile");
const QString kOverridesName = QStringLiteral("profile_overrides");
const QString kProfilesFolder = QStringLiteral("Profiles");
const QString kCopySuffix = QStringLiteral("_copy");

// The result is shared and const, so a caller that wants other choices has to change a copy.
const MigrationOptions& DefaultMigrationOptions()
{
    // Values go by position: the two texts, then the switches from index 0, the only one off. If
    // the array grows without a value added here, the new switch starts as false.
    static const MigrationOptions defaults{CKrString(), CKrString(),
                                           {false, true, true, true, true, true, true, true, true, true, true, true}};
    return defaults;
}

} // namespace KrPreferencesTables
