#pragma once
// Settings imposed on every user profile of the machine: the list file
// "profile_overrides.xml" in a machine-wide folder names, per version of the
// default files, settings files whose keys are written into a user profile
// when it becomes the first active profile after the start.
#include "KrString.h"
#include <QStringList>

class CKrSettings;

// The machine-wide folder: ALLUSERSPROFILE when it is set to an absolute
// folder, else the first folder of XDG_CONFIG_DIRS ("/etc/xdg" when unset),
// followed by the manufacturer and the program name. Never the current
// folder: empty when no absolute folder is known.
CKrString GetMachineProfileFolder(const CKrString& programName, const CKrString& manufacturer);
// The list file in that folder; empty without the folder.
QString GetProfileOverridesListPath(const CKrString& programName, const CKrString& manufacturer);

// The list file and the overrides files it names are read only when no
// other user can have written them (KrTrustedFile::OpenMachineFile); one
// that another could have is ignored and the system log says so.

// The overrides files that the list file names for the version (entries
// with build "*" or the version text, ignoring case), in document order;
// only files that exist. Empty for a missing, unparsable or untrusted list.
QStringList ReadProfileOverridesList(const QString& listFile, const CKrString& version);

// Writes the keys of one overrides file ("group/name" keys) into the
// store, in memory. A path-list value keeps the store's other folders after
// its own; a key that is not exactly "group/name" is skipped; a file that
// does not parse or is not trusted changes nothing.
void ApplyProfileOverrides(CKrSettings& store, const QString& overridesFile);
