/*
 * Runs the window around one drawing: it places the view, scroll bars and sheet tabs, turns scroll
 * bar moves into camera moves, composes the title and passes keys and close requests on. The
 * picture comes from a display context of the window's own or from one shared between windows, and
 * whether m_shared is set decides which path the device code takes. With a shared context,
 * SetDeviceActive brings the device here or leaves a snapshot behind, and a resize repeats the
 * last switch. ArrangeWindows follows every resize, visibility change and device switch.
 * DetachDocument can clear m_document while the window lives on, so code here has to expect null.
 */
#include "KrDocumentWindowImpl.h"
#include "KrARXEngine.h"
#include "KrCommandToken.h"
#include "KrCommandWindow.h"
#include "KrCommandsHistory.h"
#include "KrCustBlockUtils.h"
#include "KrDatabase.h"
#include "KrDisplayContext.h"
#include "KrDocumentsSupport.h"
#include "KrGLDriverInfo.h"
#include "KrInputPointManagerImpl.h"
#include "KrServices.h"
#include "KrSharedDisplayContext.h"
#include "KrViGate.h"
#include "KrEditor.h"
#include "KrFileData.h"
#include "KrHistoryStack.h"
#include "KrTimer.h"
#include "KrKitExtensions.h"
#include "KrPreferences.h"
#include "KrRefEditHistory.h"
#include "KrTestUtils.h"
#include "OdGsView.h"
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <cmath>

namespace {
const char* const kWindowContext = "CKrDocumentWindow";

int dwScaled(int pixels)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    return int(std::lround(pixels * ratio));
}

// Sends a key event to the command window; a second arrival while one is
// being forwarded is dropped.
void forwardKeyToCommandWindow(QKeyEvent* event)
{
    // sendEvent below runs the receiver before it returns, so a command window that hands the key
    // back would re-enter here without end. The flag breaks that circle.
    static bool forwarding = false;
    if (forwarding)
        return;
    forwarding = true;
    // The destructor clears the flag on every way out, including the early return when there is no
    // command window. A flag left set would block all later keys.
    struct Reset
    {
        ~Reset() { forwarding = false; }
    } reset;
    CKrMainFrame* frame = KrDocumentsMainFrame();
    QWidget* commandWindow = frame ? frame->GetCommandWindow() : nullptr;
    if (!commandWindow)
        return;
    // Focus moves along with the key only when a GUI is present, the command window is visible and
    // Shift is not held. The key itself is sent in either case.
    if (CKrTestUtils::IsGUIEnabled() && commandWindow->isVisible() && !(event->modifiers() & Qt::ShiftModifier))
        commandWindow->setFocus();
    // A copy on the stack is enough because sendEvent is synchronous and does not take ownership.
    // The original event stays with Qt's own delivery.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                   ushort(event->count()));
    QCoreApplication::sendEvent(commandWindow, &copy);
}
} // namespace

// --- construction --------------------------------------------------------------

