/*
 * Runs file-name requests against a scripted input world and checks what comes back: the result
 * code, the name or list of names, the caller's dialog flag and the dialogs that were shown. A
 * test queues typed answers in the world's script, or names for the dialog to return, then issues
 * the request synchronously. One listener object is both input reactor and session, so the same
 * fixture sees the begin and end events and the history lines. The later cases cover the code-page
 * descriptions the list request relies on, and the bridge that turns request results into strings
 * or exceptions.
 */
#include "KrInputTestWorld.h"
#include "KrServices.h"
#include "KrSession.h"
#include "KrTestSupport.h"
#include "KrUserIOImpl.h"
#include "KrUserIOSdkBridge.h"
#include "OdCharMapper.h"
#include "OdError.h"
#include <doctest/doctest.h>

namespace {
OdResBufPtr fileNameTyped(const char* text) { return OdResBuf::newRb(kRtString, OdString(text)); }

// Counts the file-name events and keeps the session's history lines.
struct FileNameEvents : CKrInputContextReactor, CKrSession
{
    // Single-name and list requests share this counter, so one request of each kind leaves it at
    // 2.
    void BeginGetFileName(CKrUserIO*) override { ++begins; }
    // Results are kept in order of arrival, so comparing the whole list catches a missing,
    // repeated or wrongly coded end event.
    void EndGetFileName(int result, CKrUserIO*, const CKrString&) override { ends << result; }
    void BeginGetFileNames(CKrUserIO*) override { ++begins; }
    void EndGetFileNames(int result, CKrUserIO*, const std::vector<CKrString>&) override { ends << result; }
    CKrString GetSessionFolder() const override { return {}; }
    void CmdHistory(const CKrString& text) override { history << text; }
    int begins = 0;
    QList<int> ends;
    QStringList history;
};

// Member order matters: io is built from the world's document, so world must be declared before
// it. The destructor body runs before the members are destroyed, so events is unregistered while
// both it and io still exist.
struct FileNameWorld
{
    FileNameWorld()
    {
        io.AddInputContextReactor(&events);
        krSetSession(&events);
    }
    // Clears the session pointer and the reactor entry, both of which point at the events member
    // and would dangle after this object is gone.
    ~FileNameWorld()
    {
        krSetSession(nullptr);
        io.RemoveInputContextReactor(&events);
    }
    // A copy's destructor would clear the session that the original still relies on, so copying is
    // ruled out.
    FileNameWorld(const FileNameWorld&) = delete;
    FileNameWorld& operator=(const FileNameWorld&) = delete;
    // Answers are appended, so anything an earlier request left unread would be read before them.
    void answer(std::initializer_list<OdResBufPtr> answers)
    {
        for (const OdResBufPtr& a : answers)
            world.services.script.answers << a;
    }
    InputTestWorld world;
    CKrUserIOImpl io{world.document.get()};
    FileNameEvents events;
};
} // namespace

