#pragma once
// What the documents subsystem offers the rest of the program besides the
// kernel's document interfaces: the document manager, the run-time class of
// the program's documents and the cursor point of a pick.
#include "KrDocumentManager.h"
#include "OdGe.h"
#include <memory>

class CKrInputPointManager;
class QWidget;

// The program's document manager (held by the system services).
std::unique_ptr<CKrDocumentManager> CreateKrDocumentManager();
// The document-manager reactors that the system services hold for the
// whole run: the general one and the external-reference walker.
std::unique_ptr<CKrDocumentManagerReactor> CreateKrDocumentManagerReactor();
std::unique_ptr<CKrDocumentManagerReactor> CreateKrXrefSymbolsReactor();

// Asks for the password of a drawing file in the password dialog (a
// window of its own, no parent); the password comes upper-cased. False when
// the user cancels.
bool KrAskDrawingPassword(const CKrString& fileName, CKrString& password);

// The proxy information dialog over the document's drawing window, with
// PROXYSHOW preselected: 1 when accepted, with the choice (-1 none made),
// else 0. Registered as the proxy notice's dialog in a GUI run
// (KrRegisterProxyInfoDialog; false removes it again).
int KrRunProxyInfoDialog(CKrDocument* document, int proxyShow, int& choice);
void KrRegisterProxyInfoDialog(bool on);
// The new-workspace dialog as the asker of the name the current workspace
// is saved under (KrNewWorkspaceName.h; false removes it again).
void KrRegisterNewWorkspaceDialog(bool on);
// The print preview window as the export library's preview dialog (false
// removes it again).
void KrRegisterPreviewDialog(bool on);

// Registers / removes the run-time class of the program's documents
// ("CKrDocumentImpl", application "KRARX"); OdError 315 when registered
// twice, 255 when not registered.
void KrRegisterDocumentClass();
void KrUnregisterDocumentClass();

// The cursor as commands see it.
class CKrCursor
{
public:
    // The point a pick gives: the drawing's point under the cursor (the
    // manager's cursor point without a view, the origin without a
    // manager). While a request that asks for a point waits (point, corner,
    // distance, angle, orientation) and the running snaps are on (OSMODE
    // not 0 and without its snaps-off bit 16384, snap calculation enabled),
    // the running snap point found at the cursor answers instead, and stays
    // the manager's current snap point.
    static OdGePoint3d GetFinalPoint(CKrInputPointManager* points);
};
