#include "KrAcadApplication.h"
#include "KrAcadDocuments.h"
#include "KrAcadPreferences.h"
#include "KrApplicationStub.h"
#include "KrComAtl.h"
#include "KrComRuntime.h"
#include "KrComTypeInfo.h"
#include "KrComVariant.h"
#include "KrCommandToken.h"
#include "KrDatabaseAutomation.h"
#include "KrDocumentManagerStub.h"
#include "KrDocumentStub.h"
#include "KrMessageFilter.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "KrTestSupport.h"
#include "KrWinRegistry.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdOxAutomation.h"
#include "OdOxInterfaces.h"
#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace application_tests {

// The process-wide application object for the case: the running program's,
// or one made for the case and let go at its end.
struct ProcessApplication
{
    CComPtr<CComObject<CKrAcadApplication>> made;
    CKrAcadApplication* object = GetAcadApplicationObject();
    ProcessApplication()
    {
        if (object)
            return;
        CComObject<CKrAcadApplication>* created = nullptr;
        REQUIRE(CreateApplicationObject(&created) == S_OK);
        made = created;
        object = GetAcadApplicationObject();
        REQUIRE(object == created);
    }
    CComPtr<IDispatch> dispatch() const
    {
        CComPtr<IDispatch> d;
        object->GetUnknown()->QueryInterface(IDispatch::iid(), reinterpret_cast<void**>(&d));
        return d;
    }
};

CComPtr<IUnknown> identity(IUnknown* object)
{
    CComPtr<IUnknown> unknown;
    if (object)
        object->QueryInterface(IUnknown::iid(), reinterpret_cast<void**>(&unknown));
    return unknown;
}

TEST_CASE("an application made through the class factory shares the process-wide application's children")
{
    ProcessApplication shared;
    CComPtr<IClassFactory> factory;
    REQUIRE(CKrAcadApplication::GetClassFactory(&factory) == S_OK);
    CComPtr<IAcadApplication> second;
    REQUIRE(factory->CreateInstance(nullptr, IAcadApplication::iid(), reinterpret_cast<void**>(&second)) == S_OK);
    REQUIRE(second);
    CHECK(identity(second) != identity(shared.object->GetUnknown()));
    // The first one stays the process-wide object.
    CHECK(GetAcadApplicationObject() == shared.object);

    CComPtr<IAcadDocuments> documents, sharedDocuments;
    REQUIRE(second->get_Documents(&documents) == S_OK);
    REQUIRE(shared.object->get_Documents(&sharedDocuments) == S_OK);
    CHECK(identity(documents) == identity(sharedDocuments));
    CComPtr<IAcadPreferences> preferences, sharedPreferences;
    REQUIRE(second->get_Preferences(&preferences) == S_OK);
    REQUIRE(shared.object->get_Preferences(&sharedPreferences) == S_OK);
    CHECK(identity(preferences) == identity(sharedPreferences));
    CComPtr<IAcadMenuBar> menuBar, sharedMenuBar;
    REQUIRE(second->get_MenuBar(&menuBar) == S_OK);
    REQUIRE(shared.object->get_MenuBar(&sharedMenuBar) == S_OK);
    CHECK(identity(menuBar) == identity(sharedMenuBar));
    // Both count the drawings the program has open (an earlier case may have
    // left one open in the running program).
    LONG count = -1, sharedCount = -2;
    CHECK(documents->get_Count(&count) == S_OK);
    CHECK(sharedDocuments->get_Count(&sharedCount) == S_OK);
    CHECK(count == sharedCount);

    // Its Application is the process-wide object too.
    CComPtr<IDispatch> parent;
    REQUIRE(second->get_Application(&parent) == S_OK);
    CHECK(identity(parent) == identity(shared.object->GetUnknown()));

    // An interface it lacks is refused (and the new object let go).
    CComPtr<IUnknown> refused;
    CHECK(factory->CreateInstance(nullptr, IAcadDatabase::iid(), reinterpret_cast<void**>(&refused)) ==
          E_NOINTERFACE);
    CHECK_FALSE(refused);
}

// A drawing of tests/dxf/data with the line 40 on "WALLS".
struct KitDrawing
{
    QTemporaryDir registry;
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db;
    KitDrawing()
    {
        KrWin::SetRegistryFiles(registry.filePath("machine.ini"), registry.filePath("user.ini"));
        db = services.readFile(OdString(QStringLiteral(KR_DXF_TEST_DATA "/kept_2018.dxf")));
        REQUIRE(db);
    }
    ~KitDrawing() { KrWin::SetRegistryFiles(QString(), QString()); }
};

