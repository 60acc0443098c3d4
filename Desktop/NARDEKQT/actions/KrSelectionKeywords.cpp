/*
 * Holds the fixed list of selection keywords and answers whether a text is one of them. The list
 * and a set built from it are each made on first use and then shared.
 */
#include "KrSelectionKeywords.h"
#include <set>

const QStringList& KrSelectionKeywords()
{
    static const QStringList keywords = {
        QStringLiteral("_BOX"),   QStringLiteral("_WINDOW"), QStringLiteral("_CWINDOW"),  QStringLiteral("_WPOLYGON"),
        QStringLiteral("_CPOLYGON"), QStringLiteral("_FENCE"), QStringLiteral("_ALL"),    QStringLiteral("_LAST"),
        QStringLiteral("_GROUP"), QStringLiteral("_PREVIOUS"), QStringLiteral("_ADD"),    QStringLiteral("_REMOVE"),
    };
    return keywords;
}

bool KrIsSelectionKeyword(const OdString& text)
{
    // Both iterators must come from the same list, which holds because the function returns a
    // reference to its one static object.
    static const std::set<QString> sorted(KrSelectionKeywords().cbegin(), KrSelectionKeywords().cend());
    // "_box" matches "_BOX", but "BOX" without the underscore does not.
    return sorted.count(text.toUpper()) != 0;
}
