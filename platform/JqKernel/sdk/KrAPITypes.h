#pragma once
// The small types of the C application interface (KrAPI.h): names, points,
// matrices, and the callbacks and handles that clients hand over. Kept
// apart so that the program's own headers can name them without the whole
// interface.
#include <array>
#include <cstdint>

// --- names, points, matrices -------------------------------------------------
typedef std::int64_t hvt_name[2];
typedef double hvt_point[3];
typedef double hvt_matrix[4][4];

// --- callbacks and handles ---------------------------------------------------
// A database or selection hook: called with the entity's name; its result
// code (-5001 refuses a selected entity).
typedef int (*hvt_hook_callback)(const std::int64_t* entity);
// The mouse hook: the event code (1 left press, 2 right release, 4 middle
// press) and two points (three doubles each).
typedef int (*hvt_mouse_callback)(int code, const double* first, const double* second);
// A drag's transformation: the cursor point in, the matrix to apply out.
typedef int (*hvt_drag_callback)(double point[3], double matrix[4][4]);
// A dialog's or tile's action (its packet: KrAPIDialogPackets.h).
struct hvt_callback_packetA;
struct hvt_callback_packetW;
typedef void (*hvt_dialog_callbackA)(hvt_callback_packetA* packet);
typedef void (*hvt_dialog_callbackW)(hvt_callback_packetW* packet);
typedef void* hvt_dialog;
typedef void* hvt_tile;
// A client-drawn image: the tracker, the image to paint on, (0, pixel
// height), (pixel width, 0), the first and second corners' x and y (twice),
// two zeros and the client's data. Its result is not used.
class CKrUserImageTracker;
// The image a client's routine paints on: width × height pixels of 32 bits
// (0xAARRGGBB, alpha premultiplied), the top row first, each row
// bytesPerLine bytes after the one before. A rectangle under 10 pixels on
// screen, or seen at a slant, has no image: width and height -1, no pixels.
struct KrUserImage
{
    std::int32_t width;
    std::int32_t height;
    std::int32_t bytesPerLine;
    std::uint32_t* pixels;
};
typedef int (*hvt_image_callback)(CKrUserImageTracker* tracker, KrUserImage* image,
                                  std::array<std::int32_t, 2> origin, std::array<std::int32_t, 2> extent,
                                  const double* first, const double* second, const double* firstAgain,
                                  const double* secondAgain, int, int, void* data);
