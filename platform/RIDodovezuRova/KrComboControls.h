#pragma once
// The command library's drop-down lists that command definitions make for
// toolbars and ribbon rows: the current layer, colour, line type, line
// weight, plot style, the text, dimension, rich line, table and multileader
// styles, the named coordinate systems, the visibility states of a dynamic
// block, the recorded macros and the annotation scales; each with a preview
// twin that the ribbon's panel preview draws. Every list remembers what it
// was made with, carries the settings the definitions give it, and
// disables itself while a command runs when told to. The lists of the
// layer, colour, line type and line weight (and the transparency list of
// the properties palette) show and set that property of the selected
// entities, or the drawing's current one; the other lists here are
// stand-ins: plain combo boxes.
#include "KrUIControls.h"
#include "OdCmColor.h"
#include <QColor>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QVariant>
#include <QVector>

class OdDbDatabase;
class OdDbEntity;

class CKrQtComboBox : public QComboBox, public CKrUIControl
{
    Q_OBJECT
public:
    // The drawing the list follows (null: the active one) and the flags it
    // was made with, in order.
    CKrQtComboBox(QWidget* parent, OdDbDatabase* database, QVector<bool> flags)
        : QComboBox(parent), m_database(database), m_flags(std::move(flags))
    {
    }
    OdDbDatabase* GetDatabase() const { return m_database; }
    const QVector<bool>& GetFlags() const { return m_flags; }
    // The text shown while the selection mixes values.
    void SetVARIESString(const QString& text) { m_varies = text; }
    const QString& GetVARIESString() const { return m_varies; }
    void OnCommandRunning(bool running) override
    {
        if (IsDisabledOnCommand())
            setEnabled(!running);
    }

private:
    OdDbDatabase* m_database;
    QVector<bool> m_flags;
    QString m_varies = QStringLiteral("*VARIES*");
};

class CKrQtStandardColorComboBoxPreview : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtStandardColorComboBoxPreview(QWidget* parent, OdDbDatabase* database, bool flag)
        : CKrQtComboBox(parent, database, {flag})
    {
    }
};

class CKrQtLineTypeComboBoxPreview : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtLineTypeComboBoxPreview(QWidget* parent, OdDbDatabase* database, bool flag)
        : CKrQtComboBox(parent, database, {flag})
    {
    }
    // The list's own option flag.
    void SetOptionFlag(bool on) { m_option = on; }
    bool GetOptionFlag() const { return m_option; }

private:
    bool m_option = false;
};

class CKrQtStandardLineWeightComboboxPreview : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtStandardLineWeightComboboxPreview(QWidget* parent, OdDbDatabase* database)
        : CKrQtComboBox(parent, database, {})
    {
    }
};

class CKrQtDetailedLayerComboBoxPreview : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtDetailedLayerComboBoxPreview(QWidget* parent, OdDbDatabase* database, bool flag)
        : CKrQtComboBox(parent, database, {flag})
    {
    }
};

class CKrQtDetailedLayerStateComboBox : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtDetailedLayerStateComboBox(QWidget* parent, OdDbDatabase* database, bool flag)
        : CKrQtComboBox(parent, database, {flag})
    {
    }
};

class CKrQtDetailedLayerStateComboBoxPreview : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtDetailedLayerStateComboBoxPreview(QWidget* parent, OdDbDatabase* database, bool flag)
        : CKrQtComboBox(parent, database, {flag})
    {
    }
};

class CKrQtPlotStylePropertiesComboBox : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtPlotStylePropertiesComboBox(bool first, bool second, QWidget* parent, OdDbDatabase* database, bool flag,
        const void* description)
        : CKrQtComboBox(parent, database, {first, second, flag}), m_description(description)
    {
    }
    // The property description the list was made for (none: null).
    const void* GetDescription() const { return m_description; }

private:
    const void* m_description;
};

class CKrQtPlotStylePropertiesComboBoxPreview : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtPlotStylePropertiesComboBoxPreview(bool first, bool second, QWidget* parent, OdDbDatabase* database, bool flag,
        const void* description)
        : CKrQtComboBox(parent, database, {first, second, flag}), m_description(description)
    {
    }
    // The property description the list was made for (none: null).
    const void* GetDescription() const { return m_description; }

private:
    const void* m_description;
};

class CKrQtTextStyleCombobox : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtTextStyleCombobox(QWidget* parent, OdDbDatabase* database, bool flag)
        : CKrQtComboBox(parent, database, {flag})
    {
    }
};

