#pragma once
// Toolbar items and their collections: the classic toolbars of a group's
// "toolbars" section with their buttons, separators, controls and flyouts,
// a workspace's toolbar list, their "toolbar" elements, override records,
// tool-matrix settings and CUI import, and the place record the main
// window takes for a toolbar without a saved place.
//
//   <toolbar UID="{...}" name="Draw" definition_ref="" type="1"
//            on_by_default="true" movable="true" orientation="16"
//            def_x_location="200" def_y_location="200" rows="1"
//            dock_row="0" dock_column="0" obsolete="true" use_icon="true"
//            diesel_label="true">
//       <toolbar .../>                 the items, in order, each without
//   </toolbar>                          the layout attributes
//
// "UID" only when set; "definition_ref" the definition's id, else the
// flyout target; "type" only when not 0; "obsolete", "use_icon" and
// "diesel_label" (the name is a DIESEL expression) only when set. The
// layout attributes (from "on_by_default" to "dock_column") only on the
// elements directly in the section. Runtime items are not written.
//
// Tool-matrix state lives in the current profile's settings, in the group
// "preferences_matrixtoolbar/toolbars/" + UID (integers "expanded", "index",
// "visible"), which exists exactly while the toolbar is in the matrix.
#include "KrToolBars.h"
#include "KrUIItemImpl.h"
#include "KrUIModel.h"
#include "KrUIModelServices.h"
#include "KrUITreeCollectionImpl.h"
#include <QObject>
#include <QPointer>
#include <set>

class CKrXmlElement;
class CKrUIToolbarItemImpl;

class CKrUIToolbarItemCollectionImpl
    : public CKrUITreeCollectionImpl<CKrUIToolbarItemCollection, CKrUIToolbarItemImpl, KrUIDeleteToolbarItem, true>
{
public:
    // The items of `owner`, or (null) a group's or a workspace's list.
    explicit CKrUIToolbarItemCollectionImpl(CKrUIToolbarItemImpl* owner = nullptr);
    // Destroys the items (runtime items are only detached).
    ~CKrUIToolbarItemCollectionImpl() override;

    // --- CKrUIToolbarItemCollection ------------------------------------------------
    CKrUIToolbarItem* FindByAlias(const CKrString& alias) const override;
    CKrUIToolbarItem* FindById(const CKrString& uid) const override;

    // --- the "toolbar" elements --------------------------------------------------------
    // Reads every child "toolbar" of the element (none: nothing) as a new
    // item of the group; `full` marks the section's own level. Merging, an
    // element whose UID an item of the list has is read into that item
    // instead. An item obsolete after reading is not kept (a present one is
    // taken out and destroyed). False without group (nothing is kept then).
    bool ReadXML(const CKrXmlElement* element, CKrUIGroup* group, bool full, bool merge);
    // Appends the element of every item but the runtime ones. True.
    bool WriteXML(CKrXmlElement& parent, bool full) const;

    // --- override records (ordered, keyed by "UID") ------------------------------------
    // The records below `records`; a toolbar's "changed" record holds the
    // records of its items (one level only).
    void ApplyOverrides(const CKrXmlElement& records, bool full);
    // Separators match the base item at their position when that is a
    // separator too; two buttons with definitions never match (the current
    // one is written as "added" under a new UID, the base one as "removed").
    // True when any record was written.
    bool WriteOverrides(CKrXmlElement& records, const CKrUIToolbarItemCollectionImpl& base, bool full) const;

};

class CKrUIToolbarItemImpl : public QObject, public CKrHasDefinition<CKrUIItemImpl<CKrUIToolbarItem>>
{
    Q_OBJECT
public:
    // A button (also a separator or a toolbar) without UID, as the CUI and
    // legacy importers make them.
    CKrUIToolbarItemImpl();
    CKrUIToolbarItemImpl(int kind, const CKrString& uid);
    // Destroys the children (runtime children are only detached).
    ~CKrUIToolbarItemImpl() override;
    CKrUIToolbarItemImpl(const CKrUIToolbarItemImpl&) = delete;
    CKrUIToolbarItemImpl& operator=(const CKrUIToolbarItemImpl&) = delete;

