#pragma once
// Progress shown in the main window's status bar.
#include "KrMainFrame.h"
#include <QObject>
#include <QPointer>
#include <QWidget>

class QMainWindow;
class QLabel;
class QProgressBar;
class QStatusBar;

// Progress on a QStatusBar. Everything happens on the GUI thread only;
// calls from other threads are ignored. A disabled status bar (no user
// interface) only records that progress is off.
class CKrStatusBarImpl : public QObject, public CKrStatusBar
{
    Q_OBJECT
public:
    // Adds the status text and a hidden progress bar to the status bar; a
    // child of it.
    explicit CKrStatusBarImpl(QStatusBar* bar);

    // The progress face of a main window's status bar (made on first use).
    static CKrStatusBarImpl* ForMainWindow(QMainWindow* window);

    void ProgressStart(const CKrString& message) override;
    void ProgressSetValue(double percent) override;
    void ProgressStop() override;

    // A widget of the bar that gives way to the progress bar while it shows.
    void SetSwappedWidget(QWidget* widget) { m_swapped = widget; }
    bool IsProgressOn() const { return m_progressOn; }
    QProgressBar* GetProgressBar() const { return m_progress; }
    QString GetStatusText() const;

private:
    QStatusBar* m_bar;
    QLabel* m_text;
    QProgressBar* m_progress;
    QPointer<QWidget> m_swapped;
    bool m_progressOn = false;
    bool m_startedWithInterface = false;
};
