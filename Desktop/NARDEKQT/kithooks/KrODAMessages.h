#pragma once
// The table of the texts of the drawing kit's result and message codes.
#include "OdaCommon.h"

struct CKrODAMessage
{
    OdUInt32 code;
    const char* text;  // English; a printf-style format where it takes arguments
    bool translated;   // whether the text goes through the translation
};

// The row of a code, or null when the code has no text.
const CKrODAMessage* KrFindODAMessage(OdUInt32 code);
int KrODAMessageCount();
