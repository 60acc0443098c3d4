#pragma once
// The main window's status bar: status text, drafting toggles, annotation
// area, model and sheet buttons, coordinate read-out and progress bar.
#include "KrMainFrame.h"
#include "OdGe.h"
#include <QPointer>
#include <QRect>
#include <QStatusBar>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class CKrDocument;
class CKrModelSheetControls;
class CKrStatusText;
class CKrAnnotationScaleLabel;
class OdDbDatabase;
class CKrQtProgressBar;
class QFrame;
class QLabel;
class QMainWindow;
class QMenu;
class QToolButton;
class QWidgetAction;
class CKrStatusBarImpl;

// A group of the bar's controls that lives in a class of its own (the model
// and sheet controls, the status text, the annotation scale area). The bar
// builds the widgets; such a class connects the ones it drives (through the
// bar's accessors) and hears of the bar's refreshes here. Every operation's
// default does nothing.
class CKrStatusBarControls
{
public:
    virtual ~CKrStatusBarControls() = default;
    // The end of the bar's refresh from the active document (null: none).
    virtual void UpdateFromDocument(CKrDocument* /*document*/) {}
    // The end of the bar's EnableButtons.
    virtual void EnableButtons(bool /*show*/) {}
    // The left status text: a control that shows it takes it and answers
    // true; without one the bar sets the left label's text itself.
    virtual bool SetStatusText(const CKrString& /*text*/) { return false; }
    // The kernel's ShowModelSheetButtons and the MODEL toggle's state.
    virtual void ShowModelSheetButtons(bool /*show*/) {}
    virtual void SetMODELState(bool /*paperSpace*/) {}
    // After a change of a system variable (database null: of the host).
    virtual void RefreshAfterSysVarChange(OdDbDatabase* /*database*/) {}
};

// The same as hooks: each one that is set is called.
struct CKrStatusBarHooks : CKrStatusBarControls
{
    std::function<void(CKrDocument*)> updateFromDocument;
    std::function<void(bool)> enableButtons;
    std::function<bool(const CKrString&)> setStatusText;
    std::function<void(bool)> showModelSheetButtons;
    std::function<void(bool)> setMODELState;
    std::function<void(OdDbDatabase*)> refreshAfterSysVarChange;

    void UpdateFromDocument(CKrDocument* document) override
    {
        if (updateFromDocument)
            updateFromDocument(document);
    }
    void EnableButtons(bool show) override
    {
        if (enableButtons)
            enableButtons(show);
    }
    bool SetStatusText(const CKrString& text) override { return setStatusText && setStatusText(text); }
    void ShowModelSheetButtons(bool show) override
    {
        if (showModelSheetButtons)
            showModelSheetButtons(show);
    }
    void SetMODELState(bool paperSpace) override
    {
        if (setMODELState)
            setMODELState(paperSpace);
    }
    void RefreshAfterSysVarChange(OdDbDatabase* database) override
    {
        if (refreshAfterSysVarChange)
            refreshAfterSysVarChange(database);
    }
};

class CKrStatusBarImpl : public QStatusBar, public CKrStatusBar
{
    Q_OBJECT
public:
    // Builds the whole bar (object name "statusBar"); the main window makes
    // it once and installs it as its status bar.
    explicit CKrStatusBarImpl(QWidget* parent = nullptr);
    ~CKrStatusBarImpl() override;

    // The bar of a main window: the one installed, else a new one installed
    // now; null without a window.
    static CKrStatusBarImpl* ForMainWindow(QMainWindow* window);

    // --- the kernel's face ---------------------------------------------------
    void BeginProgress(const CKrString& caption) override;
    void EndProgress() override;
    void SetProgress(double percent) override;
    CKrString GetText(bool left) const override;
    void SetText(const CKrString& text, bool left) override;
    QWidget* GetWidget() override { return this; }
    quintptr GetWindowId() override { return quintptr(winId()); }
    QLabel* GetLabel(int which) override;
    void ShowModelSheetButtons(bool show) override;
    void EnableButtons(bool show) override;
    void SetCoordinates(const OdGePoint3d& point, bool relativeAllowed, const OdGePoint3d* secondPoint) override;
    void UpdateFromDocument(CKrDocument* document) override;
    // The MODEL toggle's state (the model/sheet controls set its text).
    void SetMODELState(bool paperSpace) override;
    // The status text follows MODEMACRO after a variable changed.
    void RefreshAfterSysVarChange(OdDbDatabase* database) override;

