/*
 * Compares the rich text of finished prompts, character for character, with markup rebuilt by
 * promptOption and promptDefault. The cases build an InputTestWorld and a CKrUserIOImpl on its
 * document, set up state, then format. That state is the keywords and flags given to InitGet, the
 * keyword note, and the drawing's variables for units and limits, so it has to be in place before
 * the prompt is formatted. Two cases go beyond prompt text: one follows the stored prompt and
 * keywords through InitGet, the other checks the messages for refused values.
 */
#include "KrInputTestWorld.h"
#include "KrKeywordArray.h"
#include "KrUserIOImpl.h"
#include "KrUtils.h"
#include "OdDbDatabase.h"
#include <doctest/doctest.h>
#include <limits>

namespace {

// Expected markup of one option. The colour is read from CKrUtils at run time, so the expectation
// follows the program's setting. The body goes in unescaped, which lets callers pass markup such
// as "<u>Y</u>es" with the abbreviation underlined.
QString promptOption(const QString& body)
{
    return QStringLiteral("<font color=\"%1\">").arg(CKrUtils::getKwdOptionColor()) + body + "</font>";
}

// Expected markup of the default line, down to the blank after the line break, which counts
// because the comparisons are exact. The value is inserted as it stands, so a text with characters
// special to HTML must be escaped by the caller.
QString promptDefault(const QString& value)
{
    return "Default: " + QStringLiteral("<font color=\"%1\">").arg(CKrUtils::getKwdDefaultColor()) + "<b>" + value
           + "</b></font><br> ";
}

// The environment switch that runs the program without a GUI, for one case.
struct PromptNoGui
{
    // The variable belongs to the whole process, so it is tied to a scope: the destructor removes
    // it even if the case is left early, and later cases get their prompt text again.
    PromptNoGui() { qputenv("ATFNOGUI", "1"); }
    ~PromptNoGui() { qunsetenv("ATFNOGUI"); }
};

} // namespace

TEST_CASE("prompts: a line feed, the default and options lines, the bold message")
{
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    const CKrString yes("Yes"), empty;
    CHECK(io.FormatPrompt("Pick") == "\n<b>Pick&raquo;</b> ");
    // An empty default text still leaves its parentheses here, whereas the text prompt below drops
    // its default line for an empty default.
    CHECK(io.FormatPromptWithDefaultText("Pick", "") == "\n<b>Pick ()&raquo;</b> ");
    CHECK(io.FormatTextPrompt("Name", &empty) == "\n<b>Name&raquo;</b> ");
    // The hint needs a default: with a null one it vanishes together with the default line.
    CHECK(io.FormatTextPromptWithHint("Name", nullptr, "hint") == "\n<b>Name&raquo;</b> ");
    CHECK(io.FormatTextPromptWithHint("Name", &yes, "hint") == "\n" + promptDefault("Yes") + "<b>Name (hint)&raquo;</b> ");

    // Two ways to join the same options. FormatPrompt separates them with commas and ends the line
    // with "or", since the message itself is one more choice; the text and option prompts put "or"
    // before the last option instead.
    const QString two = promptOption("<u>Y</u>es") + ", " + promptOption("<u>N</u>o");
    const QString twoOr = promptOption("<u>Y</u>es") + " or " + promptOption("<u>N</u>o");
    // The first list holds the global names with their underscore, the second the local names that
    // are shown. Formatting does not use them up: the three prompts below all read this one call.
    io.InitGet(0, {"_Yes", "_No"}, {"Yes", "No"});
    CHECK(io.FormatPrompt("Go on") == "\nOptions: " + two + " or<br><b>Go on&raquo;</b> ");
    CHECK(io.FormatTextPrompt("Go on", &yes) == "\n" + promptDefault("Yes") + "Options: " + twoOr + "<br><b>Go on&raquo;</b> ");
    // With neither default nor message, the option prompt supplies its own wording.
    CHECK(io.FormatOptionPrompt(nullptr, nullptr) == "\nOptions: " + twoOr + "<br><b>Specify option&raquo;</b> ");

    // The note follows the keywords in italics; the next InitGet drops it.
    io.SetKeywordListNote("all");
    CHECK(io.FormatPrompt("Go on") == "\nOptions: " + two + ", " + promptOption("<i>all</i>") + " or<br><b>Go on&raquo;</b> ");
    // Without keywords the option prompt still writes its "Options: " label, followed by an empty
    // list, while a text prompt leaves the whole line out.
    io.InitGet(0);
    CHECK(io.FormatOptionPrompt(&yes, nullptr) == "\n" + promptDefault("Yes") + "Options: <br><b>Specify option&raquo;</b> ");
}

