/*
 * Assigns commands to numbered pointing device buttons and converts them between group file
 * sections, override records and CUI button groups. Reading builds a button, resolves its command
 * through the group and hands it to the collection; buttons that are obsolete or not accepted are
 * deleted at once. Two identities are in play: merging a section matches by UID, while override
 * records match by button number. WriteOverrides and ApplyOverrides are counterparts, and the
 * removed, changed, added order of applying lets a number be vacated before a new binding takes
 * it.
 */
#include "KrUIButtonImpl.h"
#include "KrUIModel.h"
#include "KrUIModelServices.h"
#include "KrXmlTree.h"
#include <QStringList>

namespace {
const QString kClick = QStringLiteral("click");
const QString kButtonUid = QStringLiteral("UID");
const QString kButtonName = QStringLiteral("name");
const QString kButtonDefinitionRef = QStringLiteral("definition_ref");
const QString kButtonNum = QStringLiteral("button_num");
// Addresses the button a record is about, whereas "button_num" carries the number to store. With
// button_number="3" and button_num="4", a changed record finds button 3 and makes it button 4.
const QString kButtonNumber = QStringLiteral("button_number");

// Gives an empty id for a button without definition, so two unbound buttons compare as having the
// same command.
CKrString buttonDefinitionId(const CKrUIButtonImpl& button)
{
    const CKrUIItemDefinition* definition = button.GetDefinition();
    return definition ? definition->GetId() : CKrString();
}

CKrUIButtonImpl* newButton()
{
    return KrUIButtonImpl(KrUICreateButton(nullptr, 0));
}
} // namespace

// ---------------------------------------------------------------------------
// Button

bool CKrUIButtonImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group)
{
    if (!group)
        return false;
    // Every field is overwritten, so reading an element into a present button replaces its former
    // number, name and command completely.
    SetUID(CKrString(element.attribute(kButtonUid)));
    m_name = element.attribute(kButtonName);
    SetDefinition(KrUIResolveDefinitionRef(group, CKrString(element.attribute(kButtonDefinitionRef))));
    m_number = KrUIDecimal(element.attribute(kButtonNum));
    SetObsolete(KrUIReadsObsolete(element));
    return true;
}

bool CKrUIButtonImpl::WriteXML(CKrXmlElement& parent) const
{
    CKrXmlElement& element = parent.appendElement(kClick);
    // A button without UID is written without the attribute; merging such an element later cannot
    // match it to a present button and adds a new one.
    if (!GetUID().isEmpty())
        element.setAttribute(kButtonUid, GetUID());
    element.setAttribute(kButtonName, m_name);
    element.setAttribute(kButtonDefinitionRef, buttonDefinitionId(*this));
    element.setAttribute(kButtonNum, QString::number(m_number));
    if (IsObsolete())
        element.setAttribute(QStringLiteral("obsolete"), QStringLiteral("true"));
    return true;
}

void CKrUIButtonImpl::ApplyChanges(const CKrXmlElement& record)
{
    if (record.hasAttribute(kButtonNum))
        m_number = KrUIDecimal(record.attribute(kButtonNum));
    if (record.hasAttribute(kButtonName))
        m_name = record.attribute(kButtonName);
    // Without a group the id cannot be looked up, and the present definition stays.
    if (record.hasAttribute(kButtonDefinitionRef) && GetGroup())
        SetDefinition(GetGroup()->GetItemDefinitions()->Find(CKrString(record.attribute(kButtonDefinitionRef))));
}

// Writes only what differs and returns whether anything did. WriteOverrides pairs buttons by equal
// number, so from there the number never differs and the record can hold a name or a command.
bool CKrUIButtonImpl::WriteChanges(CKrXmlElement& record, const CKrUIButtonImpl& base) const
{
    bool any = false;
    if (m_number != base.m_number) {
        record.setAttribute(kButtonNum, QString::number(m_number));
        any = true;
    }
    if (m_name != base.m_name) {
        record.setAttribute(kButtonName, m_name);
        any = true;
    }
    const CKrString id = buttonDefinitionId(*this);
    if (id != buttonDefinitionId(base)) {
        record.setAttribute(kButtonDefinitionRef, id);
        any = true;
    }
    return any;
}

