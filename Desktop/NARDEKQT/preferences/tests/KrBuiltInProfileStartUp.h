#pragma once
// The profile manager's built-in start-up for the managers a test makes,
// while the object lives. The running program (velmc /ut) has put its own
// start-up in place (the migration offer, its own switches and folders);
// that one belongs to the program's manager, not to the test's.
#include "KrProfileManagerImpl.h"
#include <functional>

class BuiltInProfileStartUp
{
public:
    BuiltInProfileStartUp() : m_previous(CKrProfileManagerImpl::SetStartUpProcedure({})) {}
    ~BuiltInProfileStartUp() { CKrProfileManagerImpl::SetStartUpProcedure(std::move(m_previous)); }
    BuiltInProfileStartUp(const BuiltInProfileStartUp&) = delete;
    BuiltInProfileStartUp& operator=(const BuiltInProfileStartUp&) = delete;

private:
    std::function<void(CKrProfileManagerImpl&)> m_previous;
};
