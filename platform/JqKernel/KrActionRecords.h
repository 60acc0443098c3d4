#pragma once
// The action records of the kernel: what a document's action recorder
// keeps of one thing the user did while it recorded (a command, a prompt's
// answer, an object selection, a property edit) and of the changes these
// left in the drawing (objects added or modified, system variables
// changed, actions announced by a module). Records are reference counted;
// an array of records holds one reference per element.
//
// The run-time classes of the nine interfaces are registered by the
// action-macro manager when it loads its macros (KrInitActionRecordClasses)
// and must be registered before the first record is made.
#include "KrString.h"
#include "KrVariant.h"
#include "OdArray.h"
#include "OdGe.h"
#include "OdResBuf.h"
#include "OdSmartPtr.h"
#include <vector>

class CKrDocument;
class CKrXmlElement;

// Values travel in result buffers of the types and result codes of
// OdDxfCode.h (5001 real, 5004 angle, 5005 text, 5009 point, 5010 whole
// number; 5100 normal, 5000 none, -5001 error, -5002 cancel, -5005 keyword).

// In a played input chain: the prompt that reads it asks the user instead
// of taking the recorded answer, which is the buffer that follows (the
// answer that Enter gives there).
constexpr int kKrRtAskUser = 5090;

// One data block of a custom action: a text, a list of object handles or
// a list of run-time classes (the block holds what it was made from).
struct CKrCustomActionData
{
    CKrCustomActionData() = default;
    CKrCustomActionData(const CKrString& text) : value(text) {}
    explicit CKrCustomActionData(std::vector<OdUInt64> objectHandles) : handles(std::move(objectHandles)) {}
    explicit CKrCustomActionData(std::vector<OdRxClass*> objectClasses) : classes(std::move(objectClasses)) {}

    CKrString value;
    std::vector<OdUInt64> handles;
    std::vector<OdRxClass*> classes;
};

class CKrActionRecord;
using CKrActionRecordPtr = OdSmartPtr<CKrActionRecord>;
using CKrActionRecordArray = OdArray<CKrActionRecordPtr>;

class CKrActionRecord : public OdRxObject
{
    KR_RX_DECLARE_MEMBERS(CKrActionRecord)

    // A command, a prompt or a selection: something the user did.
    virtual bool IsUserAction() const = 0;
    // The input that plays the record back, as a chain of result buffers
    // (null for a record that is no user action, and for one that plays
    // back nothing).
    virtual OdResBufPtr GetInputChain() const = 0;
    // A copy for a macro (see each class for what it keeps); null for a
    // record that is never copied into one.
    virtual CKrActionRecordPtr clone() const = 0;
};

// What a record that goes into macro files writes and reads: Save fills an
// element (named "action") and answers whether it wrote the record; Load
// fills an empty record from such an element.
class CKrActionSaver
{
public:
    virtual ~CKrActionSaver() = default;
    virtual bool Save(CKrXmlElement& element) const = 0;
    virtual void Load(const CKrXmlElement& element) = 0;
};

class CKrUserCommand : public CKrActionRecord
{
    KR_RX_DECLARE_MEMBERS(CKrUserCommand)

    virtual OdResBufPtr GetGlobalName() const = 0;
    virtual OdResBufPtr GetLocalName() const = 0;
    // The records made while the command ran, in the order they ended.
    virtual const CKrActionRecordArray& GetChildren() const = 0;
    virtual CKrActionRecordArray& GetChildren() = 0;
};

// Prompt modes of an interaction record.
enum KrInteractionMode : int
{
    kKrPromptPoint = 0,
    kKrPromptAngle = 1,
    kKrPromptDistance = 2,
    kKrPromptOrientation = 3,
    kKrPromptCorner = 4,
    kKrPromptScaleFactor = 5,
    kKrPromptString = 6,
    kKrPromptKeyword = 7,
    kKrPromptColor = 8,
    kKrPromptInteger = 9,
    kKrPromptReal = 10,
};

