// What a document's action recorder makes of commands, prompts, selections
// and the changes they leave in the drawing.
#include "KrActionRecorderImpl.h"
#include "KrDocumentStub.h"
#include "KrHostAppServicesImpl.h"
#include "KrSelectionSetStub.h"
#include "KrSystemServicesStub.h"
#include "KrUserIOStub.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdEdCommandStack.h"
#include "OdSysVarDict.h"
#include "KrTestSupport.h"
#include <doctest/doctest.h>
#include <functional>

namespace recorder_tests {

// The recorder is told about commands through its reactor methods, so name, group and flags are
// all it needs and execute does nothing. The strings are kept as bare pointers and must outlive
// the object; literals do.
class FakeCommand : public OdEdCommand
{
public:
    FakeCommand(const char* name, OdInt32 flags = 0, const char* group = "KRTEST") : m_name(name), m_group(group), m_flags(flags) {}
    const OdString groupName() const override { return OdString(m_group); }
    const OdString globalName() const override { return OdString(m_name); }
    OdInt32 flags() const override { return m_flags; }
    void execute(OdEdCommandContext*) override {}

private:
    const char* m_name;
    const char* m_group;
    OdInt32 m_flags;
};

// Gives the recorder what it asks of a prompt: the typed text and the keywords on offer. The local
// and global lists run in parallel, so a test has to extend both together.
class FakeIO : public CKrUserIOStub
{
public:
    CKrString raw;
    CKrString last;
    std::vector<CKrString> local;
    std::vector<CKrString> global;
    CKrSelectionSet* source = nullptr;
    CKrString GetRawInputText() const override { return raw; }
    CKrString GetLastInputText() const override { return last; }
    void GetCurrentKeywordLists(std::vector<CKrString>& l, std::vector<CKrString>& g) const override
    {
        l = local;
        g = global;
    }
    // Counts the local keywords that begin with the text. With Undo and Close, "c" matches one and
    // yields "_Close"; once Cross is added it matches two and stays "c".
    int MatchCurrentKeywords(const CKrString& text, CKrString& matched) const override
    {
        int count = 0;
        matched = text;
        for (std::size_t i = 0; i < local.size(); ++i)
            if (local[i].startsWith(text, Qt::CaseInsensitive)) {
                ++count;
                matched = global[i];
            }
        // With several matches the loop leaves the last one in "matched", so the typed text is put
        // back unless the match was unique.
        if (count != 1)
            matched = text;
        return count;
    }
    CKrSelectionSet* GetPromptSelectionSource() const override { return source; }
};

// The getters are const but hand out objects the recorder may change, hence the casts. The tests
// set the members directly to arrange a prompt, a selection or a running command.
class FakeDocument : public CKrDocumentStub
{
public:
    OdDbDatabasePtr database;
    FakeIO io;
    CKrSelectionSetStub selection;
    bool commandActive = false;
    OdDbDatabasePtr GetDatabase() const override { return database; }
    CKrUserIO* GetUserIO() const override { return const_cast<FakeIO*>(&io); }
    CKrSelectionSet* GetSelectionSet() const override { return const_cast<CKrSelectionSetStub*>(&selection); }
    bool IsCommandActive() const override { return commandActive; }
};

class QuestionServices : public CKrSystemServicesStub
{
public:
    CKrHostAppServices* host = nullptr;
    // Index of the button pressed; -1 stands for none of them.
    int answer = -1;
    QStringList asked;
    CKrHostAppServices* GetHostAppServices() const override { return host; }
    int AskQuestion(const CKrString& text, const CKrString&, const QStringList& buttons, QWidget*) override
    {
        // One question adds its text and then each button, so a question with two buttons makes
        // three entries.
        asked << text << buttons;
        return answer;
    }
};

// The recorder holds a pointer to the document and so is declared after it, which also destroys it
// first. The services in force are saved by a member initializer, before the constructor body
// replaces them.
struct World
{
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    FakeDocument document;
    QuestionServices services;
    CKrSystemServices* before = GetKrSystemServices();
    CKrActionRecorderImpl recorder{&document};