TEST_CASE("confirm prompts end the question with a full stop only with a default")
{
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    io.InitGet(0, {"_Yes", "_No"}, {"Yes", "No"});
    const QString list = promptOption("<u>Y</u>es") + " or " + promptOption("<u>N</u>o");
    const CKrString yes("Yes");
    struct Row
    {
        const char* question;
        bool withDefault;
        const char* shown;
    };
    // A stop is added to "Save it" because it has a default and no closing mark. "Save it?" and
    // "Done." already end in one, an empty question stays empty, and without a default "Save it"
    // is left alone.
    const Row rows[] = {
        {"Save it", true, "Save it."}, {"Save it?", true, "Save it?"}, {"Done.", true, "Done."},
        {"", true, ""},                {"Save it", false, "Save it"},
    };
    for (const Row& row : rows) {
        CAPTURE(row.question);
        // Unlike the other prompts, the options stand inside the bold request, after "Specify",
        // and the question gets a line of its own.
        const QString expected = "\n" + (row.withDefault ? promptDefault("Yes") : QString()) + "Confirm: <b>"
                                 + row.shown + "</b><br><b>Specify " + list + "&raquo;</b> ";
        CHECK(io.FormatConfirmPrompt(row.question, row.withDefault ? &yes : nullptr) == expected);
    }
}

TEST_CASE("a full circle default is written in the drawing's angle unit")
{
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    const double fullCircle = 6.283185307179586;
    // Each pair is an AUNITS value and the text expected for two pi. The full turn must not
    // collapse to zero: it reads 360 degrees or 400 grads. As a bearing it is the same direction
    // as angle 0, due east, hence "N 90d E".
    const std::pair<int, const char*> rows[] = {{0, "360"}, {1, "360d"}, {2, "400g"}, {3, "6.2832r"}, {4, "N 90d E"}};
    // Four places show only in the radians row, where 6.283185 becomes 6.2832; "360" and "400g"
    // get no trailing zeros.
    world.document->database->setSysVar("AUPREC", OdResBuf::newRb(kRtShort, OdInt16(4)));
    for (const auto& [units, text] : rows) {
        CAPTURE(units);
        world.document->database->setSysVar("AUNITS", OdResBuf::newRb(kRtShort, OdInt16(units)));
        CHECK(io.FormatAnglePrompt("Angle", &fullCircle, false) == "\n" + promptDefault(text) + "<b>Angle&raquo;</b> ");
    }
    CHECK(io.FormatAnglePrompt("Angle", nullptr, false) == "\n<b>Angle&raquo;</b> ");
}

TEST_CASE("an angle default is written by the drawing's units formatter")
{
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    struct Row
    {
        int units;
        int precision;
        // In degrees, like the angle itself; both are converted to radians before use.
        double base;
        int clockwise;
        // Passed on as the last argument of FormatAnglePrompt; true makes the formatter leave
        // ANGBASE out of account.
        bool orientation;
        double degrees;
        const char* text;
    };
    // Worked values: with base 90, 180 reads 180 - 90 = 90; clockwise, 90 reads 360 - 90 = 270.
    // The fraction of 45.504166... is 30.25 minutes, which gives 30'15". A quarter turn is 100
    // grads, and 135 degrees lies 45 degrees west of north.
    const Row rows[] = {
        {0, 0, 0, 0, false, 180, "180"},
        {0, 2, 0, 0, false, 22.5, "22.50"},
        {0, 0, 90, 0, false, 180, "90"},          // measured from the base angle
        {0, 0, 90, 0, true, 180, "180"},          // an orientation is not
        {0, 0, 0, 1, false, 90, "270"},           // clockwise
        {1, 4, 0, 0, false, 45.50416666666667, "45d30'15\""},
        {2, 0, 0, 0, false, 90, "100g"},
        {3, 4, 0, 0, false, 180, "3.1416r"},
        {4, 0, 0, 0, false, 135, "N 45d W"},
        {4, 0, 0, 0, false, 90, "N"},
    };
    for (const Row& row : rows) {
        CAPTURE(row.units);
        CAPTURE(row.degrees);
        CAPTURE(row.orientation);
        // All four variables are set for every row, so no base angle or direction carries over
        // from the row before.
        world.document->database->setSysVar("AUNITS", OdResBuf::newRb(kRtShort, OdInt16(row.units)));
        world.document->database->setSysVar("AUPREC", OdResBuf::newRb(kRtShort, OdInt16(row.precision)));
        world.document->database->setSysVar("ANGBASE", OdResBuf::newRb(40, row.base * M_PI / 180.0));
        world.document->database->setSysVar("ANGDIR", OdResBuf::newRb(kRtShort, OdInt16(row.clockwise)));
        const double value = row.degrees * M_PI / 180.0;
        // The prompt is HTML, so the seconds mark in 45d30'15" is expected as an entity.
        const QString expected = "\n" + promptDefault(QString(row.text).toHtmlEscaped()) + "<b>Angle&raquo;</b> ";
        CHECK(QString(io.FormatAnglePrompt("Angle", &value, row.orientation)).toStdString() == expected.toStdString());
    }
}

