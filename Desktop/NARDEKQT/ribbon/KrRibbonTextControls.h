#pragma once
// The controls of the "Text" and "Multiline Text" tabs: the height of the
// selected single-line and multiline texts.
#include "KrRibbonPropertyControls.h"

class CKrUIRibbonRowItem;

// The text height (TEXT's height, MTEXT's text height); the field refuses
// 0 and negative heights before anything is written.
class CKrRibbonTextHeightLineEdit : public CKrRibbonLineEditControlBase
{
    Q_OBJECT
public:
    CKrRibbonTextHeightLineEdit(const CKrString& toolTip, QWidget* parent)
        : CKrRibbonLineEditControlBase(toolTip, parent, 0)
    {
    }
    bool IsWatchedClass(OdDbDatabase* database, OdRxClass* cls) override;
    void getControlData(OdDbObjectPtr object, CKrVariant& value) override;
    void setControlData(CKrVariant value) override;
};

// The text tabs' control of the item (id compared ignoring case), or null.
QWidget* CreateTextControl(CKrUIRibbonRowItem* item, QWidget* parent);
