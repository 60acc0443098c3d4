/*
 * Tests KrComApiCall, the frame around automation methods, through what it returns, what it logs
 * and which error object it leaves on the thread. A recording root extension takes the place of
 * the installed one and notes each log record along with whether the call's scope was open. The
 * cases cover a table of outcomes, a missing root extension, nested frames and a real application
 * member. The root extension and the thread's error object are shared state, so the cases set them
 * up and put the root extension back.
 */
#include "KrAcadApplication.h"
#include "KrComApiFrame.h"
#include "KrComAtl.h"
#include "KrComError.h"
#include "KrEventHelperInfo.h"
#include "KrKitExtensions.h"
#include "KrTestSupport.h"
#include "OdError.h"
#include <QString>
#include <doctest/doctest.h>
#include <functional>
#include <stdexcept>
#include <vector>

namespace api_frame_tests {

// A root extension that keeps the records and whether an automation call's
// scope was open when each was written.
class RecordingRoot : public CKrRootExtension
{
public:
    // The scope's state must be copied when the record is written, because it has changed by the
    // time the checks run.
    struct Record
    {
        QString method;
        QString log;
        QString info;
        bool insideScope;
    };
    std::vector<Record> records;

    void WriteAPILog(const char* apiName, const char* logFileName, const OdString* info) override
    {
        records.push_back({QString::fromLatin1(apiName), QString::fromLatin1(logFileName),
                           info ? QString(*info) : QStringLiteral("<none>"), CKrEventHelperInfo::Get().IsInsideCOM()});
    }
};

// Member initialisers run before the constructor's body, so previous holds the old extension
// before root replaces it. The destructor's body runs before root is destroyed, so the global
// pointer does not outlast its target, even when a REQUIRE throws out of a test.
struct InstalledRoot
{
    RecordingRoot root;
    CKrRootExtension* previous = GetKrRootExtension();
    InstalledRoot() { SetKrRootExtension(&root); }
    ~InstalledRoot() { SetKrRootExtension(previous); }
};

// An error object with a description.
CComPtr<IErrorInfo> errorObject(const char16_t* description)
{
    CComPtr<ICreateErrorInfo> create;
    REQUIRE(CreateErrorInfo(&create) == S_OK);
    create->SetDescription(const_cast<LPOLESTR>(description));
    CComQIPtr<IErrorInfo> info(create);
    REQUIRE(info);
    return info;
}

TEST_CASE("the frame turns what leaves a method into its result and writes the exception record after the scope")
{
    // Made before the table because a row's lambda captures it by reference, and so it must
    // outlive the rows.
    const CComPtr<IErrorInfo> carried = errorObject(u"carried");
    // One way of leaving a method and its expected traces. For example,
    // KrComIssueError(E_OUTOFMEMORY) and CAtlException(E_OUTOFMEMORY) give the same result, but
    // only the second writes an exception record.
    struct Row
    {
        const char* what;
        std::function<HRESULT()> body;
        HRESULT expected;
        const char* exceptionRecord; // null: none
        QString errorObject;         // the thread's error object's description afterwards
    };
    // Taken from the kit's own error, so the test does not depend on the kit's wording.
    const QString kitError = OdError_InvalidSysvarValue(OdString("ORTHOMODE")).description();
    const Row rows[] = {
        {"success", [] { return S_OK; }, S_OK, nullptr, "stale"},
        {"a result of its own", [] { return E_INVALIDARG; }, E_INVALIDARG, nullptr, "stale"},
        // The client hears why the kit refused.
        {"a kit error", []() -> HRESULT { throw OdError_InvalidSysvarValue(OdString("ORTHOMODE")); }, E_FAIL,
         "description", kitError},
        {"a COM error with an error object", [&]() -> HRESULT { throw KrComError(DISP_E_EXCEPTION, carried); },
         DISP_E_EXCEPTION, nullptr, "carried"},
        {"a COM error without one", []() -> HRESULT { KrComIssueError(E_OUTOFMEMORY); }, E_OUTOFMEMORY, nullptr,
         "stale"},
        {"the class library's exception", []() -> HRESULT { throw CAtlException(E_OUTOFMEMORY); }, E_OUTOFMEMORY,
         "Error Desc: Unknown Exception", "stale"},
        {"any other exception", []() -> HRESULT { throw std::runtime_error("boom"); }, E_UNEXPECTED,
         "Error Desc: Unknown Exception", "stale"},
        {"something that is no exception class", []() -> HRESULT { throw 42; }, E_UNEXPECTED,
         "Error Desc: Unknown Exception", "stale"},
    };
    for (const Row& row : rows) {
        CAPTURE(row.what);
        // A new recorder for each row starts with no records, so the indices below count from this
        // row's call.
        InstalledRoot installed;
        // A stale error object of the thread stays unless the failure brings one.
        SetErrorInfo(0, errorObject(u"stale"));
        const HRESULT hr = KrComApiCall("put_Visible", "/src/KrAcadThing.cpp", row.body);
        CHECK(hr == row.expected);
        CHECK_FALSE(CKrEventHelperInfo::Get().IsInsideCOM());

        const auto& records = installed.root.records;
        // The call record is always written; a row that names an exception record adds a second
        // one.
        REQUIRE(records.size() == (row.exceptionRecord ? 2u : 1u));
        CHECK(records[0].method == "put_Visible");
        CHECK(records[0].log == "VELM_COM_API.log");
        CHECK(records[0].info == "/src/KrAcadThing.cpp");
        CHECK(records[0].insideScope);
        if (row.exceptionRecord) {
            CHECK(records[1].method == "put_Visible");
            CHECK(records[1].log == "VELM_COM_API_EXCEPTION.log");
            // "description" is a marker, not the text itself: the expected record is then built
            // from the kit error's description at run time.
            if (QString::fromLatin1(row.exceptionRecord) == "description")
                CHECK(records[1].info ==
                      QStringLiteral("Error Desc: ") + QString(OdError_InvalidSysvarValue(OdString("ORTHOMODE")).description()));
            else
                CHECK(records[1].info == row.exceptionRecord);
            // The call record was written with the scope open, this one after it closed, so the
            // log write no longer counts as part of the automation call.
            CHECK_FALSE(records[1].insideScope);
        }

        CComPtr<IErrorInfo> current;
        // GetErrorInfo also takes the error object off the thread. The "success" row must still
        // find "stale" here, while the row that throws KrComError with an object must find
        // "carried".
        GetErrorInfo(0, &current);
        REQUIRE(current);
        CComBSTR description;
        current->GetDescription(&description);
        CHECK(description.toQString() == row.errorObject);
    }
}

TEST_CASE("without a root extension the frame writes nothing and answers the same")
{
    // Saved and restored by hand, since InstalledRoot can only install a recorder. CHECK carries
    // on after a failure, so the restoring line is still reached.
    CKrRootExtension* previous = GetKrRootExtension();
    SetKrRootExtension(nullptr);
    CHECK(KrComApiCall("Quit", "/src/KrAcadApplication.cpp", [] { return S_OK; }) == S_OK);
    CHECK(KrComApiCall("Quit", "/src/KrAcadApplication.cpp", []() -> HRESULT { throw OdError(eInvalidInput); }) ==
          E_FAIL);
    SetKrRootExtension(previous);
}

TEST_CASE("a framed call inside another writes both call records, the outer one first, and each scope nests")
{
    InstalledRoot installed;
    // The inner frame turns the exception into E_FAIL, and the outer lambda returns that as an
    // ordinary result. The outer frame therefore sees no exception, which leaves three records:
    // the outer call, the inner call and the inner exception.
    const HRESULT hr = KrComApiCall("ZoomExtents", "/src/KrAcadApplication.cpp", [] {
        return KrComApiCall("_getView", "/src/KrAcadApplication.cpp", []() -> HRESULT {
            CHECK(CKrEventHelperInfo::Get().IsInsideCOM());
            throw OdError(eInvalidInput);
        });
    });
    CHECK(hr == E_FAIL);
    const auto& records = installed.root.records;
    REQUIRE(records.size() == 3);
    CHECK(records[0].method == "ZoomExtents");
    CHECK(records[1].method == "_getView");
    CHECK(records[2].method == "_getView");
    CHECK(records[2].log == "VELM_COM_API_EXCEPTION.log");
    // The inner call's exception record comes while the outer call runs.
    CHECK(records[2].insideScope);
}

TEST_CASE("an application member rejects a null out-pointer in its frame, naming the class's source file" *
          KrRunnerOnly("the running program's application object is not made a second time"))
{
    // Declared before the application, so it is destroyed after it and the recorder is still
    // installed when the application is released.
    InstalledRoot installed;
    CComPtr<CComObject<CKrAcadApplication>> application;
    REQUIRE(KrComNewObject(application) == S_OK);
    // Drops whatever making the object may have logged, so records 0 and 1 belong to the two calls
    // below.
    installed.root.records.clear();
    CHECK(application->get_Visible(nullptr) == E_INVALIDARG);
    CHECK(application->GetHostAppServices(nullptr) == E_INVALIDARG);
    const auto& records = installed.root.records;
    // Two records for two calls also shows that a null pointer is refused by a returned result,
    // without an exception record.
    REQUIRE(records.size() == 2);
    CHECK(records[0].method == "get_Visible");
    CHECK(records[0].log == "VELM_COM_API.log");
    // Only the end of the path is compared, because what comes before it depends on where the
    // source tree lies.
    CHECK(records[0].info.endsWith("Desktop/KrCOM/KrAcadApplication.cpp"));
    CHECK(records[1].method == "GetHostAppServices");
}
} // namespace api_frame_tests
