/*
 * Exposes the user-interface model's toolbars and their entries to automation clients through
 * wrappers for the collection, a toolbar and an entry. Methods reach the model object through
 * Bound(); those about placing and size go on through Live() to the widget on screen, while
 * visibility is left to the toolbar registry. New buttons and separators are inserted into the
 * model first, then registered with KrAcadOwnEntry, and handed out last. The collection keeps its
 * toolbar wrappers in m_wrappers by model item, and its final release uses that list to delete the
 * runtime toolbars.
 */
#include "KrAcadToolbars.h"
#include "KrAcadMenuGroups.h"
#include "KrComApiFrame.h"
#include "KrComError.h"
#include "KrToolBars.h"
#include "KrUI.h"
#include <QToolBar>
#include <climits>

namespace krcom_toolbars {

// The dock-status codes (0 top, 1 bottom, 2 left, 3 right, 4 floating) as
// the live toolbar's placing codes (0 float, 1 left, 2 right, 3 top, 4
// bottom).
// Where a toolbar's top-left corner is: on the screen, asked of the window
// system, when it floats (a window manager's frame leaves the toolkit's own
// idea of it behind); in the main window when it is docked.
QPoint toolbarCorner(const QWidget* widget)
{
    // A toolbar docked at (0, 30) in its parent gives 0 and 30 wherever the main window stands;
    // one floating with its corner at screen point (400, 300) gives 400 and 300.
    return widget->isWindow() ? widget->mapToGlobal(QPoint(0, 0)) : widget->pos();
}

// Side 0 (top) becomes 3, for example. Every value outside 0 to 3 becomes 0, so 4 floats the
// toolbar, and so does a stray -1 or 99; Dock relies on this and does no range check of its own.
int tbPlacingCode(LONG side)
{
    switch (side) {
    case 0:
        return 3;
    case 1:
        return 4;
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        return 0;
    }
}

// A main-window toolbar area (Qt::ToolBarArea) as a dock-status code; -1
// for none.
LONG tbStatusOfArea(int area)
{
    // Only the four single areas have a code. Floating (4) is not produced here because
    // get_DockStatus settles it beforehand, and it turns the -1 into E_FAIL.
    switch (area) {
    case Qt::TopToolBarArea:
        return 0;
    case Qt::BottomToolBarArea:
        return 1;
    case Qt::LeftToolBarArea:
        return 2;
    case Qt::RightToolBarArea:
        return 3;
    default:
        return -1;
    }
}

} // namespace krcom_toolbars

using namespace krcom_toolbars;

// ---------------------------------------------------------------------------
// One entry of a toolbar

HRESULT CKrAcadToolbarItem::get_Name(BSTR* name)
{
    return KR_COM_API_CALL("get_Name", [&] { return HandOutName(name); });
}

HRESULT CKrAcadToolbarItem::put_Name(BSTR name)
{
    return KR_COM_API_CALL("put_Name", [&] { return PutName(name); });
}

HRESULT CKrAcadToolbarItem::get_Type(LONG* type)
{
    return KR_COM_API_CALL("get_Type", [&]() -> HRESULT {
        if (!type)
            return E_INVALIDARG;
        // The separator mark is asked before the type because AddSeparator creates its item as
        // kButton and marks it afterwards. A flyout is known by its type or by a non-empty flyout
        // target, so a button-type item with a target gives 3, not 0.
        CKrUIToolbarItem& item = Bound();
        // 0 a button, 1 a separator, 2 a control, 3 a flyout.
        if (item.IsSeparator())
            *type = 1;
        else if (item.GetType() == CKrUIToolbarItem::kControl)
            *type = 2;
        else if (item.GetType() == CKrUIToolbarItem::kFlyout || !item.GetFlyoutTarget().isEmpty())
            *type = 3;
        else
            *type = 0;
        return S_OK;
    });
}

HRESULT CKrAcadToolbarItem::get_Flyout(IDispatch** toolbar)
{
    return KR_COM_API_CALL("get_Flyout", [&] { return HandOutParent(toolbar); });
}

