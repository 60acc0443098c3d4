// The C interface's operations on the document's LISP engine, driven with
// a recording engine: values handed over as records, text and list
// evaluation with the command processor behind, the broadcast to the
// applications that the engine lists.
#include "KrCApiTestSupport.h"
#include "KrLISPKernel.h"
#include "KrLISPObject.h"
#include "KrHvtDialogs.h"
#include <doctest/doctest.h>
#include <cstddef>
#include <cstring>
#include <functional>

using namespace KrCApiTest;

namespace krcapilisp_tests {
// An engine that keeps what it is given and answers as scripted.
class RecordingEngine : public CKrLISP
{
public:
    // One line per logged call, in order: a verb and then the arguments, such as "define TB 1".
    // The tests compare the whole list, so they clear it before each case.
    QStringList calls;
    QList<QList<int>> results; // the types of each result chain handed over
    // EvaluateText hands this back unchanged. With 0 the interface answers 5100, and with -5001 it
    // turns to the command processor.
    int textAnswer = 0;
    // Runs inside EvaluateText, once the call is recorded and before the answer is returned, so a
    // test can call the interface again while an evaluation is still under way.
    std::function<void()> duringText;
    // Good for one broadcast only: GetApplications gives the chain away, so a test sets a new one
    // before each message it wants delivered.
    hvt_resbufW* applications = nullptr;

