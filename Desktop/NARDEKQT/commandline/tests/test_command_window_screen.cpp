#include "KrCommandWindowTestSupport.h"
#include "KrInkShare.h"
#include "KrOutputWindow.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTextEdit>
#include <QWindow>
#include <functional>
#include <doctest/doctest.h>

using namespace KrCommandWindowTest;

namespace {
// Runs the event loop until `done` answers true (5 s at most), then a few
// rounds more for the paints it set off.
void settle(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}
} // namespace

TEST_CASE_FIXTURE(WinFixture, "the command window as the user sees it: its history matches a plain text view")
{
    const QColor text(255, 255, 255);
    const QColor background(0, 0, 128);
    document->SetBusy(true);
    CKrCommandWindow window;
    window.ApplyDisplaySettings(text, background, QStringLiteral("Monospace"), 11);
    window.resize(600, 220);
    window.show();
    window.PutString(CKrString("Command: LINE\nSpecify point: 10,10\n<b>typed</b>\n"), document.get());
    window.PutString(CKrString("\n<b>Next point</b> &raquo; "), document.get(), true);
    // The pane takes the waiting lines in when it paints, once the window
    // is on the screen: wait for that, not for a number of event rounds.
    CKrOutputWindow* pane = window.GetOutputWindow();
    settle([&] {
        return window.windowHandle() && window.windowHandle()->isExposed() &&
               pane->toPlainText().contains(QStringLiteral("<b>typed</b>"));
    });
    REQUIRE(pane->height() > 40);
    const QImage shown = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // The same lines in a plain text view of the same look.
    QTextEdit reference;
    reference.setObjectName(QStringLiteral("output"));
    reference.setStyleSheet(window.styleSheet());
    reference.setFont(window.GetOutputWindow()->font());
    reference.document()->setDefaultFont(window.GetOutputWindow()->font());
    reference.setPlainText(QStringLiteral("Command: LINE\nSpecify point: 10,10\n<b>typed</b>"));
    reference.resize(pane->size());
    reference.show();
    settle([&] { return reference.windowHandle() && reference.windowHandle()->isExposed(); });
    const QImage expected = reference.grab().toImage().convertToFormat(QImage::Format_RGB32);
    REQUIRE(shown.size() == expected.size());

    const QRgb back = background.rgb();
    CHECK(shown.pixel(shown.width() / 2, shown.height() - 3) == back);
    // Each picture's ink lies within 2 pixels of the other's.
    const auto isInk = [back](QRgb p) { return p != back; };
    const auto shownInk = KrInkShare(shown, expected, isInk);
    const auto expectedInk = KrInkShare(expected, shown, isInk);
    CHECK(shownInk.second >= 0.95);
    CHECK(expectedInk.second >= 0.95);
    CHECK(expectedInk.first > 200);

    // The prompt line shows its prompt on the same background.
    const QImage line = window.GetCommandLine()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    CHECK(line.pixel(line.width() - 3, line.height() / 2) == back);
    int lineInk = 0;
    for (int y = 0; y < line.height(); ++y)
        for (int x = 0; x < line.width(); ++x)
            lineInk += line.pixel(x, y) != back;
    CHECK(lineInk > 50);
    window.hide();
    document->SetBusy(false);
}