TEST_CASE("without a GUI every prompt format is empty")
{
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    PromptNoGui noGui;
    // Real defaults are passed, so an empty result can come only from the switch and not from a
    // missing value.
    const CKrString text("t");
    const double angle = 1.0;
    CHECK(io.FormatPrompt("m").isEmpty());
    CHECK(io.FormatPromptWithDefaultText("m", "t").isEmpty());
    CHECK(io.FormatTextPrompt("m", &text).isEmpty());
    CHECK(io.FormatTextPromptWithHint("m", &text, "h").isEmpty());
    CHECK(io.FormatAnglePrompt("m", &angle, false).isEmpty());
    CHECK(io.FormatConfirmPrompt("q", &text).isEmpty());
    CHECK(io.FormatOptionPrompt(&text, nullptr).isEmpty());
}

TEST_CASE("InitGet: keywords empty the prompt text, flags alone keep it; the next request takes them")
{
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    // The second argument decides whether the text is also written to the command window; the
    // prompt is stored either way.
    io.SetPromptText("Pick", false);
    CHECK(world.services.commandWindow.isEmpty());
    io.SetPromptText("Pick", true);
    CHECK(world.services.commandWindow == QStringList{"Pick"});
    io.InitGet(1);
    CHECK(io.GetPromptText() == "Pick");
    CKrKeywordArray keywords;
    keywords.push_back("_Yes", "Ja");
    // The same flag as before, but now with a keyword, and that is what clears the stored text.
    // The local name "Ja" can be read back before any request has been made.
    io.InitGet(1, keywords);
    CHECK(io.GetPromptText().isEmpty());
    CHECK(io.GetPromptKeywords().LocalKeywords().value(0) == "Ja");
}

TEST_CASE("value-check messages follow the request's input flags")
{
    struct Row
    {
        int kind;
        std::uint32_t flags;
        bool limitsChecked;
        const char* message;
    };
    // The kind decides which flags count. 0x06 is 0x02 (no zero) plus 0x04 (no negative) and gives
    // kind 2 the combined message, yet kind 6 answers "ERROR!" to the same bits. Only the kind 5
    // row reports the drawing limits.
    const Row rows[] = {
        {2, 0x06, false, "\nValue must be positive and nonzero."},
        {2, 0x02, false, "\nValue must be nonzero."},
        {1, 0x04, false, "\nValue must be positive."},
        {0, 0x01, false, "\nERROR!"},
        {2, 0x00, false, "\nERROR!"},
        {3, 0x02, false, "\nValue must be nonzero."},
        {4, 0x04, false, "\nERROR!"},
        {5, 0x00, true, "\nOutside drawing boundaries\n"},
        {6, 0x06, false, "\nERROR!"},
        {9, 0x02, true, "\nERROR!"},
    };
    for (const Row& row : rows) {
        CAPTURE(row.kind);
        CAPTURE(row.flags);
        CHECK(CKrUserIOImpl::ValueCheckMessage(row.kind, row.flags, row.limitsChecked) == row.message);
    }
    // The service reads LIMCHECK of its drawing.
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    world.document->database->setSysVar("LIMCHECK", OdResBuf::newRb(kRtShort, OdInt16(1)));
    CHECK(io.GetValueCheckMessage(5) == "\nOutside drawing boundaries\n");
    world.document->database->setSysVar("LIMCHECK", OdResBuf::newRb(kRtShort, OdInt16(0)));
    CHECK(io.GetValueCheckMessage(6) == "\nERROR!");
}

