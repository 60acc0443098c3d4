#pragma once
// How object-snap points are marked in a view: the marker size and the
// icons of the snap kinds a tracker draws at a point.
#include <QPoint>

class QPainter;

class CKrOsnapPoint
{
public:
    // Half the width of a snap marker, in pixels.
    static int GetOsnapSize() { return s_osnapSize; }
    static void SetOsnapSize(int size) { s_osnapSize = size > 0 ? size : 1; }
    // Draws the icon of a snap kind centred at `at` (pixels), `size` its
    // half width: 5 the extended intersection (a cross with a small plus
    // at its upper right), 7 the apparent extended intersection (the same
    // inside a square). False for a kind without an icon (nothing drawn).
    static bool DrawIcon(QPainter& painter, int kind, const QPoint& at, int size);

private:
    static inline int s_osnapSize = 5;
};