CKrDocumentWindowImpl::CKrDocumentWindowImpl(CKrDocument* document) : m_document(document)
{
    setObjectName(QStringLiteral("CKrDocumentWindow"));
    // A close that closeEvent accepts deletes the object, so the window has to live on the heap
    // and no pointer to it may be used after such a close. Closing the last drawing window does
    // not end the application.
    setAttribute(Qt::WA_DeleteOnClose, true);
    setAttribute(Qt::WA_QuitOnClose, false);
    setMinimumSize(dwScaled(120), dwScaled(100));

    // The window has no layout of its own: the bottom bar, vertical bar, view and snapshot are
    // placed by hand in ArrangeWindows. Only the inside of the bottom bar is laid out by Qt, with
    // stretch 2 for the sheet tabs and 1 for the horizontal bar, so about 600 and 300 of 900
    // pixels.
    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("BottomBar"));
    auto* bottomLayout = new QHBoxLayout(m_bottomBar);
    m_sheetContainer = new QWidget(m_bottomBar);
    m_horizontal = new QScrollBar(Qt::Horizontal, m_bottomBar);
    m_horizontal->setObjectName(QStringLiteral("HorizontalScrollBar"));

    // The display device: a context shared with the other windows for the
    // graphics back-ends that keep one (its view stands in the window of
    // the document it serves), else the window's own. The own context's
    // view comes before the snapshot view, which lies above it while it is
    // shown.
    CKrHostAppServices* host = KrDocumentsHost();
    // Without a host the engine counts as 0, which leads to an own context. Engine 5 takes the
    // shared context unless the graphics mode is 3. Only one of m_shared and m_context is ever
    // filled, and later code tells the two cases apart by testing m_shared.
    const int engine = host ? int(host->getRENDERENGINE()) : 0;
    if ((engine == 2 || engine == 5) && CKrGLDriverInfo::getGraphicsMode() != 3)
        m_shared = CViReveroVaroGateImpl::Get().GetSharedDisplayContext();
    else
        m_context = std::make_unique<CKrDisplayContext>(this);
    m_snapshotView = new QGraphicsView(this);
    m_snapshotView->setObjectName(QStringLiteral("SnapshotView"));
    m_snapshotView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_snapshotView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_snapshotScene = new QGraphicsScene(this);
    // The item starts with an empty pixmap and belongs to the scene, so SetDeviceActive only has
    // to replace its picture.
    m_snapshotItem = m_snapshotScene->addPixmap(QPixmap());
    m_snapshotView->setScene(m_snapshotScene);
    int background = 0;
    if (CKrPreferences* preferences = KrDocumentsPreferences(); preferences && preferences->GetDisplay())
        background = int(preferences->GetDisplay()->GetGraphicsWinModelBackgrndColor());
    m_snapshotView->setStyleSheet(QStringLiteral("background-color: ") + KrColorFromColorRef(background).name());
    // The snapshot covers the view only while the device serves another
    // document (SetDeviceActive with false).
    m_snapshotView->hide();

    bottomLayout->setSpacing(0);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(m_sheetContainer, 2);
    bottomLayout->addWidget(m_horizontal, 1);
    m_sheetTabs = new CKrSheetTabWidget(document, m_sheetContainer);
    auto* sheetLayout = new QHBoxLayout(m_sheetContainer);
    sheetLayout->setSpacing(0);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->addWidget(m_sheetTabs);
    sheetLayout->addStretch();

    if (CKrMainFrame* frame = KrDocumentsMainFrame())
        if (CKrDocumentWindowManager* manager = frame->GetDocumentWindowManager())
            if (QMdiArea* area = manager->GetWorkspaceArea())
                resize(area->size());

    m_vertical = new QScrollBar(Qt::Vertical, this);
    m_vertical->setObjectName(QStringLiteral("VerticalScrollBar"));
    // The value 500 is the middle of the range, and Pan reads it as the centre of the drawing's
    // extents. It is set before valueChanged is connected further down, so this set-up does not
    // pan the view.
    for (QScrollBar* bar : {m_horizontal, m_vertical}) {
        bar->setRange(0, 1000);
        bar->setPageStep(30);
        bar->setSingleStep(10);
        bar->setTracking(true);
        bar->setValue(500);
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(bar, &QScrollBar::customContextMenuRequested, this,
                &CKrDocumentWindowImpl::DisplayScrollBarContextMenu);
    }
    connect(m_horizontal, &QScrollBar::valueChanged, this, &CKrDocumentWindowImpl::OnHorizontalScrollBarMoved);
    connect(m_vertical, &QScrollBar::valueChanged, this, &CKrDocumentWindowImpl::OnVerticalScrollBarMoved);

    CKrPreferences* preferences = KrDocumentsPreferences();
    if (preferences && preferences->GetDisplay() && !preferences->GetDisplay()->GetDisplayScrollBars()) {
        m_horizontal->hide();
        m_vertical->hide();
    }
    setAcceptDrops(true);
    // Starts the ticks that timerEvent counts on to switch the window off and on once the command
    // history is empty. The id doubles as the state: -1 means that this phase is over.
    m_startupTimer = startTimer(100, Qt::CoarseTimer);
}

// The device is released first, while the context and the view still exist. The shared context
// then has to let go of this window before the QWidget destructor runs, since that one deletes
// whatever child widgets are left.
CKrDocumentWindowImpl::~CKrDocumentWindowImpl()
{
    if (m_startupTimer >= 0)
        killTimer(m_startupTimer);
    ReleaseDevice();
    // The shared view stays the context's when its window goes.
    if (m_shared)
        m_shared->ReleaseHost(this);
}

CKrDisplayContext* CKrDocumentWindowImpl::GetDisplayContext() const
{
    return m_shared ? m_shared->GetDisplayContext() : m_context.get();
}