    // --- CKrUIToolbarItem --------------------------------------------------------------
    const CKrString& GetName() const override { return m_name; }
    void SetName(const CKrString& name) override;
    const OdArray<CKrString>& GetAliases() const override { return m_aliases; }
    void AddAlias(const CKrString& alias) override;
    void SetDefinition(CKrUIItemDefinition* definition) override;
    CKrUIToolbarItem* GetParent() const override;
    CKrUIToolbarItemCollection* GetItems() override { return &m_children; }
    int GetType() const override { return m_kind; }
    bool IsEmpty() const override { return m_children.GetCount() == 0; }
    bool IsSeparator() const override;
    void MakeSeparator() override;
    bool IsOnByDefault() const override { return m_onByDefault; }
    void SetOnByDefault(bool on) override { m_onByDefault = on; }
    int GetOrientation() const override { return m_orientation; }
    void SetOrientation(int orientation) override { m_orientation = orientation; }
    bool IsMovable() const override { return m_movable; }
    void SetMovable(bool movable) override;
    int GetDefaultXLocation() const override { return m_x; }
    void SetDefaultXLocation(int x) override { m_x = x; }
    int GetDefaultYLocation() const override { return m_y; }
    void SetDefaultYLocation(int y) override { m_y = y; }
    bool IsInToolMatrix() const override { return m_inMatrix; }
    // Out of the matrix the row is no longer visible there. With a live
    // toolbar: into the matrix, its classic widget goes; out of it (while
    // the main window exists), its row leaves the matrix, and the toolbars
    // menu's entry is unchecked unless the toolbar has a widget.
    void SetInToolMatrix(bool in) override;
    int GetMatrixIndex() const override { return m_matrixIndex; }
    void SetMatrixIndex(int index) override { m_matrixIndex = index; }
    bool IsExpanded() const override { return m_expanded; }
    void SetExpanded(bool expanded) override { m_expanded = expanded; }
    bool IsVisibleInToolMatrix() const override { return m_visibleInMatrix; }
    void SetVisibleInToolMatrix(bool visible) override { m_visibleInMatrix = visible; }
    int GetRows() const override { return m_rows; }
    void SetRows(int rows) override { m_rows = rows; }
    const CKrString& GetFlyoutTarget() const override { return m_flyoutTarget; }
    void SetFlyoutTarget(const CKrString& target) override;
    int GetDockRow() const override { return m_dockRow; }
    void SetDockRow(int row) override { m_dockRow = row; }
    int GetDockColumn() const override { return m_dockColumn; }
    void SetDockColumn(int column) override { m_dockColumn = column; }
    const CKrString& GetObjectName() const override { return m_objectName; }
    // Stores the group, hands it down the children (whose collection
    // becomes group-owned) and keeps the definition in the group.
    void SetGroup(CKrUIGroup* group) override;

    void SetObjectName(const CKrString& name) override { m_objectName = name; }
    void SetType(int kind) { m_kind = kind; }
    bool GetUseIcon() const override { return m_useIcon; }
    // Refreshed by the live side; null without one.
    QObject* RefreshAction() override;
    void SetUseIcon(bool use) { m_useIcon = use; }
    CKrUIToolbarItemImpl* GetParentImpl() const { return m_parent; }
    void SetParent(CKrUIToolbarItemImpl* parent) { m_parent = parent; }
    CKrUIToolbarItemCollectionImpl& Children() { return m_children; }
    const CKrUIToolbarItemCollectionImpl& Children() const { return m_children; }

    // False without main window, without tool matrix, or while the item is
    // not in the matrix; otherwise true, after taking the item out of the
    // matrix when the main window does not show the matrix.
    bool CheckToolMatrix();

