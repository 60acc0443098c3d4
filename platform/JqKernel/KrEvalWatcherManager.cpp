/*
 * Keeps one process-wide manager pointer in an atomic, so registering swaps it in a single step.
 */
#include "KrEvalWatcherManager.h"
#include <atomic>

namespace {
std::atomic<CKrEvalWatcherManager*> g_evalWatchers{nullptr};
}

CKrEvalWatcherManager* CKrEvalWatcherManager::Get() { return g_evalWatchers.load(); }

CKrEvalWatcherManager* CKrEvalWatcherManager::Register(CKrEvalWatcherManager* manager)
{
    return g_evalWatchers.exchange(manager);
}
