/*
 * Holds one process-wide pointer in an atomic, so lookup and replacement are each a single
 * indivisible step.
 */
#include "KrColorPickerAccess.h"
#include <atomic>

namespace {
std::atomic<CKrColorPickerAccess*> g_colorPickerAccess{nullptr};
}

CKrColorPickerAccess* CKrColorPickerAccess::Get() { return g_colorPickerAccess.load(); }

CKrColorPickerAccess* CKrColorPickerAccess::Register(CKrColorPickerAccess* access)
{
    return g_colorPickerAccess.exchange(access);
}
