#pragma once
// The name the current workspace is saved under ("Save current
// workspace..."): the dialog that asks for it belongs to the documents
// subsystem, which registers it here; the ribbon asks through this face.
#include "KrString.h"
#include <functional>

class QWidget;

// Shows the question over parent; true with the chosen name (trimmed, one
// the user agreed to use), false when the user cancels.
using KrNewWorkspaceNameAsker = std::function<bool(QWidget* parent, CKrString& name)>;

// Registers the asker (an empty one unregisters).
void KrSetNewWorkspaceNameAsker(KrNewWorkspaceNameAsker asker);
// Asks through the registered asker; false, leaving `name`, while none is
// registered (nothing can be asked: nothing is saved).
bool KrAskNewWorkspaceName(QWidget* parent, CKrString& name);
