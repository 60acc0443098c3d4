/*
 * Makes and releases ribbon rows and row items, and turns the enumeration texts of the files into
 * numbers and back. Creation and release ask the UI manager first and use the plain constructors
 * or delete when there is none. Each enumeration has a constant table that one shared reader and
 * one shared writer scan from the top, so the first matching row wins. Row-item kinds have a table
 * of their own, with one name per source format and a lookup for each. Nothing here keeps changing
 * state.
 */
#include "KrUIRibbonFrameImpl.h"
#include "KrUI.h"
#include "KrUIRibbonRowItemsImpl.h"

CKrUIRibbonRow* NewKrUIRibbonRow(const CKrString& uid)
{
    return new CKrUIRibbonRowImpl(uid);
}

// Maps the kind to its concrete class with a plain new, so the caller owns the result. A new kind
// needs a case here and a row in kRibbonKindNames, or it can be named but not made, or made but
// not named.
CKrUIRibbonRowItem* NewKrUIRibbonRowItem(int kind, const CKrString& uid)
{
    switch (kind) {
    case CKrUIRibbonItem::kSplitButton:
        return new CKrUIRibbonSplitButtonImpl(uid);
    case CKrUIRibbonItem::kCommandButton:
        return new CKrUIRibbonCommandButtonImpl(uid);
    case CKrUIRibbonItem::kControl:
        return new CKrUIRibbonControlImpl(uid);
    case CKrUIRibbonItem::kGallery:
        return new CKrUIRibbonGalleryControlImpl(uid);
    case CKrUIRibbonItem::kRowPanel:
        return new CKrUIRibbonRowPanelImpl(uid);
    case CKrUIRibbonItem::kSeparator:
        return new CKrUIRibbonSeparatorImpl(uid);
    case CKrUIRibbonItem::kButton:
        return new CKrUIRibbonButtonImpl(uid);
    case CKrUIRibbonItem::kToggleButton:
        return new CKrUIRibbonToggleButtonImpl(uid);
    case CKrUIRibbonItem::kDataBoundDropDown:
        return new CKrUIRibbonDataBoundDropDownImpl(uid);
    default:
        return nullptr;
    }
}

CKrUIRibbonRow* KrUIRibbonCreateRow(const CKrString& uid)
{
    if (CKrUI* ui = KrUIManager())
        return ui->CreateRibbonRow(uid);
    return NewKrUIRibbonRow(uid);
}

CKrUIRibbonRowItem* KrUIRibbonCreateRowItem(int kind, const CKrString& uid)
{
    if (CKrUI* ui = KrUIManager())
        return ui->CreateRibbonRowItem(kind, uid);
    return NewKrUIRibbonRowItem(kind, uid);
}

void KrUIRibbonDeleteRow(CKrUIRibbonRow* row)
{
    KrUIDeleteItem(row);
}

void KrUIRibbonDeleteRowItem(CKrUIRibbonRowItem* item)
{
    // Row items have their own release call on the manager, whereas rows go through
    // KrUIDeleteItem.
    if (CKrUI* ui = KrUIManager())
        ui->DeleteRibbonRowItem(item);
    else
        delete item;
}

