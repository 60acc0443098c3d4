#pragma once
// The font selection dialog of a missing font in a run with a window: the
// user picks the font file to use in its place (SHX files for SHX fonts,
// shape files and big fonts, TrueType files for TrueType fonts).
#include "KrString.h"

class QWidget;

// The name filter of the file dialog for a font type (1 SHX, 2 TrueType,
// 3 shape file, 4 big font; any other type: every file).
QString KrFontFileFilter(int fontType);
// Shows the file dialog for the font; true with the chosen file when the
// user accepted one.
bool KrRunFontFileDialog(int fontType, const CKrString& fontName, QWidget* parent, CKrString& selectedFile);
// Registers KrRunFontFileDialog as the way the font dialog is shown.
void KrRegisterFontFileDialog();
