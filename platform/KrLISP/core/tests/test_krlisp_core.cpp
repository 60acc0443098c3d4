/*
 * Exercises the engine from outside: text goes in through evaluateText or readOne, and the printed
 * value, the status and what the host recorded are compared with what is expected. Most checks go
 * through run(), which folds value and failure into one string, so that tables of input and output
 * can cover both. Variables and functions last as long as an Engine, so the order of the checks
 * within a test matters. After errors and breaks the tests also look at depth() and
 * bindingCount(), which must be back at 0.
 */
#include "KrLispEngine.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace krlisp_core_tests {
using namespace krlisp;

// Keeps what the engine prints; refuses the files it is told to.
class RecordingHost : public Host
{
public:
    // Output is appended, so a test that compares it as a whole clears it first or starts with a
    // new host.
    void print(const QString& text) override { output += text; }
    bool canLoad(const QString& path, QString* why) override
    {
        // The refusal depends on the end of the file name alone, so a test picks it by naming its
        // file.
        if (path.endsWith(QLatin1String("refused.lsp"))) {
            *why = QStringLiteral("not trusted");
            return false;
        }
        return true;
    }
    void defined(const QString& name) override { definitions << name; }
    QString output;
    QStringList definitions;
};

// Evaluates text and prints its value (prin1 form), or "error: …".
QString run(Engine& engine, const QString& text)
{
    // Failed and cancelled evaluations both come back as "error: " and the message; a test that
    // must tell them apart looks at the Outcome itself.
    const Outcome outcome = engine.evaluateText(text);
    if (outcome.status != Outcome::Done)
        return QStringLiteral("error: ") + outcome.message;
    return engine.print(outcome.value);
}

TEST_CASE("the reader and the printer")
{
    RecordingHost host;
    Engine engine(host);
    const struct
    {
        // These texts are read and not evaluated, which is why (1 . 2) and (A B) can stand here
        // though neither is a sensible call.
        const char* in;
        const char* out;
    } cases[] = {
        {"'a", "(QUOTE A)"},
        {"(1 . 2)", "(1 . 2)"},
        {"(1 . (2 3))", "(1 2 3)"},
        {"()", "nil"},
        {"nil", "nil"},
        {"c:Hello", "C:HELLO"},
        {".5", "0.5"},
        {"1e3", "1000.0"},
        {"-1", "-1"},
        {"1.", "1.0"},
        {"0.1", "0.1"},
        {"1e20", "1.0e+20"},
        {"2147483648", "2147483648.0"},
        {"\"\\101\"", "\"A\""},
        {"\"a\\\"b\\\\c\"", "\"a\\\"b\\\\c\""},
        {"\"tab\\there\\n\"", "\"tab\\there\\n\""},
        {"(a ; comment\n b)", "(A B)"},
        {"(a ;| block\n comment |; b)", "(A B)"},
        {"(\"x\" 1.5 (nil))", "(\"x\" 1.5 (nil))"},
        {"|a", "|A"},
    };
    for (const auto& c : cases) {
        // The copy into a std::string lets CAPTURE show the text of the row when a check fails.
        const std::string in = c.in;
        CAPTURE(in);
        CHECK(engine.print(engine.readOne(QString::fromUtf8(c.in))).toStdString() == std::string(c.out));
    }

    // Comments alone read as nothing.
    CHECK(engine.readAll(QStringLiteral("; x")).empty());
    // The block form must be skipped up to the end of the text too, without being taken for an
    // unterminated comment.
    CHECK(engine.readAll(QStringLiteral(";| x |;")).empty());

    // A reader error names the line it met the fault on.
    const struct
    {
        const char* in;
        const char* message;
    } errors[] = {
        {"\n\n\"abc", "unterminated string on line 3"},
        {"(a)\n)", "unexpected \")\" on line 2"},
        {"\n(a (b)", "unterminated list on line 2"},
        {";| open", "unterminated comment on line 1"},
    };
    for (const auto& e : errors) {
        const std::string in = e.in;
        CAPTURE(in);
        CHECK(run(engine, QString::fromUtf8(e.in)).toStdString() == "error: " + std::string(e.message));
    }
    // A real prints in a form that reads back the same.
    for (double d : {0.1, 1.0 / 3, 1e-300, 123456789.125, -2.5e-7}) {
        // 1.0 / 3 has no exact decimal form, so it comes back equal only if the printer writes
        // enough digits.
        const Value v = engine.readOne(engine.print(Value::real(d)));
        // The test has to stop here on any other type, because asReal reads the union without
        // checking the tag.
        REQUIRE(v.type() == Type::Real);
        CHECK(v.asReal() == d);
    }
    // Deep nesting is an error of the reader, not a crash.
    CHECK(run(engine, QString(50000, QLatin1Char('('))).startsWith(QLatin1String("error: expression nested too deeply")));
}

