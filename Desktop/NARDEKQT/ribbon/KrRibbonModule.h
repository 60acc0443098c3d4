#pragma once
// What the ribbon subsystem offers the rest of the program besides the
// kernel's interfaces: the ribbon builder (held by the system services),
// the block editor's UI reactor, the registration of the row-item classes
// that further parts of the ribbon make, and the asker of workspace names.
#include "KrDocumentManager.h"
#include "KrUI.h"
#include "OdEditor.h"
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

std::unique_ptr<CKrRibbonUI> CreateKrRibbonUI();

// The block editor's UI reactor: an editor reactor and a document-manager
// reactor, registered with both while it exists.
// TODO(ribbon): the block editor's tabs and toolbars follow the editor.
class CKrBEditUIReactor : public OdEditorReactor, public CKrDocumentManagerReactor
{
};
// The single block-editor UI reactor, or null.
CKrBEditUIReactor* GetBEditUIReactor();

// A new widget of a row-item kind without parent (its face), or null.
using KrRibbonRowItemMaker = CKrRibbonItem* (*)();
// The maker of a row kind (CKrRibbonItem::Kind) that the builder does not
// make itself, or of kind 24 for CreateSplitButtonItem; a null maker takes
// the registration back. Until a kind is registered CreateRowItem answers
// null for it.
void KrRegisterRibbonRowItemMaker(uint32_t kind, KrRibbonRowItemMaker maker);

// Asks for the name the quick access bar's "Save current workspace..."
// saves under: false when the user cancels. Unset, a dialog asks; tests set
// their own (an empty function restores the dialog).
using KrRibbonWorkspaceNameAsker = std::function<bool(QWidget* parent, QString& name)>;
void SetKrRibbonWorkspaceNameAsker(KrRibbonWorkspaceNameAsker asker);
