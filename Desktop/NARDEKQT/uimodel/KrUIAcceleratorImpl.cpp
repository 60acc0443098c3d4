/*
 * Binds keys to commands and carries those bindings through three XML forms: the section of a
 * group file, override records against a base collection, and imported CUI menu accelerators. Each
 * reader fills a fresh accelerator and offers it to the collection, which deletes it when it is
 * obsolete, unresolved or refused. Every key change passes through SetKeySequence, so the live
 * shortcuts, when a live side exists, follow the stored key. Taking an accelerator out and
 * destroying it are separate steps: the collection lets go first, and whoever removed it then
 * deletes it. Accelerators that lost their key wait in a second list until the collection dies.
 */
#include "KrUIAcceleratorImpl.h"
#include "KrUI.h"
#include "KrUILiveSide.h"
#include "KrUIModel.h"
#include "KrUIModelServices.h"
#include "KrUIOverrides.h"
#include "KrXmlTree.h"

namespace {
const QString kShortcut = QStringLiteral("shortcut");
const QString kShortcutUid = QStringLiteral("uid");
// Names the UID in override records, while the shortcut element itself carries it as "uid".
const QString kId = QStringLiteral("id");
const QString kShortcutName = QStringLiteral("name");
const QString kShortcutDefinitionRef = QStringLiteral("definition_ref");
const QString kAccelerator = QStringLiteral("accelerator");
const QString kShortcutObsolete = QStringLiteral("obsolete");

// Whether every key of the sequence is one Qt knows.
bool usable(const QKeySequence& key)
{
    // An empty sequence counts as unusable, so KrUIParseKey goes on to its second reading for it
    // too.
    if (key.isEmpty())
        return false;
    // A sequence can hold several key strokes, and one unknown stroke spoils the whole. The
    // modifier bits are masked off first, because an unknown key combined with Ctrl would not
    // compare equal to Qt::Key_unknown.
    for (int i = 0; i < key.count(); ++i)
        if ((key[uint(i)] & ~int(Qt::KeyboardModifierMask)) == Qt::Key_unknown)
            return false;
    return true;
}

// Gives an empty id for an accelerator without definition, so two unbound accelerators compare as
// having the same command.
CKrString definitionId(const CKrUIAcceleratorImpl& accelerator)
{
    const CKrUIItemDefinition* definition = accelerator.GetDefinition();
    return definition ? definition->GetId() : CKrString();
}

// The record kind of the accelerators for the generic record algorithms.
struct AcceleratorKind
{
    // Borrowed, not owned: the kind lives on the stack of ApplyOverrides and works directly on
    // that collection.
    CKrUIAcceleratorsCollectionImpl& list;

    QString RecordKey() const { return kId; }
    // Accelerators have no meaningful position, so their records carry none.
    bool Ordered() const { return false; }
    CKrString Key(const CKrUIAcceleratorImpl& accelerator) const { return accelerator.GetUID(); }
    const CKrUIItemDefinition* Definition(const CKrUIAcceleratorImpl& accelerator) const
    {
        return accelerator.GetDefinition();
    }
    CKrUIAcceleratorImpl* Make(const CKrXmlElement* element, const CKrString&)
    {
        // A null result means the record holds no shortcut element to build from. Nothing has been
        // created at that point, so nothing needs deleting.
        if (!element || element->tagName() != kShortcut)
            return nullptr;
        CKrUIAcceleratorImpl* accelerator = KrUIAcceleratorImpl(KrUICreateAccelerator(nullptr, CKrString()));
        // The group comes before the reading, so the accelerator already belongs to it when its
        // key is set.
        accelerator->SetGroup(list.GetGroup());
        accelerator->ReadXML(*element, list.GetGroup());
        return accelerator;
    }
    bool Add(CKrUIAcceleratorImpl* accelerator) { return list.Add(accelerator); }
    // Remove only lets go of the accelerator; the memory is released by Destroy, which must come
    // after it.
    void Remove(CKrUIAcceleratorImpl* accelerator) { list.Remove(accelerator); }
    void Destroy(CKrUIAcceleratorImpl* accelerator) { KrUIDeleteItem(accelerator); }
    void ApplyChanges(CKrUIAcceleratorImpl& accelerator, const CKrXmlElement& record)
    {
        accelerator.ApplyChanges(record);
    }
};

void completeFunctionKeys()
{
    if (CKrUILiveSide* live = KrUILiveSide())
        live->CompleteFunctionKeys();
}
} // namespace

