/*
 * Fills a palette with either a web view or a hosted native window and keeps its name in step with
 * its tab. Both Create methods drop the earlier content first, and renaming goes through the
 * owning set, which knows the tab's index.
 */
#include "KrPaletteImpl.h"
#include "KrPaletteSetImpl.h"
#include "KrWebView.h"
#include "QWinHost.h"
#include <QTabWidget>

CKrPaletteImpl::~CKrPaletteImpl()
{
    m_owner = nullptr;
    DropContent();
}

void CKrPaletteImpl::DropContent()
{
    if (m_webView) {
        // The widget came from the view, so it is released through the view and not deleted here
        // as well.
        m_webView.reset();
    } else {
        delete m_content.data();
    }
    m_content = nullptr;
}

bool CKrPaletteImpl::CreateWebPalette(const CKrString& name, const CKrString& page)
{
    m_name = name;
    DropContent();
    std::unique_ptr<CKrWebView> view(CKrWebWidgetManager::GetManager().CreateView());
    // On failure the new name stays, but the palette has no content.
    if (!view || !view->widget())
        return false;
    m_content = view->widget();
    m_content->setObjectName(QStringLiteral("webView"));
    view->setHtml(QString(page));
    m_webView = std::move(view);
    return true;
}

bool CKrPaletteImpl::CreateHostedPalette(const CKrString& name, KrNativeWindowId window, int, int,
                                         CKrPaletteSet* set)
{
    DropContent();
    auto* host = new QWinHost(set ? set->GetContentWidget() : nullptr);
    m_content = host;
    m_name = name;
    return host->setWindow(WId(window));
}

void CKrPaletteImpl::SetName(const CKrString& name)
{
    m_name = name;
    if (!m_owner)
        return;
    const int index = m_owner->IndexOfPalette(this);
    if (QTabWidget* tabs = m_owner->GetTabWidget())
        if (index >= 0)
            tabs->setTabText(index, QString(name));
}
