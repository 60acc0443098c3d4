/*
 * Holds the registered browser in one atomic pointer, replaced without deleting the earlier one,
 * and takes the prefix from CKrFileData.
 */
#include "KrCloudBrowser.h"
#include "KrFileData.h"
#include <atomic>

namespace {
std::atomic<cloud::storage::IBrowser*> g_browser{nullptr};
} // namespace

CKrString KrCommonFile::IItem::GetCloudIdPrefix()
{
    return CKrFileData::CloudIdPrefix();
}

cloud::storage::IBrowser* GetPelvorBrowser()
{
    return g_browser.load();
}

void SetPelvorBrowser(cloud::storage::IBrowser* browser)
{
    g_browser = browser;
}
