/*
 * Turns keyword specifications into parallel lists, where one index names the same entry in each,
 * and finds the entries a typed answer may mean. SetKeywords parses the specifications and fills
 * the lists. Match chooses between the local and the global lists, leaves the comparison to
 * MatchInLists and translates a unique hit into its global keyword, so callers compare against one
 * language. The formatting functions read the same lists to build the marked-up options of a
 * prompt.
 */
#include "KrKeywordTable.h"
#include "KrHostAppServices.h"
#include "KrKeywordArray.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUtils.h"
#include "OdDxfCode.h"
#include <QCoreApplication>
#include <QLocale>
#include <algorithm>

namespace {

// The context must stay "CKrUserIOImpl": Qt looks translations up by context and text, so under
// another context these texts would come out untranslated.
QString keywordTr(const char* text) { return QCoreApplication::translate("CKrUserIOImpl", text); }

bool isCapitalOrDigit(QChar c) { return c.isUpper() || c.isDigit(); }

int firstCapitalOrDigit(const QString& word)
{
    for (int i = 0; i < word.size(); ++i)
        if (isCapitalOrDigit(word.at(i)))
            return i;
    return -1;
}

// Takes keyword and abbreviation from the first word with a capital or a digit. "_Yes" gives the
// keyword "_Yes" and the abbreviation "Y", since an underscore is neither.
KrKeywordSpec parsePlainSpec(const CKrString& spec)
{
    KrKeywordSpec out;
    const QStringList words = spec.split(QLatin1Char(' '));
    bool found = false;
    for (const QString& word : words) {
        const int at = firstCapitalOrDigit(word);
        if (at < 0) {
            // A lone word without capitals or digits is its own abbreviation, so any beginning of
            // it is a partial match later; several such words leave both parts empty.
            if (words.size() == 1)
                out.keyword = out.abbreviation = word;
            continue;
        }
        if (found) {
            out.keyword = spec; // a second word with a capital: the whole text
            break;
        }
        found = true;
        out.keyword = word;
        // When the marked part starts with a digit and the word ends in one, everything between is
        // kept: "3x3" is abbreviated "3x3", where the run below would stop at the "x" and give
        // "3".
        if (word.at(at).isDigit() && word.back().isDigit()) {
            out.abbreviation = word.mid(at);
        } else {
            int end = at;
            while (end < word.size() && isCapitalOrDigit(word.at(end)))
                ++end;
            out.abbreviation = word.mid(at, end - at);
        }
    }
    return out;
}

// The abbreviation is stated here, not derived from capitals: "Undo All,A" gives the abbreviation
// "A" and the keyword "All", as "Undo" does not contain "A". When no display word contains it, the
// keyword stays empty.
KrKeywordSpec parseCommaSpec(const CKrString& spec, int comma)
{
    KrKeywordSpec out;
    out.abbreviation = spec.mid(comma + 1);
    const int second = out.abbreviation.indexOf(QLatin1Char(','));
    if (second > 0) {
        out.alternative = out.abbreviation.mid(second + 1);
        out.abbreviation.truncate(second);
    }
    bool found = false;
    for (const QString& word : spec.left(comma).split(QLatin1Char(' '))) {
        if (!word.contains(out.abbreviation, Qt::CaseSensitive))
            continue;
        if (found) {
            out.keyword = spec;
            break;
        }
        found = true;
        out.keyword = word;
    }
    return out;
}

CKrString displayName(const CKrString& local)
{
    const int comma = local.indexOf(QLatin1Char(','));
    return comma < 0 ? local : CKrString(local.left(comma));
}

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

int hostLanguage()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    return host ? int(host->getLANGUAGE()) : 0;
}

} // namespace

KrKeywordSpec KrParseKeywordSpec(const CKrString& spec)
{
    const int comma = spec.indexOf(QLatin1Char(','));
    return comma < 0 ? parsePlainSpec(spec) : parseCommaSpec(spec, comma);
}

void CKrKeywordTable::Clear()
{
    for (Strings* list : {&m_globalKeywords, &m_globalAbbreviations, &m_globalAlternatives, &m_localKeywords,
                          &m_localAbbreviations, &m_localAlternatives, &m_displayNames})
        list->clear();
}

void CKrKeywordTable::SetKeywords(const CKrKeywordArray& keywords)
{
    Strings globals, locals;
    for (int i = 0; i < keywords.size(); ++i) {
        globals << keywords.global(i);
        locals << keywords.local(i);
    }
    SetKeywords(std::move(globals), std::move(locals));
}

