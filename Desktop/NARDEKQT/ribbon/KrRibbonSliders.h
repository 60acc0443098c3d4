#pragma once
// The ribbon's sliders: a horizontal slider with a value field beside it.
// The plain one is filled through its face; the bound ones show and set
// the transparency of the selection (or of new objects), the transparency
// of hatches, and the circle smoothing of the active viewport.
#include "KrPropertyWrite.h"
#include "KrUI.h"
#include "KrUIControls.h"
#include "KrVariant.h"
#include "OdDbObject.h"
#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QSlider;

class CKrRibbonSliderBaseImpl : public QWidget, public CKrRibbonSlider
{
    Q_OBJECT
public:
    explicit CKrRibbonSliderBaseImpl(QWidget* parent = nullptr);

    CKrString GetId() const override;
    void SetId(const CKrString& id) override;
    bool IsVisible() const override;
    void SetVisible(bool visible) override;
    bool IsEnabled() const override;
    void SetEnabled(bool enabled) override;
    int GetKind() const override { return CKrRibbonItem::kSlider; }
    CKrRibbonClickHandler* GetClickHandler() override { return nullptr; }
    void SetClickHandler(const CKrRibbonClickHandler&) override {}
    void ApplyRibbonStyle() override {}
    CKrString GetText() const override;
    void SetText(const CKrString& text) override;
    CKrString GetToolTip() const override { return CKrString(toolTip()); }
    void SetToolTip(const CKrString& tip) override { setToolTip(tip); }
    int GetMinimum() const override;
    void SetMinimum(int minimum) override;
    int GetMaximum() const override;
    void SetMaximum(int maximum) override;
    int GetValue() const override;
    void SetValue(int value) override;
    bool IsTextBoxReadOnly() const override;
    void SetTextBoxReadOnly(bool readOnly) override;
    bool IsTextBoxVisible() const override;
    void SetTextBoxVisible(bool visible) override;
    int GetTextBoxWidth() const override;
    void SetTextBoxWidth(int width) override;

    QWidget* GetWidget() { return this; }
    // Re-reads the shown value (the base shows what it was given).
    virtual void RefreshValue() {}
    // Applies a value (the base keeps it to itself).
    virtual void OnSetValue(int /*percent*/) {}

    // The label text, also the tooltip.
    void SetLabelText(const QString& text);
    const QString& GetLabelText() const { return m_label; }
    // Minimum and maximum; the value becomes the minimum.
    void SetRange(int minimum, int maximum);

    QSlider* GetSlider() const { return m_slider; }
    QLineEdit* GetValueField() const { return m_field; }

public slots:
    // The value field's edit is finished.
    virtual void UpdateSlider();

protected:
    // Both children's signals blocked (true) or let through again.
    void BlockChildren(bool block);
    // Blocks both children's signals while it lives, also when what runs
    // meanwhile throws.
    class ChildrenBlocked
    {
    public:
        explicit ChildrenBlocked(CKrRibbonSliderBaseImpl& slider) : m_slider(slider) { m_slider.BlockChildren(true); }
        ~ChildrenBlocked() { m_slider.BlockChildren(false); }
        ChildrenBlocked(const ChildrenBlocked&) = delete;
        ChildrenBlocked& operator=(const ChildrenBlocked&) = delete;

    private:
        CKrRibbonSliderBaseImpl& m_slider;
    };
    // The integer of the value field; false when it is none or lies
    // outside the range.
    bool ReadField(int minimum, int maximum, int& value) const;

    QSlider* m_slider;
    QLineEdit* m_field;
    QHBoxLayout* m_layout;
    QString m_label;
};

// The customization editor's look-alike: both children disabled.
class CKrRibbonSliderPreviewImpl : public CKrRibbonSliderBaseImpl
{
    Q_OBJECT
public:
    explicit CKrRibbonSliderPreviewImpl(QWidget* parent = nullptr);
};

// The transparency of the selected entities, or of new objects
// (CETRANSPARENCY) while nothing is selected.
class CKrRibbonSliderTransparencyImpl : public CKrRibbonSliderBaseImpl, public CKrUIControl
{
    Q_OBJECT
public:
    explicit CKrRibbonSliderTransparencyImpl(QWidget* parent = nullptr);

    void RefreshValue() override;
    void OnSetValue(int percent) override;
    QObject* GetQObject() const override { return const_cast<CKrRibbonSliderTransparencyImpl*>(this); }
    void Update() override;
    void UpdateInternal() override { update(); }
    void ValueModified() override;
    void headerSysVarChanged(const OdDbDatabase* database, const OdString& name) override;

public slots:
    void UpdateValue(int value);
    void UpdateSlider() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// The transparency of new hatches (HPTRANSPARENCY) or of the hatches
// edited from the hatch tab.
class CKrRibbonSliderHPTransparencyImpl : public CKrRibbonSliderBaseImpl, public CKrUIControl
{
    Q_OBJECT
public:
    explicit CKrRibbonSliderHPTransparencyImpl(QWidget* parent = nullptr);

    void OnSetValue(int percent) override;
    virtual bool HasVaryingValues();
    virtual void ReadValue(OdDbObjectPtr object, CKrVariant& value);
    // The percentage of a stored value; a by-layer value reads the layer's
    // own transparency (the object's layer, else the current one).
    int TransparencyToPercent(const OdDbObject* object, OdUInt32 value) const;
    const QString& GetLastAcceptedText() const { return m_lastText; }

    QObject* GetQObject() const override { return const_cast<CKrRibbonSliderHPTransparencyImpl*>(this); }
    void Update() override;
    void UpdateInternal() override { update(); }
    void ValueModified() override;
    void headerSysVarChanged(const OdDbDatabase* database, const OdString& name) override;
    void objectModified(const OdDbDatabase* database, const OdDbObject* object) override;

public slots:
    void UpdateValue(int value);
    void UpdateSlider() override {}
    // Return in the value field.
    void SynchSlider();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // One change of the hatches between the editor's hatch events.
    void ApplyBracketed(int percent);
    QString m_lastText;
};

// The circle smoothing of the active viewport, set through the
// DISPLAYQUALITY command when the slider is released.
class CKrRibbonSliderArcCircleSmoothingImpl : public CKrRibbonSliderBaseImpl, public CKrUIControl
{
    Q_OBJECT
public:
    explicit CKrRibbonSliderArcCircleSmoothingImpl(QWidget* parent = nullptr);

    QObject* GetQObject() const override { return const_cast<CKrRibbonSliderArcCircleSmoothingImpl*>(this); }
    void Update() override { SetValid(true); }
    void UpdateInternal() override { update(); }
    void headerSysVarChanged(const OdDbDatabase* database, const OdString& name) override;

public slots:
    void ExecuteViewResCommand();
    void UpdateValue(int value);
    void UpdateSlider() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SendCommand(int value);
};
