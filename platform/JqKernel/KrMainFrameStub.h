#pragma once
// A main frame for tests: no window, no status bar, no docks; the UI counts
// as ready and never busy, hand-over messages are refused and the drawing
// aids' switches do nothing. Tests override what they use.
#include "KrMainFrame.h"

class CKrMainFrameStub : public CKrMainFrame
{
public:
    QWidget* GetWidget() override { return nullptr; }
    CKrStatusBar* GetStatusBar() override { return nullptr; }
    QMdiArea* GetMdiArea() const override { return nullptr; }
    CKrCommandWindow* GetCommandWindow() const override { return nullptr; }
    QDockWidget* GetCommandWindowDock() const override { return nullptr; }
    void SetUIReady() override {}
    bool IsUIReady() const override { return true; }
    void SetBusy(bool) override {}
    bool IsBusy() const override { return false; }
    const QStringList& GetDrawingsToOpen() const override { return m_noDrawings; }
    void HandleMessage(const QString&, bool& result) override { result = false; }
    void SetStatusBarToggle(const QString&, bool) override {}
    bool IsStatusBarToggleChecked(const QString&) const override { return false; }
    void SwitchDrawingAid(const QString&, bool) override {}

private:
    QStringList m_noDrawings;
};
