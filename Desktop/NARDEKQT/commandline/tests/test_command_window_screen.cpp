#include "KrCommandWindowTestSupport.h"
#include "KrOutputWindow.h"
#include <QApplication>
#include <QImage>
#include <QTextEdit>
#include <doctest/doctest.h>

using namespace KrCommandWindowTest;

namespace {
// The share of one picture's ink (pixels off the background) that lies
// within two pixels of ink in the other.
double screenInkShare(const QImage& from, const QImage& to, QRgb background, int* inkCount)
{
    int ink = 0, matched = 0;
    for (int y = 0; y < from.height(); ++y)
        for (int x = 0; x < from.width(); ++x) {
            if (from.pixel(x, y) == background)
                continue;
            ++ink;
            bool near = false;
            for (int dy = -2; dy <= 2 && !near; ++dy)
                for (int dx = -2; dx <= 2 && !near; ++dx) {
                    const int u = x + dx, v = y + dy;
                    near = u >= 0 && v >= 0 && u < to.width() && v < to.height() && to.pixel(u, v) != background;
                }
            matched += near;
        }
    if (inkCount)
        *inkCount = ink;
    return ink ? double(matched) / ink : 0.0;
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
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    QWidget* pane = window.GetOutputWindow();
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
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    const QImage expected = reference.grab().toImage().convertToFormat(QImage::Format_RGB32);
    REQUIRE(shown.size() == expected.size());

    const QRgb back = background.rgb();
    CHECK(shown.pixel(shown.width() / 2, shown.height() - 3) == back);
    int shownInk = 0, expectedInk = 0;
    CHECK(screenInkShare(shown, expected, back, &shownInk) >= 0.95);
    CHECK(screenInkShare(expected, shown, back, &expectedInk) >= 0.95);
    CHECK(expectedInk > 200);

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
