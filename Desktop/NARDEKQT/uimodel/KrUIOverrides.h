#pragma once
// Override records: what a difference file stores of a collection, namely
// the records that turn a base collection into the current one.
//
//   "removed"  the key                  the base item with the key goes
//   "changed"  the key and the          the item with the key takes the
//              attributes that differ   values
//   "added"    the item's full element  a new item is made from it; in
//              as child; ordered kinds  ordered kinds it goes to "index"
//              add "UID" and "index"
//   "moved"    the key and "new_index"  ordered kinds: the item goes there
//
// The key attribute of the records is the kind's ("UID" for the ordered
// kinds). Lists of strings use "added" and "removed" records with one
// attribute "value".
#include "KrUIModelServices.h"
#include "KrXmlTree.h"
#include "OdArray.h"
#include <algorithm>
#include <map>
#include <vector>

// What the record algorithms need of a kind, for items of class T:
//
//   QString RecordKey() const;                  key attribute of the records
//   bool Ordered() const;                       ordered kinds know "moved"
//   CKrString Key(const T&) const;              the item's key
//   const CKrUIItemDefinition* Definition(const T&) const;  or null
//   T* Make(const CKrXmlElement* element, const CKrString& uid);
//         a new item of the group read from the record's first child
//         element (null when the record has none; ordered kinds get the
//         record's "UID"), or null for none
//   bool Add(T*);                               unordered kinds: the
//                                               collection's Add
//   void Remove(T*);                            the collection's Remove
//   void Destroy(T*);                           deletes a non-runtime item
//   void ApplyChanges(T&, const CKrXmlElement& changed);
//   bool WriteChanges(const T& item, const T& base, CKrXmlElement& changed);
//         appends the attributes that differ; true when any does
//   void Write(const T&, CKrXmlElement& parent, const CKrString& uid);
//         appends the item's full element, carrying `uid` as its key
//
// and, where a kind needs it (else the defaults stand):
//
//   int Position(const QString& text) const;    the place of an "index" or
//         "new_index" (default: a decimal number, negative or no number 0);
//         places past the end (a negative one taken unsigned) append
//   T* MakeFromRecord(const CKrXmlElement& added);
//         a new item from the whole "added" record (default: Make with the
//         record's first child element)

namespace KrUIOverridesDetail {
template <class Kind, class T>
T* findByKey(const Kind& kind, const OdArray<T*>& items, const CKrString& key)
{
    for (T* item : items)
        if (kind.Key(*item) == key)
            return item;
    return nullptr;
}

inline int position(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value > 0 ? value : 0;
}

template <class Kind>
auto placeOf(const Kind& kind, const QString& text, int) -> decltype(kind.Position(text))
{
    return kind.Position(text);
}
template <class Kind>
int placeOf(const Kind&, const QString& text, long)
{
    return position(text);
}

template <class T, class Kind>
auto makeAdded(Kind& kind, const CKrXmlElement& record, int) -> decltype(static_cast<T*>(kind.MakeFromRecord(record)))
{
    return kind.MakeFromRecord(record);
}
template <class T, class Kind>
T* makeAdded(Kind& kind, const CKrXmlElement& record, long)
{
    return kind.Make(record.firstChildElement(),
                     kind.Ordered() ? CKrString(record.attribute(QStringLiteral("UID"))) : CKrString());
}
} // namespace KrUIOverridesDetail

