/*
 * Styles and paints palette title bars by colour theme, and lets a dock carry its title strip at
 * the right edge of its body. For that strip the dock gets an empty title bar, and
 * KrStartRightStripDrag widens it for a moment to feed Qt's own dock dragging a press it accepts;
 * an event filter then corrects the position while the drag lasts. KrPlaceStripOnRight must have
 * run before such a drag. KrFitFloatingDockOnScreen later brings a floating dock back within its
 * screen.
 */
#include "KrPaletteTitleBarStyle.h"
#include "KrProductStyle.h"
#include "KrSystemServices.h"
#include "KrServices.h"
#include "KrUtils.h"
#include <QApplication>
#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QPointer>
#include <QScreen>
#include <QTimer>

// Without system services the theme counts as 0. The callers split at different points: the styles
// and icons at 2, the painting at 0.
int KrPaletteColorScheme()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetColorTheme() : 0;
}

void KrApplyPaletteTitleBarStyle(QFrame* frame, QPushButton* pinButton, QPushButton* closeButton)
{
    frame->setFrameShape(QFrame::Box);
    const QColor hover = KrProductStyle::GetQuorelColor(3);
    if (KrPaletteColorScheme() < 2) {
        // The rule is tied to an object name, so it takes effect on a frame named
        // CKrPaletteTitleBarWidget and does not spread to its children.
        frame->setStyleSheet(QStringLiteral("QFrame#CKrPaletteTitleBarWidget { background-color:silver; color: black; "
                                            "border: 1px solid gray; }"));
        if (pinButton)
            pinButton->setStyleSheet(QStringLiteral("QPushButton:checked { border: 1px solid black; } "
                                                    "QPushButton:pressed { border: 1px solid black; } "
                                                    "QPushButton:hover{ border: 1px solid rgb(%1,%2,%3); }")
                                         .arg(hover.red())
                                         .arg(hover.green())
                                         .arg(hover.blue()));
    } else {
        // An empty sheet clears what an earlier theme left behind, so the function can be called
        // again after a theme change.
        frame->setStyleSheet(QString());
        if (pinButton)
            pinButton->setStyleSheet(
                QStringLiteral("QPushButton:checked{ border: 1px solid black; background-color: black; } "
                               "QPushButton:pressed { border: 1px solid black; background-color: black; } "
                               "QPushButton:hover { border: 1px solid rgb(%1,%2,%3);  background-color: rgb(%4,%5,%6); }")
                    .arg(hover.red())
                    .arg(hover.green())
                    .arg(hover.blue())
                    .arg(hover.red())
                    .arg(hover.green())
                    .arg(hover.blue()));
    }
    if (closeButton)
        closeButton->setIcon(frame->style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, frame->parentWidget()));
}

bool KrPaintPaletteTitleBar(QFrame* frame)
{
    // False means nothing was drawn here, and the caller has to paint the frame in its usual way.
    if (KrPaletteColorScheme() == 0)
        return false;
    QPainter painter(frame);
    QStyleOptionFrame option;
    option.initFrom(frame);
    option.frameShape = frame->frameShape();
    option.lineWidth = frame->lineWidth();
    option.midLineWidth = frame->midLineWidth();
    option.state |= QStyle::State_Sunken;
    // The fill stops short of the frame drawn after it: in a frame of 200 by 24 it covers 197 by
    // 23, and the border 198 by 24.
    painter.fillRect(frame->rect().adjusted(0, 0, -3, -1), KrProductStyle::GetQuorelColor(1));
    option.rect = frame->rect().adjusted(0, 0, -2, 0);
    frame->style()->drawControl(QStyle::CE_ShapedFrame, &option, &painter, frame);
    return true;
}

QIcon KrPalettePinIcon(bool on)
{
    const QString file = on ? QStringLiteral(":/images/svg_icons/dark/AutohidePalettes/un_pin.svg")
                            : QStringLiteral(":/images/svg_icons/dark/AutohidePalettes/pin.svg");
    if (KrPaletteColorScheme() >= 2)
        return QIcon(file);
    const int side = CKrUtils::dpiScaled(20);
    QImage image = QIcon(file).pixmap(QSize(side, side), QIcon::Normal, QIcon::Off).toImage();
    // The images are meant for the dark themes, so lower themes get them inverted. InvertRgb
    // leaves alpha alone, which keeps the transparent background transparent.
    image.invertPixels(QImage::InvertRgb);
    return QIcon(QPixmap::fromImage(image));
}

namespace {
KrPaletteMenuRunner paletteMenuRunner = nullptr;
}

void KrSetPaletteMenuRunner(KrPaletteMenuRunner runner) { paletteMenuRunner = runner; }

void KrRunPaletteMenu(QMenu* menu, const QPoint& globalPos)
{
    // An installed runner takes the place of exec, which would block until the menu closes.
    if (paletteMenuRunner)
        paletteMenuRunner(menu, globalPos);
    else
        menu->exec(globalPos);
}