TEST_CASE("file-name request: command line, \"~\" and a script's answer to the dialog" * kKrRunnerOnly)
{
    struct Row
    {
        const char* name;
        bool dialog;         // the caller's dialog flag on entry
        // A queued answer is used instead of the dialog: the script rows enter with the flag set
        // and still expect no dialog to be shown.
        OdResBufPtr queued;  // the script's answer, or null
        const char* defaultName;
        QStringList dialogNames;
        int result;
        const char* fileName;
        // The flag is read and written by the request. Typing "~" turns false into true; in the
        // other rows it keeps its entry value, also when the request fails.
        bool dialogAfter;
        int dialogsShown;
    };
    // A quoted answer loses its outer quotes and the trailing newline but keeps its blanks, so
    // "/d/my file.dxf" comes back whole. Two quotes with nothing between them are returned as they
    // are, and an empty answer gives the default, or -5005 where there is none.
    const Row rows[] = {
        {"typed name", false, fileNameTyped("a b.dxf"), "", {}, 5100, "a b.dxf", false, 0},
        {"typed ~ opens the dialog", false, fileNameTyped("~"), "", {"/d/chosen.dxf"}, 5100, "/d/chosen.dxf", true, 1},
        {"dialog", true, nullptr, "", {"/d/chosen.dxf"}, 5100, "/d/chosen.dxf", true, 1},
        {"dialog cancelled", true, nullptr, "", {}, -5002, "", true, 1},
        {"script: quoted name with blanks", true, fileNameTyped("\"/d/my file.dxf\"\n"), "", {}, 5100,
         "/d/my file.dxf", true, 0},
        {"script: two quotes stay", true, fileNameTyped("\"\""), "", {}, 5100, "\"\"", true, 0},
        {"script: empty gives the default", true, fileNameTyped(""), "def.dxf", {}, 5100, "def.dxf", true, 0},
        {"script: empty without default", true, fileNameTyped(""), "", {}, -5005, "", true, 0},
        {"script: cancel is an error", true, OdResBuf::newRb(kRtCancel), "", {}, -5001, "", true, 0},
    };
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        FileNameWorld t;
        // A null entry is not queued, so in those rows the script stays empty and the request goes
        // on to the dialog.
        if (row.queued)
            t.answer({row.queued});
        t.world.services.dialogNames = row.dialogNames;
        bool dialog = row.dialog;
        CKrString name;
        CKrFileNameDialog args;
        args.title = CKrString(QStringLiteral("Open"));
        CHECK(t.io.GetFileName(&dialog, "Name", row.defaultName, args, &name) == row.result);
        INFO(QString(name).toStdString());
        CHECK(QString(name) == QString::fromUtf8(row.fileName));
        CHECK(dialog == row.dialogAfter);
        CHECK(t.world.services.dialogs.size() == row.dialogsShown);
        // Opening the dialog from "~" belongs to the same request: one begin and one end are
        // expected in that row too, and the end carries the code that was returned.
        CHECK(t.events.begins == 1);
        CHECK(t.events.ends == QList<int>{row.result});
        CHECK(!t.io.IsPending());
    }

    SUBCASE("the running expression's parser reads a name with blanks whole while the request asks")
    {
        FileNameWorld w;
        // Supplies a parser whose flag the request can work on; the token method returns null
        // because no expression is evaluated here.
        struct NoTokens : CKrExpressionParser
        {
            NoTokens() : CKrExpressionParser(nullptr, nullptr) {}
            OdResBufPtr ProcessToken(const OdResBufPtr&) override { return {}; }
        } parser;
        // The parser is a local object, so the earlier pointer has to go back before this block
        // ends.
        CKrExpressionParser* previous = CKrExpressionParser::GetStaticExpressionParser();
        CKrExpressionParser::SetStaticExpressionParser(&parser);
        // The request must leave this flag as it found it: it is false here and is checked to be
        // false again once the name has been returned.
        parser.SetIgnoreWhiteSpace(false);
        w.world.services.dialogNames = QStringList{QStringLiteral("/d/a b.dxf")};
        bool dialog = true;
        CKrString name;
        CHECK(w.io.GetFileName(&dialog, "Name", "", CKrFileNameDialog(), &name) == 5100);
        CHECK(w.world.services.dialogParserKeptBlanks == QList<bool>{true});
        CHECK_FALSE(parser.GetIgnoreWhiteSpace());
        CKrExpressionParser::SetStaticExpressionParser(previous);
    }

    // No result string: -5001 at once, with both events and no request left.
    FileNameWorld t;
    // The dialog flag is set, yet no dialog may be recorded below: the missing result pointer has
    // to be noticed before any asking starts.
    bool dialog = true;
    CHECK(t.io.GetFileName(&dialog, "Name", "", CKrFileNameDialog(), nullptr) == -5001);
    std::vector<CKrString>* noList = nullptr;
    CHECK(t.io.GetFileNames(&dialog, "Names", "", CKrFileNameDialog(), noList) == -5001);
    CHECK(t.events.begins == 2);
    CHECK(t.events.ends == QList<int>{-5001, -5001});
    CHECK(!t.io.IsPending());
    CHECK(t.world.services.dialogs.isEmpty());
}

