// The document's command history hears the prompts of the real user-input
// service: keywords, reals and colours fill their own lists, keywords are
// browsed in the waiting prompt's own language, and nothing read while the
// parser forgets its input is remembered.
#include "KrInputModule.h"
#include "OdGsModule.h"
#include "OdGsView.h"
#include <QImage>
#include <QPainter>
#include "KrColorPrompt.h"
#include "KrCommandsHistory.h"
#include "KrInputTestWorld.h"
#include "KrTestSupport.h"
#include "KrUserIOImpl.h"
#include <doctest/doctest.h>
#include <functional>

namespace {
OdResBufPtr typed(const char* text) { return OdResBuf::newRb(kRtString, OdString(text)); }

QString shown(const OdResBufPtr& value)
{
    if (!value)
        return QStringLiteral("null");
    if (value->restype() == kRtString)
        return QString(value->getString());
    if (value->restype() == kRtLong)
        return QString::number(value->getInt32());
    return QString::number(value->getDouble());
}

// Runs a probe while a prompt of the watched kind waits (after the
// history has made its list the active one).
struct KrPromptProbe : CKrInputContextReactor
{
    std::function<void()> atKeyword, atReal, atColor;
    void BeginGetKeyword(CKrUserIO*) override
    {
        if (atKeyword)
            atKeyword();
    }
    void BeginGetReal(CKrUserIO*) override
    {
        if (atReal)
            atReal();
    }
    void BeginGetColor(CKrUserIO*) override
    {
        if (atColor)
            atColor();
    }
};

struct KrHistoryWorld
{
    InputTestWorld world;
    CKrUserIOImpl io{world.document.get()};
    CKrCommandsHistory history;
    KrPromptProbe probe;
    KrHistoryWorld()
    {
        history.SetDocument(world.document.get());
        world.document->commands = &history;
        io.AddInputContextReactor(&history);
        io.AddInputContextReactor(&probe);
    }
    void answer(const char* text) { world.services.script.answers << typed(text); }
};

struct KrTestParser : CKrExpressionParser
{
    explicit KrTestParser(CKrDocument* document) : CKrExpressionParser(document, CKrCommandExpressionPtr()) {}
    OdResBufPtr ProcessToken(const OdResBufPtr&) override { return {}; }
};
} // namespace

TEST_CASE("keyword answers are remembered by their global keyword and browsed as the waiting prompt's local ones" *
          kKrRunnerOnly)
{
    KrHistoryWorld w;
    CKrString keyword;
    // Three answers at an English prompt: First, Last, Undo (the same one
    // twice in a row is kept once).
    for (const char* text : {"f", "l", "l", "u"}) {
        w.answer(text);
        w.io.InitGet(0, {"_First", "_Last", "_Undo"}, {"First", "Last", "Undo"});
        REQUIRE(w.io.GetKeyword("\nOption: ", "", &keyword) == 5100);
    }
    CHECK(w.history.GetValueCount(CKrCommandsHistory::kKeywords) == 3);
    CHECK(w.history.GetValueCount(CKrCommandsHistory::kStrings) == 0);

    // A prompt in another language that offers Last and First, not Undo:
    // Undo is skipped, and each answer is its local keyword.
    QStringList seen;
    w.probe.atKeyword = [&] {
        CHECK(w.history.GetActiveList() == CKrCommandsHistory::kKeywords);
        for (int i = 0; i < 3; ++i)
            seen << shown(w.history.GetPreviousValue(true));
        seen << shown(w.history.GetNextValue(true)) << shown(w.history.GetNextValue(true));
    };
    w.answer("");
    w.io.InitGet(0, {"_Last", "_First"}, {"Letzte", "Erste"});
    w.io.GetKeyword("\nOption: ", "", &keyword);
    CHECK(seen.join('|').toStdString() == "Letzte|Erste|Erste|Letzte|null");

    // A prompt whose only remembered keyword is the newest: Up past the
    // oldest offered one gives the first forward from there.
    seen.clear();
    w.probe.atKeyword = [&] {
        seen << shown(w.history.GetPreviousValue(false)) << shown(w.history.GetPreviousValue(false));
    };
    w.answer("");
    w.io.InitGet(0, {"_Undo"}, {"Zurueck"});
    w.io.GetKeyword("\nOption: ", "", &keyword);
    CHECK(seen.join('|').toStdString() == "Zurueck|Zurueck");
    // A prompt that offers none of them browses nothing.
    seen.clear();
    w.probe.atKeyword = [&] { seen << shown(w.history.GetPreviousValue(false)); };
    w.answer("");
    w.io.InitGet(0, {"_Close"}, {"Close"});
    w.io.GetKeyword("\nOption: ", "", &keyword);
    CHECK(seen == QStringList{"null"});
}

