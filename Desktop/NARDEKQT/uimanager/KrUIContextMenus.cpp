// The context menus of a right click: merged at every click from the
// context menus of every loaded group, never sharing the model's items, and
// shown at the cursor; the last five shown are kept.
#include "KrUIImpl.h"
#include "KrUIMenuBuilder.h"
#include <QCursor>
#include <memory>

CKrUIMenuItem* CKrUIImpl::CopyContextMenuItem(CKrUIMenuItem* source, int kind)
{
    CKrUIMenuItem* copy = CreateMenuItem(kind, source->GetObjectClassKey(), source->GetSecondKey(), source->GetUID());
    if (source->IsSeparator()) {
        copy->MakeSeparator();
        return copy;
    }
    copy->SetName(source->GetName());
    copy->SetDefinition(source->GetDefinition());
    for (const CKrString& alias : source->GetAliases())
        copy->AddAlias(alias);
    if (CKrUIMenuItemCollection* children = source->GetItems())
        for (unsigned i = 0; i < children->GetCount(); ++i)
            copy->GetItems()->Add(CopyContextMenuItem(children->GetAt(i), kind));
    return copy;
}

CKrUIMenuItem* CKrUIImpl::CreateContextMenu(int kind, const CKrString& name, const CKrString& command)
{
    CKrUIMenuItem* result = CreateMenuItem(kind, name, command, CKrString());
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> it(GetGroups(false));
    for (; !it->IsDone(); it->Next()) {
        CKrUIMenuItemCollection* menus = it->Current()->GetContextMenus();
        CKrUIMenuItem* menu = menus ? menus->FindContextMenu(kind, name, CKrString()) : nullptr;
        CKrUIMenuItemCollection* children = menu ? menu->GetItems() : nullptr;
        for (unsigned i = 0; children && i < children->GetCount(); ++i)
            result->GetItems()->Add(CopyContextMenuItem(children->GetAt(i), kind));
    }
    // TODO(uimanager): the hooks' (kind 2), the object extensions' (kinds 3
    // and 5) and the command extensions' (kind 4) entries join here once
    // their contribute operation is on the kernel's face.
    if (result->GetItems()->GetCount() == 0) {
        DeleteMenuItem(result);
        return nullptr;
    }
    return result;
}

bool CKrUIImpl::ShowContextMenu(CKrUIMenuItem* item, QWidget* parent)
{
    if (!item)
        return false;
    auto* menu = new CKrMenuImpl(item, parent, item->GetType());
    // The menu owns its temporary item.
    QObject::connect(menu, &QObject::destroyed, [this, item] { DeleteMenuItem(item); });
    menu->popup(QCursor::pos());
    m_contextMenus << menu;
    while (m_contextMenus.size() > 5)
        delete m_contextMenus.takeFirst().data();
    return true;
}

int CKrUIImpl::GetShownContextMenuCount() const
{
    int count = 0;
    for (const QPointer<QMenu>& menu : m_contextMenus)
        if (menu)
            ++count;
    return count;
}
