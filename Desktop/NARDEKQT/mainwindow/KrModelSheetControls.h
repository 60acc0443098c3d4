#pragma once
// The status bar's two ways between model space and the sheets of the
// active drawing: the MODEL toggle (shown while the drawing windows show
// their own layout tabs) and the model and sheet button pair with the
// sheet menu (shown in their place while they do not). Both post command
// lists to the active document; the bar follows once the layout changed.
#include <QObject>
#include <QRect>
#include <QVariant>
#include <functional>

class OdDbDatabase;
class QMenu;
class QToolButton;
class QWidget;

class CKrModelSheetControls : public QObject
{
    Q_OBJECT
public:
    // Makes the MODEL toggle and the model and sheet pair as children of the
    // bar, which places them (the toggle in its second group, the pair in a
    // group of its own). The pair's group is visible exactly when the
    // drawing windows show no layout tabs.
    explicit CKrModelSheetControls(QWidget* bar);

    QToolButton* GetModelToggleButton() const { return m_modelToggleButton; }
    QToolButton* GetModelButton() const { return m_modelButton; }
    QToolButton* GetSheetButton() const { return m_sheetButton; }
    QWidget* GetGroup3Widget() const { return m_group3Widget; }
    // Null until the sheet menu was first opened.
    QMenu* GetSheetMenu() const { return m_sheetMenu; }
    const QVariant& GetModelLayoutId() const { return m_modelLayoutId; }
    const QRect& GetSheetButtonGeometry() const { return m_sheetButtonGeometry; }

    // The bar's suspended state (no user interface): the setters then do
    // nothing.
    void SetSuspendedQuery(std::function<bool()> query) { m_suspended = std::move(query); }

    // The toggle's text for the space the drawing works in: "SHEET" on a
    // sheet, "MODEL" in model space; it is always shown checked.
    void SetMODELState(bool paperActive);
    // Shows the pair (true) or the MODEL toggle (false); the pair is
    // refreshed when it comes.
    void ShowModelSheetButtons(bool showPair);
    // Checks the model or the sheet button for the active layout and
    // remembers the model layout; only while the pair is visible.
    void UpdateModelSheetButtons();
    // Fills the sheet menu with the drawing's sheets, sorted by name.
    void BuildSheetMenu(QWidget* parent);

    // Whether the database's active block is model space: the model layout,
    // or a sheet working inside one of its viewports.
    static bool IsModelSpaceActive(const OdDbDatabase* database);

public slots:
    void OnMODELButton(bool checked);
    void popupSheetMenu();
    void OnSheetMenuHide();
    void OnSetCurrentLayout();
    void OnMODELLAYOUTButton(bool checked);

private:
    bool isSuspended() const { return m_suspended && m_suspended(); }

    QWidget* m_bar;
    QToolButton* m_modelToggleButton;
    QWidget* m_group3Widget;
    QToolButton* m_modelButton;
    QToolButton* m_sheetButton;
    QMenu* m_sheetMenu = nullptr;
    QVariant m_modelLayoutId;
    QRect m_sheetButtonGeometry;
    std::function<bool()> m_suspended;
};
