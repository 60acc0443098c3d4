/*
 * Lets automation clients read and change popup menus, their entries and their place on the menu
 * bar. CKrAcadPopupMenus finds or adds menus of a group and keeps one wrapper for each in
 * m_wrappers; CKrAcadPopupMenu adds entries to a menu, and CKrAcadPopupMenuItem answers for one
 * entry. Methods reach the UI model's item through Bound(), change the model, and where the menu
 * bar is affected ask the UI to rebuild. The wrappers do not own the model's items, so each new
 * runtime item is either handed to KrAcadOwnEntry or deleted by the collection's FinalRelease.
 */
#include "KrAcadPopupMenus.h"
#include "KrAcadMenuGroups.h"
#include "KrActiveDocument.h"
#include "KrComApiFrame.h"
#include "KrComError.h"
#include "KrDIESELParser.h"
#include "KrUI.h"
#include "KrUIModel.h"
#include <memory>

namespace krcom_popup_menus {

// Whether the menu stands on the collection: the item itself, or one of the
// same id.
bool pmHolds(CKrUIMenuItemCollection* items, const CKrUIMenuItem* menu)
{
    // A null collection holds nothing, so callers can pass KrAcadMenuBarMenus() or a group's
    // collection unchecked.
    if (!items || !menu)
        return false;
    if (items->Contains(menu))
        return true;
    // An empty id is never searched for, since it would match any other item without one.
    return !menu->GetUID().isEmpty() && FindUIItemById(items, menu->GetUID()) != nullptr;
}

// The label without its first "&", the mnemonic marker.
QString pmWithoutMnemonic(const QString& label)
{
    QString text = label;
    // Only one marker goes: "E&xit" becomes "Exit", and "R&&D" becomes "R&D". A label without "&"
    // comes back unchanged.
    const int at = text.indexOf(QLatin1Char('&'));
    if (at >= 0)
        text.remove(at, 1);
    return text;
}

// Rebuilds the menus: the ribbon while it is shown, else the menu bar.
void pmRebuild(CKrUI& ui, bool ribbonShown)
{
    if (ribbonShown)
        ui.UpdateRibbon();
    else
        ui.UpdateMenus();
}

} // namespace krcom_popup_menus

using namespace krcom_popup_menus;

// ---------------------------------------------------------------------------
// One entry of a popup menu

void CKrAcadPopupMenuItem::FinalRelease()
{
    // Drops this entry's reference on the cached sub-menu object before the base cleans up; a
    // client that still holds the sub-menu keeps it alive through its own reference.
    m_subMenu.Release();
    CKrAcadEntryWrapper::FinalRelease();
}

HRESULT CKrAcadPopupMenuItem::get_Label(BSTR* label)
{
    return KR_COM_API_CALL("get_Label", [&] { return HandOutName(label); });
}

HRESULT CKrAcadPopupMenuItem::put_Label(BSTR label)
{
    return KR_COM_API_CALL("put_Label", [&] { return PutName(label); });
}

HRESULT CKrAcadPopupMenuItem::get_Enable(VARIANT_BOOL* enable)
{
    return KR_COM_API_CALL("get_Enable", [&]() -> HRESULT {
        if (!enable)
            return E_INVALIDARG;
        // A leading "~" marks a disabled entry.
        *enable = KrAcadBool(!QString(Bound().GetName()).startsWith(QLatin1Char('~')));
        return S_OK;
    });
}

HRESULT CKrAcadPopupMenuItem::put_Enable(VARIANT_BOOL enable)
{
    return KR_COM_API_CALL("put_Enable", [&]() -> HRESULT {
        Bound().SetEnabled(enable == VARIANT_TRUE);
        return S_OK;
    });
}

HRESULT CKrAcadPopupMenuItem::get_Check(VARIANT_BOOL* check)
{
    return KR_COM_API_CALL("get_Check", [&]() -> HRESULT {
        if (!check)
            return E_INVALIDARG;
        *check = KrAcadBool(Bound().IsChecked());
        return S_OK;
    });
}

