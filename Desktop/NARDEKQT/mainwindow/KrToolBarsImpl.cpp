#include "KrToolBarsImpl.h"
#include "KrMainWindowImpl.h"
#include "KrMainWindowLayout.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "KrUIModel.h"
#include "OdError.h"
#include <QAction>
#include <QMainWindow>
#include <algorithm>
#include <map>

namespace {
// The start-up toolbar lives only while no document is open; it never gets
// a layout record.
const QString kStartUpToolBarName = QStringLiteral("Id_StartUp_ID_TbStartUp");

bool isStartUpToolBar(const QString& name) { return name.compare(kStartUpToolBarName, Qt::CaseInsensitive) == 0; }

QString toolBarKey(const QString& name) { return name.toLower(); }

CKrUI* toolBarsUI()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetUI() : nullptr;
}

bool toolBarsHaveProfile()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return false;
    try {
        return services->GetProfileManager().GetCurrentProfile() != nullptr;
    } catch (const OdError&) {
        return false;
    }
}

std::map<QString, ToolBarData>* toolBarRecords(CKrMainWindowLayout* layout)
{
    auto* impl = dynamic_cast<CKrMainWindowLayoutImpl*>(layout);
    return impl ? &impl->ToolBarRecords() : nullptr;
}

Qt::ToolBarArea toolBarAreaOf(int area)
{
    switch (area) {
    case Qt::LeftToolBarArea:
    case Qt::RightToolBarArea:
    case Qt::BottomToolBarArea:
        return Qt::ToolBarArea(area);
    default:
        return Qt::TopToolBarArea;
    }
}
} // namespace

// ---------------------------------------------------------------------------
// One live toolbar

CKrToolBarImpl::CKrToolBarImpl(CKrToolBarsImpl& registry, CKrUIToolbarItem* item)
    : m_registry(registry), m_item(item), m_toggle(new QAction(QString(item ? QString(item->GetName()) : QString())))
{
    m_toggle->setCheckable(true);
    m_registry.Register(this);
}

CKrToolBarImpl::~CKrToolBarImpl()
{
    m_registry.Unregister(this);
    delete m_widget.data();
    delete m_toggle;
}

void CKrToolBarImpl::CreateWidget(int /*flags*/)
{
    QMainWindow* window = m_registry.GetWindow();
    if (!window || !m_item)
        return;
    if (!m_widget) {
        // TODO(mainwindow): the toolbar's buttons, controls and flyouts, its
        // floating form and its placement by saved row and column.
        m_widget = new CKrToolBarWidget(QString(m_item->GetName()), window);
        m_widget->setObjectName(QString(m_item->GetObjectName()));
        m_widget->setMovable(m_item->IsMovable());
        int area = m_item->GetOrientation();
        const CKrMainWindowLayout* layout = m_registry.Layout(-1);
        const auto* records = toolBarRecords(const_cast<CKrMainWindowLayout*>(layout));
        if (records) {
            const auto found = records->find(toolBarKey(m_item->GetObjectName()));
            if (found != records->end() && found->second.valid && !found->second.floating)
                area = found->second.dockArea;
        }
        window->addToolBar(toolBarAreaOf(area), m_widget);
    }
    m_widget->show();
}

void CKrToolBarImpl::DestroyWidget(bool /*flag*/)
{
    m_toggle->setChecked(false);
    if (!m_widget)
        return;
    CKrToolBarWidget* widget = m_widget.data();
    m_widget.clear();
    if (QMainWindow* window = m_registry.GetWindow())
        window->removeToolBar(widget);
    widget->hide();
    widget->clear();
    widget->deleteLater();
}

bool CKrToolBarImpl::IsVisible() const { return m_widget && m_widget->isVisibleTo(m_widget->parentWidget()); }

void CKrToolBarImpl::SetMovable(bool movable)
{
    if (m_widget)
        m_widget->setMovable(movable);
}

void CKrToolBarImpl::SetToggleChecked(bool checked) { m_toggle->setChecked(checked); }

// ---------------------------------------------------------------------------
// The registry

CKrToolBarsImpl::CKrToolBarsImpl(QMainWindow* window) : m_window(window) {}

CKrToolBarsImpl::~CKrToolBarsImpl()
{
    // The toolbars unregister from the emptied list as they go.
    std::vector<CKrToolBarImpl*> toolBars;
    toolBars.swap(m_toolBars);
    for (CKrToolBarImpl* toolBar : toolBars)
        delete toolBar;
}

CKrMainWindowLayout* CKrToolBarsImpl::Layout(int kind) const
{
    if (m_layoutSource)
        return m_layoutSource(kind);
    CKrUI* ui = toolBarsUI();
    if (!ui)
        return nullptr;
    try {
        return &ui->GetMainWindowLayout(kind);
    } catch (const OdError&) {
        return nullptr;
    }
}

