#pragma once
// What the customization model's cases put in place of the program: a UI
// manager that records what the model asks of it and makes the model's
// objects with the model's own constructors, system services with host
// services (the case's DEBUGMODE and COLORTHEME), a colour theme, a recorded
// warning box and a current profile with support folders and aliases, and
// an icon handler that records every request. A scope registers them all.
#include "KrCommandsHistory.h"
#include "KrDocumentStub.h"
#include "KrHostAppServicesImpl.h"
#include "KrIconHandler.h"
#include "KrPreferencesImpl.h"
#include "KrProfileStubs.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "KrUIModel.h"
#include "KrUIStub.h"
#include "OdSmartPtr.h"
#include <QFile>
#include <QHash>
#include <QIcon>
#include <QKeySequence>
#include <QPixmap>
#include <QStringList>
#include <QUuid>
#include <doctest/doctest.h>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

// Host services whose DEBUGMODE and COLORTHEME are the case's (their
// setters would reach the application's documents).
class UIModelTestHost : public CKrHostAppServicesImpl
{
public:
    // These getters read public fields, so a case may change a variable between two calls and the
    // next call sees the new value.
    OdInt32 getDEBUGMODE() const override { return debugMode; }
    OdInt16 getCOLORTHEME() const override { return colorTheme; }
    OdInt16 getMENUECHO() const override { return menuEcho; }
    OdString getREFEDITNAME() const override { return refEditName; }
    OdString getBEDITNAME() const override { return blockEditName; }
    bool getSDI() const override { return sdi; }
    int GetUILanguageId() const override { return uiLanguage; }
    OdInt32 debugMode = 0;
    OdInt16 colorTheme = 1;
    OdInt16 menuEcho = 0;
    OdString refEditName;
    OdString blockEditName;
    bool sdi = false;
    int uiLanguage = 0;
};

// A context that records the ids of the definitions it is asked to run.
class UIModelRecordingContext : public CKrUIContext
{
public:
    void Execute(CKrUIItemDefinition* definition) override
    {
        // A null definition is recorded as an empty string, so the length of the list still equals
        // the number of Execute calls.
        executed << (definition ? QString(definition->GetId()) : QString());
    }
    QStringList executed;
};

// Most factory methods log first and then build the object with the model's own New function, so a
// case can check that the model went through the manager, and in which order, while still working
// with real objects.
class UIModelRecordingUI : public CKrUIStub
{
public:
    ~UIModelRecordingUI() override
    {
        // The destructor body runs before the members are destroyed, so the log, the counters and
        // context_ still exist while the groups are deleted.
        for (CKrUIGroup* group : groups)
            delete group;
    }

    // The next UIDs to hand out, then new random ones.
    QStringList uids;

