#pragma once
// An application object for tests: the case's main window (null unless
// set), started up, not embedded unless set; its queues are its own, and
// it makes no input loops and loads no libraries. Tests override what they
// use.
#include "KrApplication.h"
#include "OdError.h"

class CKrApplicationStub : public CKrApplication
{
public:
    CKrSystemServices& GetSystemServices() override { return *GetKrSystemServices(); }
    CKrStartupSwitches& GetStartupSwitches() override { throw OdError(eNotImplemented); }
    bool IsEmbedding() const override { return embedding; }
    void SetStartupComplete() override {}
    bool IsStartupComplete() const override { return true; }
    void SetTranslators(const OdArray<QTranslator*>&) override {}
    void ReleaseATFBomb() override {}
    QMainWindow* GetMainWindow() const override { return window; }
    CKrMainFrame* GetMainFrame() const override { return nullptr; }
    void SetMainFrame(CKrMainFrame*) override {}
    QList<DeferredEntry>& GetDeferredQueue() override { return deferred; }
    QList<CKrCommandExpressionPtr>& GetExpressionList() override { return expressions; }
    std::unique_ptr<CKrInputLoop> CreateInputLoop() override { return nullptr; }
    void* LoadLibrary(const QString&) override { return nullptr; }

    QMainWindow* window = nullptr;
    bool embedding = false;
    QList<DeferredEntry> deferred;
    QList<CKrCommandExpressionPtr> expressions;
};
