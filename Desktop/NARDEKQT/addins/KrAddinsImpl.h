#pragma once
// The add-in manager, its add-in entries and the loader of the LISP engine
// library.
#include "KrAddinsModule.h"
#include "KrApplications.h"
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// One add-in: its module and what its installer announced about it.
class CKrAppInfoImpl : public CKrAppInfo
{
public:
    explicit CKrAppInfoImpl(const CKrString& modulePath) : m_modulePath(modulePath) {}

    const CKrString& GetModulePath() const override { return m_modulePath; }
    void SetName(const CKrString& name) override { m_name = name; }
    const CKrString& GetName() const override { return m_name; }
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

    bool IsLoaded() const override { return m_module != nullptr; }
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
class CKrApplicationsImpl : public CKrApplications
{
public:
    CKrApplicationsImpl() = default;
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

private:
    // Whether the security settings let the start-up script at path run
    // (the user may be asked); a refusal is reported on standard error, in
    // the system log, in the command window and in an alert.
    static bool StartupScriptTrusted(const QString& path);

    std::vector<std::unique_ptr<CKrAppInfoImpl>> m_apps;
    LoadGate m_gate;
};
