/*
 * Implements the items that sit in a ribbon row: buttons, controls, galleries, drop-downs, split
 * buttons, separators and nested row panels. Each type fills itself from a CUI element through
 * ImportCUI or from the program's own XML through ReadXML, and WriteXML appends its full state to
 * a parent element. All but the plain button also support change records: WriteChanges stores just
 * what differs from a base item, and ApplyChanged later replays that record onto an item. Split
 * buttons and row panels pass the same calls on to their child collections, so a change record
 * nests like the item tree.
 */
#include "KrUIRibbonRowItemsImpl.h"
#include "KrIconHandler.h"
#include "KrNotSupportedCommands.h"
#include "KrServices.h"
#include "KrUI.h"
#include <QFileInfo>
#include <QIcon>

namespace {
// These names are the keys of the stored XML, shared by the reading and the writing methods.
// Renaming one makes attributes in existing files go unread, so an old spelling has to stay
// readable, as is done for the icon resource.
const QString kRibbonItemUid = QStringLiteral("UID");
const QString kRibbonItemText = QStringLiteral("text");
const QString kRibbonItemId = QStringLiteral("id");
const QString kRibbonItemTip = QStringLiteral("tip");
// Command buttons, split buttons and separators keep their id under this name in change records,
// and split buttons also in the full form. The other items use "id", so the two keys can't be
// swapped freely.
const QString kRibbonItemClassId = QStringLiteral("classID");
const QString kRibbonItemButtonType = QStringLiteral("buttontype");
// Only the command button stores its style under "buttonstyle". The plain, toggle and split
// buttons and the data-bound drop-down use "buttontype" for the same kind of value.
const QString kRibbonItemButtonStyle = QStringLiteral("buttonstyle");
const QString kRibbonItemDefinitionRef = QStringLiteral("definition_ref");
const QString kRibbonItemHidden = QStringLiteral("hidden");
const QString kRibbonItemListType = QStringLiteral("listtype");
const QString kRibbonItemDisplay = QStringLiteral("display");
const QString kRibbonItemSeparatorStyle = QStringLiteral("separatorstyle");
// Holds the split button's behavior, not the kind of item; the kind is given by the element's tag
// name.
const QString kRibbonItemType = QStringLiteral("type");
const QString kRibbonItemAssorting = QStringLiteral("assorting");
// The icon resource is written in the one spelling and read in both (files
// of either spelling keep their resource).
const QString kRibbonItemIconResource = QStringLiteral("iconResource");
const QString kRibbonItemIconResourceLower = QStringLiteral("iconresource");
const QString kRibbonItemDarkIcon = QStringLiteral("darkIconName");
const QString kRibbonItemLightIcon = QStringLiteral("lightIconName");
const QString kRibbonItemResizeType = QStringLiteral("resizetype");
const QString kRibbonItemPriority = QStringLiteral("priority");
const QString kRibbonItemTop = QStringLiteral("top");

// Leaves the item's UID alone when the CUI element has none, whereas the ReadXML methods set the
// UID even from a missing attribute.
void setUidIfAny(CKrUIItem& item, const CKrXmlElement& element)
{
    const QString uid = element.attribute(kRibbonItemUid);
    if (!uid.isEmpty())
        item.SetUID(CKrString(uid));
}

// Creates the child element under the parent and returns a reference to it, so the caller's later
// setAttribute calls go straight into the tree. An empty uid gives an element with no UID
// attribute at all, rather than one with an empty value.
CKrXmlElement& appendItemElement(CKrXmlElement& parent, const char* name, const CKrString& uid)
{
    CKrXmlElement& element = parent.appendElement(QLatin1String(name));
    if (!uid.isEmpty())
        element.setAttribute(kRibbonItemUid, uid);
    return element;
}

// Sets the attribute into the record when the texts differ (exact).
bool writeIfDiffers(CKrXmlElement& record, const QString& name, const QString& now, const QString& was)
{
    // Equal texts leave no trace in the record, and when it is applied a missing attribute means
    // "keep the base value".
    if (now == was)
        return false;
    // An emptied value is stored as an empty attribute, not left out. With was "Draw" and now
    // empty, the record gets the attribute with no text, and applyIfPresent still sees it as
    // present.
    record.setAttribute(name, now);
    return true;
}

// The present attribute's value, through the setter.
template <class Setter>
void applyIfPresent(const CKrXmlElement& record, const QString& name, Setter set)
{
    // Tests for presence, not for content, so an attribute with empty text still reaches the
    // setter. The setter runs before this function returns, which is why callers may pass lambdas
    // that capture locals by reference.
    if (record.hasAttribute(name))
        set(CKrString(record.attribute(name)));
}

// The plain button's CUI import, which the toggle button shares.
template <class Button>
bool importButtonCUI(Button& button, const CKrXmlElement& element)
{
    // A template is used because the two button classes are handled purely through setters of the
    // same name. Each class's own SetText is called, so each reports to the UI manager through its
    // own Enable method.
    setUidIfAny(button, element);
    button.SetId(KrUIRibbonCuiId(element.attribute(QStringLiteral("Id"))));
    button.SetText(CKrString(element.attribute(QStringLiteral("Text"))));
    button.SetTip(CKrString(element.attribute(QStringLiteral("KeyTip"))));
    // The false flag matches what ReadXML passes for both the plain and the toggle button; the
    // command button, split button and drop-down pass true there.
    button.SetButtonStyle(KrUIRibbonReadStyle(element.attribute(QStringLiteral("ButtonStyle")), false));
    return true;
}

// An icon name as a file path.
bool isExistingFile(const QString& name)
{
    // Without this check an empty name would go on to the file lookup; an unset icon name simply
    // counts as no file.
    if (name.isEmpty())
        return false;
    QString path = name;
    // Stored names may use Windows separators, which other platforms don't treat as separators.
    // For example "icons\open.png" is looked up as "icons/open.png".
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A directory gives false, and a relative name is resolved against the current working
    // directory. A bare icon name therefore counts as a file only if one of that name lies there.
    return QFileInfo(path).isFile();
}

// The icon getters return references, so the fallback needs an object that outlives the call.
// Returning a temporary QIcon instead would leave the caller with a dangling reference.
const QIcon& ribbonEmptyIcon()
{
    static const QIcon empty;
    return empty;
}
} // namespace

