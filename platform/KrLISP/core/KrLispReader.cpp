// The reader and the printer.
#include "KrLispEngine.h"
#include <cmath>
#include <charconv>
#include <cstring>
#include <limits>

namespace krlisp {

// The result is the number of characters the number takes, sign included, or 0 when none starts at
// from. A null value asks for the length alone, and *value stays untouched when the result is 0.
// For "-2.x" the result is 3 and the value -2.0.
int scanReal(const QString& text, int from, double* value)
{
    const auto digit = [&](int i) { return i < text.size() && text[i].unicode() >= '0' && text[i].unicode() <= '9'; };
    int pos = from;
    const bool negative = pos < text.size() && text[pos] == QLatin1Char('-');
    if (pos < text.size() && (text[pos] == QLatin1Char('-') || text[pos] == QLatin1Char('+')))
        ++pos;
    // from_chars accepts no leading plus, so the text handed to it starts after the sign, and the
    // sign is applied to the result at the end.
    const int mantissa = pos;
    int digits = 0;
    while (digit(pos))
        ++pos, ++digits;
    if (pos < text.size() && text[pos] == QLatin1Char('.')) {
        ++pos;
        while (digit(pos))
            ++pos, ++digits;
    }
    // A digit on either side of the point is enough: ".5" and "2." pass, a lone "." or "-" does
    // not.
    if (digits == 0)
        return 0;
    if (pos < text.size() && (text[pos] == QLatin1Char('e') || text[pos] == QLatin1Char('E'))) {
        // The exponent is tried at a separate position, and pos follows when at least one digit is
        // there. In "1e+" the number ends after the 1 and the result is 1.
        int e = pos + 1;
        if (e < text.size() && (text[e] == QLatin1Char('-') || text[e] == QLatin1Char('+')))
            ++e;
        if (digit(e)) {
            while (digit(e))
                ++e;
            pos = e;
        }
    }
    if (value) {
        const QByteArray latin = text.mid(mantissa, pos - mantissa).toLatin1();
        double d = 0;
        // from_chars does not depend on the locale. When the number is out of range it leaves d as
        // it was, so the branch below has to set it.
        const auto [end, error] = std::from_chars(latin.constData(), latin.constData() + latin.size(), d);
        (void)end;
        if (error == std::errc::result_out_of_range) {
            // Too large for a real, or too small: the exponent's sign says which.
            const int e = latin.indexOf('e') >= 0 ? latin.indexOf('e') : latin.indexOf('E');
            const bool tiny = e >= 0 && e + 1 < latin.size() && latin[e + 1] == '-';
            // So "1e400" becomes the largest double and "1e-400" becomes 0; neither turns into an
            // infinity.
            d = tiny ? 0.0 : std::numeric_limits<double>::max();
        }
        *value = negative ? -d : d;
    }
    return pos - from;
}

namespace lispreader_detail {
// Bounds the recursion of the reader and of printTo alike: the reader raises an error beyond it,
// the printer writes "(...)".
constexpr int kMaxNesting = 1000;

bool isDelimiter(QChar c)
{
    // A token runs up to one of these, so a'b reads as a symbol and then a quoted one. The point
    // and the bar are not among them and may stand inside a token.
    return c.isSpace() || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('\'') ||
           c == QLatin1Char('"') || c == QLatin1Char(';');
}

class Reader
{
public:
    // The text is held by reference and must outlive the reader.
    Reader(Engine& e, const QString& text) : m_engine(e), m_text(text) {}

    // False at the end of the text.
    bool next(Value& out)
    {
        // Skipping comes before the test for the end; otherwise a text that ends in blanks or a
        // comment would reach readExpr and raise "unexpected end of input".
        skipBlank();
        if (m_pos >= m_text.size())
            return false;
        out = readExpr(0);
        return true;
    }

private:
    [[noreturn]] void fail(const QString& what, int line) const
    {
        raise(QStringLiteral("%1 on line %2").arg(what).arg(line));
    }

    void skipBlank()
    {
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            // The line feed is tested before isSpace, which matches it too; the other way round no
            // line would be counted.
            if (c == QLatin1Char('\n')) {
                ++m_line;
                ++m_pos;
            } else if (c.isSpace()) {
                ++m_pos;
            } else if (c == QLatin1Char(';')) {
                if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == QLatin1Char('|')) {
                    const int start = m_line;
                    // Both characters are stepped over, so the bar that opens the comment cannot
                    // also close it: ";|;" is still open.
                    m_pos += 2;
                    for (;;) {
                        // The closing mark takes two characters, so a single one left cannot close
                        // the comment. The error names the line where the comment began.
                        if (m_pos + 1 >= m_text.size())
                            fail(QStringLiteral("unterminated comment"), start);
                        if (m_text[m_pos] == QLatin1Char('|') && m_text[m_pos + 1] == QLatin1Char(';')) {
                            m_pos += 2;
                            break;
                        }
                        if (m_text[m_pos] == QLatin1Char('\n'))
                            ++m_line;
                        ++m_pos;
                    }
                } else {
                    // Stops in front of the line feed and leaves it to the outer loop, which
                    // counts it.
                    while (m_pos < m_text.size() && m_text[m_pos] != QLatin1Char('\n'))
                        ++m_pos;
                }
            } else {
                break;
            }
        }
    }

