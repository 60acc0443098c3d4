#pragma once
// The command library's drop-down lists that command definitions make for
// toolbars and ribbon rows: the current layer, colour, line type, line
// weight, plot style, the text, dimension, rich line, table and multileader
// styles, the named coordinate systems, the visibility states of a dynamic
// block, the recorded macros and the annotation scales; each with a preview
// twin that the ribbon's panel preview draws. The lists here are stand-ins:
// plain combo boxes that remember what they were made with, carry the
// settings the definitions give them, and disable themselves while a
// command runs when told to.
#include "KrUIControls.h"
#include <QComboBox>
#include <QVector>

class OdDbDatabase;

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

class CKrQtStandardColorComboBox : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtStandardColorComboBox(QWidget* parent, OdDbDatabase* database, bool flag)
        : CKrQtComboBox(parent, database, {flag})
    {
    }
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

class CKrQtLineTypeComboBox : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtLineTypeComboBox(QWidget* parent, OdDbDatabase* database, bool flag)
        : CKrQtComboBox(parent, database, {flag})
    {
    }
    // The list's own option flag.
    void SetOptionFlag(bool on) { m_option = on; }
    bool GetOptionFlag() const { return m_option; }

private:
    bool m_option = false;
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

class CKrQtStandardLineWeightCombobox : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtStandardLineWeightCombobox(QWidget* parent, OdDbDatabase* database)
        : CKrQtComboBox(parent, database, {})
    {
    }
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

class CKrQtDetailedLayerComboBox : public CKrQtComboBox
{
    Q_OBJECT
public:
    CKrQtDetailedLayerComboBox(QWidget* parent, OdDbDatabase* database, bool flag, bool second)
        : CKrQtComboBox(parent, database, {flag, second})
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
