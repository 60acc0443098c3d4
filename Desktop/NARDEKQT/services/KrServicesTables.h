#pragma once
// Constant tables of the system services: the settings group of the file
// locations, the default folder pairs that seed the user data folder, the
// defaults of the single-file locations and the civil object enabler names.
#include "KrString.h"
#include <QList>

// Settings group under which every file location is read and written.
extern const CKrString kKrFilesGroup;

// One default folder: relative to the program folder, and the folder of the
// user data folder that it seeds (empty: it seeds none).
struct KrDefaultFolderPair
{
    const char16_t* programFolder;
    const char16_t* userFolder;
};
constexpr int kKrDefaultFolderPairCount = 18;
extern const KrDefaultFolderPair kKrDefaultFolderPairs[kKrDefaultFolderPairCount];

// Default of a single-file location ("text_editor", "main_dictionary",
// "custom_dictionary", "alt_font_file", "font_file_map"); the two dictionary
// and font-map defaults are the file search's answers for "sample.cus"
// (hint 0) and "fonts.fmp" (hint 8), empty when not found or before the
// system services exist. Other keys: empty.
CKrString KrDefaultSingleFileLocation(const QString& key);

// The 155 civil object enabler module names: eleven families each followed
// by its thirteen numbered forms, and "AeccUiLand" alone.
const QList<CKrString>& KrCivilEnablerModules();
