#pragma once
// Ribbon controls bound to the selection: they show one property of the
// selected objects (the common value, or the mixed-value marker when the
// objects disagree) and write an edited value back to every selected object
// as one undoable change.
#include "KrComboControls.h"
#include "KrUIControls.h"
#include "KrVariant.h"
#include "OdDbObject.h"
#include <functional>

class OdRxClass;

// What every property write of the ribbon does around the write itself.
namespace KrRibbonProperty {
// The editor hears of the modeless operation "RIBBON_VALUE" (on the main
// thread) for the lifetime of the bracket; the end is announced also when
// the write throws.
class ModelessBracket
{
public:
    ModelessBracket();
    ~ModelessBracket();
    ModelessBracket(const ModelessBracket&) = delete;
    ModelessBracket& operator=(const ModelessBracket&) = delete;
    // Whether a bracket is open: the written objects are the selected ones,
    // and the selection itself does not change, so the contextual tabs
    // (whose control is writing) are left as they are.
    static bool IsOpen();
};

// Before a write: opens the undo step "Modify Property" on the database
// (unless it is undoing or a transaction is open), then takes the objects
// on locked layers out of the active document's selection and tells the
// user how many went. Nothing without a database.
void PrepareWrite(OdDbDatabase* database);

// Runs the write inside one transaction of the database (none without a
// database); the transaction is closed also when the write throws.
void InTransaction(OdDbDatabase* database, const std::function<void()>& write);

// Whether the active document's selection holds anything.
bool HasSelection();
// The active document's view widget takes the keyboard focus (nothing
// without one).
void FocusDrawingView();
// The running command of the active document is cancelled (the cancel
// element posted through the system services).
void PostCancel();
// A slot's boundary: the exception in flight is logged, never passed on.
void LogException();
} // namespace KrRibbonProperty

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
    // Whether changes of objects of the class concern the control.
    virtual bool IsWatchedClass(OdDbDatabase* database, OdRxClass* cls);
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

private:
    bool ReadValue(const OdDbObjectId& id, CKrVariant& value);
};
