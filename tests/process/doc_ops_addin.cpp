// An add-in of the cases of the C interface's document, ini-file and colour
// operations (and a few more of its operations that LISP has no function
// for: extents, character classes, printing, environment names, variables,
// loaded applications): each LISP function it gives calls one operation with
// the arguments it was given (nil stands for a missing text) and answers a
// list whose first item is the operation's result.
#include "KrAddin.h"
#include <string>
#include <vector>

// Loading registers a table of LISP names, each with a number. When one of them is called, the
// entry point gets that number back and passes it to one switch. The switch first reads the LISP
// arguments into a vector padded to four items, then makes the call and hands LISP a list that is
// built, set as the result and released again. No state of its own is kept between two calls, so
// the number is the only link between a name and its case.
KRX_API_VERSION("2025_20");

namespace {
// A new code needs a row in kFunctions, or LISP cannot reach it, and a case in invoke, or the call
// ends in -5001. Numbering starts at 1, and the values matter only inside this add-in.
enum Code {
    kNew = 1,
    kNewA,
    kNewInActive,
    kOpen,
    kOpenA,
    kOpenInActive,
    kSave,
    kSaveAs,
    kSaveAsA,
    kClose,
    kList,
    kListA,
    kInfo,
    kInfoA,
    kIniGet,
    kIniGetA,
    kIniInt,
    kIniIntA,
    kIniWrite,
    kIniWriteA,
    kIniWriteInt,
    kIniWriteIntA,
    kPickColor,
    kBackground,
    kIndexRgb,
    kDisplayGet,
    kDisplaySet,
    kIndexToRgb,
    kExtents,
    kChars,
    kGraphicsScreen,
    kPrint,
    kXDataSizeA,
    kVarA,
    kLookup,
    kSetVar,
    kGetEnv,
    kGetEnvA,
    kSetEnvA,
    kApps,
    kHelp,
    kHandles,
    kProgress,
};

struct Function
{
    const wchar_t* name;
    Code code;
};

// The load message walks the whole table. Each row carries its own code, so the order of the rows
// has no meaning.
const Function kFunctions[] = {
    {L"DOCOPS-NEW", kNew},
    {L"DOCOPS-NEW-A", kNewA},
    {L"DOCOPS-NEW-IN-ACTIVE", kNewInActive},
    {L"DOCOPS-OPEN", kOpen},
    {L"DOCOPS-OPEN-A", kOpenA},
    {L"DOCOPS-OPEN-IN-ACTIVE", kOpenInActive},
    {L"DOCOPS-SAVE", kSave},
    {L"DOCOPS-SAVEAS", kSaveAs},
    {L"DOCOPS-SAVEAS-A", kSaveAsA},
    {L"DOCOPS-CLOSE", kClose},
    {L"DOCOPS-LIST", kList},
    {L"DOCOPS-LIST-A", kListA},
    {L"DOCOPS-INFO", kInfo},
    {L"DOCOPS-INFO-A", kInfoA},
    {L"DOCOPS-INI-GET", kIniGet},
    {L"DOCOPS-INI-GET-A", kIniGetA},
    {L"DOCOPS-INI-INT", kIniInt},
    {L"DOCOPS-INI-INT-A", kIniIntA},
    {L"DOCOPS-INI-WRITE", kIniWrite},
    {L"DOCOPS-INI-WRITE-A", kIniWriteA},
    {L"DOCOPS-INI-WRITE-INT", kIniWriteInt},
    {L"DOCOPS-INI-WRITE-INT-A", kIniWriteIntA},
    {L"DOCOPS-PICK-COLOR", kPickColor},
    {L"DOCOPS-BACKGROUND", kBackground},
    {L"DOCOPS-INDEX-RGB", kIndexRgb},
    {L"DOCOPS-DISPLAY-GET", kDisplayGet},
    {L"DOCOPS-DISPLAY-SET", kDisplaySet},
    {L"DOCOPS-INDEX-TO-RGB", kIndexToRgb},
    {L"DOCOPS-EXTENTS", kExtents},
    {L"DOCOPS-CHARS", kChars},
    {L"DOCOPS-GRAPHICS-SCREEN", kGraphicsScreen},
    {L"DOCOPS-PRINT", kPrint},
    {L"DOCOPS-XDATA-SIZE-A", kXDataSizeA},
    {L"DOCOPS-VAR-A", kVarA},
    {L"DOCOPS-LOOKUP", kLookup},
    {L"DOCOPS-SETVAR", kSetVar},
    {L"DOCOPS-GETENV", kGetEnv},
    {L"DOCOPS-GETENV-A", kGetEnvA},
    {L"DOCOPS-SETENV-A", kSetEnvA},
    {L"DOCOPS-APPS", kApps},
    {L"DOCOPS-HELP", kHelp},
    {L"DOCOPS-HANDLES", kHandles},
    {L"DOCOPS-PROGRESS", kProgress},
};

// One argument of the call: a text, a number, or nil (no text).
struct Argument
{
    bool isText = false;
    // Stays true for a missing argument, for nil and for a type that arguments() does not handle.
    // It tells an absent number from a given 0, as the buffer sizes need.
    bool isNil = true;
    std::wstring text;
    // The text again in single bytes, stored here so that ansi() has something to point to for as
    // long as the argument lives.
    std::string narrow;
    int number = 0;
    bool isName = false;
    // Meaningful only with isName; both halves are copied, so the name does not depend on the
    // argument chain.
    std::int64_t name[2] = {0, 0};
    // Null for anything but a text, while an empty text gives a pointer to an empty string: the
    // operations can be tried with both. The pointer belongs to this object and ends with it.
    const wchar_t* wide() const { return isText ? text.c_str() : nullptr; }
    const char* ansi() const { return isText ? narrow.c_str() : nullptr; }
};

// Turns the argument chain into values that the cases can index without a check: a[0] to a[3]
// exist whatever LISP passed.
std::vector<Argument> arguments(CKrAPI2* api)
{
    std::vector<Argument> out;
    for (const hvt_resbufW* r = api->GetLispChainW(); r; r = r->rbnext) {
        Argument a;
        // A text item without a string pointer matches no branch and so counts as nil.
        if (r->restype == 5005 && r->resval.rstring) {
            a.isText = true;
            a.isNil = false;
            a.text = r->resval.rstring;
            // Characters from 128 up become "?", so the narrow functions see ASCII only: a
            // character 233 arrives as "?".
            for (wchar_t c : a.text)
                a.narrow += c < 128 ? char(c) : '?';
        } else if (r->restype == 5003) {
            a.isNil = false;
            a.number = r->resval.rint;
        } else if (r->restype == 5010) {
            a.isNil = false;
            a.number = int(r->resval.rlong);
        } else if (r->restype == 5006 || r->restype == 5007) {
            a.isNil = false;
            a.isName = true;
            a.name[0] = r->resval.rlname[0];
            a.name[1] = r->resval.rlname[1];
        }
        out.push_back(a);
    }
    // A call with one argument gets three nil ones added here; longer calls keep all of theirs.
    while (out.size() < 4)
        out.push_back(Argument());
    return out;
}

// (code) or (code number) or (code "text").
int answer(CKrAPI2* api, int code)
{
    // The 0 ends the type and value pairs; without it BuildListW could not tell where its
    // arguments stop.
    hvt_resbufW* list = api->BuildListW(5010, code, 0);
    const int r = api->SetLispResultListW(list);
    // Released only after the result has been set, as that call reads the chain.
    api->ReleaseResBufChainW(list);
    return r;
}

// Also serves calls that give back two results, such as the two prints or the start and the
// position of the meter.
int answer(CKrAPI2* api, int code, int number)
{
    hvt_resbufW* list = api->BuildListW(5010, code, 5010, number, 0);
    const int r = api->SetLispResultListW(list);
    api->ReleaseResBufChainW(list);
    return r;
}

// Chosen by a wide text as third argument; an int takes the overload above.
int answer(CKrAPI2* api, int code, const wchar_t* text)
{
    hvt_resbufW* list = api->BuildListW(5010, code, 5005, text, 0);
    const int r = api->SetLispResultListW(list);
    api->ReleaseResBufChainW(list);
    return r;
}

// Widens byte by byte without decoding. The step through unsigned char keeps a byte such as 0xE9
// at 233 where char is signed; it would turn negative otherwise. Null gives an empty text.
std::wstring wideOf(const char* text)
{
    std::wstring out;
    for (const char* c = text; c && *c; ++c)
        out += wchar_t(static_cast<unsigned char>(*c));
    return out;
}

// A list of pairs of id and name (wide or narrow) as (code id name id name ...).
int answerPairs(CKrAPI2* api, int code, const hvt_resbufW* wide, const hvt_resbufA* narrow)
{
    // The item with the code is the head, so last is never without an item to append to, and with
    // both chains null the answer is just (code).
    hvt_resbufW* list = api->BuildListW(5010, code, 0);
    hvt_resbufW* last = list;
    // Each item must be a single node: last moves to the item itself, not to the end of a chain,
    // so the next append would cut off anything behind it.
    auto append = [&](hvt_resbufW* item) {
        last->rbnext = item;
        last = item;
    };
    // Callers pass one chain and null for the other. Items that are not texts are taken as
    // integers: a chain of 1 and "a.dwg" with code 5100 becomes (5100 1 "a.dwg").
    for (const hvt_resbufW* r = wide; r; r = r->rbnext)
        append(r->restype == 5005 ? api->BuildListW(5005, r->resval.rstring, 0)
                                  : api->BuildListW(5010, int(r->resval.rint), 0));
    std::vector<std::wstring> keep;
    for (const hvt_resbufA* r = narrow; r; r = r->rbnext) {
        if (r->restype == 5005) {
            keep.push_back(wideOf(r->resval.rstring));
            append(api->BuildListW(5005, keep.back().c_str(), 0));
        } else {
            append(api->BuildListW(5010, int(r->resval.rint), 0));
        }
    }
    const int result = api->SetLispResultListW(list);
    // Frees the head with all that was appended; the chains passed in stay with the caller, who
    // releases them.
    api->ReleaseResBufChainW(list);
    return result;
}

// The vector lives until the return, so the pointers from wide() and ansi() hold during the
// operation and the building of its answer.
int invoke(CKrAPI2* api, int code)
{
    const std::vector<Argument> a = arguments(api);
    switch (code) {
    case kNew: return answer(api, api->NewDocumentW(a[0].wide(), a[1].wide()));
    case kNewA: return answer(api, api->NewDocumentA(a[0].ansi(), a[1].ansi()));
    case kNewInActive: return answer(api, api->NewDrawingInActiveDocumentW(a[0].wide(), a[1].wide()));
    case kOpen: return answer(api, api->OpenDocumentW(a[0].wide(), a[1].number));
    case kOpenA: return answer(api, api->OpenDocumentA(a[0].ansi(), a[1].number));
    case kOpenInActive: return answer(api, api->OpenDrawingInActiveDocumentW(a[0].wide(), a[1].number));
    case kSave: return answer(api, api->SaveActiveDocument());
    case kSaveAs: return answer(api, api->SaveActiveDocumentAsW(a[0].wide()));
    case kSaveAsA: return answer(api, api->SaveActiveDocumentAsA(a[0].ansi()));
    case kClose: return answer(api, api->CloseActiveDocument(a[0].number));
    case kList: {
        // Starts as null so that an operation that sets no list leads to an answer with the code
        // alone.
        hvt_resbufW* list = nullptr;
        const int r = api->GetDocumentListW(&list);
        // Must come before the release, as answerPairs reads the chain.
        const int result = answerPairs(api, r, list, nullptr);
        api->ReleaseResBufChainW(list);
        return result;
    }
    case kListA: {
        hvt_resbufA* list = nullptr;
        const int r = api->GetDocumentListA(&list);
        const int result = answerPairs(api, r, nullptr, list);
        api->ReleaseResBufChainA(list);
        return result;
    }
    case kInfo: {
        hvt_resbufW* list = nullptr;
        const int r = api->GetActiveDocumentInfoW(&list);
        const int result = answerPairs(api, r, list, nullptr);
        api->ReleaseResBufChainW(list);
        return result;
    }
    case kInfoA: {
        hvt_resbufA* list = nullptr;
        const int r = api->GetActiveDocumentInfoA(&list);
        const int result = answerPairs(api, r, nullptr, list);
        api->ReleaseResBufChainA(list);
        return result;
    }
    case kIniGet: {
        // A size of the fourth argument, else room enough.
        const int size = a[3].isNil ? 256 : a[3].number;
        // At least one character, so that &buffer[0] exists, while the operation still gets the
        // size as given: a fourth argument of 0 means a buffer of one and a size of 0.
        std::wstring buffer(size_t(size > 0 ? size : 1), L'\0');
        const int r = api->GetIniStringW(a[0].wide(), a[1].wide(), a[2].wide(), &buffer[0], size);
        // A listing is a run of texts, each ended by a zero: shown with "|".
        std::wstring shown;
        // Ends at a zero that comes first or follows another zero, and never looks at the last
        // character. With "a", zero, "b", zero, zero the loop writes "a|b|" and stops at index 4.
        for (size_t i = 0; i + 1 < buffer.size() && !(buffer[i] == 0 && (i == 0 || buffer[i - 1] == 0)); ++i)
            shown += buffer[i] ? buffer[i] : L'|';
        // Drops the bar made from the closing zero: "a|b|" becomes "a|b", and a single value
        // "abc|" becomes "abc".
        while (!shown.empty() && shown.back() == L'|')
            shown.pop_back();
        return answer(api, r, shown.c_str());
    }
    case kIniGetA: {
        // Filled with zeros, so wideOf finds an end even when nothing is written.
        char buffer[256] = {};
        const int r = api->GetIniStringA(a[0].ansi(), a[1].ansi(), a[2].ansi(), buffer, int(sizeof buffer));
        return answer(api, r, wideOf(buffer).c_str());
    }
    // The third argument is the default value, 0 when it is missing.
    case kIniInt: return answer(api, api->GetIniIntW(a[0].wide(), a[1].wide(), a[2].number));
    case kIniIntA: return answer(api, api->GetIniIntA(a[0].ansi(), a[1].ansi(), a[2].number));
    case kIniWrite: return answer(api, api->WriteIniStringW(a[0].wide(), a[1].wide(), a[2].wide()));
    case kIniWriteA: return answer(api, api->WriteIniStringA(a[0].ansi(), a[1].ansi(), a[2].ansi()));
    case kIniWriteInt: return answer(api, api->WriteIniIntW(a[0].wide(), a[1].wide(), a[2].number));
    case kIniWriteIntA: return answer(api, api->WriteIniIntA(a[0].ansi(), a[1].ansi(), a[2].number));
    case kPickColor: {
        // A -1 in the answer shows that the operation left the output alone.
        int color = -1;
        const int r = api->PickColorIndex(nullptr, a[0].number, a[1].number, &color);
        return answer(api, r, color);
    }
    case kBackground: {
        int color = -1;
        const int r = api->GetBackgroundColor(&color);
        return answer(api, r, color);
    }
    case kIndexRgb: {
        int color = -1;
        const int r = api->GetColorIndexRGB(a[0].number, &color);
        return answer(api, r, color);
    }
    case kDisplayGet: {
        short index = -1;
        const int r = api->GetDisplayColorIndex(short(a[0].number), &index);
        return answer(api, r, int(index));
    }
    case kDisplaySet: return answer(api, api->SetDisplayColorIndex(short(a[0].number), short(a[1].number)));
    case kIndexToRgb: return answer(api, api->ColorIndexToRGB(a[0].number));
    case kExtents: {
        double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
        // Any argument that is not an entity name is passed on as a null name. The corners start
        // at zero, so untouched ones come back as (0 0 0).
        const int r = api->GetExtents(a[0].isName ? a[0].name : nullptr, low, high);
        hvt_resbufW* list = api->BuildListW(5010, r, 5009, low, 5009, high, 0);
        const int result = api->SetLispResultListW(list);
        api->ReleaseResBufChainW(list);
        return result;
    }
    case kChars: {
        // Takes no arguments: seven fixed calls, answered in this order. 0x10041 is 65 with a bit
        // set above the lower 16, and 0x8061 is 97 with 0x8000 added, so the answer shows what
        // bits above the character do.
        hvt_resbufW* list = api->BuildListW(5010, api->IsAlpha(0x10041), 5010, api->IsDigit(-1), 5010,
                                            api->IsDigit(55), 5010, api->ToUpper(97), 5010, api->ToUpper(0x8061),
                                            5010, api->WcMatchW(L"DWG", L"DWG,DXF"), 5010,
                                            api->WcMatchW(L"DWG", L"DXF"), 0);
        const int result = api->SetLispResultListW(list);
        api->ReleaseResBufChainW(list);
        return result;
    }
    case kGraphicsScreen: return answer(api, api->ShowGraphicsScreen());
    case kPrint: {
        // The text goes in as a value and not as the format, so a "%" in it is printed as it
        // stands. Nil becomes an empty text, as %ls needs a valid pointer.
        const int formatted = api->PrintFormattedW(L"\nFORMATTED %ls\n", a[0].wide() ? a[0].wide() : L"");
        const int plain = api->PrintW(a[0].wide() ? a[0].wide() : L"");
        return answer(api, formatted, plain);
    }
    case kXDataSizeA: {
        hvt_resbufA* xdata = api->BuildListA(1001, "APP", 1000, "abc", 0);
        int size = -1;
        const int r = api->GetXDataSizeA(xdata, &size);
        api->ReleaseResBufChainA(xdata);
        return answer(api, r, size);
    }
    case kVarA: {
        // Zeroed, so a call that writes nothing is answered with type 0 and number 0.
        hvt_resbufA value{};
        const int r = api->GetVarA(a[0].ansi(), &value);
        const int type = value.restype;
        // Only the two integer types show their value; for others the type alone is told and the
        // number is 0.
        const int number = type == 5003 ? value.resval.rint : type == 5010 ? value.resval.rlong : 0;
        // The type was copied before, so the string can be given back here without changing the
        // answer.
        if (type == 5005)
            api->FreeStringA(value.resval.rstring);
        hvt_resbufW* list = api->BuildListW(5010, r, 5010, type, 5010, number, 0);
        const int result = api->SetLispResultListW(list);
        api->ReleaseResBufChainW(list);
        return result;
    }
    case kSetVar: {
        // The second argument as the value, the rest of the chain after it.
        const hvt_resbufW* chain = api->GetLispChainW();
        // Uses the chain itself because Argument has no room for reals or points: with ("FILEDIA"
        // 0) the item holding 0 is passed on with its own type. The first argument must be a text;
        // fewer than two arguments give (-5001).
        return answer(api, chain && chain->rbnext ? api->SetVarW(chain->resval.rstring, chain->rbnext) : -5001);
    }
    case kGetEnv: {
        // name, section, ini file, buffer size
        const int size = a[3].isNil ? 512 : a[3].number;
        // One character longer than the size told to the operation, and filled with "#" so that
        // untouched places can be seen. With size 4, a written "abc" and its zero give "abc"; if
        // nothing is written, the answer holds five "#".
        std::wstring buffer(size_t(size > 0 ? size : 1) + 1, L'#');
        const int r = api->GetEnvW(a[0].wide(), a[1].wide(), a[2].wide(), size, &buffer[0]);
        // The error number as the operation left it.
        hvt_resbufW errorNumber{};
        // Read straight after GetEnvW, before another operation can change it.
        api->GetVarW(L"ERRNO", &errorNumber);
        const std::wstring value = buffer.substr(0, buffer.find(L'\0'));
        hvt_resbufW* list = api->BuildListW(5010, r, 5005, value.c_str(), 5010, int(errorNumber.resval.rint), 0);
        const int result = api->SetLispResultListW(list);
        api->ReleaseResBufChainW(list);
        return result;
    }
    case kGetEnvA: {
        char buffer[512] = {};
        const int r = api->GetEnvA(a[0].ansi(), nullptr, nullptr, int(sizeof buffer), buffer);
        return answer(api, r, wideOf(buffer).c_str());
    }
    case kSetEnvA: return answer(api, api->SetEnvA(a[0].ansi(), a[1].ansi()));
    case kApps: {
        hvt_resbufW* list = nullptr;
        // A missing argument asks with 0.
        const int r = api->GetLoadedApplicationsW(unsigned(a[0].number), &list);
        const int result = answerPairs(api, r, list, nullptr);
        api->ReleaseResBufChainW(list);
        return result;
    }
    case kHelp: return answer(api, api->SetLispCommandHelpW(a[0].wide(), a[1].wide(), a[2].wide()));
    case kHandles: {
        std::int64_t main = 0, workspace = -1;
        const int r = api->GetMainWindowHandles(&main, &workspace);
        // Handle values differ from run to run, so the answer only tells whether the main one is
        // set; the workspace handle is fetched but not reported.
        return answer(api, r, main != 0 ? 1 : 0);
    }
    case kProgress: {
        // (label position): starts the meter and sets it; no label stops it.
        if (!a[0].isText)
            return answer(api, api->RestoreStatusBar());
        const int started = api->StartProgressMeterW(a[0].wide());
        // The position is set whatever the start answered, and both results are returned, the
        // start's first.
        return answer(api, started, api->SetProgressMeterPosition(a[1].number));
    }
    // Both outputs are null: only the result for the given id is of interest.
    case kLookup: return answer(api, api->LookupDocumentW(L"x", short(a[0].number), nullptr, nullptr));
    }
    // Reached by a code without a case; no result list is set for LISP then.
    return -5001;
}
} // namespace

// The host calls this for each message. An invocation carries in data a pointer to the int that
// was registered with the name.
KR_ADDIN_EXPORT int KrAddinEntry(int message, void* data)
{
    CKrAPI2* api = KRAPI();
    switch (message) {
    case kKrAddinLoad:
        // Without an interface object nothing is registered, yet the load still reports 5100.
        if (api)
            for (const Function& f : kFunctions)
                api->SendNameAndCodeToLispW(f.name, f.code);
        return 5100;
    case kKrAddinUnload: return 5100;
    // Both pointers are checked before data is read as a code.
    case kKrAddinInvoke: return api && data ? invoke(api, *static_cast<const int*>(data)) : -5001;
    }
    return -5001;
}
