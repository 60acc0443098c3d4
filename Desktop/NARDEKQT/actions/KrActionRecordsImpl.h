#pragma once
// The program's action records: what the document's recorder makes of a
// command, a prompt, a selection, a property edit and the changes these
// leave in the drawing; how each one plays back as input; and how the four
// kinds that macros keep (command, prompt, selection, property edit) are
// written to and read from a macro file's "action" element.
#include "KrActionRecords.h"
#include <QByteArray>
#include <map>
#include <utility>

class CKrXmlElement;
class OdDbObject;

// --- value streams -------------------------------------------------------------
// The bytes of a result buffer in a macro file: its type as an int32, then
// its value (5001 and 5004 a float64, 5005 a UTF-16 string with its byte
// count, 5009 three float64, 5010 an int32; every other type nothing), as a
// big-endian QDataStream of version Qt_5_15 writes them.
QByteArray KrEncodeResultValue(const OdResBuf* value);
// The buffer of such bytes: 5001, 5004, 5005, 5009 and 5010 with their
// value, -5005, -5002 and -5001 without; null for any other type and for
// bytes that end early or carry more than their type holds.
OdResBufPtr KrDecodeResultValue(const QByteArray& bytes);

// The keyword that replays a selection method (1 "_BOX" ... 12 "_REMOVE");
// empty for 0 and for numbers outside 1 to 12.
CKrString KrSelectionMethodKeyword(int method);

// The active document of the registered services; null without services or
// without documents (services made for a test answer OdError: none).
CKrDocument* KrActionsActiveDocument();

// A copy of a buffer (its type and value), without what follows it.
OdResBufPtr KrCopyResBuf(const OdResBuf* value);

class CKrUserCommandImpl : public CKrUserCommand, public CKrActionSaver
{
public:
    CKrUserCommandImpl() = default;
    CKrUserCommandImpl(const CKrString& globalName, const CKrString& localName, bool actionMacro);

    bool IsUserAction() const override { return true; }
    // The global name (unless the command was itself a macro), then the
    // chains of the user actions among the children.
    OdResBufPtr GetInputChain() const override;
    // Names and flags, no children.
    CKrActionRecordPtr clone() const override;
    OdResBufPtr GetGlobalName() const override { return m_globalName; }
    OdResBufPtr GetLocalName() const override { return m_localName; }
    const CKrActionRecordArray& GetChildren() const override { return m_children; }
    CKrActionRecordArray& GetChildren() override { return m_children; }

    bool IsRestoreSelection() const { return m_restoreSelection; }
    void SetRestoreSelection(bool on) { m_restoreSelection = on; }
    bool IsActionMacro() const { return m_actionMacro; }

    bool Save(CKrXmlElement& element) const override;
    void Load(const CKrXmlElement& element) override;

private:
    OdResBufPtr m_globalName;
    OdResBufPtr m_localName;
    bool m_restoreSelection = false;
    bool m_actionMacro = false;
    CKrActionRecordArray m_children;
};

class CKrUserInteractionImpl : public CKrUserInteraction, public CKrActionSaver
{
public:
    explicit CKrUserInteractionImpl(int mode = 0) : m_mode(mode) {}

    bool IsUserAction() const override { return true; }
    // One buffer: the keyword or the value answered (an angle typed as text
    // replays that text); for another status a buffer of that type alone.
    // An answer asked of the user is that buffer behind a kKrRtAskUser one
    // (holding the prompt's mode).
    OdResBufPtr GetInputChain() const override;
    // Mode, status, raw input, a copy of the result and the user-input mark.
    CKrActionRecordPtr clone() const override;
    int GetMode() const override { return m_mode; }
    int GetReturnStatus() const override { return m_returnStatus; }
    OdResBufPtr GetResult() const override { return m_result; }
    void GetKeywords(std::vector<CKrString>& local, std::vector<CKrString>& global) const override;
    CKrString GetLastInputText() const override { return m_lastInputText; }
    bool IsUserInputRequest() const override { return m_userInput; }
    // Stored as "user_input" 1 in the macro's file.
    void SetUserInputRequest(bool on) { m_userInput = on; }

    void SetReturnStatus(int status) { m_returnStatus = status; }
    // A keyword answer (-5005) makes the record a keyword prompt (mode 7).
    void SetResult(const OdResBufPtr& result, int status);
    void SetRawInput(const CKrString& text) { m_rawInput = text; }
    const CKrString& GetRawInput() const { return m_rawInput; }
    void SetKeywords(const std::vector<CKrString>& local, const std::vector<CKrString>& global);
    void SetLastInputText(const CKrString& text) { m_lastInputText = text; }