bool CKrUIButtonImpl::ImportCUI(const CKrXmlElement& element, CKrUIGroup* group, int number)
{
    if (!group)
        return false;
    // Set before the macro is looked up, so a failed import still leaves the new number in the
    // button; the collection deletes such a button.
    m_number = number;
    const CKrXmlElement* item = element.firstDescendant(QStringLiteral("MenuItem"));
    const CKrXmlElement* macro = item ? item->firstDescendant(QStringLiteral("MacroRef")) : nullptr;
    const CKrString id(macro ? macro->attribute(QStringLiteral("MenuMacroID")) : QString());
    CKrUIItemDefinition* definition = id.isEmpty() ? nullptr : group->GetItemDefinitions()->Find(id);
    if (!definition)
        return false;
    m_name = definition->GetName();
    SetDefinition(definition);
    return true;
}

// ---------------------------------------------------------------------------
// Collection

CKrUIButtonsCollectionImpl::CKrUIButtonsCollectionImpl() : CKrUICollectionImpl(CKrString(QStringLiteral("MB")), true)
{
}

bool CKrUIButtonsCollectionImpl::Remove(CKrUIButton* face)
{
    CKrUIButtonImpl* button = KrUIButtonImpl(face);
    // A null button or one that is not in this collection gives false and keeps its definition.
    if (!button || !Items().remove(button))
        return false;
    button->SetDefinition(nullptr);
    return true;
}

CKrUIButton* CKrUIButtonsCollectionImpl::FindByButtonNumber(int number) const
{
    // The first button in list order wins when several share a number.
    for (CKrUIButtonImpl* button : Items())
        if (button->GetButtonNumber() == number)
            return button;
    return nullptr;
}

void CKrUIButtonsCollectionImpl::SetGroupOfItems(CKrUIGroup* group)
{
    SetGroup(group);
    for (CKrUIButtonImpl* button : Items())
        button->SetGroup(group);
}

bool CKrUIButtonsCollectionImpl::ReadXML(const CKrXmlElement* section, CKrUIGroup* group, bool merge)
{
    // Tested before the group: a missing section is a success even without one.
    if (!section)
        return true;
    if (!group)
        return false;
    for (const CKrXmlElement* element : section->childElements(kClick)) {
        CKrUIButtonImpl* button = newButton();
        button->SetGroup(group);
        button->ReadXML(*element, group);
        // Buttons may lack a UID, and an empty one must not match another button that lacks it
        // too.
        if (merge && !button->GetUID().isEmpty()) {
            if (CKrUIButtonImpl* present = static_cast<CKrUIButtonImpl*>(FindUIItemById(this, button->GetUID()))) {
                KrUIDeleteItem(button);
                present->ReadXML(*element, group);
                if (present->IsObsolete()) {
                    // Remove only unlinks the button, so the deletion has to follow it.
                    Remove(present);
                    KrUIDeleteItem(present);
                }
                continue;
            }
        }
        if (button->IsObsolete() || !Add(button))
            KrUIDeleteItem(button);
    }
    return true;
}

bool CKrUIButtonsCollectionImpl::WriteXML(CKrXmlElement& section) const
{
    for (const CKrUIButtonImpl* button : Items())
        if (!button->IsRuntime())
            button->WriteXML(section);
    return true;
}

void CKrUIButtonsCollectionImpl::ApplyOverrides(const CKrXmlElement& records)
{
    // Removals run first. A button 3 given another command is recorded as "removed" 3 plus an
    // "added" click numbered 3, and the old binding has to go before the new one arrives.
    for (const CKrXmlElement* record : records.childElements(QStringLiteral("removed")))
        if (CKrUIButton* button = FindByButtonNumber(KrUIDecimal(record->attribute(kButtonNumber)))) {
            Remove(button);
            // A runtime button is taken out of the collection but not destroyed here.
            if (!button->IsRuntime())
                KrUIDeleteItem(button);
        }
    // Runs before the additions, so the numbers in these records refer to buttons that were
    // already present, not to ones added by the same records.
    for (const CKrXmlElement* record : records.childElements(QStringLiteral("changed")))
        if (CKrUIButton* button = FindByButtonNumber(KrUIDecimal(record->attribute(kButtonNumber))))
            KrUIButtonImpl(button)->ApplyChanges(*record);
    for (const CKrXmlElement* record : records.childElements(QStringLiteral("added"))) {
        const CKrXmlElement* click = record->firstChildElement(kClick);
        if (!click)
            continue;
        CKrUIButtonImpl* button = newButton();
        button->SetGroup(GetGroup());
        if (!button->ReadXML(*click, GetGroup()) || !Add(button))
            KrUIDeleteItem(button);
    }
}

