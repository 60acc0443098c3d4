#pragma once
// The session's command history log (a text per entry, kept with the
// session's other logs).
#include "KrString.h"

class CKrCommandHistory
{
public:
    // Appends the text as one entry of the session's command history; does
    // nothing without a session.
    static void LogString(const CKrString& text);
};
