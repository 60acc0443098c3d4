#pragma once
// The layout preview popup: resting on a drawing tab (or on an entry of the
// drawing tab control's document list) shows, after a second, one tile per
// layout of the drawing, a picture of the layout and its name; clicking a
// tile switches the drawing to that layout. With FILETABPREVIEW 0 a list of
// the layout names shows instead. One popup exists per process, made by
// the drawing tab bar with itself as parent and owner. GUI thread only.
#include "OdDbObject.h"
#include "OdString.h"
#include <QImage>
#include <QListWidget>
#include <QMap>
#include <QWidget>
#include <map>
#include <vector>

class CKrDocument;
class QAction;
class QTimer;

// The owner of the popup: it makes a layout of a document current.
class CKrLayoutPreviewInterface
{
public:
    virtual ~CKrLayoutPreviewInterface() = default;
    virtual void SwitchToLayout(CKrDocument* document, const OdString& layoutName) = 0;
};

// Where the popup stands relative to its anchor point.
enum DrawingPreviewAnchor
{
    AnchorBelow = 0, // top edge centred on the point
    AnchorRight = 1, // left edge at the point, vertically centred
    AnchorLeft = 3,  // right edge at the point, vertically centred
};

// The list of layout names (FILETABPREVIEW 0); it hides when the pointer
// leaves it.
class CKrLayoutListWidget : public QListWidget
{
protected:
    void leaveEvent(QEvent* event) override;
};

// Whether the pointer lies in the widget's rectangle.
bool IsCursorOverWidget(QWidget* widget);

class CKrDrawingPreview : public QWidget
{
    Q_OBJECT
public:
    CKrDrawingPreview(QWidget* parent, CKrLayoutPreviewInterface* owner, int margin, int tileWidth, int tileHeight);
    ~CKrDrawingPreview() override;

    // The popup of the process, or null while none exists.
    static CKrDrawingPreview* Instance();

    // The first screen whose horizontal span holds the global x; -1 (the
    // stored index kept) when none does.
    int SelectScreen(int x);
    // Display index to layout id of the document's layouts: the Model
    // layout first, the others by tab order (dictionary order among equal
    // ones), numbered 0, 1, 2 ... without gaps.
    std::map<int, OdDbObjectId> CollectLayouts() const;
    void ReloadLayouts();
    void UpdateVisibleCount(int screen);
    // A picture per layout, keyed by the layout's block: its stored preview
    // picture, or the model or sheet placeholder.
    QMap<OdDbObjectId, QImage> GenerateLayoutPreviews();
    // From the tab bar: arms the delayed show (globalEventPos is not used).
    void Show(const QPoint& globalEventPos, const QPoint& pos, DrawingPreviewAnchor anchor, bool ShowListPreview,
              int listWidth);
    // From the document list.
    void Show(const QPoint& pos, int offset);
    // Takes the popup away: force hides it at once; else a pointer over the
    // popup keeps it (a pending show is cancelled all the same).
    void Dismiss(bool dismiss, bool force);
    void ShowLayoutList(const QPoint& pos);

    // What the owner sets up.
    void SetDocument(CKrDocument* document) { m_document = document; }
    CKrDocument* GetDocument() const { return m_document; }
    void SetAnchorPoint(const QPoint& point) { m_anchorPoint = point; }
    QPoint GetAnchorPoint() const { return m_anchorPoint; }
    void SetAnchor(DrawingPreviewAnchor anchor) { m_anchor = anchor; }
    DrawingPreviewAnchor GetAnchor() const { return m_anchor; }
    void SetListMode(bool on) { m_listMode = on; }
    bool IsListMode() const { return m_listMode; }
    void SetLayoutPictures(const QMap<OdDbObjectId, QImage>& pictures) { m_layoutPictures = pictures; }
    const QMap<OdDbObjectId, QImage>& GetLayoutPictures() const { return m_layoutPictures; }
    CKrLayoutListWidget* GetLayoutList() const { return m_list; }
    QTimer* GetShowTimer() const { return m_pTimer; }
    QTimer* GetSlideTimer() const { return m_slideTimer; }

    // The state the popup shows.
    int GetLayoutCount() const { return m_layoutCount; }
    int GetVisibleCount() const { return m_visibleCount; }
    int GetFirstVisible() const { return m_firstVisible; }
    int GetPopupWidth() const { return m_popupWidth; }
    int GetPopupHeight() const { return m_popupHeight; }
    QPoint GetPopupPosition() const { return QPoint(m_popupX, m_popupY); }
    bool IsDismissed() const { return m_dismissed; }
    const std::vector<int>& GetSlots() const { return m_slots; }
    int GetHoveredTile() const { return m_hoveredTile; }
    QSize PictureSize() const { return QSize(m_tileWidth - 2 * m_margin, m_tileHeight - 4 * m_margin); }
    QRect TileRect(int position) const;
    QRect PictureRect(int position) const;
    QRect LeftArrowRect() const;
    QRect RightArrowRect() const;

    // A layout name as tiles and the list show it: over 20 characters, the
    // first 9, "..." and the last 8.
    static QString ShortLayoutName(const QString& name);
    // The placeholders of a layout without picture: the model one (dark,
    // with a band of the model background, a Windows colour 0x00BBGGRR) and
    // the sheet one (a page with a triangle and the axis marks).
    static QImage ModelPlaceholder(const QSize& size, quint32 background);
    static QImage SheetPlaceholder(const QSize& size, int margin);

public slots:
    void Show();
    void OnHoverOverLeftArrow();
    void OnHoverOverRightArrow();
    void SlideTiles(bool bResetCursorPos);
    void SlideTiles();
    void ActivateLayout(int index);
    void DocumentPreViewMenuTriggered(QAction* action);
    void OnDocumentPreViewHovered(QListWidgetItem* item);
    void OnDocumentPreViewClicked(QListWidgetItem* item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool StepForward();
    bool StepBack();
    void PlaceAt(const QPoint& pos, int offset);
    QRect ScreenGeometry() const;
    OdDbObjectId LayoutIdAt(int index) const;
    OdDbObjectId ActiveLayoutBlock() const;
    bool BlockEditing() const;
    void ComputePopupSize();

    std::map<int, OdDbObjectId> m_layouts;
    int m_tileWidth;
    int m_tileHeight;
    int m_margin;
    CKrLayoutListWidget* m_list = nullptr;
    bool m_listMode = false;
    int m_screen = -1;
    QTimer* m_pTimer = nullptr;
    bool m_dismissed = true;
    bool m_leftHovered = false;
    bool m_rightHovered = false;
    int m_popupWidth = 0;
    int m_popupHeight = 0;
    int m_popupX = 0;
    int m_popupY = 0;
    int m_listWidth = 0;
    QPoint m_listPosition;
    QPoint m_anchorPoint;
    int m_hoveredTile = -1;
    int m_firstVisible = 0;
    int m_layoutCount = 0;
    int m_visibleCount = 0;
    std::vector<int> m_slots;
    DrawingPreviewAnchor m_anchor = AnchorBelow;
    CKrDocument* m_document = nullptr;
    CKrLayoutPreviewInterface* m_owner;
    QMap<OdDbObjectId, QImage> m_layoutPictures;
    QTimer* m_slideTimer = nullptr;
};
