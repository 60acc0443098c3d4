#pragma once

class CKrDocumentManager;

// The document manager of the system services; null without them or while
// they cannot hand one out yet.
CKrDocumentManager* KrFindDocumentManager();
