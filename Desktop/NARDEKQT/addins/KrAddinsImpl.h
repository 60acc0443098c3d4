#pragma once
// The add-in manager, its add-in entries and the loader of the LISP engine
// library.
#include "KrString.h"
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// Loads a library by name; a relative name found in the program folder is
// loaded from there. Null when it cannot be loaded.
void* LoadModuleLibrary(const CKrString& fileName);

class CKrLISPModule
{
public:
    CKrLISPModule() = default;
    ~CKrLISPModule();
    // Loads the engine library; false when it is not available.
    bool Load();
    // Calls the engine's exit entry when present, then frees the library.
    void Unload();
    bool IsLoaded() const { return m_module != nullptr; }

private:
    void* m_module = nullptr;
};

// One add-in: its module and what its installer announced about it.
class CKrAppInfoImpl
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

    explicit CKrAppInfoImpl(const CKrString& modulePath) : m_modulePath(modulePath) {}

    const CKrString& GetModulePath() const { return m_modulePath; }
    void SetName(const CKrString& name) { m_name = name; }
    const CKrString& GetName() const { return m_name; }
    void SetLoadControls(int controls) { m_loadControls = controls; }
    int GetLoadControls() const { return m_loadControls; }
    void SetDescription(const CKrString& description) { m_description = description; }
    const CKrString& GetDescription() const { return m_description; }
    void SetManaged(bool managed) { m_managed = managed; }
    bool IsManaged() const { return m_managed; }
    void SetGroups(const QStringList& groups) { m_groups = groups; }
    const QStringList& GetGroups() const { return m_groups; }
    // Command values and names are parallel lists.
    void SetCommandValues(const QStringList& values) { m_commandValues = values; }
    const QStringList& GetCommandValues() const { return m_commandValues; }
    void SetCommandNames(const QStringList& names) { m_commandNames = names; }
    const QStringList& GetCommandNames() const { return m_commandNames; }

    bool IsLoaded() const { return m_module != nullptr; }
    void* GetModule() const { return m_module; }

private:
    friend class CKrApplicationsImpl;

    CKrString m_modulePath;
    CKrString m_name;
    int m_loadControls = 0;
    CKrString m_description;
    bool m_managed = false;
    QStringList m_groups;
    QStringList m_commandValues;
    QStringList m_commandNames;
    void* m_module = nullptr;
};

// The add-in manager. Every module it loads must pass the load gate first
// (the security object's CanLoad); while no gate is set nothing is loaded.
class CKrApplicationsImpl
{
public:
    using LoadGate = std::function<bool(const CKrString& path)>;

    CKrApplicationsImpl() = default;
    ~CKrApplicationsImpl();
    CKrApplicationsImpl(const CKrApplicationsImpl&) = delete;
    CKrApplicationsImpl& operator=(const CKrApplicationsImpl&) = delete;

    // A new entry for the module path, appended (also when another entry
    // names the same path). Owned by the manager.
    CKrAppInfoImpl* CreateAppInfo(const CKrString& modulePath);
    const std::vector<std::unique_ptr<CKrAppInfoImpl>>& GetAppInfos() const { return m_apps; }

    void SetLoadGate(LoadGate gate) { m_gate = std::move(gate); }
    bool HasLoadGate() const { return bool(m_gate); }
    // Whether the gate lets the module load; false without a gate.
    bool CanLoad(const CKrString& path) const;
    // Loads the entry's module when the gate allows; true when it is loaded.
    bool LoadApp(CKrAppInfoImpl& app);

    // Loads the entries marked for start-up (not those marked never to load).
    void LoadStartupApps();
    // Frees every loaded module.
    void UnloadAll();
    int GetLoadedCount() const;

private:
    std::vector<std::unique_ptr<CKrAppInfoImpl>> m_apps;
    LoadGate m_gate;
};
