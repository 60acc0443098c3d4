// The action-macro manager: names, files of the action folder, the
// macros' commands, and playback.
#include "KrActionMacroManagerImpl.h"
#include "KrActionRecordsImpl.h"
#include "KrActionRecorderStub.h"
#include "KrDocumentStub.h"
#include "KrHostAppServicesImpl.h"
#include "KrSystemServicesStub.h"
#include "OdDbDatabase.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include "KrTestSupport.h"
#include <doctest/doctest.h>

namespace macro_manager_tests {

// A file that can't be opened reads as an empty array, so a missing file shows up as a failed
// comparison in the calling check and needs no error path here.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The QFile closes as it goes out of scope, so the data is on disk when the function returns and
// the manager can read it at once. A path that can't be opened ends the test case.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Builds the smallest macro file used here: a root with its name attribute and one command action.
// Both arguments go in unescaped, so a quote or an angle bracket in them would break the XML.
QByteArray macroFile(const char* name, const char* command = "LINE")
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<macro name=\"") + name +
           "\">\n    <action type=\"command\" name=\"" + command + "\"/>\n</macro>\n";
}

// Each call makes new records, so a caller may put them into a macro without sharing them with
// another. The variable change at the end is there to be dropped: a macro made from these two
// records keeps just the LINE.
CKrActionRecordArray lineRecords()
{
    auto line = KrNewRecord<CKrUserCommandImpl>(CKrString("LINE"), CKrString("LINE"), false);
    auto point = KrNewRecord<CKrUserInteractionImpl>(kKrPromptPoint);
    point->SetReturnStatus(kRtNorm);
    point->SetResult(OdResBuf::newRb(kRt3dPoint, OdGePoint3d(1, 2, 3)), kRtNorm);
    line->GetChildren().append(point);
    CKrActionRecordArray records;
    records.append(line);
    records.append(KrNewRecord<CKrSysVarChangedImpl>(CKrString("OSMODE")));
    return records;
}

