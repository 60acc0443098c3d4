#include "KrAPIUserInput.h"
#include "KrDocumentManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUserIO.h"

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

CKrUserImageTracker* KrAPISetUserImage(const double first[2], const double second[2], KrUserImageCallback callback,
                                       void* data)
{
    CKrUserIO* io = krActiveUserIO();
    if (!io || !first || !second)
        return nullptr;
    return io->InstallUserImage(OdGePoint3d(first[0], first[1], 0.0), OdGePoint3d(second[0], second[1], 0.0),
                                callback, data);
}

bool KrAPIRemoveUserImage(CKrUserImageTracker* image)
{
    CKrUserIO* io = krActiveUserIO();
    return io && io->RemoveUserImage(image);
}
