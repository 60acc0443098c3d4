// The language's built-ins: lists, arithmetic, trigonometry, strings,
// predicates, output, files, load, eval, read, apply, mapcar, errors.
#include "KrLispEngine.h"
#include <QFile>
#include <QTextStream>
#include <cmath>
#include <limits>
#include <cstring>
#include <vector>

namespace krlisp {

// An open file of (open …): read or written as UTF-8.
class FileHandle
{
public:
    QFile file;
    // Set once, in fOpen, from the mode. The read and write functions compare it with the
    // direction they need, so a file opened for one cannot be used for the other.
    bool reading = false;
    QByteArray pending; // read ahead, not yet handed out
};

// The file object owns its handle, and the QFile in it closes when deleted. A file that a program
// drops without calling close is therefore closed here.
FileObj::~FileObj() { delete handle; }

// Takes integers only and converts nothing: a real such as 2.0 raises the error too.
std::int32_t intArg(const Value& v)
{
    if (v.type() != Type::Int)
        raise(QStringLiteral("bad argument type: fixnump: %1").arg(v.isNil() ? QStringLiteral("nil") : QStringLiteral("value")));
    return v.asInt();
}

// Accepts both number types and widens an integer to double. Callers also use it as a plain type
// check and drop the result.
double realArg(const Value& v)
{
    if (!v.isNumber())
        raise(QStringLiteral("bad argument type: numberp: %1").arg(v.isNil() ? QStringLiteral("nil") : QStringLiteral("value")));
    return v.toDouble();
}

// The reference points into the string object of v, so it holds only while that object lives.
const QString& stringArg(const Value& v)
{
    if (v.type() != Type::Str)
        raise(QStringLiteral("bad argument type: stringp %1").arg(v.isNil() ? QStringLiteral("nil") : QStringLiteral("value")));
    return v.as<StrObj>()->text;
}

void checkList(const Value& v)
{
    if (!v.isList())
        raise(QStringLiteral("bad argument type: listp"));
}

namespace lisplibrary_detail {
using Args = const Value*;

// --- lists -------------------------------------------------------------------
Value fCar(Engine&, Args a, int, void*) { checkList(a[0]); return car(a[0]); }
Value fCdr(Engine&, Args a, int, void*) { checkList(a[0]); return cdr(a[0]); }
// c[ad]+r by its letters, applied right to left.
Value cxr(const Value& v, const char* path)
{
    Value x = v;
    // Walks the letters from the last to the first. For "add" on (1 2 3), two cdr steps give (2 3)
    // and (3), then car gives 3.
    for (int i = int(std::strlen(path)) - 1; i >= 0; --i) {
        // Checked before each step, not just once, since an atom may turn up midway: cadr of (1 .
        // 2) reaches 2 after the cdr and raises here.
        checkList(x);
        x = path[i] == 'a' ? car(x) : cdr(x);
    }
    return x;
}
Value fCaar(Engine&, Args a, int, void*) { return cxr(a[0], "aa"); }
Value fCadr(Engine&, Args a, int, void*) { return cxr(a[0], "ad"); }
Value fCdar(Engine&, Args a, int, void*) { return cxr(a[0], "da"); }
Value fCddr(Engine&, Args a, int, void*) { return cxr(a[0], "dd"); }
Value fCaddr(Engine&, Args a, int, void*) { return cxr(a[0], "add"); }
Value fCadar(Engine&, Args a, int, void*) { return cxr(a[0], "ada"); }
Value fCons(Engine&, Args a, int, void*) { return cons(a[0], a[1]); }
Value fList(Engine&, Args a, int n, void*)
{
    ListBuilder b;
    for (int i = 0; i < n; ++i)
        b.add(a[i]);
    return b.take();
}
Value fAppend(Engine&, Args a, int n, void*)
{
    // Needed before the code below, which reads a[n - 1] as the last argument.
    if (n == 0)
        return Value();
    ListBuilder b;
    for (int i = 0; i < n - 1; ++i) {
        checkList(a[i]);
        // Copies the elements of every list but the last. The loop ends at the first tail that is
        // not a cons, so the 2 of (1 . 2) is left out of the result.
        for (Value x = a[i]; x.type() == Type::Cons; x = cdr(x))
            b.add(car(x));
    }
    checkList(a[n - 1]);
    // The last argument is handed over whole as the tail instead of being added element by
    // element.
    return b.take(a[n - 1]);
}
Value fReverse(Engine&, Args a, int, void*)
{
    checkList(a[0]);
    Value out;
    // Each element goes in front of those before it: (1 2 3) grows as (1), (2 1), (3 2 1). A
    // dotted tail is not carried over.
    for (Value x = a[0]; x.type() == Type::Cons; x = cdr(x))
        out = cons(car(x), out);
    return out;
}
Value fLength(Engine&, Args a, int, void*)
{
    checkList(a[0]);
    std::int32_t n = 0;
    // Counts cells, so a dotted tail adds nothing: (1 2 . 3) has length 2.
    for (Value x = a[0]; x.type() == Type::Cons; x = cdr(x))
        ++n;
    return Value::integer(n);
}
Value fNth(Engine&, Args a, int, void*)
{
    std::int32_t i = intArg(a[0]);
    checkList(a[1]);
    // A negative index answers nil instead of raising an error.
    if (i < 0)
        return Value();
    Value x = a[1];
    // The index counts from 0. For 1 and (a b c), one cdr leaves (b c), whose car is b. Running
    // off the end stops the walk early.
    for (; i > 0 && x.type() == Type::Cons; --i)
        x = cdr(x);
    return car(x);
}
Value fLast(Engine&, Args a, int, void*)
{
    checkList(a[0]);
    Value x = a[0];
    // Looks one cell ahead, so that x stops on the last cell and not behind it. The answer is the
    // element in that cell, not the cell: 3 for (1 2 3).
    while (cdr(x).type() == Type::Cons)
        x = cdr(x);
    return car(x);
}
// Answers the rest of the list from the first match on, not just true: 2 in (1 2 3) gives (2 3).
Value fMember(Engine&, Args a, int, void*)
{
    checkList(a[1]);
    for (Value x = a[1]; x.type() == Type::Cons; x = cdr(x)) {
        if (equal(a[0], car(x)))
            return x;
    }
    return Value();
}
Value fAssoc(Engine&, Args a, int, void*)
{
    checkList(a[1]);
    for (Value x = a[1]; x.type() == Type::Cons; x = cdr(x)) {
        // Elements that are not pairs are skipped, not refused. The whole pair is returned, and
        // with duplicate keys the first one wins.
        if (car(x).type() == Type::Cons && equal(a[0], car(car(x))))
            return car(x);
    }
    return Value();
}
// (subst new old list): every element equal to old, at any depth, becomes
// new.
Value substIn(const Value& with, const Value& old, const Value& list, int depth)
{
    // This recursion does not pass through eval, so the evaluator's depth count does not see it;
    // the limit keeps it from using up the native stack. Only nesting counts, since the length of
    // a list is handled by the loop.
    if (depth > 1000)
        raise(QStringLiteral("list nested too deeply"));
    ListBuilder out;
    Value x = list;
    for (; x.type() == Type::Cons; x = cdr(x)) {
        const Value& item = car(x);
        // A sublist is compared as a whole before it is entered, so old may itself be a list. The
        // replacement is added as it is and not searched again.
        if (equal(old, item))
            out.add(with);
        else if (item.type() == Type::Cons)
            out.add(substIn(with, old, item, depth + 1));
        else
            out.add(item);
    }
    // After the loop x is nil or the tail of a dotted list, which is compared as well: putting 9
    // for 2 in (1 . 2) gives (1 . 9).
    return out.take(x.isNil() ? Value() : (equal(old, x) ? with : x));
}
Value fSubst(Engine&, Args a, int, void*)
{
    checkList(a[2]);
    return substIn(a[0], a[1], a[2], 0);
}

// --- arithmetic ------------------------------------------------------------------
std::int32_t wrap(std::int64_t v) { return std::int32_t(std::uint32_t(std::uint64_t(v))); }
// Decides between integer and real arithmetic for a whole call. With no arguments it answers true,
// so an empty sum is the integer 0 and an empty product the integer 1.
bool allInts(Args a, int n)
{
    for (int i = 0; i < n; ++i) {
        // Called only for the error it throws.
        if (!a[i].isNumber())
            realArg(a[i]);
        if (a[i].type() != Type::Int)
            return false;
    }
    return true;
}
Value fAdd(Engine&, Args a, int n, void*)
{
    if (allInts(a, n)) {
        std::int64_t s = 0;
        // Wrapping after every step keeps s within 32 bits, so the 64-bit sum cannot overflow.
        // 2147483647 plus 1 comes out as -2147483648.
        for (int i = 0; i < n; ++i)
            s = wrap(s + a[i].asInt());
        return Value::integer(std::int32_t(s));
    }
    double s = 0;
    for (int i = 0; i < n; ++i)
        s += a[i].toDouble();
    return Value::real(s);
}
Value fSub(Engine&, Args a, int n, void*)
{
    if (n == 0)
        return Value::integer(0);
    if (allInts(a, n)) {
        // A single argument is negated: s starts at 0 and the loop at index 0, so (- 5) is -5.
        // With more, the first is the start: (- 10 3 2) is 5.
        std::int64_t s = n == 1 ? 0 : a[0].asInt();
        for (int i = n == 1 ? 0 : 1; i < n; ++i)
            s = wrap(s - a[i].asInt());
        return Value::integer(std::int32_t(s));
    }
    double s = n == 1 ? 0 : a[0].toDouble();
    for (int i = n == 1 ? 0 : 1; i < n; ++i)
        s -= a[i].toDouble();
    return Value::real(s);
}
Value fMul(Engine&, Args a, int n, void*)
{
    if (allInts(a, n)) {
        std::int64_t s = 1;
        // Two 32-bit factors fit in 64 bits, but three may not, so the product is wrapped before
        // the next factor. 65536 times 65536 wraps to 0.
        for (int i = 0; i < n; ++i)
            s = wrap(s * a[i].asInt());
        return Value::integer(std::int32_t(s));
    }
    double s = 1;
    for (int i = 0; i < n; ++i)
        s *= a[i].toDouble();
    return Value::real(s);
}
Value fDiv(Engine&, Args a, int n, void*)
{
    if (n == 0)
        return Value::integer(0);
    // One real makes every step real, including those before it: (/ 7 2 2.0) is 1.75, not 3
    // divided by 2.0.
    if (allInts(a, n)) {
        // A single argument gives its reciprocal, in integers as well: (/ 2) is 0, while (/ 2.0)
        // is 0.5.
        std::int64_t s = n == 1 ? 1 : a[0].asInt();
        for (int i = n == 1 ? 0 : 1; i < n; ++i) {
            if (a[i].asInt() == 0)
                raise(QStringLiteral("divide by zero"));
            // The quotient is formed in 64 bits because -2147483648 divided by -1 does not fit in
            // 32; wrapped, it is -2147483648 again.
            s = wrap(s / a[i].asInt()); // truncates toward zero
        }
        return Value::integer(std::int32_t(s));
    }
    double s = n == 1 ? 1 : a[0].toDouble();
    for (int i = n == 1 ? 0 : 1; i < n; ++i) {
        // Reals are checked too, since floating-point division by zero would give an infinity or
        // NaN and no error.
        if (a[i].toDouble() == 0)
            raise(QStringLiteral("divide by zero"));
        s /= a[i].toDouble();
    }
    return Value::real(s);
}
// Takes remainders from left to right: (rem 17 7 2) goes from 3 to 1. In both branches the sign
// follows the dividend, so (rem -7 2) is -1.
Value fRem(Engine&, Args a, int n, void*)
{
    if (allInts(a, n)) {
        std::int64_t s = a[0].asInt();
        for (int i = 1; i < n; ++i) {
            if (a[i].asInt() == 0)
                raise(QStringLiteral("divide by zero"));
            s = s % a[i].asInt();
        }
        return Value::integer(std::int32_t(s));
    }
    double s = a[0].toDouble();
    for (int i = 1; i < n; ++i) {
        if (a[i].toDouble() == 0)
            raise(QStringLiteral("divide by zero"));
        s = std::fmod(s, a[i].toDouble());
    }
    return Value::real(s);
}
Value fInc(Engine&, Args a, int, void*)
{
    realArg(a[0]);
    // Widened to 64 bits before the addition, as signed overflow in 32 bits is undefined. The
    // largest integer wraps to the smallest.
    return a[0].type() == Type::Int ? Value::integer(wrap(std::int64_t(a[0].asInt()) + 1)) : Value::real(a[0].asReal() + 1);
}
Value fDec(Engine&, Args a, int, void*)
{
    realArg(a[0]);
    return a[0].type() == Type::Int ? Value::integer(wrap(std::int64_t(a[0].asInt()) - 1)) : Value::real(a[0].asReal() - 1);
}
Value fAbs(Engine&, Args a, int, void*)
{
    realArg(a[0]);
    // The absolute value of -2147483648 needs more than 32 bits, so it is taken in 64 and wraps
    // back to -2147483648.
    return a[0].type() == Type::Int ? Value::integer(wrap(std::llabs(std::int64_t(a[0].asInt())))) : Value::real(std::fabs(a[0].asReal()));
}
Value minMax(Args a, int n, bool wantMax)
{
    if (n == 0)
        return Value::integer(0);
    const bool ints = allInts(a, n);
    Value best = a[0];
    for (int i = 1; i < n; ++i) {
        // Strict comparison: among equal values the earliest stays.
        if (wantMax ? a[i].toDouble() > best.toDouble() : a[i].toDouble() < best.toDouble())
            best = a[i];
    }
    // One real among the arguments makes the answer real even if an integer won: (max 1 2.0 3) is
    // 3.0.
    return ints ? best : Value::real(best.toDouble());
}
Value fMin(Engine&, Args a, int n, void*) { return minMax(a, n, false); }
Value fMax(Engine&, Args a, int n, void*) { return minMax(a, n, true); }
double number(const Value& v) { return realArg(v); }
// Shared by the six comparison functions. cmp gets -1, 0, 1 or another signed result for each pair
// of neighbours, and the first pair to fail ends the call with nil: (< 1 3 2) fails at 3 and 2.
// Arguments after that pair are not looked at.
template <class Cmp> Value compareChain(Engine& e, Args a, int n, Cmp cmp)
{
    for (int i = 0; i + 1 < n; ++i) {
        // Text comparison needs strings on both sides. A string next to a number goes to the
        // numeric branch and raises the type error there.
        const bool strings = a[i].type() == Type::Str && a[i + 1].type() == Type::Str;
        const int c = strings ? QString::compare(a[i].as<StrObj>()->text, a[i + 1].as<StrObj>()->text)
                              : (number(a[i]) < number(a[i + 1]) ? -1 : number(a[i]) > number(a[i + 1]) ? 1 : 0);
        if (!cmp(c))
            return Value();
    }
    // With one argument the loop never runs, so its type is checked here; a lone string passes.
    if (n == 1 && a[0].type() != Type::Str)
        number(a[0]);
    return e.t();
}
Value fEq(Engine& e, Args a, int n, void*) { return compareChain(e, a, n, [](int c) { return c == 0; }); }
Value fLt(Engine& e, Args a, int n, void*) { return compareChain(e, a, n, [](int c) { return c < 0; }); }
Value fGt(Engine& e, Args a, int n, void*) { return compareChain(e, a, n, [](int c) { return c > 0; }); }
Value fLe(Engine& e, Args a, int n, void*) { return compareChain(e, a, n, [](int c) { return c <= 0; }); }
Value fGe(Engine& e, Args a, int n, void*) { return compareChain(e, a, n, [](int c) { return c >= 0; }); }
Value fNe(Engine& e, Args a, int n, void*)
{
    // Each argument differs from the next.
    return compareChain(e, a, n, [](int c) { return c != 0; });
}
Value fZerop(Engine& e, Args a, int, void*) { return e.boolean(realArg(a[0]) == 0); }
Value fMinusp(Engine& e, Args a, int, void*) { return e.boolean(realArg(a[0]) < 0); }
Value fFix(Engine&, Args a, int, void*)
{
    const double d = realArg(a[0]);
    if (a[0].type() == Type::Int)
        return a[0];
    // The bounds are open and one beyond the integer range, because the cast truncates toward
    // zero: 2147483647.9 still fits as 2147483647. Written as a negated test so that NaN, which
    // fails every comparison, is refused as well.
    if (!(d > -2147483649.0 && d < 2147483648.0))
        raise(QStringLiteral("FIX: value out of range"));
    return Value::integer(std::int32_t(d));
}
Value fFloat(Engine&, Args a, int, void*) { return Value::real(realArg(a[0])); }
Value real1(Args a, double (*f)(double), const char* name)
{
    // A NaN result, as from the square root of -1, becomes an error. An infinity is let through,
    // so exp of a huge number returns one.
    const double r = f(realArg(a[0]));
    if (std::isnan(r))
        raise(QStringLiteral("function undefined for argument: %1").arg(QLatin1String(name)));
    return Value::real(r);
}
Value fSqrt(Engine&, Args a, int, void*) { return real1(a, [](double x) { return std::sqrt(x); }, "SQRT"); }
Value fExp(Engine&, Args a, int, void*) { return real1(a, [](double x) { return std::exp(x); }, "EXP"); }
Value fLog(Engine&, Args a, int, void*)
{
    // Tested beforehand rather than left to real1, because the logarithm of 0 is minus infinity,
    // which a NaN check would miss.
    if (realArg(a[0]) <= 0)
        raise(QStringLiteral("function undefined for argument: LOG"));
    return Value::real(std::log(a[0].toDouble()));
}
Value fSin(Engine&, Args a, int, void*) { return real1(a, [](double x) { return std::sin(x); }, "SIN"); }
Value fCos(Engine&, Args a, int, void*) { return real1(a, [](double x) { return std::cos(x); }, "COS"); }
Value fAtan(Engine&, Args a, int n, void*)
{
    // The two-argument form takes y, then x, and keeps the quadrant: (atan 1 -1) is about 2.356,
    // while (atan -1) is about -0.785.
    return Value::real(n == 1 ? std::atan(realArg(a[0])) : std::atan2(realArg(a[0]), realArg(a[1])));
}
Value fExpt(Engine&, Args a, int, void*)
{
    // The result stays an integer only for two integers and an exponent of 0 or more. (expt 2 3)
    // is the integer 8, while (expt 2 -1) goes on to pow and gives 0.5.
    if (a[0].type() == Type::Int && a[1].type() == Type::Int && a[1].asInt() >= 0) {
        std::int64_t r = 1;
        for (std::int32_t i = 0; i < a[1].asInt() && i < 64; ++i)
            r = wrap(r * a[0].asInt());
        return Value::integer(std::int32_t(r));
    }
    return Value::real(std::pow(realArg(a[0]), realArg(a[1])));
}

// --- strings -----------------------------------------------------------------
Value fStrcat(Engine&, Args a, int n, void*)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += stringArg(a[i]);
    return makeString(s);
}
Value fStrlen(Engine&, Args a, int n, void*)
{
    std::int32_t len = 0;
    // Adds up the lengths of all arguments in UTF-16 units, so a character beyond U+FFFF counts as
    // two.
    for (int i = 0; i < n; ++i)
        len += std::int32_t(stringArg(a[i]).size());
    return Value::integer(len);
}
Value fSubstr(Engine&, Args a, int n, void*)
{
    const QString& s = stringArg(a[0]);
    const std::int32_t start = intArg(a[1]);
    if (start < 1)
        raise(QStringLiteral("bad argument value: positive %1").arg(start));
    // Without a length, -1 makes mid take the rest of the string.
    std::int32_t len = n > 2 ? intArg(a[2]) : -1;
    // A negative length must not reach mid, which would read it as the whole rest.
    if (n > 2 && len < 0)
        raise(QStringLiteral("bad argument value: non-negative %1").arg(len));
    // LISP positions start at 1, those of mid at 0: (substr "hello" 2 3) takes 3 units from index
    // 1, "ell". A start past the end gives an empty string.
    return makeString(s.mid(start - 1, len));
}
Value fStrcase(Engine&, Args a, int n, void*)
{
    return makeString(n > 1 && a[1] ? stringArg(a[0]).toLower() : stringArg(a[0]).toUpper());
}
Value fItoa(Engine&, Args a, int, void*) { return makeString(QString::number(intArg(a[0]))); }
Value fAtoi(Engine&, Args a, int, void*)
{
    // The leading digits, as a C reader takes them; 0 when there are none.
    const QString s = stringArg(a[0]).trimmed();
    int end = 0;
    if (end < s.size() && (s[end] == QLatin1Char('-') || s[end] == QLatin1Char('+')))
        ++end;
    // Stops at the first character that is no digit, so "12abc" reads as 12 and "abc" as 0.
    while (end < s.size() && s[end].unicode() >= '0' && s[end].unicode() <= '9')
        ++end;
    // Beyond 32 bits it stops at the largest integer of its sign.
    qlonglong v = 0;
    const bool negative = s.startsWith(QLatin1Char('-'));
    // Begins after the sign, if there is one. The loop ends once v passes 2147483648, so v gets at
    // most one digit more than that and cannot overflow 64 bits however long the text is.
    for (int i = negative || s.startsWith(QLatin1Char('+')) ? 1 : 0; i < end && v <= INT32_MAX + 1LL; ++i)
        v = v * 10 + (s[i].unicode() - '0');
    v = negative ? -v : v;
    // Clamped after the sign is applied, since the negative range reaches one further:
    // "-2147483648" is kept exactly.
    return Value::integer(std::int32_t(qBound<qlonglong>(INT32_MIN, v, INT32_MAX)));
}
Value fAtof(Engine&, Args a, int, void*)
{
    // The leading number, as a C reader takes it; 0 when there is none.
    const QString s = stringArg(a[0]).trimmed();
    double d = 0;
    // scanReal returns the length it read, and 0 means no number. Text after the number is
    // ignored: "3.5mm" gives 3.5.
    return Value::real(scanReal(s, 0, &d) ? d : 0.0);
}
Value fChr(Engine&, Args a, int, void*)
{
    const std::int32_t c = intArg(a[0]);
    // A QChar holds one UTF-16 unit. Codes that do not fit, as well as zero and negative ones,
    // give an empty string, not an error.
    if (c <= 0 || c > 0xFFFF)
        return makeString(QString());
    return makeString(QString(QChar(c)));
}
Value fAscii(Engine&, Args a, int, void*)
{
    const QString& s = stringArg(a[0]);
    // Answers the first UTF-16 unit, not a full code point as fReadChar does; an empty string
    // gives 0.
    return Value::integer(s.isEmpty() ? 0 : s[0].unicode());
}

// --- predicates and symbols ----------------------------------------------------------
Value fType(Engine& e, Args a, int, void*)
{
    // Indexed by the numeric value of Type, so the order here must match that enum, and a type
    // added there needs its name at the same place. Index 0 is nil, which has no name.
    static const char* const names[] = {nullptr, "INT", "REAL", "STR", "SYM", "LIST", "ENAME", "PICKSET", "FILE", "SUBR", "EXRXSUBR", "VL-CATCH-ALL-APPLY-ERROR"};
    const int t = int(a[0].type());
    return t == 0 ? Value() : e.intern(QLatin1String(names[t]));
}
Value fNull(Engine& e, Args a, int, void*) { return e.boolean(a[0].isNil()); }
Value fAtom(Engine& e, Args a, int, void*) { return e.boolean(a[0].type() != Type::Cons); }
Value fListp(Engine& e, Args a, int, void*) { return e.boolean(a[0].isList()); }
Value fNumberp(Engine& e, Args a, int, void*) { return e.boolean(a[0].isNumber()); }
Value fBoundp(Engine& e, Args a, int, void*)
{
    // There is no separate unbound state: a symbol whose value is nil counts as not bound.
    // Anything but a symbol answers nil without an error.
    return e.boolean(a[0].type() == Type::Sym && !a[0].as<SymObj>()->value.isNil());
}
Value fEqP(Engine& e, Args a, int, void*) { return e.boolean(a[0].eq(a[1])); }
Value fEqual(Engine& e, Args a, int n, void*) { return e.boolean(equal(a[0], a[1], n > 2 ? realArg(a[2]) : 0.0)); }
Value fSet(Engine&, Args a, int, void*)
{
    if (a[0].type() != Type::Sym)
        raise(QStringLiteral("bad argument type: symbolp"));
    if (a[0].as<SymObj>()->constant)
        raise(QStringLiteral("attempt to set a constant: %1").arg(a[0].as<SymObj>()->name));
    // Writes the value in force now. If a Scope has bound the symbol, the end of that scope puts
    // the older value back over this one.
    a[0].as<SymObj>()->value = a[1];
    return a[1];
}

// --- output --------------------------------------------------------------------
void writeTo(Engine& e, const Value* file, const QString& text)
{
    // No file argument, or nil, means the host's output; any other value that is not a file is an
    // error.
    if (file && file->type() == Type::File) {
        FileHandle* h = file->as<FileObj>()->handle;
        if (!h->file.isOpen() || h->reading)
            raise(QStringLiteral("bad argument: file not open for writing"));
        h->file.write(text.toUtf8());
        return;
    }
    if (file && !file->isNil())
        raise(QStringLiteral("bad argument type: filep"));
    e.host().print(text);
}
// Without an argument the printing functions answer the symbol whose name
// is empty: it prints as nothing, so that a top level that prints values
// says nothing after them.
Value quietValue(Engine& e)
{
    return e.intern(QString());
}
Value fPrinc(Engine& e, Args a, int n, void*)
{
    if (n == 0)
        return quietValue(e);
    writeTo(e, n > 1 ? &a[1] : nullptr, e.print(a[0], false));
    // The argument itself is returned, not its printed text, so a printing call can stand inside
    // another expression.
    return a[0];
}
Value fPrin1(Engine& e, Args a, int n, void*)
{
    if (n == 0)
        return quietValue(e);
    writeTo(e, n > 1 ? &a[1] : nullptr, e.print(a[0], true));
    return a[0];
}
Value fPrint(Engine& e, Args a, int n, void*)
{
    if (n == 0)
        return quietValue(e);
    writeTo(e, n > 1 ? &a[1] : nullptr, QStringLiteral("\n") + e.print(a[0], true) + QStringLiteral(" "));
    return a[0];
}
Value fTerpri(Engine& e, Args, int, void*)
{
    e.host().print(QStringLiteral("\n"));
    return Value();
}
Value fPrompt(Engine& e, Args a, int, void*)
{
    e.host().print(stringArg(a[0]));
    return Value();
}

// --- files -------------------------------------------------------------------------
Value fOpen(Engine&, Args a, int, void*)
{
    const QString& name = stringArg(a[0]);
    // Lower-cased, so that "R" and "r" are the same mode.
    const QString mode = stringArg(a[1]).toLower();
    auto* h = new FileHandle;
    // The handle gets its owner before anything can throw: an unknown mode raises below, and
    // result then frees the handle on the way out.
    Value result(new FileObj(h));
    h->file.setFileName(name);
    QIODevice::OpenMode m;
    if (mode == QLatin1String("r")) {
        m = QIODevice::ReadOnly;
        h->reading = true;
    } else if (mode == QLatin1String("w")) {
        m = QIODevice::WriteOnly | QIODevice::Truncate;
    } else if (mode == QLatin1String("a")) {
        m = QIODevice::WriteOnly | QIODevice::Append;
    } else {
        raise(QStringLiteral("bad argument value: open mode \"%1\"").arg(mode));
    }
    // A file that cannot be opened answers nil for the program to test; only a bad mode raises an
    // error.
    if (!h->file.open(m))
        return Value();
    return result;
}
FileHandle* openFile(const Value& v, bool reading)
{
    if (v.type() != Type::File)
        raise(QStringLiteral("bad argument type: filep"));
    FileHandle* h = v.as<FileObj>()->handle;
    // A closed file is still a value of type File, so the open state is checked on each use,
    // together with the direction.
    if (!h->file.isOpen() || h->reading != reading)
        raise(reading ? QStringLiteral("bad argument: file not open for reading")
                      : QStringLiteral("bad argument: file not open for writing"));
    return h;
}
Value fClose(Engine&, Args a, int, void*)
{
    if (a[0].type() != Type::File)
        raise(QStringLiteral("bad argument type: filep"));
    FileHandle* h = a[0].as<FileObj>()->handle;
    // Closing leaves the file object alive in its variables, which is why a second close can come
    // here and is refused.
    if (!h->file.isOpen())
        raise(QStringLiteral("bad argument: file already closed"));
    h->file.close();
    return Value();
}
Value fReadLine(Engine&, Args a, int, void*)
{
    FileHandle* h = openFile(a[0], true);
    // The end of the file answers nil, which a program can tell from an empty line, returned as
    // "".
    if (h->file.atEnd() && h->pending.isEmpty())
        return Value();
    QByteArray line = h->pending + h->file.readLine();
    h->pending.clear();
    // The LF goes first, then the CR that may stand before it, so CR LF and LF files read alike. A
    // last line without a line end is returned whole.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return makeString(QString::fromUtf8(line));
}
Value fWriteLine(Engine&, Args a, int n, void*)
{
    const QString& text = stringArg(a[0]);
    if (n > 1) {
        FileHandle* h = openFile(a[1], false);
        // Files are opened without QIODevice::Text, so the LF is written as it is on every
        // platform.
        h->file.write(text.toUtf8() + '\n');
    }
    return a[0];
}
Value fReadChar(Engine&, Args a, int, void*)
{
    FileHandle* h = openFile(a[0], true);
    // One character of UTF-8: its lead byte tells its length.
    char c;
    if (!h->file.getChar(&c))
        return Value();
    // CR LF counts as one character, 10. After a lone CR the byte that was read to find out is put
    // back, and the answer is 13.
    if (c == '\r') {
        char next;
        if (h->file.getChar(&next)) {
            if (next == '\n')
                return Value::integer(10);
            h->file.ungetChar(next);
        }
        return Value::integer(13);
    }
    QByteArray bytes(1, c);
    const unsigned char lead = static_cast<unsigned char>(c);
    // Continuation bytes still to read: none for ASCII, 1 from 0xC0, 2 from 0xE0, 3 from 0xF0. For
    // the bytes C3 A9, one more is read and the answer is 233.
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // A character cut off by the end of the file ends the loop early.
    for (int i = 0; i < extra && h->file.getChar(&c); ++i)
        bytes += c;
    const QString s = QString::fromUtf8(bytes);
    // toUcs4 joins a surrogate pair, so a character beyond U+FFFF comes back as one code.
    return Value::integer(s.isEmpty() ? 0 : std::int32_t(s.toUcs4().value(0)));
}
Value fWriteChar(Engine&, Args a, int n, void*)
{
    const std::int32_t c = intArg(a[0]);
    if (n > 1) {
        FileHandle* h = openFile(a[1], false);
        const char32_t code = char32_t(c);
        // The code is written as UTF-8 and may take several bytes: 233 becomes C3 A9.
        h->file.write(QString::fromUcs4(&code, 1).toUtf8());
    }
    return a[0];
}

// --- evaluation ---------------------------------------------------------------------
Value fEval(Engine& e, Args a, int, void*) { return e.eval(a[0]); }
// Only the first expression of the text is read.
Value fRead(Engine& e, Args a, int n, void*) { return n == 0 ? Value() : e.readOne(stringArg(a[0])); }
Value fApply(Engine& e, Args a, int, void*)
{
    checkList(a[1]);
    // apply takes a plain array, so the list is copied into a vector, which also holds the
    // arguments for the length of the call.
    std::vector<Value> args;
    for (Value x = a[1]; x.type() == Type::Cons; x = cdr(x))
        args.push_back(car(x));
    // A symbol stands for its current value, looked up at the time of the call; anything else is
    // passed on as the function itself.
    const Value f = a[0].type() == Type::Sym ? a[0].as<SymObj>()->value : a[0];
    if (f.isNil())
        raise(QStringLiteral("no function definition: %1").arg(e.print(a[0])));
    return e.apply(f, args.data(), int(args.size()));
}
Value fMapcar(Engine& e, Args a, int n, void*)
{
    const Value f = a[0].type() == Type::Sym ? a[0].as<SymObj>()->value : a[0];
    if (f.isNil())
        raise(QStringLiteral("no function definition: %1").arg(e.print(a[0])));
    // Holds the rest of each list still to be walked. The first argument is the function, so the
    // lists start at a + 1.
    std::vector<Value> lists(a + 1, a + n);
    // All lists are checked before the first call, so a wrong argument raises before the function
    // has had any effect.
    for (const Value& l : lists)
        checkList(l);
    ListBuilder out;
    std::vector<Value> args(lists.size());
    for (;;) {
        for (size_t i = 0; i < lists.size(); ++i) {
            // The shortest list ends the walk: + over (1 2 3) and (10 20) gives (11 22). This is
            // the loop's only normal way out, so it relies on at least one list, as the table's
            // minimum of 2 arguments requires.
            if (lists[i].type() != Type::Cons)
                return out.take();
            args[i] = car(lists[i]);
            lists[i] = cdr(lists[i]);
        }
        out.add(e.apply(f, args.data(), int(args.size())));
    }
}
Value fLoad(Engine& e, Args a, int n, void*)
{
    const QString& name = stringArg(a[0]);
    const QString path = e.host().findLoadFile(name);
    if (path.isEmpty()) {
        if (n > 1)
            return a[1];
        raise(QStringLiteral("LOAD failed: \"%1\"").arg(name));
    }
    // The second argument replaces the error both for a file not found and for one that fails
    // while it runs. What the file did before failing stays done.
    if (n > 1) {
        try {
            return e.loadFile(path);
        } catch (const LispError& error) {
            // A cancel or a quit is not a failure of the file and must reach the top level.
            if (error.kind != LispError::Error)
                throw;
            return a[1];
        }
    }
    return e.loadFile(path);
}
// Leaves by exception, of a kind that the handlers in fLoad and fCatchAllApply throw on.
Value fExit(Engine&, Args, int, void*) { throw LispError{LispError::Quit, QStringLiteral("quit / exit abort")}; }
Value fCatchAllApply(Engine& e, Args a, int, void*)
{
    try {
        // The checks of fApply run inside the try too, so an undefined function or an argument
        // that is no list is caught like an error of the call itself.
        return fApply(e, a, 2, nullptr);
    } catch (const LispError& error) {
        if (error.kind != LispError::Error)
            throw;
        // The error becomes an ordinary value, which fCatchAllErrorP recognises by its type and
        // fCatchAllErrorMessage reads.
        return Value(new ErrorObj(error.message));
    }
}
Value fCatchAllErrorP(Engine& e, Args a, int, void*) { return e.boolean(a[0].type() == Type::Error); }
Value fCatchAllErrorMessage(Engine&, Args a, int, void*)
{
    if (a[0].type() != Type::Error)
        raise(QStringLiteral("bad argument type: catch-all error object"));
    return makeString(a[0].as<ErrorObj>()->message);
}
Value fNot(Engine& e, Args a, int, void*) { return e.boolean(a[0].isNil()); }

struct Entry
{
    const char* name;
    BuiltinFn fn;
    int minArgs;
    // -1 sets no upper limit.
    int maxArgs;
};
// The functions index their arguments relying on these counts. REM reads a[0] without looking at n
// and so needs its minimum of 1, while those with a minimum of 0 handle an empty call themselves.
// Change a count only together with its function.
const Entry kEntries[] = {
    {"CAR", fCar, 1, 1}, {"CDR", fCdr, 1, 1}, {"CAAR", fCaar, 1, 1}, {"CADR", fCadr, 1, 1},
    {"CDAR", fCdar, 1, 1}, {"CDDR", fCddr, 1, 1}, {"CADDR", fCaddr, 1, 1}, {"CADAR", fCadar, 1, 1},
    {"CONS", fCons, 2, 2}, {"LIST", fList, 0, -1}, {"APPEND", fAppend, 0, -1}, {"REVERSE", fReverse, 1, 1},
    {"LENGTH", fLength, 1, 1}, {"NTH", fNth, 2, 2}, {"LAST", fLast, 1, 1}, {"MEMBER", fMember, 2, 2},
    {"ASSOC", fAssoc, 2, 2}, {"SUBST", fSubst, 3, 3},
    {"+", fAdd, 0, -1}, {"-", fSub, 0, -1}, {"*", fMul, 0, -1}, {"/", fDiv, 0, -1}, {"REM", fRem, 1, -1},
    {"1+", fInc, 1, 1}, {"1-", fDec, 1, 1}, {"ABS", fAbs, 1, 1}, {"MIN", fMin, 0, -1}, {"MAX", fMax, 0, -1},
    {"=", fEq, 1, -1}, {"/=", fNe, 1, -1}, {"<", fLt, 1, -1}, {">", fGt, 1, -1}, {"<=", fLe, 1, -1},
    {">=", fGe, 1, -1}, {"ZEROP", fZerop, 1, 1}, {"MINUSP", fMinusp, 1, 1}, {"FIX", fFix, 1, 1},
    {"FLOAT", fFloat, 1, 1}, {"SQRT", fSqrt, 1, 1}, {"EXP", fExp, 1, 1}, {"LOG", fLog, 1, 1},
    {"EXPT", fExpt, 2, 2}, {"SIN", fSin, 1, 1}, {"COS", fCos, 1, 1}, {"ATAN", fAtan, 1, 2},
    {"STRCAT", fStrcat, 0, -1}, {"STRLEN", fStrlen, 0, -1}, {"SUBSTR", fSubstr, 2, 3}, {"STRCASE", fStrcase, 1, 2},
    {"ITOA", fItoa, 1, 1}, {"ATOI", fAtoi, 1, 1}, {"ATOF", fAtof, 1, 1}, {"CHR", fChr, 1, 1}, {"ASCII", fAscii, 1, 1},
    {"TYPE", fType, 1, 1}, {"NULL", fNull, 1, 1}, {"NOT", fNot, 1, 1}, {"ATOM", fAtom, 1, 1},
    {"LISTP", fListp, 1, 1}, {"NUMBERP", fNumberp, 1, 1}, {"BOUNDP", fBoundp, 1, 1}, {"EQ", fEqP, 2, 2},
    {"EQUAL", fEqual, 2, 3}, {"SET", fSet, 2, 2},
    {"PRINC", fPrinc, 0, 2}, {"PRIN1", fPrin1, 0, 2}, {"PRINT", fPrint, 0, 2}, {"TERPRI", fTerpri, 0, 0},
    {"PROMPT", fPrompt, 1, 1},
    {"OPEN", fOpen, 2, 2}, {"CLOSE", fClose, 1, 1}, {"READ-LINE", fReadLine, 1, 1}, {"WRITE-LINE", fWriteLine, 1, 2},
    {"READ-CHAR", fReadChar, 1, 1}, {"WRITE-CHAR", fWriteChar, 1, 2},
    {"EVAL", fEval, 1, 1}, {"READ", fRead, 0, 1}, {"APPLY", fApply, 2, 2}, {"MAPCAR", fMapcar, 2, -1},
    {"LOAD", fLoad, 1, 2}, {"EXIT", fExit, 0, 0}, {"QUIT", fExit, 0, 0},
    {"VL-CATCH-ALL-APPLY", fCatchAllApply, 2, 2}, {"VL-CATCH-ALL-ERROR-P", fCatchAllErrorP, 1, 1},
    {"VL-CATCH-ALL-ERROR-MESSAGE", fCatchAllErrorMessage, 1, 1},
};
} // namespace lisplibrary_detail

void registerLanguageBuiltins(Engine& engine)
{
    // A registration replaces an earlier one of the same name, so a host that wants its own
    // version of a built-in must define it after this call.
    for (const auto& entry : lisplibrary_detail::kEntries)
        engine.defineBuiltin(QLatin1String(entry.name), entry.fn, entry.minArgs, entry.maxArgs);
    engine.setGlobal(QStringLiteral("PI"), Value::real(3.14159265358979323846));
    // The pause of a command call: a lone backslash, which waits for the
    // user's answer.
    engine.setGlobal(QStringLiteral("PAUSE"), makeString(QStringLiteral("\\")));
}

} // namespace krlisp
