#pragma once
// Commands, the command context and the kit's registered command stack.
#include "OdArray.h"
#include "OdReactorList.h"
#include "OdRxKitClass.h"
#include "OdSmartPtr.h"
#include "OdaCommon.h"
#include <QHash>
#include <functional>
#include <mutex>
#include <vector>

// What a command runs in: the document's face towards the command stack.
class OdEdCommandContext : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdEdCommandContext)

    // The drawing database of the context, or null.
    virtual OdRxObject* baseDatabase() = 0;
    // Named objects kept by the context; a null object removes the key.
    virtual void setArbitraryData(const OdString& key, OdRxObject* data);
    virtual OdRxObjectPtr arbitraryData(const OdString& key) const;

private:
    QHash<QString, OdRxObjectPtr> m_data;
};

class OdEdCommand : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdEdCommand)

    enum Flags : OdInt32
    {
        kNoFlags = 0,
        kTransparent = 0x1,    // may run inside another command
        kUsePickset = 0x2,     // uses the pickfirst selection
        kNoUndoMarker = 0x1000000,
        kKeepPickset = 0x4000000, // starting it leaves the pickfirst selection alone
    };

    virtual const OdString groupName() const = 0;
    virtual const OdString globalName() const = 0;
    // The translated name; the global one by default.
    virtual const OdString localName() const { return globalName(); }
    virtual OdInt32 flags() const { return kNoFlags; }
    virtual void execute(OdEdCommandContext* ctx) = 0;
    // An undefined command stays registered; command processors hide it.
    virtual void undefine(bool undefineIt) { m_undefined = undefineIt; }
    bool isUndefined() const { return m_undefined; }

private:
    bool m_undefined = false;
};

using OdEdCommandPtr = OdSmartPtr<OdEdCommand>;

class OdEdCommandStackReactor : public virtual OdRxObject
{
public:
    virtual void commandAdded(OdEdCommand* /*cmd*/) {}
    virtual void commandWillBeRemoved(OdEdCommand* /*cmd*/) {}
    virtual void commandWillStart(OdEdCommand* /*cmd*/, OdEdCommandContext* /*ctx*/) {}
    virtual void commandEnded(OdEdCommand* /*cmd*/, OdEdCommandContext* /*ctx*/) {}
    virtual void commandCancelled(OdEdCommand* /*cmd*/, OdEdCommandContext* /*ctx*/) {}
    virtual void commandFailed(OdEdCommand* /*cmd*/, OdEdCommandContext* /*ctx*/) {}
    // A command to run for a name that is not registered, or null.
    virtual OdEdCommandPtr unknownCommand(const OdString& /*name*/, OdEdCommandContext* /*ctx*/)
    {
        return OdEdCommandPtr();
    }
};

// Commands in named groups. Groups keep the order in which they were first
// used and commands their order of addition; command names compare without
// letter case, group names exactly.
//
// Command events go to the stack's reactors and then to every reactor of
// the current editor (odedEditor) that is an OdEdCommandStackReactor and is
// not on the stack as well; execution also fires the editor's own command
// events with the command's global name.
class OdEdCommandStack : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdEdCommandStack)

    enum LookupFlags
    {
        kGlobalNames = 1,
        kLocalNames = 2,
    };

    // Adds the command to its group. Throws OdError(eNullPtr) for null,
    // eInvalidInput for an empty global name and eDuplicateKey when the
    // group has a command of that global name.
    void addCommand(OdEdCommand* cmd);
    // The first command, group by group, whose global or local name (as the
    // flags ask) matches; only the named group when one is given. A global
    // name that begins with one "_" ("_DELETE") matches the name without it
    // as well.
    OdEdCommandPtr lookupCmd(const OdString& name, int lookupFlags = kGlobalNames | kLocalNames,
                             const OdString& groupName = OdString()) const;
    // False when there was no such command or group.
    bool removeCmd(const OdString& groupName, const OdString& globalName);
    bool removeCmd(OdEdCommand* cmd);
    bool removeGroup(const OdString& groupName);
    void removeAll();

    OdArray<OdString> groupNames() const;
    OdArray<OdEdCommandPtr> commands() const;
    OdArray<OdEdCommandPtr> commandsInGroup(const OdString& groupName) const;

    // Runs the command between commandWillStart and commandEnded; an
    // OdEdCancel fires commandCancelled and any other exception
    // commandFailed, and passes on.
    void executeCommand(OdEdCommand* cmd, OdEdCommandContext* ctx);
    // Runs the command of that name, asking the reactors for an unknown one;
    // throws OdError(eKeyNotFound) when none answers.
    void executeCommand(const OdString& name, OdEdCommandContext* ctx);

    void addReactor(OdEdCommandStackReactor* reactor);
    void removeReactor(OdEdCommandStackReactor* reactor);
    // Calls f for the stack's reactors, then for the editor's as above.
    template <class F>
    void notifyReactors(F&& f);

private:
    struct Group
    {
        OdString name;
        std::vector<OdEdCommandPtr> commands;
    };
    void notifyEditorReactors(const std::function<void(OdEdCommandStackReactor*)>& f);

    mutable std::recursive_mutex m_mutex;
    std::vector<Group> m_groups;
    OdReactorList<OdEdCommandStackReactor> m_reactors;
};

template <class F>
void OdEdCommandStack::notifyReactors(F&& f)
{
    m_reactors.forEach(f);
    notifyEditorReactors(f);
}

using OdEdCommandStackPtr = OdSmartPtr<OdEdCommandStack>;

OdEdCommandStackPtr odedRegCmds();
// Asks the stack's reactors (then the editor's, as notifyReactors does) for
// a command of that name; the first non-null answer wins.
OdEdCommandPtr odedFireUnknownCommand(OdEdCommandStack* stack, const OdString& name, OdEdCommandContext* ctx);
