/*
 * Shows a drawing's layouts as a strip of picture tiles, or as a plain list, in a popup near an
 * anchor point. GenerateLayoutPreviews comes first: it works out how many tiles fit, numbers the
 * layouts from 0, fills m_slots and returns the pictures by block id. A Show call with a point
 * then places the popup and starts a one-second timer, whose end runs the plain Show(). Arrows,
 * wheel and slide timer shift m_firstVisible and m_slots together; painting and clicks read
 * m_slots. A chosen tile or row ends in ActivateLayout, which asks the owner to switch.
 */
#include "KrDrawingPreview.h"
#include "KrCustBlockUtils.h"
#include "KrDocumentTabsSupport.h"
#include "KrRasterImageAccess.h"
#include "KrUtils.h"
#include "OdDbDictionary.h"
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

// The warning threshold keeps this category's debug lines silent until a logging rule turns them
// on.
Q_LOGGING_CATEGORY(krDocumentTabsLog, "kr.documents.tabs", QtWarningMsg)

namespace {
// Holds the popup constructed last, without owning it.
CKrDrawingPreview* g_drawingPreview = nullptr;

// Pi as the pictures' angles take it.
constexpr double kPreviewPi = 22.0 / 7.0;

// A polar step of length l at angle a (radians) from p, y down.
QPointF previewPolar(const QPointF& p, double l, double a)
{
    return QPointF(p.x() + l * std::cos(a), p.y() - l * std::sin(a));
}

// 180 degrees gives 22/7, about 0.0013 more than pi; over a 14-pixel stroke that shifts the end by
// less than a fiftieth of a pixel.
double previewRadians(double degrees)
{
    return degrees * kPreviewPi / 180.0;
}

// The arrow outline at the anchor, size s, walking the steps.
QPolygonF previewArrow(const QPointF& anchor, double s, bool right)
{
    // These are multiples of 22/7 divided by 4, so 27.5/7 is five quarters and 5.5 is seven
    // quarters. With s = 25 and the anchor on the popup's left edge, the chevron's tip lands at x
    // = 12.5 and its far end near x = 37, which is why LeftArrowRect covers 12 to 37. A change to
    // the steps or to s needs the same change in both arrow rectangles.
    const double pi4 = 5.5 / 7, pi5_4 = 27.5 / 7, pi7_4 = 5.5, pi = kPreviewPi, pi3_4 = 16.5 / 7;
    struct Step
    {
        double length;
        double angle;
    };
    const Step left[] = {{0.5, 0}, {0.85, pi4}, {0.375, 0}, {0.85, pi5_4}, {0.85, pi7_4}, {0.375, pi}, {0.85, pi3_4}};
    const Step mirror[] = {{0.5, pi},    {0.85, pi3_4}, {0.375, pi}, {0.85, pi7_4},
                           {0.85, pi5_4}, {0.375, 0},    {0.85, pi4}};
    const Step* steps = right ? mirror : left;
    QPolygonF outline;
    QPointF at = previewPolar(anchor, steps[0].length * s, steps[0].angle);
    outline << at;
    for (int i = 1; i < 7; ++i) {
        at = previewPolar(at, steps[i].length * s, steps[i].angle);
        outline << at;
    }
    outline << outline.first();
    return outline;
}

// The result is a plain pointer into the opened object, so the caller must keep its OdDbObjectPtr
// alive while using it. Null means that the object did not open or is not a layout.
OdDbLayout* previewLayout(const OdDbObjectPtr& object)
{
    return object ? OdDbLayout::cast(object.get()) : nullptr;
}
} // namespace

void CKrLayoutListWidget::leaveEvent(QEvent* event)
{
    hide();
    QListWidget::leaveEvent(event);
}

bool IsCursorOverWidget(QWidget* widget)
{
    return widget && widget->rect().contains(widget->mapFromGlobal(QCursor::pos()));
}

// --- construction --------------------------------------------------------------------

