/*
 * Keeps commands in named groups, finds them by name and runs them with events fired around the
 * run. The mutex guards the group list alone; adding and removing release it before reactors are
 * called, so a reactor may use the stack and other threads are not held up. Running by name goes
 * through lookupCmd, then the reactors for an unknown name, and ends in the overload that takes a
 * command. Smart pointers held in local variables keep a command alive while reactors or its own
 * code change the list.
 */
#include "OdEdCommandStack.h"
#include "OdEditor.h"
#include <algorithm>

ODKIT_DEFINE_MEMBERS(OdEdCommandContext, OdRxObject, nullptr)
ODKIT_DEFINE_MEMBERS(OdEdCommand, OdRxObject, nullptr)
ODKIT_DEFINE_MEMBERS(OdEdCommandStack, OdRxObject, nullptr)

void OdEdCommandContext::setArbitraryData(const OdString& key, OdRxObject* data)
{
    if (data)
        m_data.insert(key, OdRxObjectPtr(data));
    else
        m_data.remove(key);
}

OdRxObjectPtr OdEdCommandContext::arbitraryData(const OdString& key) const
{
    // A key that was never set gives a null pointer, as QHash::value answers a default-constructed
    // one.
    return m_data.value(key);
}

namespace {
bool sameName(const OdString& a, const OdString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A global name that begins with one "_" (the untranslated form the
// command modules give their commands) is also found without it.
bool sameGlobalName(const OdString& global, const OdString& name)
{
    if (sameName(global, name))
        return true;
    // Global "_LINE" is found by "line", since the text after the first character is compared.
    // Global "LINE" is not found by "_LINE", and "__X" is found only by its full name.
    return global.startsWith(QLatin1Char('_')) && !name.startsWith(QLatin1Char('_')) &&
           global.midRef(1).compare(name, Qt::CaseInsensitive) == 0;
}
} // namespace

void OdEdCommandStack::addCommand(OdEdCommand* cmd)
{
    if (!cmd)
        throw OdError(eNullPtr, OdString("No command to add"));
    const OdString global = cmd->globalName();
    if (global.isEmpty())
        throw OdError(eInvalidInput, OdString("A command needs a global name"));
    const OdString group = cmd->groupName();
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        auto g = std::find_if(m_groups.begin(), m_groups.end(), [&](const Group& x) { return x.name == group; });
        if (g == m_groups.end()) {
            // The push may move the vector's storage, so the iterator has to be taken anew on the
            // next line.
            m_groups.push_back(Group{group, {}});
            g = m_groups.end() - 1;
        }
        // Only global names within this group are compared, so another group may hold the same
        // name; lookupCmd then answers the one in the earlier group.
        for (const OdEdCommandPtr& c : g->commands)
            if (sameName(c->globalName(), global))
                throw OdError(eDuplicateKey,
                              OdString("Command %1 is already registered in group %2").arg(global, group));
        g->commands.push_back(OdEdCommandPtr(cmd));
    }
    notifyReactors([&](OdEdCommandStackReactor* r) { r->commandAdded(cmd); });
}

OdEdCommandPtr OdEdCommandStack::lookupCmd(const OdString& name, int lookupFlags, const OdString& groupName) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const Group& g : m_groups) {
        if (!groupName.isEmpty() && g.name != groupName)
            continue;
        for (const OdEdCommandPtr& c : g.commands) {
            // Both names of a command are tried before the next command, so a local match on an
            // earlier command wins over a global match on a later one. Flags of 0 match nothing.
            if (((lookupFlags & kGlobalNames) && sameGlobalName(c->globalName(), name))
                || ((lookupFlags & kLocalNames) && sameName(c->localName(), name)))
                return c;
        }
    }
    return OdEdCommandPtr();
}

bool OdEdCommandStack::removeCmd(const OdString& groupName, const OdString& globalName)
{
    OdEdCommandPtr cmd;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (const Group& g : m_groups) {
            if (g.name != groupName)
                continue;
            // The full global name is needed here: "DELETE" does not remove "_DELETE", though
            // lookupCmd would find it.
            for (const OdEdCommandPtr& c : g.commands)
                if (sameName(c->globalName(), globalName))
                    cmd = c;
        }
    }
    return cmd && removeCmd(cmd.get());
}

bool OdEdCommandStack::removeCmd(OdEdCommand* cmd)
{
    if (!cmd)
        return false;
    OdEdCommandPtr keep(cmd); // the reactors see a live command
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Checked before the event, so that reactors hear nothing about a command the stack does
        // not hold.
        const bool present = std::any_of(m_groups.begin(), m_groups.end(), [&](const Group& g) {
            return std::find(g.commands.begin(), g.commands.end(), keep) != g.commands.end();
        });
        if (!present)
            return false;
    }
    // Fired without the lock and before the erase, so a reactor can still look the command up. The
    // list may change meanwhile, which is why the search below starts afresh.
    notifyReactors([&](OdEdCommandStackReactor* r) { r->commandWillBeRemoved(cmd); });
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (auto g = m_groups.begin(); g != m_groups.end(); ++g) {
        auto it = std::find(g->commands.begin(), g->commands.end(), keep);
        if (it == g->commands.end())
            continue;
        g->commands.erase(it);
        // A group goes with its last command, so groupNames lists no empty ones; a group of that
        // name added later takes its place at the end. Erasing ends the use of the iterator, hence
        // the return right after.
        if (g->commands.empty())
            m_groups.erase(g);
        return true;
    }
    return true; // a reactor removed it meanwhile
}