TEST_CASE_FIXTURE(KitDrawing, "the kit's objects have the process-wide application as their Application")
{
    ProcessApplication shared;
    const OdDbObjectId line = db->getOdDbObjectId(OdDbHandle(0x40));
    REQUIRE_FALSE(line.isNull());
    CComPtr<IUnknown> object;
    object.Attach(OdOxGetIUnknownOfObject(line, shared.dispatch()));
    CComQIPtr<IAcadEntity> entity(object);
    REQUIRE(entity);
    CComPtr<IDispatch> parent;
    REQUIRE(entity->get_Application(&parent) == S_OK);
    CHECK(identity(parent) == identity(shared.object->GetUnknown()));
}

TEST_CASE_FIXTURE(KitDrawing, "a database gets its automation object from the kit's library, silently none when the "
                              "library is missing" *
                                  KrRunnerOnly("the kit's library is not declared missing in the running program"))
{
    ProcessApplication shared;
    OdOxOleLinkManager* links = OdOxGetOleLinkManager();
    REQUIRE(links);
    const QString library = QString::fromLatin1(kOdOxLibraryName);

    // As the start of the drawing kit does.
    odOxRegisterAutomationLibrary();
    KrCom::SetInProcessLibraryMissing(library, true);
    KrMakeDatabaseAutomationObject(db.get());
    KrCom::SetInProcessLibraryMissing(library, false);
    CHECK(links->getIUnknown(db.get()) == nullptr);

    KrMakeDatabaseAutomationObject(db.get());
    // The manager lends its object (no reference for the caller).
    CComPtr<IUnknown> object(links->getIUnknown(db.get()));
    CComQIPtr<IAcadDatabase> database(object);
    REQUIRE(database);
    CComQIPtr<IAcadBaseDatabase> base(object);
    REQUIRE(base);
    OdDbDatabase* bound = nullptr;
    REQUIRE(base->GetDatabase(&bound) == S_OK);
    CHECK(bound == db.get());
}

// --- the message filter -----------------------------------------------------------

