#include "KrComboControls.h"

CKrQtUnitLineEdit::CKrQtUnitLineEdit(QWidget* parent, int unitType, const QString& text)
    : QLineEdit(text, parent), m_unitType(unitType)
{
    double value = 0.0;
    if (validateValue(text)) {
        value = QLineEdit::text().toDouble();
        m_value = value;
        m_valid = true;
    }
}

bool CKrQtUnitLineEdit::Accepts(double value) const
{
    if (m_refuseNegative && value < 0.0)
        return false;
    if (m_refuseZero && value == 0.0)
        return false;
    return value >= m_minimum && value <= m_maximum;
}

bool CKrQtUnitLineEdit::validateValue(const QString& text) const
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && Accepts(value);
}

bool CKrQtUnitLineEdit::setValue(double value, bool display)
{
    if (!Accepts(value))
        return false;
    m_value = value;
    m_valid = true;
    m_display = display;
    if (display)
        QLineEdit::setText(QString::number(value, 'g', 12));
    return true;
}
