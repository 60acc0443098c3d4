#pragma once
// The test-utilities object installed in the kernel for the whole run.
#include "KrActionsModule.h"
#include "KrTestUtils.h"

class CKrTestUtilsImpl : public CKrTestUtils
{
};
