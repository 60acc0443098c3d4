#pragma once
// A customization group and its file.
//
// The group file ("application.xml", a partial file, an imported file saved
// as XML):
//   <?xml version="1.0" encoding="UTF-8"?>
//   <!-- the three warning comments -->
//   <ui>
//       <partial_file_list><partial_file file_name="..."/>...</partial_file_list>
//       <group name="..." id="{...}">
//           the twenty sections in the order of CKrUIGroupImpl::Section
//       </group>
//   </ui>
// Beside it: ".bak2" (the save's temporary file), ".bak" and ".original"
// (copies of the shipped default, the profile migration's base and the
// fallback of a broken file), and "<file name>.error" (a file that did not
// parse, kept for the user; ".error.1", ".error.2" ... when that is taken).
#include "KrUIAcceleratorImpl.h"
#include "KrUIButtonImpl.h"
#include "KrUIDoubleClickActionImpl.h"
#include "KrUIImageItemImpl.h"
#include "KrUIInterimSections.h"
#include "KrUIItemDefinitionImpl.h"
#include "KrUIMenuItemImpl.h"
#include "KrUIRibbonHelpMenuImpl.h"
#include "KrUITabletMenuImpl.h"
#include "KrUITempOverrideKeyImpl.h"
#include "KrUIToolbarItemImpl.h"
#include <memory>
#include <map>

class CKrXmlElement;

// The overlay files that the group overlay index lists for the product
// version and the language (the translator folder; a "language" name
// matches the folder's own name, ignoring case), in its order: existing
// files only, a file listed twice twice. Empty when the index is missing,
// does not parse or may not be trusted (KrUIReadMachineXml).
OdArray<CKrString> FindApplicationOverrideFiles(const CKrString& indexPath, const CKrString& productVersion,
                                                const CKrString& languageFolder);

class CKrUIGroupImpl : public CKrUIGroup
{
public:
    // The sections of a group file, in file order.
    enum Section
    {
        kMenus,
        kToolbars,
        kRibbonTabSelectors,
        kRibbon,
        kContextMenus,
        kDoubleClickActions,
        kShortcutKeys,
        kMouseClicks,
        kMouseShiftClicks,
        kMouseCtrlClicks,
        kMouseCtrlShiftClicks,
        kTabletMenus,
        kTabletClicks,
        kTabletShiftClicks,
        kTabletCtrlClicks,
        kTabletCtrlShiftClicks,
        kTempOverrideKeys,
        kImageMenus,
        kMiddleButtonDoubleClickAction,
        kDefinitions,
        kSectionCount
    };
    // The element name of a section.
    static QString SectionName(Section section);

    // The UI manager's groups: the name, the file it is saved to, a new id.
    CKrUIGroupImpl(const CKrString& name, const CKrString& fileName);
    // The profile migration's: no name and no file.
    CKrUIGroupImpl();
    ~CKrUIGroupImpl() override;
    CKrUIGroupImpl(const CKrUIGroupImpl&) = delete;
    CKrUIGroupImpl& operator=(const CKrUIGroupImpl&) = delete;

