#include "KrMacroParser.h"
#include "KrResBufList.h"
#include <doctest/doctest.h>

namespace {
QStringList types(OdResBufPtr chain)
{
    QStringList out;
    for (; chain; chain = chain->next())
        out << QString::number(chain->restype());
    return out;
}

// Takes every token of a macro.
QStringList macroTokens(const QString& macro, bool* suppressed = nullptr)
{
    auto expression = std::make_shared<CKrCommandExpression>(OdResBuf::newRb(kDxfText, OdString(macro)),
                                                             CKrExpressionParserData());
    CKrMacroParser parser(nullptr, expression);
    QStringList tokens;
    while (OdResBufPtr token = parser.GetToken())
        tokens << token->getString();
    if (suppressed)
        *suppressed = parser.IsCommandOutputSuppressed();
    return tokens;
}
} // namespace

TEST_CASE("argument lists become result-buffer chains")
{
    const OdResBufPtr chain = BuildResBufList(kRtCancel, kRtCancel, kRtString, CKrString("_EXIT"), kRtShort, 7,
                                              kRtReal, 2.5, kRt3dPoint, OdGePoint3d(1, 2, 3), kRtNone, kRtLong, 9);
    CHECK(types(chain) == QStringList({"-5002", "-5002", "5005", "5003", "5001", "5009"}));
    CHECK(chain->next()->next()->getString() == "_EXIT");
    CHECK(chain->next()->next()->next()->getInt16() == 7);
    CHECK(chain->next()->next()->next()->next()->getDouble() == 2.5);

    CHECK_FALSE(BuildResBufList(0, kDxfText, CKrString("x")));
    CHECK(types(BuildResBufList(kDxfText, CKrString("LINE"))) == QStringList({"1000"}));
    // The list ends at 5000; -5002 takes no value.
    const OdResBufPtr ended =
        BuildResBufList(kDxfText, CKrString("A"), kRtCancel, kRtReal, 2.5, kRtNone, kRtString, CKrString("x"));
    CHECK(types(ended) == QStringList({"1000", "-5002", "5001"}));
    // A code it does not know stops the build: its value is never read as a code.
    CHECK_THROWS_AS(BuildResBufList(4711, kRtShort, 1), OdError);
    CHECK_THROWS_AS(BuildResBufList(5004, 1.5), OdError);
    CHECK_THROWS_AS(BuildResBufList(5002, OdGePoint3d(1, 2, 3)), OdError);
    // Nothing is guessed: a value of the wrong kind or a missing one is refused.
    CHECK_THROWS_AS(BuildResBufList(kRtString, 5), OdError);
    CHECK_THROWS_AS(BuildResBufList(kRtShort), OdError);
    CHECK_THROWS_AS(BuildResBufList(kRt3dPoint, CKrString("1,2")), OdError);
}

TEST_CASE("menu macros split at blanks, semicolons and control sequences")
{
    CHECK(macroTokens(QStringLiteral("^C^C_OPEN")) == QStringList({"^C", "^C", "_OPEN"}));
    CHECK(macroTokens(QStringLiteral("^c^c_LINE;0,0;1,1;;")) ==
          QStringList({"^C", "^C", "_LINE", "0,0", "1,1", ""}));
    CHECK(macroTokens(QStringLiteral("'_.ZOOM _W \\ \\")) == QStringList({"'_.ZOOM", "_W", "\\", "\\"}));
    CHECK(macroTokens(QStringLiteral("(princ \"a b\") X")) == QStringList({"(princ \"a b\")", "X"}));
    bool suppressed = false;
    CHECK(macroTokens(QStringLiteral("^P_LAYER"), &suppressed) == QStringList({"_LAYER"}));
    CHECK(suppressed);
    CHECK(macroTokens(QStringLiteral("^P_LAYER ^P"), &suppressed) == QStringList({"_LAYER"}));
    CHECK_FALSE(suppressed);
}
