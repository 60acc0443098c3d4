#pragma once
// Fields: texts that a drawing computes from its own values. A field holds
// its code ("%<\AcVar NAME>%" names a variable, "%<\AcVar Filename>%" the
// drawing's file name; a field of other text keeps that text), the moments
// at which it is evaluated, its child fields and the value last computed.
// The drawing lists its fields in "ACAD_FIELDLIST" of the named-objects
// dictionary (OdDbFieldList). These classes live in memory only: drawing
// files do not hold them here.
#include "OdArray.h"
#include "OdDbObject.h"
#include "OdRxKitClass.h"

class OdDbField : public OdDbObject
{
    ODKIT_DECLARE_MEMBERS(OdDbField)

    // When the field is evaluated (bits; the context of evaluate).
    enum EvalOption
    {
        kDisable = 0,
        kOnOpen = 0x01,
        kOnSave = 0x02,
        kOnPlot = 0x04,
        kOnEtransmit = 0x08,
        kOnRegen = 0x10,
        kOnDemand = 0x20,
        kAutomatic = 0x3F,
    };
    enum State
    {
        kInitialized = 0x01,
        kCompiled = 0x02,
        kModified = 0x04,
        kEvaluated = 0x08,
        kHasCache = 0x10,
        kHasFormattedString = 0x20,
    };
    enum EvalStatus
    {
        kNotYetEvaluated = 0x01,
        kSuccess = 0x02,
        kEvaluatorNotFound = 0x04,
        kSyntaxError = 0x08,
        kInvalidCode = 0x10,
        kInvalidContext = 0x20,
        kOtherError = 0x40,
    };

    const OdString& getFieldCode() const;
    void setFieldCode(const OdString& code);
    int getEvaluationOption() const;
    void setEvaluationOption(int option);
    int getState() const;
    int evaluationStatus() const;
    // The value last computed; "####" after a failed evaluation.
    const OdString& getValue() const;

    // Child fields, owned by this one.
    int childCount() const;
    OdDbObjectId getChildId(int index) const;
    // Throws OdError(eInvalidIndex) for an index out of range.
    OdSmartPtr<OdDbField> getChild(int index, OdDb::OpenMode mode) const;
    // Adds the child to this field's database (the field must be in one;
    // else OdError(eNotInDatabase)) and answers its id.
    OdDbObjectId appendChild(OdDbField* child);

    // Computes the value when the field's evaluation option has a bit of the
    // context; nothing happens otherwise (eOk). The variable is read from
    // `database`, or from the field's own database when null. numFound
    // counts fields that the context reached, numEvaluated those computed
    // successfully. A variable that does not exist gives eInvalidInput and
    // the value "####". The field must be open for write.
    OdResult evaluate(int context, OdDbDatabase* database = nullptr, int* numFound = nullptr,
                      int* numEvaluated = nullptr);

private:
    OdString m_code;
    OdString m_value;
    int m_option = kAutomatic;
    int m_state = kInitialized;
    int m_status = kNotYetEvaluated;
    OdArray<OdDbObjectId> m_children;
};

using OdDbFieldPtr = OdSmartPtr<OdDbField>;

// The list of a drawing's fields.
class OdDbFieldList : public OdDbObject
{
    ODKIT_DECLARE_MEMBERS(OdDbFieldList)

    unsigned entryCount() const;
    OdDbObjectId getAt(unsigned index) const;
    void append(const OdDbObjectId& field);
    bool remove(const OdDbObjectId& field);

private:
    OdArray<OdDbObjectId> m_fields;
};

using OdDbFieldListPtr = OdSmartPtr<OdDbFieldList>;
