#pragma once
// Constant tables of the ribbon: the toolbars of the block editor, the keys
// of contextual tabs and the commands that the program does not support.
#include <QString>
#include <QStringList>
#include <set>

// Identifiers of the toolbars shown while the block editor is open.
const QStringList& KrBlockEditorToolbars();

// A contextual tab is found by "Ac" + DXF class name + "Selected", upper-cased.
extern const QString kKrContextualTabPrefix; // "Ac"
extern const QString kKrContextualTabSuffix; // "Selected"
QString KrContextualTabKey(const QString& dxfClassName);

// The resource listing the commands that are not supported.
extern const QString kKrNotSupportedCommandsResource; // ":/mapping/notsupportedcommands.xml"
// Reads the identifiers of a not-supported list (root "notsupportedcommands",
// one "command" element with an "id" attribute per entry); ok tells whether
// the file was read. Duplicates count once.
std::set<QString> KrReadNotSupportedCommands(const QString& path, bool* ok = nullptr);
// The set read from the resource at first use (read again while the resource
// could not be read).
const std::set<QString>& KrNotSupportedCommands();
bool KrIsCommandNotSupported(const QString& id);
