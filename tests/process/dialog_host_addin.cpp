// An add-in of the cases of the C interface's dialog host and of the
// operations that LISP has no function for. Loaded into a drawing, it
// gives LISP
//   (hostdlg-run "file.dcl")  drives a dialog of the file (named "hostdlg",
//                             with an edit box "k", a list "l" and an image
//                             "i") through the host's operations;
//   (hostdlg-foreign)         the file id of the last run, offered to the
//                             host of the drawing it is called in;
//   (capiops-view)            the viewport, zoom and activation operations,
//                             then erases the current space;
//   (capiops-clear-undo)      clears the undo history;
//   (capiops-back)            makes the drawing of the last (capiops-view)
//                             current again through its viewport;
//   (capiops-set-view)        a view record, a message to the applications
//                             and a client image tracker;
//   (capiops-other "image")   bitmaps, modeless dialogs, a view's parameters
//                             and the operations that are not offered.
// Each prints what the interface answered on lines that start "HOSTDLG" or
// "CAPIOPS".
#include "KrAddin.h"
#include <array>
#include <cstdint>
#include <cwchar>
#include <string>

KRX_API_VERSION("2025_20");

namespace {
enum Code { kRun = 1, kForeign, kView, kOther, kClear, kActivate, kSetView };
int g_lastFile = 0;
short g_lastDocument = -1;

std::string argument(CKrAPI2* api)
{
    std::string text;
    hvt_resbufW* args = api->GetLispChainW();
    if (args && args->restype == 5005 && args->resval.rstring)
        for (const wchar_t* c = args->resval.rstring; *c; ++c)
            text += *c < 128 ? char(*c) : '?';
    return text;
}

std::string narrow(const wchar_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += *text < 128 ? char(*text) : '?';
    return out;
}

int run(CKrAPI2* api)
{
    const std::string file = argument(api);
    int id = 0, missing = 0;
    const int load = api->HostLoadDialogA(file.c_str(), &id);
    const int loadMissing = api->HostLoadDialogW(L"/no/such/folder/none.dcl", &missing);
    hvt_dialog dialog = nullptr, unknown = nullptr;
    const int made = api->HostNewDialogA("hostdlg", id, nullptr, &dialog);
    const int madeUnknown = api->HostNewDialogW(L"nosuch", id, nullptr, &unknown);
    api->PrintFormattedA("\nHOSTDLG load %d missing %d new %d unknown %d", load, loadMissing, made, madeUnknown);

    // Tiles: a value set and read back whole, cut to a narrow buffer, and
    // none in a buffer of one byte.
    const int set = api->HostSetTileA(dialog, "k", "abcdef");
    wchar_t wide[16] = L"?";
    const int getWide = api->HostGetTileW(dialog, L"k", wide, 16);
    char cut[4] = "xyz";
    const int getCut = api->HostGetTileA(dialog, "k", cut, 4);
    char one[1] = {'x'};
    const int getOne = api->HostGetTileA(dialog, "k", one, 1);
    short width = 0, height = 0;
    const int dimensions = api->HostDimensionsTileA(dialog, "i", &width, &height);
    const int mode = api->HostModeTileW(dialog, L"k", 1);
    api->PrintFormattedA("\nHOSTDLG set %d get %d \"%s\" cut %d \"%s\" one %d %d size %d %dx%d mode %d", set, getWide,
                         narrow(wide).c_str(), getCut, cut, getOne, int(one[0]), dimensions, int(width), int(height),
                         mode);

    // A list filled through the host, read back through the DCL operations.
    const int list = api->HostStartListA(dialog, "l", 3, 0);
    const int add1 = api->HostAddListA("one");
    const int add2 = api->HostAddListW(L"two");
    const int end = api->HostEndList();
    wchar_t item[16] = L"?";
    const int item1 = api->GetListStringW(dialog, L"l", item, 16, 1);
    api->PrintFormattedA("\nHOSTDLG list %d %d %d %d item %d \"%s\"", list, add1, add2, end, item1, narrow(item).c_str());

    // An image, and the operations the host does not offer.
    const int image = api->HostStartImageA(dialog, "i");
    const int fill = api->HostFillImage(0, 0, 80, 80, 1);
    const int vector = api->HostVectorImage(0, 0, 80, 80, 2);
    const int slide = api->HostSlideImageA(0, 0, 80, 80, "none.sld");
    char other[4] = "xyz";
    const int op25 = api->HostOperation25A(dialog, other, 4);
    api->PrintFormattedA("\nHOSTDLG image %d %d %d %d none %d %d %d \"%s\"", image, fill, vector, slide,
                         api->HostOperation22W(dialog, L"k", 1), api->HostOperation39A(1, 2, 3, 4, "a", "b"), op25,
                         other);

    // A dialog of the DCL operations is not the host's.
    int dclFile = 0;
    hvt_dialog dclDialog = nullptr, stray = nullptr;
    api->LoadDialogW(std::wstring(file.begin(), file.end()).c_str(), &dclFile);
    api->NewDialogW(L"hostdlg", dclFile, nullptr, &dclDialog);
    api->PrintFormattedA("\nHOSTDLG foreign %d %d", api->HostSetTileW(dclDialog, L"k", L"x"),
                         api->HostNewDialogW(L"hostdlg", dclFile, nullptr, &stray));
    int status = -1;
    api->DoneDialog(dclDialog, 0);
    api->StartDialog(dclDialog, &status);
    api->UnloadDialog(dclFile);

    // Ended before it starts: the start gives the status back at once, and
    // the dialog is gone afterwards.
    const int done = api->HostDoneDialog(dialog, 7);
    status = -1;
    const int start = api->HostStartDialog(dialog, &status);
    const int again = api->HostStartDialog(dialog, &status);
    hvt_dialog placed = nullptr;
    const int madePlaced = api->HostNewPositionedDialogW(L"hostdlg", id, nullptr, 30, 40, &placed);
    int x = 0, y = 0, placedStatus = -1;
    const int donePlaced = api->HostDonePositionedDialog(placed, 2, &x, &y);
    const int startPlaced = api->HostStartDialog(placed, &placedStatus);
    api->PrintFormattedA("\nHOSTDLG done %d start %d status %d again %d placed %d %d %d status %d", done, start,
                         status, again, madePlaced, donePlaced, startPlaced, placedStatus);

    // All dialogs ended; the file unloaded once.
    hvt_dialog last = nullptr;
    const int madeLast = api->HostNewDialogA("hostdlg", id, nullptr, &last);
    const int term = api->HostTermDialog();
    const int afterTerm = api->HostSetTileA(last, "k", "v");
    g_lastFile = id;
    api->PrintFormattedA("\nHOSTDLG term %d %d %d", madeLast, term, afterTerm);

    // The application-wide object has no host.
    CKrAPI2* application = KRAPI(nullptr);
    char buffer[8] = "xyz";
    int appId = 0;
    api->PrintFormattedA("\nHOSTDLG application %d %d \"%s\" %d\n", application->HostLoadDialogA(file.c_str(), &appId),
                         application->HostGetTileA(dialog, "k", buffer, 8), buffer, application->HostTermDialog());
    return api->SetLispResultShort(0);
}

int foreign(CKrAPI2* api)
{
    hvt_dialog dialog = nullptr;
    const int made = api->HostNewDialogW(L"hostdlg", g_lastFile, nullptr, &dialog);
    const int unload = api->HostUnloadDialog(g_lastFile);
    api->PrintFormattedA("\nHOSTDLG other drawing %d %d\n", made, unload);
    return api->SetLispResultShort(0);
}

int view(CKrAPI2* api)
{
    short document = -1, viewport = -1;
    const int read = api->GetDocumentViewport(&document, &viewport);
    const int set = api->SetCurrentViewport(document, 0);
    short after = -1;
    api->GetDocumentViewport(&document, &after);
    const int setNone = api->SetCurrentViewport(short(document + 100), 0);
    const int zoom = api->ZoomExtents(document);
    const int zoomNone = api->ZoomExtents(short(document + 100));
    const int activate = api->ActivateDocumentById(document);
    api->PrintFormattedA("\nCAPIOPS viewport %d %d set %d now %d none %d zoom %d %d activate %d", read, int(viewport), set,
                         int(after), setNone, zoom, zoomNone, activate);
    g_lastDocument = document;
    api->PrintFormattedA("\nCAPIOPS erase %d\n", api->EraseCurrentSpace());
    return api->SetLispResultShort(0);
}

// The drawing of the last (capiops-view) made current through its viewport.
int activate(CKrAPI2* api)
{
    api->PrintFormattedA("\nCAPIOPS back %d\n", api->SetCurrentViewport(g_lastDocument, 0));
    return api->SetLispResultShort(0);
}

int noImage(CKrUserImageTracker*, KrUserImage*, std::array<std::int32_t, 2>, std::array<std::int32_t, 2>,
            const double*, const double*, const double*, const double*, int, int, void*)
{
    return 0;
}

// A view record of the drawing's view "G48V" written back, refused by its
// flags or by the viewport index; an application message; resource
// modules; a client image tracker made and deleted.
int setView(CKrAPI2* api)
{
    hvt_resbufW* model = api->BuildListW(5020, L"VIEW", 2, L"G48V", 70, 0, 40, 20.0, 0);
    hvt_resbufW* paper = api->BuildListW(5020, L"VIEW", 2, L"G48V", 70, 1, 0);
    const int none = api->SetViewW(model, -1);
    const int four = api->SetViewW(model, 4);
    const int flagged = api->SetViewW(paper, 0);
    api->ReleaseResBufChainW(model);
    api->ReleaseResBufChainW(paper);
    const int message = api->SendApplicationMessage(99, 3);
    const double first[2] = {0, 0}, second[2] = {4, 3};
    CKrUserImageTracker* tracker = api->CreateUserImageTracker(first, second, nullptr, noImage, nullptr);
    const int deleted = tracker ? api->DeleteUserImageTracker(tracker) : -1;
    api->PrintFormattedA("\nCAPIOPS view %d %d %d message %d tracker %s %d\n", none, four, flagged, message,
                         tracker ? "made" : "none", deleted);
    return api->SetLispResultShort(0);
}

int clearUndo(CKrAPI2* api)
{
    api->PrintFormattedA("\nCAPIOPS clear %d\n", api->ClearUndo());
    return api->SetLispResultShort(0);
}

int other(CKrAPI2* api)
{
    const std::string image = argument(api);
    std::int64_t bitmap = 0;
    const int loaded = api->LoadBitmapA(image.c_str(), &bitmap);
    const int noOut = api->LoadBitmapA(image.c_str(), nullptr);
    const int missing = api->LoadBitmapW(L"/no/such/picture.png", &bitmap);
    const int first = api->RegisterModelessDialog(77, nullptr);
    const int twice = api->RegisterModelessDialog(77, nullptr);
    const int gone = api->UnregisterModelessDialog(77);
    const int goneAgain = api->UnregisterModelessDialog(77);
    api->PrintFormattedA("\nCAPIOPS bitmap %d %d %d modeless %d %d %d %d", loaded, noOut, missing, first, twice, gone,
                         goneAgain);
    char text[4] = "xyz";
    const int unavailableText = api->GetUnavailableTextA(text, 4);
    hvt_resbufW* list = reinterpret_cast<hvt_resbufW*>(&text);
    const int unavailableList = api->GetUnavailableListW(&list);
    const double direction[3] = {0, 0, 1}, up[3] = {0, 1, 0}, target[3] = {0, 0, 0};
    short document = -1, viewport = -1;
    api->GetDocumentViewport(&document, &viewport);
    const int parameters = api->SetViewParameters(document, 0, direction, up, target, 10.0);
    api->PrintFormattedA("\nCAPIOPS unavailable %d \"%s\" %d %s parameters %d", unavailableText, text, unavailableList,
                         list ? "list" : "null", parameters);

    // Operations that are not offered: -5001; the one given an entity name
    // that names nothing sets ERRNO 2.
    hvt_resbufW value{};
    wchar_t found[512] = L"";
    const int search = api->FindFileW(L"no-such-file.xyz", found);
    const int searchErrno = api->GetVarW(L"ERRNO", &value) == 5100 ? value.resval.rint : -1;
    const int unsupported = api->Reserved392(nullptr);
    const int unsupportedErrno = api->GetVarW(L"ERRNO", &value) == 5100 ? value.resval.rint : -1;
    api->PrintFormattedA("\nCAPIOPS search %d errno %d unsupported %d errno %d pair %d %d documents %d %d\n", search,
                         searchErrno, unsupported, unsupportedErrno, api->Reserved343("a", "b"), api->Reserved344(L"a", L"b"),
                         api->Reserved346(0), api->Reserved399(0));
    return api->SetLispResultShort(0);
}
} // namespace

