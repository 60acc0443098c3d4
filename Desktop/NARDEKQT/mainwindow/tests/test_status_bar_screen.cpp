// What a person sees of the status bar: the main window on the screen (a
// virtual X server in the screen run), grabbed, and each part of its status
// bar compared with the same kind of widget drawn on its own.
#include "KrMainWindowEventsWorld.h"
#include "KrMainWindowImpl.h"
#include "KrQtProgressBar.h"
#include "KrStatusBar.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdSysVarDict.h"
#include "OdDbScale.h"
#include <QResource>
#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <doctest/doctest.h>
#include <cmath>
#include <functional>

namespace {
void statusScreenSettle(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

QImage statusScreenPart(const QImage& grab, QWidget* window, QWidget* widget)
{
    return grab.copy(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
}

// The mean difference of the two pictures' grey values (255 when their
// sizes differ).
double statusScreenDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 255.0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return sum / (a.width() * a.height());
}

// The widget drawn on its own, at the size it has in the bar.
QImage statusScreenAlone(QWidget* alone, const QSize& size)
{
    alone->resize(size);
    alone->show();
    statusScreenSettle([alone] { return alone->windowHandle() && alone->windowHandle()->isExposed(); });
    const QImage image = alone->grab().toImage().convertToFormat(QImage::Format_RGB32);
    alone->hide();
    return image;
}

struct StatusScreenDocument : KrMainWindowEventsWorld::Document
{
    StatusScreenDocument() : Document(QStringLiteral("plan.dwg")) {}
    OdDbDatabasePtr GetDatabase() const override { return database; }
    OdDbDatabasePtr database;
};
} // namespace

TEST_CASE("status bar on screen: toggles, annotation area and read-out, then progress in the read-out's place" *
          KrRunnerOnly{"the running program's own main window stands where this case's window is grabbed"})
{
    KrMainWindowEventsWorld::Scope scope;
    OdStaticRxObject<OdDbHostAppServices> kit;
    auto document = std::make_shared<StatusScreenDocument>();
    document->database = kit.createDatabase();
    scope.services.documents.list.push_back(document);
    scope.services.documents.active = document.get();
    // A drawing in the model layout with the grid on; the light scheme.
    odSysVarDictionary()->setValue(document->database.get(), OdString("GRIDMODE"),
                                   OdResBuf::newRb(kRtShort, OdInt16(1)).get());
    odSysVarDictionary()->setValue(document->database.get(), OdString("SNAPMODE"),
                                   OdResBuf::newRb(kRtShort, OdInt16(0)).get());
    scope.services.host.setCOLORTHEME(0);
    // The drawing's annotation scales, 1:100 current; the program's
    // resources give the annotation button its pop-up arrow.
    const bool resources = QResource::registerResource(QStringLiteral(KR_PROGRAM_RESOURCES));
    odDbAddScale(document->database.get(), OdString("1:1"), 1, 1, true);
    document->database->setCANNOSCALE(
        OdDbAnnotationScale::of(odDbAddScale(document->database.get(), OdString("1:100"), 1, 100)).get());

    CKrMainWindowImpl window;
    window.resize(1200, 500);
    auto* bar = qobject_cast<CKrStatusBarImpl*>(window.statusBar());
    REQUIRE(bar);
    window.show();
    statusScreenSettle([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    bar->EnableButtons(true);
    bar->UpdateFromDocument(document.get());
    bar->SetText(CKrString("Ready"), true);
    bar->SetText(CKrString("1250.5000, 310.2500, 0.0000"), false);
    statusScreenSettle([] { return false; });
    // The window's layout sets no size constraint: the window is made wide
    // enough for the whole bar, as the constraint would.
    window.resize(std::max(window.width(), window.layout()->minimumSize().width()), 500);
    statusScreenSettle([] { return false; });
    REQUIRE(bar->isVisible());
    CHECK(bar->findChild<QToolButton*>(QStringLiteral("GRID"))->isChecked());

    QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIsSet("KR_SCREEN_DUMP"))
        shown.save(QStringLiteral("/tmp/sb52a_status.png"));

    // The parts stand left to right: text, group 1, group 2, annotation
    // area, read-out.
    const auto left = [&](QWidget* w) { return w->mapTo(&window, QPoint(0, 0)).x(); };
    CHECK(left(bar->LeftLabel()) < left(bar->Group1Frame()));
    CHECK(left(bar->Group1Frame()) < left(bar->Group2Frame()));
    CHECK(left(bar->Group2Frame()) < left(bar->AnnotationFrame()));
    CHECK(left(bar->AnnotationFrame()) < left(bar->CoordinatesLabel()));

    // Each toggle looks like a tool button of its text in its state, drawn
    // alone; GRID is the checked one.
    for (const char* name : {"SNAP", "GRID", "ORTHO", "POLAR", "ESNAP", "ETRACK", "QINPUT", "CYCLINGSELECTION", "LWT"}) {
        CAPTURE(name);
        auto* b = bar->findChild<QToolButton*>(QString::fromLatin1(name));
        REQUIRE(b);
        REQUIRE(b->isVisible());
        QToolButton same;
        same.setText(b->text());
        same.setCheckable(true);
        same.setChecked(b->isChecked());
        same.setFont(b->font());
        QToolButton other;
        other.setText(b->text());
        other.setCheckable(true);
        other.setChecked(!b->isChecked());
        other.setFont(b->font());
        const QImage part = statusScreenPart(shown, &window, b);
        const double near = statusScreenDifference(part, statusScreenAlone(&same, b->size()));
        const double far = statusScreenDifference(part, statusScreenAlone(&other, b->size()));
        CHECK(near < 6.0);
        CHECK(near < far);
    }
    // The annotation button, the text and the read-out.
    {
        QToolButton same;
        same.setText(bar->AnnotationButton()->text());
        same.setIcon(bar->AnnotationButton()->icon());
        same.setIconSize(bar->AnnotationButton()->iconSize());
        same.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        same.setLayoutDirection(Qt::RightToLeft);
        same.setCheckable(true);
        CHECK(statusScreenDifference(statusScreenPart(shown, &window, bar->AnnotationButton()),
                                     statusScreenAlone(&same, bar->AnnotationButton()->size())) < 6.0);
    }
    // The annotation area shows the current scale in parentheses.
    CHECK(bar->AnnotationScaleLabel()->text() == QLatin1String("(1:100)"));
    CHECK_FALSE(bar->AnnotationButton()->icon().isNull());
    for (QLabel* label : {bar->LeftLabel(), bar->CoordinatesLabel(), bar->AnnotationScaleLabel()}) {
        CAPTURE(label->text());
        QLabel same(label->text());
        same.setFont(label->font());
        same.setTextFormat(label->textFormat());
        same.setAlignment(label->alignment());
        CHECK(statusScreenDifference(statusScreenPart(shown, &window, label),
                                     statusScreenAlone(&same, label->size())) < 6.0);
    }
    CHECK_FALSE(bar->GetProgressBar()->isVisible());

    // Progress: the bar takes the read-out's place and shows its value.
    bar->BeginProgress(CKrString("Loading drawing"));
    bar->SetProgress(40.0);
    statusScreenSettle([bar] { return bar->GetProgressBar()->isVisible(); });
    CHECK_FALSE(bar->CoordinatesLabel()->isVisible());
    shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIsSet("KR_SCREEN_DUMP"))
        shown.save(QStringLiteral("/tmp/sb52a_progress.png"));
    CKrQtProgressBar* progress = bar->GetProgressBar();
    CHECK(progress->mapTo(&window, QPoint(0, 0)).x() > left(bar->AnnotationFrame()));
    QProgressBar same;
    same.setRange(0, 100);
    same.setValue(40);
    same.setAlignment(Qt::AlignCenter);
    CHECK(statusScreenDifference(statusScreenPart(shown, &window, progress), statusScreenAlone(&same, progress->size())) <
          6.0);
    bar->EndProgress();
    window.hide();
    if (resources)
        QResource::unregisterResource(QStringLiteral(KR_PROGRAM_RESOURCES));
}