class CKrQtTextStyleComboboxPreview : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtTextStyleComboboxPreview(QWidget* parent, OdDbDatabase* database, bool flag)
        : CKrQtComboBox(parent, database, {flag})
    {
    }
};

class CKrQtDimStyleCombobox : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtDimStyleCombobox(QWidget* parent, OdDbDatabase* database, bool flag)
        : CKrQtComboBox(parent, database, {flag})
    {
    }
};

class CKrQtDimStyleComboboxPreview : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtDimStyleComboboxPreview(QWidget* parent, OdDbDatabase* database, bool flag)
        : CKrQtComboBox(parent, database, {flag})
    {
    }
};

class CKrQtRichLineStyleCombobox : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtRichLineStyleCombobox(QWidget* parent, OdDbDatabase* database, bool flag)
        : CKrQtComboBox(parent, database, {flag})
    {
    }
};

class CKrQtRichLineStyleComboboxPreview : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtRichLineStyleComboboxPreview(QWidget* parent, OdDbDatabase* database, bool flag)
        : CKrQtComboBox(parent, database, {flag})
    {
    }
};

class CKrQtTableStyleCombobox : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtTableStyleCombobox(QWidget* parent, OdDbDatabase* database, bool flag)
        : CKrQtComboBox(parent, database, {flag})
    {
    }
};

class CKrQtTableStyleComboboxPreview : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtTableStyleComboboxPreview(QWidget* parent, OdDbDatabase* database, bool flag)
        : CKrQtComboBox(parent, database, {flag})
    {
    }
};

class CKrQtMleaderStyleCombobox : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtMleaderStyleCombobox(QWidget* parent, OdDbDatabase* database, bool flag)
        : CKrQtComboBox(parent, database, {flag})
    {
    }
};

class CKrQtMleaderStyleComboboxPreview : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtMleaderStyleComboboxPreview(QWidget* parent, OdDbDatabase* database, bool flag)
        : CKrQtComboBox(parent, database, {flag})
    {
    }
};

class CKrQtMacroComboBox : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtMacroComboBox(QWidget* parent, OdDbDatabase* database, bool flag, bool second)
        : CKrQtComboBox(parent, database, {flag, second})
    {
    }
};

class CKrQtMacroComboBoxPreview : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtMacroComboBoxPreview(QWidget* parent, OdDbDatabase* database, bool flag, bool second)
        : CKrQtComboBox(parent, database, {flag, second})
    {
    }
};

class CKrQtScaleListCombobox : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtScaleListCombobox(QWidget* parent, OdDbDatabase* database, bool flag)
        : CKrQtComboBox(parent, database, {flag})
    {
    }
};

class CKrQtScaleListComboboxPreview : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtScaleListComboboxPreview(QWidget* parent, OdDbDatabase* database, bool flag)
        : CKrQtComboBox(parent, database, {flag})
    {
    }
};

class CKrQtVisibilityStateComboBox : public CKrQtComboBox
{
    Q_OBJECT
public:
    explicit CKrQtVisibilityStateComboBox(QWidget* parent) : CKrQtComboBox(parent, nullptr, {}) {}
};

class CKrQtVisibilityElementComboBox : public CKrQtComboBox
{
    Q_OBJECT
public:
    explicit CKrQtVisibilityElementComboBox(QWidget* parent) : CKrQtComboBox(parent, nullptr, {}) {}
};

// The named coordinate systems: a list of its own kind, made with its
// parent only.
class CKrCCSComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CKrCCSComboBox(QWidget* parent) : QComboBox(parent) {}
};

// A colour list bound to a drawing; the colour lists of the ribbon answer
// the colour shown and take the colour chosen through the two operations.
// Filled, it lists ByLayer, ByBlock and the seven standard index colours,
// each item carrying its drawing colour; a colour shown that is not listed
// gets an item of its own, and a mixed selection shows the mixed-value item
// (taken away again at the next refresh).
class CKrQtColorComboBox : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtColorComboBox(QWidget* parent, OdDbDatabase* database, bool flag);
    // The colour to show (and a second one, when given, for a mixed
    // selection); false when there is none. The base shows the current one.
    virtual bool OnGetColor(QColor& color, QColor* second)
    {
        color = m_color;
        if (second)
            *second = m_color;
        return m_color.isValid();
    }
    // The colour the user chose.
    virtual void OnSetColor(const QColor& color) { m_color = color; }

    // The drawing colour to show: false when the selection disagrees. The
    // base answers the colour last chosen.
    virtual bool OnGetCmColor(OdCmColor& color)
    {
        color = m_cmColor;
        return true;
    }
    // The drawing colour the user chose.
    virtual void OnSetCmColor(const OdCmColor& color) { m_cmColor = color; }

    // Lists ByLayer, ByBlock and the index colours 1 to 7 (once).
    void FillStandardColors();
    // Shows what OnGetCmColor answers.
    void UpdateColor();
    // The drawing colour of an item; false for the mixed-value item or an
    // index out of range.
    bool ItemColor(int index, OdCmColor& color) const;
    // The item showing the colour, or -1.
    int FindColor(const OdCmColor& color) const;
    // "ByLayer", "ByBlock", "Red"..."White", "Color 42", "10,20,30".
    static QString ColorName(const OdCmColor& color);

    void Update() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void AddColorItem(const OdCmColor& color);
    void RemoveVariesItem();
    void OnActivated(int index);

    QColor m_color;
    OdCmColor m_cmColor;
    bool m_filled = false;
};

