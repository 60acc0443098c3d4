#pragma once
// The property controls of the dimension tabs: each shows one of the
// selected dimensions' own variable values (or the mixed-value marker when
// they differ) and writes an entered value to every selected dimension as
// one undoable change. Objects that are not dimensions are skipped by every
// read and write.
#include "KrRibbonButtonLineEdit.h"
#include "KrRibbonComboBoxes.h"
#include "KrRibbonPropertyControls.h"
#include "OdDbDimensionVars.h"
#include <QLineEdit>

// Makes the control of a dimension tab's control id (compared ignoring
// case), the text becoming its tool tip; null for an id of no control.
QWidget* CreateDimensionControl(const QString& controlId, const QString& text, QWidget* parent);

// Whether every object of the active document's selection is a dimension
// of one of the kinds (true for an empty selection).
bool KrDimensionSelectionOfKinds(std::initializer_list<OdDbDimensionKind> kinds);

// --- number fields -----------------------------------------------------------------------------

class CKrDimensionLineEditControlBase : public CKrRibbonLineEditControlBase
{
public:
    CKrDimensionLineEditControlBase(const CKrString& toolTip, QWidget* parent);
    // The dimension's value as a double; nothing for another object.
    void getControlData(OdDbObjectPtr object, CKrVariant& value) override;
    void setControlData(CKrVariant value) override;

protected:
    virtual double Read(const OdDbDimension& dimension) const = 0;
    virtual void Write(OdDbDimension& dimension, double value) const = 0;
    // False (after telling the user and taking the edit back) for a value
    // the variable refuses.
    virtual bool Accept(double /*value*/) { return true; }
    // The alert of a refused value, and the edit taken back.
    void Refuse(const char* context, const char* message);
};

class CKrRibbonDimensionArrowSize : public CKrDimensionLineEditControlBase
{
public:
    using CKrDimensionLineEditControlBase::CKrDimensionLineEditControlBase;

protected:
    double Read(const OdDbDimension& d) const override { return OdDbDimVars::dimasz(d); }
    void Write(OdDbDimension& d, double value) const override { OdDbDimVars::setDimasz(d, value); }
    bool Accept(double value) override;
};

class CKrRibbonDimensionTextHeightLineEdit : public CKrDimensionLineEditControlBase
{
public:
    using CKrDimensionLineEditControlBase::CKrDimensionLineEditControlBase;

protected:
    double Read(const OdDbDimension& d) const override { return OdDbDimVars::dimtxt(d); }
    void Write(OdDbDimension& d, double value) const override { OdDbDimVars::setDimtxt(d, value); }
    bool Accept(double value) override;
};

class CKrRibbonDimensionScaleLinearLineEdit : public CKrDimensionLineEditControlBase
{
public:
    using CKrDimensionLineEditControlBase::CKrDimensionLineEditControlBase;

protected:
    double Read(const OdDbDimension& d) const override { return OdDbDimVars::dimlfac(d); }
    void Write(OdDbDimension& d, double value) const override { OdDbDimVars::setDimlfac(d, value); }
};

// --- arrowheads ----------------------------------------------------------------------------------

class CKrDimensionArrowComboBoxControlBase : public CKrQtRibbonArrowComboBox
{
public:
    explicit CKrDimensionArrowComboBoxControlBase(QWidget* parent);
};

// The one arrowhead of a radial, diametric, ordinate or jogged-radius
// dimension: DIMBLK1 for a jogged radius, else DIMBLK2.
class CKrRibbonDimensionArrow : public CKrDimensionArrowComboBoxControlBase
{
public:
    using CKrDimensionArrowComboBoxControlBase::CKrDimensionArrowComboBoxControlBase;
    void GetValue(OdDbObjectPtr object, CKrVariant& value) override;
    void SetValue(CKrVariant value) override;
};

// The first (second) arrowhead: DIMBLK1 (DIMBLK2) while DIMSAH is on, else
// DIMBLK. Choosing one turns DIMSAH on, the other side keeping its look.
class CKrRibbonDimensionArrow1 : public CKrDimensionArrowComboBoxControlBase
{
public:
    using CKrDimensionArrowComboBoxControlBase::CKrDimensionArrowComboBoxControlBase;
    void GetValue(OdDbObjectPtr object, CKrVariant& value) override;
    void SetValue(CKrVariant value) override;

protected:
    virtual bool Second() const { return false; }
};

