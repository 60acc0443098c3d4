#pragma once
// A workspace and its file.
//
// The workspace file:
//   <?xml version="1.0" encoding="UTF-8"?>
//   <!-- the three warning comments (files written by Save) -->
//   <workspace>
//       <workspace>
//           <name workspace_name="..."/>
//           <translation><item name="7" value="..."/>...</translation>
//           <description description="..."><translation>...</translation></description>
//           <menubarstate state="0"/>
//           <status_bar_visible status_bar_visible="1"/>
//           <groups/>
//           <root_menu_items><menu group_id="{...}" uid="..."/>...</root_menu_items>
//           <root_toolbar_items><toolbar group_id="{...}" uid="..."/>...</root_toolbar_items>
//           <dockable_windows><window .../>...</dockable_windows>
//           <root_ribbon_items>
//               <ribbontab group_id="{...}" uid="..."><ribbonpanel uid="..."/>...</ribbontab>
//               <ribbonquickaccessbar><ribbonquickaccessbar group_id="..." uid="..."/>...</ribbonquickaccessbar>
//               <ribbonsystemmenu><ribbonsystemmenu group_id="..." uid="..."/>...</ribbonsystemmenu>
//           </root_ribbon_items>
//       </workspace>
//   </workspace>
// Readers find each section as the first element of its name at any depth.
// Beside the file: ".bak" and ".original" (reference copies made at the
// first read: the shipped workspace of the same name, else this one),
// "<file>.error" (a file that did not parse) and ".bak2" (the save's
// temporary file).
#include "KrUICollectionImpl.h"
#include "KrUIDockableWindowImpl.h"
#include "KrUIMenuItemImpl.h"
#include "KrUIToolbarItemImpl.h"
#include <map>
#include <vector>

class CKrXmlDocument;
class CKrXmlElement;

// A workspace's reference to an item of a group: the group's id and the
// item's UID (compared exactly).
struct CKrUIItemReference
{
    CKrString groupId;
    CKrString uid;
    bool operator==(const CKrUIItemReference& other) const
    {
        return groupId.compare(other.groupId) == 0 && uid.compare(other.uid) == 0;
    }
    // Both strings equal ignoring case.
    bool SameIgnoringCase(const CKrString& group, const CKrString& item) const
    {
        return groupId.compare(group, Qt::CaseInsensitive) == 0 && uid.compare(item, Qt::CaseInsensitive) == 0;
    }
};

// A workspace's reference to a ribbon tab and the panels of it shown.
struct CKrUIRibbonTabReference
{
    CKrString groupId;
    CKrString uid;
    OdArray<CKrString> panels;
    bool operator==(const CKrUIRibbonTabReference& other) const
    {
        return groupId.compare(other.groupId) == 0 && uid.compare(other.uid) == 0 && panels == other.panels;
    }
};

using CKrUITranslations = std::map<int, CKrString>;

class CKrUIWorkspaceImpl : public CKrUIWorkspace
{
public:
    CKrUIWorkspaceImpl(const CKrString& name, const CKrString& fileName);
    // The profile migration's: no name, no file.
    CKrUIWorkspaceImpl();
    ~CKrUIWorkspaceImpl() override;
    CKrUIWorkspaceImpl(const CKrUIWorkspaceImpl&) = delete;
    CKrUIWorkspaceImpl& operator=(const CKrUIWorkspaceImpl&) = delete;

    // --- CKrUIWorkspace ----------------------------------------------------------
    const CKrString& GetName() const override { return m_name; }
    void SetName(const CKrString& name) override { m_name = name; }
    CKrString GetLocalName() const override;
    void SetLocalName(const CKrString& name) override;
    const CKrString& GetFileName() const override { return m_fileName; }
    void SetFileName(const CKrString& fileName) override { m_fileName = fileName; }
    CKrString GetDescription() const override;
    void SetDescription(const CKrString& description) override;
    CKrUIMenuItemCollection* GetMenus() override { return &m_menus; }
    CKrUIToolbarItemCollection* GetToolbars() override { return &m_toolbars; }
    CKrUIToolbarItemCollection* GetSecondaryToolbars() override { return &m_secondaryToolbars; }
    CKrUIRibbonTabCollection* GetRibbonTabs() override { return &m_ribbonTabs; }
    CKrUIRibbonQuickAccessBar* GetQuickAccessBar() const override { return m_quickAccessBar; }
    CKrUIRibbonSystemMenuItem* GetSystemMenu() const override { return m_systemMenu; }
    void SetQuickAccessBar(CKrUIRibbonQuickAccessBar* bar, const CKrString& groupName) override;
    CKrUIDockableWindowCollection* GetDockableWindows() override;
    bool IsStatusBarVisible() const override { return m_statusBarVisible; }
    void SetStatusBarVisible(bool visible) override { m_statusBarVisible = visible; }
    void UpdateAndStoreDockStates() override;
    bool GetMenuBarState() const override { return m_menuBarState; }
    void SetMenuBarState(bool shown) override { m_menuBarState = shown; }
    // Deletes the file when it exists.
    void RemoveFile() override;
    // Whether references read from the file named items of groups that were
    // not loaded (they are kept for when those groups load again).
    bool HoldsUnresolvedReferences() const
    {
        return !m_unresolvedMenus.empty() || !m_unresolvedToolbars.empty() || !m_unresolvedRibbonTabs.empty();
    }