TEST_CASE("file-name list: one entry per name, the code-page option, the dialog's names logged" * kKrRunnerOnly)
{
    FileNameWorld t;
    // The same list is passed to several requests, which add to it and do not clear it. The second
    // "a.dxf" leaves one entry, and "b.dxf" then makes two.
    std::vector<CKrString> names;
    bool dialog = false;
    int codePage = 0;
    CKrFileNameDialog args;
    // The request writes the chosen code page through this pointer, so the variable has to outlive
    // the calls that use args.
    args.codePage = &codePage;
    t.answer({fileNameTyped("a.dxf")});
    CHECK(t.io.GetFileNames(&dialog, "Names", "", args, &names) == 5100);
    t.answer({fileNameTyped("a.dxf")});
    CHECK(t.io.GetFileNames(&dialog, "Names", "", args, &names) == 5100);
    CHECK(names == std::vector<CKrString>{CKrString(QStringLiteral("a.dxf"))});

    // CODEPAGE: a code page by its description, then the name again.
    t.answer({fileNameTyped("CODEPAGE"), fileNameTyped("ANSI_1252"), fileNameTyped("b.dxf")});
    CHECK(t.io.GetFileNames(&dialog, "Names", "", args, &names) == 5100);
    CHECK(codePage == CP_ANSI_1252);
    // Only a.dxf and b.dxf count: the option word and the code page's description were consumed by
    // the same request without becoming names.
    CHECK(names.size() == 2);
    // An empty answer takes the system code page's description.
    t.answer({fileNameTyped("_codepage"), fileNameTyped(""), fileNameTyped("c.dxf")});
    CHECK(t.io.GetFileNames(&dialog, "Names", "", args, &names) == 5100);
    // The option word is accepted in lower case with a leading underscore, and the value set by
    // the previous request is replaced.
    CHECK(codePage == CP_UTF_8);
    // Typed names are not logged, so the exact history comparison further down sees the dialog's
    // names alone.
    CHECK(t.events.history.isEmpty());

    // "~": the dialog's names, logged to the session's history.
    t.world.services.dialogNames = QStringList{"/d/x.dxf", "/d/y.dxf"};
    std::vector<CKrString> chosen;
    t.answer({fileNameTyped("~")});
    CHECK(t.io.GetFileNames(&dialog, "Names", "", args, &chosen) == 5100);
    CHECK(dialog);
    CHECK(chosen.size() == 2);
    CHECK(t.events.history == QStringList{"/d/x.dxf", "/d/y.dxf"});
    CHECK(!t.io.IsPending());
}

TEST_CASE("code-page descriptions: the header names of the kit's one table" * kKrRunnerOnly)
{
    OdString desc;
    CHECK(OdCharMapper::codepageIdToDesc(CP_ANSI_1252, desc) == eOk);
    CHECK(QString(desc) == "ANSI_1252");
    CHECK(OdCharMapper::codepageIdToDesc(CP_UNDEFINED, desc) == eInvalidInput);
    OdCodePageId id = CP_UNDEFINED;
    // Case and surrounding blanks do not count when a description is looked up.
    CHECK(OdCharMapper::codepageDescToId(" dos437 ", id) == eOk);
    CHECK(id == CP_DOS437);
    CHECK(OdCharMapper::codepageDescToId("no such page", id) == eInvalidInput);
    // A failed lookup leaves the output untouched, so the id found before is still there.
    CHECK(id == CP_DOS437);
}

TEST_CASE("kit input bridge: file paths follow FILEDIA" * kKrRunnerOnly)
{
    FileNameWorld t;
    CKrUserIOSdkBridge bridge{t.io};
    t.world.host.setFILEDIA(false);
    t.answer({fileNameTyped("typed.dxf")});
    CHECK(QString(bridge.getFilePath("File", 0, "Caption", "dxf", "", "Drawing|*.dxf")) == "typed.dxf");
    CHECK(t.world.services.dialogs.isEmpty());

    t.world.host.setFILEDIA(true);
    t.world.services.dialogNames = QStringList{"/d/saved.dxf"};
    CHECK(QString(bridge.getFilePath("File", 1, "Caption", "dxf", "", "Drawing|*.dxf")) == "/d/saved.dxf");
    // Stops the test here if no dialog was recorded, because first() needs a list that is not
    // empty.
    REQUIRE(t.world.services.dialogs.size() == 1);
    // Save (options bit 0), the caption, the extension and the filter with "&".
    CHECK(t.world.services.dialogs.first() == QStringList{"1", "Caption", "dxf", "Drawing&*.dxf"});

    t.world.services.dialogNames.clear();
    // With no names to return the dialog counts as cancelled, which the bridge reports as
    // OdEdCancel and not as an empty path.
    CHECK_THROWS_AS(bridge.getFilePath("File", 0, "Caption"), OdEdCancel);
    t.answer({OdResBuf::newRb(kRtError)});
    t.world.host.setFILEDIA(false);
    // A failed request must stay distinct from a cancelled one, so a cancel is caught separately
    // and fails the test. FAIL throws doctest's own exception type, which neither handler catches.
    try {
        bridge.getFilePath("File");
        FAIL("no error");
    } catch (const OdEdCancel&) {
        FAIL("cancel");
    } catch (const OdError& e) {
        CHECK(QString(e.description()) == "error in getFilePath()");
    }
    CHECK(!t.io.IsPending());
}
