#pragma once
// The version-management utilities of the kernel, when a module provides
// them: whether a drawing is kept under version management (its tab then
// shows the drawing's full path). Absent unless a module registers them.
class CKrDocument;

class CKrVersionManagerUtils
{
public:
    virtual ~CKrVersionManagerUtils() = default;
    virtual bool IsVersionManagedDocument(CKrDocument* document) = 0;
};

// The registered utilities (not owned), or null.
inline CKrVersionManagerUtils*& KrVersionManagerUtilsSlot()
{
    static CKrVersionManagerUtils* utils = nullptr;
    return utils;
}
inline CKrVersionManagerUtils* GetVersionManagerUtils() { return KrVersionManagerUtilsSlot(); }
inline void SetVersionManagerUtils(CKrVersionManagerUtils* utils) { KrVersionManagerUtilsSlot() = utils; }