// Cuts the tie to the document while the window may live on. The timer goes too, and its id
// becomes -1 so that the destructor does not kill it a second time.
void CKrDocumentWindowImpl::DetachDocument()
{
    m_document = nullptr;
    m_sheetTabs->DetachDocument();
    if (m_startupTimer >= 0) {
        killTimer(m_startupTimer);
        m_startupTimer = -1;
    }
}

QWidget* CKrDocumentWindowImpl::DisplayWidget() const
{
    CKrDisplayContext* context = GetDisplayContext();
    return context ? context->GetWidget() : nullptr;
}

// --- layout ------------------------------------------------------------------------

void CKrDocumentWindowImpl::ShowScrollBars(bool show)
{
    m_horizontal->setVisible(show);
    m_vertical->setVisible(show);
    ArrangeWindows();
}

void CKrDocumentWindowImpl::ShowSheetTabs(bool show)
{
    // isVisibleTo asks whether the container would show if this window did. Plain isVisible would
    // be false for as long as the window itself is hidden, and the comparison would mislead before
    // the first show.
    if (m_sheetContainer->isVisibleTo(this) == show)
        return;
    m_sheetContainer->setVisible(show);
    ArrangeWindows();
}

QWidget* CKrDocumentWindowImpl::GetHorizontalScrollBarWidget() const { return m_horizontal; }

QWidget* CKrDocumentWindowImpl::GetVerticalScrollBarWidget() const { return m_vertical; }

// The height t of the tab bar also serves as the thickness of both scroll bars. At 800 by 600 with
// t = 20 and scroll bars on, the bottom bar gets 780 by 20 at y = 580, the vertical bar 20 by 580
// at x = 780, and the drawing 800 by 580. With sheet tabs alone the bottom bar takes the full 800,
// and with neither the drawing keeps all 600 in height.
void CKrDocumentWindowImpl::ArrangeWindows()
{
    const int w = width();
    const int h = height();
    const int t = m_sheetTabs->GetTabBarHeight();
    bool scrollBars = true;
    bool sheetTabs = true;
    if (CKrPreferences* preferences = KrDocumentsPreferences(); preferences && preferences->GetDisplay()) {
        scrollBars = preferences->GetDisplay()->GetDisplayScrollBars();
        sheetTabs = preferences->GetDisplay()->GetDisplayLayoutTabs();
    }
    // The sheet tabs count as off while a custom block is edited.
    if (CKrCustBlockUtils* utils = CKrCustBlockUtils::Get(); utils && m_document &&
                                                             utils->IsVetoChangeVariable(m_document, OdString("LAYOUTTAB")))
        sheetTabs = false;
    int drawingHeight = h;
    if (scrollBars) {
        m_bottomBar->setGeometry(0, h - t, w - t, t);
        m_vertical->setGeometry(w - t, 0, t, h - t);
        drawingHeight = h - m_bottomBar->height();
        UpdateTitle();
    } else if (sheetTabs) {
        m_bottomBar->setGeometry(0, h - t, w, t);
        drawingHeight = h - m_bottomBar->height();
        UpdateTitle();
    }
    m_bottomBar->setVisible(scrollBars || sheetTabs);
    // A shared view may stand in another document's window at this moment. Only the window that is
    // its parent may set its geometry.
    if (QWidget* view = DisplayWidget(); view && view->parentWidget() == this) {
        view->setGeometry(0, 0, w, drawingHeight);
        // A shared view that came into the window lies beneath the rest.
        if (m_shared)
            view->lower();
    }
    // The snapshot gets the same rectangle as the view, so that swapping one for the other does
    // not shift the picture.
    m_snapshotView->setGeometry(0, 0, w, drawingHeight);
    // View and snapshot span the full width, so the vertical bar lies on top of their right edge
    // and has to be raised above them.
    m_vertical->raise();
}

// --- panning -------------------------------------------------------------------------

void CKrDocumentWindowImpl::OnHorizontalScrollBarMoved(int value)
{
    Pan(true, value);
}

void CKrDocumentWindowImpl::OnVerticalScrollBarMoved(int value)
{
    Pan(false, value);
}