    // The setters of the way back: the button takes the state with its
    // signals blocked; nothing while suspended or without the button.
    void SetSNAPChecked(bool checked);
    void SetGRIDChecked(bool checked);
    void SetORTHOChecked(bool checked);
    void SetPOLARChecked(bool checked);
    void SetESNAPChecked(bool checked);
    void SetETRACKChecked(bool checked);
    void SetQINPUTChecked(bool checked);
    void SetLWTChecked(bool checked);
    void SetDynamicCCSChecked(bool checked);
    // The setter of the button of that object name; false for no such
    // setter.
    bool SetToggleChecked(const QString& name, bool checked);
    // The slot of the toggle of that object name, with the wanted state (the
    // function keys and the menu macros); false for no such toggle.
    bool RunToggle(const QString& name, bool on);
    bool IsToggleChecked(const QString& name) const;

    // --- for the controls of their own classes --------------------------------
    // Called once in the construction, after the left label and before the
    // groups are built: makes those controls.
    void CreateControls();
    // The bar owns the controls it is given.
    void AddControls(CKrStatusBarControls* controls);
    QLabel* LeftLabel() const { return m_leftLabel; }
    QToolButton* ModelToggleButton() const { return m_modelToggleButton; }
    QToolButton* ModelButton() const { return m_modelButton; }
    QToolButton* SheetButton() const { return m_sheetButton; }
    QWidget* ModelSheetWidget() const { return m_group3Widget; }
    QFrame* AnnotationFrame() const { return m_group4Frame; }
    QToolButton* AnnotationButton() const { return m_annotationButton; }
    QLabel* AnnotationScaleLabel() const { return m_annotationScaleLabel; }
    QMenu* AnnotationMenu() const { return m_annotationMenu; }
    // The model and sheet controls and the status text's control the bar
    // made in CreateControls.
    CKrModelSheetControls* GetModelSheetControls() const { return m_modelSheetControls; }
    CKrStatusText* GetStatusTextControl() const { return m_statusTextControl; }
    QWidgetAction* ScaleListAction() const { return m_scaleListAction; }
    void SetScaleListAction(QWidgetAction* action) { m_scaleListAction = action; }
    bool AnnotationButtonPressed() const { return m_annotationButtonPressed; }
    void SetAnnotationButtonPressed(bool pressed) { m_annotationButtonPressed = pressed; }
    QVariant ModelLayoutId() const { return m_modelLayoutId; }
    void SetModelLayoutId(const QVariant& id) { m_modelLayoutId = id; }
    QRect SheetButtonGeometry() const { return m_sheetButtonGeometry; }
    void SetSheetButtonGeometry(const QRect& geometry) { m_sheetButtonGeometry = geometry; }
    const CKrString& StatusText() const { return m_statusText; }
    void SetStatusTextValue(const CKrString& text) { m_statusText = text; }

