// The context menus of a right click: merged at every click from the
// context menus of every loaded group, never sharing the model's items, and
// shown at the cursor; the last five shown are kept.
#include "KrUIImpl.h"
#include "KrARXEngine.h"
#include "KrLogger.h"
#include "KrUIMenuBuilder.h"
#include <algorithm>
#include <QCursor>
#include <memory>

// Builds a deep copy by recursion: each level is created afresh through CreateMenuItem and its
// children are copied in order. The kind passed in, not the source's own type, is given to the
// whole tree, so the copy matches the menu under construction. Later steps may rename, disable or
// delete entries of the result, which is why they must be separate items from those the groups
// hold.
CKrUIMenuItem* CKrUIImpl::CopyContextMenuItem(CKrUIMenuItem* source, int kind)
{
    CKrUIMenuItem* copy = CreateMenuItem(kind, source->GetObjectClassKey(), source->GetSecondKey(), source->GetUID());
    // A separator ends here with its keys and UID; name, definition, aliases and children are not
    // carried over.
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

namespace {
// A new separator of the kind.
CKrUIMenuItem* uiContextSeparator(CKrUIImpl& ui, int kind)
{
    CKrUIMenuItem* separator = ui.CreateMenuItem(kind, CKrString(), CKrString(), CKrString());
    separator->MakeSeparator();
    return separator;
}

// The contributed item's entries join the menu: its children when its
// label is empty (the emptied item is deleted), else the item itself as a
// submenu.
void uiContextAppendEntries(CKrUIImpl& ui, CKrUIMenuItem* result, CKrUIMenuItem* contributed)
{
    if (!contributed->GetName().isEmpty()) {
        result->GetItems()->Add(contributed);
        return;
    }
    // The pointers are gathered before the collection is emptied, because they are added to the
    // result afterwards. Clear(false) has to leave the entries alive for that.
    std::vector<CKrUIMenuItem*> entries;
    for (unsigned i = 0; i < contributed->GetItems()->GetCount(); ++i)
        entries.push_back(contributed->GetItems()->GetAt(i));
    contributed->GetItems()->Clear(false);
    for (CKrUIMenuItem* entry : entries)
        result->GetItems()->Add(entry);
    // Deleted last, when it no longer holds the entries that now belong to the result.
    ui.DeleteMenuItem(contributed);
}

void uiContextLog(const QString& text)
{
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "CreateContextMenu", 0x21, 1, text);
}
} // namespace

// Collects the groups' entries first, then those of hooks or extensions, chosen by kind. The
// caller owns the returned item: it either passes it on to ShowContextMenu, which takes it over,
// or must delete it. Null means that nobody had an entry to give.
CKrUIMenuItem* CKrUIImpl::CreateContextMenu(int kind, const CKrString& name, const CKrString& command,
                                            const OdArray<OdDbObjectId>& ids)
{
    CKrUIMenuItem* result = CreateMenuItem(kind, name, command, CKrString());
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> it(GetGroups(false));
    for (; !it->IsDone(); it->Next()) {
        CKrUIMenuItemCollection* menus = it->Current()->GetContextMenus();
        // A group without a menu of this kind and name adds nothing. The command is no part of
        // this lookup; it picks the extension in the kContextCommand case below.
        CKrUIMenuItem* menu = menus ? menus->FindContextMenu(kind, name, CKrString()) : nullptr;
        CKrUIMenuItemCollection* children = menu ? menu->GetItems() : nullptr;
        for (unsigned i = 0; children && i < children->GetCount(); ++i)
            result->GetItems()->Add(CopyContextMenuItem(children->GetAt(i), kind));
    }
    // What other modules contribute. A copy of the registry is walked: an
    // extension may register or remove extensions while it is asked.
    const QString upperName = QString(name).toUpper();
    switch (kind) {
    case CKrUIMenuItem::kContextDefault: {
        const std::vector<CKrUIHook*> hooks = m_hooks;
        for (CKrUIHook* hook : hooks) {
            if (CKrUIMenuItem* contributed = hook->Contribute(name, ids)) {
                result->GetItems()->Add(uiContextSeparator(*this, CKrUIMenuItem::kContextDefault));
                // The contributed item goes in whole, even with an empty label; its children are
                // not lifted out as uiContextAppendEntries does.
                result->GetItems()->Add(contributed);
                result->GetItems()->Add(uiContextSeparator(*this, CKrUIMenuItem::kContextDefault));
            }
            // Finish follows each Contribute call, also when that returned null.
            hook->Finish();
        }
        break;
    }
    case CKrUIMenuItem::kContextSelection:
    case CKrUIMenuItem::kContextObject: {
        CKrARXEngine* engine = GetKrARXEngine();
        const auto extensions = m_contextMenuExtensions;
        for (const auto& entry : extensions) {
            // Registered names are kept in upper case, so the menu name "Circle" meets an
            // extension added as "circle". Several extensions may share a name and are asked in
            // the order they were added. An empty menu name meets just those registered under the
            // empty name.
            if (entry.first != CKrString(upperName))
                continue;
            CKrUIContextMenuExtension* extension = entry.second;
            // The add-in engine's own object menus are not asked for a
            // nameless object menu.
            if (engine && engine->ClaimsContextMenuExtension(extension) && kind == CKrUIMenuItem::kContextObject &&
                name.isEmpty())
                continue;
            if (CKrUIMenuItem* contributed = extension->Contribute(name, ids)) {
                // The log names the menu's entries by UID and label, never
                // by address (the log travels with crash reports).
                CKrUIMenuItem* separator = uiContextSeparator(*this, kind);
                uiContextLog(QStringLiteral("CKrUIImpl::CreateContextMenu( pChildren->Add( pNewItem ) : %1 : %2 )")
                                 .arg(QString(result->GetUID()), QString(separator->GetUID())));
                result->GetItems()->Add(separator);
                uiContextLog(QStringLiteral("CKrUIImpl::CreateContextMenu( pUserMenu->GetName() )"));
                uiContextLog(QStringLiteral("CKrUIImpl::CreateContextMenu( pUserMenu->GetName() : %1 : %2 )")
                                 .arg(QString(contributed->GetUID()), QString(contributed->GetName())));
                uiContextAppendEntries(*this, result, contributed);
                result->GetItems()->Add(uiContextSeparator(*this, kind));
            }
            extension->Finish();
        }
        break;
    }
    case CKrUIMenuItem::kContextCommand: {
        // A map holds at most one extension for a command, unlike the list searched by name above.
        // The extension is found by the command but is handed the menu name and the ids.
        const auto found = m_commandContextMenuExtensions.find(CKrString(QString(command).toUpper()));
        if (found == m_commandContextMenuExtensions.end() || !found->second)
            break;
        CKrUIContextMenuExtension* extension = found->second;
        if (CKrUIMenuItem* contributed = extension->Contribute(name, ids)) {
            result->GetItems()->Add(uiContextSeparator(*this, kind));
            uiContextAppendEntries(*this, result, contributed);
            result->GetItems()->Add(uiContextSeparator(*this, kind));
        }
        extension->Finish();
        break;
    }
    default:
        break;
    }
    // An empty menu is deleted here and reported as null, which ShowContextMenu accepts and
    // answers with false.
    if (result->GetItems()->GetCount() == 0) {
        DeleteMenuItem(result);
        return nullptr;
    }
    return result;
}

