#include "KrColorTheme.h"
#include <atomic>

namespace {
std::atomic<int> g_colorTheme{0};
} // namespace

int KrGetColorTheme()
{
    return g_colorTheme.load();
}

void KrSetColorTheme(int theme)
{
    g_colorTheme = theme;
}
