#pragma once
// An action macro: a named list of records that is also a command, whose
// run plays the records back as input to the active document; and its file,
// one "*.am" XML document:
//   <macro name="Draw">
//       <action type="command" name="LINE">
//           <action type="input" mode="0" return_status="5100" result="…"/>
//       </action>
//   </macro>
// ("command" actions nest; "selection" actions hold one "interaction" per
// step with its "point" children; "property" actions carry the value and
// tag bytes. Values are Base64 of their value stream, KrEncodeResultValue.)
#include "KrActionMacro.h"
#include "KrCommand.h"

class CKrDocument;
class CKrXmlElement;

class CKrActionMacroImpl : public CKrActionMacro, public CKrCommand
{
public:
    CKrString GetName() const override { return m_name; }
    int GetRecordCount() const override;
    const CKrActionRecordPtr& GetRecordAt(int index) const override;
    // Writable access: the macro counts as changed.
    CKrActionRecordPtr& GetRecordAt(int index) override;

    const OdString groupName() const override { return OdString(CKrActionMacro::GroupName); }
    const OdString globalName() const override { return OdString(m_name); }
    const OdString localName() const override { return OdString(m_localName); }
    // Plays the records (Play).
    int Execute(OdEdCommandContext* context) override;

    void SetNames(const CKrString& name, const CKrString& localName);
    // Appends copies of the records macros keep, children with them.
    void CopyRecords(const CKrActionRecordArray& records);
    const CKrActionRecordArray& GetRecords() const;

    // Writes the file through a temporary file (the folder made first);
    // false, leaving an existing file as it was, when that fails. A written
    // macro counts as unchanged.
    bool SaveToFile(const CKrString& path) const;
    void SaveToElement(CKrXmlElement& root) const;
    // False for a file that cannot be read or is no XML; the macro then
    // keeps no records of it.
    bool LoadFromFile(const CKrString& path);
    bool LoadFromElement(const CKrXmlElement& root);
    // The macro's records stay in the file until first needed (listed by
    // name only); they are read from it then.
    void SetDeferredFile(const CKrString& path);
    // Whether the records are in memory (read, or never deferred).
    bool IsLoaded() const { return m_deferredFile.isEmpty() && !m_unreadable; }
    // Reads the deferred records; false when their file cannot be read.
    bool EnsureLoaded() const;

    // Changed since it was read or last written (a new macro is changed
    // until written).
    bool IsModified() const { return m_modified; }
    void SetModified(bool on) const { m_modified = on; }

    // Plays the records into the context's document as one undo step;
    // 5100, or -5002 when the user cancelled. A macro that plays in the
    // document already is refused (-5001).
    int Play(OdEdCommandContext* context);
    int Play(CKrDocument* document);

private:
    CKrString m_name;
    CKrString m_localName;
    // Read on first use from the deferred file.
    mutable CKrActionRecordArray m_records;
    mutable CKrString m_deferredFile;
    // The deferred file could not be read: the macro has no records and
    // is never written.
    mutable bool m_unreadable = false;
    mutable bool m_modified = true;
};
using CKrActionMacroImplPtr = OdSmartPtr<CKrActionMacroImpl>;

// A new, empty macro.
CKrActionMacroImplPtr CreateActionMacro();

// Why a name cannot name a macro, which is a command and a file in the
// action folder (empty: it can). Any character a file name may hold is
// taken except: "/", control characters and the double quote; blanks at
// either end, and (`typed`: a name given to a new macro, which the user
// plays by typing it) blanks anywhere; a first character that the command
// line reads as a prefix ("_", ".", "'") or as LISP ("(", "!"); and a name
// too long for a file name with ".am". A macro file of an earlier version
// whose name holds a blank is still read (`typed` false).
QString KrMacroNameProblem(const CKrString& name, bool typed = true);
bool KrIsValidMacroName(const CKrString& name);

// The "name" attribute of a macro file's root element, read without the
// rest of the file; false when the file cannot be read or begins with no
// element.
bool KrReadMacroFileName(const CKrString& path, CKrString& name);
