#pragma once
// The ribbon's drop-down lists: the property lists over the selection
// (a list index per value), the annotative list, the plain list of a row
// whose entries run command macros, its look-alike for the customization
// editor, and the text size list bound to TEXTSIZE.
#include "KrArrowheadControls.h"
#include "KrComboControls.h"
#include "KrRibbonWidget.h"
#include "KrUI.h"
#include "KrVariant.h"
#include "OdDbObject.h"

class OdRxClass;

// The base of the property lists: the selection's value as the current
// entry (the mixed-value entry appended while the objects disagree), and a
// picked entry written to every selected object as one undoable change.
class CKrRibbonComboBoxControlBase : public CKrQtComboBox
{
    Q_OBJECT
public:
    explicit CKrRibbonComboBoxControlBase(QWidget* parent);

    // Whether the selected objects give different values.
    virtual bool IsVaries();
    // One object's value: the list index (int32) of its property.
    virtual void GetValue(OdDbObjectPtr object, CKrVariant& value);
    // Writes the property that the index stands for to the selection.
    virtual void SetValue(int index);
    // Whether changes of objects of the class concern the list: those of
    // the watched class and its subclasses (WatchClass), else all.
    virtual bool ValidateObjectType(OdDbDatabase* database, OdRxClass* cls);

    QObject* GetQObject() const override { return const_cast<CKrRibbonComboBoxControlBase*>(this); }
    void Update() override;
    void UpdateInternal() override { Update(); }
    void ValueModified() override;
    void objectModified(const OdDbDatabase* database, const OdDbObject* object) override;

    // The index of the mixed-value entry; -1 without one.
    int VariesIndex() const;

protected slots:
    void OnPicked(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The value of the object of the id; false when it opens no object.
    bool ReadValue(const OdDbObjectId& id, CKrVariant& value);
    // The list watches the objects of one class (its desc(), asked when a
    // change comes).
    void WatchClass(OdRxClass* (*desc)()) { m_watchedClass = desc; }

private:
    OdRxClass* (*m_watchedClass)() = nullptr;
};

// Whether the selected dimensions, leaders, tolerances and multileaders
// are annotative: "Yes" (0) or "No" (1).
class CKrRibbonAnnotativeComboBox : public CKrRibbonComboBoxControlBase
{
    Q_OBJECT
public:
    CKrRibbonAnnotativeComboBox(const CKrString& text, QWidget* parent);
    bool IsVaries() override;
    void GetValue(OdDbObjectPtr object, CKrVariant& value) override;
    void SetValue(int index) override;
    bool ValidateObjectType(OdDbDatabase* database, OdRxClass* cls) override;
    // Whether objects of the class carry the annotative choice.
    static bool IsAnnotativeClass(OdRxClass* cls);

protected:
    bool event(QEvent* event) override;
};

// The base of the arrowhead lists of dimensions, leaders and multileaders:
// the selection's arrow block as the current entry, a picked arrow written
// to the selection as one undoable change; "User Arrow..." lets the user
// pick a block of the drawing first.
class CKrQtRibbonArrowComboBox : public CKrQtArrowheadComboBox
{
    Q_OBJECT
public:
    explicit CKrQtRibbonArrowComboBox(QWidget* parent = nullptr);

    // One object's arrow: the id of its arrow block (nothing in this class).
    virtual void GetValue(OdDbObjectPtr object, CKrVariant& value);
    // Writes the arrow block (an object id) to the selection (nothing here).
    virtual void SetValue(CKrVariant value);
    // Whether changes of objects of the class concern the list: those of
    // the watched class and its subclasses (WatchClass), else all.
    virtual bool ValidateObjectType(OdDbDatabase* database, OdRxClass* cls);

