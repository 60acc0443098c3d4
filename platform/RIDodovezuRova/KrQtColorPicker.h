#pragma once
// The colour picker dialog: the colour is shown and edited as its text
// ("ByLayer", "ByBlock", an index, or "r,g,b"; KrColorText.h), with OK and
// Cancel. The two options are the caller's and are only kept here.
#include "KrDialog.h"
#include <QColor>

class OdCmEntityColor;
class QLineEdit;

class CKrQtColorPicker : public CKrDialog
{
    Q_OBJECT
public:
    CKrQtColorPicker(QWidget* parent, const QColor& initial, bool firstOption, bool secondOption);

    // The chosen colour as text.
    QString getColor() const;
    void setColor(const OdCmEntityColor& color);
    bool GetFirstOption() const { return m_firstOption; }
    bool GetSecondOption() const { return m_secondOption; }
    // The editor of the colour text (scripted runs fill it).
    QLineEdit* GetColorEdit() const { return m_edit; }

    // Registers the access through which code without widgets makes and
    // reads pickers (KrColorPickerAccess.h); the object lives as long as
    // the process.
    static void RegisterAccess();

private:
    QLineEdit* m_edit;
    bool m_firstOption;
    bool m_secondOption;
};