    // --- CKrUIGroup --------------------------------------------------------------
    const CKrString& GetName() const override { return m_name; }
    const CKrString& GetFileName() const override { return m_fileName; }
    bool IsMainGroup() const override { return m_main; }
    CKrUIItemDefinitionCollection* GetItemDefinitions() override { return &m_definitions; }
    CKrUIMenuItemCollection* GetMenus() override { return &m_menus; }
    CKrUIMenuItemCollection* GetContextMenus() override { return &m_contextMenus; }
    CKrUITabletMenusCollection* GetTabletMenus() override { return &m_tabletMenus; }
    CKrUIImageItemCollection* GetImageMenus() override { return &m_imageMenus; }
    CKrUIToolbarItemCollection* GetToolbars() override { return &m_toolbars; }
    CKrUIToolbarItemCollection* GetSecondaryToolbars() override { return &m_secondaryToolbars; }
    CKrUIAcceleratorsCollection* GetAccelerators() override { return &m_accelerators; }
    CKrUIButtonsCollection* GetButtons(ButtonSet set) override;
    CKrUIDoubleClickActionsCollection* GetDoubleClickActions() override { return &m_doubleClickActions; }
    CKrUITempOverrideKeysCollection* GetTempOverrideKeys() override { return &m_tempOverrideKeys; }
    CKrUIRibbonPanelCollection* GetRibbonPanels() override { return m_ribbon->GetPanels(); }
    CKrUIRibbonTabCollection* GetRibbonTabs() override { return m_ribbon->GetTabs(); }
    CKrUIRibbonQuickAccessBarCollection* GetRibbonQuickAccessBars() override { return m_ribbon->GetQuickAccessBars(); }
    CKrUIRibbonSystemMenuItemCollection* GetRibbonSystemMenuItems() override { return m_ribbon->GetSystemMenuItems(); }
    CKrUIRibbonTabSelectorCollection* GetRibbonTabSelectors() override { return m_ribbon->GetTabSelectors(); }
    CKrUIRibbonHelpMenuItemCollection* GetRibbonHelpMenuItems() override { return &m_ribbonHelpMenuItems; }
    CKrUIItemDefinition* GetMiddleButtonDoubleClickAction() const override { return m_middleButtonAction; }
    void SetMiddleButtonDoubleClickAction(CKrUIItemDefinition* definition) override;
    bool IsRuntime() const override { return m_runtime; }
    const CKrString& GetId() const override { return m_id; }
    void SetId(const CKrString& id) override { m_id = id; }
    void SetName(const CKrString& name) override { m_name = name; }
    bool Rename(const CKrString& name) override;
    void SetMainGroup(bool main) override { m_main = main; }
    void SetRuntime(bool runtime) override { m_runtime = runtime; }
    const CKrString& GetSourcePath() const override { return m_sourcePath; }
    const OdArray<CKrString>& GetPartialFiles() const override { return m_partialFiles; }
    void AddPartialFile(const CKrString& fileName) override;
    void RemovePartialFile(const CKrString& fileName) override;
    void SetMenuAlias(const CKrString& alias, CKrUIMenuItem* menu) override;
    CKrUIMenuItem* FindMenuByAlias(const CKrString& alias) const override;
    void FillDefaultHelpMenu() override;
    bool LoadFile(const CKrString& path, const CKrString& overrideListPath = CKrString()) override;
    bool LoadXMLFile(const CKrString& path, bool merge) override;
    bool SaveXMLFile(const CKrString& path) override;

    CKrUIItemDefinitionCollectionImpl& Definitions() { return m_definitions; }
    CKrUIMenuItemCollectionImpl& Menus() { return m_menus; }
    CKrUIMenuItemCollectionImpl& ContextMenus() { return m_contextMenus; }
    CKrUITabletMenusCollectionImpl& TabletMenus() { return m_tabletMenus; }
    CKrUIImageItemCollectionImpl& ImageMenus() { return m_imageMenus; }
    CKrUIToolbarItemCollectionImpl& Toolbars() { return m_toolbars; }
    CKrUIAcceleratorsCollectionImpl& Accelerators() { return m_accelerators; }
    CKrUIButtonsCollectionImpl& Buttons(ButtonSet set) { return m_buttons[set]; }
    CKrUIDoubleClickActionsCollectionImpl& DoubleClickActions() { return m_doubleClickActions; }
    CKrUITempOverrideKeysCollectionImpl& TempOverrideKeys() { return m_tempOverrideKeys; }
    // The ribbon definitions: the UI manager's, or the sections as read.
    CKrUIRibbonLists& Ribbon() { return *m_ribbon; }
    const CKrUIRibbonLists& Ribbon() const { return *m_ribbon; }
    // A new help-menu entry with the definition of the command id that the
    // UI manager finds in any group (none for an empty or unknown id).
    CKrUIRibbonHelpMenuItem* CreateHelpMenuItem(const CKrString& commandId);

    // --- the group file ----------------------------------------------------------
    // Reads a group file's document element (see the file's frame above):
    // the partial files, the group's name and id, then the sections in
    // order until one fails, the middle-button action in any case, and the
    // image menus while all went well. True when every section read. A
    // first file (not merged) without a "group" element is refused.
    bool ReadXML(const CKrXmlElement& root, bool merge);
    // Appends the partial-file list and the group with every section.
    bool WriteXML(CKrXmlElement& root);
    // Copies the shipped default main file (the system language's) to the
    // target, unless the target exists or there is no default.
    void CopyDefaultFile(const CKrString& target);
    // The resource library of a file's icons: "<base name>.rcc" (base name:
    // the file name up to its first dot) in the current profile's support
    // folders, then in the file's folder; in the first folder that has it,
    // "<base name>_Light.rcc" is taken instead while COLORTHEME is 0 and the
    // folder has that too. Empty when none has the plain library.
    CKrString FindResourceLibrary(const CKrString& file) const;