    // --- for tests and the main window ----------------------------------------
    bool IsSuspended() const { return m_suspended; }
    bool IsProgressOn() const { return m_progressOn; }
    CKrQtProgressBar* GetProgressBar() const { return m_progressBar; }
    QString GetStatusText() const;
    QLabel* CoordinatesLabel() const { return m_coordinatesLabel; }
    QFrame* Group1Frame() const { return m_group1Frame; }
    QFrame* Group2Frame() const { return m_group2Frame; }
    // The sample the coordinate read-out is at least as wide as.
    static QString CoordinatesSample() { return QStringLiteral("10000.0000, 10000.0000, 0.0000"); }
    // The command that opens a button's settings ("Settings..."), empty for
    // a button without.
    static QString SettingsCommand(const QString& buttonName);
    // Posts a settings command: (1000, text), 5000, through the system
    // services, with the parser's menu-macro data.
    static void PostSettingsCommand(const QString& command);

public slots:
    // The drafting toggles (wanted state).
    void OnSNAPButton(bool bOptionActivated);
    void OnGRIDButton(bool bOptionActivated);
    void OnORTHOButton(bool bOptionActivated);
    void OnPOLARButton(bool bOptionActivated);
    void OnENTSNAPButton(bool bOptionActivated);
    void On3DENTSNAPButton(bool bOptionActivated);
    void OnENTTRACKButton(bool bOptionActivated);
    void OnDYNButton(bool bOptionActivated);
    void OnCYCSELButton(bool bOptionActivated);
    void OnDYNCCSButton(bool bOptionActivated);
    void OnLWTButton(bool bOptionActivated);
    void OnDBBButton(bool bOptionActivated);
    void OnANNOMONITORButton(bool bOptionActivated);
    // The context menus of the buttons and of the read-out.
    void DisplayContextMenu(const QPoint& position);
    void OnAction();
    // The annotation area: the menu the button pops up (the drawing's
    // annotation scales and the annotation switches) and the scale label.
    void popupAnnotationScaleListWidget();
    void OnAnnotationActionClicked(QAction* action);
    void OnAnnotationMenuHide();
    void OnActionWidgetHoverd(int actionType);
    void OnListWidgetItemClicked();
    void onUpdateScaleValue(const QString& value);

public:
    // The context menu DisplayContextMenu would show for the widget, not
    // shown (null for a widget without one); the caller owns it.
    QMenu* BuildContextMenu(QWidget* sender);
    // The last menu DisplayContextMenu showed, while it lives.
    QMenu* LastContextMenu() const { return m_lastMenu; }
    // Builds the annotation menu for the active document: the scale list
    // where scales can be chosen, "Scale list...", the reference scales'
    // switch with the list, and the three annotation switches.
    void BuildAnnotationMenu();
    // Where the annotation menu opens: above the button when it does not fit
    // below it.
    QPoint GetAnnotationMenuPosition() const;
    // The current annotation scale as the label shows it: CANNOSCALE's name,
    // the scale of the viewport worked in or of the selected viewports
    // ("*VARIES*" when they differ); empty without an active drawing.
    static CKrString GetCurrentAnnotationScaleText();
    // The scale label's control.
    CKrAnnotationScaleLabel* GetAnnotationScaleLabelControl() const { return m_annotationScaleLabelControl; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* addToggle(QLayout* layout, const char* name, const char* toolTip, const char* text);
    QToolButton* button(const char* name) const;
    void setChecked(const char* name, bool checked);
    // Runs one toggle's body: a refused value or another failure is told on
    // the command line and the button goes back to its variable.
    template <class Body>
    void guarded(const char* name, Body body);
    void resyncButton(const char* name);
    // The scale label shows the current annotation scale again.
    void refreshAnnotationScale();
    void writeNotice(const char* notice, bool on);

    QLabel* m_leftLabel = nullptr;
    CKrQtProgressBar* m_progressBar = nullptr;
    QToolButton* m_snapButton = nullptr;
    QToolButton* m_gridButton = nullptr;
    QToolButton* m_orthoButton = nullptr;
    QToolButton* m_polarButton = nullptr;
    QToolButton* m_esnapButton = nullptr;
    QToolButton* m_esnap3dButton = nullptr;
    QToolButton* m_etrackButton = nullptr;
    QToolButton* m_qinputButton = nullptr;
    QToolButton* m_cycselButton = nullptr;
    QToolButton* m_lwtButton = nullptr;
    QToolButton* m_modelToggleButton = nullptr;
    QToolButton* m_dynamicCcsButton = nullptr;
    QToolButton* m_modelButton = nullptr;
    QToolButton* m_sheetButton = nullptr;
    QToolButton* m_annotationButton = nullptr;
    QToolButton* m_dbbButton = nullptr;
    QToolButton* m_annoMonitorButton = nullptr;
    QLabel* m_coordinatesLabel = nullptr;
    QVariant m_modelLayoutId;
    QRect m_sheetButtonGeometry;
    CKrString m_statusText;
    QFrame* m_group1Frame = nullptr;
    QFrame* m_group2Frame = nullptr;
    QWidget* m_group3Widget = nullptr;
    bool m_suspended = false;
    QMenu* m_annotationMenu = nullptr;
    QWidgetAction* m_scaleListAction = nullptr;
    QFrame* m_group4Frame = nullptr;
    QLabel* m_annotationScaleLabel = nullptr;
    bool m_annotationButtonPressed = false;
    CKrModelSheetControls* m_modelSheetControls = nullptr;
    CKrStatusText* m_statusTextControl = nullptr;
    CKrAnnotationScaleLabel* m_annotationScaleLabelControl = nullptr;

    bool m_progressOn = false;
    QPointer<QMenu> m_lastMenu;
    std::vector<std::unique_ptr<CKrStatusBarControls>> m_controls;
};