TEST_CASE("real and colour prompts fill their own lists; a colour's text is not a remembered string" * kKrRunnerOnly)
{
    KrHistoryWorld w;
    double value = 0.0;
    w.answer("2.5");
    REQUIRE(w.io.GetDouble("\nNumber: ", nullptr, &value) == 5100);
    w.answer("abc"); // refused, then 4
    w.answer("4");
    REQUIRE(w.io.GetDouble("\nNumber: ", nullptr, &value) == 5100);
    w.world.services.script.answers << OdResBuf::newRb(kRtCancel);
    w.io.GetDouble("\nNumber: ", nullptr, &value);
    CHECK(w.history.GetValueCount(CKrCommandsHistory::kReals) == 2);
    QString newest;
    w.probe.atReal = [&] { newest = shown(w.history.GetPreviousValue(false)); };
    w.answer("1");
    w.io.GetDouble("\nNumber: ", nullptr, &value);
    CHECK(newest == "4");
    w.probe.atReal = nullptr;

    struct Row
    {
        const char* text;
        int code;
        QString remembered; // the newest colour afterwards
    };
    const Row rows[] = {
        {"7", 5100, "7"},
        {"bylayer", 5100, "256"},
        {"ByBlock", 5100, "0"},
        {"255,128,0", 5100, QString::number(OdInt32(OdCmEntityColor(255, 128, 0).serializeOut()))},
        {"", -5005, QString::number(OdInt32(OdCmEntityColor(255, 128, 0).serializeOut()))},
    };
    for (const Row& row : rows) {
        CAPTURE(row.text);
        w.answer(row.text);
        OdCmEntityColor color;
        CHECK(GetColor(&w.io, color, false, false, CKrString("\nColor: "), false, false) == row.code);
        CHECK(w.history.GetActiveList() == -1);
        w.probe.atColor = [&] { CHECK(shown(w.history.GetPreviousValue(false)) == row.remembered); };
        w.world.services.script.answers << OdResBuf::newRb(kRtCancel);
        GetColor(&w.io, color, false, false, CKrString("\nColor: "), false, false);
        w.probe.atColor = nullptr;
    }
    CHECK(w.history.GetValueCount(CKrCommandsHistory::kColors) == 4);
    // The colour texts went through string prompts, which belong to the
    // colour prompt: the string list holds nothing.
    CHECK(w.history.GetValueCount(CKrCommandsHistory::kStrings) == 0);
}