TEST_CASE("evaluation: integers, division, dynamic binding, the depth limit")
{
    RecordingHost host;
    Engine engine(host);
    const struct
    {
        // Integers wrap at 32 bits: 2147483647 + 1 gives -2147483648, and 65536 * 65536 is 2 to
        // the 32nd, which leaves 0. Division cuts towards zero, so -7 / 2 is -3 and the remainder
        // is -1, since -3 * 2 - 1 = -7.
        const char* in;
        // Strings are expected with their quotes, as run() prints the readable form.
        const char* out;
    } cases[] = {
        {"(+ 2147483647 1)", "-2147483648"},
        {"(* 65536 65536)", "0"},
        {"(/ 7 2)", "3"},
        {"(/ -7 2)", "-3"},
        {"(/ 7 2.0)", "3.5"},
        {"(/ -2147483648 -1)", "-2147483648"},
        {"(rem -7 2)", "-1"},
        {"(/ 1 0)", "error: divide by zero"},
        {"(1+ 2147483647)", "-2147483648"},
        {"(fix -3.7)", "-3"},
        {"(+ 1 2.5)", "3.5"},
        {"(< 1 2 3)", "T"},
        {"(/= 1 1)", "nil"},
        {"(= 2 2.0)", "T"},
        {"(if nil 1 2 3)", "3"},
        {"(cond ((= 1 2) 'a) ((+ 1 1)))", "2"},
        {"(progn (setq i 0 s 0) (while (< i 4) (setq s (+ s i) i (1+ i))) s)", "6"},
        {"(progn (setq s 0) (repeat 3 (setq s (+ s 2))) s)", "6"},
        {"(progn (setq s nil) (foreach e '(1 2 3) (setq s (cons e s))) s)", "(3 2 1)"},
        {"(and 1 nil)", "nil"},
        {"(or nil 2)", "T"},
        {"(apply '+ '(1 2 3))", "6"},
        {"(mapcar '(lambda (a b) (* a b)) '(1 2 3) '(4 5))", "(4 10)"},
        {"(mapcar '1+ '(1 2))", "(2 3)"},
        {"((lambda (x) (* x x)) 5)", "25"},
        {"(eval (read \"(+ 1 2)\"))", "3"},
        {"(strcat \"a\" \"bc\")", "\"abc\""},
        {"(substr \"hello\" 2 3)", "\"ell\""},
        {"(strcase \"Ab\")", "\"AB\""},
        {"(atoi \"42abc\")", "42"},
        {"(itoa -5)", "\"-5\""},
        {"(type 1)", "INT"},
        {"(type \"s\")", "STR"},
        {"(type '(1))", "LIST"},
        {"(type car)", "SUBR"},
        {"(equal '(1 (2 \"x\")) (list 1 (list 2 \"x\")))", "T"},
        {"(eq '(1) '(1))", "nil"},
        {"(assoc 2 '((1 . a) (2 . b)))", "(2 . B)"},
        {"(subst '(8 . \"A\") '(8 . \"0\") '((0 . \"LINE\") (8 . \"0\") (62 . 1)))", "((0 . \"LINE\") (8 . \"A\") (62 . 1))"},
        {"(subst 'x 1 '(1 (2 1) (3 . 1)))", "(X (2 X) (3 . X))"},
        {"(subst 'x 9 '(1 2))", "(1 2)"},
        {"(subst 'x 1 2)", "error: bad argument type: listp"},
        {"(nth 1 '(a b c))", "B"},
        {"(reverse '(1 2 3))", "(3 2 1)"},
        {"(append '(1) '(2 3) nil)", "(1 2 3)"},
        {"(mapcar (function (lambda (a) (1+ a))) '(1 2))", "(2 3)"},
        {"(apply '(lambda (a) (* 2 a)) '(4))", "8"},
        {"(atan 1 1)", "0.7853981633974483"},
        {"(undefined-function 1)", "error: no function definition: UNDEFINED-FUNCTION"},
        {"(car 1)", "error: bad argument type: listp"},
        {"(setq t 1)", "error: attempt to set a constant: T"},
        {"(exit)", "error: quit / exit abort"},
        // The quiet ending of a function: a symbol that prints as nothing.
        {"(princ)", ""},
        {"(null (prin1))", "nil"},
    };
    // The rows share one engine, so variables set in one are still there in the next; those that
    // build up s set it first. Rows that fail stand among the others, so evaluation must also go
    // on normally after an error.
    for (const auto& c : cases) {
        const std::string in = c.in;
        CAPTURE(in);
        CHECK(run(engine, QString::fromUtf8(c.in)).toStdString() == std::string(c.out));
    }

    // doctest runs the test case again from its top for each subcase, so every one of them starts
    // with a new host and engine on which the table above has just run.
    SUBCASE("parameters and locals come back after an error")
    {
        CHECK(run(engine, QStringLiteral("(setq x 1)")) == QStringLiteral("1"));
        // x is a parameter and y, after the slash, a local. Both are bound when the division
        // fails.
        CHECK(run(engine, QStringLiteral("(defun f (x / y) (setq y 2) (/ 1 0))")) == QStringLiteral("F"));
        CHECK(run(engine, QStringLiteral("(f 5)")) == QStringLiteral("error: divide by zero"));
        // The call bound x to 5; the error must still bring back the global 1.
        CHECK(run(engine, QStringLiteral("x")) == QStringLiteral("1"));
        CHECK(run(engine, QStringLiteral("y")) == QStringLiteral("nil"));
        CHECK(engine.bindingCount() == 0);
        // The table above defines no function, so F is the single name the host has been told.
        CHECK(host.definitions == QStringList{QStringLiteral("F")});
        // Tests with contains, because the failing rows of the table have left their messages in
        // the output as well.
        CHECK(host.output.contains(QLatin1String("; error: divide by zero")));
    }
    SUBCASE("endless recursion is an error and the next input evaluates")
    {
        CHECK(run(engine, QStringLiteral("(defun r (n) (r (1+ n)))")) == QStringLiteral("R"));
        CHECK(run(engine, QStringLiteral("(r 0)")) == QStringLiteral("error: recursion too deep"));
        // The error leaves from deep inside the calls, and each level must still have been counted
        // back down.
        CHECK(engine.depth() == 0);
        CHECK(engine.bindingCount() == 0);
        CHECK(run(engine, QStringLiteral("(+ 1 2)")) == QStringLiteral("3"));
        // The same through apply and mapcar.
        CHECK(run(engine, QStringLiteral("(defun m (n) (mapcar 'm (list n)))(m 0)")) == QStringLiteral("error: recursion too deep"));
        // Makes 1973 calls but nests no more than 15 of them, so the limit must go by depth and
        // not by the number of calls.
        CHECK(run(engine, QStringLiteral("(defun fib (n) (if (< n 2) n (+ (fib (- n 1)) (fib (- n 2)))))(fib 15)")) ==
              QStringLiteral("610"));
    }
    SUBCASE("a budget of steps ends endless loops and recursion; a new budget counts anew")
    {
        // Small enough that endless recursion spends it before it reaches
        // the stack's own limit, in every build (the sanitizers' frames are
        // the largest).
        constexpr std::uint64_t kBudget = 500;
        engine.setStepBudget(kBudget);
        // The inputs spend their steps in different ways: a loop without a body, a counted loop, a
        // function calling itself, and recursion through mapcar.
        for (const char* endless : {"(while t)", "(repeat 2147483647 1)", "(defun r (n) (r n))(r 0)",
                                    "(defun m (n) (mapcar 'm (list n n)))(m 0)"}) {
            CAPTURE(endless);
            CHECK(run(engine, QLatin1String(endless)) == QStringLiteral("error: evaluation step budget exhausted"));
            CHECK(engine.depth() == 0);
            CHECK(engine.bindingCount() == 0);
            // The budget has just been spent, so the next input needs a full one to show its own
            // exhaustion.
            engine.setStepBudget(kBudget);
        }
        engine.setStepBudget(5000);
        // The value is that of the last turn, when i reaches 100; 5000 steps must be enough for
        // the two forms.
        CHECK(run(engine, QStringLiteral("(setq i 0)(repeat 100 (setq i (1+ i)))")) == QStringLiteral("100"));
    }
    SUBCASE("wrong argument counts")
    {
        // The message for a user's function does not name it, while the one for a built-in does,
        // as with CONS below.
        CHECK(run(engine, QStringLiteral("(defun g (a b) a)(g 1)")) == QStringLiteral("error: too few arguments"));
        CHECK(run(engine, QStringLiteral("(g 1 2 3)")) == QStringLiteral("error: too many arguments"));
        CHECK(run(engine, QStringLiteral("(cons 1)")) == QStringLiteral("error: too few arguments: CONS"));
    }
}

