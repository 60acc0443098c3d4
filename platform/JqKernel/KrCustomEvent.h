#pragma once
// The program's custom Qt events: a type, a document and a second payload
// whose meaning depends on the type.
#include <QEvent>
#include <QList>
#include <QStringList>
#include <memory>

class CKrDocument;

enum KrCustomEventType : int
{
    kEvtOrthoChanged = 1257,
    kEvtQueuedInput = 1264,
    kEvtInteractionBegin = 1265,
    kEvtInteractionEnd = 1266,
    kEvtOpenRequest = 1280,
    kEvtCloseDocument = 1283,
    kEvtExit = 1284,
    // An information box with the QString that the event owns (payload).
    kEvtInformation = 1293,
    kEvtReleaseDocument = 1297,
    kEvtCheckXrefs = 1304,
    kEvtRunCallable = 1305,
    kEvtCloudRequest = 1308,
    kEvtModelessInterrupt = 1309,
    kEvtBlockLibrary = 1313,
    kEvtBimRequest = 1320,
    kEvtDeferredExpression = 1512,
    kEvtStartupFiles = 1515,
    kEvtOpenHandedOver = 1517,
    kEvtSynthesizeMouseMove = 1520,
    kEvtCloseAndExit = 1521,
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
    // What the handler answers to the sender of a sent event.
    bool GetResult() const { return m_result; }
    void SetResult(bool result) { m_result = result; }

private:
    CKrDocument* m_document;
    void* m_payload;
    bool m_result = false;
};

// Payload of event 1297: a counted reference that keeps a document alive
// until the event is handled.
struct CKrDocumentHolder
{
    std::shared_ptr<CKrDocument> document;
};

// Told about one file of an open request (event 1280).
class CKrOpenObserver
{
public:
    virtual ~CKrOpenObserver() = default;
    virtual bool GetState() = 0;
    // True: the file is not opened.
    virtual bool Skip(bool flag) = 0;
    virtual void Opened(CKrDocument* document, int value) = 0;
};

// Payload of event 1280, taken over by its handler.
struct CKrOpenRequest
{
    qint32 mode = 0;
    // Matched to the file names by index; missing ones are null.
    QList<std::shared_ptr<CKrOpenObserver>> observers;
    QStringList fileNames;
};

// What a block-library drop hands to the block library's event handler:
// the item's text (what followed the marker "BLOCKLIBRARY_").
class CKrEventDataBlockLibrary
{
public:
    explicit CKrEventDataBlockLibrary(const QString& item) : m_item(item) {}
    const QString& GetItem() const { return m_item; }

private:
    QString m_item;
};

// Event 1313 for the block library's event handler, with the active
// document; it owns its CKrEventDataBlockLibrary (the payload), which goes
// with the event whether or not it was delivered.
class CKrBlockLibraryEvent : public CKrCustomEvent
{
public:
    CKrBlockLibraryEvent(CKrDocument* document, const QString& item)
        : CKrCustomEvent(kEvtBlockLibrary, document, new CKrEventDataBlockLibrary(item)) {}
    ~CKrBlockLibraryEvent() override { delete GetData(); }
    CKrBlockLibraryEvent(const CKrBlockLibraryEvent&) = delete;
    CKrBlockLibraryEvent& operator=(const CKrBlockLibraryEvent&) = delete;
    CKrEventDataBlockLibrary* GetData() const { return static_cast<CKrEventDataBlockLibrary*>(GetPayload()); }
};
