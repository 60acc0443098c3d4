/*
 * Cuts the options out of a finished prompt text and pairs each with the keyword it stands for.
 * KrExtractPromptKeywords reduces the text to a separated list, either from brackets or from rich
 * text. KrPromptOptionPairs calls it twice, with abbreviations to fill a keyword table and without
 * them for the display texts, and matches the second list against the first. GetPromptOptions
 * starts from the current prompt text and can fall back to the current keyword table. The
 * stripping compares translated literals, so it depends on the prompt being worded in the same
 * translation.
 */
#include "KrPromptKeywords.h"
#include "KrKeywordTable.h"
#include "KrActiveDocument.h"
#include "KrUserIOImpl.h"
#include "KrUtils.h"
#include "OdArray.h"
#include <QCoreApplication>
#include <QTextDocument>

namespace {
QString promptKeywordsTr(const char* text) { return QCoreApplication::translate("CKrUserIOImpl", text); }

QString promptKeywordsPlain(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

void promptKeywordsTrimLeft(QString& text, const QString& lead)
{
    // The empty test ends the loop when a translation yields no text: each string starts with the
    // empty string, and removing zero characters would never finish.
    while (!lead.isEmpty() && text.startsWith(lead))
        text.remove(0, lead.size());
}

void promptKeywordsTrimSpaceLeft(QString& text)
{
    int at = 0;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    text.remove(0, at);
}

void promptKeywordsTrimSpaceRight(QString& text)
{
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
}

void promptKeywordsSplit(const QString& text, QChar separator, std::vector<CKrString>& out)
{
    // Empty parts are dropped, but blanks around a part stay, so callers trim the items before
    // they match them.
    for (const QString& part : text.split(separator, QString::SkipEmptyParts))
        out.push_back(part);
}
} // namespace

bool KrExtractPromptKeywords(const CKrString& prompt, std::vector<CKrString>& keywords, bool keepAbbreviations)
{
    // Cleared before any test, so an answer of false leaves the caller with an empty list.
    keywords.clear();
    QString k = prompt;
    // These connecting words are whole prompts without options. The comparison includes the line
    // feed, so it must run before the line feeds are trimmed.
    if (k.compare(QStringLiteral("\n") + promptKeywordsTr("of "), Qt::CaseInsensitive) == 0
        || k.compare(QStringLiteral("\n") + promptKeywordsTr("to "), Qt::CaseInsensitive) == 0)
        k.clear();
    promptKeywordsTrimLeft(k, QStringLiteral("\n"));
    promptKeywordsTrimSpaceLeft(k);

    // The classic bracket form.
    if (k.contains(QLatin1Char('[')) && k.contains(QLatin1Char(']'))) {
        // The markup goes before the split, because the slash in a closing tag would otherwise
        // count as a separator. "Sure? [Yes/No]:" is cut to "Yes/No" and gives Yes and No.
        k = promptKeywordsPlain(k);
        const int open = k.indexOf(QLatin1Char('['));
        if (open >= 0)
            k.remove(0, open + 1);
        const int close = k.indexOf(QLatin1Char(']'));
        if (close >= 0)
            k.truncate(close);
        // Abbreviations play no part in this form: the underlines are already gone, so
        // keepAbbreviations changes nothing here.
        promptKeywordsSplit(k, QLatin1Char('/'), keywords);
        return !keywords.empty();
    }

    // The rich-text form: without markup there are no options.
    QString unescaped = k;
    unescaped.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    // Equal texts mean that the HTML parser found no tags to take away, only entities, so a plain
    // "Specify a point:" ends here.
    if (promptKeywordsPlain(k) == unescaped)
        return false;
    const QString br = QStringLiteral("<br>");
    // A leading line with the default is dropped up to its line break; without a break the text
    // stays as it is.
    if (k.startsWith(promptKeywordsTr("Default:"))) {
        const int at = k.indexOf(br);
        if (at >= 0)
            k.remove(0, at);
        promptKeywordsTrimLeft(k, br);
        promptKeywordsTrimSpaceLeft(k);
    }
    int end = k.indexOf(QStringLiteral("?</b>"));
    if (end < 0)
        end = k.indexOf(QStringLiteral(".</b>"));
    // The cut ends just after the question mark or full stop and leaves the closing bold tag in
    // front. That tag makes the loop below stop at once, so bold words after the sentence survive
    // and lose just their tags.
    if (end >= 0)
        k.remove(0, end + 1);
    const int italic = k.indexOf(QStringLiteral("<i>"));
    const int italicEnd = italic >= 0 ? k.indexOf(QStringLiteral("</i>"), italic) : -1;
    // Removes the first italic run with its words; the 4 is the length of the closing tag.
    if (italic >= 0 && italicEnd >= 0)
        k.remove(italic, italicEnd + 4 - italic);
    for (;;) {
        const int bold = k.indexOf(QStringLiteral("<b>"));
        const int boldEnd = k.indexOf(QStringLiteral("</b>"));
        if (bold < 0 || boldEnd < 0 || bold > boldEnd)
            break;
        // A bold run that leads the text is prompt wording, not an option, so its words go too.
        k.remove(bold, boldEnd + 4 - bold);
    }
    k.remove(promptKeywordsTr("Options:"));
    if (!keepAbbreviations)
        k.remove(QStringLiteral("<u>")).remove(QStringLiteral("</u>"));
    k.remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>")).remove(QStringLiteral("&raquo;"));
    k.remove(QStringLiteral("<font color=\"%1\">").arg(CKrUtils::getKwdDefaultColor(), 0, QLatin1Char(' ')));
    // The font tags must match the written ones character for character, or their remains would
    // end up inside an option.
    k.remove(KrKeywordOptionFontTag());
    k.remove(QStringLiteral("</font>"));
    // With " or " turned into a comma, "Add, Undo or Exit" splits at one separator.
    k.replace(promptKeywordsTr(" or "), QStringLiteral(","));
    const QString specify = promptKeywordsTr("Specify");
    promptKeywordsTrimLeft(k, specify);
    promptKeywordsTrimSpaceLeft(k);
    if (k.startsWith(br)) {
        k.remove(0, br.size());
        promptKeywordsTrimLeft(k, specify);
        promptKeywordsTrimSpaceLeft(k);
    }
    const int lineEnd = k.indexOf(br);
    if (lineEnd >= 0) {
        // Options are read from the first line alone. A dangling "or" before the break is cut too:
        // "Add, Undo or" becomes "Add, Undo".
        k.truncate(lineEnd);
        const QString orWord = promptKeywordsTr("or");
        if (k.endsWith(QStringLiteral(" ") + orWord) || k == orWord) {
            k.chop(orWord.size());
            promptKeywordsTrimSpaceRight(k);
        }
    }
    promptKeywordsSplit(k, QLatin1Char(','), keywords);
    if (keepAbbreviations)
        for (CKrString& item : keywords) {
            QString letters;
            QString text = item;
            for (int open = text.indexOf(QStringLiteral("<u>")); open >= 0; open = text.indexOf(QStringLiteral("<u>"))) {
                const int close = text.indexOf(QStringLiteral("</u>"), open);
                if (close < 0) {
                    // An underline that is never closed loses its tag, so the next search moves on
                    // instead of finding it again.
                    text.remove(open, 3);
                    continue;
                }
                letters += text.mid(open + 3, close - open - 3);
                // The closing tag goes first, so that the position of the opening one still holds.
                // "Undo" with its U underlined becomes "Undo,U"; several underlined runs are
                // joined into one abbreviation.
                text.remove(close, 4);
                text.remove(open, 3);
            }
            text.remove(QStringLiteral("</u>"));
            item = letters.isEmpty() ? CKrString(text) : CKrString(text + QLatin1Char(',') + letters);
        }
    return !keywords.empty();
}

std::vector<std::pair<CKrString, CKrString>> KrPromptOptionPairs(const CKrString& prompt)
{
    std::vector<std::pair<CKrString, CKrString>> pairs;
    std::vector<CKrString> specs;
    if (!KrExtractPromptKeywords(prompt, specs, true))
        return pairs;
    std::vector<CKrString> shown;
    KrExtractPromptKeywords(prompt, shown, false);
    CKrKeywordTable table;
    CKrKeywordTable::Strings list;
    for (const CKrString& spec : specs)
        list << spec.trimmed();
    // The same list serves as global and local names, since a prompt text shows one name for each
    // option.
    table.SetKeywords(list, list);
    for (const CKrString& option : shown) {
        const CKrString text = option.trimmed();
        CKrString matched;
        OdArray<int> indices;
        table.Match(text, matched, indices);
        // No match or several matches leave the display text as its own keyword.
        pairs.emplace_back(text, indices.size() == 1 ? matched : text);
    }
    return pairs;
}

std::vector<std::pair<CKrString, CKrString>> CKrUserIOImpl::GetPromptOptions(bool fallBack) const
{
    std::vector<std::pair<CKrString, CKrString>> pairs = KrPromptOptionPairs(m_promptText);
    if (!pairs.empty() || !fallBack)
        return pairs;
    // An entity selection (its own request, or a read it makes).
    const bool selecting = IsSelecting();
    const bool arbitrary =
        IsPending() && ((GetInputFlags() & 0x100) != 0 || KrReadVariableNumber("INITGETFLAG") == 1);
    const CKrKeywordTable* table = GetCurrentKeywords();
    // The fallback applies to a selection or to a read that takes arbitrary input; other reads
    // answer with no options.
    if (!table || (!selecting && !arbitrary))
        return pairs;
    CKrKeywordTable::Strings list;
    for (const CKrString& local : table->LocalKeywords())
        if (!local.trimmed().isEmpty())
            list << local.trimmed();
    CKrKeywordTable options;
    // The table is built from the local names alone, so a matched keyword is the local name, not
    // the global one.
    options.SetKeywords(list, list);
    for (const CKrString& text : list) {
        CKrString matched;
        OdArray<int> indices;
        options.Match(text, matched, indices);
        pairs.emplace_back(text, indices.size() == 1 ? matched : text);
    }
    return pairs;
}
