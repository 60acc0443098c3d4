// A sample add-in: a C-interface entry whose one function, SAMPLEHELLO,
// prints through the program's C interface and answers the text it
// printed, and a plug-in entry that answers its messages and registers its
// commands (KRSAMPLEKRX, and KRSAMPLESSGET, which selects through both
// forms of the C interface). A module with both entries loads as a plug-in
// module; built without the plug-in entry (KrSampleLisp.so beside the
// program) it is a C-interface library that gives LISP (samplehello).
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

// KRSAMPLESSGET: selects by mode texts with a point and with a list of two
// points, once through the narrow and once through the wide form of the
// selection, and prints one line per mode: the two answers and the two
// sets' lengths, and whether they agree. A client of either form is
// answered alike.
static int sampleSelectionCommand()
{
    CKrAPI2* api = KRAPI();
    if (!api)
        return -5001;
    const double origin[3] = {0, 0, 0}, far[3] = {10, 10, 0};
    hvt_resbufA* narrowList = api->BuildListA(5009, origin, 5009, far, 0);
    hvt_resbufW* wideList = api->BuildListW(5009, origin, 5009, far, 0);
    struct Row
    {
        const char* mode;
        double point[3];  // the first argument when list is false
        bool list;        // the list of two points instead
        double second[3]; // the second argument (corners)
    };
    const Row rows[] = {
        {"-F", {1, 2, 0}, false, {0, 0, 0}},    {"-F", {0, 0, 0}, false, {0, 0, 0}},
        {"F", {0, 0, 0}, true, {0, 0, 0}},      {"_F", {0, 0, 0}, true, {0, 0, 0}},
        {"CP", {0, 0, 0}, true, {0, 0, 0}},     {"WP", {0, 0, 0}, true, {0, 0, 0}},
        {"", {1, 2, 0}, false, {0, 0, 0}},      {"-C", {1, 2, 0}, false, {0, 0, 0}},
        {"W", {-1, -1, 0}, false, {11, 11, 0}}, {"C", {1, 1, 0}, false, {3, 5, 0}},
        {"X", {1, 2, 0}, false, {0, 0, 0}},
    };
    bool agree = true;
    for (const Row& row : rows) {
        hvt_name narrowSet = {0, 0}, wideSet = {0, 0};
        wchar_t wideMode[8] = {};
        for (int i = 0; row.mode[i] && i < 7; ++i)
            wideMode[i] = wchar_t(row.mode[i]);
        const void* narrowFirst = row.list ? static_cast<const void*>(narrowList) : row.point;
        const void* wideFirst = row.list ? static_cast<const void*>(wideList) : row.point;
        const int narrow = api->SSGetA(row.mode, narrowFirst, row.second, nullptr, narrowSet);
        const int wide = api->SSGet(wideMode, wideFirst, row.second, nullptr, wideSet);
        std::int32_t narrowLength = 0, wideLength = 0;
        if (narrow == 5100)
            api->GetSelectionSetLength(narrowSet, &narrowLength);
        if (wide == 5100)
            api->GetSelectionSetLength(wideSet, &wideLength);
        api->ReleaseSelectionSet(narrowSet);
        api->ReleaseSelectionSet(wideSet);
        const bool same = narrow == wide && narrowLength == wideLength;
        agree = agree && same;
        api->PrintFormattedA("\nKRSAMPLESSGET \"%s\" %s: narrow %d (%d), wide %d (%d)%s", row.mode,
                             row.list ? "list" : "point", narrow, int(narrowLength), wide, int(wideLength),
                             same ? "" : " DIFFER");
    }
    api->ReleaseResBufChainA(narrowList);
    api->ReleaseResBufChainW(wideList);
    api->PrintFormattedA("\nKRSAMPLESSGET %s\n", agree ? "agree" : "differ");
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
    if (message == kKrxInitialize && host) {
        static_cast<CKrxHost*>(host)->AddCommand("KRSAMPLE", "KRSAMPLEKRX", &sampleCommand);
        static_cast<CKrxHost*>(host)->AddCommand("KRSAMPLE", "KRSAMPLESSGET", &sampleSelectionCommand);
    }
    return 5100;
}
#endif
#endif
