// Pop-up menus of a CUI file: one "PopMenu" becomes one popup with its
// entries; entries that stand for other pop-up menus take them over later.
#include "KrUIGroupImpl.h"
#include "KrUIMenuItemImpl.h"
#include "KrUIModel.h"
#include "KrXmlTree.h"

// Fills the popup in one pass over the element's children, in file order; other tags are passed
// over. Each entry is made first and then either joins m_children or is deleted, since nothing
// else holds it. A "PopMenuRef" entry only stores the UID it points to: ResolveMenuRefs looks up
// the popup later.
bool CKrUIMenuItemImpl::ImportCUI(const CKrXmlElement& popMenu, CKrUIGroup* group)
{
    SetUID(CKrString(popMenu.attribute(QStringLiteral("UID"))));
    for (const CKrXmlElement* child : popMenu.childElements()) {
        const QString& name = child->tagName();
        if (name == QLatin1String("Alias")) {
            const CKrString alias(child->text());
            AddAlias(alias);
            if (group)
                group->SetMenuAlias(alias, this);
        } else if (name == QLatin1String("Name")) {
            m_name = CKrString(child->text());
        } else if (name == QLatin1String("PopMenuItem")) {
            CKrUIMenuItemImpl* entry =
                KrUIMenuItemImpl(KrUICreateMenuItem(0, CKrString(), CKrString(), CKrString()));
            // The import runs before Add, so an entry whose macro is unknown never enters the
            // list.
            if (!entry->ImportCUIMenuItem(*child, group) || !m_children.Add(entry))
                KrUIDeleteMenuItem(entry);
        } else if (name == QLatin1String("PopMenuRef")) {
            CKrUIMenuItemImpl* entry = KrUIMenuItemImpl(KrUICreateMenuItem(
                0, CKrString(), CKrString(), CKrString(child->attribute(QStringLiteral("UID")))));
            entry->SetReferenceUID(CKrString(child->attribute(QStringLiteral("pUID"))));
            if (!m_children.Add(entry))
                KrUIDeleteMenuItem(entry);
        }
    }
    return false;
}

// False makes ImportCUI drop the entry: without a group there are no definitions to look in, and
// an entry that is no separator needs one.
bool CKrUIMenuItemImpl::ImportCUIMenuItem(const CKrXmlElement& popMenuItem, CKrUIGroup* group)
{
    if (!group)
        return false;
    SetUID(CKrString(popMenuItem.attribute(QStringLiteral("UID"))));
    if (popMenuItem.attribute(QStringLiteral("IsSeparator")) == QLatin1String("true")) {
        MakeSeparator();
        return true;
    }
    const CKrXmlElement* nameRef = popMenuItem.firstDescendant(QStringLiteral("NameRef"));
    m_name = CKrString(nameRef ? nameRef->text() : QString());
    const CKrXmlElement* macroRef = popMenuItem.firstDescendant(QStringLiteral("MacroRef"));
    const CKrString id(macroRef ? macroRef->attribute(QStringLiteral("MenuMacroID")) : QString());
    // The group's own collection is searched, without the main-group fallback that ReadXML has, so
    // the macros must be in the group before its menus are imported.
    CKrUIItemDefinition* definition = group->GetItemDefinitions()->Find(id);
    if (!definition)
        return false;
    SetDefinition(definition);
    return true;
}

// Works depth first. An entry whose reference matches no popup keeps the reference and stays as it
// is. False stops the whole walk at once; references taken over before that point stay taken over.
bool CKrUIMenuItemImpl::ResolveMenuRefs(CKrUIMenuItemCollectionImpl& unaliased, int level)
{
    const OdArray<CKrUIMenuItemImpl*> children = m_children.Items();
    for (CKrUIMenuItemImpl* entry : children) {
        if (!entry->GetReferenceUID().isEmpty()) {
            CKrUIMenuItemImpl* popup = nullptr;
            for (CKrUIMenuItemImpl* candidate : unaliased.Items())
                if (candidate->GetUID() == entry->GetReferenceUID()) {
                    popup = candidate;
                    break;
                }
            // With this item at level 1 the entry lies at 2 and the popup's entries at 3, hence
            // level + 2. A popup without entries adds no level and is not tested.
            if (popup) {
                // The popup's entries would lie two levels below this item.
                if (!popup->m_children.Items().isEmpty() && level + 2 > kKrUIMaxMenuDepth)
                    return false;
                TakeOverReferencedMenu(*entry, *popup);
                // The popup leaves the list before it is deleted, so the list keeps no dead
                // pointer; a second entry with the same reference finds nothing.
                unaliased.Remove(popup);
                // Its children now belong to the entry: the emptied popup goes.
                KrUIDeleteMenuItem(popup);
            }
        }
        // Runs after the takeover, so references among the entries just taken over are resolved as
        // well.
        if (!entry->ResolveMenuRefs(unaliased, level + 1))
            return false;
    }
    return true;
}

// The entry keeps its own UID and its place in the parent; the rest comes from the popup. Both use
// the definition until the popup is deleted, which gives back its share of the use count.
void CKrUIMenuItemImpl::TakeOverReferencedMenu(CKrUIMenuItemImpl& entry, CKrUIMenuItemImpl& popup)
{
    entry.m_name = popup.m_name;
    entry.SetDefinition(popup.GetDefinition());
    entry.SetObsolete(popup.IsObsolete());
    entry.m_type = popup.m_type;
    entry.m_referenceUid = popup.m_referenceUid;
    entry.m_objectClass = popup.m_objectClass;
    entry.m_secondKey = popup.m_secondKey;
    for (const CKrString& alias : popup.m_aliases)
        entry.AddAlias(alias);
    // A copy of the list, because Remove changes the popup's list during the loop.
    const OdArray<CKrUIMenuItemImpl*> children = popup.m_children.Items();
    for (CKrUIMenuItemImpl* child : children) {
        popup.m_children.Remove(child);
        if (!entry.m_children.Add(child))
            KrUIDeleteMenuItem(child);
    }
    // Setting the same group again hands it to the child list, which has just received new
    // entries.
    if (CKrUIGroup* group = entry.GetGroup())
        entry.SetGroup(group);
}