// --- plain buttons ---------------------------------------------------------------------------

void CKrUIRibbonButtonImpl::SetText(const CKrString& text)
{
    // ApplyTextRule decides what becomes of the text and hands the enabled state to the callback.
    // The callback is needed because each item type has its own Enable method on the UI manager;
    // with no manager nothing is forwarded.
    ApplyTextRule(text, [this](bool on) {
        if (CKrUI* ui = KrUIManager())
            ui->EnableRibbonButton(this, on);
    });
}

bool CKrUIRibbonButtonImpl::ImportCUI(const CKrXmlElement& element, CKrUIGroup*)
{
    return importButtonCUI(*this, element);
}

// Neither the group nor the merge flag is used, since a plain button has no definition to resolve
// and no children to merge. A missing attribute is not an error, and the method returns true in
// every case.
bool CKrUIRibbonButtonImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup*, bool)
{
    SetUID(CKrString(element.attribute(kRibbonItemUid)));
    SetText(CKrString(element.attribute(kRibbonItemText)));
    SetId(CKrString(element.attribute(kRibbonItemId)));
    SetTip(CKrString(element.attribute(kRibbonItemTip)));
    SetButtonStyle(KrUIRibbonReadStyle(element.attribute(kRibbonItemButtonType), false));
    SetObsolete(KrUIReadsObsolete(element));
    return true;
}

void CKrUIRibbonButtonImpl::WriteXML(CKrXmlElement& parent) const
{
    CKrXmlElement& element = appendItemElement(parent, "ribbonbutton", GetUID());
    // SavedText is written rather than the displayed m_text, and the change records compare the
    // same form, so both ways of saving agree on the text.
    element.setAttribute(kRibbonItemText, SavedText());
    element.setAttribute(kRibbonItemId, m_id);
    element.setAttribute(kRibbonItemTip, m_tip);
    element.setAttribute(kRibbonItemButtonType, KrUIRibbonStyleName(m_style));
}

// --- command buttons -------------------------------------------------------------------------

void CKrUIRibbonCommandButtonImpl::SetText(const CKrString& text)
{
    ApplyTextRule(text, [this](bool on) {
        if (CKrUI* ui = KrUIManager())
            ui->EnableRibbonCommandButton(this, on);
    });
}

// Needs a group, because the command is found by its MenuMacroID among that group's definitions.
// It returns false without a group or when the macro is not found.
bool CKrUIRibbonCommandButtonImpl::ImportCUI(const CKrXmlElement& element, CKrUIGroup* group)
{
    if (!group)
        return false;
    setUidIfAny(*this, element);
    SetId(KrUIRibbonCuiId(element.attribute(QStringLiteral("Id"))));
    SetText(CKrString(element.attribute(QStringLiteral("Text"))));
    SetButtonStyle(KrUIRibbonReadStyle(element.attribute(QStringLiteral("ButtonStyle")), true));
    SetGroup(group);
    CKrUIItemDefinition* definition =
        group->GetItemDefinitions()->Find(CKrString(element.attribute(QStringLiteral("MenuMacroID"))));
    // By now the UID, id, text, style and group are already set, so a false result leaves a partly
    // filled button without a definition, not an untouched one.
    if (!definition)
        return false;
    SetDefinition(definition);
    // A button with no text of its own shows the name of its command. This has to follow both
    // SetText and the definition lookup.
    if (m_text.isEmpty())
        SetText(definition->GetName());
    // Unsupported commands are hidden rather than dropped, so the button stays in the ribbon's
    // data and is still written out.
    if (KrIsCommandNotSupported(definition->GetId()))
        SetHidden(true);
    return true;
}

// Fails only without a group. Unlike the CUI import, a reference that resolves to no definition is
// accepted, and the button is kept with the text that the element gives.
bool CKrUIRibbonCommandButtonImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool)
{
    if (!group)
        return false;
    SetUID(CKrString(element.attribute(kRibbonItemUid)));
    SetButtonStyle(KrUIRibbonReadStyle(element.attribute(kRibbonItemButtonStyle), true));
    // The stored flag must be read before the check for unsupported commands further down, which
    // can only turn hiding on. In the reverse order a stored value could show an unsupported
    // command again.
    SetHidden(KrUIRibbonIsTrue(element.attribute(kRibbonItemHidden)));
    SetGroup(group);
    const CKrString reference(element.attribute(kRibbonItemDefinitionRef));
    SetDefinition(KrUIResolveDefinitionRef(group, reference));
    // The choice depends on the attribute being present, not on its text. With no text attribute
    // the definition's name is used, and with no definition either, the text is left as it was.
    if (element.hasAttribute(kRibbonItemText))
        SetText(CKrString(element.attribute(kRibbonItemText)));
    else if (GetDefinition())
        SetText(GetDefinition()->GetName());
    // Tests the reference text and not the resolved definition, so it also works when the
    // reference led to no definition.
    if (KrIsCommandNotSupported(reference))
        SetHidden(true);
    SetObsolete(KrUIReadsObsolete(element));
    return true;
}

void CKrUIRibbonCommandButtonImpl::WriteXML(CKrXmlElement& parent) const
{
    // Also without UID the button keeps its data.
    CKrXmlElement& element = appendItemElement(parent, "ribboncommandbutton", GetUID());
    element.setAttribute(kRibbonItemText, SavedText());
    element.setAttribute(kRibbonItemButtonStyle, KrUIRibbonStyleName(m_style));
    // Only the definition's id is stored, never its content. A button without a definition gets an
    // empty reference, so the attribute is present either way.
    element.setAttribute(kRibbonItemDefinitionRef, GetDefinition() ? QString(GetDefinition()->GetId()) : QString());
    // The full form writes this flag only when it is set. A change record must be able to say
    // "false" as well, so WriteChanges writes both values.
    if (m_hidden)
        element.setAttribute(kRibbonItemHidden, QStringLiteral("true"));
}

