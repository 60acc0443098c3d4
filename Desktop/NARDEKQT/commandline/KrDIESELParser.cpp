#include "KrDIESELParser.h"
#include "KrDatabase.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrHvtWrapper.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrCommandToken.h"
#include "KrTimer.h"
#include "KrUtils.h"
#include "OdSysVarDict.h"
#include "OdTimeStamp.h"
#include <QStringList>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace {

const QString kDieselOverflow = QStringLiteral(" $(++)");
constexpr int kDieselLimit = CKrDIESELParser::kMaxOutput;
// Longest number text kept (the rest of the level's limit then applies).
constexpr int kDieselNumberLimit = 255;

// The process-wide EVAL nesting count (GUI thread).
int g_dieselEvalNesting = 0;

struct DieselContext
{
    CKrDocument* document = nullptr;
    OdDbDatabasePtr database;
    bool databaseMade = false;
    bool databaseFailed = false;
};

bool dieselEvaluateText(DieselContext& ctx, const QString& in, QString& out);

// Numbers are read and written in the C library's "C" form whatever the
// locale of the process is (a decimal point, never a comma).
class DieselCLocale
{
public:
    DieselCLocale()
    {
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        m_previous = cLocale ? uselocale(cLocale) : locale_t(nullptr);
    }
    ~DieselCLocale()
    {
        if (m_previous)
            uselocale(m_previous);
    }
    DieselCLocale(const DieselCLocale&) = delete;
    DieselCLocale& operator=(const DieselCLocale&) = delete;

private:
    locale_t m_previous;
};

// An argument evaluated and read as a real ("%lf"): leading white space
// skipped, text after the number ignored.
// An argument evaluated to a narrow copy that the C library's number readers
// take; false when the argument does not evaluate.
bool dieselEvaluateAscii(DieselContext& ctx, const QString& argument, QByteArray& ascii)
{
    QString text;
    if (!dieselEvaluateText(ctx, argument, text))
        return false;
    ascii = text.toLatin1();
    return true;
}

bool dieselReadReal(DieselContext& ctx, const QString& argument, double& value)
{
    QByteArray ascii;
    if (!dieselEvaluateAscii(ctx, argument, ascii))
        return false;
    DieselCLocale c;
    char* end = nullptr;
    value = std::strtod(ascii.constData(), &end);
    return end != ascii.constData();
}

// An argument evaluated and read as a 32-bit integer ("%i": decimal,
// hexadecimal after "0x", octal after a leading "0"); a number outside the
// 32-bit range does not read.
bool dieselReadInt(DieselContext& ctx, const QString& argument, int& value)
{
    QByteArray ascii;
    if (!dieselEvaluateAscii(ctx, argument, ascii))
        return false;
    DieselCLocale c;
    char* end = nullptr;
    errno = 0;
    const long long read = std::strtoll(ascii.constData(), &end, 0);
    if (end == ascii.constData() || errno == ERANGE || read < std::numeric_limits<int>::min() ||
        read > std::numeric_limits<int>::max())
        return false;
    value = int(read);
    return true;
}

// A real as "%.12f" with trailing zeros cut (never the first digit after
// the point, and a lone ".0" dropped). A value whose text would not fit,
// infinity included, gives the overflow marker and false.
bool dieselFormatNumber(double value, QString& result)
{
    if (std::isinf(value)) {
        result = kDieselOverflow;
        return false;
    }
    char buffer[512];
    int length;
    {
        DieselCLocale c;
        length = std::snprintf(buffer, sizeof buffer, "%.12f", value);
    }
    if (length < 0 || length > kDieselNumberLimit) {
        result = kDieselOverflow;
        return false;
    }
    QString text = QString::fromLatin1(buffer, length);
    if (!text.contains(QLatin1Char('E')) && text.contains(QLatin1Char('.'))) {
        const int point = text.indexOf(QLatin1Char('.'));
        int keep = text.size();
        while (keep > point + 2 && text.at(keep - 1) == QLatin1Char('0'))
            --keep;
        text.truncate(keep);
        if (text.size() > 2 && text.endsWith(QLatin1String(".0")))
            text.chop(2);
    }
    result = text;
    return true;
}

