#pragma once
// The active document as most callers want it.
class CKrDocument;

// The active document of the system services' document manager; null
// without services or active document.
CKrDocument* ACTIVE_DOCUMENT();
