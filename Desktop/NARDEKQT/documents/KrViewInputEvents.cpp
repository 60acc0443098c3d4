#include "KrViewInputEvents.h"
#include <QApplication>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

CKrViewInputEvents::CKrViewInputEvents(Offer offer) : m_offer(std::move(offer))
{
    m_hold.setSingleShot(true);
    connect(&m_hold, &QTimer::timeout, this, [this] { FireHold(); });
}

CKrViewInputEvents::~CKrViewInputEvents() { Attach(nullptr); }

void CKrViewInputEvents::Attach(QWidget* widget)
{
    if (widget == m_widget.data())
        return;
    if (m_widget) {
        m_widget->removeEventFilter(this);
        m_widget->ungrabGesture(Qt::PanGesture);
        m_widget->ungrabGesture(Qt::PinchGesture);
    }
    m_hold.stop();
    m_widget = widget;
    if (widget) {
        widget->installEventFilter(this);
        // Two fingers on a touch screen pan and pinch the drawing (one
        // finger stays a mouse).
        widget->setAttribute(Qt::WA_AcceptTouchEvents);
        widget->grabGesture(Qt::PanGesture);
        widget->grabGesture(Qt::PinchGesture);
    }
}

bool CKrViewInputEvents::TranslateGesture(const QGesture* gesture, const QWidget* widget, CKrHitTestInfo& info)
{
    if (!gesture)
        return false;
    const auto at = [widget](const QPointF& screen) {
        return widget ? widget->mapFromGlobal(screen.toPoint()) : screen.toPoint();
    };
    info.gestureEvent = true;
    info.gestureState = int(gesture->state());
    info.shift = QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    info.ctrl = QApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    if (const auto* pinch = qobject_cast<const QPinchGesture*>(gesture)) {
        info.pinchGesture = true;
        // The step that ends a pinch changes no more (it still reports the
        // change of the step before).
        info.pinchScale = gesture->state() == Qt::GestureFinished || gesture->state() == Qt::GestureCanceled
                              ? 1.0
                              : pinch->scaleFactor();
        info.gesturePosition = at(pinch->centerPoint());
    } else if (const auto* pan = qobject_cast<const QPanGesture*>(gesture)) {
        info.panGesture = true;
        info.panDeltaX = pan->delta().x();
        info.panDeltaY = pan->delta().y();
        info.gesturePosition = at(pan->hotSpot());
    } else {
        return false;
    }
    info.cursor = info.gesturePosition;
    return true;
}