// The handler's answer: 0 the arguments do not suit, 1 success, 2 an error
// text of the handler's own is the result.
int dieselNumber(double value, QString& result) { return dieselFormatNumber(value, result) ? 1 : 2; }

using DieselHandler = int (*)(DieselContext&, const QStringList&, QString&);

// --- arithmetic and comparison --------------------------------------------

template <typename Op>
int dieselFold(DieselContext& ctx, const QStringList& args, QString& result, double empty, Op op)
{
    if (args.isEmpty())
        return dieselNumber(empty, result);
    double total = 0;
    for (int i = 0; i < args.size(); ++i) {
        double v;
        if (!dieselReadReal(ctx, args.at(i), v))
            return 0;
        total = i == 0 ? v : op(total, v);
    }
    return dieselNumber(total, result);
}

int dieselAdd(DieselContext& c, const QStringList& a, QString& r)
{
    return dieselFold(c, a, r, 0, [](double x, double y) { return x + y; });
}
int dieselSubtract(DieselContext& c, const QStringList& a, QString& r)
{
    return dieselFold(c, a, r, 0, [](double x, double y) { return x - y; });
}
int dieselMultiply(DieselContext& c, const QStringList& a, QString& r)
{
    return dieselFold(c, a, r, 1, [](double x, double y) { return x * y; });
}
int dieselDivide(DieselContext& c, const QStringList& a, QString& r)
{
    return dieselFold(c, a, r, 1, [](double x, double y) { return x / y; });
}

template <typename Cmp>
int dieselCompare(DieselContext& ctx, const QStringList& args, QString& result, Cmp cmp)
{
    double a, b;
    if (args.size() != 2 || !dieselReadReal(ctx, args.at(0), a) || !dieselReadReal(ctx, args.at(1), b))
        return 0;
    result = cmp(a, b) ? QStringLiteral("1") : QStringLiteral("0");
    return 1;
}

int dieselEqual(DieselContext& c, const QStringList& a, QString& r)
{
    return dieselCompare(c, a, r, [](double x, double y) { return std::fabs(x - y) < 1e-10; });
}
int dieselLess(DieselContext& c, const QStringList& a, QString& r)
{
    return dieselCompare(c, a, r, [](double x, double y) { return x < y; });
}
int dieselGreater(DieselContext& c, const QStringList& a, QString& r)
{
    return dieselCompare(c, a, r, [](double x, double y) { return x > y; });
}
int dieselNotEqual(DieselContext& c, const QStringList& a, QString& r)
{
    return dieselCompare(c, a, r, [](double x, double y) { return std::fabs(x - y) >= 1e-10; });
}
int dieselLessEqual(DieselContext& c, const QStringList& a, QString& r)
{
    return dieselCompare(c, a, r, [](double x, double y) { return x <= y; });
}
int dieselGreaterEqual(DieselContext& c, const QStringList& a, QString& r)
{
    return dieselCompare(c, a, r, [](double x, double y) { return x >= y; });
}

// --- integers -----------------------------------------------------------------

template <typename Op>
int dieselBits(DieselContext& ctx, const QStringList& args, QString& result, int empty, Op op)
{
    int total = empty;
    for (int i = 0; i < args.size(); ++i) {
        int v;
        if (!dieselReadInt(ctx, args.at(i), v))
            return 0;
        total = i == 0 ? v : op(total, v);
    }
    result = QString::number(total);
    return 1;
}

int dieselAnd(DieselContext& c, const QStringList& a, QString& r)
{
    return dieselBits(c, a, r, 1, [](int x, int y) { return x & y; });
}
int dieselOr(DieselContext& c, const QStringList& a, QString& r)
{
    return dieselBits(c, a, r, 0, [](int x, int y) { return x | y; });
}
int dieselXor(DieselContext& c, const QStringList& a, QString& r)
{
    return dieselBits(c, a, r, 0, [](int x, int y) { return x ^ y; });
}

// The value cut toward zero; one beyond the 32-bit range (or no number)
// does not suit.
int dieselFix(DieselContext& ctx, const QStringList& args, QString& result)
{
    double v;
    if (args.size() != 1 || !dieselReadReal(ctx, args.at(0), v))
        return 0;
    const double cut = std::trunc(v);
    if (!(cut >= double(std::numeric_limits<int>::min()) && cut <= double(std::numeric_limits<int>::max())))
        return 0;
    result = QString::number(int(cut));
    return 1;
}

