/*
 * Runs a set of palettes as tabs in one dock of the main window. Create builds the tab widget and
 * dock and connects their signals; adding, inserting and removing then keep m_palettes in the same
 * order as the tabs, since an index into one is used for the other. Tab changes arrive in
 * OnIndexChanged, which compares them with m_currentIndex to tell listeners the previous and the
 * new palette. Collapsing and autohide are passed on to the palette widget found through the
 * content. The set refers to its palettes without deleting them.
 */
#include "KrPaletteSetImpl.h"
#include "KrDockWidgetImpl.h"
#include "KrMainWindowImpl.h"
#include "KrPaletteImpl.h"
#include <QDockWidget>
#include <QGraphicsOpacityEffect>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <stdexcept>

CKrPaletteSetImpl::~CKrPaletteSetImpl()
{
    // Taking the dock away hides it: the set, half destroyed, hears
    // nothing of that any more, and its listeners are not told.
    if (m_dockWidget)
        disconnect(m_dockWidget, nullptr, this, nullptr);
    if (m_content)
        disconnect(m_content, nullptr, this, nullptr);
    KrDockableItemRelease(m_dockWidget, m_content);
    // The palettes can outlive the set, so their way back to it is cut. One that another set has
    // taken over since keeps its new owner.
    for (CKrPalette* palette : m_palettes)
        if (auto* impl = dynamic_cast<CKrPaletteImpl*>(palette))
            if (impl->GetOwner() == this)
                impl->SetOwner(nullptr);
}

QTabWidget* CKrPaletteSetImpl::GetTabWidget() const { return qobject_cast<QTabWidget*>(m_content.data()); }

bool CKrPaletteSetImpl::Create(const CKrString& name, int area, int allowedAreas, int width, int height)
{
    // A second Create replaces the first dock rather than leaving it behind.
    if (m_dockWidget || m_content) {
        // The effect is a child of the dock and goes with it, so its value is saved before the
        // release and applied to the next dock.
        if (m_dockWidget && m_opacityEffect)
            m_opacity = m_opacityEffect->opacity();
        m_opacityEffect = nullptr;
        KrDockableItemRelease(m_dockWidget, m_content);
    }
    m_setName = name;
    auto* tabs = new QTabWidget;
    m_content = tabs;
    // The tabs face the middle of the main window: a dock at the left has them on its east side,
    // one at the right on its west side.
    if (area == Qt::LeftDockWidgetArea)
        tabs->setTabPosition(QTabWidget::East);
    else if (area == Qt::RightDockWidgetArea)
        tabs->setTabPosition(QTabWidget::West);
    CKrMainWindowImpl* window = KrDockableItemsMainWindow();
    QWidget* dock = window ? window->CreateDockWidget(tabs, Qt::DockWidgetArea(area), Qt::DockWidgetAreas(allowedAreas),
                                                      name, name, -1, -1, -1, -1, width, height, false, false, false,
                                                      CKrString(), CKrString())
                           : nullptr;
    m_dockWidget = dock;
    if (auto* dockWidget = qobject_cast<QDockWidget*>(dock)) {
        connect(dockWidget, &QDockWidget::dockLocationChanged, this, &CKrPaletteSetImpl::OnDockLocationChanged);
        connect(dockWidget, &QDockWidget::visibilityChanged, this, &CKrPaletteSetImpl::OnVisibilityChanged);
    }
    tabs->ensurePolished();
    connect(tabs, &QTabWidget::currentChanged, this, &CKrPaletteSetImpl::OnIndexChanged);
    connect(tabs, &QTabWidget::tabBarClicked, this, &CKrPaletteSetImpl::OnTabBarClicked);
    if (dock) {
        // The effect is created along with the dock but put on it only once an opacity was asked
        // for; until then the dock is drawn without it.
        m_opacityEffect = new QGraphicsOpacityEffect(dock);
        if (m_opacityAsked) {
            m_opacityEffect->setOpacity(m_opacity);
            dock->setGraphicsEffect(m_opacityEffect);
        }
        if (auto* empty = dock->findChild<QWidget*>(QStringLiteral("NewCKrPaletteWidget_EmptyWidget")))
            empty->hide();
    }
    return dock != nullptr;
}

void CKrPaletteSetImpl::AddPalette(CKrPalette* palette)
{
    QTabWidget* tabs = GetTabWidget();
    if (!tabs || !palette)
        return;
    // The first tab makes Qt emit currentChanged before the palette is in m_palettes.
    // OnIndexChanged then finds the list empty and tells no listener.
    const int index = tabs->addTab(palette->GetContentWidget(), QString(palette->GetName()));
    if (index < 0)
        return;
    m_palettes.push_back(palette);
    if (auto* impl = dynamic_cast<CKrPaletteImpl*>(palette))
        impl->SetOwner(this);
}

