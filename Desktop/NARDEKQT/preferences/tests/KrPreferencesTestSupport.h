/*
 * The fakes answer from public fields and keep what they are told there, as a last value or a
 * count of calls, for the test to check. FakeNeighbours ties them together: while it lives, its
 * services, ribbon UI, host variables and palette are the registered ones, and its destructor puts
 * the earlier ones back. Window, UI, ribbon and active document start as null and are connected by
 * the test, which also keeps them alive, since the fakes hold plain pointers.
 */
#pragma once
// What the preference tests put around the categories: a settings store in
// a temporary folder, and system services with documents, a main window,
// a UI manager, a ribbon and host variables that record what they are told.
#include "KrDocumentStub.h"
#include "KrMainFrameStub.h"
#include "KrPreferencesHost.h"
#include "KrServices.h"
#include "KrSettingsStore.h"
#include "KrSystemServicesStub.h"
#include "KrUIStub.h"
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <memory>
#include <vector>

// A store bound to a file of its own temporary folder; nothing is read or
// written until Load or Save.
class TestStore
{
public:
    // Uses m_dir, which is declared before m_store and therefore made first; it is also destroyed
    // last, so the folder outlasts the store.
    TestStore() : m_store(CreateKrSettingsStore(0, CKrString(m_dir.filePath(QStringLiteral("profile.xml"))), 0))
    {
        REQUIRE(m_dir.isValid());
    }
    CKrSettings& operator*() { return *m_store; }
    CKrSettings* operator->() { return m_store.get(); }
    // A second store on the same file, read from it.
    std::unique_ptr<CKrSettings> Reread() const
    {
        // Sees only what has reached the file: values set but not saved are missing here, and a
        // failed load ends the test.
        auto store = CreateKrSettingsStore(0, CKrString(m_store->GetFileName()), 0);
        REQUIRE(store->Load());
        return store;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<CKrSettings> m_store;
};

class FakeHostVariables : public KrPreferencesHost::Variables
{
public:
    OdInt32 DebugMode() const override { return debugMode; }
    OdInt32 RibbonState() const override { return ribbonState; }
    CKrString BlockEditName() const override { return blockEditName; }
    // Like the host services' setter: 0 to 40.
    void SetSaveFilterIndex(OdInt32 index) override
    {
        // With the limit of 40, an index of 40 is stored while 41 and -1 throw and leave the
        // earlier value. The limit is a field, so a test can move it.
        if (index < 0 || index > maxSaveFilterIndex)
            throw OdError_InvalidSysvarValue(OdString(QStringLiteral("SAVEFILTERINDEX")));
        saveFilterIndex = index;
    }

    OdInt32 debugMode = 0;
    OdInt32 ribbonState = 0;
    CKrString blockEditName;
    OdInt32 saveFilterIndex = -1;
    OdInt32 maxSaveFilterIndex = 40;
};

class FakeDocumentWindow : public CKrDocumentWindow
{
public:
    void ShowScrollBars(bool show) override { scrollBars = show; }
    void ShowSheetTabs(bool show) override { sheetTabs = show; }
    // An int instead of a bool, so that "never called" (-1) differs from "told to hide" (0) and
    // "told to show" (1).
    int scrollBars = -1; // -1 until told
    int sheetTabs = -1;
};

class FakeDocument : public CKrDocumentStub
{
public:
    OdDbDatabasePtr GetDatabase() const override { return database; }
    CKrDocumentWindow* GetDocumentWindow() const override { return window; }
    OdDbDatabasePtr database;
    // Null stands for a document without a window; the window is not owned.
    CKrDocumentWindow* window = nullptr;
};

// Holds a list of documents and an active one, both filled by the test. Opening and creating give
// null, closing does nothing, and the lookups by document or database find nothing even for
// documents in the list.
class FakeDocumentManager : public CKrDocumentManager
{
public:
    CKrDocument* OpenDocument(const CKrString&, const OdCodePageId*, const CKrOpenDocumentRequest&, const OdString&) override
    {
        return nullptr;
    }
    CKrDocument* NewDocument(const CKrString&, const CKrNewDocumentRequest&, const OdString&, const CKrString&) override
    {
        return nullptr;
    }
    void CloseDocument(CKrDocument*) override {}
    void CloseAllDocuments() override {}
    CKrDocument* GetActiveDocument() const override { return active; }
    CKrDocument* ActivateDocument(CKrDocument* document) override
    {
        // Hands back the document that was active before, so a caller can restore it. The new one
        // need not be in the list, and null is accepted.
        CKrDocument* previous = active;
        active = document;
        return previous;
    }
    int GetDocumentCount() const override { return int(documents.size()); }
    CKrDocument* GetDocument(int index) const override
    {
        // With two documents, 0 and 1 are valid; -1 and 2 give null.
        return index >= 0 && index < GetDocumentCount() ? documents[size_t(index)] : nullptr;
    }
    bool IsOpenDocument(const CKrDocument*) const override { return false; }
    CKrDocument* FindDocumentByDatabase(const OdDbDatabase*) const override { return nullptr; }
    std::shared_ptr<CKrDocument> GetDocumentRef(const CKrDocument*) const override { return {}; }
    std::shared_ptr<CKrDocument> GetActiveDocumentRef() const override { return {}; }
    void UpdateAllDocuments() override {}
    void CheckAndReportXrefFileNotFound(OdDbDatabase*) override {}
    void QueueInput(CKrDocument*, const CKrCommandExpressionPtr&) override {}
    void AddReactor(CKrDocumentManagerReactor*) override {}
    void RemoveReactor(CKrDocumentManagerReactor*) override {}
    bool HasReactor(CKrDocumentManagerReactor*) const override { return false; }