// Breaks the evaluation from the `after`th question on.
class BreakingHost : public RecordingHost
{
public:
    // With after at 3 the first two questions are answered no and the third yes, as is any later
    // one. With after at 0 the very first is a yes.
    bool interrupted() override { return ++asked >= after; }
    int after = 0;
    int asked = 0;
};

TEST_CASE("the host is asked for a break while an evaluation runs: endless loops end as a cancel")
{
    BreakingHost host;
    Engine engine(host);
    // after is still 0, so any question would break at once; these short forms must finish without
    // the host being asked. The call (f 0) below then loops with a and b bound.
    run(engine, QStringLiteral("(setq a 1)(defun f (a / b) (setq b 2) (while t (setq a 3)))"));
    const char* const endless[] = {
        "(while t)",
        "(repeat 2000000000)",
        "(f 0)",
        // A break is no error a catch-all call keeps.
        "(vl-catch-all-apply '(lambda () (while t)) nil)",
    };
    for (const char* text : endless) {
        CAPTURE(text);
        host.output.clear();
        // The count starts anew for each text, so the break comes at the third question every
        // time.
        host.asked = 0;
        host.after = 3;
        const Outcome outcome = engine.evaluateText(QString::fromLatin1(text));
        // A break has a status of its own and does not count as Failed.
        CHECK(outcome.status == Outcome::Cancelled);
        CHECK(outcome.message == QStringLiteral("console break"));
        CHECK(host.output == QStringLiteral("; error: console break\n"));
        // One yes is enough: the host must not be asked again while the evaluation unwinds.
        CHECK(host.asked == 3);
        CHECK(engine.bindingCount() == 0);
        CHECK(engine.depth() == 0);
    }
    // f set its own a to 3 and its own b to 2 before the break; outside, a is still 1 and b
    // unbound.
    CHECK(run(engine, QStringLiteral("(list a b)")) == QStringLiteral("(1 nil)"));

    // An empty loop asks at least once in every kPollSteps turns.
    host.asked = 0;
    // Far more questions than the loop can cause, so this time the host does not break it.
    host.after = 1 << 30;
    CHECK(run(engine, QStringLiteral("(repeat %1)").arg(10 * Engine::kPollSteps)) == QStringLiteral("nil"));
    // 10 * kPollSteps turns with a question at least every kPollSteps turns make ten or more.
    CHECK(host.asked >= 10);
}

