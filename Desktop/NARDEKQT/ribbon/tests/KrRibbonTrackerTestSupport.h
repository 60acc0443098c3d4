/*
 * Puts a CKrRibbonTracker into a window with a real ribbon bar and lets a case drive it by hand.
 * TrackerWorld extends PropertyScope: the base supplies services, database and selected lines, and
 * the derived part adds groups, application, bar and, last of all, the tracker. A case adds tabs
 * and selectors to a group, sets the contextual mode, changes the selection and calls Update or
 * SelectionChanged. It then reads the result from the bar's current page or from the state kept in
 * the input point manager stub.
 */
#pragma once
// A document of lines in a program with a main window and the program's
// ribbon bar, a UI manager with groups of ribbon tabs and tab selectors, and
// the document's ribbon tracker: for the cases of the tracker and of the
// block editor's UI reactor.
#include "KrApplicationStub.h"
#include "KrHatchCommandSettings.h"
#include "KrInputPointManagerStub.h"
#include "KrRibbonBarImpl.h"
#include "KrRibbonPropertyTestSupport.h"
#include "KrRibbonTabImpl.h"
#include "KrRibbonTracker.h"
#include "OdDbHatch.h"
#include "OdDbTable.h"
#include "QtnRibbonBar.h"
#include <memory>
#include <vector>

namespace KrRibbonTrackerTest {
using namespace KrRibbonTest;
using namespace KrRibbonPropertyTest;

class TrackerSelector : public Item<CKrUIRibbonTabSelector>
{
public:
    // The UID comes from the rule, so two selectors with the same rule share it. The tab names
    // keep the order of the list.
    TrackerSelector(const QString& rule, const QStringList& tabs) : Item(QStringLiteral("S_") + rule), m_rule(rule)
    {
        for (const QString& tab : tabs)
            m_tabs.append(CKrString(tab));
    }
    int GetType() const override { return kTabSelector; }
    const CKrString& GetRule() const override { return m_rule; }
    void SetRule(const CKrString& rule) override { m_rule = rule; }
    const OdArray<CKrString>& GetTabs() const override { return m_tabs; }
    // Appends the text as one entry without splitting it: "A,B" becomes a single name.
    void AddTabs(const CKrString& text) override { m_tabs.append(text); }

private:
    CKrString m_rule;
    OdArray<CKrString> m_tabs;
};

// A group with ribbon tabs and tab selectors.
class TrackerTabGroup : public Group
{
public:
    using Group::Group;
    CKrUIRibbonTabCollection* GetRibbonTabs() override { return &tabs; }
    CKrUICollection<CKrUIRibbonTabSelector>* GetRibbonTabSelectors() override { return &selectors; }
    List<CKrUIRibbonTab> tabs;
    List<CKrUIRibbonTabSelector> selectors;
};

// Walks its own copy of the group list, so groups added to the UI meanwhile do not disturb a
// running loop. Past the end Current returns null, and First starts over.
class TrackerGroupIterator : public CKrUIIterator<CKrUIGroup>
{
public:
    explicit TrackerGroupIterator(std::vector<CKrUIGroup*> groups) : m_groups(std::move(groups)) {}
    bool IsDone() const override { return m_at >= m_groups.size(); }
    void Next() override { ++m_at; }
    void First() override { m_at = 0; }
    CKrUIGroup* Current() const override { return IsDone() ? nullptr : m_groups[m_at]; }

private:
    std::vector<CKrUIGroup*> m_groups;
    size_t m_at = 0;
};

class TrackerUI : public UI
{
public:
    // A new iterator for each call, starting at the first group. The UI keeps no pointer to it, so
    // deleting it falls to the caller.
    CKrUIIterator<CKrUIGroup>* GetGroups() override { return new TrackerGroupIterator(groups); }
    // The group pushed first counts as the main one, whatever its name.
    CKrUIGroup* GetMainGroup() const override { return groups.empty() ? nullptr : groups.front(); }
    CKrUIGroup* GetGroup(const CKrString& name) const override
    {
        // Ignores case, so "main" finds "MAIN"; of several matches the first pushed is returned.
        for (CKrUIGroup* g : groups)
            if (QString(g->GetName()).compare(QString(name), Qt::CaseInsensitive) == 0)
                return g;
        return nullptr;
    }
    CKrUIWorkspace* GetCurrentWorkspace() const override { return workspace; }
    QWidget* GetRibbonBar() const override { return bar; }
    std::vector<CKrUIGroup*> groups;
    CKrUIWorkspace* workspace = nullptr;
    QWidget* bar = nullptr;
};

// A command to be named as running: it carries a global name and flags, and executing it does
// nothing.
class TrackerCommand : public OdEdCommand
{
public:
    TrackerCommand(const char* name, OdInt32 flags = 0) : m_name(name), m_flags(flags) {}
    const OdString groupName() const override { return OdString("TEST"); }
    const OdString globalName() const override { return m_name; }
    OdInt32 flags() const override { return m_flags; }
    void execute(OdEdCommandContext*) override {}

private:
    OdString m_name;
    OdInt32 m_flags;
};

// A contextual state of kind 2 made by the case itself rather than the tracker. Its object id is
// null until written through the reference that ObjectId returns.
class TrackerKindTwo : public CKrRibbonContextualState
{
public:
    int GetKind() const override { return 2; }
    OdDbObjectId& ObjectId() override { return m_id; }

private:
    OdDbObjectId m_id;
};

// A document of lines in a program with a main window, its ribbon bar (two
// pages, "Home" current), the group "MAIN" and the tracker of the document.
struct TrackerWorld : PropertyScope
{
    TrackerUI trackerUI;
    TrackerTabGroup main;
    CKrApplicationStub application;
    CKrApplication* previousApplication = GetKrApplication();
    std::unique_ptr<CKrRibbonUI> builder = CreateKrRibbonUI();
    CKrRibbonUI* previousBuilder = GetKrRibbonUI();
    Qtitan::RibbonMainWindow window;
    // Owned by the window once it is set there; this pointer is for access only and must not be
    // deleted.
    CKrRibbonBarImpl* bar = nullptr;
    CKrInputPointManagerStub points;
    std::unique_ptr<CKrRibbonTracker> tracker;
    std::vector<std::unique_ptr<Tab>> ownTabs;
    std::vector<std::unique_ptr<TrackerSelector>> ownSelectors;

