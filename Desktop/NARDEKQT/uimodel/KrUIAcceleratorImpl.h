#pragma once
// Accelerators (shortcut keys) and the accelerator collection of a group:
// the "shortcut_keys" section, the "accelerators" override records and the
// CUI "MenuAccelerator" import.
//
//   <shortcut uid="{...}" definition_ref="ID_SAVE" name="Save"
//             accelerator="Ctrl+S" obsolete="true"/>
//
// "obsolete" only when set. Keys are written in Qt's portable text and read
// in it (the text of another UI language is still understood). Runtime
// accelerators are neither written nor recorded.
//
// Override records are keyed by "id" (the UID), unordered:
//   <removed id="{...}"/>
//   <changed id="{...}" name="..." definition_ref="..." accelerator="..."/>
//   <added><shortcut .../></added>
#include "KrUICollectionImpl.h"
#include "KrUIItemImpl.h"
#include <QKeySequence>

class CKrXmlElement;

// The key of a key text: Qt's portable text, else the native text of the
// running UI language; empty for text that names no key.
QKeySequence KrUIParseKey(const QString& text);
// The portable text of a key.
QString KrUIKeyText(const QKeySequence& key);

class CKrUIAcceleratorImpl : public CKrHasDefinition<CKrUIItemImpl<CKrUIAccelerator>>
{
public:
    explicit CKrUIAcceleratorImpl(const CKrString& uid = CKrString());
    // Its live shortcuts go from every shortcut window.
    ~CKrUIAcceleratorImpl() override;
    CKrUIAcceleratorImpl(const CKrUIAcceleratorImpl&) = delete;
    CKrUIAcceleratorImpl& operator=(const CKrUIAcceleratorImpl&) = delete;

    const CKrString& GetName() const override { return m_name; }
    void SetName(const CKrString& name) override { m_name = name; }
    QKeySequence GetKeySequence() const override { return m_key; }
    // Rebinds the live shortcuts (the binding that held the key loses it),
    // then stores the key.
    void SetKeySequence(const QKeySequence& key) override;

    // Reads a "shortcut" element: uid, name, definition (own group, then
    // the main group), obsolete flag, key. False without group.
    bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group);
    // Appends the accelerator's "shortcut" element. True.
    bool WriteXML(CKrXmlElement& parent) const;
    // A "changed" record: name, definition (of the own group only), key.
    void ApplyChanges(const CKrXmlElement& record);
    bool WriteChanges(CKrXmlElement& record, const CKrUIAcceleratorImpl& base) const;
    // Fills the accelerator from a CUI "MenuAccelerator": the definition of
    // the macro id in the group, its name, and the key of the modifiers and
    // the character. False, changing nothing, without group or when the
    // group does not define the macro.
    bool ImportCUI(const CKrXmlElement& element, CKrUIGroup* group);

private:
    CKrString m_name;
    QKeySequence m_key;
};

class CKrUIAcceleratorsCollectionImpl : public CKrUICollectionImpl<CKrUIAcceleratorsCollection, CKrUIAcceleratorImpl>
{
public:
    CKrUIAcceleratorsCollectionImpl();
    // Destroys the accelerators, those that lost their key included
    // (runtime ones are only let go).
    ~CKrUIAcceleratorsCollectionImpl() override;

    // Takes the accelerator out: it loses its definition and live
    // shortcuts (the fixed function keys come back); not destroyed.
    bool Remove(CKrUIAccelerator* accelerator) override;
    CKrUIAccelerator* DetachByKeySequence(const QKeySequence& key, const CKrUIAccelerator* keep = nullptr) override;
    bool FindKeyByDefinition(const CKrUIItemDefinition* definition, QKeySequence& key) const override;
    bool FindKeyByDefinitionId(const CKrUIItemDefinition* definition, QKeySequence& key) const override;

    // Accelerators that lost their key to another binding: out of the
    // collection, still owned by it.
    const OdArray<CKrUIAcceleratorImpl*>& Detached() const { return m_detached; }

    // --- the "shortcut_keys" section ------------------------------------------------
    // Reads every child "shortcut" (none: nothing). Merging, an element
    // whose UID an accelerator has is read into that one. Obsolete
    // accelerators and accelerators without definition are not kept. Then
    // the fixed function keys are completed. False without group.
    bool ReadXML(const CKrXmlElement* section, CKrUIGroup* group, bool merge);
    // Appends the element of every accelerator but the runtime ones. True.
    bool WriteXML(CKrXmlElement& section) const;

    // --- override records ---------------------------------------------------------
    void ApplyOverrides(const CKrXmlElement& records);
    bool WriteOverrides(CKrXmlElement& records, const CKrUIAcceleratorsCollectionImpl& base) const;

    // --- CUI import ----------------------------------------------------------------
    // Every child "MenuAccelerator"; true when there is none or the last
    // one was imported.
    bool ImportCUI(const CKrXmlElement& root, CKrUIGroup* group);

protected:
    // An accelerator without definition is refused.
    bool Accepts(const CKrUIAcceleratorImpl& accelerator) const override;

private:
    OdArray<CKrUIAcceleratorImpl*> m_detached;
};

inline CKrUIAcceleratorImpl* KrUIAcceleratorImpl(CKrUIAccelerator* accelerator)
{
    return static_cast<CKrUIAcceleratorImpl*>(accelerator);
}
inline const CKrUIAcceleratorImpl* KrUIAcceleratorImpl(const CKrUIAccelerator* accelerator)
{
    return static_cast<const CKrUIAcceleratorImpl*>(accelerator);
}
