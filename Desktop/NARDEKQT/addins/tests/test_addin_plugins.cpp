// KRX plug-in modules: the version a module file was built for, loading
// through the plug-in host with one KRX API version per process, the
// unload warning before any module goes, and the host library itself.
#include "KrARX.h"
#include "KrCommand.h"
#include "KrCommandToken.h"
#include "KrDocumentStub.h"
#include "KrInterfaces.h"
#include "KrAddinsImpl.h"
#include "KrModuleEvents.h"
#include "OdRxDynamicLinker.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "KrTestSupport.h"
#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <doctest/doctest.h>

namespace kraddinplugin_tests {
// A plug-in host that records what it is asked and answers as scripted.
struct RecordingHost : CKrARX
{
    void Start() override {}
    void Stop() override {}
    bool LoadModule(const char* path) override
    {
        calls << QStringLiteral("load ") + QString::fromUtf8(path);
        return !QString::fromUtf8(path).contains(QLatin1String("refused"));
    }
    bool UnloadModule(const char* path) override
    {
        calls << QStringLiteral("unload ") + QString::fromUtf8(path);
        return true;
    }
    void NotifyUnloading(const char* path) override { calls << QStringLiteral("notify ") + QString::fromUtf8(path); }
    const char* GetLastError() const override { return "undefined symbol: kr_refused"; }
    QStringList calls;
};

struct PluginServices : CKrSystemServicesStub
{
    PluginServices() { SetKrSystemServices(this); }
    ~PluginServices() override { SetKrSystemServices(previous); }
    CKrARX* LoadExtendedApi() override { return hostAvailable ? &host : nullptr; }
    CKrString GetKrxApiVersion() const override { return version; }
    void SetKrxApiVersion(const CKrString& text) override { version = text; }
    void WriteToCommandLine(const CKrString& text, CKrDocument*) override { written << text; }
    void WriteMessage(const CKrString& text, CKrDocument*) override { written << text; }
    RecordingHost host;
    bool hostAvailable = true;
    CKrString version;
    QStringList written;
    CKrSystemServices* previous = GetKrSystemServices();
};

// A copy of a file under a name of the case's own.
QString copyAs(const QTemporaryDir& dir, const char* source, const QString& name)
{
    const QString target = dir.filePath(name);
    REQUIRE(QFile::copy(QString::fromUtf8(source), target));
    return target;
}
} // namespace kraddinplugin_tests

using namespace kraddinplugin_tests;

TEST_CASE("a plug-in module's KRX API version is read from its file without loading it")
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("text.krx"));
    {
        QFile out(text);
        REQUIRE(out.open(QIODevice::WriteOnly));
        out.write("KRX-API-VERSION 2025_20\n");
    }
    // The first bytes of a module: its header names sections past the end.
    const QString cut = dir.filePath(QStringLiteral("cut.krx"));
    {
        QFile in(QString::fromUtf8(KR_SAMPLE_ADDIN));
        REQUIRE(in.open(QIODevice::ReadOnly));
        QFile out(cut);
        REQUIRE(out.open(QIODevice::WriteOnly));
        out.write(in.read(200));
    }
    struct Row
    {
        QString file;
        const char* version;
    };
    const Row rows[] = {
        {QString::fromUtf8(KR_SAMPLE_ADDIN), "2025_20"},
        {QString::fromUtf8(KR_SAMPLE_ADDIN_KRX2099), "2099_01"},
        {QString::fromUtf8(KR_LISP_MODULE), ""}, // no such section
        {text, ""},
        {cut, ""},
        {dir.filePath(QStringLiteral("missing.krx")), ""},
    };
    for (const Row& row : rows) {
        INFO(row.file.toStdString());
        CHECK(ReadKrxApiVersion(row.file) == QString::fromLatin1(row.version));
    }
    // Reading it loads nothing.
    CHECK(::dlopen(KR_SAMPLE_ADDIN_KRX2099, RTLD_NOW | RTLD_NOLOAD) == nullptr);
}

