#pragma once
// The "xml" settings layout, read and written in one pass each: time and
// memory grow with the size of the file, whatever the shape of its tree.
// Qt Core and the kernel's XML tree only.
#include <QSettings>
#include <QString>
#include <QStringList>

class QIODevice;

// Nesting of elements below the document that a settings file may have. A
// real profile is a few levels deep; a deeper file is damaged (or made to
// exhaust the reader) and is read only down to this depth.
constexpr int kKrSettingsXmlMaxDepth = 256;

struct KrSettingsXmlDiagnosis
{
    bool rootFound = false; // the parser delivered a document element
    bool damaged = false;   // not well-formed, or nested too deep
    QString reason;         // why, with line and column
};

// Parses the device into the flat map ("group/key" -> value): an element
// without a "type" is a group, a "type" makes a value, and a list's items
// are child elements "list_element_<n>" that also stay in the map as keys of
// their own. What came before damage is kept. Answers whether a document
// element was found. `map` may be null to only diagnose.
bool KrParseSettingsXml(QIODevice& device, QSettings::SettingsMap* map, KrSettingsXmlDiagnosis* diagnosis = nullptr);

// Writes the map: the declaration, one comment per text of `comments`
// (left out when it is not a valid XML comment), the root "settings" and one
// element per path part, attributes in the order type, name, value,
// indented by 4. Parts are matched without regard to case.
bool KrWriteSettingsXml(QIODevice& device, const QSettings::SettingsMap& map, const QStringList& comments);
