#pragma once
// The drawing password dialog: asks for the password of a protected drawing
// while the drawing kit reads it.
#include "KrDialog.h"
#include "KrString.h"

class QLineEdit;

class CKrDlgPassword : public CKrDialog
{
    Q_OBJECT
public:
    // The drawing's name shows under the request; the password field has
    // the focus.
    explicit CKrDlgPassword(const CKrString& drawingName, QWidget* parent = nullptr);
    // The password as typed, in upper case (drawing passwords ignore letter
    // case, and the kit compares them upper-cased).
    QString GetPassword() const;

private:
    QLineEdit* m_password;
};

// The proxy information dialog: the drawing holds custom objects of an
// application that is not loaded; the user chooses how their graphics show
// (PROXYSHOW: 0 not at all, 1 the graphics, 2 the bounding box).
class QRadioButton;
class CKrDlgProxyInfo : public CKrDialog
{
    Q_OBJECT
public:
    // The radio button of the mode is checked; any other mode checks none.
    CKrDlgProxyInfo(QWidget* parent, int mode);
    // The chosen mode; false, leaving mode as it is, when none is chosen.
    bool GetProxyGraphicsMode(int& mode) const;

private:
    QRadioButton* m_notShow;
    QRadioButton* m_show;
    QRadioButton* m_showBounding;
};
