#pragma once
// A workspace's records of the main window's dock widgets.
//
// In the workspace file, below "dockable_windows":
//   <window object_name="propertywindow" name="Properties" orientation="2"
//           dockable="1" visible="1" top="0"/>
// In a workspace difference file, below "windows": "removed" (attribute
// "objectname"), "changed" ("objectname" and the differing attributes of a
// "window") and "added" ("objectname" and one "window" child).
//
// A record stands for the live dock widget of its object name while there is
// one (the kernel's CKrDockWidget); only SetVisible changes that widget.
#include "KrUIItems.h"
#include "KrVariableSources.h"

class CKrXmlElement;

class CKrUIDockableWindowImpl : public CKrUIDockableWindow
{
public:
    // Defaults (floating, dockable, visible, on top), then bound to the
    // main window's dock of that object name when there is one.
    explicit CKrUIDockableWindowImpl(const CKrString& objectName);
    // The live dock's name, title, texts, visibility and on-top flag;
    // floating and dockable.
    explicit CKrUIDockableWindowImpl(CKrDockWidget* dock);

    bool IsVisible() const override { return m_visible; }
    void SetVisible(bool visible) override;
    int GetAllowedAreas() const override;
    int GetOrientation() const override { return m_orientation; }
    bool SetOrientation(int orientation) override;
    bool IsDockable() const override { return m_dockable; }
    void SetDockable(bool dockable) override { m_dockable = dockable; }
    const CKrString& GetName() const override { return m_name; }
    const CKrString& GetObjectName() const override { return m_objectName; }
    const CKrString& GetDescription() const override { return m_description; }
    const CKrString& GetIconPath() const override { return m_iconPath; }
    bool IsOnTop() const { return m_top; }
    void SetOnTop(bool top) { m_top = top; }

    // Stores the object name lower-cased and binds the first dock of the
    // main window of that name (ignoring case), taking its title and texts;
    // with none, binding and texts stay.
    void BindDockWidget(const CKrString& objectName);
    // Binds the dock (unbinds with null), refreshing title and texts from
    // it; the flags stay.
    void AttachDockWidget(CKrDockWidget* dock);
    bool HasDockWidget() const override { return m_dock != nullptr; }
    CKrDockWidget* GetDockWidget() const { return m_dock; }
    // The bound dock's layout record with this record's visible and on-top
    // flags; without a dock, a default record with these two.
    DockWidgetData GetDockWidgetData() const override;

    // Binds by the object name, then reads the "window" element: a missing
    // "visible", "dockable" or "top" reads as false (a missing "visible"
    // hides the bound dock); an orientation the dock does not allow is
    // dropped.
    void ReadXML(const CKrXmlElement& element, const CKrString& objectName);
    void WriteXML(CKrXmlElement& parent) const;
    // A "changed" record: each attribute present is taken as it is (the
    // orientation without the allowed-area test, visible without touching
    // the dock).
    void ApplyChanges(const CKrXmlElement& record);
    // Sets on the record each attribute that differs from the base; true
    // when one did.
    bool WriteChanges(CKrXmlElement& record, const CKrUIDockableWindowImpl& base) const;

private:
    CKrDockWidget* m_dock = nullptr;
    CKrString m_name;
    CKrString m_objectName;
    CKrString m_description;
    CKrString m_iconPath;
    int m_orientation = 16;
    bool m_dockable = true;
    bool m_visible = true;
    bool m_top = true;
};

class CKrUIDockableWindowCollectionImpl : public CKrUIDockableWindowCollection
{
public:
    CKrUIDockableWindowCollectionImpl() = default;
    ~CKrUIDockableWindowCollectionImpl() override;
    CKrUIDockableWindowCollectionImpl(const CKrUIDockableWindowCollectionImpl&) = delete;
    CKrUIDockableWindowCollectionImpl& operator=(const CKrUIDockableWindowCollectionImpl&) = delete;

    unsigned GetCount() const override { return m_records.length(); }
    CKrUIDockableWindow* GetAt(unsigned index) const override;
    // While the main window exists and the preference is on: each dock's
    // record takes whether the dock is shown now and its on-top flag; then
    // the toolbars' places are recorded.
    void UpdateFromDockWidgets() override;

    // Appends; the collection owns the record.
    bool Add(CKrUIDockableWindowImpl* record);
    // The first record of the object name ignoring case, or null.
    CKrUIDockableWindowImpl* FindByObjectName(const CKrString& objectName) const;
    // Reads the "window" children of the section; unless merging, the
    // records are replaced. Merging, a window whose object name a record has
    // (ignoring case) is read into that record. True.
    bool ReadXML(const CKrXmlElement& section, bool merge);
    bool WriteXML(CKrXmlElement& section) const;
    // Applies the "removed", then "changed", then "added" records of the
    // section; an "added" one replaces a record of its object name.
    void ApplyOverrides(const CKrXmlElement& section);
    // Appends the records that turn the base into this collection; true
    // when it appended one.
    bool WriteOverrides(CKrXmlElement& section, const CKrUIDockableWindowCollectionImpl& base) const;
    // Unbinds records whose dock is gone, binds each dock of the main window
    // to its record, and gives a dock without record a new one, hidden
    // unless the dock is kept visible.
    void SyncWithDockWidgets();

    void Clear();
    const OdArray<CKrUIDockableWindowImpl*>& Records() const { return m_records; }

private:
    OdArray<CKrUIDockableWindowImpl*> m_records;
};
