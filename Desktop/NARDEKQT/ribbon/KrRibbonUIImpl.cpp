/*
 * Makes and deletes the ribbon's parts for callers that see just the abstract item classes. Tabs,
 * panels, rows and row items get their id from builderNamed on the way out. A row item's kind is
 * first checked by builderMakes, then looked up in the table of registered makers, and last in the
 * built-in switch. The table is one for the whole process, so a maker has to be registered before
 * the first item of its kind is asked for. Deletion goes the other way, from the abstract item to
 * the Qt object behind it.
 */
#include "KrRibbonUIImpl.h"
#include "KrObjectAnnotationContext.h"
#include "KrRibbonButtonLineEdit.h"
#include "KrApplication.h"
#include "KrBEditUIReactor.h"
#include "KrRibbonTracker.h"
#include "KrRibbonBarImpl.h"
#include "KrRibbonButtonImpl.h"
#include "KrRibbonComboBoxes.h"
#include "KrRibbonModule.h"
#include "KrRibbonSliders.h"
#include "KrRibbonPanelImpl.h"
#include "KrRibbonRowImpl.h"
#include "KrRibbonRowItems.h"
#include "KrRibbonSplitButtonImpl.h"
#include "KrRibbonToggleButtonImpl.h"
#include "KrRibbonStyles.h"
#include "KrRibbonTabImpl.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUIRibbonItems.h"
#include <QMainWindow>
#include <QUuid>
#include <map>

namespace {
// The map is built on the first call, so a registration that runs during another file's static
// initialisation already finds it constructed.
std::map<uint32_t, KrRibbonRowItemMaker>& rowItemMakers()
{
    static std::map<uint32_t, KrRibbonRowItemMaker> makers;
    return makers;
}

// A new unique id from the UI manager (one of the same form without it).
CKrString builderNewId()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (CKrUI* ui = services ? services->GetUI() : nullptr)
        return ui->CreateUID();
    return CKrString(QUuid::createUuid().toString());
}

// Keeps the item's own pointer type, so the Create methods return the result without a cast. A
// null item passes through as null, which is how a maker's failure or an unmatched kind reaches
// the caller.
template <class Item>
Item* builderNamed(Item* item, const CKrString& id)
{
    if (item)
        item->SetId(id.isEmpty() ? builderNewId() : id);
    return item;
}

// The generic row items the builder makes itself.
CKrRibbonItem* builderOwnRowItem(uint32_t kind)
{
    switch (kind) {
    case CKrRibbonItem::kSplitButton: return static_cast<CKrRibbonSplitButton*>(new CKrRibbonSplitButtonImpl);
    case CKrRibbonItem::kGallery: return new CKrRibbonGalleryControlImpl;
    case CKrRibbonItem::kRowPanel: return new CKrRibbonRowPanelImpl;
    case CKrRibbonItem::kCheckBox: return new CKrRibbonCheckBoxImpl;
    case CKrRibbonItem::kCheckList: return new CKrRibbonCheckListImpl;
    case CKrRibbonItem::kSeparator: return new CKrRibbonSeparatorImpl(nullptr, 0);
    case CKrRibbonItem::kToggleButton:
        return static_cast<CKrRibbonToggleButton*>(new CKrRibbonToggleButtonImpl);
    case CKrRibbonItem::kTextBox: return new CKrRibbonTextBoxImpl;
    case CKrRibbonItem::kMenuButton: return new CKrRibbonMenuButtonImpl;
    case CKrRibbonItem::kLabel: return new CKrRibbonLabelImpl(nullptr, false);
    case CKrRibbonItem::kForm: return new CKrRibbonFormImpl;
    case CKrRibbonItem::kComboBox: return static_cast<CKrRibbonComboBox*>(new CKrRibbonComboBoxImpl);
    case CKrRibbonItem::kSlider: return static_cast<CKrRibbonSlider*>(new CKrRibbonSliderBaseImpl);
    default: return nullptr;
    }
}

// The kinds CreateRowItem makes: its own and the registered ones.
bool builderMakes(uint32_t kind)
{
    // CreateRowItem and DeleteRowItem both ask this, so a kind accepted for making is accepted for
    // deleting too. Split button entries are kept out because they have their own pair of methods.
    return kind == CKrRibbonItem::kCommandButton || kind == CKrRibbonItem::kButton ||
           (kind != CKrRibbonItem::kSplitButtonItem && CKrRibbonRowImpl::IsRowKind(int(kind)));
}
} // namespace

// A second maker for a kind replaces the first, and a null one brings back the builder's own
// class. Command buttons and plain buttons are made before the table is consulted, so a maker
// registered for them has no effect.
void KrRegisterRibbonRowItemMaker(uint32_t kind, KrRibbonRowItemMaker maker)
{
    if (maker)
        rowItemMakers()[kind] = maker;
    else
        rowItemMakers().erase(kind);
}

std::unique_ptr<CKrRibbonUI> CreateKrRibbonUI()
{
    // The "..." of the annotation scale fields opens the scales dialog.
    CKrObjectAnnotationContext::SetAddRemoveUI(KrShowAnnotationScalesDialog);
    return std::make_unique<CKrRibbonUIImpl>();
}

CKrRibbonBar* CKrRibbonUIImpl::CreateRibbonBar(QMainWindow* window)
{
    return new CKrRibbonBarImpl(window);
}

CKrRibbonBar* CKrRibbonUIImpl::AsRibbonBar(QWidget* widget) const
{
    return dynamic_cast<CKrRibbonBarImpl*>(widget);
}

void CKrRibbonUIImpl::CreateBEditUIReactor()
{
    ::CreateBEditUIReactor();
}

