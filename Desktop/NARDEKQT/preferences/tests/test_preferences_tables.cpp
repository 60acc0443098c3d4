/*
 * Checks the list of preference groups and the default migration options against fixed
 * expectations.
 */
#include "KrPreferencesTables.h"
#include <doctest/doctest.h>

TEST_CASE("preference groups and migration defaults")
{
    const QStringList& groups = KrPreferencesTables::PreferenceGroups();
    CHECK(groups.size() == 34);
    // removeDuplicates changes its list, so it runs on a copy; 0 removed means that no group name
    // occurs twice.
    CHECK(QStringList(groups).removeDuplicates() == 0);
    CHECK(groups.contains(QStringLiteral("preferences_layer_pallete")));
    CHECK(groups.first() == "preferences_display");
    CHECK(groups.last() == "preferences_ContextualHelp");

    const auto& migration = KrPreferencesTables::DefaultMigrationOptions();
    CHECK(migration.first.isEmpty());
    CHECK(migration.second.isEmpty());
    CHECK_FALSE(migration.options[0]);
    for (size_t i = 1; i < migration.options.size(); ++i)
        CHECK(migration.options[i]);
}
