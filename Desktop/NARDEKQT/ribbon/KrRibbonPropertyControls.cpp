// The ribbon's number fields over the selection, and the steps that every
// property write of the ribbon shares.
#include "KrDatabase.h"
#include "KrHostAppServices.h"
#include "KrKitExtensions.h"
#include "KrRibbonPropertyControls.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUtils.h"
#include "KrViSelectionSet.h"
#include "OdEditor.h"
#include "OdError.h"
#include "OdResBuf.h"
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>


// --- the number field ------------------------------------------------------------------------------

CKrRibbonLineEditControlBase::CKrRibbonLineEditControlBase(const CKrString& toolTip, QWidget* parent, int unitType)
    : CKrQtUnitLineEdit(parent, unitType, QString()), CKrUIControl(nullptr, false)
{
    // The field follows the selection and the drawing from the start.
    RegisterReactors();
    // The current text is checked again after each rule is switched on, so the field starts out
    // judged by both. AcceptZero later lifts the zero rule alone.
    setRefuseNegative(true);
    validateValue(text());
    setRefuseZero(true);
    validateValue(text());
    setProperty("preventLoseFocus", true);
    // Takes away the width of the trailing spacer when the parent's layout ends in one, as a
    // ribbon row's does. spacerItem() is null when the last item holds a widget or a layout, and
    // nothing changes then.
    if (QLayout* layout = parent ? parent->layout() : nullptr)
        if (layout->count() > 0)
            if (QSpacerItem* spacer = layout->itemAt(layout->count() - 1)->spacerItem())
                spacer->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    setToolTip(toolTip);
    connect(this, &QLineEdit::editingFinished, this, &CKrRibbonLineEditControlBase::OnEditingFinished);
}

void CKrRibbonLineEditControlBase::getControlData(OdDbObjectPtr, CKrVariant&) {}

void CKrRibbonLineEditControlBase::setControlData(CKrVariant) {}

bool CKrRibbonLineEditControlBase::IsWatchedClass(OdDbDatabase*, OdRxClass* cls)
{
    // Without a watched class even a null cls passes; with one set, a null cls does not.
    return !m_watchedClass || (cls && cls->isDerivedFrom(m_watchedClass()));
}

void CKrRibbonLineEditControlBase::AcceptZero()
{
    setRefuseZero(false);
    validateValue(text());
}

// Leaves the value untouched and returns false for a null id or an object that does not open for
// reading. Exceptions from getControlData pass through to the caller.
bool CKrRibbonLineEditControlBase::ReadValue(const OdDbObjectId& id, CKrVariant& value)
{
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object, OdDb::kForRead) != eOk || !object)
        return false;
    getControlData(object, value);
    return true;
}

