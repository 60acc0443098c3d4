#pragma once
// One toolbar of the customization model shown as a row of the tool
// matrix: in the large view a header (name and expand arrow) over every
// button; in the small view a thin line over compact group buttons, one per
// run of buttons between separators, whose menu lists the run.
#include <QFrame>
#include <QLabel>
#include <QPoint>
#include <QWidget>
#include <functional>

class CKrUIItemDefinition;
class CKrUIToolbarItem;
class QAction;
class QToolButton;

// The header of a row: a press and a release at the same spot toggle the
// row's button grid.
class CKrMatrixToolbarWidgetHeader : public QFrame
{
    Q_OBJECT
public:
    explicit CKrMatrixToolbarWidgetHeader(QWidget* parent = nullptr) : QFrame(parent) {}

signals:
    void signal_HeaderPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPoint m_pressPos;
};

// The row's name: shortened with an ellipsis to the label's width, the
// whole name then as tool tip.
class CKrMatrixToolbarWidgetNameLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CKrMatrixToolbarWidgetNameLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    void SetName(const QString& name);
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide(int width);
    QString m_fullText;
    QString m_elidedText;
};

class CKrMatrixToolbarWidget : public QWidget
{
    Q_OBJECT
public:
    CKrMatrixToolbarWidget(bool flag, QWidget* parent);
    ~CKrMatrixToolbarWidget() override;

    // Where the rows take a button's action from (the child, the owner of
    // the actions); empty: the item's refreshed action, else its command
    // definition's new one.
    using ActionSource = std::function<QAction*(CKrUIToolbarItem*, QObject*)>;
    static void SetActionSource(ActionSource source);

    // Shows the item's toolbar; the row follows the item's expanded flag.
    void BindItem(CKrUIToolbarItem* item);
    CKrUIToolbarItem* GetItem() const { return m_item; }
    bool IsExpanded() const { return m_expanded; }
    // heightForWidth, or the preferred height when the layout has none.
    int RowHeightForWidth(int width) const;

    // The parts the matrix and the tests look at.
    QWidget* HeaderArea() const;
    CKrMatrixToolbarWidgetHeader* Header() const;
    CKrMatrixToolbarWidgetNameLabel* NameLabel() const;
    QToolButton* ExpandButton() const;
    QWidget* ButtonArea() const;
    QWidget* GroupButtonArea() const;
    QList<QToolButton*> LargeButtons() const;
    QList<QToolButton*> GroupButtons() const;

public slots:
    void setSmallView(bool smallView);
    void syncToolbar();
    void toggleToolbar();
    void expandToolbar(bool expand);
    void OnIconSizeChanged();
    void changeIcon(QAction* action);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    struct Ui;
    void SetupButton(QToolButton* button, bool asMenuButton) const;
    QPoint MapToParent(const QPoint& global) const;

    Ui* m_ui = nullptr;
    CKrUIToolbarItem* m_item = nullptr;
    bool m_expanded = false;
    QPoint m_dragStart;
    int m_margin = 1;
    int m_groupSpacing = 0;
};

// The live action of a toolbar's button: the row's action source when one
// is set, else the action bound to the item, refreshed, else a new one of
// the item's definition (owned by the owner); null when there is neither.
// The action carries the item's definition as a typed value beside the
// model's own data (KrToolbarActionDefinition).
QAction* KrToolbarItemAction(CKrUIToolbarItem* child, QObject* owner);
// The command definition of a toolbar button's action, as KrToolbarItemAction
// gave it; null for any other action (whatever its data holds).
CKrUIItemDefinition* KrToolbarActionDefinition(const QAction* action);

// Tears the item's classic toolbar off the matrix at the point; whether it
// now has a widget of its own.
bool KrTearOffMatrixRow(CKrUIToolbarItem* item, const QPoint& globalPos);