TEST_CASE("errors reach the user's handler; a catch-all call answers an error object")
{
    RecordingHost host;
    Engine engine(host);
    CHECK(run(engine, QStringLiteral("(defun *error* (msg) (princ (strcat \"caught: \" msg)))")) == QStringLiteral("*ERROR*"));
    // The handler runs, but the outcome is still an error; handling does not turn it into a value.
    CHECK(run(engine, QStringLiteral("(car 1)")).startsWith(QLatin1String("error: ")));
    // The comparison is exact, so the engine must not print its own "; error:" line besides what
    // the handler prints.
    CHECK(host.output == QStringLiteral("caught: bad argument type: listp"));

    host.output.clear();
    CHECK(run(engine, QStringLiteral("(setq e (vl-catch-all-apply '/ '(1 0)))(vl-catch-all-error-p e)")) == QStringLiteral("T"));
    // The error object was kept in e by the evaluation before, which shows that it is an ordinary
    // value that outlives the call.
    CHECK(run(engine, QStringLiteral("(vl-catch-all-error-message e)")) == QStringLiteral("\"divide by zero\""));
    CHECK(run(engine, QStringLiteral("(vl-catch-all-apply '+ '(1 2))")) == QStringLiteral("3"));
    // The handler defined above prints whatever reaches it, so empty output proves that the caught
    // error passed it by.
    CHECK(host.output.isEmpty());
    // quit leaves a catch-all call.
    CHECK(run(engine, QStringLiteral("(vl-catch-all-apply 'exit nil)")) == QStringLiteral("error: quit / exit abort"));

    // A handler that fails itself: its message is printed, no loop.
    host.output.clear();
    run(engine, QStringLiteral("(defun *error* (msg) (car 1))"));
    CHECK(engine.evaluateText(QStringLiteral("(/ 1 0)")).status == Outcome::Failed);
    // What is printed is the handler's own failure and not the division's, and it is printed once.
    CHECK(host.output == QStringLiteral("; error: bad argument type: listp\n"));
}

