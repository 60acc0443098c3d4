#pragma once
// Shows a file in the user's file manager: the freedesktop file manager
// service (org.freedesktop.FileManager1, ShowItems with the file's URI)
// opens its folder with the file selected; without such a service the
// folder is opened by the desktop. The path travels as a URI, never
// through a shell.
#include <QString>

class QDBusConnection;

// Asks the file manager on the bus (the session bus by default); the
// answer comes later, so the call returns at once.
void KrShowFileInFolder(const QString& path);
void KrShowFileInFolder(const QString& path, const QDBusConnection& bus);
