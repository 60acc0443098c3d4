#pragma once
// What the customization model's cases put in place of the program: a UI
// manager that records what the model asks of it and makes the model's
// objects with the model's own constructors, system services with host
// services (the case's DEBUGMODE and COLORTHEME), a colour theme, a recorded
// warning box and a current profile with support folders and aliases, and
// an icon handler that records every request. A scope registers them all.
#include "KrHostAppServicesImpl.h"
#include "KrIconHandler.h"
#include "KrProfileStubs.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "KrUIModel.h"
#include "KrUIStub.h"
#include "OdSmartPtr.h"
#include <QFile>
#include <QHash>
#include <QIcon>
#include <QStringList>
#include <QUuid>
#include <doctest/doctest.h>
#include <functional>
#include <map>

// Host services whose DEBUGMODE and COLORTHEME are the case's (their
// setters would reach the application's documents).
class UIModelTestHost : public CKrHostAppServicesImpl
{
public:
    OdInt32 getDEBUGMODE() const override { return debugMode; }
    OdInt16 getCOLORTHEME() const override { return colorTheme; }
    OdInt32 debugMode = 0;
    OdInt16 colorTheme = 1;
};

class UIModelRecordingUI : public CKrUIStub
{
public:
    ~UIModelRecordingUI() override
    {
        for (CKrUIGroup* group : groups)
            delete group;
    }

    // The next UIDs to hand out, then new random ones.
    QStringList uids;

    CKrString CreateUID() override
    {
        calls << QStringLiteral("CreateUID");
        return CKrString(uids.isEmpty() ? QUuid::createUuid().toString() : uids.takeFirst());
    }
    CKrUIItemDefinition* CreateItemDefinition(const CKrString& id, CKrUIContext* context) override
    {
        calls << QStringLiteral("CreateItemDefinition ") + id;
        return NewKrUIItemDefinition(id, context ? context : &context_);
    }
    CKrUIItemDefinition* CreateRuntimeItemDefinition(const CKrString& id, CKrUIContext* context) override
    {
        calls << QStringLiteral("CreateRuntimeItemDefinition ") + id;
        return NewKrUIItemDefinition(id, context ? context : &context_, true);
    }
    void DeleteItemDefinition(CKrUIItemDefinition* definition) override
    {
        calls << QStringLiteral("DeleteItemDefinition ") + (definition ? QString(definition->GetId()) : QString());
        delete definition;
    }
    CKrUIRibbonHelpMenuItem* CreateRibbonHelpMenuItem(const CKrString& uid) override
    {
        calls << QStringLiteral("CreateRibbonHelpMenuItem");
        return NewKrUIRibbonHelpMenuItem(uid);
    }
    void DeleteItem(CKrUIItem* item) override
    {
        calls << QStringLiteral("DeleteItem ") + (item ? QString(item->GetUID()) : QString());
        delete item;
    }
    bool ImportLegacyMenuFile(CKrUIGroup* group, const CKrString& path) override
    {
        calls << QStringLiteral("ImportLegacyMenuFile ") + path;
        return importer ? importer(group, path) : false;
    }
    // Keeps the group (deleted with the manager) in the order of adding.
    bool AddGroup(CKrUIGroup* group) override
    {
        groups.push_back(group);
        return true;
    }
    bool RenameGroupKey(CKrUIGroup*, const CKrString&) override { return true; }
    CKrUIGroup* GetGroup(const CKrString& name) const override
    {
        for (CKrUIGroup* group : groups)
            if (group->GetName().compare(name, Qt::CaseInsensitive) == 0)
                return group;
        return nullptr;
    }
    CKrUIGroup* GetMainGroup() const override
    {
        for (CKrUIGroup* group : groups)
            if (group->IsMainGroup())
                return group;
        return nullptr;
    }
    CKrUIIterator<CKrUIGroup>* GetGroups() override
    {
        byOrder.clear();
        for (size_t i = 0; i < groups.size(); ++i)
            byOrder[int(i)] = groups[i];
        return new CKrUIIteratorImpl<CKrUIGroup, std::map<int, CKrUIGroup*>>(&byOrder);
    }
    CKrUIItemDefinition* GetItemDefinition(const CKrString& groupName, const CKrString& id) const override
    {
        if (id.isEmpty())
            return nullptr;
        for (CKrUIGroup* group : groups)
            if (groupName.isEmpty() || group->GetName().compare(groupName, Qt::CaseInsensitive) == 0)
                if (CKrUIItemDefinition* definition = group->GetItemDefinitions()->Find(id))
                    return definition;
        return nullptr;
    }

