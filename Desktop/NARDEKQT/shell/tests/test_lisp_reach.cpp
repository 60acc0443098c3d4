// LISP typed at the command line of the running program reaches the C
// interface's number formatting, wildcard match, registry, file search, curve
// questions, selection sets and text boxes: each row is typed
// as a person types it and its printed value compared (the markers around it
// are joined at run time, so that an echo of the typed line never holds them).
#include "KrLISPKernel.h"
#include "KrLISPModuleShim.h"
#include "KrRoutingTestSupport.h"
#include "KrTestSupport.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace KrRoutingTest;

namespace krlisp_reach_tests {
// Messages are appended to one string, so a value that arrives in several pieces can still be
// matched whole. Prompts are dropped and never reach the comparison.
struct ReachOutput : CKrOutputListener
{
    QString text;
    void OnMessage(const CKrString& message, CKrDocument*) override { text += message; }
    void OnPrompt(const CKrString&, CKrDocument*) override {}
};
} // namespace krlisp_reach_tests

TEST_CASE_FIXTURE(RoutingFixture, "typed LISP reaches the C interface: numbers, patterns, the registry, file search, "
                                  "curves, selection sets and text boxes" *
                                      KrProgramOnly("the LISP module KRLISP.so lies beside velmc"))
{
    using namespace krlisp_reach_tests;
    // Both checks stand before the listener is added, so a program without LISP stops here with
    // nothing registered.
    REQUIRE(KrLISPModuleHandle());
    REQUIRE(document->GetLISPKernel());
    ReachOutput output;
    services().AddOutputListener(&output);

    // A file in the current folder for the file search.
    QTemporaryDir dir;
    // The current folder belongs to the whole process, so the old one is kept here and set back at
    // the end.
    const QString currentBefore = QDir::currentPath();
    REQUIRE(QDir::setCurrent(dir.path()));
    {
        // The file stays empty, since findfile only looks for its path. The inner block closes it
        // before any LISP is typed.
        QFile found(dir.filePath(QStringLiteral("kr-reach.txt")));
        REQUIRE(found.open(QIODevice::WriteOnly));
    }

    // The raw string keeps both backslashes of each pair, which LISP reads as one. The quotes are
    // part of the text, so it can be put into an expression as a finished LISP string.
    const QString key = QStringLiteral(R"("HKEY_CURRENT_USER\\Software\\KrReach")");
    // The rows must run in this order, because later ones use what earlier ones leave behind: the
    // registry value is written, read and then deleted, and (entlast) is the line made by entmake.
    // That line runs from the origin to (3, 4, 0), so its length is 5 and the point at distance
    // 2.5 is (1.5, 2, 0). The variable kr-ss also lives on from row to row.
    const struct
    {
        const char* what;
        QString expression;
        // The value as prin1 writes it, so strings keep their quotes: rtos gives "2.500" with the
        // quotes, while sslength gives a bare 1.
        QString printed;
    } rows[] = {
        {"a real as decimal text", QStringLiteral("(rtos 2.5 2 3)"), QStringLiteral("\"2.500\"")},
        {"pi as degrees", QStringLiteral("(angtos pi 0 0)"), QStringLiteral("\"180\"")},
        {"decimal text as a real", QStringLiteral("(equal (distof \"1.25\" 2) 1.25)"), QStringLiteral("T")},
        {"a wildcard with a digit", QStringLiteral("(wcmatch \"LINE12\" \"L*#\")"), QStringLiteral("T")},
        {"a wildcard of alternatives", QStringLiteral("(wcmatch \"ARC\" \"L*,C*\")"), QStringLiteral("nil")},
        {"a registry value written", QStringLiteral("(vl-registry-write %1 \"name\" \"value one\")").arg(key),
         QStringLiteral("\"value one\"")},
        {"a registry value read back", QStringLiteral("(vl-registry-read %1 \"name\")").arg(key),
         QStringLiteral("\"value one\"")},
        {"a registry key deleted", QStringLiteral("(progn (vl-registry-delete %1) (vl-registry-read %1 \"name\"))").arg(key),
         QStringLiteral("nil")},
        {"a file in the current folder", QStringLiteral("(findfile \"kr-reach.txt\")"),
         QStringLiteral("\"%1\"").arg(QDir(dir.path()).filePath(QStringLiteral("kr-reach.txt")))},
        {"no such file", QStringLiteral("(findfile \"kr-reach-none.txt\")"), QStringLiteral("nil")},
        {"a line made", QStringLiteral("(progn (entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 3.0 4.0 0.0))) "
                                       "(cdr (assoc 0 (entget (entlast)))))"),
         QStringLiteral("\"LINE\"")},
        {"the line's length as its end parameter", QStringLiteral("(equal (vlax-curve-getendparam (entlast)) 5.0 1e-9)"),
         QStringLiteral("T")},
        {"the point half way along", QStringLiteral("(equal (vlax-curve-getpointatdist (entlast) 2.5) '(1.5 2.0 0.0) 1e-9)"),
         QStringLiteral("T")},
        {"a set of the line", QStringLiteral("(progn (setq kr-ss (ssadd (entlast))) (sslength kr-ss))"), QStringLiteral("1")},
        {"the line is a member", QStringLiteral("(equal (ssmemb (entlast) kr-ss) (entlast))"), QStringLiteral("T")},
        {"the line taken out", QStringLiteral("(progn (ssdel (entlast) kr-ss) (sslength kr-ss))"), QStringLiteral("0")},
        {"a text box of height 4", QStringLiteral("(> (car (cadr (textbox '((1 . \"ab\") (40 . 4.0))))) 0.0)"),
         QStringLiteral("T")},
    };
    for (const auto& row : rows) {
        CAPTURE(row.what);
        // Without this the pattern would find the first row's value again in every later row.
        output.text.clear();
        // The closing (princ) without an argument keeps progn from returning a value that would be
        // printed as well.
        Type(document, QStringLiteral("(progn (princ (strcat \"[\" \"=\")) (prin1 %1) (princ (strcat \"=\" \"]\")) (princ))\n")
                           .arg(row.expression));
        Drain();
        // The lazy group ends at the first closing marker, and the option lets a value run over a
        // line break. From [="180"=] it takes "180" with its quotes.
        const QRegularExpressionMatch printed =
            QRegularExpression(QStringLiteral("\\[=(.*?)=\\]"), QRegularExpression::DotMatchesEverythingOption)
                .match(output.text);
        INFO(output.text);
        // An expression that fails never prints the closing marker, so a missing match is reported
        // as such and not as a wrong value.
        REQUIRE(printed.hasMatch());
        CHECK(printed.captured(1) == row.printed);
    }

    // The folder is left before dir goes out of scope and deletes it.
    QDir::setCurrent(currentBefore);
    // The listener is a local object, so it has to be taken out before the test returns.
    services().RemoveOutputListener(&output);
}
