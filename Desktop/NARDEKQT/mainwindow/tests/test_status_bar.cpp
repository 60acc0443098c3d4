/*
 * Drives a main window's status bar through the CKrStatusBar interface and reads the results from
 * the widgets of CKrStatusBarImpl. ForMainWindow() comes first in each window test, because it
 * puts the bar in place that the other lookups rely on. In SetText() and GetText(), true means the
 * text on the left and false the coordinates. Progress borrows both: its caption goes to the left
 * text, and its bar is shown instead of the coordinates until EndProgress(). The progress bar's
 * own text rule is tested on a bare widget without a window.
 */
#include "KrModelSheetControls.h"
#include "KrQtProgressBar.h"
#include "KrStatusBar.h"
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QThread>
#include <QToolButton>
#include <doctest/doctest.h>

namespace {
// Needs ForMainWindow() to have run: QMainWindow makes a plain QStatusBar when it has none, the
// cast then fails, and the result is null.
QLabel* statusBarTestCoordinates(QMainWindow& window)
{
    auto* bar = qobject_cast<CKrStatusBarImpl*>(window.statusBar());
    return bar ? bar->GetLabel(1) : nullptr;
}
} // namespace

TEST_CASE("status bar progress takes the coordinates' place, counts and blanks both texts when it ends")
{
    QMainWindow window;
    CKrStatusBarImpl* bar = CKrStatusBarImpl::ForMainWindow(&window);
    REQUIRE(bar);
    // A second call finds the existing bar instead of making another, and a null window gives
    // null.
    CHECK(CKrStatusBarImpl::ForMainWindow(&window) == bar);
    CHECK(CKrStatusBarImpl::ForMainWindow(nullptr) == nullptr);
    CKrStatusBar* face = bar;
    QLabel* coordinates = statusBarTestCoordinates(window);
    REQUIRE(coordinates);
    CHECK(window.statusBar()->findChild<QLabel*>(QStringLiteral("left_label")));
    window.show();
    face->SetText(CKrString(QStringLiteral("1.0000, 2.0000, 0.0000")), false);

    face->SetProgress(40); // a value before the start is reset by it
    // The start puts the value at -1, one below the minimum of 0, which is how QProgressBar marks
    // a bar that has not started. The 40 set before is lost.
    face->BeginProgress(CKrString(QStringLiteral("Downloading file: x")));
    CHECK(bar->IsProgressOn());
    CHECK(bar->GetProgressBar()->isVisible());
    CHECK_FALSE(coordinates->isVisible());
    CHECK(face->GetText(true) == "Downloading file: x");
    CHECK(bar->GetProgressBar()->value() == -1);
    // The fraction is cut off, not rounded: 99.9 shows 99, so 100 does not appear early. A lower
    // value is accepted afterwards, and 42.7 gives 42.
    face->SetProgress(99.9);
    CHECK(bar->GetProgressBar()->value() == 99);
    face->SetProgress(42.7);
    CHECK(bar->GetProgressBar()->value() == 42);

    // Calls from another thread are ignored, not queued.
    QThread* worker = QThread::create([face] {
        face->SetProgress(80);
        face->EndProgress();
        face->BeginProgress(CKrString(QStringLiteral("worker")));
    });
    worker->start();
    // Waits until all three calls have been made before anything is checked.
    worker->wait();
    delete worker;
    // Each ignored call would show in one of these checks: a value of 80, a hidden bar, or the
    // caption "worker".
    CHECK(bar->GetProgressBar()->value() == 42);
    CHECK(bar->GetProgressBar()->isVisible());
    CHECK(face->GetText(true) == "Downloading file: x");

    face->EndProgress();
    CHECK_FALSE(bar->IsProgressOn());
    CHECK_FALSE(bar->GetProgressBar()->isVisible());
    CHECK(coordinates->isVisible());
    // Both texts end as a single space, not an empty string, so the coordinates set before the
    // start do not come back.
    CHECK(face->GetText(true) == " ");
    CHECK(face->GetText(false) == " ");

    // Without GUI (automated runs) progress is off.
    const QByteArray saved = qgetenv("ATFNOGUI");
    qputenv("ATFNOGUI", "1");
    // The variable is read when progress begins, so setting it now is enough. The caption must not
    // reach the left text either.
    face->BeginProgress(CKrString(QStringLiteral("hidden")));
    CHECK_FALSE(bar->IsProgressOn());
    CHECK_FALSE(bar->GetProgressBar()->isVisible());
    CHECK(face->GetText(true) == " ");
    // Ending progress that did not begin must leave the coordinates shown.
    face->EndProgress();
    CHECK(coordinates->isVisible());
    // A null array means the variable was not set, which differs from set but empty; it is then
    // removed again instead of being left empty.
    if (saved.isNull())
        qunsetenv("ATFNOGUI");
    else
        qputenv("ATFNOGUI", saved);
}

