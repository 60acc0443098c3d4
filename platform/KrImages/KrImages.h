#pragma once
// Stand-in for the image-library kit: the image libraries of one C
// interface object, made and destroyed with it and handed to its dialog
// host, and the process-wide image libraries that the C interface's image
// operations reach through the static functions: named libraries holding
// named images, each with its file and a 16-bit image type. Names are
// found ignoring case.
#include <QString>

class CKrImages
{
public:
    CKrImages() = default;
    virtual ~CKrImages() = default;
    CKrImages(const CKrImages&) = delete;
    CKrImages& operator=(const CKrImages&) = delete;

    // Adds (or replaces) the image of the library, making the library;
    // nonzero on success, 0 for an empty library or image name.
    static int KCLB_AddImageLib(const QString& library, const QString& image, const QString& file,
                                unsigned short type);
    // Removes the image (an empty image name: the whole library); nonzero
    // when something was removed.
    static int KCLB_DelImageLib(const QString& library, const QString& image);
    // The image's type; 0 when there is no such image.
    static unsigned short KCLB_GetImageType(const QString& library, const QString& image);
    // The image's file; empty when there is no such image.
    static QString ImageFile(const QString& library, const QString& image);
};
