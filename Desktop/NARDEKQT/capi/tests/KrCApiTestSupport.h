#pragma once
// Fixtures of the C interface's cases: a document with a drawing (whose
// ERRNO it keeps) and its attached interface object, services that make a
// document the active one and record what is printed, and a watch on the
// interface's memory that can make it run out.
#include "KrAPIRecords.h"
#include "KrDatabase.h"
#include "KrDocumentManagerStub.h"
#include "KrDocumentStub.h"
#include "KrHvtWrapper.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "OdDbDatabase.h"
#include <QStringList>
#include <QTextCodec>
#include <cstdlib>
#include <memory>
#include <new>

namespace KrCApiTest {

class ApiDatabase : public CKrDatabase
{
public:
    OdInt16 getERRNO() const override { return errorNumber; }
    bool setERRNO(OdInt16 value) override
    {
        errorNumber = value;
        return true;
    }
    OdInt16 getCVPORT() const override { return viewport; }
    bool setCVPORT(OdInt16 value) override
    {
        viewport = value;
        return true;
    }
    OdInt16 errorNumber = 0;
    OdInt16 viewport = 2;
};

struct ApiDocument : CKrDocumentStub
{
    OdDbDatabasePtr database;
    CHvtWrapper* api = nullptr;
    OdDbDatabasePtr GetDatabase() const override { return database; }
    CHvtWrapper* GetHvtWrapper() const override { return api; }
    CKrSelectionSet* NewSelectionSet() override { return new CHvtPickSet; }
};

// A document with a drawing and its interface object, attached.
struct ApiDrawing
{
    ApiDrawing()
    {
        database = OdRxObjectImpl<ApiDatabase>::createObject();
        database->initialize(OdDb::kEnglish);
        document->database = database;
        document->api = &api;
        api.SetDocument(document.get());
    }
    int Errno() const { return database->errorNumber; }
    // ERRNO as the interface leaves it after a refusal, a search without a
    // name (106): the user cannot set it, so the cases do not either.
    int RefuseASearch()
    {
        wchar_t path[260] = {};
        api.FindFileW(L"", path);
        return Errno();
    }

    std::shared_ptr<ApiDocument> document = std::make_shared<ApiDocument>();
    OdSmartPtr<ApiDatabase> database;
    CHvtWrapper api;
};

// Services for the scope: the document is the active one (none for null),
// the application-wide object is their own, and what goes to the command
// line is recorded with the document it was meant for.
struct ActiveDocument : CKrSystemServicesStub
{
    explicit ActiveDocument(std::shared_ptr<ApiDocument> document = {})
    {
        manager.document = std::move(document);
        SetKrSystemServices(this);
    }
    ~ActiveDocument() override { SetKrSystemServices(previous); }
    CKrDocumentManager& GetDocumentManager() override { return manager; }
    CHvtWrapper* GetHvtWrapper(CKrDocument* document) override
    {
        return document ? document->GetHvtWrapper() : &application;
    }
    CKrAPI2* GetKrAPI(CKrDocument* document) override { return GetHvtWrapper(document); }
    void WriteToCommandLine(const CKrString& text, CKrDocument* document) override
    {
        written << text;
        writtenFor.push_back(document);
    }

    CKrDocumentManagerStub manager;
    CHvtWrapper application;
    QStringList written;
    std::vector<CKrDocument*> writtenFor;
    CKrSystemServices* previous = GetKrSystemServices();
};

// The locale's codec is UTF-8 for the scope, whatever the environment.
struct Utf8Locale
{
    Utf8Locale() { QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8")); }
    ~Utf8Locale() { QTextCodec::setCodecForLocale(previous); }
    QTextCodec* previous = QTextCodec::codecForLocale();
};

// Counts the interface's allocations for the scope; FailAfter(n) lets the
// next n succeed and the later ones run out (-1: none runs out).
class MemoryWatch
{
public:
    MemoryWatch() : m_previous(KrAPISetMemory({&Allocate, &Free})) { State() = {}; }
    ~MemoryWatch() { KrAPISetMemory(m_previous); }
    MemoryWatch(const MemoryWatch&) = delete;
    MemoryWatch& operator=(const MemoryWatch&) = delete;
    void FailAfter(int allocations) { State().budget = allocations; }
    // Blocks allocated in the scope and not freed.
    long Live() const { return State().live; }

private:
    struct Counts
    {
        long live = 0;
        int budget = -1;
    };
    static Counts& State()
    {
        static Counts counts;
        return counts;
    }
    static void* Allocate(std::size_t size)
    {
        Counts& counts = State();
        if (counts.budget == 0)
            throw std::bad_alloc();
        if (counts.budget > 0)
            --counts.budget;
        ++counts.live;
        return std::malloc(size ? size : 1);
    }
    static void Free(void* memory)
    {
        --State().live;
        std::free(memory);
    }
    KrAPIMemory m_previous;
};

} // namespace KrCApiTest
