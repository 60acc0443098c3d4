/*
 * Cuts a queued expression into tokens, one for each GetToken call. GetToken reads the buffer
 * chain of the shared expression, offers its first text to PrepareText once, splits text through
 * NextToken and stores the shortened chain back. Progress therefore lives in the expression and
 * not in the parser, and the next call goes on where the last one ended. NextToken is the point
 * where a derived parser can change the splitting; by default it applies ExtractToken with this
 * parser's ignore flags.
 */
#include "KrExpressionParser.h"

namespace {
CKrExpressionParser* g_staticParser = nullptr;

// A blank or line feed right after a closed token belongs to it; the
// token is complete only with one (the Enter that ends a typed expression
// is its own, not an empty answer after it).
int takeTerminator(const QString& text, int at, bool& complete)
{
    complete = true;
    if (at < text.size() && (text.at(at) == QLatin1Char(' ') || text.at(at) == QLatin1Char('\n')))
        return at + 1;
    if (at + 1 < text.size() && text.at(at) == QLatin1Char('\r') && text.at(at + 1) == QLatin1Char('\n'))
        return at + 2;
    // Without a terminator, more text still completes the token: in "(a)(b)" the first ends at 3
    // and nothing extra is taken, while "(a)" alone stays incomplete.
    complete = at < text.size();
    return at;
}
} // namespace

CKrExpressionParser::CKrExpressionParser(CKrDocument* document, const CKrCommandExpressionPtr& expression)
    : m_document(document), m_expression(expression)
{
    if (m_expression)
        m_data = m_expression->GetParserData();
}

CKrExpressionParser::~CKrExpressionParser()
{
    // Another parser may have been registered since, and its registration must survive this one's
    // end.
    if (g_staticParser == this)
        g_staticParser = nullptr;
}

CKrExpressionParser* CKrExpressionParser::GetStaticExpressionParser()
{
    return g_staticParser;
}

void CKrExpressionParser::SetStaticExpressionParser(CKrExpressionParser* parser)
{
    g_staticParser = parser;
}

CKrExpressionParser::Token CKrExpressionParser::ExtractToken(const QString& text, bool ignoreWhiteSpace,
                                                              bool ignoreDoubleQuotes, bool ignoreLISP)
{
    Token t;
    const int n = text.size();
    if (n == 0)
        return t;
    const QChar first = text.at(0);
    if (first == QLatin1Char('(') && !ignoreLISP) {
        // Brackets inside strings don't count: (a ")" b) followed by a blank is one token of 9
        // characters, with used at 10.
        int depth = 0;
        bool inString = false;
        for (int i = 0; i < n; ++i) {
            const QChar c = text.at(i);
            if (inString) {
                // An escaped character is stepped over, so \" does not end the string.
                if (c == QLatin1Char('\\'))
                    ++i;
                else if (c == QLatin1Char('"'))
                    inString = false;
            } else if (c == QLatin1Char('"')) {
                inString = true;
            } else if (c == QLatin1Char('(')) {
                ++depth;
            } else if (c == QLatin1Char(')') && --depth == 0) {
                t.text = text.left(i + 1);
                t.used = takeTerminator(text, i + 1, t.complete);
                return t;
            }
        }
        // The list is still open: all the text is taken, but complete stays false, which lets
        // HasCompleteToken tell that more input is needed.
        t.text = text;
        t.used = n;
        return t;
    }
    if (first == QLatin1Char('"') && !ignoreDoubleQuotes) {
        const int close = text.indexOf(QLatin1Char('"'), 1);
        if (close < 0) {
            t.text = text.mid(1);
            t.used = n;
            return t;
        }
        // The text "ab" c gives the token ab with used 5: two quotes, two letters and the blank.
        t.text = text.mid(1, close - 1);
        t.used = takeTerminator(text, close + 1, t.complete);
        return t;
    }
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A carriage return ends a word only together with its line feed, and both are taken;
        // alone it is part of the word. A terminator at the very start gives an empty but complete
        // token, which is how a bare Enter becomes an empty answer.
        const bool crlf = c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n');
        if (c == QLatin1Char('\n') || crlf || (c == QLatin1Char(' ') && !ignoreWhiteSpace)) {
            t.text = text.left(i);
            t.used = i + (crlf ? 2 : 1);
            t.complete = true;
            return t;
        }
    }
    t.text = text;
    t.used = n;
    return t;
}

bool CKrExpressionParser::HasCompleteToken(const QString& text)
{
    return ExtractToken(text, false, false).complete;
}

bool CKrExpressionParser::NextToken(const QString& text, CKrString& token, int& used)
{
    const Token t = ExtractToken(text, m_ignoreWhiteSpace, m_ignoreDoubleQuotes, m_ignoreLISP);
    token = t.text;
    used = t.used;
    return true;
}

OdResBufPtr CKrExpressionParser::GetToken()
{
    if (!m_expression)
        return OdResBufPtr();
    OdResBufPtr chain = m_expression->GetBuffer();
    // The mark is kept in the expression, so another parser on the same one does not prepare it
    // again. It is set even when the first buffer is not text or is literal.
    if (!m_expression->IsPrepared()) {
        m_expression->SetPrepared(true);
        if (chain && chain->restype() == kDxfText && !m_data.IsLiteral()) {
            QString text = chain->getString();
            if (PrepareText(text)) {
                OdResBufPtr prepared = OdResBuf::newRb(kDxfText, OdString(text));
                prepared->setNext(chain->next());
                chain = prepared;
            }
        }
    }
    OdResBufPtr result;
    while (chain && !result) {
        const int type = chain->restype();
        if (type == kRtNone) {
            chain = chain->next();
            continue;
        }
        if (type == kDxfText && m_data.IsLiteral()) {
            // Taken as typed: the whole text is one token.
            result = OdResBuf::newRb(kRtString, chain->getString());
            chain = chain->next();
            continue;
        }
        if (type == kDxfText) {
            const QString text = chain->getString();
            CKrString token;
            int used = 0;
            const bool found = NextToken(text, token, used);
            if (used <= 0)
                used = int(text.size()); // a step that takes nothing would repeat for ever
            used = qMin(used, int(text.size()));
            OdResBufPtr rest = chain->next();
            if (used < text.size()) {
                OdResBufPtr remaining = OdResBuf::newRb(kDxfText, OdString(text.mid(used)));
                remaining->setNext(rest);
                rest = remaining;
            }
            chain = rest;
            if (found)
                result = OdResBuf::newRb(kRtString, OdString(token));
            continue;
        }
        // The token gets a buffer of its own, so the caller does not receive the rest of the chain
        // linked behind it.
        result = OdResBuf::newRb(type);
        result->setValue(chain->value());
        chain = chain->next();
    }
    // Trailing end marks go now, so that the expression has a null chain as soon as its last real
    // token is taken.
    while (chain && chain->restype() == kRtNone)
        chain = chain->next();
    m_expression->SetBuffer(chain);
    return result;
}