// Replays a record made by WriteChanges. Attributes that are absent leave the current value alone,
// so the item should hold the base state before this is called.
void CKrUIRibbonCommandButtonImpl::ApplyChanged(const CKrXmlElement& record)
{
    applyIfPresent(record, kRibbonItemText, [this](const CKrString& v) { SetText(v); });
    applyIfPresent(record, kRibbonItemClassId, [this](const CKrString& v) { SetId(v); });
    applyIfPresent(record, kRibbonItemTip, [this](const CKrString& v) { SetTip(v); });
    applyIfPresent(record, kRibbonItemButtonStyle,
                   [this](const CKrString& v) { SetButtonStyle(KrUIRibbonReadStyle(v, true)); });
    applyIfPresent(record, kRibbonItemHidden, [this](const CKrString& v) { SetHidden(KrUIRibbonIsTrue(v)); });
    applyIfPresent(record, kRibbonItemDefinitionRef, [this](const CKrString& v) {
        // No group is passed to this method, so the definition is looked up through the UI manager
        // instead of through a group as in ReadXML. Without a manager the definition is cleared.
        CKrUI* ui = KrUIManager();
        SetDefinition(ui ? ui->GetItemDefinition(CKrString(), v) : nullptr);
    });
}

bool CKrUIRibbonCommandButtonImpl::WriteChanges(CKrXmlElement& record, const CKrUIRibbonRowItem& baseItem) const
{
    // The cast is unchecked: the caller must pass a base item of the same class. The same holds
    // for the other WriteChanges methods here.
    const auto& base = static_cast<const CKrUIRibbonCommandButtonImpl&>(baseItem);
    bool result = writeIfDiffers(record, kRibbonItemText, SavedText(), base.SavedText());
    // The "|=" form always runs its right side, so later attributes are still written after a
    // first difference. Rewriting this as "result || writeIfDiffers(...)" would stop recording at
    // the first change.
    result |= writeIfDiffers(record, kRibbonItemTip, m_tip, base.m_tip);
    result |= writeIfDiffers(record, kRibbonItemClassId, m_id, base.m_id);
    if (m_hidden != base.m_hidden) {
        record.setAttribute(kRibbonItemHidden, KrUIRibbonBoolText(m_hidden));
        result = true;
    }
    result |= writeIfDiffers(record, kRibbonItemButtonStyle, KrUIRibbonStyleName(m_style),
                             KrUIRibbonStyleName(base.m_style));
    // Definitions are compared by id, not by pointer, so two objects for the same command count as
    // equal. A removed definition gives an empty text and is recorded as an empty reference.
    const QString now = GetDefinition() ? QString(GetDefinition()->GetId()) : QString();
    const QString was = base.GetDefinition() ? QString(base.GetDefinition()->GetId()) : QString();
    result |= writeIfDiffers(record, kRibbonItemDefinitionRef, now, was);
    return result;
}

// --- controls -----------------------------------------------------------------------------------

void CKrUIRibbonControlImpl::SetText(const CKrString& text)
{
    // An empty text is ignored, so neither a missing attribute on reading nor an empty one in a
    // change record can clear the text.
    if (text.isEmpty())
        return;
    m_textMarked = text.startsWith(QLatin1Char('~'));
    if (m_textMarked) {
        // For example "~Layer" gives the text "Layer", with m_textMarked true and m_enabled false.
        // Only the first character is cut off, so "~~Layer" gives "~Layer".
        m_text = CKrString(text.mid(1));
        m_enabled = false;
        return;
    }
    m_text = text;
}

bool CKrUIRibbonControlImpl::ImportCUI(const CKrXmlElement& element, CKrUIGroup* group)
{
    setUidIfAny(*this, element);
    SetId(KrUIRibbonCuiId(element.attribute(QStringLiteral("Id"))));
    SetText(CKrString(element.attribute(QStringLiteral("Text"))));
    SetGroup(group);
    return true;
}

// The group is only stored here and not needed to resolve anything, so a null group does not make
// the read fail as it does for command buttons.
bool CKrUIRibbonControlImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool)
{
    SetUID(CKrString(element.attribute(kRibbonItemUid)));
    SetId(CKrString(element.attribute(kRibbonItemId)));
    SetText(CKrString(element.attribute(kRibbonItemText)));
    SetGroup(group);
    SetObsolete(KrUIReadsObsolete(element));
    return true;
}

void CKrUIRibbonControlImpl::WriteXML(CKrXmlElement& parent) const
{
    CKrXmlElement& element = appendItemElement(parent, "ribboncontrol", GetUID());
    element.setAttribute(kRibbonItemId, m_id);
    element.setAttribute(kRibbonItemText, SavedText());
}

void CKrUIRibbonControlImpl::ApplyChanged(const CKrXmlElement& record)
{
    applyIfPresent(record, kRibbonItemText, [this](const CKrString& v) { SetText(v); });
    applyIfPresent(record, kRibbonItemId, [this](const CKrString& v) { SetId(v); });
}

// Compares just the text and the id, the two values that ApplyChanged reads back. A new stored
// property needs a line in both methods and in ReadXML and WriteXML.
bool CKrUIRibbonControlImpl::WriteChanges(CKrXmlElement& record, const CKrUIRibbonRowItem& baseItem) const
{
    const auto& base = static_cast<const CKrUIRibbonControlImpl&>(baseItem);
    bool result = writeIfDiffers(record, kRibbonItemText, SavedText(), base.SavedText());
    result |= writeIfDiffers(record, kRibbonItemId, m_id, base.m_id);
    return result;
}

// --- galleries ----------------------------------------------------------------------------------

bool CKrUIRibbonGalleryControlImpl::ImportCUI(const CKrXmlElement& element, CKrUIGroup* group)
{
    setUidIfAny(*this, element);
    SetId(KrUIRibbonCuiId(element.attribute(QStringLiteral("Id"))));
    SetText(CKrString(element.attribute(QStringLiteral("Text"))));
    SetTip(CKrString(element.attribute(QStringLiteral("KeyTip"))));
    // CUI names this attribute "DisplayMode", while the program's own format calls it "display".
    // Each has its own reading call, but both go through the same parser.
    SetDisplayMode(KrUIRibbonReadDisplayMode(element.attribute(QStringLiteral("DisplayMode"))));
    SetGroup(group);
    return true;
}

bool CKrUIRibbonGalleryControlImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool)
{
    SetUID(CKrString(element.attribute(kRibbonItemUid)));
    SetId(CKrString(element.attribute(kRibbonItemId)));
    SetText(CKrString(element.attribute(kRibbonItemText)));
    SetTip(CKrString(element.attribute(kRibbonItemTip)));
    SetDisplayMode(KrUIRibbonReadDisplayMode(element.attribute(kRibbonItemDisplay)));
    SetGroup(group);
    SetObsolete(KrUIReadsObsolete(element));
    return true;
}