CKrDrawingPreview::CKrDrawingPreview(QWidget* parent, CKrLayoutPreviewInterface* owner, int margin, int tileWidth,
                                     int tileHeight)
    : QWidget(parent), m_tileWidth(tileWidth), m_tileHeight(tileHeight), m_margin(margin), m_owner(owner)
{
    g_drawingPreview = this;
    // As a tool tip the widget is a top-level window even with a parent, so its geometry is in
    // global coordinates. The placing code and the pointer tests against geometry() depend on
    // that.
    setWindowFlags(Qt::ToolTip);
    setGeometry(0, 0, 3 * tileWidth + 4 * margin, tileHeight + 2 * margin);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(36, 36, 36));
    setPalette(colours);
    setAutoFillBackground(true);
    setMouseTracking(true);

    m_pTimer = new QTimer(this);
    m_pTimer->setSingleShot(true);
    // Show and SlideTiles are overloaded; the signature in the SLOT text picks the versions
    // without arguments. This timer fires once per start, while m_slideTimer repeats until
    // stopped.
    connect(m_pTimer, SIGNAL(timeout()), this, SLOT(Show()));
    m_slideTimer = new QTimer(this);
    connect(m_slideTimer, SIGNAL(timeout()), this, SLOT(SlideTiles()));

    const QList<QScreen*> screens = QGuiApplication::screens();
    UpdateVisibleCount(std::max(0, int(screens.indexOf(QGuiApplication::primaryScreen()))));
    m_hoveredTile = -1;
    m_firstVisible = 0;

    // The list is a window of its own; the popup deletes it.
    m_list = new CKrLayoutListWidget;
    connect(m_list, SIGNAL(itemEntered(QListWidgetItem*)), this, SLOT(OnDocumentPreViewHovered(QListWidgetItem*)));
    connect(m_list, SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(OnDocumentPreViewClicked(QListWidgetItem*)));
    m_list->setStyleSheet(QStringLiteral("QListWidget::item:hover{background-color:rgb(51,153,255)  ;}"));
    m_list->setMouseTracking(true);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setWindowFlags(Qt::ToolTip);

    m_leftHovered = m_rightHovered = false;
    Dismiss(true, false);
    m_listWidth = 0;
}

CKrDrawingPreview::~CKrDrawingPreview()
{
    m_pTimer->stop();
    m_slideTimer->stop();
    delete m_list;
    // A newer popup may have taken over the global, and then it must stay set.
    if (g_drawingPreview == this)
        g_drawingPreview = nullptr;
}

CKrDrawingPreview* CKrDrawingPreview::Instance()
{
    return g_drawingPreview;
}

// --- screens and sizes -----------------------------------------------------------------

int CKrDrawingPreview::SelectScreen(int x)
{
    // Finds the screen by x alone and remembers it in m_screen. The right edge counts as inside,
    // so an x on the border of two neighbouring screens goes to the one listed earlier. Without a
    // match m_screen keeps its old value.
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        const QRect g = screens[i]->geometry();
        if (x >= g.left() && x <= g.left() + g.width()) {
            m_screen = i;
            return i;
        }
    }
    return -1;
}

QRect CKrDrawingPreview::ScreenGeometry() const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return QRect(0, 0, 1920, 1080);
    // An index past the end, as after a monitor is unplugged, falls back to the first screen.
    return screens.value(m_screen < 0 ? 0 : m_screen, screens.first())->geometry();
}

// Works out how many tiles fit and resizes m_slots, so ReloadLayouts has to follow to fill them.
// It also sets m_dismissed, which keeps the tile popup from opening until a Show call with a point
// clears the flag.
void CKrDrawingPreview::UpdateVisibleCount(int screen)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QRect g = screens.isEmpty() ? QRect(0, 0, 1920, 1080)
                                      : screens.value(screen < 0 ? 0 : screen, screens.first())->geometry();
    int available = g.width();
    // Beside the anchor the wider side wins, and m_anchor is rewritten to match, which PlaceAt
    // uses later. On a screen from 0 to 1920 with the anchor point at x = 600, the right side has
    // 1320; tiles of 200 with margin 10 give 1320 / 210 = 6, less one for a right anchor, so 5.
    if (m_anchor != AnchorBelow) {
        const int left = m_anchorPoint.x() - g.left();
        const int right = g.left() + g.width() - m_anchorPoint.x();
        if (left >= right) {
            m_anchor = AnchorLeft;
            available = left;
        } else {
            m_anchor = AnchorRight;
            available = right;
        }
    }
    const int previous = m_visibleCount;
    m_visibleCount = available / (m_margin + m_tileWidth);
    if (m_anchor == AnchorRight)
        --m_visibleCount;
    m_visibleCount = std::max(0, m_visibleCount);
    qCDebug(krDocumentTabsLog) << "visible tiles were" << previous;
    m_dismissed = true;
    m_slots.assign(size_t(m_visibleCount), -1);
}

// n tiles need n + 1 margins: three tiles of 200 with margin 10 make 3 * 200 + 4 * 10 = 640.
// PlaceAt and Show() rely on this size, so it must be current before either runs.
void CKrDrawingPreview::ComputePopupSize()
{
    const int n = std::min(m_layoutCount, m_visibleCount);
    m_popupWidth = n * m_tileWidth + (n + 1) * m_margin;
    m_popupHeight = m_tileHeight + 2 * m_margin;
}

