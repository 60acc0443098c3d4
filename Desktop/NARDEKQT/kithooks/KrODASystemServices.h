#pragma once
// The drawing kit's system services as the application answers them:
// module names, blocked modules and the keyboard poll of the user break.
#include "OdRxSystemServices.h"
#include <QElapsedTimer>

class CKrModuleHandler;

class CODASystemServices : public OdRxSystemServices
{
public:
    // The kit's build suffix of module file names.
    static constexpr const char* kModuleSuffix = "_24.7_17";

    CODASystemServices();

    // The handler whose blocked modules are refused (not owned; null: none).
    void SetModuleHandler(CKrModuleHandler* handler) { m_moduleHandler = handler; }
    CKrModuleHandler* GetModuleHandler() const { return m_moduleHandler; }

    // A bare name gets the build suffix and ".tx"; a name with an extension
    // stays as it is. A blocked module (its name without folder, extension
    // and suffix) resolves to nothing.
    OdString resolveModuleName(const OdString& name) override;

    // Polls the keyboard at most every 500 ms (false within 499 ms of the
    // last poll) and never in the automated-test mode. It takes every
    // pending keyboard event off the queue, answers true when one of them
    // presses Escape, and lets the other pending events be delivered.
    bool PollUserBreak();
    // Forgets the time of the last poll.
    void ResetUserBreakPoll() { m_lastPoll.invalidate(); }

private:
    CKrModuleHandler* m_moduleHandler = nullptr;
    QElapsedTimer m_lastPoll;
};
