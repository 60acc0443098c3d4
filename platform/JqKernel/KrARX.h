#pragma once
// The object of an extended-API library: its factory "GetKrARX" answers one.
// Self-contained, so that such a library can be built against it alone.
// The library is also the plug-in host: it loads, warns and unloads the KRX
// plug-in modules (paths in UTF-8). A library that hosts no plug-ins keeps
// the defaults, which load nothing.

// What the program registers a plug-in module's things with: the host
// passes the module's load handle as the owner, and before it unloads the
// module it has everything that owner registered removed.
class CKrARXRegistrar
{
public:
    // The command NAME of the group, run by the module's function.
    virtual bool AddCommand(const void* owner, const char* group, const char* name, int (*function)()) = 0;
    // The owner's command of that group and name; false when it has none.
    virtual bool RemoveCommand(const void* owner, const char* group, const char* name) = 0;
    // Everything the owner registered goes; none of it calls the module again.
    virtual void RemoveOwned(const void* owner) = 0;

protected:
    ~CKrARXRegistrar() = default;
};

class CKrARX
{
public:
    // Starts the API.
    virtual void Start() = 0;
    // Stops the API.
    virtual void Stop() = 0;
    // Loads the plug-in module at the path; true when it is loaded (also
    // when it was already).
    virtual bool LoadModule(const char* /*path*/) { return false; }
    // Unloads it; true when it was loaded and is gone now.
    virtual bool UnloadModule(const char* /*path*/) { return false; }
    // Tells a loaded module that it will be unloaded soon.
    virtual void NotifyUnloading(const char* /*path*/) {}
    // Why the last load failed (empty when it did not, or nobody knows).
    virtual const char* GetLastError() const { return ""; }
    // Where the modules register their commands (none: they register
    // nothing). Not owned; it outlives the modules.
    virtual void SetRegistrar(CKrARXRegistrar* /*registrar*/) {}

protected:
    ~CKrARX() = default;
};
