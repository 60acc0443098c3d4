// The engine object as the program and the C interface drive it, with a
// recording kernel and a scripted C interface object.
#include "KrAPIDialogPackets.h"
#include "KrAPIDoubleBase.h"
#include "KrAddin.h"
#include "KrLISPEngineImpl.h"
#include "KrLISPKernel.h"
#include "KrSystemServicesStub.h"
#include "OdEditor.h"
#include "OdRxObject.h"
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <cwchar>
#include <dlfcn.h>
#include <doctest/doctest.h>
#include <functional>

// (This runner is not part of velmc: the printer of QString is its own.)
namespace doctest {
// Specialized ahead of the first CHECK on a QString, since doctest must see it before it uses the
// template for that type. Failed checks then show the text itself.
template <> struct StringMaker<QString>
{
    // The temporary byte array lives until the end of the full expression, long enough for
    // doctest's String to copy the characters.
    static String convert(const QString& text) { return String(text.toUtf8().constData()); }
};
} // namespace doctest

namespace krlisp_engine_tests {

// Records of its own memory: what the engine makes and releases.
class ScriptedAPI : public KrAPIDoubleBase
{
public:
    // Grows with each PrintW call, in call order, so a test clears it before the step whose output
    // it compares.
    QString printed;
    // Goes up in make and down in ReleaseResBufChainW. A test that ends with 0 here has seen each
    // record released, by the engine or by itself.
    int liveRecords = 0;
    CKrLISP* engine = nullptr; // the document's engine, for the forwarding slots
    // Scripted: evaluates text through the engine as the C interface does.
    std::function<int(const wchar_t*)> onEvaluateText;

    // One dialog with one tile "go": new-dialog tells the engine as the C
    // interface does; starting it presses "go" with the value "abc" (the
    // tile's action runs) and ends with the status its done-dialog gave.
    int dialogToken = 0;
    // Just the addresses of dialogToken and tileToken matter: they serve as handles to compare,
    // and the integers in them are not read.
    int tileToken = 0;
    // Stays set after the dialog closes, which lets a test press the tile late and check that the
    // engine ignores the press.
    hvt_dialog_callbackW goAction = nullptr;
    int doneStatus = 0;
    // The file name and id are ignored, so any new-dialog succeeds and yields the same handle.
    int NewDialogW(const wchar_t*, int, hvt_dialog_callbackW, hvt_dialog* dialog) override
    {
        *dialog = &dialogToken;
        // Puts the handle on the engine's dialog stack. Without it GetActiveDialog would not give
        // this dialog, and StartDialog's comparison would have nothing to go by.
        engine->DialogCreated(*dialog);
        return 5100;
    }
    int ActionTileW(hvt_dialog dialog, const wchar_t* key, hvt_dialog_callbackW callback) override
    {
        // Refuses any key but "go", which is how the action_tile call on "nope" comes to answer
        // nil.
        if (dialog != &dialogToken || std::wstring(key) != L"go")
            return -5001;
        goAction = callback;
        return 5100;
    }
    int GetTileKeyW(hvt_tile tile, wchar_t* buffer, int size) override
    {
        // Three characters are the least that hold "go" and its terminator; a smaller buffer is
        // refused before anything is written.
        if (tile != &tileToken || size < 3)
            return -5001;
        std::wcscpy(buffer, L"go");
        return 5100;
    }
    void PressGo()
    {
        // The packet names the tile by handle and carries no key text; GetTileKeyW turns the
        // handle into "go". The L"abc" and the 1 come back in the test as $value and $reason.
        hvt_callback_packetW packet{&dialogToken, &tileToken, L"abc", nullptr, 1, 0, 0};
        if (goAction)
            goAction(&packet);
    }
    int StartDialog(hvt_dialog dialog, int* status) override
    {
        // The action may itself end the dialog through done-dialog. Remembering the active dialog
        // first shows whether that happened, so that DialogEnded is called just when the stack's
        // top is unchanged; a second call would take an outer dialog off the stack.
        void* before = engine->GetActiveDialog();
        PressGo();
        if (engine->GetActiveDialog() == before)
            engine->DialogEnded();
        *status = doneStatus;
        return dialog == &dialogToken ? 5100 : -5001;
    }
    int DonePositionedDialog(hvt_dialog, int status, int* x, int* y) override
    {
        // Kept for StartDialog, which hands it out once the action has run: (done_dialog 3) makes
        // (start_dialog) answer 3.
        doneStatus = status;
        *x = 1;
        *y = 2;
        return 5100;
    }

