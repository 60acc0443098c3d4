/*
 * Checks how a keyword specification is split into keyword, abbreviation and alternative, and how
 * a table of global and local keywords uses these parts to match typed text, translate names and
 * format prompts. Nearly every case is a table of inputs and expected results run through one
 * loop, and CAPTURE names the row that fails. The tests that call Match create an InputTestWorld
 * first, because the result can depend on the host's LANGUAGE variable and, for some values, on
 * Qt's default locale.
 */
#include "KrInputTestWorld.h"
#include "KrKeywordArray.h"
#include "KrKeywordTable.h"
#include "KrUtils.h"
#include <QLocale>
#include <doctest/doctest.h>

namespace {

// A table of local keywords whose global forms are the same words with "_".
CKrKeywordTable keywordTestTable(const QStringList& locals)
{
    CKrKeywordArray array;
    // Index i means the same keyword in both lists: "Yes" is stored with "_Yes", so a match on a
    // local word can be read back as its global form.
    for (const QString& local : locals)
        array.push_back(QStringLiteral("_") + local, local);
    CKrKeywordTable table;
    table.SetKeywords(array);
    return table;
}

// The default locale for one case.
struct KeywordTestLocale
{
    explicit KeywordTestLocale(QLocale::Language language) { QLocale::setDefault(QLocale(language)); }
    // Runs at the end of each loop pass, also when a failed REQUIRE leaves it early, so no later
    // test inherits the locale.
    ~KeywordTestLocale() { QLocale::setDefault(m_saved); }
    // A default-constructed QLocale takes the current default, and members are initialised before
    // the constructor's body runs, so this holds the locale from before setDefault.
    QLocale m_saved;
};

} // namespace

TEST_CASE("keyword specifications give keyword, abbreviation and alternative")
{
    struct Row
    {
        const char16_t* spec;
        const char16_t* keyword;
        const char16_t* abbreviation;
        const char16_t* alternative;
    };
    // The part after the first comma is the abbreviation, the part after the second the
    // alternative; without commas the abbreviation comes from the word itself. "Zoom In,I,+" gives
    // "In", the one word that holds "I". In "Wide Width,W" two words hold "W", so no single one is
    // chosen and the whole text stays, comma included.
    const Row rows[] = {
        {u"_ENDpoint", u"_ENDpoint", u"END", u""},
        {u"_TRAcking", u"_TRAcking", u"TRA", u""},
        {u"M2P", u"M2P", u"M2P", u""},
        {u"MTP", u"MTP", u"MTP", u""},
        {u"_.X,.X", u"_.X", u".X", u""},
        {u".XYZ,.XYZ", u".XYZ", u".XYZ", u""},
        {u"M2P,M2P", u"M2P", u"M2P", u""},
        {u"Layer2", u"Layer2", u"L", u""},         // a capital first: the run of capitals
        {u"tab12", u"tab12", u"12", u""},          // a digit first and last: to the end
        {u"lower", u"lower", u"lower", u""},       // the only word, without capitals
        {u"the Next one", u"Next", u"N", u""},     // words without capitals are passed over
        {u"Set Both", u"Set Both", u"S", u""},     // a second word with a capital
        {u"Zoom In,I,+", u"In", u"I", u"+"},
        {u"Zoom in,I", u"", u"I", u""},           // the abbreviation is found case-sensitively
        {u"Window,W,Fenster", u"Window", u"W", u"Fenster"},
        {u"Window,Q", u"", u"Q", u""},             // no word holds the abbreviation
        {u"Wide Width,W", u"Wide Width,W", u"W", u""},
        {u"\u00C4ndern", u"\u00C4ndern", u"\u00C4", u""}, // a non-ASCII capital
    };
    for (const Row& row : rows) {
        CAPTURE(QString::fromUtf16(row.spec).toStdString());
        const KrKeywordSpec spec = KrParseKeywordSpec(QString::fromUtf16(row.spec));
        CHECK(spec.keyword == QString::fromUtf16(row.keyword));
        CHECK(spec.abbreviation == QString::fromUtf16(row.abbreviation));
        CHECK(spec.alternative == QString::fromUtf16(row.alternative));
    }
}

