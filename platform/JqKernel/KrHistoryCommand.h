#pragma once
// One record of the command history: a command's names and flags, the
// inputs given to it, and the records of the commands run inside it.
#include "KrString.h"
#include "OdResBuf.h"
#include <memory>
#include <vector>

// One input given to a command, kept as the answer's result buffer.
class CKrHistoryArg
{
public:
    explicit CKrHistoryArg(const OdResBufPtr& value) : m_value(value) {}
    const OdResBufPtr& GetValue() const { return m_value; }
    // The input as the user would type it again; empty without a value.
    QString GetText() const;

private:
    OdResBufPtr m_value;
};

class CKrHistoryCommand
{
public:
    static std::unique_ptr<CKrHistoryCommand> Create(const CKrString& localName, const CKrString& globalName,
                                                     OdInt32 flags);

    const CKrString& GetLocalName() const { return m_localName; }
    const CKrString& GetGlobalName() const { return m_globalName; }
    OdInt32 GetFlags() const { return m_flags; }

    void AddInput(const CKrHistoryArg& input) { m_inputs.push_back(input); }
    const std::vector<CKrHistoryArg>& GetInputs() const { return m_inputs; }
    // The record takes the child over.
    void AddChild(std::unique_ptr<CKrHistoryCommand> child);
    const std::vector<std::unique_ptr<CKrHistoryCommand>>& GetChildren() const { return m_children; }

    // The record as text: the local name (or, for a record without a name,
    // nothing) followed by its inputs that have a text (a cancel has none),
    // separated by spaces; each child on a
    // line of its own, indented by two spaces per level; a final line feed.
    QString GetText() const;

    // The most top-level records a document keeps (0 or less: no limit).
    static int GetMaxHistorySize();
    static void SetMaxHistorySize(int size);
    // The time stamp written with a record to the session history.
    static QString GetHistoryTimestamp();

private:
    CKrHistoryCommand(const CKrString& localName, const CKrString& globalName, OdInt32 flags)
        : m_localName(localName), m_globalName(globalName), m_flags(flags)
    {
    }
    void AppendText(QString& text, int depth) const;

    CKrString m_localName;
    CKrString m_globalName;
    OdInt32 m_flags = 0;
    std::vector<CKrHistoryArg> m_inputs;
    std::vector<std::unique_ptr<CKrHistoryCommand>> m_children;
};
