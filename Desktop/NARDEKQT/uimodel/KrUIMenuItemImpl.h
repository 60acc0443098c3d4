#pragma once
// Menu items and their collections: the menu trees of a group's "menus"
// and "context_menus" sections, of every popup's children and of a
// workspace's menus; their "menu" elements, override records and copies.
//
//   <menu UID="{...}" name="&amp;File" definition_ref="" type="5" obsolete="true">
//       <aliases><alias Alias="OBJECT_HATCH"/></aliases>
//       <menu .../>                      the children, in display order
//   </menu>
//
// "UID" only when set, "type" only when not 0, "obsolete" only when set,
// "aliases" only with at least one alias.
#include "KrUIItemImpl.h"
#include "KrUIModelServices.h"
#include "KrUITreeCollectionImpl.h"
#include <QPointer>
#include <memory>

class CKrXmlElement;
class CKrUIMenuItemImpl;
class QObject;

class CKrUIMenuItemCollectionImpl
    : public CKrUITreeCollectionImpl<CKrUIMenuItemCollection, CKrUIMenuItemImpl, KrUIDeleteMenuItem, false>
{
public:
    // The children of `owner`, or (null) a group's or a workspace's list.
    explicit CKrUIMenuItemCollectionImpl(CKrUIMenuItemImpl* owner = nullptr);
    // Destroys the items (runtime items are only detached).
    ~CKrUIMenuItemCollectionImpl() override;

    // --- CKrUIMenuItemCollection ---------------------------------------------------
    CKrUIMenuItem* FindContextMenu(int type, const CKrString& objectClass,
                                   const CKrString& secondKey) const override;

    // --- the "menu" elements ---------------------------------------------------------
    // Reads every child "menu" of the element as a new item of the group.
    // Merging, an element whose UID an item of the list has (an empty UID
    // finds the first item without one) is read into that item instead;
    // an item obsolete after reading is not kept (a present one is taken
    // out and destroyed). True.
    bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge);
    // Appends the "menu" element of every item but the runtime ones. True.
    bool WriteXML(CKrXmlElement& parent) const;

protected:
    // An item whose tree would reach deeper than kKrUIMaxMenuDepth here
    // does not fit.
    bool FitsAt(const CKrUIMenuItemImpl& item) const override;

public:

    // --- override records (ordered, keyed by "UID") ------------------------------------
    // Separators have no UID: a current separator matches the base item at
    // its position when that is a separator too, else it is written as an
    // "added" record with only its "index"; an unmatched base separator gives
    // a "removed" record with an empty "UID".
    void ApplyOverrides(const CKrXmlElement& section);
    bool WriteOverrides(CKrXmlElement& section, const CKrUIMenuItemCollectionImpl& base) const;

    // Replaces the content with copies of the other's items (made by the UI
    // manager with their types, keys and UIDs); the copies get no group and
    // no new UIDs, and the collection is no longer group-owned.
    void CopyFrom(const CKrUIMenuItemCollectionImpl& other);

};

class CKrUIMenuItemImpl : public CKrHasDefinition<CKrUIItemImpl<CKrUIMenuItem>>
{
public:
    // A context menu (type other than 0) made without UID gets a new one.
    CKrUIMenuItemImpl(int type, const CKrString& objectClass, const CKrString& secondKey, const CKrString& uid);
    // Destroys the children (runtime children are only detached).
    ~CKrUIMenuItemImpl() override;
    CKrUIMenuItemImpl(const CKrUIMenuItemImpl&) = delete;
    CKrUIMenuItemImpl& operator=(const CKrUIMenuItemImpl&) = delete;

    // --- CKrUIMenuItem ---------------------------------------------------------------
    const CKrString& GetName() const override { return m_name; }
    void SetName(const CKrString& name) override { m_name = name; }
    OdArray<CKrString>& GetAliases() override { return m_aliases; }
    void AddAlias(const CKrString& alias) override;
    CKrUIMenuItem* GetParent() const override;
    CKrUIMenuItemCollection* GetItems() override { return &m_children; }
    bool IsEmpty() const override { return m_children.GetCount() == 0; }
    bool IsSeparator() const override { return !GetDefinition() && m_name.isEmpty(); }
    void MakeSeparator() override;
    int GetType() const override { return m_type; }
    void SetType(int type) override { m_type = type; }
    const CKrString& GetObjectClassKey() const override { return m_objectClass; }
    const CKrString& GetSecondKey() const override { return m_secondKey; }
    bool HasCheckMark() const override { return m_checkMark; }
    bool IsChecked() const override;
    void SetChecked(bool checked) override;
    void SetEnabled(bool enabled) override;
    bool IsDisabled() const override { return m_disabled; }
    void SetDisabled(bool disabled) override { m_disabled = disabled; }
    // Stores the group, hands it down the children (whose collection
    // becomes group-owned) and keeps the definition in the group.
    void SetGroup(CKrUIGroup* group) override;

