#pragma once
// Constant texts of the drawing windows.
#include <QString>

// Dropped text holding this marker (case-sensitive) is a block-library item.
extern const QString kKrBlockLibraryDropMarker; // "BLOCKLIBRARY_"
bool KrIsBlockLibraryDrop(const QString& droppedText);