// Takes a position in the popup, not a layout index; m_slots translates between the two. With
// tiles of 200 and margin 10, position 1 starts at x = 220.
QRect CKrDrawingPreview::TileRect(int position) const
{
    return QRect(m_margin + position * (m_tileWidth + m_margin), m_margin, m_tileWidth, m_tileHeight);
}

QRect CKrDrawingPreview::PictureRect(int position) const
{
    const QRect tile = TileRect(position);
    return QRect(tile.topLeft() + QPoint(m_margin, m_margin), PictureSize());
}

QRect CKrDrawingPreview::LeftArrowRect() const
{
    return QRect(12, int(m_popupHeight / 2.0 - 25), 25, 50);
}

QRect CKrDrawingPreview::RightArrowRect() const
{
    return QRect(m_popupWidth - 38, int(m_popupHeight / 2.0 - 25), 25, 50);
}

// --- layouts ---------------------------------------------------------------------------

std::map<int, OdDbObjectId> CKrDrawingPreview::CollectLayouts() const
{
    // Keyed by tab order first, so that the map does the sorting. Model space takes key 0 and
    // paper layouts start at 1, which puts the model first whatever its stored tab order.
    std::map<int, OdDbObjectId> byOrder;
    OdDbDatabasePtr database = m_document ? m_document->GetDatabase() : OdDbDatabasePtr();
    if (!database)
        return byOrder;
    OdDbObjectPtr object = database->getLayoutDictionaryId().openObject(OdDb::kForRead);
    auto* dictionary = object ? OdDbDictionary::cast(object.get()) : nullptr;
    if (!dictionary)
        return byOrder;
    const OdDbObjectId model = database->getModelSpaceId();
    for (const OdDbDictionary::Entry& entry : dictionary->entries()) {
        OdDbObjectPtr entryObject = entry.id.openObject(OdDb::kForRead);
        // An entry that does not open ends the walk; the layouts gathered up to here are still
        // returned.
        if (!entryObject)
            break;
        OdDbLayout* layout = OdDbLayout::cast(entryObject.get());
        // The error passes through ReloadLayouts before it assigns m_layouts, so the previous map
        // stays in place.
        if (!layout)
            throw OdError_NotThatKindOfClass(entryObject->isA(), OdDbLayout::desc());
        int key = 0;
        if (layout->getBlockTableRecordId() != model) {
            key = std::max(1, int(layout->getTabOrder()));
            // Equal tab orders must not overwrite one another: with two layouts of order 2, the
            // second gets 3, and a later one of order 3 moves on to 4.
            while (byOrder.count(key))
                ++key;
        } else {
            while (byOrder.count(key))
                ++key;
        }
        byOrder[key] = entry.id;
    }
    // Display indexes without gaps: a drawing whose tab orders skip numbers
    // shows all its layouts.
    std::map<int, OdDbObjectId> layouts;
    // Keys 0, 1, 5 become 0, 1, 2. Callers count from 0 to m_layoutCount - 1 and look up each
    // number through LayoutIdAt, so a gap would end a loop early or leave an empty row.
    int index = 0;
    for (const auto& entry : byOrder)
        layouts[index++] = entry.second;
    return layouts;
}

// Uses find because operator[] would add an entry for an unknown index; such an index gives a null
// id.
OdDbObjectId CKrDrawingPreview::LayoutIdAt(int index) const
{
    const auto it = m_layouts.find(index);
    return it == m_layouts.end() ? OdDbObjectId() : it->second;
}

// Returns the block table record of the current layout rather than the layout's own id, since the
// pictures are keyed by that record and the callers compare it with each layout's record. Without
// a database or a readable layout the id is null.
OdDbObjectId CKrDrawingPreview::ActiveLayoutBlock() const
{
    OdDbDatabasePtr database = m_document ? m_document->GetDatabase() : OdDbDatabasePtr();
    if (!database)
        return OdDbObjectId();
    OdDbObjectPtr object = database->currentLayoutId().openObject(OdDb::kForRead);
    OdDbLayout* layout = previewLayout(object);
    return layout ? layout->getBlockTableRecordId() : OdDbObjectId();
}

// Needs m_slots at the size set by UpdateVisibleCount. Positions without a layout keep -1: three
// layouts in five slots give 0, 1, 2, -1, -1. The slots restart at layout 0, so m_firstVisible has
// to restart too, which the Show calls with a point do.
void CKrDrawingPreview::ReloadLayouts()
{
    m_layouts = CollectLayouts();
    m_layoutCount = int(m_layouts.size());
    std::fill(m_slots.begin(), m_slots.end(), -1);
    const int n = std::min(m_layoutCount, m_visibleCount);
    for (int p = 0; p < n; ++p)
        m_slots[size_t(p)] = p;
    ComputePopupSize();
}

