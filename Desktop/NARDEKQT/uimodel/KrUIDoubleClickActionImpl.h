#pragma once
// Double-click actions: the "double_click_actions" section of a group file,
// its override records and the CUI "DoubleClickRoot" import.
//
//   <action uid="{...}" name="Hatch edit" class="HATCH"
//           definition_ref="ID_HATCHEDIT" obsolete="true"/>
//
// "obsolete" only when set. Runtime actions are neither written nor
// recorded.
//
// Override records are keyed by "id" (the UID), unordered:
//   <removed id="{...}"/>
//   <changed id="{...}" name="..." class="..." definition_ref="..."/>
//   <added><action .../></added>
#include "KrUICollectionImpl.h"
#include "KrUIItemImpl.h"

class CKrXmlElement;

class CKrUIDoubleClickActionImpl : public CKrUIItemImpl<CKrUIDoubleClickAction>
{
public:
    explicit CKrUIDoubleClickActionImpl(const CKrString& className = CKrString()) : m_class(className) {}
    ~CKrUIDoubleClickActionImpl() override;
    CKrUIDoubleClickActionImpl(const CKrUIDoubleClickActionImpl&) = delete;
    CKrUIDoubleClickActionImpl& operator=(const CKrUIDoubleClickActionImpl&) = delete;

    const CKrString& GetName() const override { return m_name; }
    void SetName(const CKrString& name) override { m_name = name; }
    const CKrString& GetClass() const override { return m_class; }
    // Keeps the definitions' use counts.
    void SetDefinition(CKrUIItemDefinition* definition) override;
    CKrUIItemDefinition* GetDefinition() const override { return m_definition; }

    // Reads an "action" element: uid, name, class, definition (own group,
    // then the main group), obsolete flag. False without group.
    bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group);
    // Appends the action's "action" element. True.
    bool WriteXML(CKrXmlElement& parent) const;
    // A "changed" record: name, class, definition (own group only).
    void ApplyChanges(const CKrXmlElement& record);
    bool WriteChanges(CKrXmlElement& record, const CKrUIDoubleClickActionImpl& base) const;
    // A CUI "DoubleClickAction": its name and the definition of its macro
    // id (none when the group does not define it). The CUI form has no
    // class. False without group.
    bool ImportCUI(const CKrXmlElement& element, CKrUIGroup* group);

private:
    CKrUIItemDefinition* m_definition = nullptr;
    CKrString m_name;
    CKrString m_class;
};

class CKrUIDoubleClickActionsCollectionImpl
    : public CKrUICollectionImpl<CKrUIDoubleClickActionsCollection, CKrUIDoubleClickActionImpl>
{
public:
    CKrUIDoubleClickActionsCollectionImpl();

    // Takes the action out; it lets go of its definition. Not destroyed.
    bool Remove(CKrUIDoubleClickAction* action) override;
    CKrUIDoubleClickAction* FindByClass(const CKrString& className) const override;

    // Reads every child "action" (none: nothing). Merging, an element whose
    // UID an action has is read into that one; obsolete actions are not
    // kept. False without group.
    bool ReadXML(const CKrXmlElement* section, CKrUIGroup* group, bool merge);
    // Appends the element of every action but the runtime ones. True.
    bool WriteXML(CKrXmlElement& section) const;

    void ApplyOverrides(const CKrXmlElement& records);
    bool WriteOverrides(CKrXmlElement& records, const CKrUIDoubleClickActionsCollectionImpl& base) const;

    // Every child "DoubleClickAction"; true when there is none or the last
    // one was imported. The log says how many imported actions have no class
    // (they answer to no object until one is given).
    bool ImportCUI(const CKrXmlElement& root, CKrUIGroup* group);
};

inline CKrUIDoubleClickActionImpl* KrUIDoubleClickActionImpl(CKrUIDoubleClickAction* action)
{
    return static_cast<CKrUIDoubleClickActionImpl*>(action);
}
