#pragma once
// The commands that the program does not support: the ribbon hides the
// buttons that run them.
#include <QString>
#include <set>

// The resource listing them.
extern const QString kKrNotSupportedCommandsResource; // ":/mapping/notsupportedcommands.xml"
// Reads the identifiers of a not-supported list (root "notsupportedcommands",
// one "command" element with an "id" attribute per entry); ok tells whether
// the file was read. Duplicates count once.
std::set<QString> KrReadNotSupportedCommands(const QString& path, bool* ok = nullptr);
// The set read from the resource at first use (read again while the resource
// could not be read).
const std::set<QString>& KrNotSupportedCommands();
// Whether the id (exact) is on the list.
bool KrIsCommandNotSupported(const QString& id);
