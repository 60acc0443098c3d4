#include "KrProductStyle.h"
#include <atomic>

namespace {
std::atomic<bool> g_darkDialogs{false};

// Product palette.
constexpr QRgb kPalette[] = {
    0xff1c4de0, // 0 accent
    0xff3a6cf4, // 1 accent, hover
    0xff0f2f99, // 2 accent, pressed
    0xfff0f0f0, // 3 light background
    0xff2b2b2b, // 4 dark background
    0xffd0d0d0, // 5 light frame
    0xff474747, // 6 dark frame
    0xffe6e6e6, // 7 text on dark backgrounds
    0xff5b5b5b, // 8 text on light backgrounds
    0xffe04a1c, // 9 warning
};
} // namespace

QColor KrProductStyle::GetQuorelColor(int role)
{
    if (role < 0 || role >= int(sizeof(kPalette) / sizeof(kPalette[0])))
        return QColor();
    return QColor::fromRgba(kPalette[role]);
}

bool KrProductStyle::IsDarkStyleDialogUsed()
{
    return g_darkDialogs.load();
}

void KrProductStyle::SetDarkStyleDialogUsed(bool used)
{
    g_darkDialogs = used;
}
