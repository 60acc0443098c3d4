#include "KrEventFilter.h"
#include "KrApplication.h"
#include "KrCustomEvent.h"
#include <QCoreApplication>

bool CKrEventFilter::eventFilter(QObject* receiver, QEvent* event)
{
    switch (int(event->type())) {
    case kEvtRunCallable: {
        auto* custom = static_cast<CKrCustomEvent*>(event);
        auto* callable = static_cast<CKrCallable*>(custom->GetPayload());
        custom->SetPayload(nullptr);
        if (callable) {
            callable->run();
            delete callable;
        }
        return true;
    }
    case kEvtDeferredExpression:
        RunOneDeferredExpression();
        return true;
    default:
        break;
    }
    return QObject::eventFilter(receiver, event);
}

void CKrEventFilter::RunOneDeferredExpression()
{
    CKrApplication* app = GetKrApplication();
    if (!app || app->GetDeferredQueue().isEmpty())
        return;
    CKrApplication::DeferredEntry entry = app->GetDeferredQueue().takeFirst();
    if (entry.second) {
        entry.first.setOption(3, 1);
        app->GetSystemServices().SendStringToActiveDocument(&entry.first, entry.second);
    }
    if (!app->GetDeferredQueue().isEmpty())
        QCoreApplication::postEvent(QCoreApplication::instance(), new CKrCustomEvent(kEvtDeferredExpression));
}