HRESULT CKrAcadPopupMenuItem::put_Check(VARIANT_BOOL check)
{
    return KR_COM_API_CALL("put_Check", [&]() -> HRESULT {
        Bound().SetChecked(check == VARIANT_TRUE);
        return S_OK;
    });
}

HRESULT CKrAcadPopupMenuItem::get_Type(LONG* type)
{
    return KR_COM_API_CALL("get_Type", [&]() -> HRESULT {
        if (!type)
            return E_INVALIDARG;
        // The separator test has to come first: a separator must report 1 whatever IsEmpty says of
        // it. An entry reported as 0 is also one that get_SubMenu refuses.
        CKrUIMenuItem& item = Bound();
        // 0 a command, 1 a separator, 2 a sub-menu.
        if (item.IsSeparator())
            *type = 1;
        else if (item.IsEmpty())
            *type = 0;
        else
            *type = 2;
        return S_OK;
    });
}

HRESULT CKrAcadPopupMenuItem::get_SubMenu(IDispatch** menu)
{
    return KR_COM_API_CALL("get_SubMenu", [&]() -> HRESULT {
        if (!menu)
            return E_INVALIDARG;
        *menu = nullptr;
        CKrUIMenuItem& item = Bound();
        // The same two tests as in get_Type, so an object is handed out exactly for the entries of
        // type 2.
        if (item.IsEmpty() || item.IsSeparator())
            return E_FAIL;
        // The sub-menu object is made at the first request and kept, so repeated calls give the
        // client the same object.
        if (!m_subMenu) {
            const HRESULT hr = KrComNewObject(m_subMenu);
            if (FAILED(hr))
                return hr;
        }
        // Bound anew at each call, because the kept object may have lost its item or this entry
        // may stand for another one by now.
        m_subMenu->SetItem(&item);
        return m_subMenu->QueryInterface(IAcadPopupMenu::iid(), reinterpret_cast<void**>(menu));
    });
}

// Differs from the label in that the name is evaluated as DIESEL first and its prefix is stripped
// afterwards. The order matters, as the expression itself may produce the prefix.
HRESULT CKrAcadPopupMenuItem::get_Caption(BSTR* caption)
{
    return KR_COM_API_CALL("get_Caption", [&]() -> HRESULT {
        CKrUIMenuItem& item = Bound();
        CKrDocument* document = ACTIVE_DOCUMENT();
        // The DIESEL parser works on a document, so without an active one there is no caption.
        if (!document)
            return E_FAIL;
        CKrDIESELParser diesel(document, 1);
        const CKrString evaluated = diesel.ParseString(item.GetName());
        CKrString text;
        // Filled by the prefix parser but not used here; the caption carries the text alone.
        bool disabled = false, checked = false;
        ParseMenuLabelPrefix(evaluated, text, disabled, checked);
        return KrAcadHandOutText(text, caption);
    });
}

HRESULT CKrAcadPopupMenuItem::get_EndSubMenuLevel(LONG*)
{
    return E_NOTIMPL;
}

HRESULT CKrAcadPopupMenuItem::put_EndSubMenuLevel(LONG)
{
    return E_NOTIMPL;
}

// ---------------------------------------------------------------------------
// One popup menu

HRESULT CKrAcadPopupMenu::get_NameNoMnemonic(BSTR* name)
{
    return KR_COM_API_CALL("get_NameNoMnemonic",
                           [&] { return KrAcadHandOutText(pmWithoutMnemonic(Bound().GetName()), name); });
}

HRESULT CKrAcadPopupMenu::get_ShortcutMenu(VARIANT_BOOL* shortcut)
{
    return KR_COM_API_CALL("get_ShortcutMenu", [&]() -> HRESULT {
        if (!shortcut)
            return E_INVALIDARG;
        const CKrUIMenuItem& menu = Bound();
        bool found = false;
        // Looks through the context menus of all loaded groups, not just the group this menu came
        // from, and stops at the first hit.
        for (CKrUIGroup* group : KrAcadLoadedGroups())
            if (pmHolds(group->GetContextMenus(), &menu)) {
                found = true;
                break;
            }
        *shortcut = KrAcadBool(found);
        return S_OK;
    });
}