QKeySequence KrUIParseKey(const QString& text)
{
    // The portable reading goes first because that is the form KrUIKeyText writes. The native
    // reading is a fallback for text in the running UI language, and a text that fails both gives
    // the empty sequence, not a partly unknown one.
    QKeySequence key = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (!usable(key))
        key = QKeySequence::fromString(text, QKeySequence::NativeText);
    return usable(key) ? key : QKeySequence();
}

QString KrUIKeyText(const QKeySequence& key)
{
    return key.toString(QKeySequence::PortableText);
}

// ---------------------------------------------------------------------------
// Accelerator

CKrUIAcceleratorImpl::CKrUIAcceleratorImpl(const CKrString& uid) : CKrHasDefinition(uid) {}

CKrUIAcceleratorImpl::~CKrUIAcceleratorImpl()
{
    // An accelerator without a key has no shortcut to take away, and without a live side there is
    // nothing to clean up.
    if (CKrUILiveSide* live = KrUILiveSide(); live && !m_key.isEmpty())
        live->RemoveShortcuts(*this, m_key);
}

void CKrUIAcceleratorImpl::SetKeySequence(const QKeySequence& key)
{
    // A held key has no shortcut yet (its group binds it when accepted):
    // when it changes, there is none of the former key to take away either.
    if (CKrUILiveSide* live = KrUILiveSide(); live && !KrUILiveKeysHeld())
        live->RebindShortcuts(*this, key);
    // Stored last: during the rebinding GetKeySequence still returns the former key, while the new
    // one travels as the argument.
    m_key = key;
}

bool CKrUIAcceleratorImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* group)
{
    if (!group)
        return false;
    // Unlike ApplyChanges, this overwrites every field, whether or not the element has the
    // attribute. It also serves to refresh an accelerator that is already in a collection.
    SetUID(CKrString(element.attribute(kShortcutUid)));
    m_name = element.attribute(kShortcutName);
    SetDefinition(KrUIResolveDefinitionRef(group, CKrString(element.attribute(kShortcutDefinitionRef))));
    SetObsolete(KrUIReadsObsolete(element));
    // Set after the definition, so the live side rebinds an accelerator that already knows its
    // command.
    SetKeySequence(KrUIParseKey(element.attribute(kAccelerator)));
    return true;
}

bool CKrUIAcceleratorImpl::WriteXML(CKrXmlElement& parent) const
{
    CKrXmlElement& element = parent.appendElement(kShortcut);
    element.setAttribute(kShortcutUid, GetUID());
    element.setAttribute(kShortcutDefinitionRef, definitionId(*this));
    element.setAttribute(kShortcutName, m_name);
    element.setAttribute(kAccelerator, KrUIKeyText(m_key));
    if (IsObsolete())
        element.setAttribute(kShortcutObsolete, QStringLiteral("true"));
    return true;
}

void CKrUIAcceleratorImpl::ApplyChanges(const CKrXmlElement& record)
{
    // An attribute that is absent means "unchanged", which differs from one that is present but
    // empty: accelerator="" takes the key away, a missing accelerator keeps it.
    if (record.hasAttribute(kShortcutName))
        m_name = record.attribute(kShortcutName);
    // Without a group there is nowhere to look the id up, and the present definition stays.
    if (record.hasAttribute(kShortcutDefinitionRef) && GetGroup())
        SetDefinition(GetGroup()->GetItemDefinitions()->Find(CKrString(record.attribute(kShortcutDefinitionRef))));
    if (record.hasAttribute(kAccelerator))
        SetKeySequence(KrUIParseKey(record.attribute(kAccelerator)));
}