// Each pass appends one text to each list, even an empty one, so that an index found in the local
// lists is valid in the global ones. The padding keeps at(i) in range for the shorter input.
void CKrKeywordTable::SetKeywords(Strings globals, Strings locals)
{
    Clear();
    const int count = std::max(globals.size(), locals.size());
    globals.resize(count);
    locals.resize(count);
    for (int i = 0; i < count; ++i) {
        const KrKeywordSpec global = KrParseKeywordSpec(globals.at(i));
        const KrKeywordSpec local = KrParseKeywordSpec(locals.at(i));
        m_globalKeywords << global.keyword;
        m_globalAbbreviations << global.abbreviation;
        m_globalAlternatives << global.alternative;
        m_localKeywords << local.keyword;
        m_localAbbreviations << local.abbreviation;
        m_localAlternatives << local.alternative;
        m_displayNames << displayName(locals.at(i));
    }
}

// Padded specifications parse to empty keywords, so a table set from globals alone answers false
// and Match then uses the global lists.
bool CKrKeywordTable::HasLocalKeywords() const
{
    return std::any_of(m_localKeywords.begin(), m_localKeywords.end(), [](const CKrString& k) { return !k.isEmpty(); });
}

// Sorts the entries into full and partial matches, then thins them out: full ones displace partial
// ones, and longer abbreviations displace shorter ones. Results are appended to indices, which is
// not cleared here.
void CKrKeywordTable::MatchInLists(const CKrString& input, const Strings& keywords, const Strings& abbreviations,
                                   const Strings& alternatives, OdArray<int>& indices)
{
    const int n = input.size();
    std::vector<int> full, partial;
    const int count = std::min({keywords.size(), abbreviations.size(), alternatives.size()});
    for (int i = 0; i < count; ++i) {
        const QString& a = abbreviations.at(i);
        const QString& k = keywords.at(i);
        if (n < a.size()) {
            if (sameText(a.left(n), input))
                partial.push_back(i);
            continue;
        }
        bool isFull = false;
        if (n == a.size()) {
            isFull = sameText(input, a);
        } else {
            // An answer longer than the abbreviation must contain it and start at the keyword's
            // beginning, right after its leading "_", or where the abbreviation starts. With
            // "_ENDpoint" and "END", "endp" is found at 1 and matches, while "endx" is not found.
            // An answer without the abbreviation has to equal the whole keyword.
            const QString ku = k.toUpper(), su = input.toUpper(), au = a.toUpper();
            const int p = ku.indexOf(su);
            if (!su.contains(au))
                isFull = sameText(input, k);
            else
                isFull = p == 0 || (p == 1 && ku.startsWith(QLatin1Char('_'))) || (p > 0 && p == ku.indexOf(au))
                         || sameText(input, k);
        }
        if (!isFull && n > 0)
            isFull = sameText(input, alternatives.at(i));
        if (isFull)
            full.push_back(i);
    }
    if (full.size() + partial.size() <= 1) {
        if (!full.empty())
            indices.push_back(full.front());
        else if (!partial.empty())
            indices.push_back(partial.front());
        return;
    }
    // With "Close" (C) and "CLear" (CL), the answer "cl" fully matches both, and only CL, the
    // longer abbreviation, is kept. The stable sort preserves entry order among equal lengths, so
    // the front is the earliest entry.
    std::vector<int> candidates = full.empty() ? partial : full;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](int x, int y) { return abbreviations.at(x).size() > abbreviations.at(y).size(); });
    const int longest = abbreviations.at(candidates.front()).size();
    candidates.erase(std::find_if(candidates.begin(), candidates.end(),
                                  [&](int i) { return abbreviations.at(i).size() != longest; }),
                     candidates.end());
    // Entries that share one abbreviation count as one choice and the first wins; different ones,
    // such as "LA" and "LT" for the answer "l", all go back as ambiguous.
    const QString& first = abbreviations.at(candidates.front());
    const bool oneAbbreviation = std::all_of(candidates.begin(), candidates.end(),
                                             [&](int i) { return sameText(abbreviations.at(i), first); });
    if (oneAbbreviation)
        indices.push_back(candidates.front());
    else
        indices.insert(indices.end(), candidates.begin(), candidates.end());
}

bool KrRetriesGlobalKeywords(int language)
{
    switch (language) {
    case 6:
    case 8:
    case 9:
    case 13:
        return true;
    case 0: {
        const QLocale::Language system = QLocale().language();
        return system == QLocale::Japanese || system == QLocale::Chinese || system == QLocale::Korean;
    }
    default:
        return false;
    }
}

// The array must come in empty, because the retry and the final test look at its size. A unique
// hit gives the global keyword even for a local answer; a miss or an ambiguity leaves matched as
// typed.
void CKrKeywordTable::Match(const CKrString& input, CKrString& matched, OdArray<int>& indices) const
{
    matched = input;
    if (input.isEmpty())
        return;
    if (input.startsWith(QLatin1Char('_')) || !HasLocalKeywords()) {
        // The "_" only selects the global lists and is cut off, because abbreviations are stored
        // without it: "_y" is compared as "y".
        const CKrString rest = input.startsWith(QLatin1Char('_')) ? CKrString(input.mid(1)) : input;
        MatchInLists(rest, m_globalKeywords, m_globalAbbreviations, m_globalAlternatives, indices);
    } else {
        MatchInLists(input, m_localKeywords, m_localAbbreviations, m_localAlternatives, indices);
        if (indices.empty() && KrRetriesGlobalKeywords(hostLanguage()))
            MatchInLists(input, m_globalKeywords, m_globalAbbreviations, m_globalAlternatives, indices);
    }
    if (indices.size() == 1)
        matched = m_globalKeywords.at(indices.front());
}

