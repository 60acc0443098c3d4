/*
 * Keeps temporary override keys: a key sequence with one macro for pressing and one for releasing,
 * plus the live object that acts for it on the main window. Setting the sequence is what creates
 * the live key, so readers and importers fill the other fields first and set the sequence last.
 * The collection reads, merges, writes and imports keys, and hands override records to the generic
 * algorithms through a small adapter. A key taken from the list loses its live key at once, and
 * one detached for its sequence is kept aside until the collection is destroyed.
 */
#include "KrUITempOverrideKeyImpl.h"
#include "KrUIAcceleratorImpl.h"
#include "KrUILiveSide.h"
#include "KrUIModel.h"
#include "KrUIModelServices.h"
#include "KrUIOverrides.h"
#include "KrXmlTree.h"
#include <QObject>

namespace {
const QString kKey = QStringLiteral("key");
const QString kKeyUid = QStringLiteral("uid");
const QString kKeyName = QStringLiteral("name");
const QString kKeyDescription = QStringLiteral("description");
const QString kKeyAccelerator = QStringLiteral("accelerator");
const QString kMacroDown = QStringLiteral("macrodown");
const QString kMacroUp = QStringLiteral("macroup");

CKrUITempOverrideKeyImpl* newKey()
{
    return KrUITempOverrideKeyImpl(KrUICreateTempOverrideKey(CKrString()));
}

// The record kind of the keys for the generic record algorithms.
struct TempOverrideKind
{
    CKrUITempOverrideKeysCollectionImpl& list;

    QString RecordKey() const { return QStringLiteral("id"); }
    bool Ordered() const { return false; }
    CKrString Key(const CKrUITempOverrideKeyImpl& key) const { return key.GetUID(); }
    const CKrUIItemDefinition* Definition(const CKrUITempOverrideKeyImpl&) const { return nullptr; }
    CKrUITempOverrideKeyImpl* Make(const CKrXmlElement* element, const CKrString&)
    {
        // Null for a record without a "key" element: there is nothing to build a key from.
        if (!element || element->tagName() != kKey)
            return nullptr;
        CKrUITempOverrideKeyImpl* key = newKey();
        // The group is set before reading, because ReadXML ends by asking for a live key and the
        // live side is then given this item.
        key->SetGroup(list.GetGroup());
        key->ReadXML(*element, list.GetGroup());
        return key;
    }
    bool Add(CKrUITempOverrideKeyImpl* key) { return list.Add(key); }
    void Remove(CKrUITempOverrideKeyImpl* key) { list.Remove(key); }
    void Destroy(CKrUITempOverrideKeyImpl* key) { KrUIDeleteItem(key); }
    void ApplyChanges(CKrUITempOverrideKeyImpl& key, const CKrXmlElement& record) { key.ApplyChanges(record); }
    bool WriteChanges(const CKrUITempOverrideKeyImpl& key, const CKrUITempOverrideKeyImpl& base,
                      CKrXmlElement& record) const
    {
        return key.WriteChanges(record, base);
    }
    void Write(const CKrUITempOverrideKeyImpl& key, CKrXmlElement& parent, const CKrString& uid) const
    {
        key.WriteXML(parent);
        // The record's UID replaces the one WriteXML wrote. The first "key" child is the element
        // just written only as long as the parent held none before.
        parent.firstChildElement(kKey)->setAttribute(kKeyUid, uid);
    }
};
} // namespace

QKeySequence KrUIKeyOfVirtualCode(int code)
{
    // Qt uses the same numbers for these keys, so the code passes unchanged: 0x41 is Qt::Key_A.
    if ((code >= 0x30 && code <= 0x39) || (code >= 0x41 && code <= 0x5A))
        return QKeySequence(code);
    // The offset from 0x70 counts on from F1: 0x74 gives F1 + 4, which is F5, and 0x7B gives F12.
    if (code >= 0x70 && code <= 0x7B)
        return QKeySequence(Qt::Key_F1 + (code - 0x70));
    // The keypad modifier keeps these apart from the digits of the main row: 0x65 becomes keypad
    // 5, while 0x35 is plain 5.
    if (code >= 0x60 && code <= 0x69)
        return QKeySequence(int(Qt::KeypadModifier) | (Qt::Key_0 + (code - 0x60)));
    static const struct
    {
        int code;
        int key;
    } named[] = {{0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},     {0x0D, Qt::Key_Return},
                 {0x10, Qt::Key_Shift},     {0x11, Qt::Key_Control}, {0x12, Qt::Key_Alt},
                 {0x1B, Qt::Key_Escape},    {0x20, Qt::Key_Space},   {0x21, Qt::Key_PageUp},
                 {0x22, Qt::Key_PageDown},  {0x23, Qt::Key_End},     {0x24, Qt::Key_Home},
                 {0x25, Qt::Key_Left},      {0x26, Qt::Key_Up},      {0x27, Qt::Key_Right},
                 {0x28, Qt::Key_Down},      {0x2D, Qt::Key_Insert},  {0x2E, Qt::Key_Delete}};
    for (const auto& entry : named)
        if (entry.code == code)
            return QKeySequence(entry.key);
    // An empty sequence stands for "no key"; SetKeySequence stores it without making a live key.
    return QKeySequence();
}

