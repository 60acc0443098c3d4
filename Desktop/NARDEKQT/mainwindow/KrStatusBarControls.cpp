// The place where the status bar's controls of their own classes are made.
#include "KrStatusBar.h"

// Runs in the construction right after the left label, before the bar
// builds its groups. A control class may set the members it makes
// (m_modelToggleButton, m_group3Widget with m_modelButton and
// m_sheetButton, m_group4Frame with m_annotationButton,
// m_annotationScaleLabel and m_annotationMenu); the bar places those and
// makes plain ones for what stays null. It hands the bar its refresh
// hooks with AddControls.
void CKrStatusBarImpl::CreateControls()
{
    // TODO(mainwindow): the model and sheet controls (the MODEL toggle, the
    // Model and Sheet buttons and the sheet menu).
    // TODO(mainwindow): the status text (product text, MODEMACRO, block
    // editing) in the left label.
    // TODO(mainwindow): the annotation scale area (the scale list in the
    // annotation menu, the scale label).
}