    int ForwardCode(int code) noexcept override { return log(QStringLiteral("code %1").arg(code), 5100); }
    int GetApplications(hvt_resbufW** chain) noexcept override
    {
        *chain = applications;
        // The caller owns the chain from here on. Forgetting it keeps a later call from handing
        // out the same records again; that call yields a null chain and 5000.
        applications = nullptr;
        return *chain ? 5100 : 5000;
    }
    // Builds a new one-record chain on each call, which the receiver has to release.
    hvt_resbufW* GetArguments() noexcept override { return KrAPIBuildList(5010, 3, 0); }
    int GetSymbolValue(const wchar_t* name, hvt_resbufW**) noexcept override { return log("get " + text(name), 5100); }
    int EvaluateList(const hvt_resbufW*, hvt_resbufW**) noexcept override { return log("list", -5001); }
    int LoadLispFile(const wchar_t* file) noexcept override { return log("lsp " + text(file), 5100); }
    int LoadApiLibrary(const wchar_t* file) noexcept override { return log("load " + text(file), 5100); }
    int UnloadApiLibrary(const wchar_t* file) noexcept override { return log("unload " + text(file), 5100); }
    // Takes over the chain: the record types are noted first, because the release below ends the
    // records' life. A null value would be noted as an empty list of types, which differs from no
    // call at all.
    int SetResult(hvt_resbufW* value) noexcept override
    {
        QList<int> types;
        for (const hvt_resbufW* r = value; r; r = r->rbnext)
            types << r->restype;
        results << types;
        KrAPIReleaseW(value);
        return 5100;
    }
    hvt_resbufW* GetArguments2() noexcept override { return nullptr; }
    int SetSymbolValue(const wchar_t* name, const hvt_resbufW*) noexcept override { return log("set " + text(name), 5100); }
    int SetNamePair(const wchar_t* a, const wchar_t* b) noexcept override { return log("pair " + text(a) + " " + text(b), 5100); }
    int SetNamePairAndCode(const wchar_t* a, const wchar_t* b, int code) noexcept override
    {
        return log(QStringLiteral("pair %1 %2 %3").arg(text(a), text(b)).arg(code), 5100);
    }
    int UndefineFunction(const wchar_t* name) noexcept override { return log("undefine " + text(name), 5100); }
    int DefineFunction(const wchar_t* name, int code) noexcept override
    {
        return log(QStringLiteral("define %1 %2").arg(text(name)).arg(code), 5100);
    }
    int EvaluateText(const wchar_t* t, hvt_resbufW**) noexcept override
    {
        // Recorded before the callback runs, so a nested evaluation that did reach the engine
        // would show up after this entry.
        calls << "text " + text(t);
        if (duringText)
            duringText();
        return textAnswer;
    }
    void AttachKernel(CKrLISPKernel*) noexcept override {}
    // The engine's own address serves as a value that a test can recognise when it turns up in the
    // document's dialog host.
    void* GetDialogHostValue() noexcept override { return this; }
    void* GetActiveDialog() noexcept override { return nullptr; }
    void DialogCreated(void*) noexcept override {}
    void DialogEnded() noexcept override {}
    void DialogsTerminated() noexcept override {}
    int Evaluate(const OdResBuf*, OdResBufPtr&, bool) noexcept override { return 5100; }
    void RunDocumentStartup() noexcept override {}
    void DocumentClosing() noexcept override {}
    void GetLoadedApplications(std::vector<std::wstring>&) noexcept override {}
    void Reserved27() noexcept override {}
    void CompleteDocumentStartup() noexcept override {}

private:
    // A null pointer becomes the text "(null)", since fromWCharArray must not be given one.
    static QString text(const wchar_t* t) { return t ? QString::fromWCharArray(t) : QStringLiteral("(null)"); }
    // Records the call and passes the answer through, which lets the overrides above be a single
    // return statement.
    int log(const QString& call, int answer)
    {
        calls << call;
        return answer;
    }
};

// Gives out whatever engine pointer a test has put in, without owning it. Setting the pointer to
// null turns the document into one without an engine, at any moment of a test.
class EngineKernel : public CKrLISPKernel
{
public:
    void AttachEngine(CHvtWrapper*) override {}
    void ReleaseEngine() override {}
    void* GetLISPEngine() const override { return engine; }
    CKrLISP* GetEngine() override { return engine; }
    CKrLISP* engine = nullptr;
};

struct LispDocument : ApiDocument
{
    // The getter is const but must give out a kernel that can be changed, hence the mutable
    // member.
    CKrLISPKernel* GetLISPKernel() const override { return &kernel; }
    mutable EngineKernel kernel;
};

// A drawing whose document has the recording engine, active, with a
// command processor that keeps what it is handed and answers as scripted.
struct LispWorldDocument
{
    // Held in a base of its own because bases are built before members and in the order listed:
    // the document has to exist when LispWorld passes it to the ActiveDocument constructor.
    std::shared_ptr<LispDocument> document = std::make_shared<LispDocument>();
};

struct LispWorld : LispWorldDocument, ActiveDocument
{
    LispWorld() : ActiveDocument(LispWorldDocument::document)
    {
        // The document gets its database, interface object and engine before SetDocument, because
        // attaching already hands the engine's dialog value to the dialog host. With the engine
        // set afterwards, the host would not have received this engine's address.
        database->initialize(OdDb::kEnglish);
        document->database = database;
        document->api = &api;
        document->kernel.engine = &engine;
        api.SetDocument(document.get());
    }
    // The destructor body runs before any member is destroyed, so the interface object lets go of
    // the document while the engine and the database still exist.
    ~LispWorld() override { api.SetDocument(nullptr); }
    // Keeps three things as one text: whether the target is this world's document, whether a LISP
    // result is wanted, and the string of the first record. "1 1 (foo)" means yes, yes and a 5005
    // record holding (foo); a missing chain or another record type shows as "?".
    OdResBufPtr SendStringToExecute(CKrDocument* target, const CKrExpressionParserData* data,
                                    const OdResBufPtr& chain) override
    {
        executed << QStringLiteral("%1 %2 %3")
                        .arg(target == document.get())
                        .arg(data && data->IsLispResultWanted())
                        .arg(chain && chain->restype() == 5005 ? QString(chain->getString()) : QStringLiteral("?"));
        // A null pointer here stands for a command processor that gives no answer.
        return processorAnswer;
    }