TEST_CASE("a typed answer matches the keyword it stands for")
{
    InputTestWorld world;
    // With this value a local miss is not retried on the global keywords, so the rows without an
    // underscore test the local list alone.
    world.host.LANGUAGE = 1;
    struct Row
    {
        QStringList locals;
        const char* input;
        QStringList expected; // the global keywords of the candidates
    };
    const QStringList selection{"Crossing", "CRossline", "CPolygon"};
    const QStringList snaps{"GCENter", "CENter"};
    // A candidate is full when the input covers its whole abbreviation. "c" covers the "C" of
    // Crossing but only half of "CR" and "CP", so Crossing wins alone; "cr" covers both "C" and
    // "CR", and the longer one decides for CRossline. "s" covers neither "SI" nor "SU", so both
    // partial candidates are returned.
    const Row rows[] = {
        {selection, "c", {"_Crossing"}},    // its only full candidate beats two partial ones
        {selection, "cr", {"_CRossline"}},  // two full candidates: the longer abbreviation
        {selection, "cro", {"_CRossline"}},
        {selection, "crossi", {"_Crossing"}},
        {selection, "cp", {"_CPolygon"}},
        {selection, "CROSSLINE", {"_CRossline"}},
        {selection, "x", {}},
        {selection, "", {}},
        {{"SIngle", "SUbobject"}, "s", {"_SIngle", "_SUbobject"}}, // ambiguous
        {{"SIngle", "SUbobject"}, "su", {"_SUbobject"}},
        {snaps, "gce", {"_GCENter"}},
        {snaps, "cen", {"_CENter"}},
        {{"Left", "LAst"}, "l", {"_Left"}},     // full beats partial
        {{"Line", "LIst"}, "li", {"_LIst"}},    // two full: the longer abbreviation
        {{"Copy", "Close"}, "c", {"_Copy"}},   // the same abbreviation: the first
        {{"ENDpoint"}, "_endp", {"_ENDpoint"}}, // the global list, behind the underscore
        {{"Yes"}, "_y", {"_Yes"}},
        {{"Yes"}, "_yes", {"_Yes"}},
        {{"Yes"}, "_n", {}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.locals.join(',').toStdString());
        CAPTURE(row.input);
        const CKrKeywordTable table = keywordTestTable(row.locals);
        CKrString matched;
        OdArray<int> indices;
        table.Match(QString::fromUtf8(row.input), matched, indices);
        QStringList got;
        for (int i : indices)
            got << table.GlobalKeywords().at(i);
        CHECK(got.join(',').toStdString() == row.expected.join(',').toStdString());
        // Only a single candidate replaces the typed text by its global keyword, as "cr" becomes
        // "_CRossline". With none or several the text comes back as typed, so "s" stays "s".
        const QString wanted = row.expected.size() == 1 ? row.expected.front() : QString::fromUtf8(row.input);
        CHECK(matched.toStdString() == wanted.toStdString());
    }
}

TEST_CASE("an alternative matches; a table without local keywords is matched globally")
{
    InputTestWorld world;
    CKrKeywordArray array;
    // Each side names the other's word as its alternative, so "window" is found although the local
    // keyword is "Fenster". The match yields the bare "_Window", without the parts after the
    // commas.
    array.push_back("_Window,W,Fenster", "Fenster,F,Window");
    array.push_back("_Yes", "");
    CKrKeywordTable table;
    table.SetKeywords(array);
    CKrString matched;
    OdArray<int> indices;
    table.Match("window", matched, indices);
    CHECK(matched == "_Window");
    CHECK(table.DisplayNames().at(0) == "Fenster");

    CKrKeywordTable globalOnly;
    globalOnly.SetKeywords({"_ENDpoint", "_MIDpoint"}, {});
    // With an empty local list the global keywords also serve as the local ones, which is why
    // "mid" matches below without an underscore.
    CHECK(globalOnly.LocalKeywords().size() == 2);
    // Still holds the index found in the first table, which means nothing for this one.
    indices.clear();
    globalOnly.Match("mid", matched, indices);
    CHECK(matched == "_MIDpoint");
}

TEST_CASE("a local miss is retried on the global keywords only where LANGUAGE asks for it")
{
    InputTestWorld world;
    CKrKeywordArray array;
    // "Hai" has nothing in common with "yes", and the input has no underscore, so "_Yes" can be
    // reached only through the retry.
    array.push_back("_Yes", "Hai");
    CKrKeywordTable table;
    table.SetKeywords(array);
    struct Row
    {
        int language;
        QLocale::Language locale;
        bool retried;
    };
    // With 0 the default locale decides: Korean, Japanese and Chinese retry, German does not. The
    // other values tested decide by themselves: 6, 8, 9 and 13 retry even under English, while 1
    // and 7 do not, even under Korean and Japanese.
    const Row rows[] = {
        {0, QLocale::Korean, true},   {0, QLocale::Japanese, true}, {0, QLocale::Chinese, true},
        {0, QLocale::German, false},  {1, QLocale::Korean, false},  {6, QLocale::English, true},
        {8, QLocale::English, true},  {9, QLocale::English, true},  {13, QLocale::English, true},
        {7, QLocale::Japanese, false},
    };
    for (const Row& row : rows) {
        CAPTURE(row.language);
        CAPTURE(int(row.locale));
        KeywordTestLocale locale(row.locale);
        world.host.LANGUAGE = row.language;
        CKrString matched;
        OdArray<int> indices;
        table.Match("yes", matched, indices);
        CHECK(indices.size() == (row.retried ? 1u : 0u));
        CHECK(matched == (row.retried ? "_Yes" : "yes"));
    }
}

TEST_CASE("global keywords translate back to local ones")
{
    const CKrKeywordTable table = keywordTestTable({"Yes", "No"});
    CKrString local;
    // The lookup ignores case: "_no" finds "_No".
    CHECK(table.GlobalToLocal("_no", local));
    CHECK(local == "No");
    CHECK_FALSE(table.GlobalToLocal("_Maybe", local));
    // A miss returns false but still writes the output, replacing the "No" left by the call before
    // with the name asked for.
    CHECK(local == "_Maybe");
}

