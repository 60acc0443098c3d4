#pragma once
// How code without widgets reaches the colour picker dialog: the dialog
// library registers an access object (CKrQtColorPicker::RegisterAccess),
// which makes pickers and tells a picker from other dialogs. Until one is
// registered no picker is made and no dialog is taken for one.
class CKrDialog;
class OdCmEntityColor;
class QString;
class QWidget;

class CKrColorPickerAccess
{
public:
    virtual ~CKrColorPickerAccess() = default;
    // A new picker owned by the caller, starting at black; null when none
    // can be made.
    virtual CKrDialog* CreatePicker(QWidget* parent, bool firstOption, bool secondOption) = 0;
    // The picker's chosen colour as text (KrColorText.h); false for a
    // dialog that is no colour picker.
    virtual bool GetColorText(CKrDialog* dialog, QString& text) const = 0;
    // Shows the colour in the picker; false for a dialog that is no picker.
    virtual bool SetColor(CKrDialog* dialog, const OdCmEntityColor& color) const = 0;
    // Runs a new picker modally, starting at the colour: true with the
    // chosen colour as text when it was accepted; false when it was
    // cancelled or no picker can be made (an access that runs none).
    virtual bool RunPicker(QWidget* /*parent*/, bool /*firstOption*/, bool /*secondOption*/,
                           const OdCmEntityColor& /*color*/, QString& /*text*/)
    {
        return false;
    }

    static CKrColorPickerAccess* Get();
    // Registers the access (null: none); answers the one it replaces.
    static CKrColorPickerAccess* Register(CKrColorPickerAccess* access);
};
