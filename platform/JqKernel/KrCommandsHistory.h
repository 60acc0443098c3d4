#pragma once
// The list of recent commands of a document, oldest first, with a browse
// cursor that the command window moves through it (Up and Down). The cursor
// stands between entries: 0 before the first, the count behind the last.
#include "KrString.h"
#include <QStringList>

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
    int GetCount() const { return m_commands.size(); }
    int GetCursor() const { return m_cursor; }
    void Clear();

private:
    QStringList m_commands;
    int m_cursor = 0;
};