    hvt_resbufW* make(int type)
    {
        auto* r = new hvt_resbufW;
        // Zeroing makes rbnext null, so a fresh record is already a complete chain of one. It also
        // leaves the string pointer null, and delete[] on null does nothing.
        std::memset(r, 0, sizeof *r);
        r->restype = std::int16_t(type);
        ++liveRecords;
        return r;
    }
    // The record makers answer 0 on success, unlike most other slots here, which answer 5100. The
    // comma expression stores the record first and then yields the 0.
    int MakeEmptyResBuf(int type, hvt_resbufW** chain) override { return (*chain = make(type)), 0; }
    int MakeLongResBuf(int type, int value, hvt_resbufW** chain) override
    {
        *chain = make(type);
        (*chain)->resval.rlong = value;
        return 0;
    }
    // The value is cut to 16 bits to fit rint, so 70000 would be stored as 4464; MakeLongResBuf
    // keeps all 32.
    int MakeShortResBuf(int type, int value, hvt_resbufW** chain) override
    {
        *chain = make(type);
        (*chain)->resval.rint = std::int16_t(value);
        return 0;
    }
    int MakeRealResBuf(int type, double value, hvt_resbufW** chain) override
    {
        *chain = make(type);
        (*chain)->resval.rreal = value;
        return 0;
    }
    int MakeStringResBuf(int type, const wchar_t* text, hvt_resbufW** chain) override
    {
        *chain = make(type);
        // The length leaves out the terminator, hence n + 1 below: "ab" gives n = 2 and three
        // characters copied. An empty text still gets an array of one, which the release frees
        // like any other.
        const size_t n = std::wcslen(text);
        (*chain)->resval.rstring = new wchar_t[n + 1];
        std::wmemcpy((*chain)->resval.rstring, text, n + 1);
        return 0;
    }
    // Copies both halves of the name, so the record does not depend on the caller's array
    // afterwards.
    int MakeNameResBuf(int type, const hvt_name name, hvt_resbufW** chain) override
    {
        *chain = make(type);
        (*chain)->resval.rlname[0] = name[0];
        (*chain)->resval.rlname[1] = name[1];
        return 0;
    }
    int ReleaseResBufChainW(hvt_resbufW* chain) override
    {
        // Frees the whole chain from the given record on. A null chain skips the loop and still
        // answers 5100.
        while (chain) {
            // Read before the record is deleted, because the link is gone with it.
            hvt_resbufW* next = chain->rbnext;
            // A string record, of the string kind or of a code whose values
            // are strings (a DXF group such as 1).
            if (chain->restype == 5005 || GetResultType(chain->restype) == 5005)
                delete[] chain->resval.rstring;
            delete chain;
            --liveRecords;
            chain = next;
        }
        return 5100;
    }
    int PrintW(const wchar_t* text) override
    {
        // The text is added as it comes, with no line end of its own; line ends seen in a test
        // were printed by the caller.
        printed += QString::fromWCharArray(text);
        return 5100;
    }
    int WcMatchW(const wchar_t* text, const wchar_t* pattern) override
    {
        // Enough for the cases: "*" or the text itself.
        return std::wcscmp(pattern, L"*") == 0 || std::wcscmp(text, pattern) == 0 ? 5100 : -5001;
    }
    // The C interface's forwarding slots, as the program's object does.
    int SendNameAndCodeToLispW(const wchar_t* name, int code) override
    {
        return engine ? engine->DefineFunction(name, code) : -5001;
    }
    // With an engine the new record is handed over to SetResult and not released here. Without one
    // nobody would take it, so it is released on the spot and the count of live records stays
    // right.
    int SetLispResultStringW(const wchar_t* text) override
    {
        hvt_resbufW* r = nullptr;
        MakeStringResBuf(5005, text, &r);
        return engine ? engine->SetResult(r) : (ReleaseResBufChainW(r), -5001);
    }
    int EvaluateLispTextW(const wchar_t* text, hvt_resbufW** result) override
    {
        if (result)
            *result = nullptr;
        // Calling an empty std::function would throw, so a test that scripts no evaluation gets a
        // plain refusal.
        return onEvaluateText ? onEvaluateText(text) : -5001;
    }
    int MakePointResBuf(int type, double x, double y, double z, hvt_resbufW** chain) override
    {
        *chain = make(type);
        (*chain)->resval.rpoint[0] = x;
        (*chain)->resval.rpoint[1] = y;
        (*chain)->resval.rpoint[2] = z;
        return 0;
    }
    // The applications asked to load and unload; those named "good*" do.
    QStringList applications;
    int LoadApplicationW(const wchar_t* name) override
    {
        // Noted before the name is judged, so refused requests show up in the list as well, in the
        // order they were made.
        applications << QStringLiteral("load ") + QString::fromWCharArray(name);
        return QString::fromWCharArray(name).startsWith(QLatin1String("good")) ? 5100 : -5001;
    }
    int UnloadApplicationW(const wchar_t* name) override
    {
        applications << QStringLiteral("unload ") + QString::fromWCharArray(name);
        return QString::fromWCharArray(name).startsWith(QLatin1String("good")) ? 5100 : -5001;
    }
    // The command lists run, as "type:value" words; the answer of a run.
    QStringList runs;
    // Set by a test to make the next runs fail; the list is still recorded in runs before this
    // answer is given.
    int runAnswer = 5100;
    // Writes each record as a word, so one string comparison covers types, values and order:
    // (command "_CIRCLE" '(1 2)) becomes "5005:_CIRCLE 5002:1,2".
    int RunCommandListW(const hvt_resbufW* list) override
    {
        QStringList words;
        for (const hvt_resbufW* r = list; r; r = r->rbnext) {
            QString value;
            switch (r->restype) {
            case 5005: value = QString::fromWCharArray(r->resval.rstring); break;
            case 5003: value = QString::number(r->resval.rint); break;
            case 5001: value = QString::number(r->resval.rreal); break;
            case 5002:
            // The z coordinate is left out of the word, so a check on runs says nothing about it.
            case 5009: value = QStringLiteral("%1,%2").arg(r->resval.rpoint[0]).arg(r->resval.rpoint[1]); break;
            default: break;
            }
            // A record of a type not listed above gives its number and an empty value, and an
            // empty string gives "5005:", so neither disappears from the comparison.
            words << QStringLiteral("%1:%2").arg(r->restype).arg(value);
        }
        runs << words.join(QLatin1Char(' '));
        return runAnswer;
    }
    // Toolbars: "TbDraw" (id "ID_TbDraw", group "MAIN") docked left; shown
    // or hidden by either name, any other refused.
    int drawDock = 1;
    bool drawShown = true;
    // Accepts the id or the name and ignores case, so "id_tbdraw" finds the toolbar too.
    static bool isDraw(const wchar_t* name)
    {
        return QString::fromWCharArray(name).compare(QStringLiteral("TbDraw"), Qt::CaseInsensitive) == 0 ||
               QString::fromWCharArray(name).compare(QStringLiteral("ID_TbDraw"), Qt::CaseInsensitive) == 0;
    }
    int ListToolBarsW(hvt_resbufW** list) override
    {
        // The 5016 and 5017 records open and close a list. One toolbar's three strings stand
        // between them, which is what makes it come back to LISP as a list inside the list.
        hvt_resbufW* items[5] = {};
        MakeEmptyResBuf(5016, &items[0]);
        MakeStringResBuf(5005, L"ID_TbDraw", &items[1]);
        MakeStringResBuf(5005, L"TbDraw", &items[2]);
        MakeStringResBuf(5005, L"MAIN", &items[3]);
        MakeEmptyResBuf(5017, &items[4]);
        // Links each record to the following one; the last keeps the null link it got from make
        // and ends the chain.
        for (int i = 0; i < 4; ++i)
            items[i]->rbnext = items[i + 1];
        *list = items[0];
        return 5100;
    }
    int ShowToolBarW(const wchar_t* name) override { return isDraw(name) ? (drawShown = true, 5100) : -5001; }
    int HideToolBarW(const wchar_t* name) override { return isDraw(name) ? (drawShown = false, 5100) : -5001; }
    // A hidden toolbar reads as -1 while drawDock keeps its number, so showing it again brings the
    // former position back.
    int GetToolBarDockPositionW(const wchar_t* name, int* position) override
    {
        if (!isDraw(name))
            return -5001;
        *position = drawShown ? drawDock : -1;
        return 5100;
    }
    int DockToolBarW(const wchar_t* name, int position) override
    {
        // Positions 0 to 4 are accepted. The refusal comes before the assignment, so asking for 9
        // leaves the old position in place.
        if (!isDraw(name) || position < 0 || position > 4)
            return -5001;
        drawDock = position;
        return 5100;
    }
    // One plot device with no media; the profile value "General"/"Width".
    int GetPlotDevicesW(hvt_resbufW** devices) override { return MakeStringResBuf(5005, L"None", devices), 5100; }
    int profileWidth = 0;
    int GetProfileValueW(const wchar_t* group, const wchar_t* key, hvt_resbufW** value) override
    {
        if (std::wcscmp(group, L"General") != 0 || std::wcscmp(key, L"Width") != 0)
            return -5001;
        // The maker's 0 is dropped by the comma and 5100 returned in its place, as callers of this
        // slot expect. The caller owns the record it gets.
        return MakeLongResBuf(5010, profileWidth, value), 5100;
    }
    int SetProfileValueW(const wchar_t* group, const wchar_t* key, const hvt_resbufW* value) override
    {
        // The key holds a 32-bit integer: only such a value fits it, as the
        // program's profile takes it.
        if (std::wcscmp(group, L"General") != 0 || std::wcscmp(key, L"Width") != 0 || value->restype != 5010)
            return -5001;
        profileWidth = value->resval.rlong;
        return 5100;
    }
    // Two viewports, 3 the current one; the image menu "Hatches"; the drag
    // mode with its anchors; a text box twice the height of the text's 40.
    int GetViewportListW(hvt_resbufW** viewports) override
    {
        // Three records a viewport: its number, then two opposite corners. Viewport v fills items
        // 3v to 3v + 2 from rows 2v and 2v + 1 of corners, so the second one uses items 3 to 5 and
        // rows 2 and 3.
        hvt_resbufW* items[6] = {};
        const double corners[4][2] = {{0, 0}, {0.5, 1}, {0.5, 0}, {1, 1}};
        for (int v = 0; v < 2; ++v) {
            MakeShortResBuf(5003, v == 0 ? 3 : 2, &items[3 * v]);
            MakePointResBuf(5002, corners[2 * v][0], corners[2 * v][1], 0, &items[3 * v + 1]);
            MakePointResBuf(5002, corners[2 * v + 1][0], corners[2 * v + 1][1], 0, &items[3 * v + 2]);
        }
        for (int i = 0; i < 5; ++i)
            items[i]->rbnext = items[i + 1];
        *viewports = items[0];
        return 5100;
    }
    QString imageMenu;
    // The name is kept even when it is refused, so imageMenu shows the last menu asked for, not
    // the last one shown.
    int ShowImageMenuW(const wchar_t* menu) override
    {
        imageMenu = QString::fromWCharArray(menu);
        return imageMenu == QStringLiteral("Hatches") ? 5100 : -5001;
    }
    int dragMode = -1;
    int dragAnchors = 0;
    int SetDragModeW(int mode, const hvt_resbufW* points) override
    {
        // A refused mode returns before any field changes. The mode -1 is refused as well; it is
        // reached through ResetDragMode.
        if (mode < 0 || mode > 2)
            return -5001;
        dragMode = mode;
        dragAnchors = 0;
        // Counts records, one for each anchor point. A null list is valid and leaves the count at
        // 0.
        for (const hvt_resbufW* r = points; r; r = r->rbnext)
            ++dragAnchors;
        return 5100;
    }
    int ResetDragMode() override { return dragMode = -1, dragAnchors = 0, 5100; }
    // Knows two group codes: 1 holds a string and 40 a real. ReleaseResBufChainW relies on this
    // answer to free the text of a code 1 record.
    int GetResultType(int code) override { return code == 1 ? 5005 : code == 40 ? 5001 : -5001; }
    int TextBoxW(const hvt_resbufW* entity, double lowerLeft[3], double upperRight[3]) override
    {
        // Takes the first record of code 40 as the height and makes the box twice as wide: a
        // height of 4 gives the corners (0,0,0) and (8,4,0). A list without that code is refused.
        for (const hvt_resbufW* r = entity; r; r = r->rbnext)
            if (r->restype == 40) {
                lowerLeft[0] = lowerLeft[1] = lowerLeft[2] = 0;
                upperRight[0] = 2 * r->resval.rreal;
                upperRight[1] = r->resval.rreal;
                upperRight[2] = 0;
                return 5100;
            }
        return -5001;
    }
    // One variable, OSMODE, a 16-bit integer.
    int osmode = 0;
    // Fills in the caller's own record and allocates nothing, so liveRecords does not change. The
    // link is cleared so that the record stands as a chain of one.
    int GetVarW(const wchar_t* name, hvt_resbufW* value) override
    {
        if (std::wcscmp(name, L"OSMODE") != 0 && std::wcscmp(name, L"osmode") != 0)
            return -5001;
        value->restype = 5003;
        value->resval.rint = std::int16_t(osmode);
        value->rbnext = nullptr;
        return 5100;
    }
    int SetVarW(const wchar_t* name, const hvt_resbufW* value) override
    {
        // The value must come as a 16-bit integer record. Any other type is refused and osmode
        // keeps its value.
        if (std::wcscmp(name, L"OSMODE") != 0 || value->restype != 5003)
            return -5001;
        osmode = value->resval.rint;
        return 5100;
    }
};

// Stands in for the kernel under the engine: it notes commands, the error number and opened
// libraries, and does real work only in LoadLibraryModule, where the test needs true code to call.
class RecordingKernel : public CKrLISPKernel
{
public:
    ScriptedAPI* api = nullptr;
    QStringList defined, removed;
    // Holds the last number set and is not cleared by a success, so a check on it belongs right
    // after the call that failed.
    int errnoValue = 0;
    // Handles in the order they were opened. A failed open is not added, so the first entry
    // belongs to the first library that loaded.
    std::vector<void*> opened;
    void AttachEngine(CHvtWrapper*) override {}
    void ReleaseEngine() override {}
    void* GetLISPEngine() const override { return nullptr; }
    OdInt16 DefineCommand(const wchar_t* name, OdInt32) override
    {
        defined << QString::fromWCharArray(name);
        return 0;
    }
    OdInt16 RemoveCommand(const wchar_t* name) override
    {
        removed << QString::fromWCharArray(name);
        return 0;
    }
    void* LoadLibraryModule(const wchar_t* file) override
    {
        // RTLD_NOW resolves the library's symbols at once, so a missing one makes the open fail
        // here and not at a later call. RTLD_LOCAL keeps its symbols out of the lookups of other
        // libraries.
        void* handle = ::dlopen(QString::fromWCharArray(file).toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
        if (handle)
            opened.push_back(handle);
        return handle;
    }
    int SetErrno(int value) override { return (errnoValue = value), 0; }
    int GetErrno() override { return errnoValue; }
    bool CanLoad(const wchar_t* file, CKrString* why) override
    {
        // Judges by the whole path, so a test picks a refusal just by the file name. The reason is
        // written on refusal alone.
        if (QString::fromWCharArray(file).contains(QLatin1String("refused"))) {
            *why = QStringLiteral("not trusted");
            return false;
        }
        return true;
    }
    CKrAPI2* GetAPI() override { return api; }
};

// Counts the editor's LISP events.
class LispEvents : public OdEditorReactor, public OdEdLispEngineReactor
{
public:
    // Running totals that are not reset; the tests compare them with the sum of what has been
    // evaluated so far.
    int started = 0, ended = 0, cancelled = 0;
    void lispWillStart(OdEdCommandContext*, const OdString&) override { ++started; }
    void lispEnded(OdEdCommandContext*) override { ++ended; }
    void lispCancelled(OdEdCommandContext*) override { ++cancelled; }
};

// Members are destroyed in reverse order, so the engine goes before the kernel and the interface
// object it was attached to. Keep lisp declared after those two.
struct Fixture
{
    ScriptedAPI api;
    RecordingKernel kernel;
    CKrLISPImpl lisp;
    OdEditorPtr editor = OdRxObjectImpl<OdEditorImpl>::createObject();
    OdEditorPtr previousEditor;
    OdSmartPtr<LispEvents> events = OdRxObjectImpl<LispEvents>::createObject();
    // Replaces the program's services for the life of the fixture: any document leads to the same
    // interface object, and a test decides when the user breaks.
    struct Services : CKrSystemServicesStub
    {
        ScriptedAPI* api = nullptr;
        CKrAPI2* GetKrAPI(CKrDocument*) override { return api; }
        // The user breaks at the breakAfter-th question (never with 0).
        int breakAfter = 0;
        int asked = 0;
        // With breakAfter 0 the question is not even counted. With 2 the first question gives 1 >=
        // 2, false, and the second gives true; from then on it stays true until breakAfter is
        // changed.
        bool UserBreak() override { return breakAfter > 0 && ++asked >= breakAfter; }
    } services;
    CKrSystemServices* previousServices = nullptr;

