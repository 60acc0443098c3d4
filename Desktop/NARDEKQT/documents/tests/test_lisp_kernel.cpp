// The document's LISP kernel as the engine sees it: the commands of the
// document's LISP group and how they run, their help, the undefine of any
// command, ERRNO and the drawing.
#include "KrDatabase.h"
#include "KrDocumentMembers.h"
#include "KrDocumentStub.h"
#include "KrDocumentsTestSupport.h"
#include "KrExpressionParser.h"
#include "KrHelp.h"
#include "OdError.h"

namespace krlispkernel_tests {
// A parser that keeps what it is handed and answers as scripted.
class ScriptedParser : public CKrExpressionParser
{
public:
    explicit ScriptedParser(CKrDocument* document)
        : CKrExpressionParser(document, std::make_shared<CKrCommandExpression>(OdResBufPtr(), CKrExpressionParserData()))
    {
    }
    // Logs the token as its type and text, and the setting at that moment, before it may throw, so
    // a failing call leaves as much to check as a successful one.
    OdResBufPtr ProcessToken(const OdResBufPtr& token) override
    {
        tokens << QStringLiteral("%1 %2").arg(token->restype()).arg(QString(token->getString()));
        wantedInside << GetParserData().IsLispResultWanted();
        if (throws)
            throw OdError(eInvalidInput);
        return answer;
    }
    QStringList tokens;
    QList<bool> wantedInside;
    OdResBufPtr answer;
    bool throws = false;
};

class KernelDocument : public CKrDocumentStub
{
public:
    // The id ends up in the name of the document's command group: 7 gives KRLISP7, where
    // lispCommand() looks.
    OdInt16 GetDocumentId() const override { return 7; }
    CKrExpressionParser* GetCurrentExpressionParser() const override { return parser; }
    OdDbDatabasePtr GetDatabase() const override { return database; }
    CKrExpressionParser* parser = nullptr;
    OdDbDatabasePtr database;
};

// A command of another group, as the program's own are.
class OtherCommand : public OdEdCommand
{
public:
    const OdString groupName() const override { return OdString("KR_TEST_OTHER"); }
    const OdString globalName() const override { return OdString("OTHERCMD"); }
    void execute(OdEdCommandContext*) override {}
};

// Gives null if the command is absent from that one group or is of another class. The pointer
// holds no reference, since the smart pointer ends with this call, so it must not be used after
// the command is replaced or removed.
CKrLISPCommand* lispCommand(const char* name)
{
    OdEdCommandPtr found = odedRegCmds()->lookupCmd(OdString(name), 3, OdString("KRLISP7"));
    return dynamic_cast<CKrLISPCommand*>(found.get());
}
} // namespace krlispkernel_tests

using namespace krlispkernel_tests;

TEST_CASE("a LISP command of the document runs its C: function through the document's parser" * kKrRunnerOnly)
{
    KrDocumentsWorld world;
    KernelDocument document;
    ScriptedParser parser(&document);
    document.parser = &parser;
    CKrLISPKernelImpl kernel(&document);

    CHECK(kernel.DefineCommand(L"myCmd", 5) == 0);
    CKrLISPCommand* first = lispCommand("MYCMD");
    REQUIRE(first);
    CHECK(first->GetValue() == 5);
    CHECK(QString(first->groupName()) == QStringLiteral("KRLISP7"));
    // A second definition replaces the first.
    CHECK(kernel.DefineCommand(L"MYCMD", 6) == 0);
    // Looked up again because the new definition took the place of the object that first points
    // to.
    CKrLISPCommand* command = lispCommand("MYCMD");
    REQUIRE(command);
    CHECK(command->GetValue() == 6);
    CHECK(kernel.DefineCommand(L"", 1) == -1);
    CHECK(kernel.DefineCommand(nullptr, 1) == -1);

    struct Row
    {
        const char* name;
        int answer; // the parser's output type (0: none)
        bool throws;
        int result;
    };
    // A parser output of 5000 or none at all becomes 5100, while the negative codes pass through
    // unchanged. The result of the throwing row is a filler, as that row never reads
    // GetLastResult().
    const Row rows[] = {
        {"evaluated", 5000, false, 5100},
        {"no output", 0, false, 5100},
        {"LISP failed", -5001, false, -5001},
        {"cancelled", -5002, false, -5002},
        {"the parser throws", 0, true, 0},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        CKrExpressionParserData data;
        // Set to true so that the switch to false during the run shows up in wantedInside, and the
        // return to true afterwards in the final comparison.
        data.SetLispResultWanted(true);
        data.SetCommandLineText(true);
        parser.SetParserData(data);
        parser.tokens.clear();
        parser.wantedInside.clear();
        parser.answer = row.answer ? OdResBuf::newRb(row.answer) : OdResBufPtr();
        parser.throws = row.throws;
        if (row.throws) {
            // The error reaches the caller, and the checks after this branch still run, so the
            // parser data has to be put back on this path too.
            CHECK_THROWS_AS(command->execute(nullptr), OdError);
        } else {
            command->execute(nullptr);
            CHECK(command->GetLastResult() == row.result);
        }
        CHECK(parser.tokens == QStringList({QStringLiteral("5005 (C:MYCMD)\n")}));
        CHECK(parser.wantedInside == QList<bool>({false}));
        // The setting is back, and nothing else of the data changed.
        CHECK(parser.GetParserData() == data);
    }

    // Help: stored for a command of the group, opened at its topic.
    CHECK(kernel.SetCommandHelp(L"mycmd", L"tool.chm", L"12") == 0);
    CHECK(command->GetHelpFile() == QStringLiteral("tool.chm"));
    CHECK(command->GetHelpTopic() == QStringLiteral("12"));
    // The help service is reached through a global function and may hold earlier requests, so the
    // case checks that the list grew by one rather than its size.
    const int before = GetKrHelp()->GetRequests().size();
    command->Help();
    const QList<CKrHelp::Request> requests = GetKrHelp()->GetRequests();
    REQUIRE(requests.size() == before + 1);
    CHECK(requests.last().file == QStringLiteral("tool.chm"));
    CHECK(requests.last().topicId == 12);
    CHECK(kernel.SetCommandHelp(L"nosuch", L"tool.chm", L"1") == -1);
    CHECK(kernel.SetCommandHelp(nullptr, L"tool.chm", L"1") == -1);
    // Through the kernel's command face, as the C interface gives it.
    CKrCommand& face = *command;
    CHECK(face.SetHelp(CKrString(QStringLiteral("other.chm")), CKrString(QStringLiteral("3"))));
    CHECK(command->GetHelpFile() == QStringLiteral("other.chm"));
    CHECK(command->GetHelpTopic() == QStringLiteral("3"));

    // The spelling differs from the MYCMD of the latest definition, so removal ignores case. A
    // second removal finds nothing and gives -1.
    CHECK(kernel.RemoveCommand(L"myCmd") == 0);
    CHECK_FALSE(lispCommand("MYCMD"));
    CHECK(kernel.RemoveCommand(L"myCmd") == -1);
    CHECK(kernel.RemoveCommand(nullptr) == -1);
}