    OdSmartPtr<ApiDatabase> database = OdRxObjectImpl<ApiDatabase>::createObject();
    CHvtWrapper api;
    RecordingEngine engine;
    QStringList executed;
    OdResBufPtr processorAnswer;
};

// What the applications' entries were handed.
QStringList g_entryCalls;
// Reads the type and value as two bytes each at their offsets in the narrow record, by copying, so
// no alignment of the chain is assumed. Without a chain both stay 0. A 5003 record holding 42,
// sent with code 3, gives "narrow 3 5003 42".
int narrowEntry(int code, void* chain)
{
    const auto* narrow = static_cast<const hvt_resbufA*>(chain);
    std::int16_t type = 0;
    std::int16_t value = 0;
    if (narrow) {
        std::memcpy(&type, reinterpret_cast<const char*>(narrow) + offsetof(hvt_resbufA, restype), sizeof type);
        std::memcpy(&value, reinterpret_cast<const char*>(narrow) + offsetof(hvt_resbufA, resval), sizeof value);
    }
    g_entryCalls << QStringLiteral("narrow %1 %2 %3").arg(code).arg(type).arg(value);
    return 5100;
}
const void* g_wideChainSeen = nullptr;
int wideEntry(int code, void* chain)
{
    // Only the address is kept, for comparing with the chain a test passed in. It must not be
    // followed after the broadcast, as the chain may be gone by then.
    g_wideChainSeen = chain;
    const auto* wide = static_cast<const hvt_resbufW*>(chain);
    g_entryCalls << QStringLiteral("wide %1 %2 %3").arg(code).arg(wide ? wide->restype : 0).arg(wide ? wide->resval.rint : 0);
    return 5100;
}
// Stands beside a narrow entry and must not be called: its line in g_entryCalls would make the
// comparison of the lists fail.
int unusedWideEntry(int, void*)
{
    g_entryCalls << QStringLiteral("wide entry of an application with a narrow one");
    return 5100;
}

// Appends one application as two records: its name (5005), then its entry addresses (5006), the
// narrow one in the first word and the wide one in the second, null for an entry it lacks. The
// head is returned because the append may have to create it, so callers go on with the returned
// pointer.
hvt_resbufW* applicationPair(hvt_resbufW* chain, const char* name, int (*narrow)(int, void*), int (*wide)(int, void*))
{
    hvt_valueW value;
    std::memset(&value, 0, sizeof value);
    // A named variable keeps the characters alive until the append below has run; a temporary
    // would be gone by then.
    const std::wstring w = QString::fromLatin1(name).toStdWString();
    value.rstring = const_cast<wchar_t*>(w.c_str());
    KrAPIAppendW(&chain, 5005, 5005, value);
    // The union is cleared again so that nothing of the name's pointer remains under the two entry
    // addresses.
    std::memset(&value, 0, sizeof value);
    value.rlname[0] = reinterpret_cast<std::int64_t>(narrow);
    value.rlname[1] = reinterpret_cast<std::int64_t>(wide);
    KrAPIAppendW(&chain, 5006, 5006, value);
    return chain;
}
} // namespace krcapilisp_tests

using namespace krcapilisp_tests;

TEST_CASE("the values a C-interface function answers reach the engine as records")
{
    LispWorld world;
    // Four records: a real, a binary, a text and a long. The binary type takes two arguments, the
    // length 3 and the bytes, and the final 0 ends the list.
    hvt_resbufW* mixed = KrAPIBuildList(5001, 1.5, 5022, 3, "abc", 5005, L"t", 5010, 9, 0);
    REQUIRE(mixed);
    const hvt_name entity = {0, 42};
    const double point[3] = {1, 2, 3};
    struct Row
    {
        const char* name;
        std::function<int()> call;
        int result;
        QList<int> handedOver; // empty: nothing reached the engine
    };
    // The list form turns the four records of mixed into five types: 5016 in front, 5017 behind,
    // and 5022 dropped in between. The chain form adds no such pair and keeps the binary record.
    const Row rows[] = {
        {"a list leaves out a binary record", [&] { return world.api.SetLispResultListW(mixed); }, 5100,
         {5016, 5001, 5005, 5010, 5017}},
        {"no list is nil", [&] { return world.api.SetLispResultListW(nullptr); }, 5100, {5019}},
        {"a chain is copied whole", [&] { return world.api.SetLispResultChainW(mixed); }, 5100,
         {5001, 5022, 5005, 5010}},
        {"no chain", [&] { return world.api.SetLispResultChainW(nullptr); }, -5001, {}},
        {"a short", [&] { return world.api.SetLispResultShort(70000); }, 5100, {5003}},
        {"a point", [&] { return world.api.SetLispResultPoint(point); }, 5100, {5009}},
        {"T", [&] { return world.api.SetLispResultMarker5021(); }, 5100, {5021}},
        {"a name", [&] { return world.api.SetLispResultName(entity); }, 5100, {5006}},
        {"no name", [&] { return world.api.SetLispResultName(nullptr); }, -5001, {}},
        {"a narrow text", [&] { return world.api.SetLispResultStringA("x"); }, 5100, {5005}},
    };
    // Two rows pass the same mixed chain although the engine releases what it receives. That works
    // only because the interface gives the engine records of its own.
    for (const Row& row : rows) {
        INFO(row.name);
        world.engine.results.clear();
        CHECK(row.call() == row.result);
        if (row.handedOver.isEmpty())
            CHECK(world.engine.results.isEmpty());
        else
            CHECK(world.engine.results == QList<QList<int>>({row.handedOver}));
    }
    // Still the test's to release, since neither call took it over.
    KrAPIReleaseW(mixed);
}

