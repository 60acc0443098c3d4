#pragma once
// What a kernel raster image (CKrRasterImage) offers to code that reaches
// its images without the kernel's GUI library: its picture, read and
// filled. Found on an image with dynamic_cast.
#include <QImage>

class CKrRasterImageAccess
{
public:
    virtual ~CKrRasterImageAccess() = default;
    // Takes the picture; format code 4 stores it as 32-bit ARGB, any other
    // code keeps its format.
    virtual void Fill(const QImage& image, int formatCode) = 0;
    virtual const QImage& GetImage() const = 0;
};
