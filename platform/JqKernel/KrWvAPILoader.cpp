/*
 * Holds the program-wide pointers to the Wv API helper and manager, and the loader's state. The
 * pointers are atomic, so threads may set and read them concurrently, but the objects are not
 * owned here and have to outlive their use.
 */
#include "KrWvAPILoader.h"
#include <atomic>

namespace {
std::atomic<CKrWvAPIHelper*> g_wvApiHelper{nullptr};
std::atomic<CKrWvAPIManager*> g_wvApiManager{nullptr};
} // namespace

CKrWvAPIManager* GetKrWvAPIManager()
{
    return g_wvApiManager.load();
}

void SetKrWvAPIManager(CKrWvAPIManager* manager)
{
    g_wvApiManager = manager;
}

void SetWvAPIHelper(CKrWvAPIHelper* helper)
{
    g_wvApiHelper = helper;
}

CKrWvAPIHelper* GetWvAPIHelper()
{
    return g_wvApiHelper.load();
}

CKrWvAPILoader& CKrWvAPILoader::Get()
{
    static CKrWvAPILoader loader;
    return loader;
}

void CKrWvAPILoader::Init(bool enabled)
{
    m_initialized = true;
    m_enabled = enabled;
}

bool CKrWvAPILoader::LoadModule(bool /*delayed*/, bool /*silent*/)
{
    // There is no Wv API module to load.
    m_moduleLoaded = false;
    return false;
}

void CKrWvAPILoader::UnloadModule()
{
    m_moduleLoaded = false;
}

void CKrWvAPILoader::Uninit()
{
    // All three flags end up false, so a later Init starts afresh.
    UnloadModule();
    m_initialized = false;
    m_enabled = false;
}
