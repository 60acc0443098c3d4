/*
 * Keeps a sorted set of "group,global" entries in step with a command stack and can save it as a
 * text file. Attaching clears the set, fills it from the commands already on the stack and then
 * adds the reactor, whose callbacks insert and erase entries from there on. Set and reactor are
 * process-wide, so attaching a second stack drops the entries collected for the first.
 */
#include "KrRegisteredCommands.h"
#include <QDir>
#include <QSaveFile>

QString CKrCmdCountReactor::EntryText(const OdEdCommand* command)
{
    return QStringLiteral("%1,%2").arg(CKrString(command->groupName()), CKrString(command->globalName()));
}

void CKrCmdCountReactor::commandAdded(OdEdCommand* command)
{
    if (command)
        GetRegisteredCommandNames().insert(EntryText(command));
}

void CKrCmdCountReactor::commandWillBeRemoved(OdEdCommand* command)
{
    if (command)
        GetRegisteredCommandNames().erase(EntryText(command));
}

CKrCmdCountReactor& GetCmdCountReactor()
{
    static auto* const reactor = new OdStaticRxObject<CKrCmdCountReactor>();
    return *reactor;
}

std::set<QString>& GetRegisteredCommandNames()
{
    static auto* const names = new std::set<QString>();
    return *names;
}

void AttachCmdCountReactor(OdEdCommandStack* stack)
{
    if (!stack)
        return;
    std::set<QString>& names = GetRegisteredCommandNames();
    names.clear();
    for (const OdEdCommandPtr& command : stack->commands())
        names.insert(CKrCmdCountReactor::EntryText(command.get()));
    stack->addReactor(&GetCmdCountReactor());
}

void DetachCmdCountReactor(OdEdCommandStack* stack)
{
    if (stack)
        stack->removeReactor(&GetCmdCountReactor());
}

bool WriteUnloadedCommands(const QString& folder)
{
    QByteArray text;
    for (const QString& name : GetRegisteredCommandNames())
        if (!name.startsWith(QLatin1String("LISP_")))
            text += name.toUtf8() + '\n';
    if (text.isEmpty() || folder.isEmpty())
        return false;
    // QSaveFile writes to a temporary file that replaces the old one in commit(), so a failed
    // write keeps the older list.
    QSaveFile file(QDir(folder).filePath(QStringLiteral("UnloadedCommands.txt")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text);
    return file.commit();
}
