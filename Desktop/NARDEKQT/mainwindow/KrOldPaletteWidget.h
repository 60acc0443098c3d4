#pragma once
// The palette widget of the old generation: a dock window that carries a
// narrow vertical title strip in the left and right dock areas (and when
// floating after leaving them) and a horizontal title bar at the top and
// bottom; palettes docking into an area with old palettes join them as
// tabs and take their width; each side remembers the last docked width.
// With its strip, a palette can auto-hide: docked, it shrinks to the strip
// and keeps its content in a wrapper over the main window; floating, it
// shrinks its own window to the strip.
//
// The dock feature bits 0x10 (strip on the right), 0x20 and 0x40 (content
// in the wrapper) are kept beside Qt's standard bits, which Qt masks to
// 0x0F; Features() answers all of them. A strip on the right lies inside
// the dock's widget, [content | strip], since Qt places a vertical title
// bar on the left only.
#include "KrDockWidgetData.h"
#include "KrQtWidgetGeometrySaveState.h"
#include <QDockWidget>
#include <QFrame>
#include <QIcon>
#include <QPointer>
#include <QTimer>

class QLabel;
class QMainWindow;
#include <QMenu>
class QPushButton;
class CKrVerticalLabel;
class OldCKrPaletteWidget;
class OldCKrPaletteTitleBarWidget;
class OldCKrDockWidgetResizeHandler;

// The panel that holds a docked auto-hide palette's content beside its
// strip; a child of the main window, hidden until used. Its free edge
// carries a resize band.
class OldCKrWrapperWidget : public QWidget
{
    Q_OBJECT
public:
    OldCKrWrapperWidget(OldCKrPaletteWidget* palette, QWidget* parent);
    ~OldCKrWrapperWidget() override;
    OldCKrPaletteWidget* Palette() const { return m_palette; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<OldCKrPaletteWidget> m_palette;
};

// Drags the wrapper's free edge (its left edge while the palette is docked
// right, else its right edge).
class OldCKrDockWidgetResizeHandler : public QObject
{
    Q_OBJECT
public:
    OldCKrDockWidgetResizeHandler(QWidget* target, OldCKrPaletteWidget* palette, QWidget* content);
    ~OldCKrDockWidgetResizeHandler() override;
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    void SetLeftEdge(bool leftEdge) { m_leftEdge = leftEdge; }
    bool IsLeftEdge() const { return m_leftEdge; }
    int Mode() const { return m_mode; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hover(const QPoint& pos);
    void drag(const QPoint& globalPos);

    QPointer<QWidget> m_target;
    QPointer<OldCKrPaletteWidget> m_palette;
    QPointer<QWidget> m_content;
    bool m_enabled = false;
    bool m_leftEdge = false;
    int m_margin = 4;
    bool m_dragging = false;
    int m_mode = 0; // 0 outside, 1 left edge, 2 right edge, 3 inside
    QPoint m_pressPoint;
    QPoint m_farCornerOffset;
};

class OldCKrPaletteWidget : public QDockWidget
{
    Q_OBJECT
public:
    // Feature bits kept beside Qt's standard ones.
    enum ExtraFeature { StripOnRight = 0x10, ContentInWrapper1 = 0x20, ContentInWrapper2 = 0x40 };

