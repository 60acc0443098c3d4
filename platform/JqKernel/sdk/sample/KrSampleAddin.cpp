// A sample add-in: a C-interface entry whose one function, SAMPLEHELLO,
// prints through the program's C interface and answers the text it
// printed, and a plug-in entry that answers its messages.
#include "KrAddin.h"

#ifndef KR_SAMPLE_KRX_VERSION
#define KR_SAMPLE_KRX_VERSION "2025_20"
#endif
KRX_API_VERSION(KR_SAMPLE_KRX_VERSION);

KR_ADDIN_EXPORT int KrAddinEntry(int message, void* data)
{
    switch (message) {
    case kKrAddinLoad:
        // Its function, for the LISP engine that loads it (an engine that
        // is not loading it refuses; the add-in loads all the same).
        if (CKrAPI2* api = KRAPI())
            api->SendNameAndCodeToLispW(L"SAMPLEHELLO", 1);
        return 5100;
    case kKrAddinUnload: return 5100;
    case kKrAddinInvoke: {
        CKrAPI2* api = KRAPI();
        if (!api || !data || *static_cast<const int*>(data) != 1)
            return -5001;
        const int printed = api->PrintW(L"Hello from the sample add-in");
        // The function's value (nothing when no LISP function is running).
        api->SetLispResultStringW(L"Hello from the sample add-in");
        return printed;
    }
    default: return -5001;
    }
}

#ifdef KR_SAMPLE_MISSING_SYMBOL
// A build that needs a function nobody offers: it cannot be loaded.
extern "C" int kr_sample_missing_function();
#endif

// The plug-in messages it was handed, one digit each, latest last.
static int g_krxMessages = 0;
KR_ADDIN_EXPORT int KrSampleKrxMessages() { return g_krxMessages; }

// How often its command KRSAMPLEKRX ran.
static int g_commandRuns = 0;
KR_ADDIN_EXPORT int KrSampleKrxCommandRuns() { return g_commandRuns; }

static int sampleCommand()
{
    ++g_commandRuns;
    return 5100;
}

KR_ADDIN_EXPORT int KrxEntryPoint(int message, void* host)
{
#ifdef KR_SAMPLE_MISSING_SYMBOL
    if (message == kKrxInitialize)
        return kr_sample_missing_function();
#endif
    if (message < kKrxInitialize || message > kKrxUnload)
        return -5001;
    g_krxMessages = g_krxMessages * 10 + message;
    // Its command, where the host registers commands. It does not take it
    // away when it is unloaded: the host does.
    if (message == kKrxInitialize && host)
        static_cast<CKrxHost*>(host)->AddCommand("KRSAMPLE", "KRSAMPLEKRX", &sampleCommand);
    return 5100;
}
