// A compatibility UI module for the loader's tests: its application object
// answers the calls it gets, so a test sees that they arrived.
#include "KrInterfaces.h"

namespace {
// The program's interface, so that the object is what the program calls
// (its type information is the program's, see the module's CMake lines).
class TestMFCUIApp final : public CKrMFCUIApp
{
public:
    void* Operation0() override { return nullptr; }
    // The resource module it was given last (the tests ask for it here).
    void* Operation1() override { return resourceModule; }
    void* Initialize() override { return &initialized; }
    void* Uninitialize() override { return &uninitialized; }
    void* SetResourceModule(void* module) override
    {
        resourceModule = module;
        return module;
    }
    void* Operation5(void* value) override { return value; }
    void* Operation6(quint32) override { return nullptr; }
    void* Operation7(void* value) override { return value; }

    int initialized = 1;
    int uninitialized = 2;
    void* resourceModule = nullptr;
};

TestMFCUIApp g_testMfcuiApp;
} // namespace

extern "C" __attribute__((visibility("default"))) CKrMFCUIApp* GetKrMFCUI()
{
    return &g_testMfcuiApp;
}
