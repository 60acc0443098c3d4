#pragma once
// A client-drawn image in a rectangle of the drawing (the C interface's
// image tracker): the client's routine paints an image of the rectangle's
// size on screen.
#include "KrAPITypes.h"

// What the client paints on (KrUserImage): an opaque handle to a 32-bit
// image. The client's routine is the C interface's hvt_image_callback.
using KrUserImageCallback = hvt_image_callback;
