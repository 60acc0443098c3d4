#pragma once
// Constant tables of the preferences and profiles: the settings groups of the
// preference categories, the names profile files are built from, and the
// migration options the migration engine starts from.
#include "KrString.h"
#include <QStringList>
#include <array>

namespace KrPreferencesTables {
// The 34 groups, one per preference category, in declaration order.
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