HRESULT CKrAcadPopupMenu::get_OnMenuBar(VARIANT_BOOL* onMenuBar)
{
    return KR_COM_API_CALL("get_OnMenuBar", [&]() -> HRESULT {
        if (!onMenuBar)
            return E_INVALIDARG;
        *onMenuBar = KrAcadBool(pmHolds(KrAcadMenuBarMenus(), &Bound()));
        return S_OK;
    });
}

HRESULT CKrAcadPopupMenu::AddMenuItem(VARIANT index, BSTR label, BSTR macro, IAcadPopupMenuItem** result)
{
    return KR_COM_API_CALL("AddMenuItem", [&]() -> HRESULT {
        // The arguments first: a failed call makes nothing.
        if (!result)
            return E_INVALIDARG;
        *result = nullptr;
        CKrUIMenuItem& menu = Bound();
        // An index that cannot be coerced throws here, before a runtime item exists that would
        // have to be taken back.
        const USHORT position = KrAcadPosition(index);
        CKrUI& ui = KrAcadRequireUI();
        CKrUIMenuItem* item = ui.CreateRuntimeMenuItem(0);
        if (!item)
            return E_FAIL;
        // The macro lives in a definition with an id of its own, while the label is set on the
        // item.
        CKrUIItemDefinition* definition = ui.CreateRuntimeItemDefinition(ui.CreateUID());
        const CKrString command(KrQStringFromBstr(macro));
        definition->SetCommand(command);
        item->SetDefinition(definition);
        item->SetName(CKrString(KrQStringFromBstr(label)));
        if (!KrAcadInsertAt(menu.GetItems(), position, item)) {
            // The item lets go of the definition before either is deleted, so that it never points
            // to a deleted one.
            item->SetDefinition(nullptr);
            ui.DeleteMenuItem(item);
            ui.DeleteItemDefinition(definition);
            return E_FAIL;
        }
        // Ownership passes only after the insertion has succeeded; until then this method deletes
        // what it made. From here on automation deletes the item and its definition together.
        KrAcadOwnEntry(item, definition);
        return HandOutEntry(item, result);
    });
}

HRESULT CKrAcadPopupMenu::AddSubMenu(VARIANT index, BSTR label, IDispatch** result)
{
    return KR_COM_API_CALL("AddSubMenu", [&]() -> HRESULT {
        if (!result)
            return E_INVALIDARG;
        *result = nullptr;
        CKrUIMenuItem& menu = Bound();
        const USHORT position = KrAcadPosition(index);
        CKrUI& ui = KrAcadRequireUI();
        CKrUIMenuItem* item = ui.CreateRuntimeMenuItem(0);
        if (!item)
            return E_FAIL;
        item->SetName(CKrString(KrQStringFromBstr(label)));
        // A sub-menu runs no command, so it has no definition, and KrAcadOwnEntry below is given
        // null for it.
        item->SetDefinition(nullptr);
        if (!KrAcadInsertAt(menu.GetItems(), position, item)) {
            ui.DeleteMenuItem(item);
            return E_FAIL;
        }
        KrAcadOwnEntry(item, nullptr);
        CComPtr<CComObject<CKrAcadPopupMenu>> wrapper;
        const HRESULT hr = KrComNewObject(wrapper);
        if (FAILED(hr))
            return hr;
        wrapper->SetItem(item);
        // This wrapper is in no map, so nobody would tell it when its parent goes; it therefore
        // holds a reference on the parent.
        wrapper->SetParent(static_cast<IAcadPopupMenu*>(this), true);
        return wrapper->QueryInterface(IAcadPopupMenu::iid(), reinterpret_cast<void**>(result));
    });
}

