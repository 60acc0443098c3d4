/*
 * Holds the kernel's initialized flag, the session pointer and one atomic pointer for each
 * service, all false or null at the start. The setters store raw pointers and take no ownership,
 * so whoever registers an object has to clear it before that object dies. krUninit only lowers the
 * flag; the session and the services stay registered until they are set to null.
 */
#include "KrServices.h"
#include "KrDocumentManagerLookup.h"
#include "KrSystemServices.h"
#include "OdError.h"
#include "KrInterfaces.h"
#include "KrLogger.h"
#include <atomic>

namespace {
std::atomic<bool> g_krInitialized{false};
std::atomic<CKrSession*> g_krSession{nullptr};
} // namespace

void krInit()
{
    // The logger from the start: damage found in the first stored files
    // read (the machine registry of the crash folder) reaches the system
    // log, not only the error stream.
    (void)GetNewLogger();
    g_krInitialized = true;
}
void krUninit() { g_krInitialized = false; }
bool krIsInitialized() { return g_krInitialized.load(); }

KR_DEFINE_SERVICE(CKrSystemServices, SystemServices)
KR_DEFINE_SERVICE(CKrResources, Resources)
KR_DEFINE_SERVICE(CKrScriptEngine, ScriptEngine)
KR_DEFINE_SERVICE(CKrTestUtils, TestUtils)
KR_DEFINE_SERVICE(CKrLispHelperUtils, LispHelperUtils)
KR_DEFINE_SERVICE(CKrAPIHelper, APIHelper)
KR_DEFINE_SERVICE(CKrSecurity, Security)
KR_DEFINE_SERVICE(CKrModuleHandler, ModuleHandler)
KR_DEFINE_SERVICE(CKrNARDEKQTGate, NARDEKQTGate)
KR_DEFINE_SERVICE(CKrAlloc, Alloc)
KR_DEFINE_SERVICE(CKrApplication, Application)
KR_DEFINE_SERVICE(CKrRibbonUI, RibbonUI)
KR_DEFINE_SERVICE(CKrIconHandler, IconHandler)

void krSetSession(CKrSession* session) { g_krSession = session; }
CKrSession* krSession() { return g_krSession.load(); }

// The helper is looked up once and kept, so the destructor pops from the object that got the push
// even if the service is replaced in between.
KrInputCallScope::KrInputCallScope(const void* arguments) : m_helper(GetKrAPIHelper())
{
    if (m_helper)
        m_helper->PushInputCall(arguments);
}

KrInputCallScope::~KrInputCallScope()
{
    if (m_helper)
        m_helper->PopInputCall();
}

CKrDocumentManager* KrFindDocumentManager()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return nullptr;
    // GetDocumentManager returns a reference and cannot answer null, so its OdError is turned into
    // null here; other exceptions reach the caller.
    try {
        return &services->GetDocumentManager();
    } catch (const OdError&) {
        return nullptr;
    }
}
