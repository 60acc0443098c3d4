#pragma once
// A script engine for the shell's test cases: it runs no script, keeps a queue
// of expressions the case fills and counts the stops; registered as the
// application's script engine for its scope.
#include "KrCommandExpression.h"
#include "KrInterfaces.h"
#include "KrServices.h"
#include <QList>
#include <memory>

namespace KrShellTest {

class FakeScriptEngine : public CKrScriptEngine
{
public:
    FakeScriptEngine() : m_old(GetKrScriptEngine()) { SetKrScriptEngine(this); }
    ~FakeScriptEngine() override { SetKrScriptEngine(m_old); }
    FakeScriptEngine(const FakeScriptEngine&) = delete;
    FakeScriptEngine& operator=(const FakeScriptEngine&) = delete;

    bool RunScript(const CKrString&) override { return false; }
    void Reserved1() override {}
    void Reserved2() override {}
    bool RerunLastScript() override { return true; }
    bool IsScriptActive() const override { return active; }
    void SetScriptActive(bool on) override { active = on; }
    // A stop ends the running script: what it had left to run goes.
    void StopScripts() override
    {
        ++stops;
        queue.clear();
        active = false;
    }
    void AddHandler(CKrScriptEngineReactor*) override {}
    void RemoveHandler(CKrScriptEngineReactor*) override {}
    bool RunScriptText(const CKrString&) override { return false; }
    QList<std::shared_ptr<CKrCommandExpression>>& GetQueue() override { return queue; }
    int GetQueueCount() const override { return queue.size(); }

    QList<std::shared_ptr<CKrCommandExpression>> queue;
    bool active = false;
    int stops = 0;

private:
    CKrScriptEngine* m_old;
};

} // namespace KrShellTest