// --- pictures -----------------------------------------------------------------------------

QString CKrDrawingPreview::ShortLayoutName(const QString& name)
{
    if (name.size() <= 20)
        return name;
    // 9 + 3 + 8 characters make exactly the limit of 20: the 26 letters of the alphabet come out
    // as "ABCDEFGHI...STUVWXYZ".
    return name.left(9) + QStringLiteral("...") + name.right(8);
}

// The background is a Windows colour, 0x00BBGGRR. It fills a band over the middle half of the
// height: for a height of 100, from 25 to 75.
QImage CKrDrawingPreview::ModelPlaceholder(const QSize& size, quint32 background)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(46, 48, 50));
    QPainter painter(&image);
    painter.fillRect(QRect(0, int(0.25 * size.height()), size.width(), int(0.5 * size.height())),
                     KrColorFromColorRef(background));
    return image;
}

QImage CKrDrawingPreview::SheetPlaceholder(const QSize& size, int margin)
{
    const double W = size.width(), H = size.height(), m = margin;
    QImage image(size, QImage::Format_ARGB32);
    // Alpha 0 leaves the strips above and below the sheet transparent, so the tile's fill shows
    // through.
    image.fill(0x00FFFFFFu);
    QPainter painter(&image);
    painter.fillRect(QRect(0, int(H / 6), size.width(), int(4 * H / 6)), Qt::white);
    // For a picture of 180 by 120 with margin 10, the white sheet runs from y = 20 to 100 and this
    // frame is 140 by 50 at (20, 35). The drawing below starts from p0, the frame's lower left
    // corner, here (20, 85), and scales with the frame.
    const QRect page(int(2 * m), int(H / 6 + 1.5 * m), int(W - 4 * m), int(4 * H / 6 - 3 * m));
    painter.setPen(QPen());
    painter.drawRect(page);
    const double w = page.width(), h = page.height();
    const QPointF p0(2 * m, H / 6 + 1.5 * m + h);
    painter.setPen(QPen(Qt::blue));
    // A right triangle on the corner: a third of the frame's width along the bottom, 0.9 of its
    // height up the left side.
    painter.drawPolygon(QPolygonF() << p0 << previewPolar(p0, w / 3, 0) << QPointF(p0.x(), p0.y() - 0.9 * h));
    // A small square on the same corner, with sides of a tenth of the frame's width.
    const QPointF s1 = previewPolar(p0, w / 10, 0);
    const QPointF s2 = previewPolar(s1, w / 10, previewRadians(90));
    const QPointF s3 = previewPolar(s2, w / 10, previewRadians(180));
    painter.drawPolyline(QPolygonF() << p0 << s1 << s2 << s3 << p0);
    // The X mark.
    const QPointF r = previewPolar(s1, 1.5 * h / 10, previewRadians(30));
    painter.drawLine(previewPolar(r, h / 10, previewRadians(45)), previewPolar(r, h / 10, previewRadians(225)));
    painter.drawLine(previewPolar(r, h / 10, previewRadians(135)), previewPolar(r, h / 10, previewRadians(315)));
    // The Y mark.
    const QPointF q3(p0.x(), p0.y() - w / 10);
    // The three strokes leave f up to the right, up to the left and straight down.
    const QPointF f = previewPolar(q3, 3 * h / 10, previewRadians(75));
    for (double angle : {45.0, 135.0, 270.0})
        painter.drawLine(f, previewPolar(f, h / 10, previewRadians(angle)));
    return image;
}

