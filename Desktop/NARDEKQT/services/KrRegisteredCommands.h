#pragma once
// The names of every command registered in the drawing kit's command
// stack, kept by a command-stack reactor: "group,global", sorted by QString
// comparison, without duplicates.
#include "KrString.h"
#include "OdEdCommandStack.h"
#include <QStringList>
#include <set>

class CKrCmdCountReactor : public OdEdCommandStackReactor
{
public:
    // "%1,%2": the command's group name and global name.
    static QString EntryText(const OdEdCommand* command);
    void commandAdded(OdEdCommand* command) override;
    void commandWillBeRemoved(OdEdCommand* command) override;
};

// The process-wide reactor (never deleted) and its set.
CKrCmdCountReactor& GetCmdCountReactor();
std::set<QString>& GetRegisteredCommandNames();
// Adds the reactor to the stack, its set starting from the stack's commands.
void AttachCmdCountReactor(OdEdCommandStack* stack);
void DetachCmdCountReactor(OdEdCommandStack* stack);

// Writes "UnloadedCommands.txt" into the folder: every registered name that
// does not begin with "LISP_", in order, as UTF-8 lines ending with a line
// feed. Without such names nothing is written and an older file stays.
// Answers whether the file was written.
bool WriteUnloadedCommands(const QString& folder);
