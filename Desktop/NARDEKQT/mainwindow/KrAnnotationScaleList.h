#pragma once
// The list of a drawing's annotation scales that sits in the status bar's
// annotation menu, and the label that shows the current scale in
// parentheses beside the annotation button.
#include <QPair>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QGridLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;

class CKrQtWidgetAnnotationScaleList : public QWidget
{
    Q_OBJECT
public:
    // The integer data of the annotation menu's entries.
    enum AnnotationMenuActionType
    {
        ScaleList = 0,        // the list itself
        EditScaleList = 1,    // "Scale list..."
        SelectionDisplay = 2, // SELECTIONANNODISPLAY
        AllVisible = 3,       // ANNOALLVISIBLE
        AutoScale = 4,        // ANNOAUTOSCALE, the last entry
        XrefScales = 5,       // "Display reference scales"
    };
    Q_ENUM(AnnotationMenuActionType)

    explicit CKrQtWidgetAnnotationScaleList(QWidget* parent = nullptr);

    // Fills the list: on a layout "Scale to fit" first (the only item with
    // user data, the integer 0), then one item per name; the item named
    // exactly `current` gets the current-scale icon and becomes the list's
    // current item. The list is as high as its rows and one average row
    // more, up to half the screen's height (always half from 100 scales).
    void FillScaleNames(const QStringList& names, const QString& current, bool onLayout);
    // Fills the list for the active drawing: its scales (the current one
    // of an external reference too while reference scales are hidden),
    // "Scale to fit" first on a layout; nothing without a drawing.
    void FillScales();
    // Chooses the scale for the place the drawing works in: CANNOSCALE in
    // the model layout, the viewport's scale inside a sheet's viewport, the
    // selected viewports' scales on the sheet (see KrStatusBarAnnotation.cpp).
    static void ChooseScale(const QString& name, bool fit);
    // Chooses the item that keyboard or mouse selected last, if any.
    Q_INVOKABLE void ActivateCurrentItem();
    Q_INVOKABLE void ClearSelection();

    QListWidget* GetListWidget() const { return listWidget; }
    QListWidgetItem* GetCurrentItem() const { return currentItem; }

signals:
    void signal_actionWidgetHoverd(CKrQtWidgetAnnotationScaleList::AnnotationMenuActionType actionType);
    void signal_itemclicked();
    void signal_updateScaleValue(const QString& value);
    // A scale was chosen: its name, and whether it is "Scale to fit".
    void scaleChosen(const QString& name, bool fit);

public slots:
    void slot_itemClicked(QListWidgetItem* item);
    void slot_itemEntered(QListWidgetItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectRow(int row);

    QGridLayout* gridLayout;
    QListWidget* listWidget;
    QListWidgetItem* currentItem = nullptr;
};

// The current annotation scale in parentheses: at least as wide as a long
// number, closed with ")" after a value cut at the right to the label's
// width; the tool tip holds the whole value. Only on the GUI thread.
class CKrAnnotationScaleLabel
{
public:
    explicit CKrAnnotationScaleLabel(QLabel* label) : m_label(label) {}
    void onUpdateScaleValue(const QString& value);
    // The value text a set of viewports with different scales shows.
    static QString Varies();
    // Whether viewports of these custom scales show different scales (two
    // differ by more than 1e-6).
    static bool ScalesVary(const QVector<double>& customScales);
    // The text for a custom scale s: the first listed scale whose value
    // lies within 1e-6 of s (the viewport's own annotation scale when its
    // value does too); without one s itself with `precision` decimals.
    static QString ScaleText(double s, const QVector<QPair<QString, double>>& scales,
                             const QString& annotationName, double annotationValue, int precision);

private:
    QLabel* m_label;
    bool m_measured = false;
    int m_variesWidth = 0;
    int m_numberWidth = 0;
    int m_closeWidth = 0;
    QString m_lastValue;
    int m_lastValueWidth = 0;
    QString m_lastOpened;
    QString m_lastElided;
};