    bool Save(CKrXmlElement& element) const override;
    void Load(const CKrXmlElement& element) override;

private:
    int m_mode = 0;
    int m_returnStatus = 0;
    OdResBufPtr m_result;
    CKrString m_rawInput;
    std::vector<CKrString> m_localKeywords;
    std::vector<CKrString> m_globalKeywords;
    CKrString m_lastInputText;
    bool m_userInput = false;

    // The buffer that replays the recorded answer.
    OdResBufPtr RecordedAnswer() const;
};

class CKrSelectionSet;

class CKrUserSelectionImpl : public CKrUserSelection, public CKrActionSaver
{
public:
    explicit CKrUserSelectionImpl(int mode = 0) : m_mode(mode) {}

    bool IsUserAction() const override { return true; }
    // Each step's keyword and points (an area closed by an empty text), and
    // the keyword that ended the prompt; only a cancel for a cancelled
    // prompt, nothing for a failed one. A pick step without a point plays
    // nothing.
    OdResBufPtr GetInputChain() const override;
    CKrActionRecordPtr clone() const override;
    int GetMode() const override { return m_mode; }
    int GetStepCount() const override { return int(m_methods.size()); }
    int GetStepMethod(int index) const override;
    CKrString GetStepKeyword(int index) const override;
    OdArray<OdGePoint3d> GetStepPoints(int index) const override;
    std::vector<OdUInt64> GetHandles() const override { return m_handles; }
    std::vector<OdRxClass*> GetClasses() const override { return m_classes; }

    void AddStep(int method, const OdArray<OdGePoint3d>& points);
    int GetReturnStatus() const { return m_returnStatus; }
    void SetReturnStatus(int status) { m_returnStatus = status; }
    OdResBufPtr GetKeywordResult() const { return m_keywordResult; }
    void SetKeywordResult(const OdResBufPtr& keyword) { m_keywordResult = keyword; }
    // The set the prompt selects into (never owned, never copied or saved).
    const CKrSelectionSet* GetSelectionSource() const { return m_source; }
    void SetSelectionSource(const CKrSelectionSet* source) { m_source = source; }
    // The handles and classes of the objects in the source so far.
    void CaptureSelectedObjects();

    bool Save(CKrXmlElement& element) const override;
    void Load(const CKrXmlElement& element) override;

private:
    void CheckIndex(int index) const;

    int m_mode = 0;
    std::vector<OdUInt64> m_handles;
    std::vector<OdRxClass*> m_classes;
    OdArray<OdArray<OdGePoint3d>> m_points;
    OdArray<int> m_methods;
    const CKrSelectionSet* m_source = nullptr;
    int m_returnStatus = 5100;
    OdResBufPtr m_keywordResult;
};

class CKrPropertyChangedImpl : public CKrPropertyChanged, public CKrActionSaver
{
public:
    CKrPropertyChangedImpl() = default;
    // The key is (category, name); class and handle come from the object.
    CKrPropertyChangedImpl(const OdRxObject* object, const std::pair<CKrString, CKrString>& key,
                           const CKrVariant& value, const CKrVariant& tag);

    bool IsUserAction() const override { return false; }
    OdResBufPtr GetInputChain() const override { return OdResBufPtr(); }
    // Name, category, value and tag.
    CKrActionRecordPtr clone() const override;
    CKrString GetName() const override { return m_name; }
    CKrString GetCategory() const override { return m_category; }
    CKrVariant GetValue(CKrDocument* document) const override;
    CKrVariant GetTag(CKrDocument* document) const override;
    OdRxClass* GetObjectClass() const override { return m_class; }
    OdUInt64 GetObjectHandle() const override { return m_handle; }

    bool Save(CKrXmlElement& element) const override;
    void Load(const CKrXmlElement& element) override;

private:
    CKrString m_name;
    CKrString m_category;
    QByteArray m_value;
    QByteArray m_tag;
    OdRxClass* m_class = nullptr;
    OdUInt64 m_handle = 0;
};

// An object's property values by (category, name).
using CKrPropertySnapshot = std::map<std::pair<CKrString, CKrString>, CKrVariant>;
// The values the object's property protocol gives (headings left out).
CKrPropertySnapshot KrBuildPropertySnapshot(const OdRxObject* object);
// A property record for each entry of after that before lacks or holds
// with another value.
std::vector<CKrPropertyChangedPtr> KrDiffPropertySnapshots(const OdRxObject* object,
                                                           const CKrPropertySnapshot& before,
                                                           const CKrPropertySnapshot& after);

class CKrObjectAddedImpl : public CKrObjectAdded
{
public:
    // Every property of the object, and those that differ from a new object
    // of its class with the drawing's defaults.
    explicit CKrObjectAddedImpl(const OdDbObject* object);

