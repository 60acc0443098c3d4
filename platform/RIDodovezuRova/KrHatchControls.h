#pragma once
// The hatch tab's property controls and the handler of its buttons and
// toggles. The ribbon makes the controls, registers them by number in the
// hatch settings (HatchCommandSettings) and sets their first state; the
// controls keep the settings of the next hatch: what the user picks here
// is what the hatch command reads.
#include "KrComboControls.h"
#include "KrHatchCommandSettings.h"
#include <QObject>

// A list whose value is one of the hatch settings.
class CKrRibbonGenericComboBoxBase : public QComboBox
{
    Q_OBJECT
public:
    CKrRibbonGenericComboBoxBase(QWidget* parent, const QString& text);
    // The value the settings hold (an entry's data).
    virtual QVariant getValue() const = 0;
    // Keeps the value in the settings and shows its entry.
    virtual void setValue(const QVariant& value) = 0;

protected:
    // Shows the entry of the value, without telling anyone.
    void ShowValue(const QVariant& value);
};

// An editable list of numbers (unit type 0 lengths and factors, 1 angles
// in degrees): a typed number becomes the value, anything else brings the
// value's text back.
class CKrRibbonComboBoxCtrlBase : public CKrQtUnitComboBox
{
    Q_OBJECT
public:
    CKrRibbonComboBoxCtrlBase(QWidget* parent, int unitType, const QList<double>& presets, double value);
    double value() const { return m_value; }
    // Takes the value and shows it; false (nothing changed) for a value the
    // list refuses (not finite; for unit type 0, not above 0).
    bool setValueChecked(double value);

public slots:
    virtual void OnTextChanged(const QString& text);
    // Shows the value.
    virtual void updateValue();
    // Takes the typed text as the value, or shows the value again.
    virtual void onEditingFinished();
    virtual void objectModified() { updateValue(); }

protected:
    static QString Format(double value);
    bool Accepts(double value) const;
    // A value the list took (the base keeps it only).
    virtual void ValueTaken(double /*value*/) {}
    // Shows no value (the edited hatches differ) until one is taken.
    void ShowVaries();
    // Shows the value without taking it.
    void setValueShown(double value)
    {
        m_value = value;
        m_varies = false;
        updateValue();
    }

    double m_value;
    bool m_typing = false;
    bool m_varies = false;
};

// A number field bound to a hatch setting.
class CKrRibbonLineEditCtrlBase : public CKrQtUnitLineEdit
{
    Q_OBJECT
public:
    CKrRibbonLineEditCtrlBase(QWidget* parent, int unitType);
    virtual bool isVaries() const { return false; }
    virtual double getControlData() const { return value(); }
    virtual void setControlData(double value) { setValue(value, true); }
};

class CKrHatchPatternTypeCB : public CKrRibbonGenericComboBoxBase
{
    Q_OBJECT
public:
    CKrHatchPatternTypeCB(QWidget* parent, const QString& text);
    QVariant getValue() const override;
    void setValue(const QVariant& value) override;
};

class CKrPatternComboBox : public CKrRibbonGenericComboBoxBase
{
    Q_OBJECT
public:
    CKrPatternComboBox(QWidget* parent, const QString& text);
    QVariant getValue() const override;
    void setValue(const QVariant& value) override;
    // The names of the patterns of the settings' type that the drawing
    // kit's pattern manager holds (the settings' own name when there is no
    // manager), the settings' name shown.
    void updatePatternList();
};

// The pattern angle (degrees) and scale. While the settings edit existing
// hatches the lists show the edited hatches' common value (no text while
// they differ) and write a value taken to every edited hatch as one undo
// step "Modify Property"; otherwise the value is that of the next hatch.
class CKrHatchAngleCB : public CKrRibbonComboBoxCtrlBase
{
    Q_OBJECT
public:
    CKrHatchAngleCB(QWidget* parent, int unitType);

protected:
    void ValueTaken(double value) override;
};

class CKrHatchScaleCB : public CKrRibbonComboBoxCtrlBase
{
    Q_OBJECT
public:
    CKrHatchScaleCB(QWidget* parent, int unitType);

protected:
    void ValueTaken(double value) override;
};

