#pragma once
// Image menus: the "imagemenus" section of a group file and its override
// records. A menu and its entries are items of one class:
//
//   <imagemenu UID="IMI1" name="Hatches" definition_ref="" dialog_title_name="Pick one"
//              columns="4" rows="4">
//       <imagemenu UID="IMI2" name="Solid" definition_ref="ID_SOLID" imagelib="hatch.ilb" image="solid"/>
//       <imagemenu IsSeparator="true"/>
//   </imagemenu>
//
// An item with a definition is an entry (image library and image), one
// without is a menu (title, columns, rows). No "obsolete" attribute.
#include "KrUICollectionImpl.h"
#include "KrUIItemImpl.h"

class CKrXmlElement;
class CKrUIImageItemImpl;

class CKrUIImageItemCollectionImpl : public CKrUICollectionImpl<CKrUIImageItemCollection, CKrUIImageItemImpl>
{
public:
    CKrUIImageItemCollectionImpl() : CKrUICollectionImpl(CKrString(QStringLiteral("IMI"))) {}

    // Takes the item out; it lets go of its definition. Not destroyed.
    bool Remove(CKrUIImageItem* item) override;
    void Clear(bool destroy) override;
    bool Contains(const CKrUIImageItem* item) const override;
    void SetGroup(CKrUIGroup* group) override;

    // Reads every child "imagemenu" (merging, one whose UID an item has is
    // read into that item). The result of the last read; true without any.
    // False for a null parent.
    bool ReadXML(const CKrXmlElement* parent, CKrUIGroup* group, bool merge);
    bool WriteXML(CKrXmlElement& parent) const;
    // The records of the section, entries' records nested in "changed".
    // Separators are matched by position; a separator of the base that is
    // gone is recorded as "removed" with its "index" only. A record whose
    // "index" or "new_index" is negative is logged and skipped.
    void ApplyOverrides(const CKrXmlElement& section);
    bool WriteOverrides(CKrXmlElement& section, const CKrUIImageItemCollectionImpl& base) const;
};

class CKrUIImageItemImpl : public CKrHasDefinition<CKrUIItemImpl<CKrUIImageItem>>
{
public:
    explicit CKrUIImageItemImpl(const CKrString& name = CKrString(), const CKrString& uid = CKrString());
    CKrUIImageItemImpl(const CKrUIImageItemImpl&) = delete;
    CKrUIImageItemImpl& operator=(const CKrUIImageItemImpl&) = delete;

    const CKrString& GetName() const override { return m_name; }
    void SetName(const CKrString& name) override { m_name = name; }
    const CKrString& GetDialogTitleName() const override { return m_dialogTitle; }
    void SetDialogTitleName(const CKrString& title) override { m_dialogTitle = title; }
    const CKrString& GetImageLibrary() const override { return m_imageLibrary; }
    void SetImageLibrary(const CKrString& library) override { m_imageLibrary = library; }
    const CKrString& GetImage() const override { return m_image; }
    void SetImage(const CKrString& image) override { m_image = image; }
    void* GetAttachedObject() const override { return m_attached; }
    void DetachObject() { m_attached = nullptr; }
    CKrUIImageItemCollection* GetItems() override { return &m_items; }
    CKrUIImageItemCollectionImpl& Items() { return m_items; }
    const CKrUIImageItemCollectionImpl& Items() const { return m_items; }
    bool IsSeparator() const override { return m_separator; }
    void MakeSeparator() override;
    int GetColumns() const override { return m_columns; }
    void SetColumns(int columns) override { m_columns = columns; }
    int GetRows() const override { return m_rows; }
    void SetRows(int rows) override { m_rows = rows; }
    // Stores the group and hands it to the entries.
    void SetGroup(CKrUIGroup* group) override;

    // False only for an entry with a "definition_ref" read without group.
    bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge);
    bool WriteXML(CKrXmlElement& parent) const;
    void ApplyChanges(const CKrXmlElement& changed);
    bool WriteChanges(CKrXmlElement& changed, const CKrUIImageItemImpl& base) const;

private:
    void* m_attached = nullptr;
    CKrUIImageItemCollectionImpl m_items;
    CKrString m_name;
    CKrString m_dialogTitle;
    CKrString m_imageLibrary;
    CKrString m_image;
    bool m_separator = false;
    int m_columns = 4;
    int m_rows = 4;
};
