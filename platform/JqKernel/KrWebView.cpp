/*
 * Shows HTML in a rich-text browser whose resource loading is narrowed to Qt resources and data
 * URLs. Both link-opening settings are off, so a click changes nothing in the view and only comes
 * out as linkClicked.
 */
#include "KrWebView.h"
#include <QTextBrowser>
#include <QPointer>

namespace {
QString& processNameStore()
{
    static QString name;
    return name;
}

// Resources come only from inside the program.
class CKrSafeBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl& name) override
    {
        const QString scheme = name.scheme().toLower();
        // A name without a scheme passes only if its path begins with a colon, the Qt resource
        // form; a plain relative file name gets the empty QVariant below.
        if (scheme == QLatin1String("qrc") || scheme == QLatin1String("data") ||
            (scheme.isEmpty() && name.path().startsWith(QLatin1Char(':'))))
            return QTextBrowser::loadResource(type, name);
        return QVariant();
    }
};
} // namespace

CKrWebView::CKrWebView(QWidget* parent) : m_browser(new CKrSafeBrowser(parent))
{
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    m_browser->setReadOnly(true);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &CKrWebView::linkClicked);
}

CKrWebView::~CKrWebView()
{
    delete m_browser;
}

QWidget* CKrWebView::widget() const
{
    return m_browser;
}

void CKrWebView::setHtml(const QString& html, const QUrl& baseUrl)
{
    // Both signals are emitted within this call, so a receiver has to be connected before it.
    emit loadStarted();
    m_browser->document()->setBaseUrl(baseUrl);
    m_browser->setHtml(html);
    emit loadFinished(true);
}

QString CKrWebView::toPlainText() const
{
    return m_browser->toPlainText();
}

void CKrWebView::private_setProcessName(const QString& name)
{
    processNameStore() = name;
}

QString CKrWebView::processName()
{
    return processNameStore();
}

CKrWebWidgetManager& CKrWebWidgetManager::GetManager()
{
    static CKrWebWidgetManager manager;
    return manager;
}

CKrWebView* CKrWebWidgetManager::CreateView(QWidget* parent)
{
    // Callers have to allow for null, which they get while views are switched off.
    return m_enabled ? new CKrWebView(parent) : nullptr;
}