KR_ADDIN_EXPORT int KrAddinEntry(int message, void* data)
{
    CKrAPI2* api = KRAPI();
    switch (message) {
    case kKrAddinLoad:
        if (api) {
            api->SendNameAndCodeToLispW(L"HOSTDLG-RUN", kRun);
            api->SendNameAndCodeToLispW(L"HOSTDLG-FOREIGN", kForeign);
            api->SendNameAndCodeToLispW(L"CAPIOPS-VIEW", kView);
            api->SendNameAndCodeToLispW(L"CAPIOPS-OTHER", kOther);
            api->SendNameAndCodeToLispW(L"CAPIOPS-CLEAR-UNDO", kClear);
            api->SendNameAndCodeToLispW(L"CAPIOPS-BACK", kActivate);
            api->SendNameAndCodeToLispW(L"CAPIOPS-SET-VIEW", kSetView);
        }
        return 5100;
    case kKrAddinUnload: return 5100;
    case kKrAddinInvoke:
        if (!api || !data)
            return -5001;
        switch (*static_cast<const int*>(data)) {
        case kRun: return run(api);
        case kForeign: return foreign(api);
        case kView: return view(api);
        case kOther: return other(api);
        case kClear: return clearUndo(api);
        case kActivate: return activate(api);
        case kSetView: return setView(api);
        }
    }
    return -5001;
}
