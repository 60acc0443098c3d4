#include "KrRibbonBarImpl.h"
#include "KrEditorDocumentsReactor.h"
#include "KrRibbonModule.h"
#include "KrSystemServices.h"
#include <QAction>
#include <QMainWindow>
#include <QToolBar>

CKrRibbonBarImpl::CKrRibbonBarImpl(QMainWindow* window) : QWidget(window)
{
    setObjectName(QStringLiteral("RibbonBar"));
    m_quickAccessBar = new QToolBar(this);
    m_quickAccessBar->setObjectName(QStringLiteral("QuickAccessBar"));
    m_quickAccessBar->setMovable(false);
    m_showHideAction = m_quickAccessBar->addAction(QString());
    m_showHideAction->setObjectName(QStringLiteral("ShowHideMenuBar"));
    m_quickAccessBar->adjustSize();
}

void CKrRibbonBarImpl::SetSystemDefaultMenuBarVisible(bool visible)
{
    m_systemMenuBarVisible = visible;
    if (m_systemMenuBar)
        m_systemMenuBar->setVisible(visible);
}

void CKrRibbonBarImpl::SetCurrentPageIndex(int index)
{
    if (index >= 0 && index < GetPageCount())
        m_current = index;
}

QString CKrRibbonBarImpl::GetCurrentPageTitle() const
{
    return m_current >= 0 && m_current < GetPageCount() ? m_pages[size_t(m_current)].widget->windowTitle() : QString();
}

QWidget* CKrRibbonBarImpl::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[size_t(index)].widget : nullptr;
}

int CKrRibbonBarImpl::GetPageKind(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[size_t(index)].kind : -1;
}

void CKrRibbonBarImpl::AddPanels(QWidget* page, CKrUIRibbonTab* tab, int kind)
{
    CKrUIRibbonPanelCollection* panels = tab->GetPanels();
    for (unsigned i = 0; panels && i < panels->GetCount(); ++i) {
        CKrUIRibbonPanel* panel = panels->GetAt(i);
        if (!panel || panel->IsHidden())
            continue;
        auto* group = new QWidget(page);
        group->setObjectName(panel->GetUID());
        if (kind != 0 && tab->JoinsExistingPages())
            m_joinedPanels.emplace_back(group, kind);
    }
}

void CKrRibbonBarImpl::AddContextualTab(CKrUIRibbonTab* tab, int kind, bool force, bool allPages)
{
    if (!tab || (kind != 1 && kind != 2) || (!force && IsContextualTabShown(kind)))
        return;
    if (tab->JoinsExistingPages()) {
        for (int i = 0; i < GetPageCount(); ++i)
            if (allPages || i == m_current)
                AddPanels(m_pages[size_t(i)].widget, tab, kind);
        return;
    }
    m_currentBefore.emplace(kind, m_current);
    auto* page = new QWidget(this);
    page->setObjectName(tab->GetUID());
    page->setWindowTitle(tab->GetUID());
    AddPanels(page, tab, kind);
    m_pages.push_back(Page{page, kind});
    m_current = GetPageCount() - 1;
}

void CKrRibbonBarImpl::RemoveContextualPages(int kind)
{
    for (auto it = m_joinedPanels.begin(); it != m_joinedPanels.end();) {
        if (it->second == kind) {
            delete it->first.data();
            it = m_joinedPanels.erase(it);
        } else {
            ++it;
        }
    }
    while (!m_pages.empty() && m_pages.back().kind == kind) {
        delete m_pages.back().widget;
        m_pages.pop_back();
    }
    const auto before = m_currentBefore.find(kind);
    if (before != m_currentBefore.end()) {
        m_current = before->second;
        m_currentBefore.erase(before);
    }
    if (m_current >= GetPageCount())
        m_current = GetPageCount() - 1;
}

bool CKrRibbonBarImpl::IsContextualTabShown(int kind) const
{
    for (const Page& page : m_pages)
        if (page.kind == kind)
            return true;
    for (const auto& joined : m_joinedPanels)
        if (joined.second == kind && joined.first)
            return true;
    return false;
}

namespace {
CKrEditorDocumentsReactor<CKrBEditUIReactor>& registration()
{
    static CKrEditorDocumentsReactor<CKrBEditUIReactor> r;
    return r;
}
} // namespace

void CKrRibbonUIImpl::CreateBEditUIReactor()
{
    registration().Create();
}

void CKrRibbonUIImpl::DestroyBEditUIReactor()
{
    registration().Destroy();
}

CKrBEditUIReactor* GetBEditUIReactor()
{
    return registration().Get();
}

CKrRibbonBar* CKrRibbonUIImpl::CreateRibbonBar(QMainWindow* window)
{
    return new CKrRibbonBarImpl(window);
}

CKrRibbonBar* CKrRibbonUIImpl::AsRibbonBar(QWidget* widget) const
{
    return dynamic_cast<CKrRibbonBarImpl*>(widget);
}

std::unique_ptr<CKrRibbonUI> CreateKrRibbonUI()
{
    return std::make_unique<CKrRibbonUIImpl>();
}