HRESULT CKrAcadToolbarItem::GetBitmaps(BSTR* smallIcon, BSTR* largeIcon)
{
    return KR_COM_API_CALL("GetBitmaps", [&]() -> HRESULT {
        if (!smallIcon || !largeIcon)
            return E_INVALIDARG;
        // The definition keeps two image names: the small image is its
        // light-theme name, the large its dark-theme name.
        CKrUIItemDefinition* definition = Bound().GetDefinition();
        // Without a definition there is nowhere to read image names from, so the call fails
        // instead of handing out empty texts.
        if (!definition)
            return E_FAIL;
        CKrString resource;
        const QString small = definition->GetLightIconName(resource);
        const QString large = definition->GetDarkIconName(resource);
        // The first failure ends the work and is what the client gets back; the large name is
        // handed out only after the small one succeeded.
        HRESULT hr = KrAcadHandOutText(small, smallIcon);
        if (SUCCEEDED(hr))
            hr = KrAcadHandOutText(large, largeIcon);
        return hr;
    });
}

HRESULT CKrAcadToolbarItem::SetBitmaps(BSTR smallIcon, BSTR largeIcon)
{
    return KR_COM_API_CALL("SetBitmaps", [&]() -> HRESULT {
        CKrUIItemDefinition* definition = Bound().GetDefinition();
        if (!definition)
            return E_FAIL;
        // Uses the same pairing as GetBitmaps, large with dark and small with light, so the two
        // methods must change together. Both images are written on each call; a client that wants
        // to change one has to pass the other's current name too.
        definition->SetDarkIcon(CKrString(KrQStringFromBstr(largeIcon)), CKrString());
        definition->SetLightIcon(CKrString(KrQStringFromBstr(smallIcon)), CKrString());
        return S_OK;
    });
}

HRESULT CKrAcadToolbarItem::AttachToolbarToFlyout(BSTR, BSTR)
{
    return E_NOTIMPL;
}

// ---------------------------------------------------------------------------
// One toolbar

CKrToolBar& CKrAcadToolbar::Live() const
{
    // Finds the on-screen toolbar by the bound item's object name. It throws instead of returning
    // null, so the callers here, which all run inside KR_COM_API_CALL, use the result without a
    // check of their own.
    CKrUIToolbarItem& item = Bound();
    CKrToolBars* registry = krToolBars();
    CKrToolBar* live = registry ? registry->FindToolBar(item.GetObjectName()) : nullptr;
    // A matching name is not enough: the live toolbar must belong to this very item, or a call
    // could move another item's toolbar of the same name. The widget is checked as well because
    // callers dereference it at once.
    if (!live || live->GetItem() != &item || !live->GetWidget())
        throw KrComError(E_FAIL);
    return *live;
}

HRESULT CKrAcadToolbar::get_Visible(VARIANT_BOOL* visible)
{
    return KR_COM_API_CALL("get_Visible", [&]() -> HRESULT {
        if (!visible)
            return E_INVALIDARG;
        // Asks the registry and not Live(), so with no registry the toolbar simply reads as
        // hidden, with S_OK.
        CKrToolBars* registry = krToolBars();
        *visible = KrAcadBool(registry && registry->IsToolBarVisible(&Bound()));
        return S_OK;
    });
}

HRESULT CKrAcadToolbar::put_Visible(VARIANT_BOOL visible)
{
    return KR_COM_API_CALL("put_Visible", [&]() -> HRESULT {
        // VARIANT_TRUE is -1, so a client that passes 1 gets S_OK and the toolbar stays as it was.
        CKrUIToolbarItem& item = Bound();
        // Only the two boolean values act; any other changes nothing.
        if (visible != VARIANT_TRUE && visible != VARIANT_FALSE)
            return S_OK;
        CKrToolBars* registry = krToolBars();
        if (!registry)
            return E_FAIL;
        registry->SetToolBarVisible(&item, visible == VARIANT_TRUE);
        return S_OK;
    });
}

HRESULT CKrAcadToolbar::get_DockStatus(LONG* status)
{
    return KR_COM_API_CALL("get_DockStatus", [&]() -> HRESULT {
        if (!status)
            return E_INVALIDARG;
        CKrToolBar& live = Live();
        // Floating is tested before the area because tbStatusOfArea has no code for it.
        if (live.IsFloating()) {
            *status = 4;
            return S_OK;
        }
        const LONG code = tbStatusOfArea(live.GetArea());
        if (code < 0)
            return E_FAIL;
        *status = code;
        return S_OK;
    });
}