// Maps the bar's value to an absolute place in the drawing, not to a step from the previous value.
// The previous value only decides whether the bar is re-centred: after a report of 0 the next move
// puts the bar back to 500 and leaves the view alone.
void CKrDocumentWindowImpl::Pan(bool horizontal, int value)
{
    QScrollBar* bar = horizontal ? m_horizontal : m_vertical;
    int& last = horizontal ? m_lastHorizontal : m_lastVertical;
    OdGsView* view = m_document ? m_document->GetActiveView() : nullptr;
    if (last <= 0) {
        // Re-centred instead of panned.
        const QSignalBlocker block(bar);
        // With signals on, setValue would emit valueChanged and call Pan again from within itself.
        bar->setValue(500);
    } else if (view) {
        OdGeExtents3d extents;
        const OdGeMatrix3d viewing = view->viewingMatrix();
        if (view->viewExtents(extents)) {
            // The arithmetic is done in eye coordinates, where the horizontal bar moves along x
            // and the vertical one along y whatever the direction of view.
            const OdGePoint3d eyeTarget = viewing * view->target();
            const OdGePoint3d centre((extents.minPoint().x + extents.maxPoint().x) * 0.5,
                                     (extents.minPoint().y + extents.maxPoint().y) * 0.5, 0.0);
            OdGeVector3d pan;
            if (horizontal) {
                // Reach is half the difference between field and extents. With a field 300 wide
                // and extents from 0 to 100, the centre is 50 and the reach 100, so value 750
                // gives 250 * 100 / 500 + 50 = 100. Values 0 and 1000 give -50 and 150.
                const double reach =
                    std::fabs((view->fieldWidth() - std::fabs(extents.maxPoint().x - extents.minPoint().x)) * 0.5);
                const double eyeX = (double(value) - 500.0) * reach / 500.0 + centre.x;
                pan = OdGeVector3d(eyeTarget.x - eyeX, 0.0, 0.0);
            } else {
                const double reach =
                    std::fabs((view->fieldHeight() - std::fabs(extents.maxPoint().y - extents.minPoint().y)) * 0.5);
                // The sign is turned round against the horizontal case because the bar's value
                // grows downwards while eye y grows upwards. With centre 50 and reach 50, value
                // 250 gives 250 * 50 / 500 + 50 = 75.
                const double eyeY = (500.0 - double(value)) * reach / 500.0 + centre.y;
                pan = OdGeVector3d(0.0, eyeTarget.y - eyeY, 0.0);
            }
            // The shift goes back to world coordinates before it is used. Position and target then
            // move by the same vector, so the direction of view, the field size and the projection
            // stay as they were.
            pan = viewing.inverse() * pan;
            const QSignalBlocker block(bar);
            view->setView(view->position() - pan, view->target() - pan, view->upVector(), view->fieldWidth(),
                          view->fieldHeight(), view->isPerspective() ? OdGsView::kPerspective : OdGsView::kParallel);
            if (m_document)
                m_document->Redraw();
        }
    }
    last = value;
}

namespace {
// The value of the scroll bar at the pixel, as the bar itself maps it.
int scrollBarValueAtPosition(QScrollBar* bar, int pixel)
{
    QStyleOptionSlider option;
    // The option is filled by hand because the bar's own method for it is protected. The style
    // needs all of these values to work out where slider and groove lie.
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    // In a right-to-left layout the horizontal bar runs the other way, so its direction is flipped
    // once more on top of an inverted appearance.
    if (bar->orientation() == Qt::Horizontal && bar->layoutDirection() == Qt::RightToLeft)
        option.upsideDown = !option.upsideDown;
    const QRect slider = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
    int length = 0, minimum = 0, maximum = 0;
    if (bar->orientation() == Qt::Horizontal) {
        length = slider.width();
        minimum = groove.x();
        // The pixel is taken as the leading edge of the slider, so the usable way is the groove
        // less the slider's length. With a groove from 16 to 215 and a slider of 20, the maximum
        // is 196 and the span 180; pixel 106 lies at 90 of 180, which is value 500 in 0 to 1000.
        // Pixels outside the span give the nearest end of the range.
        maximum = groove.right() - length + 1;
    } else {
        length = slider.height();
        minimum = groove.y();
        maximum = groove.bottom() - length + 1;
    }
    return QStyle::sliderValueFromPosition(bar->minimum(), bar->maximum(), pixel - minimum, maximum - minimum,
                                           option.upsideDown);
}
} // namespace

