// The menu-macro parser: one step of the command execution loop per case
// row, each with a parser of its own, as the loop makes them.
#include "KrInputTestWorld.h"
#include "KrCommandLine.h"
#include "KrCommandWindow.h"
#include "KrMacroParser.h"
#include "KrMainFrameStub.h"
#include "OdDbSymbolTables.h"
#include "OdSysVarDict.h"
#include "KrDrawingQueries.h"
#include "OdStreamBuf.h"
#include <QDir>
#include <QFileInfo>
#include "KrTestSupport.h"
#include <doctest/doctest.h>

namespace {

// Records the lines it would hand to the command parser.
class RecordingMacroParser : public CKrMacroParser
{
public:
    RecordingMacroParser(CKrDocument* document, const CKrCommandExpressionPtr& expression, QStringList& lines,
                         int answer)
        : CKrMacroParser(document, expression), m_lines(lines), m_answer(answer)
    {
    }
    // Takes the place of the real submission, so no command runs; the constructor's answer plays
    // the command parser's result, which lets a test act out a cancelled line.
    OdResBufPtr SubmitLine(const QString& line) override
    {
        m_lines << line;
        // Read at the moment of submission, because the suppression may be in force only while the
        // step runs.
        namesSuppressed = IsCommandNamesSuppressed();
        return OdResBuf::newRb(m_answer);
    }
    bool namesSuppressed = false;

private:
    // A reference to the caller's list: a parser lives for one step, while the lines of all steps
    // are compared together.
    QStringList& m_lines;
    int m_answer;
};

// Wraps the macro as a chain of one text node, the form in which the parser takes its input.
CKrCommandExpressionPtr macroExpression(const QString& macro)
{
    return std::make_shared<CKrCommandExpression>(OdResBuf::newRb(kDxfText, OdString(macro)),
                                                  CKrExpressionParserData());
}

// Keeps what must outlast a single parser: the expression, which each step uses up from the front,
// and the submitted lines. The document must outlive the run, and may be null.
struct MacroRun
{
    explicit MacroRun(CKrDocument* d, const QString& macro) : document(d), expression(macroExpression(macro)) {}

    // One step: a fresh parser takes the first token and processes it;
    // the result type, or 0 when the macro is used up.
    int step(int answer = 5100, bool ignoreBlanks = false)
    {
        // The parser shares the expression with this object, so what it leaves unparsed is where
        // the next step's parser begins.
        RecordingMacroParser parser(document, expression, lines, answer);
        parser.SetIgnoreWhiteSpace(ignoreBlanks);
        const OdResBufPtr token = parser.GetToken();
        if (!token)
            return 0;
        const OdResBufPtr result = parser.ProcessToken(token);
        lastResult = result;
        // A null result gives 0 as well, so 0 alone does not prove that the macro is used up; the
        // table test below therefore also asks whether the expression is empty.
        return result ? result->restype() : 0;
    }
    QString rest() const
    {
        // Reads the first node only, which is enough for a chain built from one text; a used-up
        // macro gives an empty string.
        const OdResBufPtr& chain = expression->GetBuffer();
        return chain ? QString(chain->getString()) : QString();
    }

    CKrDocument* document;
    CKrCommandExpressionPtr expression;
    QStringList lines;
    OdResBufPtr lastResult;
};

int macroDrawingValue(CKrDatabase* database, const char* name)
{
    return int(odSysVarDictionary()->getValue(database, OdString(name))->getInt32());
}

void macroSetDrawingValue(CKrDatabase* database, const char* name, int value)
{
    // The value is stored as a 16-bit short, so it must fit OdInt16.
    odSysVarDictionary()->setValue(database, OdString(name), OdResBuf::newRb(kRtShort, OdInt16(value)).get());
}

} // namespace