// The colour of the selected entities (ByLayer, ByBlock and the standard
// colours listed), or the colour of new objects (CECOLOR) while nothing is
// selected. A chosen colour is written to every selected entity as one undo
// step, or becomes CECOLOR.
class CKrQtStandardColorComboBox : public CKrQtColorComboBox
{
    Q_OBJECT
public:
    CKrQtStandardColorComboBox(QWidget* parent, OdDbDatabase* database, bool flag);
    bool OnGetCmColor(OdCmColor& color) override;
    void OnSetCmColor(const OdCmColor& color) override;
};

// A list of the values that one common property of the selected entities
// can take. It shows the value that the selected entities share, the
// mixed-value entry while they differ, or the drawing's current value for
// new objects while nothing is selected (objects that are no entities are
// left out). A picked entry is written to every selected entity as one undo
// step "Modify Property", objects on locked layers left out, or becomes the
// current value while nothing is selected. The list follows the selection,
// the drawing and the switch of drawings.
class CKrQtEntityPropertyComboBox : public CKrQtComboBox
{
    Q_OBJECT
public:
    struct Value
    {
        QString text;
        QVariant value;
    };

    CKrQtEntityPropertyComboBox(QWidget* parent, OdDbDatabase* database, QVector<bool> flags);

    // Lists the drawing's values again and shows the value.
    void Update() override;
    // The entry of the value (names compare ignoring case), or -1.
    int FindValue(const QVariant& value) const;
    // The value to show: false while the selected entities differ.
    bool ShownValue(QVariant& value) const;
    // Writes the value to the selected entities, or makes it current.
    void ApplyValue(const QVariant& value);

protected:
    // The values the drawing offers, in list order.
    virtual QList<Value> Values(OdDbDatabase& database) const = 0;
    virtual QVariant EntityValue(const OdDbEntity& entity) const = 0;
    virtual void SetEntityValue(OdDbEntity& entity, const QVariant& value) const = 0;
    virtual QVariant CurrentValue(OdDbDatabase& database) const = 0;
    virtual void SetCurrentValue(OdDbDatabase& database, const QVariant& value) const = 0;
    // The text of a value that the list does not offer.
    virtual QString ValueText(const QVariant& value) const { return value.toString(); }

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static bool Same(const QVariant& a, const QVariant& b);
    void OnActivated(int index);
};

// The layers of the drawing (CLAYER while nothing is selected).
class CKrQtDetailedLayerComboBox : public CKrQtEntityPropertyComboBox
{
    Q_OBJECT
public:
    CKrQtDetailedLayerComboBox(QWidget* parent, OdDbDatabase* database, bool flag, bool second);

protected:
    QList<Value> Values(OdDbDatabase& database) const override;
    QVariant EntityValue(const OdDbEntity& entity) const override;
    void SetEntityValue(OdDbEntity& entity, const QVariant& value) const override;
    QVariant CurrentValue(OdDbDatabase& database) const override;
    void SetCurrentValue(OdDbDatabase& database, const QVariant& value) const override;
};

// ByLayer, ByBlock and the line types of the drawing (CELTYPE while nothing
// is selected).
class CKrQtLineTypeComboBox : public CKrQtEntityPropertyComboBox
{
    Q_OBJECT
public:
    CKrQtLineTypeComboBox(QWidget* parent, OdDbDatabase* database, bool flag);
    // The list's own option flag.
    void SetOptionFlag(bool on) { m_option = on; }
    bool GetOptionFlag() const { return m_option; }

protected:
    QList<Value> Values(OdDbDatabase& database) const override;
    QVariant EntityValue(const OdDbEntity& entity) const override;
    void SetEntityValue(OdDbEntity& entity, const QVariant& value) const override;
    QVariant CurrentValue(OdDbDatabase& database) const override;
    void SetCurrentValue(OdDbDatabase& database, const QVariant& value) const override;

private:
    bool m_option = false;
};

