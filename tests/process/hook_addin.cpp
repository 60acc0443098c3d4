// A C-interface add-in for the cases of the C interface's hooks. Loaded
// into a drawing, it gives LISP the functions
//   (hook-mouse mode)       sets its mouse hook for the event codes of mode
//   (hook-mouse-clear)      clears the mouse hook
//   (hook-mouse-mode)       the mode the program keeps for the hook
//   (hook-db tag [app])     adds database hook 1 (answers 5100) or 2
//                           (answers -5001), for entities carrying extended
//                           data of app when one is given
//   (hook-db-remove tag)    removes database hook 1 or 2
//   (hook-db-clear)         removes every database hook
//   (hook-ss-erase)         selects everything and erases it with ERASE,
//                           releasing the set from a database hook inside
//                           the command: "SSRELEASE <result> <length result>"
//                           from the hook, then "SSERASE <result> hooks=<n>"
//   (hook-drag mode)        drags everything; the callback moves the
//                           preview 20 units in x and answers 5100 (mode 1),
//                           answers 5000 (2) or -5001 (3):
//                           "DRAG <result> calls=<n> <x>,<y>,<z>"
//   (hook-nentsel ex)       picks a nested entity (the extended form when
//                           ex is 1): "NENTSEL<ex> <result> errno=<n>
//                           <type> containers=<n> <m03>,<m13>"
//   (hook-last-input kw)    sets up the keywords Aa and Bb; with kw 1 asks
//                           for one of them first ("KW <result> <answer>");
//                           then reads the last keyword text:
//                           "LASTINPUT <wide result> <text> <narrow result> <text>"
//   (hook-ask kind)         asks through the C interface's prompts: 1 an
//                           angle, 2 an orientation, 3 an integer with the
//                           keywords Aa Bb, 4 to 6 a keyword of Yes No into
//                           buffers of 1 and 8 wide and 3 narrow
//                           characters, 7 a point and an angle from an
//                           unreadable base point: "ASK<kind> <result> <value>"
// each answering the C interface's result code (the mode for
// hook-mouse-mode). The hooks print what they
// were handed in the command window, one line each:
//   "MOUSEHOOK <code> <x>,<y>,<z> <x>,<y>,<z> SHORTCUTMENU=<n>"
//   "DBHOOK<tag> kind=<n> <entity type>"
// and so does its entry for the program's notices of a save (4 begins, 5
// complete) and of an attach (15 begins, 16 ends), with the text they carry:
//   "APPMSG <code> <text>"
#include "KrAddin.h"
#include <cwchar>
#include <string>