TEST_CASE("plug-in modules load through the host, all of one KRX API version, and are warned before any unloads; "
          "a file that cannot be a plug-in module of this program is refused, saying why")
{
    PluginServices services;
    QTemporaryDir dir;
    const QString first = copyAs(dir, KR_SAMPLE_ADDIN, QStringLiteral("first.krx"));
    const QString plain = copyAs(dir, KR_SAMPLE_ADDIN_NOVERSION, QStringLiteral("plain.krx")); // counts as 2025_20
    const QString other = copyAs(dir, KR_SAMPLE_ADDIN_KRX2099, QStringLiteral("other.krx"));
    const QString noEntry = copyAs(dir, KR_SAMPLE_ADDIN_NOENTRY, QStringLiteral("noentry.so"));
    const QString library = copyAs(dir, KR_LISP_MODULE, QStringLiteral("library.krx")); // a shared object, no entry
    const QString refused = copyAs(dir, KR_SAMPLE_ADDIN, QStringLiteral("refused.krx"));
    const QString text = dir.filePath(QStringLiteral("notes.krx"));
    {
        QFile out(text);
        REQUIRE(out.open(QIODevice::WriteOnly));
        out.write("not a module\n");
    }
    CKrApplicationsImpl apps;
    apps.SetLoadGate([](const CKrString&) { return true; });

    // Without a host nothing loads, and no version is fixed.
    services.hostAvailable = false;
    CHECK(apps.LoadApplication(nullptr, CKrString(first)) == nullptr);
    CHECK(QString(services.version).isEmpty());
    services.hostAvailable = true;

    // A module the host cannot load fixes no version either; the loader's
    // reason reaches the command line.
    services.written.clear();
    CKrAppInfoImpl* refusedRecord = apps.CreateApplication(CKrString(refused));
    CHECK_FALSE(refusedRecord->Load(nullptr));
    CHECK(refusedRecord->GetState() == 4);
    CHECK(refusedRecord->GetLoadIndex() == -1);
    CHECK(refusedRecord->GetLoadControls() == (8 | 0x40)); // offered to the host
    CHECK(QString(services.version).isEmpty());
    CHECK(services.written == QStringList{QStringLiteral("Cannot load %1: undefined symbol: kr_refused.").arg(refused)});

    struct Row
    {
        QString file;
        const char* refusal; // the reason the history gives; null: it loads
        const char* version; // the process's version afterwards
    };
    const Row rows[] = {
        {first, nullptr, "2025_20"},
        {plain, nullptr, "2025_20"},
        {other, "it was built for the KRX API version 2099_01, which this program does not have (it has 2025_20)",
         "2025_20"},
        {noEntry, "it is not an add-in: it has no entry point KrxEntryPoint", "2025_20"},
        {library, "it is not an add-in: it has no entry point KrxEntryPoint", "2025_20"},
        {text, "it is not an add-in: it is not a shared object of this platform (64-bit ELF)", "2025_20"},
        {dir.filePath(QStringLiteral("gone.krx")), "there is no such file", "2025_20"},
    };
    std::vector<CKrAppInfoImpl*> loaded;
    for (const Row& row : rows) {
        INFO(row.file.toStdString());
        services.written.clear();
        services.host.calls.clear();
        auto* record = static_cast<CKrAppInfoImpl*>(apps.LoadApplication(nullptr, CKrString(row.file)));
        CHECK((record != nullptr) == !row.refusal);
        CHECK(QString(services.version) == QString::fromLatin1(row.version));
        if (!row.refusal) {
            REQUIRE(record);
            CHECK(record->GetState() == 2);
            CHECK(record->GetLoadControls() == 4); // made by this load: on request
            CHECK(record->GetLoadIndex() >= 0);
            CHECK(services.host.calls == QStringList{QStringLiteral("load ") + row.file});
            CHECK(QString(apps.GetLastLoadError()).isEmpty());
            loaded.push_back(record);
        } else {
            // Nothing reaches the host; the record made for it goes.
            CHECK(services.host.calls.isEmpty());
            const QString why = QString::fromLatin1(row.refusal);
            CHECK(QString(apps.GetLastLoadError()) == why);
            CHECK(services.written == QStringList{QStringLiteral("Cannot load %1: %2.").arg(row.file, why)});
            CHECK(apps.FindApplication(CKrString(row.file)) == nullptr);
        }
    }
    REQUIRE(loaded.size() == 2);
    // The failed load gave its index back: the two loads follow each other.
    CHECK(loaded[1]->GetLoadIndex() == loaded[0]->GetLoadIndex() + 1);

    // Once a version is fixed, a module of another (known) one does not load.
    services.version = CKrString("2024_10");
    services.written.clear();
    CKrAppInfoImpl* second = apps.CreateApplication(CKrString(copyAs(dir, KR_SAMPLE_ADDIN, QStringLiteral("second.krx"))));
    CHECK_FALSE(second->Load(nullptr));
    CHECK(services.written == QStringList{QStringLiteral("Already loaded another plugin with different KRX API version.")});
    apps.RemoveApplication(second);
    services.version = CKrString("2025_20");

    // A mask load does not load a loaded plug-in module again.
    apps.LoadStartupModules(); // loading opens as at the start of the program
    services.host.calls.clear();
    for (CKrAppInfoImpl* record : loaded)
        record->SetLoadControls(2);
    apps.LoadApplicationsByMask(nullptr, CKrAppInfoImpl::kKrx, 2);
    CHECK(services.host.calls.isEmpty());

    // Every module hears of the unload before the first one goes; the last
    // loaded goes first.
    apps.UnloadApplicationsByMask(nullptr, CKrAppInfoImpl::kKrx, 63);
    CHECK(services.host.calls == QStringList({QStringLiteral("notify ") + plain, QStringLiteral("notify ") + first,
                                              QStringLiteral("unload ") + plain, QStringLiteral("unload ") + first}));
    CHECK(loaded[0]->GetState() == 1);
    CHECK(loaded[0]->GetLoadIndex() == -1);
}

