#include "KrPreferencesTables.h"

namespace KrPreferencesTables {

const QStringList& PreferenceGroups()
{
    static const QStringList groups = {
        QStringLiteral("preferences_plotsettings_model"),  QStringLiteral("preferences_plotsettings_paper"),
        QStringLiteral("preferences_advancedattedit"),     QStringLiteral("preferences_autosplitdimensions"),
        QStringLiteral("preferences_autocomplete"),        QStringLiteral("preferences_CloudCommenting"),
        QStringLiteral("preferences_CloudStorage"),        QStringLiteral("preferences_ContextualHelp"),
        QStringLiteral("preferences_designresources"),     QStringLiteral("preferences_dimensionmove"),
        QStringLiteral("preferences_dimensionpalette"),    QStringLiteral("preferences_DiscardDuplicates_settings"),
        QStringLiteral("preferences_display"),             QStringLiteral("preferences_drafting"),
        QStringLiteral("preferences_dwgstandards"),        QStringLiteral("preferences_Dynamic_Inputs"),
        QStringLiteral("preferences_enterpoint"),          QStringLiteral("preferences_entmove"),
        QStringLiteral("preferences_hatch"),               QStringLiteral("preferences_headsupdisplay"),
        QStringLiteral("preferences_InputHistory"),        QStringLiteral("preferences_layer_pallete"),
        QStringLiteral("preferences_layerstate"),          QStringLiteral("preferences_MLeaderSettings"),
        QStringLiteral("preferences_matrixtoolbar"),       QStringLiteral("preferences_oleeditor"),
        QStringLiteral("preferences_opensave"),            QStringLiteral("preferences_output"),
        QStringLiteral("preferences_packandgo"),           QStringLiteral("preferences_plotsettings"),
        QStringLiteral("preferences_selection"),           QStringLiteral("preferences_system"),
        QStringLiteral("preferences_tablet"),              QStringLiteral("preferences_user"),
    };
    return groups;
}

const QString kExtension = QStringLiteral(".xml");
const QString kFixedProfileName = QStringLiteral("profile_fixed");
const QString kProfileName = QStringLiteral("profile");
const QString kOverridesName = QStringLiteral("profile_overrides");
const QString kProfilesFolder = QStringLiteral("Profiles");
const QString kCopySuffix = QStringLiteral("_copy");

const MigrationOptions& DefaultMigrationOptions()
{
    static const MigrationOptions defaults{CKrString(), CKrString(),
                                           {false, true, true, true, true, true, true, true, true, true, true, true}};
    return defaults;
}

} // namespace KrPreferencesTables
