#pragma once
// What the input point manager of a document hears of its drawing view: the
// mouse, wheel and Escape events of the view widget become hit-test
// information for the manager's trackers, and a button held down past the
// hold time gives one hold event (the continuous-event timer).
#include "KrHitTestInfo.h"
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QEvent;
class QGesture;
class QWidget;

class CKrViewInputEvents : public QObject
{
public:
    // The offer answers whether a tracker handled the event.
    using Offer = std::function<bool(CKrHitTestInfo& info)>;
    explicit CKrViewInputEvents(Offer offer);
    ~CKrViewInputEvents() override;

    // Follows the widget's events (none: stops following).
    void Attach(QWidget* widget);
    QWidget* GetWidget() const { return m_widget.data(); }
    // Stops the hold timer of the button held now.
    void StopContinuousEventTimer() { m_hold.stop(); }
    bool IsHoldPending() const { return m_hold.isActive(); }
    // The hold event now (what the timer does when it runs out).
    void FireHold();
    // Told when the pointer leaves the widget.
    void SetLeaveHandler(std::function<void()> handler) { m_leave = std::move(handler); }

    // The hit-test information of an event of the view; false for an
    // event that tells the trackers nothing.
    static bool Translate(QEvent* event, CKrHitTestInfo& info);
    // The hit-test information of a touch gesture over the widget (a pan
    // or a pinch); false for other gestures.
    static bool TranslateGesture(const QGesture* gesture, const QWidget* widget, CKrHitTestInfo& info);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Deliver(CKrHitTestInfo& info);

    Offer m_offer;
    std::function<void()> m_leave;
    QPointer<QWidget> m_widget;
    QTimer m_hold;
    // What the hold event reports: where and with which buttons the
    // button went down.
    CKrHitTestInfo m_held;
};
