#pragma once
// The application's API helper: what the kernel and the maker's modules ask
// of the desktop (group files, the colour dialog, the GUI thread, the
// workspaces), the hooks that those modules may register, and the stack of
// the argument records of the input requests that run (innermost last).
// Registered with the kernel while it lives.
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
    CKrDragDropHandler* GetDragDropHandler() const override { return m_dragDropHandler; }
    void SetDragDropHandler(CKrDragDropHandler* handler) override { m_dragDropHandler = handler; }

    void PushInputCall(const void* arguments) override { m_inputCalls.push_back(arguments); }
    // Removes the last entry; nothing when the stack is empty.
    void PopInputCall() override;
    int GetInputCallCount() const override { return int(m_inputCalls.size()); }
    const void* GetTopInputCall() const override { return m_inputCalls.empty() ? nullptr : m_inputCalls.back(); }

    // The group goes through its own writer (a temporary file that replaces
    // the old one only when complete); with keepBackup the file it replaces
    // is kept as path + ".bak" (a copy made first, under path + ".$$$",
    // and put in place once the new file stands).
    bool SaveGroupFile(CKrUIGroup* group, bool keepBackup, const CKrString& path) override;
    // The colour dialog parented to the main window, started at the colour;
    // its answer is read by the kernel's one colour-text reader.
    int PickColor(OdCmEntityColor& color, bool flag) override;
    int GetWorkspaceCount() const override;
    CKrUIWorkspace* GetWorkspaceAt(int index) const override;
    CKrUIRibbonTab* GetCurrentRibbonTab() const override;
    void ActivateRibbonTab(CKrUIRibbonTab* tab) override;

private:
    std::vector<const void*> m_inputCalls;
    CKrNativeEventHook* m_nativeEventHook = nullptr;
    CKrIdleHook* m_idleHook = nullptr;
    CKrDragDropHandler* m_dragDropHandler = nullptr;
};