void CKrToolBarsImpl::Register(CKrToolBarImpl* toolBar)
{
    if (toolBar && std::find(m_toolBars.begin(), m_toolBars.end(), toolBar) == m_toolBars.end())
        m_toolBars.push_back(toolBar);
}

void CKrToolBarsImpl::Unregister(CKrToolBarImpl* toolBar)
{
    const auto found = std::find(m_toolBars.begin(), m_toolBars.end(), toolBar);
    if (found != m_toolBars.end())
        m_toolBars.erase(found);
}

CKrToolBarImpl* CKrToolBarsImpl::Find(const CKrString& objectName) const
{
    for (CKrToolBarImpl* toolBar : m_toolBars)
        if (toolBar->GetItem() &&
            QString(toolBar->GetItem()->GetObjectName()).compare(objectName, Qt::CaseInsensitive) == 0)
            return toolBar;
    return nullptr;
}

CKrToolBarImpl* CKrToolBarsImpl::Obtain(CKrUIToolbarItem* item)
{
    if (CKrToolBarImpl* toolBar = Find(item->GetObjectName()))
        return toolBar;
    return new CKrToolBarImpl(*this, item);
}

bool CKrToolBarsImpl::IsToolBarVisible(const CKrUIToolbarItem* item) const
{
    const CKrToolBarImpl* toolBar = item ? Find(item->GetObjectName()) : nullptr;
    if (!toolBar)
        return false;
    if (item->IsInToolMatrix())
        return item->IsVisibleInToolMatrix();
    return toolBar->IsVisible();
}

void CKrToolBarsImpl::SetToolBarVisible(CKrUIToolbarItem* item, bool visible, int flags)
{
    if (!item)
        return;
    SetToolBarsVisible({Obtain(item)}, visible, flags, -1);
}

void CKrToolBarsImpl::ShowToolBars(CKrUIToolbarItemCollection* items, bool visible)
{
    if (!items)
        return;
    std::vector<CKrToolBarImpl*> toolBars;
    for (unsigned i = 0; i < items->GetCount(); ++i)
        if (CKrUIToolbarItem* item = items->GetAt(i))
            toolBars.push_back(Obtain(item));
    SetToolBarsVisible(toolBars, visible, 2, -1);
}

void CKrToolBarsImpl::ApplyTopLevelRule(CKrToolBarImpl* toolBar, int kind)
{
    CKrUIToolbarItem* item = toolBar->GetItem();
    if (!item || !CKrMainWindowImpl::TopLevelModePreference() || item->IsInToolMatrix())
        return;
    std::map<QString, ToolBarData>* records = toolBarRecords(Layout(kind));
    ToolBarData* record = nullptr;
    if (records) {
        const auto found = records->find(toolBarKey(item->GetObjectName()));
        record = found == records->end() ? nullptr : &found->second;
    }
    if (!record) {
        static const char* const kFloating[] = {"Layers", "Properties", "Styles",
                                                "Customized Blocks - Visibility States"};
        const QString name = item->GetName();
        const bool floats = std::any_of(std::begin(kFloating), std::end(kFloating), [&name](const char* palette) {
            return name.compare(QLatin1String(palette), Qt::CaseInsensitive) == 0;
        });
        if (floats)
            item->SetOrientation(CKrUIToolbarItem::kFloating);
        else
            item->SetInToolMatrix(true);
    } else {
        record->floating = true;
    }
}

void CKrToolBarsImpl::ShowOrHide(CKrToolBarImpl* toolBar, bool visible, int flags)
{
    CKrUIToolbarItem* item = toolBar->GetItem();
    if (item && item->IsInToolMatrix()) {
        toolBar->DestroyWidget(flags != 0);
        CKrMatrixToolbar* matrix = krMatrixToolbar();
        if (matrix && matrix->IndexOfToolBar(item->GetUID()) < 0 && !visible)
            item->SetVisibleInToolMatrix(false);
        // TODO(mainwindow): the tool matrix takes the item in at its matrix
        // position when it is shown and the matrix does not hold it yet.
        item->SetVisibleInToolMatrix(visible);
    } else if (visible) {
        toolBar->CreateWidget(flags);
    } else {
        toolBar->DestroyWidget(flags != 0);
    }
    toolBar->SetToggleChecked(visible);
    // TODO(uimanager): the UI manager hears that the item's visibility
    // changed (NotifyToolBarVisibilityChanged).
}

void CKrToolBarsImpl::SetToolBarsVisible(const std::vector<CKrToolBarImpl*>& toolBars, bool visible, int flags,
                                         int kind)
{
    for (CKrToolBarImpl* toolBar : toolBars) {
        if (visible)
            ApplyTopLevelRule(toolBar, kind);
        ShowOrHide(toolBar, visible, flags);
    }
}