namespace {
// The empty title bar over a [inner | strip] body: no width, except a pixel
// while a drag from the strip is being started.
class CKrPaletteEmptyTitle : public QWidget
{
public:
    explicit CKrPaletteEmptyTitle(QWidget* parent) : QWidget(parent) {}
    QSize sizeHint() const override { return QSize(m_grip, 0); }
    QSize minimumSizeHint() const override { return sizeHint(); }
    void SetGrip(QWidget* dock, int grip)
    {
        m_grip = grip;
        setFixedWidth(grip);
        // The layout is run at once, because the caller reads the title's geometry and sends a
        // press right after the width changes.
        if (QLayout* layout = dock->layout()) {
            layout->invalidate();
            layout->activate();
        }
    }

private:
    int m_grip = 0;
};

// Keeps a dock dragged from its right strip under the pointer: each move of
// the drag runs the dock's own handling, then shifts the floating dock by
// the distance between the grabbed place and the place Qt's drag holds.
class CKrRightStripDrag : public QObject
{
public:
    // Being a child of the dock, the filter goes with it if the dock is destroyed in the middle of
    // a drag.
    CKrRightStripDrag(QDockWidget* dock, const QPoint& shift) : QObject(dock), m_dock(dock), m_shift(shift)
    {
        dock->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_dock)
            return false;
        if (event->type() == QEvent::MouseMove) {
            // The cast reaches event, which is public in QObject but protected in the dock's
            // class; the dock's own override still runs. The dock has to move first, so that the
            // shift is applied to its new position.
            static_cast<QObject*>(m_dock)->event(event);
            // A drag that ended some other way (the dock let the pointer
            // go) is no longer followed.
            if (QWidget::mouseGrabber() != m_dock)
                finish();
            else if (m_dock->isWindow())
                m_dock->move(m_dock->pos() - m_shift);
            // The dock has handled the move already; passing it on would handle it twice.
            return true;
        }
        // The filter's work ends here, but the release still goes on to the dock, which needs it
        // to finish the drag.
        if (event->type() == QEvent::MouseButtonRelease)
            finish();
        return false;
    }

private:
    void finish()
    {
        m_dock->removeEventFilter(this);
        // Deleted later, since this runs inside the object's own eventFilter.
        deleteLater();
    }

    QDockWidget* m_dock;
    QPoint m_shift;
};

void clearStripBody(QWidget* body)
{
    auto* layout = static_cast<QHBoxLayout*>(body->layout());
    // This deletes the layout items and not their widgets, which stay children of the body.
    while (QLayoutItem* item = layout->takeAt(0))
        delete item;
}
} // namespace

