// An add-in of the cases of the C interface's LISP operations: its
// functions evaluate text from inside an evaluation, hand lists back and
// take curve answers, and print what the interface answered; others hand
// the screen's input operations, the image libraries and the file preview
// their arguments and answer a list of what came back.
#include "KrAddin.h"
#include <string>

KRX_API_VERSION("2025_20");

namespace {
enum Code { kEval = 1, kNested, kList, kNil, kPrimary, kDrag, kTracked, kImages, kPreview, kRefused, kModule, kMessage, kModeless };

// The last message the program broadcast to the applications, and its value.
int g_heardCode = 0;
int g_heardValue = 0;

// The drag moves the set's preview to the cursor from (0,0,0) and counts its calls.
int g_dragCalls = 0;
int dragMove(double point[3], double matrix[4][4])
{
    ++g_dragCalls;
    for (int i = 0; i < 3; ++i)
        matrix[i][3] = point[i];
    return 5100;
}

int answerList(CKrAPI2* api, hvt_resbufW* list)
{
    const int r = api->SetLispResultListW(list);
    api->ReleaseResBufChainW(list);
    return r;
}

// The arguments of the call: texts, a selection set's name.
struct Arguments
{
    const wchar_t* text[2] = {nullptr, nullptr};
    hvt_name set = {0, 0};
    int number = 0;
};

Arguments arguments(CKrAPI2* api)
{
    Arguments a;
    int texts = 0;
    for (const hvt_resbufW* r = api->GetLispChainW(); r; r = r->rbnext) {
        if (r->restype == 5005 && texts < 2)
            a.text[texts++] = r->resval.rstring;
        else if (r->restype == 5007 || r->restype == 5006) {
            a.set[0] = r->resval.rlname[0];
            a.set[1] = r->resval.rlname[1];
        } else if (r->restype == 5003)
            a.number = r->resval.rint;
        else if (r->restype == 5010)
            a.number = int(r->resval.rlong);
    }
    return a;
}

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
    case kPrimary: {
        double point[3] = {0, 0, 0};
        const int r = api->GetPrimaryInputPoint(point);
        return answerList(api, api->BuildListW(5010, r, 5009, point, 0));
    }
    case kDrag: {
        // (lispops-drag set "prompt" [narrow]): the drag's answer, the point and the calls of the callback.
        const Arguments a = arguments(api);
        double point[3] = {-1, -1, -1};
        g_dragCalls = 0;
        int r = -5001;
        if (a.number) {
            std::string narrow;
            for (const wchar_t* c = a.text[0]; c && *c; ++c)
                narrow += char(*c);
            r = api->DragSelectionSetA(a.set, narrow.c_str(), 0, &dragMove, point);
        } else {
            r = api->DragSelectionSetW(a.set, a.text[0], 0, &dragMove, point);
        }
        return answerList(api, api->BuildListW(5010, r, 5009, point, 5010, g_dragCalls > 0 ? 1 : 0, 0));
    }
    case kTracked: {
        hvt_resbufW* list = api->TrackedInputW(arguments(api).text[0], 0);
        return list ? answerList(api, list) : api->SetLispResultListW(nullptr);
    }
    case kRefused: {
        // (lispops-refused name): the operations the host does not offer, each
        // answer with the ERRNO it leaves: one checks an entity's name, one takes
        // two texts, one a document id.
        const Arguments a = arguments(api);
        const auto errnoNow = [api]() {
            hvt_resbufW value;
            if (api->GetVarW(L"ERRNO", &value) != 5100)
                return -1;
            return value.restype == 5003 ? int(value.resval.rint) : value.restype == 5010 ? int(value.resval.rlong) : -1;
        };
        const int named = api->Reserved392(a.set);
        const int namedErrno = errnoNow();
        const int texts = api->Reserved343("a", "b");
        const int textsErrno = errnoNow();
        const int document = api->Reserved399(0);
        const int documentErrno = errnoNow();
        return answerList(api, api->BuildListW(5010, named, 5010, namedErrno, 5010, texts, 5010, textsErrno, 5010,
                                               document, 5010, documentErrno, 0));
    }
    case kMessage: {
        // (lispops-message code value): the broadcast's answer and what this add-in heard of it.
        const hvt_resbufW* first = api->GetLispChainW();
        const hvt_resbufW* second = first ? first->rbnext : nullptr;
        const auto number = [](const hvt_resbufW* r) {
            return !r ? 0 : r->restype == 5003 ? int(r->resval.rint) : r->restype == 5010 ? int(r->resval.rlong) : 0;
        };
        const int code = number(first);
        const short value = short(number(second));
        g_heardCode = g_heardValue = 0;
        const int sent = api->SendApplicationMessage(code, value);
        return answerList(api, api->BuildListW(5010, sent, 5010, g_heardCode, 5010, g_heardValue, 0));
    }
    case kModeless: {
        // (lispops-modeless): a window registered for keyboard routing, let go, and let go again.
        const std::uint64_t window = 0x5a5a;
        const int registered = api->RegisterModelessDialog(window, nullptr);
        const int twice = api->RegisterModelessDialog(window, nullptr);
        const int released = api->UnregisterModelessDialog(window);
        const int again = api->UnregisterModelessDialog(window);
        return answerList(api, api->BuildListW(5010, registered, 5010, twice, 5010, released, 5010, again, 0));
    }
    case kModule: {
        // (lispops-module): a resource module pushed and popped again.
        static int module = 0;
        const int pushed = api->PushResourceModule(&module);
        api->PopResourceModule();
        return answerList(api, api->BuildListW(5010, pushed, 0));
    }
    case kImages: {
        // Add an image to a library, read its type by other cases of the
        // names, delete it twice, read the type again; a library without a name.
        const int added = api->AddImageLibraryW(L"Lib", L"Img", L"/images/a.png", 3);
        const int type = api->GetImageTypeA("LIB", "img");
        const int deleted = api->DeleteImageLibraryW(L"lib", L"IMG");
        const int again = api->DeleteImageLibraryA("Lib", "Img");
        const int gone = api->GetImageTypeW(L"Lib", L"Img");
        const int unnamed = api->AddImageLibraryA("", "Img", "/images/a.png", 3);
        return answerList(api, api->BuildListW(5010, added, 5010, type, 5010, deleted, 5010, again, 5010, gone,
                                               5010, unnamed, 0));
    }
    case kPreview: {
        // (lispops-preview "drawing" "picture"): the picture loaded as a bitmap, the preview drawn into it.
        const Arguments a = arguments(api);
        std::int64_t bitmap = 0;
        const int loaded = a.text[1] ? api->LoadBitmapW(a.text[1], &bitmap) : -5001;
        const int drawn = api->DrawFilePreviewW(a.text[0], bitmap, 0);
        return answerList(api, api->BuildListW(5010, loaded, 5010, drawn, 0));
    }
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
            api->SendNameAndCodeToLispW(L"LISPOPS-PRIMARY", kPrimary);
            api->SendNameAndCodeToLispW(L"LISPOPS-DRAG", kDrag);
            api->SendNameAndCodeToLispW(L"LISPOPS-TRACKED", kTracked);
            api->SendNameAndCodeToLispW(L"LISPOPS-IMAGES", kImages);
            api->SendNameAndCodeToLispW(L"LISPOPS-PREVIEW", kPreview);
            api->SendNameAndCodeToLispW(L"LISPOPS-REFUSED", kRefused);
            api->SendNameAndCodeToLispW(L"LISPOPS-MODULE", kModule);
            api->SendNameAndCodeToLispW(L"LISPOPS-MESSAGE", kMessage);
            api->SendNameAndCodeToLispW(L"LISPOPS-MODELESS", kModeless);
        }
        return 5100;
    case kKrAddinUnload: return 5100;
    case kKrAddinInvoke: return api && data ? invoke(api, *static_cast<const int*>(data)) : -5001;
    default:
        // A message the program broadcasts to the applications: its list holds one value.
        g_heardCode = message;
        if (const auto* list = static_cast<const hvt_resbufW*>(data))
            g_heardValue = list->restype == 5003 ? list->resval.rint : -1;
        return 5100;
    }
}
