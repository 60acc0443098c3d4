// The add-in records and the manager: names and kinds from files, lookup,
// the support-folder search, loads of C-interface libraries and their
// states, mask unloads, the file dialog's texts and the profile's list.
#include "KrAPIDoubleBase.h"
#include "KrApplicationStub.h"
#include "KrStartupSwitches.h"
#include "KrAddinsImpl.h"
#include "KrCIP.h"
#include "OdRxDynamicLinker.h"
#include "KrDatabase.h"
#include "KrDocumentStub.h"
#include "KrInterfaces.h"
#include "KrLISPKernel.h"
#include "KrLISPModuleShim.h"
#include "KrResources.h"
#include "KrWvAPILoader.h"
#include "KrTestSupport.h"
#include "KrServices.h"
#include "KrSettings.h"
#include "KrProfileStubs.h"
#include "KrSystemServicesStub.h"
#include <QDir>
#include <QMap>
#include <QVariant>
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace kraddinmanager_tests {
// A C interface object that loads and unloads libraries as scripted, and
// a kernel whose ERRNO the script sets.
struct ScriptedKernel : CKrLISPKernel
{
    void AttachEngine(CHvtWrapper*) override {}
    void ReleaseEngine() override {}
    void* GetLISPEngine() const override { return nullptr; }
    // Answers what ScriptedApi stored during its latest load or unload, so a case can pair a
    // failing answer with the error number that explains it.
    int GetErrno() override { return errorNumber; }
    int errorNumber = 0;
};

struct ScriptedDocument : CKrDocumentStub
{
    // The getter is const but hands out a kernel that callers may change, which is why the kernel
    // is mutable.
    CKrLISPKernel* GetLISPKernel() const override { return &kernel; }
    mutable ScriptedKernel kernel;
};

// A drawing that names a LISP file to load at its start-up.
class StartupDatabase : public CKrDatabase
{
public:
    // The manager takes the start-up file's name from this getter; with an empty name nothing is
    // evaluated, as the last row of the start-up file case shows.
    OdString getLSPALOAD() const override { return file; }
    OdString file;
};

// Adds a drawing to the scripted document, so that the manager can get from the document to the
// file name its drawing holds.
struct StartupDocument : ScriptedDocument
{
    OdDbDatabasePtr GetDatabase() const override { return database; }
    OdDbDatabasePtr database;
};

// The C interface as a case scripts it. A call is noted in calls as a verb and its argument, for
// example "load /opt/good.dll", and then the prepared answer is returned. The order of the notes
// is the order of the calls, which is what the cases compare.
struct ScriptedApi : KrAPIDoubleBase
{
    int LoadApiLibraryW(const wchar_t* file) override
    {
        calls << "load " + QString::fromWCharArray(file);
        // The error number goes into the kernel before the call returns, since the record reads it
        // after a failing answer. A case that leaves document null keeps its kernels at error
        // number 0.
        if (document)
            document->kernel.errorNumber = loadErrno;
        return loadAnswer;
    }
    int UnloadApiLibraryW(const wchar_t* file) override
    {
        calls << "unload " + QString::fromWCharArray(file);
        if (document)
            document->kernel.errorNumber = unloadErrno;
        return unloadAnswer;
    }
    int LoadLispFileW(const wchar_t* file) override
    {
        // LISP files have an answer of their own and leave the kernel's error number alone, so
        // scripting a library's failure does not disturb a LISP load.
        calls << "lisp " + QString::fromWCharArray(file);
        return lispAnswer;
    }
    int lispAnswer = 5100;
    int EvaluateLispTextW(const wchar_t* text, hvt_resbufW** result) override
    {
        calls << "text " + QString::fromWCharArray(text);
        // Clears the caller's result pointer, so that a successful answer with no value does not
        // leave it unset.
        if (result)
            *result = nullptr;
        return 5100;
    }
    QStringList calls;
    ScriptedDocument* document = nullptr;
    int loadAnswer = 5100, loadErrno = 0, unloadAnswer = 5100, unloadErrno = 0;
};

// The managed runtime as the API helper offers it: it loads what it is given.
struct AcceptingManagedHelper : CKrAPIHelper, CKrManagedLoader
{
    // The initializer of previous runs before this body although it is declared last, so it holds
    // the helper that is being replaced. Helpers that overlap must go in the reverse order of
    // their making, or an old pointer comes back.
    AcceptingManagedHelper() { SetKrAPIHelper(this); }
    ~AcceptingManagedHelper() override { SetKrAPIHelper(previous); }
    CKrNativeEventHook* GetNativeEventHook() const override { return nullptr; }
    CKrIdleHook* GetIdleHook() const override { return nullptr; }
    // The object is both the API helper and its managed loader. The getter is const but must
    // return a loader that can be changed, hence the cast.
    CKrManagedLoader* GetManagedLoader() const override { return const_cast<AcceptingManagedHelper*>(this); }
    bool LoadAssembly(const CKrString&, bool) override { return true; }
    CKrAPIHelper* previous = GetKrAPIHelper();
};

// Services that install themselves for their own lifetime. They hand out the scripted interface
// for a document and null without one, so a load with no document cannot reach the C interface.
struct ScriptedServices : CKrSystemServicesStub
{
    ScriptedServices() { SetKrSystemServices(this); }
    ~ScriptedServices() override { SetKrSystemServices(previous); }
    CKrAPI2* GetKrAPI(CKrDocument* document) override { return document ? &api : nullptr; }
    ScriptedApi api;
    CKrSystemServices* previous = GetKrSystemServices();
};

// Makes an empty file together with the folders above it. WriteOnly cuts a file that is already
// there to nothing, and a file that cannot be opened ends the case at once.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly));
}