// Applies the records below `section` to the items: every "removed", then
// every "changed", then every "added" (and, in ordered kinds, every "moved"),
// each kind of record in document order. Records whose key names no item
// do nothing. In ordered kinds the new and moved items are placed in
// ascending order of their positions (past the end: appended); of two
// records for one position the later one counts, and a new item whose place
// was taken that way is destroyed rather than left unowned.
template <class Kind, class T>
void KrUIApplyOverrides(const CKrXmlElement& section, OdArray<T*>& items, Kind& kind)
{
    using namespace KrUIOverridesDetail;
    const QString key = kind.RecordKey();
    for (const CKrXmlElement* record : section.childElements(QStringLiteral("removed")))
        if (T* item = findByKey(kind, items, CKrString(record->attribute(key)))) {
            kind.Remove(item);
            if (!item->IsRuntime())
                kind.Destroy(item);
        }
    for (const CKrXmlElement* record : section.childElements(QStringLiteral("changed")))
        if (T* item = findByKey(kind, items, CKrString(record->attribute(key))))
            kind.ApplyChanges(*item, *record);

    std::map<int, T*> placed;
    std::vector<T*> made;
    const auto place = [&](int index, T* item) {
        auto it = placed.find(index);
        if (it != placed.end()) {
            T* earlier = it->second;
            const auto madeAt = std::find(made.begin(), made.end(), earlier);
            if (madeAt != made.end()) {
                made.erase(madeAt);
                kind.Destroy(earlier);
            }
        }
        placed[index] = item;
    };
    for (const CKrXmlElement* record : section.childElements(QStringLiteral("added"))) {
        T* item = makeAdded<T>(kind, *record, 0);
        if (!item)
            continue;
        if (!kind.Ordered()) {
            if (!kind.Add(item))
                kind.Destroy(item);
            continue;
        }
        made.push_back(item);
        place(placeOf(kind, record->attribute(QStringLiteral("index")), 0), item);
    }
    if (!kind.Ordered())
        return;
    for (const CKrXmlElement* record : section.childElements(QStringLiteral("moved")))
        if (T* item = findByKey(kind, items, CKrString(record->attribute(key))))
            place(placeOf(kind, record->attribute(QStringLiteral("new_index")), 0), item);
    for (const auto& entry : placed) {
        items.remove(entry.second);
        if (unsigned(entry.first) >= items.length())
            items.append(entry.second);
        else
            items.insert(items.begin() + entry.first, entry.second);
    }
}

// Appends to `section` the records that turn `base` into `items`: walking
// the current items in order, an item without base item of its key is
// "added"; an item whose base item refers to a definition of another id is
// "added" under a new UID (the live item keeps its own; its base item stays
// unmatched); otherwise a "changed" record is written when attributes
// differ, and in ordered kinds a "moved" one when the position differs.
// Then every unmatched base item gives "removed", in base order. Writing
// changes no item. True when any record was written.
template <class Kind, class T>
bool KrUIWriteOverrides(CKrXmlElement& section, const OdArray<T*>& items, const OdArray<T*>& base, Kind& kind)
{
    const QString key = kind.RecordKey();
    const int before = section.childCount();
    std::vector<bool> matched(base.size(), false);
    const auto added = [&](const T& item, unsigned index, const CKrString& uid) {
        CKrXmlElement& record = section.appendElement(QStringLiteral("added"));
        record.setAttribute(key, uid);
        if (kind.Ordered()) {
            if (key != QLatin1String("UID"))
                record.setAttribute(QStringLiteral("UID"), uid);
            record.setAttribute(QStringLiteral("index"), qlonglong(index));
        }
        kind.Write(item, record, uid);
    };
    for (unsigned i = 0; i < items.length(); ++i) {
        const T& item = *items[i];
        const CKrString itemKey = kind.Key(item);
        int found = -1;
        for (unsigned j = 0; j < base.length(); ++j)
            if (kind.Key(*base[j]) == itemKey) {
                found = int(j);
                break;
            }
        if (found < 0) {
            added(item, i, itemKey);
            continue;
        }
        const T& old = *base[unsigned(found)];
        const CKrUIItemDefinition* now = kind.Definition(item);
        const CKrUIItemDefinition* was = kind.Definition(old);
        if (now && was && now->GetId() != was->GetId()) {
            added(item, i, KrUICreateUID());
            continue;
        }
        matched[size_t(found)] = true;
        CKrXmlElement& changed = section.appendElement(QStringLiteral("changed"));
        changed.setAttribute(key, itemKey);
        if (!kind.WriteChanges(item, old, changed))
            section.takeChild(&changed);
        if (kind.Ordered() && unsigned(found) != i) {
            CKrXmlElement& moved = section.appendElement(QStringLiteral("moved"));
            moved.setAttribute(key, itemKey);
            moved.setAttribute(QStringLiteral("new_index"), qlonglong(i));
        }
    }
    for (unsigned j = 0; j < base.length(); ++j)
        if (!matched[j])
            section.appendElement(QStringLiteral("removed")).setAttribute(key, kind.Key(*base[j]));
    return section.childCount() > before;
}

// String lists (a group's partial files, a menu's aliases): every "removed"
// takes the first equal entry (exact comparison) out, then every "added"
// appends its value.
void KrUIApplyStringListOverrides(const CKrXmlElement& section, OdArray<CKrString>& list);
// An "added" record for each current entry that no base entry equals (an
// equal entry matches the first equal base entry, so an entry that the
// current list holds twice and the base once gives no record), then a
// "removed" record for each base entry left unmatched, in base order; true
// when any record was written.
bool KrUIWriteStringListOverrides(CKrXmlElement& section, const OdArray<CKrString>& current,
                                  const OdArray<CKrString>& base);
