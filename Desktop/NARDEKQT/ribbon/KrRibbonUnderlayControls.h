#pragma once
// The controls of the "DGN Underlay" and "PDF Underlay" tabs: contrast and
// fade of the selected underlays in number fields; monochrome, adjusted for
// the background, clipped and shown in Yes/No lists; the clip and layer
// buttons and the underlay snap toggles. Objects of another kind in the
// selection are left alone: they give no value (and no mixed value) and
// are not written.
#include "KrRibbonComboBoxes.h"
#include "KrRibbonContextualTab.h"
#include "KrRibbonPropertyControls.h"

class OdDbUnderlayReference;

// A number field over one setting of the selected underlays of one kind.
// A value is rounded up and brought into the setting's range (contrast 20
// to 100, fade 0 to 80) before it is written, so a saved drawing stays
// readable by other programs.
class CKrUnderlayLineEditControl : public CKrRibbonLineEditControlBase
{
public:
    using Getter = OdUInt8 (OdDbUnderlayReference::*)() const;
    using Setter = void (OdDbUnderlayReference::*)(OdUInt8);

    // The ids of the selected underlays of the control's kind.
    OdArray<OdDbObjectId> GetIdArray() const override;
    void getControlData(OdDbObjectPtr object, CKrVariant& value) override;
    void setControlData(CKrVariant value) override;
    bool IsWatchedClass(OdDbDatabase* database, OdRxClass* cls) override;

protected:
    CKrUnderlayLineEditControl(const CKrString& toolTip, QWidget* parent, OdRxClass* kind, Getter getter,
                               Setter setter, int minimum, int maximum);

private:
    OdRxClass* m_kind;
    Getter m_getter;
    Setter m_setter;
    int m_minimum;
    int m_maximum;
};

// A Yes/No list over one switch of the selected underlays of one kind.
class CKrUnderlayComboBoxControl : public CKrRibbonComboBoxControlBase
{
public:
    using Getter = bool (OdDbUnderlayReference::*)() const;
    using Setter = void (OdDbUnderlayReference::*)(bool);

    OdArray<OdDbObjectId> GetIdArray() const override;
    void GetValue(OdDbObjectPtr object, CKrVariant& value) override;
    void SetValue(int index) override;
    bool ValidateObjectType(OdDbDatabase* database, OdRxClass* cls) override;

protected:
    // The entries "No" and "Yes" are translated in the context given (the
    // concrete class's name).
    CKrUnderlayComboBoxControl(QWidget* parent, const char* context, OdRxClass* kind, Getter getter, Setter setter);

private:
    OdRxClass* m_kind;
    Getter m_getter;
    Setter m_setter;
};

class CKrDGNUnderlayLineEditControlBase : public CKrUnderlayLineEditControl
{
protected:
    CKrDGNUnderlayLineEditControlBase(const CKrString& toolTip, QWidget* parent, Getter getter, Setter setter,
                                      int minimum, int maximum);
};

class CKrPDFUnderlayLineEditControlBase : public CKrUnderlayLineEditControl
{
protected:
    CKrPDFUnderlayLineEditControlBase(const CKrString& toolTip, QWidget* parent, Getter getter, Setter setter,
                                      int minimum, int maximum);
};

class CKrDGNUnderlayComboBoxControlBase : public CKrUnderlayComboBoxControl
{
protected:
    CKrDGNUnderlayComboBoxControlBase(QWidget* parent, const char* context, Getter getter, Setter setter);
};

class CKrPDFUnderlayComboBoxControlBase : public CKrUnderlayComboBoxControl
{
protected:
    CKrPDFUnderlayComboBoxControlBase(QWidget* parent, const char* context, Getter getter, Setter setter);
};

class CKrDGNContrastLE : public CKrDGNUnderlayLineEditControlBase
{
public:
    CKrDGNContrastLE(const CKrString& toolTip, QWidget* parent);
};

class CKrDGNFadeLE : public CKrDGNUnderlayLineEditControlBase
{
public:
    CKrDGNFadeLE(const CKrString& toolTip, QWidget* parent);
};

class CKrPDFContrastLE : public CKrPDFUnderlayLineEditControlBase
{
public:
    CKrPDFContrastLE(const CKrString& toolTip, QWidget* parent);
};

class CKrPDFFadeLE : public CKrPDFUnderlayLineEditControlBase
{
public:
    CKrPDFFadeLE(const CKrString& toolTip, QWidget* parent);
};

class CKrDGNMonochrome : public CKrDGNUnderlayComboBoxControlBase
{
public:
    explicit CKrDGNMonochrome(QWidget* parent);
};

class CKrDGNAdjustedForBackgroundComboBox : public CKrDGNUnderlayComboBoxControlBase
{
public:
    explicit CKrDGNAdjustedForBackgroundComboBox(QWidget* parent);
};

class CKrDGNShowClippedComboBox : public CKrDGNUnderlayComboBoxControlBase
{
public:
    explicit CKrDGNShowClippedComboBox(QWidget* parent);
};

class CKrDGNShowUnderlayComboBox : public CKrDGNUnderlayComboBoxControlBase
{
public:
    explicit CKrDGNShowUnderlayComboBox(QWidget* parent);
};

class CKrPDFMonochrome : public CKrPDFUnderlayComboBoxControlBase
{
public:
    explicit CKrPDFMonochrome(QWidget* parent);
};

class CKrPDFAdjustedForBackground : public CKrPDFUnderlayComboBoxControlBase
{
public:
    explicit CKrPDFAdjustedForBackground(QWidget* parent);
};

class CKrPDFShowClipped : public CKrPDFUnderlayComboBoxControlBase
{
public:
    explicit CKrPDFShowClipped(QWidget* parent);
};

class CKrPDFShowUnderlay : public CKrPDFUnderlayComboBoxControlBase
{
public:
    explicit CKrPDFShowUnderlay(QWidget* parent);
};

// The factories of the two tabs for the contextual-tab dispatcher.
KrRibbonContextualFamily KrRibbonDgnUnderlayFamily();
KrRibbonContextualFamily KrRibbonPdfUnderlayFamily();

// What the property controls of the image and underlay tabs share: the
// number field's set-up (no zero refused, 0 to 100, 100 pixels wide), the
// Yes/No entries, and the contextual-tab command button for one of the
// definition ids (null for a missing, hidden or definition-less item, with
// no active document, or for another id).
namespace KrRibbonReferenceControls {
void SetUpPercentField(CKrRibbonLineEditControlBase* field);
void AddYesNo(QComboBox* combo, const char* context);
QWidget* MakeCommandButton(CKrUIRibbonCommandButton* item, std::initializer_list<const char*> ids);
// A factory's boundary: null in place of an exception, which is logged.
QWidget* Guarded(const std::function<QWidget*()>& make);
} // namespace KrRibbonReferenceControls
