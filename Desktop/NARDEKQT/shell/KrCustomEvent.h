#pragma once
// The program's custom Qt events: a type, a document and a second payload
// whose meaning depends on the type.
#include <QEvent>

class CKrDocument;

enum KrCustomEventType : int
{
    kEvtOrthoChanged = 1257,
    kEvtQueuedInput = 1264,
    kEvtInteractionBegin = 1265,
    kEvtInteractionEnd = 1266,
    kEvtCloseDocument = 1283,
    kEvtExit = 1284,
    kEvtReleaseDocument = 1297,
    kEvtRunCallable = 1305,
    kEvtCloudRequest = 1308,
    kEvtModelessInterrupt = 1309,
    kEvtBimRequest = 1320,
    kEvtDeferredExpression = 1512,
    kEvtStartupFiles = 1515,
    kEvtOpenHandedOver = 1517,
};

// Work handed to the GUI thread with event 1305: run once, then deleted.
class CKrCallable
{
public:
    virtual ~CKrCallable() = default;
    virtual void run() = 0;
};

class CKrCustomEvent : public QEvent
{
public:
    CKrCustomEvent(int type, CKrDocument* document = nullptr, void* payload = nullptr)
        : QEvent(QEvent::Type(type)), m_document(document), m_payload(payload) {}
    CKrDocument* GetDocument() const { return m_document; }
    void* GetPayload() const { return m_payload; }
    void SetPayload(void* payload) { m_payload = payload; }

private:
    CKrDocument* m_document;
    void* m_payload;
};