    CKrString CreateUID() override
    {
        // The queue is used from the front: with uids = {"NEW"} the first call returns NEW and the
        // second a random one. A case therefore queues only the UIDs it compares.
        calls << QStringLiteral("CreateUID");
        return CKrString(uids.isEmpty() ? QUuid::createUuid().toString() : uids.takeFirst());
    }
    CKrUIItemDefinition* CreateItemDefinition(const CKrString& id, CKrUIContext* context) override
    {
        calls << QStringLiteral("CreateItemDefinition ") + id;
        // A null context is replaced by context_, so running such a definition shows up in
        // context_.executed instead of being lost.
        return NewKrUIItemDefinition(id, context ? context : &context_);
    }
    CKrUIItemDefinition* CreateRuntimeItemDefinition(const CKrString& id, CKrUIContext* context) override
    {
        calls << QStringLiteral("CreateRuntimeItemDefinition ") + id;
        // The trailing true is the only difference in construction from CreateItemDefinition; the
        // fallback to context_ is the same.
        return NewKrUIItemDefinition(id, context ? context : &context_, true);
    }
    void DeleteItemDefinition(CKrUIItemDefinition* definition) override
    {
        // The id is copied into the log before the delete, since the definition can't be read
        // afterwards. Null is logged with an empty id, and deleting null does nothing.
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
        // The same order as for definitions: the UID has to be read while the item still exists.
        calls << QStringLiteral("DeleteItem ") + (item ? QString(item->GetUID()) : QString());
        delete item;
    }
    // Menu items are counted apart from `calls` (every menu section makes
    // many).
    CKrUIMenuItem* CreateMenuItem(int type, const CKrString& objectClass, const CKrString& secondKey,
                                  const CKrString& uid) override
    {
        // Comparing this counter with menuItemsDeleted shows whether the items made through the
        // manager were also given back to it.
        ++menuItemsMade;
        return NewKrUIMenuItem(type, objectClass, secondKey, uid);
    }
    void DeleteMenuItem(CKrUIMenuItem* item) override
    {
        // Null is not counted, because no creation stands against it; otherwise the two counters
        // could not be compared.
        if (item)
            ++menuItemsDeleted;
        delete item;
    }
    // Toolbar items are counted apart from `calls` too.
    CKrUIToolbarItem* CreateToolbarItem(int kind, const CKrString& uid) override
    {
        ++toolbarItemsMade;
        return NewKrUIToolbarItem(kind, uid);
    }
    CKrUIToolbarItem* CreateRuntimeToolbarItem(int kind) override
    {
        // Both ways of making a toolbar item raise the same counter, as DeleteToolbarItem does not
        // tell them apart either.
        ++toolbarItemsMade;
        return NewKrUIToolbarItem(kind, CKrString(), true);
    }
    void DeleteToolbarItem(CKrUIToolbarItem* item) override
    {
        if (item)
            ++toolbarItemsDeleted;
        delete item;
    }
    CKrUIAccelerator* CreateAccelerator(CKrUIItemDefinition* definition, const CKrString& uid) override
    {
        calls << QStringLiteral("CreateAccelerator");
        CKrUIAccelerator* accelerator = NewKrUIAccelerator(uid);
        // The construction call is given only the UID, so the definition has to be set before the
        // accelerator is handed out.
        accelerator->SetDefinition(definition);
        return accelerator;
    }
    CKrUIButton* CreateButton(CKrUIItemDefinition* definition, int number, const CKrString&) override
    {
        calls << QStringLiteral("CreateButton");
        // The unnamed last argument is dropped here and does not reach the button.
        return NewKrUIButton(definition, number);
    }
    CKrUIDoubleClickAction* CreateDoubleClickAction(const CKrString& className, const CKrString&) override
    {
        calls << QStringLiteral("CreateDoubleClickAction");
        return NewKrUIDoubleClickAction(className);
    }
    CKrUITempOverrideKey* CreateTempOverrideKey(const CKrString& uid) override
    {
        calls << QStringLiteral("CreateTempOverrideKey");
        return NewKrUITempOverrideKey(uid);
    }
    // The manager's search: the groups in order, the first accelerator of
    // the shortcut's key other than `keep` leaves its collection, else the
    // first temporary override key.
    CKrUIItem* UnbindShortcut(const QKeySequence& key, CKrUIItem* keep) override
    {
        // Both collections of a group are searched before the next group, so an override key in
        // the first group wins over an accelerator in the second. The item to keep is cast to each
        // type; the cast that does not fit gives null, and then nothing is excluded from that
        // collection.
        for (CKrUIGroup* group : groups) {
            if (CKrUIAccelerator* lost =
                    group->GetAccelerators()->DetachByKeySequence(key, dynamic_cast<CKrUIAccelerator*>(keep)))
                return lost;
            if (CKrUITempOverrideKey* lost = group->GetTempOverrideKeys()->DetachByKeySequence(
                    key, dynamic_cast<CKrUITempOverrideKey*>(keep)))
                return lost;
        }
        return nullptr;
    }
    CKrUIGroup* GetRuntimeGroup() const override { return runtimeGroup; }
    int GetNoDocumentState() const override { return noDocumentState; }
    bool ImportLegacyMenuFile(CKrUIGroup* group, const CKrString& path) override
    {
        // The call is logged even when no importer is set; the import then reports failure with
        // false.
        calls << QStringLiteral("ImportLegacyMenuFile ") + path;
        return importer ? importer(group, path) : false;
    }
    // Keeps the group (deleted with the manager) in the order of adding.
    bool AddGroup(CKrUIGroup* group) override
    {
        // The destructor deletes once per entry, so a group must be added only once and must not
        // be deleted by the case.
        groups.push_back(group);
        return true;
    }
    // GetGroup compares the groups' current names, so there is no stored key to update and the
    // renaming can simply succeed.
    bool RenameGroupKey(CKrUIGroup*, const CKrString&) override { return true; }
    CKrUIGroup* GetGroup(const CKrString& name) const override
    {
        // Upper and lower case are treated alike, so "MAIN" finds "Main". When two groups share a
        // name, the one added first is returned.
        for (CKrUIGroup* group : groups)
            if (group->GetName().compare(name, Qt::CaseInsensitive) == 0)
                return group;
        return nullptr;
    }
    // The workspaces by name, as the UI manager keeps them.
    CKrUIWorkspace* CreateWorkspace(const CKrString& name, const CKrString& fileName) override
    {
        // The new workspace is not yet in the map; it is found by name only after AddWorkspace.
        return NewKrUIWorkspace(name, fileName);
    }
    bool AddWorkspace(CKrUIWorkspace* workspace) override
    {
        // emplace does not overwrite: if the name is already taken, the first workspace stays and
        // the result is false. Null is refused before its name is read.
        return workspace && workspaces.emplace(workspace->GetName(), workspace).second;
    }
    bool RemoveWorkspace(CKrUIWorkspace* workspace) override
    {
        // The entry is looked up by name, not by address. A second removal finds nothing, returns
        // false and leaves the file alone.
        if (!workspace || !workspaces.erase(workspace->GetName()))
            return false;
        // This runs only after the map entry is gone. The workspace object itself is not deleted
        // here, so it stays the caller's concern.
        workspace->RemoveFile();
        return true;
    }
    void SetCurrentWorkspace(CKrUIWorkspace* workspace) override { currentWorkspace = workspace; }
    CKrUIWorkspace* GetCurrentWorkspace() const override { return currentWorkspace; }
    CKrUIIterator<CKrUIWorkspace>* GetAllWorkspaces(bool) override
    {
        // Each call makes a new iterator over the live map and keeps no pointer to it, so freeing
        // it falls to the caller. The bool is ignored.
        return new CKrUIIteratorImpl<CKrUIWorkspace, KrUIWorkspaceMap>(&workspaces);
    }
    CKrUIWorkspaceCollection* GetWorkspaceCollection() override { return workspaceCollection.get(); }
    KrUIWorkspaceMap workspaces;
    CKrUIWorkspace* currentWorkspace = nullptr;
    // This must stay below `workspaces`: its initializer takes the map's address, and the reverse
    // order of destruction lets the collection go before the map.
    std::unique_ptr<CKrUIWorkspaceCollection> workspaceCollection{NewKrUIWorkspaceCollection(&workspaces)};