TEST_CASE("the plug-in host library loads a module, warns it and lets it go; a module missing a symbol fails "
          "naming it" * kKrRunnerOnly)
{
    void* library = ::dlopen(KR_ARX_HOST, RTLD_NOW | RTLD_LOCAL);
    INFO(::dlerror());
    REQUIRE(library);
    auto factory = reinterpret_cast<CKrARX* (*)()>(::dlsym(library, "GetKrARX"));
    REQUIRE(bool(factory));
    CKrARX* host = factory();
    REQUIRE(host);
    host->Start();

    CHECK_FALSE(host->LoadModule(KR_SAMPLE_ADDIN_MISSING));
    CHECK(QString::fromUtf8(host->GetLastError()).contains(QLatin1String("kr_sample_missing_function")));
    CHECK_FALSE(host->UnloadModule(KR_SAMPLE_ADDIN_MISSING));

    REQUIRE(host->LoadModule(KR_SAMPLE_ADDIN));
    CHECK(host->LoadModule(KR_SAMPLE_ADDIN)); // once only
    void* module = ::dlopen(KR_SAMPLE_ADDIN, RTLD_NOW | RTLD_NOLOAD);
    REQUIRE(module);
    auto messages = reinterpret_cast<int (*)()>(::dlsym(module, "KrSampleKrxMessages"));
    REQUIRE(bool(messages));
    CHECK(messages() == 1); // initialised
    host->NotifyUnloading(KR_SAMPLE_ADDIN);
    CHECK(messages() == 12); // warned
    ::dlclose(module);
    CHECK(host->UnloadModule(KR_SAMPLE_ADDIN));
    CHECK_FALSE(host->UnloadModule(KR_SAMPLE_ADDIN));
    // Gone from the process: the host held the only reference.
    CHECK(::dlopen(KR_SAMPLE_ADDIN, RTLD_NOW | RTLD_NOLOAD) == nullptr);
    host->Stop();
    ::dlclose(library);
}

namespace kraddinplugin_tests {
int g_ownRuns = 0;
int ownCommand()
{
    ++g_ownRuns;
    return 5100;
}

// A command of the program's own, for the token that is not an add-in's.
struct ProgramCommand : CKrCommand
{
    const OdString globalName() const override { return OdString("KRPROGRAMCASE"); }
    int Execute(OdEdCommandContext*) override { return 5100; }
};
} // namespace kraddinplugin_tests

