#pragma once
// The status bar's left-hand text: in this order a text handed to the bar
// (a progress caption, a message of an extension), the evaluated
// MODEMACRO, a notice that a block or reference is being edited in place,
// or the product name with its version marks.
#include "KrString.h"
#include <QObject>
#include <functional>

class OdDbDatabase;
class QLabel;
class QStatusBar;

class CKrStatusText : public QObject
{
    Q_OBJECT
public:
    // Drives the bar's left label ("left_label").
    CKrStatusText(QLabel* leftLabel, QStatusBar* bar);

    // The bar's suspended state (no user interface): nothing changes then.
    void SetSuspendedQuery(std::function<bool()> query) { m_suspended = std::move(query); }
    // Whether a text handed to the bar stands (a progress caption while the
    // progress runs): the MODEMACRO refresh then keeps its value unshown.
    void SetHandedTextQuery(std::function<bool()> query) { m_handedText = std::move(query); }
    // Refreshes the annotation scale text; run first by the MODEMACRO refresh.
    void SetScaleTextRefresh(std::function<void()> refresh) { m_scaleTextRefresh = std::move(refresh); }

    // Shows the text in the left label. An empty text brings back the
    // standing text: MODEMACRO's value, the in-place editing notice or the
    // product text. A text wider than the room the other widgets of the
    // bar leave is cut and ends in "..."; the tool tip holds it whole.
    void SetText(const CKrString& text);
    void ShowProductText();
    // After a change of a system variable of the database (null: of the
    // host): evaluates MODEMACRO again and shows it.
    void RefreshAfterSysVarChange(OdDbDatabase* database);
    // The evaluation step of the refresh alone (the bar's full refresh runs
    // it too).
    void RefreshFromMODEMACRO();
    // The last evaluated MODEMACRO text.
    const CKrString& GetStatusText() const { return m_statusText; }

    // The product text: the name followed by " x64"; a pre-release build
    // (the query answered, minor number 0 and fourth number below 1000)
    // whose name ends in the year "20<major>" shows "<name> <year> BETA x64".
    static QString ProductText(const QString& name, bool versionRead, int major, int minor, int fourth);
    // The room in pixels the other widgets of the bar leave the label: the
    // main widget's width less the progress bar's and the size hints of the
    // bar's other visible widgets; 0 without a main widget.
    int AvailableWidth() const;

private:
    bool isSuspended() const { return m_suspended && m_suspended(); }
    void showFitted(const QString& text);
    void showInPlaceEditNotice(OdDbDatabase* database);

    QLabel* m_label;
    QStatusBar* m_bar;
    CKrString m_statusText;
    std::function<bool()> m_suspended;
    std::function<bool()> m_handedText;
    std::function<void()> m_scaleTextRefresh;
};