class CKrRibbonDimensionArrow2 : public CKrRibbonDimensionArrow1
{
public:
    using CKrRibbonDimensionArrow1::CKrRibbonDimensionArrow1;

protected:
    bool Second() const override { return true; }
};

// --- text colour ---------------------------------------------------------------------------------

class CKrRibbonDimensionTextColorCombo : public CKrQtColorComboBox
{
public:
    explicit CKrRibbonDimensionTextColorCombo(QWidget* parent);
    // The selection's DIMCLRT: false when the dimensions differ; true and
    // the colour left alone without a dimension first in the selection.
    bool GetDimensionColor(OdCmColor& color);
    // Writes DIMCLRT to the selected dimensions (one undoable change).
    void SetDimensionColor(const OdCmColor& color);

    void ValueModified() override;
    bool OnGetCmColor(OdCmColor& color) override;
    void OnSetCmColor(const OdCmColor& color) override;
};

// --- annotative scale ----------------------------------------------------------------------------

class CKrDimensionAnnotativeScaleCB : public CKrRibbonButtonLineEditBase
{
public:
    explicit CKrDimensionAnnotativeScaleCB(QWidget* parent);
    void objectModified(const OdDbDatabase* database, const OdDbObject* object) override;
};

// --- controls that follow the selection themselves ----------------------------------------------

class CKrRibbonDimensionDecimalSeparatorLineEdit : public QLineEdit, public CKrUIControl
{
public:
    CKrRibbonDimensionDecimalSeparatorLineEdit(const QString& toolTip, QWidget* parent);
    QObject* GetQObject() const override { return const_cast<CKrRibbonDimensionDecimalSeparatorLineEdit*>(this); }
    void Update() override;
    void UpdateInternal() override { update(); }
    void objectModified(const OdDbDatabase* database, const OdDbObject* object) override;
    void ValueModified() override;
    // Writes the typed separator to the selected dimensions.
    void Apply();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// The base of the unit and angle format lists: item index ↔ value, the
// mixed-value item while the selected dimensions differ.
class CKrRibbonDimensionFormatCombo : public CKrQtComboBox
{
public:
    CKrRibbonDimensionFormatCombo(const QString& toolTip, QWidget* parent, const QStringList& items);
    QObject* GetQObject() const override { return const_cast<CKrRibbonDimensionFormatCombo*>(this); }
    void Update() override;
    void UpdateInternal() override { update(); }
    void objectModified(const OdDbDatabase* database, const OdDbObject* object) override;
    void ValueModified() override;
    int VariesIndex() const;
    // A chosen item written to the selected dimensions.
    void Apply(int index);

protected:
    virtual bool Enabled() const = 0;
    virtual int Value(const OdDbDimension& dimension) const = 0;
    virtual void Write(OdDbDimension& dimension, int index) const = 0;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// DIMLUNIT: item i stands for i + 1.
class CKrRibbonDimensionUnitSystemCombo : public CKrRibbonDimensionFormatCombo
{
public:
    CKrRibbonDimensionUnitSystemCombo(const QString& toolTip, QWidget* parent);

protected:
    bool Enabled() const override;
    int Value(const OdDbDimension& d) const override { return OdDbDimVars::dimlunit(d) - 1; }
    void Write(OdDbDimension& d, int index) const override { OdDbDimVars::setDimlunit(d, index + 1); }
};

// DIMAUNIT: item i stands for i.
class CKrDimensionDecimalAngleFormatCombo : public CKrRibbonDimensionFormatCombo
{
public:
    CKrDimensionDecimalAngleFormatCombo(const QString& toolTip, QWidget* parent);

protected:
    bool Enabled() const override;
    int Value(const OdDbDimension& d) const override { return OdDbDimVars::dimaunit(d); }
    void Write(OdDbDimension& d, int index) const override { OdDbDimVars::setDimaunit(d, index); }
};