TEST_CASE("files: load with its check, UTF-8 text, a CR before a LF dropped")
{
    RecordingHost host;
    Engine engine(host);
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    const QString lsp = dir.filePath(QStringLiteral("twice.lsp"));
    {
        // The inner scope closes the file, so its contents are on disk before the engine opens it.
        QFile f(lsp);
        REQUIRE(f.open(QIODevice::WriteOnly));
        f.write("; loaded\r\n(defun c:twice () (princ \"\xc3\xa9t\xc3\xa9\"))\r\n(setq loaded 42)\r\n");
    }
    // The path goes into a LISP string, where a backslash would start an escape; QTemporaryDir
    // gives paths with forward slashes. The answer 42 is the value of the file's last form.
    CHECK(run(engine, QStringLiteral("(load \"%1\")").arg(lsp)) == QStringLiteral("42"));
    CHECK(host.definitions == QStringList{QStringLiteral("C:TWICE")});
    run(engine, QStringLiteral("(c:twice)"));
    // Shows that the bytes C3 A9 in the file were decoded as UTF-8 into one character each time.
    CHECK(host.output == QString::fromUtf8("été"));
    // Without the extension too.
    CHECK(run(engine, QStringLiteral("(load \"%1\")").arg(dir.filePath(QStringLiteral("twice")))) == QStringLiteral("42"));

    // A refused file is an error naming it and is not read.
    const QString refused = dir.filePath(QStringLiteral("refused.lsp"));
    {
        QFile f(refused);
        REQUIRE(f.open(QIODevice::WriteOnly));
        f.write("(setq ran 1)");
    }
    // The message carries both the path and the reason the host wrote to why.
    CHECK(run(engine, QStringLiteral("(load \"%1\")").arg(refused)) ==
          QStringLiteral("error: LOAD refused: %1 (not trusted)").arg(refused));
    // ran is still unbound, so the form in the refused file was not evaluated.
    CHECK(run(engine, QStringLiteral("ran")) == QStringLiteral("nil"));
    // A missing file: an error, or the given value.
    CHECK(run(engine, QStringLiteral("(load \"%1\")").arg(dir.filePath(QStringLiteral("none")))).startsWith(QLatin1String("error: LOAD failed")));
    // With a second argument a failed load answers that value and raises no error.
    CHECK(run(engine, QStringLiteral("(load \"%1\" 'missing)").arg(dir.filePath(QStringLiteral("none")))) == QStringLiteral("MISSING"));

    // Writing and reading lines: UTF-8, CR LF read as one line end.
    const QString data = dir.filePath(QStringLiteral("data.txt"));
    CHECK(run(engine, QStringLiteral("(setq f (open \"%1\" \"w\"))(write-line \"größe\" f)(write-line \"b\" f)(close f)").arg(data)) ==
          QStringLiteral("nil"));
    {
        QFile f(data);
        REQUIRE(f.open(QIODevice::ReadOnly));
        // The literal is split because "e" is a hex digit and would otherwise be taken into the
        // escape \x9f. Lines end in a plain LF.
        CHECK(f.readAll() == QByteArray("gr\xc3\xb6\xc3\x9f""e\nb\n"));
        QFile w(data);
        REQUIRE(w.open(QIODevice::Append));
        // Adds a line ending in CR LF by hand, since write-line above wrote LF alone.
        w.write("c\r\n");
    }
    // The file has three lines; the fourth read must answer nil for the end of the file.
    CHECK(run(engine, QStringLiteral("(setq f (open \"%1\" \"r\"))(list (read-line f) (read-line f) (read-line f) (read-line f))").arg(data)) ==
          QString::fromUtf8("(\"größe\" \"b\" \"c\" nil)"));
    // f still holds the file value after the close, so reading from it must be an error of its own
    // kind and not the nil of a file's end.
    CHECK(run(engine, QStringLiteral("(close f)(read-line f)")) == QStringLiteral("error: bad argument: file not open for reading"));
    // A file that cannot be opened gives nil, which a program can test, instead of an error.
    CHECK(run(engine, QStringLiteral("(open \"%1\" \"r\")").arg(dir.filePath(QStringLiteral("no/such")))) == QStringLiteral("nil"));
}