// ---------------------------------------------------------------------------
// Key

CKrUITempOverrideKeyImpl::~CKrUITempOverrideKeyImpl()
{
    ReleaseLiveKey();
}

void CKrUITempOverrideKeyImpl::ReleaseLiveKey()
{
    // The QPointer is already null when something else destroyed the live key, and deleting null
    // does nothing, so this can be called again at any time.
    delete m_live.data();
    m_live = nullptr;
}

void CKrUITempOverrideKeyImpl::SetKeySequence(const QKeySequence& key)
{
    m_key = key;
    // The sequence is stored before this test, so an obsolete key still keeps it and writes it to
    // the file.
    if (KrUIKeyText(key).isEmpty() || IsObsolete())
        return;
    // The plain function keys have fixed shortcuts of their own.
    if (!(key < QKeySequence(Qt::Key_F1)) && !(QKeySequence(Qt::Key_F12) < key))
        return;
    // The old live key goes before the new one is made, so the item never has two at once. While
    // live keys are held, or without a live side, none is made and only the stored sequence
    // remains.
    ReleaseLiveKey();
    if (CKrUILiveSide* live = KrUILiveSide(); live && !KrUILiveKeysHeld())
        m_live = live->MakeTempOverrideKey(*this);
}

void CKrUITempOverrideKeyImpl::SetShortcutContext(int context)
{
    // Only a live key has a context; nothing is stored in the item, so a live key made later does
    // not get this value from here.
    if (m_live)
        if (CKrUILiveSide* live = KrUILiveSide())
            live->SetTempOverrideKeyContext(m_live, context);
}

bool CKrUITempOverrideKeyImpl::ReadXML(const CKrXmlElement& element, CKrUIGroup* /*group*/)
{
    SetUID(CKrString(element.attribute(kKeyUid)));
    m_name = element.attribute(kKeyName);
    m_description = element.attribute(kKeyDescription);
    m_macroDown = element.attribute(kMacroDown);
    m_macroUp = element.attribute(kMacroUp);
    // The flag has to be set before the sequence, because SetKeySequence makes no live key for an
    // obsolete item. The names and macros are in place by then too.
    SetObsolete(KrUIReadsObsolete(element));
    SetKeySequence(KrUIParseKey(element.attribute(kKeyAccelerator)));
    return true;
}

bool CKrUITempOverrideKeyImpl::WriteXML(CKrXmlElement& parent) const
{
    CKrXmlElement& element = parent.appendElement(kKey);
    element.setAttribute(kKeyUid, GetUID());
    element.setAttribute(kKeyName, m_name);
    element.setAttribute(kKeyDescription, m_description);
    element.setAttribute(kKeyAccelerator, KrUIKeyText(m_key));
    element.setAttribute(kMacroDown, m_macroDown);
    element.setAttribute(kMacroUp, m_macroUp);
    if (IsObsolete())
        element.setAttribute(QStringLiteral("obsolete"), QStringLiteral("true"));
    return true;
}

// Takes over only the attributes that the record has and leaves the other fields alone, unlike
// ReadXML, which sets them all. The accelerator comes last so that a new live key is made from an
// item whose macros are already changed.
void CKrUITempOverrideKeyImpl::ApplyChanges(const CKrXmlElement& record)
{
    if (record.hasAttribute(kKeyName))
        m_name = record.attribute(kKeyName);
    if (record.hasAttribute(kKeyDescription))
        m_description = record.attribute(kKeyDescription);
    if (record.hasAttribute(kMacroDown))
        m_macroDown = record.attribute(kMacroDown);
    if (record.hasAttribute(kMacroUp))
        m_macroUp = record.attribute(kMacroUp);
    if (record.hasAttribute(kKeyAccelerator))
        SetKeySequence(KrUIParseKey(record.attribute(kKeyAccelerator)));
}