TEST_CASE("menu macros: steps, submitted lines and results")
{
    InputTestWorld world;
    InputTestDocument& document = *world.document;
    const struct
    {
        const char* macro;
        QList<int> results; // per step until the macro is used up
        QStringList lines;
    } cases[] = {
        // The first "^C" marks, the second cancels; the last word gets an
        // implied Enter.
        {"^C^C_OPEN", {-5002, 5100}, {"_OPEN"}},
        {"^c^c_LINE;0,0;1,1;;", {-5002, 5100, 5100, 5100, 5100}, {"_LINE", "0,0", "1,1", ""}},
        // A single "^C" does not cancel; a second one in the same pass does.
        {"^C_ERASE ", {5100}, {"_ERASE"}},
        {"^C^B^CX ", {-5002, 5100}, {"X"}},
        {"^^_A ", {-5002, 5100}, {"_A"}},
        {"_ZOOM _W ", {5100, 5100}, {"_ZOOM", "_W"}},
        {"(princ \"a b\") X", {5100, 5100}, {"(princ \"a b\")", "X"}},
        {"^I", {5005}, {}},
        {"^H", {5005}, {}},
        // A macro that begins with "$M=" is DIESEL; later it is plain text.
        {"$M=$(+,1,2) ", {5100}, {"3"}},
        {"$M=_$(upper,line)$M= 1,1 ", {5100, 5100}, {"_LINE", "1,1"}},
        {"^C^C$M=$(+,1,2) ", {-5002, 5100}, {"$M=$(+,1,2)"}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.macro);
        MacroRun run(&document, QString::fromLatin1(c.macro));
        QList<int> results;
        // The longest row needs five steps; the limit makes a macro that is never used up fail the
        // comparison instead of looping for ever.
        for (int i = 0; i < 10; ++i) {
            const int result = run.step();
            if (result == 0 && run.expression->IsEmpty())
                break;
            results << result;
        }
        CHECK(results == c.results);
        CHECK(run.lines == c.lines);
        // No half-collected text may be left in the document, or it would join the next macro's
        // first line.
        CHECK(document.pending.isEmpty());
    }
}

TEST_CASE("menu macros: a pause, a cancelled line and blanks that are no Enter")
{
    InputTestWorld world;
    InputTestDocument& document = *world.document;

    SUBCASE("\\ leaves the rest of the macro unparsed and gives nothing")
    {
        MacroRun run(&document, "_MOVE \\ 1,1 ");
        CHECK(run.step() == 5100);
        // The first step has taken "_MOVE" and the blank after it, so this one meets the backslash
        // at once. It stops right behind it, which leaves the blank before "1,1" in the rest.
        CHECK(run.step() == 5000);
        CHECK(run.rest() == " 1,1 ");
        CHECK(run.lines == QStringList({"_MOVE"}));
    }
    SUBCASE("a line that the command parser cancels drops the rest of the macro")
    {
        MacroRun run(&document, "_A _B _C ");
        // The answer given for "_A" cancels, so "_B" and "_C" must never be submitted, and the
        // step passes the same code on.
        CHECK(run.step(-5002) == -5002);
        CHECK(run.expression->IsEmpty());
    }
    SUBCASE("with white space ignored blanks belong to the line, which the next line end or the macro's end "
            "submits")
    {
        MacroRun last(&document, "_LINE");
        CHECK(last.step(5100, true) == 5100);
        CHECK(last.lines == QStringList({"_LINE"}));
        CHECK(document.pending.isEmpty());
        // The blanks, the one before the semicolon included, are part of the submitted line; only
        // the semicolon ends it. The text after it is left for the next step.
        MacroRun run(&document, "Hello big World ;_LINE 0,0 ");
        CHECK(run.step(5100, true) == 5100);
        CHECK(run.lines == QStringList({"Hello big World "}));
        CHECK(run.rest() == "_LINE 0,0 ");
        // A closed quoted text at the macro's end is ended by it.
        MacroRun quoted(&document, "\"a b.dxf\"");
        CHECK(quoted.step(5100, true) == 5100);
        // The quotes are taken off before the line is submitted, while the blank between them
        // stays.
        CHECK(quoted.lines == QStringList({"a b.dxf"}));
    }
    SUBCASE("collected text waits in the document until a line end submits it")
    {
        // Drives one parser by hand to see the token itself: the control sequence ends the first
        // token at "_LI". Processing it then goes on through "^B" and "NE" to the blank, so a
        // single call submits the joined "_LINE".
        MacroRun run(&document, "_LI^BNE ");
        RecordingMacroParser parser(&document, run.expression, run.lines, 5100);
        const OdResBufPtr first = parser.GetToken();
        REQUIRE(first);
        CHECK(QString(first->getString()) == "_LI");
        parser.ProcessToken(first);
        CHECK(run.lines == QStringList({"_LINE"}));
    }
    SUBCASE("*^C repeats the macro through the document's command context; a cancel ends the repeat")
    {
        MacroRun run(&document, "*^C_LINE ");
        // The "*^C" in front is taken off: the line sent and the macro kept for repeating both
        // begin at "_LINE". The kept text retains its final blank, which is the Enter that the
        // repeat needs.
        CHECK(run.step() == 5100);
        CHECK(run.lines == QStringList({"_LINE"}));
        CHECK(document.context.IsRepeatActive());
        REQUIRE(document.context.GetRepeatExpression());
        CHECK(QString(document.context.GetRepeatExpression()->getString()) == "_LINE ");
        // Escape while no command runs: the flag and the held macro go.
        CKrCommandParser parser(&document, macroExpression(QString()));
        CHECK(parser.ProcessToken(OdResBuf::newRb(kRtCancel))->restype() == kRtCancel);
        CHECK_FALSE(document.context.IsRepeatActive());
        CHECK(document.context.GetRepeatExpression().isNull());
    }
}

