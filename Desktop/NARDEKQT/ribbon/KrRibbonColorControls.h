#pragma once
// The colour lists of the contextual tabs: each shows one colour property of
// the selected objects of its family (the common colour, or the mixed-value
// item when they disagree) and writes the chosen colour to all of them as
// one undoable change. Objects of other kinds are left out.
#include "KrComboControls.h"
#include "OdCmColor.h"
#include "OdDbObject.h"
#include <functional>

class CKrRibbonEntityColorCombo : public CKrQtColorComboBox
{
    Q_OBJECT

public:
    // Reads one object's colour: false when the object is not of the family.
    using Reader = std::function<bool(OdDbObject&, OdCmColor&)>;
    // Writes one object's colour: false when the object is not of the family.
    using Writer = std::function<bool(OdDbObject&, const OdCmColor&)>;

    CKrRibbonEntityColorCombo(QWidget* parent, OdDbDatabase* database, Reader read, Writer write);

    // The common colour of the family's selected objects: false when they
    // differ; true and the colour left alone without any of them.
    bool OnGetCmColor(OdCmColor& color) override;
    // Writes the colour to the family's selected objects inside the
    // "RIBBON_VALUE" bracket, one undo step and one transaction.
    void OnSetCmColor(const OdCmColor& color) override;
    void ValueModified() override;

protected:
    // The selection shows mixed when its first object is not of the family
    // (the others are still left out).
    void SetFirstOfFamilyRequired(bool required) { m_firstOfFamily = required; }

private:
    Reader m_read;
    Writer m_write;
    bool m_firstOfFamily = false;
};

// Leader line colour (DIMCLRD).
class CKrLeaderDimLineLColorCB : public CKrRibbonEntityColorCombo
{
    Q_OBJECT

public:
    explicit CKrLeaderDimLineLColorCB(QWidget* parent);
};

// Multileader leader line colour; mixed when the selection does not begin
// with a multileader.
class CKrMleaderLineColorCB : public CKrRibbonEntityColorCombo
{
    Q_OBJECT

public:
    explicit CKrMleaderLineColorCB(QWidget* parent);
};

// Tolerance text colour (DIMCLRT), on the active document's drawing.
class CKrRibbonToleranceTextColorComboBox : public CKrRibbonEntityColorCombo
{
    Q_OBJECT

public:
    explicit CKrRibbonToleranceTextColorComboBox(QWidget* parent);
};

// Tolerance frame line colour (DIMCLRD).
class CKrRibbonToleranceDimLineLColorComboBox : public CKrRibbonEntityColorCombo
{
    Q_OBJECT

public:
    explicit CKrRibbonToleranceDimLineLColorComboBox(QWidget* parent);
};