void CKrToolBarsImpl::RemoveToolBar(CKrUIToolbarItem* item)
{
    if (!item)
        return;
    SetToolBarVisible(item, false, 0);
    // Looked up after the hide, which makes a toolbar for an item that had
    // none: nothing is left registered for the item.
    delete Find(item->GetObjectName());
}

void CKrToolBarsImpl::RemoveToolBar(CKrToolBar* toolBar)
{
    auto* impl = dynamic_cast<CKrToolBarImpl*>(toolBar);
    if (impl && std::find(m_toolBars.begin(), m_toolBars.end(), impl) != m_toolBars.end())
        RemoveToolBar(impl->GetItem());
}

QList<QToolBar*> CKrToolBarsImpl::GetToolBarWidgets() const
{
    QList<QToolBar*> widgets;
    for (const CKrToolBarImpl* toolBar : m_toolBars)
        if (CKrToolBarWidget* widget = toolBar->GetWidget())
            widgets << widget;
    return widgets;
}

void CKrToolBarsImpl::RecordToolBarPosition(CKrUIToolbarItem* item)
{
    const CKrToolBarImpl* toolBar = item ? Find(item->GetObjectName()) : nullptr;
    if (toolBar)
        RecordToolBarLayout(false, 1, false, nullptr, true, toolBar);
}

void CKrToolBarsImpl::SaveToolBarsToLayout(bool updateWorkspace)
{
    RecordToolBarLayout(false, 1, false, nullptr, updateWorkspace, nullptr);
}

void CKrToolBarsImpl::RecordToolBarLayout(int kind, int source, bool reset)
{
    RecordToolBarLayout(source == 1, kind, reset, nullptr, false, nullptr);
}

void CKrToolBarsImpl::ApplyLayoutToolBars(int kind, int mode)
{
    std::map<QString, ToolBarData>* records = toolBarRecords(Layout(kind));
    // Without a layout record nothing says what to hide.
    if (!m_window || !records)
        return;
    const auto shows = [records](const CKrToolBarImpl* toolBar) {
        if (!toolBar->GetItem())
            return false;
        const auto found = records->find(toolBarKey(toolBar->GetItem()->GetObjectName()));
        return found != records->end() && found->second.visible;
    };
    const std::vector<CKrToolBarImpl*> registered = m_toolBars;
    for (CKrToolBarImpl* toolBar : registered)
        if (IsToolBarVisible(toolBar->GetItem()) && !shows(toolBar))
            ShowOrHide(toolBar, false, 0);
    if (mode & 0x10)
        return;
    std::vector<CKrToolBarImpl*> toShow;
    std::vector<CKrToolBarImpl*> toReplace;
    for (const auto& record : *records) {
        if (!record.second.valid || !record.second.visible)
            continue;
        CKrToolBarImpl* toolBar = Find(CKrString(record.first));
        if (!toolBar)
            continue;
        (IsToolBarVisible(toolBar->GetItem()) ? toReplace : toShow).push_back(toolBar);
    }
    for (CKrToolBarImpl* toolBar : toShow) {
        ApplyTopLevelRule(toolBar, kind);
        ShowOrHide(toolBar, true, 0);
    }
    // Shown again so that each takes the place its record gives.
    for (CKrToolBarImpl* toolBar : toReplace)
        ShowOrHide(toolBar, false, 0);
    for (CKrToolBarImpl* toolBar : toReplace) {
        ApplyTopLevelRule(toolBar, kind);
        ShowOrHide(toolBar, true, 0);
    }
}

