#pragma once
// The per-user data folder, the shared font-cache folder and the path macros
// (%KR_APPLICATION_PATH%, %KR_APPDATA_PATH%, %KR_TEMP_PATH%,
// %KR_DOCUMENTS_PATH%, %KR_HOME_PATH%) that stand for absolute folders in
// stored settings.
#include "KrString.h"
#include <QList>
#include <QPair>
#include <string>

// kind 0: the user data folder. KR_HOLVANE_APPDATA_DIR (as it was at process
// start) replaces it whatever the flags say. Otherwise it is the kernel's
// user data root (made when `create` is set), and with `appendVersion` its
// sub-folder named after the current version, or after the start-up version
// when `useStartupVersion` is set and that name is not empty. The versioned
// folder is empty when the version name is empty, or when the folder is
// missing and `create` is clear or making it fails.
// kind 1: the shared font-cache folder, ending with a separator.
// Any other kind: empty.
CKrString GetKrUserDataPath(int kind, bool appendVersion = false, bool create = false,
                            bool useStartupVersion = false);

// The version names that the profile manager holds: the current version and
// the version whose settings the start-up took over. Both empty until set.
void SetKrUserDataVersionNames(const CKrString& current, const CKrString& startup);
CKrString GetKrUserDataVersionName();
CKrString GetKrUserDataStartupVersionName();

// "00000700": the tag appended to "FontCache" in font-cache folder names.
const std::string& GetFontCacheTag();

// Reads KR_HOLVANE_APPDATA_DIR and ALLUSERSPROFILE into the process-wide user
// data override and shared font-cache folder. main runs it first (without
// main, the first use of the folders does); running it again reads the
// variables again.
void InitUserDataOverrides();

// One path macro: the macro name and its folder (native separators, no
// trailing separator). The token of a macro is "%" + name + "%".
using KrPathMacro = QPair<CKrString, CKrString>;

// Rebuilds the macro list from the current folders and version names.
void BuildPathMacros();
// The macro list in the order it is applied, and its replacement (for
// callers that must put the previous list back).
QList<KrPathMacro> GetPathMacros();
void SetPathMacros(const QList<KrPathMacro>& macros);

// Replaces a macro's folder by its token where the folder begins the text or
// one of its ";"-separated elements and ends at a separator, a ";" or the
// end (path components only, never inside other text), in list order; the
// folder compares ignoring case on Windows only. Always true.
bool ReplacePathsWithMacros(QString& text);
// Replaces every occurrence of a macro's token by its folder, in list order,
// ignoring case. A token without a macro stays. Always true.
bool ExpandPathMacros(QString& text);

// Translator folder of a language (-1: the kernel's system language),
// followed by a separator; empty for an unknown language.
CKrString GetTranslatorFolder(int languageId = -1);
// The folder a language has inside the user's and the default files' UI
// and support folders: the last part of its translator folder (the kernel
// names translator folders by full path), followed by "/"; empty for an
// unknown language.
CKrString GetLanguageFolderName(int languageId = -1);
