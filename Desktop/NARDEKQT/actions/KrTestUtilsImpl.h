#pragma once
// The test-utilities object installed in the kernel for the whole run.
#include "KrTestUtils.h"

class CKrTestUtilsImpl : public CKrTestUtils
{
};

// Creates the single object and installs it (SetKrTestUtils).
void CreateTestUtils();
// Uninstalls and deletes it.
void DestroyTestUtils();
