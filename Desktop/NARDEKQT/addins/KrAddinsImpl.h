#pragma once
// The add-in manager, its add-in entries and the loader of the LISP engine
// library.
#include "KrAddinsModule.h"
#include "KrCIPRecorders.h"
#include "KrApplications.h"
#include "KrDocumentManager.h"
#include "KrProfileManager.h"
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class CKrSettings;

// What a module file is, read without loading it.
struct KrModuleFacts
{
    bool exists = false;       // a file that opens for reading
    bool sharedObject = false; // a shared object of this platform (64-bit ELF)
    bool pluginEntry = false;  // it defines KrxEntryPoint (a KRX plug-in module)
    bool addinEntry = false;   // it defines KrAddinEntry (a C-interface library)
    QString krxApiVersion;     // its ELF section ".krx_api_version"; empty for none
};
KrModuleFacts KrInspectModule(const QString& path);

// The KRX API version a plug-in module file was built for (its ELF section
// ".krx_api_version"); empty when it has none or is no shared object.
QString ReadKrxApiVersion(const QString& path);
// The KRX API versions this program offers its plug-in modules; a module
// without a version counts as the first.
const QStringList& KrKnownKrxApiVersions();

// A file that did not load and why: "Cannot load <file>: <why>." in the
// command window and the system log (the log alone for the second).
void KrReportAddinRefusal(const QString& file, const QString& why);
void KrLogAddinRefusal(const QString& file, const QString& why);

// Where the plug-in host registers the commands of KRX modules (in the kit's
// command stack, each owned by its module, all removed before the module
// is unloaded). Handed to the host before it loads a module.
class CKrARXRegistrar;
CKrARXRegistrar& KrKrxRegistrar();

// One add-in: its file, kind, name, why it loads, what its installer
// announced, and whether it is loaded. Made from a path or a name: the
// file keeps native separators; the name is the file's name in upper case
// ("tools/Mod.lsp" is MOD.LSP); the kind comes from the suffix (".krx" and
// none KRX, ".lsp" and ".mnl" LISP, ".dll" DLL, ".tx" TX, others 0); the
// reasons are 8 (a start-up list), the state 1 (not loaded).
class CKrAppInfoImpl : public CKrAppInfo
{
public:
    enum Type
    {
        kKrx = 1,
        kLisp = 2,
        kDll = 4,
        kTx = 8,
    };
    enum State
    {
        kNotLoaded = 1,
        kLoaded = 2,
        kLoadFailed = 4,
        kPendingError = 5,
    };
    explicit CKrAppInfoImpl(const CKrString& modulePath);

    const CKrString& GetModulePath() const override { return m_modulePath; }
    void SetModulePath(const CKrString& path);
    void SetName(const CKrString& name) override { m_name = name; }
    const CKrString& GetName() const override { return m_name; }
    // The reason bits: 2 start-up, 4 loaded on request, 8 a start-up list,
    // 0x40 loaded through the plug-in host.
    void SetLoadControls(int controls) override { m_loadControls = controls; }
    int GetLoadControls() const override { return m_loadControls; }
    void SetDescription(const CKrString& description) override { m_description = description; }
    const CKrString& GetDescription() const override { return m_description; }
    void SetManaged(bool managed) override { m_managed = managed; }
    bool IsManaged() const override { return m_managed; }
    void SetGroups(const QStringList& groups) override { m_groups = groups; }
    const QStringList& GetGroups() const override { return m_groups; }
    void SetCommandValues(const QStringList& values) override { m_commandValues = values; }
    const QStringList& GetCommandValues() const override { return m_commandValues; }
    void SetCommandNames(const QStringList& names) override { m_commandNames = names; }
    const QStringList& GetCommandNames() const override { return m_commandNames; }
    int GetAppType() const override { return m_type; }
    void SetAppType(int type) { m_type = type; }
    int GetState() const override { return m_state; }
    void SetState(int state) { m_state = state; }
    int GetLoadIndex() const override;

    bool IsLoaded() const override { return m_module != nullptr || m_state == kLoaded; }
    void* GetModule() const { return m_module; }

    // Loads the add-in into the document (null: none) by its kind, and
    // unloads it; the state follows. The manager has passed the file
    // through its load gate first.
    bool Load(CKrDocument* document);
    bool Unload(CKrDocument* document);
    // A loaded plug-in module hears that it will be unloaded soon; nothing
    // for other records.
    void NotifyUnloading();
    // Why the last load failed (empty after a success or before a load).
    const QString& GetLoadError() const { return m_loadError; }
    // The load fails for the reason, which the command window and the
    // system log show; false.
    bool Refuse(const QString& why);

    // The record in a group of the profile's settings, and back; KRX and
    // managed records write nothing.
    void ReadFromProfile(CKrSettings& settings, const CKrString& group);
    void WriteToProfile(CKrSettings& settings, const CKrString& group) const;