// The support folders of the current profile, as the program's profiles
// keep them: services whose profile manager's current profile names them.
struct SupportFolders : CKrSystemServicesStub
{
    // The names are entered in the order given, and that is the order in which the manager
    // searches them. The chain from profile manager to profile to system files is joined up before
    // the services are installed, so a lookup finds it complete.
    explicit SupportFolders(const QStringList& names)
    {
        for (const QString& name : names) {
            files.paths.push_back(CKrString(dir.filePath(name)));
            QDir().mkpath(dir.filePath(name));
        }
        profile.files = &files;
        profiles.profile = &profile;
        SetKrSystemServices(this);
    }
    ~SupportFolders() override { SetKrSystemServices(previous); }
    CKrProfileManager& GetProfileManager() override { return profiles; }
    // Native separators make the expected path comparable with what the manager answers. The
    // folder is temporary and goes with this object, so paths taken from here must not be used on
    // disk after it.
    QString path(const QString& relative) const { return QDir::toNativeSeparators(dir.filePath(relative)); }
    QTemporaryDir dir;

private:
    struct Files : CKrSystemFilesStub
    {
        KrPathList GetSupportPaths() const override { return paths; }
        KrPathList paths;
    } files;
    struct Profile : CKrProfileStub
    {
        CKrSystemFiles* GetSystemFiles() override { return files; }
        CKrSystemFiles* files = nullptr;
    } profile;
    struct Profiles : CKrProfileManagerStub
    {
        CKrProfile* GetActiveProfile() const override { return profile; }
        CKrProfile* profile = nullptr;
    } profiles;
    CKrSystemServices* previous = GetKrSystemServices();
};
// A settings store in memory: values under "group/key", group paths
// compared ignoring letter case, as the profile's store does.
class MemorySettings : public CKrSettings
{
public:
    QMap<QString, QVariant> values;

    // Builds the one lower-case key under which a value is kept: group "/Applications/Item1" and
    // key "Name" give "/applications/item1/name". Reading, writing and removing go through it, so
    // letter case does not matter to them.
    static QString Path(const CKrString& group, const CKrString& key) { return (QString(group) + '/' + QString(key)).toLower(); }
    // The closing slash keeps neighbours apart: the prefix "/applications/item1/" does not match a
    // key of "/applications/item10/".
    static QString Prefix(const CKrString& group) { return QString(group).toLower() + '/'; }
    bool ContainsGroup(const CKrString& path) override
    {
        for (auto it = values.begin(); it != values.end(); ++it)
            if (it.key().startsWith(Prefix(path)))
                return true;
        return false;
    }
    bool ContainsKey(const CKrString& group, const CKrString& key) override { return values.contains(Path(group, key)); }
    std::vector<CKrString> GetChildGroups(const CKrString& group) override
    {
        QStringList names;
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (!it.key().startsWith(Prefix(group)))
                continue;
            // For group "/Applications" the key "/applications/item1/group/agroup" leaves
            // "item1/group/agroup", whose first part "item1" is the child group. A rest without a
            // slash is a value of the group itself and is passed over. A child with several values
            // is listed once, in lower case.
            const QString rest = it.key().mid(Prefix(group).size());
            if (rest.contains('/') && !names.contains(rest.section('/', 0, 0)))
                names << rest.section('/', 0, 0);
        }
        return std::vector<CKrString>(names.begin(), names.end());
    }
    std::vector<CKrString> GetChildKeys(const CKrString& group) override
    {
        std::vector<CKrString> keys;
        for (auto it = values.begin(); it != values.end(); ++it)
            if (it.key().startsWith(Prefix(group)))
                keys.push_back(CKrString(it.key().mid(Prefix(group).size())));
        return keys;
    }
    // Tells a present key from an absent one, not one type from another: the answer is the same 4
    // for a text and for a number.
    int GetValueType(const CKrString& group, const CKrString& key) override { return ContainsKey(group, key) ? 4 : 0; }
    OdResBufPtr GetValueAsResBuf(const CKrString&, const CKrString&, int) override { return OdResBufPtr(); }
    void SetValueFromResBuf(const CKrString&, const CKrString&, OdResBufPtr) override {}
    void Remove(const CKrString& group, const CKrString& key) override { values.remove(Path(group, key)); }
    bool RemoveGroup(const CKrString& path) override
    {
        bool removed = false;
        // Takes the values of nested groups too, since they share the prefix. erase already
        // returns the next element, so the iterator is advanced by hand in the other branch alone.
        for (auto it = values.begin(); it != values.end();) {
            if (it.key().startsWith(Prefix(path))) {
                it = values.erase(it);
                removed = true;
            } else {
                ++it;
            }
        }
        return removed;
    }
    bool IsEmpty() override { return values.isEmpty(); }
    bool ContainsGroupIn(const CKrString&, const CKrString&) override { return false; }
    bool Load() override { return true; }
    bool Save() override { return true; }
    int GetKind() const override { return 0; }
    int GetScope() const override { return 0; }
    CKrString GetPath() const override { return CKrString(); }
    QString GetFileName() const override { return QString(); }
    // An absent key gives an invalid QVariant, which the profile case compares with QVariant() to
    // show that nothing was written.
    QVariant GetVariant(const CKrString& group, const CKrString& key) override { return values.value(Path(group, key)); }
    void SetVariant(const CKrString& group, const CKrString& key, const QVariant& value) override
    {
        values.insert(Path(group, key), value);
    }
    // The typed setters meet in SetVariant, so whichever one the manager uses, a case can read the
    // value back through GetVariant. Characters and long values are kept as int.
    void SetIntValue(const CKrString& g, const CKrString& k, int v) override { SetVariant(g, k, v); }
    void SetBoolValue(const CKrString& g, const CKrString& k, bool v) override { SetVariant(g, k, v); }
    void SetCharValue(const CKrString& g, const CKrString& k, char v) override { SetVariant(g, k, int(v)); }
    void SetLongValue(const CKrString& g, const CKrString& k, OdInt32 v) override { SetVariant(g, k, int(v)); }
    QString GetStringValue(const CKrString& g, const CKrString& k) override { return GetVariant(g, k).toString(); }
    OdString GetOdStringValue(const CKrString& g, const CKrString& k) override { return OdString(GetStringValue(g, k)); }
    void SetStringValue(const CKrString& g, const CKrString& k, const QString& v) override { SetVariant(g, k, v); }
    void SetOdStringValue(const CKrString& g, const CKrString& k, const OdString& v) override
    {
        SetVariant(g, k, QString(v));
    }
    OdGePoint2d GetPoint2dValue(const CKrString&, const CKrString&) override { return OdGePoint2d(); }
};
} // namespace kraddinmanager_tests

using namespace kraddinmanager_tests;

