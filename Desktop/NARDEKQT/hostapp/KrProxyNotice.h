#pragma once
// The single document-manager reactor that tells the user about proxy
// objects in drawings that are opened.
// TODO(oda): the drawing database keeps no proxy objects yet, so no drawing
// has any to report.
#include "KrDocumentManager.h"

class CKrProxyNotice : public CKrDocumentManagerReactor
{
public:
    // Creates the notice and registers it with the manager; nothing when it exists.
    static void Create(CKrDocumentManager& manager);
    // Unregisters and deletes it.
    static void Destroy();
    static CKrProxyNotice* Get();

private:
    explicit CKrProxyNotice(CKrDocumentManager& manager) : m_manager(manager) {}
    CKrDocumentManager& m_manager;
};
