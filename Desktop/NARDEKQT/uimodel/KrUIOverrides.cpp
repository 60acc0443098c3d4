/*
 * Stores a list of strings as its differences from a base list and replays those differences
 * later. Position is not recorded, so a list that is merely reordered writes nothing.
 */
#include "KrUIOverrides.h"

void KrUIApplyStringListOverrides(const CKrXmlElement& section, OdArray<CKrString>& list)
{
    const QString value = QStringLiteral("value");
    for (const CKrXmlElement* record : section.childElements(QStringLiteral("removed")))
        list.remove(CKrString(record->attribute(value)));
    for (const CKrXmlElement* record : section.childElements(QStringLiteral("added")))
        list.append(CKrString(record->attribute(value)));
}

bool KrUIWriteStringListOverrides(CKrXmlElement& section, const OdArray<CKrString>& current,
                                  const OdArray<CKrString>& base)
{
    const QString value = QStringLiteral("value");
    std::vector<bool> matched(base.size(), false);
    bool written = false;
    for (const CKrString& entry : current) {
        unsigned j = 0;
        if (base.find(entry, j)) {
            matched[j] = true;
        } else {
            section.appendElement(QStringLiteral("added")).setAttribute(value, entry);
            written = true;
        }
    }
    // Matching is by position, not by value. Base A, A with current A marks only the first A, so
    // one "removed" record is written for the second, and applying it leaves a single A.
    for (size_t j = 0; j < base.size(); ++j)
        if (!matched[j]) {
            section.appendElement(QStringLiteral("removed")).setAttribute(value, base[j]);
            written = true;
        }
    return written;
}