TEST_CASE("commands of plug-in modules: registered per owner, marked in their tokens, gone with their module")
{
    CKrARXRegistrar& registrar = KrKrxRegistrar();
    int ownerA = 0, ownerB = 0;
    REQUIRE(registrar.AddCommand(&ownerA, "KRCASE", "krcaseone", &ownCommand));
    CHECK_FALSE(registrar.AddCommand(&ownerB, "KRCASE", "KRCASEONE", &ownCommand)); // the group holds it
    CHECK_FALSE(registrar.AddCommand(&ownerA, "KRCASE", "", &ownCommand));
    REQUIRE(registrar.AddCommand(&ownerA, "KRCASE", "KRCASETWO", &ownCommand));
    OdEdCommandPtr one = odedRegCmds()->lookupCmd(OdString("KRCASEONE"));
    REQUIRE(one);
    CHECK(QString(one->groupName()) == QStringLiteral("KRCASE"));
    one->execute(nullptr);
    CHECK(g_ownRuns == 1);

    // Tokens: an add-in's command is marked, the program's own is not.
    const auto program = OdRxObjectImpl<ProgramCommand>::createObject();
    odedRegCmds()->addCommand(program.get());
    CHECK(CKrCommandToken(CKrString("KRCASEONE")).IsKrARX());
    CHECK(CKrCommandToken(CKrString("_krcasetwo")).IsKrARX());
    CHECK_FALSE(CKrCommandToken(CKrString("KRPROGRAMCASE")).IsKrARX());
    odedRegCmds()->removeCmd(program.get());

    // Only the owner removes its command.
    CHECK_FALSE(registrar.RemoveCommand(&ownerB, "KRCASE", "KRCASETWO"));
    CHECK(registrar.RemoveCommand(&ownerA, "KRCASE", "krcasetwo"));
    CHECK_FALSE(odedRegCmds()->lookupCmd(OdString("KRCASETWO")));
    // The rest goes with the owner; a command object still held runs
    // nothing of it any more.
    registrar.RemoveOwned(&ownerA);
    CHECK_FALSE(odedRegCmds()->lookupCmd(OdString("KRCASEONE")));
    one->execute(nullptr);
    CHECK(g_ownRuns == 1);
    CHECK(static_cast<CKrCommand*>(one.get())->GetLastResult() == -5001);
}

TEST_CASE("a plug-in module's command leaves before the module is unloaded, in every load and unload cycle" *
          kKrRunnerOnly)
{
    void* library = ::dlopen(KR_ARX_HOST, RTLD_NOW | RTLD_LOCAL);
    INFO(::dlerror());
    REQUIRE(library);
    auto factory = reinterpret_cast<CKrARX* (*)()>(::dlsym(library, "GetKrARX"));
    REQUIRE(bool(factory));
    CKrARX* host = factory();
    host->SetRegistrar(&KrKrxRegistrar());
    for (int cycle = 0; cycle < 2; ++cycle) {
        CAPTURE(cycle);
        REQUIRE(host->LoadModule(KR_SAMPLE_ADDIN));
        const OdEdCommandPtr command = odedRegCmds()->lookupCmd(OdString("KRSAMPLEKRX"));
        REQUIRE(command);
        CHECK(QString(command->groupName()) == QStringLiteral("KRSAMPLE"));
        CHECK(CKrCommandToken(CKrString("KRSAMPLEKRX")).IsKrARX());
        void* module = ::dlopen(KR_SAMPLE_ADDIN, RTLD_NOW | RTLD_NOLOAD);
        REQUIRE(module);
        auto runs = reinterpret_cast<int (*)()>(::dlsym(module, "KrSampleKrxCommandRuns"));
        REQUIRE(bool(runs));
        command->execute(nullptr);
        CHECK(runs() == 1); // a fresh module each cycle
        ::dlclose(module);

        // The module leaves its command registered; the host takes it away.
        CHECK(host->UnloadModule(KR_SAMPLE_ADDIN));
        CHECK_FALSE(odedRegCmds()->lookupCmd(OdString("KRSAMPLEKRX")));
        CHECK(::dlopen(KR_SAMPLE_ADDIN, RTLD_NOW | RTLD_NOLOAD) == nullptr);
        // Run after the unload, the command kept here calls nothing.
        command->execute(nullptr);
        CHECK(static_cast<CKrCommand*>(command.get())->GetLastResult() == -5001);
    }
    host->SetRegistrar(nullptr);
    host->Stop();
    ::dlclose(library);
}