bool OdEdCommandStack::removeGroup(const OdString& groupName)
{
    // A copy is walked, because removeCmd erases from the group's own vector and finally the group
    // itself.
    const OdArray<OdEdCommandPtr> cmds = commandsInGroup(groupName);
    if (cmds.isEmpty())
        return false;
    for (const OdEdCommandPtr& c : cmds)
        removeCmd(c.get());
    return true;
}

void OdEdCommandStack::removeAll()
{
    // The names are a copy too; a group that a reactor adds during the walk is not visited.
    for (const OdString& group : groupNames())
        removeGroup(group);
}

OdArray<OdString> OdEdCommandStack::groupNames() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    OdArray<OdString> names;
    for (const Group& g : m_groups)
        names.append(g.name);
    return names;
}

OdArray<OdEdCommandPtr> OdEdCommandStack::commands() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    OdArray<OdEdCommandPtr> all;
    for (const Group& g : m_groups)
        all.insert(all.end(), g.commands.begin(), g.commands.end());
    return all;
}

OdArray<OdEdCommandPtr> OdEdCommandStack::commandsInGroup(const OdString& groupName) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const Group& g : m_groups)
        if (g.name == groupName)
            return OdArray<OdEdCommandPtr>(g.commands.begin(), g.commands.end());
    return OdArray<OdEdCommandPtr>();
}

void OdEdCommandStack::executeCommand(OdEdCommand* cmd, OdEdCommandContext* ctx)
{
    if (!cmd)
        throw OdError(eNullPtr, OdString("No command to execute"));
    // Holds the command through the run, even if it is removed from the stack while executing.
    OdEdCommandPtr keep(cmd);
    const OdString name = cmd->globalName();
    // The name and editor are taken once, so the editor's events keep the same name and target if
    // the command changes either. The reactor walks ask for the current editor each time.
    OdEditorPtr editor = odedEditor();
    // Outside the try block: an exception thrown by a reactor here leaves at once, and the command
    // is not executed.
    notifyReactors([&](OdEdCommandStackReactor* r) { r->commandWillStart(cmd, ctx); });
    if (editor)
        editor->fire_commandWillStart(name);
    try {
        // The OdEdCancel handler must stand before the general one, or a cancel would be reported
        // as a failure.
        cmd->execute(ctx);
    } catch (const OdEdCancel&) {
        notifyReactors([&](OdEdCommandStackReactor* r) { r->commandCancelled(cmd, ctx); });
        if (editor)
            editor->fire_commandCancelled(name);
        throw;
    } catch (...) {
        notifyReactors([&](OdEdCommandStackReactor* r) { r->commandFailed(cmd, ctx); });
        if (editor)
            editor->fire_commandFailed(name);
        throw;
    }
    // Also outside the try block, so an exception from a reactor at this point is not reported as
    // a failed command.
    notifyReactors([&](OdEdCommandStackReactor* r) { r->commandEnded(cmd, ctx); });
    if (editor)
        editor->fire_commandEnded(name);
}

void OdEdCommandStack::executeCommand(const OdString& name, OdEdCommandContext* ctx)
{
    OdEdCommandPtr cmd = lookupCmd(name);
    // A command supplied by a reactor is run but not registered, so the next call with this name
    // asks again.
    if (!cmd)
        cmd = odedFireUnknownCommand(this, name, ctx);
    if (!cmd)
        throw OdError(eKeyNotFound, OdString("Unknown command \"%1\"").arg(name));
    executeCommand(cmd.get(), ctx);
}

void OdEdCommandStack::addReactor(OdEdCommandStackReactor* reactor) { m_reactors.add(reactor); }

void OdEdCommandStack::removeReactor(OdEdCommandStackReactor* reactor) { m_reactors.remove(reactor); }

void OdEdCommandStack::notifyEditorReactors(const std::function<void(OdEdCommandStackReactor*)>& f)
{
    OdEditorPtr editor = odedEditor();
    OdRxEventImpl* events = OdRxEventImpl::cast(editor.get());
    if (!events)
        return;
    events->forEachReactor([&](OdRxEventReactor* r) {
        // The two reactor classes are unrelated, so only an object deriving from both passes this
        // cast. The second test keeps a reactor on both lists from being called twice.
        auto* stackReactor = dynamic_cast<OdEdCommandStackReactor*>(r);
        if (stackReactor && !m_reactors.contains(stackReactor))
            f(stackReactor);
    });
}

OdEdCommandStackPtr odedRegCmds()
{
    // Created on the first call, which C++ makes thread-safe for a local static; later calls share
    // the same stack.
    static OdEdCommandStack* const stack = new OdStaticRxObject<OdEdCommandStack>();
    return OdEdCommandStackPtr(stack);
}

OdEdCommandPtr odedFireUnknownCommand(OdEdCommandStack* stack, const OdString& name, OdEdCommandContext* ctx)
{
    OdEdCommandPtr found;
    if (!stack)
        return found;
    // The walk has no early stop, so after the first answer the remaining reactors are visited but
    // not asked.
    stack->notifyReactors([&](OdEdCommandStackReactor* r) {
        if (!found)
            found = r->unknownCommand(name, ctx);
    });
    return found;
}
