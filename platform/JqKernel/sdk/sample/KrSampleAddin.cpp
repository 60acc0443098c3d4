// A sample add-in: a C-interface entry whose one function, SAMPLEHELLO,
// prints through the program's C interface and answers the text it
// printed, and a plug-in entry that answers its messages and registers
// the command KRSAMPLEKRX, which prints the same text.
#include "KrAddin.h"

#ifndef KR_SAMPLE_KRX_VERSION
#define KR_SAMPLE_KRX_VERSION "2025_20"
#endif
#ifndef KR_SAMPLE_NO_VERSION
KRX_API_VERSION(KR_SAMPLE_KRX_VERSION);
#endif

// The text its function and its command print.
static const wchar_t* const kSampleText = L"Hello from the sample add-in";

#ifdef KR_SAMPLE_NO_ENTRY
// A build without its entries: a shared object that is no add-in.
KR_ADDIN_EXPORT int KrSampleNoEntry() { return 0; }
#else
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
        const int printed = api->PrintW(kSampleText);
        // The function's value (nothing when no LISP function is running).
        api->SetLispResultStringW(kSampleText);
        return printed;
    }
    default: return -5001;
    }
}

#ifndef KR_SAMPLE_NO_PLUGIN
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

// Its command prints the text in the drawing it runs in.
static int sampleCommand()
{
    ++g_commandRuns;
    if (CKrAPI2* api = KRAPI())
        api->PrintW(kSampleText);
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
#endif
#endif