bool CKrUITempOverrideKeyImpl::WriteChanges(CKrXmlElement& record, const CKrUITempOverrideKeyImpl& base) const
{
    bool any = false;
    // Writes an attribute only when its value differs from the base and notes that something was
    // written. If only the name differs, the record gets "name" alone and the result is true; with
    // no difference it stays as it was and the result is false.
    const auto differs = [&](const QString& name, const QString& now, const QString& was) {
        if (now != was) {
            record.setAttribute(name, now);
            any = true;
        }
    };
    differs(kKeyName, m_name, base.m_name);
    differs(kKeyDescription, m_description, base.m_description);
    // The sequences are compared as text, in the same form that is written to the file.
    differs(kKeyAccelerator, KrUIKeyText(m_key), KrUIKeyText(base.m_key));
    differs(kMacroDown, m_macroDown, base.m_macroDown);
    differs(kMacroUp, m_macroUp, base.m_macroUp);
    return any;
}

bool CKrUITempOverrideKeyImpl::ImportCUI(const CKrXmlElement& element, CKrUIGroup* group)
{
    if (!group)
        return false;
    const CKrXmlElement* name = element.firstChildElement(QStringLiteral("Name"));
    m_name = name ? name->text() : QString();
    const CKrXmlElement* description = element.firstChildElement(QStringLiteral("Description"));
    m_description = description ? description->text() : QString();
    const CKrXmlElement* keyElement = element.firstChildElement(QStringLiteral("Key"));
    bool ok = false;
    // The code is hexadecimal text: "41" is read as 0x41, the letter A. Without a "Key" element,
    // or with text that cannot be read, ok stays false and the key ends up with an empty sequence.
    const int code = keyElement ? keyElement->attribute(QStringLiteral("Code")).toInt(&ok, 16) : 0;
    for (const CKrXmlElement* item : element.childElements(QStringLiteral("OverrideItem"))) {
        const QString state = item->attribute(QStringLiteral("KeyState"));
        const CKrXmlElement* menuItem = item->firstChildElement(QStringLiteral("MenuItem"));
        const CKrXmlElement* macro = menuItem ? menuItem->firstChildElement(QStringLiteral("MacroRef")) : nullptr;
        const CKrString id(macro ? macro->attribute(QStringLiteral("MenuMacroID")) : QString());
        const CKrUIItemDefinition* definition = id.isEmpty() ? nullptr : group->GetItemDefinitions()->Find(id);
        // An item whose macro the group does not define leaves the macro as it was. Only the
        // group's own definitions are searched.
        if (!definition)
            continue;
        if (state == QLatin1String("down"))
            m_macroDown = definition->GetCommand();
        else if (state == QLatin1String("up"))
            m_macroUp = definition->GetCommand();
    }
    // Set after the macros, so that the live key is made from a complete item.
    SetKeySequence(ok ? KrUIKeyOfVirtualCode(code) : QKeySequence());
    return true;
}

// ---------------------------------------------------------------------------
// Collection

CKrUITempOverrideKeysCollectionImpl::CKrUITempOverrideKeysCollectionImpl()
    : CKrUICollectionImpl(CKrString(QStringLiteral("TOK")), true)
{
}

CKrUITempOverrideKeysCollectionImpl::~CKrUITempOverrideKeysCollectionImpl()
{
    OdArray<CKrUITempOverrideKeyImpl*> items;
    // The list is emptied before any key is destroyed, so nothing that walks it meanwhile meets a
    // destroyed key. The detached keys join the same pass, since no list holds them any more.
    items.swap(Items());
    items.insert(items.end(), m_detached.begin(), m_detached.end());
    m_detached.clear();
    for (CKrUITempOverrideKeyImpl* key : items)
        if (!key->IsRuntime())
            KrUIDeleteItem(key);
}

bool CKrUITempOverrideKeysCollectionImpl::Remove(CKrUITempOverrideKey* face)
{
    CKrUITempOverrideKeyImpl* key = KrUITempOverrideKeyImpl(face);
    // Removing tells by its result whether the key was held; a key of another list keeps its live
    // key.
    if (!key || !Items().remove(key))
        return false;
    key->ReleaseLiveKey();
    return true;
}

