#pragma once
// What the live menus ask of their neighbours: the recent-file list and the
// main window's palettes.
#include "KrString.h"

class CKrRecentFiles;
class QDockWidget;

// The recent-file list of the current profile (the fixed profile keeps
// it); null without services or profiles.
CKrRecentFiles* KrUIRecentFiles();
// The main window's dock whose name equals the palette name ignoring case;
// null without main window or such a dock.
QDockWidget* KrUIFindPalette(const CKrString& paletteName);
