#pragma once
// The customization model's part in the profile migration: it loads UI
// groups and workspaces, writes the difference of the user's file against
// the copy it grew from, and applies that difference to the new version's
// file. The program installs it in the migration's hooks before the
// profiles start.
#include <memory>

class CKrMigrationMerger;

std::shared_ptr<CKrMigrationMerger> KrUIMakeMigrationMerger();
