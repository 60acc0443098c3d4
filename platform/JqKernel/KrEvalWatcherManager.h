#pragma once
// The manager of evaluation watchers, which a module of the maker's
// libraries registers; none by default.
class CKrEvalWatcherManager
{
public:
    virtual ~CKrEvalWatcherManager() = default;
    // Switches the watchers of that kind on or off.
    virtual void SetWatching(int kind, bool on) = 0;
    // Hands the argument to the watchers; their answer.
    virtual void* Call(void* argument) = 0;

    static CKrEvalWatcherManager* Get();
    // Registers the manager (null: none); answers the one it replaces.
    static CKrEvalWatcherManager* Register(CKrEvalWatcherManager* manager);
};
