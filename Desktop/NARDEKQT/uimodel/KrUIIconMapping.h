#pragma once
// The icon mapping: image names of imported CUI files ("RCDATA_" resource
// names) turned into the program's built-in icons.
#include <QString>
#include <map>

// One entry: the small and the large icon file name.
struct KrUIIconMappingEntry
{
    QString smallName;
    QString largeName;
};
// From a CUI image base name (compared exactly).
using KrUIIconMap = std::map<QString, KrUIIconMappingEntry>;

// The process-wide mapping's resource.
extern const char* const kKrIconMappingResource; // ":/mapping/iconmapping.xml"

// Reads a mapping file: the children "map" of its root element, attributes
// "name", "mappedName" (the large icon) and "smallMappingName" (the small
// one; "mappedName" when absent). Empty when the file is missing or does
// not parse.
KrUIIconMap KrUIReadIconMapping(const QString& path);
// A copy of the process-wide mapping, read from the resource on first use;
// while that gives no entry, every use reads it again. Once it holds
// entries it never changes.
KrUIIconMap LoadIconMapping();

// The built-in icon of a CUI resource image name: "RCDATA_" (any letter
// case), an optional size part ("16" makes it a small icon) up to the first
// "_", then the base name looked up in the mapping; ":/images/small_icons/"
// plus the small name or ":/images/icons/" plus the large name. Any other
// name, an empty base name and a base name the mapping lacks give the name
// unchanged.
QString ResolveResourceIconName(const QString& name, const KrUIIconMap& mapping);
// The same with the process-wide mapping.
QString ResolveResourceIconName(const QString& name);
