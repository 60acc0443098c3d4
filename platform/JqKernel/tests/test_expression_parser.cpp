/*
 * Checks how typed or scripted command text becomes tokens, how a token is resolved to a command,
 * and how execution contexts nest. Raw text is cut by the static ExtractToken, while a parser
 * built over a CKrCommandExpression draws tokens from a chain of result buffers until it gets
 * null. CKrCommandToken then splits off prefixes and looks the name up in the command and system
 * variable registries. Those registries and the active execution context are shared by the whole
 * process, so each test that changes them leaves them as it found them.
 */
#include "KrCommandExpression.h"
#include "KrCommandToken.h"
#include "KrExpressionParser.h"
#include "OdaKit.h"
#include <doctest/doctest.h>
#include <stdexcept>

namespace {
// A parser that only takes tokens.
class TokenReader : public CKrExpressionParser
{
public:
    using CKrExpressionParser::CKrExpressionParser;
    // Hands the token back unchanged, so that GetToken can be tested without evaluating anything.
    OdResBufPtr ProcessToken(const OdResBufPtr& token) override { return token; }
};

// Links the buffers in the order given and returns the first, or null for an empty list. The links
// are set on the buffers themselves, not on copies.
OdResBufPtr chainOf(std::initializer_list<OdResBufPtr> buffers)
{
    OdResBufPtr head, last;
    for (const OdResBufPtr& b : buffers) {
        if (!head)
            head = b;
        else
            last->setNext(b);
        last = b;
    }
    return head;
}

OdResBufPtr text(const char* s) { return OdResBuf::newRb(kDxfText, OdString(s)); }
} // namespace

TEST_CASE("token extraction: words, quotes and LISP expressions")
{
    struct Case
    {
        const char* text;
        bool ignoreBlanks;
        const char* token;
        int used;
        bool complete;
    };
    // The used count includes the blank or line end that closes the token: LINE followed by a
    // blank uses 5 characters, and a CR LF pair counts as two, giving 6. The bracket inside the
    // quoted string of the setq row does not nest, so that expression closes at its real end, 12
    // characters plus the blank. An expression directly followed by more text is complete without
    // a separator and uses just its own 7 characters.
    const Case cases[] = {
        {"LINE\n", false, "LINE", 5, true},
        {"LINE 0,0\n", false, "LINE", 5, true},
        {"LINE 0,0\n", true, "LINE 0,0", 9, true},
        {"\n", false, "", 1, true},
        {" ;x", false, "", 1, true},
        {"LINE\r\nX", false, "LINE", 6, true},
        {"LINE", false, "LINE", 4, false},
        {"\"a b.dwg\" next", false, "a b.dwg", 10, true},
        {"(setq a \"(\") rest", false, "(setq a \"(\")", 13, true},
        {"(+ 1 (* 2 3))\n", false, "(+ 1 (* 2 3))", 14, true},
        {"(+ 1\n", false, "(+ 1\n", 5, false},
        // Closed at the end of the text: its Enter is still to come.
        {"(+ 1 2)", false, "(+ 1 2)", 7, false},
        {"\"a b\"", false, "a b", 5, false},
        {"(princ)(princ)", false, "(princ)", 7, true},
        {"", false, "", 0, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.text);
        const auto t = CKrExpressionParser::ExtractToken(QString::fromLatin1(c.text), c.ignoreBlanks, false);
        CHECK(t.text == QString::fromLatin1(c.token));
        CHECK(t.used == c.used);
        CHECK(t.complete == c.complete);
    }
    // The line end after the closing bracket completes the first text, while an open bracket
    // swallows the line end and keeps waiting.
    CHECK(CKrExpressionParser::HasCompleteToken(QStringLiteral("(princ)\n")));
    CHECK_FALSE(CKrExpressionParser::HasCompleteToken(QStringLiteral("(princ\n")));
}

TEST_CASE("tokens of a script chain come one by one and leave the queued buffers untouched")
{
    // The lines LINE, an empty one and "  ;x" as a script queues them.
    const OdResBufPtr chain =
        chainOf({text("LINE\n"), text("\n"), text("  ;x\n"), OdResBuf::newRb(kRtNone)});
    auto expression = std::make_shared<CKrCommandExpression>(chain, CKrExpressionParserData());
    TokenReader reader(nullptr, expression);
    QStringList tokens;
    // LINE and the empty line give one token each. The third line gives an empty token for each of
    // its two leading blanks and then ;x, five in all, and the closing kRtNone buffer adds none.
    while (OdResBufPtr token = reader.GetToken()) {
        REQUIRE(token->restype() == kRtString);
        tokens << token->getString();
    }
    // A blank is an Enter, as in scripts.
    CHECK(tokens == QStringList({"LINE", "", "", "", ";x"}));
    CHECK(expression->IsEmpty());
    // The parser consumed the whole expression, yet the caller's buffers still hold their full
    // text with the line ends.
    CHECK(chain->getString() == "LINE\n");
    CHECK(chain->next()->getString() == "\n");

    // Other buffers come whole, without what follows them.
    auto mixed = std::make_shared<CKrCommandExpression>(
        chainOf({OdResBuf::newRb(kRtCancel), OdResBuf::newRb(kRt3dPoint, OdGePoint3d(1, 2, 3)), text("")}),
        CKrExpressionParserData());
    TokenReader second(nullptr, mixed);
    CHECK(second.GetToken()->restype() == kRtCancel);
    const OdResBufPtr point = second.GetToken();
    CHECK(point->getPoint3d().y == 2.0);
    // The point had a text buffer after it in the chain. The token must not carry that link, or
    // the caller would see the next input as part of this one.
    CHECK_FALSE(point->next());
    // An empty text buffer still counts as input and arrives as an empty string token, unlike the
    // end of the chain, which gives null.
    const OdResBufPtr enter = second.GetToken();
    CHECK(enter->restype() == kRtString);
    CHECK(enter->getString().isEmpty());
    CHECK_FALSE(second.GetToken());
}