// --- texts ------------------------------------------------------------------------

int dieselEq(DieselContext& ctx, const QStringList& args, QString& result)
{
    QString a, b;
    if (args.size() != 2 || !dieselEvaluateText(ctx, args.at(0), a) || !dieselEvaluateText(ctx, args.at(1), b))
        return 0;
    result = a == b ? QStringLiteral("1") : QStringLiteral("0");
    return 1;
}

int dieselEval(DieselContext& ctx, const QStringList& args, QString& result)
{
    if (g_dieselEvalNesting >= CKrDIESELParser::kMaxEvalNesting || args.size() != 1)
        return 0;
    QString text;
    if (!dieselEvaluateText(ctx, args.at(0), text))
        return 0;
    ++g_dieselEvalNesting;
    const bool ok = dieselEvaluateText(ctx, text, result);
    --g_dieselEvalNesting;
    return ok ? 1 : 0;
}

int dieselIf(DieselContext& ctx, const QStringList& args, QString& result)
{
    int condition;
    if (args.size() < 2 || args.size() > 3 || !dieselReadInt(ctx, args.at(0), condition))
        return 0;
    result.clear();
    if (condition != 0)
        return dieselEvaluateText(ctx, args.at(1), result) ? 1 : 0;
    if (args.size() == 3)
        return dieselEvaluateText(ctx, args.at(2), result) ? 1 : 0;
    return 1;
}

int dieselIndex(DieselContext& ctx, const QStringList& args, QString& result)
{
    int n;
    QString list;
    if (args.size() != 2 || !dieselReadInt(ctx, args.at(0), n) || n < 0 ||
        !dieselEvaluateText(ctx, args.at(1), list))
        return 0;
    const QStringList items = list.split(QLatin1Char(','));
    result = n < items.size() ? items.at(n) : QString();
    return 1;
}

int dieselNth(DieselContext& ctx, const QStringList& args, QString& result)
{
    int n;
    if (args.size() < 2 || !dieselReadInt(ctx, args.at(0), n) || n < 0 || n >= args.size() - 1)
        return 0;
    return dieselEvaluateText(ctx, args.at(n + 1), result) ? 1 : 0;
}

int dieselStrfill(DieselContext& ctx, const QStringList& args, QString& result)
{
    QString text;
    int count;
    if (args.size() != 2 || !dieselEvaluateText(ctx, args.at(0), text) || !dieselReadInt(ctx, args.at(1), count))
        return 0;
    result.clear();
    for (int i = 0; i < count; ++i) {
        if (result.size() + text.size() >= kDieselLimit) {
            result = kDieselOverflow;
            return 2;
        }
        result += text;
    }
    return 1;
}

int dieselStrlen(DieselContext& ctx, const QStringList& args, QString& result)
{
    QString text;
    if (args.size() != 1 || !dieselEvaluateText(ctx, args.at(0), text))
        return 0;
    result = QString::number(text.size());
    return 1;
}

int dieselSubstr(DieselContext& ctx, const QStringList& args, QString& result)
{
    QString text;
    int start, length = 257;
    if (args.size() < 2 || args.size() > 3 || !dieselEvaluateText(ctx, args.at(0), text) ||
        !dieselReadInt(ctx, args.at(1), start) || (args.size() == 3 && !dieselReadInt(ctx, args.at(2), length)))
        return 0;
    result.clear();
    if (start >= 1 && start <= text.size() && length >= 1)
        result = text.mid(start - 1, length);
    return 1;
}

int dieselUpper(DieselContext& ctx, const QStringList& args, QString& result)
{
    if (args.size() != 1 || !dieselEvaluateText(ctx, args.at(0), result))
        return 0;
    result = result.toUpper();
    return 1;
}

// --- date, time and environment ----------------------------------------------------

QString dieselTwoDigits(int value) { return QString::asprintf("%02d", value); }

