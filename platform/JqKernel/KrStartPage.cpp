/*
 * Holds the enabled flag and the registered manager as two independent atomics, so registering a
 * manager does not enable the page and disabling the page keeps the manager.
 */
#include "KrStartPage.h"
#include <atomic>

namespace {
std::atomic<bool> g_startPageEnabled{false};
std::atomic<KrStartPage::CKrStartPageManager*> g_startPageManager{nullptr};
} // namespace

bool KrStartPage::IsEnabled() { return g_startPageEnabled.load(); }
void KrStartPage::SetEnabled(bool enabled) { g_startPageEnabled = enabled; }
KrStartPage::CKrStartPageManager* KrStartPage::GetKrStartPageManager() { return g_startPageManager.load(); }
void KrStartPage::SetKrStartPageManager(CKrStartPageManager* manager) { g_startPageManager = manager; }
