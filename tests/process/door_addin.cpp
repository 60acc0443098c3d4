// A C-interface add-in for the cases of outside code that acts in the middle
// of a close. Loaded into a drawing, it gives LISP the function
//   (door-arm log kind [argument])
// which arms what runs when that drawing is closed: the add-in's unload
// message comes in the middle of the close (its drawing is being destroyed,
// the next one is not active yet). Kinds:
//   "activate" n   the add-in activates the drawing of number n;
//   "open" path    the add-in opens the drawing file;
//   "quit"         the add-in runs the command QUIT;
//   "lisp" text    the LISP text is evaluated (a LISP callback of the close);
//   "script" path  the script file is run (LOADSCRIPT).
// What the C interface answered is appended to the file log as one line
// "<kind> <answer>" (the arming writes "armed 5100" first). It acts once.
#include "KrAddin.h"
#include <cstdio>
#include <cwchar>
#include <string>

namespace {
std::string g_log;
std::wstring g_kind;
std::wstring g_argument;
bool g_armed = false;

std::string narrow(const std::wstring& text)
{
    std::string out;
    for (const wchar_t c : text)
        out += c < 128 ? char(c) : '?';
    return out;
}

void record(const std::wstring& kind, int answer)
{
    if (FILE* file = std::fopen(g_log.c_str(), "a")) {
        std::fprintf(file, "%s %d\n", narrow(kind).c_str(), answer);
        std::fclose(file);
    }
}

int arm(CKrAPI2* api)
{
    hvt_resbufW* args = api->GetLispChainW();
    std::wstring texts[3];
    int count = 0;
    for (hvt_resbufW* r = args; r && count < 3; r = r->rbnext)
        if (r->restype == 5005 && r->resval.rstring)
            texts[count++] = r->resval.rstring;
    if (count < 2)
        return -5001;
    g_log = narrow(texts[0]);
    g_kind = texts[1];
    g_argument = texts[2];
    g_armed = true;
    record(L"armed", 5100);
    api->SetLispResultStringW(L"armed");
    return 5100;
}

int act(CKrAPI2* api)
{
    if (g_kind == L"activate")
        return api->ActivateDocumentById(short(std::wcstol(g_argument.c_str(), nullptr, 10)));
    if (g_kind == L"open")
        return api->OpenDocumentW(g_argument.c_str(), 0);
    if (g_kind == L"quit")
        return api->RunCommandW(5005, L"_.QUIT", 0);
    if (g_kind == L"lisp") {
        hvt_resbufW* result = nullptr;
        const int answer = api->EvaluateLispTextW(g_argument.c_str(), &result);
        api->ReleaseResBufChainW(result);
        return answer;
    }
    if (g_kind == L"script")
        return api->RunCommandW(5005, L"_.LOADSCRIPT", 5005, g_argument.c_str(), 0);
    return -5001;
}
} // namespace

KR_ADDIN_EXPORT int KrAddinEntry(int message, void* data)
{
    CKrAPI2* api = KRAPI();
    switch (message) {
    case kKrAddinLoad:
        if (api)
            api->SendNameAndCodeToLispW(L"DOOR-ARM", 1);
        return 5100;
    case kKrAddinInvoke:
        if (!api || !data || *static_cast<const int*>(data) != 1)
            return -5001;
        return arm(api);
    case kKrAddinUnload:
        if (api && g_armed) {
            g_armed = false;
            record(g_kind, act(api));
        }
        return 5100;
    default:
        return -5001;
    }
}
