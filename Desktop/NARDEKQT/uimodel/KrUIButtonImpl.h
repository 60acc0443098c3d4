#pragma once
// Mouse and tablet buttons: the eight button sections of a group file
// ("mouse_clicks" ... "tablet_ctrl_shift_clicks"), the override records of
// the four mouse sections and the CUI "ButtonGroup" import.
//
//   <click UID="{...}" name="Pan" definition_ref="ID_PAN" button_num="3"
//          obsolete="true"/>
//
// "UID" only when set, "obsolete" only when set. Runtime buttons are neither
// written nor recorded.
//
// Override records are keyed by the button number, unordered:
//   <removed button_number="3"/>
//   <changed button_number="3" button_num="4" name="..." definition_ref="..."/>
//   <added><click .../></added>
#include "KrUICollectionImpl.h"
#include "KrUIItemImpl.h"

class CKrXmlElement;

class CKrUIButtonImpl : public CKrHasDefinition<CKrUIItemImpl<CKrUIButton>>
{
public:
    explicit CKrUIButtonImpl(int number = 0) : m_number(number) {}

    const CKrString& GetName() const override { return m_name; }
    void SetName(const CKrString& name) override { m_name = name; }
    int GetButtonNumber() const override { return m_number; }

    // Reads a "click" element: UID, name, definition (own group, then the
    // main group), number, obsolete flag. False without group.
    bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group);
    // Appends the button's "click" element. True.
    bool WriteXML(CKrXmlElement& parent) const;
    // A "changed" record: number, name, definition (own group only).
    void ApplyChanges(const CKrXmlElement& record);
    bool WriteChanges(CKrXmlElement& record, const CKrUIButtonImpl& base) const;
    // A CUI "ButtonItem" as button `number`: the definition of its macro id
    // in the group, and its name. False without group or when the group does
    // not define the macro.
    bool ImportCUI(const CKrXmlElement& element, CKrUIGroup* group, int number);

private:
    CKrString m_name;
    int m_number;
};

class CKrUIButtonsCollectionImpl : public CKrUICollectionImpl<CKrUIButtonsCollection, CKrUIButtonImpl>
{
public:
    CKrUIButtonsCollectionImpl();

    // Takes the button out; it lets go of its definition. Not destroyed.
    bool Remove(CKrUIButton* button) override;
    CKrUIButton* FindByButtonNumber(int number) const override;
    // Sets the owning group of the collection and of every button.
    void SetGroupOfItems(CKrUIGroup* group);
    // The "Alias" texts of the imported button group.
    const QStringList& Aliases() const { return m_aliases; }

    // Reads every child "click" (none: nothing). Merging, an element whose
    // UID a button has is read into that one; obsolete buttons are not
    // kept. False without group.
    bool ReadXML(const CKrXmlElement* section, CKrUIGroup* group, bool merge);
    // Appends the element of every button but the runtime ones. True.
    bool WriteXML(CKrXmlElement& section) const;

    // Every "removed", then "changed", then "added" record, in document
    // order.
    void ApplyOverrides(const CKrXmlElement& records);
    // The records that turn `base` into this collection (runtime buttons
    // left out). Writing changes no button. True.
    bool WriteOverrides(CKrXmlElement& records, const CKrUIButtonsCollectionImpl& base) const;

    // A CUI "ButtonGroup": its aliases, then every "ButtonItem" as the
    // button of its position (the first is button 2); an item whose macro
    // the group does not define is left out without moving the later ones.
    // True when there is no item or the last one was imported.
    bool ImportCUI(const CKrXmlElement& buttonGroup, CKrUIGroup* group);

private:
    QStringList m_aliases;
};

inline CKrUIButtonImpl* KrUIButtonImpl(CKrUIButton* button)
{
    return static_cast<CKrUIButtonImpl*>(button);
}
