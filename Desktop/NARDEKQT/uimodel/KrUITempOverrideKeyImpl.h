#pragma once
// Temporary override keys: the "temp_override_keys" section of a group
// file, its override records and the CUI "OverrideRoot" import.
//
//   <key uid="{...}" name="Snap override" description="..."
//        accelerator="Shift+A" macrodown="^P'_.osmode 1 " macroup="..."
//        obsolete="true"/>
//
// Every attribute but "obsolete" is always written. Runtime keys are
// neither written nor recorded.
//
// Override records are keyed by "id" (the UID), unordered:
//   <removed id="{...}"/>
//   <changed id="{...}" name="..." description="..." accelerator="..."
//            macrodown="..." macroup="..."/>
//   <added><key .../></added>
//
// A key that is not obsolete, whose key is not empty and no plain function
// key (F1 to F12 have fixed shortcuts), has a live key on the main window
// while there is one (made by the folder's live side); the live key leaves
// with the item and when the item leaves its collection.
#include "KrUICollectionImpl.h"
#include "KrUIItemImpl.h"
#include <QKeySequence>
#include <QPointer>

class CKrXmlElement;
class QObject;

// The key of a CUI virtual-key code: letters and digits are their own
// codes, 0x70 to 0x7B the function keys, 0x25 to 0x28 the arrow keys, 0x60
// to 0x69 the keypad digits, and a few named keys; empty for other codes.
QKeySequence KrUIKeyOfVirtualCode(int code);

class CKrUITempOverrideKeyImpl : public CKrUIItemImpl<CKrUITempOverrideKey>
{
public:
    explicit CKrUITempOverrideKeyImpl(const CKrString& uid = CKrString()) : CKrUIItemImpl(uid) {}
    // Its live key goes with it.
    ~CKrUITempOverrideKeyImpl() override;
    CKrUITempOverrideKeyImpl(const CKrUITempOverrideKeyImpl&) = delete;
    CKrUITempOverrideKeyImpl& operator=(const CKrUITempOverrideKeyImpl&) = delete;

    const CKrString& GetName() const override { return m_name; }
    void SetName(const CKrString& name) override { m_name = name; }
    const CKrString& GetDescription() const override { return m_description; }
    void SetDescription(const CKrString& description) override { m_description = description; }
    QKeySequence GetKeySequence() const override { return m_key; }
    // Stores the key; unless the key is empty, the item obsolete or the key
    // a plain function key, the live key is made again for it.
    void SetKeySequence(const QKeySequence& key) override;
    const CKrString& GetMacroDown() const override { return m_macroDown; }
    void SetMacroDown(const CKrString& macro) override { m_macroDown = macro; }
    const CKrString& GetMacroUp() const override { return m_macroUp; }
    void SetMacroUp(const CKrString& macro) override { m_macroUp = macro; }
    void SetShortcutContext(int context) override;

    // The live key, or null.
    QObject* GetLiveKey() const { return m_live.data(); }
    // Destroys the live key (the key stays stored).
    void ReleaseLiveKey();

    // Reads a "key" element: uid, name, description, macros, obsolete flag,
    // then the key. True.
    bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group);
    // Appends the key's "key" element. True.
    bool WriteXML(CKrXmlElement& parent) const;
    void ApplyChanges(const CKrXmlElement& record);
    bool WriteChanges(CKrXmlElement& record, const CKrUITempOverrideKeyImpl& base) const;
    // A CUI "Override": name, description, the key of its "Key" "Code"
    // (hexadecimal), and the commands of the definitions that its "down"
    // and "up" items name as the macros (copies). False without group.
    bool ImportCUI(const CKrXmlElement& element, CKrUIGroup* group);

private:
    CKrString m_name;
    CKrString m_description;
    QKeySequence m_key;
    CKrString m_macroDown;
    CKrString m_macroUp;
    QPointer<QObject> m_live;
};

class CKrUITempOverrideKeysCollectionImpl
    : public CKrUICollectionImpl<CKrUITempOverrideKeysCollection, CKrUITempOverrideKeyImpl>
{
public:
    CKrUITempOverrideKeysCollectionImpl();
    // Destroys the keys, those that lost their key included (runtime ones
    // are only let go).
    ~CKrUITempOverrideKeysCollectionImpl() override;

    // Takes the key out and its live key away; false when it was not in.
    // Not destroyed.
    bool Remove(CKrUITempOverrideKey* key) override;
    CKrUITempOverrideKey* FindByKeySequence(const QKeySequence& key) const override;
    CKrUITempOverrideKey* DetachByKeySequence(const QKeySequence& key,
                                              const CKrUITempOverrideKey* keep = nullptr) override;
    // Every key's live shortcut context.
    void SetShortcutContext(int context);

    // Reads every child "key" (none: nothing). Merging, an element whose UID
    // a key has is read into that one; obsolete keys are not kept. True.
    bool ReadXML(const CKrXmlElement* section, CKrUIGroup* group, bool merge);
    // Appends the element of every key but the runtime ones. True.
    bool WriteXML(CKrXmlElement& section) const;

    void ApplyOverrides(const CKrXmlElement& records);
    bool WriteOverrides(CKrXmlElement& records, const CKrUITempOverrideKeysCollectionImpl& base) const;

    // Every child "Override"; true when there is none or the last one was
    // imported.
    bool ImportCUI(const CKrXmlElement& root, CKrUIGroup* group);

private:
    OdArray<CKrUITempOverrideKeyImpl*> m_detached;
};

inline CKrUITempOverrideKeyImpl* KrUITempOverrideKeyImpl(CKrUITempOverrideKey* key)
{
    return static_cast<CKrUITempOverrideKeyImpl*>(key);
}
