#pragma once
// The font selection dialog of a missing font in a run with a window: it
// lists the fonts the program has of the missing font's kind (the shape
// fonts of the current profile's font folders for SHX fonts, shape files
// and big fonts; the TrueType families for TrueType fonts), and the user
// picks one to use in its place, or browses for a font file elsewhere.
#include "KrString.h"

class QWidget;

// The name filter of the file dialog for a font type (1 SHX, 2 TrueType,
// 3 shape file, 4 big font; any other type: every file).
QString KrFontFileFilter(int fontType);
// The kind of fonts the system services list for a font type: 1 shape
// fonts (types 1, 3, 4), 2 TrueType families (type 2), 0 both (others).
unsigned KrFontListKind(int fontType);
// Shows the dialog for the font; true with the chosen font (a listed
// font's name, or the file browsed for) when the user accepted one.
bool KrRunFontFileDialog(int fontType, const CKrString& fontName, QWidget* parent, CKrString& selectedFile);
// Registers KrRunFontFileDialog as the way the font dialog is shown.
void KrRegisterFontFileDialog();