CKrUITempOverrideKey* CKrUITempOverrideKeysCollectionImpl::FindByKeySequence(const QKeySequence& sequence) const
{
    for (CKrUITempOverrideKeyImpl* key : Items())
        if (key->GetKeySequence() == sequence)
            return key;
    return nullptr;
}

CKrUITempOverrideKey* CKrUITempOverrideKeysCollectionImpl::DetachByKeySequence(const QKeySequence& sequence,
                                                                             const CKrUITempOverrideKey* keep)
{
    // The key given as "keep" is passed over, so that the key that takes a sequence is not itself
    // detached when it already has it.
    for (CKrUITempOverrideKeyImpl* key : Items())
        if (key != keep && key->GetKeySequence() == sequence) {
            // Changing the list ends the walk over it, which is why the method returns right
            // after. At most one key is detached in a call, the first that matches.
            Items().remove(key);
            key->ReleaseLiveKey();
            // The collection remains the owner: the caller gets the pointer, but the key is
            // destroyed with the collection.
            m_detached.append(key);
            return key;
        }
    return nullptr;
}

void CKrUITempOverrideKeysCollectionImpl::SetShortcutContext(int context)
{
    for (CKrUITempOverrideKeyImpl* key : Items())
        key->SetShortcutContext(context);
}

bool CKrUITempOverrideKeysCollectionImpl::ReadXML(const CKrXmlElement* section, CKrUIGroup* group, bool merge)
{
    for (const CKrXmlElement* element : section ? section->childElements(kKey) : std::vector<CKrXmlElement*>()) {
        CKrUITempOverrideKeyImpl* key = newKey();
        key->SetGroup(group);
        key->ReadXML(*element, group);
        // The element is first read into a new key to learn its UID. A key without one is never
        // matched and goes on to be added.
        if (merge && !key->GetUID().isEmpty()) {
            if (auto* present = static_cast<CKrUITempOverrideKeyImpl*>(FindUIItemById(this, key->GetUID()))) {
                // The new key is destroyed before the present one is read, so its live key for the
                // same sequence is gone when the present key makes its own.
                KrUIDeleteItem(key);
                present->ReadXML(*element, group);
                if (present->IsObsolete()) {
                    // The merged element can turn a present key obsolete; it then leaves the list
                    // before it is destroyed.
                    Remove(present);
                    KrUIDeleteItem(present);
                }
                continue;
            }
        }
        if (key->IsObsolete() || !Add(key))
            KrUIDeleteItem(key);
    }
    return true;
}

bool CKrUITempOverrideKeysCollectionImpl::WriteXML(CKrXmlElement& section) const
{
    for (const CKrUITempOverrideKeyImpl* key : Items())
        if (!key->IsRuntime())
            key->WriteXML(section);
    return true;
}

void CKrUITempOverrideKeysCollectionImpl::ApplyOverrides(const CKrXmlElement& records)
{
    TempOverrideKind kind{*this};
    KrUIApplyOverrides(records, Items(), kind);
}

bool CKrUITempOverrideKeysCollectionImpl::WriteOverrides(CKrXmlElement& records,
                                                         const CKrUITempOverrideKeysCollectionImpl& base) const
{
    OdArray<CKrUITempOverrideKeyImpl*> saved;
    // Runtime keys are left out on this side, so they produce no records.
    for (CKrUITempOverrideKeyImpl* key : Items())
        if (!key->IsRuntime())
            saved.append(key);
    // The adapter holds a plain reference because applying records changes the list. Its
    // WriteChanges and Write are const.
    TempOverrideKind kind{const_cast<CKrUITempOverrideKeysCollectionImpl&>(*this)};
    KrUIWriteOverrides(records, saved, base.Items(), kind);
    return true;
}

bool CKrUITempOverrideKeysCollectionImpl::ImportCUI(const CKrXmlElement& root, CKrUIGroup* group)
{
    bool result = true;
    for (const CKrXmlElement* element : root.childElements(QStringLiteral("Override"))) {
        CKrUITempOverrideKeyImpl* key = newKey();
        // The import of a key fails only without a group, so in one call either all elements fail
        // or none does.
        result = key->ImportCUI(*element, group);
        if (!result || !Add(key))
            KrUIDeleteItem(key);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Constructor offered to the UI manager

CKrUITempOverrideKey* NewKrUITempOverrideKey(const CKrString& uid)
{
    return new CKrUITempOverrideKeyImpl(uid);
}
