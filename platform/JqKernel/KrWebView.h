#pragma once
// The kernel's web view, in the form of a rich-text browser: it shows HTML
// without running scripts and loads no resources except Qt resources
// (":/…", "qrc:") and inline data ("data:"). Links are never followed inside
// the view: a click is reported through linkClicked.
#include <QObject>
#include <QString>
#include <QUrl>

class QTextBrowser;
class QWidget;

class CKrWebView : public QObject
{
    Q_OBJECT
public:
    explicit CKrWebView(QWidget* parent = nullptr);
    ~CKrWebView() override;

    // The view's widget, owned by the view.
    QWidget* widget() const;
    // Shows the HTML text; loadStarted before and loadFinished(true) after.
    void setHtml(const QString& html, const QUrl& baseUrl = QUrl());
    // The text shown, without markup.
    QString toPlainText() const;

    // Name of the web engine's helper process, as the first view sees it.
    static void private_setProcessName(const QString& name);
    static QString processName();

signals:
    void loadStarted();
    void loadFinished(bool ok);
    void linkClicked(const QUrl& url);

private:
    QTextBrowser* m_browser;
};

class CKrWebWidgetManager
{
public:
    static CKrWebWidgetManager& GetManager();
    // A new view (owned by the caller), null when views are switched off.
    CKrWebView* CreateView(QWidget* parent = nullptr);
    void SetViewsEnabled(bool enabled) { m_enabled = enabled; }
    bool AreViewsEnabled() const { return m_enabled; }

private:
    bool m_enabled = true;
};