// Member order matters. The manager is destroyed first, then the host, and the directory goes
// last, so the files outlive the objects that use them.
struct Folder
{
    QTemporaryDir dir;
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    CKrActionMacroManagerImpl manager;
    // The action path has to be set before LoadMacros, which takes the folder from the host; with
    // an empty path it would turn to the default folder.
    Folder()
    {
        host.setACTPATH(OdString(dir.path()));
        manager.LoadMacros(&host);
    }
    // Macros register commands in the process-wide command stack. Unloading takes them out again,
    // so names such as "Draw" are free for the next test case; it runs in the destructor body,
    // while host and manager are still alive.
    ~Folder() { manager.UnloadMacros(&host); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_CASE("macros get numbered names, their paths and their commands" * kKrRunnerOnly)
{
    Folder f;
    // The number goes up with each call although no macro is added in between, so a name once
    // handed out isn't offered again by this manager.
    CHECK(f.manager.NewMacroName() == QLatin1String("ActionMacro001"));
    CHECK(f.manager.NewMacroName() == QLatin1String("ActionMacro002"));
    CHECK(f.manager.NewMacroName() == QLatin1String("ActionMacro003"));
    CHECK(QDir::cleanPath(f.manager.MacroFilePath(CKrString("Draw"))) == QDir::cleanPath(f.path("Draw.am")));
    // The exact comparison catches what cleanPath hides in the line above, such as a doubled slash
    // between the folder and the name.
    CHECK(f.manager.MacroFilePath(CKrString("Draw")) == f.dir.path() + QStringLiteral("/Draw.am"));

    // Saved at once: the file is there before any unload.
    REQUIRE(f.manager.AddMacro(lineRecords(), CKrString("Draw"), true));
    CHECK(readAll(f.path("Draw.am")).contains("<macro name=\"Draw\">"));
    // Lookup ignores case: "dRAW" finds the macro added as "Draw".
    CKrActionMacro* draw = f.manager.FindMacro(CKrString("dRAW"));
    REQUIRE(draw);
    CHECK(draw->GetRecordCount() == 1); // the variable change is not kept
    // An index past the end is treated differently by the two classes: a macro throws for a
    // missing record, the manager returns null for a missing macro.
    CHECK_THROWS_AS(draw->GetRecordAt(1), OdError);
    CHECK(f.manager.GetMacroAt(1) == nullptr);
    // The lookup names no group, so the group is checked separately; it is what marks the command
    // as a macro's.
    const OdEdCommandPtr command = odedRegCmds()->lookupCmd(OdString("Draw"));
    REQUIRE(command);
    CHECK(command->groupName() == QLatin1String(CKrActionMacro::GroupName));

    // Names that cannot name a macro, and names in use.
    for (const char* name : {"Draw", "draw", "../../x", "_Hidden", "", " Draw3"}) {
        // "Draw" and "draw" clash with the macro just added, "../../x" would lead out of the
        // action folder, and the others break the rules for a name: a leading underscore, no text,
        // a leading blank.
        CAPTURE(name);
        CHECK_FALSE(f.manager.AddMacro(lineRecords(), CKrString(name), true));
    }
    // A refused name must leave nothing half added, neither in the list nor, as the next check
    // shows, as a file outside the folder.
    CHECK(f.manager.GetMacroCount() == 1);
    CHECK_FALSE(QFile::exists(f.dir.filePath(QStringLiteral("../../x.am"))));

    // Copy: a file of its own, under its own name, at once.
    REQUIRE(f.manager.CopyMacro(CKrString("Draw"), CKrString("Draw2")));
    CHECK(readAll(f.path("Draw2.am")).contains("<macro name=\"Draw2\">"));
    // "DRAW2" differs from the existing "Draw2" by case alone, so it counts as taken. The next
    // line covers a source that doesn't exist.
    CHECK_FALSE(f.manager.CopyMacro(CKrString("Draw"), CKrString("DRAW2")));
    CHECK_FALSE(f.manager.CopyMacro(CKrString("Missing"), CKrString("Other")));

    // Rename: file and command follow; a name in use is refused.
    CHECK_FALSE(f.manager.RenameMacro(CKrString("Draw2"), CKrString("draw")));
    // Renaming has to move three things together: the file, the name attribute inside it and the
    // registered command. The checks below look at the old and the new side of the move.
    REQUIRE(f.manager.RenameMacro(CKrString("Draw2"), CKrString("Sketch")));
    CHECK_FALSE(QFile::exists(f.path("Draw2.am")));
    CHECK(readAll(f.path("Sketch.am")).contains("<macro name=\"Sketch\">"));
    CHECK(odedRegCmds()->lookupCmd(OdString("Sketch")));
    CHECK_FALSE(odedRegCmds()->lookupCmd(OdString("Draw2")));

    // Deleting finds the macro regardless of case too, and takes away its file and its command;
    // "Draw" is what remains.
    f.manager.DeleteMacro(CKrString("sketch"));
    CHECK_FALSE(QFile::exists(f.path("Sketch.am")));
    CHECK_FALSE(odedRegCmds()->lookupCmd(OdString("Sketch")));
    CHECK(f.manager.GetMacroCount() == 1);
}

// The names are checked without a manager or a folder. Refused are blanks at either end or inside,
// path separators, quotes, control characters and certain first characters; a dot inside, a
// leading minus and letters beyond ASCII are accepted.
TEST_CASE("a macro's name is any file name that the command line takes as a command, typed without a blank")
{
    const struct
    {
        const char* name;
        bool valid;
    } cases[] = {
        {"Zwei Türen", false}, {"Draw.am", true},  {"-Draw", true},   {"LINE2 x", false}, {"Ωmega", true},
        {"", false},           {"   ", false},    {" Draw", false},  {"Draw ", false},   {"a/b", false},
        {"../x", false},       {"a\"b", false},   {"a\tb", false},   {"a\nb", false},    {"_Draw", false},
        {".Draw", false},      {"'Draw", false},  {"(Draw", false},  {"!Draw", false},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        CHECK(KrIsValidMacroName(CKrString(QString::fromUtf8(c.name))) == c.valid);
    }
    // A macro file of an earlier version may name one with a blank: it is
    // still read.
    CHECK(KrMacroNameProblem(CKrString(QString::fromUtf8("Zwei Türen")), false).isEmpty());
    // Without the second argument a blank counts as a problem, and the returned text says so. An
    // empty text means that the name is acceptable.
    CHECK(KrMacroNameProblem(CKrString(QString::fromUtf8("Zwei Türen"))).contains(QStringLiteral("blank")));
    // With ".am" the file name fits the 255 bytes a folder takes.
    CHECK(KrIsValidMacroName(CKrString(QString(126, QChar(0xFC)))));
    // The limit counts UTF-8 bytes, not characters. This letter takes two bytes, so 126 of them
    // and ".am" make 252 + 3 = 255, which fits, while 127 make 254 + 3 = 257.
    CHECK_FALSE(KrIsValidMacroName(CKrString(QString(127, QChar(0xFC)))));
}

TEST_CASE("the action folder's macros are listed by their name attribute, in file-name order, and read when first "
          "needed; only changed macros are written back" * kKrRunnerOnly)
{
    QTemporaryDir dir;
    // Written before a.am, so that the order of creation differs from the order of file names
    // expected below.
    writeFile(dir.filePath("b.am"), macroFile("Second"));
    writeFile(dir.filePath("a.am"), macroFile("First"));
    writeFile(dir.filePath("türen.am"), macroFile("Zwei Türen", "CIRCLE"));
    // Replacing the closing tag spoils the XML after the name attribute. The macro can therefore
    // still be listed, and the damage comes to light when its records are read.
    writeFile(dir.filePath("g.am"), macroFile("Broken").replace("</macro>", "<action"));
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    host.setACTPATH(OdString(dir.path()));
    CKrActionMacroManagerImpl manager;
    manager.LoadMacros(&host);
    REQUIRE(manager.GetMacroCount() == 4);
    CHECK(manager.GetMacroAt(0)->GetName() == QLatin1String("First"));
    CHECK(manager.GetMacroAt(1)->GetName() == QLatin1String("Second"));
    CHECK(manager.GetMacroAt(2)->GetName() == QLatin1String("Broken"));
    CHECK(manager.GetMacroAt(3)->GetName() == QString::fromUtf8("Zwei Türen"));
    // Command lookup ignores case for letters beyond ASCII as well: "ü" matches "Ü".
    CHECK(odedRegCmds()->lookupCmd(OdString(QString::fromUtf8("zwei TÜREN"))));
    // These pointers belong to the manager's macros and are used only until UnloadMacros below.
    // The casts give access to IsLoaded and to the const way of reading records.
    auto* first = static_cast<CKrActionMacroImpl*>(manager.GetMacroAt(0));
    auto* second = static_cast<CKrActionMacroImpl*>(manager.GetMacroAt(1));
    auto* broken = static_cast<CKrActionMacroImpl*>(manager.GetMacroAt(2));
    auto* doors = static_cast<CKrActionMacroImpl*>(manager.GetMacroAt(3));
    CHECK_FALSE(first->IsLoaded());
    // Read when needed: what the file holds then.
    writeFile(dir.filePath("a.am"), macroFile("First", "ERASE"));
    // The file was rewritten after LoadMacros, which had seen LINE in it. Asking for the count
    // triggers the reading, so the record found is ERASE.
    REQUIRE(first->GetRecordCount() == 1);
    // Reading through a const pointer leaves the macro unchanged. The non-const GetRecordAt used
    // on "Second" further down counts as a change and would cause this file to be rewritten.
    const auto* read = static_cast<const CKrActionMacroImpl*>(first);
    auto* erase = dynamic_cast<CKrUserCommand*>(read->GetRecordAt(0).get());
    REQUIRE(erase);
    CHECK(QString(erase->GetGlobalName()->getString()) == QLatin1String("ERASE"));
    // A file that turns out unreadable plays nothing and is never written.
    CHECK(broken->GetRecordCount() == 0);
    // Saving must fail for a macro whose records couldn't be read, since it would write an empty
    // macro in place of what the user's file still holds. Renaming is refused for the same macro.
    CHECK_FALSE(broken->SaveToFile(CKrString(dir.filePath("elsewhere.am"))));
    CHECK_FALSE(manager.RenameMacro(CKrString("Broken"), CKrString("Fixed")));
    // A record changed through the kernel's interface, and a macro added
    // without its file, are written at the unload; nothing else is.
    CHECK(doors->GetRecordCount() == 1);
    // The result is dropped on purpose. Handing out a record that can be altered is enough for the
    // manager to treat the macro as changed.
    static_cast<CKrActionMacro*>(second)->GetRecordAt(0);
    REQUIRE(manager.AddMacro(lineRecords(), CKrString("Later"), false));
    // Taken after the macro's records were read but before the unload, to show that reading alone
    // doesn't lead to a write.
    const QByteArray doorsFile = readAll(dir.filePath("türen.am"));
    manager.UnloadMacros(&host);
    CHECK(readAll(dir.filePath("a.am")) == macroFile("First", "ERASE"));
    CHECK(readAll(dir.filePath("türen.am")) == doorsFile);
    CHECK(readAll(dir.filePath("g.am")) == macroFile("Broken").replace("</macro>", "<action"));
    // A macro is written under its own name, not under that of the file it came from: "Second" was
    // read from b.am and ends up in Second.am. First.am would therefore appear if "First" had been
    // written back.
    CHECK_FALSE(QFile::exists(dir.filePath("First.am")));
    CHECK_FALSE(QFile::exists(dir.filePath("Zwei Türen.am")));
    CHECK(readAll(dir.filePath("Second.am")).contains("<macro name=\"Second\">"));
    CHECK(readAll(dir.filePath("Later.am")).contains("<macro name=\"Later\">"));
}

TEST_CASE("the action folder's macros load by their name attribute, in file-name order" * kKrRunnerOnly)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("b.am"), macroFile("Second"));
    writeFile(dir.filePath("a.am"), macroFile("First"));
    writeFile(dir.filePath("c.am"), macroFile("first"));       // the name is taken
    writeFile(dir.filePath("d.am"), macroFile("../../evil"));  // no valid name
    writeFile(dir.filePath("e.am"), macroFile("LINE"));        // a command's name
    writeFile(dir.filePath("f.am"), "not xml");
    // The content would make a valid macro; the file is passed over because of its extension.
    writeFile(dir.filePath("notes.txt"), macroFile("Notes"));
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    host.setACTPATH(OdString(dir.path()));
    // Puts a command called LINE into the command stack, so that the macro of that name in e.am
    // meets a name in use.
    struct LineCommand : OdEdCommand
    {
        const OdString groupName() const override { return OdString("KRTEST"); }
        const OdString globalName() const override { return OdString("LINE"); }
        void execute(OdEdCommandContext*) override {}
    };
    OdStaticRxObject<LineCommand> line;
    // Must come before LoadMacros, which compares the macro names with the registered commands.
    // The object lives on the stack, so it is removed again further down, before it goes out of
    // scope.
    odedRegCmds()->addCommand(&line);
    {
        CKrActionMacroManagerImpl manager;
        manager.LoadMacros(&host);
        // Six .am files are in the folder. c.am, d.am and e.am fall out over their names and f.am
        // over its content, which leaves "First" and "Second".
        REQUIRE(manager.GetMacroCount() == 2);
        CHECK(manager.GetMacroAt(0)->GetName() == QLatin1String("First"));
        CHECK(manager.GetMacroAt(1)->GetName() == QLatin1String("Second"));
        manager.UnloadMacros(&host);
        CHECK(manager.GetMacroCount() == 0);
        CHECK_FALSE(odedRegCmds()->lookupCmd(OdString("First")));
    }
    odedRegCmds()->removeCmd(&line);
    CHECK_FALSE(QFile::exists(QDir(dir.path()).absoluteFilePath(QStringLiteral("../../evil.am"))));

