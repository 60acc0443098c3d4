#pragma once
// The UI manager: customization files, menus, toolbars and the ribbon.
#include "KrString.h"

class CKrUIImpl
{
public:
    // True when the saved document layout holds no dock-widget records.
    bool IsDocumentLayoutEmpty() const { return m_dockRecords == 0; }

private:
    int m_dockRecords = 0;
};

// Translator folder of a language (-1: the kernel's system language),
// followed by a separator; empty for an unknown language.
CKrString GetTranslatorFolder(int languageId = -1);
