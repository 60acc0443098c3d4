#pragma once
// What the ribbon subsystem offers the rest of the program besides the
// kernel's interfaces: the ribbon builder (held by the system services).
#include "KrUI.h"
#include <QString>
#include <functional>
#include <memory>

std::unique_ptr<CKrRibbonUI> CreateKrRibbonUI();

// Asks for the name the quick access bar's "Save current workspace..."
// saves under: false when the user cancels. Unset, a dialog asks; tests set
// their own (an empty function restores the dialog).
using KrRibbonWorkspaceNameAsker = std::function<bool(QWidget* parent, QString& name)>;
void SetKrRibbonWorkspaceNameAsker(KrRibbonWorkspaceNameAsker asker);
