#pragma once
// The customization model as the UI manager and the profile migration use
// it: the constructors of its objects (the UI manager's factory hands them
// out, KrUI.h) and the iterator over name-keyed maps. Everything else
// is reached through the kernel's faces (KrUIItems.h).
#include "KrToolBars.h"
#include "KrUIItems.h"
#include <map>

// The settings group of a toolbar's tool-matrix state: one per toolbar,
// keyed by its UID, read and written by the toolbar item and the UI
// manager alike ("preferences_matrixtoolbar/toolbars/" + UID).
CKrString KrUIMatrixToolbarGroup(const CKrString& uid);

// A group of the name, saved to the file, with a new id from the UI
// manager; with the second form, an empty group without name and file (the
// profile migration's).
CKrUIGroup* NewKrUIGroup(const CKrString& name, const CKrString& fileName);
CKrUIGroup* NewKrUIGroup();
// A definition of the id with the context; a runtime definition is never
// saved, and no collection deletes it.
CKrUIItemDefinition* NewKrUIItemDefinition(const CKrString& id, CKrUIContext* context, bool runtime = false);
// A menu item of the type with its keys and UID (a context menu of a type
// other than 0 made without UID gets a new one).
CKrUIMenuItem* NewKrUIMenuItem(int type, const CKrString& objectClass, const CKrString& secondKey,
                               const CKrString& uid);
// A runtime menu item of the type without keys and UID: never saved, and no
// collection deletes it.
CKrUIMenuItem* NewKrUIRuntimeMenuItem(int type);
// A toolbar item of the kind with the UID; a runtime one is never saved,
// and no collection deletes it.
CKrUIToolbarItem* NewKrUIToolbarItem(int kind, const CKrString& uid, bool runtime = false);
// An accelerator with the UID, without definition and key.
CKrUIAccelerator* NewKrUIAccelerator(const CKrString& uid);
CKrUIButton* NewKrUIButton(CKrUIItemDefinition* definition, int number);
CKrUIDoubleClickAction* NewKrUIDoubleClickAction(const CKrString& className);
CKrUITempOverrideKey* NewKrUITempOverrideKey(const CKrString& uid);
// An entry of the ribbon's help menu.
CKrUIRibbonHelpMenuItem* NewKrUIRibbonHelpMenuItem(const CKrString& uid);
// A workspace of the name and file (status bar shown, menu bar off,
// nothing referenced).
CKrUIWorkspace* NewKrUIWorkspace(const CKrString& name, const CKrString& fileName);
// Fills the record of the main window's layout from the item's saved
// place: valid; visible (in the matrix: as visible there); docked in the
// area of orientations 1, 2, 4 and 8, else floating (at the default
// location for 16); dock row and column. Answers the record.
ToolBarData& GetToolBarWidgetState(const CKrUIToolbarItem& item, ToolBarData& record);
// Menus nest at most this many levels (a group's menus are level 1, their
// entries level 2). The readers of group files and the importers of CUI and
// legacy menu files refuse a file whose menus go deeper, saying why, and no
// menu takes an entry that would go deeper: what the program writes, it
// reads back, and a group file grows with what it holds (each level is
// indented once more).
constexpr int kKrUIMaxMenuDepth = 64;
// The reason a file with deeper menus is refused.
QString KrUIMenusTooDeepText();
// Ribbon row panels (panels inside a panel's row) nest at most this many
// levels; the group file reader and the CUI import refuse deeper ones, for
// the same reason as menus.
constexpr int kKrUIMaxRibbonNesting = 32;
QString KrUIRibbonTooDeepText();
// Why the group's last load was refused ("" when it was not, or when it
// gave no reason; "" for a group that is not the model's). The loaders of
// the UI manager report it.
CKrString KrUIGroupLoadProblem(CKrUIGroup* group);
// Whether the group's last load read the file it was given, whatever became
// of the overlay files read on top of it (false for a group that is not the
// model's).
bool KrUIGroupReadItsFile(CKrUIGroup* group);
// An importer's refusal of the file it fills the group from: the reason,
// which the group's load reports (a warning naming the file).
void KrUINoteGroupLoadProblem(CKrUIGroup* group, const QString& reason);
// Splits a label into its text and the leading mark: "~" disabled, "!."
// checked (only the first mark counts).
void ParseMenuLabelPrefix(const CKrString& label, CKrString& text, bool& disabled, bool& checked);
// The UI manager's workspaces by name, and the view over them that it hands
// out (it asks the UI manager to add, remove and make current).
using KrUIWorkspaceMap = std::map<CKrString, CKrUIWorkspace*>;
CKrUIWorkspaceCollection* NewKrUIWorkspaceCollection(const KrUIWorkspaceMap* workspaces);