TEST_CASE("command tokens: prefixes, variables used as commands and LISP")
{
    struct Named : OdEdCommand
    {
        const OdString groupName() const override { return OdString("KR_TEST_TOKENS"); }
        const OdString globalName() const override { return OdString("KRTOKLINE"); }
        void execute(OdEdCommandContext*) override {}
    };
    odedRegCmds()->addCommand(OdRxObjectImpl<Named>::createObject().get());
    // A system variable with no command of its own, used below to show that its name alone still
    // yields a command.
    const OdString variable("KRTESTVAR");
    odSysVarDictionary()->putInfo(variable, OdSysVarInfo::createObject(variable, [](OdDbDatabase*) {
                                      return OdResBuf::newRb(kRtShort, OdInt16(3));
                                  }));

    // Trailing blanks and the line end are dropped from the token, but its prefix stays. The
    // command name loses the prefix and keeps the typed case, and the lookup still finds
    // KRTOKLINE.
    const CKrCommandToken plain(CKrString("._krtokline  \n"));
    CHECK(plain.GetToken() == "._krtokline");
    CHECK(plain.GetCommandName() == "krtokline");
    CHECK(plain.GetCommand());
    CHECK_FALSE(plain.IsQuoted());

    // The apostrophe marks the token as quoted, and it may stand before the other prefix
    // characters. The command found reports the variable's registered upper-case name.
    const CKrCommandToken setVar(CKrString("'_.krtestvar "));
    CHECK(setVar.IsQuoted());
    CHECK(setVar.IsSetVarCommand());
    CHECK(setVar.GetCommandName() == "krtestvar");
    REQUIRE(setVar.GetCommand());
    CHECK(setVar.GetCommand()->globalName() == "KRTESTVAR");

    const CKrCommandToken lisp(CKrString("(+ 1 2)"));
    CHECK(lisp.IsLISP());
    CHECK_FALSE(lisp.GetCommand());
    CHECK_FALSE(CKrCommandToken(CKrString("NOSUCHNAME")).GetCommand());

    // Both registries outlive this test, so the variable and the command group are taken out
    // again.
    odSysVarDictionary()->remove(variable);
    odedRegCmds()->removeGroup(OdString("KR_TEST_TOKENS"));
}

TEST_CASE("execution contexts nest, and the outer one is active again on every path")
{
    struct Context : CKrExecutionContext
    {
        // The body is a replaceable function, so each context can run code that refers to the
        // other one.
        std::function<OdResBufPtr()> run;
        CKrExpressionParser* GetExpressionParser() override { return nullptr; }
        OdResBufPtr Execute() override { return run(); }
        int GetKind() const override { return 0; }
        void SetKind(int) override {}
        void GetNextExpression(CKrCommandExpression&) override {}
    };
    REQUIRE(CKrExecutionContext::GetActiveKrExecutionContext() == nullptr);
    Context outer, inner;
    CKrExecutionContext* seenNext = nullptr;
    CKrExecutionContext* seenParent = nullptr;
    inner.run = [&] {
        seenNext = inner.GetNextExecutionContext();
        seenParent = inner.GetParentExecutionContext();
        CHECK(CKrExecutionContext::GetActiveKrExecutionContext() == &inner);
        throw std::runtime_error("inner fails");
        // Never reached, but it gives the lambda the result type that run needs.
        return OdResBufPtr();
    };
    int outerRuns = 0;
    outer.run = [&] {
        ++outerRuns;
        // Only the first run starts the inner context and resumes. The second run, entered through
        // Resume, skips this block, which ends the recursion and leaves the count at 2.
        if (outerRuns == 1) {
            CHECK_THROWS(inner.Start(&outer));
            CHECK(CKrExecutionContext::GetActiveKrExecutionContext() == &outer);
            outer.Resume(); // runs the outer context again, still the active one
        }
        return OdResBuf::newRb(kRtNorm);
    };
    CHECK(outer.Start()->restype() == kRtNorm);
    CHECK(outerRuns == 2);
    CHECK(seenNext == &outer);
    CHECK(seenParent == &outer);
    // The exception left inner through Start, which still had to mark it as stopped and make the
    // outer context active again.
    CHECK_FALSE(inner.IsRunning());
    CHECK(CKrExecutionContext::GetActiveKrExecutionContext() == nullptr);
}
