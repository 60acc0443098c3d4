#pragma once
// The kernel's dimension-bounding-box service, when a module provides it:
// it keeps the boxes that dimension rails align to.
class CKrDimBoundingBoxes
{
public:
    virtual ~CKrDimBoundingBoxes() = default;
};

// The registered service (not owned), or null while no module provides it.
CKrDimBoundingBoxes* GetKrDimBoundingBoxes();
void SetKrDimBoundingBoxes(CKrDimBoundingBoxes* service);