// Writes just the attributes that differ from the base and tells whether there were any, so the
// caller can drop an empty record. For Ctrl+S changed to Ctrl+W under the same name and command,
// the record gets accelerator="Ctrl+W" alone.
bool CKrUIAcceleratorImpl::WriteChanges(CKrXmlElement& record, const CKrUIAcceleratorImpl& base) const
{
    bool any = false;
    if (m_name != base.m_name) {
        record.setAttribute(kShortcutName, m_name);
        any = true;
    }
    const CKrString id = definitionId(*this);
    if (id != definitionId(base)) {
        record.setAttribute(kShortcutDefinitionRef, id);
        any = true;
    }
    if (m_key != base.m_key) {
        record.setAttribute(kAccelerator, KrUIKeyText(m_key));
        any = true;
    }
    return any;
}

bool CKrUIAcceleratorImpl::ImportCUI(const CKrXmlElement& element, CKrUIGroup* group)
{
    if (!group)
        return false;
    const CKrXmlElement* accelerator = element.firstDescendant(QStringLiteral("Accelerator"));
    const CKrXmlElement* combo = accelerator ? accelerator->firstDescendant(QStringLiteral("KeyCombo")) : nullptr;
    const QString modifiers = combo ? combo->attribute(QStringLiteral("accKeys")) : QString();
    // The flag chooses which attribute holds the character: VirtualChar when it is "true",
    // AccelChar otherwise.
    const bool virtualKey = combo && combo->attribute(QStringLiteral("bUseVirtual")) == QLatin1String("true");
    QString character = combo ? combo->attribute(virtualKey ? QStringLiteral("VirtualChar") : QStringLiteral("AccelChar"))
                              : QString();
    // Keypad names are cut to their last character, so "NUMPAD5" with the modifier "Ctrl" becomes
    // "Ctrl+5", the same key as the digit of the main row.
    if (character.startsWith(QLatin1String("Numpad"), Qt::CaseInsensitive))
        character = character.right(1);
    const CKrXmlElement* item = accelerator ? accelerator->firstDescendant(QStringLiteral("MenuItem")) : nullptr;
    const CKrXmlElement* macro = item ? item->firstDescendant(QStringLiteral("MacroRef")) : nullptr;
    const CKrString id(macro ? macro->attribute(QStringLiteral("MenuMacroID")) : QString());
    CKrUIItemDefinition* definition = id.isEmpty() ? nullptr : group->GetItemDefinitions()->Find(id);
    // Tested before the first assignment, so a failed import leaves the accelerator as it was.
    if (!definition)
        return false;
    m_name = definition->GetName();
    SetDefinition(definition);
    // A key without modifiers is the character alone (not "+F2").
    QStringList parts;
    for (const QString& part : {modifiers, character})
        if (!part.isEmpty())
            parts << part;
    // A combination that cannot be parsed gives an empty key, yet the import succeeds: the command
    // is kept without a key.
    SetKeySequence(KrUIParseKey(parts.join(QLatin1Char('+'))));
    return true;
}

// ---------------------------------------------------------------------------
// Collection

CKrUIAcceleratorsCollectionImpl::CKrUIAcceleratorsCollectionImpl()
    : CKrUICollectionImpl(CKrString(QStringLiteral("MA")), true)
{
}

CKrUIAcceleratorsCollectionImpl::~CKrUIAcceleratorsCollectionImpl()
{
    OdArray<CKrUIAcceleratorImpl*> items;
    // The list is emptied before anything is deleted, so code that reaches this collection during
    // a deletion finds no dying accelerators in it.
    items.swap(Items());
    items.insert(items.end(), m_detached.begin(), m_detached.end());
    m_detached.clear();
    for (CKrUIAcceleratorImpl* accelerator : items)
        if (!accelerator->IsRuntime())
            KrUIDeleteItem(accelerator);
}