HRESULT CKrAcadToolbar::get_LargeButtons(VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT CKrAcadToolbar::get_left(LONG* left)
{
    return KR_COM_API_CALL("get_left", [&]() -> HRESULT {
        if (!left)
            return E_INVALIDARG;
        *left = toolbarCorner(Live().GetWidget()).x();
        return S_OK;
    });
}

HRESULT CKrAcadToolbar::put_left(LONG left)
{
    return KR_COM_API_CALL("put_left", [&]() -> HRESULT {
        QToolBar* widget = Live().GetWidget();
        // move() sets both coordinates at once, so the present y is fed back to keep the vertical
        // place. pos() is the right source for it, since it uses the same coordinates as move().
        widget->move(int(left), widget->pos().y());
        return S_OK;
    });
}

HRESULT CKrAcadToolbar::get_top(LONG* top)
{
    return KR_COM_API_CALL("get_top", [&]() -> HRESULT {
        if (!top)
            return E_INVALIDARG;
        *top = toolbarCorner(Live().GetWidget()).y();
        return S_OK;
    });
}

HRESULT CKrAcadToolbar::put_top(LONG top)
{
    return KR_COM_API_CALL("put_top", [&]() -> HRESULT {
        QToolBar* widget = Live().GetWidget();
        // The mirror of put_left: with pos() at (40, 60), a new top of 100 moves the widget to
        // (40, 100).
        widget->move(widget->pos().x(), int(top));
        return S_OK;
    });
}

HRESULT CKrAcadToolbar::get_Width(LONG* width)
{
    // geometry() leaves out a window frame, so a floating toolbar reports the width of the toolbar
    // alone; get_Height measures the same way.
    return KR_COM_API_CALL("get_Width", [&]() -> HRESULT {
        if (!width)
            return E_INVALIDARG;
        *width = Live().GetWidget()->geometry().width();
        return S_OK;
    });
}

HRESULT CKrAcadToolbar::get_Height(LONG* height)
{
    return KR_COM_API_CALL("get_Height", [&]() -> HRESULT {
        if (!height)
            return E_INVALIDARG;
        *height = Live().GetWidget()->geometry().height();
        return S_OK;
    });
}

HRESULT CKrAcadToolbar::get_FloatingRows(LONG*)
{
    return E_NOTIMPL;
}

HRESULT CKrAcadToolbar::put_FloatingRows(LONG)
{
    return E_NOTIMPL;
}

HRESULT CKrAcadToolbar::get_HelpString(BSTR*)
{
    return E_NOTIMPL;
}

HRESULT CKrAcadToolbar::put_HelpString(BSTR)
{
    return E_NOTIMPL;
}

HRESULT CKrAcadToolbar::AddToolbarButton(VARIANT index, BSTR name, BSTR help, BSTR macro, VARIANT,
                                         IAcadToolbarItem** result)
{
    // The new button is two model objects: the item carries the name, and its definition carries
    // the macro and the help text. The unnamed fifth argument is ignored.
    return KR_COM_API_CALL("AddToolbarButton", [&]() -> HRESULT {
        if (!result)
            return E_INVALIDARG;
        *result = nullptr;
        CKrUIToolbarItem& toolbar = Bound();
        // A position that is no number appends.
        USHORT position = USHRT_MAX;
        // USHRT_MAX is set again after a failed reading, so whatever the attempt left in position
        // cannot be taken for a real place.
        if (!KrAcadTryPosition(index, position))
            position = USHRT_MAX;
        CKrUI& ui = KrAcadRequireUI();
        CKrUIToolbarItem* button = ui.CreateRuntimeToolbarItem(CKrUIToolbarItem::kButton);
        // Each button gets a definition of its own under a fresh UID, so changing its images or
        // command later does not touch another added button.
        CKrUIItemDefinition* definition = ui.CreateRuntimeItemDefinition(ui.CreateUID());
        definition->SetCommand(CKrString(KrQStringFromBstr(macro)));
        definition->SetDescription(CKrString(KrQStringFromBstr(help)));
        button->SetDefinition(definition);
        button->SetName(CKrString(KrQStringFromBstr(name)));
        // On failure everything made so far is taken back. The definition is detached before the
        // button is deleted, then deleted by itself, so the button does not go while still
        // referring to it.
        if (!KrAcadInsertAt(toolbar.GetItems(), position, button)) {
            button->SetDefinition(nullptr);
            ui.DeleteToolbarItem(button);
            ui.DeleteItemDefinition(definition);
            return E_FAIL;
        }
        // Registered only after the insertion succeeded, since the failure path above deletes both
        // objects itself. From here on the pair is disposed of by way of Delete and
        // KrAcadOwnEntryRemoved.
        KrAcadOwnEntry(button, definition);
        return HandOutEntry(button, result);
    });
}

HRESULT CKrAcadToolbar::AddSeparator(VARIANT index, IAcadToolbarItem** result)
{
    return KR_COM_API_CALL("AddSeparator", [&]() -> HRESULT {
        if (!result)
            return E_INVALIDARG;
        *result = nullptr;
        CKrUIToolbarItem& toolbar = Bound();
        USHORT position = USHRT_MAX;
        // Reads the position as AddToolbarButton does: an index that is no number appends the
        // separator.
        if (!KrAcadTryPosition(index, position))
            position = USHRT_MAX;
        CKrUI& ui = KrAcadRequireUI();
        // A separator begins as an ordinary button item and is marked before it is inserted, so
        // the toolbar does not receive it as a button.
        CKrUIToolbarItem* separator = ui.CreateRuntimeToolbarItem(CKrUIToolbarItem::kButton);
        separator->MakeSeparator();
        if (!KrAcadInsertAt(toolbar.GetItems(), position, separator)) {
            ui.DeleteToolbarItem(separator);
            return E_FAIL;
        }
        // No definition was created for the separator, hence the null beside it.
        KrAcadOwnEntry(separator, nullptr);
        return HandOutEntry(separator, result);
    });
}

HRESULT CKrAcadToolbar::Dock(LONG side)
{
    return KR_COM_API_CALL("Dock", [&]() -> HRESULT {
        CKrToolBar& live = Live();
        const CKrUIToolbarItem& item = Bound();
        // Side 1 (bottom) becomes placing code 4, and side 4 becomes 0, which floats the toolbar
        // with the item's default x and y as its place.
        live.DockAt(tbPlacingCode(side), item.GetDefaultXLocation(), item.GetDefaultYLocation());
        // Docking also shows the toolbar, even if it was hidden before the call; Float does the
        // same.
        live.GetWidget()->setVisible(true);
        return S_OK;
    });
}

HRESULT CKrAcadToolbar::Float(LONG top, LONG left, LONG)
{
    return KR_COM_API_CALL("Float", [&]() -> HRESULT {
        CKrToolBar& live = Live();
        // The client gives top before left, while DockAt takes x before y, so the two change
        // places: Float(100, 40, n) puts the toolbar at x 40, y 100. The third argument is
        // ignored.
        live.DockAt(0, int(left), int(top));
        live.GetWidget()->setVisible(true);
        return S_OK;
    });
}

HRESULT CKrAcadToolbar::Delete()
{
    return KR_COM_API_CALL("Delete", [&]() -> HRESULT {
        CKrUIToolbarItem& item = Bound();
        // A button of a toolbar leaves it; a toolbar of a group is taken off
        // the screen and out of the group and the workspaces, and deleted.
        if (CKrUIToolbarItem* parent = item.GetParent()) {
            // Leaving the parent comes first, because the item may be gone once
            // KrAcadOwnEntryRemoved has run; nothing may use it after that call.
            parent->GetItems()->Remove(&item);
            // A button that automation added goes, with its definition,
            // once no wrapper stands for it.
            KrAcadOwnEntryRemoved(&item);
            return S_OK;
        }
        KrAcadRequireUI().RemoveToolBar(&item);
        return S_OK;
    });
}

// ---------------------------------------------------------------------------
// The toolbars of a group

void CKrAcadToolbars::FinalRelease()
{
    // The runtime toolbars made here leave the model (and the screen) with
    // the collection.
    CKrUI* ui = KrAcadUI();
    // The order of the tests matters: the wrapper must still be bound to the listed toolbar before
    // that pointer is dereferenced by IsRuntime(). Toolbars that are not runtime ones stay in the
    // model, and without a user interface nothing is deleted.
    for (const auto& [toolbar, wrapper] : m_wrappers.Entries())
        if (ui && wrapper->GetItem() == toolbar && toolbar->IsRuntime())
            ui->DeleteToolbarItem(toolbar);
    // Item and Add gave the wrappers this collection as their parent, so that link is cut while
    // the list still names them, before Clear empties it.
    m_wrappers.ForgetParent();
    m_wrappers.Clear();
    SetGroup(nullptr);
}

HRESULT CKrAcadToolbars::Item(VARIANT index, IAcadToolbar** item)
{
    return KR_COM_API_CALL("Item", [&]() -> HRESULT {
        if (!item)
            return E_INVALIDARG;
        *item = nullptr;
        CKrUIToolbarItemCollection* toolbars = Bound().GetToolbars();
        CKrUIToolbarItem* toolbar = nullptr;
        USHORT position = 0;
        // An index that reads as a number is a zero-based position and is not tried as a name.
        // With three toolbars 0 to 2 are found, while 3 gives null and so E_FAIL.
        if (KrAcadTryPosition(index, position))
            toolbar = position < toolbars->GetCount() ? toolbars->GetAt(position) : nullptr;
        else
            toolbar = toolbars->FindByName(CKrString(KrAcadText(index)));
        if (!toolbar)
            return E_FAIL;
        CComObject<CKrAcadToolbar>* wrapper = nullptr;
        // Wrappers are obtained by model toolbar. The item and parent are set on every call, so it
        // makes no difference below whether the wrapper is new or was already listed.
        const HRESULT hr = m_wrappers.Obtain(toolbar, &wrapper);
        if (FAILED(hr))
            return hr;
        wrapper->SetItem(toolbar);
        wrapper->SetParent(static_cast<IAcadToolbars*>(this), false);
        return wrapper->QueryInterface(IAcadToolbar::iid(), reinterpret_cast<void**>(item));
    });
}

HRESULT CKrAcadToolbars::get__NewEnum(IUnknown** enumerator)
{
    return KR_COM_API_CALL("get__NewEnum", [&] { return m_wrappers.Enumerate<IAcadToolbar>(enumerator); });
}

HRESULT CKrAcadToolbars::get_Count(LONG* count)
{
    return KR_COM_API_CALL("get_Count", [&]() -> HRESULT {
        if (!count)
            return E_INVALIDARG;
        *count = LONG(Bound().GetToolbars()->GetCount());
        return S_OK;
    });
}

HRESULT CKrAcadToolbars::get_LargeButtons(VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT CKrAcadToolbars::put_LargeButtons(VARIANT_BOOL)
{
    return E_NOTIMPL;
}

HRESULT CKrAcadToolbars::Add(BSTR name, IAcadToolbar** result)
{
    return KR_COM_API_CALL("Add", [&]() -> HRESULT {
        if (!result)
            return E_INVALIDARG;
        *result = nullptr;
        CKrUIGroup& group = Bound();
        CKrUI& ui = KrAcadRequireUI();
        // The wrapper is made before the model toolbar, so a failure here leaves nothing in the
        // model to undo. The smart pointer releases it if a later step fails.
        CComPtr<CComObject<CKrAcadToolbar>> wrapper;
        const HRESULT hr = KrComNewObject(wrapper);
        if (FAILED(hr))
            return hr;
        CKrUIToolbarItem* toolbar = ui.CreateRuntimeToolbarItem(CKrUIToolbarItem::kButton);
        toolbar->SetName(CKrString(KrQStringFromBstr(name)));
        // The name the main window's registry keeps its live toolbar under.
        toolbar->SetObjectName(CKrString(QString(group.GetId()) + QLatin1Char('_') + QString(ui.CreateUID())));
        // Shown, it docks at the top in a row of its own below the toolbars
        // there (floating at its default location it would cover them);
        // Dock and Float still take it to its default location.
        toolbar->SetOrientation(CKrUIToolbarItem::kTop);
        const CKrToolBars* registry = krToolBars();
        // The number of toolbar widgets serves as the row number: with five of them the new
        // toolbar asks for row 5, past rows 0 to 4 even if each stands in its own row.
        toolbar->SetDockRow(registry ? int(registry->GetToolBarWidgets().size()) : 0);
        toolbar->SetDockColumn(0);
        // The group did not take the toolbar, so it is still this method's to delete.
        if (!group.GetToolbars()->Add(toolbar)) {
            ui.DeleteToolbarItem(toolbar);
            return E_FAIL;
        }
        wrapper->SetItem(toolbar);
        wrapper->SetParent(static_cast<IAcadToolbars*>(this), false);
        // Entered only once the group holds the toolbar. The entry is also what lets FinalRelease
        // find this runtime toolbar and delete it.
        m_wrappers.Enter(toolbar, wrapper);
        return wrapper->QueryInterface(IAcadToolbar::iid(), reinterpret_cast<void**>(result));
    });
}
