// The dynamic-input tooltip: when it is on the screen, what typing into it
// does, what the user-input service tells it, and how it looks.
#include "KrDynamicInputTrackerImpl.h"
#include "KrDynamicInputTrackerStub.h"
#include "KrHitTestInfo.h"
#include "KrInkShare.h"
#include "KrInputModule.h"
#include "KrInputTestWorld.h"
#include "KrTestSupport.h"
#include "KrUserIOImpl.h"
#include "KrUserIOStub.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <doctest/doctest.h>

namespace {
// A drawing view: white, with the tooltip drawn over it.
class DynView : public QWidget
{
public:
    explicit DynView(CKrDynamicInputTracker* tooltip) : tooltip(tooltip) {}
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        CKrTrackerContext context;
        context.widget = this;
        // The tooltip is painted in the view's own paint event after the white fill, so a repaint
        // of the view is what brings a change of the tooltip to the screen.
        tooltip->DrawTracker(context, painter);
    }
    CKrDynamicInputTracker* tooltip;
};

// The cursor moved over the view to the point.
void dynMove(CKrDynamicInputTracker& tooltip, QWidget* view, QPoint at)
{
    CKrTrackerContext context;
    context.widget = view;
    CKrHitTestInfo info;
    info.moveEvent = true;
    info.cursor = at;
    tooltip.Update(context, info);
}

// Returns whether the tooltip took the key. The cases send ordinary characters with key 0 and a
// text, so there the text alone tells what was typed. lineHasInput stands for text already begun
// on the command line.
bool dynKey(CKrDynamicInputTracker& tooltip, int key, const QString& text = {}, bool lineHasInput = false)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    return tooltip.processEvent(&press, true, lineHasInput);
}

// Writes a chain as one string to compare: a string element by its text, another by its type code,
// so a string 10,2 with a newline and then an element 5000 read "10,2\n|5000".
QString dynChain(const OdResBufPtr& chain)
{
    QStringList parts;
    for (OdResBufPtr rb = chain; rb; rb = rb->next())
        parts << (rb->restype() == kRtString ? QString(rb->getString()) : QString::number(rb->restype()));
    return parts.join(QLatin1Char('|'));
}

// Runs events until the condition holds or five seconds have passed. It reports no timeout, so the
// caller's checks must notice one, and a condition that is always false takes the whole five
// seconds.
void dynSettle(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The document's tooltip is the case's stub while the scope lasts.
struct DynStubScope
{
    explicit DynStubScope(CKrDocument* document) : document(document)
    {
        // The creator has to be set before CreateFor, and it makes this very type, which is what
        // lets the next line cast the result.
        CKrDynamicInputTracker::SetCreator([](CKrDocument*) { return std::make_unique<CKrDynamicInputTrackerStub>(); });
        stub = static_cast<CKrDynamicInputTrackerStub*>(CKrDynamicInputTracker::CreateFor(document));
    }
    ~DynStubScope()
    {
        // The tooltip goes while its document still exists, so a case declares the scope after its
        // world.
        CKrDynamicInputTracker::DestroyFor(document);
        CKrDynamicInputTracker::SetCreator(nullptr);
    }
    CKrDocument* document;
    CKrDynamicInputTrackerStub* stub = nullptr;
};
} // namespace