    explicit OldCKrPaletteWidget(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OldCKrPaletteWidget() override;

    // The content: set once (a second one needs null set first). Makes the
    // wrapper's resize handler and the content's save state.
    QWidget* GetContent() const { return m_content; }
    void SetContent(QWidget* content);

    void UseVerticalTitleBar();
    void UseHorizontalTitleBar();
    void TabifyInArea(Qt::DockWidgetArea area);

    // The saved-layout record (applied with the visibility given, and
    // answered live once any old palette has painted since).
    void SetDockWidgetData(const DockWidgetData& data, bool visible);
    void SetDockWidgetData(const DockWidgetData& data) { SetDockWidgetData(data, data.visible); }
    void GetDockWidgetData(DockWidgetData& data) const;
    DockWidgetData GetDockWidgetData() const;

    // Auto-hide.
    void SetAutohide(bool on);
    void SetAutohideDisabled(bool disabled);
    void SetAutohideButtonEnabled(bool enabled);
    void SetContentInWrapper(bool on);
    void Collapse();
    void Expand();
    void PlaceWrapper();
    void SetGroupWrapperSize(QWidget* sender, QSize& size, bool force);
    void SaveLayoutConstraints();
    void RestoreLayoutConstraints();
    void StartEnterTimer();
    void StartLeaveTimer();
    // The pin button's toggle: switches the palette and, docked, its tab
    // group.
    void ToggleAutohideState();

    // Queries.
    bool HasVerticalTitleBar() const { return m_verticalTitleBar != nullptr; }
    bool IsCollapsed() const { return m_collapsed; }
    int TitleBarWidth() const;
    bool IsTitleStripOnRight() const;
    bool IsAutohideEnabled() const { return m_autohideEnabled; }
    bool IsAutohideDisabled() const { return m_autohideDisabled; }
    bool IsContentInWrapper() const { return m_contentInWrapper; }
    bool IsPointerInside() const { return m_pointerInside; }
    bool IsContextMenuOpen() const { return m_contextMenuOpen; }
    void SetContextMenuOpen(bool open) { m_contextMenuOpen = open; }
    bool IsLeaveTimerActive() const { return m_leaveTimer.isActive(); }
    bool IsEnterTimerActive() const { return m_enterTimer.isActive(); }
    int CollapsedWidth() const { return m_collapsedWidth; }
    // Qt's features with the three extra bits.
    int Features() const { return int(features()) | m_extraFeatures; }
    OldCKrPaletteTitleBarWidget* VerticalTitleBar() const { return m_verticalTitleBar; }
    QFrame* HorizontalTitleBar() const { return m_horizontalTitleBar; }
    OldCKrWrapperWidget* Wrapper() const { return m_wrapper; }
    OldCKrDockWidgetResizeHandler* ResizeHandler() const { return m_resizeHandler.data(); }
    // Custom icon of the strip, given through the dock interface.
    void SetCustomIcon(const QIcon& icon);
    // The palette's (or in wrapper mode the wrapper's) visible region is
    // not empty.
    bool IsShownOnScreen() const;
    // Qt shows a widget its layout takes in on the next turn of the event
    // loop; that show is no request to expand a collapsed palette. Called
    // after the palette was added to the main window's layout.
    void NoteLayoutShow();

    // The width each side remembers (0 until a palette docks there).
    static int LastDockedWidth(Qt::DockWidgetArea side);
    static void SetLastDockedWidths(int left, int right);
    static bool IsLayoutRestoreInProgress();
    static bool IsLiveStateValid();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void tabified(bool bTabified);
    void autohideStateChanged(bool bIsAutohideEnabled);

public slots:
    void onWindowTitleChanged(const QString& text);
    void onDockLocationChanged(Qt::DockWidgetArea area);
    void onTopLevelChanged(bool topLevel);
    void onCheckIfReallyInvisible();
    void onUndockWidgetFromAboveBelow();
    void onToggleViewAction();
    void onEnterTimeout();
    void onLeaveTimeout();
    void toggleFloating();

public:
    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class OldCKrPaletteTitleBarWidget;
    QMainWindow* mainWindow() const;
    bool isDocked() const;
    Qt::DockWidgetArea currentArea() const;
    // Other visible, docked old palettes: of an area, or tabified with this
    // one (with a vertical title bar when asked).
    QList<OldCKrPaletteWidget*> othersInArea(int area) const;
    QList<OldCKrPaletteWidget*> tabifiedOthers(bool withStrip) const;
    void collapseOthersLeaving(int area, bool clearLastArea);
    void setExtraFeature(int bit, bool on);
    // Puts the strip and the dock's widget (content or placeholder) in place.
    void arrange();
    void removeVerticalTitleBar();
    void removeHorizontalTitleBar();
    int paletteGroupWidth(OldCKrPaletteWidget* partner, int partnersInArea) const;
    void takeWidth(int width, bool forceStore);
    void rememberSideWidth(int area, int width);
    void pullInside();
    void restartDrag();
    void repaintAround();
    void applyAutohideFlag(bool on);
    bool passResizeToGroup(QObject* watched, QResizeEvent* event);
    bool autohideEventFilter(QObject* watched, QEvent* event);

    OldCKrPaletteTitleBarWidget* m_verticalTitleBar = nullptr;
    QFrame* m_horizontalTitleBar = nullptr;
    // A child of the content: it goes with it.
    QPointer<OldCKrDockWidgetResizeHandler> m_resizeHandler;
    bool m_autohideEnabled = false;
    bool m_contextMenuOpen = false;
    bool m_collapsed = false;
    bool m_pointerInside = false;
    bool m_geometryChanging = false;
    bool m_reallyHidden = false;
    bool m_contentPopupOpen = false;
    bool m_autohideDisabled = false;
    bool m_pressedOnTitle = false;
    bool m_pullInsidePending = false;
    bool m_contentInWrapper = false;
    bool m_docking = false;
    bool m_modeSwitching = false;
    bool m_reenablePinAfterPaint = false;
    bool m_dragPending = false;
    bool m_closeEnabled = true;
    int m_lastArea = 0;
    QTimer m_enterTimer;
    QTimer m_leaveTimer;
    DockWidgetData m_storedRecord;
    int m_collapsedWidth = 0;
    OldCKrQtWidgetGeometrySaveState* m_paletteGeometry = nullptr;
    OldCKrQtWidgetGeometrySaveState* m_contentGeometry = nullptr;
    bool m_hasCustomIcon = false;
    QIcon m_icon;
    OldCKrQtWidgetGeometrySaveState::LayoutConstraints m_layoutConstraints;
    QPointer<QWidget> m_content;
    QWidget* m_placeholder = nullptr;
    QPointer<OldCKrWrapperWidget> m_wrapper;
    // The same wrapper as a plain object: the event filters compare with it,
    // so an event sent while the wrapper is being destroyed never casts it.
    QPointer<QObject> m_wrapperObject;
    OldCKrPaletteWidget* m_resizeGuard = nullptr;
    int m_extraFeatures = 0;
    // The dock's widget while the strip is on the right: [content | strip];
    // the title bar widget is then an empty one.
    QWidget* m_body = nullptr;
    QWidget* m_emptyTitle = nullptr;
    int m_layoutShowPending = 0;
};

// The vertical title strip: close button, pin button, the title along the
// strip and the palette's icon.
class OldCKrPaletteTitleBarWidget : public QFrame
{
    Q_OBJECT
public:
    explicit OldCKrPaletteTitleBarWidget(OldCKrPaletteWidget* palette);
    ~OldCKrPaletteTitleBarWidget() override;