void CKrToolBarsImpl::RecordToolBarLayout(bool fromWorkspace, int kind, bool reset, const QToolBar* onlyWidget,
                                          bool updateWorkspace, const CKrToolBarImpl* toolBar)
{
    std::map<QString, ToolBarData>* records = toolBarRecords(Layout(kind));
    if (!records)
        return;
    std::map<QString, ToolBarData>& map = *records;
    if (reset) {
        map.clear();
    } else if (kind != 0) {
        if (toolBar) {
            // Only that toolbar's record follows its visibility; the others
            // keep theirs.
            const CKrUIToolbarItem* item = toolBar->GetItem();
            const auto found = item ? map.find(toolBarKey(item->GetObjectName())) : map.end();
            if (found != map.end())
                found->second.visible = IsToolBarVisible(item);
        } else {
            for (auto& record : map)
                record.second.visible = false;
        }
        if (m_window) {
            QList<CKrToolBarWidget*> widgets = m_window->findChildren<CKrToolBarWidget*>(QString(),
                                                                                        Qt::FindDirectChildrenOnly);
            for (const int area : {1, 2, 4, 8}) {
                QList<CKrToolBarWidget*> inArea;
                for (CKrToolBarWidget* widget : widgets)
                    if (m_window->toolBarArea(widget) == area)
                        inArea.append(widget);
                // The window's own order: line by line, then along the line.
                const bool vertical = area == 1 || area == 2;
                std::stable_sort(inArea.begin(), inArea.end(), [vertical](const QWidget* a, const QWidget* b) {
                    const QPoint pa = a->pos();
                    const QPoint pb = b->pos();
                    return vertical ? std::make_pair(pa.x(), pa.y()) < std::make_pair(pb.x(), pb.y())
                                    : std::make_pair(pa.y(), pa.x()) < std::make_pair(pb.y(), pb.x());
                });
                int row = 0;
                int column = -1;
                for (CKrToolBarWidget* widget : inArea) {
                    if (m_window->toolBarBreak(widget)) {
                        ++row;
                        column = 0;
                    } else {
                        ++column;
                    }
                    const auto owner = std::find_if(m_toolBars.begin(), m_toolBars.end(),
                                                    [widget](const CKrToolBarImpl* t) { return t->GetWidget() == widget; });
                    if (owner == m_toolBars.end() || !(*owner)->GetItem())
                        continue;
                    if ((onlyWidget && onlyWidget != widget) || (toolBar && toolBar != *owner))
                        continue;
                    const QString name = (*owner)->GetItem()->GetObjectName();
                    if (isStartUpToolBar(name))
                        continue;
                    ToolBarData& record = map[toolBarKey(name)];
                    record.valid = true;
                    record.visible = true;
                    record.dockRow = row;
                    record.dockColumn = column;
                    record.floating = widget->isFloating();
                    record.x = widget->x();
                    record.y = widget->y();
                    record.dockArea = area;
                }
            }
        }
        if (updateWorkspace && toolBarsHaveProfile()) {
            CKrUI* ui = toolBarsUI();
            CKrUIWorkspace* workspace = ui ? ui->GetCurrentWorkspace() : nullptr;
            CKrUIToolbarItemCollection* list = workspace ? workspace->GetToolbars() : nullptr;
            if (list)
                for (CKrToolBarImpl* registered : m_toolBars) {
                    CKrUIToolbarItem* item = registered->GetItem();
                    if (!item)
                        continue;
                    const auto found = map.find(toolBarKey(item->GetObjectName()));
                    const bool shown = found != map.end() && found->second.visible;
                    if (shown && !list->Contains(item))
                        list->Add(item);
                    else if (!shown && list->Contains(item))
                        list->Remove(item);
                }
        }
    }
    if (!fromWorkspace)
        return;
    const std::map<QString, ToolBarData> copy = map;
    map.clear();
    CKrUI* ui = toolBarsUI();
    CKrUIWorkspace* workspace = nullptr;
    if (ui) {
        if (kind != 0 || !ui->GetRuntimeGroup()) {
            workspace = ui->GetCurrentWorkspace();
        } else {
            if (!CKrMainWindowImpl::TopLevelModePreference())
                workspace = ui->GetStartupWorkspace();
        }
    }
    CKrUIToolbarItemCollection* items = workspace ? workspace->GetToolbars() : nullptr;
    for (unsigned i = 0; items && i < items->GetCount(); ++i) {
        const CKrUIToolbarItem* item = items->GetAt(i);
        if (!item)
            continue;
        const QString key = toolBarKey(item->GetObjectName());
        ToolBarData record;
        GetToolBarWidgetState(*item, record);
        const auto saved = copy.find(key);
        if (!reset && saved != copy.end() && saved->second.valid) {
            record.dockArea = saved->second.dockArea;
            record.dockRow = saved->second.dockRow;
            record.dockColumn = saved->second.dockColumn;
            record.floating = saved->second.floating;
            record.x = saved->second.x;
            record.y = saved->second.y;
        }
        if (!isStartUpToolBar(key))
            map[key] = record;
    }
    if (reset)
        return;
    for (const auto& saved : copy) {
        const auto found = map.find(saved.first);
        if (found == map.end() || !found->second.valid)
            map[saved.first] = saved.second;
    }
}

bool CKrToolBarsImpl::GetToolBarState(const CKrString& name, ToolBarData& record) const
{
    const CKrToolBarImpl* toolBar = Find(name);
    if (!toolBar)
        return false;
    record = ToolBarData();
    record.valid = true;
    record.visible = IsToolBarVisible(toolBar->GetItem());
    const CKrToolBarWidget* widget = toolBar->GetWidget();
    if (widget && m_window) {
        record.floating = widget->isFloating();
        if (record.floating) {
            record.x = widget->x();
            record.y = widget->y();
        } else {
            record.dockArea = m_window->toolBarArea(const_cast<CKrToolBarWidget*>(widget));
        }
    }
    // TODO(mainwindow): the row and column of a docked toolbar.
    return true;
}
