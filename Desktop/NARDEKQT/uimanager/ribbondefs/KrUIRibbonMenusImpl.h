#pragma once
// The ribbon's quick access bars (named lists of command entries, an entry
// possibly holding entries of its own) and the application menu's items
// (nested: command entries, sub-pages and separators), with their file
// forms, overlay records and CUI import.
#include "KrUIItemBases.h"
#include "KrUIRibbonFactory.h"
#include "KrUIRibbonItems.h"
#include <QObject>
#include <QPointer>

class CKrXmlElement;
class CKrUIRibbonQuickAccessBarImpl;
class CKrUIRibbonQuickAccessBarItemImpl;
class CKrUIRibbonSystemMenuItemImpl;

// Made through the UI manager's factory (without one, or where it makes
// none, by the definitions' own constructors).
CKrUIRibbonQuickAccessBarImpl* KrUIRibbonMakeQuickAccessBar(const CKrString& uid);
CKrUIRibbonQuickAccessBarItemImpl* KrUIRibbonMakeQuickAccessBarItem(const CKrString& uid);
CKrUIRibbonSystemMenuItemImpl* KrUIRibbonMakeSystemMenuItem(const CKrString& uid);
// Released through the UI manager's release of entries; null is ignored.
void KrUIRibbonDeleteQuickAccessBarItem(CKrUIRibbonQuickAccessBarItem* item);

// The definition an entry of the group binds: the group's of the id, else
// that of the loaded group "MAIN" (ignoring case); null when neither has it.
CKrUIItemDefinition* KrUIRibbonFindQuickAccessDefinition(CKrUIGroup* group, const CKrString& id);

// --- quick access bars --------------------------------------------------------------

// The entries of a bar (its owner) or of an entry (no owner). Items entering
// without UID get one no item of the list has (a workspace control keeps
// its empty UID); the list owns them.
class CKrUIRibbonQuickAccessBarItemCollectionImpl
    : public CKrUICollectionImpl<CKrUIRibbonQuickAccessBarItemCollection, CKrUIRibbonQuickAccessBarItemImpl>
{
public:
    explicit CKrUIRibbonQuickAccessBarItemCollectionImpl(CKrUIRibbonQuickAccessBarImpl* owner) : m_owner(owner) {}
    ~CKrUIRibbonQuickAccessBarItemCollectionImpl() override;

    bool Add(CKrUIRibbonQuickAccessBarItem* item) override { return InsertAt(item, GetCount()); }
    // Unbinds the entry and takes it out (not destroyed).
    bool Remove(CKrUIRibbonQuickAccessBarItem* item) override;
    bool InsertAt(CKrUIRibbonQuickAccessBarItem* item, unsigned index);
    // Releases every entry when asked; empties the list either way.
    void Clear(bool release);
    // An entry of this list (not below) has exactly the UID.
    bool ContainsUID(const CKrString& uid) const { return HasUID(uid); }

    // The "ribbonquickaccessbaritem" children of the element.
    bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge);
    void WriteXML(CKrXmlElement& element) const;
    void ApplyOverrides(const CKrXmlElement& records);
    bool WriteOverrides(CKrXmlElement& records, const CKrUIRibbonQuickAccessBarItemCollectionImpl& base) const;
    // Every child element of a CUI "QuickAccessToolbar" that names a
    // command found in the group or in "MAIN" (or the workspace control).
    bool ImportCUI(const CKrXmlElement& element, CKrUIGroup* group);
    CKrUIRibbonQuickAccessBarItemImpl* MakeRead(const CKrXmlElement* element);

private:
    CKrUIRibbonQuickAccessBarImpl* m_owner;
};

class CKrUIRibbonQuickAccessBarItemImpl : public QObject,
                                          public CKrHasDefinition<CKrUIItemImpl<CKrUIRibbonQuickAccessBarItem>>
{
public:
    explicit CKrUIRibbonQuickAccessBarItemImpl(const CKrString& uid);
    ~CKrUIRibbonQuickAccessBarItemImpl() override;

    int GetType() const override { return kQuickAccessBarEntry; }
    CKrUIRibbonItem* GetOwner() const override;
    CKrUIRibbonQuickAccessBarItemCollection* GetItems() override { return &m_items; }
    void SetDefinition(CKrUIItemDefinition* definition) override;
    bool IsWorkspaceControl() const override { return m_workspaceControl; }
    bool IsVisible() const override { return m_visible; }
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsEnabled() const override { return m_enabled; }
    void SetEnabled(bool enabled) override;
    QObject* GetAction() override;

    void SetOwner(CKrUIRibbonQuickAccessBarImpl* owner) { m_owner = owner; }
    CKrUIRibbonQuickAccessBarImpl* Owner() const { return m_owner; }
    CKrUIRibbonQuickAccessBarItemCollectionImpl& Items() { return m_items; }
    const CKrUIRibbonQuickAccessBarItemCollectionImpl& Items() const { return m_items; }

    bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge);
    void WriteXML(CKrXmlElement& parent) const;
    void ApplyChanged(const CKrXmlElement& record);
    bool WriteChanges(CKrXmlElement& record, const CKrUIRibbonQuickAccessBarItemImpl& base) const;
    // True when the entry is now bound, or is the workspace control.
    bool ImportCUI(const CKrXmlElement& element, CKrUIGroup* group);

private:
    void DropAction();

    CKrUIRibbonQuickAccessBarImpl* m_owner = nullptr;
    bool m_workspaceControl = false;
    bool m_visible = true;
    bool m_enabled = true;
    // The action handed out; it goes (later) when the definition changes.
    QPointer<QObject> m_action;
    QMetaObject::Connection m_nameConnection;
    CKrUIRibbonQuickAccessBarItemCollectionImpl m_items{nullptr};
};

