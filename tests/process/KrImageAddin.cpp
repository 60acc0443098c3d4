// An add-in of the screen cases that shows an image of its own through the
// C interface: KRIMAGE puts an opaque red image on the rectangle from
// (10,10) to (40,30) of the drawing, KRIMAGEINFO prints how often it was
// asked to paint and the size it was given the last time, KRIMAGEOFF takes
// the image away.
#include "KrAddin.h"

KRX_API_VERSION("2025_20");

namespace {
CKrUserImageTracker* g_image = nullptr;
int g_paints = 0;
int g_width = 0;
int g_height = 0;

int paintImage(CKrUserImageTracker*, KrUserImage* image, std::array<std::int32_t, 2> origin,
               std::array<std::int32_t, 2> extent, const double*, const double*, const double*, const double*, int,
               int, void*)
{
    ++g_paints;
    g_width = extent[0];
    g_height = origin[1];
    if (!image || !image->pixels)
        return 0;
    for (std::int32_t y = 0; y < image->height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(image->pixels) +
                                                     std::intptr_t(y) * image->bytesPerLine);
        for (std::int32_t x = 0; x < image->width; ++x)
            row[x] = 0xFFFF0000u;
    }
    return 0;
}

int imageOn()
{
    CKrAPI2* api = KRAPI();
    if (!api || g_image)
        return -5001;
    const double first[2] = {10, 10}, second[2] = {40, 30};
    g_image = api->CreateUserImageTracker(first, second, nullptr, &paintImage, nullptr);
    return g_image ? 5100 : -5001;
}

int imageInfo()
{
    if (CKrAPI2* api = KRAPI())
        api->PrintFormattedA("\nKRIMAGE %d %d %d\n", g_paints, g_width, g_height);
    return 5100;
}

int imageOff()
{
    CKrAPI2* api = KRAPI();
    if (!api || !g_image)
        return -5001;
    const int done = api->DeleteUserImageTracker(g_image);
    g_image = nullptr;
    return done;
}
} // namespace

KR_ADDIN_EXPORT int KrAddinEntry(int message, void*)
{
    return message == kKrAddinLoad || message == kKrAddinUnload ? 5100 : -5001;
}

KR_ADDIN_EXPORT int KrxEntryPoint(int message, void* host)
{
    if (message < kKrxInitialize || message > kKrxUnload)
        return -5001;
    if (message == kKrxInitialize && host) {
        auto* commands = static_cast<CKrxHost*>(host);
        commands->AddCommand("KRIMAGE", "KRIMAGE", &imageOn);
        commands->AddCommand("KRIMAGE", "KRIMAGEINFO", &imageInfo);
        commands->AddCommand("KRIMAGE", "KRIMAGEOFF", &imageOff);
    }
    return 5100;
}
