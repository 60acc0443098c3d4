/*
 * Lets a colour be chosen as text in a small modal dialog, and offers that dialog to callers that
 * know only the CKrColorPickerAccess interface. RegisterAccess has to run before such callers can
 * reach it. RunPicker then makes the dialog, fills in the current colour, waits for the user and
 * hands back the text of the edit field, which is the sole store of the choice.
 */
#include "KrQtColorPicker.h"
#include "KrColorPickerAccess.h"
#include "KrColorText.h"
#include "KrUnattended.h"
#include <QCoreApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>
#include <new>

namespace {
class CKrQtColorPickerAccess final : public CKrColorPickerAccess
{
public:
    CKrDialog* CreatePicker(QWidget* parent, bool firstOption, bool secondOption) override
    {
        // Gives null when memory for the dialog object runs out; the caller owns the result.
        return new (std::nothrow) CKrQtColorPicker(parent, QColor(Qt::black), firstOption, secondOption);
    }
    bool GetColorText(CKrDialog* dialog, QString& text) const override
    {
        // The cast gives null for a null pointer or another kind of dialog; the text is then left
        // as it was.
        auto* picker = qobject_cast<CKrQtColorPicker*>(dialog);
        if (!picker)
            return false;
        text = picker->getColor();
        return true;
    }
    bool SetColor(CKrDialog* dialog, const OdCmEntityColor& color) const override
    {
        auto* picker = qobject_cast<CKrQtColorPicker*>(dialog);
        if (!picker)
            return false;
        picker->setColor(color);
        return true;
    }
    bool RunPicker(QWidget* parent, bool firstOption, bool secondOption, const OdCmEntityColor& color,
                   QString& text) override
    {
        // A call that nobody answers (a script's, a client's) opens no
        // dialog: no colour is chosen.
        if (KrRefuseUnattendedDialog(QCoreApplication::translate("CKrQtColorPicker", "Select Color"),
                                     QCoreApplication::translate("CKrQtColorPicker", "A colour")))
            return false;
        // Owned here although it may have a parent: deleting a Qt child takes it off its parent,
        // so it is not deleted twice.
        std::unique_ptr<CKrDialog> picker(CreatePicker(parent, firstOption, secondOption));
        if (!picker)
            return false;
        SetColor(picker.get(), color);
        // Cancel leaves the caller's text unchanged.
        if (picker->exec() != QDialog::Accepted)
            return false;
        return GetColorText(picker.get(), text);
    }
};
} // namespace

CKrQtColorPicker::CKrQtColorPicker(QWidget* parent, const QColor& initial, bool firstOption, bool secondOption)
    : CKrDialog(parent), m_edit(new QLineEdit(this)), m_firstOption(firstOption), m_secondOption(secondOption)
{
    setObjectName(QStringLiteral("CKrQtColorPicker"));
    m_edit->setObjectName(QStringLiteral("colorText"));
    // Converted first, so a colour given in another model such as HSV is also written as r,g,b;
    // black becomes "0,0,0".
    const QColor rgb = initial.toRgb();
    m_edit->setText(QStringLiteral("%1,%2,%3").arg(rgb.red()).arg(rgb.green()).arg(rgb.blue()));
    auto* buttons = new CKrQtDialogButtonBox(this);
    buttons->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
}

QString CKrQtColorPicker::getColor() const { return m_edit->text(); }

void CKrQtColorPicker::setColor(const OdCmEntityColor& color)
{
    const QString text = KrColorToText(color);
    // A colour without a text form keeps the text already in the field.
    if (!text.isEmpty())
        m_edit->setText(text);
}

void CKrQtColorPicker::RegisterAccess()
{
    // Made on the first call; a repeated call registers the same object again.
    static CKrQtColorPickerAccess access;
    CKrColorPickerAccess::Register(&access);
}
