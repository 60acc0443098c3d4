#pragma once
// Stand-in for the image-library kit: the image libraries of one C
// interface object, made and destroyed with it and handed to its dialog
// host.
// TODO(KrImages): the image libraries themselves (adding, querying and
// deleting libraries of images) for the C interface's image operations.
class CKrImages
{
public:
    CKrImages() = default;
    virtual ~CKrImages() = default;
    CKrImages(const CKrImages&) = delete;
    CKrImages& operator=(const CKrImages&) = delete;
};