TEST_CASE("text evaluation answers the interface's codes, asks the command processor when the engine passes")
{
    LispWorld world;
    struct Row
    {
        int engine;
        int processorAnswer; // 0: no answer
        int result;
        const char* executed; // what the command processor got, or ""
    };
    // Only the engine's -5001 brings in the command processor. Other engine answers are translated
    // at once: 0 to 5100, -20 to -5002, -1 to -5001, while -14 passes unchanged. From the
    // processor, no answer counts as success, and a record of type -5002 or -5001 becomes the
    // return code.
    const Row rows[] = {
        {0, 0, 5100, ""},
        {-20, 0, -5002, ""},
        {-14, 0, -14, ""},
        {-1, 0, -5001, ""},
        {-5001, 0, 5100, "1 1 (foo)"},
        {-5001, -5002, -5002, "1 1 (foo)"},
        {-5001, -5001, -5001, "1 1 (foo)"},
    };
    for (const Row& row : rows) {
        INFO(row.engine << " " << row.processorAnswer);
        world.engine.calls.clear();
        world.executed.clear();
        world.engine.textAnswer = row.engine;
        // The code is the record's type, not its value; 0 in the table becomes a null pointer.
        world.processorAnswer = row.processorAnswer ? OdResBuf::newRb(row.processorAnswer) : OdResBufPtr();
        hvt_resbufW* result = nullptr;
        CHECK(world.api.EvaluateLispTextW(L"(foo)", &result) == row.result);
        CHECK(world.engine.calls == QStringList({QStringLiteral("text (foo)")}));
        CHECK(world.executed == (*row.executed ? QStringList({QString::fromLatin1(row.executed)}) : QStringList()));
        // An answer that is only a code must not leave a record in the caller's result.
        CHECK(result == nullptr);
    }

    // A value from the command processor comes back as records.
    world.engine.textAnswer = -5001;
    world.processorAnswer = OdResBuf::newRb(5005, OdString("value"));
    hvt_resbufW* result = nullptr;
    CHECK(world.api.EvaluateLispTextW(L"(foo)", &result) == 5100);
    REQUIRE(result);
    CHECK(result->restype == 5005);
    CHECK(QString::fromWCharArray(result->resval.rstring) == QStringLiteral("value"));
    KrAPIReleaseW(result);

    // An evaluation does not start another from inside.
    int inner = 0;
    // The engine is set to succeed, so the inner -5001 can come only from the interface refusing
    // the nested call; the outer call still ends with 5100.
    world.engine.textAnswer = 0;
    world.engine.duringText = [&] { inner = world.api.EvaluateLispTextW(L"(inner)", nullptr); };
    CHECK(world.api.EvaluateLispTextW(L"(outer)", nullptr) == 5100);
    CHECK(inner == -5001);
    world.engine.duringText = nullptr;
    // The refusal lasts only as long as the outer evaluation: once that has returned, text is
    // accepted again.
    CHECK(world.api.EvaluateLispTextW(L"(after)", nullptr) == 5100);

    // Nothing can evaluate without an engine: an error, not a success.
    world.document->kernel.engine = nullptr;
    world.engine.calls.clear();
    CHECK(world.api.EvaluateLispTextW(L"(foo)", &result) == -5001);
    // The engine object still exists and would have recorded a call; the empty list shows that the
    // interface asks the kernel for the engine instead of keeping an earlier pointer.
    CHECK(world.engine.calls.isEmpty());
}

