#pragma once
// The application's implementations of the drawing kit's hook interfaces.
#include "KrKitExtensions.h"

class CKrRootExtensionImpl : public CKrRootExtension
{
};

class CKrDbRootExtensionImpl : public CKrDbRootExtension
{
};

class CKrDbCoreExtensionImpl : public CKrDbCoreExtension
{
public:
    // Runs f on the GUI thread (KrThreadUtils) and returns when it has run.
    void ExecuteInMainThread(const std::function<void()>& f) override;
};

class CKrDbExtensionImpl : public CKrDbExtension
{
public:
    int GetMode() const override { return m_mode; }
    void SetMode(int mode) override { m_mode = mode; }

private:
    int m_mode = 0;
};

class CKrGeExtensionImpl : public CKrGeExtension
{
};
