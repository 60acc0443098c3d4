#include "KrTestUtilsImpl.h"
#include "KrServices.h"

void CreateTestUtils()
{
    if (!GetKrTestUtils())
        SetKrTestUtils(new CKrTestUtilsImpl);
}

void DestroyTestUtils()
{
    CKrTestUtils* utils = GetKrTestUtils();
    SetKrTestUtils(nullptr);
    delete utils;
}