    bool IsUserAction() const override { return false; }
    OdResBufPtr GetInputChain() const override { return OdResBufPtr(); }
    CKrActionRecordPtr clone() const override { return CKrActionRecordPtr(); }
    OdRxClass* GetObjectClass() const override { return m_class; }
    std::vector<CKrPropertyChangedPtr> GetProperties() const override { return m_properties; }
    std::vector<CKrPropertyChangedPtr> GetNonDefaultProperties() const override { return m_nonDefault; }
    OdUInt64 GetObjectHandle() const override { return m_handle; }

private:
    OdRxClass* m_class = nullptr;
    std::vector<CKrPropertyChangedPtr> m_properties;
    std::vector<CKrPropertyChangedPtr> m_nonDefault;
    OdUInt64 m_handle = 0;
};

class CKrObjectModifiedImpl : public CKrObjectModified
{
public:
    explicit CKrObjectModifiedImpl(const OdDbObject* object);

    bool IsUserAction() const override { return false; }
    OdResBufPtr GetInputChain() const override { return OdResBufPtr(); }
    CKrActionRecordPtr clone() const override { return CKrActionRecordPtr(); }
    OdRxClass* GetObjectClass() const override { return m_class; }
    std::vector<CKrPropertyChangedPtr> GetChangedProperties() const override { return m_changed; }
    OdUInt64 GetObjectHandle() const override { return m_handle; }

    // Before the change: the values as they are.
    void SnapshotProperties(const OdRxObject* object) { m_snapshot = KrBuildPropertySnapshot(object); }
    // After it: the properties whose values changed since.
    void CollectChanges(const OdRxObject* object);

private:
    OdRxClass* m_class = nullptr;
    CKrPropertySnapshot m_snapshot;
    std::vector<CKrPropertyChangedPtr> m_changed;
    OdUInt64 m_handle = 0;
};

class CKrSysVarChangedImpl : public CKrSysVarChanged
{
public:
    explicit CKrSysVarChangedImpl(const CKrString& name) : m_name(name) {}

    bool IsUserAction() const override { return false; }
    OdResBufPtr GetInputChain() const override { return OdResBufPtr(); }
    CKrActionRecordPtr clone() const override { return CKrActionRecordPtr(); }
    CKrString GetName() const override { return m_name; }
    OdResBufPtr GetValue() const override { return m_value; }
    // Keeps a copy of the buffer.
    void SetValue(const OdResBuf* value) { m_value = KrCopyResBuf(value); }

private:
    CKrString m_name;
    OdResBufPtr m_value;
};

class CKrCustomActionImpl : public CKrCustomAction
{
public:
    CKrCustomActionImpl(int kind, const std::vector<CKrCustomActionData>& data) : m_kind(kind), m_data(data) {}

    bool IsUserAction() const override { return false; }
    OdResBufPtr GetInputChain() const override { return OdResBufPtr(); }
    CKrActionRecordPtr clone() const override;
    int GetKind() const override { return m_kind; }
    int GetDataCount() const override { return int(m_data.size()); }
    const CKrCustomActionData& GetDataAt(int index) const override;

private:
    int m_kind;
    std::vector<CKrCustomActionData> m_data;
};

// What the recorder keeps for an object between its opening for a change
// and the end of the change: the pending record of the change.
class CKrObjectModifiedImpl;
class CKrObjectAttachment : public OdRxObject
{
    KR_RX_DECLARE_MEMBERS(CKrObjectAttachment)

    CKrObjectAttachment() = default;
    // Drops the reference to a record still pending.
    ~CKrObjectAttachment() override
    {
        if (record)
            record->release();
    }
    CKrObjectAttachment(const CKrObjectAttachment&) = delete;
    CKrObjectAttachment& operator=(const CKrObjectAttachment&) = delete;

    // The pending record, with one reference of its own.
    CKrObjectModifiedImpl* record = nullptr;
};
using CKrObjectAttachmentPtr = OdSmartPtr<CKrObjectAttachment>;
// The attachment's run-time class: OdError(eAlreadyRegistered) when it is
// registered, OdError(eNotRegistered) when it is not.
void RegisterObjectAttachmentClass();
void UnregisterObjectAttachmentClass();

// A new record of the class, referenced once.
template <class T, class... A>
OdSmartPtr<T> KrNewRecord(A&&... args)
{
    return OdRxObjectImpl<T>::createObject(std::forward<A>(args)...);
}

// Loads a record of the "action" element's type ("command", "input",
// "selection", "property"); null for another type.
CKrActionRecordPtr KrLoadActionElement(const CKrXmlElement& element);
// Appends to the parent an "action" element for each record that files
// keep, in order.
void KrSaveActionElements(const CKrActionRecordArray& records, CKrXmlElement& parent);
// The records of the element's "action" elements (the first one below it,
// then its siblings of that name), bad ones left out.
CKrActionRecordArray KrLoadActionElements(const CKrXmlElement& parent);