TEST_CASE("menu macros: control sequences toggle drawing aids and the menu echo" *
          KrRunnerOnly("the running program's variable table needs its own drawings, not the kernel's test drawing"))
{
    InputTestWorld world;
    InputTestDocument& document = *world.document;
    CKrDatabase* db = document.Database();

    SUBCASE("^P changes MENUECHO bit 0 only for the step that met it")
    {
        QStringList lines;
        {
            // The parser has a block of its own because its lifetime is what counts: MENUECHO
            // reads 1 while it exists and 0 again once it is destroyed.
            RecordingMacroParser parser(&document, macroExpression("^P'_+DRAFTINGOPTIONS 3 "), lines, 5100);
            parser.ProcessToken(parser.GetToken());
            CHECK(world.host.MENUECHO == 1);
            // The flag was recorded while the line was being submitted, so the echo was already
            // off by then.
            CHECK(parser.namesSuppressed);
        }
        CHECK(world.host.MENUECHO == 0);
        // One step submits one line, so the "3" after the blank is still in the macro.
        CHECK(lines == QStringList({"'_+DRAFTINGOPTIONS"}));
        // Bit 2 keeps "^P" from changing anything.
        world.host.MENUECHO = 4;
        MacroRun run(&document, "^P");
        run.step();
        CHECK(world.host.MENUECHO == 4);
    }
    SUBCASE("^E turns every isometric plane but the first into the first")
    {
        // This is no walk through three planes: 1 goes back to 0 and not on to 2, and 2 goes to 0
        // as well.
        for (const auto& [from, to] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{2, 0}}) {
            macroSetDrawingValue(db, "SNAPISOPAIR", from);
            MacroRun run(&document, "^E");
            // A step that only toggles something and meets no text gives 5000 and submits nothing.
            CHECK(run.step() == 5000);
            CHECK(macroDrawingValue(db, "SNAPISOPAIR") == to);
        }
    }
    SUBCASE("^B and ^G toggle snap and grid, ^D and ^T the host's switches")
    {
        const int snap = macroDrawingValue(db, "SNAPMODE");
        const int grid = macroDrawingValue(db, "GRIDMODE");
        MacroRun run(&document, "^B^G^D^T");
        // One step works through all four sequences, since none of them ends a line.
        run.step();
        // The drawing's start values are not assumed: each is read first and compared with its
        // logical opposite, which supposes that it was 0 or 1.
        CHECK(macroDrawingValue(db, "SNAPMODE") == !snap);
        CHECK(macroDrawingValue(db, "GRIDMODE") == !grid);
        CHECK(world.host.UCSDETECT == 1);
        CHECK(world.host.TABMODE == 1);
    }
    SUBCASE("^W cycles selection cycling and says so on the command line")
    {
        MacroRun run(&document, "^W^W");
        run.step();
        // Two sequences in one step switch cycling on and off again; off is the negative value -2
        // here, not 0. The messages carry their angle brackets as HTML entities.
        CHECK(world.host.SELECTIONCYCLING == -2);
        CHECK(world.services.commandLine ==
              QStringList({"&lt;Cycling Selection On&gt;", "&lt;Cycling Selection Off&gt;"}));
    }
    SUBCASE("^V makes the next viewport of the model layout current")
    {
        const OdDbObjectPtr tableObject = db->getViewportTableId().openObject(OdDb::kForWrite);
        auto* table = dynamic_cast<OdDbSymbolTable*>(tableObject.get());
        REQUIRE(table);
        int active = 0;
        for (const OdDbObjectId& id : table->recordIds()) {
            auto* record = dynamic_cast<OdDbSymbolTableRecord*>(id.openObject().get());
            // Adds 1 for each record named "*ACTIVE" in any case; an entry that is no symbol table
            // record adds 0.
            active += record && record->getName().compare(OdString("*ACTIVE"), Qt::CaseInsensitive) == 0;
        }
        // Tops the table up to three active entries, which the rows below address by the numbers 2
        // to 4.
        while (active < 3) {
            OdSmartPtr<OdDbViewportTableRecord> record = OdRxObjectImpl<OdDbViewportTableRecord>::createObject();
            record->setName(OdString("*Active"));
            // The record is added to the database with the table as its owner, and the id from
            // that call is then entered in the table; the walk over the table's ids needs this
            // second step.
            table->appendLoaded(db->addOdDbObject(record.get(), table->objectId()));
            ++active;
        }
        // From 4 the walk wraps round to 2, and from 2 it goes on to 3. Number 1 is not among the
        // entries, so it stays.
        for (const auto& [from, to] : {std::pair{4, 2}, std::pair{2, 3}, std::pair{1, 1}}) {
            macroSetDrawingValue(db, "CVPORT", from);
            MacroRun run(&document, "^V");
            run.step();
            CHECK(macroDrawingValue(db, "CVPORT") == to);
        }
    }
    SUBCASE("^V walks the viewports of the current paper layout, the sheet's own left out")
    {
        // Written by python3-ezdxf (data/paper_viewports.py): "Layout1" is
        // current with the sheet's viewport 1 and viewports 3, 5, 2 in
        // drawing order; "Layout2" holds viewport 9.
        const QString file = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("data/paper_viewports.dxf"));
        OdSmartPtr<InputTestDatabase> paper = OdRxObjectImpl<InputTestDatabase>::createObject();
        paper->setAppServices(&world.host);
        OdStreamBufPtr stream = OdFileBuf::open(OdString(file), Oda::kFileRead, Oda::kOpenExisting);
        paper->readFile(stream.get());
        // The macro reads the database through the document, so the swap must come before the
        // first run.
        document.database = paper;
        // With the model layout active "^V" would walk the viewport table instead, and the rows
        // below would test the wrong list.
        REQUIRE_FALSE(KrIsModelLayoutActive(paper.get()));
        // The order is that of the drawing, 3, 5, 2, and not of the numbers: 5 goes to 2, and 2
        // wraps round to 3. The sheet's viewport 1 and viewport 9 of the other layout are not in
        // the list, so they stay current.
        for (const auto& [from, to] : {std::pair{3, 5}, std::pair{5, 2}, std::pair{2, 3}, std::pair{1, 1},
                                       std::pair{9, 9}}) {
            INFO(from);
            macroSetDrawingValue(paper.get(), "CVPORT", from);
            // Makes sure the start value was accepted; otherwise the row would test a step from
            // some other viewport.
            REQUIRE(macroDrawingValue(paper.get(), "CVPORT") == from);
            MacroRun run(&document, "^V");
            run.step();
            CHECK(macroDrawingValue(paper.get(), "CVPORT") == to);
        }
    }
}