void CKrRibbonUIImpl::DestroyBEditUIReactor()
{
    ::DestroyBEditUIReactor();
}

CKrTracker* CKrRibbonUIImpl::CreateRibbonTracker(CKrDocument* document)
{
    // The tracker's addRef and release do nothing, so a counted reference does not keep it alive;
    // its life is the document's affair.
    return new CKrRibbonTracker(document);
}

void CKrRibbonUIImpl::InitRibbonButtonStyle()
{
    ::InitRibbonButtonStyle();
}

void CKrRibbonUIImpl::InitRibbonLargeIconMenuStyle()
{
    ::InitRibbonLargeIconMenuStyle();
}

CKrRibbonBar* CKrRibbonUIImpl::GetRibbonBar()
{
    // The QPointer turns null when the widget is destroyed, while m_bar would keep the old
    // address. That is why the widget is tested, and why the two are set together below.
    if (m_barWidget)
        return m_bar;
    CKrApplication* application = GetKrApplication();
    QMainWindow* window = application ? application->GetMainWindow() : nullptr;
    if (!window)
        return nullptr;
    auto* ribbonWindow = qobject_cast<Qtitan::RibbonMainWindow*>(window);
    QWidget* widget = ribbonWindow && ribbonWindow->ribbonBar() ? ribbonWindow->ribbonBar() : window->menuWidget();
    auto* bar = dynamic_cast<CKrRibbonBarImpl*>(widget);
    // A failed search is not remembered, so a call made before the bar exists does not spoil later
    // ones.
    if (!bar)
        return nullptr;
    m_barWidget = bar;
    m_bar = bar;
    return bar;
}

CKrRibbonTab* CKrRibbonUIImpl::CreateTab(CKrString id)
{
    return builderNamed(new CKrRibbonTabImpl(nullptr, QString(), 0), id);
}

CKrRibbonPanel* CKrRibbonUIImpl::CreatePanel(CKrString id)
{
    return builderNamed(new CKrRibbonPanelImpl(nullptr, QString(), 0), id);
}

CKrRibbonPanelBreak* CKrRibbonUIImpl::CreatePanelBreak(CKrString id)
{
    return builderNamed(new CKrRibbonPanelBreakImpl, id);
}

CKrRibbonRow* CKrRibbonUIImpl::CreateRow(CKrString id)
{
    return builderNamed(new CKrRibbonRowImpl, id);
}

CKrRibbonSplitButtonItem* CKrRibbonUIImpl::CreateSplitButtonItem(CKrString id)
{
    const auto maker = rowItemMakers().find(CKrRibbonItem::kSplitButtonItem);
    if (maker == rowItemMakers().end())
        return builderNamed(static_cast<CKrRibbonSplitButtonItem*>(new CKrRibbonSplitButtonItemImpl), id);
    CKrRibbonItem* made = maker->second();
    auto* item = dynamic_cast<CKrRibbonSplitButtonItem*>(made);
    // Makers are registered by number, so the compiler cannot check what one returns. An object of
    // the wrong class is deleted here and the caller gets null.
    if (made && !item)
        delete dynamic_cast<QObject*>(made);
    return builderNamed(item, id);
}

CKrRibbonItem* CKrRibbonUIImpl::CreateRowItem(uint32_t kind, CKrString id)
{
    if (!builderMakes(kind))
        return nullptr;
    CKrRibbonItem* item = nullptr;
    if (kind == CKrRibbonItem::kCommandButton) {
        item = static_cast<CKrRibbonCommandButton*>(new CKrRibbonCommandButtonImpl);
    } else if (kind == CKrRibbonItem::kButton) {
        item = static_cast<CKrRibbonButton*>(new CKrRibbonButtonImpl);
    } else {
        // A class another part of the ribbon registered for the kind, else
        // the builder's own.
        const auto maker = rowItemMakers().find(kind);
        item = maker != rowItemMakers().end() ? maker->second() : builderOwnRowItem(kind);
    }
    return builderNamed(item, id);
}

void CKrRibbonUIImpl::DeleteTab(CKrRibbonTab* tab)
{
    // The abstract tab is not itself the widget. Deleting the QWidget takes its child widgets
    // along and detaches it from its parent.
    delete KrRibbonItemWidget(tab);
}

void CKrRibbonUIImpl::DeletePanel(CKrRibbonPanel* panel)
{
    delete KrRibbonItemWidget(panel);
}

void CKrRibbonUIImpl::DeleteRow(CKrRibbonRow* row)
{
    delete KrRibbonItemWidget(row);
}

void CKrRibbonUIImpl::DeleteSplitButtonItem(CKrRibbonSplitButtonItem* item)
{
    // An entry is an action, not a widget.
    delete dynamic_cast<QObject*>(item);
}

void CKrRibbonUIImpl::DeleteRowItem(CKrRibbonItem* item)
{
    // The kind is read before the delete, and an item of a kind CreateRowItem would refuse is left
    // alone.
    if (item && builderMakes(uint32_t(item->GetKind())))
        delete KrRibbonItemWidget(item);
}

QWidget* CKrRibbonUIImpl::CreatePanelPreview(CKrUIRibbonPanel* panel, QWidget* parent, QObject* treeOwner,
                                             const CKrString& selectedId)
{
    if (!panel)
        return nullptr;
    auto* preview = new CKrRibbonPanelPreviewImpl(parent, treeOwner);
    preview->setTitle(panel->GetName());
    preview->BuildFromDefinition(panel);
    // The selection comes last, once the definition has filled the preview.
    preview->SelectItem(selectedId);
    return preview;
}
