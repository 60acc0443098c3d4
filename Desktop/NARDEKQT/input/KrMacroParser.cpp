#include "KrMacroParser.h"

namespace {
bool controlAt(const QString& text, int at, char letter)
{
    return at + 1 < text.size() && text.at(at) == QLatin1Char('^') &&
           text.at(at + 1).toUpper() == QLatin1Char(letter);
}
} // namespace

CKrMacroParser::CKrMacroParser(CKrDocument* document, const CKrCommandExpressionPtr& expression)
    : CKrCommandParser(document, expression)
{
}

bool CKrMacroParser::NextToken(const QString& text, CKrString& token, int& used)
{
    const int n = text.size();
    token.clear();
    if (n == 0) {
        used = 0;
        return true; // an empty text is an Enter
    }
    int i = 0;
    while (controlAt(text, i, 'P')) {
        SetCommandOutputSuppressed(!IsCommandOutputSuppressed());
        i += 2;
    }
    if (i >= n) {
        used = i;
        return false;
    }
    if (controlAt(text, i, 'C')) {
        token = CKrString(QStringLiteral("^C"));
        used = i + 2;
        return true;
    }
    if (controlAt(text, i, 'M')) {
        used = i + 2;
        return true;
    }
    if (text.at(i) == QLatin1Char(';')) {
        used = i + 1;
        return true;
    }
    if (text.at(i) == QLatin1Char('(') || text.at(i) == QLatin1Char('"')) {
        const Token t = ExtractToken(text.mid(i), GetIgnoreWhiteSpace(), GetIgnoreDoubleQuotes());
        token = t.text;
        used = i + t.used;
        return true;
    }
    int j = i;
    while (j < n) {
        const QChar c = text.at(j);
        if (c == QLatin1Char('\n') || c == QLatin1Char(';') || (c == QLatin1Char(' ') && !GetIgnoreWhiteSpace()))
            break;
        if (controlAt(text, j, 'C') || controlAt(text, j, 'M') || controlAt(text, j, 'P'))
            break;
        ++j;
    }
    token = CKrString(text.mid(i, j - i));
    used = j;
    if (j < n && (text.at(j) == QLatin1Char('\n') || text.at(j) == QLatin1Char(';') || text.at(j) == QLatin1Char(' ')))
        ++used;
    return true;
}