TEST_CASE("long and deep structures are freed and printed without exhausting the stack")
{
    RecordingHost host;
    Engine engine(host);
    // This list is long through its cdr; freeing it one cell inside another would need 300000
    // nested calls.
    CHECK(run(engine, QStringLiteral("(setq l nil i 0)(repeat 300000 (setq l (cons i l)))(length l)")) == QStringLiteral("300000"));
    // Here l is wrapped in 300000 further lists, so the depth runs through the car. Setting l to
    // nil drops the last reference and frees the whole chain at once.
    CHECK(run(engine, QStringLiteral("(repeat 300000 (setq l (list l)))(setq l nil)")) == QStringLiteral("nil"));
    // The nesting of 20000 is beyond the 10000 levels equal() follows. Both arguments are the same
    // object, yet the comparison still walks down into it.
    CHECK(run(engine, QStringLiteral("(setq d nil)(repeat 20000 (setq d (list d)))(vl-catch-all-error-message (vl-catch-all-apply 'equal (list d d)))")) ==
          QStringLiteral("\"structure too deep to compare\""));
    // The printer gives up much earlier, past 1000 levels, and writes "(...)" for what lies
    // deeper. The name is looked up in upper case, as symbols are stored.
    CHECK(engine.print(engine.globalValue(QStringLiteral("D"))).contains(QLatin1String("(...)")));
    // A symbol whose value holds the symbol itself goes with the engine.
    CHECK(run(engine, QStringLiteral("(setq self '(self))")) == QStringLiteral("(SELF)"));
}
} // namespace krlisp_core_tests