TEST_CASE("the forwarding operations reach the document's engine, and answer -5001 without one")
{
    LispWorld world;
    // Passed by address in one row below, so it has to outlive the table's functions.
    const int code = 4;
    struct Row
    {
        std::function<int()> call;
        const char* seen;
    };
    // Each call is paired with the line it must leave in the engine's log. Several operations end
    // in the same engine method: the wide and the narrow name-and-code forms both define,
    // ForwardApiLibraryToLisp with 0x101 loads a library, and the last two rows both forward a
    // code.
    const Row rows[] = {
        {[&] { return world.api.SendNameAndCodeToLispW(L"TB", 1); }, "define TB 1"},
        {[&] { return world.api.SendNameAndCodeToLispA("NARROW", 2); }, "define NARROW 2"},
        {[&] { return world.api.SendNameToLispW(L"TB"); }, "undefine TB"},
        {[&] { return world.api.SendNamePairToLispW(L"A", L"B"); }, "pair A B"},
        {[&] { return world.api.ForwardNamePairToLisp(L"A", L"B", &code); }, "pair A B 4"},
        {[&] { return world.api.LoadLispFileW(L"/x/a.lsp"); }, "lsp /x/a.lsp"},
        {[&] { return world.api.LoadApiLibraryW(L"/x/a.so"); }, "load /x/a.so"},
        {[&] { return world.api.UnloadApiLibraryW(L"/x/a.so"); }, "unload /x/a.so"},
        {[&] { return world.api.ForwardApiLibraryToLisp(L"/x/b.so", 0x101); }, "load /x/b.so"},
        {[&] { return world.api.SetLispNameValueW(L"V", nullptr); }, "set V"},
        {[&] { return world.api.GetLispNameValueW(L"V", nullptr); }, "get V"},
        {[&] { return world.api.ForwardCodeToLisp(7); }, "code 7"},
        {[&] { return world.api.ForwardToLispEngine(9); }, "code 9"},
    };
    for (const Row& row : rows) {
        INFO(row.seen);
        world.engine.calls.clear();
        CHECK(row.call() == 5100);
        CHECK(world.engine.calls == QStringList({QString::fromLatin1(row.seen)}));
    }
    hvt_resbufW* arguments = world.api.GetLispChainW();
    REQUIRE(arguments);
    CHECK(arguments->restype == 5010);
    KrAPIReleaseW(arguments);

    // The engine's value for dialogs reached the document's dialog host.
    auto* dialogs = dynamic_cast<CHvtDialogsHost*>(world.api.GetDialogHost());
    REQUIRE(dialogs);
    // The engine gave its own address as the dialog value, so the host must hold exactly that
    // number.
    CHECK(dialogs->engineValue == reinterpret_cast<std::intptr_t>(&world.engine));

    // The same rows run again with the kernel giving no engine. Each must now fail, and the log
    // must stay empty.
    world.document->kernel.engine = nullptr;
    world.engine.calls.clear();
    for (const Row& row : rows)
        CHECK(row.call() == -5001);
    CHECK(world.engine.calls.isEmpty());
    CHECK(world.api.GetLispChainW() == nullptr);
    CHECK(world.api.GetLispChain2W() == nullptr);
}

TEST_CASE("a message reaches the engine's applications: a narrow copy for a narrow entry, the chain for a wide one")
{
    LispWorld world;
    // The first application offers both entries and must be called through the narrow one; the
    // second has only a wide entry.
    hvt_resbufW* applications = applicationPair(nullptr, "narrow.so", &narrowEntry, &unusedWideEntry);
    applications = applicationPair(applications, "wide.so", nullptr, &wideEntry);
    world.engine.applications = applications;
    g_entryCalls.clear();
    g_wideChainSeen = nullptr;
    // The message is 3 and the value 42 travels as a 5003 record, which both entries must see in
    // their own layout.
    CHECK(world.api.SendApplicationMessage(3, 42) == 5100);
    CHECK(g_entryCalls == QStringList({QStringLiteral("narrow 3 5003 42"), QStringLiteral("wide 3 5003 42")}));
    CHECK(g_wideChainSeen != nullptr);

    // The chain itself for the wide entry.
    hvt_resbufW* chain = KrAPIBuildList(5003, 9, 0);
    // The previous list went to the interface with the first broadcast, so a new one is needed
    // here.
    world.engine.applications = applicationPair(nullptr, "wide.so", nullptr, &wideEntry);
    g_entryCalls.clear();
    CHECK(world.api.SendMessageToApplications(5, chain) == 5100);
    // The same address, not merely equal contents: a caller's chain reaches a wide entry uncopied,
    // and the caller releases it afterwards.
    CHECK(g_wideChainSeen == chain);
    CHECK(g_entryCalls == QStringList({QStringLiteral("wide 5 5003 9")}));
    KrAPIReleaseW(chain);

    // Setting the pickfirst set tells them with message 12 and the value 1,
    // clearing the selection client callback with 19 and 0.
    world.engine.applications = applicationPair(nullptr, "narrow.so", &narrowEntry, &unusedWideEntry);
    g_entryCalls.clear();
    CHECK(world.api.SetPickfirstSet(nullptr) == 5100);
    // Each of the two operations broadcasts once and uses up a list, hence the second one.
    world.engine.applications = applicationPair(nullptr, "narrow.so", &narrowEntry, &unusedWideEntry);
    CHECK(world.api.ClearSelectClientCallback() == 5100);
    CHECK(g_entryCalls == QStringList({QStringLiteral("narrow 12 5003 1"), QStringLiteral("narrow 19 5003 0")}));

    // No applications: nothing happens.
    g_entryCalls.clear();
    // The engine answers 5000 with a null chain, yet the broadcast still counts as a success.
    CHECK(world.api.SendApplicationMessage(3, 1) == 5100);
    CHECK(g_entryCalls.isEmpty());
}