void CKrUIRibbonGalleryControlImpl::WriteXML(CKrXmlElement& parent) const
{
    CKrXmlElement& element = appendItemElement(parent, "ribbongallerycontrol", GetUID());
    element.setAttribute(kRibbonItemId, m_id);
    element.setAttribute(kRibbonItemText, SavedText());
    element.setAttribute(kRibbonItemTip, m_tip);
    // A mode without a name yields an empty text, and the attribute is then left out so that no
    // empty display value ends up in the file.
    const QString display = KrUIRibbonDisplayModeName(m_display);
    if (!display.isEmpty())
        element.setAttribute(kRibbonItemDisplay, display);
}

void CKrUIRibbonGalleryControlImpl::ApplyChanged(const CKrXmlElement& record)
{
    applyIfPresent(record, kRibbonItemText, [this](const CKrString& v) { SetText(v); });
    applyIfPresent(record, kRibbonItemId, [this](const CKrString& v) { SetId(v); });
    applyIfPresent(record, kRibbonItemTip, [this](const CKrString& v) { SetTip(v); });
    applyIfPresent(record, kRibbonItemDisplay,
                   [this](const CKrString& v) { SetDisplayMode(KrUIRibbonReadDisplayMode(v)); });
}

bool CKrUIRibbonGalleryControlImpl::WriteChanges(CKrXmlElement& record, const CKrUIRibbonRowItem& baseItem) const
{
    const auto& base = static_cast<const CKrUIRibbonGalleryControlImpl&>(baseItem);
    bool result = writeIfDiffers(record, kRibbonItemText, SavedText(), base.SavedText());
    result |= writeIfDiffers(record, kRibbonItemId, m_id, base.m_id);
    result |= writeIfDiffers(record, kRibbonItemTip, m_tip, base.m_tip);
    // The modes themselves are compared, not their names, because a mode may have no name to
    // write.
    if (m_display != base.m_display) {
        const QString display = KrUIRibbonDisplayModeName(m_display);
        if (!display.isEmpty())
            record.setAttribute(kRibbonItemDisplay, display);
        result = true;
    }
    return result;
}

// --- data-bound drop-downs ------------------------------------------------------------------------

void CKrUIRibbonDataBoundDropDownImpl::SetText(const CKrString& text)
{
    ApplyTextRule(text, [this](bool on) {
        if (CKrUI* ui = KrUIManager())
            ui->EnableRibbonDataBoundDropDown(this, on);
    });
}

// The group is not used, as the drop-down keeps neither a definition nor child items. CUI's
// "ListStyle" becomes the list type and "KeyTip" becomes the tip.
bool CKrUIRibbonDataBoundDropDownImpl::ImportCUI(const CKrXmlElement& element, CKrUIGroup*)
{
    setUidIfAny(*this, element);
    SetId(KrUIRibbonCuiId(element.attribute(QStringLiteral("Id"))));
    SetText(CKrString(element.attribute(QStringLiteral("Text"))));
    SetTip(CKrString(element.attribute(QStringLiteral("KeyTip"))));
    SetButtonStyle(KrUIRibbonReadStyle(element.attribute(QStringLiteral("ButtonStyle")), true));
    SetListType(KrUIRibbonReadDropDownListType(element.attribute(QStringLiteral("ListStyle"))));
    return true;
}

bool CKrUIRibbonDataBoundDropDownImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup*, bool)
{
    SetUID(CKrString(element.attribute(kRibbonItemUid)));
    SetText(CKrString(element.attribute(kRibbonItemText)));
    SetId(CKrString(element.attribute(kRibbonItemId)));
    SetTip(CKrString(element.attribute(kRibbonItemTip)));
    SetButtonStyle(KrUIRibbonReadStyle(element.attribute(kRibbonItemButtonType), true));
    // The drop-down has its own set of list types, with a reader and a name function separate from
    // those of the split button, although both store the value under "listtype".
    SetListType(KrUIRibbonReadDropDownListType(element.attribute(kRibbonItemListType)));
    SetObsolete(KrUIReadsObsolete(element));
    return true;
}

void CKrUIRibbonDataBoundDropDownImpl::WriteXML(CKrXmlElement& parent) const
{
    CKrXmlElement& element = appendItemElement(parent, "ribbondatabounddropdown", GetUID());
    element.setAttribute(kRibbonItemText, SavedText());
    element.setAttribute(kRibbonItemId, m_id);
    element.setAttribute(kRibbonItemTip, m_tip);
    element.setAttribute(kRibbonItemButtonType, KrUIRibbonStyleName(m_style));
    element.setAttribute(kRibbonItemListType, KrUIRibbonDropDownListTypeName(m_listType));
}

void CKrUIRibbonDataBoundDropDownImpl::ApplyChanged(const CKrXmlElement& record)
{
    applyIfPresent(record, kRibbonItemText, [this](const CKrString& v) { SetText(v); });
    applyIfPresent(record, kRibbonItemId, [this](const CKrString& v) { SetId(v); });
    applyIfPresent(record, kRibbonItemTip, [this](const CKrString& v) { SetTip(v); });
    applyIfPresent(record, kRibbonItemListType,
                   [this](const CKrString& v) { SetListType(KrUIRibbonReadDropDownListType(v)); });
    applyIfPresent(record, kRibbonItemButtonType,
                   [this](const CKrString& v) { SetButtonStyle(KrUIRibbonReadStyle(v, true)); });
}

bool CKrUIRibbonDataBoundDropDownImpl::WriteChanges(CKrXmlElement& record, const CKrUIRibbonRowItem& baseItem) const
{
    const auto& base = static_cast<const CKrUIRibbonDataBoundDropDownImpl&>(baseItem);
    bool result = writeIfDiffers(record, kRibbonItemText, SavedText(), base.SavedText());
    result |= writeIfDiffers(record, kRibbonItemId, m_id, base.m_id);
    result |= writeIfDiffers(record, kRibbonItemTip, m_tip, base.m_tip);
    // List type and style are compared by their written names, so two values that are spelled
    // alike in the file count as no change.
    result |= writeIfDiffers(record, kRibbonItemListType, KrUIRibbonDropDownListTypeName(m_listType),
                             KrUIRibbonDropDownListTypeName(base.m_listType));
    result |= writeIfDiffers(record, kRibbonItemButtonType, KrUIRibbonStyleName(m_style),
                             KrUIRibbonStyleName(base.m_style));
    return result;
}

