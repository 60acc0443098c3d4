/*
 * Stores the one finder pointer without owning it; access to it is not locked.
 */
#include "KrOleEmbedding.h"

namespace {
CKrOleEmbeddingFinder* g_oleEmbeddingFinder = nullptr;
} // namespace

CKrOleEmbeddingFinder* GetKrOleEmbeddingFinder()
{
    return g_oleEmbeddingFinder;
}

void SetKrOleEmbeddingFinder(CKrOleEmbeddingFinder* finder)
{
    g_oleEmbeddingFinder = finder;
}