    // --- live objects --------------------------------------------------------------
    // The action (button) or widget (control) that the live toolbar made
    // for the item; owned by the Qt side.
    QObject* GetQtObject() const override { return m_qtObject; }
    // The live toolbar binds a button to its action (which then shows the
    // item's texts) and a control to its widget.
    void SetAction(QObject* action) override;
    void SetWidget(QObject* widget) override { m_qtObject = widget; }
    // Forgets the live objects of the toolbar, of its items and of the
    // toolbars its flyouts open (each toolbar once, so that flyouts that
    // open one another end).
    void ClearQtObjects() override;
    // "diesel_label" of the group file, or set by the program that makes
    // the item.
    bool IsDieselLabel() const override { return m_dieselLabel; }
    void SetDieselLabel(bool diesel) override { m_dieselLabel = diesel; }

    // --- the "toolbar" element ---------------------------------------------------------
    // Fills the item from an element (see the file's frame above): UID,
    // definition (own group, then the main group), a "definition_ref"
    // naming no command as flyout target, name, object name (`full`),
    // children, "type", the layout and tool-matrix state (`full`), obsolete
    // and use_icon. False without group.
    bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool full, bool merge);
    // Appends the item's element; `full` also writes the layout attributes
    // and the tool-matrix state into the profile's settings. True.
    bool WriteXML(CKrXmlElement& parent, bool full) const;
    // A "changed" record: name and definition (looked up in every group),
    // with `full` also the layout attributes present (0 is stored too) and
    // the records of the items standing in it.
    void ApplyChanges(const CKrXmlElement& record, bool full);
    // Appends to a "changed" record what differs from the base item; true
    // when anything was written.
    bool WriteChanges(CKrXmlElement& record, const CKrUIToolbarItemImpl& base, bool full) const;

    // --- CUI import ----------------------------------------------------------------
    // Fills a toolbar from a CUI "Toolbar" element: UID, place, aliases,
    // name, buttons and flyouts, object name. Callers ignore the result.
    bool ImportCUI(const CKrXmlElement& toolbar, CKrUIGroup* group);
    // Fills an item from a "ToolbarButton" or "ToolbarFlyout": a separator,
    // or a name and the group's definition of the macro id. False without
    // group, and for a button whose macro the group does not define.
    bool ImportCUIButton(const CKrXmlElement& button, CKrUIGroup* group);

private slots:
    void OnDefinitionRenamed(const QString& name);

private:
    void FollowDefinition();
    void ClearQtObjects(std::set<const CKrUIToolbarItemImpl*>& visited);
    void WriteMatrixState() const;

    bool m_useIcon = false;
    bool m_dieselLabel = false;
    CKrUIToolbarItemImpl* m_parent = nullptr;
    CKrUIToolbarItemCollectionImpl m_children{this};
    CKrString m_name;
    CKrString m_flyoutTarget;
    OdArray<CKrString> m_aliases;
    CKrString m_objectName;
    int m_kind;
    QPointer<QObject> m_qtObject;
    bool m_onByDefault = true;
    int m_orientation = kFloating;
    int m_x = 200;
    int m_y = 200;
    int m_rows = 1;
    int m_dockRow = 0;
    int m_dockColumn = 0;
    bool m_movable = true;
    bool m_inMatrix = false;
    bool m_expanded = true;
    bool m_visibleInMatrix = false;
    int m_matrixIndex = -1;
    // The definition whose renaming the item follows, and the connection.
    QPointer<QObject> m_followed;
    QMetaObject::Connection m_renamed;
};


// The toolbar item behind a face (the model makes every toolbar item).
inline CKrUIToolbarItemImpl* KrUIToolbarItemImpl(CKrUIToolbarItem* item)
{
    return static_cast<CKrUIToolbarItemImpl*>(item);
}
inline const CKrUIToolbarItemImpl* KrUIToolbarItemImpl(const CKrUIToolbarItem* item)
{
    return static_cast<const CKrUIToolbarItemImpl*>(item);
}
