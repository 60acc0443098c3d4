// The place where the status bar's controls of their own classes are made.
#include "KrStatusBar.h"

void CKrStatusBarImpl::CreateControls()
{
    // TODO(mainwindow): the model and sheet controls (the MODEL toggle, the
    // Model and Sheet buttons and the sheet menu):
    //   AddControls(new <their class>(this));
    // TODO(mainwindow): the status text (product text, MODEMACRO, block
    // editing) in the left label.
    // TODO(mainwindow): the annotation scale area (the scale list in the
    // annotation menu, the scale label).
}
