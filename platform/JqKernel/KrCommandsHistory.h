#pragma once
// The list of recent commands of a document, oldest first, with a browse
// cursor that the command window moves through it (Up and Down). The cursor
// stands between entries: 0 before the first, the count behind the last.
#include "KrHistoryCommand.h"
#include "KrString.h"
#include "OdResBuf.h"
#include <QList>
#include <QStringList>
#include <deque>
#include <memory>
#include <vector>

class CKrDocument;

class CKrCommandsHistory
{
public:
    // Most entries kept; the oldest go first.
    static constexpr int kMaxEntries = 256;

    // Appends a command (an empty text is not kept) and puts the cursor
    // behind the last entry.
    void AddCommand(const CKrString& command);
    // With stepBack: the most recent entry, the cursor left behind the last
    // entry (two calls in a row give the same text). Without: the entry
    // before the cursor, which moves back onto it (browsing upwards; stays
    // at the first entry). Empty when the list is empty.
    CKrString GetLastCommand(bool stepBack);
    // The entry behind the cursor, which moves forward; empty once the
    // cursor is behind the last entry.
    CKrString GetNextCommand();
    // The most recent entry, the cursor left where it is; empty when the
    // list is empty.
    CKrString PeekLastCommand() const { return CKrString(m_commands.isEmpty() ? QString() : m_commands.last()); }
    int GetCount() const { return m_commands.size(); }
    int GetCursor() const { return m_cursor; }
    void Clear();

    // Input values given at prompts, oldest first (at most kMaxEntries).
    // TODO(commandline): the prompts remember their values here, per
    // prompt kind.
    // Appends a value; the next GetPreviousValue starts from it again.
    void AddInputValue(const OdResBufPtr& value);
    // The value before the value cursor (the most recent one first); each
    // call steps one further back and stays at the oldest. False, with out
    // unchanged, when none is remembered. The flag is the prompts'.
    bool GetPreviousValue(OdResBufPtr& out, int flag);
    // The Up and Down keys: the value before or after the cursor; Down at
    // the newest gives null.
    OdResBufPtr GetPreviousValue(bool showPoint);
    OdResBufPtr GetNextValue(bool showPoint);
    // The next GetPreviousValue starts from the most recent value again.
    void ResetValueCursor() { m_valueCursor = m_values.size(); }

    // The document whose records these are (its id goes with each line of
    // the session history); the owning document sets it.
    void SetDocument(const CKrDocument* document) { m_document = document; }

    // Command records. A record begun while another is open becomes its
    // child; a top-level one is kept and written to the session history
    // ("[document id] {time stamp} text"), unless bit 0x2000 of the host
    // variable DEBUGMODE2 is set. Null closes the current record.
    void BeginCommandRecord(const CKrString& localName, const CKrString& globalName, OdInt32 flags);
    void EndCommandRecord();
    // A record for text that named no command: no names, flags -1, the text
    // its first input. An empty text closes the current record.
    void BeginUnknownCommandRecord(const CKrString& text);
    // The innermost open record, or null.
    CKrHistoryCommand* GetCurrentRecord() const { return m_openRecords.empty() ? nullptr : m_openRecords.back(); }
    // Once the top-level records exceed the maximum
    // (CKrHistoryCommand::GetMaxHistorySize) by a fifth, the oldest go
    // until the maximum plus the open records remain.
    void TrimRecords();
    const std::vector<std::unique_ptr<CKrHistoryCommand>>& GetRecords() const { return m_records; }

private:
    void AddRecord(std::unique_ptr<CKrHistoryCommand> record);
    void WriteSessionLine(const CKrHistoryCommand& record) const;

    QStringList m_commands;
    int m_cursor = 0;
    QList<OdResBufPtr> m_values;
    int m_valueCursor = 0;
    std::vector<std::unique_ptr<CKrHistoryCommand>> m_records;
    std::deque<CKrHistoryCommand*> m_openRecords;
    const CKrDocument* m_document = nullptr;
};
