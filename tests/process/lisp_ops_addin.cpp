// An add-in of the cases of the C interface's LISP operations: its
// functions evaluate text from inside an evaluation, hand lists back and
// take curve answers, and print what the interface answered.
#include "KrAddin.h"

KRX_API_VERSION("2025_20");

namespace {
enum Code { kEval = 1, kNested, kList, kNil };

int invoke(CKrAPI2* api, int code)
{
    switch (code) {
    case kEval: {
        // The function below evaluates again while this evaluation runs.
        hvt_resbufW* out = nullptr;
        const int outer = api->EvaluateLispTextW(L"(lispops-nested)", &out);
        api->ReleaseResBufChainW(out);
        out = nullptr;
        const int failed = api->EvaluateLispTextW(L"(car 5)", &out);
        const bool failedEmpty = out == nullptr;
        out = nullptr;
        const int value = api->EvaluateLispTextW(L"(* 6 7)", &out);
        api->PrintFormattedA("\nLISPOPS outer %d error %d %s value %d %d %d\n", outer, failed,
                             failedEmpty ? "empty" : "chain", value, out ? int(out->restype) : 0,
                             out ? int(out->resval.rlong) : 0);
        api->ReleaseResBufChainW(out);
        return 5100;
    }
    case kNested: {
        hvt_resbufW* out = nullptr;
        api->PrintFormattedA("\nLISPOPS nested %d", api->EvaluateLispTextW(L"(+ 1 2)", &out));
        api->ReleaseResBufChainW(out);
        return 5100;
    }
    case kList: {
        // A binary record is left out of the list that LISP gets.
        static const char bytes[] = {1, 2};
        hvt_resbufW* list = api->BuildListW(5003, 4, 5022, 2, bytes, 5005, L"x", 0);
        const int r = api->SetLispResultListW(list);
        api->ReleaseResBufChainW(list);
        return r;
    }
    case kNil: return api->SetLispResultListW(nullptr);
    }
    return -5001;
}
} // namespace

KR_ADDIN_EXPORT int KrAddinEntry(int message, void* data)
{
    CKrAPI2* api = KRAPI();
    switch (message) {
    case kKrAddinLoad:
        if (api) {
            api->SendNameAndCodeToLispW(L"LISPOPS-EVAL", kEval);
            api->SendNameAndCodeToLispW(L"LISPOPS-NESTED", kNested);
            api->SendNameAndCodeToLispW(L"LISPOPS-LIST", kList);
            api->SendNameAndCodeToLispW(L"LISPOPS-NIL", kNil);
        }
        return 5100;
    case kKrAddinUnload: return 5100;
    case kKrAddinInvoke: return api && data ? invoke(api, *static_cast<const int*>(data)) : -5001;
    }
    return -5001;
}