TEST_CASE("while the document's parser forgets its input, answers reach no value list or record" * kKrRunnerOnly)
{
    KrHistoryWorld w;
    KrTestParser parser(w.world.document.get());
    w.world.document->parser = &parser;
    w.history.BeginCommandRecord(CKrString("PASSWORD"), CKrString("PASSWORD"), 0);
    CKrHistoryCommand* record = w.history.GetCurrentRecord();
    REQUIRE(record);
    const size_t inputsBefore = record->GetInputs().size();

    parser.SetHistoryDisabled(true);
    w.answer("hidden-text");
    OdResBufPtr text = w.io.GetString("\nText: ");
    CHECK(text->restype() == kRtString);
    double value = 0.0;
    w.answer("12");
    CHECK(w.io.GetDouble("\nNumber: ", nullptr, &value) == 5100);
    CHECK(w.history.GetValueCount(CKrCommandsHistory::kStrings) == 0);
    CHECK(w.history.GetValueCount(CKrCommandsHistory::kReals) == 0);
    CHECK(record->GetInputs().size() == inputsBefore);
    CHECK_FALSE(record->GetText().contains("hidden-text"));
    // A command token read meanwhile changes nothing either.
    w.history.AddCommand(CKrCommandToken(CKrString("SECRETWORD")));
    CHECK(w.history.GetValueCount(CKrCommandsHistory::kCommandNames) == 0);

    // Once the parser remembers again, so does the history.
    parser.SetHistoryDisabled(false);
    w.answer("seen");
    w.io.GetString("\nText: ");
    CHECK(w.history.GetValueCount(CKrCommandsHistory::kStrings) == 1);
    CHECK(record->GetInputs().size() == inputsBefore + 1);
    CHECK(record->GetText().contains("seen"));
    w.world.document->parser = nullptr;
    w.history.EndCommandRecord();
    w.world.document->commands = nullptr;
}

TEST_CASE("browsing points marks the browsed point; other values and the prompt's end mark nothing" * kKrRunnerOnly)
{
    KrHistoryWorld w;
    CKrLastPointTracker* marker = w.history.GetLastPointTracker();
    CHECK(std::string(marker->GetName()) == "CKrLastPointTracker");
    w.history.BeginGetPoint(&w.io);
    w.history.EndGetPoint(5100, &w.io, OdGePoint3d(1, 2, 0));
    w.history.BeginGetPoint(&w.io);
    w.history.EndGetPoint(5100, &w.io, OdGePoint3d(3, 4, 0));

    w.history.BeginGetPoint(&w.io);
    w.history.GetPreviousValue(false); // without show point: nothing marked
    CHECK_FALSE(marker->IsMarked());
    w.history.GetPreviousValue(true);
    REQUIRE(marker->IsMarked());
    CHECK(marker->GetPoint() == OdGePoint3d(1, 2, 0));
    w.history.GetNextValue(true);
    CHECK(marker->GetPoint() == OdGePoint3d(3, 4, 0));
    w.history.GetNextValue(true); // past the newest: null, nothing marked
    CHECK_FALSE(marker->IsMarked());
    w.history.GetPreviousValue(true);
    CHECK(marker->IsMarked());

    // The draw pass shows the mark as a cross in the view: a plan view of
    // 1000 x 800 pixels over 100 x 80 units around the origin puts (3,4)
    // at pixel (530,360).
    const CKrLastPointTracker::Drawer previousDrawer = CKrLastPointTracker::GetDrawer();
    CKrLastPointTracker::SetDrawer(&KrDrawLastPointMark);
    OdGsDevicePtr device = OdRxObjectImpl<OdGsDevice>::createObject();
    device->onSize(OdGsDCRect(0, 1000, 0, 800));
    OdGsViewPtr view = device->createView();
    device->addView(view.get());
    view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, 0), 100, 80);
    CKrTrackerContext context;
    context.view = view.get();
    const auto drawn = [&] {
        QImage image(1000, 800, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        marker->DrawTracker(context, painter);
        return image;
    };
    const QImage marked = drawn();
    const QRgb red = qRgb(255, 0, 0);
    for (const QPoint at : {QPoint(530, 360), QPoint(524, 360), QPoint(536, 360), QPoint(530, 354), QPoint(530, 366)})
        CHECK(marked.pixel(at) == red);
    for (const QPoint off : {QPoint(538, 360), QPoint(530, 368), QPoint(533, 363), QPoint(500, 400)})
        CHECK(marked.pixel(off) == qRgb(255, 255, 255));

    w.history.EndGetPoint(-5002, &w.io, OdGePoint3d());
    CHECK_FALSE(marker->IsMarked());
    const QImage unmarked = drawn();
    CHECK(unmarked.pixel(530, 360) == qRgb(255, 255, 255));
    CKrLastPointTracker::SetDrawer(previousDrawer);
}