TEST_CASE("undefine reaches commands of every group, remove only the document's LISP commands" * kKrRunnerOnly)
{
    KrDocumentsWorld world;
    KernelDocument document;
    CKrLISPKernelImpl kernel(&document);
    odedRegCmds()->addCommand(OdRxObjectImpl<OtherCommand>::createObject().get());
    OdEdCommandPtr other = odedRegCmds()->lookupCmd(OdString("OTHERCMD"));
    REQUIRE(other);

    // RemoveCommand reaches only the document's own LISP group, so a command registered elsewhere
    // gives -1 and stays registered.
    CHECK(kernel.RemoveCommand(L"othercmd") == -1);
    CHECK(odedRegCmds()->lookupCmd(OdString("OTHERCMD")) == other);
    struct Row
    {
        const wchar_t* name;
        int mode;
        int result;
        bool undefined; // OTHERCMD afterwards
    };
    // The rows share one command and build on each other. Modes 0 and 7 leave it undefined, mode 1
    // brings it back, and the three failing names must leave it as mode 1 did.
    const Row rows[] = {
        {L"othercmd", 0, 1, true}, {L"OTHERCMD", 7, 1, true}, {L"OtherCmd", 1, 1, false},
        {L"nosuch", 0, -1, false}, {L"", 0, -1, false},       {nullptr, 0, -1, false},
    };
    for (const Row& row : rows) {
        INFO(row.mode);
        CHECK(kernel.UndefineCommand(row.name, row.mode) == row.result);
        CHECK(other->isUndefined() == row.undefined);
    }
    // The command registry outlives the case, so the group is taken out again to keep OTHERCMD
    // from other cases.
    odedRegCmds()->removeGroup(OdString("KR_TEST_OTHER"));
}

TEST_CASE("the kernel reads and writes ERRNO of the document's drawing, 123 without one" * kKrRunnerOnly)
{
    KrDocumentsWorld world;
    KernelDocument document;
    CKrLISPKernelImpl kernel(&document);
    CHECK(kernel.GetDatabase() == nullptr);
    CHECK(kernel.GetErrno() == 123);
    // Here 0 means nothing was written, as there is no drawing, and 1 below means success;
    // DefineCommand and RemoveCommand use 0 for success.
    CHECK(kernel.SetErrno(74) == 0);

    document.database = world.host->createDatabase(true);
    REQUIRE(dynamic_cast<CKrDatabase*>(document.database.get()));
    CHECK(kernel.GetDatabase() == document.database.get());
    CHECK(kernel.SetErrno(74) == 1);
    CHECK(kernel.GetErrno() == 74);
    // Read from the drawing itself, which shows that the value is kept there and not just in the
    // kernel.
    CHECK(static_cast<CKrDatabase*>(document.database.get())->getERRNO() == 74);
}
