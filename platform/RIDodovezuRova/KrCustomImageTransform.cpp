/*
 * Keeps one process-wide helper pointer in an atomic, so that registering and reading it need no
 * lock.
 */
#include "KrCustomImageTransform.h"
#include <atomic>

namespace {
std::atomic<CKrCustomImageTransformHelper*> g_imageTransformHelper{nullptr};
}

CKrCustomImageTransformHelper* GetCustomImageTransformHelper() { return g_imageTransformHelper.load(); }

void SetCustomImageTransformHelper(CKrCustomImageTransformHelper* helper) { g_imageTransformHelper.store(helper); }
