#pragma once
// Patches between profile files: what the user changed in an earlier
// version's profile (against the copy written when that profile was set up)
// recorded as "added/", "changed/" and "removed/" keys of a settings file,
// and applied to a profile of the current version whose other keys keep
// their values. Both work on the files, never on a loaded profile.
#include "KrProfileManager.h"
#include <QSet>
#include <QSettings>
#include <QString>

class CKrSettings;

using KrKeySet = QSet<QString>;

// How a settings file read: missing (the map stays empty), read, or present
// but not parsable (the map stays empty).
enum class KrSettingsFileRead { Missing, Read, Damaged };
KrSettingsFileRead KrReadSettingsMapFile(const QString& path, QSettings::SettingsMap& map);
// Replaces the file atomically with the map; false (the previous file
// unchanged) when it cannot be written.
bool KrWriteSettingsMapFile(const QString& path, const QSettings::SettingsMap& map);

// Adds the "files/…" path keys that the choices select to `include` and
// those they leave out to `exclude`, the "cip/…" keys always to `include`,
// the menu, workspace and plot-file keys always to `exclude`.
void KrSplitPathKeysByMigrationOptions(KrKeySet& include, KrKeySet& exclude, const CKrMigrationOptions& options);

// The matrix toolbars of a loaded profile store that are hidden
// ("preferences_matrixtoolbar/toolbars/<name>" with "visible" 0 or
// missing); empty when no toolbar of the store has a "visible" key. A null
// store has none.
KrKeySet KrCollectHiddenToolbarKeys(CKrSettings* store);
// Whether the key is in the set; with hidden toolbars and outside the
// top-level window mode of the store, also every matrix toolbar's
// "/visible" key and every key below a listed toolbar.
bool KrIsKeyListed(const QString& key, const KrKeySet& set, CKrSettings* store);

// Writes the patch of `profileFile` against `baselineFile` into `patchFile`
// (replaced atomically). Without choices every key is taken. A taken key is
// recorded as "changed/" only when the baseline holds it with another value
// and as "added/" when the baseline lacks it; a key the user left at its
// baseline value is not recorded, so the current version's own value stays.
// "current workspace/workspace name" is always recorded as "added/". A
// missing file reads as empty; false when a file that exists does not
// parse (nothing is written) or the patch cannot be written. `store` is the
// profile's loaded main store (hidden toolbars), may be null.
bool KrCreateProfilePatch(const QString& profileFile, const QString& baselineFile, const QString& patchFile,
                          const CKrMigrationOptions* options, CKrSettings* store = nullptr);

// Applies the patch to the profile file and sets "files/help_file" empty.
// A missing profile file starts empty. A profile file or patch that exists
// but does not parse is left untouched and false is answered; the profile
// file is replaced atomically, so a failed write keeps the previous file.
bool KrApplyProfilePatch(const QString& profileFile, const QString& patchFile);

// The storage kind of plot settings (4: the print settings path belongs to
// the drawing support folders); 0 unless the plot library set another.
int KrPlotSettingsStorageType();
void KrSetPlotSettingsStorageType(int type);