// Adding the same pair again leaves one entry, moved to the end of the asking order. The list
// stores the bare pointer and does not delete it, so an extension must be removed before it is
// destroyed.
void CKrUIImpl::AddContextMenuExtension(const CKrString& name, CKrUIContextMenuExtension* extension)
{
    if (!extension)
        return;
    RemoveContextMenuExtension(name, extension);
    m_contextMenuExtensions.emplace_back(CKrString(QString(name).toUpper()), extension);
}

// Name and pointer must both match, so other extensions of the same name stay. Erasing the first
// match is enough because AddContextMenuExtension keeps pairs unique; an unknown pair changes
// nothing.
void CKrUIImpl::RemoveContextMenuExtension(const CKrString& name, CKrUIContextMenuExtension* extension)
{
    const CKrString key(QString(name).toUpper());
    const auto found = std::find_if(m_contextMenuExtensions.begin(), m_contextMenuExtensions.end(),
                                    [&](const auto& entry) { return entry.first == key && entry.second == extension; });
    if (found != m_contextMenuExtensions.end())
        m_contextMenuExtensions.erase(found);
}

// Replaces an earlier extension of the same command. A null pointer is stored too, and
// CreateContextMenu treats it like a missing entry.
void CKrUIImpl::SetCommandContextMenuExtension(const CKrString& command, CKrUIContextMenuExtension* extension)
{
    m_commandContextMenuExtensions[CKrString(QString(command).toUpper())] = extension;
}

void CKrUIImpl::RemoveCommandContextMenuExtension(const CKrString& command)
{
    m_commandContextMenuExtensions.erase(CKrString(QString(command).toUpper()));
}

// Takes over the item, so the caller must not use or delete it after a true result. popup()
// returns at once while the menu is still open, hence the item is tied to the menu's destruction
// and not to the end of this call.
bool CKrUIImpl::ShowContextMenu(CKrUIMenuItem* item, QWidget* parent)
{
    if (!item)
        return false;
    auto* menu = new CKrMenuImpl(item, parent, item->GetType());
    // The menu owns its temporary item.
    QObject::connect(menu, &QObject::destroyed, [this, item] { DeleteMenuItem(item); });
    menu->popup(QCursor::pos());
    m_contextMenus << menu;
    // Showing a sixth menu deletes the oldest, and its destroyed signal deletes its item as well.
    // A menu already destroyed with its parent has left a null QPointer, which still counts in the
    // size and is harmless to delete.
    while (m_contextMenus.size() > 5)
        delete m_contextMenus.takeFirst().data();
    return true;
}

// Counts the kept menus that still exist, whether or not they are open on the screen.
int CKrUIImpl::GetShownContextMenuCount() const
{
    int count = 0;
    for (const QPointer<QMenu>& menu : m_contextMenus)
        if (menu)
            ++count;
    return count;
}
