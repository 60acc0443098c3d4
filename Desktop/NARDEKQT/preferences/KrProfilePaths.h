#pragma once
// Settings files of the profiles.
#include "KrString.h"
#include <QString>

// The settings file of a profile below the versioned user data folder
// (created when missing). Scope 1 puts the files in that folder itself, any
// other scope in its sub-folder "Profiles". An empty name gives
// "profile_fixed.xml" (kind 0) or "profile_fixed_copy.xml" (kind 1) there; a
// name gives "profile.xml" or "profile_copy.xml" in the sub-folder of that
// name. Folders are made as needed; native separators. Empty when the user
// data folder is unknown, a folder cannot be made, or the name is not a plain
// folder name (it holds a separator or is "." or "..").
QString GetProfileSettingsPath(int scope, const CKrString& name, int kind);
