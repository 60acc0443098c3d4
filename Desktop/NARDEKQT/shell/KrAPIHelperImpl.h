#pragma once
// The application's API helper: the hooks that the maker's libraries may
// register, and the stack of the argument records of the input requests
// that run (innermost last). Registered with the kernel while it lives.
#include "KrInterfaces.h"
#include <vector>

class CKrAPIHelperImpl : public CKrAPIHelper
{
public:
    CKrAPIHelperImpl();
    ~CKrAPIHelperImpl() override;
    CKrAPIHelperImpl(const CKrAPIHelperImpl&) = delete;
    CKrAPIHelperImpl& operator=(const CKrAPIHelperImpl&) = delete;

    CKrNativeEventHook* GetNativeEventHook() const override { return m_nativeEventHook; }
    CKrIdleHook* GetIdleHook() const override { return m_idleHook; }
    void SetNativeEventHook(CKrNativeEventHook* hook) { m_nativeEventHook = hook; }
    void SetIdleHook(CKrIdleHook* hook) { m_idleHook = hook; }

    void PushInputCall(const void* arguments) override { m_inputCalls.push_back(arguments); }
    // Removes the last entry; nothing when the stack is empty.
    void PopInputCall() override;
    int GetInputCallCount() const override { return int(m_inputCalls.size()); }
    const void* GetTopInputCall() const override { return m_inputCalls.empty() ? nullptr : m_inputCalls.back(); }

private:
    std::vector<const void*> m_inputCalls;
    CKrNativeEventHook* m_nativeEventHook = nullptr;
    CKrIdleHook* m_idleHook = nullptr;
};
