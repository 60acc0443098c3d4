#pragma once
// Folders of the user that no other user can reach.
#include "KrString.h"

// The user's private temporary folder: "<temp>/<program>-user-<uid>" below
// the system's temporary folder, made with mode 0700 when missing. Where that
// name is taken by something that is not this user's private folder (another
// user's folder, a symbolic link, a file, or a folder others can enter), the
// folder "<cache>/<program>/tmp" below the user's cache folder is used.
// Empty when neither can be had. (On Windows: the user's temporary folder.)
CKrString KrPrivateTempFolder();

// Whether the folder is a directory of this user that only this user can
// enter, making it (mode 0700, with missing parents) when it does not exist.
// A symbolic link never counts, not even to such a folder.
bool KrEnsurePrivateFolder(const CKrString& folder);