// The first row is the one where the tooltip shows; the others each carry one condition that hides
// it. Each row compares the three queries and the typing of a digit with the same expected answer.
TEST_CASE("the dynamic-input tooltip is on the screen only with a prompt, beside the cursor over the view" *
          kKrRunnerOnly)
{
    InputTestWorld world;
    CKrDynamicInputTrackerImpl tooltip(world.document.get());
    QWidget view;
    view.resize(200, 100);
    view.show();
    struct Row
    {
        const char* name;
        int dynmode;
        const char* prompt;
        bool moved, underMouse, visible, hiddenInCommand, suppressed;
        bool shown;
    } rows[] = {
        {"a request asks, the cursor over the view", 1, "<b>Specify point</b>&raquo;", true, true, true, false, false, true},
        {"dynamic input off", 0, "Specify point:", true, true, true, false, false, false},
        {"remembered but off", -1, "Specify point:", true, true, true, false, false, false},
        {"no request", 3, "", true, true, true, false, false, false},
        {"the cursor never came", 3, "Specify point:", false, true, true, false, false, false},
        {"the cursor left the view", 3, "Specify point:", true, false, true, false, false, false},
        {"hidden by a graphic read", 3, "Specify point:", true, true, false, false, false, false},
        {"hidden while a command reads", 3, "Specify point:", true, true, true, true, false, false},
        {"a selection without the user", 3, "Specify point:", true, true, true, false, true, false},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        // A new tracker for each row, since a cursor position or an unreleased suppression would
        // otherwise carry over to the next.
        CKrDynamicInputTrackerImpl shown(world.document.get());
        world.host.DYNMODE = OdInt16(row.dynmode);
        shown.updatePrompt(CKrString(row.prompt));
        if (row.moved)
            dynMove(shown, &view, QPoint(40, 30));
        // Qt sets this attribute itself when the pointer enters or leaves a widget; no real
        // pointer moves here, so the row sets it by hand.
        view.setAttribute(Qt::WA_UnderMouse, row.underMouse);
        shown.setTrackerVisibility(row.visible);
        shown.setHideTrackerWithInCommand(row.hiddenInCommand);
        if (row.suppressed)
            shown.AddSuppression();
        CHECK(shown.IsShown() == row.shown);
        CHECK(shown.GetShownLines().isEmpty() == !row.shown);
        CHECK(shown.isEditorAvailableToCatchFocus() == row.shown);
        // A typed digit goes into it only while it is shown.
        CHECK(dynKey(shown, Qt::Key_1, QStringLiteral("1")) == row.shown);
    }
    // The prompt reads as its last line, plain; the box lies beside the cursor.
    world.host.DYNMODE = 1;
    view.setAttribute(Qt::WA_UnderMouse, true);
    // Two lines once the break is read: "Default: 5" and "Specify height" with the entity turned
    // into U+00BB. Only the second is expected in the tooltip, without its tags.
    tooltip.updatePrompt(CKrString("\n<i>Default: 5</i><br><b>Specify height</b>&raquo;"));
    dynMove(tooltip, &view, QPoint(40, 30));
    CHECK(tooltip.GetShownLines() == QStringList({QStringLiteral("Specify height\u00bb")}));
    CHECK(tooltip.GetBoxOrigin() == QPoint(56, 46));
    // Suppressions are counted.
    tooltip.AddSuppression();
    tooltip.AddSuppression();
    tooltip.ReleaseSuppression();
    CHECK_FALSE(tooltip.IsShown());
    tooltip.ReleaseSuppression();
    CHECK(tooltip.IsShown());
}

TEST_CASE("typing into the dynamic-input tooltip: while the waiting request keeps blanks, Space types a blank and "
          "only Enter submits" * kKrRunnerOnly)
{
    InputTestWorld world;
    world.host.DYNMODE = 1;
    struct : CKrUserIOStub
    {
        // Mutable so that the const getter can hand out a pointer that is not const, and the case
        // can change blanksKept between the passes.
        mutable CKrInputContext request;
        CKrInputContext* GetCurrentInputContext() const override { return &request; }
        bool IsWaiting() const override { return true; }
    } io;
    world.document->inputService = &io;
    CKrDynamicInputTrackerImpl tooltip(world.document.get());
    QWidget view;
    view.show();
    view.setAttribute(Qt::WA_UnderMouse, true);
    tooltip.updatePrompt(CKrString("Enter new text:"));
    dynMove(tooltip, &view, QPoint(10, 10));
    // Both passes use the one tooltip, so the second also relies on the first having emptied it on
    // submit: text left over would show up in front of its "a".
    for (const bool kept : {true, false}) {
        CAPTURE(kept);
        io.request.blanksKept = kept;
        world.services.posted.clear();
        CHECK(dynKey(tooltip, 0, QStringLiteral("a")));
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        CHECK(tooltip.sendEvent(&space));
        // With blanks kept the Space has only added a character, so the text gets a second letter
        // and needs Enter to be sent. Otherwise the Space itself has already posted it.
        if (kept) {
            CHECK(world.services.posted.isEmpty());
            CHECK(dynKey(tooltip, 0, QStringLiteral("b")));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            CHECK(tooltip.sendEvent(&enter));
        }
        REQUIRE(world.services.posted.size() == 1);
        CHECK(dynChain(world.services.posted.first()) == (kept ? QStringLiteral("a b\n|5000") : QStringLiteral("a\n|5000")));
    }
    // io is destroyed before world, so the document must not keep its address.
    world.document->inputService = nullptr;
}

