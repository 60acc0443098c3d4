#pragma once
// What the actions subsystem offers the rest of the program besides the
// kernel's interfaces: the action-macro manager and the test utilities.
#include "KrInterfaces.h"
#include <memory>

// The program's action-macro manager (held by the system services).
std::unique_ptr<CKrActionMacroManager> CreateKrActionMacroManager();

// Creates the single test-utilities object and installs it (SetKrTestUtils).
void CreateTestUtils();
// Uninstalls and deletes it.
void DestroyTestUtils();