// An iterator over a map from names to objects that its owner keeps, then
// over an optional extra object. It starts on the first entry (on the extra
// object when the map is empty) and is done once it has passed the last
// entry and the extra object.
template <class T, class Map>
class CKrUIIteratorImpl : public CKrUIIterator<T>
{
public:
    explicit CKrUIIteratorImpl(const Map* map, T* extra = nullptr) : m_map(map), m_extra(extra) { First(); }

    bool IsDone() const override { return !m_onExtra && (!m_map || m_position == m_map->end()); }
    void Next() override
    {
        if (m_onExtra) {
            m_onExtra = false;
            return;
        }
        if (m_map && m_position != m_map->end()) {
            ++m_position;
            m_onExtra = m_extra && m_position == m_map->end();
        }
    }
    void First() override
    {
        if (m_map)
            m_position = m_map->begin();
        m_onExtra = m_extra && (!m_map || m_position == m_map->end());
    }
    T* Current() const override
    {
        if (m_onExtra)
            return m_extra;
        return m_map && m_position != m_map->end() ? m_position->second : nullptr;
    }

private:
    const Map* m_map;
    T* m_extra;
    bool m_onExtra = false;
    typename Map::const_iterator m_position;
};

// --- what the UI manager asks of the model's objects beyond their faces ----------
class CKrXmlElement;
// Reads the workspace's file and the overlay files that the index lists for
// it; false when the file is missing or did not parse.
bool KrUILoadWorkspace(CKrUIWorkspace* workspace, const CKrString& overrideIndexPath);
// Writes the workspace to its file; false, leaving the old file, when that
// fails.
bool KrUISaveWorkspace(CKrUIWorkspace* workspace);
// Whether the workspace shows no menu, no toolbar, no ribbon tab, no quick
// access bar and no system menu, and names no item of a group not loaded.
bool KrUIWorkspaceIsEmpty(CKrUIWorkspace* workspace);
// Whether the workspace shows ribbon tabs.
bool KrUIWorkspaceHasRibbonTabs(CKrUIWorkspace* workspace);
// The workspace drops its reference to the quick access bar / application
// menu of the UID in the group of the id (the next one it names, if any,
// takes its place); nothing when it names none such.
void KrUIWorkspaceRemoveQuickAccessBar(CKrUIWorkspace* workspace, const CKrString& uid, const CKrString& groupId);
void KrUIWorkspaceRemoveSystemMenu(CKrUIWorkspace* workspace, const CKrString& uid, const CKrString& groupId);
// Reads the "definition" elements below the element into the group's
// definitions; an id the group has keeps its definition. False for a group
// that is not the model's.
bool KrUIReadGroupDefinitions(CKrUIGroup* group, const CKrXmlElement& element);
// The icon resource file the group's definitions carry (set by LoadFile
// before an import); empty for a group that is not the model's.
CKrString KrUIGroupResourceLibrary(CKrUIGroup* group);
// Fills the group from a CUI "MenuGroup" element; false for a group that is
// not the model's.
bool KrUIImportCUIGroup(CKrUIGroup* group, const CKrXmlElement& menuGroup);
// A new image menu or image-menu entry of the name.
CKrUIImageItem* NewKrUIImageItem(const CKrString& name, const CKrString& uid);
// A new empty tablet menu.
CKrUITabletMenu* NewKrUITabletMenu();
// Fills a workspace just made from a CUI "Workspace" element; false for a
// workspace that is not the model's.
bool KrUIImportCUIWorkspace(CKrUIWorkspace* workspace, const CKrXmlElement& element);