// --- split buttons -----------------------------------------------------------------------------------

void CKrUIRibbonSplitButtonImpl::SetText(const CKrString& text)
{
    ApplyTextRule(text, [this](bool on) {
        if (CKrUI* ui = KrUIManager())
            ui->EnableRibbonSplitButton(this, on);
    });
}

const QIcon& CKrUIRibbonSplitButtonImpl::GetIcon(int size) const
{
    // Theme values of 2 and above take the dark icon and lower ones the light icon: 1 gives light,
    // 2 gives dark. The theme is asked on each call, so a theme change shows up at the next
    // request.
    return KrUIColorTheme() >= 2 ? GetDarkIcon(size) : GetLightIcon(size);
}

const QIcon& CKrUIRibbonSplitButtonImpl::GetDarkIcon(int size) const
{
    CKrIconHandler* handler = GetKrIconHandler();
    // Both icons are looked up with the same m_iconResource. Without an icon handler the shared
    // empty icon is returned, so the caller gets a valid reference in either case.
    return handler ? handler->GetIcon(m_darkIconName, size, m_iconResource) : ribbonEmptyIcon();
}

const QIcon& CKrUIRibbonSplitButtonImpl::GetLightIcon(int size) const
{
    CKrIconHandler* handler = GetKrIconHandler();
    return handler ? handler->GetIcon(m_lightIconName, size, m_iconResource) : ribbonEmptyIcon();
}

const CKrString& CKrUIRibbonSplitButtonImpl::GetDarkIconName(CKrString& resource) const
{
    // The resource is handed back through the parameter, overwriting whatever the caller had in
    // it, while the name is returned as a reference to the member and lives only as long as the
    // button.
    resource = m_iconResource;
    return m_darkIconName;
}

void CKrUIRibbonSplitButtonImpl::SetDarkIcon(const CKrString& name, const CKrString& resource)
{
    m_darkIconName = name;
    // There is one resource field for both icons, so setting the dark icon also changes where the
    // light icon is looked up. If the two setters get different resources, the later call wins.
    m_iconResource = resource;
}

const CKrString& CKrUIRibbonSplitButtonImpl::GetLightIconName(CKrString& resource) const
{
    resource = m_iconResource;
    return m_lightIconName;
}

void CKrUIRibbonSplitButtonImpl::SetLightIcon(const CKrString& name, const CKrString& resource)
{
    m_lightIconName = name;
    m_iconResource = resource;
}

// The entries must follow the button into its group, so the collection is told right after the
// base class has stored it.
void CKrUIRibbonSplitButtonImpl::SetGroup(CKrUIGroup* group)
{
    CKrUIRibbonRowItemImpl::SetGroup(group);
    m_entries.SetGroup(group);
}

// Reads the button's own attributes first and then builds one entry for each child element, apart
// from revision marks. The group is set before the loop so that the collection already has it when
// entries are added.
bool CKrUIRibbonSplitButtonImpl::ImportCUI(const CKrXmlElement& element, CKrUIGroup* group)
{
    setUidIfAny(*this, element);
    SetId(KrUIRibbonCuiId(element.attribute(QStringLiteral("Id"))));
    SetText(CKrString(element.attribute(QStringLiteral("Text"))));
    SetTip(CKrString(element.attribute(QStringLiteral("KeyTip"))));
    SetBehavior(KrUIRibbonReadBehavior(element.attribute(QStringLiteral("Behavior"))));
    SetListType(KrUIRibbonReadSplitListType(element.attribute(QStringLiteral("ListStyle"))));
    SetButtonStyle(KrUIRibbonReadStyle(element.attribute(QStringLiteral("ButtonStyle")), true));
    // "Grouping" is a number in CUI: 0 turns assorting off and any other value turns it on. The
    // program's own format stores a boolean text instead.
    SetAssorting(KrUIDecimal(element.attribute(QStringLiteral("Grouping"))) != 0);
    SetGroup(group);
    for (const CKrXmlElement* child : element.childElements()) {
        const QString name = KrUIRibbonLocalName(child->tagName());
        // This child carries revision data and not a drop-down entry. Without the skip it would
        // fall through to the choice below and become a separator.
        if (name == QLatin1String("ModifiedRev"))
            continue;
        // Only two kinds of entry are made here: "RibbonCommandButton" gives a command button, and
        // any other name gives a separator.
        const int kind = name == QLatin1String("RibbonCommandButton") ? kCommandButton : kSeparator;
        CKrUIRibbonRowItem* entry = KrUIRibbonCreateRowItem(kind, CKrString());
        CKrUIRibbonRowItemOps* ops = KrUIRibbonOps(entry);
        // An entry without the operations interface can't be imported, so it is deleted before
        // moving on; nothing else holds it yet.
        if (!ops) {
            KrUIRibbonDeleteRowItem(entry);
            continue;
        }
        ops->ImportCUI(*child, group);
        // Ownership passes to the collection only when Add accepts the entry. A refused entry
        // still belongs to this loop and would leak without the delete.
        if (!m_entries.Add(entry))
            KrUIRibbonDeleteRowItem(entry);
    }
    return true;
}

bool CKrUIRibbonSplitButtonImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge)
{
    SetUID(CKrString(element.attribute(kRibbonItemUid)));
    // A missing text attribute leaves the current text untouched, unlike the plain button, which
    // passes the empty text on to SetText.
    if (element.hasAttribute(kRibbonItemText))
        SetText(CKrString(element.attribute(kRibbonItemText)));
    SetId(CKrString(element.attribute(kRibbonItemClassId)));
    SetTip(CKrString(element.attribute(kRibbonItemTip)));
    // If an element has both spellings, "iconResource" wins. The lower-case form is read only when
    // the other is absent, even if the other is empty.
    const CKrString resource(element.hasAttribute(kRibbonItemIconResource)
                                 ? element.attribute(kRibbonItemIconResource)
                                 : element.attribute(kRibbonItemIconResourceLower));
    SetDarkIcon(CKrString(element.attribute(kRibbonItemDarkIcon)), resource);
    // Both setters get the same resource on purpose, as they share one field and the second call
    // would otherwise replace the value of the first.
    SetLightIcon(CKrString(element.attribute(kRibbonItemLightIcon)), resource);
    SetBehavior(KrUIRibbonReadBehavior(element.attribute(kRibbonItemType)));
    SetListType(KrUIRibbonReadSplitListType(element.attribute(kRibbonItemListType)));
    SetButtonStyle(KrUIRibbonReadStyle(element.attribute(kRibbonItemButtonType), true));
    SetAssorting(KrUIRibbonIsTrue(element.attribute(kRibbonItemAssorting)));
    SetObsolete(KrUIReadsObsolete(element));
    // Must come before the entries are read, since it hands the group to the collection. The merge
    // flag matters only for the entries; the button's own attributes are overwritten regardless.
    SetGroup(group);
    m_entries.ReadXML(element, group, merge);
    return true;
}

void CKrUIRibbonSplitButtonImpl::WriteXML(CKrXmlElement& parent) const
{
    CKrXmlElement& element = appendItemElement(parent, "ribbonsplitbutton", GetUID());
    element.setAttribute(kRibbonItemText, SavedText());
    element.setAttribute(kRibbonItemClassId, m_id);
    element.setAttribute(kRibbonItemTip, m_tip);
    element.setAttribute(kRibbonItemIconResource, m_iconResource);
    element.setAttribute(kRibbonItemDarkIcon, m_darkIconName);
    element.setAttribute(kRibbonItemLightIcon, m_lightIconName);
    element.setAttribute(kRibbonItemType, KrUIRibbonBehaviorName(m_behavior));
    element.setAttribute(kRibbonItemListType, KrUIRibbonSplitListTypeName(m_listType));
    element.setAttribute(kRibbonItemButtonType, KrUIRibbonStyleName(m_style));
    element.setAttribute(kRibbonItemAssorting, KrUIRibbonBoolText(m_assorting));
    // The entries become children of the button's own element, not of the parent, and that is
    // where ReadXML looks for them.
    m_entries.WriteXML(element);
}

void CKrUIRibbonSplitButtonImpl::ApplyChanged(const CKrXmlElement& record)
{
    applyIfPresent(record, kRibbonItemText, [this](const CKrString& v) { SetText(v); });
    applyIfPresent(record, kRibbonItemClassId, [this](const CKrString& v) { SetId(v); });
    applyIfPresent(record, kRibbonItemTip, [this](const CKrString& v) { SetTip(v); });
    const bool hasResource =
        record.hasAttribute(kRibbonItemIconResource) || record.hasAttribute(kRibbonItemIconResourceLower);
    // Icon names count only together with a resource, because the setters always store both. A
    // record with an icon name but no resource attribute keeps the current icons.
    if (hasResource) {
        const CKrString resource(record.hasAttribute(kRibbonItemIconResource)
                                     ? record.attribute(kRibbonItemIconResource)
                                     : record.attribute(kRibbonItemIconResourceLower));
        applyIfPresent(record, kRibbonItemDarkIcon, [&](const CKrString& v) { SetDarkIcon(v, resource); });
        applyIfPresent(record, kRibbonItemLightIcon, [&](const CKrString& v) { SetLightIcon(v, resource); });
    }
    applyIfPresent(record, kRibbonItemType, [this](const CKrString& v) { SetBehavior(KrUIRibbonReadBehavior(v)); });
    applyIfPresent(record, kRibbonItemListType,
                   [this](const CKrString& v) { SetListType(KrUIRibbonReadSplitListType(v)); });
    applyIfPresent(record, kRibbonItemButtonType,
                   [this](const CKrString& v) { SetButtonStyle(KrUIRibbonReadStyle(v, true)); });
    applyIfPresent(record, kRibbonItemAssorting, [this](const CKrString& v) { SetAssorting(KrUIRibbonIsTrue(v)); });
    // The entries' changes are nested in this same record, so the collection gets the whole
    // element and picks out its own part.
    m_entries.ApplyOverrides(record);
}

bool CKrUIRibbonSplitButtonImpl::WriteChanges(CKrXmlElement& record, const CKrUIRibbonRowItem& baseItem) const
{
    const auto& base = static_cast<const CKrUIRibbonSplitButtonImpl&>(baseItem);
    bool result = writeIfDiffers(record, kRibbonItemText, SavedText(), base.SavedText());
    result |= writeIfDiffers(record, kRibbonItemClassId, m_id, base.m_id);
    result |= writeIfDiffers(record, kRibbonItemTip, m_tip, base.m_tip);
    // Decides whether a changed icon name goes into the record. If the base name is an existing
    // file and the new one is not, the change is left out and the base icon stays. So "a.png"
    // (found) to "b.png" (not found) is skipped, while "a.png" to another file that exists is
    // written, and so is any change from a name that was no file.
    const auto iconWritten = [](const QString& now, const QString& was) {
        return now != was && !(isExistingFile(was) && !isExistingFile(now));
    };
    // Both results are worked out before anything is written, since the resource has to be
    // recorded if either icon is.
    const bool darkWritten = iconWritten(m_darkIconName, base.m_darkIconName);
    const bool lightWritten = iconWritten(m_lightIconName, base.m_lightIconName);
    // A record names the resource whenever it carries an icon name: the
    // reader takes icon names only together with their resource.
    if (m_iconResource != base.m_iconResource || darkWritten || lightWritten) {
        record.setAttribute(kRibbonItemIconResource, m_iconResource);
        result = true;
    }
    if (darkWritten)
        record.setAttribute(kRibbonItemDarkIcon, m_darkIconName);
    if (lightWritten)
        record.setAttribute(kRibbonItemLightIcon, m_lightIconName);
    result |= writeIfDiffers(record, kRibbonItemType, KrUIRibbonBehaviorName(m_behavior),
                             KrUIRibbonBehaviorName(base.m_behavior));
    result |= writeIfDiffers(record, kRibbonItemListType, KrUIRibbonSplitListTypeName(m_listType),
                             KrUIRibbonSplitListTypeName(base.m_listType));
    result |= writeIfDiffers(record, kRibbonItemButtonType, KrUIRibbonStyleName(m_style),
                             KrUIRibbonStyleName(base.m_style));
    if (m_assorting != base.m_assorting) {
        record.setAttribute(kRibbonItemAssorting, KrUIRibbonBoolText(m_assorting));
        result = true;
    }
    // An emptied drop-down is diffed too: its base entries are recorded as
    // removed.
    return m_entries.WriteOverrides(record, base.m_entries) || result;
}