void CKrPaletteSetImpl::InsertPalette(int index, CKrPalette* palette)
{
    QTabWidget* tabs = GetTabWidget();
    if (!tabs || !palette)
        return;
    // Qt appends when the index is out of range and returns the real position: index 9 with two
    // tabs gives 2. The list uses that position, not the one asked for, to stay in step.
    const int at = tabs->insertTab(index, palette->GetContentWidget(), QString(palette->GetName()));
    if (at < 0)
        return;
    m_palettes.insert(m_palettes.begin() + std::min<size_t>(size_t(std::max(at, 0)), m_palettes.size()), palette);
    // The owner is set here too, so that renaming the palette reaches its
    // tab.
    if (auto* impl = dynamic_cast<CKrPaletteImpl*>(palette))
        impl->SetOwner(this);
    // The remembered tab moves along: with tab 1 current, inserting at 0 makes it 2.
    if (m_currentIndex >= at)
        ++m_currentIndex;
}

void CKrPaletteSetImpl::RemovePalette(CKrPalette* palette)
{
    QTabWidget* tabs = GetTabWidget();
    const auto at = std::find(m_palettes.begin(), m_palettes.end(), palette);
    if (at != m_palettes.end()) {
        const int index = int(at - m_palettes.begin());
        // The list and the remembered index are put right before removeTab, because that call can
        // emit currentChanged and OnIndexChanged must already see the new numbering. Removing
        // palette 0 while 2 is remembered leaves 1.
        m_palettes.erase(at);
        // The remembered tab stays one of the palettes left.
        if (m_currentIndex == index)
            m_currentIndex = -1;
        else if (m_currentIndex > index)
            --m_currentIndex;
        if (auto* impl = dynamic_cast<CKrPaletteImpl*>(palette))
            if (impl->GetOwner() == this)
                impl->SetOwner(nullptr);
        // removeTab takes the page out without deleting it; the content still belongs to the
        // palette.
        if (tabs)
            tabs->removeTab(index);
    }
    if (tabs)
        tabs->repaint();
}

CKrPalette* CKrPaletteSetImpl::GetPalette(int index) const
{
    // A bad index throws here, whereas GetActivePalette answers null when there is no current
    // palette.
    if (index < 0 || size_t(index) >= m_palettes.size())
        throw std::out_of_range("invalid vector subscript");
    return m_palettes[size_t(index)];
}

int CKrPaletteSetImpl::IndexOfPalette(CKrPalette* palette) const
{
    const auto at = std::find(m_palettes.begin(), m_palettes.end(), palette);
    return at == m_palettes.end() ? -1 : int(at - m_palettes.begin());
}

CKrPalette* CKrPaletteSetImpl::GetActivePalette() const
{
    QTabWidget* tabs = GetTabWidget();
    const int index = tabs ? tabs->currentIndex() : -1;
    return index >= 0 && size_t(index) < m_palettes.size() ? m_palettes[size_t(index)] : nullptr;
}

void CKrPaletteSetImpl::SetActivePalette(CKrPalette* palette)
{
    const int index = IndexOfPalette(palette);
    QTabWidget* tabs = GetTabWidget();
    if (index < 0 || !tabs)
        return;
    // The tab on view is noted before the switch, so that OnIndexChanged, called from within
    // setCurrentIndex, reports it as the previous one and then stores the new index.
    m_currentIndex = tabs->currentIndex();
    tabs->setCurrentIndex(index);
}

void CKrPaletteSetImpl::SetMinimumSize(const QSize& size)
{
    if (CKrDockWidget* dock = KrDockableItemsFindDock(m_content))
        if (auto* widget = qobject_cast<QWidget*>(dock->GetDockWidget()))
            widget->setMinimumSize(size);
}

QSize CKrPaletteSetImpl::GetMinimumSize() const { return m_content ? m_content->minimumSize() : QSize(); }

QSize CKrPaletteSetImpl::GetMaximumSize() const { return m_content ? m_content->maximumSize() : QSize(); }

bool CKrPaletteSetImpl::IsCollapsed() const
{
    CKrDockWidget* dock = KrDockableItemsFindDock(m_content);
    QObject* widget = dock ? dock->GetDockWidget() : nullptr;
    // Two kinds of palette widget can collapse; a dock of another kind, or none at all, counts as
    // expanded.
    if (auto* palette = qobject_cast<NewCKrPaletteWidget*>(widget))
        return palette->IsCollapsed();
    if (auto* old = qobject_cast<OldCKrPaletteWidget*>(widget))
        return old->IsCollapsed();
    return false;
}

void CKrPaletteSetImpl::SetCollapsed(bool collapse, bool showDelayed)
{
    CKrDockWidget* dock = KrDockableItemsFindDock(m_content);
    QObject* widget = dock ? dock->GetDockWidget() : nullptr;
    if (auto* palette = qobject_cast<NewCKrPaletteWidget*>(widget)) {
        // Collapsing ignores showDelayed, which matters only for how the palette comes back: at
        // once or by a delayed request.
        if (collapse)
            palette->Collapse();
        else if (showDelayed)
            palette->RequestShow();
        else
            palette->Expand();
    } else if (auto* old = qobject_cast<OldCKrPaletteWidget*>(widget)) {
        if (collapse)
            old->Collapse();
        else if (showDelayed)
            old->StartEnterTimer();
        else
            old->Expand();
    }
}

