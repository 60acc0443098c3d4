/*
 * Creates help-menu items and keeps each item's owner in step with its membership of a list.
 */
#include "KrUIRibbonHelpMenuImpl.h"
#include "KrUIModel.h"

CKrUIRibbonHelpMenuItem* NewKrUIRibbonHelpMenuItem(const CKrString& uid)
{
    return new CKrUIRibbonHelpMenuItemImpl(uid);
}

bool CKrUIRibbonHelpMenuItemCollectionImpl::InsertAt(CKrUIRibbonHelpMenuItem* face, unsigned index)
{
    // The cast is unchecked, so items must be of this implementation class.
    auto* item = static_cast<CKrUIRibbonHelpMenuItemImpl*>(face);
    if (!PlaceNew(item, index, item && !item->IsSeparator()))
        return false;
    item->SetOwner(m_owner);
    return true;
}

bool CKrUIRibbonHelpMenuItemCollectionImpl::Remove(CKrUIRibbonHelpMenuItem* face)
{
    auto* item = static_cast<CKrUIRibbonHelpMenuItemImpl*>(face);
    if (!item || !Items().contains(item))
        return false;
    // Done while the item is still listed; afterwards the caller has to keep or delete it.
    item->SetOwner(nullptr);
    item->SetDefinition(nullptr);
    Items().remove(item);
    return true;
}
