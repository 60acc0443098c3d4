#pragma once
// The main window's docks: the generic half of the kernel's dock interface
// (CKrDockWidgetImpl) and the three dock classes that embed it, one per
// kind of dock window: a palette of the new or of the old generation, or,
// while documents are top-level windows, a tool window of its own
// (CKrDockWidgetMac). Which generation a run uses is fixed at the first
// question (KrIsNewPaletteGeneration).
#include "KrNewPaletteWidget.h"
#include "KrOldPaletteWidget.h"
#include "KrVariableSources.h"
#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QCloseEvent;
class QKeyEvent;
class QMoveEvent;

// Whether this run's docks are palettes of the new generation: bit
// 0x4000000 of DEBUGMODE2 clear when first asked; the answer holds for the
// rest of the run.
bool KrIsNewPaletteGeneration();

// The generic half: the lower-cased name, the description, the icon file
// and the two flags.
class CKrDockWidgetImpl : public CKrDockWidget
{
public:
    // The widget's object name becomes the name as given; GetName answers
    // it lower-cased.
    void SetName(const CKrString& name);
    CKrString GetName() const override { return m_name; }
    void SetDescription(const CKrString& description) { m_description = description; }
    CKrString GetDescription() const override { return m_description; }
    void SetDefaultVisible(bool on) override { m_defaultVisible = on; }
    bool IsDefaultVisible() const override { return m_defaultVisible; }
    void SetPersistent(bool on) { m_persistent = on; }
    bool IsPersistent() const override { return m_persistent; }
    QObject* GetDockWidget() const override { return GetWidget(); }
    QString GetIconPath() const override { return GetIconFileName(); }

    // The dock's own widget, and the content it hosts.
    virtual QWidget* GetWidget() const = 0;
    virtual void SetContentWidget(QWidget* content) = 0;
    virtual QAction* GetToggleViewAction() = 0;

private:
    CKrString m_name;
    CKrString m_description;
    bool m_defaultVisible = false;
    bool m_persistent = false;
};

// What closing a dock does first: the command window's dock asks before
// it goes (not while LISP runs or no drawing is open); a dock that closes
// says so on the command line. False when the close was refused.
bool KrDockWidgetOnClose(CKrDockWidgetImpl& dock, QCloseEvent* event);
// A key typed in a floating dock goes to the main window (activated, unless
// the dock is the layer manager); true when it was taken.
bool KrDockWidgetOnKeyPress(CKrDockWidgetImpl& dock, QKeyEvent* event);
// The dock's share of its events, before its own handling; true when the
// event was handled (only a floating dock's shortcut override can be):
// - leaving the dock, or releasing a button on its frame, hands the focus
//   back (KrDockWidgetReturnFocus);
// - a shortcut override in a floating dock goes to the main window, which
//   is activated first for the floating command window when it does not
//   have the focus, or when it has it while dynamic input is on but its
//   tooltip cannot take the focus;
// - pressing a button on the floating command window's frame puts the
//   autocomplete list away.
bool KrDockWidgetOnEvent(CKrDockWidgetImpl& dock, QEvent* event);
// The floating command window hands the focus back to the main window
// while nothing is typed on its line (typed text keeps it), and dynamic
// input stops taking the line's focus as given from outside.
void KrDockWidgetReturnFocus(CKrDockWidgetImpl& dock);
// A dock that goes out of sight puts the autocomplete list away.
void KrDockWidgetOnVisibilityChanged(bool visible);

