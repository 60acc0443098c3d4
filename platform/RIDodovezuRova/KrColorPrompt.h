#pragma once
// The colour prompt: a colour typed at a document's prompt as the colour
// dialogs write it ("ByLayer", "ByBlock", a palette index from 0 to 256,
// or "red,green,blue").
#include "KrString.h"
#include "OdGi.h"

class CKrUserIO;

// Asks through the user-input service until the answer names a colour:
// 5100 with the colour set; -5005 for an empty answer or a keyword (the
// colour untouched); -5002 cancel, -5001 an error or no service. Other text
// is refused with "Invalid color." and asked again. The four switches are
// the callers' and are passed through unused.
int GetColor(CKrUserIO* io, OdCmEntityColor& color, bool, bool, const CKrString& prompt, bool, bool);
