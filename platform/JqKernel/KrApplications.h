#pragma once
// The kernel's view of the add-in manager and of its add-in entries. The
// application implements them; the system services hand out the manager.
#include "KrString.h"
#include <QStringList>
#include <functional>
#include <vector>

class CKrDocument;
class CKrDocumentManagerReactor;
class CKrProfileManagerReactor;

// One add-in: its module and what its installer announced about it.
class CKrAppInfo
{
public:
    // Load controls (bit set, as announced by demand-load entries).
    enum LoadControl
    {
        kOnObjectDetect = 0x01,
        kOnStartup = 0x02,
        kOnCommand = 0x04,
        kOnRequest = 0x08,
        kNoLoad = 0x10,
        kTransparent = 0x20,
    };

    virtual ~CKrAppInfo() = default;
    virtual const CKrString& GetModulePath() const = 0;
    virtual void SetName(const CKrString& name) = 0;
    virtual const CKrString& GetName() const = 0;
    virtual void SetLoadControls(int controls) = 0;
    virtual int GetLoadControls() const = 0;
    virtual void SetDescription(const CKrString& description) = 0;
    virtual const CKrString& GetDescription() const = 0;
    virtual void SetManaged(bool managed) = 0;
    virtual bool IsManaged() const = 0;
    virtual void SetGroups(const QStringList& groups) = 0;
    virtual const QStringList& GetGroups() const = 0;
    // Command values and names are parallel lists.
    virtual void SetCommandValues(const QStringList& values) = 0;
    virtual const QStringList& GetCommandValues() const = 0;
    virtual void SetCommandNames(const QStringList& names) = 0;
    virtual const QStringList& GetCommandNames() const = 0;
    virtual bool IsLoaded() const = 0;
    // The add-in's kind: 1 KRX, 2 LISP, 4 DLL, 8 TX; 0 while unknown.
    virtual int GetAppType() const { return 0; }
    // 1 not loaded, 2 loaded, 4 load failed, 5 loaded with a pending error.
    virtual int GetState() const { return IsLoaded() ? 2 : 1; }
    // The place in the process's load order while loaded; -1 otherwise.
    virtual int GetLoadIndex() const { return -1; }
};

// The add-in manager. Every module it loads must pass the load gate first
// (the security object's CanLoad); while no gate is set nothing is loaded.
class CKrApplications
{
public:
    using LoadGate = std::function<bool(const CKrString& path)>;

    virtual ~CKrApplications() = default;
    // A new entry for the module path, appended (also when another entry
    // names the same path). Owned by the manager.
    virtual CKrAppInfo* CreateAppInfo(const CKrString& modulePath) = 0;
    virtual int GetAppInfoCount() const = 0;
    virtual CKrAppInfo* GetAppInfo(int index) const = 0;

    virtual void SetLoadGate(LoadGate gate) = 0;
    virtual bool HasLoadGate() const = 0;
    // Whether the gate lets the module load; false without a gate.
    virtual bool CanLoad(const CKrString& path) const = 0;
    // Loads the entry's module when the gate allows; true when it is loaded.
    virtual bool LoadApp(CKrAppInfo& app) = 0;
    // Loads the entries marked for start-up (not those marked never to load).
    virtual void LoadStartupApps() = 0;
    // Frees every loaded module.
    virtual void UnloadAll() = 0;
    virtual int GetLoadedCount() const = 0;
    // Called by the command parser after a document's initialising command
    // ended without a cancel: the document's start-up add-ins and the
    // start-up script (switch "b", run by the first document only).
    virtual void LoadDocumentStartupApplications(CKrDocument* document) { (void)document; }

    // Loads the add-in of that name or path into the document (null: the
    // application): its record, or null when it did not load.
    virtual CKrAppInfo* LoadApplication(CKrDocument* /*document*/, const CKrString& /*name*/) { return nullptr; }
    // Unloads it from the document: true when it was unloaded.
    virtual bool UnloadApplication(CKrDocument* /*document*/, const CKrString& /*name*/) { return false; }
    // The record of that name or path, or null.
    virtual CKrAppInfo* FindApplication(const CKrString& /*name*/) const { return nullptr; }
    // Why the last LoadApplication answered null (the same text the command
    // window and the system log were given); empty after a load.
    virtual CKrString GetLastLoadError() const { return CKrString(); }
    // What is loaded for the document, in load order: the plug-in and TX
    // modules (loaded for the whole program) and the LISP files and
    // libraries loaded into that document.
    virtual std::vector<CKrAppInfo*> GetLoadedApplications(CKrDocument* /*document*/) const { return {}; }
    // The file dialog's file types for add-ins: descriptions and their
    // patterns (";"-separated), each closed by "&", and a closing "&".
    virtual QString GetFileDialogFilter() const { return QString(); }

    // Start-up: loading opens and the start-up TX modules load for the
    // application; shut-down: everything unloads from the active document
    // and loading closes.
    virtual void LoadStartupModules() { LoadStartupApps(); }
    virtual void UnloadAllModules() { UnloadAll(); }
    // What the manager wants to hear of profiles (their add-in lists, a
    // reset) and of documents (one going away); the services register
    // them. Null: nothing.
    virtual CKrProfileManagerReactor* GetProfileReactor() { return nullptr; }
    virtual CKrDocumentManagerReactor* GetDocumentReactor() { return nullptr; }
};
