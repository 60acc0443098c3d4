#pragma once
// The tool matrix: a dockable panel that shows toolbars of the
// customization model as rows instead of as toolbar windows. The large
// view is one scrollable list of rows; the small view lays compact rows out
// in columns, the first inside the dock, further ones beside it towards the
// drawings. The view and the visible column count live in the matrix
// preferences of the profile.
#include "KrToolBars.h"
#include "KrUIControls.h"
#include <QPointer>
#include <QWidget>
#include <vector>

class CKrDocumentManager;
class CKrMatrixToolbarWidget;
class CKrToolMatrixColumn;
class CKrUIToolbarItem;
class QDockWidget;
class QFrame;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

class CKrMatrixToolbarImpl : public QWidget, public CKrMatrixToolbar, public CKrUIControl
{
    Q_OBJECT
public:
    explicit CKrMatrixToolbarImpl(QWidget* parent);
    ~CKrMatrixToolbarImpl() override;

    // The kernel's face.
    void RemoveToolBar(const CKrString& uid) override;
    int IndexOfToolBar(const CKrString& uid) const override;
    bool IsShown() const override { return IsMatrixShown(); }
    QWidget* GetWidget() const override { return const_cast<CKrMatrixToolbarImpl*>(this); }
    void OnCommandRunning(bool) override {}
    bool SyncToolBar(const CKrString& uid) override;
    void LayoutRows() override { UpdateGeometry(); }

    // Puts a row for the item at the position (< 0: at the end; beyond the
    // end: reserved null positions before it). An item that has a row
    // already is refused (false) and left as it was.
    bool AddToolBar(CKrUIToolbarItem* item, int index);
    bool HasToolBar(const CKrString& uid) const { return IndexOfToolBar(uid) >= 0; }
    CKrMatrixToolbarWidget* FindToolBarWidget(const CKrString& uid) const;
    void SetToolBarVisible(const CKrString& uid, bool visible);
    void RemoveToolBarWidget(CKrMatrixToolbarWidget* row);
    void RemoveAllToolBars();
    void Rebuild();
    // Drops the reserved positions; every item takes its row's position.
    void RenumberRows();
    void ShowColumnsFrom(CKrToolMatrixColumn* column, bool show);
    CKrToolMatrixColumn* NextColumn(CKrToolMatrixColumn* column) const;
    bool IsMatrixShown() const;
    // The first (last) document of the document manager came (is going).
    void DocumentCreated();
    void DocumentToBeDestroyed();
    // The document manager's notifications, acted on while it holds exactly
    // one document.
    void DocumentCreated(CKrDocument* document) override;
    void DocumentToBeDestroyed(CKrDocument* document) override;
    // Dragging a classic toolbar over the matrix (global points).
    bool IsOverMatrix(const QPoint& point) const;
    bool ShowDropIndicator(const QPoint& point);
    void HideDropIndicator();
    bool DragOverMatrix(const QPoint& point, CKrToolBar* toolBar);
    // The toolbar becomes a row next to the closest one; false when the
    // point is not over the matrix.
    bool DropToolBar(const QPoint& point, CKrToolBar* toolBar);
    QFrame* DropIndicator() const { return m_dropIndicator; }
    // The column width W for the toolbar icon size.
    int ColumnWidth() const;

    const std::vector<CKrMatrixToolbarWidget*>& Rows() const { return m_rows; }
    const std::vector<CKrToolMatrixColumn*>& Columns() const { return m_columns; }
    bool IsSmallView() const override { return m_smallView; }
    bool SetToolBarExpanded(const CKrString& uid, bool expanded) override;
    int GetDockArea() const override;
    bool PlaceDock(int position) override;
    QToolButton* ToggleButton() const { return m_toggleButton; }
    QFrame* SeparatorLine() const { return m_separatorLine; }
    QScrollArea* ScrollArea() const { return m_scrollArea; }
    QVBoxLayout* ListLayout() const { return m_listLayout; }
    // "right" or "left": the arrows the toggle button shows.
    QString ToggleArrows() const { return m_toggleArrows; }
    int VisibleColumnCount() const { return m_visibleColumnCount; }
    // Sizes the dock around the matrix.
    void UpdateGeometry();

public slots:
    void onDockWidgetTopLevel(bool toplevel);
    void onDockWidgetTabified(bool tabified);
    void onAutohideStateChanged(bool bIsAutohideEnabled);
    void visibilityChanged(bool visible);
    void setSmallView(bool smallView) { m_smallView = smallView; }
    void toggleSmallView();
    void OnContextMenuRequested(const QPoint& pos);
    void positionChanged(const QPoint& fromPos, const QPoint& toPos);
    void onDockLocationChanged(Qt::DockWidgetArea area);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QDockWidget* Dock() const;
    bool IsDocked() const;
    void BuildLayouts();
    void TearDownLayouts();
    CKrToolMatrixColumn* NewColumn();
    void RemoveColumn(CKrToolMatrixColumn* column);
    void PositionDetachedColumn(CKrToolMatrixColumn* column);
    void UpdateColumns();
    void PlaceRows();
    void PlaceRow(CKrMatrixToolbarWidget* row, int index);
    void InsertIntoColumns(CKrMatrixToolbarWidget* row, int index);
    void InsertIntoList(CKrMatrixToolbarWidget* row, int index);
    void PushForward(int fromColumn);
    void PullBackRows(int from);
    int ColumnIndexOf(CKrToolMatrixColumn* column) const;
    int IndexOfRow(const CKrMatrixToolbarWidget* row) const;
    int AvailableHeight() const;
    int VisibleColumns() const;
    void UpdateArrowIcons();
    // The visible row whose upper or lower reference point is closest;
    // `before` tells which.
    CKrMatrixToolbarWidget* ClosestRow(const QPoint& point, bool& before) const;
    void UpdateToggleEnabled();

    bool m_relayoutInProgress = false;
    bool m_rowsPlaced = false;
    bool m_smallView = false;
    bool m_dockTabified = false;
    bool m_dockAutohidden = false;
    std::vector<CKrMatrixToolbarWidget*> m_rows;
    QToolButton* m_toggleButton = nullptr;
    QFrame* m_separatorLine = nullptr;
    QFrame* m_dropIndicator = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    std::vector<CKrToolMatrixColumn*> m_columns;
    int m_visibleColumnCount = 1;
    QVBoxLayout* m_listLayout = nullptr;
    QString m_toggleArrows;
    // The document manager the matrix listens to.
    CKrDocumentManager* m_documents = nullptr;
    mutable int m_columnWidth = -1;
    mutable int m_columnWidthIconSize = -1;
};