bool CKrPaletteSetImpl::IsAutohideOn() const
{
    CKrDockWidget* dock = KrDockableItemsFindDock(m_content);
    auto* palette = dock ? qobject_cast<NewCKrPaletteWidget*>(dock->GetDockWidget()) : nullptr;
    if (!palette || palette->isVisible())
        return false;
    return dock->GetData().isautohideenabled;
}

void CKrPaletteSetImpl::SetAutohide(bool on)
{
    CKrDockWidget* dock = KrDockableItemsFindDock(m_content);
    auto* palette = dock ? qobject_cast<NewCKrPaletteWidget*>(dock->GetDockWidget()) : nullptr;
    if (!palette || palette->isVisible())
        return;
    // The record is changed as a copy and handed back marked pending, so the other dock settings
    // in it stay as they were.
    DockWidgetData record = palette->GetDockWidgetData();
    record.isautohideenabled = on;
    record.pending = true;
    palette->SetDockWidgetData(record);
}

void CKrPaletteSetImpl::SetOpacity(int percent)
{
    // A percentage becomes a fraction, 75 giving 0.75, with no clamping here. It is kept even
    // without a dock, for Create to apply.
    m_opacity = percent / 100.0;
    m_opacityAsked = true;
    if (m_opacityEffect && m_dockWidget) {
        m_opacityEffect->setOpacity(m_opacity);
        m_dockWidget->setGraphicsEffect(m_opacityEffect);
    }
}

double CKrPaletteSetImpl::GetOpacity() const { return m_opacityEffect ? m_opacityEffect->opacity() : m_opacity; }

int CKrPaletteSetImpl::GetTabBarWidth() const
{
    QTabWidget* tabs = GetTabWidget();
    return tabs && tabs->tabBar() ? tabs->tabBar()->width() : 0;
}

void CKrPaletteSetImpl::AddListener(CKrPaletteSetListener* listener) { m_listeners.push_back(listener); }

void CKrPaletteSetImpl::RemoveListener(CKrPaletteSetListener* listener)
{
    const auto at = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (at != m_listeners.end())
        m_listeners.erase(at);
}

void CKrPaletteSetImpl::OnIndexChanged(int index)
{
    QTabWidget* tabs = GetTabWidget();
    if (!tabs || index < 0 || index >= tabs->count())
        return;
    // Reached while the first tab is being added: the page is polished, but there is no palette to
    // name to listeners.
    if (m_palettes.empty()) {
        if (QWidget* page = tabs->widget(index))
            page->ensurePolished();
        return;
    }
    // An index outside the list, such as -1 at the start or after the current palette was removed,
    // counts as 0, so the first palette is reported as the previous one.
    if (m_currentIndex < 0 || size_t(m_currentIndex) >= m_palettes.size())
        m_currentIndex = 0;
    CKrPalette* previous = m_palettes[size_t(m_currentIndex)];
    if (QWidget* page = tabs->widget(index))
        page->ensurePolished();
    m_currentIndex = index;
    CKrPalette* current = size_t(index) < m_palettes.size() ? m_palettes[size_t(index)] : nullptr;
    // Listeners are called from a copy, so one that adds or removes a listener during the call
    // does not upset the loop.
    const std::vector<CKrPaletteSetListener*> listeners = m_listeners;
    for (CKrPaletteSetListener* listener : listeners)
        listener->OnActivePaletteChanged(previous, current);
}

void CKrPaletteSetImpl::OnTabBarClicked(int index)
{
    // A click on the remembered tab is not reported. Qt gives -1 for a click beside the tabs, and
    // that is passed on while a tab is remembered.
    if (index == m_currentIndex)
        return;
    const std::vector<CKrPaletteSetListener*> listeners = m_listeners;
    for (CKrPaletteSetListener* listener : listeners)
        listener->OnTabClicked(index);
}

void CKrPaletteSetImpl::OnDockLocationChanged(Qt::DockWidgetArea area)
{
    QTabWidget* tabs = GetTabWidget();
    if (!tabs)
        return;
    // The same rule as in Create, extended to top and bottom. A floating dock has no area and
    // keeps its last tab side.
    switch (area) {
    case Qt::LeftDockWidgetArea:
        tabs->setTabPosition(QTabWidget::East);
        break;
    case Qt::RightDockWidgetArea:
        tabs->setTabPosition(QTabWidget::West);
        break;
    case Qt::TopDockWidgetArea:
        tabs->setTabPosition(QTabWidget::South);
        break;
    case Qt::BottomDockWidgetArea:
        tabs->setTabPosition(QTabWidget::North);
        break;
    default:
        break;
    }
}

void CKrPaletteSetImpl::OnVisibilityChanged(bool visible)
{
    // Listeners get the opposite flag, true for hidden. Qt also sends this signal when a dock in a
    // tabbed group is covered or uncovered, not just on closing.
    const std::vector<CKrPaletteSetListener*> listeners = m_listeners;
    for (CKrPaletteSetListener* listener : listeners)
        listener->OnHidden(!visible);
}
