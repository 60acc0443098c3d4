#pragma once
// The C interface's input functions: they ask the user-input service of the
// active document (the document of the call).
#include "KrAPI.h"
#include "KrUserImage.h"

class CKrDocument;
class CKrUserImageTracker;

// The graphic read (see CKrUserIO::GrRead); -5001 without an active
// document.
int KrAPIGrRead(int trackFlags, int* type, hvt_resbufW* result, int tracking);
// Tracked input with the prompt (UTF-16, null-terminated; null is an empty
// prompt) as a new list (free it with the interface's ReleaseResBufChainW); null without an
// active document.
hvt_resbufW* KrAPIGetTrackedInput(const char16_t* prompt, int trackerFlags);
// Shows the client's image in the rectangle of the two corners (x and y
// each, z 0) of the document until KrAPIRemoveUserImage; null when the
// document shows none. The image is registered: only registered images are
// ever removed.
CKrUserImageTracker* KrAPIInstallUserImage(CKrDocument* document, const double first[2], const double second[2],
                                           KrUserImageCallback callback, void* data);
// The same on the active document.
CKrUserImageTracker* KrAPISetUserImage(const double first[2], const double second[2], KrUserImageCallback callback,
                                       void* data);
// Takes a registered image away; false for a handle that names none (nothing
// is touched then) or whose document has closed.
bool KrAPIRemoveUserImage(CKrUserImageTracker* image);