HRESULT CKrAcadPopupMenu::AddSeparator(VARIANT index, IAcadPopupMenuItem** result)
{
    return KR_COM_API_CALL("AddSeparator", [&]() -> HRESULT {
        if (!result)
            return E_INVALIDARG;
        *result = nullptr;
        CKrUIMenuItem& menu = Bound();
        const USHORT position = KrAcadPosition(index);
        CKrUI& ui = KrAcadRequireUI();
        CKrUIMenuItem* item = ui.CreateRuntimeMenuItem(0);
        if (!item)
            return E_FAIL;
        item->MakeSeparator();
        if (!KrAcadInsertAt(menu.GetItems(), position, item)) {
            ui.DeleteMenuItem(item);
            return E_FAIL;
        }
        // A separator has no definition to own either, hence the null.
        KrAcadOwnEntry(item, nullptr);
        return HandOutEntry(item, result);
    });
}

HRESULT CKrAcadPopupMenu::InsertInMenuBar(VARIANT index)
{
    return KR_COM_API_CALL("InsertInMenuBar", [&]() -> HRESULT {
        CKrUIMenuItem& menu = Bound();
        CKrUI& ui = KrAcadRequireUI();
        CKrUIMenuItemCollection* bar = KrAcadMenuBarMenus();
        if (!bar)
            return E_FAIL;
        // The ribbon state decides both how strictly the index is read and which part of the
        // interface is rebuilt.
        const bool ribbonShown = KrReadVariableNumber("RIBBONSTATE") != 0;
        unsigned position = 0;
        USHORT coerced = 0;
        // Recognises negative numbers only in these three integer types passed by value; other
        // types are left to the coercion.
        const bool negative = (index.vt == VT_I2 && index.iVal < 0) || (index.vt == VT_I4 && index.lVal < 0) ||
                              (index.vt == VT_I8 && index.llVal < 0);
        // While the ribbon is shown, an unusable index means "at the end": on a bar of five menus,
        // -1 gives position 5, which appends. Without the ribbon the same index goes to
        // KrAcadPosition, which throws when the coercion fails.
        if (ribbonShown && negative)
            position = bar->GetCount();
        else if (ribbonShown && !KrAcadTryPosition(index, coerced))
            position = bar->GetCount();
        else
            position = ribbonShown ? coerced : KrAcadPosition(index);
        // A refusal, as for a menu that is on the bar already, is not an error: the menu stays
        // where it is and the call still succeeds.
        KrAcadInsertAt(bar, position, &menu);
        pmRebuild(ui, ribbonShown);
        return S_OK;
    });
}

HRESULT CKrAcadPopupMenu::RemoveFromMenuBar()
{
    return KR_COM_API_CALL("RemoveFromMenuBar", [&]() -> HRESULT {
        CKrUIMenuItem& menu = Bound();
        CKrUI& ui = KrAcadRequireUI();
        // Takes the menu off the bar only; the menu itself and its group are left as they are.
        // Without a menu bar the call still succeeds.
        if (CKrUIMenuItemCollection* bar = KrAcadMenuBarMenus())
            bar->Remove(&menu);
        ui.UpdateMenus();
        return S_OK;
    });
}

// ---------------------------------------------------------------------------
// The popup menus of a group

void CKrAcadPopupMenus::FinalRelease()
{
    // The runtime menus made here leave the model with the collection.
    CKrUI* ui = KrAcadUI();
    // The order of the tests matters: a menu that the model deleted leaves its old address as the
    // key, and only a wrapper still bound to that address shows that menu may be dereferenced for
    // IsRuntime.
    for (const auto& [menu, wrapper] : m_wrappers.Entries())
        if (ui && wrapper->GetItem() == menu && menu->IsRuntime()) {
            if (m_item)
                m_item->GetMenus()->Remove(menu);
            // The menu is taken out of the group's collection first, so that the collection is not
            // left with a pointer to a deleted item.
            ui->DeleteMenuItem(menu);
        }
    // Clients may still hold wrappers, and these name this object without a reference, so they
    // must forget it before it goes. The group is released last because the loop above needs
    // m_item.
    m_wrappers.ForgetParent();
    m_wrappers.Clear();
    SetGroup(nullptr);
}