namespace {
int mouseHook(int code, const double* first, const double* second)
{
    CKrAPI2* api = KRAPI();
    if (!api)
        return -5001;
    hvt_resbufW value{};
    const int shortcut = api->GetVarW(L"SHORTCUTMENU", &value) == 5100 ? value.resval.rint : -1;
    api->PrintFormattedA("\nMOUSEHOOK %d %g,%g,%g %g,%g,%g SHORTCUTMENU=%d\n", code, first[0], first[1], first[2],
                         second[0], second[1], second[2], shortcut);
    return 5100;
}

int databaseHook(int tag, const std::int64_t* entity)
{
    CKrAPI2* api = KRAPI();
    if (!api)
        return -5001;
    char type[64] = "?";
    hvt_name name = {entity[0], entity[1]};
    if (hvt_resbufW* data = api->GetNotifiedEntityDataW(name, 1)) {
        for (const hvt_resbufW* r = data; r; r = r->rbnext)
            if (r->restype == 0 && r->resval.rstring) {
                int i = 0;
                for (; r->resval.rstring[i] && i < 63; ++i)
                    type[i] = char(r->resval.rstring[i]);
                type[i] = 0;
                break;
            }
        api->ReleaseResBufChainW(data);
    }
    api->PrintFormattedA("\nDBHOOK%d kind=%d %s\n", tag, api->GetNotificationKind(), type);
    return tag == 1 ? 5100 : -5001;
}

int hookOne(const std::int64_t* entity) { return databaseHook(1, entity); }
int hookTwo(const std::int64_t* entity) { return databaseHook(2, entity); }

hvt_hook_callback hookOf(int tag) { return tag == 2 ? &hookTwo : &hookOne; }

hvt_name g_erased = {0, 0};
int g_erasures = 0;

int releaseOnErase(const std::int64_t*)
{
    CKrAPI2* api = KRAPI();
    if (api && ++g_erasures == 1) {
        const int released = api->ReleaseSelectionSet(g_erased);
        std::int32_t length = -1;
        api->PrintFormattedA("\nSSRELEASE %d %d\n", released, api->GetSelectionSetLength(g_erased, &length));
    }
    return 5100;
}

int eraseReleasingInside(CKrAPI2* api)
{
    g_erasures = 0;
    if (api->SSGet(L"X", nullptr, nullptr, nullptr, g_erased) != 5100)
        return -5001;
    api->AddDatabaseHookW(&releaseOnErase, nullptr);
    const int erased = api->RunCommandW(5005, L"_ERASE", 5007, g_erased, 5005, L"", 0);
    api->RemoveDatabaseHook(&releaseOnErase);
    api->PrintFormattedA("\nSSERASE %d hooks=%d\n", erased, g_erasures);
    return erased;
}

int g_dragMode = 1;
int g_dragCalls = 0;

int dragClient(double[3], double matrix[4][4])
{
    ++g_dragCalls;
    if (g_dragMode == 1) {
        matrix[0][3] = 20.0;
        return 5100;
    }
    return g_dragMode == 2 ? 5000 : -5001;
}

int drag(CKrAPI2* api, int mode)
{
    g_dragMode = mode;
    g_dragCalls = 0;
    hvt_name set = {0, 0};
    if (api->SSGet(L"X", nullptr, nullptr, nullptr, set) != 5100)
        return -5001;
    double point[3] = {0, 0, 0};
    const int result = api->DragSelectionSetW(set, L"Drag to", 0, &dragClient, point);
    api->ReleaseSelectionSet(set);
    api->PrintFormattedA("\nDRAG %d calls=%d %g,%g,%g\n", result, g_dragCalls, point[0], point[1], point[2]);
    return result;
}

int errnoOf(CKrAPI2* api)
{
    hvt_resbufW value{};
    return api->GetVarW(L"ERRNO", &value) == 5100 ? value.resval.rint : -1;
}

std::string narrow(const wchar_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += *text < 128 ? char(*text) : '?';
    return out;
}

int nestedPick(CKrAPI2* api, bool ex)
{
    hvt_name name = {0, 0};
    double point[3] = {0, 0, 0};
    double matrix[4][4] = {};
    hvt_resbufW* containers = nullptr;
    const int result = ex ? api->PickNestedEntityExW(L"Nested", name, point, 0, matrix, &containers, 0, nullptr)
                          : api->PickNestedEntityW(L"Nested", name, point, 0, matrix, &containers);
    const int errorNumber = errnoOf(api);
    int count = 0;
    for (const hvt_resbufW* r = containers; r; r = r->rbnext)
        ++count;
    api->ReleaseResBufChainW(containers);
    std::string type = "-";
    if (result == 5100) {
        if (hvt_resbufW* data = api->EntGet(name, 0)) {
            for (const hvt_resbufW* r = data; r; r = r->rbnext)
                if (r->restype == 0) {
                    type = narrow(r->resval.rstring);
                    break;
                }
            api->ReleaseResBufChainW(data);
        }
    }
    api->PrintFormattedA("\nNENTSEL%d %d errno=%d %s containers=%d %g,%g\n", ex ? 1 : 0, result, errorNumber,
                         type.c_str(), count, matrix[0][3], matrix[1][3]);
    return result;
}

int lastInput(CKrAPI2* api, bool askFirst)
{
    api->InitGetW(0, L"Aa Bb");
    if (askFirst) {
        wchar_t answer[16] = L"";
        const int asked = api->GetKeywordW(L"Which [Aa/Bb]", answer, 16);
        api->PrintFormattedA("\nKW %d %s\n", asked, narrow(answer).c_str());
    }
    wchar_t wide[16] = L"keep";
    char text[16] = "keep";
    const int wideResult = api->GetInputW(wide, 16);
    const int narrowResult = api->GetInputA(text, 16);
    api->PrintFormattedA("\nLASTINPUT %d '%s' %d '%s'\n", wideResult, narrow(wide).c_str(), narrowResult, text);
    return wideResult;
}

int ask(CKrAPI2* api, int kind)
{
    double value = 0.0;
    int result = -5001;
    switch (kind) {
    case 1: result = api->GetAngleW(nullptr, L"Which way", &value); break;
    case 2: result = api->GetOrientationW(nullptr, L"Which way", &value); break;
    case 3: {
        int whole = 0;
        api->InitGetW(0, L"Aa Bb");
        result = api->GetIntegerW(L"How many", &whole);
        value = whole;
        break;
    }
    case 4:
    case 5: {
        wchar_t answer[8];
        std::wmemset(answer, L'#', 8);
        api->InitGetW(0, L"Yes No");
        result = api->GetKeywordW(L"Go on", answer, kind == 4 ? 1 : 8);
        api->PrintFormattedA("\nASK%d %d '%s'\n", kind, result, narrow(answer).c_str());
        return result;
    }
    case 6: {
        char answer[3] = {'#', '#', '#'};
        api->InitGetW(0, L"Yes No");
        result = api->GetKeywordA("Go on", answer, 3);
        api->PrintFormattedA("\nASK%d %d '%.3s'\n", kind, result, answer);
        return result;
    }
    case 7: {
        const double bad[3] = {__builtin_nan(""), 0, 0};
        double point[3] = {0, 0, 0};
        result = api->GetPointW(bad, L"Where", point);
        const int angle = api->GetAngleW(bad, L"Angle", &value);
        api->PrintFormattedA("\nASK%d %d %g,%g %d\n", kind, result, point[0], point[1], angle);
        return result;
    }
    }
    api->PrintFormattedA("\nASK%d %d %.15g\n", kind, result, value);
    return result;
}

enum Function { kMouse = 1, kMouseClear, kMouseMode, kDb, kDbRemove, kDbClear, kSsErase, kDrag, kNentsel, kLastInput, kAsk };

int invoke(CKrAPI2* api, int function)
{
    hvt_resbufW* args = api->GetLispChainW();
    int number = 0;
    const wchar_t* text = nullptr;
    for (hvt_resbufW* r = args; r; r = r->rbnext) {
        if (r->restype == 5003)
            number = r->resval.rint;
        else if (r->restype == 5010)
            number = r->resval.rlong;
        else if (r->restype == 5005)
            text = r->resval.rstring;
    }
    int answer = -5001;
    switch (function) {
    case kMouse: answer = api->SetMouseHook(&mouseHook, number); break;
    case kMouseClear: answer = api->ClearMouseHook(); break;
    case kMouseMode: answer = api->GetMouseHookMode(); break;
    case kDb: answer = api->AddDatabaseHookW(hookOf(number), text); break;
    case kDbRemove: answer = api->RemoveDatabaseHook(hookOf(number)); break;
    case kDbClear: answer = api->ClearDatabaseHooks(); break;
    case kSsErase: answer = eraseReleasingInside(api); break;
    case kDrag: answer = drag(api, number); break;
    case kNentsel: answer = nestedPick(api, number == 1); break;
    case kLastInput: answer = lastInput(api, number == 1); break;
    case kAsk: answer = ask(api, number); break;
    default: return -5001;
    }
    api->SetLispResultShort(answer);
    return 5100;
}
} // namespace

