#pragma once
// The palette widget of the new generation: a dock window with a narrow
// vertical title strip in the left and right dock areas (and floating after
// leaving them), a horizontal title bar at the top and bottom, and Qt's own
// title bar before it is first placed. Docked left or right it can
// auto-hide: the dock keeps only the strip while the content lies in a
// wrapper beside it over the main window; floating, it shrinks its own
// window to the strip. Palettes docking into an area with other palettes of
// the generation join them as tabs and share auto-hide with them.
//
// Every operation first tests the palette's state flags against one of the
// constant requirement masks and does nothing when they do not all match.
//
// The dock feature bits 0x10 (strip on the right), 0x20 and 0x40 (content in
// the wrapper) are kept beside Qt's standard bits, which Qt masks to 0x0F;
// Features() answers all of them. A strip on the right lies inside the
// dock's widget, [content | strip], under an empty title bar widget, since
// Qt places a vertical title bar on the left only.
#include "KrDockWidgetData.h"
#include <QDockWidget>
#include <QFrame>
#include <QIcon>
#include <QMap>
#include <QPointer>
#include <functional>

class QLabel;
class QMainWindow;
class QMenu;
class QPushButton;
class QTabBar;
class CKrVerticalLabel;
class NewCKrPaletteWidget;
class NewCKrWrapperWidget;
class NewCKrSeparatorWidget;
class NewCKrAutohideHandler;
class NewCKrPreservedGeometrySupport;
class NewCKrDockWidgetResizeHandler;
class NewCKrPaletteTitleBarWidget;

// State flags of a palette.
enum NewCKrPaletteFlag : quint32
{
    NewPalShown = 0x1,
    NewPalHasContent = 0x2,
    NewPalFloating = 0x4,
    NewPalDocked = 0x8,
    NewPalLeft = 0x10,
    NewPalRight = 0x20,
    NewPalTop = 0x40,
    NewPalBottom = 0x80,
    NewPalVerticalTitle = 0x100,
    NewPalStripRight = 0x200,
    NewPalStripLeft = 0x400,
    NewPalHorizontalTitle = 0x800,
    NewPalQtTitle = 0x1000,
    NewPalAutohide = 0x2000,
    NewPalInWrapper = 0x4000,
    NewPalCollapsed = 0x8000,
    NewPalLimitsStored = 0x10000,
    NewPalOnTop = 0x20000,
    NewPalClosed = 0x40000,
    NewPalAutohideDisabled = 0x80000,
};

// The wrapper's resize band between the content and the drawing area.
class NewCKrSeparatorWidget : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Holds a docked auto-hide palette's content beside its strip; a child of
// the main window, hidden until used.
class NewCKrWrapperWidget : public QWidget
{
    Q_OBJECT
public:
    NewCKrWrapperWidget(QWidget* parent, NewCKrPaletteWidget* palette);
    NewCKrPaletteWidget* Palette() const { return m_palette; }
    NewCKrSeparatorWidget* Separator() const { return m_separator; }
    NewCKrDockWidgetResizeHandler* ResizeHandler() const { return m_resizeHandler; }
    bool IsSeparatorOnLeft() const { return m_separatorOnLeft; }
    void SetSeparatorOnLeft(bool on) { m_separatorOnLeft = on; }
    int SeparatorWidth() const { return m_separatorWidth; }
    void SetSeparatorWidth(int width) { m_separatorWidth = width; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NewCKrPaletteWidget* m_palette = nullptr;
    NewCKrSeparatorWidget* m_separator = nullptr;
    NewCKrDockWidgetResizeHandler* m_resizeHandler = nullptr;
    bool m_separatorOnLeft = true;
    int m_separatorWidth = 0;
};

// Decides when an auto-hidden palette expands and collapses: the pointer
// over the palette, its wrapper and watched objects, and the keyboard focus
// inside, each turned into a delayed show or hide request; only the newest
// request acts.
class NewCKrAutohideHandler : public QObject
{
    Q_OBJECT
public:
    using Predicate = std::function<bool(NewCKrPaletteWidget*)>;
    NewCKrAutohideHandler(QObject* parent, QWidget* wrapper, NewCKrPaletteWidget* palette);
    ~NewCKrAutohideHandler() override;