    // "KRX", "LISP", "DLL", "TX", or empty.
    static QString TypeToString(int type);
    static int TypeFromSuffix(const QString& path);

private:
    friend class CKrApplicationsImpl;
    bool LoadKrx();
    bool LoadDll(CKrDocument* document);
    bool UnloadDll(CKrDocument* document);

    CKrString m_modulePath;
    CKrString m_name;
    int m_loadControls = 8;
    CKrString m_description;
    bool m_managed = false;
    QStringList m_groups;
    QStringList m_commandValues;
    QStringList m_commandNames;
    int m_type = 0;
    int m_state = kNotLoaded;
    int m_loadIndex = -1;
    void* m_module = nullptr;
    QString m_loadError;
};

// The add-in manager. Every module it loads must pass the load gate first
// (the security object's CanLoad); while no gate is set nothing is loaded.
class CKrApplicationsImpl : public CKrApplications
{
public:
    CKrApplicationsImpl();
    ~CKrApplicationsImpl() override;
    CKrApplicationsImpl(const CKrApplicationsImpl&) = delete;
    CKrApplicationsImpl& operator=(const CKrApplicationsImpl&) = delete;

    CKrAppInfo* CreateAppInfo(const CKrString& modulePath) override;
    int GetAppInfoCount() const override { return int(m_apps.size()); }
    CKrAppInfo* GetAppInfo(int index) const override;

    void SetLoadGate(LoadGate gate) override { m_gate = std::move(gate); }
    bool HasLoadGate() const override { return bool(m_gate); }
    bool CanLoad(const CKrString& path) const override;
    bool LoadApp(CKrAppInfo& app) override;
    void LoadStartupApps() override;
    void UnloadAll() override;
    int GetLoadedCount() const override;
    void LoadDocumentStartupApplications(CKrDocument* document) override;

    // Loads the add-in (its record found by the full path the name
    // resolves to, or made) into the document; a file the load gate or its
    // own load refuses says why in the command window and the system log
    // (and GetLastLoadError), and its record goes unless it was configured
    // before. A new record is loaded on request (4); the usage data hears
    // of every loaded one.
    CKrAppInfo* LoadApplication(CKrDocument* document, const CKrString& name) override;
    bool UnloadApplication(CKrDocument* document, const CKrString& name) override;
    CKrAppInfo* FindApplication(const CKrString& name) const override;
    CKrString GetLastLoadError() const override { return CKrString(m_lastLoadError); }
    std::vector<CKrAppInfo*> GetLoadedApplications(CKrDocument* document) const override;
    // The usage data's recorder of the loaded add-ins: registered with the
    // usage-data service at the first use; null without a service.
    CKrCIPPluginRecorder* GetPluginRecorder();
    // A new record from the path, appended.
    CKrAppInfoImpl* CreateApplication(const CKrString& path);
    int GetCount() const { return int(m_apps.size()); }
    // Null below 0 and from the count on.
    CKrAppInfoImpl* GetAt(int index) const;
    // Every pair naming the record goes, and the record with them.
    void RemoveApplication(CKrAppInfoImpl* record);
    // The records loaded (or offered) into the document, in pair order.
    std::vector<CKrAppInfoImpl*> GetDocumentApplications(CKrDocument* document) const;
    // Loads every record of the type and reason masks into the document,
    // pairing each (also after a failed load); KRX records loaded already
    // are skipped. Unloads in reverse load order, records never loaded
    // last. Both do nothing while loading is not enabled.
    void LoadApplicationsByMask(CKrDocument* document, int types, int reasons);
    void UnloadApplicationsByMask(CKrDocument* document, int types, int reasons);
    bool IsLoadingEnabled() const { return m_loadingEnabled; }

    // Loading opens; the TX modules of the start-up reasons (2, then 8)
    // load for the application.
    void LoadStartupModules() override;
    // Everything unloads from the active document; loading closes.
    void UnloadAllModules() override;
    CKrProfileManagerReactor* GetProfileReactor() override { return &m_profileReactor; }
    CKrDocumentManagerReactor* GetDocumentReactor() override { return &m_documentReactor; }