    QObject* GetQObject() const override { return const_cast<CKrQtRibbonArrowComboBox*>(this); }
    void Update() override;
    void UpdateInternal() override { Update(); }
    void ValueModified() override;
    void objectModified(const OdDbDatabase* database, const OdDbObject* object) override;
    void headerSysVarChanged(const OdDbDatabase* database, const OdString& name) override;
    int VariesIndex() const;

public slots:
    virtual void ApplyIndex(int index);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The list watches the objects of one class (its desc(), asked when a
    // change comes).
    void WatchClass(OdRxClass* (*desc)()) { m_watchedClass = desc; }

private:
    bool ReadArrow(const OdDbObjectId& id, CKrVariant& value);

    OdRxClass* (*m_watchedClass)() = nullptr;
};

// The base of the multileader attachment lists: the nine places where a
// leader meets its text; subclasses read and write them.
class CKrRibbonLeaderAttachmentComboBox : public CKrRibbonComboBoxControlBase
{
    Q_OBJECT
public:
    CKrRibbonLeaderAttachmentComboBox(QWidget* parent, bool withEntries);
    // Writes the attachment to the selection (nothing in this class).
    virtual void SetAttachment(CKrVariant /*value*/) {}
    // Whether the selected multileaders (others skipped) attach their text
    // in different directions; false unless the first selected object is
    // a multileader.
    bool IsTextAttachmentDirectionVaries();
};

// The plain list of a row (kind 9): each entry's data is a command macro,
// run when the entry is chosen.
class CKrRibbonComboBoxImpl : public CKrQtComboBox, public CKrRibbonComboBox
{
    Q_OBJECT
public:
    explicit CKrRibbonComboBoxImpl(QWidget* parent = nullptr);

    CKrString GetId() const override { return CKrString(objectName()); }
    void SetId(const CKrString& id) override { setObjectName(id); }
    bool IsVisible() const override { return isVisible(); }
    void SetVisible(bool visible) override { setVisible(visible); }
    bool IsEnabled() const override { return isEnabled(); }
    void SetEnabled(bool enabled) override { setEnabled(enabled); }
    int GetKind() const override { return CKrRibbonItem::kComboBox; }
    CKrRibbonClickHandler* GetClickHandler() override { return &m_clickHandler; }
    void SetClickHandler(const CKrRibbonClickHandler& handler) override { m_clickHandler = handler; }
    void ApplyRibbonStyle() override {}
    CKrString GetText() const override { return CKrString(); }
    void SetText(const CKrString&) override {}
    CKrString GetToolTip() const override { return CKrString(toolTip()); }
    void SetToolTip(const CKrString& tip) override { setToolTip(tip); }
    bool IsEditable() const override { return isEditable(); }
    void SetEditable(bool editable) override { setEditable(editable); }
    void AddEntry(const QIcon& icon, const CKrString& text) override { addItem(icon, text); }
    void InsertEntry(int index, const QIcon& icon, const CKrString& text) override { insertItem(index, icon, text); }
    void RemoveEntry(int index) override { removeItem(index); }
    int GetCount() const override { return count(); }
    int GetReserved() const override { return 0; }

signals:
    void executeCommand(QString command);

public slots:
    void OnSelectedItem(int index);

private:
    CKrRibbonClickHandler m_clickHandler;
};

// The customization editor's look-alike: it never opens.
class CKrRibbonComboBoxPreviewImpl : public CKrQtComboBox
{
    Q_OBJECT
public:
    explicit CKrRibbonComboBoxPreviewImpl(QWidget* parent = nullptr);
    void showPopup() override {}
};

// The text size of new text (TEXTSIZE of the active drawing); a size not
// in the list is inserted in order.
class CKrRibbonFontSizeComboBoxImpl : public CKrQtComboBox
{
    Q_OBJECT
public:
    explicit CKrRibbonFontSizeComboBoxImpl(QWidget* parent = nullptr);
    QObject* GetQObject() const override { return const_cast<CKrRibbonFontSizeComboBoxImpl*>(this); }
    void Update() override {}
    void UpdateInternal() override;
    // An entry of the size (text and data), placed before the first larger
    // one; its index.
    int InsertSize(double size);

public slots:
    void OnCurrenIndexChanged(int index);

protected:
    void showEvent(QShowEvent* event) override;
};
