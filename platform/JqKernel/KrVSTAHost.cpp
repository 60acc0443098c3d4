/*
 * Keeps the installed macro host and the global callback as process-wide pointers, both null until
 * set, and implements the in-memory host. The pointers have no lock, and the host is not owned, so
 * whoever installs it must clear it before destroying it.
 */
#include "KrVSTAHost.h"
#include <algorithm>

namespace KrVSTAHostLocal {
CKrVSTAHost*& installedHost()
{
    static CKrVSTAHost* host = nullptr;
    return host;
}

KrGlobalCallback& installedCallback()
{
    static KrGlobalCallback callback = nullptr;
    return callback;
}
} // namespace KrVSTAHostLocal

bool CKrMemoryVSTAHost::RunMacro(const std::string& name, void* global)
{
    // Unknown names are refused and leave no trace; for known ones ran and ranWith grow together,
    // so equal indexes belong to one run.
    if (std::find(names.begin(), names.end(), name) == names.end())
        return false;
    ran.push_back(name);
    ranWith.push_back(global);
    return true;
}

bool CKrMemoryVSTAHost::OpenEditor(const std::string& name)
{
    // Unlike running, this accepts names not in the list, including an empty one.
    edited.push_back(name);
    return true;
}

bool CKrMemoryVSTAHost::DeleteMacro(const std::string& name)
{
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
        return false;
    names.erase(found);
    return true;
}

CKrVSTAHost* KrGetVSTAHost()
{
    return KrVSTAHostLocal::installedHost();
}

void KrSetVSTAHost(CKrVSTAHost* host)
{
    KrVSTAHostLocal::installedHost() = host;
}

void KrSetGlobalCallback(KrGlobalCallback callback)
{
    KrVSTAHostLocal::installedCallback() = callback;
}

void* InvokeGlobalCallback()
{
    KrGlobalCallback callback = KrVSTAHostLocal::installedCallback();
    return callback ? callback() : nullptr;
}

bool CKrCommandVSTAAbstract::StartVSTA()
{
    return KrGetVSTAHost() != nullptr;
}