void KrPlaceStripOnRight(QDockWidget* dock, QWidget*& body, QWidget*& emptyTitle, QWidget* inner, bool innerVisible,
                         QWidget* strip)
{
    // Body and empty title are made on the first call and handed back through the references;
    // later calls with the same variables reuse them.
    if (!body) {
        body = new QWidget(dock);
        auto* layout = new QHBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    if (!emptyTitle) {
        emptyTitle = new CKrPaletteEmptyTitle(dock);
        emptyTitle->setFixedSize(0, 0);
    }
    clearStripBody(body);
    auto* layout = static_cast<QHBoxLayout*>(body->layout());
    if (inner) {
        if (inner->parentWidget() != body)
            inner->setParent(body);
        // The stretch gives spare width to the inner widget, so the strip stays at the right edge.
        layout->addWidget(inner, 1);
        // Changing the parent hides a widget, so the wanted visibility is set afterwards; the
        // strip is shown for the same reason.
        inner->setVisible(innerVisible);
    }
    if (strip->parentWidget() != body)
        strip->setParent(body);
    layout->addWidget(strip);
    strip->show();
    if (dock->titleBarWidget() != emptyTitle)
        dock->setTitleBarWidget(emptyTitle);
    if (dock->widget() != body)
        dock->setWidget(body);
    body->show();
}

void KrTakeStripBody(QDockWidget* dock, QWidget* body)
{
    // Does nothing unless the body is in the dock now, so a repeated call does no harm.
    if (!body || dock->widget() != body)
        return;
    clearStripBody(body);
    // The body leaves the dock's content but is not deleted, and KrPlaceStripOnRight can put it
    // back. The inner widget and the strip are still its children until they are given another
    // parent.
    dock->setWidget(nullptr);
    body->hide();
}

bool KrStartRightStripDrag(QDockWidget* dock, QWidget* emptyTitle, const QPoint& pressGlobal, const QPoint& nowGlobal)
{
    auto* grip = dynamic_cast<CKrPaletteEmptyTitle*>(emptyTitle);
    if (!dock || !grip || dock->titleBarWidget() != emptyTitle || !qobject_cast<QMainWindow*>(dock->parentWidget()))
        return false;
    // A dock that may not be moved can still be dragged while it floats.
    if (!(dock->features() & QDockWidget::DockWidgetMovable) && !dock->isFloating())
        return false;
    const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
    // Taken before the grip is widened, which lays the dock out anew.
    const QPoint grabbed = dock->mapFromGlobal(pressGlobal);
    grip->SetGrip(dock, 1);
    const QRect area = grip->geometry();
    // The press must land on the one pixel of title. Its left offset also serves as the margin
    // above and below: with offset 4 and height 300, y is kept within 4 to 295.
    const QPoint at(area.left(), qBound(area.left(), grabbed.y(), qMax(area.left(), dock->height() - 1 - area.left())));
    QMouseEvent press(QEvent::MouseButtonPress, at, dock->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, modifiers);
    // Straight to the dock's handling: the drag support's filters heard the
    // strip's own press already.
    static_cast<QObject*>(dock)->event(&press);
    // The pixel was needed just for the press; the title is empty again before the drag shows.
    grip->SetGrip(dock, 0);
    if (!press.isAccepted())
        return false;
    // Qt holds the dock at the faked place, the user at the real one. With (180, 40) grabbed and
    // (0, 40) pressed the shift is (180, 0), so a dock Qt puts at x 500 is moved to 320.
    auto* drag = new CKrRightStripDrag(dock, grabbed - at);
    // The move is sent through the filters, so the new drag object handles it. Whether the dock
    // then holds the mouse tells if a drag really began.
    QMouseEvent move(QEvent::MouseMove, dock->mapFromGlobal(nowGlobal), nowGlobal, Qt::NoButton, Qt::LeftButton,
                     modifiers);
    QApplication::sendEvent(dock, &move);
    if (QWidget::mouseGrabber() == dock)
        return true;
    // No drag came of it: the press is taken back.
    QMouseEvent release(QEvent::MouseButtonRelease, dock->mapFromGlobal(nowGlobal), nowGlobal, Qt::LeftButton,
                        Qt::NoButton, modifiers);
    static_cast<QObject*>(dock)->event(&release);
    dock->removeEventFilter(drag);
    delete drag;
    return false;
}

void KrFitFloatingDockOnScreen(QDockWidget* dock, bool narrow)
{
    static const char* const kPending = "krFitOnScreenPending";
    if (!dock)
        return;
    // The property holds the waiting request: 0 none, 1 fit, 2 fit and narrow. A plain call is
    // dropped while one waits; a narrowing call goes ahead and raises the mode for the timer
    // already running.
    if (narrow)
        dock->setProperty(kPending, 2);
    else if (dock->property(kPending).toInt() != 0)
        return;
    else
        dock->setProperty(kPending, 1);
    QPointer<QDockWidget> guarded(dock);
    // Runs after the current event is done, when the dock has its new geometry. The dock is the
    // timer's context, so its destruction cancels the call.
    QTimer::singleShot(0, dock, [guarded] {
        QDockWidget* floating = guarded.data();
        if (!floating)
            return;
        // Wait for the end of a drag.
        if (QGuiApplication::mouseButtons() != Qt::NoButton) {
            // Looks again every 50 ms while a button is down, as moving the dock now would fight
            // the drag.
            QTimer::singleShot(50, floating, [guarded] {
                if (QDockWidget* again = guarded.data()) {
                    const bool narrowing = again->property(kPending).toInt() == 2;
                    // Cleared before the call, or a plain request would find itself waiting and
                    // return.
                    again->setProperty(kPending, 0);
                    KrFitFloatingDockOnScreen(again, narrowing);
                }
            });
            return;
        }
        const bool narrowing = floating->property(kPending).toInt() == 2;
        floating->setProperty(kPending, 0);
        if (!floating->isFloating() || !floating->isVisible())
            return;
        // The screen under the dock's middle is used; if the middle lies off all screens, the one
        // Qt assigns to the dock.
        QScreen* screen = QGuiApplication::screenAt(floating->frameGeometry().center());
        if (!screen)
            screen = floating->screen();
        if (!screen)
            return;
        const QRect area = screen->availableGeometry();
        QRect frame = floating->frameGeometry();
        // The width and height the window frame adds; resize counts without them, the screen check
        // with them.
        const QSize margins = frame.size() - floating->size();
        int width = floating->width();
        // On an area 1920 wide with margins of 16, a frame of 1200 is over half, so the width
        // becomes 960 - 16 = 944. The dock's minimum width wins if it is larger.
        if (narrowing && frame.width() > area.width() / 2)
            width = qMax(floating->minimumWidth(), area.width() / 2 - margins.width());
        width = qMin(width, qMax(floating->minimumWidth(), area.width() - margins.width()));
        const int height = qMin(floating->height(), qMax(floating->minimumHeight(), area.height() - margins.height()));
        if (width != floating->width() || height != floating->height())
            floating->resize(width, height);
        frame.setSize(QSize(width, height) + margins);
        QPoint topLeft = frame.topLeft();
        // QRect's right is left + width - 1, hence the + 1. On an area from 0 to 1919, a frame 400
        // wide at x 1700 moves to 1520. The left and top limits are applied last, so a frame too
        // big for the screen keeps its top left corner in view.
        topLeft.setX(qMax(area.left(), qMin(topLeft.x(), area.right() + 1 - frame.width())));
        topLeft.setY(qMax(area.top(), qMin(topLeft.y(), area.bottom() + 1 - frame.height())));
        if (topLeft != frame.topLeft())
            floating->move(topLeft);
    });
}
