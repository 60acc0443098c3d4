/*
 * Turns drawing colours into list items and back, and guards the value of a number field. Each
 * colour item stores its colour as one integer key, which searching compares and choosing decodes.
 * Painting an invalid list first refreshes it from OnGetCmColor; a user's choice goes out through
 * OnSetCmColor and is then read back. Refreshing does nothing until FillStandardColors has run.
 */
#include "KrComboControls.h"
#include <QSignalBlocker>

CKrQtUnitLineEdit::CKrQtUnitLineEdit(QWidget* parent, int unitType, const QString& text)
    : QLineEdit(text, parent), m_unitType(unitType)
{
    double value = 0.0;
    // The bounds and switches still have their defaults here, so a later setRange does not recheck
    // this text. Text that fails stays in the field, with the value 0 and isValid false.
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
    // Both bounds are inclusive, and NaN fails the comparison, so it is refused too.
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
    // The text is rounded to 12 significant digits while m_value keeps full precision:
    // 1234567.1234567 shows as 1234567.12346.
    if (display)
        QLineEdit::setText(QString::number(value, 'g', 12));
    return true;
}

// --- colour list -----------------------------------------------------------------------------------

namespace KrComboColorLocal {
// An item's data: the colour method in the high byte, then the index or
// the red, green and blue bytes.
qulonglong colorKey(const OdCmColor& color)
{
    const OdCmEntityColor entity = color.entityColor();
    const qulonglong method = qulonglong(entity.colorMethod()) << 24;
    if (entity.isByACI())
        return method | qulonglong(entity.colorIndex() & 0xff);
    // For 10,20,30 the low three bytes are 0x0A141E, so different colours never share a key.
    if (entity.isByColor())
        return method | (qulonglong(entity.red()) << 16) | (qulonglong(entity.green()) << 8) | entity.blue();
    return method;
}

OdCmColor colorOfKey(qulonglong key)
{
    // The casts to eight bits cut off the higher bytes, so each shift picks out exactly one.
    const auto method = OdCmEntityColor::ColorMethod(OdUInt8(key >> 24));
    switch (method) {
    case OdCmEntityColor::kByACI:
        return OdCmColor(OdCmEntityColor::byACI(OdInt16(key & 0xff)));
    case OdCmEntityColor::kByColor:
        return OdCmColor(OdCmEntityColor(OdUInt8(key >> 16), OdUInt8(key >> 8), OdUInt8(key)));
    default:
        return OdCmColor(OdCmEntityColor::byMethod(method));
    }
}

// In index order from 1, so ColorName subtracts 1: index 3 gives "Green".
const char* const kStandardNames[] = {"Red", "Yellow", "Green", "Cyan", "Blue", "Magenta", "White"};
} // namespace KrComboColorLocal

CKrQtColorComboBox::CKrQtColorComboBox(QWidget* parent, OdDbDatabase* database, bool flag)
    : CKrQtComboBox(parent, database, {flag}), m_cmColor(OdCmEntityColor::byMethod(OdCmEntityColor::kByLayer))
{
    // QComboBox sends activated only for a user's choice, so setCurrentIndex during a refresh does
    // not write a colour back.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int index) { OnActivated(index); });
}

QString CKrQtColorComboBox::ColorName(const OdCmColor& color)
{
    const OdCmEntityColor entity = color.entityColor();
    switch (entity.colorMethod()) {
    case OdCmEntityColor::kByLayer:
        return QStringLiteral("ByLayer");
    case OdCmEntityColor::kByBlock:
        return QStringLiteral("ByBlock");
    case OdCmEntityColor::kByACI:
        if (entity.colorIndex() >= 1 && entity.colorIndex() <= 7)
            return QLatin1String(KrComboColorLocal::kStandardNames[entity.colorIndex() - 1]);
        return QStringLiteral("Color %1").arg(entity.colorIndex());
    case OdCmEntityColor::kByColor:
        return QStringLiteral("%1,%2,%3").arg(entity.red()).arg(entity.green()).arg(entity.blue());
    default:
        return QString();
    }
}

void CKrQtColorComboBox::AddColorItem(const OdCmColor& color)
{
    addItem(ColorName(color), QVariant::fromValue(KrComboColorLocal::colorKey(color)));
}

void CKrQtColorComboBox::FillStandardColors()
{
    m_filled = true;
    // Each colour is looked up before it is added, so a second call adds no duplicates.
    if (FindColor(OdCmColor(OdCmEntityColor::byMethod(OdCmEntityColor::kByLayer))) < 0)
        AddColorItem(OdCmColor(OdCmEntityColor::byMethod(OdCmEntityColor::kByLayer)));
    if (FindColor(OdCmColor(OdCmEntityColor::byMethod(OdCmEntityColor::kByBlock))) < 0)
        AddColorItem(OdCmColor(OdCmEntityColor::byMethod(OdCmEntityColor::kByBlock)));
    for (OdInt16 index = 1; index <= 7; ++index)
        if (FindColor(OdCmColor(OdCmEntityColor::byACI(index))) < 0)
            AddColorItem(OdCmColor(OdCmEntityColor::byACI(index)));
}

bool CKrQtColorComboBox::ItemColor(int index, OdCmColor& color) const
{
    if (index < 0 || index >= count())
        return false;
    // The mixed-value item is added without data, which is how it is told from a colour.
    const QVariant data = itemData(index);
    if (!data.isValid())
        return false;
    color = KrComboColorLocal::colorOfKey(data.toULongLong());
    return true;
}

int CKrQtColorComboBox::FindColor(const OdCmColor& color) const
{
    const qulonglong key = KrComboColorLocal::colorKey(color);
    for (int i = 0; i < count(); ++i) {
        const QVariant data = itemData(i);
        if (data.isValid() && data.toULongLong() == key)
            return i;
    }
    return -1;
}

void CKrQtColorComboBox::RemoveVariesItem()
{
    // Runs backwards so that a removal does not shift the items still to be checked.
    for (int i = count() - 1; i >= 0; --i)
        if (!itemData(i).isValid() && itemText(i) == GetVARIESString())
            removeItem(i);
}

void CKrQtColorComboBox::UpdateColor()
{
    // An unfilled list (drawn by its owner) is left as it is.
    if (!m_filled)
        return;
    // Changing the items moves the current index; the blocker keeps listeners from taking that for
    // a change of colour.
    const QSignalBlocker blocker(this);
    // Must come before the search below, since removing an item would shift the index found.
    RemoveVariesItem();
    OdCmColor shown = m_cmColor;
    if (!OnGetCmColor(shown)) {
        addItem(GetVARIESString());
        setCurrentIndex(count() - 1);
        return;
    }
    int index = FindColor(shown);
    if (index < 0) {
        AddColorItem(shown);
        index = count() - 1;
    }
    setCurrentIndex(index);
}

void CKrQtColorComboBox::Update()
{
    UpdateColor();
    SetValid(true);
}

void CKrQtColorComboBox::paintEvent(QPaintEvent* event)
{
    if (!IsValid())
        Update();
    CKrQtComboBox::paintEvent(event);
}

void CKrQtColorComboBox::OnActivated(int index)
{
    OdCmColor color;
    if (!ItemColor(index, color))
        return;
    OnSetCmColor(color);
    // Shows what OnGetCmColor now answers, which can differ from the item picked if an override
    // did not take the colour.
    UpdateColor();
}