// The order is fixed: UpdateVisibleCount sizes the slots that ReloadLayouts fills. The pictures
// are returned and not stored here, while paintEvent reads them from m_layoutPictures under the
// same block ids.
QMap<OdDbObjectId, QImage> CKrDrawingPreview::GenerateLayoutPreviews()
{
    UpdateVisibleCount(m_screen < 0 ? 0 : m_screen);
    ReloadLayouts();
    QMap<OdDbObjectId, QImage> pictures;
    const QSize pictureSize = PictureSize();
    quint32 background = 0;
    if (CKrPreferences* preferences = KrDocumentsPreferences(); preferences && preferences->GetDisplay())
        background = quint32(preferences->GetDisplay()->GetGraphicsWinModelBackgrndColor());
    for (int i = 0; i < m_layoutCount; ++i) {
        OdDbObjectPtr object = LayoutIdAt(i).openObject(OdDb::kForRead);
        OdDbLayout* layout = previewLayout(object);
        if (!layout)
            break;
        QImage picture;
        const OdGePoint3d low = layout->getExtMin(), high = layout->getExtMax();
        // Extents whose maximum lies below the minimum on some axis enclose nothing, so a stored
        // picture is not asked for and the placeholder below is used.
        if (high.x >= low.x && high.y >= low.y && high.z >= low.z) {
            OdRxObjectPtr stored;
            try {
                stored = layout->getPreviewImage();
            } catch (const OdError&) {
                // A preview that cannot be read counts as none; the layout still gets a
                // placeholder.
                stored = OdRxObjectPtr();
            }
            auto* raster = dynamic_cast<CKrRasterImageAccess*>(stored.get());
            // Keeping the aspect ratio can leave one side short: a 400 by 200 image in a 180 by
            // 120 area becomes 180 by 90. paintEvent makes up the difference by moving it.
            if (raster && !raster->GetImage().isNull())
                picture = raster->GetImage().scaled(pictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        if (picture.isNull()) {
            OdDbDatabase* database = layout->database();
            const bool model = database && layout->getBlockTableRecordId() == database->getModelSpaceId();
            picture = model ? ModelPlaceholder(pictureSize, background) : SheetPlaceholder(pictureSize, m_margin);
        }
        pictures.insert(layout->getBlockTableRecordId(), picture);
    }
    return pictures;
}

// --- showing ------------------------------------------------------------------------------

void CKrDrawingPreview::PlaceAt(const QPoint& pos, int offset)
{
    // Below centres the popup on pos.x: with a width of 640 and x = 500 it starts at 180. The side
    // anchors centre it on pos.y instead, and offset counts for the right one alone.
    switch (m_anchor) {
    case AnchorBelow:
        m_popupX = int(pos.x() - 0.5 * m_popupWidth);
        m_popupY = pos.y();
        break;
    case AnchorRight:
        m_popupX = pos.x() + offset;
        m_popupY = int(pos.y() - 0.5 * m_popupHeight);
        break;
    case AnchorLeft:
        m_popupX = pos.x() - m_popupWidth;
        m_popupY = int(pos.y() - 0.5 * m_popupHeight);
        break;
    }
    const QRect screen = ScreenGeometry();
    m_popupX = std::max(m_popupX, screen.left());
    m_popupY = std::max(m_popupY, screen.top());
    const QScreen* primary = QGuiApplication::primaryScreen();
    // The lower limit comes from the height of the whole virtual desktop, not of the chosen
    // screen. The right edge is not limited here; Show() does that just before the tiles appear.
    const int desktopHeight = primary ? primary->virtualGeometry().height() : screen.height();
    if (m_popupY + m_popupHeight > desktopHeight)
        m_popupY = desktopHeight - m_popupHeight;
}

void CKrDrawingPreview::Show(const QPoint& /*globalEventPos*/, const QPoint& pos, DrawingPreviewAnchor anchor,
                             bool ShowListPreview, int listWidth)
{
    // The list's place and width are kept for the timer's end, when Show() decides between list
    // and tiles. A width of 0 stands for 200 scaled to the display.
    if (ShowListPreview) {
        m_listMode = true;
        m_listPosition = pos;
        m_listWidth = listWidth != 0 ? listWidth : CKrUtils::dpiScaled(200);
    } else {
        m_listMode = false;
    }
    // Hiding the old popup must come before the timer starts, because a dismissal that goes
    // through stops the timer. The later Dismiss(false, false) merely clears m_dismissed, so that
    // Show() may open the tiles.
    Dismiss(true, false);
    m_hoveredTile = -1;
    m_firstVisible = 0;
    m_pTimer->stop();
    m_anchor = anchor;
    PlaceAt(pos, 0);
    Dismiss(false, false);
    m_pTimer->start(1000);
    qCDebug(krDocumentTabsLog)
        << "Show(QPoint globalEventPos, QPoint pos, DrawingPreviewAnchor anchor, bool ShowListPreview) "
           "m_pTimer->start(1000)";
}

// Keeps m_anchor and the list mode from earlier calls. ReloadLayouts must have run before: PlaceAt
// needs the popup size, and the slots must start at layout 0 to agree with the m_firstVisible
// reset here.
void CKrDrawingPreview::Show(const QPoint& pos, int offset)
{
    m_hoveredTile = -1;
    m_firstVisible = 0;
    m_pTimer->stop();
    PlaceAt(pos, offset);
    Dismiss(false, false);
    m_pTimer->start(1000);
    qCDebug(krDocumentTabsLog) << "::Show(QPoint pos, int offset)  m_pTimer->start(1000)";
}

bool CKrDrawingPreview::BlockEditing() const
{
    CKrCustBlockUtils* utils = CKrCustBlockUtils::Get();
    if (!utils)
        return false;
    // Either document counts, since the popup may belong to a drawing other than the active one.
    return (m_document && utils->IsInBlockEditor(m_document)) ||
           (KrDocumentsActive() && utils->IsInBlockEditor(KrDocumentsActive()));
}

// Runs when the one-second timer ends, so the conditions are tested at that moment and not when
// the pointer arrived.
void CKrDrawingPreview::Show()
{
    if (CKrMainFrame* frame = KrDocumentsMainFrame(); frame && frame->IsSecondCommandWindowFocused())
        return;
    if (!m_document || !m_document->GetDatabase() || BlockEditing())
        return;
    CKrHostAppServices* host = KrDocumentsHost();
    // The list replaces the tiles when FILETABPREVIEW is 0 and the last request allowed a list.
    if (host && host->getFILETABPREVIEW() == 0 && m_listMode) {
        m_pTimer->stop();
        ShowLayoutList(m_listPosition);
        return;
    }
    if (m_dismissed)
        return;
    const QRect screen = ScreenGeometry();
    if (m_popupX + m_popupWidth > screen.left() + screen.width())
        m_popupX = screen.left() + screen.width() - m_popupWidth;
    setGeometry(m_popupX, m_popupY, m_popupWidth, m_popupHeight);
    show();
    const OdDbObjectId active = ActiveLayoutBlock();
    for (int i = 0; i < m_layoutCount; ++i) {
        OdDbObjectPtr object = LayoutIdAt(i).openObject(OdDb::kForRead);
        OdDbLayout* layout = previewLayout(object);
        if (layout && layout->getBlockTableRecordId() == active) {
            // Scrolls towards the active layout, at most to the last full window. With 7 layouts,
            // 5 visible and layout 4 active, StepForward succeeds twice and then refuses, leaving
            // layouts 2 to 6 on view. repaint() draws at once, so the single steps can be seen;
            // update() would merge them.
            for (int step = 0; step < i; ++step)
                if (StepForward())
                    repaint();
            break;
        }
    }
    m_rightHovered = false;
    m_pTimer->stop();
}

// Fills the list with one row per display index, even for a layout that does not open, so that row
// numbers and indexes agree; activeRow depends on that.
void CKrDrawingPreview::ShowLayoutList(const QPoint& pos)
{
    m_list->clear();
    const OdDbObjectId active = ActiveLayoutBlock();
    int activeRow = -1;
    for (int i = 0; i < m_layoutCount; ++i) {
        OdDbObjectPtr object = LayoutIdAt(i).openObject(OdDb::kForRead);
        OdDbLayout* layout = previewLayout(object);
        const QString name = layout ? ShortLayoutName(QString(layout->getLayoutName())) : QString();
        auto* item = new QListWidgetItem(name);
        // The click handler needs the index, as a shortened name may not identify the layout.
        item->setData(Qt::UserRole + 1, i);
        const bool isActive = layout && layout->getBlockTableRecordId() == active;
        if (isActive)
            activeRow = i;
        item->setIcon(QIcon(isActive ? QStringLiteral(":/images/icons/command/checkmark.png")
                                     : QStringLiteral(":/images/icons/command/blank.png")));
        item->setSizeHint(QSize(m_listWidth, QFontMetrics(item->font()).height()));
        m_list->addItem(item);
    }
    const QRect screen = ScreenGeometry();
    const int x = std::max(pos.x() - m_listWidth / 2, screen.left());
    const int y = pos.y();
    // The list may take half the height below pos: on a screen from 0 to 1079 with pos.y = 80 that
    // is (1079 - 80 + 1) / 2 = 500. Ten rows of 20 fit and give a height of 205; thirty rows need
    // 600, so the list stays at 500 and scrolls.
    const int room = (screen.bottom() - screen.top() - pos.y() + 1) / 2;
    const int rowHeight = m_list->count() > 0 ? m_list->sizeHintForRow(0) : 0;
    const int total = m_list->count() * rowHeight;
    if (total < room) {
        m_list->setGeometry(x, y, m_listWidth, total + 5);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        m_list->setGeometry(x, y, m_listWidth, room);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        if (activeRow >= 0)
            m_list->scrollToItem(m_list->item(activeRow));
    }
    m_list->show();
}

// The flag is stored in every case, but hiding depends on the rest. Unforced, the popup stays up
// while the cursor is over it, and a false dismiss does nothing beyond clearing the flag. With
// force the popup is hidden whatever the flag.
void CKrDrawingPreview::Dismiss(bool dismiss, bool force)
{
    m_dismissed = dismiss;
    if (!force) {
        if (IsCursorOverWidget(this)) {
            qCDebug(krDocumentTabsLog) << " Inside DrawingPreview ";
            return;
        }
        if (!dismiss)
            return;
    }
    m_pTimer->stop();
    hide();
    m_hoveredTile = -1;
    // Off the desktop and without size, the hidden popup cannot pass the cursor test above.
    setGeometry(-9999, -9999, 0, 0);
}

// --- sliding and choosing -------------------------------------------------------------------

bool CKrDrawingPreview::StepForward()
{
    // With 7 layouts and 5 visible, m_firstVisible runs from 0 to 2. When everything fits the
    // difference is 0 or less and no step is made, so unused slots holding -1 are not shifted into
    // real indexes.
    if (m_firstVisible >= m_layoutCount - m_visibleCount)
        return false;
    ++m_firstVisible;
    for (int& slot : m_slots)
        ++slot;
    return true;
}

bool CKrDrawingPreview::StepBack()
{
    if (m_firstVisible <= 0)
        return false;
    --m_firstVisible;
    for (int& slot : m_slots)
        --slot;
    return true;
}

// The right arrow wins if both flags are set. Off the arrows the timer may go on ticking, but with
// both flags false a tick changes nothing and asks for no repaint.
void CKrDrawingPreview::SlideTiles(bool bResetCursorPos)
{
    bool moved = false;
    if (m_rightHovered)
        moved = StepForward();
    else if (m_leftHovered)
        moved = StepBack();
    if (!moved)
        return;
    if (bResetCursorPos)
        m_leftHovered = m_rightHovered = false;
    update();
}

void CKrDrawingPreview::SlideTiles()
{
    SlideTiles(false);
}

void CKrDrawingPreview::OnHoverOverLeftArrow()
{
    m_slideTimer->start(500);
}

void CKrDrawingPreview::OnHoverOverRightArrow()
{
    m_slideTimer->start(500);
}

// Takes a display index, not a position. During block editing it writes a message and switches
// nothing.
void CKrDrawingPreview::ActivateLayout(int index)
{
    if (BlockEditing()) {
        if (CKrSystemServices* services = GetKrSystemServices())
            services->WriteToCommandLine(CKrString(QCoreApplication::translate(
                "CKrDrawingPreview", "Sheet switching not allowed during block editing.")));
        hide();
        return;
    }
    OdDbObjectPtr object = LayoutIdAt(index).openObject(OdDb::kForRead);
    OdDbLayout* layout = previewLayout(object);
    if (!layout)
        return;
    const OdString name = layout->getLayoutName();
    if (CKrDocument* active = KrDocumentsActive())
        if (QWidget* window = active->GetDocumentWidget()) {
            // Inside an MDI area the subwindow around the document's widget is what gets
            // minimized, so that one is tested and enlarged.
            QWidget* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()) ? window->parentWidget() : window;
            if (frame->isMinimized())
                frame->showMaximized();
        }
    if (m_owner)
        m_owner->SwitchToLayout(m_document, name);
    hide();
}

void CKrDrawingPreview::DocumentPreViewMenuTriggered(QAction* action)
{
    // The action's data must hold the display index; data that is no number reads as 0, the first
    // layout.
    if (action)
        ActivateLayout(action->data().toInt());
}

// Empty, but the constructor connects to it by name; without it that connection would fail at run
// time, not at compile time.
void CKrDrawingPreview::OnDocumentPreViewHovered(QListWidgetItem* /*item*/) {}

void CKrDrawingPreview::OnDocumentPreViewClicked(QListWidgetItem* item)
{
    // ActivateLayout hides just the tile popup, so the list has to be closed here.
    m_list->hide();
    if (item)
        ActivateLayout(item->data(Qt::UserRole + 1).toInt());
}

// --- pointer --------------------------------------------------------------------------------

void CKrDrawingPreview::mouseMoveEvent(QMouseEvent* event)
{
    if (!geometry().contains(event->globalPos())) {
        hide();
        update();
        return;
    }
    const QPoint at = event->pos();
    m_leftHovered = LeftArrowRect().contains(at);
    // Each move over an arrow restarts the half second, so the first step comes once the pointer
    // rests.
    if (m_leftHovered)
        m_slideTimer->start(500);
    m_rightHovered = RightArrowRect().contains(at);
    if (m_rightHovered)
        m_slideTimer->start(500);
    m_hoveredTile = -1;
    // Positions past the visible ones begin at the popup's right edge or beyond, where the pointer
    // cannot be, so the full count does no harm. m_hoveredTile is a position, as paintEvent
    // expects.
    for (int p = 0; p < m_layoutCount; ++p)
        if (TileRect(p).contains(at)) {
            m_hoveredTile = p;
            break;
        }
    update();
}

void CKrDrawingPreview::mousePressEvent(QMouseEvent* event)
{
    if (!geometry().contains(event->globalPos())) {
        hide();
        return;
    }
    const QPoint at = event->pos();
    // The arrows lie over the outer tiles, so they are tested first. A click there ends here even
    // if no step is possible; otherwise it would activate the tile underneath.
    if (LeftArrowRect().contains(at)) {
        m_leftHovered = true;
        if (StepBack())
            update();
        return;
    }
    m_leftHovered = false;
    if (RightArrowRect().contains(at)) {
        m_rightHovered = true;
        if (StepForward())
            update();
        return;
    }
    m_rightHovered = false;
    const int n = std::min(m_layoutCount, m_visibleCount);
    for (int p = 0; p < n; ++p)
        if (TileRect(p).contains(at)) {
            // The slot turns the position into a display index: after two steps, position 0 opens
            // layout 2.
            ActivateLayout(m_slots[size_t(p)]);
            return;
        }
}

void CKrDrawingPreview::wheelEvent(QWheelEvent* event)
{
    m_slideTimer->stop();
    // Turning the wheel towards the user gives a negative delta and moves on to later layouts.
    const bool moved = event->angleDelta().y() <= 0 ? StepForward() : StepBack();
    if (moved) {
        m_leftHovered = m_rightHovered = false;
        update();
    }
}

void CKrDrawingPreview::leaveEvent(QEvent* event)
{
    Dismiss(true, false);
    // The unforced dismissal returns early if the cursor still tests as inside, so hiding and
    // stopping the timer are repeated here.
    hide();
    m_pTimer->stop();
    QWidget::leaveEvent(event);
}

// --- painting -------------------------------------------------------------------------------

void CKrDrawingPreview::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(0, 0, m_popupWidth, m_popupHeight);
    OdDbDatabasePtr database = m_document ? m_document->GetDatabase() : OdDbDatabasePtr();
    const OdDbObjectId model = database ? database->getModelSpaceId() : OdDbObjectId();
    const OdDbObjectId active = ActiveLayoutBlock();
    const int n = std::min(m_layoutCount, m_visibleCount);
    for (int p = 0; p < n; ++p) {
        OdDbObjectPtr object = LayoutIdAt(m_slots[size_t(p)]).openObject(OdDb::kForRead);
        OdDbLayout* layout = previewLayout(object);
        if (!layout) {
            // Painting must end before the widget is hidden from within its own paint event. One
            // unreadable layout closes the whole popup.
            painter.end();
            hide();
            return;
        }
        const QRect tile = TileRect(p);
        const OdDbObjectId block = layout->getBlockTableRecordId();
        const bool hovered = p == m_hoveredTile;
        if (hovered)
            painter.fillRect(tile, QColor(218, 238, 242));
        else if (block == model)
            painter.fillRect(tile, QColor(46, 48, 50));
        painter.setPen(QPen(hovered ? Qt::black : Qt::white, 1));
        // The name band ends level with the tile: with a tile height of 150 and margin 10 it
        // covers y = 130 to 160, and the tile covers 10 to 160.
        const QRect band(tile.left(), m_tileHeight - 2 * m_margin, m_tileWidth, 3 * m_margin);
        painter.drawText(band, Qt::AlignCenter, ShortLayoutName(QString(layout->getLayoutName())));
        const QImage picture = m_layoutPictures.value(block);
        const QRect area = PictureRect(p);
        QPoint at = area.topLeft();
        // Moves a picture that is shorter or narrower than its area: one of 180 by 90 in an area
        // of 180 by 120 drops by 15. A block without a picture gives a null image, which draws
        // nothing.
        if (picture.width() > picture.height())
            at.ry() += (area.height() - picture.height()) / 2;
        else if (picture.height() > picture.width())
            at.rx() += (area.width() - picture.width()) / 2;
        painter.drawImage(at, picture);
        if (block == active) {
            painter.setPen(QPen(QColor(116, 137, 168), 5));
            painter.drawRect(area);
        }
    }
    // Arrows appear just when layouts are out of view, and their conditions mirror the limits in
    // StepBack and StepForward, so a drawn arrow can make a step.
    if (m_visibleCount < m_layoutCount) {
        const double s = 25;
        painter.setPen(Qt::NoPen);
        if (m_firstVisible > 0) {
            painter.setBrush(m_leftHovered ? QColor(Qt::blue) : QColor(0, 162, 232));
            painter.drawPolygon(previewArrow(QPointF(0, m_popupHeight / 2.0), s, false));
        }
        if (m_firstVisible < m_layoutCount - m_visibleCount) {
            painter.setBrush(m_rightHovered ? QColor(Qt::blue) : QColor(0, 162, 232));
            painter.drawPolygon(previewArrow(QPointF(m_popupWidth, m_popupHeight / 2.0), s, true));
        }
    }
}
