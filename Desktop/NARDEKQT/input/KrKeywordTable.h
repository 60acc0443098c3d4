#pragma once
// The keywords an input request offers, parsed from (global, local)
// specification pairs, and the matching of a typed answer against them.
#include "KrString.h"
#include "OdArray.h"
#include <QVector>
#include <cstdint>

class CKrKeywordArray;

// What one keyword specification gives; a part it does not give is empty.
struct KrKeywordSpec
{
    CKrString keyword;
    CKrString abbreviation;
    CKrString alternative;
};

// Splits one specification. Without a comma the keyword is the first word
// holding a capital or a digit, the abbreviation the run of capitals and
// digits from there ("_ENDpoint": END); with a comma ("Display,abbr[,alt]")
// the keyword is the display word holding the abbreviation. A second such
// word makes the keyword the whole specification.
KrKeywordSpec KrParseKeywordSpec(const CKrString& spec);

class CKrKeywordTable
{
public:
    using Strings = QVector<CKrString>;

    void SetKeywords(const CKrKeywordArray& keywords);
    // From two parallel lists; the shorter is padded with empty texts.
    void SetKeywords(Strings globals, Strings locals);
    void Clear();

    int size() const { return m_globalKeywords.size(); }
    bool IsEmpty() const { return m_globalKeywords.isEmpty(); }
    bool HasLocalKeywords() const;

    const Strings& GlobalKeywords() const { return m_globalKeywords; }
    const Strings& GlobalAbbreviations() const { return m_globalAbbreviations; }
    const Strings& GlobalAlternatives() const { return m_globalAlternatives; }
    const Strings& LocalKeywords() const { return m_localKeywords; }
    const Strings& LocalAbbreviations() const { return m_localAbbreviations; }
    const Strings& LocalAlternatives() const { return m_localAlternatives; }
    const Strings& DisplayNames() const { return m_displayNames; }

    // Matches a typed answer: the candidate entries go to indices (empty:
    // no match; several: ambiguous); matched gets the input, or the global
    // keyword of the one entry that matched. An answer with a leading "_"
    // is matched against the global keywords; a local miss is retried
    // against them where LANGUAGE asks for it (see KrRetriesGlobalKeywords).
    void Match(const CKrString& input, CKrString& matched, OdArray<int>& indices) const;
    // The matching of one set of lists, in entry order; without side effects.
    static void MatchInLists(const CKrString& input, const Strings& keywords, const Strings& abbreviations,
                             const Strings& alternatives, OdArray<int>& indices);
    // The local keyword of the first global keyword equal to text ignoring
    // case; otherwise local is the text and the answer false.
    bool GlobalToLocal(const CKrString& text, CKrString& local) const;

    // The keyword list of a prompt: the display names in the option colour
    // with their abbreviations underlined, then the default text (may be
    // null or empty) in italics. FormatOptionList separates them with ", ",
    // FormatOptionListOr puts the translated " or " before the last one.
    CKrString FormatOptionList(const CKrString* defaultText = nullptr) const;
    CKrString FormatOptionListOr(const CKrString* defaultText = nullptr) const;

private:
    Strings m_globalKeywords, m_globalAbbreviations, m_globalAlternatives;
    Strings m_localKeywords, m_localAbbreviations, m_localAlternatives;
    Strings m_displayNames;
};

// The input flags and keywords of one input request.
struct CKrKeywordSet
{
    std::uint32_t flags = 0;
    CKrKeywordTable table;
};

// Whether a local keyword miss is tried again against the global keywords:
// LANGUAGE 6, 8, 9 or 13, or LANGUAGE 0 on a Japanese, Chinese or Korean
// system locale (QLocale's default).
bool KrRetriesGlobalKeywords(int language);

// "<font color=\"...\">" with the keyword option colour.
CKrString KrKeywordOptionFontTag();
// A display name with its abbreviation underlined.
CKrString KrUnderlineAbbreviation(const CKrString& name, const CKrString& abbreviation);

// Parses the drawing SDK's keyword string into pairs: "Yes No" gives
// (_Yes, Yes), (_No, No); "Ja Nein _Yes No" pairs the locals before the "_"
// with the globals after it. 5100 on success (an empty string leaves the
// array alone), -5001 with an empty array when the two lists differ in
// length.
int KrParseKeywordList(const CKrString& keywords, CKrKeywordArray& out);

// A text longer than two characters in double quotes loses them.
CKrString KrStripQuotes(const CKrString& text);

// The line that asks to clarify an ambiguous answer: "\n", the candidates'
// local keywords joined by the translated " or ", and "? ".
CKrString KrClarificationPrompt(const CKrKeywordTable& table, const OdArray<int>& candidates);