    std::vector<CKrDocument*> documents;
    CKrDocument* active = nullptr;
};

class FakeStatusBar : public CKrStatusBar
{
public:
    void BeginProgress(const CKrString&) override {}
    void SetProgress(double) override {}
    void EndProgress() override {}
    void ShowModelSheetButtons(bool show) override { layoutTabs = show; }
    // -1 until told, then 0 or 1.
    int layoutTabs = -1;
};

class FakeMainFrame : public CKrMainFrameStub
{
public:
    CKrStatusBar* GetStatusBar() override { return &statusBar; }
    // Counted rather than flagged, so a test can tell one update from several and see when none
    // was made.
    void ApplyCommandWindowDisplaySettings() override { ++commandWindowUpdates; }

    FakeStatusBar statusBar;
    int commandWindowUpdates = 0;
};

class FakeRibbonBar : public CKrRibbonBar
{
public:
    QWidget* GetWidget() override { return nullptr; }
    bool IsFrameThemeEnabled() const override { return true; }
    void SetFrameThemeEnabled(bool) override {}
    bool IsTitleBarVisible() const override { return false; }
    void SetTitleBarVisible(bool) override {}
    bool IsKeyTipsEnabled() const override { return false; }
    void SetKeyTipsEnabled(bool) override {}
    void UpdateEnable(bool enable) override { enabled = enable; }
    bool IsRibbonEnabled() const override { return enabled; }
    int GetTabCount() const override { return pages; }
    int GetCurrentTabIndex() const override { return current; }
    // Stored without a range check, so a test sees exactly the index it was given, even one beyond
    // the page count.
    void SetCurrentTabIndex(int index) override { current = index; }
    void Repaint() override { ++repaints; }

    bool enabled = true;
    int pages = 0;
    int current = 0;
    int repaints = 0;
};

class FakeRibbonUI : public CKrRibbonUI
{
public:
    // The window is ignored: creating a bar and looking one up both give the bar the test has set,
    // or null.
    CKrRibbonBar* CreateRibbonBar(QMainWindow*) override { return bar; }
    CKrRibbonBar* AsRibbonBar(QWidget*) const override { return bar; }
    void CreateBEditUIReactor() override {}
    void DestroyBEditUIReactor() override {}
    CKrRibbonBar* bar = nullptr;
};

class FakeUI : public CKrUIStub
{
public:
    bool IsInterfaceLoaded() const override { return true; }
    // The rebuilt ribbon starts on its first page with the given page count.
    void UpdateRibbon() override
    {
        // Counted even when no ribbon is connected.
        ++ribbonUpdates;
        if (ribbon) {
            // With page 3 of 5 current and pagesAfterUpdate at 2, the ribbon ends on page 0 of 2,
            // so code that wants to keep the page has to remember it before the update and set it
            // again.
            ribbon->current = 0;
            ribbon->pages = pagesAfterUpdate;
        }
    }
    void RefreshToolBars() override { ++toolBarRefreshes; }

    FakeRibbonBar* ribbon = nullptr;
    int pagesAfterUpdate = 0;
    int ribbonUpdates = 0;
    int toolBarRefreshes = 0;
};

class FakeServices : public CKrSystemServicesStub
{
public:
    // The document manager is part of the object and always there, while window and UI may be
    // null; callers get it by reference.
    CKrDocumentManager& GetDocumentManager() override { return documents; }
    CKrMainFrame* GetMainFrame() const override { return frame; }
    CKrUI* GetUI() override { return ui; }
    int GetColorTheme() const override { return theme; }

    FakeDocumentManager documents;
    CKrMainFrame* frame = nullptr;
    CKrUI* ui = nullptr;
    int theme = 0;
};

// Registers the fakes for the time of a test and restores what was there.
class FakeNeighbours
{
public:
    // The palette colour of role r is 0x010101 * (r + 1).
    FakeNeighbours()
        : m_services(GetKrSystemServices()), m_ribbonUI(GetKrRibbonUI()),
          m_variables(KrPreferencesHost::SetHostVariables(&variables)),
          m_palette(KrPreferencesHost::SetThemeColorSource([](int role) { return OdUInt32(0x010101 * (role + 1)); }))
    {
        // The earlier services and ribbon UI were read in the initialisers above; setting these
        // any sooner would save the fakes as the ones to restore.
        SetKrSystemServices(&services);
        SetKrRibbonUI(&ribbonUI);
    }
    ~FakeNeighbours()
    {
        // All four go back before the members are destroyed, so nothing registered points to a
        // fake that is gone.
        KrPreferencesHost::SetThemeColorSource(m_palette);
        KrPreferencesHost::SetHostVariables(m_variables);
        SetKrRibbonUI(m_ribbonUI);
        SetKrSystemServices(m_services);
    }
    // A copy would restore the same earlier objects a second time, possibly while another set is
    // in use.
    FakeNeighbours(const FakeNeighbours&) = delete;
    FakeNeighbours& operator=(const FakeNeighbours&) = delete;

    FakeServices services;
    FakeRibbonUI ribbonUI;
    FakeHostVariables variables;

private:
    // What was registered before, kept only to be put back; none of the pointers is owned.
    CKrSystemServices* m_services;
    CKrRibbonUI* m_ribbonUI;
    KrPreferencesHost::Variables* m_variables;
    std::function<OdUInt32(int)> m_palette;
};