TEST_CASE("a record takes its name and kind from its file")
{
    struct Row
    {
        const char* file;
        const char* name;
        int type;
    };
    // A name is the file name in upper case with its suffix and without its folders, so
    // "/opt/a.b.DLL" gives "A.B.DLL". The kinds are bits that masks can combine: 1 for plug-in
    // modules, 2 for LISP, 4 for DLLs and 8 for TX. A name with no suffix, "MYTOOL", counts as a
    // plug-in module.
    const Row rows[] = {
        {"tools/Mod.lsp", "MOD.LSP", 2}, {"MYTOOL", "MYTOOL", 1},     {"tool.mnl", "TOOL.MNL", 2},
        {"/opt/a.b.DLL", "A.B.DLL", 4},  {"/opt/x.tx", "X.TX", 8},    {"/opt/x.krx", "X.KRX", 1},
        {"/opt/x.so", "X.SO", 1}, // a shared object not there: taken as a plug-in module
    };
    // A shared object is a plug-in module or a C-interface library by the
    // entry it defines.
    CHECK(CKrAppInfoImpl(CKrString(KR_SAMPLE_ADDIN)).GetAppType() == 1);
    CHECK(CKrAppInfoImpl(CKrString(KR_SAMPLE_ADDIN_CLIB)).GetAppType() == 4);
    for (const Row& row : rows) {
        INFO(row.file);
        CKrAppInfoImpl record{CKrString(row.file)};
        CHECK(record.GetName() == QString::fromLatin1(row.name));
        CHECK(record.GetAppType() == row.type);
        CHECK(record.GetModulePath() == QDir::toNativeSeparators(QString::fromLatin1(row.file)));
        // A record made from a file alone starts with load reasons 8, not loaded (state 1) and
        // with no place in the load order (-1).
        CHECK(record.GetLoadControls() == 8);
        CHECK(record.GetState() == 1);
        CHECK(record.GetLoadIndex() == -1);
    }
}

TEST_CASE("the manager finds records by path, file name, and by name for plug-in, TX and managed records")
{
    CKrApplicationsImpl apps;
    CKrAppInfoImpl* tx = apps.CreateApplication(CKrString("/opt/x/mytool.tx"));
    // The bare name finds a TX record; its file name and full path find it too, and letter case is
    // ignored in all three.
    CHECK(apps.FindApplication(CKrString("mytool")) == tx);
    CHECK(apps.FindApplication(CKrString("MYTOOL.TX")) == tx);
    CHECK(apps.FindApplication(CKrString("/OPT/X/MYTOOL.TX")) == tx);
    // Removed so that the bare name "mytool" cannot be answered by this record when the DLL is
    // tried next.
    apps.RemoveApplication(tx);

    CKrAppInfoImpl* dll = apps.CreateApplication(CKrString("/opt/y/MyTool.dll"));
    // A DLL answers to its bare name only once it is marked as managed. The same record is asked
    // for before and after SetManaged, so nothing but that mark can make the difference.
    CHECK(apps.FindApplication(CKrString("mytool")) == nullptr);
    CHECK(apps.FindApplication(CKrString("mytool.dll")) == dll); // its file name
    dll->SetManaged(true);
    CHECK(apps.FindApplication(CKrString("mytool")) == dll);

    CHECK(apps.GetCount() == 1);
    CHECK(apps.GetAt(0) == dll);
    // Positions outside 0 to count - 1 answer null; with one record both -1 and 1 are outside.
    CHECK(apps.GetAt(-1) == nullptr);
    CHECK(apps.GetAt(1) == nullptr);
}