// Gives the one wrapper that stands for the menu, bound and with its parent set. The reference
// stays with the map: a caller that hands the wrapper out has to add its own, as Item does through
// QueryInterface.
HRESULT CKrAcadPopupMenus::Wrapper(CKrUIMenuItem* menu, CComObject<CKrAcadPopupMenu>** wrapper)
{
    const HRESULT hr = m_wrappers.Obtain(menu, wrapper);
    if (FAILED(hr))
        return hr;
    (*wrapper)->SetItem(menu);
    (*wrapper)->SetParent(static_cast<IAcadPopupMenus*>(this), false);
    return S_OK;
}

// Makes sure that every menu of the group has a wrapper, including those no client has asked for.
// Entries already in the map are kept.
void CKrAcadPopupMenus::RefreshMap()
{
    CKrUIGroup& group = Bound();
    for (CKrUIMenuItemCollection* menus : {group.GetMenus(), group.GetContextMenus()})
        for (unsigned i = 0; menus && i < menus->GetCount(); ++i)
            if (CKrUIMenuItem* menu = menus->GetAt(i)) {
                CComObject<CKrAcadPopupMenu>* wrapper = nullptr;
                // The result is not checked: a menu whose wrapper cannot be made is missing from
                // the enumeration, but does not stop it.
                Wrapper(menu, &wrapper);
            }
}

CKrUIMenuItem* CKrAcadPopupMenus::FindMenu(const QString& label) const
{
    // When a menu and a context menu share a name, the menu wins, in line with the order of
    // positions in Item.
    CKrUIGroup& group = Bound();
    CKrUIMenuItem* menu = group.GetMenus()->FindByName(CKrString(label));
    return menu ? menu : group.GetContextMenus()->FindByName(CKrString(label));
}

HRESULT CKrAcadPopupMenus::Item(VARIANT index, IAcadPopupMenu** item)
{
    return KR_COM_API_CALL("Item", [&]() -> HRESULT {
        if (!item)
            return E_INVALIDARG;
        *item = nullptr;
        CKrUIGroup& group = Bound();
        CKrUIMenuItem* menu = nullptr;
        USHORT position = 0;
        // The coercion is tried first and the label only when it fails, so a text that coerces to
        // a number is taken as a position.
        if (KrAcadTryPosition(index, position)) {
            // Positions run through the menus and on into the context menus: with 3 menus and 2
            // context menus, 4 is the context menu at 1, and 5 fails. The subtraction cannot wrap,
            // as it is reached only when position is at least menus.
            const unsigned menus = group.GetMenus()->GetCount();
            if (position < menus)
                menu = group.GetMenus()->GetAt(position);
            else if (position - menus < group.GetContextMenus()->GetCount())
                menu = group.GetContextMenus()->GetAt(position - menus);
        } else {
            menu = FindMenu(KrAcadText(index));
        }
        if (!menu)
            return E_FAIL;
        CComObject<CKrAcadPopupMenu>* wrapper = nullptr;
        const HRESULT hr = Wrapper(menu, &wrapper);
        if (FAILED(hr))
            return hr;
        return wrapper->QueryInterface(IAcadPopupMenu::iid(), reinterpret_cast<void**>(item));
    });
}

HRESULT CKrAcadPopupMenus::get__NewEnum(IUnknown** enumerator)
{
    return KR_COM_API_CALL("get__NewEnum", [&]() -> HRESULT {
        // Enumerate sees only what is in the map, so the map has to be filled first. The objects
        // come in the order of the items' addresses, which need not match the positions of Item.
        RefreshMap();
        return m_wrappers.Enumerate<IAcadPopupMenu>(enumerator);
    });
}