TEST_CASE("status bar coordinate read-out: its label, and a width that grows and never shrinks")
{
    QMainWindow window;
    CKrStatusBar* face = CKrStatusBarImpl::ForMainWindow(&window);
    QLabel* coordinates = statusBarTestCoordinates(window);
    REQUIRE(coordinates);
    // Of the indexes 0 to 2, just 1 gives a label; the others give null.
    CHECK(face->GetLabel(1) == coordinates);
    CHECK(face->GetLabel(0) == nullptr);
    CHECK(face->GetLabel(2) == nullptr);
    CHECK(face->GetWidget() == window.statusBar());

    const QFontMetrics metrics(coordinates->font());
    const int sample = metrics.horizontalAdvance(QStringLiteral("10000.0000, 10000.0000, 0.0000"));
    // The label starts with room for this sample, before any coordinates have been set.
    CHECK(coordinates->minimumWidth() >= sample);
    window.show();

    const QString wide = QStringLiteral("1234567890.1234, 1234567890.1234, 1234567890.1234");
    face->SetText(CKrString(wide), false);
    CHECK(face->GetText(false) == wide);
    const int widened = coordinates->minimumWidth();
    CHECK(widened >= metrics.horizontalAdvance(wide));
    window.resize(window.width() + widened, window.height()); // room for the wider label
    QCoreApplication::processEvents();
    // Seven characters need far less room than the wide text, so a minimum computed from the new
    // text alone would fail the next check.
    face->SetText(CKrString(QStringLiteral("1, 2, 0")), false);
    CHECK(coordinates->minimumWidth() >= widened);
    CHECK(face->GetText(false) == "1, 2, 0");

    face->SetText(CKrString(QStringLiteral("Ready")), true);
    // The two texts are independent: setting the left one leaves the coordinates as they were.
    CHECK(face->GetText(true) == "Ready");
    CHECK(face->GetText(false) == "1, 2, 0");
}

TEST_CASE("status bar progress bar shows a plain caption as its busy text, and only then")
{
    // One progress bar setup and the text expected from it. A maximum of 0 gives the range 0 to 0,
    // which QProgressBar treats as busy, and a negative value means that none is set.
    struct Row
    {
        int maximum;
        const char* format;
        int value;
        const char* shown;
    };
    // While busy, a format with %p, %v or %m has no number to show and gives an empty text. While
    // counting from 0 to 100, a value of 42 turns "%p%" into "42%".
    const Row rows[] = {
        {0, "Loading drawing", 0, "Loading drawing"}, // busy, plain caption
        {0, "%p%", 0, ""},                            // busy, a placeholder
        {0, "Item %v", 0, ""},
        {0, "%m items", 0, ""},
        {100, "%p%", 42, "42%"}, // counting: the bar's own text
        {100, "Loading drawing", -1, ""}, // not started, not busy
    };
    for (const Row& row : rows) {
        CAPTURE(row.format);
        CAPTURE(row.maximum);
        // A new bar for each row, so no value or range carries over from the row before.
        CKrQtProgressBar progress;
        progress.setRange(0, row.maximum);
        progress.setFormat(QString::fromLatin1(row.format));
        // Without setValue() the bar stays in its not started state, which the last row needs.
        if (row.value >= 0)
            progress.setValue(row.value);
        CHECK(progress.text() == QString::fromLatin1(row.shown));
    }
}

TEST_CASE("status bar: the model and sheet controls and the status text are the bar's own")
{
    QMainWindow window;
    CKrStatusBarImpl* bar = CKrStatusBarImpl::ForMainWindow(&window);
    REQUIRE(bar);
    REQUIRE(bar->GetModelSheetControls());
    REQUIRE(bar->GetStatusTextControl());
    CKrStatusBar* face = bar;
    window.resize(1400, 300);
    window.show();

    // One MODEL toggle, the controls' own, in the second group; the pair is
    // the controls' group 3.
    CKrModelSheetControls* controls = bar->GetModelSheetControls();
    QToolButton* toggle = bar->ModelToggleButton();
    CHECK(toggle == controls->GetModelToggleButton());
    CHECK(bar->findChildren<QToolButton*>(QStringLiteral("MODEL")).size() == 1);
    CHECK(bar->Group2Frame()->isAncestorOf(toggle));
    CHECK(bar->ModelSheetWidget() == controls->GetGroup3Widget());
    CHECK(bar->ModelButton() == controls->GetModelButton());
    CHECK(bar->SheetButton() == controls->GetSheetButton());

    // The kernel's operations reach the controls.
    face->SetMODELState(true);
    // The toggle is checked and reads SHEET when the state is true, and is unchecked and reads
    // MODEL when it is false.
    CHECK(toggle->text() == QStringLiteral("SHEET"));
    CHECK(toggle->isChecked());
    face->SetMODELState(false);
    CHECK(toggle->text() == QStringLiteral("MODEL"));
    // The single toggle and the pair of buttons replace each other. isVisibleTo() asks about the
    // state relative to the bar, so the result does not depend on the window being on screen.
    face->ShowModelSheetButtons(true);
    CHECK_FALSE(toggle->isVisibleTo(bar));
    CHECK(bar->ModelSheetWidget()->isVisibleTo(bar));
    face->ShowModelSheetButtons(false);
    CHECK(toggle->isVisibleTo(bar));
    CHECK_FALSE(bar->ModelSheetWidget()->isVisibleTo(bar));

    // The left text goes through the status text's control.
    face->SetText(CKrString(QStringLiteral("handed")), true);
    CHECK(face->GetText(true) == "handed");
    // The left label carries the same text as its tool tip.
    CHECK(bar->LeftLabel()->toolTip() == QStringLiteral("handed"));
}
