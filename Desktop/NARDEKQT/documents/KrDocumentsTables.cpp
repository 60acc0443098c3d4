/*
 * Recognises block-library drops by finding the marker anywhere in the dropped text.
 */
#include "KrDocumentsTables.h"

const QString kKrBlockLibraryDropMarker = QStringLiteral("BLOCKLIBRARY_");

bool KrIsBlockLibraryDrop(const QString& droppedText)
{
    return droppedText.contains(kKrBlockLibraryDropMarker, Qt::CaseSensitive);
}
