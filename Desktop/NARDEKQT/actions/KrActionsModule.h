#pragma once
// What the actions subsystem offers the rest of the program besides the
// kernel's interfaces: the action-macro manager, a document's action
// recorder and the test utilities.
#include "KrActionMacro.h"
#include "KrActionRecorder.h"
#include <memory>

class CKrDocument;

// The program's action-macro manager (held by the system services).
std::unique_ptr<CKrActionMacroManager> CreateKrActionMacroManager();

// The action recorder of a document (held by the document, which outlives
// every use of it).
std::unique_ptr<CKrActionRecorder> CreateKrActionRecorder(CKrDocument* document);

// Creates the single test-utilities object and installs it (SetKrTestUtils).
void CreateTestUtils();
// Uninstalls and deletes it.
void DestroyTestUtils();