bool CKrUIAcceleratorsCollectionImpl::Accepts(const CKrUIAcceleratorImpl& accelerator) const
{
    return accelerator.GetDefinition() != nullptr;
}

bool CKrUIAcceleratorsCollectionImpl::Remove(CKrUIAccelerator* face)
{
    CKrUIAcceleratorImpl* accelerator = KrUIAcceleratorImpl(face);
    // Looks in the active list alone; a detached accelerator gives false and stays with the
    // collection.
    if (!accelerator || !Items().remove(accelerator))
        return false;
    accelerator->SetDefinition(nullptr);
    if (CKrUILiveSide* live = KrUILiveSide()) {
        // The key stays stored in the accelerator, which is how the live side can still be told
        // which shortcuts to drop. The function keys are completed afterwards, once the key is
        // free.
        live->RemoveShortcuts(*accelerator, accelerator->GetKeySequence());
        live->CompleteFunctionKeys();
    }
    return true;
}

CKrUIAccelerator* CKrUIAcceleratorsCollectionImpl::DetachByKeySequence(const QKeySequence& key,
                                                                       const CKrUIAccelerator* keep)
{
    // Takes the first holder of the key other than `keep`, the accelerator that is to have it. The
    // result is still owned here, so the caller must not delete it.
    for (CKrUIAcceleratorImpl* accelerator : Items())
        if (accelerator != keep && accelerator->GetKeySequence() == key) {
            // Changing the list inside the loop is possible because the function returns before
            // the iteration goes on.
            Items().remove(accelerator);
            m_detached.append(accelerator);
            return accelerator;
        }
    return nullptr;
}

bool CKrUIAcceleratorsCollectionImpl::FindKeyByDefinition(const CKrUIItemDefinition* definition,
                                                          QKeySequence& key) const
{
    // Compares definition objects, not ids; a null definition finds nothing, and `key` is left
    // untouched on false.
    for (const CKrUIAcceleratorImpl* accelerator : Items())
        if (definition && accelerator->GetDefinition() == definition) {
            key = accelerator->GetKeySequence();
            return true;
        }
    return false;
}

bool CKrUIAcceleratorsCollectionImpl::FindKeyByDefinitionId(const CKrUIItemDefinition* definition,
                                                            QKeySequence& key) const
{
    if (!definition)
        return false;
    for (const CKrUIAcceleratorImpl* accelerator : Items()) {
        const CKrUIItemDefinition* own = accelerator->GetDefinition();
        // Compares ids without regard to case, so a binding is also found when its definition is a
        // different object with an equal id.
        if (own && own->GetId().compare(definition->GetId(), Qt::CaseInsensitive) == 0) {
            key = accelerator->GetKeySequence();
            return true;
        }
    }
    return false;
}

bool CKrUIAcceleratorsCollectionImpl::ReadXML(const CKrXmlElement* section, CKrUIGroup* group, bool merge)
{
    if (section && !group)
        return false;
    // A missing section counts as an empty one, so the function keys are still completed below.
    for (const CKrXmlElement* element : section ? section->childElements(kShortcut) : std::vector<CKrXmlElement*>()) {
        CKrUIAcceleratorImpl* accelerator = KrUIAcceleratorImpl(KrUICreateAccelerator(nullptr, CKrString()));
        accelerator->SetGroup(group);
        accelerator->ReadXML(*element, group);
        if (merge) {
            CKrUIAcceleratorImpl* present = nullptr;
            for (CKrUIAcceleratorImpl* held : Items())
                if (held->GetUID() == accelerator->GetUID()) {
                    present = held;
                    break;
                }
            if (present) {
                // The fresh accelerator served to learn the UID. It is deleted before the present
                // one reads the element, so the two do not hold the same key at once.
                KrUIDeleteItem(accelerator);
                present->ReadXML(*element, group);
                if (present->IsObsolete()) {
                    // An obsolete element in a merged file withdraws the binding: it is taken out
                    // first, then destroyed.
                    Remove(present);
                    KrUIDeleteItem(present);
                }
                continue;
            }
        }
        if (accelerator->IsObsolete() || !Add(accelerator))
            KrUIDeleteItem(accelerator);
    }
    completeFunctionKeys();
    return true;
}

