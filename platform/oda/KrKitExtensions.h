#pragma once
// The application's hook interfaces that this build of the drawing kit
// calls, each registered with its setter (null unregisters). The kit does
// not own the registered objects.
#include <functional>

class CKrRootExtension
{
public:
    virtual ~CKrRootExtension() = default;
};

class CKrDbRootExtension
{
public:
    virtual ~CKrDbRootExtension() = default;
};

class CKrDbCoreExtension
{
public:
    virtual ~CKrDbCoreExtension() = default;
    // Runs f on the application's GUI thread and returns when it has run.
    virtual void ExecuteInMainThread(const std::function<void()>& f) = 0;
    // Through the registered hook; without one f runs on the calling thread.
    static void StaticExecuteInMainThread(const std::function<void()>& f);
};

class CKrDbExtension
{
public:
    virtual ~CKrDbExtension() = default;
    // A value that the kit's callers set and read; the hook only stores it.
    virtual int GetMode() const = 0;
    virtual void SetMode(int mode) = 0;
};

class CKrGeExtension
{
public:
    virtual ~CKrGeExtension() = default;
};

void SetKrRootExtension(CKrRootExtension* extension);
CKrRootExtension* GetKrRootExtension();
void SetKrDbRootExtension(CKrDbRootExtension* extension);
CKrDbRootExtension* GetKrDbRootExtension();
void SetKrDbCoreExtension(CKrDbCoreExtension* extension);
CKrDbCoreExtension* GetKrDbCoreExtension();
void SetKrDbExtension(CKrDbExtension* extension);
CKrDbExtension* GetKrDbExtension();
void SetKrGeExtension(CKrGeExtension* extension);
CKrGeExtension* GetKrGeExtension();
