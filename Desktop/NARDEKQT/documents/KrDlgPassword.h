#pragma once
// The drawing password dialog: asks for the password of a file.
#include "KrString.h"
#include <QDialog>

class QLineEdit;

class CKrDlgPassword : public QDialog
{
public:
    explicit CKrDlgPassword(const CKrString& fileName, QWidget* parent = nullptr);
    CKrString GetPassword() const;

private:
    QLineEdit* m_password;
};