    void UpdateAutohideButton(bool on);
    void UpdateIcon();
    void ApplyStyle();
    void SetCustomIcon(const QIcon& icon);
    void SetIconFileName(const QString& fileName) { m_iconFileName = fileName; }
    QString GetIconFileName() const { return m_iconFileName; }

    QPushButton* PinButton() const { return m_pinButton; }
    QPushButton* CloseButton() const { return m_closeButton; }
    QLabel* IconLabel() const { return m_iconLabel; }
    CKrVerticalLabel* TitleLabel() const { return m_titleLabel; }
    // The pin button's menu (made by onAutohideButtonContextMenuRequested);
    // tests read it while it runs.
    QMenu* ContextMenu() const { return m_menu; }

public slots:
    void onWindowTitleChanged(const QString& title);
    void onAutohideButtonContextMenuRequested(const QPoint& pos);
    void onAboutToHideContextMenu();
    void onToggleAutohideState();
    void onDropLeft();
    void onDropRight();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int m_stripWidth = 24;
    int m_buttonWidth = 16;
    int m_buttonHeight = 16;
    OldCKrPaletteWidget* m_palette = nullptr;
    CKrVerticalLabel* m_titleLabel = nullptr;
    QPushButton* m_pinButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QLabel* m_iconLabel = nullptr;
    bool m_hasCustomIcon = false;
    QIcon m_icon;
    QString m_iconFileName;
    QPointer<QMenu> m_menu;
};

// The menu the pin button's context menu runs; tests replace it to look at
// the menu instead of running it modally. Null: QMenu::exec.
using KrOldPaletteMenuRunner = void (*)(QMenu* menu, const QPoint& globalPos);
void KrSetOldPaletteMenuRunner(KrOldPaletteMenuRunner runner);