class CKrHatchSpacingLE : public CKrRibbonLineEditCtrlBase
{
    Q_OBJECT
public:
    CKrHatchSpacingLE(QWidget* parent, int unitType);
};

class CKrHatchGapsLE : public CKrRibbonLineEditCtrlBase
{
    Q_OBJECT
public:
    CKrHatchGapsLE(QWidget* parent, int unitType);
};

// The pen widths of the ISO patterns.
class CKrHatchISOPenWidthCB : public CKrQtComboBox
{
    Q_OBJECT
public:
    explicit CKrHatchISOPenWidthCB(QWidget* parent);
    // Whether the settings' pattern is a predefined ISO pattern.
    bool hasEnabled() const;
};

class CKrHatchPlacementCB : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrHatchPlacementCB(QWidget* parent, const QString& text);
};

class CKrHatchBoundaryPreserveCB : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrHatchBoundaryPreserveCB(QWidget* parent, const QString& text);
};

class CKrHatchOriginCB : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrHatchOriginCB(QWidget* parent, const QString& text);
};

class CKrHatchUseBoundaryCB : public CKrQtComboBox
{
    Q_OBJECT
public:
    explicit CKrHatchUseBoundaryCB(QWidget* parent);
};

// The draw order of the next hatch (the settings' display index).
class CKrHatchDisplayCB : public CKrRibbonGenericComboBoxBase
{
    Q_OBJECT
public:
    CKrHatchDisplayCB(QWidget* parent, const QString& text);
    QVariant getValue() const override;
    void setValue(const QVariant& value) override;
};

// The layer of the next hatch: "Use Current" or a layer's name.
class CKrHatchLayerCB : public CKrRibbonGenericComboBoxBase
{
    Q_OBJECT
public:
    CKrHatchLayerCB(QWidget* parent, const QString& text);
    QVariant getValue() const override { return m_layer; }
    void setValue(const QVariant& value) override;
    // Shows the text, adding it as an entry when the list lacks it.
    void SetCurrentText(const QString& text);

private:
    QString m_layer;
};

class CKrHatchLineColorCB : public CKrQtColorComboBox
{
    Q_OBJECT
public:
    CKrHatchLineColorCB(QWidget* parent, const QString& text);
};

class CKrHatchBackgroundColorCB : public CKrQtColorComboBox
{
    Q_OBJECT
public:
    CKrHatchBackgroundColorCB(QWidget* parent, const QString& text);
};

// What the hatch tab's buttons and toggles do. A toggle keeps its state in
// the hatch settings (or the active document's data of the next hatch); a
// button announces its number (that of the hatch control table) through
// ButtonPressed, which the running hatch command follows.
class CKrHatchRibbonBtnClickHandler : public QObject
{
    Q_OBJECT
public:
    static CKrHatchRibbonBtnClickHandler* Get();

signals:
    void ButtonPressed(int number);

public slots:
    void OnSpecifyPointBtnPressed() { emit ButtonPressed(0); }
    void OnSpecifyEntBtnPressed() { emit ButtonPressed(1); }
    void OnRebuildBoundaryBtnPressed() { emit ButtonPressed(2); }
    void OnDeleteBoundaryBtnPressed() { emit ButtonPressed(3); }
    void OnHightlightBoundaryBtnPressed() { emit ButtonPressed(4); }
    void OnSpecifyNewOriginBtnPressed() { emit ButtonPressed(15); }
    void OnMatchPropertyBtnPressed() { emit ButtonPressed(20); }

    // Using the drawing's origin means the origin is not set by the user.
    void OnCurrentDrawingOriginToggled(bool on);
    void OnAnnotationBtnToggled(bool on);
    void OnAssociativeBtnToggled(bool on);
    void OnSepareteBtnToggled(bool on);
    void OnFindInternalRegionBtnToggled(bool on);
    void OnAddIntersectLinesBtnToggled(bool on);
    void OnSetAsDefaultBtnToggled(bool on);
    void OnScaleSheetUnitBtnToggled(bool on);
};
