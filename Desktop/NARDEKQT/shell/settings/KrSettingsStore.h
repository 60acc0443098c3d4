#pragma once
// The settings store as the rest of the program makes and reads it: stores
// bound to XML settings files, and the reader and writer of the "xml"
// settings format on any file of that layout.
#include "KrSettings.h"
#include <QSettings>
#include <memory>

class QIODevice;

// Registers the "xml" settings format (once per process) and answers its id.
QSettings::Format RegisterXmlSettingsFormat();

// A store bound to the file `path` names; when no file exists there the text
// is taken as a profile name and the profile's settings file is used
// instead, if there is one. Nothing is read until Load.
std::unique_ptr<CKrSettings> CreateKrSettingsStore(int scope, const CKrString& path, int kind);

// Parses a settings XML file into a flat map ("group/key" → value); false,
// with the map empty, for a file that cannot be parsed.
bool KrReadXmlSettingsFile(QIODevice& device, QSettings::SettingsMap& map);
// Writes the map as a settings XML file in UTF-8.
bool KrWriteXmlSettingsFile(QIODevice& device, const QSettings::SettingsMap& map);