bool CKrViewInputEvents::Translate(QEvent* event, CKrHitTestInfo& info)
{
    const auto modifiers = [&info](Qt::KeyboardModifiers keys) {
        info.shift = keys.testFlag(Qt::ShiftModifier);
        info.ctrl = keys.testFlag(Qt::ControlModifier);
    };
    const auto held = [&info](Qt::MouseButtons buttons) {
        info.leftHeld = buttons.testFlag(Qt::LeftButton);
        info.middleHeld = buttons.testFlag(Qt::MiddleButton);
        info.rightHeld = buttons.testFlag(Qt::RightButton);
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        info.cursor = mouse->pos();
        modifiers(mouse->modifiers());
        held(mouse->buttons());
        const Qt::MouseButton button = mouse->button();
        if (event->type() == QEvent::MouseMove) {
            info.moveEvent = true;
        } else if (event->type() == QEvent::MouseButtonPress) {
            info.leftPress = button == Qt::LeftButton;
            info.middlePress = button == Qt::MiddleButton;
            info.rightPress = button == Qt::RightButton;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            info.leftRelease = button == Qt::LeftButton;
            info.middleRelease = button == Qt::MiddleButton;
            info.rightRelease = button == Qt::RightButton;
        } else {
            info.leftDoubleClick = button == Qt::LeftButton;
            info.middleDoubleClick = button == Qt::MiddleButton;
            // A right double click is a second right press.
            info.rightPress = button == Qt::RightButton;
        }
        return info.moveEvent || info.leftPress || info.middlePress || info.rightPress || info.leftRelease ||
               info.middleRelease || info.rightRelease || info.leftDoubleClick || info.middleDoubleClick;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint angle = wheel->angleDelta();
        info.wheelEvent = true;
        info.wheelDelta = angle.y() != 0 ? angle.y() : angle.x();
        info.cursor = wheel->position().toPoint();
        modifiers(wheel->modifiers());
        held(wheel->buttons());
        return info.wheelDelta != 0;
    }
    case QEvent::NativeGesture: {
        // A touch pad's pinch, where the platform reports one: its value is
        // the change of scale of this step.
        auto* native = static_cast<QNativeGestureEvent*>(event);
        info.gestureEvent = true;
        info.cursor = info.gesturePosition = native->localPos().toPoint();
        modifiers(native->modifiers());
        switch (native->gestureType()) {
        case Qt::BeginNativeGesture:
            info.gestureState = 1;
            return true;
        case Qt::EndNativeGesture:
            info.gestureState = 3;
            return true;
        case Qt::ZoomNativeGesture:
            info.gestureState = 2;
            info.pinchGesture = true;
            info.pinchScale = 1.0 + native->value();
            return true;
        default:
            return false;
        }
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape)
            return false;
        info.escape = true;
        modifiers(key->modifiers());
        held(QApplication::mouseButtons());
        return true;
    }
    default:
        return false;
    }
}

bool CKrViewInputEvents::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_widget.data())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Leave && m_leave)
        m_leave();
    if (event->type() == QEvent::Gesture) {
        // Each gesture of the event is offered on its own; a gesture that a
        // tracker took stays with the view.
        auto* gestures = static_cast<QGestureEvent*>(event);
        for (Qt::GestureType type : {Qt::PinchGesture, Qt::PanGesture}) {
            QGesture* gesture = gestures->gesture(type);
            CKrHitTestInfo info;
            if (gesture && TranslateGesture(gesture, m_widget.data(), info) && Deliver(info))
                gestures->accept(gesture);
        }
        return true;
    }
    CKrHitTestInfo info;
    if (!Translate(event, info))
        return QObject::eventFilter(watched, event);
    if (info.leftPress || info.rightPress || info.middlePress) {
        // One hold event when the button stays down for the hold time.
        m_held = info;
        m_hold.start(QApplication::startDragTime());
    } else if (info.leftRelease || info.rightRelease || info.middleRelease) {
        m_hold.stop();
    }
    const bool handled = Deliver(info);
    // The wheel and Escape end here when a tracker took them (accepted, so
    // that no parent scrolls or sees the key); the buttons go on to the
    // view's own handling.
    if (handled && (info.wheelEvent || info.escape || info.gestureEvent)) {
        event->accept();
        return true;
    }
    return false;
}

void CKrViewInputEvents::FireHold()
{
    m_hold.stop();
    if (!m_widget)
        return;
    // The button went down and has not come up (its release stops the
    // timer): the buttons are those of the press.
    CKrHitTestInfo info;
    info.holdEvent = true;
    info.cursor = m_held.cursor;
    info.shift = m_held.shift;
    info.ctrl = m_held.ctrl;
    info.leftHeld = m_held.leftPress || m_held.leftHeld;
    info.middleHeld = m_held.middlePress || m_held.middleHeld;
    info.rightHeld = m_held.rightPress || m_held.rightHeld;
    Deliver(info);
}

bool CKrViewInputEvents::Deliver(CKrHitTestInfo& info)
{
    // Fingers that pan or pinch hold nothing (the first finger's press,
    // made a mouse press by the platform, gives no hold).
    if (info.gestureEvent)
        m_hold.stop();
    const bool handled = m_offer && m_offer(info);
    if (info.continuousTimerStopped)
        m_hold.stop();
    return handled;
}
