#pragma once
// Kernel start and end, and the process-wide registry of the services that
// the application hands to the kernel. Every accessor answers null before
// its service is registered and after it is cleared.

void krInit();
void krUninit();
bool krIsInitialized();

#define KR_DECLARE_SERVICE(Type, Name) \
    class Type;                        \
    void SetKr##Name(Type* service);   \
    Type* GetKr##Name();

KR_DECLARE_SERVICE(CKrSystemServices, SystemServices)
KR_DECLARE_SERVICE(CKrResources, Resources)
KR_DECLARE_SERVICE(CKrScriptEngine, ScriptEngine)
KR_DECLARE_SERVICE(CKrTestUtils, TestUtils)
KR_DECLARE_SERVICE(CKrLispHelperUtils, LispHelperUtils)
KR_DECLARE_SERVICE(CKrAPIHelper, APIHelper)
KR_DECLARE_SERVICE(CKrSecurity, Security)
KR_DECLARE_SERVICE(CKrModuleHandler, ModuleHandler)
KR_DECLARE_SERVICE(CKrNARDEKQTGate, NARDEKQTGate)
KR_DECLARE_SERVICE(CKrAlloc, Alloc)
KR_DECLARE_SERVICE(CKrApplication, Application)
KR_DECLARE_SERVICE(CKrRibbonUI, RibbonUI)
KR_DECLARE_SERVICE(CKrIconHandler, IconHandler)

class CKrSession;
void krSetSession(CKrSession* session);
CKrSession* krSession();

// Defines the pair declared above (used once, in the kernel).
#define KR_DEFINE_SERVICE(Type, Name)                         \
    namespace {                                               \
    std::atomic<Type*> g_kr##Name{nullptr};                   \
    }                                                         \
    void SetKr##Name(Type* service) { g_kr##Name = service; } \
    Type* GetKr##Name() { return g_kr##Name.load(); }
