#pragma once
// The session object: a folder per run with its log files.
#include "KrString.h"

class CKrSession
{
public:
    virtual ~CKrSession() = default;
    virtual CKrString GetSessionFolder() const = 0;
    // Appends one already formatted command-line text to the history.
    virtual void CmdHistory(const CKrString& text) = 0;
};