void CKrDocumentWindowImpl::DisplayScrollBarContextMenu(const QPoint& position)
{
    // The bar is known only as the sender of the signal, so this slot does nothing when it is
    // called directly.
    auto* bar = qobject_cast<QScrollBar*>(sender());
    if (!bar)
        return;
    const bool vertical = bar->orientation() == Qt::Vertical;
    // This hides QObject::tr so that the texts are looked up under the fixed context name
    // kWindowContext.
    auto tr = [](const char* text) { return QCoreApplication::translate(kWindowContext, text); };
    QMenu menu(this);
    QAction* here = menu.addAction(tr("Scroll here"));
    menu.addSeparator();
    QAction* toMinimum = menu.addAction(vertical ? tr("Top") : tr("Left edge"));
    QAction* toMaximum = menu.addAction(vertical ? tr("Bottom") : tr("Right edge"));
    menu.addSeparator();
    QAction* pageSub = menu.addAction(vertical ? tr("Page up") : tr("Page left"));
    QAction* pageAdd = menu.addAction(vertical ? tr("Page down") : tr("Page right"));
    menu.addSeparator();
    QAction* stepSub = menu.addAction(vertical ? tr("Scroll up") : tr("Scroll left"));
    QAction* stepAdd = menu.addAction(vertical ? tr("Scroll down") : tr("Scroll right"));
    // The position is in the bar's coordinates, and the "Scroll here" branch uses it as such.
    // Whatever entry is chosen, a changed value emits valueChanged and so reaches Pan like a move
    // by hand.
    QAction* chosen = menu.exec(bar->mapToGlobal(position));
    if (!chosen)
        return;
    if (chosen == here)
        bar->setValue(scrollBarValueAtPosition(bar, vertical ? position.y() : position.x()));
    else if (chosen == toMinimum)
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
    else if (chosen == toMaximum)
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
    else if (chosen == pageSub)
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    else if (chosen == pageAdd)
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    else if (chosen == stepSub)
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (chosen == stepAdd)
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

// --- title -------------------------------------------------------------------------

QString CKrDocumentWindowImpl::ComposeTitle(const QString& path, const QString& displayPath, int n, bool fullPath,
                                            QChar separator)
{
    // Qt replaces this placeholder with its modified mark while windowModified is set and removes
    // it otherwise.
    const QString marker = QStringLiteral("[*]");
    if (n < 1)
        return QFileInfo(displayPath).fileName() + marker;
    if (n >= path.length())
        return path + marker;
    const QStringList parts = path.split(separator);
    if (parts.size() < 3)
        return path + marker;
    if (fullPath)
        return displayPath + marker;
    // Keeps leading folders while they fit into n beside the file name. For C:\a\bcd\efgh\plan.dwg
    // (22 characters) and n = 16, the count starts at 9, "C:" makes it 12 and "a" 14; "bcd" would
    // reach 17, so the result is C:\a\...\plan.dwg. As n is below the path's length here, the loop
    // stops at the last folder at the latest and never adds the file name twice.
    int length = parts.last().length() + 1;
    QStringList kept;
    for (const QString& part : parts) {
        if (n <= length + part.length())
            break;
        length += part.length() + 1;
        kept << part;
    }
    kept << QStringLiteral("...") << parts.last();
    return kept.join(separator) + marker;
}

void CKrDocumentWindowImpl::SetDocumentTitle(const QString& path, bool readOnly)
{
    // The disk is asked once per path and the answer kept, because ArrangeWindows comes through
    // here on each resize while a bar is shown. A path that does not exist is shown by its file
    // name, or as it stands if that is empty.
    if (path != m_titleSource) {
        const QFileInfo info(path);
        m_displayPath = info.exists() ? info.canonicalFilePath() : info.fileName();
        if (m_displayPath.isEmpty())
            m_displayPath = path;
        m_titleSource = path;
    }
    CKrARXEngine* engine = GetKrARXEngine();
    if (!engine || !engine->IsActive())
        setWindowModified(false);
    int n = 0;
    bool fullPath = false;
    if (CKrPreferences* preferences = KrDocumentsPreferences()) {
        if (preferences->GetUser())
            n = preferences->GetUser()->GetUseFullPath();
        if (preferences->GetOpenSave())
            fullPath = preferences->GetOpenSave()->GetFullFilePathInTitleBar();
    }
    // A value of 1 carries the request past the tests in ComposeTitle for the bare file name and
    // for a path that fits, whatever length the user preference holds.
    if (fullPath)
        n = 1;
    QString title = ComposeTitle(path, m_displayPath, n, fullPath, QDir::separator());
    if (readOnly)
        title += QCoreApplication::translate(kWindowContext, "- Read Only");
    OdDbDatabasePtr database = m_document ? m_document->GetDatabase() : OdDbDatabasePtr();
    if (CKrDatabase* krDatabase = CKrDatabase::cast(database.get())) {
        CKrDatabaseHistory* history = krDatabase->GetDatabaseHistory();
        auto* edits = history ? dynamic_cast<CKrRefEditHistoryBase*>(history->GetHistory(CKrString("REFEDIT")))
                              : nullptr;
        // While a reference is edited its name goes in front: "door" in plan.dwg gives
        // door-in-plan.dwg[*].
        if (edits && !edits->GetRefEditName().isEmpty())
            title = QString(edits->GetRefEditName()) + QCoreApplication::translate(kWindowContext, "-in-") + title;
    }
    if (!CKrTestUtils::IsGUIEnabled())
        return;
    setWindowTitle(title);
    if (QWidget* parent = parentWidget())
        parent->setWindowTitle(title);
}

// The name comes from the first source that has one: the window property, the display name or file
// name of the file data, then the document's own file name. A title taken from the property is
// never marked read-only. Without a document or database, title and tabs stay as they are.
void CKrDocumentWindowImpl::UpdateTitle()
{
    if (!m_document)
        return;
    OdDbDatabasePtr database = m_document->GetDatabase();
    if (!database)
        return;
    const QVariant ignored = property("KR-IGNORE-FILENAME");
    if (ignored.isValid() && !ignored.toString().isEmpty()) {
        SetDocumentTitle(ignored.toString(), false);
    } else {
        CKrDatabase* krDatabase = CKrDatabase::cast(database.get());
        const CKrFileData* data = krDatabase ? krDatabase->GetFileData() : nullptr;
        QString name = data ? QString(data->HasDisplayName() ? data->GetDisplayName() : data->GetFileName())
                            : QString();
        if (name.isEmpty())
            name = QString(m_document->GetFileName());
        SetDocumentTitle(name, data && data->IsReadOnly());
    }
    m_sheetTabs->UpdateTabs();
}

// --- device --------------------------------------------------------------------------

void CKrDocumentWindowImpl::SetDeviceActive(bool live)
{
    // An own display context is this window's alone: nothing to switch,
    // the live view stays in front.
    if (!m_document || !m_shared)
        return;
    // When live is true the context is to serve this document. Otherwise the served document is
    // noted before anything is switched, so that it can be handed back after the picture is taken.
    CKrDocument* serve = m_document;
    if (!live) {
        // The window lets go: it keeps a picture of its drawing, and the
        // context goes on serving whom it served.
        serve = m_shared->GetCurrentDocument();
        // Only a window that was live takes a new picture. A repeated call with false, as from
        // resizeEvent, keeps the earlier one. The context is borrowed for this document just for
        // the grab and returned by the UseFor call below.
        if (m_live) {
            if (auto* points = dynamic_cast<CKrInputPointManagerImpl*>(m_document->GetInputPointManager()))
                points->RefreshHitTestInfo();
            m_shared->UseFor(m_document);
            m_snapshotItem->setPixmap(QPixmap::fromImage(m_shared->GrabPicture()));
        }
    }
    m_live = live;
    m_deviceInitialised = true;
    m_shared->UseFor(serve);
    // This comes after the switch, because the shared view may only now have become a child of
    // this window and still need its place.
    ArrangeWindows();
    QWidget* view = DisplayWidget();
    if (view)
        view->show();
    m_snapshotView->setVisible(!live);
    if (live && view) {
        // The view sees the pointer again where it is.
        const QPoint at = view->mapFromGlobal(QCursor::pos());
        // Posted instead of sent, so the view gets it once control is back in the event loop and
        // the switch is complete. The queue owns the event and deletes it.
        QCoreApplication::postEvent(view, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(at), Qt::LeftButton,
                                                          Qt::LeftButton, Qt::NoModifier));
    }
}