    QStringList calls;
    std::vector<CKrUIGroup*> groups;
    std::function<bool(CKrUIGroup*, const CKrString&)> importer;

private:
    CKrUIContext context_;
    std::map<int, CKrUIGroup*> byOrder;
};

class UIModelIconRecorder : public CKrIconHandler
{
public:
    const QIcon& GetIcon(const CKrString& name, int size, const CKrString& resource) override
    {
        requests << QStringLiteral("%1 %2 %3").arg(name).arg(size).arg(resource);
        return empty;
    }
    QStringList requests;

private:
    QIcon empty;
};

class UIModelTestFiles : public CKrSystemFilesStub
{
public:
    KrPathList GetSupportPaths() const override { return support; }
    KrPathList support;
};

class UIModelTestProfile : public CKrProfileStub
{
public:
    CKrSystemFiles* GetSystemFiles() override { return &files; }
    // The alias table's answer, else the text unchanged.
    CKrString ResolveAlias(const CKrString& text) const override
    {
        const QString key = text.trimmed().toUpper();
        return aliases.contains(key) ? CKrString(aliases.value(key)) : CKrString(key);
    }
    UIModelTestFiles files;
    QHash<QString, QString> aliases;
};

class UIModelTestProfiles : public CKrProfileManagerStub
{
public:
    CKrProfile* GetActiveProfile() const override { return profile; }
    CKrProfile* profile = nullptr;
};

class UIModelServices : public CKrSystemServicesStub
{
public:
    struct Alert
    {
        QString text;
        QString title;
        unsigned flags;
    };

    CKrUI* GetUI() override { return ui; }
    CKrHostAppServices* GetHostAppServices() const override { return host; }
    CKrProfileManager& GetProfileManager() override { return profiles; }
    int GetColorTheme() const override { return theme; }
    int ShowAlert(const CKrString& text, const CKrString& title, unsigned flags) override
    {
        alerts.push_back(Alert{text, title, flags});
        return 1;
    }

    CKrUI* ui = nullptr;
    CKrHostAppServices* host = nullptr;
    UIModelTestProfiles profiles;
    int theme = 0;
    std::vector<Alert> alerts;
};

// The model's world for one case: registered while it lives, then what was
// registered before.
struct UIModelWorld
{
    OdStaticRxObject<UIModelTestHost> host;
    UIModelRecordingUI ui;
    UIModelIconRecorder icons;
    UIModelTestProfile profile;
    UIModelServices services;

    UIModelWorld() : m_services(GetKrSystemServices()), m_icons(GetKrIconHandler())
    {
        services.ui = &ui;
        services.host = &host;
        services.profiles.profile = &profile;
        SetKrSystemServices(&services);
        SetKrIconHandler(&icons);
    }
    ~UIModelWorld()
    {
        SetKrIconHandler(m_icons);
        SetKrSystemServices(m_services);
    }
    UIModelWorld(const UIModelWorld&) = delete;
    UIModelWorld& operator=(const UIModelWorld&) = delete;

    // A group made the UI manager's way and kept by the manager.
    CKrUIGroup* group(const QString& name, const QString& fileName = QString())
    {
        CKrUIGroup* made = NewKrUIGroup(CKrString(name), CKrString(fileName));
        ui.AddGroup(made);
        return made;
    }

private:
    CKrSystemServices* m_services;
    CKrIconHandler* m_icons;
};

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
