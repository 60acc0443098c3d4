#pragma once
// How big text is when drawn: the kit asks the text engine that draws it
// (which registers its measure when it is linked in), or takes one text
// height per character when none is there.
#include "OdGiExtents.h"
#include "OdGiTextStyle.h"

// The box of the text's glyphs and its advance with the style: x along
// the text from its position, y up from the base line, in drawing units
// (the style's height and width factor applied, its oblique angle not);
// false when it cannot measure the text.
using OdGiTextExtentsFunction = bool (*)(const OdGiTextStyle* style, const char16_t* text, int length, bool raw,
                                         OdGeExtents3d& box, double& advance);
// Registers the measure (null: none); the one registered now.
void odgiSetTextExtentsFunction(OdGiTextExtentsFunction function);
OdGiTextExtentsFunction odgiTextExtentsFunction();

// The measure of the text: the registered one's, else cells of one text
// height (times the width factor) per character, as high as the text.
// The box is empty for text without glyphs.
void odgiTextExtents(const OdGiTextStyle& style, const char16_t* text, int length, bool raw, OdGeExtents3d& box,
                     double& advance);