    // --- difference files ("ovverides") --------------------------------------------
    // Writes how this group differs from `base`: the partial-file list and
    // the seventeen sections of records, all present, in order. The old file
    // stays when the new one cannot be written (false).
    bool SaveOverrides(const CKrUIGroupImpl& base, const CKrString& path);
    // Applies a difference file. A file that cannot be read changes nothing
    // (false); one that does not parse is reported and changes nothing
    // (false). Definitions that "removed" records name leave the group
    // unless items still use them; "added" definitions of a present id
    // replace its content.
    bool LoadOverrides(const CKrString& path);

    // Fills the group from a CUI element (a "MenuGroup" or a document
    // holding one): its name, the definitions of every "MacroGroup" (image
    // names prefixed with `resourceText`), then every "MenuRoot"'s keys,
    // buttons, toolbars and double-click actions. True, except for pop-up
    // menus that refer to one another deeper than menus may nest (the load
    // problem says so; what was read stays).
    bool ImportCUIElement(const CKrXmlElement& element, const QString& resourceText);

    // Why the last LoadFile (or import) was refused; empty when it was not
    // or gave no reason. The first reason noted counts.
    const CKrString& GetLoadProblem() const { return m_loadProblem; }
    void NoteLoadProblem(const QString& reason);
    // Whether the last LoadFile read the file it was given (an overlay file
    // that failed after it does not count).
    bool ReadItsFile() const { return m_fileRead; }

protected:
    // Reads one section (null when the file has none); ReadXML calls it in
    // file order, with the "ribbon" element for kRibbon.
    virtual bool ReadSection(Section section, const CKrXmlElement* element, bool merge);

private:
    // False, with nothing added, for a file that does not parse.
    bool ImportCUIFile(const CKrString& path, const QString& resourceText = QString());
    // Unpacks the archive's CUI files and images: the CUI files fill the
    // group, the images go to "<base name>_Resources" beside the archive.
    // False without a current profile or temporary folder, and for an
    // archive that cannot be read.
    bool ImportCUIX(const CKrString& path);
    bool ImportMenuRoot(const CKrXmlElement& menuRoot);
    bool ImportPopMenus(const CKrXmlElement& popMenuRoot);
    void ImportToolbars(const CKrXmlElement& toolbarRoot);
    // Reads the overlay files the index lists on top of the group, in order;
    // one that may not be trusted is skipped, one that does not parse is
    // reported and ends the reading (false).
    bool LoadOverlayFiles(const CKrString& indexPath);
    // The UI manager's ribbon definitions for this group, else the interim.
    void MakeRibbonLists();

    OdArray<CKrString> m_partialFiles;
    CKrUIItemDefinitionCollectionImpl m_definitions;
    CKrUIMenuItemCollectionImpl m_menus;
    CKrUIToolbarItemCollectionImpl m_toolbars;
    CKrUIToolbarItemCollectionImpl m_secondaryToolbars;
    // Made by the constructors (never null); before the help menu, whose
    // items go first.
    std::unique_ptr<CKrUIRibbonLists> m_ribbon;
    CKrUIRibbonHelpMenuItemCollectionImpl m_ribbonHelpMenuItems;
    CKrUIMenuItemCollectionImpl m_contextMenus;
    CKrUIDoubleClickActionsCollectionImpl m_doubleClickActions;
    CKrUIAcceleratorsCollectionImpl m_accelerators;
    CKrUITabletMenusCollectionImpl m_tabletMenus;
    // The mouse buttons, then the tablet buttons (ButtonSet order).
    CKrUIButtonsCollectionImpl m_buttons[kButtonSetCount];
    CKrUITempOverrideKeysCollectionImpl m_tempOverrideKeys;
    CKrUIItemDefinition* m_middleButtonAction = nullptr;
    CKrUIImageItemCollectionImpl m_imageMenus;
    CKrString m_name;
    CKrString m_id;
    CKrString m_fileName;
    CKrString m_sourcePath;
    // Alias -> menu item; an entry whose item was destroyed finds nothing.
    struct AliasEntry
    {
        CKrUIMenuItem* item;
        std::weak_ptr<void> life;
    };
    std::map<CKrString, AliasEntry> m_aliases;
    bool m_main = false;
    bool m_runtime = false;
    // A file that failed to load and could not be moved aside: nothing is
    // saved over it.
    QString m_unsavedPath;
    CKrString m_loadProblem;
    bool m_fileRead = false;
};