    CKrUIGroup* GetGroupById(const CKrString& id) const override
    {
        // Unlike GetGroup, this comparison does not ask for case to be ignored.
        for (CKrUIGroup* group : groups)
            if (group->GetId().compare(id) == 0)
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
        // The iterator template walks a map while the groups are a vector, so they are copied
        // under their index, which keeps the order of adding. The map is a member because the
        // iterator uses it after the return. Each call rebuilds it, so finish with an earlier
        // iterator before calling again.
        byOrder.clear();
        for (size_t i = 0; i < groups.size(); ++i)
            byOrder[int(i)] = groups[i];
        return new CKrUIIteratorImpl<CKrUIGroup, std::map<int, CKrUIGroup*>>(&byOrder);
    }
    CKrUIItemDefinition* GetItemDefinition(const CKrString& groupName, const CKrString& id) const override
    {
        // An empty id finds nothing, even when the group name is given.
        if (id.isEmpty())
            return nullptr;
        // An empty group name searches the groups in order of adding, so an id defined in both
        // "Main" and "Other" comes from whichever was added first. With a name given, a group of
        // that name lacking the id does not end the search.
        for (CKrUIGroup* group : groups)
            if (groupName.isEmpty() || group->GetName().compare(groupName, Qt::CaseInsensitive) == 0)
                if (CKrUIItemDefinition* definition = group->GetItemDefinitions()->Find(id))
                    return definition;
        return nullptr;
    }

    // One entry per logged call in call order, with the argument after a space, such as
    // "CreateItemDefinition ID_LINE".
    QStringList calls;
    int menuItemsMade = 0;
    int menuItemsDeleted = 0;
    int toolbarItemsMade = 0;
    int toolbarItemsDeleted = 0;
    int noDocumentState = -1;
    // Held without ownership: it is deleted with the manager only if it was also passed to
    // AddGroup.
    CKrUIGroup* runtimeGroup = nullptr;
    std::vector<CKrUIGroup*> groups;
    std::function<bool(CKrUIGroup*, const CKrString&)> importer;