class CKrUIRibbonQuickAccessBarImpl : public CKrUIItemImpl<CKrUIRibbonQuickAccessBar>
{
public:
    explicit CKrUIRibbonQuickAccessBarImpl(const CKrString& uid) : CKrUIItemImpl(uid) {}

    int GetType() const override { return kQuickAccessBar; }
    const CKrString& GetName() const override { return m_name; }
    void SetName(const CKrString& name) override { m_name = name; }
    CKrUIRibbonQuickAccessBarItemCollection* GetItems() override { return &m_items; }
    void SetGroup(CKrUIGroup* group) override;
    CKrUIRibbonQuickAccessBarItemCollectionImpl& Items() { return m_items; }
    const CKrUIRibbonQuickAccessBarItemCollectionImpl& Items() const { return m_items; }

    bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge);
    void WriteXML(CKrXmlElement& parent) const;
    void ApplyChanged(const CKrXmlElement& record);
    bool WriteChanges(CKrXmlElement& record, const CKrUIRibbonQuickAccessBarImpl& base) const;
    bool ImportCUI(const CKrXmlElement& element, CKrUIGroup* group);

private:
    CKrString m_name;
    CKrUIRibbonQuickAccessBarItemCollectionImpl m_items{this};
};

// A group's bars: it owns them. Clear leaves the list as it is.
class CKrUIRibbonQuickAccessBarCollectionImpl
    : public CKrUICollectionImpl<CKrUIRibbonQuickAccessBarCollection, CKrUIRibbonQuickAccessBarImpl>
{
public:
    bool Add(CKrUIRibbonQuickAccessBar* bar) override { return InsertAt(bar, GetCount()); }
    // Takes the bar out (not destroyed); the workspaces let it go.
    bool Remove(CKrUIRibbonQuickAccessBar* bar) override;
    bool InsertAt(CKrUIRibbonQuickAccessBar* bar, unsigned index);

    bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge);
    void WriteXML(CKrXmlElement& element) const;
    void ApplyOverrides(const CKrXmlElement& records);
    bool WriteOverrides(CKrXmlElement& records, const CKrUIRibbonQuickAccessBarCollectionImpl& base) const;
    CKrUIRibbonQuickAccessBarImpl* MakeRead(const CKrXmlElement* element);
};

// --- the application menu -------------------------------------------------------------

// A group's application-menu items (no owner) or an item's sub-items. A
// separator keeps its empty UID; other items without UID get one. Clear
// leaves the list as it is.
class CKrUIRibbonSystemMenuItemCollectionImpl
    : public CKrUICollectionImpl<CKrUIRibbonSystemMenuItemCollection, CKrUIRibbonSystemMenuItemImpl>
{
public:
    explicit CKrUIRibbonSystemMenuItemCollectionImpl(CKrUIRibbonSystemMenuItemImpl* owner = nullptr)
        : m_owner(owner)
    {
    }

    bool Add(CKrUIRibbonSystemMenuItem* item) override { return InsertAt(item, GetCount()); }
    // Unbinds the item and takes it out (not destroyed); a group's list
    // also lets the workspaces forget it.
    bool Remove(CKrUIRibbonSystemMenuItem* item) override;
    bool InsertAt(CKrUIRibbonSystemMenuItem* item, unsigned index);

    // The "systemmenuitem" children of the element.
    bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge);
    void WriteXML(CKrXmlElement& element) const;
    void ApplyOverrides(const CKrXmlElement& records);
    // Separators match the base's separators by position; an item whose
    // command changed is recorded as removed and added (the live item keeps
    // its UID).
    bool WriteOverrides(CKrXmlElement& records, const CKrUIRibbonSystemMenuItemCollectionImpl& base) const;
    CKrUIRibbonSystemMenuItemImpl* MakeRead(const CKrXmlElement* element);
    CKrUIRibbonSystemMenuItemImpl* FindItem(const CKrString& uid) const;

private:
    CKrUIRibbonSystemMenuItemImpl* m_owner;
};

class CKrUIRibbonSystemMenuItemImpl : public CKrHasDefinition<CKrUIItemImpl<CKrUIRibbonSystemMenuItem>>
{
public:
    explicit CKrUIRibbonSystemMenuItemImpl(const CKrString& uid) : CKrHasDefinition(uid) {}

    int GetType() const override { return kApplicationMenuItem; }
    const CKrString& GetName() const override { return m_name; }
    void SetName(const CKrString& name) override { m_name = name; }
    CKrUIRibbonSystemMenuItem* GetOwner() const override;
    CKrUICollection<CKrUIRibbonSystemMenuItem>* GetItems() override { return &m_items; }
    bool IsSeparator() const override { return !GetDefinition() && m_name.isEmpty(); }
    bool IsAtBottom() const override { return m_atBottom; }
    void SetGroup(CKrUIGroup* group) override;

    void SetOwner(CKrUIRibbonSystemMenuItemImpl* owner) { m_owner = owner; }
    CKrUIRibbonSystemMenuItemCollectionImpl& Items() { return m_items; }
    const CKrUIRibbonSystemMenuItemCollectionImpl& Items() const { return m_items; }

    bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge);
    void WriteXML(CKrXmlElement& parent) const;
    void ApplyChanged(const CKrXmlElement& record);
    bool WriteChanges(CKrXmlElement& record, const CKrUIRibbonSystemMenuItemImpl& base) const;
    // An independent copy of every level, with the same UIDs, in no list.
    CKrUIRibbonSystemMenuItemImpl* Clone() const;

private:
    CKrString m_name;
    CKrUIRibbonSystemMenuItemImpl* m_owner = nullptr;
    bool m_atBottom = false;
    CKrUIRibbonSystemMenuItemCollectionImpl m_items{this};
};
