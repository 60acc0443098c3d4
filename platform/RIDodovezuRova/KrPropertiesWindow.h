#pragma once
// The properties palette's content as the main window hosts it. It names
// what is selected in the active drawing (the count of its pickfirst set
// and the kinds of its objects) and refreshes that text when asked,
// whenever a drawing's pickfirst set changes (it listens to the kit editor
// registered when it was made) and whenever another drawing becomes the
// active one or one goes; while a
// command runs it disables itself when told to. Below the text it lists the
// general properties that the selected entities share, each in the
// property list that the ribbon's lists use: colour, layer, line type,
// line weight and transparency. A list shows the common value (an empty
// entry while the entities differ) and writes a choice to every selected
// entity as one undo step; with nothing selected it shows and sets the
// drawing's current value for new objects.
#include "KrUIControls.h"
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;

class CKrPropertiesWindow : public QWidget, public CKrUIControl
{
    Q_OBJECT
public:
    explicit CKrPropertiesWindow(QWidget* parent = nullptr);
    ~CKrPropertiesWindow() override;
    // Reads the active drawing's pickfirst set again and shows what it holds.
    void UpdateProperties();
    // The text shown ("No selection", "1 object selected", ...).
    QString GetSelectionText() const;
    // The kinds of the selected objects, in alphabetical order and apart by
    // commas ("Line", "Circle, Line"); empty without a selection.
    QString GetKindsText() const;
    // How often the properties were read since the window was made.
    int GetUpdateCount() const { return m_updates; }
    void OnCommandRunning(bool running) override;
    // Widgets of other modules shown below the selection text, in the order
    // added (a widget once; null is ignored). Removing one gives it no
    // parent and does not delete it.
    void addCustomWidget(QWidget* widget);
    void removeCustomWidget(QWidget* widget);
    QList<QWidget*> GetCustomWidgets() const;
    // The general properties' lists, in the order shown ("Color", "Layer",
    // "Linetype", "Lineweight", "Transparency"), each named by its row
    // ("PropertiesColor", "PropertiesLayer"...).
    QList<QComboBox*> GetPropertyLists() const { return m_lists; }

private:
    QLabel* m_label = nullptr;
    QLabel* m_kinds = nullptr;
    QList<QComboBox*> m_lists;
    int m_updates = 0;
    QList<QPointer<QWidget>> m_customWidgets;
    class PickfirstWatch;
    std::unique_ptr<PickfirstWatch> m_pickfirstWatch;
};