    CKrUIMenuItemImpl* GetParentImpl() const { return m_parent; }
    void SetParent(CKrUIMenuItemImpl* parent) { m_parent = parent; }
    CKrUIMenuItemCollectionImpl& Children() { return m_children; }
    const CKrUIMenuItemCollectionImpl& Children() const { return m_children; }
    void SetObjectClassKey(const CKrString& key) { m_objectClass = key; }
    // The check mark alone (the menu builder sets it for "!." labels).
    void SetCheckMark(bool on) override { m_checkMark = on; }
    // The enabled state of the section entries of the building model.
    bool GetEnabledState() const override { return m_enabled; }
    // The UID of the popup an imported entry stands for.
    const CKrString& GetReferenceUID() const { return m_referenceUid; }
    void SetReferenceUID(const CKrString& uid) { m_referenceUid = uid; }
    // The submenu widget shown for the item (not owned; gone with its
    // parent widget).
    QObject* GetLiveMenu() const override { return m_liveMenu; }
    void SetLiveMenu(QObject* menu) override { m_liveMenu = menu; }
    // Expires when the item is destroyed (the alias maps that point at the
    // item test it).
    std::weak_ptr<void> GetLifeToken() const { return m_life; }

    // Takes the other's children (as copies), definition, name, type, keys
    // and obsolete flag; the UID, aliases, parent and flags stay.
    void CopyFrom(const CKrUIMenuItemImpl& other);

    // Reads a "menu" element: UID, definition (own group, then the main
    // group; none without "definition_ref"), type (0 without "type"), name,
    // aliases ("OBJECT_<class>" also sets the object-class key; merging
    // skips an alias the item has in any letter case; each enters the
    // group's alias map), obsolete flag, children. True.
    bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge);
    // Appends the item's "menu" element with its children. True.
    bool WriteXML(CKrXmlElement& parent) const;
    // --- CUI pop-up menus -----------------------------------------------------------
    // Fills this popup from a "PopMenu" element: UID, aliases (entered into
    // the group's alias map), name, and its "PopMenuItem" and "PopMenuRef"
    // entries in order. The result means nothing (false).
    bool ImportCUI(const CKrXmlElement& popMenu, CKrUIGroup* group);
    // Fills this item as one "PopMenuItem" entry; false (drop it) without a
    // group or when its "MacroRef" names no definition of the group.
    bool ImportCUIMenuItem(const CKrXmlElement& popMenuItem, CKrUIGroup* group);
    // Every child standing for another popup takes over the first popup of
    // `unaliased` with that UID, which leaves the list and is destroyed;
    // then the child's own references are resolved the same way. `level`
    // is the item's own (1 for a group's menu). False, leaving the rest
    // unresolved, where the menus would nest deeper than kKrUIMaxMenuDepth.
    bool ResolveMenuRefs(CKrUIMenuItemCollectionImpl& unaliased, int level);
    // The levels of the item's tree: 1 for an item without entries.
    int TreeHeight() const;
    // The item's level: 1 in a list without owner, one more per owner.
    int Level() const;
    // The entry gets the popup's name, definition, type, keys, obsolete
    // flag and aliases, and the popup's children move to it (the popup is
    // left without children). The entry keeps its UID, group and parent.
    static void TakeOverReferencedMenu(CKrUIMenuItemImpl& entry, CKrUIMenuItemImpl& popup);
    // A "changed" record: name, definition (looked up in every group),
    // type, alias records and the children's records standing in it.
    void ApplyChanges(const CKrXmlElement& changed);
    // Appends to a "changed" record what differs from the base item; true
    // when anything was written.
    bool WriteChanges(CKrXmlElement& changed, const CKrUIMenuItemImpl& base) const;

private:
    CKrUIMenuItemImpl* m_parent = nullptr;
    CKrUIMenuItemCollectionImpl m_children{this};
    QPointer<QObject> m_liveMenu;
    CKrString m_name;
    int m_type;
    CKrString m_objectClass;
    CKrString m_secondKey;
    OdArray<CKrString> m_aliases;
    CKrString m_referenceUid;
    bool m_enabled = true;
    bool m_disabled = false;
    bool m_checkMark = false;
    std::shared_ptr<void> m_life = std::make_shared<int>(0);
};

// Splits a menu label into its text and the one prefix it may begin with:
// "~" disabled, else "!." checked; a label "~!.x" is disabled with the
// text "!.x".
void ParseMenuLabelPrefix(const CKrString& label, CKrString& text, bool& disabled, bool& checked);

// The menu item behind a face (the model makes every menu item).
inline CKrUIMenuItemImpl* KrUIMenuItemImpl(CKrUIMenuItem* item)
{
    return static_cast<CKrUIMenuItemImpl*>(item);
}
inline const CKrUIMenuItemImpl* KrUIMenuItemImpl(const CKrUIMenuItem* item)
{
    return static_cast<const CKrUIMenuItemImpl*>(item);
}
