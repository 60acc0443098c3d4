#include "KrDlgPassword.h"
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CKrDlgPassword::CKrDlgPassword(const CKrString& fileName, QWidget* parent)
    : QDialog(parent), m_password(new QLineEdit(this))
{
    setWindowTitle(QCoreApplication::translate("CKrDlgPassword", "Password"));
    m_password->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QCoreApplication::translate("CKrDlgPassword", "Enter the password of %1:").arg(fileName), this));
    layout->addWidget(m_password);
    layout->addWidget(buttons);
}

CKrString CKrDlgPassword::GetPassword() const
{
    return CKrString(m_password->text());
}