    // --- quick access bar and system menu -------------------------------------------
    // Makes the item the system menu in use, named by the group id (taken as
    // given); null changes nothing.
    void SetSystemMenu(CKrUIRibbonSystemMenuItem* item, const CKrString& groupId) override;
    // Drop the reference of that UID and group id (both empty: the current
    // one); when the current one goes, the first further one takes its
    // place (the current pair is emptied without one) and the object in use
    // becomes that one's in its loaded group (null without).
    void RemoveQuickAccessBar(CKrString uid, CKrString groupId);
    void RemoveSystemMenu(CKrString uid, CKrString groupId);
    // Whether the further bars (the current one while there is none) hold
    // the reference, ignoring case.
    bool HasQuickAccessBar(const CKrUIItemReference& reference) const;
    const CKrUIItemReference& CurrentQuickAccessBar() const { return m_quickAccessBarRef; }
    const OdArray<CKrUIItemReference>& FurtherQuickAccessBars() const { return m_quickAccessBarRefs; }
    const CKrUIItemReference& CurrentSystemMenu() const { return m_systemMenuRef; }
    const OdArray<CKrUIItemReference>& FurtherSystemMenus() const { return m_systemMenuRefs; }

    // --- references and translations ---------------------------------------------------
    OdArray<CKrUIItemReference>& MenuReferences() { return m_menuRefs; }
    OdArray<CKrUIItemReference>& ToolbarReferences() { return m_toolbarRefs; }
    OdArray<CKrUIRibbonTabReference>& RibbonTabReferences() { return m_ribbonTabRefs; }
    const CKrUITranslations& NameTranslations() const { return m_nameTranslations; }
    const CKrUITranslations& DescriptionTranslations() const { return m_descriptionTranslations; }
    CKrUIDockableWindowCollectionImpl& DockableWindows() { return m_dockableWindows; }
    CKrUIMenuItemCollectionImpl& Menus() { return m_menus; }
    CKrUIToolbarItemCollectionImpl& Toolbars() { return m_toolbars; }
    // A ribbon definition that left its group: out of the tabs shown; a
    // quick access bar or system menu in use is no longer (its reference
    // stays, as for one of a group that is not loaded).
    void Forget(const CKrUIItem* item);

    // --- files -------------------------------------------------------------------------
    // Reads the file (a file that does not parse is kept aside and
    // reported), then the overlay files that the index lists for this
    // workspace, merging, then resolves the references against the loaded
    // groups. False when a file was missing or did not parse (nothing is
    // resolved then).
    bool Load(const CKrString& overrideIndexPath = CKrString());
    // Rebuilds the references from what the workspace shows (references
    // that did not resolve stay in their places) and writes the file with
    // the warning comments through a temporary file; false, leaving the old
    // file, when that fails.
    bool Save();
    bool SaveToFile() override { return Save(); }
    bool LoadFromFile() override { return Load(); }
    // Sets the file name, parses the file and reads it; false when it does
    // not parse. No resolution.
    bool LoadXMLFile(const CKrString& path, bool merge);
    // Writes the references as they stand, without comments; false on
    // failure (the old file stays). The file name is not touched.
    bool SaveXMLFile(const CKrString& path);
    // Fills the workspace just made from a CUI "Workspace" element: its
    // menus, toolbars, quick access bar and ribbon tabs, found in the loaded
    // groups by their CUI group names (ignoring case) and UIDs (exactly).
    // A quick access bar naming no loaded group is the main group's first.
    // The references follow at the next Save. True.
    bool ImportCUI(const CKrXmlElement& workspace);
    // Reads one workspace file's document element, merging or not. True.
    bool ReadXML(const CKrXmlElement& root, bool merge);
    // Appends the inner "workspace" element with every section. True.
    bool WriteXML(CKrXmlElement& parent) const;
    void ReadName(const CKrXmlElement& root);
    void ReadDescription(const CKrXmlElement& root);
    // The "item" elements from the first one below the element and its
    // following siblings: key -> value, the first item of a key winning,
    // items whose key is no integer skipped.
    static CKrUITranslations ReadTranslations(const CKrXmlElement& element, const QString& key, const QString& value);
    static void WriteTranslations(CKrXmlElement& parent, const CKrUITranslations& translations);
    // Copies the shipped workspace of this file's name (ignoring case) to
    // the target, else writes this workspace there.
    void CreateReferenceCopy(const CKrString& target);