TEST_CASE("menu macros without a document collect their line on their own")
{
    InputTestWorld world;
    // "^E" changes a drawing variable, but without a document there is no drawing; the step must
    // pass over it and still submit "_OPEN".
    MacroRun run(nullptr, "^E_OPEN ");
    CHECK(run.step() == 5100);
    CHECK(run.lines == QStringList({"_OPEN"}));
}

namespace {
// Lets the parser reach the test's own command window through the frame in the services; the
// window is only pointed to, not owned.
class MacroLineFrame : public CKrMainFrameStub
{
public:
    CKrCommandWindow* GetCommandWindow() const override { return window; }
    CKrCommandWindow* window = nullptr;
};
} // namespace

TEST_CASE("menu macros: unfinished text shows after the prompt and ^H takes it back")
{
    InputTestWorld world;
    InputTestDocument& document = *world.document;
    CKrCommandWindow window;
    MacroLineFrame frame;
    frame.window = &window;
    world.services.frame = &frame;
    REQUIRE(window.GetPromptState(&document));
    // The bare prompt is read from the window, so the checks below do not depend on its wording.
    const QString prompt = window.GetPromptLineText();

    // "_LI" then ^H within one step: the line shows what is pending.
    MacroRun first(&document, "_LI^H");
    // Steps until nothing is left; no line end follows, so the text stays pending in the
    // document's buffer and does not go with the parser.
    while (first.step() != 0) {
    }
    CHECK(QString(*document.GetInputBuffer()) == "_L");
    CHECK(window.GetPromptLineText() == prompt + "_L");

    // A second macro adds to the same line (nothing typed is committed over it).
    MacroRun second(&document, "NE^H");
    while (second.step() != 0) {
    }
    // The buffer still held "_L": adding "NE" gives "_LNE", and "^H" takes the "E" away.
    CHECK(QString(*document.GetInputBuffer()) == "_LN");
    CHECK(window.GetPromptLineText() == prompt + "_LN");

    // ^H takes back the typed character first, then the macro's.
    window.GetCommandLine()->SetInputText(CKrString(QStringLiteral("x")), true);
    CHECK(window.GetPromptLineText() == prompt + "_LNx");
    MacroRun third(&document, "^H");
    while (third.step() != 0) {
    }
    // Only the typed "x" has gone; the buffer changes with the next "^H", which turns "_LN" into
    // "_L".
    CHECK(QString(*document.GetInputBuffer()) == "_LN");
    CHECK(window.GetPromptLineText() == prompt + "_LN");
    MacroRun fourth(&document, "^H");
    while (fourth.step() != 0) {
    }
    CHECK(QString(*document.GetInputBuffer()) == "_L");
    CHECK(window.GetPromptLineText() == prompt + "_L");

    // A pause drops the pending text: the line does not show it either.
    document.GetInputBuffer()->clear();
    // The text committed to the prompt line is held apart from the document's buffer, so both are
    // cleared before the line is refreshed to the bare prompt.
    window.GetPromptState(&document)->committed.clear();
    window.GetCommandLine()->RefreshPromptLine(true);
    MacroRun paused(&document, "_AB\\");
    while (paused.step() != 0) {
    }
    CHECK(document.GetInputBuffer()->isEmpty());
    CHECK(window.GetPromptLineText() == prompt);
    // The world is declared before the frame and so outlives it; the pointer is taken back before
    // the frame is destroyed.
    world.services.frame = nullptr;
}
