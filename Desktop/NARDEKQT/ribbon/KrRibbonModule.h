#pragma once
// What the ribbon subsystem offers the rest of the program besides the
// kernel's interfaces: the ribbon builder (held by the system services),
// the block editor's UI reactor, the registration of the row-item classes
// that further parts of the ribbon make.
#include "KrDocumentManager.h"
#include "KrUI.h"
#include "OdEditor.h"
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

std::unique_ptr<CKrRibbonUI> CreateKrRibbonUI();

// The block editor's UI reactor and its tab updates.
#include "KrBEditUIReactor.h"

// A new widget of a row-item kind without parent (its face), or null.
using KrRibbonRowItemMaker = CKrRibbonItem* (*)();
// The maker of a row kind (CKrRibbonItem::Kind) that the builder does not
// make itself, or of kind 24 for CreateSplitButtonItem; a null maker takes
// the registration back. Until a kind is registered CreateRowItem answers
// null for it.
void KrRegisterRibbonRowItemMaker(uint32_t kind, KrRibbonRowItemMaker maker);

// --- classes that further parts of the ribbon supply ---------------------------------------
// The row-item factory names classes by their class name (the command-button
// controls, the special split buttons and toggles, the combo boxes and
// sliders). Until a part registers the constructor of a class, the factory
// makes the plain class of the item's kind in its place. What it does not
// make itself it asks of the contextual tab's control families
// (KrRibbonContextualTab.h).
// The sliders, the text size list and the underlay frame, transparency,
// sheet, viewport, table and open drawings split buttons are registered
// from the start.
// The command-button controls and the special toggles are registered from
// the start as well.
struct KrRibbonClassArgs
{
    QWidget* parent = nullptr;
    // The definition item the widget stands for (null for a control id).
    CKrUIRibbonRowItem* item = nullptr;
    CKrUIItemDefinition* definition = nullptr;
    // The operation the class performs (its int argument); -1 without one.
    int argument = -1;
    CKrString controlId;
    int buttonStyle = 0;
};
using KrRibbonClassMaker = std::function<QWidget*(const KrRibbonClassArgs& args)>;
// An empty maker takes the registration back.
void KrRegisterRibbonClass(const QString& className, KrRibbonClassMaker maker);
// The widget of the registered class, or null when none is registered (or
// it made none).
QWidget* KrMakeRibbonClass(const QString& className, const KrRibbonClassArgs& args);
// The command definition that stands for a control id: the aliases and the
// hatch ids in the customization group "MAIN", else the contextual tab's
// definition lookup; null when there is none.
CKrUIItemDefinition* FindControlDefinition(const CKrString& controlId);

