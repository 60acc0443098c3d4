#include "KrAPIUserInput.h"
#include "KrDocumentManager.h"
#include "KrHvtWrapper.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUserIO.h"
#include <string>

namespace {
CKrDocument* krActiveDocument()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
}
CKrUserIO* krActiveUserIO()
{
    CKrDocument* document = krActiveDocument();
    return document ? document->GetUserIO() : nullptr;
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
    const std::wstring text = (prompt ? QString::fromUtf16(prompt) : QString()).toStdWString();
    return api->TrackedInputW(text.c_str(), trackerFlags);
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