TEST_CASE("typing into the dynamic-input tooltip; Enter submits what was typed" * kKrRunnerOnly)
{
    InputTestWorld world;
    world.host.DYNMODE = 1;
    CKrDynamicInputTrackerImpl tooltip(world.document.get());
    QWidget view;
    view.show();
    view.setAttribute(Qt::WA_UnderMouse, true);
    tooltip.updatePrompt(CKrString("Specify first point:"));
    dynMove(tooltip, &view, QPoint(10, 10));

    CHECK_FALSE(dynKey(tooltip, Qt::Key_Space, QStringLiteral(" "))); // Space alone opens nothing
    CHECK_FALSE(dynKey(tooltip, Qt::Key_1, QStringLiteral("1"), true)); // the line's own typing
    CHECK_FALSE(tooltip.isControlOpenedForEditing());
    // The first character opens the editor; the x is there for Backspace to remove, which leaves
    // 10,2.
    for (const char* c : {"1", "0", ",", "2", "x"})
        CHECK(dynKey(tooltip, 0, QString::fromLatin1(c)));
    CHECK(tooltip.isControlOpenedForEditing());
    CHECK(dynKey(tooltip, Qt::Key_Backspace));
    CHECK(QString(tooltip.GetText()) == QStringLiteral("10,2"));
    CHECK(tooltip.GetShownLines() == QStringList({"Specify first point:", "10,2"}));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    CHECK(tooltip.sendEvent(&enter));
    REQUIRE(world.services.posted.size() == 1);
    CHECK(dynChain(world.services.posted.first()) == QStringLiteral("10,2\n|5000"));
    CHECK(tooltip.GetText().isEmpty());
    CHECK_FALSE(tooltip.isControlOpenedForEditing());

    // Escape drops the typed text and leaves the key to the line's cancel.
    dynKey(tooltip, 0, QStringLiteral("7"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    CHECK_FALSE(tooltip.sendEvent(&escape));
    CHECK(tooltip.GetText().isEmpty());

    // A remembered value shown as keyword input, then back to pointer input.
    tooltip.SetSwitchToKeywordInput(true, CKrString("5,5"));
    CHECK(tooltip.GetSwitchToKeywordInput());
    CHECK(QString(tooltip.GetText()) == QStringLiteral("5,5"));
    tooltip.SetSwitchToPointerInput(true);
    CHECK_FALSE(tooltip.GetSwitchToKeywordInput());
    CHECK(tooltip.GetText().isEmpty());

    // The keyword list shows the prompt's options under it.
    tooltip.updatePrompt(CKrString("Specify next point or [Undo/Close]:"));
    // The options are the words between the square brackets, split at the slash and each indented
    // by two spaces.
    tooltip.showKeywordList();
    CHECK(tooltip.GetShownLines() == QStringList({"Specify next point or [Undo/Close]:", "  Undo", "  Close"}));
    // A refusal stands above the prompt until the next request.
    tooltip.setErrorPrompt(CKrString("\nInvalid point."));
    CHECK(tooltip.GetShownLines().first() == QStringLiteral("Invalid point."));
    tooltip.ResetRequestState();
    // The reset takes away both the refusal and the open keyword list, but keeps the prompt.
    CHECK(tooltip.GetShownLines() == QStringList({"Specify next point or [Undo/Close]:"}));

    // A keyword to clarify: the message stands above the question, the
    // typed text below both; without the mark the question alone.
    tooltip.updatePrompt(CKrString("\nAmbiguous response, please clarify...\nSIngle or SUbobject? "));
    // Without the mark only the prompt's last line is shown; the mark adds the message line before
    // it. The empty line from the leading newline and the trailing blank do not appear.
    tooltip.SetAmbiguousResponse(true);
    dynKey(tooltip, 0, QStringLiteral("s"));
    CHECK(tooltip.GetShownLines() ==
          QStringList({"Ambiguous response, please clarify...", "SIngle or SUbobject?", "s"}));
    tooltip.SetAmbiguousResponse(false);
    CHECK(tooltip.GetShownLines() == QStringList({"SIngle or SUbobject?", "s"}));
}

TEST_CASE("the user-input service tells the dynamic-input tooltip its prompts, refusals and requests" * kKrRunnerOnly)
{
    InputTestWorld world;
    DynStubScope scope(world.document.get());
    REQUIRE(scope.stub);
    CKrDynamicInputTrackerStub& stub = *scope.stub;
    CKrUserIOImpl io(world.document.get());

    // doctest runs the case again from the top for each subcase, so each has a fresh world, stub
    // and service.
    SUBCASE("a refused real: the refusal, a fresh request each wait, no prompt afterwards")
    {
        world.services.script.answers = {OdResBuf::newRb(kRtString, OdString("abc")),
                                         OdResBuf::newRb(kRtString, OdString("7"))};
        QStringList prompts;
        // Runs before each answer is taken, so it sees the prompt while the request waits; by the
        // time GetDouble returns the prompt is empty again.
        world.services.script.beforeNext = [&] { prompts << stub.prompt; };
        double value = 0.0;
        CHECK(io.GetDouble("\nNumber: ", nullptr, &value) == 5100);
        CHECK(value == 7.0);
        CHECK(prompts.contains(QStringLiteral("\nNumber: ")));
        CHECK(stub.error == QStringLiteral("Requires numeric value."));
        // One reset for each wait: abc is refused and asked again, then 7 is accepted.
        CHECK(stub.resets == 2);
        CHECK(stub.prompt.isEmpty());
    }
    SUBCASE("distances and angles re-initialise it by the kind of value")
    {
        world.services.script.answers = {OdResBuf::newRb(kRtString, OdString("4"))};
        const OdGePoint3d base(1, 1, 0);
        double value = 0.0;
        CHECK(io.GetDist("\nDistance: ", nullptr, &base, &value) == 5100);
        // The 4 is the mode given for a distance, not the answer, which only reaches value; the
        // answer 30 below goes with mode 3.
        CHECK(stub.modes == QList<int>({4}));
        stub.modes.clear();
        world.services.script.answers = {OdResBuf::newRb(kRtString, OdString("30"))};
        CHECK(io.GetAngle("\nAngle: ", nullptr, nullptr, &value) == 5100);
        CHECK(stub.modes == QList<int>({3}));
    }
    SUBCASE("an answer that fits several keywords is clarified in the tooltip too")
    {
        // Each wait of the clarification: the tooltip's prompt, its mark and
        // whether typed text was dropped (back to pointer input).
        world.services.script.answers = {OdResBuf::newRb(kRtString, OdString("s")),
                                         OdResBuf::newRb(kRtString, OdString("")),
                                         OdResBuf::newRb(kRtString, OdString("s")),
                                         OdResBuf::newRb(kRtString, OdString("su"))};
        QStringList seen;
        world.services.script.beforeNext = [&] {
            seen << QStringLiteral("%1|%2|%3").arg(stub.prompt, stub.ambiguous ? "marked" : "plain",
                                                   stub.text.isEmpty() ? "pointer" : "typed");
            // Leaves text behind at each wait, so the next one reads "pointer" only if the service
            // dropped it in between.
            stub.text = QStringLiteral("left over");
        };
        // The request returns a name from the first list, while the question is worded from the
        // second. The answer s fits both keywords, the empty one is refused, and su fits SUbobject
        // alone, which gives _SUbobject.
        io.InitGet(0, {"_SIngle", "_SUbobject"}, {"SIngle", "SUbobject"});
        CKrString keyword;
        CHECK(io.GetKeyword("\nMode: ", "", &keyword) == 5100);
        CHECK(QString(keyword) == QStringLiteral("_SUbobject"));
        const QString question = QStringLiteral("\nSIngle or SUbobject? ");
        const QString ambiguous = QStringLiteral("\nAmbiguous response, please clarify...");
        const QString invalid = QStringLiteral("\nInvalid option keyword.");
        // One entry for each of the four answers. An entry is taken before its own answer, so
        // seen[1] shows what the first answer, s, led to.
        REQUIRE(seen.size() == 4);
        CHECK(seen[1] == ambiguous + question + "|marked|pointer");
        CHECK(seen[2] == invalid + question + "|marked|pointer"); // after the empty answer
        CHECK(seen[3] == ambiguous + question + "|marked|pointer"); // still ambiguous
        CHECK_FALSE(stub.ambiguous);
        // Cancel at the clarification also takes the mark away.
        bool markedAfterCancel = true;
        world.services.script.answers = {OdResBuf::newRb(kRtString, OdString("s")), OdResBuf::newRb(kRtCancel),
                                         OdResBuf::newRb(kRtString, OdString("si"))};
        world.services.script.beforeNext = [&] {
            // One answer left means s and the cancel are both used up, so this reads the mark just
            // after the cancel. The flag starts as true, so a hook that never gets here fails the
            // check.
            if (world.services.script.answers.size() == 1)
                markedAfterCancel = stub.ambiguous;
        };
        io.InitGet(0, {"_SIngle", "_SUbobject"}, {"SIngle", "SUbobject"});
        // The cancel ends only the clarification: the request goes on and si then answers it, so
        // the result is still 5100.
        CHECK(io.GetKeyword("\nMode: ", "", &keyword) == 5100);
        CHECK(QString(keyword) == QStringLiteral("_SIngle"));
        CHECK_FALSE(markedAfterCancel);
        CHECK_FALSE(stub.ambiguous);
    }
    SUBCASE("a corner's refusal is for the command window alone; a point's shows in the tooltip too")
    {
        const OdGePoint3d corner(1, 1, 0);
        OdGePoint3d point;
        world.services.script.answers = {OdResBuf::newRb(kRtString, OdString("what")),
                                         OdResBuf::newRb(kRt3dPoint, OdGePoint3d(4, 4, 0))};
        CHECK(io.GetCorner("\nOther corner: ", nullptr, &corner, &point) == 5100);
        CHECK(world.services.commandWindow.contains("\nInvalid point."));
        CHECK(stub.error.isEmpty());
        world.services.script.answers = {OdResBuf::newRb(kRtString, OdString("what")),
                                         OdResBuf::newRb(kRt3dPoint, OdGePoint3d(4, 4, 0))};
        CHECK(io.GetPoint("\nPoint: ", nullptr, nullptr, &point, nullptr, CKrString(), false, nullptr, nullptr) ==
              5100);
        CHECK(stub.error == QStringLiteral("Invalid point."));
    }
    SUBCASE("an empty string answer takes the default and marks the third flag")
    {
        world.services.script.answers = {OdResBuf::newRb(kRtString, OdString(""))};
        // Set to false first so that the check below shows that this request turned it on.
        stub.flags[2] = false;
        CKrString text;
        CHECK(io.GetString(false, CKrString("\nName <A>: "), CKrString("A"), &text) == 5100);
        CHECK(QString(text) == QStringLiteral("A"));
        CHECK(stub.flags[2]);
    }
}

TEST_CASE("the dynamic-input tooltip as the user sees it: the prompt, the refusal and the typed text beside the cursor" *
          kKrRunnerOnly)
{
    InputTestWorld world;
    world.host.DYNMODE = 1;
    CKrDynamicInputTrackerImpl tooltip(world.document.get());
    DynView view(&tooltip);
    view.resize(320, 160);
    view.show();
    // The native window exists only once the widget is shown, and nothing is on the screen to grab
    // until it is exposed.
    dynSettle([&] { return view.windowHandle() && view.windowHandle()->isExposed(); });
    view.setAttribute(Qt::WA_UnderMouse, true);
    tooltip.updatePrompt(CKrString("<b>Specify first point</b>&raquo;"));
    tooltip.setErrorPrompt(CKrString("\nInvalid point."));
    dynMove(tooltip, &view, QPoint(30, 20));
    for (const char* c : {"1", "0", ",", "2", "0"})
        dynKey(tooltip, 0, QString::fromLatin1(c));
    view.repaint();
    // The condition never holds, so this takes the full five seconds and lets the window system
    // show the repainted view.
    dynSettle([] { return false; });
    const auto screenshot = [&] {
        // Grabs what the screen shows, not a separate rendering of the widget; one fixed format
        // makes the pixel values comparable with the reference images.
        return view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage shown = screenshot();
    REQUIRE(shown.width() >= 320);

    // The box begins 16 pixels right of and below the cursor.
    const QPoint origin(46, 36);
    CHECK(shown.pixel(origin + QPoint(1, 1)) == QColor(0xff, 0xff, 0xe1).rgb());
    CHECK(shown.pixel(origin - QPoint(2, 2)) == QColor(Qt::white).rgb());
    // Row by row, the ink matches the expected text in the view's font:
    // the refusal, the prompt, then what was typed.
    const QFontMetrics metrics(view.font());
    const int rowHeight = metrics.height();
    const QStringList expected = {"Invalid point.", "Specify first point\u00bb", "10,20"};
    for (int i = 0; i < expected.size(); ++i) {
        CAPTURE(expected[i].toStdString());
        // Text starts 3 pixels inside the box and the rows follow without a gap: with a font 15
        // pixels high they begin at y 39, 54 and 69.
        const QRect row(origin.x() + 3, origin.y() + 3 + i * rowHeight, metrics.horizontalAdvance(expected[i]) + 4,
                        rowHeight);
        const QImage part = shown.copy(row);
        QImage reference(row.size(), QImage::Format_RGB32);
        reference.fill(Qt::white);
        {
            QPainter painter(&reference);
            painter.setFont(view.font());
            painter.setPen(Qt::black);
            painter.drawText(QRect(QPoint(0, 0), row.size()), Qt::AlignLeft | Qt::AlignVCenter, expected[i]);
        }
        // Judges darkness, not colour, so red and black text both count while the box does not:
        // qGray gives 87 for pure red and 250 for the pale yellow.
        const auto isInk = [](QRgb p) { return qGray(p) < 160; };
        // Compared both ways: ink on the screen that the text does not have fails one check, and
        // text missing from the screen fails the other.
        const auto shownInk = KrInkShare(part, reference, isInk);
        const auto expectedInk = KrInkShare(reference, part, isInk);
        CHECK(expectedInk.first > 20);
        CHECK(shownInk.second >= 0.9);
        CHECK(expectedInk.second >= 0.9);
    }
    // The refusal is red.
    bool red = false;
    // One pixel with much red and little green in the first row is enough. Black text fails on red
    // and the yellow background on green.
    for (int x = origin.x(); x < origin.x() + 60; ++x)
        for (int y = origin.y() + 3; y < origin.y() + 3 + rowHeight; ++y)
            red = red || (qRed(shown.pixel(x, y)) > 150 && qGreen(shown.pixel(x, y)) < 80);
    CHECK(red);

    // With dynamic input off the view shows nothing over the drawing.
    world.host.DYNMODE = 0;
    // The prompt, refusal and typed text are still set; only DYNMODE has changed, so the clear
    // view comes from that alone.
    view.repaint();
    dynSettle([] { return false; });
    const QImage plain = screenshot();
    bool anyInk = false;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 320; ++x)
            anyInk = anyInk || plain.pixel(x, y) != QColor(Qt::white).rgb();
    CHECK_FALSE(anyInk);
}