    // An empty action path becomes the default folder.
    host.setACTPATH(OdString());
    // LoadMacros writes the default folder back to the host, so the path is no longer empty for
    // whoever asks the host afterwards.
    CKrActionMacroManagerImpl manager;
    manager.LoadMacros(&host);
    CHECK(host.getACTPATH() == CKrActionMacroManagerImpl::DefaultFolder());
    CHECK(host.getACTPATH().endsWith("/Actions/"));
    manager.UnloadMacros(&host);
}

TEST_CASE("a macro file that cannot be written is reported as a failure and nothing is lost" * kKrRunnerOnly)
{
    SUBCASE("an action folder under a file: add and copy fail, the macros stay registered")
    {
        QTemporaryDir dir;
        // A plain file stands where a parent folder is needed, so "file/Actions" can't be created
        // and writing a macro there fails.
        writeFile(dir.filePath("file"), "x");
        OdStaticRxObject<CKrHostAppServicesImpl> host;
        host.setACTPATH(OdString(dir.filePath("file/Actions")));
        CKrActionMacroManagerImpl manager;
        manager.LoadMacros(&host);
        // False here means that the file wasn't written, not that the macro was refused: it stays
        // in the list with its command, so the recording isn't lost.
        CHECK_FALSE(manager.AddMacro(lineRecords(), CKrString("Draw"), true));
        CHECK(manager.FindMacro(CKrString("Draw")));
        CHECK(odedRegCmds()->lookupCmd(OdString("Draw")));
        CHECK_FALSE(manager.CopyMacro(CKrString("Draw"), CKrString("Draw2")));
        // The failed copy is kept as well, which makes two macros.
        CHECK(manager.GetMacroCount() == 2);
        manager.UnloadMacros(&host);
        CHECK(readAll(dir.filePath("file")) == "x");
    }
    SUBCASE("a rename whose new file cannot be written changes nothing")
    {
        Folder f;
        REQUIRE(f.manager.AddMacro(lineRecords(), CKrString("Draw"), true));
        const QByteArray saved = readAll(f.path("Draw.am"));
        // A folder named Sketch.am occupies the target path, so the new file can't be opened for
        // writing.
        REQUIRE(QDir(f.dir.path()).mkdir(QStringLiteral("Sketch.am")));
        CHECK_FALSE(f.manager.RenameMacro(CKrString("Draw"), CKrString("Sketch")));
        // The old file has to stay byte for byte as it was until the new one is written; name and
        // command stay with it.
        CHECK(readAll(f.path("Draw.am")) == saved);
        REQUIRE(f.manager.FindMacro(CKrString("Draw")));
        CHECK(f.manager.FindMacro(CKrString("Draw"))->GetName() == QLatin1String("Draw"));
        CHECK(odedRegCmds()->lookupCmd(OdString("Draw")));
        CHECK_FALSE(odedRegCmds()->lookupCmd(OdString("Sketch")));
    }
}