TEST_CASE("TX modules load and unload through the dynamic linker, and the module events hear of each")
{
    PluginServices services;
    const OdString name("/krtxcase/KrTxCase.tx");
    odrxRegisterModuleFactory(name, [] { return OdRxObjectImpl<OdRxModule>::createObject(); });
    QStringList heard;
    const int listener = CKrModuleEvents::Get().Connect([&heard](int event, OdRxModule* module) {
        heard << QStringLiteral("%1 %2").arg(event).arg(module ? QStringLiteral("module") : QStringLiteral("none"));
    });
    CKrApplicationsImpl apps;
    apps.SetLoadGate([](const CKrString&) { return true; });

    auto* record = static_cast<CKrAppInfoImpl*>(apps.LoadApplication(nullptr, CKrString(QString(name))));
    REQUIRE(record);
    CHECK(record->GetAppType() == 8);
    CHECK(record->GetState() == 2);
    CHECK(odrxDynamicLinker()->getModule(name));
    CHECK(heard == QStringList({QStringLiteral("1 module"), QStringLiteral("3 module")}));

    heard.clear();
    CHECK(apps.UnloadApplication(nullptr, CKrString(QString(name))));
    CHECK(heard == QStringList{QStringLiteral("2 module")});
    CHECK_FALSE(odrxDynamicLinker()->getModule(name));

    // A module that is nowhere: the events hear of no module, the load fails.
    heard.clear();
    CHECK(apps.LoadApplication(nullptr, CKrString("/krtxcase/Missing.tx")) == nullptr);
    CHECK(heard == QStringList({QStringLiteral("1 none"), QStringLiteral("3 none")}));

    CKrModuleEvents::Get().Disconnect(listener);
    odrxUnregisterModuleFactory(name);
}

namespace kraddinplugin_tests {
// An API helper whose managed-code loader records its calls.
struct RecordingManagedHelper : CKrAPIHelper, CKrManagedLoader
{
    RecordingManagedHelper() { SetKrAPIHelper(this); }
    ~RecordingManagedHelper() override { SetKrAPIHelper(previous); }
    CKrNativeEventHook* GetNativeEventHook() const override { return nullptr; }
    CKrIdleHook* GetIdleHook() const override { return nullptr; }
    CKrManagedLoader* GetManagedLoader() const override
    {
        return offers ? const_cast<RecordingManagedHelper*>(this) : nullptr;
    }
    bool LoadAssembly(const CKrString& path, bool flag) override
    {
        calls << QStringLiteral("%1 %2").arg(QString(path)).arg(int(flag));
        return answer;
    }
    bool offers = true, answer = true;
    QStringList calls;
    CKrAPIHelper* previous = GetKrAPIHelper();
};
} // namespace kraddinplugin_tests

TEST_CASE("managed add-ins load into a document through the helper's loader, once; without one they do not load")
{
    RecordingManagedHelper helper;
    CKrDocumentStub document;
    struct Row
    {
        bool offers, answer, withDocument;
        const char* calls; // "" none
        int state;
    };
    const Row rows[] = {
        {true, true, true, "/opt/m.dll 1", 2},
        {true, false, true, "/opt/m.dll 1", 4},
        {true, true, false, "", 4},   // no document
        {false, true, true, "", 4},   // no managed runtime
    };
    for (const Row& row : rows) {
        CAPTURE(row.offers);
        CAPTURE(row.answer);
        CAPTURE(row.withDocument);
        helper.offers = row.offers;
        helper.answer = row.answer;
        helper.calls.clear();
        CKrAppInfoImpl record{CKrString("/opt/m.dll")};
        record.SetManaged(true);
        CHECK(record.Load(row.withDocument ? &document : nullptr) == (row.state == 2));
        CHECK(record.GetState() == row.state);
        CHECK(helper.calls == (*row.calls ? QStringList{QString::fromLatin1(row.calls)} : QStringList()));
        if (row.state == 2) {
            helper.calls.clear();
            CHECK(record.Load(&document)); // loaded already: not again
            CHECK(helper.calls.isEmpty());
        }
    }
}