// --- toggle buttons -------------------------------------------------------------------------------------

void CKrUIRibbonToggleButtonImpl::SetText(const CKrString& text)
{
    // Same rule as for the other buttons, but reported through EnableRibbonToggleButton, so the UI
    // manager can tell the types apart.
    ApplyTextRule(text, [this](bool on) {
        if (CKrUI* ui = KrUIManager())
            ui->EnableRibbonToggleButton(this, on);
    });
}

bool CKrUIRibbonToggleButtonImpl::ImportCUI(const CKrXmlElement& element, CKrUIGroup*)
{
    return importButtonCUI(*this, element);
}

// Keeps the definition only as a reference text and does not resolve it, which is why no group is
// needed and an unknown reference can't make the read fail.
bool CKrUIRibbonToggleButtonImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup*, bool)
{
    SetUID(CKrString(element.attribute(kRibbonItemUid)));
    if (element.hasAttribute(kRibbonItemText))
        SetText(CKrString(element.attribute(kRibbonItemText)));
    SetId(CKrString(element.attribute(kRibbonItemId)));
    SetTip(CKrString(element.attribute(kRibbonItemTip)));
    m_definitionRef = CKrString(element.attribute(kRibbonItemDefinitionRef));
    SetButtonStyle(KrUIRibbonReadStyle(element.attribute(kRibbonItemButtonType), false));
    SetObsolete(KrUIReadsObsolete(element));
    return true;
}

void CKrUIRibbonToggleButtonImpl::WriteXML(CKrXmlElement& parent) const
{
    CKrXmlElement& element = appendItemElement(parent, "ribbontogglebutton", GetUID());
    element.setAttribute(kRibbonItemText, SavedText());
    element.setAttribute(kRibbonItemId, m_id);
    element.setAttribute(kRibbonItemTip, m_tip);
    // Written back exactly as it was read, so a reference survives loading and saving even if no
    // such definition exists.
    element.setAttribute(kRibbonItemDefinitionRef, m_definitionRef);
    element.setAttribute(kRibbonItemButtonType, KrUIRibbonStyleName(m_style));
}

void CKrUIRibbonToggleButtonImpl::ApplyChanged(const CKrXmlElement& record)
{
    applyIfPresent(record, kRibbonItemText, [this](const CKrString& v) { SetText(v); });
    applyIfPresent(record, kRibbonItemId, [this](const CKrString& v) { SetId(v); });
    applyIfPresent(record, kRibbonItemTip, [this](const CKrString& v) { SetTip(v); });
    applyIfPresent(record, kRibbonItemButtonType,
                   [this](const CKrString& v) { SetButtonStyle(KrUIRibbonReadStyle(v, true)); });
}

// Builds the record from the saved text, id, tip and style. The style is compared by its written
// name, so the record holds the same spelling that the full form uses.
bool CKrUIRibbonToggleButtonImpl::WriteChanges(CKrXmlElement& record, const CKrUIRibbonRowItem& baseItem) const
{
    const auto& base = static_cast<const CKrUIRibbonToggleButtonImpl&>(baseItem);
    bool result = writeIfDiffers(record, kRibbonItemText, SavedText(), base.SavedText());
    result |= writeIfDiffers(record, kRibbonItemId, m_id, base.m_id);
    result |= writeIfDiffers(record, kRibbonItemTip, m_tip, base.m_tip);
    result |= writeIfDiffers(record, kRibbonItemButtonType, KrUIRibbonStyleName(m_style),
                             KrUIRibbonStyleName(base.m_style));
    return result;
}

// --- separators ----------------------------------------------------------------------------------------

void CKrUIRibbonSeparatorImpl::SetOwner(CKrUIRibbonItem* owner)
{
    if (!owner)
        m_owner = nullptr;
    else if (owner->GetType() == kRow || owner->GetType() == kSplitButton)
        m_owner = owner;
}

bool CKrUIRibbonSeparatorImpl::ImportCUI(const CKrXmlElement& element, CKrUIGroup*)
{
    setUidIfAny(*this, element);
    // For separators the attribute is spelled "ID" and taken as it stands, while the other items
    // read "Id" and pass it through KrUIRibbonCuiId. XML attribute names are case-sensitive, so
    // the spelling matters.
    SetId(CKrString(element.attribute(QStringLiteral("ID"))));
    SetSeparatorStyle(KrUIRibbonReadSeparatorStyle(element.attribute(QStringLiteral("SeparatorStyle"))));
    return true;
}

bool CKrUIRibbonSeparatorImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup*, bool)
{
    SetUID(CKrString(element.attribute(kRibbonItemUid)));
    SetSeparatorStyle(KrUIRibbonReadSeparatorStyle(element.attribute(kRibbonItemSeparatorStyle)));
    SetObsolete(KrUIReadsObsolete(element));
    return true;
}

void CKrUIRibbonSeparatorImpl::WriteXML(CKrXmlElement& parent) const
{
    // Also without UID the separator keeps its style.
    CKrXmlElement& element = appendItemElement(parent, "ribbonseparator", GetUID());
    // A style without a name is left out of the file, so no empty style attribute is written.
    const QString style = KrUIRibbonSeparatorStyleName(m_style);
    if (!style.isEmpty())
        element.setAttribute(kRibbonItemSeparatorStyle, style);
}

void CKrUIRibbonSeparatorImpl::ApplyChanged(const CKrXmlElement& record)
{
    applyIfPresent(record, kRibbonItemText, [this](const CKrString& v) { SetText(v); });
    applyIfPresent(record, kRibbonItemClassId, [this](const CKrString& v) { SetId(v); });
    applyIfPresent(record, kRibbonItemSeparatorStyle,
                   [this](const CKrString& v) { SetSeparatorStyle(KrUIRibbonReadSeparatorStyle(v)); });
}