bool CKrUIAcceleratorsCollectionImpl::WriteXML(CKrXmlElement& section) const
{
    for (const CKrUIAcceleratorImpl* accelerator : Items())
        if (!accelerator->IsRuntime())
            accelerator->WriteXML(section);
    return true;
}

void CKrUIAcceleratorsCollectionImpl::ApplyOverrides(const CKrXmlElement& records)
{
    AcceleratorKind kind{*this};
    KrUIApplyOverrides(records, Items(), kind);
}

bool CKrUIAcceleratorsCollectionImpl::WriteOverrides(CKrXmlElement& records,
                                                     const CKrUIAcceleratorsCollectionImpl& base) const
{
    const OdArray<CKrUIAcceleratorImpl*>& old = base.Items();
    // Runs parallel to the base list. Each base accelerator is paired at most once, and those
    // still false at the end become "removed" records.
    std::vector<bool> matched(old.size(), false);
    for (const CKrUIAcceleratorImpl* accelerator : Items()) {
        if (accelerator->IsRuntime())
            continue;
        int found = -1;
        for (unsigned j = 0; j < old.length(); ++j)
            if (!matched[j] && old[j]->GetUID() == accelerator->GetUID()) {
                found = int(j);
                break;
            }
        CKrString uid = accelerator->GetUID();
        if (found >= 0 && accelerator->GetDefinition() && old[unsigned(found)]->GetDefinition() &&
            definitionId(*accelerator) != definitionId(*old[unsigned(found)])) {
            // Another command: a new binding under a new UID (the live
            // accelerator keeps its own), and the base one is removed.
            uid = KrUICreateUID();
            // The base entry stays unmatched on purpose. If {A} moves from ID_SAVE to ID_OPEN, the
            // result is an "added" record under a new UID and a "removed" record for {A}.
            found = -1;
        }
        if (found >= 0) {
            matched[size_t(found)] = true;
            CKrXmlElement& changed = records.appendElement(QStringLiteral("changed"));
            changed.setAttribute(kId, uid);
            // The record must exist before the differences can be written into it, so an unchanged
            // accelerator has its empty record taken out again. Its base entry stays matched and
            // is not reported as removed.
            if (!accelerator->WriteChanges(changed, *old[unsigned(found)]))
                records.takeChild(&changed);
            continue;
        }
        CKrXmlElement& added = records.appendElement(QStringLiteral("added"));
        accelerator->WriteXML(added);
        // WriteXML wrote the accelerator's own UID; the new one replaces it in the record alone.
        added.firstChildElement(kShortcut)->setAttribute(kShortcutUid, uid);
    }
    for (unsigned j = 0; j < old.length(); ++j)
        if (!matched[j])
            records.appendElement(QStringLiteral("removed")).setAttribute(kId, old[j]->GetUID());
    return true;
}

bool CKrUIAcceleratorsCollectionImpl::ImportCUI(const CKrXmlElement& root, CKrUIGroup* group)
{
    bool result = true;
    for (const CKrXmlElement* element : root.childElements(QStringLiteral("MenuAccelerator"))) {
        CKrUIAcceleratorImpl* accelerator = KrUIAcceleratorImpl(KrUICreateAccelerator(nullptr, CKrString()));
        // Overwritten in each round, so an earlier failure does not show in the result. A refusal
        // by Add deletes the accelerator without changing it.
        result = accelerator->ImportCUI(*element, group);
        if (!result || !Add(accelerator))
            KrUIDeleteItem(accelerator);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Constructor offered to the UI manager

CKrUIAccelerator* NewKrUIAccelerator(const CKrString& uid)
{
    return new CKrUIAcceleratorImpl(uid);
}