    Value readExpr(int nesting)
    {
        // Lists and quotes both add a level, so a long run of quote marks is bounded as well.
        if (nesting > kMaxNesting)
            fail(QStringLiteral("expression nested too deeply"), m_line);
        skipBlank();
        if (m_pos >= m_text.size())
            fail(QStringLiteral("unexpected end of input"), m_line);
        const QChar c = m_text[m_pos];
        if (c == QLatin1Char('(')) {
            ++m_pos;
            return readList(nesting + 1);
        }
        // readList takes the parenthesis that closes a list. One met here has no list to close or
        // stands where an element is due, as in "(1 . )".
        if (c == QLatin1Char(')'))
            fail(QStringLiteral("unexpected \")\""), m_line);
        if (c == QLatin1Char('\'')) {
            ++m_pos;
            skipBlank();
            if (m_pos >= m_text.size())
                fail(QStringLiteral("nothing after a quote"), m_line);
            // The quote mark is shorthand: 'a becomes the list (QUOTE A).
            Value quoted = readExpr(nesting + 1);
            return cons(m_engine.intern(QStringLiteral("QUOTE")), cons(std::move(quoted), Value()));
        }
        if (c == QLatin1Char('"'))
            return readString();
        return readAtom();
    }

    Value readList(int nesting)
    {
        const int start = m_line;
        ListBuilder items;
        for (;;) {
            skipBlank();
            if (m_pos >= m_text.size())
                fail(QStringLiteral("unterminated list"), start);
            const QChar c = m_text[m_pos];
            if (c == QLatin1Char(')')) {
                ++m_pos;
                return items.take();
            }
            // A dotted pair: a lone "." before the last element.
            if (c == QLatin1Char('.') && (m_pos + 1 >= m_text.size() || isDelimiter(m_text[m_pos + 1]))) {
                ++m_pos;
                // A list as the tail simply continues this one: "(1 . (2 3))" reads as (1 2 3).
                Value tail = readExpr(nesting);
                skipBlank();
                if (m_pos >= m_text.size() || m_text[m_pos] != QLatin1Char(')'))
                    fail(QStringLiteral("malformed dotted pair"), m_line);
                ++m_pos;
                return items.take(std::move(tail));
            }
            // The elements share one nesting level, so kMaxNesting limits the depth of a list and
            // not its length.
            items.add(readExpr(nesting));
        }
    }

    Value readString()
    {
        const int start = m_line;
        ++m_pos;
        QString s;
        for (;;) {
            if (m_pos >= m_text.size())
                fail(QStringLiteral("unterminated string"), start);
            QChar c = m_text[m_pos++];
            if (c == QLatin1Char('"'))
                return makeString(s);
            // A line break inside a string is kept as text, but it must still be counted for later
            // error messages.
            if (c == QLatin1Char('\n'))
                ++m_line;
            if (c != QLatin1Char('\\')) {
                s += c;
                continue;
            }
            if (m_pos >= m_text.size())
                fail(QStringLiteral("unterminated string"), start);
            c = m_text[m_pos++];
            switch (c.unicode()) {
            case 'n': s += QLatin1Char('\n'); break;
            case 'r': s += QLatin1Char('\r'); break;
            case 't': s += QLatin1Char('\t'); break;
            case 'e': s += QChar(27); break;
            default:
                if (c >= QLatin1Char('0') && c <= QLatin1Char('7')) {
                    // One to three octal digits are taken. For "\101" code goes 1, then 1 * 8 + 0
                    // = 8, then 8 * 8 + 1 = 65, the letter A.
                    int code = c.unicode() - '0';
                    for (int k = 0; k < 2 && m_pos < m_text.size() && m_text[m_pos] >= QLatin1Char('0') &&
                                    m_text[m_pos] <= QLatin1Char('7');
                         ++k)
                        code = code * 8 + (m_text[m_pos++].unicode() - '0');
                    s += QChar(code);
                } else {
                    if (c == QLatin1Char('\n'))
                        ++m_line;
                    s += c;
                }
            }
        }
    }

