#pragma once
// The main window's status bar as the kernel sees it.
#include "KrMainFrame.h"
#include <QObject>
#include <QWidget>

class QMainWindow;
class CKrModelSheetControls;
class CKrQtProgressBar;
class CKrStatusText;
class QLabel;
class QStatusBar;

// The kernel's face of a QStatusBar: the left status text
// ("left_label"), the coordinate read-out ("right_label") and a progress bar
// that takes the read-out's place while it runs. Progress happens on the GUI
// thread only; calls from other threads are ignored. A disabled status bar
// (no user interface) only records that progress is off.
class CKrStatusBarImpl : public QObject, public CKrStatusBar
{
    Q_OBJECT
public:
    // Adds the status text, the coordinate read-out and a hidden progress
    // bar to the status bar; a child of it.
    explicit CKrStatusBarImpl(QStatusBar* bar);

    // The progress face of a main window's status bar (made on first use).
    static CKrStatusBarImpl* ForMainWindow(QMainWindow* window);

    void BeginProgress(const CKrString& caption) override;
    void EndProgress() override;
    void SetProgress(double percent) override;
    CKrString GetText(bool left) const override;
    void SetText(const CKrString& text, bool left) override;
    QWidget* GetWidget() override;
    quintptr GetWindowId() override;
    QLabel* GetLabel(int which) override;
    void ShowModelSheetButtons(bool show) override;
    void RefreshAfterSysVarChange(OdDbDatabase* database) override;
    void SetMODELState(bool paperActive) override;

    bool IsProgressOn() const { return m_progressOn; }
    CKrQtProgressBar* GetProgressBar() const { return m_progress; }
    QString GetStatusText() const;

    // The sample the coordinate read-out is at least as wide as.
    static QString CoordinatesSample() { return QStringLiteral("10000.0000, 10000.0000, 0.0000"); }

    // The MODEL toggle with the model and sheet pair, and the left-hand text.
    CKrModelSheetControls* GetModelSheetControls() const { return m_modelSheet; }
    CKrStatusText* GetStatusTextControl() const { return m_statusText; }

private:
    QStatusBar* m_bar;
    QLabel* m_text;
    QLabel* m_coordinates;
    CKrQtProgressBar* m_progress;
    bool m_progressOn = false;
    bool m_startedWithInterface = false;
    CKrModelSheetControls* m_modelSheet = nullptr;
    CKrStatusText* m_statusText = nullptr;
};
