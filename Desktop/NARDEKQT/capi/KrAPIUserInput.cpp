#include "KrAPIUserInput.h"
#include "KrDocumentManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUserIO.h"
#include <map>

namespace {
CKrUserIO* krActiveUserIO()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrDocument* document = services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
    return document ? document->GetUserIO() : nullptr;
}
} // namespace

int KrAPIGrRead(int trackFlags, int* type, hvt_resbufW* result, int tracking)
{
    CKrUserIO* io = krActiveUserIO();
    return io ? io->GrRead(trackFlags, type, result, tracking) : -5001;
}

hvt_resbufW* KrAPIGetTrackedInput(const char16_t* prompt, int trackerFlags)
{
    CKrUserIO* io = krActiveUserIO();
    if (!io)
        return nullptr;
    const QString text = prompt ? QString::fromUtf16(prompt) : QString();
    return io->GetTrackedInput(CKrString(text), trackerFlags);
}

namespace {
// The images that the interface made, with the document that shows each:
// a client's handle is only ever looked up here, never taken as an object.
std::map<CKrUserImageTracker*, CKrDocument*>& userImages()
{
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
    if (image)
        userImages()[image] = document;
    return image;
}

CKrUserImageTracker* KrAPISetUserImage(const double first[2], const double second[2], KrUserImageCallback callback,
                                       void* data)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrDocument* document = services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
    return KrAPIInstallUserImage(document, first, second, callback, data);
}

bool KrAPIRemoveUserImage(CKrUserImageTracker* image)
{
    auto& images = userImages();
    const auto found = images.find(image);
    if (found == images.end())
        return false;
    CKrDocument* document = found->second;
    images.erase(found);
    // A closed document took its images with it.
    CKrSystemServices* services = GetKrSystemServices();
    if (!services || !services->GetDocumentManager().IsOpenDocument(document))
        return false;
    CKrUserIO* io = document->GetUserIO();
    return io && io->RemoveUserImage(image);
}
