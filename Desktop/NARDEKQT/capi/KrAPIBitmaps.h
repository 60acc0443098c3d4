#pragma once
// The bitmaps that the C interface hands out (LoadBitmapA/W): a bitmap is
// an image in premultiplied ARGB kept by the program, and the handle the
// client gets is the key of that image in a process-wide table (never an
// address). The client gives the bitmap back with KrAPIReleaseBitmap.
#include <QImage>
#include <cstdint>

// A new entry for the image (converted to premultiplied ARGB); its handle,
// never 0.
std::int64_t KrAPIStoreBitmap(const QImage& image);
// The image of the handle; a null image for a handle that names none.
QImage KrAPIBitmapImage(std::int64_t handle);
// Forgets the bitmap; false for a handle that names none.
bool KrAPIReleaseBitmap(std::int64_t handle);
// Puts the image (converted to premultiplied ARGB) in place of the
// bitmap's; false for a handle that names none.
bool KrAPIReplaceBitmap(std::int64_t handle, const QImage& image);
