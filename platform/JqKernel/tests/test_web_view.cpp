/*
 * Checks the web view through its signals and through the text browser inside it, then two small
 * kernel classes. The view has to report a load and pass a link to its listener while its own page
 * stays as it was. The browser must refuse to fetch resources by itself.
 */
#include "KrAutoUpdate.h"
#include "KrEventHelperInfo.h"
#include "KrWebView.h"
#include <QTextBrowser>
#include <QTextDocument>
#include <doctest/doctest.h>

TEST_CASE("the web view shows HTML, reports loads and hands links on without following them")
{
    CKrWebView view;
    int started = 0, finished = 0;
    QList<QUrl> links;
    QObject::connect(&view, &CKrWebView::loadStarted, [&] { ++started; });
    // A failed load adds 100, so a total of 1 means exactly one load that succeeded.
    QObject::connect(&view, &CKrWebView::loadFinished, [&](bool ok) { finished += ok ? 1 : 100; });
    QObject::connect(&view, &CKrWebView::linkClicked, [&](const QUrl& url) { links << url; });

    view.setHtml(QStringLiteral("<p>Hello <a href=\"https://example.com/\">there</a></p>"));
    CHECK(started == 1);
    CHECK(finished == 1);
    CHECK(view.toPlainText() == "Hello there");

    auto* browser = qobject_cast<QTextBrowser*>(view.widget());
    REQUIRE(browser);
    CHECK_FALSE(browser->openLinks());
    CHECK_FALSE(browser->openExternalLinks());
    // Emitting the signal by hand stands for a click, so no window or mouse event is needed.
    emit browser->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    CHECK(links == QList<QUrl>{QUrl(QStringLiteral("file:///etc/passwd"))});
    CHECK(view.toPlainText() == "Hello there"); // nothing was opened inside
}

TEST_CASE("pages load no resources from files or the network")
{
    CKrWebView view;
    auto* browser = qobject_cast<QTextBrowser*>(view.widget());
    REQUIRE(browser);
    for (const char* url : {"file:///etc/hostname", "http://example.com/a.png", "/etc/hostname"}) {
        CAPTURE(url);
        CHECK_FALSE(browser->loadResource(QTextDocument::ImageResource, QUrl(QLatin1String(url))).isValid());
    }
}

TEST_CASE("kernel stand-ins: onboarding messages and the automation-call mark")
{
    CKrAutoUpdateManager manager;
    CHECK(manager.GetMessagesOnboard().empty());
    manager.SetMessagesOnboard({{{QStringLiteral("title"), QStringLiteral("T")}}});
    REQUIRE(manager.GetMessagesOnboard().size() == 1);
    CHECK(manager.GetMessagesOnboard()[0].value(QStringLiteral("title")) == "T");

    CHECK_FALSE(CKrEventHelperInfo::Get().IsInsideCOM());
    {
        CKrEventHelperInfo::Scope outer;
        // The second scope nests in the first; the mark must be off again once both have ended.
        CKrEventHelperInfo::Scope inner;
        CHECK(CKrEventHelperInfo::Get().IsInsideCOM());
    }
    CHECK_FALSE(CKrEventHelperInfo::Get().IsInsideCOM());
}
