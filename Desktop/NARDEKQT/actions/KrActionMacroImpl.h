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
    int GetRecordCount() const override { return int(m_records.size()); }
    const CKrActionRecordPtr& GetRecordAt(int index) const override;
    CKrActionRecordPtr& GetRecordAt(int index) override;

    const OdString groupName() const override { return OdString(CKrActionMacro::GroupName); }
    const OdString globalName() const override { return OdString(m_name); }
    const OdString localName() const override { return OdString(m_localName); }
    // Plays the records (Play).
    int Execute(OdEdCommandContext* context) override;

    void SetNames(const CKrString& name, const CKrString& localName);
    // Appends copies of the records macros keep, children with them.
    void CopyRecords(const CKrActionRecordArray& records);
    const CKrActionRecordArray& GetRecords() const { return m_records; }

    // Writes the file through a temporary file (the folder made first);
    // false, leaving an existing file as it was, when that fails.
    bool SaveToFile(const CKrString& path) const;
    void SaveToElement(CKrXmlElement& root) const;
    // False for a file that cannot be read or is no XML; the macro then
    // keeps no records of it.
    bool LoadFromFile(const CKrString& path);
    bool LoadFromElement(const CKrXmlElement& root);

    // Plays the records into the context's document as one undo step;
    // 5100, or -5002 when the user cancelled. A macro that plays in the
    // document already is refused (-5001).
    int Play(OdEdCommandContext* context);
    int Play(CKrDocument* document);

private:
    CKrString m_name;
    CKrString m_localName;
    CKrActionRecordArray m_records;
};
using CKrActionMacroImplPtr = OdSmartPtr<CKrActionMacroImpl>;

// A new, empty macro.
CKrActionMacroImplPtr CreateActionMacro();

// Whether a name may name a macro (and so a command and a file in the action
// folder): letters, digits, "_" and "-", not beginning with "_".
bool KrIsValidMacroName(const CKrString& name);
