/*
 * Passes input requests from the C interface to the active document's wrapper, and installs and
 * removes client images through a document's user-input service. Each installed image is entered
 * in one shared map with its document. Removal starts from that map, so a handle must have been
 * installed here before it can be taken away.
 */
#include "KrAPIUserInput.h"
#include "KrDocumentManager.h"
#include "KrHvtWrapper.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUserIO.h"
#include <string>
#include <map>

namespace {
CKrDocument* krActiveDocument()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
}
} // namespace

int KrAPIGrRead(int trackFlags, int* type, hvt_resbufW* result, int tracking)
{
    CKrDocument* document = krActiveDocument();
    CHvtWrapper* api = document ? document->GetHvtWrapper() : nullptr;
    return api ? api->GrReadW(trackFlags, type, result, tracking) : -5001;
}

hvt_resbufW* KrAPIGetTrackedInput(const char16_t* prompt, int trackerFlags)
{
    CKrDocument* document = krActiveDocument();
    CHvtWrapper* api = document ? document->GetHvtWrapper() : nullptr;
    if (!api)
        return nullptr;
    // Held in a local so that the pointer given to the wrapper lasts through the call.
    const std::wstring text = (prompt ? QString::fromUtf16(prompt) : QString()).toStdWString();
    return api->TrackedInputW(text.c_str(), trackerFlags);
}

namespace {
// The images that the interface made, with the document that shows each:
// a client's handle is only ever looked up here, never taken as an object.
std::map<CKrUserImageTracker*, CKrDocument*>& userImages()
{
    // Created on first use and shared by all calls; it does not own the images or the documents.
    static std::map<CKrUserImageTracker*, CKrDocument*> images;
    return images;
}
} // namespace

CKrUserImageTracker* KrAPIInstallUserImage(CKrDocument* document, const double first[2], const double second[2],
                                           KrUserImageCallback callback, void* data)
{
    CKrUserIO* io = document ? document->GetUserIO() : nullptr;
    if (!io || !first || !second)
        return nullptr;
    CKrUserImageTracker* image = io->InstallUserImage(OdGePoint3d(first[0], first[1], 0.0),
                                                      OdGePoint3d(second[0], second[1], 0.0), callback, data);
    // A failed install leaves no entry. If an address is used again for a new image, the new
    // document replaces the old one.
    if (image)
        userImages()[image] = document;
    return image;
}

CKrUserImageTracker* KrAPISetUserImage(const double first[2], const double second[2], KrUserImageCallback callback,
                                       void* data)
{
    return KrAPIInstallUserImage(krActiveDocument(), first, second, callback, data);
}

bool KrAPIRemoveUserImage(CKrUserImageTracker* image)
{
    auto& images = userImages();
    // The handle is compared only as a key and is not dereferenced, so an unknown or null pointer
    // simply gives false.
    const auto found = images.find(image);
    if (found == images.end())
        return false;
    CKrDocument* document = found->second;
    // The entry goes before the document is checked, so a handle is used up even when the removal
    // then returns false.
    images.erase(found);
    // A closed document took its images with it.
    CKrSystemServices* services = GetKrSystemServices();
    // The stored document pointer may outlive its document, so it must be confirmed as open before
    // it is used.
    if (!services || !services->GetDocumentManager().IsOpenDocument(document))
        return false;
    CKrUserIO* io = document->GetUserIO();
    return io && io->RemoveUserImage(image);
}