    // The context of definitions made without one.
    UIModelRecordingContext context_;

private:
    std::map<int, CKrUIGroup*> byOrder;
};

// Only GetIcon leaves a trace; the pixmap and cached lookups answer with empty objects and record
// nothing.
class UIModelIconRecorder : public CKrIconHandler
{
public:
    const QIcon& GetIcon(const CKrString& name, int size, const CKrString& resource) override
    {
        requests << QStringLiteral("%1 %2 %3").arg(name).arg(size).arg(resource);
        return empty;
    }
    const QPixmap& GetPixmap(const CKrString&, int, const CKrString&) override { return emptyPixmap; }
    const QIcon& GetCachedIcon(const CKrString&) override { return empty; }
    const QPixmap& GetCachedPixmap(const CKrString&) override { return emptyPixmap; }
    QStringList requests;

private:
    // The getters return references, so the empty objects have to be members that outlive the
    // call.
    QIcon empty;
    QPixmap emptyPixmap;
};

class UIModelTestFiles : public CKrSystemFilesStub
{
public:
    KrPathList GetSupportPaths() const override { return support; }
    CKrString GetTempPath() const override { return temp; }
    KrPathList support;
    CKrString temp;
};

// A recent-file list in list order.
class UIModelRecentFiles : public CKrRecentFiles
{
public:
    void Clear() override { files.clear(); }
    // New paths go to the front and duplicates are kept: adding A, B and A again gives A, B, A.
    void AddFile(const CKrString& path) override { files.insert(files.begin(), path); }
    // std::remove moves the paths to keep forward and erase cuts off the rest, so each entry equal
    // to the path goes, not just the first.
    void RemoveFile(const CKrString& path) override { files.erase(std::remove(files.begin(), files.end(), path), files.end()); }
    std::vector<CKrString> GetFiles() const override { return files; }
    std::vector<CKrString> GetAllFiles() const override { return files; }
    std::vector<CKrString> files;
};

class UIModelTestProfile : public CKrProfileStub
{
public:
    CKrSystemFiles* GetSystemFiles() override { return &files; }
    CKrRecentFiles* GetRecentFiles() override { return &recent; }
    CKrPreferences& GetPreferences() override { return preferences; }
    UIModelRecentFiles recent;
    CKrPreferencesImpl preferences;
    // The alias table's answer, else the text unchanged.
    CKrString ResolveAlias(const CKrString& text) const override
    {
        // The lookup uses the trimmed, upper-cased text, so aliases must be stored under
        // upper-case keys. Text without an alias comes back in this form too: " pline " gives
        // "PLINE".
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
    CKrSettings* GetCurrentProfileSettings() const override { return settings; }
    CKrProfile* profile = nullptr;
    // UIModelWorld fills in only the profile, so this stays null unless a case sets it.
    CKrSettings* settings = nullptr;
};

// An open document of the cases: a drawing (or none), an id and a command
// history.
class UIModelDocument : public CKrDocumentStub
{
public:
    OdDbDatabasePtr GetDatabase() const override { return database; }
    OdInt16 GetDocumentId() const override { return id; }
    CKrEditorTracker* GetEditorTrackerObject() const override { return tracker; }
    CKrCommandsHistory* GetCommandsHistory() const override { return &history; }
    bool IsCommandActive() const override { return commandActive; }

