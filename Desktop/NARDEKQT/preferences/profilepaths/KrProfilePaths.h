#pragma once
// Folders and files of the profiles below the versioned user data folder:
//   <version folder>/Profiles/profile_fixed.xml, profile_fixed_copy.xml
//   <version folder>/Profiles/<folder name>/profile.xml, profile_copy.xml
#include "KrString.h"
#include <QString>

// The name with each \ / : * ? " < > | replaced by "_".
CKrString GetProfileFolderName(const CKrString& name);
// Whether a profile name can name a profile folder: not empty, and not
// made of dots and spaces only ("." and ".." included).
bool IsUsableProfileName(const CKrString& name);

// Kind 1: the versioned user data folder (made when `create` is set). Any
// other kind: its sub-folder "Profiles", made when missing and `create` is
// set. Native separators; empty when the folder is missing and not made.
QString GetProfilesFolderPath(int kind, bool create);

// The settings file of a profile folder (created when missing). Scope 1
// puts the files in the version folder itself, any other scope in its
// sub-folder "Profiles". An empty folder name gives "profile_fixed.xml"
// (kind 0) or "profile_fixed_copy.xml" (kind 1) there; a folder name gives
// "profile.xml" or "profile_copy.xml" in the sub-folder of that name.
// Native separators. Empty when the user data folder is unknown, a folder
// cannot be made, or the name is not one plain folder name (it holds a
// separator, or is made of dots and spaces only), so that no file ever
// lies outside the profiles folder.
QString GetProfileSettingsPath(int scope, const CKrString& folderName, int kind);
inline QString GetProfileFilePath(int scope, const CKrString& folderName, bool copy)
{
    return GetProfileSettingsPath(scope, folderName, copy ? 1 : 0);
}

// <user data root>/<version>/<subFolder>, cleaned (forward slashes, no
// trailing separator).
QString GetVersionFolderPath(const CKrString& version, const CKrString& subFolder);
