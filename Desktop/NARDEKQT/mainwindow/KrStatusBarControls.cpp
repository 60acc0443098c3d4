// The place where the status bar's controls of their own classes are made.
#include "KrStatusBar.h"
#include "KrActiveDocument.h"
#include "KrModelSheetControls.h"
#include "KrStatusText.h"

// Runs in the construction right after the left label, before the bar
// builds its groups. A control class may set the members it makes
// (m_modelToggleButton, m_group3Widget with m_modelButton and
// m_sheetButton, m_group4Frame with m_annotationButton,
// m_annotationScaleLabel and m_annotationMenu); the bar places those and
// makes plain ones for what stays null. It hands the bar its refresh
// hooks with AddControls.
void CKrStatusBarImpl::CreateControls()
{
    // The MODEL toggle (placed in the second group) and the model and sheet
    // pair with the sheet menu (group 3). The bar connects the pair's
    // context menus itself.
    auto* modelSheet = new CKrModelSheetControls(this);
    modelSheet->SetSuspendedQuery([this] { return m_suspended; });
    m_modelSheetControls = modelSheet;
    m_modelToggleButton = modelSheet->GetModelToggleButton();
    m_group3Widget = modelSheet->GetGroup3Widget();
    m_modelButton = modelSheet->GetModelButton();
    m_sheetButton = modelSheet->GetSheetButton();

    // The left label's text: a handed text, MODEMACRO, the in-place editing
    // notice or the product text.
    auto* text = new CKrStatusText(m_leftLabel, this);
    text->SetSuspendedQuery([this] { return m_suspended; });
    text->SetHandedTextQuery([this] { return m_progressOn; });
    m_statusTextControl = text;

    auto* hooks = new CKrStatusBarHooks;
    hooks->updateFromDocument = [modelSheet, text](CKrDocument*) {
        modelSheet->UpdateModelSheetButtons();
        if (ACTIVE_DOCUMENT())
            text->RefreshFromMODEMACRO();
    };
    hooks->enableButtons = [text](bool) { text->ShowProductText(); };
    hooks->setStatusText = [text](const CKrString& t) {
        text->SetText(t);
        return true;
    };
    hooks->showModelSheetButtons = [modelSheet](bool show) { modelSheet->ShowModelSheetButtons(show); };
    hooks->setMODELState = [modelSheet](bool paperSpace) { modelSheet->SetMODELState(paperSpace); };
    hooks->refreshAfterSysVarChange = [text](OdDbDatabase* database) { text->RefreshAfterSysVarChange(database); };
    AddControls(hooks);

    // The annotation area (button, scale label and menu) is left to the bar:
    // it makes them itself and fills the menu from the drawing's annotation
    // scales when it pops up.
}