TEST_CASE("names resolve through the support folders: plug-in suffixes, bare names, the first folder that holds one")
{
    CKrApplicationsImpl apps;
    SupportFolders support({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    touch(support.path(QStringLiteral("b/tool.lsp")));
    touch(support.path(QStringLiteral("b/tool.krx")));
    touch(support.path(QStringLiteral("c/tool.tx")));
    touch(support.path(QStringLiteral("c/sub/deep.lsp")));
    struct Row
    {
        const char* name;
        QString resolved;
    };
    // Folder a is empty, so searches pass through it. "tool.arx" and "tool.DBX" are looked for as
    // "tool.krx", whatever their letter case. Bare "tool" stops in b and takes the .krx there
    // before the .lsp beside it, and c/tool.tx is reached by its own suffix. A name that is not
    // found and an absolute path come back unchanged.
    const Row rows[] = {
        {"tool.arx", support.path(QStringLiteral("b/tool.krx"))},
        {"tool.DBX", support.path(QStringLiteral("b/tool.krx"))},
        {"tool", support.path(QStringLiteral("b/tool.krx"))}, // the first folder, its kinds in order
        {"tool.tx", support.path(QStringLiteral("c/tool.tx"))},
        {"sub/deep.lsp", support.path(QStringLiteral("c/sub/deep.lsp"))},
        {"missing.lsp", QStringLiteral("missing.lsp")},
        {"/abs/tool.lsp", QStringLiteral("/abs/tool.lsp")},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        CHECK(QString(apps.ResolveApplicationPath(CKrString(row.name))) == row.resolved);
    }
}

TEST_CASE("loading a C-interface library: loaded, failed, pending error; a failed load keeps a configured record")
{
    ScriptedServices services;
    ScriptedDocument document;
    // Without this link the scripted error numbers would not reach the document's kernel, and the
    // outcomes that hang on ERRNO could not be told apart.
    services.api.document = &document;
    CKrApplicationsImpl apps;
    QStringList gated;
    // The gate is asked with the path before a library is loaded. This one notes what it is asked
    // and refuses paths that contain "refused", so both ways can be tried with one manager.
    apps.SetLoadGate([&](const CKrString& path) {
        gated << path;
        return !path.contains(QLatin1String("refused"));
    });

    CKrAppInfo* loaded = apps.LoadApplication(&document, CKrString("/opt/good.dll"));
    REQUIRE(loaded);
    CHECK(loaded->GetState() == 2);
    CHECK(loaded->GetLoadControls() == 4); // made by this load
    CHECK(loaded->GetLoadIndex() >= 0);
    CHECK(services.api.calls == QStringList({QStringLiteral("load /opt/good.dll")}));
    // A load also pairs the record with the document, and the list of a document's add-ins is made
    // from these pairs.
    CHECK(apps.GetDocumentApplications(&document) == std::vector<CKrAppInfoImpl*>{static_cast<CKrAppInfoImpl*>(loaded)});

    // ERRNO 74: the drawing's LISP has the library already: loaded with an
    // error pending, no load index, a success.
    services.api.loadAnswer = -5001;
    services.api.loadErrno = 74;
    CKrAppInfoImpl* pending = apps.CreateApplication(CKrString("/opt/pending.dll"));
    CHECK(pending->Load(&document));
    CHECK(pending->GetState() == 5);
    CHECK(pending->GetLoadIndex() == -1);
    // Its unload lets the library go.
    services.api.calls.clear();
    CHECK(pending->Unload(&document));
    CHECK(services.api.calls == QStringList({QStringLiteral("unload /opt/pending.dll")}));
    CHECK(pending->GetState() == 1);
    // Loads once more with ERRNO 74 still scripted, which puts the record back into state 5. The
    // plain failure further down needs that state to start from.
    CHECK(pending->Load(&document));
    // A loaded record loaded again into the same drawing stays loaded, with
    // its load index, and its unload lets it go.
    const int index = loaded->GetLoadIndex();
    // The interface still answers -5001 with ERRNO 74, the pair that gave pending.dll state 5. On
    // a record already loaded in this drawing it changes neither state 2 nor the load index.
    CHECK(static_cast<CKrAppInfoImpl*>(loaded)->Load(&document));
    CHECK(loaded->GetState() == 2);
    CHECK(loaded->GetLoadIndex() == index);
    // Loaded again, it fails plainly now: this load's outcome counts.
    services.api.loadErrno = 0;
    // With ERRNO 0 the same -5001 is a plain failure, and it replaces the pending state 5 with the
    // failed state 4.
    CHECK_FALSE(pending->Load(&document));
    CHECK(pending->GetState() == 4);
    services.api.loadErrno = 74;

    // A configured record whose file fails now stays (for the profile).
    services.api.loadErrno = 0;
    CKrAppInfoImpl* configured = apps.CreateApplication(CKrString("/opt/configured.dll"));
    // Reasons 2 mark the record as configured before the load is tried. The load then finds this
    // record by its path and does not make one of its own, and its failure leaves the record in
    // the list with state 4.
    configured->SetLoadControls(2);
    CHECK(apps.LoadApplication(&document, CKrString("/opt/configured.dll")) == nullptr);
    CHECK(apps.FindApplication(CKrString("/opt/configured.dll")) == configured);
    CHECK(configured->GetState() == 4);
    // One this load made goes again.
    const int count = apps.GetCount();
    // There is no record for this path yet, so the load makes one and takes it out again when the
    // interface fails. The unchanged count shows it.
    CHECK(apps.LoadApplication(&document, CKrString("/opt/new.dll")) == nullptr);
    CHECK(apps.GetCount() == count);
    // A file the gate refuses is not handed to the interface at all; the
    // refusal says why (the security settings' reason; a plain one where
    // there are none, as in the runner).
    services.api.calls.clear();
    CHECK(apps.LoadApplication(&document, CKrString("/opt/refused.dll")) == nullptr);
    CHECK(services.api.calls.isEmpty());
    CHECK(gated.contains(QStringLiteral("/opt/refused.dll")));
    const QString why = apps.GetLastLoadError();
    // The wording depends on whether security settings exist in the process that runs the case, so
    // the exact text is compared only when there are none.
    if (GetKrSecurity())
        CHECK_FALSE(why.isEmpty());
    else
        CHECK(why == QStringLiteral("the security settings do not let it load"));

    // Unload: -5001 with ERRNO 80 of this document counts as unloaded.
    services.api.unloadAnswer = -5001;
    services.api.unloadErrno = 80;
    // The scripted failure with ERRNO 80 is taken as a success, and the record this manager made
    // for the load goes from the list together with its library. The records of the mask case,
    // with reasons 2, stay after their unload.
    CHECK(apps.UnloadApplication(&document, CKrString("/opt/good.dll")));
    CHECK(apps.FindApplication(CKrString("/opt/good.dll")) == nullptr);
}

TEST_CASE("the manager lists what is loaded for a drawing, and the usage data hears of every add-in it loaded")
{
    ScriptedServices services;
    ScriptedDocument first, second;
    CKrCIPLocalService usage;
    CKrCIP* previousUsage = GetKrCIP();
    SetKrCIP(&usage);
    const OdString tx("/krlistcase/KrListCase.tx");
    // The factory answers for the TX name, so the linker can load the module although no such file
    // exists.
    odrxRegisterModuleFactory(tx, [] { return OdRxObjectImpl<OdRxModule>::createObject(); });
    {
        // The manager lives in this inner block because it reports its usage data when it is
        // destroyed. The block must end while the usage service is still installed; otherwise the
        // event would not reach it.
        CKrApplicationsImpl apps;
        apps.SetLoadGate([](const CKrString&) { return true; });
        REQUIRE(apps.LoadApplication(&first, CKrString("/opt/list/first.dll")));
        // A TX module is loaded with no document, and for that reason it shows up later in the
        // lists of both drawings.
        REQUIRE(apps.LoadApplication(nullptr, CKrString(QString(tx))));
        REQUIRE(apps.LoadApplication(&second, CKrString("/opt/list/second.lsp")));
        // The TX module is the whole program's; the others their drawing's.
        const auto names = [&apps](CKrDocument* document) {
            QStringList loaded;
            for (const CKrAppInfo* app : apps.GetLoadedApplications(document))
                loaded << QString(app->GetName());
            return loaded;
        };
        CHECK(names(&first) == QStringList({QStringLiteral("FIRST.DLL"), QStringLiteral("KRLISTCASE.TX")}));
        CHECK(names(&second) == QStringList({QStringLiteral("KRLISTCASE.TX"), QStringLiteral("SECOND.LSP")}));
        CHECK(apps.UnloadApplication(&first, CKrString("/opt/list/first.dll")));
        CHECK(names(&first) == QStringList{QStringLiteral("KRLISTCASE.TX")});
        CHECK(apps.UnloadApplication(nullptr, CKrString(QString(tx))));
        // An unload does not take an add-in out of the usage data. FIRST.DLL and KRLISTCASE.TX are
        // both gone here, yet the event checked at the end names them.
        CHECK(usage.IsRegistered(apps.GetPluginRecorder()));
        // A LISP file the engine does not load is not loaded, and says why.
        services.api.lispAnswer = -5001;
        CHECK(apps.LoadApplication(&second, CKrString("/opt/list/missing.lsp")) == nullptr);
        // second.lsp does not exist either, but its load was answered with 5100. A missing file is
        // therefore not a failure by itself; it becomes the reason once the engine has answered
        // -5001.
        CHECK(QString(apps.GetLastLoadError()) == QStringLiteral("there is no such file"));
        CHECK(names(&second) == QStringList{QStringLiteral("SECOND.LSP")});
    }
    // Reported when the manager goes, in the order loaded.
    SetKrCIP(previousUsage);
    odrxUnregisterModuleFactory(tx);
    // The manager sends one event for its whole life. Names and kinds are joined with " + " in the
    // same order, so the second name belongs to the second kind. missing.lsp is not among them
    // because its load failed.
    REQUIRE(usage.Events().size() == 1);
    CHECK(usage.Events()[0].name == QStringLiteral("Plugin"));
    CHECK(usage.Events()[0].pairs ==
          CKrCIPPairs({{CKrString("Name"), CKrString("FIRST.DLL + KRLISTCASE.TX + SECOND.LSP")},
                       {CKrString("Type"), CKrString("DLL + TX + LISP")}}));
}

namespace kraddinmanager_tests {
struct WvResources : CKrResourcesImpl
{
    WvResources() : CKrResourcesImpl(CKrString(), false) { SetKrResources(this); }
    ~WvResources() override { SetKrResources(previous); }
    // Lets a row switch the Wv API on or off while the same resources stay installed.
    bool apiWvAPI() const override { return offered; }
    bool offered = false;
    CKrResources* previous = GetKrResources();
};

// Notes the paths it is asked for before it answers, so an empty list proves that the manager was
// not consulted, which the answer alone could not show.
struct RecordingWvManager : CKrWvAPIManager
{
    bool LoadAddin(const CKrString& path) override
    {
        asked << QString(path);
        return answer;
    }
    bool answer = true;
    QStringList asked;
};
} // namespace kraddinmanager_tests

TEST_CASE("a library the C interface does not load goes to the Wv API's add-in manager, where the program offers one")
{
    ScriptedServices services;
    ScriptedDocument document;
    services.api.document = &document;
    WvResources resources;
    RecordingWvManager manager;
    struct Row
    {
        const char* what;
        int interfaceAnswer, errorNumber;
        bool wvApi, managerExists, managerAnswer, withDocument;
        int state;
        bool managerAsked;
    };
    // With a document the C interface is tried first, and only a plain failure goes on to the
    // manager, provided that the Wv API is offered and a manager exists. ERRNO 74 stops there with
    // state 5. Without a document the scripted 5100 is not reached, since the services give no
    // interface, so state 2 in the last row comes from the manager.
    const Row rows[] = {
        {"the C interface loads it", 5100, 0, true, true, true, true, 2, false},
        {"no Wv API", -5001, 0, false, true, true, true, 4, false},
        {"the manager loads it", -5001, 0, true, true, true, true, 2, true},
        {"the manager refuses", -5001, 0, true, true, false, true, 4, true},
        {"an error pending: not the manager's", -5001, 74, true, true, true, true, 5, false},
        {"no manager (no Wv API module here)", -5001, 0, true, false, true, true, 4, false},
        {"no document: the manager only", 5100, 0, true, true, true, false, 2, true},
    };
    for (const Row& row : rows) {
        INFO(row.what);
        services.api.loadAnswer = row.interfaceAnswer;
        services.api.loadErrno = row.errorNumber;
        resources.offered = row.wvApi;
        manager.answer = row.managerAnswer;
        manager.asked.clear();
        SetKrWvAPIManager(row.managerExists ? &manager : nullptr);
        // A new record for each row, because a record that is already loaded stays loaded when it
        // is loaded again and would carry one row's outcome into the next.
        CKrAppInfoImpl record{CKrString("/opt/wv.dll")};
        // A pending error (74: its LISP has the library already) is a load.
        CHECK(record.Load(row.withDocument ? &document : nullptr) == (row.state == 2 || row.state == 5));
        CHECK(record.GetState() == row.state);
        CHECK(manager.asked == (row.managerAsked ? QStringList{QStringLiteral("/opt/wv.dll")} : QStringList()));
    }
    // The manager is a local of this case, so the global pointer is cleared before the object
    // goes.
    SetKrWvAPIManager(nullptr);
}

TEST_CASE("mask unloads go in reverse load order, records never loaded last; a managed record stays loaded")
{
    ScriptedServices services;
    ScriptedDocument document;
    CKrApplicationsImpl apps;
    apps.SetLoadGate([](const CKrString&) { return true; });
    apps.LoadStartupModules(); // loading opens as at the start of the program
    CKrAppInfoImpl* never = apps.CreateApplication(CKrString("/opt/never.dll"));
    never->SetLoadControls(4); // not of the start-up mask
    CKrAppInfoImpl* second = apps.CreateApplication(CKrString("/opt/second.dll"));
    CKrAppInfoImpl* first = apps.CreateApplication(CKrString("/opt/first.dll"));
    // The loads run first.dll, then second.dll, against the order in which the records were made.
    // An unload that followed the list of records instead of the load order would therefore show
    // up in the recorded calls.
    CHECK(first->Load(&document));
    CHECK(second->Load(&document));
    // Now the three records share reasons 2, so the mask below picks never.dll as well, and the
    // missing call for it comes from its state and not from the mask.
    never->SetLoadControls(2);
    first->SetLoadControls(2);
    second->SetLoadControls(2);
    services.api.calls.clear();
    // Kind 4 with reasons 2 selects the configured DLLs. The one loaded last goes first, so a
    // library is let go before those loaded ahead of it.
    apps.UnloadApplicationsByMask(&document, 4, 2);
    // never.dll was not loaded: nothing to unload for it.
    CHECK(services.api.calls ==
          QStringList({QStringLiteral("unload /opt/second.dll"), QStringLiteral("unload /opt/first.dll")}));
    CHECK(first->GetState() == 1);
    CHECK(apps.GetCount() == 3);

    // A managed add-in, loaded by the managed runtime, cannot be unloaded:
    // it stays loaded.
    AcceptingManagedHelper runtime;
    CKrAppInfoImpl managed{CKrString("/opt/managed.dll")};
    managed.SetManaged(true);
    // The managed mark sends the load to the runtime's LoadAssembly, which accepts it. State 2 is
    // required first, since a refused unload means something only for a record that is loaded.
    REQUIRE(managed.Load(&document));
    REQUIRE(managed.GetState() == 2);
    CHECK_FALSE(managed.Unload(&document));
    CHECK(managed.GetState() == 2);
}

TEST_CASE("the add-in file dialog's filter and the kinds' descriptions")
{
    const QString filter = CKrApplicationsImpl().GetFileDialogFilter();
    // A filter entry is a description and its patterns with '&' between them, and the patterns are
    // separated by ';'. The first entry gathers the patterns of the supported kinds, and a second
    // '&' closes the whole text.
    CHECK(filter.startsWith(QStringLiteral("All supported Formats (*.so;*.krx;*.lsp;*.mnl;*.dll;*.tx)&*.so;*.krx;*.lsp;"
                                           "*.mnl;*.dll;*.tx&Add-in Modules (*.so)&*.so&KRX Files (*.krx)&*.krx&"
                                           "Lisp Files (*.lsp *.mnl)&*.lsp;*.mnl&")));
    CHECK(filter.endsWith(QStringLiteral("TX Files (*.tx)&*.tx&&")));
    struct Row
    {
        const char* path;
        const char* description;
    };
    // The suffix decides and its letter case is ignored, as "x.FAS" shows. For .krx the
    // description is just the suffix itself.
    const Row rows[] = {
        {"x.FAS", "Lisp file"}, {"x.lsp", "Lisp file"}, {"x.mnl", "Lisp file"}, {"x.vlx", "Lisp file"},
        {"x.arx", "ARX file"},  {"x.dll", "HVT Dll library"}, {"x.tx", "TX file"}, {"x.krx", "krx"},
    };
    for (const Row& row : rows)
        CHECK(CKrApplicationsImpl::GetFileTypeDescription(QString::fromLatin1(row.path)) ==
              QString::fromLatin1(row.description));
    CHECK(CKrApplicationsImpl::GetLispFileExtension() == QStringLiteral("lsp"));
}

TEST_CASE("a start-up list names plug-in modules: a suffix added, a known file not twice")
{
    CKrApplicationsImpl apps;
    SupportFolders support({QStringLiteral("s")});
    touch(support.path(QStringLiteral("s/mytool.krx")));
    touch(support.path(QStringLiteral("s/mytool.dll.krx")));
    touch(support.path(QStringLiteral("s/known.krx")));
    {
        QFile list(support.path(QStringLiteral("s/acad.rx")));
        REQUIRE(list.open(QIODevice::WriteOnly));
        // Both line endings occur in the list. "mytool" becomes mytool.krx, and "mytool.dll"
        // becomes mytool.dll.krx because its own suffix is not the wanted one. "known.KRX" has a
        // record already and "missing" has no file, so neither adds one. With the known record in
        // front, the count is 1 + 2 = 3.
        list.write("mytool\r\nmytool.dll\nknown.KRX\nmissing\n");
    }
    apps.CreateApplication(CKrString(support.path(QStringLiteral("s/known.krx"))));
    apps.ReadStartupList(QStringLiteral("acad.rx"), QStringLiteral("krx"), 1);
    REQUIRE(apps.GetCount() == 3);
    CHECK(QString(apps.GetAt(1)->GetModulePath()) == support.path(QStringLiteral("s/mytool.krx")));
    CHECK(QString(apps.GetAt(2)->GetModulePath()) == support.path(QStringLiteral("s/mytool.dll.krx")));
    CHECK(apps.GetAt(1)->GetLoadControls() == 8);
    // The 1 handed to ReadStartupList is the kind its records get; their reasons are 8, the same
    // as for a record made from a file.
    CHECK(apps.GetAt(2)->GetAppType() == 1);
}

TEST_CASE("the file a drawing names for its start-up loads as one LISP string, whatever the name holds")
{
    ScriptedServices services;
    StartupDocument document;
    OdSmartPtr<StartupDatabase> database = OdRxObjectImpl<StartupDatabase>::createObject();
    document.database = database;
    CKrApplicationsImpl apps;
    struct Row
    {
        const char* file;
        const char* evaluated; // "" nothing
    };
    // The name is written into a LISP string with a backslash before each backslash and each
    // quote. In the third row the quotes inside the name therefore do not end the string, and what
    // follows them stays part of the name instead of becoming a second expression. An empty name
    // evaluates nothing.
    const Row rows[] = {
        {"x.lsp", "text (load \"x.lsp\")"},
        {"C:\\tools\\x.lsp", "text (load \"C:\\\\tools\\\\x.lsp\")"},
        {"x\").lsp\")(command \"ERASE\"", "text (load \"x\\\").lsp\\\")(command \\\"ERASE\\\"\")"},
        {"", ""},
    };
    for (const Row& row : rows) {
        INFO(row.file);
        database->file = OdString(row.file);
        services.api.calls.clear();
        // LoadStartupModules was not called on this manager, so the drawing's own file is
        // evaluated even while the loading of add-ins is still closed.
        apps.LoadDocumentStartupApplications(&document);
        CHECK(services.api.calls ==
              (*row.evaluated ? QStringList({QString::fromLatin1(row.evaluated)}) : QStringList()));
    }
}

namespace kraddinmanager_tests {
// The start-up switches of a case: headless or not, a script, "ld" entries.
class CaseSwitches : public CKrStartupSwitches
{
public:
    CKrString& GetScriptFile() override { return script; }
    // Getters that have nothing to tell here return the shared empty members below. They answer
    // with references, so a temporary would be gone before the caller could read it.
    const CKrString& GetTemplateFile() override { return none; }
    const CKrString& GetSheetSetFile() override { return none; }
    const CKrString& GetDrawingFile() override { return none; }
    const QStringList& GetDrawingFiles() const override { return empty; }
    const QStringList& GetDrawings() const override { return empty; }
    const CKrString& GetWorkspace() const override { return none; }
    const CKrString& GetUrl() const override { return none; }
    const CKrString& GetBimUrl() const override { return none; }
    const CKrString& GetDefaultFilesPath() const override { return none; }
    const QStringList& GetSupportFolders() const override { return empty; }
    const CKrString& GetProfileName() const override { return none; }
    // One entry may name several files with ';' between them: the case gives two entries that
    // stand for three files.
    const QStringList& GetLoadModules() const override { return loadModules; }
    const CKrString& GetGraphicsProfile() const override { return none; }
    const CKrString& GetAnglePlatform() const override { return none; }
    const CKrString& GetCValue() const override { return none; }
    const CKrString& GetVValue() const override { return none; }
    const CKrString& GetPlValue() const override { return none; }
    const std::optional<KrDoctest::AssertLevel>& GetAssertLevel() const override { return assertLevel; }
    std::uint32_t GetDebugPort() const override { return 0; }
    const QStringList& GetErrors() const override { return empty; }
    bool IsEmbedding() const override { return false; }
    bool IsHeadless() const override { return headless; }
    bool IsNoLogo() const override { return false; }
    bool IsMinimized() const override { return false; }
    bool IsNoSheetSetManager() const override { return false; }
    bool IsIgnoreAll() const override { return false; }
    bool IsIgnoreAllGiven() const override { return false; }
    bool IsImportPrintConfig() const override { return false; }
    bool IsPerformanceMonitor() const override { return false; }
    bool IsPerformanceLog() const override { return false; }
    bool IsSkipDriverWarnings() const override { return false; }
    bool IsMigration() const override { return false; }
    bool IsMigrationRequested() const override { return false; }
    bool IsResetProfile() const override { return false; }
    bool IsAtfBomb() const override { return false; }
    bool IsCrashOnExit() const override { return false; }
    bool IsUnitTesting() const override { return true; }
    bool IsResetUi() const override { return false; }
    bool IsRegenTtfCache() const override { return false; }
    bool IsMemoryLeakDetection() const override { return false; }
    bool IsRFlag() const override { return false; }
    bool IsCrashPad() const override { return false; }
    bool IsLog() const override { return false; }

    bool headless = false;
    CKrString script;
    QStringList loadModules;

private:
    const CKrString none;
    const QStringList empty;
    const std::optional<KrDoctest::AssertLevel> assertLevel;
};

// Puts the case's switches where the manager looks for them, through the application object. The
// initializer of previous runs before the constructor's body, so the running application is kept
// and comes back at the end.
struct CaseApplication : CKrApplicationStub
{
    CaseApplication() { SetKrApplication(this); }
    ~CaseApplication() override { SetKrApplication(previous); }
    CKrStartupSwitches& GetStartupSwitches() override { return switches; }
    CaseSwitches switches;
    CKrApplication* previous = GetKrApplication();
};

// Services that keep the command texts they are handed to run.
struct StartupServices : ScriptedServices
{
    // Notes the command text instead of running it, so the script's command can be compared as it
    // was handed over. A null chain is noted as an empty text, and nothing is returned to the
    // caller.
    OdResBufPtr SendStringToExecute(CKrDocument*, const CKrExpressionParserData*, const OdResBufPtr& chain) override
    {
        executed << (chain ? QString(chain->getString()) : QString());
        return {};
    }
    QStringList executed;
};

// Gives the drawings different document ids: the first keeps 0 and the second is set to 1.
struct NumberedStartupDocument : StartupDocument
{
    OdInt16 GetDocumentId() const override { return id; }
    OdInt16 id = 0;
};
} // namespace kraddinmanager_tests

TEST_CASE("a drawing's start-up: headless it loads no add-ins yet runs the script; the \"ld\" entries go to the "
          "first drawing only, the script too" *
          KrRunnerOnly("it replaces the application object and its start-up switches, which the running program uses"))
{
    struct Row
    {
        bool headless;
        QStringList firstCalls, secondCalls;
    };
    // The configured start.lsp comes first, then the "ld" files in the order of their entries,
    // then the file the drawing names. The second drawing gets the first and last of these again
    // but not the "ld" files. Headless, neither drawing loads anything.
    const Row rows[] = {
        {false,
         {"lisp /opt/start.lsp", "lisp /opt/a.lsp", "load /opt/b.dll", "lisp /opt/c.lsp", "text (load \"x.lsp\")"},
         {"lisp /opt/start.lsp", "text (load \"x.lsp\")"}},
        {true, {}, {}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.headless);
        StartupServices services;
        CaseApplication application;
        application.switches.headless = row.headless;
        application.switches.script = CKrString("/tmp/krcase start.scr");
        application.switches.loadModules = QStringList({QStringLiteral("/opt/a.lsp;/opt/b.dll"), QStringLiteral("/opt/c.lsp")});
        CKrApplicationsImpl apps;
        apps.SetLoadGate([](const CKrString&) { return true; });
        apps.LoadStartupModules(); // loading opens as at the start of the program
        // Reasons 2 mark the file as configured for start-up, so it is loaded into both drawings,
        // unlike the "ld" files.
        apps.CreateApplication(CKrString("/opt/start.lsp"))->SetLoadControls(2);
        OdSmartPtr<StartupDatabase> database = OdRxObjectImpl<StartupDatabase>::createObject();
        database->file = OdString("x.lsp");
        NumberedStartupDocument first, second;
        first.database = second.database = database;
        second.id = 1;

        apps.LoadDocumentStartupApplications(&first);
        CHECK(services.api.calls == row.firstCalls);
        // Expected in both rows, since a headless run still has its script to do. The quotes keep
        // a path with a space in one piece, and the line end completes the command.
        CHECK(services.executed == QStringList{QStringLiteral("_LOADSCRIPT \"/tmp/krcase start.scr\"\n")});
        services.api.calls.clear();
        services.executed.clear();
        apps.LoadDocumentStartupApplications(&second);
        CHECK(services.api.calls == row.secondCalls);
        // The notes were cleared after the first drawing, so an empty list shows that the script
        // is not sent a second time.
        CHECK(services.executed.isEmpty());
    }
}

TEST_CASE("without KRLISP.so beside the program the LISP module loads nothing and makes no engine" * kKrRunnerOnly)
{
    // The runner has no engine library beside it.
    REQUIRE(KrLISPModuleHandle() == nullptr);
    CKrLISPModule module;
    module.Unload(); // nothing was loaded: nothing happens
    CHECK_FALSE(module.Load());
    CHECK_FALSE(module.IsLoaded());
    // Asked after a failed Load, the module answers null instead of an engine, and DeleteLISP must
    // accept a null in turn.
    CHECK(module.CreateLISP() == nullptr);
    module.DeleteLISP(nullptr);
}

TEST_CASE("the profile's add-in list: written with numbers kept by plug-in and managed records, read back once")
{
    ScriptedServices services;
    MemorySettings store;
    // Item9 lies beyond the numbers the new list will use, so overwriting alone would leave it;
    // its absence later shows that the old list is cleared first.
    store.SetStringValue(CKrString("/Applications/Item9"), CKrString("Name"), QStringLiteral("stale")); // goes
    {
        CKrApplicationsImpl apps;
        CKrAppInfoImpl* lisp = apps.CreateApplication(CKrString("/opt/tools/a.lsp"));
        lisp->SetLoadControls(2);
        lisp->SetGroups({QStringLiteral("AGROUP")});
        lisp->SetCommandNames({QStringLiteral("ACMD")});
        apps.CreateApplication(CKrString("/opt/b.krx"));
        // This record takes no number, unlike the KRX and managed ones. The numbers run a.lsp 1,
        // b.krx 2, m.dll 3 and e.tx 4, which is why E.TX is expected under Item4 and Item5 must be
        // absent.
        apps.CreateApplication(CKrString("/opt/asked.dll"))->SetLoadControls(4); // on request only: dropped
        CKrAppInfoImpl* managed = apps.CreateApplication(CKrString("/opt/m.dll"));
        managed->SetManaged(true);
        managed->SetLoadControls(2);
        apps.CreateApplication(CKrString("/opt/e.tx"));
        apps.WriteApplicationsToProfile(store);
    }
    struct Row
    {
        const char* group;
        const char* key;
        QVariant value; // invalid: absent
    };
    const Row rows[] = {
        {"/Applications/Item1", "Name", QStringLiteral("A.LSP")},
        {"/Applications/Item1", "File", QStringLiteral("/opt/tools/a.lsp")},
        {"/Applications/Item1", "Type", QStringLiteral("LISP")},
        {"/Applications/Item1", "Reasons", 2},
        {"/Applications/Item1", "Managed", false},
        {"/Applications/Item1/Group", "AGROUP", QStringLiteral("AGROUP")},
        {"/Applications/Item1/Commands", "ACMD", QVariant()}, // names without values
        {"/Applications/Item2", "Name", QVariant()},          // KRX: number used, nothing written
        {"/Applications/Item3", "Name", QVariant()},          // managed
        {"/Applications/Item4", "Name", QStringLiteral("E.TX")},
        {"/Applications/Item4", "Type", QStringLiteral("TX")},
        {"/Applications/Item5", "Name", QVariant()},
        {"/Applications/Item9", "Name", QVariant()},
    };
    for (const Row& row : rows) {
        INFO(row.group << " " << row.key);
        CHECK(store.GetVariant(CKrString(row.group), CKrString(row.key)) == row.value);
    }

    // A record of the list without reasons reads as 0.
    store.SetStringValue(CKrString("/Applications/Item7"), CKrString("Name"), QStringLiteral("LATE.LSP"));
    // Item7 leaves a gap behind Item4, and items 2 and 3 were not written either. The three
    // records read back below show that reading does not stop at a missing number.
    store.SetStringValue(CKrString("/Applications/Item7"), CKrString("File"), QStringLiteral("/opt/late.lsp"));
    CKrApplicationsImpl apps;
    apps.ProfileLoaded(store);
    apps.ProfileLoaded(store); // a second load refreshes, adds nothing
    REQUIRE(apps.GetCount() == 3);
    CHECK(QString(apps.GetAt(0)->GetName()) == QStringLiteral("A.LSP"));
    CHECK(apps.GetAt(0)->GetAppType() == 2);
    CHECK(apps.GetAt(0)->GetLoadControls() == 2);
    CHECK(apps.GetAt(0)->GetGroups() == QStringList{QStringLiteral("AGROUP")});
    CHECK(QString(apps.GetAt(1)->GetModulePath()) == QStringLiteral("/opt/e.tx"));
    // LATE.LSP has no stored reasons and reads as 0, not as the 8 that a record made from a file
    // starts with.
    CHECK(apps.GetAt(2)->GetLoadControls() == 0);
    // No document is active: every record is paired with none.
    CHECK(apps.GetDocumentApplications(nullptr).size() == 3);
}

TEST_CASE("loading opens at start-up and closes at shut-down; a closing document's LISP files and libraries unload")
{
    ScriptedServices services;
    ScriptedDocument document;
    services.api.document = &document;
    CKrApplicationsImpl apps;
    apps.SetLoadGate([](const CKrString&) { return true; });
    CKrAppInfoImpl* startupTx = apps.CreateApplication(CKrString("/nonexistent/s.tx"));
    // The four records differ in kind and reasons, so that the start-up pass and the later masks
    // each pick a different part of them.
    startupTx->SetLoadControls(2);
    CKrAppInfoImpl* listedTx = apps.CreateApplication(CKrString("/nonexistent/l.tx")); // reasons 8
    CKrAppInfoImpl* askedTx = apps.CreateApplication(CKrString("/nonexistent/r.tx"));
    askedTx->SetLoadControls(4);
    CKrAppInfoImpl* dll = apps.CreateApplication(CKrString("/opt/d.dll"));
    dll->SetLoadControls(2);

    // Closed: a mask load does nothing.
    apps.LoadApplicationsByMask(&document, 15, 63);
    // Kinds 15 is 1 + 2 + 4 + 8 and takes in the four kinds of record, so the empty list is due to
    // the closed loading and not to the mask.
    CHECK(services.api.calls.isEmpty());
    CHECK(dll->GetState() == 1);

    apps.LoadStartupModules();
    CHECK(apps.IsLoadingEnabled());
    // The start-up TX modules were tried for the application (their files
    // are missing); others were not.
    CHECK(startupTx->GetState() == 4);
    // Reasons 8 are tried at start-up just like reasons 2, while reasons 4 wait for a request. The
    // DLL stays in state 1 in spite of its reasons 2, because it is loaded for a document and
    // there is none in this pass.
    CHECK(listedTx->GetState() == 4);
    CHECK(askedTx->GetState() == 1);
    CHECK(dll->GetState() == 1);
    CHECK(services.api.calls.isEmpty());

    // The DLL is the one record of this kind with reasons 2, and the load pairs it with the
    // document, which the closing steps below rely on.
    apps.LoadApplicationsByMask(&document, CKrAppInfoImpl::kDll, 2);
    CHECK(dll->GetState() == 2);
    CHECK(apps.GetDocumentApplications(&document) == std::vector<CKrAppInfoImpl*>{dll});

    services.api.calls.clear();
    // The notice before the destruction is where libraries are unloaded, while the document and
    // its C interface can still be used.
    apps.GetDocumentReactor()->DocumentToBeDestroyed(&document);
    CHECK(services.api.calls == QStringList({QStringLiteral("unload /opt/d.dll")}));
    CHECK(dll->GetState() == 1);
    // Loaded again so that the next notice has a pairing to remove; after the unload above it
    // would prove nothing.
    apps.LoadApplicationsByMask(&document, CKrAppInfoImpl::kDll, 2);
    apps.GetDocumentReactor()->DocumentDestroyed(&document, CKrString());
    CHECK(apps.GetDocumentApplications(&document).empty());
    CHECK(apps.GetCount() == 4); // the records stay

    apps.UnloadAllModules();
    CHECK_FALSE(apps.IsLoadingEnabled());
    services.api.calls.clear();
    // The mask that did nothing before start-up does nothing again after UnloadAllModules,
    // although the DLL's record is still in the list.
    apps.LoadApplicationsByMask(&document, 15, 63);
    CHECK(services.api.calls.isEmpty());
}