// ByLayer, ByBlock, Default and the standard line weights (CELWEIGHT while
// nothing is selected).
class CKrQtStandardLineWeightCombobox : public CKrQtEntityPropertyComboBox
{
    Q_OBJECT
public:
    CKrQtStandardLineWeightCombobox(QWidget* parent, OdDbDatabase* database);
    // "ByLayer", "ByBlock", "Default" or "0.25 mm".
    static QString WeightText(int weight);

protected:
    QList<Value> Values(OdDbDatabase& database) const override;
    QVariant EntityValue(const OdDbEntity& entity) const override;
    void SetEntityValue(OdDbEntity& entity, const QVariant& value) const override;
    QVariant CurrentValue(OdDbDatabase& database) const override;
    void SetCurrentValue(OdDbDatabase& database, const QVariant& value) const override;
    QString ValueText(const QVariant& value) const override { return WeightText(value.toInt()); }
};

// ByLayer, ByBlock and the transparencies 0 to 90 % in steps of ten
// (CETRANSPARENCY while nothing is selected).
class CKrQtTransparencyComboBox : public CKrQtEntityPropertyComboBox
{
    Q_OBJECT
public:
    CKrQtTransparencyComboBox(QWidget* parent, OdDbDatabase* database);
    // "ByLayer", "ByBlock" or "30 %" of the 32-bit stored form.
    static QString TransparencyText(OdUInt32 stored);

protected:
    QList<Value> Values(OdDbDatabase& database) const override;
    QVariant EntityValue(const OdDbEntity& entity) const override;
    void SetEntityValue(OdDbEntity& entity, const QVariant& value) const override;
    QVariant CurrentValue(OdDbDatabase& database) const override;
    void SetCurrentValue(OdDbDatabase& database, const QVariant& value) const override;
    QString ValueText(const QVariant& value) const override { return TransparencyText(value.toUInt()); }
};

// The list of the system's fonts.
class CKrQtFontCombobox : public QFontComboBox
{
    Q_OBJECT
public:
    explicit CKrQtFontCombobox(QWidget* parent = nullptr) : QFontComboBox(parent) {}
};

// A list of values in a unit (unit type 0: the drawing's linear units).
class CKrQtUnitComboBox : public QComboBox
{
    Q_OBJECT
public:
    CKrQtUnitComboBox(int parentType, int unitType, QWidget* parent = nullptr)
        : QComboBox(parent), m_parentType(parentType), m_unitType(unitType)
    {
    }
    int GetParentType() const { return m_parentType; }
    int GetUnitType() const { return m_unitType; }

private:
    int m_parentType;
    int m_unitType;
};

// A spin box of a value in a unit.
class CKrQtUnitSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit CKrQtUnitSpinBox(int unitType, QWidget* parent = nullptr) : QDoubleSpinBox(parent), m_unitType(unitType) {}
    int GetUnitType() const { return m_unitType; }

private:
    int m_unitType;
};

// A number field in a unit: what the user types is checked against the
// bounds and the two acceptance switches (no negative value, no zero)
// before it becomes the value.
class CKrQtUnitLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    CKrQtUnitLineEdit(QWidget* parent, int unitType, const QString& text);
    // Whether the text is a number the field takes.
    bool validateValue(const QString& text) const;
    // Shows the value (display: also as the field's text); false values of
    // the checks are refused and leave the field as it was.
    bool setValue(double value, bool display = true);
    void setDefaultValue(double value) { m_default = value; }
    double defaultValue() const { return m_default; }
    // Sets the text without checking it.
    void setTextForcible(const QString& text) { QLineEdit::setText(text); }
    QString text() const { return QLineEdit::text(); }
    double value() const { return m_value; }
    bool isValid() const { return m_valid; }
    void setRange(double minimum, double maximum)
    {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    void setRefuseNegative(bool on) { m_refuseNegative = on; }
    void setRefuseZero(bool on) { m_refuseZero = on; }
    int unitType() const { return m_unitType; }

private:
    bool Accepts(double value) const;

    int m_unitType;
    bool m_valid = false;
    double m_value = 0.0;
    double m_default = 0.0;
    double m_minimum = -1e300;
    double m_maximum = 1e300;
    bool m_display = true;
    bool m_refuseNegative = false;
    bool m_refuseZero = false;
};
