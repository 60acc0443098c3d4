#pragma once
// The preview of a drawing file: the drawing is read from the file and the
// kit's core extension makes its thumbnail (CreateThumbnailBitmap), which
// is then drawn into a picture of the caller's. Made with Create, given
// back with Release.
#include "KrString.h"
#include <QImage>

class CKrPreviewBitmap
{
public:
    // The side of the square thumbnail that Load makes, in pixels.
    static constexpr int kPreviewSize = 256;

    static CKrPreviewBitmap* Create();
    void Release();

    // Reads the drawing of the file and makes its thumbnail: false when the
    // file is no readable drawing or no thumbnail is made (no core
    // extension, nothing to draw); the previous preview is gone either way.
    bool Load(const CKrString& file);
    // The thumbnail of the last Load; null before one or after a failed one.
    const QImage& GetImage() const { return m_image; }
    // Draws the thumbnail into the target, scaled to fit it with its
    // proportions kept and centred; the rest of the target is left as it
    // was. False (target untouched) without a thumbnail or for a null target.
    bool Draw(QImage& target) const;

private:
    CKrPreviewBitmap() = default;
    ~CKrPreviewBitmap() = default;
    QImage m_image;
};
