#pragma once
// The controls of the "Image Selection" tab: brightness, contrast and fade
// of the selected raster images in number fields; shown clipped, shown and
// transparent in Yes/No lists; the clip buttons, the clip split button
// (made on any page) and the reference-manager toggle, which the
// "Reference" tab shows too. Objects that are not raster images give no
// value (and no mixed value) and are not written.
#include "KrRibbonComboBoxes.h"
#include "KrRibbonContextualTab.h"
#include "KrRibbonPropertyControls.h"
#include "OdDbEntities.h"

// A number field over one setting of the selected images; a value is
// rounded up and kept within 0 to 100.
class CKrImageLineEditControlBase : public CKrRibbonLineEditControlBase
{
public:
    using Getter = OdInt8 (OdDbRasterImage::*)() const;
    using Setter = void (OdDbRasterImage::*)(OdInt8);

    // The ids of the selected raster images.
    OdArray<OdDbObjectId> GetIdArray() const override;
    void getControlData(OdDbObjectPtr object, CKrVariant& value) override;
    void setControlData(CKrVariant value) override;

protected:
    CKrImageLineEditControlBase(const CKrString& toolTip, QWidget* parent, Getter getter, Setter setter);

private:
    Getter m_getter;
    Setter m_setter;
};

// A Yes/No list over one display option of the selected images; the other
// options stay as they are.
class CKrImageComboBoxControlBase : public CKrRibbonComboBoxControlBase
{
public:
    OdArray<OdDbObjectId> GetIdArray() const override;
    void GetValue(OdDbObjectPtr object, CKrVariant& value) override;
    void SetValue(int index) override;

protected:
    CKrImageComboBoxControlBase(QWidget* parent, const char* context, OdDbRasterImage::ImageDisplayOpt option);

private:
    OdDbRasterImage::ImageDisplayOpt m_option;
};

class CKrImgBrightnessLE : public CKrImageLineEditControlBase
{
public:
    CKrImgBrightnessLE(const CKrString& toolTip, QWidget* parent);
};

class CKrImgContrastLE : public CKrImageLineEditControlBase
{
public:
    CKrImgContrastLE(const CKrString& toolTip, QWidget* parent);
};

class CKrImgFadeLE : public CKrImageLineEditControlBase
{
public:
    CKrImgFadeLE(const CKrString& toolTip, QWidget* parent);
};

class CKrImgShowClippedCB : public CKrImageComboBoxControlBase
{
public:
    explicit CKrImgShowClippedCB(QWidget* parent);
};

class CKrImgShowImageCB : public CKrImageComboBoxControlBase
{
public:
    explicit CKrImgShowImageCB(QWidget* parent);
};

class CKrImgTransparencyCB : public CKrImageComboBoxControlBase
{
public:
    explicit CKrImgTransparencyCB(QWidget* parent);
};

// The image tab's factories for the contextual-tab dispatcher (with the
// clip split button and the definition lookup, asked on every page).
KrRibbonContextualFamily KrRibbonImageFamily();
// The toggle factory that the image and the "Reference" tabs share.
QWidget* KrRibbonImageToggleButton(CKrUIRibbonToggleButton* item);