int dieselEdtime(DieselContext& ctx, const QStringList& args, QString& result)
{
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    double date;
    QString picture;
    if (args.size() != 2 || !dieselReadReal(ctx, args.at(0), date) ||
        !dieselEvaluateText(ctx, args.at(1), picture))
        return 0;
    OdTimeStamp stamp;
    if (std::fabs(date) < 1e-10)
        stamp.getUniversalTime();
    else
        stamp.setJulianFraction(date); // with its fraction: the time of day it holds
    stamp.universalToLocal();
    short month, day, year, hour, minute, second, msec;
    stamp.getDate(month, day, year);
    stamp.getTime(hour, minute, second, msec);
    const int weekday = stamp.weekday();
    const int hour24 = hour;
    int shownHour = hour;
    for (const char* form : {"AM/PM", "A/P", "am/pm", "a/p"}) {
        if (picture.contains(QLatin1String(form))) {
            shownHour = hour % 12 == 0 ? 12 : hour % 12;
            break;
        }
    }
    month = short(qBound(1, int(month), 12));
    result.clear();
    int at = 0;
    const auto matches = [&](const char* token) {
        const QLatin1String t(token);
        return picture.midRef(at, t.size()).compare(t, Qt::CaseInsensitive) == 0;
    };
    while (at < picture.size()) {
        if (result.size() > kDieselLimit) {
            result += kDieselOverflow;
            return 2;
        }
        const auto meridian = [&](int length) {
            const bool lower = picture.at(at).isLower();
            const QChar letter = QLatin1Char(hour24 < 12 ? 'A' : 'P');
            result += lower ? letter.toLower() : letter;
            if (length == 5)
                result += picture.at(at + 4);
            at += length;
        };
        if (matches("MONTH"))
            result += QLatin1String(kMonths[month - 1]), at += 5;
        else if (matches("MON"))
            result += QLatin1String(kMonths[month - 1], 3), at += 3;
        else if (matches("DDDD"))
            result += QLatin1String(kDays[weekday]), at += 4;
        else if (matches("DDD"))
            result += QLatin1String(kDays[weekday], 3), at += 3;
        else if (matches("AM/PM"))
            meridian(5);
        else if (matches("A/P"))
            meridian(3);
        else if (matches("YYYY"))
            result += dieselTwoDigits(year), at += 4;
        else if (matches("DD"))
            result += dieselTwoDigits(day), at += 2;
        else if (matches("HH"))
            result += dieselTwoDigits(shownHour), at += 2;
        else if (matches("MM"))
            result += dieselTwoDigits(minute), at += 2;
        else if (matches("MO"))
            result += dieselTwoDigits(month), at += 2;
        else if (matches("SS"))
            result += dieselTwoDigits(second), at += 2;
        else if (matches("YY"))
            result += dieselTwoDigits(year % 100), at += 2;
        else if (matches("D"))
            result += QString::number(day), at += 1;
        else if (matches("H"))
            result += QString::number(shownHour), at += 1;
        else if (matches("M"))
            result += QString::number(month), at += 1;
        else
            result += picture.at(at++);
    }
    return 1;
}

int dieselGetenv(DieselContext& ctx, const QStringList& args, QString& result)
{
    QString name;
    if (args.size() != 1 || !dieselEvaluateText(ctx, args.at(0), name))
        return 0;
    result = CKrUtilsBase::getenv(CKrString(name));
    if (result.size() >= kDieselLimit) {
        result = kDieselOverflow;
        return 2;
    }
    return 1;
}

int dieselTime(DieselContext&, const QStringList& args, QString& result)
{
    if (!args.isEmpty())
        return 0;
    const OdTimeStamp now(OdTimeStamp::kInitUniversalTime);
    result = QString::number(qlonglong(now.packedValue()));
    return 1;
}

// --- drawing values ------------------------------------------------------------------

// The document's database, else one default drawing per evaluation (null
// when the program has none to make). False when making it failed: a
// caption must not throw into whoever paints it.
bool dieselDatabase(DieselContext& ctx, OdDbDatabase*& database)
{
    if (!ctx.database && !ctx.databaseMade) {
        ctx.databaseMade = true;
        CKrSystemServices* services = GetKrSystemServices();
        CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
        if (host) {
            try {
                OdDbDatabasePtr made = host->createDatabase(true, OdDb::kEnglish);
                if (dynamic_cast<CKrDatabase*>(made.get()))
                    ctx.database = made;
            } catch (...) {
                ctx.databaseFailed = true;
            }
        }
    }
    database = ctx.database.get();
    return !ctx.databaseFailed;
}