TEST_CASE("value prompts: the default in the Default: line in the drawing's units, the plain prompt without one")
{
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    // Decimal units with two places: 12.345 is shown as 12.35 and -2 as -2.00.
    world.document->database->setSysVar("LUNITS", OdResBuf::newRb(kRtShort, OdInt16(2)));
    world.document->database->setSysVar("LUPREC", OdResBuf::newRb(kRtShort, OdInt16(2)));
    const OdGePoint3d point(1.5, -2, 3);
    const OdGePoint2d flat(1.5, -2);
    const double distance = 12.345, real = 0.5;
    const int count = 7;
    const CKrString hint("of 12");
    const CKrString plain("\n<b>Value&raquo;</b> ");
    struct Row
    {
        const char* name;
        CKrString shown;
        CKrString withoutDefault;
        QString expected;
    };
    // The prompts are formatted while this array is being built, so LUNITS and LUPREC must be set,
    // and no keywords given, before this point.
    const Row rows[] = {
        {"point", io.FormatPointPrompt("Value", &point), io.FormatPointPrompt("Value", nullptr),
         "\n" + promptDefault("1.50, -2.00, 3.00") + "<b>Value&raquo;</b> "},
        {"2d point", io.Format2dPointPrompt("Value", &flat), io.Format2dPointPrompt("Value", nullptr),
         "\n" + promptDefault("1.50, -2.00") + "<b>Value&raquo;</b> "},
        {"distance", io.FormatDistancePrompt("Value", &distance), io.FormatDistancePrompt("Value", nullptr),
         "\n" + promptDefault("12.35") + "<b>Value&raquo;</b> "},
        // A real is written in decimals whatever LUNITS says.
        {"real", io.FormatRealPrompt("Value", &real), io.FormatRealPrompt("Value", nullptr),
         "\n" + promptDefault("0.50") + "<b>Value&raquo;</b> "},
        {"integer", io.FormatIntegerPrompt("Value", &count), io.FormatIntegerPrompt("Value", nullptr),
         "\n" + promptDefault("7") + "<b>Value&raquo;</b> "},
        // The hint only beside a default.
        {"integer with hint", io.FormatIntegerPromptWithHint("Value", &count, hint),
         io.FormatIntegerPromptWithHint("Value", nullptr, hint), "\n" + promptDefault("7") + "<b>Value (of 12)&raquo;</b> "},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        CHECK(QString(row.shown).toStdString() == row.expected.toStdString());
        CHECK(QString(row.withoutDefault).toStdString() == QString(plain).toStdString());
    }

    // The point prompt's options label is a text of its own ("Options: ",
    // then the blank before the list).
    io.InitGet(0, {"_Yes", "_No"}, {"Yes", "No"});
    const QString two = promptOption("<u>Y</u>es") + ", " + promptOption("<u>N</u>o");
    CHECK(QString(io.FormatPointPrompt("Value", &point)).toStdString() ==
          ("\n" + promptDefault("1.50, -2.00, 3.00") + "Options:  " + two + " or<br><b>Value&raquo;</b> ").toStdString());
    io.InitGet(0, {"_Yes", "_No"}, {"Yes", "No"});
    CHECK(QString(io.FormatDistancePrompt("Value", &distance)).toStdString() ==
          ("\n" + promptDefault("12.35") + "Options: " + two + " or<br><b>Value&raquo;</b> ").toStdString());

    // A default the units cannot write gives no prompt text at all.
    const double infinite = std::numeric_limits<double>::infinity();
    // One coordinate that cannot be written is enough to empty the whole point prompt.
    const OdGePoint3d far(infinite, 0, 0);
    CHECK(io.FormatDistancePrompt("Value", &infinite).isEmpty());
    CHECK(io.FormatRealPrompt("Value", &infinite).isEmpty());
    CHECK(io.FormatPointPrompt("Value", &far).isEmpty());
}

TEST_CASE("the C interface's keyword prompt shows the options line only when INITGETFLAG has bit 2")
{
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    const QString two = promptOption("<u>Y</u>es") + ", " + promptOption("<u>N</u>o");
    // Bit 2 means the value 2, so 0 and 1 both hide the options line and only 2 shows it.
    for (const int flag : {0, 1, 2}) {
        CAPTURE(flag);
        world.host.setINITGETFLAG(OdInt16(flag));
        io.InitGet(0, {"_Yes", "_No"}, {"Yes", "No"});
        const QString options = flag & 2 ? "Options: " + two + " or<br>" : QString();
        // The brackets in the message are plain text here: they stay as written whether or not the
        // options line appears.
        CHECK(QString(io.FormatApiPrompt("Go on [Yes/No]")).toStdString() ==
              ("\n" + options + "<b>Go on [Yes/No]&raquo;</b> ").toStdString());
    }
    // Declared after the loop, because the prompts above need the switch off.
    PromptNoGui noGui;
    CHECK(io.FormatApiPrompt("Go on").isEmpty());
}
