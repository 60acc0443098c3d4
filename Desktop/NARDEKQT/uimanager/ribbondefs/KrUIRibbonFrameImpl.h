#pragma once
// What every ribbon definition shares: making and releasing through the UI
// manager's factory, the names of the enumerations in the files, the
// readers' small rules, and the ordered list that owns its definitions.
#include "KrUIItemBases.h"
#include "KrUIRibbonFactory.h"
#include "KrUIRibbonItems.h"
#include "KrXmlTree.h"
#include <QString>

class CKrXmlElement;

// --- the factory -----------------------------------------------------------------
// A row / a row item of the kind made by the UI manager; without one by
// the definitions themselves (null for a kind that is no row item).
CKrUIRibbonRow* KrUIRibbonCreateRow(const CKrString& uid);
CKrUIRibbonRowItem* KrUIRibbonCreateRowItem(int kind, const CKrString& uid);
// Released through the UI manager (directly without one); null is ignored.
void KrUIRibbonDeleteRow(CKrUIRibbonRow* row);
void KrUIRibbonDeleteRowItem(CKrUIRibbonRowItem* item);

// --- small rules of the readers ------------------------------------------------------
// "true" ignoring case.
bool KrUIRibbonIsTrue(const QString& text);
// "true" or "false".
QString KrUIRibbonBoolText(bool value);
// A decimal number, non-zero meaning true (no number: false).
bool KrUIRibbonNumberIsTrue(const QString& text);
// An element's name without its namespace prefix.
QString KrUIRibbonLocalName(const QString& tagName);
// The id of a CUI file: a leading "Ac" becomes "Kr".
CKrString KrUIRibbonCuiId(const QString& id);

// One name of an enumeration: the value, the name read (ignoring case) and
// the name written. Values not in a table read and write as 0 and "".
struct KrUIRibbonName
{
    int value;
    const char* read;
    const char* written;
};
int KrUIRibbonReadName(const QString& text, const KrUIRibbonName* table, int count);
QString KrUIRibbonWriteName(int value, const KrUIRibbonName* table, int count);

// Button styles: the full reader knows "LargeWithHorizontalText" beside the
// short reader's names; one writer.
int KrUIRibbonReadStyle(const QString& text, bool full);
QString KrUIRibbonStyleName(int style);
// Split behaviours; the split button's list types; the drop-down's list
// types; the gallery's display modes; the separator styles.
int KrUIRibbonReadBehavior(const QString& text);
QString KrUIRibbonBehaviorName(int behavior);
int KrUIRibbonReadSplitListType(const QString& text);
QString KrUIRibbonSplitListTypeName(int type);
int KrUIRibbonReadDropDownListType(const QString& text);
QString KrUIRibbonDropDownListTypeName(int type);
int KrUIRibbonReadDisplayMode(const QString& text);
QString KrUIRibbonDisplayModeName(int mode);
int KrUIRibbonReadSeparatorStyle(const QString& text);
QString KrUIRibbonSeparatorStyleName(int style);

// The row-item kinds: the element name of the files, the "type" of an
// "added" record (empty for the plain button, which no record makes) and
// the CUI element name; null for any other kind.
struct KrUIRibbonKindNames
{
    int kind;
    const char* element;
    const char* addedType;
    const char* cui;
};
const KrUIRibbonKindNames* KrUIRibbonKindNamesOf(int kind);
// The kind of an element name (exact), of an "added" record's "type" and
// of a CUI element name (both ignoring case); -1 for none.
int KrUIRibbonKindOfElement(const QString& name);
int KrUIRibbonKindOfAddedType(const QString& type);
int KrUIRibbonKindOfCuiElement(const QString& name);

// --- the ordered list of definitions ---------------------------------------------------
// Face is the definitions' face, T the class the list holds. It owns its
// definitions; a concrete list releases them in its destructor through the
// factory's release for their kind and says how they enter (InsertAt).
template <class Face, class T = Face>
class CKrUIRibbonCollectionImpl : public CKrUICollectionImpl<CKrUIRibbonItemCollection<Face>, T>
{
public:
    // The definition that embeds the list (null for a group's lists).
    explicit CKrUIRibbonCollectionImpl(CKrUIRibbonItem* owner) : m_owner(owner) {}

    bool InsertAfter(Face* existing, Face* item) override
    {
        if (!existing)
            return InsertAt(item, 0);
        const int at = IndexOf(existing);
        return at >= 0 && InsertAt(item, unsigned(at) + 1);
    }
    bool Add(Face* item) override { return InsertAt(item, this->GetCount()); }
    bool Contains(const Face* item) const override { return IndexOf(item) >= 0; }

    // Puts the item at the index (past the end: appended); false when the
    // list refuses it.
    virtual bool InsertAt(Face* item, unsigned index) = 0;

    CKrUIRibbonItem* Owner() const { return m_owner; }
    // Whether items inserted without UID get a new one.
    void SetAssignUIDs(bool assign) { m_assignUids = assign; }
    bool AssignsUIDs() const { return m_assignUids; }
    int IndexOf(const Face* item) const
    {
        const auto& items = this->Items();
        for (unsigned i = 0; i < items.length(); ++i)
            if (static_cast<const Face*>(items[i]) == item)
                return int(i);
        return -1;
    }

private:
    CKrUIRibbonItem* m_owner;
    bool m_assignUids = false;
};

// The position of an override record ("index", "new_index"): a decimal
// number, no number 0; a negative one is placed past the end (appended,
// before the others are placed).
int KrUIRibbonRecordPosition(const QString& text);

// The record algorithms' view of a ribbon list whose items carry a UID and
// read, apply and write their own records. A list whose items need more
// (how a record makes an item, how one is released, a different change
// step) says so in a member of the same name in its own view.
template <class Item, class List>
class CKrUIRibbonListRecords
{
public:
    explicit CKrUIRibbonListRecords(List& list) : m_list(list) {}

    QString RecordKey() const { return QStringLiteral("UID"); }
    bool Ordered() const { return true; }
    CKrString Key(const Item& item) const { return item.GetUID(); }
    const CKrUIItemDefinition* Definition(const Item&) const { return nullptr; }
    int Position(const QString& text) const { return KrUIRibbonRecordPosition(text); }
    bool Add(Item*) { return false; }
    void Remove(Item* item) { m_list.Remove(item); }
    void ApplyChanges(Item& item, const CKrXmlElement& record) { item.ApplyChanged(record); }
    bool WriteChanges(const Item& item, const Item& base, CKrXmlElement& record) const
    {
        return item.WriteChanges(record, base);
    }
    void Write(const Item& item, CKrXmlElement& record, const CKrString&) const { item.WriteXML(record); }

protected:
    List& m_list;
};