    explicit TrackerWorld(int lineCount = 2) : PropertyScope(lineCount)
    {
        trackerUI.groups.push_back(&main);
        // Replaces the plain UI that the base constructor put into the services, so that lookups
        // find the groups and the bar.
        services.ui = &trackerUI;
        SetKrApplication(&application);
        SetKrRibbonUI(builder.get());
        bar = new CKrRibbonBarImpl(&window);
        window.setRibbonBar(bar);
        application.window = &window;
        trackerUI.bar = bar;
        bar->addPage(QStringLiteral("Home"));
        bar->addPage(QStringLiteral("Insert"));
        bar->setCurrentPageIndex(0);
        // Set before the tracker is made, because the document returns a null input point manager
        // until then.
        document->points = &points;
        host.setRIBBONSTATE(1);
        // The cases choose the contextual-tabs mode; they start in the
        // normal mode.
        ContextualMode(false);
        // Made last, when the document, the services, the bar and the modes it may consult are all
        // in place.
        tracker = std::make_unique<CKrRibbonTracker>(document.get());
    }
    ~TrackerWorld()
    {
        // The tracker goes first, while the bar, the document and the globals still exist. The
        // base destructor restores the services and the editor after this body.
        tracker.reset();
        host.setDEBUGMODE2(0);
        // The hatch settings are shared by the whole process, so controls and edit mode are reset
        // here to keep them from reaching the next case.
        HatchCommandSettings::getHCS()->ClearControls();
        HatchCommandSettings::getHCS()->SetEditMode(false);
        application.window = nullptr;
        SetKrRibbonUI(previousBuilder);
        SetKrApplication(previousApplication);
    }
    Tab* AddTab(TrackerTabGroup& group, const QString& id, const QString& title)
    {
        // The world owns the tab and the group only borrows it. The returned pointer stays valid
        // when the vector grows, because only the unique_ptr moves.
        ownTabs.push_back(std::make_unique<Tab>(id, title));
        group.tabs.Add(ownTabs.back().get());
        return ownTabs.back().get();
    }
    void AddSelector(TrackerTabGroup& group, const QString& rule, const QStringList& tabs)
    {
        ownSelectors.push_back(std::make_unique<TrackerSelector>(rule, tabs));
        group.selectors.Add(ownSelectors.back().get());
    }
    void ContextualMode(bool on)
    {
        host.setRIBBONCONTEXTUALMODE(on ? 1 : 0);
        // Cleared on each call, so a case that wants DEBUGMODE2 has to set it after choosing the
        // mode.
        host.setDEBUGMODE2(0);
    }
    OdDbObjectId Add(OdDbEntity* entity)
    {
        OdDbObjectPtr model = db()->getModelSpaceId().openObject(OdDb::kForWrite);
        return OdDbBlockTableRecord::cast(model.get())->appendEntity(entity);
    }
    // The temporary smart pointer lives until the whole expression ends, so the entity is still
    // alive while it is appended.
    OdDbObjectId AddDimension() { return Add(OdRxObjectImpl<OdDbDimension>::createObject().get()); }
    OdDbObjectId AddCircle() { return Add(OdRxObjectImpl<OdDbCircle>::createObject().get()); }
    OdDbObjectId AddTable() { return Add(OdRxObjectImpl<OdDbTable>::createObject().get()); }
    void Update(bool keyboard = false, bool commandInput = false)
    {
        // Each call starts from a fresh hit test info, so flags from an earlier update do not
        // carry over.
        CKrHitTestInfo info;
        info.document = document.get();
        info.keyboardEvent = keyboard;
        info.commandInput = commandInput;
        tracker->Update(CKrTrackerContext(), info);
    }
    void SelectionChanged()
    {
        CKrHitTestInfo info;
        info.document = document.get();
        tracker->OnMainSelectionSetChanged(info);
    }
    QString CurrentTitle() const { return bar->GetCurrentPageTitle(); }
    int CurrentType() const
    {
        // The cast gives null for a page that is not a CKrRibbonTabImpl, and such a page reports
        // type 0.
        auto* page = qobject_cast<CKrRibbonTabImpl*>(bar->getPage(bar->currentPageIndex()));
        return page ? page->GetContextualType() : 0;
    }
    CKrRibbonContextualState* State() const { return points.GetRibbonContextualState(); }
};
} // namespace KrRibbonTrackerTest
