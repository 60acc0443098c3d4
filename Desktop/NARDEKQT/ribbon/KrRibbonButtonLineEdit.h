#pragma once
// The annotation scale of the selected annotative objects in a read-only
// field, with a "..." button that opens the add/remove dialog of
// annotation scales for the selection; and that dialog.
#include "KrUIControls.h"
#include <QDialog>
#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QListWidget;
class QToolButton;

class CKrRibbonButtonLineEditBase : public QWidget, public CKrUIControl
{
    Q_OBJECT
public:
    CKrRibbonButtonLineEditBase(QWidget* parent, OdDbDatabase* database, bool followDrawing);

    QObject* GetQObject() const override { return const_cast<CKrRibbonButtonLineEditBase*>(this); }
    QLineEdit* GetScaleEdit() const { return m_edit; }
    QToolButton* GetDialogButton() const { return m_button; }

    // Whether the selected objects' current scales differ.
    virtual bool IsVaries();
    void Update() override;
    void UpdateInternal() override {}
    void objectModified(const OdDbDatabase*, const OdDbObject*) override {}

public slots:
    // Opens the scale dialog for the active document's selection.
    virtual void action();

protected:
    bool event(QEvent* event) override { return QWidget::event(event); }
    void paintEvent(QPaintEvent* event) override;

private:
    void SetText(const QString& text);

    QLineEdit* m_edit;
    QToolButton* m_button;
    QHBoxLayout* m_layout;
    QString m_spare;
};

// The annotation scales of objects: the list of those they carry, scales
// of the drawing added to it and scales taken out; OK gives every object
// the list's scales (in one transaction).
class CKrDlgAnnotationScales : public QDialog
{
    Q_OBJECT
public:
    CKrDlgAnnotationScales(const OdArray<OdDbObjectId>& objects, QWidget* parent = nullptr);
    // The names in the list.
    QStringList Listed() const;
    // Adds the drawing's scale of that name to the list; false when the
    // drawing has none or the list holds it.
    bool AddScale(const QString& name);
    // Takes the name out of the list; false when it was not there.
    bool RemoveScale(const QString& name);
    // Writes the list to the objects.
    void Apply();

private:
    OdArray<OdDbObjectId> m_objects;
    OdDbDatabase* m_database = nullptr;
    QListWidget* m_list;
    QComboBox* m_drawingScales;
};

// Opens the dialog for the objects (modal); the program's add/remove UI.
void KrShowAnnotationScalesDialog(const OdArray<OdDbObjectId>& objects);