bool CKrUIRibbonSeparatorImpl::WriteChanges(CKrXmlElement& record, const CKrUIRibbonRowItem& baseItem) const
{
    const auto& base = static_cast<const CKrUIRibbonSeparatorImpl&>(baseItem);
    bool result = writeIfDiffers(record, kRibbonItemText, SavedText(), base.SavedText());
    result |= writeIfDiffers(record, kRibbonItemClassId, m_id, base.m_id);
    // Compares the style values rather than their names, as a style can lack a name. Only a named
    // style puts an attribute into the record.
    if (m_style != base.m_style) {
        const QString style = KrUIRibbonSeparatorStyleName(m_style);
        if (!style.isEmpty())
            record.setAttribute(kRibbonItemSeparatorStyle, style);
        result = true;
    }
    return result;
}

// --- row panels ----------------------------------------------------------------------------------------

void CKrUIRibbonRowPanelImpl::SetGroup(CKrUIGroup* group)
{
    CKrUIRibbonRowItemImpl::SetGroup(group);
    m_rows.SetGroup(group);
    m_rows.SetAssignUIDs(true);
}

bool CKrUIRibbonRowPanelImpl::ImportCUI(const CKrXmlElement& element, CKrUIGroup* group)
{
    SetUID(CKrString(element.attribute(kRibbonItemUid)));
    // CUI's "ResizeStyle", "ResizePriority" and "TopJustify" map to the resize type, priority and
    // top flag. The attributes are read before the rows, but the rows don't depend on them.
    SetResizeType(CKrString(element.attribute(QStringLiteral("ResizeStyle"))));
    SetPriority(KrUIDecimal(element.attribute(QStringLiteral("ResizePriority"))));
    SetTop(KrUIRibbonNumberIsTrue(element.attribute(QStringLiteral("TopJustify"))));
    ImportCUIRows(element, group);
    return true;
}

// Builds a row for each "RibbonRow" child and lets the row import its own items, so nested panels
// are reached by recursion through the rows. Other children are skipped.
void CKrUIRibbonRowPanelImpl::ImportCUIRows(const CKrXmlElement& element, CKrUIGroup* group)
{
    for (const CKrXmlElement* child : element.childElements()) {
        // The tag is compared without regard to case but otherwise whole, so "ribbonrow" matches
        // while a name with a namespace prefix does not.
        if (child->tagName().compare(QLatin1String("RibbonRow"), Qt::CaseInsensitive) != 0)
            continue;
        CKrUIRibbonRowImpl* row = KrUIRibbonRowImpl(KrUIRibbonCreateRow(CKrString()));
        if (!row)
            continue;
        row->ImportCUI(*child, group);
        // As with split button entries, the collection owns the row only after a successful Add; a
        // refused row is deleted here together with what was imported into it.
        if (!m_rows.Add(row))
            KrUIRibbonDeleteRow(row);
    }
}

bool CKrUIRibbonRowPanelImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge)
{
    SetUID(CKrString(element.attribute(kRibbonItemUid)));
    SetResizeType(CKrString(element.attribute(kRibbonItemResizeType)));
    // A panel without a priority attribute gets 100. The default is applied only when the
    // attribute is absent, and only in this format; the CUI import has none.
    SetPriority(KrUIDecimal(element.attribute(kRibbonItemPriority, QStringLiteral("100"))));
    SetTop(KrUIRibbonNumberIsTrue(element.attribute(kRibbonItemTop)));
    SetObsolete(KrUIReadsObsolete(element));
    m_rows.ReadXML(element, group, merge);
    return true;
}

void CKrUIRibbonRowPanelImpl::WriteXML(CKrXmlElement& parent) const
{
    CKrXmlElement& element = appendItemElement(parent, "ribbonrowpanel", GetUID());
    element.setAttribute(kRibbonItemResizeType, m_resizeType);
    element.setAttribute(kRibbonItemPriority, qlonglong(m_priority));
    // The full form stores this flag as "1" or "0" because ReadXML reads it with
    // KrUIRibbonNumberIsTrue. Writer and reader must be changed together.
    element.setAttribute(kRibbonItemTop, m_top ? QStringLiteral("1") : QStringLiteral("0"));
    m_rows.WriteXML(element);
}

void CKrUIRibbonRowPanelImpl::ApplyChanged(const CKrXmlElement& record)
{
    applyIfPresent(record, kRibbonItemText, [this](const CKrString& v) { SetText(v); });
    applyIfPresent(record, kRibbonItemId, [this](const CKrString& v) { SetId(v); });
    applyIfPresent(record, kRibbonItemResizeType, [this](const CKrString& v) { SetResizeType(v); });
    applyIfPresent(record, kRibbonItemPriority, [this](const CKrString& v) { SetPriority(KrUIDecimal(v)); });
    // In a change record the top flag is a boolean text, not a number as in the full form, so it
    // is read with KrUIRibbonIsTrue to match what WriteChanges stores.
    applyIfPresent(record, kRibbonItemTop, [this](const CKrString& v) { SetTop(KrUIRibbonIsTrue(v)); });
    // Runs after the panel's own values and goes down into the rows, which take their changes from
    // the children of the same record.
    m_rows.ApplyOverrides(record);
}

// Records the panel's own differences and then those of its rows, and returns true if either part
// changed, so the caller can tell whether the record holds anything.
bool CKrUIRibbonRowPanelImpl::WriteChanges(CKrXmlElement& record, const CKrUIRibbonRowItem& baseItem) const
{
    const auto& base = static_cast<const CKrUIRibbonRowPanelImpl&>(baseItem);
    bool result = writeIfDiffers(record, kRibbonItemText, SavedText(), base.SavedText());
    result |= writeIfDiffers(record, kRibbonItemId, m_id, base.m_id);
    result |= writeIfDiffers(record, kRibbonItemResizeType, m_resizeType, base.m_resizeType);
    // Number and flag are compared as values here, since writeIfDiffers works only on texts.
    if (m_priority != base.m_priority) {
        record.setAttribute(kRibbonItemPriority, qlonglong(m_priority));
        result = true;
    }
    if (m_top != base.m_top) {
        record.setAttribute(kRibbonItemTop, KrUIRibbonBoolText(m_top));
        result = true;
    }
    // An emptied row panel is diffed too: its base rows are recorded as
    // removed.
    return m_rows.WriteOverrides(record, base.m_rows) || result;
}