// Playback: what goes to the command line and what the document answers.
class PlayServices : public CKrSystemServicesStub
{
public:
    CKrHostAppServices* host = nullptr;
    QStringList output;
    QStringList sent;
    QList<int> answers; // the result type of each send, in order (5100 when none is left)
    int alertAnswer = 6;
    QStringList alerts;
    // Runs during a send, after the text is added to "sent" and before the answer is given, so a
    // callback can tell by the size of "sent" which send is under way.
    std::function<void()> onSend;
    CKrHostAppServices* GetHostAppServices() const override { return host; }
    void WriteToCommandWindow(const CKrString& text, CKrDocument*, bool) override { output << text; }
    // Keeps the flags in front of the text, so that one string comparison checks both.
    int ShowAlert(const CKrString& text, const CKrString&, unsigned flags) override
    {
        alerts << QStringLiteral("%1 %2").arg(flags).arg(text);
        return alertAnswer;
    }
    OdResBufPtr SendStringToExecute(CKrDocument*, const CKrExpressionParserData*, const OdResBufPtr& chain) override
    {
        QStringList parts;
        for (OdResBufPtr rb = chain; rb; rb = rb->next())
            parts << (rb->restype() == kRtString ? QString(rb->getString()) : QString::number(rb->restype()));
        sent << parts.join(QLatin1Char(' '));
        if (onSend)
            onSend();
        return OdResBuf::newRb(answers.isEmpty() ? kRtNorm : answers.takeFirst());
    }
};

