#pragma once
// What every item of the customization shares: the item base over an item
// face, and the definition reference of the kinds that run a command.
#include "KrUIItems.h"

// The item base over T, an item face (derived from CKrUIItem): UID, owning
// group, obsolete and runtime flags.
template <class T>
class CKrUIItemImpl : public T
{
public:
    explicit CKrUIItemImpl(const CKrString& uid = CKrString()) : m_uid(uid) {}

    const CKrString& GetUID() const override { return m_uid; }
    void SetUID(const CKrString& uid) override { m_uid = uid; }
    bool IsObsolete() const override { return m_obsolete; }
    void SetObsolete(bool obsolete) override { m_obsolete = obsolete; }
    bool IsRuntime() const override { return m_runtime; }
    void SetGroup(CKrUIGroup* group) override { m_group = group; }
    CKrUIGroup* GetGroup() const override { return m_group; }

    // Only the UI manager's runtime factory marks items.
    void MarkRuntime() { m_runtime = true; }

private:
    CKrString m_uid;
    CKrUIGroup* m_group = nullptr;
    bool m_obsolete = false;
    bool m_runtime = false;
};

class CKrXmlElement;

// Item elements: the definition that a "definition_ref" names, looked up in
// the item's group, then, for a group other than the main group, in the UI
// manager's main group; null for an empty or unknown id.
CKrUIItemDefinition* KrUIResolveDefinitionRef(CKrUIGroup* group, const CKrString& id);
// The "obsolete" attribute: set when its value equals "true" ignoring case.
bool KrUIReadsObsolete(const CKrXmlElement& element);
// A decimal integer attribute value; text that is no number reads as 0.
int KrUIDecimal(const QString& text);

// Points `slot` at `next` (may be null), keeping both definitions' use
// counts: the old one loses a user, the new one gains one.
void KrUISetDefinitionReference(CKrUIItemDefinition*& slot, CKrUIItemDefinition* next);
// The definition an item of `group` refers to in place of `definition`: the
// definition itself when it belongs to the group (or to none, it is then
// given the group), else the group's definition of the same id, else a copy
// made for the group (id, context, name, command, description and both icon
// names with their resource) and added to its definitions. When the group
// refuses the copy, the copy is deleted and the definition itself stays.
CKrUIItemDefinition* KrUIDefinitionForGroup(CKrUIItemDefinition* definition, CKrUIGroup* group);

// The definition reference of the kinds that run a command; Base is an
// item base whose face declares GetDefinition and SetDefinition. Once the
// item has an owning group, its definition is one of that group.
template <class Base>
class CKrHasDefinition : public Base
{
public:
    using Base::Base;
    ~CKrHasDefinition() override { KrUISetDefinitionReference(m_definition, nullptr); }

    CKrUIItemDefinition* GetDefinition() const override { return m_definition; }
    void SetDefinition(CKrUIItemDefinition* definition) override
    {
        KrUISetDefinitionReference(m_definition, definition);
        EnsureDefinitionInGroup();
    }
    void SetGroup(CKrUIGroup* group) override
    {
        Base::SetGroup(group);
        EnsureDefinitionInGroup();
    }
protected:
    void EnsureDefinitionInGroup()
    {
        if (!m_definition || !this->GetGroup())
            return;
        CKrUIItemDefinition* inGroup = KrUIDefinitionForGroup(m_definition, this->GetGroup());
        if (inGroup != m_definition)
            KrUISetDefinitionReference(m_definition, inGroup);
    }

private:
    CKrUIItemDefinition* m_definition = nullptr;
};
