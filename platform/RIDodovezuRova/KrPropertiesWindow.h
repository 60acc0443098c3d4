#pragma once
// The properties palette's content as the main window hosts it. This is a
// stand-in of the widget library's palette: it names what is selected in
// the active drawing (the count of its pickfirst set) and refreshes that
// text when asked, whenever a drawing's pickfirst set changes (it listens
// to the kit editor registered when it was made) and whenever another
// drawing becomes the active one or one goes; while a command
// runs it disables itself when told to.
#include "KrUIControls.h"
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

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
    // How often the properties were read since the window was made.
    int GetUpdateCount() const { return m_updates; }
    void OnCommandRunning(bool running) override;
    // Widgets of other modules shown below the selection text, in the order
    // added (a widget once; null is ignored). Removing one gives it no
    // parent and does not delete it.
    void addCustomWidget(QWidget* widget);
    void removeCustomWidget(QWidget* widget);
    QList<QWidget*> GetCustomWidgets() const;

private:
    QLabel* m_label = nullptr;
    int m_updates = 0;
    QList<QPointer<QWidget>> m_customWidgets;
    class PickfirstWatch;
    std::unique_ptr<PickfirstWatch> m_pickfirstWatch;
};