    // Each child group of the path names a record (found, or made from
    // that name) that reads itself from the group and is paired with the
    // active document (none: null); then the two start-up lists.
    bool ReadApplicationsFromProfile(CKrSettings& settings, const CKrString& path);
    void ProfileLoaded(CKrSettings& settings);
    // "acad.rx" (plug-in modules) and, unless the program runs headless,
    // "startup.rx" (TX modules).
    void ReadKrxStartupList();
    void ReadTxStartupList();
    // The ".mnl" file beside each loaded customization group's file (its
    // base name up to the first dot) loads into the document.
    void LoadMenuLispFiles(CKrDocument* document);
    // Around a profile reset and a change of profile: the start-up add-ins
    // of every open document (plug-in modules stay loaded).
    void LoadStartupApplicationsInAllDocuments();
    void UnloadStartupApplicationsFromAllDocuments();
    // A new document's window shows the arrow cursor.
    void DocumentCreated(CKrDocument* document);
    // A document closing: its LISP files and libraries unload; once gone,
    // none of its pairs remains.
    void DocumentToBeDestroyed(CKrDocument* document);
    void DocumentDestroyed(CKrDocument* document);
    // The path a name stands for: "arx" and "dbx" become "krx"; a relative
    // name of a known kind is looked for in the support folders, a name of
    // no known kind as the file itself or with ".tx", ".krx", ".lsp",
    // ".dll" in the support folders.
    CKrString ResolveApplicationPath(const CKrString& name) const;
    // The first support folder (the current profile's, in their order,
    // with the path's own folder part) that holds a file matching one of
    // the name filters (letter case ignored, an exact-case name first,
    // names in order): its path.
    static bool FindFileInSupportPaths(const QString& file, const QStringList& filters, QString& path);
    static bool FindFileInFolder(const QString& folder, const QStringList& filters, QString& path);

    // The add-in file dialog's filter text (descriptions and patterns,
    // each closed by "&") and a kind's description.
    QString GetFileDialogFilter() const override;
    static QString GetFileTypeDescription(const QString& path);
    static QString GetLispFileExtension() { return QStringLiteral("lsp"); }

    // The profile's add-in list: each record in "/Applications/Item<n>",
    // numbered from 1; KRX and managed records use a number and write
    // nothing; records loaded on request only (reasons exactly 4) are not
    // written.
    void WriteApplicationsToProfile(CKrSettings& settings) const;
    // The lines of a start-up list ("acad.rx" with "krx" and type 1,
    // "startup.rx" with "tx" and type 8): each file found in the support
    // folders and not known yet becomes a record of reasons 8.
    void ReadStartupList(const QString& listFile, const QString& suffix, int type);

private:
    void AddPair(CKrDocument* document, CKrAppInfoImpl* record);
    // The record of that name (letter case ignored) and that file, or null.
    CKrAppInfoImpl* FindRecordOfFile(const QString& name, const QString& file) const;
    // The load gate's answer for the record; a refusal fails its load,
    // saying why (the security settings' reason).
    bool PassesGate(CKrAppInfoImpl& record) const;
    void RemovePair(CKrDocument* document, CKrAppInfoImpl* record);

    // Whether the security settings let the start-up script at path run
    // (the user may be asked); a refusal is reported on standard error, in
    // the system log, in the command window and in an alert.
    static bool StartupScriptTrusted(const QString& path);

    // The start-up loads of a document that its start-up command began:
    // the engine's own start-up, the menu LISP files, the start-up add-ins
    // by kind, the "ld" switch's add-ins (first document only), the file
    // its drawing names (LSPALOAD), and the engine's start-up end.
    void LoadDocumentStartupAddins(CKrDocument* document);

    class ProfileReactor : public CKrProfileManagerReactor
    {
    public:
        explicit ProfileReactor(CKrApplicationsImpl& owner) : m_owner(owner) {}
        void ProfileDeactivated(const CKrString&) override { m_owner.UnloadStartupApplicationsFromAllDocuments(); }
        void ProfileActivated(const CKrString&) override { m_owner.LoadStartupApplicationsInAllDocuments(); }
        void ActiveProfileResetting(const CKrString&) override { m_owner.UnloadStartupApplicationsFromAllDocuments(); }
        void ActiveProfileReset(const CKrString&) override { m_owner.LoadStartupApplicationsInAllDocuments(); }
        void ActiveProfileSaving(const CKrString&, CKrSettings* store) override
        {
            if (store)
                m_owner.WriteApplicationsToProfile(*store);
        }
        void ActiveProfileLoading(const CKrString&, CKrSettings* store) override
        {
            if (store)
                m_owner.ProfileLoaded(*store);
        }

    private:
        CKrApplicationsImpl& m_owner;
    };
    class DocumentReactor : public CKrDocumentManagerReactor
    {
    public:
        explicit DocumentReactor(CKrApplicationsImpl& owner) : m_owner(owner) {}
        void DocumentCreated(CKrDocument* document) override { m_owner.DocumentCreated(document); }
        void DocumentToBeDestroyed(CKrDocument* document) override { m_owner.DocumentToBeDestroyed(document); }
        void DocumentDestroyed(CKrDocument* document, const CKrString&) override { m_owner.DocumentDestroyed(document); }

    private:
        CKrApplicationsImpl& m_owner;
    };

    std::vector<std::unique_ptr<CKrAppInfoImpl>> m_apps;
    std::vector<std::pair<CKrDocument*, CKrAppInfoImpl*>> m_pairs;
    LoadGate m_gate;
    QString m_lastLoadError;
    CKrCIPPluginRecorder m_pluginRecorder;
    bool m_recorderRegistered = false;
    bool m_loadingEnabled = false;
    ProfileReactor m_profileReactor{*this};
    DocumentReactor m_documentReactor{*this};
};