bool CKrUIButtonsCollectionImpl::WriteOverrides(CKrXmlElement& records, const CKrUIButtonsCollectionImpl& base) const
{
    // A copy of the base's list of pointers: pairing takes entries out of it without touching the
    // base, and what remains at the end was removed.
    OdArray<CKrUIButtonImpl*> pending = base.Items();
    const auto findPending = [&](int number) -> CKrUIButtonImpl* {
        // The base's first button of the number, while it is still unmatched.
        CKrUIButtonImpl* first = KrUIButtonImpl(base.FindByButtonNumber(number));
        return first && pending.contains(first) ? first : nullptr;
    };
    for (const CKrUIButtonImpl* button : Items()) {
        if (button->IsRuntime())
            continue;
        CKrUIButtonImpl* old = findPending(button->GetButtonNumber());
        CKrString uid = button->GetUID();
        if (old && button->GetDefinition() && old->GetDefinition() &&
            buttonDefinitionId(*button) != buttonDefinitionId(*old)) {
            // Another command: a new binding under a new UID (the live
            // button keeps its own), and the base one is removed.
            uid = KrUICreateUID();
            // The old button stays in the pending list, which yields its "removed" record at the
            // end.
            old = nullptr;
        }
        if (old) {
            pending.remove(old);
            CKrXmlElement& changed = records.appendElement(QStringLiteral("changed"));
            // Pairing goes by number, so a button moved from 3 to 4 does not come here: it becomes
            // an "added" record with button_num 4 and a "removed" record for 3.
            changed.setAttribute(kButtonNumber, QString::number(old->GetButtonNumber()));
            // A button equal to its base leaves no record, but it has already left the pending
            // list and so is not taken for a removed one.
            if (!button->WriteChanges(changed, *old))
                records.takeChild(&changed);
            continue;
        }
        CKrXmlElement& added = records.appendElement(QStringLiteral("added"));
        button->WriteXML(added);
        // Puts the UID chosen above into the written element; for a rebound button this is the new
        // one, while the button itself is not modified.
        if (!uid.isEmpty())
            added.firstChildElement(kClick)->setAttribute(kButtonUid, uid);
    }
    for (const CKrUIButtonImpl* old : pending)
        records.appendElement(QStringLiteral("removed"))
            .setAttribute(kButtonNumber, QString::number(old->GetButtonNumber()));
    return true;
}

bool CKrUIButtonsCollectionImpl::ImportCUI(const CKrXmlElement& buttonGroup, CKrUIGroup* group)
{
    for (const CKrXmlElement* alias : buttonGroup.childElements(QStringLiteral("Alias")))
        m_aliases << alias->text();
    bool result = true;
    // A button is the mouse button of its item's place: an item that cannot
    // be imported leaves its number unused rather than shifting the others.
    int number = 2;
    for (const CKrXmlElement* element : buttonGroup.childElements(QStringLiteral("ButtonItem"))) {
        CKrUIButtonImpl* button = newButton();
        // The number advances whether or not the import succeeds. If the second of three items
        // fails, the others become buttons 2 and 4, and 3 stays unused.
        result = button->ImportCUI(*element, group, number++);
        if (!result || !Add(button))
            KrUIDeleteItem(button);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Constructor offered to the UI manager

CKrUIButton* NewKrUIButton(CKrUIItemDefinition* definition, int number)
{
    auto* button = new CKrUIButtonImpl(number);
    // The definition is set after construction because the constructor takes the number alone; the
    // button starts without group.
    button->SetDefinition(definition);
    return button;
}