class PlayRecorder : public CKrActionRecorderStub
{
public:
    bool playing = false;
    int plays = 0;
    bool IsPlaying() const override { return playing; }
    // Counts the starts as well, since the flag alone can't show afterwards whether a play was
    // begun and ended.
    void SetPlayingFlag() override
    {
        playing = true;
        ++plays;
    }
    void ClearPlayingFlag() override { playing = false; }
};

class PlayDocument : public CKrDocumentStub
{
public:
    OdDbDatabasePtr database;
    // Mutable because the const getter below hands out a pointer through which the flag is set and
    // cleared.
    mutable PlayRecorder recorder;
    OdDbDatabasePtr GetDatabase() const override { return database; }
    CKrActionRecorder* GetActionRecorder() const override { return &recorder; }
};

// A macro of LINE with one point, a window selection and a second LINE.
CKrActionMacroImplPtr playMacro()
{
    auto select = KrNewRecord<CKrUserSelectionImpl>(2);
    OdArray<OdGePoint3d> corners;
    corners.append(OdGePoint3d(0, 0, 0));
    corners.append(OdGePoint3d(1, 1, 0));
    select->AddStep(2, corners);
    // The array already holds LINE and the variable change, and gets the selection and another
    // LINE. Of these four records three reach the command line.
    CKrActionRecordArray records = lineRecords();
    records.append(select);
    records.append(lineRecords()[0]);
    auto macro = CreateActionMacro();
    macro->SetNames(CKrString("ActionMacro001"), CKrString("ActionMacro001"));
    macro->CopyRecords(records);
    return macro;
}

