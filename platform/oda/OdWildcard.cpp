/*
 * Tests text against wildcard patterns, with or without regard to case. Both public functions go
 * through wcMatch, which turns text and pattern into code points, splits the pattern at commas
 * into alternatives and answers true at the first that holds. Each alternative becomes tokens in
 * wcTokens, and wcMatchTokens runs these over the whole text, asking wcOne about single
 * characters. wcMatch and wcTokens each look for the end of a bracket set, so their bracket rules
 * must stay the same.
 */
#include "OdWildcard.h"
#include <QChar>
#include <QVector>

namespace {
using Text = QVector<uint>;

uint wcFold(uint c, bool noCase)
{
    return noCase ? QChar::toCaseFolded(c) : c;
}

// One element of a pattern.
struct WcToken
{
    // The kind decides which fields count: literal for Literal, negated and ranges for Set, none
    // for the others.
    enum Kind
    {
        Literal,
        Any,
        Digit,
        Letter,
        Other,
        Run,
        Set,
    } kind = Literal;
    uint literal = 0;
    bool negated = false;
    // Ranges of a set (a single character is a range of one).
    QVector<QPair<uint, uint>> ranges;
};

QVector<WcToken> wcTokens(const Text& pattern, int begin, int end)
{
    QVector<WcToken> tokens;
    for (int i = begin; i < end; ++i) {
        WcToken token;
        const uint c = pattern[i];
        if (c == '`' && i + 1 < end) {
            token.literal = pattern[++i];
        } else if (c == '?') {
            token.kind = WcToken::Any;
        } else if (c == '#') {
            token.kind = WcToken::Digit;
        } else if (c == '@') {
            token.kind = WcToken::Letter;
        } else if (c == '.') {
            token.kind = WcToken::Other;
        } else if (c == '*') {
            token.kind = WcToken::Run;
        } else if (c == '[') {
            token.kind = WcToken::Set;
            int j = i + 1;
            if (j < end && pattern[j] == '~') {
                token.negated = true;
                ++j;
            }
            // A "]" right after the opening is one of the characters.
            const int first = j;
            for (; j < end && (pattern[j] != ']' || j == first); ++j) {
                uint low = pattern[j];
                if (low == '`' && j + 1 < end)
                    low = pattern[++j];
                uint high = low;
                // A "-" just before the closing bracket is a plain character: "[a-c]" gives one
                // range, "[a-]" gives the two single characters "a" and "-".
                if (j + 2 < end && pattern[j + 1] == '-' && pattern[j + 2] != ']') {
                    high = pattern[j + 2];
                    if (high == '`' && j + 3 < end)
                        high = pattern[++j + 2];
                    j += 2;
                }
                token.ranges.append({low, high});
            }
            // i stays on the bracket here, so what follows is read as ordinary tokens: "[a?" gives
            // a literal "[", a literal "a" and an Any.
            if (j >= end) {
                // No closing bracket: the "[" is itself.
                token = WcToken();
                token.literal = c;
            } else {
                i = j;
            }
        } else {
            token.literal = c;
        }
        tokens.append(token);
    }
    return tokens;
}

// The classes are Unicode ones and leave gaps: a fraction sign such as "½" is a number but no
// decimal digit, so Digit, Letter and Other all refuse it.
bool wcOne(const WcToken& token, uint c, bool noCase)
{
    switch (token.kind) {
    case WcToken::Any: return true;
    case WcToken::Digit: return QChar::isDigit(c);
    case WcToken::Letter: return QChar::isLetter(c);
    case WcToken::Other: return !QChar::isLetterOrNumber(c);
    case WcToken::Set: {
        const uint f = wcFold(c, noCase);
        bool in = false;
        for (const auto& range : token.ranges) {
            // The bounds are folded like the character, so without regard to case "[A-C]" becomes
            // a to c and takes "b".
            const uint low = wcFold(range.first, noCase), high = wcFold(range.second, noCase);
            if ((f >= low && f <= high) || c == range.first) {
                in = true;
                break;
            }
        }
        return in != token.negated;
    }
    case WcToken::Literal: return wcFold(c, noCase) == wcFold(token.literal, noCase);
    case WcToken::Run: break;
    }
    return false;
}

// Every token but a run takes one character; a run backs off as needed.
bool wcMatchTokens(const QVector<WcToken>& tokens, const Text& text, bool noCase)
{
    int t = 0, p = 0, runAt = -1, runText = 0;
    while (t < text.size()) {
        if (p < tokens.size() && tokens[p].kind == WcToken::Run) {
            runAt = p++;
            runText = t;
        } else if (p < tokens.size() && wcOne(tokens[p], text[t], noCase)) {
            ++p;
            ++t;
        } else if (runAt >= 0) {
            // The latest run takes one more character and matching restarts behind it. With "*ab"
            // on "aab", "b" fails at the second "a", so the run takes the first "a" and "ab" fits
            // the rest. Earlier runs need no retry, since the latest can take whatever they would.
            p = runAt + 1;
            t = ++runText;
        } else {
            return false;
        }
    }
    // Runs left over at the end of the text match nothing, so "a*" takes "a"; any other token left
    // over fails.
    while (p < tokens.size() && tokens[p].kind == WcToken::Run)
        ++p;
    return p == tokens.size();
}

bool wcMatch(const OdString& text, const OdString& pattern, bool noCase)
{
    const Text chars = text.toUcs4();
    const Text all = pattern.toUcs4();
    // The alternatives: commas outside brackets and not escaped.
    int begin = 0;
    bool inSet = false;
    // The pass at i == all.size() stands in for a closing comma. An empty pattern thus gets one
    // empty alternative, which only empty text matches.
    for (int i = 0; i <= all.size(); ++i) {
        if (i < all.size()) {
            const uint c = all[i];
            if (c == '`') {
                ++i;
                continue;
            }
            if (c == '[' && !inSet) {
                // "[]" and "[~]" keep their "]" inside; a "[" that no "]"
                // closes is itself.
                int j = i + 1;
                if (j < all.size() && all[j] == '~')
                    ++j;
                if (j < all.size() && all[j] == ']')
                    ++j;
                while (j < all.size() && all[j] != ']')
                    j += all[j] == '`' ? 2 : 1;
                if (j < all.size()) {
                    inSet = true;
                    // The loop's own step then lands on the closing bracket, which clears inSet.
                    // In "[a,b],c" i goes from 0 to 3, then 4, and only the comma at 5 splits.
                    i = j - 1;
                }
                continue;
            }
            if (c == ']' && inSet) {
                inSet = false;
                continue;
            }
            if (c != ',' || inSet)
                continue;
        }
        int from = begin;
        // A leading "~" turns round its own alternative only: "~a*,ab" takes "b" by the first and
        // "ab" by the second.
        const bool negated = from < i && all[from] == '~';
        if (negated)
            ++from;
        const bool matched = wcMatchTokens(wcTokens(all, from, i), chars, noCase);
        if (matched != negated)
            return true;
        begin = i + 1;
    }
    return false;
}
} // namespace

bool odutWcMatch(const OdString& text, const OdString& pattern)
{
    return wcMatch(text, pattern, false);
}

bool odutWcMatchNoCase(const OdString& text, const OdString& pattern)
{
    return wcMatch(text, pattern, true);
}