int dieselGetvar(DieselContext& ctx, const QStringList& args, QString& result)
{
    OdDbDatabase* database = nullptr;
    if (!dieselDatabase(ctx, database))
        return 0;
    result.clear();
    if (!database)
        return 1;
    QString name;
    if (args.size() != 1 || !dieselEvaluateText(ctx, args.at(0), name))
        return 0;
    const auto trimmed = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('"') || c == QLatin1Char('\'');
    };
    int from = 0, to = name.size();
    while (from < to && trimmed(name.at(from)))
        ++from;
    while (to > from && trimmed(name.at(to - 1)))
        --to;
    name = name.mid(from, to - from).toUpper();
    const OdSysVarInfoPtr info = odSysVarDictionary()->findInfo(OdString(name));
    if (info.isNull())
        return 0;
    OdResBufPtr value;
    try {
        value = info->getValue(database);
        if (value.isNull())
            return 0;
        if (info->m_mapper)
            info->m_mapper(database, value.get(), 0);
    } catch (...) {
        return 0;
    }
    result = KrShownValueText(*value);
    if (result.size() >= kDieselLimit) {
        result = kDieselOverflow;
        return 2;
    }
    return 1;
}

// RTOS and ANGTOS: value, unit mode (2) and precision (2) through the C
// interface of the active document.
int dieselConvert(DieselContext& ctx, const QStringList& args, QString& result, bool angle)
{
    double values[3] = {0, 2, 2};
    if (args.isEmpty() || args.size() > 3)
        return 0;
    for (int i = 0; i < args.size(); ++i)
        if (!dieselReadReal(ctx, args.at(i), values[i]))
            return 0;
    for (int i = 1; i < 3; ++i) {
        if (!(std::fabs(values[i]) < 1e9))
            return 0;
        values[i] = std::trunc(values[i]);
    }
    result.clear();
    CKrSystemServices* services = GetKrSystemServices();
    CKrDocument* active = nullptr;
    try {
        active = services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
    } catch (...) {
        active = nullptr;
    }
    CHvtWrapper* api = active ? active->GetHvtWrapper() : nullptr;
    if (!api)
        return 1;
    wchar_t text[256] = {};
    const int status = angle ? api->AngleToStringW(values[0], int(values[1]), int(values[2]), text, 256)
                             : api->RealToStringW(values[0], int(values[1]), int(values[2]), text, 256);
    if (status == 5100)
        result = QString::fromWCharArray(text);
    return 1;
}

int dieselRtos(DieselContext& c, const QStringList& a, QString& r) { return dieselConvert(c, a, r, false); }
int dieselAngtos(DieselContext& c, const QStringList& a, QString& r) { return dieselConvert(c, a, r, true); }

struct DieselFunction
{
    DieselHandler handler;
    const char* name;
};

const DieselFunction kDieselFunctions[] = {
    {dieselAdd, "+"},        {dieselSubtract, "-"},     {dieselMultiply, "*"},  {dieselDivide, "/"},
    {dieselEqual, "="},      {dieselLess, "<"},         {dieselGreater, ">"},   {dieselNotEqual, "!="},
    {dieselLessEqual, "<="}, {dieselGreaterEqual, ">="}, {dieselAnd, "AND"},     {dieselEq, "EQ"},
    {dieselEval, "EVAL"},    {dieselFix, "FIX"},        {dieselIf, "IF"},       {dieselIndex, "INDEX"},
    {dieselNth, "NTH"},      {dieselOr, "OR"},          {dieselStrfill, "STRFILL"}, {dieselStrlen, "STRLEN"},
    {dieselSubstr, "SUBSTR"}, {dieselUpper, "UPPER"},   {dieselXor, "XOR"},     {dieselEdtime, "EDTIME"},
    {dieselGetenv, "GETENV"}, {dieselTime, "TIME"},     {dieselGetvar, "GETVAR"}, {dieselRtos, "RTOS"},
    {dieselAngtos, "ANGTOS"},
};

// --- the evaluation levels ------------------------------------------------------------

