#pragma once
// The one reader of a colour written as text, as colour dialogs answer it:
// "ByLayer" or "ByBlock" (case ignored), a palette index from 0 to 256 in
// decimal, or a true colour as three decimal components from 0 to 255
// separated by commas ("255,128,0"). Anything else (out of range,
// malformed, blanks around the words) is refused and the colour is left as
// it was.
#include "OdGi.h"
#include <QString>

// Sets the colour from the text; false, the colour untouched, when the
// text names no colour.
bool KrReadColorText(const QString& text, OdCmEntityColor& color);

// The text of a colour in the same form; an empty text for a colour method
// the form does not know (none).
QString KrColorToText(const OdCmEntityColor& color);