// A palette dock of either generation.
template <class Palette>
class CKrPaletteDockWidget : public Palette, public CKrDockWidgetImpl
{
public:
    CKrPaletteDockWidget(QWidget* parent, Qt::WindowFlags flags) : Palette(parent, flags) {}
    void SetIcon(const QIcon& icon) override { this->setWindowIcon(icon); }
    void GetIcon(QIcon& icon) const override { icon = this->windowIcon(); }
    void SetIconFileName(const QString& fileName) override { m_iconFileName = fileName; }
    QString GetIconFileName() const override { return m_iconFileName; }
    QWidget* GetWidget() const override { return const_cast<CKrPaletteDockWidget*>(this); }
    QObject* GetContentWidget() const override { return this->GetContent(); }
    void SetContentWidget(QWidget* content) override { this->SetContent(content); }
    QAction* GetToggleViewAction() override { return this->toggleViewAction(); }
    DockWidgetData GetData() const override { return this->GetDockWidgetData(); }
    // Shown when the record or the default-visible flag says so.
    void SetData(const DockWidgetData& data) override;
    // A show is refused while the main window is hidden; a floating dock
    // shown over a visible main window becomes a dialog-like window.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (KrDockWidgetOnClose(*this, event))
            Palette::closeEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!KrDockWidgetOnKeyPress(*this, event))
            Palette::keyPressEvent(event);
    }
    // The palette's own handling always follows.
    bool event(QEvent* event) override
    {
        KrDockWidgetOnEvent(*this, event);
        return Palette::event(event);
    }

private:
    QString m_iconFileName;
};

class NewCKrDockWidgetWin : public CKrPaletteDockWidget<NewCKrPaletteWidget>
{
    Q_OBJECT
public:
    NewCKrDockWidgetWin(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    // The icon and its file name are the title strip's too (the name picks
    // the tab's custom icon).
    void SetIcon(const QIcon& icon) override;
    void SetIconFileName(const QString& fileName) override;
    bool IsOnTop() const override { return Flags() & NewPalOnTop; }
    void SetAutohideDisabled(bool disabled) override { NewCKrPaletteWidget::SetAutohideDisabled(disabled); }

signals:
    // Emitted after each move with the old and the new position.
    void positionChanged(QPoint fromPos, QPoint toPos);

protected:
    void moveEvent(QMoveEvent* event) override;
};

class OldCKrDockWidgetWin : public CKrPaletteDockWidget<OldCKrPaletteWidget>
{
    Q_OBJECT
public:
    OldCKrDockWidgetWin(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    // Hides first, then applies the record.
    void SetData(const DockWidgetData& data) override;
    // The icon is the title strip's custom icon as well.
    void SetIcon(const QIcon& icon) override;
    void SetAutohideDisabled(bool disabled) override { OldCKrPaletteWidget::SetAutohideDisabled(disabled); }

signals:
    void positionChanged(QPoint fromPos, QPoint toPos);

protected:
    void moveEvent(QMoveEvent* event) override;
};

// The dock of the top-level windows mode: a tool window of its own.
class CKrDockWidgetMac : public QMainWindow, public CKrDockWidgetImpl
{
    Q_OBJECT
public:
    CKrDockWidgetMac(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    QWidget* GetWidget() const override { return const_cast<CKrDockWidgetMac*>(this); }
    QObject* GetContentWidget() const override { return centralWidget(); }
    void SetContentWidget(QWidget* content) override { setCentralWidget(content); }
    // Checked as shown, titled as the window.
    QAction* GetToggleViewAction() override;
    // Nothing shows before the main window's user interface is ready.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (KrDockWidgetOnClose(*this, event))
            QMainWindow::closeEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!KrDockWidgetOnKeyPress(*this, event))
            QMainWindow::keyPressEvent(event);
    }
    // The window's own handling runs unless the dock handled the event.
    bool event(QEvent* event) override
    {
        return KrDockWidgetOnEvent(*this, event) || QMainWindow::event(event);
    }
    void moveEvent(QMoveEvent* event) override;

signals:
    void topLevelChanged(bool floating);
    void visibilityChanged(bool visible);
    void dockLocationChanged(Qt::DockWidgetArea area);
    void tabified(bool tabified);
    void positionChanged(QPoint fromPos, QPoint toPos);

private slots:
    void OnToggleViewAction();

private:
    QAction* m_toggleAction = nullptr;
};

// The dock interface of a widget that is a dock of the kind this run
// uses, else null.
CKrDockWidgetImpl* KrDockWidgetOf(QWidget* widget, bool topLevelMode);