HRESULT CKrAcadPopupMenus::get_Count(LONG* count)
{
    return KR_COM_API_CALL("get_Count", [&]() -> HRESULT {
        if (!count)
            return E_INVALIDARG;
        // Counts the same two collections that Item addresses, so valid positions run from 0 to
        // the count less one.
        CKrUIGroup& group = Bound();
        *count = LONG(group.GetMenus()->GetCount() + group.GetContextMenus()->GetCount());
        return S_OK;
    });
}

HRESULT CKrAcadPopupMenus::Add(BSTR name, IAcadPopupMenu** result)
{
    return KR_COM_API_CALL("Add", [&]() -> HRESULT {
        if (!result)
            return E_INVALIDARG;
        *result = nullptr;
        CKrUIGroup& group = Bound();
        CKrUI& ui = KrAcadRequireUI();
        // The wrapper is made before the menu, so running out of memory here leaves nothing behind
        // in the model.
        CComPtr<CComObject<CKrAcadPopupMenu>> wrapper;
        HRESULT hr = KrComNewObject(wrapper);
        if (FAILED(hr))
            return hr;
        CKrUIMenuItem* menu = ui.CreateRuntimeMenuItem(0);
        if (!menu)
            return E_FAIL;
        menu->SetName(CKrString(KrQStringFromBstr(name)));
        // New menus go at the end of the ordinary menus, which moves the positions of all context
        // menus up by one. A menu the group refuses is deleted at once.
        if (!group.GetMenus()->Add(menu)) {
            ui.DeleteMenuItem(menu);
            return E_FAIL;
        }
        wrapper->SetItem(menu);
        wrapper->SetParent(static_cast<IAcadPopupMenus*>(this), false);
        // Entered in the map, which takes its own reference, so that Item finds this same wrapper
        // again and FinalRelease can delete the runtime menu.
        m_wrappers.Enter(menu, wrapper);
        return wrapper->QueryInterface(IAcadPopupMenu::iid(), reinterpret_cast<void**>(result));
    });
}

HRESULT CKrAcadPopupMenus::InsertMenuInMenuBar(BSTR name, VARIANT index)
{
    return KR_COM_API_CALL("InsertMenuInMenuBar", [&]() -> HRESULT {
        // Here the index is coerced strictly whether or not the ribbon is shown, and a bad one
        // throws before anything is changed.
        const USHORT position = KrAcadPosition(index);
        CKrUI& ui = KrAcadRequireUI();
        CKrUIMenuItemCollection* bar = KrAcadMenuBarMenus();
        if (!bar)
            return E_FAIL;
        // An unknown name is no error: nothing is inserted, the menus are updated all the same and
        // the call succeeds.
        if (CKrUIMenuItem* menu = FindMenu(KrQStringFromBstr(name)))
            KrAcadInsertAt(bar, position, menu);
        ui.UpdateMenus();
        return S_OK;
    });
}

HRESULT CKrAcadPopupMenus::RemoveMenuFromMenuBar(VARIANT index)
{
    return KR_COM_API_CALL("RemoveMenuFromMenuBar", [&]() -> HRESULT {
        CKrUI& ui = KrAcadRequireUI();
        CKrUIMenuItemCollection* bar = KrAcadMenuBarMenus();
        if (!bar)
            return E_FAIL;
        CKrUIMenuItem* menu = nullptr;
        USHORT position = 0;
        // Position and name both refer to the menu bar, not to this group, so a menu of another
        // group can be taken off too. A position past the end finds nothing.
        if (KrAcadTryPosition(index, position))
            menu = position < bar->GetCount() ? bar->GetAt(position) : nullptr;
        else
            menu = bar->FindByName(CKrString(KrAcadText(index)));
        // Nothing found means nothing to rebuild, and the call still answers S_OK.
        if (menu) {
            bar->Remove(menu);
            ui.UpdateMenus();
        }
        return S_OK;
    });
}
