#pragma once
// A client-drawn image in a rectangle of the drawing (the C interface's
// image tracker): the client's routine paints an image of the rectangle's
// size on screen.
#include <array>
#include <cstdint>

class CKrUserImageTracker;
// What the client paints on: an opaque handle to a 32-bit image.
struct KrUserImage;

// The client's routine: the tracker, the image, (0, pixel height), (pixel
// width, 0), the first and second corners' x and y (twice), two zeros and
// the client's data. Its result is not used.
using KrUserImageCallback = int (*)(CKrUserImageTracker* tracker, KrUserImage* image,
                                    std::array<std::int32_t, 2> origin, std::array<std::int32_t, 2> extent,
                                    const double* first, const double* second, const double* firstAgain,
                                    const double* secondAgain, int, int, void* data);
