#include "KrProxyNotice.h"

namespace {
CKrProxyNotice* g_notice = nullptr;
}

void CKrProxyNotice::Create(CKrDocumentManager& manager)
{
    if (g_notice)
        return;
    g_notice = new CKrProxyNotice(manager);
    manager.AddReactor(g_notice);
}

void CKrProxyNotice::Destroy()
{
    if (!g_notice)
        return;
    g_notice->m_manager.RemoveReactor(g_notice);
    delete g_notice;
    g_notice = nullptr;
}

CKrProxyNotice* CKrProxyNotice::Get()
{
    return g_notice;
}