// Splits a call from the "(" at open: the name and up to nine arguments,
// unquoted, parentheses kept. next is the position after the closing ")".
bool dieselSplitCall(const QString& in, int open, QStringList& parts, int& next)
{
    parts.clear();
    QString current;
    int depth = 0;
    int area = 0; // characters of the area, one terminator per ended part
    bool quoted = false;
    const int n = in.size();
    for (int i = open + 1; i < n; ++i) {
        const QChar c = in.at(i);
        if (c == QLatin1Char('"')) {
            if (quoted && i + 1 < n && in.at(i + 1) == QLatin1Char('"')) {
                current += c;
                ++i;
                ++area;
            } else {
                quoted = !quoted;
            }
        } else if (c == QLatin1Char('(')) {
            current += c;
            ++area;
            if (!quoted)
                ++depth;
        } else if (c == QLatin1Char(')') && !quoted) {
            if (depth == 0) {
                parts << current;
                next = i + 1;
                return true;
            }
            --depth;
            current += c;
            ++area;
        } else if (c == QLatin1Char(',') && !quoted && depth == 0) {
            if (parts.size() == 9)
                return false;
            parts << current;
            current.clear();
            ++area;
        } else {
            current += c;
            ++area;
        }
        if (area >= kDieselLimit + 1)
            return false;
    }
    return false;
}

// One call from the "(" at open: 0 syntax error, 1 success, 2 error text.
int dieselEvaluateCall(DieselContext& ctx, const QString& in, int open, QString& callText, int& next)
{
    QStringList parts;
    if (!dieselSplitCall(in, open, parts, next))
        return 0;
    QString name;
    if (!dieselEvaluateText(ctx, parts.at(0), name))
        return 0;
    name = name.toUpper();
    for (const DieselFunction& function : kDieselFunctions) {
        if (name != QLatin1String(function.name))
            continue;
        QString result;
        const int status = function.handler(ctx, parts.mid(1), result);
        if (status == 0) {
            callText = QStringLiteral(" $(%1,??) ").arg(name);
            return 2;
        }
        callText = result;
        return status;
    }
    callText = QStringLiteral(" $(%1)?? ").arg(name);
    return 2;
}

bool dieselEvaluateText(DieselContext& ctx, const QString& in, QString& out)
{
    out.clear();
    bool quoted = false;
    const int n = in.size();
    int i = 0;
    while (i < n) {
        const QChar c = in.at(i);
        if (c == QLatin1Char('"')) {
            if (quoted && i + 1 < n && in.at(i + 1) == QLatin1Char('"')) {
                out += c;
                i += 2;
            } else {
                quoted = !quoted;
                ++i;
                continue;
            }
        } else if (!quoted && c == QLatin1Char('$') && i + 1 < n && in.at(i + 1) == QLatin1Char('(')) {
            QString callText;
            int next = n;
            const int status = dieselEvaluateCall(ctx, in, i + 1, callText, next);
            if (status == 0) {
                out += QLatin1String("$?");
                return false;
            }
            if (out.size() + callText.size() > kDieselLimit) {
                out += kDieselOverflow;
                return false;
            }
            out += callText;
            if (status == 2)
                return false;
            i = next;
            continue;
        } else {
            out += c;
            ++i;
        }
        if (out.size() >= kDieselLimit + 1) {
            out += kDieselOverflow;
            return true;
        }
    }
    return !quoted;
}

} // namespace

CKrDIESELParser::CKrDIESELParser(CKrDocument* document, int quiet)
    : m_document(document), m_quiet(std::uint8_t(quiet != 0 ? 1 : 0))
{
}

CKrString CKrDIESELParser::ParseString(const CKrString& input)
{
    CKrIncrementalTimerHelper timer(CKrString(QStringLiteral("CKrDIESELParser::ParseString")));
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    const bool trace = m_quiet == 0 && m_document && host && (host->getMENUECHO() & 8) != 0;
    if (trace) {
        services->WriteMessage(CKrString(QStringLiteral("$M= input:")), m_document);
        services->WriteMessage(input, m_document);
    }
    DieselContext ctx;
    ctx.document = m_document;
    if (m_document)
        ctx.database = m_document->GetDatabase();
    QString result;
    dieselEvaluateText(ctx, input, result);
    ctx.database = OdDbDatabasePtr();
    if (trace)
        services->WriteMessage(CKrString(QStringLiteral("$M= output:") + result), m_document);
    return CKrString(result);
}