    // --- difference files ("ovverides") ----------------------------------------------
    // Writes how this workspace differs from `base`: name, description and
    // status bar as root attributes when they differ, then the sections of
    // dock windows, menus, toolbars and ribbon tabs that have records. The
    // old file stays when the new one cannot be written (false).
    bool SaveOverrides(const CKrUIWorkspaceImpl& base, const CKrString& path);
    // Applies a difference file to the reference lists, name, description,
    // status bar and dock windows (the resolved items are not touched). A
    // file that cannot be read changes nothing (false); one that does not
    // parse is reported and changes nothing (false).
    bool LoadOverrides(const CKrString& path);

private:
    // Where a reference that did not resolve stood, to be written back there.
    template <class R>
    struct Unresolved
    {
        unsigned position;
        R reference;
    };
    template <class R>
    using UnresolvedList = std::vector<Unresolved<R>>;
    // Fills the view with the items the references name (skipping those
    // `skip` refuses), noting the references that named none.
    template <class View, class List>
    void Resolve(const OdArray<CKrUIItemReference>& references, View& view, List* (CKrUIGroup::*list)(),
                 UnresolvedList<CKrUIItemReference>& unresolved, bool (*skip)(const CKrString& uid));
    // The references of the view's items by the groups that hold those very
    // items, the unresolved ones back in their places.
    template <class View, class List>
    OdArray<CKrUIItemReference> Rebuild(const View& view, List* (CKrUIGroup::*list)(),
                                        UnresolvedList<CKrUIItemReference>& unresolved) const;
    // The tabs the references name, each listed panel shown.
    void ResolveRibbonTabs();
    OdArray<CKrUIRibbonTabReference> RebuildRibbonTabs() const;
    bool WriteFile(const CKrXmlDocument& document, const QString& path) const;

    CKrString m_name;
    CKrString m_fileName;
    OdArray<CKrUIItemReference> m_menuRefs;
    OdArray<CKrUIItemReference> m_toolbarRefs;
    OdArray<CKrUIRibbonTabReference> m_ribbonTabRefs;
    CKrUIItemReference m_quickAccessBarRef;
    OdArray<CKrUIItemReference> m_quickAccessBarRefs;
    CKrUIItemReference m_systemMenuRef;
    OdArray<CKrUIItemReference> m_systemMenuRefs;
    CKrUIMenuItemCollectionImpl m_menus;
    CKrUIToolbarItemCollectionImpl m_toolbars;
    CKrUIToolbarItemCollectionImpl m_secondaryToolbars;
    CKrUIViewCollectionImpl<CKrUIRibbonTabCollection> m_ribbonTabs;
    CKrUIRibbonQuickAccessBar* m_quickAccessBar = nullptr;
    CKrUIRibbonSystemMenuItem* m_systemMenu = nullptr;
    CKrString m_description;
    CKrUIDockableWindowCollectionImpl m_dockableWindows;
    bool m_statusBarVisible = true;
    CKrUITranslations m_nameTranslations;
    CKrUITranslations m_descriptionTranslations;
    bool m_menuBarState = false;
    UnresolvedList<CKrUIItemReference> m_unresolvedMenus;
    UnresolvedList<CKrUIItemReference> m_unresolvedToolbars;
    UnresolvedList<CKrUIRibbonTabReference> m_unresolvedRibbonTabs;
    // A file that did not load and could not be kept aside: nothing is
    // saved over it.
    QString m_unsavedPath;
};

// The records of one reference section of a workspace difference file:
// "added" ("index") and "moved" ("new_index") in the order of the new list,
// then "removed" in the order of the base list; a tab record carries its
// "panel" children. True when any record was appended.
bool WriteItemReferenceOverrides(CKrXmlElement& section, const OdArray<CKrUIItemReference>& now,
                                 const OdArray<CKrUIItemReference>& base);
bool WriteRibbonTabReferenceOverrides(CKrXmlElement& section, const OdArray<CKrUIRibbonTabReference>& now,
                                      const OdArray<CKrUIRibbonTabReference>& base);
// Applies one section's records to the list: every "removed", then the
// "added" and "moved" references in increasing order of their places (a
// later record of a place wins; a place past the end appends). A record
// with a negative place is skipped, and the log says so.
void ApplyItemReferenceOverrides(const CKrXmlElement& section, OdArray<CKrUIItemReference>& list);
void ApplyRibbonTabReferenceOverrides(const CKrXmlElement& section, OdArray<CKrUIRibbonTabReference>& list);

// The overlay files that the workspace overlay index lists for the product
// version and the workspace name, in its order (existing files only).
OdArray<CKrString> FindWorkspaceOverrideFiles(const CKrString& indexPath, const CKrString& productVersion,
                                              const CKrString& workspaceName);
