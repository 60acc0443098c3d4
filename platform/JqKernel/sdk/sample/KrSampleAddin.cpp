// A sample add-in: a C-interface entry whose one function prints through
// the program's C interface, and a plug-in entry that answers its messages.
#include "KrAddin.h"

#ifndef KR_SAMPLE_KRX_VERSION
#define KR_SAMPLE_KRX_VERSION "2025_20"
#endif
KRX_API_VERSION(KR_SAMPLE_KRX_VERSION);

KR_ADDIN_EXPORT int KrAddinEntry(int message, void* data)
{
    switch (message) {
    case kKrAddinLoad:
    case kKrAddinUnload: return 5100;
    case kKrAddinInvoke: {
        CKrAPI2* api = KRAPI();
        if (!api || !data || *static_cast<const int*>(data) != 1)
            return -5001;
        return api->PrintW(L"Hello from the sample add-in");
    }
    default: return -5001;
    }
}

KR_ADDIN_EXPORT int KrxEntryPoint(int message, void*)
{
    return message >= kKrxInitialize && message <= kKrxUnload ? 5100 : -5001;
}