// The whole text has to match: "TRUE" is true, while "1" or "true " with a trailing blank is
// false.
bool KrUIRibbonIsTrue(const QString& text)
{
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString KrUIRibbonBoolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool KrUIRibbonNumberIsTrue(const QString& text)
{
    return KrUIDecimal(text) != 0;
}

QString KrUIRibbonLocalName(const QString& tagName)
{
    // Cuts at the first colon, so "x:Name" gives "Name"; a name without a colon comes back whole.
    const int colon = tagName.indexOf(QLatin1Char(':'));
    return colon < 0 ? tagName : tagName.mid(colon + 1);
}

CKrString KrUIRibbonCuiId(const QString& id)
{
    // The test is case-sensitive and looks at the first two characters alone: "AcTab1" becomes
    // "KrTab1", while "acTab1" stays as it is.
    if (id.startsWith(QLatin1String("Ac")))
        return CKrString(QStringLiteral("Kr") + id.mid(2));
    return CKrString(id);
}

// An unknown or empty text gives 0, which is why the tables below number their values from 1.
int KrUIRibbonReadName(const QString& text, const KrUIRibbonName* table, int count)
{
    for (int i = 0; i < count; ++i)
        if (text.compare(QLatin1String(table[i].read), Qt::CaseInsensitive) == 0)
            return table[i].value;
    return 0;
}

// With two rows of the same value the upper one is written, so row order matters when a table is
// extended.
QString KrUIRibbonWriteName(int value, const KrUIRibbonName* table, int count)
{
    for (int i = 0; i < count; ++i)
        if (table[i].value == value)
            return QLatin1String(table[i].written);
    return QString();
}

namespace {
// The array's length is deduced from the table, so adding a row cannot leave a stale count behind.
template <int N>
int readName(const QString& text, const KrUIRibbonName (&table)[N])
{
    return KrUIRibbonReadName(text, table, N);
}
template <int N>
QString writeName(int value, const KrUIRibbonName (&table)[N])
{
    return KrUIRibbonWriteName(value, table, N);
}

// The written spelling may differ in case from the read one; since reading ignores case,
// "largewithtext" still comes back as 1.
const KrUIRibbonName kRibbonShortStyles[] = {
    {1, "LargeWithText", "largewithtext"},
    {2, "LargeWithoutText", "LargeWithoutText"},
    {3, "SmallWithText", "SmallWithText"},
    {4, "SmallWithoutText", "SmallWithoutText"},
};
// Used for reading only. Two names share the value 1, so "LargeWithHorizontalText" is read as 1
// and later written as "largewithtext" through the short table.
const KrUIRibbonName kRibbonFullStyles[] = {
    {1, "LargeWithText", "largewithtext"},       {1, "LargeWithHorizontalText", "largewithtext"},
    {2, "LargeWithoutText", "LargeWithoutText"}, {3, "SmallWithText", "SmallWithText"},
    {4, "SmallWithoutText", "SmallWithoutText"},
};
const KrUIRibbonName kRibbonBehaviors[] = {
    {1, "SplitNoFollow", "splitnofollow"},   {2, "SplitFollow", "splitfollow"},
    {3, "SplitFollowStaticText", "splitfollowstatictext"}, {4, "DropDownFollow", "dropdownfollow"},
    {5, "DropDownNoFollow", "dropdownnofollow"},
};
const KrUIRibbonName kRibbonSplitListTypes[] = {
    {1, "Icon", "icon"},
    {2, "IconText", "icontext"},
    {3, "Text", "text"},
};
// Kept apart from the split button's list types because 3 means "Descriptive" here and "Text"
// there.
const KrUIRibbonName kRibbonDropDownListTypes[] = {
    {1, "Icon", "icon"},
    {2, "IconText", "icontext"},
    {3, "Descriptive", "descriptive"},
};
const KrUIRibbonName kRibbonDisplayModes[] = {
    {1, "ComboBox", "combobox"},
    {2, "Window", "window"},
};
const KrUIRibbonName kRibbonSeparatorStyles[] = {
    {1, "Line", "line"},
    {2, "Spacer", "spacer"},
};

// The element column must stay in lower case as the files spell it, because its lookup is exact;
// the other two name columns are compared ignoring case.
const KrUIRibbonKindNames kRibbonKindNames[] = {
    {CKrUIRibbonItem::kSplitButton, "ribbonsplitbutton", "RibbonSplitButton", "RibbonSplitButton"},
    {CKrUIRibbonItem::kCommandButton, "ribboncommandbutton", "RibbonCommandButton", "RibbonCommandButton"},
    {CKrUIRibbonItem::kSeparator, "ribbonseparator", "RibbonSeparator", "RibbonSeparator"},
    {CKrUIRibbonItem::kRowPanel, "ribbonrowpanel", "RibbonRowPanel", "RibbonRowPanel"},
    {CKrUIRibbonItem::kControl, "ribboncontrol", "RibbonControl", "RibbonControl"},
    {CKrUIRibbonItem::kGallery, "ribbongallerycontrol", "RibbonGalleryControl", "RibbonGalleryControl"},
    {CKrUIRibbonItem::kToggleButton, "ribbontogglebutton", "RibbonToggleButton", "RibbonToggleButton"},
    {CKrUIRibbonItem::kButton, "ribbonbutton", "", "RibbonButton"},
    {CKrUIRibbonItem::kDataBoundDropDown, "ribbondatabounddropdown", "RibbonDataBoundDropDown",
     "RibbonDataBoundDropDown"},
};
} // namespace

int KrUIRibbonReadStyle(const QString& text, bool full)
{
    return full ? readName(text, kRibbonFullStyles) : readName(text, kRibbonShortStyles);
}

QString KrUIRibbonStyleName(int style)
{
    return writeName(style, kRibbonShortStyles);
}

int KrUIRibbonReadBehavior(const QString& text)
{
    return readName(text, kRibbonBehaviors);
}

QString KrUIRibbonBehaviorName(int behavior)
{
    return writeName(behavior, kRibbonBehaviors);
}

int KrUIRibbonReadSplitListType(const QString& text)
{
    return readName(text, kRibbonSplitListTypes);
}

QString KrUIRibbonSplitListTypeName(int type)
{
    return writeName(type, kRibbonSplitListTypes);
}

int KrUIRibbonReadDropDownListType(const QString& text)
{
    return readName(text, kRibbonDropDownListTypes);
}

QString KrUIRibbonDropDownListTypeName(int type)
{
    return writeName(type, kRibbonDropDownListTypes);
}

int KrUIRibbonReadDisplayMode(const QString& text)
{
    return readName(text, kRibbonDisplayModes);
}

QString KrUIRibbonDisplayModeName(int mode)
{
    return writeName(mode, kRibbonDisplayModes);
}

int KrUIRibbonReadSeparatorStyle(const QString& text)
{
    return readName(text, kRibbonSeparatorStyles);
}

QString KrUIRibbonSeparatorStyleName(int style)
{
    return writeName(style, kRibbonSeparatorStyles);
}

// The result points into the constant table: it stays valid for the whole run and must not be
// deleted.
const KrUIRibbonKindNames* KrUIRibbonKindNamesOf(int kind)
{
    for (const KrUIRibbonKindNames& names : kRibbonKindNames)
        if (names.kind == kind)
            return &names;
    return nullptr;
}

// "ribbonbutton" is found, "RibbonButton" is not.
int KrUIRibbonKindOfElement(const QString& name)
{
    for (const KrUIRibbonKindNames& names : kRibbonKindNames)
        if (name == QLatin1String(names.element))
            return names.kind;
    return -1;
}

int KrUIRibbonKindOfAddedType(const QString& type)
{
    // The plain button's row has an empty type name, so without this test an empty text would
    // match it and return kButton.
    if (type.isEmpty())
        return -1;
    for (const KrUIRibbonKindNames& names : kRibbonKindNames)
        if (type.compare(QLatin1String(names.addedType), Qt::CaseInsensitive) == 0)
            return names.kind;
    return -1;
}

// Expects the name without its namespace prefix: "x:RibbonButton" matches no row, so strip it with
// KrUIRibbonLocalName first.
int KrUIRibbonKindOfCuiElement(const QString& name)
{
    for (const KrUIRibbonKindNames& names : kRibbonKindNames)
        if (name.compare(QLatin1String(names.cui), Qt::CaseInsensitive) == 0)
            return names.kind;
    return -1;
}

int KrUIRibbonRecordPosition(const QString& text)
{
    return KrUIDecimal(text);
}
