#pragma once
// Protocol extensions and overrules that the system services hold for the
// whole run and register with the drawing kit at start-up.
#include "OdRxOverrule.h"
#include "OdRxProtocolExtension.h"

// The paper of layouts.
class CKrLayoutPaper : public OdDbLayoutPaperPE
{
    KR_RX_DECLARE_MEMBERS(CKrLayoutPaper)
};

// The program's view extensions of graphics views, viewports and their
// table records; the last three also serve as viewport data.
class CKrAbstractViewPE : public OdAbstractViewPE
{
    KR_RX_DECLARE_MEMBERS(CKrAbstractViewPE)
};

class CKrAbstractViewportPE : public OdDbAbstractViewportData
{
    KR_RX_DECLARE_MEMBERS(CKrAbstractViewportPE)
};

class CKrAbstractViewportTableRecordPE : public OdDbAbstractViewportData
{
    KR_RX_DECLARE_MEMBERS(CKrAbstractViewportTableRecordPE)
};

class CKrAbstractViewTableRecordPE : public OdDbAbstractViewportData
{
    KR_RX_DECLARE_MEMBERS(CKrAbstractViewTableRecordPE)
};

// Selection overrules of tables and of 3D solids.
class CKrTableSelectionOverrule : public OdRxOverrule
{
};

class CKr3dSolidSelectionOverrule : public OdRxOverrule
{
};

// Removes the view protocol extensions from the view, viewport and table
// record classes (the kit's own or the program's).
void KrRemoveViewExtensions();