// A shared context gives up only what it holds for m_document, while an own one is released as a
// whole. A caller that wants the shared part dropped under its document has to come here before
// DetachDocument, which clears that pointer.
void CKrDocumentWindowImpl::ReleaseDevice()
{
    if (m_shared)
        m_shared->DestroyFor(m_document);
    else if (m_context)
        m_context->Release();
}

void DeactivateDocumentWindow(CKrDocumentWindow* window)
{
    if (window)
        window->SetDeviceActive(false);
}

// --- events --------------------------------------------------------------------------

bool CKrDocumentWindowImpl::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Comparing with both bits requires Ctrl and Alt together but tolerates further modifiers
        // such as Shift. Returning true ends the key here, so keyPressEvent does not see it.
        const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::AltModifier;
        if ((key->modifiers() & both) == both && key->key() == Qt::Key_T && CKrIncrementalTimerManager::isEnabled()) {
            ShowTimerTotals();
            return true;
        }
    } else if (event->type() == QEvent::WindowStateChange) {
        OdEditorPtr editor = odedEditor();
        if (auto* krEditor = dynamic_cast<CKrEditor*>(editor.get()))
            krEditor->fire_windowStateChanged(0, int(windowState()));
    }
    return QWidget::event(event);
}

// The performance monitor's counters: every named timer with its calls and
// the time they took, written to the command window.
void CKrDocumentWindowImpl::ShowTimerTotals()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    const QMap<CKrString, CKrTimerTotal> totals = CKrIncrementalTimerManager::totals();
    QStringList lines{totals.isEmpty() ? tr("Timers: none has run yet.") : tr("Timers:")};
    // The map is ordered by key, so the lines come out sorted by timer name. A total of 1234567
    // nanoseconds is written as 1.235 ms.
    for (auto it = totals.cbegin(); it != totals.cend(); ++it)
        lines << tr("  %1: %2 calls, %3 ms")
                     .arg(QString(it.key()))
                     .arg(it.value().count)
                     .arg(double(it.value().nanoseconds) / 1e6, 0, 'f', 3);
    services->WriteMessage(CKrString(lines.join(QLatin1Char('\n'))), m_document);
}