    World()
    {
        document.database = host.createDatabase();
        services.host = &host;
        SetKrSystemServices(&services);
    }
    // Stops a recording that a failed check may have left running, while the replaced services are
    // still in place. Without a recording the stop hands back nothing, so calling it again does no
    // harm.
    ~World()
    {
        CKrActionRecordArray rest;
        recorder.StopRecording(rest);
        SetKrSystemServices(before);
    }
    CKrActionRecordArray stop()
    {
        CKrActionRecordArray records;
        recorder.StopRecording(records);
        return records;
    }
    // Appends to model space without calling the recorder. While a recording runs, the recorder
    // learns of the new line from the database itself.
    OdDbObjectId addLine()
    {
        OdDbObjectPtr space;
        REQUIRE(document.database->getModelSpaceId().openObject(space, OdDb::kForWrite) == eOk);
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        return static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(line.get());
    }
};

// The records as text: commands with their children in brackets, prompts as
// mode/status/result type, selections by their steps' methods.
QString describe(const CKrActionRecordArray& records)
{
    // A LINE with one picked point becomes "LINE[in0/5100/5009]". A record of no kind listed below
    // adds no text.
    QStringList parts;
    for (const CKrActionRecordPtr& record : records) {
        if (auto* command = dynamic_cast<CKrUserCommandImpl*>(record.get())) {
            // Children go through the same function, so nested commands show up as nested
            // brackets.
            parts << QStringLiteral("%1[%2]").arg(command->GetGlobalName()->getString(),
                                                   describe(command->GetChildren()));
        } else if (auto* input = dynamic_cast<CKrUserInteractionImpl*>(record.get())) {
            // A prompt that ended without a value has no result; it is written as type 0.
            const OdResBufPtr result = input->GetResult();
            QString value;
            if (result && result->restype() == kRtString)
                value = QStringLiteral("'%1'").arg(result->getString());
            // Mode, return status and result type come first, then the value if it is a string. A
            // question mark at the end marks a prompt to be asked of the user at playback.
            parts << QStringLiteral("in%1/%2/%3%4%5")
                         .arg(input->GetMode())
                         .arg(input->GetReturnStatus())
                         .arg(result ? result->restype() : 0)
                         .arg(value, input->IsUserInputRequest() ? QStringLiteral("?") : QString());
        } else if (auto* selection = dynamic_cast<CKrUserSelectionImpl*>(record.get())) {
            QStringList steps;
            for (int i = 0; i < selection->GetStepCount(); ++i)
                steps << QString::number(selection->GetStepMethod(i));
            const OdResBufPtr keyword = selection->GetKeywordResult();
            // For example "sel(2,11)/-5005'Other'": two steps, the return status and the keyword
            // that ended the selection.
            parts << QStringLiteral("sel(%1)/%2%3")
                         .arg(steps.join(QLatin1Char(',')))
                         .arg(selection->GetReturnStatus())
                         .arg(keyword ? QStringLiteral("'%1'").arg(keyword->getString()) : QString());
        } else if (auto* variable = dynamic_cast<CKrSysVarChanged*>(record.get())) {
            parts << QStringLiteral("var %1").arg(variable->GetName());
        } else if (auto* custom = dynamic_cast<CKrCustomAction*>(record.get())) {
            parts << QStringLiteral("custom %1").arg(custom->GetKind());
        } else if (dynamic_cast<CKrObjectAdded*>(record.get())) {
            parts << QStringLiteral("added");
        } else if (dynamic_cast<CKrObjectModified*>(record.get())) {
            parts << QStringLiteral("modified");
        }
    }
    return parts.join(QLatin1Char(' '));
}

TEST_CASE("commands, prompts and selections become records in the order they end" * kKrRunnerOnly)
{
    // These commands are shared by all cases below; they hold no state, and each case gets a World
    // of its own.
    FakeCommand line("LINE"), zoom("'ZOOM", OdEdCommand::kTransparent), hidden("HIDDEN", 0x1000),
        macro("Draw", 0, CKrActionMacro::GroupName), erase("ERASE"),
        askUser("ACTUSERINPUT", OdEdCommand::kTransparent | kKrNoActionRecording);
    using Mark = CKrActionRecorder::UserInputMark;
    const OdGePoint3d p(1, 2, 3);
    // Each case drives the recorder by hand as a document would, with begin and end calls in
    // pairs, and gives the text that describe must return for the result.
    const struct
    {
        const char* what;
        std::function<void(World&)> act;
        const char* records;
    } cases[] = {
        {"a command answered with two picks",
         [&](World& w) {
             w.recorder.commandWillStart(&line, nullptr);
             for (int i = 0; i < 2; ++i) {
                 w.recorder.BeginGetPoint(&w.document.io);
                 w.recorder.EndGetPoint(5100, &w.document.io, p);
             }
             w.recorder.commandEnded(&line, nullptr);
         },
         "LINE[in0/5100/5009 in0/5100/5009]"},
        {"a failed command leaves nothing, a cancelled one its record",
         [&](World& w) {
             // The failed run is dropped completely, so the one LINE in the result comes from the
             // second, cancelled run.
             w.recorder.commandWillStart(&line, nullptr);
             w.recorder.commandFailed(&line, nullptr);
             w.recorder.commandWillStart(&line, nullptr);
             w.recorder.BeginGetPoint(&w.document.io);
             // A point is passed along with the cancel, but it isn't kept: the result type in the
             // record is 0.
             w.recorder.EndGetPoint(-5002, &w.document.io, p);
             w.recorder.commandCancelled(&line, nullptr);
         },
         "LINE[in0/-5002/0]"},
        {"a command flagged 0x1000 goes with its prompts",
         [&](World& w) {
             w.recorder.commandWillStart(&hidden, nullptr);
             w.recorder.BeginGetPoint(&w.document.io);
             w.recorder.EndGetPoint(5100, &w.document.io, p);
             w.recorder.commandEnded(&hidden, nullptr);
         },
         ""},
        {"a transparent command is a child of the outer one",
         [&](World& w) {
             // ZOOM starts and ends while LINE is open, so its record goes into LINE's children,
             // ahead of the point that is answered after it.
             w.recorder.commandWillStart(&line, nullptr);
             w.recorder.commandWillStart(&zoom, nullptr);
             w.recorder.commandEnded(&zoom, nullptr);
             w.recorder.BeginGetPoint(&w.document.io);
             w.recorder.EndGetPoint(5100, &w.document.io, p);
             w.recorder.commandEnded(&line, nullptr);
         },
         "LINE['ZOOM[] in0/5100/5009]"},
        {"a macro's run is marked",
         [&](World& w) {
             w.recorder.commandWillStart(&macro, nullptr);
             w.recorder.commandEnded(&macro, nullptr);
             // Looked at before the recording is stopped, because stopping hands the records over.
             // The mark comes from the command's group, not from its name.
             REQUIRE(w.recorder.GetRecords().size() == 1);
             CHECK(static_cast<CKrUserCommandImpl*>(w.recorder.GetRecords()[0].get())->IsActionMacro());
         },
         "Draw[]"},
        {"an abbreviation of one keyword at a point prompt is that keyword",
         [&](World& w) {
             // Local and global names stand at the same index; the record keeps the global one.
             w.document.io.local = {CKrString("Undo"), CKrString("Close")};
             w.document.io.global = {CKrString("_Undo"), CKrString("_Close")};
             w.document.io.raw = CKrString("c");
             // A keyword typed at a point prompt is recorded with mode 7 in place of mode 0, and
             // with the typed text as a string instead of the point.
             w.recorder.BeginGetPoint(&w.document.io);
             w.recorder.EndGetPoint(-5005, &w.document.io, p);
             w.document.io.local.push_back(CKrString("Cross"));
             w.document.io.global.push_back(CKrString("_Cross"));
             w.recorder.BeginGetPoint(&w.document.io);
             w.recorder.EndGetPoint(-5005, &w.document.io, p);
         },
         "in7/-5005/5005'_Close' in7/-5005/5005'c'"},
        {"an end without its begin records nothing",
         [&](World& w) {
             // Neither a prompt nor a command has been opened, so both ends have nothing to close
             // and must be ignored.
             w.recorder.EndGetPoint(5100, &w.document.io, p);
             w.recorder.commandEnded(&line, nullptr);
         },
         ""},
        {"keywords typed at a selection prompt",
         [&](World& w) {
             // "_add" and "_window" are taken as part of selecting and together leave no more than
             // step 11. "Other" isn't, so it becomes the selection's keyword result.
             w.recorder.commandWillStart(&erase, nullptr);
             w.recorder.BeginSSGet(&w.document.io);
             w.recorder.AddSelectionStep(nullptr, 2, OdArray<OdGePoint3d>());
             w.document.io.raw = CKrString("_add");
             w.recorder.RecordInputResult(-5005, &w.document.io, p);
             w.document.io.raw = CKrString("_window");
             w.recorder.RecordInputResult(-5005, &w.document.io, p);
             w.document.io.raw = CKrString("Other");
             w.recorder.RecordInputResult(-5005, &w.document.io, p);
             w.recorder.RecordInputResult(5100, &w.document.io, p);
             // The selection ends normally, yet its record keeps the status -5005 that came with
             // the keyword.
             w.recorder.EndSSGet(5100, &w.document.io, {});
             w.recorder.commandEnded(&erase, nullptr);
         },
         "ERASE[sel(2,11)/-5005'Other']"},
        {"a new recording keeps nothing of what the last one left open",
         [&](World& w) {
             // A command, a point prompt and a selection are all open when the recording stops.
             // None has ended, so the stop returns nothing.
             w.recorder.commandWillStart(&line, nullptr);
             w.recorder.BeginGetPoint(&w.document.io);
             w.recorder.BeginSSGet(&w.document.io);
             CHECK(w.stop().isEmpty());
             w.recorder.StartRecording(true, 3);
             // These ends belong to what was begun before the new recording. If the recorder still
             // held the old state, they would produce records here.
             w.recorder.EndSSGet(5100, &w.document.io, {});
             w.recorder.EndGetPoint(5100, &w.document.io, p);
             w.recorder.commandEnded(&line, nullptr);
         },
         ""},
        {"a request for user input at a point prompt marks that prompt's answer and leaves no record itself",
         [&](World& w) {
             w.recorder.commandWillStart(&line, nullptr);
             w.recorder.BeginGetPoint(&w.document.io);
             w.recorder.EndGetPoint(5100, &w.document.io, p);
             w.recorder.BeginGetPoint(&w.document.io);
             // The request arrives while the point prompt waits. Its command carries the flag that
             // keeps it out of the recording, so it must not disturb the open prompt either.
             w.recorder.commandWillStart(&askUser, nullptr);
             CHECK(w.recorder.RequestUserInput() == Mark::kWaitingPrompt);
             w.recorder.commandEnded(&askUser, nullptr);
             w.recorder.EndGetPoint(5100, &w.document.io, p);
             // A third prompt shows that the mark is used up: it ends with 5000, without a value,
             // and gets no question mark.
             w.recorder.BeginGetPoint(&w.document.io);
             w.recorder.EndGetPoint(5000, &w.document.io, p);
             w.recorder.commandEnded(&line, nullptr);
         },
         "LINE[in0/5100/5009 in0/5100/5009? in0/5000/0]"},
        {"a request for user input at the command prompt marks the last answer, inside its command",
         [&](World& w) {
             // No prompt has been answered yet, so there is nothing to mark.
             CHECK(w.recorder.RequestUserInput() == Mark::kNone);
             w.recorder.commandWillStart(&line, nullptr);
             w.recorder.BeginGetPoint(&w.document.io);
             w.recorder.EndGetPoint(5100, &w.document.io, p);
             w.recorder.BeginGetPoint(&w.document.io);
             w.recorder.EndGetPoint(5100, &w.document.io, p);
             w.recorder.commandEnded(&line, nullptr);
             w.recorder.commandWillStart(&zoom, nullptr);
             w.recorder.commandEnded(&zoom, nullptr);
             // ZOOM has run since, but it had no prompts. The last answer is still LINE's second
             // point, and the mark has to find it among the children of a command that has already
             // ended.
             CHECK(w.recorder.RequestUserInput() == Mark::kLastAnswer);
             // A selection that waits is played as recorded.
             w.recorder.commandWillStart(&erase, nullptr);
             w.recorder.BeginSSGet(&w.document.io);
             // An open selection takes no mark, and the request must not fall back to the earlier
             // answer either.
             CHECK(w.recorder.RequestUserInput() == Mark::kNone);
             w.recorder.EndSSGet(5100, &w.document.io, {});
             w.recorder.commandEnded(&erase, nullptr);
             // Paused, it marks nothing.
             w.recorder.PauseRecording();
             CHECK(w.recorder.RequestUserInput() == Mark::kNone);
             // Recording goes on after the pause, and the stop then returns the records made
             // before it.
             w.recorder.ResumeRecording();
         },
         "LINE[in0/5100/5009 in0/5100/5009?] 'ZOOM[] ERASE[sel()/5100]"},
        {"layer options without a -LAYER command record nothing",
         [&](World& w) {
             // The case depends on this command being absent, so a leftover registration ends it
             // here.
             REQUIRE_FALSE(odedRegCmds()->lookupCmd(OdString("-LAYER")));
             w.recorder.RecordLayerOption(CKrString("Walls"), CKrString("_Make"));
             w.recorder.EndLayerCommand();
         },
         ""},
        {"layer options as a -LAYER command",
         [&](World& w) {
             // Registered for this case alone and removed before the lambda returns, since the
             // command stack must not keep an object that lives on this stack.
             OdStaticRxObject<FakeCommand> layer("-LAYER");
             odedRegCmds()->addCommand(&layer);
             // One call makes two answers, first the option and then the layer name.
             // EndLayerCommand adds the last answer, the one with status -5005, and closes the
             // command.
             w.recorder.RecordLayerOption(CKrString("Walls"), CKrString("_Make"));
             w.recorder.EndLayerCommand();
             odedRegCmds()->removeCmd(&layer);
         },
         "-LAYER[in7/5100/5005'_Make' in6/5100/5005'Walls' in7/-5005/5005'']"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.what);
        World w;
        w.recorder.StartRecording(true, 3);
        CHECK(w.recorder.GetRecordingMode() == 3);
        c.act(w);
        CHECK(describe(w.stop()).toStdString() == c.records);
        // Stopping resets the mode from 3 to 0.
        CHECK(w.recorder.GetRecordingMode() == 0);
        CHECK(w.stop().isEmpty()); // a second stop hands nothing
    }
}

// The first distance is accepted without typed text, the second is typed. Answer 0 stores an empty
// string, which leaves the value open until playback; 1 and -1 both keep the 2.5 that was current.
TEST_CASE("a value accepted with Enter asks whether it is taken at playback" * kKrRunnerOnly)
{
    for (const int answer : {0, 1, -1}) {
        CAPTURE(answer);
        World w;
        w.services.answer = answer;
        w.recorder.StartRecording(true, 0);
        w.recorder.BeginGetDistance(&w.document.io);
        // The input type is set between begin and end. It is the same for both prompts, so what
        // tells Enter from a typed value is the raw text, which is still empty here.
        w.recorder.SetLastInputType(5005); // Enter
        w.recorder.EndGetDistance(5100, &w.document.io, 2.5);
        // Typed: no question.
        w.document.io.raw = CKrString("3");
        w.recorder.BeginGetDistance(&w.document.io);
        w.recorder.SetLastInputType(5005);
        w.recorder.EndGetDistance(5100, &w.document.io, 3.0);
        // Three entries are one question, its text and two buttons; the typed value added none.
        REQUIRE(w.services.asked.size() == 3);
        CHECK(w.services.asked[0] == QLatin1String(
                                         "No value was recorded when you pressed the Enter key. \nWhat do you want to do?"));
        CHECK(w.services.asked[1] == QLatin1String("Use the value that is current at playback"));
        CHECK(w.services.asked[2] == QLatin1String("Use the current default value"));
        const CKrActionRecordArray records = w.stop();
        REQUIRE(records.size() == 2);
        // The prompts ran outside a command, so their records stand at the top level.
        const OdResBufPtr first = static_cast<CKrUserInteractionImpl*>(records[0].get())->GetResult();
        if (answer == 0) {
            CHECK(first->restype() == kRtString);
            CHECK(first->getString().isEmpty());
        } else {
            CHECK(first->restype() == kRtReal);
            CHECK(first->getDouble() == 2.5);
        }
        CHECK(static_cast<CKrUserInteractionImpl*>(records[1].get())->GetResult()->getDouble() == 3.0);
    }
}

// The recorder's reactor methods are called directly for variables and erasures, so the exact
// order and the database of each change are under control.
TEST_CASE("drawing changes and property edits are recorded while changes are" * kKrRunnerOnly)
{
    OdSysVarDictionaryPtr dictionary = odSysVarDictionary();
    for (const char* name : {"OSMODE", "USERS3", "KRTESTVAR"})
        dictionary->putInfo(OdString(name), OdSysVarInfo::createObject(OdString(name), [](OdDbDatabase*) {
                                return OdResBuf::newRb(kRtLong, OdInt32(7));
                            }));
    World w;
    // A second host with its own database stands for another open drawing.
    OdStaticRxObject<CKrHostAppServicesImpl> otherHost;
    const OdDbDatabasePtr other = otherHost.createDatabase();
    const OdDbObjectId a = w.addLine();
    const OdDbObjectId b = w.addLine();
    FakeCommand erase("ERASE");

    w.recorder.StartRecording(true, 0);
    // Of the four changes three are kept. OSMODE counts even when it is reported for the other
    // drawing, and "osmode" is found regardless of case, while the other drawing's KRTESTVAR is
    // left out.
    w.recorder.sysVarChanged(other.get(), OdString("OSMODE"));
    w.recorder.sysVarChanged(nullptr, OdString("osmode"));
    w.recorder.sysVarChanged(other.get(), OdString("KRTESTVAR"));
    // The leading asterisk isn't part of the name and is gone in the record: "var USERS3".
    w.recorder.sysVarChanged(w.document.database.get(), OdString("*USERS3"));
    w.recorder.commandWillStart(&erase, nullptr);
    {
        OdDbObjectPtr line = a.openObject(OdDb::kForWrite);
        w.recorder.objectErased(w.document.database.get(), line.get(), true);
        // The same call with false reports that the object is no longer erased. It makes no record
        // of its own, so ERASE has a single child.
        w.recorder.objectErased(w.document.database.get(), line.get(), false);
    }
    w.recorder.commandEnded(&erase, nullptr);
    CKrActionRecordArray records = w.stop();
    CHECK(describe(records).toStdString() == "var OSMODE var osmode var USERS3 ERASE[custom 17]");
    const auto* erased =
        dynamic_cast<CKrCustomAction*>(static_cast<CKrUserCommandImpl*>(records[3].get())->GetChildren()[0].get());
    REQUIRE(erased);
    // The erasure keeps two data entries: the handles of the objects and their classes.
    REQUIRE(erased->GetDataCount() == 2);
    CHECK(erased->GetDataAt(0).handles == std::vector<OdUInt64>{OdUInt64(a.getHandle())});
    CHECK(erased->GetDataAt(1).classes == std::vector<OdRxClass*>{OdDbLine::desc()});

    // With changes off nothing of the drawing is recorded; commands still are.
    w.recorder.StartRecording(false, 0);
    // The same kinds of change as before: a variable, an added line and an erasure. With changes
    // switched off just the command is left, without children.
    w.recorder.sysVarChanged(nullptr, OdString("OSMODE"));
    w.addLine();
    w.recorder.commandWillStart(&erase, nullptr);
    {
        OdDbObjectPtr line = b.openObject(OdDb::kForWrite);
        w.recorder.objectErased(w.document.database.get(), line.get(), true);
    }
    w.recorder.commandEnded(&erase, nullptr);
    CHECK(describe(w.stop()).toStdString() == "ERASE[]");

    // A layer edit of the property controls, with two objects selected and
    // with none.
    w.recorder.StartRecording(true, 0);
    w.document.selection.ids = {a, b};
    // A property edit is reported as a pair of calls, and a record is made for the pair as a
    // whole. What it looks like depends on the selection: _CHPROP for selected objects, CLAYER
    // without any.
    w.recorder.modelessOperationWillStart(OdString("LAYER_VALUE"));
    w.recorder.modelessOperationEnded(OdString("LAYER_VALUE"));
    w.document.selection.ids.clear();
    w.recorder.modelessOperationWillStart(OdString("LAYER_VALUE"));
    w.recorder.modelessOperationEnded(OdString("LAYER_VALUE"));
    // Not recorded: a selection whose first object is no entity (it has no
    // layer), another shape, an unknown word, inside a command.
    w.document.selection.ids = {w.document.database->getModelSpaceId(), a};
    // The first id decides. It is the model space block, so nothing is recorded although a line
    // follows it in the selection.
    w.recorder.modelessOperationWillStart(OdString("LAYER_VALUE"));
    w.recorder.modelessOperationEnded(OdString("LAYER_VALUE"));
    w.document.selection.ids.clear();
    for (const char* context : {"LAYER_VALUE_X", "SHAPE_VALUE"}) {
        w.recorder.modelessOperationWillStart(OdString(context));
        w.recorder.modelessOperationEnded(OdString(context));
    }
    // While a command is active the edit is part of that command and isn't recorded separately.
    w.document.commandActive = true;
    w.recorder.modelessOperationWillStart(OdString("LAYER_VALUE"));
    w.recorder.modelessOperationEnded(OdString("LAYER_VALUE"));
    w.document.commandActive = false;
    // Six edits were reported; the first two make the records compared below.
    records = w.stop();
    // The layer of the first selected object; with none, the drawing's
    // current layer "0".
    CHECK(describe(records).toStdString() == "_CHPROP[in7/5100/5005'_LAYER' in6/5100/330 in7/5100/5005''] "
                                             "CLAYER[in6/5100/5005'0']");
    auto* chprop = static_cast<CKrUserCommandImpl*>(records[0].get());
    // Playback needs the objects that were selected, so the command is marked to bring the
    // selection back.
    CHECK(chprop->IsRestoreSelection());
    const OdResBufPtr layer = static_cast<CKrUserInteractionImpl*>(chprop->GetChildren()[1].get())->GetResult();
    const OdDbEntityPtr first = OdDbEntity::cast(a.openObject().get());
    // The layer is kept as a handle, result type 330, and not by its name. It is compared with the
    // handle of the layer that line "a" is on.
    CHECK(OdUInt64(layer->getInt64()) == OdUInt64(first->layerId().getHandle()));
    const OdResBufPtr current = dictionary->getValue(w.document.database.get(), OdString("CLAYER"));
    const OdResBufPtr clayer = static_cast<CKrUserInteractionImpl*>(
                                   static_cast<CKrUserCommandImpl*>(records[1].get())->GetChildren()[0].get())
                                   ->GetResult();
    CHECK(clayer->value() == current->value());
    // The dictionary is shared by the whole process, so the variables made for this test are taken
    // out again.
    for (const char* name : {"OSMODE", "USERS3", "KRTESTVAR"})
        dictionary->remove(OdString(name));
}

TEST_CASE("objects added and modified while recording keep their properties" * kKrRunnerOnly)
{
    World w;
    w.recorder.StartRecording(true, 0);
    // The line is made while recording runs, so it counts as added.
    const OdDbObjectId id = w.addLine();
    {
        OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
        OdDbEntity::cast(object.get())->setLineWeight(OdDb::LineWeight(50));
    }
    // Added now, modified after the next opening.
    CKrActionRecordArray records = w.stop();
    // Only the beginning is compared, because a record for the line weight set afterwards may
    // follow.
    REQUIRE(describe(records).startsWith(QLatin1String("added")));
    auto* added = static_cast<CKrObjectAdded*>(records[0].get());
    CHECK(added->GetObjectClass() == OdDbLine::desc());
    CHECK(added->GetProperties().size() == 4);

    // A new recording starts with the line already in the drawing and its weight at 50, so setting
    // 70 is a modification.
    w.recorder.StartRecording(true, 0);
    {
        OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
        OdDbEntity::cast(object.get())->setLineWeight(OdDb::LineWeight(70));
    }
    {
        // Opening for writing isn't a change in itself; a second "modified" here would mean that
        // the recorder doesn't compare the properties.
        OdDbObjectPtr object = id.openObject(OdDb::kForWrite); // opened, not changed
    }
    records = w.stop();
    REQUIRE(describe(records).toStdString() == "modified");
    // Just the property that differs is listed, with its new value 70, not all those that an added
    // object carries.
    const auto changed = static_cast<CKrObjectModified*>(records[0].get())->GetChangedProperties();
    REQUIRE(changed.size() == 1);
    CHECK(changed[0]->GetName() == QLatin1String("Lineweight"));
    CHECK(changed[0]->GetValue(nullptr).GetInt32() == 70);
}

} // namespace recorder_tests