    Value readAtom()
    {
        // readExpr has already dealt with the delimiters, so the token has at least one character
        // and the reader moves on.
        const int begin = m_pos;
        while (m_pos < m_text.size() && !isDelimiter(m_text[m_pos]))
            ++m_pos;
        const QString token = m_text.mid(begin, m_pos - begin);
        if (token.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0)
            return Value();
        bool ok = false;
        const qlonglong i = token.toLongLong(&ok, 10);
        // 2147483647 stays an integer; 2147483648 fails this test and is read below as the real
        // 2147483648.0.
        if (ok && i >= INT32_MIN && i <= INT32_MAX)
            return Value::integer(std::int32_t(i));
        // Reals: 1.5, .5, 1e3, -2.; an integer beyond 32 bits reads as a real.
        if (!token.isEmpty() && (token[0].isDigit() || token[0] == QLatin1Char('.') || token[0] == QLatin1Char('-') ||
                                 token[0] == QLatin1Char('+'))) {
            double d = 0;
            // The number must fill the whole token. In "1+" it covers one character of two, so the
            // token goes on and ends as a symbol.
            if (scanReal(token, 0, &d) == token.size())
                return Value::real(d);
            d = token.toDouble(&ok); // inf and nan, as the printer writes them
            if (ok)
                return Value::real(d);
        }
        // The token is passed on as written; the folding to upper case happens in intern.
        return m_engine.intern(token);
    }

    Engine& m_engine;
    const QString& m_text;
    int m_pos = 0;
    int m_line = 1;
};

QString printReal(double d)
{
    if (std::isnan(d))
        return QStringLiteral("nan");
    if (std::isinf(d))
        return d < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // The shortest text that reads back the same number.
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, d).ptr;
    QString s = QString::fromLatin1(buffer, int(end - buffer));
    const int e = s.indexOf(QLatin1Char('e'));
    // The ".0" keeps a real from reading back as an integer: 1000 prints as "1000.0", and "1e+20"
    // gets it before the exponent, "1.0e+20".
    if (!s.contains(QLatin1Char('.')))
        s.insert(e < 0 ? s.size() : e, QStringLiteral(".0"));
    return s;
}

QString quoteString(const QString& text)
{
    // Writes the escapes that readString undoes, so a string printed this way reads back
    // unchanged.
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case 27: out += QStringLiteral("\\e"); break;
        default:
            // The code is padded to three octal digits because readString takes up to three.
            // Character 1 followed by a "5" is written "\0015" and reads back as the same two
            // characters.
            if (c.unicode() < 32)
                out += QStringLiteral("\\%1").arg(c.unicode(), 3, 8, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

void printTo(QString& out, const Value& v, bool readable, int depth)
{
    switch (v.type()) {
    case Type::Nil: out += QStringLiteral("nil"); return;
    case Type::Int: out += QString::number(v.asInt()); return;
    case Type::Real: out += printReal(v.asReal()); return;
    case Type::Str: out += readable ? quoteString(v.as<StrObj>()->text) : v.as<StrObj>()->text; return;
    case Type::Sym: out += v.as<SymObj>()->name; return;
    case Type::Ename:
        out += QStringLiteral("<Entity name: %1>").arg(v.as<NameObj>()->words[1], 0, 16);
        return;
    case Type::Pickset:
        out += QStringLiteral("<Selection set: %1>").arg(v.as<NameObj>()->words[0], 0, 16);
        return;
    case Type::File: out += QStringLiteral("<File>"); return;
    case Type::Subr: out += QStringLiteral("<Subr: %1>").arg(v.as<SubrObj>()->name); return;
    case Type::ExSubr: out += QStringLiteral("<Exsubr: %1>").arg(v.as<ExSubrObj>()->name); return;
    case Type::Error: out += QStringLiteral("<Error: %1>").arg(v.as<ErrorObj>()->message); return;
    case Type::Cons: break;
    }
    if (depth > kMaxNesting) {
        out += QStringLiteral("(...)");
        return;
    }
    out += QLatin1Char('(');
    Value rest = v;
    bool first = true;
    // The loop follows the cdr and recursion goes into the car, so a long list costs no stack and
    // depth grows with nesting alone.
    while (rest.type() == Type::Cons) {
        if (!first)
            out += QLatin1Char(' ');
        first = false;
        printTo(out, car(rest), readable, depth + 1);
        rest = cdr(rest);
    }
    // A chain that ends in something other than nil is printed as a dotted pair, as in (1 . 2).
    if (!rest.isNil()) {
        out += QStringLiteral(" . ");
        printTo(out, rest, readable, depth + 1);
    }
    out += QLatin1Char(')');
}
} // namespace lispreader_detail

std::vector<Value> Engine::readAll(const QString& text)
{
    lispreader_detail::Reader reader(*this, text);
    std::vector<Value> forms;
    Value v;
    // A fault in a later form raises out of this loop, so the caller gets none of the forms read
    // before it.
    while (reader.next(v))
        forms.push_back(v);
    return forms;
}

Value Engine::readOne(const QString& text)
{
    lispreader_detail::Reader reader(*this, text);
    Value v;
    // Text after the first form is ignored. A text without a form leaves v as nil, the same answer
    // as for the text "nil".
    reader.next(v);
    return v;
}

QString Engine::print(const Value& value, bool readable) const
{
    QString out;
    lispreader_detail::printTo(out, value, readable, 0);
    return out;
}

} // namespace krlisp
