#pragma once
// The application-wide event filter: dispatches the program's custom events.
#include <QObject>

class CKrEventFilter : public QObject
{
public:
    bool eventFilter(QObject* receiver, QEvent* event) override;
    // Pops the first deferred expression and sends it to the active document;
    // posts another event while more are queued.
    static void RunOneDeferredExpression();
};
