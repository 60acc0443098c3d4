/*
 * Keeps two process-wide pointers in atomics, so a setter on one thread does not race a getter on
 * another; neither object is deleted here.
 */
#include "KrARXEngine.h"
#include "KrDimBoundingBoxes.h"
#include <atomic>

namespace {
std::atomic<CKrARXEngine*> g_arxEngine{nullptr};
std::atomic<CKrDimBoundingBoxes*> g_dimBoundingBoxes{nullptr};
} // namespace

CKrARXEngine* GetKrARXEngine() { return g_arxEngine.load(); }
void SetKrARXEngine(CKrARXEngine* engine) { g_arxEngine = engine; }
CKrDimBoundingBoxes* GetKrDimBoundingBoxes() { return g_dimBoundingBoxes.load(); }
void SetKrDimBoundingBoxes(CKrDimBoundingBoxes* service) { g_dimBoundingBoxes = service; }