TEST_CASE("a macro plays its records as input in one undo step and says when it is done" * kKrRunnerOnly)
{
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    // The prompt expected in the output, "\nCommand: ", is built from this text.
    host.setCMDLNTEXT(OdString("Command"));
    const struct
    {
        const char* what;
        QList<int> answers;
        int alertAnswer;
        bool cancelInSecond; // the user cancels while the second record plays
        // What Play returns: 5100 also when the user stopped after an error with No, and -5002
        // once the user has cancelled.
        int result;
        int sent;
        bool completed;
        int alerts;
    } cases[] = {
        {"every record played", {}, 6, false, 5100, 3, true, 0},
        {"an error, and Yes goes on", {-5001}, 6, false, 5100, 3, true, 1},
        {"an error, and No stops", {-5001}, 7, false, 5100, 1, true, 1},
        {"a cancel inside the recording goes on", {-5002}, 6, false, 5100, 3, true, 0},
        {"the user cancels", {5100, -5002}, 6, true, -5002, 2, false, 0},
        // (a command may end normally after a cancelled prompt)
        {"the user cancels, the command ends", {5100, 5100}, 6, true, -5002, 2, false, 0},
        {"the user cancels, the command fails", {5100, -5001}, 6, true, -5002, 2, false, 0},
    };
    for (const auto& c : cases) {
        CAPTURE(c.what);
        PlayServices services;
        services.host = &host;
        services.answers = c.answers;
        services.alertAnswer = c.alertAnswer;
        PlayDocument document;
        document.database = host.createDatabase();
        if (c.cancelInSecond)
            services.onSend = [&] {
                // Clearing the playing flag is how a user's cancel reaches Play. The answer -5002
                // alone is taken as a cancel that was recorded, and playback goes on; with the
                // flag cleared even the answer 5100 stops it.
                if (services.sent.size() == 2)
                    document.recorder.playing = false;
            };
        // The services are global and the replacement is a local of this loop, so the old ones are
        // put back right after Play.
        CKrSystemServices* before = GetKrSystemServices();
        SetKrSystemServices(&services);
        const CKrActionMacroImplPtr macro = playMacro();
        const int result = macro->Play(&document);
        SetKrSystemServices(before);
        CHECK(result == c.result);
        CHECK(services.sent.size() == c.sent);
        CHECK(services.sent.value(0) == QLatin1String("LINE 5009"));
        if (c.sent >= 2)
            CHECK(services.sent[1] == QLatin1String("_WINDOW 5009 5009 "));
        for (int i = 0; i < c.sent; ++i)
            CHECK(services.output.value(i) == QLatin1String("\nCommand: "));
        // Stopping with No still prints the completion line; a cancel by the user doesn't.
        CHECK(services.output.contains(QStringLiteral("\n** Play of \"ActionMacro001\" macro completed. **")) ==
              c.completed);
        CHECK(services.alerts.size() == c.alerts);
        if (c.alerts)
            CHECK(services.alerts[0].startsWith(QStringLiteral("68 En error occured with 'ActionMacro001' action")));
        // However the play ends, the flag and the undo block must both be closed, or the document
        // would count as playing and later changes would join the macro's undo step.
        CHECK_FALSE(document.recorder.playing);
        CHECK_FALSE(document.database->isUndoBlockStarted());
    }

    // A macro that plays already in the document is not played again.
    PlayServices services;
    services.host = &host;
    PlayDocument document;
    // Set directly, without SetPlayingFlag, so "plays" stays 0 unless Play itself starts a
    // playback.
    document.recorder.playing = true;
    CKrSystemServices* before = GetKrSystemServices();
    SetKrSystemServices(&services);
    CHECK(playMacro()->Play(&document) == -5001);
    SetKrSystemServices(before);
    CHECK(services.sent.isEmpty());
    CHECK(document.recorder.plays == 0);
}

} // namespace macro_manager_tests
