#pragma once
// The drawing window: the widget in which one document is drawn and edited.
// The document makes it in its constructor and keeps it for its whole life;
// the window manager puts it into an MDI sub-window of the workspace area
// or into a frame of its own. It holds the display context's view widget,
// a snapshot view (a picture of the drawing that covers the view while the
// device serves another document), two scroll bars that pan the active
// view and the strip of sheet tabs beside the horizontal bar. It sets its
// title from the drawing's path, forwards cursor keys to the command
// window, turns close requests into commands, tells the editor's reactors
// when it moves or is resized, and takes dropped files and data.
#include "KrDocumentManager.h"
#include "KrGeometryDrop.h"
#include "KrSheetTabWidget.h"
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class CKrDisplayContext;
class CKrSharedDisplayContext;
class QDragEnterEvent;
class QDropEvent;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsView;
class QMimeData;
class QScrollBar;

class CKrDocumentWindowImpl : public QWidget, public CKrDocumentWindow
{
    Q_OBJECT
public:
    explicit CKrDocumentWindowImpl(CKrDocument* document);
    ~CKrDocumentWindowImpl() override;

    // CKrDocumentWindow
    QWidget* GetWidget() override { return this; }
    void ShowScrollBars(bool show) override;
    void ShowSheetTabs(bool show) override;
    void UpdateTitle() override;
    virtual void SetDeviceActive(bool live) override;
    virtual void ReleaseDevice() override;
    void ShowArrowCursor() override { setCursor(Qt::ArrowCursor); }

    CKrDocument* GetDocument() const { return m_document; }
    // The document goes: the window forgets it.
    void DetachDocument();
    // The shared context's display context while one is held, else the
    // window's own.
    CKrDisplayContext* GetDisplayContext() const;
    // The display context shared with other windows (RENDERENGINE 2 or 5
    // outside the painter-only graphics mode); null with an own context.
    CKrSharedDisplayContext* GetSharedDisplayContext() const { return m_shared.get(); }
    // Whether the live device is in front (SetDeviceActive).
    bool IsDeviceLive() const { return m_live; }
    // Sets the title from the path (see ComposeTitle).
    void SetDocumentTitle(const QString& path, bool readOnly) override;
    Qt::WindowStates GetPreferredWindowState() const { return m_preferredState; }
    void SetPreferredWindowState(Qt::WindowStates state) { m_preferredState = state; }
    bool IsStartupTimerRunning() const { return m_startupTimer >= 0; }
    QScrollBar* GetHorizontalScrollBar() const { return m_horizontal; }
    QScrollBar* GetVerticalScrollBar() const { return m_vertical; }
    // The same as the kernel sees them.
    QWidget* GetHorizontalScrollBarWidget() const override;
    QWidget* GetVerticalScrollBarWidget() const override;
    QWidget* GetBottomBar() const { return m_bottomBar; }
    QWidget* GetSheetTabContainer() const { return m_sheetContainer; }
    QGraphicsView* GetSnapshotView() const { return m_snapshotView; }
    // The title text (without the reference-edit prefix and the read-only
    // mark) for a path: n < 1 the display path's file name; a path of at
    // most n characters, or of fewer than 3 parts, whole; with the full
    // path wanted the display path; else the leading parts that fit in n
    // characters, "..." and the file name. Every result ends in "[*]".
    static QString ComposeTitle(const QString& path, const QString& displayPath, int n, bool fullPath,
                                QChar separator);

    // Drops (see KrDocumentWindowDrop.cpp).
    bool CanAcceptDrop(const QMimeData* data, const QObject* source) const;
    void RestoreCursorType();
    void DropFile(const QString& path);
    void OpenDroppedDrawing(const QString& path);
    void RefuseDroppedFile(const QString& path, const QString& reason);
    void ShowTimerTotals();
    // The saved CURSORTYPE values of drags in progress.
    const std::vector<int>& GetSavedCursorTypes() const { return m_savedCursorTypes; }

    // Geometry dragged out of a drawing window (the drag data's text
    // "._DROPGEOMETRY"). From a drag source of this process (fromThisProcess)
    // whose data are those of the drag that runs now, the entities still in
    // their drawing are dropped; otherwise (another run of the program, or
    // data that are not the running drag's) the drawing file the data name,
    // when it passes the kernel's checks for a dragged drawing, is read once
    // per drag and its model space dropped. The drop waits in the kernel's
    // drop registry, and "._DROPGEOMETRY " is posted with the drop point
    // (the drawing's point under the cursor), "MOVE", "COPY" or "LINK" and
    // the drop's id. The marker text alone runs nothing. True when posted.
    bool DropGeometry(const QMimeData* data, bool fromThisProcess, Qt::DropActions action);
    // The drawing another run dragged over this window, read at its first
    // use in the drag and kept until the drag leaves or drops; null when
    // the data name none or it cannot be read.
    std::shared_ptr<const KrGeometryDrop::Payload> DraggedDrawing(const QMimeData* data);
    void ForgetDraggedDrawing();
    int GetDraggedDrawingReads() const { return m_draggedDrawingReads; }
    // The preview of dragged geometry goes (the drag left or dropped).
    void HideDragPreview();

public slots:
    void DisplayScrollBarContextMenu(const QPoint& position);
    void UpdateWindows() {}
    void ArrangeWindows() override;
    void OnHorizontalScrollBarMoved(int value);
    void OnVerticalScrollBarMoved(int value);

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Pan(bool horizontal, int value);
    void NotifyMovedOrResized(bool moved);
    QWidget* DisplayWidget() const;
    void ArmCursorRefresh();
    // The document's input point manager follows a drag over the window.
    void NotifyDragToInput(QDropEvent* event);

    QString m_displayPath;
    QString m_titleSource;
    bool m_live = false;
    bool m_deviceInitialised = false;
    CKrDocument* m_document;
    QWidget* m_bottomBar = nullptr;
    CKrSheetTabWidget* m_sheetTabs = nullptr;
    QWidget* m_sheetContainer = nullptr;
    std::unique_ptr<CKrDisplayContext> m_context;
    std::shared_ptr<CKrSharedDisplayContext> m_shared;
    QGraphicsView* m_snapshotView = nullptr;
    QGraphicsScene* m_snapshotScene = nullptr;
    QGraphicsPixmapItem* m_snapshotItem = nullptr;
    QScrollBar* m_horizontal = nullptr;
    int m_lastHorizontal = 500;
    int m_lastVertical = 500;
    QScrollBar* m_vertical = nullptr;
    Qt::WindowStates m_preferredState = Qt::WindowMaximized;
    int m_startupTimer = -1;
    std::vector<int> m_savedCursorTypes;
    QString m_draggedDrawingPath;
    std::shared_ptr<const KrGeometryDrop::Payload> m_draggedDrawing;
    int m_draggedDrawingReads = 0;
};

// Without a window nothing; else the window shows a picture of its drawing
// while another document takes the device.
void DeactivateDocumentWindow(CKrDocumentWindow* window);

// What a block-library drop passes on: the text after the marker
// "BLOCKLIBRARY_" wherever it stands; empty without the marker.
QString KrBlockLibraryItem(const QString& text);