// A type library of a given name, and the one type of it.
class NamedLibrary : public CComObjectRootEx<CComMultiThreadModel>, public ITypeLib
{
public:
    BEGIN_COM_MAP(NamedLibrary)
    COM_INTERFACE_ENTRY(ITypeLib)
    END_COM_MAP()
    QString name;
    UINT GetTypeInfoCount() override { return 0; }
    HRESULT GetTypeInfo(UINT, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetTypeInfoOfGuid(REFGUID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetLibAttr(TLIBATTR**) override { return E_NOTIMPL; }
    HRESULT GetDocumentation(INT index, BSTR* name_, BSTR*, DWORD*, BSTR*) override
    {
        if (index != -1 || !name_)
            return E_INVALIDARG;
        *name_ = SysAllocString(reinterpret_cast<const OLECHAR*>(name.utf16()));
        return S_OK;
    }
    void ReleaseTLibAttr(TLIBATTR*) override {}
};

class NamedType : public CComObjectRootEx<CComMultiThreadModel>, public ITypeInfo
{
public:
    BEGIN_COM_MAP(NamedType)
    COM_INTERFACE_ENTRY(ITypeInfo)
    END_COM_MAP()
    CComPtr<ITypeLib> library;
    HRESULT GetIDsOfNames(LPOLESTR*, UINT, MEMBERID*) override { return E_NOTIMPL; }
    HRESULT Invoke(void*, MEMBERID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    HRESULT GetDocumentation(MEMBERID, BSTR*, BSTR*, DWORD*, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) override
    {
        if (index)
            *index = 0;
        *lib = library;
        if (*lib)
            (*lib)->AddRef();
        return library ? S_OK : E_FAIL;
    }
    const KrComInterfaceInfo* GetInterfaceInfo() override { return nullptr; }
};

// An automation object described by a type library of the given name.
class LibraryObject : public CComObjectRootEx<CComMultiThreadModel>, public IDispatch
{
public:
    BEGIN_COM_MAP(LibraryObject)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    CComPtr<ITypeInfo> type;
    HRESULT GetTypeInfoCount(UINT* n) override
    {
        *n = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        *info = type;
        type->AddRef();
        return S_OK;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    static CComPtr<IUnknown> Make(const char* libraryName)
    {
        CComPtr<CComObject<NamedLibrary>> library;
        CComPtr<CComObject<NamedType>> type;
        CComPtr<CComObject<LibraryObject>> object;
        REQUIRE(KrComNewObject(library) == S_OK);
        REQUIRE(KrComNewObject(type) == S_OK);
        REQUIRE(KrComNewObject(object) == S_OK);
        library->name = QString::fromLatin1(libraryName);
        type->library = library;
        object->type = type;
        return identity(static_cast<IDispatch*>(object));
    }
};

// A previous filter with answers of its own, counting the calls it gets.
class AnsweringFilter : public CComObjectRootEx<CComMultiThreadModel>, public IMessageFilter
{
public:
    BEGIN_COM_MAP(AnsweringFilter)
    COM_INTERFACE_ENTRY(IMessageFilter)
    END_COM_MAP()
    int calls = 0;
    DWORD HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override { return ++calls, 7; }
    DWORD RetryRejectedCall(HTASK, DWORD, DWORD) override { return 8; }
    DWORD MessagePending(HTASK, DWORD, DWORD) override { return 9; }
};

// Just enough of a command context for the filter: its stack and LISP mark.
class BusyContext : public CKrCommandContext
{
public:
    bool commandOnStack = false;
    bool lisp = false;
    CKrUserIO* userIO() override { return nullptr; }
    CKrDocument* GetDocument() override { return nullptr; }
    int GetTokenCount() const override { return commandOnStack ? 1 : 0; }
    const CKrCommandToken* GetTopToken() const override { return nullptr; }
    const CKrCommandToken* GetTokenAt(int) const override { return nullptr; }
    void PushToken(const CKrCommandToken&) override {}
    void PopToken() override {}
    void MarkTopTokenStarted() override {}
    bool IsEmpty() const override { return !commandOnStack; }
    bool IsQuiescent() const override { return !commandOnStack; }
    bool IsCommandActive() const override { return commandOnStack; }
    bool IsLISPActive() const override { return lisp; }
    void SetLISPActive(bool on) override { lisp = on; }
    bool IsTransparentCommandActive() const override { return false; }
    bool HasSetVarCommand() const override { return false; }
    CKrString GetCommandName() const override { return {}; }
    CKrString GetCommandNames() const override { return {}; }
    int GetStateValue() const override { return 0; }
    void SetStateValue(int) override {}
    bool IsRepeatActive() const override { return false; }
    void SetRepeatActive(bool) override {}
    OdResBufPtr GetRepeatExpression() const override { return {}; }
    void SetRepeatExpression(const OdResBufPtr&) override {}
    bool GetSecondLISPFlag() const override { return false; }
    void SetSecondLISPFlag(bool) override {}
    OdRxObject* baseDatabase() override { return nullptr; }
};

class BusyDocument : public CKrDocumentStub
{
public:
    mutable OdStaticRxObject<BusyContext> context;
    bool script = false;
    CKrCommandContext* GetCommandContext() const override { return &context; }
    bool IsScriptRunning() const override { return script; }
};

class FilterServices : public CKrSystemServicesStub
{
public:
    CKrDocumentManagerStub documents;
    CKrDocumentManager& GetDocumentManager() override { return documents; }
};

class FilterApplication : public CKrApplicationStub
{
public:
    bool started = true;
    bool IsStartupComplete() const override { return started; }
};

// The program's state as the filter reads it, installed for the case.
struct FilterWorld
{
    FilterApplication app;
    FilterServices services;
    std::shared_ptr<BusyDocument> document = std::make_shared<BusyDocument>();
    CKrApplication* previousApp = GetKrApplication();
    CKrSystemServices* previousServices = GetKrSystemServices();
    FilterWorld()
    {
        services.documents.document = document;
        SetKrApplication(&app);
        SetKrSystemServices(&services);
    }
    ~FilterWorld()
    {
        SetKrSystemServices(previousServices);
        SetKrApplication(previousApp);
    }
};

CComPtr<CComObject<CKrMessageFilter>> newFilter(IMessageFilter* previous)
{
    CComPtr<CComObject<CKrMessageFilter>> filter;
    REQUIRE(KrComNewObject(filter) == S_OK);
    filter->SetPreviousFilter(previous);
    return filter;
}

DWORD incoming(IMessageFilter* filter, IUnknown* object, DWORD callType = CALLTYPE_TOPLEVEL)
{
    INTERFACEINFO info{object, IDispatch::iid(), 7};
    return filter->HandleInComingCall(callType, nullptr, 0, &info);
}

TEST_CASE_FIXTURE(FilterWorld, "the message filter asks calls into the program's objects to wait while the program "
                               "is busy, and hands every other call on" *
                                   KrRunnerOnly("it replaces the running program's application and services"))
{
    CComPtr<CComObject<AnsweringFilter>> previous;
    REQUIRE(KrComNewObject(previous) == S_OK);
    const CComPtr<IUnknown> program = LibraryObject::Make("zolt_ac_x");
    const CComPtr<IUnknown> kit = LibraryObject::Make("ZOLT_DB_X");
    const CComPtr<IUnknown> other = LibraryObject::Make("OTHERLIB");
    QDialog modal;
    modal.setModal(true);

    struct Row
    {
        const char* state;
        std::function<void()> enter;
        bool busy;
    };
    BusyDocument& doc = *document;
    const Row rows[] = {
        {"idle", [] {}, false},
        {"starting up", [this] { app.started = false; }, true},
        {"a modal window", [&modal] { modal.show(); }, true},
        {"a command on the stack", [&doc] { doc.context.commandOnStack = true; }, true},
        {"LISP running", [&doc] { doc.context.lisp = true; }, true},
        {"a script running", [&doc] { doc.script = true; }, true},
    };
    for (const Row& row : rows) {
        CAPTURE(row.state);
        app.started = true;
        modal.hide();
        doc.context.commandOnStack = doc.context.lisp = doc.script = false;
        row.enter();
        const CComPtr<CComObject<CKrMessageFilter>> alone = newFilter(nullptr);
        const CComPtr<CComObject<CKrMessageFilter>> chained = newFilter(previous);
        const DWORD acceptedAlone = SERVERCALL_ISHANDLED;
        const DWORD acceptedChained = 7;
        CHECK(incoming(alone, program) == (row.busy ? SERVERCALL_RETRYLATER : acceptedAlone));
        CHECK(incoming(alone, kit) == (row.busy ? SERVERCALL_RETRYLATER : acceptedAlone));
        CHECK(incoming(chained, program) == (row.busy ? SERVERCALL_RETRYLATER : acceptedChained));
        // Objects of other libraries, calls that are not top-level and
        // calls without an object are never examined.
        CHECK(incoming(alone, other) == acceptedAlone);
        CHECK(incoming(chained, other) == acceptedChained);
        CHECK(incoming(chained, program, CALLTYPE_NESTED) == acceptedChained);
        CHECK(incoming(chained, nullptr) == acceptedChained);
        CHECK(alone->HandleInComingCall(CALLTYPE_TOPLEVEL, nullptr, 0, nullptr) == acceptedAlone);
        // An object without type information is not examined either.
        const CComPtr<IUnknown> plain = identity(static_cast<IMessageFilter*>(previous));
        CHECK(incoming(alone, plain) == acceptedAlone);
    }
    modal.hide();

    const CComPtr<CComObject<CKrMessageFilter>> alone = newFilter(nullptr);
    CHECK(alone->RetryRejectedCall(nullptr, 0, 0) == 99);
    CHECK(alone->MessagePending(nullptr, 0, 0) == PENDINGMSG_WAITNOPROCESS);
    const CComPtr<CComObject<CKrMessageFilter>> chained = newFilter(previous);
    CHECK(chained->RetryRejectedCall(nullptr, 0, 0) == 8);
    CHECK(chained->MessagePending(nullptr, 0, 0) == 9);
}

TEST_CASE_FIXTURE(FilterWorld, "an application of a process started for embedding installs the message filter for "
                               "its lifetime" *
                                   KrRunnerOnly("it replaces the running program's application and services"))
{
    app.embedding = true;
    CComPtr<CComObject<AnsweringFilter>> previous;
    REQUIRE(KrComNewObject(previous) == S_OK);
    REQUIRE(CoRegisterMessageFilter(previous, nullptr) == S_OK);
    {
        CComObject<CKrAcadApplication>* created = nullptr;
        REQUIRE(CreateApplicationObject(&created) == S_OK);
        CComPtr<CComObject<CKrAcadApplication>> application(created);
        CComPtr<IMessageFilter> installed;
        installed.Attach(KrCom::CurrentMessageFilter());
        REQUIRE(installed);
        CHECK(installed.p != static_cast<IMessageFilter*>(previous));
        // It hands calls it does not hold on to the filter it replaced.
        CHECK(incoming(installed, LibraryObject::Make("OTHERLIB")) == 7);
    }
    CComPtr<IMessageFilter> restored;
    restored.Attach(KrCom::CurrentMessageFilter());
    CHECK(restored.p == static_cast<IMessageFilter*>(previous));
    CoRegisterMessageFilter(nullptr, nullptr);
}
} // namespace application_tests