    OdDbDatabasePtr database;
    // A command is running in the document.
    bool commandActive = false;
    OdInt16 id = 1;
    // Mutable because GetCommandsHistory is const but hands out a pointer through which the
    // history can be changed.
    mutable CKrCommandsHistory history;
    // The in-place editor that owns the input, or null.
    CKrEditorTracker* tracker = nullptr;
};

// The open documents of the cases, in order, and the active one.
class UIModelDocuments : public CKrDocumentManager
{
public:
    CKrDocument* OpenDocument(const CKrString& name, const OdCodePageId*, const CKrOpenDocumentRequest&,
                              const OdString&) override
    {
        // Only the name is recorded. Null is returned and `documents` stays as it was, so a case
        // that needs an open document makes it with add.
        opened << name;
        return nullptr;
    }
    CKrDocument* NewDocument(const CKrString&, const CKrNewDocumentRequest&, const OdString&,
                             const CKrString&) override
    {
        return nullptr;
    }
    void CloseDocument(CKrDocument*) override {}
    void CloseAllDocuments() override {}
    CKrDocument* GetActiveDocument() const override { return active; }
    CKrDocument* ActivateDocument(CKrDocument* document) override
    {
        // The previous document is returned so that the caller can switch back. The new one is not
        // looked up in the list, and null leaves no document active.
        CKrDocument* previous = active;
        active = document;
        return previous;
    }
    int GetDocumentCount() const override { return int(documents.size()); }
    CKrDocument* GetDocument(int index) const override
    {
        // The sign is tested before the cast to size_t, where a negative index would turn into a
        // huge one. An index outside the list gives null.
        return index >= 0 && size_t(index) < documents.size() ? documents[size_t(index)].get() : nullptr;
    }
    bool IsOpenDocument(const CKrDocument* document) const override
    {
        // Only addresses are compared and the argument is never dereferenced, so the question may
        // also be put for a document that no longer exists.
        for (const auto& open : documents)
            if (open.get() == document)
                return true;
        return false;
    }
    CKrDocument* FindDocumentByDatabase(const OdDbDatabase*) const override { return nullptr; }
    std::shared_ptr<CKrDocument> GetDocumentRef(const CKrDocument*) const override { return nullptr; }
    std::shared_ptr<CKrDocument> GetActiveDocumentRef() const override { return nullptr; }
    void UpdateAllDocuments() override {}
    void CheckAndReportXrefFileNotFound(OdDbDatabase*) override {}
    void QueueInput(CKrDocument*, const CKrCommandExpressionPtr&) override {}
    // The reactors are kept (never told: the cases call them).
    void AddReactor(CKrDocumentManagerReactor* reactor) override
    {
        // A reactor is kept once however often it is added, so a single RemoveReactor is enough.
        if (!HasReactor(reactor))
            reactors.push_back(reactor);
    }
    void RemoveReactor(CKrDocumentManagerReactor* reactor) override
    {
        reactors.erase(std::remove(reactors.begin(), reactors.end(), reactor), reactors.end());
    }
    bool HasReactor(CKrDocumentManagerReactor* reactor) const override
    {
        return std::find(reactors.begin(), reactors.end(), reactor) != reactors.end();
    }
    // The pointers are borrowed; the list does not delete the reactors.
    std::vector<CKrDocumentManagerReactor*> reactors;

    // A new open document (the active one when it is the first).
    UIModelDocument* add(const OdDbDatabasePtr& database = OdDbDatabasePtr(), OdInt16 id = 1)
    {
        // The list shares ownership of the document, so the returned raw pointer is valid as long
        // as its entry stays in `documents`. Ids are not made unique: two documents added with the
        // default both have id 1.
        auto document = std::make_shared<UIModelDocument>();
        document->database = database;
        document->id = id;
        documents.push_back(document);
        if (!active)
            active = document.get();
        return document.get();
    }

    std::vector<std::shared_ptr<UIModelDocument>> documents;
    CKrDocument* active = nullptr;
    QStringList opened;
};

// A result-buffer chain as text: "type value" per buffer, joined by "|".
inline QString chainText(const OdResBufPtr& chain)
{
    QStringList parts;
    // A buffer without a value gives its type alone: type 1 with "abc" followed by type 2 without
    // a value becomes "1 abc|2". A null chain gives an empty string.
    for (OdResBufPtr rb = chain; rb; rb = rb->next())
        parts << (rb->hasValue() ? QStringLiteral("%1 %2").arg(rb->restype()).arg(QString(rb->getString()))
                                 : QString::number(rb->restype()));
    return parts.join(QLatin1Char('|'));
}

// The set flags of parser data as text ("0,1,8").
inline QString flagsText(const CKrExpressionParserData& data)
{
    QStringList set;
    // The positions of the set flags are listed, not their values; if none is set the text is
    // empty.
    for (size_t i = 0; i < data.flags.size(); ++i)
        if (data.flags[i])
            set << QString::number(i);
    return set.join(QLatin1Char(','));
}

class UIModelServices : public CKrSystemServicesStub
{
public:
    // A posted or sent command: its chain and parser flags as text.
    struct Command
    {
        QString chain;
        QString flags;
    };

