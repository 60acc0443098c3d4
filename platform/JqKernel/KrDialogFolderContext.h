#pragma once
#include "KrString.h"

// What the save dialog's start folder depends on: the drawing being saved.
class CKrDialogFolderContext
{
public:
    virtual ~CKrDialogFolderContext() = default;
    // The drawing's file.
    virtual CKrString GetFilePath() const = 0;
    // The drawing has no file of its own yet.
    virtual bool IsUntitled() const = 0;
    // The drawing was made from a template (never the remembered folder).
    virtual bool IsFromTemplate() const = 0;
};
