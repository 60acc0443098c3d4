#pragma once
// The image transform that image commands work with at the moment: the main
// window registers the helper that keeps it; the transform belongs to
// whoever set it.
class CKrImageTransform;

class CKrCustomImageTransformHelper
{
public:
    virtual ~CKrCustomImageTransformHelper() = default;
    virtual void SetCurrentTransform(CKrImageTransform* transform) = 0;
    virtual void ClearCurrentTransform() = 0;
    // Both answer the transform set last (null after a clear).
    virtual CKrImageTransform* GetCurrentTransform() const = 0;
    virtual CKrImageTransform* GetActiveTransform() const = 0;
};

// The registered helper, or null. The registration does not own it.
CKrCustomImageTransformHelper* GetCustomImageTransformHelper();
void SetCustomImageTransformHelper(CKrCustomImageTransformHelper* helper);
