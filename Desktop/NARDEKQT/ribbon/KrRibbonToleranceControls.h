#pragma once
// The controls of the "Tolerance" tab: the text height and overall scale
// of the selected geometric tolerances (feature control frames).
#include "KrRibbonButtonLineEdit.h"
#include "KrRibbonPropertyControls.h"

class CKrUIRibbonRowItem;

class CKrToleranceLineEditControlBase : public CKrRibbonLineEditControlBase
{
    Q_OBJECT
public:
    CKrToleranceLineEditControlBase(const CKrString& toolTip, QWidget* parent);

protected:
    // A value of 0 or below is refused with a message and the field shows
    // the previous text; otherwise it becomes the default value. True when
    // the value may be written.
    bool AcceptPositive(double value);
};

// DIMTXT.
class CKrRibbonToleranceTextHeightLineEdit : public CKrToleranceLineEditControlBase
{
    Q_OBJECT
public:
    using CKrToleranceLineEditControlBase::CKrToleranceLineEditControlBase;
    void getControlData(OdDbObjectPtr object, CKrVariant& value) override;
    void setControlData(CKrVariant value) override;
};

// DIMSCALE; 0 and disabled for annotative tolerances.
class CKrRibbonToleranceDimScaleOverallLineEdit : public CKrToleranceLineEditControlBase
{
    Q_OBJECT
public:
    using CKrToleranceLineEditControlBase::CKrToleranceLineEditControlBase;
    void getControlData(OdDbObjectPtr object, CKrVariant& value) override;
    void setControlData(CKrVariant value) override;
    void UpdateDisplay() override;
};

class CKrToleranceAnnotativeScaleButtonLineEdit : public CKrRibbonButtonLineEditBase
{
    Q_OBJECT
public:
    explicit CKrToleranceAnnotativeScaleButtonLineEdit(QWidget* parent) : CKrRibbonButtonLineEditBase(parent, nullptr, false) {}
    void objectModified(const OdDbDatabase* database, const OdDbObject* object) override;
};

// The tolerance tab's control of the item (id compared ignoring case), or
// null.
QWidget* CreateToleranceControl(CKrUIRibbonRowItem* item, QWidget* parent);