void CKrDocumentWindowImpl::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // The range relies on the order of Qt's key codes: the four arrows, then Page Up and Page
    // Down. Home and End lie just below it and go to QWidget.
    if (key >= Qt::Key_Left && key <= Qt::Key_PageDown) {
        forwardKeyToCommandWindow(event);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CKrDocumentWindowImpl::closeEvent(QCloseEvent* event)
{
    // The event arrives accepted, so returning here lets the close go through and the window is
    // deleted. That is the way out once the document is gone or no longer open.
    if (!m_document || !m_document->IsOpen())
        return;
    // An open document is not closed from inside the event. The window stays, and the close is
    // posted as a request for the document.
    event->ignore();
    KrPostActivateOrClose(m_document, true, false);
}

void CKrDocumentWindowImpl::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    NotifyMovedOrResized(true);
}

void CKrDocumentWindowImpl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_sheetTabs->FitWidth(width());
    ArrangeWindows();
    NotifyMovedOrResized(false);
    // The flag is set only by SetDeviceActive with a shared context, so resizes before the first
    // switch do not claim the device. Afterwards the last state is applied again at the new size.
    if (m_deviceInitialised)
        SetDeviceActive(m_live);
}

void CKrDocumentWindowImpl::NotifyMovedOrResized(bool moved)
{
    OdEditorPtr editor = odedEditor();
    if (!editor)
        return;
    auto* kitEditor = dynamic_cast<OdEditorImpl*>(editor.get());
    if (!kitEditor)
        throw OdError(eNotThatKindOfClass);
    // Only a native window has an id; asking for it makes one.
    const OdUInt64 id = OdUInt64(winId());
    // Everything is captured by value and the window itself is left out, so the call does not
    // depend on the window still being there. Holding the smart pointer keeps the object behind
    // the raw kitEditor alive.
    CKrDbCoreExtension::StaticExecuteInMainThread([editor, kitEditor, id, moved]() { kitEditor->fire_docFrameMovedOrResized(id, moved); });
}

// Waits until the command history is empty, then disables the window on one tick and enables it on
// the next, after which the timer ends. With two entries at 100 ms and none from 200 ms on, the
// window is disabled at 200 and enabled again at 300. A missing history counts as empty, and
// entries that turn up in between put off the enabling.
void CKrDocumentWindowImpl::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_startupTimer) {
        QWidget::timerEvent(event);
        return;
    }
    if (!m_document) {
        killTimer(m_startupTimer);
        m_startupTimer = -1;
        return;
    }
    if (CKrCommandsHistory* history = m_document->GetCommandsHistory(); history && history->GetCount() > 0)
        return;
    if (isEnabled()) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    killTimer(m_startupTimer);
    m_startupTimer = -1;
}