class CKrUserInteraction : public CKrActionRecord
{
    KR_RX_DECLARE_MEMBERS(CKrUserInteraction)

    virtual int GetMode() const = 0;
    virtual int GetReturnStatus() const = 0;
    virtual OdResBufPtr GetResult() const = 0;
    virtual void GetKeywords(std::vector<CKrString>& local, std::vector<CKrString>& global) const = 0;
    virtual CKrString GetLastInputText() const = 0;
    // Whether playing asks the user for this answer (the recorded one is
    // then the default).
    virtual bool IsUserInputRequest() const = 0;
};

class CKrUserSelection : public CKrActionRecord
{
    KR_RX_DECLARE_MEMBERS(CKrUserSelection)

    // 0 a pick of one object, 1 a nested pick, 2 a selection into a set.
    virtual int GetMode() const = 0;
    virtual int GetStepCount() const = 0;
    // Index at or past the count: OdError(eInvalidIndex).
    virtual int GetStepMethod(int index) const = 0;
    virtual CKrString GetStepKeyword(int index) const = 0;
    virtual OdArray<OdGePoint3d> GetStepPoints(int index) const = 0;
    virtual std::vector<OdUInt64> GetHandles() const = 0;
    virtual std::vector<OdRxClass*> GetClasses() const = 0;
};

class CKrPropertyChanged : public CKrActionRecord
{
    KR_RX_DECLARE_MEMBERS(CKrPropertyChanged)

    virtual CKrString GetName() const = 0;
    virtual CKrString GetCategory() const = 0;
    // The value and the tag, read for the document's drawing.
    virtual CKrVariant GetValue(CKrDocument* document) const = 0;
    virtual CKrVariant GetTag(CKrDocument* document) const = 0;
    virtual OdRxClass* GetObjectClass() const = 0;
    virtual OdUInt64 GetObjectHandle() const = 0;
};

using CKrPropertyChangedPtr = OdSmartPtr<CKrPropertyChanged>;

class CKrObjectAdded : public CKrActionRecord
{
    KR_RX_DECLARE_MEMBERS(CKrObjectAdded)

    virtual OdRxClass* GetObjectClass() const = 0;
    virtual std::vector<CKrPropertyChangedPtr> GetProperties() const = 0;
    virtual std::vector<CKrPropertyChangedPtr> GetNonDefaultProperties() const = 0;
    virtual OdUInt64 GetObjectHandle() const = 0;
};

class CKrObjectModified : public CKrActionRecord
{
    KR_RX_DECLARE_MEMBERS(CKrObjectModified)

    virtual OdRxClass* GetObjectClass() const = 0;
    virtual std::vector<CKrPropertyChangedPtr> GetChangedProperties() const = 0;
    virtual OdUInt64 GetObjectHandle() const = 0;
};

class CKrSysVarChanged : public CKrActionRecord
{
    KR_RX_DECLARE_MEMBERS(CKrSysVarChanged)

    virtual CKrString GetName() const = 0;
    virtual OdResBufPtr GetValue() const = 0;
};

class CKrCustomAction : public CKrActionRecord
{
    KR_RX_DECLARE_MEMBERS(CKrCustomAction)

    virtual int GetKind() const = 0;
    virtual int GetDataCount() const = 0;
    // Index at or past the count: std::out_of_range "invalid vector subscript".
    virtual const CKrCustomActionData& GetDataAt(int index) const = 0;
};

// Registers the run-time classes of the nine interfaces, in the order
// CKrActionRecord, CKrUserCommand, CKrUserInteraction, CKrPropertyChanged,
// CKrObjectAdded, CKrObjectModified, CKrSysVarChanged, CKrUserSelection,
// CKrCustomAction (OdError eAlreadyRegistered when they are), and takes
// them out again in the reverse order, so that no class outlives its parent
// (OdError eNotRegistered when they are not).
void KrInitActionRecordClasses();
void KrUninitActionRecordClasses();
// Whether they are registered.
bool KrActionRecordClassesRegistered();
