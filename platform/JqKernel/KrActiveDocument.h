#pragma once
// The active document as most callers want it.
#include <QtGlobal>

class CKrDocument;

// The active document of the system services' document manager; null
// without services or active document.
CKrDocument* ACTIVE_DOCUMENT();

// A system variable as a 32-bit number: the kit's variable dictionary (a
// drawing's variable from the active document's drawing), then the host
// services' own variables; `fallback` when neither knows it or it cannot be
// read.
qint32 KrReadVariableNumber(const char* name, qint32 fallback = 0);
