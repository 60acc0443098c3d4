// A compatibility UI module for the loader's tests: its application object
// answers the calls it gets, so a test sees that they arrived.
#include <cstdint>

namespace {
// The module's own declaration; only the order of the operations is shared
// with the program.
class TestMFCUIApp
{
public:
    virtual void* Operation0() { return nullptr; }
    virtual void* Operation1() { return nullptr; }
    virtual void* Initialize() { return &initialized; }
    virtual void* Uninitialize() { return &uninitialized; }
    virtual void* SetResourceModule(void* module) { return module; }
    virtual void* Operation5(void* value) { return value; }
    virtual void* Operation6(std::uint32_t) { return nullptr; }
    virtual void* Operation7(void* value) { return value; }

    int initialized = 1;
    int uninitialized = 2;
};

TestMFCUIApp g_testMfcuiApp;
} // namespace

extern "C" __attribute__((visibility("default"))) TestMFCUIApp* GetKrMFCUI()
{
    return &g_testMfcuiApp;
}
