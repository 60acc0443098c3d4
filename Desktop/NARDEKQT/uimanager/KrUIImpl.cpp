#include "KrUIImpl.h"
#include "KrUIManagerModule.h"
#include <QMainWindow>
#include <QToolBar>

void CKrMainWindowLayoutImpl::LoadFromWorkspace(int /*flags*/, const CKrString& /*workspace*/)
{
    m_geometry.clear();
}

void CKrMainWindowLayoutImpl::Restore(QMainWindow* window, int parts) const
{
    if (window && (parts & kGeometry) && !m_geometry.isEmpty())
        window->restoreGeometry(m_geometry);
}

CKrUIImpl::CKrUIImpl() = default;

CKrUIImpl::~CKrUIImpl()
{
    if (m_classicMenuBar && !m_classicMenuBar->parent())
        delete m_classicMenuBar.data();
}

void CKrUIImpl::LoadInterface()
{
    m_loaded = true;
}

void CKrUIImpl::CreateMenu(QWidget* /*menuWidget*/) {}

void CKrUIImpl::CreateToolBars(QMainWindow* /*window*/) {}

int CKrUIImpl::SaveXMLFile()
{
    return 0;
}

void CKrUIImpl::ClearInterface()
{
    m_loaded = false;
}

void CKrUIImpl::SetNoDocumentState(int state, int /*flag*/)
{
    m_noDocumentState = state;
}

CKrMainWindowLayout& CKrUIImpl::GetMainWindowLayout(int kind)
{
    return m_layouts[kind == 1 ? 1 : 0];
}

void CKrUIImpl::RegisterToolBar(QToolBar* toolBar)
{
    if (toolBar && !GetToolBars().contains(toolBar))
        m_toolBars << toolBar;
}

QList<QToolBar*> CKrUIImpl::GetToolBars() const
{
    QList<QToolBar*> live;
    for (const QPointer<QToolBar>& bar : m_toolBars)
        if (bar)
            live << bar.data();
    return live;
}

void CKrUIImpl::SetClassicMenuBar(QWidget* menuBar)
{
    if (m_classicMenuBar && m_classicMenuBar != menuBar && !m_classicMenuBar->parent())
        delete m_classicMenuBar.data();
    m_classicMenuBar = menuBar;
}

std::unique_ptr<CKrUI> CreateKrUI()
{
    return std::make_unique<CKrUIImpl>();
}