bool CKrKeywordTable::GlobalToLocal(const CKrString& text, CKrString& local) const
{
    for (int i = 0; i < m_globalKeywords.size(); ++i) {
        if (sameText(m_globalKeywords.at(i), text)) {
            local = m_localKeywords.at(i);
            return true;
        }
    }
    local = text;
    return false;
}

CKrString KrKeywordOptionFontTag()
{
    return QStringLiteral("<font color=\"%1\">").arg(CKrUtils::getKwdOptionColor(), 0, QLatin1Char(' '));
}

CKrString KrUnderlineAbbreviation(const CKrString& name, const CKrString& abbreviation)
{
    // An empty abbreviation would be found at 0 and underline nothing, so it is sent to the
    // character-wise marking below.
    const int at = abbreviation.isEmpty() ? -1 : name.indexOf(abbreviation, 0, Qt::CaseSensitive);
    if (at >= 0)
        return name.left(at) + QStringLiteral("<u>") + name.mid(at, abbreviation.size()) + QStringLiteral("</u>")
               + name.mid(at + abbreviation.size());
    // Without a usable abbreviation, capitals are marked until the first digit and digits
    // everywhere: in "Fit2Pt" the "F" and the "2" are underlined, the "P" is not.
    CKrString out;
    bool digitMet = false;
    for (const QChar c : name) {
        if (c.isDigit())
            digitMet = true;
        if (c.isDigit() || (c.isUpper() && !digitMet))
            out += QStringLiteral("<u>") + c + QStringLiteral("</u>");
        else
            out += c;
    }
    return out;
}

namespace {

CKrString formatOptions(const CKrKeywordTable& table, const CKrString* defaultText, bool orStyle)
{
    const bool withDefault = defaultText && !defaultText->isEmpty();
    const auto& names = table.DisplayNames();
    if (names.isEmpty() && !withDefault)
        return {};
    const QString tag = KrKeywordOptionFontTag();
    const QString orText = keywordTr(" or ");
    CKrString out;
    for (int i = 0; i < names.size(); ++i) {
        // The " or " belongs before the last item of the whole line, so a name gets it only when
        // no default follows: "Yes or No", but "Yes, No or All" with the default "All".
        if (i > 0)
            out += orStyle && i == names.size() - 1 && !withDefault ? orText : QStringLiteral(", ");
        out += tag + KrUnderlineAbbreviation(names.at(i), table.LocalAbbreviations().value(i))
               + QStringLiteral("</font>");
    }
    if (withDefault) {
        if (!names.isEmpty())
            out += orStyle ? orText : QStringLiteral(", ");
        out += tag + QStringLiteral("<i>") + *defaultText + QStringLiteral("</i></font>");
    }
    return out;
}

} // namespace

CKrString CKrKeywordTable::FormatOptionList(const CKrString* defaultText) const
{
    return formatOptions(*this, defaultText, false);
}

CKrString CKrKeywordTable::FormatOptionListOr(const CKrString* defaultText) const
{
    return formatOptions(*this, defaultText, true);
}

int KrParseKeywordList(const CKrString& keywords, CKrKeywordArray& out)
{
    if (keywords.isEmpty())
        return kRtNorm;
    out.clear();
    // The first "_" in the string divides locals from globals. It is dropped here, and each global
    // gets a "_" of its own when the pairs are stored.
    const int underscore = keywords.indexOf(QLatin1Char('_'));
    const auto words = [](const QString& text) { return text.split(QLatin1Char(' '), Qt::SkipEmptyParts); };
    if (underscore < 0) {
        for (const QString& word : words(keywords))
            out.push_back(QStringLiteral("_") + word, word);
        return kRtNorm;
    }
    const QStringList locals = words(keywords.left(underscore));
    const QStringList globals = words(keywords.mid(underscore + 1));
    if (locals.size() != globals.size())
        return kRtError;
    for (int i = 0; i < locals.size(); ++i)
        out.push_back(QStringLiteral("_") + globals.at(i), locals.at(i));
    return kRtNorm;
}

CKrString KrStripQuotes(const CKrString& text)
{
    if (text.size() > 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

CKrString KrClarificationPrompt(const CKrKeywordTable& table, const OdArray<int>& candidates)
{
    QStringList names;
    // An index outside the table gives an empty name, because value() does not require a valid
    // index as at() does.
    for (int i : candidates)
        names << table.LocalKeywords().value(i);
    return QStringLiteral("\n") + names.join(keywordTr(" or ")) + QStringLiteral("? ");
}