    Fixture()
    {
        kernel.api = &api;
        api.engine = &lisp;
        lisp.AttachKernel(&kernel);
        // Setting the editor returns the one that was in place, which the destructor puts back.
        previousEditor = odedSetEditor(editor);
        editor->addReactor(events.get());
        services.api = &api;
        // Read before the fixture's services are set; afterwards the old pointer could no longer
        // be had.
        previousServices = GetKrSystemServices();
        SetKrSystemServices(&services);
    }
    ~Fixture()
    {
        // The editor and the services are global, so both are put back here. Otherwise the next
        // test case would reach objects that died with this fixture.
        editor->removeReactor(events.get());
        odedSetEditor(previousEditor);
        SetKrSystemServices(previousServices);
    }
    // Position 16 with its value printed (prin1; a symbol comes back from the
    // records as its name), or the code.
    QString text(const QString& source)
    {
        hvt_resbufW* result = nullptr;
        // The temporary wide string lives to the end of this statement, so the pointer holds for
        // the whole evaluation.
        const int code = lisp.EvaluateText(source.toStdWString().c_str(), &result);
        if (code != 0)
            return QString::number(code);
        // Printed before the records are released, as the value is built from them. The release
        // afterwards keeps liveRecords meaningful for the tests.
        const QString printed = lisp.engine().print(lisp.FromRecords(result));
        api.ReleaseResBufChainW(result);
        return printed;
    }
    // Position 23: the output's type, and the value when wanted.
    std::pair<int, OdResBufPtr> typed(const QString& source, bool wanted = false)
    {
        OdResBufPtr output;
        const OdResBufPtr input = OdResBuf::newRb(5005, OdString(source));
        lisp.Evaluate(input.get(), output, wanted);
        // No output gives type 0 and a null pointer, so a test that reads the value checks the
        // pointer first.
        return {output ? output->restype() : 0, output};
    }
};

TEST_CASE("a document's engine: commands, typed input, events")
{
    Fixture f;
    CHECK(f.text(QStringLiteral("(defun c:hello () (princ \"hi\"))")) == QStringLiteral("\"C:HELLO\""));
    // The command is registered under the part of the name after "C:".
    CHECK(f.kernel.defined == QStringList{QStringLiteral("HELLO")});
    CHECK(f.events->started == 1);
    CHECK(f.events->ended == 1);

    // Typed input: the command parser fires the events, not the engine. The
    // value that no prompt takes is printed after what the function printed.
    f.api.printed.clear();
    CHECK(f.typed(QStringLiteral("(C:HELLO)\n")).first == 5000);
    // The function's princ writes hi without quotes; then its return value, the same string, is
    // printed with quotes and a line end.
    CHECK(f.api.printed == QStringLiteral("hi\"hi\"\n"));
    const auto value = f.typed(QStringLiteral("(+ 1 2)"), true);
    REQUIRE(value.second);
    CHECK(value.first == 5010);
    CHECK(value.second->getInt32() == 3);
    // A list does not come back as a structure here but as one string holding its printed form.
    CHECK(f.typed(QStringLiteral("(list 1)"), true).second->getString() == QStringLiteral("(1)"));
    f.api.printed.clear();
    CHECK(f.typed(QStringLiteral("(no-such-function)")).first == -5001);
    CHECK(f.api.printed.contains(QLatin1String("no function definition: NO-SUCH-FUNCTION")));
    CHECK(f.events->started == 1);
    CHECK(f.events->ended == 1);

    // A LISP file (position 6) fires the events once.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.lsp"));
    {
        // The stream closes at the end of this block, so the text is on disk before the engine
        // opens the file.
        QFile out(file);
        REQUIRE(out.open(QIODevice::WriteOnly));
        out.write("(setq from-file 7)\r\n");
    }
    CHECK(f.lisp.LoadLispFile(file.toStdWString().c_str()) == 5100);
    CHECK(f.events->started == 2);
    CHECK(f.events->ended == 2);
    CHECK(f.text(QStringLiteral("from-file")) == QStringLiteral("7"));
    std::vector<std::wstring> loaded;
    f.lisp.GetLoadedApplications(loaded);
    CHECK(loaded == std::vector<std::wstring>{file.toStdWString()});
    // A refused file is not read.
    const QString refused = dir.filePath(QStringLiteral("refused.lsp"));
    // Same content under another name, so the name alone decides. The symbol is set to nil next,
    // and a 7 afterwards would mean that the file had been run.
    QFile::copy(file, refused);
    CHECK(f.text(QStringLiteral("(setq from-file nil)")) == QStringLiteral("nil"));
    CHECK(f.lisp.LoadLispFile(refused.toStdWString().c_str()) == -5001);
    CHECK(f.text(QStringLiteral("from-file")) == QStringLiteral("nil"));

    // Codes of positions 16 and 5.
    CHECK(f.text(QStringLiteral("(car 1)")) == QStringLiteral("-5001"));
    // Text that ends inside a list is an error, not a request for more input.
    CHECK(f.text(QStringLiteral("(")) == QStringLiteral("-5001"));
    CHECK(f.text(QStringLiteral("(wcmatch \"abc\" \"*\")")) == QStringLiteral("T"));
    hvt_resbufW* call = nullptr;
    hvt_resbufW* arg = nullptr;
    f.api.MakeStringResBuf(5005, L"strcat", &call);
    // The parenthesis inside the argument shows that arguments are passed as data: text pasted
    // together and read again would have to quote it properly.
    f.api.MakeStringResBuf(5005, L"a(b", &arg);
    call->rbnext = arg;
    hvt_resbufW* result = nullptr;
    CHECK(f.lisp.EvaluateList(call, &result) == 5100);
    REQUIRE(result);
    CHECK(result->restype == 5005);
    CHECK(std::wcscmp(result->resval.rstring, L"a(b") == 0);
    f.api.ReleaseResBufChainW(result);
    std::wcscpy(call->resval.rstring, L"nothere");
    CHECK(f.lisp.EvaluateList(call, &result) == -5001);
    f.api.ReleaseResBufChainW(call);

    // Values in and out through the records.
    hvt_resbufW* records = f.lisp.ToRecords(f.lisp.engine().readOne(QStringLiteral("(1 2.5 \"s\" (a . 3) nil T)")));
    REQUIRE(records);
    // The symbol keeps a value of its own: the records are released right after this, and the list
    // can still be read.
    CHECK(f.lisp.SetSymbolValue(L"copied", records) == 5100);
    f.api.ReleaseResBufChainW(records);
    // Numbers, strings, nil, T and the dotted pair survive the trip, but the symbol a returns as
    // the string "A", since records carry a symbol by its name.
    CHECK(f.text(QStringLiteral("copied")) == QStringLiteral("(1 2.5 \"s\" (\"A\" . 3) nil T)"));
    hvt_resbufW* got = nullptr;
    CHECK(f.lisp.GetSymbolValue(L"copied", &got) == 5100);
    CHECK(got->restype == 5016);
    f.api.ReleaseResBufChainW(got);
    CHECK(f.api.liveRecords == 0);
}

TEST_CASE("typed at the command line: the value is printed as the language prints it, !name reads a value, "
          "a user's break ends an endless loop")
{
    Fixture f;
    const struct
    {
        const char* typed;
        const char* printed;
    } cases[] = {
        {"(+ 1 2)", "3\n"},
        {"(setq a 5)", "5\n"},
        {"!a", "5\n"},
        {"!(list a \"s\" 2.5)", "(5 \"s\" 2.5)\n"},
        {"(princ \"x\")", "x\"x\"\n"},
        {"(progn (princ \"quiet\") (princ))", "quiet"},
        {"(car 1)", "; error: bad argument type: listp\n"},
    };
    // The rows share one engine and run in order: the !a rows read the 5 that the setq row stored.
    // The row with (princ) and no argument prints no value after "quiet".
    for (const auto& c : cases) {
        // Names the typed text in the report when a check in the loop fails.
        CAPTURE(c.typed);
        f.api.printed.clear();
        f.typed(QString::fromUtf8(c.typed));
        CHECK(f.api.printed == QString::fromUtf8(c.printed));
    }
    // A value a prompt takes is not printed.
    f.api.printed.clear();
    CHECK(f.typed(QStringLiteral("!a"), true).second->getInt32() == 5);
    CHECK(f.api.printed.isEmpty());

    // The services' user break (Escape, a close) ends the loop as a cancel.
    f.services.breakAfter = 2;
    f.api.printed.clear();
    CHECK(f.typed(QStringLiteral("(while t)")).first == -5002);
    CHECK(f.services.asked == 2);
    CHECK(f.api.printed == QStringLiteral("; error: console break\n"));
    // Turned off again because asked has already reached 2, and each later question would count as
    // a break.
    f.services.breakAfter = 0;
    CHECK(f.typed(QStringLiteral("(+ a 1)"), true).second->getInt32() == 6);
}

TEST_CASE("a cancel met in a nested evaluation ends both levels, bindings restored")
{
    Fixture f;
    // tb-outer calls the C interface, which evaluates text at position 16 of
    // the same engine; there tb-inner meets the user's cancel.
    f.lisp.engine().defineBuiltin(QStringLiteral("TB-OUTER"), [](krlisp::Engine& engine, const krlisp::Value*, int, void*) {
        // The engine's user data leads a builtin back to the object that owns the engine, and from
        // there to its interface object.
        auto* lisp = static_cast<CKrLISPImpl*>(engine.userData);
        const int code = lisp->api()->EvaluateLispTextW(L"(inner 2)", nullptr);
        // Turns a cancel code from the nested call back into a cancel at this level. Without it
        // the outer function would carry on with the code as an ordinary integer.
        CKrLISPImpl::CheckCancel(code);
        return krlisp::Value::integer(code);
    }, 0, 0);
    f.lisp.engine().defineBuiltin(QStringLiteral("TB-INNER"), [](krlisp::Engine&, const krlisp::Value*, int, void*) -> krlisp::Value {
        CKrLISPImpl::CheckCancel(-5002);
        return krlisp::Value();
    }, 0, 0);
    int innerCode = 0;
    f.api.onEvaluateText = [&](const wchar_t* text) {
        // Kept so that the test can see the inner level's own code, before it is mapped for the
        // outer caller.
        innerCode = f.lisp.EvaluateText(text, nullptr);
        // The C interface's mapping of the engine's code.
        return innerCode == 0 ? 5100 : innerCode == -20 ? -5002 : -5001;
    };
    CHECK(f.text(QStringLiteral("(setq a 1 b 1)(defun inner (b / c) (setq c 3) (tb-inner))"
                                "(defun outer (a / d) (setq d 4) (tb-outer))")) == QStringLiteral("\"OUTER\""));
    // Here outer binds a to 5 and d to 4, then inner binds b to 2 and c to 3 before the cancel.
    // The inner level reports -20, which becomes -5002 on the way out.
    CHECK(f.typed(QStringLiteral("(outer 5)")).first == -5002);
    CHECK(innerCode == -20);
    // The globals a and b show their 1 again, while c and d, set just as locals, are nil.
    CHECK(f.text(QStringLiteral("(list a b c d)")) == QStringLiteral("(1 1 nil nil)"));
    // No binding and no call level may be left behind, or later evaluations would see stale values
    // or start too deep.
    CHECK(f.lisp.engine().bindingCount() == 0);
    CHECK(f.lisp.engine().depth() == 0);
    CHECK(f.text(QStringLiteral("(+ 1 1)")) == QStringLiteral("2"));
    // The nested evaluation fired its events, cancelled included.
    CHECK(f.events->cancelled >= 1);
}

TEST_CASE("a C-interface library: load, its function, the application list, unload")
{
    Fixture f;
    const std::wstring sample = QStringLiteral(KR_SAMPLE_ADDIN).toStdWString();
    CHECK(KRAPI() == &f.api);
    CHECK(f.lisp.LoadApiLibrary(sample.c_str()) == 5100);
    // Loading it again is refused.
    CHECK(f.lisp.LoadApiLibrary(sample.c_str()) == -5001);
    CHECK(f.kernel.errnoValue == 74);

    hvt_resbufW* apps = nullptr;
    CHECK(f.lisp.GetApplications(&apps) == 5100);
    REQUIRE(apps);
    // REQUIRE ends the test case when the record is missing, so the lines below do not follow a
    // null pointer.
    REQUIRE(apps->rbnext);
    CHECK(apps->restype == 5005);
    CHECK(std::wcscmp(apps->resval.rstring, sample.c_str()) == 0);
    CHECK(apps->rbnext->restype == 5006);
    CHECK(apps->rbnext->resval.rlname[0] == 0);
    // The entry's address sits in the second half of the name, the first being 0. It is compared
    // with the address looked up in the handle the kernel recorded.
    CHECK(reinterpret_cast<void*>(apps->rbnext->resval.rlname[1]) == ::dlsym(f.kernel.opened.at(0), KR_ADDIN_ENTRY_NAME));
    CHECK(apps->rbnext->rbnext == nullptr);
    f.api.ReleaseResBufChainW(apps);

    // Its function prints and answers through the result operation.
    f.api.printed.clear();
    CHECK(f.text(QStringLiteral("(samplehello)")) == QStringLiteral("\"Hello from the sample add-in\""));
    CHECK(f.api.printed == QStringLiteral("Hello from the sample add-in"));
    // Copies the function into another symbol on purpose: unloading must make this copy fail too,
    // not just the name it was defined under.
    CHECK(f.text(QStringLiteral("(setq kept samplehello)(type kept)")) == QStringLiteral("\"EXRXSUBR\""));

    CHECK(f.lisp.UnloadApiLibrary(sample.c_str()) == 5100);
    CHECK(f.text(QStringLiteral("(samplehello)")) == QStringLiteral("-5001"));
    // A copy kept of the function is an error too, not a call into the
    // closed library.
    CHECK(f.text(QStringLiteral("(kept)")) == QStringLiteral("-5001"));
    // With no library left the answer is 5000 with a null list, which sets it apart from 5100 with
    // records to release.
    CHECK(f.lisp.GetApplications(&apps) == 5000);
    CHECK(apps == nullptr);
    CHECK(f.lisp.UnloadApiLibrary(sample.c_str()) == -5001);
    CHECK(f.kernel.errnoValue == 80);
    // A library refused by the load check is not opened.
    f.kernel.opened.clear();
    CHECK(f.lisp.LoadApiLibrary(L"/nowhere/refused.so") == -5001);
    CHECK(f.kernel.opened.empty());
    CHECK(f.api.liveRecords == 0);
}

TEST_CASE("the dialog stack")
{
    Fixture f;
    int a = 0, b = 0;
    CHECK(f.lisp.GetActiveDialog() == nullptr);
    f.lisp.DialogCreated(&a);
    f.lisp.DialogCreated(&b);
    CHECK(f.lisp.GetActiveDialog() == &b);
    f.lisp.DialogEnded();
    CHECK(f.lisp.GetActiveDialog() == &a);
    f.lisp.DialogsTerminated();
    CHECK(f.lisp.GetActiveDialog() == nullptr);
    // The stack is already empty, so this checks that one more end does no harm.
    f.lisp.DialogEnded();
    CHECK(f.lisp.GetDialogHostValue() == &f.lisp);
}

TEST_CASE("a tile's action expression runs when the user acts on the tile, while its dialog is open")
{
    Fixture f;
    // Without an open dialog the call is an error; with one open, a tile that is not found answers
    // nil.
    CHECK(f.text("(action_tile \"go\" \"(setq seen 1)\")") == "-5001"); // no dialog
    CHECK(f.text("(new_dialog \"d\" 1)") == "T");
    CHECK(f.text("(action_tile \"nope\" \"(setq seen 1)\")") == "nil");
    CHECK(f.text("(action_tile \"go\" \"(setq seen (list $key $value $reason)) (done_dialog 3)\")") == "T");
    // Starting presses "go", which runs the stored expression: it fills seen and calls done_dialog
    // with 3. StartDialog then finds the active dialog changed and returns the 3.
    CHECK(f.text("(start_dialog)") == "3");
    CHECK(f.text("seen") == "(\"go\" \"abc\" 1)");
    CHECK(f.lisp.GetActiveDialog() == nullptr);
    // The dialog is gone and its action with it.
    CHECK(f.text("(setq seen nil)") == "nil");
    // The double still holds the callback and calls it, so it is the engine that must drop a press
    // for a closed dialog.
    f.api.PressGo();
    CHECK(f.text("seen") == "nil");
}

TEST_CASE("command lists and variables from LISP")
{
    Fixture f;
    // The point list becomes a single 5002 record, and the empty string is kept as a record of its
    // own, since it is an input to the command like the others.
    CHECK(f.text(QStringLiteral("(command \"_CIRCLE\" '(1 2) 2.5 \"\" 7)")) == QStringLiteral("nil"));
    CHECK(f.api.runs == QStringList{QStringLiteral("5005:_CIRCLE 5002:1,2 5001:2.5 5005: 5003:7")});
    CHECK(f.api.liveRecords == 0);
    // A value a command list cannot hold runs nothing.
    CHECK(f.text(QStringLiteral("(command \"_LINE\" '(1 \"a\"))")) != QStringLiteral("nil"));
    // Still one run: the bad list was refused before any part of it reached the interface.
    CHECK(f.api.runs.size() == 1);
    // The record already made for "_LINE" must be released as well when a later argument cannot be
    // converted.
    CHECK(f.api.liveRecords == 0);
    f.api.runAnswer = -5002;
    CHECK(f.text(QStringLiteral("(command \"_LINE\")")) != QStringLiteral("nil"));

    CHECK(f.text(QStringLiteral("(setvar \"OSMODE\" 3)")) == QStringLiteral("3"));
    CHECK(f.api.osmode == 3);
    CHECK(f.text(QStringLiteral("(getvar \"osmode\")")) == QStringLiteral("3"));
    // Reading an unknown variable gives nil, while setting one does not give the value back.
    CHECK(f.text(QStringLiteral("(getvar \"NOSUCH\")")) == QStringLiteral("nil"));
    CHECK(f.text(QStringLiteral("(setvar \"NOSUCH\" 1)")) != QStringLiteral("1"));
    CHECK(f.api.liveRecords == 0);
}

TEST_CASE("applications loaded and unloaded from LISP: the name back, the failure value, or an error")
{
    Fixture f;
    CHECK(f.text(QStringLiteral("(arxload \"good.so\")")) == QStringLiteral("\"good.so\""));
    CHECK(f.text(QStringLiteral("(arxunload \"good.so\" 7)")) == QStringLiteral("\"good.so\""));
    CHECK(f.text(QStringLiteral("(arxload \"bad.so\" 7)")) == QStringLiteral("7"));
    // A nil given as the failure value counts as given, so the call answers nil and does not fail.
    CHECK(f.text(QStringLiteral("(arxunload \"bad.so\" nil)")) == QStringLiteral("nil"));
    // Without a failure value the evaluation fails.
    CHECK(f.text(QStringLiteral("(progn (arxload \"bad.so\") 1)")) != QStringLiteral("1"));
    // Five requests, the two refused forms included: each call reaches the interface once, and a
    // failure is not tried again.
    CHECK(f.api.applications == QStringList({QStringLiteral("load good.so"), QStringLiteral("unload good.so"),
                                             QStringLiteral("load bad.so"), QStringLiteral("unload bad.so"),
                                             QStringLiteral("load bad.so")}));
}

TEST_CASE("toolbars, plot devices and profile values from LISP")
{
    Fixture f;
    // A list of one toolbar stays a list of lists; a list of one device a list.
    CHECK(f.text(QStringLiteral("(kr-toolbar-list)")) == QStringLiteral("((\"ID_TbDraw\" \"TbDraw\" \"MAIN\"))"));
    CHECK(f.text(QStringLiteral("(kr-plot-devices)")) == QStringLiteral("(\"None\")"));
    CHECK(f.text(QStringLiteral("(kr-hide-toolbar \"id_tbdraw\")")) == QStringLiteral("T"));
    CHECK_FALSE(f.api.drawShown);
    CHECK(f.text(QStringLiteral("(kr-toolbar-dock \"TbDraw\")")) == QStringLiteral("-1"));
    CHECK(f.text(QStringLiteral("(kr-show-toolbar \"TbDraw\")")) == QStringLiteral("T"));
    CHECK(f.text(QStringLiteral("(kr-toolbar-dock \"TbDraw\" 4)")) == QStringLiteral("T"));
    CHECK(f.text(QStringLiteral("(kr-toolbar-dock \"TbDraw\")")) == QStringLiteral("4"));
    // Refusals answer nil and change nothing.
    CHECK(f.text(QStringLiteral("(kr-toolbar-dock \"TbDraw\" 9)")) == QStringLiteral("nil"));
    CHECK(f.text(QStringLiteral("(kr-show-toolbar \"TbNone\")")) == QStringLiteral("nil"));
    // Still the 4 set earlier, so neither the refused 9 nor the unknown toolbar changed it.
    CHECK(f.api.drawDock == 4);

    // 640 would fit in 16 bits, but the double takes just a 5010 record, so the value must be sent
    // as a 32-bit integer.
    CHECK(f.text(QStringLiteral("(kr-profile-value \"General\" \"Width\" 640)")) == QStringLiteral("640"));
    CHECK(f.api.profileWidth == 640);
    CHECK(f.text(QStringLiteral("(kr-profile-value \"General\" \"Width\")")) == QStringLiteral("640"));
    CHECK(f.text(QStringLiteral("(kr-profile-value \"General\" \"Other\")")) == QStringLiteral("nil"));
    CHECK(f.api.liveRecords == 0);
}

TEST_CASE("viewports, text boxes, image menus and the drag mode from LISP")
{
    Fixture f;
    // The corners come back as two-number lists without the z of 0, and the current viewport, 3,
    // stays first.
    CHECK(f.text(QStringLiteral("(vports)")) == QStringLiteral("((3 (0.0 0.0) (0.5 1.0)) (2 (0.5 0.0) (1.0 1.0)))"));
    CHECK(f.text(QStringLiteral("(textbox '((1 . \"ab\") (40 . 4.0)))")) ==
          QStringLiteral("((0.0 0.0 0.0) (8.0 4.0 0.0))"));
    CHECK(f.text(QStringLiteral("(textbox '((1 . \"ab\")))")) == QStringLiteral("nil"));
    CHECK(f.text(QStringLiteral("(menucmd \"I=Hatches\")")) == QStringLiteral("T"));
    CHECK(f.text(QStringLiteral("(menucmd \"P1=*\")")) == QStringLiteral("nil"));
    // ShowImageMenuW records refused names too, so the name still being "Hatches" shows that the
    // "P1=*" string was not sent there.
    CHECK(f.api.imageMenu == QStringLiteral("Hatches"));
    // Takes a point of two numbers and one of three alike, and each counts as one anchor.
    CHECK(f.text(QStringLiteral("(kr-drag-mode 1 '(0 0) '(1 1 0))")) == QStringLiteral("T"));
    CHECK(f.api.dragMode == 1);
    CHECK(f.api.dragAnchors == 2);
    CHECK(f.text(QStringLiteral("(kr-drag-mode 7)")) == QStringLiteral("nil"));
    // Without arguments the call resets the mode, which is the one way back to -1 after a mode was
    // set.
    CHECK(f.text(QStringLiteral("(kr-drag-mode)")) == QStringLiteral("T"));
    CHECK(f.api.dragMode == -1);
    CHECK(f.api.liveRecords == 0);
}
} // namespace krlisp_engine_tests
