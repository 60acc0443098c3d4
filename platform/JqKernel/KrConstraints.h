#pragma once
// The kernel's face of the constraint module. The module registers its
// utilities with SetConstraintUtils when it loads and null when it
// unloads; GetConstraintUtils answers null while none are registered. The
// values that pass through the utilities are the module's own (64-bit
// values, handed on unchanged).
//
// A KrConstraints::Helper marks, for its lifetime, the objects of a
// document that a constraint operation changes: the module and the kit
// ask IsInOperation before they react to a change, so that an operation
// does not start itself again on the objects it moves. Helpers nest.
#include "OdArray.h"
#include "OdDbObject.h"
#include "OdaCommon.h"
#include <memory>

class CKrDocument;

// The evaluator of the constraint module.
class CKrConstraintEvaluator
{
public:
    virtual ~CKrConstraintEvaluator() = default;
    virtual OdUInt64 Call1(OdUInt64 a, OdUInt64 b, OdUInt64 c) = 0;
    virtual bool Call2(OdUInt64 a, OdUInt64 b, OdUInt64 c) = 0;
    virtual bool Call3(OdUInt64 a, OdUInt64 b) = 0;
};

// The utilities of the constraint module, in the order of the module's
// interface.
class CKrConstraintUtils
{
public:
    virtual ~CKrConstraintUtils() = default;
    virtual OdUInt64 Call1(OdUInt64 a, OdUInt64 b, OdUInt64 c, bool flag) = 0;
    virtual OdUInt64 Call2(OdUInt64 a) = 0;
    virtual OdUInt64 Call3(OdUInt64 a, OdUInt64 b) = 0;
    virtual OdUInt64 Call4(OdUInt64 a, OdUInt64 b) = 0;
    virtual OdUInt64 Call5(OdUInt64 a) = 0;
    // The evaluator; null when the module has none.
    virtual CKrConstraintEvaluator* GetEvaluator() = 0;
    // Whether the object is a dimension that stands for a dimensional
    // constraint (then *derived tells a reference, derived constraint);
    // the default: none is.
    virtual bool IsConstrainedDimension(const OdDbObjectId& /*dimension*/, bool* derived = nullptr)
    {
        if (derived)
            *derived = false;
        return false;
    }
};

// Any thread.
CKrConstraintUtils* GetConstraintUtils();
void SetConstraintUtils(CKrConstraintUtils* utils);

namespace KrConstraints {

// What a constraint operation does; the module knows more kinds.
enum OperationType : int
{
    kUnknownOperation = 0,
    // The drawing kit changes an object.
    kKitObjectEdit = 19,
};

class Helper
{
public:
    // The objects are the ids of the array (when given) and the id (when
    // given); null ids are left out. The document may be null (an
    // operation on a database without a document); the helper keeps it
    // alive. Any thread.
    Helper(std::shared_ptr<CKrDocument> document, OperationType type, const OdArray<OdDbObjectId>* ids = nullptr,
           const OdDbObjectId* id = nullptr);
    ~Helper();
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    CKrDocument* GetDocument() const { return m_document.get(); }
    OperationType GetType() const { return m_type; }
    const OdArray<OdDbObjectId>& GetObjectIds() const { return m_ids; }

    // Whether a living helper marks the object.
    static bool IsInOperation(const OdDbObjectId& id);
    // How many helpers live.
    static int LiveCount();

private:
    std::shared_ptr<CKrDocument> m_document;
    OperationType m_type;
    OdArray<OdDbObjectId> m_ids;
};

} // namespace KrConstraints