KR_ADDIN_EXPORT int KrAddinEntry(int message, void* data)
{
    CKrAPI2* api = KRAPI();
    switch (message) {
    case kKrAddinLoad:
        if (api) {
            api->SendNameAndCodeToLispW(L"HOOK-MOUSE", kMouse);
            api->SendNameAndCodeToLispW(L"HOOK-MOUSE-CLEAR", kMouseClear);
            api->SendNameAndCodeToLispW(L"HOOK-MOUSE-MODE", kMouseMode);
            api->SendNameAndCodeToLispW(L"HOOK-DB", kDb);
            api->SendNameAndCodeToLispW(L"HOOK-DB-REMOVE", kDbRemove);
            api->SendNameAndCodeToLispW(L"HOOK-DB-CLEAR", kDbClear);
            api->SendNameAndCodeToLispW(L"HOOK-SS-ERASE", kSsErase);
            api->SendNameAndCodeToLispW(L"HOOK-DRAG", kDrag);
            api->SendNameAndCodeToLispW(L"HOOK-NENTSEL", kNentsel);
            api->SendNameAndCodeToLispW(L"HOOK-LAST-INPUT", kLastInput);
            api->SendNameAndCodeToLispW(L"HOOK-ASK", kAsk);
        }
        return 5100;
    case kKrAddinInvoke:
        if (!api || !data)
            return -5001;
        return invoke(api, *static_cast<const int*>(data));
    case kKrAddinUnload:
        if (api) {
            api->ClearMouseHook();
            api->ClearDatabaseHooks();
        }
        return 5100;
    case 4:
    case 5:
    case 15:
    case 16: {
        const auto* text = static_cast<const hvt_resbufW*>(data);
        if (api)
            api->PrintFormattedW(L"\nAPPMSG %d %ls\n", message,
                                 text && text->restype == 5005 && text->resval.rstring ? text->resval.rstring : L"");
        return 5100;
    }
    default: return -5001;
    }
}