// Compares each readable object with the first one. With 2.5, 2.5 and 3.0 the third difference is
// 0.5, so the answer is true. An empty selection does not vary, and neither does a single object.
bool CKrRibbonLineEditControlBase::isVaries()
{
    const OdArray<OdDbObjectId> ids = GetIdArray();
    if (ids.empty())
        return false;
    CKrVariant first;
    ReadValue(ids[0], first);
    // Brings both types to double, so an int32 3 and a double 3.0 count as equal.
    const auto number = [](const CKrVariant& v) {
        return v.GetType() == CKrVariant::kInt32 ? double(v.GetInt32()) : v.GetDouble();
    };
    for (const OdDbObjectId& id : ids) {
        CKrVariant value;
        if (!ReadValue(id, value))
            continue;
        switch (value.GetType()) {
        case CKrVariant::kInt32:
        case CKrVariant::kDouble: {
            const double difference = number(value) - number(first);
            if (difference > 1e-10 || difference < -1e-10)
                return true;
            break;
        }
        case CKrVariant::kString:
            if (QString(value.GetString()).compare(QString(first.GetString()), Qt::CaseInsensitive) != 0)
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

// The mixed case is settled first; after that the first object's value stands for the whole
// selection. An empty selection leaves the text as it was, and a string value is compared above
// but not shown here.
void CKrRibbonLineEditControlBase::UpdateDisplay()
{
    if (isVaries()) {
        setTextForcible(QCoreApplication::translate("CKrQtUnitLineEdit", "*VARIES*"));
        return;
    }
    const OdArray<OdDbObjectId> ids = GetIdArray();
    if (ids.empty())
        return;
    CKrVariant value;
    ReadValue(ids[0], value);
    if (value.GetType() == CKrVariant::kInt32) {
        setValue(value.GetInt32(), true);
        setDefaultValue(value.GetInt32());
    } else if (value.GetType() == CKrVariant::kDouble) {
        setValue(value.GetDouble(), true);
        setDefaultValue(value.GetDouble());
    }
}

void CKrRibbonLineEditControlBase::Update()
{
    // Filling the field must not look like an edit, so signals are blocked meanwhile. The earlier
    // state is put back rather than plain false, which keeps a block set by a caller.
    const bool blocked = blockSignals(true);
    try {
        UpdateDisplay();
    } catch (...) {
        KrRibbonProperty::LogException();
    }
    blockSignals(blocked);
    // Set even after a failed read; otherwise paintEvent would repeat the read on every paint.
    SetValid(true);
}

void CKrRibbonLineEditControlBase::ValueModified()
{
    KrRibbonProperty::PrepareWrite(GetKrDatabase());
}

void CKrRibbonLineEditControlBase::OnEditingFinished()
{
    // Qt also emits editingFinished when the focus leaves, so a field that was only visited stops
    // here and writes nothing.
    if (!isModified())
        return;
    try {
        const double number = text().toDouble();
        // A refused text is replaced by the field's value, and no object is touched.
        if (!validateValue(text())) {
            setValue(value(), true);
            Invalidate();
            return;
        }
        // Cleared before the write, so that a second editingFinished raised meanwhile returns at
        // the first test.
        setModified(false);
        // Lives to the end of the try block, so it spans ValueModified and the transaction and
        // also ends when either throws.
        KrRibbonProperty::ModelessBracket bracket;
        ValueModified();
        if (KrRibbonProperty::HasSelection()) {
            setDefaultValue(number);
            KrRibbonProperty::InTransaction(GetKrDatabase(), [&] {
                const bool blocked = blockSignals(true);
                try {
                    setControlData(CKrVariant(number));
                } catch (...) {
                    // Signals are restored on this path too, and the exception goes on so that
                    // InTransaction sees the failure.
                    blockSignals(blocked);
                    throw;
                }
                blockSignals(blocked);
            });
        }
    } catch (...) {
        KrRibbonProperty::LogException();
    }
    // Reached after success, failure or an empty selection: the next paint reads back what the
    // objects really hold.
    Invalidate();
}

void CKrRibbonLineEditControlBase::objectModified(const OdDbDatabase* database, const OdDbObject* object)
{
    // A field already marked invalid is read again at its next paint, so a burst of changes costs
    // one read.
    if (!IsValid())
        return;
    try {
        CKrUIControl::objectModified(database, object);
        if (object && IsWatchedClass(const_cast<OdDbDatabase*>(database), object->isA()))
            Invalidate();
    } catch (...) {
        KrRibbonProperty::LogException();
    }
}

void CKrRibbonLineEditControlBase::keyPressEvent(QKeyEvent* event)
{
    // Return is kept from the base class; the commit comes from the focus leaving the field, which
    // ends the editing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        KrRibbonProperty::FocusDrawingView();
        return;
    }
    CKrQtUnitLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape) {
        // Escape leaves the field for the drawing view, as Return does (the
        // editing ends there, and a typed value is written), then cancels
        // the running command.
        KrRibbonProperty::FocusDrawingView();
        KrRibbonProperty::PostCancel();
    }
}

void CKrRibbonLineEditControlBase::paintEvent(QPaintEvent* event)
{
    // The selection is read here, on demand. Update marks the field valid, so one invalidation
    // leads to one read.
    if (!IsValid())
        Update();
    CKrQtUnitLineEdit::paintEvent(event);
}

void CKrRibbonLineEditControlBase::showEvent(QShowEvent* event)
{
    // A hidden field is not painted and may have missed changes, so it reads afresh once shown.
    Invalidate();
    CKrQtUnitLineEdit::showEvent(event);
}