    void AddWatch(QObject* object, Predicate predicate, const QList<int>& eventTypes);
    void RemoveWatch(QObject* object);
    bool IsWatching(QObject* object) const;
    void UpdateFocusInside();
    void CheckHover();
    void RequestShow();
    void RequestHide();

    bool IsActive() const { return m_active; }
    // Switched by the palette's auto-hide: the pending requests and the focus
    // flag start afresh.
    void SetActive(bool active);
    bool IsFocusInside() const { return m_focusInside; }
    int PendingCount() const { return m_pending.size(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void onShowTimeout();
    void onHideTimeout();
    void onFocusChanged(QWidget* pOld, QWidget* pNew);

private:
    struct Request
    {
        bool show;
        bool cancelled;
    };
    struct Watch
    {
        QObject* object;
        Predicate predicate;
        QList<int> eventTypes;
    };
    void request(bool show);
    void timeout(bool show);

    QPointer<QWidget> m_wrapper;
    NewCKrPaletteWidget* m_palette = nullptr;
    bool m_active = false;
    bool m_focusInside = false;
    QList<Request> m_pending;
    QList<Watch> m_watches;
};

// Which tab of which main-window tab bar shows each palette.
class NewCKrPaletteTabManager : public QObject
{
    Q_OBJECT
public:
    struct TabInfo
    {
        bool valid = false;
        bool visible = false;
        bool rightSide = false;
        QTabBar* tabBar = nullptr;
        int index = -1;
        NewCKrPaletteWidget* palette = nullptr;
        void setValid(bool valid);
    };
    static NewCKrPaletteTabManager* Instance();

    int TabBarWidth(NewCKrPaletteWidget* palette) const;
    QPair<QTabBar*, int> FindTabBar(NewCKrPaletteWidget* palette) const;
    bool UpdateTabInfo(NewCKrPaletteWidget* palette);
    void RefreshTabInfo(NewCKrPaletteWidget* palette);
    // The palette's record (a default one when it has none).
    TabInfo Info(NewCKrPaletteWidget* palette) const { return m_tabs.value(palette); }
    int UseCount(QTabBar* bar) const { return m_useCounts.value(bar, 0); }
    bool HasUseCount(QTabBar* bar) const { return m_useCounts.contains(bar); }

    void Register(NewCKrPaletteWidget* palette);
    void Unregister(NewCKrPaletteWidget* palette);
    // Validity of a palette's record, as the tab data lookup would set it.
    void SetValid(NewCKrPaletteWidget* palette, bool valid);
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void onPaletteTabified();
    void onTabBarDestroyed(QObject* obj);
    void onTabBarClicked(int iIndex);

private:
    friend struct TabInfo;
    QMap<NewCKrPaletteWidget*, TabInfo> m_tabs;
    QMap<QTabBar*, int> m_useCounts;
};

// Follows a drag started on a palette's title strip.
class NewCKrPaletteDragSupport : public QObject
{
    Q_OBJECT
public:
    static NewCKrPaletteDragSupport* Instance();
    ~NewCKrPaletteDragSupport() override;
    void TitleBarPressed(NewCKrPaletteWidget* palette);
    void TitleBarDoubleClicked();
    int State() const { return m_state; }
    NewCKrPaletteWidget* Tracked() const { return m_palette; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum DragEvent { Press, Move, Release };
    void OnDragEvent(DragEvent event);
    void finish(NewCKrPaletteWidget* palette);
    void removeFilter();
    QPointer<NewCKrPaletteWidget> m_palette;
    bool m_filterInstalled = false;
    int m_state = 0;
};

// The last two floating positions and sizes of a palette, and the last
// docked width of each side for all palettes of the generation.
class NewCKrPreservedGeometrySupport : public QObject
{
    Q_OBJECT
public:
    NewCKrPreservedGeometrySupport(NewCKrPaletteWidget* palette, QWidget* wrapper);
    struct Record
    {
        bool hasPos = false;
        bool hasSize = false;
        QPoint pos;
        QSize size{-1, -1};
    };
    bool IsRecording() const { return m_recording; }
    bool SetRecording(bool on)
    {
        const bool was = m_recording;
        m_recording = on;
        return was;
    }
    // The newest floating size and position (latest, else previous).
    bool NewestSize(QSize& size) const;
    bool NewestPos(QPoint& pos) const;
    const Record& Previous() const { return m_records[0]; }
    const Record& Latest() const { return m_records[1]; }
    void RecordPos(const QPoint& pos);
    void RecordSize(const QSize& size);

    static int SideWidth(Qt::DockWidgetArea area);
    static bool IsSideWidthRecorded(Qt::DockWidgetArea area);
    static void SetSideWidth(Qt::DockWidgetArea area, int width);
    // Back to 300 each, nothing recorded.
    static void ResetSideWidths();
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void onDragFinished();
    void onCheckAfterDrag();

private:
    bool m_recording = true;
    QPointer<QWidget> m_wrapper;
    NewCKrPaletteWidget* m_palette = nullptr;
    Record m_records[2];
};

// Drags the wrapper's separator to resize an auto-hidden palette's wrapper
// (and its tab group's).
class NewCKrDockWidgetResizeHandler : public QObject
{
    Q_OBJECT
public:
    NewCKrDockWidgetResizeHandler(QWidget* wrapper, NewCKrPaletteWidget* palette);
    void SetEnabled(bool on) { m_enabled = on; }
    bool IsEnabled() const { return m_enabled; }
    void SetLeftEdge(bool on) { m_leftEdge = on; }
    bool IsLeftEdge() const { return m_leftEdge; }
    void SetDragging(bool on) { m_dragging = on; }
    bool IsDragging() const { return m_dragging; }
    void ResizeTo(QMouseEvent* event);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_wrapper = nullptr;
    NewCKrPaletteWidget* m_palette = nullptr;
    bool m_enabled = false;
    bool m_leftEdge = false;
    bool m_dragging = false;
    QPoint m_pressPos;
    QPoint m_distance;
};

class NewCKrPaletteWidget : public QDockWidget
{
    Q_OBJECT
public:
    // The constant requirement masks, by their number.
    enum Mask : quint32
    {
        MaskDockedShown = 0xB,
        MaskVertical = 0x103,
        MaskCollapse = 0x2103,
        MaskWrapperSize = 0x16103,
        MaskPlaceWrapper = 0x16103,
        MaskPinButton = 0x102,
        MaskFloatingShown = 0x7,
        MaskDockedLeft = 0x1B,
        MaskDockedRight = 0x2B,
        MaskDockedTop = 0x4B,
        MaskDockedBottom = 0x8B,
        MaskStoreInWrapper = 0x6103,
        MaskStoreCollapsed = 0xA103,
        MaskMoveToWrapper = 0x210B,
        MaskTabify = 0xB,
        MaskContent = 0x2,
        MaskDisable = 0x102,
    };
    // Feature bits kept beside Qt's standard ones.
    enum ExtraFeature { StripOnRight = 0x10, ContentInWrapper1 = 0x20, ContentInWrapper2 = 0x40 };

    explicit NewCKrPaletteWidget(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~NewCKrPaletteWidget() override;

    // The content; setting it connects the palette's location, floating and
    // visibility slots.
    QWidget* GetContent() const { return m_content; }
    void SetContent(QWidget* content);

    quint32 Flags() const { return m_flags; }
    bool Matches(quint32 mask) const { return (m_flags & mask) == mask; }
    int Features() const { return int(features()) | m_extraFeatures; }
    QMainWindow* MainWindow() const;
    NewCKrPaletteTitleBarWidget* VerticalTitleBar() const { return m_verticalTitleBar; }
    QFrame* HorizontalTitleBar() const { return m_horizontalTitleBar; }
    NewCKrWrapperWidget* Wrapper() const { return m_wrapper; }
    QWidget* Placeholder() const { return m_placeholder; }
    NewCKrAutohideHandler* AutohideHandler() const { return m_autohideHandler; }
    NewCKrPreservedGeometrySupport* PreservedGeometry() const { return m_preservedGeometry; }
    bool IsBeingDragged() const { return m_beingDragged; }
    void SetBeingDragged(bool on) { m_beingDragged = on; }
    int TitleStripWidth() const;
    int SavedContentWidth() const { return m_savedContentWidth; }
    QSize StoredMinimumSize() const { return QSize(m_minW, m_minH); }
    QSize StoredMaximumSize() const { return QSize(m_maxW, m_maxH); }
    void SetStoredLimits(const QSize& minimum, const QSize& maximum);
    const DockWidgetData& StoredState() const { return m_storedState; }

    // The palette and the palettes of its tab group that match the docked
    // mask (the palette last).
    QList<NewCKrPaletteWidget*> Group();

    void CreateHorizontalTitleBar();
    void UseVerticalTitleBar(bool right);
    void UseHorizontalTitleBar();
    void TabifyInArea(Qt::DockWidgetArea area);
    void UpdateCustomIcon();

    // Auto-hide.
    bool IsAutohideOn() const { return m_flags & NewPalAutohide; }
    bool IsCollapsed() const { return m_flags & NewPalCollapsed; }
    bool IsContentInWrapper() const { return m_flags & NewPalInWrapper; }
    bool IsAutohideButtonEnabled() const;
    void SetAutohide(bool on);
    void SetAutohideSingle(bool on);
    static void ApplyAutohideState(const QList<NewCKrPaletteWidget*>& list, bool single, bool on);
    void SetAutohideDisabled(bool disabled);
    void SetAutohideButtonEnabled(bool enabled);
    void MoveContentToWrapper();
    void MoveGroupContentToWrapper();
    void RestoreContentFromWrapper();
    void RestoreGroupContentFromWrapper();
    void Collapse();
    void Expand();
    void ExpandSingle();
    void SetWrapperSize(const QSize& size);
    void SetGroupWrapperSize(const QSize& size);
    void PlaceWrapper();
    void PlaceGroupWrappers();
    void StoreSizeLimits();
    void ApplyStoredSizeLimits();
    void RequestShow();
    void AddAutohideWatch(QObject* object, NewCKrAutohideHandler::Predicate predicate, const QList<int>& eventTypes);
    void RemoveAutohideWatch(QObject* object);
    static void SetWidgetSize(QWidget* widget, const QSize& size);
    static void SetWidgetWidth(QWidget* widget, int width);

    // The state record.
    void GetDockWidgetData(DockWidgetData& data) const;
    DockWidgetData GetDockWidgetData() const
    {
        DockWidgetData data;
        GetDockWidgetData(data);
        return data;
    }
    void SetDockWidgetData(const DockWidgetData& data);
    void RestoreDockWidgetData(const DockWidgetData& data);
    void setVisible(bool visible) override;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void tabified(bool bTabified);
    void autohideStateChanged(bool bIsAutohideEnabled);
    void dragStarted();
    void dragFinished();

public slots:
    void onWindowTitleChanged(const QString& text);
    void onDockLocationChanged(Qt::DockWidgetArea area);
    void onTopLevelChanged(bool topLevel);
    void onVisibilityChanged(bool bVisible);
    void onCheckIfReallyInvisible();
    void onHTitleBarToggleFloating();
    void onSwitchIcons();

protected:
    void paintEvent(QPaintEvent* event) override;
    // A double click on the title that floats the palette keeps it on
    // its screen.
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class NewCKrPaletteTitleBarWidget;
    static void MoveContentToWrappers(const QList<NewCKrPaletteWidget*>& list, bool single);
    static void RestoreContentFromWrappers(const QList<NewCKrPaletteWidget*>& list);
    static void CollapsePalettes(const QList<NewCKrPaletteWidget*>& list);
    static void ExpandPalettes(const QList<NewCKrPaletteWidget*>& list);
    static void ResizeWrappers(const QList<NewCKrPaletteWidget*>& list, QSize size);
    static void PlaceWrappers(const QList<NewCKrPaletteWidget*>& list);
    // Whether every docked member of the group passes the test.
    bool GroupPasses(const QList<NewCKrPaletteWidget*>& group, const std::function<bool(NewCKrPaletteWidget*)>& test);
    // Other palettes of the main window docked in the area and matching the
    // docked mask.
    QList<NewCKrPaletteWidget*> OthersInArea(Qt::DockWidgetArea area) const;
    void setExtraFeature(int bit, bool on);
    // The widget the dock shows (content or placeholder), beside the strip
    // when the strip is on the right.
    void SetInner(QWidget* inner);
    void arrangeTitle();
    void restartDrag();
    int tabBarWidth() const;

    quint32 m_flags = NewPalClosed;
    QPointer<QWidget> m_content;
    QWidget* m_placeholder = nullptr;
    // A child of the main window, which may delete it first.
    QPointer<NewCKrWrapperWidget> m_wrapper;
    NewCKrAutohideHandler* m_autohideHandler = nullptr;
    NewCKrPreservedGeometrySupport* m_preservedGeometry = nullptr;
    NewCKrPaletteTitleBarWidget* m_verticalTitleBar = nullptr;
    QFrame* m_horizontalTitleBar = nullptr;
    int m_minW = -1;
    int m_minH = -1;
    int m_maxW = -1;
    int m_maxH = -1;
    int m_savedContentWidth = 0;
    DockWidgetData m_storedState;
    bool m_shownSinceApplied = false;
    bool m_insideSetVisible = false;
    bool m_beingDragged = false;
    // The size the palette last had docked beside the drawing: a first
    // float with no floating size recorded starts from it.
    QSize m_lastDockedSize;
    // Shrinks of a first float that are still undone.
    int m_firstFloatFixes = 0;
    int m_extraFeatures = 0;
    QWidget* m_inner = nullptr;
    // The dock's widget while the strip is on the right: [inner | strip];
    // the title bar widget is then an empty one.
    QWidget* m_body = nullptr;
    QWidget* m_emptyTitle = nullptr;
};

// The vertical title strip: close button, pin button, the title along the
// strip and the palette's icon.
class NewCKrPaletteTitleBarWidget : public QFrame
{
    Q_OBJECT
public:
    explicit NewCKrPaletteTitleBarWidget(QDockWidget* palette);
    ~NewCKrPaletteTitleBarWidget() override;

    void UpdateAutohideButton(bool on);
    void DockToArea(Qt::DockWidgetArea area);
    void SetIcon(const QIcon& icon)
    {
        m_icon = icon;
        m_hasIcon = !icon.isNull();
    }
    void SetIconName(const QString& name) { m_iconName = name; }
    QString IconName() const { return m_iconName; }
    QPushButton* PinButton() const { return m_pinButton; }
    QPushButton* CloseButton() const { return m_closeButton; }
    QLabel* IconLabel() const { return m_iconLabel; }
    CKrVerticalLabel* TitleLabel() const { return m_verticalLabel; }

public slots:
    void onWindowTitleChanged(const QString& title);
    void onAutohideButtonContextMenuRequested(const QPoint& pos);
    void onToggleAutohideState();
    void onDropLeft();
    void onDropRight();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    NewCKrPaletteWidget* palette() const;
    // Where a press on the strip on the right edge began (null when none):
    // a move further than the start-drag distance drags the palette.
    QPoint m_rightPress;
    int m_iconWidth = 16;
    int m_iconHeight = 16;
    int m_pinMarginWidth = 4;
    int m_pinMarginHeight = 4;
    QDockWidget* m_palette = nullptr;
    CKrVerticalLabel* m_verticalLabel = nullptr;
    QPushButton* m_pinButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QLabel* m_iconLabel = nullptr;
    bool m_hasIcon = false;
    QIcon m_icon;
    QString m_iconName;
};
