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

// Asks for the password of a drawing file in the password dialog; false
// when the user cancels.
bool KrAskDrawingPassword(const CKrString& fileName, QWidget* parent, CKrString& password);

// Registers / removes the run-time class of the program's documents
// ("CKrDocumentImpl", application "KRARX"); OdError 315 when registered
// twice, 255 when not registered.
void KrRegisterDocumentClass();
void KrUnregisterDocumentClass();

// The cursor as commands see it.
class CKrCursor
{
public:
    // The point a pick gives: the input point manager's cursor point (the
    // origin without a manager).
    static OdGePoint3d GetFinalPoint(const CKrInputPointManager* points);
};
