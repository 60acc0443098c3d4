#include "KrStatusBar.h"
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <doctest/doctest.h>

TEST_CASE("status bar progress shows, moves and stops; a disabled bar shows nothing")
{
    QMainWindow window;
    CKrStatusBarImpl* bar = CKrStatusBarImpl::ForMainWindow(&window);
    REQUIRE(bar);
    CHECK(CKrStatusBarImpl::ForMainWindow(&window) == bar);
    CHECK(CKrStatusBarImpl::ForMainWindow(nullptr) == nullptr);
    auto* coordinates = new QLabel(QStringLiteral("0,0"));
    window.statusBar()->addWidget(coordinates);
    bar->SetSwappedWidget(coordinates);
    window.show();

    bar->ProgressSetValue(40); // not started: ignored
    CHECK(bar->GetProgressBar()->value() == -1);
    bar->ProgressStart(CKrString(QStringLiteral("Downloading file: x")));
    CHECK(bar->IsProgressOn());
    CHECK(bar->GetProgressBar()->isVisible());
    CHECK_FALSE(coordinates->isVisible());
    CHECK(bar->GetStatusText() == "Downloading file: x");
    bar->ProgressSetValue(42.7);
    CHECK(bar->GetProgressBar()->value() == 42);
    bar->ProgressStop();
    CHECK_FALSE(bar->IsProgressOn());
    CHECK_FALSE(bar->GetProgressBar()->isVisible());
    CHECK(coordinates->isVisible());
    CHECK(bar->GetStatusText() == " ");

    window.statusBar()->setEnabled(false);
    bar->ProgressStart(CKrString(QStringLiteral("hidden")));
    CHECK_FALSE(bar->IsProgressOn());
    CHECK_FALSE(bar->GetProgressBar()->isVisible());
    bar->ProgressStop();
    CHECK(bar->GetStatusText() == " ");
}