TEST_CASE("the clarification prompt lists the ambiguous candidates")
{
    const CKrKeywordTable table = keywordTestTable({"SIngle", "SUbobject"});
    // Indices into the table, in the form Match returns them for the ambiguous input "s".
    OdArray<int> candidates{0, 1};
    CHECK(KrClarificationPrompt(table, candidates) == "\nSIngle or SUbobject? ");
}

TEST_CASE("keyword strings of the drawing SDK become keyword pairs")
{
    struct Row
    {
        const char* text;
        int result;
        QStringList pairs; // global=local
    };
    // Words from the first underscore on are global names, paired by position with the local words
    // before them; a missing underscore is added, so "No" becomes "_No". Without such a word each
    // global name is made from the local one. Two local words against one global give -5001, and a
    // double blank makes no empty keyword.
    const Row rows[] = {
        {"Yes No", 5100, {"_Yes=Yes", "_No=No"}},
        {"Ja Nein _Yes No", 5100, {"_Yes=Ja", "_No=Nein"}},
        {"Ja Nein _Yes", -5001, {}},
        {"Ja  Nein", 5100, {"_Ja=Ja", "_Nein=Nein"}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.text);
        CKrKeywordArray array;
        // An entry from before the call, to show that the array is replaced and not extended; the
        // row that fails leaves it empty too.
        array.push_back("_Old", "Old");
        CHECK(KrParseKeywordList(row.text, array) == row.result);
        QStringList pairs;
        for (int i = 0; i < array.size(); ++i)
            pairs << array.global(i) + "=" + array.local(i);
        CHECK(pairs.join(',').toStdString() == row.pairs.join(',').toStdString());
    }
    CKrKeywordArray kept;
    kept.push_back("_Old", "Old");
    // An empty text counts as success but, unlike the rows above, leaves the old entry in place.
    CHECK(KrParseKeywordList("", kept) == 5100);
    CHECK(kept.size() == 1);
}

TEST_CASE("double quotes around a text go")
{
    // Quotes go only as a pair around at least one character: a lone quote, an empty pair and a
    // quote on one side stay.
    const std::pair<const char*, const char*> rows[] = {
        {"\"abc\"", "abc"}, {"\"", "\""}, {"\"\"", "\"\""}, {"\"a\"", "a"}, {"\"abc", "\"abc"}, {"a\"b\"", "a\"b\""},
    };
    for (const auto& row : rows) {
        CAPTURE(row.first);
        CHECK(KrStripQuotes(row.first) == row.second);
    }
}

TEST_CASE("keyword lists of prompts underline the abbreviations")
{
    // The colour is asked from the same helper at run time, so the expected strings hold for
    // whatever colour it returns.
    const QString tag = QStringLiteral("<font color=\"%1\">").arg(CKrUtils::getKwdOptionColor());
    const auto option = [&](const QString& body) { return tag + body + "</font>"; };
    const CKrKeywordTable table = keywordTestTable({"Window", "Crossing"});
    const CKrString none;
    const CKrString last("Last");
    CHECK(table.FormatOptionList() == option("<u>W</u>indow") + ", " + option("<u>C</u>rossing"));
    // An empty extra option adds nothing, so "or" stands before Crossing; with "Last" it moves one
    // place on and Crossing gets a comma.
    CHECK(table.FormatOptionListOr(&none) == option("<u>W</u>indow") + " or " + option("<u>C</u>rossing"));
    CHECK(table.FormatOptionListOr(&last)
          == option("<u>W</u>indow") + ", " + option("<u>C</u>rossing") + " or " + option("<i>Last</i>"));
    CHECK(table.FormatOptionList(&last)
          == option("<u>W</u>indow") + ", " + option("<u>C</u>rossing") + ", " + option("<i>Last</i>"));
    // Without keywords the extra option must stand alone, with no separator before it.
    const CKrKeywordTable empty;
    CHECK(empty.FormatOptionList().isEmpty());
    CHECK(empty.FormatOptionList(&last) == option("<i>Last</i>"));
    CHECK(empty.FormatOptionListOr(&last) == option("<i>Last</i>"));

    // In "Ab1C2" the "X" is not found, so "A" and both digits are underlined, but "C" follows the
    // digit 1 and stays plain.
    const std::tuple<const char*, const char*, const char*> names[] = {
        {"M2P", "M2P", "<u>M2P</u>"},          // the abbreviation occurs in the name
        {"ENDpoint", "END", "<u>END</u>point"},
        {"Fenster", "W", "<u>F</u>enster"},    // not found: capitals underlined
        {"Ab1C2", "X", "<u>A</u>b<u>1</u>C<u>2</u>"}, // capitals after a digit stay plain
    };
    for (const auto& [name, abbreviation, expected] : names) {
        CAPTURE(name);
        CHECK(KrUnderlineAbbreviation(name, abbreviation) == expected);
    }
}
