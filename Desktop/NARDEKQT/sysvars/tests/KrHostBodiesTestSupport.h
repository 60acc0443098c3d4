/*
 * A Fixture puts a test's whole surroundings in place and takes them down again in its destructor.
 * Its members start the kit, then hold the stub services, the event log, a profile and a temporary
 * folder; the constructor body connects them through global registrations. Code under test asks
 * the registered services for the host, documents and profile, and lands on plain members that a
 * case can set or inspect directly. Teardown undoes the registrations while the members they point
 * to still exist. A case calls open() when it needs a document, and wraps a set in refusal() to
 * see which variable was rejected.
 */
#pragma once
// What the cases of the application-wide variables' bodies share: the
// drawing kit running, system services with documents whose databases
// record undo, the program's host services with the bodies in their slots,
// an editor reactor that logs the variable events, a current profile of
// plain values, and the machine-wide store in a temporary folder.
#include "KrDocumentStub.h"
#include "KrHostAppModule.h"
#include "KrHostVariableBodies.h"
#include "KrMachineSettings.h"
#include "KrProfileStubs.h"
#include "KrServices.h"
#include "KrSystemFiles.h"
#include "KrSystemServicesStub.h"
#include "KrTestSupport.h"
#include "KrVariableSources.h"
#include "OdEditor.h"
#include "OdRxSystemServices.h"
#include "OdStreamBuf.h"
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace KrHostBodiesTest {

// Starts the drawing kit only when nobody else has, so the same cases run both in a bare test
// program and inside a process whose kit is already up.
struct Kit
{
    // Has to outlive the kit's use of it: the destructor body uninitializes the kit first, and
    // this member is destroyed afterwards.
    OdStaticRxObject<OdRxSystemServices> services;
    // Sampled before the constructor body runs. The destructor can't ask again, since the kit is
    // initialized by then whoever started it.
    const bool own = !odIsInitialized();
    Kit()
    {
        if (own)
            odInitialize(&services);
    }
    ~Kit()
    {
        // A kit that was running beforehand is left running for its owner.
        if (own)
            odUninitialize();
    }
};

// "will NAME" / "changed NAME".
struct EventLog : OdEditorReactor
{
    // Both callbacks append here, so the list keeps the order of the calls: one announced set of X
    // gives "will X", "changed X". The database isn't recorded, so events of two drawings can't be
    // told apart.
    QStringList events;
    void sysVarWillChange(OdDbDatabase*, const OdString& name) override { events << QStringLiteral("will ") + name; }
    void sysVarChanged(OdDbDatabase*, const OdString& name) override { events << QStringLiteral("changed ") + name; }
};

// Counts the undo records and keeps their ids.
struct UndoLog : OdDbUndoController
{
    // One entry for each pushed record, holding the record's bytes as they were read; the list's
    // size is therefore the number of records pushed since the last clear.
    QList<QByteArray> records;
    void PushRecord(OdStreamBuf* source, OdUInt32 size, OdUInt32) override
    {
        // The array starts with undefined content, and the read below has to fill exactly size
        // bytes. The copy is needed because the source belongs to the caller.
        QByteArray bytes(int(size), Qt::Uninitialized);
        source->getBytes(bytes.data(), size);
        records.append(bytes);
    }
    bool HasRecords() const override { return !records.isEmpty(); }
    // Throws even while HasRecords() is true: cases can count and compare records here, but can't
    // play them back through this controller.
    OdUInt32 PopRecord(OdStreamBuf*) override { throw OdError(eEndOfFile); }
    void ClearRecords() override { records.clear(); }
};

// A document reduced to its database. The pointer is null until someone assigns it, which
// Fixture::open() does before the document is listed.
struct Document : CKrDocumentStub
{
    OdDbDatabasePtr database;
    OdDbDatabasePtr GetDatabase() const override { return database; }
};

// The list and the active document are plain members that a case may change directly. Opening,
// closing and activating through the interface change neither of them.
struct DocumentManager : CKrDocumentManager
{
    std::vector<std::shared_ptr<CKrDocument>> documents;
    // Kept apart from the list: nothing here checks that the active document is also in documents.
    // Null stands for no active document.
    std::shared_ptr<CKrDocument> active;
    // Creates nothing. Documents enter through Fixture::open(), which also gives them a database
    // and an undo log.
    CKrDocument* OpenDocument(const CKrString&, const OdCodePageId*, const CKrOpenDocumentRequest&, const OdString&) override
    {
        return nullptr;
    }
    CKrDocument* NewDocument(const CKrString&, const CKrNewDocumentRequest&, const OdString&, const CKrString&) override
    {
        return nullptr;
    }
    // Leaves the list and the active document as they are; a case that wants a document gone
    // removes it from the members itself.
    void CloseDocument(CKrDocument*) override {}
    void CloseAllDocuments() override {}
    CKrDocument* GetActiveDocument() const override { return active.get(); }
    // Ignores its argument and answers with the current active document. To switch, a case assigns
    // active.
    CKrDocument* ActivateDocument(CKrDocument*) override { return GetActiveDocument(); }
    int GetDocumentCount() const override { return int(documents.size()); }
    CKrDocument* GetDocument(int index) const override
    {
        // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
        // With two documents, 0 and 1 give a document, while -1 and 2 give null.
        return index >= 0 && index < int(documents.size()) ? documents[size_t(index)].get() : nullptr;
    }
    // The answer is no even for a document in the list, and the two lookups below likewise find
    // nothing. Code under test that depends on them takes its "not found" path.
    bool IsOpenDocument(const CKrDocument*) const override { return false; }
    CKrDocument* FindDocumentByDatabase(const OdDbDatabase*) const override { return nullptr; }
    std::shared_ptr<CKrDocument> GetDocumentRef(const CKrDocument*) const override { return nullptr; }
    // Hands out shared ownership, so a caller holding the result keeps the document alive after
    // active is reset.
    std::shared_ptr<CKrDocument> GetActiveDocumentRef() const override { return active; }
    void UpdateAllDocuments() override {}
    void CheckAndReportXrefFileNotFound(OdDbDatabase*) override {}
    // The expression is dropped, neither run nor stored.
    void QueueInput(CKrDocument*, const CKrCommandExpressionPtr&) override {}
    // Reactors aren't kept, which agrees with HasReactor() answering false.
    void AddReactor(CKrDocumentManagerReactor*) override {}
    void RemoveReactor(CKrDocumentManagerReactor*) override {}
    bool HasReactor(CKrDocumentManagerReactor*) const override { return false; }
};


// File locations of plain stored values.
struct Files : CKrSystemFiles
{
    // Single values, keyed by the accessor's name without Get or Set: SetTempPath() writes
    // "TempPath" and GetTempPath() reads it. The literals of a pair must match exactly. A key that
    // was not set reads as a default-constructed string, and reading does not insert it.
    QMap<QString, CKrString> text;
    // The same scheme for the accessors that deal in path lists. The two maps are independent, so
    // the accessors of a pair must also use the same map.
    QMap<QString, KrPathList> lists;
    // Values come back exactly as stored: no separator is added, no path is resolved and no folder
    // has to exist.
    KrPathList GetSupportPaths() const override { return lists.value(QStringLiteral("SupportPaths")); }
    void SetSupportPaths(const KrPathList& paths) override { lists.insert(QStringLiteral("SupportPaths"), paths); }
    KrPathList GetDrawingsPaths() const override { return lists.value(QStringLiteral("DrawingsPaths")); }
    void SetDrawingsPaths(const KrPathList& paths) override { lists.insert(QStringLiteral("DrawingsPaths"), paths); }
    KrPathList GetMenusPaths() const override { return lists.value(QStringLiteral("MenusPaths")); }
    void SetMenusPaths(const KrPathList& paths) override { lists.insert(QStringLiteral("MenusPaths"), paths); }
    KrPathList GetFontsPaths() const override { return lists.value(QStringLiteral("FontsPaths")); }
    void SetFontsPaths(const KrPathList& paths) override { lists.insert(QStringLiteral("FontsPaths"), paths); }
    CKrString GetFontCachePath() const override { return text.value(QStringLiteral("FontCachePath")); }
    void SetFontCachePath(const CKrString& path) override { text.insert(QStringLiteral("FontCachePath"), path); }
    CKrString GetTempPath() const override { return text.value(QStringLiteral("TempPath")); }
    void SetTempPath(const CKrString& path) override { text.insert(QStringLiteral("TempPath"), path); }
    CKrString GetHelpFile() const override { return text.value(QStringLiteral("HelpFile")); }
    void SetHelpFile(const CKrString& path) override { text.insert(QStringLiteral("HelpFile"), path); }
    CKrString GetPlotFile() const override { return text.value(QStringLiteral("PlotFile")); }
    void SetPlotFile(const CKrString& path) override { text.insert(QStringLiteral("PlotFile"), path); }
    CKrString GetPlotStyleTablesPath() const override { return text.value(QStringLiteral("PlotStyleTablesPath")); }
    void SetPlotStyleTablesPath(const CKrString& path) override { text.insert(QStringLiteral("PlotStyleTablesPath"), path); }
    CKrString GetWBlockPath() const override { return text.value(QStringLiteral("WBlockPath")); }
    void SetWBlockPath(const CKrString& path) override { text.insert(QStringLiteral("WBlockPath"), path); }
    CKrString GetLibFileLocPath() const override { return text.value(QStringLiteral("LibFileLocPath")); }
    void SetLibFileLocPath(const CKrString& path) override { text.insert(QStringLiteral("LibFileLocPath"), path); }
    CKrString GetMultilineStylePath() const override { return text.value(QStringLiteral("MultilineStylePath")); }
    void SetMultilineStylePath(const CKrString& path) override { text.insert(QStringLiteral("MultilineStylePath"), path); }
    CKrString GetLinetypesPath() const override { return text.value(QStringLiteral("LinetypesPath")); }
    void SetLinetypesPath(const CKrString& path) override { text.insert(QStringLiteral("LinetypesPath"), path); }
    CKrString GetAutoSavePath() const override { return text.value(QStringLiteral("AutoSavePath")); }
    void SetAutoSavePath(const CKrString& path) override { text.insert(QStringLiteral("AutoSavePath"), path); }
    CKrString GetAliasPath() const override { return text.value(QStringLiteral("AliasPath")); }
    void SetAliasPath(const CKrString& path) override { text.insert(QStringLiteral("AliasPath"), path); }
    KrPathList GetWorkspacePaths() const override { return lists.value(QStringLiteral("WorkspacePaths")); }
    void SetWorkspacePaths(const KrPathList& paths) override { lists.insert(QStringLiteral("WorkspacePaths"), paths); }
    KrPathList GetDriversPaths() const override { return lists.value(QStringLiteral("DriversPaths")); }
    void SetDriversPaths(const KrPathList& paths) override { lists.insert(QStringLiteral("DriversPaths"), paths); }
    CKrString GetMenuFile() const override { return text.value(QStringLiteral("MenuFile")); }
    void SetMenuFile(const CKrString& path) override { text.insert(QStringLiteral("MenuFile"), path); }
    CKrString GetEnterpriseMenuFile() const override { return text.value(QStringLiteral("EnterpriseMenuFile")); }
    void SetEnterpriseMenuFile(const CKrString& path) override { text.insert(QStringLiteral("EnterpriseMenuFile"), path); }
    CKrString GetCustomIconPath() const override { return text.value(QStringLiteral("CustomIconPath")); }
    void SetCustomIconPath(const CKrString& path) override { text.insert(QStringLiteral("CustomIconPath"), path); }
    CKrString GetDefaultInternetUrl() const override { return text.value(QStringLiteral("DefaultInternetUrl")); }
    void SetDefaultInternetUrl(const CKrString& url) override { text.insert(QStringLiteral("DefaultInternetUrl"), url); }
    // Has no setter in this class, so a case supplies the value by writing text["ConfigFile"]
    // directly.
    CKrString GetConfigFile() const override { return text.value(QStringLiteral("ConfigFile")); }
    CKrString GetTextEditor() const override { return text.value(QStringLiteral("TextEditor")); }
    void SetTextEditor(const CKrString& editor) override { text.insert(QStringLiteral("TextEditor"), editor); }
    CKrString GetMainDictionary() const override { return text.value(QStringLiteral("MainDictionary")); }
    void SetMainDictionary(const CKrString& name) override { text.insert(QStringLiteral("MainDictionary"), name); }
    CKrString GetCustomDictionary() const override { return text.value(QStringLiteral("CustomDictionary")); }
    void SetCustomDictionary(const CKrString& path) override { text.insert(QStringLiteral("CustomDictionary"), path); }
    CKrString GetAltFontFile() const override { return text.value(QStringLiteral("AltFontFile")); }
    void SetAltFontFile(const CKrString& path) override { text.insert(QStringLiteral("AltFontFile"), path); }
    CKrString GetFontFileMap() const override { return text.value(QStringLiteral("FontFileMap")); }
    void SetFontFileMap(const CKrString& path) override { text.insert(QStringLiteral("FontFileMap"), path); }
    CKrString GetPrintFile() const override { return text.value(QStringLiteral("PrintFile")); }
    void SetPrintFile(const CKrString& path) override { text.insert(QStringLiteral("PrintFile"), path); }
    CKrString GetPrintSpoolExecutable() const override { return text.value(QStringLiteral("PrintSpoolExecutable")); }
    void SetPrintSpoolExecutable(const CKrString& path) override { text.insert(QStringLiteral("PrintSpoolExecutable"), path); }
    CKrString GetPostScriptPrologFile() const override { return text.value(QStringLiteral("PostScriptPrologFile")); }
    void SetPostScriptPrologFile(const CKrString& path) override { text.insert(QStringLiteral("PostScriptPrologFile"), path); }
    CKrString GetPrintSpoolerPath() const override { return text.value(QStringLiteral("PrintSpoolerPath")); }
    void SetPrintSpoolerPath(const CKrString& path) override { text.insert(QStringLiteral("PrintSpoolerPath"), path); }
    KrPathList GetPrinterConfigPaths() const override { return lists.value(QStringLiteral("PrinterConfigPaths")); }
    void SetPrinterConfigPaths(const KrPathList& paths) override { lists.insert(QStringLiteral("PrinterConfigPaths"), paths); }
    KrPathList GetPrinterDescPaths() const override { return lists.value(QStringLiteral("PrinterDescPaths")); }
    void SetPrinterDescPaths(const KrPathList& paths) override { lists.insert(QStringLiteral("PrinterDescPaths"), paths); }
    KrPathList GetPrinterStyleSheetPaths() const override { return lists.value(QStringLiteral("PrinterStyleSheetPaths")); }
    void SetPrinterStyleSheetPaths(const KrPathList& paths) override { lists.insert(QStringLiteral("PrinterStyleSheetPaths"), paths); }
    KrPathList GetColorBookPaths() const override { return lists.value(QStringLiteral("ColorBookPaths")); }
    void SetColorBookPaths(const KrPathList& paths) override { lists.insert(QStringLiteral("ColorBookPaths"), paths); }
    CKrString GetSmartNewTemplateFile() const override { return text.value(QStringLiteral("SmartNewTemplateFile")); }
    void SetSmartNewTemplateFile(const CKrString& path) override { text.insert(QStringLiteral("SmartNewTemplateFile"), path); }
    CKrString GetPageSetupOverridesTemplatePath() const override { return text.value(QStringLiteral("PageSetupOverridesTemplatePath")); }
    void SetPageSetupOverridesTemplatePath(const CKrString& path) override { text.insert(QStringLiteral("PageSetupOverridesTemplatePath"), path); }
    KrPathList GetToolPalettePaths() const override { return lists.value(QStringLiteral("ToolPalettePaths")); }
    void SetToolPalettePaths(const KrPathList& paths) override { lists.insert(QStringLiteral("ToolPalettePaths"), paths); }
    CKrString GetLogFilePath() const override { return text.value(QStringLiteral("LogFilePath")); }
    void SetLogFilePath(const CKrString& path) override { text.insert(QStringLiteral("LogFilePath"), path); }
    CKrString GetDgnMapFilePath() const override { return text.value(QStringLiteral("DgnMapFilePath")); }
    void SetDgnMapFilePath(const CKrString& path) override { text.insert(QStringLiteral("DgnMapFilePath"), path); }
    CKrString GetPlotLogFilePath() const override { return text.value(QStringLiteral("PlotLogFilePath")); }
    void SetPlotLogFilePath(const CKrString& path) override { text.insert(QStringLiteral("PlotLogFilePath"), path); }
    CKrString GetTemplateDwgPath() const override { return text.value(QStringLiteral("TemplateDwgPath")); }
    void SetTemplateDwgPath(const CKrString& path) override { text.insert(QStringLiteral("TemplateDwgPath"), path); }
    CKrString GetXLoadPath() const override { return text.value(QStringLiteral("XLoadPath")); }
    void SetXLoadPath(const CKrString& path) override { text.insert(QStringLiteral("XLoadPath"), path); }
    KrPathList GetTextureMapPaths() const override { return lists.value(QStringLiteral("TextureMapPaths")); }
    void SetTextureMapPaths(const KrPathList& paths) override { lists.insert(QStringLiteral("TextureMapPaths"), paths); }
    CKrString GetAltTabletMenuFile() const override { return text.value(QStringLiteral("AltTabletMenuFile")); }
    void SetAltTabletMenuFile(const CKrString& path) override { text.insert(QStringLiteral("AltTabletMenuFile"), path); }
    CKrString GetVstaTemplates() const override { return text.value(QStringLiteral("VstaTemplates")); }
    void SetVstaTemplates(const CKrString& path) override { text.insert(QStringLiteral("VstaTemplates"), path); }
    CKrString GetVstaHostId() const override { return text.value(QStringLiteral("VstaHostId")); }
    void SetVstaHostId(const CKrString& id) override { text.insert(QStringLiteral("VstaHostId"), id); }
    CKrString GetXrefPath() const override { return text.value(QStringLiteral("XrefPath")); }
    void SetXrefPath(const CKrString& path) override { text.insert(QStringLiteral("XrefPath"), path); }
    CKrString GetPrintSettingsPath() const override { return text.value(QStringLiteral("PrintSettingsPath")); }
    void SetPrintSettingsPath(const CKrString& path) override { text.insert(QStringLiteral("PrintSettingsPath"), path); }
    // Like the configuration file, this location and the user data path below have a getter only
    // and are supplied through the text map.
    CKrString GetApplicationFile() const override { return text.value(QStringLiteral("ApplicationFile")); }
    CKrString GetUserDataPath() const override { return text.value(QStringLiteral("UserDataPath")); }
    KrPathList GetMechDrawingBorderPaths() const override { return lists.value(QStringLiteral("MechDrawingBorderPaths")); }
    void SetMechDrawingBorderPaths(const KrPathList& paths) override { lists.insert(QStringLiteral("MechDrawingBorderPaths"), paths); }
    KrPathList GetMechTitleBlockPaths() const override { return lists.value(QStringLiteral("MechTitleBlockPaths")); }
    void SetMechTitleBlockPaths(const KrPathList& paths) override { lists.insert(QStringLiteral("MechTitleBlockPaths"), paths); }
    // Another getter without a setter here; its value comes from the "SessionFolder" key.
    CKrString GetSessionFolder() const override { return text.value(QStringLiteral("SessionFolder")); }
    // One string in text, separate from the "SupportPaths" list in lists: setting either leaves
    // the other unchanged.
    void SetAdditionalSupportPaths(const CKrString& paths) override { text.insert(QStringLiteral("AdditionalSupportPaths"), paths); }
    CKrString GetAdditionalSupportPaths() const override { return text.value(QStringLiteral("AdditionalSupportPaths")); }
    // Reads as an empty table for every location, whatever was passed to SetLanguageTable().
    QMap<int, CKrString> GetLanguageTable(KrLanguageLocation) const override { return {}; }
    void SetLanguageTable(KrLanguageLocation, const QMap<int, CKrString>&) override {}
    // Loading, saving and setting defaults do nothing, so the maps hold only what a case or the
    // code under test has put there.
    void LoadFromSettings(CKrSettings&) override {}
    void SaveToSettings(CKrSettings&) override {}
    void InitDefaults() override {}
    void ResolveStartupFiles() override {}

};

// A preference category of plain stored values.
#define KR_TEST_PREF(KIND, NAME, DEFAULT, ACCESS)                                                    \
    KrPrefType<KrPref::KIND>::Get m_##NAME = KrPrefType<KrPref::KIND>::Get(DEFAULT);              \
    KrPrefType<KrPref::KIND>::Get Get##NAME() const override { return m_##NAME; }                 \
    void Set##NAME(const KrPrefType<KrPref::KIND>::Set& value) override { m_##NAME = value; }
struct Drafting : CKrPreferencesDrafting
{
    // Expands the macro above once for each key of the list: an entry X becomes the member m_X,
    // starting at the list's default, with GetX() and SetX() over it. A key added to the list
    // therefore appears here by itself. Values are stored without a range check, so any refusal a
    // case sees comes from the code under test.
    KR_PREFERENCES_DRAFTING_KEYS(KR_TEST_PREF)
};
struct User : CKrPreferencesUser
{
    // The same expansion for the user keys. The macro is undefined right afterwards, so files that
    // include this header don't inherit it.
    KR_PREFERENCES_USER_KEYS(KR_TEST_PREF)
};
#undef KR_TEST_PREF

// The preferences of a profile: the two categories that the bodies read.
struct Preferences : CKrPreferences
{
    // Held by value, so the pointers handed out by GetDrafting() and GetUser() stay valid as long
    // as this object lives.
    Drafting drafting;
    User user;
    // Null, like the other categories without a member here. A body that starts reading one of
    // them needs a category of stored values added first.
    CKrPreferencesDisplay* GetDisplay() override { return nullptr; }
    CKrPreferencesDrafting* GetDrafting() override { return &drafting; }
    CKrPreferencesDimensionPalette* GetDimensionPalette() override { return nullptr; }
    CKrPreferencesDimensionMove* GetDimensionMove() override { return nullptr; }
    CKrPreferencesEntityMove* GetEntityMove() override { return nullptr; }
    CKrPreferencesHeadsUpDisplay* GetHeadsUpDisplay() override { return nullptr; }
    CKrPreferencesOLEEditor* GetOLEEditor() override { return nullptr; }
    CKrPreferencesOpenSave* GetOpenSave() override { return nullptr; }
    CKrPreferencesOutput* GetOutput() override { return nullptr; }
    CKrPreferencesPlotSettings* GetPlotSettings() override { return nullptr; }
    CKrPreferencesSelection* GetSelection() override { return nullptr; }
    CKrPreferencesSystem* GetSystem() override { return nullptr; }
    CKrPreferencesUser* GetUser() override { return &user; }
    CKrPreferencesEnterpoint* GetEnterpoint() override { return nullptr; }
    CKrPreferencesMatrixToolbar* GetMatrixToolbar() override { return nullptr; }
    CKrPreferencesHatch* GetHatch() override { return nullptr; }
    CKrPreferencesPackAndGo* GetPackAndGo() override { return nullptr; }
    CKrPreferencesDwgStandards* GetDwgStandards() override { return nullptr; }
    CKrPreferencesDesignResources* GetDesignResources() override { return nullptr; }
    CKrPreferencesTablet* GetTablet() override { return nullptr; }
    CKrPreferencesDiscardDuplicatesSettings* GetDiscardDuplicatesSettings() override { return nullptr; }
    CKrPreferencesLayerStateManager* GetLayerState() override { return nullptr; }
    CKrPreferencesDynamicInputs* GetDynamicInputs() override { return nullptr; }
    CKrPreferencesAutocomplete* GetAutocomplete() override { return nullptr; }
    CKrPreferencesAdvancedAttEdit* GetAdvancedAttEdit() override { return nullptr; }
    CKrPreferencesMLeaderSettings* GetMLeaderSettings() override { return nullptr; }
    CKrPreferencesAutoSplitDimensions* GetAutoSplitDimensions() override { return nullptr; }
    CKrPreferencesInputHistory* GetInputHistory() override { return nullptr; }
    CKrPreferencesLayerPallete* GetLayerPallete() override { return nullptr; }
    CKrPreferencesCloudCommenting* GetCloudCommenting() override { return nullptr; }
    CKrPreferencesCloudStorage* GetCloudStorage() override { return nullptr; }
    CKrPreferencesContextualHelp* GetContextualHelp() override { return nullptr; }
    CKrPreferencesPlotSettings* GetModelSpacePlotSettings() override { return nullptr; }
    CKrPreferencesPlotSettings* GetPaperSpacePlotSettings() override { return nullptr; }
};

// A profile of plain values, made current through the services' profile
// manager as the program's own profiles are.
struct Profile : CKrProfileStub
{
    Files files;
    Preferences preferences;
    // Shortcuts for the cases: profile->drafting is the very object that
    // GetPreferences().GetDrafting() returns, so a value set through one is read through the
    // other. Being references, they would still point into the source's preferences if a Profile
    // were copied.
    Drafting& drafting = preferences.drafting;
    User& user = preferences.user;
    // Returned by reference from GetName(), so a case may rename the profile at any time.
    CKrString name = CKrString(QStringLiteral("Work"));
    const CKrString& GetName() const override { return name; }
    CKrSystemFiles* GetSystemFiles() override { return &files; }
    CKrPreferences& GetPreferences() override { return preferences; }
};

// The current profile is whatever the case holds at the moment (none
// while it holds none).
struct ProfileManager : CKrProfileManagerStub
{
    // Points at the owning pointer rather than at the profile. A case can therefore replace or
    // reset Fixture::profile, and the next call sees the change without being told.
    const std::unique_ptr<Profile>* current = nullptr;
    // Two ways to have no profile: current not yet connected, or the owner it points at being
    // empty, as after profile.reset().
    CKrProfile* GetActiveProfile() const override { return current && *current ? current->get() : nullptr; }
};

struct Services : CKrSystemServicesStub
{
    DocumentManager documents;
    // Empty until the Fixture creates the host services; GetHostAppServices() returns null up to
    // then.
    CKrHostAppServicesPtr host;
    // The texts in the order they were written. The document they were meant for is not kept.
    QStringList messages;
    ProfileManager profiles;
    CKrDocumentManager& GetDocumentManager() override { return documents; }
    CKrProfileManager& GetProfileManager() override { return profiles; }
    CKrHostAppServices* GetHostAppServices() const override { return host.get(); }
    void WriteMessage(const CKrString& text, CKrDocument*) override { messages << text; }
    // A fixed text, so that expectations don't change with the program's real version.
    CKrString GetProductVersionString() override { return CKrString(QStringLiteral("1.2.3")); }
};

// The whole setting of a case. open() adds a document (active) whose
// database records undo.
struct Fixture
{
    // Must stay the first member: members are built in this order and destroyed in reverse, so the
    // kit is up before the other objects exist and goes down only after they are gone.
    Kit kit;
    Services services;
    // Read while the members are initialized, before the constructor body registers its own
    // services; later it would yield this fixture's own.
    CKrSystemServices* previous = GetKrSystemServices();
    // Its lifetime is that of the member, not a reference count, so the editor must let go of it
    // before the fixture is destroyed.
    OdStaticRxObject<EventLog> log;
    std::unique_ptr<Profile> profile = std::make_unique<Profile>();
    QTemporaryDir machine;

    Fixture()
    {
        KrRegisterHostVariableBodies();
        // Done before the services are registered, so that whoever fetches them from then on finds
        // a host.
        services.host = CreateKrHostAppServices();
        SetKrSystemServices(&services);
        // Attached after the host services are created, so events raised during their creation are
        // not in the log.
        odedEditor()->addReactor(&log);
        // The address of the member is handed over, which ties the manager to this fixture object
        // for as long as it is used.
        services.profiles.current = &profile;
        KrMachineSettings::SetFolderForTests(machine.path());
    }
    ~Fixture()
    {
        // The destructor body runs before the members are destroyed, so the store stops using the
        // temporary folder before QTemporaryDir deletes it.
        KrMachineSettings::SetFolderForTests(QString());
        odedEditor()->removeReactor(&log);
        // A document is shared by active and the list, so both references have to go before it and
        // its database can be released. This happens while the fixture's services are still
        // registered.
        services.documents.active.reset();
        services.documents.documents.clear();
        // Puts back whatever was registered before, null included, before services is destroyed.
        SetKrSystemServices(previous);
        // Empties the slots regardless of who filled them, so fixtures must follow one another and
        // not overlap.
        KrClearHostVariableBodies();
    }

    // Can be used from the end of the constructor on; the reference is good for the fixture's
    // lifetime.
    CKrHostAppServices& host() { return *services.host; }

    // May be called repeatedly. After two calls the manager counts 2, GetDocument(0) is the first
    // document and the second one is active. The returned log belongs to the new database alone,
    // so a case can check which drawing recorded something.
    OdSmartPtr<UndoLog> open()
    {
        auto document = std::make_shared<Document>();
        document->database = OdRxObjectImpl<OdDbDatabase>::createObject();
        auto undo = OdRxObjectImpl<UndoLog>::createObject();
        document->database->setUndoController(undo.get());
        // The list and active share one object; a case can later make an earlier document active
        // by assigning it from the list.
        services.documents.documents.push_back(document);
        services.documents.active = document;
        return undo;
    }
};

// The name that a refused set names, or "accepted".
template <class F>
QString refusal(F&& set)
{
    // Catches the invalid-value error alone; any other exception passes through and fails the case
    // instead of being mistaken for a refusal.
    try {
        set();
    } catch (const OdError_InvalidSysvarValue& e) {
        // The name carried by the error lets a case check that the right variable was refused, not
        // merely that something was.
        return e.name();
    }
    // Says only that nothing was thrown; whether the value changed has to be read back separately.
    return QStringLiteral("accepted");
}

} // namespace KrHostBodiesTest
