#pragma once
// Automated-test support. The automated-test mode is on when the environment
// variable ATFINSTANCEID is set and not empty; it has a GUI unless
// ATFNOGUI is "1". The multi-process test runner starts its worker processes
// in that mode and gives each its time ratio in
// KR_HOLVANE_ATF_MP_PERFORMANCE_RATIO: a process that has both is a worker.
// The test-utilities object itself (CreateTestUtils) is installed with
// SetKrTestUtils.
#include "KrServices.h"
#include "KrString.h"
#include "OdGe.h"

class CKrDocument;
class QEvent;
class QImage;

// What an automated test runs in: its document, where its data, reference
// and output files are, and where its results go.
class IKrTestContext
{
public:
    virtual ~IKrTestContext() = default;
    virtual CKrDocument* GetDocument() = 0;
    // One result of the test; the function and line name where it was found.
    virtual void ReportResult(bool success, const CKrString& message, const char* function, int line) = 0;
    virtual CKrString GetDataFolder() = 0;
    virtual CKrString GetReferenceFolder() = 0;
    virtual CKrString GetOutputFolder() = 0;
    virtual void Reserved() {}
};

class CKrTestUtils
{
public:
    // The stack of test contexts (any thread): the current context is the
    // last pushed one. The command KRATF_TR, which saves a picture of the
    // active view, exists exactly while a context is pushed.
    virtual IKrTestContext* GetCurrentContext() const = 0;
    // Pushes the context on top (taking it from lower down when it is there
    // already); null does nothing.
    virtual void PushContext(IKrTestContext* context) = 0;
    // Takes the context off, wherever it is in the stack.
    virtual void PopContext(IKrTestContext* context) = 0;
    // Whether two text files hold the same lines, each compared without
    // leading and trailing white space; a difference, or a file that cannot
    // be read, is reported through the current context.
    virtual bool CompareXML(const CKrString& referencePath, const CKrString& outputPath) = 0;
    // The program's own context, which writes each result as a coloured line
    // to the command window.
    virtual void PushDefaultContext() = 0;
    virtual void PopDefaultContext() = 0;
    // Pictures of the view of the current context's document (the active
    // document without a context): as the display device draws it; with the
    // trackers after they saw the events (a null-terminated list, or null);
    // with the trackers after a mouse move to the world point. False, with
    // a null image, without a document or a device.
    virtual bool GrabDevicePicture(QImage& image) = 0;
    virtual bool GrabTrackerPicture(QImage& image, QEvent* const* events, int flags) = 0;
    virtual bool GrabPictureAtPoint(QImage& image, const OdGePoint3d& point, int flags) = 0;
    virtual ~CKrTestUtils() = default;

    static bool IsATFMode();
    // A worker process of the automated tests: it shares the user's
    // settings with the other workers and so writes no profile files.
    static bool IsATFMPWorker();
    static bool IsGUIEnabled();
    // Whether a modal dialog can be shown and answered: a widget application
    // on a platform with a screen, outside the automated tests without GUI.
    static bool CanShowDialogs();
    static void SetApplicationName(const CKrString& name);
    static void SetApplicationFilePath(const CKrString& path);
    static CKrString GetApplicationName();
    static CKrString GetApplicationFilePath();
};

// Doctest integration of the kernel.
namespace KrDoctest {
enum class AssertLevel { Level0 = 0, Level1 = 1, Level2 = 2 };
void SetAssertLevel(AssertLevel level);
AssertLevel GetAssertLevel();
using AssertFunc = void (*)(const char* expression, const char* file, int line);
void SetAssertFunc(AssertFunc f);
// Null until an assert function is set.
AssertFunc GetAssertFunc();
bool IsAssertFuncSet();
namespace PreDefFunc {
// Logs the failed assertion to the system log and goes on.
void FuncRelease(const char* expression, const char* file, int line);
// As FuncRelease, and in the automated-test mode also to the test log
// (channel "ATF", file "atf_test.log").
void FuncReleaseWithATF(const char* expression, const char* file, int line);
} // namespace PreDefFunc
} // namespace KrDoctest

namespace doctest { struct AssertData; }
// Assertion handler for asserts outside test cases: hands the failure to the
// current KrDoctest assert function (FuncRelease when none is set) and
// returns; it never aborts.
void doctest_assert_handler(const doctest::AssertData& data);

void UseCustomAssert(bool on);
bool IsCustomAssertUsed();
