#pragma once
// Ribbon controls bound to the selection: they show one property of the
// selected objects (the common value, or the mixed-value marker when the
// objects disagree) and write an edited value back to every selected object
// as one undoable change.
#include "KrComboControls.h"
#include "KrPropertyWrite.h"
#include "KrUIControls.h"
#include "KrVariant.h"
#include "OdDbObject.h"
#include <functional>

class OdRxClass;


// The base of the ribbon's number fields over the selection (arrow sizes,
// text heights, fades, contrasts...). A subclass says how to read one
// object's value and how to write a value to the selection; the base shows
// the common value or "*VARIES*" and commits an edited value.
class CKrRibbonLineEditControlBase : public CKrQtUnitLineEdit, public CKrUIControl
{
    Q_OBJECT
public:
    CKrRibbonLineEditControlBase(const CKrString& toolTip, QWidget* parent, int unitType);

    // One object's value: an int32 or a double (a string is compared
    // ignoring case).
    virtual void getControlData(OdDbObjectPtr object, CKrVariant& value);
    // Writes the value to the control's objects.
    virtual void setControlData(CKrVariant value);
    // Whether changes of objects of the class concern the control: those of
    // the watched class and its subclasses (WatchClass), else all.
    virtual bool IsWatchedClass(OdDbDatabase* database, OdRxClass* cls);
    // Zero passes the field (negative values still do not).
    void AcceptZero();
    // Shows the selection's value.
    virtual void UpdateDisplay();

    // Whether the selected objects disagree.
    bool isVaries();

    QObject* GetQObject() const override { return const_cast<CKrRibbonLineEditControlBase*>(this); }
    void Update() override;
    void UpdateInternal() override { update(); }
    void ValueModified() override;
    void objectModified(const OdDbDatabase* database, const OdDbObject* object) override;

public slots:
    // Commits an edited text.
    virtual void OnEditingFinished();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

protected:
    // The control watches the objects of one class (its desc(), asked when
    // a change comes).
    void WatchClass(OdRxClass* (*desc)()) { m_watchedClass = desc; }

private:
    bool ReadValue(const OdDbObjectId& id, CKrVariant& value);

    OdRxClass* (*m_watchedClass)() = nullptr;
};