    struct Alert
    {
        QString text;
        QString title;
        unsigned flags;
    };

    CKrUI* GetUI() override { return ui; }
    CKrDocumentManager& GetDocumentManager() override { return documents; }
    CKrMainFrame* GetMainFrame() const override { return frame; }
    void PostCommand(const CKrExpressionParserData* data, const OdResBufPtr& chain) override
    {
        // The chain becomes text at once, so later changes to its buffers do not alter the record.
        // Null data and data without set flags both leave an empty flags text.
        posted.push_back(Command{chainText(chain), data ? flagsText(*data) : QString()});
    }
    OdResBufPtr SendStringToActiveDocument(const CKrExpressionParserData* data, const OdResBufPtr& chain) override
    {
        // Sent commands are kept apart from posted ones, so a case can tell which way the model
        // chose. The caller gets a null chain as its result.
        sent.push_back(Command{chainText(chain), data ? flagsText(*data) : QString()});
        return OdResBufPtr();
    }
    CKrHostAppServices* GetHostAppServices() const override { return host; }
    CKrProfileManager& GetProfileManager() override { return profiles; }
    int GetColorTheme() const override { return theme; }
    CKrString GetDefaultFilesVersion() override { return defaultFilesVersion; }
    void PrintString(const CKrString& text) override { printed << text; }
    int ShowAlert(const CKrString& text, const CKrString& title, unsigned flags) override
    {
        alerts.push_back(Alert{text, title, flags});
        // No box is shown and the answer is 1 whatever the flags, so the model goes on without
        // waiting.
        return 1;
    }

    CKrUI* ui = nullptr;
    CKrHostAppServices* host = nullptr;
    // Stays null unless a case sets it, as UIModelWorld does not fill it in.
    CKrMainFrame* frame = nullptr;
    UIModelDocuments documents;
    std::vector<Command> posted;
    std::vector<Command> sent;
    UIModelTestProfiles profiles;
    // Independent of the host's colorTheme, which starts at 1; a case that needs the two to agree
    // must set both.
    int theme = 0;
    // "Product/version" of the default files, which overlay indexes name.
    CKrString defaultFilesVersion;
    std::vector<Alert> alerts;
    // The lines printed to the command line.
    QStringList printed;
};

// The model's world for one case: registered while it lives, then what was
// registered before.
struct UIModelWorld
{
    // The wrapper lets a reference-counted class live as a plain member, whose lifetime is that of
    // the world and not of its counter.
    OdStaticRxObject<UIModelTestHost> host;
    UIModelRecordingUI ui;
    UIModelIconRecorder icons;
    UIModelTestProfile profile;
    UIModelServices services;

    // The current registrations are read before the body replaces them. Worlds can therefore be
    // nested, provided the inner one ends first.
    UIModelWorld() : m_services(GetKrSystemServices()), m_icons(GetKrIconHandler())
    {
        // The services are filled in before they are registered, so model code never meets them
        // without UI, host or profile.
        services.ui = &ui;
        services.host = &host;
        services.profiles.profile = &profile;
        SetKrSystemServices(&services);
        SetKrIconHandler(&icons);
    }
    ~UIModelWorld()
    {
        // This body runs before the members are destroyed, so the global registrations no longer
        // point here when they go. The groups are deleted later, with `ui`, when the earlier
        // services are already back in place.
        SetKrIconHandler(m_icons);
        SetKrSystemServices(m_services);
    }
    // A copy's services would still point at the first world's UI, host and profile, and both
    // destructors would restore registrations.
    UIModelWorld(const UIModelWorld&) = delete;
    UIModelWorld& operator=(const UIModelWorld&) = delete;

    // A group made the UI manager's way and kept by the manager.
    CKrUIGroup* group(const QString& name, const QString& fileName = QString())
    {
        // AddGroup hands the group over to `ui`, so the returned pointer is for use only and ends
        // with the world.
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
    // A file that can't be opened gives the same empty array as an empty file; a case that needs
    // the difference has to test for the file itself.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Old content is cut off first, and a failed open skips the write. The result is true only if
    // the number of bytes accepted equals the number given.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
